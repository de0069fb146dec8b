// Tests of the audio files against reference files made at test time by sox, flac and lame from a
// seeded signal, and of the readers' answers to damaged files.
#include "audio/buffer/ZeSampleBuffer.h"
#include "audio/files/ZeMP3Decode_Internal.h"
#include "audio/files/ZeSampleConversions.h"
#include "audio/files/ZeWaveChunkList.h"
#include "audio/files/ZeWaveStreamWriter.h"
#include "io/ZeFileStream.h"
#include "io/ZeMemoryStream.h"
#include "tests/audio/ZeAudioTestSupport.h"
#include "tests/io/ZeIoTestSupport.h"

#include <FLAC/stream_encoder.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>

namespace
{
constexpr int32_t kFrames = 4000;
constexpr double kRate = 44100.0;

void RunTool(const std::string& command)
{
    ASSERT_EQ(std::system((command + " 2>/dev/null").c_str()), 0) << command;
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

/// The seeded signal as raw interleaved little-endian floats, the source of every reference file.
std::string WriteSignalRaw(const ZeTestFolder& folder, const ZeSampleBuffer& signal)
{
    std::vector<float> interleaved;
    for (int32_t i = 0; i < signal.GetLength(); ++i)
        for (int32_t c = 0; c < signal.GetChannelCount(); ++c)
            interleaved.push_back(signal.GetChannel(c)[i]);
    const std::string path = folder.Path("signal.raw");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(interleaved.data()), static_cast<std::streamsize>(interleaved.size() * 4));
    return path;
}

std::string RawInput(const std::string& raw, int32_t channels)
{
    return "sox -t raw -r 44100 -e floating-point -b 32 -c " + std::to_string(channels) + " " + raw;
}

/// A second of the seeded signal written by sox as the 16-bit WAVE file "source.wav" in folder, the
/// input of the command-line encoders.
void WriteSourceWave(const ZeTestFolder& folder, int32_t channels, uint64_t seed)
{
    const ZeSampleBuffer signal = MakeSignal(channels, 44100, kRate, seed);
    const std::string raw = WriteSignalRaw(folder, signal);
    RunTool(RawInput(raw, channels) + " -e signed-integer -b 16 " + folder.Path("source.wav"));
}

/// The samples of any file sox reads, as signed integers of the given width, interleaved.
std::vector<int64_t> SoxIntegers(const ZeTestFolder& folder, const std::string& file, int32_t bits)
{
    const std::string raw = folder.Path("decoded.raw");
    RunTool("sox " + file + " -t raw -e signed-integer -b " + std::to_string(bits) + " -L " + raw);
    const std::vector<uint8_t> bytes = ReadBytes(raw);
    std::vector<int64_t> values;
    const size_t width = static_cast<size_t>(bits / 8);
    for (size_t i = 0; i + width <= bytes.size(); i += width)
    {
        uint64_t v = 0;
        for (size_t b = 0; b < width; ++b)
            v |= static_cast<uint64_t>(bytes[i + b]) << (8 * b);
        const int shift = 64 - bits;
        values.push_back(static_cast<int64_t>(v << shift) >> shift);
    }
    return values;
}

/// Our float for a stored integer of the width, as the conversion table gives it.
float ImportedValue(int64_t v, int32_t bits)
{
    switch (bits)
    {
    case 8: return static_cast<float>(v) * static_cast<float>(1.0 / 127.0);
    case 16: return static_cast<float>(v) * static_cast<float>(1.0 / 32767.0);
    case 24: return static_cast<float>(v) * static_cast<float>(1.0 / 8388607.0);
    default: return static_cast<float>(static_cast<double>(v) / 2147483647.0);
    }
}

/// Expects every sample of the buffer to be the import of the tool's integer of the same place.
void ExpectSamplesFromIntegers(const ZeSampleBuffer& b, const std::vector<int64_t>& values, int32_t bits)
{
    const int32_t channels = b.GetChannelCount();
    ASSERT_EQ(static_cast<size_t>(b.GetLength()) * static_cast<size_t>(channels), values.size());
    int64_t mismatches = 0;
    for (int32_t i = 0; i < b.GetLength() && mismatches < 5; ++i)
        for (int32_t c = 0; c < channels; ++c)
        {
            const float expected = ImportedValue(values[static_cast<size_t>(i * channels + c)], bits);
            if (b.GetChannel(c)[i] != expected)
            {
                ++mismatches;
                ADD_FAILURE() << "frame " << i << " channel " << c << ": " << b.GetChannel(c)[i] << " != " << expected;
            }
        }
}

/// The integer the writers store for a float sample. WAVE files take 8 to 24-bit samples back to
/// the nearest step of the import scale, so that a load and save keeps every stored value.
int64_t ExportedValue(float x, int32_t bits, bool flac)
{
    if (bits == 16 || bits == 24)
    {
        // FLAC's import scale is 2^(32 - bits) / 2147483647.
        const double full = !flac ? (bits == 16 ? 32767.0 : 8388607.0) : 2147483647.0 / (bits == 16 ? 65536.0 : 256.0);
        const int64_t high = bits == 16 ? 32767 : 8388607;
        return std::clamp<int64_t>(std::llrint(static_cast<double>(x) * full), -high - 1, high);
    }
    x = std::min(1.0f, std::max(-1.0f, x));
    switch (bits)
    {
    case 16: return static_cast<int32_t>(x * 32765.0f);
    case 24: return static_cast<int32_t>(x * 8388605.0f);
    default: return std::min<int64_t>(2147483647, static_cast<int64_t>(static_cast<double>(x) * 2147483648.0));
    }
}
} // namespace

