// Tests of bitmap geometry and content operations: turns, mirrors, rotation, crops, rectangle
// copies and fills, blur, smoothing and colour bleeding.
#include "ZeGraphicsTestSupport.h"
#include "graphics/ZeBitmap.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <numbers>
#include <random>
#include <vector>

using ze::test::MakeBitmap;
using ze::test::Words;

namespace
{

// Targets are filled with this word beforehand, so a pixel that an operation must leave alone can
// be recognised. Its four bytes differ, so a write to a single channel or a swap of two channels
// shows as well.
constexpr uint32_t kGeometrySentinel = 0x11223344u;

// The generator is taken by reference and moves on, so successive calls give different images,
// while the fixed seeds in the tests repeat the same sequence on each run. Alpha is random too, so
// transparent and translucent pixels occur.
ZeBitmap GeometryRandomBitmap(std::mt19937& random, int32_t width, int32_t height)
{
    // The cast comes first so that the product is computed in size_t and not in int32_t.
    std::vector<uint32_t> words(static_cast<size_t>(width) * height);
    for (uint32_t& w : words)
        w = static_cast<uint32_t>(random());
    return MakeBitmap(width, height, words);
}

ZeBitmap GeometryFilled(int32_t width, int32_t height, uint32_t word)
{
    return MakeBitmap(width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, word));
}

// Builds a paletted bitmap whose pixels hold the indices 1, 2, 3 and so on in row order, so
// expected results can be written as short index lists. SetSizePalette has to run before the
// palette and the index plane are written.
ZeBitmap PaletteBitmap(int32_t width, int32_t height)
{
    ZeBitmap bitmap;
    bitmap.SetSizePalette(width, height);
    // Entry 2 becomes 0xFF020406. For high entries the product runs past 24 bits (255 gives
    // 0x010100FD), but the OR with 0xFF000000 keeps the alpha at 255.
    for (int32_t i = 0; i < 256; ++i)
        bitmap.GetPalette()[i] = ZeColor::FromUInt32(0xFF000000u | static_cast<uint32_t>(i) * 0x010203u);
    // Index 0 stays unused as long as there are fewer than 256 pixels; the 256th would wrap round
    // to 0.
    for (int32_t i = 0; i < width * height; ++i)
        bitmap.GetIndexPlane()[i] = static_cast<uint8_t>(i + 1);
    return bitmap;
}

// Reads width x height bytes straight from the index plane, so the bitmap must be in palette mode.
// Tests where an operation might have changed the mode assert IsPaletteMode() before calling this.
std::vector<uint8_t> Indices(const ZeBitmap& bitmap)
{
    return std::vector<uint8_t>(bitmap.GetIndexPlane(),
                                bitmap.GetIndexPlane() + static_cast<size_t>(bitmap.GetWidth()) * bitmap.GetHeight());
}

} // namespace

// ---- Quarter turns and mirrors ----

TEST(ZeGeometryTest, QuarterTurnsByHand)
{
    // a b c      clockwise:  d a     counter-clockwise:  c f
    // d e f                  e b                         b e
    //                        f c                         a d
    const ZeBitmap source = MakeBitmap(3, 2, {1, 2, 3, 4, 5, 6});
    // The same bitmap receives both turns, so the second call also has to replace the earlier
    // result completely.
    ZeBitmap turned;
    // A pixel (x, y) moves to (height - 1 - y, x): the 6 at (2, 1) lands at (0, 2), which is word
    // 4 of the 2 x 3 result.
    source.RotateClockwiseInto(turned);
    EXPECT_EQ(turned.GetWidth(), 2);
    EXPECT_EQ(turned.GetHeight(), 3);
    EXPECT_EQ(Words(turned), (std::vector<uint32_t>{4, 1, 5, 2, 6, 3}));
    EXPECT_EQ(turned.GetPixel(1, 0).ToUInt32(), source.GetPixel(0, 0).ToUInt32()); // top-right = top-left
    // Here (x, y) moves to (y, width - 1 - x): the 1 at (0, 0) lands at (0, 2), again word 4.
    source.RotateCounterClockwiseInto(turned);
    EXPECT_EQ(Words(turned), (std::vector<uint32_t>{3, 6, 2, 5, 1, 4}));

    ZeBitmap inPlace = source;
    inPlace.RotateClockwise();
    EXPECT_EQ(Words(inPlace), (std::vector<uint32_t>{4, 1, 5, 2, 6, 3}));
    inPlace.RotateCounterClockwise();
    EXPECT_EQ(Words(inPlace), Words(source));
    // The word list alone does not tell 3 x 2 from 2 x 3, so the width is checked separately.
    EXPECT_EQ(inPlace.GetWidth(), 3);

    std::mt19937 random(1);
    const ZeBitmap original = GeometryRandomBitmap(random, 5, 3);
    // With unequal sides, the size changes between 5 x 3 and 3 x 5 on each turn, so an error in
    // swapping width and height cannot cancel out unnoticed as it could in a square.
    ZeBitmap four = original;
    for (int i = 0; i < 4; ++i)
        four.RotateClockwise();
    EXPECT_EQ(Words(four), Words(original));

    ZeBitmap empty;
    empty.RotateClockwise();
    EXPECT_TRUE(empty.IsEmpty());
}

