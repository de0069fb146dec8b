// Products, quotients, ramped mixes, crossfades, cubic blends, pair matrices and modulation blends, once per
// kernel tier.
#include "kernels/ZeBlendKernels.h"
#include "kernels/ZeKernelLanes.inl"

namespace ze::tier::ZE_TIER
{
namespace
{
/// Elements in the leading whole groups of `group` when count reaches one group, else 0.
ZE_LANE_INLINE int32_t LeadingGroups(int32_t count, int32_t group) noexcept
{
    return count >= group ? count / group * group : 0;
}

template <class T>
ZE_LANE_INLINE void MultiplyScaled(T* out, const T* in1, const T* in2, int32_t count, T gain) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = (in1[i] * in2[i]) * gain;
}
template <class T>
ZE_LANE_INLINE void MultiplyScaledAdd(T* acc, const T* in1, const T* in2, int32_t count, T gain) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        acc[i] = Fma(in1[i] * in2[i], gain, acc[i]);
}
template <class T>
ZE_LANE_INLINE void MultiplyBlockGains(T* out, const T* in, const T* gains, int32_t count, int32_t shift) noexcept
{
    const int32_t s = shift & 63;
    for (int32_t i = 0; i < count; ++i)
        out[i] = gains[static_cast<int64_t>(i) >> s] * in[i];
}
template <class T>
ZE_LANE_INLINE void MultiplyBlockGainsAdd(T* acc, const T* in, const T* gains, int32_t count, int32_t shift) noexcept
{
    const int32_t s = shift & 63;
    for (int32_t i = 0; i < count; ++i)
        acc[i] = Fma(gains[static_cast<int64_t>(i) >> s], in[i], acc[i]);
}

template <class T, bool Add>
ZE_LANE_INLINE void MixRamped(T* out, const T* in1, const T* in2, int32_t count, double g1, double step1, double g2,
                              double step2) noexcept
{
    const int32_t fused = (sizeof(T) == 4 && Add) ? count / 4 * 4 : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const T a = static_cast<T>(g1), b = static_cast<T>(g2);
        const T x = in1[i], y = in2[i];
        T s;
        if (i < fused)
            s = Fma(a, x, b * y);
        else
            s = a * x + b * y;
        out[i] = Add ? s + out[i] : s;
        g1 = g1 + step1;
        g2 = g2 + step2;
    }
}

template <class Out, class In>
ZE_LANE_INLINE void ScaleRamp(Out* out, const In* in, int32_t count, In g, In step) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        out[i] = static_cast<Out>(g * in[i]);
        g = g + step;
    }
}

template <class T> ZE_LANE_INLINE void Crossfade(T* out, const T* a, const T* b, int32_t count, const T* m) noexcept
{
    const int32_t grouped = LeadingGroups(count, 128 / static_cast<int32_t>(sizeof(T)));
    int32_t i = 0;
    for (; i < grouped; ++i)
    {
        const T mi = m[i];
        out[i] = Fma(-mi, a[i], a[i]) + mi * b[i];
    }
    for (; i < count; ++i)
    {
        const T mi = m[i];
        out[i] = Fma(mi, b[i], Fma(-mi, a[i], a[i]));
    }
}

template <class T>
ZE_LANE_INLINE void CrossfadeBoost(T* out, const T* a, const T* b, int32_t count, const T* m) noexcept
{
    const int32_t grouped = LeadingGroups(count, 32 / static_cast<int32_t>(sizeof(T)));
    for (int32_t i = 0; i < count; ++i)
    {
        const T mi = m[i], bi = b[i];
        if (mi > T(1))
            out[i] = bi * mi;
        else if (i < grouped)
        {
            const T rest = T(1) - mi;
            // a is read only where 1 - m >= 0 (a NaN mix blends nothing of a).
            const T ai = rest >= T(0) ? a[i] : T(0);
            out[i] = Fma(ai, rest, mi * bi);
        }
        else
            out[i] = Fma(mi, bi, Fma(-mi, a[i], a[i]));
    }
}

template <class T>
ZE_LANE_INLINE void CrossfadeBoostSigned(T* out, const T* a, const T* b, int32_t count, const T* m) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        const T mi = m[i], ai = a[i], bi = b[i];
        if (mi > T(1))
            out[i] = ai >= T(0) ? bi : bi * mi;
        else
            out[i] = Fma(mi, bi, Fma(-mi, ai, ai));
    }
}

