// Tests of the JPEG codec: agreement with libjpeg called directly, grey and truncated files, failures, embedded JPEGs.
#include "graphics/ZeBitmap.h"
#include "tests/graphics/ZeGraphicsTestSupport.h"
#include "tests/graphics/codecs/ZeCodecTestSupport.h"
#include "tests/io/ZeMemoryLimitSupport.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <limits>

using namespace ze::test;

namespace
{

// libjpeg called directly: samples per pixel (3 RGB, 1 grey, 4 CMYK) into a JPEG in memory.
std::vector<uint8_t> CompressDirectly(const std::vector<uint8_t>& samples, int width, int height, int components,
                                      J_COLOR_SPACE space, int quality, bool app1Only = false)
{
    // The error manager must be in place before jpeg_create_compress, which already reports
    // through it. jpeg_std_error's default handler prints a message and exits the process on a
    // fatal error, so callers must pass a valid combination of samples, components and colour
    // space.
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates this buffer and may replace it with a larger one while writing, so the
    // pointer and the size are final only after jpeg_finish_compress.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = space;
    // The defaults depend on in_color_space, so that is set first. They also reset the quality and
    // switch the JFIF header on, so both overrides have to come after this call.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // Without the JFIF header no APP0 segment is written, and the APP1 marker below directly
    // follows FF D8. The fourth byte of the file is then E1 instead of E0.
    if (app1Only)
        info.write_JFIF_header = FALSE;
    jpeg_start_compress(&info, TRUE);
    if (app1Only)
    {
        // sizeof counts the terminating zero, so the marker's payload is five bytes. It has to be
        // written after jpeg_start_compress and before the first scanline, because the frame and
        // scan headers go out with the first rows.
        const char exif[] = "Exif";
        jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif), sizeof(exif));
    }
    while (info.next_scanline < info.image_height)
    {
        // Rows are tightly packed, width * components bytes apart. The cast only satisfies
        // libjpeg's non-const row type; the compressor reads the samples and doesn't change them.
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + info.next_scanline * width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Destroying the compressor doesn't release the memory destination's buffer, so it can still
    // be copied here and then has to be freed with std::free.
    std::vector<uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// libjpeg called directly: the RGB samples of a JPEG.
std::vector<uint8_t> DecompressDirectly(const std::vector<uint8_t>& bytes)
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), bytes.size());
    jpeg_read_header(&info, TRUE);
    // jpeg_read_header picks a default output space, so the override comes after it and before
    // jpeg_start_decompress. Grey files are expanded to three equal samples this way, which keeps
    // the row size at width * 3 for them too.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // output_width and output_height are filled in by jpeg_start_decompress, so the buffer can't
    // be sized earlier.
    std::vector<uint8_t> samples(static_cast<size_t>(info.output_width) * info.output_height * 3);
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = samples.data() + static_cast<size_t>(info.output_scanline) * info.output_width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return samples;
}

// Gives tightly packed rows from top to bottom with alpha left out, the layout that
// CompressDirectly takes and DecompressDirectly returns, so results can be compared byte for byte.
std::vector<uint8_t> RGBOf(const ZeBitmap& bitmap)
{
    std::vector<uint8_t> samples;
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
        {
            const ZeColor c = bitmap.GetPixel(x, y);
            samples.insert(samples.end(), {c.r, c.g, c.b});
        }
    return samples;
}

// Relies on alpha being the top byte of each word. A bitmap without pixels passes, so callers
// check the size separately.
bool AllOpaque(const ZeBitmap& bitmap)
{
    for (uint32_t word : Words(bitmap))
        if ((word >> 24) != 255)
            return false;
    return true;
}

// The bitmap is passed by non-const reference because saving can change it: a palette bitmap comes
// out of SaveJPEG in true colour.
std::vector<uint8_t> JPEGCodecEncode(ZeBitmap& bitmap, double quality)
{
    ZeMemoryStream stream;
    bitmap.SaveJPEG(stream, quality);
    return BytesOf(stream);
}

ZeBitmap JPEGCodecDecode(const std::vector<uint8_t>& bytes)
{
    ZeMemoryStream stream = StreamOf(bytes);
    ZeBitmap bitmap;
    bitmap.LoadJPEG(stream);
    return bitmap;
}

} // namespace

