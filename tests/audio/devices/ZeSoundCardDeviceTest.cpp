// Tests of the sound-card devices: settings, the common block step, the ALSA PCM devices on the "null"
// and "file" PCMs of a test configuration, and the low-latency device on a JACK server with the dummy
// back end that the tests start themselves. No test needs a sound card.
#include "audio/devices/ZeSoundCardDevice.h"

#include "io/xml/ZeXMLElement.h"
#include "platform/ZeSoundOutput.h"
#include "tests/audio/ZeAudioTestSupport.h"
#include "tests/audio/ZeJackTestServer.h"
#include "tests/audio/ZeTestALSAConfig.h"
#include "tests/support/ZeAllocationCount.h"
#include "tests/support/ZeTestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <jack/jack.h>
#include <mutex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
/// Fills group 0 (and every other group) with a known signal, counts its blocks, and can pause its own
/// device at a given block. Notes a block made after its device freed the group buffers.
class TestProcessor : public ZeSoundCardProcessor
{
public:
    explicit TestProcessor(int32_t pauseAt = -1, float scale = 1.0f)
        : m_pauseAt(pauseAt)
        , m_scale(scale)
    {
    }

    void Prepare(const ZeSoundCardFormat& f) override { format = f; }

    void Process(ZeSampleBuffer* groups) override
    {
        const int32_t block = blocks.load();
        for (int32_t g = 0; g < format.channelGroups; ++g)
        {
            ZeSampleBuffer& b = groups[g];
            if (!b.HasStorage())
            {
                afterFree = true;
                return;
            }
            for (int32_t c = 0; c < b.GetChannelCount(); ++c)
                for (int32_t i = 0; i < b.GetLength(); ++i)
                    b.GetChannel(c)[i] = Value(block, g, c, i);
        }
        if (block + 1 == m_pauseAt)
            device->Pause();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            blocks = block + 1;
        }
        m_changed.notify_all();
    }

    /// A ramp over the block that passes beyond -1 and 1, so that clipping shows.
    float Value(int32_t block, int32_t group, int32_t channel, int32_t i) const
    {
        if (m_scale == 0.0f)
            return 0.001f * static_cast<float>((block + 1) * (channel + 1) + 7 * group);
        return m_scale * (static_cast<float>((block * 37 + i * 13 + channel * 5) % 301) / 100.0f - 1.5f);
    }

    /// Waits until at least count blocks were made; false when that never happens.
    bool WaitForBlocks(int32_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return blocks.load() >= count; });
    }

    ZeSoundCardFormat format;
    std::atomic<int32_t> blocks{0};
    std::atomic<bool> afterFree{false};

private:
    int32_t m_pauseAt;
    float m_scale;
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

/// A device without a sound system, for the common part.
class PlainDevice : public ZeSoundCardDevice
{
public:
    void Close() override {}
    void Pause() override {}
    void Resume() override {}
};

std::unique_ptr<ZeXMLElement> Settings(std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    auto e = std::make_unique<ZeXMLElement>();
    for (const auto& a : attributes)
        e->SetAttribute(ZeHashedString(ZeString::FromUTF8(a.first)), ZeVariant(ZeString::FromUTF8(a.second)));
    return e;
}

std::vector<int16_t> ReadSamples(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

std::vector<int16_t> Expected16(const ZeSampleBuffer& recording)
{
    void* block = nullptr;
    const int64_t bytes = recording.ExportPCM(&block, true, true, 16, false);
    std::vector<int16_t> samples(static_cast<size_t>(bytes / 2));
    std::memcpy(samples.data(), block, static_cast<size_t>(bytes));
    ZeSampleBuffer::FreePCM(block);
    return samples;
}
} // namespace

