// Tests of the histogram: computation, level tables, bar painting and applying levels (with dither).
#include "graphics/ZeHistogram.h"

#include "core/numeric/ZeGlobalRandom.h"
#include "graphics/ZeBitmap.h"
#include "tests/graphics/ZeGraphicsTestSupport.h"

#include <gtest/gtest.h>
#include <vector>

using ze::test::MakeBitmap;
using ze::test::Words;

TEST(ZeHistogramTest, ComputeCountsChannelsAndValue)
{
    // (B 10, G 20, R 30) and (B 30, G 20, R 10).
    const ZeBitmap bitmap = MakeBitmap(2, 1, {0xFF1E140A, 0x800A141E});
    ZeHistogram h;
    bitmap.ComputeHistogram(h);
    EXPECT_EQ(h.red.counts[10], 1);
    EXPECT_EQ(h.red.counts[30], 1);
    EXPECT_EQ(h.green.counts[20], 2);
    EXPECT_EQ(h.blue.counts[10], 1);
    EXPECT_EQ(h.value.counts[30], 2);
    EXPECT_EQ(h.value.counts[10], 0);
    EXPECT_EQ(h.red.smallestValue, 10);
    EXPECT_EQ(h.red.largestValue, 30);
    EXPECT_EQ(h.red.meanValue, 20);
    EXPECT_EQ(h.green.largestCount, 2);
    EXPECT_EQ(h.green.meanCount, 0);
    EXPECT_FALSE(bitmap.IsModified());

    // 600 pixels: mean count 600 / 256 = 2.
    ZeBitmap large(30, 20);
    ZeHistogram white;
    large.ComputeHistogram(white);
    EXPECT_EQ(white.value.counts[255], 600);
    EXPECT_EQ(white.value.meanCount, 2);
    EXPECT_EQ(white.blue.meanValue, 255);

    ZeHistogram empty;
    ZeBitmap().ComputeHistogram(empty);
    EXPECT_EQ(empty.red.largestCount, 0);
    EXPECT_EQ(empty.red.smallestValue, 255);
    EXPECT_EQ(empty.red.largestValue, 0);
    EXPECT_EQ(empty.red.meanValue, 0);
}

TEST(ZeHistogramTest, LevelTables)
{
    ZeHistogram h;
    const auto populate = [](ZeHistogramChannel& c, int32_t from, int32_t to, int32_t mean)
    {
        for (int32_t v = from; v <= to; ++v)
            c.counts[v] = 100;
        c.largestCount = 100;
        c.meanValue = static_cast<uint8_t>(mean);
    };
    populate(h.red, 50, 200, 125);
    populate(h.green, 30, 100, 65);
    populate(h.blue, 200, 200, 200);
    h.green.counts[250] = 1; // reaches the threshold 100 / 64 = 1

    uint8_t tables[768];
    h.GetLevelsPerChannel(tables);
    EXPECT_EQ(tables[0], 0);
    EXPECT_EQ(tables[50], 0);
    EXPECT_EQ(tables[125], 128); // rint(75 x 1.7) = rint(127.5), ties to even
    EXPECT_EQ(tables[200], 255);
    EXPECT_EQ(tables[255], 255);
    // Green: 30 .. 250 (the lone count 1 reaches the threshold 1).
    EXPECT_EQ(tables[256 + 30], 0);
    EXPECT_EQ(tables[256 + 250], 255);
    // Blue: a single value: lo = hi = 200, so hi = 201.
    EXPECT_EQ(tables[512 + 200], 0);
    EXPECT_EQ(tables[512 + 201], 255);

    // One stretch for all: lo = min(50, 30, 200), hi = max(200, 250, 200).
    h.GetLevels(tables);
    for (int32_t c = 0; c < 3; ++c)
    {
        SCOPED_TRACE(c);
        EXPECT_EQ(tables[256 * c + 30], 0);
        EXPECT_EQ(tables[256 * c + 140], 128); // rint(110 x 255 / 220) = rint(127.5)
        EXPECT_EQ(tables[256 * c + 250], 255);
    }

    // Counts below the threshold up to the mean: the search stops at the mean.
    ZeHistogram skewed;
    skewed.red.counts[0] = 1;
    skewed.red.counts[255] = 1000;
    skewed.red.largestCount = 1000;
    skewed.red.meanValue = 254;
    skewed.GetLevelsPerChannel(tables);
    EXPECT_EQ(tables[254], 0);
    EXPECT_EQ(tables[255], 255);

    // An empty histogram (threshold 0) gives the identity.
    ZeHistogram none;
    none.GetLevels(tables);
    for (int32_t v = 0; v < 256; ++v)
        EXPECT_EQ(tables[v], v);
}