TEST(ZeAudioFilesTest, ReadsFilesMadeBySoxAndFlac)
{
    ZeTestFolder folder;
    for (int32_t channels : {1, 2, 3})
    {
        const ZeSampleBuffer signal = MakeSignal(channels, kFrames, kRate, 1234 + channels);
        const std::string raw = WriteSignalRaw(folder, signal);
        struct Case
        {
            const char* name;
            const char* file;
            const char* soxOutput; // sox options that make the file
            int32_t bits;
        };
        const Case cases[] = {
            {"WAVE 8-bit", "a.wav", "-e unsigned-integer -b 8", 8},
            {"WAVE 16-bit", "b.wav", "-e signed-integer -b 16", 16},
            {"WAVE 24-bit", "c.wav", "-e signed-integer -b 24", 24},
            {"WAVE 32-bit integer", "d.wav", "-e signed-integer -b 32", 32},
            {"AIFF 16-bit", "e.aiff", "-e signed-integer -b 16", 16},
            {"AIFF 24-bit", "f.aif", "-e signed-integer -b 24", 24},
            {"AIFC 16-bit", "g.aifc", "-e signed-integer -b 16", 16},
            {"FLAC 16-bit", "h.flac", "-e signed-integer -b 16", 16},
            {"FLAC 24-bit", "i.flac", "-e signed-integer -b 24", 24},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + ", channels " + std::to_string(channels));
            const std::string file = folder.Path(c.file);
            const bool isFlac = std::strstr(c.file, ".flac") != nullptr;
            if (isFlac)
            {
                RunTool(RawInput(raw, channels) + " " + c.soxOutput + " " + folder.Path("flac-source.wav"));
                RunTool("flac -s -f --channel-map=none -o " + file + " " + folder.Path("flac-source.wav"));
            }
            else
            {
                RunTool(RawInput(raw, channels) + " " + c.soxOutput + " " + file);
            }
            ZeSampleBuffer b;
            b.LoadFile(ZeString::FromUTF8(file));
            EXPECT_EQ(b.GetSampleRate(), kRate);
            EXPECT_EQ(b.GetBits(), c.bits);
            EXPECT_EQ(b.GetChannelCount(), channels);
            if (isFlac)
            {
                // FLAC samples arrive scaled to the 32-bit range, then v / 2147483647.
                const std::vector<int64_t> values = SoxIntegers(folder, file, c.bits);
                std::vector<int64_t> scaled;
                for (int64_t v : values)
                    scaled.push_back(v << (32 - c.bits));
                ExpectSamplesFromIntegers(b, scaled, 32);
            }
            else if (c.bits == 8)
            {
                // sox's signed 8-bit value s is the stored byte s + 128, the zero of our byte scale too.
                ExpectSamplesFromIntegers(b, SoxIntegers(folder, file, 8), 8);
            }
            else
            {
                ExpectSamplesFromIntegers(b, SoxIntegers(folder, file, c.bits), c.bits);
            }
        }
        // Float WAVE files are taken bit for bit. sox passes samples through 32-bit integers, so the
        // float file is made from 24-bit values, which both sides hold exactly.
        SCOPED_TRACE("WAVE 32-bit float");
        const std::string file = folder.Path("float.wav");
        RunTool(RawInput(raw, channels) + " -e signed-integer -b 24 " + folder.Path("float-source.wav"));
        RunTool("sox " + folder.Path("float-source.wav") + " -e floating-point -b 32 " + file);
        ZeSampleBuffer b;
        b.LoadWAVE(ZeString::FromUTF8(file));
        ASSERT_EQ(b.GetLength(), kFrames);
        EXPECT_TRUE(b.IsFloat());
        const std::vector<int64_t> values = SoxIntegers(folder, file, 24);
        ASSERT_EQ(values.size(), static_cast<size_t>(kFrames * channels));
        for (int32_t i = 0; i < kFrames; ++i)
            for (int32_t c = 0; c < channels; ++c)
                ASSERT_EQ(b.GetChannel(c)[i],
                          static_cast<float>(values[static_cast<size_t>(i * channels + c)]) / 8388608.0f)
                    << "frame " << i;
    }
}

