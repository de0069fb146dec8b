// Tests of the block streams and cipher streams: block modes, the published Blowfish vectors, the Blowfish
// stream format, the public-key stream format and round trips, and the scrambling stream.
#include "io/ZeCryptoStream.h"

#include "core/ZeException.h"
#include "core/text/codecs/ZeBase64.h"
#include "io/ZeMemoryStream.h"
#include "io/ZePublicKeyStream.h"
#include "io/ZeScramblingStream.h"
#include "tests/support/ZeTestStream.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Runs the streams against in-memory targets: a writer encodes into a ZeTestByteStream, and its
// output is compared with known bytes or decoded again by a second stream over the same bytes.
// Block and cipher streams take 1 for writing and 0 for reading, while the scrambling stream takes
// a seed instead. Block sizes, mode and key have to be set before data passes, and Finish comes
// last because it writes out an incomplete final block. IdentityStream leaves out the cipher, so
// padding and chaining can be seen in plain bytes before the Blowfish and public-key tests add
// real keys.
std::vector<uint8_t> CryptoStreamBytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Reads two digits at a time, so "4EF9" gives 0x4E, 0xF9, and a lone last digit is dropped. p[1]
// is looked at only when p[0] is not the terminator, which keeps the loop inside the string.
std::vector<uint8_t> FromHex(const char* hex)
{
    std::vector<uint8_t> bytes;
    for (const char* p = hex; p[0] && p[1]; p += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(std::string(p, 2), nullptr, 16)));
    return bytes;
}

// The first byte becomes the highest: 01 23 45 67 gives 0x01234567. The bytes are widened to
// uint32_t before shifting, because a promoted int would have a first byte of 0x80 or more shifted
// into its sign bit.
uint32_t BigEndian(const uint8_t* b)
{
    return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
           (static_cast<uint32_t>(b[2]) << 8) | b[3];
}

// The whole message has to match, not just a part of it. A missing exception is recorded without
// ending the test, and an exception of another type passes through to the test framework.
void ExpectException(const std::function<void()>& action, int32_t code, const char* message)
{
    try
    {
        action();
        ADD_FAILURE() << "no exception";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetCode(), code);
        EXPECT_EQ(e.GetMessage().ToUTF8(), message);
    }
}

// The identity transform over the buffered stream, for the block modes alone.
class IdentityStream : public ZeBufferedStream
{
public:
    using ZeBufferedStream::ZeBufferedStream;
    // Both copies assume 8-byte blocks, so these streams must be set up with SetBlockSizes(8, 8).
    // The parameter names follow the writing direction: when decoding, "output" is the stored
    // block that is read and "input" is the plain block that is filled.
    void EncodeBlock(const uint8_t* input, uint8_t* output) override { std::memcpy(output, input, 8); }
    void DecodeBlock(const uint8_t* output, uint8_t* input) override { std::memcpy(input, output, 8); }
};

TEST(ZeBufferedStreamTest, PlainModePadsTheLastBlock)
{
    ZeTestByteStream target;
    IdentityStream writer(&target, 1);
    writer.SetBlockSizes(8, 8);
    writer.Write("0123456789", 10);
    writer.Finish();
    // Ten bytes are one whole block and two bytes of a second, which Finish fills with six zeros
    // to reach 16.
    EXPECT_EQ(target.output, CryptoStreamBytes(std::string("0123456789") + std::string(6, '\0')));

    ZeTestByteStream source(target.output, 3);
    IdentityStream reader(&source, 0);
    reader.SetBlockSizes(8, 8);
    char buffer[32] = {};
    // The padded form holds no length, so the reader returns the six zeros as data too. A caller
    // in plain mode has to know the real length of 10 itself.
    EXPECT_EQ(reader.Read(buffer, 32), 16);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
}

