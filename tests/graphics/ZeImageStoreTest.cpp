// Tests of the stored forms of images and their settings inside an element tree: masks, colour adjustments, bitmaps.
#include "core/ZeException.h"
#include "graphics/ZeAlphaMask.h"
#include "graphics/ZeBitmap.h"
#include "graphics/ZeColorAdjustment.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// The context holds a pointer to the caller's element, not a copy, so the element must outlive the
// context, and whatever Store writes shows up in the element the test inspects next.
ZeStoreContext Saving(ZeXMLElement& element)
{
    return ZeStoreContext{ZeStoreContext::kSaving, &element};
}

// With no kSaving flag, the same Store method runs in the other direction and fills the object
// from the element.
ZeStoreContext Loading(ZeXMLElement& element)
{
    return ZeStoreContext{0, &element};
}

// Gets at a buffer value by writing it to a temporary stream; the bytes are copied into the vector
// before that stream goes out of scope.
std::vector<uint8_t> BufferBytes(const ZeXMLElement& element)
{
    ZeMemoryStream memory;
    element.GetBufferToStream(memory, false);
    return std::vector<uint8_t>(memory.GetData(), memory.GetData() + memory.GetSize());
}

// The element written as XML text and read back: buffers travel as "$" BASE64 texts.
void ThroughXMLText(ZeXMLElement& element)
{
    ZeMemoryStream text;
    element.SaveXML(text, false, false);
    // Writing leaves the position behind the text, so without the rewind LoadXML would start where
    // nothing is left to read.
    text.Seek(0, ZeSeekOrigin::Begin);
    // Parses back into the same element, so the caller keeps using its own variable but now sees
    // only what survived the text form.
    element.LoadXML(text);
}

// The values sit at both ends of the byte range and around its middle, which shows up signed or
// clamped handling. One memcpy of 6 bytes relies on the rows lying back to back, without padding.
ZeAlphaMask Mask3x2()
{
    ZeAlphaMask mask(3, 2);
    const uint8_t bytes[6] = {0, 1, 127, 128, 254, 255};
    std::memcpy(mask.GetBytes(), bytes, 6);
    return mask;
}

} // namespace

// ---- Alpha masks ----

TEST(ZeImageStoreTest, MaskRoundTripsThroughTheElementAndItsText)
{
    ZeXMLElement element(ZeString("Mask"));
    ZeAlphaMask saved = Mask3x2();
    ZeStoreContext save = Saving(element);
    saved.Store(save);
    // The buffer holds exactly the "MASK" stream: magic, 3, 2, two zero words, the six bytes.
    const std::vector<uint8_t> expected = {'M', 'A', 'S', 'K', 3, 0, 0, 0, 2, 0,   0,   0,   0,
                                           0,   0,   0,   0,   0, 0, 0, 0, 1, 127, 128, 254, 255};
    EXPECT_EQ(element.GetValue().GetType(), ZeVariantType::Buffer);
    // Numbers are 32-bit with the low byte first, so width 3 is 3, 0, 0, 0. The header takes 4 + 4
    // x 4 = 20 bytes and the pixels 3 x 2 = 6, which makes 26.
    EXPECT_EQ(BufferBytes(element), expected);

    // The order matters: the first pass must see the buffer just as Store left it, because the
    // second replaces the element's content with the parsed text.
    for (const bool viaText : {false, true})
    {
        SCOPED_TRACE(viaText ? "through XML text" : "in memory");
        if (viaText)
            ThroughXMLText(element);
        // Starts with another size, so the checks below pass only if loading replaces the
        // dimensions as well as the bytes.
        ZeAlphaMask loaded(7, 7);
        ZeStoreContext load = Loading(element);
        loaded.Store(load);
        // The size checks are fatal because memcmp below reads 6 bytes, which a smaller mask would
        // not have.
        ASSERT_EQ(loaded.GetWidth(), 3);
        ASSERT_EQ(loaded.GetHeight(), 2);
        EXPECT_EQ(std::memcmp(loaded.GetBytes(), saved.GetBytes(), 6), 0);
    }
}

