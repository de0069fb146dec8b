// Tests of the BMP reader and writer and of the raw pixel blocks.
#include "graphics/ZeBitmap.h"
#include "tests/graphics/ZeGraphicsTestSupport.h"
#include "tests/graphics/codecs/ZeCodecTestSupport.h"

#include <gtest/gtest.h>
#include <string>

using namespace ze::test;

namespace
{

// Appends the low 16 bits, low byte first as BMP fields are stored; the casts drop any higher
// bits.
void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// The low half goes first, so 70 becomes the bytes 70, 0, 0, 0. Negative sizes arrive here as
// their two's complement, which is how a top-down height is written.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v);
    Put16(out, v >> 16);
}

// A BMP file: headers, colour table, pixel data (the file size covers them).
std::vector<uint8_t> MakeBMP(int32_t width, int32_t height, uint16_t bits, const std::vector<uint8_t>& table,
                             const std::vector<uint8_t>& pixels, uint32_t colorsUsed = 0, uint32_t compression = 0,
                             uint32_t headerSize = 40)
{
    std::vector<uint8_t> out = {'B', 'M'};
    // The pixel offset follows from the table's real length. Bit-field tests pass their three
    // 4-byte masks as the table, because the masks sit in the same place, right after the 40-byte
    // header.
    const uint32_t offset = 14 + 40 + static_cast<uint32_t>(table.size());
    Put32(out, offset + static_cast<uint32_t>(pixels.size()));
    Put32(out, 0);
    Put32(out, offset);
    // Changes the size field alone: 40 header bytes are written whatever value is passed, so a
    // test can claim a 108-byte header without altering the layout.
    Put32(out, headerSize);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(height));
    Put16(out, 1);
    Put16(out, bits);
    Put32(out, compression);
    Put32(out, static_cast<uint32_t>(pixels.size()));
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, colorsUsed);
    Put32(out, 0);
    out.insert(out.end(), table.begin(), table.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// Loads into a new bitmap and lets the reader's exception through, which the failure tests rely
// on. After a failure the bitmap is gone, so a test of what a failed load leaves behind has to
// call LoadBMP itself.
ZeBitmap Decode(const std::vector<uint8_t>& bytes)
{
    ZeMemoryStream stream = StreamOf(bytes);
    ZeBitmap bitmap;
    bitmap.LoadBMP(stream);
    return bitmap;
}

} // namespace

TEST(ZeBMPTest, WrittenFilesAreTopDown32BitAndReadBack)
{
    // Four different alphas, one of them 0. As the others are not 0, the reader must keep the zero
    // one; a 32-bit picture whose alphas are all 0 loads as opaque instead.
    ZeBitmap bitmap = MakeBitmap(2, 2, {0x11223344, 0x00000000, 0x80FF0000, 0xFF00FF00});
    ZeMemoryStream stream;
    bitmap.SaveBMP(stream);
    const std::vector<uint8_t> bytes = BytesOf(stream);
    // 14 + 40 header bytes and 4 pixels of 4 bytes, with no colour table.
    ASSERT_EQ(bytes.size(), 54u + 16u);
    std::vector<uint8_t> header;
    header.insert(header.end(), {'B', 'M'});
    Put32(header, 70);
    Put32(header, 0);
    Put32(header, 54);
    Put32(header, 40);
    Put32(header, 2);
    // The negative height marks the rows as stored top first.
    Put32(header, static_cast<uint32_t>(-2));
    Put16(header, 1);
    Put16(header, 32);
    Put32(header, 0);
    Put32(header, 16);
    for (int i = 0; i < 4; ++i)
        Put32(header, 0);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 54), header);
    // The first stored pixel is the top-left one, 0x11223344, low byte first: blue 0x44 at offset
    // 54 and alpha 0x11 at offset 57.
    EXPECT_EQ(bytes[54], 0x44);
    EXPECT_EQ(bytes[57], 0x11);
    EXPECT_EQ(Words(Decode(bytes)), Words(bitmap));

    // A palette bitmap is saved through its colours, and saving must not convert the bitmap
    // itself.
    ZeBitmap palette = MakePaletteBitmap(3, 2, 255);
    ZeMemoryStream paletteStream;
    palette.SaveBMP(paletteStream);
    EXPECT_TRUE(palette.IsPaletteMode());
    const ZeBitmap colours = Decode(BytesOf(paletteStream));
    EXPECT_EQ(colours.GetPixel(2, 1).ToUInt32(), palette.GetPixel(2, 1).ToUInt32());

    ZeBitmap empty;
    ExpectZeFailure([&] { empty.SaveBMP(stream); }, "Cannot save empty bitmap.", 0);
}

