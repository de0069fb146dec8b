// Tests of the bitmap copy kernels: stretched and rotated copies, box-blur passes and the mirror.
#include "ZeGraphicsTestSupport.h"
#include "graphics/ZeBitmap.h"
#include "graphics/ZeBitmapStretch_Internal.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

using ze::test::MakeBitmap;
using ze::test::Words;

namespace
{

// Four different bytes, so a pixel the code should have left alone shows up at once, as does one
// written in part or with its channels swapped. Targets are filled with it before a call.
constexpr uint32_t kSentinel = 0x11223344u;
// Opacity 255 leaves a sample's alpha as it was: ((a + 1) * 255) >> 8 gives a for each a from 0 to
// 255, for instance (128 * 255) >> 8 = 127. The expected words can therefore be the source words.
constexpr ZeColor kOpaqueWhite = ZeColor::FromRGBA(255, 255, 255, 255);

ZeBitmap Filled(int32_t width, int32_t height, uint32_t word)
{
    // The cast comes before the product so that the pixel count is computed in size_t rather than
    // int32_t.
    return MakeBitmap(width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, word));
}

// The generator is taken by reference, so each call moves it on and the next draw in the caller
// depends on the size made here. Alpha is as random as the colours, so a colour byte can exceed
// its alpha.
ZeBitmap RandomBitmap(std::mt19937& random, int32_t width, int32_t height)
{
    std::vector<uint32_t> words(static_cast<size_t>(width) * height);
    for (uint32_t& w : words)
        w = static_cast<uint32_t>(random());
    return MakeBitmap(width, height, words);
}

} // namespace

// ---- Stretched copy ----

