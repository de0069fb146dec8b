// The waveshaper's processors per tier beside a plain -O2 loop of the same curve, on one second of
// stereo audio at 48 kHz in host blocks of 512 samples; "xRealTime" is seconds of audio per second.
// Arguments: curve (0 Sine .. 6 Arctan) and mode (0 clip, 3 knee fold, 4 anti-aliased).
#include "bench/ZeKernelBenchSupport.h"
#include "kernels/ZeWaveshaperKernels.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace
{
// Feeds a second of repeatable noise per channel through a shaper, block by block, and reports
// both samples per second and a real-time factor. The tiered benchmark picks its processor and
// fills its parameters before timing, then keeps one state per channel across blocks and
// iterations. The plain loop runs through the same stereo driver, so both see the same input and
// block sizes.
constexpr int32_t kRate = 48000;
constexpr int32_t kBlock = 512;

std::vector<float> Noise(uint32_t seed)
{
    std::vector<float> x(kRate);
    for (float& v : x)
    {
        // The unsigned arithmetic wraps, so a given seed yields the same samples on every run.
        // Bits 16 to 30 are used; seed 1 gives 41 first, which becomes about -1.496.
        seed = seed * 214013 + 2531011;
        v = (static_cast<float>((seed >> 16) & 32767) / 16384.0f - 1.0f) * 1.5f; // drive past full scale
    }
    return x;
}

template <class Body> void RunStereo(benchmark::State& state, Body body)
{
    const std::vector<float> in[2] = {Noise(1), Noise(2)};
    std::vector<float> out[2] = {std::vector<float>(kRate), std::vector<float>(kRate)};
    for (auto _ : state)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int32_t at = 0; at < kRate; at += kBlock)
                body(in[channel].data() + at, out[channel].data() + at, kBlock < kRate - at ? kBlock : kRate - at,
                     channel);
        benchmark::DoNotOptimize(out[0].data());
        benchmark::DoNotOptimize(out[1].data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2 * kRate);
    // One iteration handles one second of audio, so iterations per second is the real-time factor:
    // 500 iterations in 2 seconds give 250.
    state.counters["xRealTime"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void Modes(benchmark::internal::Benchmark* b)
{
    for (int curve = 0; curve < 7; ++curve)
        for (int mode : {0, 3, 4})
            b->Args({curve, mode});
}

template <KernelTier Tier> void BM_Waveshaper(benchmark::State& state)
{
    if (!TierRuns(Tier))
        return state.SkipWithError("tier not supported here");
    const int curve = static_cast<int>(state.range(0)), mode = static_cast<int>(state.range(1));
    WaveshaperParams params;
    params.mix = 0.8f;
    params.asymmetry = 0.1f;
    // The mode is decoded the same way here and in the selection below; the parameters and the
    // chosen processor must agree on it.
    setupWaveshaperParams(&params, curve, mode == 3 ? 0.3 : 0.0, true, mode == 4);
    // The tier's entry is itself a selector, called once to get the processor for this mode and
    // curve.
    const WaveshaperProcessor f = selectWaveshaper.TierEntry(Tier)(mode == 4, mode == 3, mode == 3, curve);
    // Zeroed, and one per channel, so that neither channel's history leaks into the other.
    WaveshaperAntialiasState states[2] = {};
    RunStereo(state,
              [&](const float* in, float* out, int32_t n, int channel) { f(&params, &states[channel], in, out, n); });
}
BENCHMARK(BM_Waveshaper<KernelTier::Base>)->Apply(Modes);
BENCHMARK(BM_Waveshaper<KernelTier::AVX2>)->Apply(Modes);
BENCHMARK(BM_Waveshaper<KernelTier::AVX512>)->Apply(Modes);

/// The loop a user would write for a clipping shaper: the curve through the C library, scaled,
/// held at full scale, blended with the dry signal.
void BM_WaveshaperPlainLoop(benchmark::State& state)
{
    const int curve = static_cast<int>(state.range(0));
    const float c[7] = {1.5707964f, 1.1941919f, 1.0f, 1.0f, 3.1415927f, 3.0f, 6.2831855f};
    // Scales each curve so that its slope at zero, together with c, is 1 and quiet input passes
    // almost unchanged. The sine has 1.5708 * 0.63662 = 1; curve 2 has slope 2, hence 0.5.
    const float d[7] = {0.63661975f, 0.83738637f, 0.5f, 1.0f, 0.31830987f, 0.33333334f, 0.15915494f};
    const float mix = 0.8f;
    RunStereo(state,
              [&](const float* in, float* out, int32_t n, int)
              {
                  for (int32_t i = 0; i < n; ++i)
                  {
                      const float v = in[i], a = std::fabs(v) < 1.0f ? std::fabs(v) : 1.0f, u = a * c[curve];
                      float s;
                      switch (curve)
                      {
                      case 0: s = std::sin(u); break;
                      case 1: s = u - 0.15f * u * u - 0.15f * u * u * u; break;
                      case 2: s = 1.0f - (u - 1.0f) * (u - 1.0f); break;
                      case 3: s = u / (1.0f + u * u); break;
                      case 4: s = std::tanh(u); break;
                      case 5: s = u * (u * u + 27.0f) / (9.0f * u * u + 27.0f); break;
                      default: s = std::atan(u); break;
                      }
                      // The curves are evaluated on the magnitude and the sign is restored here.
                      // For v = -1.5 and curve 2, a and s are 1 and y is -0.5; the dry part uses
                      // the unlimited v, giving 0.8 * -0.5 + 0.2 * -1.5 = -0.7.
                      const float y = std::copysign(s * d[curve], v);
                      out[i] = mix * y + (1.0f - mix) * v;
                  }
              });
}
// Both ends are included, which matches the seven entries of c and d.
BENCHMARK(BM_WaveshaperPlainLoop)->DenseRange(0, 6);
} // namespace
