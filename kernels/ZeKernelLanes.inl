// Vector lanes, fused multiply-add and square root that every copy of a kernel computes alike.
// Included by tier sources only, after ZE_TIER is defined; everything here lives in the tier's own
// namespace, so no copy built for AVX2 is ever shared with the Base tier.
#pragma once

#include <cstdint>
#include <immintrin.h>
#include <type_traits>

namespace ze::tier::ZE_TIER
{
template <class T> struct VecOf;
template <> struct VecOf<float>
{
    typedef float Type __attribute__((vector_size(32)));
    static constexpr int32_t kLanes = 8;
};
template <> struct VecOf<double>
{
    typedef double Type __attribute__((vector_size(32)));
    static constexpr int32_t kLanes = 4;
};

/// 256 bits of T: 8 floats or 4 doubles. The Base tier runs them as two 128-bit halves.
template <class T> using Vec = typename VecOf<T>::Type;
template <class T> inline constexpr int32_t kLanes = VecOf<T>::kLanes;

#define ZE_LANE_INLINE [[gnu::always_inline]] inline

template <class T> ZE_LANE_INLINE Vec<T> Load(const T* p) noexcept
{
    Vec<T> v;
    __builtin_memcpy(&v, p, sizeof(v));
    return v;
}

template <class T> ZE_LANE_INLINE void Store(T* p, Vec<T> v) noexcept
{
    __builtin_memcpy(p, &v, sizeof(v));
}

template <class T> ZE_LANE_INLINE Vec<T> Splat(T x) noexcept
{
    return Vec<T>{} + x;
}

/// s as a V: itself when V is T, else in every lane.
template <class V, class T> ZE_LANE_INLINE V As(T s) noexcept
{
    if constexpr (sizeof(V) == sizeof(T))
        return s;
    else
        return Splat<T>(s);
}

/// Runs op on whole vectors of T, then on the single elements left: out[i] = op(in[i]...). Every
/// input of a vector is loaded before its output is stored, so out may be the very same array as
/// any input. op must compute a lane exactly as it computes a single element.
template <class T, class Op, class... In>
ZE_LANE_INLINE void MapLanes(T* out, int32_t count, Op op, const In*... in) noexcept
{
    int32_t i = 0;
    for (; i + kLanes<T> <= count; i += kLanes<T>)
        Store(out + i, op(Load(in + i)...));
    for (; i < count; ++i)
        out[i] = op(in[i]...);
}

/// a·b + c rounded once.
ZE_LANE_INLINE float Fma(float a, float b, float c) noexcept
{
    return __builtin_fmaf(a, b, c);
}
ZE_LANE_INLINE double Fma(double a, double b, double c) noexcept
{
    return __builtin_fma(a, b, c);
}
ZE_LANE_INLINE Vec<float> Fma(Vec<float> a, Vec<float> b, Vec<float> c) noexcept
{
#if defined(__FMA__)
    return _mm256_fmadd_ps(a, b, c);
#else
    Vec<float> r;
    for (int32_t k = 0; k < 8; ++k)
        r[k] = __builtin_fmaf(a[k], b[k], c[k]);
    return r;
#endif
}
ZE_LANE_INLINE Vec<double> Fma(Vec<double> a, Vec<double> b, Vec<double> c) noexcept
{
#if defined(__FMA__)
    return _mm256_fmadd_pd(a, b, c);
#else
    Vec<double> r;
    for (int32_t k = 0; k < 4; ++k)
        r[k] = __builtin_fma(a[k], b[k], c[k]);
    return r;
#endif
}

/// Correctly rounded square root.
ZE_LANE_INLINE float Sqrt(float x) noexcept
{
    return __builtin_sqrtf(x);
}
ZE_LANE_INLINE double Sqrt(double x) noexcept
{
    return __builtin_sqrt(x);
}
ZE_LANE_INLINE Vec<float> Sqrt(Vec<float> x) noexcept
{
#if defined(__AVX__)
    return _mm256_sqrt_ps(x);
#else
    Vec<float> r;
    for (int32_t k = 0; k < 8; ++k)
        r[k] = __builtin_sqrtf(x[k]);
    return r;
#endif
}
ZE_LANE_INLINE Vec<double> Sqrt(Vec<double> x) noexcept
{
#if defined(__AVX__)
    return _mm256_sqrt_pd(x);
#else
    Vec<double> r;
    for (int32_t k = 0; k < 4; ++k)
        r[k] = __builtin_sqrt(x[k]);
    return r;
#endif
}

/// |x| by clearing the sign bit (NaN payloads kept).
ZE_LANE_INLINE float Abs(float x) noexcept
{
    return __builtin_fabsf(x);
}
ZE_LANE_INLINE double Abs(double x) noexcept
{
    return __builtin_fabs(x);
}
ZE_LANE_INLINE Vec<float> Abs(Vec<float> x) noexcept
{
    typedef int32_t Bits __attribute__((vector_size(32)));
    return (Vec<float>)((Bits)x & 0x7FFFFFFF);
}
ZE_LANE_INLINE Vec<double> Abs(Vec<double> x) noexcept
{
    typedef int64_t Bits __attribute__((vector_size(32)));
    return (Vec<double>)((Bits)x & 0x7FFFFFFFFFFFFFFF);
}

/// The C library's fmin/fmax: a NaN operand yields the other operand. Scalars and lanes alike.
template <class V> ZE_LANE_INLINE V FMin(V a, V b) noexcept
{
    return ((a < b) | (b != b)) ? a : b;
}
template <class V> ZE_LANE_INLINE V FMax(V a, V b) noexcept
{
    return ((a > b) | (b != b)) ? a : b;
}
/// Even lanes of v each twice ({v0, v0, v2, v2, ...}) and odd lanes each twice ({v1, v1, v3, v3, ...}):
/// the x and the y of interleaved pairs in both lanes of their pair.
ZE_LANE_INLINE Vec<float> EvenLanes(Vec<float> v) noexcept
{
    return __builtin_shufflevector(v, v, 0, 0, 2, 2, 4, 4, 6, 6);
}
ZE_LANE_INLINE Vec<double> EvenLanes(Vec<double> v) noexcept
{
    return __builtin_shufflevector(v, v, 0, 0, 2, 2);
}
ZE_LANE_INLINE Vec<float> OddLanes(Vec<float> v) noexcept
{
    return __builtin_shufflevector(v, v, 1, 1, 3, 3, 5, 5, 7, 7);
}
ZE_LANE_INLINE Vec<double> OddLanes(Vec<double> v) noexcept
{
    return __builtin_shufflevector(v, v, 1, 1, 3, 3);
}
/// The two lanes of every pair swapped ({v1, v0, v3, v2, ...}).
ZE_LANE_INLINE Vec<float> SwapPairs(Vec<float> v) noexcept
{
    return __builtin_shufflevector(v, v, 1, 0, 3, 2, 5, 4, 7, 6);
}
ZE_LANE_INLINE Vec<double> SwapPairs(Vec<double> v) noexcept
{
    return __builtin_shufflevector(v, v, 1, 0, 3, 2);
}

/// x truncated toward zero to an int32 as the processor converts: a value outside the int32 range,
/// an infinity and a NaN give -2147483648.
ZE_LANE_INLINE int32_t TruncInt32(float x) noexcept
{
    return _mm_cvttss_si32(_mm_set_ss(x));
}
ZE_LANE_INLINE int32_t TruncInt32(double x) noexcept
{
    return _mm_cvttsd_si32(_mm_set_sd(x));
}
typedef int32_t Int32x8 __attribute__((vector_size(32)));
ZE_LANE_INLINE Int32x8 TruncInt32(Vec<float> x) noexcept
{
#if defined(__AVX__)
    return (Int32x8)_mm256_cvttps_epi32((__m256)x);
#else
    typedef int32_t HalfInt __attribute__((vector_size(16)));
    const HalfInt lo = (HalfInt)_mm_cvttps_epi32((__m128)__builtin_shufflevector(x, x, 0, 1, 2, 3));
    const HalfInt hi = (HalfInt)_mm_cvttps_epi32((__m128)__builtin_shufflevector(x, x, 4, 5, 6, 7));
    return __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
#endif
}

/// x with its sign bit inverted (no arithmetic: NaN payloads kept).
ZE_LANE_INLINE float FlipSign(float x) noexcept
{
    return __builtin_bit_cast(float, __builtin_bit_cast(uint32_t, x) ^ 0x80000000u);
}
ZE_LANE_INLINE double FlipSign(double x) noexcept
{
    return __builtin_bit_cast(double, __builtin_bit_cast(uint64_t, x) ^ 0x8000000000000000ull);
}
/// Largest integral value not above x, exact (no rounding mode involved); lanes and scalars alike.
ZE_LANE_INLINE float Floor(float x) noexcept
{
    return __builtin_floorf(x);
}
ZE_LANE_INLINE double Floor(double x) noexcept
{
    return __builtin_floor(x);
}
ZE_LANE_INLINE Vec<float> Floor(Vec<float> x) noexcept
{
#if defined(__AVX__)
    return _mm256_round_ps(x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
#else
    Vec<float> r;
    for (int32_t k = 0; k < 8; ++k)
        r[k] = __builtin_floorf(x[k]);
    return r;
#endif
}
ZE_LANE_INLINE Vec<double> Floor(Vec<double> x) noexcept
{
#if defined(__AVX__)
    return _mm256_round_pd(x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
#else
    Vec<double> r;
    for (int32_t k = 0; k < 4; ++k)
        r[k] = __builtin_floor(x[k]);
    return r;
#endif
}

/// |y| with the sign bit of s; lanes and scalars alike.
ZE_LANE_INLINE float CopySign(float y, float s) noexcept
{
    return __builtin_copysignf(y, s);
}
ZE_LANE_INLINE double CopySign(double y, double s) noexcept
{
    return __builtin_copysign(y, s);
}
ZE_LANE_INLINE Vec<float> CopySign(Vec<float> y, Vec<float> s) noexcept
{
    typedef int32_t Bits __attribute__((vector_size(32)));
    return (Vec<float>)(((Bits)y & 0x7FFFFFFF) | ((Bits)s & (int32_t)0x80000000u));
}
ZE_LANE_INLINE Vec<double> CopySign(Vec<double> y, Vec<double> s) noexcept
{
    typedef int64_t Bits __attribute__((vector_size(32)));
    return (Vec<double>)(((Bits)y & 0x7FFFFFFFFFFFFFFF) | ((Bits)s & (int64_t)0x8000000000000000ull));
}
} // namespace ze::tier::ZE_TIER
