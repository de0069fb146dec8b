// Interleaved pair kernels, once per kernel tier. A vector holds 4 float pairs or 2 double pairs.
#include "kernels/ZeKernelLanes.inl"
#include "kernels/ZePairKernels.h"

namespace ze::tier::ZE_TIER
{
namespace
{
template <class T> constexpr T kNormalizeFloor = T(1e-10);

/// A vector of pairs' gains: gains[k] in both lanes of pair k.
template <class T> ZE_LANE_INLINE Vec<T> PairGains(const T* gains) noexcept
{
    Vec<T> g;
    for (int32_t k = 0; k < kLanes<T>; ++k)
        g[k] = gains[k / 2];
    return g;
}

/// Lanes {+1, -1, +1, -1, ...}.
template <class T> ZE_LANE_INLINE Vec<T> AlternatingSigns() noexcept
{
    Vec<T> s;
    for (int32_t k = 0; k < kLanes<T>; ++k)
        s[k] = (k & 1) ? T(-1) : T(1);
    return s;
}

template <class T> void MultiplyPairsByGains(T* out, const T* in, const T* gains, int32_t count) noexcept
{
    constexpr int32_t kPairs = kLanes<T> / 2;
    int32_t i = 0;
    for (; i + kPairs <= count; i += kPairs)
        Store(out + 2 * i, PairGains(gains + i) * Load(in + 2 * i));
    for (; i < count; ++i)
    {
        const T g = gains[i];
        const T x = in[2 * i], y = in[2 * i + 1];
        out[2 * i] = g * x;
        out[2 * i + 1] = g * y;
    }
}

template <class T> void MixPairsByGains(T* io, const T* in, const T* gains, int32_t count, T keep, T scale) noexcept
{
    constexpr int32_t kPairs = kLanes<T> / 2;
    int32_t i = 0;
    for (; i + kPairs <= count; i += kPairs)
    {
        const Vec<T> g = scale * PairGains(gains + i);
        Store(io + 2 * i, Fma(g, Load(in + 2 * i), keep * Load(io + 2 * i)));
    }
    for (; i < count; ++i)
    {
        const T g = scale * gains[i];
        const T x = in[2 * i], y = in[2 * i + 1];
        io[2 * i] = Fma(g, x, keep * io[2 * i]);
        io[2 * i + 1] = Fma(g, y, keep * io[2 * i + 1]);
    }
}

/// a·conj(b) of whole vectors of pairs: {fma(bx, ax, by·ay), fma(bx, ay, -(by·ax))}.
template <class T> ZE_LANE_INLINE Vec<T> ConjugateProduct(Vec<T> a, Vec<T> b) noexcept
{
    const Vec<T> cross = OddLanes(b) * SwapPairs(a);
    return Fma(EvenLanes(b), a, cross * AlternatingSigns<T>());
}

template <class T, bool kAdd> void MultiplyConjugate(T* out, const T* a, const T* b, int32_t count) noexcept
{
    constexpr int32_t kPairs = kLanes<T> / 2;
    int32_t i = 0;
    for (; i + kPairs <= count; i += kPairs)
    {
        const Vec<T> p = ConjugateProduct<T>(Load(a + 2 * i), Load(b + 2 * i));
        Store(out + 2 * i, kAdd ? Load(out + 2 * i) + p : p);
    }
    for (; i < count; ++i)
    {
        const T ax = a[2 * i], ay = a[2 * i + 1], bx = b[2 * i], by = b[2 * i + 1];
        const T re = Fma(bx, ax, by * ay);
        const T im = Fma(bx, ay, -(by * ax));
        if constexpr (kAdd)
        {
            out[2 * i] = out[2 * i] + re;
            out[2 * i + 1] = out[2 * i + 1] + im;
        }
        else
        {
            out[2 * i] = re;
            out[2 * i + 1] = im;
        }
    }
}

/// a·b of whole vectors of complex pairs: {ar·br - ai·bi, ai·br + ar·bi}, each product rounded.
ZE_LANE_INLINE Vec<float> ComplexProduct(Vec<float> a, Vec<float> b) noexcept
{
    const Vec<float> cross = SwapPairs(a) * OddLanes(b); // {ai·bi, ar·bi}
    return a * EvenLanes(b) + cross * -AlternatingSigns<float>();
}

template <class T> void NormalizePairs(T* out, const T* in, int32_t count) noexcept
{
    constexpr int32_t kPairs = kLanes<T> / 2;
    int32_t i = 0;
    for (; i + kPairs <= count; i += kPairs)
    {
        const Vec<T> v = Load(in + 2 * i);
        const Vec<T> y = OddLanes(v);
        const Vec<T> s = Fma(y, y, EvenLanes(v * v));
        const Vec<T> r = T(1) / Sqrt(FMax(s, Splat(kNormalizeFloor<T>)));
        Store(out + 2 * i, v * r);
    }
    for (; i < count; ++i)
    {
        const T x = in[2 * i], y = in[2 * i + 1];
        const T s = Fma(y, y, x * x);
        const T r = T(1) / Sqrt(FMax(s, kNormalizeFloor<T>));
        out[2 * i] = x * r;
        out[2 * i + 1] = y * r;
    }
}

template <class T> void MagnitudesOfPairs(T* out, const T* in, int32_t count) noexcept
{
    constexpr int32_t kPairs = kLanes<T>;
    int32_t i = 0;
    for (; i + kPairs <= count; i += kPairs)
    {
        const Vec<T> first = Load(in + 2 * i);
        const Vec<T> second = Load(in + 2 * i + kPairs);
        Vec<T> x, y;
        if constexpr (kPairs == 8)
        {
            x = __builtin_shufflevector(first, second, 0, 2, 4, 6, 8, 10, 12, 14);
            y = __builtin_shufflevector(first, second, 1, 3, 5, 7, 9, 11, 13, 15);
        }
        else
        {
            x = __builtin_shufflevector(first, second, 0, 2, 4, 6);
            y = __builtin_shufflevector(first, second, 1, 3, 5, 7);
        }
        Store(out + i, Sqrt(Fma(y, y, x * x)));
    }
    for (; i < count; ++i)
    {
        const T x = in[2 * i], y = in[2 * i + 1];
        out[i] = Sqrt(Fma(y, y, x * x));
    }
}

/// atan2(y, x) by the octant polynomial, lanes and scalars alike: every branch is computed and one
/// chosen, so a lane and a single pair give the same bits.
template <class V> ZE_LANE_INLINE V PhaseOfPair(V x, V y) noexcept
{
    const V ax = Abs(x), ay = Abs(y);
    const V hi = ax < ay ? ay : ax;
    const V lo = ay < ax ? ay : ax;
    const auto nonzero = hi > 0.0f;
    const V q = nonzero ? lo / (nonzero ? hi : As<V>(1.0f)) : As<V>(0.0f);
    const V s = q * q;
    V r = -0.0851330f + s * 0.0208351f;
    r = 0.1801410f + s * r;
    r = -0.3302995f + s * r;
    r = 0.9998660f + s * r;
    r = q * r;
    r = ay > ax ? 1.57079637f - r : r;
    r = x < 0.0f ? 3.14159274f - r : r;
    r = y < 0.0f ? -r : r;
    // A NaN part: the comparisons above fail, so the polynomial's value would pass for a phase.
    return (x != x) | (y != y) ? x + y : r;
}

void PhasesOfPairs(float* out, const float* in, int32_t count) noexcept
{
    constexpr int32_t kPairs = kLanes<float>;
    int32_t i = 0;
    for (; i + kPairs <= count; i += kPairs)
    {
        const Vec<float> first = Load(in + 2 * i);
        const Vec<float> second = Load(in + 2 * i + kPairs);
        const Vec<float> x = __builtin_shufflevector(first, second, 0, 2, 4, 6, 8, 10, 12, 14);
        const Vec<float> y = __builtin_shufflevector(first, second, 1, 3, 5, 7, 9, 11, 13, 15);
        Store(out + i, PhaseOfPair(x, y));
    }
    for (; i < count; ++i)
        out[i] = PhaseOfPair(in[2 * i], in[2 * i + 1]);
}

template <class T> void RotatePairs90(T* out, const T* in, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        const T x = in[2 * i], y = in[2 * i + 1];
        out[2 * i] = FlipSign(y);
        out[2 * i + 1] = x;
    }
}
typedef uint64_t BitsOfVec __attribute__((vector_size(32)));
typedef float FloatQuad __attribute__((vector_size(16)));

ZE_LANE_INLINE uint64_t ToBits(double x) noexcept
{
    return __builtin_bit_cast(uint64_t, x);
}
ZE_LANE_INLINE BitsOfVec ToBits(Vec<double> x) noexcept
{
    return reinterpret_cast<BitsOfVec>(x);
}
ZE_LANE_INLINE double FromBits(uint64_t b) noexcept
{
    return __builtin_bit_cast(double, b);
}
ZE_LANE_INLINE Vec<double> FromBits(BitsOfVec b) noexcept
{
    return reinterpret_cast<Vec<double>>(b);
}

/// Sine and cosine of x, lanes and scalars alike (plain multiplies and adds, so every tier gives the
/// same bits). x is reduced by the nearest multiple q of π/2, taken in three parts whose first has
/// 33 significant bits (so q·part is exact while |q| < 2^20); the polynomials on ±π/4 are the
/// classic minimax pair; the quadrant q mod 4 swaps and negates them.
template <class V> ZE_LANE_INLINE void SinCos(V x, V& sine, V& cosine) noexcept
{
    constexpr double kRound = 6755399441055744.0; // 1.5·2^52: adding it rounds to an integer
    constexpr double kTwoOverPi = 6.36619772367581382433e-01;
    constexpr double kPio2A = 1.57079632673412561417e+00;
    constexpr double kPio2B = 6.07710050630396597660e-11;
    constexpr double kPio2C = 2.02226624879595063154e-21;
    constexpr double s1 = -1.66666666666666324348e-01, s2 = 8.33333333332248946124e-03,
                     s3 = -1.98412698298579493134e-04, s4 = 2.75573137070700676789e-06,
                     s5 = -2.50507602534068634195e-08, s6 = 1.58969099521155010221e-10;
    constexpr double c1 = 4.16666666666666019037e-02, c2 = -1.38888888888741095749e-03, c3 = 2.48015872894767294178e-05,
                     c4 = -2.75573143513906633035e-07, c5 = 2.08757232129817482790e-09,
                     c6 = -1.13596475577881948265e-11;
    const V t = x * kTwoOverPi + kRound;
    const V q = t - kRound;
    const auto n = ToBits(t); // its low bits are q modulo 2^51
    V r = x - q * kPio2A;
    r = r - q * kPio2B;
    r = r - q * kPio2C;
    const V z = r * r;
    const V ps = s2 + z * (s3 + z * (s4 + z * (s5 + z * s6)));
    const V sr = r + (z * r) * (s1 + z * ps);
    const V pc = z * (c1 + z * (c2 + z * (c3 + z * (c4 + z * (c5 + z * c6)))));
    const V hz = 0.5 * z;
    const V w = 1.0 - hz;
    const V cr = w + (((1.0 - w) - hz) + z * pc);
    const auto swap = 0 - (n & 1);
    const auto sineSign = (n & 2) << 62;
    const auto cosineSign = ((n + 1) & 2) << 62;
    const auto sb = ToBits(sr);
    const auto cb = ToBits(cr);
    sine = FromBits(((cb & swap) | (sb & ~swap)) ^ sineSign);
    cosine = FromBits(((sb & swap) | (cb & ~swap)) ^ cosineSign);
}

template <bool Accumulate>
void PolarToComplex(float* out, const double* magnitudes, const double* phases, int32_t count) noexcept
{
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        Vec<double> s, c;
        SinCos(Load(phases + i), s, c);
        const Vec<double> m = Load(magnitudes + i);
        const FloatQuad re = __builtin_convertvector(m * c, FloatQuad);
        const FloatQuad im = __builtin_convertvector(m * s, FloatQuad);
        Vec<float> pairs = __builtin_shufflevector(re, im, 0, 4, 1, 5, 2, 6, 3, 7);
        if constexpr (Accumulate)
            pairs = Load(out + 2 * i) + pairs;
        Store(out + 2 * i, pairs);
    }
    for (; i < count; ++i)
    {
        double s, c;
        SinCos(phases[i], s, c);
        const float re = static_cast<float>(magnitudes[i] * c);
        const float im = static_cast<float>(magnitudes[i] * s);
        if constexpr (Accumulate)
        {
            out[2 * i] += re;
            out[2 * i + 1] += im;
        }
        else
        {
            out[2 * i] = re;
            out[2 * i + 1] = im;
        }
    }
}

