// Tests of the circle kernels: the outline and disc grids of small radii, clipping, the radii where single
// precision folds a step back, the mask form of the disc, and random circles in every mode against plain
// references written straight from the walk's rules.
#include "ZeShapeTestSupport.h"
#include "core/ZeRect.h"
#include "drawing/kernels/ZeBitmapBlender.h"
#include "drawing/kernels/ZeKernelMaskTarget.h"
#include "drawing/kernels/ZeShapeWalk_Internal.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace shapetest;

namespace
{
std::vector<Visit> WalkOutline(ZeRect clip, int32_t cx, int32_t cy, int32_t r)
{
    Recorder rec;
    ze::detail::WalkCircle(rec, clip, cx, cy, r);
    return rec.visits;
}

std::vector<Visit> WalkFilled(ZeRect clip, int32_t cx, int32_t cy, int32_t r)
{
    Recorder rec;
    ze::detail::WalkDisc(rec, clip, cx, cy, r);
    return rec.visits;
}

ZeRect Square(int32_t r)
{
    return {0, 0, 2 * r, 2 * r};
}

// ---- Slow references, 32-bit and single precision as the walk is defined ---------------------

std::vector<Visit> ReferenceOutline(const ZeRect& clip, int32_t cx, int32_t cy, int32_t r)
{
    std::vector<Visit> out;
    if (cx - r > clip.x2 || cx + r < clip.x1 || cy - r > clip.y2 || cy + r < clip.y1)
        return out;
    auto plot = [&](int32_t x, int32_t y, int32_t c)
    {
        if (x >= clip.x1 && x <= clip.x2 && y >= clip.y1 && y <= clip.y2)
            out.push_back({x, y, c});
    };
    plot(cx, cy + r, 255), plot(cx, cy - r, 255), plot(cx + r, cy, 255), plot(cx - r, cy, 255);
    if (r == 0)
        return out;
    int32_t w = 1, u, c;
    auto step = [&]
    {
        const float t = std::sqrt(static_cast<float>(r * r - w * w));
        u = static_cast<int32_t>(t + 1.0f);
        const float v = std::fabs(static_cast<float>(u) - t);
        c = static_cast<int32_t>(std::fma(-v, 255.0f, 255.0f));
    };
    step();
    const int sx[4] = {1, 1, -1, -1}, sy[4] = {1, -1, 1, -1};
    while (u > w + 1)
    {
        for (int k = 0; k < 4; ++k)
            plot(cx + sx[k] * w, cy + sy[k] * u, c);
        for (int k = 0; k < 4; ++k)
            plot(cx + sx[k] * u, cy + sy[k] * w, c);
        for (int k = 0; k < 4; ++k)
            plot(cx + sx[k] * w, cy + sy[k] * (u - 1), 255 - c);
        for (int k = 0; k < 4; ++k)
            plot(cx + sx[k] * (u - 1), cy + sy[k] * w, 255 - c);
        ++w;
        step();
    }
    for (int k = 0; k < 4; ++k)
        plot(cx + sx[k] * w, cy + sy[k] * u, c);
    if (u - 1 >= w)
    {
        for (int k = 0; k < 4; ++k)
            plot(cx + sx[k] * u, cy + sy[k] * w, c);
        for (int k = 0; k < 4; ++k)
            plot(cx + sx[k] * w, cy + sy[k] * w, 255 - c);
    }
    return out;
}

std::vector<Visit> ReferenceDisc(const ZeRect& clip, int32_t cx, int32_t cy, int32_t r)
{
    std::vector<Visit> out;
    if (cx - r > clip.x2 || cx + r < clip.x1 || cy - r > clip.y2 || cy + r < clip.y1)
        return out;
    const int32_t first = std::max(-r, clip.y1 - cy), last = std::min(r, clip.y2 - cy);
    auto coverage = [&](int32_t i, int32_t j)
    {
        const float d = std::sqrt(static_cast<float>(i * i + j * j));
        const float c = std::clamp((static_cast<float>(r) - d) + 1.0f, 0.0f, 1.0f);
        return static_cast<int32_t>(std::nearbyint(c * 255.0f));
    };
    for (int32_t i = first; i <= last; ++i)
    {
        const double t = static_cast<double>(static_cast<float>(std::abs(i))) - 0.5;
        const double q = std::fma(-t, t, static_cast<double>(r * r));
        if (q < 0)
            continue;
        const int32_t h = static_cast<int32_t>(std::sqrt(static_cast<float>(q)) + 0.5f);
        const int32_t j0 = std::max(-h, clip.x1 - cx), j1 = std::min(h, clip.x2 - cx);
        const bool full = i == last || (i == first && first < 0);
        for (int32_t j = j0; j <= j1; ++j)
            out.push_back({cx + j, cy + i, full || j == j0 || j == j1 ? coverage(i, j) : 255});
    }
    return out;
}

std::vector<Visit> Sorted(std::vector<Visit> v)
{
    std::sort(v.begin(), v.end(),
              [](const Visit& a, const Visit& b) {
                  return a.y != b.y ? a.y < b.y : a.x != b.x ? a.x < b.x : a.c < b.c;
              });
    return v;
}
} // namespace

