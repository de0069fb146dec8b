// Tests of the table lookups: worked tables, reads kept inside the table, and tier agreement.
#include "kernels/ZeTableLookupKernels.h"

#include "tests/support/ZeKernelTiers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
// Serves both as the poison around float tables and as a lookup position.
constexpr float kTableLookupKernelsNaN = std::numeric_limits<float>::quiet_NaN();
// 1.0 in 32.32 fixed point: the index is in the upper 32 bits and the fraction in the lower 32.
constexpr int64_t kOne = int64_t(1) << 32;

// Converts to 32.32 by rounding down. The scaled value must fit in 64 bits, so x has to lie
// between about -2^31 and 2^31.
int64_t Fixed(double x)
{
    return static_cast<int64_t>(std::floor(x * 4294967296.0));
}

/// A table inside a larger buffer whose neighbours are poison: a read outside the table shows up
/// as a NaN or a huge value in the output.
template <class T> struct Guarded
{
    // Holds eight poison elements, the values, then eight more poison elements, so a stray read of
    // up to eight elements on either side lands on poison.
    std::vector<T> buffer;
    // Points into this object's own buffer. A copied Guarded would still point into the buffer of
    // the one it was copied from.
    const T* table;
    explicit Guarded(std::vector<T> values, T poison)
    {
        buffer.assign(8, poison);
        buffer.insert(buffer.end(), values.begin(), values.end());
        buffer.insert(buffer.end(), 8, poison);
        // Set after the last insert, since an insert can reallocate the buffer and leave an
        // earlier pointer dangling.
        table = buffer.data() + 8;
    }
};
} // namespace

TEST(ZeTableLookupKernelsTest, WorkedFloatTable)
{
    const std::vector<float> table = {0, 10, 20, 30};
    const std::vector<float> positions = {2.75f, -0.5f, 1.0f, 0.25f};
    std::vector<float> out(4);
    lookupLinearFloat(out.data(), 4, table.data(), 4, positions.data(), false);
    // 2.75 blends 20 and 30 to 27.5. -0.5 keeps index 0 with a fraction of -0.5 and so extends the
    // first segment backwards: 0 - 0.5 * 10 = -5.
    EXPECT_EQ(out, (std::vector<float>{27.5f, -5.0f, 10.0f, 2.5f}));
    std::vector<float> hinted(4);
    // The last argument may change how the table is read but not what comes out, even for
    // positions as scattered as these.
    lookupLinearFloat(hinted.data(), 4, table.data(), 4, positions.data(), true);
    EXPECT_EQ(hinted, out);

    std::vector<int32_t> nearest(4);
    const std::vector<int32_t> words = {0, 10, 20, 30};
    lookupNearestInt32(nearest.data(), 4, words.data(), 4, positions.data(), false);
    // The nearest lookup drops the fraction and does not round: 2.75 picks element 2, which is 20,
    // not 30.
    EXPECT_EQ(nearest, (std::vector<int32_t>{20, 0, 10, 0}));

    // These are 1.5, 3 and 0. Position 3 is the last element, so its right neighbour already lies
    // beyond the table.
    const std::vector<int64_t> fixed = {kOne + (kOne >> 1), 3 * kOne, 0};
    std::vector<float> linearFixed(3);
    lookupLinearFloatFixed(linearFixed.data(), 3, table.data(), 4, fixed.data(), false);
    EXPECT_EQ(linearFixed, (std::vector<float>{15.0f, 30.0f, 0.0f}));

    const std::vector<float> ramp = {0, 1, 2, 3, 4};
    const std::vector<float> at = {1.5f, 2.0f, 2.25f};
    std::vector<float> cubic(3);
    lookupCubicFloat(cubic.data(), 3, ramp.data(), 5, at.data(), false);
    // A cubic through points on a straight line gives the line back, so each result equals its
    // position.
    EXPECT_EQ(cubic, (std::vector<float>{1.5f, 2.0f, 2.25f}));
    const std::vector<int64_t> atFixed = {Fixed(1.5), Fixed(2.0), Fixed(2.25)};
    lookupCubicFloatFixed(cubic.data(), 3, ramp.data(), 5, atFixed.data(), false);
    EXPECT_EQ(cubic, (std::vector<float>{1.5f, 2.0f, 2.25f}));
}

