// Tests of the TGA codec: the written bytes, every depth raw and run-length encoded, colour maps, damaged files.
#include "graphics/ZeBitmap.h"
#include "io/ZeZLIBStream.h"
#include "tests/graphics/ZeGraphicsTestSupport.h"
#include "tests/graphics/codecs/ZeCodecTestSupport.h"
#include "tests/support/ZeTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <new>
#include <sys/resource.h>

using namespace ze::test;

namespace
{

// Header fields in file order, so tests can fill them positionally: {0, 0, 10, 0, 0, 5, 1, 24, 32}
// is a run-length encoded image of 5 x 1 pixels at 24 bits. The defaults describe an uncompressed
// true-colour image without a colour map. Inserting or reordering a member silently shifts the
// meaning of every such brace list below.
struct TgaHeader
{
    uint8_t idLength = 0;
    uint8_t mapType = 0;
    // The tests use 1 for colour-mapped, 2 for true-colour and 3 for grey pixels; adding 8 gives
    // the run-length encoded form, so 9, 10 and 11.
    uint8_t imageType = 2;
    uint16_t mapLength = 0;
    uint8_t mapBits = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t depth = 32;
    // Bit 5 (value 32) says that the first row in the file is the top one. With 0 the rows are
    // stored bottom-up and the decoder has to flip them.
    uint8_t descriptor = 32;

    // Serialises the fields to the 18 bytes of a TGA header, with 16-bit values low byte first: a
    // width of 300 becomes 0x2C, 1. The fixed zeros are the index of the first colour map entry
    // and the x and y origin, which these tests never vary.
    std::vector<uint8_t> Bytes() const
    {
        return {idLength,
                mapType,
                imageType,
                0,
                0,
                static_cast<uint8_t>(mapLength),
                static_cast<uint8_t>(mapLength >> 8),
                mapBits,
                0,
                0,
                0,
                0,
                static_cast<uint8_t>(width),
                static_cast<uint8_t>(width >> 8),
                static_cast<uint8_t>(height),
                static_cast<uint8_t>(height >> 8),
                depth,
                descriptor};
    }
};

// The first argument is taken by value and extended, so the caller's vector stays as it was. That
// lets one header be joined with several bodies, and calls be nested to append more than two
// parts.
std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Decodes from memory and lets a ZeException pass through to the caller, which the failure tests
// depend on. With expand set, a colour-mapped image comes back as true colour; otherwise it keeps
// its indices and palette.
ZeBitmap TGACodecDecode(const std::vector<uint8_t>& bytes, bool expand = false)
{
    ZeBitmap bitmap;
    bitmap.LoadTGAFromMemory(bytes.data(), static_cast<int64_t>(bytes.size()), expand);
    return bitmap;
}

// Saves to a memory stream and returns the bytes written, so tests can compare them one by one or
// feed them back to TGACodecDecode.
std::vector<uint8_t> TGACodecEncode(ZeBitmap& bitmap)
{
    ZeMemoryStream stream;
    bitmap.SaveTGA(stream);
    return BytesOf(stream);
}

} // namespace