TEST(ZeBitmapKernelsTest, StretchCopyByHand)
{
    // C is half transparent and D fully transparent with a colour of its own. Both are expected
    // word for word in the target, which shows that the stretch replaces pixels and doesn't blend
    // them over what was there.
    const uint32_t A = 0xFF102030u, B = 0xFF405060u, C = 0x80708090u, D = 0x00A0B0C0u;
    // These differ in the last byte alone, so a wrong result names the source column it was read
    // from.
    const uint32_t P0 = 0xFF000001u, P1 = 0xFF000002u, P2 = 0xFF000003u, P3 = 0xFF000004u;
    // Bilinear mixes alpha too: (255 * 128 + 255 * 127) >> 8 = 254.
    const uint32_t K = 0xFF000000u, W = 0xFFFFFFFFu, M = 0xFF7F7F7Fu, MB = 0xFE7F7F7Fu, S = kSentinel;
    // One call of StretchCopy with the whole target it should leave. Pixels are listed row by row,
    // and S marks those that must stay untouched.
    struct Case
    {
        const char* name;
        int32_t sourceWidth, sourceHeight;
        std::vector<uint32_t> source;
        int32_t targetWidth, targetHeight;
        // Both ends belong to a rectangle: {0, 0, 3, 3} is 4 x 4 pixels, and {1, 0, 1, 2} is one
        // column wide.
        ZeRect clip;
        ZeRect rect;
        // Source positions of the first and last destination pixel, so the step is (sx2 - sx1) /
        // (x2 - x1). In "nearest doubling" it is 1 / 3: columns 0 to 3 sample 0, 0.33, 0.67 and 1,
        // which round to source columns 0, 0, 1, 1.
        float sx1, sy1, sx2, sy2;
        // 0 picks the nearest pixel, 1 is bilinear and 2 is bicubic.
        int32_t quality;
        std::vector<uint32_t> expected;
        // StretchCopy writes the clipped rectangle back to its argument. With x1 > x2 nothing was
        // painted, as in {5, 0, 2, 0} for a rectangle right of the clip and {0, 0, -1, 0} for a
        // source range past the last column.
        ZeRect written; // x1, y1, x2 as clipped; y2 as given
    };
    // Rounding at the edges: from 0.5 to 2 over four pixels the step is 0.5, so the samples 0.5,
    // 1, 1.5, 2 give columns 0, 1, 2, 2. In the case ending at 1.6 the last sample rounds to 2,
    // one past a source of width 2, and must be held to column 1.
    const Case cases[] = {
        {"nearest doubling",
         2,
         2,
         {A, B, C, D},
         4,
         4,
         {0, 0, 3, 3},
         {0, 0, 3, 3},
         0,
         0,
         1,
         1,
         0,
         {A, A, B, B, A, A, B, B, C, C, D, D, C, C, D, D},
         {0, 0, 3, 3}},
        {"1 x 1 source, nearest",
         1,
         1,
         {C},
         3,
         2,
         {0, 0, 2, 1},
         {0, 0, 2, 1},
         0,
         0,
         0,
         0,
         0,
         {C, C, C, C, C, C},
         {0, 0, 2, 1}},
        {"1 x 1 source, bilinear",
         1,
         1,
         {C},
         3,
         2,
         {0, 0, 2, 1},
         {0, 0, 2, 1},
         0,
         0,
         0,
         0,
         1,
         {C, C, C, C, C, C},
         {0, 0, 2, 1}},
        {"1 x 1 source, bicubic",
         1,
         1,
         {C},
         3,
         2,
         {0, 0, 2, 1},
         {0, 0, 2, 1},
         0,
         0,
         0,
         0,
         2,
         {C, C, C, C, C, C},
         {0, 0, 2, 1}},
        // Clip (1, 1)-(2, 1): the pixels that belong there, not the source's left edge.
        {"starts left of the clip rectangle",
         4,
         3,
         {P0, P1, P2, P3, A, B, C, D, P3, P2, P1, P0},
         4,
         3,
         {1, 1, 2, 1},
         {0, 0, 3, 2},
         0,
         0,
         3,
         2,
         1,
         {S, S, S, S, S, B, C, S, S, S, S, S},
         {1, 1, 2, 2}},
        // Source from -5: destination column 5 is source column 0.
        {"source starts at -5",
         4,
         2,
         {P0, P1, P2, P3, A, B, C, D},
         10,
         2,
         {0, 0, 9, 1},
         {0, 0, 8, 1},
         -5,
         0,
         3,
         1,
         1,
         {S, S, S, S, S, P0, P1, P2, P3, S, S, S, S, S, S, A, B, C, D, S},
         {5, 0, 8, 1}},
        {"one pixel wide destination reads column sx1 only",
         3,
         3,
         {K, A, W, K, B, W, K, C, W},
         3,
         3,
         {0, 0, 2, 2},
         {1, 0, 1, 2},
         1,
         0,
         2,
         2,
         1,
         {S, A, S, S, B, S, S, C, S},
         {1, 0, 1, 2}},
        {"source end past the width stops at the last column",
         3,
         1,
         {P0, P1, P2},
         6,
         1,
         {0, 0, 5, 0},
         {0, 0, 5, 0},
         0,
         0,
         5,
         0,
         0,
         {P0, P1, P2, S, S, S},
         {0, 0, 2, 0}},
        {"nearest rounds ties to even",
         4,
         1,
         {P0, P1, P2, P3},
         4,
         1,
         {0, 0, 3, 0},
         {0, 0, 3, 0},
         0.5f,
         0,
         2,
         0,
         0,
         {P0, P1, P2, P2},
         {0, 0, 3, 0}},
        {"nearest rounding to the width stays inside",
         2,
         1,
         {P0, P1},
         2,
         1,
         {0, 0, 1, 0},
         {0, 0, 1, 0},
         0,
         0,
         1.6f,
         0,
         0,
         {P0, P1},
         {0, 0, 1, 0}},
        // Weight rint(0.5 * 255) = 128: (255 * 128) >> 8 = 127.
        {"bilinear midpoint",
         2,
         2,
         {K, W, K, W},
         3,
         2,
         {0, 0, 2, 1},
         {0, 0, 2, 1},
         0,
         0,
         1,
         1,
         1,
         {K, MB, W, K, MB, W},
         {0, 0, 2, 1}},
        // Catmull-Rom at 0.5 through 0, 0, 255, 255 is 127.5, truncated.
        {"bicubic midpoint",
         2,
         2,
         {K, W, K, W},
         3,
         2,
         {0, 0, 2, 1},
         {0, 0, 2, 1},
         0,
         0,
         1,
         1,
         2,
         {K, M, W, K, M, W},
         {0, 0, 2, 1}},
        {"rectangle outside the clip",
         2,
         2,
         {A, B, C, D},
         3,
         1,
         {0, 0, 2, 0},
         {5, 0, 9, 0},
         0,
         0,
         1,
         1,
         0,
         {S, S, S},
         {5, 0, 2, 0}},
        {"source rectangle beyond the source",
         2,
         2,
         {A, B, C, D},
         3,
         1,
         {0, 0, 2, 0},
         {0, 0, 2, 0},
         4,
         0,
         9,
         1,
         1,
         {S, S, S},
         {0, 0, -1, 0}},
        {"reversed source rectangle",
         2,
         2,
         {A, B, C, D},
         2,
         1,
         {0, 0, 1, 0},
         {0, 0, 1, 0},
         1,
         0,
         0,
         1,
         0,
         {S, S},
         {0, 0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ZeBitmap source = MakeBitmap(c.sourceWidth, c.sourceHeight, c.source);
        ZeBitmap target = Filled(c.targetWidth, c.targetHeight, kSentinel);
        target.SetClipRect(c.clip);
        // A copy is needed because the call changes the rectangle it is given, and the case is
        // const.
        ZeRect rect = c.rect;
        target.StretchCopy(rect, source, c.sx1, c.sy1, c.sx2, c.sy2, kOpaqueWhite, c.quality);
        // The whole target is compared, so a write outside the clip or the rectangle fails here
        // too.
        EXPECT_EQ(Words(target), c.expected);
        EXPECT_EQ(rect, c.written);
    }
}

// Adding 1 before the product lets full alpha reach the opacity exactly: (256 * 128) >> 8 = 128.
// For alpha 0x64 it gives (101 * 128) >> 8 = 50, or 0x32. At opacity 0 the pixels are still
// written, with alpha 0 and the source's colour, so the sentinel must be gone.
TEST(ZeBitmapKernelsTest, StretchCopyScalesAlphaByTheOpacity)
{
    struct Case
    {
        uint8_t opacity;
        uint32_t in;
        uint32_t expected;
    };
    // alpha' = (alpha + 1) * opacity >> 8
    const Case cases[] = {
        {255, 0x00123456u, 0x00123456u}, {255, 0x7F123456u, 0x7F123456u}, {255, 0xFF123456u, 0xFF123456u},
        {128, 0xFF123456u, 0x80123456u}, {128, 0x00123456u, 0x00123456u}, {128, 0x64123456u, 0x32123456u},
        {0, 0xFF123456u, 0x00123456u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.opacity);
        for (int32_t quality = 0; quality <= 2; ++quality)
        {
            // A 2 x 2 source over a 2 x 2 destination has step 1, so samples fall on whole pixels.
            // The mix that would turn alpha 255 into 254 halfway between two pixels plays no part,
            // and the same word is expected at all three qualities.
            const ZeBitmap source = Filled(2, 2, c.in);
            ZeBitmap target = Filled(2, 2, kSentinel);
            ZeRect rect{0, 0, 1, 1};
            // The tint's colour differs from the source's, to show that only its alpha takes part
            // in the copy.
            target.StretchCopy(rect, source, 0, 0, 1, 1, ZeColor::FromRGBA(9, 9, 9, c.opacity), quality);
            EXPECT_EQ(Words(target), std::vector<uint32_t>(4, c.expected));
        }
    }
}

// Inputs at the limits of float and int32_t must leave the target and its modified flag alone,
// unless part of the source is really reached. Converting a NaN, an infinity or 1e30 to int32_t is
// undefined in C++, so such values have to be dealt with before any conversion.
TEST(ZeBitmapKernelsTest, StretchCopyRefusesWhatItCannotRead)
{
    const ZeBitmap source = Filled(2, 2, 0xFF00FF00u);
    const ZeBitmap empty;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        const ZeBitmap* source;
        ZeRect rect;
        float sx1, sy1, sx2, sy2;
        bool nothing; // else only the column and row next to source coordinate 0 may be written
    };
    // In "widest rectangle" x2 - x1 is 4294967295, which doesn't fit int32_t, so the step can't be
    // formed from a 32-bit difference. The source range starts at 100, beyond the 2 x 2 source,
    // and nothing is painted.
    const Case cases[] = {
        {"empty source", &empty, {0, 0, 2, 2}, 0, 0, 1, 1, true},
        {"not a number", &source, {0, 0, 2, 2}, nan, 0, 1, 1, true},
        {"infinite end", &source, {0, 0, 2, 2}, 0, 0, inf, 1, true},
        {"far positive start", &source, {0, 0, 2, 2}, 1e30f, 1e30f, 2e30f, 2e30f, true},
        {"widest rectangle", &source, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 100, 100, 200, 200, true},
        // The negative start moves to source column 0 at the last destination column it truncates
        // to, as for any negative start; that pixel reads source pixel (0, 0), inside the source.
        {"far negative start", &source, {0, 0, 2, 2}, -1e30f, -1e30f, -1e29f, -1e29f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int32_t quality = 0; quality <= 2; ++quality)
        {
            ZeBitmap target = Filled(3, 3, kSentinel);
            ZeRect rect = c.rect;
            target.StretchCopy(rect, *c.source, c.sx1, c.sy1, c.sx2, c.sy2, kOpaqueWhite, quality);
            std::vector<uint32_t> expected(9, kSentinel);
            // Index 8 is pixel (2, 2) of the 3 x 3 target, the last column of the last row.
            if (!c.nothing)
                expected[8] = 0xFF00FF00u;
            EXPECT_EQ(Words(target), expected);
            // The flag follows what was written, not the mere fact of a call. This relies on
            // Filled handing back a bitmap whose flag is clear.
            EXPECT_EQ(target.IsModified(), !c.nothing);
        }
    }
    // The widest destination over a real source stays inside the target and the source.
    ZeBitmap target = Filled(3, 3, kSentinel);
    ZeRect rect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    // This source range crosses the real pixels, unlike the widest case in the table. The sampled
    // pixels aren't compared; what is exercised is that the call gets through these extents.
    target.StretchCopy(rect, source, -1e9f, -1e9f, 1e9f, 1e9f, kOpaqueWhite, 1);
    ZeBitmap palette;
    palette.SetSizePalette(3, 3);
    ZeRect whole{0, 0, 2, 2};
    // Whatever state sizing leaves the flag in, it is cleared here so that the check below sees
    // the copy alone. A palette bitmap as target is left unmarked.
    palette.ClearModified();
    palette.StretchCopy(whole, source, 0, 0, 1, 1, kOpaqueWhite, 0);
    EXPECT_FALSE(palette.IsModified());
}

// The stretch's fast bilinear path and its sampling loops against the member samplers, pixel by
// pixel, over random sizes, clips, rectangles, source rectangles and opacities.
TEST(ZeBitmapKernelsTest, StretchCopyMatchesTheSamplers)
{
    std::mt19937 random(20240611);
    for (int round = 0; round < 400; ++round)
    {
        // Each round draws its own seed and prints it on failure, so one round can be replayed
        // without those before it. The standard leaves the distributions' algorithms open, so a
        // seed repeats its round only with the same standard library.
        const uint32_t seed = static_cast<uint32_t>(random());
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 r(seed);
        auto between = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(r); };
        auto real = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(r); };
        const ZeBitmap source = RandomBitmap(r, between(1, 9), between(1, 9));
        ZeBitmap target = RandomBitmap(r, between(1, 12), between(1, 12));
        // The corners reach past the target on both sides and may be in reversed order, such as 6
        // to 0, so empty clips occur as well.
        target.SetClipRect(between(-2, 6), between(-2, 6), between(0, 13), between(0, 13));
        // Taken before the stretch, because pixels outside the span are expected to keep these
        // values.
        const ZeBitmap before = target;
        const ZeRect given{between(-6, 8), between(-6, 8), between(-2, 16), between(-2, 16)};
        const float sx1 = real(-4, 8), sy1 = real(-4, 8);
        // The offsets are never negative, so the source rectangle isn't reversed here; the
        // hand-written table has that case.
        const float sx2 = sx1 + real(0, 10), sy2 = sy1 + real(0, 10);
        const int32_t quality = between(0, 2);
        const auto opacity = static_cast<uint8_t>(between(0, 255));

        ZeRect rect = given;
        target.StretchCopy(rect, source, sx1, sy1, sx2, sy2, ZeColor::FromRGBA(1, 2, 3, opacity), quality);

        ZeRect probe = given;
        ze::detail::BitmapStretchSpan span;
        // The same clipping helper is run on a second copy of the rectangle to learn the span and
        // steps. The rectangle it leaves must equal the one StretchCopy left, and false means that
        // no pixel may change.
        const bool any = ze::detail::ClipBitmapStretch(probe, target.GetClipRect(), source.GetWidth(),
                                                       source.GetHeight(), sx1, sy1, sx2, sy2, span);
        EXPECT_EQ(rect, probe);
        if (any)
        {
            EXPECT_GE(span.x1, target.GetClipRect().x1);
            EXPECT_LE(span.x2, target.GetClipRect().x2);
            EXPECT_GE(span.y1, target.GetClipRect().y1);
            EXPECT_LE(span.lastRow, target.GetClipRect().y2);
        }
        // Without a second column and a second row there are no neighbours to mix, so qualities 1
        // and 2 fall back to the nearest pixel.
        const bool nearest = quality == 0 || source.GetWidth() < 2 || source.GetHeight() < 2;
        for (int32_t y = 0; y < target.GetHeight(); ++y)
        {
            for (int32_t x = 0; x < target.GetWidth(); ++x)
            {
                uint32_t expected = before.GetPixel(x, y).ToUInt32();
                if (any && x >= span.x1 && x <= span.x2 && y >= span.y1 && y <= span.lastRow)
                {
                    // The position is a product from the start of the span, not a running sum.
                    // Pixels are compared exactly, and repeated float additions would drift from
                    // the stretch's own positions.
                    const float px = span.sx1 + static_cast<float>(x - span.x1) * span.dx;
                    const float py = span.sy1 + static_cast<float>(y - span.y1) * span.dy;
                    ZeColor sample;
                    if (nearest)
                    {
                        const auto ix = static_cast<int32_t>(std::nearbyint(px));
                        const auto iy = static_cast<int32_t>(std::nearbyint(py));
                        // Only the upper side is clamped below, so a negative index has to end the
                        // test before GetPixel is called with it.
                        ASSERT_GE(ix, 0);
                        ASSERT_GE(iy, 0);
                        sample =
                            source.GetPixel(std::min(ix, source.GetWidth() - 1), std::min(iy, source.GetHeight() - 1));
                    }
                    else
                    {
                        sample = quality == 1 ? source.SampleBilinear(px, py) : source.SampleBicubic(px, py);
                    }
                    sample.a = static_cast<uint8_t>(((sample.a + 1) * opacity) >> 8);
                    expected = sample.ToUInt32();
                }
                if (target.GetPixel(x, y).ToUInt32() != expected)
                {
                    ADD_FAILURE() << "first differing pixel (" << x << ", " << y << "): " << std::hex
                                  << target.GetPixel(x, y).ToUInt32() << " expected " << expected;
                    // Stops at the first difference, so that one bad round doesn't report every
                    // pixel.
                    return;
                }
            }
        }
    }
}