TEST(ZeSoundCardDeviceTest, CreatesDevicesFromSettings)
{
    ZeSoundCardDevice::ReleaseDeviceList();
    ZeSoundCardDevice::InitializeDeviceList();
    // A low-latency driver of that name, as a running JACK server would list it.
    ZeSoundCardDevice::GetDeviceList().Add(ZeString("JACK"));
    struct Case
    {
        const char* name;
        std::initializer_list<std::pair<const char*, const char*>> attributes;
        const char* kind; // "winmm", "ds", "asio" or null
        double rate;
        int32_t buffer;
        int32_t priority;
    };
    const Case cases[] = {
        {"no attributes", {}, "ds", 48000, 1024, 5},
        {"all four",
         {{"Device", "Default"}, {"SampleRate", "44100"}, {"BufferSize", "256"}, {"ThreadPriority", "Low"}},
         "winmm",
         44100,
         256,
         2},
        {"priority in lower case", {{"ThreadPriority", "high"}}, "ds", 48000, 1024, 4},
        {"empty priority", {{"ThreadPriority", ""}}, "ds", 48000, 1024, 3},
        {"unknown priority", {{"ThreadPriority", "Realtime"}}, "ds", 48000, 1024, 3},
        {"critical", {{"ThreadPriority", "CRITICAL"}}, "ds", 48000, 1024, 6},
        {"default in lower case", {{"Device", "default"}}, "winmm", 48000, 1024, 5},
        {"low-latency driver by name", {{"Device", "jack"}}, "asio", 48000, 1024, 5},
        {"unknown device", {{"Device", "Speakers"}}, nullptr, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto element = Settings(c.attributes);
        std::unique_ptr<ZeSoundCardDevice> d = ZeSoundCardDevice::CreateDevice(*element);
        if (!c.kind)
        {
            EXPECT_EQ(d, nullptr);
            continue;
        }
        ASSERT_NE(d, nullptr);
        const std::string kind = dynamic_cast<ZeSoundCardDeviceWinMM*>(d.get())         ? "winmm"
                                 : dynamic_cast<ZeSoundCardDeviceDirectSound*>(d.get()) ? "ds"
                                 : dynamic_cast<ZeSoundCardDeviceASIO*>(d.get())        ? "asio"
                                                                                        : "?";
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(d->GetSampleRate(), c.rate);
        EXPECT_EQ(d->GetBufferSize(), c.buffer);
        EXPECT_EQ(d->GetThreadPriority(), c.priority);
        EXPECT_EQ(d->IsASIO(), kind == "asio");
    }
    ZeSoundCardDevice::ReleaseDeviceList();
    EXPECT_EQ(ZeSoundCardDevice::GetDeviceList().Count(), 0);
}

TEST(ZeSoundCardDeviceTest, OpenChannelInfoAndRecording)
{
    PlainDevice d;
    d.SetSampleRate(44100);
    d.SetBufferSize(1024);
    d.SetChannelsPerGroup(1);
    d.SetChannelGroups(2);
    TestProcessor p;
    d.SetRecording(true);
    d.Open(&p);
    EXPECT_EQ(d.GetLatency(), 23);
    EXPECT_EQ(p.device, &d);
    EXPECT_EQ(p.format.bufferSize, 1024);
    EXPECT_EQ(p.format.channelGroups, 2);
    EXPECT_EQ(d.GetGroupBuffer(1).GetLength(), 1024);
    EXPECT_EQ(d.GetGroupBuffer(1).GetSampleRate(), 44100);

    ExpectZeFailure([&] { d.GetChannelInfo(-1); }, "Invalid channel index to get info about.", 0);
    ExpectZeFailure([&] { d.GetChannelInfo(2); }, "Invalid channel index to get info about.", 0);
    d.GetChannelNames().Add(ZeString("Left"));
    EXPECT_EQ(d.GetChannelInfo(0).ToUTF8(), "Left");
    EXPECT_EQ(d.GetChannelInfo(1).ToUTF8(), "Undefined");

    // k blocks of n frames give k x n frames; a mono group 0 reaches every recording channel.
    EXPECT_EQ(d.GetRecordingBuffer().GetChannelCount(), 1);
    EXPECT_EQ(d.GetRecordingBuffer().GetSampleRate(), 44100);
    d.GetRecordingBuffer().SetChannelCount(2);
    for (int32_t k = 0; k < 3; ++k)
        d.ProcessBlock();
    d.SetRecording(false);
    d.ProcessBlock();
    const ZeSampleBuffer& r = d.GetRecordingBuffer();
    ASSERT_EQ(r.GetLength(), 3 * 1024);
    ASSERT_EQ(r.GetChannelCount(), 2);
    for (int32_t i : {0, 1023, 1024, 3071})
    {
        EXPECT_EQ(r.GetChannel(0)[i], p.Value(i / 1024, 0, 0, i % 1024));
        EXPECT_EQ(r.GetChannel(1)[i], r.GetChannel(0)[i]);
    }
    // Open empties the recording again.
    d.Open(&p);
    EXPECT_EQ(d.GetRecordingBuffer().GetLength(), 0);
    d.SilenceGroupBuffers();
    EXPECT_EQ(d.GetGroupBuffer(0).GetChannel(0)[5], 0.0f);
}

// The recording's room is made where recording is switched on: the blocks only copy into it, and a
// full recording keeps its first samples and takes no more until a switch-on makes more room.
TEST(ZeSoundCardDeviceTest, RecordingFillsTheRoomMadeAtTheSwitchWithoutAllocating)
{
    PlainDevice d;
    d.SetSampleRate(48000);
    d.SetBufferSize(64);
    d.SetChannelsPerGroup(2);
    d.SetRecordingRoom(160); // two and a half blocks
    TestProcessor p;
    d.Open(&p);
    d.SetRecording(true);
    EXPECT_GE(d.GetRecordingBuffer().GetCapacity(), 160);
    const ZeBlockPassCounts counts = ZeCountBlockPasses(
        [&]
        {
            for (int32_t k = 0; k < 2; ++k)
                d.ProcessBlock();
        });
    EXPECT_EQ(counts.first, 0);
    EXPECT_EQ(counts.later, 0);
    // Four blocks went by: the room held 160 frames, the first 160 of them.
    const ZeSampleBuffer& r = d.GetRecordingBuffer();
    ASSERT_EQ(r.GetLength(), 160);
    for (int32_t i : {0, 63, 64, 128, 159})
        for (int32_t c = 0; c < 2; ++c)
            EXPECT_EQ(r.GetChannel(c)[i], p.Value(i / 64, 0, c, i % 64)) << i;

    // Off and on again: the recording is kept and continues after it, with new room.
    d.SetRecording(false);
    d.ProcessBlock();
    d.SetRecording(true);
    EXPECT_EQ(r.GetLength(), 160);
    {
        const ZeAllocationCount count;
        d.ProcessBlock();
        EXPECT_EQ(count.Count(), 0);
    }
    ASSERT_EQ(r.GetLength(), 224);
    EXPECT_EQ(r.GetChannel(1)[159], p.Value(2, 0, 1, 31));
    EXPECT_EQ(r.GetChannel(1)[160], p.Value(5, 0, 1, 0));
    EXPECT_EQ(r.GetChannel(0)[223], p.Value(5, 0, 0, 63));

    // Switched on before Open: Open makes the room, and the first block allocates nothing either.
    PlainDevice early;
    early.SetBufferSize(32);
    early.SetChannelsPerGroup(1);
    early.SetRecordingRoom(1000);
    early.SetRecording(true);
    TestProcessor q;
    early.Open(&q);
    {
        const ZeAllocationCount count;
        early.ProcessBlock();
        EXPECT_EQ(count.Count(), 0);
    }
    EXPECT_EQ(early.GetRecordingBuffer().GetLength(), 32);
    EXPECT_EQ(early.GetRecordingBuffer().GetChannel(0)[31], q.Value(0, 0, 0, 31));
}

// ---- ALSA PCM devices ----------------------------------------------------------------------------

class ZeSoundCardDevicePCMTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_alsa = std::make_unique<ZeTestALSAConfig>(m_folder.Path());
        m_played = m_alsa->PlayedPath();
    }

    /// Open, k blocks after Resume (the processor pauses its device), Close; then the file must hold
    /// exactly what the device recorded, clipped and rounded to 16 bits.
    void PlayAndCompare(ZeSoundCardDevice& d, int32_t prefilled, int32_t pauseAt)
    {
        TestProcessor p(pauseAt);
        d.SetRecording(true);
        d.Open(&p);
        EXPECT_EQ(p.blocks.load(), prefilled);
        d.Resume();
        ASSERT_TRUE(p.WaitForBlocks(pauseAt));
        d.Pause(); // from the owner's thread as well: waits for nothing more
        EXPECT_EQ(p.blocks.load(), pauseAt);
        const ZeSampleBuffer& r = d.GetRecordingBuffer();
        EXPECT_EQ(r.GetLength(), pauseAt * d.GetBufferSize());
        const std::vector<int16_t> expected = Expected16(r);
        // The signal passes beyond -1 and 1: clipped, it reaches the 16-bit scale's ends (32765).
        EXPECT_EQ(*std::max_element(expected.begin(), expected.end()), 32765);
        EXPECT_EQ(*std::min_element(expected.begin(), expected.end()), -32765);
        d.Close();
        EXPECT_EQ(ReadSamples(m_played), expected);
        EXPECT_FALSE(p.afterFree.load());
    }

    ZeTestTempFolder m_folder;
    std::string m_played;
    std::unique_ptr<ZeTestALSAConfig> m_alsa;
};

