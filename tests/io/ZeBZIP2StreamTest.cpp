// Tests of ZeBZIP2Stream: round trips at each block size, forward-only seeks, damaged data and its messages.
#include "io/ZeBZIP2Stream.h"

#include "tests/io/ZeCompressTestSupport.h"

#include <bzlib.h>
#include <gtest/gtest.h>

namespace
{
constexpr const char* kInvalid = "Source compressed stream has invalid content.";

// The default writePiece is larger than any data used here, so everything goes out with one Write.
// Empty data skips the loop, and Finish alone produces the output.
std::vector<uint8_t> Compress(const std::vector<uint8_t>& data, int32_t quality, size_t writePiece = 1 << 30)
{
    ZeSeekableTestStream sink;
    ZeBZIP2Stream bz(&sink, true, quality);
    for (size_t at = 0; at < data.size(); at += writePiece)
        bz.Write(data.data() + at, static_cast<int64_t>(std::min(writePiece, data.size() - at)));
    // Finish has to come before sink.bytes is read, as the compressor holds data back until then.
    // The position checked next counts uncompressed bytes, not those written to the sink.
    bz.Finish();
    EXPECT_EQ(bz.GetPosition(), static_cast<int64_t>(data.size()));
    return sink.bytes;
}

std::vector<uint8_t> Decompress(const std::vector<uint8_t>& compressed, int64_t piece = 65536,
                                int64_t innerPiece = 1 << 30)
{
    ZeSeekableTestStream source(compressed, innerPiece);
    // The reader gets quality 100 whatever the data was packed with; a bzip2 header carries its
    // own block size.
    ZeBZIP2Stream bz(&source, false, 100);
    std::vector<uint8_t> out;
    std::vector<uint8_t> buffer(static_cast<size_t>(piece));
    for (;;)
    {
        // A read may deliver fewer bytes than asked for, so n of them are appended. Zero ends the
        // loop, and the stream must then report its end.
        const int64_t n = bz.Read(buffer.data(), piece);
        if (n <= 0)
            break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    }
    EXPECT_TRUE(bz.IsEndOfStream());
    return out;
}

/// libbz2's one-shot decompression, as a witness that the stream writes the standard format.
std::vector<uint8_t> LibraryDecompress(const std::vector<uint8_t>& compressed, size_t size)
{
    // The spare byte keeps the buffer non-empty for size 0, and lets a result that is one byte too
    // long show up as a difference instead of a full buffer.
    std::vector<char> out(size + 1);
    unsigned int outSize = static_cast<unsigned int>(out.size());
    std::vector<char> in(compressed.begin(), compressed.end());
    // outSize goes in as the capacity and comes back as the number of bytes produced, which the
    // return statement uses.
    EXPECT_EQ(BZ2_bzBuffToBuffDecompress(out.data(), &outSize, in.data(), static_cast<unsigned int>(in.size()), 0, 0),
              BZ_OK);
    return std::vector<uint8_t>(out.begin(), out.begin() + outSize);
}
} // namespace

TEST(ZeBZIP2StreamTest, RoundTripsAtEveryBlockSize)
{
    const std::vector<uint8_t> data = MixedSampleData(300000);
    // The fourth byte of "BZh?" is the block size digit.
    struct Case
    {
        int32_t quality;
        char blockDigit;
    };
    // The digits agree with quality / 10 held between 1 and 9: 55 gives 5, 11 gives 1, 0 is raised
    // to 1, and 100 and 500 are lowered to 9.
    const Case cases[] = {{1, '1'}, {11, '1'}, {21, '2'}, {55, '5'}, {91, '9'}, {100, '9'}, {0, '1'}, {500, '9'}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.quality);
        const std::vector<uint8_t> packed = Compress(data, c.quality, 10000);
        ASSERT_GE(packed.size(), 4u);
        EXPECT_EQ(std::string(packed.begin(), packed.begin() + 4), std::string("BZh") + c.blockDigit);
        EXPECT_EQ(LibraryDecompress(packed, data.size()), data);
        // Pieces of 3000 bytes make the reader stop and resume within a block many times over the
        // 300000 bytes.
        EXPECT_EQ(Decompress(packed, 3000, 777), data);
    }
}

TEST(ZeBZIP2StreamTest, EmptyInputRoundTrips)
{
    // Packing nothing still yields a complete bzip2 stream, which reads back as empty. Zero bytes
    // of compressed data are a different case and raise, see the "nothing" case below.
    const std::vector<uint8_t> packed = Compress({}, 100);
    EXPECT_EQ(Decompress(packed), std::vector<uint8_t>());
}

