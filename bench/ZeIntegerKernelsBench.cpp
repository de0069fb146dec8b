// PCM conversion, integer conversion, delta decoding and table lookups per tier, beside a plain loop
// built with the project's -O2 and a memcpy of the output's bytes, at 64, 1024 and 1,048,576 elements.
#include "bench/ZeKernelBenchSupport.h"
#include "kernels/ZeDeltaKernels.h"
#include "kernels/ZeIntegerConversionKernels.h"
#include "kernels/ZePcmKernels.h"
#include "kernels/ZeTableLookupKernels.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Times conversion, delta decoding and table lookup kernels per tier, beside plain loops and
// memcpy. Run builds one input array whose values climb from 0 towards fill and start again every
// 977 elements, then calls the body once per iteration on the same data. The fill value chosen by
// each benchmark decides whether its input clips, fits the output type or stays inside the table.
// A tier version and its plain loop use the same fill, so their figures describe the same work.
template <class In, class Out, class Body> void Run(benchmark::State& state, In fill, Body body)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    std::vector<In> in(n);
    // Multiplying before dividing matters for integer types, where (i % 977) / 977 alone would be
    // 0. With an int16_t fill of 300 the product is computed as int, so 300 * 976 = 292,800 does
    // not overflow, and the result is 299.
    for (int32_t i = 0; i < n; ++i)
        in[i] = static_cast<In>(fill * static_cast<In>(i % 977) / static_cast<In>(977));
    std::vector<Out> out(n);
    for (auto _ : state)
    {
        body(out.data(), in.data(), n);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Reports elements rather than bytes, so outputs of different widths compare by element count.
    state.SetItemsProcessed(state.iterations() * n);
}

template <class T> void BM_MemcpyOf(benchmark::State& state)
{
    // A fill of 1 makes every integer input 0, which does not matter here because memcpy's work
    // depends on the byte count and not on the values.
    Run<T, T>(state, T(1), [](T* out, const T* in, int32_t n) { std::memcpy(out, in, sizeof(T) * n); });
}
BENCHMARK(BM_MemcpyOf<int16_t>)->Apply(KernelSizes);
// Four bytes per element, so this is also the yardstick for the kernels that write float.
BENCHMARK(BM_MemcpyOf<int32_t>)->Apply(KernelSizes);

// Float to 16-bit PCM, clipped.
template <KernelTier Tier> void BM_FloatToPcm16(benchmark::State& state)
{
    // Stops before the kernel is called, because running instructions the processor lacks would
    // end the program. The tier is then listed with an error instead of a time.
    if (!TierRuns(Tier))
        return state.SkipWithError("tier not supported here");
    const auto entry = convertFloatToPcm16.TierEntry(Tier);
    // A fill of 1.2 takes 162 of every 977 inputs above 1, from position 815 on, so the upper
    // clipping limit is really used.
    Run<float, int16_t>(state, 1.2f,
                        [entry](int16_t* out, const float* in, int32_t n) { entry(out, in, n, true, 1.0f); });
}
void BM_FloatToPcm16PlainLoop(benchmark::State& state)
{
    Run<float, int16_t>(state, 1.2f,
                        [](int16_t* out, const float* in, int32_t n)
                        {
                            // Clamping comes before the scaling: the largest input, about 1.199,
                            // would otherwise become about 39,277, which does not fit in int16_t.
                            // The cast then drops the fraction.
                            for (int32_t i = 0; i < n; ++i)
                                out[i] = static_cast<int16_t>(std::fmax(-1.0f, std::fmin(in[i], 1.0f)) * 32765.0f);
                        });
}
BENCHMARK(BM_FloatToPcm16<KernelTier::Base>)->Apply(KernelSizes);
BENCHMARK(BM_FloatToPcm16<KernelTier::AVX2>)->Apply(KernelSizes);
BENCHMARK(BM_FloatToPcm16<KernelTier::AVX512>)->Apply(KernelSizes);
BENCHMARK(BM_FloatToPcm16PlainLoop)->Apply(KernelSizes);

// Float to 32-bit PCM, unclipped.
template <KernelTier Tier> void BM_FloatToPcm32(benchmark::State& state)
{
    if (!TierRuns(Tier))
        return state.SkipWithError("tier not supported here");
    const auto entry = convertFloatToPcm32.TierEntry(Tier);
    // Here the flag that is true in the 16-bit benchmark is false, so the input itself has to stay
    // in range, which the fill of 0.9 ensures.
    Run<float, int32_t>(state, 0.9f,
                        [entry](int32_t* out, const float* in, int32_t n) { entry(out, in, n, false, 1.0f); });
}
void BM_FloatToPcm32PlainLoop(benchmark::State& state)
{
    Run<float, int32_t>(state, 0.9f,
                        [](int32_t* out, const float* in, int32_t n)
                        {
                            // Without a clamp, an input of 1.0 would give 2^31, one more than
                            // int32_t can hold. The largest input here, about 0.899, gives about
                            // 1.93 billion.
                            for (int32_t i = 0; i < n; ++i)
                                out[i] = static_cast<int32_t>(in[i] * 2147483648.0f);
                        });
}
BENCHMARK(BM_FloatToPcm32<KernelTier::Base>)->Apply(KernelSizes);
BENCHMARK(BM_FloatToPcm32<KernelTier::AVX2>)->Apply(KernelSizes);
BENCHMARK(BM_FloatToPcm32<KernelTier::AVX512>)->Apply(KernelSizes);
BENCHMARK(BM_FloatToPcm32PlainLoop)->Apply(KernelSizes);

