// End-to-end test: a real window (Xvfb when no display is set, software drawing) with a switcher, a
// vertical slider, an XY pad, a check grid, an order control and a tab set; XTest input drags the XY pad
// and a tab, a tab's page is popped out with Ctrl and a click and its window closed again, and the
// window's pixels are compared with the picture stored when it was checked by eye.
#include "bindings/ZeValueBinding.h"
#include "bindings/ZeValueBindingEnum.h"
#include "controls/ZeCheckGrid.h"
#include "controls/panels/ZeTabSet.h"
#include "controls/values/ZeOrderControl.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeVTracker.h"
#include "controls/values/ZeXYPad.h"
#include "core/ZeException.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeSdlWindowSystem.h"
#include "tests/support/ZeE2EScreen.h"
#include "tests/support/ZeTestInput.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
TEST(ZeValueControlsE2E, DragsOnThePadAndTheTabsAndAPoppedOutPage)
{
    ZE_E2E_DISPLAY(x, "800x600x24");
    try
    {
        ZeE2EScreen screen;
        ZeSdlWindowSystem& system = screen.System();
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
            screen.SetUpWindow(window, "Value controls");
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
            const auto pump = screen.Pumper();
            pump(400);
            const ZePoint origin = window.GetScreenOrigin();
            auto screenOf = [&](ZeControl& c, int32_t dx, int32_t dy) {
                return ZePoint{origin.x + c.windowPosition.x + dx, origin.y + c.windowPosition.y + dy};
            };

            // Drag the pad's handle 40 pixels right and 32 up, in relative steps: the pad holds the pointer at
            // its reference point, so each step counts from there.
            const ZePoint handle = pad->GetHandlePixel();
            const ZePoint from = screenOf(*pad, handle.x, handle.y);
            if (!ZeTestInput("mousemove " + ZeE2EAt(from) + " mousedown 1"))
                GTEST_SKIP() << "the display takes no XTest input";
            pump(100);
            for (int32_t step = 1; step <= 4; ++step)
            {
                ZeTestInput("mousemove_relative -- 10 -8");
                pump(60);
            }
            ZeTestInput("mouseup 1");
            pump(200);
            // 40 pixels of a pad counted as 200 wide, 32 of one counted as 200 high.
            EXPECT_NEAR(padX, 0.7, 0.011);
            EXPECT_NEAR(padY, 0.66, 0.011);

            // Drag the first tab over the second: the order map follows and the page stays selected.
            const ZeRect first = tabs->GetTabRect(0);
            const ZeRect second = tabs->GetTabRect(1);
            ZeTestInput("mousemove " + ZeE2EAt(screenOf(*tabs, first.x1 + 10, (first.y1 + first.y2) / 2)) +
                        " mousedown 1");
            pump(100);
            ZeTestInput("mousemove " + ZeE2EAt(screenOf(*tabs, second.x2 - 10, (second.y1 + second.y2) / 2)));
            pump(100);
            ZeTestInput("mouseup 1");
            pump(200);
            EXPECT_EQ(tabOrder, (std::vector<int32_t>{1, 0, 2}));
            EXPECT_EQ(tabs->GetSelection(), 1);

            // Ctrl + click pops the "Order" page out; closing its window gives it back.
            const ZeRect third = tabs->GetTabRect(2);
            ZeTestInput("mousemove " + ZeE2EAt(screenOf(*tabs, third.x1 + 10, (third.y1 + third.y2) / 2)) +
                        " keydown ctrl");
            pump(150);
            ZeTestInput("click 1");
            pump(150);
            ZeTestInput("keyup ctrl");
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
            ZeE2EExpectWindowMatchesStored(window, "value-controls-window.png",
                                           std::string(ZE_TEST_DATA_DIR) + "/controls/value-controls-window.png", pump);
        }
    }
    catch (const ZeException& e)
    {
        ADD_FAILURE() << "exception: " << e.GetMessage().ToUTF8();
    }
}
} // namespace
