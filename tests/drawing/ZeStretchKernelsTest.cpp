// Tests of the RotatedBlt, StretchBltArc, StretchBlt, StretchBltH and StretchBltV kernels: the
// documented cases, sources reaching outside the source image, the kernels' samplers against
// ZeBitmap's, and seeded random calls of every mode against a per-pixel reference.
#include "drawing/kernels/ZeArcRuns.h"
#include "drawing/kernels/ZeBitmapBlender.h"
#include "drawing/kernels/ZeBlendOp.h"
#include "drawing/kernels/ZeBlitHelpers_Internal.h"
#include "tests/drawing/ZeKernelTestImages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

using namespace ze::test;

namespace
{
// The documented cases pass this call colour. Its alpha is 255, and with it the Copy cases below
// expect a source pixel to arrive in the target unchanged, so they can compare the two with plain
// equality.
const ZeColor kStretchKernelsWhite255 = Colour(255, 255, 255, 255);
// A float, because RotatedBlt takes its angle as one. Rounding makes kPi / 2 slightly different
// from an exact quarter turn, so the cases that use it check points that such a difference cannot
// move out of the source.
constexpr float kPi = 3.14159265358979f;

// A source whose pixel (x, y) is opaque with B = x and G = y (R = 0), so a target pixel tells where it came from.
void StretchKernelsFillCoordinates(GuardedSource& source)
{
    // Each coordinate gets one byte, so this works for sources of up to 256 pixels each way.
    // Column 300 would spill into the G byte, and SourceX would read it back as 44.
    for (int32_t y = 0; y < source.height; ++y)
        for (int32_t x = 0; x < source.width; ++x)
            source.Set(x, y, 0xFF000000u | static_cast<uint32_t>(y) << 8 | static_cast<uint32_t>(x));
}

// Reads the column back from the B byte. This means something only for a pixel copied whole from
// such a source: a mix of two columns gives a number between them, and a pixel that was not drawn
// gives the background's byte.
int32_t SourceX(uint32_t p)
{
    return static_cast<int32_t>(p & 255);
}
// The row counterpart of SourceX, read from the G byte: 0xFF000203 came from row 2, column 3.
int32_t SourceY(uint32_t p)
{
    return static_cast<int32_t>((p >> 8) & 255);
}

using Copy = ZeBitmapBlender<BlendMode::Copy>;

// The reference of AlphaBlend's one-way bilinear stretches: every byte that pixels a and b (the two
// pixels the sample mixes) share is that byte, exactly.
uint32_t SharedBytesKept(uint32_t sample, uint32_t a, uint32_t b)
{
    // Works byte by byte, so one channel can be restored while its neighbour keeps the mixed
    // value. With a = 0xFF102030, b = 0xFF902030 and the sample 0xFE4F1F2F, alpha, G and B are
    // shared and R is not: the result is 0xFF4F2030.
    for (uint32_t shift = 0; shift < 32; shift += 8)
        if (((a >> shift) & 255u) == ((b >> shift) & 255u))
            sample = (sample & ~(255u << shift)) | (a & (255u << shift));
    return sample;
}

// The first pixel of the bilinear cell of position v on an axis of size >= 2.
int32_t CellStart(float v, int32_t size)
{
    // Clamps first, so a position left of the image gives cell 0, then holds the cell one short of
    // the last pixel, so that its second pixel exists. With size 5, position 2.7 gives cell 2, and
    // 4.0 gives cell 3 (pixels 3 and 4), not 4. Size 1 would give -1, which is why the callers
    // handle such images apart.
    return std::min(static_cast<int32_t>(std::clamp(v, 0.0f, static_cast<float>(size - 1))), size - 2);
}
} // namespace

// The reference images further down are sampled with ZeBitmap's own functions while the kernels
// use those in ze::detail. Those comparisons demand equal bytes, so they hold only as long as the
// two sets of samplers agree, which is what this test pins down.
TEST(ZeStretchKernelsTest, SamplersMatchZeBitmapByteForByte)
{
    // Fixed, so that a failure comes back on the next run, and printed with the iteration so that
    // the failing image can be found again.
    const uint32_t seed = 0x5A3B1E00u;
    std::mt19937 random(seed);
    // Image sizes run from 1 to 8, so the positions reach up to 3 pixels before the first pixel
    // and at least 5 past the last one. Both samplers must treat the outside alike.
    std::uniform_real_distribution<float> spread(-3.0f, 12.0f);
    for (int iteration = 0; iteration < 60; ++iteration)
    {
        // Size 1 is included on purpose: such an image has no second pixel to mix with and goes
        // through the narrow sampler below.
        GuardedSource source(1 + static_cast<int32_t>(random() % 8), 1 + static_cast<int32_t>(random() % 8));
        source.Randomise(random);
        for (int k = 0; k < 200; ++k)
        {
            float x = spread(random), y = spread(random);
            // Doubling, rounding and halving moves the position to the nearest multiple of a half:
            // 2.3 becomes 2.5, and 2.2 becomes 2.0.
            if (k % 4 == 0) // whole and half positions, where rounding ties sit
                x = std::round(x * 2.0f) / 2.0f, y = std::round(y * 2.0f) / 2.0f;
            // The plain bilinear sampler is called only for images of at least 2 x 2 pixels. One
            // that is a single pixel wide or high takes the narrow variant, while ZeBitmap's
            // single function has to match both.
            const uint32_t bilinear = source.width >= 2 && source.height >= 2
                                          ? ze::detail::SampleBilinear(source.view, x, y)
                                          : ze::detail::SampleBilinearNarrow(source.view, x, y);
            ASSERT_EQ(Bytes(bilinear), Bytes(source.bitmap.SampleBilinear(x, y).ToUInt32()))
                << "seed " << seed << ", iteration " << iteration << ", bilinear at " << x << "," << y << " of "
                << source.width << "x" << source.height;
            ASSERT_EQ(Bytes(ze::detail::SampleBicubic(source.view, x, y)),
                      Bytes(source.bitmap.SampleBicubic(x, y).ToUInt32()))
                << "seed " << seed << ", iteration " << iteration << ", bicubic at " << x << "," << y;
        }
    }
}

// Rectangles here are inclusive on both ends, for the target and for the source, so a 6 x 6
// picture is 0, 0, 5, 5. The cases use a coordinate image, which lets an expectation name the
// source pixel that must land on a target pixel.
TEST(ZeStretchKernelsTest, RotatedBltDocumentedCases)
{
    GuardedSource source(6, 6);
    StretchKernelsFillCoordinates(source);
    {
        SCOPED_TRACE("angle 0, same size: a pixel-for-pixel copy");
        GuardedTarget image(8, 8);
        // Columns 1 to 6 take source columns 0 to 5, a step of (5 - 0) / (6 - 1) = 1 in each
        // direction, so no sample falls between two pixels and an exact comparison is fair.
        Copy::RotatedBlt(image.target, ZeRect{1, 2, 6, 7}, source.view, 0, 0, 5, 5, 0.0f, kStretchKernelsWhite255);
        for (int32_t y = 2; y <= 7; ++y)
            for (int32_t x = 1; x <= 6; ++x)
                ASSERT_EQ(image.At(x, y), source.At(x - 1, y - 2)) << x << "," << y;
        EXPECT_TRUE(image.GuardIntact());
    }
    {
        SCOPED_TRACE("a quarter turn anticlockwise: the top row goes to the left column, read bottom up");
        GuardedTarget image(6, 6);
        // The middle is (2.5, 2.5). Target (1, 4) lies at (-1.5, 1.5) from it, which the quarter
        // turn maps to (-1.5, -1.5), source pixel (1, 1). The points checked sit one pixel inside
        // the edge: points on the edge land right on the source's limit, where rounding of the
        // sine and cosine decides whether they draw.
        Copy::RotatedBlt(image.target, ZeRect{0, 0, 5, 5}, source.view, 0, 0, 5, 5, kPi / 2, kStretchKernelsWhite255);
        EXPECT_EQ(image.At(1, 4), source.At(1, 1));
        EXPECT_EQ(image.At(1, 1), source.At(4, 1));
        EXPECT_EQ(image.At(4, 1), source.At(4, 4));
    }
    {
        SCOPED_TRACE("pi / 4 keeps the corners");
        GuardedTarget image(6, 6);
        // The target rectangle does not grow to hold the turned picture. Corner (0, 0) lies at
        // (-2.5, -2.5) from the middle and maps to about (2.5, -1.04), above the source rectangle,
        // so it keeps the background. Pixel (2, 2) maps to about (2.5, 1.79) and draws.
        Copy::RotatedBlt(image.target, ZeRect{0, 0, 5, 5}, source.view, 0, 0, 5, 5, kPi / 4, kStretchKernelsWhite255);
        EXPECT_EQ(image.At(0, 0), kBackground);
        EXPECT_EQ(image.At(5, 0), kBackground);
        EXPECT_EQ(image.At(0, 5), kBackground);
        EXPECT_EQ(image.At(5, 5), kBackground);
        EXPECT_NE(image.At(2, 2), kBackground);
    }
    {
        SCOPED_TRACE("one pixel wide or high draws nothing");
        GuardedTarget image(6, 6);
        // The scale of an axis is the source extent divided by x2 - x1 (or y2 - y1). That
        // difference is zero here, so there is no scale to draw with.
        Copy::RotatedBlt(image.target, ZeRect{2, 0, 2, 5}, source.view, 0, 0, 5, 5, 0.0f, kStretchKernelsWhite255);
        Copy::RotatedBlt(image.target, ZeRect{0, 3, 5, 3}, source.view, 0, 0, 5, 5, 0.0f, kStretchKernelsWhite255);
        // Map gives one line per target row, with a dot where the background is untouched and a
        // hash where something was drawn.
        EXPECT_EQ(image.Map(), "......\n......\n......\n......\n......\n......\n");
    }
    {
        SCOPED_TRACE("clipping at the left and top does not move the picture");
        GuardedTarget full(8, 8), clipped(8, 8);
        // Set before the call, as the kernel reads the clip from the target. Both images start as
        // plain background, so inside the clip they must end equal, and outside it the clipped one
        // must still be background.
        clipped.target.clip = ZeRect{3, 2, 7, 7};
        // An angle of 0.7 and an alpha of 200 give nearly every pixel a mixed value, so even a
        // shift by a fraction of a pixel between the clipped and the full drawing would show.
        for (GuardedTarget* image : {&full, &clipped})
            ZeBitmapBlender<BlendMode::AlphaBlend>::RotatedBlt(image->target, ZeRect{0, 0, 7, 7}, source.view, 0, 0, 5,
                                                               5, 0.7f, Colour(255, 255, 255, 200));
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
                ASSERT_EQ(clipped.At(x, y), clipped.target.clip.Contains(x, y) ? full.At(x, y) : kBackground);
    }
}

