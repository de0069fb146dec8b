// Tests of collapsible panels and two-pane splits: toggling relayouts and resizes the window, the saved
// state, splitter cells, Expand buttons living elsewhere, and AddTwoPanes in each of its forms.
#include "controls/panels/ZeCollapsiblePanel.h"

#include "controls/ZeButton.h"
#include "controls/panels/ZeSplitter.h"
#include "graphics/ZeBitmap.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeWindows.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <gtest/gtest.h>

namespace
{
using controlstest::StyledScope;

struct FoldWindow
{
    std::unique_ptr<ZeControl> window;
    ZeCollapsiblePanel* panel = nullptr;
    ZeControl* content = nullptr;

    FoldWindow(StyledScope& scope, const char* title, int32_t orientation)
        : window(scope.MakeWindow("Fold"))
    {
        auto* line = new ZeLineLayout(window.get(), 1);
        // A one-cell splitter stretches, so the window stays resizable while the panel is collapsed.
        auto* fixed = new ZeSplitter(window.get(), ZeString("Fixed"), false);
        fixed->SetGridSize(1, 1);
        auto* cell = new ZePanel(fixed, ZeString("Cell"), true);
        cell->minimalClientSize = {120, 40};
        fixed->SetCell(0, 0, cell);
        line->AddControl(fixed);
        panel = new ZeCollapsiblePanel(window.get(), ZeString("Fold"), ZeString::FromUTF8(title), 2, orientation,
                                       nullptr, nullptr, true, false);
        line->AddControl(panel);
        content = new ZePanel(panel->container, ZeString("Content"), true);
        content->minimalClientSize = {200, 150};
        new ZeLineLayout(panel->container, 1);
        panel->container->layouts[0]->AddControl(content);
        scope.system.CreateNativeWindow(window.get());
        ZeTestShowWindow(scope.system, *window);
    }

    void Toggle(ZeButton* button) const
    {
        ZeControlEventArgs args;
        args.control = button;
        panel->OnToggle(args);
    }
};

TEST(ZeCollapsiblePanel, BuildsAContainerAndTwoButtons)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    auto* panel =
        new ZeCollapsiblePanel(window.get(), ZeString("Tools"), ZeString(), 0, 1, nullptr, nullptr, false, false);
    EXPECT_EQ(panel->container->id.ToUTF8(), "ToolsContainer");
    EXPECT_EQ(panel->overlayControl, panel->container);
    EXPECT_EQ(panel->collapseButton->id.ToUTF8(), "Collapse");
    EXPECT_EQ(panel->expandButton->id.ToUTF8(), "Expand");
    EXPECT_EQ(panel->expandButton->parent, panel);
    EXPECT_EQ(panel->controlType, 0);
    EXPECT_TRUE(panel->horizontalBar);
    EXPECT_FALSE(panel->IsPanelCollapsed());
    EXPECT_EQ(panel->collapseButton->help.ToUTF8(),
              "<name><img icon=collapse> Collapse</name> button minimizes or enlarges the panel to release space for "
              "other editors.");
    EXPECT_EQ(panel->expandButton->help, panel->collapseButton->help);
    // An empty title: both buttons show the sideways icon.
    EXPECT_EQ(panel->collapseButton->GetContentHandle()->Get()->pictureIndex, 32);
    EXPECT_EQ(panel->expandButton->GetContentHandle()->Get()->pictureIndex, 32);
}

