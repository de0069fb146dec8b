// Tests of the colour adjustment record and the whole-bitmap colour operations, with exact bytes.
#include "graphics/ZeBitmap.h"
#include "graphics/ZeColorAdjustment.h"
#include "tests/graphics/ZeGraphicsTestSupport.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

using ze::test::MakeBitmap;
using ze::test::Words;

namespace
{

// 0xAARRGGBB words of the test pixels.
constexpr uint32_t kGreen200 = 0x8000C800; // R 0, G 200, B 0, alpha 128
constexpr uint32_t kGrey100 = 0xFF646464;  // grey 100
constexpr uint32_t kPinkish = 0x40C86464;  // R 200, G 100, B 100, alpha 64

} // namespace

TEST(ZeColorAdjustmentTest, DefaultsActivityEqualityAndKey)
{
    ZeColorAdjustment a;
    EXPECT_EQ(a.m_color, ZeColor::FromRGBA(128, 0, 0, 255));
    EXPECT_FALSE(a.IsActive());
    EXPECT_EQ(a.GetKeyText(), ZeString("800000FF"));

    a.m_enabled = true;
    EXPECT_TRUE(a.IsActive()); // the default colour is opaque
    EXPECT_EQ(a.GetKeyText(), ZeString("800000FF"));
    a.m_color.a = 0;
    EXPECT_FALSE(a.IsActive());
    a.m_contrast = 1.0 + 1e-11;
    EXPECT_FALSE(a.IsActive());
    a.m_hue = 0.5;
    EXPECT_TRUE(a.IsActive());

    ZeColorAdjustment b = a;
    b.m_brightness = 5e-11;
    EXPECT_TRUE(a.IsEqual(b));
    b.m_algorithm = 2;
    EXPECT_FALSE(a.IsEqual(b));

    ZeColorAdjustment key;
    key.m_enabled = true;
    key.m_brightness = 0.25;
    key.m_mixBrightness = true;
    key.m_algorithm = 2;
    EXPECT_EQ(key.GetKeyText(), ZeString("800000FF0.25001.00000.00000.0000012"));
    key.m_enabled = false;
    EXPECT_EQ(key.GetKeyText(), ZeString("800000FF"));
}

TEST(ZeColorAdjustmentTest, InvertMirrorsColourAndBrightness)
{
    ZeColorAdjustment a;
    a.m_color = ZeColor::FromRGBA(200, 0, 0, 77);
    a.m_brightness = 0.3;
    a.Invert();
    EXPECT_EQ(a.m_color, ZeColor::FromRGBA(55, 0, 0, 77));
    EXPECT_DOUBLE_EQ(a.m_brightness, -0.3);
    a.m_color = ZeColor::FromRGBA(0, 0, 0, 5);
    a.Invert();
    EXPECT_EQ(a.m_color, ZeColor::FromRGBA(255, 255, 255, 5));
}

TEST(ZeColorAdjustmentTest, AlgorithmNames)
{
    struct Case
    {
        const char* text;
        int32_t expected;
    };
    const Case cases[] = {{"Full brightness", 0},
                          {"LINEAR BRIGHTNESS", 1},
                          {"linear Brightness", 1},
                          {"Brightness only saturated", 2},
                          {"", 0},
                          {"Linear", 0},
                          {"Something else", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ZeColorAdjustment::AlgorithmFromName(ZeString::FromLatin1(c.text)), c.expected);
    }
    EXPECT_EQ(ZeColorAdjustment::GetAlgorithmName(1), ZeString("Linear brightness"));
    EXPECT_EQ(ZeColorAdjustment::GetAlgorithmName(7), ZeString("Full brightness"));
}

