// Tests of ZeAlphaMask: byte operations, turns, dilation, resampling, blur, derived data and the MASK stream.
#include "graphics/ZeAlphaMask.h"

#include "core/ZeException.h"
#include "io/ZeMemoryStream.h"
#include "io/ZeZLIBStream.h"
#include "tests/graphics/ZeGraphicsTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{

// Builds small masks from literal byte lists, runs one operation on them and compares the bytes,
// flags, pointers or exceptions that result with values worked out by hand or, for the box blurs,
// with a slow direct calculation. MakeMask and Bytes carry data into a mask and back out as
// vectors, while AlphaMaskStreamOf, StreamBytes and ExpectException do the same for streams and
// refused input. The tests share no state, so they can run in any order. Where a test is about the
// modified flag, it clears the flag just before the call under test.
ZeAlphaMask MakeMask(int32_t width, int32_t height, const std::vector<uint8_t>& bytes)
{
    ZeAlphaMask mask(width, height);
    // The list must hold exactly width x height values, row after row. The copy takes its length
    // from the list, and EXPECT_EQ only records a mismatch and lets the function go on.
    EXPECT_EQ(bytes.size(), static_cast<size_t>(width) * static_cast<size_t>(height));
    // For an empty list both pointers may be null, and memcpy must not be given null even for a
    // length of zero.
    if (!bytes.empty())
        std::memcpy(mask.GetBytes(), bytes.data(), bytes.size());
    return mask;
}

// Copies the pixels into a vector so that whole masks can be compared with one EXPECT_EQ, which
// prints both sides on failure. An empty mask gives an empty vector.
std::vector<uint8_t> Bytes(const ZeAlphaMask& mask)
{
    // An empty mask has no buffer, so its null pointer must not enter the pointer arithmetic
    // below.
    if (mask.GetBytes() == nullptr)
        return {};
    return std::vector<uint8_t>(mask.GetBytes(), mask.GetBytes() + mask.GetByteCount());
}

// Takes the stream's whole content from its buffer instead of reading it, so a stream that has
// just been written needs no rewind first.
std::vector<uint8_t> StreamBytes(ZeMemoryStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize());
}

ZeMemoryStream AlphaMaskStreamOf(const std::vector<uint8_t>& bytes)
{
    ZeMemoryStream stream;
    if (!bytes.empty())
        stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Writing leaves the position at the end, where a reader would find no data, so the stream is
    // rewound before it is handed over.
    stream.Seek(0, ZeSeekOrigin::Begin);
    return stream;
}

// Passes only if the action throws a ZeException with exactly this text and code. An exception of
// another type is not caught here and fails the test through the test framework.
void ExpectException(const std::function<void()>& action, const char* message, int32_t code)
{
    try
    {
        action();
        ADD_FAILURE() << "no exception";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage(), ZeString::FromLatin1(message));
        EXPECT_EQ(e.GetCode(), code);
    }
}

} // namespace

TEST(ZeAlphaMaskTest, NewAndClearedMasksAreEmpty)
{
    ZeAlphaMask mask;
    EXPECT_EQ(mask.GetWidth(), 0);
    EXPECT_EQ(mask.GetHeight(), 0);
    // Rectangles include both corners, so a width is x2 - x1 + 1: an empty mask has x2 = -1 (-1 -
    // 0 + 1 = 0), and the 3 x 2 mask below ends at 2, 1.
    EXPECT_EQ(mask.GetClipRect(), (ZeRect{0, 0, -1, -1}));
    EXPECT_EQ(mask.GetBytes(), nullptr);

    mask.SetSize(3, 2);
    EXPECT_EQ(mask.GetClipRect(), (ZeRect{0, 0, 2, 1}));
    mask.Fill(9);
    // Spans and distance map are built only so that Clear has derived data to drop; otherwise the
    // null checks below would hold without it.
    mask.BuildSpans();
    mask.BuildDistanceMap();
    mask.Clear();
    EXPECT_TRUE(mask.IsEmpty());
    EXPECT_EQ(mask.GetClipRect(), (ZeRect{0, 0, -1, -1}));
    EXPECT_EQ(mask.GetSpans(), nullptr);
    EXPECT_EQ(mask.GetDistanceMap(), nullptr);

    // A negative side counts as an empty mask and raises no error.
    mask.SetSize(-1, 5);
    EXPECT_TRUE(mask.IsEmpty());
}

