// Tests of the per-pixel blend operations: worked examples per mode, the effective alpha, the op
// table, and every mode against a slow per-channel reference on seeded random pixels.
#include "drawing/kernels/ZeBlendOp.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace
{
// A pixel from bytes in memory order B, G, R, A (the order the examples use).
constexpr uint32_t Px(uint32_t b, uint32_t g, uint32_t r, uint32_t a)
{
    // Nothing is masked here, so each argument must lie in 0 to 255; a larger one would spill into
    // the next channel. Px(1, 2, 3, 4) gives 0x04030201.
    return a << 24 | r << 16 | g << 8 | b;
}

constexpr uint32_t Grey(uint32_t v, uint32_t a)
{
    return Px(v, v, v, a);
}

// The tests compare these texts rather than raw integers, so a failed expectation shows its
// channels by letter. The longest text has 28 characters, which fits the buffer with its
// terminator.
std::string BlendOpBytes(uint32_t p)
{
    char text[48];
    std::snprintf(text, sizeof text, "(B %u, G %u, R %u, A %u)", p & 255, (p >> 8) & 255, (p >> 16) & 255, p >> 24);
    return text;
}

// ---------------------------------------------------------------------------------------------
// The slow reference: each mode written per channel straight from its formula, with ints.
// ---------------------------------------------------------------------------------------------
struct Pixel
{
    // Ints let a formula go below 0 or above 255 on its way without wrapping; each formula has to
    // be back in the byte range before Join.
    int c[3]; // B, G, R
    int a;
};

Pixel Split(uint32_t p)
{
    return {{int(p & 255), int((p >> 8) & 255), int((p >> 16) & 255)}, int(p >> 24)};
}

// A channel below 0 or above 255 would corrupt its neighbours here, because Px only shifts and
// combines. That is why the reference clamps before it gets this far.
uint32_t Join(const Pixel& p)
{
    return Px(uint32_t(p.c[0]), uint32_t(p.c[1]), uint32_t(p.c[2]), uint32_t(p.a));
}

// The last step of most modes: x is the result at full strength, d the target channel and a the
// weight of x. With x 100, d 50 and a 128 it is (12800 + 6350) >> 8 = 74.
int Mix(int x, int d, int a)
{
    // The two weights add up to 255 but the shift divides by 256, so the formula alone would turn
    // an opaque 255 into 254. Full and zero alpha therefore return their operand directly. In
    // between the loss stays: 255 over 255 at 128 gives 254.
    if (a == 255)
        return x;
    if (a == 0)
        return d;
    return (x * a + (255 - a) * d) >> 8;
}

// The + 1 makes white neutral on both sides: d 255 gives 256 * s >> 8 = s, and s 255 gives d back.
// For s 128 and d 200 it is 201 * 128 >> 8 = 100.
int Modulate(int s, int d)
{
    return ((d + 1) * s) >> 8;
}

// Both inverses are multiplied and the product is inverted again. Taking 256 - d keeps the ends
// exact: s 0 returns d, and 255 on either side returns 255. For 100 and 100 it is 255 - (156 * 155
// >> 8) = 161.
int Screen(int s, int d)
{
    return 255 - (((256 - d) * (255 - s)) >> 8);
}

ZeColor ColorOf(const Pixel& p)
{
    ZeColor c;
    c.b = uint8_t(p.c[0]);
    c.g = uint8_t(p.c[1]);
    c.r = uint8_t(p.c[2]);
    c.a = uint8_t(p.a);
    return c;
}

// Modes 7 to 11: SetHSV with the chosen hue, saturation and value, then the mix step per channel.
Pixel HsvStep(Pixel d, const Pixel& s, int a, int mode)
{
    // The conversions are ZeColor's own, so the reference takes the rounding of ToHSV and SetHSV
    // as given and spells out only which component comes from which pixel. The worked examples pin
    // the resulting bytes.
    uint8_t hS, satS, vS, hD, satD, vD;
    ColorOf(s).ToHSV(hS, satS, vS);
    ColorOf(d).ToHSV(hD, satD, vD);
    // The largest target channel serves as the value in modes 8 and 9; the cast to a byte loses
    // nothing, since channels are 0 to 255.
    const int maxD = std::max({d.c[0], d.c[1], d.c[2]});
    ZeColor t = ColorOf(s);
    switch (mode)
    {
    // Hue from the source, saturation and value from the target: red over B 200, G 100, R 50 gives
    // B 50, G 50, R 200, with the same largest and smallest channel as before.
    case 7: t.SetHSV(hS, satD, vD); break;
    case 8: t.SetHSV(hS, satS, uint8_t(maxD)); break;
    // The saturations are multiplied as in Modulate. A fully saturated source leaves satD as it
    // is, so pure red gives the same result as in mode 7, while a grey source with saturation 0
    // turns the target grey.
    case 9: t.SetHSV(hS, uint8_t(((satS + 1) * satD) >> 8), uint8_t(maxD)); break;
    // From here on the target keeps its hue, and the source supplies only its saturation (mode 10)
    // or only its value (mode 11, which is what default stands for, as Reference passes 7 to 11).
    case 10: t.SetHSV(hD, satS, vD); break;
    default: t.SetHSV(hD, satD, vS); break;
    }
    // The order B, G, R must match Pixel::c, because both arrays are walked with one index. The
    // target's alpha is not touched.
    const int x[3] = {t.b, t.g, t.r};
    for (int i = 0; i < 3; ++i)
        d.c[i] = Mix(x[i], d.c[i], a);
    return d;
}

// Modes that need the whole pixel return early; the rest run channel by channel. The mode numbers
// are the values of BlendMode, so renumbering that enum means changing this function as well.
uint32_t Reference(int mode, uint32_t dstPixel, uint32_t srcPixel, int a)
{
    Pixel d = Split(dstPixel);
    const Pixel s = Split(srcPixel);
    if (mode >= 7 && mode <= 11)
        return Join(HsvStep(d, s, a, mode));
    // Mode 12 replaces the pixel and stores the effective alpha, even when that is 0. Modes 13 and
    // 17 do the same on a target of alpha 0, so its hidden colour does not leak into the result.
    // This has to come before the per-channel formulas, which would mix that colour in.
    if (mode == 12 || ((mode == 13 || mode == 17) && d.a == 0))
        return Join(Pixel{{s.c[0], s.c[1], s.c[2]}, a});
    // Modes 20 and 21 move the largest channel from v to n and scale the others by the same ratio,
    // which keeps the proportions between the channels apart from rounding. The alpha weakens the
    // shift itself, so there is no Mix.
    if (mode == 20 || mode == 21)
    {
        const int v = std::max({d.c[0], d.c[1], d.c[2]});
        const int vs = std::max({s.c[0], s.c[1], s.c[2]});
        int n;
        // White at 255 over 10, 20, 40 gives n = min(255, 255 + 40) = 255 and channels 63, 127,
        // 255. Darkening 100, 150, 200 with grey 128 gives n = 200 - 127 = 73 and channels 36, 54,
        // 73.
        if (mode == 20)
            n = std::min(255, ((a * (vs + 1)) >> 8) + v);
        else
            n = std::max(0, v - ((a * (256 - vs)) >> 8));
        // A black target has no ratio to keep, and dividing by v would fail, so every channel
        // becomes n: lightening turns black into grey. Grey 200 at alpha 100 gives 100 * 201 >> 8
        // = 78.
        for (int& c : d.c)
            c = v > 0 ? c * n / v : n;
        return Join(d);
    }
    for (int i = 0; i < 3; ++i)
    {
        const int sc = s.c[i];
        // A reference into d, so each case must finish reading the old channel before it assigns
        // the new one.
        int& dc = d.c[i];
        switch (mode)
        {
        case 1:
        case 13: dc = Mix(sc, dc, a); break;
        // Dark targets are multiplied and bright ones screened, both doubled. The halves meet at
        // the middle: source 200 gives 200 for target 127 as well as for 128. The dark half
        // doubles after the shift, so its results are even, such as 254 for white over 127.
        case 2: dc = Mix(dc < 128 ? Modulate(sc, dc) * 2 : 255 - (((512 - 2 * dc) * (255 - sc)) >> 8), dc, a); break;
        case 3: dc = Mix(Modulate(sc, dc), dc, a); break;
        case 4: dc = Mix(Screen(sc, dc), dc, a); break;
        // The target channel weighs screen against modulate: the brighter it is, the more screen.
        // Source 200 over 64 has modulate 50 and screen 214, so (214 * 64 + 191 * 50) >> 8 = 90.
        // At 0 and 255 one side is taken whole, since the shift would lose a step.
        case 5:
        {
            const int mo = Modulate(sc, dc), scr = Screen(sc, dc);
            dc = Mix(dc == 255 ? scr : dc == 0 ? mo : (scr * dc + (255 - dc) * mo) >> 8, dc, a);
            break;
        }
        // The same two terms with the weights swapped, so dark targets are screened and bright
        // ones multiplied: source 200 over 64 gives (214 * 191 + 64 * 50) >> 8 = 172.
        case 6:
        {
            const int mo = Modulate(sc, dc), scr = Screen(sc, dc);
            dc = Mix(dc == 0 ? scr : dc == 255 ? mo : (scr * (255 - dc) + dc * mo) >> 8, dc, a);
            break;
        }
        // The source colour plays no part here; only the alpha does.
        case 14: dc = Mix(255 - dc, dc, a); break;
        // The alpha scales the source before the sum, so no Mix follows. The sc + 1 makes alpha
        // 255 add exactly sc; at 128 a source of 100 adds 128 * 101 >> 8 = 50.
        case 15: dc = std::min(255, dc + ((a * (sc + 1)) >> 8)); break;
        case 16: dc = std::max(0, dc - ((a * (sc + 1)) >> 8)); break;
        case 17: dc = Mix((sc + dc) >> 1, dc, a); break;
        case 18: dc = Mix(std::min(sc, dc), dc, a); break;
        case 19: dc = Mix(std::max(sc, dc), dc, a); break;
        // A one-sided difference: a source darker than the target gives 0, not the distance
        // between them. 150 over 100 gives 50, but 50 over 200 gives 0.
        case 22: dc = Mix(std::max(0, sc - dc), dc, a); break;
        // Stretches the distance from 127, which itself stays put. The factor runs from 4335 / 255
        // = 17 for a black source down to 255 / 255 = 1 for white, so black moves 126 to 110 and
        // 128 to 144. The clamp is needed because the stretch easily leaves the byte range.
        case 23: dc = Mix(std::clamp(((4335 - 16 * sc) * (dc - 127)) / 255 + 127, 0, 255), dc, a); break;
        // Shrinks the distance from 127 by sc / 255, so no clamp is needed. The division cuts
        // toward zero: source 128 over 0 is -16256 / 255 = -63, giving 64, where a right shift or
        // a floor would round the other way.
        case 24: dc = Mix((sc * (dc - 127)) / 255 + 127, dc, a); break;
        case 25:
        {
            // k reaches 0 only for source 255 at alpha 255; the test avoids the division and sends
            // even black to 255. One step lower, at alpha 254, k is 1 and black stays 0. Source
            // 127 at 255 gives k 128 and turns 100 into 199.
            const int k = 255 - ((a * (sc + 1)) >> 8);
            dc = k == 0 ? 255 : std::min(255, (dc * 255) / k);
            break;
        }
        case 26:
        {
            // Everything up to e becomes 0 and the rest is stretched back over the full range.
            // Source 128 at 255 gives e 127, so 200 becomes 73 * 255 / 128 = 145. e is 255 only
            // for source 0 at alpha 255, where the divisor would be 0.
            const int e = (a * (256 - sc)) >> 8;
            dc = e == 255 || dc <= e ? 0 : ((dc - e) * 255) / (255 - e);
            break;
        }
        // A mode with no formula leaves the pixel as it was, alpha included.
        default: return dstPixel;
        }
    }
    // Among the modes that reach this point only 13 changes the alpha: 100 + 128 gives 228, and
    // 200 + 128 stops at 255. A target alpha of 0 has already returned above.
    if (mode == 13)
        d.a = std::min(255, d.a + a);
    return Join(d);
}

uint32_t Apply(BlendMode mode, uint32_t dst, uint32_t src, uint32_t a)
{
    return ZeApplyBlendOp(static_cast<int32_t>(mode), dst, src, a);
}

// ---------------------------------------------------------------------------------------------
// Worked examples.
// ---------------------------------------------------------------------------------------------
struct BlendOpCase
{
    const char* name;
    BlendMode mode;
    uint32_t colour; // only B, G, R are read
    uint32_t target;
    uint32_t alpha; // the effective alpha
    uint32_t expected;
};

// The trace puts the name of the row into a failure, and the expectations do not abort, so one
// wrong row does not hide the ones after it. The target goes before the colour in both calls, the
// reverse of their order in the struct.
void RunCases(const BlendOpCase* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const BlendOpCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const uint32_t got = Apply(c.mode, c.target, c.colour, c.alpha);
        EXPECT_EQ(BlendOpBytes(got), BlendOpBytes(c.expected));
        // The examples hold for the reference too, so the reference itself is checked.
        EXPECT_EQ(BlendOpBytes(Reference(int(c.mode), c.target, c.colour, int(c.alpha))), BlendOpBytes(c.expected));
    }
}