// A turn moves the indices and leaves the bitmap paletted; the colours are not resolved into full
// pixels.
TEST(ZeGeometryTest, QuarterTurnsKeepThePalette)
{
    const ZeBitmap source = PaletteBitmap(3, 2); // indices 1 2 3 / 4 5 6
    ZeBitmap turned;
    source.RotateClockwiseInto(turned);
    ASSERT_TRUE(turned.IsPaletteMode());
    EXPECT_EQ(Indices(turned), (std::vector<uint8_t>{4, 1, 5, 2, 6, 3}));
    // No pixel refers to entry 200, so this shows that unused entries are carried over too.
    EXPECT_EQ(turned.GetPalette()[200], source.GetPalette()[200]);
    source.RotateCounterClockwiseInto(turned);
    EXPECT_EQ(Indices(turned), (std::vector<uint8_t>{3, 6, 2, 5, 1, 4}));
}

TEST(ZeGeometryTest, MirrorVerticallyReversesTheRows)
{
    // Rows 0 and 2 change places and the middle row of the odd height stays; the order inside a
    // row is kept, so 5 6 comes first and not 6 5.
    ZeBitmap bitmap = MakeBitmap(2, 3, {1, 2, 3, 4, 5, 6});
    bitmap.MirrorVertically();
    EXPECT_EQ(Words(bitmap), (std::vector<uint32_t>{5, 6, 3, 4, 1, 2}));
    EXPECT_TRUE(bitmap.IsModified());

    ZeBitmap palette = PaletteBitmap(2, 2);
    palette.MirrorVertically();
    EXPECT_EQ(Indices(palette), (std::vector<uint8_t>{3, 4, 1, 2}));
}

// ---- Free rotation ----

TEST(ZeGeometryTest, RotateByZeroKeepsTheImage)
{
    std::mt19937 random(2);
    const ZeBitmap original = GeometryRandomBitmap(random, 5, 4);
    // Random words with arbitrary alpha must survive bit for bit, so resampling at angle 0 may not
    // round or weight anything.
    ZeBitmap bitmap = original;
    bitmap.Rotate(0.0f);
    EXPECT_EQ(Words(bitmap), Words(original));

    // One pixel wide or high: steps of 0, no division by zero.
    const ZeBitmap column = GeometryRandomBitmap(random, 1, 4);
    ZeBitmap turned = column;
    turned.Rotate(0.0f);
    EXPECT_EQ(Words(turned), Words(column));
    // The only pixel is also the centre of rotation, so it maps onto itself at any angle.
    ZeBitmap single = MakeBitmap(1, 1, {0x80FF0000u});
    single.Rotate(1.0f);
    EXPECT_EQ(Words(single), (std::vector<uint32_t>{0x80FF0000u}));
}

