// Every reader of audio, MIDI and tuning files, given each cut and many single damaged bytes of a
// good file, either reads it or fails with the system's own exception; none crashes, hangs or raises
// anything else.
#include "audio/buffer/ZeSampleBuffer.h"
#include "audio/midi/ZeMIDIFile.h"
#include "audio/midi/ZeMicroTuning.h"
#include "core/ZeException.h"
#include "io/ZeMemoryStream.h"
#include "tests/audio/ZeAudioTestSupport.h"
#include "tests/io/ZeIoTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using DamagedBytes = std::vector<uint8_t>;

DamagedBytes BytesOf(ZeMemoryStream& stream)
{
    return DamagedBytes(stream.GetData(), stream.GetData() + stream.GetSize());
}

void DamagedPut32LE(DamagedBytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

void DamagedAppend(DamagedBytes& b, const char* id, const DamagedBytes& payload)
{
    b.insert(b.end(), id, id + 4);
    const auto n = static_cast<uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(n >> (8 * i)));
    b.insert(b.end(), payload.begin(), payload.end());
    if (n & 1)
        b.push_back(0);
}

void DamagedAppendBE(DamagedBytes& b, uint32_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

/// A WAVE image of the signal at the given depth, with a LIST chunk before the samples and inst and
/// smpl chunks after them.
DamagedBytes WaveImage(int32_t channels, int32_t bits, bool isFloat)
{
    ZeSampleBuffer signal = MakeSignal(channels, 300, 44100.0, 7);
    signal.SetBits(bits);
    signal.SetFloat(isFloat);
    ZeMemoryStream stream;
    signal.WriteWAVE(stream, ZeString());
    const DamagedBytes plain = BytesOf(stream);
    // The "LIST" chunk goes right after the format chunk (16 bytes long, 18 for float samples).
    const std::ptrdiff_t afterFormat = 20 + (plain[16] | (plain[17] << 8));
    DamagedBytes b(plain.begin(), plain.begin() + afterFormat);
    DamagedAppend(b, "LIST", DamagedBytes{'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M', 3, 0, 0, 0, 'a', 'b', 'c'});
    b.insert(b.end(), plain.begin() + afterFormat, plain.end());
    DamagedAppend(b, "inst", DamagedBytes{60, 0, 0, 0, 127, 1, 127});
    DamagedBytes smpl(60, 0);
    smpl[28] = 1; // one sample loop
    smpl[44] = 10;
    smpl[48] = 200;
    DamagedAppend(b, "smpl", smpl);
    DamagedPut32LE(b, 4, static_cast<uint32_t>(b.size() - 8));
    return b;
}

/// The same samples as an RF64 file: a ds64 chunk carries the data size.
DamagedBytes RF64Image()
{
    const DamagedBytes wave = WaveImage(2, 16, false);
    DamagedBytes b(wave.begin(), wave.begin() + 12);
    b[0] = 'R';
    b[1] = 'F';
    b[2] = '6';
    b[3] = '4';
    DamagedPut32LE(b, 4, 0xFFFFFFFFu);
    const uint64_t dataSize = 300 * 2 * 2;
    DamagedBytes ds64(28, 0);
    DamagedPut32LE(ds64, 8, static_cast<uint32_t>(dataSize));
    DamagedAppend(b, "ds64", ds64);
    b.insert(b.end(), wave.begin() + 12, wave.end());
    for (size_t at = 12; at + 8 <= b.size(); ++at)
        if (std::memcmp(b.data() + at, "data", 4) == 0)
        {
            DamagedPut32LE(b, at + 4, 0xFFFFFFFFu);
            break;
        }
    return b;
}

/// A 16-bit AIFF (or a "sowt" AIFC) image of a short signal.
DamagedBytes AiffImage(bool aifc)
{
    DamagedBytes b = {'F', 'O', 'R', 'M', 0, 0, 0, 0};
    const char* type = aifc ? "AIFC" : "AIFF";
    b.insert(b.end(), type, type + 4);
    b.insert(b.end(), {'C', 'O', 'M', 'M'});
    DamagedAppendBE(b, aifc ? 24 : 18, 4);
    DamagedAppendBE(b, 2, 2);
    DamagedAppendBE(b, 200, 4);
    DamagedAppendBE(b, 16, 2);
    b.insert(b.end(), {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0});
    if (aifc)
        b.insert(b.end(), {'s', 'o', 'w', 't', 0, 0});
    b.insert(b.end(), {'S', 'S', 'N', 'D'});
    DamagedAppendBE(b, 8 + 200 * 4, 4);
    DamagedAppendBE(b, 0, 4);
    DamagedAppendBE(b, 0, 4);
    for (int i = 0; i < 200 * 4; ++i)
        b.push_back(static_cast<uint8_t>(i * 37));
    const auto form = static_cast<uint32_t>(b.size() - 8);
    b[4] = static_cast<uint8_t>(form >> 24);
    b[5] = static_cast<uint8_t>(form >> 16);
    b[6] = static_cast<uint8_t>(form >> 8);
    b[7] = static_cast<uint8_t>(form);
    return b;
}

DamagedBytes ZafImage()
{
    ZeSampleBuffer signal = MakeSignal(2, 200, 48000.0, 3);
    ZeMemoryStream stream;
    signal.WriteZAF(stream);
    return BytesOf(stream);
}

DamagedBytes FlacImage()
{
    ZeSampleBuffer signal = MakeSignal(2, 3000, 44100.0, 5);
    signal.SetBits(16);
    ZeMemoryStream stream;
    signal.WriteFLAC(stream);
    return BytesOf(stream);
}

DamagedBytes Mp3Image(const ZeTestFolder& folder)
{
    ZeSampleBuffer signal = MakeSignal(2, 6000, 44100.0, 9);
    signal.SetBits(16);
    signal.SaveWAVE(folder.ZePath("clip.wav"), ZeString());
    if (std::system(("lame --quiet -b 64 " + folder.Path("clip.wav") + " " + folder.Path("clip.mp3") + " 2>/dev/null")
                        .c_str()) != 0)
        return {};
    std::ifstream in(folder.Path("clip.mp3"), std::ios::binary);
    return DamagedBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

DamagedBytes MidiImage()
{
    ZeMemoryStream stream;
    {
        ZeMIDIFileWriter writer;
        writer.Begin(stream, 3, 100.0);
        for (int i = 0; i < 12; ++i)
        {
            writer.AddNote(i * 0.5, true, static_cast<uint8_t>(i & 3), static_cast<uint8_t>(60 + i), 100);
            writer.AddNote(i * 0.5 + 0.25, false, static_cast<uint8_t>(i & 3), static_cast<uint8_t>(60 + i), 0);
        }
        ZeMIDIMessage bend;
        bend.status = 0xE0;
        bend.data1 = 0;
        bend.data2 = 64;
        writer.AddEvent(2.0, bend);
        writer.Finish();
    }
    return BytesOf(stream);
}

DamagedBytes TunImage()
{
    const std::string text = "; a test tuning\r\n[Tuning]\r\nbasefreq = 8.1758\r\nnote 0 = 0\r\nnote 69=6900\r\n"
                             "[Exact Tuning]\r\nBaseFreq=10\r\nnote 1 = 1200,5\r\nnote 127 = 12700\r\n";
    return DamagedBytes(text.begin(), text.end());
}

/// The damaged versions of a good image: every cut up to 160 bytes, then about 60 more cuts, and
/// at about 400 positions (every one of the first 160) the byte set to 0x00, 0xFF and 0x80 and
/// flipped in its top bit.
std::vector<DamagedBytes> DamagedVersions(const DamagedBytes& good)
{
    std::vector<DamagedBytes> out;
    const size_t size = good.size();
    for (size_t cut = 0; cut < size; cut += cut < 160 ? 1 : std::max<size_t>(1, size / 60))
        out.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    const size_t step = size > 160 ? std::max<size_t>(1, (size - 160) / 240) : 1;
    for (size_t at = 0; at < size; at += at < 160 ? 1 : step)
        for (const uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x80}, uint8_t(good[at] ^ 0x80)})
        {
            if (value == good[at])
                continue;
            DamagedBytes d = good;
            d[at] = value;
            out.push_back(std::move(d));
        }
    return out;
}

