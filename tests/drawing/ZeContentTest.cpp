// Tests of ZeContent and its shared handle: texts, copies, owned pictures, measuring and loading.
#include "drawing/ZeContent.h"

#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeSTMLDocument.h"
#include "graphics/ZeBitmap.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/drawing/ZeDrawerTestSupport.h"
#include "tests/drawing/ZeSTMLTestSupport.h"

#include <algorithm>
#include <climits>
#include <gtest/gtest.h>

namespace
{
// The raw text keeps the # while the display form drops it together with one of the two spaces
// beside it, so nine characters become seven. Describe must go by the raw text, not the display
// form.
TEST(ZeContentTest, DisplayTextDropsHashSeparators)
{
    ZeContentPtr content(ZeString("one # two"), 0x18);
    EXPECT_EQ(content.GetText().ToUTF8(), "one # two");
    EXPECT_EQ(content.GetDisplayText().ToUTF8(), "one two");
    EXPECT_EQ(content.Describe().ToUTF8(), "one # two");
}

// Each kind of content has its own description, and only a text describes itself by its own words.
// The last case is a handle on which nothing was ever set, so Describe has to cope with that too.
TEST(ZeContentTest, Describe)
{
    struct Case
    {
        const char* name;
        ZeContentPtr content;
        const char* expected;
    };
    ZeContentPtr callback;
    // The callback would return "x", yet the expected description is the fixed phrase: Describe
    // must not answer with the callback's text.
    callback.Edit().SetTextCallback([](const ZeContentPtr&) { return ZeString("x"); });
    ZeContentPtr icon;
    icon.Edit().SetIcon(3);
    ZeContentPtr owner;
    owner.Edit().SetOwnerDrawCallback([](const ZeContentPtr&, ZeDrawer&, ZeRect, uint8_t) {});
    ZeContentPtr stml(std::make_unique<ZeSTMLDocument>());
    const Case cases[] = {
        {"text", ZeContentPtr(ZeString("hi"), 0), "hi"},
        {"callback", callback, "Text by callback"},
        {"icon", icon, "Image"},
        {"owner", owner, "Owner-draw"},
        {"stml", stml, "STML"},
        {"none", ZeContentPtr(), "Unknown ZeContent value"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.content.Describe().ToUTF8(), c.expected);
    }
}

// Having a text is necessary but not sufficient: an empty text is not plain, and a picture or a
// border of its own disqualifies a text. The caption flag alone does not.
TEST(ZeContentTest, PlainTextIsATextAndNothingElse)
{
    struct Case
    {
        const char* name;
        ZeContentPtr content;
        bool plain;
    };
    ZeContentPtr withIcon(ZeString("a"), 0);
    withIcon.Edit().SetIcon(3);
    ZeContentPtr withBorder(ZeString("a"), 0);
    withBorder.Edit().SetBorderX(4);
    ZeContentPtr caption(ZeString("a"), 0);
    // The flag is or-ed in so that the text flag set by the constructor survives; a plain
    // assignment would leave a content without text.
    caption.Edit().flags |= ZeContent::kCaption;
    const Case cases[] = {
        {"text", ZeContentPtr(ZeString("a"), 0), true},
        {"empty text", ZeContentPtr(ZeString(), 0), false},
        {"text and icon", withIcon, false},
        {"text with its own border", withBorder, false},
        {"caption text", caption, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.content.Get()->IsPlainText(c.content), c.plain);
    }
}

// Copying a handle shares one content, hence the count of 2. Setting the text through b must first
// give b a content of its own, which leaves a with the old text and drops its count back to 1.
TEST(ZeContentTest, ChangeThroughOneHandleLeavesOthers)
{
    ZeContentPtr a(ZeString("first"), 0);
    ZeContentPtr b = a;
    EXPECT_EQ(a.GetReferenceCount(), 2);
    b.SetText(ZeString("second"));
    EXPECT_EQ(a.GetText().ToUTF8(), "first");
    EXPECT_EQ(b.GetText().ToUTF8(), "second");
    EXPECT_EQ(a.GetReferenceCount(), 1);
}

TEST(ZeContentTest, CopyNeverLeavesTwoOwnersOfOnePicture)
{
    auto* picture = new ZeBitmap(4, 4);
    // This reference keeps the bitmap alive to the end of the test, so the raw pointer stays
    // usable for the counts below even after the contents have let go. The count goes 1 here, 2
    // with the source, 3 with the copy, then 2 and 1 again.
    ZeRefPtr<ZeImage> watch(picture);
    {
        auto source = std::make_unique<ZeContent>();
        source->SetOwnedBitmap(picture);
        {
            ZeContent copy(*source);
            EXPECT_EQ(copy.GetOwnedPicture(), picture);
            EXPECT_EQ(picture->GetRefCount(), 3);
        }
        // The copy is gone; the source still shows a live picture.
        EXPECT_EQ(source->picture, picture);
        EXPECT_EQ(picture->GetRefCount(), 2);
        // Clear must give up the source's reference at once, while the source itself still exists;
        // it is destroyed only at the closing brace.
        source->Clear();
        EXPECT_EQ(picture->GetRefCount(), 1);
    }
}

// Both an icon and a bitmap are given, and the icon must win: kind 2 is what an icon gets, while a
// standard bitmap gets kind 3. The names of font and alignment turn into numbers, and the border
// value also sets the flag that marks it as the content's own.
TEST(ZeContentTest, LoadKeepsIconOverBitmapAndReadsKeys)
{
    ZeXMLElement element;
    element.SetName(ZeString("label"));
    element.SetAttribute(ZeHashedString(ZeString("text")), ZeVariant(ZeString("Hello")));
    element.SetAttribute(ZeHashedString(ZeString("icon")), ZeVariant(ZeString("Help")));
    element.SetAttribute(ZeHashedString(ZeString("bitmap")), ZeVariant(ZeString("question")));
    element.SetAttribute(ZeHashedString(ZeString("font")), ZeVariant(ZeString("LARGE2")));
    element.SetAttribute(ZeHashedString(ZeString("alignment")), ZeVariant(ZeString("right,bottom")));
    element.SetAttribute(ZeHashedString(ZeString("borderx")), ZeVariant(ZeString("7")));
    ZeContentPtr content;
    content.Load(element);
    const ZeContent& c = *content.Get();
    EXPECT_EQ(c.pictureKind, 2);
    EXPECT_EQ(c.pictureIndex, 30);
    EXPECT_EQ(c.fontIndex, 5);
    EXPECT_EQ(c.alignment, 10);
    EXPECT_EQ(c.borderX, 7);
    EXPECT_EQ(c.flags, ZeContent::kHasText | ZeContent::kHasPicture | ZeContent::kOwnBorderX);
}

TEST(ZeContentTest, BuildersMakeANewContentWithTheIconOrTheStandardBitmap)
{
    static const char kCaption[] = "Enable";
    const ZeContentPtr enable = ZeContentPtr_LiteralIcon(kCaption, 93, 3, 24);
    ASSERT_NE(enable.Get(), nullptr);
    const ZeContent& e = *enable.Get();
    EXPECT_EQ(enable.GetReferenceCount(), 1);
    EXPECT_EQ(e.text, ZeString("Enable"));
    EXPECT_EQ(e.flags, ZeContent::kHasText | ZeContent::kHasPicture);
    EXPECT_EQ(e.pictureKind, 2);
    EXPECT_EQ(e.pictureIndex, 93);
    EXPECT_EQ(e.arrangement, 3);
    EXPECT_EQ(e.textFlags, 24);
    EXPECT_EQ(e.alignment, 5);

    // Defaults: the arrangement and text flags of a new content; no text at all without a literal.
    const ZeContentPtr icon = ZeContentPtr_LiteralIcon(nullptr, 7);
    EXPECT_EQ(icon.Get()->flags, ZeContent::kHasPicture);
    EXPECT_EQ(icon.Get()->arrangement, 1);
    EXPECT_EQ(icon.Get()->textFlags, 8);
    EXPECT_TRUE(icon.GetText().IsEmpty());

    const ZeContentPtr question = ZeContentPtr_StdBitmap(3, 2);
    EXPECT_EQ(question.Get()->flags, ZeContent::kHasPicture);
    EXPECT_EQ(question.Get()->pictureKind, 3);
    EXPECT_EQ(question.Get()->pictureIndex, 3);
    EXPECT_EQ(question.Get()->pictureFit, 2);
    EXPECT_EQ(ZeContentPtr_StdBitmap(4).Get()->pictureFit, 0);
}

// Members are constructed in the order of declaration and destroyed in reverse, so the font world
// exists before the drawer and outlives it.
class ZeContentMeasureTest : public ::testing::Test
{
protected:
    ze::test::FontWorld m_world;
    stmltest::StyleDrawer m_drawer;
};

// Borders count twice, giving 24 across and 26 down. The icon is 9 x 9, so alone it measures 33 x
// 35; a text beside it adds the spacing of 10 and its own width, and the taller of the two sets
// the height. Contents with neither picture nor visible text report width 0 without the side
// borders, but keep the 26 in height.
TEST_F(ZeContentMeasureTest, Sizes)
{
    // Style borders are metrics 2 and 3: 12 and 13; spacing metric 0 is 10.
    const int32_t line = m_drawer.LineHeight(0);
    struct Case
    {
        const char* name;
        ZeContentPtr content;
        int32_t width;
        int32_t height;
    };
    ZeContentPtr empty(ZeString(), 0);
    ZeContentPtr nothing;
    // The bare Edit call is made for its effect: it gives the handle a content with no kind set,
    // which the loop can then measure through Get.
    nothing.Edit();
    ZeContentPtr icon;
    icon.Edit().SetIcon(1);
    ZeContentPtr iconText(ZeString("ab"), 0);
    iconText.Edit().SetIcon(1);
    int32_t abWidth = 0, abHeight = 0;
    // The expected text size comes from the style font itself, so the table holds whatever font
    // the test world supplies.
    m_drawer.GetStyleFont(0)->GetTextExtent(ZeString("ab"), abWidth, abHeight);
    const Case cases[] = {
        {"empty text", empty, 0, line + 26},
        {"no kind", nothing, 0, 26},
        {"icon", icon, 9 + 24, 9 + 26},
        {"icon left of text", iconText, 10 + 9 + abWidth + 24, std::max(9, abHeight) + 26},
        // The builders measure as the contents built by hand.
        {"built icon", ZeContentPtr_LiteralIcon(nullptr, 1), 9 + 24, 9 + 26},
        {"built icon with an empty text line", ZeContentPtr_LiteralIcon("", 1), 10 + 9 + 24, std::max(9, line) + 26},
        {"built icon left of text", ZeContentPtr_LiteralIcon("ab", 1, 1, 0), 10 + 9 + abWidth + 24,
         std::max(9, abHeight) + 26},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starting from -1 shows up an output that ComputeSize fails to write, even in the cases
        // where 0 is expected.
        int32_t w = -1, h = -1;
        const_cast<ZeContent*>(c.content.Get())->ComputeSize(c.content, m_drawer, w, h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
}
} // namespace

namespace
{
// The bounding box of the pixels that differ from white.
ZeRect PaintedBox(const ZeBitmap& bitmap)
{
    // The inverted limits let the first painted pixel set all four sides: a pixel at (16, 6) gives
    // {16, 6, 16, 6}. Both ends are inclusive. If nothing was painted the box stays inverted, and
    // a comparison with a real box fails.
    ZeRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
            if (bitmap.GetPixel(x, y) != ZeColor::FromRGBA(255, 255, 255))
                box = ZeRect{std::min(box.x1, x), std::min(box.y1, y), std::max(box.x2, x), std::max(box.y2, y)};
    return box;
}
} // namespace

// The drawing is left to the callback, so its extent is unknown and every measure is 0. Not even
// the borders are added, unlike a content with no kind, which still measures 26 in height.
TEST_F(ZeContentMeasureTest, ACallbackDrawnContentMeasuresNothing)
{
    ZeContentPtr handle;
    handle.Edit().SetOwnerDrawCallback([](const ZeContentPtr&, ZeDrawer&, ZeRect, uint8_t) {});
    ZeContent& content = handle.Edit();
    int32_t w = -1, h = -1, widest = -1;
    content.ComputeSize(handle, m_drawer, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(content.GetHeight(handle, m_drawer), 0);
    EXPECT_EQ(content.GetHeightForWidth(handle, m_drawer, 100, widest), 0);
    EXPECT_EQ(widest, 0);
    EXPECT_EQ(content.GetWidthForHeight(handle, m_drawer, 100), 0);
    EXPECT_EQ(content.GetMinimumWidth(handle, m_drawer), 0);
}

TEST_F(ZeContentMeasureTest, AlignmentPlacesTheMeasuredContent)
{
    // A 9 x 9 icon without borders in a 40 x 20 rectangle.
    struct Case
    {
        const char* name;
        int32_t alignment;
        ZeRect box;
    };
    // Boxes have inclusive ends, so 9 pixels run from 16 to 24. Centring leaves 31 spare columns
    // and 11 spare rows; the halves, 15.5 and 5.5, come out as 16 and 6. Right and bottom start at
    // 40 - 9 = 31 and 20 - 9 = 11.
    const Case cases[] = {
        {"center,center", 0, {16, 6, 24, 14}},
        {"right,bottom", 10, {31, 11, 39, 19}},
        {"left,center", 1, {0, 6, 8, 14}},
        {"center,top", 4, {16, 0, 24, 8}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeContentPtr icon;
        icon.Edit().SetIcon(1);
        // The style borders would take 26 of the 20 rows, so they are replaced by zero to let
        // alignment alone decide the place.
        icon.Edit().SetBorder(ZePoint{0, 0});
        ZeBitmap bitmap = drawertest::Filled(40, 20, ZeColor::FromRGBA(255, 255, 255));
        // Each case paints on a new bitmap, so the drawer has to be given its target again before
        // Paint.
        m_drawer.SetTarget(&bitmap);
        const_cast<ZeContent*>(icon.Get())->Paint(icon, m_drawer, ZeRect{0, 0, 39, 19}, c.alignment, 255);
        const ZeRect box = PaintedBox(bitmap);
        EXPECT_EQ(box.x1, c.box.x1);
        EXPECT_EQ(box.y1, c.box.y1);
        EXPECT_EQ(box.x2, c.box.x2);
        EXPECT_EQ(box.y2, c.box.y2);
    }
}

// The rectangle is 6 columns wide; the icon's 9 and the spacing of 10 already exceed that by 13,
// so no room is left for the text. The icon keeps its size and its right edge at column 5, which
// puts its left edge at 5 - 8 = -3.
TEST_F(ZeContentMeasureTest, TextLeftOfAPictureInANarrowRectangleLeavesThePictureFlushRight)
{
    ZeContentPtr content(ZeString("ab"), 0);
    content.Edit().SetIcon(1);
    content.Edit().arrangement = 0;
    content.Edit().SetBorder(ZePoint{0, 0});
    // The bitmap is wider than the rectangle painted into, so anything drawn past column 5 would
    // widen the painted box and fail the check of its right side.
    ZeBitmap bitmap = drawertest::Filled(20, 9, ZeColor::FromRGBA(255, 255, 255));
    m_drawer.SetTarget(&bitmap);
    const_cast<ZeContent*>(content.Get())->Paint(content, m_drawer, ZeRect{0, 0, 5, 8}, 5, 255);
    const ZeRect box = PaintedBox(bitmap);
    // The picture's place is {-3, 0, 5, 8}: the disc's right half within the rectangle, no text.
    EXPECT_EQ(box.x2, 5);
    EXPECT_LE(box.x1, 1);
    // Row 4 is the middle of the nine rows, where the disc reaches its full width and so touches
    // the last column.
    EXPECT_EQ(bitmap.GetPixel(5, 4), ZeColor::FromRGBA(128, 128, 128));
}
