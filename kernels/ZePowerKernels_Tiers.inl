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

/// The constants of e^x in T: its limits, the split of ln 2, the bits of a power of two and the
/// Taylor coefficients 1/n! from the highest degree down to 1/1!.
template <class T> struct ExponentialOf;
template <> struct ExponentialOf<float>
{
    using Bits = int32_t;
    static constexpr float kLow = -104.0f, kHigh = 89.0f;
    static constexpr float kLog2E = 0x1.715476p0f, kLn2High = 0x1.62e43p-1f, kLn2Low = -0x1.05c610p-29f;
    static constexpr int32_t kBias = 127, kMantissaBits = 23;
    static constexpr float kRoundMagic = 0x1.8p23f;
    static constexpr int32_t kDegree = 7;
    static constexpr float kCoefficients[kDegree] = {1.0f / 5040.0f, 1.0f / 720.0f, 1.0f / 120.0f, 1.0f / 24.0f,
                                                     1.0f / 6.0f,    0.5f,          1.0f};
};
template <> struct ExponentialOf<double>
{
    using Bits = int64_t;
    static constexpr double kLow = -746.0, kHigh = 710.0;
    static constexpr double kLog2E = 0x1.71547652b82fep0, kLn2High = 0x1.62e42fefa39efp-1,
                            kLn2Low = 0x1.abc9e3b39803fp-56;
    static constexpr int64_t kBias = 1023, kMantissaBits = 52;
    static constexpr double kRoundMagic = 0x1.8p52;
    static constexpr int32_t kDegree = 13;
    static constexpr double kCoefficients[kDegree] = {1.0 / 6227020800.0,
                                                      1.0 / 479001600.0,
                                                      1.0 / 39916800.0,
                                                      1.0 / 3628800.0,
                                                      1.0 / 362880.0,
                                                      1.0 / 40320.0,
                                                      1.0 / 5040.0,
                                                      1.0 / 720.0,
                                                      1.0 / 120.0,
                                                      1.0 / 24.0,
                                                      1.0 / 6.0,
                                                      0.5,
                                                      1.0};
};

/// The integers of the same width as V (a lane vector or one value).
template <class T, class V> struct BitsOfLanes
{
    typedef typename ExponentialOf<T>::Bits Type __attribute__((vector_size(32)));
};
template <class T> struct BitsOfLanes<T, T>
{
    using Type = typename ExponentialOf<T>::Bits;
};

/// e^x for a lane vector V of T or for one T: the same operations, so a lane and a single element
/// agree bit for bit.
template <class T, class V> ZE_LANE_INLINE V Exponential(V x) noexcept
{
    using C = ExponentialOf<T>;
    using Bits = typename BitsOfLanes<T, V>::Type;
    // Comparisons that let a NaN through: it stays NaN to the end.
    x = x < As<V>(C::kLow) ? As<V>(C::kLow) : x;
    x = x > As<V>(C::kHigh) ? As<V>(C::kHigh) : x;
    const V k = Floor(x * As<V>(C::kLog2E) + As<V>(T(0.5)));
    V r = Fma(k, As<V>(-C::kLn2High), x);
    r = Fma(k, As<V>(-C::kLn2Low), r);
    V p = As<V>(C::kCoefficients[0]);
    for (int32_t j = 1; j < C::kDegree; ++j)
        p = Fma(p, r, As<V>(C::kCoefficients[j]));
    p = Fma(p, r, As<V>(T(1)));
    // 2^k as two factors 2^floor(k/2) and 2^(k - floor(k/2)), each a normal number over the whole
    // clamped range, so a denormal result is rounded once, by the last product.
    const V shifted = k + As<V>(C::kRoundMagic);
    const Bits n = __builtin_bit_cast(Bits, shifted) - __builtin_bit_cast(Bits, As<V>(C::kRoundMagic));
    const Bits half = n >> 1;
    const V first = __builtin_bit_cast(V, (half + C::kBias) << C::kMantissaBits);
    const V second = __builtin_bit_cast(V, (n - half + C::kBias) << C::kMantissaBits);
    return (p * first) * second;
}

template <class T> void ExponentialArray(T* out, const T* in, int32_t count) noexcept
{
    MapLanes(
        out, count, [](auto x) { return Exponential<T>(x); }, in);
}
} // namespace

void squareFloat(float* out, const float* in, int32_t count) noexcept
{
    MapLanes(
        out, count, [](auto x) { return x * x; }, in);
}
void sqrtFloat(float* out, const float* in, int32_t count) noexcept
{
    MapLanes(
        out, count, [](auto x) { return Sqrt(x); }, in);
}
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
void exponentialFloat(float* out, const float* in, int32_t count) noexcept
{
    ExponentialArray(out, in, count);
}
void exponentialDouble(double* out, const double* in, int32_t count) noexcept
{
    ExponentialArray(out, in, count);
}
} // namespace ze::tier::ZE_TIER