TEST(ZeBMPTest, DepthsBelow32BitsLoadUprightAndOpaque)
{
    // 24 bits, bottom-up, rows padded to 4 bytes.
    EXPECT_EQ(Words(Decode(MakeBMP(1, 2, 24, {}, {1, 2, 3, 0, 4, 5, 6, 0}))),
              (std::vector<uint32_t>{0xFF060504, 0xFF030201}));
    // 8 bits with colours-used 0: a 1024-byte table.
    std::vector<uint8_t> table(1024, 0);
    // Table entries are blue, green, red, reserved. Entry 200 starts at byte 800, so blue 9 and
    // red 7 give 0xFF070009.
    table[4 * 200] = 9;
    table[4 * 200 + 2] = 7;
    table[4 * 200 + 3] = 0x55; // reserved: ignored
    EXPECT_EQ(Words(Decode(MakeBMP(2, -1, 8, table, {200, 0, 0, 0}))), (std::vector<uint32_t>{0xFF070009, 0xFF000000}));
    // 4 and 1 bits with short tables.
    const std::vector<uint8_t> two = {0, 0, 0, 0, 255, 255, 255, 0};
    // The high half of a byte is the left pixel: 0x10, 0x10 reads as indexes 1, 0, 1 and an unused
    // 0. Colours-used 2 makes the 8-byte table complete; with 0 the reader would expect 16
    // entries.
    EXPECT_EQ(Words(Decode(MakeBMP(3, 1, 4, two, {0x10, 0x10, 0, 0}, 2))),
              (std::vector<uint32_t>{0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}));
    // The highest bit is the left pixel: 0xA0 is 1010 0000, so indexes 1, 0, 1. Colours-used 0
    // means 2 entries at this depth.
    EXPECT_EQ(Words(Decode(MakeBMP(3, 1, 1, two, {0xA0, 0, 0, 0}))),
              (std::vector<uint32_t>{0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}));
    // 16 bits, 5-5-5: 0x7FFF is white, 0x0421 is (8, 8, 8).
    EXPECT_EQ(Words(Decode(MakeBMP(2, 1, 16, {}, {0xFF, 0x7F, 0x21, 0x04}))),
              (std::vector<uint32_t>{0xFFFFFFFF, 0xFF080808}));
    // 32 bits without any alpha: opaque.
    EXPECT_EQ(Words(Decode(MakeBMP(1, 1, 32, {}, {1, 2, 3, 0}))), std::vector<uint32_t>{0xFF030201});
}