// Comparing whole files means the codec must keep libjpeg's default settings as well as the
// quality: a different subsampling, table or header would change the bytes even if the picture
// looked the same.
TEST(ZeJPEGCodecTest, EncodingMatchesLibjpegFedWithRGBAtTheTruncatedQuality)
{
    struct Case
    {
        const char* name;
        double quality;
        int libjpegQuality;
    };
    // The quality is multiplied by 100 and cut, not rounded: 0.999 gives 99.9 and so 99, and 0.29
    // * 100 is 28.999999999999996 in double arithmetic and so 28.
    const Case cases[] = {{"0.85", 0.85, 85}, {"0.999", 0.999, 99}, {"0.8", 0.8, 80}, {"0.29", 0.29, 28}};
    ZeBitmap bitmap = MakePattern(37, 21, false); // alpha is dropped
    const std::vector<uint8_t> rgb = RGBOf(bitmap);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JPEGCodecEncode(bitmap, c.quality), CompressDirectly(rgb, 37, 21, 3, JCS_RGB, c.libjpegQuality));
    }
}

// Qualities outside 0..1 (a damaged setting, a computed NaN) still give a file: NaN and everything
// at or below 0 take libjpeg's lowest quality, everything from 1 up its highest.
TEST(ZeJPEGCodecTest, ImpossibleQualitiesAreHeldToLibjpegsRange)
{
    struct Case
    {
        const char* name;
        double quality;
        int libjpegQuality;
    };
    // Converting NaN, an infinity or 1e300 to int is undefined in C++, so the value has to be
    // limited while it is still a double. NaN needs care of its own because every ordered
    // comparison with it is false.
    const Case cases[] = {{"NaN", std::numeric_limits<double>::quiet_NaN(), 1},
                          {"-inf", -std::numeric_limits<double>::infinity(), 1},
                          {"-0.5", -0.5, 1},
                          {"0", 0.0, 1},
                          {"1", 1.0, 100},
                          {"2.5", 2.5, 100},
                          {"+inf", std::numeric_limits<double>::infinity(), 100},
                          {"1e300", 1e300, 100}};
    ZeBitmap bitmap = MakePattern(13, 9, false);
    const std::vector<uint8_t> rgb = RGBOf(bitmap);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JPEGCodecEncode(bitmap, c.quality), CompressDirectly(rgb, 13, 9, 3, JCS_RGB, c.libjpegQuality));
    }
}

TEST(ZeJPEGCodecTest, DecodingMatchesLibjpegAndIsOpaque)
{
    // 29 x 17 is no multiple of the 8 x 8 block in either direction, so the cropping of partly
    // used blocks at the right and bottom edges is covered.
    ZeBitmap pattern = MakePattern(29, 17, true);
    const std::vector<uint8_t> bytes = CompressDirectly(RGBOf(pattern), 29, 17, 3, JCS_RGB, 90);
    const ZeBitmap loaded = JPEGCodecDecode(bytes);
    ASSERT_EQ(loaded.GetWidth(), 29);
    ASSERT_EQ(loaded.GetHeight(), 17);
    // JPEG is lossy, so the result is compared with libjpeg's decoding of the same bytes and not
    // with the pattern. That makes exact equality a fair demand.
    EXPECT_EQ(RGBOf(loaded), DecompressDirectly(bytes));
    EXPECT_TRUE(AllOpaque(loaded));
}

TEST(ZeJPEGCodecTest, GreyFilesDecodeToEqualChannels)
{
    std::vector<uint8_t> grey;
    // The 128 samples run from 0 to 127 * 2 = 254, so none wraps around in the cast.
    for (int i = 0; i < 16 * 8; ++i)
        grey.push_back(static_cast<uint8_t>(i * 2));
    const std::vector<uint8_t> bytes = CompressDirectly(grey, 16, 8, 1, JCS_GRAYSCALE, 95);
    const ZeBitmap loaded = JPEGCodecDecode(bytes);
    ASSERT_EQ(loaded.GetWidth(), 16);
    EXPECT_EQ(RGBOf(loaded), DecompressDirectly(bytes));
    for (uint32_t word : Words(loaded))
    {
        const ZeColor c = ZeColor::FromUInt32(word);
        EXPECT_EQ(c.r, c.g);
        EXPECT_EQ(c.g, c.b);
        EXPECT_EQ(c.a, 255);
    }
}

