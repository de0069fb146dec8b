// Tests of fonts and font faces: opening, damaged files, sizing, synthetic styles, the glyph cache,
// shared faces and the stored form.
#include "graphics/fonts/ZeFont.h"

#include "core/ZeException.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "io/ZeFileStream.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/graphics/fonts/ZeFontTestSupport.h"

#include <gtest/gtest.h>
#include <limits>
#include <thread>
#include <vector>

using ze::test::DejaVuSansPath;
using ze::test::FontWorld;

namespace
{
// Checks how fonts obtain, size, share and store their faces, using the real bytes of the
// installed DejaVu Sans. Raw bytes or an opened file name give a font a private face without a
// path, while a descriptor or family name gives a reference-counted face that matching requests
// share. Damaged and oddly sized input therefore goes through LoadBytes, sharing and synthetic
// styles through SetFace, and the stored form through XML elements. The fixture's world starts the
// FreeType library before a test body opens its first font. Advances and character spacing count
// 1/64 pixels, text widths whole pixels.
class ZeFontTest : public ::testing::Test
{
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so the bodies can rely on a path
    // and a full file. The size check also catches an unreadable file, for which ReadWholeFile
    // returns an empty string.
    void SetUp() override
    {
        m_path = DejaVuSansPath();
        ASSERT_FALSE(m_path.IsEmpty()) << "DejaVu Sans is not installed (scripts/deps.sh installs it)";
        m_bytes = ze::test::ReadWholeFile(m_path.ToUTF8());
        ASSERT_GT(m_bytes.size(), 1000u);
    }

    // The path stays that of the upright regular file whatever the flags say, so a requested style
    // has to be synthesized by the face.
    ZeFontDescriptor DejaVu(bool bold = false, bool italic = false) const
    {
        ZeFontDescriptor descriptor;
        descriptor.SetPath(m_path);
        descriptor.SetFaceName("DejaVu Sans");
        descriptor.SetBold(bold);
        descriptor.SetItalic(italic);
        return descriptor;
    }

    // The stream dies on return while the tests go on to render from the font, so a face must not
    // depend on the stream after loading. Load exceptions pass through to the caller.
    void LoadBytes(ZeFont& font, const std::string& bytes, double height)
    {
        ZeMemoryStream stream;
        stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        // Loading starts at the stream's current position, so it is put back to the first byte
        // after the write.
        stream.Seek(0, ZeSeekOrigin::Begin);
        font.LoadFaceFromStream(stream, false, false, height, 0);
    }

