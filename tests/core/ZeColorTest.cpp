// Tests of ZeColor: hexadecimal text, byte and float HSV with their rounding, colorize.
#include "core/ZeColor.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace
{
// Pins down how ZeColor stores, reads, converts and adjusts a colour, down to the rounding of
// single channels. Apart from the memory order test, the tests walk a local table: a row supplies
// the input, the ZeColor call under test runs on it, and the result is compared with the row,
// often through ExpectColor. SCOPED_TRACE adds the row's name or text to a failure, so one bad row
// can be told from the others while the loop goes on. No state passes between rows or tests.
struct Rgba
{
    // Red comes first, as in FromRGBA, although the bytes of a ZeColor lie blue first.
    int r, g, b, a;
};

// Alpha is compared too, so rows for methods that change only the colour also prove that alpha
// came through. The EXPECT checks do not stop at the first wrong channel.
void ExpectColor(const ZeColor& c, Rgba expected)
{
    EXPECT_EQ(c.r, expected.r);
    EXPECT_EQ(c.g, expected.g);
    EXPECT_EQ(c.b, expected.b);
    EXPECT_EQ(c.a, expected.a);
}
} // namespace

TEST(ZeColorTest, MemoryOrderIsBlueGreenRedAlpha)
{
    // Four different channel values make a swap of any two channels show.
    const ZeColor c = ZeColor::FromRGBA(0x30, 0x20, 0x10, 0xFF);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&c);
    EXPECT_EQ(sizeof(ZeColor), 4u);
    EXPECT_EQ(bytes[0], 0x10);
    EXPECT_EQ(bytes[1], 0x20);
    EXPECT_EQ(bytes[2], 0x30);
    EXPECT_EQ(bytes[3], 0xFF);
    // The same four bytes read as a little-endian integer, so alpha lands in the top byte. The hex
    // text is ordered differently: this colour is written 302010FF.
    EXPECT_EQ(c.ToUInt32(), 0xFF302010u);
    EXPECT_EQ(ZeColor::FromUInt32(0xFF302010u), c);
}

