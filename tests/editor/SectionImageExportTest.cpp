// Tests of the frame-strip export of section images: each knob-strip form, its files and entries, and
// what the style reader gets back from them.
#include "editor/SectionImageExport.h"

#include "graphics/ZeAlphaMask.h"
#include "graphics/ZeBitmap.h"
#include "io/ZeFileStream.h"
#include "io/ZeMemoryStream.h"
#include "io/ZeZLIBStream.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/editor/StyleEditorTestSupport.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace
{
using namespace editortest;

// Mixes an index into a repeatable pseudo-random value: the same index gives the same bits in
// every run, so the pictures need no stored data. Index 0 stays 0.
uint32_t Noise(uint32_t i)
{
    i ^= i >> 13;
    i *= 0x5BD1E995u;
    i ^= i >> 15;
    return i;
}

enum class SectionImageExportPattern
{
    SameFrames,
    NoisyColours,
    OneColour,
};

// A strip of square frames of the given side.
ZeBitmap MakeStrip(SectionImageExportPattern pattern, int32_t side, int32_t frames)
{
    // Frames are stacked downwards, so side 64 with 8 frames gives a bitmap 64 wide and 512 high,
    // and row y of frame k is row k * side + y.
    ZeBitmap strip(side, side * frames);
    for (int32_t k = 0; k < frames; ++k)
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x)
            {
                // Noise defeats zlib and JPEG alike unless every frame repeats it; one plain colour
                // is smallest as it is.
                uint32_t pixel = 0xC8336699u;
                // The seed steps by 5000 per frame, more than the 4096 pixels of a 64 x 64 frame,
                // so no two frames share a seed at that size. Alpha runs from 1 to 250 and depends
                // on x and y alone: x = 63, y = 63 gives 252 % 250 + 1 = 3. SameFrames below
                // leaves k out of the seed, which makes its frames identical, and forces alpha to
                // 255.
                if (pattern == SectionImageExportPattern::NoisyColours)
                    pixel = (Noise(static_cast<uint32_t>(k * 5000 + y * side + x)) & 0x00FFFFFFu) |
                            static_cast<uint32_t>(1 + (x * 3 + y) % 250) << 24;
                else if (pattern == SectionImageExportPattern::SameFrames)
                    pixel = Noise(static_cast<uint32_t>(y * side + x)) | 0xFF000000u;
                strip.GetRow(k * side + y)[x] = pixel;
            }
    return strip;
}

// Looks an entry up by its element name under the root's "resources" child. Null means that either
// the child or the entry is absent, which the alpha check below relies on.
ZeXMLElement* FindEntry(ZeXMLElement& root, const char* name)
{
    ZeXMLElement* resources = root.FindSubItem(ZeString("resources"));
    return resources ? resources->FindSubItem(ZeString::FromUTF8(name)) : nullptr;
}

} // namespace

