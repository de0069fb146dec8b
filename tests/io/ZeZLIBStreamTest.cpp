// Tests of ZeZLIBStream: round trips at each level, the scrambler, restarts, damaged data and its messages.
#include "io/ZeZLIBStream.h"

#include "io/ZeMemoryStream.h"
#include "kernels/ZeScrambler.h"
#include "tests/io/ZeCompressTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace
{
// Truncated data, damaged data and a wrong scrambler setting all end in this one message.
constexpr const char* kZLIBStreamInvalid = "Source compressed stream has invalid content.";

// Compresses the data in pieces of writePiece bytes and returns what reached the sink. The default
// of 1 << 30 puts the samples used here into a single Write.
std::vector<uint8_t> ZLIBStreamCompress(const std::vector<uint8_t>& data, int32_t quality, bool scramble = false,
                                        size_t writePiece = 1 << 30)
{
    ZeSeekableTestStream sink;
    ZeZLIBStream z;
    z.SetScramble(scramble);
    z.Open(&sink, true, quality);
    // Empty data makes no Write call at all, so the stream then consists of what Open and Finish
    // produce.
    for (size_t at = 0; at < data.size(); at += writePiece)
        z.Write(data.data() + at, static_cast<int64_t>(std::min(writePiece, data.size() - at)));
    z.Finish();
    // While compressing, the position counts the bytes handed in, not the compressed bytes that
    // came out.
    EXPECT_EQ(z.GetPosition(), static_cast<int64_t>(data.size()));
    return sink.bytes;
}

/// Reads the stream to its end in pieces of `piece` bytes.
std::vector<uint8_t> ZLIBStreamReadAll(ZeStream& stream, int64_t piece)
{
    std::vector<uint8_t> out;
    std::vector<uint8_t> buffer(static_cast<size_t>(piece));
    for (;;)
    {
        // A read may return fewer bytes than asked for, so n bytes are appended and not the whole
        // buffer. Zero ends the loop.
        const int64_t n = stream.Read(buffer.data(), piece);
        if (n <= 0)
            return out;
        out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    }
}

std::vector<uint8_t> ZLIBStreamDecompress(const std::vector<uint8_t>& compressed, bool scramble = false,
                                          int64_t piece = 65536, int64_t innerPiece = 1 << 30)
{
    ZeSeekableTestStream source(compressed, innerPiece);
    ZeZLIBStream z;
    z.SetScramble(scramble);
    // The quality plays no part in matching the data: streams written at each tested quality are
    // read back with 100.
    z.Open(&source, false, 100);
    return ZLIBStreamReadAll(z, piece);
}

/// zlib's own one-shot inflate, as a witness that the stream writes the standard format.
std::vector<uint8_t> ZlibUncompress(const std::vector<uint8_t>& compressed, size_t size)
{
    // One byte more than expected, so that a stream which inflates to too much cannot pass as
    // equal. It also keeps the buffer from being empty when size is 0.
    std::vector<uint8_t> out(size + 1);
    uLongf outSize = static_cast<uLongf>(out.size());
    EXPECT_EQ(uncompress(out.data(), &outSize, compressed.data(), static_cast<uLong>(compressed.size())), Z_OK);
    out.resize(outSize);
    return out;
}
} // namespace

TEST(ZeZLIBStreamTest, RoundTripsAtEveryLevelInTheStandardFormat)
{
    const std::vector<uint8_t> data = MixedSampleData(300000);
    // The second header byte carries the level class: 0x01 fastest/stored, 0x5E fast, 0x9C default, 0xDA best.
    struct Case
    {
        int32_t quality;
        uint8_t headerLevelByte;
    };
    // Quality is grouped into classes: 1 to 11 give the lowest header byte, 21 and 41 the next, 61
    // the default, 71 and above the best. The out-of-range values 0 and 250 act like the nearest
    // end and are not refused.
    const Case cases[] = {{1, 0x01},  {5, 0x01},  {10, 0x01}, {11, 0x01},  {21, 0x5E}, {41, 0x5E},
                          {61, 0x9C}, {71, 0xDA}, {91, 0xDA}, {100, 0xDA}, {0, 0x01},  {250, 0xDA}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.quality);
        // The 300000 bytes go in as 38 writes of 7777 bytes and a last one of 4474, so piece
        // borders must leave no trace in the result.
        const std::vector<uint8_t> packed = ZLIBStreamCompress(data, c.quality, false, 7777);
        // Two header bytes and a four-byte checksum are the least a zlib stream has. The assertion
        // also guards the indexing below.
        ASSERT_GE(packed.size(), 6u);
        EXPECT_EQ(packed[0], 0x78);
        EXPECT_EQ(packed[1], c.headerLevelByte);
        EXPECT_EQ(ZlibUncompress(packed, data.size()), data);
        // Pieces of 4000 bytes out and 333 bytes in do not line up, so the reader has to keep its
        // state across both borders.
        EXPECT_EQ(ZLIBStreamDecompress(packed, false, 4000, 333), data);
    }
}