TEST(ZeStretchKernelsTest, RotatedBltNeverReadsOutsideTheSource)
{
    // A source rectangle reaching past the image on every side: only points inside the image draw,
    // and the guard pixels around the source (a colour the image does not hold) never show up.
    GuardedSource source(4, 3);
    // With a single colour in the image, any mix of inside pixels gives that colour again, apart
    // from rounding. A larger deviation can therefore only come from a pixel outside.
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            source.Set(x, y, 0xFF102030u);
    GuardedTarget image(12, 12);
    // Source columns and rows -4 to 7 map one to one onto the 12 target pixels, while the image
    // holds just 4 x 3 of them. The turn then brings points from beyond each side of the image
    // into the target.
    Copy::RotatedBlt(image.target, ZeRect{0, 0, 11, 11}, source.view, -4, -4, 7, 7, 0.3f, kStretchKernelsWhite255);
    // Without this flag the loop below would also pass for a kernel that draws nothing at all.
    bool drew = false;
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x)
        {
            const uint32_t p = image.At(x, y);
            if (p == kBackground)
                continue;
            drew = true;
            // Each of the two mixes of equal bytes may lose one step (255 and 255 mix to 254); a guard pixel would
            // show.
            for (int shift : {0, 8, 16})
                ASSERT_LE(std::abs(static_cast<int32_t>((p >> shift) & 255) -
                                   static_cast<int32_t>((0xFF102030u >> shift) & 255)),
                          2)
                    << Bytes(p) << " at " << x << "," << y;
        }
    EXPECT_TRUE(drew);
    // Not-a-number geometry draws nothing.
    GuardedTarget untouched(4, 4);
    // The sine and cosine of a NaN are NaN, and a NaN position compares false with each limit of
    // the source, so no target pixel can count as inside.
    Copy::RotatedBlt(untouched.target, ZeRect{0, 0, 3, 3}, source.view, 0, 0, 3, 2, std::nanf(""),
                     kStretchKernelsWhite255);
    EXPECT_EQ(untouched.Map(), "....\n....\n....\n....\n");
}

// The arc scale starts at 0 just past straight down and grows clockwise: left is pi / 2, up is pi,
// right is 3 pi / 2 and straight down itself is 2 pi. Source pixels are taken by truncating the
// position, without mixing.
TEST(ZeStretchKernelsTest, StretchBltArcDocumentedCases)
{
    GuardedSource source(5, 5);
    StretchKernelsFillCoordinates(source);
    // A double, because straight down has a scale of pi / 2 + 3 pi / 2, which in doubles is
    // exactly this number. A range end even one step lower would drop the pixels straight below
    // the centre.
    const double kTwoPi = 6.283185307179586;
    struct Case
    {
        const char* name;
        // The two ends may come in either order; the second case below passes them reversed and
        // expects the same picture.
        double angle1;
        double angle2;
        // The expected result in the form that GuardedTarget::Map returns, one line of five
        // characters per row.
        std::string map;
    };
    // The centre is pixel (2, 2). In the third case the range ends at about 6.273, so the two
    // pixels straight below, at 6.283, drop out. In the last one it runs from 0.524 to 5.760: in
    // the bottom row pixel 1 has the scale 0.464 and pixel 3 about 5.820, both outside, while the
    // corners at 0.785 and 5.498 stay. No pixel lies close enough to those ends for the rounding
    // of kPi to matter.
    const Case cases[] = {
        {"0 to 2 pi: everything", 0.0, kTwoPi, "#####\n#####\n#####\n#####\n#####\n"},
        {"either order", kTwoPi, 0.0, "#####\n#####\n#####\n#####\n#####\n"},
        {"below the centre is 2 pi, not 0", 0.0, kTwoPi - 0.01, "#####\n#####\n#####\n##.##\n##.##\n"},
        {"the centre and straight right are 3 pi / 2", 4.71238898038469, 4.71238898038469,
         ".....\n.....\n..###\n.....\n.....\n"},
        {"straight left is pi / 2", 1.5707963267948966, 1.5707963267948966, ".....\n.....\n##...\n.....\n.....\n"},
        {"knob arc without the wedge that opens downwards", kPi / 6.0, kTwoPi - kPi / 6.0,
         "#####\n#####\n#####\n##.##\n#...#\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GuardedTarget image(5, 5);
        Copy::StretchBltArc(image.target, ZeRect{0, 0, 4, 4}, source.view, 0, 0, 4, 4, c.angle1, c.angle2,
                            kStretchKernelsWhite255);
        EXPECT_EQ(image.Map(), c.map);
        EXPECT_TRUE(image.GuardIntact());
    }
    {
        SCOPED_TRACE("one pixel wide takes column sx1");
        GuardedTarget image(5, 5);
        // One target column leaves no distance to spread source columns 3 to 4 over, so the step
        // is 0 and each pixel samples the start column, 3. The full range of angles keeps the
        // sector test out of the way.
        Copy::StretchBltArc(image.target, ZeRect{2, 0, 2, 4}, source.view, 3, 0, 4, 4, 0.0, kTwoPi,
                            kStretchKernelsWhite255);
        for (int32_t y = 0; y < 5; ++y)
            EXPECT_EQ(SourceX(image.At(2, y)), 3);
    }
    {
        SCOPED_TRACE("clipping keeps the sector and the source pixels");
        GuardedTarget full(9, 9), clipped(9, 9);
        // Nine target pixels show five source pixels, a step of 0.5. Starting at (2, 3), the
        // kernel has to advance the source by 1 column and 1.5 rows, and still measure the angles
        // from (4, 4), the middle of the whole rectangle and not of the clipped one.
        clipped.target.clip = ZeRect{2, 3, 8, 8};
        for (GuardedTarget* image : {&full, &clipped})
            Copy::StretchBltArc(image->target, ZeRect{0, 0, 8, 8}, source.view, 0, 0, 4, 4, 1.0, 4.0,
                                kStretchKernelsWhite255);
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < 9; ++x)
                ASSERT_EQ(clipped.At(x, y), clipped.target.clip.Contains(x, y) ? full.At(x, y) : kBackground);
    }
    {
        SCOPED_TRACE("a source beyond the right edge stops at the last source column");
        GuardedTarget image(9, 2);
        // The step is 1 and the source is 5 wide, so columns 0 to 4 draw and 5 to 8 have no source
        // pixel. The range -1 to 7 encloses the whole scale, so a gap in the map can come only
        // from the source running out.
        Copy::StretchBltArc(image.target, ZeRect{0, 0, 8, 1}, source.view, 0, 0, 8, 1, -1.0, 7.0,
                            kStretchKernelsWhite255);
        EXPECT_EQ(image.Map(), "#####....\n#####....\n");
        EXPECT_EQ(SourceX(image.At(4, 0)), 4);
    }
}

// The arc test's quick estimate stays far within its margin, and its decisions are the exact
// rule's: on random whole and half-pixel offsets, with range ends drawn at random and ends placed on
// the exact scale of a nearby offset (and one step either side of it).
TEST(ZeStretchKernelsTest, ArcTestDecidesAsTheExactArcScale)
{
    std::mt19937 random(0xA7C0u);
    std::uniform_real_distribution<double> any(-3000.0, 3000.0);
    double worst = 0.0;
    for (int i = 0; i < 200000; ++i)
    {
        // One offset in 7 lies on the vertical axis, one in 11 on the horizontal one and one in 77
        // is the centre itself. Random doubles would practically never hit these places, where the
        // signs and the quotient of the estimate change.
        const double x = i % 7 == 0 ? 0.0 : any(random), y = i % 11 == 0 ? 0.0 : any(random);
        // The centre counts as angle 0, which is the value the estimate has to give for it as
        // well.
        worst = std::max(worst, std::fabs(ze::detail::RoughAtan2(y, x) - (x == 0 && y == 0 ? 0.0 : std::atan2(y, x))));
    }
    // The estimate may settle only those offsets that are further than its margin from both range
    // ends. If this bound grew towards that margin, pixels near an end could be decided wrongly.
    EXPECT_LT(worst, 0.002);

    // Multiples of a half, from -600 to 600: a rectangle with an even number of pixels has its
    // middle between two of them, so real offsets are whole or half numbers.
    auto offset = [&random] { return std::uniform_int_distribution<int32_t>(-1200, 1200)(random) * 0.5; };
    for (int i = 0; i < 400000; ++i)
    {
        const double dx = i % 13 == 0 ? 0.0 : offset(), dy = i % 17 == 0 ? 0.0 : offset();
        double lo, hi;
        if (i % 2 == 0)
        {
            // The two ends are drawn independently, so lo is often above hi. InArc does not sort
            // them, and such a range has to hold nothing; putting the ends in order is left to its
            // callers.
            lo = std::uniform_real_distribution<double>(-1.0, 7.5)(random);
            hi = std::uniform_real_distribution<double>(-1.0, 7.5)(random);
        }
        else
        {
            // An end on the scale of this offset or a neighbour, nudged by at most one step.
            const double edge = ze::detail::ArcScale(dx + (i % 3 == 0 ? 0.0 : 0.5), dy);
            // The scale stays below 9, so nextafter towards 9 is one step up and towards 0 one
            // step down.
            const double nudged = i % 5 == 1   ? std::nextafter(edge, 0.0)
                                  : i % 5 == 2 ? std::nextafter(edge, 9.0)
                                               : edge;
            // Index 3 gives hi equal to the offset's own scale, which must count as inside. Index
            // 57 gives lo one step above it, which must count as outside. The other end is drawn
            // so that lo stays at or below hi.
            lo = i % 4 == 1 ? nudged : std::uniform_real_distribution<double>(-1.0, nudged)(random);
            hi = i % 4 == 1 ? std::uniform_real_distribution<double>(nudged, 7.5)(random) : nudged;
        }
        const double phi = ze::detail::ArcScale(dx, dy);
        // The right-hand side is the definition, with both ends inclusive. InArc may take its
        // quick way, but on the ends placed above it has to reach the same answer as the exact
        // scale.
        ASSERT_EQ(ze::detail::InArc(dx, dy, lo, hi), lo <= phi && phi <= hi)
            << "(" << dx << ", " << dy << ") in " << lo << " .. " << hi;
    }
    // A NaN end compares false with each scale, so the sector is empty. The quick decision must
    // not turn this into a hit, even where the other end alone would let the offset in.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(ze::detail::InArc(3.0, 4.0, nan, 7.0));
    EXPECT_FALSE(ze::detail::InArc(3.0, 4.0, 0.0, nan));
    // The centre has no direction of its own; it takes the scale of straight right, 3 pi / 2, and
    // so lies within 0 to 7.
    EXPECT_TRUE(ze::detail::InArc(0.0, 0.0, 0.0, 7.0));
}