TEST(ZeBufferedStreamTest, ChainedModeKeepsTheLengthAndMasksTheTail)
{
    ZeTestByteStream target;
    IdentityStream writer(&target, 1);
    writer.SetBlockSizes(8, 8);
    // The stream takes ownership of the mode object, so the writer and the readers below are each
    // given their own.
    writer.SetMode(std::make_unique<ZeBlockModeChained>());
    writer.Write("0123456789", 10);
    writer.Finish();
    ASSERT_EQ(target.output.size(), 10u);
    EXPECT_EQ(std::string(target.output.begin(), target.output.begin() + 8), "01234567");
    // The tail is XORed with the stored block before it. With the identity transform that block is
    // "01234567", so '8' (0x38) ^ '0' (0x30) gives 0x08. The first block is chained with zeros and
    // therefore appears unchanged above.
    EXPECT_EQ(target.output[8], '8' ^ '0');
    EXPECT_EQ(target.output[9], '9' ^ '1');

    // Read back at once and one byte at a time.
    for (int64_t piece : {10, 1})
    {
        SCOPED_TRACE(piece);
        ZeTestByteStream source(target.output);
        IdentityStream reader(&source, 0);
        reader.SetBlockSizes(8, 8);
        reader.SetMode(std::make_unique<ZeBlockModeChained>());
        std::string back;
        char buffer[16];
        int64_t n;
        // With a piece of 1 the reader must keep a decoded block, and the chaining state, across
        // calls. A return of 0 marks the end.
        while ((n = reader.Read(buffer, piece)) > 0)
            back.append(buffer, static_cast<size_t>(n));
        EXPECT_EQ(back, "0123456789");
    }

    // Fewer than 8 bytes in all: masked with zeros, so unchanged.
    ZeTestByteStream shortTarget;
    IdentityStream shortWriter(&shortTarget, 1);
    shortWriter.SetBlockSizes(8, 8);
    shortWriter.SetMode(std::make_unique<ZeBlockModeChained>());
    shortWriter.Write("abc", 3);
    shortWriter.Finish();
    EXPECT_EQ(shortTarget.output, CryptoStreamBytes("abc"));
}

TEST(ZeBufferedStreamTest, WritesInAnyPiecesGiveTheBytesOfOneByteWrites)
{
    // Long writes encode whole blocks in batches straight from the caller's bytes; a byte at a time
    // goes through the pending block only. Both must give the same stream, chained and plain, and
    // for the Blowfish stream, over more than one batch and with pieces that split blocks.
    std::vector<uint8_t> data(10003);
    // i * 131 alone would repeat every 256 bytes. Adding i >> 7 breaks that repeat, so a batch
    // that was written twice or in the wrong place shows up in the comparison.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 131 + (i >> 7));
    const auto write = [&data](ZeBufferedStream& writer, const std::vector<size_t>& pieces)
    {
        size_t at = 0;
        for (size_t i = 0; at < data.size(); ++i)
        {
            // Takes the sizes in turn, starting over at the end of the list, and cuts the last
            // piece to the bytes that are left.
            const size_t piece = std::min(pieces[i % pieces.size()], data.size() - at);
            writer.Write(data.data() + at, static_cast<int64_t>(piece));
            at += piece;
        }
        writer.Finish();
    };
    // In the second set, 3 bytes wait in the pending block, then 4100 more complete it and end at
    // 4103, which is 512 blocks and 7 bytes. The next 5 complete that block and leave 4, so long
    // writes both start and end inside a block.
    const std::vector<std::vector<size_t>> pieceSets = {{data.size()}, {3, 4100, 5, 8, 16}, {7, 9, 4096, 1}};
    for (int kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE(kind);
        // Kind 0 is the plain mode, 1 the chained mode and 2 the Blowfish stream, which needs a
        // key but no SetBlockSizes or SetMode call here.
        const auto make = [kind](ZeStream* target) -> std::unique_ptr<ZeBufferedStream>
        {
            if (kind == 2)
            {
                auto cipher = std::make_unique<ZeBlowfishStream>(target, 1);
                cipher->SetKeyText(ZeString("batch key"));
                return cipher;
            }
            auto identity = std::make_unique<IdentityStream>(target, 1);
            identity->SetBlockSizes(8, 8);
            if (kind == 1)
                identity->SetMode(std::make_unique<ZeBlockModeChained>());
            return identity;
        };
        ZeTestByteStream expected;
        // The stream made here lives until the end of this statement, so Finish has run before it
        // is destroyed. The target is declared first and outlives it.
        write(*make(&expected), {1});
        // 10003 bytes are 1250 blocks and 3 bytes. Plain mode pads them to 1251 blocks, or 10008
        // bytes, while the two chained kinds keep the length.
        EXPECT_EQ(expected.output.size(), kind == 0 ? 10008u : data.size());
        for (const auto& pieces : pieceSets)
        {
            ZeTestByteStream target;
            write(*make(&target), pieces);
            EXPECT_EQ(target.output, expected.output);
        }
    }
}