using M = BlendMode;
} // namespace

// A partial product is cut down: 254 at coverage 128 gives 127, and 200 at 149 gives 29800 >> 8 =
// 116. When either side is 255 the other must come through unchanged, which the plain shift would
// not do: 255 * 128 >> 8 is 127, yet 128 is expected.
TEST(ZeBlendOpTest, EffectiveAlpha)
{
    EXPECT_EQ(ZeBlitAlpha(255, 255), 255u);
    EXPECT_EQ(ZeBlitAlpha(127, 255), 127u);
    EXPECT_EQ(ZeBlitAlpha(0, 200), 0u);
    EXPECT_EQ(ZeCoverageAlpha(255, 255), 255u);
    EXPECT_EQ(ZeCoverageAlpha(255, 128), 128u);
    EXPECT_EQ(ZeCoverageAlpha(254, 128), 127u);
    EXPECT_EQ(ZeCoverageAlpha(200, 0), 0u);
    EXPECT_EQ(ZeCoverageAlpha(200, 149), 116u);
    EXPECT_EQ(ZeCoverageAlpha(255, 256), 0u) << "only the low byte of the coverage counts";
    EXPECT_EQ(ZeCoverageAlpha(255, 511), 255u);
    for (uint32_t a = 0; a < 256; ++a)
        ASSERT_EQ(ZeCoverageAlpha(a, 255), a) << "full coverage keeps the colour alpha";
}

