// Tests of the hash streams: the published MD5, RIPEMD-160 and SHA-1 test vectors, padding edges, the base's block
// path.
#include "io/ZeHashStream.h"

#include "tests/io/ZeCompressTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// One input with the digests that the MD5 and RIPEMD-160 streams must give for it, as upper-case
// hex because they are compared as text, case included.
struct Vector
{
    const char* name;
    std::string input;
    const char* md5;
    const char* ripemd160;
};

// Byte i is (7 * i + 3) mod 256: 3, 10, 17 and so on, with byte 36 at 255 and byte 37 wrapping to
// 6. As 7 is odd, no value repeats within 256 bytes, so a lost or misplaced byte changes the
// input. The digests in the table from "55 bytes" on depend on this formula.
std::string HashStreamPattern(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7 + 3) & 255);
    return s;
}

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. Padding takes at least 9 bytes, a marker and an 8-byte length: 55 + 9 = 64 still fits one
// block, while 56 needs a second. In the same way 119 fits two blocks and 120 needs a third.
const std::vector<Vector>& Vectors()
{
    // The suites of RFC 1321 and of the RIPEMD-160 publication, and lengths around the padding limits.
    static const std::vector<Vector> vectors = {
        {"empty", "", "D41D8CD98F00B204E9800998ECF8427E", "9C1185A5C5E9FC54612808977EE8F548B2258D31"},
        {"a", "a", "0CC175B9C0F1B6A831C399E269772661", "0BDC9D2D256B3EE9DAAE347BE6F4DC835A467FFE"},
        {"abc", "abc", "900150983CD24FB0D6963F7D28E17F72", "8EB208F7E05D987A9B044A8E98C6B087F15A0BFC"},
        {"message digest", "message digest", "F96B697D7CB7938D525A2F31AAF161D0",
         "5D0689EF49D2FAE572B881B123A85FFA21595F36"},
        {"alphabet", "abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B",
         "F71C27109C692C1B56BBDCEB5B9D2865B3708DBC"},
        {"alphanumeric", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F", "B0E20B6E3116640286ED3A87A5713079B21F5189"},
        {"digits x8", "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A", "9B752E45573D4B39F4DBD3323CAB82BF63326BFB"},
        {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215EF0796A20BCAAAE116D3876C664A",
         "12A053384A9C0C88E405A06C27DCF49ADA62EB2B"},
        {"55 bytes", HashStreamPattern(55), "52C0E574E1198DE5FE3F8F11440DCB1B",
         "CED4A416D2EDDC4C54A59C57FA299BC86AF70DE9"},
        {"56 bytes", HashStreamPattern(56), "46C9907FC908EE68B1E7B8E71286A518",
         "581330764DCFAA5BBE4DE58601AA56A838CC58D7"},
        {"63 bytes", HashStreamPattern(63), "A62F6D59E837867693F042F5B8F5A236",
         "F946627DF85129E38A6142B694AED087F2F85D71"},
        {"64 bytes", HashStreamPattern(64), "7160B8FB5E9E4023D549C3971FBAEEAD",
         "6049FC18ACB2BA0205D12FBF2EBC57628031D28C"},
        {"65 bytes", HashStreamPattern(65), "70BD662E7AEFBDA85A0F7244167B7897",
         "A03BC7711AF42632CE8E675ADBDC1D690A850F07"},
        {"119 bytes", HashStreamPattern(119), "E84905D4214F4D1CA56C2CDCC152B143",
         "22D9D4F2A6368B58145202E9FFA1479F0A13FD11"},
        {"120 bytes", HashStreamPattern(120), "E3EB5A6C8669EA01A8C185B8ABC8A5DC",
         "C7CA324844FCB190FB8A9E7D843251391E2556DE"},
        {"128 bytes", HashStreamPattern(128), "10B2DA1A82F16D99A81A7203FE9F02CB",
         "0612B629DD5AEDBD608DF63782BAC221B62336DF"},
    };
    return vectors;
}

// How an input is cut into Write calls. A failure trace shows the value as its number, 0 to 2.
enum class Feed
{
    OnePiece,
    ByteByByte,
    OddPieces,
};

// Writes the whole input and finishes the stream, so the digest can be read on return. Expects a
// stream that holds no earlier data. An empty input makes no Write call at all, only Finish.
void Hash(ZeHashStream& hash, const std::string& input, Feed feed)
{
    // A step of size + 1 takes everything in one pass. 13 does not divide the 64-byte block, so
    // pieces straddle its edge: the fifth carries bytes 52 to 64, and byte 64 already belongs to
    // the second block.
    const size_t step = feed == Feed::OnePiece ? input.size() + 1 : (feed == Feed::ByteByByte ? 1 : 13);
    // The last piece is cut to what is left: 55 bytes in steps of 13 give four full pieces and one
    // of 3.
    for (size_t at = 0; at < input.size(); at += step)
        hash.Write(input.data() + at, static_cast<int64_t>(std::min(step, input.size() - at)));
    hash.Finish();
}

std::string HashStreamText(const ZeHashStream& hash)
{
    return GetDigestText(hash).ToUTF8();
}

// Writes the high half of each byte first, so 0x0C becomes "0C", in upper case to match the
// expected digests.
std::string Hex(const uint8_t* bytes, size_t n)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (size_t i = 0; i < n; ++i)
    {
        hex.push_back(kDigits[bytes[i] >> 4]);
        hex.push_back(kDigits[bytes[i] & 15]);
    }
    return hex;
}