// ---- Outline ----------------------------------------------------------------------------------

TEST(ZeCircleKernelsTest, OutlineGridsOfSmallRadii)
{
    struct Case
    {
        int32_t r;
        const char* grid;
    };
    const Case cases[] = {
        {1, "0 255 0 / 255 - 255 / 0 255 0"},
        {2, "- 186 255 186 - / 186 69 - 69 186 / 255 - - - 255 / 186 69 - 69 186 / - 186 255 186 -"},
        {3, "- 60 211 255 211 60 - / 60 195 44 - 44 195 60 / 211 44 - - - 44 211 / 255 - - - - - 255 / "
            "211 44 - - - 44 211 / 60 195 44 - 44 195 60 / - 60 211 255 211 60 -"},
        {4, "- - 118 222 255 222 118 - - / - 164 137 33 - 33 137 164 - / 118 137 - - - - - 137 118 / "
            "222 33 - - - - - 33 222 / 255 - - - - - - - 255 / 222 33 - - - - - 33 222 / "
            "118 137 - - - - - 137 118 / - 164 137 33 - 33 137 164 - / - - 118 222 255 222 118 - -"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.r);
        const std::vector<Visit> visits = WalkOutline(Square(c.r), c.r, c.r, c.r);
        EXPECT_EQ(Grid(visits, 0, 0, 2 * c.r, 2 * c.r), c.grid);
    }
    const std::string five = Grid(WalkOutline(Square(5), 5, 5, 5), 0, 0, 10, 2);
    EXPECT_EQ(five, "- - 0 148 229 255 229 148 0 - - / - 0 255 107 26 - 26 107 255 0 - / "
                    "0 255 - - - - - - - 255 0");
    // Every pixel once, 8, 16, 32, 40 and 56 visits for radii 1 to 5.
    const size_t counts[] = {8, 16, 32, 40, 56};
    for (int32_t r = 1; r <= 5; ++r)
        EXPECT_EQ(WalkOutline(Square(r), r, r, r).size(), counts[r - 1]) << r;
}

TEST(ZeCircleKernelsTest, OutlineRadiusZeroClippingAndNegativeRadii)
{
    // Radius 0 blends the centre four times: Add of (10, 20, 30) on black gives (40, 80, 120).
    Canvas canvas(3, 3, 0xFF000000u);
    ZeBitmapBlender<BlendMode::Add>::Circle(canvas.target, ZePoint{1, 1}, 0, ZeColor::FromRGBA(30, 20, 10));
    EXPECT_EQ(canvas.pixels[4], 0xFF785028u);
    EXPECT_EQ(canvas.pixels[0], 0xFF000000u);
    EXPECT_TRUE(WalkOutline({0, 0, 2, 2}, 5, 1, 0).empty());

    EXPECT_EQ(Sorted(WalkOutline({0, 0, 9, 9}, 0, 0, 3)), Sorted({{0, 3, 255},
                                                                  {1, 3, 211},
                                                                  {2, 3, 60},
                                                                  {1, 2, 44},
                                                                  {2, 2, 195},
                                                                  {3, 0, 255},
                                                                  {3, 1, 211},
                                                                  {3, 2, 60},
                                                                  {2, 1, 44}}));
    EXPECT_TRUE(WalkOutline({0, 0, 9, 9}, -4, 5, 3).empty());

    EXPECT_EQ(Sorted(WalkOutline({0, 0, 20, 20}, 10, 10, -6)), Sorted(WalkOutline({0, 0, 20, 20}, 10, 10, 6)));
    EXPECT_TRUE(WalkOutline({0, 0, 20, 20}, 3, 10, -6).empty());
}