// Fixed points at the start, the middle and the end of the list catch an inserted or removed mode,
// which would shift the numbers that Reference and the name table are indexed by. Index 0 has a
// name but is not a drawing mode.
TEST(ZeBlendOpTest, ModeListAndNames)
{
    EXPECT_STREQ(kBlendModeNames[0], "None");
    EXPECT_STREQ(kBlendModeNames[1], "AlphaBlend");
    EXPECT_STREQ(kBlendModeNames[12], "Copy");
    EXPECT_STREQ(kBlendModeNames[26], "DarkenByContrast");
    EXPECT_EQ(static_cast<int32_t>(BlendMode::ColorMulSaturation), 9);
    EXPECT_EQ(static_cast<int32_t>(BlendMode::Difference), 22);
    EXPECT_FALSE(IsDrawingBlendMode(0));
    EXPECT_FALSE(IsDrawingBlendMode(27));
    EXPECT_FALSE(IsDrawingBlendMode(-1));
}

// An opaque bright source over a target of alpha 0 makes any write visible, in the colour or in
// the alpha.
TEST(ZeBlendOpTest, ModeOutsideTheListKeepsTheTarget)
{
    for (int32_t mode : {0, -1, 27, 1000})
    {
        SCOPED_TRACE(mode);
        EXPECT_EQ(ZeApplyBlendOp(mode, Px(1, 2, 3, 0), Px(200, 200, 200, 255), 255), Px(1, 2, 3, 0));
    }
}