template <class T> struct Cubic4
{
    T c0, c1, c2, c3;
};
template <class T> ZE_LANE_INLINE Cubic4<T> CubicCoefficients(T t) noexcept
{
    const T t2 = t * t, t3 = t2 * t, d2 = t2 + t2;
    return {(d2 - t3) - t, (t3 - d2) + T(1), (t2 - t3) + t, t3 - t2};
}

template <class T, bool Add>
ZE_LANE_INLINE void BlendCubic(T* out, const T* p0, const T* p1, const T* p2, const T* p3, int32_t count,
                               Cubic4<T> c) noexcept
{
    const int32_t grouped = LeadingGroups(count, 32 / static_cast<int32_t>(sizeof(T)));
    int32_t i = 0;
    for (; i < grouped; ++i)
    {
        const T s = (Fma(c.c1, p1[i], c.c0 * p0[i]) + c.c2 * p2[i]) + c.c3 * p3[i];
        out[i] = Add ? s + out[i] : s;
    }
    for (; i < count; ++i)
    {
        const T s = Fma(c.c3, p3[i], Fma(c.c2, p2[i], Fma(c.c1, p1[i], c.c0 * p0[i])));
        out[i] = Add ? s + out[i] : s;
    }
}

template <class T>
ZE_LANE_INLINE void SumDifference(T* out1, T* out2, const T* a, const T* b, int32_t count, T scale) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        const T x = a[i], y = b[i];
        const T s = x + y, d = x - y;
        out1[i] = scale == T(1) ? s : s * scale;
        out2[i] = scale == T(1) ? d : d * scale;
    }
}

/// fmax with +0 above -0, fmin with -0 below +0; a NaN operand yields the other.
template <class T> ZE_LANE_INLINE T MaxOf(T v, T x) noexcept
{
    if (x != x)
        return v;
    if (v == x)
    {
        if constexpr (sizeof(T) == 4)
            return __builtin_bit_cast(T, __builtin_bit_cast(uint32_t, v) & __builtin_bit_cast(uint32_t, x));
        else
            return __builtin_bit_cast(T, __builtin_bit_cast(uint64_t, v) & __builtin_bit_cast(uint64_t, x));
    }
    return v > x ? v : x;
}
template <class T> ZE_LANE_INLINE T MinOf(T v, T x) noexcept
{
    if (x != x)
        return v;
    if (v == x)
    {
        if constexpr (sizeof(T) == 4)
            return __builtin_bit_cast(T, __builtin_bit_cast(uint32_t, v) | __builtin_bit_cast(uint32_t, x));
        else
            return __builtin_bit_cast(T, __builtin_bit_cast(uint64_t, v) | __builtin_bit_cast(uint64_t, x));
    }
    return v < x ? v : x;
}

/// x = fma(op(x, y[i]), a, (1 - a)·x).
template <class T, class Op>
ZE_LANE_INLINE void BlendOperation(T* x, const T* y, int32_t count, T amount, Op op) noexcept
{
    const T rest = T(1) - amount;
    for (int32_t i = 0; i < count; ++i)
    {
        const T xi = x[i];
        x[i] = Fma(op(xi, y ? y[i] : T(0)), amount, rest * xi);
    }
}
/// x = fma(a, m, fma(-a, x, x)) with m the maximum or minimum.
template <class T, class Op> ZE_LANE_INLINE void BlendExtreme(T* x, const T* y, int32_t count, T amount, Op op) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        const T xi = x[i];
        x[i] = Fma(amount, op(xi, y ? y[i] : T(0)), Fma(-amount, xi, xi));
    }
}
} // namespace

