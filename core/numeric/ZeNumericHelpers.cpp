// Small numeric helpers shared by the DSP blocks: linear resampling, block sizes, shape steps,
// distance powers.
#include "core/numeric/ZeNumericHelpers.h"

#include "core/containers/ZeArray.h"
#include "core/numeric/ZeBits.h"

#include <cmath>
#include <cstdlib>

namespace
{
// The largest power of two an int32 holds: block sizes beyond it are taken as it.
constexpr double kLargestBlock = 1073741824.0;
} // namespace

void ResampleLinearInPlace(float* values, int32_t oldCount, int32_t newCount) noexcept
{
    const int32_t n = oldCount;
    const int32_t m = newCount;
    if (m < 2 || n == m)
        return;
    if (n < m)
    {
        if (n <= 0)
            return;
        if (n == 1)
        {
            for (int32_t i = 1; i < m; ++i)
                values[i] = values[0];
            return;
        }
    }
    const double step = static_cast<double>(n - 1) / static_cast<double>(m - 1);
    auto interpolate = [&](int32_t i)
    {
        const double d = i * step;
        const int32_t k = static_cast<int32_t>(d);
        const double a = values[k];
        // k + 1 <= n - 1 for every i <= m - 2, so the neighbour is always a source value.
        const double b = values[k + 1];
        values[i] = static_cast<float>(a + (d - k) * (b - a));
    };
    if (n > m)
    {
        // Shrinking: k >= i, so ascending order reads only values not yet overwritten.
        for (int32_t i = 1; i <= m - 2; ++i)
            interpolate(i);
        values[m - 1] = values[n - 1];
    }
    else
    {
        // Growing: k <= i, so descending order reads only values not yet overwritten.
        values[m - 1] = values[n - 1];
        for (int32_t i = m - 2; i >= 1; --i)
            interpolate(i);
    }
}

int32_t ScaleBlockSizeToSampleRate(int32_t blockSize, double sampleRate) noexcept
{
    double scaled = std::nearbyint(static_cast<double>(blockSize) * sampleRate / 48000.0);
    if (std::isnan(scaled))
        scaled = 0;
    if (scaled > kLargestBlock)
        scaled = kLargestBlock;
    if (scaled < -kLargestBlock)
        scaled = -kLargestBlock;
    const int64_t a = static_cast<int64_t>(scaled);
    const int64_t b = a <= 2 ? a : static_cast<int64_t>(ZeRoundUpToPowerOfTwo64(static_cast<uint64_t>(a)));
    return static_cast<int32_t>(std::llabs(b - a) < std::llabs(b / 2 - a) ? b : b / 2);
}

void ResizeFloatArrayKeepingShape(ZeSmallArray<float, 8>& values, int32_t n)
{
    const int32_t old = values.Count();
    if (n == old)
        return;
    if (n > old)
    {
        values.Reserve(n);
        while (values.Count() < n)
            values.Add(0.0f);
        ResampleLinearInPlace(values.Items(), old, n);
        return;
    }
    if (n > 0)
        ResampleLinearInPlace(values.Items(), old, n);
    values.Truncate(n, false);
}

double ShapeStepCount(double x, bool round) noexcept
{
    const double c = 64.0 * x * x;
    if (round)
        return std::fmax(1.0, std::round(c));
    return std::fmax(0.5, c);
}

double ZeDistancePower(double d, double e) noexcept
{
    if (e == 1.0)
        return d;
    if (e == 2.0)
        return d * d;
    if (e == 3.0)
        return d * d * d;
    if (e == 4.0)
        return (d * d) * (d * d);
    if (e == 0.5)
        return std::sqrt(d);
    return std::pow(d, e);
}

int32_t ZeRoundIntoRange(double v, double low, double high) noexcept
{
    if (!(v <= high))
        v = high;
    if (v < low)
        v = low;
    return static_cast<int32_t>(std::nearbyint(v));
}