TEST(ZeAlphaMaskTest, DestroyingAMaskDeletesOnlyOwnedAttachments)
{
    int ownedDeaths = 0;
    int borrowedDeaths = 0;
    // Declared outside the inner block, so it outlives the mask and is still alive when the counts
    // are compared. A death counted for it could therefore only come from the mask.
    ze::test::CountedObject borrowed(borrowedDeaths);
    {
        ZeAlphaMask mask(2, 2);
        mask.GetSlots().Insert(ZeMakeTag("OWNS"),
                               ZeSlotValue::Object(new ze::test::CountedObject(ownedDeaths), ZeSlotOwnership::Owned));
        mask.GetSlots().Insert(ZeMakeTag("LEND"), ZeSlotValue::Object(&borrowed, ZeSlotOwnership::Borrowed));
    }
    EXPECT_EQ(ownedDeaths, 1);
    EXPECT_EQ(borrowedDeaths, 0);
}

TEST(ZeAlphaMaskTest, CopiesCopyTheBytes)
{
    const ZeAlphaMask source = MakeMask(3, 1, {1, 2, 3});
    ZeAlphaMask copy(source);
    EXPECT_EQ(Bytes(copy), (std::vector<uint8_t>{1, 2, 3}));
    ZeAlphaMask assigned;
    assigned = source;
    EXPECT_EQ(Bytes(assigned), (std::vector<uint8_t>{1, 2, 3}));
    // Equal bytes alone would also hold for a shared buffer; different addresses show that the
    // assigned mask has its own.
    EXPECT_NE(assigned.GetBytes(), source.GetBytes());
}