TEST(ZeCircleKernelsTest, OutlineLargeRadii)
{
    const ZeRect huge{0, 0, 200000, 200000};
    // From radius 4096 the first step lands one beyond the bounding square with coverage 0.
    const std::vector<Visit> big = WalkOutline(huge, 10000, 10000, 4096);
    EXPECT_EQ(big[4], (Visit{10001, 10000 + 4097, 0}));
    EXPECT_EQ(big[12], (Visit{10001, 10000 + 4096, 255}));
    // Radius 24765: single precision brings the last step back one pixel, so four pixels get
    // the pixel work twice, 255 and then 254.
    const int32_t c = 30000;
    const std::vector<Visit> fold = WalkOutline(huge, c, c, 24765);
    int32_t seen = 0;
    std::vector<int32_t> coverages;
    for (const Visit& v : fold)
        if (v.x == c + 17512 && v.y == c + 17511)
            ++seen, coverages.push_back(v.c);
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(coverages, (std::vector<int32_t>{255, 254}));
    // Radii past the 32-bit square still draw the same circle shape without overflow.
    const std::vector<Visit> wide = WalkOutline({0, 0, 99, 99}, 50 - 50000, 50, 50000);
    EXPECT_FALSE(wide.empty());
    for (const Visit& v : wide)
        ASSERT_TRUE(v.x >= 0 && v.x <= 99 && v.y >= 0 && v.y <= 99);
}

TEST(ZeCircleKernelsTest, ClippedOutlinesOfLargeRadiiMatchTheReference)
{
    // A small clip rectangle anywhere on a large circle: the pixels, in their order, are those of
    // the whole walk cut to the clip.
    std::mt19937 random(31);
    for (int n = 0; n < 300; ++n)
    {
        const int32_t r = RandomIn(random, 1, 40000);
        const double angle = RandomIn(random, 0, 3599) * 3.14159265358979 / 1800;
        const int32_t cx = 50000, cy = 50000;
        const int32_t px = cx + static_cast<int32_t>(r * std::cos(angle));
        const int32_t py = cy + static_cast<int32_t>(r * std::sin(angle));
        const ZeRect clip{px - RandomIn(random, 0, 20), py - RandomIn(random, 0, 20), px + RandomIn(random, 0, 20),
                          py + RandomIn(random, 0, 20)};
        ASSERT_EQ(WalkOutline(clip, cx, cy, r), ReferenceOutline(clip, cx, cy, r)) << "case " << n << ", radius " << r;
    }
}

TEST(ZeCircleKernelsTest, OutlinesOfHugeRadiiCostWhatTheyShow)
{
    // A circle of radius 2^31 - 2 whose lowest point lies on row 5 of a 24 x 20 target, drawn
    // in every mode at several places: the work follows the few pixels shown, not the radius.
    const int32_t r = INT32_MAX - 1;
    for (int32_t mode = 1; mode <= kBlendModeCount; ++mode)
        for (int32_t x : {-30, 3, 12, 40})
        {
            std::vector<uint32_t> pixels(24 * 20, 0xFF000000u);
            ZeBlendKernels::Circle(mode, ZeKernelTarget::Whole(pixels.data(), 24, 20), ZePoint{x, 5 - r}, r,
                                   ZeColor::FromRGBA(255, 255, 255, 255));
        }
    // Single precision places the pixels of so large a circle only roughly, as it always has: a
    // few rows around its lowest point.
    const std::vector<Visit> low = WalkOutline({0, 0, 23, 19}, 12, 5 - r, r);
    ASSERT_FALSE(low.empty());
    for (const Visit& v : low)
        EXPECT_TRUE(v.y >= 0 && v.y <= 19 && v.x >= 0 && v.x <= 23) << v.x << ", " << v.y;
    // The same circle's right side crossing a target far from its centre (single precision puts
    // it within a few hundred pixels of its exact place at this radius).
    const std::vector<Visit> side = WalkOutline({-1000, 0, 1000, 19}, 5 - r, 10, r);
    ASSERT_FALSE(side.empty());
    for (const Visit& v : side)
        EXPECT_TRUE(v.x >= -1000 && v.x <= 1000 && v.y >= 0 && v.y <= 19) << v.x << ", " << v.y;
}

// ---- Filled disc and its mask ----------------------------------------------------------------