void SineCosine(float* sine, float* cosine, const float* phases, int32_t count) noexcept
{
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        FloatQuad p;
        __builtin_memcpy(&p, phases + i, sizeof(p));
        Vec<double> s, c;
        SinCos(__builtin_convertvector(p, Vec<double>), s, c);
        const FloatQuad fs = __builtin_convertvector(s, FloatQuad);
        const FloatQuad fc = __builtin_convertvector(c, FloatQuad);
        __builtin_memcpy(sine + i, &fs, sizeof(fs));
        __builtin_memcpy(cosine + i, &fc, sizeof(fc));
    }
    for (; i < count; ++i)
    {
        double s, c;
        SinCos(static_cast<double>(phases[i]), s, c);
        sine[i] = static_cast<float>(s);
        cosine[i] = static_cast<float>(c);
    }
}
} // namespace

void multiplyPairsByGainsFloat(float* out, const float* in, const float* gains, int32_t count) noexcept
{
    MultiplyPairsByGains(out, in, gains, count);
}
void multiplyPairsByGainsDouble(double* out, const double* in, const double* gains, int32_t count) noexcept
{
    MultiplyPairsByGains(out, in, gains, count);
}
void mixPairsByGainsFloat(float* io, const float* in, const float* gains, int32_t count, float keep,
                          float scale) noexcept
{
    MixPairsByGains(io, in, gains, count, keep, scale);
}
void mixPairsByGainsDouble(double* io, const double* in, const double* gains, int32_t count, double keep,
                           double scale) noexcept
{
    MixPairsByGains(io, in, gains, count, keep, scale);
}
void multiplyConjugateComplexFloat(float* out, const float* a, const float* b, int32_t count) noexcept
{
    MultiplyConjugate<float, false>(out, a, b, count);
}
void multiplyConjugateComplexDouble(double* out, const double* a, const double* b, int32_t count) noexcept
{
    MultiplyConjugate<double, false>(out, a, b, count);
}
void multiplyComplexFloat(float* out, const float* a, const float* b, int32_t count) noexcept
{
    constexpr int32_t kPairs = kLanes<float> / 2;
    int32_t i = 0;
    for (; i + kPairs <= count; i += kPairs)
        Store(out + 2 * i, ComplexProduct(Load(a + 2 * i), Load(b + 2 * i)));
    // The last pairs go through the same vector product from a padded copy: a scalar tail here is
    // turned into a fused multiply-add-subtract by the compiler's pattern matcher, which rounds once.
    if (i < count)
    {
        const int32_t rest = 2 * (count - i);
        alignas(32) float x[kLanes<float>] = {};
        alignas(32) float y[kLanes<float>] = {};
        for (int32_t k = 0; k < rest; ++k)
        {
            x[k] = a[2 * i + k];
            y[k] = b[2 * i + k];
        }
        Store(x, ComplexProduct(Load(x), Load(y)));
        for (int32_t k = 0; k < rest; ++k)
            out[2 * i + k] = x[k];
    }
}
void multiplyConjugateAddComplexFloat(float* acc, const float* a, const float* b, int32_t count) noexcept
{
    MultiplyConjugate<float, true>(acc, a, b, count);
}
void multiplyConjugateAddComplexDouble(double* acc, const double* a, const double* b, int32_t count) noexcept
{
    MultiplyConjugate<double, true>(acc, a, b, count);
}
void multiplyAddPackedSpectraFloat(float* acc, const float* const* a, const float* const* b, int32_t terms,
                                   int32_t count) noexcept
{
    if (count <= 0)
        return;
    if (terms <= 0)
    {
        for (int32_t k = 0; k < 2 * count; ++k)
            acc[k] = 0.0f;
        return;
    }
    constexpr int32_t kPairs = kLanes<float> / 2;
    constexpr int32_t kStrip = 4 * kPairs;
    int32_t i = 0;
    // Sixteen pairs at a time: four sums held in registers while every term is added, so that the
    // sums are stored once instead of loaded and stored once per term.
    for (; i + kStrip <= count; i += kStrip)
    {
        const int32_t at = 2 * i;
        Vec<float> s0 = ComplexProduct(Load(a[0] + at), Load(b[0] + at));
        Vec<float> s1 = ComplexProduct(Load(a[0] + at + 2 * kPairs), Load(b[0] + at + 2 * kPairs));
        Vec<float> s2 = ComplexProduct(Load(a[0] + at + 4 * kPairs), Load(b[0] + at + 4 * kPairs));
        Vec<float> s3 = ComplexProduct(Load(a[0] + at + 6 * kPairs), Load(b[0] + at + 6 * kPairs));
        for (int32_t t = 1; t < terms; ++t)
        {
            const float* x = a[t] + at;
            const float* y = b[t] + at;
            // The strip after the next of this term, asked for now: with many terms the strips of
            // one term are far apart in time, too far for the processor to foresee.
            __builtin_prefetch(x + 4 * kStrip);
            __builtin_prefetch(x + 4 * kStrip + 16);
            __builtin_prefetch(y + 4 * kStrip);
            __builtin_prefetch(y + 4 * kStrip + 16);
            s0 = s0 + ComplexProduct(Load(x), Load(y));
            s1 = s1 + ComplexProduct(Load(x + 2 * kPairs), Load(y + 2 * kPairs));
            s2 = s2 + ComplexProduct(Load(x + 4 * kPairs), Load(y + 4 * kPairs));
            s3 = s3 + ComplexProduct(Load(x + 6 * kPairs), Load(y + 6 * kPairs));
        }
        Store(acc + at, s0);
        Store(acc + at + 2 * kPairs, s1);
        Store(acc + at + 4 * kPairs, s2);
        Store(acc + at + 6 * kPairs, s3);
    }
    for (; i + kPairs <= count; i += kPairs)
    {
        const int32_t at = 2 * i;
        Vec<float> s = ComplexProduct(Load(a[0] + at), Load(b[0] + at));
        for (int32_t t = 1; t < terms; ++t)
            s = s + ComplexProduct(Load(a[t] + at), Load(b[t] + at));
        Store(acc + at, s);
    }
    for (; i < count; ++i)
    {
        const int32_t at = 2 * i;
        float re = 0.0f, im = 0.0f;
        for (int32_t t = 0; t < terms; ++t)
        {
            const float ar = a[t][at], ai = a[t][at + 1], br = b[t][at], bi = b[t][at + 1];
            const float pr = ar * br - ai * bi;
            const float pi = ai * br + ar * bi;
            re = t == 0 ? pr : re + pr;
            im = t == 0 ? pi : im + pi;
        }
        acc[at] = re;
        acc[at + 1] = im;
    }
    // The first pair is two reals.
    float dc = a[0][0] * b[0][0], nyquist = a[0][1] * b[0][1];
    for (int32_t t = 1; t < terms; ++t)
    {
        dc = dc + a[t][0] * b[t][0];
        nyquist = nyquist + a[t][1] * b[t][1];
    }
    acc[0] = dc;
    acc[1] = nyquist;
}
void normalizePairsFloat(float* out, const float* in, int32_t count) noexcept
{
    NormalizePairs(out, in, count);
}
void normalizePairsDouble(double* out, const double* in, int32_t count) noexcept
{
    NormalizePairs(out, in, count);
}
void magnitudesOfPairsFloat(float* out, const float* in, int32_t count) noexcept
{
    MagnitudesOfPairs(out, in, count);
}
void magnitudesOfPairsDouble(double* out, const double* in, int32_t count) noexcept
{
    MagnitudesOfPairs(out, in, count);
}
void phasesOfPairsFloat(float* out, const float* in, int32_t count) noexcept
{
    PhasesOfPairs(out, in, count);
}
void rotatePairs90Float(float* out, const float* in, int32_t count) noexcept
{
    RotatePairs90(out, in, count);
}
void rotatePairs90Double(double* out, const double* in, int32_t count) noexcept
{
    RotatePairs90(out, in, count);
}
void sineCosineFloat(float* sine, float* cosine, const float* phases, int32_t count) noexcept
{
    SineCosine(sine, cosine, phases, count);
}
void polarToComplexDouble(float* out, const double* magnitudes, const double* phases, int32_t count,
                          bool accumulate) noexcept
{
    if (accumulate)
        PolarToComplex<true>(out, magnitudes, phases, count);
    else
        PolarToComplex<false>(out, magnitudes, phases, count);
}
} // namespace ze::tier::ZE_TIER
