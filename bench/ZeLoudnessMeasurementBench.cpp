// Loudness of 60 s of 48 kHz stereo (momentary, short-term, gated integrated, range and true peak)
// by ZeLoudnessMeasurement with ZeTruePeakDetector beside libebur128 with the same five modes, in
// blocks of 512 frames, the true peak alone beside libebur128's, and the spectrum analyzer over the same
// audio. Items are seconds of audio.
#include "dsp/loudness/ZeLoudnessMeasurement.h"
#include "plugin/meters/ZeSpectrumAnalyzer.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <ebur128.h>
#include <random>
#include <vector>

namespace
{
constexpr int32_t kRate = 48000;
constexpr int32_t kSeconds = 60;
constexpr int32_t kFrames = kRate * kSeconds;
constexpr int32_t kBlock = 512;

struct Programme
{
    std::vector<float> left, right, interleaved;
    Programme()
        : left(kFrames)
        , right(kFrames)
        , interleaved(size_t(kFrames) * 2)
    {
        std::mt19937 random(5);
        std::uniform_real_distribution<float> noise(-0.1f, 0.1f);
        for (int32_t i = 0; i < kFrames; ++i)
        {
            // A tone whose level moves every few seconds over noise, so the gates and the range work.
            const double level = 0.1 + 0.4 * (0.5 + 0.5 * std::sin(i * 1e-5));
            left[size_t(i)] = float(level * std::sin(i * 0.13)) + noise(random);
            right[size_t(i)] = float(level * std::sin(i * 0.071)) + noise(random);
            interleaved[size_t(i) * 2] = left[size_t(i)];
            interleaved[size_t(i) * 2 + 1] = right[size_t(i)];
        }
    }
};

const Programme& Signal()
{
    static const Programme p;
    return p;
}

void ZeLoudness60s(benchmark::State& state)
{
    const Programme& p = Signal();
    ZeLoudnessMeasurement measurement;
    measurement.SetChannelCount(2);
    measurement.SetSampleRate(kRate);
    measurement.Prepare();
    ZeTruePeakDetector truePeak;
    truePeak.Prepare(2, kRate);
    for (auto _ : state)
    {
        measurement.Reset();
        truePeak.Reset();
        float peak = 0.0f;
        double momentary = 0.0, shortTerm = 0.0;
        for (int32_t done = 0; done < kFrames; done += kBlock)
        {
            const float* channels[2] = {p.left.data() + done, p.right.data() + done};
            measurement.Process(channels, 2, kBlock);
            peak = std::max({peak, truePeak.Process(0, channels[0], kBlock), truePeak.Process(1, channels[1], kBlock)});
            momentary += measurement.GetMomentaryPower();
            shortTerm += measurement.GetShortTermPower();
        }
        double low = 0.0, high = 0.0;
        measurement.GetRangePowers(low, high);
        benchmark::DoNotOptimize(measurement.GetIntegratedPower() + low + high + peak + momentary + shortTerm);
    }
    state.SetItemsProcessed(state.iterations() * kSeconds);
}
BENCHMARK(ZeLoudness60s)->Unit(benchmark::kMillisecond);

void Libebur128Loudness60s(benchmark::State& state)
{
    const Programme& p = Signal();
    for (auto _ : state)
    {
        ebur128_state* st = ebur128_init(
            2, kRate, EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
        double momentary = 0.0, shortTerm = 0.0, value = 0.0;
        for (int32_t done = 0; done < kFrames; done += kBlock)
        {
            ebur128_add_frames_float(st, p.interleaved.data() + size_t(done) * 2, kBlock);
            ebur128_loudness_momentary(st, &value);
            momentary += value;
            ebur128_loudness_shortterm(st, &value);
            shortTerm += value;
        }
        double integrated = 0.0, range = 0.0, peak0 = 0.0, peak1 = 0.0;
        ebur128_loudness_global(st, &integrated);
        ebur128_loudness_range(st, &range);
        ebur128_true_peak(st, 0, &peak0);
        ebur128_true_peak(st, 1, &peak1);
        benchmark::DoNotOptimize(integrated + range + peak0 + peak1 + momentary + shortTerm);
        ebur128_destroy(&st);
    }
    state.SetItemsProcessed(state.iterations() * kSeconds);
}
BENCHMARK(Libebur128Loudness60s)->Unit(benchmark::kMillisecond);

// The true peak alone: ZeTruePeakDetector over both channels, beside libebur128 in its true-peak
// mode. libebur128 runs its K-weighting filter (and the sample peak) whatever the mode, so its
// sample-peak row gives that share: the true peak's own cost is the difference of its two rows.
void ZeTruePeak60s(benchmark::State& state)
{
    const Programme& p = Signal();
    ZeTruePeakDetector truePeak;
    truePeak.Prepare(2, kRate);
    for (auto _ : state)
    {
        truePeak.Reset();
        float peak = 0.0f;
        for (int32_t done = 0; done < kFrames; done += kBlock)
            peak = std::max({peak, truePeak.Process(0, p.left.data() + done, kBlock),
                             truePeak.Process(1, p.right.data() + done, kBlock)});
        benchmark::DoNotOptimize(peak);
    }
    state.SetItemsProcessed(state.iterations() * kSeconds);
}
BENCHMARK(ZeTruePeak60s)->Unit(benchmark::kMillisecond);

void Libebur128Peak60s(benchmark::State& state, int mode)
{
    const Programme& p = Signal();
    for (auto _ : state)
    {
        ebur128_state* st = ebur128_init(2, kRate, mode);
        for (int32_t done = 0; done < kFrames; done += kBlock)
            ebur128_add_frames_float(st, p.interleaved.data() + size_t(done) * 2, kBlock);
        double peak0 = 0.0, peak1 = 0.0;
        if (mode == EBUR128_MODE_TRUE_PEAK)
        {
            ebur128_true_peak(st, 0, &peak0);
            ebur128_true_peak(st, 1, &peak1);
        }
        else
        {
            ebur128_sample_peak(st, 0, &peak0);
            ebur128_sample_peak(st, 1, &peak1);
        }
        benchmark::DoNotOptimize(peak0 + peak1);
        ebur128_destroy(&st);
    }
    state.SetItemsProcessed(state.iterations() * kSeconds);
}
void Libebur128TruePeak60s(benchmark::State& state)
{
    Libebur128Peak60s(state, EBUR128_MODE_TRUE_PEAK);
}
void Libebur128SamplePeak60s(benchmark::State& state)
{
    Libebur128Peak60s(state, EBUR128_MODE_SAMPLE_PEAK);
}
BENCHMARK(Libebur128TruePeak60s)->Unit(benchmark::kMillisecond);
BENCHMARK(Libebur128SamplePeak60s)->Unit(benchmark::kMillisecond);
} // namespace

namespace
{
// The spectrum analyzer's 8192-point frames (half overlap, five resolution levels, the five
// averagers) over the same minute of mono 48 kHz audio, beside the loudness measurement above.
void ZeSpectrumAnalyzer60s(benchmark::State& state)
{
    const Programme& p = Signal();
    ZeSpectrumAnalyzer analyzer;
    analyzer.openViews = 1;
    analyzer.inputAvailable = false;
    analyzer.Setup(kRate);
    for (auto _ : state)
    {
        for (int32_t done = 0; done < kFrames; done += kBlock)
        {
            const float* channel = p.left.data() + done;
            analyzer.AnalyzeBlock(nullptr, nullptr, &channel, kBlock, 1);
        }
        benchmark::DoNotOptimize(analyzer.GetFrameCount(0));
    }
    state.SetItemsProcessed(state.iterations() * kSeconds);
}
BENCHMARK(ZeSpectrumAnalyzer60s)->Unit(benchmark::kMillisecond);
} // namespace
