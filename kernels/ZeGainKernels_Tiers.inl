// Gain ramps, scaled accumulation and dual outputs, once per kernel tier.
#include "kernels/ZeGainKernels.h"
#include "kernels/ZeKernelLanes.inl"

namespace ze::tier::ZE_TIER
{
namespace
{
template <class T, class Next> double GainRamp(T* out, const T* in, int32_t count, double g, Next next) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        out[i] = static_cast<T>(g) * in[i];
        g = next(g);
    }
    return g;
}

ZE_LANE_INLINE double ClampedStep(double g, double step) noexcept
{
    const double s = g + step;
    const double y = s < 1.0 ? s : 1.0;
    return y < 0.0 ? 0.0 : y;
}

template <class T> void AddGainRamp(T* acc, const T* in, int32_t count, double g, double step) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        const T product = static_cast<T>(g) * in[i];
        acc[i] = product + acc[i];
        g = g + step;
    }
}

template <class T>
void ScaleOffsetRamp(T* out, const T* in, int32_t count, double g, double gainStep, double o,
                     double offsetStep) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        out[i] = static_cast<T>(static_cast<double>(in[i]) * g + o);
        g = g + gainStep;
        o = o + offsetStep;
    }
}

template <class T> void AddRampInPlace(T* data, int32_t count, T r, T step) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        data[i] = r + data[i];
        r = r + step;
    }
}

/// Two accumulators fed one product each element: whole vectors add the rounded product,
/// the elements after them fuse the product into each sum. Both sums of an element are formed
/// before either is stored, so an input may be the very same array as either accumulator.
template <class T, class Product>
ZE_LANE_INLINE void AddToTwo(T* acc1, T* acc2, int32_t count, Product product) noexcept
{
    int32_t i = 0;
    for (; i + kLanes<T> <= count; i += kLanes<T>)
    {
        const Vec<T> p = product(i, Vec<T>{});
        Store(acc1 + i, Load(acc1 + i) + p);
        Store(acc2 + i, Load(acc2 + i) + p);
    }
    for (; i < count; ++i)
    {
        const T sum1 = product(i, acc1[i]);
        const T sum2 = product(i, acc2[i]);
        acc1[i] = sum1;
        acc2[i] = sum2;
    }
}
} // namespace

