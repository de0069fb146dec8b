// Resampling 60 s of stereo (44.1 -> 48, 48 -> 96 and 96 -> 44.1 kHz) through the sample buffer's
// high-quality path beside libsamplerate (best, medium, fastest) and soxr (HQ, VHQ). Besides the
// time, each run reports quality counters measured on test tones: pass-band ripple (dB, the largest
// deviation of tones up to 80 % of the lower Nyquist frequency) and rejection (dB of what reaches the
// output from a tone that must not: an alias of a tone 10 % above the output's Nyquist frequency
// when the rate falls, the image of a tone at 80 % of the input's Nyquist frequency when it rises).
#include "audio/buffer/ZeSampleBuffer.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <functional>
#include <samplerate.h>
#include <soxr.h>
#include <vector>

namespace
{

using Converter =
    std::function<std::vector<float>(const std::vector<float>& interleaved, double inRate, double outRate)>;

ZeSampleBuffer ToBuffer(const std::vector<float>& interleaved, double rate)
{
    const int32_t frames = static_cast<int32_t>(interleaved.size() / 2);
    ZeSampleBuffer b;
    b.SetFormat(2, rate, frames, false);
    for (int32_t i = 0; i < frames; ++i)
    {
        b.GetChannel(0)[i] = interleaved[2 * static_cast<size_t>(i)];
        b.GetChannel(1)[i] = interleaved[2 * static_cast<size_t>(i) + 1];
    }
    return b;
}

std::vector<float> Ours(const std::vector<float>& interleaved, double inRate, double outRate)
{
    ZeSampleBuffer b = ToBuffer(interleaved, inRate);
    b.ChangeSampleRate(outRate, true, false);
    std::vector<float> out(static_cast<size_t>(b.GetLength()) * 2);
    for (int32_t i = 0; i < b.GetLength(); ++i)
    {
        out[2 * static_cast<size_t>(i)] = b.GetChannel(0)[i];
        out[2 * static_cast<size_t>(i) + 1] = b.GetChannel(1)[i];
    }
    return out;
}

Converter SampleRate(int type)
{
    return [type](const std::vector<float>& in, double inRate, double outRate)
    {
        const long frames = static_cast<long>(in.size() / 2);
        std::vector<float> out(static_cast<size_t>(frames * outRate / inRate + 64) * 2);
        SRC_DATA data{};
        data.data_in = in.data();
        data.data_out = out.data();
        data.input_frames = frames;
        data.output_frames = static_cast<long>(out.size() / 2);
        data.src_ratio = outRate / inRate;
        src_simple(&data, type, 2);
        out.resize(static_cast<size_t>(data.output_frames_gen) * 2);
        return out;
    };
}

Converter Soxr(unsigned long recipe)
{
    return [recipe](const std::vector<float>& in, double inRate, double outRate)
    {
        const size_t frames = in.size() / 2;
        std::vector<float> out(static_cast<size_t>(frames * outRate / inRate + 64) * 2);
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(recipe, 0);
        size_t done = 0;
        soxr_oneshot(inRate, outRate, 2, in.data(), frames, nullptr, out.data(), out.size() / 2, &done, &io, &quality,
                     nullptr);
        out.resize(done * 2);
        return out;
    };
}

std::vector<float> Tone(double frequency, double rate, size_t frames)
{
    std::vector<float> v(frames * 2);
    for (size_t i = 0; i < frames; ++i)
        v[2 * i] = v[2 * i + 1] =
            static_cast<float>(0.5 * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / rate));
    return v;
}

// Amplitude of one frequency in the middle of channel 0 (Goertzel under a Hann window).
double Amplitude(const std::vector<float>& interleaved, double frequency, double rate)
{
    const size_t frames = interleaved.size() / 2;
    const size_t from = frames / 4, n = frames / 2;
    const double w = 2.0 * M_PI * frequency / rate;
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n));
        const double s = interleaved[2 * (from + i)] * hann + 2.0 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - 2.0 * std::cos(w) * s1 * s2;
    return 2.0 * std::sqrt(std::max(power, 0.0)) / (0.5 * static_cast<double>(n));
}