TEST(ZeBufferedStreamTest, UseBeforeBlockSizesIsRefused)
{
    ZeTestByteStream target;
    IdentityStream stream(&target, 1);
    char byte = 0;
    ExpectException([&] { stream.Write("x", 1); }, 258, "Buffering stream has not been initialized.");
    // The stream was built for writing, yet Read reports the missing block sizes as well, with the
    // same code and message.
    ExpectException([&] { stream.Read(&byte, 1); }, 258, "Buffering stream has not been initialized.");
}

// Key, plain block and enciphered block, each written as 16 hex digits for 8 bytes, with the
// highest byte of each half first.
struct EcbVector
{
    const char* key;
    const char* plain;
    const char* cipher;
};

// Eric Young's published Blowfish test vectors (8-byte keys).
const EcbVector kEcbVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
    {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
    {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
};

TEST(ZeBlowfishStreamTest, PublishedVectors)
{
    ZeTestByteStream target;
    for (const EcbVector& v : kEcbVectors)
    {
        SCOPED_TRACE(v.key);
        const auto key = FromHex(v.key);
        const auto plain = FromHex(v.plain);
        const auto cipher = FromHex(v.cipher);
        // An 8-byte key repeated seven times schedules exactly as the 8-byte key: the key bytes are
        // taken cyclically over the 56-byte key buffer.
        std::vector<uint8_t> stored;
        for (int i = 0; i < 7; ++i)
            stored.insert(stored.end(), key.begin(), key.end());
        ZeTestByteStream keySource(stored);
        ZeBlowfishStream stream(&target, 1);
        stream.ReadKey(keySource, 0);
        // Encipher works on two 32-bit halves in place. The vectors define those halves as
        // big-endian, whereas Write reads them little-endian, so the test loads them itself and
        // calls the cipher directly.
        uint32_t left = BigEndian(plain.data());
        uint32_t right = BigEndian(plain.data() + 4);
        stream.Encipher(left, right);
        EXPECT_EQ(left, BigEndian(cipher.data()));
        EXPECT_EQ(right, BigEndian(cipher.data() + 4));
        stream.Decipher(left, right);
        EXPECT_EQ(left, BigEndian(plain.data()));
        EXPECT_EQ(right, BigEndian(plain.data() + 4));
    }
}

TEST(ZeBlowfishStreamTest, PublishedChainingVector)
{
    // Eric Young's CBC vector: 16-byte key, starting value FEDCBA9876543210, the 29 bytes
    // "7654321 Now is the time for " with its terminator, zero-filled to 32. The stream chains from
    // zero and reads halves little-endian, so the starting value is XORed into the first block and
    // each 32-bit word is byte-swapped on the way in and out.
    const auto key = FromHex("0123456789ABCDEFF0E1D2C3B4A59687");
    const auto iv = FromHex("FEDCBA9876543210");
    // The text has 28 characters. The zeros already in the vector supply its terminator and the
    // three filler bytes, and a length of 32 leaves no masked tail.
    std::vector<uint8_t> plain(32, 0);
    const std::string text = "7654321 Now is the time for ";
    std::copy(text.begin(), text.end(), plain.begin());
    for (int i = 0; i < 8; ++i)
        plain[i] ^= iv[i];
    // Turns 01 23 45 67 into 67 45 23 01 and is its own inverse, so it serves for input and output
    // alike. XOR works byte by byte, so chaining swapped blocks gives the swapped result of the
    // standard chaining. The size must be a multiple of 4.
    auto swapWords = [](std::vector<uint8_t> bytes)
    {
        for (size_t i = 0; i < bytes.size(); i += 4)
        {
            std::swap(bytes[i], bytes[i + 3]);
            std::swap(bytes[i + 1], bytes[i + 2]);
        }
        return bytes;
    };
    const auto input = swapWords(plain);
    ZeTestByteStream target;
    ZeBlowfishStream stream(&target, 1);
    stream.SetKeyBytes(key.data(), static_cast<int32_t>(key.size()));
    stream.Write(input.data(), 32);
    stream.Finish();
    EXPECT_EQ(swapWords(target.output), FromHex("6B77B4D63006DEE605B156E27403979358DEB9E7154616D959F1652BD5FF92CC"));
}

TEST(ZeBlowfishStreamTest, StoredFormatByteForByte)
{
    // Key text "Ze key" (zero-filled to 56 bytes); 5 chained blocks and a 3-byte masked tail,
    // computed independently with OpenSSL's Blowfish.
    const std::string plain = "The quick brown fox jumps over the lazy dog";
    const auto expected =
        FromHex("B0BDEAB9728493D178C78571F68822F2A279897630B35318DBFB46C7DAE6022DF7E0E3B0D97F82420C0A47");
    ZeTestByteStream target;
    {
        ZeBlowfishStream writer(&target, 1);
        writer.SetKeyText(ZeString("Ze key"));
        // The first 20 bytes end in the middle of the third block, so its 4 waiting bytes have to
        // be joined with the start of the next write.
        writer.Write(plain.data(), 20);
        writer.Write(plain.data() + 20, static_cast<int64_t>(plain.size()) - 20);
        writer.Finish();
    }
    EXPECT_EQ(target.output, expected);

    ZeTestByteStream source(expected, 5);
    ZeBlowfishStream reader(&source, 0);
    reader.SetKeyText(ZeString("Ze key"));
    // Reads of 7 bytes cut across the 8-byte blocks. The text has 43 bytes, so even the closing
    // read at offset 43 has room for 7 in the 64.
    std::vector<char> back(64);
    int64_t total = 0;
    int64_t n;
    while ((n = reader.Read(back.data() + total, 7)) > 0)
        total += n;
    EXPECT_EQ(std::string(back.data(), static_cast<size_t>(total)), plain);
}

TEST(ZeBlowfishStreamTest, RoundTripsKeepTheLength)
{
    // The lengths lie on both sides of one and two whole blocks. Length 0 also covers a Write of
    // nothing, where data() may be null, followed by Finish.
    for (int32_t length : {0, 1, 7, 8, 9, 15, 16, 17})
    {
        SCOPED_TRACE(length);
        std::vector<uint8_t> plain(static_cast<size_t>(length));
        for (int32_t i = 0; i < length; ++i)
            plain[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 37 + 5);
        ZeTestByteStream target;
        ZeBlowfishStream writer(&target, 1);
        writer.SetKeyText(ZeString("secret"));
        writer.Write(plain.data(), length);
        writer.Finish();
        ASSERT_EQ(target.output.size(), plain.size());
        if (length < 8)
        {
            EXPECT_EQ(target.output, plain); // masked with zeros only
        }

        ZeTestByteStream source(target.output);
        ZeBlowfishStream reader(&source, 0);
        reader.SetKeyText(ZeString("secret"));
        std::vector<uint8_t> back(64);
        EXPECT_EQ(reader.Read(back.data(), 64), length);
        back.resize(static_cast<size_t>(length));
        EXPECT_EQ(back, plain);
    }
}

TEST(ZeBlowfishStreamTest, ChainingAndLostTail)
{
    ZeTestByteStream target;
    {
        ZeBlowfishStream writer(&target, 1);
        writer.SetKeyText(ZeString("k"));
        writer.Write("SAMEBLOKSAMEBLOKtail", 20);
        // Destroyed without Finish: the 4-byte tail is lost.
    }
    // This has to stop the test on failure, because the iterators below assume that both whole
    // blocks are there.
    ASSERT_EQ(target.output.size(), 16u);
    // The two plain blocks are equal, so only the chaining can make their stored forms differ.
    EXPECT_NE(std::vector<uint8_t>(target.output.begin(), target.output.begin() + 8),
              std::vector<uint8_t>(target.output.begin() + 8, target.output.end()));

    ZeTestByteStream again;
    ZeBlowfishStream writer(&again, 1);
    writer.SetKeyText(ZeString("k"));
    writer.Write("SAMEBLOK", 8);
    // A whole block reaches the target without Finish. It equals the first block of the longer
    // stream, so the output depends on key and data alone, with no random starting value.
    EXPECT_EQ(again.output, std::vector<uint8_t>(target.output.begin(), target.output.begin() + 8));
}

TEST(ZeBlowfishStreamTest, KeyTextsAndKeyStreams)
{
    // Enciphers one fixed block under the key that the callback sets. The output is repeatable, so
    // equal results stand for equal keys. Eight bytes are a whole block, which is why no Finish is
    // needed.
    auto cipherOf = [](const std::function<void(ZeBlowfishStream&)>& key)
    {
        ZeTestByteStream target;
        ZeBlowfishStream writer(&target, 1);
        key(writer);
        writer.Write("12345678", 8);
        return target.output;
    };
    const std::string long56(56, 'q');
    const auto a = cipherOf([&](ZeBlowfishStream& s) { s.SetKeyText(ZeString::FromUTF8(long56 + "first")); });
    const auto b = cipherOf([&](ZeBlowfishStream& s) { s.SetKeyText(ZeString::FromUTF8(long56 + "second")); });
    // The two texts differ only after their 56th byte, beyond the end of the key buffer.
    EXPECT_EQ(a, b);

    // An empty key text is the all-zero key; a short key stream keeps the bytes it did not reach.
    const auto empty = cipherOf([](ZeBlowfishStream& s) { s.SetKeyText(ZeString()); });
    ZeTestByteStream zeros(std::vector<uint8_t>(56, 0));
    EXPECT_EQ(empty, cipherOf([&](ZeBlowfishStream& s) { s.ReadKey(zeros, 0); }));
    ZeTestByteStream shortKey(CryptoStreamBytes("ab"));
    const auto shortRead = cipherOf(
        [&](ZeBlowfishStream& s)
        {
            s.SetKeyText(ZeString("xyz"));
            s.ReadKey(shortKey, 0);
        });
    // The two bytes read replace "x" and "y" of the earlier key and "z" stays, which gives "abz".
    // Running short raises nothing here, unlike ReadKey of the public-key stream.
    EXPECT_EQ(shortRead, cipherOf([](ZeBlowfishStream& s) { s.SetKeyText(ZeString("abz")); }));

    // WriteKey gives the 56 key bytes; a generated key goes through WriteKey and ReadKey.
    ZeTestByteStream target;
    ZeBlowfishStream generated(&target, 1);
    generated.GenerateKey(0);
    ZeTestByteStream keyOut;
    generated.WriteKey(keyOut, 0);
    ASSERT_EQ(keyOut.output.size(), 56u);
    generated.Write("12345678", 8);
    ZeTestByteStream keyIn(keyOut.output);
    // The second stream knows the generated key only from its 56 stored bytes, so equal output
    // shows that they carry the full key.
    EXPECT_EQ(target.output, cipherOf([&](ZeBlowfishStream& s) { s.ReadKey(keyIn, 0); }));

    ExpectException([&] { generated.SetKeyLength(64); }, 1, "Service \"set crypto key length\" is not implemented.");
}

TEST(ZeBlowfishStreamTest, PadBlock)
{
    ZeTestByteStream target;
    ZeBlowfishStream stream(&target, 1);
    uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The second argument is the number of bytes to keep; the rest of the block is zeroed in
    // place. A count of 8 leaves the block as it was, and the call still returns true.
    EXPECT_TRUE(stream.PadBlock(block, 3));
    EXPECT_EQ(std::vector<uint8_t>(block, block + 8), (std::vector<uint8_t>{1, 2, 3, 0, 0, 0, 0, 0}));
    uint8_t full[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_TRUE(stream.PadBlock(full, 8));
    EXPECT_EQ(full[7], 8);
}

TEST(ZeBlowfishStreamTest, DecryptText)
{
    EXPECT_TRUE(ZeBlowfishStream::DecryptText(ZeString(), ZeString("key")).IsEmpty());

    // A line enciphered under a key and stored as plain BASE64 text comes back up to its line end.
    ZeMemoryStream cipher;
    {
        ZeBlowfishStream writer(&cipher, 1);
        writer.SetKeyText(ZeString("device key"));
        const std::string line = "Gerät 42\nsecond line";
        writer.Write(line.data(), static_cast<int64_t>(line.size()));
        // The line is 21 bytes long in UTF-8, so its last 5 bytes would be lost without this call.
        writer.Finish();
    }
    const ZeString text = ZeStream::ReadAllAsBase64Text(cipher, true, false);
    EXPECT_EQ(ZeBlowfishStream::DecryptText(text, ZeString("device key")).ToUTF8(), "Gerät 42");

    // "!" is not a BASE64 character, so the text yields no line to return. This raises, while the
    // empty text above gives an empty result.
    ExpectException([] { ZeBlowfishStream::DecryptText(ZeString("!!!!"), ZeString("k")); }, 256,
                    "Could not load a line from stream.");
}

TEST(ZeBlowfishStreamTest, RandomTokens)
{
    const ZeString first = GenerateRandomToken();
    const ZeString second = GenerateRandomToken();
    // 32 BASE64 characters carry 6 bits each, 192 in all, so two fresh random tokens have no
    // realistic chance of being equal.
    ASSERT_EQ(first.Length(), 32);
    for (int32_t i = 0; i < first.Length(); ++i)
        EXPECT_NE(std::string(ze::detail::kBase64Alphabet).find(static_cast<char>(first[i])), std::string::npos);
    EXPECT_FALSE(first == second);
}

// A 128-bit key made with Python: n = p q of two 64-bit primes, e = 65537, d = e^-1 mod (p-1)(q-1).
const std::string kModulus("\x95\x32\x9A\xF9\xD2\xF8\xB0\x5F\x38\x05\x2F\x69\xC6\x1B\x91\xD7", 16);
// Numbers are stored lowest byte first, so 01 00 01 is 65537. The explicit length is needed
// because the text contains zero bytes, and without it the string would end at the first one.
const std::string kPublic("\x01\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 16);
const std::string kPrivate("\x01\x5F\x3C\x30\xB9\xDA\x7A\xA2\xA7\x47\xAF\x4D\x72\x48\xDE\x8B", 16);
// "ABCDEFGHIJ" in two plain blocks (the second zero-filled), each m^e mod n (Python's pow).
const std::string kCipher("\x47\xE0\x8B\x8A\x08\x8E\xD1\x7B\xAB\x4A\x88\x58\x60\x33\x4D\xD2"
                          "\x8B\x9D\x7B\x7A\xD7\xC4\x04\xF7\x04\x6C\x18\x84\xD2\x76\x34\x5D",
                          32);

TEST(ZePublicKeyStreamTest, StoredKeyAndCipherTextByteForByte)
{
    ZeTestByteStream target;
    ZePublicKeyStream writer(&target, 1, 128);
    ZeTestByteStream publicKey(CryptoStreamBytes(kModulus + kPublic));
    // Option 0 reads the public exponent and 1 the private one; the modulus comes first in both
    // layouts.
    writer.ReadKey(publicKey, 0);
    writer.Write("ABCDEFGHIJ", 10);
    writer.Finish();
    EXPECT_EQ(target.output, CryptoStreamBytes(kCipher));

    ZeTestByteStream source(CryptoStreamBytes(kCipher));
    ZePublicKeyStream reader(&source, 0, 128);
    ZeTestByteStream privateKey(CryptoStreamBytes(kModulus + kPrivate));
    reader.ReadKey(privateKey, 1);
    char back[32] = {};
    // With a 128-bit key a plain block has 8 bytes and a cipher block 16. The 10 bytes written
    // were zero-filled to two plain blocks, so 16 come back, the filler included.
    EXPECT_EQ(reader.Read(back, 32), 16);
    EXPECT_EQ(std::string(back, 16), std::string("ABCDEFGHIJ") + std::string(6, '\0'));

    ZeTestByteStream stored;
    reader.WriteKey(stored, 1);
    EXPECT_EQ(stored.output, CryptoStreamBytes(kModulus + kPrivate));
    ZeTestByteStream storedPublic;
    writer.WriteKey(storedPublic, 0);
    EXPECT_EQ(storedPublic.output, CryptoStreamBytes(kModulus + kPublic));
}

TEST(ZePublicKeyStreamTest, KeySizesAndRefusals)
{
    ZeTestByteStream target;
    ZePublicKeyStream stream(&target, 1, 1000);
    // 1000 bits would be 125 bytes, and the key size comes out as 128. A cipher block is as long
    // as the key, and a plain block is half of it, which keeps its value below the modulus.
    EXPECT_EQ(stream.GetKeySize(), 128);
    EXPECT_EQ(stream.GetInputBlockSize(), 64);
    EXPECT_EQ(stream.GetOutputBlockSize(), 128);

    // A length of 0 leaves the block sizes unset, so writing is refused just as on a buffered
    // stream without SetBlockSizes.
    ZePublicKeyStream unset(&target, 1, 0);
    ExpectException([&] { unset.Write("x", 1); }, 258, "Buffering stream has not been initialized.");
    ExpectException([&] { unset.SetKeyText(ZeString("k")); }, 1,
                    "Service \"set crypto-stream key in text form\" is not implemented.");
    EXPECT_THROW(unset.SetKeyLength(ZePublicKeyStream::kMaxKeyBits + 1), ZeException);
    // The limit itself is allowed. The refused call before it does not stop the same stream from
    // taking a valid length.
    EXPECT_NO_THROW(unset.SetKeyLength(ZePublicKeyStream::kMaxKeyBits));

    // A short key stream raises and keeps the key as it was.
    ZePublicKeyStream keyed(&target, 1, 128);
    ZeTestByteStream key(CryptoStreamBytes(kModulus + kPublic));
    keyed.ReadKey(key, 0);
    // This stream holds the full modulus but one byte of the exponent, 17 of the 32 bytes needed.
    // A key changed while reading would show 3 in its lowest exponent byte instead of 65537.
    ZeTestByteStream shortKey(CryptoStreamBytes(kModulus + "\x03"));
    ExpectException([&] { keyed.ReadKey(shortKey, 0); }, 256, "Could not read the required data from stream.");
    EXPECT_EQ(keyed.GetPublicExponent().GetDigits()[0], 65537u);
}

TEST(ZePublicKeyStreamTest, ZeroAndOneEncipherToThemselves)
{
    // 0 and 1 stay the same under any positive exponent, so the expected block needs no
    // precomputed vector: the value in the first byte, then 15 zeros. It also shows that no random
    // padding is mixed in.
    for (uint8_t value : {0, 1})
    {
        ZeTestByteStream target;
        ZePublicKeyStream writer(&target, 1, 128);
        ZeTestByteStream key(CryptoStreamBytes(kModulus + kPublic));
        writer.ReadKey(key, 0);
        uint8_t block[8] = {value};
        writer.Write(block, 8);
        std::vector<uint8_t> expected(16, 0);
        expected[0] = value;
        EXPECT_EQ(target.output, expected);
    }
}

TEST(ZePublicKeyStreamTest, GeneratedPairsRoundTrip)
{
    for (int32_t option : {0, 1})
    {
        SCOPED_TRACE(option);
        ZeTestByteStream target;
        ZePublicKeyStream writer(&target, 1, 256);
        writer.GenerateKey(option);
        // Eight 32-bit digits make 256 bits, and the top bit checked next rules out a shorter
        // modulus with leading zeros.
        EXPECT_EQ(writer.GetModulus().GetDigitCount(), 8);
        EXPECT_EQ(writer.GetModulus().GetDigits()[7] >> 31, 1u); // exactly 256 bits
        const std::string plain = "A short text for the public-key stream.";
        writer.Write(plain.data(), static_cast<int64_t>(plain.size()));
        writer.Finish();
        // The text has 39 bytes and a plain block 16, so it takes three blocks, each stored as 32
        // bytes.
        EXPECT_EQ(target.output.size(), 3u * 32u);

        ZeTestByteStream privateKey;
        writer.WriteKey(privateKey, 1);
        EXPECT_EQ(privateKey.output.size(), 64u);
        ZeTestByteStream source(target.output);
        ZePublicKeyStream reader(&source, 0, 256);
        // The reader gets the key only through its stored form of 32 modulus and 32 exponent
        // bytes. Decoding therefore also proves that the generated private exponent matches the
        // public one used for writing.
        ZeTestByteStream keyIn(privateKey.output);
        reader.ReadKey(keyIn, 1);
        std::vector<char> back(64);
        EXPECT_EQ(reader.Read(back.data(), 64), 48);
        EXPECT_EQ(std::string(back.data(), plain.size()), plain);
        EXPECT_EQ(back[47], 0);
    }
}

TEST(ZeScramblingStreamTest, ReaderWithTheWritersSeedGetsTheBytesBack)
{
    for (uint32_t seed : {0u, 12345u, 0xFFFF0001u})
    {
        SCOPED_TRACE(seed);
        std::vector<uint8_t> plain(1000);
        for (size_t i = 0; i < plain.size(); ++i)
            plain[i] = static_cast<uint8_t>(i * 11);
        ZeTestByteStream target;
        ZeScramblingStream writer(&target, seed);
        // The writes are cut at 3 and 503 while the reads below take 13 bytes at a time. The bytes
        // match only if the scrambling state advances with the data and not with the calls.
        writer.Write(plain.data(), 3);
        writer.Write(plain.data() + 3, 500);
        writer.Write(plain.data() + 503, 497);
        EXPECT_NE(target.output, plain);

        ZeTestByteStream source(target.output, 7);
        ZeScramblingStream reader(&source, seed);
        std::vector<uint8_t> back;
        uint8_t buffer[64];
        int64_t n;
        while ((n = reader.Read(buffer, 13)) > 0)
            back.insert(back.end(), buffer, buffer + n);
        EXPECT_EQ(back, plain);
    }
}
} // namespace