TEST(ZeCircleKernelsTest, DiscGridsOfSmallRadii)
{
    struct Case
    {
        int32_t r;
        const char* grid;
    };
    const Case cases[] = {
        {1, "149 255 149 / 255 255 255 / 149 255 149"},
        {2, "- 195 255 195 - / 195 255 255 255 195 / 255 255 255 255 255 / 195 255 255 255 195 / - 195 255 195 -"},
        {3, "- 101 214 255 214 101 - / 101 255 255 255 255 255 101 / 214 255 255 255 255 255 214 / "
            "255 255 255 255 255 255 255 / 214 255 255 255 255 255 214 / 101 255 255 255 255 255 101 / "
            "- 101 214 255 214 101 -"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.r);
        const std::vector<Visit> visits = WalkFilled(Square(c.r), c.r, c.r, c.r);
        EXPECT_EQ(Grid(visits, 0, 0, 2 * c.r, 2 * c.r), c.grid);
        EXPECT_EQ(visits.size(), Sorted(visits).size());
    }
    // Radius 5: full rows at -5 and +5, end bytes of the middle rows.
    const std::vector<Visit> five = WalkFilled(Square(5), 5, 5, 5);
    EXPECT_EQ(Grid(five, 0, 0, 10, 0), "- - - 157 230 255 230 157 - - -");
    EXPECT_EQ(Grid(five, 0, 1, 10, 1), "- 88 255 255 255 255 255 255 255 88 -");
    EXPECT_EQ(Grid(five, 0, 2, 10, 2), "- 255 255 255 255 255 255 255 255 255 -");
    EXPECT_EQ(Grid(five, 0, 3, 10, 7).substr(0, 4), "157 ");
    // White over black at alpha 255: the corners of radius 1 become 148.
    Canvas canvas(3, 3, 0xFF000000u);
    ZeBitmapBlender<BlendMode::AlphaBlend>::FillCircle(canvas.target, ZePoint{1, 1}, 1,
                                                       ZeColor::FromRGBA(255, 255, 255));
    EXPECT_EQ(canvas.pixels[0], 0xFF949494u);
    EXPECT_EQ(canvas.pixels[1], 0xFFFFFFFFu);
}

TEST(ZeCircleKernelsTest, DiscMiddleRowsAndClippedRows)
{
    // Radius 8, row -7: the inner pixels at -4 and 4 take 255 though their own coverage is 239.
    EXPECT_EQ(Grid(WalkFilled(Square(8), 8, 8, 8), 2, 1, 14, 1), "- 101 255 255 255 255 255 255 255 255 255 101 -");
    EXPECT_EQ(ze::detail::DiscCoverage(8.0f, 7 * 7 + 4 * 4), 239);
    // Radius 100, row 99: a middle row unclipped, a full row when the clip ends there.
    const int32_t c = 100;
    const std::vector<Visit> open = WalkFilled({0, 0, 200, 200}, c, c, 100);
    EXPECT_EQ(Grid(open, c - 17, c + 99, c - 15, c + 99), "141 255 255");
    EXPECT_EQ(Grid(open, c + 15, c + 99, c + 17, c + 99), "255 255 141");
    const std::vector<Visit> cut = WalkFilled({0, 0, 200, c + 99}, c, c, 100);
    EXPECT_EQ(Grid(cut, c - 17, c + 99, c - 15, c + 99), "141 182 222");
    EXPECT_EQ(Grid(cut, c + 15, c + 99, c + 17, c + 99), "222 182 141");
    // Nothing for radius 0 or less, a missed clip rectangle or an inverted one.
    EXPECT_TRUE(WalkFilled({0, 0, 9, 9}, 5, 5, 0).empty());
    EXPECT_TRUE(WalkFilled({0, 0, 9, 9}, 5, 5, -3).empty());
    EXPECT_TRUE(WalkFilled({0, 0, 9, 9}, 15, 5, 3).empty());
    EXPECT_TRUE(WalkFilled({0, 5, 9, 4}, 5, 5, 3).empty());
    // A top cut makes the first row a full row only above the centre.
    EXPECT_EQ(Grid(WalkFilled({0, 5, 10, 10}, 5, 5, 5), 0, 5, 10, 5), "255 255 255 255 255 255 255 255 255 255 255");
}