TEST(ZeTableLookupKernelsTest, WorkedInt16Table)
{
    const std::vector<int16_t> table = {0, 16384, -32768, 100};
    const float scale = std::ldexp(1.0f, -15);
    const std::vector<float> positions = {0.5f, 1.0f, 2.0f};
    std::vector<float> out(3);
    lookupLinearInt16Scaled(out.data(), 3, table.data(), 4, positions.data(), scale, false);
    // Halfway between 0 and 16384 is 8192, and 8192 / 32768 = 0.25. The lowest int16 maps to
    // exactly -1.
    EXPECT_EQ(out, (std::vector<float>{0.25f, 0.5f, -1.0f}));
    lookupNearestInt16Scaled(out.data(), 3, table.data(), 4, positions.data(), scale, false);
    // Position 0.5 drops to element 0 here, where the linear lookup gave 0.25.
    EXPECT_EQ(out, (std::vector<float>{0.0f, 0.5f, -1.0f}));
    const std::vector<int64_t> fixed = {kOne >> 1, kOne, 2 * kOne};
    lookupLinearInt16ScaledFixed(out.data(), 3, table.data(), 4, fixed.data(), scale, false);
    EXPECT_EQ(out, (std::vector<float>{0.25f, 0.5f, -1.0f}));
    lookupNearestInt16ScaledFixed(out.data(), 3, table.data(), 4, fixed.data(), scale, false);
    EXPECT_EQ(out, (std::vector<float>{0.0f, 0.5f, -1.0f}));

    const std::vector<int16_t> line = {0, 100, 200, 300, 400};
    const std::vector<float> at = {1.5f, 2.0f};
    lookupCubicInt16Scaled(out.data(), 2, line.data(), 5, at.data(), 0.01f, false);
    // 150 * 0.01 is compared with a tolerance because 0.01 has no exact float value.
    EXPECT_FLOAT_EQ(out[0], 1.5f);
    EXPECT_FLOAT_EQ(out[1], 2.0f);
}

TEST(ZeTableLookupKernelsTest, LinearFixedFusesOnlyInWholeBlocks)
{
    // Nine equal positions: the first eight form a block (one rounding), the ninth rounds the
    // product before the addition.
    const std::vector<float> table = {1.0f, 4.0f + std::ldexp(1.0f, -21)};
    // As a fraction this is 1 - 2^-24. It has 24 significant bits, so it converts to float
    // unchanged and the conversion adds no rounding of its own.
    const std::vector<int64_t> fixed(9, 0xFFFFFF00);
    std::vector<float> out(9);
    lookupLinearFloatFixed(out.data(), 9, table.data(), 2, fixed.data(), false);
    const float d = table[1] - table[0];
    const float u = 4294967040.0f;
    // One rounding at the end: the exact sum lies just below 4 + 5 * 2^-24, and the nearest float
    // is 4 + 2^-21.
    const float fused = std::fma(d, u * std::ldexp(1.0f, -32), 1.0f);
    // Rounding the product first leaves 3 + 2^-22. Adding 1 lands halfway between 4 and the next
    // float, and the tie goes to the even one, 4.
    const float rounded = std::fma(d * u, std::ldexp(1.0f, -32), 1.0f);
    // Makes sure the chosen numbers do tell the two forms apart; if they were equal, the checks
    // below would prove nothing.
    ASSERT_NE(fused, rounded);
    EXPECT_EQ(out[0], fused);
    EXPECT_EQ(out[7], fused);
    EXPECT_EQ(out[8], rounded);
}