#define ZE_BLEND_KERNELS(Suffix, T)                                                                                    \
    void multiplyScaled##Suffix(T* out, const T* in1, const T* in2, int32_t count, T gain) noexcept                    \
    {                                                                                                                  \
        MultiplyScaled(out, in1, in2, count, gain);                                                                    \
    }                                                                                                                  \
    void multiplyScaledAdd##Suffix(T* acc, const T* in1, const T* in2, int32_t count, T gain) noexcept                 \
    {                                                                                                                  \
        MultiplyScaledAdd(acc, in1, in2, count, gain);                                                                 \
    }                                                                                                                  \
    void multiplyBlockGains##Suffix(T* out, const T* in, const T* gains, int32_t count, int32_t shift) noexcept        \
    {                                                                                                                  \
        MultiplyBlockGains(out, in, gains, count, shift);                                                              \
    }                                                                                                                  \
    void multiplyBlockGainsAdd##Suffix(T* acc, const T* in, const T* gains, int32_t count, int32_t shift) noexcept     \
    {                                                                                                                  \
        MultiplyBlockGainsAdd(acc, in, gains, count, shift);                                                           \
    }                                                                                                                  \
    void mixRamped##Suffix(T* out, const T* in1, const T* in2, int32_t count, double g1, double step1, double g2,      \
                           double step2) noexcept                                                                      \
    {                                                                                                                  \
        MixRamped<T, false>(out, in1, in2, count, g1, step1, g2, step2);                                               \
    }                                                                                                                  \
    void mixRampedAdd##Suffix(T* acc, const T* in1, const T* in2, int32_t count, double g1, double step1, double g2,   \
                              double step2) noexcept                                                                   \
    {                                                                                                                  \
        MixRamped<T, true>(acc, in1, in2, count, g1, step1, g2, step2);                                                \
    }                                                                                                                  \
    void crossfade##Suffix(T* out, const T* a, const T* b, int32_t count, const T* m) noexcept                         \
    {                                                                                                                  \
        Crossfade(out, a, b, count, m);                                                                                \
    }                                                                                                                  \
    void crossfadeBoost##Suffix(T* out, const T* a, const T* b, int32_t count, const T* m) noexcept                    \
    {                                                                                                                  \
        CrossfadeBoost(out, a, b, count, m);                                                                           \
    }                                                                                                                  \
    void crossfadeBoostSigned##Suffix(T* out, const T* a, const T* b, int32_t count, const T* m) noexcept              \
    {                                                                                                                  \
        CrossfadeBoostSigned(out, a, b, count, m);                                                                     \
    }                                                                                                                  \
    void blendCubic4##Suffix(T* out, const T* p0, const T* p1, const T* p2, const T* p3, int32_t count, T t) noexcept  \
    {                                                                                                                  \
        BlendCubic<T, false>(out, p0, p1, p2, p3, count, CubicCoefficients(t));                                        \
    }                                                                                                                  \
    void blendCubic4Add##Suffix(T* acc, const T* p0, const T* p1, const T* p2, const T* p3, int32_t count,             \
                                T t) noexcept                                                                          \
    {                                                                                                                  \
        BlendCubic<T, true>(acc, p0, p1, p2, p3, count, CubicCoefficients(t));                                         \
    }                                                                                                                  \
    void blendCubic4WeightedAdd##Suffix(T* acc, const T* p0, const T* p1, const T* p2, const T* p3, int32_t count,     \
                                        T t, T w0, T w1, T w2, T w3) noexcept                                          \
    {                                                                                                                  \
        const Cubic4<T> c = CubicCoefficients(t);                                                                      \
        const T t2 = t * t, t3 = t2 * t, d2 = t2 + t2;                                                                 \
        BlendCubic<T, true>(acc, p0, p1, p2, p3, count, {c.c0 * w0, Fma(t3 - d2, w1, w1), c.c2 * w2, c.c3 * w3});      \
    }                                                                                                                  \
    void sumDifferenceHalved##Suffix(T* out1, T* out2, const T* a, const T* b, int32_t count) noexcept                 \
    {                                                                                                                  \
        SumDifference(out1, out2, a, b, count, T(0.5));                                                                \
    }                                                                                                                  \
    void sumDifference##Suffix(T* out1, T* out2, const T* a, const T* b, int32_t count) noexcept                       \
    {                                                                                                                  \
        SumDifference(out1, out2, a, b, count, T(1));                                                                  \
    }                                                                                                                  \
    void blendAddScalar##Suffix(T* x, int32_t count, T value, T amount) noexcept                                       \
    {                                                                                                                  \
        BlendOperation(x, static_cast<const T*>(nullptr), count, amount, [=](T xi, T) { return value + xi; });         \
    }                                                                                                                  \
    void blendSubtractScalar##Suffix(T* x, int32_t count, T value, T amount) noexcept                                  \
    {                                                                                                                  \
        BlendOperation(x, static_cast<const T*>(nullptr), count, amount, [=](T xi, T) { return xi - value; });         \
    }                                                                                                                  \
    void blendMaxScalar##Suffix(T* x, int32_t count, T value, T amount) noexcept                                       \
    {                                                                                                                  \
        BlendExtreme(x, static_cast<const T*>(nullptr), count, amount, [=](T xi, T) { return MaxOf(value, xi); });     \
    }                                                                                                                  \
    void blendMinScalar##Suffix(T* x, int32_t count, T value, T amount) noexcept                                       \
    {                                                                                                                  \
        BlendExtreme(x, static_cast<const T*>(nullptr), count, amount, [=](T xi, T) { return MinOf(value, xi); });     \
    }                                                                                                                  \
    void blendMultiplyArray##Suffix(T* x, const T* y, int32_t count, T amount) noexcept                                \
    {                                                                                                                  \
        BlendOperation(x, y, count, amount, [](T xi, T yi) { return xi * yi; });                                       \
    }                                                                                                                  \
    void blendAddArray##Suffix(T* x, const T* y, int32_t count, T amount) noexcept                                     \
    {                                                                                                                  \
        BlendOperation(x, y, count, amount, [](T xi, T yi) { return xi + yi; });                                       \
    }                                                                                                                  \
    void blendSubtractArray##Suffix(T* x, const T* y, int32_t count, T amount) noexcept                                \
    {                                                                                                                  \
        BlendOperation(x, y, count, amount, [](T xi, T yi) { return xi - yi; });                                       \
    }                                                                                                                  \
    void blendMaxArray##Suffix(T* x, const T* y, int32_t count, T amount) noexcept                                     \
    {                                                                                                                  \
        BlendExtreme(x, y, count, amount, [](T xi, T yi) { return MaxOf(yi, xi); });                                   \
    }                                                                                                                  \
    void blendMinArray##Suffix(T* x, const T* y, int32_t count, T amount) noexcept                                     \
    {                                                                                                                  \
        BlendExtreme(x, y, count, amount, [](T xi, T yi) { return MinOf(yi, xi); });                                   \
    }

