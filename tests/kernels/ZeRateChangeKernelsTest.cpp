// Tests of the polyphase rate-change kernels: the all-pole recurrence against its plain form, the
// interpolating and decimating FIR halves against their direct sums, the polyphase peak against the plain
// sums, and tier agreement.
#include "kernels/ZeRateChangeKernels.h"

#include "tests/support/ZeKernelTiers.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <initializer_list>
#include <limits>
#include <random>
#include <vector>

namespace
{
using Real = long double;

// A stable second-order all-pole section: poles at radius r and angle a (y = v + c1 y1 + c2 y2).
void PolePair(std::mt19937& rng, double& c1, double& c2)
{
    std::uniform_real_distribution<double> radius(0.0, 0.95), angle(0.0, M_PI);
    const double r = radius(rng), a = angle(rng);
    c1 = 2 * r * std::cos(a);
    c2 = -r * r;
}

/// A stable all-pole filter of the given order from random sections; its feedback in extended precision.
struct Poles
{
    int32_t order = 0;
    std::vector<long double> feedback;
    std::vector<double> table;
};

Poles RandomPoles(std::mt19937& rng, int32_t order)
{
    std::vector<long double> d(1, 1);
    for (int32_t s = 0; s < order / 2; ++s)
    {
        double c1 = 0, c2 = 0;
        PolePair(rng, c1, c2);
        std::vector<long double> next(d.size() + 2, 0);
        for (size_t j = 0; j < d.size(); ++j)
        {
            next[j] += d[j];
            next[j + 1] -= d[j] * c1;
            next[j + 2] -= d[j] * c2;
        }
        d.swap(next);
    }
    Poles p;
    p.order = order;
    for (size_t j = 1; j < d.size(); ++j)
        p.feedback.push_back(-d[j]);
    p.table.resize(AllPoleTableSize(order));
    BuildAllPoleTable(p.feedback.data(), order, order, p.table.data());
    return p;
}

std::vector<double> Uniform(std::mt19937& rng, size_t n)
{
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<double> v(n);
    for (double& x : v)
        x = d(rng);
    return v;
}

struct InterpolationTable
{
    ZeInterpolationShape shape;
    std::vector<double> rows;
};

InterpolationTable Interpolation(const std::vector<double>& h, int32_t factor, double gain)
{
    InterpolationTable t;
    const int32_t length = static_cast<int32_t>(h.size());
    t.shape = InterpolationRowsShape(length, factor);
    t.rows.resize(static_cast<size_t>(t.shape.types) * t.shape.taps * 4);
    BuildInterpolationRows(h.data(), length, factor, gain, t.rows.data());
    return t;
}

std::vector<double> Decimation(const std::vector<double>& h, int32_t factor)
{
    const int32_t length = static_cast<int32_t>(h.size());
    std::vector<double> rows(static_cast<size_t>(DecimationRowCount(length, factor)) * 4);
    BuildDecimationRows(h.data(), length, factor, rows.data());
    return rows;
}

/// Runs body(rng, factor, h, n) for factors 1 to 8, FIRs of the given lengths and block lengths n.
template <class Body>
void ForEachCase(uint32_t seed, std::initializer_list<int32_t> lengths, std::initializer_list<int32_t> counts,
                 Body body)
{
    std::mt19937 rng(seed);
    for (int32_t factor = 1; factor <= 8; ++factor)
        for (int32_t length : lengths)
            for (int32_t n : counts)
            {
                SCOPED_TRACE(testing::Message() << "factor " << factor << ", length " << length << ", n " << n);
                body(rng, factor, Uniform(rng, length), n);
            }
}

} // namespace

TEST(ZeRateChangeKernelsTest, AllPoleFollowsItsRecurrence)
{
    std::mt19937 rng(5);
    for (int32_t order : {4, 8, 12, 16, 20})
        for (int32_t count : {1, 3, 4, 9, 64, 203})
        {
            SCOPED_TRACE(testing::Message() << "order " << order << ", count " << count);
            const Poles p = RandomPoles(rng, order);
            std::vector<double> x = Uniform(rng, order + count);
            std::vector<Real> expected(x.begin(), x.end());
            for (int32_t i = order; i < order + count; ++i)
                for (int32_t r = 1; r <= order; ++r)
                    expected[i] += p.feedback[r - 1] * expected[i - r];
            filterAllPoleDouble(p.table.data(), order, x.data() + order, count);
            // Poles near the unit circle give gains in the hundreds: the error is relative to the peak.
            Real peak = 1;
            for (Real v : expected)
                peak = std::max(peak, std::abs(v));
            for (int32_t i = 0; i < order + count; ++i)
                ASSERT_NEAR(x[i], static_cast<double>(expected[i]), 1e-12 * static_cast<double>(peak)) << i;
        }
}