TEST(ZeBMPTest, DamagedFilesFailWithTheirMessages)
{
    // 58 bytes: 54 of headers, one 3-byte pixel and a padding byte. The damaged copies below each
    // change or cut one thing, so the expected message belongs to that damage.
    const std::vector<uint8_t> good = MakeBMP(1, 1, 24, {}, {1, 2, 3, 0});
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
        int32_t code;
    };
    std::vector<uint8_t> wrongId = good;
    wrongId[0] = 'X';
    std::vector<uint8_t> hugeSize = good;
    hugeSize[5] = 0x7F; // file size 2 GB: the pixel data is short long before that
    // The cases follow the reader's order: file header, information header, table, pixel data,
    // then building the picture. Parts that cannot be read or recognised carry code 256, a picture
    // that cannot be built from them code 0. "Too few pixels" reaches the last stage because its
    // size field matches its 4 bytes, although 4 rows of 12 bytes are needed.
    const Case cases[] = {
        {"short file header", {'B', 'M', 0}, "Invalid file contents. No BMP header present.", 256},
        {"wrong id", wrongId, "Invalid file contents. Invalid BMP header ID.", 256},
        {"short info header", std::vector<uint8_t>(good.begin(), good.begin() + 30),
         "Invalid file contents. No BMP information header present.", 256},
        {"108-byte header", MakeBMP(1, 1, 24, {}, {1, 2, 3, 0}, 0, 0, 108),
         "Invalid file contents. Invalid BMP information header size.", 256},
        {"124-byte header", MakeBMP(1, 1, 24, {}, {1, 2, 3, 0}, 0, 0, 124),
         "Invalid file contents. Invalid BMP information header size.", 256},
        {"short table", MakeBMP(1, 1, 8, std::vector<uint8_t>(100, 0), {}),
         "Invalid file contents. No color table present.", 256},
        {"short pixels", std::vector<uint8_t>(good.begin(), good.end() - 1),
         "Invalid file contents. No pixel data present.", 256},
        {"huge size field", hugeSize, "Invalid file contents. No pixel data present.", 256},
        {"run-length data that ends before its last row",
         MakeBMP(1, 2, 8, std::vector<uint8_t>(1024, 0), {1, 0, 0, 0}, 0, 1),
         "Could not create system bitmap from BMP data.", 0},
        {"too few pixels", MakeBMP(4, 4, 24, {}, {1, 2, 3, 0}), "Could not create system bitmap from BMP data.", 0},
        {"width 0", MakeBMP(0, 1, 24, {}, {}), "Could not create system bitmap from BMP data.", 0},
        // Rows x height beyond 64 bits must not wrap round to a size the data seems to cover.
        {"huge width and height", MakeBMP(0x7FFFFFFF, 0x7FFFFFFF, 32, {}, {1, 2, 3, 0}),
         "Could not create system bitmap from BMP data.", 0},
        {"huge width and height upside down", MakeBMP(0x7FFFFFFF, -0x7FFFFFFF, 32, {}, {1, 2, 3, 0}),
         "Could not create system bitmap from BMP data.", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectZeFailure([&] { Decode(c.bytes); }, c.message, c.code);
    }
}

TEST(ZeBMPTest, RawPixelBlocksRoundTrip)
{
    for (bool compressed : {false, true})
    {
        SCOPED_TRACE(compressed);
        ZeBitmap pattern = MakePattern(7, 3, false);
        ZeMemoryStream stream;
        pattern.WritePixels(stream, compressed);
        if (!compressed)
        {
            // A plain block is the bare pixels, 84 bytes, with no room for the dimensions.
            EXPECT_EQ(stream.GetSize(), 7 * 3 * 4);
        }
        // Reading starts at the stream's position, so the stream is rewound after writing.
        stream.Seek(0, ZeSeekOrigin::Begin);
        // The target has to get its size beforehand, since the block does not carry it.
        ZeBitmap target(7, 3);
        target.ReadPixels(stream, compressed);
        EXPECT_EQ(Words(target), Words(pattern));

        ZeBitmap palette = MakePaletteBitmap(5, 2, 255);
        ZeMemoryStream indexStream;
        palette.WritePixels(indexStream, compressed);
        indexStream.Seek(0, ZeSeekOrigin::Begin);
        ZeBitmap indexTarget;
        // In palette mode the block holds indexes, so the target must be in that mode too. The
        // comparison covers the indexes and not the palette's colours.
        indexTarget.SetSizePalette(5, 2);
        indexTarget.ReadPixels(indexStream, compressed);
        EXPECT_EQ(IndexesOf(indexTarget), IndexesOf(palette));

        // 3 bytes against the 84 that the 7 x 3 target needs.
        ZeMemoryStream shortStream = StreamOf({1, 2, 3});
        ExpectZeFailure([&] { target.ReadPixels(shortStream, false); }, "Could not read the required data from stream.",
                        256);
    }
    ZeBitmap zeros(100, 100);
    std::fill_n(zeros.GetPixels(), 100 * 100, 0u);
    ZeMemoryStream stream;
    zeros.WritePixels(stream, true);
    // 40000 zero bytes must shrink to fewer than 100, apart from the 4 bytes in front of them.
    EXPECT_LT(stream.GetSize(), 4 + 100);
    const uint8_t* bytes = stream.GetData();
    // Those 4 bytes are the length of the compressed data, low byte first, not counting
    // themselves.
    EXPECT_EQ(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24, stream.GetSize() - 4);
}

