// Block filters per tier beside a plain -O2 loop of the same recurrences, on one second of stereo
// audio at 48 kHz (48,000 samples per channel); the "xRealTime" counter is seconds of audio per second.
#include "bench/ZeKernelBenchSupport.h"
#include "kernels/ZeBiquadKernels.h"
#include "kernels/ZeFilterKernels.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int32_t kRate = 48000;

/// A 4-band equaliser: four peaking sections.
void DesignBands(ZeBiquad* sections)
{
    const double frequencies[4] = {80.0, 400.0, 2500.0, 9000.0};
    for (int i = 0; i < 4; ++i)
    {
        const double A = std::pow(10.0, (i % 2 ? 6.0 : -4.0) / 40.0), w = 2.0 * M_PI * frequencies[i] / kRate;
        const double alpha = std::sin(w) / 2.0, c = std::cos(w), n = 1.0 + alpha / A;
        sections[i].SetCoefficients((1.0 + alpha * A) / n, 2.0 * c / n, -2.0 * c / n, -(1.0 - alpha / A) / n,
                                    (1.0 - alpha * A) / n);
    }
}

std::vector<float> Noise()
{
    std::vector<float> x(kRate);
    uint32_t seed = 1;
    for (float& v : x)
    {
        seed = seed * 214013 + 2531011;
        v = static_cast<float>((seed >> 16) & 32767) / 16384.0f - 1.0f;
    }
    return x;
}

/// One sample through a direct-form section as a plain loop writes it, double inside; h holds y1, x1,
/// y2 and x2.
inline double PlainSection(const ZeBiquad& s, double* h, double v)
{
    const double y = s.b0 * v + s.b1 * h[1] + s.b2 * h[3] + s.c1 * h[0] + s.c2 * h[2];
    h[3] = h[1];
    h[1] = v;
    h[2] = h[0];
    h[0] = y;
    return y;
}

