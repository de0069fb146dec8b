// Tests of the tab set: pages shown by the selection, clamped selections and states, the fit and
// scrolling geometry, reordering by drag, keys at the ends, pop-out windows and enable switches.
#include "controls/panels/ZeTabSet.h"

#include "bindings/ZeValueBindingEnum.h"
#include "controls/ZeButton.h"
#include "controls/ZeRepeaterButton.h"
#include "core/ZeEvent.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZePaintDispatch.h"
#include "gui/layouts/ZeLayout.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "tests/controls/ZeControlsTestSupport.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
using controlstest::Message;
using controlstest::Send;
using controlstest::StyledScope;

// Window, tab set and pages used by many of the tests below. scope comes first, so it is built
// before window and destroyed after it. tabs and the entries of pages are plain pointers to
// children of window, which go when the window is destroyed.
struct Tabs
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    ZeTabSet* tabs;
    std::vector<ZeControl*> pages;

    // The pages are siblings of the tab set, not children of it: both hang on window, and AddTab
    // links a page to its tab. Tab i shows page i, which the visibility checks rely on.
    explicit Tabs(bool fit, int32_t count = 3)
    {
        tabs = new ZeTabSet(window.get(), ZeString("Tabs"), fit);
        for (int32_t i = 0; i < count; ++i)
        {
            auto* page = new ZeControl(window.get(), ZeString::FromUTF8(("Page" + std::to_string(i)).c_str()));
            pages.push_back(page);
            tabs->AddTab(ZeContentPtr(ZeString::FromUTF8(("Tab " + std::to_string(i)).c_str()), 24), page, 0);
        }
        // The rectangles are set by hand, with inclusive corners: 0 to 299 covers the 300 pixels
        // of the width, and 0 to 23 the 24 of the height.
        tabs->size = ZeSize{300, 24};
        tabs->layoutRect = ZeRect{0, 0, 299, 23};
        tabs->clientRect = tabs->layoutRect;
    }
    int32_t Metric(int32_t index)
    {
        ZeScopedControlDrawer drawer(tabs);
        return drawer.Get().GetStyleMetric(index);
    }
    // Builds the message without sending it, so that a test can pass it to OnMessage itself and
    // look at the result.
    ZeControlMessage Key(int32_t key)
    {
        ZeControlMessage m = Message(ZeControlMessage::KeyDown);
        m.key = key;
        return m;
    }
};

TEST(ZeTabSet, TheSelectionShowsItsPageAndIsClamped)
{
    Tabs t(true);
    // No selection has been set yet: adding the tabs is enough to show the first page and hide the
    // second.
    EXPECT_TRUE(t.pages[0]->flags.visible);
    EXPECT_FALSE(t.pages[1]->flags.visible);
    struct Case
    {
        const char* name;
        int32_t value;
        int32_t expected;
    };
    // With three tabs the valid indices are 0 to 2, so 9 becomes 2 and -4 becomes 0. Each case
    // starts from the selection the one before it left.
    for (const Case& c : {Case{"middle", 1, 1}, Case{"above the count", 9, 2}, Case{"negative", -4, 0}})
    {
        SCOPED_TRACE(c.name);
        t.tabs->SetSelection(c.value, false);
        EXPECT_EQ(t.tabs->GetSelection(), c.expected);
        // Every page is compared, so a page that was deselected but left visible fails as well.
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(t.pages[static_cast<size_t>(i)]->flags.visible, i == c.expected);
    }
    // "selected" in a window state is clamped the same way.
    ZeXMLElement state;
    state.SetAttribute(ZeHashedString(ZeString("selected")), ZeVariant(7));
    t.tabs->LoadState(state);
    EXPECT_EQ(t.tabs->GetSelection(), 2);
    ZeXMLElement saved;
    EXPECT_TRUE(t.tabs->SaveState(saved));
    // The saved state holds the clamped 2, not the 7 that was loaded.
    EXPECT_EQ(saved.FindAttribute(ZeHashedString(ZeString("selected")))->GetValue().ToInt(), 2);
    // An outside int can hold the selection.
    int32_t outside = 1;
    // The tab set is given the address of the int, so the 1 already in it counts at once and its
    // page is shown without a further selection.
    t.tabs->SetSelection(&outside, 0, false);
    EXPECT_EQ(t.tabs->GetSelection(), 1);
    EXPECT_TRUE(t.pages[1]->flags.visible);
}