TEST(ZeStretchKernelsTest, StretchBltDocumentedCases)
{
    GuardedSource source(6, 4);
    StretchKernelsFillCoordinates(source);
    // Filter 0 takes the nearest pixel, 1 is bilinear and 2 is bicubic. At a step of 1 the
    // positions are whole numbers, where each of the three has to give the source pixel itself.
    for (int32_t filter = 0; filter <= 2; ++filter)
    {
        SCOPED_TRACE(filter);
        GuardedTarget image(8, 6);
        Copy::StretchBlt(image.target, ZeRect{1, 1, 6, 4}, source.view, 0, 0, 5, 3, kStretchKernelsWhite255, filter);
        for (int32_t y = 1; y <= 4; ++y)
            for (int32_t x = 1; x <= 6; ++x)
                ASSERT_EQ(image.At(x, y), source.At(x - 1, y - 1)) << "same size must copy at " << x << "," << y;
        EXPECT_TRUE(image.GuardIntact());
    }
    {
        SCOPED_TRACE("one column samples sx1 only");
        GuardedTarget image(3, 4);
        // With one target column the step is 0: columns 2 to 5 are not averaged or centred, and
        // column 2 alone is drawn.
        Copy::StretchBlt(image.target, ZeRect{1, 0, 1, 3}, source.view, 2, 0, 5, 3, kStretchKernelsWhite255, 0);
        for (int32_t y = 0; y < 4; ++y)
            EXPECT_EQ(image.At(1, y), source.At(2, y));
    }
    {
        SCOPED_TRACE("other filters: drawn for a one-pixel-high source only");
        GuardedSource line(3, 1);
        StretchKernelsFillCoordinates(line);
        GuardedTarget image(6, 2);
        // The same unknown filter number twice: first from an image one pixel high, which draws,
        // then from one with 4 rows, which must leave its target row untouched.
        Copy::StretchBlt(image.target, ZeRect{0, 0, 5, 0}, line.view, 0, 0, 2, 0, kStretchKernelsWhite255, 7);
        Copy::StretchBlt(image.target, ZeRect{0, 1, 5, 1}, source.view, 0, 0, 2, 0, kStretchKernelsWhite255, 7);
        EXPECT_EQ(image.Map(), "######\n......\n");
    }
    {
        SCOPED_TRACE("bilinear alpha: 255 on source pixels, 254 between in one direction, 253 in both");
        GuardedSource opaque(2, 2);
        // The left column is black and the right one blue, both opaque, so a drop in alpha can
        // only come from the mixing.
        for (int32_t i = 0; i < 4; ++i)
            opaque.Set(i % 2, i / 2, 0xFF000000u | (i % 2 ? 0xFFu : 0u));
        GuardedTarget image(3, 3);
        // Two source pixels spread over three give positions 0, 0.5 and 1. Target (1, 0) mixes in
        // one direction and loses one step of alpha; (1, 1) mixes in both and loses two. Copy
        // shows this loss, while AlphaBlend keeps a channel that the mixed pixels share.
        Copy::StretchBlt(image.target, ZeRect{0, 0, 2, 2}, opaque.view, 0, 0, 1, 1, kStretchKernelsWhite255, 1);
        EXPECT_EQ(image.At(0, 0) >> 24, 255u);
        EXPECT_EQ(image.At(1, 0) >> 24, 254u);
        EXPECT_EQ(image.At(0, 1) >> 24, 254u);
        EXPECT_EQ(image.At(1, 1) >> 24, 253u);
    }
    {
        SCOPED_TRACE("Copy red 0 and 255 over three pixels: 127 with alpha 254; reversed 126");
        GuardedSource pair(2, 2);
        // The first row runs from black to red and the second from red to black, so both orders of
        // the same mix can be checked in one image.
        pair.Set(0, 0, 0xFF000000u), pair.Set(1, 0, 0xFFFF0000u), pair.Set(0, 1, 0xFFFF0000u),
            pair.Set(1, 1, 0xFF000000u);
        GuardedTarget image(3, 2);
        Copy::StretchBlt(image.target, ZeRect{0, 0, 2, 0}, pair.view, 0, 0, 1, 0, kStretchKernelsWhite255, 1);
        Copy::StretchBlt(image.target, ZeRect{0, 1, 2, 1}, pair.view, 0, 1, 1, 1, kStretchKernelsWhite255, 1);
        // The half-way value depends on which pixel comes first, 127 against 126. The exact
        // numbers fix the rounding of the mix, and a kernel that swapped its two weights would
        // fail here.
        EXPECT_EQ(Bytes(image.At(1, 0)), Bytes(0xFE7F0000u));
        EXPECT_EQ(Bytes(image.At(1, 1)), Bytes(0xFE7E0000u));
    }
    {
        SCOPED_TRACE("a source starting 4 columns left of the image");
        GuardedTarget image(10, 1);
        // The step is 1, so target pixels 0 to 3 would sample columns -4 to -1. They stay undrawn,
        // and column 0 lands on pixel 4; the picture is neither moved nor stretched to fill the
        // gap.
        Copy::StretchBlt(image.target, ZeRect{0, 0, 9, 0}, source.view, -4, 0, 5, 0, kStretchKernelsWhite255, 0);
        EXPECT_EQ(image.Map(), "....######\n");
        EXPECT_EQ(SourceX(image.At(4, 0)), 0);
    }
    {
        SCOPED_TRACE("a source running 10 columns past the image is cut");
        GuardedTarget image(16, 1);
        // Columns 6 to 15 do not exist in the 6 pixel wide source, so drawing ends at target pixel
        // 5. The last column is not repeated.
        Copy::StretchBlt(image.target, ZeRect{0, 0, 15, 0}, source.view, 0, 0, 15, 0, kStretchKernelsWhite255, 1);
        EXPECT_EQ(image.Map(), "######..........\n");
        EXPECT_EQ(SourceX(image.At(5, 0)), 5);
    }
}

// Each case runs with the three filters and also through the arc kernel, because both must apply
// the same rules about where a source range may lie.
TEST(ZeStretchKernelsTest, StretchBltSourcesOutsideTheImageDrawNothingOrStayInside)
{
    GuardedSource source(4, 4);
    StretchKernelsFillCoordinates(source);
    struct Case
    {
        const char* name;
        ZeRect rect;
        // Corners of the source rectangle, both ends inclusive. They may lie outside the image or
        // not be finite numbers.
        float sx1, sy1, sx2, sy2;
        std::string map;
    };
    // In the second case one target column gives a step of 0, so no number of skipped pixels can
    // reach the image from -3. In the last, four pixels sample 0, 1.3, 2.6 and 3.9: the end lies
    // below the width of 4, so nothing is cut, and the last sample has to be held at column 3.
    const Case cases[] = {
        {"one column right of the image", {0, 0, 0, 3}, 6, 0, 6, 3, "....\n....\n....\n....\n"},
        {"one column left of the image", {0, 0, 0, 3}, -3, 0, -2, 3, "....\n....\n....\n....\n"},
        {"wholly below the image", {0, 0, 3, 3}, 0, 5, 3, 9, "....\n....\n....\n....\n"},
        {"not a number", {0, 0, 3, 3}, std::nanf(""), 0, 3, 3, "....\n....\n....\n....\n"},
        {"infinite", {0, 0, 3, 3}, 0, 0, INFINITY, 3, "....\n....\n....\n....\n"},
        {"far corner between W - 1 and W", {0, 0, 3, 0}, 0, 0, 3.9f, 0, "####\n....\n....\n....\n"},
    };
    for (const Case& c : cases)
        for (int32_t filter = 0; filter <= 2; ++filter)
        {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(filter);
            GuardedTarget image(4, 4);
            Copy::StretchBlt(image.target, c.rect, source.view, c.sx1, c.sy1, c.sx2, c.sy2, kStretchKernelsWhite255,
                             filter);
            // Drawn over the StretchBlt result in the same target. A pixel that either kernel
            // draws appears in the map, so one comparison checks both. The range 0 to 7 leaves out
            // no angle.
            Copy::StretchBltArc(image.target, c.rect, source.view, c.sx1, c.sy1, c.sx2, c.sy2, 0.0, 7.0,
                                kStretchKernelsWhite255);
            EXPECT_EQ(image.Map(), c.map);
            for (int32_t y = 0; y < 4; ++y)
                for (int32_t x = 0; x < 4; ++x)
                    ASSERT_NE(image.At(x, y), GuardedSource::kSourceGuard) << "read outside the source";
        }
    GuardedTarget image(4, 4);
    // A default-constructed source must be recognised before a pixel is read through it.
    Copy::StretchBlt(image.target, ZeRect{0, 0, 3, 3}, ZeKernelSource{}, 0, 0, 3, 3, kStretchKernelsWhite255, 1);
    EXPECT_EQ(image.Map(), "....\n....\n....\n....\n");
}

