// End-to-end test: the envelope editor window on a real window (Xvfb when no display is set,
// software drawing). XTest input drags a point, a right click opens the envelope menu, clicks choose
// "Distribute points" and "Close"; the points then go through a CSV file and back, and the window's
// pixels are compared with the stored picture.
#include "controls/ZeButton.h"
#include "controls/ZeStandardControls.h"
#include "core/ZeEvent.h"
#include "core/files/ZeFile_Internal.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/special/ZeSpecialControls.h"
#include "graphs/envelope/ZeEnvelopeGraph.h"
#include "graphs/envelope/ZeEnvelopeGraphMenu.h"
#include "gui/windowing/ZeGlobalSettings.h"
#include "gui/windowing/ZeSdlWindowSystem.h"
#include "io/resources/ZeResourceLibrary.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeSdlVideo.h"
#include "style/ZeVellumar.h"
#include "tests/support/ZeTestInput.h"
#include "tests/support/ZeTestSupport.h"
#include "tests/support/ZeTestXServer.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
bool Input(const std::string& arguments)
{
    return ZeTestInput(arguments == "version" ? std::string() : arguments);
}

std::string At(ZePoint p)
{
    return std::to_string(p.x) + " " + std::to_string(p.y);
}

ZePoint ScreenCentre(ZeControl& window, ZeControl& control)
{
    const ZePoint origin = window.GetScreenOrigin();
    const ZeSize s = control.GetShownSize();
    return ZePoint{origin.x + control.windowPosition.x + s.width / 2,
                   origin.y + control.windowPosition.y + s.height / 2};
}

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
    ZeTestInputLater("sleep 1 mousemove " + At(ScreenCentre(menu, *distribute)) + " click 1 sleep 0.6 mousemove " +
                     At(ScreenCentre(menu, *close)) + " click 1 sleep 8 key Escape");
    // Clicks that miss on a loaded machine must not leave the test waiting for ever: the queue's
    // feeder ends the menu after 20 s whatever happened, and the test's checks then report it.
    g_runningMenu = &menu;
    g_menuDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    menu.RunModal();
    g_runningMenu = nullptr;
}