TEST(ZeTableLookupKernelsTest, ReadsStayInsideTheTable)
{
    // Positions off both ends, NaN and huge: the edge elements repeat, nothing outside is read.
    const Guarded<float> g({5, 6, 7, 8}, kTableLookupKernelsNaN);
    const std::vector<float> positions = {-3.0f, -1.5f, kTableLookupKernelsNaN, 3.5f, 9.0f, 1e30f, -1e30f, -0.5f, 2.0f};
    std::vector<float> out(positions.size());
    const int32_t n = static_cast<int32_t>(positions.size());
    lookupLinearFloat(out.data(), n, g.table, 4, positions.data(), false);
    // 3.5 blends the last element with itself and gives 8. NaN reads the first element. -0.5 is
    // not clamped: it extends the first segment to 5 - 0.5 = 4.5.
    EXPECT_EQ(out, (std::vector<float>{5, 5, 5, 8, 8, 8, 5, 4.5f, 7}));
    lookupCubicFloat(out.data(), n, g.table, 4, positions.data(), false);
    for (float v : out)
        EXPECT_FALSE(std::isnan(v));
    // Far enough outside, all four cubic points are the same edge element, so the result is that
    // element exactly.
    EXPECT_EQ(out[0], 5.0f);
    EXPECT_EQ(out[4], 8.0f);

    const Guarded<int32_t> words({5, 6, 7, 8}, 999);
    std::vector<int32_t> nearest(positions.size());
    lookupNearestInt32(nearest.data(), n, words.table, 4, positions.data(), false);
    // Unlike the linear lookup, -0.5 gives the first element itself here.
    EXPECT_EQ(nearest, (std::vector<int32_t>{5, 5, 5, 8, 8, 8, 5, 5, 7}));

    // INT64_MAX has index 2147483647, whose right neighbour does not fit in 32 bits, so the limit
    // has to hold for the neighbour as well. The last entry is a tiny fraction past the final
    // element.
    const std::vector<int64_t> fixed = {-kOne / 2, -100 * kOne, INT64_MIN, INT64_MAX, 3 * kOne + 7};
    std::vector<float> fixedOut(fixed.size());
    const int32_t m = static_cast<int32_t>(fixed.size());
    // -0.5 reads elements -1 and 0; -1 lies outside and reads as element 0.
    lookupLinearFloatFixed(fixedOut.data(), m, g.table, 4, fixed.data(), false);
    EXPECT_EQ(fixedOut, (std::vector<float>{5, 5, 5, 8, 8}));
    lookupCubicFloatFixed(fixedOut.data(), m, g.table, 4, fixed.data(), false);
    for (float v : fixedOut)
        EXPECT_FALSE(std::isnan(v));
    const Guarded<int16_t> shorts({5, 6, 7, 8}, 30000);
    // The three kernels share one signature, which lets a list of pointers drive them all. At
    // scale 1 a blend that takes in the poison 30000 with a positive weight shows up far above 8.
    for (auto kernel : {&lookupLinearInt16ScaledFixed, &lookupCubicInt16ScaledFixed, &lookupNearestInt16ScaledFixed})
    {
        (*kernel)(fixedOut.data(), m, shorts.table, 4, fixed.data(), 1.0f, true);
        for (float v : fixedOut)
            EXPECT_LE(v, 8.0f);
    }

    // An empty table gives zeros.
    std::vector<float> zeros(3, 1.0f);
    // The table pointer is still valid, so it is the length 0 alone that selects the zeros, and
    // they must overwrite the old ones.
    lookupCubicFloat(zeros.data(), 3, g.table, 0, positions.data(), false);
    EXPECT_EQ(zeros, (std::vector<float>{0, 0, 0}));
}

TEST(ZeTableLookupKernelsTest, RampLookups)
{
    const std::vector<float> table = {1, 2, 3, 4};
    std::vector<float> out(8, -1.0f);
    lookupCubicFloatRamp(out.data(), 8, table.data(), 4, 0.0, 1.0);
    // Positions 0 to 3 are read (the edge elements stand in for those beyond the table), the rest is 0.
    EXPECT_EQ(out, (std::vector<float>{1, 2, 3, 4, 0, 0, 0, 0}));
    // Restoring -1 keeps values from the call before from passing for fresh output.
    std::fill(out.begin(), out.end(), -1.0f);
    // With step 0 the position stays at 1.5, halfway between 2 and 3, so all eight elements are
    // 2.5 and no zero tail appears.
    lookupCubicFloatRamp(out.data(), 8, table.data(), 4, 1.5, 0.0);
    for (float v : out)
        EXPECT_EQ(v, 2.5f);
    // The linear ramp blends elements floor(p) - 1 and floor(p).
    lookupLinearFloatRamp(out.data(), 3, table.data(), 4, 1.5, 1.0);
    // Position 1.5 blends elements 0 and 1, which are 1 and 2, to 1.5. The cubic ramp gave 2.5 at
    // the same position, one element further on.
    EXPECT_EQ(out[0], 1.5f);
    EXPECT_EQ(out[1], 2.5f);
    // Longer than one stack block, NaN start and NaN step.
    std::vector<float> lng(3000, -1.0f);
    lookupLinearFloatRamp(lng.data(), 3000, table.data(), 4, 0.0, 0.001);
    EXPECT_EQ(lng[0], 1.0f);
    // The last position is 2999 * 0.001 = 2.999, which blends elements 1 and 2 to 2 + 0.999.
    EXPECT_NEAR(lng[2999], 2.999f, 1e-3f);
    // A NaN start with a NaN step reads the first element throughout.
    lookupCubicFloatRamp(out.data(), 8, table.data(), 4, std::nan(""), std::nan(""));
    for (float v : out)
        EXPECT_EQ(v, 1.0f);
}