namespace
{

// A 16-entry colour table: index i is blue 16 i, green i, red 255 - 16 i.
std::vector<uint8_t> SixteenColours()
{
    // Index 0 is pure red rather than black, so pixels that a run-length picture skips can be told
    // from zeroed memory.
    std::vector<uint8_t> table;
    for (int i = 0; i < 16; ++i)
        table.insert(table.end(),
                     {static_cast<uint8_t>(16 * i), static_cast<uint8_t>(i), static_cast<uint8_t>(255 - 16 * i), 0});
    return table;
}

// The colour the reader should give for an entry of SixteenColours, made opaque; both formulas
// must change together. Index 7 is red 143, green 7, blue 112: 0xFF8F0770.
uint32_t Colour(int index)
{
    return 0xFF000000u | static_cast<uint32_t>(255 - 16 * index) << 16 | static_cast<uint32_t>(index) << 8 |
           static_cast<uint32_t>(16 * index);
}

// Rows top first, as the bitmap holds them, of table indexes.
std::vector<uint32_t> Colours(const std::vector<std::vector<int>>& rows)
{
    std::vector<uint32_t> out;
    for (const auto& row : rows)
        for (int index : row)
            out.push_back(Colour(index));
    return out;
}

// ZE_TEST_DATA_DIR is a macro that must expand to a string; the name includes its extension.
std::string DataPath(const char* name)
{
    return std::string(ZE_TEST_DATA_DIR) + "/graphics/bmp/" + name;
}

} // namespace

TEST(ZeBMPTest, FilesOfOtherProgramsLoadAsTheyDecodeThem)
{
    // Written and decoded by ImageMagick (run-length 8 bits) and Pillow (1, 8, 24 and 32 bits).
    for (const char* name : {"im_rle8", "pil_1", "pil_8", "pil_24", "pil_32"})
    {
        SCOPED_TRACE(name);
        const ZeBitmap bmp = Decode(ReadFileBytes(DataPath((std::string(name) + ".bmp").c_str())));
        ZeBitmap png;
        // The PNG of the same name holds the expected pixels, so this test also depends on the PNG
        // reader.
        png.LoadPNGFile(ZeString::FromUTF8(DataPath((std::string(name) + ".png").c_str())));
        // Sizes are compared first because a flat list of pixels cannot tell 2 x 3 from 3 x 2.
        ASSERT_EQ(bmp.GetWidth(), png.GetWidth());
        ASSERT_EQ(bmp.GetHeight(), png.GetHeight());
        EXPECT_EQ(Words(bmp), Words(png));
    }
}

