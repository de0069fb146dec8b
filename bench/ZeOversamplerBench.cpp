// Oversampling round trips (up, then straight down) of one second of 48 kHz stereo in blocks of 512
// frames at 2x, 4x and 8x: the oversampler with its linear-phase FFT filter and with its Butterworth
// cascade, beside soxr (quality HQ) upsampling and downsampling at the same integer ratios. The time
// is per second of audio; the counter "image_dB" is the level of the strongest image (rate - 1 kHz,
// rate + 1 kHz, and their repeats below the high rate's Nyquist frequency) of a 1 kHz tone at
// -6 dBFS in the upsampled signal, relative to the tone.
#include "dsp/ZeOversampler.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <soxr.h>
#include <vector>

namespace
{

constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 512;
constexpr int32_t kFrames = 48000;
constexpr double kPi = 3.14159265358979323846;

std::vector<float> Tone(int32_t n)
{
    std::vector<float> x(n);
    for (int32_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(0.5 * std::sin(2 * kPi * 1000 * i / kRate));
    return x;
}

// Hann-windowed level of frequency f in x[start, start + count) at the given rate, in dB.
double LevelDb(const std::vector<float>& x, size_t start, size_t count, double f, double rate)
{
    double re = 0, im = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos(2 * kPi * (i + 0.5) / count);
        re += w * x[start + i] * std::cos(2 * kPi * f * i / rate);
        im += w * x[start + i] * std::sin(2 * kPi * f * i / rate);
    }
    return 20 * std::log10(std::max(4 * std::hypot(re, im) / count, 1e-30));
}

double WorstImageDb(const std::vector<float>& up, int32_t factor)
{
    const double high = kRate * factor;
    const size_t start = up.size() / 2;
    const size_t count = static_cast<size_t>(high / 10); // 100 ms: whole cycles of every 10 Hz
    const double tone = LevelDb(up, start, count, 1000, high);
    double worst = -400;
    for (int32_t k = 1; k < factor; ++k)
        for (double f : {k * kRate - 1000, k * kRate + 1000})
            worst = std::max(worst, LevelDb(up, start, count, f, high) - tone);
    return worst;
}

void Oversampler(benchmark::State& state, bool linearPhase)
{
    const int32_t factor = static_cast<int32_t>(state.range(0));
    ZeOversampler o;
    o.SetRate(kRate, factor, linearPhase);
    const std::vector<float> in = Tone(kFrames);
    std::vector<float> out(kFrames);
    ZeOversamplerState channels[2];
    {
        std::vector<float> up;
        ZeOversamplerState probe;
        for (int32_t start = 0; start < kFrames; start += kBlock)
        {
            o.Upsample(probe, in.data() + start, kBlock);
            up.insert(up.end(), probe.upsampled.begin(), probe.upsampled.end());
        }
        state.counters["image_dB"] = WorstImageDb(up, factor);
    }
    for (auto _ : state)
    {
        for (int32_t start = 0; start + kBlock <= kFrames; start += kBlock)
            for (ZeOversamplerState& c : channels)
            {
                o.Upsample(c, in.data() + start, kBlock);
                std::copy(c.upsampled.begin(), c.upsampled.end(), c.processing.begin());
                o.Downsample(c, out.data() + start, kBlock, false);
            }
        benchmark::DoNotOptimize(out.data());
    }
}

void OversamplerLinearPhase(benchmark::State& state)
{
    Oversampler(state, true);
}

void OversamplerButterworth(benchmark::State& state)
{
    Oversampler(state, false);
}

// One soxr stream per direction, fed stereo blocks of 512 frames.
void OversamplingSoxrHQ(benchmark::State& state)
{
    const int32_t factor = static_cast<int32_t>(state.range(0));
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t error = nullptr;
    soxr_t up = soxr_create(kRate, kRate * factor, 2, &error, &io, &quality, nullptr);
    soxr_t down = soxr_create(kRate * factor, kRate, 2, &error, &io, &quality, nullptr);
    const std::vector<float> mono = Tone(kFrames);
    std::vector<float> in(2 * static_cast<size_t>(kFrames));
    for (int32_t i = 0; i < kFrames; ++i)
        in[2 * static_cast<size_t>(i)] = in[2 * static_cast<size_t>(i) + 1] = mono[i];
    std::vector<float> high(2 * static_cast<size_t>(kBlock) * factor + 64);
    std::vector<float> out(2 * static_cast<size_t>(kBlock) + 64);
    {
        std::vector<float> left;
        for (int32_t start = 0; start < kFrames; start += kBlock)
        {
            size_t done = 0;
            soxr_process(up, in.data() + 2 * static_cast<size_t>(start), kBlock, nullptr, high.data(), high.size() / 2,
                         &done);
            for (size_t i = 0; i < done; ++i)
                left.push_back(high[2 * i]);
        }
        state.counters["image_dB"] = WorstImageDb(left, factor);
        soxr_clear(up);
    }
    for (auto _ : state)
    {
        for (int32_t start = 0; start + kBlock <= kFrames; start += kBlock)
        {
            size_t made = 0, back = 0;
            soxr_process(up, in.data() + 2 * static_cast<size_t>(start), kBlock, nullptr, high.data(), high.size() / 2,
                         &made);
            soxr_process(down, high.data(), made, nullptr, out.data(), out.size() / 2, &back);
        }
        benchmark::DoNotOptimize(out.data());
    }
    soxr_delete(up);
    soxr_delete(down);
}

} // namespace

BENCHMARK(OversamplerLinearPhase)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(OversamplerButterworth)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(OversamplingSoxrHQ)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