TEST_F(ZeSoundCardDevicePCMTest, PlaysBlocksIntoThePCM)
{
    ZeSoundCardDeviceWinMM winmm;
    winmm.SetBufferSize(256);
    winmm.SetSampleRate(44100);
    // The first two blocks are made at Open and played only after Resume.
    PlayAndCompare(winmm, 2, 5);
    EXPECT_EQ(winmm.GetSampleRate(), 44100);
    EXPECT_EQ(winmm.GetBitsPerSample(), 16);
    // Reopened with another processor and another block size.
    winmm.SetBufferSize(100);
    winmm.SetChannelsPerGroup(1);
    PlayAndCompare(winmm, 2, 3);

    ZeSoundCardDeviceDirectSound ds;
    ds.SetBufferSize(128);
    ds.SetThreadPriority(6);
    PlayAndCompare(ds, 0, 4);
    EXPECT_TRUE(ds.IsHealthy());
}

TEST_F(ZeSoundCardDevicePCMTest, PauseResumeAndFailures)
{
    ZeSoundCardDeviceWinMM winmm;
    ZeSoundCardDeviceDirectSound ds;
    ExpectZeFailure([&] { winmm.Pause(); }, "WinMM sound card device has not been initialized.", 0);
    ExpectZeFailure([&] { winmm.Resume(); }, "WinMM sound card device has not been initialized.", 0);
    ExpectZeFailure([&] { ds.Pause(); }, "Direct-sound device has not been initialized.", 0);
    ds.SetPCMName(ZeString("nosuchpcm"));
    TestProcessor p;
    ExpectZeFailure([&] { ds.Open(&p); }, "Could not create a direct-sound object instance.", 0);
    winmm.SetPCMName(ZeString("nosuchpcm"));
    ExpectZeFailure([&] { winmm.Open(&p); }, "Could not create WinMM soundcard device.", 0);
    // Closing twice, or a device never opened, is harmless.
    winmm.Close();
    winmm.Close();

    // Paused and resumed by its owner, the device goes on where it stopped.
    ZeSoundCardDeviceDirectSound d;
    d.SetPCMName(ZeString("null"));
    d.SetBufferSize(64);
    TestProcessor q;
    d.Open(&q);
    d.Resume();
    ASSERT_TRUE(q.WaitForBlocks(3));
    d.Pause();
    const int32_t afterPause = q.blocks.load();
    d.Resume();
    ASSERT_TRUE(q.WaitForBlocks(afterPause + 3));
    d.Pause();
    d.Close();
}