TEST(ZeColorTest, HexTextRoundTrips)
{
    struct Case
    {
        Rgba color;
        const char* text;
    } cases[] = {
        {{0x30, 0x20, 0x10, 0xFF}, "302010FF"},
        {{255, 128, 0, 255}, "FF8000FF"},
        {{0, 0, 0, 0}, "00000000"},
        {{0xAB, 0xCD, 0xEF, 0x01}, "ABCDEF01"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const ZeColor color = ZeColor::FromRGBA(c.color.r, c.color.g, c.color.b, c.color.a);
        EXPECT_EQ(color.ToHexString().ToUTF8(), c.text);
        EXPECT_EQ(ZeColor::FromHexString(ZeString::FromLatin1(c.text)), color);
    }
}

// The digits build one number, and the length of the text decides its layout. With eight
// characters the lowest byte is alpha; the other lengths tried here take the low 24 bits as red,
// green and blue, with alpha 255. Reading ends at the first non-digit, but the whole length still
// counts: "12zzzzzz" gives 0x12 in the eight-character layout, so only alpha is set. Nine digits
// keep the last eight, 0x12233445, and then lose the 0x12 as well.
TEST(ZeColorTest, HexTextReading)
{
    struct Case
    {
        const char* name;
        const char* text;
        Rgba expected;
    } cases[] = {
        {"six digits", "ff8000", {255, 128, 0, 255}},
        {"lower case eight", "aabbccdd", {0xAA, 0xBB, 0xCC, 0xDD}},
        {"seven characters", "0FF8000", {255, 128, 0, 255}},
        {"stops after two digits", "12zzzzzz", {0, 0, 0, 0x12}},
        {"empty", "", {0, 0, 0, 255}},
        {"no digit", "#FF8000", {0, 0, 0, 255}},
        {"nine digits push the first out", "112233445", {0x23, 0x34, 0x45, 255}},
        {"short", "F", {0, 0, 15, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectColor(ZeColor::FromHexString(ZeString::FromLatin1(c.text)), c.expected);
    }
    // Wide characters are no digits, whatever their low byte.
    const char16_t wide[] = {u'1', u'2', 0x0133, u'4', u'5', u'6', u'7', u'8', 0};
    // 0x0133 has the low byte of the digit 3, so a reader that narrowed characters to bytes would
    // carry on past it.
    ExpectColor(ZeColor::FromHexString(ZeString::FromUTF16(wide)), {0, 0, 0, 0x12});
}

// The full hue circle spans 255, so a sixth is 42.5. Fractions are cut: "muted" has a spread of
// 75, so its hue 25 / 75 * 42.5 = 14.17 gives 14 and its saturation 75 * 255 / 100 = 191.25 gives
// 191. A hue of -12 / 6 = -2 wraps to 254, but -1 / 6 is cut to 0 first.
TEST(ZeColorTest, ByteHsvFromColor)
{
    struct Case
    {
        const char* name;
        Rgba color;
        int h, s, v;
    } cases[] = {
        {"red", {255, 0, 0, 255}, 0, 255, 255},
        {"green", {0, 255, 0, 255}, 85, 255, 255},
        {"blue", {0, 0, 255, 255}, 170, 255, 255},
        {"grey", {128, 128, 128, 255}, 0, 0, 128},
        {"black", {0, 0, 0, 255}, 0, 0, 0},
        {"hue -2 wraps", {255, 0, 12, 255}, 254, 255, 255},
        {"truncates toward zero", {255, 0, 1, 255}, 0, 255, 255},
        {"red and green tie goes to red", {255, 255, 0, 255}, 42, 255, 255},
        {"green and blue tie goes to green", {0, 200, 200, 255}, 127, 255, 200},
        {"muted", {100, 50, 25, 0}, 14, 191, 100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starting at 1 shows that the zeros of grey and black are really written.
        uint8_t h = 1, s = 1, v = 1;
        ZeColor::FromRGBA(c.color.r, c.color.g, c.color.b, c.color.a).ToHSV(h, s, v);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(s, c.s);
        EXPECT_EQ(v, c.v);
    }
}

// The results fit hue * 6 split into sectors of 256 steps. Hue 85 gives 510, step 254 of sector 1,
// so red keeps 255 - 254 = 1; hue 170 gives 1020, step 252 of sector 3, so green keeps 3. A pure
// green or blue therefore does not survive a trip through byte HSV unchanged.
TEST(ZeColorTest, ByteHsvToColor)
{
    struct Case
    {
        const char* name;
        int h, s, v;
        Rgba expected;
    } cases[] = {
        {"red", 0, 255, 255, {255, 0, 0, 77}},
        {"green keeps the shift rounding", 85, 255, 255, {1, 255, 0, 77}},
        {"blue keeps the shift rounding", 170, 255, 255, {0, 3, 255, 77}},
        {"sector 3 start", 128, 128, 200, {99, 200, 200, 77}},
        {"sector 5", 255, 255, 255, {255, 0, 5, 77}},
        {"grey ignores hue", 200, 0, 42, {42, 42, 42, 77}},
        {"black", 100, 255, 0, {0, 0, 0, 77}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeColor color = ZeColor::FromRGBA(9, 9, 9, 77);
        color.SetHSV(static_cast<uint8_t>(c.h), static_cast<uint8_t>(c.s), static_cast<uint8_t>(c.v));
        ExpectColor(color, c.expected);
    }
}

TEST(ZeColorTest, FloatHsvFromColor)
{
    struct Case
    {
        const char* name;
        Rgba color;
        float h, s, v;
    } cases[] = {
        {"red", {255, 0, 0, 255}, 0.0f, 1.0f, 1.0f},
        {"green", {0, 255, 0, 255}, 1.0f / 3.0f, 1.0f, 1.0f},
        {"blue", {0, 0, 255, 255}, 2.0f / 3.0f, 1.0f, 1.0f},
        {"grey", {51, 51, 51, 255}, 0.0f, 0.0f, 0.2f},
        {"negative hue wraps", {255, 0, 12, 255}, 1.0f - 12.0f / 255.0f / 6.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // -1 lies outside the expected results, so an output left unwritten fails.
        float h = -1, s = -1, v = -1;
        ZeColor::FromRGBA(c.color.r, c.color.g, c.color.b, c.color.a).ToHSVFloat(h, s, v);
        EXPECT_NEAR(h, c.h, 1e-6f);
        EXPECT_NEAR(s, c.s, 1e-6f);
        EXPECT_NEAR(v, c.v, 1e-6f);
    }
}

// Coloured results round to nearest with ties to even: 0.5 * 255 = 127.5 gives 128, and 2.5 gives
// 2. With saturation 0 the same 127.5 is cut to 127. Hue 1 is not treated as hue 0; it leaves the
// colour as it was.
TEST(ZeColorTest, FloatHsvToColorRoundsTiesToEven)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        float h, s, v;
        Rgba expected;
    } cases[] = {
        {"red", 0.0f, 1.0f, 1.0f, {255, 0, 0, 7}},
        {"green", 1.0f / 3.0f, 1.0f, 1.0f, {0, 255, 0, 7}},
        {"blue", 2.0f / 3.0f, 1.0f, 1.0f, {0, 0, 255, 7}},
        {"127.5 rounds up to even", 0.0f, 1.0f, 0.5f, {128, 0, 0, 7}},
        {"2.5 rounds down to even", 0.0f, 1.0f, 0.00980392192f, {2, 0, 0, 7}},
        {"grey is truncated", 0.3f, 0.0f, 0.5f, {127, 127, 127, 7}},
        {"hue 1 leaves the colour", 1.0f, 1.0f, 1.0f, {10, 20, 30, 7}},
        {"hue -0.5 leaves the colour", -0.5f, 1.0f, 1.0f, {10, 20, 30, 7}},
        {"NaN hue leaves the colour", nan, 1.0f, 1.0f, {10, 20, 30, 7}},
        {"value above 1 saturates", 0.0f, 0.5f, 2.0f, {255, 255, 255, 7}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeColor color = ZeColor::FromRGBA(10, 20, 30, 7);
        color.SetHSVFloat(c.h, c.s, c.v);
        ExpectColor(color, c.expected);
    }
}

// The tint's alpha is the strength, and the pixel keeps its own alpha. At alpha 128 the tinted
// {100, 0, 0} and the grey pixel are weighed and cut separately, so red becomes 50 + 49 = 99, not
// 100. The green 3 under a blue tint is the same remainder that SetHSV leaves at hue 170.
TEST(ZeColorTest, Colorize)
{
    struct Case
    {
        const char* name;
        Rgba pixel;
        Rgba tint;
        // True takes the tint's saturation, so a grey pixel turns fully red; with false it stays
        // grey.
        bool keepSaturation;
        bool blendBrightness;
        // Chooses how the two brightness values combine. In mode 0 a tint value of 127 is neutral:
        // below it the pixel is scaled, 100 * 50 / 127 = 39, and above it the pixel moves towards
        // 255, 100 + 155 * 73 / 128 = 188.
        int32_t mode;
        Rgba expected;
    } cases[] = {
        {"transparent tint changes nothing", {10, 20, 30, 40}, {255, 0, 0, 0}, true, true, 0, {10, 20, 30, 40}},
        {"mode 1 clamps at 255", {200, 200, 200, 9}, {228, 0, 0, 255}, true, true, 1, {255, 0, 0, 9}},
        {"grey pixel gets no colour", {200, 200, 200, 9}, {228, 0, 0, 255}, false, true, 1, {255, 255, 255, 9}},
        {"mode 0 dark tint darkens", {100, 100, 100, 9}, {50, 0, 0, 255}, false, true, 0, {39, 39, 39, 9}},
        {"mode 0 bright tint lightens", {100, 100, 100, 9}, {200, 0, 0, 255}, false, true, 0, {188, 188, 188, 9}},
        {"mode 0 tint value 127 keeps", {100, 100, 100, 9}, {127, 0, 0, 255}, false, true, 0, {100, 100, 100, 9}},
        {"mode 2 truncates toward zero", {200, 0, 0, 9}, {0, 28, 0, 255}, true, true, 2, {0, 2, 0, 9}},
        {"mode 2 clamps", {200, 0, 0, 9}, {0, 0, 228, 255}, true, true, 2, {0, 3, 255, 9}},
        {"other modes keep the value", {100, 100, 100, 9}, {50, 0, 0, 255}, false, true, 7, {100, 100, 100, 9}},
        {"no blend keeps the value", {0, 0, 100, 9}, {50, 0, 0, 255}, true, false, 1, {100, 0, 0, 9}},
        {"half alpha mixes", {100, 100, 100, 77}, {255, 0, 0, 128}, true, false, 0, {99, 49, 49, 77}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeColor pixel = ZeColor::FromRGBA(c.pixel.r, c.pixel.g, c.pixel.b, c.pixel.a);
        const ZeColor tint = ZeColor::FromRGBA(c.tint.r, c.tint.g, c.tint.b, c.tint.a);
        pixel.Colorize(tint, c.keepSaturation, c.blendBrightness, c.mode);
        ExpectColor(pixel, c.expected);
    }
}

// The largest channel m becomes 255 - m and the others follow in proportion: with 128 turning into
// 127, 64 becomes 64 * 127 / 128 = 63. Inverting twice may lose the hue, as full red turns black
// and black turns white.
TEST(ZeColorTest, InvertBrightnessMirrorsTheLargestChannel)
{
    struct Case
    {
        const char* name;
        Rgba in;
        Rgba expected;
    };
    const Case cases[] = {
        {"full red turns black", {255, 0, 0, 77}, {0, 0, 0, 77}},
        {"half red turns just below half", {128, 0, 0, 255}, {127, 0, 0, 255}},
        {"hue kept, integer division", {0, 128, 64, 10}, {0, 127, 63, 10}},
        {"black turns white", {0, 0, 0, 0}, {255, 255, 255, 0}},
        {"dark grey", {1, 1, 1, 255}, {254, 254, 254, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeColor color = ZeColor::FromRGBA(static_cast<uint8_t>(c.in.r), static_cast<uint8_t>(c.in.g),
                                          static_cast<uint8_t>(c.in.b), static_cast<uint8_t>(c.in.a));
        color.InvertBrightness();
        ExpectColor(color, c.expected);
    }
}

// Only the largest channel decides, not a perceived brightness. Scaling cuts fractions: 50 * 255 /
// 100 = 127.5 gives 127.
TEST(ZeColorTest, MakeContrastingScalesDarkColoursUpAndBlackensBrightOnes)
{
    struct Case
    {
        const char* name;
        Rgba in;
        Rgba expected;
    } cases[] = {
        {"black becomes white", {0, 0, 0, 7}, {255, 255, 255, 7}},
        {"dark colour scaled to 255", {100, 50, 10, 9}, {255, 127, 25, 9}},
        {"largest 127 still scaled", {127, 0, 1, 9}, {255, 0, 2, 9}},
        {"largest 128 becomes black", {128, 0, 1, 9}, {0, 0, 0, 9}},
        {"white becomes black", {255, 255, 255, 255}, {0, 0, 0, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeColor color = ZeColor::FromRGBA(static_cast<uint8_t>(c.in.r), static_cast<uint8_t>(c.in.g),
                                          static_cast<uint8_t>(c.in.b), static_cast<uint8_t>(c.in.a));
        color.MakeContrasting();
        ExpectColor(color, c.expected);
    }
}

// A reference whose largest channel is at least 128 sets the new largest channel, up or down. A
// darker one only caps it at 128, so 102 beside 255 becomes 102 * 128 / 255 = 51, and darker
// colours stay as they are.
TEST(ZeColorTest, MatchBrightnessScalesToTheReferenceOrLimitsTo128)
{
    struct Case
    {
        const char* name;
        Rgba in;
        Rgba reference;
        Rgba expected;
    } cases[] = {
        {"bright reference scales up", {50, 100, 20, 9}, {0, 200, 0, 1}, {100, 200, 40, 9}},
        {"bright reference scales down", {255, 51, 0, 9}, {128, 0, 0, 1}, {128, 25, 0, 9}},
        {"black takes the reference's value", {0, 0, 0, 9}, {10, 0, 160, 1}, {160, 160, 160, 9}},
        {"dark reference limits to 128", {0, 255, 102, 9}, {0, 0, 127, 1}, {0, 128, 51, 9}},
        {"dark reference keeps a dark colour", {40, 128, 3, 9}, {0, 0, 0, 1}, {40, 128, 3, 9}},
        {"dark reference keeps black", {0, 0, 0, 9}, {90, 0, 0, 1}, {0, 0, 0, 9}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeColor color = ZeColor::FromRGBA(static_cast<uint8_t>(c.in.r), static_cast<uint8_t>(c.in.g),
                                          static_cast<uint8_t>(c.in.b), static_cast<uint8_t>(c.in.a));
        const ZeColor reference =
            ZeColor::FromRGBA(static_cast<uint8_t>(c.reference.r), static_cast<uint8_t>(c.reference.g),
                              static_cast<uint8_t>(c.reference.b), static_cast<uint8_t>(c.reference.a));
        // The returned byte equals the blue channel of the result, not its largest: the first row
        // returns 40, not 200.
        EXPECT_EQ(color.MatchBrightness(reference), static_cast<uint8_t>(c.expected.b));
        ExpectColor(color, c.expected);
    }
}

// FromIndex takes the low byte of index * 47 with its bits flipped: 47 gives 208, and index 6
// gives 282, low byte 26, so 229. The negative index gets the hue of index 0. FromIndexInRange
// goes from hue 150 at the first index to 0 at the last, and a range of one gets 150.
TEST(ZeColorTest, IndexColoursLandApartOnTheHueCircle)
{
    struct Case
    {
        const char* name;
        ZeColor actual;
        uint8_t hue;
    };
    const Case cases[] = {
        {"index 0", ZeColor::FromIndex(0, 255, 255), 255},
        {"index 1", ZeColor::FromIndex(1, 255, 255), 208},
        {"negative index", ZeColor::FromIndex(-7, 255, 255), 255},
        {"index 6 wraps", ZeColor::FromIndex(6, 255, 255), static_cast<uint8_t>((6 * 47) ^ 0xFF)},
        {"range of one", ZeColor::FromIndexInRange(0, 1, 255, 255), 150},
        {"range first", ZeColor::FromIndexInRange(0, 5, 255, 255), 150},
        {"range last", ZeColor::FromIndexInRange(4, 5, 255, 255), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // SetHSV leaves alpha alone, so it must be 255 from the start for the whole colours to
        // compare equal.
        ZeColor expected = ZeColor::FromRGBA(0, 0, 0, 255);
        expected.SetHSV(c.hue, 255, 255);
        EXPECT_EQ(c.actual, expected);
        EXPECT_EQ(c.actual.a, 255);
    }
}