// int32 times an integer factor into float.
template <KernelTier Tier> void BM_ScaleConvertInt32ToFloat(benchmark::State& state)
{
    if (!TierRuns(Tier))
        return state.SkipWithError("tier not supported here");
    const auto entry = scaleConvertInt32ToFloat.TierEntry(Tier);
    Run<int32_t, float>(state, 100000, [entry](float* out, const int32_t* in, int32_t n) { entry(out, in, n, 3); });
}
void BM_ScaleConvertInt32ToFloatPlainLoop(benchmark::State& state)
{
    Run<int32_t, float>(state, 100000,
                        [](float* out, const int32_t* in, int32_t n)
                        {
                            // The product is formed in uint32_t, where overflow wraps instead of
                            // being undefined as it is for signed integers. The inputs here stay
                            // far from that: the largest is 99,897, which gives 299,691.
                            for (int32_t i = 0; i < n; ++i)
                                out[i] = static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(in[i]) * 3u));
                        });
}
BENCHMARK(BM_ScaleConvertInt32ToFloat<KernelTier::Base>)->Apply(KernelSizes);
BENCHMARK(BM_ScaleConvertInt32ToFloat<KernelTier::AVX2>)->Apply(KernelSizes);
BENCHMARK(BM_ScaleConvertInt32ToFloat<KernelTier::AVX512>)->Apply(KernelSizes);
BENCHMARK(BM_ScaleConvertInt32ToFloatPlainLoop)->Apply(KernelSizes);

// Delta decoding of int16 differences.
template <KernelTier Tier> void BM_DecodeDeltaInt16(benchmark::State& state)
{
    if (!TierRuns(Tier))
        return state.SkipWithError("tier not supported here");
    const auto entry = decodeDeltaInt16.TierEntry(Tier);
    // The final 0 corresponds to the starting sum of the plain loop.
    Run<int16_t, int16_t>(state, 300, [entry](int16_t* out, const int16_t* in, int32_t n) { entry(out, in, n, 0); });
}
void BM_DecodeDeltaInt16PlainLoop(benchmark::State& state)
{
    Run<int16_t, int16_t>(state, 300,
                          [](int16_t* out, const int16_t* in, int32_t n)
                          {
                              // The running sum is kept modulo 65,536. One stretch of 977
                              // differences adds up to 145,912, so the longer runs do wrap. Each
                              // output needs the sum before it, which ties the iterations of this
                              // loop together.
                              uint16_t s = 0;
                              for (int32_t i = 0; i < n; ++i)
                                  out[i] = static_cast<int16_t>(s = static_cast<uint16_t>(s + in[i]));
                          });
}
BENCHMARK(BM_DecodeDeltaInt16<KernelTier::Base>)->Apply(KernelSizes);
BENCHMARK(BM_DecodeDeltaInt16<KernelTier::AVX2>)->Apply(KernelSizes);
BENCHMARK(BM_DecodeDeltaInt16<KernelTier::AVX512>)->Apply(KernelSizes);
BENCHMARK(BM_DecodeDeltaInt16PlainLoop)->Apply(KernelSizes);

// Linear reading of a 4096-element float table at float positions.
const std::vector<float>& Table()
{
    // Built once, on the first call, and then shared, so the tiers and the plain loop read the
    // same table.
    static const std::vector<float> table = []
    {
        std::vector<float> t(4096);
        // The 4096 entries reach an angle of 40.95 radians, about six and a half sine periods.
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = std::sin(static_cast<float>(i) * 0.01f);
        return t;
    }();
    return table;
}
template <KernelTier Tier> void BM_LookupLinearFloat(benchmark::State& state)
{
    if (!TierRuns(Tier))
        return state.SkipWithError("tier not supported here");
    const auto entry = lookupLinearFloat.TierEntry(Tier);
    // The fill of 4000 keeps positions between 0 and about 3995.9, inside the 4096 entries.
    Run<float, float>(state, 4000.0f,
                      [entry](float* out, const float* in, int32_t n)
                      { entry(out, n, Table().data(), 4096, in, false); });
}
void BM_LookupLinearFloatPlainLoop(benchmark::State& state)
{
    Run<float, float>(state, 4000.0f,
                      [](float* out, const float* in, int32_t n)
                      {
                          const float* t = Table().data();
                          // There is no bounds check, so positions must stay at or above 0 and
                          // below 4095 for t[k + 1] to exist. The highest index read here is 3996.
                          for (int32_t i = 0; i < n; ++i)
                          {
                              // The cast truncates, which equals rounding down because positions
                              // are not negative. Position 4.094 gives k = 4 and f = 0.094, so the
                              // result lies 9.4 percent of the way from t[4] to t[5].
                              const int32_t k = static_cast<int32_t>(in[i]);
                              const float f = in[i] - static_cast<float>(k);
                              out[i] = t[k] + f * (t[k + 1] - t[k]);
                          }
                      });
}
BENCHMARK(BM_LookupLinearFloat<KernelTier::Base>)->Apply(KernelSizes);
BENCHMARK(BM_LookupLinearFloat<KernelTier::AVX2>)->Apply(KernelSizes);
BENCHMARK(BM_LookupLinearFloat<KernelTier::AVX512>)->Apply(KernelSizes);
BENCHMARK(BM_LookupLinearFloatPlainLoop)->Apply(KernelSizes);
} // namespace
