// The tables of the polyphase rate-change kernels.
#include "kernels/ZeRateChangeKernels.h"

#include <algorithm>
#include <numeric>

namespace
{
double Tap(const double* h, int32_t length, int64_t t) noexcept
{
    return t >= 0 && t < length ? h[t] : 0.0;
}
} // namespace

ZeInterpolationShape InterpolationRowsShape(int32_t length, int32_t factor) noexcept
{
    ZeInterpolationShape shape;
    if (length <= 0 || factor <= 0)
        return shape;
    // Output j = 4g + l takes input m = (4g + 3) / factor - i with tap j - m factor; the pattern of
    // group g repeats every factor / gcd(factor, 4) groups.
    shape.types = factor / std::gcd(factor, 4);
    for (int32_t c = 0; c < shape.types; ++c)
    {
        const int32_t top = (4 * c + 3) / factor;
        for (int32_t i = 0; i <= (length + 3) / factor + 1; ++i)
            for (int32_t l = 0; l < 4; ++l)
            {
                const int64_t t = 4 * c + l - static_cast<int64_t>(top - i) * factor;
                if (t >= 0 && t < length)
                    shape.taps = std::max(shape.taps, i + 1);
            }
    }
    return shape;
}

void BuildInterpolationRows(const double* h, int32_t length, int32_t factor, double gain, double* rows) noexcept
{
    const ZeInterpolationShape shape = InterpolationRowsShape(length, factor);
    for (int32_t c = 0; c < shape.types; ++c)
    {
        const int32_t top = (4 * c + 3) / factor;
        for (int32_t i = 0; i < shape.taps; ++i)
            for (int32_t l = 0; l < 4; ++l)
                rows[(static_cast<size_t>(c) * shape.taps + i) * 4 + l] =
                    gain * Tap(h, length, 4 * c + l - static_cast<int64_t>(top - i) * factor);
    }
}

int32_t DecimationRowCount(int32_t length, int32_t factor) noexcept
{
    return length + 3 * factor;
}

void BuildDecimationRows(const double* h, int32_t length, int32_t factor, double* rows) noexcept
{
    const int32_t count = DecimationRowCount(length, factor);
    for (int32_t i = 0; i < count; ++i)
        for (int32_t l = 0; l < 4; ++l)
            rows[static_cast<size_t>(i) * 4 + l] = Tap(h, length, i - static_cast<int64_t>(3 - l) * factor);
}

void BuildAllPolePairTable(double* table, double a1, double a2, double b1, double b2) noexcept
{
    using Real = long double;
    const Real p = a1, q = a2, r = b1, s = b2;
    const Real A[5] = {0, p + r, q + s - p * r, -(p * s + q * r), -(q * s)};
    // e: the impulse response; m[l][k]: the weight of y[n - k] (k = 1..4) in y[n + l].
    Real e[4] = {1, A[1], 0, 0};
    e[2] = A[1] * e[1] + A[2];
    e[3] = A[1] * e[2] + A[2] * e[1] + A[3];
    Real m[4][5] = {};
    for (int32_t l = 0; l < 4; ++l)
        for (int32_t k = 1; k <= 4; ++k)
        {
            Real v = k + l <= 4 ? A[k + l] : 0;
            for (int32_t j = 1; j <= l; ++j)
                v += A[j] * m[l - j][k];
            m[l][k] = v;
        }
    std::fill(table, table + kZeAllPolePairStride, 0.0);
    for (int32_t c = 0; c < 4; ++c)
        for (int32_t l = c; l < 4; ++l)
            table[4 * c + l] = static_cast<double>(e[l - c]);
    for (int32_t k = 1; k <= 4; ++k)
        for (int32_t l = 0; l < 4; ++l)
            table[16 + 4 * (k - 1) + l] = static_cast<double>(m[l][k]);
    for (int32_t k = 1; k <= 4; ++k)
        table[31 + k] = static_cast<double>(A[k]);
}