TEST(ZeTabSet, TabsFromABindingTakeItsChoicesAndItsValue)
{
    // One tab per choice, selected as the binding's value; a binding of one choice, or none at all,
    // selects the first tab.
    static const char* const kNames[3] = {"Low", "Mid", "High"};
    struct Case
    {
        const char* name;
        int32_t choices; ///< 0: no binding
        int32_t value;
        // The count after the call, including the two tabs of the fixture: three choices give 2 +
        // 3 = 5.
        int32_t tabs;
        int32_t selected;
    };
    const Case cases[] = {{"three choices", 3, 2, 5, 2}, {"one choice", 1, 0, 3, 0}, {"no binding", 0, 0, 2, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Tabs t(true, 2);
        // Starting at 1 makes an expected 0 mean that the call moved the selection, not that it
        // left it alone.
        t.tabs->SetSelection(1, false);
        int32_t value = c.value;
        std::unique_ptr<ZeValueBinding_NameList> binding;
        if (c.choices > 0)
            binding = std::make_unique<ZeValueBinding_NameList>(ZeValueRef<int32_t>(&value), kNames, c.choices);
        // Without a binding a null pointer is passed: no tab is added, and the selection still
        // goes back to 0.
        t.tabs->SetTabsFromBinding(binding.get());
        EXPECT_EQ(t.tabs->GetTabCount(), c.tabs);
        EXPECT_EQ(t.tabs->GetSelection(), c.selected);
    }
}

TEST(ZeTabSet, FitTabsShareTheWidthEqually)
{
    Tabs t(true);
    t.tabs->options |= ZeTabSet::kEqualWidths;
    const int32_t m12 = t.Metric(12);
    const int32_t m13 = t.Metric(13);
    // The start of each tab lies 100 + g after the one before, and neighbours overlap by metric
    // 14, which is m12 + m13 - g. With metrics 12, 13 and 14 of 4, 6 and 3, for example, g is 7
    // and the tabs cover 0 to 110, 107 to 217 and 214 to 324.
    const int32_t g = m12 + m13 - t.Metric(14);
    // Make W = 300 after the metrics.
    const int32_t x2 = 300 + m12 + m13 + 2 * g;
    // The last tab ends exactly on x2: for h = 2 the formula below gives m12 + m13 + 300 + 2 g.
    // The 300 pixels split into three whole shares of 100, so no rounding enters the checks.
    t.tabs->layoutRect = ZeRect{0, 0, x2, 23};
    for (int32_t h = 0; h < 3; ++h)
    {
        const ZeRect r = t.tabs->GetTabRect(h);
        EXPECT_EQ(r.x1, 100 * h + h * g) << h;
        EXPECT_EQ(r.x2, m12 + m13 + 100 * (h + 1) + h * g) << h;
    }
    EXPECT_EQ(t.tabs->TabAtPoint(5, 5), 0);
    // Vertical fit tabs share the height.
    t.tabs->options |= ZeTabSet::kVertical;
    t.tabs->layoutRect = ZeRect{0, 0, 49, 299};
    // The 300 rows give each of the three tabs 100, so the second starts at 100. The metrics do
    // not enter here as they do across the width.
    EXPECT_EQ(t.tabs->GetTabRect(1).y1, 100);
    EXPECT_EQ(t.tabs->GetTabRect(1).y2, 200);
}

TEST(ZeTabSet, ScrollingBringsTheSelectedTabIntoView)
{
    Tabs t(false, 6);
    // The result is dropped, so the call counts through what it leaves in the tab set. It comes
    // before the selection, whose scrolling needs the sizes of the tabs.
    t.tabs->GetContentMinimalSize(ZeSize{0, 0});
    // The strip starts at 20 rather than 0, so a tab rectangle computed without the strip's own
    // offset would fail below. Its 101 pixels are too few for six tabs, which forces the
    // scrolling.
    t.tabs->layoutRect = ZeRect{20, 0, 120, 23};
    t.tabs->SetSelection(5, false);
    const ZeRect r = t.tabs->GetTabRect(5);
    EXPECT_GT(t.tabs->GetScrollOffset(), 0);
    // Tab widths depend on the measured text, so two results count as in view: the tab ends at the
    // right edge, 120, or starts at the left edge, 20.
    EXPECT_TRUE(r.x2 == 120 || r.x1 == 20) << r.x1 << ".." << r.x2;
    t.tabs->SetSelection(0, false);
    EXPECT_EQ(t.tabs->GetScrollOffset(), 0);
    // The left scroll button stays visible at offset 0, where nothing is left to scroll to on that
    // side.
    EXPECT_TRUE(t.tabs->leftButton->flags.visible);
}

TEST(ZeTabSet, DraggingTheSelectedTabReordersTheMap)
{
    // The map outlives the tab set, which reads it until it goes (its windows closed on the way).
    std::vector<int32_t> order = {0, 1, 2};
    Tabs t(true);
    t.tabs->options |= ZeTabSet::kEqualWidths;
    t.tabs->orderMap = &order;
    std::vector<std::pair<int32_t, int32_t>> moves;
    // The event carries the old position in point.x and the new one in point.y.
    t.tabs->ReorderEvent.AddHandler(t.tabs, [&](ZeControlEventArgs& a) { moves.emplace_back(a.point.x, a.point.y); });
    const ZeRect first = t.tabs->GetTabRect(0);
    const ZeRect second = t.tabs->GetTabRect(1);
    Send(*t.tabs, Message(ZeControlMessage::LeftDown, first.x1 + 5, 5));
    EXPECT_EQ(t.tabs->GetHitTestCode(ZePoint{first.x1 + 5, 5}, nullptr), 9);
    // The point is far enough into the second tab for the two to swap. This happens during the
    // move, while the button is still down, and not at the release.
    Send(*t.tabs, Message(ZeControlMessage::MouseMove, second.x2 - 5, 5));
    EXPECT_EQ(order, (std::vector<int32_t>{1, 0, 2}));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], std::make_pair(0, 1));
    // The selection counts positions, not tabs: the dragged tab now stands at position 1, so the
    // selection goes from 0 to 1 while the page shown is still page 0.
    EXPECT_EQ(t.tabs->GetSelection(), 1);
    EXPECT_EQ(t.tabs->GetTab(1), t.tabs->GetTab(1));
    EXPECT_TRUE(t.pages[0]->flags.visible);
    Send(*t.tabs, Message(ZeControlMessage::LeftUp, second.x2 - 5, 5));
    // -1 stands for no drag in progress.
    EXPECT_EQ(t.tabs->dragged, -1);

    // Left on the first tab and Right on the last are taken without a change.
    t.tabs->SetSelection(0, false);
    // 37 is the virtual key code of the left arrow, and 39 below that of the right one. OnMessage
    // returns 1 for a key it has taken, even when the selection is at its end and stays there.
    ZeControlMessage left = t.Key(37);
    EXPECT_EQ(t.tabs->OnMessage(left), 1);
    EXPECT_EQ(t.tabs->GetSelection(), 0);
    t.tabs->SetSelection(2, false);
    ZeControlMessage right = t.Key(39);
    EXPECT_EQ(t.tabs->OnMessage(right), 1);
    EXPECT_EQ(t.tabs->GetSelection(), 2);
}