TEST(ZeRateChangeKernelsTest, AllPoleTableHoldsTheRecurrence)
{
    // y[n] = v[n] + 0.5 y[n-1] - 0.25 y[n-2]: the impulse response 1, 0.5, 0 down the input columns,
    // the weights of y[n-1] in y[n .. n+3] down the first history column.
    const long double feedback[2] = {0.5L, -0.25L};
    double t[AllPoleTableSize(4)];
    BuildAllPoleTable(feedback, 2, 4, t);
    EXPECT_EQ(std::vector<double>(t, t + 8), (std::vector<double>{1, 0.5, 0, -0.125, 0, 1, 0.5, 0}));
    EXPECT_EQ(std::vector<double>(t + 16, t + 20), (std::vector<double>{0.5, 0, -0.125, -0.0625}));
    EXPECT_EQ(std::vector<double>(t + 32, t + 36), (std::vector<double>{0.5, -0.25, 0, 0}));
}

TEST(ZeRateChangeKernelsTest, BlocksSplitAtGroupsGiveTheSameBits)
{
    std::mt19937 rng(9);
    const Poles p = RandomPoles(rng, 20);
    const std::vector<double> x = Uniform(rng, 180);
    std::vector<double> whole = x, split = x;
    filterAllPoleDouble(p.table.data(), 20, whole.data() + 20, 160);
    filterAllPoleDouble(p.table.data(), 20, split.data() + 20, 44);
    filterAllPoleDouble(p.table.data(), 20, split.data() + 64, 116);
    EXPECT_EQ(whole, split);
}

TEST(ZeRateChangeKernelsTest, InterpolationIsTheSumOverTheStuffedInput)
{
    ForEachCase(3, {1, 5, 41, 161}, {1, 2, 5, 17, 64},
                [](std::mt19937& rng, int32_t factor, const std::vector<double>& h, int32_t n)
                {
                    const InterpolationTable t = Interpolation(h, factor, 1.5);
                    const int32_t history = t.shape.taps - 1, count = n * factor;
                    std::vector<double> input = Uniform(rng, history + n + 4);
                    std::fill(input.end() - 4, input.end(), 0.0);
                    std::vector<float> out(count + 3, 7.0f);
                    interpolateByRowsDouble(t.rows.data(), t.shape.types, t.shape.taps, factor, input.data() + history,
                                            out.data(), count);
                    for (int32_t j = 0; j < count; ++j)
                    {
                        Real sum = 0;
                        for (int32_t m = -history; m < n; ++m)
                        {
                            const int32_t tap = j - m * factor;
                            if (tap >= 0 && tap < static_cast<int32_t>(h.size()))
                                sum += 1.5L * h[tap] * input[history + m];
                        }
                        ASSERT_NEAR(out[j], static_cast<double>(sum), 1e-6 * (1 + std::abs(sum))) << j;
                    }
                    for (int32_t j = count; j < count + 3; ++j)
                        EXPECT_EQ(out[j], 7.0f);
                });
}

TEST(ZeRateChangeKernelsTest, DecimationIsEveryFactorthOutputOfTheFIR)
{
    ForEachCase(4, {1, 7, 41, 161}, {1, 3, 4, 33, 70},
                [](std::mt19937& rng, int32_t factor, const std::vector<double>& h, int32_t n)
                {
                    const int32_t length = static_cast<int32_t>(h.size()), history = length - 1;
                    const std::vector<double> rows = Decimation(h, factor);
                    std::vector<double> input = Uniform(rng, history + (n + 3) * factor);
                    std::vector<double> out(n + 3, 7.0);
                    decimateByRowsDouble(rows.data(), DecimationRowCount(length, factor), factor,
                                         input.data() + history, out.data(), n);
                    for (int32_t m = 0; m < n; ++m)
                    {
                        Real sum = 0;
                        for (int32_t t = 0; t < length; ++t)
                            sum += static_cast<Real>(h[t]) * input[history + m * factor - t];
                        ASSERT_NEAR(out[m], static_cast<double>(sum), 1e-13 * length) << m;
                    }
                    for (int32_t m = n; m < n + 3; ++m)
                        EXPECT_EQ(out[m], 7.0);
                });
}

