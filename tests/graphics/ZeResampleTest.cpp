// Tests of bitmap resampling: exact halving, resizing, in-place resampling and repeated halving.
#include "ZeGraphicsTestSupport.h"
#include "core/ZeException.h"
#include "graphics/ZeBitmap.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using ze::test::MakeBitmap;
using ze::test::Words;

namespace
{

constexpr uint32_t K = 0xFF000000u; // opaque black
constexpr uint32_t W = 0xFFFFFFFFu; // opaque white

// Alpha is random too, so the pixels cover transparent, partial and opaque values. The generator
// is passed in by the caller with a fixed seed, which makes each run use the same image.
ZeBitmap ResampleRandomBitmap(std::mt19937& random, int32_t width, int32_t height)
{
    std::vector<uint32_t> words(static_cast<size_t>(width) * height);
    for (uint32_t& w : words)
        w = static_cast<uint32_t>(random());
    return MakeBitmap(width, height, words);
}

// 4 x 4 of four 2 x 2 blocks, with their halves by hand:
// - all opaque: the plain average, B (10 + 11 + 12 + 13) >> 2 = 11, G 90 >> 2 = 22, R 130 >> 2 = 32;
// - two opaque white, two transparent black: alpha 510 >> 2 = 127, colour 255 * 510 / 510 = 255;
// - all transparent: alpha 0 and the colour of the top-left pixel;
// - alphas 255, 51, 0, 102 with B 100, 0, 200, 50: alpha 408 >> 2 = 102, B (25500 + 5100) / 408 = 75.
const std::vector<uint32_t> kBlocks = {
    0xFF1F150Au, 0xFF20160Bu, 0xFFFFFFFFu, 0x00000000u, //
    0xFF21170Cu, 0xFF22180Du, 0x00000000u, 0xFFFFFFFFu, //
    0x00123456u, 0x00ABCDEFu, 0xFF000064u, 0x33000000u, //
    0x00777777u, 0x00888888u, 0x000000C8u, 0x66000032u, //
};
// One word per block, left to right and top to bottom. Averages are cut, not rounded: blue 46 / 4
// = 11.5 gives 11, or 0x0B.
const std::vector<uint32_t> kHalvedBlocks = {0xFF20160Bu, 0x7FFFFFFFu, 0x00123456u, 0x6600004Bu};

} // namespace

TEST(ZeResampleTest, HalveFromAveragesEachBlockByAlpha)
{
    const ZeBitmap source = MakeBitmap(4, 4, kBlocks);
    ZeBitmap half;
    half.HalveFrom(source);
    EXPECT_EQ(half.GetWidth(), 2);
    EXPECT_EQ(half.GetHeight(), 2);
    EXPECT_EQ(Words(half), kHalvedBlocks);
    EXPECT_TRUE(half.IsModified());

    // An odd last column and row are dropped.
    std::vector<uint32_t> odd;
    // The fifth column and row hold an opaque grey found nowhere in kBlocks, so a single border
    // pixel taken into an average would change the result. The index uses y * 4 because kBlocks is
    // four wide.
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 5; ++x)
            odd.push_back(x < 4 && y < 4 ? kBlocks[y * 4 + x] : 0xFF5A5A5Au);
    ZeBitmap fromOdd;
    fromOdd.HalveFrom(MakeBitmap(5, 5, odd));
    EXPECT_EQ(Words(fromOdd), kHalvedBlocks);

    // In place.
    ZeBitmap self = MakeBitmap(4, 4, kBlocks);
    // Source and target share their pixels here, so the result must not overwrite pixels that a
    // later block still needs.
    self.HalveFrom(self);
    EXPECT_EQ(Words(self), kHalvedBlocks);
}

TEST(ZeResampleTest, HalveFromPaletteKeepsTopLeftIndices)
{
    ZeBitmap source;
    source.SetSizePalette(5, 3);
    // Each entry gets a different alpha, so an entry that is lost or copied to the wrong place
    // fails the comparison at the end.
    for (int32_t i = 0; i < 256; ++i)
        source.GetPalette()[i] = ZeColor::FromUInt32(0x01000000u * static_cast<uint32_t>(i) + 7);
    // Row 0 holds the indices 1 to 5. The two whole blocks start at columns 0 and 2, which gives 1
    // and 3; indices are picked and not averaged, because the mean of two indices names an
    // unrelated colour.
    for (int32_t i = 0; i < 15; ++i)
        source.GetIndexPlane()[i] = static_cast<uint8_t>(i + 1);
    // The target starts as a true-colour bitmap, so halving has to switch its mode as well as its
    // size.
    ZeBitmap half = MakeBitmap(1, 1, {K});
    half.HalveFrom(source);
    ASSERT_TRUE(half.IsPaletteMode());
    EXPECT_EQ(half.GetWidth(), 2);
    EXPECT_EQ(half.GetHeight(), 1);
    EXPECT_EQ(std::vector<uint8_t>(half.GetIndexPlane(), half.GetIndexPlane() + 2), (std::vector<uint8_t>{1, 3}));
    for (int32_t i = 0; i < 256; ++i)
        EXPECT_EQ(half.GetPalette()[i], source.GetPalette()[i]);
}

