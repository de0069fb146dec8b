// Tests of the STML rich text: markup to block trees, tag sets, copies, measuring and painting.
#include "drawing/ZeSTMLDocument.h"

#include "core/ZeException.h"
#include "graphics/ZeBitmap.h"
#include "tests/drawing/ZeDrawerTestSupport.h"
#include "tests/drawing/ZeSTMLTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Parses into a fresh document, so no blocks or tag sets of another case can reach this one, and
// returns the tree as text.
std::string TreeOf(const char* markup)
{
    ZeSTMLDocument document;
    document.Parse(ZeString::FromUTF8(markup));
    return document.DumpTree();
}

struct TreeCase
{
    const char* name;
    const char* markup;
    // The exact dump, including runs with empty text. Those are part of the tree, and a change in
    // when they appear is a change in behaviour.
    const char* tree;
};

// In the dumps -1 stands for a font or colour that no tag has set, and the colour 0 comes with its
// own rgba value. Transparency is read in two ways: fillalpha=80 and borderalpha=80 are
// hexadecimal and give 128, while the alpha tag's value=128 is decimal. A comma works as a decimal
// point, so middle=1,5 prints as 1.5. A header leaves empty paragraphs on both sides, which the
// measuring tests count as lines.
const TreeCase kTrees[] = {
    {"bold word", "one <b>two</b> three",
     "document\n"
     "  p left\n"
     "    run font=-1 color=-1 \"one \"\n"
     "    run font=1 color=-1 \"two\"\n"
     "    run font=-1 color=-1 \" three\"\n"},
    {"empty bold then text", "<b></b>text",
     "document\n"
     "  p left\n"
     "    run font=-1 color=-1 \"text\"\n"},
    {"leading blanks dropped once", "   <i>   x</i> y",
     "document\n"
     "  p left\n"
     "    run font=2 color=-1 \"x\"\n"
     "    run font=-1 color=-1 \" y\"\n"},
    {"stray closing bold keeps base font", "</b>a",
     "document\n"
     "  p left\n"
     "    run font=-1 color=-1 \"a\"\n"},
    {"header in text", "a<header1>H</header1>b",
     "document\n"
     "  p left\n"
     "    run font=-1 color=-1 \"a\"\n"
     "  p left\n"
     "    run font=-1 color=-1 \"\"\n"
     "  p left\n"
     "    run font=4 color=-1 \"H\"\n"
     "    run font=-1 color=-1 \"\"\n"
     "  p left\n"
     "    run font=-1 color=-1 \"\"\n"
     "  p left\n"
     "    run font=-1 color=-1 \"b\"\n"},
    {"row with two cells, text between cells lost", "<tr><td>A</td>lost<td width=30%>B</td></tr>",
     "document\n"
     "  tr height=0 padding=0 spacing=0\n"
     "    td width=0% padding=2 valign=0\n"
     "      p left\n"
     "        run font=-1 color=-1 \"A\"\n"
     "    td width=30% padding=2 valign=0\n"
     "      p left\n"
     "        run font=-1 color=-1 \"B\"\n"},
    {"list item", "<li>item</li>",
     "document\n"
     "  tr height=0 padding=0 spacing=0\n"
     "    td width=0% padding=2 valign=1 autosize\n"
     "      img icon=90 w=0 h=0 align=left valign=center\n"
     "    td width=0% padding=2 valign=0\n"
     "      p left\n"
     "        run font=-1 color=-1 \"item\"\n"},
    {"tag set replays bold and red", "<tagset name=\"ref\"><b><cred></tagset>x <ref>y</ref> z",
     "document\n"
     "  p left\n"
     "    run font=-1 color=-1 \"x \"\n"
     "    run font=1 color=2 \"y\"\n"
     "    run font=-1 color=-1 \" z\"\n"},
    {"icon embedded, hline ends paragraph", "a<img icon=help>b<hline>c",
     "document\n"
     "  p left\n"
     "    run font=-1 color=-1 \"a\"\n"
     "    run font=-1 color=-1 item:\n"
     "      img icon=30 w=0 h=0 align=left valign=center\n"
     "    run font=-1 color=-1 \"b\"\n"
     "  hline size=1 color=1 alpha=200 hspace=6 vspace=6 w=100% h=0 align=left valign=center\n"
     "  p left\n"
     "    run font=-1 color=-1 \"c\"\n"},
    {"closing colour tag pops its colour", "<c color=FF0000>r</c>n",
     "document\n"
     "  p left\n"
     "    run font=-1 color=0 rgba=FF0000FF \"r\"\n"
     "    run font=-1 color=-1 \"n\"\n"},
    {"c with two colours popped by the closing replay",
     "<tagset name=two><c color=FF0000 color=00FF00></tagset><two>a</two>b",
     "document\n"
     "  p left\n"
     "    run font=-1 color=0 rgba=00FF00FF \"a\"\n"
     "    run font=-1 color=-1 \"b\"\n"},
    {"alpha, highlight, alignment and paragraph attributes",
     "<center singleline=1 invert=1 fillalpha=80>x<ci>h</ci><alpha value=128>d</alpha></center>",
     "document\n"
     "  p center singleline invert fillalpha=128\n"
     "    run font=-1 color=-1 \"x\"\n"
     "    run font=-1 color=-1 highlight \"h\"\n"
     "    run font=-1 color=-1 alpha=128 \"d\"\n"
     "    run font=-1 color=-1 \"\"\n"},
    {"rectangle and indicator stay above the paragraph's later text",
     "a<rectangle width=20 height=MaxStdIconSizeX color=00FF0080>b<indicator value=2 max=4 middle=1,5>",
     "document\n"
     "  p left\n"
     "    run font=-1 color=-1 \"ab\"\n"
     "  rectangle fill=00FF0080 border=FFFFFF00 w=20 h=metric18 align=left valign=center\n"
     "  indicator fill=FF0000FF border=000000FF value=2 min=0 max=4 middle=1.5 w=0 h=0 align=left "
     "valign=center\n"},
    {"row and cell attributes",
     "<tr height=50% padding=3 cellspaces=4 border=1 borderalpha=80><td autosize=1 valign=bottom border=2 "
     "fill=FF000080>x</td></tr>",
     "document\n"
     "  tr height=50% padding=3 spacing=4 border=1 borderalpha=128\n"
     "    td width=0% padding=2 valign=2 border=2 borderalpha=255 autosize fill=FF000080\n"
     "      p left\n"
     "        run font=-1 color=-1 \"x\"\n"},
    {"nested colour tags each pop their own colour", "<cred>a<c color=00FF00>b</c>c</cred>d",
     "document\n"
     "  p left\n"
     "    run font=-1 color=2 \"a\"\n"
     "    run font=-1 color=0 rgba=00FF00FF \"b\"\n"
     "    run font=-1 color=2 \"c\"\n"
     "    run font=-1 color=-1 \"d\"\n"},
    {"stray closing colour tag pops nothing", "<cred>a</c>b</cred>c",
     "document\n"
     "  p left\n"
     "    run font=-1 color=2 \"ab\"\n"
     "    run font=-1 color=-1 \"c\"\n"},
    {"a tag set used twice by another is no loop",
     "<tagset name=a><b></tagset><tagset name=two><a><a></tagset><two>x</two>y",
     "document\n"
     "  p left\n"
     "    run font=1 color=-1 \"x\"\n"
     "    run font=-1 color=-1 \"y\"\n"},
    {"sets of one name replay in turn, their names folded as tags compare",
     "<tagset name=R\xC3\xA9"
     "f><b></tagset><tagset name=REF><cred></tagset><ref>y</ref>z",
     "document\n"
     "  p left\n"
     "    run font=1 color=2 \"y\"\n"
     "    run font=-1 color=-1 \"z\"\n"},
    {"spacer and unknown tag", "a<spacer><nothing>b",
     "document\n"
     "  p left\n"
     "    run font=-1 color=-1 \"a b\"\n"},
};

