// Tests of the AlphaMask, BitBlt and PatBlt kernels: the documented cases per mode, clipping on tiny
// guarded images, cut-off sources and tiles, dispatch by mode, and seeded random calls of every mode
// against a per-pixel reference.
#include "drawing/kernels/ZeBitmapBlender.h"
#include "drawing/kernels/ZeBlendOp.h"
#include "tests/drawing/ZeKernelTestImages.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace ze::test;

namespace
{
// The fields run B, G, R, A, as the expected values show: Colour(100, 110, 120, 0) comes out as
// 0x00786E64. BitBlt and PatBlt take their strength from the alpha, so 255 here leaves the source
// pixel's own alpha in charge.
const ZeColor kWhite255 = Colour(255, 255, 255, 255);

// A w x h mask with every byte set to value.
struct Mask
{
    // Must stay declared before view: members are initialised in declaration order, and view is
    // built from bytes.data().
    std::vector<uint8_t> bytes;
    ZeKernelMask view;
    Mask(int32_t w, int32_t h, uint8_t value)
        : bytes(static_cast<size_t>(w * h), value)
        , view(ZeKernelMask::Whole(bytes.data(), w, h))
    {
    }
};

// A source whose pixel (x, y) is opaque with B = x and G = y, so a target pixel tells where it came from.
void FillCoordinates(GuardedSource& source)
{
    // The coordinates share one pixel, a byte each, so both must stay below 256: (3, 2) is stored
    // as 0xFF000203. Alpha 255 lets AlphaBlend copy the colour bytes unchanged.
    for (int32_t y = 0; y < source.height; ++y)
        for (int32_t x = 0; x < source.width; ++x)
            source.Set(x, y, 0xFF000000u | static_cast<uint32_t>(y) << 8 | static_cast<uint32_t>(x));
}
} // namespace