TEST(ZeTableLookupKernelsTest, PositionLoops)
{
    const Guarded<float> g({0, 10, 20, 30, 40, 50, 60, 70, 80, 90}, kTableLookupKernelsNaN);
    // The last two fields are the lowest and highest index that may be read, both inclusive.
    PositionLookupSource source{g.table, false, 0, 9};
    const std::vector<int64_t> positions = {0, (int64_t(1) << 31) + kOne, 0xFFFFFFFF, 5 * kOne};
    std::vector<float> out(4);
    lookupPositionsLinear(&source, out.data(), positions.data(), 4);
    // The second position is 1.5. The third is 2^-32 short of 1, which in float gives element 1,
    // 10.
    EXPECT_EQ(out, (std::vector<float>{0, 15, 10, 50}));
    lookupPositionsCubic(&source, out.data(), positions.data(), 4);
    // The cubic loop takes the index as the first of its four points, so the curve passes through
    // the element after it: position 0 gives table[1] = 10 and position 5 gives 60. Callers that
    // want position p itself have to shift the table by one.
    EXPECT_EQ(out[0], 10.0f);
    EXPECT_EQ(out[3], 60.0f);

    // Under the contiguous promise a block of 8 whose ends differ by 7 reads the run from its first
    // index, whatever its inner indices say.
    std::vector<int64_t> block(8);
    for (int k = 0; k < 8; ++k)
        block[k] = int64_t(k) * kOne;
    // One inner position now points back at element 0, while the ends, 0 and 7, still look like a
    // run.
    block[3] = 0;
    std::vector<float> run(8);
    source.contiguous = true;
    lookupPositionsLinear(&source, run.data(), block.data(), 8);
    // Element 3 of the run starting at index 0 is 30; the block's own entry 3 is not consulted.
    EXPECT_EQ(run[3], 30.0f);
    source.contiguous = false;
    lookupPositionsLinear(&source, run.data(), block.data(), 8);
    // Without the promise each position is looked up by itself, and entry 3 is index 0.
    EXPECT_EQ(run[3], 0.0f);

    std::vector<int32_t> words(3);
    const std::vector<int32_t> wordTable = {7, 8, 9};
    PositionLookupSource wordSource{wordTable.data(), false, 0, 2};
    const std::vector<int64_t> wordPositions = {-kOne, kOne + 123, 50 * kOne};
    lookupPositionsNearestInt32(&wordSource, words.data(), wordPositions.data(), 3);
    // Indices -1 and 50 are limited to 0 and 2, and the small fraction in the middle position is
    // dropped.
    EXPECT_EQ(words, (std::vector<int32_t>{7, 8, 9}));

    const std::vector<int16_t> shorts = {-32768, 16384};
    PositionLookupSourceInt16 shortSource{shorts.data(), 1.0f / 32768.0f, false, 0, 1};
    const std::vector<int64_t> half = {0, int64_t(1) << 31};
    lookupPositionsNearestInt16(&shortSource, out.data(), half.data(), 2);
    EXPECT_EQ(out[0], -1.0f);
    lookupPositionsLinearInt16(&shortSource, out.data(), half.data(), 2);
    // Halfway between -32768 and 16384 is -8192, which scales to -0.25.
    EXPECT_EQ(out[1], -0.25f);
}

