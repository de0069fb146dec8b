// Tests of ZeBitmap's pixel model: sizing, the size limit, copies, take-over, palette mode, clip
// rectangle, flags, attachments and the vertical span.
#include "graphics/ZeBitmap.h"

#include "ZeGraphicsTestSupport.h"
#include "core/ZeException.h"
#include "graphics/ZePalette.h"

#include <gtest/gtest.h>
#include <limits>
#include <memory>

using ze::test::CountedObject;
using ze::test::MakeBitmap;
using ze::test::Words;

namespace
{

// The word a pixel holds after plain sizing: alpha, red, green and blue all at 0xFF. Tests compare
// whole pixel planes against it.
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// A 3 x 3 bitmap whose nine pixels all differ, so a wrong index shows.
ZeBitmap NinePixels()
{
    // Alpha runs from 0x00 to 0xFF across the nine, so a copy that forced pixels opaque or dropped
    // transparent ones would also show. Each call builds a new bitmap, so tests can compare
    // against a fresh one after changing their own.
    return MakeBitmap(3, 3,
                      {0xFF000001u, 0xFF000002u, 0xFF000003u, 0x80000004u, 0x00000005u, 0x7F000006u, 0xFF102030u,
                       0x01405060u, 0xFFA0B0C0u});
}

} // namespace

TEST(ZeBitmapTest, NewBitmapIsEmpty)
{
    const ZeBitmap bitmap;
    EXPECT_EQ(bitmap.GetWidth(), 0);
    EXPECT_EQ(bitmap.GetHeight(), 0);
    EXPECT_TRUE(bitmap.IsEmpty());
    // Clip corners are inclusive: right is width - 1 and bottom is height - 1. With no pixels that
    // gives -1 for both, which is how an empty clip rectangle looks throughout.
    EXPECT_EQ(bitmap.GetClipRect(), (ZeRect{0, 0, -1, -1}));
    EXPECT_FALSE(bitmap.IsPaletteMode());
    EXPECT_EQ(bitmap.GetPixels(), nullptr);
    EXPECT_EQ(bitmap.GetTexture(), nullptr);
    // Modified and pixelated clear, scalable set; resolution 1.
    EXPECT_EQ(bitmap.GetFlags(), ZeImage::kFlagScalable);
    EXPECT_EQ(bitmap.GetResolution(), 1);
}

TEST(ZeBitmapTest, NewSizeGivesOpaqueWhitePixels)
{
    ZeBitmap bitmap;
    bitmap.SetSize(3, 2);
    EXPECT_EQ(bitmap.GetWidth(), 3);
    EXPECT_EQ(bitmap.GetHeight(), 2);
    EXPECT_EQ(bitmap.GetClipRect(), (ZeRect{0, 0, 2, 1}));
    EXPECT_TRUE(bitmap.IsModified());
    EXPECT_EQ(Words(bitmap), std::vector<uint32_t>(6, kWhite));
    // Rows are width pixels apart with no padding; the bytes of a pixel are B, G, R, A.
    EXPECT_EQ(bitmap.GetRow(1), bitmap.GetPixels() + 3);
    bitmap.GetRow(1)[2] = 0x11223344u;
    // Pixel (2, 1) has index 1 * 3 + 2 = 5, and each pixel takes four bytes, so its bytes start at
    // offset 20. The order checked below is that of a 32-bit word stored lowest byte first.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(bitmap.GetPixels()) + 5 * 4;
    EXPECT_EQ(bytes[0], 0x44);
    EXPECT_EQ(bytes[1], 0x33);
    EXPECT_EQ(bytes[2], 0x22);
    EXPECT_EQ(bytes[3], 0x11);
    EXPECT_EQ(bitmap.GetPixel(2, 1), ZeColor::FromRGBA(0x22, 0x33, 0x44, 0x11));

    const ZeBitmap sized(2, 4);
    EXPECT_EQ(Words(sized), std::vector<uint32_t>(8, kWhite));
}

TEST(ZeBitmapTest, SameSizeKeepsPixelsAndMarksModified)
{
    ZeBitmap bitmap = NinePixels();
    // A clip smaller than the image, so that a reset to the full {0, 0, 2, 2} could not go
    // unnoticed below.
    bitmap.SetClipRect(1, 1, 1, 1);
    const uint32_t* before = bitmap.GetPixels();
    bitmap.SetSize(3, 3);
    // The same address shows that the storage was not replaced; the word comparison then shows
    // that it was not refilled either.
    EXPECT_EQ(bitmap.GetPixels(), before);
    EXPECT_EQ(Words(bitmap), Words(NinePixels()));
    EXPECT_TRUE(bitmap.IsModified());
    EXPECT_EQ(bitmap.GetClipRect(), (ZeRect{1, 1, 1, 1}));

    // One changed dimension is enough to lose everything: no old pixel is carried over, and the
    // clip rectangle opens to the new full size.
    bitmap.SetSize(2, 3);
    EXPECT_EQ(Words(bitmap), std::vector<uint32_t>(6, kWhite));
    EXPECT_EQ(bitmap.GetClipRect(), (ZeRect{0, 0, 1, 2}));
}

