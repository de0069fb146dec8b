// Tests of the TIFF codec: the tags written, round trips, the layouts read and refused, damaged files.
#include "ZeCodecTestSupport.h"
#include "graphics/ZeBitmap.h"
#include "graphics/codecs/ZeTIFFReader.h"
#include "tests/graphics/ZeGraphicsTestSupport.h"
#include "tests/support/ZeTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <tiffio.h>

using namespace ze::test;

namespace
{

// ---- TIFFs made with libtiff itself, so that the decoder meets files it did not write ----

struct TiffSpec
{
    uint32_t width = 2;
    uint32_t height = 2;
    uint16_t samples = 3;
    uint16_t bits = 8;
    uint16_t photometric = PHOTOMETRIC_RGB;
    uint16_t planar = PLANARCONFIG_CONTIG;
    // Signed and wider than the 16-bit tag value, so that -1 can stand for an absent tag beside
    // all the valid values.
    int orientation = -1; // -1: no tag
    int extraSample = -1; // -1: no tag
    bool colorMap = false;
};

// Writes spec's image; every sample byte of row y, position i is (y * 16 + i) mod 256.
void MakeTiff(const std::string& path, const TiffSpec& spec)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, spec.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, spec.height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, spec.samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, spec.bits);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, spec.photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, spec.planar);
    // One row per strip gives each row an entry in the strip tables. The damage tests rely on
    // this: a height raised later asks for strips that the file does not list.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
    if (spec.orientation >= 0)
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, spec.orientation);
    if (spec.extraSample >= 0)
    {
        // The tag takes a count and a pointer to 16-bit values, so the int from the spec is first
        // narrowed into a variable of the right type.
        const uint16_t kind = static_cast<uint16_t>(spec.extraSample);
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &kind);
    }
    if (spec.colorMap)
    {
        std::vector<uint16_t> red(256), green(256), blue(256);
        for (int i = 0; i < 256; ++i)
        {
            // Colour map entries have 16 bits, and the low bytes are deliberately not zero. Entry
            // 200 has green 55 * 256 + 255: its high byte is 55, while rounding to the nearest
            // 8-bit value would give 56.
            red[i] = static_cast<uint16_t>(i * 256 + 0x7F);
            green[i] = static_cast<uint16_t>((255 - i) * 256 + 0xFF);
            blue[i] = static_cast<uint16_t>(0x1234);
        }
        TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    // libtiff derives this size from the tags, so it can be asked for only after width, samples,
    // bits and planar layout are set. For separate planes it is the size of one plane's row.
    const tmsize_t lineSize = TIFFScanlineSize(tiff);
    std::vector<uint8_t> line(static_cast<size_t>(lineSize));
    // With separate planes each sample has rows of its own, and the whole image height is written
    // once per plane. In the contiguous layout a single pass covers all samples.
    const int planes = spec.planar == PLANARCONFIG_SEPARATE ? spec.samples : 1;
    for (int plane = 0; plane < planes; ++plane)
        for (uint32_t y = 0; y < spec.height; ++y)
        {
            for (size_t i = 0; i < line.size(); ++i)
                line[i] = static_cast<uint8_t>(y * 16 + i);
            ASSERT_EQ(TIFFWriteScanline(tiff, line.data(), y, static_cast<uint16_t>(plane)), 1);
        }
    TIFFClose(tiff);
}

// Reads a tag of a file with libtiff.
template <typename T> T TagOf(const std::string& path, ttag_t tag)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    // EXPECT is used because ASSERT cannot appear in a function that returns a value.
    EXPECT_NE(tiff, nullptr);
    T value{};
    EXPECT_EQ(TIFFGetField(tiff, tag, &value), 1) << "tag " << tag;
    TIFFClose(tiff);
    return value;
}

