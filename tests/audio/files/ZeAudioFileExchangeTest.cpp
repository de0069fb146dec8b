// Tests of audio files as other programs write and read them (libsndfile and sox, at test time),
// of samples that survive load-save rounds, of the resampled-file cache, of recordings cut short
// by a killed process, and of the readers' answers to hostile files.
#include "audio/buffer/ZePCMCodec_Internal.h"
#include "audio/buffer/ZeSampleBuffer.h"
#include "audio/files/ZeWaveChunkList.h"
#include "audio/files/ZeWaveStreamWriter.h"
#include "core/streams/ZeStream.h"
#include "io/ZeFileStream.h"
#include "io/ZeMemoryStream.h"
#include "tests/audio/ZeAudioTestSupport.h"
#include "tests/io/ZeIoTestSupport.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <malloc.h>
#include <random>
#include <sndfile.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void Put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Put16(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void PutId(Bytes& b, const char* id)
{
    b.insert(b.end(), id, id + 4);
}

uint32_t Get32(const Bytes& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

/// A plain 16-byte "fmt " chunk.
void PutFormat(Bytes& b, uint32_t tag, uint32_t channels, uint32_t rate, uint32_t bits)
{
    PutId(b, "fmt ");
    Put32(b, 16);
    Put16(b, tag);
    Put16(b, channels);
    Put32(b, rate);
    Put32(b, rate * channels * (bits / 8));
    Put16(b, channels * (bits / 8));
    Put16(b, bits);
}

/// The chunks of a RIFF file in order, as (id, stored length, offset of the payload); the walk
/// steps over the pad byte after every odd chunk, as every other program does.
struct Chunk
{
    std::string id;
    uint32_t length;
    size_t payload;
};

std::vector<Chunk> WalkChunks(const Bytes& b)
{
    std::vector<Chunk> chunks;
    size_t at = 12;
    while (at + 8 <= b.size())
    {
        Chunk c{
            std::string(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at) + 4),
            Get32(b, at + 4), at + 8};
        chunks.push_back(c);
        at = c.payload + c.length + (c.length & 1);
    }
    return chunks;
}

/// What libsndfile reads of a file: frames, channels, rate and the samples as ints (left-aligned).
struct SndInfo
{
    int64_t frames = -1;
    int channels = 0;
    int rate = 0;
    std::vector<int> samples;
};

SndInfo ReadWithLibsndfile(const std::string& path)
{
    SndInfo info;
    SF_INFO sf{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &sf);
    if (!file)
    {
        ADD_FAILURE() << "libsndfile cannot open " << path << ": " << sf_strerror(nullptr);
        return info;
    }
    info.frames = sf.frames;
    info.channels = sf.channels;
    info.rate = sf.samplerate;
    info.samples.resize(static_cast<size_t>(sf.frames * sf.channels));
    sf_read_int(file, info.samples.data(), static_cast<sf_count_t>(info.samples.size()));
    sf_close(file);
    return info;
}

/// Writes interleaved doubles through libsndfile in the given format.
void WriteWithLibsndfile(const std::string& path, int format, int channels, int rate,
                         const std::vector<double>& samples)
{
    SF_INFO sf{};
    sf.channels = channels;
    sf.samplerate = rate;
    sf.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &sf);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    // Values are written as they are, with no normalisation or clipping of libsndfile's own.
    sf_command(file, SFC_SET_NORM_DOUBLE, nullptr, SF_TRUE);
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_FALSE);
    ASSERT_EQ(sf_write_double(file, samples.data(), static_cast<sf_count_t>(samples.size())),
              static_cast<sf_count_t>(samples.size()));
    sf_close(file);
}

std::string RunAndRead(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char line[256];
    while (std::fgets(line, sizeof(line), pipe))
        out += line;
    pclose(pipe);
    return out;
}

std::vector<double> Ramp(int32_t count, double scale)
{
    std::vector<double> v(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        v[static_cast<size_t>(i)] = scale * std::sin(0.01 * i * (1 + i % 7));
    return v;
}

/// The samples of the data chunk of a WAVE file (by the chunk walk above).
Bytes DataBytes(const Bytes& file)
{
    for (const Chunk& c : WalkChunks(file))
        if (c.id == "data")
            return Bytes(file.begin() + static_cast<std::ptrdiff_t>(c.payload),
                         file.begin() + static_cast<std::ptrdiff_t>(c.payload + c.length));
    return {};
}
} // namespace

// [Files of other programs]

TEST(ZeAudioFileExchangeTest, ExtensibleFilesAreReadByTheirSubFormat)
{
    ZeTestFolder folder;
    const std::vector<double> values = {0.5, -0.25, 0.125, 0.75, -1.0, 0.0, 0.333, -0.6};
    struct Case
    {
        const char* name;
        int format;
        bool isFloat;
        int32_t bits;
    };
    const Case cases[] = {
        {"WAVEX float", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, true, 32},
        {"WAVEX 16-bit", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, false, 16},
        {"WAVEX 24-bit", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, false, 24},
        {"WAVEX double", SF_FORMAT_WAVEX | SF_FORMAT_DOUBLE, true, 64},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Path("x.wav");
        WriteWithLibsndfile(path, c.format, 2, 44100, values);
        ASSERT_EQ(Get32(ReadFileBytes(path), 20) & 0xFFFF, 0xFFFEu); // really the extensible tag
        ZeSampleBuffer b;
        b.LoadWAVE(ZeString::FromUTF8(path));
        ASSERT_EQ(b.GetChannelCount(), 2);
        ASSERT_EQ(b.GetLength(), 4);
        EXPECT_EQ(b.IsFloat(), c.isFloat);
        EXPECT_EQ(b.GetBits(), c.bits);
        for (int32_t i = 0; i < 4; ++i)
            for (int32_t ch = 0; ch < 2; ++ch)
            {
                const double expected = values[static_cast<size_t>(i * 2 + ch)];
                EXPECT_NEAR(b.GetChannel(ch)[i], expected, c.isFloat ? 1e-7 : 1.0 / (1 << (c.bits - 2)))
                    << "frame " << i << " channel " << ch;
            }
    }
}