/// Runs a read of each damaged version; only a ZeException may come out of it. A read that
/// succeeds is handed to check.
void ExpectOnlyOwnFailures(const std::string& what, const DamagedBytes& good,
                           const std::function<void(const DamagedBytes&)>& read)
{
    ASSERT_FALSE(good.empty()) << what;
    try
    {
        read(good);
    }
    catch (const ZeException& e)
    {
        FAIL() << what << ": the good file fails with " << e.GetMessage().ToUTF8();
    }
    size_t index = 0;
    for (const DamagedBytes& damaged : DamagedVersions(good))
    {
        try
        {
            read(damaged);
        }
        catch (const ZeException&)
        {
        }
        catch (const std::exception& e)
        {
            ADD_FAILURE() << what << " version " << index << " (" << damaged.size()
                          << " bytes) raised a foreign exception: " << e.what();
        }
        catch (...)
        {
            ADD_FAILURE() << what << " version " << index << " (" << damaged.size()
                          << " bytes) raised an exception of no known kind";
        }
        ++index;
    }
}

/// A read buffer is whole: it has channels when it has samples, and every sample of its length is
/// read here, so that storage shorter than the length shows under a memory checker.
void ExpectWholeBuffer(const ZeSampleBuffer& b)
{
    ASSERT_GE(b.GetLength(), 0);
    if (b.GetLength() == 0)
        return;
    ASSERT_GT(b.GetChannelCount(), 0);
    volatile float sink = 0.0f;
    for (int32_t c = 0; c < b.GetChannelCount(); ++c)
        for (int32_t i = 0; i < b.GetLength(); ++i)
            sink = b.GetChannel(c)[i];
    static_cast<void>(sink);
}