TEST(ZeGeometryTest, RotateTurnsCounterClockwiseOnScreen)
{
    // A marked pixel at the right middle of 5 x 5 goes to the top middle for a quarter turn.
    std::vector<uint32_t> words(25, 0xFF000000u);
    // Row 2, column 4 of the row-major words.
    words[2 * 5 + 4] = 0xFFFFFFFFu;
    ZeBitmap bitmap = MakeBitmap(5, 5, words);
    // The angle is in radians. Float pi / 2 is not exactly a quarter turn, yet the marked pixel
    // must arrive as full white, without a trace of its black neighbours.
    bitmap.Rotate(std::numbers::pi_v<float> / 2);
    EXPECT_EQ(bitmap.GetPixel(2, 0).ToUInt32(), 0xFFFFFFFFu);
    EXPECT_EQ(bitmap.GetPixel(2, 2).ToUInt32(), 0xFF000000u);
    EXPECT_NE(bitmap.GetPixel(4, 2).ToUInt32(), 0xFFFFFFFFu);

    // An eighth of a turn leaves the corners' source points outside: transparent black.
    ZeBitmap square = GeometryFilled(4, 4, 0xFFFFFFFFu);
    // The centre is (1.5, 1.5) and a corner lies about 2.12 away from it. After an eighth of a
    // turn its source point has a coordinate near -0.62 or 3.62, outside 0 to 3, whereas (1, 1)
    // still reads from inside.
    square.Rotate(std::numbers::pi_v<float> / 4);
    EXPECT_EQ(square.GetPixel(0, 0).ToUInt32(), 0u);
    EXPECT_EQ(square.GetPixel(3, 3).ToUInt32(), 0u);
    EXPECT_NE(square.GetPixel(1, 1).ToUInt32(), 0u);

    ZeBitmap palette = PaletteBitmap(3, 3);
    // Even a rotation by 0 turns a paletted bitmap into a full-colour one, so the comparison below
    // needs a freshly built paletted bitmap.
    palette.Rotate(0.0f);
    EXPECT_FALSE(palette.IsPaletteMode());
    EXPECT_EQ(palette.GetPixel(1, 1), PaletteBitmap(3, 3).GetPixel(1, 1));
}

// ---- Crops and content bounds ----

TEST(ZeGeometryTest, CropByHand)
{
    // Each value equals y x 4 + x, so an expected list directly names the pixels that were kept: 6
    // is (2, 1).
    const std::vector<uint32_t> grid = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}; // 4 x 4
    struct Case
    {
        const char* name;
        ZeRect rect;
        // Crop takes its rectangle by reference and writes the clamped one back; this is the value
        // expected afterwards.
        ZeRect clamped;
        int32_t width, height;
        std::vector<uint32_t> expected;
    };
    // Corners are inclusive, so {1, 1, 2, 2} is 2 x 2. Clamping raises the low corner to at least
    // 0 and lowers the high one to at most 3. A rectangle outside, {5, 5, 8, 8}, thus becomes the
    // inverted {5, 5, 3, 3}, which counts as empty and leaves a 0 x 0 bitmap.
    const Case cases[] = {
        {"inner", {1, 1, 2, 2}, {1, 1, 2, 2}, 2, 2, {5, 6, 9, 10}},
        {"clamped", {-3, 2, 9, 7}, {0, 2, 3, 3}, 4, 2, {8, 9, 10, 11, 12, 13, 14, 15}},
        {"one pixel", {3, 0, 3, 0}, {3, 0, 3, 0}, 1, 1, {3}},
        {"outside", {5, 5, 8, 8}, {5, 5, 3, 3}, 0, 0, {}},
        {"inverted", {2, 2, 1, 1}, {2, 2, 1, 1}, 0, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap bitmap = MakeBitmap(4, 4, grid);
        // A copy is needed because Crop changes its argument and the case is const.
        ZeRect rect = c.rect;
        bitmap.Crop(rect);
        EXPECT_EQ(rect, c.clamped);
        EXPECT_EQ(bitmap.GetWidth(), c.width);
        EXPECT_EQ(bitmap.GetHeight(), c.height);
        EXPECT_EQ(Words(bitmap), c.expected);
        EXPECT_TRUE(bitmap.IsModified());
    }

    ZeBitmap whole = MakeBitmap(4, 4, grid);
    ZeRect all{0, 0, 3, 3};
    whole.Crop(all);
    EXPECT_EQ(Words(whole), grid);
    // A crop to the full size is no change and must not set the modified flag, unlike the crops
    // above, including those that end empty.
    EXPECT_FALSE(whole.IsModified());

    ZeBitmap palette = PaletteBitmap(3, 3);
    ZeRect corner{1, 1, 2, 2};
    palette.Crop(corner);
    ASSERT_TRUE(palette.IsPaletteMode());
    EXPECT_EQ(Indices(palette), (std::vector<uint8_t>{5, 6, 8, 9}));
}

