// Tests of the GIF codec: exact encoder output, round trips, the decoder's palettes and records, damaged files.
#include "ZeCodecTestSupport.h"
#include "core/files/ZeFile.h"
#include "graphics/ZeBitmap.h"
#include "io/ZeMemoryStream.h"
#include "tests/io/ZeMemoryLimitSupport.h"
#include "tests/support/ZeTestSupport.h"

#include <cstdlib>
#include <gif_lib.h>
#include <gtest/gtest.h>

using namespace ze::test;

namespace
{

// ---- GIFs made with giflib itself, so that the decoder meets files it did not write ----

int AppendToVector(GifFileType* gif, const GifByteType* bytes, int count)
{
    // UserData holds the pointer that MakeGif handed to EGifOpen. giflib takes a returned number
    // other than count as a failed write, so the full count goes back.
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + count);
    return count;
}

struct GifSpec
{
    int width = 1;
    int height = 1;
    int mapEntries = 0; // 0: no global colour map
    bool interlaced = false;
    bool controlExtension = false;
    bool image = true;
    // Rows go out exactly in this order. giflib's encoder does not reorder them for an interlaced
    // image, so the test must list them in pass order itself.
    std::vector<std::vector<uint8_t>> rowsInFileOrder;
};

// Follows the order giflib demands: version, screen, extensions, image descriptor, pixel lines,
// close. A non-zero mapEntries must be a power of two from 2 to 256, because GifMakeMapObject
// returns null for other counts and the loop writes through its result. A spec with an image needs
// as many rows as its height, each as long as its width.
std::vector<uint8_t> MakeGif(const GifSpec& spec)
{
    std::vector<uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, AppendToVector, &error);
    EXPECT_NE(gif, nullptr);
    ColorMapObject* map = nullptr;
    if (spec.mapEntries > 0)
    {
        map = GifMakeMapObject(spec.mapEntries, nullptr);
        for (int i = 0; i < spec.mapEntries; ++i)
            map->Colors[i] = GifColorType{static_cast<GifByteType>(10 + i), static_cast<GifByteType>(20 + i),
                                          static_cast<GifByteType>(30 + i)};
    }
    // Must precede EGifPutScreenDesc, which writes the signature. Extension blocks belong to
    // GIF89a, so the flag follows controlExtension.
    EGifSetGifVersion(gif, spec.controlExtension);
    EXPECT_EQ(EGifPutScreenDesc(gif, spec.width, spec.height, 8, 0, map), GIF_OK);
    if (spec.controlExtension)
    {
        // In 0x05, bit 0 is the transparency flag and the bits above it give disposal method 1.
        // The delay is a little-endian 16-bit number, 0x0A 0x00.
        const uint8_t control[4] = {0x05, 0x0A, 0x00, 0x02}; // transparency on, delay 10, index 2
        EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control), GIF_OK);
        const uint8_t comment[5] = {'h', 'e', 'l', 'l', 'o'};
        EXPECT_EQ(EGifPutExtension(gif, COMMENT_EXT_FUNC_CODE, 5, comment), GIF_OK);
    }
    if (spec.image)
    {
        // giflib's encoder needs some colour map: without a global one the image gets a local one,
        // which the decoder ignores.
        ColorMapObject* local = map == nullptr ? GifMakeMapObject(2, nullptr) : nullptr;
        EXPECT_EQ(EGifPutImageDesc(gif, 0, 0, spec.width, spec.height, spec.interlaced, local), GIF_OK);
        // EGifPutImageDesc has taken its own copy of the map, so this one can go at once.
        // GifFreeMapObject accepts null, which is what it gets when there is a global map.
        GifFreeMapObject(local);
        for (const auto& row : spec.rowsInFileOrder)
        {
            // EGifPutLine wants a mutable buffer and masks the pixels in place to the map's bit
            // depth, so it works on a copy of the const row.
            std::vector<uint8_t> line = row;
            EXPECT_EQ(EGifPutLine(gif, line.data(), static_cast<int>(line.size())), GIF_OK);
        }
    }
    // Closing writes the trailer byte through AppendToVector and frees gif, so bytes is complete
    // only after this call.
    EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    GifFreeMapObject(map);
    return bytes;
}