// ---- Rotated copy ----

TEST(ZeBitmapKernelsTest, RotatedCopyByAngleZeroReproducesTheSource)
{
    std::mt19937 random(7);
    const ZeBitmap source = RandomBitmap(random, 5, 4);
    ZeBitmap target = Filled(7, 6, kSentinel);
    // The rectangle has the source's size, 5 x 4, so the step is 1 and at angle 0 each sample
    // falls on a whole pixel. The margin of one pixel on each side must keep the sentinel.
    ZeRect rect{1, 1, 5, 4};
    target.RotatedCopy(rect, source, 0, 0, 4, 3, 0.0f, kOpaqueWhite);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 7; ++x)
        {
            const bool inside = x >= 1 && x <= 5 && y >= 1 && y <= 4;
            EXPECT_EQ(target.GetPixel(x, y).ToUInt32(), inside ? source.GetPixel(x - 1, y - 1).ToUInt32() : kSentinel)
                << x << ", " << y;
        }
}

TEST(ZeBitmapKernelsTest, RotatedCopyClipsAndLeavesOutsidePointsAlone)
{
    const ZeBitmap source = Filled(4, 4, 0xFF336699u);
    // An eighth of a turn: the corners' source points fall outside the source rectangle; the
    // inner pixels are bilinear samples with alpha (255 + 1) * 128 >> 8.
    ZeBitmap target = Filled(4, 4, kSentinel);
    ZeRect rect{0, 0, 3, 3};
    const float angle = std::numbers::pi_v<float> / 4;
    target.RotatedCopy(rect, source, 0, 0, 3, 3, angle, ZeColor::FromRGBA(0, 0, 0, 128));
    // Both rectangles have their centre at 1.5. Corner (0, 0) has offsets u = v = -1.5, which turn
    // into source point (1.5, -0.62), above the first row, so the pixel is skipped rather than
    // filled from the edge.
    for (const ZePoint corner : {ZePoint{0, 0}, ZePoint{3, 0}, ZePoint{0, 3}, ZePoint{3, 3}})
        EXPECT_EQ(target.GetPixel(corner.x, corner.y).ToUInt32(), kSentinel);
    for (const ZePoint inner : {ZePoint{1, 1}, ZePoint{2, 1}, ZePoint{1, 2}, ZePoint{2, 2}})
    {
        const float u = static_cast<float>(inner.x) - 1.5f;
        const float v = static_cast<float>(inner.y) - 1.5f;
        const float s = std::sin(angle), c = std::cos(angle);
        // The destination offset is turned into the source, so the code asks for each target pixel
        // where it comes from. Pixel (1, 1) reads (1.5, 0.79). The expected colour goes through
        // SampleBilinear because mixing can lower a channel by one even in a uniform source.
        ZeColor expected = source.SampleBilinear(u * c - v * s + 1.5f, u * s + v * c + 1.5f);
        expected.a = static_cast<uint8_t>(((expected.a + 1) * 128) >> 8);
        EXPECT_EQ(target.GetPixel(inner.x, inner.y), expected);
    }

    // Clip rectangle and a one-pixel-wide rectangle (step 0, no division by zero).
    ZeBitmap clipped = Filled(3, 3, kSentinel);
    clipped.SetClipRect(1, 0, 1, 2);
    ZeRect wide{-3, -3, 5, 5};
    clipped.RotatedCopy(wide, source, 0, 0, 3, 3, 0.3f, kOpaqueWhite);
    // The written-back rectangle is clipped on all four sides, including y2, which StretchCopy
    // leaves as given.
    EXPECT_EQ(wide, (ZeRect{1, 0, 1, 2}));
    for (int32_t y = 0; y < 3; ++y)
    {
        EXPECT_EQ(clipped.GetPixel(0, y).ToUInt32(), kSentinel);
        EXPECT_EQ(clipped.GetPixel(2, y).ToUInt32(), kSentinel);
    }
    ZeBitmap thin = Filled(3, 3, kSentinel);
    ZeRect column{1, 0, 1, 0};
    // The source rectangle is the single pixel (2, 1) and the destination a single pixel as well,
    // so the offset from the centre is 0 and the angle has no effect.
    thin.RotatedCopy(column, source, 2, 1, 2, 1, 1.0f, kOpaqueWhite);
    EXPECT_EQ(thin.GetPixel(1, 0).ToUInt32(), 0xFF336699u);
    EXPECT_EQ(thin.GetPixel(0, 0).ToUInt32(), kSentinel);
}