TEST(ZeGeometryTest, CropToContent)
{
    // The background is white with alpha 0: content is judged by alpha and not by colour. The one
    // content pixel has alpha 1, the lowest that counts.
    std::vector<uint32_t> words(20 * 20, 0x00FFFFFFu);
    words[10 * 20 + 10] = 0x01020304u;
    ZeBitmap bitmap = MakeBitmap(20, 20, words);
    EXPECT_EQ(bitmap.GetContentBounds(), (ZeRect{10, 10, 10, 10}));
    // The margins widen 10..10 to 8..12 in both directions, hence 5 x 5. The returned point is
    // where the new top-left pixel lay in the old image, so the content pixel is now at (2, 2).
    EXPECT_EQ(bitmap.CropToContent(2, 2), (ZePoint{8, 8}));
    EXPECT_EQ(bitmap.GetWidth(), 5);
    EXPECT_EQ(bitmap.GetHeight(), 5);
    EXPECT_EQ(bitmap.GetPixel(2, 2).ToUInt32(), 0x01020304u);
    EXPECT_EQ(bitmap.GetPixel(0, 0).ToUInt32(), 0x00FFFFFFu);

    // Margins clamp to the image.
    std::vector<uint32_t> cornerWords(6 * 4, 0);
    cornerWords[1 * 6 + 0] = 0xFF000001u;
    cornerWords[2 * 6 + 1] = 0xFF000002u;
    ZeBitmap corner = MakeBitmap(6, 4, cornerWords);
    EXPECT_EQ(corner.GetContentBounds(), (ZeRect{0, 1, 1, 2}));
    // Columns 0..1 with margin 3 give -3..4, cut to 0..4; rows 1..2 with margin 1 give 0..3. The
    // point returned is the clamped corner, not (-3, 0).
    EXPECT_EQ(corner.CropToContent(3, 1), (ZePoint{0, 0}));
    EXPECT_EQ(corner.GetWidth(), 5);
    EXPECT_EQ(corner.GetHeight(), 4);

    ZeBitmap transparent = GeometryFilled(3, 2, 0x00FFFFFFu);
    // Without content the bounds come back inverted, as {width, height, 0, 0}, so x1 > x2 marks
    // the case. Cropping then empties the bitmap and returns (0, 0).
    EXPECT_EQ(transparent.GetContentBounds(), (ZeRect{3, 2, 0, 0}));
    EXPECT_EQ(transparent.CropToContent(2, 2), (ZePoint{0, 0}));
    EXPECT_TRUE(transparent.IsEmpty());
    ZeBitmap empty;
    EXPECT_EQ(empty.CropToContent(1, 1), (ZePoint{0, 0}));
    EXPECT_TRUE(empty.IsEmpty());
}

// ---- Rectangle copies and fills ----

