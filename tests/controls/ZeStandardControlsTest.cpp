// Tests of the standard controls library: the built-in demonstration window built from its layout
// file, its rectangles and its look painted with the built-in style; and what the library installs
// for the control tree: the style's caption test behind window moves, the style's resize factor
// behind stored window sizes and the right-click help menu.
#include "ZeControlsTestSupport.h"
#include "bindings/ZeValueBinding.h"
#include "controls/ZeButton.h"
#include "controls/ZeColorSelectButton.h"
#include "controls/menus/ZeMenu.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeTracker.h"
#include "controls/values/ZeValueButton.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeSTMLDocument.h"
#include "gui/ZeGuiModule.h"
#include "gui/ZeStyledControlDrawer.h"
#include "gui/windowing/ZeWindows.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "style/ZeVellumar.h"
#include "tests/support/ZeTestWindows.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
using controlstest::StyledScope;

// The rectangle of a control in its window's coordinates (inclusive).
ZeRect WindowRect(const ZeControl& c)
{
    const ZeSize s = c.GetShownSize();
    return ZeRect{c.windowPosition.x, c.windowPosition.y, c.windowPosition.x + s.width - 1,
                  c.windowPosition.y + s.height - 1};
}

bool Inside(const ZeRect& inner, const ZeRect& outer)
{
    return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;
}

