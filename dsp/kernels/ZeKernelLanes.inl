// Vector lanes, fused multiply-add and square root that every copy of a kernel computes alike.
// Included by tier sources only, after ZE_TIER is defined; everything here lives in the tier's own
// namespace, so no copy built for AVX2 is ever shared with the Base tier.
#pragma once

#include <cstdint>
#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace ze::tier::ZE_TIER
{
template <class T>
struct VecOf;
template <>
struct VecOf<float>
{
    typedef float Type __attribute__((vector_size(32)));
    static constexpr int32_t kLanes = 8;
};
template <>
struct VecOf<double>
{
    typedef double Type __attribute__((vector_size(32)));
    static constexpr int32_t kLanes = 4;
};

/// 256 bits of T: 8 floats or 4 doubles. The Base tier runs them as two 128-bit halves.
template <class T>
using Vec = typename VecOf<T>::Type;
template <class T>
inline constexpr int32_t kLanes = VecOf<T>::kLanes;

#define ZE_LANE_INLINE [[gnu::always_inline]] inline

template <class T>
ZE_LANE_INLINE Vec<T> Load(const T* p) noexcept
{
    Vec<T> v;
    __builtin_memcpy(&v, p, sizeof(v));
    return v;
}

template <class T>
ZE_LANE_INLINE void Store(T* p, Vec<T> v) noexcept
{
    __builtin_memcpy(p, &v, sizeof(v));
}

template <class T>
ZE_LANE_INLINE Vec<T> Splat(T x) noexcept
{
    return Vec<T>{} + x;
}

/// s as a V: itself when V is T, else in every lane.
template <class V, class T>
ZE_LANE_INLINE V As(T s) noexcept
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
template <class V>
ZE_LANE_INLINE V FMin(V a, V b) noexcept
{
    return ((a < b) | (b != b)) ? a : b;
}
template <class V>
ZE_LANE_INLINE V FMax(V a, V b) noexcept
{
    return ((a > b) | (b != b)) ? a : b;
}
} // namespace ze::tier::ZE_TIER