// Sets the value of a short or long tag in the first directory of a little-endian TIFF.
void PatchTag(std::vector<uint8_t>& bytes, uint16_t tag, uint32_t value)
{
    auto u16 = [&](size_t at) { return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    ASSERT_EQ(bytes[0], 'I');
    // Bytes 4 to 7 hold the offset of the first directory. It begins with a 16-bit entry count,
    // followed by entries of 12 bytes: tag, type, count and, from byte 8, the value.
    const size_t directory = u32(4);
    const uint32_t count = u16(directory);
    for (uint32_t i = 0; i < count; ++i)
    {
        const size_t entry = directory + 2 + 12 * i;
        if (u16(entry) != tag)
            continue;
        const uint32_t type = u16(entry + 2);
        // A SHORT takes up just the first two bytes of the value field, so only the low 16 bits of
        // value are stored: 5000 becomes 0x88, 0x13.
        if (type == 3) // SHORT
        {
            bytes[entry + 8] = static_cast<uint8_t>(value);
            bytes[entry + 9] = static_cast<uint8_t>(value >> 8);
        }
        else
        {
            for (int b = 0; b < 4; ++b)
                bytes[entry + 8 + b] = static_cast<uint8_t>(value >> (8 * b));
        }
        return;
    }
    // A tag that is not there must fail the test; otherwise the undamaged file would be used and
    // the result would say nothing.
    FAIL() << "tag " << tag << " not found";
}

// Each test gets a new fixture and with it a new temporary folder, so tests can use the same file
// names without seeing each other's files.
class ZeTIFFCodecTest : public ::testing::Test
{
protected:
    std::string PathOf(const char* name) const { return m_folder.Path() + "/" + name; }
    static ZeString Z(const std::string& path) { return ZeString::FromUTF8(path); }

    ZeTestTempFolder m_folder;
};

} // namespace

TEST_F(ZeTIFFCodecTest, HugeDeclaredSizesFailBeforeAllocating)
{
    // A small file that declares 23000 x 23000 uncompressed RGB pixels: it cannot hold them, so
    // opening fails at once instead of allocating 2 GB and reading rows that are absent.
    const std::string path = PathOf("huge.tif");
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 23000);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 23000);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // All rows are declared as one strip, but a single row of 69,000 bytes is written, where the
    // header promises 23000 times as much.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 23000);
    std::vector<uint8_t> line(23000 * 3, 0x55);
    ASSERT_EQ(TIFFWriteScanline(tiff, line.data(), 0, 0), 1);
    TIFFClose(tiff);
    // Checks the premise of the test: if libtiff had padded the file to its declared size, the
    // refusal below would have no basis.
    ASSERT_LT(std::filesystem::file_size(path), 100000u);
    ZeTIFFReader reader;
    // The reader must already refuse in Open, before a caller can ask for the size and allocate.
    // The bitmap loader, which is the usual way in, has to pass on the same error.
    ExpectZeFailure([&] { reader.Open(Z(path)); }, "Invalid file contents. The TIFF image data could not be read.",
                    256);
    ZeBitmap bitmap;
    ExpectZeFailure([&] { bitmap.LoadTIFFFile(Z(path)); },
                    "Invalid file contents. The TIFF image data could not be read.", 256);
}

