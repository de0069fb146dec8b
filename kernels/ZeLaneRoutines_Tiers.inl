// Rounding, integer products and lane routines, once per kernel tier.
#include "kernels/ZeKernelLanes.inl"
#include "kernels/ZeLaneRoutines.h"

namespace ze::tier::ZE_TIER
{
namespace
{
constexpr float kFloatIntegral = 8388608.0f; // 2^23: every float this large is integral.

/// r (not negative) with the sign of x: -0.4 gives -0.
ZE_LANE_INLINE float WithSignOf(float r, float x) noexcept
{
    return __builtin_bit_cast(float, __builtin_bit_cast(uint32_t, r) | (__builtin_bit_cast(uint32_t, x) & 0x80000000u));
}

/// Half to even, without the rounding mode: the truncation and the fraction are exact below 2^23.
ZE_LANE_INLINE float RoundHalfEven(float x) noexcept
{
    const float a = Abs(x);
    if (!(a < kFloatIntegral))
        return x;
    const int32_t i = TruncInt32(a);
    const float t = static_cast<float>(i);
    const float f = a - t;
    const bool up = f > 0.5f || (f == 0.5f && (i & 1) != 0);
    return WithSignOf(up ? t + 1.0f : t, x);
}

ZE_LANE_INLINE Vec<float> RoundHalfEven(Vec<float> x) noexcept
{
    const Vec<float> a = Abs(x);
    const Int32x8 i = TruncInt32(a);
    const Vec<float> t = __builtin_convertvector(i, Vec<float>);
    const Vec<float> f = a - t;
    const Int32x8 up = (f > 0.5f) | ((f == 0.5f) & ((i & 1) != 0));
    const Vec<float> r = up ? t + 1.0f : t;
    const Vec<float> signed_ = (Vec<float>)((Int32x8)r | ((Int32x8)x & (int32_t)0x80000000u));
    return a < kFloatIntegral ? signed_ : x;
}

/// Half away from zero: the even rounding of |x|, one up when |x| was exactly half-way.
ZE_LANE_INLINE float RoundHalfAway(float x) noexcept
{
    const float a = Abs(x);
    float r = RoundHalfEven(a);
    if (a - r == 0.5f)
        r = r + 1.0f;
    return WithSignOf(r, x);
}

ZE_LANE_INLINE double RoundHalfEven(double x) noexcept
{
    const double a = Abs(x);
    if (!(a < 4503599627370496.0)) // 2^52
        return x;
    const int64_t i = _mm_cvttsd_si64(_mm_set_sd(a));
    const double t = static_cast<double>(i);
    const double f = a - t;
    const bool up = f > 0.5 || (f == 0.5 && (i & 1) != 0);
    const double r = up ? t + 1.0 : t;
    return __builtin_bit_cast(double, __builtin_bit_cast(uint64_t, r) |
                                          (__builtin_bit_cast(uint64_t, x) & 0x8000000000000000ull));
}

template <class T> ZE_LANE_INLINE T WrapMul(T a, T b) noexcept
{
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(a) * static_cast<U>(b));
}

template <class T> ZE_LANE_INLINE T WrapAdd(T a, T b) noexcept
{
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(a) + static_cast<U>(b));
}

template <class T> void MultiplyByConstant(T* values, int32_t count, T factor) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        values[i] = WrapMul(values[i], factor);
}

template <class T> void MultiplyArrays(T* out, const T* a, const T* b, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = WrapMul(a[i], b[i]);
}

template <class T> void MultiplyAddArrays(T* acc, const T* a, const T* b, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        acc[i] = WrapAdd(acc[i], WrapMul(a[i], b[i]));
}
} // namespace

void roundToInteger(float* output, const float* input, int32_t count) noexcept
{
    int32_t i = 0;
    for (; i + 8 <= count; i += 8)
        Store(output + i, RoundHalfEven(Load(input + i)));
    if (i + 4 <= count)
    {
        roundLanes4(output + i, input + i);
        i += 4;
    }
    for (; i < count; ++i)
        output[i] = RoundHalfAway(input[i]);
}

float* roundLanes4(float* output, const float* input) noexcept
{
    float r[4];
    for (int32_t k = 0; k < 4; ++k)
        r[k] = RoundHalfEven(input[k]);
    __builtin_memcpy(output, r, sizeof(r));
    return output;
}

double* roundLanes2Double(double* output, const double* input) noexcept
{
    const double r0 = RoundHalfEven(input[0]), r1 = RoundHalfEven(input[1]);
    output[0] = r0;
    output[1] = r1;
    return output;
}

float* powLanes8(float* output, const float* bases, const float* exponents) noexcept
{
    float r[8];
    for (int32_t k = 0; k < 8; ++k)
        r[k] = __builtin_powf(bases[k], exponents[k]);
    __builtin_memcpy(output, r, sizeof(r));
    return output;
}

void multiplyInt32ByConstant(int32_t* values, int32_t count, int32_t factor) noexcept
{
    MultiplyByConstant(values, count, factor);
}
void multiplyInt64ByConstant(int64_t* values, int32_t count, int64_t factor) noexcept
{
    MultiplyByConstant(values, count, factor);
}
void multiplyInt32Arrays(int32_t* output, const int32_t* a, const int32_t* b, int32_t count) noexcept
{
    MultiplyArrays(output, a, b, count);
}
void multiplyInt64Arrays(int64_t* output, const int64_t* a, const int64_t* b, int32_t count) noexcept
{
    MultiplyArrays(output, a, b, count);
}
void multiplyAddInt32Arrays(int32_t* accumulator, const int32_t* a, const int32_t* b, int32_t count) noexcept
{
    MultiplyAddArrays(accumulator, a, b, count);
}
void multiplyAddInt64Arrays(int64_t* accumulator, const int64_t* a, const int64_t* b, int32_t count) noexcept
{
    MultiplyAddArrays(accumulator, a, b, count);
}
} // namespace ze::tier::ZE_TIER
