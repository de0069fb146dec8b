// Benchmarks of the program's start: from nothing to the first painted frame of the style editor window
// on a real display (the GUI module, the built-in style, the editor with its whole element tree and its
// pages, the first paint; budget one second), beside a bare SDL2 window showing one software frame (what
// a program without the framework would do), a full repaint of the editor window in software, and a full
// repaint of a small window of a panel, texts and buttons built of the framework's controls beside cairo
// painting the same window at the same size. Needs an X display; Xvfb is started when none is set.
#include "app/Application.h"
#include "controls/ZeButton.h"
#include "controls/ZeStandardControls.h"
#include "controls/ZeStatic.h"
#include "controls/panels/ZePanel.h"
#include "core/ZeException.h"
#include "core/settings/ZeGlobalSettings.h"
#include "editor/ControlPainterSection.h"
#include "editor/StyleEditorWindow.h"
#include "editor/TreeItem.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeControl.h"
#include "gui/windowing/ZeHeadlessWindowSystem.h"
#include "gui/windowing/ZeSdlWindowSystem.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
#include "style/ZeVellumar.h"
#include "tests/support/ZeE2EDisplay.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
ZeE2EDisplay& Display()
{
    static ZeE2EDisplay s_server("1024x768x24");
    return s_server;
}

struct Resources
{
    Resources()
    {
        ZeFont::InitializeLibrary();
        ZeResourceLibrary::BuiltIn().LoadFromFile(ZeString::FromUTF8(ZE_BUILT_RESOURCE_FILE));
        ZeRegisterStandardControls();
    }
    ~Resources()
    {
        ZeResourceLibrary::BuiltIn().Clear();
        ZeFont::ReleaseLibrary();
    }
};