// StretchBltH stretches along x and repeats whole rows downwards; StretchBltV stretches along y
// and repeats whole columns to the right. The tile counts from the rectangle's own top or left
// edge, so a partial redraw joins up with what is already there.
TEST(ZeStretchKernelsTest, StretchBltHAndVTileFromTheUnclippedEdge)
{
    GuardedSource source(5, 6);
    StretchKernelsFillCoordinates(source);
    {
        SCOPED_TRACE("H: rows 2 to 4 repeat downwards; step 1 copies columns");
        GuardedTarget image(5, 5);
        ZeBitmapBlender<BlendMode::Copy>::StretchBltH(image.target, ZeRect{0, 0, 4, 4}, source.view, 0, 2, 4, 4,
                                                      kStretchKernelsWhite255);
        // The tile is three rows high: target row y takes row 2 + y % 3.
        const int32_t rows[] = {2, 3, 4, 2, 3};
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 5; ++x)
                ASSERT_EQ(image.At(x, y), source.At(x, rows[y])) << x << "," << y;
    }
    {
        SCOPED_TRACE("H: a clip 4 rows down starts at first + 1");
        GuardedTarget image(3, 7);
        // Row 4 of the target lies 4 rows into the rectangle, and 4 % 3 = 1, so it takes the
        // tile's second row, 3. A kernel that counted from the clip would start again at row 2 and
        // leave a seam in a partial redraw.
        image.target.clip = ZeRect{0, 4, 2, 6};
        ZeBitmapBlender<BlendMode::Copy>::StretchBltH(image.target, ZeRect{0, 0, 2, 6}, source.view, 0, 2, 2, 4,
                                                      kStretchKernelsWhite255);
        EXPECT_EQ(SourceY(image.At(0, 4)), 3);
        EXPECT_EQ(image.Map(), "...\n...\n...\n...\n###\n###\n###\n");
    }
    {
        SCOPED_TRACE("H: rows -2 to 1 use rows 0 and 1; rows past the end stop at H - 1");
        GuardedTarget image(2, 4);
        // The range is first cut to the image, and what remains is the tile: rows -2 to 1 become 0
        // to 1, a tile of two, giving 0, 1, 0, 1. The missing rows do not take up space in the
        // pattern.
        ZeBitmapBlender<BlendMode::Copy>::StretchBltH(image.target, ZeRect{0, 0, 1, 3}, source.view, 0, -2, 1, 1,
                                                      kStretchKernelsWhite255);
        EXPECT_EQ(SourceY(image.At(0, 0)), 0);
        EXPECT_EQ(SourceY(image.At(0, 1)), 1);
        EXPECT_EQ(SourceY(image.At(0, 2)), 0);
        // Rows 4 to 9 shrink to 4 and 5, so the target shows 4, 5, 4, 5. Copy overwrites the
        // picture of the call before.
        ZeBitmapBlender<BlendMode::Copy>::StretchBltH(image.target, ZeRect{0, 0, 1, 3}, source.view, 0, 4, 1, 9,
                                                      kStretchKernelsWhite255);
        EXPECT_EQ(SourceY(image.At(0, 1)), 5);
        EXPECT_EQ(SourceY(image.At(0, 2)), 4);
    }
    {
        SCOPED_TRACE("V: one column fills every target column; columns repeat from the left edge");
        GuardedTarget image(4, 6);
        ZeBitmapBlender<BlendMode::Copy>::StretchBltV(image.target, ZeRect{0, 0, 3, 5}, source.view, 3, 0, 3, 5,
                                                      kStretchKernelsWhite255);
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 4; ++x)
                ASSERT_EQ(image.At(x, y), source.At(3, y));
        // Columns 1 to 3 are a tile of three counted from x = 0: x = 2 takes column 1 + 2 = 3, and
        // x = 3 starts the tile again with column 1.
        image.target.clip = ZeRect{2, 0, 3, 5};
        ZeBitmapBlender<BlendMode::Copy>::StretchBltV(image.target, ZeRect{0, 0, 3, 5}, source.view, 1, 0, 3, 5,
                                                      kStretchKernelsWhite255);
        EXPECT_EQ(SourceX(image.At(2, 0)), 3);
        EXPECT_EQ(SourceX(image.At(3, 0)), 1);
    }
    {
        SCOPED_TRACE("a tiled range wholly outside the image draws nothing");
        GuardedTarget image(3, 3);
        // Four ways to end up with no tile: rows past the end, rows before the start, columns past
        // the end, and a range whose first column lies after its last. The tile's length is a
        // divisor for the repetition, so an empty tile must be caught before that.
        ZeBitmapBlender<BlendMode::Copy>::StretchBltH(image.target, ZeRect{0, 0, 2, 2}, source.view, 0, 6, 2, 9,
                                                      kStretchKernelsWhite255);
        ZeBitmapBlender<BlendMode::Copy>::StretchBltH(image.target, ZeRect{0, 0, 2, 2}, source.view, 0, -5, 2, -1,
                                                      kStretchKernelsWhite255);
        ZeBitmapBlender<BlendMode::Copy>::StretchBltV(image.target, ZeRect{0, 0, 2, 2}, source.view, 5, 0, 9, 2,
                                                      kStretchKernelsWhite255);
        ZeBitmapBlender<BlendMode::Copy>::StretchBltV(image.target, ZeRect{0, 0, 2, 2}, source.view, 2, 0, 1, 2,
                                                      kStretchKernelsWhite255);
        EXPECT_EQ(image.Map(), "...\n...\n...\n");
        EXPECT_TRUE(image.GuardIntact());
    }
    {
        SCOPED_TRACE("a source one pixel wide is sampled nearest");
        // There is no second column to mix with, so the bilinear cell does not exist, and the
        // kernel falls back to the nearest pixel in the other direction as well.
        GuardedSource narrow(1, 3);
        StretchKernelsFillCoordinates(narrow);
        GuardedTarget image(2, 5);
        ZeBitmapBlender<BlendMode::Copy>::StretchBltV(image.target, ZeRect{0, 0, 1, 4}, narrow.view, 0, 0, 0, 2,
                                                      kStretchKernelsWhite255);
        const int32_t rows[] = {0, 0, 1, 2, 2}; // positions 0, 0.5, 1, 1.5, 2: ties go to the even row
        for (int32_t y = 0; y < 5; ++y)
            EXPECT_EQ(SourceY(image.At(1, y)), rows[y]);
    }
}

// ---- Seeded random calls of every mode against a per-pixel reference ----

namespace
{
// The fitting of one stretch axis as the kernels document it, written out per pixel for the
// reference: the position that target t samples, or false when t is not drawn.
struct ReferenceAxis
{
    // Stays false when the source range misses the image altogether. Position then refuses each
    // target pixel, whatever first and last say.
    bool drawable = false;
    // Target pixels that are drawn, both inclusive, in 64 bits because the numbers of skipped
    // pixels are computed from floats and added to a coordinate. The defaults describe an empty
    // range.
    int64_t first = 0, last = -1;
    // The source position of pixel first, and the distance between the samples of two neighbouring
    // target pixels. They are floats as in the kernels: the comparison is exact to the byte, and
    // doubles would round differently.
    float start = 0, step = 0;

    // Target range t1..t2 shows source range s1..s2, cut to the clip c1..c2 and to an image of the
    // given size. The clip comes first at each end, then the image, since the clip may already
    // have moved the range inside.
    ReferenceAxis(int32_t t1, int32_t t2, float s1, float s2, int32_t c1, int32_t c2, int32_t size)
    {
        // Divides by the distance between the end pixels, not by their number, so t2 samples
        // exactly s2. A single pixel has no distance and stays at s1.
        step = t1 == t2 ? 0.0f : (s2 - s1) / static_cast<float>(t2 - t1);
        const float inverse = step == 0.0f ? 0.0f : 1.0f / step;
        first = t1, last = t2;
        // Each pixel clipped away moves the source by one step. For 0..9 from -4..5 with a clip at
        // 2, the range starts at pixel 2 from -2; the next line then skips two more, and pixel 4
        // samples column 0, the same as without a clip.
        if (first < c1)
            s1 = s1 + step * static_cast<float>(c1 - first), first = c1;
        // The number of skipped pixels is truncated, and the start then snaps to 0. A start of -1
        // with a step of 0.4 skips 2 pixels, and pixel first samples 0 rather than the remaining
        // -0.2. The reference has to copy this small shift to match byte for byte.
        if (s1 < 0)
            first += static_cast<int64_t>(-s1 * inverse), s1 = 0;
        if (last > c2)
            s2 = s2 - step * static_cast<float>(last - c2), last = c2;
        // Counts how many steps fit between the start and the last source pixel. A range 0..15 on
        // a 6 pixel wide image with a step of 1 ends at first + 5. An end between size - 1 and
        // size is left alone here, so samplers still have to clamp.
        if (s2 >= static_cast<float>(size))
            last = first + static_cast<int64_t>((static_cast<float>(size - 1) - s1) * inverse);
        start = s1;
        // Tests the values after clipping: a start beyond the last pixel or an end before the
        // first one leaves nothing to sample.
        drawable = s1 <= static_cast<float>(size - 1) && s2 >= 0;
    }
    // Leaves position unset when it returns false, so callers must skip the pixel.
    bool Position(int32_t t, float& position) const
    {
        if (!drawable || t < first || t > last)
            return false;
        // Multiplies from the start instead of adding the step once per pixel: added rounding
        // errors would drift along a long row, and the samples would differ from the kernels' in
        // their last bits.
        position = start + static_cast<float>(t - first) * step;
        return true;
    }
};

// Whether pixel (x, y) lies in the sector lo..hi of a sector drawn into rect: its arc scale from the
// rectangle's middle (0 straight down, growing clockwise), in plain double arithmetic.
bool InSectorReference(int32_t x, int32_t y, ZeRect rect, double lo, double hi)
{
    // The middle of the whole rectangle, not of its clipped part, and a half number when the width
    // or height is even. Dividing by 2.0 keeps that half.
    const double dx = x - (rect.x1 + rect.x2) / 2.0, dy = y - (rect.y1 + rect.y2) / 2.0;
    const double theta = dx == 0 && dy == 0 ? 0.0 : std::atan2(dy, dx);
    // With y growing downwards, atan2 gives pi / 2 straight down, and the scale has its seam
    // there. Left, at pi, becomes pi / 2; up, at -pi / 2, becomes pi; right, at 0, becomes 3 pi /
    // 2. Straight down is not greater than pi / 2, so it takes the second branch and becomes 2 pi,
    // not 0.
    const double phi = theta > 1.5707963267948966 ? theta - 1.5707963267948966 : theta + 4.71238898038469;
    return phi >= lo && phi <= hi;
}

// nearbyint rounds halves to the even neighbour in the default rounding mode: 0.5 gives 0, while
// 1.5 and 2.5 both give 2. The clamp catches a position such as 3.9 on an axis of size 4, which
// would round to 4.
int32_t Nearest(float v, int32_t size)
{
    return std::clamp(static_cast<int32_t>(std::nearbyint(v)), 0, size - 1);
}
} // namespace

