// Powers, roots and sums of squares, once per kernel tier.
#include "kernels/ZeKernelLanes.inl"
#include "kernels/ZePowerKernels.h"

namespace ze::tier::ZE_TIER
{
namespace
{
template <class T> void Cube(T* out, const T* in, int32_t count) noexcept
{
    MapLanes(
        out, count, [](auto x) { return (x * x) * x; }, in);
}

template <class T> void RaiseToFourth(T* out, const T* in, int32_t count) noexcept
{
    // The leading whole groups of 32 floats (16 doubles) multiply step by step.
    constexpr int32_t kGroup = 4 * kLanes<T>;
    const int32_t grouped = count - count % kGroup;
    MapLanes(
        out, grouped, [](auto x) { return ((x * x) * x) * x; }, in);
    MapLanes(
        out + grouped, count - grouped,
        [](auto x)
        {
            const auto s = x * x;
            return s * s;
        },
        in + grouped);
}

template <class T> void SumSquares(T* out, const T* const* inputs, int32_t channels, int32_t len) noexcept
{
    if (len <= 0)
        return;
    if (channels == 1)
    {
        MapLanes(
            out, len, [](auto x) { return x * x; }, inputs[0]);
        return;
    }
    if (channels == 2)
    {
        int32_t start = 0;
        if constexpr (sizeof(T) == 8)
        {
            // The double kernel fuses the first channel's square in its leading whole groups of four.
            start = len - len % 4;
            MapLanes(
                out, start, [](auto x0, auto x1) { return Fma(x0, x0, x1 * x1); }, inputs[0], inputs[1]);
        }
        MapLanes(
            out + start, len - start, [](auto x0, auto x1) { return Fma(x1, x1, x0 * x0); }, inputs[0] + start,
            inputs[1] + start);
        return;
    }
    // Whole arrays per channel: the first squared into out, then every further square added.
    MapLanes(
        out, len, [](auto x) { return x * x; }, inputs[0]);
    for (int32_t k = 1; k < channels; ++k)
        MapLanes(
            out, len, [](auto acc, auto x) { return acc + x * x; }, static_cast<const T*>(out), inputs[k]);
}

template <class T> void SumSquaresScaled(T* out, const T* const* inputs, int32_t channels, int32_t len, T gain) noexcept
{
    if (len <= 0)
        return;
    if (channels == 1 || channels == 2)
    {
        SumSquares(out, inputs, channels, len);
        MapLanes(
            out, len, [=](auto s) { return s * gain; }, static_cast<const T*>(out));
        return;
    }
    SumSquares(out, inputs, channels, len);
    if (gain == T(1))
        return;
    if (gain == T(0))
    {
        for (int32_t i = 0; i < len; ++i)
            out[i] = T(0);
        return;
    }
    MapLanes(
        out, len, [=](auto s) { return s * gain; }, static_cast<const T*>(out));
}

template <class T> void SqrtSigned(T* out, const T* in, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        const T x = in[i];
        out[i] = x >= T(0) ? Sqrt(x) : FlipSign(Sqrt(FlipSign(x)));
    }
}

template <class T> void SqrtNonNegative(T* out, const T* in, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        const T x = in[i];
        out[i] = x > T(0) ? Sqrt(x) : T(0);
    }
}
} // namespace

void cubeFloat(float* out, const float* in, int32_t count) noexcept
{
    Cube(out, in, count);
}
void cubeDouble(double* out, const double* in, int32_t count) noexcept
{
    Cube(out, in, count);
}
void raiseToFourthFloat(float* out, const float* in, int32_t count) noexcept
{
    RaiseToFourth(out, in, count);
}
void raiseToFourthDouble(double* out, const double* in, int32_t count) noexcept
{
    RaiseToFourth(out, in, count);
}
void sumSquaresFloat(float* out, const float* const* inputs, int32_t channels, int32_t len) noexcept
{
    SumSquares(out, inputs, channels, len);
}
void sumSquaresDouble(double* out, const double* const* inputs, int32_t channels, int32_t len) noexcept
{
    SumSquares(out, inputs, channels, len);
}
void sumSquaresScaledFloat(float* out, const float* const* inputs, int32_t channels, int32_t len, float gain) noexcept
{
    SumSquaresScaled(out, inputs, channels, len, gain);
}
void sumSquaresScaledDouble(double* out, const double* const* inputs, int32_t channels, int32_t len,
                            double gain) noexcept
{
    SumSquaresScaled(out, inputs, channels, len, gain);
}
void sqrtSignedFloat(float* out, const float* in, int32_t count) noexcept
{
    SqrtSigned(out, in, count);
}
void sqrtSignedDouble(double* out, const double* in, int32_t count) noexcept
{
    SqrtSigned(out, in, count);
}
void sqrtNonNegativeFloat(float* out, const float* in, int32_t count) noexcept
{
    SqrtNonNegative(out, in, count);
}
void sqrtNonNegativeDouble(double* out, const double* in, int32_t count) noexcept
{
    SqrtNonNegative(out, in, count);
}
} // namespace ze::tier::ZE_TIER
