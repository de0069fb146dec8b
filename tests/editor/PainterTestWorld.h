// The world of the painter and background editor tests: the built-in style, a GUI module on the
// headless window system and a plain window whose page area takes the sections' pages.
#pragma once

#include "controls/ZeStandardControls.h"
#include "core/ZeFile_Internal.h"
#include "dialogs/ZeMessageDialog.h"
#include "editor/EditorFileDialogs.h"
#include "editor/StyleEditorWindow.h"
#include "editor/TreeItem.h"
#include "graphics/ZeBitmap.h"
#include "graphics/ZeFont.h"
#include "gui/ZeGuiModule.h"
#include "gui/ZeHeadlessWindowSystem.h"
#include "gui/ZeLayout.h"
#include "gui/ZeWindows.h"
#include "io/ZeResourceLibrary.h"
#include "presets/ZePresetManager.h"
#include "tests/support/ZeTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace paintertest
{
struct Module : ZeWindowsModule
{
    int32_t Main() override { return 0; }
};

/// HOME in a fresh folder, the built-in style, the headless window system and a window
/// ("painterwindow", 900 x 900) with an overlay layout for pages; file questions answered with
/// `answer` (empty: cancelled).
struct World
{
    ZeTestTempFolder home;
    ZeTestEnvironment homeVariable{"HOME", home.Path().c_str()};
    ZeTestEnvironment xdg{"XDG_DATA_HOME", nullptr};
    Module module;
    ZeHeadlessWindowSystem* system = nullptr;
    ZeControl* window = nullptr;
    EditedStyleSettings settings;
    /// Sections made by a test; they go after the window, whose controls use their bindings.
    std::vector<std::unique_ptr<TreeItem>> items;
    static inline std::string answer;

    World()
    {
        ze::detail::ResetSpecialPathCache();
        ZeFont::InitializeLibrary();
        ZeResourceLibrary::BuiltIn().LoadFromFile(ZeString::FromUTF8(ZE_BUILT_RESOURCE_FILE));
        ZeRegisterStandardControls();
        ZeRegisterStandardDialogs();
        ZeTestMessageBoxes::Clear();
        module.SetApplicationName(ZeString("ZeVellumarEditor"));
        auto headless = std::make_unique<ZeHeadlessWindowSystem>();
        system = headless.get();
        module.InitializeGUI(nullptr, nullptr, std::move(headless));
        EditedStyleSettings::s_current = &settings;
        answer.clear();
        SetFileQuestion(
            [](ZeControl*, const ZeString&, const ZeString&, ZeString& path)
            {
                if (answer.empty())
                    return false;
                path = ZeString::FromUTF8(answer);
                return true;
            });
        window = new ZeControl(module.GetRootWindow(), ZeString("painterwindow"));
        window->InitializeAsWindow(nullptr, ZeString("Painter"));
        window->minimalClientSize = ZeSize{900, 900};
        new ZeOverlayLayout(window);
    }
    ~World()
    {
        SetFileQuestion(nullptr);
        EditedStyleSettings::s_current = nullptr;
        module.CloseZeWindows();
        items.clear();
        ZeResourceLibrary::BuiltIn().Clear();
        ZeFont::ReleaseLibrary();
        ze::detail::ResetSpecialPathCache();
    }
    std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        for (const auto& box : ZeTestMessageBoxes::Take())
            texts.push_back(box.text);
        return texts;
    }
    /// The window as the headless system shows it after a layout and a frame.
    ZeBitmap* Shot()
    {
        window->LayoutWindow();
        system->Frame(window);
        return system->GetBackBuffer(window);
    }
};

/// Saves the picture under test-output and compares it pixel by pixel with the stored one of
/// tests/data/editor.
inline void ExpectStoredPicture(ZeBitmap& shot, const std::string& name)
{
    std::filesystem::create_directories("test-output");
    const std::string actual = "test-output/" + name;
    shot.SavePNGFile(ZeString::FromUTF8(actual));
    ZeBitmap expected;
    expected.LoadPNGFile(ZeString::FromUTF8(std::string(ZE_TEST_DATA_DIR) + "/editor/" + name));
    ASSERT_EQ(expected.GetWidth(), shot.GetWidth());
    ASSERT_EQ(expected.GetHeight(), shot.GetHeight());
    int32_t differing = 0;
    for (int32_t y = 0; y < shot.GetHeight(); ++y)
        for (int32_t x = 0; x < shot.GetWidth(); ++x)
            if (shot.GetPixel(x, y) != expected.GetPixel(x, y) && differing++ == 0)
                ADD_FAILURE() << "first difference at " << x << "," << y << "; see " << actual;
    EXPECT_EQ(differing, 0);
}
} // namespace paintertest