// ---- Box blur ----

namespace
{

// The definition: the mean of the 2r + 1 samples around each position, ends repeated, as
// rint(sum * (1.0 / n)) in double precision.
std::vector<uint8_t> ReferenceBlur(const std::vector<uint8_t>& line, int64_t radius)
{
    // Signed 64-bit positions let k - radius go below 0 before it is clamped.
    const auto count = static_cast<int64_t>(line.size());
    std::vector<uint8_t> out(line.size());
    if (radius <= 0)
        return line;
    // The window size n is odd, so sum / n is never exactly halfway between two integers. It stays
    // at least 1 / (2n) away, far more than the error of multiplying by the inverse, so how ties
    // round doesn't matter here.
    const double inverse = 1.0 / (2.0 * radius + 1.0);
    for (int64_t k = 0; k < count; ++k)
    {
        int64_t sum = 0;
        // Each window is summed afresh, which is slow but keeps no running state. For 10, 20, 30,
        // 40, 50 and radius 2 the first sum is 10 + 10 + 10 + 20 + 30 = 80, and 80 / 5 = 16.
        for (int64_t j = k - radius; j <= k + radius; ++j)
            sum += line[static_cast<size_t>(std::clamp<int64_t>(j, 0, count - 1))];
        out[static_cast<size_t>(k)] = static_cast<uint8_t>(std::nearbyint(static_cast<double>(sum) * inverse));
    }
    return out;
}

} // namespace

