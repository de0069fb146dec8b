// Tests of the standard look: every control kind of the built-in style painted in each paint state, checked by key
// pixels and against a contact sheet made once and checked by eye.
#include "ZeStyleTestSupport.h"
#include "drawing/ZeControlDrawerToZeBitmap.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "style/ZeElementLooks.h"
#include "style/ZeVellumar.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace
{
// An unset and an empty variable both fall back to "test-output", relative to the working
// directory. Existing folders are no error; a folder that cannot be created makes
// create_directories throw, which fails the calling test.
std::string OutputPath(const std::string& name)
{
    const char* folder = std::getenv("ZE_TEST_OUTPUT");
    const std::string path = folder != nullptr && *folder != 0 ? folder : "test-output";
    std::filesystem::create_directories(path);
    return path + "/" + name;
}

// PaintOne and the control sheet fill with the same grey, so parts a look leaves unpainted merge
// with the sheet. Tests also compare against it to tell painted pixels from untouched ones.
constexpr ZeColor kSheetBackground = ZeColor::FromRGBA(128, 128, 128, 255);

struct StateColumn
{
    const char* name;
    uint8_t paintState;
};

// The order here is the column order of both contact sheets, and CompareWithStored indexes this
// table to name a failing column. Reordering or adding states therefore calls for new stored
// pictures. Disabled has no bit of its own: it is the absence of the enabled bit.
constexpr StateColumn kStates[] = {{"normal", kPaintStateEnabled},
                                   {"focused", kPaintStateEnabled | kPaintStateFocused},
                                   {"highlighted", kPaintStateEnabled | kPaintStateHighlighted},
                                   {"clicked", kPaintStateEnabled | kPaintStateClicked},
                                   {"disabled", 0}};

/// The size and caption a control of each kind is painted with on the sheet.
struct KindCell
{
    int32_t width;
    int32_t height;
    int32_t captionType;
    // 0 is off, 1 on and 2 grayed, as the check box test uses them.
    int32_t checkState;
    bool radio;
};

// A size may be at most 100 x 56: the control sheet places it 4 pixels into a cell of 108 x 64,
// and a larger one would eat into the margin and then the neighbouring cell. Kinds not listed get
// the default size, so the sheet can loop over all type numbers.
KindCell CellOf(int32_t type)
{
    switch (static_cast<ZeControlType>(type))
    {
    case ZeControlType::Window: return {100, 56, 2, 0, false};
    case ZeControlType::Panel: return {100, 56, 2, 0, false};
    case ZeControlType::Control:
    case ZeControlType::Display:
    case ZeControlType::Editor:
    case ZeControlType::Menu: return {100, 56, 0, 0, false};
    case ZeControlType::CheckBox: return {100, 22, 0, 1, false};
    case ZeControlType::Knob:
    case ZeControlType::Rotator: return {100, 56, 0, 0, false};
    case ZeControlType::VTracker: return {22, 56, 0, 0, false};
    case ZeControlType::VScrollBar: return {16, 56, 0, 0, false};
    case ZeControlType::HScrollBar: return {100, 16, 0, 0, false};
    case ZeControlType::ProgressBar: return {100, 14, 0, 0, false};
    default: return {100, 24, 0, 0, false};
    }
}

class StandardLookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The built-in resources are loaded before the style is prepared, and TearDown undoes the
        // two in reverse.
        ZeResourceLibrary::BuiltIn().LoadFromFile(ZeString::FromUTF8(ZE_BUILT_RESOURCE_FILE));
        m_style = std::make_unique<ZeVellumar>();
        m_style->PrepareElements(nullptr);
    }
    void TearDown() override
    {
        // Without this reset the style would live until the fixture is destroyed, which comes
        // after TearDown and so after the library has been cleared.
        m_style.reset();
        ZeResourceLibrary::BuiltIn().Clear();
    }

    /// One control painted alone on the sheet's grey.
    ZeBitmap PaintOne(int32_t type, uint8_t paintState, const KindCell& cell)
    {
        ZeBitmap bitmap(cell.width, cell.height);
        bitmap.Fill(kSheetBackground);
        ZeDrawerToZeBitmap drawer(&bitmap);
        ZeStyleTarget target;
        target.controlType = type;
        target.paintState = paintState;
        ZeStandardLookRequest request;
        request.target = &target;
        request.width = cell.width;
        request.height = cell.height;
        request.captionType = cell.captionType;
        request.checkState = cell.checkState;
        request.radio = cell.radio;
        // Just the window kind is painted as a window, and the size grip follows it;
        // FramesPaintCaptionStripAndBody relies on that grip.
        request.window = type == static_cast<int32_t>(ZeControlType::Window);
        request.sizeGrip = request.window;
        // Trackers show one value, the progress bar its progress.
        request.secondValue = 0.6;
        // Values are set for all kinds alike, whether or not a kind uses them, which spares a case
        // per kind.
        request.knobBound = true;
        request.knobValue = 0.6;
        // Captions and knobs show their texts, scroll bars their locators.
        request.captionText = &m_caption;
        request.knobLabel = &m_knobLabel;
        request.knobValueText = &m_knobValue;
        // The locators lie inside the bars that CellOf gives: columns 30 to 59 of 100, rows 16 to
        // 35 of 56.
        if (type == static_cast<int32_t>(ZeControlType::HScrollBar))
            request.locatorStart = 30, request.locatorEnd = 59;
        else if (type == static_cast<int32_t>(ZeControlType::VScrollBar))
            request.locatorStart = 16, request.locatorEnd = 35;
        // Trackers with pointers paint the contents themselves, before their pointers.
        const bool pointers = type == static_cast<int32_t>(ZeControlType::Tracker) ||
                              type == static_cast<int32_t>(ZeControlType::VTracker);
        // The result is false for the two tracker kinds and true for the others. It has to be an
        // EXPECT: an ASSERT returns without a value and does not compile in a function that
        // returns a bitmap.
        EXPECT_EQ(m_style->PaintStandardLook(request, drawer), !pointers);
        return bitmap;
    }

    StyleWorld m_world;
    std::unique_ptr<ZeVellumar> m_style;
    // Requests hold pointers to these texts, so they are members that outlive the painting rather
    // than temporaries.
    const ZeString m_caption = ZeString::FromUTF8("Caption");
    const ZeString m_knobLabel = ZeString::FromUTF8("Gain");
    const ZeString m_knobValue = ZeString::FromUTF8("0.6");
};