TEST(ZeHistogramTest, ApplyLevels)
{
    uint8_t identity[768];
    for (int32_t i = 0; i < 768; ++i)
        identity[i] = static_cast<uint8_t>(i & 255);
    ZeBitmap bitmap = MakeBitmap(2, 1, {0x80102030, 0xFFFFFFFF});
    bitmap.ApplyLevels(identity, 0);
    EXPECT_EQ(Words(bitmap), (std::vector<uint32_t>{0x80102030, 0xFFFFFFFF}));
    EXPECT_TRUE(bitmap.IsModified());

    uint8_t tables[768];
    for (int32_t v = 0; v < 256; ++v)
    {
        tables[v] = static_cast<uint8_t>(255 - v); // red inverted
        tables[256 + v] = static_cast<uint8_t>(v / 2);
        tables[512 + v] = 7;
    }
    bitmap.ApplyLevels(tables, -3);
    EXPECT_EQ(Words(bitmap), (std::vector<uint32_t>{0x80EF1007, 0xFF007F07}));

    // Dither 2: the first pixel gets d = 0, each next one (s >> 16) mod 5 - 2 of the advanced state.
    ZeGlobalRandom::SetState(12345);
    uint64_t seed = 12345;
    std::vector<uint32_t> expected;
    std::vector<uint32_t> start(6, 0xFF808080);
    int64_t d = 0;
    for (size_t i = 0; i < start.size(); ++i)
    {
        const uint32_t v = static_cast<uint32_t>(0x80 + d);
        expected.push_back(0xFF000000u | v << 16 | v << 8 | v);
        seed = (seed * 0x5DEECE66Dull + 11) & ((1ull << 48) - 1);
        d = static_cast<int64_t>((seed >> 16) % 5) - 2;
    }
    ZeBitmap dithered = MakeBitmap(6, 1, start);
    dithered.ApplyLevels(identity, 2);
    EXPECT_EQ(Words(dithered), expected);

    // Palette mode: the entries go through the tables; alpha stays.
    ZeBitmap palette;
    palette.SetSizePalette(1, 1);
    for (int32_t i = 0; i < 256; ++i)
        palette.GetPalette()[i] = ZeColor::FromRGBA(static_cast<uint8_t>(i), 100, 0, 9);
    palette.ApplyLevels(tables, 5);
    EXPECT_EQ(palette.GetPalette()[10], ZeColor::FromRGBA(245, 50, 7, 9));
}

TEST(ZeHistogramTest, PaintHistogramDrawsBars)
{
    ZeHistogramChannel channel;
    channel.counts[0] = 100;  // column 0: count[0]
    channel.counts[1] = 6300; // column 1: mean of counts 0..127 = 6400 / 128 = 50
    channel.largestCount = 100;
    channel.meanCount = 50; // scale min(4 x 50, 100) = 100
    // Column 2: mean of counts 127..255 = 0, still one row.

    ZeBitmap target(3, 4);
    target.Fill(ZeColor{});
    const ZeColor k = ZeColor::FromRGBA(30, 20, 10, 255);
    ZeBitmap::PaintHistogram(channel, target, ZeRect{0, 0, 2, 3}, k);
    const uint32_t K = 0xFF1E140A;
    EXPECT_EQ(Words(target), (std::vector<uint32_t>{K, 0, 0, K, 0, 0, K, K, 0, K, K, K}));

    // Half-transparent colour over the bars: alpha adds up, colours mix by 128.
    const ZeColor half = ZeColor::FromRGBA(130, 120, 110, 128);
    target.SetClipRect(0, 1, 1, 3); // column 2 and row 0 are outside
    ZeBitmap::PaintHistogram(channel, target, ZeRect{0, 0, 2, 3}, half);
    // (30 x 127 + 130 x 128) >> 8 = 79, (20 x 127 + 120 x 128) >> 8 = 69, (10 x 127 + 110 x 128) >> 8 = 59.
    const uint32_t M = 0xFF4F453B;
    EXPECT_EQ(Words(target), (std::vector<uint32_t>{K, 0, 0, M, 0, 0, M, M, 0, M, M, K}));
}

TEST(ZeHistogramTest, PaintHistogramNeverDividesByZero)
{
    ZeHistogramChannel channel;
    channel.counts[0] = 3;
    channel.largestCount = 3;
    channel.meanCount = 0; // fewer than 256 pixels: the largest count scales the bars
    ZeBitmap target(2, 3);
    target.Fill(ZeColor{});
    ZeBitmap::PaintHistogram(channel, target, ZeRect{0, 0, 1, 2}, ZeColor::FromRGBA(1, 1, 1, 255));
    EXPECT_EQ(Words(target), (std::vector<uint32_t>{0xFF010101, 0, 0xFF010101, 0, 0xFF010101, 0xFF010101}));

    // One-pixel-wide rectangles and empty channels draw nothing.
    ZeBitmap untouched(2, 2);
    untouched.Fill(ZeColor{});
    ZeBitmap::PaintHistogram(channel, untouched, ZeRect{1, 0, 1, 1}, ZeColor::FromRGBA(1, 1, 1, 255));
    ZeBitmap::PaintHistogram(ZeHistogramChannel{}, untouched, ZeRect{0, 0, 1, 1}, ZeColor::FromRGBA(1, 1, 1, 255));
    EXPECT_EQ(Words(untouched), (std::vector<uint32_t>{0, 0, 0, 0}));

    // A rectangle one row high paints row y2 only; a far-off rectangle reaches no pixel here.
    channel.counts[0] = 1000000000;
    ZeBitmap::PaintHistogram(channel, untouched, ZeRect{0, 1, 1, 1}, ZeColor::FromRGBA(1, 1, 1, 255));
    ZeBitmap::PaintHistogram(channel, untouched, ZeRect{-100000, 5, 100000, 9}, ZeColor::FromRGBA(1, 1, 1, 255));
    EXPECT_EQ(Words(untouched), (std::vector<uint32_t>{0, 0, 0xFF010101, 0xFF010101}));
    // Bars far taller than the rectangle stop at the clip rectangle.
    ZeBitmap::PaintHistogram(channel, untouched, ZeRect{0, -5, 1, 1}, ZeColor::FromRGBA(1, 1, 1, 255));
    EXPECT_EQ(Words(untouched), std::vector<uint32_t>(4, 0xFF010101));
}