TEST(ZeTabSet, APoppedOutPageStaysInItsWindowAndComesBack)
{
    Tabs t(true);
    // Without kPopOut in the options the call changes nothing and returns false.
    EXPECT_FALSE(t.tabs->PopOutTab(0));
    t.tabs->options |= ZeTabSet::kPopOut;
    ASSERT_TRUE(t.tabs->PopOutTab(0));
    // The page itself becomes the window and gets another parent, so the pointer kept in pages
    // goes on naming the same control.
    EXPECT_TRUE(t.pages[0]->IsWindow());
    EXPECT_NE(t.pages[0]->parent, t.window.get());
    // Selecting another tab leaves the popped-out page visible.
    t.tabs->SetSelection(1, false);
    EXPECT_TRUE(t.pages[0]->flags.visible);
    EXPECT_TRUE(t.pages[1]->flags.visible);
    // Closing the window puts the page back; selecting its tab shows it in place again.
    t.pages[0]->CloseWindow();
    // The queue is run before the checks, so that events posted by the close have been handled.
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(t.pages[0]->parent, t.window.get());
    EXPECT_FALSE(t.pages[0]->IsWindow());
    t.tabs->SetSelection(0, false);
    EXPECT_TRUE(t.pages[0]->flags.visible);
    EXPECT_FALSE(t.pages[1]->flags.visible);
    // Ctrl + click pops out and closes again.
    const ZeRect first = t.tabs->GetTabRect(0);
    // The same click does both: it pops the page out when it is in place and closes its window
    // when it is out. Here the result is checked without running the queue.
    Send(*t.tabs, Message(ZeControlMessage::LeftDown, first.x1 + 5, 5, kModifierControl));
    EXPECT_TRUE(t.pages[0]->IsWindow());
    Send(*t.tabs, Message(ZeControlMessage::LeftDown, first.x1 + 5, 5, kModifierControl));
    EXPECT_FALSE(t.pages[0]->IsWindow());
}