TEST(ZeZLIBStreamTest, LowQualityStoresWithoutCompressing)
{
    const std::vector<uint8_t> data(100000, 'x');
    const std::vector<uint8_t> stored = ZLIBStreamCompress(data, 5);
    const std::vector<uint8_t> packed = ZLIBStreamCompress(data, 100);
    // Stored blocks: the bytes themselves plus block headers, the zlib header and the trailer.
    EXPECT_GT(stored.size(), data.size());
    // A stored block holds at most 65535 bytes and costs 5 bytes of header. 100000 bytes need at
    // least two blocks, which with the 6 bytes of zlib header and trailer makes at least 16 bytes
    // on top, well below 100.
    EXPECT_LT(stored.size(), data.size() + 100);
    EXPECT_LT(packed.size(), 1000u);
    EXPECT_EQ(ZLIBStreamDecompress(stored), data);
}

TEST(ZeZLIBStreamTest, MegabyteOfTextEndsExactlyAtItsEnd)
{
    std::vector<uint8_t> text;
    for (int line = 0; text.size() < (1u << 20); ++line)
    {
        const std::string s = "Line " + std::to_string(line) + ": the quick brown fox jumps over the lazy dog.\n";
        text.insert(text.end(), s.begin(), s.end());
    }
    // The loop stops after the line that passes 1 MiB, so the surplus is cut to get an exact size.
    text.resize(1u << 20);
    const std::vector<uint8_t> packed = ZLIBStreamCompress(text, 100);

    ZeSeekableTestStream source(packed);
    ZeZLIBStream z;
    z.Open(&source, false, 100);
    std::vector<uint8_t> back(text.size());
    // One Read must deliver the full megabyte, although the inflater works through it in many
    // steps.
    ASSERT_EQ(z.Read(back.data(), static_cast<int64_t>(back.size())), static_cast<int64_t>(text.size()));
    EXPECT_EQ(back, text);
    // The end is known as soon as the last byte is out, without another read to discover it.
    EXPECT_TRUE(z.IsEndOfStream());
    EXPECT_EQ(z.GetPosition(), static_cast<int64_t>(text.size()));
    uint8_t more;
    // Reading on at the end returns 0 and does not throw.
    EXPECT_EQ(z.Read(&more, 1), 0);
}

TEST(ZeZLIBStreamTest, EmptyInputMakesAValidStream)
{
    const std::vector<uint8_t> packed = ZLIBStreamCompress({}, 100);
    // The zlib header 78 DA, then 03 00 as an empty final deflate block, then 00 00 00 01, the
    // Adler-32 checksum of no data.
    EXPECT_EQ(packed, (std::vector<uint8_t>{0x78, 0xDA, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}));
    ZeSeekableTestStream source(packed);
    ZeZLIBStream z;
    z.Open(&source, false, 100);
    uint8_t byte;
    EXPECT_EQ(z.Read(&byte, 1), 0);
    EXPECT_TRUE(z.IsEndOfStream());
}

TEST(ZeZLIBStreamTest, ScrambledOutputIsThePlainOutputRunThroughTheScrambler)
{
    const std::vector<uint8_t> data = MixedSampleData(50000, 3);
    const std::vector<uint8_t> plain = ZLIBStreamCompress(data, 100);
    const std::vector<uint8_t> scrambled = ZLIBStreamCompress(data, 100, true);
    EXPECT_NE(scrambled, plain);

    std::vector<uint8_t> expected = plain;
    // The scrambler carries a running state through the pointer. Starting from kScrambleStart and
    // passing over the finished bytes, zlib header included, must give the same result as
    // scrambling during writing.
    uint8_t state = ZeZLIBStream::kScrambleStart;
    scrambleBytes(expected.data(), static_cast<int32_t>(expected.size()), &state);
    EXPECT_EQ(scrambled, expected);

    // Small pieces on both sides check that the scrambler state carries on from one inner read to
    // the next.
    EXPECT_EQ(ZLIBStreamDecompress(scrambled, true, 1000, 100), data);
    // The setting is not recorded in a form the reader picks up: a mismatch in either direction
    // fails as invalid content.
    ExpectZeException([&] { ZLIBStreamDecompress(scrambled, false); }, kZLIBStreamInvalid, 256);
    ExpectZeException([&] { ZLIBStreamDecompress(plain, true); }, kZLIBStreamInvalid, 256);
}

