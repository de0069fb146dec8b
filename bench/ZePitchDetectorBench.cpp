// Pitch tracking of 60 s of a mono 48 kHz vocal-like test signal by the framework's pitch detector
// beside aubio's yinfft and yin, all with a 2048-sample buffer and a hop of 512. Besides the time,
// each run reports the median error in cents against the signal's known pitch ("cents"), the share
// of frames with no pitch or one more than 50 cents away ("gross"), and the audio seconds tracked per
// second of processing time ("x_realtime").
#include "dsp/ZePitchDetector.h"

#include <algorithm>
#include <aubio/aubio.h>
#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = 48000.0;
constexpr int32_t kBuffer = 2048;
constexpr int32_t kHop = 512;

struct VocalSignal
{
    std::vector<float> samples;
    std::vector<double> pitch; // per sample, Hz
};

/// A sung melody: notes between 110 and 440 Hz with glides, a 5.5 Hz vibrato of ±30 cents, a
/// glottal-like pulse (harmonics falling at 12 dB per octave) through three formant resonators, and
/// breath noise 35 dB down. Seeded, the same on every run.
const VocalSignal& Signal()
{
    static const VocalSignal signal = []
    {
        VocalSignal s;
        const int32_t count = static_cast<int32_t>(60.0 * kRate);
        s.samples.resize(static_cast<size_t>(count));
        s.pitch.resize(static_cast<size_t>(count));
        std::mt19937 random(20261217u);
        std::uniform_int_distribution<int32_t> note(45, 69);
        std::normal_distribution<double> noise(0.0, 1.0);
        double current = 57.0;
        double target = 57.0;
        int32_t untilNext = 0;
        double phase = 0.0;
        // Formant resonators (two-pole) near 700, 1200 and 2600 Hz.
        const double formants[3] = {700.0, 1200.0, 2600.0};
        double a1[3], a2[3], y1[3] = {0, 0, 0}, y2[3] = {0, 0, 0};
        for (int32_t k = 0; k < 3; ++k)
        {
            const double r = std::exp(-kPi * 120.0 / kRate);
            a1[k] = 2.0 * r * std::cos(2.0 * kPi * formants[k] / kRate);
            a2[k] = -r * r;
        }
        for (int32_t i = 0; i < count; ++i)
        {
            if (--untilNext <= 0)
            {
                target = note(random);
                untilNext = static_cast<int32_t>(kRate * (0.25 + 0.5 * (random() % 1000) / 1000.0));
            }
            current += (target - current) * 0.0008; // a glide of some 30 ms
            const double vibrato = 0.3 * std::sin(2.0 * kPi * 5.5 * i / kRate);
            const double f = 440.0 * std::pow(2.0, (current + vibrato - 69.0) / 12.0);
            s.pitch[static_cast<size_t>(i)] = f;
            phase += 2.0 * kPi * f / kRate;
            if (phase > 2.0 * kPi)
                phase -= 2.0 * kPi;
            double source = 0.0;
            for (int32_t h = 1; h * f < 8000.0 && h <= 60; ++h)
                source += std::sin(h * phase) / (h * h);
            double out = 0.0;
            for (int32_t k = 0; k < 3; ++k)
            {
                const double y = source * 0.05 + a1[k] * y1[k] + a2[k] * y2[k];
                y2[k] = y1[k];
                y1[k] = y;
                out += y;
            }
            out += 0.3 * source;
            s.samples[static_cast<size_t>(i)] = static_cast<float>(0.25 * out + 0.004 * noise(random));
        }
        float peak = 0.0f;
        for (float v : s.samples)
            peak = std::max(peak, std::fabs(v));
        for (float& v : s.samples)
            v *= 0.7f / peak;
        return s;
    }();
    return signal;
}

/// Median |cents| and gross error share over the frames after the first second; estimates[i] is the
/// estimate after hop i, whose buffer ends at sample (i + 1) × hop.
void Score(benchmark::State& state, const std::vector<double>& estimates)
{
    const VocalSignal& s = Signal();
    std::vector<double> errors;
    int32_t gross = 0;
    for (size_t i = 0; i < estimates.size(); ++i)
    {
        const int64_t end = static_cast<int64_t>(i + 1) * kHop;
        if (end < static_cast<int64_t>(kRate))
            continue;
        const double truth = s.pitch[static_cast<size_t>(end - kBuffer / 2)];
        const double e = estimates[i] > 0.0 ? std::fabs(1200.0 * std::log2(estimates[i] / truth)) : 1e6;
        errors.push_back(e);
        gross += e > 50.0 ? 1 : 0;
    }
    std::nth_element(errors.begin(), errors.begin() + static_cast<ptrdiff_t>(errors.size() / 2), errors.end());
    state.counters["cents"] = errors[errors.size() / 2];
    state.counters["gross"] = static_cast<double>(gross) / static_cast<double>(errors.size());
    state.counters["x_realtime"] =
        benchmark::Counter(60.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Pitch_Ze(benchmark::State& state)
{
    const VocalSignal& s = Signal();
    std::vector<double> estimates;
    for (auto _ : state)
    {
        ZePitchDetectorProcessor p;
        ZePitchDetector& d = p.m_detector;
        p.m_overlap.m_overlapRatio = 0.75;
        d.m_mode = static_cast<int32_t>(state.range(0));
        d.m_harmonics = 8;
        d.m_minimumLevel = 0.001;
        d.m_minimumFrequency = 50.0;
        d.m_maximumFrequency = 1000.0;
        p.SetSampleRate(kRate, kBuffer);
        estimates.clear();
        const int32_t count = static_cast<int32_t>(s.samples.size());
        for (int32_t at = 0; at + kHop <= count; at += kHop)
        {
            p.Process(s.samples.data() + at, kHop);
            estimates.push_back(d.m_detectedFrequency);
        }
        benchmark::DoNotOptimize(estimates.data());
    }
    Score(state, estimates);
}

void BM_Pitch_Aubio(benchmark::State& state, const char* method)
{
    const VocalSignal& s = Signal();
    std::vector<double> estimates;
    for (auto _ : state)
    {
        aubio_pitch_t* pitch = new_aubio_pitch(method, kBuffer, kHop, static_cast<uint_t>(kRate));
        aubio_pitch_set_unit(pitch, "Hz");
        fvec_t* in = new_fvec(kHop);
        fvec_t* out = new_fvec(1);
        estimates.clear();
        const int32_t count = static_cast<int32_t>(s.samples.size());
        for (int32_t at = 0; at + kHop <= count; at += kHop)
        {
            std::copy(s.samples.data() + at, s.samples.data() + at + kHop, in->data);
            aubio_pitch_do(pitch, in, out);
            estimates.push_back(out->data[0]);
        }
        del_fvec(out);
        del_fvec(in);
        del_aubio_pitch(pitch);
        benchmark::DoNotOptimize(estimates.data());
    }
    Score(state, estimates);
}
} // namespace

BENCHMARK(BM_Pitch_Ze)->Arg(ZePitchDetector::Robust)->Arg(ZePitchDetector::Spectrum)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pitch_Aubio, yinfft, "yinfft")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pitch_Aubio, yin, "yin")->Unit(benchmark::kMillisecond);