TEST_F(ZeSoundCardDevicePCMTest, DestructionWhileRunningEndsTheThreadFirst)
{
    TestProcessor p;
    {
        ZeSoundCardDeviceWinMM d;
        d.SetBufferSize(64);
        d.Open(&p);
        d.Resume();
        ASSERT_TRUE(p.WaitForBlocks(10));
    }
    const int32_t blocks = p.blocks.load();
    EXPECT_FALSE(p.afterFree.load());
    EXPECT_EQ(p.blocks.load(), blocks);
    // A device never opened goes without a thread to end.
    ZeSoundCardDeviceDirectSound never;
}

TEST_F(ZeSoundCardDevicePCMTest, PlaySoundHelpersPlayWaveData)
{
    ZeSampleBuffer wave = MakeBuffer({{0.5f, -0.5f, 0.25f, 0.0f}}, 8000);
    const std::string path = m_folder.Path() + "/beep.wav";
    wave.SaveWAVE(ZeString::FromUTF8(path), ZeString());
    ZeSoundCardDevice::PlaySoundFile(ZeString::FromUTF8(path), true);
    const std::vector<int16_t> played = ReadSamples(m_played);
    EXPECT_EQ(played, (std::vector<int16_t>{16382, -16382, 8191, 0}));

    std::ifstream in(path, std::ios::binary);
    std::vector<char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(m_played.c_str());
    ZeSoundCardDevice::PlaySoundMemory(image.data(), true);
    EXPECT_EQ(ReadSamples(m_played), Expected16(wave));
    // A missing file plays nothing and raises nothing.
    ZeSoundCardDevice::PlaySoundFile(ZeString::FromUTF8(m_folder.Path() + "/missing.wav"), true);
}