TEST(ZeAlphaMaskTest, InvertAndNormalizeKeepTheModifiedFlag)
{
    // The largest value, 128, becomes 255 and the others grow in proportion. The shift truncates:
    // 64 gives 127.99 and so 127, and 1 gives 1.99 and so 1.
    ZeAlphaMask mask = MakeMask(4, 1, {0, 64, 128, 1});
    mask.ClearModified();
    mask.Normalize();
    // q = 0xFFFFFFFF / 128 = 33554431; (v * q) >> 24.
    EXPECT_EQ(Bytes(mask), (std::vector<uint8_t>{0, 127, 255, 1}));
    // Inverting is 255 - v on the normalized bytes: 127 becomes 128 and 1 becomes 254.
    mask.Invert();
    EXPECT_EQ(Bytes(mask), (std::vector<uint8_t>{255, 128, 0, 254}));
    EXPECT_FALSE(mask.IsModified());

    // With a largest value of 0 there is nothing to scale by, so the division has to be skipped
    // and the mask left as it is.
    ZeAlphaMask zero = MakeMask(2, 1, {0, 0});
    zero.Normalize();
    EXPECT_EQ(Bytes(zero), (std::vector<uint8_t>{0, 0}));

    ZeAlphaMask empty;
    empty.Normalize();
    empty.Invert();
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(ZeAlphaMaskTest, QuarterTurns)
{
    // 3 x 2:  1 2 3
    //         4 5 6
    const ZeAlphaMask mask = MakeMask(3, 2, {1, 2, 3, 4, 5, 6});
    ZeAlphaMask clockwise;
    // Width and height swap. The first column read upwards, 4 then 1, becomes the first row.
    mask.RotateClockwise(clockwise);
    EXPECT_EQ(clockwise.GetWidth(), 2);
    EXPECT_EQ(clockwise.GetHeight(), 3);
    EXPECT_EQ(Bytes(clockwise), (std::vector<uint8_t>{4, 1, 5, 2, 6, 3}));
    ZeAlphaMask counter;
    // The other way round, the last column read downwards, 3 then 6, becomes the first row.
    mask.RotateCounterClockwise(counter);
    EXPECT_EQ(Bytes(counter), (std::vector<uint8_t>{3, 6, 2, 5, 1, 4}));

    // The target still holds the 2 x 3 result from above, so it ends up empty only if turning an
    // empty mask clears it.
    ZeAlphaMask empty;
    empty.RotateClockwise(counter);
    EXPECT_TRUE(counter.IsEmpty());
}

TEST(ZeAlphaMaskTest, DilateGrowsASinglePixelIntoABlock)
{
    ZeAlphaMask mask(7, 7);
    mask.Fill(0);
    mask.GetRow(3)[3] = 255;
    mask.ClearModified();
    mask.Dilate(1);
    EXPECT_TRUE(mask.IsModified());
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 7; ++x)
        {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            // One pass reaches one pixel in all eight directions, diagonals included, so the pixel
            // at 3, 3 becomes the block from 2 to 4.
            const bool inside = x >= 2 && x <= 4 && y >= 2 && y <= 4;
            EXPECT_EQ(mask.GetValue(x, y), inside ? 255 : 0);
        }

    // Two passes end in the mask itself; the outermost ring is never written.
    ZeAlphaMask two(5, 5);
    two.Fill(0);
    // A value other than 255 shows that growth spreads the neighbour's own value and does not set
    // full coverage.
    two.GetRow(2)[2] = 7;
    two.Dilate(2);
    EXPECT_EQ(two.GetValue(1, 1), 7);
    EXPECT_EQ(two.GetValue(0, 0), 0);
    EXPECT_EQ(two.GetValue(4, 2), 0);

    // Count capped at min(width, height) / 2 = 1: an odd count ends in the zero-filled temporary,
    // whose outermost ring was never written.
    ZeAlphaMask tiny = MakeMask(2, 2, {0, 255, 0, 0});
    tiny.Dilate(5);
    EXPECT_EQ(Bytes(tiny), (std::vector<uint8_t>{0, 0, 0, 0}));
    // Zero passes must leave the mask itself in place: the same bytes lose their 255 after a
    // single pass, as the case above shows.
    ZeAlphaMask none = MakeMask(2, 2, {0, 255, 0, 0});
    none.Dilate(0);
    EXPECT_EQ(Bytes(none), (std::vector<uint8_t>{0, 255, 0, 0}));
    ZeAlphaMask empty;
    empty.Dilate(3);
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(ZeAlphaMaskTest, ColouredBitmapIsCachedPerColour)
{
    ZeAlphaMask mask = MakeMask(3, 1, {0, 128, 255});
    const ZeColor red = ZeColor::FromRGBA(200, 10, 20, 255);
    // With a colour alpha of 255 the mask value passes through unchanged as the pixel's alpha. The
    // colour channels are not multiplied by it, so even the pixel with alpha 0 keeps C8 0A 14.
    ZeBitmap& first = mask.GetColouredBitmap(red);
    EXPECT_EQ(ze::test::Words(first), (std::vector<uint32_t>{0x00C80A14, 0x80C80A14, 0xFFC80A14}));
    // The same address means that the second request for this colour was answered from the cache.
    EXPECT_EQ(&mask.GetColouredBitmap(red), &first);

    // Alpha ((A + 1) x m) >> 8 with A = 127: 0, 64, 127.
    const ZeColor half = ZeColor::FromRGBA(1, 2, 3, 127);
    const ZeBitmap& second = mask.GetColouredBitmap(half);
    EXPECT_EQ(ze::test::Words(second), (std::vector<uint32_t>{0x00010203, 0x40010203, 0x7F010203}));

    ZeAlphaMask empty;
    EXPECT_TRUE(empty.GetColouredBitmap(red).IsEmpty());
}

TEST(ZeAlphaMaskTest, SpansAndRegion)
{
    // 0 5 5 0 9
    // 0 5 5 0 9
    // 1 0 0 0 0
    const ZeAlphaMask mask = MakeMask(5, 3, {0, 5, 5, 0, 9, 0, 5, 5, 0, 9, 1, 0, 0, 0, 0});
    // The spans are built on a copy, so the ToRegion calls below work on a mask for which none
    // were built.
    ZeAlphaMask spans(mask);
    spans.BuildSpans();
    ASSERT_NE(spans.GetSpans(), nullptr);
    // A span is row, first column, last column, with both columns included, and covers values
    // above zero. Row 2 has only the 1 in column 0, hence {2, 0, 0}.
    EXPECT_EQ(*spans.GetSpans(),
              (std::vector<ZeAlphaMask::Span>{{0, 1, 2}, {0, 4, 4}, {1, 1, 2}, {1, 4, 4}, {2, 0, 0}}));
    spans.ReleaseSpans();
    EXPECT_EQ(spans.GetSpans(), nullptr);

    // The argument is the least value that counts. Rows 0 and 1 have the same runs, so these join
    // into rectangles two rows high, and the 1 in row 2 drops out.
    EXPECT_EQ(mask.ToRegion(5), (std::vector<ZeRect>{{1, 0, 2, 1}, {4, 0, 4, 1}}));
    // A threshold of 6 drops the fives and leaves the column of nines; a threshold of 0 accepts
    // all pixels, so the whole mask is one rectangle.
    EXPECT_EQ(mask.ToRegion(6), (std::vector<ZeRect>{{4, 0, 4, 1}}));
    EXPECT_EQ(mask.ToRegion(0), (std::vector<ZeRect>{{0, 0, 4, 2}}));
    EXPECT_TRUE(ZeAlphaMask().ToRegion(0).empty());
}

TEST(ZeAlphaMaskTest, DistanceMapCountsPixelsToTheEdge)
{
    ZeAlphaMask mask(7, 7);
    mask.Fill(255);
    // Border pixels hold their byte divided by 255, here 51 / 255 = 0.2 in the corner and 1.0
    // elsewhere. The low corner pulls the diagonal down: 1.2, 2.2 and 3.2, where the other edges
    // alone would give 4.0 in the centre.
    mask.GetRow(0)[0] = 51;
    mask.BuildDistanceMap();
    const float* map = mask.GetDistanceMap();
    ASSERT_NE(map, nullptr);
    EXPECT_FLOAT_EQ(map[0], 51 * 0.003921569f);
    EXPECT_FLOAT_EQ(map[1], 255 * 0.003921569f);
    // Interior pixels: one more than the least neighbour.
    EXPECT_FLOAT_EQ(map[1 * 7 + 1], 51 * 0.003921569f + 1.0f);
    EXPECT_FLOAT_EQ(map[2 * 7 + 2], 51 * 0.003921569f + 2.0f);
    EXPECT_FLOAT_EQ(map[3 * 7 + 3], 51 * 0.003921569f + 3.0f);
    // Row 1, column 5 has only full border pixels as its least neighbours, so it gets 1.0 + 1 =
    // 2.0.
    EXPECT_FLOAT_EQ(map[1 * 7 + 5], 255 * 0.003921569f + 1.0f);

    // Interior entries are replaced by the given number, while border entries keep their scaled
    // byte. Index 8 is row 1, column 1.
    mask.MarkInterior(9.0f);
    map = mask.GetDistanceMap();
    EXPECT_FLOAT_EQ(map[0], 51 * 0.003921569f);
    EXPECT_FLOAT_EQ(map[8], 9.0f);
    EXPECT_FLOAT_EQ(map[6], 255 * 0.003921569f);

    // A clip rectangle narrower than the mask makes its border pixels non-interior.
    mask.SetClipRect(0, 0, 3, 6);
    mask.MarkInterior(9.0f);
    // Column 3 is now the right edge of the clip rectangle, so it holds its scaled byte, 255 / 255
    // = 1, and column 2 is the last interior column.
    EXPECT_FLOAT_EQ(mask.GetDistanceMap()[3 * 7 + 3], 1.0f);
    EXPECT_FLOAT_EQ(mask.GetDistanceMap()[3 * 7 + 2], 9.0f);

    ZeAlphaMask empty;
    empty.BuildDistanceMap();
    empty.MarkInterior(1.0f);
    // Asserts nothing by itself: this part passes if both calls return on a mask without pixels.
    SUCCEED();
}

TEST(ZeAlphaMaskTest, FillDropsDerivedData)
{
    ZeAlphaMask mask = MakeMask(3, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1});
    mask.BuildSpans();
    mask.BuildDistanceMap();
    mask.ClearModified();
    mask.Fill(4);
    EXPECT_EQ(mask.GetSpans(), nullptr);
    EXPECT_EQ(mask.GetDistanceMap(), nullptr);
    // Fill drops the derived data but does not raise the modified flag, unlike Dilate or
    // ResampleFrom.
    EXPECT_FALSE(mask.IsModified());
}