    FontWorld m_world; // first: outlives every font of the test
    ZeString m_path;
    std::string m_bytes;
};

TEST_F(ZeFontTest, NewFontIsEmptyWithFallbackSet)
{
    ZeFont font;
    EXPECT_FALSE(font.HasFace());
    EXPECT_TRUE(font.GetDescription().fallback);
    EXPECT_TRUE(font.GetDescription().name.IsEmpty());
    EXPECT_EQ(font.GetDescription().height, 0.0);
    EXPECT_EQ(font.GetCharacterSpacing(), 0);
    EXPECT_EQ(font.GetTextWidth("abc"), 0) << "a font without a face measures nothing";
}

TEST_F(ZeFontTest, FaceFromStreamTakesNameStylesAndMetrics)
{
    ZeFont font;
    LoadBytes(font, m_bytes, 20);
    ASSERT_TRUE(font.HasFace());
    const ZeFontFace& face = *font.GetFace();
    // DejaVu's style "Book" names its upright face of regular weight: the face is the family's own.
    EXPECT_EQ(face.GetFaceName(), ZeString("DejaVu Sans"));
    EXPECT_FALSE(face.IsBold());
    EXPECT_FALSE(face.IsItalic());
    // A face built from a stream belongs to its one font and has no file to name. The stored form
    // then has an empty file name to write.
    EXPECT_FALSE(face.IsShared());
    EXPECT_TRUE(face.GetPath().IsEmpty());
    EXPECT_EQ(face.GetHeight(), 20.0);
    EXPECT_GT(face.GetAscent(), 10);
    EXPECT_GT(face.GetDescent(), 0);
    EXPECT_GE(face.GetLineHeight(), face.GetAscent() + face.GetDescent());
    // The upper bound is one and a half times the 20-pixel em. Metrics left in FreeType's 1/64
    // pixel units would come out 64 times too large and fail here.
    EXPECT_LE(face.GetLineHeight(), 30);
}

TEST_F(ZeFontTest, DamagedFontDataIsInvalidContent)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        // Null where the text after the common prefix is left open: then just the first 23
        // characters, "Invalid file contents. ", are compared.
        const char* message;
    };
    const Case cases[] = {
        {"empty", std::string(), "Invalid file contents. Unknown font file format."},
        {"text", std::string(2000, 'x'), "Invalid file contents. Unknown font file format."},
        {"short text", std::string("no font"), nullptr},
        {"truncated TrueType", m_bytes.substr(0, 300), nullptr},
        {"table directory pointing outside",
         [&]
         {
             // An sfnt table directory starts at byte 12 with 16-byte records, each holding its
             // table's offset at byte 8. The loop visits 20, 36 and so on up to 260, the offsets
             // of 16 records, and sets the top byte of each big-endian value, giving offsets of
             // 0x7f000000 or more against 4096 bytes of data.
             std::string b = m_bytes.substr(0, 4096);
             // Every table offset of the directory now points far beyond the data.
             for (size_t i = 12 + 8; i + 4 <= 12 + 16 * 16 && i + 4 <= b.size(); i += 16)
                 b[i] = '\x7f';
             return b;
         }(),
         nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeFont font;
        try
        {
            LoadBytes(font, c.bytes, 12);
            // Records the failure without leaving the function, so the check after the catch and
            // the remaining cases still run.
            ADD_FAILURE() << "no exception";
        }
        catch (const ZeException& e)
        {
            EXPECT_EQ(e.GetCode(), 256);
            if (c.message)
                EXPECT_EQ(e.GetMessage(), ZeString::FromLatin1(c.message));
            else
                EXPECT_EQ(e.GetMessage().Mid(0, 23), ZeString("Invalid file contents. "));
        }
        // A load that throws must leave no half-opened face behind.
        EXPECT_FALSE(font.HasFace());
    }
}

TEST_F(ZeFontTest, RefusedSizeIsRetriedAtNineTenths)
{
    ZeFont font;
    // FreeType refuses sizes of 2^16 pixels and more: 70000 is refused once and accepted at
    // 70000 x 0.9f.
    LoadBytes(font, m_bytes, 70000);
    // The factor is the float 0.9f widened to double, about 0.899999976, so the height is near
    // 62999.9983. Comparing with 70000 * 0.9 in double, which is 63000, would fail.
    EXPECT_DOUBLE_EQ(font.GetFace()->GetHeight(), 70000.0 * static_cast<double>(0.9f));
    EXPECT_GT(font.GetFace()->GetLineHeight(), 60000);
}

TEST_F(ZeFontTest, NegativeHeightSelectsPixelSizes)
{
    ZeFont byPoints;
    LoadBytes(byPoints, m_bytes, 20);
    ZeFont byPixels;
    LoadBytes(byPixels, m_bytes, -20);
    // At 72 dpi a point is a pixel, so both ask for a 20-pixel em.
    EXPECT_EQ(byPixels.GetFace()->GetHeight(), -20.0);
    // The sign is kept in the reported height but must not reach the metrics, which depend on the
    // magnitude alone here.
    EXPECT_EQ(byPixels.GetFace()->GetLineHeight(), byPoints.GetFace()->GetLineHeight());
    EXPECT_EQ(byPixels.GetTextWidth("Hamburg"), byPoints.GetTextWidth("Hamburg"));
}

