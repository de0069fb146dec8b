// Two-input mixes, once per kernel tier.
#include "kernels/ZeKernelLanes.inl"
#include "kernels/ZeMixKernels.h"

namespace ze::tier::ZE_TIER
{
namespace
{
template <class T> void Mix(T* out, const T* in1, const T* in2, int32_t count, T gain1, T gain2) noexcept
{
    MapLanes(
        out, count,
        [=](auto a, auto b)
        {
            using V = decltype(a);
            return Fma(As<V>(gain1), a, gain2 * b);
        },
        in1, in2);
}

template <class T> void MixAdd(T* acc, const T* in1, const T* in2, int32_t count, T gain1, T gain2) noexcept
{
    MapLanes(
        acc, count,
        [=](auto a, auto b, auto c)
        {
            using V = decltype(a);
            return Fma(As<V>(gain1), a, gain2 * b) + c;
        },
        in1, in2, static_cast<const T*>(acc));
}

template <class T>
void MixWithGainArrays(T* out, const T* in1, const T* in2, int32_t count, const T* gains1, const T* gains2) noexcept
{
    MapLanes(
        out, count, [](auto a, auto b, auto g1, auto g2) { return Fma(g1, a, g2 * b); }, in1, in2, gains1, gains2);
}
} // namespace

void mixFloat(float* out, const float* in1, const float* in2, int32_t count, float gain1, float gain2) noexcept
{
    Mix(out, in1, in2, count, gain1, gain2);
}
void mixDouble(double* out, const double* in1, const double* in2, int32_t count, double gain1, double gain2) noexcept
{
    Mix(out, in1, in2, count, gain1, gain2);
}
void mixInPlaceFloat(float* io, const float* in, int32_t count, float gainIo, float gainIn) noexcept
{
    Mix(io, io, in, count, gainIo, gainIn);
}
void mixInPlaceDouble(double* io, const double* in, int32_t count, double gainIo, double gainIn) noexcept
{
    Mix(io, io, in, count, gainIo, gainIn);
}
void mixAddFloat(float* acc, const float* in1, const float* in2, int32_t count, float gain1, float gain2) noexcept
{
    MixAdd(acc, in1, in2, count, gain1, gain2);
}
void mixAddDouble(double* acc, const double* in1, const double* in2, int32_t count, double gain1, double gain2) noexcept
{
    MixAdd(acc, in1, in2, count, gain1, gain2);
}
void mixWithGainArraysFloat(float* out, const float* in1, const float* in2, int32_t count, const float* gains1,
                            const float* gains2) noexcept
{
    MixWithGainArrays(out, in1, in2, count, gains1, gains2);
}
void mixWithGainArraysDouble(double* out, const double* in1, const double* in2, int32_t count, const double* gains1,
                             const double* gains2) noexcept
{
    MixWithGainArrays(out, in1, in2, count, gains1, gains2);
}
void mixWithGainArraysInPlaceFloat(float* io, const float* in, int32_t count, const float* gainsIo,
                                   const float* gainsIn) noexcept
{
    MixWithGainArrays(io, io, in, count, gainsIo, gainsIn);
}
void mixWithGainArraysInPlaceDouble(double* io, const double* in, int32_t count, const double* gainsIo,
                                    const double* gainsIn) noexcept
{
    MixWithGainArrays(io, io, in, count, gainsIo, gainsIn);
}
} // namespace ze::tier::ZE_TIER