TEST(ZeAlphaMaskTest, ResampleStretchesWithTheByteSampler)
{
    // Nearest doubling of 0, 100, 200 over 6 columns: steps 2/5; rint(0, .4, .8, 1.2, 1.6, 2) =
    // 0, 0, 1, 1, 2, 2. Enlarging raises quality 0 to 1 (bilinear), so ask for quality 0 only when
    // reducing. Values keep the sample: ((s + 1) x 255) >> 8 == s.
    const ZeAlphaMask source = MakeMask(3, 2, {0, 100, 200, 0, 100, 200});
    ZeAlphaMask up;
    up.ClearModified();
    up.ResampleFrom(source, 6, 2, 0);
    EXPECT_TRUE(up.IsModified());
    // Bilinear at x = 0, .4, .8, 1.2, 1.6, 2: trunc(0 + .4 * 100) = 40, 80, 120, 160, 200.
    EXPECT_EQ(Bytes(up), (std::vector<uint8_t>{0, 40, 80, 120, 160, 200, 0, 40, 80, 120, 160, 200}));

    ZeAlphaMask down;
    // Reducing 3 columns to 2 gives a step of (3 - 1) / (2 - 1) = 2, so columns 0 and 2 are taken
    // and the 100 between them is skipped.
    down.ResampleFrom(source, 2, 2, 0);
    EXPECT_EQ(Bytes(down), (std::vector<uint8_t>{0, 200, 0, 200}));

    ZeAlphaMask same;
    same.ResampleFrom(source, 3, 2, 2);
    EXPECT_EQ(Bytes(same), Bytes(source));

    ZeAlphaMask inPlace(source);
    inPlace.Resample(6, 2, 1);
    EXPECT_EQ(Bytes(inPlace), Bytes(up));
    // The mask already has the requested size, so the second call must do nothing; the cleared
    // flag would reveal a needless pass.
    inPlace.ClearModified();
    inPlace.Resample(6, 2, 1);
    EXPECT_FALSE(inPlace.IsModified());
    // Resampling in place to a zero size is ignored and the mask keeps its 6 columns, whereas
    // ResampleFrom below turns the same request into an empty mask.
    inPlace.Resample(0, 0, 1);
    EXPECT_EQ(inPlace.GetWidth(), 6);

    // Zero-size sources give a cleared mask, never uninitialised bytes or a division by zero.
    ZeAlphaMask fromEmpty;
    fromEmpty.ResampleFrom(ZeAlphaMask(), 3, 1, 1);
    EXPECT_EQ(Bytes(fromEmpty), (std::vector<uint8_t>{0, 0, 0}));
    ZeAlphaMask toEmpty(source);
    toEmpty.ResampleFrom(source, 0, 4, 1);
    EXPECT_TRUE(toEmpty.IsEmpty());
}

