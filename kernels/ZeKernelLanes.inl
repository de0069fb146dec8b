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

#if !defined(__FMA__)
// Without the fused instruction, the C library's fma is a call per lane, and on a processor without
// FMA a slow one (over a hundred nanoseconds, through the floating-point environment). The Base tier
// computes a·b + c rounded once from plain SSE2 operations instead, exactly.

/// p + c rounded to odd, two lanes: the double next to the exact sum whose last bit is set, unless
/// the sum is exact. Knuth's two-sum gives the rounded sum's error e; where e is not zero and the
/// sum's last bit is clear, the sum moves one unit toward e. A NaN or infinite sum stays as it is
/// (its error compares false both ways).
ZE_LANE_INLINE __m128d SumToOdd(__m128d p, __m128d c) noexcept
{
    const __m128d s = _mm_add_pd(p, c);
    const __m128d bp = _mm_sub_pd(s, p);
    const __m128d e = _mm_add_pd(_mm_sub_pd(p, _mm_sub_pd(s, bp)), _mm_sub_pd(c, bp));
    const __m128d zero = _mm_setzero_pd();
    const __m128i above = _mm_castpd_si128(_mm_cmplt_pd(zero, e));
    const __m128i below = _mm_castpd_si128(_mm_cmplt_pd(e, zero));
    const __m128i down = _mm_xor_si128(above, _mm_castpd_si128(_mm_cmplt_pd(zero, s)));
    const __m128i bits = _mm_castpd_si128(s);
    // 1 where the sum is inexact and even, negated where the error points toward zero.
    const __m128i step = _mm_and_si128(_mm_andnot_si128(bits, _mm_set1_epi64x(1)), _mm_or_si128(above, below));
    return _mm_castsi128_pd(_mm_add_epi64(bits, _mm_sub_epi64(_mm_xor_si128(step, down), down)));
}

/// Four float fused multiply-adds from doubles: a product of two floats is exact in a double, and a
/// sum rounded to odd with 53 bits rounds to the nearest float exactly as the exact sum does.
ZE_LANE_INLINE __m128 FmaFromDoubles(__m128 a, __m128 b, __m128 c) noexcept
{
    const __m128d lo = SumToOdd(_mm_mul_pd(_mm_cvtps_pd(a), _mm_cvtps_pd(b)), _mm_cvtps_pd(c));
    const __m128d hi = SumToOdd(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(a, a)), _mm_cvtps_pd(_mm_movehl_ps(b, b))),
                                _mm_cvtps_pd(_mm_movehl_ps(c, c)));
    return _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi));
}

ZE_LANE_INLINE __m128d AbsLanes(__m128d x) noexcept
{
    return _mm_and_pd(x, _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF)));
}