TEST(ZeResampleTest, HalveFromZeroSizeGivesEmpty)
{
    struct Case
    {
        const char* name;
        int32_t width, height;
        bool palette;
    };
    // One side of length 1 is enough: 1 / 2 = 0, so 1 x 5 would become 0 x 2, which counts as
    // empty.
    const Case cases[] = {
        {"1 x 5", 1, 5, false},        {"5 x 1", 5, 1, false}, {"1 x 1", 1, 1, false},
        {"1 x 4 palette", 1, 4, true}, {"empty", 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap source(c.width, c.height);
        if (c.palette)
            source.SetSizePalette(c.width, c.height);
        // Starting from a filled target shows that the old image is dropped, not merely left
        // alone.
        ZeBitmap half = MakeBitmap(2, 2, {K, K, K, K});
        half.HalveFrom(source);
        EXPECT_TRUE(half.IsEmpty());
        // The empty result is not in palette mode even when the source was.
        EXPECT_FALSE(half.IsPaletteMode());
        EXPECT_TRUE(half.IsModified());
    }
}

TEST(ZeResampleTest, ResampleByHand)
{
    // Both rows are equal, so the expected values depend on the horizontal mix alone. At the
    // middle column white has the 128 share: (255 * 128) >> 8 = 127 = 0x7F.
    const std::vector<uint32_t> blackWhite = {K, W, K, W};
    // Bilinear mixes alpha too: (255 * 128 + 255 * 127) >> 8 = 254.
    const uint32_t MB = 0xFE7F7F7Fu;
    struct Case
    {
        const char* name;
        int32_t sourceWidth, sourceHeight;
        std::vector<uint32_t> source;
        // Quality 0 is nearest, 1 bilinear and 2 bicubic; the cases show where the size change
        // overrides the request.
        int32_t width, height, quality;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {"4 x 4 to 2 x 2 halves exactly", 4, 4, kBlocks, 2, 2, 1, kHalvedBlocks},
        // Enlarging the width raises nearest to bilinear: the middle column mixes black and white.
        {"enlarging with quality 0 is bilinear", 2, 2, blackWhite, 3, 2, 0, {K, MB, W, K, MB, W}},
        {"enlarging with quality 2 stays bicubic", 2, 2, blackWhite, 3, 2, 2, {K, 0xFF7F7F7Fu, W, K, 0xFF7F7F7Fu, W}},
        // Only the height grows: nearest stays nearest (rows 0, rint(0.5) = 0, 1).
        {"taller with quality 0 stays nearest", 2, 2, {K, W, W, K}, 2, 3, 0, {K, W, K, W, W, K}},
        {"1 x 1 fills the whole bitmap", 1, 1, {0x80402010u}, 3, 1, 2, {0x80402010u, 0x80402010u, 0x80402010u}},
        {"same size copies", 2, 2, blackWhite, 2, 2, 2, blackWhite},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ZeBitmap source = MakeBitmap(c.sourceWidth, c.sourceHeight, c.source);
        ZeBitmap target = MakeBitmap(1, 1, {0x12345678u});
        // The clip corners are inclusive, so this rectangle is empty. The expected pixels can
        // appear only if the target's old clip does not limit the resampling.
        target.SetClipRect(0, 0, -1, -1);
        target.ResampleFrom(source, c.width, c.height, c.quality);
        EXPECT_EQ(target.GetWidth(), c.width);
        EXPECT_EQ(target.GetHeight(), c.height);
        EXPECT_EQ(Words(target), c.expected);
        EXPECT_TRUE(target.IsModified());

        ZeBitmap inPlace = source;
        // The flag is cleared first so that the check below sees only what Resample itself does.
        inPlace.ClearModified();
        inPlace.Resample(c.width, c.height, c.quality);
        EXPECT_EQ(Words(inPlace), c.expected);
        // Resample to the present size is no change and leaves the flag clear, whereas
        // ResampleFrom above sets it even for a plain copy.
        EXPECT_EQ(inPlace.IsModified(), c.width != c.sourceWidth || c.height != c.sourceHeight);

        ZeBitmap self = source;
        // With the bitmap as its own source, resizing the target must not destroy the pixels
        // before they are sampled.
        self.ResampleFrom(self, c.width, c.height, c.quality);
        EXPECT_EQ(Words(self), c.expected);
    }
}

TEST(ZeResampleTest, ResampleKeepsTheImageForItsOwnSizeAndZero)
{
    std::mt19937 random(3);
    const ZeBitmap original = ResampleRandomBitmap(random, 5, 5);
    ZeBitmap bitmap = original;
    bitmap.ClearModified();
    bitmap.Resample(5, 5, 1);
    EXPECT_EQ(Words(bitmap), Words(original));
    EXPECT_FALSE(bitmap.IsModified());
    // Resample ignores a zero size and keeps the image. ResampleFrom and ResampleSmooth give an
    // empty bitmap for the same request, as the degenerate sizes below show.
    bitmap.Resample(0, 0, 1);
    EXPECT_EQ(bitmap.GetWidth(), 5);
    EXPECT_EQ(Words(bitmap), Words(original));

    // 5 x 5 to 2 x 2 takes the halving path and ignores the last row and column.
    ZeBitmap halved = original;
    // Both sides are exactly 5 / 2 = 2, so the averaging of HalveFrom is used and the bicubic
    // quality asked for has no effect.
    halved.Resample(2, 2, 2);
    ZeBitmap expected;
    expected.HalveFrom(original);
    EXPECT_EQ(Words(halved), Words(expected));
}

TEST(ZeResampleTest, ResampleSmoothByHand)
{
    // Enlarging with quality 0 stays nearest here: the middle column (0.5 rounds to 0) is black.
    const ZeBitmap source = MakeBitmap(2, 2, {K, W, K, W});
    ZeBitmap target;
    // This is where the two ways of resizing differ: ResampleFrom raises quality 0 to bilinear
    // when the width grows, and ResampleSmooth does not.
    ZeBitmap::ResampleSmooth(target, source, 3, 2, 0);
    EXPECT_EQ(Words(target), (std::vector<uint32_t>{K, K, W, K, K, W}));
    EXPECT_TRUE(target.IsModified());

    // The same size gives a plain copy.
    ZeBitmap copy;
    ZeBitmap::ResampleSmooth(copy, source, 2, 2, 1);
    EXPECT_EQ(Words(copy), Words(source));

    // 4 x 4 to 2 x 2: one exact halving, then a 1:1 stretch.
    ZeBitmap blocks;
    ZeBitmap::ResampleSmooth(blocks, MakeBitmap(4, 4, kBlocks), 2, 2, 1);
    EXPECT_EQ(Words(blocks), kHalvedBlocks);

    // Target and source the same bitmap, with and without halving.
    ZeBitmap self = source;
    ZeBitmap::ResampleSmooth(self, self, 3, 2, 0);
    EXPECT_EQ(Words(self), (std::vector<uint32_t>{K, K, W, K, K, W}));
    ZeBitmap selfBlocks = MakeBitmap(4, 4, kBlocks);
    ZeBitmap::ResampleSmooth(selfBlocks, selfBlocks, 2, 2, 1);
    EXPECT_EQ(Words(selfBlocks), kHalvedBlocks);
}

TEST(ZeResampleTest, ResampleSmoothHalvesWhileTwiceTheRequest)
{
    // 1000 x 100 to 50 x 50: halved four times (to 62 x 6), then enlarged vertically.
    std::mt19937 random(11);
    const ZeBitmap source = ResampleRandomBitmap(random, 1000, 100);
    ZeBitmap expected = source;
    // The width goes 1000, 500, 250, 125, 62 and the height 100, 50, 25, 12, 6. After the first
    // step only the width is still at least twice the request, yet both sides keep halving; 62 is
    // below 100, so it ends there.
    for (int i = 0; i < 4; ++i)
        expected.HalveFrom(expected);
    ASSERT_EQ(expected.GetWidth(), 62);
    ASSERT_EQ(expected.GetHeight(), 6);
    ZeBitmap stretched(50, 50);
    ZeRect whole{0, 0, 49, 49};
    // The corners are inclusive, so 61 and 5 name the last column and row of the 62 x 6 image. The
    // final 1 matches the quality given to ResampleSmooth below, without which the two results
    // could not be compared word for word.
    stretched.StretchCopy(whole, expected, 0, 0, 61, 5, ZeColor::FromRGBA(255, 255, 255, 255), 1);

    ZeBitmap target;
    ZeBitmap::ResampleSmooth(target, source, 50, 50, 1);
    EXPECT_EQ(Words(target), Words(stretched));
}

TEST(ZeResampleTest, DegenerateSizesEndAndDivideByNothing)
{
    std::mt19937 random(13);
    const ZeBitmap source = ResampleRandomBitmap(random, 7, 3);
    struct Case
    {
        const char* name;
        int32_t width, height;
    };
    // A target side of 1 is the delicate case. Samples are spaced (source - 1) / (target - 1)
    // apart, as in 2 to 3 columns with step 0.5, and that divisor would be 0 here.
    const Case cases[] = {{"0 x 0", 0, 0},      {"0 x 5", 0, 5}, {"5 x 0", 5, 0},
                          {"negative", -3, -3}, {"1 x 1", 1, 1}, {"1 x 9", 1, 9}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap smooth;
        ZeBitmap::ResampleSmooth(smooth, source, c.width, c.height, 1);
        ZeBitmap from;
        from.ResampleFrom(source, c.width, c.height, 2);
        // One side of zero or less is enough to make the result empty, whatever the other side is.
        const bool empty = c.width <= 0 || c.height <= 0;
        EXPECT_EQ(smooth.IsEmpty(), empty);
        EXPECT_EQ(from.IsEmpty(), empty);
        if (!empty)
        {
            EXPECT_EQ(smooth.GetWidth(), c.width);
            EXPECT_EQ(from.GetHeight(), c.height);
        }
    }
    // Halving stops before it would leave nothing: 7 x 3 to 1 x 1 halves once (3 x 1) and takes
    // that image's first pixel.
    ZeBitmap tiny;
    // The 3 x 1 image is still more than twice as wide as the request, but another halving would
    // make its height 1 / 2 = 0.
    ZeBitmap::ResampleSmooth(tiny, source, 1, 1, 1);
    ZeBitmap half;
    half.HalveFrom(source);
    EXPECT_EQ(Words(tiny), (std::vector<uint32_t>{half.GetPixel(0, 0).ToUInt32()}));

    // From an empty source.
    ZeBitmap target;
    // An empty source has no pixels to sample, yet the target still gets the requested size. Only
    // the width is checked, not the contents.
    ZeBitmap::ResampleSmooth(target, ZeBitmap(), 4, 4, 1);
    EXPECT_EQ(target.GetWidth(), 4);
    ZeBitmap one(1, 1);
    one.Resample(3, 3, 2);
    EXPECT_EQ(one.GetWidth(), 3);
}

TEST(ZeResampleTest, OversizedRequestsAreRefusedAndLoseNothing)
{
    std::mt19937 random(17);
    const ZeBitmap original = ResampleRandomBitmap(random, 3, 3);
    ZeBitmap bitmap = original;
    try
    {
        // 65536 x 65536 is 2^32, which wraps to 0 in 32 bits, so the size test must multiply in a
        // wider type to notice it. The comparison below then shows that the refusal came before
        // the old pixels were given up.
        bitmap.Resample(65536, 65536, 1);
        ADD_FAILURE() << "no exception";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), "Image of 65536 x 65536 pixels is too large.");
        EXPECT_EQ(e.GetCode(), 0);
    }
    EXPECT_EQ(Words(bitmap), Words(original));
    // 46341 is the smallest side whose square, 2147488281, exceeds the largest signed 32-bit
    // value, 2147483647.
    EXPECT_THROW(bitmap.ResampleFrom(original, 46341, 46341, 0), ZeException);
    EXPECT_EQ(Words(bitmap), Words(original));
    // In 32-bit arithmetic twice this side would wrap to -2, and a 3 x 3 source would then seem
    // large enough to halve. The request has to end in the exception instead.
    EXPECT_THROW(ZeBitmap::ResampleSmooth(bitmap, original, 2147483647, 2147483647, 0), ZeException);
    EXPECT_EQ(Words(bitmap), Words(original));
}