TEST(ZeAlphaMaskTest, StretchCopyClipsToTargetAndSource)
{
    const ZeAlphaMask source = MakeMask(3, 1, {10, 20, 30});
    struct Case
    {
        const char* name;
        ZeRect destination;
        float sx1, sx2;
        std::vector<uint8_t> expected;
    };
    // The target has 5 columns set to 0, and the source is 10, 20, 30. Clipping on one side moves
    // the other side along: a destination starting at -1 begins with source column 1, and a source
    // starting at -2 puts its first value in column 2. Columns without a source pixel keep their
    // 0, and a reversed source range draws nothing.
    const Case cases[] = {
        {"1:1", {0, 0, 2, 0}, 0.0f, 2.0f, {10, 20, 30, 0, 0}},
        {"starts left of the clip", {-1, 0, 1, 0}, 0.0f, 2.0f, {20, 30, 0, 0, 0}},
        {"negative source start", {0, 0, 4, 0}, -2.0f, 2.0f, {0, 0, 10, 20, 30}},
        {"source past its end", {0, 0, 4, 0}, 0.0f, 4.0f, {10, 20, 30, 0, 0}},
        {"one column", {1, 0, 1, 0}, 2.0f, 2.0f, {0, 30, 0, 0, 0}},
        {"right of the target", {3, 0, 9, 0}, 0.0f, 6.0f, {0, 0, 0, 10, 20}},
        {"reversed source", {0, 0, 2, 0}, 2.0f, 0.0f, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeAlphaMask target(5, 1);
        target.Fill(0);
        ZeRect destination = c.destination;
        target.StretchCopy(destination, source, c.sx1, 0.0f, c.sx2, 0.0f, 255, 0);
        EXPECT_EQ(Bytes(target), c.expected);
    }

    // Level scales each value: ((v + 1) x 128) >> 8.
    ZeAlphaMask target(3, 1);
    // No Fill is needed here, because the copy covers the whole target. For 10 the result is (11 x
    // 128) >> 8 = 5.
    ZeRect whole = target.GetBounds();
    target.StretchCopy(whole, source, 0.0f, 0.0f, 2.0f, 0.0f, 128, 0);
    EXPECT_EQ(Bytes(target), (std::vector<uint8_t>{5, 10, 15}));
}

TEST(ZeAlphaMaskTest, AddMaskSaturatesScalesByLevelAndClips)
{
    struct Case
    {
        const char* name;
        ZeRect destination;
        ZePoint sourcePosition;
        uint8_t level;
        bool invert;
        std::vector<uint8_t> expected;
    };
    // Target row 200, 10, 0, 100, 250 gets the source row 255, 40, 0.
    const Case cases[] = {
        {"full level saturates", {0, 0, 2, 0}, {0, 0}, 255, false, {255, 50, 0, 100, 250}},
        {"inverted full source adds nothing", {0, 0, 0, 0}, {0, 0}, 255, true, {200, 10, 0, 100, 250}},
        {"inverted", {1, 0, 2, 0}, {1, 0}, 255, true, {200, 225, 255, 100, 250}},
        {"level 127", {2, 0, 4, 0}, {0, 0}, 127, false, {200, 10, 127, 120, 250}},
        {"left of the target moves the source", {-1, 0, 1, 0}, {0, 0}, 255, false, {240, 10, 0, 100, 250}},
        {"past the source's end", {3, 0, 4, 0}, {2, 0}, 255, false, {200, 10, 0, 100, 250}},
        {"right of the target", {4, 0, 9, 0}, {0, 0}, 255, false, {200, 10, 0, 100, 255}},
        {"empty rectangle", {2, 0, 1, 0}, {0, 0}, 255, false, {200, 10, 0, 100, 250}},
    };
    // Inverting adds 255 - v, so 40 adds 215 and 10 becomes 225. Level 127 halves the source: 255
    // adds 127 and 40 adds 20. A destination starting at -1 skips the first source column, so 200
    // gets 40. Sums stop at 255, and columns past the source's end stay as they were.
    const ZeAlphaMask source = MakeMask(3, 1, {255, 40, 0});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeAlphaMask target = MakeMask(5, 1, {200, 10, 0, 100, 250});
        target.AddMask(c.destination, source, c.sourcePosition, c.level, c.invert);
        EXPECT_EQ(Bytes(target), c.expected);
    }
    // A clip rectangle narrower than the mask keeps the rest untouched.
    ZeAlphaMask clipped = MakeMask(5, 1, {0, 0, 0, 0, 0});
    clipped.SetClipRect(ZeRect{1, 0, 2, 0});
    clipped.AddMask(ZeRect{0, 0, 4, 0}, MakeMask(5, 1, {9, 9, 9, 9, 9}), ZePoint{0, 0}, 255, false);
    EXPECT_EQ(Bytes(clipped), (std::vector<uint8_t>{0, 9, 9, 0, 0}));
    // What was derived from the old bytes is made again from the new ones.
    const ZeColor red = ZeColor::FromRGBA(255, 0, 0, 255);
    // Besides checking the 9 in the alpha byte, this call fills the coloured bitmap's cache, which
    // the next AddMask has to drop. A stale bitmap would show 9 again and not 9 + 100 = 109.
    EXPECT_EQ(clipped.GetColouredBitmap(red).GetPixels()[1] >> 24, 9u);
    clipped.AddMask(ZeRect{1, 0, 1, 0}, MakeMask(1, 1, {100}), ZePoint{0, 0}, 255, false);
    EXPECT_EQ(clipped.GetColouredBitmap(red).GetPixels()[1] >> 24, 109u);
}