TEST(ZeAudioFileExchangeTest, ChunksAfterAnOddDataChunkSurviveLoadAndSave)
{
    ZeTestFolder folder;
    // 8-bit mono, 1001 frames: an odd data chunk, its pad byte, then LIST (odd, padded) and inst.
    const char info[] = "INFOICMT\x05\0\0\0take";
    const Bytes list(info, info + 17);
    const uint8_t inst[7] = {60, 0, 0, 0, 127, 1, 127};
    Bytes file;
    PutId(file, "RIFF");
    Put32(file, 0);
    PutId(file, "WAVE");
    PutFormat(file, 1, 1, 22050, 8);
    PutId(file, "data");
    Put32(file, 1001);
    for (int i = 0; i < 1001; ++i)
        file.push_back(static_cast<uint8_t>(127 + (i % 50) - 25));
    file.push_back(0);
    PutId(file, "LIST");
    Put32(file, static_cast<uint32_t>(list.size()));
    file.insert(file.end(), list.begin(), list.end());
    file.push_back(0);
    PutId(file, "inst");
    Put32(file, 7);
    file.insert(file.end(), inst, inst + 7);
    file.push_back(0);
    const uint32_t riff = static_cast<uint32_t>(file.size() - 8);
    std::memcpy(file.data() + 4, &riff, 4);
    const std::string source = folder.Path("odd.wav");
    WriteFileBytes(source, file);

    ZeSampleBuffer b;
    b.LoadWAVE(ZeString::FromUTF8(source));
    ASSERT_EQ(b.GetLength(), 1001);
    ASSERT_NE(b.GetChunkList(), nullptr);
    const auto& kept = b.GetChunkList()->GetChunks();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(std::string(kept[0].begin(), kept[0].begin() + 4), "LIST");
    EXPECT_EQ(std::string(kept[1].begin(), kept[1].begin() + 4), "inst");
    EXPECT_TRUE(b.GetChunkList()->hasInstrument);
    EXPECT_EQ(b.GetChunkList()->instrument[0], 60);

    // Saved again, every chunk is where other programs look for it.
    const std::string saved = folder.Path("saved.wav");
    b.SaveWAVE(ZeString::FromUTF8(saved), ZeString());
    const Bytes out = ReadFileBytes(saved);
    EXPECT_EQ(Get32(out, 4), out.size() - 8);
    std::vector<std::string> ids;
    for (const Chunk& c : WalkChunks(out))
        ids.push_back(c.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"fmt ", "data", "LIST", "inst"}));
    EXPECT_EQ(out[WalkChunks(out)[3].payload], 60);
    EXPECT_EQ(DataBytes(out), Bytes(file.begin() + 44, file.begin() + 44 + 1001)); // bit for bit
    const SndInfo sf = ReadWithLibsndfile(saved);
    EXPECT_EQ(sf.frames, 1001);
    SNDFILE* handle = nullptr;
    SF_INFO sfInfo{};
    handle = sf_open(saved.c_str(), SFM_READ, &sfInfo);
    ASSERT_NE(handle, nullptr);
    const char* comment = sf_get_string(handle, SF_STR_COMMENT);
    EXPECT_STREQ(comment ? comment : "", "take");
    sf_close(handle);

    // A file of the older writer, whose LIST follows the odd data chunk without a pad byte, still
    // loads its chunks.
    Bytes old(file.begin(), file.begin() + 44 + 1001);
    old.insert(old.end(), file.begin() + 44 + 1002, file.end());
    WriteFileBytes(source, old);
    ZeSampleBuffer fromOld;
    fromOld.LoadWAVE(ZeString::FromUTF8(source));
    EXPECT_EQ(fromOld.GetLength(), 1001);
    ASSERT_NE(fromOld.GetChunkList(), nullptr);
    EXPECT_EQ(fromOld.GetChunkList()->GetChunks().size(), 2u);
    EXPECT_TRUE(fromOld.GetChunkList()->hasInstrument);
}

TEST(ZeAudioFileExchangeTest, EightBitFilesCentreOnTheUnsignedZero)
{
    // Unsigned 8-bit samples have their zero at 128, as every other reader assumes; the scale is 127.
    ZeTestFolder folder;
    ZeSampleBuffer b = MakeBuffer({{0.0f, 1.0f, -1.0f, 0.25f, -0.25f, 2.0f, -2.0f}}, 22050.0);
    b.SetBits(8);
    const std::string path = folder.Path("eight.wav");
    b.SaveWAVE(ZeString::FromUTF8(path), ZeString());
    EXPECT_EQ(DataBytes(ReadFileBytes(path)), Bytes({128, 255, 1, 160, 96, 255, 1}));

    // Read back, every byte gives (byte - 128) / 127 again: silence stays silence.
    ZeSampleBuffer back;
    back.LoadWAVE(ZeString::FromUTF8(path));
    ASSERT_EQ(back.GetLength(), 7);
    EXPECT_EQ(back.GetChannel(0)[0], 0.0f);
    EXPECT_EQ(back.GetChannel(0)[1], 1.0f);
    EXPECT_EQ(back.GetChannel(0)[2], -1.0f);
    EXPECT_EQ(back.GetChannel(0)[6], -1.0f) << "an overdriven sample is limited to -1";

    // libsndfile reads our silence as 0.
    const SndInfo sf = ReadWithLibsndfile(path);
    ASSERT_EQ(sf.samples.size(), 7u);
    EXPECT_EQ(sf.samples[0], 0);
    EXPECT_EQ(sf.samples[1] >> 24, 127);
    EXPECT_EQ(sf.samples[2] >> 24, -127);

    // AIFF's signed 8-bit sample s is the unsigned byte s + 128: both forms read alike, -128 too.
    Bytes aiff = {'F', 'O', 'R', 'M', 0, 0,  0, 50, 'A',  'I',  'F',  'F',  'C', 'O', 'M',  'M',  0,    0,   0,   18,
                  0,   1,   0,   0,   0, 4,  0, 8,  0x40, 0x0E, 0xAC, 0x44, 0,   0,   0,    0,    0,    0,   'S', 'S',
                  'N', 'D', 0,   0,   0, 12, 0, 0,  0,    0,    0,    0,    0,   0,   0x00, 0x7F, 0x81, 0x80};
    const std::string aiffPath = folder.Path("eight.aiff");
    WriteFileBytes(aiffPath, aiff);
    ZeSampleBuffer fromAiff;
    fromAiff.LoadFile(ZeString::FromUTF8(aiffPath));
    ASSERT_EQ(fromAiff.GetLength(), 4);
    const float expected[] = {0.0f, 1.0f, -1.0f, -128.0f * static_cast<float>(1.0 / 127.0)};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(fromAiff.GetChannel(0)[i], expected[i]) << "sample " << i;
    fromAiff.SaveWAVE(ZeString::FromUTF8(path), ZeString());
    EXPECT_EQ(DataBytes(ReadFileBytes(path)), Bytes({128, 255, 1, 0}));
}