// Exceptions from LoadGIF pass straight through, which the tests of damaged and truncated files
// rely on. The seek is needed because writing leaves the position at the end of the data.
ZeBitmap LoadFromBytes(const std::vector<uint8_t>& bytes)
{
    ZeMemoryStream stream;
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.Seek(0, ZeSeekOrigin::Begin);
    ZeBitmap bitmap;
    bitmap.LoadGIF(stream);
    return bitmap;
}

std::vector<uint8_t> SaveToBytes(ZeBitmap& bitmap)
{
    ZeMemoryStream stream;
    bitmap.SaveGIF(stream);
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize());
}

} // namespace

TEST(ZeGIFCodecTest, EncoderWritesOneScreenWithAFull256ColourMapAndOneImage)
{
    ZeBitmap bitmap = MakeRampPaletteBitmap(4, 3);
    const std::vector<uint8_t> bytes = SaveToBytes(bitmap);
    // Signature and screen descriptor take 13 bytes, the map 256 * 3 = 768 and the image
    // descriptor 10. The assertion stops the test before the fixed offsets below could run past
    // the end.
    ASSERT_GT(bytes.size(), 13u + 768u + 10u);
    // Header, logical screen 4 x 3, global map of 2^8 entries at colour resolution 8, background 0.
    const std::vector<uint8_t> screen = {'G', 'I', 'F', '8', '7', 'a', 4, 0, 3, 0, 0xF7, 0, 0};
    // 0xF7 is 1 111 0 111 in binary: global map present, colour resolution 7 + 1 = 8, map not
    // sorted, 2^(7 + 1) = 256 entries.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 13), screen);
    // The map holds R, G, B of every palette entry; alpha is dropped (entry 0 has alpha 0).
    for (int i = 0; i < 256; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(bytes[13 + 3 * i], i);
        EXPECT_EQ(bytes[13 + 3 * i + 1], 255 - i);
        // Blue wraps as in MakeRampPaletteBitmap: entry 100 has 300 mod 256 = 44.
        EXPECT_EQ(bytes[13 + 3 * i + 2], static_cast<uint8_t>(3 * i));
    }
    // Image at (0, 0) of 4 x 3, not interlaced, no local map; the file ends with the trailer.
    const std::vector<uint8_t> image = {0x2C, 0, 0, 0, 0, 4, 0, 3, 0, 0x00};
    // 781 = 13 + 768 is the first offset after the map. The separator 0x2C is followed by left,
    // top, width and height as little-endian 16-bit numbers, then the flags byte.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 781, bytes.begin() + 791), image);
    EXPECT_EQ(bytes.back(), 0x3B);
}

TEST(ZeGIFCodecTest, RoundTripKeepsIndicesAndColoursWithOpaqueAlpha)
{
    struct Case
    {
        const char* name;
        int32_t width;
        int32_t height;
    };
    const Case cases[] = {{"one pixel", 1, 1}, {"row", 17, 1}, {"column", 1, 9}, {"block", 23, 19}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap original = MakeRampPaletteBitmap(c.width, c.height);
        const ZeBitmap loaded = LoadFromBytes(SaveToBytes(original));
        ASSERT_TRUE(loaded.IsPaletteMode());
        EXPECT_EQ(loaded.GetWidth(), c.width);
        EXPECT_EQ(loaded.GetHeight(), c.height);
        EXPECT_EQ(IndexesOf(loaded), IndexesOf(original));
        for (int i = 0; i < 256; ++i)
        {
            ZeColor expected = original.GetPalette()[i];
            // The source entries have alpha i, but a GIF map stores three bytes per colour, so the
            // decoder sets every entry opaque.
            expected.a = 255;
            ASSERT_EQ(loaded.GetPalette()[i].ToUInt32(), expected.ToUInt32()) << "entry " << i;
        }
        EXPECT_TRUE(loaded.IsModified());
    }
}