TEST(ZeBZIP2StreamTest, ShortOrDamagedDataFailsWithInvalidContent)
{
    const std::vector<uint8_t> data = MixedSampleData(50000, 3);
    const std::vector<uint8_t> packed = Compress(data, 100);
    struct Case
    {
        const char* name;
        size_t keep;
        size_t flip; // index of a byte to damage, or SIZE_MAX
    };
    // Byte 3 is the block size digit: '9' XOR 0x55 becomes 'l', which is no digit. The combined
    // CRC is the last field of the format, followed by less than a byte of padding, so the last
    // byte but one belongs to it.
    const Case cases[] = {
        {"nothing", 0, SIZE_MAX},
        {"magic only", 4, SIZE_MAX},
        {"half", packed.size() / 2, SIZE_MAX},
        {"footer cut", packed.size() - 1, SIZE_MAX},
        {"bad magic", packed.size(), 0},
        {"bad block size", packed.size(), 3},
        {"damaged block", packed.size(), packed.size() / 2},
        {"damaged crc", packed.size(), packed.size() - 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes(packed.begin(), packed.begin() + static_cast<ptrdiff_t>(c.keep));
        // XOR with a non-zero value changes the byte whatever it was, so the damage is certain.
        if (c.flip != SIZE_MAX)
            bytes[c.flip] ^= 0x55;
        ExpectZeException([&] { Decompress(bytes, 4096, 1000); }, kInvalid, 256);
    }
}

TEST(ZeBZIP2StreamTest, ReadingStopsAtTheCallersLimit)
{
    const std::vector<uint8_t> data = MixedSampleData(100000, 5);
    ZeSeekableTestStream source(Compress(data, 100));
    ZeBZIP2Stream bz(&source, false, 100);
    // The buffer is twice as long as the request and filled with 0xEE, so a write past the limit
    // would show at index 100.
    std::vector<uint8_t> buffer(200, 0xEE);
    EXPECT_EQ(bz.Read(buffer.data(), 100), 100);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 100, data.begin()));
    EXPECT_EQ(buffer[100], 0xEE);
    EXPECT_EQ(bz.GetPosition(), 100);
    EXPECT_FALSE(bz.IsEndOfStream());
}

TEST(ZeBZIP2StreamTest, SeeksGoForwardOnly)
{
    const std::vector<uint8_t> data = MixedSampleData(20000, 7);
    ZeSeekableTestStream source(Compress(data, 100));
    ZeBZIP2Stream bz(&source, false, 100);
    uint8_t byte;
    // Reading one byte moves the position to 1, which makes the seek to 0 a backward one.
    ASSERT_EQ(bz.Read(&byte, 1), 1);
    ExpectZeException([&] { bz.Seek(0, ZeSeekOrigin::Begin); },
                      "Service \"backward seek in a stream\" is not implemented.", 1);
    bz.Seek(5000, ZeSeekOrigin::Begin);
    ASSERT_EQ(bz.Read(&byte, 1), 1);
    // Right after the refused seek, going forward still lands exactly: byte 5000 of the
    // uncompressed data follows.
    EXPECT_EQ(byte, data[5000]);
    ExpectZeException([&] { bz.Seek(0, ZeSeekOrigin::End); }, "Service \"stream size detection\" is not implemented.",
                      1);
}

TEST(ZeBZIP2StreamTest, CloseRefusesAnUnfinishedCompressingStream)
{
    const std::vector<uint8_t> data = MixedSampleData(10000, 9);
    ZeSeekableTestStream sink;
    ZeBZIP2Stream bz(&sink, true, 100);
    bz.Write(data.data(), static_cast<int64_t>(data.size()));
    ExpectZeException([&] { bz.Close(); }, "BZIP2 stream has not been terminated.", 256);
    // The refused Close leaves the inner stream attached, so Finish can still write the rest.
    // After that Close succeeds and lets go of the sink.
    EXPECT_EQ(bz.GetSubStream(), &sink);
    bz.Finish();
    bz.Close();
    EXPECT_EQ(bz.GetSubStream(), nullptr);
    EXPECT_EQ(LibraryDecompress(sink.bytes, data.size()), data);
}

TEST(ZeBZIP2StreamTest, InnerStreamIsNeverDeletedAndUnfinishedDestructionIsQuiet)
{
    bool gone = false;
    auto* sink = new ZeSeekableTestStream({}, 1 << 30, &gone);
    {
        // The braces end the life of bz without Finish, while the sink lives on to be inspected.
        ZeBZIP2Stream bz(sink, true, 100);
        bz.Write("abc", 3);
    }
    EXPECT_FALSE(gone);
    // The three bytes were still inside the compressor, and the destructor drops them instead of
    // writing a partial stream.
    EXPECT_TRUE(sink->bytes.empty());
    delete sink;
}

TEST(ZeBZIP2StreamTest, WrongDirectionRefusesWithNotImplemented)
{
    ZeSeekableTestStream sink;
    ZeBZIP2Stream writer(&sink, true, 100);
    uint8_t byte = 0;
    ExpectZeException([&] { writer.Read(&byte, 1); }, "Service \"read from stream\" is not implemented.", 1);
    // The refused Read does not spoil the writer: Finish still completes an empty stream, which
    // then serves as the reader's source.
    writer.Finish();
    ZeSeekableTestStream source(sink.bytes);
    ZeBZIP2Stream reader(&source, false, 100);
    ExpectZeException([&] { reader.Write(&byte, 1); }, "Service \"write to stream\" is not implemented.", 1);
}