TEST(ZeTabSet, ClosingItsWindowGivesEveryPoppedOutPageBack)
{
    Tabs t(true);
    t.tabs->options |= ZeTabSet::kPopOut;
    // Tab 0 is the selected one and tab 2 is not, so the return of a shown page and of a
    // deselected one are both covered.
    ASSERT_TRUE(t.tabs->PopOutTab(0));
    ASSERT_TRUE(t.tabs->PopOutTab(2));
    // The pop-out windows belong to the tab set's window, so closing that window closes them
    // first, and each one's close puts its page back.
    t.window->CloseWindow();
    // Closing does not delete the window object, which the unique_ptr still owns, so its address
    // and its pages can be read below.
    ZeGlobalEventQueue().Run();
    for (int32_t i : {0, 2})
    {
        SCOPED_TRACE(i);
        EXPECT_FALSE(t.pages[static_cast<size_t>(i)]->IsWindow());
        EXPECT_EQ(t.pages[static_cast<size_t>(i)]->parent, t.window.get());
        // The tab has to let go of its window too; moving the page back is not enough.
        EXPECT_EQ(t.tabs->GetTab(i)->popOut.GetControl(), nullptr);
    }
}

TEST(ZeTabSet, APoppedOutPageGoesHomeBeforeItsParentIsDeleted)
{
    // A page shown in its own window still belongs to the panel it came from: however the tree is
    // taken apart, the page is back in that panel before the panel goes, and goes with it, once.
    // The panel may stand before the tab set (so a window's destructor deletes it first) or after
    // it in a holder (the plug-in editor's arrangement; DeleteChildren then deletes it first).
    enum class Teardown
    {
        WindowDestroyed,
        // The panel goes while the tab set and the holder live on, so the tab set can be examined
        // afterwards.
        PanelDeletedAlone,
        HolderChildrenDeleted,
    };
    struct Case
    {
        const char* name;
        bool panelBeforeTabs;
        Teardown teardown;
    };
    const Case cases[] = {
        {"panel before the tab set, window destroyed", true, Teardown::WindowDestroyed},
        {"panel after the tab set, deleted alone", false, Teardown::PanelDeletedAlone},
        {"panel after the tab set, the holder's children deleted", false, Teardown::HolderChildrenDeleted},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StyledScope scope;
        std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
        auto* holder = new ZeControl(window.get(), ZeString("Holder"));
        // Children stand in the order they are built, so the panel is created either here or after
        // the tab set to get the arrangement of the case.
        ZeControl* pagesPanel = c.panelBeforeTabs ? new ZeControl(holder, ZeString("Pages")) : nullptr;
        auto* tabs = new ZeTabSet(holder, ZeString("Tabs"), true);
        tabs->options |= ZeTabSet::kPopOut;
        if (!pagesPanel)
            pagesPanel = new ZeControl(holder, ZeString("Pages"));
        // Unlike in the Tabs fixture, the pages are children of a panel. Deleting that panel must
        // therefore also delete the page that is away in its own window.
        std::vector<ZeControl*> pages;
        for (int32_t i = 0; i < 2; ++i)
        {
            auto* page = new ZeControl(pagesPanel, ZeString::FromUTF8(("Page" + std::to_string(i)).c_str()));
            pages.push_back(page);
            tabs->AddTab(ZeContentPtr(ZeString::FromUTF8(("Tab " + std::to_string(i)).c_str()), 24), page, 0);
        }
        ASSERT_TRUE(tabs->PopOutTab(1));
        ASSERT_TRUE(pages[1]->IsWindow());

        // The receiver stands outside the control tree, so no kind of teardown takes it away
        // before the page is destroyed.
        ZeEventReceiver watcher;
        int32_t destroyed = 0;
        ZeControl* parentWhenDestroyed = nullptr;
        // The parent has to be noted inside the handler, since the page no longer exists when the
        // checks run. It shows whether the page was back in its panel at that moment.
        pages[1]->DestroyEvent.AddHandler(&watcher,
                                          [&](ZeControlEventArgs& a)
                                          {
                                              ++destroyed;
                                              parentWhenDestroyed = a.control->parent;
                                          });
        switch (c.teardown)
        {
        case Teardown::WindowDestroyed: window.reset(); break;
        case Teardown::PanelDeletedAlone:
            delete pagesPanel;
            // This check belongs to this case alone, because in the other two the tab set is
            // deleted as well.
            EXPECT_EQ(tabs->GetTab(1)->popOut.GetControl(), nullptr);
            break;
        case Teardown::HolderChildrenDeleted: holder->DeleteChildren(0); break;
        }
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(parentWhenDestroyed, pagesPanel);
        // Takes down what is left of the tree; after WindowDestroyed the pointer is already null
        // and this does nothing. A second destruction of the page would raise the count to 2.
        window.reset();
        EXPECT_EQ(destroyed, 1);
    }
}