TEST(ZeSTMLDocumentTest, MarkupGivesBlockTree)
{
    for (const TreeCase& c : kTrees)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TreeOf(c.markup), c.tree);
    }
}

TEST(ZeSTMLDocumentTest, SecondParseAppendsWithoutEarlierTagSets)
{
    ZeSTMLDocument document;
    document.Parse(ZeString("<tagset name=x><b></tagset><x>a</x>"));
    // The blocks of the first call stay, but its tag set x is gone, so this x is an unknown tag
    // and the text b keeps the base font. The p tag closes the earlier paragraph, which gains an
    // empty run.
    document.Parse(ZeString("<p><x>b</x>"));
    EXPECT_EQ(document.DumpTree(), "document\n"
                                   "  p left\n"
                                   "    run font=1 color=-1 \"a\"\n"
                                   "    run font=-1 color=-1 \"\"\n"
                                   "  p left\n"
                                   "    run font=-1 color=-1 \"b\"\n");
}

TEST(ZeSTMLDocumentTest, SelfReplayingTagSetsAreRefused)
{
    // A set that names itself, two sets that name each other, and a set entered by its closing tag
    // alone, since closing a set replays it too.
    const char* const kLoops[] = {
        "<tagset name=a><a></tagset><a>x",
        "<tagset name=a><b2></tagset><tagset name=b2><a></tagset><a>x",
        "<tagset name=a><a></tagset></a>",
    };
    for (const char* markup : kLoops)
    {
        SCOPED_TRACE(markup);
        ZeSTMLDocument document;
        try
        {
            document.Parse(ZeString::FromUTF8(markup));
            // Reached when Parse returns normally. FAIL records the failure and leaves the test
            // function, so the remaining texts are not tried.
            FAIL() << "no exception";
        }
        catch (const ZeException& e)
        {
            // The code alone does not tell this refusal from that of a set that replays too much,
            // which has the code 256 as well; the words of the message do.
            EXPECT_EQ(e.GetCode(), 256);
            EXPECT_NE(e.GetMessage().ToUTF8().find("replays itself"), std::string::npos);
        }
    }
}