TEST_F(ZeFontTest, SizesThatNoReductionCanBringDownAreRefusedAndHugeOnesEndBelowTheLimit)
{
    // An infinite height stayed infinite at 0.9 of itself: the sizing never ended. From the largest
    // finite heights the reduction ends at the first step FreeType takes (at most 65535 pixels).
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        double height;
        double width;
        bool accepted;
    };
    // Infinities and NaN stay what they are when multiplied by 0.9, so they have to be refused up
    // front. 1e308 is finite and comes down in roughly 6,600 such steps. 2^31 and 2^32 lie just
    // past the signed and unsigned 32-bit ranges, where a size narrowed too early would wrap.
    const Case cases[] = {
        {"inf", inf, 0, false},
        {"-inf", -inf, 0, false},
        {"nan", nan, 0, false},
        {"infinite width", 20, inf, false},
        {"NaN width", 20, nan, false},
        {"1e308", 1e308, 0, true},
        {"2^31", 2147483648.0, 0, true},
        {"2^32", 4294967296.0, 0, true},
        {"2^32 with a width", 4294967296.0, 30, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeFont font;
        try
        {
            ZeMemoryStream stream;
            stream.Write(m_bytes.data(), static_cast<int64_t>(m_bytes.size()));
            stream.Seek(0, ZeSeekOrigin::Begin);
            font.LoadFaceFromStream(stream, false, false, c.height, c.width);
            EXPECT_TRUE(c.accepted) << "accepted at " << font.GetFace()->GetHeight();
            EXPECT_LE(font.GetFace()->GetHeight(), 65535.5);
            // The step before the accepted one was still over the limit, so the accepted height
            // must exceed nine tenths of it, about 58982. A lower value would mean that the
            // reduction went further than needed.
            EXPECT_GT(font.GetFace()->GetHeight(), 65535.5 * 0.9);
            EXPECT_GT(font.GetFace()->GetLineHeight(), 0);
        }
        catch (const ZeException& e)
        {
            EXPECT_FALSE(c.accepted);
            EXPECT_EQ(e.GetMessage(), ZeString("Unable to accept required font size."));
            EXPECT_FALSE(font.HasFace());
        }
    }

    // Minus zero is a height of zero: FreeType's smallest size.
    ZeFont zero;
    LoadBytes(zero, m_bytes, -0.0);
    EXPECT_GT(zero.GetFace()->GetLineHeight(), 0);
}

// Unlike a direct load, which throws for infinite and NaN sizes, reading the stored form replaces
// or limits them and still yields a face. NaN becomes the default, 16 for the height and 0 for the
// width; anything beyond the range becomes 65535 with its sign kept, so "-inf" gives -65535.
TEST_F(ZeFontTest, StoredSizesAreReadWithinTheLargestSizeOfAFace)
{
    struct Case
    {
        const char* height;
        const char* width;
        double expectedHeight;
        double expectedWidth;
    };
    const Case cases[] = {
        {"inf", "0", 65535.0, 0.0},   {"1e999", "1e999", 65535.0, 65535.0}, {"nan", "nan", 16.0, 0.0},
        {"1e308", "0", 65535.0, 0.0}, {"4294967296", "-0", 65535.0, 0.0},   {"-inf", "0", -65535.0, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.height);
        ZeXMLElement element("Font");
        element.SetAttribute("filename", ZeVariant(m_path));
        element.SetAttribute("height", ZeVariant(ZeString::FromUTF8(c.height)));
        element.SetAttribute("width", ZeVariant(ZeString::FromUTF8(c.width)));
        ZeFont font;
        font.LoadFromXML(element);
        ASSERT_TRUE(font.HasFace());
        EXPECT_EQ(font.GetFace()->GetHeight(), c.expectedHeight);
        EXPECT_EQ(font.GetFace()->GetWidth(), c.expectedWidth);
    }
    // NaN compares false with every number, so range checks alone would not catch it; it is
    // replaced by the second argument. Finite values out of range stop at the limit of their own
    // sign, and values in range come back unchanged.
    EXPECT_EQ(ZeFont::LimitSize(std::numeric_limits<double>::quiet_NaN(), 7.0), 7.0);
    EXPECT_EQ(ZeFont::LimitSize(-1e300, 7.0), -ZeFont::kMaxSize);
    EXPECT_EQ(ZeFont::LimitSize(12.5, 7.0), 12.5);
}

