// Tests of the control words of the standard controls: the built-in demonstration window built from
// its layout file, its rectangles, and its look painted with the built-in style.
#include "ZeControlsTestSupport.h"
#include "controls/ZeKnob.h"
#include "controls/ZePanel.h"
#include "controls/ZeTracker.h"
#include "controls/ZeValueButton.h"
#include "gui/ZeValueBinding.h"

#include <gtest/gtest.h>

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
        for (int32_t a = 0; a < p->children.Count(); ++a)
        {
            const ZeRect ra = WindowRect(*p->children[a]);
            EXPECT_GT(ra.GetWidth(), 0);
            EXPECT_GT(ra.GetHeight(), 0);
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
    window->LayoutWindow();
    scope.system.Frame(window.get());
    ZeBitmap* shot = scope.system.GetBackBuffer(window.get());
    ASSERT_NE(shot, nullptr);
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("demo-window.png")));
}
} // namespace
