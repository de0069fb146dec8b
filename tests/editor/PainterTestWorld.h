// The world of the painter and background editor tests: the editor tests' world and a plain window
// whose page area takes the sections' pages.
#pragma once

#include "editor/StyleEditorWindow.h"
#include "editor/TreeItem.h"
#include "graphics/ZeBitmap.h"
#include "gui/layouts/ZeLayout.h"
#include "presets/ZePresetManager.h"
#include "tests/editor/StyleEditorTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace paintertest
{
/// The editor tests' world (HOME in a fresh folder, the built-in style, the headless window system,
/// file questions answered with `answer`) plus a plain window ("painterwindow", 900 x 900) with an
/// overlay layout for pages and the edited settings the sections read.
struct World : editortest::EditorWorld
{
    ZeControl* window = nullptr;
    EditedStyleSettings settings;
    /// Sections made by a test; they go after the window, whose controls use their bindings.
    std::vector<std::unique_ptr<TreeItem>> items;

    World()
    {
        EditedStyleSettings::s_current = &settings;
        window = new ZeControl(module.GetRootWindow(), ZeString("painterwindow"));
        window->InitializeAsWindow(nullptr, ZeString("Painter"));
        window->minimalClientSize = ZeSize{900, 900};
        new ZeOverlayLayout(window);
    }
    ~World()
    {
        EditedStyleSettings::s_current = nullptr;
        // The window belongs to the test, as a program's windows belong to it: closing the module's
        // windows takes only their native windows.
        delete window;
        window = nullptr;
        module.CloseZeWindows();
        items.clear();
    }
    /// The window as the headless system shows it after a layout and a frame.
    ZeBitmap* Shot()
    {
        ZeTestShowWindow(*system, *window);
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
