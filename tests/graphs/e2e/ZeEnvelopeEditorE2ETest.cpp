// End-to-end test: the envelope editor window on a real window (Xvfb when no display is set,
// software drawing). XTest input drags a point, a right click opens the envelope menu, clicks choose
// "Distribute points" and "Close"; the points then go through a CSV file and back, and the window's
// pixels are compared with the stored picture.
#include "controls/ZeButton.h"
#include "core/ZeEvent.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "graphics/ZeBitmap.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/envelope/ZeEnvelopeGraph.h"
#include "graphs/envelope/ZeEnvelopeGraphMenu.h"
#include "graphs/special/ZeSpecialControls.h"
#include "gui/windowing/ZeSdlWindowSystem.h"
#include "platform/ZeMessageQueue.h"
#include "style/ZeVellumar.h"
#include "tests/support/ZeE2EScreen.h"
#include "tests/support/ZeTestInput.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace
{
ZeButton* FindButton(ZeControl& control, const char* text)
{
    for (ZeControl* child : control.children)
    {
        if (auto* b = dynamic_cast<ZeButton*>(child); b && b->GetContentHandle()->GetText() == ZeString::FromUTF8(text))
            return b;
        if (ZeButton* inner = FindButton(*child, text))
            return inner;
    }
    return nullptr;
}

int g_menuRuns = 0;
ZeControl* g_runningMenu = nullptr;
std::chrono::steady_clock::time_point g_menuDeadline;

// The curve's menu hook for the test: the menu as the program builds it, shown at a known place,
// with XTest clicks on "Distribute points" and then "Close" while it runs modally.
void DriveMenu(ZeEnvelopeCurve& curve, ZeGraphEditor& editor, ZePoint position, const ZeArray<int32_t>& points,
               bool insertAllowed)
{
    ++g_menuRuns;
    ZeArray<ZeEnvelopePoint*> selection;
    for (int32_t i : points)
        selection.Add(&curve.envelope->GetPoint(i));
    ZeEnvelopeGraphMenu menu(&editor, &curve, position, &selection, insertAllowed);
    menu.style = editor.window->style;
    menu.flags.autoSaveState = false;
    menu.flags.moveToScreenCenter = false;
    menu.ShowWindow();
    menu.MoveWindowTo(ZePoint{20, 20});
    ZeButton* distribute = FindButton(menu, "Distribute points");
    ZeButton* close = nullptr;
    for (ZeControl* child : menu.children)
        if (auto* b = dynamic_cast<ZeButton*>(child); b && b->modalValue == 1)
            close = b;
    if (distribute == nullptr || close == nullptr)
        return;
    // Let the X server map and draw the menu before the clicks are scheduled.
    const auto shown = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    while (std::chrono::steady_clock::now() < shown)
    {
        ZeWindowSystem::GetCurrent()->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ZeTestInputLater("sleep 1 mousemove " + ZeE2EAt(ZeE2EScreenCentre(*distribute)) + " click 1 sleep 0.6 mousemove " +
                     ZeE2EAt(ZeE2EScreenCentre(*close)) + " click 1 sleep 8 key Escape");
    // Clicks that miss on a loaded machine must not leave the test waiting for ever: the queue's
    // feeder ends the menu after 20 s whatever happened, and the test's checks then report it.
    g_runningMenu = &menu;
    g_menuDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    menu.RunModal();
    g_runningMenu = nullptr;
}

TEST(ZeEnvelopeEditorE2E, DragMenuDistributeAndCsvRoundTrip)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    ZE_E2E_REQUIRE_TEST_INPUT();
    const auto previousHook = ZeEnvelopeCurve::s_menuHook;
    ZeEnvelopeCurve::s_menuHook = &DriveMenu;
    {
        ZeE2EScreen screen(&ZeRegisterSpecialControls);
        ZeSdlWindowSystem& system = screen.System();
        {
            ZeEnvelope envelope;
            const double points[][2] = {{0, 0.2}, {0.1, 0.5}, {0.15, 0.3}, {0.6, 0.9}, {1, 0.6}};
            for (const auto& p : points)
                envelope.AddPoint(ZeEnvelopePoint(p[0], p[1], 0));
            envelope.GetPoint(0).flags |= ZeEnvelopePoint::fixed;
            envelope.GetPoint(4).flags |= ZeEnvelopePoint::fixed;
            envelope.Changed();

            ZeControl root{ZeControl::RootTag::Root, nullptr};
            ZeEnvelopeEditorWindow window(&root, ZeString("EnvelopeEditor"), ZeString("Envelope"), &envelope);
            window.style = &screen.Style();
            window.flags.autoSaveState = false;
            window.flags.moveToScreenCenter = false;
            if (!window.flags.hasNativeWindow)
                system.CreateNativeWindow(&window);
            window.LayoutWindow();
            window.ShowWindow();
            window.MoveWindowTo(ZePoint{300, 60});
            const auto pump = screen.Pumper();
            pump(500);
            ZeMessageQueue& queue = system.GetQueue();
            const std::function<void()> feeder = queue.feeder;
            queue.feeder = [feeder]()
            {
                if (feeder)
                    feeder();
                ZeGlobalEventQueue().Run();
                if (g_runningMenu && std::chrono::steady_clock::now() > g_menuDeadline)
                {
                    g_runningMenu->EndModal(2);
                    g_runningMenu = nullptr;
                }
            };

            // Drag the point at (0.6, 0.9) down to y 0.4.
            ZeEnvelopeCurve& curve = *window.curve;
            const ZePoint origin = window.GetScreenOrigin();
            const auto onScreen = [&](double px, double py)
            {
                return ZePoint{
                    origin.x + window.editor->windowPosition.x + static_cast<int32_t>(std::lround(curve.PixelX(px))),
                    origin.y + window.editor->windowPosition.y + static_cast<int32_t>(std::lround(curve.PixelY(py)))};
            };
            const ZePoint from = onScreen(0.6, 0.9);
            const ZePoint to = onScreen(0.6, 0.4);
            ASSERT_TRUE(ZeTestInput("mousemove " + ZeE2EAt(from) + " mousedown 1"));
            pump(200);
            for (int step = 1; step <= 5; ++step)
            {
                const ZePoint p{from.x, from.y + (to.y - from.y) * step / 5};
                ZeTestInput("mousemove " + ZeE2EAt(p));
                pump(60);
            }
            ASSERT_TRUE(ZeTestInput("mouseup 1"));
            pump(400);
            ASSERT_EQ(envelope.GetPointCount(), 5);
            EXPECT_NEAR(envelope.GetPoint(3).y, 0.4, 0.02);
            EXPECT_NEAR(envelope.GetPoint(3).x, 0.6, 0.02);

            // A right click on an empty part of the plot opens the menu on all points.
            ZeTestInput("mousemove " + ZeE2EAt(onScreen(0.3, 0.05)) + " click 3");
            pump(2500);
            EXPECT_EQ(g_menuRuns, 1);
            ASSERT_EQ(envelope.GetPointCount(), 5);
            for (int32_t i = 0; i < 5; ++i)
                EXPECT_NEAR(envelope.GetPoint(i).x, i * 0.25, 1e-9) << i;

            // Export and import through a CSV file.
            const std::string csv = (std::filesystem::path(screen.home.Path()) / "points.csv").string();
            ze::envelopecsv::Export(envelope, ZeString::FromUTF8(csv.c_str()));
            const double y3 = envelope.GetPoint(3).y;
            envelope.GetPoint(3).y = 0.05;
            EXPECT_EQ(ze::envelopecsv::Import(envelope, ZeString::FromUTF8(csv.c_str()), true), 5);
            EXPECT_NEAR(envelope.GetPoint(3).y, y3, 1e-6);
            curve.NotifyChanged();

            // The window as shown, against the stored picture.
            ZeTestInput("mousemove 5 5");
            window.InvalidateRect(ZeRect{0, 0, window.size.width - 1, window.size.height - 1});
            window.FlushNativeDirtyRect();
            pump(500);
            const ZeSize size = window.size;
            ZeBitmap shot;
            ASSERT_TRUE(ZeE2EReadScreen(
                ZeRect{origin.x, origin.y, origin.x + size.width - 1, origin.y + size.height - 1}, shot));
            EXPECT_LE(ZeE2ECompareWithStored(shot, ZE_TEST_DATA_DIR "/graphs/envelope-editor-e2e.png",
                                             "envelope-editor-e2e.png"),
                      size.width * size.height / 200)
                << "see " << ZeE2EOutputPath("envelope-editor-e2e.png");
            queue.feeder = feeder;
            envelope.events[1].ClearPending();
        }
    }
    ZeEnvelopeCurve::s_menuHook = previousHook;
}
} // namespace
