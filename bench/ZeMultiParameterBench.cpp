// 64 multiparameters with 16 links each, every one moving in every 256-sample block at 48 kHz
// (smoothed, so that the per-block update pushes them through their links), against direct writes
// of the same target values through the same normalised-value path; and the manager window of the
// same 64 multiparameters opened to its first painted frame (budget 200 ms).
#include "bench/ZePluginBenchSupport.h"
#include "modulation/ZeModulatorBank.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/editors/ZeMultiParameterManager.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>

namespace
{
constexpr int32_t kMultiParameters = 64;
constexpr int32_t kLinks = 16;
constexpr int32_t kBlock = 256;

class TargetPlugin : public ZeAudioPlugin
{
public:
    TargetPlugin()
    {
        ZeStartWithoutStandardParts(*this);
        SetBusCounts(1, 1);
        m_multiParameterCount = kMultiParameters;
        for (ZeDoubleParameter& p : targets)
            p.SetupRange(this, ZeString::FromInteger(&p - targets), ZeString(), ZeString(), 0.0, 1.0, 0.0);
    }
    ~TargetPlugin() override { ClearParameters(); }

    ZeDoubleParameter targets[kMultiParameters * kLinks];
};

struct Rig
{
    Rig()
    {
        plugin = new TargetPlugin();
        zebench::AttachForBench(host, plugin);
        plugin->Setup();
        for (int32_t m = 0; m < kMultiParameters; ++m)
        {
            ZeMultiParameter& multi = *ZePluginModulation(*plugin).GetMultiParameter(m);
            for (int32_t l = 0; l < kLinks; ++l)
                multi.AddLink(plugin->FindParameterObject(&plugin->targets[m * kLinks + l]));
            // A long smoothing time: the value is never reached, so every block moves it.
            multi.Speed.SetValue(10.0);
            multi.Value.SetValue(1.0);
        }
        // The plug-in's periodic update hands the links' mappings to the block walk.
        plugin->GetMultiParameters()->ProcessIdle();
    }
    zebench::NullHost host;
    TargetPlugin* plugin = nullptr;
};

void BM_MultiParameterBlocks(benchmark::State& state)
{
    Rig rig;
    ZeMultiParameterList& list = *rig.plugin->GetMultiParameters();
    int32_t blocks = 0;
    for (auto _ : state)
    {
        list.ProcessBlock(nullptr, kBlock);
        // Turn back before the value is reached, so that each block keeps moving.
        if (++blocks == 1000)
        {
            blocks = 0;
            for (int32_t m = 0; m < kMultiParameters; ++m)
            {
                ZeMultiParameter& multi = list.Get(m);
                multi.Value.SetValue(multi.GetValue() > 0.5 ? 0.0 : 1.0);
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMultiParameters * kLinks);
}
BENCHMARK(BM_MultiParameterBlocks);

void BM_DirectTargetWrites(benchmark::State& state)
{
    Rig rig;
    double values[kMultiParameters] = {};
    const double step = kBlock / (10.0 * 48000.0);
    double direction = 1.0;
    int32_t blocks = 0;
    for (auto _ : state)
    {
        for (int32_t m = 0; m < kMultiParameters; ++m)
        {
            values[m] = std::clamp(values[m] + direction * step, 0.0, 1.0);
            for (int32_t l = 0; l < kLinks; ++l)
            {
                ZeParameter& target = rig.plugin->targets[m * kLinks + l];
                if (target.SetNormalizedValue(values[m]))
                    target.ApplyNormalizedValue(target.GetNormalisedValue());
            }
        }
        if (++blocks == 1000)
        {
            blocks = 0;
            direction = -direction;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMultiParameters * kLinks);
}
BENCHMARK(BM_DirectTargetWrites);

// The manager over 64 multiparameters of 16 links each, from its construction to its first painted
// frame on the headless window system with the built-in style; closing it is outside the time.
void BM_MultiParameterManagerToFirstPaintedFrame(benchmark::State& state)
{
    controlstest::StyledScope scope;
    Rig rig;
    for (int32_t m = 0; m < kMultiParameters; ++m)
        ZePluginModulation(*rig.plugin).GetMultiParameter(m)->Name = ZeString::FromInteger(m + 1);
    for (auto _ : state)
    {
        auto* manager = new ZeMultiParameterManager(nullptr, rig.plugin, 0);
        manager->style = scope.style.get();
        manager->flags.autoSaveState = false;
        scope.system.CreateNativeWindow(manager);
        manager->LayoutWindow();
        scope.system.Frame(manager);
        benchmark::DoNotOptimize(scope.system.GetBackBuffer(manager));
        state.PauseTiming();
        ZeMultiParameterManager::Close(rig.plugin);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MultiParameterManagerToFirstPaintedFrame)->Unit(benchmark::kMillisecond)->Iterations(10);
} // namespace