// Copy changes every target at alpha 0, whereas modes 13 and 17 do so only where the target's own
// alpha is 0. The alphas 128, 255 and 1 in the inner loop show that even a nearly clear target is
// kept.
TEST(ZeBlendOpTest, AlphaZeroChangesOnlyCopyOverlayAndAverage)
{
    const uint32_t colour = Px(10, 100, 200, 0);
    for (int32_t mode = 1; mode <= kBlendModeCount; ++mode)
    {
        SCOPED_TRACE(kBlendModeNames[mode]);
        for (uint32_t target : {Px(250, 100, 60, 128), Px(0, 0, 0, 255), Px(255, 255, 255, 1)})
        {
            const uint32_t expected = mode == 12 ? Px(10, 100, 200, 0) : target;
            EXPECT_EQ(BlendOpBytes(ZeApplyBlendOp(mode, target, colour, 0)), BlendOpBytes(expected));
        }
        // With target alpha 0 the replacing modes give the colour with alpha 0; the others must
        // leave even the hidden colour alone.
        const uint32_t clear = Px(250, 100, 60, 0);
        const bool replaces = mode == 12 || mode == 13 || mode == 17;
        EXPECT_EQ(BlendOpBytes(ZeApplyBlendOp(mode, clear, colour, 0)),
                  BlendOpBytes(replaces ? Px(10, 100, 200, 0) : clear));
    }
}

TEST(ZeBlendOpTest, AlphaBlendCopyAndOverlay)
{
    // The target alphas are mostly odd values such as 7 or 33, so a mode that wrongly wrote the
    // alpha would show. In the overlay rows the colour mixes without regard to the target alpha:
    // 10 over 250 at 128 gives 33030 >> 8 = 129 for alpha 100 and 200 alike.
    static const BlendOpCase cases[] = {
        {"opaque copies B, G, R and keeps alpha 0", M::AlphaBlend, Px(1, 2, 3, 255), Px(9, 9, 9, 0), 255,
         Px(1, 2, 3, 0)},
        {"mix x 100 into d 50 at 128", M::AlphaBlend, Grey(100, 0), Grey(50, 7), 128, Grey(74, 7)},
        {"white over white at 128 drops to 254", M::AlphaBlend, Grey(255, 0), Grey(255, 255), 128, Grey(254, 255)},
        {"colour 250 over 10 at e 116", M::AlphaBlend, Grey(250, 0), Grey(10, 33), 116, Grey(118, 33)},
        {"copy writes e as alpha", M::Copy, Px(10, 100, 200, 255), Px(1, 2, 3, 4), 149, Px(10, 100, 200, 149)},
        {"overlay on alpha 0 takes the colour", M::Overlay, Px(10, 100, 200, 255), Px(250, 100, 60, 0), 128,
         Px(10, 100, 200, 128)},
        {"overlay alpha 100 + 128", M::Overlay, Px(10, 100, 200, 0), Px(250, 100, 60, 100), 128, Px(129, 99, 129, 228)},
        {"overlay alpha 200 + 128 stops at 255", M::Overlay, Px(10, 100, 200, 0), Px(250, 100, 60, 200), 128,
         Px(129, 99, 129, 255)},
        {"overlay opaque", M::Overlay, Px(10, 100, 200, 0), Px(250, 100, 60, 9), 255, Px(10, 100, 200, 255)},
        {"overlay alpha 200 + 100", M::Overlay, Grey(5, 0), Grey(50, 200), 100, Px(32, 32, 32, 255)},
        {"overlay alpha 100 + 100", M::Overlay, Grey(5, 0), Grey(50, 100), 100, Px(32, 32, 32, 200)},
    };
    RunCases(cases, std::size(cases));
}