/// Saves the sheet under the test output and compares it pixel for pixel with the stored one of that name; the
/// first difference names its cell.
void CompareWithStored(ZeBitmap& sheet, const std::string& name, int32_t cellWidth, int32_t cellHeight)
{
    // The sheet is saved before anything is compared, so the picture is there to look at even when
    // the stored one is missing or differs.
    const std::string actual = OutputPath(name);
    sheet.SavePNGFile(ZeString::FromUTF8(actual));
    ZeBitmap expected;
    expected.LoadPNGFile(ZeString::FromUTF8(std::string(ZE_TEST_DATA_DIR) + "/style/" + name));
    // A size mismatch ends the comparison here, because the loops below use the sheet's size to
    // read both bitmaps.
    ASSERT_EQ(expected.GetWidth(), sheet.GetWidth());
    ASSERT_EQ(expected.GetHeight(), sheet.GetHeight());
    int32_t differing = 0;
    for (int32_t y = 0; y < sheet.GetHeight(); ++y)
        for (int32_t x = 0; x < sheet.GetWidth(); ++x)
            if (sheet.GetPixel(x, y) != expected.GetPixel(x, y))
            {
                // Further differences are just counted, which keeps a changed look from flooding
                // the log; the total shows up in the last check. With cells of 108 x 64, pixel
                // (230, 130) is reported as row 130 / 64 = 2 and column 230 / 108 = 2,
                // "highlighted". Rows are numbers: the control type on one sheet, the index of the
                // painter on the other.
                if (differing == 0)
                    ADD_FAILURE() << "first difference at " << x << "," << y << " (row " << y / cellHeight << ", state "
                                  << kStates[x / cellWidth].name << "); see " << actual;
                ++differing;
            }
    EXPECT_EQ(differing, 0);
}