TEST(ZeCollapsiblePanel, CollapsingRelayoutsAndShrinksTheWindowAndExpandingGrowsItBack)
{
    StyledScope scope;
    ZeTestTempFolder settings;
    ZeWindows windows(ZeString::FromUTF8(settings.Path() + "/GPU.xml"));
    FoldWindow w(scope, "Details", 3);
    const ZeSize expanded = w.window->size;
    const int32_t contentHeight = w.content->size.height;
    ASSERT_GE(contentHeight, 150);
    int changes = 0;
    int* count = &changes;
    w.panel->ChangeEvent.AddHandler(w.window.get(), [count](ZeControlEventArgs&) { ++*count; });

    w.Toggle(w.panel->collapseButton);
    EXPECT_TRUE(w.panel->IsPanelCollapsed());
    EXPECT_FALSE(w.panel->container->flags.visible);
    EXPECT_FALSE(w.panel->collapseButton->flags.visible);
    EXPECT_TRUE(w.panel->expandButton->flags.visible);
    EXPECT_EQ(w.panel->overlayControl, w.panel->expandButton);
    // The first collapse shrinks the window by the drop of its minimal size.
    EXPECT_LT(w.window->size.height, expanded.height - 100);
    EXPECT_EQ(w.window->size.height, w.window->minimalSize.height);
    EXPECT_LT(w.panel->size.height, 60);
    const ZeSize collapsed = w.window->size;

    w.Toggle(w.panel->expandButton);
    EXPECT_FALSE(w.panel->IsPanelCollapsed());
    EXPECT_TRUE(w.panel->container->flags.visible);
    EXPECT_FALSE(w.panel->expandButton->flags.visible);
    EXPECT_EQ(w.panel->overlayControl, w.panel->container);
    EXPECT_GE(w.window->size.height, expanded.height);
    EXPECT_EQ(w.panel->windowGrowth.height, w.window->size.height - collapsed.height);

    // Once grown, a collapse gives back the recorded growth.
    w.window->SetSize(ZeSize{w.window->size.width + 30, w.window->size.height + 40});
    w.window->LayoutWindow();
    const ZeSize larger = w.window->size;
    w.Toggle(w.panel->collapseButton);
    EXPECT_EQ(w.window->size.height, larger.height - w.panel->windowGrowth.height);

    EXPECT_EQ(changes, 0) << "the change event runs at the next tick";
    windows.OnTimer();
    EXPECT_EQ(changes, 3);
}

TEST(ZeCollapsiblePanel, TheStateIsSavedAndAMissingStateCollapses)
{
    StyledScope scope;
    FoldWindow w(scope, "Details", 3);
    ZeXMLElement state;
    EXPECT_TRUE(w.panel->SaveState(state));
    ASSERT_TRUE(state.HasAttribute("CollapsedState"));
    EXPECT_EQ(state.GetAttribute().ToInt(), 0);

    ZeXMLElement empty;
    w.panel->LoadState(empty);
    EXPECT_TRUE(w.panel->IsPanelCollapsed());
    // Loading writes the state; the layout follows at the next refresh.
    EXPECT_TRUE(w.panel->container->flags.visible);
    w.panel->Actualise();
    EXPECT_FALSE(w.panel->container->flags.visible);

    ZeXMLElement open;
    open.SetAttribute("CollapsedState", ZeVariant(ZeString("0")));
    w.panel->LoadState(open);
    EXPECT_FALSE(w.panel->IsPanelCollapsed());

    // A bound flag of the caller's holds the state.
    bool mine = true;
    w.panel->BindCollapsed(ZeBoolBinding::Outside(&mine));
    EXPECT_TRUE(w.panel->IsPanelCollapsed());
    EXPECT_FALSE(w.panel->container->flags.visible);
    w.panel->ResetState();
    EXPECT_FALSE(mine);
    EXPECT_TRUE(w.panel->container->flags.visible);
}

TEST(ZeCollapsiblePanel, TheRatiosOfBothStatesFollowTheOrientation)
{
    StyledScope scope;
    for (int32_t orientation : {0, 3})
    {
        SCOPED_TRACE(orientation);
        FoldWindow w(scope, "Details", orientation);
        w.panel->options |= 2;
        EXPECT_EQ(w.panel->expandedRatios, (ZePoint{100, 100}));
        EXPECT_EQ(w.panel->collapsedRatios, orientation < 2 ? (ZePoint{0, 100}) : (ZePoint{100, 0}));
        w.Toggle(w.panel->collapseButton);
        EXPECT_EQ(w.panel->layoutRatio, w.panel->collapsedRatios);
        EXPECT_EQ(w.panel->expandButton->layoutRatio, orientation < 2 ? (ZePoint{100, 0}) : (ZePoint{0, 100}));
        EXPECT_EQ(w.panel->expandButton->layoutPlacement, orientation < 2 ? 8 : 1);
        const ZeContent* content = w.panel->expandButton->GetContentHandle()->Get();
        EXPECT_EQ(orientation < 2 ? content->borderY : content->borderX, 8);
        w.Toggle(w.panel->expandButton);
        EXPECT_EQ(w.panel->layoutRatio, w.panel->expandedRatios);
    }
}

