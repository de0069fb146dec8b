// Integer array kernels, the spectral tilt and a waveform transformation per tier, beside the plain
// loop a user would write (built with the project's -O2), at 64, 1024 and 1,048,576 elements.
#include "bench/ZeKernelBenchSupport.h"
#include "kernels/ZeIntegerKernels.h"
#include "kernels/ZeTransformLoops.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
// Times array kernels tier by tier against scalar loops that compute the same kind of result. Run
// takes the element count from the benchmark's argument, fills two inputs outside the timed loop
// and calls the body once per iteration. The bodies share one signature of output, two inputs and
// count, and kernels with a single input ignore the second. Each tier benchmark first checks that
// the processor can run the tier, then fetches that tier's entry and hands it to Run inside a
// lambda.
template <class T, class Body> void Run(benchmark::State& state, Body body)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    std::vector<T> a(n), b(n), out(n);
    for (int32_t i = 0; i < n; ++i)
    {
        a[i] = static_cast<T>((i * 7919) % 2001 - 1000);
        b[i] = static_cast<T>((i * 104729) % 1999 - 999);
    }
    for (auto _ : state)
    {
        body(out.data(), a.data(), b.data(), n);
        // Together with ClobberMemory this makes the compiler treat the output as read after each
        // pass. Without them it could drop the plain loops, whose results are not used otherwise.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Counts n items per pass even when a body reads both inputs, so rates compare across sizes
    // and with the plain loop.
    state.SetItemsProcessed(state.iterations() * n);
}

// Registers one benchmark function for all three tiers. The last line has no semicolon because the
// place of use supplies it.
#define ZE_TIERS(bm)                                                                                                   \
    BENCHMARK(bm<KernelTier::Base>)->Apply(KernelSizes);                                                               \
    BENCHMARK(bm<KernelTier::AVX2>)->Apply(KernelSizes);                                                               \
    BENCHMARK(bm<KernelTier::AVX512>)->Apply(KernelSizes)

template <KernelTier Tier> void BM_ClampInt32(benchmark::State& state)
{
    // Checked before any kernel code runs, since an instruction the processor lacks would end the
    // whole program. A skipped tier shows up as an error entry and the other benchmarks go on.
    if (!TierRuns(Tier))
        return state.SkipWithError("tier not supported here");
    // Picks the tier explicitly instead of using the one bound for this processor, and does so
    // outside the timed loop.
    const auto entry = clampInt32.TierEntry(Tier);
    Run<int32_t>(state,
                 [entry](int32_t* out, const int32_t* a, const int32_t*, int32_t n) { entry(out, a, n, -500, 500); });
}
void BM_ClampInt32PlainLoop(benchmark::State& state)
{
    Run<int32_t>(state,
                 [](int32_t* out, const int32_t* a, const int32_t*, int32_t n)
                 {
                     // The first two inputs, -1000 and 916, become -500 and 500. Values within the
                     // limits pass unchanged.
                     for (int32_t i = 0; i < n; ++i)
                         out[i] = a[i] < -500 ? -500 : a[i] > 500 ? 500 : a[i];
                 });
}
ZE_TIERS(BM_ClampInt32);
BENCHMARK(BM_ClampInt32PlainLoop)->Apply(KernelSizes);

template <KernelTier Tier> void BM_SumAbsDifferencesInt32(benchmark::State& state)
{
    if (!TierRuns(Tier))
        return state.SkipWithError("tier not supported here");
    const auto entry = sumAbsDifferencesInt32.TierEntry(Tier);
    // The kernel returns one number. Storing it in out[0] lets Run's barrier keep it alive, and
    // the rest of out is not written.
    Run<int32_t>(state,
                 [entry](int32_t* out, const int32_t* a, const int32_t* b, int32_t n) { out[0] = entry(a, b, n); });
}
void BM_SumAbsDifferencesInt32PlainLoop(benchmark::State& state)
{
    Run<int32_t>(state,
                 [](int32_t* out, const int32_t* a, const int32_t* b, int32_t n)
                 {
                     int32_t sum = 0;
                     // The first pairs are (-1000, -999) and (916, -218), which add 1 and 1134, so
                     // sum is 1135 after two steps.
                     for (int32_t i = 0; i < n; ++i)
                         sum += std::abs(a[i] - b[i]);
                     out[0] = sum;
                 });
}
ZE_TIERS(BM_SumAbsDifferencesInt32);
BENCHMARK(BM_SumAbsDifferencesInt32PlainLoop)->Apply(KernelSizes);

