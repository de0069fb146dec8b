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

void BuildAllPoleTable(const long double* feedback, int32_t count, int32_t order, double* table) noexcept
{
    using Real = long double;
    std::fill(table, table + AllPoleTableSize(order), 0.0);
    Real A[21] = {};
    for (int32_t r = 1; r <= std::min(count, order); ++r)
        A[r] = feedback[r - 1];
    // e: the impulse response; m[l][r]: the weight of y[n - r] in y[n + l] (through y[n] .. y[n + l - 1]).
    Real e[4] = {1, 0, 0, 0};
    for (int32_t l = 1; l < 4; ++l)
        for (int32_t j = 1; j <= l; ++j)
            e[l] += A[j] * e[l - j];
    Real m[4][21] = {};
    for (int32_t l = 0; l < 4; ++l)
        for (int32_t r = 1; r <= order; ++r)
        {
            Real v = r + l <= order ? A[r + l] : 0;
            for (int32_t j = 1; j <= l; ++j)
                v += A[j] * m[l - j][r];
            m[l][r] = v;
        }
    for (int32_t c = 0; c < 4; ++c)
        for (int32_t l = c; l < 4; ++l)
            table[4 * c + l] = static_cast<double>(e[l - c]);
    for (int32_t r = 1; r <= order; ++r)
        for (int32_t l = 0; l < 4; ++l)
            table[16 + 4 * (r - 1) + l] = static_cast<double>(m[l][r]);
    for (int32_t r = 1; r <= order; ++r)
        table[16 + 4 * order + r - 1] = static_cast<double>(A[r]);
}