TEST(ZeGeometryTest, CopyRectClipsAndCopiesUnchanged)
{
    // The alphas are 0, 128 and 255 in the first row, so any blending would show: the words must
    // arrive exactly as they are.
    const ZeBitmap source = MakeBitmap(3, 2, {0x00000001u, 0x80000002u, 0xFF000003u, 4, 5, 6});
    const uint32_t S = kGeometrySentinel;
    struct Case
    {
        const char* name;
        ZeRect clip;
        ZeRect destination;
        ZePoint sourcePoint;
        // The expected return value: CopyRect returns true when nothing was copied, not when it
        // succeeded.
        bool nothing;
        std::vector<uint32_t> expected; // 4 x 3 target
    };
    // A negative source point shifts the start of the destination: with (-1, -1) source pixel (0,
    // 0) lands at (1, 1). Under the clip {2, 0, 3, 0} only one pixel remains, since column 3 would
    // need a source column that does not exist.
    const Case cases[] = {
        {"inside", {0, 0, 3, 2}, {1, 1, 2, 2}, {1, 0}, false, {S, S, S, S, S, 0x80000002u, 0xFF000003u, S, S, 5, 6, S}},
        {"cut by the source",
         {0, 0, 3, 2},
         {0, 0, 3, 2},
         {0, 0},
         false,
         {0x00000001u, 0x80000002u, 0xFF000003u, S, 4, 5, 6, S, S, S, S, S}},
        {"negative source point",
         {0, 0, 3, 2},
         {0, 0, 3, 2},
         {-1, -1},
         false,
         {S, S, S, S, S, 1, 0x80000002u, 0xFF000003u, S, 4, 5, 6}},
        {"cut by the clip", {2, 0, 3, 0}, {0, 0, 3, 2}, {0, 0}, false, {S, S, 0xFF000003u, S, S, S, S, S, S, S, S, S}},
        {"outside the source", {0, 0, 3, 2}, {0, 0, 3, 2}, {3, 0}, true, std::vector<uint32_t>(12, S)},
        {"outside the clip", {0, 0, 3, 2}, {4, 0, 9, 2}, {0, 0}, true, std::vector<uint32_t>(12, S)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The target is one column and one row larger than the source, so a copy cut by the source
        // leaves sentinels at the edge.
        ZeBitmap target = GeometryFilled(4, 3, S);
        target.SetClipRect(c.clip);
        EXPECT_EQ(target.CopyRect(c.destination, source, c.sourcePoint), c.nothing);
        EXPECT_EQ(Words(target), c.expected);
        EXPECT_EQ(target.IsModified(), !c.nothing);
    }
}

// Source and destination share memory here, so the copying order must follow the direction of the
// shift. Going down, a plain top-to-bottom copy would read row 1 after overwriting it and end with
// 1 2 3 in the last row instead of 4 5 6. Up and left needs the opposite order.
TEST(ZeGeometryTest, CopyRectOntoItselfOverlapping)
{
    const std::vector<uint32_t> grid = {1, 2, 3, 4, 5, 6, 7, 8, 9}; // 3 x 3
    struct Case
    {
        const char* name;
        ZeRect destination;
        ZePoint sourcePoint;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {"down and right", {1, 1, 2, 2}, {0, 0}, {1, 2, 3, 4, 1, 2, 7, 4, 5}},
        {"up and left", {0, 0, 1, 1}, {1, 1}, {5, 6, 3, 8, 9, 6, 7, 8, 9}},
        {"down", {0, 1, 2, 2}, {0, 0}, {1, 2, 3, 1, 2, 3, 4, 5, 6}},
        {"right", {1, 0, 2, 2}, {0, 0}, {1, 1, 2, 4, 4, 5, 7, 7, 8}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap bitmap = MakeBitmap(3, 3, grid);
        EXPECT_FALSE(bitmap.CopyRect(c.destination, bitmap, c.sourcePoint));
        EXPECT_EQ(Words(bitmap), c.expected);
    }
}

TEST(ZeGeometryTest, CopyRectFromPaletteAndIntoPalette)
{
    const ZeBitmap palette = PaletteBitmap(2, 1);
    ZeBitmap target = GeometryFilled(2, 1, kGeometrySentinel);
    // The indices are resolved through the source's palette, so the full-colour target receives
    // colours.
    EXPECT_FALSE(target.CopyRect(ZeRect{0, 0, 1, 0}, palette, ZePoint{0, 0}));
    EXPECT_EQ(target.GetPixel(1, 0), palette.GetPixel(1, 0));

    ZeBitmap paletteTarget = PaletteBitmap(2, 1);
    // A paletted target is refused: the call returns true, as for an empty copy, and the indices
    // stay as they were.
    EXPECT_TRUE(paletteTarget.CopyRect(ZeRect{0, 0, 1, 0}, target, ZePoint{0, 0}));
    EXPECT_EQ(Indices(paletteTarget), (std::vector<uint8_t>{1, 2}));
}

TEST(ZeGeometryTest, FillRectInsideTheClip)
{
    ZeBitmap bitmap = GeometryFilled(4, 3, kGeometrySentinel);
    bitmap.SetClipRect(1, 0, 3, 1);
    // The rectangle and the clip share columns 1..2 and rows 0..1. The half-transparent colour is
    // stored as it is and not blended with what was there.
    bitmap.FillRect(ZeRect{-5, -5, 2, 9}, ZeColor::FromUInt32(0x80402010u));
    const uint32_t S = kGeometrySentinel, F = 0x80402010u;
    EXPECT_EQ(Words(bitmap), (std::vector<uint32_t>{S, F, F, S, S, F, F, S, S, S, S, S}));
    EXPECT_TRUE(bitmap.IsModified());

    ZeBitmap untouched = GeometryFilled(2, 2, kGeometrySentinel);
    // The rectangle starts one column to the right of the last one, so nothing is written and the
    // modified flag stays clear.
    untouched.FillRect(ZeRect{2, 0, 5, 5}, ZeColor::FromUInt32(0));
    EXPECT_EQ(Words(untouched), std::vector<uint32_t>(4, kGeometrySentinel));
    EXPECT_FALSE(untouched.IsModified());

    // Rows filled several pixels at a time: every width and start fills exactly its span.
    for (int32_t x1 = 0; x1 < 5; ++x1)
        for (int32_t width = 1; width <= 21; ++width)
        {
            // The longest span, start 4 and width 21, ends at column 24 of 28. The columns around
            // the span and the whole of row 0 therefore reveal a write that runs over.
            ZeBitmap row = GeometryFilled(28, 2, kGeometrySentinel);
            row.FillRect(ZeRect{x1, 1, x1 + width - 1, 1}, ZeColor::FromUInt32(F));
            std::vector<uint32_t> expected(56, S);
            // Row 1 begins at word 28.
            std::fill(expected.begin() + 28 + x1, expected.begin() + 28 + x1 + width, F);
            ASSERT_EQ(Words(row), expected) << "start " << x1 << ", width " << width;
        }
}

// ---- Blur ----

TEST(ZeGeometryTest, BlurRunsFourBoxPassesPerDirection)
{
    // Box sizes from sigma: 1 -> 1, 1, 3, 3 (m = rint(2.5) = 2, ties to even); 2 -> 3, 3, 3, 5;
    // 3 -> 5, 5, 5, 5 (m = rint(3.5) = 4).
    struct Case
    {
        int32_t radius;
        // A box of size n has radius (n - 1) / 2, so the sizes 1, 3 and 5 appear here as 0, 1 and
        // 2.
        int32_t radii[4];
    };
    // Radius 50 is cut to 3 by the image height and must give the same passes as 3.
    const Case cases[] = {{1, {0, 0, 1, 1}}, {2, {1, 1, 1, 2}}, {3, {2, 2, 2, 2}}, {50, {2, 2, 2, 2}}};
    std::mt19937 random(21);
    const ZeBitmap original = GeometryRandomBitmap(random, 9, 7); // sigma at most 7 / 2 = 3
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.radius);
        ZeBitmap expected = original;
        ZeBitmap buffer(9, 7);
        for (int32_t r : c.radii)
        {
            // Each round goes from expected into buffer and back, so the result ends in expected.
            // Passes store rounded bytes, so Blur has to use the same order of directions and
            // radii to match exactly.
            expected.BoxBlurH(buffer, r);
            buffer.BoxBlurV(expected, r);
        }
        ZeBitmap blurred = original;
        blurred.Blur(c.radius);
        EXPECT_EQ(Words(blurred), Words(expected));
    }
}