namespace
{
// Two of three positions lie in or up to two elements beyond the table; indices 0, 3, 6 and so on
// keep what the buffer generator gave.
std::vector<float> RandomPositions(std::mt19937& rng, int32_t count, int32_t length)
{
    std::vector<float> p = ZeKernelBuffer<float>(rng, count);
    std::uniform_real_distribution<float> any(-2.0f, static_cast<float>(length) + 2.0f);
    for (size_t i = 0; i < p.size(); ++i)
        if (i % 3 != 0)
            p[i] = any(rng);
    return p;
}
std::vector<int64_t> RandomFixed(std::mt19937& rng, int32_t count, int32_t length)
{
    std::vector<int64_t> p = ZeKernelBuffer<int64_t>(rng, count);
    // The bounds are scaled to 32.32, so the fractions are random as well, and both ends of the
    // range can be drawn.
    std::uniform_int_distribution<int64_t> any(-2 * kOne, (int64_t(length) + 2) * kOne);
    for (size_t i = 0; i < p.size(); ++i)
        if (i % 3 != 0)
            p[i] = any(rng);
    return p;
}

// Gives kernels of different signatures one common run: the tables and the output buffer are drawn
// first, then the callback draws its positions and makes the call. The output starts with random
// contents, so elements a kernel leaves alone are part of the compared bytes too.
template <class Kernel, class Call> void TableLookupKernelsExpectTiers(const Kernel& kernel, Call call)
{
    ZeExpectSameOnEveryTier(kernel,
                            [&](auto entry, std::mt19937& rng, int32_t count)
                            {
                                const std::vector<float> table = ZeKernelBuffer<float>(rng, 40);
                                const std::vector<int16_t> shorts = ZeKernelBuffer<int16_t>(rng, 40);
                                std::vector<float> out = ZeKernelBuffer<float>(rng, count);
                                call(entry, rng, count, table, shorts, out);
                                ZeKernelBytes bytes;
                                bytes.Add(out);
                                return bytes;
                            });
}
} // namespace

TEST(ZeTableLookupKernelsTest, SameOnEveryTier)
{
    const auto floatPositions = [](auto& kernel)
    {
        TableLookupKernelsExpectTiers(
            kernel,
            [](auto entry, std::mt19937& rng, int32_t count, const auto& table, const auto&, std::vector<float>& out)
            {
                const std::vector<float> p = RandomPositions(rng, count, 40);
                // The length 40 passed here must match the size the shared runner draws for its
                // tables.
                entry(out.data(), count, table.data(), 40, p.data(), true);
            });
    };
    floatPositions(lookupLinearFloat);
    floatPositions(lookupCubicFloat);
    const auto fixedPositions = [](auto& kernel)
    {
        TableLookupKernelsExpectTiers(
            kernel,
            [](auto entry, std::mt19937& rng, int32_t count, const auto& table, const auto&, std::vector<float>& out)
            {
                const std::vector<int64_t> p = RandomFixed(rng, count, 40);
                entry(out.data(), count, table.data(), 40, p.data(), true);
            });
    };
    fixedPositions(lookupLinearFloatFixed);
    fixedPositions(lookupCubicFloatFixed);
    const auto shortFloat = [](auto& kernel)
    {
        TableLookupKernelsExpectTiers(
            kernel,
            [](auto entry, std::mt19937& rng, int32_t count, const auto&, const auto& shorts, std::vector<float>& out)
            {
                const std::vector<float> p = RandomPositions(rng, count, 40);
                // The same hint is off for the int16 kernels, while the float ones above run with
                // it on.
                entry(out.data(), count, shorts.data(), 40, p.data(), 0.001f, false);
            });
    };
    shortFloat(lookupNearestInt16Scaled);
    shortFloat(lookupLinearInt16Scaled);
    shortFloat(lookupCubicInt16Scaled);
    const auto shortFixed = [](auto& kernel)
    {
        TableLookupKernelsExpectTiers(
            kernel,
            [](auto entry, std::mt19937& rng, int32_t count, const auto&, const auto& shorts, std::vector<float>& out)
            {
                const std::vector<int64_t> p = RandomFixed(rng, count, 40);
                entry(out.data(), count, shorts.data(), 40, p.data(), 0.001f, false);
            });
    };
    shortFixed(lookupNearestInt16ScaledFixed);
    shortFixed(lookupLinearInt16ScaledFixed);
    shortFixed(lookupCubicInt16ScaledFixed);
    for (auto* kernel : {&lookupLinearFloatRamp, &lookupCubicFloatRamp})
        TableLookupKernelsExpectTiers(
            *kernel,
            [](auto entry, std::mt19937& rng, int32_t count, const auto& table, const auto&, std::vector<float>& out)
            {
                std::uniform_real_distribution<double> any(-1.0, 3.0);
                // The step lies between -0.37 and 1.11, so ramps that run backwards, start before
                // the table or pass its end are all possible.
                entry(out.data(), count, table.data(), 40, any(rng), any(rng) * 0.37);
            });
    TableLookupKernelsExpectTiers(
        interpolateCubicAtSteps,
        [](auto entry, std::mt19937& rng, int32_t count, const auto& table, const auto&, std::vector<float>& out)
        {
            // Every read stays inside the 40 elements: positions from 1 up to the stop at 36.
            std::uniform_real_distribution<double> start(1.0, 2.0);
            std::uniform_real_distribution<double> step(0.0, 0.6);
            entry(out.data(), count, table.data(), 36, start(rng), step(rng));
        });
    for (auto* kernel : {&lookupPositionsLinear, &lookupPositionsCubic})
        for (bool contiguous : {false, true})
            TableLookupKernelsExpectTiers(*kernel,
                                          [contiguous](auto entry, std::mt19937& rng, int32_t count, const auto& table,
                                                       const auto&, std::vector<float>& out)
                                          {
                                              const std::vector<int64_t> p = RandomFixed(rng, count, 40);
                                              // 39 is the last index of the 40 elements; the
                                              // limits are inclusive.
                                              const PositionLookupSource source{table.data(), contiguous, 0, 39};
                                              entry(&source, out.data(), p.data(), count);
                                          });
    for (auto* kernel : {&lookupPositionsNearestInt16, &lookupPositionsLinearInt16, &lookupPositionsCubicInt16})
        TableLookupKernelsExpectTiers(
            *kernel,
            [](auto entry, std::mt19937& rng, int32_t count, const auto&, const auto& shorts, std::vector<float>& out)
            {
                const std::vector<int64_t> p = RandomFixed(rng, count, 40);
                const PositionLookupSourceInt16 source{shorts.data(), 0.5f, false, 0, 39};
                entry(&source, out.data(), p.data(), count);
            });
}

