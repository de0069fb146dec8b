// The child of the start benchmarks (ZeStartupBench.cpp): a program linked as the editor program is,
// which starts the editor as the program does (its module's services, the GUI module and built-in
// style, the style editor window), paints its first frame, tells the parent, closes it and tells it
// again. Usage: ze_start_probe <mode> <fd>, the mode one of "editor" and "editor-headless" (software
// drawing), "editor-opengl" (the drawing the settings choose, as the program starts), and
// "editor-pages" and "editor-pages-opengl" (software drawing or OpenGL, then every row of the tree
// selected and its page painted). Lines on fd: "S <resident kB>" after the first frame, "P <resident
// kB>" after the last page, "C" after the close, "E <message>" on a failure.
#include "app/Application.h"
#include "bench/probes/ZeStartProbeReport.h"
#include "core/ZeException.h"
#include "core/settings/ZeGlobalSettings.h"
#include "editor/StyleEditorWindow.h"
#include "editor/TreeItem.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/windowing/ZeHeadlessWindowSystem.h"
#include "gui/windowing/ZeSdlWindowSystem.h"
#include "io/resources/ZeResourceLibrary.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace
{
struct ProbeMode
{
    bool realWindow = true;
    bool software = true;
    bool pages = false;
};

// Selects every row of the tree from the top to the last, as the arrow keys walk it, each page
// painted at once.
void ShowEveryPage(StyleEditorWindow& window)
{
    ElementKindTree& tree = *window.GetTree();
    for (int32_t row = 0; row < tree.GetVisibleCount(); ++row)
    {
        tree.SelectNode(static_cast<TreeItem*>(tree.GetVisibleNode(row)), true);
        window.ShowSelectedPage();
        window.RepaintNow();
    }
}

int RunEditor(int fd, const ProbeMode& mode)
{
    const bool realWindow = mode.realWindow;
    ZeFont::InitializeLibrary();
    ZeResourceLibrary::BuiltIn().LoadFromFile(ZeString::FromUTF8(ZE_BUILT_RESOURCE_FILE));
    // Software drawing, as the bare SDL2 window paints, unless the drawing the settings choose.
    if (mode.software)
        ZeGetGlobalSettings().enable = 0;
    auto app = std::make_unique<Application>();
    app->SetApplicationName(ZeString("ZeVellumarEditor"));
    Application::RegisterProgramServices();
    std::unique_ptr<ZeWindowSystem> system;
    if (realWindow)
        system = std::make_unique<ZeSdlWindowSystem>();
    else
        system = std::make_unique<ZeHeadlessWindowSystem>();
    app->InitializeGUI(nullptr, nullptr, std::move(system));
    auto window = std::make_unique<StyleEditorWindow>(app->GetRootWindow());
    window->LayoutWindow();
    ZeWindowSystem* current = ZeWindowSystem::GetCurrent();
    if (realWindow)
    {
        current->ShowNativeWindow(window.get());
        window->RepaintNow();
    }
    else
    {
        static_cast<ZeHeadlessWindowSystem*>(current)->Frame(window.get());
    }
    ZeTellStartParent(fd, "S " + std::to_string(ZeStartProbeResidentKilobytes()));
    if (mode.pages)
    {
        ShowEveryPage(*window);
        ZeTellStartParent(fd, "P " + std::to_string(ZeStartProbeResidentKilobytes()));
    }
    current->DestroyNativeWindow(window.get());
    window.reset();
    app->CloseZeWindows();
    app.reset();
    ZeResourceLibrary::BuiltIn().Clear();
    ZeFont::ReleaseLibrary();
    ZeTellStartParent(fd, "C");
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const int fd = std::atoi(argv[2]);
    try
    {
        const std::string name = argv[1];
        ProbeMode mode;
        mode.realWindow = name != "editor-headless";
        mode.software = name == "editor" || name == "editor-headless" || name == "editor-pages";
        mode.pages = name == "editor-pages" || name == "editor-pages-opengl";
        return RunEditor(fd, mode);
    }
    catch (const ZeException& failure)
    {
        ZeTellStartParent(fd, "E " + failure.GetMessage().ToUTF8());
        return 1;
    }
}