TEST(ZeBlendOpTest, MultiplyAndScreenModes)
{
    // The rows at 128 take the full result and mix it afterwards: combine turns 60 under 100 into
    // 46, and then (46 * 128 + 127 * 60) >> 8 = 52. Neutral colours still lose one step there,
    // such as 100 to 99 under white.
    static const BlendOpCase cases[] = {
        {"combine 127 with 255", M::Combine, Grey(255, 0), Grey(127, 1), 255, Grey(254, 1)},
        {"combine 128 with 255", M::Combine, Grey(255, 0), Grey(128, 1), 255, Grey(255, 1)},
        {"combine 128 with 0", M::Combine, Grey(0, 0), Grey(128, 1), 255, Grey(0, 1)},
        {"combine 255 with 0", M::Combine, Grey(0, 0), Grey(255, 1), 255, Grey(254, 1)},
        {"combine 0 stays", M::Combine, Grey(173, 0), Grey(0, 1), 255, Grey(0, 1)},
        {"combine triple", M::Combine, Px(100, 200, 30, 0), Px(60, 128, 240, 5), 255, Px(46, 200, 227, 5)},
        {"combine triple at 128", M::Combine, Px(100, 200, 30, 0), Px(60, 128, 240, 5), 128, Px(52, 163, 232, 5)},
        {"combine 200 over 0, 1, 64", M::Combine, Grey(200, 0), Px(0, 1, 64, 9), 255, Px(0, 2, 100, 9)},
        {"combine 200 over 127, 128, 129", M::Combine, Grey(200, 0), Px(127, 128, 129, 9), 255, Px(200, 200, 201, 9)},
        {"combine 200 over 200, 255", M::Combine, Grey(200, 0), Px(200, 255, 0, 9), 255, Px(231, 255, 0, 9)},
        {"modulate white keeps white", M::Modulate, Grey(255, 0), Grey(255, 3), 255, Grey(255, 3)},
        {"modulate black", M::Modulate, Grey(0, 0), Grey(200, 3), 255, Grey(0, 3)},
        {"modulate white at 128 drops by one", M::Modulate, Grey(255, 0), Px(100, 0, 255, 3), 128, Px(99, 0, 254, 3)},
        {"modulate triple", M::Modulate, Px(128, 255, 0, 0), Px(200, 100, 50, 3), 255, Px(100, 100, 0, 3)},
        {"modulate triple at 128", M::Modulate, Px(128, 255, 0, 0), Px(200, 100, 50, 3), 128, Px(149, 99, 24, 3)},
        {"screen black on black", M::Screen, Grey(0, 0), Grey(0, 3), 255, Grey(0, 3)},
        {"screen on white", M::Screen, Px(0, 50, 200, 0), Grey(255, 3), 255, Grey(255, 3)},
        {"screen 100 with 100", M::Screen, Grey(100, 0), Grey(100, 3), 255, Grey(161, 3)},
        {"screen triple", M::Screen, Px(128, 255, 0, 0), Px(200, 100, 50, 3), 255, Px(228, 255, 50, 3)},
        {"screen grey over black channel", M::Screen, Grey(128, 0), Px(128, 0, 255, 3), 255, Px(192, 128, 255, 3)},
        {"screen black at 128 drops by one", M::Screen, Grey(0, 0), Px(100, 0, 1, 3), 128, Px(99, 0, 0, 3)},
        {"modulate-screen 200 over 0, 64, 255", M::ModulateScreen, Grey(200, 0), Px(0, 64, 255, 3), 255,
         Px(0, 90, 255, 3)},
        {"screen-modulate 200 over 0, 64, 255", M::ScreenModulate, Grey(200, 0), Px(0, 64, 255, 3), 255,
         Px(200, 172, 200, 3)},
        {"modulate-screen triple", M::ModulateScreen, Px(128, 200, 64, 0), Px(128, 64, 200, 3), 255,
         Px(127, 90, 177, 3)},
        {"screen-modulate triple", M::ScreenModulate, Px(128, 200, 64, 0), Px(128, 64, 200, 3), 255,
         Px(127, 172, 85, 3)},
    };
    RunCases(cases, std::size(cases));
}

TEST(ZeBlendOpTest, ColourModes)
{
    // Three different channels make a swapped hue, saturation or value visible. A grey source has
    // no hue of its own and is expected to act like red in mode 7.
    const uint32_t target = Px(200, 100, 50, 42);
    static const BlendOpCase cases[] = {
        {"color red", M::Color, Px(0, 0, 255, 0), target, 255, Px(50, 50, 200, 42)},
        {"color red at 128", M::Color, Px(0, 0, 255, 0), target, 128, Px(124, 74, 124, 42)},
        {"color blue", M::Color, Px(255, 0, 0, 0), target, 255, Px(200, 51, 50, 42)},
        {"color green", M::Color, Px(0, 255, 0, 0), target, 255, Px(50, 200, 51, 42)},
        {"color grey acts as red", M::Color, Grey(128, 0), target, 255, Px(50, 50, 200, 42)},
        {"color on grey keeps grey", M::Color, Px(0, 0, 255, 0), Grey(100, 1), 255, Grey(100, 1)},
        {"color on grey at 128", M::Color, Px(0, 0, 255, 0), Grey(100, 1), 128, Grey(99, 1)},
        {"color on black", M::Color, Px(0, 0, 255, 0), Grey(0, 1), 77, Grey(0, 1)},
        {"with saturation red", M::ColorWithSaturation, Px(0, 0, 255, 0), target, 255, Px(0, 0, 200, 42)},
        {"with saturation pale red", M::ColorWithSaturation, Px(128, 128, 255, 0), target, 255, Px(100, 100, 200, 42)},
        {"with saturation grey", M::ColorWithSaturation, Grey(37, 0), target, 255, Px(200, 200, 200, 42)},
        {"with saturation red on grey", M::ColorWithSaturation, Px(0, 0, 255, 0), Grey(100, 1), 255, Px(0, 0, 100, 1)},
        {"with saturation red on white", M::ColorWithSaturation, Px(0, 0, 255, 0), Grey(255, 1), 255, Px(0, 0, 255, 1)},
        {"with saturation red on black", M::ColorWithSaturation, Px(0, 0, 255, 0), Grey(0, 1), 255, Grey(0, 1)},
        {"mul saturation red", M::ColorMulSaturation, Px(0, 0, 255, 0), target, 255, Px(50, 50, 200, 42)},
        {"mul saturation pale red", M::ColorMulSaturation, Px(128, 128, 255, 0), target, 255, Px(125, 125, 200, 42)},
        {"mul saturation grey", M::ColorMulSaturation, Grey(90, 0), target, 255, Px(200, 200, 200, 42)},
        {"mul saturation on white", M::ColorMulSaturation, Px(0, 0, 255, 0), Grey(255, 1), 255, Grey(255, 1)},
        {"mul saturation on black", M::ColorMulSaturation, Px(0, 0, 255, 0), Grey(0, 1), 255, Grey(0, 1)},
    };
    RunCases(cases, std::size(cases));
}

