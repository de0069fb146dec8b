// Element-wise sign, rounding and function kernels, once per kernel tier.
#include "kernels/ZeElementKernels.h"
#include "kernels/ZeKernelLanes.inl"
#include "kernels/ZeLaneRoutines.h"

namespace ze::tier::ZE_TIER
{
namespace
{
template <class T, class Op> ZE_LANE_INLINE void Map(T* out, const T* in, int32_t count, Op op) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = op(in[i]);
}

/// The negative-half saturation, lanes and scalars alike: both branches are evaluated and one chosen.
template <class T, class V> ZE_LANE_INLINE V TanhNegative(V x) noexcept
{
    const T c0 = T(0.9987566805102688), c1 = T(-0.04239076087833382), c2 = T(-0.5168815521901706),
            c3 = T(0.3059115174837643), c4 = T(0.07531478194505326), c5 = T(0.006991251452063807);
    V p = Fma(As<V>(c1), x, As<V>(c0));
    p = Fma(x * c2, x, p);
    p = Fma(-((x * c3) * x), x, p);
    p = Fma(-x, (x * x) * (x * c4), p);
    p = Fma(-(((x * c5) * x) * (x * x)), x, p);
    const V curve = p * x;
    const T k1 = T(-0.016643047382363805), k2 = T(0.04410407556326408), k3 = T(0.9902065466922298);
    const V line = -(Fma(As<V>(k1), x, As<V>(-k2)) + k3);
    return x >= T(0) ? x : (T(-2.65) < x ? curve : line);
}

ZE_LANE_INLINE float Trunc(float x) noexcept
{
    return __builtin_truncf(x);
}
ZE_LANE_INLINE double Trunc(double x) noexcept
{
    return __builtin_trunc(x);
}
ZE_LANE_INLINE float Ceil(float x) noexcept
{
    return __builtin_ceilf(x);
}
ZE_LANE_INLINE double Ceil(double x) noexcept
{
    return __builtin_ceil(x);
}
ZE_LANE_INLINE float FMod(float x, float y) noexcept
{
    return __builtin_fmodf(x, y);
}
ZE_LANE_INLINE double FMod(double x, double y) noexcept
{
    return __builtin_fmod(x, y);
}
ZE_LANE_INLINE float Tanh(float x) noexcept
{
    return __builtin_tanhf(x);
}
ZE_LANE_INLINE double Tanh(double x) noexcept
{
    return __builtin_tanh(x);
}

/// c0 + c1·u + ... + c9·u^9 in the reference order: powers by repeated multiplication, the terms of
/// c2, c5 and c8 fused, c0 added last.
template <class V, class T> ZE_LANE_INLINE V PhasePolynomial(V x, const T (&c)[10]) noexcept
{
    const V u = x - Floor(x);
    V p[10];
    p[1] = u;
    for (int32_t k = 2; k < 10; ++k)
        p[k] = p[k - 1] * u;
    V s = c[1] * u;
    s = Fma(As<V>(c[2]), p[2], s);
    s = s + c[3] * p[3];
    s = s + c[4] * p[4];
    s = Fma(As<V>(c[5]), p[5], s);
    s = s + c[6] * p[6];
    s = s + c[7] * p[7];
    s = Fma(As<V>(c[8]), p[8], s);
    s = s + c[9] * p[9];
    return s + c[0];
}

constexpr float kSineFloat[10] = {1.94836393e-05f, 6.28101349f, 0.0715436041f, -42.3368149f, 7.34691048f,
                                  49.5735283f,     86.6976395f, -223.643082f,  149.155106f,  -33.1458969f};
constexpr double kSineDouble[10] = {1.94836393348e-05, 6.281013433355838, 0.0715436041355133, -42.33681356906891,
                                    7.34691047668457,  49.57352828979492, 86.69763946533203,  -223.643087387085,
                                    149.1551132202148, -33.14589858055115};
constexpr float kCosineFloat[10] = {0.999887407f, 0.012155816f, -20.0650501f, 3.7014513f,   42.8875694f,
                                    75.852684f,   -241.121277f, 184.90654f,   -46.1359863f, -0.0380558968f};
constexpr double kCosineDouble[10] = {0.999887407917,     0.01215581595897675, -20.06504932045937, 3.701451301574707,
                                      42.88757038116455,  75.8526840209961,    -241.121280670166,  184.9065475463867,
                                      -46.13598823547363, -0.0380558967590332};

/// The constants of the fast tanh in the element type: threshold, line value and slope, then the
/// polynomial's coefficients c0 to c5.
template <class T> struct FastTanhConstants;
template <> struct FastTanhConstants<float>
{
    static constexpr float k[9] = {2.65f,        0.99020654f,  0.0166430473f, 0.998756707f,  0.04239076f,
                                   0.516881526f, 0.305911511f, 0.0753147826f, 0.00699125137f};
};
template <> struct FastTanhConstants<double>
{
    static constexpr double k[9] = {2.65,
                                    0.9902065466922298,
                                    0.016643047382363805,
                                    0.9987566805102688,
                                    0.04239076087833382,
                                    0.5168815521901706,
                                    0.3059115174837643,
                                    0.07531478194505326,
                                    0.006991251452063807};
};

/// y(|x|) with the sign of x, lanes and scalars alike: the line at and above 2.65, the quintic below.
template <class T, class V> ZE_LANE_INLINE V FastTanh(V x) noexcept
{
    const T(&k)[9] = FastTanhConstants<T>::k;
    const V a = Abs(x);
    const V line = Fma(As<V>(k[2]), a - k[0], As<V>(k[1]));
    V t = Fma(As<V>(k[4]), a, As<V>(k[3]));
    t = t - a * (a * k[5]);
    t = t + a * ((a * k[6]) * a);
    t = t - a * ((a * a) * (a * k[7]));
    t = t + a * (((a * a) * a) * (a * k[8]));
    return CopySign(a >= k[0] ? line : t * a, x);
}

typedef int64_t Int64x4 __attribute__((vector_size(32)));

ZE_LANE_INLINE int64_t BitsOf(double x) noexcept
{
    return __builtin_bit_cast(int64_t, x);
}
ZE_LANE_INLINE Int64x4 BitsOf(Vec<double> x) noexcept
{
    return reinterpret_cast<Int64x4>(x);
}
ZE_LANE_INLINE double DoubleOfBits(int64_t b) noexcept
{
    return __builtin_bit_cast(double, b);
}
ZE_LANE_INLINE Vec<double> DoubleOfBits(Int64x4 b) noexcept
{
    return reinterpret_cast<Vec<double>>(b);
}
ZE_LANE_INLINE double IntegerToDouble(int64_t k) noexcept
{
    return static_cast<double>(k);
}
ZE_LANE_INLINE Vec<double> IntegerToDouble(Int64x4 k) noexcept
{
    return __builtin_convertvector(k, Vec<double>);
}

/// ln x, lanes and scalars alike (see logDouble): the exponent and mantissa come from the bits, the
/// special values are chosen at the end.
template <class V> ZE_LANE_INLINE V NaturalLog(V x) noexcept
{
    constexpr double kLn2High = 6.93147180369123816490e-01; // ln 2 to 32 bits: k·kLn2High is exact
    constexpr double kLn2Low = 1.90821492927058770002e-10;
    constexpr double lg1 = 6.666666666666735130e-01, lg2 = 3.999999999940941908e-01, lg3 = 2.857142874366239149e-01,
                     lg4 = 2.222219843214978396e-01, lg5 = 1.818357216161805012e-01, lg6 = 1.531383769920937332e-01,
                     lg7 = 1.479819860511658591e-01;
    // Subnormals are brought into the normal range by 2^54; the exponent takes the 54 back.
    const auto tiny = x < 0x1p-1022;
    const V scaled = tiny ? x * 0x1p54 : x;
    const V bias = tiny ? As<V>(54.0) : As<V>(0.0);
    const auto bits = BitsOf(scaled);
    const auto high = (bits >> 32) & 0x7fffffff;
    const auto topFraction = high & 0x000fffff;
    // Adding 0x95f64 carries into bit 20 exactly when the mantissa is at least √2: that mantissa is
    // halved and the exponent raised by one, so m lies in [√½, √2).
    const auto carry = (topFraction + 0x95f64) & 0x100000;
    const auto exponent = (high >> 20) - 1023 + (carry >> 20);
    const V m = DoubleOfBits(((topFraction | (carry ^ 0x3ff00000)) << 32) | (bits & 0xffffffff));
    const V k = IntegerToDouble(exponent) - bias;
    const V f = m - 1.0;
    const V s = f / (2.0 + f);
    const V z = s * s;
    const V w = z * z;
    const V t1 = w * (lg2 + w * (lg4 + w * lg6));
    const V t2 = z * (lg1 + w * (lg3 + w * (lg5 + w * lg7)));
    const V r = t2 + t1;
    const V halfSquare = 0.5 * f * f;
    V y = k * kLn2High - ((halfSquare - (s * (halfSquare + r) + k * kLn2Low)) - f);
    y = x == 0.0 ? As<V>(-__builtin_inf()) : y;
    y = x == __builtin_inf() ? x : y;
    y = x < 0.0 ? As<V>(__builtin_nan("")) : y;
    return x != x ? x : y;
}
} // namespace