TEST(ZeBitmapKernelsTest, BoxBlurByHand)
{
    struct Case
    {
        const char* name;
        int32_t radius;
        std::vector<uint8_t> line;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"radius 1 over a spike", 1, {0, 0, 255, 0, 0}, {0, 85, 85, 85, 0}},
        {"radius 0 copies", 0, {9, 200, 3}, {9, 200, 3}},
        {"negative radius copies", -4, {9, 200, 3}, {9, 200, 3}},
        {"ends repeat", 2, {10, 20, 30, 40, 50}, {16, 22, 30, 38, 44}},
        {"rounds to nearest", 1, {0, 1, 1}, {0, 1, 1}},
        {"line shorter than the window", 3, {30, 60}, {43, 47}},
        {"single sample", 5, {77}, {77}},
        {"largest radius", std::numeric_limits<int32_t>::max(), {5, 5, 5}, {5, 5, 5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto n = static_cast<int32_t>(c.line.size());
        // B carries the line, G the line reversed (the blur is symmetric), R a constant, A opaque.
        std::vector<uint32_t> row(c.line.size()), expectedRow(c.line.size());
        for (int32_t i = 0; i < n; ++i)
        {
            // A shift binds tighter than the bitwise or, so the line's byte is moved to G before
            // it is joined. Different lines in B and G show whether one channel leaks into
            // another, and the reversed copy tests both ends of the row.
            row[i] = 0xFF400000u | static_cast<uint32_t>(c.line[n - 1 - i]) << 8 | c.line[i];
            expectedRow[i] = 0xFF400000u | static_cast<uint32_t>(c.expected[n - 1 - i]) << 8 | c.expected[i];
        }
        const ZeBitmap horizontal = MakeBitmap(n, 1, row);
        ZeBitmap out = Filled(n, 1, kSentinel);
        horizontal.BoxBlurH(out, c.radius);
        EXPECT_EQ(Words(out), expectedRow);
        // The output is marked for radius 0 and below too, since a plain copy also writes it.
        EXPECT_TRUE(out.IsModified());

        // The same words now form one column, so the vertical pass must give the same expected
        // values.
        const ZeBitmap vertical = MakeBitmap(1, n, row);
        ZeBitmap outV = Filled(1, n, kSentinel);
        vertical.BoxBlurV(outV, c.radius);
        EXPECT_EQ(Words(outV), expectedRow);
    }
}

TEST(ZeBitmapKernelsTest, BoxBlurMatchesTheDefinition)
{
    std::mt19937 random(99);
    for (int round = 0; round < 150; ++round)
    {
        const uint32_t seed = static_cast<uint32_t>(random());
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 r(seed);
        auto between = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(r); };
        // Widths past one vertical strip of 64 pixels, radii past the line length.
        const int32_t width = between(1, 90);
        const int32_t height = between(1, 30);
        // The radius may exceed both sides, for instance 40 on a height of 30, where each window
        // repeats the ends.
        const int32_t radius = between(0, 40);
        const ZeBitmap source = RandomBitmap(r, width, height);
        ZeBitmap horizontal = Filled(width, height, kSentinel);
        ZeBitmap vertical = Filled(width, height, kSentinel);
        source.BoxBlurH(horizontal, radius);
        source.BoxBlurV(vertical, radius);

        // Returns whether the values agree so that the caller can leave the test. GoogleTest's
        // fatal assertions need a function returning void and would end only the lambda.
        auto check = [&](const char* what, int32_t x, int32_t y, uint32_t got, uint32_t expected)
        {
            if (got == expected)
                return true;
            ADD_FAILURE() << what << ": first differing pixel (" << x << ", " << y << "): " << std::hex << got
                          << " expected " << expected;
            return false;
        };
        for (int32_t y = 0; y < height; ++y)
        {
            // One line per byte of the word, B first and alpha last. Each is blurred on its own,
            // so colours aren't weighted by alpha.
            std::vector<uint8_t> lines[4];
            for (int32_t x = 0; x < width; ++x)
            {
                const uint32_t p = source.GetPixel(x, y).ToUInt32();
                for (int c = 0; c < 4; ++c)
                    lines[c].push_back(static_cast<uint8_t>(p >> (8 * c)));
            }
            std::vector<uint8_t> blurred[4];
            for (int c = 0; c < 4; ++c)
                blurred[c] = ReferenceBlur(lines[c], radius);
            for (int32_t x = 0; x < width; ++x)
            {
                uint32_t expected = 0;
                for (int c = 0; c < 4; ++c)
                    expected |= static_cast<uint32_t>(blurred[c][x]) << (8 * c);
                if (!check("rows", x, y, horizontal.GetPixel(x, y).ToUInt32(), expected))
                    return;
            }
        }
        // The vertical pass goes through the same reference with x and y exchanged, so both passes
        // are held to one definition.
        for (int32_t x = 0; x < width; ++x)
        {
            std::vector<uint8_t> lines[4];
            for (int32_t y = 0; y < height; ++y)
            {
                const uint32_t p = source.GetPixel(x, y).ToUInt32();
                for (int c = 0; c < 4; ++c)
                    lines[c].push_back(static_cast<uint8_t>(p >> (8 * c)));
            }
            std::vector<uint8_t> blurred[4];
            for (int c = 0; c < 4; ++c)
                blurred[c] = ReferenceBlur(lines[c], radius);
            for (int32_t y = 0; y < height; ++y)
            {
                uint32_t expected = 0;
                for (int c = 0; c < 4; ++c)
                    expected |= static_cast<uint32_t>(blurred[c][y]) << (8 * c);
                if (!check("columns", x, y, vertical.GetPixel(x, y).ToUInt32(), expected))
                    return;
            }
        }
    }
}