// Joins the colours row by row so that whole bitmaps can be compared in one EXPECT_EQ. The text
// does not hold the width or height, so compare bitmaps of equal size.
std::string PixelText(const ZeBitmap& bitmap)
{
    std::string words;
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
            words += bitmap.GetPixel(x, y).ToHexString().ToUTF8();
    return words;
}

// The plain mean of the three channels, rounded down, with alpha ignored: (0x34, 0x36, 0x3B) gives
// (52 + 54 + 59) / 3 = 55.
int32_t Brightness(ZeColor c)
{
    return (c.r + c.g + c.b) / 3;
}

// A rough test: greys fail because red must exceed blue by more than 100, and pure red fails
// because green must exceed blue. Strong yellow would pass as well.
bool IsOrange(ZeColor c)
{
    return c.r > 180 && c.r > c.b + 100 && c.g > c.b;
}

TEST_F(StandardLookTest, ButtonsShowTheirStates)
{
    const int32_t button = static_cast<int32_t>(ZeControlType::Button);
    // The cell is 100 x 24, so (50, 12) lies in the middle of the face and (50, 0) on the top
    // edge.
    const KindCell cell = CellOf(button);
    const ZeBitmap normal = PaintOne(button, kPaintStateEnabled, cell);
    const ZeBitmap focused = PaintOne(button, kPaintStateEnabled | kPaintStateFocused, cell);
    const ZeBitmap clicked = PaintOne(button, kPaintStateEnabled | kPaintStateClicked, cell);
    const ZeBitmap disabled = PaintOne(button, 0, cell);
    const ZeColor centre = normal.GetPixel(50, 12);
    // The limit is below the sheet's grey of 128, so a button that was not painted at all fails
    // here.
    EXPECT_LT(Brightness(centre), 110);
    EXPECT_FALSE(IsOrange(centre));
    // The focused button keeps its face and gets an orange outline.
    EXPECT_EQ(focused.GetPixel(50, 12), centre);
    EXPECT_TRUE(IsOrange(focused.GetPixel(50, 0))) << focused.GetPixel(50, 0).ToHexString().ToUTF8();
    EXPECT_TRUE(IsOrange(clicked.GetPixel(50, 12)));
    // Disabled: a duller face, partly transparent over the grey ("Disabledalpha" 120).
    const ZeColor dim = disabled.GetPixel(50, 12);
    EXPECT_NE(dim, centre);
    // The colour on the right averages 55; the grey of 128 showing through lifts the disabled face
    // above that.
    EXPECT_GT(Brightness(dim), Brightness(ZeColor::FromRGBA(0x34, 0x36, 0x3B)));
    // Rounded corners leave the corner pixel to the background.
    EXPECT_EQ(normal.GetPixel(0, 0), kSheetBackground);
}

