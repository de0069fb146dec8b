// A parameter's modulated value buffer with two modulation slots over one block, against a plain
// loop computing the same values (ns per sample).
#include "modulation/ZeModulationSources.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/modulation/ZeModulatorSet.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"
#include "tests/plugin/parameters/modulation/ZeFourSlotEngine.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace
{
/// A modulation source that hands out a precomputed signal.
class TableModulationSource : public ZeModulationSource
{
public:
    explicit TableModulationSource(std::vector<float> values)
        : table(std::move(values))
    {
    }
    void Render(ZeVoiceModulationState*, ZeModulationVoiceState*, ZeParameter*, float* out, int32_t n) noexcept override
    {
        std::memcpy(out, table.data(), sizeof(float) * static_cast<size_t>(n));
    }
    std::vector<float> table;
};

std::vector<float> ModulationSignal(int32_t n, double frequency)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = static_cast<float>(std::sin(frequency * i));
    return v;
}

// The block render of a modulated gain that ramps in every block, in float or in double.
template <typename Sample> void RenderModulatedBlocks(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    TableModulationSource first(ModulationSignal(n, 0.01));
    TableModulationSource second(ModulationSignal(n, 0.003));
    ZeDecibelParameter gain;
    gain.SetupRange(nullptr, ZeString("Gain"), ZeString("Gain"), ZeString(), -24.0, 24.0, 0.0);
    auto modulation = std::make_unique<ZeParameterModulation>();
    modulation->enabled = true;
    modulation->directSlots = {{&first, 0.2f}, {&second, -0.1f}};
    modulation->directCount = 2;
    gain.SetModulation(std::move(modulation));
    gain.SetRampWhileModulated(true);
    std::vector<Sample> out(static_cast<size_t>(n));
    const double up = std::pow(10.0, 3.0 / 20.0);
    bool rising = true;
    for (auto _ : state)
    {
        // Every block moves the value by 3 dB, so every block ramps.
        gain.ScaleGain(rising ? up : 1.0 / up);
        rising = !rising;
        if constexpr (std::is_same_v<Sample, double>)
            gain.RenderModulatedBufferDouble(nullptr, n, out.data());
        else
            gain.RenderModulatedBuffer(nullptr, n, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_RenderModulatedBuffer(benchmark::State& state)
{
    RenderModulatedBlocks<float>(state);
}

void BM_RenderModulatedBufferDouble(benchmark::State& state)
{
    RenderModulatedBlocks<double>(state);
}

void BM_ModulatedBufferPlainLoop(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    const std::vector<float> a = ModulationSignal(n, 0.01);
    const std::vector<float> b = ModulationSignal(n, 0.003);
    std::vector<float> out(static_cast<size_t>(n));
    const double up = 3.0 / 48.0;
    double previous = 0.5;
    bool rising = true;
    // The same value change as the other side, through the same gain scaling.
    ZeDecibelParameter twin;
    twin.SetupRange(nullptr, ZeString("Gain"), ZeString("Gain"), ZeString(), -24.0, 24.0, 0.0);
    const double factor = std::pow(10.0, 3.0 / 20.0);
    for (auto _ : state)
    {
        twin.ScaleGain(rising ? factor : 1.0 / factor);
        const double current = previous + (rising ? up : -up);
        rising = !rising;
        const double slope = (current - previous) / n;
        for (int32_t i = 0; i < n; ++i)
        {
            const float m = 0.2f * a[static_cast<size_t>(i)] - 0.1f * b[static_cast<size_t>(i)];
            const float v = std::clamp(static_cast<float>(previous + slope * i) + m, 0.0f, 1.0f);
            out[static_cast<size_t>(i)] = v * 48.0f - 24.0f;
        }
        previous = current;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// One parameter with four slots (envelope, random, key scale, process source) for 256 voices of an
// engine at 48 kHz, 256 samples per block.
constexpr int32_t kVoices = 256;
constexpr int32_t kBlock = 256;

struct FourSlotEngine : ZeFourSlotEngine<kVoices>
{
    FourSlotEngine()
        : ZeFourSlotEngine<kVoices>({0.5, 0.25, 0.125, 0.125}, 1, 60, false)
    {
    }
    /// The sources' block of every voice, rendered once (what every parameter reading them shares).
    void RenderSources()
    {
        set.ProcessGlobal(kBlock);
        for (ZeVoiceModulationState& voice : voices)
        {
            set.ProcessVoice(voice, kBlock);
            for (int32_t s = 0; s < 4; ++s)
                set.GetBuffer(&voice, &target, s, kBlock);
        }
    }
};

// The modulation of the parameter per voice and sample, with the sources' blocks already made: the
// engine hands the modulation all its voices at once, each with a buffer of its own.
void BM_FourSlotModulation(benchmark::State& state)
{
    static FourSlotEngine engine;
    engine.RenderSources();
    std::vector<float> out(static_cast<size_t>(kVoices) * kBlock);
    std::vector<const ZeVoiceContext*> contexts;
    std::vector<float*> outs;
    for (int32_t v = 0; v < kVoices; ++v)
    {
        contexts.push_back(&engine.voices[v].context);
        outs.push_back(out.data() + static_cast<size_t>(v) * kBlock);
    }
    ZeParameterModulation& m = *engine.target.GetModulation();
    for (auto _ : state)
    {
        m.ComputeModulationBuffers(contexts.data(), outs.data(), kVoices, kBlock);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVoices * kBlock);
}

// The same through one call per voice into one buffer.
void BM_FourSlotModulationPerVoice(benchmark::State& state)
{
    static FourSlotEngine engine;
    engine.RenderSources();
    std::vector<float> out(kBlock);
    ZeParameterModulation& m = *engine.target.GetModulation();
    for (auto _ : state)
    {
        for (ZeVoiceModulationState& voice : engine.voices)
        {
            m.ComputeModulationBuffer(&voice.context, out.data(), kBlock);
            benchmark::DoNotOptimize(out.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVoices * kBlock);
}

// The peer: a plain loop summing four precomputed source buffers with their amounts and the depth.
void BM_FourSlotPlainLoop(benchmark::State& state)
{
    static FourSlotEngine engine;
    engine.RenderSources();
    std::vector<float> out(kBlock);
    const float amounts[4] = {0.5f, 0.25f, 0.125f, 0.125f};
    for (auto _ : state)
    {
        for (ZeVoiceModulationState& voice : engine.voices)
        {
            const float* b[4];
            for (int32_t s = 0; s < 4; ++s)
                b[s] = voice.GetHeader(s)->buffer;
            for (int32_t k = 0; k < kBlock; ++k)
                out[static_cast<size_t>(k)] =
                    amounts[0] * b[0][k] + amounts[1] * b[1][k] + amounts[2] * b[2][k] + amounts[3] * b[3][k];
            benchmark::DoNotOptimize(out.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVoices * kBlock);
}

// The whole block in real time: every voice's sources rendered and the parameter modulated. One
// block lasts 256 / 48000 s = 5.33 ms; the budget is 10 % of that on one core.
void BM_FourSlotBlockRealTime(benchmark::State& state)
{
    static FourSlotEngine engine;
    std::vector<float> out(kBlock);
    ZeParameterModulation& m = *engine.target.GetModulation();
    for (auto _ : state)
    {
        engine.set.ProcessGlobal(kBlock);
        for (ZeVoiceModulationState& voice : engine.voices)
        {
            engine.set.ProcessVoice(voice, kBlock);
            m.ComputeModulationBuffer(&voice.context, out.data(), kBlock);
            benchmark::DoNotOptimize(out.data());
        }
        benchmark::ClobberMemory();
    }
    state.counters["share of real time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / 48000.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(BM_FourSlotModulation);
BENCHMARK(BM_FourSlotModulationPerVoice);
BENCHMARK(BM_FourSlotPlainLoop);
BENCHMARK(BM_FourSlotBlockRealTime);
BENCHMARK(BM_RenderModulatedBuffer)->Arg(32)->Arg(512);
BENCHMARK(BM_RenderModulatedBufferDouble)->Arg(32)->Arg(512);
BENCHMARK(BM_ModulatedBufferPlainLoop)->Arg(32)->Arg(512);
