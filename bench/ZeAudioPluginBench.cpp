// A stereo gain plug-in through ProcessBlock (8 or no parameters automated every block, handed over with
// the block or one call each before it, oversampling off or 4x) against the same gain loop called directly
// (with the same oversampler around it for 4x), and the block's host values alone.
#include "bench/ZePluginBenchSupport.h"
#include "dsp/ZeOversampler.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
/// The gain loop both sides run: out = in x gain, ramped from the last gain over the block. Not
/// inlined, so that both sides run the very same instructions (inlined into one caller the
/// compiler may schedule it differently there than in the plug-in).
[[gnu::noinline]] void GainLoop(float* const* in, float* const* out, int32_t channels, int32_t n, double& last,
                                double target)
{
    double start = target;
    double step = 0.0;
    if (std::fabs(target - last) >= 1e-10)
    {
        start = last;
        step = (target - last) / n;
        last = target;
    }
    for (int32_t c = 0; c < channels; ++c)
        for (int32_t k = 0; k < n; ++k)
            out[c][k] = in[c][k] * static_cast<float>(start + k * step);
}

class BenchGain : public ZeAudioPlugin
{
public:
    BenchGain()
    {
        ZeStartWithoutStandardParts(*this);
        gain.Initialize(this, ZeString("Gain"), ZeString(), ZeString());
        for (ZeDoubleParameter& p : extras)
            p.SetupRange(this, ZeString::FromInteger(&p - extras), ZeString(), ZeString(), 0.0, 1.0, 0.0);
    }
    ~BenchGain() override { ClearParameters(); }
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        GainLoop(inputs, outputs, GetActiveChannelCount(), n, last, std::exp(gain.GetValue() * 0.11512925464970228));
    }

    ZeDecibelParameter gain;
    ZeDoubleParameter extras[7];
    double last = 1.0;
};

using zebench::NullHost;

/// The block's stereo input and output, laid out the same way for both sides: one 64-byte aligned
/// allocation, channels in the order input 0, output 0, input 1, output 1, each a padded stride
/// apart, so that no output lies a multiple of 4 KiB from the input read with it (a load that
/// seems to hit an earlier store there waits for it) and the two sides meet the same memory.
struct BlockBuffers
{
    explicit BlockBuffers(int32_t n)
        : stride(static_cast<size_t>(n) + 32)
        , storage(4 * stride + 16)
    {
        const auto address = reinterpret_cast<uintptr_t>(storage.data());
        float* base = storage.data() + ((64 - address % 64) % 64) / sizeof(float);
        for (int32_t c = 0; c < 2; ++c)
        {
            inputs[c] = base + (2 * c) * stride;
            outputs[c] = base + (2 * c + 1) * stride;
            std::fill(inputs[c], inputs[c] + n, c == 0 ? 0.25f : -0.25f);
        }
    }

    size_t stride;
    std::vector<float> storage;
    float* inputs[2] = {};
    float* outputs[2] = {};
};

/// The gain plug-in attached to the null host (stereo, 48 kHz; oversampled by factor when above 1)
/// and the host's values for the three kinds of block, made before any loop: making them is the
/// host's work, not the plug-in's (the direct loop makes its one gain the same way).
struct GainRig
{
    explicit GainRig(int32_t factor)
    {
        plugin->SetHostChannelCount(2);
        host.AttachPlugin(plugin, ZeString("Bench"));
        host.SetSampleRate(48000.0);
        host.SetChannelCounts(2, 2);
        host.ApplyChannelConfiguration(false);
        if (factor > 1)
        {
            plugin->SetOversamplingFactor(factor);
            plugin->Setup();
        }
        int32_t indices[8];
        indices[0] = plugin->FindParameterObject(&plugin->gain);
        for (int32_t i = 1; i < 8; ++i)
            indices[i] = plugin->FindParameterObject(&plugin->extras[i - 1]);
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t i = 0; i < 8; ++i)
                rows[r][i] = {0, indices[i], 0.4 + 0.1 * static_cast<double>((r + i) % 3)};
    }

    NullHost host;
    BenchGain* plugin = new BenchGain();
    ZeHostParameterValue rows[3][8];
};