#define ZE_SIGN_KERNELS(Suffix, T)                                                                                     \
    void negateInPlace##Suffix(T* data, int32_t count) noexcept                                                        \
    {                                                                                                                  \
        Map(data, data, count, [](T x) { return FlipSign(x); });                                                       \
    }                                                                                                                  \
    void negate##Suffix(T* out, const T* in, int32_t count) noexcept                                                   \
    {                                                                                                                  \
        Map(out, in, count, [](T x) { return FlipSign(x); });                                                          \
    }                                                                                                                  \
    void abs##Suffix(T* out, const T* in, int32_t count) noexcept                                                      \
    {                                                                                                                  \
        Map(out, in, count, [](T x) { return Abs(x); });                                                               \
    }                                                                                                                  \
    void addAbs##Suffix(T* acc, const T* in, int32_t count) noexcept                                                   \
    {                                                                                                                  \
        for (int32_t i = 0; i < count; ++i)                                                                            \
            acc[i] = acc[i] + Abs(in[i]);                                                                              \
    }                                                                                                                  \
    void complementInPlace##Suffix(T* data, int32_t count) noexcept                                                    \
    {                                                                                                                  \
        Map(data, data, count, [](T x) { return T(1) - x; });                                                          \
    }                                                                                                                  \
    void complement##Suffix(T* out, const T* in, int32_t count) noexcept                                               \
    {                                                                                                                  \
        Map(out, in, count, [](T x) { return T(1) - x; });                                                             \
    }                                                                                                                  \
    void flagNegative##Suffix(uint8_t* flags, const T* in, int32_t count) noexcept                                     \
    {                                                                                                                  \
        for (int32_t i = 0; i < count; ++i)                                                                            \
            flags[i] = in[i] < T(0) ? 1 : 0;                                                                           \
    }                                                                                                                  \
    void splitMagnitudeSign##Suffix(uint8_t* flags, T* out, const T* in, int32_t count) noexcept                       \
    {                                                                                                                  \
        for (int32_t i = 0; i < count; ++i)                                                                            \
        {                                                                                                              \
            const T x = in[i];                                                                                         \
            flags[i] = x > T(0) ? 0 : 1;                                                                               \
            out[i] = Abs(x);                                                                                           \
        }                                                                                                              \
    }                                                                                                                  \
    void applySignFlags##Suffix(T* out, const T* in, const uint8_t* flags, int32_t count) noexcept                     \
    {                                                                                                                  \
        for (int32_t i = 0; i < count; ++i)                                                                            \
            out[i] = flags[i] ? FlipSign(in[i]) : in[i];                                                               \
    }                                                                                                                  \
    void holdPeakMagnitude##Suffix(T* peaks, const T* in, int32_t count) noexcept                                      \
    {                                                                                                                  \
        for (int32_t i = 0; i < count; ++i)                                                                            \
            peaks[i] = FMax(peaks[i], Abs(in[i]));                                                                     \
    }                                                                                                                  \
    void approximateTanhNegative##Suffix(T* out, const T* in, int32_t count) noexcept                                  \
    {                                                                                                                  \
        MapLanes(                                                                                                      \
            out, count, [](auto x) { return TanhNegative<T>(x); }, in);                                                \
    }