ZE_BLEND_KERNELS(Float, float)
ZE_BLEND_KERNELS(Double, double)
#undef ZE_BLEND_KERNELS

void divideFloat(float* out, const float* numerator, const float* denominator, int32_t count) noexcept
{
    MapLanes(
        out, count, [](auto a, auto b) { return a / b; }, numerator, denominator);
}

void scaleRampConvertFloatToFloat(float* out, const float* in, int32_t count, float g, float step) noexcept
{
    ScaleRamp(out, in, count, g, step);
}
void scaleRampConvertFloatToDouble(double* out, const float* in, int32_t count, float g, float step) noexcept
{
    ScaleRamp(out, in, count, g, step);
}
void scaleRampConvertDoubleToFloat(float* out, const double* in, int32_t count, double g, double step) noexcept
{
    ScaleRamp(out, in, count, g, step);
}
void scaleRampConvertDoubleToDouble(double* out, const double* in, int32_t count, double g, double step) noexcept
{
    ScaleRamp(out, in, count, g, step);
}

void crossMixPairFloat(float* out1, float* out2, const float* x, const float* y, int32_t count, double direct,
                       double cross) noexcept
{
    const float d = static_cast<float>(direct), c = static_cast<float>(cross);
    const int32_t grouped = count / 4 * 4;
    int32_t i = 0;
    for (; i < grouped; ++i)
    {
        const float xi = x[i], yi = y[i];
        out1[i] = Fma(d, xi, c * yi);
        out2[i] = Fma(c, xi, d * yi);
    }
    for (; i < count; ++i)
    {
        const float xi = x[i], yi = y[i];
        out1[i] = Fma(c, yi, d * xi);
        out2[i] = Fma(d, yi, c * xi);
    }
}
void crossMixPairDouble(double* out1, double* out2, const double* x, const double* y, int32_t count, double direct,
                        double cross) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        const double xi = x[i], yi = y[i];
        out1[i] = Fma(direct, xi, cross * yi);
        out2[i] = Fma(direct, yi, cross * xi);
    }
}
} // namespace ze::tier::ZE_TIER
