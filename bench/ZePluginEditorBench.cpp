// Benchmarks of a plug-in's editor on the headless window system with the built-in style: a plug-in
// of 200 parameters (ten captioned groups of twenty knobs, four to a row) from ShowEditor to its first
// painted frame (budget one second), and a full repaint of the shown editor (budget one 25 ms frame).
#include "bench/ZePluginBenchSupport.h"
#include "controls/ZeStandardControls.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeGuiModule.h"
#include "gui/windowing/ZeHeadlessWindowSystem.h"
#include "io/resources/ZeResourceLibrary.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/editors/window/ZeAudioPluginWindow.h"
#include "plugin/parameters/ZeParameter.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeTestSupport.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace
{
constexpr int32_t kGroups = 10;
constexpr int32_t kPerGroup = 20;

/// 200 floating parameters in ten groups, laid out four to a row.
class ManyParameters : public ZeAudioPlugin
{
public:
    ManyParameters()
    {
        ZeStartWithoutStandardParts(*this);
        SetBusCounts(1, 1);
        for (int32_t g = 0; g < kGroups; ++g)
        {
            auto group = std::make_unique<ZeGroupParameter>();
            ZeString groupName("Section ");
            groupName.Append(ZeString::FromInteger(g + 1));
            group->Setup(this, groupName, ZeString(), ZeString(), false);
            group->SetColumnCount(4);
            m_groups.push_back(std::move(group));
            for (int32_t i = 0; i < kPerGroup; ++i)
            {
                auto p = std::make_unique<ZeDoubleParameter>(ZeDoubleLaw::Percent);
                ZeString name("P");
                name.Append(ZeString::FromInteger(g * kPerGroup + i + 1));
                p->SetupRange(this, name, ZeString(), ZeString("<name>A parameter</name>."), 0.0, 1.0, 0.5);
                m_values.push_back(std::move(p));
            }
        }
    }
    ~ManyParameters() override { ClearParameters(); }
    void ProcessBasicPlugin(float**, float**, int32_t) override {}

private:
    std::vector<std::unique_ptr<ZeGroupParameter>> m_groups;
    std::vector<std::unique_ptr<ZeDoubleParameter>> m_values;
};

/// The controls in the subtree below the control.
int32_t CountControls(const ZeControl& control)
{
    int32_t n = 0;
    for (const ZeControl* child : control.children)
        n += 1 + CountControls(*child);
    return n;
}

/// A private home, the built-in resources and style, the standard controls and a GUI module on the
/// headless window system that the editors open in.
struct EditorWorld
{
    ZeTestTempFolder home;
    ZeTestEnvironment homeVariable{"HOME", home.Path().c_str()};
    ZeTestEnvironment xdg{"XDG_DATA_HOME", nullptr};
    ZeWindowsModule module;
    ZeHeadlessWindowSystem* system = nullptr;
    zebench::NullHost host;

    EditorWorld()
    {
        ZeFont::InitializeLibrary();
        ZeResourceLibrary::BuiltIn().LoadFromFile(ZeString::FromUTF8(ZE_BUILT_RESOURCE_FILE));
        ZeRegisterStandardControls();
        auto headless = std::make_unique<ZeHeadlessWindowSystem>();
        system = headless.get();
        module.InitializeGUI(nullptr, nullptr, std::move(headless));
        ZeAudioPluginEditor::s_editorModule = &module;
        host.AttachPlugin(new ManyParameters(), ZeString("Bench"));
        host.SetSampleRate(48000.0);
    }
    ~EditorWorld()
    {
        Plugin().DestroyPluginWindow();
        ZeAudioPluginEditor::s_editorModule = nullptr;
        module.CloseZeWindows();
        ZeResourceLibrary::BuiltIn().Clear();
        ZeFont::ReleaseLibrary();
    }
    ZeAudioPlugin& Plugin() { return *host.GetPlugin(); }
};

// ShowEditor (window, caption buttons, 200 knobs in ten groups) to its first painted frame; the
// teardown is outside the time. Budget one second.
void ZePluginEditor200ToFirstPaintedFrame(benchmark::State& state)
{
    EditorWorld world;
    ZeAudioPlugin& plugin = world.Plugin();
    for (auto _ : state)
    {
        plugin.ShowEditor();
        ZeControl* window = ZeAudioPluginEditor::Of(plugin).GetPluginWindow();
        world.system->Frame(window);
        benchmark::DoNotOptimize(world.system->GetBackBuffer(window));
        state.PauseTiming();
        state.counters["width"] = window->size.width;
        state.counters["height"] = window->size.height;
        state.counters["controls"] = CountControls(*window);
        plugin.DestroyPluginWindow();
        state.ResumeTiming();
    }
}
BENCHMARK(ZePluginEditor200ToFirstPaintedFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

// One full repaint of the shown 200-parameter editor. Budget one 25 ms frame.
void ZePluginEditor200FullRepaint(benchmark::State& state)
{
    EditorWorld world;
    ZeAudioPlugin& plugin = world.Plugin();
    plugin.ShowEditor();
    ZeControl* window = ZeAudioPluginEditor::Of(plugin).GetPluginWindow();
    world.system->Frame(window);
    for (auto _ : state)
    {
        window->Invalidate();
        world.system->Frame(window);
        benchmark::DoNotOptimize(world.system->GetBackBuffer(window));
    }
    state.counters["pixels"] = window->size.width * window->size.height;
}
BENCHMARK(ZePluginEditor200FullRepaint)->Unit(benchmark::kMillisecond);
} // namespace