TEST(ZeEnvelopeEditorE2E, DragMenuDistributeAndCsvRoundTrip)
{
    ZeTestXServer x("800x600x24");
    if (!x.ready)
        GTEST_SKIP() << "Xvfb could not be started and no DISPLAY is set";
    if (!Input("version"))
        GTEST_SKIP() << "the display takes no XTest input";
    ZeTestTempFolder home;
    ZeTestEnvironment homeVariable{"HOME", home.Path().c_str()};
    ZeTestEnvironment xdg{"XDG_DATA_HOME", nullptr};
    ze::detail::ResetSpecialPathCache();
    const int32_t gpuMode = ZeGetGlobalSettings().enable;
    ZeGetGlobalSettings().enable = 0;
    ZeFont::InitializeLibrary();
    ZeResourceLibrary::BuiltIn().LoadFromFile(ZeString::FromUTF8(ZE_BUILT_RESOURCE_FILE));
    ZeRegisterStandardControls();
    ZeRegisterSpecialControls();
    const auto previousHook = ZeEnvelopeCurve::s_menuHook;
    ZeEnvelopeCurve::s_menuHook = &DriveMenu;
    {
        auto style = std::make_unique<ZeVellumar>();
        style->PrepareElements(nullptr);
        ZeSdlWindowSystem system;
        system.Initialize();
        ZeWindowSystem::SetCurrent(&system);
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
            window.style = style.get();
            window.flags.autoSaveState = false;
            window.flags.moveToScreenCenter = false;
            if (!window.flags.hasNativeWindow)
                system.CreateNativeWindow(&window);
            window.LayoutWindow();
            window.ShowWindow();
            window.MoveWindowTo(ZePoint{300, 60});
            auto pump = [&](int ms)
            {
                const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
                while (std::chrono::steady_clock::now() < end)
                {
                    system.ProcessMessages();
                    ZeGlobalEventQueue().Run();
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            };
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
            const auto screen = [&](double px, double py)
            {
                return ZePoint{
                    origin.x + window.editor->windowPosition.x + static_cast<int32_t>(std::lround(curve.PixelX(px))),
                    origin.y + window.editor->windowPosition.y + static_cast<int32_t>(std::lround(curve.PixelY(py)))};
            };
            const ZePoint from = screen(0.6, 0.9);
            const ZePoint to = screen(0.6, 0.4);
            ASSERT_TRUE(Input("mousemove " + At(from) + " mousedown 1"));
            pump(200);
            for (int step = 1; step <= 5; ++step)
            {
                const ZePoint p{from.x, from.y + (to.y - from.y) * step / 5};
                Input("mousemove " + At(p));
                pump(60);
            }
            ASSERT_TRUE(Input("mouseup 1"));
            pump(400);
            ASSERT_EQ(envelope.GetPointCount(), 5);
            EXPECT_NEAR(envelope.GetPoint(3).y, 0.4, 0.02);
            EXPECT_NEAR(envelope.GetPoint(3).x, 0.6, 0.02);

            // A right click on an empty part of the plot opens the menu on all points.
            Input("mousemove " + At(screen(0.3, 0.05)) + " click 3");
            pump(2500);
            EXPECT_EQ(g_menuRuns, 1);
            ASSERT_EQ(envelope.GetPointCount(), 5);
            for (int32_t i = 0; i < 5; ++i)
                EXPECT_NEAR(envelope.GetPoint(i).x, i * 0.25, 1e-9) << i;

            // Export and import through a CSV file.
            const std::string csv = (std::filesystem::path(home.Path()) / "points.csv").string();
            ze::envelopecsv::Export(envelope, ZeString::FromUTF8(csv.c_str()));
            const double y3 = envelope.GetPoint(3).y;
            envelope.GetPoint(3).y = 0.05;
            EXPECT_EQ(ze::envelopecsv::Import(envelope, ZeString::FromUTF8(csv.c_str()), true), 5);
            EXPECT_NEAR(envelope.GetPoint(3).y, y3, 1e-6);
            curve.NotifyChanged();

            // The window as shown, against the stored picture.
            Input("mousemove 5 5");
            window.InvalidateRect(ZeRect{0, 0, window.size.width - 1, window.size.height - 1});
            window.FlushNativeDirtyRect();
            pump(500);
            const ZeSize size = window.size;
            ZeBitmap shot(size.width, size.height);
            ASSERT_TRUE(ZeSdlVideo::ReadScreen(origin.x, origin.y, size.width, size.height, shot.GetPixels()));
            for (int32_t y = 0; y < size.height; ++y)
                for (int32_t xx = 0; xx < size.width; ++xx)
                    shot.GetRow(y)[xx] |= 0xFF000000u;
            const char* outputFolder = std::getenv("ZE_TEST_OUTPUT");
            const std::string output = std::string(outputFolder && *outputFolder ? outputFolder : "test-output");
            std::filesystem::create_directories(output);
            shot.SavePNGFile(ZeString::FromUTF8((output + "/envelope-editor-e2e.png").c_str()));
            ZeBitmap expected;
            expected.LoadPNGFile(ZeString::FromUTF8(ZE_TEST_DATA_DIR "/graphs/envelope-editor-e2e.png"));
            ASSERT_EQ(expected.GetWidth(), size.width);
            ASSERT_EQ(expected.GetHeight(), size.height);
            int32_t differing = 0;
            for (int32_t y = 0; y < size.height; ++y)
                for (int32_t xx = 0; xx < size.width; ++xx)
                {
                    const ZeColor a = shot.GetPixel(xx, y);
                    const ZeColor b = expected.GetPixel(xx, y);
                    if (std::abs(a.r - b.r) > 8 || std::abs(a.g - b.g) > 8 || std::abs(a.b - b.b) > 8)
                        ++differing;
                }
            EXPECT_LE(differing, size.width * size.height / 200) << "see " << output << "/envelope-editor-e2e.png";
            queue.feeder = feeder;
            envelope.events[1].ClearPending();
        }
        ZeWindowSystem::SetCurrent(nullptr);
    }
    ZeEnvelopeCurve::s_menuHook = previousHook;
    ZeGetGlobalSettings().enable = gpuMode;
    ZeResourceLibrary::BuiltIn().Clear();
    ZeFont::ReleaseLibrary();
    ze::detail::ResetSpecialPathCache();
}
} // namespace
