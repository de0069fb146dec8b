// Tests of the parts of controls the style paints on request: scroll bars with their locators, check icons,
// list, tab, menu-bar and splitter items, tree expanders and lines, caption texts, knob texts, and check boxes
// with their own content.
#include "ZeStyleTestSupport.h"
#include "core/ZeException.h"
#include "drawing/ZeControlDrawerToZeBitmap.h"
#include "style/ZeElementLooks.h"
#include "style/ZeVellumar.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{
constexpr ZeColor kBlack = ZeColor::FromRGBA(0, 0, 0, 255);
// The three test colours have a single channel set, so that Dominant can tell them apart even
// after a picture was stretched or blended.
constexpr ZeColor kRed = ZeColor::FromRGBA(200, 0, 0, 255);
constexpr ZeColor kGreen = ZeColor::FromRGBA(0, 200, 0, 255);
constexpr ZeColor kBlue = ZeColor::FromRGBA(0, 0, 200, 255);

/// Text and shape colours (0 and 1) from main colour 2.
const char* kGreyText = "MainColor2=\"808080FF\" NoColor2ForTextAndShapes=\"0\"";
// With white as the shape colour over black, the red channel of a pixel shows directly how
// strongly a mask was painted.
const char* kWhiteText = "MainColor2=\"FFFFFFFF\" NoColor2ForTextAndShapes=\"0\"";

/// The strongest of a pixel's channels: 'r', 'g' or 'b' (stretched pictures are not exact).
char Dominant(ZeColor c)
{
    // The comparisons are strict and fall through to 'b', so a pixel with equal channels, such as
    // black or grey, also answers 'b'.
    return c.r > c.g && c.r > c.b ? 'r' : c.g > c.b ? 'g' : 'b';
}

/// An 8 x 8 alpha mask in its stream form, each byte from the column: 255 where set(x).
template <class F> std::string MaskBytes(F set)
{
    ZeAlphaMask mask;
    mask.SetSize(8, 8);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            mask.GetRow(y)[x] = set(x) ? 255 : 0;
    ZeMemoryStream stream;
    mask.WriteToStream(stream);
    // The bytes are copied into the string, since the stream's buffer ends with this function.
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
}

class ItemLookTest : public ::testing::Test
{
protected:
    // Each call replaces the style held by the fixture, so a reference from an earlier call must
    // not be used afterwards. The children come first here because most tests need no attributes.
    ZeVellumar& MakeStyle(const std::string& children, const std::string& attributes = "")
    {
        // The new style is built before the old one is released; if building throws, m_style stays
        // as it was. "red" is 10 wide and 40 high, unlike the 8 x 8 others, which the scroll-bar
        // metrics rely on.
        m_style = MakePreparedStyle<ZeVellumar>(m_files.Path(), attributes, children,
                                                {{"red", MakeTGA(10, 40, kRed)},
                                                 {"green", MakeTGA(8, 8, kGreen)},
                                                 {"blue", MakeTGA(8, 8, kBlue)},
                                                 // "on" sets the left half, "off" the right, "grayed" all.
                                                 {"on", MaskBytes([](int32_t x) { return x < 4; })},
                                                 {"off", MaskBytes([](int32_t x) { return x >= 4; })},
                                                 {"grayed", MaskBytes([](int32_t) { return true; })}});
        return *m_style;
    }

    // Declared first, so the world and the folder of the pictures exist before the style is made
    // and are destroyed after it.
    StyleWorld m_world;
    ZeTestTempFolder m_files;
    std::unique_ptr<ZeVellumar> m_style;
};

/// A bitmap with a drawer that holds an item's paint state, as a control's drawer does.
struct ItemCanvas
{
    // The drawer keeps the address of this bitmap, so the bitmap comes first and is destroyed
    // last.
    ZeBitmap bitmap;
    ZeControlDrawerToZeBitmap drawer;

    ItemCanvas(int32_t w, int32_t h, ZeVellumar& style, uint8_t paintState)
        : bitmap(w, h)
        , drawer(nullptr, &style, paintState)
    {
        bitmap.Fill(kBlack);
        // The drawer was built without a bitmap and gets its target here. Because it points into
        // its own canvas, an ItemCanvas has to stay where it was created.
        drawer.SetTarget(&bitmap);
    }
};

// ---- Scroll bars ----

