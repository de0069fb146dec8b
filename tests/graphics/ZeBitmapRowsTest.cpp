// Tests of the bitmap row kernels on every tier this processor runs: the bilinear row sampler against
// ZeBitmap::SampleBilinear and the Overlay row against ZeOverlayOp::Blend, on seeded random images,
// positions (outside the image and not-a-number included), lengths and alphas.
#include "graphics/ZeBitmapRows.h"

#include "graphics/ZeBitmap.h"
#include "graphics/ZeOverlayOp.h"
#include "tests/support/ZeKernelTiers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace
{
// Each test walks this list and skips the tiers that ZeTierRuns refuses, so a tier the processor
// lacks is passed over without a failure or a message.
constexpr KernelTier kTiers[] = {KernelTier::Base, KernelTier::AVX2, KernelTier::AVX512};
// Fills an output buffer before the kernel runs. The elements beside the output must still hold it
// afterwards, which exposes a write outside the row, and a pixel the kernel skipped shows up in a
// failure as this value.
constexpr uint32_t kGuard = 0xDEADBEEFu;

// Takes two draws per pixel, first the value and then the choice of shape. One in five is opaque,
// one in five has zero alpha but keeps its colour bits, one in five has bytes 0 and 2 full, and
// the rest stay as drawn. The leftover colour under zero alpha matters: a kernel that drops it
// gives a different result from a rule that keeps it.
uint32_t RandomPixel(std::mt19937& random)
{
    uint32_t p = static_cast<uint32_t>(random());
    switch (random() % 5)
    {
    case 0: return p | 0xFF000000u;
    case 1: return p & 0x00FFFFFFu;
    case 2: return p | 0x00FF00FFu;
    default: return p;
    }
}
} // namespace