TEST(ZeCollapsiblePanel, AnExpandButtonElsewhereStandsInForThePanel)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    auto* line = new ZeLineLayout(window.get(), 0);
    auto* bar = new ZePanel(window.get(), ZeString("Bar"), true);
    auto* panel =
        new ZeCollapsiblePanel(window.get(), ZeString("Fold"), ZeString("Notes"), 2, 3, bar, nullptr, true, false);
    line->AddControl(bar);
    line->AddControl(panel);
    EXPECT_EQ(panel->expandButton->parent, bar);
    scope.system.CreateNativeWindow(window.get());
    ZeTestShowWindow(scope.system, *window);
    panel->BindCollapsed(ZeBoolBinding::Value(true));
    EXPECT_FALSE(panel->flags.visible);
    EXPECT_TRUE(panel->expandButton->flags.visible);
    EXPECT_NE(panel->overlayControl, panel->expandButton);
    // Hidden ancestors hide the Expand button too.
    auto* box = new ZePanel(window.get(), ZeString("Box"), false);
    auto* inner = new ZeCollapsiblePanel(box, ZeString("Inner"), ZeString(), 2, 3, bar, nullptr, false, false);
    box->flags.visible = false;
    inner->BindCollapsed(ZeBoolBinding::Value(true));
    EXPECT_FALSE(inner->expandButton->flags.visible);
}

TEST(ZeCollapsiblePanel, InASplitterCollapsingFixesTheCellToThePanel)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    window->minimalClientSize = {400, 200};
    ZeControl* left = nullptr;
    ZeControl* right = nullptr;
    ZePanel::AddTwoPanes(window.get(), left, right, true, ZeString("Left pane"), ZeString(), true, false);
    auto* splitter = dynamic_cast<ZeSplitter*>(window->FindControl(ZeString("Splitter")));
    ASSERT_NE(splitter, nullptr);
    auto* panel = dynamic_cast<ZeCollapsiblePanel*>(window->FindControl(ZeString("Left")));
    ASSERT_NE(panel, nullptr);
    scope.system.CreateNativeWindow(window.get());
    ZeTestShowWindow(scope.system, *window);
    ASSERT_TRUE(splitter->columns[0].stretchable);
    scope.system.Frame(window.get());
    ASSERT_NE(scope.system.GetBackBuffer(window.get()), nullptr);
    scope.system.GetBackBuffer(window.get())
        ->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("two-panes-expanded.png")));
    panel->BindCollapsed(ZeBoolBinding::Value(true));
    EXPECT_FALSE(splitter->GetCell(0, 0).stretch);
    EXPECT_FALSE(splitter->columns[0].stretchable);
    window->LayoutWindow();
    scope.system.Frame(window.get());
    scope.system.GetBackBuffer(window.get())
        ->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("two-panes-collapsed.png")));
    // The collapsed column keeps the Expand button's width; the other takes the rest.
    EXPECT_LE(static_cast<int32_t>(*splitter->columns[0].size.value), panel->minimalSize.width + 1);
    EXPECT_GT(*splitter->columns[1].size.value, 300.0);
    panel->BindCollapsed(ZeBoolBinding::Value(false));
    EXPECT_TRUE(splitter->columns[0].stretchable);
}

