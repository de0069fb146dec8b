// The world of the style editor tests: a GUI module on the headless window system with the built-in
// style, HOME in a fresh folder, and small readers of element trees.
#pragma once

#include "controls/ZeStandardControls.h"
#include "core/ZeException.h"
#include "core/files/ZeFile_Internal.h"
#include "dialogs/ZeMessageDialog.h"
#include "editor/EditorFileDialogs.h"
#include "editor/StyleEditorWindow.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeGuiModule.h"
#include "gui/windowing/ZeHeadlessWindowSystem.h"
#include "gui/windowing/ZeWindows.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/support/ZeTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace editortest
{
struct TestModule : ZeWindowsModule
{
    int32_t Main() override { return 0; }
};

inline std::string Utf8(const ZeString& text)
{
    return text.ToUTF8();
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string Attribute(const ZeXMLElement& element, const char* name)
{
    return Utf8(element.GetAttributeString(ZeHashedString(ZeString::FromUTF8(name)), ZeString::FromUTF8("<none>")));
}

inline std::vector<ZeXMLElement*> SubItems(ZeXMLElement& element)
{
    std::vector<ZeXMLElement*> items;
    ZeXMLSubItemIterator walk;
    walk.Start(element, ZeString());
    while (walk.Next())
        items.push_back(walk.GetCurrent());
    return items;
}

inline std::vector<std::string> SubItemNames(ZeXMLElement& element)
{
    std::vector<std::string> names;
    for (ZeXMLElement* sub : SubItems(element))
        names.push_back(Utf8(sub->GetName()));
    return names;
}

/// HOME in a fresh folder, the built-in style, a GUI module on the headless window system and the
/// editor window under its root; file questions answered by `answer` (empty: cancelled).
struct EditorWorld
{
    ZeTestTempFolder home;
    ZeTestEnvironment homeVariable{"HOME", home.Path().c_str()};
    ZeTestEnvironment xdg{"XDG_DATA_HOME", nullptr};
    TestModule module;
    ZeHeadlessWindowSystem* system = nullptr;
    std::unique_ptr<StyleEditorWindow> editor;
    static inline std::string answer;

    EditorWorld()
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
        answer.clear();
        SetFileQuestion(
            [](ZeControl*, const ZeString&, const ZeString&, ZeString& path)
            {
                if (answer.empty())
                    return false;
                path = ZeString::FromUTF8(answer);
                return true;
            });
    }
    ~EditorWorld()
    {
        editor.reset();
        SetFileQuestion(nullptr);
        module.CloseZeWindows();
        ZeResourceLibrary::BuiltIn().Clear();
        ZeFont::ReleaseLibrary();
        ze::detail::ResetSpecialPathCache();
    }
    StyleEditorWindow& Open()
    {
        editor = std::make_unique<StyleEditorWindow>(module.GetRootWindow());
        ZeTestShowWindow(*system, *editor);
        return *editor;
    }
    std::string StatePath() const
    {
        return home.Path() + "/.local/share/KorvantaProduction/ZeVellumarEditor/Window_vellumarditorwindow.winstate";
    }
    std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        for (const auto& box : ZeTestMessageBoxes::Take())
            texts.push_back(box.text);
        return texts;
    }
};

// What the window shows, for a look by eye.
inline void SavePicture(EditorWorld& world, StyleEditorWindow& editor, const char* name)
{
    editor.LayoutWindow();
    world.system->Frame(&editor);
    std::filesystem::create_directories("test-output");
    if (ZeBitmap* shown = world.system->GetBackBuffer(&editor))
        shown->SavePNGFile(ZeString::FromUTF8(std::string("test-output/") + name));
}

#ifdef ZE_TEST_DATA_DIR
/// Paints the window and compares it with the stored picture "editor/" + name (per channel within 8);
/// writes what it shows into test-output, and a diff picture (differing pixels red) when they differ.
/// Answers the number of differing pixels (-1 when the stored picture cannot be read). Pixels of the
/// skipped control (may be null: one whose contents depend on the machine) are not compared.
inline int32_t CompareWithStoredPicture(EditorWorld& world, StyleEditorWindow& editor, const char* name,
                                        ZeControl* skipped = nullptr)
{
    SavePicture(world, editor, name);
    ZeBitmap* shown = world.system->GetBackBuffer(&editor);
    ZeBitmap expected;
    try
    {
        expected.LoadPNGFile(ZeString::FromUTF8(std::string(ZE_TEST_DATA_DIR "/editor/") + name));
    }
    catch (const ZeException&)
    {
        return -1;
    }
    if (!shown || shown->GetWidth() != expected.GetWidth() || shown->GetHeight() != expected.GetHeight())
        return -1;
    ZeRect skip{0, 0, -1, -1};
    if (skipped)
    {
        const ZeSize area = skipped->GetShownSize();
        skip = ZeRect{skipped->windowPosition.x, skipped->windowPosition.y, skipped->windowPosition.x + area.width - 1,
                      skipped->windowPosition.y + area.height - 1};
    }
    ZeBitmap diff(shown->GetWidth(), shown->GetHeight());
    int32_t count = 0;
    for (int32_t y = 0; y < shown->GetHeight(); ++y)
        for (int32_t x = 0; x < shown->GetWidth(); ++x)
        {
            const ZeColor p = shown->GetPixel(x, y);
            const ZeColor q = expected.GetPixel(x, y);
            const bool inSkipped = x >= skip.x1 && x <= skip.x2 && y >= skip.y1 && y <= skip.y2;
            const bool differs =
                !inSkipped && (std::abs(p.r - q.r) > 8 || std::abs(p.g - q.g) > 8 || std::abs(p.b - q.b) > 8);
            count += differs;
            diff.GetPixels()[y * shown->GetWidth() + x] =
                differs ? 0xFFFF0000u
                        : 0xFF000000u | (uint32_t(p.r / 3) << 16) | (uint32_t(p.g / 3) << 8) | uint32_t(p.b / 3);
        }
    if (count != 0)
        diff.SavePNGFile(ZeString::FromUTF8(std::string("test-output/diff-") + name));
    return count;
}
#endif

} // namespace editortest
