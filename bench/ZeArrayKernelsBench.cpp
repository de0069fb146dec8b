// The float and double array kernels per tier beside a plain loop built with the project's -O2, in
// elements per second at 64, 1024 and 1,048,576 elements. BM_MemcpyFloats (ZeVectorKernelsBench.cpp)
// is the memory-bandwidth limit of the same run.
#include "bench/ZeKernelBenchSupport.h"
#include "kernels/ZeBlendKernels.h"
#include "kernels/ZeElementKernels.h"
#include "kernels/ZeLayoutKernels.h"
#include "kernels/ZeMeasureKernels.h"
#include "kernels/ZeOscillatorKernels.h"
#include "kernels/ZePhaseShapeKernels.h"
#include "kernels/ZePrecisionKernels.h"
#include "kernels/ZeStereoKernels.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace
{
/// Inputs in [-1, 1) (phases in [0, 1)) and outputs, float and double, of n elements each.
struct Arrays
{
    // The vectors start zeroed, so kernels that add to or read their output begin from 0. The
    // outputs are not cleared again between iterations.
    explicit Arrays(int32_t n)
        : a(n)
        , b(n)
        , c(n)
        , out1(n)
        , out2(n)
        , da(n)
        , db(n)
        , dout(n)
        , i32(n)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            // 37, 91 and 13 share no factor with 1000, so each pattern runs through all 1000 steps
            // before it repeats. For i = 1, a is 37 / 500 - 1 = -0.926. The largest product,
            // 1,048,575 x 91 = 95,420,325, still fits 32 bits; a much larger size would overflow.
            a[i] = static_cast<float>((i * 37 % 1000) / 500.0 - 1.0);
            b[i] = static_cast<float>((i * 91 % 1000) / 500.0 - 1.0);
            c[i] = static_cast<float>((i * 13 % 1000) / 1000.0);
            da[i] = a[i];
            db[i] = b[i];
        }
    }
    std::vector<float> a, b, c, out1, out2;
    std::vector<double> da, db, dout;
    std::vector<int32_t> i32;
};