void ReadFrom(const DamagedBytes& bytes, const std::function<void(ZeSampleBuffer&, ZeStream&)>& read)
{
    ZeMemoryStream stream;
    if (!bytes.empty())
        stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.Seek(0, ZeSeekOrigin::Begin);
    ZeSampleBuffer b;
    read(b, stream);
    ExpectWholeBuffer(b);
}
} // namespace

TEST(ZeDamagedFilesTest, WaveAndRF64)
{
    struct Case
    {
        const char* name;
        DamagedBytes image;
    };
    const Case cases[] = {
        {"16-bit stereo", WaveImage(2, 16, false)}, {"24-bit mono", WaveImage(1, 24, false)},
        {"8-bit stereo", WaveImage(2, 8, false)},   {"float mono", WaveImage(1, 32, true)},
        {"float stereo", WaveImage(2, 32, true)},   {"RF64", RF64Image()},
    };
    for (const Case& c : cases)
        ExpectOnlyOwnFailures(c.name, c.image,
                              [](const DamagedBytes& bytes)
                              { ReadFrom(bytes, [](ZeSampleBuffer& b, ZeStream& s) { b.ReadAudioStream(s); }); });
}

// Loading by path also reads and keeps the other chunks, whose walk meets the same damage.
TEST(ZeDamagedFilesTest, WaveFilesWithTheirKeptChunks)
{
    ZeTestFolder folder;
    const std::string path = folder.Path("damaged.wav");
    ExpectOnlyOwnFailures("wave file", WaveImage(2, 16, false),
                          [&](const DamagedBytes& bytes)
                          {
                              std::ofstream(path, std::ios::binary | std::ios::trunc)
                                  .write(reinterpret_cast<const char*>(bytes.data()),
                                         static_cast<std::streamsize>(bytes.size()));
                              ZeSampleBuffer b;
                              b.LoadFile(folder.ZePath("damaged.wav"));
                              ExpectWholeBuffer(b);
                              // A buffer read from a damaged file saves to a file that reads again.
                              b.SaveWAVE(folder.ZePath("again.wav"), ZeString());
                              ZeSampleBuffer again;
                              if (b.GetLength() > 0)
                              {
                                  again.LoadWAVE(folder.ZePath("again.wav"));
                                  EXPECT_EQ(again.GetLength(), b.GetLength());
                              }
                          });
}