TEST(ZeGIFCodecTest, InterlacedRowsLandInTheirPlaces)
{
    GifSpec spec;
    spec.width = 1;
    spec.height = 10;
    // Sixteen entries give 4-bit pixels, enough for the row numbers 0 to 9. With a smaller map
    // giflib would mask the higher ones to other values.
    spec.mapEntries = 16;
    spec.interlaced = true;
    // The four interlace passes for height 10: every 8th row from 0 (0, 8), every 8th from 4 (4),
    // every 4th from 2 (2, 6), every 2nd from 1 (1, 3, 5, 7, 9). Each one-pixel row holds its own
    // number, so a correctly ordered plane counts from 0 to 9.
    for (int row : {0, 8, 4, 2, 6, 1, 3, 5, 7, 9})
        spec.rowsInFileOrder.push_back({static_cast<uint8_t>(row)});
    const ZeBitmap loaded = LoadFromBytes(MakeGif(spec));
    ASSERT_EQ(loaded.GetHeight(), 10);
    EXPECT_EQ(IndexesOf(loaded), (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(ZeGIFCodecTest, ExtensionsBeforeTheImageAreSkipped)
{
    GifSpec spec;
    spec.width = 2;
    spec.height = 2;
    spec.mapEntries = 4;
    // The control extension names index 2 as transparent, and the second pixel of the first row
    // uses that index.
    spec.controlExtension = true;
    spec.rowsInFileOrder = {{1, 2}, {3, 0}};
    const ZeBitmap loaded = LoadFromBytes(MakeGif(spec));
    EXPECT_EQ(IndexesOf(loaded), (std::vector<uint8_t>{1, 2, 3, 0}));
    // Transparency in the control extension is ignored: every entry stays opaque.
    EXPECT_EQ(loaded.GetPalette()[2].a, 255);
}

TEST(ZeGIFCodecTest, OnlyExtensionsIsNoImage)
{
    GifSpec spec;
    spec.mapEntries = 2;
    spec.controlExtension = true;
    // The file runs from the extensions straight to the trailer, so the decoder reaches the end
    // without meeting an image.
    spec.image = false;
    const std::vector<uint8_t> bytes = MakeGif(spec);
    ExpectZeFailure([&] { LoadFromBytes(bytes); }, "No images found in the GIF file.", 0);
}

TEST(ZeGIFCodecTest, PaletteFromTheGlobalMapOrTheWebCube)
{
    GifSpec small;
    small.width = 1;
    small.height = 1;
    small.mapEntries = 4;
    small.rowsInFileOrder = {{3}};
    const ZeBitmap four = LoadFromBytes(MakeGif(small));
    EXPECT_EQ(four.GetPalette()[0].ToUInt32(), ZeColor::FromRGBA(10, 20, 30).ToUInt32());
    EXPECT_EQ(four.GetPalette()[3].ToUInt32(), ZeColor::FromRGBA(13, 23, 33).ToUInt32());
    // The file defines only entries 0 to 3; the decoder fills the rest with opaque white.
    for (int i = 4; i < 256; ++i)
        ASSERT_EQ(four.GetPalette()[i].ToUInt32(), 0xFFFFFFFFu) << "entry " << i;

    GifSpec none = small;
    // MakeGif now gives the image a local two-entry map of its own, yet the palette expected below
    // is the cube, not that map.
    none.mapEntries = 0;
    none.rowsInFileOrder = {{0}};
    const ZeBitmap cube = LoadFromBytes(MakeGif(none));
    EXPECT_EQ(cube.GetPalette()[0].ToUInt32(), 0xFF000000u);
    EXPECT_EQ(cube.GetPalette()[1].ToUInt32(), ZeColor::FromRGBA(0, 0, 51).ToUInt32());
    // The cube has six levels per channel in steps of 51, with index = 36r + 6g + b. Here 2, 3, 4
    // gives index 94 and the colour (102, 153, 204). Index 215 is 5, 5, 5, which is white, and the
    // 40 entries after it are white too.
    EXPECT_EQ(cube.GetPalette()[2 * 36 + 3 * 6 + 4].ToUInt32(), ZeColor::FromRGBA(102, 153, 204).ToUInt32());
    EXPECT_EQ(cube.GetPalette()[215].ToUInt32(), 0xFFFFFFFFu);
    EXPECT_EQ(cube.GetPalette()[216].ToUInt32(), 0xFFFFFFFFu);
    EXPECT_EQ(cube.GetPalette()[255].ToUInt32(), 0xFFFFFFFFu);
}

TEST(ZeGIFCodecTest, TrueColourBitmapIsRefusedBeforeAnyFileIsTouched)
{
    ZeTestTempFolder folder;
    const std::string path = folder.Path() + "/picture.gif";
    ZeBitmap bitmap(2, 2);
    ExpectZeFailure([&] { SaveToBytes(bitmap); }, "Image must be palletized in order to convert it to a GIF file.", 0);
    ExpectZeFailure([&] { bitmap.SaveGIFFile(ZeString::FromUTF8(path)); },
                    "Image must be palletized in order to convert it to a GIF file.", 0);
    // An empty folder shows that the palette check comes before any output or temporary file is
    // created.
    EXPECT_TRUE(FolderEntries(folder.Path()).empty());
}

TEST(ZeGIFCodecTest, FileRoundTripAndAFailedSaveKeepsTheOldFile)
{
    ZeTestTempFolder folder;
    const ZeString path = ZeString::FromUTF8(folder.Path() + "/picture.gif");
    ZeBitmap bitmap = MakeRampPaletteBitmap(5, 4);
    bitmap.SaveGIFFile(path);
    ZeBitmap loaded;
    loaded.LoadGIFFile(path);
    EXPECT_EQ(IndexesOf(loaded), IndexesOf(bitmap));

    const std::vector<uint8_t> before = ReadFileBytes(folder.Path() + "/picture.gif");
    ZeBitmap trueColour(3, 3);
    EXPECT_THROW(trueColour.SaveGIFFile(path), ZeException);
    EXPECT_EQ(ReadFileBytes(folder.Path() + "/picture.gif"), before);
    // The refused save must also leave no second file beside the old one.
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"picture.gif"});
}

TEST(ZeGIFCodecTest, WriteFailuresBecomeTheEncodersMessages)
{
    ZeBitmap bitmap = MakeRampPaletteBitmap(40, 40);
    const std::vector<uint8_t> full = SaveToBytes(bitmap);
    struct Case
    {
        const char* name;
        int64_t limit;
        const char* message;
    };
    // Each limit falls inside one part of the file: 0 stops the signature, 8 the screen descriptor
    // (bytes 6 to 12), 785 the image descriptor (bytes 781 to 790), 800 the pixel data after it,
    // and size - 1 just the final trailer byte.
    const Case cases[] = {
        {"header", 0, "Error saving GIF info."},
        {"screen descriptor", 8, "Error saving GIF info."},
        {"image descriptor", 785, "Error saving GIF info."},
        {"pixels", 800, "Error saving GIF image data."},
        {"trailer", static_cast<int64_t>(full.size()) - 1, "Error finishing GIF file."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeFailingStream stream;
        stream.writeLimit = c.limit;
        // The stream throws its own ZeException with code 256; the encoder must replace it with
        // its message and code 0.
        ExpectZeFailure([&] { bitmap.SaveGIF(stream); }, c.message, 0);
    }
}

TEST(ZeGIFCodecTest, ForeignExceptionsOfTheStreamPassGiflibAndArriveUnchanged)
{
    ZeBitmap bitmap = MakeRampPaletteBitmap(8, 8);
    const std::vector<uint8_t> bytes = SaveToBytes(bitmap);

    ZeFailingStream reading(bytes);
    // Offset 500 lies inside the colour map (bytes 13 to 780), so the failure strikes while giflib
    // is still reading the screen. The write limit of 100 below falls in the map as well.
    reading.readLimit = 500;
    reading.foreignFailure = true;
    ZeBitmap loaded;
    EXPECT_THROW(loaded.LoadGIF(reading), std::runtime_error);

    ZeFailingStream writing;
    writing.writeLimit = 100;
    writing.foreignFailure = true;
    EXPECT_THROW(bitmap.SaveGIF(writing), std::runtime_error);
}

TEST(ZeGIFCodecTest, EveryTruncationFailsCleanly)
{
    ZeBitmap bitmap = MakeRampPaletteBitmap(13, 7);
    const std::vector<uint8_t> bytes = SaveToBytes(bitmap);
    // Only the trailer may be missing: the decoder stops after the first image.
    for (size_t length = 0; length + 1 < bytes.size(); ++length)
    {
        SCOPED_TRACE(length);
        // The longest cut has size - 2 bytes. It lacks the zero-length block that ends the pixel
        // data as well as the trailer, and must already fail.
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        const ZeException e = CatchZeException([&] { LoadFromBytes(cut); });
        // The message depends on where the cut falls, so only the code is compared.
        EXPECT_EQ(e.GetCode(), 0);
    }
    const std::vector<uint8_t> noTrailer(bytes.begin(), bytes.end() - 1);
    EXPECT_EQ(IndexesOf(LoadFromBytes(noTrailer)), IndexesOf(bitmap));
}

TEST(ZeGIFCodecTest, DamagedFilesAreRefused)
{
    // A 1 x 1 screen with a two-entry map, then an image descriptor whose sides are given.
    auto withImage = [](uint8_t width, uint8_t height)
    {
        // 0x80 announces a global map of two entries, black and white. The pixel data has minimum
        // code size 2, so codes start at 3 bits, lowest bits first: 0x4C 0x01 reads as 4 (clear),
        // 1 (a pixel of index 1), 5 (end).
        return std::vector<uint8_t>{'G',   'I', 'F',    '8', '7', 'a', 1,   0,    1,    0, 0x80, 0,
                                    0,     0,   0,      0,   255, 255, 255, 0x2C, 0,    0, 0,    0,
                                    width, 0,   height, 0,   0,   2,   2,   0x4C, 0x01, 0, 0x3B};
    };
    EXPECT_EQ(IndexesOf(LoadFromBytes(withImage(1, 1))), std::vector<uint8_t>{1});
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
        int32_t code;
    };
    // Empty sides are reported as invalid content with code 256, the other cases with code 0. 0x55
    // is neither an image, an extension nor a trailer. The 9 x 9 image needs 81 pixels, but its
    // data ends after one.
    const Case cases[] = {
        {"zero width", withImage(0, 1), "Invalid file contents. The GIF image has no pixels.", 256},
        {"zero height", withImage(1, 0), "Invalid file contents. The GIF image has no pixels.", 256},
        {"not a GIF", {'P', 'N', 'G', '8', '7', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B}, "Error initiating GIF input.", 0},
        {"unknown record", {'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0, 0, 0, 0x55}, "Error loading GIF image.", 0},
        {"image larger than its pixel data", withImage(9, 9), "Error loading GIF image data.", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectZeFailure([&] { LoadFromBytes(c.bytes); }, c.message, c.code);
    }
}

TEST(ZeGIFCodecTest, HugeDeclaredSizesFailBeforeAllocating)
{
    // 40000 x 40000 pixels declared by an image of a few bytes: no LZW data that short can carry
    // them, so the reader gives up before the 1.6 GB of pixels are allocated. Under an address
    // space limit that the pixels would not fit, the reader's own message still comes.
    const std::vector<uint8_t> huge{'G',  'I',  'F',  '8',  '7', 'a', 1,   0,    1,    0, 0x80, 0,
                                    0,    0,    0,    0,    255, 255, 255, 0x2C, 0,    0, 0,    0,
                                    0x40, 0x9C, 0x40, 0x9C, 0,   2,   2,   0x4C, 0x01, 0, 0x3B};
    ExpectZeFailure([&] { LoadFromBytes(huge); }, "Error loading GIF image data.", 0);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // Sanitizer builds skip this part because their shadow memory reserves far more address space
    // than the limit allows. The threadsafe style starts the test binary anew for the child
    // process instead of merely forking it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ExitUnderMemoryLimit(
                [&]
                {
                    try
                    {
                        LoadFromBytes(huge);
                    }
                    catch (const ZeException& e)
                    {
                        // Only the expected message exits with 0; another ZeException, such as one
                        // about memory, gives 4 and fails the test. _Exit ends the child without
                        // running destructors or exit handlers.
                        std::_Exit(e.GetMessage().ToUTF8() == "Error loading GIF image data." ? 0 : 4);
                    }
                },
                256LL << 20);
        },
        testing::ExitedWithCode(0), "");
#endif
    // A picture above that size whose data does carry it still loads.
    ZeBitmap large;
    const ZeColor palette[256] = {};
    // 8200 x 8200 is 67,240,000 pixels at one index byte each, so this checks that the guard
    // against huge sizes does not refuse a large but genuine image.
    large.SetSizePaletteWithDirectAccess(8200, 8200, palette);
    const std::vector<uint8_t> bytes = SaveToBytes(large);
    const ZeBitmap loaded = LoadFromBytes(bytes);
    EXPECT_EQ(loaded.GetWidth(), 8200);
    EXPECT_EQ(loaded.GetHeight(), 8200);
}