TEST(ZeGeometryTest, BlurByHandAndDegenerateSizes)
{
    std::mt19937 random(22);
    const ZeBitmap original = GeometryRandomBitmap(random, 6, 6);
    ZeBitmap zero = original;
    zero.Blur(0);
    EXPECT_EQ(Words(zero), Words(original));
    ZeBitmap negative = original;
    negative.Blur(-4);
    EXPECT_EQ(Words(negative), Words(original));

    // A constant image stays constant.
    ZeBitmap constant = GeometryFilled(8, 8, 0x7F10E0A0u);
    // A box that reaches past the border may not count zeros there, or the edge pixels would
    // darken.
    constant.Blur(3);
    EXPECT_EQ(Words(constant), std::vector<uint32_t>(64, 0x7F10E0A0u));

    // One pixel high: sigma 0, nothing to do.
    const ZeBitmap row = GeometryRandomBitmap(random, 9, 1);
    ZeBitmap thin = row;
    thin.Blur(5);
    EXPECT_EQ(Words(thin), Words(row));

    // A centre spike of B 255 in 3 x 3 with sigma 1 (radii 0, 0, 1, 1): the first radius-1 pair
    // gives rows 85 85 85 in the middle, then columns rint(85 / 3) = 28 everywhere; the second pair
    // averages constant 28s.
    std::vector<uint32_t> spike(9, 0);
    // The spike has alpha 0 and its blue spreads all the same: the channels are averaged
    // separately, without weighting by alpha.
    spike[4] = 0x000000FFu;
    ZeBitmap blurred = MakeBitmap(3, 3, spike);
    blurred.Blur(1);
    EXPECT_EQ(Words(blurred), std::vector<uint32_t>(9, 28u));

    ZeBitmap empty;
    empty.Blur(3);
    EXPECT_TRUE(empty.IsEmpty());
}

