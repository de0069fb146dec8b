// Tests of the work beside a FLAC decoding: the signer against the plain definition on every way of
// hashing, the reader's verdicts against libFLAC's own check of the same streams, and the storage of
// streams that announce a wrong length.
#include "audio/buffer/ZeSampleBuffer.h"
#include "audio/files/ZeFLACSigner_Internal.h"
#include "io/ZeMemoryStream.h"
#include "platform/ZeProcess.h"
#include "tests/audio/ZeAudioTestSupport.h"
#include "tests/support/ZeTestSupport.h"

#include <FLAC/stream_decoder.h>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Digest = std::vector<uint8_t>;

Digest DigestOf(ZeMD5Stream& md5)
{
    md5.Finish();
    ZeMemoryStream out;
    md5.WriteDigest(out);
    const auto* bytes = static_cast<const uint8_t*>(out.GetData());
    return Digest(bytes, bytes + 16);
}

/// Seeded integers of a channel: mostly within the width, with a few beyond it (their low bytes are
/// what a signature takes).
std::vector<int32_t> SeededSamples(uint32_t& seed, int32_t count, int32_t bits)
{
    std::vector<int32_t> samples(static_cast<size_t>(count));
    for (int32_t& v : samples)
    {
        seed = seed * 1664525u + 1013904223u;
        const int32_t shift = 32 - bits;
        v = static_cast<int32_t>(seed) >> shift;
        if ((seed & 0x3F00) == 0 && bits < 32)
            v = static_cast<int32_t>(static_cast<uint32_t>(v) + ((seed >> 20) << bits)); // wraps
    }
    return samples;
}

TEST(ZeFLACSignerTest, SignsAsTheDefinitionOnEveryWayOfHashing)
{
    // A pool without workers never runs the task: the adding thread then hashes every chunk itself.
    ZeThreadPool idle;
    ZeThreadPool working;
    working.SetWorkerCount(false, 2);
    struct Mode
    {
        const char* name;
        ZeThreadPool* pool;
        int64_t bytes; // at least this many bytes are signed
    };
    // Without workers the chunks pile up to their most (8 MB) before the adding thread hashes them.
    const Mode modes[] = {{"no pool", nullptr, 3 << 20},
                          {"pool without workers", &idle, 10 << 20},
                          {"pool with workers", &working, 3 << 20}};
    struct Layout
    {
        int32_t channels;
        int32_t bits;
    };
    const Layout layouts[] = {{1, 16}, {2, 16}, {2, 24}, {1, 8}, {3, 12}, {8, 32}, {2, 20}, {6, 4}, {2, 7}};
    // Frames of many sizes, some beyond a chunk, repeated until every way of reusing chunks has
    // been taken.
    const int32_t blockSizes[] = {4096, 1, 4095, 65535, 17, 0, 8, 9, 40000, 7};
    int64_t roundSamples = 0;
    for (const int32_t size : blockSizes)
        roundSamples += size;
    for (const Layout& layout : layouts)
        for (const Mode& mode : modes)
        {
            SCOPED_TRACE(std::to_string(layout.channels) + " channels of " + std::to_string(layout.bits) + " bits, " +
                         mode.name);
            uint32_t seed = static_cast<uint32_t>(layout.channels * 100 + layout.bits);
            const int32_t width = (layout.bits + 7) / 8;
            ZeMD5Stream plain;
            ZeFLACSigner signer(mode.pool);
            const int64_t roundBytes = roundSamples * layout.channels * width;
            const int64_t rounds = (mode.bytes + roundBytes - 1) / roundBytes;
            for (int64_t round = 0; round < rounds; ++round)
                for (const int32_t size : blockSizes)
                {
                    std::vector<std::vector<int32_t>> channels;
                    std::vector<const int32_t*> rows;
                    for (int32_t c = 0; c < layout.channels; ++c)
                        channels.push_back(SeededSamples(seed, size, layout.bits));
                    for (const auto& channel : channels)
                        rows.push_back(channel.data());
                    signer.AddFrame(rows.data(), layout.channels, size, layout.bits);
                    std::vector<uint8_t> bytes;
                    for (int32_t i = 0; i < size; ++i)
                        for (int32_t c = 0; c < layout.channels; ++c)
                        {
                            const auto v =
                                static_cast<uint32_t>(channels[static_cast<size_t>(c)][static_cast<size_t>(i)]);
                            for (int32_t b = 0; b < width; ++b)
                                bytes.push_back(static_cast<uint8_t>(v >> (8 * b)));
                        }
                    plain.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
                }
            uint8_t digest[16];
            signer.Finish(digest);
            EXPECT_EQ(Digest(digest, digest + 16), DigestOf(plain));
        }
}