TEST_F(ZeFontTest, GlyphsPastTheLargestCoverageAreRefusedLikeFreeTypeRefusesThem)
{
    // At an em of 40000 pixels a '%' would be about 25000 x 29000 pixels (some 700 MB, twice): it
    // gets no image and no advance, as the glyphs past FreeType's own 32767 pixels a side do. A '.'
    // (about 4500 pixels square) and every glyph of an em of 3000 pixels still render.
    struct Case
    {
        double height;
        char16_t code;
        bool rendered;
    };
    // The coverage limit is 4096 x 4096, or 16,777,216 pixels. A '.' of about 4500 x 4500 has some
    // 20 million and is refused, while '%' at 3000, scaled down from the figures above, is about
    // 1875 x 2175, or 4 million, and renders.
    const Case cases[] = {{40000, u'%', false}, {40000, u'.', false}, {65535, u'.', false},
                          {3000, u'%', true},   {3000, u'W', true},   {20, u'%', true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.height << " " << static_cast<char>(c.code));
        ZeFont font;
        LoadBytes(font, m_bytes, c.height);
        const ZeFontGlyph* glyph = font.GetFace()->GetGlyph(c.code);
        // A refused glyph keeps its index, which tells it apart from a character the font lacks,
        // whose index is 0.
        EXPECT_NE(glyph->glyphIndex, 0u);
        EXPECT_EQ(glyph->image != nullptr, c.rendered);
        EXPECT_EQ(glyph->advance > 0, c.rendered);
        if (glyph->image)
        {
            EXPECT_LE(int64_t{glyph->image->GetWidth()} * glyph->image->GetHeight(), int64_t{4096} * 4096);
        }
    }
}

TEST_F(ZeFontTest, GlyphCacheRendersEachCharacterOnce)
{
    ZeFont font;
    LoadBytes(font, m_bytes, 16);
    ZeFontFace& face = *font.GetFace();
    // The euro sign and the Cyrillic letter lie above code 255, so the text fills both the cache's
    // table and its map.
    const ZeString text = ZeString::FromUTF16(u"Repeated text \u20ac\u0416 draws no new glyphs");
    const int32_t first = font.GetTextWidth(text);
    // Baseline after the first pass; measuring the same text again must leave this count
    // unchanged.
    const int32_t rendered = face.GetRenderCount();
    EXPECT_GT(rendered, 10);
    EXPECT_EQ(font.GetTextWidth(text), first);
    EXPECT_EQ(face.GetRenderCount(), rendered);

    // GetGlyph takes the character by reference and may change it, so each code needs a variable
    // of its own.
    char16_t a = u'A';
    const ZeFontGlyph* glyph = font.GetGlyph(a);
    EXPECT_EQ(font.GetGlyph(a), glyph) << "records never move";
    ASSERT_NE(glyph->image, nullptr);
    EXPECT_GT(glyph->image->GetWidth(), 5);
    EXPECT_GT(glyph->top, 5);
    EXPECT_GT(glyph->advance, 5 * 64);

    // Code 0 lives in the table, 256 (and the euro sign) in the map; they are separate records.
    char16_t zero = 0;
    // The low byte of 256 is 0, so a cache indexed by the low byte alone would return the record
    // of code 0 for it.
    char16_t c256 = 256;
    char16_t euro = 0x20AC;
    EXPECT_NE(font.GetGlyph(zero), font.GetGlyph(c256));
    EXPECT_EQ(font.GetGlyph(euro), font.GetGlyph(euro));
    EXPECT_NE(font.GetGlyph(euro)->glyphIndex, 0u);
}