// ---- Smooth ----

TEST(ZeGeometryTest, SmoothByHand)
{
    // 3 x 3 with the centre (B 200, opaque) and its four neighbours; corners are not read.
    auto grid = [](uint32_t left, uint32_t right, uint32_t up, uint32_t down)
    {
        // The parameters come as left, right, up, down, but the words are in row order: up, left,
        // centre, right, down.
        return MakeBitmap(3, 3,
                          {kGeometrySentinel, up, kGeometrySentinel, left, 0xFF0000C8u, right, kGeometrySentinel, down,
                           kGeometrySentinel});
    };
    struct Case
    {
        const char* name;
        uint32_t left, right, up, down;
        float amount;
        uint32_t centre;
    };
    // Amounts 0 and 1 must be exact and so cannot go through the mix used for one half: (200 x
    // 255) >> 8 would give 199 instead of 200, and (25 x 255) >> 8 would give 24 instead of 25.
    // Amounts outside 0..1 behave like the nearer end.
    const Case cases[] = {
        // Opaque neighbours: B (10 + 20 + 30 + 41) >> 2 = 25.
        {"opaque, full", 0xFF00000Au, 0xFF000014u, 0xFF00001Eu, 0xFF000029u, 1.0f, 0xFF000019u},
        {"opaque, none", 0xFF00000Au, 0xFF000014u, 0xFF00001Eu, 0xFF000029u, 0.0f, 0xFF0000C8u},
        // k = rint(127.5) = 128: B (25 * 128 + 200 * 127) >> 8 = 111, A (255 * 255) >> 8 = 254.
        {"opaque, half", 0xFF00000Au, 0xFF000014u, 0xFF00001Eu, 0xFF000029u, 0.5f, 0xFE00006Fu},
        // Alpha-weighted: only the left neighbour counts for colour; alpha 255 >> 2 = 63.
        {"one visible", 0xFF000064u, 0x000000FFu, 0x000000FFu, 0x000000FFu, 1.0f, 0x3F000064u},
        // None visible: the left neighbour's colour with alpha 0.
        {"none visible", 0x00ABCDEFu, 0x00000001u, 0x00000002u, 0x00000003u, 1.0f, 0x00ABCDEFu},
        {"amount above one", 0xFF00000Au, 0xFF000014u, 0xFF00001Eu, 0xFF000029u, 7.0f, 0xFF000019u},
        {"negative amount", 0xFF00000Au, 0xFF000014u, 0xFF00001Eu, 0xFF000029u, -1.0f, 0xFF0000C8u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap bitmap = grid(c.left, c.right, c.up, c.down);
        const std::vector<uint32_t> before = Words(bitmap);
        bitmap.Smooth(c.amount);
        std::vector<uint32_t> expected = before;
        // Word 4 is the only pixel with four neighbours; the border must stay as it was.
        expected[4] = c.centre;
        EXPECT_EQ(Words(bitmap), expected);
    }
}

TEST(ZeGeometryTest, SmoothWorksInPlaceInRowOrder)
{
    // B only, all opaque: (1, 1) = (0 + 80 + 0 + 0) >> 2 = 20, then (2, 1) sees the smoothed 20 on
    // its left: (20 + 0 + 0 + 0) >> 2 = 5.
    const uint32_t O = 0xFF000000u;
    // If Smooth read from an untouched copy, (2, 1) would see 40 on its left and become 40 >> 2 =
    // 10 instead of 5.
    ZeBitmap bitmap = MakeBitmap(4, 3, {O, O, O, O, O, O | 40, O | 80, O, O, O, O, O});
    bitmap.Smooth(1.0f);
    EXPECT_EQ(Words(bitmap), (std::vector<uint32_t>{O, O, O, O, O, O | 20, O | 5, O, O, O, O, O}));

    // No pixel of a 2 x 2 image has four neighbours, so nothing is written and the flag stays
    // clear.
    ZeBitmap small = MakeBitmap(2, 2, {1, 2, 3, 4});
    small.Smooth(1.0f);
    EXPECT_EQ(Words(small), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_FALSE(small.IsModified());
}

// ---- Colour bleeding ----

TEST(ZeGeometryTest, BleedColourByHand)
{
    // BleedColour writes this word everywhere when the image has no visible pixel to take a colour
    // from. Pure red bled from a visible pixel is stored as 0x00FE0000, which keeps the two apart.
    const uint32_t marker = 0x00FF0000u;
    struct Case
    {
        const char* name;
        int32_t width, height;
        std::vector<uint32_t> pixels;
        std::vector<uint32_t> expected;
    };
    // The alphas are 100 for X, 200 for Y and Z and 50 for L. Z ties with Y but stands in the left
    // column, so it is met first and gives the centre its colour.
    const uint32_t X = 0x64010203u, Y = 0xC8040506u, Z = 0xC8070809u, L = 0x32000000u;
    // Only pixels with alpha 0 change, and they keep that alpha; whatever colour they held before,
    // such as 0x123456, is replaced.
    const Case cases[] = {
        {"spreads along a row",
         4,
         1,
         {0xFF0000FFu, 0x00123456u, 0, 0},
         {0xFF0000FFu, 0x000000FFu, 0x000000FFu, 0x000000FFu}},
        // The most opaque neighbour, the first met (columns from the left, each from the top).
        {"highest alpha, first on ties", 3, 3, {X, L, L, L, 0, L, Z, L, Y}, {X, L, L, L, 0x00070809u, L, Z, L, Y}},
        {"pure red is stored darker", 2, 1, {0xFFFF0000u, 0}, {0xFFFF0000u, 0x00FE0000u}},
        {"fully transparent becomes the marker",
         2,
         2,
         {0, 0x00FFFFFFu, 0x00123456u, 0},
         {marker, marker, marker, marker}},
        {"no transparent pixel", 2, 1, {0x01000000u, 0xFF123456u}, {0x01000000u, 0xFF123456u}},
        // Two steps away: reached through the list, from the seed next to the visible pixel.
        {"reaches around",
         3,
         2,
         {0, 0, 0, 0, 0, 0x80102030u},
         {0x00102030u, 0x00102030u, 0x00102030u, 0x00102030u, 0x00102030u, 0x80102030u}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap bitmap = MakeBitmap(c.width, c.height, c.pixels);
        bitmap.BleedColour();
        EXPECT_EQ(Words(bitmap), c.expected);
        // The flag must follow real changes: it is set when some pixel received a colour or the
        // marker, and stays clear for the image without transparent pixels.
        EXPECT_EQ(bitmap.IsModified(), c.pixels != c.expected);
    }

    ZeBitmap palette = PaletteBitmap(2, 2);
    // Clearing the flag after the setup makes the last check speak about BleedColour alone, which
    // leaves a paletted bitmap untouched.
    palette.ClearModified();
    palette.BleedColour();
    EXPECT_TRUE(palette.IsPaletteMode());
    EXPECT_FALSE(palette.IsModified());
}