TEST(ZeCircleKernelsTest, MaskHoldsTheDiscCoverage)
{
    std::vector<uint8_t> plane(9, 0);
    ZeKernelMaskTarget mask = ZeKernelMaskTarget::Whole(plane.data(), 3, 3);
    ZeMaskKernels::FillCircle(mask, ZePoint{1, 1}, 1, 255);
    EXPECT_EQ(plane, (std::vector<uint8_t>{149, 255, 149, 255, 255, 255, 149, 255, 149}));
    ZeMaskKernels::FillCircle(mask, ZePoint{1, 1}, 1, 128);
    EXPECT_EQ(plane, (std::vector<uint8_t>{75, 128, 75, 128, 128, 128, 75, 128, 75}));

    // A ring: radius 5 at alpha 255, then radius 2 at alpha 0.
    std::vector<uint8_t> ring(121, 0);
    ZeKernelMaskTarget ringMask = ZeKernelMaskTarget::Whole(ring.data(), 11, 11);
    ZeMaskKernels::FillCircle(ringMask, ZePoint{5, 5}, 5, 255);
    ZeMaskKernels::FillCircle(ringMask, ZePoint{5, 5}, 2, 0);
    EXPECT_EQ(std::vector<uint8_t>(ring.begin() + 55, ring.begin() + 66),
              (std::vector<uint8_t>{255, 255, 255, 0, 0, 0, 0, 0, 255, 255, 255}));
    EXPECT_EQ(std::vector<uint8_t>(ring.begin() + 33, ring.begin() + 44),
              (std::vector<uint8_t>{157, 255, 255, 255, 0, 0, 0, 255, 255, 255, 157}));

    // Radius 0 and an inverted clip rectangle write nothing.
    std::vector<uint8_t> untouched(25, 7);
    ZeKernelMaskTarget five = ZeKernelMaskTarget::Whole(untouched.data(), 5, 5);
    ZeMaskKernels::FillCircle(five, ZePoint{2, 2}, 0, 255);
    five.clip = {0, 3, 4, 2};
    ZeMaskKernels::FillCircle(five, ZePoint{2, 2}, 2, 255);
    EXPECT_EQ(untouched, std::vector<uint8_t>(25, 7));
}

// ---- Random circles in every mode against the references -----------------------------------------

TEST(ZeCircleKernelsTest, RandomCirclesMatchTheReferenceInEveryMode)
{
    for (int32_t mode = 1; mode <= kBlendModeCount; ++mode)
        for (uint32_t seed = 1; seed <= 10; ++seed)
        {
            std::mt19937 random(seed * 7919 + static_cast<uint32_t>(mode));
            Canvas canvas(64, 48, random);
            canvas.target.clip = RandomClip(random, 64, 48);
            const ZeColor colour = RandomColour(random);
            std::vector<uint32_t> want = canvas.pixels;
            for (int n = 0; n < 4; ++n)
            {
                const ZePoint centre{RandomIn(random, -20, 84), RandomIn(random, -20, 68)};
                const int32_t r = RandomIn(random, -2, 40);
                ZeBlendKernels::Circle(mode, canvas.target, centre, r, colour);
                Replay(mode, want, 64, canvas.target.clip, ReferenceOutline(canvas.target.clip, centre.x, centre.y, r),
                       colour);
                ZeBlendKernels::FillCircle(mode, canvas.target, centre, r, colour);
                Replay(mode, want, 64, canvas.target.clip, ReferenceDisc(canvas.target.clip, centre.x, centre.y, r),
                       colour);
            }
            const std::string diff = FirstDifference(canvas.pixels, want, 64);
            ASSERT_EQ(diff, "") << "mode " << kBlendModeNames[static_cast<size_t>(mode)] << ", seed " << seed;
        }
}

TEST(ZeCircleKernelsTest, RandomDiscMasksMatchTheReference)
{
    std::mt19937 random(4242);
    for (int n = 0; n < 200; ++n)
    {
        std::vector<uint8_t> plane(40 * 30, 3);
        ZeKernelMaskTarget mask = ZeKernelMaskTarget::Whole(plane.data(), 40, 30);
        mask.clip = RandomClip(random, 40, 30);
        const ZePoint centre{RandomIn(random, -10, 50), RandomIn(random, -10, 40)};
        const int32_t r = RandomIn(random, -1, 30);
        const uint8_t alpha = static_cast<uint8_t>(random());
        ZeMaskKernels::FillCircle(mask, centre, r, alpha);
        std::vector<uint8_t> want(40 * 30, 3);
        for (const Visit& v : ReferenceDisc(mask.clip, centre.x, centre.y, r))
            want[static_cast<size_t>(v.y * 40 + v.x)] = static_cast<uint8_t>(((alpha + 1) * v.c) >> 8);
        ASSERT_EQ(plane, want) << "case " << n;
    }
}