TEST_F(ZeFontTest, MissingCharacterMeasuresZeroAndIsNotRetried)
{
    ZeFont font;
    LoadBytes(font, m_bytes, 16);
    // U+FFFF is a Unicode noncharacter, for which the font has no glyph.
    char16_t missing = 0xFFFF;
    const ZeFontGlyph* glyph = font.GetGlyph(missing);
    // The flag is set although there is no image: it marks the attempt as made, which lets the
    // next request return without rendering again.
    EXPECT_TRUE(glyph->rendered);
    EXPECT_EQ(glyph->glyphIndex, 0u);
    EXPECT_EQ(glyph->advance, 0);
    EXPECT_EQ(glyph->image, nullptr);
    const int32_t count = font.GetFace()->GetRenderCount();
    EXPECT_EQ(font.GetCharWidth(0xFFFF), 0);
    EXPECT_EQ(font.GetFace()->GetRenderCount(), count);
}

TEST_F(ZeFontTest, CapitalsMeasureLowerCaseAsUpperCase)
{
    ZeFont font;
    LoadBytes(font, m_bytes, 16);
    const int32_t upper = font.GetTextWidth("ABC");
    EXPECT_NE(font.GetTextWidth("abc"), upper);
    // Switched on after both cases were measured and cached, so the mapping has to apply before
    // the glyph lookup for the new setting to take effect.
    font.SetCapitals(true);
    EXPECT_EQ(font.GetTextWidth("abc"), upper);
    char16_t c = u'q';
    font.GetGlyph(c);
    EXPECT_EQ(c, u'Q') << "the caller's character follows";
}

TEST_F(ZeFontTest, CharacterSpacingIsAddedPerCharacterBeforeTruncation)
{
    ZeFont font;
    LoadBytes(font, m_bytes, 16);
    char16_t i = u'i';
    const int32_t advance = font.GetGlyph(i)->advance;
    font.SetCharacterSpacing(96); // 1.5 pixels
    // Spacing is added in 1/64 pixels and the sum cut to whole pixels for each character. With an
    // advance of 284, (284 + 96) / 64 gives 5 and three characters give 15, whereas adding up
    // first would give 1140 / 64 = 17.
    EXPECT_EQ(font.GetCharWidth(u'i'), (advance + 96) / 64);
    EXPECT_EQ(font.GetTextWidth("iii"), 3 * ((advance + 96) / 64));
}

TEST_F(ZeFontTest, EqualDescriptorsShareOneFace)
{
    ZeFont a;
    ZeFont b;
    a.SetFace(DejaVu(), 12.0, 0);
    // Sizes 0.00005 apart count as equal and share a face, while the 0.001 further down does not,
    // so the matching tolerance lies between the two.
    b.SetFace(DejaVu(), 12.00005, 0);
    ASSERT_EQ(a.GetFace(), b.GetFace());
    EXPECT_TRUE(a.GetFace()->IsShared());
    EXPECT_EQ(a.GetFace()->GetReferenceCount(), 2);
    EXPECT_EQ(a.GetFace()->GetPath(), m_path);

    ZeFont c;
    c.SetFace(DejaVu(), 12.001, 0);
    EXPECT_NE(c.GetFace(), a.GetFace()) << "sizes 1e-3 apart are separate faces";

    // Measured while both fonts hold the face, then compared after one lets go, to show that
    // dropping one reference leaves the face usable for the other.
    const int32_t width = b.GetTextWidth("shared");
    a.Clear();
    EXPECT_EQ(b.GetFace()->GetReferenceCount(), 1);
    EXPECT_EQ(b.GetTextWidth("shared"), width);
    b.Clear();
    // The face is gone; a new request opens a new one with one reference.
    ZeFont d;
    d.SetFace(DejaVu(), 12.0, 0);
    EXPECT_EQ(d.GetFace()->GetReferenceCount(), 1);
}