TEST(ZeResampleTest, PaletteSourcesResample)
{
    ZeBitmap source;
    source.SetSizePalette(4, 4);
    // Entry i is the opaque grey i, so an index of the source can be read directly as its grey
    // level.
    for (int32_t i = 0; i < 256; ++i)
        source.GetPalette()[i] = ZeColor::FromUInt32(0xFF000000u | static_cast<uint32_t>(i) * 0x010101u);
    for (int32_t i = 0; i < 16; ++i)
        source.GetIndexPlane()[i] = static_cast<uint8_t>(i * 16);
    ZeBitmap halved = source;
    // Exactly half the size takes the halving path, which picks indices and so keeps the palette.
    halved.Resample(2, 2, 1);
    EXPECT_TRUE(halved.IsPaletteMode());

    // Other sizes stretch the palette colours into a true-colour bitmap.
    ZeBitmap wider;
    wider.ResampleFrom(source, 7, 4, 1);
    EXPECT_FALSE(wider.IsPaletteMode());
    EXPECT_EQ(wider.GetPixel(0, 0), source.GetPixel(0, 0));
    // Seven columns over four give a step of 3 / 6 = 0.5, so column 6 lands exactly on source
    // column 3. The corners are therefore unmixed and can be compared for equality: index 15 * 16
    // = 240 gives grey 240.
    EXPECT_EQ(wider.GetPixel(6, 3), source.GetPixel(3, 3));
}