TEST(ZePanel, AddTwoPanesInEachForm)
{
    StyledScope scope;
    struct Case
    {
        const char* name;
        bool splitter;
        const char* leftTitle;
        bool leftCollapsible;
        bool rightCollapsible;
        const char* leftId;
        const char* rightId;
    };
    const Case cases[] = {
        {"plain panes side by side", false, "", false, false, "L", "R"},
        {"plain panes in a splitter", true, "", false, false, "L", "R"},
        {"collapsible panes with titles", false, "Sources", true, true, "Left", "Right"},
        {"a collapsible left pane in a splitter", true, "Sources", true, false, "Left", "R"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
        ZeControl* left = nullptr;
        ZeControl* right = nullptr;
        ZePanel::AddTwoPanes(window.get(), left, right, c.splitter, ZeString::FromUTF8(c.leftTitle),
                             ZeString("Targets"), c.leftCollapsible, c.rightCollapsible);
        ASSERT_NE(left, nullptr);
        ASSERT_NE(right, nullptr);
        ZeControl* leftPane = window->FindControl(ZeString::FromUTF8(c.leftId));
        ZeControl* rightPane = window->FindControl(ZeString::FromUTF8(c.rightId));
        ASSERT_NE(leftPane, nullptr);
        ASSERT_NE(rightPane, nullptr);
        if (c.leftCollapsible)
        {
            auto* panel = dynamic_cast<ZeCollapsiblePanel*>(leftPane);
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(left, panel->container);
            EXPECT_EQ(panel->title.ToUTF8(), c.leftTitle);
            EXPECT_FALSE(panel->horizontalBar);
        }
        else
        {
            EXPECT_EQ(left, leftPane);
            EXPECT_EQ(leftPane->controlType, 0);
        }
        if (!c.rightCollapsible)
        {
            EXPECT_EQ(right, rightPane);
        }
        auto* splitter = dynamic_cast<ZeSplitter*>(window->FindControl(ZeString("Splitter")));
        if (c.splitter)
        {
            ASSERT_NE(splitter, nullptr);
            EXPECT_EQ(window->overlayControl, splitter);
            EXPECT_EQ(splitter->GetColumnCount(), 2);
            EXPECT_EQ(splitter->GetRowCount(), 1);
            EXPECT_EQ(splitter->GetCell(0, 0).control, leftPane);
            EXPECT_EQ(splitter->GetCell(1, 0).control, rightPane);
            EXPECT_EQ(leftPane->parent, splitter);
        }
        else
        {
            EXPECT_EQ(splitter, nullptr);
            ASSERT_EQ(window->layouts.Count(), 1);
            EXPECT_EQ(leftPane->ownerLayout, window->layouts[0]);
            EXPECT_EQ(rightPane->ownerLayout, window->layouts[0]);
        }
        // Both forms lay out with the panes side by side.
        auto* a = new ZePanel(left, ZeString("a"), true);
        a->minimalClientSize = {50, 40};
        new ZeLineLayout(left, 0);
        left->layouts[0]->AddControl(a);
        scope.system.CreateNativeWindow(window.get());
        ZeTestShowWindow(scope.system, *window);
        EXPECT_LT(leftPane->windowPosition.x, rightPane->windowPosition.x);
        EXPECT_GE(left->size.width, 50);
    }
}

TEST(ZePanel, PanelsLeaveTheCursorToTheirParent)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    auto* line = new ZeLineLayout(window.get(), 0);
    auto* framed = new ZePanel(window.get(), ZeString("Framed"), true);
    framed->minimalClientSize = {80, 40};
    line->AddControl(framed);
    scope.system.CreateNativeWindow(window.get());
    ZeTestShowWindow(scope.system, *window);
    EXPECT_TRUE(framed->flags.transparent);
    // At the window's right edge the window's resize cursor shows through the panel.
    const ZePoint edge{framed->size.width - 1, framed->size.height / 2};
    const ZePoint inWindow{framed->position.x + edge.x, framed->position.y + edge.y};
    EXPECT_EQ(framed->GetHitTestCode(edge, nullptr), window->GetHitTestCode(inWindow, nullptr));
}
} // namespace
