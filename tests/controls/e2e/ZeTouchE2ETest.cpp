// End-to-end test: touch on a real window (Xvfb when no display is set). Finger events put into SDL's
// queue, as SDL reports a touch screen's fingers, pass through the SDL window system and the window
// procedure: two fingers drag two trackers at once, each its own, and the mouse events SDL makes
// of a finger are not delivered. A real mouse press (XTest) still works as before.
#include "bindings/ZeValueBinding.h"
#include "controls/values/ZeTracker.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeSdlWindowSystem.h"
#include "platform/ZeSdlVideo.h"
#include "platform/ZeWindowMessages.h"
#include "tests/support/ZeE2EScreen.h"
#include "tests/support/ZeTestInput.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{
TEST(ZeTouchE2E, TwoFingersDragTwoTrackersAndTheMouseMadeOfThemIsNotDelivered)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZeE2EScreen screen;
    ZeSdlWindowSystem& system = screen.System();
    double values[3] = {0.5, 0.5, 0.5};
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    ZeControl window(&root, ZeString("Touch"));
    screen.SetUpWindow(window, "Touch");
    ZeTracker* trackers[3] = {};
    auto* column = new ZeSideLayout(&window, 2);
    for (int32_t i = 0; i < 3; ++i)
    {
        trackers[i] =
            new ZeTracker(&window, ZeString::FromInteger(i),
                          new ZeValueBindingDouble(ZeValueRef<double>(&values[i]), 0.0, 1.0), true, nullptr, false);
        trackers[i]->minimalClientSize = ZeSize{300, 24};
        column->AddControl(trackers[i]);
    }
    system.CreateNativeWindow(&window);
    window.ShowWindow();
    window.MoveWindowTo(ZePoint{40, 40});
    screen.Pump(400);
    const uint32_t id = system.GetNativeWindowId(&window);
    ASSERT_NE(id, 0u);

    // A finger's point on a tracker (window pixels), and the value a press there gives.
    const auto at = [&](int32_t i, int32_t dx)
    {
        const ZeControl& t = *trackers[i];
        return ZePoint{t.windowPosition.x + dx, t.windowPosition.y + t.GetShownSize().height / 2};
    };
    const auto valueAt = [&](int32_t i, int32_t dx) { return std::clamp(trackers[i]->GetPositionAt(dx), 0.0, 1.0); };
    const auto finger = [&](uint32_t kind, int64_t fingerId, ZePoint p, bool touchMouse)
    {
        ASSERT_TRUE(ZeSdlVideo::PushFinger(id, kind, fingerId, p.x, p.y, touchMouse));
        screen.Pump(60);
    };

    // The first finger comes with the mouse SDL makes of it, as SDL would report it if asked to.
    finger(WM_POINTERDOWN, 101, at(0, 40), true);
    // Only the finger pressed: a mouse press would have focused the tracker and taken the capture.
    EXPECT_EQ(window.captureChild, nullptr);
    EXPECT_NE(window.focusedControl, trackers[0]);
    screen.Pump(300); // not a two-finger tap
    finger(WM_POINTERDOWN, 102, at(1, 260), false);
    EXPECT_NEAR(values[0], valueAt(0, 40), 1e-9);
    EXPECT_NEAR(values[1], valueAt(1, 260), 1e-9);
    // Each finger moves along its tracker and beyond it (over the other); each tracker follows its own.
    for (int32_t step = 1; step <= 4; ++step)
    {
        finger(WM_POINTERUPDATE, 101, ZePoint{at(0, 40 + 50 * step).x, at(1, 0).y}, true);
        finger(WM_POINTERUPDATE, 102, ZePoint{at(1, 260 - 50 * step).x, at(0, 0).y}, false);
        SCOPED_TRACE(step);
        EXPECT_NEAR(values[0], valueAt(0, 40 + 50 * step), 1e-9);
        EXPECT_NEAR(values[1], valueAt(1, 260 - 50 * step), 1e-9);
        EXPECT_EQ(window.captureChild, nullptr);
    }
    finger(WM_POINTERUP, 102, at(1, 60), false);
    finger(WM_POINTERUP, 101, at(0, 240), true);
    EXPECT_NEAR(values[0], valueAt(0, 240), 1e-9);
    EXPECT_NEAR(values[1], valueAt(1, 60), 1e-9);
    EXPECT_GT(values[0], 0.6);
    EXPECT_LT(values[1], 0.4);

    EXPECT_DOUBLE_EQ(values[2], 0.5);

    // A real mouse still presses it.
    const ZePoint origin = window.GetScreenOrigin();
    const ZePoint press = at(2, 30);
    if (!ZeTestInput("mousemove " + ZeE2EAt(ZePoint{origin.x + press.x, origin.y + press.y}) + " click 1"))
        GTEST_SKIP() << "the display takes no XTest input";
    screen.Pump(300);
    EXPECT_NEAR(values[2], valueAt(2, 30), 1e-9);
}
} // namespace