TEST(ZeSTMLDocumentTest, MalformedMarkupThrowsAndKeepsEarlierBlocks)
{
    ZeSTMLDocument document;
    // The closing tag carries an attribute, which the parser rejects. By then the paragraph with
    // ok has been built, and an exception does not roll the document back.
    EXPECT_THROW(document.Parse(ZeString("ok<p>then </b x>")), ZeException);
    EXPECT_NE(document.DumpTree().find("\"ok\""), std::string::npos);

    // A closing list tag with no list item open is an error, unlike a stray closing b, which is
    // ignored.
    ZeSTMLDocument lists;
    EXPECT_THROW(lists.Parse(ZeString("a</li>")), ZeException);
}

TEST(ZeSTMLDocumentTest, CopyClonesTreeAndKeepsNoSharedItems)
{
    ZeSTMLDocument document;
    document.SetSingleLineDefault(true);
    document.Parse(ZeString("a<img icon=ok>b<li>c</li>"));
    ZeSTMLDocument copy(document);
    EXPECT_EQ(copy.DumpTree(), document.DumpTree());
    EXPECT_TRUE(copy.GetSingleLineDefault());
    // The markup starts with text, so the first block is a paragraph and the cast holds. Its runs
    // are the text a, the icon and the text b, which puts the embedded item at index 1.
    auto& p1 = static_cast<ZeSTMLParagraph&>(*document.children[0]);
    auto& p2 = static_cast<ZeSTMLParagraph&>(*copy.children[0]);
    ASSERT_TRUE(p1.runs[1].item && p2.runs[1].item);
    // The dumps are equal whether the item is cloned or shared, so only the addresses can tell.
    // The assertion before this makes sure that two null pointers are not compared.
    EXPECT_NE(p1.runs[1].item.get(), p2.runs[1].item.get());
}