TEST(ZeDamagedFilesTest, ZafAiffFlacAndMP3)
{
    ZeTestFolder folder;
    ExpectOnlyOwnFailures("zaf", ZafImage(),
                          [](const DamagedBytes& bytes)
                          { ReadFrom(bytes, [](ZeSampleBuffer& b, ZeStream& s) { b.ReadZAF(s); }); });
    for (const bool aifc : {false, true})
        ExpectOnlyOwnFailures(aifc ? "aifc" : "aiff", AiffImage(aifc),
                              [](const DamagedBytes& bytes)
                              { ReadFrom(bytes, [](ZeSampleBuffer& b, ZeStream& s) { b.ReadAIFF(s); }); });
    ExpectOnlyOwnFailures("flac", FlacImage(),
                          [](const DamagedBytes& bytes)
                          { ReadFrom(bytes, [](ZeSampleBuffer& b, ZeStream& s) { b.ReadFLAC(s, 2147483647); }); });
    const DamagedBytes mp3 = Mp3Image(folder);
    if (mp3.empty())
        GTEST_SKIP() << "lame is not installed";
    ExpectOnlyOwnFailures("mp3", mp3,
                          [](const DamagedBytes& bytes)
                          { ReadFrom(bytes, [](ZeSampleBuffer& b, ZeStream& s) { b.ReadMP3(s); }); });
}