TEST(ZeFLACSignerTest, NothingAddedSignsTheEmptyMessage)
{
    ZeFLACSigner signer(nullptr);
    uint8_t digest[16];
    signer.Finish(digest);
    const Digest empty = {0xd4, 0x1d, 0x8c, 0xd9, 0x8f, 0x00, 0xb2, 0x04,
                          0xe9, 0x80, 0x09, 0x98, 0xec, 0xf8, 0x42, 0x7e};
    EXPECT_EQ(Digest(digest, digest + 16), empty);
}

TEST(ZeFLACSignerTest, AnAbandonedSigningStopsItsWorker)
{
    // A decoding that fails leaves its signer unfinished: the destructor must end the worker's task
    // whether it waits for chunks or still has some to hash.
    ZeThreadPool pool;
    pool.SetWorkerCount(false, 1);
    uint32_t seed = 3;
    const std::vector<int32_t> samples = SeededSamples(seed, 300000, 16);
    const int32_t* rows[2] = {samples.data(), samples.data()};
    for (int32_t frames : {0, 40000, 300000})
    {
        auto signer = std::make_unique<ZeFLACSigner>(&pool);
        signer->AddFrame(rows, 2, frames, 16);
        signer.reset();
    }
    SUCCEED();
}

/// A FLAC stream written by libFLAC from seeded integers within the width, carrying its signature.
std::vector<uint8_t> EncodedStream(int32_t channels, int32_t bits, int32_t frames)
{
    uint32_t seed = static_cast<uint32_t>(channels * 31 + bits);
    std::vector<std::vector<int32_t>> integers;
    for (int32_t c = 0; c < channels; ++c)
    {
        integers.push_back(SeededSamples(seed, frames, bits));
        for (int32_t& v : integers.back())
            v = bits == 32 ? v : static_cast<int32_t>(static_cast<uint32_t>(v) << (32 - bits)) >> (32 - bits);
    }
    ZeLibFLACSettings settings;
    settings.level = 0;
    settings.verify = false;
    settings.announceLength = false;
    return LibFLACStream(integers, bits, 44100, settings);
}

/// libFLAC's own verdict on a stream: decoded to its end and, with its MD5 check on, finished well.
struct LibFLACVerdict
{
    bool decodedToTheEnd = false;
    bool signatureMatches = false;
};