TEST(ZeSTMLDocumentTest, SizeTextsParse)
{
    struct Case
    {
        const char* text;
        int32_t mode;
        // Expected number. In mode 2 it is the 7 the size held before, so a text that gives no
        // usable number leaves the value alone, while an empty text sets it to 0.
        int32_t value;
        int32_t metric;
    } const cases[] = {
        {"", 0, 0, 0},
        {"12", 0, 12, 0},
        {"12px", 0, 12, 0},
        {"40%", 1, 40, 0},
        {"4%0", 1, 4, 0},
        {"-5", 2, 7, 0},
        {"maxstdiconsizex", 2, 7, 18},
        {"bogus", 2, 7, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Starts with a value of 7, which none of the texts contains, so that a kept value can be
        // told from a parsed one. The text 4%0 ends at the percent sign and gives 4.
        ZeSTMLSize size{0, 7, 0};
        size.Parse(ZeString::FromUTF8(c.text));
        EXPECT_EQ(size.mode, c.mode);
        EXPECT_EQ(size.value, c.value);
        EXPECT_EQ(size.metricIndex, c.metric);
    }
}

// Compares the markup character by character, so the order of attributes and the spaces count. The
// title is escaped, turning A<B into A&lt;B, because the row is parsed as markup again; the
// description follows in its own paragraph with alpha 128.
TEST(ZeSTMLDocumentTest, MenuItemRowMarkup)
{
    EXPECT_EQ(ZeSTMLDocument::MakeIconTextRow(ZeString("A<B"), ZeString("desc"), 2, true).ToUTF8(),
              "<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX fillalpha=50 "
              "padding=3><center><img icon=up align=center valign=center></center></td><td valign=center "
              "autosize=1><left><b><b>A&lt;B</b></b><p><alpha value=128>desc</td></tr>");
}

TEST(ZeSTMLDocumentTest, PictureTableProbesFromHashedSlot)
{
    ZeSTMLDocument document;
    ZeBitmap a(2, 2), b(3, 3);
    EXPECT_TRUE(document.AddPicture(5, &a, nullptr));
    // The key comes to 5 + 64 = 69, which is 0x45, the one looked up below. The picture has to
    // move on to another slot without replacing the first.
    EXPECT_TRUE(document.AddPicture(5 + 64 * 256 * 0 + 0x40, &b, nullptr)); // same start slot after hashing
    ZeBitmap* found = nullptr;
    ZeAlphaMask* mask = nullptr;
    EXPECT_TRUE(document.FindPicture(5, found, mask));
    EXPECT_EQ(found, &a);
    EXPECT_TRUE(document.FindPicture(0x45, found, mask));
    // The search meets the picture with key 5 first and must compare keys before it accepts a
    // slot.
    EXPECT_EQ(found, &b);
    // Key 6 was not added, so the search has to end without a match although the table holds other
    // pictures.
    EXPECT_FALSE(document.FindPicture(6, found, mask));
}

// ---- Measuring -----------------------------------------------------------------------------------

class ZeSTMLLayoutTest : public ::testing::Test
{
protected:
    // Declared before the drawer, so it is built first and destroyed last. Each test gets a new
    // pair, so a target set in one test is not seen by another.
    ze::test::FontWorld m_world;
    stmltest::StyleDrawer m_drawer;
};

TEST_F(ZeSTMLLayoutTest, MeasuredSizes)
{
    // Line heights come from the drawer, so the expected sizes follow the font in use. Index 0 is
    // plain text and index 4 is the font that header1 selects.
    const int32_t line = m_drawer.LineHeight(0);
    const int32_t large = m_drawer.LineHeight(4);
    struct Case
    {
        const char* name;
        const char* markup;
        int32_t width;
        // Worked out from the defaults: an hline is 1 thick with 6 above and below, so 13, and
        // size=4 with vspace=2 gives 4 + 2 * 2 = 8. Row padding 5 and cell padding 1 count at the
        // top and the bottom, adding 10 and 2. The list item takes the taller of its 9 pixel icon
        // and the text, plus 2 * 2 padding.
        int32_t height;
    } const cases[] = {
        {"one paragraph", "hello", 200, line},
        {"empty paragraphs of a header", "a<header1>H</header1>b", 200, line + line + large + line + line},
        {"hline", "<hline>", 200, 13},
        {"thick hline", "<hline size=4 vspace=2>", 200, 8},
        {"row with padding", "<tr padding=5><td padding=1>x</td></tr>", 200, 10 + 2 + line},
        {"fixed row height", "<tr height=40><td>x</td></tr>", 200, 40},
        {"list item", "<li>x</li>", 200, std::max(9, line) + 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeSTMLDocument document;
        document.Parse(ZeString::FromUTF8(c.markup));
        int32_t widest = 0;
        EXPECT_EQ(document.GetHeightForWidth(m_drawer, c.width, widest, -1), c.height);
    }
}

TEST_F(ZeSTMLLayoutTest, NarrowWidthBreaksAndGrows)
{
    ZeSTMLDocument document;
    document.Parse(ZeString("several words that need a few lines"));
    int32_t widest = 0;
    const int32_t one = document.GetHeightForWidth(m_drawer, 1000, widest, -1);
    // Saved at once, because the next measurement overwrites widest. At 1000 pixels the text fits
    // on one line, so this is its unwrapped width.
    const int32_t full = widest;
    EXPECT_EQ(one, m_drawer.LineHeight(0));
    // A third of the unwrapped width cannot hold the text in two lines, so the height must exceed
    // two of them.
    const int32_t narrow = document.GetHeightForWidth(m_drawer, full / 3, widest, -1);
    EXPECT_GT(narrow, 2 * one);
    const int32_t minimum = document.GetMinimumWidth(m_drawer, -1);
    EXPECT_LT(minimum, full);
    EXPECT_GT(minimum, 0);
    // The narrowest width for two lines lies between the minimum and the full width.
    const int32_t w = document.GetWidthForHeight(m_drawer, 2 * one, -1);
    EXPECT_LE(document.GetHeightForWidth(m_drawer, w, widest, -1), 2 * one);
    // One pixel less no longer fits in two lines. Together with the check above this proves that w
    // is the narrowest width and not merely one that fits.
    EXPECT_GT(document.GetHeightForWidth(m_drawer, w - 1, widest, -1), 2 * one);
    // For one line's height it is the unwrapped width.
    EXPECT_EQ(document.GetWidthForHeight(m_drawer, one, -1), full);
}

TEST_F(ZeSTMLLayoutTest, OpenPercentageCellsShareTheRest)
{
    struct Case
    {
        const char* markup;
        // Expected percentages after layout. In the first case the two open cells halve the
        // remaining 70; in the second nothing remains, so the open cell gets 0. Three open cells
        // get 33 each, and the last takes the point left over.
        int32_t shares[3];
    } const cases[] = {
        {"<tr><td width=30%>a</td><td>b</td><td>c</td></tr>", {30, 35, 35}},
        {"<tr><td width=30%>a</td><td width=70%>b</td><td>c</td></tr>", {30, 70, 0}},
        {"<tr><td>a</td><td>b</td><td>c</td></tr>", {33, 33, 34}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.markup);
        ZeSTMLDocument document;
        document.Parse(ZeString::FromUTF8(c.markup));
        int32_t widest = 0;
        // Called for its side effect: measuring writes the shares into the cells' width requests,
        // which the loop below reads. Before this call the open cells have no share yet.
        document.GetHeightForWidth(m_drawer, 300, widest, -1);
        auto& row = static_cast<ZeSTMLRow&>(*document.children[0]);
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_EQ(static_cast<ZeSTMLCell&>(*row.children[k]).widthRequest.value, c.shares[k]);
    }
}

TEST_F(ZeSTMLLayoutTest, AutoSizeCellCountsPaddingTwice)
{
    ZeSTMLDocument document;
    document.Parse(ZeString("<li>x</li>"));
    int32_t widest = 0;
    document.GetHeightForWidth(m_drawer, 300, widest, -1);
    auto& row = static_cast<ZeSTMLRow&>(*document.children[0]);
    // The first cell of a list item holds the icon, 9 wide, and has padding 2. Both sides make 4,
    // and the automatic size counts that twice, so 9 + 8 = 17.
    EXPECT_EQ(static_cast<ZeSTMLCell&>(*row.children[0]).laidOutWidth, 9 + 4 * 2);
}

// ---- Painting ------------------------------------------------------------------------------------

TEST_F(ZeSTMLLayoutTest, IndicatorWithEmptyRangePaintsOutlineOnly)
{
    ZeSTMLDocument document;
    // With min equal to max the value's place in the range would mean dividing by zero, so this
    // checks that no bar is drawn at all.
    document.Parse(ZeString("<indicator value=1 min=2 max=2 height=10 width=50>"));
    ZeBitmap bitmap = drawertest::Filled(60, 12, ZeColor::FromRGBA(255, 255, 255));
    // The target has to be set before Paint, which takes no bitmap of its own but draws through
    // the drawer.
    m_drawer.SetTarget(&bitmap);
    document.Paint(m_drawer, ZeRect{0, 0, 59, 11}, false, -1, ZeColor());
    // Outline pixels black, no red anywhere.
    bool red = false;
    // Looks for pixels whose red is well above their green. White, black and grey have equal
    // channels and do not count, while the indicator's default fill, FF0000, would.
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 60; ++x)
            red = red || bitmap.GetPixel(x, y).r > bitmap.GetPixel(x, y).g + 50;
    EXPECT_FALSE(red);
    // A blank bitmap would pass the search for red as well; this pixel shows that the outline was
    // painted.
    EXPECT_EQ(bitmap.GetPixel(1, 6), ZeColor::FromRGBA(0, 0, 0));
}

TEST_F(ZeSTMLLayoutTest, RendersSamplePage)
{
    ZeSTMLDocument document;
    // Brings the main kinds of block together on one page: header, styled and wrapped text, line,
    // lists, cells, inverted paragraph, indicator and an icon within a line.
    document.Parse(ZeString::FromUTF8(
        "<header1>Rich text</header1>Plain, <b>bold</b>, <i>italic</i>, <cred>red</cred> and <ci>highlighted</ci> "
        "text that wraps over more than one line.<hline>"
        "<li>first item</li><li size=1>second <c color=0080FF>blue</c> item</li>"
        "<tr cellspaces=4><td width=30% border=1 fillalpha=30>cell one</td><td fill=FFE0A0>cell two</td></tr>"
        "<center invert=1>inverted centred</center>"
        "<indicator value=0.7 min=0 max=1 middle=0.2 width=100% height=12>"
        "<right>right <img icon=ok> aligned</right>"));
    ZeBitmap bitmap = drawertest::Filled(260, 300, ZeColor::FromRGBA(255, 255, 255));
    m_drawer.SetTarget(&bitmap);
    document.Paint(m_drawer, ZeRect{4, 4, 255, 295}, false, -1, ZeColor());
    // Keeps the page as a picture in the test's temporary directory, for looking at by eye. No
    // check depends on the file.
    bitmap.SavePNGFile(ZeString::FromUTF8(::testing::TempDir() + "stml_sample.png"));
    // Something was painted in the text colour near the top (the header).
    bool dark = false;
    // Searches the top 60 rows, since the exact place of the glyphs depends on the font. A red
    // value below 64 rules out the white ground.
    for (int32_t x = 0; x < 260; ++x)
        for (int32_t y = 0; y < 60; ++y)
            dark = dark || bitmap.GetPixel(x, y).r < 64;
    EXPECT_TRUE(dark);
}
} // namespace