// Shared timing loop for kernels and plain loops, so both work on identical data. The arrays are
// allocated and filled once per run, outside the measurement, and the size comes from the
// benchmark's first range argument.
template <class Call> void Time(benchmark::State& state, Call call)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    Arrays arrays(n);
    for (auto _ : state)
    {
        call(arrays, n);
        // Tells the compiler that memory may be read here, so it cannot drop the stores to the
        // outputs or merge passes.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

template <class Kernel, class Call>
void TimeTier(benchmark::State& state, KernelTier tier, const Kernel& kernel, Call call)
{
    // This check has to come before the entry is called, as running a tier the processor lacks
    // could execute unsupported instructions. The row is then reported as skipped instead of
    // ending the run.
    if (!TierRuns(tier))
        return state.SkipWithError("tier not supported here");
    // The entry is fetched once, so the lookup is not part of the measured time.
    const auto entry = kernel.TierEntry(tier);
    Time(state, [&](Arrays& x, int32_t n) { call(entry, x, n); });
}

// One kernel per tier and its plain loop: ZE_ARRAY_BENCH(Name, kernel, { call using e, x, n }, { loop using x, n }).
// The call block must hold no comma outside parentheses.
#define ZE_ARRAY_BENCH(name, kernel, call, ...)                                                                        \
    void BM_##name(benchmark::State& state, KernelTier tier)                                                           \
    {                                                                                                                  \
        TimeTier(state, tier, kernel, [](auto e, Arrays& x, int32_t n) call);                                          \
    }                                                                                                                  \
    void BM_##name##PlainLoop(benchmark::State& state)                                                                 \
    {                                                                                                                  \
        Time(state, [](Arrays & x, int32_t n) __VA_ARGS__);                                                            \
    }                                                                                                                  \
    BENCHMARK_CAPTURE(BM_##name, Base, KernelTier::Base)->Apply(KernelSizes);                                          \
    BENCHMARK_CAPTURE(BM_##name, AVX2, KernelTier::AVX2)->Apply(KernelSizes);                                          \
    BENCHMARK(BM_##name##PlainLoop)->Apply(KernelSizes)

// Searches and reductions.
ZE_ARRAY_BENCH(
    HasMagnitudeAtLeastFloat, hasMagnitudeAtLeastFloat, { benchmark::DoNotOptimize(e(x.a.data(), n, 2.0f)); },
    {
        bool hit = false;
        for (int32_t i = 0; i < n && !hit; ++i)
            hit = std::fabs(x.a[i]) >= 2.0f;
        benchmark::DoNotOptimize(hit);
    });
// The loop adds in double, which keeps the rounding error small over a million floats. Standard
// floating-point rules forbid reordering these additions, so they form one dependent chain.
ZE_ARRAY_BENCH(
    SumFloat, sumFloat, { benchmark::DoNotOptimize(e(x.a.data(), n)); },
    {
        double s = 0;
        for (int32_t i = 0; i < n; ++i)
            s += x.a[i];
        benchmark::DoNotOptimize(s);
    });
ZE_ARRAY_BENCH(
    SumSquaredDifferencesFloat, sumSquaredDifferencesFloat, { benchmark::DoNotOptimize(e(x.a.data(), x.b.data(), n)); },
    {
        double s = 0;
        for (int32_t i = 0; i < n; ++i)
        {
            // Difference and square are formed in float; only the running total is double.
            const float d = x.a[i] - x.b[i];
            s += d * d;
        }
        benchmark::DoNotOptimize(s);
    });
// Here the total itself is a float, unlike the two sums above.
ZE_ARRAY_BENCH(
    SumAbsDifferencesFloat, sumAbsDifferencesFloat, { benchmark::DoNotOptimize(e(x.a.data(), x.b.data(), n)); },
    {
        float s = 0;
        for (int32_t i = 0; i < n; ++i)
            s += std::fabs(x.a[i] - x.b[i]);
        benchmark::DoNotOptimize(s);
    });
ZE_ARRAY_BENCH(
    FilterMovingAverageFloat, filterMovingAverageFloat, { e(x.out1.data(), x.a.data(), n, 16, 1); },
    {
        double s = 0;
        for (int32_t i = 0; i < n; ++i)
        {
            // Running sum over 16 elements: the new one enters and the one 16 back leaves. At i =
            // 16, a[16] is added and a[0] removed, leaving a[1] to a[16]. Elements before the
            // start count as 0, so the first 15 outputs cover a partly filled window but are still
            // divided by 16.
            s += x.a[i] - (i >= 16 ? x.a[i - 16] : 0.0f);
            // Negative averages are raised to 0.
            x.out1[i] = std::fmax(static_cast<float>(s) * (1.0f / 16), 0.0f);
        }
    });

// Element-wise kernels.
ZE_ARRAY_BENCH(
    NegateFloat, negateFloat, { e(x.out1.data(), x.a.data(), n); },
    {
        for (int32_t i = 0; i < n; ++i)
            x.out1[i] = -x.a[i];
    });
ZE_ARRAY_BENCH(
    ApproximateTanhNegativeFloat, approximateTanhNegativeFloat, { e(x.out1.data(), x.a.data(), n); },
    {
        for (int32_t i = 0; i < n; ++i)
        {
            const float v = x.a[i];
            // Values from 0 up pass unchanged; negative ones go through a cubic in nested form.
            // For -0.5 the brackets give about 0.891 and the result is about -0.445.
            x.out1[i] = v >= 0 ? v : v * (0.99876f + v * (-0.0424f + v * -0.517f));
        }
    });
ZE_ARRAY_BENCH(
    FloorFloat, floorFloat, { e(x.out1.data(), x.a.data(), n); },
    {
        for (int32_t i = 0; i < n; ++i)
            x.out1[i] = std::floor(x.a[i]);
    });
// fmod keeps the sign of the dividend, so -0.5 gives -0.2 and not 0.1.
ZE_ARRAY_BENCH(
    FmodByScalarFloat, fmodByScalarFloat, { e(x.out1.data(), x.a.data(), n, 0.3f); },
    {
        for (int32_t i = 0; i < n; ++i)
            x.out1[i] = std::fmod(x.a[i], 0.3f);
    });
// The input counts full turns: 0.25 is a quarter turn and gives 1. The inputs from -1 up to 1
// cover two turns.
ZE_ARRAY_BENCH(
    ApproximateSineFloat, approximateSineFloat, { e(x.out1.data(), x.a.data(), n); },
    {
        for (int32_t i = 0; i < n; ++i)
            x.out1[i] = std::sin(6.2831853f * x.a[i]);
    });
ZE_ARRAY_BENCH(
    ApproximateTanhFloat, approximateTanhFloat, { e(x.out1.data(), x.a.data(), n); },
    {
        for (int32_t i = 0; i < n; ++i)
            x.out1[i] = std::tanh(x.a[i]);
    });
// The phases go first and the output second, the reverse of the neighbouring kernels. Swapping
// them would overwrite the inputs.
ZE_ARRAY_BENCH(
    EvaluateSinePhaseFloat, evaluateSinePhaseFloat, { e(x.c.data(), x.out1.data(), n); },
    {
        for (int32_t i = 0; i < n; ++i)
            x.out1[i] = std::sin(6.2831853f * x.c[i]);
    });

// Layout moves and utilities.
ZE_ARRAY_BENCH(
    DeinterleaveStereoFloat, deinterleaveStereoFloat, { e(x.out1.data(), x.out2.data(), x.a.data(), n); },
    {
        for (int32_t i = 0; i < n / 2; ++i)
        {
            // n counts interleaved samples, so n = 64 yields 32 pairs and only the first half of
            // each output is written.
            x.out1[i] = x.a[2 * i];
            x.out2[i] = x.a[2 * i + 1];
        }
    });
ZE_ARRAY_BENCH(
    UpsampleLinearFloat, upsampleLinearFloat,
    {
        float state = 0;
        e(x.out1.data(), x.a.data(), n / 4, 4, &state);
    },
    {
        float p = 0;
        for (int32_t i = 0; i < n / 4; ++i)
        {
            // Four steps lead from the previous input to the current one, the last landing on it.
            // From 0 to 1 they are 0.25, 0.5, 0.75 and 1. Reading n / 4 inputs therefore fills n
            // outputs.
            for (int32_t k = 0; k < 4; ++k)
                x.out1[4 * i + k] = p + (x.a[i] - p) * ((k + 1) * 0.25f);
            p = x.a[i];
        }
    });
ZE_ARRAY_BENCH(
    SecondDifferenceFloat, secondDifferenceFloat,
    {
        float pv = 0;
        float pd = 0;
        e(x.out1.data(), x.a.data(), n, &pv, &pd);
    },
    {
        float pv = 0, pd = 0;
        for (int32_t i = 0; i < n; ++i)
        {
            const float d = x.a[i] - pv;
            x.out1[i] = d - pd;
            // Both histories are updated only after the output has used the old difference.
            // Starting from zeros, the inputs 1, 3, 6 have differences 1, 2, 3 and give 1, 1, 1.
            pd = d;
            pv = x.a[i];
        }
    });

// Blends.
ZE_ARRAY_BENCH(
    MultiplyScaledAddFloat, multiplyScaledAddFloat, { e(x.out1.data(), x.a.data(), x.b.data(), n, 0.5f); },
    {
        for (int32_t i = 0; i < n; ++i)
            x.out1[i] += x.a[i] * x.b[i] * 0.5f;
    });
ZE_ARRAY_BENCH(
    MixRampedFloat, mixRampedFloat, { e(x.out1.data(), x.a.data(), x.b.data(), n, 1.0, -1e-6, 0.0, 1e-6); },
    {
        double g1 = 1, g2 = 0;
        for (int32_t i = 0; i < n; ++i)
        {
            // The gains are stepped in double, where increments of 1e-6 add up with little error,
            // and narrowed only for the product. After 1,048,576 elements the first gain has
            // fallen to about -0.049 and the second has risen to about 1.049.
            x.out1[i] = float(g1) * x.a[i] + float(g2) * x.b[i];
            g1 -= 1e-6, g2 += 1e-6;
        }
    });
// A weight of 0 in c gives a, and weights towards 1 move to b.
ZE_ARRAY_BENCH(
    CrossfadeFloat, crossfadeFloat, { e(x.out1.data(), x.a.data(), x.b.data(), n, x.c.data()); },
    {
        for (int32_t i = 0; i < n; ++i)
            x.out1[i] = x.a[i] * (1 - x.c[i]) + x.b[i] * x.c[i];
    });
// The loop has the weights for the fraction 0.3 worked out in advance: the outer two are -0.3 x
// 0.7 x 0.7 = -0.147 and -0.3 x 0.3 x 0.7 = -0.063. All four add up to 1, so equal inputs pass
// unchanged. The array a serves as both first and fourth input.
ZE_ARRAY_BENCH(
    BlendCubic4Float, blendCubic4Float, { e(x.out1.data(), x.a.data(), x.b.data(), x.c.data(), x.a.data(), n, 0.3f); },
    {
        for (int32_t i = 0; i < n; ++i)
            x.out1[i] = -0.147f * x.a[i] + 0.847f * x.b[i] + 0.363f * x.c[i] - 0.063f * x.a[i];
    });
ZE_ARRAY_BENCH(
    SumDifferenceHalvedFloat, sumDifferenceHalvedFloat, { e(x.out1.data(), x.out2.data(), x.a.data(), x.b.data(), n); },
    {
        for (int32_t i = 0; i < n; ++i)
        {
            // Halving makes the pair reversible by a plain sum and difference: 0.8 and 0.2 become
            // 0.5 and 0.3, and 0.5 + 0.3 is 0.8 again.
            x.out1[i] = (x.a[i] + x.b[i]) * 0.5f;
            x.out2[i] = (x.a[i] - x.b[i]) * 0.5f;
        }
    });
// The output is also an input, so values carry over from pass to pass. For an input of 1 the
// element goes 0, 0.5, 0.75 and on towards 1; where the input is not above the output, the element
// stays as it is.
ZE_ARRAY_BENCH(
    BlendMaxArrayFloat, blendMaxArrayFloat, { e(x.out1.data(), x.a.data(), n, 0.5f); },
    {
        for (int32_t i = 0; i < n; ++i)
            x.out1[i] = 0.5f * std::fmax(x.a[i], x.out1[i]) + 0.5f * x.out1[i];
    });

// Precision conversions.
ZE_ARRAY_BENCH(
    AddFloatToDouble, addFloatToDouble, { e(x.dout.data(), x.a.data(), n); },
    {
        for (int32_t i = 0; i < n; ++i)
            x.dout[i] += x.a[i];
    });
// The cast cuts towards zero: 0.5 x 32767 = 16383.5 becomes 16383, and -0.5 becomes -16383. Inputs
// below 1 in magnitude keep the product well inside the integer range; -1 gives -32767.
ZE_ARRAY_BENCH(
    ScaleConvertFloatToInt32, scaleConvertFloatToInt32, { e(x.i32.data(), x.a.data(), n, 32767.0f); },
    {
        for (int32_t i = 0; i < n; ++i)
            x.i32[i] = static_cast<int32_t>(x.a[i] * 32767.0f);
    });

// Stereo.
ZE_ARRAY_BENCH(
    PanStereoFloat, panStereoFloat,
    { e(x.out1.data(), x.out2.data(), x.a.data(), x.b.data(), n, 0.8f, 0.3f, 0, nullptr); },
    {
        for (int32_t i = 0; i < n; ++i)
        {
            // Constants folded from gain 0.8 and pan 0.3: the left keeps 0.8 x 0.7 = 0.56, the
            // share 0.8 x 0.3 = 0.24 moves to the right, and the right input stays at 0.8.
            x.out1[i] = 0.56f * x.a[i];
            x.out2[i] = 0.24f * x.a[i] + 0.8f * x.b[i];
        }
    });
ZE_ARRAY_BENCH(
    PanStereoRampFloat, panStereoRampFloat,
    { e(x.out1.data(), x.out2.data(), x.a.data(), x.b.data(), n, 0.8f, 1e-7f, -0.3f, 1e-6f, 0, nullptr); },
    {
        float g = 0.8f, p = -0.3f;
        for (int32_t i = 0; i < n; ++i)
        {
            // The sign of the pan decides which side is reduced and feeds the other. At the start,
            // -0.3 with gain 0.8 leaves the left at 0.8, cuts the right to 0.56 and sends 0.24 of
            // it left. The pan crosses 0 after roughly 300,000 elements, so only the largest size
            // reaches the other branch.
            const float l = p >= 0 ? g - g * p : g, r = p >= 0 ? g : g + g * p;
            x.out1[i] = l * x.a[i] + (p < 0 ? -g * p : 0.0f) * x.b[i];
            x.out2[i] = (p >= 0 ? g * p : 0.0f) * x.a[i] + r * x.b[i];
            g += 1e-7f, p += 1e-6f;
        }
    });
ZE_ARRAY_BENCH(
    WidenStereoFloat, widenStereoFloat, { e(x.out1.data(), x.out2.data(), x.a.data(), x.b.data(), n, 1.5f, 1); },
    {
        for (int32_t i = 0; i < n; ++i)
        {
            // Equal inputs come out at 0.79 - 0.16 = 0.63 and opposite ones at 0.95. The ratio is
            // about 1.5, the width handed to the kernel.
            x.out1[i] = 0.79f * x.a[i] - 0.16f * x.b[i];
            x.out2[i] = -0.16f * x.a[i] + 0.79f * x.b[i];
        }
    });

// Oscillators: a sine wavetable with its guards.
const WavetableOwner* SineTable()
{
    static std::vector<float> storage = []
    {
        std::vector<float> t(8195);
        // 8192 entries make one period, and three guards extend it: one before and two after. The
        // shift by one puts phase 0 at index 1 of the storage.
        for (int32_t i = 0; i < 8195; ++i)
            t[i] = static_cast<float>(std::sin((i - 1) * (6.283185307179586 / 8192)));
        return t;
    }();
    // The table pointer skips the front guard, so table[-1] and table[8192] are valid reads. The
    // owner keeps a raw pointer into the storage, which therefore has to be built first and never
    // resized.
    static const WavetableOwner owner{storage.data() + 1};
    return &owner;
}
ZE_ARRAY_BENCH(
    GeneratePhase, generatePhase, { benchmark::DoNotOptimize(e(x.out1.data(), 0.1, 0.0123, n)); },
    {
        uint32_t ph = 429496729u;
        for (int32_t i = 0; i < n; ++i)
        {
            // The phase is a 32-bit integer whose full range is one turn; 429496729 is 0.1 of it.
            // Unsigned overflow is the wrap back to the start and needs no test. With this step it
            // first happens on the 74th addition.
            x.out1[i] = static_cast<float>(ph * 2.3283064370807974e-10);
            ph += 52828800u;
        }
    });
ZE_ARRAY_BENCH(
    RenderWavetableLinear, renderWavetableLinear,
    { benchmark::DoNotOptimize(e(SineTable(), x.out1.data(), 0.1, 0.0123, n)); },
    {
        const float* t = SineTable()->table;
        uint32_t ph = 429496729u;
        for (int32_t i = 0; i < n; ++i)
        {
            // The top 13 bits select one of 8192 entries and the lower 19 bits are the fraction
            // between two of them. The first phase, 0.1, gives 819.2: entry 819 and fraction 0.2.
            // For k = 8191 the guard supplies the entry after it, so no mask is needed.
            const uint32_t k = ph >> 19;
            const float f = static_cast<float>(ph & 0x7FFFF) * (1.0f / 524288);
            x.out1[i] = t[k] + f * (t[k + 1] - t[k]);
            ph += 52828800u;
        }
    });
ZE_ARRAY_BENCH(
    RenderShapePwm, renderShapePwm, { e(SineTable(), x.out1.data(), x.c.data(), x.c.data(), 30, n, 0); },
    {
        const float* t = SineTable()->table;
        const float c = 0.98f * x.c[0] + 0.01f;
        for (int32_t i = 0; i < n; ++i)
        {
            const float v = x.c[i];
            // Stretches the part of the phase below c over the first half of the table and the
            // remainder over the second. Element 0 of the phases is 0, so c is 0.01 here: v =
            // 0.005 maps to 0.25, index 2048, and v = 0.505 to 0.75, index 6144. The offset and
            // scale in c keep it between 0.01 and 0.99, so neither division is by zero.
            const float u = (v <= c ? 0.5f * v / c : 0.5f + 0.5f * (v - c) / (1 - c)) * 8192;
            const int32_t k = static_cast<int32_t>(u);
            const float f = u - k;
            // The masks wrap the index to the table's start if rounding takes u up to 8192.
            x.out1[i] = t[k & 8191] + f * (t[(k + 1) & 8191] - t[k & 8191]);
        }
    });
// n - 16 outputs of a 16-tap head (the inputs before them are the history).
ZE_ARRAY_BENCH(
    ConvolveAccumulate16Taps, convolveAccumulate, { e(x.a.data() + 16, x.out1.data(), n - 16, x.b.data(), 16); },
    {
        for (int32_t j = 0; j < n - 16; ++j)
        {
            // Starts from the present output, as the kernel adds to what is there.
            float s = x.out1[j];
            // The taps run back in time from the newest input. For j = 0 they read a[16] down to
            // a[1], and the last output reads up to a[n - 1], so no access leaves the array.
            for (int32_t t = 0; t < 16; ++t)
                s += x.b[t] * x.a[16 + j - t];
            x.out1[j] = s;
        }
    });
ZE_ARRAY_BENCH(
    ExponentiateComplexFloat, exponentiateComplexFloat, { e(x.out1.data(), x.a.data(), n / 2); },
    {
        for (int32_t k = 0; k < n / 2; ++k)
        {
            // Elements are pairs of real and imaginary part, so n floats hold n / 2 complex
            // numbers. The real part sets the magnitude and the imaginary part the angle: (0, 0.5)
            // gives about (0.878, 0.479).
            const float m = std::exp(x.a[2 * k]);
            x.out1[2 * k] = m * std::cos(x.a[2 * k + 1]);
            x.out1[2 * k + 1] = m * std::sin(x.a[2 * k + 1]);
        }
    });
#undef ZE_ARRAY_BENCH
} // namespace