TEST(ZeBitmapTest, NonPositiveSizesGiveTheEmptyBitmap)
{
    struct Case
    {
        const char* name;
        int32_t width;
        int32_t height;
    };
    // One bad dimension is enough, and both then read 0, not just the bad one. The last row
    // matters for the order of checks: -2147483648 * 4 does not fit in 32 bits, so the sign has to
    // be looked at before the sizes are multiplied.
    const Case cases[] = {
        {"zero width", 0, 10},
        {"zero height", 10, 0},
        {"negative width", -1, 5},
        {"negative height", 5, -3},
        {"minimum int", std::numeric_limits<int32_t>::min(), 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap fresh;
        fresh.SetSize(c.width, c.height);
        EXPECT_EQ(fresh.GetWidth(), 0);
        EXPECT_EQ(fresh.GetHeight(), 0);
        EXPECT_EQ(fresh.GetClipRect(), (ZeRect{0, 0, -1, -1}));
        // The bitmap was empty before and still is, so the call does not count as a change.
        EXPECT_FALSE(fresh.IsModified());
        EXPECT_EQ(fresh.GetPixels(), nullptr);

        ZeBitmap palette;
        palette.SetSizePalette(c.width, c.height);
        EXPECT_TRUE(palette.IsEmpty());
        EXPECT_FALSE(palette.IsPaletteMode());
        EXPECT_FALSE(palette.IsModified());

        // A bitmap that already has pixels must let them go here, unlike with a size that is too
        // large, where the old contents stay.
        ZeBitmap used = NinePixels();
        used.SetSize(c.width, c.height);
        EXPECT_TRUE(used.IsEmpty());
        EXPECT_EQ(used.GetClipRect(), (ZeRect{0, 0, -1, -1}));
        EXPECT_EQ(used.GetPixels(), nullptr);

        const ZeBitmap constructed(c.width, c.height);
        EXPECT_TRUE(constructed.IsEmpty());
    }
}

TEST(ZeBitmapTest, SizesBeyondTheByteLimitAreRefused)
{
    struct Case
    {
        const char* name;
        int32_t width;
        int32_t height;
        const char* message;
    };
    // The limit is 2147483647 bytes at four bytes a pixel. 65536 * 65536 is 2^32, which would wrap
    // to 0 in 32 bits and look tiny; 46341 * 46341 is 2147488281, already above the largest
    // int32_t; 16384 * 32768 * 4 is 2147483648, a single byte too many.
    const Case cases[] = {
        {"product overflows 32 bits", 65536, 65536, "Image of 65536 x 65536 pixels is too large."},
        {"times four overflows", 46341, 46341, "Image of 46341 x 46341 pixels is too large."},
        {"largest ints", std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(),
         "Image of 2147483647 x 2147483647 pixels is too large."},
        {"just above the limit", 16384, 32768, "Image of 16384 x 32768 pixels is too large."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap bitmap = NinePixels();
        // Caught by hand because the text, code and context of the exception are checked, which
        // EXPECT_THROW alone does not allow.
        try
        {
            bitmap.SetSize(c.width, c.height);
            // Reached only when SetSize returns normally; without it the checks in the handler
            // would be skipped silently.
            ADD_FAILURE() << "no exception";
        }
        catch (const ZeException& e)
        {
            EXPECT_EQ(e.GetMessage().ToUTF8(), c.message);
            EXPECT_EQ(e.GetCode(), 0);
            EXPECT_TRUE(e.GetContext().IsEmpty());
        }
        // Refused before anything was freed.
        EXPECT_EQ(Words(bitmap), Words(NinePixels()));
        EXPECT_THROW(ZeBitmap(c.width, c.height), ZeException);
    }
    // The limit itself, checked without allocating: the last size that fits and the first that does not.
    EXPECT_NO_THROW(ZeImage::CheckSize(16384, 32767, 4));
    // The last argument is the bytes per pixel. 16384 * 32767 * 4 = 2147418112 fits, and one more
    // row makes 2147483648, which does not. With one byte per pixel, 65536 columns reach the same
    // two totals at the same heights.
    EXPECT_THROW(ZeImage::CheckSize(16384, 32768, 4), ZeException);
    EXPECT_NO_THROW(ZeImage::CheckSize(65536, 32767, 1));
    EXPECT_THROW(ZeImage::CheckSize(65536, 32768, 1), ZeException);
    ZeBitmap palette;
    // Palette mode is measured at one byte per pixel, so this size is refused although each index
    // is only a quarter of a true-colour pixel.
    EXPECT_THROW(palette.SetSizePalette(65536, 32768), ZeException);
    EXPECT_TRUE(palette.IsEmpty());
}

TEST(ZeBitmapTest, CopyHoldsItsOwnPixels)
{
    int deaths = 0;
    // Held by pointer so that the source can be destroyed while the copy is still in use.
    auto source = std::make_unique<ZeBitmap>(NinePixels());
    source->SetPixelated(true);
    source->SetScalable(false);
    source->SetClipRect(1, 0, 1, 2);
    source->SetTexture(new CountedObject(deaths));
    source->GetSlots().Insert(ZeMakeTag("TEST"),
                              ZeSlotValue::Object(new CountedObject(deaths), ZeSlotOwnership::Owned));

    const ZeBitmap copy(*source);
    EXPECT_EQ(copy.GetWidth(), 3);
    EXPECT_EQ(copy.GetHeight(), 3);
    EXPECT_NE(copy.GetPixels(), source->GetPixels());
    EXPECT_EQ(Words(copy), Words(NinePixels()));
    EXPECT_EQ(copy.GetClipRect(), (ZeRect{0, 0, 2, 2}));
    EXPECT_TRUE(copy.IsModified());
    EXPECT_TRUE(copy.IsPixelated());
    // Only the pixelated flag comes along; the scalable flag is the new bitmap's own.
    EXPECT_TRUE(copy.IsScalable());
    // The source owns its texture and the attached object. Had the copy taken the same pointers,
    // both bitmaps would delete them, so a copy starts with neither.
    EXPECT_EQ(copy.GetTexture(), nullptr);
    EXPECT_EQ(copy.GetSlots().Find(ZeMakeTag("TEST")), -1);

    // Destroying the source must delete its texture and its owned attachment once each, hence 2,
    // and must leave the copy's pixels readable.
    source.reset();
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(Words(copy), Words(NinePixels()));
}

TEST(ZeBitmapTest, AssignmentReplacesAndSelfAssignmentKeeps)
{
    ZeBitmap target(5, 1);
    const ZeBitmap source = NinePixels();
    target = source;
    EXPECT_EQ(target.GetWidth(), 3);
    EXPECT_EQ(Words(target), Words(source));

    // Both sides of the assignment are now the same object. An operator that freed the target's
    // pixels before reading the source would lose them here.
    ZeBitmap& alias = target;
    target.ClearModified();
    target = alias;
    EXPECT_EQ(Words(target), Words(source));

    ZeBitmap empty;
    target = empty;
    EXPECT_TRUE(target.IsEmpty());
    EXPECT_EQ(target.GetPixels(), nullptr);
    // Becoming empty through assignment leaves the flag set, even though there are no pixels left
    // to look at.
    EXPECT_TRUE(target.IsModified());
}

TEST(ZeBitmapTest, CopyOfPaletteModeHasItsOwnIndexPlane)
{
    auto source = std::make_unique<ZeBitmap>();
    source->SetSizePalette(3, 2);
    ASSERT_TRUE(source->IsPaletteMode());
    // The two kinds of storage exclude each other: in palette mode there are index bytes and no
    // pixel words, so code that uses GetPixels has to expect null.
    EXPECT_EQ(source->GetPixels(), nullptr);
    EXPECT_EQ(source->GetClipRect(), (ZeRect{0, 0, 2, 1}));
    // Red equals the index and blue is 255 minus it, so a colour tells which entry it came from:
    // entry 5 is red 5, blue 250.
    for (int i = 0; i < 256; ++i)
        source->GetPalette()[i] = ZeColor::FromRGBA(static_cast<uint8_t>(i), 0, static_cast<uint8_t>(255 - i), 200);
    const uint8_t indices[6] = {0, 5, 255, 7, 7, 128};
    std::copy(indices, indices + 6, source->GetIndexPlane());
    source->SetClipRect(1, 1, 1, 1);

    const ZeBitmap copy(*source);
    ASSERT_TRUE(copy.IsPaletteMode());
    EXPECT_NE(copy.GetIndexPlane(), source->GetIndexPlane());
    EXPECT_EQ(copy.GetClipRect(), (ZeRect{0, 0, 2, 1}));
    EXPECT_TRUE(copy.IsModified());
    source.reset();
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(copy.GetIndexPlane()[i], indices[i]);
        // Rows of the index plane are three bytes apart. For i = 5 the pixel is (2, 1), its index
        // is 128, and the colour read is red 128, blue 127, alpha 200.
        EXPECT_EQ(copy.GetPixel(i % 3, i / 3),
                  ZeColor::FromRGBA(indices[i], 0, static_cast<uint8_t>(255 - indices[i]), 200));
    }
    // No pixel uses entry 17, so this shows that the palette is copied whole and not just the
    // entries in use.
    EXPECT_EQ(copy.GetPalette()[17], ZeColor::FromRGBA(17, 0, 238, 200));
}

TEST(ZeBitmapTest, PaletteSizing)
{
    ZeBitmap bitmap;
    bitmap.SetSizePalette(2, 2);
    uint8_t* plane = bitmap.GetIndexPlane();
    plane[3] = 9;
    bitmap.SetClipRect(0, 0, 0, 0);
    // Cleared so that the flag seen after the next call can only come from that call.
    bitmap.ClearModified();

    // The same size in palette mode keeps storage, contents and clip rectangle.
    bitmap.SetSizePalette(2, 2);
    EXPECT_EQ(bitmap.GetIndexPlane(), plane);
    EXPECT_EQ(bitmap.GetIndexPlane()[3], 9);
    EXPECT_EQ(bitmap.GetClipRect(), (ZeRect{0, 0, 0, 0}));
    EXPECT_TRUE(bitmap.IsModified());

    // SetSize to the same size leaves palette mode: the pixels are new and white.
    bitmap.SetSize(2, 2);
    EXPECT_FALSE(bitmap.IsPaletteMode());
    EXPECT_EQ(bitmap.GetIndexPlane(), nullptr);
    // SetSize throws the indexed image away and does not translate it; ConvertToTrueColor is the
    // call that keeps the picture.
    EXPECT_EQ(Words(bitmap), std::vector<uint32_t>(4, kWhite));
    EXPECT_EQ(bitmap.GetClipRect(), (ZeRect{0, 0, 1, 1}));

    // And back: a true-colour bitmap of the same size gets palette storage.
    bitmap.SetSizePalette(2, 2);
    EXPECT_TRUE(bitmap.IsPaletteMode());
    EXPECT_EQ(bitmap.GetPixels(), nullptr);
}

TEST(ZeBitmapTest, ConvertToTrueColorLooksEveryIndexUp)
{
    ZeBitmap bitmap;
    bitmap.SetSizePalette(2, 2);
    bitmap.GetPalette()[0] = ZeColor::FromUInt32(0x11223344u);
    bitmap.GetPalette()[1] = ZeColor::FromUInt32(0x00FFFFFFu);
    bitmap.GetPalette()[255] = ZeColor::FromUInt32(0x80102030u);
    const uint8_t indices[4] = {1, 0, 255, 1};
    std::copy(indices, indices + 4, bitmap.GetIndexPlane());
    bitmap.SetClipRect(1, 1, 1, 1);
    bitmap.ClearModified();

    bitmap.ConvertToTrueColor();
    EXPECT_FALSE(bitmap.IsPaletteMode());
    // Indices 1, 0, 255, 1 become the words of those entries in the same order. Alpha comes from
    // the entry too, so entry 1 yields a fully transparent white, not an opaque one.
    EXPECT_EQ(Words(bitmap), (std::vector<uint32_t>{0x00FFFFFFu, 0x11223344u, 0x80102030u, 0x00FFFFFFu}));
    // The storage was replaced, so the clip rectangle opens to the whole image although the size
    // is the same.
    EXPECT_EQ(bitmap.GetClipRect(), (ZeRect{0, 0, 1, 1}));
    EXPECT_TRUE(bitmap.IsModified());

    // A true-colour bitmap is left alone, flag included.
    bitmap.ClearModified();
    const uint32_t* pixels = bitmap.GetPixels();
    bitmap.ConvertToTrueColor();
    EXPECT_EQ(bitmap.GetPixels(), pixels);
    EXPECT_FALSE(bitmap.IsModified());
}

TEST(ZeBitmapTest, ConvertToPaletteMapsEveryPixelToItsNearestEntry)
{
    ZeColor palette[256];
    MakeWebSafePalette(palette);
    // Alpha 0 on this entry checks that matching ignores the palette's alpha as well: the opaque
    // pixel 0xFF0A141E is red 10, green 20, blue 30 and must still find it.
    palette[216] = ZeColor::FromRGBA(10, 20, 30, 0);
    ZeBitmap bitmap;
    bitmap.SetSize(3, 2);
    const uint32_t pixels[6] = {0xFF000000u, 0x00FFFFFFu, 0x80336699u, 0xFF0A141Eu, 0xFFB0B0B0u, 0xFFFF0000u};
    std::copy(pixels, pixels + 6, bitmap.GetPixels());
    bitmap.SetClipRect(1, 1, 1, 1);
    bitmap.ClearModified();

    bitmap.ConvertToPalette(palette);
    ASSERT_TRUE(bitmap.IsPaletteMode());
    EXPECT_EQ(bitmap.GetWidth(), 3);
    EXPECT_EQ(bitmap.GetHeight(), 2);
    EXPECT_EQ(std::vector<ZeColor>(bitmap.GetPalette(), bitmap.GetPalette() + 256),
              std::vector<ZeColor>(palette, palette + 256));
    // Black; white (alpha ignored) is the cube's last entry, not the later white ones; the exact
    // cube colour; the exact extra entry; 0xB0 lies between 153 and 204, nearer 153; pure red.
    const std::vector<uint8_t> expected = {0, 215, 1 * 36 + 2 * 6 + 3, 216, 3 * 36 + 3 * 6 + 3, 5 * 36};
    // A cube index is red step * 36 + green step * 6 + blue step, with steps of 51. 0x336699 is
    // 51, 102, 153, so steps 1, 2, 3 and index 51. 0xB0 is 176, which is 23 away from 153 and 28
    // from 204, so step 3 and index 129. White matches 215 and later entries equally well, and the
    // lowest index wins.
    EXPECT_EQ(std::vector<uint8_t>(bitmap.GetIndexPlane(), bitmap.GetIndexPlane() + 6), expected);
    EXPECT_EQ(bitmap.GetClipRect(), (ZeRect{0, 0, 2, 1}));
    EXPECT_TRUE(bitmap.IsModified());

    // A palette-mode or empty bitmap is left alone, flag included.
    bitmap.ClearModified();
    const uint8_t* indices = bitmap.GetIndexPlane();
    ZeColor other[256] = {};
    bitmap.ConvertToPalette(other);
    EXPECT_EQ(bitmap.GetIndexPlane(), indices);
    EXPECT_EQ(bitmap.GetPalette()[0], palette[0]);
    EXPECT_FALSE(bitmap.IsModified());
    ZeBitmap empty;
    empty.ConvertToPalette(palette);
    EXPECT_FALSE(empty.IsPaletteMode());
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(ZeBitmapTest, TakeOverMovesContentsAndEmptiesTheOther)
{
    int deaths = 0;
    ZeBitmap other = NinePixels();
    // Kept as a plain pointer for the comparison below only; the bitmap that holds the texture is
    // the one that deletes it.
    CountedObject* texture = new CountedObject(deaths);
    other.SetTexture(texture);
    const uint32_t* pixels = other.GetPixels();

    ZeBitmap bitmap(7, 7);
    bitmap.SetTexture(new CountedObject(deaths));
    bitmap.SetClipRect(2, 2, 3, 3);
    bitmap.ClearModified();
    // The target has its own size, texture and clip rectangle, all of which must give way. Its old
    // texture has to be deleted, while the incoming one changes owner without being deleted.
    bitmap.TakeOver(other);

    EXPECT_EQ(deaths, 1); // this bitmap's own texture went
    EXPECT_EQ(bitmap.GetPixels(), pixels);
    EXPECT_EQ(bitmap.GetWidth(), 3);
    EXPECT_EQ(bitmap.GetClipRect(), (ZeRect{0, 0, 2, 2}));
    EXPECT_EQ(bitmap.GetTexture(), texture);
    EXPECT_TRUE(bitmap.IsModified());
    EXPECT_TRUE(other.IsEmpty());
    EXPECT_EQ(other.GetPixels(), nullptr);
    EXPECT_EQ(other.GetTexture(), nullptr);
    EXPECT_EQ(other.GetClipRect(), (ZeRect{0, 0, -1, -1}));

    // Moving constructs and assigns the same way.
    ZeBitmap moved(std::move(bitmap));
    EXPECT_EQ(moved.GetPixels(), pixels);
    // Reading a moved-from bitmap is fine here, because moving leaves it as the empty bitmap, as
    // TakeOver does.
    EXPECT_TRUE(bitmap.IsEmpty());
    ZeBitmap assigned(1, 1);
    assigned = std::move(moved);
    EXPECT_EQ(assigned.GetPixels(), pixels);
    EXPECT_EQ(Words(assigned), Words(NinePixels()));
    // Still 1 after the take-over and two moves: the texture has travelled through four bitmaps
    // and is deleted only when the last one goes.
    EXPECT_EQ(deaths, 1);
}

TEST(ZeBitmapTest, ClearFreesPixelsAndTextureButKeepsAttachments)
{
    int deaths = 0;
    ZeBitmap bitmap = NinePixels();
    bitmap.SetTexture(new CountedObject(deaths));
    bitmap.GetSlots().Insert(ZeMakeTag("KEEP"), ZeSlotValue::Object(new CountedObject(deaths), ZeSlotOwnership::Owned));
    bitmap.SetPixelated(true);
    bitmap.Clear();
    // Both objects share this counter, so 1 means that the texture was deleted and the attachment
    // was not.
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(bitmap.IsEmpty());
    EXPECT_EQ(bitmap.GetPixels(), nullptr);
    EXPECT_EQ(bitmap.GetClipRect(), (ZeRect{0, 0, -1, -1}));
    EXPECT_NE(bitmap.GetSlots().Find(ZeMakeTag("KEEP")), -1);
    EXPECT_TRUE(bitmap.IsPixelated());
}

TEST(ZeBitmapTest, DestructionDeletesOnlyOwnedAttachmentsAndTheTexture)
{
    int ownedDeaths = 0;
    int borrowedDeaths = 0;
    // This object lives on the stack, so a bitmap that deleted it would corrupt memory. It is
    // declared outside the inner block to outlive the bitmap, and after its counter, which its
    // destructor still needs.
    CountedObject borrowed(borrowedDeaths);
    {
        ZeBitmap bitmap(2, 2);
        bitmap.GetSlots().Insert(ZeMakeTag("OWND"),
                                 ZeSlotValue::Object(new CountedObject(ownedDeaths), ZeSlotOwnership::Owned));
        bitmap.GetSlots().Insert(ZeMakeTag("BORR"), ZeSlotValue::Object(&borrowed, ZeSlotOwnership::Borrowed));
        bitmap.SetTexture(new CountedObject(ownedDeaths));
    }
    // One for the owned attachment and one for the texture.
    EXPECT_EQ(ownedDeaths, 2);
    EXPECT_EQ(borrowedDeaths, 0);
}

TEST(ZeBitmapTest, SharedBitmapLivesWhileReferenced)
{
    int deaths = 0;
    ZeRefPtr<ZeBitmap> first = ZeMakeRef<ZeBitmap>(2, 2);
    // The texture's death stands for that of the bitmap, since the bitmap deletes it on
    // destruction.
    first->SetTexture(new CountedObject(deaths));
    ZeRefPtr<ZeBitmap> second = first;
    EXPECT_EQ(first->GetRefCount(), 2);
    // Dropping one of two references must delete nothing; the bitmap goes with the last one, at
    // the Reset below.
    first = nullptr;
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(second->GetWidth(), 2);
    second.Reset();
    EXPECT_EQ(deaths, 1);
}

TEST(ZeBitmapTest, SetClipRectBoundsToTheImage)
{
    struct Case
    {
        const char* name;
        ZeRect given;
        ZeRect expected;
    };
    // Left and top are only raised to 0, right and bottom only lowered to 99 and 49. A rectangle
    // wholly outside therefore ends up reversed, which counts as empty: for {-20, 0, -10, 10} left
    // becomes 0 while right stays -10, and for rows 60 to 70 bottom becomes 49, above top.
    const Case cases[] = {
        {"larger than the image", {-5, -5, 1000, 1000}, {0, 0, 99, 49}},
        {"inside", {10, 5, 20, 6}, {10, 5, 20, 6}},
        {"one pixel", {99, 49, 99, 49}, {99, 49, 99, 49}},
        {"left of the image", {-20, 0, -10, 10}, {0, 0, -10, 10}},
        {"reversed stays empty", {50, 40, 10, 5}, {50, 40, 10, 5}},
        {"below the image", {0, 60, 99, 70}, {0, 60, 99, 49}},
    };
    ZeBitmap bitmap(100, 50);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        bitmap.SetClipRect(c.given);
        EXPECT_EQ(bitmap.GetClipRect(), c.expected);
        EXPECT_EQ(bitmap.GetClipRect().IsEmpty(), c.expected.IsEmpty());
    }
    // The last case left an empty clip rectangle, so the reset has to work from the image size,
    // not from the current clip.
    bitmap.ResetClipRect();
    EXPECT_EQ(bitmap.GetClipRect(), (ZeRect{0, 0, 99, 49}));

    ZeBitmap empty;
    // With width and height 0 the highest allowed corner is -1, so even a huge rectangle comes out
    // empty.
    empty.SetClipRect(-5, -5, 1000, 1000);
    EXPECT_TRUE(empty.GetClipRect().IsEmpty());
}

TEST(ZeBitmapTest, BlendVerticalSpan)
{
    // Column 1 of a 3 x 3 bitmap; the border columns and rows catch writes outside the span.
    constexpr uint32_t kB = 0xFF0000FFu; // opaque blue border
    struct Case
    {
        const char* name;
        uint32_t middle;   // the pixels of column 1 before
        uint32_t color;    // 0xAARRGGBB
        int32_t x, y1, y2; // the span
        ZeRect clip;       // clip rectangle
        uint32_t expected; // column 1 rows 0 to 2 afterwards, or kUnchanged
        // The range is inclusive. Cases that write nothing use 3 and 2, which makes the loop below
        // run zero times and also says that the modified flag must stay clear.
        int32_t firstRow;  // rows of column 1 that change
        int32_t lastRow;
    };
    // Both span ends are included and may come in either order, so 2 to 1 fills rows 1 and 2.
    // Adding alphas stops at 255: 0xC8 + 0x80 is 200 + 128 = 328, stored as 0xFF, and each channel
    // over black is (255 * 128) >> 8 = 127, or 0x7F. Alpha 0 leaves an opaque pixel as it is but
    // replaces a fully transparent one.
    const Case cases[] = {
        {"alpha 0 over opaque leaves it", 0xFF336699u, 0x00FFFFFFu, 1, 0, 2, {0, 0, 2, 2}, 0xFF336699u, 0, 2},
        {"alpha 0 over transparent writes the colour",
         0x00336699u,
         0x00102030u,
         1,
         0,
         2,
         {0, 0, 2, 2},
         0x00102030u,
         0,
         2},
        {"alpha 255 writes the colour", 0x80336699u, 0xFF102030u, 1, 0, 2, {0, 0, 2, 2}, 0xFF102030u, 0, 2},
        // m = 128: alpha min(100 + 128, 255) = 228; B (200*127 + 0*128) >> 8 = 99; G (100*127 + 50*128) >> 8 = 74;
        // R (0*127 + 255*128) >> 8 = 127.
        {"mid alpha mixes", 0x640064C8u, 0x80FF3200u, 1, 0, 2, {0, 0, 2, 2}, 0xE47F4A63u, 0, 2},
        {"alpha adds up to 255", 0xC8000000u, 0x80FFFFFFu, 1, 0, 2, {0, 0, 2, 2}, 0xFF7F7F7Fu, 0, 2},
        {"rows bottom first", 0x00000000u, 0xFF112233u, 1, 2, 1, {0, 0, 2, 2}, 0xFF112233u, 1, 2},
        {"rows cut by the clip", 0x00000000u, 0xFF112233u, 1, -10, 10, {0, 1, 2, 1}, 0xFF112233u, 1, 1},
        {"column outside the clip", 0x00000000u, 0xFF112233u, 1, 0, 2, {2, 0, 2, 2}, 0u, 3, 2},
        {"column outside the bitmap", 0x00000000u, 0xFF112233u, 3, 0, 2, {0, 0, 2, 2}, 0u, 3, 2},
        {"rows outside the bitmap", 0x00000000u, 0xFF112233u, 1, 3, 9, {0, 0, 2, 2}, 0u, 3, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap bitmap = MakeBitmap(3, 3, {kB, c.middle, kB, kB, c.middle, kB, kB, c.middle, kB});
        // Setting the clip rectangle must not mark the bitmap modified, or the cases that write
        // nothing would fail the flag check.
        bitmap.SetClipRect(c.clip);
        bitmap.BlendVerticalSpan(c.x, c.y1, c.y2, ZeColor::FromUInt32(c.color));
        std::vector<uint32_t> expected = {kB, c.middle, kB, kB, c.middle, kB, kB, c.middle, kB};
        // Column 1 of a row three pixels wide: row 2 is element 2 * 3 + 1 = 7.
        for (int32_t row = c.firstRow; row <= c.lastRow; ++row)
            expected[static_cast<size_t>(row) * 3 + 1] = c.expected;
        EXPECT_EQ(Words(bitmap), expected);
        // The flag follows the rows the span reaches, not the values that change: the first case
        // ends with the same pixels and is still marked.
        EXPECT_EQ(bitmap.IsModified(), c.firstRow <= c.lastRow);
    }

    // A palette-mode bitmap holds index bytes, not pixels: nothing is written.
    ZeBitmap palette;
    palette.SetSizePalette(3, 3);
    std::fill(palette.GetIndexPlane(), palette.GetIndexPlane() + 9, uint8_t{4});
    palette.BlendVerticalSpan(1, 0, 2, ZeColor::FromUInt32(0xFF112233u));
    EXPECT_EQ(std::count(palette.GetIndexPlane(), palette.GetIndexPlane() + 9, 4), 9);
}

TEST(ZeBitmapTest, SizingWithDirectAccess)
{
    // A new size gives transparent black pixels and leaves the modified flag alone.
    ZeBitmap bitmap;
    bitmap.SetSizeWithDirectAccess(3, 2);
    ASSERT_EQ(bitmap.GetWidth(), 3);
    // Zero words, where SetSize would give white: a caller that does not fill every pixel is left
    // with transparent ones.
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(bitmap.GetPixels()[i], 0u);
    EXPECT_FALSE(bitmap.IsModified());
    EXPECT_EQ(bitmap.GetClipRect(), (ZeRect{0, 0, 2, 1}));
    // The current true-colour size does nothing at all: pixels, clip and flag stay.
    bitmap.GetPixels()[4] = 0x11223344u;
    bitmap.SetClipRect(1, 1, 1, 1);
    // SetSize would mark the bitmap modified here even though the size is the same; this call does
    // not, so a caller that writes pixels directly has to mark the change itself.
    bitmap.SetSizeWithDirectAccess(3, 2);
    EXPECT_EQ(bitmap.GetPixels()[4], 0x11223344u);
    EXPECT_EQ(bitmap.GetClipRect(), (ZeRect{1, 1, 1, 1}));
    EXPECT_FALSE(bitmap.IsModified());
    // A non-positive dimension empties it.
    bitmap.SetSizeWithDirectAccess(0, 5);
    EXPECT_TRUE(bitmap.IsEmpty());
    EXPECT_TRUE(bitmap.GetClipRect().IsEmpty());
}

TEST(ZeBitmapTest, PaletteSizingWithDirectAccess)
{
    ZeColor palette[256];
    for (int32_t i = 0; i < 256; ++i)
        palette[i] = ZeColor::FromRGBA(static_cast<uint8_t>(i), 0, static_cast<uint8_t>(255 - i), 255);
    // Starts as a true-colour bitmap of another size, so the call has to change both the mode and
    // the dimensions.
    ZeBitmap bitmap(4, 4);
    bitmap.ClearModified();
    bitmap.SetSizePaletteWithDirectAccess(2, 3, palette);
    ASSERT_TRUE(bitmap.IsPaletteMode());
    EXPECT_EQ(bitmap.GetWidth(), 2);
    EXPECT_EQ(bitmap.GetPalette()[7], palette[7]);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(bitmap.GetIndexPlane()[i], 0);
    // All indices start at 0, so every pixel shows the first palette entry until the caller writes
    // others.
    EXPECT_EQ(bitmap.GetPixel(1, 2), palette[0]);
    // Unlike the true-colour call with direct access, this one sets the modified flag.
    EXPECT_TRUE(bitmap.IsModified());
    // The same size again takes the new palette and starts the indices over.
    bitmap.GetIndexPlane()[5] = 9;
    bitmap.SetClipRect(0, 0, 0, 0);
    palette[0] = ZeColor::FromRGBA(1, 2, 3, 4);
    bitmap.SetSizePaletteWithDirectAccess(2, 3, palette);
    // SetSizePalette keeps the indices when the size stays the same; here the 9 written above is
    // gone and the clip rectangle is back to the full 2 x 3 image.
    EXPECT_EQ(bitmap.GetIndexPlane()[5], 0);
    EXPECT_EQ(bitmap.GetPixel(1, 2), palette[0]);
    EXPECT_EQ(bitmap.GetClipRect(), (ZeRect{0, 0, 1, 2}));
    // A non-positive size ends palette mode as well, so the palette passed in is not used.
    bitmap.SetSizePaletteWithDirectAccess(-1, 3, palette);
    EXPECT_TRUE(bitmap.IsEmpty());
    EXPECT_FALSE(bitmap.IsPaletteMode());
}