TEST(ZeAudioFileExchangeTest, AiffChunksOfOddLengthAreFollowedByTheirPadByte)
{
    // An "AUTH" chunk of 3 bytes carries a pad byte before the next chunk, as every AIFF writer
    // puts it; the same for an AIFC "COMM" whose length is odd.
    ZeTestFolder folder;
    const auto be32 = [](Bytes& b, uint32_t v)
    {
        for (int i = 3; i >= 0; --i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const auto image = [&](bool aifc)
    {
        Bytes b;
        PutId(b, "FORM");
        be32(b, 0);
        PutId(b, aifc ? "AIFC" : "AIFF");
        PutId(b, "AUTH");
        be32(b, 3);
        b.insert(b.end(), {'Z', 'e', 'V', 0});
        PutId(b, "COMM");
        be32(b, aifc ? 23 : 18);
        b.insert(b.end(), {0, 1, 0, 0, 0, 2, 0, 16, 0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0});
        if (aifc)
            b.insert(b.end(), {'s', 'o', 'w', 't', 0, 0});
        PutId(b, "SSND");
        be32(b, 12);
        be32(b, 0);
        be32(b, 0);
        // 16384 and -16384, big-endian or ("sowt") little-endian.
        if (aifc)
            b.insert(b.end(), {0x00, 0x40, 0x00, 0xC0});
        else
            b.insert(b.end(), {0x40, 0x00, 0xC0, 0x00});
        const uint32_t form = static_cast<uint32_t>(b.size() - 8);
        for (int i = 0; i < 4; ++i)
            b[4 + i] = static_cast<uint8_t>(form >> (8 * (3 - i)));
        return b;
    };
    for (bool aifc : {false, true})
    {
        SCOPED_TRACE(aifc ? "AIFC" : "AIFF");
        const std::string path = folder.Path(aifc ? "padded.aifc" : "padded.aiff");
        WriteFileBytes(path, image(aifc));
        ZeSampleBuffer b;
        b.LoadAIFF(ZeString::FromUTF8(path));
        ASSERT_EQ(b.GetLength(), 2);
        EXPECT_EQ(b.GetChannelCount(), 1);
        EXPECT_EQ(b.GetSampleRate(), 44100.0);
        EXPECT_GT(b.GetChannel(0)[0], 0.49f);
        EXPECT_LT(b.GetChannel(0)[1], -0.49f);
    }

    // libsndfile writes an artist of odd length the same way, before the samples.
    const std::string written = folder.Path("artist.aiff");
    {
        SF_INFO sf{};
        sf.channels = 1;
        sf.samplerate = 48000;
        sf.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(written.c_str(), SFM_WRITE, &sf);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        ASSERT_EQ(sf_set_string(file, SF_STR_ARTIST, "ZeV"), 0);
        const short samples[3] = {100, -200, 300};
        ASSERT_EQ(sf_write_short(file, samples, 3), 3);
        sf_close(file);
    }
    ZeSampleBuffer fromLibsndfile;
    fromLibsndfile.LoadAIFF(ZeString::FromUTF8(written));
    ASSERT_EQ(fromLibsndfile.GetLength(), 3);
    EXPECT_EQ(fromLibsndfile.GetSampleRate(), 48000.0);
    EXPECT_GT(fromLibsndfile.GetChannel(0)[2], 0.0f);
    EXPECT_LT(fromLibsndfile.GetChannel(0)[1], 0.0f);
}

TEST(ZeAudioFileExchangeTest, WrittenFilesReadBackExactlyInOtherPrograms)
{
    ZeTestFolder folder;
    struct Case
    {
        const char* name;
        int32_t channels;
        int32_t frames;
        int32_t bits;
    };
    const Case cases[] = {
        {"24-bit mono, 1 frame", 1, 1, 24},        {"24-bit mono, 1001 frames", 1, 1001, 24},
        {"24-bit stereo, 999 frames", 2, 999, 24}, {"8-bit mono, 1001 frames", 1, 1001, 8},
        {"8-bit 3 channels, 7 frames", 3, 7, 8},   {"16-bit stereo, 1000 frames", 2, 1000, 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeSampleBuffer b = MakeSignal(c.channels, c.frames, 44100.0, 7 + c.frames);
        b.SetBits(c.bits);
        // A kept chunk after the samples shows that every program finds it past an odd data chunk.
        auto chunks = std::make_unique<ZeWaveChunkList>();
        chunks->Add("note", "abc", 3);
        b.SetChunkList(std::move(chunks));
        const std::string path = folder.Path("ours.wav");
        b.SaveWAVE(ZeString::FromUTF8(path), ZeString());
        const Bytes file = ReadFileBytes(path);
        EXPECT_EQ(Get32(file, 4), file.size() - 8);
        const std::vector<Chunk> walk = WalkChunks(file);
        ASSERT_EQ(walk.size(), 3u);
        EXPECT_EQ(walk[1].id, "data");
        EXPECT_EQ(walk[1].length, static_cast<uint32_t>(c.frames * c.channels * c.bits / 8));
        EXPECT_EQ(walk[2].id, "note");
        const SndInfo sf = ReadWithLibsndfile(path);
        EXPECT_EQ(sf.frames, c.frames);
        EXPECT_EQ(sf.channels, c.channels);
        const std::string soxSamples = RunAndRead("soxi -s " + path + " 2>/dev/null");
        EXPECT_EQ(soxSamples, std::to_string(c.frames) + "\n");
        // And libsndfile's samples are ours: the file's integers, left-aligned to 32 bits.
        ZeSampleBuffer back;
        back.LoadWAVE(ZeString::FromUTF8(path));
        ASSERT_EQ(back.GetLength(), c.frames);
        for (int32_t i = 0; i < c.frames; ++i)
            for (int32_t ch = 0; ch < c.channels; ++ch)
            {
                const int shift = 32 - c.bits;
                const int64_t stored = sf.samples[static_cast<size_t>(i * c.channels + ch)] >> shift;
                const float expected = c.bits == 8 ? static_cast<float>(stored) * static_cast<float>(1.0 / 127.0)
                                       : c.bits == 16
                                           ? static_cast<float>(stored) * static_cast<float>(1.0 / 32767.0)
                                           : static_cast<float>(stored) * static_cast<float>(1.0 / 8388607.0);
                ASSERT_EQ(back.GetChannel(ch)[i], expected) << "frame " << i;
            }
    }
}

TEST(ZeAudioFileExchangeTest, RF64AndLongDataChunksAreRead)
{
    ZeTestFolder folder;
    const std::vector<double> values = Ramp(2000, 0.7);
    const std::string rf64 = folder.Path("long.rf64");
    WriteWithLibsndfile(rf64, SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 2, 48000, values);
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(ReadFileBytes(rf64).data()), 4), "RF64");
    ZeSampleBuffer b;
    b.LoadFile(ZeString::FromUTF8(rf64)); // an unknown extension: the WAVE reader comes first
    ASSERT_EQ(b.GetLength(), 1000);
    EXPECT_EQ(b.GetSampleRate(), 48000.0);
    const SndInfo sf = ReadWithLibsndfile(rf64);
    for (int32_t i = 0; i < 1000; ++i)
        ASSERT_EQ(b.GetChannel(1)[i], static_cast<float>(sf.samples[static_cast<size_t>(i * 2 + 1)] >> 16) *
                                          static_cast<float>(1.0 / 32767.0));

    // Data lengths of 2 to 4 GiB are unsigned, not negative; a length beyond the file's end (a
    // recording cut short) and a zero length read the samples to the end of the file.
    for (uint32_t stored : {0x90000000u, 0xFFFFFFF0u, 0u, 100000u})
    {
        SCOPED_TRACE(stored);
        Bytes file;
        PutId(file, "RIFF");
        Put32(file, 0xFFFFFFFFu);
        PutId(file, "WAVE");
        PutFormat(file, 1, 1, 44100, 16);
        PutId(file, "data");
        Put32(file, stored);
        for (int i = 0; i < 300; ++i)
            Put16(file, static_cast<uint32_t>(i * 100));
        const std::string path = folder.Path("claims.wav");
        WriteFileBytes(path, file);
        ZeSampleBuffer c;
        c.LoadWAVE(ZeString::FromUTF8(path));
        ASSERT_EQ(c.GetLength(), 300);
        EXPECT_EQ(c.GetChannel(0)[299], 29900.0f * static_cast<float>(1.0 / 32767.0));
    }
}

// An RF64 file's 32-bit sizes hold 0xFFFFFFFF; the true sizes are in its "ds64" chunk.
TEST(ZeAudioFileExchangeTest, RF64SizesComeFromTheirDs64Chunk)
{
    ZeTestFolder folder;
    struct Case
    {
        const char* name;
        const char* form;
        int32_t ds64Length; // 0: no ds64 chunk
        uint64_t dataSize;
        bool instAfterData;
        int32_t frames; // -1: the load fails with "Invalid ds64 chunk."
    };
    const Case cases[] = {
        {"sizes from ds64, a chunk after the data", "RF64", 28, 600, true, 300},
        {"ds64 with a table entry", "RF64", 40, 600, true, 300},
        {"a data size beyond the file reads what is there", "RF64", 28, uint64_t{1} << 33, false, 300},
        {"without ds64 the data run to the end", "RF64", 0, 0, false, 300},
        {"ds64 too short", "RF64", 20, 600, false, -1},
        {"ds64 of a RIFF file is an ordinary chunk", "RIFF", 28, uint64_t{1} << 33, false, 250},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes file;
        PutId(file, c.form);
        Put32(file, 0xFFFFFFFFu);
        PutId(file, "WAVE");
        if (c.ds64Length > 0)
        {
            PutId(file, "ds64");
            Put32(file, static_cast<uint32_t>(c.ds64Length));
            Bytes body(static_cast<size_t>(c.ds64Length), 0);
            for (int i = 0; i < 8 && 8 + i < c.ds64Length; ++i)
                body[static_cast<size_t>(8 + i)] = static_cast<uint8_t>(c.dataSize >> (8 * i));
            file.insert(file.end(), body.begin(), body.end());
        }
        PutFormat(file, 1, 1, 44100, 16);
        PutId(file, "data");
        Put32(file, std::strcmp(c.form, "RF64") == 0 ? 0xFFFFFFFFu : 500u);
        for (int i = 0; i < 300; ++i)
            Put16(file, static_cast<uint32_t>(i * 100));
        if (c.instAfterData)
        {
            PutId(file, "inst");
            Put32(file, 8);
            file.insert(file.end(), {60, 0, 0, 0, 127, 1, 127, 0});
        }
        const std::string path = folder.Path("sizes.rf64");
        WriteFileBytes(path, file);
        ZeSampleBuffer b;
        if (c.frames < 0)
        {
            ExpectZeFailure([&] { b.LoadWAVE(ZeString::FromUTF8(path)); }, "Invalid file contents. Invalid ds64 chunk.",
                            256);
            continue;
        }
        b.LoadWAVE(ZeString::FromUTF8(path));
        ASSERT_EQ(b.GetLength(), c.frames);
        EXPECT_EQ(b.GetChannel(0)[c.frames - 1],
                  static_cast<float>((c.frames - 1) * 100) * static_cast<float>(1.0 / 32767.0));
        ASSERT_NE(b.GetChunkList(), nullptr);
        EXPECT_EQ(b.GetChunkList()->hasInstrument, c.instAfterData);
        // The ds64 chunk of an RF64 file describes that file only: a save is a plain RIFF file
        // without it. In a RIFF file it is any other chunk, and kept.
        int64_t length = 0;
        EXPECT_EQ(b.GetChunkList()->Find("ds64", length) != nullptr, std::strcmp(c.form, "RIFF") == 0);
    }
}

// [Repeated saves]

TEST(ZeAudioFileExchangeTest, LoadAndSaveKeepEverySampleBitForBit)
{
    // Every stored value survives import and the file writers' export.
    for (int32_t bits : {8, 16, 24})
    {
        SCOPED_TRACE(bits);
        const int32_t width = bits / 8;
        const int64_t count = int64_t{1} << bits;
        Bytes stored(static_cast<size_t>(count * width));
        for (int64_t v = 0; v < count; ++v)
            for (int32_t k = 0; k < width; ++k)
                stored[static_cast<size_t>(v * width + k)] = static_cast<uint8_t>(v >> (8 * k));
        ZeSampleBuffer b;
        b.ImportPCM(stored.data(), static_cast<int64_t>(stored.size()), bits, 1, false, 0, 0);
        Bytes again(stored.size());
        const float* in[1] = {b.GetChannel(0)};
        ze::detail::audio::EncodeFileFrames(again.data(), in, 1, count, bits, false);
        ASSERT_EQ(again, stored);
    }

    // Ten rounds of load and save through files that sox made change nothing.
    ZeTestFolder folder;
    const ZeSampleBuffer signal = MakeSignal(2, 4000, 44100.0, 5);
    const std::string raw = folder.Path("signal.raw");
    {
        std::vector<float> interleaved;
        for (int32_t i = 0; i < signal.GetLength(); ++i)
            for (int32_t c = 0; c < 2; ++c)
                interleaved.push_back(signal.GetChannel(c)[i] * 1.05f); // a few samples beyond full scale
        std::ofstream(raw, std::ios::binary)
            .write(reinterpret_cast<const char*>(interleaved.data()),
                   static_cast<std::streamsize>(interleaved.size() * 4));
    }
    for (int32_t bits : {16, 24})
    {
        SCOPED_TRACE(bits);
        const std::string path = folder.Path("round.wav");
        ASSERT_EQ(std::system(("sox -t raw -r 44100 -e floating-point -b 32 -c 2 " + raw + " -e signed-integer -b " +
                               std::to_string(bits) + " " + path + " 2>/dev/null")
                                  .c_str()),
                  0);
        const Bytes original = DataBytes(ReadFileBytes(path));
        ASSERT_EQ(original.size(), static_cast<size_t>(4000 * 2 * bits / 8));
        for (int round = 0; round < 10; ++round)
        {
            ZeSampleBuffer b;
            b.LoadWAVE(ZeString::FromUTF8(path));
            b.SaveWAVE(ZeString::FromUTF8(path), ZeString());
        }
        const Bytes after = DataBytes(ReadFileBytes(path));
        ASSERT_EQ(after.size(), original.size());
        size_t changed = 0;
        for (size_t i = 0; i < after.size(); ++i)
            changed += after[i] != original[i];
        EXPECT_EQ(changed, 0u);

        // The FLAC writer keeps the samples of a FLAC file the same way.
        const std::string flac = folder.Path("round.flac");
        ASSERT_EQ(std::system(("flac -s -f -o " + flac + " " + path + " 2>/dev/null").c_str()), 0);
        for (int round = 0; round < 3; ++round)
        {
            ZeSampleBuffer b;
            b.LoadFLAC(ZeString::FromUTF8(flac), 2147483647);
            b.SaveFLAC(ZeString::FromUTF8(flac));
        }
        const std::string decoded = folder.Path("decoded.wav");
        ASSERT_EQ(std::system(("flac -s -f -d -o " + decoded + " " + flac + " 2>/dev/null").c_str()), 0);
        EXPECT_EQ(DataBytes(ReadFileBytes(decoded)), original);
    }
}

// [The resampled-file cache]

TEST(ZeAudioFileExchangeTest, ResampledCacheServesOnlyTheSourceItWasMadeFrom)
{
    ZeTestFolder folder;
    const ZeString source = folder.ZePath("ir.wav");
    const std::string cache = folder.Path(".ir.wav44");
    ZeSampleBuffer first = MakeSignal(1, 4800, 48000.0, 1);
    first.SetBits(32);
    first.SetFloat(true);
    first.SaveWAVE(source, ZeString());
    ZeSampleBuffer loaded;
    loaded.LoadFileAtRate(source, 44100.0, true);
    ASSERT_TRUE(std::filesystem::exists(cache));
    const float firstValue = loaded.GetChannel(0)[100];
    EXPECT_EQ(loaded.GetChunkList() == nullptr || loaded.GetChunkList()->GetChunks().empty(), true);

    // The next load reads the cache (a marked cache file shows it).
    {
        ZeSampleBuffer fromCache;
        fromCache.LoadFileAtRate(source, 44100.0, true);
        EXPECT_EQ(fromCache.GetChannel(0)[100], firstValue);
        EXPECT_TRUE(fromCache.GetChunkList() == nullptr || fromCache.GetChunkList()->GetChunks().empty());
    }

    // The source changes: same size, other samples, another time of change.
    ZeSampleBuffer second = first;
    second.Gain(0.5f, 0, second.GetLength() - 1);
    second.SaveWAVE(source, ZeString());
    const auto time = std::filesystem::last_write_time(folder.Path("ir.wav"));
    std::filesystem::last_write_time(folder.Path("ir.wav"), time + std::chrono::seconds(3));
    ZeSampleBuffer again;
    again.LoadFileAtRate(source, 44100.0, true);
    EXPECT_NEAR(again.GetChannel(0)[100], firstValue * 0.5f, 1e-6f);

    // Only the time changes (a file written again): the cache is made again too.
    std::filesystem::last_write_time(folder.Path("ir.wav"), time + std::chrono::seconds(9));
    ZeSampleBuffer touched;
    touched.LoadFileAtRate(source, 44100.0, true);
    EXPECT_NEAR(touched.GetChannel(0)[100], firstValue * 0.5f, 1e-6f);

    // A cache of another rate that shares the kilohertz of the name is not taken for this rate.
    ZeSampleBuffer other;
    other.LoadFileAtRate(source, 44000.0, true);
    EXPECT_EQ(other.GetSampleRate(), 44000.0);
    EXPECT_EQ(other.GetLength(), static_cast<int32_t>(4800.0 * 44000.0 / 48000.0));
}

// [Recordings cut short]

namespace
{
constexpr int32_t kBlockFrames = 480;

float RecordedSample(int64_t frame, int32_t channel)
{
    return static_cast<float>(((frame * 7 + channel * 3) % 2001) - 1000) / 1000.0f;
}
} // namespace

// Run only as a child process by the kill test (disabled otherwise, and skipped without
// ZE_RECORDING_CHILD): records until killed, reporting on standard output the frames each finished
// Write holds.
TEST(ZeRecordingChild, DISABLED_RecordsUntilKilled)
{
    const char* path = std::getenv("ZE_RECORDING_CHILD");
    if (path == nullptr)
        GTEST_SKIP() << "runs only as the kill test's child";
    ZeWaveStreamWriter writer;
    writer.OpenFile(ZeString::FromUTF8(path), 2, 48000.0, 32, true);
    ZeSampleBuffer block;
    block.SetFormat(2, 48000.0, kBlockFrames, false);
    for (int64_t frame = 0;; frame += kBlockFrames)
    {
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < kBlockFrames; ++i)
                block.GetChannel(c)[i] = RecordedSample(frame + i, c);
        writer.Write(block);
        const std::string line = std::to_string(frame + kBlockFrames) + "\n";
        if (write(1, line.data(), line.size()) < 0)
            break;
    }
}