double applyGainRampFloat(float* out, const float* in, int32_t count, double gain, double step) noexcept
{
    return GainRamp(out, in, count, gain, [=](double g) { return g + step; });
}
double applyGainRampDouble(double* out, const double* in, int32_t count, double gain, double step) noexcept
{
    return GainRamp(out, in, count, gain, [=](double g) { return g + step; });
}
double applyGainRampClampedFloat(float* out, const float* in, int32_t count, double gain, double step) noexcept
{
    return GainRamp(out, in, count, gain, [=](double g) { return ClampedStep(g, step); });
}
double applyGainRampClampedDouble(double* out, const double* in, int32_t count, double gain, double step) noexcept
{
    return GainRamp(out, in, count, gain, [=](double g) { return ClampedStep(g, step); });
}
double applyGainGeometricFloat(float* out, const float* in, int32_t count, double gain, double ratio) noexcept
{
    return GainRamp(out, in, count, gain, [=](double g) { return g * ratio; });
}
double applyGainGeometricDouble(double* out, const double* in, int32_t count, double gain, double ratio) noexcept
{
    return GainRamp(out, in, count, gain, [=](double g) { return g * ratio; });
}
void addGainRampFloat(float* acc, const float* in, int32_t count, double gain, double step) noexcept
{
    AddGainRamp(acc, in, count, gain, step);
}
void addGainRampDouble(double* acc, const double* in, int32_t count, double gain, double step) noexcept
{
    AddGainRamp(acc, in, count, gain, step);
}
void addScaledFloat(float* acc, const float* in, int32_t count, float gain) noexcept
{
    MapLanes(
        acc, count, [=](auto a, auto x) { return Fma(As<decltype(x)>(gain), x, a); }, acc, in);
}
void addScaledDouble(double* acc, const double* in, int32_t count, double gain) noexcept
{
    MapLanes(
        acc, count, [=](auto a, auto x) { return Fma(As<decltype(x)>(gain), x, a); }, acc, in);
}
void scaleOffsetRampFloat(float* out, const float* in, int32_t count, double gain, double gainStep, double offset,
                          double offsetStep) noexcept
{
    ScaleOffsetRamp(out, in, count, gain, gainStep, offset, offsetStep);
}
void scaleOffsetRampDouble(double* out, const double* in, int32_t count, double gain, double gainStep, double offset,
                           double offsetStep) noexcept
{
    ScaleOffsetRamp(out, in, count, gain, gainStep, offset, offsetStep);
}
void addRampInPlaceFloat(float* data, int32_t count, float start, float step) noexcept
{
    AddRampInPlace(data, count, start, step);
}
void addRampInPlaceDouble(double* data, int32_t count, double start, double step) noexcept
{
    AddRampInPlace(data, count, start, step);
}
void subtractFromScalarFloat(float* out, const float* in, int32_t count, float value) noexcept
{
    MapLanes(
        out, count, [=](auto x) { return value - x; }, in);
}
void subtractFromScalarDouble(double* out, const double* in, int32_t count, double value) noexcept
{
    MapLanes(
        out, count, [=](auto x) { return value - x; }, in);
}
void scaleToTwoFloat(float* out1, float* out2, const float* in, int32_t count, float gain) noexcept
{
    // out2 first from in, then out1 from out2: in may be either output.
    MapLanes(
        out2, count, [=](auto x) { return gain * x; }, in);
    MapLanes(
        out1, count, [](auto x) { return x; }, static_cast<const float*>(out2));
}
void scaleToTwoDouble(double* out1, double* out2, const double* in, int32_t count, double gain) noexcept
{
    MapLanes(
        out2, count, [=](auto x) { return gain * x; }, in);
    MapLanes(
        out1, count, [](auto x) { return x; }, static_cast<const double*>(out2));
}
void addScaledToTwoFloat(float* acc1, float* acc2, const float* in, int32_t count, float gain) noexcept
{
    AddToTwo(acc1, acc2, count,
             [=](int32_t i, auto a)
             {
                 using V = decltype(a);
                 if constexpr (sizeof(V) == sizeof(float))
                     return Fma(gain, in[i], a);
                 else
                     return gain * Load(in + i);
             });
}
void addScaledToTwoDouble(double* acc1, double* acc2, const double* in, int32_t count, double gain) noexcept
{
    AddToTwo(acc1, acc2, count,
             [=](int32_t i, auto a)
             {
                 using V = decltype(a);
                 if constexpr (sizeof(V) == sizeof(double))
                     return Fma(gain, in[i], a);
                 else
                     return gain * Load(in + i);
             });
}
void multiplyToTwoFloat(float* out1, float* out2, const float* in1, const float* in2, int32_t count) noexcept
{
    MapLanes(
        out2, count, [](auto a, auto b) { return a * b; }, in1, in2);
    MapLanes(
        out1, count, [](auto x) { return x; }, static_cast<const float*>(out2));
}
void multiplyToTwoDouble(double* out1, double* out2, const double* in1, const double* in2, int32_t count) noexcept
{
    MapLanes(
        out2, count, [](auto a, auto b) { return a * b; }, in1, in2);
    MapLanes(
        out1, count, [](auto x) { return x; }, static_cast<const double*>(out2));
}
void addProductToTwoFloat(float* acc1, float* acc2, const float* in1, const float* in2, int32_t count) noexcept
{
    AddToTwo(acc1, acc2, count,
             [=](int32_t i, auto a)
             {
                 using V = decltype(a);
                 if constexpr (sizeof(V) == sizeof(float))
                     return Fma(in1[i], in2[i], a);
                 else
                     return Load(in1 + i) * Load(in2 + i);
             });
}
void addProductToTwoDouble(double* acc1, double* acc2, const double* in1, const double* in2, int32_t count) noexcept
{
    AddToTwo(acc1, acc2, count,
             [=](int32_t i, auto a)
             {
                 using V = decltype(a);
                 if constexpr (sizeof(V) == sizeof(double))
                     return Fma(in1[i], in2[i], a);
                 else
                     return Load(in1 + i) * Load(in2 + i);
             });
}
} // namespace ze::tier::ZE_TIER