TEST_F(ItemLookTest, ScrollBarMetricsFollowTheLocatorPictureAndTheKeys)
{
    ZeVellumar& style = MakeStyle("<hscrollbar arrowsize=\"20\" scrollbarsize=\"14\">"
                                  "<locator><normal><image id=\"red\"/></normal></locator></hscrollbar>",
                                  "Resize=\"1\"");
    // A 10 x 40 locator picture: the minimum is at least 16 each way.
    EXPECT_EQ(style.GetLooks().hScrollBar.locatorMinimum, (ZePoint{16, 40}));
    // The argument tells whether the vertical bar is meant; false reads the keys of "hscrollbar".
    EXPECT_EQ(style.GetScrollBarArrowLength(false), 20);
    // Along a horizontal bar the width counts: the picture is 10 wide and is raised to 16. Its
    // height of 40 shows in the stored minimum but not here.
    EXPECT_EQ(style.GetScrollBarLocatorMinimum(false), 16);
    EXPECT_EQ(style.GetScrollBarSize(false), 14);
    // The vertical bar has the defaults.
    EXPECT_EQ(style.GetScrollBarArrowLength(true), 16);
    EXPECT_EQ(style.GetScrollBarLocatorMinimum(true), 16);
    // The style has no "vscrollbar" element, so the sizes set on the horizontal bar must not leak
    // into these answers.
    EXPECT_EQ(style.GetScrollBarSize(true), 12);
}