TEST(ZeTGACodecTest, SavedBytesAreTheHeaderThenThePixelsAsHeld)
{
    // Two different pixels show both the byte order and the pixel order. A word is stored low byte
    // first, as blue, green, red, alpha: 0x11223344 becomes 44 33 22 11.
    ZeBitmap bitmap = MakeBitmap(2, 1, {0x11223344, 0xAABBCCDD});
    const std::vector<uint8_t> header = {0, 0, 2, 0, 0, 0, 0, 32, 0, 0, 0, 0, 2, 0, 1, 0, 32, 32};
    EXPECT_EQ(TGACodecEncode(bitmap), Join(header, {0x44, 0x33, 0x22, 0x11, 0xDD, 0xCC, 0xBB, 0xAA}));
    // The round trip matters beside the byte comparison: it shows that the decoder reads the same
    // order that the encoder writes, alpha included.
    EXPECT_EQ(Words(TGACodecDecode(TGACodecEncode(bitmap))), Words(bitmap));

    // A width above 255 makes both bytes of the width field count, since 300 is 0x012C.
    ZeBitmap palette = MakePaletteBitmap(300, 2, 128);
    const std::vector<uint8_t> bytes = TGACodecEncode(palette);
    // 18 header bytes, 256 palette entries of 4 bytes each, then 300 x 2 indices of one byte. The
    // rows carry no padding.
    ASSERT_EQ(bytes.size(), 18u + 1024u + 600u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 18),
              (std::vector<uint8_t>{0, 1, 1, 0, 0, 0, 1, 32, 0, 0, 0, 0, 0x2C, 1, 2, 0, 8, 32}));
    // Entry 7 starts at 18 + 28 = 46, so its alpha is byte 49. The 128 found there is the last
    // argument given to MakePaletteBitmap.
    EXPECT_EQ(bytes[18 + 4 * 7], 7); // entry 7: blue byte first
    EXPECT_EQ(bytes[18 + 4 * 7 + 3], 128);
    const ZeBitmap kept = TGACodecDecode(bytes);
    ASSERT_TRUE(kept.IsPaletteMode());
    EXPECT_EQ(IndexesOf(kept), IndexesOf(palette));
    EXPECT_EQ(kept.GetPalette()[7].ToUInt32(), palette.GetPalette()[7].ToUInt32());
    // The same bytes decoded with expand lose the palette, yet each pixel must show the colour
    // that its index stood for.
    const ZeBitmap expanded = TGACodecDecode(bytes, true);
    ASSERT_FALSE(expanded.IsPaletteMode());
    EXPECT_EQ(expanded.GetPixel(5, 1).ToUInt32(), palette.GetPixel(5, 1).ToUInt32());

    // An empty bitmap has no size to put in a header, so saving it has to throw instead of writing
    // a file without pixels.
    ZeBitmap empty;
    ZeMemoryStream stream;
    ExpectZeFailure([&] { empty.SaveTGA(stream); }, "Empty image cannot be saved to TGA.", 0);
}

TEST(ZeTGACodecTest, PixelDepthsConvertByTheTable)
{
    struct Case
    {
        const char* name;
        uint8_t depth;
        std::vector<uint8_t> pixel;
        uint32_t expected;
    };
    // A 16-bit pixel holds five bits per channel, and each is shifted left by three: 31 becomes
    // 0xF8 and 1 becomes 0x08. The top bit turns into alpha 0x80 or 0, so 0x7FFF gives 0x00F8F8F8
    // and 0xFFFF gives 0x80F8F8F8. Depths without any alpha bits, 24 and 8, come out opaque.
    const Case cases[] = {
        {"32", 32, {1, 2, 3, 4}, 0x04030201},        {"24", 24, {1, 2, 3}, 0xFF030201},
        {"16 0x7FFF", 16, {0xFF, 0x7F}, 0x00F8F8F8}, {"16 0xFFFF", 16, {0xFF, 0xFF}, 0x80F8F8F8},
        {"16 0x8421", 16, {0x21, 0x84}, 0x80080808}, {"8 grey", 8, {0x42}, 0xFF424242},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One pixel with image type 2 for each depth, the 8-bit one included: its single byte is
        // copied to all three colour channels.
        TgaHeader raw{0, 0, 2, 0, 0, 1, 1, c.depth, 32};
        EXPECT_EQ(Words(TGACodecDecode(Join(raw.Bytes(), c.pixel))), std::vector<uint32_t>{c.expected});
        // The same value as a run of four (0x83) and as a raw packet of one.
        TgaHeader rle{0, 0, 10, 0, 0, 5, 1, c.depth, 32};
        // A packet byte with the top bit set is a run, and its low seven bits hold the count less
        // one: 0x83 means 3 + 1 = 4 pixels from one value. 0x00 is a raw packet of 0 + 1 pixels.
        // Together they fill the width of 5 in the header.
        std::vector<uint8_t> packets = Join({0x83}, c.pixel);
        packets = Join(Join(packets, {0x00}), c.pixel);
        EXPECT_EQ(Words(TGACodecDecode(Join(rle.Bytes(), packets))), std::vector<uint32_t>(5, c.expected));
    }
}