TEST(ZeAudioFileExchangeTest, RecordingKilledAtRandomMomentsKeepsEveryWrittenFrame)
{
    ZeTestFolder folder;
    std::mt19937 random(46);
    int lost = 0;
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE(round);
        const std::string path = folder.Path("take" + std::to_string(round) + ".wav");
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        env.push_back("ZE_RECORDING_CHILD=" + path);
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        std::string filter = "--gtest_filter=ZeRecordingChild.DISABLED_RecordsUntilKilled";
        std::string disabled = "--gtest_also_run_disabled_tests";
        char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, self.c_str(), &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        // Kill after a random number of reported blocks, at a random moment of the next one.
        const int64_t reports = std::uniform_int_distribution<int>(1, 40)(random);
        std::string text;
        int64_t confirmed = 0, lines = 0;
        char chunk[256];
        while (lines < reports)
        {
            const ssize_t n = read(out[0], chunk, sizeof(chunk));
            if (n <= 0)
                break;
            text.append(chunk, static_cast<size_t>(n));
            size_t end;
            while ((end = text.find('\n')) != std::string::npos)
            {
                const std::string line = text.substr(0, end);
                text.erase(0, end + 1);
                if (line.find_first_not_of("0123456789") == std::string::npos && !line.empty())
                {
                    confirmed = std::stoll(line);
                    ++lines;
                }
            }
        }
        usleep(std::uniform_int_distribution<int>(0, 2000)(random));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(out[0]);
        ASSERT_GT(confirmed, 0) << "the child recorded nothing";
        ZeSampleBuffer b;
        try
        {
            b.LoadWAVE(ZeString::FromUTF8(path));
        }
        catch (const ZeException& e)
        {
            ++lost;
            ADD_FAILURE() << "killed recording does not load: " << e.GetMessage().ToUTF8();
            continue;
        }
        EXPECT_TRUE(b.IsFloat());
        ASSERT_GE(b.GetLength(), confirmed);
        for (int32_t i = 0; i < b.GetLength(); ++i)
            for (int32_t c = 0; c < 2; ++c)
                ASSERT_EQ(b.GetChannel(c)[i], RecordedSample(i, c)) << "frame " << i;
    }
    EXPECT_EQ(lost, 0);
}