void BM_PluginGainThroughProcessBlock(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    const int32_t automated = static_cast<int32_t>(state.range(2));
    const bool withBlock = state.range(3) != 0;
    GainRig rig(static_cast<int32_t>(state.range(1)));
    BenchGain* plugin = rig.plugin;
    BlockBuffers buffers(n);
    int64_t block = 0;
    for (auto _ : state)
    {
        const ZeHostParameterValue* values = rig.rows[block % 3];
        if (!withBlock)
            for (int32_t i = 0; i < automated; ++i)
                plugin->SetParameterFromHost(values[i].position, values[i].index, values[i].value);
        rig.host.ProcessAudio(buffers.inputs, buffers.outputs, n, values, withBlock ? automated : 0);
        benchmark::DoNotOptimize(buffers.outputs[0]);
        ++block;
    }
    state.SetItemsProcessed(state.iterations() * n);
}

/// The block's host values alone (the first count of the eight, every one changed), as the block
/// entry hands them over under its locks, without the rest of the block: what they cost shows
/// here with less of the noise of a whole block.
void BM_PluginHostValuesAlone(benchmark::State& state)
{
    const int32_t count = static_cast<int32_t>(state.range(0));
    GainRig rig(1);
    std::vector<float> in(64, 0.25f), out(64);
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {out.data(), out.data()};
    // One block first, so that the values meet a plug-in that has processed already.
    rig.host.ProcessAudio(inputs, outputs, 64, rig.rows[0], 8);
    int64_t block = 1;
    for (auto _ : state)
    {
        rig.plugin->ApplyHostValues(rig.rows[block % 3], count);
        rig.plugin->SetParametersChanged(false);
        benchmark::ClobberMemory();
        ++block;
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_PluginGainLoopDirect(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    BlockBuffers buffers(n);
    double last = 1.0;
    int64_t block = 0;
    for (auto _ : state)
    {
        const double db = -24.0 + 48.0 * (0.4 + 0.1 * static_cast<double>(block % 3));
        GainLoop(buffers.inputs, buffers.outputs, 2, n, last, std::exp(db * 0.11512925464970228));
        benchmark::DoNotOptimize(buffers.outputs[0]);
        ++block;
    }
    state.SetItemsProcessed(state.iterations() * n);
}

/// The fair peer of the oversampled plug-in: the same oversampler set up as the plug-in sets up its
/// own (host rate, factor 4, high quality), each channel taken up, the gain loop at the high rate,
/// and each channel taken down.
void BM_PluginGainLoopOversampledDirect(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    constexpr int32_t kFactor = 4;
    ZeOversampler oversampler;
    oversampler.SetRate(48000.0, kFactor, true);
    ZeOversamplerState channels[2];
    for (ZeOversamplerState& channel : channels)
        oversampler.ResetState(channel);
    std::vector<float> in0(static_cast<size_t>(n), 0.25f), in1(static_cast<size_t>(n), -0.25f);
    std::vector<float> out0(static_cast<size_t>(n)), out1(static_cast<size_t>(n));
    const float* inputs[2] = {in0.data(), in1.data()};
    float* outputs[2] = {out0.data(), out1.data()};
    double last = 1.0;
    int64_t block = 0;
    for (auto _ : state)
    {
        for (int32_t c = 0; c < 2; ++c)
            oversampler.Upsample(channels[c], inputs[c], n);
        float* up[2] = {channels[0].upsampled.data(), channels[1].upsampled.data()};
        float* processing[2] = {channels[0].processing.data(), channels[1].processing.data()};
        const double db = -24.0 + 48.0 * (0.4 + 0.1 * static_cast<double>(block % 3));
        GainLoop(up, processing, 2, n * kFactor, last, std::exp(db * 0.11512925464970228));
        for (int32_t c = 0; c < 2; ++c)
            oversampler.Downsample(channels[c], outputs[c], n, false);
        benchmark::DoNotOptimize(out0.data());
        ++block;
    }
    state.SetItemsProcessed(state.iterations() * n);
}
} // namespace

// Arguments: block length, oversampling factor (1: off), automated parameters per block, and whether the
// host hands the values over with the block (1) or sets each one before it (0).
BENCHMARK(BM_PluginGainThroughProcessBlock)
    ->Args({64, 1, 8, 1})
    ->Args({512, 1, 8, 1})
    ->Args({64, 4, 8, 1})
    ->Args({512, 4, 8, 1})
    ->Args({64, 1, 8, 0})
    ->Args({512, 1, 8, 0})
    ->Args({64, 1, 0, 0})
    ->Args({512, 1, 0, 0});
BENCHMARK(BM_PluginHostValuesAlone)->Arg(8)->Arg(4)->Arg(1);
BENCHMARK(BM_PluginGainLoopDirect)->Arg(64)->Arg(512);
BENCHMARK(BM_PluginGainLoopOversampledDirect)->Arg(64)->Arg(512);