// ---- Hostile texts -------------------------------------------------------------------------------

namespace
{
/// Ten tag sets, each replaying the one before it ten times: 10^10 tags from a few hundred bytes.
std::string ReplayBomb()
{
    // The innermost set, the only one with text in it. The others just name the set one level
    // below.
    std::string text = "<tagset name=t0><b>x</b></tagset>";
    for (int level = 1; level < 10; ++level)
    {
        text += "<tagset name=t" + std::to_string(level) + ">";
        // Ten uses of the set below, so one t1 stands for ten t0 and one t2 for a hundred.
        // Defining the sets replays nothing yet.
        for (int k = 0; k < 10; ++k)
            text += "<t" + std::to_string(level - 1) + ">";
        text += "</tagset>";
    }
    // This single use at the end sets off the whole expansion.
    return text + "<t9>";
}

/// depth rows nested in one another, as "tr" and "td" or as list items.
std::string NestedRows(int32_t depth, bool listItems)
{
    // All opening tags come first, then one letter, then as many closing tags. The markup is well
    // formed at any depth, so a refusal can only be due to the nesting.
    std::string text;
    for (int32_t i = 0; i < depth; ++i)
        text += listItems ? "<li>" : "<tr><td>";
    text += "x";
    for (int32_t i = 0; i < depth; ++i)
        text += listItems ? "</li>" : "</td></tr>";
    return text;
}

// Compares the whole message and not just the code, since the limits on tag sets and on nested
// tables share the code 256.
void ExpectRefused(const std::string& markup, const char* message)
{
    ZeSTMLDocument document;
    try
    {
        document.Parse(ZeString::FromUTF8(markup));
        // Records the failure without leaving the caller's loop, so the other texts are still
        // tried.
        ADD_FAILURE() << "no exception";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetCode(), 256);
        EXPECT_EQ(e.GetMessage().ToUTF8(), message);
    }
}
} // namespace

