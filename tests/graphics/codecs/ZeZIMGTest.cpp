// Tests of the ZIMG container: the header bytes, the choice between its three forms, alpha planes and damaged files.
#include "ZeCodecTestSupport.h"
#include "graphics/ZeBitmap.h"
#include "graphics/codecs/ZeZIMGSettings.h"
#include "io/ZeMemoryStream.h"
#include "tests/graphics/ZeGraphicsTestSupport.h"
#include "tests/support/ZeTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace ze::test;

namespace
{

// Assembles four bytes, lowest first, whatever the host's byte order. Widening each to uint32_t
// before the shift keeps the top byte from overflowing a signed int, so FF FF FF FF comes out as
// -1. Nothing checks the range: offset + 4 must not pass the end of bytes.
int32_t Field(const std::vector<uint8_t>& bytes, size_t offset)
{
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
                                static_cast<uint32_t>(bytes[offset + 2]) << 16 |
                                static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

// Counterpart of Field: overwrites four bytes in place and does not grow the vector, so the file
// must already reach offset + 4. The cast to unsigned lets negative values such as -5 split into
// their two's complement bytes.
void SetField(std::vector<uint8_t>& bytes, size_t offset, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

std::vector<uint8_t> Inflate(const uint8_t* data, size_t size, size_t expected)
{
    // One spare byte exposes data that is too long. A stream one byte longer than expected still
    // gives Z_OK but leaves expected + 1 bytes, which the caller's size check catches; a longer
    // one gives Z_BUF_ERROR.
    std::vector<uint8_t> out(expected + 1);
    uLongf length = static_cast<uLongf>(out.size());
    // uncompress reads the capacity from length and replaces it with the number of bytes written,
    // which the resize below relies on. An ASSERT would not compile here, because the function
    // returns a value.
    EXPECT_EQ(uncompress(out.data(), &length, data, static_cast<uLong>(size)), Z_OK);
    out.resize(length);
    return out;
}

std::vector<uint8_t> ZIMGSaveToBytes(ZeBitmap& bitmap, const ZeZIMGSettings& settings = {})
{
    // The bitmap comes in non-const because saving can change it: one in palette mode is true
    // colour afterwards.
    ZeMemoryStream stream;
    bitmap.SaveZIMG(stream, settings);
    return BytesOf(stream);
}

ZeBitmap ZIMGLoadFromBytes(const std::vector<uint8_t>& bytes)
{
    ZeBitmap bitmap;
    bitmap.LoadZIMGFromMemory(bytes.data(), static_cast<int64_t>(bytes.size()));
    return bitmap;
}

// A deterministic noise: colours that neither zlib nor JPEG compress well, so that JPEG wins
// clearly over raw pixels for large images.
uint32_t ZIMGNoise(uint32_t i)
{
    // Unsigned arithmetic wraps modulo 2^32, so an index gives the same value on each run. Index 0
    // maps to 0, which leaves pixel (0, 0) without noise.
    i ^= i >> 13;
    i *= 0x5BD1E995u;
    i ^= i >> 15;
    return i;
}

// width x height pixels of smooth colours with a little noise, alpha from alphaOf(x, y).
template <class AlphaOf> ZeBitmap MakeImage(int32_t width, int32_t height, AlphaOf alphaOf)
{
    ZeBitmap bitmap(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            // Three separate 6-bit fields of n serve red, green and blue, so each channel gets its
            // own 0 to 63 on top of its ramp.
            const uint32_t n = ZIMGNoise(static_cast<uint32_t>(y * width + x));
            // The cast wraps instead of saturating: x = 250 with a noise of 10 gives 4.
            const auto r = static_cast<uint8_t>(x + (n & 63));
            const auto g = static_cast<uint8_t>(y + ((n >> 8) & 63));
            const auto b = static_cast<uint8_t>(x + y + ((n >> 16) & 63));
            bitmap.GetRow(y)[x] = ZeColor::FromRGBA(r, g, b, alphaOf(x, y)).ToUInt32();
        }
    return bitmap;
}

ZeBitmap ZIMGOpaque(int32_t width, int32_t height)
{
    return MakeImage(width, height, [](int32_t, int32_t) { return uint8_t{255}; });
}

} // namespace

TEST(ZeZIMGTest, RawFormHeaderAndPayload)
{
    ZeBitmap bitmap = MakeBitmap(3, 2, {0x00000000, 0x80112233, 0xFF445566, 0x01020304, 0xFEFFFFFF, 0x7F000000});
    const std::vector<uint32_t> pixels = Words(bitmap);
    const std::vector<uint8_t> bytes = ZIMGSaveToBytes(bitmap);
    // ASSERT ends the test here, since the reads below would otherwise leave the vector and
    // bytes.size() - 36 would wrap.
    ASSERT_GE(bytes.size(), 36u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "ZIMG");
    EXPECT_EQ(Field(bytes, 4), 3);
    EXPECT_EQ(Field(bytes, 8), 2);
    EXPECT_EQ(Field(bytes, 12), 0);
    EXPECT_EQ(Field(bytes, 16), 0);
    // In the raw form the colour size covers the whole payload behind the 36-byte header, and the
    // alpha size stays 0 because alpha travels inside the pixels.
    EXPECT_EQ(Field(bytes, 20), static_cast<int32_t>(bytes.size() - 36));
    EXPECT_EQ(Field(bytes, 24), 0);
    EXPECT_EQ(Field(bytes, 28), -1);
    EXPECT_EQ(Field(bytes, 32), -1);
    // zlib at level 9 (header 78 DA) of the B, G, R, A bytes.
    EXPECT_EQ(bytes[36], 0x78);
    EXPECT_EQ(bytes[37], 0xDA);
    const std::vector<uint8_t> plain = Inflate(bytes.data() + 36, bytes.size() - 36, 24);
    ASSERT_EQ(plain.size(), 24u);
    // Comparing memory directly needs a little-endian host, where a word 0xAARRGGBB lies as B, G,
    // R, A.
    EXPECT_EQ(std::memcmp(plain.data(), pixels.data(), 24), 0);

    // The raw form keeps alpha exactly: 0xFEFFFFFF returns with 254, which the alpha plane of the
    // JPEG form would have raised to 255.
    EXPECT_EQ(Words(ZIMGLoadFromBytes(bytes)), pixels);
}

TEST(ZeZIMGTest, TheFormFollowsTheSettingsAndTheImage)
{
    ZeZIMGSettings noRule;
    noRule.smallImageRule = false;
    ZeZIMGSettings lossless;
    lossless.forceLossless = true;
    struct Case
    {
        const char* name;
        int32_t width;
        int32_t height;
        ZeZIMGSettings settings;
        int32_t type;
    };
    // The strip shows that the small-image rule is not a plain pixel count: 10 x 200 has 2000
    // pixels and becomes a JPEG, while 100 x 100 has 10000 and stays raw.
    const Case cases[] = {
        {"opaque 300 x 300", 300, 300, {}, 1},
        {"opaque 100 x 100, small-image rule", 100, 100, {}, 0},
        {"opaque 100 x 100, no small-image rule", 100, 100, noRule, 1},
        {"opaque 10 x 200 strip", 10, 200, {}, 1},
        {"opaque 300 x 300, lossless", 300, 300, lossless, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeBitmap bitmap = ZIMGOpaque(c.width, c.height);
        const std::vector<uint8_t> bytes = ZIMGSaveToBytes(bitmap, c.settings);
        EXPECT_EQ(Field(bytes, 16), c.type);
        if (c.type == 1)
        {
            // A JPEG without an alpha plane leaves the colour size at 0, so a reader cannot take
            // the payload's length from this field.
            EXPECT_EQ(Field(bytes, 20), 0);
            EXPECT_EQ(bytes[36], 0xFF); // the JPEG follows the header
            EXPECT_EQ(bytes[37], 0xD8);
        }
        const ZeBitmap loaded = ZIMGLoadFromBytes(bytes);
        EXPECT_EQ(loaded.GetWidth(), c.width);
        EXPECT_EQ(loaded.GetHeight(), c.height);
        // Pixels are compared for the raw form alone, because JPEG changes the colours slightly.
        if (c.type == 0)
        {
            EXPECT_EQ(Words(loaded), Words(bitmap));
        }
    }
}

TEST(ZeZIMGTest, OneTranslucentPixelIsNeverJPEGOnly)
{
    for (const int32_t side : {100, 300})
    {
        SCOPED_TRACE(side);
        ZeBitmap bitmap = ZIMGOpaque(side, side);
        // 249 is the highest alpha that still counts as translucent; 250 and above would be stored
        // as 255. The unsigned suffix matters, since 249 << 24 does not fit a signed int.
        bitmap.GetRow(5)[7] = (bitmap.GetRow(5)[7] & 0x00FFFFFF) | 249u << 24;
        const std::vector<uint8_t> bytes = ZIMGSaveToBytes(bitmap);
        const int32_t type = Field(bytes, 16);
        ASSERT_TRUE(type == 0 || type == 2) << type;
        const ZeBitmap loaded = ZIMGLoadFromBytes(bytes);
        // The raw form returns 249 as it was, while the alpha plane clears the low three bits: 249
        // & 0xF8 = 248.
        EXPECT_EQ(loaded.GetPixel(7, 5).a, type == 2 ? 248 : 249);
        EXPECT_EQ(loaded.GetPixel(8, 5).a, 255);
    }
}

TEST(ZeZIMGTest, JPEGWithAlphaPlaneQuantisesAndRestoresTheAlpha)
{
    // Noisy colours make raw pixels large; the alpha ramps over 0..255 with a band of 250..254.
    ZeBitmap bitmap =
        MakeImage(300, 300,
                  [](int32_t x, int32_t y)
                  { return y < 10 ? static_cast<uint8_t>(250 + x % 5) : static_cast<uint8_t>((x + y) & 0xFF); });
    const std::vector<uint8_t> bytes = ZIMGSaveToBytes(bitmap);
    ASSERT_EQ(Field(bytes, 16), 2);
    const int32_t colorSize = Field(bytes, 20);
    const int32_t alphaSize = Field(bytes, 24);
    // Header, JPEG and alpha plane lie end to end with nothing behind them, so the alpha data
    // starts at 36 + colorSize.
    EXPECT_EQ(static_cast<size_t>(36 + colorSize + alphaSize), bytes.size());
    EXPECT_EQ(bytes[36], 0xFF);

    const ZeBitmap loaded = ZIMGLoadFromBytes(bytes);
    for (int32_t y = 0; y < 300; ++y)
        for (int32_t x = 0; x < 300; ++x)
        {
            const uint8_t alpha = bitmap.GetPixel(x, y).a;
            // Nearly opaque values are raised before the low bits are dropped. Masking alone would
            // turn 255 into 248 and make solid pixels slightly transparent.
            const uint8_t expected = alpha >= 250 ? 255 : static_cast<uint8_t>(alpha & 0xF8);
            ASSERT_EQ(loaded.GetPixel(x, y).a, expected) << x << ", " << y;
        }
}

TEST(ZeZIMGTest, StripOfIdenticalFramesDeltaCodesToAll128)
{
    // Eight 64 x 64 frames with the same alpha; frame rows 0 in the settings means the width.
    ZeBitmap strip =
        MakeImage(64, 512, [](int32_t x, int32_t y) { return static_cast<uint8_t>((x * 4 + y % 64) & 0xFF); });
    const std::vector<uint8_t> bytes = ZIMGSaveToBytes(strip);
    ASSERT_EQ(Field(bytes, 16), 2);
    // The header holds the resolved frame height, 64, not the 0 from the settings, so a reader
    // needs no knowledge of that default.
    EXPECT_EQ(Field(bytes, 12), 64);
    const int32_t colorSize = Field(bytes, 20);
    const std::vector<uint8_t> plane =
        Inflate(bytes.data() + 36 + colorSize, static_cast<size_t>(Field(bytes, 24)), 64 * 512);
    ASSERT_EQ(plane.size(), 64u * 512u);
    // Index 4096 is the first byte of the second frame. From there each byte is the difference
    // from the frame before, offset by 128, so equal frames give 128 throughout. The first frame
    // holds plain quantised values without the offset.
    for (size_t k = 64 * 64; k < plane.size(); ++k)
        ASSERT_EQ(plane[k], 128) << k;
    EXPECT_EQ(plane[1], 0); // alpha 4 quantised with shift 3

    const ZeBitmap loaded = ZIMGLoadFromBytes(bytes);
    // 37 shares no factor with 64, so the sampled rows fall on different rows within their frames
    // and also reach the later frames, whose alpha must be summed up from the differences.
    for (int32_t y = 0; y < 512; y += 37)
        for (int32_t x = 0; x < 64; x += 5)
        {
            const uint8_t alpha = strip.GetPixel(x, y).a;
            ASSERT_EQ(loaded.GetPixel(x, y).a, alpha >= 250 ? 255 : (alpha & 0xF8)) << x << ", " << y;
        }
}

TEST(ZeZIMGTest, AlphaPlaneQuantisation)
{
    const std::vector<uint8_t> alphas = {0, 7, 8, 100, 249, 250, 254, 255};
    struct Case
    {
        int32_t shift;
        std::vector<uint8_t> expected;
    };
    // Shift 0 stores alpha untouched, 250 and 254 included. Any other shift listed here raises 250
    // and above to 255 and clears that many low bits: 100 becomes 96 with shift 3 but stays 100
    // with shift 1.
    const Case cases[] = {
        {0, alphas},
        {3, {0, 0, 8, 96, 248, 255, 255, 255}},
        {1, {0, 6, 8, 100, 248, 255, 255, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shift);
        ZeBitmap bitmap(8, 1);
        for (int i = 0; i < 8; ++i)
            bitmap.GetPixels()[i] = static_cast<uint32_t>(alphas[i]) << 24 | 0x123456;
        ZeMemoryStream stream;
        bitmap.WriteAlphaPlane(stream, c.shift);
        EXPECT_EQ(BytesOf(stream), c.expected);

        ZeBitmap target(8, 1);
        // Writing leaves the position at the end of the plane, so without this the read would find
        // no bytes.
        stream.Seek(0, ZeSeekOrigin::Begin);
        target.ReadAlphaPlane(stream);
        // Reading needs no shift, because the low bits were cleared and not shifted out. It also
        // replaces the colour with white: alpha 100 written with shift 3 comes back as 0x60FFFFFF.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(target.GetPixels()[i], static_cast<uint32_t>(c.expected[i]) << 24 | 0xFFFFFF);
    }
    // A short plane is a read error; a palette-mode bitmap becomes true colour first.
    ZeBitmap palette = MakePaletteBitmap(4, 4, 255);
    ZeMemoryStream shortPlane = StreamOf(std::vector<uint8_t>(15, 9));
    ExpectZeFailure([&] { palette.ReadAlphaPlane(shortPlane); }, "Could not read the required data from stream.", 256);
    // The 4 x 4 bitmap needs 16 bytes and got 15, yet its conversion stands: it happens before the
    // read that fails.
    EXPECT_FALSE(palette.IsPaletteMode());
}

TEST(ZeZIMGTest, SavingAPaletteBitmapLeavesItTrueColour)
{
    ZeBitmap palette = MakePaletteBitmap(5, 3, 200);
    const std::vector<uint8_t> bytes = ZIMGSaveToBytes(palette);
    EXPECT_FALSE(palette.IsPaletteMode());
    // Words(palette) is taken after the save, so both sides are true-colour pixels.
    EXPECT_EQ(Words(ZIMGLoadFromBytes(bytes)), Words(palette));
}

TEST(ZeZIMGTest, ReadZIMGSizeReadsOnlyTheHeader)
{
    ZeBitmap bitmap = ZIMGOpaque(40, 30);
    std::vector<uint8_t> bytes = ZIMGSaveToBytes(bitmap);
    // With the payload cut off, a read past the header would fail instead of passing unnoticed.
    bytes.resize(36);
    ZeBitmap sized(5, 5);
    ZeMemoryStream stream = StreamOf(bytes);
    sized.ReadZIMGSize(stream);
    EXPECT_EQ(sized.GetWidth(), 40);
    EXPECT_EQ(sized.GetHeight(), 30);
    EXPECT_EQ(stream.GetPosition(), 36);
    // The old 5 x 5 pixels are dropped and none are allocated for the new size. Code that calls
    // ReadZIMGSize may use the dimensions but must not touch the pixels.
    EXPECT_EQ(sized.GetPixels(), nullptr);
}

TEST(ZeZIMGTest, DamagedHeadersAreRefused)
{
    ZeBitmap bitmap = MakeBitmap(2, 2, {0x10203040, 0x50607080, 0x90A0B0C0, 0xD0E0F000});
    const std::vector<uint8_t> good = ZIMGSaveToBytes(bitmap);
    struct Case
    {
        const char* name;
        size_t offset;
        int32_t value;
        const char* message;
    };
    // 0x474D495A is "ZIMG" read lowest byte first, so adding 1 changes just the first letter. The
    // values 262145 lie one above the largest side.
    const Case cases[] = {
        {"magic", 0, 0x474D495A + 1, "ZIMG file is corrupt."},
        {"width 262145", 4, 262145, "ZIMG file is corrupt."},
        {"negative width", 4, -1, "ZIMG file is corrupt."},
        {"height 262145", 8, 262145, "ZIMG file is corrupt."},
        {"negative height", 8, -2, "ZIMG file is corrupt."},
        {"too many pixels for one bitmap", 4, 262144, "ZIMG file is corrupt."},
        {"type 3", 16, 3, "Unknown ZIMG file type. Please update the software."},
        {"negative type", 16, -1, "Unknown ZIMG file type. Please update the software."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        SetField(bytes, c.offset, c.value);
        // This case needs both sides patched, giving 2^36 pixels. It is picked out by its name, so
        // renaming the table entry means changing this string too.
        if (std::string(c.name) == "too many pixels for one bitmap")
            SetField(bytes, 8, 262144);
        ExpectZeFailure([&] { ZIMGLoadFromBytes(bytes); }, c.message, 0);
        ZeBitmap sized;
        ZeMemoryStream stream = StreamOf(bytes);
        // The two type cases are left out here: this test does not require ReadZIMGSize to refuse
        // an unknown type.
        if (c.offset != 16)
            ExpectZeFailure([&] { sized.ReadZIMGSize(stream); }, c.message, 0);
    }
    // 35 bytes is one short of a header, so the failure is the stream's read error and not the
    // codec's complaint about corrupt content.
    ExpectZeFailure([&] { ZIMGLoadFromBytes(std::vector<uint8_t>(good.begin(), good.begin() + 35)); },
                    "Could not read the required data from stream.", 256);
}

TEST(ZeZIMGTest, HugeDeclaredSizesFailBeforeAllocating)
{
    // A raw-form header of 23000 x 23000 pixels followed by some dozens of deflated bytes: far too
    // few for that many pixels at deflate's best ratio, so the decoder fails at once.
    ZeBitmap small = MakeBitmap(2, 2, {0, 0, 0, 0});
    std::vector<uint8_t> bytes = ZIMGSaveToBytes(small);
    // 23000 x 23000 pixels of four bytes are 2,116,000,000 bytes, still below 2^31, so the size
    // does not overflow an int32_t. Deflate shrinks at most about 1032 to 1, so some 2 MB of input
    // would be needed.
    SetField(bytes, 4, 23000);
    SetField(bytes, 8, 23000);
    SetField(bytes, 16, 0);
    ExpectZeFailure([&] { ZIMGLoadFromBytes(bytes); }, "ZIMG file is corrupt.", 0);
}

TEST(ZeZIMGTest, AJPEGWithAlphaFileDeclaringAHugeSizeFailsBeforeAllocating)
{
    // The header and the JPEG inside both declare 20000 x 20000 pixels; the alpha plane of a few
    // dozen bytes cannot inflate to 400 million, so nothing is decoded.
    ZeBitmap bitmap = MakeImage(300, 300, [](int32_t x, int32_t y) { return static_cast<uint8_t>(x ^ y); });
    std::vector<uint8_t> bytes = ZIMGSaveToBytes(bitmap);
    ASSERT_EQ(Field(bytes, 16), 2);
    // The header and the JPEG must be patched alike. A mismatch between them is refused with the
    // same message, and the test would then pass without reaching the check on the alpha plane.
    SetField(bytes, 4, 20000);
    SetField(bytes, 8, 20000);
    // Looks for the JPEG's baseline frame marker FF C0. Behind it come two bytes of length and one
    // of precision, then the height at i + 5 and the width at i + 7; the loop bound keeps those
    // writes inside the file.
    for (size_t i = 28; i + 9 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0)
        {
            for (size_t k : {i + 5, i + 7})
            {
                // JPEG stores the high byte first, unlike the header: 20000 is 0x4E20, written as
                // 4E 20.
                bytes[k] = 20000 >> 8;
                bytes[k + 1] = 20000 & 0xFF;
            }
            break;
        }
    ExpectZeFailure([&] { ZIMGLoadFromBytes(bytes); }, "ZIMG file is corrupt.", 0);
}

TEST(ZeZIMGTest, DamagedJPEGWithAlphaFilesAreRefused)
{
    ZeBitmap bitmap = MakeImage(300, 300, [](int32_t x, int32_t y) { return static_cast<uint8_t>(x ^ y); });
    const std::vector<uint8_t> good = ZIMGSaveToBytes(bitmap);
    ASSERT_EQ(Field(good, 16), 2);
    struct Case
    {
        const char* name;
        size_t offset;
        int32_t value;
    };
    const Case cases[] = {
        {"negative colour size", 20, -5},
        {"negative alpha size", 24, -5},
        {"negative frame rows", 12, -1},
        {"size differs from the JPEG", 4, 299},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        SetField(bytes, c.offset, c.value);
        ExpectZeFailure([&] { ZIMGLoadFromBytes(bytes); }, "ZIMG file is corrupt.", 0);
    }
    // A colour size that runs into the alpha data fails; an alpha size beyond the file only
    // widens the window, and the plane inside it is still whole.
    std::vector<uint8_t> longColours = good;
    // The alpha data is located by the colour size, so this moves its start 1000 bytes too far and
    // the plane no longer begins with its zlib header.
    SetField(longColours, 20, Field(good, 20) + 1000);
    EXPECT_THROW(ZIMGLoadFromBytes(longColours), ZeException);
    std::vector<uint8_t> longAlpha = good;
    SetField(longAlpha, 24, Field(good, 24) + 1000);
    EXPECT_EQ(Words(ZIMGLoadFromBytes(longAlpha)), Words(ZIMGLoadFromBytes(good)));
}

TEST(ZeZIMGTest, EveryTruncationFailsCleanly)
{
    ZeBitmap raw = MakeBitmap(3, 3, std::vector<uint32_t>(9, 0x80FF0000));
    ZeBitmap split = MakeImage(260, 16, [](int32_t x, int32_t) { return static_cast<uint8_t>(x); });
    for (ZeBitmap* bitmap : {&raw, &split})
    {
        const std::vector<uint8_t> bytes = ZIMGSaveToBytes(*bitmap);
        SCOPED_TRACE(Field(bytes, 16));
        // Each length up to 64 is tried, which covers a cut at each header byte; after that steps
        // of 7 keep the number of loads down.
        for (size_t length = 0; length < bytes.size(); length += (length < 64 ? 1 : 7))
        {
            SCOPED_TRACE(length);
            // Nothing checks the end of the zlib data: a file cut in its last bytes may still hold every pixel.
            try
            {
                const ZeBitmap loaded = ZIMGLoadFromBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + length));
                // A load may succeed only when at most 8 bytes are missing, and then it must give
                // the same pixels as the whole file. Exceptions other than ZeException are not
                // caught below and fail the test.
                EXPECT_GE(length + 8, bytes.size());
                EXPECT_EQ(Words(loaded), Words(ZIMGLoadFromBytes(bytes)));
            }
            catch (const ZeException&)
            {
            }
        }
    }
}

TEST(ZeZIMGTest, FileRoundTripAndStreamFailures)
{
    ZeTestTempFolder folder;
    const std::string path = folder.Path() + "/image.zimg";
    ZeBitmap bitmap = MakeImage(20, 20, [](int32_t x, int32_t) { return static_cast<uint8_t>(x * 10); });
    bitmap.SaveZIMGFile(ZeString::FromUTF8(path), ZeZIMGSettings{});
    ZeBitmap loaded;
    loaded.LoadZIMGFile(ZeString::FromUTF8(path));
    // Exact equality implies the raw form. In an alpha plane the value 10 at x = 1 would have come
    // back as 8.
    EXPECT_EQ(Words(loaded), Words(bitmap));
    ZeBitmap sized;
    sized.ReadZIMGFileSize(ZeString::FromUTF8(path));
    EXPECT_EQ(sized.GetWidth(), 20);

    // The stream's failures pass through unchanged.
    ZeBrokenStream broken({}, 100);
    ExpectZeFailure([&] { bitmap.SaveZIMG(broken, ZeZIMGSettings{}); }, "stream broke", 42);
    ZeBrokenStream brokenRead(ReadFileBytes(path), 50);
    ExpectZeFailure([&] { loaded.LoadZIMG(brokenRead); }, "stream broke", 42);
}