// AIFC files say how their samples are stored: floats of 32 and 64 bits are read as floats, and a
// compressed kind is refused with its own message instead of being read as integers.
TEST(ZeAudioFilesTest, AifcFloatFilesReadAsFloatsAndCompressedOnesAreRefused)
{
    ZeTestFolder folder;
    const int32_t channels = 2;
    const ZeSampleBuffer signal = MakeSignal(channels, kFrames, kRate, 77);
    const std::string raw = WriteSignalRaw(folder, signal);
    // sox passes samples through 32-bit integers: 24-bit values are held exactly by both sides.
    RunTool(RawInput(raw, channels) + " -e signed-integer -b 24 " + folder.Path("source.wav"));
    const std::vector<int64_t> values = SoxIntegers(folder, folder.Path("source.wav"), 24);
    ASSERT_EQ(values.size(), static_cast<size_t>(kFrames * channels));
    for (const int32_t bits : {32, 64})
    {
        SCOPED_TRACE(bits);
        const std::string file = folder.Path("float" + std::to_string(bits) + ".aifc");
        RunTool("sox " + folder.Path("source.wav") + " -e floating-point -b " + std::to_string(bits) + " " + file);
        ZeSampleBuffer b;
        b.LoadFile(ZeString::FromUTF8(file));
        ASSERT_EQ(b.GetLength(), kFrames);
        ASSERT_EQ(b.GetChannelCount(), channels);
        EXPECT_EQ(b.GetSampleRate(), kRate);
        EXPECT_EQ(b.GetBits(), bits);
        EXPECT_TRUE(b.IsFloat());
        for (int32_t i = 0; i < kFrames; ++i)
            for (int32_t c = 0; c < channels; ++c)
                ASSERT_EQ(b.GetChannel(c)[i],
                          static_cast<float>(values[static_cast<size_t>(i * channels + c)]) / 8388608.0f)
                    << "frame " << i << " channel " << c;
    }

    // The same file with its compression type changed to u-law, or to a float type at 16 bits.
    const std::string integers = folder.Path("int16.aifc");
    RunTool("sox " + folder.Path("source.wav") + " -e signed-integer -b 16 " + integers);
    std::ifstream in(integers, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t type = bytes.find("NONE");
    ASSERT_NE(type, std::string::npos);
    const std::pair<const char*, const char*> cases[] = {
        {"ulaw", "Invalid file contents. The AIFC compression type is not supported."},
        {"fl32", "Invalid file contents. The stream is not an AIFF standard file."},
    };
    for (const auto& [kind, message] : cases)
    {
        SCOPED_TRACE(kind);
        std::string changed = bytes;
        changed.replace(type, 4, kind);
        const std::string file = folder.Path(std::string(kind) + ".aifc");
        std::ofstream(file, std::ios::binary).write(changed.data(), static_cast<std::streamsize>(changed.size()));
        ZeSampleBuffer b;
        ExpectZeFailure([&] { b.LoadFile(ZeString::FromUTF8(file)); }, message, 256);
    }
    // The "NONE" integer file still reads as integers.
    ZeSampleBuffer b;
    b.LoadFile(ZeString::FromUTF8(integers));
    EXPECT_EQ(b.GetLength(), kFrames);
    EXPECT_FALSE(b.IsFloat());
}

TEST(ZeAudioFilesTest, WrittenFilesReadBackThroughSoxAndFlac)
{
    ZeTestFolder folder;
    for (int32_t channels : {1, 2})
    {
        ZeSampleBuffer signal = MakeSignal(channels, kFrames, kRate, 99 + channels);
        signal.GetChannel(0)[7] = 1.5f; // beyond full scale: clipped by every writer
        struct Case
        {
            const char* name;
            int32_t bits;
            bool isFloat;
            bool flac;
        };
        const Case cases[] = {
            {"WAVE 16", 16, false, false}, {"WAVE 24", 24, false, false}, {"WAVE 32", 32, false, false},
            {"FLAC 16", 16, false, true},  {"FLAC 24", 24, false, true},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + ", channels " + std::to_string(channels));
            ZeSampleBuffer b = signal;
            b.SetBits(c.bits);
            b.SetFloat(c.isFloat);
            std::string file = folder.Path(c.flac ? "ours.flac" : "ours.wav");
            if (c.flac)
            {
                b.SaveFLAC(ZeString::FromUTF8(file));
                RunTool("flac -s -t " + file); // the stream and its MD5 check out
                RunTool("flac -s -f -d -o " + folder.Path("from-flac.wav") + " " + file);
                file = folder.Path("from-flac.wav");
            }
            else
            {
                b.SaveWAVE(ZeString::FromUTF8(file), ZeString());
            }
            const std::vector<int64_t> values = SoxIntegers(folder, file, c.bits);
            ASSERT_EQ(values.size(), static_cast<size_t>(kFrames * channels));
            for (int32_t i = 0; i < kFrames; ++i)
                for (int32_t ch = 0; ch < channels; ++ch)
                    ASSERT_EQ(values[static_cast<size_t>(i * channels + ch)],
                              ExportedValue(signal.GetChannel(ch)[i], c.bits, c.flac))
                        << "frame " << i << " channel " << ch;
            // And our own reader gives the samples back within one step of the stored scale.
            ZeSampleBuffer back;
            back.LoadFile(ZeString::FromUTF8(file));
            // Written at 32765 steps, read at 32767: a gain of one part in 16000 plus the truncation.
            const float step = c.bits == 16 ? 1.0f / 32765 : 1.0f / 8388605;
            for (int32_t i = 0; i < kFrames; i += 7)
                EXPECT_NEAR(back.GetChannel(0)[i], std::min(1.0f, signal.GetChannel(0)[i]), 4 * step) << i;
        }
    }
}

