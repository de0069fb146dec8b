// Vector kernels per tier beside a plain loop built with the project's -O2 and a memcpy of the same
// bytes (the memory-bandwidth limit), in elements per second, at 64, 1024 and 1,048,576 elements.
#include "bench/ZeKernelBenchSupport.h"
#include "kernels/ZeCurveSegments.h"
#include "kernels/ZeGainKernels.h"
#include "kernels/ZeLaneRoutines.h"
#include "kernels/ZeMapKernels.h"
#include "kernels/ZeMixKernels.h"
#include "kernels/ZePairKernels.h"
#include "kernels/ZePolynomialSegments.h"
#include "kernels/ZePowerKernels.h"
#include "kernels/ZeScrambler.h"
#include "kernels/ZeShapeLoops.h"
#include "kernels/ZeTableLookups.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Times each kernel by handing a small lambda to a shared runner, which owns the buffers and the
// timing loop and reports items per second. A kernel benchmark first asks whether its tier can
// run, then fetches that tier's entry once, outside the timed loop, and calls it from the lambda.
// The earlier benchmarks are templates on the tier; the later ones take the tier as an argument
// and share one helper for those steps. Plain loops go through the same runner with the same
// inputs, so their figures compare directly with the kernels' at equal sizes.
template <class Body> void Run(benchmark::State& state, Body body)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    // Allocated and filled before timing starts. The inputs are constant, so every result can be
    // worked out by hand from a = 0.5 and b = 0.25. out is not reset between iterations, which
    // matters to bodies that read it.
    std::vector<float> a(n, 0.5f), b(n, 0.25f), out(n, 0.0f);
    for (auto _ : state)
    {
        body(out.data(), a.data(), b.data(), n);
        // Together these two calls make the compiler treat out as read by someone else, so it
        // can't drop the body's stores as dead.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Items are floats, also for bodies that work on pairs or bytes, so all rates share one unit.
    state.SetItemsProcessed(state.iterations() * n);
}

// The memory-bandwidth limit: a memcpy of one float array.
void BM_MemcpyFloats(benchmark::State& state)
{
    Run(state, [](float* out, const float* a, const float*, int32_t n) { std::memcpy(out, a, sizeof(float) * n); });
}
BENCHMARK(BM_MemcpyFloats)->Apply(KernelSizes);

template <KernelTier Tier> void BM_ScaleOffsetFloat(benchmark::State& state)
{
    // The check comes before the entry is fetched and run, since instructions the processor lacks
    // would trap. The early return leaves the timing loop unentered.
    if (!TierRuns(Tier))
        return state.SkipWithError("tier not supported here");
    const auto entry = scaleOffsetFloat.TierEntry(Tier);
    Run(state, [entry](float* out, const float* a, const float*, int32_t n) { entry(out, a, n, 1.5f, 0.25f); });
}
void BM_ScaleOffsetPlainLoop(benchmark::State& state)
{
    Run(state,
        [](float* out, const float* a, const float*, int32_t n)
        {
            for (int32_t i = 0; i < n; ++i)
                out[i] = a[i] * 1.5f + 0.25f;
        });
}
BENCHMARK(BM_ScaleOffsetFloat<KernelTier::Base>)->Apply(KernelSizes);
BENCHMARK(BM_ScaleOffsetFloat<KernelTier::AVX2>)->Apply(KernelSizes);
BENCHMARK(BM_ScaleOffsetFloat<KernelTier::AVX512>)->Apply(KernelSizes);
BENCHMARK(BM_ScaleOffsetPlainLoop)->Apply(KernelSizes);

template <KernelTier Tier> void BM_ClampFloat(benchmark::State& state)
{
    if (!TierRuns(Tier))
        return state.SkipWithError("tier not supported here");
    const auto entry = clampFloat.TierEntry(Tier);
    Run(state, [entry](float* out, const float* a, const float*, int32_t n) { entry(out, a, n, 0.0f, 1.0f); });
}
void BM_ClampPlainLoop(benchmark::State& state)
{
    Run(state,
        [](float* out, const float* a, const float*, int32_t n)
        {
            for (int32_t i = 0; i < n; ++i)
            {
                // The upper bound is applied first, then the lower. A NaN fails the first
                // comparison and so becomes 1.0; the benchmark's 0.5 passes through unchanged.
                const float y = a[i] < 1.0f ? a[i] : 1.0f;
                out[i] = y < 0.0f ? 0.0f : y;
            }
        });
}
BENCHMARK(BM_ClampFloat<KernelTier::Base>)->Apply(KernelSizes);
BENCHMARK(BM_ClampFloat<KernelTier::AVX2>)->Apply(KernelSizes);
BENCHMARK(BM_ClampFloat<KernelTier::AVX512>)->Apply(KernelSizes);
BENCHMARK(BM_ClampPlainLoop)->Apply(KernelSizes);