template <class Body> void RunStereo(benchmark::State& state, Body body)
{
    std::vector<float> left = Noise(), right = Noise();
    for (auto _ : state)
    {
        body(left.data(), 0);
        body(right.data(), 1);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2 * kRate);
    state.counters["xRealTime"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

template <KernelTier Tier> void BM_CascadeFloat(benchmark::State& state)
{
    if (!TierRuns(Tier))
        return state.SkipWithError("tier not supported here");
    const auto entry = filterBiquadCascadeFloat.TierEntry(Tier);
    const uint8_t pair = static_cast<uint8_t>(state.range(0));
    std::unique_ptr<ZeBiquad[]> sections[2] = {std::unique_ptr<ZeBiquad[]>(new ZeBiquad[4]),
                                               std::unique_ptr<ZeBiquad[]>(new ZeBiquad[4])};
    ZeBiquadSectionState states[2][4] = {};
    for (auto& s : sections)
    {
        DesignBands(s.get());
        s[0].pairwise = 1;
    }
    RunStereo(state,
              [&](float* data, int channel)
              {
                  // Audio arrives in host blocks; 512 samples is a common size.
                  for (int32_t at = 0; at < kRate; at += 512)
                  {
                      const int32_t n = kRate - at < 512 ? kRate - at : 512;
                      entry(sections[channel].get(), states[channel], 4, data + at, data + at, n, pair);
                  }
              });
}
BENCHMARK(BM_CascadeFloat<KernelTier::Base>)->Arg(0)->Arg(1);
BENCHMARK(BM_CascadeFloat<KernelTier::AVX2>)->Arg(0)->Arg(1);
BENCHMARK(BM_CascadeFloat<KernelTier::AVX512>)->Arg(0)->Arg(1);

/// The plain loop a user would write: four direct-form sections per sample, double inside.
void BM_CascadePlainLoop(benchmark::State& state)
{
    ZeBiquad sections[4];
    DesignBands(sections);
    double history[2][4][4] = {};
    RunStereo(state,
              [&](float* data, int channel)
              {
                  for (int32_t i = 0; i < kRate; ++i)
                  {
                      double v = data[i];
                      for (int k = 0; k < 4; ++k)
                          v = PlainSection(sections[k], history[channel][k], v);
                      data[i] = static_cast<float>(v);
                  }
              });
}
BENCHMARK(BM_CascadePlainLoop);

template <KernelTier Tier> void BM_SingleSectionFloat(benchmark::State& state)
{
    if (!TierRuns(Tier))
        return state.SkipWithError("tier not supported here");
    const auto entry = filterBiquadFloat.TierEntry(Tier);
    ZeBiquad sections[4];
    DesignBands(sections);
    ZeBiquadSectionState states[2] = {};
    RunStereo(state, [&](float* data, int channel) { entry(&sections[1], &states[channel], data, data, kRate); });
}
/// The plain loop of one direct-form section, double inside.
void BM_SingleSectionPlainLoop(benchmark::State& state)
{
    ZeBiquad sections[4];
    DesignBands(sections);
    const ZeBiquad& s = sections[1];
    double history[2][4] = {};
    RunStereo(state,
              [&](float* data, int channel)
              {
                  for (int32_t i = 0; i < kRate; ++i)
                      data[i] = static_cast<float>(PlainSection(s, history[channel], data[i]));
              });
}
BENCHMARK(BM_SingleSectionFloat<KernelTier::Base>);
BENCHMARK(BM_SingleSectionFloat<KernelTier::AVX2>);
BENCHMARK(BM_SingleSectionPlainLoop);

template <KernelTier Tier> void BM_OnePoleBlockFloat(benchmark::State& state)
{
    if (!TierRuns(Tier))
        return state.SkipWithError("tier not supported here");
    const auto entry = filterOnePoleBlockFloat.TierEntry(Tier);
    double y[2] = {};
    RunStereo(state, [&](float* data, int channel) { y[channel] = entry(data, data, kRate, 0.01, 0.99, y[channel]); });
}
void BM_OnePolePlainLoop(benchmark::State& state)
{
    double y[2] = {};
    RunStereo(state,
              [&](float* data, int channel)
              {
                  double v = y[channel];
                  for (int32_t i = 0; i < kRate; ++i)
                      data[i] = static_cast<float>(v = data[i] * 0.01 + 0.99 * v);
                  y[channel] = v;
              });
}
BENCHMARK(BM_OnePoleBlockFloat<KernelTier::Base>);
BENCHMARK(BM_OnePoleBlockFloat<KernelTier::AVX2>);
BENCHMARK(BM_OnePolePlainLoop);
} // namespace

namespace
{
constexpr int32_t kLongCascade = 16;

/// Sixteen peaking sections spread from 40 Hz to 16 kHz, alternately cutting and boosting.
void DesignLongCascade(ZeBiquad* sections)
{
    for (int i = 0; i < kLongCascade; ++i)
    {
        const double frequency = 40.0 * std::pow(400.0, i / (kLongCascade - 1.0));
        const double A = std::pow(10.0, (i % 2 ? 3.0 : -3.0) / 40.0), w = 2.0 * M_PI * frequency / kRate;
        const double alpha = std::sin(w) / 2.0, c = std::cos(w), n = 1.0 + alpha / A;
        sections[i].SetCoefficients((1.0 + alpha * A) / n, 2.0 * c / n, -2.0 * c / n, -(1.0 - alpha / A) / n,
                                    (1.0 - alpha * A) / n);
    }
}

std::vector<double> NoiseDouble()
{
    const std::vector<float> x = Noise();
    return std::vector<double>(x.begin(), x.end());
}

/// One second of mono double audio through body(x, n) in place, in host blocks of the argument's
/// length (512 or 64 samples).
template <class Body> void RunLongCascadeBlocks(benchmark::State& state, Body body)
{
    const int32_t block = static_cast<int32_t>(state.range(0));
    std::vector<double> data = NoiseDouble();
    for (auto _ : state)
    {
        for (int32_t at = 0; at < kRate; at += block)
            body(data.data() + at, kRate - at < block ? kRate - at : block);
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRate);
}

/// Sixteen sections over one second of mono double audio in host blocks.
template <KernelTier Tier> void BM_Cascade16Double(benchmark::State& state)
{
    if (!TierRuns(Tier))
        return state.SkipWithError("tier not supported here");
    const auto entry = filterBiquadCascadeDouble.TierEntry(Tier);
    std::unique_ptr<ZeBiquad[]> sections(new ZeBiquad[kLongCascade]);
    DesignLongCascade(sections.get());
    ZeBiquadSectionState states[kLongCascade] = {};
    RunLongCascadeBlocks(state, [&](double* x, int32_t n) { entry(sections.get(), states, kLongCascade, x, x, n, 0); });
}
BENCHMARK(BM_Cascade16Double<KernelTier::Base>)->Arg(512)->Arg(64);
BENCHMARK(BM_Cascade16Double<KernelTier::AVX2>)->Arg(512)->Arg(64);

/// The plain loop of the same maths as the kernel: every sample through the sixteen direct-form
/// sections in turn, in the same host blocks.
void BM_Cascade16DoublePlainLoop(benchmark::State& state)
{
    std::unique_ptr<ZeBiquad[]> sections(new ZeBiquad[kLongCascade]);
    DesignLongCascade(sections.get());
    double history[kLongCascade][4] = {};
    RunLongCascadeBlocks(state,
                         [&](double* x, int32_t n)
                         {
                             for (int32_t i = 0; i < n; ++i)
                             {
                                 double v = x[i];
                                 for (int k = 0; k < kLongCascade; ++k)
                                     v = PlainSection(sections[k], history[k], v);
                                 x[i] = v;
                             }
                         });
}
BENCHMARK(BM_Cascade16DoublePlainLoop)->Arg(512)->Arg(64);

/// The peer: scipy.signal.sosfilt's inner loop (transposed direct form II, every sample through all
/// sections in turn), written out in C++ as scipy compiles it, on the same sections and blocks.
void BM_SosfiltLoop16(benchmark::State& state)
{
    std::unique_ptr<ZeBiquad[]> sections(new ZeBiquad[kLongCascade]);
    DesignLongCascade(sections.get());
    // sos rows b0 b1 b2 a0 a1 a2 with scipy's feedback signs.
    double sos[kLongCascade][6];
    for (int s = 0; s < kLongCascade; ++s)
    {
        const ZeBiquad& q = sections[s];
        const double row[6] = {q.b0, q.b1, q.b2, 1.0, -q.c1, -q.c2};
        for (int k = 0; k < 6; ++k)
            sos[s][k] = row[k];
    }
    double zi[kLongCascade][2] = {};
    RunLongCascadeBlocks(state,
                         [&](double* x, int32_t n)
                         {
                             for (int32_t i = 0; i < n; ++i)
                             {
                                 double cur = x[i];
                                 for (int s = 0; s < kLongCascade; ++s)
                                 {
                                     const double next = sos[s][0] * cur + zi[s][0];
                                     zi[s][0] = sos[s][1] * cur - sos[s][4] * next + zi[s][1];
                                     zi[s][1] = sos[s][2] * cur - sos[s][5] * next;
                                     cur = next;
                                 }
                                 x[i] = cur;
                             }
                         });
}
BENCHMARK(BM_SosfiltLoop16)->Arg(512)->Arg(64);
} // namespace