bool Overlap(const ZeRect& a, const ZeRect& b)
{
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

TEST(ZeStandardControls, TheDemonstrationWindowBuildsFromItsLayoutFile)
{
    StyledScope scope;
    const ZeString name("layoutdemowindow");
    ASSERT_TRUE(ZeResourceLibrary::BuiltIn().HasResource(name));
    ZeXMLElement layout;
    layout.LoadFromStream(ZeResourceLibrary::BuiltIn().GetResource(name).GetStream());
    std::unique_ptr<ZeControl> window = scope.MakeWindow("DemoWindow");
    window->LoadProperties(layout);
    EXPECT_EQ(window->GetCaption(), ZeString("Demonstration window"));
    EXPECT_FALSE(window->flags.autoSaveState);

    // Three collapsable panels side by side in the top strip.
    ZeArray<ZePanel*> panels;
    for (ZeControl* c : window->children)
        if (auto* p = dynamic_cast<ZePanel*>(c))
            panels.Add(p);
    ASSERT_EQ(panels.Count(), 3);
    EXPECT_EQ(panels[0]->GetCaption(), ZeString("Sliders"));
    EXPECT_EQ(panels[1]->GetCaption(), ZeString("Knobs"));
    EXPECT_EQ(panels[2]->GetCaption(), ZeString("Value buttons"));
    for (ZePanel* p : panels)
        EXPECT_TRUE(p->flags.collapsable);

    // Every value control is bound by its "value" element.
    const char* trackers[] = {"Volume", "Panorama", "Percents", "Frequency"};
    for (const char* id : trackers)
    {
        SCOPED_TRACE(id);
        auto* t = dynamic_cast<ZeTracker*>(window->FindControl(ZeString::FromUTF8(id)));
        ASSERT_NE(t, nullptr);
        EXPECT_NE(t->binding, nullptr);
    }
    auto* volume = dynamic_cast<ZeTracker*>(window->FindControl(ZeString("Volume")));
    EXPECT_NEAR(volume->GetNormalizedValue(false), volume->binding->ValueToNormalized(0.7), 1e-12);
    auto* cutoff = dynamic_cast<ZeKnob*>(window->FindControl(ZeString("Cutoff")));
    ASSERT_NE(cutoff, nullptr);
    EXPECT_EQ(cutoff->controlType, 13);
    auto* steps = dynamic_cast<ZeValueButton*>(window->FindControl(ZeString("ButtonSteps")));
    ASSERT_NE(steps, nullptr);
    EXPECT_EQ(steps->unitsPerStep, 200);

    window->LayoutWindow();
    const ZeRect whole = WindowRect(*window);
    ZeRect previous{-1, 0, -1, 0};
    for (ZePanel* p : panels)
    {
        const ZeRect r = WindowRect(*p);
        EXPECT_TRUE(Inside(r, whole));
        EXPECT_GT(r.x1, previous.x2);
        EXPECT_EQ(r.y1, WindowRect(*panels[0]).y1);
        EXPECT_GT(r.GetWidth(), 0);
        previous = r;
        // The children of a panel lie inside it and do not overlap one another.
        // (The caption row the style adds belongs to the frame, not to the content.)
        for (int32_t a = 0; a < p->children.Count(); ++a)
        {
            if (p->children[a]->id == ZeString("CaptionPanel"))
                continue;
            const ZeRect ra = WindowRect(*p->children[a]);
            EXPECT_GT(ra.GetWidth(), 0) << p->children[a]->id.ToUTF8();
            EXPECT_GT(ra.GetHeight(), 0) << p->children[a]->id.ToUTF8();
            EXPECT_TRUE(Inside(ra, r)) << p->children[a]->id.ToUTF8();
            for (int32_t b = a + 1; b < p->children.Count(); ++b)
                EXPECT_FALSE(Overlap(ra, WindowRect(*p->children[b])))
                    << p->children[a]->id.ToUTF8() << " and " << p->children[b]->id.ToUTF8();
        }
    }
    // The trackers share the grid's second column: one left edge, one width, rows downwards, each
    // right of its label.
    const ZeRect first = WindowRect(*volume);
    int32_t lastTop = -1;
    for (const char* id : trackers)
    {
        SCOPED_TRACE(id);
        ZeControl* t = window->FindControl(ZeString::FromUTF8(id));
        const ZeRect r = WindowRect(*t);
        EXPECT_EQ(r.x1, first.x1);
        EXPECT_EQ(r.x2, first.x2);
        EXPECT_GT(r.y1, lastTop);
        lastTop = r.y1;
        int32_t index = 0;
        while (t->parent->children[index] != t)
            ++index;
        ASSERT_GT(index, 0);
        const ZeRect label = WindowRect(*t->parent->children[index - 1]);
        EXPECT_LT(label.x2, r.x1);
        EXPECT_TRUE(Overlap(ZeRect{0, label.y1, 10000, label.y2}, r)); // the same row
    }
    // The buttons come below the grid.
    EXPECT_GT(WindowRect(*window->FindControl(ZeString("Ok"))).y1, lastTop);

    scope.system.CreateNativeWindow(window.get());
    ZeTestShowWindow(scope.system, *window);
    scope.system.Frame(window.get());
    ZeBitmap* shot = scope.system.GetBackBuffer(window.get());
    ASSERT_NE(shot, nullptr);
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("demo-window.png")));
}

TEST(ZeStandardControls, InstallTheStyleCaptionTestAndResizeFactor)
{
    StyledScope scope;
    ASSERT_NE(ZeWindows::s_styleCaptionHit, nullptr);
    ASSERT_NE(ZeWindows::s_styleResizeFactor, nullptr);
    EXPECT_DOUBLE_EQ(ZeWindows::s_styleResizeFactor(scope.style.get()), scope.style->GetResizeFactor());
    // Not a style: the neutral answers.
    ZeControl loose{&scope.root, ZeString("L")};
    EXPECT_DOUBLE_EQ(ZeWindows::s_styleResizeFactor(nullptr), 1.0);
    EXPECT_FALSE(ZeWindows::s_styleCaptionHit(nullptr, &loose, ZePoint{1, 1}));
}

