// Tests of text measuring and layout with DejaVu Sans: line breaking, alignment, justification,
// one-line mode, objects, fitting, source measures and vertical text.
#include "graphics/fonts/ZeTextLayout.h"

#include "graphics/fonts/ZeFont.h"
#include "io/ZeMemoryStream.h"
#include "tests/graphics/fonts/ZeFontTestSupport.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
struct Placed
{
    ZeRect cell;
    bool object;
    bool hasImage;
};

class ZeTextLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ze::test::LoadDejaVuSans(m_font, 20))
            << "DejaVu Sans is not installed (scripts/deps.sh installs it)";
        m_lineHeight = m_font.GetFace()->GetLineHeight();
    }

    int32_t W(const char* text) { return m_font.GetTextWidth(ZeString::FromLatin1(text)); }

    std::vector<Placed> Run(ZeTextSource& source, const ZeRect& rect, uint8_t flags, ZeTextLayout* out = nullptr)
    {
        ZeTextLayout layout;
        layout.Begin(rect, &source, flags);
        if (out)
            *out = layout;
        ZeTextLayout copy = layout; // drawers iterate a copy of the measured layout
        std::vector<Placed> items;
        ZeTextLayoutItem item;
        while (copy.NextItem(item))
            items.push_back({item.cell, item.object, item.image != nullptr});
        return items;
    }

    std::vector<Placed> Run(const char* text, const ZeRect& rect, uint8_t flags, ZeTextLayout* out = nullptr)
    {
        ZeFontTextSource source(ZeString::FromLatin1(text), &m_font);
        return Run(source, rect, flags, out);
    }

    ze::test::FontWorld m_world;
    ZeFont m_font;
    int32_t m_lineHeight = 0;
};

// A source of characters and objects: '#' stands for an object of the given size.
class MixedSource final : public ZeTextSource
{
public:
    MixedSource(const char* text, ZeFont* font, int32_t objectWidth, int32_t objectHeight)
        : m_text(text)
        , m_font(font)
        , m_objectWidth(objectWidth)
        , m_objectHeight(objectHeight)
    {
    }
    bool AtEnd() override { return m_text[m_position] == 0; }
    bool IsText() override { return m_text[m_position] != '#'; }
    ZeFont* NextChar(char16_t& c) override
    {
        c = static_cast<unsigned char>(m_text[m_position++]);
        return m_font;
    }
    void GetObjectSize(int32_t& width, int32_t& height) override
    {
        ++m_position;
        width = m_objectWidth;
        height = m_objectHeight;
    }
    void SetPosition(int32_t index) override { m_position = index; }

private:
    const char* m_text;
    ZeFont* m_font;
    int32_t m_objectWidth;
    int32_t m_objectHeight;
    int32_t m_position = 0;
};

TEST_F(ZeTextLayoutTest, EmptyTextHasNoLines)
{
    ZeTextLayout layout;
    EXPECT_TRUE(Run("", ZeRect{0, 0, 99, 99}, 0, &layout).empty());
    EXPECT_EQ(layout.GetLineCount(), 0);
    EXPECT_EQ(layout.GetWidestLine(), 0);
    EXPECT_EQ(layout.GetTotalHeight(), 0);
    int32_t width = -1;
    int32_t height = -1;
    m_font.GetTextExtent("", width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

TEST_F(ZeTextLayoutTest, BreaksAfterTheSpaceAndDoesNotDrawIt)
{
    ZeTextLayout layout;
    const auto items = Run("ab cd", ZeRect{10, 20, 10 + W("ab c") - 1, 500}, 0, &layout);
    EXPECT_EQ(layout.GetLineCount(), 2);
    EXPECT_EQ(layout.GetWidestLine(), std::max(W("ab"), W("cd")));
    EXPECT_EQ(layout.GetTotalHeight(), 2 * m_lineHeight);
    ASSERT_EQ(items.size(), 4u);
    const int32_t expectedX[] = {10, 10 + W("a"), 10, 10 + W("c")};
    const int32_t expectedY[] = {20, 20, 20 + m_lineHeight, 20 + m_lineHeight};
    for (size_t i = 0; i < items.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].cell.x1, expectedX[i]);
        EXPECT_EQ(items[i].cell.y1, expectedY[i]);
        EXPECT_EQ(items[i].cell.y2, expectedY[i] + m_lineHeight - 1);
        EXPECT_TRUE(items[i].hasImage);
    }
    EXPECT_EQ(items[1].cell.x2, 10 + W("ab") - 1);
}