LibFLACVerdict DecodeWithLibFLAC(const std::vector<uint8_t>& bytes)
{
    struct Source
    {
        const std::vector<uint8_t>* bytes;
        size_t at = 0;
    } source{&bytes};
    const auto read = [](const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* count,
                         void* client) -> FLAC__StreamDecoderReadStatus
    {
        auto& s = *static_cast<Source*>(client);
        const size_t n = std::min(*count, s.bytes->size() - s.at);
        std::memcpy(buffer, s.bytes->data() + s.at, n);
        s.at += n;
        *count = n;
        return n == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    };
    const auto write = [](const FLAC__StreamDecoder*, const FLAC__Frame*, const FLAC__int32* const[],
                          void*) -> FLAC__StreamDecoderWriteStatus
    { return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE; };
    const auto error = [](const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {};
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    FLAC__stream_decoder_set_md5_checking(decoder, true);
    EXPECT_EQ(FLAC__stream_decoder_init_stream(decoder, read, nullptr, nullptr, nullptr, nullptr, write, nullptr, error,
                                               &source),
              FLAC__STREAM_DECODER_INIT_STATUS_OK);
    LibFLACVerdict verdict;
    verdict.decodedToTheEnd = FLAC__stream_decoder_process_until_end_of_stream(decoder) != 0 &&
                              FLAC__stream_decoder_get_state(decoder) == FLAC__STREAM_DECODER_END_OF_STREAM;
    verdict.signatureMatches = FLAC__stream_decoder_finish(decoder) != 0;
    FLAC__stream_decoder_delete(decoder);
    return verdict;
}

/// Runs the action on a thread narrowed to one processor, where a reader has no second one to
/// hash on.
void OnOneProcessor(const std::function<void()>& action)
{
    std::thread(
        [&]
        {
            ASSERT_TRUE(ZeTestNarrowToOneProcessor());
            ASSERT_EQ(ZeProcess::AvailableProcessorCount(), 1);
            action();
        })
        .join();
}

TEST(ZeFLACSignerTest, ReaderJudgesSignaturesAsLibFLAC)
{
    struct Layout
    {
        int32_t channels;
        int32_t bits;
        int32_t frames;
    };
    // Long enough for the signature to take many chunks.
    const Layout layouts[] = {{2, 16, 700000}, {1, 16, 4097}, {2, 24, 150000}, {1, 8, 70000},
                              {3, 12, 5000},   {8, 20, 9000}, {2, 32, 30000},  {2, 16, 0}};
    struct Variant
    {
        const char* name;
        int32_t byte; // the byte of the signature changed, -1: none
        bool zero;    // the signature cleared
    };
    const Variant variants[] = {{"intact", -1, false},
                                {"first byte changed", 0, false},
                                {"last byte changed", 15, false},
                                {"no signature", -1, true}};
    // The signature is the last 16 bytes of the stream information, bytes 26 … 41 of the stream.
    constexpr size_t kSignature = 26;
    const std::string mismatch =
        "Invalid file contents. The decoded audio does not match the FLAC file's MD5 signature.";
    for (const Layout& layout : layouts)
    {
        const std::vector<uint8_t> good = EncodedStream(layout.channels, layout.bits, layout.frames);
        ASSERT_GT(good.size(), kSignature + 16);
        for (const Variant& variant : variants)
        {
            SCOPED_TRACE(std::to_string(layout.channels) + " channels of " + std::to_string(layout.bits) + " bits, " +
                         std::to_string(layout.frames) + " frames, " + variant.name);
            std::vector<uint8_t> bytes = good;
            if (variant.byte >= 0)
                bytes[kSignature + static_cast<size_t>(variant.byte)] ^= 0x41;
            if (variant.zero)
                std::memset(bytes.data() + kSignature, 0, 16);
            const LibFLACVerdict expected = DecodeWithLibFLAC(bytes);
            ASSERT_TRUE(expected.decodedToTheEnd);
            // With a second processor the hashing runs beside the decoding, on one it runs inline
            // with the conversion of the samples: the verdicts and the samples are the same.
            ZeSampleBuffer loaded[2];
            for (const bool oneProcessor : {false, true})
            {
                SCOPED_TRACE(oneProcessor ? "one processor" : "every processor");
                ZeSampleBuffer& b = loaded[oneProcessor ? 1 : 0];
                const auto judge = [&]
                {
                    ZeMemoryStream stream;
                    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
                    stream.Seek(0, ZeSeekOrigin::Begin);
                    if (expected.signatureMatches)
                    {
                        EXPECT_NO_THROW(b.ReadFLAC(stream, 2147483647));
                        EXPECT_EQ(b.GetLength(), layout.frames);
                    }
                    else
                        ExpectZeFailure([&] { b.ReadFLAC(stream, 2147483647); }, mismatch, 256);
                    // Stopped by the sample limit, the stream is not judged by its signature.
                    if (layout.frames > 4096)
                    {
                        stream.Seek(0, ZeSeekOrigin::Begin);
                        ZeSampleBuffer limited;
                        ExpectZeFailure([&] { limited.ReadFLAC(stream, 4096); }, "Could not load FLAC file.", 0);
                    }
                };
                if (oneProcessor)
                    OnOneProcessor(judge);
                else
                    judge();
            }
            if (expected.signatureMatches && layout.frames > 0)
            {
                for (int32_t c = 0; c < layout.channels; ++c)
                    EXPECT_EQ(std::memcmp(loaded[0].GetChannel(c), loaded[1].GetChannel(c),
                                          static_cast<size_t>(layout.frames) * sizeof(float)),
                              0);
            }
        }
    }
}
TEST(ZeFLACSignerTest, ReaderJudgesAStreamWithoutStreamInformationAsLibFLAC)
{
    // Only a stream information block with an all-zero signature turns the check off; a stream with
    // none is held against the empty signature, which no decoded audio matches.
    const std::vector<uint8_t> bytes = {'f', 'L', 'a', 'C', 0x81, 0, 0, 4, 0, 0, 0, 0};
    const LibFLACVerdict verdict = DecodeWithLibFLAC(bytes);
    ASSERT_TRUE(verdict.decodedToTheEnd);
    ASSERT_FALSE(verdict.signatureMatches);
    ZeMemoryStream stream;
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.Seek(0, ZeSeekOrigin::Begin);
    ZeSampleBuffer b;
    ExpectZeFailure([&] { b.ReadFLAC(stream, 2147483647); },
                    "Invalid file contents. The decoded audio does not match the FLAC file's MD5 signature.", 256);
}
TEST(ZeFLACSignerTest, StreamsOfAWrongAnnouncedLengthLoadWhole)
{
    // The storage is sized from the announced length and grows (taking its page work along) when
    // more samples come; an announcement the stream could not hold is not trusted.
    const int32_t frames = 300000;
    const std::vector<uint8_t> good = EncodedStream(2, 16, frames);
    ZeSampleBuffer reference;
    {
        ZeMemoryStream stream;
        stream.Write(good.data(), static_cast<int64_t>(good.size()));
        stream.Seek(0, ZeSeekOrigin::Begin);
        reference.ReadFLAC(stream, 2147483647);
    }
    ASSERT_EQ(reference.GetLength(), frames);
    struct Case
    {
        const char* name;
        uint64_t announced;
    };
    const Case cases[] = {{"none", 0},
                          {"fewer", 5000},
                          {"one less", frames - 1},
                          {"more", frames + 100000},
                          {"beyond the stream", uint64_t{1} << 35}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The total is the low 36 bits of bytes 18 … 25 of the stream, big-endian.
        std::vector<uint8_t> bytes = good;
        bytes[21] = static_cast<uint8_t>((bytes[21] & 0xF0) | ((c.announced >> 32) & 0x0F));
        for (int k = 0; k < 4; ++k)
            bytes[22 + static_cast<size_t>(k)] = static_cast<uint8_t>(c.announced >> (24 - 8 * k));
        ZeMemoryStream stream;
        stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        stream.Seek(0, ZeSeekOrigin::Begin);
        ZeSampleBuffer b;
        b.ReadFLAC(stream, 2147483647);
        ASSERT_EQ(b.GetLength(), frames);
        for (int32_t ch = 0; ch < 2; ++ch)
            EXPECT_EQ(std::memcmp(b.GetChannel(ch), reference.GetChannel(ch), static_cast<size_t>(frames) * 4), 0);
    }
}
} // namespace