// ---- JACK ----------------------------------------------------------------------------------------

namespace
{
// Appends what a JACK input port holds for this cycle. The server hands the port buffer over: the
// client connected to the port wrote it in its own cycle, which the server ran before this one and
// signalled through its own semaphores. libjack is not built for ThreadSanitizer, so that hand-over
// is invisible to it and the read would look like a race with the writer's copy; the read is left
// uninstrumented (and sample by sample, so that it is not made a call to memcpy, which is watched).
#if defined(__SANITIZE_THREAD__)
__attribute__((no_sanitize_thread))
#endif
void AppendPortBuffer(std::vector<float>& samples, const float* in, jack_nframes_t frames)
{
    const size_t start = samples.size();
    samples.resize(start + frames);
    float* out = samples.data() + start;
    const volatile float* source = in;
    for (jack_nframes_t i = 0; i < frames; ++i)
        out[i] = source[i];
}

/// A JACK client with two input ports that keeps what arrives while capturing.
class Capture
{
public:
    Capture()
    {
        m_client = jack_client_open("ze_capture", JackNoStartServer, nullptr);
        if (!m_client)
            return;
        for (int i = 0; i < 2; ++i)
            m_ports[i] = jack_port_register(m_client, ("in_" + std::to_string(i + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                            JackPortIsInput, 0);
        jack_set_process_callback(m_client, &Capture::Process, this);
        jack_activate(m_client);
    }
    ~Capture()
    {
        if (m_client)
            jack_client_close(m_client);
    }
    bool Connect(const std::string& from, int input)
    {
        return jack_connect(m_client, from.c_str(), jack_port_name(m_ports[input])) == 0;
    }
    /// Waits until the server reports both inputs connected and a cycle has begun with both; true
    /// then. The samples of that cycle and later ones start at ConnectedFrom.
    bool WaitUntilConnected()
    {
        for (int i = 0; i < 20000; ++i)
        {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_connectedFrom != kNotYet)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    size_t ConnectedFrom()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_connectedFrom;
    }
    std::vector<float> Take(int channel)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_samples[channel];
    }

private:
    static int Process(jack_nframes_t frames, void* self)
    {
        auto* c = static_cast<Capture*>(self);
        std::lock_guard<std::mutex> lock(c->m_mutex);
        // A cycle counts only when the server had both connections in place as it began: one that
        // started between the two connections carries silence on the second input.
        if (c->m_connectedFrom == kNotYet && jack_port_connected(c->m_ports[0]) > 0 &&
            jack_port_connected(c->m_ports[1]) > 0)
            c->m_connectedFrom = c->m_samples[1].size();
        for (int i = 0; i < 2; ++i)
        {
            const auto* in = static_cast<const float*>(jack_port_get_buffer(c->m_ports[i], frames));
            AppendPortBuffer(c->m_samples[i], in, frames);
        }
        return 0;
    }
    static constexpr size_t kNotYet = static_cast<size_t>(-1);
    jack_client_t* m_client = nullptr;
    jack_port_t* m_ports[2] = {};
    std::mutex m_mutex;
    std::vector<float> m_samples[2];
    size_t m_connectedFrom = kNotYet;
};
} // namespace

TEST(ZeSoundCardDeviceJackTest, PlaysThroughAJackServer)
{
    // Without a server the low-latency driver is not listed and cannot be opened.
    {
        ZeTestEnvironment noServer("JACK_DEFAULT_SERVER", "ze_test_no_such_server");
        ZeTestEnvironment noStart("JACK_NO_START_SERVER", "1");
        ZeSoundCardDevice::ReleaseDeviceList();
        ZeSoundCardDevice::InitializeDeviceList();
        EXPECT_EQ(ZeSoundCardDevice::GetDeviceList().Count(), 2);
        ZeSoundCardDeviceASIO absent(ZeString("JACK"));
        TestProcessor p;
        ExpectZeFailure([&] { absent.Open(&p); }, "ASIO driver not found.", 0);
    }

    ZeJackTestServer server;
    if (!server.ready)
        GTEST_SKIP() << "jackd could not be started";
    ZeSoundCardDevice::ReleaseDeviceList();
    ZeSoundCardDevice::InitializeDeviceList();
    ASSERT_EQ(ZeSoundCardDevice::GetDeviceList().Count(), 3);
    EXPECT_EQ(ZeSoundCardDevice::GetDeviceList()[2].ToUTF8(), "JACK");
    EXPECT_EQ(ZeSoundCardDevice::GetASIODriverStart(), 2);
    auto element = Settings({{"Device", "JACK"}, {"BufferSize", "999"}, {"SampleRate", "44100"}});
    std::unique_ptr<ZeSoundCardDevice> device = ZeSoundCardDevice::CreateDevice(*element);
    ASSERT_NE(device, nullptr);
    auto& d = static_cast<ZeSoundCardDeviceASIO&>(*device);

    TestProcessor p(-1, 0.0f);
    d.SetRecording(true);
    d.Open(&p);
    // The server's rate, block and ports hold.
    EXPECT_EQ(d.GetBufferSize(), 256);
    EXPECT_EQ(d.GetSampleRate(), 48000);
    EXPECT_EQ(d.GetChannelGroups(), 1);
    EXPECT_EQ(d.GetChannelInfo(0).ToUTF8(), "system:playback_1 + system:playback_2");
    EXPECT_EQ(p.blocks.load(), 0);
    d.Pause(); // never resumed: nothing to stop

    Capture capture;
    d.Resume();
    d.Resume(); // twice is harmless
    ASSERT_TRUE(capture.Connect(d.GetPortName(0).ToUTF8(), 0));
    ASSERT_TRUE(capture.Connect(d.GetPortName(1).ToUTF8(), 1));
    // Cycles before both connections stood are not looked at.
    ASSERT_TRUE(capture.WaitUntilConnected());
    const size_t connected = capture.ConnectedFrom();
    const int32_t start = p.blocks.load();
    ASSERT_TRUE(p.WaitForBlocks(start + 12));
    d.Pause();
    const int32_t made = p.blocks.load();
    EXPECT_EQ(d.GetRecordingBuffer().GetLength(), made * 256);

    // What reached the capture client: whole blocks of the processor's values, in the order they were
    // made, the second channel twice the first. The server may drop a cycle of either client when the
    // machine is busy (the clients do not run in real time here), so blocks may be missing or repeated,
    // never reordered or mixed.
    const std::vector<float> left = capture.Take(0);
    const std::vector<float> right = capture.Take(1);
    ASSERT_EQ(left.size(), right.size());
    int32_t lastBlock = -1;
    int32_t distinct = 0;
    for (size_t i = connected; i + 256 <= left.size(); i += 256)
    {
        if (left[i] == 0.0f)
            continue;
        const int32_t block = static_cast<int32_t>(std::lround(left[i] / 0.001f)) - 1;
        for (size_t j = i; j < i + 256; ++j)
        {
            ASSERT_EQ(left[j], p.Value(block, 0, 0, 0));
            ASSERT_EQ(right[j], p.Value(block, 0, 1, 0));
        }
        EXPECT_GE(block, lastBlock);
        EXPECT_LT(block, made);
        distinct += block != lastBlock ? 1 : 0;
        lastBlock = block;
    }
    EXPECT_GE(distinct, 8);

    // Reopened with another processor, then destroyed while running.
    TestProcessor q(-1, 0.0f);
    d.Open(&q);
    EXPECT_EQ(d.GetRecordingBuffer().GetLength(), 0);
    d.Resume();
    ASSERT_TRUE(q.WaitForBlocks(4));
    device.reset();
    const int32_t final = q.blocks.load();
    EXPECT_FALSE(q.afterFree.load());
    EXPECT_EQ(q.blocks.load(), final);
    ZeSoundCardDevice::ReleaseDeviceList();
}

// A settings file can hold any number: a rate or block size the card cannot play is refused at Open
// with the device's format failure, instead of blocks of no frames or a rate the card never agreed to.
TEST_F(ZeSoundCardDevicePCMTest, ARateOrBlockSizeBelowOneIsRefusedAtOpen)
{
    struct Case
    {
        int32_t rate;
        int32_t buffer;
    };
    for (const Case c : {Case{48000, 0}, Case{48000, -5}, Case{0, 256}, Case{-44100, 256}})
    {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.buffer << " frames");
        ZeSoundCardDeviceDirectSound ds;
        ZeSoundCardDeviceWinMM winmm;
        for (ZeSoundCardDevicePCM* d :
             {static_cast<ZeSoundCardDevicePCM*>(&ds), static_cast<ZeSoundCardDevicePCM*>(&winmm)})
        {
            d->SetPCMName(ZeString("null"));
            d->SetBufferSize(c.buffer);
            d->SetSampleRate(c.rate);
        }
        TestProcessor p;
        ExpectZeFailure([&] { ds.Open(&p); }, "Could not set up direct-sound buffer format.", 0);
        ExpectZeFailure([&] { winmm.Open(&p); }, "Could not create WinMM soundcard device.", 0);
        EXPECT_EQ(p.device, nullptr);
        // The refused device stays closed and opens once the settings are sound.
        ExpectZeFailure([&] { ds.Resume(); }, "Direct-sound device has not been initialized.", 0);
        ds.SetBufferSize(64);
        ds.SetSampleRate(48000);
        ds.Open(&p);
        ds.Resume();
        EXPECT_TRUE(p.WaitForBlocks(2));
        ds.Pause();
        ds.Close();
    }
}