TEST(ZeAudioFilesTest, MP3MadeByLameDecodesCloseToLamesOwnDecoder)
{
    ZeTestFolder folder;
    for (int32_t channels : {1, 2})
    {
        SCOPED_TRACE(channels);
        WriteSourceWave(folder, channels, 5 + channels);
        RunTool("lame --quiet -b 192 " + folder.Path("source.wav") + " " + folder.Path("clip.mp3"));
        RunTool("lame --quiet --decode " + folder.Path("clip.mp3") + " " + folder.Path("lame.wav"));
        ZeSampleBuffer ours;
        ours.LoadFile(ZeString::FromUTF8(folder.Path("clip.mp3")));
        ZeSampleBuffer theirs;
        theirs.LoadWAVE(ZeString::FromUTF8(folder.Path("lame.wav")));
        ASSERT_EQ(ours.GetChannelCount(), channels);
        EXPECT_EQ(ours.GetSampleRate(), kRate);
        ASSERT_GT(ours.GetLength(), 40000);
        // lame's decoder drops the encoder delay that libmad keeps: find the lag, then compare.
        int32_t bestLag = 0;
        double bestError = 1e30;
        for (int32_t lag = 0; lag < 3000; ++lag)
        {
            double error = 0;
            for (int32_t i = 2000; i < 6000; ++i)
                error += std::fabs(ours.GetChannel(0)[i + lag] - theirs.GetChannel(0)[i]);
            if (error < bestError)
                bestError = error, bestLag = lag;
        }
        float worst = 0;
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t i = 1000; i < 40000; ++i)
                worst = std::max(worst, std::fabs(ours.GetChannel(c)[i + bestLag] - theirs.GetChannel(c)[i]));
        // Two decoders of the same stream agree within a few 16-bit steps.
        EXPECT_LT(worst, 2e-3f) << "lag " << bestLag;
    }
    // An MP3 named .mpeg loads through the chain's last step; named .dat it is unknown.
    std::filesystem::copy_file(folder.Path("clip.mp3"), folder.Path("clip.mpeg"));
    std::filesystem::copy_file(folder.Path("clip.mp3"), folder.Path("clip.dat"));
    ZeSampleBuffer b;
    b.LoadFile(folder.ZePath("clip.mpeg"));
    EXPECT_EQ(b.GetChannelCount(), 2);
    ExpectZeFailure([&] { b.LoadFile(folder.ZePath("clip.dat")); },
                    "Unknown audio format " + folder.Path("clip.dat") + ".", 0);
}