TEST(ZeSTMLDocumentTest, TagSetsCannotMultiplyWithoutEnd)
{
    ExpectRefused(ReplayBomb(), "Invalid file contents. The tag sets replay too many tags.");
    // A chain that doubles at every set: 2^40 tags from a short text.
    std::string chain = "<tagset name=c0><i>y</i></tagset>";
    // Each set names the one below just twice, so no single set looks large. Only a limit on the
    // total number of replayed tags catches this text.
    for (int level = 1; level < 40; ++level)
        chain += "<tagset name=c" + std::to_string(level) + "><c" + std::to_string(level - 1) + "><c" +
                 std::to_string(level - 1) + "></tagset>";
    ExpectRefused(chain + "<c39>", "Invalid file contents. The tag sets replay too many tags.");

    // A set used a thousand times is ordinary text.
    std::string often = "<tagset name=em><b></tagset>";
    // The closing tag replays the set as well, so this makes two thousand short replays, which the
    // limit on the total has to let through.
    for (int k = 0; k < 1000; ++k)
        often += "<em>w</em> ";
    ZeSTMLDocument document;
    document.Parse(ZeString::FromUTF8(often));
    // The bold words and the plain blanks between them are runs of a single paragraph, so the
    // document has one block.
    EXPECT_EQ(document.children.size(), 1u);
}