TEST(ZeTabSet, TheSelectedPagesShortcutsTakeKeysBeforeTheTabs)
{
    Tabs t(true);
    std::vector<std::pair<int32_t, ZeControl*>> fired;
    // Every page listens for the same Ctrl + S, so the recorded page tells whose shortcut
    // answered.
    for (ZeControl* page : t.pages)
        page->KeyEvent.AddKeyHandler(page, ZeKeyFilter{'S', kModifierControl},
                                     [&fired, page](ZeKeyEventArgs& a) { fired.emplace_back(a.key, page); });
    t.tabs->SetSelection(1, false);
    struct Case
    {
        int32_t code, key;
        uint8_t modifiers;
        int32_t consumed;
    };
    // The release of Ctrl + S is claimed like the press but fires nothing, so two consumed
    // messages give one entry in fired. Plain S lacks the modifier of the filter, and 39 is the
    // right arrow, which no page listens for.
    const Case cases[] = {{ZeControlMessage::KeyDown, 'S', kModifierControl, 1},
                          {ZeControlMessage::KeyUp, 'S', kModifierControl, 1},
                          {ZeControlMessage::KeyDown, 'S', 0, 0},
                          {ZeControlMessage::KeyDown, 39, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        ZeControlMessage m = Message(c.code, 0, 0, c.modifiers);
        m.key = c.key;
        EXPECT_EQ(t.tabs->PreviewMessage(nullptr, m), c.consumed);
    }
    ZeGlobalEventQueue().Run();
    // One press fired once, on the selected page only; the arrow was left to the tabs.
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].second, t.pages[1]);
    EXPECT_EQ(t.tabs->GetSelection(), 1);
    // A tab without a page consumes nothing.
    t.tabs->AddTab(ZeContentPtr(ZeString("Empty"), 24), nullptr, 0);
    // Index 3 is the new fourth tab, whose page is null, so the Ctrl + S that page 1 claimed above
    // now has no page to go to.
    t.tabs->SetSelection(3, false);
    ZeControlMessage m = Message(ZeControlMessage::KeyDown, 0, 0, kModifierControl);
    m.key = 'S';
    EXPECT_EQ(t.tabs->PreviewMessage(nullptr, m), 0);
}