TEST(ZeBitmapKernelsTest, BoxBlurNeedsAnotherBitmapOfTheSameSize)
{
    const ZeBitmap source = Filled(3, 2, 0xFF808080u);
    ZeBitmap smaller = Filled(2, 2, kSentinel);
    // A size mismatch has to be noticed before the first write: the target is narrower than the
    // source, and neither its pixels nor its flag may change.
    source.BoxBlurH(smaller, 1);
    source.BoxBlurV(smaller, 1);
    EXPECT_EQ(Words(smaller), std::vector<uint32_t>(4, kSentinel));
    EXPECT_FALSE(smaller.IsModified());

    ZeBitmap self = Filled(3, 2, 0xFF808080u);
    // A blur onto itself would read samples it had already replaced, so it must do nothing. The
    // bitmap is uniform and a blur would leave its pixels equal, which makes the flag the only
    // sign of a write.
    self.BoxBlurH(self, 1);
    EXPECT_FALSE(self.IsModified());

    ZeBitmap empty;
    ZeBitmap alsoEmpty;
    // Two empty bitmaps are distinct objects of equal size, so they pass both conditions above and
    // the passes must cope with having no pixels.
    empty.BoxBlurH(alsoEmpty, 1);
    empty.BoxBlurV(alsoEmpty, 1);
    EXPECT_TRUE(alsoEmpty.IsEmpty());
}

