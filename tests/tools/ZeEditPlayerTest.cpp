// Tests of the "edit" command's player: a file or the test signal played through the gain test
// plug-in into ALSA's default PCM (a "file" PCM of a test configuration), the "null" PCM and a JACK
// server with the dummy back end started by the test; the silent play when no device opens; and
// blocks that allocate nothing.
#include "tools/driver/ZeEditPlayer.h"

#include "audio/buffer/ZeSampleBuffer.h"
#include "audio/devices/ZeSoundCardDevice.h"
#include "tests/audio/ZeJackTestServer.h"
#include "tests/audio/ZeTestALSAConfig.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeAllocationCount.h"
#include "tests/support/ZeTestSupport.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

ZE_TEST_COUNTING_OPERATOR_NEW()

namespace
{
constexpr int32_t kPeriod = 100;

/// Frame i of the test file: a saw of kPeriod frames, the right channel the negated left.
float FileValue(int32_t i, int32_t channel)
{
    const float v = static_cast<float>((i % kPeriod) / 200.0 + 0.05);
    return channel == 0 ? v : -v;
}

/// A stereo WAVE file of n frames of FileValue at the rate.
std::string WriteTestFile(const ZeTestTempFolder& folder, int32_t n, double rate)
{
    const std::string path = folder.Path() + "/input.wav";
    ZeSampleBuffer buffer;
    buffer.SetFormat(2, rate, n, true);
    buffer.SetBits(32);
    for (int32_t i = 0; i < n; ++i)
        for (int32_t c = 0; c < 2; ++c)
            buffer.GetChannel(c)[i] = FileValue(i, c);
    buffer.SaveWAVE(ZeString::FromUTF8(path), ZeString());
    return path;
}

/// Waits up to ten seconds for the player's peak to pass the level.
bool WaitForPeak(const ZeEditPlayer& player, float level)
{
    for (int waited = 0; waited < 10000 && player.GetPeak() <= level; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return player.GetPeak() > level;
}

/// The gain test plug-in counting the frames it processed: a test waits on the count while the
/// device plays, since the device's recording may be read only while it is paused.
class FrameCountingGainPlugin : public ZeGainTestPlugin
{
public:
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        ZeGainTestPlugin::ProcessBasicPlugin(inputs, outputs, n);
        frames.fetch_add(n, std::memory_order_relaxed);
    }
    std::atomic<int64_t> frames{0};
};

/// The gain test plug-in on a null host, with ALSA's test configuration.
class ZeEditPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_alsa = std::make_unique<ZeTestALSAConfig>(m_folder.Path());
        m_played = m_alsa->PlayedPath();
        m_host = std::make_unique<ZeTestHost>(new FrameCountingGainPlugin());
    }
    int64_t FramesProcessed() { return static_cast<FrameCountingGainPlugin&>(m_host->plugin()).frames.load(); }

    ZeTestTempFolder m_folder;
    std::string m_played;
    std::unique_ptr<ZeTestALSAConfig> m_alsa;
    std::unique_ptr<ZeTestHost> m_host;
};
} // namespace