// Rows and columns of random masks, radii from 0 to past the line's length, against the definition:
// the rounded mean of the 2r + 1 samples around each position, the ends repeated.
TEST(ZeAlphaMaskTest, BoxBlursAreTheMeanOfTheWindow)
{
    // The fixed seed repeats the same masks on each run with the same library, so a reported size
    // and radius can be reproduced.
    std::mt19937 r(1234);
    auto between = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(r); };
    for (int round = 0; round < 120; ++round)
    {
        // Sides start at 1 because the clamp to 0 .. width - 1 in the mean below needs at least
        // one pixel.
        const int32_t width = between(1, 70);
        const int32_t height = between(1, 70);
        // Radii up to 80 against sides up to 70 give windows of up to 161 samples, wider than the
        // line, so both ends are repeated many times.
        const int32_t radius = between(0, 80);
        std::vector<uint8_t> bytes(static_cast<size_t>(width) * height);
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(between(0, 255));
        const ZeAlphaMask source = MakeMask(width, height, bytes);
        ZeAlphaMask rows(width, height);
        ZeAlphaMask columns(width, height);
        source.BoxBlurH(rows, radius);
        source.BoxBlurV(columns, radius);
        // Adds up the whole window again for each position, which is slow but leaves no running
        // sum that could drift. Positions outside the line are clamped to its first or last pixel.
        auto mean = [&](int32_t x, int32_t y, bool alongRow)
        {
            int64_t sum = 0;
            for (int32_t k = -radius; k <= radius; ++k)
            {
                const int32_t sx = alongRow ? std::clamp(x + k, 0, width - 1) : x;
                const int32_t sy = alongRow ? y : std::clamp(y + k, 0, height - 1);
                sum += bytes[static_cast<size_t>(sy) * width + sx];
            }
            // The window size is odd, so a mean never falls exactly halfway between two integers
            // and the rounding of ties cannot cause a difference.
            return static_cast<uint8_t>(std::nearbyint(static_cast<double>(sum) * (1.0 / (2.0 * radius + 1.0))));
        };
        const std::vector<uint8_t> rowBytes = Bytes(rows), columnBytes = Bytes(columns);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
            {
                // ASSERT stops at the first wrong pixel; EXPECT could report thousands of pixels
                // for each mask.
                ASSERT_EQ(rowBytes[static_cast<size_t>(y) * width + x], mean(x, y, true))
                    << width << " x " << height << ", radius " << radius << " at " << x << ", " << y;
                ASSERT_EQ(columnBytes[static_cast<size_t>(y) * width + x], mean(x, y, false))
                    << width << " x " << height << ", radius " << radius << " at " << x << ", " << y;
            }
    }
}