TEST(ZeDamagedFilesTest, MidiAndTuningFiles)
{
    ExpectOnlyOwnFailures("midi", MidiImage(),
                          [](const DamagedBytes& bytes)
                          {
                              ZeMemoryStream stream;
                              if (!bytes.empty())
                                  stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
                              stream.Seek(0, ZeSeekOrigin::Begin);
                              ZeMIDIFileReader reader;
                              reader.Load(stream);
                          });
    ZeTestFolder folder;
    const std::string path = folder.Path("damaged.tun");
    ExpectOnlyOwnFailures(
        "tun", TunImage(),
        [&](const DamagedBytes& bytes)
        {
            std::ofstream(path, std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            ZeMicroTuning tuning;
            tuning.Load(folder.ZePath("damaged.tun"));
            for (int32_t note = 0; note < ZeMicroTuning::kNoteCount; ++note)
                EXPECT_TRUE(std::isfinite(tuning.GetFrequency(note)) || std::isinf(tuning.GetFrequency(note)));
        });
}

// A damaged cache of a file loaded at another rate is never served: the source is loaded and
// resampled again, and the cache is written anew.
TEST(ZeDamagedFilesTest, ADamagedResampledCacheGivesWayToTheSource)
{
    ZeTestFolder folder;
    ZeSampleBuffer source = MakeSignal(1, 4800, 48000.0, 11);
    source.SetBits(16);
    source.SaveWAVE(folder.ZePath("a.wav"), ZeString());
    ZeSampleBuffer::SetStoreResampledFiles(true);
    ZeSampleBuffer fresh;
    fresh.LoadFileAtRate(folder.ZePath("a.wav"), 44100, true);
    ASSERT_EQ(fresh.GetLength(), 4410);
    const std::string cachePath = folder.Path(".a.wav44");
    std::ifstream in(cachePath, std::ios::binary);
    const DamagedBytes cache((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(cache.size(), 44u + 4410u * 2u);

    auto lengthTwo = cache;
    DamagedPut32LE(lengthTwo, 40, 2);
    auto stampChanged = cache;
    stampChanged[stampChanged.size() - 3] ^= 0x55;
    const std::pair<const char*, DamagedBytes> cases[] = {
        {"cut in the header", DamagedBytes(cache.begin(), cache.begin() + 30)},
        {"cut in the samples", DamagedBytes(cache.begin(), cache.begin() + 44 + 1000)},
        {"cut in the source chunk", DamagedBytes(cache.end() - 10, cache.end())},
        {"data length of two bytes", lengthTwo},
        {"source chunk changed", stampChanged},
        {"not a WAVE file", DamagedBytes(200, 0x5A)},
    };
    for (const auto& [name, damaged] : cases)
    {
        SCOPED_TRACE(name);
        std::ofstream(cachePath, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
        ZeSampleBuffer b;
        b.LoadFileAtRate(folder.ZePath("a.wav"), 44100, true);
        ASSERT_EQ(b.GetLength(), fresh.GetLength());
        EXPECT_EQ(b.GetSampleRate(), 44100.0);
        for (int32_t i = 0; i < b.GetLength(); i += 97)
            EXPECT_NEAR(b.GetChannel(0)[i], fresh.GetChannel(0)[i], 2.0 / 32767.0) << i;
        std::ifstream again(cachePath, std::ios::binary);
        EXPECT_EQ(DamagedBytes((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), cache);
    }
}

// A target rate that is no rate is refused before anything changes: no undefined resampled length, no
// buffer emptied by a rate of 0 passed off as loaded, and no cache file named after it.
TEST(ZeDamagedFilesTest, ARateThatIsNoRateIsRefusedAndChangesNothing)
{
    struct Case
    {
        const char* name;
        double rate;
        const char* message;
    };
    const Case cases[] = {
        {"NaN", std::nan(""), "Invalid sample rate."},         {"infinity", HUGE_VAL, "Invalid sample rate."},
        {"minus infinity", -HUGE_VAL, "Invalid sample rate."}, {"zero", 0.0, "Invalid sample rate."},
        {"negative", -44100.0, "Invalid sample rate."},        {"a length past the int range", 1e300, "Out of memory."},
    };
    ZeTestFolder folder;
    ZeSampleBuffer source = MakeSignal(2, 4800, 48000.0, 13);
    source.SetBits(16);
    source.SaveWAVE(folder.ZePath("a.wav"), ZeString());
    ZeSampleBuffer::SetStoreResampledFiles(true);
    ZeSampleBuffer original;
    original.LoadFile(folder.ZePath("a.wav"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeSampleBuffer changed;
        changed.LoadFile(folder.ZePath("a.wav"));
        ExpectZeFailure([&] { changed.ChangeSampleRate(c.rate, true, false); }, c.message, 0);
        ASSERT_EQ(changed.GetLength(), original.GetLength());
        EXPECT_EQ(changed.GetSampleRate(), 48000.0);
        for (int32_t ch = 0; ch < 2; ++ch)
        {
            for (int32_t i = 0; i < changed.GetLength(); i += 53)
                EXPECT_EQ(changed.GetChannel(ch)[i], original.GetChannel(ch)[i]) << ch << " " << i;
        }

        ZeSampleBuffer at;
        ExpectZeFailure([&] { at.LoadFileAtRate(folder.ZePath("a.wav"), c.rate, true); }, c.message, 0);
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"a.wav"}) << "no cache file is written";
    }
}

// What the user names as an audio file may be a pipe, a device or a folder: each is refused with
// its own message before a reader opens it, instead of a load that blocks for ever on the pipe.
TEST(ZeDamagedFilesTest, APipeADeviceOrAFolderIsNoAudioFile)
{
    ZeTestFolder folder;
    const std::string pipe = folder.Path("take.wav");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // A writer that would feed the pipe, so that a reader opening it does not wait for ever; it is
    // itself let go at the end by a reader that does not wait.
    std::thread writer(
        [&]
        {
            const int fd = open(pipe.c_str(), O_WRONLY);
            if (fd >= 0)
            {
                static_cast<void>(write(fd, "RIFF", 4));
                close(fd);
            }
        });
    for (const std::string& path : {pipe, std::string("/dev/zero"), folder.Path("")})
    {
        SCOPED_TRACE(path);
        ZeSampleBuffer b;
        ExpectZeFailure([&] { b.LoadFile(ZeString::FromUTF8(path)); },
                        "Invalid file contents. \"" + path + "\" is not a regular file.", 256);
        if (path == pipe)
            continue;
        ZeSampleBuffer at;
        ExpectZeFailure([&] { at.LoadFileAtRate(ZeString::FromUTF8(path), 44100, false); },
                        "Invalid file contents. \"" + path + "\" is not a regular file.", 256);
    }
    const int release = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    writer.join();
    if (release >= 0)
        close(release);
}
