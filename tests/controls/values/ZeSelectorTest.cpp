// Tests of the selector: cells from a binding, the selection rules, grid and group layout, keys, clicks,
// state, the layout word and a painted row.
#include "controls/values/ZeSelector.h"

#include "bindings/ZeValueBindingEnum.h"
#include "controls/ZeStatic.h"
#include "core/ZeEvent.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControlMessage.h"
#include "gui/layouts/ZeLayout.h"
#include "platform/ZeWindowMessages.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <gtest/gtest.h>

namespace
{
using controlstest::StyledScope;

const char* const kThree[] = {"Low", "Mid", "High"};

// Holds a window with one selector and counts its change events. The handler captures this, so an
// instance must stay where it was built and not be copied or moved.
struct SelectorWindow
{
    std::unique_ptr<ZeControl> window;
    ZeSelector* selector = nullptr;
    int changes = 0;

    SelectorWindow(StyledScope& scope, ZeValueBinding* binding, bool owns, bool fill)
        : window(scope.MakeWindow("W"))
    {
        scope.system.CreateNativeWindow(window.get());
        selector = new ZeSelector(window.get(), ZeString("sel"), binding, owns, fill);
        selector->ChangeEvent.AddHandler(window.get(), [this](ZeControlEventArgs&) { ++changes; });
    }
    void AddItems(int32_t count)
    {
        // The labels are the indices themselves, which is enough for tests that look only at
        // positions and selection.
        for (int32_t i = 0; i < count; ++i)
            selector->AddItem(ZeContentPtr(ZeString::FromInteger(i), 24));
    }
    // Cells laid out in a client rectangle of width x height at the origin.
    void Arrange(int32_t width, int32_t height)
    {
        // ZeRect edges are inclusive, hence the - 1: a width of 90 gives x2 = 89. The rectangle is
        // set by hand, so ArrangeItems has to be called to place the cells in it.
        selector->clientRect = ZeRect{0, 0, width - 1, height - 1};
        selector->ArrangeItems();
    }
    int32_t Send(int32_t code, ZePoint point = {}, int32_t key = 0)
    {
        ZeControlMessage m;
        m.code = code;
        // Messages carry window coordinates. Adding the selector's position lets tests give points
        // relative to the selector, the same space as GetItemRect.
        m.x = selector->windowPosition.x + point.x;
        m.y = selector->windowPosition.y + point.y;
        m.key = key;
        const int32_t answer = selector->OnMessage(m);
        // Change events go through the global queue. Running it before returning means that
        // changes is already up to date when a test reads it.
        ZeGlobalEventQueue().Run();
        return answer;
    }
};

TEST(ZeSelector, ABindingOfThreeChoicesShowsThemAndAClickSelectsTheFirst)
{
    StyledScope scope;
    int32_t value = 1;
    auto* binding = new ZeValueBinding_NameList(ZeValueRef<int32_t>(&value), kThree, 3);
    // The last argument asks for cells filled from the binding, so no AddItem call is needed, and
    // the selection starts at the bound value 1.
    SelectorWindow w(scope, binding, true, true);
    ASSERT_EQ(w.selector->GetItemCount(), 3);
    EXPECT_EQ(w.selector->GetItemContent(2).GetText(), ZeString("High"));
    EXPECT_EQ(w.selector->GetItemContent(0).Get()->alignment, 0);
    EXPECT_EQ(w.selector->GetSelection(), 1);
    EXPECT_EQ(w.selector->controlType, 20);
    EXPECT_FALSE(w.selector->flags.captionTextOption);
    w.Arrange(90, 20);
    // 90 pixels shared by three cells make 30 each, so the first spans 0 to 29 and the click at 5
    // falls inside it.
    EXPECT_EQ(w.selector->GetItemRect(0), (ZeRect{0, 0, 29, 19}));
    EXPECT_EQ(w.Send(ZeControlMessage::LeftDown, ZePoint{5, 5}), 1);
    EXPECT_EQ(w.selector->GetSelection(), 0);
    // The click reaches the bound integer as well as the control's own selection.
    EXPECT_EQ(value, 0);
    EXPECT_EQ(w.changes, 1);
    // A click on the selected cell changes nothing and posts nothing.
    w.Send(ZeControlMessage::LeftDown, ZePoint{5, 5});
    EXPECT_EQ(w.changes, 1);
}

// A selector over an integer range without cells (nothing filled from the binding) keeps its
// selection at 0 and lays itself out once: the binding's own index is no reason to do it again.
TEST(ZeSelector, AnIntegerRangeWithoutCellsLaysItselfOutOnce)
{
    StyledScope scope;
    int32_t value = 4;
    // The range has fifteen values, but filling is off, so the selector knows a bound value of 4
    // while it has no cell to show for it.
    SelectorWindow w(scope, new ZeValueBindingInt(ZeValueRef<int32_t>(&value), 1, 15), true, false);
    ASSERT_EQ(w.selector->GetItemCount(), 0);
    (new ZeSideLayout(w.window.get(), 2))->AddControl(w.selector);
    w.window->LayoutWindow();
    // The flag shows that the layout pass has settled. If the selector kept comparing its
    // selection 0 with the binding's index, it would ask for another pass each time.
    ASSERT_TRUE(w.window->flags.layoutLive);
    w.selector->RequestRepaint();
    EXPECT_EQ(w.selector->GetSelection(), 0);
    EXPECT_EQ(value, 4) << "the binding keeps its value";
}

TEST(ZeSelector, TheSelectionIsClampedUnlessFreeValuesAreAllowed)
{
    StyledScope scope;
    struct Case
    {
        const char* name;
        uint8_t options;
        int32_t items;
        int32_t asked;
        int32_t expected;
    };
    // Without free values the selection is held to 0 .. count - 1, so with three cells 7 becomes 2
    // and -4 becomes 0. With no cells that range is empty and the result is 0, not -1.
    for (const Case& c : {Case{"clamped above", 0, 3, 7, 2}, Case{"free", ZeSelector::kFreeValues, 3, 7, 7},
                          Case{"clamped below", 0, 3, -4, 0}, Case{"no cells", 0, 0, 5, 0}})
    {
        SCOPED_TRACE(c.name);
        SelectorWindow w(scope, nullptr, false, false);
        // The option has to be in place before SetSelection, which is where the clamping is
        // decided.
        w.selector->options = c.options;
        w.AddItems(c.items);
        w.selector->SetSelection(c.asked, false);
        EXPECT_EQ(w.selector->GetSelection(), c.expected);
    }
}

TEST(ZeSelector, TheSelectionCanLiveInTheCallersIntAndComeBack)
{
    StyledScope scope;
    SelectorWindow w(scope, nullptr, false, false);
    w.AddItems(4);
    int32_t outside = 2;
    // From here the selection is read from and written to the caller's integer, so the current
    // selection becomes 2 without an index being passed.
    w.selector->SetSelection(ZeValueRef<int32_t>(&outside), false);
    EXPECT_EQ(w.selector->GetSelection(), 2);
    w.selector->SetSelection(3, false);
    EXPECT_EQ(outside, 3);
    // An empty reference returns the selection to the selector's own storage. The later selection
    // of 1 therefore leaves outside at 3.
    w.selector->SetSelection(ZeValueRef<int32_t>(), false);
    w.selector->SetSelection(1, false);
    EXPECT_EQ(outside, 3);
    EXPECT_EQ(w.selector->GetSelection(), 1);
}

TEST(ZeSelector, FiveCellsInAGridOfTwoColumnsFormThreeRows)
{
    StyledScope scope;
    SelectorWindow w(scope, nullptr, false, false);
    w.selector->options = ZeSelector::kGridMode;
    w.selector->columns = 2;
    w.AddItems(5);
    // Five cells in two columns need three rows, the last one half full. Each cell gets 100 / 2 =
    // 50 by 60 / 3 = 20 pixels, and cell 3 goes to row 1, column 1, at (50, 20).
    w.Arrange(100, 60);
    EXPECT_EQ(w.selector->GetItemRect(0), (ZeRect{0, 0, 49, 19}));
    EXPECT_EQ(w.selector->GetItemRect(3), (ZeRect{50, 20, 99, 39}));
    EXPECT_EQ(w.selector->GetItemRect(4), (ZeRect{0, 40, 49, 59}));
    EXPECT_EQ(w.selector->GetResizeFlags(), 3);
    // The point lies in the grid's sixth place, which has no cell, so nothing is hit although it
    // is inside the client rectangle.
    EXPECT_EQ(w.selector->ItemAt(ZePoint{60, 45}), -1);
    EXPECT_EQ(w.selector->ItemAt(ZePoint{10, 45}), 4);
}

TEST(ZeSelector, GroupHeadersStandBeforeAndAfterTheCurrentGroupsCells)
{
    StyledScope scope;
    SelectorWindow w(scope, nullptr, false, false);
    w.AddItems(7);
    // A group is given by the index of its first cell and runs up to the next group: A has cells 0
    // to 2, B has 3 and 4, and C has 5 and 6.
    w.selector->AddGroup(0, ZeContentPtr(ZeString("A"), 24));
    w.selector->AddGroup(3, ZeContentPtr(ZeString("B"), 24));
    w.selector->AddGroup(5, ZeContentPtr(ZeString("C"), 24));
    w.selector->SetSelection(4, false);
    // Only the current group is open. From left to right the row holds header A, header B, cells 3
    // and 4, then header C against the right edge.
    w.Arrange(300, 20);
    EXPECT_EQ(w.selector->GetCurrentGroup(), 1);
    const ZeRect a = w.selector->GetGroupRect(0);
    const ZeRect b = w.selector->GetGroupRect(1);
    const ZeRect c = w.selector->GetGroupRect(2);
    EXPECT_EQ(a.x1, 0);
    EXPECT_EQ(b.x1, a.x2 + 1);
    EXPECT_EQ(c.x2, 299);
    EXPECT_EQ(w.selector->GetItemRect(3).x1, b.x2 + 1);
    EXPECT_EQ(w.selector->GetItemRect(4).x2, c.x1 - 1);
    for (int32_t hidden : {0, 1, 2, 5, 6})
    {
        SCOPED_TRACE(hidden);
        // A hidden cell gets an empty rectangle. As edges are inclusive, an x2 of -1 means a width
        // of zero, and 0 would still be one pixel.
        EXPECT_EQ(w.selector->GetItemRect(hidden), (ZeRect{0, 0, -1, -1}));
    }

    // A click on a header shows that group and leaves the selection.
    w.Send(ZeControlMessage::LeftDown, ZePoint{(c.x1 + c.x2) / 2, 5});
    EXPECT_EQ(w.selector->GetCurrentGroup(), 2);
    EXPECT_EQ(w.selector->GetSelection(), 4);
    EXPECT_EQ(w.changes, 0);
    // Arranging again must not jump back to the selected cell's group, or the group opened by the
    // click would close at the next layout.
    w.Arrange(300, 20);
    EXPECT_EQ(w.selector->GetCurrentGroup(), 2);
    // A new selection brings its group back.
    w.Send(ZeControlMessage::KeyDown, ZePoint{}, 37);
    w.Arrange(300, 20);
    EXPECT_EQ(w.selector->GetSelection(), 3);
    EXPECT_EQ(w.selector->GetCurrentGroup(), 1);
}

TEST(ZeSelector, LeftAndRightStepAndAreTakenAtTheEnds)
{
    StyledScope scope;
    SelectorWindow w(scope, nullptr, false, false);
    w.AddItems(3);
    // At the first cell the key is answered as taken although nothing moves and no event fires.
    EXPECT_EQ(w.Send(ZeControlMessage::KeyDown, ZePoint{}, 37), 1);
    EXPECT_EQ(w.selector->GetSelection(), 0);
    EXPECT_EQ(w.changes, 0);
    w.Send(ZeControlMessage::KeyDown, ZePoint{}, 39);
    w.Send(ZeControlMessage::KeyDown, ZePoint{}, 39);
    EXPECT_EQ(w.Send(ZeControlMessage::KeyDown, ZePoint{}, 39), 1);
    EXPECT_EQ(w.selector->GetSelection(), 2);
    // Three presses to the right go 0, 1, 2 and 2 again, so only two of them count as changes.
    EXPECT_EQ(w.changes, 2);
    // The release is taken as well, so that a press and its release end at the same control.
    EXPECT_EQ(w.Send(ZeControlMessage::KeyUp, ZePoint{}, 39), 1);
}

TEST(ZeSelector, AStoredSelectionIsClampedToTheCellsWithoutAnEvent)
{
    StyledScope scope;
    SelectorWindow w(scope, nullptr, false, false);
    w.AddItems(4);
    ZeXMLElement state;
    // Index 9 is past the last of four cells and is brought down to 3.
    state.SetAttribute(ZeHashedString("selected"), ZeVariant(9));
    w.selector->LoadState(state);
    EXPECT_EQ(w.selector->GetSelection(), 3);
    // An event would only be waiting in the queue at this point, so the queue is run before
    // checking that none arrived.
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(w.changes, 0);
    ZeXMLElement saved;
    EXPECT_TRUE(w.selector->SaveState(saved));
    ASSERT_TRUE(saved.HasAttribute(ZeHashedString("selected")));
    // The clamped index is what gets saved, not the 9 that was loaded.
    EXPECT_EQ(saved.GetAttribute().ToInt(), 3);
}

TEST(ZeSelector, TheLayoutWordMakesOneCellPerItem)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    ZeXMLElement layout;
    // The cells come from the item children in document order, so index 1 is "Two".
    controlstest::Parse(layout, "<window><top><selector id=\"s\"><item>One</item><item>Two</item></selector>"
                                "</top></window>");
    window->LoadProperties(layout);
    auto* s = dynamic_cast<ZeSelector*>(window->FindControl(ZeString("s")));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->GetItemCount(), 2);
    EXPECT_EQ(s->GetItemContent(1).GetText(), ZeString("Two"));
}