TEST_F(ZeFontTest, SyntheticBoldStretchesOnlyFacesThatLackIt)
{
    ZeFont regular;
    regular.SetFace(DejaVu(), 40, 0);
    ZeFont bold;
    bold.SetFace(DejaVu(true, false), 40, 0);
    EXPECT_TRUE(bold.GetFace()->IsBold());
    EXPECT_NE(bold.GetFace(), regular.GetFace());
    char16_t m = u'M';
    const int32_t plain = regular.GetGlyph(m)->advance;
    const int32_t stretched = bold.GetGlyph(m)->advance;
    // Synthetic bold widens the advance by a quarter: 2240 (35 pixels) would become 2800. The
    // tolerance of 2 is in 1/64 pixels and leaves room for rounding.
    EXPECT_NEAR(stretched, plain * 1.25, 2.0);

    // A bold file is bold already: asking for bold does not stretch it again.
    const ZeString boldPath = ze::test::InstalledFontPath("DejaVu Sans", "Bold");
    ASSERT_FALSE(boldPath.IsEmpty());
    ZeFontDescriptor boldFile;
    boldFile.SetPath(boldPath);
    boldFile.SetFaceName("DejaVu Sans");
    boldFile.SetBold(true);
    // Another size than the stretched face above, which shares the bold file's name and styles.
    ZeFont realBold;
    realBold.SetFace(boldFile, 41, 0);
    ZeFont unstyled;
    ZeMemoryStream stream;
    const std::string bytes = ze::test::ReadWholeFile(boldPath.ToUTF8());
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.Seek(0, ZeSeekOrigin::Begin);
    // Loaded with no style requested, this face gives the bold file's own advance, the reference
    // for showing that realBold is not stretched.
    unstyled.LoadFaceFromStream(stream, false, false, 41, 0);
    EXPECT_EQ(realBold.GetGlyph(m)->advance, unstyled.GetGlyph(m)->advance);

    // Italic shears without widening; bold and italic together widen as well.
    ZeFont italic;
    italic.SetFace(DejaVu(false, true), 40, 0);
    EXPECT_TRUE(italic.GetFace()->IsItalic());
    EXPECT_FALSE(italic.GetFace()->IsBold());
    // A shear moves points sideways in proportion to their height above the baseline, so the
    // advance must match the upright one exactly.
    EXPECT_EQ(italic.GetGlyph(m)->advance, plain);
    ZeFont both;
    both.SetFace(DejaVu(true, true), 40, 0);
    EXPECT_TRUE(both.GetFace()->IsItalic() && both.GetFace()->IsBold());
    EXPECT_NEAR(both.GetGlyph(m)->advance, plain * 1.25, 2.0);
}

TEST_F(ZeFontTest, MissingFontFileFailsWithTheFileError)
{
    ZeFontDescriptor gone = DejaVu();
    gone.SetPath(ZeString::FromUTF8(m_world.Home() + "/missing.ttf"));
    ZeFont font;
    try
    {
        // SetFace reports the missing file itself; it does not fall back to the face name as
        // LoadFromXML does.
        font.SetFace(gone, 12, 0);
        FAIL() << "no exception";
    }
    catch (const ZeException& e)
    {
        // A file that cannot be opened gives 257, distinct from the 256 of a file whose contents
        // are invalid.
        EXPECT_EQ(e.GetCode(), 257);
    }
    EXPECT_FALSE(font.HasFace());
}

TEST_F(ZeFontTest, OneFaceServesSeveralThreads)
{
    ZeFont font;
    // Nothing is measured before the threads start, so all four can meet the same uncached glyphs
    // at once.
    font.SetFace(DejaVu(), 14, 0);
    ZeString text;
    for (char16_t c = 0x400; c < 0x500; ++c)
        text.AppendChar(c);
    // One slot per thread, created in advance: each thread writes its own element, so the vector
    // needs no lock as long as it is not resized. The -1 exposes a slot left unwritten.
    std::vector<int32_t> widths(4, -1);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop changes it while earlier threads may still
    // be running.
    for (size_t t = 0; t < widths.size(); ++t)
        threads.emplace_back([&, t] { widths[t] = font.GetTextWidth(text); });
    for (std::thread& thread : threads)
        thread.join();
    for (int32_t width : widths)
        EXPECT_EQ(width, widths[0]);
    // Equality alone would also pass if all slots were still -1 or 0.
    EXPECT_GT(widths[0], 0);
}