// ---- Mirror ----

TEST(ZeBitmapKernelsTest, MirrorHorizontallyReversesEveryRow)
{
    // With an odd width the middle pixel stays in place; the even width below has no middle, and
    // every pixel changes sides.
    ZeBitmap bitmap = MakeBitmap(3, 2, {1, 2, 3, 4, 5, 6});
    bitmap.MirrorHorizontally();
    EXPECT_EQ(Words(bitmap), (std::vector<uint32_t>{3, 2, 1, 6, 5, 4}));
    EXPECT_TRUE(bitmap.IsModified());

    ZeBitmap even = MakeBitmap(4, 1, {1, 2, 3, 4});
    even.MirrorHorizontally();
    EXPECT_EQ(Words(even), (std::vector<uint32_t>{4, 3, 2, 1}));

    ZeBitmap palette;
    palette.SetSizePalette(3, 2);
    const uint8_t indices[] = {10, 20, 30, 40, 50, 60};
    // Indices are written straight into the plane, six bytes for 3 x 2, so the test takes the rows
    // to follow each other without padding.
    std::copy(std::begin(indices), std::end(indices), palette.GetIndexPlane());
    palette.MirrorHorizontally();
    // In a palette bitmap the index bytes are reversed within each row, and the rows keep their
    // order.
    EXPECT_EQ(std::vector<uint8_t>(palette.GetIndexPlane(), palette.GetIndexPlane() + 6),
              (std::vector<uint8_t>{30, 20, 10, 60, 50, 40}));

    ZeBitmap empty;
    empty.MirrorHorizontally();
    // With nothing to swap, the flag must stay clear.
    EXPECT_FALSE(empty.IsModified());
}