TEST(ZeTGACodecTest, BottomUpFilesAreFlipped)
{
    // Descriptor 0 marks the rows as bottom-up. Each row is a single pixel with its own value, so
    // a missing flip would show as the reversed order.
    TgaHeader header{0, 0, 2, 0, 0, 1, 3, 24, 0};
    const ZeBitmap b = TGACodecDecode(Join(header.Bytes(), {1, 1, 1, 2, 2, 2, 3, 3, 3}));
    EXPECT_EQ(Words(b), (std::vector<uint32_t>{0xFF030303, 0xFF020202, 0xFF010101}));
    // After the flip the clip rectangle must still cover the whole bitmap, or later drawing would
    // be cut off.
    EXPECT_EQ(b.GetClipRect(), b.GetBounds());

    // Indices are flipped as well as colours. The two map entries take the first 6 bytes of the
    // body; the rows 0 and 1 that follow come out as 1 and 0.
    TgaHeader mapped{0, 1, 1, 2, 24, 1, 2, 8, 0};
    const ZeBitmap m = TGACodecDecode(Join(mapped.Bytes(), {10, 10, 10, 20, 20, 20, 0, 1}));
    ASSERT_TRUE(m.IsPaletteMode());
    EXPECT_EQ(IndexesOf(m), (std::vector<uint8_t>{1, 0}));
}

TEST(ZeTGACodecTest, ColourMapsFillTheFirstEntriesOfAnOpaqueWhitePalette)
{
    // Two 24-bit entries, run-length encoded indices: a run of three 1s, then raw 0 and 5.
    TgaHeader header{0, 1, 9, 2, 24, 5, 1, 8, 32};
    // The two map entries take six bytes. Then 0x82 is a run of 2 + 1 = 3 pixels with index 1, and
    // 0x01 starts a raw packet of two, the indices 0 and 5.
    const std::vector<uint8_t> bytes = Join(header.Bytes(), {1, 2, 3, 4, 5, 6, 0x82, 1, 0x01, 0, 5});
    const ZeBitmap kept = TGACodecDecode(bytes);
    ASSERT_TRUE(kept.IsPaletteMode());
    EXPECT_EQ(IndexesOf(kept), (std::vector<uint8_t>{1, 1, 1, 0, 5}));
    EXPECT_EQ(kept.GetPalette()[0].ToUInt32(), 0xFF030201u);
    EXPECT_EQ(kept.GetPalette()[1].ToUInt32(), 0xFF060504u);
    // The file defines just entries 0 and 1, but its last pixel uses index 5. Such an index is no
    // error: it meets the opaque white that fills the rest of the palette, kept or expanded.
    EXPECT_EQ(kept.GetPalette()[5].ToUInt32(), 0xFFFFFFFFu);
    const ZeBitmap expanded = TGACodecDecode(bytes, true);
    EXPECT_EQ(Words(expanded), (std::vector<uint32_t>{0xFF060504, 0xFF060504, 0xFF060504, 0xFF030201, 0xFFFFFFFF}));

    // 32-bit entries keep their alpha.
    TgaHeader with32{0, 1, 1, 1, 32, 1, 1, 8, 32};
    EXPECT_EQ(Words(TGACodecDecode(Join(with32.Bytes(), {1, 2, 3, 4, 0}), true)), std::vector<uint32_t>{0x04030201});
}

TEST(ZeTGACodecTest, HeaderEdgeCases)
{
    // Width 0: an empty bitmap and no error.
    TgaHeader zeroWide{0, 0, 2, 0, 0, 0, 7, 32, 32};
    EXPECT_TRUE(TGACodecDecode(zeroWide.Bytes()).IsEmpty());
    // An ID field of 200 bytes is skipped.
    TgaHeader withId{200, 0, 2, 0, 0, 1, 1, 24, 32};
    EXPECT_EQ(Words(TGACodecDecode(Join(Join(withId.Bytes(), std::vector<uint8_t>(200, 0xEE)), {7, 8, 9}))),
              std::vector<uint32_t>{0xFF090807});
    // Colour maps of more than 256 entries or of entries under 24 bits are refused.
    for (const TgaHeader& bad : {TgaHeader{0, 1, 1, 300, 24, 1, 1, 8, 32}, TgaHeader{0, 1, 1, 2, 16, 1, 1, 8, 32}})
        ExpectZeFailure([&] { TGACodecDecode(Join(bad.Bytes(), std::vector<uint8_t>(1000, 0))); },
                        "Invalid file contents. Invalid TGA header.", 256);
    // Three bytes are less than the 18 of a header, which is reported with a message of its own.
    ExpectZeFailure([] { TGACodecDecode({0, 0, 2}); }, "Invalid file contents. No TGA header present.", 256);
    // A depth the decoder does not know is refused, raw or run-length encoded, not loaded as white.
    for (uint8_t depth : {0, 7, 15, 64})
        for (uint8_t type : {2, 10})
        {
            SCOPED_TRACE(testing::Message() << int{depth} << " " << int{type});
            // Both pixels would fit in the 64 bytes of body even at 64 bits each, so the depth
            // alone is the reason for the refusal.
            TgaHeader odd{0, 0, type, 0, 0, 2, 1, depth, 32};
            ExpectZeFailure([&] { TGACodecDecode(Join(odd.Bytes(), std::vector<uint8_t>(64, 0))); },
                            "Invalid file contents. Invalid TGA header.", 256);
        }
}