// Rows far longer than a tile, and tiles from one column to wider than the kernels' sample buffer
// (repeated tiles, a tile split into pieces, start phases anywhere in the tile), against the per-pixel rule.
TEST(ZeStretchKernelsTest, StretchBltVLongRowsAndWideTilesMatchPerPixelReference)
{
    std::mt19937 random(0x5B17u);
    struct Case
    {
        int32_t targetWidth;
        int32_t tileColumns;
    };
    // The widths lie on both sides of the sizes at which a tile is repeated from a buffer or cut
    // into pieces. The last pair has a target narrower than its tile, so a row may hold a single
    // seam or none.
    const Case cases[] = {{600, 1}, {600, 3}, {700, 85}, {700, 128}, {700, 129}, {640, 256}, {700, 300}, {90, 300}};
    const BlendMode modes[] = {BlendMode::AlphaBlend, BlendMode::Copy, BlendMode::Add, BlendMode::Overlay,
                               BlendMode::Modulate};
    for (const Case& c : cases)
        for (BlendMode mode : modes)
        {
            GuardedSource source(320, 5);
            source.Randomise(random);
            // Both images must start with the same pixels, as most modes mix in what is already
            // there. The kernel draws into one and the per-pixel rule into the other.
            GuardedTarget fast(c.targetWidth, 4), slow(c.targetWidth, 4);
            RandomiseAlike(fast, slow, random);
            // Has to follow RandomiseAlike, which sets a clip of its own. Leaving one column free
            // on either side also shows a row that runs over its clip.
            fast.target.clip = slow.target.clip = ZeRect{1, 0, c.targetWidth - 2, 3};
            const int32_t c1 = RandomIn(random, 0, 320 - c.tileColumns);
            // The rectangle starts up to 400 columns left of the target, so the first visible
            // pixel can fall anywhere in the tile. It also keeps x - left positive below, where %
            // would otherwise give a negative column.
            const int32_t left = RandomIn(random, -400, 0);
            const ZeRect rect{left, 0, c.targetWidth + 5, 3};
            const ZeColor colour = RandomColour(random);
            ZeBlendKernels::StretchBltV(static_cast<int32_t>(mode), fast.target, rect, source.view, c1, 0.5f,
                                        c1 + c.tileColumns - 1, 3.75f, colour);
            for (int32_t y = 0; y < 4; ++y)
                for (int32_t x = 1; x < c.targetWidth - 1; ++x)
                {
                    const int32_t column = c1 + (x - left) % c.tileColumns;
                    // Rows 0.5 to 3.75 spread over four target rows, a step of 3.25 / 3. The start
                    // off a whole row makes the samples real mixes.
                    const float fy = 0.5f + static_cast<float>(y) * (3.25f / 3.0f);
                    uint32_t p = source.bitmap.SampleBilinear(static_cast<float>(column), fy).ToUInt32();
                    // The column is a whole number, so the sample mixes two pixels only, the one
                    // at the cell's row and the one below. AlphaBlend keeps the bytes these two
                    // share; the other modes take the rounded mix as it is.
                    if (mode == BlendMode::AlphaBlend)
                        p = SharedBytesKept(p, source.At(column, CellStart(fy, 5)),
                                            source.At(column, CellStart(fy, 5) + 1));
                    slow.At(x, y) =
                        ZeApplyBlendOp(static_cast<int32_t>(mode), slow.At(x, y), p, ZeBlitAlpha(p >> 24, colour.a));
                }
            ASSERT_TRUE(fast.GuardIntact());
            // Goes over the full width, including the columns outside the clip, which must still
            // hold the random pixels they started with.
            for (int32_t y = 0; y < 4; ++y)
                for (int32_t x = 0; x < c.targetWidth; ++x)
                    ASSERT_EQ(fast.At(x, y), slow.At(x, y))
                        << kBlendModeNames[static_cast<int32_t>(mode)] << ", " << c.tileColumns << " columns from "
                        << c1 << " onto " << c.targetWidth << " from " << left << ", at (" << x << ", " << y << ")";
        }
}

// The row kernels' bilinear AlphaBlend stretch (samples a strip at a time, the cells' masks eight
// columns a step) against the kernel's own plain path, which it takes pixel by pixel when the target
// lies in the source's memory (here beside it, in the same rows, so that nothing read is written):
// noise and frames of few colours, enlarged twice as an editor's zoom, reduced, past the sample
// buffer, clipped, every call alpha.
TEST(ZeStretchKernelsTest, BufferedBilinearAlphaBlendStretchMatchesThePlainPath)
{
    std::mt19937 random(0x57BFu);
    // Several entries share their colour and differ only in alpha, or differ only in G.
    // Neighbouring blocks thus give cells where some channels are kept and others are mixed.
    const uint32_t palette[] = {0x00000000u, 0xFF666666u, 0x95666666u, 0x15666666u, 0xFF662266u, 0x00666666u};
    const uint8_t callAlphas[] = {255, 128, 1, 0};
    for (int iteration = 0; iteration < 60; ++iteration)
    {
        const int32_t sw = RandomIn(random, 2, 300), sh = RandomIn(random, 2, 24);
        const int32_t kind = iteration % 3; // 0: twice as large, 1: reduced, 2: any
        const int32_t tw = kind == 0 ? 2 * sw : kind == 1 ? RandomIn(random, 1, sw) : RandomIn(random, 1, 700);
        const int32_t th = kind == 0 ? 2 * sh : kind == 1 ? RandomIn(random, 1, sh) : RandomIn(random, 1, 40);
        const bool noise = iteration % 2 == 0;
        // The shared block holds the source on the left and the target on its right in the same
        // rows. That is enough for the kernel to take its plain path, yet no pixel belongs to
        // both, so drawing cannot change what is read later.
        const int32_t stride = sw + tw;
        std::vector<uint32_t> shared(static_cast<size_t>(stride) * static_cast<size_t>(std::max(sh, th)));
        GuardedSource source(sw, sh);
        GuardedTarget fast(tw, th);
        for (int32_t y = 0; y < sh; ++y)
            for (int32_t x = 0; x < sw; ++x)
            {
                // The frame pattern is made of blocks 3 wide and 2 high whose colours step
                // diagonally, which gives cells inside a block as well as cells across its edges.
                const uint32_t p = noise ? static_cast<uint32_t>(random()) : palette[(x / 3 + y / 2) % 6];
                source.Set(x, y, p);
                shared[static_cast<size_t>(y * stride + x)] = p;
            }
        for (int32_t y = 0; y < th; ++y)
            for (int32_t x = 0; x < tw; ++x)
            {
                // The same value goes to both targets, so they differ after the calls only if the
                // two paths do.
                const uint32_t p = static_cast<uint32_t>(random());
                fast.At(x, y) = p;
                shared[static_cast<size_t>(y * stride + sw + x)] = p;
            }
        ZeKernelSource inShared = ZeKernelSource::Whole(shared.data(), sw, sh);
        // The view starts with the picture's own width. Its rows lie sw + tw pixels apart in the
        // shared block, so the stride must be replaced before the view is used, here and for the
        // target.
        inShared.stride = stride;
        ZeKernelTarget plain = ZeKernelTarget::Whole(shared.data() + sw, tw, th);
        plain.stride = stride;
        ZeRect clip{0, 0, tw - 1, th - 1};
        if (iteration % 4 == 3)
            clip = ZeRect{RandomIn(random, 0, tw - 1), RandomIn(random, 0, th - 1), tw - 1, th - 1};
        fast.target.clip = clip;
        plain.clip = clip;
        // Makes sure that the two calls below really take different paths. If both took the same
        // one, the comparison would pass without testing anything.
        ASSERT_TRUE(ze::detail::SharesPixels(plain, inShared));
        ASSERT_FALSE(ze::detail::SharesPixels(fast.target, source.view));
        const ZeRect rect{0, 0, tw - 1, th - 1};
        // In the third kind the source range may end anywhere after pixel 0, which gives steps
        // that are neither a half nor tied to the image's size.
        const float sx2 = kind == 2 ? static_cast<float>(RandomIn(random, 1, sw - 1)) : static_cast<float>(sw - 1);
        const float sy2 = kind == 2 ? static_cast<float>(RandomIn(random, 1, sh - 1)) : static_cast<float>(sh - 1);
        const ZeColor colour = Colour(255, 255, 255, callAlphas[iteration % std::size(callAlphas)]);
        const int32_t mode = static_cast<int32_t>(BlendMode::AlphaBlend);
        ZeBlendKernels::StretchBlt(mode, fast.target, rect, source.view, 0, 0, sx2, sy2, colour, 1);
        ZeBlendKernels::StretchBlt(mode, plain, rect, inShared, 0, 0, sx2, sy2, colour, 1);
        ASSERT_TRUE(fast.GuardIntact()) << "iteration " << iteration;
        for (int32_t y = 0; y < th; ++y)
            for (int32_t x = 0; x < tw; ++x)
                ASSERT_EQ(fast.At(x, y), plain.At(x, y))
                    << "iteration " << iteration << ", " << sw << "x" << sh << " onto " << tw << "x" << th << " at ("
                    << x << ", " << y << ")";
    }
}

