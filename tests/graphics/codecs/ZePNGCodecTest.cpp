// Tests of the PNG codec: round trips, every colour type and depth made with libpng directly, damaged files, failures.
#include "graphics/ZeBitmap.h"
#include "graphics/codecs/ZePNGReader.h"
#include "tests/graphics/ZeGraphicsTestSupport.h"
#include "tests/graphics/codecs/ZeCodecTestSupport.h"
#include "tests/support/ZeTestSupport.h"

#include <algorithm>
#include <csetjmp>
#include <filesystem>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

using namespace ze::test;

namespace
{

// What the test writes with libpng itself.
struct PngSpec
{
    // The tests fill this struct by position in brace lists, so adding or moving a field silently
    // changes what those lists mean.
    uint32_t width = 0;
    uint32_t height = 0;
    int bitDepth = 8;
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    int interlace = PNG_INTERLACE_NONE;
    // One entry per image row, at full width even for interlaced images. Samples below 8 bits
    // start at the high bits of each byte, and 16-bit samples have the high byte first.
    std::vector<std::vector<uint8_t>> rows; // packed as libpng expects them
    // Left empty, no PLTE chunk is written; a palette image needs at least one entry.
    std::vector<png_color> palette;
    // May be shorter than the palette: PNG treats the entries beyond it as opaque.
    std::vector<uint8_t> alphas; // tRNS of a palette image
};

// The io pointer is the vector handed to png_set_write_fn, so that vector must outlive the writing
// calls. libpng calls this many times with small pieces, which are joined in order.
void AppendBytes(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Without a flush function libpng would use its stdio one, which takes the io pointer for a FILE.
// Here that pointer is a vector, so an empty function is passed.
void NoFlush(png_structp)
{
}

std::vector<uint8_t> WritePng(const PngSpec& spec)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    for (const auto& row : spec.rows)
        rows.push_back(const_cast<png_bytep>(row.data()));
    // libpng reports errors by jumping back here, where setjmp then returns non-zero. Both vectors
    // are built before this point and no object with a destructor is created in this function
    // after it, so the jump skips no destructor.
    if (setjmp(png_jmpbuf(png)))
    {
        ADD_FAILURE() << "libpng refused the test image";
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    // This comes before the palette and transparency calls because libpng checks those against the
    // colour type and depth given here.
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType, spec.interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    if (!spec.alphas.empty())
        png_set_tRNS(png, info, spec.alphas.data(), static_cast<int>(spec.alphas.size()), nullptr);
    png_write_info(png, info);
    // Writes the passes of an interlaced image by itself, going over the same full rows once per
    // pass, so callers needn't split rows for Adam7.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

ZeBitmap PNGCodecDecode(const std::vector<uint8_t>& bytes)
{
    ZeBitmap bitmap;
    bitmap.LoadPNGFromMemory(bytes.data(), static_cast<int64_t>(bytes.size()));
    return bitmap;
}

std::vector<uint8_t> PNGCodecEncode(ZeBitmap& bitmap)
{
    ZeMemoryStream stream;
    bitmap.SavePNG(stream);
    return BytesOf(stream);
}

// Offset of a chunk's type in the file, or npos.
size_t FindChunk(const std::vector<uint8_t>& bytes, const char* type)
{
    // The result points at the four type letters, not at the start of the chunk, whose length
    // field lies just before them. It is a plain byte search that returns the first match.
    const auto it = std::search(bytes.begin(), bytes.end(), type, type + 4);
    return it == bytes.end() ? std::string::npos : static_cast<size_t>(it - bytes.begin());
}

uint32_t ChunkLength(const std::vector<uint8_t>& bytes, size_t typeOffset)
{
    // The length is stored in the four bytes before the type, high byte first, and counts only the
    // data: a full palette of 768 bytes reads 00 00 03 00. The offset must come from a successful
    // search, so the tests rule out npos first.
    const uint8_t* p = bytes.data() + typeOffset - 4;
    return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// An RGBA image of 7 x 5 whose rows are R, G, B, A bytes of MakePattern's colours.
PngSpec PatternRGBA(int interlace)
{
    // Each row becomes 7 * 4 = 28 bytes, the row size that the row reader test expects.
    PngSpec spec{7, 5, 8, PNG_COLOR_TYPE_RGB_ALPHA, interlace, {}, {}, {}};
    const ZeBitmap pattern = MakePattern(7, 5, false);
    for (int32_t y = 0; y < 5; ++y)
    {
        std::vector<uint8_t> row;
        for (int32_t x = 0; x < 7; ++x)
        {
            const ZeColor c = pattern.GetPixel(x, y);
            row.insert(row.end(), {c.r, c.g, c.b, c.a});
        }
        spec.rows.push_back(row);
    }
    return spec;
}

} // namespace

TEST(ZePNGCodecTest, TrueColourRoundTripGivesBackTheSameBytes)
{
    ZeBitmap bitmap = MakePattern(9, 4, false);
    const std::vector<uint8_t> bytes = PNGCodecEncode(bitmap);
    // The signature takes 8 bytes and the IHDR chunk 4 + 4 + 13 + 4 = 25, together 33. The header
    // data starts at offset 16 with width and height, which puts depth at 24, colour type at 25
    // and interlace at 28.
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(bytes[24], 8); // bit depth
    EXPECT_EQ(bytes[25], 6); // RGBA
    EXPECT_EQ(bytes[28], 0); // not interlaced
    EXPECT_EQ(FindChunk(bytes, "PLTE"), std::string::npos);
    const ZeBitmap loaded = PNGCodecDecode(bytes);
    EXPECT_FALSE(loaded.IsPaletteMode());
    EXPECT_EQ(Words(loaded), Words(bitmap));
    EXPECT_TRUE(loaded.IsModified());
    // Loading into an empty bitmap must also set the clip rectangle to the new size; one left from
    // before would still describe the old bounds.
    EXPECT_EQ(loaded.GetClipRect(), loaded.GetBounds());
}

TEST(ZePNGCodecTest, PaletteRoundTripWritesTRNSOnlyForTranslucentEntries)
{
    ZeBitmap opaque = MakePaletteBitmap(6, 3, 255);
    const std::vector<uint8_t> opaqueBytes = PNGCodecEncode(opaque);
    // Colour type 3 is a palette image, so the indexes are stored as they are and not expanded to
    // colours.
    EXPECT_EQ(opaqueBytes[25], 3);
    ASSERT_NE(FindChunk(opaqueBytes, "PLTE"), std::string::npos);
    // 256 entries of 3 bytes are 768: the whole palette is written although the image has just 18
    // pixels.
    EXPECT_EQ(ChunkLength(opaqueBytes, FindChunk(opaqueBytes, "PLTE")), 768u);
    EXPECT_EQ(FindChunk(opaqueBytes, "tRNS"), std::string::npos);

    ZeBitmap translucent = MakePaletteBitmap(6, 3, 255);
    // One entry that isn't opaque is enough to bring in the tRNS chunk.
    translucent.GetPalette()[7].a = 0;
    const std::vector<uint8_t> bytes = PNGCodecEncode(translucent);
    ASSERT_NE(FindChunk(bytes, "tRNS"), std::string::npos);
    // The chunk holds a byte for each of the 256 entries. PNG would allow it to stop after entry
    // 7, but the codec writes it in full.
    EXPECT_EQ(ChunkLength(bytes, FindChunk(bytes, "tRNS")), 256u);

    const ZeBitmap loaded = PNGCodecDecode(bytes);
    ASSERT_TRUE(loaded.IsPaletteMode());
    EXPECT_EQ(IndexesOf(loaded), IndexesOf(translucent));
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(loaded.GetPalette()[i].ToUInt32(), translucent.GetPalette()[i].ToUInt32()) << i;
}

TEST(ZePNGCodecTest, ColourTypesAndDepthsDecodeToTheExpectedPixels)
{
    // RGB 8-bit: alpha 255, red and blue swapped into B, G, R, A.
    {
        PngSpec spec{2, 1, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, {{10, 20, 30, 40, 50, 60}}, {}, {}};
        const ZeBitmap b = PNGCodecDecode(WritePng(spec));
        // Words are laid out as alpha, red, green, blue from the top byte down: 10, 20, 30 are 0A,
        // 14, 1E and give FF0A141E.
        EXPECT_EQ(Words(b), (std::vector<uint32_t>{0xFF0A141E, 0xFF28323C}));
    }
    // RGBA 16-bit: each sample k x 257 scales to k.
    {
        std::vector<uint8_t> row;
        // Writing k twice makes the 16-bit value k * 256 + k = k * 257, the exact counterpart of
        // the 8-bit k. So 200 becomes C8C8 and must come back as C8, whichever way the decoder
        // reduces the depth.
        for (int k : {1, 2, 3, 4, 200, 100, 50, 255})
            row.insert(row.end(), {static_cast<uint8_t>(k), static_cast<uint8_t>(k)});
        PngSpec spec{2, 1, 16, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, {row}, {}, {}};
        const ZeBitmap b = PNGCodecDecode(WritePng(spec));
        EXPECT_EQ(Words(b), (std::vector<uint32_t>{0x04010203, 0xFFC86432}));
    }
    // Grey with alpha: true colour, grey in all three channels.
    {
        PngSpec spec{2, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_INTERLACE_NONE, {{90, 7, 200, 255}}, {}, {}};
        const ZeBitmap b = PNGCodecDecode(WritePng(spec));
        EXPECT_FALSE(b.IsPaletteMode());
        // The row holds pairs of grey and alpha: 90 with alpha 7 becomes 075A5A5A. The grey isn't
        // multiplied by its alpha.
        EXPECT_EQ(Words(b), (std::vector<uint32_t>{0x075A5A5A, 0xFFC8C8C8}));
    }
    // Grey 16-bit: palette mode with the ramp, sample k x 257 -> index k.
    {
        PngSpec spec{2, 1, 16, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, {{0x30, 0x30, 0xFF, 0xFF}}, {}, {}};
        const ZeBitmap b = PNGCodecDecode(WritePng(spec));
        ASSERT_TRUE(b.IsPaletteMode());
        // The sample 0x3030 is 48 * 257, so the index is 0x30, and the largest sample FFFF gives
        // the last index, FF.
        EXPECT_EQ(IndexesOf(b), (std::vector<uint8_t>{0x30, 0xFF}));
    }
}

TEST(ZePNGCodecTest, TwoBitGreyExpandsToTheRampPalette)
{
    // Four pixels 0, 1, 2, 3 packed in one byte.
    PngSpec spec{4, 1, 2, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, {{0x1B}}, {}, {}};
    const ZeBitmap b = PNGCodecDecode(WritePng(spec));
    ASSERT_TRUE(b.IsPaletteMode());
    // 0x1B is 00 01 10 11 in binary, the first pixel in the high bits. Two-bit samples are
    // stretched over the full range by 255 / 3 = 85, so 2 becomes 170.
    EXPECT_EQ(IndexesOf(b), (std::vector<uint8_t>{0, 85, 170, 255}));
    // The ramp makes index and grey level the same number: entry 85 is FF555555. Code that reads
    // the palette thus sees the right grey without a special case.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(b.GetPalette()[i].ToUInt32(), 0xFF000000u | static_cast<uint32_t>(i) * 0x010101u) << i;
}

TEST(ZePNGCodecTest, SubByteAndShortPalettesWithTRNS)
{
    const std::vector<png_color> colors = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {1, 2, 3}};
    struct Case
    {
        const char* name;
        int bitDepth;
        std::vector<uint8_t> packed;
    };
    // The same eight indexes at three depths: 0x23 holds 2 and 3 as nibbles, and 0xE4 is 11 10 01
    // 00, so 3, 2, 1, 0. Unlike grey samples, indexes must be unpacked without being stretched, or
    // they would point at other entries.
    const Case cases[] = {
        {"8-bit", 8, {0, 1, 2, 3, 3, 2, 1, 0}},
        {"4-bit", 4, {0x01, 0x23, 0x32, 0x10}},
        {"2-bit", 2, {0x1B, 0xE4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Three alphas for four colours, so the last colour has none of its own.
        PngSpec spec{8, 1, c.bitDepth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, {c.packed}, colors, {10, 20, 30}};
        const ZeBitmap b = PNGCodecDecode(WritePng(spec));
        ASSERT_TRUE(b.IsPaletteMode());
        EXPECT_EQ(IndexesOf(b), (std::vector<uint8_t>{0, 1, 2, 3, 3, 2, 1, 0}));
        // Alpha 10 is 0A, joined to the red entry FF0000.
        EXPECT_EQ(b.GetPalette()[0].ToUInt32(), 0x0AFF0000u);
        EXPECT_EQ(b.GetPalette()[1].ToUInt32(), 0x1400FF00u);
        EXPECT_EQ(b.GetPalette()[2].ToUInt32(), 0x1E0000FFu);
        EXPECT_EQ(b.GetPalette()[3].ToUInt32(), 0xFF010203u); // beyond the tRNS count: opaque
        for (int i = 4; i < 256; ++i)
            EXPECT_EQ(b.GetPalette()[i].ToUInt32(), 0xFFFFFFFFu) << i; // beyond the PLTE: opaque white
    }
    // 1-bit: eight pixels in one byte.
    PngSpec spec{8, 1, 1, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, {{0xA5}}, {colors[0], colors[1]}, {}};
    // 0xA5 is 10100101 in binary, read from the high bit down.
    EXPECT_EQ(IndexesOf(PNGCodecDecode(WritePng(spec))), (std::vector<uint8_t>{1, 0, 1, 0, 0, 1, 0, 1}));
}

TEST(ZePNGCodecTest, InterlacedImagesDecodeLikePlainOnes)
{
    const ZeBitmap plain = PNGCodecDecode(WritePng(PatternRGBA(PNG_INTERLACE_NONE)));
    const ZeBitmap interlaced = PNGCodecDecode(WritePng(PatternRGBA(PNG_INTERLACE_ADAM7)));
    EXPECT_EQ(Words(interlaced), Words(plain));
    // Checks against the source pattern as well, since an error shared by the plain and the
    // interlaced path would pass the comparison above.
    EXPECT_EQ(Words(plain), Words(MakePattern(7, 5, false)));

    PngSpec palette{9, 9, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_ADAM7, {}, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, {}};
    std::vector<uint8_t> expected;
    for (int y = 0; y < 9; ++y)
    {
        // Nine 4-bit pixels need four and a half bytes, so a row has five and the low half of the
        // last one stays zero.
        std::vector<uint8_t> row(5, 0);
        for (int x = 0; x < 9; ++x)
        {
            const auto index = static_cast<uint8_t>((x + y) % 3);
            // Even columns go to the high half of the byte, odd ones to the low half. In row 1 the
            // first two indexes are 1 and 2, which gives the byte 0x12.
            row[static_cast<size_t>(x / 2)] |= static_cast<uint8_t>(index << (x % 2 == 0 ? 4 : 0));
            expected.push_back(index);
        }
        palette.rows.push_back(row);
    }
    EXPECT_EQ(IndexesOf(PNGCodecDecode(WritePng(palette))), expected);
}

TEST(ZePNGCodecTest, TruncatedFilesFailWithTheCodecMessage)
{
    const std::vector<uint8_t> bytes = WritePng(PatternRGBA(PNG_INTERLACE_ADAM7));
    // This offset is that of the letters IEND. The four bytes before it are the chunk's length,
    // and the four before those are the checksum of the last IDAT, so at iend - 8 the image data
    // is complete.
    const size_t iend = FindChunk(bytes, "IEND");
    ASSERT_NE(iend, std::string::npos);
    // Tries each prefix from the empty one to the file without its last byte. Below iend - 8 a
    // load has to fail; from there on the test accepts either result.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
    {
        SCOPED_TRACE(cut);
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        ZeBitmap bitmap;
        try
        {
            bitmap.LoadPNGFromMemory(part.data(), static_cast<int64_t>(part.size()));
            // Only the last IDAT's checksum and the end chunk may be missing: the rows are complete.
            EXPECT_GE(cut, iend - 8);
        }
        catch (const ZeException& e)
        {
            EXPECT_EQ(e.GetMessage().ToUTF8(), "Error loading a PNG file.");
            EXPECT_EQ(e.GetCode(), 0);
        }
    }
}

TEST(ZePNGCodecTest, DamagedHeadersFail)
{
    std::vector<uint8_t> bytes = WritePng(PatternRGBA(PNG_INTERLACE_NONE));
    std::vector<uint8_t> badCrc = bytes;
    // The 13 header bytes start at offset 16, so their checksum starts at 29.
    badCrc[29] ^= 0xFF; // IHDR checksum
    std::vector<uint8_t> zeroWidth = bytes;
    std::fill(zeroWidth.begin() + 16, zeroWidth.begin() + 20, 0); // width 0 (checksum now wrong too)
    std::vector<uint8_t> notPng = bytes;
    // Replaces the P of the signature, so the file is refused before a chunk is looked at.
    notPng[1] = 'X';
    for (const auto* damaged : {&badCrc, &zeroWidth, &notPng})
    {
        ExpectZeFailure([&] { PNGCodecDecode(*damaged); }, "Error loading a PNG file.", 0);
    }
}

namespace
{
// Builds chunks by hand so that a test can declare what libpng's writer might refuse. The checksum
// is valid, which leaves the declared content as the reason for a failure.
void AppendChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    const auto size = static_cast<uint32_t>(data.size());
    const size_t start = out.size();
    out.insert(out.end(), {static_cast<uint8_t>(size >> 24), static_cast<uint8_t>(size >> 16),
                           static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size)});
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The checksum covers the type and the data but not the length, hence start + 4. It is
    // computed before its own bytes are appended, and a chunk without data, such as IEND, still
    // gets one over its type.
    const uLong crc = crc32(0, out.data() + start + 4, static_cast<uInt>(4 + data.size()));
    out.insert(out.end(), {static_cast<uint8_t>(crc >> 24), static_cast<uint8_t>(crc >> 16),
                           static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)});
}
} // namespace

TEST(ZePNGCodecTest, HugeDeclaredSizesFailBeforeAllocating)
{
    // About a hundred bytes that declare 23000 x 23000 pixels: no deflate stream that short can
    // hold so many rows, so the decoder fails at once instead of allocating 2 GB.
    for (const uint8_t colourType : {6, 3, 0})
    {
        // The values 6, 3 and 0 are RGBA, palette and grey, so both the true-colour and the
        // palette path have to make the check.
        SCOPED_TRACE(int{colourType});
        std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        // 0x59D8 is 23000. At four bytes per pixel that would be 23000 * 23000 * 4 = 2116000000
        // bytes.
        AppendChunk(bytes, "IHDR", {0, 0, 0x59, 0xD8, 0, 0, 0x59, 0xD8, 8, colourType, 0, 0, 0});
        // A palette image must have its PLTE before the image data; without one it would be
        // refused for that reason and the size check would go untested.
        if (colourType == 3)
            AppendChunk(bytes, "PLTE", {1, 2, 3});
        // The stream is a valid deflate stream but unpacks to 2000 bytes, less than one grey row
        // of 1 + 23000 bytes.
        std::vector<uint8_t> zeros(2000, 0);
        std::vector<uint8_t> packed(compressBound(2000));
        // compress2 reads this as the room available and overwrites it with the length used, so
        // packed has to be cut to it before it goes into the chunk.
        uLongf packedSize = packed.size();
        ASSERT_EQ(compress2(packed.data(), &packedSize, zeros.data(), 2000, 9), Z_OK);
        packed.resize(packedSize);
        AppendChunk(bytes, "IDAT", packed);
        AppendChunk(bytes, "IEND", {});
        ExpectZeFailure([&] { PNGCodecDecode(bytes); }, "Error loading a PNG file.", 0);
        // The row reader refuses it when it opens, before handing over a row.
        ZeMemoryStream stream = StreamOf(bytes);
        ZePNGReader reader;
        ExpectZeFailure([&] { reader.Open(stream); }, "Error loading a PNG file.", 0);
    }
}

TEST(ZePNGCodecTest, StreamFailuresPassThroughUnchanged)
{
    const std::vector<uint8_t> bytes = WritePng(PatternRGBA(PNG_INTERLACE_NONE));
    ZeBrokenStream reading(bytes, 40);
    ZeBitmap bitmap;
    // Code 42 marks the stream's exception. The decoder's failures have code 0 and a fixed text,
    // so replacing this one would hide that reading failed and not the image.
    ExpectZeFailure([&] { bitmap.LoadPNG(reading); }, "stream broke", 42);

    ZeBitmap pattern = MakePattern(30, 30, false);
    ZeBrokenStream writing({}, 50);
    ExpectZeFailure([&] { pattern.SavePNG(writing); }, "stream broke", 42);
}

TEST(ZePNGCodecTest, EmptyBitmapsCannotBeSaved)
{
    ZeMemoryStream stream;
    ZeBitmap empty;
    ExpectZeFailure([&] { empty.SavePNG(stream); }, "Empty image cannot be saved to PNG.", 0);
    // One zero side is enough to count as empty, even with a height of 5.
    ZeBitmap zeroWide(0, 5);
    ExpectZeFailure([&] { zeroWide.SavePNG(stream); }, "Empty image cannot be saved to PNG.", 0);
    // Both refusals used this stream, so a size of 0 shows that neither wrote as much as the
    // signature first.
    EXPECT_EQ(stream.GetSize(), 0);
}

TEST(ZePNGCodecTest, FailedFileSaveKeepsTheOldFile)
{
    ZeTestTempFolder folder;
    const std::string path = folder.Path() + "/old.png";
    WriteFileBytes(path, {1, 2, 3});
    ZeBitmap empty;
    ExpectZeFailure([&] { empty.SavePNGFile(ZeString::FromUTF8(path)); }, "Empty image cannot be saved to PNG.", 0);
    EXPECT_EQ(ReadFileBytes(path), (std::vector<uint8_t>{1, 2, 3}));
    // A single directory entry means the failed save left no temporary file beside the old one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);

    ZeBitmap pattern = MakePattern(4, 4, false);
    // Saves over the file that the failed attempt kept, so replacing an existing file is covered
    // too.
    pattern.SavePNGFile(ZeString::FromUTF8(path));
    ZeBitmap loaded;
    loaded.LoadPNGFile(ZeString::FromUTF8(path));
    EXPECT_EQ(Words(loaded), Words(pattern));
}

TEST(ZePNGCodecTest, RowReaderHandsOverRowsInFileOrder)
{
    ZePNGReader reader;
    EXPECT_FALSE(reader.IsOpen());
    for (int interlace : {PNG_INTERLACE_NONE, PNG_INTERLACE_ADAM7})
    {
        SCOPED_TRACE(interlace);
        const PngSpec spec = PatternRGBA(interlace);
        ZeMemoryStream stream = StreamOf(WritePng(spec));
        // The reader isn't closed between the two files, so Open has to drop the former one
        // itself. The former stream is a local of the previous pass and is gone by now, so
        // reopening mustn't touch it.
        reader.Open(stream);
        ASSERT_TRUE(reader.IsOpen());
        EXPECT_EQ(reader.GetWidth(), 7);
        EXPECT_EQ(reader.GetHeight(), 5);
        EXPECT_FALSE(reader.IsPalette());
        ASSERT_EQ(reader.GetRowSize(), 28);
        // Interlaced files store the pixels in seven passes, yet each call must give a finished
        // row, from top to bottom, just as for plain files.
        for (int y = 0; y < 5; ++y)
        {
            std::vector<uint8_t> row(28);
            reader.ReadRow(row.data());
            EXPECT_EQ(row, spec.rows[static_cast<size_t>(y)]) << y; // R, G, B, A: not swapped
        }
    }
    PngSpec grey{3, 2, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, {{1, 2, 3}, {4, 5, 6}}, {}, {}};
    ZeMemoryStream stream = StreamOf(WritePng(grey));
    reader.Open(stream);
    // Grey counts as palette mode here as it does in the bitmap: one byte per pixel and the grey
    // ramp as palette, so index 200 is C8C8C8.
    EXPECT_TRUE(reader.IsPalette());
    EXPECT_EQ(reader.GetRowSize(), 3);
    EXPECT_EQ(reader.GetPalette()[200].ToUInt32(), 0xFFC8C8C8u);
    std::vector<uint8_t> row(3);
    reader.ReadRow(row.data());
    reader.ReadRow(row.data());
    // The buffer is reused, so after two calls it holds the second row.
    EXPECT_EQ(row, (std::vector<uint8_t>{4, 5, 6}));
    reader.Close();
    // Closing a reader that is already closed must do nothing.
    reader.Close();
    EXPECT_FALSE(reader.IsOpen());

    ZeMemoryStream broken = StreamOf({0x89, 'P', 'N'});
    ExpectZeFailure([&] { reader.Open(broken); }, "Error loading a PNG file.", 0);
    // An Open that fails must leave the reader closed, so that it isn't taken for one with rows to
    // give.
    EXPECT_FALSE(reader.IsOpen());
}

TEST(ZePNGCodecTest, ResourceEntriesDecodeStoredOrCompressedAndFromTheStartEachTime)
{
    ZeBitmap original = MakePattern(7, 5, false);
    const std::vector<uint8_t> png = PNGCodecEncode(original);
    ZeResourceLibrary library;
    // The same PNG goes in twice, differing only in the flag, so both entries must decode to the
    // same pixels.
    BuildTestLibrary(library,
                     {{"plain", png, false}, {"packed", png, true}, {"notpng", std::vector<uint8_t>(64, 'x'), false}});

    for (const char* id : {"plain", "packed"})
    {
        SCOPED_TRACE(id);
        ZeResourceEntry& entry = library.GetResource(ZeString::FromUTF8(id));
        // The second pass loads from the same entry object. It would fail if loading went on from
        // where the first pass stopped reading.
        for (int pass = 0; pass < 2; ++pass)
        {
            ZeBitmap loaded;
            loaded.LoadPNGFromResource(entry);
            EXPECT_EQ(loaded.GetWidth(), 7);
            EXPECT_EQ(Words(loaded), Words(original));
        }
    }
    ZeBitmap bad;
    // The entry's 64 bytes are more than the signature needs, so it is refused for its content and
    // not for being short.
    ExpectZeFailure([&] { bad.LoadPNGFromResource(library.GetResource(ZeString("notpng"))); },
                    "Error loading a PNG file.", 0);
}