TEST(ZeStandardControls, ControlsTurnStyleUnitsIntoPixelsByTheStylesResizeFactor)
{
    StyledScope scope;
    struct Case
    {
        double resize;
        int32_t length;
        int32_t scaled;
        ZeSize client; // the minimal client size of 100 x 40 style units, in pixels
    };
    // Halves round to even; a factor within 0.01 of 1 scales nothing.
    const Case cases[] = {{1.0, 100, 100, {100, 40}}, {1.005, 100, 100, {100, 40}}, {1.01, 100, 101, {101, 40}},
                          {1.5, 3, 4, {150, 60}},     {1.5, 5, 8, {150, 60}},       {0.8, 32, 26, {80, 32}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.resize) + " x " + std::to_string(c.length));
        // The style's own "Resize" setting, as its configuration sets it.
        scope.style->GetDefinition().GetIndex().SetAttribute(ZeHashedString(ZeString("Resize")), ZeVariant(c.resize));
        scope.style->PrepareElements(nullptr);
        ASSERT_DOUBLE_EQ(scope.style->GetResizeFactor(), c.resize);
        std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
        auto* box = new ZeControl(window.get(), ZeString("Box"));
        box->minimalClientSize = ZeSize{100, 40};
        EXPECT_EQ(box->ScaleWidth(c.length), c.scaled);
        EXPECT_EQ(box->ScaleHeight(c.length), c.scaled);
        // The drawer that paints the box scales its lengths the same way.
        ZeStyledControlDrawer drawer(box, box->GetPaintState());
        EXPECT_EQ(drawer.ScaleX(c.length), c.scaled);
        EXPECT_EQ(drawer.ScaleY(c.length), c.scaled);
        // The same kind of control without a minimal client size: the frame the style gives it.
        auto* frame = new ZeControl(window.get(), ZeString("Frame"));
        window->LayoutWindow();
        EXPECT_EQ(box->minimalSize.width - frame->minimalSize.width, c.client.width);
        EXPECT_EQ(box->minimalSize.height - frame->minimalSize.height, c.client.height);
    }
    // A control outside any styled window keeps its lengths.
    ZeControl loose{&scope.root, ZeString("L")};
    EXPECT_EQ(loose.ScaleWidth(7), 7);
}

TEST(ZeStandardControls, ABackgroundPressMovesTheWindowOnlyInTheStylesCaption)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    window->SetCaption(ZeString("Caption"), 2);
    window->minimalClientSize = {200, 120};
    window->flags.resizableWidth = false;
    window->flags.resizableHeight = false;
    scope.system.CreateNativeWindow(window.get());
    window->ShowWindow();
    scope.system.ProcessMessages();
    const int32_t captionHeight = scope.style->GetCaptionHeight(window->controlType, 2, false);
    ASSERT_GT(captionHeight, 4);
    ASSERT_LT(captionHeight + 10, window->GetShownSize().height);

    struct Case
    {
        const char* name;
        int32_t y;
        bool moves;
    };
    const Case cases[] = {
        {"in the caption", captionHeight / 2, true},
        {"below the caption", captionHeight + 10, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ZePoint at{window->GetShownSize().width / 2, c.y};
        EXPECT_EQ(ZeWindows::s_styleCaptionHit(scope.style.get(), window.get(), at), c.moves);
        scope.system.PostMouse(window.get(), WM_LBUTTONDOWN, at, kModifierLeftButton);
        scope.system.ProcessMessages();
        EXPECT_EQ(window->flags.moving, c.moves);
        scope.system.PostMouse(window.get(), WM_LBUTTONUP, at);
        scope.system.ProcessMessages();
        EXPECT_FALSE(window->flags.moving);
    }
}

ZeControl* g_helpShownFor = nullptr;