TEST(ZeTGACodecTest, HugeDeclaredSizesFailBeforeAllocating)
{
    // 23000 x 23000 pixels declared in a file of some hundred bytes: no packing of TGA holds that
    // many pixels in so few bytes, so the decoder refuses at once instead of allocating 2 GB.
    for (uint8_t type : {2, 10, 1, 9})
    {
        SCOPED_TRACE(int{type});
        // Types 1 and 9 need a valid colour map of two 24-bit entries and 8-bit indices. Without
        // that they would be refused for their header and never reach the size check.
        const bool mapped = type == 1 || type == 9;
        TgaHeader huge{0,
                       static_cast<uint8_t>(mapped ? 1 : 0),
                       type,
                       static_cast<uint16_t>(mapped ? 2 : 0),
                       static_cast<uint8_t>(mapped ? 24 : 0),
                       23000,
                       23000,
                       static_cast<uint8_t>(mapped ? 8 : 32),
                       32};
        ExpectZeFailure([&] { TGACodecDecode(Join(huge.Bytes(), std::vector<uint8_t>(100, 0x7F))); },
                        "TGA image file is corrupt.", 0);
        // The expanding path is tried too, because it produces four bytes for every index and so
        // needs its own proof that the size check comes first.
        ExpectZeFailure([&] { TGACodecDecode(Join(huge.Bytes(), std::vector<uint8_t>(100, 0x7F)), true); },
                        "TGA image file is corrupt.", 0);
    }
    // A PNG whose signature lost a byte is no TGA either.
    ZeBitmap png = MakePattern(300, 200, true);
    ZeMemoryStream stream;
    png.SavePNG(stream);
    std::vector<uint8_t> damaged = BytesOf(stream);
    // The signature's 'P' becomes 'Q', and the bytes are then read as a TGA header with whatever
    // sizes they happen to spell. Just the exception type is checked, as the error depends on
    // those bytes, and the bitmap must stay empty.
    damaged[1] = 'Q';
    ZeBitmap loaded;
    EXPECT_THROW(loaded.LoadTGAFromMemory(damaged.data(), static_cast<int64_t>(damaged.size()), true), ZeException);
    EXPECT_TRUE(loaded.IsEmpty());
}