TEST_F(ZeFontTest, StoredFormWritesTheFaceValues)
{
    ZeFont font;
    font.SetFace(DejaVu(true, false), 18.5, 0);
    font.SetCharacterSpacing(96);
    font.SetVerticalShift(-2);
    font.SetCapitals(true);
    ZeXMLElement element("Font");
    font.SaveToXML(element);
    EXPECT_EQ(element.GetAttributeString("filename", ""), m_path);
    EXPECT_EQ(element.GetAttributeString("face", ""), ZeString("DejaVu Sans"));
    EXPECT_EQ(element.FindAttribute("height")->GetValue().ToDouble(), 18.5);
    EXPECT_EQ(element.FindAttribute("width")->GetValue().ToDouble(), 0.0);
    EXPECT_EQ(element.FindAttribute("bold")->GetValue().ToInt(), 1) << "synthetic bold is written";
    // A style that is off and a vertical space of zero leave no attribute, whereas a width of zero
    // is written out.
    EXPECT_EQ(element.FindAttribute("italic"), nullptr);
    // Stored in pixels, not in the 1/64 units of the setter: 96 / 64 = 1.5.
    EXPECT_EQ(element.FindAttribute("charspace")->GetValue().ToDouble(), 1.5);
    EXPECT_EQ(element.FindAttribute("verticalshift")->GetValue().ToInt(), -2);
    EXPECT_EQ(element.FindAttribute("verticalspace"), nullptr);
    EXPECT_TRUE(element.FindAttribute("uppercase")->GetValue().ToBool());
}

TEST_F(ZeFontTest, LoadingFromAFileNameGivesAPrivateFaceWithoutPath)
{
    ZeXMLElement element("Font");
    element.SetAttribute("filename", ZeVariant(m_path));
    // A family that does not exist shows that the name is not needed once the file itself opens.
    element.SetAttribute("face", ZeVariant(ZeString("No Such Family")));
    element.SetAttribute("height", ZeVariant(22.0));
    element.SetAttribute("bold", ZeVariant(int32_t{1}));
    element.SetAttribute("charspace", ZeVariant(ZeString("0.25")));
    element.SetAttribute("verticalspace", ZeVariant(int32_t{3}));
    element.SetAttribute("uppercase", ZeVariant(int32_t{256})); // low 8 bits: false
    ZeFont font;
    font.LoadFromXML(element);
    ASSERT_TRUE(font.HasFace());
    EXPECT_FALSE(font.GetFace()->IsShared());
    EXPECT_FALSE(font.GetFace()->IsBold()) << "no synthetic style on this path";
    EXPECT_EQ(font.GetFace()->GetHeight(), 22.0);
    // The stored 0.25 pixels become 0.25 * 64 = 16 units.
    EXPECT_EQ(font.GetCharacterSpacing(), 16);
    EXPECT_EQ(font.GetVerticalSpace(), 3);
    EXPECT_FALSE(font.GetCapitals());

    ZeXMLElement saved("Font");
    font.SaveToXML(saved);
    // The default "x" would come back if the attribute were absent, so an empty result proves that
    // it was written without a value.
    EXPECT_TRUE(saved.GetAttributeString("filename", "x").IsEmpty());
}

TEST_F(ZeFontTest, LoadingFallsBackFromABadFileToTheFaceName)
{
    const std::string damaged = m_world.Home() + "/damaged.ttf";
    // The first 200 bytes make a file that opens but cannot be parsed, so the two cases cover a
    // failure to open and a failure to read the contents.
    ze::test::WriteWholeFile(damaged, m_bytes.substr(0, 200));
    struct Case
    {
        const char* name;
        std::string fileName;
    };
    const Case cases[] = {{"missing file", m_world.Home() + "/nothing.ttf"}, {"damaged file", damaged}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement element("Font");
        element.SetAttribute("filename", ZeVariant(ZeString::FromUTF8(c.fileName)));
        element.SetAttribute("face", ZeVariant(ZeString("DejaVu Sans")));
        ZeFont font;
        font.LoadFromXML(element);
        ASSERT_TRUE(font.HasFace());
        EXPECT_TRUE(font.GetFace()->IsShared());
        // The lookup by name arrives at the installed file, so the face is shared and carries that
        // path instead of the one stored in the element.
        EXPECT_EQ(font.GetFace()->GetPath(), m_path);
        EXPECT_EQ(font.GetFace()->GetHeight(), 16.0) << "the default height";
    }

    ZeXMLElement empty("Font");
    ZeFont font;
    try
    {
        font.LoadFromXML(empty);
        FAIL() << "no exception";
    }
    catch (const ZeException& e)
    {
        // With neither a file name nor a face name, the search runs on an empty name, hence the
        // two spaces. The error is that of the name lookup, with code 0, not a file error.
        EXPECT_EQ(e.GetMessage(), ZeString("Font  was not found in the system."));
        EXPECT_EQ(e.GetCode(), 0);
    }
}