TEST(ZeImageStoreTest, EmptyMasksAndEmptyValues)
{
    // Saving an empty mask writes nothing: the value stays as it was.
    ZeXMLElement element(ZeString("Mask"));
    // A marker value: it tells an untouched element from one that was cleared or given an empty
    // buffer.
    element.SetValue(ZeVariant(ZeString("keep")));
    ZeAlphaMask empty;
    ZeStoreContext save = Saving(element);
    empty.Store(save);
    EXPECT_EQ(element.GetValue().ToString(), ZeString("keep"));

    // Loading from an element without a buffer value gives the empty mask.
    ZeXMLElement bare(ZeString("Mask"));
    // Starts filled, so the emptiness checked below can only come from loading.
    ZeAlphaMask mask = Mask3x2();
    ZeStoreContext load = Loading(bare);
    mask.Store(load);
    EXPECT_TRUE(mask.IsEmpty());
}

TEST(ZeImageStoreTest, DamagedMaskDataLeavesTheMaskEmpty)
{
    struct Case
    {
        const char* name;
        // Built with an explicit length, since the data contains zero bytes and a plain C string
        // would end at the first one.
        std::string bytes;
    };
    // Each case breaks one step of reading the 20-byte header and the pixels. "wrong magic" is
    // otherwise a complete 1 x 1 mask of 21 bytes; "huge size" gives 0x7FFFFFFF for both sides, so
    // their product does not fit 32 bits; "bytes missing" promises 2 x 2 = 4 pixels but carries 2.
    const Case cases[] = {
        {"wrong magic", std::string("MASX\x01\0\0\0\x01\0\0\0\0\0\0\0\0\0\0\0\x05", 21)},
        {"short header", std::string("MASK\x01\0", 6)},
        {"three bytes", std::string("MAS", 3)},
        {"negative width", std::string("MASK\xFF\xFF\xFF\xFF\x01\0\0\0\0\0\0\0\0\0\0\0", 20)},
        {"huge size", std::string("MASK\xFF\xFF\xFF\x7F\xFF\xFF\xFF\x7F\0\0\0\0\0\0\0\0", 20)},
        {"bytes missing", std::string("MASK\x02\0\0\0\x02\0\0\0\0\0\0\0\0\0\0\0\x01\x02", 22)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement element(ZeString("Mask"));
        element.SetBuffer(c.bytes.data(), static_cast<int64_t>(c.bytes.size()), false);
        ZeAlphaMask mask = Mask3x2();
        ZeStoreContext load = Loading(element);
        mask.Store(load); // the failure is dropped, never thrown
        EXPECT_TRUE(mask.IsEmpty());

        // The reader underneath reports the damage as invalid content.
        ZeMemoryStream memory;
        element.GetBufferToStream(memory, false);
        ZeAlphaMask direct;
        try
        {
            direct.ReadFromStream(memory);
            // Without this line a reader that accepts the damaged data would pass unnoticed, as
            // the only other check sits in the catch block.
            ADD_FAILURE() << "no exception";
        }
        catch (const ZeException& e)
        {
            EXPECT_EQ(e.GetCode(), 256);
        }
    }
}

// ---- Colour adjustments ----

TEST(ZeImageStoreTest, DefaultAdjustmentStoresNothing)
{
    ZeXMLElement element(ZeString("Image"));
    ZeColorAdjustment adjustment;
    ZeStoreContext save = Saving(element);
    adjustment.Store(save);
    EXPECT_EQ(element.GetAttributeCount(), 0);

    ZeColorAdjustment loaded;
    // Loading must overwrite these values although the element has no attributes: a missing
    // attribute means the default, not "leave the field alone".
    loaded.m_enabled = true;
    loaded.m_contrast = 3.0;
    loaded.m_algorithm = 2;
    loaded.m_color = ZeColor::FromRGBA(1, 2, 3, 4);
    ZeStoreContext load = Loading(element);
    loaded.Store(load);
    EXPECT_TRUE(loaded.IsEqual(ZeColorAdjustment()));
}

TEST(ZeImageStoreTest, AdjustmentRoundTripsInOrder)
{
    ZeColorAdjustment saved;
    saved.m_enabled = true;
    saved.m_color = ZeColor::FromRGBA(0x12, 0x34, 0x56, 0x78); // R, G, B, A: stored as "12345678"
    saved.m_keepColorSaturation = true;
    saved.m_mixBrightness = true;
    // The four fractions are exact in binary and short in decimal, so the trip through text need
    // not round them.
    saved.m_brightness = -0.25;
    saved.m_contrast = 1.5;
    saved.m_saturation = 0.125;
    saved.m_hue = 0.75;
    saved.m_algorithm = 2;

    ZeXMLElement element(ZeString("Image"));
    ZeStoreContext save = Saving(element);
    saved.Store(save);
    const char* const names[] = {"ColorizeEnable",     "Colorize",         "ColorizeSaturation",
                                 "ColorizeBrightness", "AdjustBrightness", "AdjustContrast",
                                 "AdjustSaturation",   "AdjustHue",        "ColorizeAlgorithm"};
    // Walks the attribute list in step with the names, so both the spelling and the order are
    // checked.
    const ZeXMLAttribute* attribute = element.GetFirstAttribute();
    for (const char* name : names)
    {
        // Fatal, because the next lines dereference the attribute; a list that is too short stops
        // here.
        ASSERT_NE(attribute, nullptr) << name;
        EXPECT_EQ(attribute->GetName(), ZeHashedString(ZeString::FromLatin1(name)));
        attribute = attribute->GetNext();
    }
    // A null pointer after the last name proves that no further attribute was written.
    EXPECT_EQ(attribute, nullptr);
    EXPECT_EQ(element.GetAttributeString("Colorize", ZeString()), ZeString("12345678"));
    // The algorithm is stored by name, not by number: 2 becomes this text.
    EXPECT_EQ(element.GetAttributeString("ColorizeAlgorithm", ZeString()), ZeString("Brightness only saturated"));

    for (const bool viaText : {false, true})
    {
        SCOPED_TRACE(viaText ? "through XML text" : "in memory");
        if (viaText)
            ThroughXMLText(element);
        ZeColorAdjustment loaded;
        ZeStoreContext load = Loading(element);
        loaded.Store(load);
        EXPECT_TRUE(loaded.IsEqual(saved));
    }
}

TEST(ZeImageStoreTest, AlgorithmNames)
{
    struct Case
    {
        const char* name;
        const char* text; // null: no attribute
        int32_t expected;
    };
    const Case cases[] = {
        {"missing gives the default", nullptr, 7}, {"empty text gives 0", "", 0},
        {"capitals", "LINEAR BRIGHTNESS", 1},      {"mixed case", "brightness ONLY Saturated", 2},
        {"unknown text gives 0", "Linear", 0},     {"first name", "Full brightness", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement element(ZeString("Image"));
        // A null text leaves the attribute out, while "" creates an empty one; the two give
        // different results.
        if (c.text != nullptr)
            element.SetAttribute("ColorizeAlgorithm", ZeVariant(ZeString::FromLatin1(c.text)));
        // 7 matches no expected name result, so it shows that the passed default is used for a
        // missing attribute only, while unknown or empty text gives 0.
        EXPECT_EQ(ZeColorAdjustment::ReadAlgorithm(element, ZeString("ColorizeAlgorithm"), 7), c.expected);
        ZeColorAdjustment loaded;
        loaded.m_algorithm = 1;
        ZeStoreContext load = Loading(element);
        loaded.Store(load);
        // Store falls back to 0 where the direct call above was given 7, so the missing case
        // expects 0 here, and the 1 set beforehand must not survive.
        EXPECT_EQ(loaded.m_algorithm, c.text == nullptr ? 0 : c.expected);
    }
}

// ---- Bitmaps ----

TEST(ZeImageStoreTest, BitmapRoundTripsAsPNGBytes)
{
    ZeBitmap saved(3, 2);
    // The alphas are 0, 1, 0x7F, 0x80, 0xFE and 0xFF. Colours under low alpha, such as white at
    // alpha 0, come back unchanged only if nothing multiplies by alpha or drops transparent pixels
    // on the way.
    const uint32_t words[6] = {0xFF102030u, 0x00FFFFFFu, 0x80C86432u, 0x01000000u, 0xFEABCDEFu, 0x7F7F7F7Fu};
    std::memcpy(saved.GetPixels(), words, sizeof words);

    ZeXMLElement element(ZeString("Image"));
    ZeStoreContext save = Saving(element);
    saved.Store(save);
    ASSERT_EQ(element.GetValue().GetType(), ZeVariantType::Buffer);
    const std::vector<uint8_t> bytes = BufferBytes(element);
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Fatal, so that memcmp does not read past a buffer shorter than the signature.
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(std::memcmp(bytes.data(), signature, 8), 0);

    for (const bool viaText : {false, true})
    {
        SCOPED_TRACE(viaText ? "through XML text" : "in memory");
        if (viaText)
            ThroughXMLText(element);
        ZeBitmap loaded(5, 5);
        ZeStoreContext load = Loading(element);
        loaded.Store(load);
        ASSERT_EQ(loaded.GetWidth(), 3);
        ASSERT_EQ(loaded.GetHeight(), 2);
        // Size and mode are settled first, because the comparison below reads 6 words of
        // true-colour pixels.
        ASSERT_FALSE(loaded.IsPaletteMode());
        EXPECT_EQ(std::memcmp(loaded.GetPixels(), words, sizeof words), 0); // alpha included
    }
}

TEST(ZeImageStoreTest, PaletteBitmapRoundTripsItsColours)
{
    ZeColor palette[256] = {};
    palette[0] = ZeColor::FromRGBA(10, 20, 30, 255);
    palette[1] = ZeColor::FromRGBA(200, 100, 0, 128);
    palette[2] = ZeColor::FromRGBA(1, 2, 3, 0);
    ZeBitmap saved;
    saved.SetSizePaletteWithDirectAccess(3, 1, palette);
    // The indices 2, 0, 1 differ from the pixel positions, so a loader that ignored the index
    // plane would show wrong colours. The three entries also cover zero, partial and full alpha.
    saved.GetIndexPlane()[0] = 2;
    saved.GetIndexPlane()[1] = 0;
    saved.GetIndexPlane()[2] = 1;

    ZeXMLElement element(ZeString("Image"));
    ZeStoreContext save = Saving(element);
    saved.Store(save);
    ZeBitmap loaded;
    ZeStoreContext load = Loading(element);
    loaded.Store(load);
    ASSERT_EQ(loaded.GetWidth(), 3);
    ASSERT_TRUE(loaded.IsPaletteMode());
    // Compares the resulting colours rather than the raw indices, which leaves the order of the
    // loaded palette open.
    for (int32_t x = 0; x < 3; ++x)
        EXPECT_EQ(loaded.GetPixel(x, 0), saved.GetPixel(x, 0)) << x;
}

TEST(ZeImageStoreTest, EmptyBitmapsAndDamagedPNGBytes)
{
    ZeXMLElement element(ZeString("Image"));
    element.SetValue(ZeVariant(ZeString("keep")));
    ZeBitmap empty;
    ZeStoreContext save = Saving(element);
    empty.Store(save);
    EXPECT_EQ(element.GetValue().ToString(), ZeString("keep"));

    ZeXMLElement bare(ZeString("Image"));
    ZeBitmap bitmap(2, 2);
    ZeStoreContext loadBare = Loading(bare);
    bitmap.Store(loadBare);
    EXPECT_TRUE(bitmap.IsEmpty());

    // Good PNG bytes cut short at several places, and bytes that are no PNG: the failure stays
    // inside Store, and the bitmap never keeps its old pixels.
    ZeBitmap source(4, 4);
    ZeXMLElement good(ZeString("Image"));
    ZeStoreContext saveGood = Saving(good);
    source.Store(saveGood);
    const std::vector<uint8_t> png = BufferBytes(good);
    const std::string garbage = "this is no PNG file at all";
    // The cuts fall at different depths: 8 bytes leave just the signature; 40 reach 7 bytes past
    // the header chunk, which ends at 8 + 25 = 33; dropping the last 20 removes the 12-byte end
    // chunk and 8 bytes of the chunk before it.
    const std::vector<std::vector<uint8_t>> damaged = {
        std::vector<uint8_t>(garbage.begin(), garbage.end()),
        std::vector<uint8_t>(png.begin(), png.begin() + 8),
        std::vector<uint8_t>(png.begin(), png.begin() + 40),
        std::vector<uint8_t>(png.begin(), png.end() - 20),
    };
    for (const std::vector<uint8_t>& bytes : damaged)
    {
        SCOPED_TRACE(bytes.size());
        ZeXMLElement element2(ZeString("Image"));
        element2.SetBuffer(bytes.data(), static_cast<int64_t>(bytes.size()), false);
        ZeBitmap loaded(9, 9);
        ZeStoreContext load = Loading(element2);
        loaded.Store(load);
        // Checks only that the old width is gone, since a late cut may leave either an empty
        // bitmap or one with the 4-pixel width of the source.
        EXPECT_NE(loaded.GetWidth(), 9);
    }
}