void Quality(benchmark::State& state, const Converter& convert, double inRate, double outRate)
{
    const double nyquist = 0.5 * std::min(inRate, outRate);
    const size_t frames = static_cast<size_t>(inRate / 4);
    double ripple = 0.0;
    for (double fraction : {0.05, 0.2, 0.4, 0.6, 0.8})
    {
        const double f = fraction * nyquist;
        const double a = Amplitude(convert(Tone(f, inRate, frames), inRate, outRate), f, outRate);
        ripple = std::max(ripple, std::fabs(20.0 * std::log10(a / 0.5)));
    }
    double probe, leak;
    if (outRate < inRate)
    {
        probe = 1.1 * 0.5 * outRate;
        leak = outRate - probe;
    }
    else
    {
        probe = 0.8 * 0.5 * inRate;
        leak = inRate - probe;
    }
    const double a = Amplitude(convert(Tone(probe, inRate, frames), inRate, outRate), leak, outRate);
    state.counters["ripple_dB"] = ripple;
    state.counters["rejection_dB"] = 20.0 * std::log10(std::max(a, 1e-12) / 0.5);
}

// Each library resamples its own layout of the 60 s: the peers interleaved frames, the sample buffer
// its planar channels, filled before the clock runs (the copy between the layouts is not resampling).
void Run(benchmark::State& state, const Converter& convert, bool planar)
{
    static const double kRates[3][2] = {{44100.0, 48000.0}, {48000.0, 96000.0}, {96000.0, 44100.0}};
    const double inRate = kRates[state.range(0)][0], outRate = kRates[state.range(0)][1];
    std::vector<float> input(static_cast<size_t>(60 * inRate) * 2);
    uint64_t seed = 1;
    for (size_t i = 0; i < input.size(); ++i)
    {
        seed = (seed * 25214903917ull + 11ull) & ((1ull << 48) - 1);
        input[i] = static_cast<float>(0.3 * std::sin(static_cast<double>(i) * 0.01) +
                                      (static_cast<double>(seed >> 16) / 4294967296.0 - 0.5) * 0.2);
    }
    ZeSampleBuffer buffer;
    for (auto _ : state)
    {
        if (planar)
        {
            state.PauseTiming();
            buffer = ToBuffer(input, inRate);
            state.ResumeTiming();
            buffer.ChangeSampleRate(outRate, true, false);
            benchmark::DoNotOptimize(buffer.GetChannel(0));
            continue;
        }
        std::vector<float> out = convert(input, inRate, outRate);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(input.size() / 2));
    Quality(state, convert, inRate, outRate);
}

void Conversions(benchmark::internal::Benchmark* b)
{
    b->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);
}

void ZeResampleHighQuality(benchmark::State& state)
{
    Run(state, Ours, true);
}
// The same with the copies from interleaved frames into the buffer and back inside the clock.
void ZeResampleHighQualityInterleaved(benchmark::State& state)
{
    Run(state, Ours, false);
}
void SrcBest(benchmark::State& state)
{
    Run(state, SampleRate(SRC_SINC_BEST_QUALITY), false);
}
void SrcMedium(benchmark::State& state)
{
    Run(state, SampleRate(SRC_SINC_MEDIUM_QUALITY), false);
}
void SrcFastest(benchmark::State& state)
{
    Run(state, SampleRate(SRC_SINC_FASTEST), false);
}
void SoxrHQ(benchmark::State& state)
{
    Run(state, Soxr(SOXR_HQ), false);
}
void SoxrVHQ(benchmark::State& state)
{
    Run(state, Soxr(SOXR_VHQ), false);
}

} // namespace

BENCHMARK(ZeResampleHighQuality)->Apply(Conversions);
BENCHMARK(ZeResampleHighQualityInterleaved)->Apply(Conversions);
BENCHMARK(SrcBest)->Apply(Conversions);
BENCHMARK(SrcMedium)->Apply(Conversions);
BENCHMARK(SrcFastest)->Apply(Conversions);
BENCHMARK(SoxrHQ)->Apply(Conversions);
BENCHMARK(SoxrVHQ)->Apply(Conversions);