TEST(SectionImageExport, AFrameStripIsWrittenInTheFormItsFramesCallFor)
{
    struct Case
    {
        const char* name;
        SectionImageExportPattern pattern;
        int32_t frames;
        const char* file;
        const char* knobCompression;
        const char* compressed;
    };
    // The first and last cases expect the same file name and the same "compressed" value; only
    // "knobcompression" tells them apart.
    const Case cases[] = {
        {"repeated frames code as frame deltas", SectionImageExportPattern::SameFrames, 8, "knob.tga", "1", "1"},
        {"noisy colours go to JPEG with an alpha plane", SectionImageExportPattern::NoisyColours, 6, "knob.jpg", "2",
         "<none>"},
        {"one frame of one colour stays plain", SectionImageExportPattern::OneColour, 1, "knob.tga", "<none>", "1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestTempFolder folder;
        ZeBitmap strip = MakeStrip(c.pattern, 64, c.frames);
        // Copied before the export, so it can show a change to the caller's pixels and later
        // supply the expected alpha.
        const ZeBitmap original(strip);
        ZeXMLElement root;
        root.SetName(ZeString("zestyle"));
        ZeXMLElement* image = root.FindOrAddSubItem(ZeString("knob"))->FindOrAddSubItem(ZeString("image"));
        ZeXMLElement* entry = ExportSectionImage(ZeString::FromUTF8(folder.Path()), *image, ZeString("knob"), strip,
                                                 SectionImageKind::FrameStrip);
        // The export is handed only the nested image element, yet its entry has to appear under
        // the root's "resources".
        ASSERT_EQ(entry, FindEntry(root, "resourceknob"));
        EXPECT_EQ(Attribute(*entry, "filename"), std::string("images/") + c.file);
        EXPECT_EQ(Attribute(*entry, "compressed"), c.compressed);
        EXPECT_EQ(Attribute(*image, "knobcompression"), c.knobCompression);
        EXPECT_TRUE(std::filesystem::exists(folder.Path() + "/images/" + c.file));
        // The caller's bitmap is not coded in place.
        EXPECT_EQ(std::memcmp(strip.GetPixels(), original.GetPixels(), sizeof(uint32_t) * 64 * 64 * c.frames), 0);

        ZeXMLElement* alphaEntry = FindEntry(root, "resourceknobalpha");
        // Only the JPEG form has a separate alpha file, so the other cases end here after checking
        // that no alpha entry was added.
        if (std::string(c.knobCompression) != "2")
        {
            EXPECT_EQ(alphaEntry, nullptr);
            continue;
        }
        ASSERT_NE(alphaEntry, nullptr);
        EXPECT_EQ(Attribute(*alphaEntry, "id"), "knobalpha");
        EXPECT_EQ(Attribute(*alphaEntry, "filename"), "images/knob.alpha");
        EXPECT_EQ(Attribute(*alphaEntry, "compressed"), "<none>");
        // What the style reader does: the JPEG's colours, then the alpha from the inflated plane.
        ZeBitmap loaded;
        loaded.LoadJPEGFile(ZeString::FromUTF8(folder.Path() + "/images/knob.jpg"));
        // Declared before the zlib stream that reads from it, so it is destroyed after that
        // stream.
        ZeFileStream alphaFile(ZeString::FromUTF8(folder.Path() + "/images/knob.alpha"), ZeFileStream::kRead);
        ZeZLIBStream zlib;
        zlib.Open(&alphaFile, false, 0);
        loaded.ReadKnobAlpha(64, zlib);
        // Only alpha is compared, since JPEG does not keep colours exactly. The assertion stops at
        // the first wrong pixel of the 24576 in six frames.
        for (int64_t i = 0; i < 64 * 64 * c.frames; ++i)
            ASSERT_EQ(loaded.GetPixels()[i] >> 24, original.GetPixels()[i] >> 24) << i;
    }
}

TEST(SectionImageExport, AStripThatIsNotWholeFramesIsAPlainPicture)
{
    ZeTestTempFolder folder;
    // A height of 100 holds one 64-row frame and 36 rows over, so the strip cannot be divided into
    // square frames although FrameStrip is requested.
    ZeBitmap strip(64, 100);
    for (int32_t i = 0; i < 64 * 100; ++i)
        strip.GetPixels()[i] = 0xC0336699u;
    ZeXMLElement root;
    ZeXMLElement* image = root.FindOrAddSubItem(ZeString("image"));
    ZeXMLElement* entry = ExportSectionImage(ZeString::FromUTF8(folder.Path()), *image, ZeString("knob"), strip,
                                             SectionImageKind::FrameStrip);
    EXPECT_EQ(Attribute(*entry, "filename"), "images/knob.tga");
    EXPECT_EQ(Attribute(*entry, "compressed"), "1");
    EXPECT_EQ(Attribute(*image, "knobcompression"), "<none>");
}

// The alpha mask of a section image: an ".am" entry marked compressed, and a file in the mask's own
// stream form holding every pixel's alpha.
TEST(SectionImageExport, TheAlphaMaskFileHoldsEveryPixelsAlpha)
{
    ZeTestTempFolder out;
    ZeBitmap bitmap(5, 3);
    // Each pixel gets its own alpha, from 0 to 14 * 17 = 238, which still fits in a byte. Swapped
    // or shifted pixels therefore show up; pixel 7 is 0x77123456.
    for (int32_t i = 0; i < 15; ++i)
        bitmap.GetPixels()[i] = (static_cast<uint32_t>(i * 17) << 24) | 0x00123456u;
    ZeXMLElement root;
    ZeXMLElement* element = root.AddSubItem(ZeString("knob"));
    ZeXMLElement* entry = ExportSectionAlphaMask(ZeString::FromUTF8(out.Path()), *element, ZeString("shape"), bitmap);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(Attribute(*entry, "filename"), "images/shape.am");
    EXPECT_EQ(Attribute(*entry, "compressed"), "1");
    ZeAlphaMask mask;
    ZeFileStream file(ZeString::FromUTF8(out.Path() + "/images/shape.am"), ZeFileStream::kRead);
    mask.ReadFromStream(file);
    // The size is asserted first because the loop below reads 15 bytes and must not run past a
    // smaller mask.
    ASSERT_EQ(mask.GetWidth(), 5);
    ASSERT_EQ(mask.GetHeight(), 3);
    // The bytes are expected row by row without padding: index 7 is x = 2, y = 1 and holds 119.
    for (int32_t i = 0; i < 15; ++i)
        EXPECT_EQ(mask.GetBytes()[i], i * 17) << i;
}