TEST(ZeStandardControls, TheRightClickHelpMenuOpensTheControlsHelpAndReplacesTheLastMenu)
{
    StyledScope scope;
    ZeWindows::s_showControlHelp = [](bool asked, ZeControl* control)
    {
        EXPECT_FALSE(asked);
        g_helpShownFor = control;
    };
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    ZeControl* helped = new ZeControl(window.get(), ZeString("helped"));
    helped->minimalClientSize = {120, 40};
    helped->SetHelp(ZeString("What it does."));
    window->AddLineLayoutForChildren(0, 1);
    scope.system.CreateNativeWindow(window.get());
    window->ShowWindow();
    scope.system.ProcessMessages();
    const ZePoint at{helped->windowPosition.x + 5, helped->windowPosition.y + 5};
    for (int round = 0; round < 2; ++round)
    {
        // What the desktop does on a click into the owner: it activates the owner, which closes
        // the menu still open.
        scope.system.clockMs += 500;
        scope.system.ActivateNativeWindow(window.get());
        scope.system.ProcessMessages();
        scope.system.PostClick(window.get(), at, WM_RBUTTONDOWN);
        scope.system.ProcessMessages();
    }
    // The second menu replaced the first: one menu is owned by the window, and it is shown.
    ASSERT_EQ(window->ownedWindows.Count(), 1);
    auto* menu = dynamic_cast<ZeMenu*>(window->ownedWindows[0]);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->modalResult, 0);
    EXPECT_EQ(menu->id.ToUTF8(), "Menu");
    EXPECT_TRUE(menu->flags.visible);
    EXPECT_EQ(ZeMenuOwnerSlot::Find(helped), menu);
    ASSERT_EQ(menu->GetCount(), 1);
    EXPECT_EQ(menu->GetMenuItem(0)->GetValue(), 2);
    {
        // The one item: "Help", with its line of help below the caption.
        std::string row;
        const ZeContent* content = menu->GetMenuItem(0)->content.Get();
        ASSERT_TRUE(content != nullptr && content->GetSTML() != nullptr);
        content->GetSTML()->Dump(row, 0);
        EXPECT_NE(row.find("Help"), std::string::npos) << row;
        EXPECT_NE(row.find("Displays information about the control."), std::string::npos) << row;
    }
    menu->SelectIndex(0, false);
    menu->ChooseCurrent();
    ZeGlobalEventQueue().Run(); // the chosen item opens the help
    EXPECT_EQ(g_helpShownFor, helped);
    EXPECT_FALSE(menu->flags.visible);
    ZeWindows::s_showControlHelp = nullptr;
    g_helpShownFor = nullptr;
    // The menu goes with its window (not at the end of the process, after the style).
    int32_t menusAlive = 0;
    menu->DestroyEvent.AddHandler(window.get(), [&menusAlive](ZeControlEventArgs&) { ++menusAlive; });
    window.reset();
    EXPECT_EQ(menusAlive, 1);
}
} // namespace

// Every control word of the standard controls builds its control from a layout file, whatever the
// letter case, and hooks it into the layout of its element.
TEST(ZeStandardControls, ControlWordsBuildTheirControlsFromALayoutFile)
{
    StyledScope scope;
    const char* text = "<window><horizontal>"
                       "<ColorSelectButton id=\"Tint\" color=\"FF000080\"/>"
                       "<colorselectbutton id=\"Plain\"/>"
                       "</horizontal></window>";
    ZeMemoryStream stream;
    stream.Write(text, static_cast<int64_t>(std::strlen(text)));
    stream.Seek(0, ZeSeekOrigin::Begin);
    ZeXMLElement layout;
    layout.LoadXML(stream);
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    window->LoadProperties(layout);

    auto* tint = dynamic_cast<ZeColorSelectButton*>(window->FindControl(ZeString("Tint")));
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(tint->parent, window.get());
    EXPECT_EQ(tint->GetColor(), ZeColor::FromHexString(ZeString("FF000080")));
    EXPECT_EQ(tint->controlType, 8);
    auto* plain = dynamic_cast<ZeColorSelectButton*>(window->FindControl(ZeString("Plain")));
    ASSERT_NE(plain, nullptr);
    // Its colour lives in its own storage: setting it touches nothing outside.
    plain->SetColor(ZeColor::FromRGBA(1, 2, 3, 255), false);
    EXPECT_EQ(plain->GetColor(), ZeColor::FromRGBA(1, 2, 3, 255));
    ASSERT_EQ(window->layouts.Count(), 1);
    window->LayoutWindow();
    EXPECT_GT(plain->windowPosition.x, tint->windowPosition.x);
}
