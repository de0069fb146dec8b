// Tests of pixel sampling: bilinear with 8-bit weights, Catmull-Rom bicubic and the byte-plane sampler.
#include "ZeGraphicsTestSupport.h"
#include "graphics/ZeBitmap.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using ze::test::MakeBitmap;

namespace
{

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Transparent black and an opaque orange, side by side or one above the other.
constexpr uint32_t kP = 0x00000000u;
constexpr uint32_t kQ = 0xFFC86432u;

ZeBitmap SamplingNinePixels()
{
    return MakeBitmap(3, 3,
                      {0xFF000001u, 0xFF000002u, 0xFF000003u, 0x80000004u, 0x00000005u, 0x7F000006u, 0xFF102030u,
                       0x01405060u, 0xFFA0B0C0u});
}

} // namespace

TEST(ZeSamplingTest, BilinearAtIntegerPointsIsThePixel)
{
    const ZeBitmap bitmap = SamplingNinePixels();
    for (int32_t y = 0; y < 3; ++y)
    {
        for (int32_t x = 0; x < 3; ++x)
        {
            SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
            EXPECT_EQ(bitmap.SampleBilinear(static_cast<float>(x), static_cast<float>(y)), bitmap.GetPixel(x, y));
            EXPECT_EQ(bitmap.SampleBicubic(static_cast<float>(x), static_cast<float>(y)), bitmap.GetPixel(x, y));
        }
    }
}

TEST(ZeSamplingTest, BilinearWeightsAndRounding)
{
    // Per channel (Q * w + P * (255 - w)) >> 8 with w = rint(fraction * 255), ties to even.
    struct Case
    {
        const char* name;
        float fraction;
        uint32_t expected;
    };
    const Case cases[] = {
        {"start", 0.0f, kP},
        {"end: weight 255 is exact", 1.0f, kQ},
        {"quarter: weight 64", 0.25f, 0x3F32190Cu},
        {"half: 127.5 rounds to even 128", 0.5f, 0x7F643219u},
        {"2.5 rounds to even 2, not 3", 0x1.414142p-7f, 0x01010000u},
        {"254.745 rounds to 255", 0.999f, kQ},
        {"weight 254", 0.998f, 0xFDC66331u},
    };
    const ZeBitmap row = MakeBitmap(2, 1, {kP, kQ});
    const ZeBitmap column = MakeBitmap(1, 2, {kP, kQ});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(row.SampleBilinear(c.fraction, 0.0f).ToUInt32(), c.expected);
        EXPECT_EQ(column.SampleBilinear(0.0f, c.fraction).ToUInt32(), c.expected);
    }
}

TEST(ZeSamplingTest, BilinearHalfwayBetweenWhiteAndBlackDarkens)
{
    // (0 * 128 + 255 * 127) >> 8 = 126 per colour channel, (255 * 128 + 255 * 127) >> 8 = 254 alpha.
    const ZeBitmap row = MakeBitmap(2, 1, {0xFFFFFFFFu, 0xFF000000u});
    EXPECT_EQ(row.SampleBilinear(0.5f, 0.0f), ZeColor::FromRGBA(126, 126, 126, 254));

    // Both directions: top 0xFE7E7E7E, bottom 0xFE7F7F7F, then (127*128 + 126*127) >> 8 = 126 and
    // (254*128 + 254*127) >> 8 = 253.
    const ZeBitmap checker = MakeBitmap(2, 2, {0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFFFFFFFFu});
    EXPECT_EQ(checker.SampleBilinear(0.5f, 0.5f).ToUInt32(), 0xFD7E7E7Eu);
}

TEST(ZeSamplingTest, BilinearOnThinBitmapsBlendsOneWayOnly)
{
    const ZeBitmap single = MakeBitmap(1, 1, {0x80402010u});
    EXPECT_EQ(single.SampleBilinear(0.0f, 0.0f).ToUInt32(), 0x80402010u);
    EXPECT_EQ(single.SampleBicubic(0.0f, 0.0f).ToUInt32(), 0x80402010u);

    // One pixel wide: x has no effect; one pixel high: y has no effect.
    const ZeBitmap column = MakeBitmap(1, 2, {kP, kQ});
    EXPECT_EQ(column.SampleBilinear(0.7f, 0.5f).ToUInt32(), 0x7F643219u);
    const ZeBitmap row = MakeBitmap(2, 1, {kP, kQ});
    EXPECT_EQ(row.SampleBilinear(0.5f, 0.7f).ToUInt32(), 0x7F643219u);
}

TEST(ZeSamplingTest, SamplesOutsideTheBitmapStayInside)
{
    // The callers keep points inside; a point outside is clamped to the nearest edge rather than read
    // out of bounds or turned into a weight above 255.
    struct Case
    {
        const char* name;
        float x, y;
        int32_t px, py; // the pixel the sample must equal
    };
    const Case cases[] = {
        {"left", -3.0f, 1.0f, 0, 1},
        {"just left", -0.4f, 0.0f, 0, 0},
        {"right", 10.0f, 1.0f, 2, 1},
        {"below right", 2.5f, 2.5f, 2, 2},
        {"far away", 1e30f, -1e30f, 2, 0},
        {"not a number", kNaN, kNaN, 0, 0},
        {"infinity", std::numeric_limits<float>::infinity(), 1.0f, 2, 1},
    };
    const ZeBitmap bitmap = SamplingNinePixels();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bitmap.SampleBilinear(c.x, c.y), bitmap.GetPixel(c.px, c.py));
    }
    // Bicubic clamps its neighbours to the edge; far outside it is the edge pixel too.
    EXPECT_EQ(bitmap.SampleBicubic(1e30f, -1e30f), bitmap.GetPixel(2, 0));
    EXPECT_EQ(bitmap.SampleBicubic(-7.0f, 40.0f), bitmap.GetPixel(0, 2));
    EXPECT_EQ(bitmap.SampleBicubic(kNaN, kNaN), bitmap.GetPixel(0, 0));
}