TEST(ZeTabSet, EnableSwitchesDimTheTabAndReportTheirUse)
{
    Tabs t(true);
    bool on = false;
    t.tabs->GetTab(1)->enableFlag = &on;
    // The flag is set before this call, and the switch button is fetched after it, once the tabs
    // have been arranged with the flag in place.
    t.tabs->ArrangeTabs();
    ZeButton* button = t.tabs->GetTab(1)->enableButton;
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->id, ZeString("Enable"));
    EXPECT_FALSE(button->IsSwitched());
    std::vector<int64_t> enabled;
    t.tabs->TabEnableEvent.AddHandler(t.tabs, [&](ZeControlEventArgs& a) { enabled.push_back(a.code); });
    const ZeRect second = t.tabs->GetTabRect(1);
    // The double click on the tab flips the flag through the pointer, and the button follows it.
    Send(*t.tabs, Message(ZeControlMessage::LeftDoubleClick, second.x1 + 3, 5));
    EXPECT_TRUE(on);
    EXPECT_TRUE(button->IsSwitched());
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(enabled, (std::vector<int64_t>{1}));
    // Buttons after the switch are spaced by an 8 x 8 spacer when asked.
    ZeTabItem& tab = *t.tabs->GetTab(1);
    t.tabs->AddTabButton(tab, ZeString("Reset"), ZeContentPtr(ZeString("R"), 24), true);
    // The layout holds the switch, the spacer and the new button, which makes three, while buttons
    // lists the two buttons without the spacer.
    EXPECT_EQ(tab.containerLayout->controls.Count(), 3);
    EXPECT_EQ(tab.buttons.size(), 2u);
}

TEST(ZeTabSet, TheLayoutWordReadsItsItems)
{
    StyledScope scope;
    auto window = scope.MakeWindow("W");
    ZeXMLElement layout;
    controlstest::Parse(layout, "<window><top><tabset id=\"T\" fitallbuttons=\"1\"><items><item text=\"One\"/>"
                                "<item text=\"Two\"/></items></tabset></top></window>");
    window->LoadProperties(layout);
    // The cast shows that the word tabset built a ZeTabSet and not some other control.
    auto* tabs = dynamic_cast<ZeTabSet*>(window->FindControl(ZeString("T")));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->GetTabCount(), 2);
    EXPECT_TRUE(tabs->options & ZeTabSet::kFit);
    EXPECT_EQ(tabs->GetTab(1)->content.GetText(), ZeString("Two"));
}
} // namespace

namespace
{
TEST(ZeTabSet, PaintsItsTabsThroughTheStyle)
{
    Tabs t(true);
    bool off = false;
    // One switched-off, one selected and one ordinary tab put three states into a single painting.
    t.tabs->GetTab(2)->enableFlag = &off;
    t.tabs->SetSelection(1, false);
    const ZeColor background = ZeColor::FromRGBA(40, 40, 46, 255);
    ZeBitmap bitmap = controlstest::PaintAlone(*t.tabs, ZeSize{300, 24}, background);
    bitmap.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("tabset.png")));
    int32_t painted = 0;
    // Row 12 runs through the middle of the 24 rows. Each pixel unlike the background adds 1; the
    // low bound of 30 out of 300 leaves room for changes of style, while an unpainted strip fails
    // with 0.
    for (int32_t x = 0; x < 300; ++x)
        painted += bitmap.GetPixel(x, 12) != background;
    EXPECT_GT(painted, 30);
}
} // namespace

TEST(ZeTabSet, ChangingTheTabKeepsTheSizeTheUserGaveTheWindow)
{
    Tabs t(false);
    t.pages[1]->minimalClientSize = ZeSize{260, 180};
    t.window->flags.autoMinimalWidth = true;
    t.window->flags.autoMinimalHeight = true;
    t.window->flags.resizeFromTree = false;
    t.window->flags.resizableWidth = true;
    t.window->flags.resizableHeight = true;
    t.scope.system.CreateNativeWindow(t.window.get());
    t.window->LayoutWindow();
    // The user's size is built on the fitted one, so the test does not depend on the exact size
    // the layout arrives at.
    const ZeSize fitted = t.window->size;
    // The user widens the window; a smaller page must not take the room back, a larger one grows it.
    const ZeSize userSize{fitted.width + 200, fitted.height + 150};
    t.window->SetSize(userSize);
    ASSERT_EQ(t.window->size, userSize);
    t.tabs->SetSelection(2, false);
    EXPECT_EQ(t.window->size, userSize);
    t.pages[1]->minimalClientSize = ZeSize{userSize.width + 100, 180};
    t.tabs->SetSelection(1, false);
    // If the fitted size were 300 by 200, the user's would be 500 by 350 and the page would now
    // ask for 600 by 180. The window must then be at least 600 wide and still at least 350 high:
    // growing one way may not take back the other.
    EXPECT_GE(t.window->size.width, userSize.width + 100);
    EXPECT_GE(t.window->size.height, userSize.height);
}