TEST_F(ZeFontTest, SetDescriptionKeepsAnEqualFaceAndTheOldFaceOnAFailedLookup)
{
    ZeFontDescription description;
    description.name = "DejaVu Sans";
    description.height = 14;
    ZeFont font;
    font.SetDescription(description);
    ZeFontFace* face = font.GetFace();
    ASSERT_NE(face, nullptr);

    ZeFontDescription same = description;
    same.name = "dejavu SANS";
    // The heights differ as doubles, yet 5e-11 is within the tolerance of the comparison, and
    // names compare without regard to case. The description thus counts as unchanged and the face
    // pointer must stay the same.
    same.height = 14 + 5e-11;
    font.SetDescription(same);
    EXPECT_EQ(font.GetFace(), face);
    // Still one reference: the repeated description must not take a second one on the same face.
    EXPECT_EQ(face->GetReferenceCount(), 1);

    ZeFontDescription unknown = description;
    unknown.name = "Nowhere Grotesk";
    EXPECT_THROW(font.SetDescription(unknown), ZeException);
    EXPECT_EQ(font.GetFace(), face) << "the old face stays";
    // The description is stored before the lookup, so after a failure it names the requested font
    // while the face is still the old one. Callers cannot infer the face in use from the
    // description.
    EXPECT_EQ(font.GetDescription().name, ZeString("Nowhere Grotesk"));
    font.SetDescription(unknown); // the stored description matches: nothing happens
    EXPECT_EQ(font.GetFace(), face);

    ZeFont empty;
    EXPECT_THROW(empty.SetDescription(unknown), ZeException);
    EXPECT_THROW(empty.SetDescription(unknown), ZeException) << "a font without a face always reloads";
}

// The whole word has to match, so both "bol" and "boldx" fail. Unknown text gives 0, the same as
// "normal", so a caller cannot tell the two apart.
TEST(ZeStringToStdFontTest, KeywordsIgnoringCase)
{
    struct Case
    {
        const char* text;
        int32_t expected;
    };
    const Case cases[] = {{"normal", 0}, {"bold", 1},   {"Italic", 2}, {"SMALL", 3},  {"LARGE1", 4}, {"large2", 5},
                          {"Large3", 6}, {"large4", 7}, {"", 0},       {"large5", 0}, {"boldx", 0},  {"bol", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StringToStdFont(ZeString::FromLatin1(c.text)), c.expected);
    }
}
} // namespace

// Installing the hooks just registers the two functions; neither is called here, so the test needs
// no font world.
TEST(ZeFontModuleHooksTest, TheModuleTakesAndGivesBackTheFontLibrary)
{
    ZeFont::InstallModuleHooks();
    const ZeFontLibraryHooks& hooks = ZeFrameworkGlobals::GetFontLibraryHooks();
    EXPECT_EQ(hooks.acquire, &ZeFont::InitializeLibrary);
    EXPECT_EQ(hooks.release, &ZeFont::ReleaseLibrary);
    // The hooks are global to the process, so default ones are put back for the tests that follow.
    // The checks above are EXPECTs, which do not return early, so this line is reached even when
    // one fails.
    ZeFrameworkGlobals::SetFontLibraryHooks(ZeFontLibraryHooks());
}
