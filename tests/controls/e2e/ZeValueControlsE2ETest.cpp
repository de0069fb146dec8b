// End-to-end test: a real window (Xvfb when no display is set, software drawing) with a switcher, a
// vertical slider, an XY pad, a check grid, an order control and a tab set; XTest input drags the XY pad
// and a tab, a tab's page is popped out with Ctrl and a click and its window closed again, and the
// window's pixels are compared with the picture stored when it was checked by eye.
#include "controls/ZeCheckGrid.h"
#include "controls/values/ZeOrderControl.h"
#include "controls/ZeStandardControls.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/panels/ZeTabSet.h"
#include "controls/values/ZeVTracker.h"
#include "controls/values/ZeXYPad.h"
#include "core/ZeEvent.h"
#include "core/ZeException.h"
#include "core/files/ZeFile_Internal.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/windowing/ZeGlobalSettings.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeSdlWindowSystem.h"
#include "gui/bindings/ZeValueBinding.h"
#include "gui/bindings/ZeValueBindingEnum.h"
#include "io/resources/ZeResourceLibrary.h"
#include "platform/ZeSdlVideo.h"
#include "style/ZeVellumar.h"
#include "tests/support/ZeTestInput.h"
#include "tests/support/ZeTestSupport.h"
#include "tests/support/ZeTestXServer.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::string OutputPath(const std::string& name)
{
    const char* folder = std::getenv("ZE_TEST_OUTPUT");
    const std::string path = folder && *folder ? folder : "test-output";
    std::filesystem::create_directories(path);
    return path + "/" + name;
}

bool Input(const std::string& arguments)
{
    return ZeTestInput(arguments == "version" ? std::string() : arguments);
}

std::string At(ZePoint p)
{
    return std::to_string(p.x) + " " + std::to_string(p.y);
}