// Goes through the run-time dispatch with a one-pixel mask on the centre of a 3 x 3 image, so that
// a write to a wrong neighbour shows as well as a wrong result.
TEST(ZeBlitKernelsTest, AlphaMaskDocumentedCases)
{
    struct Case
    {
        const char* name;
        BlendMode mode;
        uint32_t target;
        ZeColor colour;
        uint8_t mask;
        uint32_t expected;
    };
    // The rows with an effective alpha of 0 matter most: it is not a general "do nothing". Copy
    // still writes, and Overlay and Average take the colour when the target's alpha is 0, while
    // Overlay at target alpha 1 already keeps the pixel. The 74 fixes the rounding too: 50 + 50 *
    // 128 / 255 is about 75.1, so an exact division would fail this row.
    const Case cases[] = {
        {"AlphaBlend full: colour exactly, alpha kept", BlendMode::AlphaBlend, 0x11223344u, Colour(1, 2, 3, 255), 255,
         0x11030201u},
        {"AlphaBlend mask 128: 50 under 100 gives 74", BlendMode::AlphaBlend, 0xFF323232u, Colour(100, 100, 100, 255),
         128, 0xFF4A4A4Au},
        {"colour alpha 0 keeps AlphaBlend", BlendMode::AlphaBlend, 0xFF323232u, Colour(100, 100, 100, 0), 255,
         0xFF323232u},
        {"colour alpha 0 keeps Add", BlendMode::Add, 0xFF323232u, Colour(100, 100, 100, 0), 255, 0xFF323232u},
        {"colour alpha 0: Copy writes the colour with alpha 0", BlendMode::Copy, 0xFF323232u, Colour(100, 110, 120, 0),
         255, 0x00786E64u},
        {"colour alpha 0: Overlay on alpha 0", BlendMode::Overlay, 0x00323232u, Colour(100, 110, 120, 0), 255,
         0x00786E64u},
        {"colour alpha 0: Average on alpha 0", BlendMode::Average, 0x00323232u, Colour(100, 110, 120, 0), 255,
         0x00786E64u},
        {"colour alpha 0: Overlay on alpha 1 keeps", BlendMode::Overlay, 0x01323232u, Colour(100, 110, 120, 0), 255,
         0x01323232u},
        {"Copy mask 0 on opaque: colour with alpha 0", BlendMode::Copy, 0xFF323232u, Colour(100, 110, 120, 255), 0,
         0x00786E64u},
        {"Overlay onto transparent: colour with alpha a", BlendMode::Overlay, 0x00000000u, Colour(9, 8, 7, 255), 128,
         0x80070809u},
        {"Invert reads only a", BlendMode::Invert, 0xFF0000FFu, Colour(1, 2, 3, 255), 255, 0xFFFFFF00u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GuardedTarget image(3, 3, c.target);
        Mask mask(1, 1, c.mask);
        // Rectangle corners are inclusive, so {1, 1, 1, 1} is one pixel, not an empty rectangle.
        ZeBlendKernels::AlphaMask(static_cast<int32_t>(c.mode), image.target, ZeRect{1, 1, 1, 1}, mask.view,
                                  ZePoint{0, 0}, c.colour);
        EXPECT_EQ(Bytes(image.At(1, 1)), Bytes(c.expected));
        for (int32_t i = 0; i < 9; ++i)
        {
            // Index 4 is (4 % 3, 4 / 3) = (1, 1), the pixel drawn; the other eight must still hold
            // the start value.
            if (i != 4)
            {
                EXPECT_EQ(image.At(i % 3, i / 3), c.target);
            }
        }
        EXPECT_TRUE(image.GuardIntact());
    }
}

TEST(ZeBlitKernelsTest, AlphaMaskClipsToMaskAndClipRectangle)
{
    struct Case
    {
        const char* name;
        ZeRect rect;
        ZePoint position;
        ZeRect clip;
        // The cases that write {} need a default ZeRect to contain no pixel. With inclusive
        // corners, {0, 0, 0, 0} would contain (0, 0).
        ZeRect drawn;       // empty when nothing is drawn
        ZePoint maskAtDraw; // the mask pixel that lands on drawn's top-left corner
    };
    // The mask position belongs to the rectangle's own top-left corner, not to the clipped one.
    // With position -3 and x1 = 2, mask column 0 lands on x = 2 + 3 = 5. With position 2, x1 = 0
    // and a clip starting at 3, the first drawn column reads mask column 2 + 3 = 5.
    const Case cases[] = {
        {"rectangle larger than the mask", {5, 5, 100, 100}, {0, 0}, {0, 0, 19, 19}, {5, 5, 14, 14}, {0, 0}},
        {"negative mask position", {2, 2, 8, 8}, {-3, 0}, {0, 0, 19, 19}, {5, 2, 8, 8}, {0, 0}},
        {"left of the clip rectangle", {0, 1, 6, 4}, {2, 3}, {3, 0, 19, 19}, {3, 1, 6, 4}, {5, 3}},
        {"mask position past the right edge", {0, 0, 5, 5}, {10, 0}, {0, 0, 19, 19}, {}, {}},
        {"outside the clip rectangle", {0, 0, 5, 5}, {0, 0}, {10, 10, 19, 19}, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GuardedTarget image(20, 20);
        image.target.clip = c.clip;
        std::vector<uint8_t> bytes(100);
        // The values run from 100 to 199. Copy with colour alpha 255 stores the mask byte as the
        // target's alpha, so each drawn pixel names the mask byte it used.
        for (int32_t i = 0; i < 100; ++i)
            bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(100 + i); // every byte distinct
        ZeBitmapBlender<BlendMode::Copy>::AlphaMask(image.target, c.rect, ZeKernelMask::Whole(bytes.data(), 10, 10),
                                                    c.position, kWhite255);
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 20; ++x)
            {
                const bool inside = c.drawn.Contains(x, y);
                if (!inside)
                {
                    ASSERT_EQ(image.At(x, y), kBackground) << x << "," << y;
                    continue;
                }
                // In the "left of the clip rectangle" case, pixel (3, 1) gives mx = 5 and my = 3,
                // so byte 3 * 10 + 5 = 35 with the value 135.
                const int32_t mx = c.maskAtDraw.x + x - c.drawn.x1, my = c.maskAtDraw.y + y - c.drawn.y1;
                ASSERT_EQ(image.At(x, y) >> 24, bytes[static_cast<size_t>(my * 10 + mx)]) << x << "," << y;
            }
        EXPECT_TRUE(image.GuardIntact());
    }
}

// The same one-pixel setup as for AlphaMask, but the strength now combines the source pixel's
// alpha with the colour's alpha.
TEST(ZeBlitKernelsTest, BitBltDocumentedCases)
{
    struct Case
    {
        const char* name;
        BlendMode mode;
        uint32_t target;
        uint32_t source;
        uint8_t alpha;
        uint32_t expected;
    };
    // Copy stands apart: it moves all four source bytes even when the colour's alpha is 0. In the
    // other rows an alpha of 0 leaves the target as it was, except for Overlay and Average on a
    // target alpha of 0. The Subtract row works per byte: 0x64 - 0x0A = 0x5A, 0x64 - 0x14 = 0x50,
    // 0x64 - 0x1E = 0x46.
    const Case cases[] = {
        {"AlphaBlend opaque: B, G, R copied, alpha kept", BlendMode::AlphaBlend, 0x11223344u, 0xFF030201u, 255,
         0x11030201u},
        {"AlphaBlend source alpha 0: unchanged", BlendMode::AlphaBlend, 0x11223344u, 0x00030201u, 255, 0x11223344u},
        {"alpha 128 opaque source: a = 128", BlendMode::AlphaBlend, 0xFF323232u, 0xFF646464u, 128, 0xFF4A4A4Au},
        {"alpha 0: Modulate unchanged", BlendMode::Modulate, 0xFF323232u, 0xFF646464u, 0, 0xFF323232u},
        {"alpha 0: Overlay on alpha 0 takes the colour", BlendMode::Overlay, 0x00323232u, 0xFF646464u, 0, 0x00646464u},
        {"alpha 0: Average on alpha 0 takes the colour", BlendMode::Average, 0x00323232u, 0xFF646464u, 0, 0x00646464u},
        {"alpha 0: Copy still copies everything", BlendMode::Copy, 0xFF323232u, 0x80646464u, 0, 0x80646464u},
        {"Copy with a half-transparent source keeps its alpha", BlendMode::Copy, 0xFF323232u, 0x7F010203u, 255,
         0x7F010203u},
        {"Subtract", BlendMode::Subtract, 0xFF646464u, 0xFF0A141Eu, 255, 0xFF5A5046u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GuardedTarget image(3, 3, c.target);
        GuardedSource source(1, 1);
        source.Set(0, 0, c.source);
        // Only the alpha of this colour varies between cases; the per-pixel reference further down
        // reads nothing else of it for BitBlt either.
        ZeBlendKernels::BitBlt(static_cast<int32_t>(c.mode), image.target, ZeRect{1, 1, 1, 1}, source.view,
                               ZePoint{0, 0}, Colour(255, 255, 255, c.alpha));
        EXPECT_EQ(Bytes(image.At(1, 1)), Bytes(c.expected));
        EXPECT_EQ(image.At(0, 0), c.target);
        EXPECT_TRUE(image.GuardIntact());
    }
}

TEST(ZeBlitKernelsTest, BitBltClipsToSource)
{
    GuardedSource source(4, 3);
    FillCoordinates(source);
    {
        SCOPED_TRACE("source position (-3, -2)");
        GuardedTarget image(8, 8);
        ZeBitmapBlender<BlendMode::Copy>::BitBlt(image.target, ZeRect{0, 0, 7, 7}, source.view, ZePoint{-3, -2},
                                                 kWhite255);
        // Source pixel (0, 0) lands on (0 + 3, 0 + 2), so the 4 x 3 source covers columns 3 to 6
        // and rows 2 to 4. The rest of the rectangle has no source pixel and stays untouched.
        EXPECT_EQ(image.Map(), "........\n........\n...####.\n...####.\n...####.\n........\n........\n........\n");
        EXPECT_EQ(image.At(3, 2), source.At(0, 0));
        EXPECT_EQ(image.At(6, 4), source.At(3, 2));
    }
    {
        SCOPED_TRACE("rectangle wider than the rest of the source row");
        GuardedTarget image(8, 3);
        ZeBitmapBlender<BlendMode::AlphaBlend>::BitBlt(image.target, ZeRect{0, 0, 7, 0}, source.view, ZePoint{1, 1},
                                                       kWhite255);
        // Starting at source column 1 of 4 leaves columns 1, 2 and 3, so three pixels are drawn
        // although the rectangle is eight wide. Reading on would run into the next source row.
        EXPECT_EQ(image.Map(), "###.....\n........\n........\n");
        // AlphaBlend keeps the target's alpha, so only the three colour bytes can be compared with
        // the source.
        EXPECT_EQ(image.At(2, 0) & 0xFFFFFFu, source.At(3, 1) & 0xFFFFFFu);
        EXPECT_TRUE(image.GuardIntact());
    }
}

TEST(ZeBlitKernelsTest, BitBltOverlayBuildsUpAlpha)
{
    GuardedTarget image(1, 1, 0x00000000u);
    GuardedSource source(1, 1);
    source.Set(0, 0, 0xFF102030u);
    // Each call adds 100 to the alpha left by the call before: 0, 100, 200, then 300 held at 255,
    // where it stays. The image must therefore not be reset between the rounds.
    const uint32_t expectedAlpha[] = {100, 200, 255, 255};
    for (uint32_t expected : expectedAlpha)
    {
        ZeBitmapBlender<BlendMode::Overlay>::BitBlt(image.target, ZeRect{0, 0, 0, 0}, source.view, ZePoint{0, 0},
                                                    Colour(255, 255, 255, 100));
        EXPECT_EQ(image.At(0, 0) >> 24, expected);
    }
}

TEST(ZeBlitKernelsTest, BitBltCopyWithinOneImageReadsTheSourceFirst)
{
    // Shifting an image down and right by one pixel within itself: every moved pixel is the old one.
    std::vector<uint32_t> pixels(5 * 5);
    // Every pixel holds its own index, so a moved pixel shows exactly where it was read.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | static_cast<uint32_t>(i);
    // Source and target share the one buffer, so the old values exist only in this copy once the
    // blit has run.
    const std::vector<uint32_t> before = pixels;
    const ZeKernelTarget target = ZeKernelTarget::Whole(pixels.data(), 5, 5);
    // A plain loop from the top left would fail here: (1, 1) takes value 0 from (0, 0), then (2,
    // 2) would read that new 0 instead of the old 6, smearing the first pixel down the diagonal.
    ZeBitmapBlender<BlendMode::Copy>::BitBlt(target, ZeRect{1, 1, 4, 4}, ZeKernelSource::Whole(pixels.data(), 5, 5),
                                             ZePoint{0, 0}, kWhite255);
    for (int32_t y = 1; y < 5; ++y)
        for (int32_t x = 1; x < 5; ++x)
            ASSERT_EQ(pixels[static_cast<size_t>(y * 5 + x)], before[static_cast<size_t>((y - 1) * 5 + x - 1)]);
}

TEST(ZeBlitKernelsTest, PatBltTilesFromTheOrigin)
{
    GuardedSource source(5, 4);
    FillCoordinates(source);
    // Undoes the packing of FillCoordinates: the low byte is x, the next one y.
    auto sourceOf = [](uint32_t p) {
        return ZePoint{static_cast<int32_t>(p & 255), static_cast<int32_t>((p >> 8) & 255)};
    };
    {
        SCOPED_TRACE("one-pixel tile fills the clipped rectangle");
        GuardedTarget image(4, 4);
        image.target.clip = ZeRect{1, 1, 3, 2};
        ZeBitmapBlender<BlendMode::AlphaBlend>::PatBlt(image.target, ZeRect{0, 0, 3, 3}, source.view,
                                                       ZeRect{2, 1, 2, 1}, kWhite255, 0, 0);
        EXPECT_EQ(image.Map(), "....\n.###\n.###\n....\n");
        EXPECT_EQ(image.At(3, 2) & 0xFFFFFFu, source.At(2, 1) & 0xFFFFFFu);
    }
    {
        SCOPED_TRACE("tile 2 x 3 from (1, 1), wider and taller target, clipped at the left and top");
        GuardedTarget full(9, 9), clipped(9, 9);
        // The clip starts inside a tile on purpose. Pixel (3, 4) is two right of and two below the
        // origin (1, 2), so it must show source (1 + 2 % 2, 1 + 2 % 3) = (1, 3). A kernel that
        // restarted the pattern at the clip corner would show (1, 1).
        clipped.target.clip = ZeRect{3, 4, 8, 8};
        for (GuardedTarget* image : {&full, &clipped})
            ZeBitmapBlender<BlendMode::Copy>::PatBlt(image->target, ZeRect{1, 2, 8, 8}, source.view, ZeRect{1, 1, 2, 3},
                                                     kWhite255, 1, 2);
        for (int32_t y = 2; y <= 8; ++y)
            for (int32_t x = 1; x <= 8; ++x)
            {
                // The loops start at the origin, so x - 1 and y - 2 are never negative and a plain
                // remainder gives the phase.
                const ZePoint s = sourceOf(full.At(x, y));
                ASSERT_EQ(s.x, 1 + (x - 1) % 2) << x << "," << y;
                ASSERT_EQ(s.y, 1 + (y - 2) % 3) << x << "," << y;
                if (clipped.target.clip.Contains(x, y))
                    ASSERT_EQ(clipped.At(x, y), full.At(x, y)) << "the pattern moved at " << x << "," << y;
                else
                    ASSERT_EQ(clipped.At(x, y), kBackground);
            }
        EXPECT_TRUE(full.GuardIntact() && clipped.GuardIntact());
    }
    {
        SCOPED_TRACE("tile larger than the rectangle: drawn once, cut off");
        GuardedTarget image(3, 2);
        // The 5 x 4 tile covers the 3 x 2 target without repeating, so target and source
        // coordinates are equal.
        ZeBitmapBlender<BlendMode::Copy>::PatBlt(image.target, ZeRect{0, 0, 2, 1}, source.view, ZeRect{0, 0, 4, 3},
                                                 kWhite255, 0, 0);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x)
                EXPECT_EQ(image.At(x, y), source.At(x, y));
    }
}

TEST(ZeBlitKernelsTest, PatBltEmptyOrOutsideTilesDrawNothing)
{
    GuardedSource source(5, 4);
    FillCoordinates(source);
    struct Case
    {
        const char* name;
        ZeRect tile;
        ZeRect rect;
        std::string map;
    };
    // Corners are inclusive, so a width of zero is x2 = x1 - 1, as in {2, 1, 1, 3}. The source is
    // 5 x 4, so a tile from x = 5 is just outside it. The last row is the counterpart that does
    // draw: a tile partly outside is cut, not refused.
    const Case cases[] = {
        {"zero width", {2, 1, 1, 3}, {0, 0, 3, 3}, "....\n....\n....\n....\n"},
        {"zero height", {1, 2, 3, 1}, {0, 0, 3, 3}, "....\n....\n....\n....\n"},
        {"negative width", {3, 0, 0, 3}, {0, 0, 3, 3}, "....\n....\n....\n....\n"},
        {"wholly right of the source", {5, 0, 9, 3}, {0, 0, 3, 3}, "....\n....\n....\n....\n"},
        {"wholly above the source", {0, -5, 4, -1}, {0, 0, 3, 3}, "....\n....\n....\n....\n"},
        {"rectangle outside the clip rectangle", {0, 0, 1, 1}, {4, 0, 9, 3}, "....\n....\n....\n....\n"},
        {"tile reaching past the source is cut to it", {3, 2, 9, 9}, {0, 0, 3, 3}, "####\n####\n####\n####\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GuardedTarget image(4, 4);
        ZeBitmapBlender<BlendMode::Copy>::PatBlt(image.target, c.rect, source.view, c.tile, kWhite255, c.rect.x1,
                                                 c.rect.y1);
        EXPECT_EQ(image.Map(), c.map);
        EXPECT_TRUE(image.GuardIntact());
    }
    // The cut tile (3, 2)-(4, 3) repeats with its own size from the origin.
    GuardedTarget image(4, 4);
    // Cutting leaves a 2 x 2 tile. Target (2, 3) has phase (2 % 2, 3 % 2) = (0, 1) and shows
    // source (3, 3); target (3, 2) has phase (1, 0) and shows (4, 2). Repeating with the uncut
    // size of 7 x 8 would reach past the source at both pixels.
    ZeBitmapBlender<BlendMode::Copy>::PatBlt(image.target, ZeRect{0, 0, 3, 3}, source.view, ZeRect{3, 2, 9, 9},
                                             kWhite255, 0, 0);
    EXPECT_EQ(image.At(2, 3), source.At(3, 3));
    EXPECT_EQ(image.At(3, 2), source.At(4, 2));
}

TEST(ZeBlitKernelsTest, PatBltOriginRightOfTheRectangleStillTiles)
{
    // The origin may lie anywhere: far right and below gives the same phase as its tile-sized steps.
    GuardedSource source(3, 2);
    FillCoordinates(source);
    GuardedTarget near(6, 4), far(6, 4);
    ZeBitmapBlender<BlendMode::Copy>::PatBlt(near.target, ZeRect{0, 0, 5, 3}, source.view, ZeRect{0, 0, 2, 1},
                                             kWhite255, 1, 1);
    // The offsets are whole multiples of the 3 x 2 tile, so the phase equals that of origin (1,
    // 1). At 2100000001 and 2000000001 they still fit in int32_t but lie close to its limit of
    // 2147483647, which leaves little room for intermediate sums.
    ZeBitmapBlender<BlendMode::Copy>::PatBlt(far.target, ZeRect{0, 0, 5, 3}, source.view, ZeRect{0, 0, 2, 1}, kWhite255,
                                             1 + 3 * 700000000, 1 + 2 * 1000000000);
    EXPECT_EQ(near.store, far.store);
    EXPECT_EQ(near.At(1, 1), source.At(0, 0));
    // This pixel lies left of and above the origin: -1 wraps to column 2 of 3 and row 1 of 2. A
    // remainder left negative would read outside the tile.
    EXPECT_EQ(near.At(0, 0), source.At(2, 1));
}

TEST(ZeBlitKernelsTest, EmptySourcesAndMasksDrawNothing)
{
    GuardedTarget image(3, 3);
    const ZeKernelSource empty;
    const ZeKernelMask emptyMask;
    // All modes run, because some of them write even at alpha 0; an empty source has to stop the
    // call before any blending.
    for (int32_t mode = 1; mode <= kBlendModeCount; ++mode)
    {
        ZeBlendKernels::AlphaMask(mode, image.target, ZeRect{0, 0, 2, 2}, emptyMask, ZePoint{0, 0}, kWhite255);
        ZeBlendKernels::BitBlt(mode, image.target, ZeRect{0, 0, 2, 2}, empty, ZePoint{0, 0}, kWhite255);
        // The tile {0, 0, 0, 0} is one pixel and not empty in itself, so it is the empty source
        // that must stop this call.
        ZeBlendKernels::PatBlt(mode, image.target, ZeRect{0, 0, 2, 2}, empty, ZeRect{0, 0, 0, 0}, kWhite255, 0, 0);
    }
    ZeBitmap target(3, 3), emptyBitmap;
    ZeBlendKernels::BitBlt(12, target, ZeRect{0, 0, 2, 2}, emptyBitmap, ZePoint{0, 0}, kWhite255);
    // A new ZeBitmap reads as opaque white, so this value means that the bitmap form left it
    // alone.
    EXPECT_EQ(target.GetPixel(1, 1).ToUInt32(), 0xFFFFFFFFu);
    EXPECT_EQ(image.Map(), "...\n...\n...\n");
    EXPECT_TRUE(image.GuardIntact());
}

TEST(ZeBlitKernelsTest, DispatchDrawsNothingOutsideOneToTwentySix)
{
    GuardedTarget image(3, 3);
    GuardedSource source(3, 3);
    FillCoordinates(source);
    Mask mask(3, 3, 255);
    // The values next to the valid range, 0 and 27, and one farther out on each side. The image is
    // shared by all rounds, so a stray pixel also fails the rounds after it.
    for (int32_t mode : {-1, 0, 27, 1000})
    {
        SCOPED_TRACE(mode);
        const ZeRect all{0, 0, 2, 2};
        ZeBlendKernels::AlphaMask(mode, image.target, all, mask.view, ZePoint{0, 0}, kWhite255);
        ZeBlendKernels::BitBlt(mode, image.target, all, source.view, ZePoint{0, 0}, kWhite255);
        ZeBlendKernels::PatBlt(mode, image.target, all, source.view, all, kWhite255, 0, 0);
        ZeBlendKernels::RotatedBlt(mode, image.target, all, source.view, 0, 0, 2, 2, 0.5f, kWhite255);
        ZeBlendKernels::StretchBltArc(mode, image.target, all, source.view, 0, 0, 2, 2, 0.0, 7.0, kWhite255);
        ZeBlendKernels::StretchBlt(mode, image.target, all, source.view, 0, 0, 2, 2, kWhite255, 1);
        ZeBlendKernels::StretchBltH(mode, image.target, all, source.view, 0, 0, 2, 2, kWhite255);
        ZeBlendKernels::StretchBltV(mode, image.target, all, source.view, 0, 0, 2, 2, kWhite255);
        EXPECT_EQ(image.Map(), "...\n...\n...\n");
    }
    // The same calls in a real mode do draw.
    ZeBlendKernels::StretchBltV(12, image.target, ZeRect{0, 0, 2, 2}, source.view, 0, 0, 2, 2, kWhite255);
    // Shows that the rectangles used in the loop can draw: the blank maps above come from the
    // mode, not from a call that would have no effect anyway.
    EXPECT_EQ(image.Map(), "###\n###\n###\n");
}

TEST(ZeBlitKernelsTest, BitmapFormsDrawIntoTheClipRectangle)
{
    ZeBitmap target(4, 3), source(2, 2);
    // Row by row the source holds 1, 2 and 3, 4, so (1, 0) is 2 and (1, 1) is 4.
    for (int32_t i = 0; i < 4; ++i)
        source.GetPixels()[i] = 0xFF000000u | static_cast<uint32_t>(i + 1);
    target.SetClipRect(1, 0, 3, 2);
    // Clears whatever the setup may have marked, so that the last check sees only the effect of
    // BitBlt.
    target.ClearModified();
    ZeBitmapBlender<BlendMode::Copy>::BitBlt(target, ZeRect{0, 0, 3, 2}, source, ZePoint{0, 0}, kWhite255);
    // Column 0 lies outside the clip. Clipping must not shift the source: column 1 below still
    // gets source column 1, and column 2 is past the two-pixel source and stays white.
    EXPECT_EQ(target.GetPixel(0, 0).ToUInt32(), 0xFFFFFFFFu);
    EXPECT_EQ(target.GetPixel(1, 0).ToUInt32(), 0xFF000002u);
    EXPECT_EQ(target.GetPixel(1, 1).ToUInt32(), 0xFF000004u);
    EXPECT_EQ(target.GetPixel(2, 0).ToUInt32(), 0xFFFFFFFFu);
    EXPECT_FALSE(target.IsModified()); // the drawer marks the target, not the kernel
}

// ---- Seeded random calls of every mode against a per-pixel reference ----

class ZeBlitDifferentialTest : public testing::TestWithParam<int32_t>
{
};

// Draws each random call twice from identical images: once with the kernel into fast, once pixel
// by pixel through ZeApplyBlendOp into slow. The slow path checks clip and source bounds at every
// pixel, so a difference points at the kernel's clipping, stepping or row code.
TEST_P(ZeBlitDifferentialTest, MatchesPerPixelReference)
{
    const int32_t mode = GetParam();
    // Fixed per mode, so a failure repeats on the next run. The standard leaves the algorithm of
    // uniform_int_distribution open, so another standard library may draw other cases from the
    // same seed.
    const uint32_t seed = 0xB1700000u + static_cast<uint32_t>(mode);
    std::mt19937 random(seed);
    // Both bounds are inclusive. Every call advances the one generator, so adding or removing a
    // draw changes all later cases.
    auto in = [&random](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
    // The kernel follows iteration % 3 and the image width iteration % 4. As 3 and 4 share no
    // factor, all pairs occur: each kernel gets 80 calls, 20 of them wide. A count with period 3
    // for both would tie the wide images to one kernel.
    for (int iteration = 0; iteration < 240; ++iteration)
    {
        // Every fourth image is wide enough for the vector rows, their tails and odd starts.
        const bool wide = iteration % 4 == 3;
        const int32_t w = wide ? in(10, 45) : in(1, 9), h = in(1, 9);
        GuardedTarget fast(w, h), slow(w, h);
        const ZeRect clip = RandomiseAlike(fast, slow, random);
        GuardedSource source(wide ? in(8, 40) : in(1, 7), in(1, 7));
        source.Randomise(random);
        const ZeColor colour = RandomColour(random);
        // The corners are drawn independently, up to four pixels beyond each edge, so x2 may be
        // less than x1. Such a rectangle must draw nothing, and the reference loops then do not
        // run. Braces also fix the order of the four draws from left to right, which parentheses
        // would not.
        const ZeRect rect{in(-4, w + 3), in(-4, h + 3), in(-4, w + 3), in(-4, h + 3)};
        const ZePoint position{in(-5, source.width + 1), in(-5, source.height + 1)};
        // Passes on an alpha of 0 as well, without a shortcut, because Copy, Overlay and Average
        // can change the pixel even then.
        auto write = [&](int32_t x, int32_t y, uint32_t src, uint32_t a)
        {
            // This is also the bounds check for slow.At: the random rectangle reaches outside the
            // image, so the test has to come first.
            if (clip.Contains(x, y))
                slow.At(x, y) = ZeApplyBlendOp(mode, slow.At(x, y), src, a);
        };
        const char* what;
        switch (iteration % 3)
        {
        case 0:
        {
            what = "AlphaMask";
            std::vector<uint8_t> bytes(static_cast<size_t>(source.width * source.height));
            // One byte in four is forced to 0 or 255. Drawn evenly, these two ends would come up
            // only twice in 256 bytes, and runs of them hardly ever.
            for (uint8_t& b : bytes)
                b = static_cast<uint8_t>(in(0, 3) == 0 ? 255 * in(0, 1) : in(0, 255));
            ZeBlendKernels::AlphaMask(mode, fast.target, rect,
                                      ZeKernelMask::Whole(bytes.data(), source.width, source.height), position, colour);
            for (int32_t y = rect.y1; y <= rect.y2; ++y)
                for (int32_t x = rect.x1; x <= rect.x2; ++x)
                {
                    const int32_t mx = position.x + x - rect.x1, my = position.y + y - rect.y1;
                    if (mx >= 0 && my >= 0 && mx < source.width && my < source.height)
                        write(x, y, colour.ToUInt32(),
                              ZeCoverageAlpha(colour.a, bytes[static_cast<size_t>(my * source.width + mx)]));
                }
            break;
        }
        case 1:
            what = "BitBlt";
            ZeBlendKernels::BitBlt(mode, fast.target, rect, source.view, position, colour);
            for (int32_t y = rect.y1; y <= rect.y2; ++y)
                for (int32_t x = rect.x1; x <= rect.x2; ++x)
                {
                    const int32_t sx = position.x + x - rect.x1, sy = position.y + y - rect.y1;
                    // The clip is tested here and not left to write, because the Copy branch
                    // stores into slow directly.
                    if (sx < 0 || sy < 0 || sx >= source.width || sy >= source.height || !clip.Contains(x, y))
                        continue;
                    const uint32_t p = source.At(sx, sy);
                    // Only BitBlt has this exception. In AlphaMask and PatBlt, Copy goes through
                    // ZeApplyBlendOp with the combined alpha like any other mode.
                    if (mode == static_cast<int32_t>(BlendMode::Copy))
                        slow.At(x, y) = p; // all four bytes, whatever the alpha
                    else
                        write(x, y, p, ZeBlitAlpha(p >> 24, colour.a));
                }
            break;
        default:
        {
            what = "PatBlt";
            // The ranges allow tiles that are reversed, empty or partly outside the source, not
            // just valid ones.
            const ZeRect tile{in(-2, source.width), in(-2, source.height), in(-1, source.width + 1),
                              in(-1, source.height + 1)};
            const int32_t ox = in(-20, 20), oy = in(-20, 20);
            ZeBlendKernels::PatBlt(mode, fast.target, rect, source.view, tile, colour, ox, oy);
            // The tile is cut to the source first and repeats with the size that is left; the
            // phase below depends on this order.
            const ZeRect cut{std::max(tile.x1, 0), std::max(tile.y1, 0), std::min(tile.x2, source.width - 1),
                             std::min(tile.y2, source.height - 1)};
            // Has to come before the remainders, which would divide by zero for a cut width or
            // height of 0. The break leaves only the switch, so the comparison still runs and
            // demands that the kernel drew nothing.
            if (cut.IsEmpty())
                break;
            for (int32_t y = rect.y1; y <= rect.y2; ++y)
                for (int32_t x = rect.x1; x <= rect.x2; ++x)
                {
                    // In C++ the remainder takes the sign of the dividend, so the width is added
                    // and the remainder taken again. With x = 0, ox = 1 and width 3: -1 % 3 = -1,
                    // then 2, then 2 % 3 = 2.
                    const int32_t tx = ((x - ox) % cut.GetWidth() + cut.GetWidth()) % cut.GetWidth();
                    const int32_t ty = ((y - oy) % cut.GetHeight() + cut.GetHeight()) % cut.GetHeight();
                    const uint32_t p = source.At(cut.x1 + tx, cut.y1 + ty);
                    write(x, y, p, ZeBlitAlpha(p >> 24, colour.a));
                }
            break;
        }
        }
        // Checked before the pixels, since a write outside the image would not show in the
        // comparison below.
        ASSERT_TRUE(fast.GuardIntact()) << "seed " << seed << ", iteration " << iteration << ", " << what;
        // FAIL returns from the test at the first difference, so one bad call gives one message
        // and not one for every pixel.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (fast.At(x, y) != slow.At(x, y))
                    FAIL() << "seed " << seed << ", iteration " << iteration << ", " << what << " (" << rect.x1 << ", "
                           << rect.y1 << ", " << rect.x2 << ", " << rect.y2 << ") from (" << position.x << ", "
                           << position.y << ") on " << w << "x" << h << ": first difference at (" << x << ", " << y
                           << "): " << Bytes(fast.At(x, y)) << ", expected " << Bytes(slow.At(x, y));
    }
}

// Range excludes its end, hence the + 1 to include the last mode. The name table is indexed by the
// mode itself, from 1. GoogleTest needs these names to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(AllModes, ZeBlitDifferentialTest, testing::Range(1, kBlendModeCount + 1),
                         [](const testing::TestParamInfo<int32_t>& info) { return kBlendModeNames[info.param]; });