TEST(ZeSamplingTest, EmptyAndPaletteBitmaps)
{
    const ZeBitmap empty;
    EXPECT_EQ(empty.SampleBilinear(0.0f, 0.0f), ZeColor{});
    EXPECT_EQ(empty.SampleBicubic(0.5f, 0.5f), ZeColor{});

    // A palette-mode bitmap is sampled through its palette, never as 32-bit words of its index plane.
    ZeBitmap palette;
    palette.SetSizePalette(2, 1);
    palette.GetPalette()[7] = ZeColor::FromUInt32(kP);
    palette.GetPalette()[9] = ZeColor::FromUInt32(kQ);
    palette.GetIndexPlane()[0] = 7;
    palette.GetIndexPlane()[1] = 9;
    EXPECT_EQ(palette.SampleBilinear(0.5f, 0.0f).ToUInt32(), 0x7F643219u);
    EXPECT_EQ(palette.SampleBicubic(1.0f, 0.0f).ToUInt32(), kQ);
}

TEST(ZeSamplingTest, BicubicValues)
{
    struct Case
    {
        const char* name;
        int32_t width;
        std::vector<uint32_t> row; // one row; alpha 255 everywhere
        float x;
        uint32_t expected;
    };
    const Case cases[] = {
        // P0 = P1 = 0, P2 = P3 = 255, t = 0.5: 63.75 + 95.625 - 31.875 = 127.5, truncated.
        {"half way up a step", 4, {0xFF000000u, 0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu}, 1.5f, 0xFF7F7F7Fu},
        // 272.9 next to the edge is clamped to 255, not wrapped.
        {"overshoot clamps to 255",
         5,
         {0xFF000000u, 0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
         2.25f,
         0xFFFFFFFFu},
        // -17.9 is clamped to 0.
        {"undershoot clamps to 0",
         5,
         {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFF000000u},
         2.25f,
         0xFF000000u},
        // x = -0.5: column 0, the negative fraction taken as 0.
        {"negative fraction", 3, {0xFF0A0A0Au, 0xFFC8C8C8u, 0xFF000000u}, -0.5f, 0xFF0A0A0Au},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ZeBitmap row = MakeBitmap(c.width, 1, c.row);
        EXPECT_EQ(row.SampleBicubic(c.x, 0.0f).ToUInt32(), c.expected);
        // The same values down a column go through the vertical pass.
        const ZeBitmap column = MakeBitmap(1, c.width, c.row);
        EXPECT_EQ(column.SampleBicubic(0.0f, c.x).ToUInt32(), c.expected);
    }

    const ZeBitmap uniform = MakeBitmap(3, 3, std::vector<uint32_t>(9, 0x80402010u));
    const float points[][2] = {{0.3f, 1.7f}, {2.0f, 2.0f}, {-0.5f, 0.5f}, {1.5f, 0.25f}};
    for (const auto& p : points)
        EXPECT_EQ(uniform.SampleBicubic(p[0], p[1]).ToUInt32(), 0x80402010u);
}

TEST(ZeSamplingTest, BytePlaneBilinearTruncates)
{
    const uint8_t plane[4] = {0, 100, 200, 50};
    struct Case
    {
        const char* name;
        float x, y;
        int32_t expected;
    };
    const Case cases[] = {
        {"corner", 0.0f, 0.0f, 0},
        {"last corner", 1.0f, 1.0f, 50},
        {"top right", 1.0f, 0.0f, 100},
        // top trunc(0 + 0.5 * 100) = 50, bottom trunc(200 + 0.5 * -150) = 125, trunc(50 + 0.5 * 75) = 87.
        {"centre", 0.5f, 0.5f, 87},
        {"bottom edge", 0.5f, 1.0f, 125},
        {"a third", 0.3f, 0.0f, 30},
        {"outside left", -4.0f, -4.0f, 0},
        {"outside right", 9.0f, 9.0f, 50},
        {"not a number", kNaN, 1.0f, 200},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ze::detail::SampleBytesBilinear(plane, 2, 2, c.x, c.y), c.expected);
    }

    // 127.5 is truncated, not rounded.
    const uint8_t ramp[2] = {0, 255};
    EXPECT_EQ(ze::detail::SampleBytesBilinear(ramp, 2, 1, 0.5f, 0.0f), 127);
    // One pixel wide: only the vertical blend.
    const uint8_t column[2] = {10, 30};
    EXPECT_EQ(ze::detail::SampleBytesBilinear(column, 1, 2, 0.0f, 0.5f), 20);
    EXPECT_EQ(ze::detail::SampleBytesBilinear(column, 1, 2, 5.0f, 0.5f), 20);
    EXPECT_EQ(ze::detail::SampleBytesBilinear(column, 0, 0, 0.0f, 0.0f), 0);
    EXPECT_EQ(ze::detail::SampleBytesBilinear(nullptr, 2, 2, 0.0f, 0.0f), 0);
}