TEST(ZeTGACodecTest, HugeDeclaredSizesInsideCompressedDataFailBeforeAllocating)
{
    // The same 23000 x 23000 header with some hundred bytes, deflated as style files and resource
    // libraries store images: what the compressed bytes can inflate to cannot carry the pixels
    // either, so the reader refuses before it allocates 2 GB.
    auto deflate = [](const std::vector<uint8_t>& bytes)
    {
        ZeMemoryStream compressed;
        ZeZLIBStream deflater;
        deflater.Open(&compressed, true, 100);
        deflater.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        deflater.Finish();
        deflater.Close();
        return std::vector<uint8_t>(compressed.GetData(), compressed.GetData() + compressed.GetSize());
    };
    // Collects the same images for the resource library below, so both ways in, compressed memory
    // and compressed entry, meet identical data.
    std::vector<TestResource> resources;
    // Runs of 8-bit grey values carry the most pixels per byte: 16000 x 16000 of them need 4 MB.
    for (uint8_t type : {2, 10, 11})
    {
        SCOPED_TRACE(int{type});
        // 16000 x 16000 grey pixels are 2 million runs of two bytes, the 4 MB named above. Deflate
        // shrinks data by a factor of about 1000 at best, so the packed bytes here, far below a
        // kilobyte, cannot inflate to that.
        const uint16_t side = type == 11 ? 16000 : 23000;
        TgaHeader huge{0, 0, type, 0, 0, side, side, static_cast<uint8_t>(type == 11 ? 8 : 32), 32};
        const std::vector<uint8_t> tga = Join(huge.Bytes(), std::vector<uint8_t>(100, 0x7F));
        const std::vector<uint8_t> packed = deflate(tga);
        ZeBitmap bitmap;
        ExpectZeFailure(
            [&] { bitmap.LoadTGAFromCompressedMemory(packed.data(), static_cast<int64_t>(packed.size()), true); },
            "TGA image file is corrupt.", 0);
        EXPECT_TRUE(bitmap.IsEmpty());
        resources.push_back({type == 2 ? "raw" : type == 10 ? "runs" : "greyruns", tga, true});
    }
    ZeResourceLibrary library;
    BuildTestLibrary(library, resources);
    for (const char* id : {"raw", "runs", "greyruns"})
    {
        SCOPED_TRACE(id);
        ZeBitmap bitmap;
        ExpectZeFailure([&] { bitmap.LoadTGAFromResource(library.GetResource(ZeString::FromUTF8(id)), true); },
                        "TGA image file is corrupt.", 0);
    }
    // An identification field said to reach past the end of a file leaves no bytes for the pixels
    // that the header claims (a file, unlike memory, can be sought beyond its end).
    TgaHeader beyond{240, 0, 3, 0, 0, 8192, 33640, 8, 32};
    const std::vector<uint8_t> shortFile = Join(beyond.Bytes(), std::vector<uint8_t>(20, 0x7F));
    ZeTestTempFolder folder;
    const std::string path = folder.Path() + "/beyond.tga";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(shortFile.data(), 1, shortFile.size(), file);
    // Closing flushes the buffered bytes to disk; the loader opens the file by its path and has to
    // find all 38 of them.
    std::fclose(file);
    ZeBitmap fromFile;
    ExpectZeFailure([&] { fromFile.LoadTGAFile(ZeString::FromUTF8(path), false); }, "TGA image file is corrupt.", 0);
    // A large image whose compressed data does carry it still loads.
    ZeBitmap large;
    large.SetSize(4200, 4000);
    large.Fill(ZeColor{1, 2, 3, 255});
    const std::vector<uint8_t> packed = deflate(TGACodecEncode(large));
    ZeBitmap loaded;
    loaded.LoadTGAFromCompressedMemory(packed.data(), static_cast<int64_t>(packed.size()), true);
    EXPECT_EQ(loaded.GetWidth(), 4200);
    EXPECT_EQ(loaded.GetHeight(), 4000);
    // The very last pixel is read, which shows that the data was inflated and decoded to its end.
    EXPECT_EQ(loaded.GetRow(3999)[4199], (ZeColor{1, 2, 3, 255}.ToUInt32()));
}

TEST(ZeTGACodecTest, ImagesBeyondTheMemoryFailWithTheInvalidContentError)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space, so an address-space limit cannot be set";
#else
    // 23000 x 23000 pixels in runs of 128: a file of 21 MB that can hold them. With the address
    // space limited the pixels cannot be had, and the reader says so in its own error.
    TgaHeader header{0, 0, 10, 0, 0, 23000, 23000, 32, 32};
    std::vector<uint8_t> bytes = header.Bytes();
    // Rounded up, so the last packet may hold more than is left: 529,000,000 / 128 gives 4,132,813
    // packets of 5 bytes. The file really can carry its pixels, so it passes the size check and
    // fails only at the allocation.
    const int64_t packets = (int64_t{23000} * 23000 + 127) / 128;
    bytes.reserve(bytes.size() + static_cast<size_t>(packets) * 5);
    for (int64_t i = 0; i < packets; ++i)
        bytes.insert(bytes.end(), {0xFF, 1, 2, 3, 4});
    // The statement runs in a child process, so the lowered limit cannot starve the tests that
    // follow. The file bytes are built before it and are thus part of the mapped size that the
    // child measures.
    EXPECT_EXIT(
        {
            // Half a gigabyte more than the process has mapped now.
            unsigned long long pages = 0;
            if (std::FILE* statm = std::fopen("/proc/self/statm", "r"))
            {
                // The first number in statm is the total mapped size in pages. If it cannot be
                // read, pages stays 0 and the limit is simply half a gigabyte.
                if (std::fscanf(statm, "%llu", &pages) != 1)
                    pages = 0;
                std::fclose(statm);
            }
            rlimit limit{};
            getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = static_cast<rlim_t>(pages * 4096 + (1ull << 29));
            setrlimit(RLIMIT_AS, &limit);
            try
            {
                TGACodecDecode(bytes);
            }
            catch (const ZeException& e)
            {
                // Each outcome has its own exit code: 0 for the expected error, 2 for another
                // ZeException, 3 for a bad_alloc that escaped the reader, and 4 if the image
                // loaded. _Exit ends the child at once, without running destructors or exit
                // handlers.
                std::_Exit(e.GetCode() == 256 &&
                                   e.GetMessage().ToUTF8() == "Invalid file contents. The image is too large to load."
                               ? 0
                               : 2);
            }
            catch (const std::bad_alloc&)
            {
                std::_Exit(3);
            }
            std::_Exit(4);
        },
        testing::ExitedWithCode(0), "");