void ZeEditorStartToFirstFrame(benchmark::State& state)
{
    if (!Display().ready)
    {
        state.SkipWithError("no X display");
        return;
    }
    Resources resources;
    // Software drawing, as the bare SDL2 window beside it paints.
    const int32_t gpuMode = ZeGetGlobalSettings().enable;
    ZeGetGlobalSettings().enable = 0;
    for (auto _ : state)
    {
        auto app = std::make_unique<Application>();
        app->SetApplicationName(ZeString("ZeVellumarEditor"));
        try
        {
            app->InitializeGUI(nullptr, nullptr, std::make_unique<ZeSdlWindowSystem>());
        }
        catch (const ZeException& e)
        {
            // No usable display after all: say why rather than end the whole run.
            state.SkipWithError(e.GetMessage().ToUTF8().c_str());
            break;
        }
        auto window = std::make_unique<StyleEditorWindow>(app->GetRootWindow());
        window->LayoutWindow();
        ZeWindowSystem::GetCurrent()->ShowNativeWindow(window.get());
        window->RepaintNow();
        benchmark::DoNotOptimize(window.get());
        ZeWindowSystem::GetCurrent()->DestroyNativeWindow(window.get());
        window.reset();
        app->CloseZeWindows();
        app.reset();
    }
    ZeGetGlobalSettings().enable = gpuMode;
}
BENCHMARK(ZeEditorStartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

void SDL2WindowStartToFirstFrame(benchmark::State& state)
{
    if (!Display().ready)
    {
        state.SkipWithError("no X display");
        return;
    }
    for (auto _ : state)
    {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
        {
            state.SkipWithError(SDL_GetError());
            break;
        }
        SDL_Window* window =
            SDL_CreateWindow("SDL2", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 360, 150, SDL_WINDOW_SHOWN);
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 43, 45, 49));
        SDL_UpdateWindowSurface(window);
        SDL_DestroyWindow(window);
        SDL_Quit();
    }
}
BENCHMARK(SDL2WindowStartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

// The editor on the headless window system (no display needed): the GUI module and built-in style,
// the editor window with its whole tree and pages, laid out; closed when the holder goes.
struct HeadlessEditor
{
    std::unique_ptr<Application> app = std::make_unique<Application>();
    std::unique_ptr<StyleEditorWindow> window;
    ZeHeadlessWindowSystem* system = nullptr;

    HeadlessEditor()
    {
        app->SetApplicationName(ZeString("ZeVellumarEditor"));
        app->InitializeGUI(nullptr, nullptr, std::make_unique<ZeHeadlessWindowSystem>());
        window = std::make_unique<StyleEditorWindow>(app->GetRootWindow());
        window->LayoutWindow();
        system = static_cast<ZeHeadlessWindowSystem*>(ZeWindowSystem::GetCurrent());
    }
    ~HeadlessEditor()
    {
        system->DestroyNativeWindow(window.get());
        window.reset();
        app->CloseZeWindows();
    }
    HeadlessEditor(const HeadlessEditor&) = delete;
    HeadlessEditor& operator=(const HeadlessEditor&) = delete;
};

// The editor started and its first frame painted; then closed, inside the time or outside it.
void RunEditorStartHeadless(benchmark::State& state, bool timeTheClose)
{
    Resources resources;
    for (auto _ : state)
    {
        auto editor = std::make_unique<HeadlessEditor>();
        editor->system->Frame(editor->window.get());
        benchmark::DoNotOptimize(editor->system->GetBackBuffer(editor->window.get()));
        if (!timeTheClose)
            state.PauseTiming();
        editor.reset();
        if (!timeTheClose)
            state.ResumeTiming();
    }
}

// The same start as the SDL2 window above, closing included.
void ZeEditorStartToFirstFrameHeadless(benchmark::State& state)
{
    RunEditorStartHeadless(state, true);
}
BENCHMARK(ZeEditorStartToFirstFrameHeadless)->Unit(benchmark::kMillisecond)->Iterations(10);

// [SECTION] Starts of a new process
//
// A start as a user meets it: a new process in a fresh home, timed from the fork to its first painted
// frame, then its close; the child reports its resident memory after the first frame. The editor's
// child is ze_start_probe, a program linked as the editor program is that starts the editor with
// everything the program registers; beside it ze_sdl_start_probe, linked with SDL2 alone, opens a bare
// SDL2 window and shows one software frame. Both lie beside this program. Run with repetitions and
// --benchmark_enable_random_interleaving=true to interleave the peers.

// The folder of this program, where the probes lie.
std::string ProgramFolder()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : self.parent_path().string();
}

struct ChildTimes
{
    double startSeconds = 0;
    double closeSeconds = 0;
    double residentMegabytes = 0;
    // After every page was shown; 0 when the child did not show them.
    double pagesResidentMegabytes = 0;
};

// Reads one line from the pipe; false at its end.
bool ReadChildLine(int fd, std::string& line)
{
    line.clear();
    char c = 0;
    while (read(fd, &c, 1) == 1)
    {
        if (c == '\n')
            return true;
        line += c;
    }
    return false;
}

