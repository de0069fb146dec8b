// Tests of the Overlay rule, the overlay blit, tile and stretch kernels, aligned and nine-slice processing.
#include "core/ZeException.h"
#include "graphics/ZeBitmap.h"
#include "graphics/ZeOverlayOp.h"
#include "graphics/ZeStretchClip_Internal.h"
#include "tests/graphics/ZeGraphicsTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using ze::test::MakeBitmap;
using ze::test::Words;

namespace
{

constexpr ZeOverlayOp kOpaque = ZeOverlayOp::WithOpacity(255);

// Distinct opaque pixels.
constexpr uint32_t A = 0xFF0000AA, B = 0xFF0000BB, C = 0xFF0000CC, D = 0xFF0000DD, E = 0xFF0000EE, F = 0xFF0000FF,
                   G = 0xFF000011, H = 0xFF000022, I = 0xFF000033;

ZeBitmap NineSliceTransparent(int32_t width, int32_t height)
{
    ZeBitmap bitmap(width, height);
    bitmap.Fill(ZeColor{});
    bitmap.ClearModified();
    return bitmap;
}

} // namespace

TEST(ZeNineSliceTest, OverlayRule)
{
    struct Case
    {
        const char* name;
        uint32_t target, source;
        uint8_t opacity;
        uint32_t expected;
    };
    const Case cases[] = {
        {"opaque on empty copies", 0x00123456, 0xFF102030, 255, 0xFF102030},
        {"opaque on opaque replaces", 0xFF123456, 0xFF102030, 255, 0xFF102030},
        // a = (128 x 255) >> 8 = 127; alpha min(255, 327); (S x 127 + T x 128) >> 8.
        {"half source on 200", 0xC8000000, 0x7FFF8040, 255, 0xFF7E3F1F},
        // Empty target takes the colour with the scaled alpha: ((255 + 1) x 64) >> 8 = 64.
        {"opacity 64 on empty", 0x00FFFFFF, 0xFF102030, 64, 0x40102030},
        // Transparent source on a coloured target: a = (1 x 255) >> 8 = 0, nothing changes.
        {"transparent source", 0x80123456, 0x00FFFFFF, 255, 0x80123456},
        // Opacity 0: a = 0 also for an opaque source.
        {"opacity 0", 0x80123456, 0xFFFFFFFF, 0, 0x80123456},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap target = MakeBitmap(1, 1, {c.target});
        ZeOverlayOp::Apply(ZeOverlayOp::WithOpacity(c.opacity), target, 0, 0, c.source);
        EXPECT_EQ(Words(target)[0], c.expected);
    }
}