#endif
}

TEST(ZeTGACodecTest, RunsPastTheLastPixelAreCutThere)
{
    // A 2 x 1 image whose only packet is a run of 128 and then more data.
    TgaHeader header{0, 0, 10, 0, 0, 2, 1, 24, 32};
    // 0xFF announces 128 pixels where the image has room for two. The surplus is dropped without
    // an error and the bytes after the packet are ignored; writing the full run would overrun the
    // pixel buffer.
    EXPECT_EQ(Words(TGACodecDecode(Join(header.Bytes(), {0xFF, 1, 2, 3, 0x7F, 9, 9, 9}))),
              (std::vector<uint32_t>{0xFF030201, 0xFF030201}));
    // A raw packet of 128 values for 2 pixels.
    std::vector<uint8_t> raw = {0x7F};
    // The blue byte counts up, so the result shows that the first two values of the packet are
    // kept and the other 126 dropped.
    for (int i = 0; i < 128; ++i)
        raw.insert(raw.end(), {static_cast<uint8_t>(i), 0, 0});
    EXPECT_EQ(Words(TGACodecDecode(Join(header.Bytes(), raw))), (std::vector<uint32_t>{0xFF000000, 0xFF000001}));
    // Indices are written on a path of their own when the palette is kept, so the cut is tested
    // there as well.
    TgaHeader mapped{0, 1, 9, 1, 24, 2, 1, 8, 32};
    EXPECT_EQ(IndexesOf(TGACodecDecode(Join(mapped.Bytes(), {1, 2, 3, 0xFF, 0}))), (std::vector<uint8_t>{0, 0}));
}

TEST(ZeTGACodecTest, TruncatedFilesFailCleanly)
{
    struct Case
    {
        const char* name;
        TgaHeader header;
        std::vector<uint8_t> body;
        bool expand;
    };
    std::vector<uint8_t> rgbaRaw(4 * 6, 0x40);
    // Each body holds exactly the bytes its six pixels need, with nothing to spare, so that any
    // cut removes something required. In "16 rle", for instance, 0x81 is a run of two and 0x03 a
    // raw packet of four.
    const Case cases[] = {
        {"32 raw", {0, 0, 2, 0, 0, 3, 2, 32, 32}, rgbaRaw, false},
        {"24 raw", {0, 0, 2, 0, 0, 3, 2, 24, 32}, std::vector<uint8_t>(18, 0x40), false},
        {"16 rle", {0, 0, 10, 0, 0, 3, 2, 16, 32}, {0x81, 1, 2, 0x03, 1, 2, 3, 4, 5, 6, 7, 8}, false},
        {"mapped raw", {0, 1, 1, 2, 24, 3, 2, 8, 32}, {1, 2, 3, 4, 5, 6, 0, 1, 0, 1, 0, 1}, false},
        {"mapped raw expanded", {0, 1, 1, 2, 24, 3, 2, 8, 32}, {1, 2, 3, 4, 5, 6, 0, 1, 0, 1, 0, 1}, true},
        {"mapped rle", {0, 1, 9, 2, 32, 3, 2, 8, 32}, {1, 2, 3, 4, 5, 6, 7, 8, 0x81, 1, 0x03, 0, 1, 0, 1}, false},
        {"mapped rle expanded",
         {0, 1, 9, 2, 32, 3, 2, 8, 32},
         {1, 2, 3, 4, 5, 6, 7, 8, 0x81, 1, 0x03, 0, 1, 0, 1},
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> whole = Join(c.header.Bytes(), c.body);
        // The complete file has to load first; otherwise the failures below could come from a
        // mistake in the case and not from the cut.
        EXPECT_NO_THROW(TGACodecDecode(whole, c.expand));
        // Tries every shorter length, from an empty buffer up to one missing byte.
        for (size_t cut = 0; cut < whole.size(); ++cut)
        {
            SCOPED_TRACE(cut);
            const std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<long>(cut));
            try
            {
                TGACodecDecode(part, c.expand);
                ADD_FAILURE() << "a truncated file loaded";
            }
            catch (const ZeException& e)
            {
                const std::string message = e.GetMessage().ToUTF8();
                // Below 18 bytes the header itself is incomplete. Beyond that, two errors are
                // allowed: the size check may refuse the file in advance, or a read may run out of
                // data later. Which one appears depends on the cut and the packing.
                if (cut < 18)
                    EXPECT_EQ(message, "Invalid file contents. No TGA header present.");
                else if (message == "TGA image file is corrupt.")
                    EXPECT_EQ(e.GetCode(), 0);
                else
                    EXPECT_EQ(message, "Could not read the required data from stream.");
            }
        }
    }
}