TEST(ZeBlendOpTest, CopySAndCopyV)
{
    // Hue and saturation are held in bytes, so a round trip through HSV is not exact: pure green
    // comes back with R 1. At alpha 1 the result is almost the target but still one step lower, 10
    // becoming 254 * 10 >> 8 = 9.
    const uint32_t target = Px(10, 100, 200, 77);
    static const BlendOpCase cases[] = {
        {"copy-s grey", M::CopyS, Grey(128, 0), target, 255, Px(200, 200, 200, 77)},
        {"copy-s black", M::CopyS, Grey(0, 0), target, 255, Px(200, 200, 200, 77)},
        {"copy-s white", M::CopyS, Grey(255, 0), target, 255, Px(200, 200, 200, 77)},
        {"copy-s red", M::CopyS, Px(0, 0, 255, 0), target, 255, Px(0, 94, 200, 77)},
        {"copy-s red at 128", M::CopyS, Px(0, 0, 255, 0), target, 128, Px(4, 96, 199, 77)},
        {"copy-s saturation 127", M::CopyS, Px(40, 40, 80, 0), target, 255, Px(100, 147, 200, 77)},
        {"copy-s red at 1", M::CopyS, Px(0, 0, 255, 0), target, 1, Px(9, 99, 199, 77)},
        {"copy-s red at 254", M::CopyS, Px(0, 0, 255, 0), target, 254, Px(0, 93, 199, 77)},
        {"copy-s tints grey red", M::CopyS, Px(10, 100, 200, 0), Grey(50, 9), 255, Px(2, 2, 50, 9)},
        {"copy-s pure green round trip", M::CopyS, Px(0, 0, 255, 0), Px(0, 255, 0, 9), 255, Px(0, 255, 1, 9)},
        {"copy-v black", M::CopyV, Grey(0, 0), target, 255, Px(0, 0, 0, 77)},
        {"copy-v red", M::CopyV, Px(0, 0, 255, 0), target, 255, Px(13, 127, 255, 77)},
        {"copy-v grey", M::CopyV, Grey(128, 0), target, 255, Px(6, 63, 128, 77)},
        {"copy-v grey at 128", M::CopyV, Grey(128, 0), target, 128, Px(7, 81, 163, 77)},
        {"copy-v on grey", M::CopyV, Px(10, 100, 200, 0), Grey(50, 9), 255, Px(200, 200, 200, 9)},
        {"copy-v pure blue round trip", M::CopyV, Grey(255, 0), Px(255, 0, 0, 9), 255, Px(255, 3, 0, 9)},
    };
    RunCases(cases, std::size(cases));
}

// The source argument is also an output: it is rebuilt from the mixed components, keeping its own
// alpha, and then blended in with that alpha. A caller that needs the colour again must pass a
// copy.
TEST(ZeBlendOpTest, BlendCopyOverwritesTheSourceItIsGiven)
{
    ZeColor pixel = ZeColor::FromUInt32(Px(10, 100, 200, 77));
    ZeColor source = ZeColor::FromUInt32(Px(0, 0, 255, 128));
    pixel.BlendCopyS(source);
    EXPECT_EQ(BlendOpBytes(pixel.ToUInt32()), BlendOpBytes(Px(4, 96, 199, 77)));
    EXPECT_EQ(BlendOpBytes(source.ToUInt32()), BlendOpBytes(Px(0, 94, 200, 128)))
        << "rebuilt from the pixel's hue and value";

    // Both colours are set afresh because the call above changed both. Alpha 0 leaves the pixel
    // alone, yet the source is still rebuilt.
    pixel = ZeColor::FromUInt32(Px(10, 100, 200, 77));
    source = ZeColor::FromUInt32(Px(0, 0, 255, 0));
    pixel.BlendCopyV(source);
    EXPECT_EQ(BlendOpBytes(pixel.ToUInt32()), BlendOpBytes(Px(10, 100, 200, 77))) << "alpha 0 keeps the pixel";
    EXPECT_EQ(BlendOpBytes(source.ToUInt32()), BlendOpBytes(Px(13, 127, 255, 0)));
}

TEST(ZeBlendOpTest, AddSubtractAverage)
{
    // The three channels cover overflow, an equal pair and underflow in one row. At 128 the source
    // counts as 5, 50 and 100, so adding gives 255, 150, 160 and subtracting gives 245, 50, 0.
    const uint32_t colour = Px(10, 100, 200, 0);
    const uint32_t target = Px(250, 100, 60, 128);
    static const BlendOpCase cases[] = {
        {"add opaque", M::Add, colour, target, 255, Px(255, 200, 255, 128)},
        {"add 128", M::Add, colour, target, 128, Px(255, 150, 160, 128)},
        {"subtract opaque", M::Subtract, colour, target, 255, Px(240, 0, 0, 128)},
        {"subtract 128", M::Subtract, colour, target, 128, Px(245, 50, 0, 128)},
        {"average opaque", M::Average, colour, target, 255, Px(130, 100, 130, 128)},
        {"average 128", M::Average, colour, target, 128, Px(189, 99, 94, 128)},
        {"average on alpha 0", M::Average, colour, Px(250, 100, 60, 0), 200, Px(10, 100, 200, 200)},
        {"average on alpha 0 at e 128", M::Average, colour, Px(250, 100, 60, 0), 128, Px(10, 100, 200, 128)},
    };
    RunCases(cases, std::size(cases));
}