TEST(ZeBMPTest, RunLengthAndBitFieldPixelsDecode)
{
    const std::vector<uint8_t> table = SixteenColours();
    // An 8-bit file with colours-used 0 needs all 256 entries, 1024 bytes; those from 16 on are
    // black.
    const std::vector<uint8_t> table256 = [&]
    {
        std::vector<uint8_t> t = table;
        t.resize(1024, 0);
        return t;
    }();
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<uint32_t> expected;
    };
    // Run-length rows are stored bottom first, so the first encoded row is the last one expected.
    // In the first case 3, 0x12 gives 1, 2, 1; the literal run 3, 4, 5 then has room for two
    // pixels and the 5 is dropped. In the 5-6-5 case 0x0821 has 1 in each field, which widens to
    // 8, 4, 8. In the last case the 0x80 byte lies outside the masks and does not become alpha.
    const Case cases[] = {
        // 4 bits: a run alternates its two indexes; a literal run of 3 is padded to 2 bytes and
        // stops at the row's end; the second row is a run, then the end of bitmap.
        {"rle4 runs and a literal run", MakeBMP(5, 2, 4, table, {3, 0x12, 0, 3, 0x34, 0x50, 0, 0, 2, 0x77, 0, 1}, 0, 2),
         Colours({{7, 7, 0, 0, 0}, {1, 2, 1, 3, 4}})},
        // 8 bits: a delta skips to (1, 1), skipped pixels keep index 0; a literal run of 3 is padded
        // to 4 bytes.
        {"rle8 delta and literal run",
         MakeBMP(4, 3, 8, table256, {0, 2, 1, 1, 2, 5, 0, 0, 0, 3, 7, 8, 9, 0, 0, 1}, 0, 1),
         Colours({{7, 8, 9, 0}, {0, 5, 5, 0}, {0, 0, 0, 0}})},
        {"rle8 run stops at the row's end", MakeBMP(3, 1, 8, table256, {5, 4, 0, 1}, 0, 1), Colours({{4, 4, 4}})},
        {"rle8 rows closed without an end of bitmap", MakeBMP(2, 2, 8, table256, {2, 1, 0, 0, 2, 3, 0, 0}, 0, 1),
         Colours({{3, 3}, {1, 1}})},
        // Bit fields: 5-6-5 at 16 bits (bits repeated to widen them), bytes in any order at 32.
        {"bitfields 565",
         MakeBMP(2, 1, 16, {0, 0xF8, 0, 0, 0xE0, 7, 0, 0, 0x1F, 0, 0, 0}, {0xFF, 0xFF, 0x21, 0x08}, 0, 3),
         {0xFFFFFFFF, 0xFF080408}},
        {"bitfields 32, red low",
         MakeBMP(1, -1, 32, {0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0}, {1, 2, 3, 0x80}, 0, 3),
         {0xFF010203}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Words(Decode(c.bytes)), c.expected);
    }
}

TEST(ZeBMPTest, DamagedRunLengthAndBitFieldsAreRefusedAndLoseNothing)
{
    const std::vector<uint8_t> table(1024, 0);
    // Valid masks for red, green and blue, so the case using them is refused for its 24-bit depth.
    const std::vector<uint8_t> rgbMasks = {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0};
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The data errors are off by little: the literal run cut short announces 4 bytes and has 3,
    // and the next one has its 3 but lacks the padding byte. The gapped mask is 0x0F0F0000, and
    // the mask beyond 16 bits is 0x00010000. The last case ends its bitmap at once, which alone is
    // legal, but two bytes may not claim 900 million pixels.
    const Case cases[] = {
        {"a run past the last row", MakeBMP(2, 1, 8, table, {2, 1, 0, 0, 2, 1, 0, 1}, 0, 1)},
        {"a delta past the right edge", MakeBMP(2, 2, 8, table, {0, 2, 3, 0, 0, 1}, 0, 1)},
        {"a delta past the top", MakeBMP(2, 2, 8, table, {0, 2, 0, 3, 0, 1}, 0, 1)},
        {"a delta cut short", MakeBMP(2, 2, 8, table, {0, 2, 1}, 0, 1)},
        {"a literal run cut short", MakeBMP(4, 1, 8, table, {0, 4, 1, 2, 3}, 0, 1)},
        {"a literal run without its padding", MakeBMP(4, 1, 8, table, {0, 3, 1, 2, 3}, 0, 1)},
        {"run-length top-down", MakeBMP(1, -1, 8, table, {1, 0, 0, 1}, 0, 1)},
        {"run-length 8 at 4 bits", MakeBMP(1, 1, 4, std::vector<uint8_t>(64, 0), {1, 0, 0, 1}, 0, 1)},
        {"bit fields at 24 bits", MakeBMP(1, 1, 24, rgbMasks, {1, 2, 3, 0}, 0, 3)},
        {"a mask with a gap", MakeBMP(1, 1, 32, {0, 0, 0x0F, 0x0F, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0}, {1, 2, 3, 0}, 0, 3)},
        {"overlapping masks", MakeBMP(1, 1, 32, {0, 0xFF, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0}, {1, 2, 3, 0}, 0, 3)},
        {"an empty mask", MakeBMP(1, 1, 32, {0, 0, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0}, {1, 2, 3, 0}, 0, 3)},
        {"a 16-bit mask beyond 16 bits",
         MakeBMP(1, 1, 16, {0, 0, 1, 0, 0xE0, 7, 0, 0, 0x1F, 0, 0, 0}, {1, 2, 0, 0}, 0, 3)},
        {"a huge run-length picture of a few bytes", MakeBMP(30000, 30000, 8, table, {0, 1}, 0, 1)},
    };
    const ZeBitmap kept = MakeBitmap(1, 1, {0x12345678});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new bitmap with known contents for each case; a reader that resized or cleared it
        // before finding the damage would fail the comparison below.
        ZeBitmap bitmap = MakeBitmap(1, 1, {0x12345678});
        ZeMemoryStream stream = StreamOf(c.bytes);
        ExpectZeFailure([&] { bitmap.LoadBMP(stream); }, "Could not create system bitmap from BMP data.", 0);
        EXPECT_EQ(Words(bitmap), Words(kept)) << "a refused file leaves the bitmap as it was";
    }
    // Bit fields whose masks are missing: the colour table's message.
    ExpectZeFailure(
        [&] {
            // Three bytes follow the headers where 12 bytes of masks are due, so reading stops
            // before any decoding.
            Decode(MakeBMP(1, 1, 32, {}, {1, 2, 3}, 0, 3));
        },
        "Invalid file contents. No color table present.", 256);
}