TEST(ZeRateChangeKernelsTest, TiersAgree)
{
    ZeExpectSameOnEveryTier(filterAllPoleDouble,
                            [](auto entry, std::mt19937& rng, int32_t count)
                            {
                                const int32_t order = 4 * (1 + static_cast<int32_t>(rng() % 5));
                                const Poles p = RandomPoles(rng, order);
                                std::vector<double> x = ZeKernelBuffer<double>(rng, order + count);
                                entry(p.table.data(), order, x.data() + order, count);
                                ZeKernelBytes bytes;
                                bytes.Add(x);
                                return bytes;
                            });
    // Random factors and FIR lengths; the inputs carry NaNs, infinities and denormals.
    const auto shape = [](std::mt19937& rng, int32_t& factor)
    {
        factor = 1 + static_cast<int32_t>(rng() % 8);
        return Uniform(rng, 1 + rng() % 170);
    };
    ZeExpectSameOnEveryTier(interpolateByRowsDouble,
                            [&](auto entry, std::mt19937& rng, int32_t count)
                            {
                                int32_t factor = 0;
                                const InterpolationTable t = Interpolation(shape(rng, factor), factor, factor);
                                const int32_t n = count > 0 ? count : 0;
                                std::vector<double> input = ZeKernelBuffer<double>(rng, t.shape.taps + n + 4);
                                std::vector<float> out(static_cast<size_t>(n) * factor + 3);
                                entry(t.rows.data(), t.shape.types, t.shape.taps, factor,
                                      input.data() + t.shape.taps - 1, out.data(), count * factor);
                                ZeKernelBytes bytes;
                                bytes.Add(out);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(decimateByRowsDouble,
                            [&](auto entry, std::mt19937& rng, int32_t count)
                            {
                                int32_t factor = 0;
                                const std::vector<double> h = shape(rng, factor);
                                const int32_t length = static_cast<int32_t>(h.size()), n = count > 0 ? count : 0;
                                const std::vector<double> rows = Decimation(h, factor);
                                std::vector<double> input = ZeKernelBuffer<double>(rng, length + (n + 3) * factor);
                                std::vector<double> out(n + 3);
                                entry(rows.data(), DecimationRowCount(length, factor), factor,
                                      input.data() + length - 1, out.data(), count);
                                ZeKernelBytes bytes;
                                bytes.Add(out);
                                return bytes;
                            });
}

namespace
{
/// The polyphase peak the plain way: output after output, phase after phase, each sum in tap order.
float PlainPolyphasePeak(const float* line, int32_t count, const float* taps, int32_t phases, int32_t length,
                         float peak)
{
    for (int32_t m = 0; m < count; ++m)
        for (int32_t p = 0; p < phases; ++p)
        {
            float y = 0.0f;
            for (int32_t j = 0; j < length; ++j)
                y += taps[p * length + j] * line[length - 1 + m - j];
            peak = std::max(peak, std::fabs(y));
        }
    return peak;
}
} // namespace

TEST(ZeRateChangeKernelsTest, PolyphasePeakEqualsThePlainSumsToTheBit)
{
    // Every count around the vector blocks (8 and 16 inputs), phase counts of whole and partial
    // groups of four, the detector's 32 taps and other lengths, a peak to start from above and below
    // the outputs, and runs with a NaN or an infinity among the inputs.
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int32_t phases : {1, 2, 3, 4, 5, 7, 9})
        for (int32_t length : {1, 5, 32})
            for (int32_t count : {-1, 0, 1, 7, 8, 9, 15, 16, 17, 23, 24, 31, 33, 64, 100, 256})
                for (int32_t variant = 0; variant < 4; ++variant)
                {
                    SCOPED_TRACE(testing::Message() << "phases " << phases << ", length " << length << ", count "
                                                    << count << ", variant " << variant);
                    std::vector<float> taps(static_cast<size_t>(phases * length));
                    for (float& t : taps)
                        t = value(rng);
                    std::vector<float> line(static_cast<size_t>(length - 1 + std::max(count, 0)));
                    for (float& x : line)
                        x = value(rng);
                    if (variant == 2 && !line.empty())
                        line[rng() % line.size()] = std::numeric_limits<float>::quiet_NaN();
                    if (variant == 3 && !line.empty())
                        line[rng() % line.size()] = -std::numeric_limits<float>::infinity();
                    const float start = variant == 1 ? 50.0f : 0.0f;
                    const float expected = PlainPolyphasePeak(line.data(), count, taps.data(), phases, length, start);
                    EXPECT_EQ(polyphasePeakFloat(line.data(), count, taps.data(), phases, length, start), expected);
                }
}

TEST(ZeRateChangeKernelsTest, PolyphasePeakTiersAgree)
{
    ZeExpectSameOnEveryTier(polyphasePeakFloat,
                            [](auto entry, std::mt19937& rng, int32_t count)
                            {
                                const int32_t phases = 1 + static_cast<int32_t>(rng() % 9);
                                const int32_t length = 1 + static_cast<int32_t>(rng() % 40);
                                const std::vector<float> taps = ZeRandomValues<float>(rng, size_t(phases * length));
                                const std::vector<float> line =
                                    ZeRandomValues<float>(rng, size_t(length - 1 + std::max(count, 0)));
                                ZeKernelBytes bytes;
                                bytes.Add(entry(line.data(), count, taps.data(), phases, length, 0.0f));
                                return bytes;
                            });
}