TEST(ZeValueControlsE2E, DragsOnThePadAndTheTabsAndAPoppedOutPage)
{
    ZeTestXServer x("800x600x24");
    if (!x.ready)
        GTEST_SKIP() << "Xvfb could not be started and no DISPLAY is set";
    ZeTestTempFolder home;
    ZeTestEnvironment homeVariable{"HOME", home.Path().c_str()};
    ZeTestEnvironment xdg{"XDG_DATA_HOME", nullptr};
    ze::detail::ResetSpecialPathCache();
    const int32_t gpuMode = ZeGetGlobalSettings().enable;
    ZeGetGlobalSettings().enable = 0;
    ZeFont::InitializeLibrary();
    ZeResourceLibrary::BuiltIn().LoadFromFile(ZeString::FromUTF8(ZE_BUILT_RESOURCE_FILE));
    ZeRegisterStandardControls();
    try
    {
        auto style = std::make_unique<ZeVellumar>();
        style->PrepareElements(nullptr);
        ZeSdlWindowSystem system;
        system.Initialize();
        ZeWindowSystem::SetCurrent(&system);
        {
            int32_t wave = 1;
            double level = 0.25;
            double padX = 0.5;
            double padY = 0.5;
            uint32_t channels = 0x0005;
            ZeOrderPermutation order;
            order.Reset(3);
            std::vector<int32_t> tabOrder = {0, 1, 2};
            const char* const waves[] = {"Sine", "Triangle", "Saw", "Square"};

            ZeControl root{ZeControl::RootTag::Root, nullptr};
            ZeControl window(&root, ZeString("Values"));
            window.controlType = 2;
            window.style = style.get();
            window.flags.autoSaveState = false;
            window.SetCaption(ZeString("Value controls"), 3);
            auto* tabs = new ZeTabSet(&window, ZeString("Tabs"), true);
            tabs->options |= ZeTabSet::kPopOut | ZeTabSet::kEqualWidths;
            tabs->orderMap = &tabOrder;
            auto* pageA = new ZeControl(&window, ZeString("Controls"));
            auto* pageB = new ZeControl(&window, ZeString("Grid"));
            auto* pageC = new ZeControl(&window, ZeString("Order"));
            tabs->AddTab(ZeContentPtr(ZeString("Controls"), 24), pageA, 0);
            tabs->AddTab(ZeContentPtr(ZeString("Grid"), 24), pageB, 0);
            tabs->AddTab(ZeContentPtr(ZeString("Order"), 24), pageC, 0);
            (new ZeSideLayout(&window, 2))->AddControl(tabs);
            auto* pages = new ZeOverlayLayout(&window);
            for (ZeControl* page : {pageA, pageB, pageC})
                pages->AddControl(page);

            auto* switcher = new ZeSwitcher(
                pageA, ZeString("Wave"), new ZeValueBinding_NameList(ZeValueRef<int32_t>(&wave), waves, 4), true, true);
            auto* slider = new ZeVTracker(pageA, ZeString("Level"),
                                          new ZeValueBindingDouble(ZeValueRef<double>(&level), 0, 1), true);
            auto* pad = new ZeXYPad(pageA, ZeString("Pad"), ZeString("X"),
                                    new ZeValueBindingDouble(ZeValueRef<double>(&padX), 0, 1), ZeString("Y"),
                                    new ZeValueBindingDouble(ZeValueRef<double>(&padY), 0, 1), true, true, 4);
            pad->minimalClientSize = ZeSize{160, 120};
            auto* left = new ZeSideLayout(pageA, 0);
            left->AddControl(slider);
            auto* column = new ZeSideLayout(pageA, 2);
            column->AddControl(switcher);
            column->AddControl(pad);
            ZeCheckGrid* grid = ZeCheckGrid::ZeCheckGrid_Mask(pageB, ZeString("Channels"), &channels, 16, false);
            for (int32_t i = 0; i < 16; ++i)
                grid->columnLabels[static_cast<size_t>(i)] = ZeString::FromInteger(i + 1);
            (new ZeSideLayout(pageB, 2))->AddControl(grid);
            auto* orderControl = new ZeOrderControl(pageC, ZeString("Chain"), &order);
            for (const char* t : {"Filter", "Drive", "Delay"})
                orderControl->AddItem(ZeContentPtr(ZeString::FromUTF8(t), 24), ZeColor::FromRGBA(200, 120, 40, 255));
            orderControl->minimalClientSize = ZeSize{240, 30};
            (new ZeSideLayout(pageC, 2))->AddControl(orderControl);

            system.CreateNativeWindow(&window);
            window.ShowWindow();
            window.MoveWindowTo(ZePoint{40, 40});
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
            pump(400);
            const ZePoint origin = window.GetScreenOrigin();
            auto screenOf = [&](ZeControl& c, int32_t dx, int32_t dy) {
                return ZePoint{origin.x + c.windowPosition.x + dx, origin.y + c.windowPosition.y + dy};
            };

            // Drag the pad's handle 40 pixels right and 32 up, in relative steps: the pad holds the pointer at
            // its reference point, so each step counts from there.
            const ZePoint handle = pad->GetHandlePixel();
            const ZePoint from = screenOf(*pad, handle.x, handle.y);
            if (!Input("mousemove " + At(from) + " mousedown 1"))
                GTEST_SKIP() << "the display takes no XTest input";
            pump(100);
            for (int32_t step = 1; step <= 4; ++step)
            {
                Input("mousemove_relative -- 10 -8");
                pump(60);
            }
            Input("mouseup 1");
            pump(200);
            // 40 pixels of a pad counted as 200 wide, 32 of one counted as 200 high.
            EXPECT_NEAR(padX, 0.7, 0.011);
            EXPECT_NEAR(padY, 0.66, 0.011);

            // Drag the first tab over the second: the order map follows and the page stays selected.
            const ZeRect first = tabs->GetTabRect(0);
            const ZeRect second = tabs->GetTabRect(1);
            Input("mousemove " + At(screenOf(*tabs, first.x1 + 10, (first.y1 + first.y2) / 2)) + " mousedown 1");
            pump(100);
            Input("mousemove " + At(screenOf(*tabs, second.x2 - 10, (second.y1 + second.y2) / 2)));
            pump(100);
            Input("mouseup 1");
            pump(200);
            EXPECT_EQ(tabOrder, (std::vector<int32_t>{1, 0, 2}));
            EXPECT_EQ(tabs->GetSelection(), 1);

            // Ctrl + click pops the "Order" page out; closing its window gives it back.
            const ZeRect third = tabs->GetTabRect(2);
            Input("mousemove " + At(screenOf(*tabs, third.x1 + 10, (third.y1 + third.y2) / 2)) + " keydown ctrl");
            pump(150);
            Input("click 1");
            pump(150);
            Input("keyup ctrl");
            pump(400);
            ASSERT_TRUE(pageC->IsWindow());
            EXPECT_TRUE(pageC->flags.visible);
            try
            {
                pageC->CloseWindow();
                pump(400);
            }
            catch (const ZeException& e)
            {
                FAIL() << "close: " << e.GetMessage().ToUTF8();
            }
            EXPECT_FALSE(pageC->IsWindow());
            EXPECT_EQ(pageC->parent, &window);

            // The window as the screen shows it, compared with the stored picture.
            window.LayoutWindow();
            window.InvalidateRect(ZeRect{0, 0, window.size.width - 1, window.size.height - 1});
            window.FlushNativeDirtyRect();
            pump(400);
            const ZeSize s = window.GetShownSize();
            std::vector<uint32_t> screen(static_cast<size_t>(s.width) * s.height);
            ASSERT_TRUE(ZeSdlVideo::ReadScreen(origin.x, origin.y, s.width, s.height, screen.data()));
            ZeBitmap shot(s.width, s.height);
            for (size_t i = 0; i < screen.size(); ++i)
                shot.GetPixels()[i] = screen[i] | 0xFF000000u;
            const std::string path = OutputPath("value-controls-window.png");
            shot.SavePNGFile(ZeString::FromUTF8(path));
            ZeBitmap expected;
            expected.LoadPNGFile(
                ZeString::FromUTF8(std::string(ZE_TEST_DATA_DIR) + "/controls/value-controls-window.png"));
            ASSERT_EQ(shot.GetWidth(), expected.GetWidth()) << "compare " << path << " with the stored picture";
            ASSERT_EQ(shot.GetHeight(), expected.GetHeight());
            int32_t differing = 0;
            for (int32_t y = 0; y < shot.GetHeight(); ++y)
                for (int32_t xx = 0; xx < shot.GetWidth(); ++xx)
                {
                    const ZeColor a = shot.GetPixel(xx, y);
                    const ZeColor b = expected.GetPixel(xx, y);
                    differing += std::abs(a.r - b.r) > 8 || std::abs(a.g - b.g) > 8 || std::abs(a.b - b.b) > 8;
                }
            EXPECT_EQ(differing, 0) << "compare " << path << " with the stored picture";
        }
        ZeWindowSystem::SetCurrent(nullptr);
    }
    catch (const ZeException& e)
    {
        ZeWindowSystem::SetCurrent(nullptr);
        ADD_FAILURE() << "exception: " << e.GetMessage().ToUTF8();
    }
    ZeGetGlobalSettings().enable = gpuMode;
    ZeResourceLibrary::BuiltIn().Clear();
    ZeFont::ReleaseLibrary();
    ze::detail::ResetSpecialPathCache();
}
} // namespace