template <KernelTier Tier> void BM_MixInt64(benchmark::State& state)
{
    if (!TierRuns(Tier))
        return state.SkipWithError("tier not supported here");
    const auto entry = mixInt64.TierEntry(Tier);
    Run<int64_t>(state,
                 [entry](int64_t* out, const int64_t* a, const int64_t* b, int32_t n) { entry(out, a, b, n, 3, -5); });
}
void BM_MixInt64PlainLoop(benchmark::State& state)
{
    Run<int64_t>(state,
                 [](int64_t* out, const int64_t* a, const int64_t* b, int32_t n)
                 {
                     // Uses the same weights as the tier version, 3 and -5: the first pair gives
                     // -1000 * 3 + -999 * -5 = 1995.
                     for (int32_t i = 0; i < n; ++i)
                         out[i] = a[i] * 3 + b[i] * -5;
                 });
}
ZE_TIERS(BM_MixInt64);
BENCHMARK(BM_MixInt64PlainLoop)->Apply(KernelSizes);

template <KernelTier Tier> void BM_SpectralTilt(benchmark::State& state)
{
    if (!TierRuns(Tier))
        return state.SkipWithError("tier not supported here");
    const auto entry = applySpectralTiltFloat.TierEntry(Tier);
    Run<float>(state, [entry](float* out, const float* a, const float*, int32_t n) { entry(out, a, n, 4.5, 48000.0); });
}
void BM_SpectralTiltPlainLoop(benchmark::State& state)
{
    Run<float>(state,
               [](float* out, const float* a, const float*, int32_t n)
               {
                   // The step shrinks as n grows: 18.75 for 64 elements and about 0.00114 for
                   // 1,048,576.
                   const double step = 48000.0 / (n * 40.0);
                   const float k = static_cast<float>(4.5 * 0.16609640474436813);
                   // The floor of 1 leaves the first element unchanged, where a base of 0 would
                   // turn it into 0. With 1,048,576 elements it holds up to i = 873. Above the
                   // floor, doubling i multiplies the gain by 2^0.747, about 1.68.
                   for (int32_t i = 0; i < n; ++i)
                       out[i] = a[i] * std::pow(std::fmax(1.0f, static_cast<float>(i * step)), k);
               });
}
ZE_TIERS(BM_SpectralTilt);
BENCHMARK(BM_SpectralTiltPlainLoop)->Apply(KernelSizes);

template <KernelTier Tier> void BM_TransformPWM(benchmark::State& state)
{
    if (!TierRuns(Tier))
        return state.SkipWithError("tier not supported here");
    const auto entry = transformPWM.TierEntry(Tier);
    Run<float>(state, [entry](float* out, const float* a, const float* b, int32_t n) { entry(out, a, b, n); });
}
void BM_TransformPWMPlainLoop(benchmark::State& state)
{
    Run<float>(state,
               [](float* out, const float* x, const float* p, int32_t n)
               {
                   for (int32_t i = 0; i < n; ++i)
                   {
                       // Run fills p with whole numbers, so c is never 0 or 1 and neither division
                       // below has a zero divisor. For example, p = 0 gives 0.01 and p = 1 gives
                       // 0.99.
                       const float c = 0.01f + 0.98f * p[i];
                       // Two straight pieces that meet at 0.5 where x equals c: x = 0 maps to 0
                       // and x = 1 maps to 1, whichever c between 0 and 1 is used.
                       out[i] = x[i] <= c ? 0.5f * x[i] / c : 0.5f + 0.5f * (x[i] - c) / (1.0f - c);
                   }
               });
}
ZE_TIERS(BM_TransformPWM);
BENCHMARK(BM_TransformPWMPlainLoop)->Apply(KernelSizes);
} // namespace
