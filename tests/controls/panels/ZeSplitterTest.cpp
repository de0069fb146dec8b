// Tests of the splitter grid: the sharing of lengths among tracks, divider drags within minimal sizes,
// the cursor over dividers, the saved sizes and the layout word.
#include "controls/panels/ZeSplitter.h"

#include "core/ZeException.h"
#include "gui/ZeControlMessage.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
using controlstest::StyledScope;
using Track = ZeSplitter::Track;

std::vector<Track> Tracks(std::initializer_list<double> sizes, std::initializer_list<int32_t> minimal,
                          std::initializer_list<bool> stretchable)
{
    std::vector<Track> tracks(sizes.size());
    size_t i = 0;
    for (double s : sizes)
        tracks[i++].size.Set(s);
    i = 0;
    for (int32_t m : minimal)
        tracks[i++].minimalSize = m;
    i = 0;
    for (bool s : stretchable)
        tracks[i++].stretchable = s;
    return tracks;
}

std::vector<int32_t> Sizes(const std::vector<Track>& tracks)
{
    std::vector<int32_t> out;
    for (const Track& t : tracks)
        out.push_back(static_cast<int32_t>(*t.size.value));
    return out;
}

TEST(ZeSplitter, DistributesLengthsByWeightFixedSizesAndMinimalSizes)
{
    struct Case
    {
        const char* name;
        std::vector<Track> tracks;
        int32_t length;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {"weights shrink in proportion", Tracks({100, 300}, {10, 10}, {true, true}), 200, {50, 150}},
        {"weights that fill the length stay", Tracks({100, 300}, {10, 10}, {true, true}), 400, {100, 300}},
        {"weights grow in proportion", Tracks({100, 300}, {10, 10}, {true, true}), 800, {200, 600}},
        {"a fixed track keeps its minimal size", Tracks({100, 100}, {30, 10}, {false, true}), 500, {30, 470}},
        {"without stretchable tracks the length is shared equally",
         Tracks({5, 5, 5}, {1, 1, 1}, {false, false, false}),
         10,
         {3, 3, 4}},
        {"nothing for an empty length", Tracks({100, 300}, {10, 10}, {true, true}), 0, {100, 300}},
        {"sizes are raised to their minimal sizes first", Tracks({0, 0}, {40, 10}, {true, true}), 100, {80, 20}},
        // Raised to 60, the weights 60 and 150 share 100 as 28.6 and 71.4; the first needs 31.4 more
        // pixels, which the second gives from its surplus.
        {"a deficit is taken from the stretchable tracks", Tracks({50, 150}, {60, 10}, {true, true}), 100, {60, 40}},
        // 32.5 each: the surplus 31.5 covers the deficit 31.5 exactly, half pixels included.
        {"a deficit covered only with the half pixels", Tracks({100, 100}, {64, 1}, {true, true}), 65, {64, 1}},
        // Minimal sizes 80 + 80 in 100: the surplus cannot cover the deficit, so nothing is repaired.
        {"an uncovered deficit changes nothing", Tracks({50, 50}, {80, 80}, {true, true}), 100, {50, 50}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Track> tracks = c.tracks;
        ZeSplitter::DistributeSizes(c.length, tracks);
        EXPECT_EQ(Sizes(tracks), c.expected);
    }
}

TEST(ZeSplitter, MovingADividerChangesOnlyItsNeighboursWithinTheirMinimalSizes)
{
    struct Case
    {
        const char* name;
        int32_t pointer;
        std::vector<int32_t> expected;
    };
    // Three columns of 100 with minimal sizes 30, 40 and 50, dividers 6 thick; divider 1 is dragged.
    const Case cases[] = {
        {"to the pointer", 106 + 70, {100, 70, 130}},
        {"not below the left neighbour's minimal size", 106 + 5, {100, 40, 160}},
        {"not below the right neighbour's minimal size", 106 + 190, {100, 150, 50}},
        {"left of the whole column", -20, {100, 40, 160}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Track> tracks = Tracks({100, 100, 100}, {30, 40, 50}, {true, true, true});
        ZeSplitter::MoveDivider(c.pointer, 1, 6, tracks);
        EXPECT_EQ(Sizes(tracks), c.expected);
        EXPECT_EQ(Sizes(tracks)[0] + Sizes(tracks)[1] + Sizes(tracks)[2], 300);
    }
}

struct SplitWindow
{
    std::unique_ptr<ZeControl> window;
    ZeSplitter* splitter = nullptr;
    std::vector<ZeControl*> panes;

    SplitWindow(StyledScope& scope, int32_t columns, ZeSize clientSize, const char* caption = nullptr)
        : window(scope.MakeWindow("Split"))
    {
        window->minimalClientSize = clientSize;
        splitter = new ZeSplitter(window.get(), ZeString("Splitter"), caption != nullptr);
        if (caption)
            splitter->SetCaption(ZeString::FromUTF8(caption), 2);
        window->SetOverlayControl(splitter);
        splitter->SetGridSize(columns, 1);
        for (int32_t c = 0; c < columns; ++c)
        {
            auto* pane = new ZePanel(splitter, ZeString::FromUTF8("P" + std::to_string(c)), true);
            pane->minimalClientSize = {20 + 10 * c, 30};
            splitter->SetCell(c, 0, pane);
            panes.push_back(pane);
        }
        scope.system.CreateNativeWindow(window.get());
        ZeTestShowWindow(scope.system, *window);
    }

    int32_t DividerX(int32_t index) const
    {
        int32_t x = splitter->clientRect.x1;
        for (int32_t c = 0; c <= index; ++c)
            x += static_cast<int32_t>(*splitter->columns[static_cast<size_t>(c)].size.value);
        return x;
    }

    /// A column's minimal size: its pane's minimal width with borders, and one pixel more.
    int32_t MinimalColumn(int32_t column) const
    {
        const ZeControl* pane = panes[static_cast<size_t>(column)];
        return pane->minimalSize.width + 2 * pane->effectiveBorder.x + 1;
    }

    void Mouse(int32_t code, int32_t x, int32_t y) const
    {
        ZeControlMessage m;
        m.code = code;
        m.x = splitter->windowPosition.x + x;
        m.y = splitter->windowPosition.y + y;
        m.modifiers = code == ZeControlMessage::LeftUp ? 0 : 1;
        splitter->OnMessage(m);
    }
};

TEST(ZeSplitter, CellsFillTheGridWithDividersBetweenThem)
{
    StyledScope scope;
    SplitWindow w(scope, 3, {400, 100});
    const int32_t tv = w.splitter->GetColumnDividerThickness();
    ASSERT_GT(tv, 2 * ZeSplitter::kDividerMargin);
    // Equal weights (the panes' layout ratios): the width beside the dividers shared out.
    const int32_t inner = w.splitter->clientRect.GetWidth();
    EXPECT_EQ(w.splitter->size.width, w.window->clientRect.GetWidth());
    int32_t x = 0;
    for (int32_t c = 0; c < 3; ++c)
    {
        SCOPED_TRACE(c);
        const int32_t width = static_cast<int32_t>(*w.splitter->columns[static_cast<size_t>(c)].size.value);
        EXPECT_NEAR(width, (inner - 2 * tv) / 3, 1);
        // Each pane keeps its effective layout border inside its cell.
        const ZeControl* pane = w.panes[static_cast<size_t>(c)];
        const ZePoint b = pane->effectiveBorder;
        EXPECT_EQ(pane->position.x, x + b.x);
        EXPECT_EQ(pane->size.width, width - 2 * b.x);
        EXPECT_EQ(pane->size.height, w.splitter->clientRect.GetHeight() - 2 * b.y);
        x += width + tv;
    }
    // The content needs every column's minimal size and the dividers.
    const ZeSize need = w.splitter->GetContentMinimalSize(ZeSize{});
    EXPECT_EQ(need.width, w.MinimalColumn(0) + w.MinimalColumn(1) + w.MinimalColumn(2) + 2 * tv);
    EXPECT_EQ(w.splitter->GetResizeFlags(), 3);
}

TEST(ZeSplitter, DraggingADividerMovesTheSplitAndRespectsMinimalSizes)
{
    StyledScope scope;
    SplitWindow w(scope, 3, {400, 100});
    const double third = *w.splitter->columns[2].size.value;
    const int32_t d0 = w.DividerX(0);
    // Taken 3 pixels inside the divider: the divider follows the pointer with that offset.
    w.Mouse(ZeControlMessage::LeftDown, d0 + 3, 20);
    EXPECT_EQ(w.splitter->activeColumnDivider, 0);
    EXPECT_EQ(w.splitter->activeRowDivider, -1);
    EXPECT_EQ(w.splitter->grabOffset.x, 3);
    w.Mouse(ZeControlMessage::MouseMove, d0 + 3 + 25, 20);
    EXPECT_EQ(w.DividerX(0), d0 + 25);
    EXPECT_EQ(w.panes[1]->position.x,
              d0 + 25 + w.splitter->GetColumnDividerThickness() + w.panes[1]->effectiveBorder.x);
    // Far to the left: the first column keeps its minimal size.
    w.Mouse(ZeControlMessage::MouseMove, -200, 20);
    EXPECT_EQ(static_cast<int32_t>(*w.splitter->columns[0].size.value), w.MinimalColumn(0));
    // Far to the right: the second column keeps its minimal size; the third never changes.
    w.Mouse(ZeControlMessage::MouseMove, 2000, 20);
    EXPECT_EQ(static_cast<int32_t>(*w.splitter->columns[1].size.value), w.MinimalColumn(1));
    EXPECT_EQ(*w.splitter->columns[2].size.value, third);
    // The release ends the drag and takes the sizes as the user's.
    w.Mouse(ZeControlMessage::LeftUp, 2000, 20);
    EXPECT_EQ(w.splitter->activeColumnDivider, -1);
    for (const Track& t : w.splitter->columns)
        EXPECT_EQ(*t.userSize.value, *t.size.value);
    // A move without a drag changes nothing.
    const std::vector<int32_t> before = Sizes(w.splitter->columns);
    w.Mouse(ZeControlMessage::MouseMove, 10, 20);
    EXPECT_EQ(Sizes(w.splitter->columns), before);
}

TEST(ZeSplitter, InACaptionedFrameTheDividerFollowsThePointerExactly)
{
    StyledScope scope;
    SplitWindow w(scope, 2, {300, 100}, "Panes");
    EXPECT_EQ(w.splitter->controlType, 3);
    // The frame and the caption strip move the cells away from the splitter's corner.
    ASSERT_GT(w.splitter->clientRect.y1, 0);
    EXPECT_EQ(w.panes[0]->position.y, w.splitter->clientRect.y1 + w.panes[0]->effectiveBorder.y);
    EXPECT_EQ(w.panes[0]->position.x, w.splitter->clientRect.x1 + w.panes[0]->effectiveBorder.x);
    const int32_t d0 = w.DividerX(0);
    for (int32_t grab : {0, 2, w.splitter->GetColumnDividerThickness() - 1})
    {
        SCOPED_TRACE(grab);
        const int32_t start = w.DividerX(0);
        w.Mouse(ZeControlMessage::LeftDown, start + grab, w.splitter->clientRect.y1 + 10);
        ASSERT_EQ(w.splitter->activeColumnDivider, 0);
        w.Mouse(ZeControlMessage::MouseMove, start + grab + 17, w.splitter->clientRect.y1 + 10);
        EXPECT_EQ(w.DividerX(0), start + 17);
        w.Mouse(ZeControlMessage::MouseMove, start + grab - 9, w.splitter->clientRect.y1 + 10);
        EXPECT_EQ(w.DividerX(0), start - 9);
        w.Mouse(ZeControlMessage::LeftUp, start + grab - 9, w.splitter->clientRect.y1 + 10);
    }
    EXPECT_EQ(w.DividerX(0), d0 - 27);
}

TEST(ZeSplitter, APressBesideTheDividersDoesNothing)
{
    StyledScope scope;
    SplitWindow w(scope, 2, {300, 80});
    const std::vector<int32_t> before = Sizes(w.splitter->columns);
    w.Mouse(ZeControlMessage::LeftDown, 5, 5);
    EXPECT_EQ(w.splitter->activeColumnDivider, -1);
    w.Mouse(ZeControlMessage::MouseMove, 100, 5);
    EXPECT_EQ(Sizes(w.splitter->columns), before);
}

TEST(ZeSplitter, TheCursorShowsTheDividersDirection)
{
    StyledScope scope;
    SplitWindow w(scope, 2, {300, 80});
    w.splitter->SetGridSize(2, 2);
    w.window->LayoutWindow();
    int32_t column = -1;
    int32_t row = -1;
    const int32_t dx = w.DividerX(0) + 1;
    const int32_t dy = static_cast<int32_t>(*w.splitter->rows[0].size.value) + 1;
    struct Case
    {
        const char* name;
        ZePoint point;
        int32_t code;
    };
    for (const Case& c : {Case{"column divider", {dx, 2}, 12}, Case{"row divider", {2, dy}, 11},
                          Case{"crossing", {dx, dy}, 10}, Case{"inside a cell", {2, 2}, -2}})
    {
        SCOPED_TRACE(c.name);
        w.splitter->DividerAt(c.point, false, column, row);
        const int32_t code = w.splitter->GetHitTestCode(c.point, nullptr);
        if (c.code == -2)
        {
            EXPECT_TRUE(code != 10 && code != 11 && code != 12);
        }
        else
        {
            EXPECT_EQ(code, c.code);
        }
    }
    // Outside the inner rectangle there is no divider.
    w.splitter->DividerAt(ZePoint{-1, dy}, false, column, row);
    EXPECT_EQ(column, -1);
    EXPECT_EQ(row, -1);
}

TEST(ZeSplitter, AStretchlessColumnKeepsItsMinimalWidthWhenTheWindowGrows)
{
    StyledScope scope;
    SplitWindow w(scope, 2, {300, 80});
    EXPECT_FALSE(w.splitter->SetCellStretch(1, 0, true));
    EXPECT_TRUE(w.splitter->SetCellStretch(0, 0, false));
    EXPECT_FALSE(w.splitter->columns[0].stretchable);
    w.window->SetSize(ZeSize{500, w.window->size.height});
    w.window->LayoutWindow();
    EXPECT_EQ(static_cast<int32_t>(*w.splitter->columns[0].size.value), w.MinimalColumn(0));
    EXPECT_EQ(static_cast<int32_t>(*w.splitter->columns[1].size.value),
              w.splitter->clientRect.GetWidth() - w.MinimalColumn(0) - w.splitter->GetColumnDividerThickness());
}

TEST(ZeSplitter, SizesAreSavedAndRestoredWithTheWindowState)
{
    StyledScope scope;
    SplitWindow w(scope, 2, {300, 80});
    ZeXMLElement state;
    EXPECT_TRUE(w.splitter->SaveState(state));
    EXPECT_TRUE(state.HasAttribute("row0"));
    EXPECT_TRUE(state.HasAttribute("columns0"));
    EXPECT_TRUE(state.HasAttribute("columns1"));
    EXPECT_FALSE(state.HasAttribute("columns2"));

    // columns1 alone sets the second column; the next layout rescales both to the width.
    SplitWindow other(scope, 2, {300, 80});
    const double firstBefore = *other.splitter->columns[0].size.value;
    ZeXMLElement loaded;
    loaded.SetAttribute("columns1", ZeVariant(ZeString("30.5")));
    other.splitter->LoadState(loaded);
    EXPECT_DOUBLE_EQ(*other.splitter->columns[1].size.value, 30.5);
    EXPECT_DOUBLE_EQ(*other.splitter->columns[0].size.value, firstBefore);
    other.window->LayoutWindow();
    const double total = other.splitter->clientRect.GetWidth() - other.splitter->GetColumnDividerThickness();
    EXPECT_NEAR(*other.splitter->columns[0].size.value + *other.splitter->columns[1].size.value, total, 1.0);
    EXPECT_GT(*other.splitter->columns[0].size.value, *other.splitter->columns[1].size.value);

    // Stored values no layout could have written are passed over.
    for (const char* bad : {"nan", "inf", "-40", "1e300", "abc"})
    {
        SCOPED_TRACE(bad);
        const double kept = *other.splitter->columns[0].size.value;
        ZeXMLElement broken;
        broken.SetAttribute("columns0", ZeVariant(ZeString::FromUTF8(bad)));
        EXPECT_NO_THROW(other.splitter->LoadState(broken));
        const double now = *other.splitter->columns[0].size.value;
        EXPECT_TRUE(now == kept || now == 0.0) << now;
        other.splitter->columns[0].size.Set(kept);
    }
}

TEST(ZeSplitter, TheLayoutWordPutsTheChildrenIntoTheCellsRowByRow)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    ZeXMLElement layout;
    controlstest::Parse(layout, "<window><splitter id=\"s\" clientlayout=\"1\" columns=\"2\" rows=\"2\">"
                                "<container id=\"a\" layoutratiox=\"100\" layoutratioy=\"200\"/>"
                                "<container id=\"b\" layoutratiox=\"300\"/><container id=\"c\"/>"
                                "</splitter></window>");
    window->LoadProperties(layout);
    auto* splitter = dynamic_cast<ZeSplitter*>(window->FindControl(ZeString("s")));
    ASSERT_NE(splitter, nullptr);
    ASSERT_EQ(splitter->GetColumnCount(), 2);
    ASSERT_EQ(splitter->GetRowCount(), 2);
    EXPECT_EQ(splitter->controlType, 1);
    EXPECT_EQ(splitter->GetCell(0, 0).control, window->FindControl(ZeString("a")));
    EXPECT_EQ(splitter->GetCell(1, 0).control, window->FindControl(ZeString("b")));
    EXPECT_EQ(splitter->GetCell(0, 1).control, window->FindControl(ZeString("c")));
    EXPECT_EQ(splitter->GetCell(1, 1).control, nullptr);
    // Unset sizes come from the first control's layout ratios.
    EXPECT_DOUBLE_EQ(*splitter->columns[0].size.value, 100.0);
    EXPECT_DOUBLE_EQ(*splitter->columns[1].size.value, 300.0);
    EXPECT_DOUBLE_EQ(*splitter->rows[0].size.value, 200.0);
    scope.system.CreateNativeWindow(window.get());
    EXPECT_NO_THROW(window->LayoutWindow());

    // A grid no window could show is the file's error, raised before anything changes.
    for (const char* bad : {"<splitter columns=\"-1\"/>", "<splitter columns=\"1000\" rows=\"1000\"/>"})
    {
        SCOPED_TRACE(bad);
        std::unique_ptr<ZeControl> other = scope.MakeWindow("X");
        ZeXMLElement element;
        controlstest::Parse(element, bad);
        ZeSplitter s(other.get(), ZeString("s"), false);
        try
        {
            s.LoadProperties(element);
            ADD_FAILURE() << "no error";
        }
        catch (const ZeException& e)
        {
            EXPECT_EQ(e.GetCode(), static_cast<int32_t>(ZeErrorCode::InvalidContent));
        }
        EXPECT_EQ(s.GetColumnCount(), 0);
    }
}

TEST(ZeSplitter, PaintsItsDividers)
{
    StyledScope scope;
    SplitWindow w(scope, 3, {300, 120});
    w.splitter->SetGridSize(3, 2);
    w.window->LayoutWindow();
    w.Mouse(ZeControlMessage::LeftDown, w.DividerX(1) + 1, 10);
    scope.system.Frame(w.window.get());
    ZeBitmap* shot = scope.system.GetBackBuffer(w.window.get());
    ASSERT_NE(shot, nullptr);
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("splitter-window.png")));
    // A divider's middle differs from the cell beside it.
    const int32_t x = w.DividerX(0) + w.splitter->GetColumnDividerThickness() / 2;
    const ZeColor divider = shot->GetPixel(x, 60);
    const ZeColor cell = shot->GetPixel(w.DividerX(0) - 5, 30);
    EXPECT_FALSE(divider.r == cell.r && divider.g == cell.g && divider.b == cell.b);
}
} // namespace