// [Hostile files and memory]

namespace
{
/// A stream of a real file followed by as many zero bytes as asked, never held in memory; it notes
/// the most memory the process had allocated at any of its reads.
class PaddedStream : public ZeStream
{
public:
    PaddedStream(Bytes head, int64_t zeros)
        : m_head(std::move(head))
        , m_size(static_cast<int64_t>(m_head.size()) + zeros)
    {
    }
    int64_t Read(void* buffer, int64_t count) override
    {
        const int64_t n = std::max<int64_t>(0, std::min(count, m_size - m_position));
        auto* out = static_cast<uint8_t*>(buffer);
        for (int64_t i = 0; i < n; ++i)
        {
            const int64_t at = m_position + i;
            out[i] = at < static_cast<int64_t>(m_head.size()) ? m_head[static_cast<size_t>(at)] : 0;
        }
        m_position += n;
        const struct mallinfo2 info = mallinfo2();
        peak = std::max(peak, info.uordblks + info.hblkhd);
        return n;
    }
    void Seek(int64_t offset, ZeSeekOrigin origin) override
    {
        m_position = origin == ZeSeekOrigin::Begin ? offset
                     : origin == ZeSeekOrigin::End ? m_size + offset
                                                   : m_position + offset;
    }
    int64_t GetPosition() override { return m_position; }
    int64_t GetSize() override { return m_size; }
    bool IsEndOfStream() override { return m_position >= m_size; }