TEST_F(ZeTIFFCodecTest, TrueColourRoundTripWithAndWithoutDeflate)
{
    // The alpha values include 0, 1 and other partly transparent ones. Their colours must come
    // back unchanged, which would not be so if saving multiplied them by alpha.
    const ZeBitmap original =
        MakeBitmap(3, 2, {0xFF102030, 0x80405060, 0x00708090, 0xFFFFFFFF, 0x01000000, 0x7FA0B0C0});
    for (const bool compress : {false, true})
    {
        SCOPED_TRACE(compress ? "deflate" : "none");
        const std::string path = PathOf(compress ? "deflate.tif" : "plain.tif");
        ZeBitmap copy(original);
        copy.SaveTIFFFile(Z(path), compress);

        // The tags are checked as plain numbers, independent of the writer's own constants. 32946
        // is libtiff's deflate scheme and 1 means no compression; an accidental change of the
        // written format would fail here even if the round trip still worked.
        EXPECT_EQ(TagOf<uint16_t>(path, TIFFTAG_COMPRESSION), compress ? 32946 : 1);
        EXPECT_EQ(TagOf<uint16_t>(path, TIFFTAG_ORIENTATION), 1);
        EXPECT_EQ(TagOf<uint16_t>(path, TIFFTAG_SAMPLESPERPIXEL), 4);
        EXPECT_EQ(TagOf<uint16_t>(path, TIFFTAG_BITSPERSAMPLE), 8);
        EXPECT_EQ(TagOf<uint16_t>(path, TIFFTAG_FILLORDER), 2);
        EXPECT_EQ(TagOf<uint16_t>(path, TIFFTAG_PLANARCONFIG), 1);
        EXPECT_EQ(TagOf<uint16_t>(path, TIFFTAG_PHOTOMETRIC), 2);
        EXPECT_EQ(TagOf<uint16_t>(path, TIFFTAG_SAMPLEFORMAT), 1);
        EXPECT_EQ(TagOf<uint32_t>(path, TIFFTAG_ROWSPERSTRIP), 1u);

        // Another reader (libtiff's RGBA interface) sees the same colours in R, G, B order. It
        // premultiplies straight alpha, so the opaque pixels are compared.
        TIFF* tiff = TIFFOpen(path.c_str(), "r");
        ASSERT_NE(tiff, nullptr);
        std::vector<uint32_t> rgba(6);
        // The orientation is requested explicitly because libtiff's plain RGBA call puts the
        // bottom row first, and the comparison below walks the pixels from the top.
        ASSERT_EQ(TIFFReadRGBAImageOriented(tiff, 3, 2, rgba.data(), ORIENTATION_TOPLEFT, 0), 1);
        TIFFClose(tiff);
        for (int i = 0; i < 6; ++i)
        {
            const ZeColor expected = ZeColor::FromUInt32(original.GetPixels()[i]);
            // Leaves pixels 0 and 3, the two opaque ones, for the comparison.
            if (expected.a != 255)
                continue;
            EXPECT_EQ(TIFFGetA(rgba[i]), 255u);
            EXPECT_EQ(TIFFGetR(rgba[i]), expected.r);
            EXPECT_EQ(TIFFGetG(rgba[i]), expected.g);
            EXPECT_EQ(TIFFGetB(rgba[i]), expected.b);
        }

        ZeBitmap loaded;
        loaded.LoadTIFFFile(Z(path));
        EXPECT_FALSE(loaded.IsPaletteMode());
        EXPECT_EQ(Words(loaded), Words(original));
    }
}

TEST_F(ZeTIFFCodecTest, PaletteRoundTripKeepsIndicesAndColours)
{
    ZeBitmap original = MakeRampPaletteBitmap(7, 5);
    const std::string path = PathOf("palette.tiff");
    original.SaveTIFFFile(Z(path), true);
    EXPECT_EQ(TagOf<uint16_t>(path, TIFFTAG_SAMPLESPERPIXEL), 1);
    EXPECT_EQ(TagOf<uint16_t>(path, TIFFTAG_PHOTOMETRIC), 3);

    ZeBitmap loaded;
    loaded.LoadTIFFFile(Z(path));
    ASSERT_TRUE(loaded.IsPaletteMode());
    EXPECT_EQ(IndexesOf(loaded), IndexesOf(original));
    for (int i = 0; i < 256; ++i)
    {
        ZeColor expected = original.GetPalette()[i];
        // A TIFF colour map stores red, green and blue only, so whatever alpha the original
        // palette had, the loaded entries are opaque.
        expected.a = 255;
        ASSERT_EQ(loaded.GetPalette()[i].ToUInt32(), expected.ToUInt32()) << "entry " << i;
    }
}

TEST_F(ZeTIFFCodecTest, ForeignPaletteTakesTheHighBytesOfItsColourMap)
{
    TiffSpec spec;
    spec.samples = 1;
    spec.photometric = PHOTOMETRIC_PALETTE;
    spec.colorMap = true;
    const std::string path = PathOf("map.tif");
    MakeTiff(path, spec);
    ZeBitmap loaded;
    loaded.LoadTIFFFile(Z(path));
    ASSERT_TRUE(loaded.IsPaletteMode());
    // The pattern from MakeTiff gives 0, 1 in the first row and 16, 17 in the second. They must
    // stay indices and not be turned into colours.
    EXPECT_EQ(IndexesOf(loaded), (std::vector<uint8_t>{0, 1, 16, 17}));
    EXPECT_EQ(loaded.GetPalette()[0].ToUInt32(), ZeColor::FromRGBA(0, 255, 0x12).ToUInt32());
    // Entry 200 was written as red 200 * 256 + 0x7F, green 55 * 256 + 0xFF and blue 0x1234. Taking
    // the high bytes gives 200, 55 and 0x12.
    EXPECT_EQ(loaded.GetPalette()[200].ToUInt32(), ZeColor::FromRGBA(200, 55, 0x12).ToUInt32());
}