TEST(ZeTableLookupKernelsTest, CubicAtStepsStopsBeforeTheLastIndexAndReadsThroughThePositionLoop)
{
    // Positions 1, 2, 3 are counted; position 4 is made but its successor passes the last index 4.
    const Guarded<float> g({0, 1, 4, 9, 16, 25, 36}, kTableLookupKernelsNaN);
    std::vector<float> out(8, -1.0f);
    interpolateCubicAtSteps(out.data(), 8, g.table, 4, 1.0, 1.0);
    // At whole positions the cubic returns the element itself, hence the squares 1, 4 and 9.
    EXPECT_EQ(out, (std::vector<float>{1, 4, 9, 0, 0, 0, 0, 0}));
    // The first element still holds the 1 from the call before, which shows that nothing was
    // written.
    interpolateCubicAtSteps(out.data(), 0, g.table, 4, 1.0, 1.0);
    EXPECT_EQ(out[0], 1.0f) << "count 0 writes nothing";

    // Each value is the lookupPositionsCubic loop's at the accumulated 32.32 position, bit for bit,
    // fractions whose conversion rounds twice included (a fraction of 0xC00000BF among them).
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> any(-1.0f, 1.0f);
    std::vector<float> table(3000);
    for (float& v : table)
        v = any(rng);
    const double start = 1.0 + 0xC00000BF / 4294967296.0;
    const double step = 0.7377;
    // 2000 steps of 0.7377 end near position 1477, well before the stop at 2990, so no element
    // falls into the zero tail.
    const int32_t count = 2000;
    std::vector<float> steps(count);
    interpolateCubicAtSteps(steps.data(), count, table.data(), 2990, start, step);
    std::vector<int64_t> positions(count);
    // The step is cut to 32.32 once and then added as an integer. Multiplying k by the double step
    // would drift from the accumulated positions and break the exact match.
    const int64_t fixedStep = static_cast<int64_t>(step * 4294967296.0);
    positions[0] = static_cast<int64_t>(start * 4294967296.0);
    // Confirms that the start kept the chosen fraction on its way through double to 32.32.
    ASSERT_EQ(static_cast<uint32_t>(positions[0]), 0xC00000BFu);
    for (int32_t k = 1; k < count; ++k)
        positions[k] = positions[k - 1] + fixedStep;
    // The table is shifted by one because the position loop returns the element after the index,
    // whereas the stepping kernel returns the one at it. The promise is set, but eight positions
    // span just 7 * 0.7377, about 5.2, so their ends never differ by the 7 that marks a run.
    const PositionLookupSource source{table.data() - 1, true, 0, 3000};
    std::vector<float> looked(count);
    lookupPositionsCubic(&source, looked.data(), positions.data(), count);
    for (int32_t k = 0; k < count; ++k)
        ASSERT_EQ(steps[k], looked[k]) << k;
}