TEST_F(ItemLookTest, ScrollBarMinimalSizeHoldsTheScrollBarSize)
{
    // No bar picture: the scroll-bar size alone keeps a thin bar from shrinking below it.
    ZeVellumar& style =
        MakeStyle("<hscrollbar scrollbarsize=\"14\"/><vscrollbar scrollbarsize=\"18\"/>", "Resize=\"1\"");
    struct Case
    {
        const char* name;
        ZeControlType type;
        ZePoint content;
        ZePoint minimal;
    };
    // On both axes the larger of content and need wins. A horizontal bar with content {100, 4}
    // keeps its length of 100 and is raised from 4 to 14; a vertical one with {3, 80} is raised
    // from 3 to 18. With no content the bar size applies both ways.
    const Case cases[] = {{"horizontal, empty", ZeControlType::HScrollBar, {0, 0}, {14, 14}},
                          {"horizontal, long", ZeControlType::HScrollBar, {100, 4}, {100, 14}},
                          {"vertical, tall", ZeControlType::VScrollBar, {3, 80}, {18, 80}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new target for each case, so that no state of the style carries over from the control
        // type before.
        ZeStyleTarget target;
        target.controlType = static_cast<int32_t>(c.type);
        ZeStandardLookRequest request;
        request.target = &target;
        EXPECT_EQ(style.GetMinimalSize(request, c.content), c.minimal);
    }
}

TEST_F(ItemLookTest, ScrollBarPaintsItsLocatorAndItsDarkVariant)
{
    // Track, locator and dark locator have different colours, so one pixel tells which picture was
    // painted there.
    ZeVellumar& style = MakeStyle("<hscrollbar><image><normal><image id=\"blue\"/></normal></image>"
                                  "<locator><normal><image id=\"red\"/></normal></locator>"
                                  "<locatordark><normal><image id=\"green\"/></normal></locatordark></hscrollbar>");
    ZeStyleTarget target;
    target.controlType = static_cast<int32_t>(ZeControlType::HScrollBar);
    ZeStandardLookRequest request;
    request.target = &target;
    request.width = 60;
    request.height = 12;
    // Both ends belong to the locator: columns 20 to 39 are 20 pixels wide. The checks at 19, 20,
    // 39 and 40 hold this to the pixel.
    request.locatorStart = 20;
    request.locatorEnd = 39;
    struct Case
    {
        const char* name;
        bool dark;
        ZeColor locator;
    };
    for (const Case& c : {Case{"light parent", false, kRed}, Case{"dark parent", true, kGreen}})
    {
        SCOPED_TRACE(c.name);
        // A new bitmap for each case, so that the locator of the first cannot show through in the
        // second.
        ZeBitmap bitmap(60, 12);
        ZeDrawerToZeBitmap drawer(&bitmap);
        request.darkParent = c.dark;
        EXPECT_TRUE(style.PaintStandardLook(request, drawer));
        // Without an "imagedark" the ordinary track paints on dark parents too.
        EXPECT_EQ(Dominant(bitmap.GetPixel(5, 6)), 'b');
        EXPECT_EQ(Dominant(bitmap.GetPixel(19, 6)), 'b');
        EXPECT_EQ(Dominant(bitmap.GetPixel(20, 6)), Dominant(c.locator));
        EXPECT_EQ(Dominant(bitmap.GetPixel(39, 6)), Dominant(c.locator));
        EXPECT_EQ(Dominant(bitmap.GetPixel(40, 6)), 'b');
    }
    // No locator: only the track.
    ZeBitmap bitmap(60, 12);
    ZeDrawerToZeBitmap drawer(&bitmap);
    // An end before the start is an empty range and means that there is no locator. The parent
    // still counts as dark from the last case.
    request.locatorEnd = -1;
    request.locatorStart = 0;
    style.PaintStandardLook(request, drawer);
    // Column 30 lay in the middle of the locator before; now the track shows there.
    EXPECT_EQ(Dominant(bitmap.GetPixel(30, 6)), 'b');
}

// ---- Check icons ----

TEST_F(ItemLookTest, CheckIconsFollowTheCheckStateModuloFour)
{
    ZeVellumar& style = MakeStyle("<controlcheckbox iconon=\"on\" iconoff=\"off\" icongrayed=\"grayed\"/>", kWhiteText);
    ZeStyleTarget target;
    // Paints one icon on a fresh canvas and gives the red of columns 1 and 6 as text. "on" fills
    // the left half and so reads "255,0", "off" reads "0,255" and "grayed" reads "255,255".
    auto paint = [&](int32_t state)
    {
        ItemCanvas canvas(8, 8, style, kPaintStateEnabled);
        // The right and bottom edges are inclusive, so 0 to 7 covers the 8 x 8 mask without
        // stretching.
        style.PaintCheckIcon(target, canvas.drawer, state, ZeRect{0, 0, 7, 7});
        return std::to_string(canvas.bitmap.GetPixel(1, 4).r) + "," + std::to_string(canvas.bitmap.GetPixel(6, 4).r);
    };
    EXPECT_EQ(paint(0), "0,255");
    EXPECT_EQ(paint(1), "255,0");
    EXPECT_EQ(paint(2), "255,255");
    // State 3 paints like 1. State 5 leaves 1 after division by 4 and so gives the same picture.
    EXPECT_EQ(paint(3), paint(1));
    EXPECT_EQ(paint(5), paint(1));
}

TEST_F(ItemLookTest, CheckIconAlphaFollowsTheIconAlphaAndTheItemState)
{
    ZeVellumar& style = MakeStyle("<controlcheckbox iconon=\"on\" iconoff=\"off\" icongrayed=\"grayed\" alpha=\"128\"/>"
                                  "<colors disabledalpha=\"0.5\"/>",
                                  kWhiteText);
    ZeStyleTarget target;
    // State 2 fills the whole icon, so any pixel in it shows the alpha; the canvases differ in
    // their paint state alone.
    ItemCanvas enabled(8, 8, style, kPaintStateEnabled);
    style.PaintCheckIcon(target, enabled.drawer, 2, ZeRect{0, 0, 7, 7});
    // (255 + 1) x 128 / 256 = 128 over black.
    EXPECT_NEAR(enabled.bitmap.GetPixel(3, 3).r, 128, 1);
    // A paint state of 0 lacks the enabled bit, which brings in the "disabledalpha" of 0.5.
    ItemCanvas disabled(8, 8, style, 0);
    style.PaintCheckIcon(target, disabled.drawer, 2, ZeRect{0, 0, 7, 7});
    // Half the icon alpha: (255 + 1) x trunc(128 x 0.5) / 256 = 64.
    EXPECT_NEAR(disabled.bitmap.GetPixel(3, 3).r, 64, 1);
}

TEST_F(ItemLookTest, CheckIconsAreRequired)
{
    // An icon element must name its icons. The message is compared as a whole and has to contain
    // the missing attribute.
    struct Case
    {
        const char* name;
        const char* element;
        const char* message;
    };
    const Case cases[] = {
        {"no icon on", "<controlcheckbox iconoff=\"off\" icongrayed=\"grayed\"/>",
         "Could not find required attribute (iconon)."},
        {"no icon grayed", "<controlcheckbox iconon=\"on\" iconoff=\"off\"/>",
         "Could not find required attribute (icongrayed)."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        try
        {
            // The exception comes while the style is being prepared, before anything is painted.
            MakeStyle(c.element);
            // ADD_FAILURE records the failure and lets the loop go on, where FAIL would end the
            // test at the first case.
            ADD_FAILURE() << "no exception";
        }
        catch (const ZeException& e)
        {
            EXPECT_EQ(e.GetMessage().ToUTF8(), c.message);
        }
    }
}

// ---- List, tab, menu-bar and splitter items ----

TEST_F(ItemLookTest, ListItemsPaintSelectionAndSelectorAndSetTheBrightFlag)
{
    // The white selected item has the mode "Inverted", the selector is a green picture, and the
    // menu's selected item has a mode but no picture. Colour and flag together show which of them
    // was used.
    ZeVellumar& style = MakeStyle("<listcontrol><selector><normal><image id=\"green\"/></normal></selector>"
                                  "<selecteditem color=\"FFFFFFFF\" inversion=\"Inverted\"><normal/></selecteditem>"
                                  "</listcontrol>"
                                  "<menu><selecteditem inversion=\"Not inverted\"><normal/></selecteditem></menu>");
    // One target serves all the blocks, so the bright flag left by one block is the starting value
    // of the next.
    ZeStyleTarget target;
    target.controlType = static_cast<int32_t>(ZeControlType::Control);
    {
        // Selected: the white shape is painted and its "Inverted" mode sets the flag.
        ItemCanvas canvas(20, 10, style, kPaintStateEnabled);
        style.PaintListItem(target, canvas.drawer, ZeRect{0, 0, 19, 9},
                            ZeVellumar::kItemEnabled | ZeVellumar::kItemSelected, false, false);
        // The green picture reaches 200 at most, so a value above it can come only from the white
        // shape.
        EXPECT_GT(canvas.bitmap.GetPixel(10, 5).g, 200);
        EXPECT_TRUE(target.bright);
    }
    {
        // Neither selected nor under the selector: nothing painted, the flag back to its default.
        ItemCanvas canvas(20, 10, style, kPaintStateEnabled);
        style.PaintListItem(target, canvas.drawer, ZeRect{0, 0, 19, 9}, ZeVellumar::kItemEnabled, false, false);
        EXPECT_EQ(canvas.bitmap.GetPixel(10, 5), kBlack);
        // The block before left the flag at true, so false proves that painting a plain item sets
        // it back.
        EXPECT_FALSE(target.bright);
    }
    {
        // The selector alone still lets the selected-item image decide the flag.
        ItemCanvas canvas(20, 10, style, kPaintStateEnabled);
        style.PaintListItem(target, canvas.drawer, ZeRect{0, 0, 19, 9}, ZeVellumar::kItemEnabled, true, false);
        // The selector picture is on top here, yet the flag follows "Inverted" from the
        // selected-item element, although the item itself is not selected.
        EXPECT_EQ(Dominant(canvas.bitmap.GetPixel(10, 5)), 'g');
        EXPECT_TRUE(target.bright);
    }
    {
        // A menu takes the menu's states: a selected item without a picture paints nothing visible but still
        // sets the flag from its image's mode.
        target.controlType = static_cast<int32_t>(ZeControlType::Menu);
        // Set to true by hand, so that the false below must come from the menu's "Not inverted"
        // and not from an untouched flag.
        target.bright = true;
        ItemCanvas canvas(20, 10, style, kPaintStateEnabled);
        style.PaintListItem(target, canvas.drawer, ZeRect{0, 0, 19, 9},
                            ZeVellumar::kItemEnabled | ZeVellumar::kItemSelected, false, true);
        EXPECT_EQ(canvas.bitmap.GetPixel(10, 5), kBlack);
        EXPECT_FALSE(target.bright);
    }
}

TEST_F(ItemLookTest, ItemsTakeTheirStateFromTheDrawer)
{
    ZeVellumar& style =
        MakeStyle("<tabset><item><normal><image id=\"blue\"/></normal><hl><image id=\"green\"/></hl></item>"
                  "<selecteditem><normal><image id=\"red\"/></normal></selecteditem></tabset>"
                  "<menubar><item><normal><image id=\"blue\"/></normal><disabled><image id=\"green\"/></disabled>"
                  "</item></menubar>"
                  "<splitter><vimage><normal><image id=\"blue\"/></normal><clicked><image id=\"red\"/></clicked>"
                  "</vimage><himage><normal><image id=\"green\"/></normal></himage></splitter>");
    ZeStyleTarget target;
    struct Case
    {
        const char* name;
        uint8_t drawerState;
        // The three item kinds have different paint methods, so each case brings its call as a
        // function and the loop stays the same.
        std::function<void(ZeDrawer&)> paint;
        ZeColor expected;
    };
    // The functions below hold this rectangle, the style and the target by reference; all three
    // must live as long as the table.
    const ZeRect r{0, 0, 15, 15};
    // The highlight comes from the drawer's state, but selection, a menu entry's enabled state and
    // dragging come from the arguments. So the disabled entry is green on an enabled drawer, and a
    // splitter on a clicked drawer stays blue until it is dragged. Orientation 2 takes "vimage"
    // and 1 takes "himage"; the latter has no clicked picture and shows its normal one while
    // dragged.
    const Case cases[] = {
        {"tab", kPaintStateEnabled, [&](ZeDrawer& d) { style.PaintTabItem(target, d, r, false, false); }, kBlue},
        {"tab highlighted", kPaintStateEnabled | kPaintStateHighlighted,
         [&](ZeDrawer& d) { style.PaintTabItem(target, d, r, false, false); }, kGreen},
        {"tab selected", kPaintStateEnabled, [&](ZeDrawer& d) { style.PaintTabItem(target, d, r, true, false); }, kRed},
        {"menu-bar entry", kPaintStateEnabled,
         [&](ZeDrawer& d) { style.PaintMenuBarItem(target, d, r, false, true, false); }, kBlue},
        {"menu-bar entry disabled", kPaintStateEnabled,
         [&](ZeDrawer& d) { style.PaintMenuBarItem(target, d, r, false, false, false); }, kGreen},
        {"vertical splitter", kPaintStateEnabled, [&](ZeDrawer& d) { style.PaintSplitter(target, d, r, 2, false); },
         kBlue},
        {"vertical splitter dragged", kPaintStateEnabled,
         [&](ZeDrawer& d) { style.PaintSplitter(target, d, r, 2, true); }, kRed},
        {"clicked splitter not dragged", kPaintStateEnabled | kPaintStateClicked,
         [&](ZeDrawer& d) { style.PaintSplitter(target, d, r, 2, false); }, kBlue},
        {"horizontal splitter", kPaintStateEnabled, [&](ZeDrawer& d) { style.PaintSplitter(target, d, r, 1, true); },
         kGreen},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The canvas puts the state of the case into the drawer, which is where the style looks
        // for it.
        ItemCanvas canvas(16, 16, style, c.drawerState);
        c.paint(canvas.drawer);
        // The middle pixel is enough, as the picture is spread over the whole rectangle.
        EXPECT_EQ(Dominant(canvas.bitmap.GetPixel(8, 8)), Dominant(c.expected));
    }
}

// ---- Trees ----

TEST_F(ItemLookTest, TreeLineColoursInvertAgainstTheShapeColour)
{
    struct Case
    {
        const char* name;
        const char* tree;
        const char* attributes;
        // Used for red, green and blue alike, since the lines in these cases are grey, black or
        // white.
        uint8_t line;
    };
    // Luminance weights add up to 65535: grey 128 has luminance 127 (white lines), grey 129 has 128 (black).
    const Case cases[] = {
        {"plain", "<treecontrol/>", kGreyText, 128},
        {"inverted grey 128", "<treecontrol invertlinecolor=\"1\"/>", kGreyText, 255},
        {"inverted grey 129", "<treecontrol invertlinecolor=\"1\"/>",
         "MainColor2=\"818181FF\" NoColor2ForTextAndShapes=\"0\"", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeVellumar& style = MakeStyle(c.tree, c.attributes);
        ZeStyleTarget target;
        // Asked first and painted after: the answered colour and the colour on the bitmap must
        // agree.
        EXPECT_EQ(style.GetTreeLineColor(target), ZeColor::FromRGBA(c.line, c.line, c.line, 255));
        ItemCanvas canvas(20, 20, style, kPaintStateEnabled);
        // A horizontal line in row 3 over the full width, so column 10 lies well inside it.
        style.PaintTreeLine(target, canvas.drawer, ZePoint{0, 3}, ZePoint{19, 3});
        EXPECT_EQ(canvas.bitmap.GetPixel(10, 3), ZeColor::FromRGBA(c.line, c.line, c.line, 255));
    }
}

TEST_F(ItemLookTest, TreeExpanderDrawsACircleWithACrossOrPlain)
{
    ZeVellumar& style = MakeStyle("<treecontrol invertlinecolor=\"1\" parentcrossoffset=\"2\"/>", kGreyText);
    ZeStyleTarget target;
    const ZeColor white = ZeColor::FromRGBA(255, 255, 255, 255);
    {
        // 11 wide: radius 11 / 2 - 2 = 3 around (5, 5); white lines (grey 128 inverts to white), a black cross.
        ItemCanvas canvas(11, 11, style, kPaintStateEnabled);
        // Blue in place of the usual black, because the expander itself contains both black and
        // white.
        canvas.bitmap.Fill(kBlue);
        style.PaintTreeExpander(target, canvas.drawer, ZeRect{0, 0, 10, 10}, 5, 5, false);
        // The cross goes through the centre and reaches the rim: 5 - 3 = 2 is the leftmost column
        // and 5 + 3 = 8 the lowest row, and both are black there.
        EXPECT_EQ(canvas.bitmap.GetPixel(5, 5), kBlack);
        EXPECT_EQ(canvas.bitmap.GetPixel(2, 5), kBlack);
        EXPECT_EQ(canvas.bitmap.GetPixel(5, 8), kBlack);
        // One step off both arms of the cross but inside the circle, so the white filling shows.
        EXPECT_EQ(canvas.bitmap.GetPixel(4, 4), white);
        EXPECT_EQ(canvas.bitmap.GetPixel(0, 0), kBlue);
        // The top of the circle is row 5 - 3 = 2, so row 0 keeps the background even straight
        // above the centre. Without the offset of 2 the radius would be 5 and the circle would
        // touch this pixel.
        EXPECT_EQ(canvas.bitmap.GetPixel(5, 0), kBlue);
    }
    {
        // Plain: filled with the contrast colour, outlined in the line colour.
        ItemCanvas canvas(11, 11, style, kPaintStateEnabled);
        canvas.bitmap.Fill(kBlue);
        style.PaintTreeExpander(target, canvas.drawer, ZeRect{0, 0, 10, 10}, 5, 5, true);
        EXPECT_EQ(canvas.bitmap.GetPixel(5, 5), kBlack);
        // The topmost point of the outline, in row 2; being white, it shows that the roles of the
        // two colours are swapped against the form with the cross.
        EXPECT_EQ(canvas.bitmap.GetPixel(5, 2), white);
        EXPECT_EQ(canvas.bitmap.GetPixel(5, 0), kBlue);
    }
}

// ---- Captions, knob texts and check-box content ----

const char* kCaptionedPanel = "<panel><image><normal color=\"202020FF\" gradient=\"0\" cornertype=\"Normal\"/></image>"
                              "<normalcaption captionheight=\"20\" contentleftborder=\"4\" contentrightborder=\"4\""
                              " captiontextcolorbw=\"1\"><normal color=\"%sFF\" gradient=\"0\" cornertype=\"Normal\""
                              " inversion=\"Automatic\"/></normalcaption></panel>";

// Takes six hex digits without alpha, since "FF" already follows the placeholder: "303030" becomes
// "303030FF".
std::string CaptionedPanel(const char* colour)
{
    std::string text = kCaptionedPanel;
    // Replaces the first "%s". The pattern must contain it, as replace throws when find has no
    // result.
    text.replace(text.find("%s"), 2, colour);
    return text;
}

/// A panel of 120 x 60 with a normal caption showing the text, painted; text area as given (empty: the default).
ZeBitmap PaintCaptioned(ZeVellumar& style, const char* text, ZeRect textRect = ZeRect{0, 0, -1, -1})
{
    ZeStyleTarget target;
    target.controlType = static_cast<int32_t>(ZeControlType::Panel);
    // The request holds a pointer to this text, so it has to live until the painting is done.
    const ZeString caption = ZeString::FromUTF8(text);
    ZeStandardLookRequest request;
    request.target = &target;
    request.width = 120;
    request.height = 60;
    // Type 2 selects the "normalcaption" element, the one that the panel text defines.
    request.captionType = 2;
    request.captionText = &caption;
    // The default rectangle ends at -1, before its start, which counts as empty and leaves the
    // choice of the text area to the style.
    request.captionTextRect = textRect;
    // The content borders of 4 cut the width of 120 down to the columns 4 to 120 - 1 - 4 = 115,
    // and the caption height of 20 gives the rows 0 to 19.
    EXPECT_EQ(style.GetCaptionPanelRect(request), (ZeRect{4, 0, 115, 19}));
    ZeBitmap bitmap(120, 60);
    ZeDrawerToZeBitmap drawer(&bitmap);
    style.PaintStandardLook(request, drawer);
    return bitmap;
}

/// The columns of the caption strip (rows 0 to 19) where the text left its ink, and its most extreme red value
/// away from the background (darkest for dark ink).
struct Ink
{
    // Starts far to the right while "right" starts at -1, so a strip without ink ends with left
    // greater than right, which a caller can test.
    int32_t left = 1 << 30;
    int32_t right = -1;
    int32_t extreme = -1;
};

Ink FindInk(const ZeBitmap& bitmap, int32_t background, bool darkInk)
{
    Ink ink;
    // Starts at the value farthest from the ink, so the first pixel read replaces it or equals it.
    ink.extreme = darkInk ? 255 : 0;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
        {
            // One channel is enough, because background and text are shades of grey.
            const int32_t v = bitmap.GetPixel(x, y).r;
            // Any difference counts, including the soft edges of the letters. That works because
            // the caption is filled evenly, with its gradient set to 0.
            if (v != background)
            {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
            }
            ink.extreme = darkInk ? std::min(ink.extreme, v) : std::max(ink.extreme, v);
        }
    return ink;
}

TEST_F(ItemLookTest, CaptionTextIsBlackOnBrightCaptionsAndWhiteOnDarkOnes)
{
    struct Case
    {
        const char* name;
        const char* caption;
        int32_t background;
        uint8_t text;
    };
    // The background is given twice, as text for the style and as a number for FindInk, and the
    // two must agree: "E0E0E0" and 0xE0.
    for (const Case& c : {Case{"bright caption", "E0E0E0", 0xE0, 0}, Case{"dark caption", "303030", 0x30, 255}})
    {
        SCOPED_TRACE(c.name);
        const ZeBitmap bitmap = PaintCaptioned(MakeStyle(CaptionedPanel(c.caption)), "MMMM");
        // The text is centred in the caption; its darkest (or brightest) pixel has the text colour.
        const Ink ink = FindInk(bitmap, c.background, c.text == 0);
        // An exact match needs at least one pixel that a letter covers fully; soft edges alone
        // would stay between text and background.
        EXPECT_EQ(ink.extreme, c.text);
        // Fails when no ink was found, before the middle is computed from meaningless limits.
        ASSERT_LE(ink.left, ink.right);
        // Half of the width of 120; the tolerance of 3 allows for the side bearings of the letters
        // and the rounding of the division.
        EXPECT_NEAR((ink.left + ink.right) / 2, 60, 3);
        // Nothing is written below the caption.
        EXPECT_EQ(bitmap.GetPixel(60, 40).r, 0x20);
    }
}

TEST_F(ItemLookTest, CaptionSizeAddsTheBorderUnlessTheBackgroundLiesUnderTheCaption)
{
    // The border of 5 belongs to the panel's image and counts for both captions; the large one
    // alone lies on top of the background.
    ZeVellumar& style = MakeStyle("<panel><image bordery=\"5\"/><normalcaption captionheight=\"20\"/>"
                                  "<largecaption captionheight=\"30\" backgroundundercaption=\"1\"/></panel>");
    ZeStyleTarget target;
    target.controlType = static_cast<int32_t>(ZeControlType::Panel);
    ZeStandardLookRequest request;
    request.target = &target;
    request.captionType = 0;
    // Without a caption there is no width, and the height is the border above and below: 2 x 5 =
    // 10.
    EXPECT_EQ(style.GetCaptionSize(request, 70), (ZePoint{0, 10}));
    request.captionType = 2;
    // The caption takes the place of the upper border, and the lower one is added: 20 + 5 = 25.
    // The width passed in comes back unchanged.
    EXPECT_EQ(style.GetCaptionSize(request, 70), (ZePoint{70, 25}));
    request.captionType = 3;
    // Here "backgroundundercaption" is set, so the height is the caption's own 30 with no border
    // added.
    EXPECT_EQ(style.GetCaptionSize(request, 70), (ZePoint{70, 30}));
}

TEST_F(ItemLookTest, CaptionTextWiderThanItsAreaStartsAtTheLeftEdgeAndIsClipped)
{
    // The area has 50 columns, 10 to 59, far too few for this text. Centring it would put its
    // start left of the area.
    const ZeBitmap bitmap = PaintCaptioned(MakeStyle(CaptionedPanel("303030")),
                                           "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM", ZeRect{10, 0, 59, 19});
    const Ink ink = FindInk(bitmap, 0x30, false);
    EXPECT_GE(ink.left, 10);
    // Up to two columns may stay free, since a letter need not begin exactly at its origin.
    EXPECT_LE(ink.left, 12);
    // Ink in the last column shows that the text runs on to the edge, and none beyond it that the
    // text is cut there.
    EXPECT_EQ(ink.right, 59);
}

TEST_F(ItemLookTest, KnobValueTextColourScalesItsAlpha)
{
    struct Case
    {
        const char* name;
        const char* knob;
        uint8_t alpha;
        uint8_t grey;
    };
    // An opaque colour gives (255 x 180 + 180) / 256 = 180, the highest alpha in this table. The
    // lightness of 200 takes the grey from 128 to 255 and leaves the alpha alone.
    const Case cases[] = {
        // 128 x 256 / 256 = 128, then (128 x 180 + 180) / 256 = 90.
        {"value alpha 128", "<knob valuealpha=\"128\"/>", 90, 0x80},
        {"opaque", "<knob/>", 180, 0x80},
        {"lighter", "<knob valuelightness=\"200\"/>", 180, 255},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeVellumar& style = MakeStyle(c.knob, kGreyText);
        ZeStyleTarget target;
        target.controlType = static_cast<int32_t>(ZeControlType::Knob);
        // The knob look is passed along with the target: alpha and lightness come from the look,
        // the base grey from the style's colours.
        const ZeColor color = style.GetKnobValueColor(style.GetLooks().knob, target);
        EXPECT_EQ(color.a, c.alpha);
        EXPECT_EQ(color.r, c.grey);
    }
}

TEST_F(ItemLookTest, KnobTextsAreMeasuredAndPaintedInTheirHalves)
{
    ZeVellumar& style = MakeStyle("<knob fontlabel=\"large2\"/>", kWhiteText);
    ZeStyleTarget target;
    target.controlType = static_cast<int32_t>(ZeControlType::Knob);
    // Both texts are handed over by pointer and are used again for the painting below, so they
    // live until the end of the test.
    const ZeString label = ZeString::FromUTF8("Gain");
    const ZeString value = ZeString::FromUTF8("-6.0 dB");
    ZeStandardLookRequest request;
    request.target = &target;
    request.width = 80;
    request.height = 60;
    request.knobLabel = &label;
    request.knobValueText = &value;
    int32_t w = 0;
    int32_t h = 0;
    // Without units only the label counts, in its large font.
    style.MeasureKnobText(request, w, h);
    EXPECT_GT(w, 20);
    EXPECT_GE(h, 19);
    // Width and height are passed in and out, and a measurement can raise them but not lower them:
    // 500 stays, while 2 grows to the height found before.
    int32_t w2 = 500;
    int32_t h2 = 2;
    style.MeasureKnobText(request, w2, h2);
    EXPECT_EQ(w2, 500);
    EXPECT_EQ(h2, h);

    ZeBitmap bitmap(80, 60);
    // Everything that is not exactly black afterwards counts as ink.
    bitmap.Fill(kBlack);
    ZeDrawerToZeBitmap drawer(&bitmap);
    style.PaintStandardLook(request, drawer);
    // Tells whether any pixel in the rows y1 to y2, both included, was painted.
    auto inked = [&](int32_t y1, int32_t y2)
    {
        for (int32_t y = y1; y <= y2; ++y)
            for (int32_t x = 0; x < 80; ++x)
                if (bitmap.GetPixel(x, y) != kBlack)
                    return true;
        return false;
    };
    // The height of 60 is split in two, and each half must contain ink of its own; a missing text
    // would leave its half black.
    EXPECT_TRUE(inked(0, 29));
    EXPECT_TRUE(inked(30, 59));
}

TEST_F(ItemLookTest, CheckBoxWithItsOwnContentPaintsItInsteadOfTheBox)
{
    // The "on" picture is red, so that a painted box could be recognised among the pixels.
    ZeVellumar& style = MakeStyle("<checkbox><on width=\"12\"><normal><image id=\"red\"/></normal></on></checkbox>");
    ZeStyleTarget target;
    target.controlType = static_cast<int32_t>(ZeControlType::CheckBox);
    ZeStandardLookRequest request;
    request.target = &target;
    request.width = 60;
    request.height = 20;
    request.checkState = 1;
    // Wider than the box of 12, so the content decides the width of the column.
    request.checkContentWidth = 30;
    // Starts out empty, so the comparison below fails if the function is not called at all.
    ZeRect painted{0, 0, -1, -1};
    request.paintContext = &painted;
    // Captures nothing; the result travels through paintContext, which is handed back as the first
    // argument.
    request.paintCheckContent = [](void* context, ZeDrawer&, ZeRect rect) { *static_cast<ZeRect*>(context) = rect; };
    ZeBitmap bitmap(60, 20);
    bitmap.Fill(kBlack);
    ZeDrawerToZeBitmap drawer(&bitmap);
    style.PaintStandardLook(request, drawer);
    // The column starts at the box border and is as wide as the larger of the box and the content.
    const int32_t x1 = style.GetLooks().checkBox.image.border.x;
    EXPECT_EQ(painted, (ZeRect{x1, 0, x1 + 30, 19}));
    // Row 10 runs through the middle of the control. The function paints nothing itself, so red
    // here would have to come from the box that the content replaces.
    for (int32_t x = 0; x < 60; ++x)
        EXPECT_NE(bitmap.GetPixel(x, 10), kRed);
}
} // namespace