TEST(ZeBlendOpTest, MinMaxLightenDarken)
{
    // Where min or max picks the target itself, a partial alpha still costs one step, as in 200 to
    // 199. In the darken rows only the largest source channel counts, so pure blue keeps the
    // target just as white would.
    static const BlendOpCase cases[] = {
        {"min", M::Min, Px(10, 100, 200, 0), Grey(50, 6), 255, Px(10, 50, 50, 6)},
        {"min 128", M::Min, Px(10, 100, 200, 0), Grey(50, 6), 128, Px(29, 49, 49, 6)},
        {"max of black at 128", M::Max, Grey(0, 0), Grey(200, 6), 128, Grey(199, 6)},
        {"min of white at 128", M::Min, Grey(255, 0), Grey(200, 6), 128, Grey(199, 6)},
        {"max of black opaque", M::Max, Grey(0, 0), Grey(200, 6), 255, Grey(200, 6)},
        {"lighten red over black", M::Lighten, Px(0, 0, 255, 0), Grey(0, 6), 255, Grey(255, 6)},
        {"lighten grey over black", M::Lighten, Grey(128, 0), Grey(0, 6), 255, Grey(128, 6)},
        {"lighten black over black at 100", M::Lighten, Grey(200, 0), Grey(0, 6), 100, Grey((100 * 201) >> 8, 6)},
        {"lighten white", M::Lighten, Grey(255, 0), Px(10, 20, 40, 6), 255, Px(63, 127, 255, 6)},
        {"lighten grey 64", M::Lighten, Grey(64, 0), Px(10, 20, 40, 6), 255, Px(26, 52, 104, 6)},
        {"lighten with black keeps", M::Lighten, Grey(0, 0), Px(10, 20, 40, 6), 255, Px(10, 20, 40, 6)},
        {"darken grey 128", M::Darken, Grey(128, 0), Px(100, 150, 200, 6), 255, Px(36, 54, 73, 6)},
        {"darken black", M::Darken, Grey(0, 0), Px(100, 150, 200, 6), 255, Grey(0, 6)},
        {"darken black target", M::Darken, Grey(0, 0), Grey(0, 6), 255, Grey(0, 6)},
        {"darken with white keeps", M::Darken, Px(255, 0, 0, 0), Px(100, 150, 200, 6), 255, Px(100, 150, 200, 6)},
    };
    RunCases(cases, std::size(cases));
}

TEST(ZeBlendOpTest, DifferenceAndInvert)
{
    // Near the ends of the alpha range the mix is not symmetric with the exact exits: inverting 0
    // at 254 gives 253, and 255 at alpha 1 also ends at 253.
    static const BlendOpCase cases[] = {
        {"difference", M::Difference, Px(150, 200, 50, 0), Px(100, 50, 200, 3), 255, Px(50, 150, 0, 3)},
        {"difference equal", M::Difference, Grey(90, 0), Grey(90, 3), 255, Grey(0, 3)},
        {"difference on black", M::Difference, Px(1, 2, 3, 0), Grey(0, 3), 255, Px(1, 2, 3, 3)},
        {"difference on white", M::Difference, Px(1, 2, 3, 0), Grey(255, 3), 255, Grey(0, 3)},
        {"difference 128", M::Difference, Px(200, 10, 0, 0), Px(50, 200, 0, 3), 128, Px(99, 99, 0, 3)},
        {"difference 64", M::Difference, Grey(10, 0), Grey(200, 3), 64, Grey(149, 3)},
        {"invert opaque", M::Invert, Px(1, 2, 3, 0), Px(10, 200, 255, 77), 255, Px(245, 55, 0, 77)},
        {"invert 128", M::Invert, Grey(0, 0), Px(200, 128, 127, 77), 128, Px(126, 127, 127, 77)},
        {"invert 126 at 128", M::Invert, Grey(0, 0), Grey(126, 77), 128, Grey(127, 77)},
        {"invert 254", M::Invert, Grey(0, 0), Px(0, 255, 0, 77), 254, Px(253, 0, 253, 77)},
        {"invert 1", M::Invert, Grey(0, 0), Px(255, 0, 255, 77), 1, Px(253, 0, 253, 77)},
    };
    RunCases(cases, std::size(cases));
}