/// Two double fused multiply-adds (Boldo and Melquiond's emulation): Dekker's exact product
/// uh + ul of a and b, the two-sum th + tl of c and uh, then th + (tl + ul rounded to odd) rounded
/// once. Exact while nothing overflows and the product's error does not underflow; lanes outside
/// that range (huge, tiny, infinite or NaN operands) take the C library's fma.
ZE_LANE_INLINE __m128d FmaFromProducts(__m128d a, __m128d b, __m128d c) noexcept
{
    const __m128d uh = _mm_mul_pd(a, b);
    const __m128d big = _mm_set1_pd(0x1p500), absA = AbsLanes(a), absB = AbsLanes(b);
    const __m128d inRange = _mm_and_pd(_mm_and_pd(_mm_cmplt_pd(absA, big), _mm_cmplt_pd(absB, big)),
                                       _mm_and_pd(_mm_cmplt_pd(AbsLanes(c), _mm_set1_pd(0x1p1000)),
                                                  _mm_or_pd(_mm_cmpge_pd(AbsLanes(uh), _mm_set1_pd(0x1p-900)),
                                                            _mm_cmpeq_pd(_mm_min_pd(absA, absB), _mm_setzero_pd()))));
    if (__builtin_expect(_mm_movemask_pd(inRange) != 3, 0))
    {
        alignas(16) double x[2], y[2], z[2];
        _mm_store_pd(x, a);
        _mm_store_pd(y, b);
        _mm_store_pd(z, c);
        return _mm_set_pd(__builtin_fma(x[1], y[1], z[1]), __builtin_fma(x[0], y[0], z[0]));
    }
    // Veltkamp's split into 26-bit halves, whose products are exact.
    const __m128d split = _mm_set1_pd(134217729.0);
    const __m128d ka = _mm_mul_pd(a, split), ah = _mm_sub_pd(ka, _mm_sub_pd(ka, a)), al = _mm_sub_pd(a, ah);
    const __m128d kb = _mm_mul_pd(b, split), bh = _mm_sub_pd(kb, _mm_sub_pd(kb, b)), bl = _mm_sub_pd(b, bh);
    const __m128d ul =
        _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_sub_pd(_mm_mul_pd(ah, bh), uh), _mm_mul_pd(ah, bl)), _mm_mul_pd(al, bh)),
                   _mm_mul_pd(al, bl));
    const __m128d th = _mm_add_pd(c, uh), bp = _mm_sub_pd(th, uh);
    const __m128d tl = _mm_add_pd(_mm_sub_pd(uh, _mm_sub_pd(th, bp)), _mm_sub_pd(c, bp));
    const __m128d v = SumToOdd(tl, ul);
    // A zero remainder leaves th itself, with its own sign of zero.
    const __m128d exact = _mm_cmpeq_pd(v, _mm_setzero_pd());
    return _mm_or_pd(_mm_and_pd(exact, th), _mm_andnot_pd(exact, _mm_add_pd(th, v)));
}
#endif

/// a·b + c rounded once: the fused instruction where the tier has it, else the exact emulations above.
ZE_LANE_INLINE float Fma(float a, float b, float c) noexcept
{
#if defined(__FMA__)
    return __builtin_fmaf(a, b, c);
#else
    return _mm_cvtss_f32(FmaFromDoubles(_mm_set_ss(a), _mm_set_ss(b), _mm_set_ss(c)));
#endif
}
ZE_LANE_INLINE double Fma(double a, double b, double c) noexcept
{
#if defined(__FMA__)
    return __builtin_fma(a, b, c);
#else
    return _mm_cvtsd_f64(FmaFromProducts(_mm_set_sd(a), _mm_set_sd(b), _mm_set_sd(c)));
#endif
}
ZE_LANE_INLINE Vec<float> Fma(Vec<float> a, Vec<float> b, Vec<float> c) noexcept
{
#if defined(__FMA__)
    return _mm256_fmadd_ps(a, b, c);
#else
    typedef float Half __attribute__((vector_size(16)));
    const Half lo = (Half)FmaFromDoubles((__m128)__builtin_shufflevector(a, a, 0, 1, 2, 3),
                                         (__m128)__builtin_shufflevector(b, b, 0, 1, 2, 3),
                                         (__m128)__builtin_shufflevector(c, c, 0, 1, 2, 3));
    const Half hi = (Half)FmaFromDoubles((__m128)__builtin_shufflevector(a, a, 4, 5, 6, 7),
                                         (__m128)__builtin_shufflevector(b, b, 4, 5, 6, 7),
                                         (__m128)__builtin_shufflevector(c, c, 4, 5, 6, 7));
    return __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
#endif
}
ZE_LANE_INLINE Vec<double> Fma(Vec<double> a, Vec<double> b, Vec<double> c) noexcept
{
#if defined(__FMA__)
    return _mm256_fmadd_pd(a, b, c);
#else
    typedef double Half __attribute__((vector_size(16)));
    const Half lo = (Half)FmaFromProducts((__m128d)__builtin_shufflevector(a, a, 0, 1),
                                          (__m128d)__builtin_shufflevector(b, b, 0, 1),
                                          (__m128d)__builtin_shufflevector(c, c, 0, 1));
    const Half hi = (Half)FmaFromProducts((__m128d)__builtin_shufflevector(a, a, 2, 3),
                                          (__m128d)__builtin_shufflevector(b, b, 2, 3),
                                          (__m128d)__builtin_shufflevector(c, c, 2, 3));
    return __builtin_shufflevector(lo, hi, 0, 1, 2, 3);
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