TEST_F(ZeTextLayoutTest, LongWordsBreakInsideAndTooNarrowGivesNoLine)
{
    ZeTextLayout layout;
    auto items = Run("abcdefgh", ZeRect{0, 0, W("abcd") + W("e") / 2, 999}, 0, &layout);
    EXPECT_EQ(layout.GetLineCount(), 2);
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[4].cell.x1, 0) << "e starts the second line";
    EXPECT_EQ(items[4].cell.y1, m_lineHeight);

    items = Run("abc", ZeRect{0, 0, W("a") - 2, 999}, 0, &layout);
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(layout.GetLineCount(), 0);
    EXPECT_EQ(layout.GetTotalHeight(), 0);
}

TEST_F(ZeTextLayoutTest, LineFeedsMakeLinesAndEmptyLinesKeepTheLineHeight)
{
    ZeTextLayout layout;
    const auto items = Run("a\n\nb", ZeRect{0, 0, 999, 999}, 0, &layout);
    EXPECT_EQ(layout.GetLineCount(), 3);
    EXPECT_EQ(layout.GetTotalHeight(), 3 * m_lineHeight);
    ASSERT_EQ(items.size(), 2u) << "line feeds are not handed out";
    EXPECT_EQ(items[0].cell.y1, 0);
    EXPECT_EQ(items[1].cell.y1, 2 * m_lineHeight);
}

TEST_F(ZeTextLayoutTest, VerticalSpaceSeparatesLinesButNotAfterTheLast)
{
    m_font.SetVerticalSpace(7);
    ZeTextLayout layout;
    const auto items = Run("a\nb", ZeRect{0, 0, 999, 999}, 0, &layout);
    EXPECT_EQ(layout.GetTotalHeight(), 2 * m_lineHeight + 7);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].cell.y1, m_lineHeight + 7);
}

TEST_F(ZeTextLayoutTest, HorizontalAndVerticalAlignment)
{
    const ZeRect rect{5, 10, 204, 109}; // 200 x 100
    const int32_t w = W("abc");
    struct Case
    {
        const char* name;
        uint8_t flags;
        int32_t x;
        int32_t y;
    };
    const Case cases[] = {
        {"left top", 0, 5, 10},
        {"centre", ZeTextLayout::kCentre, 5 + ((200 - w + 1) >> 1), 10},
        {"right", ZeTextLayout::kRight, 5 + 200 - w, 10},
        {"bottom", ZeTextLayout::kBottom, 5, 10 + 100 - m_lineHeight},
        {"middle", ZeTextLayout::kMiddle, 5, 10 + (100 - m_lineHeight) / 2},
        {"justify alone on its last line", ZeTextLayout::kJustify, 5, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto items = Run("abc", rect, c.flags);
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(items[0].cell.x1, c.x);
        EXPECT_EQ(items[0].cell.y1, c.y);
        EXPECT_EQ(items[2].cell.x2, c.x + w - 1) << "no extra spacing";
    }
}

TEST_F(ZeTextLayoutTest, MiddleAlignmentOfATallTextStartsAtTheTop)
{
    const auto items = Run("a\nb\nc", ZeRect{0, 50, 99, 50 + m_lineHeight / 2}, ZeTextLayout::kMiddle);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].cell.y1, 50);
    EXPECT_EQ(items.size(), 1u) << "the next line's top lies below the rectangle";
}

TEST_F(ZeTextLayoutTest, JustifiedFullLinesReachTheRightEdge)
{
    // Room for "aa bb cc" and a few pixels more: the line consumes "aa bb cc " (9 items) and gets
    // fewer extra pixels than items, so they all go to its two drawn spaces.
    const int32_t lineWidth = W("aa bb cc");
    const int32_t width = lineWidth + 5;
    ASSERT_LT(width, W("aa bb cc d"));
    ZeTextLayout layout;
    const auto items = Run("aa bb cc dd\nee ff", ZeRect{0, 0, width - 1, 999}, ZeTextLayout::kJustify, &layout);
    EXPECT_EQ(layout.GetLineCount(), 3);
    ASSERT_EQ(items.size(), 8u + 2u + 5u);
    EXPECT_EQ(items[7].cell.x2, width - 1) << "the full line ends at the right edge";
    EXPECT_EQ(items[2].cell.x2 - items[2].cell.x1 + 1, W(" ") + 5 / 2) << "first space: half the remainder";
    EXPECT_EQ(items[5].cell.x2 - items[5].cell.x1 + 1, W(" ") + (5 - 5 / 2));
    // "dd" ends with a line feed and "ee ff" ends the text: both stay left-aligned and tight.
    EXPECT_EQ(items[8].cell.x1, 0);
    EXPECT_EQ(items[9].cell.x2, W("dd") - 1);
    EXPECT_EQ(items[14].cell.x2, W("ee ff") - 1);
}