TEST_F(StandardLookTest, CheckBoxPaintsItsBoxByCheckState)
{
    const int32_t type = static_cast<int32_t>(ZeControlType::CheckBox);
    KindCell cell = CellOf(type);
    // The kind border grows by (16 + content space 4 + 1) / 2 = 10 for the 16-pixel box; the box itself is
    // centred in the column from the look's own border 2: (2 x 2 + 16 - 16 + 1) / 2 = 2, so pixels 2 to 17.
    const ZePoint border = m_style->GetKindBorder(type);
    EXPECT_EQ(border.x, 2 + 10);
    // Vertically the 16-pixel box is centred in the cell's 22 rows, (22 - 16) / 2 = 3, so it
    // covers rows 3 to 18. The point is (5, 15), near the lower left corner.
    const ZePoint inBox{2 + 3, 3 + 12}; // inside the box, beside the check mark and the radio dot
    struct Case
    {
        const char* name;
        int32_t checkState;
        bool radio;
        bool orange;
    };
    const Case cases[] = {
        {"on", 1, false, true}, {"off", 0, false, false}, {"grayed", 2, false, false}, {"radio on", 1, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cell.checkState = c.checkState;
        cell.radio = c.radio;
        const ZeBitmap bitmap = PaintOne(type, kPaintStateEnabled, cell);
        EXPECT_EQ(IsOrange(bitmap.GetPixel(inBox.x, inBox.y)), c.orange);
        // The cases that expect no orange would also pass with nothing painted, so this makes sure
        // that the box has a face there.
        EXPECT_NE(bitmap.GetPixel(inBox.x, inBox.y), kSheetBackground);
        // Right of the box column nothing is painted.
        EXPECT_EQ(bitmap.GetPixel(80, 11), kSheetBackground);
    }
}

TEST_F(StandardLookTest, CheckBoxCaptionStartsRightAfterTheBoxColumn)
{
    // The kind border (2 + 10) and the content offset (10) together hold the box column: the look's own
    // border 2, the 16-pixel box and the content space 4, so the caption starts at 22 and keeps the width
    // that the minimal size made room for.
    ZeStyleTarget target;
    target.controlType = static_cast<int32_t>(ZeControlType::CheckBox);
    ZeStandardLookRequest request;
    request.target = &target;
    struct Case
    {
        const char* name;
        int32_t width;
        bool radio;
    };
    const Case cases[] = {{"check box", 100, false}, {"radio button", 100, true}, {"narrow", 30, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        request.width = c.width;
        request.height = 22;
        request.radio = c.radio;
        ZeRect client;
        ZeRect content;
        m_style->GetClientRects(request, client, content);
        // Both corners belong to the rectangle. At width 100 it runs from 22 to 97, which is 76
        // columns, or 100 less twice the kind border of 12. At width 30 six columns remain, 22 to
        // 27.
        EXPECT_EQ(client, (ZeRect{22, 2 + 0, c.width - 3, 22 - 2 - 1}));
        EXPECT_EQ(content, client);
    }
    // The request still holds the narrow case's width of 30, yet the result follows from the
    // content: 60 + 24 = 84 wide and 17 + 4 = 21 high.
    const ZePoint minimal = m_style->GetMinimalSize(request, ZePoint{60, 17});
    EXPECT_EQ(minimal, (ZePoint{60 + 2 * 12, 17 + 2 * 2}));
    // Feeds the minimal size back in: at width 84 the client runs from 22 to 81, again 60 columns.
    // This ties GetMinimalSize to GetClientRects, so a border changed in one of them alone fails
    // here.
    request.width = minimal.x;
    request.height = minimal.y;
    ZeRect client;
    ZeRect content;
    m_style->GetClientRects(request, client, content);
    EXPECT_EQ(client.x2 - client.x1 + 1, 60);
    // A caption lower than the box still leaves the box and its borders their height.
    EXPECT_EQ(m_style->GetMinimalSize(request, ZePoint{60, 8}).y, 16 + 2 * 2);
}

TEST_F(StandardLookTest, FramesPaintCaptionStripAndBody)
{
    const int32_t window = static_cast<int32_t>(ZeControlType::Window);
    const ZeBitmap bitmap = PaintOne(window, kPaintStateEnabled, CellOf(window));
    // Row 10 lies in the caption strip, which takes rows 0 to 23, and row 40 well below it.
    const ZeColor caption = bitmap.GetPixel(50, 10);
    const ZeColor body = bitmap.GetPixel(50, 40);
    EXPECT_EQ(body, ZeColor::FromRGBA(0x2B, 0x2D, 0x31));
    EXPECT_NE(caption, body);
    EXPECT_EQ(m_style->GetCaptionHeight(window, 2, false), 24);
    // Size grip: window border (3, 3) and line width 1 give t = 2, v = max(4, 6) = 6; opaque black.
    EXPECT_EQ(bitmap.GetPixel(99 - 3, 55 - 2), ZeColor::FromRGBA(0, 0, 0));
    // The window is 100 x 56, so the offsets count from its last pixel, (99, 55). Four columns
    // further left in the same row the grip has ended.
    EXPECT_EQ(bitmap.GetPixel(99 - 7, 55 - 2), body);
    // Without display and editor looks of their own they paint as "control".
    const int32_t control = static_cast<int32_t>(ZeControlType::Control);
    const int32_t editor = static_cast<int32_t>(ZeControlType::Editor);
    // Both kinds have the same cell of 100 x 56, as PixelText needs.
    EXPECT_EQ(PixelText(PaintOne(control, 1, CellOf(control))), PixelText(PaintOne(editor, 1, CellOf(editor))));
}

TEST_F(StandardLookTest, KindQueries)
{
    const int32_t button = static_cast<int32_t>(ZeControlType::Button);
    ZeStyleTarget target;
    target.controlType = button;
    ZeStandardLookRequest request;
    request.target = &target;
    request.width = 80;
    request.height = 24;
    ZeRect client;
    ZeRect content;
    m_style->GetClientRects(request, client, content);
    EXPECT_EQ(client.x1, 6);
    EXPECT_EQ(client.y1, 4);
    // The request points to the target, so changing the paint state here is enough for the next
    // query to see it. A pressed button moves its contents by one pixel each way, from (6, 4) to
    // (7, 5).
    target.paintState = kPaintStateEnabled | kPaintStateClicked;
    ZeRect pressed;
    m_style->GetClientRects(request, pressed, content);
    EXPECT_EQ(pressed.x1, client.x1 + 1);
    EXPECT_EQ(pressed.y1, client.y1 + 1);
    // A button has no caption strip or caption look, even when asked with caption type 2.
    EXPECT_EQ(m_style->GetCaptionHeight(button, 2, false), 0);
    EXPECT_EQ(m_style->GetCaptionLook(button, 2), nullptr);
    // The target is still clicked, but the one-pixel shift adds nothing: 100 + 2 x 6 = 112 and 50
    // + 2 x 4 = 58.
    const ZePoint minimal = m_style->GetMinimalSize(request, ZePoint{100, 50});
    EXPECT_EQ(minimal.x, 112);
    EXPECT_EQ(minimal.y, 58);
    // Automatic inversion: the dark button face is not bright, the orange pressed face is.
    m_style->UpdateControlOpacity(target, false);
    EXPECT_TRUE(target.bright);
    // The pressed face was judged first and set the flag, so this second update also proves that
    // the flag gets cleared again.
    target.paintState = kPaintStateEnabled;
    m_style->UpdateControlOpacity(target, false);
    EXPECT_FALSE(target.bright);
}

TEST_F(StandardLookTest, FrameMetrics)
{
    ZeStyleTarget target;
    target.controlType = static_cast<int32_t>(ZeControlType::Window);
    ZeStandardLookRequest request;
    request.target = &target;
    request.window = true;
    request.width = 200;
    request.height = 100;
    ZeRect client;
    ZeRect content;
    m_style->GetClientRects(request, client, content);
    // The far edges belong to the rectangle: 199 - 3 = 196 and 99 - 3 = 96.
    EXPECT_EQ(client, (ZeRect{3, 3, 196, 96})); // "WindowBorderSizeX" and "Y" 3
    request.captionType = 2;
    m_style->GetClientRects(request, client, content);
    // The caption replaces the top border instead of adding to it, so the client starts at 24, not
    // at 27.
    EXPECT_EQ(client.y1, 24);
    // Row 23 is the last one of the caption and row 24 the first of the client, so the two meet
    // without gap or overlap.
    EXPECT_TRUE(m_style->IsInCaption(request, ZePoint{50, 23}));
    EXPECT_FALSE(m_style->IsInCaption(request, ZePoint{50, 24}));
    // The width gains two borders of 3. The height gains the bottom border and the caption, 50 + 3
    // + 24 = 77, with no top border.
    EXPECT_EQ(m_style->GetMinimalSize(request, ZePoint{100, 50}), (ZePoint{106, 50 + 3 + 24}));
    // Adding the borders and taking them off again must give back the starting value, whatever
    // their size.
    EXPECT_EQ(m_style->SubtractBorders(request, true, m_style->AddBorders(request, true, 77)), 77);
    EXPECT_EQ(m_style->GetBorderOverflow(request), (ZePoint{0, 0}));
    EXPECT_EQ(m_style->GetDefaultLayoutBorder(30), (ZePoint{0, 0}));
    EXPECT_EQ(m_style->GetDefaultLayoutBorder(static_cast<int32_t>(ZeControlType::Panel)), (ZePoint{4, 4}));
    EXPECT_EQ(m_style->GetDefaultLayoutBorder(static_cast<int32_t>(ZeControlType::Window)), (ZePoint{0, 0}));
    // The same 4 as the client's y1 of an unpressed button in KindQueries.
    EXPECT_EQ(m_style->GetTopInset(static_cast<int32_t>(ZeControlType::Button), 0), 4);
}

TEST_F(StandardLookTest, ContactSheetOfEveryKindAndState)
{
    // A cell holds the largest control, 100 x 56, with a margin of 4 on all sides.
    constexpr int32_t kCellWidth = 108;
    constexpr int32_t kCellHeight = 64;
    constexpr int32_t kColumns = static_cast<int32_t>(std::size(kStates));
    // One row per control type, so a new kind makes the sheet taller and fails the size check
    // until the stored picture is made anew.
    ZeBitmap sheet(kColumns * kCellWidth, kControlTypeCount * kCellHeight);
    sheet.Fill(kSheetBackground);
    for (int32_t type = 0; type < kControlTypeCount; ++type)
        for (int32_t column = 0; column < kColumns; ++column)
        {
            const KindCell cell = CellOf(type);
            const ZeBitmap one = PaintOne(type, kStates[column].paintState, cell);
            const int32_t x = column * kCellWidth + 4;
            const int32_t y = type * kCellHeight + 4;
            // The rectangle includes its far corner, hence the -1; without it the copy would ask
            // for one row and column more than the painted bitmap has.
            sheet.CopyRect(ZeRect{x, y, x + cell.width - 1, y + cell.height - 1}, one, ZePoint{0, 0});
        }
    {
        // Buttons to knobs enlarged, for looking at edges and corners.
        ZeBitmap part(sheet.GetWidth(), 7 * kCellHeight);
        // Copies seven rows of cells, the control types 8 to 14, from the finished sheet.
        part.CopyRect(ZeRect{0, 0, part.GetWidth() - 1, part.GetHeight() - 1}, sheet, ZePoint{0, 8 * kCellHeight});
        ZeBitmap enlarged;
        // Nearest sampling turns each pixel into a plain 2 x 2 block, so edges are enlarged
        // without new blended colours. The result is for viewing and is not compared with
        // anything.
        enlarged.ResampleFrom(part, part.GetWidth() * 2, part.GetHeight() * 2, ZeBitmap::kQualityNearest);
        enlarged.SavePNGFile(ZeString::FromUTF8(OutputPath("standard-looks-buttons-x2.png")));
    }
    CompareWithStored(sheet, "standard-looks.png", kCellWidth, kCellHeight);
}

TEST_F(StandardLookTest, ContactSheetOfItemsInEveryState)
{
    constexpr int32_t kCellWidth = 108;
    // The 20 rows of an item plus a margin of 4 above and below.
    constexpr int32_t kCellHeight = 28;
    constexpr int32_t kColumns = static_cast<int32_t>(std::size(kStates));
    ZeVellumar& style = *m_style;
    const ZeRect item{0, 0, 99, 19};
    using Painter = std::function<void(ZeStyleTarget&, ZeDrawer&)>;
    // Each entry paints one row of the sheet, and its index is the row number in a failure
    // message. Insert new painters at the end, or the rows after them move away from the stored
    // picture. The captures by reference are sound because the painters run within this test.
    const Painter rows[] = {
        [&](ZeStyleTarget& t, ZeDrawer& d)
        { style.PaintListItem(t, d, item, ZeVellumar::kItemEnabled | ZeVellumar::kItemSelected, false, false); },
        [&](ZeStyleTarget& t, ZeDrawer& d) { style.PaintListItem(t, d, item, ZeVellumar::kItemEnabled, true, false); },
        [&](ZeStyleTarget& t, ZeDrawer& d)
        {
            // The other painters leave the control type as it is. The change stays in this cell
            // because the loop makes a new target for each one.
            t.controlType = static_cast<int32_t>(ZeControlType::Menu);
            style.PaintListItem(t, d, item, ZeVellumar::kItemEnabled | ZeVellumar::kItemSelected, true, false);
        },
        [&](ZeStyleTarget& t, ZeDrawer& d) { style.PaintTabItem(t, d, item, false, false); },
        [&](ZeStyleTarget& t, ZeDrawer& d) { style.PaintTabItem(t, d, item, true, false); },
        [&](ZeStyleTarget& t, ZeDrawer& d) { style.PaintMenuBarItem(t, d, item, false, true, false); },
        [&](ZeStyleTarget& t, ZeDrawer& d) { style.PaintMenuBarItem(t, d, item, true, true, false); },
        [&](ZeStyleTarget& t, ZeDrawer& d) { style.PaintMenuBarItem(t, d, item, true, false, false); },
        [&](ZeStyleTarget& t, ZeDrawer& d) {
            style.PaintSplitter(t, d, ZeRect{0, 0, 99, 7}, 1, false);
        },
        [&](ZeStyleTarget& t, ZeDrawer& d) {
            style.PaintSplitter(t, d, ZeRect{0, 0, 7, 19}, 2, true);
        },
        [&](ZeStyleTarget& t, ZeDrawer& d)
        {
            // A vertical line and a branch leaving it at row 10, then two expanders centred on
            // that row, at columns 50 and 70, that differ in their last argument.
            style.PaintTreeLine(t, d, ZePoint{5, 0}, ZePoint{5, 19});
            style.PaintTreeLine(t, d, ZePoint{5, 10}, ZePoint{40, 10});
            style.PaintTreeExpander(t, d, ZeRect{45, 5, 55, 15}, 50, 10, false);
            style.PaintTreeExpander(t, d, ZeRect{65, 5, 75, 15}, 70, 10, true);
        },
        [&](ZeStyleTarget& t, ZeDrawer& d)
        {
            // The three check states side by side: boxes of 16 x 16 at columns 0, 24 and 48, with
            // gaps of 8.
            for (int32_t s = 0; s < 3; ++s)
                style.PaintCheckIcon(t, d, s, ZeRect{s * 24, 2, s * 24 + 15, 17});
        },
    };
    const int32_t rowCount = static_cast<int32_t>(std::size(rows));
    ZeBitmap sheet(kColumns * kCellWidth, rowCount * kCellHeight);
    sheet.Fill(kSheetBackground);
    for (int32_t row = 0; row < rowCount; ++row)
        for (int32_t column = 0; column < kColumns; ++column)
        {
            // Items lie on a list's dark body; the drawer holds the item's paint state.
            ZeBitmap one(100, 20);
            one.Fill(ZeColor::FromRGBA(0x2B, 0x2D, 0x31, 255));
            // The paint state goes to the drawer here and to the target below; both take it from
            // the same column, so they agree.
            ZeControlDrawerToZeBitmap drawer(nullptr, &style, kStates[column].paintState);
            // The bitmap is declared before the drawer and so outlives it. It has to be set before
            // the painter runs.
            drawer.SetTarget(&one);
            ZeStyleTarget target;
            target.paintState = kStates[column].paintState;
            rows[row](target, drawer);
            const int32_t x = column * kCellWidth + 4;
            const int32_t y = row * kCellHeight + 4;
            sheet.CopyRect(ZeRect{x, y, x + 99, y + 19}, one, ZePoint{0, 0});
        }
    CompareWithStored(sheet, "item-looks.png", kCellWidth, kCellHeight);
}
} // namespace
