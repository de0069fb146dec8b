// End-to-end test: a real window (Xvfb when no display is set, software drawing) with a list box
// and a tree; a right click made through XTest opens a menu, a left click chooses an item, and the
// window's pixels are compared with the picture stored when it was checked by eye.
#include "controls/ZeStandardControls.h"
#include "controls/lists/ZeListBox.h"
#include "controls/lists/ZeTreeControl.h"
#include "controls/menus/ZeMenu.h"
#include "core/ZeEvent.h"
#include "core/files/ZeFile_Internal.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeControlMessage.h"
#include "gui/windowing/ZeGlobalSettings.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeSdlWindowSystem.h"
#include "io/resources/ZeResourceLibrary.h"
#include "platform/ZeSdlVideo.h"
#include "style/ZeVellumar.h"
#include "tests/support/ZeTestInput.h"
#include "tests/support/ZeTestSupport.h"
#include "tests/support/ZeTestXServer.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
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

TEST(ZeListsE2E, ARightClickOpensAMenuAndALeftClickChoosesItsItem)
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
    {
        auto style = std::make_unique<ZeVellumar>();
        style->PrepareElements(nullptr);
        ZeSdlWindowSystem system;
        system.Initialize();
        ZeWindowSystem::SetCurrent(&system);
        {
            ZeControl root{ZeControl::RootTag::Root, nullptr};
            ZeControl window(&root, ZeString("Lists"));
            window.controlType = 2;
            window.style = style.get();
            window.flags.autoSaveState = false;
            window.SetCaption(ZeString("Lists"), 3);
            auto* list = new ZeListBox(&window, ZeString("list"));
            for (const char* t : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta"})
                list->AddText(ZeString::FromUTF8(t));
            list->minimalClientSize = {140, 0};
            list->minVisibleRows = 6;
            auto* tree = new ZeTreeControl(&window, ZeString("tree"));
            auto* rootNode = new ZeTreeControlItem(ZeString("Styles"));
            ZeTreeControlItem* looks = rootNode->AddChild(new ZeTreeControlItem(ZeString("Looks")));
            looks->AddChild(new ZeTreeControlItem(ZeString("Buttons")));
            looks->AddChild(new ZeTreeControlItem(ZeString("Knobs")));
            rootNode->AddChild(new ZeTreeControlItem(ZeString("Colours")));
            tree->SetRoot(rootNode, true);
            tree->minimalClientSize = {140, 120};
            window.AddLineLayoutForChildren(0, 0);

            struct Shared
            {
                ZeControl* window;
                ZeListBox* list;
                int64_t chosen = -1;
            } shared{&window, list};
            list->RightClickEvent.AddHandler(&window,
                                             [state = &shared](ZeControlEventArgs&)
                                             {
                                                 auto* menu = new ZeMenu(state->list, ZeString("Menu"));
                                                 menu->AddMenuItem(ZeString("First"), -1, 11);
                                                 menu->AddMenuItem(ZeString("Second"), -1, 22);
                                                 menu->AddMenuItem(ZeString("Third"), -1, 33);
                                                 menu->ChosenEvent.AddHandler(state->window,
                                                                              [state](ZeControlEventArgs& a)
                                                                              { state->chosen = a.code; });
                                                 ZeMenuOwnerSlot::Hold(state->list, menu);
                                                 menu->ShowAtCursor();
                                             });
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
            list->SelectIndex(2, false);
            window.InvalidateRect(ZeRect{0, 0, window.size.width - 1, window.size.height - 1});
            window.FlushNativeDirtyRect();
            pump(300);

            const ZePoint origin = window.GetScreenOrigin();
            const ZeRect row = list->GetItemRect(1);
            const ZePoint at{origin.x + list->windowPosition.x + row.x1 + 20,
                             origin.y + list->windowPosition.y + (row.y1 + row.y2) / 2};
            if (!Input("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 3"))
                GTEST_SKIP() << "the display takes no XTest input";
            pump(600);
            auto* menu = dynamic_cast<ZeMenu*>(ZeMenuOwnerSlot::Find(list));
            ASSERT_NE(menu, nullptr);
            EXPECT_TRUE(menu->flags.visible);
            const ZePoint menuOrigin = menu->GetScreenOrigin();
            const ZeRect second = menu->GetItemRect(1);
            const ZePoint pick{menuOrigin.x + second.x1 + 15, menuOrigin.y + (second.y1 + second.y2) / 2};
            Input("mousemove " + std::to_string(pick.x) + " " + std::to_string(pick.y));
            pump(200);
            Input("click 1");
            pump(600);
            EXPECT_EQ(shared.chosen, 22);
            EXPECT_EQ(menu->chosenValue, 22);
            EXPECT_FALSE(menu->flags.visible);

            // The window as the screen shows it, compared with the stored picture.
            window.InvalidateRect(ZeRect{0, 0, window.size.width - 1, window.size.height - 1});
            window.FlushNativeDirtyRect();
            pump(300);
            const ZeSize s = window.GetShownSize();
            std::vector<uint32_t> screen(static_cast<size_t>(s.width) * s.height);
            ASSERT_TRUE(ZeSdlVideo::ReadScreen(origin.x, origin.y, s.width, s.height, screen.data()));
            ZeBitmap shot(s.width, s.height);
            for (size_t i = 0; i < screen.size(); ++i)
                shot.GetPixels()[i] = screen[i] | 0xFF000000u;
            const std::string path = OutputPath("lists-window.png");
            shot.SavePNGFile(ZeString::FromUTF8(path));
            ZeBitmap expected;
            expected.LoadPNGFile(ZeString::FromUTF8(std::string(ZE_TEST_DATA_DIR) + "/controls/lists-window.png"));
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
    ZeGetGlobalSettings().enable = gpuMode;
    ZeResourceLibrary::BuiltIn().Clear();
    ZeFont::ReleaseLibrary();
    ze::detail::ResetSpecialPathCache();
}
} // namespace