TEST(ZeJPEGCodecTest, TruncatedFilesLoadWithoutError)
{
    ZeBitmap pattern = MakePattern(64, 64, true);
    const std::vector<uint8_t> bytes = JPEGCodecEncode(pattern, 0.9);
    // The cuts are at half, at three quarters, and two bytes before the end, which removes just
    // the end marker FF D9. libjpeg treats the missing data as a warning and supplies an end
    // marker of its own, so the declared size survives.
    for (size_t cut : {bytes.size() / 2, bytes.size() - 2, bytes.size() * 3 / 4})
    {
        SCOPED_TRACE(cut);
        const ZeBitmap loaded =
            JPEGCodecDecode(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
        EXPECT_EQ(loaded.GetWidth(), 64);
        EXPECT_EQ(loaded.GetHeight(), 64);
        EXPECT_TRUE(AllOpaque(loaded));
    }
}

TEST(ZeJPEGCodecTest, LibraryFailuresCarryLibjpegsMessage)
{
    ExpectZeFailure([] { JPEGCodecDecode({}); }, "Error loading JPEG file - Empty input file", 0);
    // libjpeg puts the first two bytes into its message: 'n' is 0x6e and 'o' is 0x6f.
    ExpectZeFailure(
        [] {
            JPEGCodecDecode({'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'});
        },
        "Error loading JPEG file - Not a JPEG file: starts with 0x6e 0x6f", 0);
    // Cut inside the header: the fake end marker arrives where a table was expected.
    ZeBitmap pattern = MakePattern(8, 8, true);
    const std::vector<uint8_t> bytes = JPEGCodecEncode(pattern, 0.5);
    // Each cut may load or fail, and both are accepted. What is checked is that a failure arrives
    // as a ZeException with the codec's prefix; another exception type would escape the catch and
    // fail the test.
    for (size_t cut = 1; cut < 100; ++cut)
    {
        ZeBitmap bitmap;
        ZeMemoryStream stream = StreamOf(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
        try
        {
            bitmap.LoadJPEG(stream);
        }
        catch (const ZeException& e)
        {
            // rfind with position 0 can match only at the start of the string, so this is a
            // "starts with" test.
            EXPECT_EQ(e.GetMessage().ToUTF8().rfind("Error loading JPEG file - ", 0), 0u) << cut;
        }
    }
    // CMYK files are refused with libjpeg's own words.
    const std::vector<uint8_t> cmyk = CompressDirectly(std::vector<uint8_t>(8 * 8 * 4, 100), 8, 8, 4, JCS_CMYK, 90);
    // libjpeg can write CMYK samples but has no conversion from CMYK to RGB, so the refusal comes
    // while decoding a well-formed file.
    ExpectZeFailure([&] { JPEGCodecDecode(cmyk); }, "Error loading JPEG file - Unsupported color conversion request",
                    0);
    // The encoder's failures have the same wording.
    ZeBitmap empty;
    ZeMemoryStream sink;
    try
    {
        empty.SaveJPEG(sink, 0.8);
        ADD_FAILURE() << "an empty image was encoded";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8().rfind("Error loading JPEG file - ", 0), 0u);
    }
}

TEST(ZeJPEGCodecTest, StreamFailuresPassThroughUnchanged)
{
    ZeBitmap pattern = MakePattern(64, 64, true);
    ZeBrokenStream writing({}, 100);
    // Code 42 and the plain text show that the stream's own exception arrives. Failures reported
    // by libjpeg carry code 0 and a prefix, so wrapping this one would lose its cause.
    ExpectZeFailure([&] { pattern.SaveJPEG(writing, 0.9); }, "stream broke", 42);
    const std::vector<uint8_t> bytes = JPEGCodecEncode(pattern, 0.9);
    ZeBrokenStream reading(bytes, 10);
    ZeBitmap bitmap;
    ExpectZeFailure([&] { bitmap.LoadJPEG(reading); }, "stream broke", 42);
}

TEST(ZeJPEGCodecTest, SavingAPaletteBitmapLeavesItInTrueColour)
{
    ZeBitmap bitmap = MakePaletteBitmap(5, 5, 0);
    // The colour is taken before saving because the conversion replaces the palette indexes.
    // ToUInt32 includes alpha, so the later comparison covers that as well.
    const ZeColor first = bitmap.GetPixel(1, 1);
    JPEGCodecEncode(bitmap, 0.8);
    EXPECT_FALSE(bitmap.IsPaletteMode());
    EXPECT_EQ(bitmap.GetPixel(1, 1).ToUInt32(), first.ToUInt32());
}

TEST(ZeJPEGCodecTest, EmbeddedJPEGsAreFoundByTheirAPP1Marker)
{
    ZeBitmap pattern = MakePattern(16, 16, true);
    const std::vector<uint8_t> exif = CompressDirectly(RGBOf(pattern), 16, 16, 3, JCS_RGB, 90, true);
    // Bytes 0 and 1 are FF D8, byte 2 is FF and byte 3 is the kind of the first marker. The search
    // depends on E1 here, so a wrong test image stops the test at once.
    ASSERT_EQ(exif[3], 0xE1);
    // Decoys first: FF D8 followed by FF and another marker, and FF D8 followed by data.
    std::vector<uint8_t> container = {'R', 'I', 'F', 'F', 0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0xFF, 0xD8, 0x12, 0x34};
    // The real image starts at offset 13, right after the decoys. The search has to carry on after
    // each false match and hand the decoder a stream placed at the image's own FF D8.
    container.insert(container.end(), exif.begin(), exif.end());
    ZeMemoryStream stream = StreamOf(container);
    ZeBitmap bitmap;
    bitmap.LoadEmbeddedJPEG(stream);
    EXPECT_EQ(RGBOf(bitmap), DecompressDirectly(exif));

    // A complete, valid JPEG is still not found when its first marker is APP0, since the search
    // goes by APP1.
    const std::vector<uint8_t> jfif = CompressDirectly(RGBOf(pattern), 16, 16, 3, JCS_RGB, 90);
    ASSERT_EQ(jfif[3], 0xE0);
    ZeMemoryStream plain = StreamOf(jfif);
    ExpectZeFailure([&] { bitmap.LoadEmbeddedJPEG(plain); }, "The file doesn't contain any images.", 0);
}

// A small JPEG whose frame header declares width x height instead of its own size.
std::vector<uint8_t> WithDeclaredSize(std::vector<uint8_t> bytes, int32_t width, int32_t height)
{
    // The frame header is FF C0, two length bytes, one precision byte, then height and width with
    // the high byte first. So height is at i + 5 and width at i + 7: 20000 is 0x4E20 and is stored
    // as 4E 20. The first FF C0 pair is taken, and the loop bound keeps i + 8 inside the vector.
    for (size_t i = 0; i + 9 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0)
        {
            bytes[i + 5] = static_cast<uint8_t>(height >> 8);
            bytes[i + 6] = static_cast<uint8_t>(height);
            bytes[i + 7] = static_cast<uint8_t>(width >> 8);
            bytes[i + 8] = static_cast<uint8_t>(width);
            return bytes;
        }
    ADD_FAILURE() << "no frame header";
    return bytes;
}

TEST(ZeJPEGCodecTest, ADeclaredSizeTheDataCannotHoldIsRefusedBeforeAllocating)
{
    // A few hundred bytes declaring 20000 x 20000 pixels (1.6 GB as a bitmap): every 8 x 8 block
    // takes at least a bit, so 6 MB of data would be needed at least.
    ZeBitmap pattern = MakePattern(16, 16, true);
    const std::vector<uint8_t> huge = WithDeclaredSize(JPEGCodecEncode(pattern, 0.9), 20000, 20000);
    // Code 256 and the missing libjpeg prefix tell this refusal apart from the failures that
    // libjpeg itself reports.
    ExpectZeFailure([&] { JPEGCodecDecode(huge); },
                    "Invalid file contents. The JPEG data is too short for the image's size.", 256);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // In this style the child process runs the test binary again instead of going on from a fork,
    // so huge is built anew in the child before the limited call.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // 64LL << 20 is 67108864 bytes, far below the 1.6 GB that the declared bitmap would take, so
    // allocating before the check can't go unnoticed.
    EXPECT_EXIT(ExitUnderMemoryLimit([&] { JPEGCodecDecode(huge); }, 64LL << 20), testing::ExitedWithCode(0), "");
#endif
    // A declared size the data can hold still decodes (what the data lacks stays grey).
    const ZeBitmap wide = JPEGCodecDecode(WithDeclaredSize(JPEGCodecEncode(pattern, 0.9), 64, 64));
    EXPECT_EQ(wide.GetWidth(), 64);
}