TEST(ZeSelector, ARowPaintsTheSelectedCellInTheAccentColour)
{
    StyledScope scope;
    SelectorWindow w(scope, nullptr, false, false);
    ZeXMLElement layout;
    controlstest::Parse(layout, "<window><top/></window>");
    // The top element creates the layout that layouts[0] refers to on the next line, so this must
    // come first.
    w.window->LoadProperties(layout);
    w.window->layouts[0]->AddControl(w.selector);
    w.AddItems(4);
    w.selector->SetSelection(2, false);
    ZeTestShowWindow(scope.system, *w.window);
    scope.system.Frame(w.window.get());
    ZeBitmap* shot = scope.system.GetBackBuffer(w.window.get());
    ASSERT_NE(shot, nullptr);
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("selector-row.png")));
    const ZeRect cell = w.selector->GetItemRect(2);
    const ZeRect other = w.selector->GetItemRect(0);
    // Guards the samples below: a cell that was never laid out has an empty rectangle, and its
    // pixel would say nothing.
    ASSERT_GT(cell.x2, cell.x1);
    const ZePoint origin = w.selector->windowPosition;
    // Sampled beside the label, near the cell's top edge where the gradient has the accent itself.
    const uint32_t* pixels = shot->GetPixels();
    const int32_t stride = shot->GetWidth();
    // Cell rectangles are relative to the selector and the bitmap covers the window, so the
    // selector's position is added before the row is multiplied by the stride.
    const uint32_t selected = pixels[(origin.y + cell.y1) * stride + origin.x + cell.x1 + 1];
    const uint32_t plain = pixels[(origin.y + other.y1) * stride + origin.x + other.x1 + 1];
    EXPECT_NE(selected, plain);
}

