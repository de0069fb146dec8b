// The modulator window with 16 targets repainted whole for every frame while the selected target's
// range knob moves (as the modulator drives it), against the 25 ms frame budget.
#include "ZeStyledBenchSupport.h"
#include "bench/ZePluginBenchSupport.h"
#include "modulation/ZeModulatorBank.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/editors/ZeLFOEditor.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace
{
constexpr int32_t kEditorTargets = 16;

class EditorTargetPlugin : public ZeAudioPlugin
{
public:
    EditorTargetPlugin()
    {
        ZeStartWithoutStandardParts(*this);
        SetBusCounts(1, 1);
        for (ZeDoubleParameter& p : targets)
        {
            ZeString name("Target ");
            // The position in the array gives the number, counted from 1: targets[0] becomes
            // "Target 1" and targets[15] "Target 16".
            name.Append(ZeString::FromInteger(static_cast<int32_t>(&p - targets) + 1));
            p.SetupRange(this, name, ZeString(), ZeString(), 0.0, 1.0, 0.0);
        }
    }
    ~EditorTargetPlugin() override { ClearParameters(); }

    ZeDoubleParameter targets[kEditorTargets];
};

void BM_ModulatorEditorFullRepaint(benchmark::State& state)
{
    zebench::StyledWorld world;
    zebench::NullHost host;
    auto* plugin = new EditorTargetPlugin();
    zebench::AttachForBench(host, plugin);
    plugin->CreateModulators(1);
    plugin->Setup();
    ZeLFO& lfo = *ZePluginModulation(*plugin).GetModulator(0);
    for (ZeDoubleParameter& p : plugin->targets)
        lfo.AddLink(plugin->FindParameterObject(&p));
    lfo.Enabled.SetOn(true);
    {
        // The editor lives in an inner block, so it is destroyed while the modulator, plug-in,
        // host and window system it was built on still exist.
        auto editor = std::make_unique<ZeLFOEditor>(0, lfo, 0);
        editor->style = world.style.get();
        world.system.CreateNativeWindow(editor.get());
        editor->LayoutWindow();
        // One frame is run before timing starts, which keeps the cost of the first paint out of
        // the measurement.
        world.system.Frame(editor.get());
        double position = 0.0;
        for (auto _ : state)
        {
            // A sawtooth: it climbs by 0.01 a frame and returns to 0 once it has reached 1, so
            // each frame gets a value different from the last.
            position = position >= 1.0 ? 0.0 : position + 0.01;
            // Link 0 is the one added first, for targets[0]. The value is written straight to the
            // link, as no audio block is processed in this loop.
            lfo.GetLink(0)->m_value.SetValue(position);
            // Invalidating the editor itself makes the frame a full repaint, not one of the moved
            // knob alone.
            editor->Invalidate();
            world.system.Frame(editor.get());
        }
        // The budget is only reported beside the measured time; nothing here fails when it is
        // exceeded.
        state.counters["budget_ms"] = 25;
        state.counters["width"] = editor->size.width;
        state.counters["height"] = editor->size.height;
    }
}
BENCHMARK(BM_ModulatorEditorFullRepaint)->Unit(benchmark::kMillisecond);
} // namespace