// Stretches wider than the kernels draw side by side at once (2,048 columns, eight strips of 256):
// every filter, in AlphaBlend and in a mode without the kept-channel rule, enlarged and reduced,
// with the clip starting inside a strip. The buffered rows give the plain path's bytes.
TEST(ZeStretchKernelsTest, StretchesWiderThanABandMatchThePlainPath)
{
    std::mt19937 random(0xBA4Du);
    const BlendMode modes[] = {BlendMode::AlphaBlend, BlendMode::Add};
    for (const BlendMode blendMode : modes)
        for (int32_t filter = 0; filter <= 2; ++filter)
            for (const int32_t sw : {1500, 5000})
            {
                // 4,500 columns, of which the clip leaves 4,368, are more than two full bands of
                // 2,048, so the joins between bands are drawn too. With 1,500 source columns the
                // picture is enlarged about three times; with 5,000 it is slightly reduced.
                const int32_t sh = 5, tw = 4500, th = 4;
                const int32_t stride = sw + tw;
                // The source has 5 rows and the target 4, so sh rows hold both, side by side as in
                // the test above.
                std::vector<uint32_t> shared(static_cast<size_t>(stride) * static_cast<size_t>(sh));
                GuardedSource source(sw, sh);
                GuardedTarget fast(tw, th);
                for (int32_t y = 0; y < sh; ++y)
                    for (int32_t x = 0; x < sw; ++x)
                    {
                        // Runs of one colour among noise, so that kept channels and mixed ones both occur.
                        const uint32_t p = (x / 7) % 3 == 0 ? 0x80336699u : static_cast<uint32_t>(random());
                        source.Set(x, y, p);
                        shared[static_cast<size_t>(y * stride + x)] = p;
                    }
                for (int32_t y = 0; y < th; ++y)
                    for (int32_t x = 0; x < tw; ++x)
                        fast.At(x, y) = shared[static_cast<size_t>(y * stride + sw + x)] =
                            static_cast<uint32_t>(random());
                ZeKernelSource inShared = ZeKernelSource::Whole(shared.data(), sw, sh);
                inShared.stride = stride;
                ZeKernelTarget plain = ZeKernelTarget::Whole(shared.data() + sw, tw, th);
                plain.stride = stride;
                // Column 130 lies inside the first strip of 256, and the end leaves two columns
                // free. Strips must still take their source positions from the rectangle's left
                // edge.
                fast.target.clip = plain.clip = ZeRect{130, 0, tw - 3, th - 1};
                const ZeRect rect{0, 0, tw - 1, th - 1};
                const auto mode = static_cast<int32_t>(blendMode);
                const ZeColor colour = Colour(255, 255, 255, 200);
                const auto sx2 = static_cast<float>(sw - 1), sy2 = static_cast<float>(sh - 1);
                // Starting at 0.5 puts the samples between source pixels, so the bilinear and
                // bicubic filters have something to mix from the first column on.
                ZeBlendKernels::StretchBlt(mode, fast.target, rect, source.view, 0.5f, 0, sx2, sy2, colour, filter);
                ZeBlendKernels::StretchBlt(mode, plain, rect, inShared, 0.5f, 0, sx2, sy2, colour, filter);
                ASSERT_TRUE(fast.GuardIntact());
                for (int32_t y = 0; y < th; ++y)
                    for (int32_t x = 0; x < tw; ++x)
                        ASSERT_EQ(fast.At(x, y), plain.At(x, y)) << "mode " << mode << ", filter " << filter << ", "
                                                                 << sw << " wide, at (" << x << ", " << y << ")";
            }
}

// AlphaBlend stretches of images made of few colours, as a style's frames are: cells of one colour
// (transparent ones among them), cells that share only some channels and mixed ones, enlarged past the
// kernels' sample buffer or reduced, clipped anywhere. Every channel that the four pixels of a sample's
// cell share is that channel exactly; the others are the bilinear sample's.
TEST(ZeStretchKernelsTest, AlphaBlendStretchOfFewColoursMatchesPerPixelReference)
{
    std::mt19937 random(0xF2A3u);
    const uint32_t palette[] = {0x00000000u, 0xFF666666u, 0x95666666u, 0x15666666u, 0xFF662266u, 0x00666666u};
    const uint8_t callAlphas[] = {255, 128, 1, 0};
    for (int iteration = 0; iteration < 120; ++iteration)
    {
        // At least two pixels each way: CellStart needs a second pixel on each axis.
        GuardedSource source(RandomIn(random, 2, 12), RandomIn(random, 2, 12));
        // Blocks of one colour, so that whole cells and whole rows of cells are uniform.
        const int32_t block = RandomIn(random, 1, 4);
        for (int32_t y = 0; y < source.height; ++y)
            for (int32_t x = 0; x < source.width; ++x)
            {
                // A fresh generator per pixel, seeded from the block's position, so each pixel of
                // a block draws the same palette entry. With blocks of 3, columns 3 to 5 of the
                // top rows share the seed iteration * 977 + 1.
                std::mt19937 pick(static_cast<uint32_t>(iteration * 977 + (y / block) * 31 + x / block));
                source.Set(x, y, palette[pick() % std::size(palette)]);
            }
        const int32_t w = iteration % 3 == 0 ? RandomIn(random, 1, 9) : RandomIn(random, 250, 600);
        const int32_t h = RandomIn(random, 1, 12);
        GuardedTarget fast(w, h), slow(w, h);
        // One call in four gets random target pixels with a random clip. The others keep the plain
        // background, which is alike in both images, and the whole target as their clip.
        const ZeRect clip =
            RandomIn(random, 0, 3) == 0 ? RandomiseAlike(fast, slow, random) : ZeRect{0, 0, w - 1, h - 1};
        // The edges fall a few pixels inside or outside the target, so both the clipping of the
        // start and that of the end take part.
        const ZeRect rect{RandomIn(random, -3, 2), RandomIn(random, -3, 2), w - 1 + RandomIn(random, -2, 3),
                          h - 1 + RandomIn(random, -2, 3)};
        // Whole corners at least one pixel apart, so the range covers one cell or more on each
        // axis and the step is not 0, provided that the rectangle has more than one pixel there.
        const float sx1 = static_cast<float>(RandomIn(random, 0, source.width - 2));
        const float sx2 = static_cast<float>(RandomIn(random, static_cast<int32_t>(sx1) + 1, source.width - 1));
        const float sy1 = static_cast<float>(RandomIn(random, 0, source.height - 2));
        const float sy2 = static_cast<float>(RandomIn(random, static_cast<int32_t>(sy1) + 1, source.height - 1));
        const ZeColor colour = Colour(255, 255, 255, callAlphas[iteration % std::size(callAlphas)]);
        ZeBlendKernels::StretchBlt(static_cast<int32_t>(BlendMode::AlphaBlend), fast.target, rect, source.view, sx1,
                                   sy1, sx2, sy2, colour, 1);
        const ReferenceAxis ax(rect.x1, rect.x2, sx1, sx2, clip.x1, clip.x2, source.width);
        const ReferenceAxis ay(rect.y1, rect.y2, sy1, sy2, clip.y1, clip.y2, source.height);
        // Cut to the image as well as to the clip, so that At is not called with a pixel outside
        // it.
        for (int32_t y = std::max(clip.y1, 0); y <= std::min(clip.y2, h - 1); ++y)
            for (int32_t x = std::max(clip.x1, 0); x <= std::min(clip.x2, w - 1); ++x)
            {
                float fx, fy;
                if (!ax.Position(x, fx) || !ay.Position(y, fy))
                    continue;
                const int32_t cx = CellStart(fx, source.width), cy = CellStart(fy, source.height);
                // Stands for the cell: a channel is kept when the other three pixels equal this
                // one in it. A two-way sample mixes four pixels, so the two-pixel rule of
                // SharedBytesKept would not be enough here.
                const uint32_t corner = source.At(cx, cy);
                uint32_t p = source.bitmap.SampleBilinear(fx, fy).ToUInt32();
                for (uint32_t shift = 0; shift < 32; shift += 8)
                {
                    const auto byte = [shift](uint32_t q) { return (q >> shift) & 255u; };
                    // Tested per channel, not per pixel: among 0xFF666666 and 0x95666666 the
                    // colour is kept exactly and only alpha takes the mixed value.
                    if (byte(corner) == byte(source.At(cx + 1, cy)) && byte(corner) == byte(source.At(cx, cy + 1)) &&
                        byte(corner) == byte(source.At(cx + 1, cy + 1)))
                        p = (p & ~(255u << shift)) | (corner & (255u << shift));
                }
                slow.At(x, y) =
                    ZeBlendOp<BlendMode::AlphaBlend>::Apply(slow.At(x, y), p, ZeBlitAlpha(p >> 24, colour.a));
            }
        ASSERT_TRUE(fast.GuardIntact()) << "iteration " << iteration;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                ASSERT_EQ(fast.At(x, y), slow.At(x, y))
                    << "iteration " << iteration << ", (" << rect.x1 << ", " << rect.y1 << ", " << rect.x2 << ", "
                    << rect.y2 << ") from (" << sx1 << ", " << sy1 << ")-(" << sx2 << ", " << sy2 << ") of "
                    << source.width << "x" << source.height << ", at (" << x << ", " << y << ")";
    }
}

// Sectors over rows longer than the kernels' sample buffer: runs inside the sector of any length, and
// the per-pixel rule (nearest by truncation, the exact arc scale) for every pixel.
TEST(ZeStretchKernelsTest, StretchBltArcLongRowsMatchPerPixelReference)
{
    std::mt19937 random(0xA5C5u);
    // The first range is nearly the full turn without a wedge that opens downwards, so lower rows
    // hold two runs. The second is a narrow wedge around straight right, 4.712, with one run that
    // starts near the middle.
    const std::array<double, 2> kRanges[] = {{0.3, 6.1}, {4.0, 4.9}};
    for (BlendMode mode : {BlendMode::AlphaBlend, BlendMode::Add, BlendMode::Modulate})
        for (const std::array<double, 2>& angles : kRanges)
        {
            constexpr int32_t kW = 700, kH = 7;
            GuardedSource source(300, 4);
            source.Randomise(random);
            GuardedTarget fast(kW, kH), slow(kW, kH);
            RandomiseAlike(fast, slow, random);
            fast.target.clip = slow.target.clip = ZeRect{0, 0, kW - 1, kH - 1};
            const ZeColor colour = RandomColour(random);
            // Reaches past the target on each side, so both axes are clipped, and the sector's
            // middle, (355, 3), is that of the rectangle and not of the visible part.
            const ZeRect rect{-20, -3, kW + 30, kH + 2};
            ZeBlendKernels::StretchBltArc(static_cast<int32_t>(mode), fast.target, rect, source.view, 0.0f, 0.0f,
                                          299.0f, 3.0f, angles[0], angles[1], colour);
            const ReferenceAxis ax(rect.x1, rect.x2, 0.0f, 299.0f, 0, kW - 1, 300);
            const ReferenceAxis ay(rect.y1, rect.y2, 0.0f, 3.0f, 0, kH - 1, 4);
            // Counts what the reference draws, to show below that the ranges produce long runs and
            // not a few stray pixels.
            int32_t drawn = 0;
            for (int32_t y = 0; y < kH; ++y)
                for (int32_t x = 0; x < kW; ++x)
                {
                    float fx, fy;
                    if (!ax.Position(x, fx) || !ay.Position(y, fy))
                        continue;
                    if (!InSectorReference(x, y, rect, angles[0], angles[1]))
                        continue;
                    // Truncation, unlike the rounding of StretchBlt's nearest filter: position 1.9
                    // takes pixel 1. The min holds the last sample inside when rounding carries
                    // the position up to the end.
                    const uint32_t p =
                        source.At(std::min(static_cast<int32_t>(fx), 299), std::min(static_cast<int32_t>(fy), 3));
                    ++drawn;
                    slow.At(x, y) =
                        ZeApplyBlendOp(static_cast<int32_t>(mode), slow.At(x, y), p, ZeBlitAlpha(p >> 24, colour.a));
                }
            EXPECT_GT(drawn, kW); // runs far longer than the sample buffer
            ASSERT_TRUE(fast.GuardIntact());
            for (int32_t y = 0; y < kH; ++y)
                for (int32_t x = 0; x < kW; ++x)
                    ASSERT_EQ(fast.At(x, y), slow.At(x, y))
                        << kBlendModeNames[static_cast<int32_t>(mode)] << " at (" << x << ", " << y << ")";
        }
}