TEST(ZeZLIBStreamTest, TruncatedDataFailsWhenTheInnerStreamRunsDry)
{
    const std::vector<uint8_t> data = MixedSampleData(40000, 5);
    const std::vector<uint8_t> packed = ZLIBStreamCompress(data, 100);
    struct Case
    {
        const char* name;
        size_t keep;
    };
    // An empty source fails as well, because even a stream of no data has 8 bytes. With the last 4
    // bytes cut, the compressed data is complete and the missing checksum alone causes the
    // failure.
    const Case cases[] = {
        {"nothing", 0},
        {"one header byte", 1},
        {"header only", 2},
        {"half", packed.size() / 2},
        {"trailer cut", packed.size() - 1},
        {"no trailer", packed.size() - 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> cut(packed.begin(), packed.begin() + static_cast<ptrdiff_t>(c.keep));
        ExpectZeException([&] { ZLIBStreamDecompress(cut, false, 4096, 1000); }, kZLIBStreamInvalid, 256);
    }
}

TEST(ZeZLIBStreamTest, CorruptDataFailsWithInvalidContent)
{
    const std::vector<uint8_t> data = MixedSampleData(40000, 7);
    // At quality 5 the data is stored as it is, so a changed content byte still decodes and is
    // caught by the checksum at the end. At 100 the inflater may stumble on the damage earlier.
    for (int32_t quality : {5, 100})
    {
        const std::vector<uint8_t> packed = ZLIBStreamCompress(data, quality);
        // Bytes 0 and 1 are the zlib header, and the one at size - 2 lies in the four-byte
        // checksum; the others fall in the blocks between.
        for (size_t at : {size_t{0}, size_t{1}, size_t{2}, size_t{50}, packed.size() / 3, packed.size() / 2,
                          packed.size() - 10, packed.size() - 2})
        {
            SCOPED_TRACE(testing::Message() << "quality " << quality << " byte " << at);
            std::vector<uint8_t> damaged = packed;
            // XOR with a value other than zero changes the byte whatever it was, so each case
            // really is damaged.
            damaged[at] ^= 0x55;
            ExpectZeException([&] { ZLIBStreamDecompress(damaged); }, kZLIBStreamInvalid, 256);
        }
    }
    const std::vector<uint8_t> notZlib = MixedSampleData(5000, 9);
    ExpectZeException([&] { ZLIBStreamDecompress(notZlib); }, kZLIBStreamInvalid, 256);
}

TEST(ZeZLIBStreamTest, ReadingStopsAtTheCallersLimit)
{
    // 64 MB of zeros pack into about 64 kB; a reader that asks for 1000 bytes inflates only those.
    ZeSeekableTestStream sink;
    {
        ZeZLIBStream z;
        z.Open(&sink, true, 100);
        const std::vector<uint8_t> zeros(1 << 20, 0);
        for (int i = 0; i < 64; ++i)
            z.Write(zeros.data(), static_cast<int64_t>(zeros.size()));
        z.Finish();
    }
    ASSERT_LT(sink.bytes.size(), 100000u);
    ZeSeekableTestStream source(sink.bytes);
    ZeZLIBStream z;
    z.Open(&source, false, 100);
    // The filler 0xEE differs from the zeros being read, so a write past the requested 1000 bytes
    // would show at index 1000.
    std::vector<uint8_t> buffer(4096, 0xEE);
    EXPECT_EQ(z.Read(buffer.data(), 1000), 1000);
    EXPECT_EQ(buffer[999], 0);
    EXPECT_EQ(buffer[1000], 0xEE);
    EXPECT_EQ(z.GetPosition(), 1000);
    // Restarting or seeking is not involved here, so the inner position tells how much compressed
    // input was fetched for the 1000 bytes.
    EXPECT_LE(source.position, 4096);
}

// Going back means starting over from the first byte, and 0 is the one earlier position accepted.
// Forward seeks inflate and discard the bytes in between.
TEST(ZeZLIBStreamTest, SeekToZeroRestartsAndOtherSeeksGoForwardOnly)
{
    const std::vector<uint8_t> data = MixedSampleData(30000, 11);
    for (bool scramble : {false, true})
    {
        SCOPED_TRACE(scramble);
        ZeSeekableTestStream source(ZLIBStreamCompress(data, 100, scramble), 500);
        ZeZLIBStream z;
        z.SetScramble(scramble);
        z.Open(&source, false, 100);

        std::vector<uint8_t> half(15000);
        ASSERT_EQ(z.Read(half.data(), 15000), 15000);
        // Done halfway through the data, so both inflater and scrambler state must be reset; the
        // 20 bytes read next would differ otherwise.
        z.Seek(0, ZeSeekOrigin::Begin);
        EXPECT_EQ(z.GetPosition(), 0);
        EXPECT_TRUE(z.IsScrambled() == scramble);
        std::vector<uint8_t> first(20);
        ASSERT_EQ(z.Read(first.data(), 20), 20);
        EXPECT_TRUE(std::equal(first.begin(), first.end(), data.begin()));

        // The position is 20 after the read, so 10 lies behind it. The refusal leaves the stream
        // usable, as the forward seeks below show.
        ExpectZeException([&] { z.Seek(10, ZeSeekOrigin::Begin); },
                          "Service \"backward seek in a stream\" is not implemented.", 1);
        z.Seek(1000, ZeSeekOrigin::Begin);
        z.Seek(24, ZeSeekOrigin::Current);
        // 1000 from the start plus 24 from there makes 1024. The single byte read next brings the
        // position to 1025, which is why the rest is shorter by that number.
        EXPECT_EQ(z.GetPosition(), 1024);
        uint8_t byte;
        ASSERT_EQ(z.Read(&byte, 1), 1);
        EXPECT_EQ(byte, data[1024]);
        ExpectZeException([&] { z.Seek(0, ZeSeekOrigin::End); },
                          "Service \"stream size detection\" is not implemented.", 1);

        // Reading to the end, then restarting, gives everything again.
        EXPECT_EQ(ZLIBStreamReadAll(z, 7000).size(), data.size() - 1025);
        EXPECT_TRUE(z.IsEndOfStream());
        z.Seek(0, ZeSeekOrigin::Begin);
        // Restarting must also clear the end mark, or the following reads would return nothing.
        EXPECT_FALSE(z.IsEndOfStream());
        EXPECT_EQ(ZLIBStreamReadAll(z, 7000), data);
    }
}

TEST(ZeZLIBStreamTest, CloseRefusesAnUnfinishedCompressingStream)
{
    const std::vector<uint8_t> data = MixedSampleData(10000, 13);
    ZeSeekableTestStream sink;
    ZeZLIBStream z;
    z.Open(&sink, true, 100);
    z.Write(data.data(), static_cast<int64_t>(data.size()));
    // Close throws while the compressed stream lacks its end, so a caller has to call Finish
    // first.
    ExpectZeException([&] { z.Close(); }, "ZLIB stream has not been terminated.", 256);
    // Left unchanged: still bound, still able to finish.
    EXPECT_EQ(z.GetSubStream(), &sink);
    z.Finish();
    // Finish completes the data but keeps the inner stream bound; Close is what lets go of it.
    EXPECT_EQ(z.GetSubStream(), &sink);
    z.Close();
    EXPECT_EQ(z.GetSubStream(), nullptr);
    // A second Close with nothing bound has no effect and does not throw.
    z.Close();
    EXPECT_EQ(ZlibUncompress(sink.bytes, data.size()), data);
}

// The second argument of Open fixes the direction for the stream: true compresses, false
// decompresses. Calls for the other direction are refused with code 1.
TEST(ZeZLIBStreamTest, WrongDirectionRefusesWithNotImplemented)
{
    ZeSeekableTestStream sink;
    ZeZLIBStream writer;
    writer.Open(&sink, true, 100);
    uint8_t byte = 0;
    ExpectZeException([&] { writer.Read(&byte, 1); }, "Service \"read from stream\" is not implemented.", 1);
    // Finishing without any data still produces a complete stream, which serves as the source for
    // the reader below.
    writer.Finish();

    ZeSeekableTestStream source(sink.bytes);
    ZeZLIBStream reader;
    reader.Open(&source, false, 100);
    ExpectZeException([&] { reader.Write(&byte, 1); }, "Service \"write to stream\" is not implemented.", 1);
    // The uncompressed size is not known without inflating everything, so asking for it is
    // refused, as is a seek from the end.
    ExpectZeException([&] { reader.GetSize(); }, "Service \"stream size detection\" is not implemented.", 1);
    EXPECT_TRUE(reader.IsOpen());
}

TEST(ZeZLIBStreamTest, OwnedInnerStreamIsDeletedOnlyByTheDestructor)
{
    // The flags are declared first because the test streams set them through a pointer when
    // destroyed.
    bool ownedGone = false;
    bool borrowedGone = false;
    auto* borrowed = new ZeSeekableTestStream({}, 1 << 30, &borrowedGone);
    {
        ZeZLIBStream z;
        z.Open(new ZeSeekableTestStream({}, 1 << 30, &ownedGone), true, 100);
        z.SetOwnsInner(true);
        z.Write("abc", 3);
        z.Finish();
        // Finish leaves even an owned stream alive; it is deleted when the block below ends.
        EXPECT_FALSE(ownedGone);
    }
    EXPECT_TRUE(ownedGone);
    {
        ZeZLIBStream z;
        // Without SetOwnsInner the stream is borrowed, so the test has to delete it itself.
        z.Open(borrowed, true, 100);
        z.Finish();
    }
    EXPECT_FALSE(borrowedGone);
    delete borrowed;
}

TEST(ZeZLIBStreamTest, InnerStreamFailurePassesThroughAndTheStreamStillDies)
{
    ZeSeekableTestStream sink;
    sink.failWrites = true;
    {
        ZeZLIBStream z;
        z.Open(&sink, true, 100);
        // Large enough that Write must pass compressed output on before Finish. The sink's own
        // message and code 0 then come through, not the text for invalid content.
        const std::vector<uint8_t> data = MixedSampleData(200000, 17);
        ExpectZeException([&] { z.Write(data.data(), static_cast<int64_t>(data.size())); }, "Disk full.", 0);
        // Destroyed unfinished after the failure: nothing is written and nothing throws.
    }
    EXPECT_TRUE(sink.bytes.empty());
}

TEST(ZeZLIBStreamTest, FlushReachesTheInnerStream)
{
    ZeSeekableTestStream sink;
    ZeZLIBStream z;
    z.Open(&sink, true, 100);
    z.Write("abc", 3);
    // Flushes the inner stream exactly once and does not end the data: Finish still completes a
    // valid stream afterwards.
    z.Flush();
    EXPECT_EQ(sink.flushes, 1);
    z.Finish();
    EXPECT_EQ(ZlibUncompress(sink.bytes, 3), (std::vector<uint8_t>{'a', 'b', 'c'}));
}

TEST(ZeZLIBStreamTest, WriteAsCompressedBase64DeflatesTheRestOfTheSourceAtLevelNine)
{
    // Builds 20001 characters: the 'x' that is to be skipped, then 20000 letters in a cycle of 23
    // (a, h, o, v, f and so on), which compress well.
    std::string content(1, 'x');
    for (int i = 0; i < 20000; ++i)
        content += static_cast<char>('a' + i * 7 % 23);
    ZeMemoryStream source;
    source.Write(content.data(), static_cast<int64_t>(content.size()));
    source.Seek(1, ZeSeekOrigin::Begin); // the first byte is not part of the rest
    ZeMemoryStream text;
    ZeZLIBStream::WriteAsCompressedBase64(source, text);
    const std::string encoded(reinterpret_cast<const char*>(text.GetData()), static_cast<size_t>(text.GetSize()));
    // The text starts with '$', which is not a Base64 character and so marks the compressed form.
    ASSERT_EQ(encoded[0], '$');
    EXPECT_EQ(encoded.size() % 4, 1u); // "$" and whole groups: the last one was finished

    ZeMemoryStream compressed;
    // Decodes the text, '$' included, back to bytes, so that zlib itself can check the result
    // below.
    ZeStream::WriteBase64Text(compressed, ZeString::FromUTF8(encoded), true);
    const uint8_t* bytes = compressed.GetData();
    EXPECT_EQ(bytes[0], 0x78); // zlib header of deflate level 9
    EXPECT_EQ(bytes[1], 0xDA);
    // One byte larger than the 20000 expected, since content still counts the skipped 'x'; the
    // final comparison uses the size that uncompress reports.
    std::vector<uint8_t> inflated(content.size());
    uLongf inflatedSize = static_cast<uLongf>(inflated.size());
    ASSERT_EQ(uncompress(inflated.data(), &inflatedSize, bytes, static_cast<uLong>(compressed.GetSize())), Z_OK);
    EXPECT_EQ(std::string(inflated.begin(), inflated.begin() + static_cast<long>(inflatedSize)), content.substr(1));
}