TEST(ZeTGACodecTest, CompressedMemoryAndFiles)
{
    ZeBitmap bitmap = MakePattern(5, 4, false);
    const std::vector<uint8_t> tga = TGACodecEncode(bitmap);
    ZeMemoryStream compressed;
    ZeZLIBStream deflater;
    deflater.Open(&compressed, true, 100);
    deflater.Write(tga.data(), static_cast<int64_t>(tga.size()));
    deflater.Finish();
    deflater.Close();
    // The unpacked image must equal the bitmap that was saved, not merely load.
    ZeBitmap loaded;
    loaded.LoadTGAFromCompressedMemory(compressed.GetData(), compressed.GetSize(), false);
    EXPECT_EQ(Words(loaded), Words(bitmap));

    ZeTestTempFolder folder;
    const ZeString path = ZeString::FromUTF8(folder.Path() + "/a.tga");
    bitmap.SaveTGAFile(path);
    ZeBitmap fromFile;
    fromFile.LoadTGAFile(path, false);
    EXPECT_EQ(Words(fromFile), Words(bitmap));
    ZeBitmap empty;
    ExpectZeFailure([&] { empty.SaveTGAFile(ZeString::FromUTF8(folder.Path() + "/b.tga")); },
                    "Empty image cannot be saved to TGA.", 0);
    // A refused save must leave nothing behind. The file must not exist, and the folder must hold
    // just one entry, a.tga, so a leftover temporary file would be noticed too.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/b.tga"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST(ZeTGACodecTest, ResourceEntriesDecodeStoredOrCompressedWithTheExpandFlag)
{
    ZeBitmap original = MakeRampPaletteBitmap(6, 4);
    const std::vector<uint8_t> tga = TGACodecEncode(original);
    ZeResourceLibrary library;
    // The flag selects whether the entry is stored compressed. "short" keeps 10 bytes of the file,
    // fewer than a header has.
    BuildTestLibrary(library, {{"eqplain", tga, false},
                               {"eqpacked", tga, true},
                               {"short", std::vector<uint8_t>(tga.begin(), tga.begin() + 10), false}});

    // The reference for the expanding load is made from a copy, because original must stay in
    // palette mode for the comparisons in the loop.
    ZeBitmap expanded = original;
    expanded.ConvertToTrueColor();
    for (const char* id : {"eqplain", "eqpacked"})
    {
        SCOPED_TRACE(id);
        // Both loads use the same entry, so the first must not use up its data or change what the
        // second one reads.
        ZeResourceEntry& entry = library.GetResource(ZeString::FromUTF8(id));
        ZeBitmap palette;
        palette.LoadTGAFromResource(entry, false);
        ASSERT_TRUE(palette.IsPaletteMode());
        EXPECT_EQ(IndexesOf(palette), IndexesOf(original));
        // All 256 entries are compared, not just those the pixels use, so colours and alpha must
        // survive the trip through the library.
        EXPECT_EQ(std::vector<ZeColor>(palette.GetPalette(), palette.GetPalette() + 256),
                  std::vector<ZeColor>(original.GetPalette(), original.GetPalette() + 256));
        ZeBitmap trueColor;
        trueColor.LoadTGAFromResource(entry, true);
        EXPECT_FALSE(trueColor.IsPaletteMode());
        EXPECT_EQ(Words(trueColor), Words(expanded));
    }
    ZeBitmap bad;
    ExpectZeFailure([&] { bad.LoadTGAFromResource(library.GetResource(ZeString("short")), false); },
                    "Invalid file contents. No TGA header present.", 256);
}
