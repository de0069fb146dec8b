// The custom GUI designer's start on the headless window system with the built-in style: the window
// built, a project of 60 items (texts and pictures on a 1200 by 800 background) loaded from its file,
// and the first frame painted. Budget: one second, as for the editor's window on screen.
#include "controls/ZeStandardControls.h"
#include "customgui/designer/ZeCustomGUIDesigner.h"
#include "customgui/items/ZeCustomGUI.h"
#include "customgui/model/ZeCustomGUIDisplayItems.h"
#include "customgui/model/ZeCustomGUIPanelItem.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeGuiModule.h"
#include "gui/windowing/ZeHeadlessWindowSystem.h"
#include "io/resources/ZeResourceLibrary.h"
#include "tests/support/ZeTestSupport.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace
{
constexpr int32_t kItems = 60;

/// A private home, the built-in resources and style, the standard controls and a GUI module on the
/// headless window system, with the project file written once.
struct DesignerWorld
{
    ZeTestTempFolder home;
    ZeTestEnvironment homeVariable{"HOME", home.Path().c_str()};
    ZeTestEnvironment xdg{"XDG_DATA_HOME", nullptr};
    ZeWindowsModule module;
    ZeHeadlessWindowSystem* system = nullptr;
    ZeString projectPath;

    DesignerWorld()
    {
        ZeFont::InitializeLibrary();
        ZeResourceLibrary::BuiltIn().LoadFromFile(ZeString::FromUTF8(ZE_BUILT_RESOURCE_FILE));
        ZeRegisterStandardControls();
        auto headless = std::make_unique<ZeHeadlessWindowSystem>();
        system = headless.get();
        module.InitializeGUI(nullptr, nullptr, std::move(headless));
        projectPath = ZeString::FromUTF8(home.Path() + "/Bench.zecustomgui");
        WriteProject();
    }
    ~DesignerWorld()
    {
        module.CloseZeWindows();
        ZeResourceLibrary::BuiltIn().Clear();
        ZeFont::ReleaseLibrary();
    }

    /// Ten rows of six items, texts and pictures taking turns, each picture with a soft edge.
    void WriteProject()
    {
        ZeCustomGUIDesigner designer(module.GetRootWindow(), nullptr);
        ZeCustomGUI& project = designer.GetProject();
        project.background.SetSize(1200, 800);
        for (int32_t y = 0; y < 800; ++y)
            for (int32_t x = 0; x < 1200; ++x)
                project.background.GetRow(y)[x] =
                    ZeColor::FromRGBA(static_cast<uint8_t>(x / 5), static_cast<uint8_t>(y / 4), 90, 255).ToUInt32();
        for (int32_t i = 0; i < kItems; ++i)
        {
            std::unique_ptr<ZeCustomGUIItem> item;
            if (i % 2 == 0)
            {
                auto text = std::make_unique<ZeCustomGUITextItem>();
                text->text = ZeString("Label ").Append(ZeString::FromInteger(i));
                item = std::move(text);
            }
            else
            {
                auto picture = std::make_unique<ZeCustomGUIImageItem>();
                picture->image.SetSize(120, 80);
                for (int32_t y = 0; y < 80; ++y)
                    for (int32_t x = 0; x < 120; ++x)
                    {
                        const int32_t edge = std::min({x, y, 119 - x, 79 - y});
                        picture->image.GetRow(y)[x] =
                            ZeColor::FromRGBA(static_cast<uint8_t>(40 + i * 3), static_cast<uint8_t>(x * 2), 160,
                                              static_cast<uint8_t>(std::min(255, 64 + edge * 24)))
                                .ToUInt32();
                    }
                item = std::move(picture);
            }
            item->name = ZeString("Item ").Append(ZeString::FromInteger(i));
            item->x = 10 + (i % 6) * 196;
            item->y = 5 + (i / 6) * 79;
            item->width = 120;
            item->height = 80;
            project.AddItem(std::move(item));
        }
        designer.SaveProject(projectPath);
    }
};

// A new designer window, the 60-item project loaded into it, shown and painted once; the window's
// teardown is outside the time. Budget one second.
void ZeCustomGUIDesigner60ItemsToFirstPaintedFrame(benchmark::State& state)
{
    DesignerWorld world;
    for (auto _ : state)
    {
        auto designer = std::make_unique<ZeCustomGUIDesigner>(world.module.GetRootWindow(), nullptr);
        designer->LoadProject(world.projectPath);
        designer->ShowWindow();
        world.system->Frame(designer.get());
        benchmark::DoNotOptimize(world.system->GetBackBuffer(designer.get()));
        state.PauseTiming();
        state.counters["items"] = designer->GetProject().GetItemCount();
        state.counters["width"] = designer->size.width;
        state.counters["height"] = designer->size.height;
        designer.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(ZeCustomGUIDesigner60ItemsToFirstPaintedFrame)->Unit(benchmark::kMillisecond)->Iterations(10);
} // namespace