TEST(ZeAlphaMaskTest, BoxBlurAndBlur)
{
    const ZeAlphaMask row = MakeMask(5, 1, {0, 0, 255, 0, 0});
    ZeAlphaMask blurred(5, 1);
    // Each window of three that contains the 255 has the mean 255 / 3 = 85, and the two end pixels
    // do not reach it.
    row.BoxBlurH(blurred, 1);
    EXPECT_EQ(Bytes(blurred), (std::vector<uint8_t>{0, 85, 85, 85, 0}));
    // Radius 0 is a plain copy and must overwrite what the previous blur left in the target.
    row.BoxBlurH(blurred, 0);
    EXPECT_EQ(Bytes(blurred), Bytes(row));

    const ZeAlphaMask column = MakeMask(1, 5, {0, 0, 255, 0, 0});
    ZeAlphaMask blurredColumn(1, 5);
    column.BoxBlurV(blurredColumn, 1);
    EXPECT_EQ(Bytes(blurredColumn), (std::vector<uint8_t>{0, 85, 85, 85, 0}));

    // A line shorter than the window repeats its ends and reads nothing outside it.
    const ZeAlphaMask shortRow = MakeMask(2, 1, {200, 0});
    ZeAlphaMask shortOut(2, 1);
    shortRow.BoxBlurH(shortOut, 3);
    // Position 0: samples -3..3 clamped = 4 x 200 + 3 x 0, / 7 = 114.3; position 1: 3 x 200 / 7 = 85.7.
    EXPECT_EQ(Bytes(shortOut), (std::vector<uint8_t>{114, 86}));

    // Blur(0): all box sizes 1, the mask is unchanged but marked modified.
    ZeAlphaMask mask = MakeMask(3, 3, {0, 0, 0, 0, 90, 0, 0, 0, 0});
    mask.ClearModified();
    mask.Blur(0);
    EXPECT_EQ(Bytes(mask), (std::vector<uint8_t>{0, 0, 0, 0, 90, 0, 0, 0, 0}));
    EXPECT_TRUE(mask.IsModified());

    // Blur(1) of a 3 x 3 mask: sigma = min(1, 1) = 1; c = 12, w = 1, m = round(-20 / -8) = 2
    // (ties to even): boxes 1, 1, 3, 3. The first radius-1 pass makes the centre row 30, 30, 30
    // (edges repeat), then every column 10, 10, 10; the last pass keeps the flat 10.
    mask.Blur(1);
    EXPECT_EQ(Bytes(mask), std::vector<uint8_t>(9, 10));

    ZeAlphaMask empty;
    empty.Blur(4);
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(ZeAlphaMaskTest, StreamRoundTrip)
{
    const ZeAlphaMask mask = MakeMask(3, 2, {1, 2, 3, 4, 5, 6});
    ZeMemoryStream stream;
    mask.WriteToStream(stream);
    // The header is 20 bytes: the four letters, width and height as 32-bit numbers with the low
    // byte first, and eight zero bytes. The pixels follow row by row without padding.
    EXPECT_EQ(StreamBytes(stream), (std::vector<uint8_t>{'M', 'A', 'S', 'K', 3, 0, 0, 0, 2, 0, 0, 0, 0,
                                                         0,   0,   0,   0,   0, 0, 0, 1, 2, 3, 4, 5, 6}));
    stream.Seek(0, ZeSeekOrigin::Begin);
    ZeAlphaMask back;
    back.ReadFromStream(stream);
    EXPECT_EQ(back.GetWidth(), 3);
    EXPECT_EQ(back.GetHeight(), 2);
    EXPECT_EQ(back.GetClipRect(), (ZeRect{0, 0, 2, 1}));
    EXPECT_EQ(Bytes(back), Bytes(mask));

    // The empty mask round-trips as a header alone.
    ZeMemoryStream emptyStream;
    ZeAlphaMask().WriteToStream(emptyStream);
    EXPECT_EQ(emptyStream.GetSize(), 20);
    emptyStream.Seek(0, ZeSeekOrigin::Begin);
    // The mask still holds the 3 x 2 pixels read above, so reading an empty one has to replace
    // them.
    back.ReadFromStream(emptyStream);
    EXPECT_TRUE(back.IsEmpty());
}

TEST(ZeAlphaMaskTest, DamagedStreamsAreRefusedAndLeaveTheMaskAlone)
{
    // Announces a 2 x 2 mask, so four pixel bytes must follow; the truncated body below supplies
    // three.
    const std::vector<uint8_t> header = {'M', 'A', 'S', 'K', 2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const auto withSize = [&](uint32_t width, uint32_t height)
    {
        std::vector<uint8_t> bytes = header;
        // Width stands at offset 4 and height at offset 8. The sizes are unsigned so that the
        // cases can store bit patterns that read as negative numbers when signed.
        std::memcpy(&bytes[4], &width, 4);
        std::memcpy(&bytes[8], &height, 4);
        return bytes;
    };
    // The two messages separate content that is refused from data that ends early, so the expected
    // text also tells which check stopped the reader.
    const char* invalid = "Alphamask stream content is invalid.";
    const char* shortRead = "Could not read the required data from stream.";
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    std::vector<uint8_t> truncatedBody = header;
    truncatedBody.insert(truncatedBody.end(), {1, 2, 3});
    const Case cases[] = {
        {"three bytes", {'M', 'A', 'S'}, shortRead},
        {"empty stream", {}, shortRead},
        {"wrong magic", {'M', 'A', 'S', 'X', 2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, invalid},
        {"short header", std::vector<uint8_t>(header.begin(), header.begin() + 14), shortRead},
        {"short body", truncatedBody, shortRead},
        {"negative width", withSize(0xFFFFFFFFu, 2), invalid},
        {"negative height", withSize(2, 0x80000000u), invalid},
        {"over 2^31 bytes", withSize(65536, 32768), invalid},
        {"huge but allowed, stream ends", withSize(46340, 46340), shortRead},
    };
    // 65536 x 32768 is exactly 2^31 and is refused by its size. 46340 x 46340 is 2147395600, just
    // below that limit, so it passes the size check and fails only because no pixels follow.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The mask's size and values differ from those in the headers, so a reader that changed
        // the mask before it had everything would be noticed.
        ZeAlphaMask mask = MakeMask(2, 1, {7, 8});
        ZeMemoryStream stream = AlphaMaskStreamOf(c.bytes);
        ExpectException([&] { mask.ReadFromStream(stream); }, c.message, 256);
        EXPECT_EQ(Bytes(mask), (std::vector<uint8_t>{7, 8}));
    }
}

TEST(ZeAlphaMaskTest, LoadFromMemoryPlainAndCompressed)
{
    const ZeAlphaMask mask = MakeMask(2, 2, {9, 8, 7, 6});
    ZeMemoryStream plain;
    mask.WriteToStream(plain);

    ZeMemoryStream packed;
    {
        ZeZLIBStream deflater;
        deflater.Open(&packed, true, 90);
        mask.WriteToStream(deflater);
        // Finish writes out what the compressor still holds, so it must run before the packed data
        // is used.
        deflater.Finish();
    }

    ZeAlphaMask loaded;
    loaded.LoadFromMemory(packed.GetData(), packed.GetSize(), true);
    EXPECT_EQ(Bytes(loaded), Bytes(mask));
    // Emptied between loads, so a load that did nothing could not pass on the previous result.
    loaded.Clear();
    // The compressed flag on plain data falls back to the plain bytes.
    loaded.LoadFromMemory(plain.GetData(), plain.GetSize(), true);
    EXPECT_EQ(Bytes(loaded), Bytes(mask));
    loaded.Clear();
    loaded.LoadFromMemory(plain.GetData(), plain.GetSize(), false);
    EXPECT_EQ(Bytes(loaded), Bytes(mask));

    // Garbage fails with the plain reader's message.
    const uint8_t garbage[6] = {1, 2, 3, 4, 5, 6};
    // Six bytes cover the four letters but not the 20-byte header. The message is still the one
    // for invalid content, so the letters are judged before the rest of the header is needed.
    ExpectException([&] { loaded.LoadFromMemory(garbage, 6, true); }, "Alphamask stream content is invalid.", 256);
}

TEST(ZeAlphaMaskTest, SampleBilinearReadsTheBytes)
{
    const ZeAlphaMask mask = MakeMask(2, 2, {0, 100, 200, 50});
    // Coordinates are pixel indices, so whole numbers return the stored byte and 1, 1 is the last
    // pixel of this 2 x 2 mask.
    EXPECT_EQ(mask.SampleBilinear(0.0f, 0.0f), 0);
    EXPECT_EQ(mask.SampleBilinear(1.0f, 1.0f), 50);
    // top = trunc(0 + .5 x 100) = 50, bottom = trunc(200 - .5 x 150) = 125, result trunc(87.5) = 87.
    EXPECT_EQ(mask.SampleBilinear(0.5f, 0.5f), 87);
    EXPECT_EQ(ZeAlphaMask().SampleBilinear(0.0f, 0.0f), 0);
}

TEST(ZeAlphaMaskTest, CopyChannelToMaskTakesAlphaOrRed)
{
    // The words hold alpha in the top byte, then red: 0x80102030 gives 0x80 with false and 0x10
    // with true.
    const ZeBitmap bitmap = ze::test::MakeBitmap(2, 1, {0x80102030, 0xFFAB0000});
    ZeAlphaMask mask;
    bitmap.CopyChannelToMask(mask, false);
    EXPECT_EQ(Bytes(mask), (std::vector<uint8_t>{0x80, 0xFF}));
    bitmap.CopyChannelToMask(mask, true);
    EXPECT_EQ(Bytes(mask), (std::vector<uint8_t>{0x10, 0xAB}));

    ZeBitmap palette;
    palette.SetSizePalette(2, 1);
    // The planes hold only indices, so the channel has to come from the palette entry: both pixels
    // point to entry 4, with alpha 77 and red 9.
    palette.GetPalette()[4] = ZeColor::FromRGBA(9, 0, 0, 77);
    palette.GetIndexPlane()[0] = 4;
    palette.GetIndexPlane()[1] = 4;
    palette.CopyChannelToMask(mask, false);
    EXPECT_EQ(Bytes(mask), (std::vector<uint8_t>{77, 77}));
    palette.CopyChannelToMask(mask, true);
    EXPECT_EQ(Bytes(mask), (std::vector<uint8_t>{9, 9}));

    // An empty bitmap must clear the target, which still holds two pixels from the palette case.
    ZeBitmap().CopyChannelToMask(mask, true);
    EXPECT_TRUE(mask.IsEmpty());
}