TEST_F(ZeSTMLLayoutTest, NestedRowsAreLimited)
{
    for (const bool listItems : {false, true})
    {
        SCOPED_TRACE(listItems ? "list items" : "tr and td");
        // The depth has to be refused while parsing, before a tree of 40000 levels exists that
        // measuring or destroying would have to descend.
        ExpectRefused(NestedRows(40000, listItems), "Invalid file contents. The tables are nested too deeply.");
        // One level above the limit. With the accepted 256 below, this fixes the exact boundary
        // for both ways of nesting.
        ExpectRefused(NestedRows(257, listItems), "Invalid file contents. The tables are nested too deeply.");
        // At the limit the text is measured as any other.
        ZeSTMLDocument document;
        document.Parse(ZeString::FromUTF8(NestedRows(256, listItems)));
        int32_t widest = 0;
        EXPECT_GT(document.GetHeightForWidth(m_drawer, 4000, widest, -1), 0);
    }
}

TEST_F(ZeSTMLLayoutTest, HugeRequestedWidthsDoNotOverflow)
{
    // A cell as wide as the int range plus its padding: the row's sums once wrapped to negative
    // widths (undefined behaviour), now the request is held to 2^24 pixels.
    const char* const markups[] = {
        "<tr><td width=2147483647 padding=2>x</td></tr>",
        "<tr><td width=2147483647>x</td><td width=2147483647>y</td></tr>",
        "<tr><td width=2147483647 padding=2>x</td><td autosize=1>y</td></tr>",
    };
    for (const char* markup : markups)
    {
        SCOPED_TRACE(markup);
        ZeSTMLDocument document;
        document.Parse(ZeString::FromUTF8(markup));
        int32_t widest = 0;
        EXPECT_GT(document.GetHeightForWidth(m_drawer, 300, widest, -1), 0);
        // 2^24 is 16777216. A result at least this wide shows that the request was cut down to the
        // limit and not dropped; adding the padding, or a second cell of that width, stays far
        // below the int range.
        EXPECT_GE(widest, 1 << 24);
    }
}