TEST(ZeColorOpsTest, AdjustColorsColorizes)
{
    struct Case
    {
        const char* name;
        ZeColor color;
        bool keepSaturation;
        bool mixBrightness;
        int32_t algorithm;
        std::vector<uint32_t> expected;
    };
    // Pixels: green (H 85, S 255, V 200), grey 100 (S 0), pinkish (H 0, S 127, V 200).
    const Case cases[] = {
        // Hue of red, pixel's saturation and value: green -> red 200; grey stays grey.
        {"default colour", ZeColor::FromRGBA(128, 0, 0, 255), false, false, 0, {0x80C80000, kGrey100, 0x40C86464}},
        // Mixed by alpha 128: R (128 x 200) >> 8 = 100, G (127 x 200) >> 8 = 99; mixing equal
        // values loses one: (127 x 100 + 128 x 100) >> 8 = 99.
        {"half alpha", ZeColor::FromRGBA(128, 0, 0, 128), false, false, 0, {0x80646300, 0xFF636363, 0x40C76363}},
        // Keep the colour's saturation 255: grey 100 becomes red of value 100.
        {"keep saturation", ZeColor::FromRGBA(128, 0, 0, 255), true, false, 0, {0x80C80000, 0xFF640000, 0x40C80000}},
        // Mix brightness, algorithm 0 with a dark tint (V 64): ((200 + 1) x 129) >> 8 = 101;
        // saturation ((S + 1) x 255) >> 8: 255 for green, 0 for grey (value ((101 x 129) >> 8) = 50),
        // 127 for pinkish -> SetHSV(0, 127, 101): p = (128 x 102) >> 8 = 51.
        {"mix brightness darkening",
         ZeColor::FromRGBA(64, 0, 0, 255),
         false,
         true,
         0,
         {0x80650000, 0xFF323232, 0x40653333}},
        // Algorithm 1 with V 228: clamp(V + 100): 255 for 200, 200 for the grey.
        {"mix brightness linear",
         ZeColor::FromRGBA(228, 0, 0, 255),
         false,
         true,
         1,
         {0x80FF0000, 0xFFC8C8C8, 0x40FF8080}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap bitmap = MakeBitmap(3, 1, {kGreen200, kGrey100, kPinkish});
        ZeColorAdjustment a;
        a.m_enabled = true;
        a.m_color = c.color;
        a.m_keepColorSaturation = c.keepSaturation;
        a.m_mixBrightness = c.mixBrightness;
        a.m_algorithm = c.algorithm;
        bitmap.AdjustColors(a);
        EXPECT_EQ(Words(bitmap), c.expected);
        EXPECT_TRUE(bitmap.IsModified());
    }

    // Inactive: nothing at all, not even the flag.
    ZeBitmap bitmap = MakeBitmap(1, 1, {kGreen200});
    ZeColorAdjustment off;
    off.m_enabled = true;
    off.m_color.a = 0;
    bitmap.AdjustColors(off);
    EXPECT_EQ(Words(bitmap), (std::vector<uint32_t>{kGreen200}));
    EXPECT_FALSE(bitmap.IsModified());

    // Alpha 0 with a brightness change: no colorize, only the brightness.
    off.m_brightness = 10.0 / 255.0;
    bitmap.AdjustColors(off);
    EXPECT_EQ(Words(bitmap), (std::vector<uint32_t>{0x800AD20A}));
}

TEST(ZeColorOpsTest, BrightnessAndContrast)
{
    struct Case
    {
        const char* name;
        double contrast;
        double brightness;
        std::vector<uint32_t> expected;
    };
    // Pixel channels 0, 100, 200, 255 (as B of four pixels).
    const Case cases[] = {
        {"identity", 1.0, 0.0, {0xFF000000, 0xFF000064, 0xFF0000C8, 0xFF0000FF}},
        {"zero contrast", 0.0, 0.0, {0xFF7F7F7F, 0xFF7F7F7F, 0xFF7F7F7F, 0xFF7F7F7F}},
        // b = rint(127.5) = 128 (ties to even): 255 x (v - 127) / 255 + 255.
        {"brightness half", 1.0, 0.5, {0xFF808080, 0xFF8080E4, 0xFF8080FF, 0xFF8080FF}},
        // c = 510: 0 -> 127 - 254 < 0; 100 -> 127 - 54 = 73; 200 -> 273 -> 255.
        {"double contrast", 2.0, 0.0, {0xFF000000, 0xFF000049, 0xFF0000FF, 0xFF0000FF}},
        // c = 128 (ties to even): 0 -> 127 - 63 = 64 (truncating toward zero), 100 -> 127 - 13 = 114,
        // 200 -> 127 + 36 = 163, 255 -> 127 + 64 = 191.
        {"half contrast", 0.5, 0.0, {0xFF404040, 0xFF404072, 0xFF4040A3, 0xFF4040BF}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap bitmap = MakeBitmap(4, 1, {0xFF000000, 0xFF000064, 0xFF0000C8, 0xFF0000FF});
        bitmap.AdjustBrightnessContrast(c.contrast, c.brightness);
        EXPECT_EQ(Words(bitmap), c.expected);
        EXPECT_TRUE(bitmap.IsModified());
    }
}

TEST(ZeColorOpsTest, HueSaturationValue)
{
    struct Case
    {
        const char* name;
        double hue, saturation, value;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {"nothing", 0.0, 0.0, 0.0, {kGreen200, kPinkish}},
        {"grey", 0.0, -1.0, 0.0, {0x80C8C8C8, 0x40C8C8C8}},
        // Value + rint(0.1 x 255) = 26: 226.
        {"brighter", 0.0, 0.0, 0.1, {0x8000E200, 0x40E27171}},
        // Saturation x (128 + 256) / 256 = 190 for 127 (pinkish): SetHSV(0, 190, 200), p = 51.
        {"more saturation", 0.0, 0.5, 0.0, {kGreen200, 0x40C83333}},
        // Hue + 85: green (85) becomes blue (170: sector 3, f 252, so G = (3 x 201) >> 8 = 2); red
        // (0) becomes green.
        {"third turn", 85.0 / 255.0, 0.0, 0.0, {0x800002C8, 0x4064C864}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap bitmap = MakeBitmap(2, 1, {kGreen200, kPinkish});
        bitmap.AdjustHSV(c.hue, c.saturation, c.value);
        EXPECT_EQ(Words(bitmap), c.expected);
        EXPECT_TRUE(bitmap.IsModified());
    }
}

TEST(ZeColorOpsTest, AnInfiniteSaturationFactorActsAsAHugeOne)
{
    // The grey pixel has no saturation to multiply (0 x infinity): it takes only the offset.
    for (const float factor : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()})
    {
        ZeBitmap infinite = MakeBitmap(3, 1, {kPinkish, 0xFFFFFFFF, 0xFF1E3CC8});
        ZeBitmap huge = infinite;
        infinite.AdjustSaturation(10, factor);
        huge.AdjustSaturation(10, factor > 0 ? 1e30f : -1e30f);
        EXPECT_EQ(Words(infinite), Words(huge)) << factor;
        EXPECT_EQ(Words(infinite)[1], 0xFFFFF5F5u) << factor;
    }
}

TEST(ZeColorOpsTest, PerPixelOperations)
{
    struct Case
    {
        const char* name;
        void (*apply)(ZeBitmap&);
        std::vector<uint32_t> expected;
    };
    // Pixels: pinkish, white, a mid colour R 30 G 60 B 200 (alpha 255).
    const Case cases[] = {
        // s = 127: trunc(63.5) + 10 = 73 -> SetHSV(0, 73, 200) = (200, 142, 142); white gets
        // saturation 10 -> (255, 245, 245); the mid colour (H 163, S 216) gets 118.
        {"saturation", [](ZeBitmap& b) { b.AdjustSaturation(10, 0.5f); }, {0x40C88E8E, 0xFFFFF5F5, 0xFF6B7CC8}},
        {"invert colours", [](ZeBitmap& b) { b.InvertColors(); }, {0x40379B9B, 0xFF000000, 0xFFE1C337}},
        // m = 200: 200 -> 55, 100 -> 100 x 55 / 200 = 27; white -> black.
        {"invert brightness", [](ZeBitmap& b) { b.InvertBrightness(); }, {0x40371B1B, 0xFF000000, 0xFF081037}},
        // (7471 B + 38469 G + 19595 R) >> 16; white gives 254.
        {"greyscale", [](ZeBitmap& b) { b.ToGreyscale(); }, {0x40818181, 0xFFFEFEFE, 0xFF424242}},
        // Pinkish: v 200 -> max(55, 63) = 63, SetHSV(0, 127, 63) = (63, 32, 32); white: v 0 -> black;
        // the mid colour: max(55, 216 >> 1) = 108.
        {"invert value soft", [](ZeBitmap& b) { b.InvertValueSoft(); }, {0x403F2020, 0xFF000000, 0xFF10206C}},
        {"set alpha", [](ZeBitmap& b) { b.SetAlpha(9); }, {0x09C86464, 0x09FFFFFF, 0x091E3CC8}},
        {"set rgb", [](ZeBitmap& b) { b.SetRGB(ZeColor::FromRGBA(1, 2, 3, 4)); }, {0x40010203, 0xFF010203, 0xFF010203}},
        {"fill", [](ZeBitmap& b) { b.Fill(ZeColor::FromRGBA(1, 2, 3, 4)); }, {0x04010203, 0x04010203, 0x04010203}},
        // k = (R 128, G 255, B 0) opaque: ((c + 1) x k) >> 8.
        {"multiply opaque",
         [](ZeBitmap& b) { b.MultiplyColor(ZeColor::FromRGBA(128, 255, 0, 255)); },
         {0x40646400, 0xFF80FF00, 0xFF0F3C00}},
        // Alpha 128: (m x 128 + c x 127) >> 8; R 200: m = 100 -> 149.
        {"multiply half",
         [](ZeBitmap& b) { b.MultiplyColor(ZeColor::FromRGBA(128, 255, 0, 128)); },
         {0x40956331, 0xFFBEFE7E, 0xFF163B63}},
        {"multiply transparent",
         [](ZeBitmap& b) { b.MultiplyColor(ZeColor::FromRGBA(0, 0, 0, 0)); },
         {0x40C86464, 0xFFFFFFFF, 0xFF1E3CC8}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap bitmap = MakeBitmap(3, 1, {kPinkish, 0xFFFFFFFF, 0xFF1E3CC8});
        c.apply(bitmap);
        EXPECT_EQ(Words(bitmap), c.expected);
        EXPECT_TRUE(bitmap.IsModified());
    }
}

TEST(ZeColorOpsTest, PaletteModeWorksOnTheEntries)
{
    ZeBitmap bitmap;
    bitmap.SetSizePalette(2, 1);
    for (int32_t i = 0; i < 256; ++i)
        bitmap.GetPalette()[i] = ZeColor::FromRGBA(static_cast<uint8_t>(i), 0, 0, 255);
    bitmap.GetIndexPlane()[0] = 3;
    bitmap.GetIndexPlane()[1] = 200;
    EXPECT_FALSE(bitmap.HasTransparency());
    bitmap.InvertColors();
    EXPECT_EQ(bitmap.GetPalette()[3], ZeColor::FromRGBA(252, 255, 255, 255));
    EXPECT_EQ(bitmap.GetPixel(1, 0), ZeColor::FromRGBA(55, 255, 255, 255));
    bitmap.FillIndexPlane(7);
    EXPECT_EQ(bitmap.GetIndexPlane()[0], 7);
    EXPECT_EQ(bitmap.GetIndexPlane()[1], 7);
    bitmap.GetPalette()[255].a = 249;
    EXPECT_TRUE(bitmap.HasTransparency());
}

TEST(ZeColorOpsTest, TransparencyAndEmptyBitmaps)
{
    EXPECT_FALSE(ZeBitmap().HasTransparency());
    const ZeBitmap opaque = MakeBitmap(2, 1, {0xFA000000, 0xFFFFFFFF});
    EXPECT_FALSE(opaque.HasTransparency());
    EXPECT_FALSE(opaque.IsModified());
    EXPECT_TRUE(MakeBitmap(2, 1, {0xFF000000, 0xF9FFFFFF}).HasTransparency());

    // True colour: FillIndexPlane only sets the flag. Empty bitmaps take every operation.
    ZeBitmap bitmap = MakeBitmap(1, 1, {0xFF123456});
    bitmap.FillIndexPlane(3);
    EXPECT_EQ(Words(bitmap), (std::vector<uint32_t>{0xFF123456}));
    EXPECT_TRUE(bitmap.IsModified());

    ZeBitmap empty;
    ZeColorAdjustment a;
    a.m_enabled = true;
    a.m_hue = 0.2;
    empty.AdjustColors(a);
    empty.AdjustSaturation(1, 2.0f);
    empty.ToGreyscale();
    empty.Fill(ZeColor{});
    EXPECT_TRUE(empty.IsEmpty());
}