/// A hash stream that records the blocks the base hands over.
class RecordingHash : public ZeHashStream
{
public:
    void WriteDigest(ZeStream&) const override {}
    int32_t GetDigestSize() const override { return 0; }
    // Copies the block, so the record does not depend on the caller's buffer afterwards. Its
    // length is the block size in force at the time of the call.
    void ProcessBlock(const uint8_t* block) override { blocks.emplace_back(block, block + m_blockSize); }
    int64_t FillCount() const { return m_fillCount; }
    std::vector<std::vector<uint8_t>> blocks;
};
} // namespace

// Each combination gets fresh streams, and the digest must not depend on how the input was cut.
TEST(ZeHashStreamTest, PublishedVectorsInEveryFeedingPattern)
{
    for (const Vector& v : Vectors())
    {
        for (Feed feed : {Feed::OnePiece, Feed::ByteByByte, Feed::OddPieces})
        {
            SCOPED_TRACE(testing::Message() << v.name << " feed " << static_cast<int>(feed));
            ZeMD5Stream md5;
            Hash(md5, v.input, feed);
            EXPECT_EQ(HashStreamText(md5), v.md5);
            ZeRIPEMD160Stream ripemd;
            Hash(ripemd, v.input, feed);
            EXPECT_EQ(HashStreamText(ripemd), v.ripemd160);
        }
    }
}

