// Integer conversions, once per kernel tier.
#include "kernels/ZeIntegerConversionKernels.h"
#include "kernels/ZeKernelLanes.inl"

#include <type_traits>

namespace ze::tier::ZE_TIER
{
namespace
{
/// a·b wrapped in T (done unsigned, where wrap-around is defined).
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

/// out[i] = op(in[i]) element by element; the compiler widens the loop within each tier's own
/// instruction set, and every element is computed alike whatever the width.
template <class O, class I, class Op> ZE_LANE_INLINE void Each(O* out, const I* in, int32_t count, Op op) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = op(in[i]);
}

template <class O, class I> ZE_LANE_INLINE void AddInto(O* acc, const I* in, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        acc[i] = static_cast<O>(in[i]) + acc[i];
}
template <class O, class I> ZE_LANE_INLINE void SubtractFrom(O* acc, const I* in, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        acc[i] = acc[i] - static_cast<O>(in[i]);
}

template <class O, class I> ZE_LANE_INLINE void ScaleConvert(O* out, const I* in, int32_t count, I scale) noexcept
{
    Each(out, in, count, [scale](I x) { return static_cast<O>(WrapMul(scale, x)); });
}
template <class O, class I> ZE_LANE_INLINE void ConvertScale(O* out, const I* in, int32_t count, O scale) noexcept
{
    Each(out, in, count, [scale](I x) { return static_cast<O>(x) * scale; });
}
template <class O, class I> ZE_LANE_INLINE void ScaleRamp(O* out, const I* in, int32_t count, I g, I step) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        out[i] = static_cast<O>(WrapMul(g, in[i]));
        g = WrapAdd(g, step);
    }
}
} // namespace

void addInt32ToFloat(float* acc, const int32_t* in, int32_t count) noexcept
{
    AddInto(acc, in, count);
}
void addInt32ToDouble(double* acc, const int32_t* in, int32_t count) noexcept
{
    AddInto(acc, in, count);
}
void addInt64ToFloat(float* acc, const int64_t* in, int32_t count) noexcept
{
    AddInto(acc, in, count);
}
void addInt64ToDouble(double* acc, const int64_t* in, int32_t count) noexcept
{
    AddInto(acc, in, count);
}
void subtractInt32FromFloat(float* acc, const int32_t* in, int32_t count) noexcept
{
    SubtractFrom(acc, in, count);
}
void subtractInt32FromDouble(double* acc, const int32_t* in, int32_t count) noexcept
{
    SubtractFrom(acc, in, count);
}
void subtractInt64FromFloat(float* acc, const int64_t* in, int32_t count) noexcept
{
    SubtractFrom(acc, in, count);
}
void subtractInt64FromDouble(double* acc, const int64_t* in, int32_t count) noexcept
{
    SubtractFrom(acc, in, count);
}

void convertInt32ToInt64(int64_t* out, const int32_t* in, int32_t count) noexcept
{
    Each(out, in, count, [](int32_t x) { return static_cast<int64_t>(x); });
}
void convertInt64ToInt64(int64_t* out, const int64_t* in, int32_t count) noexcept
{
    if (count > 0 && out != in)
        __builtin_memmove(out, in, sizeof(int64_t) * static_cast<size_t>(count));
}
void scaleConvertInt32ToInt16(int16_t* out, const int32_t* in, int32_t count, int32_t scale) noexcept
{
    ScaleConvert(out, in, count, scale);
}
void scaleConvertInt64ToInt16(int16_t* out, const int64_t* in, int32_t count, int64_t scale) noexcept
{
    ScaleConvert(out, in, count, scale);
}
void scaleConvertInt32ToInt32(int32_t* out, const int32_t* in, int32_t count, int32_t scale) noexcept
{
    ScaleConvert(out, in, count, scale);
}
void scaleConvertInt64ToInt32(int32_t* out, const int64_t* in, int32_t count, int64_t scale) noexcept
{
    ScaleConvert(out, in, count, scale);
}
void scaleConvertInt32ToInt64(int64_t* out, const int32_t* in, int32_t count, int32_t scale) noexcept
{
    ScaleConvert(out, in, count, scale);
}
void scaleConvertInt64ToInt64(int64_t* out, const int64_t* in, int32_t count, int64_t scale) noexcept
{
    ScaleConvert(out, in, count, scale);
}
void scaleConvertInt32ToFloat(float* out, const int32_t* in, int32_t count, int32_t scale) noexcept
{
    ScaleConvert(out, in, count, scale);
}
void scaleConvertInt64ToFloat(float* out, const int64_t* in, int32_t count, int64_t scale) noexcept
{
    ScaleConvert(out, in, count, scale);
}
void scaleConvertInt32ToDouble(double* out, const int32_t* in, int32_t count, int32_t scale) noexcept
{
    ScaleConvert(out, in, count, scale);
}
void scaleConvertInt64ToDouble(double* out, const int64_t* in, int32_t count, int64_t scale) noexcept
{
    ScaleConvert(out, in, count, scale);
}
void convertScaleInt32ToFloat(float* out, const int32_t* in, int32_t count, float scale) noexcept
{
    ConvertScale(out, in, count, scale);
}
void convertScaleInt64ToFloat(float* out, const int64_t* in, int32_t count, float scale) noexcept
{
    ConvertScale(out, in, count, scale);
}
void convertScaleInt32ToDouble(double* out, const int32_t* in, int32_t count, double scale) noexcept
{
    ConvertScale(out, in, count, scale);
}
void convertScaleInt64ToDouble(double* out, const int64_t* in, int32_t count, double scale) noexcept
{
    ConvertScale(out, in, count, scale);
}
void scaleRampConvertInt32ToFloat(float* out, const int32_t* in, int32_t count, int32_t gain, int32_t step) noexcept
{
    ScaleRamp(out, in, count, gain, step);
}
void scaleRampConvertInt32ToDouble(double* out, const int32_t* in, int32_t count, int32_t gain, int32_t step) noexcept
{
    ScaleRamp(out, in, count, gain, step);
}
void scaleRampConvertInt64ToFloat(float* out, const int64_t* in, int32_t count, int64_t gain, int64_t step) noexcept
{
    ScaleRamp(out, in, count, gain, step);
}
void scaleRampConvertInt64ToDouble(double* out, const int64_t* in, int32_t count, int64_t gain, int64_t step) noexcept
{
    ScaleRamp(out, in, count, gain, step);
}
void splitIntegerFractionInt64(int32_t* whole, int64_t* rest, const int64_t* in, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        const int64_t x = in[i];
        const int32_t w = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(x)));
        whole[i] = w;
        rest[i] = static_cast<int64_t>(static_cast<uint64_t>(x) - static_cast<uint64_t>(static_cast<int64_t>(w)));
    }
}
} // namespace ze::tier::ZE_TIER