    size_t peak = 0;

private:
    Bytes m_head;
    int64_t m_size;
    int64_t m_position = 0;
};
} // namespace

TEST(ZeAudioFileExchangeTest, MP3ReaderDoesNotHoldTheWholeFile)
{
    ZeTestFolder folder;
    ZeSampleBuffer signal = MakeSignal(2, 44100, 44100.0, 3);
    signal.SetBits(16);
    signal.SaveWAVE(folder.ZePath("clip.wav"), ZeString());
    ASSERT_EQ(
        std::system(("lame --quiet -b 128 " + folder.Path("clip.wav") + " " + folder.Path("clip.mp3") + " 2>/dev/null")
                        .c_str()),
        0);
    const Bytes mp3 = ReadFileBytes(folder.Path("clip.mp3"));
    const struct mallinfo2 before = mallinfo2();
    constexpr int64_t kTail = 48 << 20;
    PaddedStream stream(mp3, kTail);
    ZeSampleBuffer b;
    b.ReadMP3(stream);
    EXPECT_GT(b.GetLength(), 40000);
    EXPECT_LT(static_cast<int64_t>(stream.peak) - static_cast<int64_t>(before.uordblks + before.hblkhd),
              int64_t{16} << 20);
}

TEST(ZeAudioFileExchangeTest, HostileFilesGetTheReadersOwnErrors)
{
    const std::string data = ZE_TEST_DATA_DIR "/audio/hostile/";
    // The ZAF header's channels x frames x 4 passes the 64-bit range.
    ExpectZeFailure([&] { ZeSampleBuffer().LoadZAF(ZeString::FromUTF8(data + "overflow.zaf")); },
                    "Invalid file contents. Could not load samples.", 256);
    // An AIFF rate of 0.3 Hz would round to a rate of 0.
    ExpectZeFailure([&] { ZeSampleBuffer().LoadAIFF(ZeString::FromUTF8(data + "rate-0.3.aiff")); },
                    "Invalid file contents. The stream is not an AIFF standard file.", 256);
    // Two channels and not one sample byte: an empty buffer of two channels.
    ZeSampleBuffer empty;
    empty.LoadAIFF(ZeString::FromUTF8(data + "no-samples.aiff"));
    EXPECT_EQ(empty.GetChannelCount(), 2);
    EXPECT_EQ(empty.GetLength(), 0);
    ZeSampleBuffer emptyWave;
    emptyWave.LoadWAVE(ZeString::FromUTF8(data + "no-samples.wav"));
    EXPECT_EQ(emptyWave.GetLength(), 0);
    // A rate whose byte rate passes 32 bits: saved with the byte rate held at the field's limit.
    ZeTestFolder folder;
    ZeSampleBuffer fast;
    fast.LoadWAVE(ZeString::FromUTF8(data + "rate-2e9.wav"));
    EXPECT_EQ(fast.GetSampleRate(), 2000000000.0);
    fast.SaveWAVE(folder.ZePath("fast.wav"), ZeString());
    const Bytes saved = ReadFileBytes(folder.Path("fast.wav"));
    EXPECT_EQ(Get32(saved, 24), 2000000000u);
    EXPECT_EQ(Get32(saved, 28), 0xFFFFFFFFu);
}