TEST_F(ZeTextLayoutTest, JustifiedExtraPerCharacterAndRemainder)
{
    // The line consumes the 9 items of "ab cd ef " (break space included): every item gets
    // extra / 8 more pixels and the remainder goes to the two drawn spaces.
    const int32_t extra = 8 * 1 + 3;
    const int32_t width = W("ab cd ef") + extra;
    ASSERT_LT(width, W("ab cd ef g"));
    const auto items = Run("ab cd ef gh", ZeRect{0, 0, width - 1, 999}, ZeTextLayout::kJustify);
    ASSERT_EQ(items.size(), 10u);
    const char* text = "ab cd ef";
    const int32_t shares[] = {0, 0, 3 / 2, 0, 0, 3 - 3 / 2, 0, 0};
    int32_t x = 0;
    for (int32_t i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        const char one[2] = {text[i], 0};
        const int32_t w = W(one) + shares[i];
        EXPECT_EQ(items[static_cast<size_t>(i)].cell.x1, x);
        EXPECT_EQ(items[static_cast<size_t>(i)].cell.x2, x + w - 1);
        x += w + 1;
    }
}

TEST_F(ZeTextLayoutTest, OneLineModeStopsAtTheLineFeedAndHidesATrailingBlank)
{
    ZeTextLayout layout;
    auto items = Run("ab\ncd", ZeRect{0, 0, 9, 9}, ZeTextLayout::kOneLine, &layout);
    EXPECT_EQ(layout.GetLineCount(), 1);
    EXPECT_EQ(layout.GetWidestLine(), W("ab")) << "the line never breaks, however narrow";
    EXPECT_EQ(items.size(), 2u);

    const ZeRect rect{0, 0, 199, 99};
    items = Run("ab ", rect, ZeTextLayout::kOneLine | ZeTextLayout::kCentre, &layout);
    EXPECT_EQ(layout.GetWidestLine(), W("ab "));
    ASSERT_EQ(items.size(), 2u) << "the trailing space is not handed out";
    EXPECT_EQ(items[0].cell.x1, (200 - W("ab ") + 1) >> 1) << "but it counts for centring";
}

TEST_F(ZeTextLayoutTest, ObjectsTakeTheirSizeAndTheFullWidthWhenTooWide)
{
    MixedSource fits("a#b", &m_font, 30, 3 * m_lineHeight);
    ZeTextLayout layout;
    auto items = Run(fits, ZeRect{0, 0, 999, 999}, 0, &layout);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[1].object);
    EXPECT_FALSE(items[1].hasImage);
    EXPECT_EQ(items[1].cell.x1, W("a"));
    EXPECT_EQ(items[1].cell.x2, W("a") + 29);
    EXPECT_EQ(items[2].cell.x1, W("a") + 30);
    EXPECT_EQ(layout.GetLineHeight(), 3 * m_lineHeight) << "an object raises the line height";
    EXPECT_EQ(layout.GetTotalHeight(), 3 * m_lineHeight);

    MixedSource wide("#a", &m_font, 500, 10);
    items = Run(wide, ZeRect{0, 0, 99, 999}, 0, &layout);
    EXPECT_EQ(layout.GetLineCount(), 2);
    EXPECT_EQ(layout.GetWidestLine(), 100) << "counted as the whole width";
    ASSERT_EQ(items.size(), 2u);
    // The object's line took the font's heights from the "a" that no longer fitted on it.
    EXPECT_EQ(items[1].cell.y1, m_lineHeight);
}

TEST_F(ZeTextLayoutTest, VerticalShiftRaisesGlyphs)
{
    ZeFontTextSource source("H", &m_font);
    ZeTextLayout layout;
    layout.Begin(ZeRect{0, 0, 99, 99}, &source, 0);
    ZeTextLayoutItem plain;
    ASSERT_TRUE(layout.NextItem(plain));
    m_font.SetVerticalShift(3);
    layout.Begin(ZeRect{0, 0, 99, 99}, &source, 0);
    ZeTextLayoutItem shifted;
    ASSERT_TRUE(layout.NextItem(shifted));
    EXPECT_EQ(shifted.glyphY, plain.glyphY - 3);
    EXPECT_EQ(shifted.cell.y1, plain.cell.y1);
    char16_t h = u'H';
    const ZeFontGlyph* glyph = m_font.GetGlyph(h);
    EXPECT_EQ(plain.glyphY, m_font.GetFace()->GetAscent() - glyph->top);
    EXPECT_EQ(plain.glyphX, glyph->left);
}

