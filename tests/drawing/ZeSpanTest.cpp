// Tests of the span, rectangle and one-pixel kernels: clipping on tiny images, the order of span
// ends, the modes the drawer relies on, dispatch by mode, and random spans against a per-pixel loop.
#include "core/ZeColor.h"
#include "drawing/kernels/ZeBitmapBlender.h"
#include "drawing/kernels/ZeBlendOp.h"
#include "tests/drawing/ZeKernelTestImages.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{
using ze::test::Bytes;
using ze::test::Colour;
using ze::test::kBackground;

// A small image with a one-pixel guard frame around it that no kernel may touch.
struct Image : ze::test::GuardedTarget
{
    using GuardedTarget::GuardedTarget;

    // The image as rows of '.' (untouched) and '#' (changed), or where the guard frame was written.
    std::string Map() const
    {
        // Damage takes the place of the picture, so a test that compares Map() with an expected
        // map also fails when the frame was written. The random test searches this result for the
        // word "guard".
        std::string damage = GuardDamage();
        return damage.empty() ? GuardedTarget::Map() : damage;
    }
};

// The arguments run from the low byte up: Colour(1, 2, 3, 0) packs to 0x00030201, so the 255 in
// third place lands in bits 16 to 23.
const ZeColor kOpaqueRed = Colour(0, 0, 255, 255);

using AlphaBlender = ZeBitmapBlender<BlendMode::AlphaBlend>;
} // namespace