namespace
{
/// The payload of a WAVE image's "data" chunk.
Bytes DataChunk(const ZeMemoryStream& image)
{
    const uint8_t* bytes = image.GetData();
    const auto size = static_cast<size_t>(const_cast<ZeMemoryStream&>(image).GetSize());
    for (size_t at = 12; at + 8 <= size;)
    {
        uint32_t length;
        std::memcpy(&length, bytes + at + 4, 4);
        if (std::memcmp(bytes + at, "data", 4) == 0)
            return Bytes(bytes + at + 8, bytes + std::min(size, at + 8 + length));
        at += 8 + length + (length & 1);
    }
    return {};
}
} // namespace

// One buffer recorded through the streaming writer (in two writes) and saved as a file holds the
// same sample bytes at every format: the same rounding to the nearest step of the import scale for
// 8, 16 and 24 bits, the same clipping for 32, samples beyond full scale, halves and NaN included.
// Float files, saved and recorded, carry the format extension's size and the "fact" chunk of
// non-PCM data: sox reads them without a warning, libsndfile and our reader read every sample back,
// and a loaded file saved again holds one "fact" chunk with its own count.
TEST(ZeAudioFileExchangeTest, FloatFilesCarryTheFactChunkOtherProgramsExpect)
{
    ZeTestFolder folder;
    const int32_t frames = 1001;
    ZeSampleBuffer b = MakeSignal(2, frames, 48000.0, 5);
    b.SetBits(32);
    b.SetFloat(true);
    const std::string saved = folder.Path("saved.wav");
    const std::string recorded = folder.Path("recorded.wav");
    const std::string again = folder.Path("again.wav");
    b.SaveWAVE(ZeString::FromUTF8(saved), ZeString());
    {
        ZeWaveStreamWriter writer;
        writer.OpenFile(ZeString::FromUTF8(recorded), 2, 48000.0, 32, true);
        writer.Write(b);
        writer.Close();
    }
    {
        ZeSampleBuffer loaded;
        loaded.LoadWAVE(ZeString::FromUTF8(saved));
        loaded.SetLength(frames - 1, false, false);
        loaded.SaveWAVE(ZeString::FromUTF8(again), ZeString());
    }
    for (const std::string& path : {saved, recorded, again})
    {
        SCOPED_TRACE(path);
        const int32_t expected = path == again ? frames - 1 : frames;
        const std::string soxi = RunAndRead("soxi " + path + " 2>&1");
        EXPECT_EQ(soxi.find("WARN"), std::string::npos) << soxi;
        EXPECT_EQ(RunAndRead("soxi -s " + path + " 2>/dev/null"), std::to_string(expected) + "\n");
        const Bytes file = ReadFileBytes(path);
        EXPECT_EQ(Get32(file, 4), file.size() - 8);
        int facts = 0;
        for (const Chunk& chunk : WalkChunks(file))
        {
            if (chunk.id == "fmt ")
            {
                ASSERT_EQ(chunk.length, 18u);
                EXPECT_EQ(file[chunk.payload] | (file[chunk.payload + 1] << 8), 3);
                EXPECT_EQ(file[chunk.payload + 16] | (file[chunk.payload + 17] << 8), 0);
            }
            if (chunk.id == "fact")
            {
                ++facts;
                ASSERT_EQ(chunk.length, 4u);
                EXPECT_EQ(Get32(file, chunk.payload), static_cast<uint32_t>(expected));
            }
        }
        EXPECT_EQ(facts, 1);
        SF_INFO info{};
        SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(sf, nullptr) << sf_strerror(nullptr);
        std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
        sf_read_float(sf, samples.data(), static_cast<sf_count_t>(samples.size()));
        sf_close(sf);
        ASSERT_EQ(info.frames, expected);
        ASSERT_EQ(info.channels, 2);
        ZeSampleBuffer back;
        back.LoadWAVE(ZeString::FromUTF8(path));
        ASSERT_EQ(back.GetLength(), expected);
        for (int32_t i = 0; i < expected; ++i)
            for (int32_t ch = 0; ch < 2; ++ch)
            {
                ASSERT_EQ(back.GetChannel(ch)[i], b.GetChannel(ch)[i]) << "frame " << i;
                ASSERT_EQ(samples[static_cast<size_t>(i * 2 + ch)], b.GetChannel(ch)[i]) << "frame " << i;
            }
    }
}