TEST_F(ZeTextLayoutTest, FittingWordsAndCharacters)
{
    const ZeString text = "one two three";
    int32_t fitted = -1;
    EXPECT_EQ(m_font.FitWords(text, W("one two thr"), fitted), 8);
    EXPECT_EQ(fitted, W("one two"));
    EXPECT_EQ(m_font.FitCharacters(text, W("one two thr"), fitted), 11);
    EXPECT_EQ(fitted, W("one two thr"));
    EXPECT_EQ(m_font.FitWords(text, W("one two three"), fitted), 13) << "a sum equal to the width fits";
    EXPECT_EQ(fitted, W("one two three"));
    EXPECT_EQ(m_font.FitWords("onetwo", W("one"), fitted), 3) << "no break point: the characters walked";
    EXPECT_EQ(m_font.FitWords("ab\ncd", 999, fitted), 3) << "the line feed goes with its line";
    EXPECT_EQ(fitted, W("ab"));
    EXPECT_EQ(m_font.FitCharacters("ab\ncd", 999, fitted), 2) << "the line feed stays";

    EXPECT_EQ(m_font.CountWrappedLines(text, W("one two thr")), 2);
    EXPECT_EQ(m_font.CountWrappedLines(text, 9999), 1);
    EXPECT_EQ(m_font.CountWrappedLines(text, 1), 1) << "a piece of nothing";
    EXPECT_EQ(m_font.CountWrappedLines("a\nb\nc", 999), 3);
}

TEST_F(ZeTextLayoutTest, TextWidthCountsEveryCharacter)
{
    EXPECT_EQ(m_font.GetTextWidth("a\nb"), W("a") + W("b") + m_font.GetCharWidth(u'\n'));
    int32_t width = 0;
    int32_t height = 0;
    m_font.GetTextExtent("ab\nabcd", width, height);
    EXPECT_EQ(width, W("abcd"));
    EXPECT_EQ(height, 2 * m_lineHeight);
}

TEST_F(ZeTextLayoutTest, SourceMeasures)
{
    ZeFontTextSource source("aa bbbb c dd", &m_font);
    EXPECT_EQ(source.GetLongestWordWidth(), W("bbbb"));
    EXPECT_EQ(source.GetMinimumWidth(0), W("bbbb"));
    EXPECT_EQ(source.GetMinimumWidth(ZeTextLayout::kOneLine), W("aa bbbb c dd"));
    int32_t height = 0;
    EXPECT_EQ(source.GetExtent(height), W("aa bbbb c dd"));
    EXPECT_EQ(height, m_lineHeight);
    int32_t widest = 0;
    EXPECT_EQ(source.GetHeightForWidth(W("aa bbbb"), widest, 0), 2 * m_lineHeight);
    EXPECT_EQ(widest, W("aa bbbb"));

    // The narrowest width for two lines: its layout fits, one pixel less does not.
    const int32_t width = source.GetWidthForHeight(2 * m_lineHeight, 0);
    EXPECT_LE(source.GetHeightForWidth(width, widest, 0), 2 * m_lineHeight);
    EXPECT_GT(source.GetHeightForWidth(width - 1, widest, 0), 2 * m_lineHeight);
    EXPECT_EQ(source.GetWidthForHeight(0, ZeTextLayout::kOneLine), W("aa bbbb c dd"));
}

TEST_F(ZeTextLayoutTest, VerticalTextTurnsTheLine)
{
    int32_t width = 0;
    int32_t height = 0;
    m_font.GetTextExtent("Hi", width, height);
    ZeAlphaMask up;
    ZeAlphaMask down;
    m_font.RenderVerticalText("Hi", up, true);
    m_font.RenderVerticalText("Hi", down, false);
    ASSERT_EQ(up.GetWidth(), height);
    ASSERT_EQ(up.GetHeight(), width);
    ASSERT_EQ(down.GetWidth(), height);
    int64_t coverage = 0;
    for (int32_t y = 0; y < up.GetHeight(); ++y)
        for (int32_t x = 0; x < up.GetWidth(); ++x)
        {
            coverage += up.GetValue(x, y);
            // Reading upward and reading downward are half a turn apart.
            ASSERT_EQ(down.GetValue(x, y), up.GetValue(height - 1 - x, width - 1 - y));
        }
    EXPECT_GT(coverage, 255 * 20);
    // Upward text starts at the bottom: "H" fills the lower rows, the narrow "i" the upper ones.
    int64_t lower = 0;
    int64_t upper = 0;
    for (int32_t y = 0; y < width; ++y)
        for (int32_t x = 0; x < height; ++x)
            (y >= width - W("H") ? lower : upper) += up.GetValue(x, y);
    EXPECT_GT(lower, upper);

    ZeFont empty;
    ZeAlphaMask none;
    empty.RenderVerticalText("Hi", none, true);
    EXPECT_TRUE(none.IsEmpty());
}
} // namespace