TEST_F(ZeEditPlayerTest, PlaysTheInputFileThroughALSAsDefaultPCMWithoutAJackServer)
{
    ZeTestEnvironment noServer("JACK_DEFAULT_SERVER", "ze_test_no_such_server");
    ZeTestEnvironment noStart("JACK_NO_START_SERVER", "1");
    ZeEditPlayer player(m_host->adapter);
    player.LoadInput(ZeString::FromUTF8(WriteTestFile(m_folder, 3 * kPeriod, 48000.0)));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(player.Start(""), "");
    EXPECT_EQ(player.GetDeviceDescription(), "ALSA PCM \"default\"");
    ASSERT_NE(player.GetDevice(), nullptr);
    EXPECT_EQ(player.GetDevice()->GetSampleRate(), 48000.0);
    ASSERT_TRUE(WaitForPeak(player, 0.3f));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    player.Stop();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(player.GetDevice(), nullptr);

    // The PCM got the file in a loop, through the plug-in at its default gain, both channels.
    std::ifstream in(m_played, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    ASSERT_GE(samples.size(), static_cast<size_t>(2 * ZeEditPlayer::kPCMBlock * 2));
    // In real time, although the PCM under "default" takes every block at once: no more than the
    // time played, two blocks ahead and one in the making.
    EXPECT_LE(static_cast<double>(samples.size() / 2), seconds * 48000.0 + 3 * ZeEditPlayer::kPCMBlock);
    int32_t checked = 0;
    for (size_t f = 0; f + kPeriod < samples.size() / 2; ++f)
    {
        ASSERT_LE(std::abs(samples[2 * f] + samples[2 * f + 1]), 1) << f;
        ASSERT_EQ(samples[2 * f], samples[2 * (f + kPeriod)]) << f;
        ++checked;
    }
    EXPECT_GT(checked, ZeEditPlayer::kPCMBlock);
    EXPECT_GT(samples[0], 0);
    EXPECT_GT(samples[2 * (kPeriod - 1)], samples[0]);
}

TEST_F(ZeEditPlayerTest, ANamedPCMPlaysAndADeviceThatDoesNotOpenLeavesItSilentWithAClearMessage)
{
    struct Case
    {
        const char* name;
        const char* device;
        const char* description; // null: no device opens
        const char* message;
    };
    const Case cases[] = {
        {"the null PCM", "null", "ALSA PCM \"null\"", ""},
        {"a PCM that does not exist", "ze_no_such_pcm", nullptr,
         "No sound device could be opened (ALSA PCM \"ze_no_such_pcm\": Could not create a direct-sound object "
         "instance.); the plug-in plays silently. edit --list-devices lists the devices."},
        {"JACK without a server", "jack", nullptr,
         "No sound device could be opened (JACK: ASIO driver not found.); the plug-in plays silently. edit "
         "--list-devices lists the devices."},
    };
    ZeTestEnvironment noServer("JACK_DEFAULT_SERVER", "ze_test_no_such_server");
    ZeTestEnvironment noStart("JACK_NO_START_SERVER", "1");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestHost host(new ZeGainTestPlugin());
        ZeEditPlayer player(host.adapter);
        EXPECT_EQ(player.Start(c.device), c.message);
        EXPECT_EQ(player.GetDeviceDescription(), c.description ? c.description : "");
        EXPECT_EQ(player.GetDevice() != nullptr, c.description != nullptr);
        // Playing or silent, the test signal (-12 dBFS first) goes through the plug-in in real time.
        EXPECT_TRUE(WaitForPeak(player, 0.2f));
        player.Stop();
    }
    // Without a JACK server the names are ALSA's alone.
    for (const std::string& name : ZeEditPlayer::ListDevices())
        EXPECT_NE(name, "jack");
}

TEST_F(ZeEditPlayerTest, TheDeviceBlockAllocatesNothing)
{
    ZeEditPlayer player(m_host->adapter);
    player.LoadInput(ZeString::FromUTF8(WriteTestFile(m_folder, 3 * kPeriod, 48000.0)));
    // The device's blocks are made here, on this thread, while it is open but not playing.
    ZeSoundCardDeviceDirectSound device;
    device.SetPCMName(ZeString("null"));
    device.SetBufferSize(ZeEditPlayer::kPCMBlock);
    device.Open(&player);
    for (int pass = 0; pass < 3; ++pass)
    {
        const ZeAllocationCount count;
        device.ProcessBlock();
        EXPECT_EQ(count.Count(), 0) << pass;
    }
    // The third block starts at frame 1024 of the file played in a loop.
    const ZeSampleBuffer& block = device.GetGroupBuffer(0);
    for (int32_t i = 0; i < ZeEditPlayer::kPCMBlock; i += 37)
        for (int32_t c = 0; c < 2; ++c)
            EXPECT_FLOAT_EQ(block.GetChannel(c)[i], FileValue(2 * ZeEditPlayer::kPCMBlock + i, c)) << i;
    device.Close();
}