TEST_F(ZeSTMLLayoutTest, HugeLinesAndRowsHoldTheSumsInRange)
{
    // Lengths the text asks for are held below 2^24 each, and a document's heights are summed
    // without wrapping: these texts once measured negative sizes (signed overflow).
    auto repeated = [](const char* piece, int32_t count)
    {
        std::string text;
        for (int32_t k = 0; k < count; ++k)
            text += piece;
        return text;
    };
    struct Case
    {
        const char* name;
        std::string markup;
        // Each length is held to 2^24, then the sum to the int limit. The 200 rows would give 200
        // * 16777216 = 3355443200, which is past that limit, so the result is INT32_MAX. Three
        // thick lines give 3 * 2^24 = 50331648, which still fits. A line whose thickness and
        // margins are both huge is held to 2^24 as a whole, and negative lengths end at 0.
        int32_t height;  // natural height and height at 300 pixels
        // Thickness acts on the height alone, so the thick lines still need just 13 pixels of
        // width, and wide margins leave the height at 13. Twice the hspace 1073741824 would be
        // 2^31, one more than an int holds.
        int32_t minimum; // minimum width
    } const cases[] = {
        {"tall rows", repeated("<tr height=16777216><td>x</td></tr>", 200), INT32_MAX, 12},
        {"thick lines", repeated("<hline size=1000000000>", 3), 3 << 24, 13},
        {"wide margins", "<hline hspace=1073741824>", 13, 1 << 24},
        {"every length at the int limit", "<hline hspace=2147483647 vspace=2147483647 size=2147483647>", 1 << 24,
         1 << 24},
        {"negative thickness", "<hline size=-2147483647 vspace=-2147483647>", 0, 13},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeSTMLDocument document;
        document.Parse(ZeString::FromUTF8(c.markup));
        int32_t widest = 0;
        EXPECT_EQ(document.GetHeightForWidth(m_drawer, 300, widest, -1), c.height);
        // The natural height must meet the same limits as the height at a given width, so both are
        // checked against one number.
        EXPECT_EQ(document.GetNaturalHeight(m_drawer, -1), c.height);
        EXPECT_EQ(document.GetMinimumWidth(m_drawer, -1), c.minimum);
        ZeBitmap bitmap = drawertest::Filled(60, 60, ZeColor::FromRGBA(255, 255, 255));
        m_drawer.SetTarget(&bitmap);
        // Painting has to cope with the same sums on a target far smaller than the content.
        // Nothing is compared afterwards; the call has to return without a failure.
        document.Paint(m_drawer, ZeRect{0, 0, 59, 59}, false, -1, ZeColor());
    }
}