template <KernelTier Tier> void BM_AddScaledFloat(benchmark::State& state)
{
    if (!TierRuns(Tier))
        return state.SkipWithError("tier not supported here");
    const auto entry = addScaledFloat.TierEntry(Tier);
    // This kernel takes no separate addend: it gets only out, a, the count and the factor.
    Run(state, [entry](float* out, const float* a, const float*, int32_t n) { entry(out, a, n, 1e-3f); });
}
void BM_AddScaledPlainLoop(benchmark::State& state)
{
    Run(state,
        [](float* out, const float* a, const float*, int32_t n)
        {
            // out is both addend and result, so it grows by 0.0005 per iteration. In float it
            // stops at 16384, where that step is less than half the spacing of neighbouring
            // values, so long runs stay finite.
            for (int32_t i = 0; i < n; ++i)
                out[i] = a[i] * 1e-3f + out[i];
        });
}
BENCHMARK(BM_AddScaledFloat<KernelTier::Base>)->Apply(KernelSizes);
BENCHMARK(BM_AddScaledFloat<KernelTier::AVX2>)->Apply(KernelSizes);
BENCHMARK(BM_AddScaledFloat<KernelTier::AVX512>)->Apply(KernelSizes);
BENCHMARK(BM_AddScaledPlainLoop)->Apply(KernelSizes);

template <KernelTier Tier> void BM_MixFloat(benchmark::State& state)
{
    if (!TierRuns(Tier))
        return state.SkipWithError("tier not supported here");
    const auto entry = mixFloat.TierEntry(Tier);
    Run(state, [entry](float* out, const float* a, const float* b, int32_t n) { entry(out, a, b, n, 0.3f, 0.7f); });
}
void BM_MixPlainLoop(benchmark::State& state)
{
    Run(state,
        [](float* out, const float* a, const float* b, int32_t n)
        {
            // With the runner's inputs each element is 0.5 * 0.3 + 0.25 * 0.7 = 0.325.
            for (int32_t i = 0; i < n; ++i)
                out[i] = a[i] * 0.3f + b[i] * 0.7f;
        });
}
BENCHMARK(BM_MixFloat<KernelTier::Base>)->Apply(KernelSizes);
BENCHMARK(BM_MixFloat<KernelTier::AVX2>)->Apply(KernelSizes);
BENCHMARK(BM_MixFloat<KernelTier::AVX512>)->Apply(KernelSizes);
BENCHMARK(BM_MixPlainLoop)->Apply(KernelSizes);

template <KernelTier Tier> void BM_ScrambleBytes(benchmark::State& state)
{
    if (!TierRuns(Tier))
        return state.SkipWithError("tier not supported here");
    const auto entry = scrambleBytes.TierEntry(Tier);
    // Works in place on the bytes of out and ignores both inputs. The count passed is in bytes,
    // four per float: 1,048,576 floats make 4,194,304 bytes, which still fits int32_t.
    Run(state,
        [entry](float* out, const float*, const float*, int32_t n)
        {
            // The running byte is passed by address and set anew for each call, so every iteration
            // starts from the same state.
            uint8_t s = 0x5A;
            entry(reinterpret_cast<uint8_t*>(out), n * 4, &s);
        });
}
void BM_ScramblePlainLoop(benchmark::State& state)
{
    Run(state,
        [](float* out, const float*, const float*, int32_t n)
        {
            uint8_t* bytes = reinterpret_cast<uint8_t*>(out);
            uint8_t s = 0x5A;
            for (int32_t i = 0; i < n * 4; ++i)
            {
                // The key byte advances without looking at the data: 0x5A + 0x3B = 0x95, and 0x95
                // ^ 0xA6 = 0x33 for the second byte. As each iteration restarts the same sequence,
                // a second pass of this loop restores what the first one changed.
                bytes[i] = static_cast<uint8_t>(bytes[i] ^ s);
                s = static_cast<uint8_t>(static_cast<uint8_t>(s + 0x3B) ^ 0xA6);
            }
        });
}
// Only the Base and AVX2 tiers are registered for this kernel.
BENCHMARK(BM_ScrambleBytes<KernelTier::Base>)->Apply(KernelSizes);
BENCHMARK(BM_ScrambleBytes<KernelTier::AVX2>)->Apply(KernelSizes);
BENCHMARK(BM_ScramblePlainLoop)->Apply(KernelSizes);
} // namespace