TEST(ZeBlendOpTest, ContrastModes)
{
    // Rows at 254 sit just beside the division guards. Darkening with black there has e 254, so
    // 255 stays 255 while 254 drops to 0; at 255 every channel would become 0.
    static const BlendOpCase cases[] = {
        {"inc white keeps", M::IncContrast, Grey(255, 0), Px(0, 90, 255, 2), 255, Px(0, 90, 255, 2)},
        {"inc 127 stays", M::IncContrast, Px(0, 77, 200, 0), Grey(127, 2), 255, Grey(127, 2)},
        {"inc black around 127", M::IncContrast, Grey(0, 0), Px(126, 127, 128, 2), 255, Px(110, 127, 144, 2)},
        {"inc black far", M::IncContrast, Grey(0, 0), Px(0, 120, 135, 2), 255, Px(0, 8, 255, 2)},
        {"inc black 119", M::IncContrast, Grey(0, 0), Grey(119, 2), 255, Grey(0, 2)},
        {"inc triple", M::IncContrast, Px(0, 128, 255, 0), Px(120, 130, 140, 2), 255, Px(8, 153, 140, 2)},
        {"inc triple 128", M::IncContrast, Px(0, 128, 255, 0), Px(120, 130, 140, 2), 128, Px(63, 140, 139, 2)},
        {"inc white at 128", M::IncContrast, Grey(255, 0), Grey(200, 2), 128, Grey(199, 2)},
        {"dec black", M::DecContrast, Grey(0, 0), Px(0, 200, 255, 2), 255, Grey(127, 2)},
        {"dec white keeps", M::DecContrast, Grey(255, 0), Px(0, 200, 255, 2), 255, Px(0, 200, 255, 2)},
        {"dec 128", M::DecContrast, Grey(128, 0), Px(0, 255, 0, 2), 255, Px(64, 191, 64, 2)},
        {"dec triple", M::DecContrast, Px(0, 128, 255, 0), Px(0, 255, 200, 2), 255, Px(127, 191, 200, 2)},
        {"dec triple 128", M::DecContrast, Px(0, 128, 255, 0), Px(0, 255, 200, 2), 128, Px(63, 222, 199, 2)},
        {"lighten-by white", M::LightenByContrast, Grey(255, 0), Px(0, 1, 200, 2), 255, Grey(255, 2)},
        {"lighten-by 127", M::LightenByContrast, Grey(127, 0), Grey(100, 2), 255, Grey(199, 2)},
        {"lighten-by triple", M::LightenByContrast, Px(0, 128, 255, 0), Px(100, 100, 0, 2), 255, Px(100, 200, 255, 2)},
        {"lighten-by at 254 keeps red 0", M::LightenByContrast, Px(0, 128, 255, 0), Px(100, 100, 0, 2), 254,
         Px(100, 199, 0, 2)},
        {"lighten-by triple 128", M::LightenByContrast, Px(0, 128, 255, 0), Px(100, 100, 50, 2), 128,
         Px(100, 133, 100, 2)},
        {"darken-by black", M::DarkenByContrast, Grey(0, 0), Px(0, 100, 255, 2), 255, Grey(0, 2)},
        {"darken-by 128", M::DarkenByContrast, Grey(128, 0), Px(200, 100, 127, 2), 255, Px(145, 0, 0, 2)},
        {"darken-by triple", M::DarkenByContrast, Px(255, 128, 0, 0), Px(100, 200, 255, 2), 255, Px(100, 145, 0, 2)},
        {"darken-by triple 128", M::DarkenByContrast, Px(255, 128, 0, 0), Px(100, 200, 255, 2), 128,
         Px(100, 181, 255, 2)},
        {"darken-by black at 254", M::DarkenByContrast, Grey(0, 0), Px(255, 254, 200, 2), 254, Px(255, 0, 0, 2)},
    };
    RunCases(cases, std::size(cases));
}

// Every mode against the reference: all alphas at a few fixed pixels, then seeded random pixels
// drawn mostly from the edge values where the formulas change branch.
class ZeBlendOpDifferentialTest : public testing::TestWithParam<int32_t>
{
};

TEST_P(ZeBlendOpDifferentialTest, MatchesReference)
{
    const int32_t mode = GetParam();
    // The fixed seed makes a run repeatable, and adding the mode gives each mode its own sequence.
    const uint32_t seed = 0x5EED0000u + static_cast<uint32_t>(mode);
    std::mt19937 random(seed);
    static const uint32_t kEdges[] = {0, 1, 2, 126, 127, 128, 129, 254, 255};
    auto byte = [&random]() -> uint32_t
    {
        const uint32_t r = random();
        // The two lowest bits send about one byte in four to the edge table, where the formulas
        // switch branch. The other bytes come from bits 8 to 15, which the choice does not depend
        // on, so they stay evenly spread.
        return (r & 3) == 0 ? kEdges[(r >> 2) % std::size(kEdges)] : (r >> 8) & 255;
    };
    for (int i = 0; i < 200000; ++i)
    {
        // C++ leaves the order in which these arguments are evaluated to the compiler, so the same
        // seed may give other pixels elsewhere. The printed target, source and alpha are what
        // reproduces a failure.
        const uint32_t dst = Px(byte(), byte(), byte(), byte());
        const uint32_t src = Px(byte(), byte(), byte(), byte());
        const uint32_t a = byte();
        const uint32_t fast = ZeApplyBlendOp(mode, dst, src, a);
        const uint32_t slow = Reference(mode, dst, src, static_cast<int>(a));
        // Raw integers are compared and text is built only on a mismatch, which keeps the 200000
        // rounds cheap. The return after it limits a broken mode to one report.
        if (fast != slow)
        {
            ADD_FAILURE() << "seed " << seed << ", iteration " << i << ": target " << BlendOpBytes(dst) << ", source "
                          << BlendOpBytes(src) << ", alpha " << a << " gives " << BlendOpBytes(fast) << ", reference "
                          << BlendOpBytes(slow);
            return;
        }
    }
}

// The end of Range is exclusive, hence the + 1 to include the last mode; mode 0 is left out. The
// name table gives each instance a readable suffix, so its entries must be unique and valid as
// test names.
INSTANTIATE_TEST_SUITE_P(AllModes, ZeBlendOpDifferentialTest, testing::Range(1, kBlendModeCount + 1),
                         [](const testing::TestParamInfo<int32_t>& info) { return kBlendModeNames[info.param]; });
