// Accumulation and scaling across float, double and integer arrays, once per kernel tier.
#include "kernels/ZeKernelLanes.inl"
#include "kernels/ZePrecisionKernels.h"

namespace ze::tier::ZE_TIER
{
namespace
{
template <class Acc, class In> ZE_LANE_INLINE void Add(Acc* acc, const In* in, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        acc[i] = static_cast<Acc>(in[i]) + acc[i];
}
template <class Acc, class In> ZE_LANE_INLINE void Subtract(Acc* acc, const In* in, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        acc[i] = acc[i] - static_cast<Acc>(in[i]);
}
/// out[i] = Out(scale·in[i]), the product in the precision of In.
template <class Out, class In>
ZE_LANE_INLINE void ScaleConvert(Out* out, const In* in, int32_t count, In scale) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = static_cast<Out>(scale * in[i]);
}
/// out[i] = Out(in[i])·scale, the product in the precision of Out.
template <class Out, class In>
ZE_LANE_INLINE void ConvertScale(Out* out, const In* in, int32_t count, Out scale) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = static_cast<Out>(in[i]) * scale;
}

ZE_LANE_INLINE int64_t TruncInt64(float x) noexcept
{
    return _mm_cvttss_si64(_mm_set_ss(x));
}
ZE_LANE_INLINE int64_t TruncInt64(double x) noexcept
{
    return _mm_cvttsd_si64(_mm_set_sd(x));
}

template <class Out, class In> ZE_LANE_INLINE void ToInteger(Out* out, const In* in, int32_t count, In scale) noexcept
{
    int32_t i = 0;
    if constexpr (sizeof(In) == 4 && sizeof(Out) == 4)
        for (; i + 8 <= count; i += 8)
        {
            const Int32x8 w = TruncInt32(scale * Load(in + i));
            __builtin_memcpy(out + i, &w, sizeof(w));
        }
    for (; i < count; ++i)
    {
        const In x = scale * in[i];
        if constexpr (sizeof(Out) == 8)
            out[i] = TruncInt64(x);
        else
            out[i] = static_cast<Out>(TruncInt32(x)); // int16: the low 16 bits
    }
}

template <class T>
ZE_LANE_INLINE void SplitIntegerFraction(int32_t* whole, T* fraction, const T* in, int32_t count) noexcept
{
    int32_t i = 0;
    if constexpr (sizeof(T) == 4)
        for (; i + 8 <= count; i += 8)
        {
            const Vec<float> x = Load(in + i);
            const Int32x8 w = TruncInt32(x);
            __builtin_memcpy(whole + i, &w, sizeof(w));
            Store(fraction + i, x - __builtin_convertvector(w, Vec<float>));
        }
    for (; i < count; ++i)
    {
        const T x = in[i];
        const int32_t w = TruncInt32(x);
        whole[i] = w;
        fraction[i] = x - static_cast<T>(w);
    }
}
} // namespace

void addToFloat(float* acc, const float* in, int32_t count) noexcept
{
    Add(acc, in, count);
}
void addFloatToDouble(double* acc, const float* in, int32_t count) noexcept
{
    Add(acc, in, count);
}
void addDoubleToFloat(float* acc, const double* in, int32_t count) noexcept
{
    Add(acc, in, count);
}
void addToDouble(double* acc, const double* in, int32_t count) noexcept
{
    Add(acc, in, count);
}
void subtractFromFloat(float* acc, const float* in, int32_t count) noexcept
{
    Subtract(acc, in, count);
}
void subtractFloatFromDouble(double* acc, const float* in, int32_t count) noexcept
{
    Subtract(acc, in, count);
}
void subtractDoubleFromFloat(float* acc, const double* in, int32_t count) noexcept
{
    Subtract(acc, in, count);
}
void subtractFromDouble(double* acc, const double* in, int32_t count) noexcept
{
    Subtract(acc, in, count);
}

void scaleConvertFloatToFloat(float* out, const float* in, int32_t count, float scale) noexcept
{
    ScaleConvert(out, in, count, scale);
}
void convertScaleFloatToFloat(float* out, const float* in, int32_t count, float scale) noexcept
{
    ConvertScale(out, in, count, scale);
}
void scaleConvertFloatToDouble(double* out, const float* in, int32_t count, float scale) noexcept
{
    ScaleConvert(out, in, count, scale);
}
void convertScaleFloatToDouble(double* out, const float* in, int32_t count, double scale) noexcept
{
    ConvertScale(out, in, count, scale);
}
void scaleConvertDoubleToFloat(float* out, const double* in, int32_t count, double scale) noexcept
{
    ScaleConvert(out, in, count, scale);
}
void convertScaleDoubleToFloat(float* out, const double* in, int32_t count, float scale) noexcept
{
    ConvertScale(out, in, count, scale);
}
void scaleConvertDoubleToDouble(double* out, const double* in, int32_t count, double scale) noexcept
{
    ScaleConvert(out, in, count, scale);
}
void convertScaleDoubleToDouble(double* out, const double* in, int32_t count, double scale) noexcept
{
    ConvertScale(out, in, count, scale);
}

void scaleConvertFloatToInt16(int16_t* out, const float* in, int32_t count, float scale) noexcept
{
    ToInteger(out, in, count, scale);
}
void scaleConvertFloatToInt32(int32_t* out, const float* in, int32_t count, float scale) noexcept
{
    ToInteger(out, in, count, scale);
}
void scaleConvertFloatToInt64(int64_t* out, const float* in, int32_t count, float scale) noexcept
{
    ToInteger(out, in, count, scale);
}
void scaleConvertDoubleToInt16(int16_t* out, const double* in, int32_t count, double scale) noexcept
{
    ToInteger(out, in, count, scale);
}
void scaleConvertDoubleToInt32(int32_t* out, const double* in, int32_t count, double scale) noexcept
{
    ToInteger(out, in, count, scale);
}
void scaleConvertDoubleToInt64(int64_t* out, const double* in, int32_t count, double scale) noexcept
{
    ToInteger(out, in, count, scale);
}
void convertFloatToInt64(int64_t* out, const float* in, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = TruncInt64(in[i]);
}
void convertDoubleToInt64(int64_t* out, const double* in, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = TruncInt64(in[i]);
}
void splitIntegerFractionFloat(int32_t* whole, float* fraction, const float* in, int32_t count) noexcept
{
    SplitIntegerFraction(whole, fraction, in, count);
}
void splitIntegerFractionDouble(int32_t* whole, double* fraction, const double* in, int32_t count) noexcept
{
    SplitIntegerFraction(whole, fraction, in, count);
}
} // namespace ze::tier::ZE_TIER