// The kernels below run per tier through one helper: Tiered(state, tier, kernel, call) skips a tier
// the processor lacks and times call(entry, out, a, b, n).
namespace
{
// Call is a generic callable because entries differ in signature: some take a record first, some a
// pair count, some an array of channels. Each benchmark's lambda adapts the common (out, a, b, n)
// to its own kernel.
template <class Kernel, class Call>
void Tiered(benchmark::State& state, KernelTier tier, const Kernel& kernel, Call call)
{
    if (!TierRuns(tier))
        return state.SkipWithError("tier not supported here");
    const auto entry = kernel.TierEntry(tier);
    // Capturing by reference is fine here because Run finishes before entry and call go out of
    // scope.
    Run(state, [&](float* out, const float* a, const float* b, int32_t n) { call(entry, out, a, b, n); });
}

// Registers one function three times, with the tier as the extra argument and its name as part of
// the benchmark's name. The last statement has no semicolon, so each use supplies it.
#define ZE_TIER_BENCH(name)                                                                                            \
    BENCHMARK_CAPTURE(name, Base, KernelTier::Base)->Apply(KernelSizes);                                               \
    BENCHMARK_CAPTURE(name, AVX2, KernelTier::AVX2)->Apply(KernelSizes);                                               \
    BENCHMARK_CAPTURE(name, AVX512, KernelTier::AVX512)->Apply(KernelSizes)

// Pairs: n floats as n/2 complex numbers.
void BM_MultiplyConjugateComplexFloat(benchmark::State& state, KernelTier tier)
{
    // The entry counts pairs, hence n / 2; passing n would run past the end of the buffers.
    Tiered(state, tier, multiplyConjugateComplexFloat,
           [](auto e, float* out, const float* a, const float* b, int32_t n) { e(out, a, b, n / 2); });
}
void BM_MultiplyConjugatePlainLoop(benchmark::State& state)
{
    Run(state,
        [](float* out, const float* a, const float* b, int32_t n)
        {
            for (int32_t i = 0; i < n / 2; ++i)
            {
                const float ax = a[2 * i], ay = a[2 * i + 1], bx = b[2 * i], by = b[2 * i + 1];
                // Multiplies a by the conjugate of b: (ax + i ay)(bx - i by). With (0.5, 0.5) and
                // (0.25, 0.25) the real part is 0.25 and the imaginary part 0.
                out[2 * i] = ax * bx + ay * by;
                out[2 * i + 1] = ay * bx - ax * by;
            }
        });
}
ZE_TIER_BENCH(BM_MultiplyConjugateComplexFloat);
BENCHMARK(BM_MultiplyConjugatePlainLoop)->Apply(KernelSizes);

void BM_NormalizePairsFloat(benchmark::State& state, KernelTier tier)
{
    Tiered(state, tier, normalizePairsFloat,
           [](auto e, float* out, const float* a, const float*, int32_t n) { e(out, a, n / 2); });
}
void BM_NormalizePairsPlainLoop(benchmark::State& state)
{
    Run(state,
        [](float* out, const float* a, const float*, int32_t n)
        {
            for (int32_t i = 0; i < n / 2; ++i)
            {
                const float x = a[2 * i], y = a[2 * i + 1];
                // The floor of 1e-10 keeps a zero pair from dividing by zero: r becomes 1e5 and
                // the output stays (0, 0). The benchmark's pair (0.5, 0.5) has squared length 0.5,
                // so r is about 1.4142 and both outputs about 0.7071.
                const float r = 1.0f / std::sqrt(std::fmax(x * x + y * y, 1e-10f));
                out[2 * i] = x * r;
                out[2 * i + 1] = y * r;
            }
        });
}
ZE_TIER_BENCH(BM_NormalizePairsFloat);
BENCHMARK(BM_NormalizePairsPlainLoop)->Apply(KernelSizes);

// Powers and sums of squares.
void BM_RaiseToFourthFloat(benchmark::State& state, KernelTier tier)
{
    Tiered(state, tier, raiseToFourthFloat,
           [](auto e, float* out, const float* a, const float*, int32_t n) { e(out, a, n); });
}
void BM_RaiseToFourthPlainLoop(benchmark::State& state)
{
    Run(state,
        [](float* out, const float* a, const float*, int32_t n)
        {
            for (int32_t i = 0; i < n; ++i)
            {
                // Squaring twice takes two multiplications instead of three: 0.5 gives 0.25, then
                // 0.0625.
                const float s = a[i] * a[i];
                out[i] = s * s;
            }
        });
}
ZE_TIER_BENCH(BM_RaiseToFourthFloat);
BENCHMARK(BM_RaiseToFourthPlainLoop)->Apply(KernelSizes);

void BM_SumSquaresTwoChannelsFloat(benchmark::State& state, KernelTier tier)
{
    Tiered(state, tier, sumSquaresFloat,
           [](auto e, float* out, const float* a, const float* b, int32_t n)
           {
               // The kernel takes its channels as an array of pointers plus a count, so the two
               // inputs are gathered here on each call. Each output is 0.25 + 0.0625 = 0.3125.
               const float* inputs[] = {a, b};
               e(out, inputs, 2, n);
           });
}
void BM_SumSquaresPlainLoop(benchmark::State& state)
{
    Run(state,
        [](float* out, const float* a, const float* b, int32_t n)
        {
            for (int32_t i = 0; i < n; ++i)
                out[i] = a[i] * a[i] + b[i] * b[i];
        });
}
ZE_TIER_BENCH(BM_SumSquaresTwoChannelsFloat);
BENCHMARK(BM_SumSquaresPlainLoop)->Apply(KernelSizes);

// Segment evaluators.
void BM_EvaluateQuadraticSegmentFloat(benchmark::State& state, KernelTier tier)
{
    // Static, so the lambda can use it without a capture and its address stays valid for every
    // call.
    static const QuadraticSegmentRecord record{0.3, -1.7, 2.9};
    Tiered(state, tier, evaluateQuadraticSegmentFloat,
           [](auto e, float* out, const float* a, const float*, int32_t n) { e(&record, out, a, n); });
}
void BM_EvaluateQuadraticPlainLoop(benchmark::State& state)
{
    Run(state,
        [](float* out, const float* a, const float*, int32_t n)
        {
            // The record's coefficients as float constants: 0.3 * 0.25 - 1.7 * 0.5 + 2.9 = 2.125.
            for (int32_t i = 0; i < n; ++i)
                out[i] = (0.3f * (a[i] * a[i]) + a[i] * -1.7f) + 2.9f;
        });
}
ZE_TIER_BENCH(BM_EvaluateQuadraticSegmentFloat);
BENCHMARK(BM_EvaluateQuadraticPlainLoop)->Apply(KernelSizes);

void BM_EvaluateCubicSegmentFloat(benchmark::State& state, KernelTier tier)
{
    static const CubicSegmentRecord record{0.3, -1.7, 2.9, 0.1};
    Tiered(state, tier, evaluateCubicSegmentFloat,
           [](auto e, float* out, const float* a, const float*, int32_t n) { e(&record, out, a, n); });
}
void BM_EvaluateCubicPlainLoop(benchmark::State& state)
{
    Run(state,
        [](float* out, const float* a, const float*, int32_t n)
        {
            for (int32_t i = 0; i < n; ++i)
            {
                // Evaluated in double by Horner's rule and narrowed only at the end, so the
                // widening and narrowing are part of the measured cost. For 0.5 the steps are
                // -1.55, 2.125 and 1.1625.
                const double q = a[i];
                out[i] = static_cast<float>(((0.3 * q - 1.7) * q + 2.9) * q + 0.1);
            }
        });
}
ZE_TIER_BENCH(BM_EvaluateCubicSegmentFloat);
BENCHMARK(BM_EvaluateCubicPlainLoop)->Apply(KernelSizes);

void BM_EvaluateSineSegmentFloat(benchmark::State& state, KernelTier tier)
{
    static const SineSegmentRecord record{1, 0.2, 0.5, -0.75, 0.4, 2.5};
    Tiered(state, tier, evaluateSineSegmentFloat,
           [](auto e, float* out, const float* a, const float*, int32_t n) { e(&record, out, a, n); });
}
void BM_EvaluateSinePlainLoop(benchmark::State& state)
{
    Run(state,
        [](float* out, const float* a, const float*, int32_t n)
        {
            // Uses 0.2, 0.5, -0.75 and 2.5 from the record above. An input of 0.5 gives the angle
            // 0.75 - 1.5708 = -0.8208 and a result of about 1.049.
            for (int32_t i = 0; i < n; ++i)
                out[i] = -0.75f * std::sin((a[i] - 0.2f) * 2.5f - 1.5707964f) + 0.5f;
        });
}
ZE_TIER_BENCH(BM_EvaluateSineSegmentFloat);
BENCHMARK(BM_EvaluateSinePlainLoop)->Apply(KernelSizes);

// Lookups, shapes and rounding.
const std::vector<float>& BenchWavetable()
{
    // Built once, on first use, and shared by every tier and the plain loop.
    static const std::vector<float> table = []
    {
        // 8192 entries for the lookup and three spare ones. Callers pass data() + 1, so indices -1
        // to 8193 are all readable.
        std::vector<float> t(8195);
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = std::sin(static_cast<float>(i) * 0.001f);
        return t;
    }();
    return table;
}
void BM_WavetableLookupLinear(benchmark::State& state, KernelTier tier)
{
    Tiered(state, tier, wavetableLookupLinear,
           [](auto e, float* out, const float* a, const float*, int32_t n)
           { e(BenchWavetable().data() + 1, out, a, n); });
}
void BM_WavetableLookupPlainLoop(benchmark::State& state)
{
    Run(state,
        [](float* out, const float* a, const float*, int32_t n)
        {
            const float* t = BenchWavetable().data() + 1;
            for (int32_t i = 0; i < n; ++i)
            {
                // An input of 0.5 gives x = 4096, so k = 4096 and f = 0. Every sample therefore
                // reads the same two entries.
                const float x = a[i] * 8192.0f;
                const int32_t k = static_cast<int32_t>(x);
                const float f = x - static_cast<float>(k);
                // The mask wraps both indices around the 8192 entries: with k = 8191 the next
                // entry is number 0.
                out[i] = t[k & 8191] + f * (t[(k + 1) & 8191] - t[k & 8191]);
            }
        });
}
ZE_TIER_BENCH(BM_WavetableLookupLinear);
BENCHMARK(BM_WavetableLookupPlainLoop)->Apply(KernelSizes);

void BM_StairShapeLoop(benchmark::State& state, KernelTier tier)
{
    static const ShapeLoopParams<> params{0.1f, 7.0f, 0.5f, 0.25f, 0, 0};
    Tiered(state, tier, stairShapeLoop,
           [](auto e, float* out, const float* a, const float*, int32_t n) { e(&params, out, a, n); });
}
void BM_StairShapePlainLoop(benchmark::State& state)
{
    Run(state,
        [](float* out, const float* a, const float*, int32_t n)
        {
            // The cast drops the fraction and so forms the steps: (0.5 - 0.1) * 7 = 2.8 becomes 2,
            // and the output is 0.25 * 2 + 0.5 = 1.0.
            for (int32_t i = 0; i < n; ++i)
                out[i] = 0.25f * static_cast<float>(static_cast<int32_t>((a[i] - 0.1f) * 7.0f)) + 0.5f;
        });
}
ZE_TIER_BENCH(BM_StairShapeLoop);
BENCHMARK(BM_StairShapePlainLoop)->Apply(KernelSizes);

void BM_RoundToInteger(benchmark::State& state, KernelTier tier)
{
    Tiered(state, tier, roundToInteger,
           [](auto e, float* out, const float* a, const float*, int32_t n) { e(out, a, n); });
}
void BM_RoundPlainLoop(benchmark::State& state)
{
    Run(state,
        [](float* out, const float* a, const float*, int32_t n)
        {
            // nearbyint follows the current rounding mode; under the default, ties go to the even
            // neighbour, so the input 0.5 becomes 0.
            for (int32_t i = 0; i < n; ++i)
                out[i] = std::nearbyint(a[i]);
        });
}
ZE_TIER_BENCH(BM_RoundToInteger);
BENCHMARK(BM_RoundPlainLoop)->Apply(KernelSizes);
} // namespace
