// A parameter's modulated value buffer with two modulation slots over one block, against a plain
// loop computing the same values (ns per sample).
#include "plugin/parameters/ZeModulatorSet.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/ZeParameterModulation.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <memory>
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

void BM_RenderModulatedBuffer(benchmark::State& state)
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
    std::vector<float> out(static_cast<size_t>(n));
    const double up = std::pow(10.0, 3.0 / 20.0);
    bool rising = true;
    for (auto _ : state)
    {
        // Every block moves the value by 3 dB, so every block ramps.
        gain.ScaleGain(rising ? up : 1.0 / up);
        rising = !rising;
        gain.RenderModulatedBuffer(nullptr, n, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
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
} // namespace

BENCHMARK(BM_RenderModulatedBuffer)->Arg(32)->Arg(512);
BENCHMARK(BM_ModulatedBufferPlainLoop)->Arg(32)->Arg(512);