// Arcs whose columns map one to one (the pieces of all rows blended in few row-kernel calls, more
// pieces than one call takes), clipped, with rows one to one or stretched from a source twice as
// tall, through the angle form, through runs prepared for the rectangle and through runs prepared
// for other angles or another size (which must not be used).
TEST(ZeStretchKernelsTest, StretchBltArcOneToOneMatchesPerPixelReference)
{
    std::mt19937 random(0xA5C6u);
    // Besides the two sectors there is a range given in reverse and one that covers the whole
    // turn, where a row is a single run.
    const std::array<double, 2> kRanges[] = {{0.3, 6.1}, {4.0, 4.9}, {2.0, 1.0}, {0.0, 7.0}};
    // The ways to hand the sector to the kernel. The last two pass runs that do not belong to the
    // call, and the picture must come out as if the angles alone had been given.
    enum class Form
    {
        Angles,
        Runs,
        RunsOfOtherAngles,
        RunsOfOtherSize,
    };
    constexpr int32_t kW = 33, kH = 301;
    const ZeRect kRect{-2, -4, kW - 5, kH + 2}; // 31 x 308: an odd width (the centre on a column), past the clip
    const int32_t w = kRect.x2 - kRect.x1 + 1, h = kRect.y2 - kRect.y1 + 1;
    const ZeRect clip{1, 2, kW - 3, kH - 1};
    for (const int32_t rowScale : {1, 2})
    {
        // As wide as the rectangle, so the column step is exactly 1. At twice the height the row
        // step is 615 / 307, slightly more than 2, so rows are skipped while columns stay one to
        // one.
        GuardedSource source(w, h * rowScale);
        const float sx2 = static_cast<float>(source.width - 1), sy2 = static_cast<float>(source.height - 1);
        const ReferenceAxis ax(kRect.x1, kRect.x2, 0.0f, sx2, clip.x1, clip.x2, source.width);
        const ReferenceAxis ay(kRect.y1, kRect.y2, 0.0f, sy2, clip.y1, clip.y2, source.height);
        for (BlendMode mode : {BlendMode::AlphaBlend, BlendMode::Add, BlendMode::Color, BlendMode::Copy})
            for (const std::array<double, 2>& angles : kRanges)
                for (Form form : {Form::Angles, Form::Runs, Form::RunsOfOtherAngles, Form::RunsOfOtherSize})
                {
                    source.Randomise(random);
                    GuardedTarget fast(kW, kH), slow(kW, kH);
                    RandomiseAlike(fast, slow, random);
                    fast.target.clip = slow.target.clip = clip;
                    const ZeColor colour = RandomColour(random);
                    const int32_t m = static_cast<int32_t>(mode);
                    ZeArcRuns runs;
                    if (form == Form::Angles)
                        ZeBlendKernels::StretchBltArc(m, fast.target, kRect, source.view, 0.0f, 0.0f, sx2, sy2,
                                                      angles[0], angles[1], colour);
                    else
                    {
                        // Wrong in just one respect each time, the width by one column or the
                        // second angle by 0.5. Runs one column too wide would have another middle
                        // and so other edges.
                        runs.Prepare(form == Form::RunsOfOtherSize ? w + 1 : w, h, angles[0],
                                     form == Form::RunsOfOtherAngles ? angles[1] + 0.5 : angles[1]);
                        // Checks the premise of each form: the kernel can tell the wrong runs from
                        // the right ones by asking Fits.
                        EXPECT_EQ(runs.Fits(w, h, angles[0], angles[1]), form == Form::Runs);
                        ZeBlendKernels::StretchBltArc(m, fast.target, kRect, source.view, 0.0f, 0.0f, sx2, sy2, runs,
                                                      angles[0], angles[1], colour);
                    }
                    // The reference does not sort its range, while the kernel takes the angles in
                    // either order. Without this, the range 2.0 to 1.0 would leave the reference
                    // image empty.
                    const double lo = std::min(angles[0], angles[1]), hi = std::max(angles[0], angles[1]);
                    for (int32_t y = 0; y < kH; ++y)
                        for (int32_t x = 0; x < kW; ++x)
                        {
                            float fx, fy;
                            if (!ax.Position(x, fx) || !ay.Position(y, fy) || !InSectorReference(x, y, kRect, lo, hi))
                                continue;
                            const uint32_t p = source.At(std::min(static_cast<int32_t>(fx), source.width - 1),
                                                         std::min(static_cast<int32_t>(fy), source.height - 1));
                            slow.At(x, y) = ZeApplyBlendOp(m, slow.At(x, y), p, ZeBlitAlpha(p >> 24, colour.a));
                        }
                    ASSERT_TRUE(fast.GuardIntact());
                    for (int32_t y = 0; y < kH; ++y)
                        for (int32_t x = 0; x < kW; ++x)
                            ASSERT_EQ(fast.At(x, y), slow.At(x, y))
                                << kBlendModeNames[m] << ", rows x" << rowScale << ", angles " << angles[0] << " to "
                                << angles[1] << ", form " << static_cast<int>(form) << " at (" << x << ", " << y << ")";
                }
    }
}

// Prepared runs: a size beyond 65536 pixels either way, or no pixels, leaves them unusable; preparing
// again for the same size and angles keeps them, for others replaces them.
TEST(ZeStretchKernelsTest, ArcRunsFitOnlyWhatTheyWerePreparedFor)
{
    // New runs that have not been prepared fit nothing, so handing them to the kernel leads to the
    // angle form.
    ZeArcRuns runs;
    EXPECT_FALSE(runs.Fits(5, 5, 0.0, 1.0));
    runs.Prepare(0, 5, 0.0, 1.0);
    // Fits refuses even the very size it was prepared with, because a size without pixels leaves
    // no runs to use. The same holds for 65537 below.
    EXPECT_FALSE(runs.Fits(0, 5, 0.0, 1.0));
    runs.Prepare(65537, 1, 0.0, 1.0);
    EXPECT_FALSE(runs.Fits(65537, 1, 0.0, 1.0));
    runs.Prepare(5, 3, 1.0, 0.0);
    EXPECT_TRUE(runs.Fits(5, 3, 1.0, 0.0));
    EXPECT_FALSE(runs.Fits(5, 3, 0.0, 1.0)); // the same sector, but not the same call
    EXPECT_FALSE(runs.Fits(5, 4, 1.0, 0.0));
    // Row 2 of a 5 x 3 rectangle, below the centre (2, 1): pixel 1 points at pi / 4, pixel 0 at about
    // 1.11 (outside); pixel 2, straight down, has the scale 2 pi, and those right of it lie above 5.
    EXPECT_EQ(runs.Row(2)[0], 1);
    // A row is a list of pairs, first and last pixel, both inclusive. Here the first run is pixel
    // 1 alone, and the second pair has its last below its first, which marks it as empty.
    EXPECT_EQ(runs.Row(2)[1], 1);
    EXPECT_LT(runs.Row(2)[3], runs.Row(2)[2]);
    runs.Prepare(5, 3, 0.0, 7.0);
    EXPECT_TRUE(runs.Fits(5, 3, 0.0, 7.0));
    // A range over the whole scale makes each row start at pixel 0. It also shows that the second
    // Prepare replaced the runs of the narrower sector.
    for (int32_t y = 0; y < 3; ++y)
        EXPECT_EQ(runs.Row(y)[0], 0) << y;
    runs.Prepare(5, 3, std::nan(""), 7.0);
    // A NaN angle does not leave the earlier runs in force: they were made for exactly this size
    // and these angles, and still no longer fit.
    EXPECT_FALSE(runs.Fits(5, 3, 0.0, 7.0));
}

// The parameter is the number of a blend mode, so each mode is a test of its own and a failure
// names it.
class ZeStretchDifferentialTest : public testing::TestWithParam<int32_t>
{
};

