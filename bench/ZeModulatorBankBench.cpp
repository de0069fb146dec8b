// A bank of 16 LFO modulators with 8 links each, run for one 256-sample block at 48 kHz, against the
// same number of plain sine evaluations and target writes (the same parameters set through the same
// normalised-value path, with no links, shapes or range modes in between).
#include "bench/ZePluginBenchSupport.h"
#include "modulation/ZeModulatorBank.h"
#include "modulation/ZePluginModulation.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace
{
// The two counts multiply to the 128 entries of targets. Modulator m drives the eight from m *
// kLinks on, so m = 3, l = 2 is entry 26, and no two modulators write the same parameter.
constexpr int32_t kModulators = 16;
constexpr int32_t kLinks = 8;
constexpr int32_t kBlock = 256;

class TargetPlugin : public ZeAudioPlugin
{
public:
    TargetPlugin()
    {
        ZeStartWithoutStandardParts(*this);
        SetBusCounts(1, 1);
        for (ZeDoubleParameter& p : targets)
            p.SetupRange(this, ZeString::FromInteger(&p - targets), ZeString(), ZeString(), 0.0, 1.0, 0.0);
    }
    // The body runs before the member array is destroyed, so the parameters still exist while they
    // are cleared.
    ~TargetPlugin() override { ClearParameters(); }

    ZeDoubleParameter targets[kModulators * kLinks];
};

struct Rig
{
    Rig()
    {
        plugin = new TargetPlugin();
        zebench::AttachForBench(host, plugin);
        plugin->CreateModulators(kModulators);
        plugin->Setup();
        for (int32_t m = 0; m < kModulators; ++m)
        {
            ZeLFO& lfo = *ZePluginModulation(*plugin).GetModulator(m);
            // The rates run from 0.5 for m = 0 to 4.25 for m = 15; the plain loop repeats this
            // formula and must change with it.
            lfo.Frequency.SetValue(0.5 + m * 0.25);
            for (int32_t l = 0; l < kLinks; ++l)
                lfo.AddLink(plugin->FindParameterObject(&plugin->targets[m * kLinks + l]));
            lfo.Enabled.SetOn(true);
        }
    }

    zebench::NullHost host;
    TargetPlugin* plugin = nullptr;
};

void BM_ModulatorBank(benchmark::State& state)
{
    Rig rig;
    ZeModulatorBank& bank = *rig.plugin->GetModulatorBank();
    for (auto _ : state)
    {
        bank.ProcessBlock(nullptr, kBlock);
        benchmark::ClobberMemory();
    }
    // One item is one link served for one block, 128 per iteration, so both benchmarks' rates
    // compare directly.
    state.SetItemsProcessed(state.iterations() * kModulators * kLinks);
}
BENCHMARK(BM_ModulatorBank);

void BM_PlainSinesAndWrites(benchmark::State& state)
{
    // The same rig gives the same target parameters, but its bank is not processed here.
    Rig rig;
    double phases[kModulators] = {};
    for (auto _ : state)
    {
        for (int32_t m = 0; m < kModulators; ++m)
        {
            // Phases count cycles, not radians: at 0.5 Hz a block advances 0.5 / 48000 * 256,
            // about 0.0027 of a cycle.
            const double increment = (0.5 + m * 0.25) / 48000.0;
            // The sine is shifted from -1..1 to the normalised 0..1, so a phase of 0.25 gives 1.
            // It is evaluated once per block and shared by the modulator's eight targets.
            const double value = 0.5 * std::sin(6.283185307179586 * phases[m]) + 0.5;
            phases[m] += increment * kBlock;
            // Dropping the whole cycles keeps the phase below 1, so precision does not fade over a
            // long run.
            phases[m] -= std::floor(phases[m]);
            for (int32_t l = 0; l < kLinks; ++l)
            {
                ZeParameter& target = rig.plugin->targets[m * kLinks + l];
                // The value is applied only when the set call returns true, and it is read back
                // from the target, not taken from the sine.
                if (target.SetNormalizedValue(value))
                    target.ApplyNormalizedValue(target.GetNormalisedValue());
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kModulators * kLinks);
}
BENCHMARK(BM_PlainSinesAndWrites);
} // namespace