bool RunStartChild(const char* mode, ChildTimes& times, std::string& why)
{
    char home[] = "/tmp/ze_start_XXXXXX";
    if (!mkdtemp(home))
    {
        why = "no temporary home";
        return false;
    }
    int fds[2];
    if (pipe(fds) != 0)
    {
        why = "no pipe";
        return false;
    }
    const std::string fd = std::to_string(fds[1]);
    const bool sdl = std::strcmp(mode, "sdl") == 0;
    const std::string program = ProgramFolder() + (sdl ? "/ze_sdl_start_probe" : "/ze_start_probe");
    const auto begin = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0)
    {
        close(fds[0]);
        setenv("HOME", home, 1);
        unsetenv("XDG_DATA_HOME");
        if (sdl)
            execl(program.c_str(), "ze_sdl_start_probe", fd.c_str(), static_cast<char*>(nullptr));
        else
            execl(program.c_str(), "ze_start_probe", mode, fd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string line;
    bool ok = ReadChildLine(fds[0], line) && line.rfind("S ", 0) == 0;
    const auto started = std::chrono::steady_clock::now();
    if (ok)
        times.residentMegabytes = std::atof(line.c_str() + 2) / 1024.0;
    ok = ok && ReadChildLine(fds[0], line);
    if (ok && line.rfind("P ", 0) == 0)
    {
        times.pagesResidentMegabytes = std::atof(line.c_str() + 2) / 1024.0;
        ok = ReadChildLine(fds[0], line);
    }
    ok = ok && line == "C";
    const auto closed = std::chrono::steady_clock::now();
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::filesystem::remove_all(home);
    times.startSeconds = std::chrono::duration<double>(started - begin).count();
    times.closeSeconds = std::chrono::duration<double>(closed - started).count();
    if (!ok)
        why = std::string("the child \"") + mode + "\" did not report its frame";
    return ok;
}

void RunProcessStart(benchmark::State& state, const char* mode, bool needsDisplay)
{
    if (needsDisplay && !Display().ready)
    {
        state.SkipWithError("no X display");
        return;
    }
    ChildTimes times;
    for (auto _ : state)
    {
        std::string why;
        if (!RunStartChild(mode, times, why))
        {
            state.SkipWithError(why.c_str());
            break;
        }
        state.SetIterationTime(times.startSeconds);
    }
    state.counters["resident_MB"] = times.residentMegabytes;
    if (times.pagesResidentMegabytes > 0)
        state.counters["pages_resident_MB"] = times.pagesResidentMegabytes;
    state.counters["close_ms"] = times.closeSeconds * 1000.0;
}

// One start a repetition, timed by the parent; eleven repetitions give the median.
void ProcessStartOptions(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(11);
}

// The first start of a new process with everything the program registers, on the headless window
// system, to the first painted frame; goal 300 ms and 200 MB.
void ZeEditorStartToFirstPaintedFrameHeadless(benchmark::State& state)
{
    RunProcessStart(state, "editor-headless", false);
}
BENCHMARK(ZeEditorStartToFirstPaintedFrameHeadless)->Apply(ProcessStartOptions);

// The same on a real window (software drawing), beside the bare SDL2 window below.
void ZeEditorProcessStartToFirstPaintedWindow(benchmark::State& state)
{
    RunProcessStart(state, "editor", true);
}
BENCHMARK(ZeEditorProcessStartToFirstPaintedWindow)->Apply(ProcessStartOptions);

// The same with the drawing the settings choose, as the program starts (OpenGL; Mesa's llvmpipe
// under Xvfb); goal 300 ms.
void ZeEditorProcessStartToFirstPaintedWindowOpenGL(benchmark::State& state)
{
    RunProcessStart(state, "editor-opengl", true);
}
BENCHMARK(ZeEditorProcessStartToFirstPaintedWindowOpenGL)->Apply(ProcessStartOptions);

// The start in software drawing, then every entry of the tree selected and its page painted:
// pages_resident_MB is the memory held once every page was shown (goal 150 MB), the program's own.
void ZeEditorProcessStartAndEveryPage(benchmark::State& state)
{
    RunProcessStart(state, "editor-pages", true);
}
BENCHMARK(ZeEditorProcessStartAndEveryPage)->Apply(ProcessStartOptions);

// The same with OpenGL: the difference is the driver's (under Xvfb Mesa's llvmpipe: its libraries,
// LLVM's code some 54 MB and the driver's 9 MB, and its heap, some 25 MB of contexts and compiled
// states; the textures of the walk are some 4 MB).
void ZeEditorProcessStartAndEveryPageOpenGL(benchmark::State& state)
{
    RunProcessStart(state, "editor-pages-opengl", true);
}
BENCHMARK(ZeEditorProcessStartAndEveryPageOpenGL)->Apply(ProcessStartOptions);

void SDL2WindowProcessStartToFirstFrame(benchmark::State& state)
{
    RunProcessStart(state, "sdl", true);
}
BENCHMARK(SDL2WindowProcessStartToFirstFrame)->Apply(ProcessStartOptions);

// One repaint of the "Button" control painter page with all seven states ticked (the preview paints
// every state row); budget one 25 ms frame.
void ZeEditorButtonPageRepaint(benchmark::State& state)
{
    Resources resources;
    HeadlessEditor editor;
    StyleEditorWindow& window = *editor.window;
    auto* painter = static_cast<ControlPainterSection*>(window.FindEntry("image", window.FindEntry("button")));
    painter->DistributeNormal();
    window.GetTree()->SelectNode(painter, true);
    window.ShowSelectedPage();
    editor.system->Frame(&window);
    for (auto _ : state)
    {
        window.RepaintSelectedPage();
        editor.system->Frame(&window);
        benchmark::DoNotOptimize(editor.system->GetBackBuffer(&window));
    }
}
BENCHMARK(ZeEditorButtonPageRepaint)->Unit(benchmark::kMillisecond);

void ZeEditorWindowFullRepaint(benchmark::State& state)
{
    Resources resources;
    HeadlessEditor editor;
    StyleEditorWindow& window = *editor.window;
    for (auto _ : state)
    {
        window.Invalidate();
        editor.system->Frame(&window);
        benchmark::DoNotOptimize(editor.system->GetBackBuffer(&window));
    }
    state.counters["pixels"] = window.size.width * window.size.height;
}
BENCHMARK(ZeEditorWindowFullRepaint)->Unit(benchmark::kMicrosecond);

// The small window that cairo paints below, built of the framework's controls with the built-in style at
// the same size and places: a framed panel with two texts, a label with a number and two buttons with
// their captions, repainted whole.
constexpr int32_t kSmallWidth = 368;
constexpr int32_t kSmallHeight = 154;

std::unique_ptr<ZeControl> BuildSmallWindow(ZeControl& root, ZeVellumar& style, ZeHeadlessWindowSystem& system,
                                            ZeSize client)
{
    auto window = std::make_unique<ZeControl>(&root, ZeString("W"));
    window->controlType = 2;
    window->style = &style;
    window->minimalClientSize = client;
    system.CreateNativeWindow(window.get());
    auto place = [](ZeControl* control, int32_t x, int32_t y, int32_t w, int32_t h)
    {
        control->position = {x, y};
        control->minimalClientSize = {w, h};
    };
    auto* panel = new ZePanel(window.get(), ZeString("Panel"), false);
    place(panel, 2, 2, client.width - 4, 44);
    place(
        new ZeStatic(panel, ZeString("t1"), ZeContentPtr(ZeString("THE STYLE EDITOR OF THE ZELIBRARY FRAMEWORK"), 24)),
        4, 4, client.width - 16, 16);
    place(new ZeStatic(panel, ZeString("t2"), ZeContentPtr(ZeString("PAINTED WITH THE BUILT-IN STYLE CHARCOAL."), 24)),
          4, 22, client.width - 16, 16);
    place(new ZeStatic(window.get(), ZeString("clicks"), ZeContentPtr(ZeString("CLICKS: 0"), 24)), 6, 66, 120, 16);
    place(new ZeButton(window.get(), ZeString("count"), ZeContentPtr(ZeString("COUNT"), 24)), 8, 110, 170, 30);
    place(new ZeButton(window.get(), ZeString("close"), ZeContentPtr(ZeString("CLOSE"), 24)), 180, 110, 170, 30);
    window->LayoutWindow();
    return window;
}

void ZeSmallWindowFullRepaint(benchmark::State& state)
{
    Resources resources;
    ZeHeadlessWindowSystem system;
    ZeWindowSystem::SetCurrent(&system);
    {
        auto style = std::make_unique<ZeVellumar>();
        style->PrepareElements(nullptr);
        ZeControl root(ZeControl::RootTag::Root, nullptr);
        // The window's frame comes on top of its client area: a first window tells how much, and the
        // window painted has a client that much smaller, so that it has cairo's size.
        ZeSize client{kSmallWidth, kSmallHeight};
        {
            const std::unique_ptr<ZeControl> probe = BuildSmallWindow(root, *style, system, client);
            client.width -= probe->size.width - kSmallWidth;
            client.height -= probe->size.height - kSmallHeight;
            system.DestroyNativeWindow(probe.get());
        }
        std::unique_ptr<ZeControl> window = BuildSmallWindow(root, *style, system, client);
        system.Frame(window.get());
        for (auto _ : state)
        {
            window->Invalidate();
            system.Frame(window.get());
            benchmark::DoNotOptimize(system.GetBackBuffer(window.get()));
        }
        state.counters["pixels"] = window->size.width * window->size.height;
        if (const char* picture = std::getenv("ZE_BENCH_PICTURE"))
            system.GetBackBuffer(window.get())->SavePNGFile(ZeString::FromUTF8(picture));
        system.DestroyNativeWindow(window.get());
        window.reset();
    }
    ZeWindowSystem::SetCurrent(nullptr);
}
BENCHMARK(ZeSmallWindowFullRepaint)->Unit(benchmark::kMicrosecond);

// Cairo painting a small window: a window background, a framed panel, two texts, a label and a number,
// and two gradient buttons with their captions (per pixel, beside the editor's full repaint; control for
// control the scene of the small window above).
void CairoWindowFullRepaint(benchmark::State& state)
{
    const int width = kSmallWidth;
    const int height = kSmallHeight;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    auto rounded = [cr](double x, double y, double w, double h, double r)
    {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + w - r, y + r, r, -1.5708, 0);
        cairo_arc(cr, x + w - r, y + h - r, r, 0, 1.5708);
        cairo_arc(cr, x + r, y + h - r, r, 1.5708, 3.14159);
        cairo_arc(cr, x + r, y + r, r, 3.14159, 4.71239);
        cairo_close_path(cr);
    };
    auto text = [cr](double x, double y, const char* t)
    {
        cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
        cairo_move_to(cr, x, y);
        cairo_show_text(cr, t);
    };
    for (auto _ : state)
    {
        cairo_set_source_rgb(cr, 0.17, 0.18, 0.19);
        cairo_paint(cr);
        rounded(2, 2, width - 4, 44, 3);
        cairo_set_source_rgb(cr, 0.22, 0.23, 0.25);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.35, 0.35, 0.37);
        cairo_stroke(cr);
        text(6, 18, "THE STYLE EDITOR OF THE ZELIBRARY FRAMEWORK");
        text(6, 36, "PAINTED WITH THE BUILT-IN STYLE CHARCOAL.");
        text(6, 80, "CLICKS: 0");
        for (int i = 0; i < 2; ++i)
        {
            const double x = 8 + i * 172;
            cairo_pattern_t* g = cairo_pattern_create_linear(0, 110, 0, 140);
            cairo_pattern_add_color_stop_rgb(g, 0, 0.30, 0.31, 0.33);
            cairo_pattern_add_color_stop_rgb(g, 1, 0.22, 0.23, 0.25);
            rounded(x, 110, 170, 30, 4);
            cairo_set_source(cr, g);
            cairo_fill_preserve(cr);
            cairo_pattern_destroy(g);
            cairo_set_source_rgb(cr, 0.12, 0.12, 0.13);
            cairo_stroke(cr);
            text(x + 60, 130, i == 0 ? "COUNT" : "CLOSE");
        }
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    state.counters["pixels"] = width * height;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(CairoWindowFullRepaint)->Unit(benchmark::kMicrosecond);
} // namespace