TEST_F(ZeEditPlayerTest, PlaysThroughARunningJackServerAtItsRate)
{
    ZeJackTestServer server;
    if (!server.ready)
        GTEST_SKIP() << "jackd could not be started";
    ZeEditPlayer player(m_host->adapter);
    // A file at 24 kHz is brought to the server's 48 kHz.
    player.LoadInput(ZeString::FromUTF8(WriteTestFile(m_folder, 2 * kPeriod, 24000.0)));
    const std::vector<std::string> names = ZeEditPlayer::ListDevices();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0], "jack");
    // Without a device name a running server is chosen.
    ASSERT_EQ(player.Start(""), "");
    EXPECT_EQ(player.GetDeviceDescription(), "JACK");
    ZeSoundCardDevice* device = player.GetDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetSampleRate(), 48000.0);
    EXPECT_EQ(device->GetBufferSize(), 256);
    EXPECT_DOUBLE_EQ(m_host->plugin().GetSampleRate(), 48000.0);
    device->SetRecording(true);
    const int64_t framesBefore = FramesProcessed();
    ASSERT_TRUE(WaitForPeak(player, 0.3f));
    // Each period is recorded before the next is processed: six periods processed since the switch
    // (one perhaps begun before it, one perhaps not yet recorded) leave four recorded.
    for (int waited = 0; waited < 10000 && FramesProcessed() < framesBefore + 6 * 256; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    device->Pause();
    // What JACK played: the file resampled to twice its length (400 frames), in a loop, in both channels.
    const ZeSampleBuffer& r = device->GetRecordingBuffer();
    constexpr int32_t kLoop = 4 * kPeriod;
    ASSERT_GE(r.GetLength(), 4 * 256);
    for (int32_t i = 0; i + kLoop < r.GetLength(); ++i)
    {
        ASSERT_NEAR(r.GetChannel(0)[i], r.GetChannel(0)[i + kLoop], 1e-6) << i;
        ASSERT_FLOAT_EQ(r.GetChannel(1)[i], -r.GetChannel(0)[i]) << i;
    }
    player.Stop();
}

TEST_F(ZeEditPlayerTest, ASleepingPluginOnASilentFileMissesNeitherTheSoundThatFollowsNorAWakeUp)
{
    // Three seconds of silence, then one block of sound, in a loop: the plug-in falls asleep after
    // two seconds, while the silent thread lets blocks wait; the sound after the silence still
    // reaches it, as does a wake-up asked for while it sleeps.
    const std::string path = m_folder.Path() + "/silence.wav";
    constexpr int32_t kSilence = 3 * 48000;
    ZeSampleBuffer buffer;
    buffer.SetFormat(2, 48000.0, kSilence + ZeEditPlayer::kChunk, true);
    buffer.SetBits(32);
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < buffer.GetLength(); ++i)
            buffer.GetChannel(c)[i] = i < kSilence ? 0.0f : 0.5f;
    buffer.SaveWAVE(ZeString::FromUTF8(path), ZeString());
    ZeEditPlayer player(m_host->adapter);
    player.LoadInput(ZeString::FromUTF8(path));
    player.StartSilent();
    ZeAudioPlugin& plugin = m_host->plugin();
    const auto waitFor = [](auto condition)
    {
        for (int waited = 0; waited < 10000 && !condition(); waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return condition();
    };
    ASSERT_TRUE(waitFor([&] { return plugin.IsSleepingFlag(); }));
    EXPECT_EQ(player.GetPeak(), 0.0f);
    plugin.WakeUp();
    EXPECT_TRUE(waitFor([&] { return !plugin.IsSleepingFlag(); })) << "the wake-up reached the plug-in";
    EXPECT_TRUE(WaitForPeak(player, 0.3f)) << "the block of sound was played";
    player.Stop();
}