// The pointer leaving the selector takes the hover fill of the cell it left with it.
TEST(ZeSelector, TheHoveredCellLosesItsFillWhenThePointerLeaves)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    scope.system.CreateNativeWindow(window.get());
    new ZeLineLayout(window.get(), 1);
    auto* selector = new ZeSelector(window.get(), ZeString("sel"), nullptr, false, false);
    for (int32_t i = 0; i < 3; ++i)
        selector->AddItem(ZeContentPtr(ZeString::FromInteger(i), 24));
    // A second control gives the pointer somewhere to go that is still in the window but outside
    // the selector.
    auto* other = new ZeStatic(window.get(), ZeString("L"), ZeContentPtr(ZeString("label"), 24));
    ZeLayout::GetLastLayout(window.get())->AddControl(selector);
    ZeLayout::GetLastLayout(window.get())->AddControl(other);
    window->minimalClientSize = {160, 10};
    window->ShowWindow();
    scope.system.ProcessMessages();
    // Forces a fresh frame and copies only the selector's own pixels, so changes in the label
    // beside it cannot affect the comparison.
    const auto shoot = [&]
    {
        window->Invalidate();
        scope.system.Frame(window.get());
        const ZeBitmap* shot = scope.system.GetBackBuffer(window.get());
        std::vector<uint32_t> px;
        for (int32_t y = 0; y < selector->size.height; ++y)
            for (int32_t x = 0; x < selector->size.width; ++x)
                px.push_back(shot->GetPixels()[(selector->windowPosition.y + y) * shot->GetWidth() +
                                               selector->windowPosition.x + x]);
        return px;
    };
    const ZeRect cell = selector->GetItemRect(2);
    ASSERT_GT(cell.x2, cell.x1);
    const ZePoint onCell = {selector->windowPosition.x + (cell.x1 + cell.x2) / 2,
                            selector->windowPosition.y + (cell.y1 + cell.y2) / 2};
    const ZePoint off = {other->windowPosition.x + 3, other->windowPosition.y + other->size.height / 2};
    scope.system.PostMouse(window.get(), WM_MOUSEMOVE, off);
    scope.system.ProcessMessages();
    // The reference picture is taken with the pointer already on the label, so the only difference
    // from the next one is the hovered cell.
    const std::vector<uint32_t> plain = shoot();
    scope.system.PostMouse(window.get(), WM_MOUSEMOVE, onCell);
    scope.system.ProcessMessages();
    // The middle cell of the three has no part in this; the pointer was put at the centre of cell
    // 2.
    EXPECT_EQ(selector->GetHover(), 2);
    EXPECT_NE(shoot(), plain);
    scope.system.PostMouse(window.get(), WM_MOUSEMOVE, off);
    scope.system.ProcessMessages();
    EXPECT_EQ(selector->GetHover(), -1);
    // The index alone could be reset while the old fill stayed on screen, so the pixels are
    // compared too, exactly.
    EXPECT_EQ(shoot(), plain);
    window->HideWindow();
}
} // namespace
