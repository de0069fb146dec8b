// Scale, offset, clamp and threshold replacement, once per kernel tier.
#include "kernels/ZeKernelLanes.inl"
#include "kernels/ZeMapKernels.h"

namespace ze::tier::ZE_TIER
{
namespace
{
template <class T> void ScaleOffset(T* out, const T* in, int32_t count, T scale, T offset) noexcept
{
    MapLanes(
        out, count, [=](auto x) { return Fma(As<decltype(x)>(scale), x, As<decltype(x)>(offset)); }, in);
}

template <class T> void OffsetScale(T* out, const T* in, int32_t count, T offset, T scale) noexcept
{
    MapLanes(
        out, count, [=](auto x) { return (x + offset) * scale; }, in);
}

/// The upper bound first (a NaN x takes it), then the lower.
template <class V> ZE_LANE_INLINE V Clamp(V x, V lower, V upper) noexcept
{
    const V y = x < upper ? x : upper;
    return y < lower ? lower : y;
}

template <class T>
void OffsetScaleClamp(T* out, const T* in, int32_t count, T offset, T scale, T lower, T upper) noexcept
{
    MapLanes(
        out, count,
        [=](auto x)
        {
            using V = decltype(x);
            return Clamp<V>((x + offset) * scale, As<V>(lower), As<V>(upper));
        },
        in);
}

template <class T> void ClampArray(T* out, const T* in, int32_t count, T lower, T upper) noexcept
{
    MapLanes(
        out, count, [=](auto x) { return Clamp<decltype(x)>(x, As<decltype(x)>(lower), As<decltype(x)>(upper)); }, in);
}

template <class T> void ClampSymmetric(T* out, const T* in, int32_t count, T limit) noexcept
{
    ClampArray(out, in, count, -limit, limit);
}

template <class T> void ClampToLimits(T* out, const T* in, int32_t count, const T* limits) noexcept
{
    MapLanes(
        out, count,
        [](auto x, auto limit)
        {
            const auto y = x < limit ? x : limit;
            return y > -limit ? y : -limit;
        },
        in, limits);
}

template <class T> void ZeroBelow(T* out, const T* in, int32_t count, T threshold) noexcept
{
    MapLanes(
        out, count, [=](auto x) { return x < threshold ? As<decltype(x)>(T(0)) : x; }, in);
}

template <class T> void ReplaceSmall(T* out, const T* in, int32_t count, T threshold, T replacement) noexcept
{
    MapLanes(
        out, count, [=](auto x) { return Abs(x) < threshold ? As<decltype(x)>(replacement) : x; }, in);
}

template <class T> void ReplaceSmallInPlace(T* data, int32_t count, T threshold, T replacement) noexcept
{
    MapLanes(
        data, count, [=](auto x) { return threshold <= Abs(x) ? x : As<decltype(x)>(replacement); }, data);
}
} // namespace

void scaleOffsetFloat(float* out, const float* in, int32_t count, float scale, float offset) noexcept
{
    ScaleOffset(out, in, count, scale, offset);
}
void scaleOffsetDouble(double* out, const double* in, int32_t count, double scale, double offset) noexcept
{
    ScaleOffset(out, in, count, scale, offset);
}
void offsetScaleFloat(float* out, const float* in, int32_t count, float offset, float scale) noexcept
{
    OffsetScale(out, in, count, offset, scale);
}
void offsetScaleDouble(double* out, const double* in, int32_t count, double offset, double scale) noexcept
{
    OffsetScale(out, in, count, offset, scale);
}
void offsetScaleClampFloat(float* out, const float* in, int32_t count, float offset, float scale, float lower,
                           float upper) noexcept
{
    OffsetScaleClamp(out, in, count, offset, scale, lower, upper);
}
void offsetScaleClampDouble(double* out, const double* in, int32_t count, double offset, double scale, double lower,
                            double upper) noexcept
{
    OffsetScaleClamp(out, in, count, offset, scale, lower, upper);
}
void clampFloat(float* out, const float* in, int32_t count, float lower, float upper) noexcept
{
    ClampArray(out, in, count, lower, upper);
}
void clampDouble(double* out, const double* in, int32_t count, double lower, double upper) noexcept
{
    ClampArray(out, in, count, lower, upper);
}
void clampSymmetricFloat(float* out, const float* in, int32_t count, float limit) noexcept
{
    ClampSymmetric(out, in, count, limit);
}
void clampSymmetricDouble(double* out, const double* in, int32_t count, double limit) noexcept
{
    ClampSymmetric(out, in, count, limit);
}
void clampToLimitsFloat(float* out, const float* in, int32_t count, const float* limits) noexcept
{
    ClampToLimits(out, in, count, limits);
}
void clampToLimitsDouble(double* out, const double* in, int32_t count, const double* limits) noexcept
{
    ClampToLimits(out, in, count, limits);
}
void zeroBelowFloat(float* out, const float* in, int32_t count, float threshold) noexcept
{
    ZeroBelow(out, in, count, threshold);
}
void zeroBelowDouble(double* out, const double* in, int32_t count, double threshold) noexcept
{
    ZeroBelow(out, in, count, threshold);
}
void replaceSmallFloat(float* out, const float* in, int32_t count, float threshold, float replacement) noexcept
{
    ReplaceSmall(out, in, count, threshold, replacement);
}
void replaceSmallDouble(double* out, const double* in, int32_t count, double threshold, double replacement) noexcept
{
    ReplaceSmall(out, in, count, threshold, replacement);
}
void replaceSmallInPlaceFloat(float* data, int32_t count, float threshold, float replacement) noexcept
{
    ReplaceSmallInPlace(data, count, threshold, replacement);
}
void replaceSmallInPlaceDouble(double* data, int32_t count, double threshold, double replacement) noexcept
{
    ReplaceSmallInPlace(data, count, threshold, replacement);
}
} // namespace ze::tier::ZE_TIER