TEST(ZeAudioFileExchangeTest, RecordedAndSavedBufferHoldTheSameSampleBytes)
{
    const int32_t frames = 1001, channels = 2;
    std::mt19937 random(96);
    std::uniform_real_distribution<float> any(-1.1f, 1.1f);
    ZeSampleBuffer whole, first, second;
    whole.SetFormat(channels, 48000.0, frames, false);
    first.SetFormat(channels, 48000.0, 400, false);
    second.SetFormat(channels, 48000.0, frames - 400, false);
    const float special[] = {
        0.0f, 1.0f, -1.0f, 0.5f / 32767.0f, 1.5f / 32767.0f, 0.5f / 8388607.0f, std::numeric_limits<float>::quiet_NaN(),
        2.0f, -2.0f};
    for (int32_t c = 0; c < channels; ++c)
        for (int32_t i = 0; i < frames; ++i)
        {
            const float v = i < static_cast<int32_t>(std::size(special)) ? special[i] : any(random);
            whole.GetChannel(c)[i] = v;
            (i < 400 ? first.GetChannel(c)[i] : second.GetChannel(c)[i - 400]) = v;
        }
    struct Case
    {
        const char* name;
        int32_t bits;
        bool isFloat;
    };
    const Case cases[] = {
        {"8-bit", 8, false}, {"16-bit", 16, false}, {"24-bit", 24, false}, {"32-bit float", 32, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeMemoryStream recorded;
        {
            ZeWaveStreamWriter writer;
            writer.Open(recorded, channels, 48000.0, c.bits, c.isFloat);
            writer.Write(first);
            writer.Write(second);
            writer.Close();
        }
        ZeSampleBuffer saved;
        saved.SetFormatLike(whole, false);
        for (int32_t k = 0; k < channels; ++k)
            std::memcpy(saved.GetChannel(k), whole.GetChannel(k), sizeof(float) * frames);
        saved.SetBits(c.bits);
        saved.SetFloat(c.isFloat);
        ZeMemoryStream image;
        saved.WriteWAVE(image, ZeString());
        const Bytes a = DataChunk(recorded), b = DataChunk(image);
        ASSERT_EQ(a.size(), static_cast<size_t>(frames * channels * (c.bits / 8)));
        EXPECT_EQ(a, b);
    }
}

// Overdriven samples are limited to [-1, +1] before they are stored, so both writers clip the two
// signs to mirror steps: -1.05 gives -32767 / -8388607 / byte 1 as +1.05 gives 32767 / 8388607 /
// byte 255, and a file read back holds exactly -1 and +1.
TEST(ZeAudioFileExchangeTest, OverdrivenSamplesClipToTheSameStepOnBothSides)
{
    const float overdriven[] = {1.05f, -1.05f, 2.0f, -2.0f, 3.0f, -3.0f};
    const int32_t frames = static_cast<int32_t>(std::size(overdriven));
    struct Case
    {
        const char* name;
        int32_t bits;
        int32_t high; // the stored step of +1; -1 is its negative
    };
    const Case cases[] = {{"8-bit", 8, 127}, {"16-bit", 16, 32767}, {"24-bit", 24, 8388607}};
    ZeSampleBuffer source;
    source.SetFormat(1, 48000.0, frames, false);
    std::copy(std::begin(overdriven), std::end(overdriven), source.GetChannel(0));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeMemoryStream recorded;
        {
            ZeWaveStreamWriter writer;
            writer.Open(recorded, 1, 48000.0, c.bits, false);
            writer.Write(source);
            writer.Close();
        }
        ZeSampleBuffer saved;
        saved.SetFormatLike(source, false);
        std::copy(std::begin(overdriven), std::end(overdriven), saved.GetChannel(0));
        saved.SetBits(c.bits);
        saved.SetFloat(false);
        ZeMemoryStream image;
        saved.WriteWAVE(image, ZeString());
        const Bytes writers[2] = {DataChunk(recorded), DataChunk(image)};
        for (const Bytes& data : writers)
        {
            ASSERT_EQ(data.size(), static_cast<size_t>(frames * (c.bits / 8)));
            for (int32_t i = 0; i < frames; ++i)
            {
                SCOPED_TRACE(overdriven[i]);
                int32_t step = 0;
                if (c.bits == 8)
                    step = static_cast<int32_t>(data[static_cast<size_t>(i)]) - 128;
                else if (c.bits == 16)
                    step = static_cast<int16_t>(data[2 * i] | (data[2 * i + 1] << 8));
                else
                    step = static_cast<int32_t>(static_cast<uint32_t>(data[3 * i] << 8 | data[3 * i + 1] << 16 |
                                                                      data[3 * i + 2] << 24)) >>
                           8;
                EXPECT_EQ(step, overdriven[i] > 0 ? c.high : -c.high);
            }
        }
        image.Seek(0, ZeSeekOrigin::Begin);
        ZeSampleBuffer back;
        back.ReadWAVE(image);
        ASSERT_EQ(back.GetLength(), frames);
        for (int32_t i = 0; i < frames; ++i)
            EXPECT_NEAR(back.GetChannel(0)[i], overdriven[i] > 0 ? 1.0f : -1.0f, 1e-6f) << overdriven[i];
    }
}