TEST(ZeBitmapRowsTest, BilinearRowMatchesSampleBilinear)
{
    // The fixed seed repeats the same cases on every run. The engine's sequence is set by the C++
    // standard, but that of the distributions is not, so an iteration number from a failure may
    // mean another case under a different standard library.
    std::mt19937 random(0xB111u);
    auto in = [&random](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
    auto real = [&random](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    for (int iteration = 0; iteration < 400; ++iteration)
    {
        // No side is shorter than two pixels, so even the smallest image holds one full cell of
        // four neighbours.
        ZeBitmap source(in(2, 40), in(2, 12));
        for (int32_t y = 0; y < source.GetHeight(); ++y)
            for (int32_t x = 0; x < source.GetWidth(); ++x)
                source.GetRow(y)[x] = RandomPixel(random);
        const float w = static_cast<float>(source.GetWidth());
        const float h = static_cast<float>(source.GetHeight());
        // Steps that shrink, enlarge, stand still or run backwards; starts before, inside and past the
        // image; rows on whole pixels, between them and outside.
        float x0 = real(-3.0f, w + 3.0f), dx = real(-0.5f, 2.5f);
        // A zero step puts the whole row on one x. On multiples of 35 the next condition also
        // holds and its 0.5 replaces the zero, so iteration 7 stands still but iterations 0 and 35
        // do not.
        if (iteration % 7 == 0)
            dx = 0.0f;
        // A whole start with a step of 0.5 puts x alternately on a pixel and exactly halfway
        // between two, the places where a rounding difference in the weight would show.
        if (iteration % 5 == 0)
            x0 = std::floor(x0), dx = 0.5f;
        float y = iteration % 3 == 0 ? static_cast<float>(in(0, source.GetHeight() - 1)) : real(-2.0f, h + 2.0f);
        // The two not-a-number cases fall on different iterations (1, 51, ... for y and 2, 52, ...
        // for x0), so each coordinate is tested with the other one a number. They come last
        // because they must override the values chosen above.
        if (iteration % 50 == 1)
            y = std::numeric_limits<float>::quiet_NaN();
        if (iteration % 50 == 2)
            x0 = std::numeric_limits<float>::quiet_NaN();
        // Cycles through the shared list of lengths, so that whole vectors and leftover tails both
        // come up. The code below allows for lengths of zero or less.
        const int32_t count = kZeKernelCounts[static_cast<size_t>(iteration) % std::size(kZeKernelCounts)];
        const int32_t index0 = in(-5, 300);
        for (KernelTier tier : kTiers)
        {
            if (!ZeTierRuns(tier))
                continue;
            // One guard, the pixels, one guard: a count of 3 gives 5 elements with the output at 1
            // to 3. With a count of zero or less only the two guards remain, and the kernel must
            // leave both alone.
            std::vector<uint32_t> out(static_cast<size_t>(count > 0 ? count : 0) + 2, kGuard);
            bilinearRow.TierEntry(tier)(out.data() + 1, count, source.GetPixels(), source.GetWidth(), source.GetWidth(),
                                        source.GetHeight(), x0, dx, index0, y);
            ASSERT_EQ(out.front(), kGuard);
            ASSERT_EQ(out.back(), kGuard);
            for (int32_t i = 0; i < count; ++i)
            {
                // Multiplies the index afresh for each pixel instead of adding dx repeatedly,
                // since a running sum would gather rounding errors. With x0 = 1, dx = 0.5, index0
                // = 3 and i = 2, x is 3.5. The comparison below has no tolerance, so a kernel that
                // rounds its positions differently can fail here.
                const float x = x0 + static_cast<float>(index0 + i) * dx;
                ASSERT_EQ(out[static_cast<size_t>(i) + 1], source.SampleBilinear(x, y).ToUInt32())
                    << "tier " << static_cast<int>(tier) << ", iteration " << iteration << ", pixel " << i << " at ("
                    << x << ", " << y << ") of " << source.GetWidth() << "x" << source.GetHeight();
            }
        }
    }
}

TEST(ZeBitmapRowsTest, OverlayRowMatchesTheOverlayRule)
{
    for (KernelTier tier : kTiers)
    {
        if (!ZeTierRuns(tier))
            continue;
        // Both ends of the opacity range, their direct neighbours and the middle, as shortcuts for
        // nothing and for full opacity must agree with the general rule right beside them.
        for (uint32_t opacity : {0u, 1u, 128u, 254u, 255u})
            for (int32_t count : kZeKernelCounts)
                for (int32_t offset = 0; offset < 3; ++offset)
                {
                    // The seed depends on opacity, count and offset but not on the tier, so every
                    // tier blends the same pixels. Opacity 1, count 8 and offset 2 give 7919 + 104
                    // + 2 = 8025.
                    std::mt19937 random(static_cast<uint32_t>(opacity * 7919 + count * 13 + offset));
                    const size_t n = static_cast<size_t>(count > 0 ? count : 0);
                    // The source is read from element 1, while the target starts at element 1, 2
                    // or 3 depending on the offset. The two rows are therefore aligned differently
                    // against each other, which a kernel that assumes a common alignment would not
                    // survive.
                    std::vector<uint32_t> source(n + 1), target(n + 2 + offset, kGuard), expected;
                    for (uint32_t& p : source)
                        p = RandomPixel(random);
                    // Only the pixels to be blended become random. With n = 2 and offset = 1 the
                    // target has 5 elements: 2 and 3 are pixels, and 0, 1 and 4 stay guards.
                    for (size_t i = 1 + offset; i < n + 1 + offset; ++i)
                        target[i] = RandomPixel(random);
                    // The copy must be taken before the kernel runs, as the kernel blends into the
                    // target in place. It carries the guards along, so the single comparison of
                    // whole vectors below checks pixels and surroundings together.
                    expected = target;
                    const ZeOverlayOp op = ZeOverlayOp::WithOpacity(static_cast<uint8_t>(opacity));
                    for (size_t i = 0; i < n; ++i)
                    {
                        uint32_t& p = expected[i + 1 + offset];
                        // The opacity enters only through the scaled alpha of the source pixel; p
                        // is both the backdrop and the result, as in the kernel.
                        p = ZeOverlayOp::Blend(p, source[i + 1], op.ScaleAlpha(source[i + 1]));
                    }
                    overlayRow.TierEntry(tier)(target.data() + 1 + offset, source.data() + 1, count, opacity);
                    ASSERT_EQ(target, expected) << "tier " << static_cast<int>(tier) << ", opacity " << opacity
                                                << ", count " << count << ", offset " << offset;
                }
    }
}

TEST(ZeBitmapRowsTest, SpanAndRowMixMatchSampleBilinearOnEveryTier)
{
    // Bilinear sampling is tested here in its separate stages: the columns give cells and weights,
    // a span resamples one row with them, and the mix joins two such rows. The stages have to run
    // in this order, each reading what the one before wrote.
    std::mt19937 random(0x5BA9u);
    for (int iteration = 0; iteration < 200; ++iteration)
    {
        ZeBitmap source(2 + static_cast<int32_t>(random() % 40), 3);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < source.GetWidth(); ++x)
                source.GetRow(y)[x] = RandomPixel(random);
        const float x0 = std::uniform_real_distribution<float>(-3.0f, source.GetWidth() + 3.0f)(random);
        const float dx = std::uniform_real_distribution<float>(-0.7f, 1.9f)(random);
        const int32_t count = kZeKernelCounts[static_cast<size_t>(iteration) % std::size(kZeKernelCounts)];
        const size_t n = static_cast<size_t>(count > 0 ? count : 0);
        // A quarter of the iterations use weight 0, a quarter 255 and the others any value from 0
        // to 255. At 255 the y below is exactly 1, on row 1 itself, so full weight must leave no
        // trace of row 0.
        const uint32_t weight = iteration % 4 == 0 ? 0u : iteration % 4 == 1 ? 255u : random() % 256;
        for (KernelTier tier : kTiers)
        {
            if (!ZeTierRuns(tier))
                continue;
            // Row 0 alone (the row weight of a whole row is 0), then rows 0 and 1 mixed by the weight.
            std::vector<uint32_t> upper(n + 2, kGuard), lower(n + 2, kGuard), mixed(n + 2, kGuard);
            // The cells are signed offsets into a row and cannot be negative there, so -7 cannot
            // be mistaken for a result.
            std::vector<int32_t> cells(n + 2, -7);
            std::vector<uint32_t> weights(n + 2, kGuard);
            // One set of cells and weights serves both rows, since the horizontal position does
            // not depend on the row.
            bilinearColumns.TierEntry(tier)(cells.data() + 1, weights.data() + 1, count, source.GetWidth(), x0, dx, 7);
            ASSERT_EQ(cells.back(), -7);
            ASSERT_EQ(weights.back(), kGuard);
            bilinearSpanAt.TierEntry(tier)(upper.data() + 1, count, source.GetRow(0), cells.data() + 1,
                                           weights.data() + 1);
            bilinearSpanAt.TierEntry(tier)(lower.data() + 1, count, source.GetRow(1), cells.data() + 1,
                                           weights.data() + 1);
            mixRows.TierEntry(tier)(mixed.data() + 1, upper.data() + 1, lower.data() + 1, count, weight);
            ASSERT_EQ(mixed.front(), kGuard);
            ASSERT_EQ(mixed.back(), kGuard);
            const float y = static_cast<float>(weight) / 255.0f;
            for (size_t i = 0; i < n; ++i)
            {
                // The 7 has to equal the first index passed to bilinearColumns above; otherwise
                // the expected pixels belong to other columns.
                const float x = x0 + static_cast<float>(7 + static_cast<int32_t>(i)) * dx;
                ASSERT_EQ(upper[i + 1], source.SampleBilinear(x, 0.0f).ToUInt32()) << "tier " << static_cast<int>(tier);
                // The weight of y = w / 255 is w again, so the mix is SampleBilinear's.
                ASSERT_EQ(mixed[i + 1], source.SampleBilinear(x, y).ToUInt32())
                    << "tier " << static_cast<int>(tier) << ", weight " << weight << ", pixel " << i;
            }
        }
    }
}

// Enlarging, many neighbouring columns share one cell (and the runs of one cell start anywhere in a
// vector): the span is still SampleBilinear's, column for column, on every tier, and so are the strip's cells.
TEST(ZeBitmapRowsTest, SpanOfAnEnlargementMatchesSampleBilinearOnEveryTier)
{
    std::mt19937 random(0xE1A7u);
    // The values 0.124 and 0.13 lie on either side of an eighth, so one cell covers about 8.06 or
    // 7.69 columns, just over or just under eight. The negative steps walk the cells backwards,
    // and zero keeps every column in one cell.
    const float steps[] = {0.01f, 0.05f, 0.124f, 0.13f, 0.3f, -0.02f, -0.11f, 0.0f};
    for (int iteration = 0; iteration < 64; ++iteration)
    {
        ZeBitmap source(2 + static_cast<int32_t>(random() % 9), 2);
        // Both rows get the same pixels, one draw per column, so that only the horizontal sampling
        // decides the result.
        for (int32_t x = 0; x < source.GetWidth(); ++x)
            source.GetRow(0)[x] = source.GetRow(1)[x] = RandomPixel(random);
        const float dx = steps[static_cast<size_t>(iteration) % std::size(steps)];
        const float x0 = std::uniform_real_distribution<float>(-1.0f, source.GetWidth() + 1.0f)(random);
        const int32_t count = 1 + static_cast<int32_t>(random() % 200);
        const int32_t index0 = static_cast<int32_t>(random() % 5);
        // Built once per iteration, outside the tier loop; its cells are then compared with those
        // of each tier in turn.
        const ZeBilinearStrip strip(source.GetPixels(), source.GetWidth(), source.GetWidth(), 2, x0, dx, index0, count);
        for (KernelTier tier : kTiers)
        {
            if (!ZeTierRuns(tier))
                continue;
            const size_t n = static_cast<size_t>(count);
            std::vector<int32_t> cells(n);
            std::vector<uint32_t> weights(n), out(n + 1, kGuard);
            bilinearColumns.TierEntry(tier)(cells.data(), weights.data(), count, source.GetWidth(), x0, dx, index0);
            bilinearSpanAt.TierEntry(tier)(out.data(), count, source.GetRow(0), cells.data(), weights.data());
            ASSERT_EQ(out.back(), kGuard);
            for (size_t i = 0; i < n; ++i)
            {
                const float x = x0 + static_cast<float>(index0 + static_cast<int32_t>(i)) * dx;
                ASSERT_EQ(out[i], source.SampleBilinear(x, 0.0f).ToUInt32())
                    << "tier " << static_cast<int>(tier) << ", step " << dx << ", pixel " << i;
                // Comparing colours alone would miss some wrong cells: x = 3 gives the same colour
                // from cell 3 with no weight as from cell 2 with full weight. Code that uses the
                // cells directly, as the cell masks do, depends on the exact start.
                ASSERT_EQ(cells[i], ZeBilinearCellStart(x, source.GetWidth())) << "pixel " << i;
                ASSERT_EQ(strip.Cells()[i], cells[i]) << "pixel " << i;
            }
        }
    }
}

TEST(ZeBitmapRowsTest, StripMatchesSampleBilinearWhicheverWayTheRowsGo)
{
    // One strip answers all the heights of an iteration, so a row it keeps from an earlier height
    // and wrongly reuses shows up as a wrong pixel at a later one.
    std::mt19937 random(0x57A1u);
    for (int iteration = 0; iteration < 60; ++iteration)
    {
        ZeBitmap source(2 + static_cast<int32_t>(random() % 30), 2 + static_cast<int32_t>(random() % 10));
        for (int32_t y = 0; y < source.GetHeight(); ++y)
            for (int32_t x = 0; x < source.GetWidth(); ++x)
                source.GetRow(y)[x] = RandomPixel(random);
        const float h = static_cast<float>(source.GetHeight());
        const float x0 = std::uniform_real_distribution<float>(-2.0f, 4.0f)(random);
        const float dx = std::uniform_real_distribution<float>(0.05f, 1.5f)(random);
        // Lengths run from 1 to kColumns inclusive, so the longest strip is covered and an empty
        // one is not.
        const int32_t count = 1 + static_cast<int32_t>(random() % ZeBilinearStrip::kColumns);
        const int32_t index0 = static_cast<int32_t>(random() % 50);
        ZeBilinearStrip strip(source.GetPixels(), source.GetWidth(), source.GetWidth(), source.GetHeight(), x0, dx,
                              index0, count);
        // Heights rising slowly (rows kept), falling, jumping about, on whole rows and past the ends.
        std::vector<float> heights;
        // Three or four heights in a row fall between the same two source rows before the pair
        // moves on. The rounding error that builds up in y is harmless, because the strip and the
        // reference get the same value.
        for (float y = -1.0f; y < h + 1.0f; y += 0.3f)
            heights.push_back(y);
        for (float y = h; y > -1.0f; y -= 0.45f)
            heights.push_back(y);
        // Even k lands on a whole row and odd k half a row further down, which after the last row
        // lies past the image. Successive heights are unrelated, so both source rows can change at
        // once.
        for (int k = 0; k < 20; ++k)
            heights.push_back(static_cast<float>(random() % static_cast<uint32_t>(source.GetHeight())) +
                              (k % 2 ? 0.5f : 0.0f));
        std::vector<uint32_t> scratch(static_cast<size_t>(count));
        for (float y : heights)
        {
            // The samples are read through the returned pointer, not from scratch, and before the
            // next call, which is given the same scratch buffer.
            const uint32_t* samples = strip.Sample(y, scratch.data());
            for (int32_t i = 0; i < count; ++i)
                ASSERT_EQ(samples[i], source.SampleBilinear(x0 + static_cast<float>(index0 + i) * dx, y).ToUInt32())
                    << "iteration " << iteration << ", y " << y << ", pixel " << i;
        }
    }
}

TEST(ZeBitmapRowsTest, NearestRowRoundsToEvenAndClampsOnEveryTier)
{
    std::mt19937 random(0x4EA7u);
    std::vector<uint32_t> row(37);
    for (uint32_t& p : row)
        p = RandomPixel(random);
    // The kernel takes the index of the last pixel, 36 for this row of 37, and not the length.
    const int32_t last = static_cast<int32_t>(row.size()) - 1;
    // The halves are ties, and 3.0e9 and -3.0e9 do not fit a 32-bit integer. With a step of zero
    // the whole row stays on the start, so each of these cases fills every vector lane as well as
    // the tail.
    const float starts[] = {
        -3.0f, -0.5f, 0.0f, 0.5f, 2.5f, 30.0f, 3.0e9f, -3.0e9f, std::numeric_limits<float>::quiet_NaN()};
    // The first index is 3, so start 0.5 with step 1 begins at 3.5, which rounds to 4, while start
    // 2.5 with step 0 stays at 2.5, which rounds to 2.
    const float steps[] = {0.0f, 0.25f, 0.5f, 1.0f, 1.5f, -0.75f, 3.0f};
    for (KernelTier tier : kTiers)
    {
        if (!ZeTierRuns(tier))
            continue;
        for (float x0 : starts)
            for (float dx : steps)
                for (int32_t count : kZeKernelCounts)
                {
                    const size_t n = static_cast<size_t>(count > 0 ? count : 0);
                    std::vector<uint32_t> out(n + 2, kGuard);
                    nearestRow.TierEntry(tier)(out.data() + 1, count, row.data(), last, x0, dx, 3);
                    ASSERT_EQ(out.front(), kGuard);
                    ASSERT_EQ(out.back(), kGuard);
                    for (size_t i = 0; i < n; ++i)
                    {
                        const float v = x0 + static_cast<float>(3 + static_cast<int32_t>(i)) * dx;
                        // Ties to even; NaN and values past the int range count as the most negative int.
                        const int64_t k = v == v && v > -2.0e9f && v < 2.0e9f ? static_cast<int64_t>(std::nearbyint(v))
                                                                              : std::numeric_limits<int32_t>::min();
                        // Too large a value does not end at the last pixel: 3.0e9 has become the
                        // most negative integer and gives pixel 0, whereas an ordinary 40 is
                        // clamped to 36. A kernel that clamped before converting would differ
                        // here.
                        const int64_t clamped = k < 0 ? 0 : k > last ? last : k;
                        ASSERT_EQ(out[i + 1], row[static_cast<size_t>(clamped)])
                            << "tier " << static_cast<int>(tier) << ", x " << v;
                    }
                }
    }
}

TEST(ZeBitmapRowsTest, BilinearPointsMatchSampleBilinearOnEveryTier)
{
    std::mt19937 random(0x9017u);
    for (int iteration = 0; iteration < 150; ++iteration)
    {
        ZeBitmap source(2 + static_cast<int32_t>(random() % 30), 2 + static_cast<int32_t>(random() % 30));
        for (int32_t y = 0; y < source.GetHeight(); ++y)
            for (int32_t x = 0; x < source.GetWidth(); ++x)
                source.GetRow(y)[x] = RandomPixel(random);
        const int32_t count = kZeKernelCounts[static_cast<size_t>(iteration) % std::size(kZeKernelCounts)];
        const size_t n = static_cast<size_t>(count > 0 ? count : 0);
        // The points are drawn once, before the tier loop, so every tier samples the same ones.
        std::vector<float> xs(n), ys(n);
        for (size_t i = 0; i < n; ++i)
        {
            // Points inside, on whole pixels, on the last row and column, outside and not-a-number.
            const auto pick = [&](int32_t size)
            {
                // Called separately for x and y, so a point may be not-a-number or outside in one
                // coordinate only. The last row and column matter because they have no further
                // neighbour to blend with. Negative zero equals zero but has its sign bit set, so
                // a kernel that tests the sign instead of comparing would take it for a point
                // outside.
                switch (random() % 6)
                {
                case 0: return static_cast<float>(random() % static_cast<uint32_t>(size));
                case 1: return static_cast<float>(size - 1);
                case 2: return std::uniform_real_distribution<float>(-5.0f, size + 5.0f)(random);
                case 3: return i % 17 == 0 ? std::numeric_limits<float>::quiet_NaN() : -0.0f;
                default: return std::uniform_real_distribution<float>(0.0f, static_cast<float>(size - 1))(random);
                }
            };
            xs[i] = pick(source.GetWidth());
            ys[i] = pick(source.GetHeight());
        }
        for (KernelTier tier : kTiers)
        {
            if (!ZeTierRuns(tier))
                continue;
            std::vector<uint32_t> out(n + 2, kGuard);
            bilinearPoints.TierEntry(tier)(out.data() + 1, count, xs.data(), ys.data(), source.GetPixels(),
                                           source.GetWidth(), source.GetWidth(), source.GetHeight());
            ASSERT_EQ(out.front(), kGuard);
            ASSERT_EQ(out.back(), kGuard);
            for (size_t i = 0; i < n; ++i)
                ASSERT_EQ(out[i + 1], source.SampleBilinear(xs[i], ys[i]).ToUInt32())
                    << "tier " << static_cast<int>(tier) << " at (" << xs[i] << ", " << ys[i] << ")";
        }
    }
}

TEST(ZeBitmapRowsTest, BicubicRowMatchesSampleBicubicOnEveryTier)
{
    std::mt19937 random(0xB1C0u);
    auto real = [&random](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    for (int iteration = 0; iteration < 200; ++iteration)
    {
        // Images go down to a single pixel. Bicubic sampling takes four neighbours each way, so on
        // sides shorter than four every sample reaches past an edge.
        ZeBitmap source(1 + static_cast<int32_t>(random() % 30), 1 + static_cast<int32_t>(random() % 12));
        for (int32_t y = 0; y < source.GetHeight(); ++y)
            for (int32_t x = 0; x < source.GetWidth(); ++x)
                source.GetRow(y)[x] = RandomPixel(random);
        const float w = static_cast<float>(source.GetWidth()), h = static_cast<float>(source.GetHeight());
        float x0 = real(-4.0f, w + 4.0f), dx = real(-0.6f, 2.2f);
        // From a whole start, a step of 0.25 makes the fraction of x repeat as 0, 0.25, 0.5, 0.75.
        if (iteration % 5 == 0)
            x0 = std::floor(x0), dx = 0.25f;
        float y = iteration % 3 == 0 ? std::floor(real(0.0f, h)) : real(-4.0f, h + 4.0f);
        // The remainders 7 and 9 never meet, so one coordinate at a time is not a number.
        if (iteration % 40 == 7)
            y = std::numeric_limits<float>::quiet_NaN();
        if (iteration % 40 == 9)
            x0 = std::numeric_limits<float>::quiet_NaN();
        const int32_t count = kZeKernelCounts[static_cast<size_t>(iteration) % std::size(kZeKernelCounts)];
        // Indices start between -5 and 14, so the product with dx also takes a negative index.
        const int32_t index0 = static_cast<int32_t>(random() % 20) - 5;
        for (KernelTier tier : kTiers)
        {
            if (!ZeTierRuns(tier))
                continue;
            std::vector<uint32_t> out(static_cast<size_t>(count > 0 ? count : 0) + 2, kGuard);
            bicubicRow.TierEntry(tier)(out.data() + 1, count, source.GetPixels(), source.GetWidth(), source.GetWidth(),
                                       source.GetHeight(), x0, dx, index0, y);
            ASSERT_EQ(out.front(), kGuard);
            ASSERT_EQ(out.back(), kGuard);
            for (int32_t i = 0; i < count; ++i)
            {
                const float x = x0 + static_cast<float>(index0 + i) * dx;
                ASSERT_EQ(out[static_cast<size_t>(i) + 1], source.SampleBicubic(x, y).ToUInt32())
                    << "tier " << static_cast<int>(tier) << ", iteration " << iteration << ", pixel " << i << " at ("
                    << x << ", " << y << ")";
            }
        }
    }
}

TEST(ZeBitmapRowsTest, HalveRowAveragesEveryBlockOnEveryTier)
{
    // The halving rule, pixel by pixel: opaque blocks average, others weigh by alpha, clear ones keep
    // the first pixel's colour.
    auto block = [](uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3)
    {
        const uint32_t p[4] = {p0, p1, p2, p3};
        uint32_t sum = 0;
        for (uint32_t q : p)
            sum += q >> 24;
        // Besides keeping the first pixel's colour, this return protects the division by sum
        // further down.
        if (sum == 0)
            return p0 & 0x00FFFFFFu;
        // The average alpha is rounded down: 255, 255, 255 and 0 add up to 765 and give 191. A sum
        // of 1 gives alpha 0 and still goes on to the weighted colours, unlike a sum of 0.
        uint32_t result = (sum >> 2) << 24;
        for (int shift = 0; shift < 24; shift += 8)
        {
            uint32_t c = 0;
            // Weighing by alpha keeps clear pixels from darkening the block: one opaque pixel of
            // 200 beside three clear ones gives 200 * 255 / 255 = 200. A sum of 1020 is four times
            // 255, all opaque, where a plain sum shifted by two gives the same rounded-down value:
            // 10, 20, 30 and 41 make 101 and then 25. The largest sum, 4 * 255 * 255, fits easily
            // in 32 bits.
            for (uint32_t q : p)
                c += ((q >> shift) & 255) * (sum == 1020 ? 1 : q >> 24);
            result |= (sum == 1020 ? c >> 2 : c / sum) << shift;
        }
        return result;
    };
    // The engine runs on through all tiers, so each tier gets different pixels, and which ones
    // depends on the tiers that ran before it.
    std::mt19937 random(0x4A1Fu);
    for (KernelTier tier : kTiers)
    {
        if (!ZeTierRuns(tier))
            continue;
        for (int32_t count : kZeKernelCounts)
            for (int opaqueShare = 0; opaqueShare < 3; ++opaqueShare)
            {
                const size_t n = static_cast<size_t>(count > 0 ? count : 0);
                // Every output pixel uses two columns of both rows, hence 2 * n; the extra pixel
                // keeps the vectors from being empty when n is 0.
                std::vector<uint32_t> upper(2 * n + 1), lower(2 * n + 1);
                for (size_t i = 0; i < upper.size(); ++i)
                {
                    // All opaque, mostly opaque, or anything (clear blocks included).
                    const bool opaque = opaqueShare == 0 || (opaqueShare == 1 && random() % 16 != 0);
                    // A pixel that is not forced opaque loses its alpha one time in three, which
                    // makes wholly clear blocks common enough to be met. The opaque flag is shared
                    // by both rows of a column.
                    upper[i] = opaque ? RandomPixel(random) | 0xFF000000u
                                      : RandomPixel(random) & (random() % 3 ? ~0u : 0xFFFFFFu);
                    lower[i] = opaque ? RandomPixel(random) | 0xFF000000u
                                      : RandomPixel(random) & (random() % 3 ? ~0u : 0xFFFFFFu);
                }
                std::vector<uint32_t> out(n + 2, kGuard);
                halveRow.TierEntry(tier)(out.data() + 1, upper.data(), lower.data(), count);
                ASSERT_EQ(out.front(), kGuard);
                ASSERT_EQ(out.back(), kGuard);
                for (size_t x = 0; x < n; ++x)
                    ASSERT_EQ(out[x + 1], block(upper[2 * x], upper[2 * x + 1], lower[2 * x], lower[2 * x + 1]))
                        << "tier " << static_cast<int>(tier) << ", count " << count << ", block " << x;
            }
    }
}

// The masks of a row of cells, on every tier, against the per-cell rule: the columns of enlargements
// (long runs of one cell, eight columns of one cell loaded once) and of reductions, on pixels that share
// some channels with their neighbours, every length.
TEST(ZeBitmapRowsTest, CellMasksMatchTheMixedChannelsOfEachCellOnEveryTier)
{
    std::mt19937 random(0xCE11u);
    const float steps[] = {0.05f, 0.124f, 0.5f, 0.9f, 1.0f, 1.12f, 1.7f, 3.1f, -0.3f, -0.9f};
    for (int iteration = 0; iteration < 200; ++iteration)
    {
        const int32_t width = 2 + static_cast<int32_t>(random() % 60);
        ZeBitmap source(width, 2);
        // One pixel for the whole image, from which the others borrow channels; independent random
        // pixels would hardly ever agree in a channel across a cell.
        const uint32_t base = RandomPixel(random);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < width; ++x)
            {
                // Each channel the base's or a random one, so that cells share some channels.
                const uint32_t other = RandomPixel(random);
                // The upper three bytes are kept half the time and the lowest three times in four.
                // All four pixels of a cell thus take an upper byte from the base in about 1 cell
                // of 16, and the lowest in about 1 of 3.
                const uint32_t keep = (random() % 2 ? 0xFF000000u : 0u) | (random() % 2 ? 0x00FF0000u : 0u) |
                                      (random() % 2 ? 0x0000FF00u : 0u) | (random() % 4 ? 0x000000FFu : 0u);
                // Picks each byte from one side or the other: base 0x11223344, other 0xAABBCCDD
                // and keep 0xFF0000FF give 0x11BBCC44.
                source.GetRow(y)[x] = (base & keep) | (other & ~keep);
            }
        const float dx = steps[static_cast<size_t>(iteration) % std::size(steps)];
        const float x0 = std::uniform_real_distribution<float>(-1.0f, static_cast<float>(width))(random);
        const int32_t count = kZeKernelCounts[static_cast<size_t>(iteration) % std::size(kZeKernelCounts)];
        const size_t n = static_cast<size_t>(count > 0 ? count : 0);
        std::vector<int32_t> cells(n + 1);
        std::vector<uint32_t> weights(n + 1);
        // The cells come from the base tier alone, so all tiers of the mask kernel work on the
        // same input and a failure points to the masks. The weights are filled only because the
        // call produces them.
        bilinearColumns.TierEntry(KernelTier::Base)(cells.data(), weights.data(), count, width, x0, dx, 0);
        for (KernelTier tier : kTiers)
        {
            if (!ZeTierRuns(tier))
                continue;
            std::vector<uint32_t> mixed(n + 1, kGuard), kept(n + 1, kGuard);
            cellMasksAt.TierEntry(tier)(mixed.data(), kept.data(), count, source.GetRow(0), width, width, cells.data());
            ASSERT_EQ(mixed.back(), kGuard);
            ASSERT_EQ(kept.back(), kGuard);
            for (size_t i = 0; i < n; ++i)
            {
                const uint32_t* cell = source.GetRow(0) + cells[i];
                const uint32_t expected = ZeMixedChannelsOfCell(cell, width);
                ASSERT_EQ(mixed[i], expected) << "tier " << static_cast<int>(tier) << ", column " << i;
                // The channels outside the mask come from the cell's first pixel and the masked
                // ones are zero: 0x11BBCC44 with the mask 0x00FFFF00 leaves 0x11000044.
                ASSERT_EQ(kept[i], cell[0] & ~expected) << "tier " << static_cast<int>(tier) << ", column " << i;
            }
        }
    }
}