TEST_F(ZeTIFFCodecTest, LayoutsReadSampleBySample)
{
    struct Case
    {
        const char* name;
        uint16_t photometric;
        uint16_t samples;
        int extraSample;
        std::vector<uint32_t> expected; // 2 x 2 pixels from the MakeTiff pattern
    };
    // Premultiplied colours are divided by their alpha and rounded: bytes 4, 5, 6 with alpha 7
    // become 4 * 255 / 7 = 145.7, so 0x92, then 0xB6 and 0xDB. A fourth sample of unspecified
    // meaning is dropped and the pixel is opaque. Inverted grey is 255 minus the sample, so 1
    // becomes 0xFE.
    const Case cases[] = {
        {"RGB", PHOTOMETRIC_RGB, 3, -1, {0xFF000102, 0xFF030405, 0xFF101112, 0xFF131415}},
        {"RGBA", PHOTOMETRIC_RGB, 4, EXTRASAMPLE_UNASSALPHA, {0x03000102, 0x07040506, 0x13101112, 0x17141516}},
        {"RGB and unspecified data",
         PHOTOMETRIC_RGB,
         4,
         EXTRASAMPLE_UNSPECIFIED,
         {0xFF000102, 0xFF040506, 0xFF101112, 0xFF141516}},
        {"premultiplied", PHOTOMETRIC_RGB, 4, EXTRASAMPLE_ASSOCALPHA, {0x030055AA, 0x0792B6DB, 0x13D7E4F2, 0x17DEE9F4}},
        {"grey", PHOTOMETRIC_MINISBLACK, 1, -1, {0xFF000000, 0xFF010101, 0xFF101010, 0xFF111111}},
        {"inverted grey", PHOTOMETRIC_MINISWHITE, 1, -1, {0xFFFFFFFF, 0xFFFEFEFE, 0xFFEFEFEF, 0xFFEEEEEE}},
        {"grey and alpha",
         PHOTOMETRIC_MINISBLACK,
         2,
         EXTRASAMPLE_UNASSALPHA,
         {0x01000000, 0x03020202, 0x11101010, 0x13121212}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TiffSpec spec;
        spec.photometric = c.photometric;
        spec.samples = c.samples;
        // The kind of the fourth sample is what separates three of the cases: their files hold the
        // same pixel bytes, and only this tag decides how alpha is treated.
        spec.extraSample = c.extraSample;
        const std::string path = PathOf("layout.tif");
        MakeTiff(path, spec);
        ZeBitmap loaded;
        loaded.LoadTIFFFile(Z(path));
        // Comparing whole words checks the alpha together with the colours, and the second row
        // shows that each row is converted from its own start.
        EXPECT_EQ(Words(loaded), c.expected);
    }
}

TEST_F(ZeTIFFCodecTest, RefusedImages)
{
    struct Case
    {
        const char* name;
        TiffSpec spec;
        const char* message;
    };
    // Each spec departs from the accepted default in one respect, so the message can be matched to
    // a single cause.
    TiffSpec flipped;
    flipped.orientation = ORIENTATION_BOTLEFT;
    TiffSpec deep;
    deep.bits = 16;
    TiffSpec planes;
    planes.planar = PLANARCONFIG_SEPARATE;
    TiffSpec cmyk;
    cmyk.photometric = PHOTOMETRIC_SEPARATED;
    cmyk.samples = 4;
    TiffSpec paletteOfTwo;
    paletteOfTwo.photometric = PHOTOMETRIC_PALETTE;
    paletteOfTwo.samples = 2;
    // The colour map is present, so the refusal is due to the two samples per pixel and not to a
    // missing palette.
    paletteOfTwo.colorMap = true;
    const Case cases[] = {
        {"orientation 4", flipped, "Invalid image orientation."},
        {"16 bits per sample", deep, "The image does not have 8 bit-per-sample resolution."},
        {"separate planes", planes, "Only planar TIFF files are supported."},
        {"CMYK", cmyk, "The TIFF image's colour layout is not supported."},
        {"palette of two samples", paletteOfTwo, "The TIFF image's colour layout is not supported."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = PathOf("refused.tif");
        MakeTiff(path, c.spec);
        ZeBitmap loaded;
        // These files are intact but unsupported, and they fail with code 0. The oversized file in
        // the first test is reported as invalid contents with code 256.
        ExpectZeFailure([&] { loaded.LoadTIFFFile(Z(path)); }, c.message, 0);
    }

    // The counterpart to the refused orientation: the tag itself is no problem as long as it says
    // top-left.
    TiffSpec topLeft;
    topLeft.orientation = ORIENTATION_TOPLEFT;
    MakeTiff(PathOf("upright.tif"), topLeft);
    ZeBitmap upright;
    upright.LoadTIFFFile(Z(PathOf("upright.tif")));
    EXPECT_EQ(upright.GetWidth(), 2);
}

TEST_F(ZeTIFFCodecTest, MissingAndForeignFiles)
{
    ZeBitmap loaded;
    // A missing file has a code of its own, 257, so callers can tell it from a file that exists
    // but is no TIFF. The latter fails with code 0 and a message that names the path.
    EXPECT_EQ(CatchZeException([&] { loaded.LoadTIFFFile(Z(PathOf("absent.tif"))); }).GetCode(), 257);
    WriteFileBytes(PathOf("text.tif"), {'h', 'e', 'l', 'l', 'o', ' ', 't', 'i', 'f', 'f'});
    ExpectZeFailure([&] { loaded.LoadTIFFFile(Z(PathOf("text.tif"))); },
                    "Error opening file \"" + PathOf("text.tif") + "\".", 0);
}

TEST_F(ZeTIFFCodecTest, DamagedSizesAreRefused)
{
    TiffSpec spec;
    const std::string good = PathOf("good.tif");
    MakeTiff(good, spec);
    // The good file is read once, and every case patches a fresh copy, so damage from one case
    // cannot carry over into the next.
    const std::vector<uint8_t> bytes = ReadFileBytes(good);
    struct Case
    {
        const char* name;
        uint16_t tag;
        uint32_t value;
    };
    // The file has two strips of 6 bytes each. A width of 5000 asks for rows of 15,000 bytes from
    // them, and a height of 5000 asks for 5000 strips where two are listed.
    const Case cases[] = {
        {"zero width", TIFFTAG_IMAGEWIDTH, 0},
        {"zero height", TIFFTAG_IMAGELENGTH, 0},
        {"huge width", TIFFTAG_IMAGEWIDTH, 0x80000000u},
        {"width beyond the strips", TIFFTAG_IMAGEWIDTH, 5000},
        {"height beyond the strips", TIFFTAG_IMAGELENGTH, 5000},
        {"huge strip offset", TIFFTAG_STRIPOFFSETS, 0x7FFFFFF0u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> damaged = bytes;
        PatchTag(damaged, c.tag, c.value);
        WriteFileBytes(PathOf("damaged.tif"), damaged);
        ZeBitmap loaded;
        // Only the exception type is required here. What matters is that each damaged file ends in
        // a ZeException and not in a crash or an image of made-up pixels.
        EXPECT_THROW(loaded.LoadTIFFFile(Z(PathOf("damaged.tif"))), ZeException);
    }
    std::vector<uint8_t> zeroWidth = bytes;
    PatchTag(zeroWidth, TIFFTAG_IMAGEWIDTH, 0);
    WriteFileBytes(PathOf("zero.tif"), zeroWidth);
    ZeBitmap loaded;
    const ZeException e = CatchZeException([&] { loaded.LoadTIFFFile(Z(PathOf("zero.tif"))); });
    // The zero width may be reported as an unsupported image (0) or as invalid contents (256), but
    // not as a missing file (257).
    EXPECT_TRUE(e.GetCode() == 0 || e.GetCode() == 256);
}

TEST_F(ZeTIFFCodecTest, EveryTruncationFailsCleanly)
{
    ZeBitmap original = MakeBitmap(4, 3, std::vector<uint32_t>(12, 0xFF336699));
    const std::string path = PathOf("full.tif");
    original.SaveTIFFFile(Z(path), true);
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    // Starts with an empty file and goes up to one missing byte, so header, pixel data and
    // directory are each cut at every position.
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        SCOPED_TRACE(length);
        WriteFileBytes(PathOf("cut.tif"), std::vector<uint8_t>(bytes.begin(), bytes.begin() + length));
        ZeBitmap loaded;
        try
        {
            loaded.LoadTIFFFile(Z(PathOf("cut.tif")));
            // A cut inside the pixel data that libtiff does not notice still gives a whole bitmap.
            EXPECT_EQ(loaded.GetWidth(), 4);
        }
        catch (const ZeException& e)
        {
            // An error must carry some text for the user. An exception of another type is not
            // caught here and would fail the test.
            EXPECT_FALSE(e.GetMessage().IsEmpty());
        }
    }
}

TEST_F(ZeTIFFCodecTest, AnUnfinishedWriteLeavesTheOldFile)
{
    const std::string path = PathOf("keep.tif");
    WriteFileBytes(path, {1, 2, 3});
    {
        // The inner block ends the writer's life before the checks, since it is the destructor
        // that has to discard the unfinished output.
        ZeTIFFWriter writer;
        writer.Open(Z(path), false);
        // The format comes before the first row because it fixes the row length: 2 pixels of 32
        // bits are the 8 bytes passed to WriteRow. Only one of the two declared rows is written.
        writer.SetFormat(2, 2, 32);
        const uint8_t row[8] = {};
        writer.WriteRow(row);
        // Destroyed before Close, as when a save throws half-way.
    }
    EXPECT_EQ(ReadFileBytes(path), (std::vector<uint8_t>{1, 2, 3}));
    // The old bytes alone would not prove a full clean-up. The folder listing also shows that no
    // partly written file remains beside the old one.
    EXPECT_EQ(FolderEntries(m_folder.Path()), std::vector<std::string>{"keep.tif"});
}

TEST_F(ZeTIFFCodecTest, ReaderReportsTheImage)
{
    TiffSpec spec;
    // Unequal width and height, so that swapping the two in GetSize would be noticed.
    spec.width = 5;
    spec.height = 3;
    const std::string path = PathOf("report.tif");
    MakeTiff(path, spec);
    ZeTIFFReader reader;
    reader.Open(Z(path));
    EXPECT_TRUE(reader.IsOpen());
    int32_t width = 0;
    int32_t height = 0;
    reader.GetSize(width, height);
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 3);
    EXPECT_TRUE(reader.IsRGB());
    EXPECT_FALSE(reader.IsPalette());
    EXPECT_EQ(reader.GetBitsPerSample(), 8);
    EXPECT_EQ(reader.GetRowBufferSize(), 5 * 3 * 3);
    // The buffer takes the size that the reader reports, 45 bytes, and not the 15 that five RGB
    // pixels occupy.
    std::vector<uint8_t> row(static_cast<size_t>(reader.GetRowBufferSize()));
    reader.ReadRow(row.data());
    // Each call moves on to the next row without being told which. After the second call the
    // buffer holds row 1, whose first byte is 1 * 16 + 0 = 16.
    reader.ReadRow(row.data());
    EXPECT_EQ(row[0], 16);
    // An RGB image has no colour map, so asking for one is an error and not a default palette. The
    // temporary vector offers room for 256 entries and lives until the call returns or throws.
    ExpectZeFailure([&] { reader.GetPalette(std::vector<ZeColor>(256).data()); }, "Could not retrieve image palette.",
                    0);
    reader.Close();
    EXPECT_FALSE(reader.IsOpen());
}
