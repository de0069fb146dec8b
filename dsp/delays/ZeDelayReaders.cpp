// The interpolating delay readers.
#include "dsp/delays/ZeDelayReaders.h"

#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;
} // namespace

float ReadDelayCubic(const float* ring, int32_t mask, int32_t position, double delay) noexcept
{
    const double d = delay + kDelayReaderTapsCubic / 2;
    const int32_t k = static_cast<int32_t>(std::floor(d));
    const double t = d - k;
    // y0 is the newer neighbour, y1 and y2 the two samples the read lies between, y3 the older one.
    const double y0 = ring[(position - k + 1) & mask];
    const double y1 = ring[(position - k) & mask];
    const double y2 = ring[(position - k - 1) & mask];
    const double y3 = ring[(position - k - 2) & mask];
    const double c1 = 0.5 * (y2 - y0);
    const double c2 = y0 - 2.5 * y1 + 2.0 * y2 - 0.5 * y3;
    const double c3 = 0.5 * (y3 - y0) + 1.5 * (y1 - y2);
    return static_cast<float>(((c3 * t + c2) * t + c1) * t + y1);
}

float ReadDelaySinc(const float* ring, int32_t mask, int32_t position, double delay) noexcept
{
    constexpr int32_t kHalf = 18;
    const double d = delay + kDelayReaderTapsSinc / 2;
    const int32_t k = static_cast<int32_t>(std::floor(d));
    const double t = d - k;
    if (t < 1e-12)
        return ring[(position - k) & mask];
    // sin(pi (j - t)) alternates in sign with j, so one sine serves every tap.
    const double s = std::sin(kPi * t);
    double sum = 0.0;
    for (int32_t j = -kHalf; j <= kHalf; ++j)
    {
        const double x = j - t;
        const double sinc = ((j & 1) != 0 ? s : -s) / (kPi * x);
        const double u = x / (kHalf + 1);
        const double w = 0.42 + 0.5 * std::cos(kPi * u) + 0.08 * std::cos(2 * kPi * u);
        sum += ring[(position - k - j) & mask] * sinc * w;
    }
    return static_cast<float>(sum);
}

float ReadDelayLinear(const float* ring, int32_t mask, int32_t position, double delay) noexcept
{
    const int32_t k = static_cast<int32_t>(std::floor(delay));
    const double t = delay - k;
    const double a = ring[(position - k) & mask];
    const double b = ring[(position - k - 1) & mask];
    return static_cast<float>(a + t * (b - a));
}