TEST(ZeNineSliceTest, OverlayBlitClipsToTargetAndSource)
{
    const ZeBitmap source = MakeBitmap(2, 2, {A, B, C, D});
    struct Case
    {
        const char* name;
        ZeRect destination;
        int32_t sx, sy;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {"inside", {1, 1, 2, 2}, 0, 0, {0, 0, 0, 0, A, B, 0, C, D}},
        {"left and above", {-1, -1, 0, 0}, 0, 0, {D, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"past the source", {0, 0, 2, 2}, 1, 1, {D, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"negative source", {0, 0, 2, 0}, -1, 0, {0, A, B, 0, 0, 0, 0, 0, 0}},
        {"far away", {1000000, 5, 2000000, 9}, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap target = NineSliceTransparent(3, 3);
        ZeBitmap::OverlayBlit(target, c.destination, source, c.sx, c.sy, kOpaque);
        EXPECT_EQ(Words(target), c.expected);
    }
}

TEST(ZeNineSliceTest, TilesAreAnchoredAtTheTargetOrigin)
{
    const ZeBitmap source = MakeBitmap(4, 1, {D, A, B, C});
    struct Case
    {
        const char* name;
        ZeRect sourceRect;
        int32_t offsetX;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        // 5 mod 3 = 2: the first tiled pixel is source column 1 + 2.
        {"offset 0", {1, 0, 3, 0}, 0, {0, 0, 0, 0, 0, C, A, B}},
        {"offset 1", {1, 0, 3, 0}, 1, {0, 0, 0, 0, 0, B, C, A}},
        {"negative offset", {1, 0, 3, 0}, -7, {0, 0, 0, 0, 0, A, B, C}},
        // A source rectangle reaching past the source is cut to it: columns 2..3.
        {"past the source", {2, 0, 9, 0}, 0, {0, 0, 0, 0, 0, C, B, C}},
        {"empty source rectangle", {2, 0, 1, 0}, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap target = NineSliceTransparent(8, 1);
        ZeBitmap::OverlayTile(target, ZeRect{5, 0, 20, 0}, source, c.sourceRect, kOpaque, c.offsetX, 0);
        EXPECT_EQ(Words(target), c.expected);
    }
}

TEST(ZeNineSliceTest, StretchSamplesAndClips)
{
    const uint32_t black = 0xFF000000, white = 0xFFFFFFFF;
    const ZeBitmap source = MakeBitmap(2, 1, {black, white});
    const ZeBitmap tall = MakeBitmap(2, 2, {black, white, black, white});
    struct Case
    {
        const char* name;
        const ZeBitmap* source;
        ZeRect destination;
        float sx1, sx2;
        int32_t filter;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {"nearest", &source, {0, 0, 3, 0}, 0.0f, 1.0f, 0, {black, black, white, white}},
        // One row: nearest whatever the filter.
        {"one row", &source, {0, 0, 3, 0}, 0.0f, 1.0f, 1, {black, black, white, white}},
        // Weights rint(255 / 3) = 85 and 170: (255 x 85) >> 8 = 84, (255 x 170) >> 8 = 169; the alpha,
        // 255 in all four pixels of the cell, stays 255 (an opaque image stays opaque when stretched).
        {"bilinear", &tall, {0, 0, 3, 0}, 0.0f, 1.0f, 1, {black, 0xFF545454, 0xFFA9A9A9, white}},
        {"starts left of the clip", &source, {-2, 0, 1, 0}, 0.0f, 1.0f, 0, {white, white, 0, 0}},
        {"negative source start", &source, {0, 0, 3, 0}, -2.0f, 1.0f, 0, {0, 0, black, white}},
        {"source end past the source", &source, {0, 0, 3, 0}, 0.0f, 3.0f, 0, {black, white, 0, 0}},
        {"reversed", &source, {0, 0, 3, 0}, 1.0f, 0.0f, 0, {0, 0, 0, 0}},
        {"past the target", &source, {2, 0, 9, 0}, 0.0f, 1.0f, 0, {0, 0, black, black}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap target = NineSliceTransparent(4, 1);
        ZeBitmap::OverlayStretch(target, c.destination, *c.source, c.sx1, 0.0f, c.sx2, 0.0f, kOpaque, c.filter);
        EXPECT_EQ(Words(target), c.expected);
    }
}

TEST(ZeNineSliceTest, StretchOneAxisTileTheOther)
{
    // 2 x 3 source, rows A B / C D / E F. Horizontal 1:1 (steps of 1 land on the columns), rows
    // tiled from the destination's top (-1) before clipping: row y takes (y + 1) mod 3.
    const ZeBitmap source = MakeBitmap(2, 3, {A, B, C, D, E, F});
    ZeBitmap target = NineSliceTransparent(2, 4);
    ZeBitmap::OverlayStretchH(target, ZeRect{0, -1, 1, 5}, source, 0.0f, 0, 1.0f, 2, kOpaque);
    EXPECT_EQ(Words(target), (std::vector<uint32_t>{C, D, E, F, A, B, C, D}));

    // Rows past the source are cut: rows 1..2 only.
    ZeBitmap cut = NineSliceTransparent(2, 3);
    ZeBitmap::OverlayStretchH(cut, ZeRect{0, 0, 1, 2}, source, 0.0f, 1, 1.0f, 9, kOpaque);
    EXPECT_EQ(Words(cut), (std::vector<uint32_t>{C, D, E, F, C, D}));

    // Vertical stretch of the same height copies rows 1:1; columns tile from the left edge (-1).
    ZeBitmap columns = NineSliceTransparent(3, 3);
    ZeBitmap::OverlayStretchV(columns, ZeRect{-1, 0, 5, 2}, source, 0, 0.0f, 1, 2.0f, kOpaque);
    EXPECT_EQ(Words(columns), (std::vector<uint32_t>{B, A, B, D, C, D, F, E, F}));
}

TEST(ZeNineSliceTest, AlignedModes)
{
    const ZeBitmap source = MakeBitmap(2, 2, {A, B, C, D});
    // Mode 1 with the destination as high as the source: columns repeat, rows 1:1.
    ZeBitmap target = NineSliceTransparent(3, 2);
    ZeBitmap::ProcessAligned(target, ZeRect{0, 0, 2, 1}, source, ZeRect{0, 0, 1, 1}, 1, kOpaque);
    EXPECT_EQ(Words(target), (std::vector<uint32_t>{A, B, A, C, D, C}));

    for (uint8_t mode = 4; mode <= 7; ++mode)
    {
        ZeBitmap untouched = NineSliceTransparent(3, 2);
        ZeBitmap::ProcessAligned(untouched, ZeRect{0, 0, 2, 1}, source, ZeRect{0, 0, 1, 1}, mode, kOpaque);
        EXPECT_EQ(Words(untouched), std::vector<uint32_t>(6, 0));
    }
    try
    {
        ZeBitmap::ProcessAligned(target, ZeRect{0, 0, 2, 1}, source, ZeRect{0, 0, 1, 1}, 8, kOpaque);
        ADD_FAILURE() << "mode 8 accepted";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage(), ZeString("Invalid bitmap alignment flags specified for processing."));
        EXPECT_EQ(e.GetCode(), 0);
    }
}

TEST(ZeNineSliceTest, NineSlices)
{
    // 3 x 3 source: corners A C G I, edges B D F H, centre E.
    const ZeBitmap source = MakeBitmap(3, 3, {A, B, C, D, E, F, G, H, I});
    const ZeRect whole{0, 0, 2, 2};
    const std::vector<uint32_t> expected = {
        A, B, B, B, C, //
        D, E, E, E, F, //
        D, E, E, E, F, //
        D, E, E, E, F, //
        G, H, H, H, I,
    };
    for (uint8_t mode : {0, 3})
    {
        SCOPED_TRACE(static_cast<int>(mode));
        ZeBitmap target = NineSliceTransparent(5, 5);
        ZeBitmap::ProcessNineSlice(target, ZeRect{0, 0, 4, 4}, source, whole, 1, 1, kOpaque, mode, mode, mode);
        EXPECT_EQ(Words(target), expected);
    }

    // Same size: one blit, corner sizes and modes ignored (even an invalid mode).
    ZeBitmap same = NineSliceTransparent(3, 3);
    ZeBitmap::ProcessNineSlice(same, whole, source, whole, 5, 5, kOpaque, 8, 8, 8);
    EXPECT_EQ(Words(same), Words(source));

    // Corner size 0 x 0: the whole source by the centre mode (tile).
    ZeBitmap centre = NineSliceTransparent(4, 1);
    ZeBitmap::ProcessNineSlice(centre, ZeRect{0, 0, 3, 0}, source, ZeRect{0, 0, 2, 0}, 0, 0, kOpaque, 3, 8, 8);
    EXPECT_EQ(Words(centre), (std::vector<uint32_t>{A, B, C, A}));

    // An invalid centre mode raises after the edges and corners were drawn.
    ZeBitmap partial = NineSliceTransparent(5, 5);
    EXPECT_THROW(ZeBitmap::ProcessNineSlice(partial, ZeRect{0, 0, 4, 4}, source, whole, 1, 1, kOpaque, 9, 3, 3),
                 ZeException);
    EXPECT_EQ(Words(partial)[0], A);
    EXPECT_EQ(Words(partial)[12], 0u);

    // Destination partly outside a clipped target: only the clip rectangle is written.
    ZeBitmap clipped = NineSliceTransparent(5, 5);
    clipped.SetClipRect(1, 1, 3, 3);
    ZeBitmap::ProcessNineSlice(clipped, ZeRect{-3, -3, 7, 7}, source, whole, 1, 1, kOpaque, 0, 3, 3);
    const std::vector<uint32_t> words = Words(clipped);
    for (int32_t i = 0; i < 25; ++i)
    {
        const bool inside = i / 5 >= 1 && i / 5 <= 3 && i % 5 >= 1 && i % 5 <= 3;
        EXPECT_EQ(words[i] != 0, inside) << i;
    }
}

TEST(ZeNineSliceTest, EmptyAndPaletteImagesDrawNothing)
{
    ZeBitmap empty;
    ZeBitmap target = NineSliceTransparent(2, 2);
    ZeBitmap::OverlayBlit(target, ZeRect{0, 0, 1, 1}, empty, 0, 0, kOpaque);
    ZeBitmap::OverlayTile(target, ZeRect{0, 0, 1, 1}, empty, ZeRect{0, 0, 0, 0}, kOpaque, 0, 0);
    ZeBitmap::OverlayStretch(target, ZeRect{0, 0, 1, 1}, empty, 0.0f, 0.0f, 0.0f, 0.0f, kOpaque, 1);
    ZeBitmap::OverlayStretchH(target, ZeRect{0, 0, 1, 1}, empty, 0.0f, 0, 0.0f, 0, kOpaque);
    ZeBitmap::OverlayStretchV(target, ZeRect{0, 0, 1, 1}, empty, 0, 0.0f, 0, 0.0f, kOpaque);
    ZeBitmap::ProcessNineSlice(target, ZeRect{0, 0, 1, 1}, empty, ZeRect{0, 0, 3, 3}, 1, 1, kOpaque, 0, 0, 0);
    EXPECT_EQ(Words(target), std::vector<uint32_t>(4, 0));
    EXPECT_FALSE(target.IsModified());

    const ZeBitmap source = MakeBitmap(1, 1, {A});
    ZeBitmap::OverlayBlit(empty, ZeRect{0, 0, 1, 1}, source, 0, 0, kOpaque);
    ZeBitmap::OverlayStretch(empty, ZeRect{0, 0, 1, 1}, source, 0.0f, 0.0f, 0.0f, 0.0f, kOpaque, 0);
    EXPECT_TRUE(empty.IsEmpty());
}

// Seeded random stretches on rows wider than one strip of samples, against the pixel-by-pixel rule:
// each pixel of the clipped span is the Overlay rule with SampleBilinear, SampleBicubic or the nearest
// pixel at its source point.
TEST(ZeNineSliceTest, WideStretchesMatchThePerPixelRule)
{
    std::mt19937 random(0x0E51u);
    auto in = [&random](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
    auto noisy = [&](ZeBitmap& bitmap)
    {
        for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
            for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
                bitmap.GetRow(y)[x] = static_cast<uint32_t>(random()) & (in(0, 3) ? ~0u : 0x00FFFFFFu);
    };
    for (int iteration = 0; iteration < 30; ++iteration)
    {
        ZeBitmap source(in(iteration % 6 == 5 ? 1 : 2, 40), in(2, 12));
        noisy(source);
        // Every tenth target is wider than the strips drawn side by side at once (2,048 columns).
        ZeBitmap fast(iteration % 10 == 9 ? in(2100, 4400) : in(250, 600), in(3, 9));
        noisy(fast);
        ZeBitmap slow(fast);
        const ZeRect destination{in(-20, 10), in(-2, 2), fast.GetWidth() + in(-10, 30), fast.GetHeight() + in(-3, 3)};
        const float sx1 = static_cast<float>(in(-4, 10)) * 0.25f, sx2 = sx1 + static_cast<float>(in(0, 170)) * 0.25f;
        const float sy1 = static_cast<float>(in(-2, 4)) * 0.25f, sy2 = sy1 + static_cast<float>(in(0, 50)) * 0.25f;
        const ZeOverlayOp op = ZeOverlayOp::WithOpacity(static_cast<uint8_t>(iteration % 3 == 0 ? 255 : in(0, 255)));
        const int32_t filter = iteration % 3;
        ZeBitmap::OverlayStretch(fast, destination, source, sx1, sy1, sx2, sy2, op, filter);

        ze::detail::StretchAxis xs{destination.x1, destination.x2, sx1, 0.0f};
        ze::detail::StretchAxis ys{destination.y1, destination.y2, sy1, 0.0f};
        const ZeRect& clip = slow.GetClipRect();
        if (ze::detail::ClipStretchAxis(xs, sx2, clip.x1, clip.x2, source.GetWidth()) &&
            ze::detail::ClipStretchAxis(ys, sy2, clip.y1, clip.y2, source.GetHeight()))
        {
            const bool nearest = filter == 0 || source.GetWidth() < 2 || source.GetHeight() < 2;
            for (int32_t j = 0; ys.d1 + j <= ys.d2; ++j)
            {
                const float y = ys.s1 + static_cast<float>(j) * ys.step;
                uint32_t* out = slow.GetRow(ys.d1 + j);
                for (int32_t x = xs.d1; x <= xs.d2; ++x)
                {
                    const float sx = xs.s1 + static_cast<float>(x - xs.d1) * xs.step;
                    const uint32_t sample =
                        nearest       ? source.GetRow(ze::detail::NearestIndex(
                                            y, source.GetHeight()))[ze::detail::NearestIndex(sx, source.GetWidth())]
                        : filter == 2 ? source.SampleBicubic(sx, y).ToUInt32()
                                      : source.SampleBilinear(sx, y).ToUInt32();
                    out[x] = ZeOverlayOp::Blend(out[x], sample, op.ScaleAlpha(sample));
                }
            }
        }
        for (int32_t y = 0; y < fast.GetHeight(); ++y)
            for (int32_t x = 0; x < fast.GetWidth(); ++x)
                ASSERT_EQ(fast.GetRow(y)[x], slow.GetRow(y)[x])
                    << "iteration " << iteration << " at (" << x << ", " << y << "), filter " << filter;
    }
}