// Each piece of 1000 bytes is 15 blocks and 40 bytes, so the amount carried between writes keeps
// changing. The total is exactly 15625 blocks, which leaves the padding a block of its own.
TEST(ZeHashStreamTest, MillionAs)
{
    const std::string piece(1000, 'a');
    ZeMD5Stream md5;
    ZeRIPEMD160Stream ripemd;
    ZeSHA1Context sha1;
    for (int i = 0; i < 1000; ++i)
    {
        md5.Write(piece.data(), 1000);
        ripemd.Write(piece.data(), 1000);
        sha1.Update(piece.data(), 1000);
    }
    md5.Finish();
    ripemd.Finish();
    sha1.Finalize();
    EXPECT_EQ(HashStreamText(md5), "7707D6AE4E027C70EEA2A935C2296F21");
    EXPECT_EQ(HashStreamText(ripemd), "52783243C1697BDBE16D37F97F68F08325DC1528");
    EXPECT_EQ(Hex(sha1.GetDigest(), 20), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F");
}

TEST(ZeHashStreamTest, SHA1PublishedVectors)
{
    struct Case
    {
        const char* input;
        const char* digest;
    };
    const Case cases[] = {
        {"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
        {"", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        ZeSHA1Context sha1;
        sha1.Update(c.input, static_cast<int64_t>(std::string(c.input).size()));
        sha1.Finalize();
        ZeSeekableTestStream sink;
        sha1.WriteDigest(sink);
        // Stops here on a wrong size, since the next line reads 20 bytes from the sink.
        ASSERT_EQ(sink.bytes.size(), 20u);
        EXPECT_EQ(Hex(sink.bytes.data(), 20), c.digest);
        EXPECT_EQ(Hex(sha1.GetDigest(), 20), c.digest);
    }
}

TEST(ZeHashStreamTest, ResetStartsOverAndDigestsCanBeReadRepeatedly)
{
    ZeMD5Stream md5;
    ZeRIPEMD160Stream ripemd;
    for (ZeHashStream* hash : {static_cast<ZeHashStream*>(&md5), static_cast<ZeHashStream*>(&ripemd)})
    {
        // 70 bytes are one full block and 6 waiting bytes, so Reset has to clear both the running
        // state and the buffer.
        hash->Write("something else entirely, more than a block long .......................", 70);
        hash->Reset();
        hash->Write("abc", 3);
        hash->Finish();
        // Reading the digest twice must give the same text; the checks after the loop read it once
        // more.
        EXPECT_EQ(HashStreamText(*hash), HashStreamText(*hash));
    }
    EXPECT_EQ(HashStreamText(md5), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(HashStreamText(ripemd), "8EB208F7E05D987A9B044A8E98C6B087F15A0BFC");
}

TEST(ZeHashStreamTest, DigestSizesMatchWhatWriteDigestWrites)
{
    ZeMD5Stream md5;
    ZeRIPEMD160Stream ripemd;
    struct Case
    {
        ZeHashStream* hash;
        int32_t size;
    };
    for (const Case& c : {Case{&md5, 16}, Case{&ripemd, 20}})
    {
        SCOPED_TRACE(c.size);
        c.hash->Finish();
        EXPECT_EQ(c.hash->GetDigestSize(), c.size);
        ZeSeekableTestStream sink;
        c.hash->WriteDigest(sink);
        EXPECT_EQ(sink.bytes.size(), static_cast<size_t>(c.size));
        // The text has two hex digits for each byte: 32 for MD5, 40 for RIPEMD-160.
        EXPECT_EQ(GetDigestText(*c.hash).Length(), 2 * c.size);
    }
}

TEST(ZeHashStreamTest, OtherStreamServicesRefuse)
{
    ZeMD5Stream md5;
    uint8_t byte;
    ExpectZeException([&] { md5.Read(&byte, 1); }, "Service \"read from stream\" is not implemented.", 1);
    ExpectZeException([&] { md5.GetPosition(); }, "Service \"get stream position\" is not implemented.", 1);
}

TEST(ZeHashStreamTest, BaseRefusesWritesBeforeItHasABlockSize)
{
    RecordingHash hash;
    ExpectZeException([&] { hash.Write("x", 1); }, "Cryptographic hash stream has not been initialized.", 0);
    // A block size of zero must count as not initialized, just like never setting one.
    hash.SetBlockSize(0);
    ExpectZeException([&] { hash.Write("x", 1); }, "Cryptographic hash stream has not been initialized.", 0);
}

// Blocks of 4 bytes keep the buffering easy to follow by hand.
TEST(ZeHashStreamTest, BaseProcessesFullBlocksAndZeroFillsTheLastOnFinish)
{
    RecordingHash hash;
    hash.SetBlockSize(4);
    hash.Write("ab", 2);
    hash.Write("cd", 2); // exactly fills the block: processed at once
    ASSERT_EQ(hash.blocks.size(), 1u);
    EXPECT_EQ(hash.FillCount(), 0);
    // "efgh" completes the second block and "ij" stays in the buffer.
    hash.Write("efghij", 6);
    ASSERT_EQ(hash.blocks.size(), 2u);
    EXPECT_EQ(hash.FillCount(), 2);
    hash.Finish();
    ASSERT_EQ(hash.blocks.size(), 3u);
    EXPECT_EQ(hash.blocks[2], (std::vector<uint8_t>{'i', 'j', 0, 0}));
    hash.Finish(); // nothing waits: nothing happens
    EXPECT_EQ(hash.blocks.size(), 3u);

    // This byte waits in the buffer and must be dropped by the next call, without reaching
    // ProcessBlock.
    hash.Write("k", 1);
    hash.SetBlockSize(4); // same size: the buffer is only emptied
    EXPECT_EQ(hash.FillCount(), 0);
    hash.SetBlockSize(8);
    // Fills exactly one block of the new size; a leftover "k" would shift the bytes and leave one
    // waiting.
    hash.Write("12345678", 8);
    ASSERT_EQ(hash.blocks.size(), 4u);
    EXPECT_EQ(hash.blocks[3].size(), 8u);
}