TEST(ZeAudioFilesTest, MP3WithMuchElseAfterItsFramesLoadsTheSameSamplesWithoutSpareRoom)
{
    // Without the encoder's information tag (-t) the decoder foretells the length from the file's
    // size: a megabyte of zeros after the frames makes it foretell far too many, and the buffer must
    // still end without the room it did not use.
    ZeTestFolder folder;
    WriteSourceWave(folder, 2, 4);
    RunTool("lame --quiet -t -b 192 " + folder.Path("source.wav") + " " + folder.Path("clip.mp3"));
    std::filesystem::copy_file(folder.Path("clip.mp3"), folder.Path("padded.mp3"));
    {
        std::ofstream tail(folder.Path("padded.mp3"), std::ios::binary | std::ios::app);
        const std::string zeros(1 << 20, '\0');
        tail.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
    ZeSampleBuffer plain;
    plain.LoadFile(folder.ZePath("clip.mp3"));
    ZeSampleBuffer padded;
    padded.LoadFile(folder.ZePath("padded.mp3"));
    ASSERT_EQ(padded.GetChannelCount(), 2);
    ASSERT_EQ(padded.GetLength(), plain.GetLength());
    EXPECT_EQ(padded.GetCapacity(), padded.GetLength());
    // Foretold well, at most a frame and an eighth more is kept.
    EXPECT_LE(plain.GetCapacity(), plain.GetLength() + plain.GetLength() / 8 + 1152);
    EXPECT_EQ(padded.GetSampleRate(), plain.GetSampleRate());
    for (int32_t c = 0; c < 2; ++c)
        EXPECT_EQ(std::memcmp(padded.GetChannel(c), plain.GetChannel(c), static_cast<size_t>(plain.GetLength()) * 4), 0)
            << c;
    // Read from memory, with no size for the decoder to foretell from, the samples are the same.
    const std::string bytes = [&]
    {
        std::ifstream in(folder.Path("clip.mp3"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    ZeMemoryStream memory;
    memory.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    memory.Seek(0, ZeSeekOrigin::Begin);
    ZeSampleBuffer streamed;
    streamed.ReadMP3(memory);
    ASSERT_EQ(streamed.GetLength(), plain.GetLength());
    for (int32_t c = 0; c < 2; ++c)
        EXPECT_EQ(std::memcmp(streamed.GetChannel(c), plain.GetChannel(c), static_cast<size_t>(plain.GetLength()) * 4),
                  0)
            << c;
}

/// The stream one libFLAC encoder writes with the writer's settings from the integers of the
/// buffer, with its stream information completed at the end as on a file.
std::vector<uint8_t> OneEncoderFLAC(const std::vector<std::vector<int32_t>>& channels, int32_t bits, uint32_t rate)
{
    return LibFLACStream(channels, bits, rate);
}

TEST(ZeAudioFilesTest, LongFLACIsTheStreamOfOneEncoder)
{
    // Long buffers are encoded in parts side by side and joined: the file is byte for byte what one
    // encoder writes (frame numbers of one and two bytes, a short last block, rates with and without
    // a code of their own), and our reader and the flac tool take it with its signature.
    ZeTestFolder folder;
    struct Case
    {
        int32_t channels;
        int32_t bits;
        uint32_t rate;
        int32_t frames;
    };
    const Case cases[] = {
        {2, 16, 48000, 128 * 4096 + 1234}, {1, 24, 22000, 160 * 4096 + 17}, {3, 16, 44100, 64 * 4096}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.channels) + " channels, " + std::to_string(c.bits) + " bits");
        ZeSampleBuffer b;
        b.SetFormat(c.channels, c.rate, c.frames, false);
        b.SetBits(c.bits);
        std::vector<std::vector<int32_t>> integers(static_cast<size_t>(c.channels));
        uint32_t seed = 5;
        const int32_t top = c.bits == 16 ? 32767 : 8388607;
        for (int32_t ch = 0; ch < c.channels; ++ch)
            for (int32_t i = 0; i < c.frames; ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                const auto v = static_cast<int32_t>(std::lround(0.5 * top * std::sin(i * (0.01 + 0.003 * ch)))) +
                               static_cast<int32_t>((seed >> 24) % 64) - 32;
                integers[static_cast<size_t>(ch)].push_back(v);
                b.GetChannel(ch)[i] = static_cast<float>(v / (top + 1.0));
            }
        const std::string path = folder.Path("long.flac");
        b.SaveFLAC(ZeString::FromUTF8(path));
        const std::vector<uint8_t> ours = ReadBytes(path);
        const std::vector<uint8_t> one = OneEncoderFLAC(integers, c.bits, c.rate);
        ASSERT_EQ(ours.size(), one.size());
        EXPECT_TRUE(ours == one);
        RunTool("flac -s -t " + path);
        ZeSampleBuffer back;
        back.LoadFLAC(ZeString::FromUTF8(path), 2147483647);
        ASSERT_EQ(back.GetLength(), c.frames);
    }
}

TEST(ZeAudioFilesTest, FLACWriterRoundsAndClipsEveryValue)
{
    // Each sample becomes the nearest step of the reader's scale (halves to even), clipped to the
    // width; a NaN becomes 0. The values sit at every place of a block, so that each is converted
    // both in a group of four and alone.
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {std::numeric_limits<float>::quiet_NaN(),
                            inf,
                            -inf,
                            1.5f,
                            -1.5f,
                            1.0f,
                            -1.0f,
                            0.99999994f,
                            -0.99999994f,
                            0.0f,
                            -0.0f,
                            1e-40f,
                            -1e-40f,
                            std::numeric_limits<float>::max(),
                            0.5f / 32768.0f,
                            1.5f / 32768.0f,
                            -0.5f / 32768.0f,
                            2.5f / 8388608.0f,
                            0.123456789f,
                            -0.7654321f,
                            3.0e-5f};
    constexpr int32_t kCount = static_cast<int32_t>(sizeof values / sizeof values[0]);
    for (int32_t bits : {16, 24})
    {
        SCOPED_TRACE(bits);
        const int32_t frames = kCount * 5 + 3;
        ZeSampleBuffer b;
        b.SetFormat(1, 44100, frames, false);
        b.SetBits(bits);
        for (int32_t i = 0; i < frames; ++i)
            b.GetChannel(0)[i] = values[i % kCount];
        ZeMemoryStream stream;
        b.WriteFLAC(stream);
        stream.Seek(0, ZeSeekOrigin::Begin);
        ZeSampleBuffer back;
        back.ReadFLAC(stream, 2147483647);
        ASSERT_EQ(back.GetLength(), frames);
        const double scale = 2147483647.0 / (bits == 16 ? 65536.0 : 256.0);
        const double high = bits == 16 ? 32767.0 : 8388607.0;
        for (int32_t i = 0; i < frames; ++i)
        {
            const double v = static_cast<double>(values[i % kCount]) * scale;
            const double expected = v != v ? 0.0 : std::nearbyint(std::clamp(v, -high - 1.0, high));
            EXPECT_EQ(std::ldexp(static_cast<double>(back.GetChannel(0)[i]), bits - 1), expected) << "sample " << i;
        }
    }
}

TEST(ZeAudioFilesTest, DamagedFLACFailsInsteadOfReturningPartOfIt)
{
    ZeTestFolder folder;
    WriteSourceWave(folder, 2, 99);
    RunTool("flac -s -f -o " + folder.Path("good.flac") + " " + folder.Path("source.wav"));
    const std::vector<uint8_t> good = ReadBytes(folder.Path("good.flac"));
    ASSERT_GT(good.size(), 40000u);
    struct Case
    {
        const char* name;
        size_t offset;
    };
    // The MD5 signature is the last 16 bytes of the stream information, bytes 26 … 41 of the file.
    const Case cases[] = {{"one byte of audio flipped", good.size() / 2}, {"signature changed", 30}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        bytes[c.offset] ^= 0x10;
        const std::string path = folder.Path("damaged.flac");
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        ZeSampleBuffer b = MakeSignal(1, 10, 22050.0, 1);
        try
        {
            b.LoadFLAC(ZeString::FromUTF8(path), 2147483647);
            ADD_FAILURE() << "a damaged file loaded";
        }
        catch (const ZeException& e)
        {
            EXPECT_EQ(e.GetCode(), 256);
            EXPECT_EQ(e.GetMessage().ToUTF8().rfind("Invalid file contents. ", 0), 0u) << e.GetMessage().ToUTF8();
        }
        EXPECT_EQ(b.GetLength(), 10);
        EXPECT_EQ(b.GetSampleRate(), 22050.0);
    }
    // The undamaged file still loads.
    ZeSampleBuffer fine;
    fine.LoadFLAC(ZeString::FromUTF8(folder.Path("good.flac")), 2147483647);
    EXPECT_EQ(fine.GetLength(), 44100);
}

TEST(ZeAudioFilesTest, MP3Callbacks)
{
    using namespace ze::detail::audio;
    // The input is handed over once; the second call stops decoding.
    ZeMP3DecodeRecord record;
    EXPECT_EQ(Mp3InputCallback(record, nullptr), kMp3FlowStop);
    EXPECT_EQ(Mp3ErrorCallback(record, -1), kMp3FlowContinue);

    // Frames append at channel 0's count, clamped to -1 … 1; a mono frame after stereo ones writes
    // channel 0 only.
    const float stereo[6] = {0.5f, -0.25f, 1.5f, -2.0f, 0.0f, 1.0f};
    EXPECT_EQ(Mp3OutputCallback(record, 44100, 2, stereo, 3), kMp3FlowContinue);
    const float mono[2] = {0.125f, -7.0f};
    EXPECT_EQ(Mp3OutputCallback(record, 22050, 1, mono, 2), kMp3FlowContinue);
    EXPECT_EQ(record.sampleRate, 22050);
    EXPECT_EQ(record.channelCount, 1);
    const std::vector<float> left(record.channels[0].begin(), record.channels[0].end());
    const std::vector<float> right(record.channels[1].begin(), record.channels[1].end());
    EXPECT_EQ(left, (std::vector<float>{0.5f, 1.0f, 0.0f, 0.125f, -1.0f}));
    EXPECT_EQ(right, (std::vector<float>{-0.25f, -1.0f, 1.0f}));
    // A stereo frame after the mono one puts channel 1 back in step with channel 0.
    EXPECT_EQ(Mp3OutputCallback(record, 44100, 2, stereo, 1), kMp3FlowContinue);
    EXPECT_EQ(record.channels[0].Count(), 6);
    EXPECT_EQ(record.channels[1].Count(), 6);
    EXPECT_EQ(record.channels[1][3], 0.0f);
    EXPECT_EQ(record.channels[1][5], -0.25f);
}

TEST(ZeAudioFilesTest, SampleConversions)
{
    struct Case
    {
        const char* name;
        uint8_t bytes[10];
        double expected;
    };
    const Case cases[] = {
        {"44100", {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, 44100.0},
        {"-1.5", {0xBF, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 0}, -1.5},
        {"low word", {0x40, 0x3E, 0, 0, 0, 0, 0, 0, 0, 1}, 1.0},
        {"zero", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtendedToDouble(c.bytes), c.expected) << c.name;
    const uint8_t negativeZero[10] = {0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(std::signbit(ExtendedToDouble(negativeZero)));
    const uint8_t negativeNaN[10] = {0xFF, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(std::isnan(ExtendedToDouble(negativeNaN)));
    EXPECT_TRUE(std::signbit(ExtendedToDouble(negativeNaN)));

    const int16_t shorts[3] = {-32768, 0, 32767};
    float floats[3];
    Int16ToFloatArray(floats, shorts, 3);
    EXPECT_EQ(std::vector<float>(floats, floats + 3), (std::vector<float>{-32768.0f, 0.0f, 32767.0f}));
    const int32_t ints[2] = {-2147483647 - 1, 7};
    double doubles[2];
    IntToDoubleArray(doubles, ints, 2);
    EXPECT_EQ(doubles[0], -2147483648.0);
    EXPECT_EQ(doubles[1], 7.0);
    uint16_t halves[2] = {0x1234, 0xFF00};
    SwapBytes16(halves, 2);
    EXPECT_EQ(halves[0], 0x3412);
    EXPECT_EQ(halves[1], 0x00FF);
    uint32_t words[1] = {0x12345678u};
    SwapBytes32(words, 1);
    EXPECT_EQ(words[0], 0x78563412u);
}