#define ZE_ROUNDING_KERNELS(Suffix, T)                                                                                 \
    void truncate##Suffix(T* out, const T* in, int32_t count) noexcept                                                 \
    {                                                                                                                  \
        Map(out, in, count, [](T x) { return Trunc(x); });                                                             \
    }                                                                                                                  \
    void floor##Suffix(T* out, const T* in, int32_t count) noexcept                                                    \
    {                                                                                                                  \
        Map(out, in, count, [](T x) { return Floor(x); });                                                             \
    }                                                                                                                  \
    void ceil##Suffix(T* out, const T* in, int32_t count) noexcept                                                     \
    {                                                                                                                  \
        Map(out, in, count, [](T x) { return Ceil(x); });                                                              \
    }                                                                                                                  \
    void fmodByScalar##Suffix(T* out, const T* in, int32_t count, T divisor) noexcept                                  \
    {                                                                                                                  \
        Map(out, in, count, [=](T x) { return FMod(x, divisor); });                                                    \
    }                                                                                                                  \
    void fmod##Suffix(T* out, const T* x, const T* y, int32_t count) noexcept                                          \
    {                                                                                                                  \
        for (int32_t i = 0; i < count; ++i)                                                                            \
            out[i] = FMod(x[i], y[i]);                                                                                 \
    }                                                                                                                  \
    void takeFraction##Suffix(T* out, const T* in, int32_t count) noexcept                                             \
    {                                                                                                                  \
        Map(out, in, count, [](T x) { return x - Floor(x); });                                                         \
    }                                                                                                                  \
    void approximateSine##Suffix(T* out, const T* in, int32_t count) noexcept                                          \
    {                                                                                                                  \
        MapLanes(                                                                                                      \
            out, count, [](auto x) { return PhasePolynomial(x, kSine##Suffix); }, in);                                 \
    }                                                                                                                  \
    void approximateCosine##Suffix(T* out, const T* in, int32_t count) noexcept                                        \
    {                                                                                                                  \
        MapLanes(                                                                                                      \
            out, count, [](auto x) { return PhasePolynomial(x, kCosine##Suffix); }, in);                               \
    }                                                                                                                  \
    void applyTanh##Suffix(T* out, const T* in, int32_t count) noexcept                                                \
    {                                                                                                                  \
        Map(out, in, count, [](T x) { return Tanh(x); });                                                              \
    }                                                                                                                  \
    void approximateTanh##Suffix(T* out, const T* in, int32_t count) noexcept                                          \
    {                                                                                                                  \
        MapLanes(                                                                                                      \
            out, count, [](auto x) { return FastTanh<T>(x); }, in);                                                    \
    }

ZE_SIGN_KERNELS(Float, float)
ZE_SIGN_KERNELS(Double, double)
ZE_ROUNDING_KERNELS(Float, float)
ZE_ROUNDING_KERNELS(Double, double)
#undef ZE_SIGN_KERNELS
#undef ZE_ROUNDING_KERNELS

void logDouble(double* out, const double* in, int32_t count) noexcept
{
    MapLanes(
        out, count, [](auto x) { return NaturalLog(x); }, in);
}

void logFloat(float* out, const float* in, int32_t count) noexcept
{
    typedef float Quad __attribute__((vector_size(16)));
    const auto logOfFour = [](const float* from, float* to)
    {
        Quad q;
        __builtin_memcpy(&q, from, sizeof(q));
        const Quad r = __builtin_convertvector(NaturalLog(__builtin_convertvector(q, Vec<double>)), Quad);
        __builtin_memcpy(to, &r, sizeof(r));
    };
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
        logOfFour(in + i, out + i);
    if (i < count)
    {
        // The last few go through the lanes too: a scalar tail is free to be fused or vectorised by
        // the compiler in a way of its own, and must not round differently from the lanes.
        float tail[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        for (int32_t k = 0; k < count - i; ++k)
            tail[k] = in[i + k];
        logOfFour(tail, tail);
        for (int32_t k = 0; k < count - i; ++k)
            out[i + k] = tail[k];
    }
}

void roundFloat(float* out, const float* in, int32_t count) noexcept
{
    roundToInteger(out, in, count);
}

void roundDouble(double* out, const double* in, int32_t count) noexcept
{
    int32_t i = 0;
    for (; i + 2 <= count; i += 2)
        roundLanes2Double(out + i, in + i);
    if (i < count)
    {
        double pair[2] = {in[i], 0.0};
        roundLanes2Double(pair, pair);
        out[i] = pair[0];
    }
}
} // namespace ze::tier::ZE_TIER