TEST(ZeBMPTest, RunLengthDataCutOrCorruptedAtEveryByteIsReadSafely)
{
    // Every cut and every changed byte of a real run-length file either loads a picture of the
    // header's size or is refused with the reader's own message; nothing is read out of bounds
    // (the sanitizer builds run this too).
    const std::vector<uint8_t> file = ReadFileBytes(DataPath("im_rle8.bmp"));
    // Where the pixel data starts: both headers and a full 256-entry table. The loops below leave
    // everything before it alone except the file size field, so the header's 40 x 9 stays valid
    // for every attempt.
    const size_t pixels = 14 + 40 + 1024;
    ASSERT_GT(file.size(), pixels);
    auto attempt = [](std::vector<uint8_t> bytes)
    {
        ZeMemoryStream stream = StreamOf(bytes);
        ZeBitmap bitmap;
        // Either outcome passes, but a loaded picture must have the full size, and any exception
        // other than a ZeException fails the test.
        try
        {
            bitmap.LoadBMP(stream);
            EXPECT_EQ(bitmap.GetWidth(), 40);
            EXPECT_EQ(bitmap.GetHeight(), 9);
        }
        catch (const ZeException& e)
        {
            const std::string text = e.GetMessage().ToUTF8();
            EXPECT_TRUE(text == "Could not create system bitmap from BMP data." ||
                        text == "Invalid file contents. No pixel data present.")
                << text;
        }
    };
    for (size_t cut = pixels; cut < file.size(); ++cut)
    {
        std::vector<uint8_t> bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
        // The size field follows the cut, so that the run-length decoder itself meets the early end.
        const uint32_t size = static_cast<uint32_t>(cut);
        // The size field is bytes 2 to 5, low byte first: a cut at 1080 is written as 0x38, 0x04,
        // 0, 0.
        for (int i = 0; i < 4; ++i)
            bytes[2 + i] = static_cast<uint8_t>(size >> (8 * i));
        attempt(bytes);
    }
    // In run-length data a count of 0 starts an escape, and a second byte of 0, 1 or 2 means end
    // of row, end of bitmap or delta. Putting these values everywhere creates escapes in wrong
    // places, and 0xFF gives the longest runs and jumps.
    for (size_t at = pixels; at < file.size(); ++at)
        for (uint8_t value : {uint8_t{0}, uint8_t{1}, uint8_t{2}, uint8_t{0xFF}})
        {
            std::vector<uint8_t> bytes = file;
            bytes[at] = value;
            attempt(bytes);
        }
}