TEST(ZeSpanTest, HLineClipsAndTakesEndsInEitherOrder)
{
    struct Case
    {
        const char* name;
        int32_t x1, y, x2;
        ZeRect clip;
        const char* expected;
    };
    // Clip edges are inclusive, so {0, 0, 3, 2} covers the whole 4 x 3 image and {0, 0, -1, -1}
    // covers nothing. In "cut at clip x" the span -5 to 99 shrinks to columns 1 and 2.
    static const Case cases[] = {
        {"inside", 1, 1, 2, {0, 0, 3, 2}, "....\n.##.\n....\n"},
        {"ends swapped", 2, 1, 1, {0, 0, 3, 2}, "....\n.##.\n....\n"},
        {"one pixel", 3, 0, 3, {0, 0, 3, 2}, "...#\n....\n....\n"},
        {"sticks out both sides", -5, 2, 99, {0, 0, 3, 2}, "....\n....\n####\n"},
        {"cut at clip x", -5, 1, 99, {1, 0, 2, 2}, "....\n.##.\n....\n"},
        {"row above clip", 0, 0, 3, {0, 1, 3, 2}, "....\n....\n....\n"},
        {"row below clip", 0, 2, 3, {0, 0, 3, 1}, "....\n....\n....\n"},
        {"left of clip", -3, 1, -1, {0, 0, 3, 2}, "....\n....\n....\n"},
        {"empty clip", 0, 0, 3, {0, 0, -1, -1}, "....\n....\n....\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Image image(4, 3);
        image.target.clip = c.clip;
        AlphaBlender::HLine(image.target, c.x1, c.y, c.x2, kOpaqueRed);
        EXPECT_EQ(image.Map(), c.expected);
    }
}

TEST(ZeSpanTest, VLineClipsAndTakesEndsInEitherOrder)
{
    struct Case
    {
        const char* name;
        int32_t x, y1, y2;
        ZeRect clip;
        const char* expected;
    };
    // Rows follow the same inclusive rule: -9 to 99 under a clip of rows 2 to 3 paints exactly
    // those two. The last two cases miss the clip by a single column.
    static const Case cases[] = {
        {"five to three", 1, 5, 3, {0, 0, 2, 6}, "...\n...\n...\n.#.\n.#.\n.#.\n...\n"},
        {"three to five", 1, 3, 5, {0, 0, 2, 6}, "...\n...\n...\n.#.\n.#.\n.#.\n...\n"},
        {"cut at clip y", 0, -9, 99, {0, 2, 2, 3}, "...\n...\n#..\n#..\n...\n...\n...\n"},
        {"column right of clip", 2, 0, 6, {0, 0, 1, 6}, "...\n...\n...\n...\n...\n...\n...\n"},
        {"column left of clip", 0, 0, 6, {1, 0, 2, 6}, "...\n...\n...\n...\n...\n...\n...\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Image image(3, 7);
        image.target.clip = c.clip;
        AlphaBlender::VLine(image.target, c.x, c.y1, c.y2, kOpaqueRed);
        EXPECT_EQ(image.Map(), c.expected);
    }
}

TEST(ZeSpanTest, SpansPaintEachPixelOnce)
{
    // Add accumulates, so a pixel painted twice by one call would show it.
    Image image(1, 3);
    // The first call has its ends reversed and covers rows 0 to 2, the second only rows 0 and 1.
    // Rows 0 and 1 therefore gain 9 twice and row 2 once. The sums stay far below 255, so
    // saturation cannot hide an extra paint.
    ZeBitmapBlender<BlendMode::Add>::VLine(image.target, 0, 2, 0, Colour(9, 0, 0, 255));
    ZeBitmapBlender<BlendMode::Add>::VLine(image.target, 0, 0, 1, Colour(9, 0, 0, 255));
    EXPECT_EQ(image.At(0, 0) & 255, 16u + 18u);
    EXPECT_EQ(image.At(0, 1) & 255, 16u + 18u);
    EXPECT_EQ(image.At(0, 2) & 255, 16u + 9u);
}

TEST(ZeSpanTest, FillRectangleClipsInPlace)
{
    struct Case
    {
        const char* name;
        ZeRect rect;
        ZeRect clip;
        ZeRect clipped;
        const char* expected;
    };
    // The kernel writes the clipped rectangle back: the larger left and top, the smaller right and
    // bottom. {5, 5, 7, 7} against {0, 0, 2, 2} becomes {5, 5, 2, 2}, whose left lies beyond its
    // right, so nothing is painted. Unlike the ends of a span, reversed corners are not swapped.
    static const Case cases[] = {
        {"inside", {1, 0, 2, 1}, {0, 0, 2, 2}, {1, 0, 2, 1}, ".##\n.##\n...\n"},
        {"larger than the clip", {-4, -4, 9, 9}, {0, 1, 1, 2}, {0, 1, 1, 2}, "...\n##.\n##.\n"},
        {"one-pixel clip", {-4, -4, 9, 9}, {2, 2, 2, 2}, {2, 2, 2, 2}, "...\n...\n..#\n"},
        {"x corners reversed", {2, 0, 0, 2}, {0, 0, 2, 2}, {2, 0, 0, 2}, "...\n...\n...\n"},
        {"y corners reversed", {0, 2, 2, 0}, {0, 0, 2, 2}, {0, 2, 2, 0}, "...\n...\n...\n"},
        {"outside", {5, 5, 7, 7}, {0, 0, 2, 2}, {5, 5, 2, 2}, "...\n...\n...\n"},
        {"empty clip", {0, 0, 2, 2}, {0, 0, -1, -1}, {0, 0, -1, -1}, "...\n...\n...\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Image image(3, 3);
        image.target.clip = c.clip;
        // A copy is needed because the call changes its argument and the table is const.
        ZeRect rect = c.rect;
        AlphaBlender::FillRectangle(image.target, rect, kOpaqueRed);
        EXPECT_EQ(image.Map(), c.expected);
        EXPECT_EQ(rect, c.clipped);
    }
}

TEST(ZeSpanTest, OnePixelClipIsPaintedOnce)
{
    Image image(3, 3);
    image.target.clip = ZeRect{1, 1, 1, 1};
    // Adding 1 to each colour byte makes the count visible: a second paint would leave 0x020202
    // above the background instead of 0x010101.
    ZeRect rect{-100, -100, 100, 100};
    ZeBitmapBlender<BlendMode::Add>::FillRectangle(image.target, rect, Colour(1, 1, 1, 255));
    EXPECT_EQ(Bytes(image.At(1, 1)), Bytes(kBackground + 0x010101u));
}

TEST(ZeSpanTest, FullCoverageOfTheModesTheDrawerReliesOn)
{
    Image image(3, 2);
    // Row 1 is prepared for the Overlay span, giving it a transparent, a partly opaque and a plain
    // background pixel. Row 0 keeps the background for the other two modes.
    image.target.At(0, 1) = 0x00FFFFFFu; // alpha 0
    image.target.At(1, 1) = 0xC8000000u; // black, alpha 200

    // This step has to precede the Copy span, which overwrites pixel (1, 0) that is checked here.
    ZeRect rect{0, 0, 2, 0};
    ZeBitmapBlender<BlendMode::AlphaBlend>::FillRectangle(image.target, rect, Colour(1, 2, 3, 0));
    EXPECT_EQ(Bytes(image.At(1, 0)), Bytes(kBackground)) << "AlphaBlend with alpha 0 keeps every pixel";

    ZeBitmapBlender<BlendMode::Copy>::HLine(image.target, 0, 0, 1, Colour(1, 2, 3, 0));
    EXPECT_EQ(Bytes(image.At(0, 0)), Bytes(0x00030201u)) << "Copy writes the colour with its alpha, 0 too";
    EXPECT_EQ(Bytes(image.At(1, 0)), Bytes(0x00030201u));
    EXPECT_EQ(Bytes(image.At(2, 0)), Bytes(kBackground));

    // On the black pixel the alphas 200 + 100 = 300 stop at 255, and the red byte 0x63 is 99,
    // which is 255 x 100 / 256 rounded down.
    ZeBitmapBlender<BlendMode::Overlay>::HLine(image.target, 0, 1, 2, Colour(0, 0, 255, 100));
    EXPECT_EQ(Bytes(image.At(0, 1)), Bytes(0x64FF0000u)) << "alpha 0 takes the colour with its own alpha";
    EXPECT_EQ(Bytes(image.At(1, 1)), Bytes(0xFF630000u)) << "blends and adds the alpha, at most 255";
    // The expected value comes from the blend operation itself, so this line checks that the span
    // applies it, not its arithmetic.
    EXPECT_EQ(Bytes(image.At(2, 1)), Bytes(ZeBlendOp<BlendMode::Overlay>::Apply(kBackground, 0x00FF0000u, 100)));
}

TEST(ZeSpanTest, PutPixelAndBlendPixel)
{
    Image image(2, 1, 0x4D0A0A0Au);
    const ZeColor colour = Colour(250, 250, 250, 200);
    // The second half of the sum is 10 + ((250 - 10) x 116 >> 8) = 10 + 108 = 118, or 0x76. The
    // destination alpha 0x4D stays.
    ZeBitmapBlender<BlendMode::AlphaBlend>::PutPixel(colour, image.target, 1, 0, 149);
    EXPECT_EQ(Bytes(image.At(1, 0)), Bytes(0x4D767676u)) << "e = (201 x 149) >> 8 = 116 turns 10 into 118";
    // Unreduced, 256 would give (201 x 256) >> 8 = 201 and paint almost opaquely, so this pins the
    // wrap to the low byte.
    ZeBitmapBlender<BlendMode::AlphaBlend>::PutPixel(colour, image.target, 0, 0, 256);
    EXPECT_EQ(Bytes(image.At(0, 0)), Bytes(0x4D0A0A0Au)) << "coverage 256 acts as 0";
    EXPECT_EQ(colour, Colour(250, 250, 250, 200));

    // The source is a variable because BlendPixel writes the scaled alpha back into it. The 9s of
    // the colour must not show up in the result; its alpha of 255 is what scales the source.
    uint32_t source = 0x7F030201u; // alpha 127
    ZeBitmapBlender<BlendMode::Copy>::BlendPixel(Colour(9, 9, 9, 255), image.target, 0, 0, source);
    EXPECT_EQ(Bytes(source), Bytes(0x7F030201u)) << "a = (128 x 255) >> 8 = 127 written into the source";
    EXPECT_EQ(Bytes(image.At(0, 0)), Bytes(0x7F030201u));
    // Pixel (1, 0) still holds 0x4D767676 from the first PutPixel, and the expected value starts
    // from that, so the order of these calls matters.
    ZeBitmapBlender<BlendMode::CopyS>::PutPixel(Colour(0, 0, 255, 255), image.target, 1, 0, 255);
    EXPECT_EQ(Bytes(image.At(1, 0)), Bytes(ZeBlendOp<BlendMode::CopyS>::Apply(0x4D767676u, 0x00FF0000u, 255)));
}

TEST(ZeSpanTest, DispatchDrawsNothingOutsideOneToTwentySix)
{
    // The values sit just outside both ends of the valid range, plus one far beyond it. All five
    // entry points draw on one image, so a write by any of them shows in the single check.
    for (int32_t mode : {0, -1, 27, 99})
    {
        SCOPED_TRACE(mode);
        Image image(2, 2);
        ZeRect rect{0, 0, 1, 1};
        ZeBlendKernels::FillRectangle(mode, image.target, rect, kOpaqueRed);
        ZeBlendKernels::HLine(mode, image.target, 0, 0, 1, kOpaqueRed);
        ZeBlendKernels::VLine(mode, image.target, 0, 0, 1, kOpaqueRed);
        ZeBlendKernels::PutPixel(mode, kOpaqueRed, image.target, 1, 1, 255);
        uint32_t source = 0xFF0000FFu;
        ZeBlendKernels::BlendPixel(mode, kOpaqueRed, image.target, 1, 1, source);
        EXPECT_EQ(image.Map(), "..\n..\n");
    }
}

// Every mode's spans and rectangles against a plain per-pixel loop over random images, clips,
// rectangles (reversed corners included) and colours.
class ZeSpanDifferentialTest : public testing::TestWithParam<int32_t>
{
};

TEST_P(ZeSpanDifferentialTest, MatchesPerPixelLoop)
{
    const int32_t mode = GetParam();
    // Each mode has its own fixed seed, so a failure can be repeated from the seed and iteration
    // in its message.
    const uint32_t seed = 0x5A000000u + static_cast<uint32_t>(mode);
    std::mt19937 random(seed);
    auto in = [&random](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
    for (int iteration = 0; iteration < 300; ++iteration)
    {
        // Every fourth image is wide enough for the vector rows, their tails and odd starts.
        const int32_t w = iteration % 4 == 3 ? in(10, 45) : in(1, 9), h = in(1, 9);
        Image fast(w, h), slow(w, h);
        // Both images must start with the same pixels, because they are compared word by word at
        // the end.
        const ZeRect clip = ze::test::RandomiseAlike(fast, slow, random);
        const ZeColor colour = ze::test::RandomColour(random);
        const uint32_t src = colour.ToUInt32();
        // The reference for one pixel at full coverage. The effective alpha is then colour.a
        // itself: (a + 1) x 255 >> 8 gives back a, for instance 100 for 100.
        auto paint = [&](int32_t x, int32_t y)
        {
            // The clip test comes before At, since the loops below also pass coordinates outside
            // the image.
            if (x >= clip.x1 && x <= clip.x2 && y >= clip.y1 && y <= clip.y2)
                slow.target.At(x, y) = ZeApplyBlendOp(mode, slow.target.At(x, y), src, colour.a);
        };
        // Coordinates reach three pixels beyond each edge: w + 2 is three columns past the last
        // one, w - 1.
        const int32_t x1 = in(-3, w + 2), x2 = in(-3, w + 2), y1 = in(-3, h + 2), y2 = in(-3, h + 2);
        const char* what;
        // The cycle of 3 shares no factor with the cycle of 4 that picks wide images, so each
        // kernel also meets wide ones: iterations 3, 7 and 11 take cases 0, 1 and 2.
        switch (iteration % 3)
        {
        case 0:
            what = "HLine";
            ZeBlendKernels::HLine(mode, fast.target, x1, y1, x2, colour);
            // Spans accept their ends in either order, so the reference sorts them first.
            for (int32_t x = std::min(x1, x2); x <= std::max(x1, x2); ++x)
                paint(x, y1);
            break;
        case 1:
            what = "VLine";
            ZeBlendKernels::VLine(mode, fast.target, x1, y1, y2, colour);
            for (int32_t y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
                paint(x1, y);
            break;
        default:
        {
            what = "FillRectangle";
            // The kernel may change rect, so the loops below use the original corners.
            ZeRect rect{x1, y1, x2, y2};
            ZeBlendKernels::FillRectangle(mode, fast.target, rect, colour);
            // No sorting here: reversed corners leave the loops empty, just as the kernel paints
            // nothing for them.
            for (int32_t y = y1; y <= y2; ++y)
                for (int32_t x = x1; x <= x2; ++x)
                    paint(x, y);
            break;
        }
        }
        ASSERT_EQ(fast.Map().find("guard"), std::string::npos) << "seed " << seed << ", iteration " << iteration;
        for (size_t i = 0; i < fast.store.size(); ++i)
            if (fast.store[i] != slow.store[i])
            {
                // FAIL leaves the test body, so only the first difference of a mode is reported.
                FAIL() << "seed " << seed << ", iteration " << iteration << ", " << what << " (" << x1 << ", " << y1
                       << ", " << x2 << ", " << y2 << ") on " << w << "x" << h << " clipped to (" << clip.x1 << ", "
                       << clip.y1 << ", " << clip.x2 << ", " << clip.y2 << "): first difference at store index " << i
                       << ": " << Bytes(fast.store[i]) << ", expected " << Bytes(slow.store[i]);
            }
    }
}

// Range excludes its end, so + 1 brings in the last mode. Mode 0 is left out because it draws
// nothing, and the name table is indexed by the mode number directly.
INSTANTIATE_TEST_SUITE_P(AllModes, ZeSpanDifferentialTest, testing::Range(1, kBlendModeCount + 1),
                         [](const testing::TestParamInfo<int32_t>& info) { return kBlendModeNames[info.param]; });
