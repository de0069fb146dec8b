// Interleaved pair kernels, once per kernel tier. A vector holds 4 float pairs or 2 double pairs.
#include "kernels/ZePairKernels.h"

#include "kernels/ZeKernelLanes.inl"

namespace ze::tier::ZE_TIER
{
namespace
{
template <class T>
constexpr T kNormalizeFloor = T(1e-10);

/// A vector of pairs' gains: gains[k] in both lanes of pair k.
template <class T>
ZE_LANE_INLINE Vec<T> PairGains(const T* gains) noexcept
{
    Vec<T> g;
    for (int32_t k = 0; k < kLanes<T>; ++k)
        g[k] = gains[k / 2];
    return g;
}

/// Lanes {+1, -1, +1, -1, ...}.
template <class T>
ZE_LANE_INLINE Vec<T> AlternatingSigns() noexcept
{
    Vec<T> s;
    for (int32_t k = 0; k < kLanes<T>; ++k)
        s[k] = (k & 1) ? T(-1) : T(1);
    return s;
}

template <class T>
void MultiplyPairsByGains(T* out, const T* in, const T* gains, int32_t count) noexcept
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

template <class T>
void MixPairsByGains(T* io, const T* in, const T* gains, int32_t count, T keep, T scale) noexcept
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
template <class T>
ZE_LANE_INLINE Vec<T> ConjugateProduct(Vec<T> a, Vec<T> b) noexcept
{
    const Vec<T> cross = OddLanes(b) * SwapPairs(a);
    return Fma(EvenLanes(b), a, cross * AlternatingSigns<T>());
}

template <class T, bool kAdd>
void MultiplyConjugate(T* out, const T* a, const T* b, int32_t count) noexcept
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

template <class T>
void NormalizePairs(T* out, const T* in, int32_t count) noexcept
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

template <class T>
void RotatePairs90(T* out, const T* in, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        const T x = in[2 * i], y = in[2 * i + 1];
        out[2 * i] = FlipSign(y);
        out[2 * i + 1] = x;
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
void multiplyConjugateAddComplexFloat(float* acc, const float* a, const float* b, int32_t count) noexcept
{
    MultiplyConjugate<float, true>(acc, a, b, count);
}
void multiplyConjugateAddComplexDouble(double* acc, const double* a, const double* b, int32_t count) noexcept
{
    MultiplyConjugate<double, true>(acc, a, b, count);
}
void normalizePairsFloat(float* out, const float* in, int32_t count) noexcept
{
    NormalizePairs(out, in, count);
}
void normalizePairsDouble(double* out, const double* in, int32_t count) noexcept
{
    NormalizePairs(out, in, count);
}
void rotatePairs90Float(float* out, const float* in, int32_t count) noexcept
{
    RotatePairs90(out, in, count);
}
void rotatePairs90Double(double* out, const double* in, int32_t count) noexcept
{
    RotatePairs90(out, in, count);
}
} // namespace ze::tier::ZE_TIER