// Each iteration draws one random call into fast through the kernel and the same call into slow by
// the plain rule, then compares the whole images. The five kernels take turns by iteration % 5,
// which gives 40 calls each. Wide images come by iteration % 4, so each kernel meets them too.
TEST_P(ZeStretchDifferentialTest, MatchesPerPixelReference)
{
    const int32_t mode = GetParam();
    // A seed per mode, so that modes do not all see the same calls while each one remains
    // repeatable.
    const uint32_t seed = 0x57E70000u + static_cast<uint32_t>(mode);
    std::mt19937 random(seed);
    auto in = [&random](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
    auto real = [&random](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    for (int iteration = 0; iteration < 200; ++iteration)
    {
        // Every fourth image is wide enough for the vector rows, their tails and odd starts.
        const bool wide = iteration % 4 == 3;
        const int32_t w = wide ? in(10, 45) : in(1, 10), h = in(1, 10);
        GuardedTarget fast(w, h), slow(w, h);
        // The clip that both targets received. The kernel finds it in its target, and the
        // reference applies it in write.
        const ZeRect clip = RandomiseAlike(fast, slow, random);
        GuardedSource source(wide ? in(2, 30) : in(1, 7), in(1, 7));
        source.Randomise(random);
        const int32_t sw = source.width, sh = source.height;
        const ZeColor colour = RandomColour(random);
        // The corners are drawn independently, so the rectangle may be empty or reversed, or reach
        // up to 3 pixels beyond the target on a side.
        const ZeRect rect{in(-3, w), in(-3, h), in(-1, w + 3), in(-1, h + 3)};
        // Source rectangles inside the source image, with whole corners half of the time.
        float sx1 = real(0, static_cast<float>(sw - 1)), sx2 = real(sx1, static_cast<float>(sw - 1));
        float sy1 = real(0, static_cast<float>(sh - 1)), sy2 = real(sy1, static_cast<float>(sh - 1));
        // Whole corners often give whole positions, where samples fall right on a pixel;
        // fractional ones almost never do.
        if (in(0, 1))
            sx1 = std::floor(sx1), sy1 = std::floor(sy1), sx2 = std::floor(sx2), sy2 = std::floor(sy2);
        // Tests the clip before it touches the pixel, then blends one source pixel with the call's
        // alpha. The loops below stay inside the target, which At relies on.
        auto write = [&](int32_t x, int32_t y, uint32_t p)
        {
            if (clip.Contains(x, y))
                slow.At(x, y) = ZeApplyBlendOp(mode, slow.At(x, y), p, ZeBlitAlpha(p >> 24, colour.a));
        };
        auto bilinear = [&](float x, float y) { return source.bitmap.SampleBilinear(x, y).ToUInt32(); };
        const char* what = "";
        switch (iteration % 5)
        {
        case 0:
        {
            what = "StretchBlt";
            const int32_t filter = in(0, 2);
            ZeBlendKernels::StretchBlt(mode, fast.target, rect, source.view, sx1, sy1, sx2, sy2, colour, filter);
            // Checked after the kernel call on purpose: the kernel still receives the empty
            // rectangle, and the untouched reference then demands that it drew nothing. The other
            // cases do the same.
            if (rect.IsEmpty())
                break;
            const ReferenceAxis ax(rect.x1, rect.x2, sx1, sx2, clip.x1, clip.x2, sw);
            const ReferenceAxis ay(rect.y1, rect.y2, sy1, sy2, clip.y1, clip.y2, sh);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                {
                    float fx, fy;
                    if (!ax.Position(x, fx) || !ay.Position(y, fy))
                        continue;
                    // An image one pixel wide or high has no cell to mix in, so the filter number
                    // no longer matters and the nearest pixel is taken.
                    if (filter == 0 || sw == 1 || sh == 1)
                        write(x, y, source.At(Nearest(fx, sw), Nearest(fy, sh)));
                    else
                        write(x, y, filter == 1 ? bilinear(fx, fy) : source.bitmap.SampleBicubic(fx, fy).ToUInt32());
                }
            break;
        }
        case 1:
        {
            what = "StretchBltH";
            const int32_t r1 = in(-2, sh), r2 = in(-1, sh + 1);
            ZeBlendKernels::StretchBltH(mode, fast.target, rect, source.view, sx1, r1, sx2, r2, colour);
            // Cuts the rows to the image before counting them. Rows -2 to 1 give first 0 and a
            // count of 2; rows that miss the image give a count of 0 or less, which must not reach
            // the % below.
            const int32_t first = std::max(r1, 0), count = std::min(r2, sh - 1) - first + 1;
            if (rect.IsEmpty() || r1 > r2 || count <= 0)
                break;
            const ReferenceAxis ax(rect.x1, rect.x2, sx1, sx2, clip.x1, clip.x2, sw);
            for (int32_t y = std::max(rect.y1, 0); y <= std::min(rect.y2, h - 1); ++y)
                for (int32_t x = 0; x < w; ++x)
                {
                    float fx;
                    if (!ax.Position(x, fx))
                        continue;
                    // Counts from the rectangle's top even when that lies above the target. With
                    // the top at -2 and rows 2 to 4, target row 0 is the third of the tile and
                    // takes row 4.
                    const int32_t r = first + (y - rect.y1) % count;
                    if (sw < 2 || sh < 2)
                    {
                        write(x, y, source.At(Nearest(fx, sw), r));
                        continue;
                    }
                    uint32_t p = bilinear(fx, static_cast<float>(r));
                    // The row is whole, so the sample mixes two neighbours in that row, and
                    // AlphaBlend keeps the bytes they share.
                    if (mode == static_cast<int32_t>(BlendMode::AlphaBlend))
                        p = SharedBytesKept(p, source.At(CellStart(fx, sw), r), source.At(CellStart(fx, sw) + 1, r));
                    write(x, y, p);
                }
            break;
        }
        case 2:
        {
            what = "StretchBltV";
            const int32_t c1 = in(-2, sw), c2 = in(-1, sw + 1);
            ZeBlendKernels::StretchBltV(mode, fast.target, rect, source.view, c1, sy1, c2, sy2, colour);
            // The same cut as for the rows in StretchBltH, with the roles of the axes exchanged:
            // columns are tiled and rows are stretched.
            const int32_t first = std::max(c1, 0), count = std::min(c2, sw - 1) - first + 1;
            if (rect.IsEmpty() || c1 > c2 || count <= 0)
                break;
            const ReferenceAxis ay(rect.y1, rect.y2, sy1, sy2, clip.y1, clip.y2, sh);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = std::max(rect.x1, 0); x <= std::min(rect.x2, w - 1); ++x)
                {
                    float fy;
                    if (!ay.Position(y, fy))
                        continue;
                    const int32_t c = first + (x - rect.x1) % count;
                    if (sw < 2 || sh < 2)
                    {
                        write(x, y, source.At(c, Nearest(fy, sh)));
                        continue;
                    }
                    uint32_t p = bilinear(static_cast<float>(c), fy);
                    // Here the mixed pixels lie one above the other in column c, so the shared
                    // bytes are taken from that pair.
                    if (mode == static_cast<int32_t>(BlendMode::AlphaBlend))
                        p = SharedBytesKept(p, source.At(c, CellStart(fy, sh)), source.At(c, CellStart(fy, sh) + 1));
                    write(x, y, p);
                }
            break;
        }
        case 3:
        {
            what = "RotatedBlt";
            // More than a full turn either way, so angles beyond 2 pi and negative ones are
            // covered.
            const float angle = real(-7.0f, 7.0f);
            ZeBlendKernels::RotatedBlt(mode, fast.target, rect, source.view, sx1, sy1, sx2, sy2, angle, colour);
            // A rectangle one pixel wide is not empty, yet it draws nothing, as the scale below
            // would divide by zero.
            if (rect.x2 <= rect.x1 || rect.y2 <= rect.y1)
                break;
            const float kx = (sx2 - sx1) / static_cast<float>(rect.x2 - rect.x1);
            const float ky = (sy2 - sy1) / static_cast<float>(rect.y2 - rect.y1);
            const float s = std::sin(angle), c = std::cos(angle);
            const float mx = (sx1 + sx2) * 0.5f, my = (sy1 + sy2) * 0.5f;
            for (int32_t y = std::max(rect.y1, 0); y <= std::min(rect.y2, h - 1); ++y)
                for (int32_t x = std::max(rect.x1, 0); x <= std::min(rect.x2, w - 1); ++x)
                {
                    // The target pixel is first scaled to its place in the source rectangle,
                    // measured from that rectangle's middle, and then turned. Stretching before
                    // turning matters when the two scales differ. The arithmetic stays in float
                    // because the samples are compared to the byte.
                    const float u = (sx1 - mx) + static_cast<float>(x - rect.x1) * kx;
                    const float v = (sy1 - my) + static_cast<float>(y - rect.y1) * ky;
                    const float px = mx + c * u - s * v;
                    const float py = my + s * u + c * v;
                    // The limits are inclusive, and a turned point outside them draws nothing. It
                    // is not clamped to the edge, so the corners of the target keep what they had.
                    if (px >= sx1 && px <= sx2 && py >= sy1 && py <= sy2)
                        write(x, y, bilinear(px, py));
                }
            break;
        }
        default:
        {
            what = "StretchBltArc";
            const double a1 = real(-1.0f, 7.5f), a2 = real(-1.0f, 7.5f);
            // Every other arc through runs prepared for its rectangle (every fourth for another one).
            const int32_t form = iteration / 5 % 4;
            if (form % 2 == 0)
                ZeBlendKernels::StretchBltArc(mode, fast.target, rect, source.view, sx1, sy1, sx2, sy2, a1, a2, colour);
            else
            {
                ZeArcRuns runs;
                // An empty rectangle can give a width or height of zero or less here. Prepare and
                // the kernel both have to accept that and draw nothing.
                runs.Prepare(rect.x2 - rect.x1 + (form == 1 ? 1 : 2), rect.y2 - rect.y1 + 1, a1, a2);
                ZeBlendKernels::StretchBltArc(mode, fast.target, rect, source.view, sx1, sy1, sx2, sy2, runs, a1, a2,
                                              colour);
            }
            if (rect.IsEmpty())
                break;
            const ReferenceAxis ax(rect.x1, rect.x2, sx1, sx2, clip.x1, clip.x2, sw);
            const ReferenceAxis ay(rect.y1, rect.y2, sy1, sy2, clip.y1, clip.y2, sh);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                {
                    float fx, fy;
                    if (!ax.Position(x, fx) || !ay.Position(y, fy))
                        continue;
                    // The angles are passed to the kernel as they were drawn and sorted only for
                    // the reference, so reversed ranges are tested as well.
                    if (InSectorReference(x, y, rect, std::min(a1, a2), std::max(a1, a2)))
                        write(x, y,
                              source.At(std::min(static_cast<int32_t>(fx), sw - 1),
                                        std::min(static_cast<int32_t>(fy), sh - 1)));
                }
            break;
        }
        }
        // Checked before the pixels: a write outside the target is the more serious error, and the
        // pixel comparison would not see it.
        ASSERT_TRUE(fast.GuardIntact()) << "seed " << seed << ", iteration " << iteration << ", " << what;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (fast.At(x, y) != slow.At(x, y))
                    FAIL() << "seed " << seed << ", iteration " << iteration << ", " << what << " (" << rect.x1 << ", "
                           << rect.y1 << ", " << rect.x2 << ", " << rect.y2 << ") from (" << sx1 << ", " << sy1 << ")-("
                           << sx2 << ", " << sy2 << ") of " << sw << "x" << sh << " on " << w << "x" << h
                           << ": first difference at (" << x << ", " << y << "): " << Bytes(fast.At(x, y))
                           << ", expected " << Bytes(slow.At(x, y));
    }
}

// Range leaves out its end, so the modes run from 1 to kBlendModeCount inclusive. Each number also
// indexes kBlendModeNames, whose entries become the test names and so must be unique and made of
// characters that GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(AllModes, ZeStretchDifferentialTest, testing::Range(1, kBlendModeCount + 1),
                         [](const testing::TestParamInfo<int32_t>& info) { return kBlendModeNames[info.param]; });
