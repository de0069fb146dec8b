// The multiband plug-in's processing: the crossovers' sums and band responses, latency and its
// compensation, the gains, the rebuild requests, bypass and the block road's allocations.
#include "core/ZeEvent.h"
#include "dsp/ZeGainRamps.h"
#include "dsp/filters/ZeCrossoverFilterBank.h"
#include "plugin/meters/ZeSpectrumAnalyzer.h"
#include "tests/hosting/ZeHostingTestPlugins.h"
#include "tests/hosting/multiband/ZeMBTestPlugin.h"
#include "tests/support/ZeAllocationCount.h"
#include "tests/support/ZeLockHeldElsewhere.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace
{
constexpr double kPi = 3.14159265358979323846;

ZeMBTestPlugin& AudioPluginMBMB(ZeTestHost& host)
{
    return static_cast<ZeMBTestPlugin&>(host.plugin());
}

/// Holds a limit's display lock on a thread of its own until Release (or destruction).
class DisplayLockHeldElsewhere
{
public:
    explicit DisplayLockHeldElsewhere(ZeLogFrequencyParameter& limit)
        : m_thread(
              [this, &limit]
              {
                  limit.GetDisplayLock().Lock(true, 1, false);
                  m_step.store(1);
                  while (m_step.load() != 2)
                      std::this_thread::yield();
                  limit.GetDisplayLock().Unlock(1);
              })
    {
        while (m_step.load() != 1)
            std::this_thread::yield();
    }
    ~DisplayLockHeldElsewhere() { Release(); }
    void Release()
    {
        m_step.store(2);
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::atomic<int32_t> m_step{0};
    std::thread m_thread;
};

std::vector<float> Sine(double frequency, size_t length)
{
    std::vector<float> v(length);
    for (size_t k = 0; k < length; ++k)
        v[k] = static_cast<float>(std::sin(2.0 * kPi * frequency * static_cast<double>(k) / 48000.0));
    return v;
}

double Amplitude(const std::vector<float>& v, size_t last)
{
    double sum = 0.0;
    for (size_t k = v.size() - last; k < v.size(); ++k)
        sum += static_cast<double>(v[k]) * v[k];
    return std::sqrt(2.0 * sum / static_cast<double>(last));
}
} // namespace

TEST(ZeAudioPluginMBTest, FIRCrossoversSumToTheInputDelayedByTheLatency)
{
    struct Case
    {
        const char* name;
        int32_t type;
        int32_t mode;
        int32_t bands;
        int32_t latency;
    };
    const Case cases[] = {
        {"linear-phase, 3 bands", ZeAudioPluginMB::LinearPhase, 3, 3, 3072},
        {"linear-phase, 6 bands", ZeAudioPluginMB::LinearPhase, 3, 6, 3072},
        {"hybrid, 4 bands", ZeAudioPluginMB::Hybrid, 3, 4, 3072},
        {"analog LP 24 dB/oct, 3 bands", ZeAudioPluginMB::AnalogLP, 3, 3, 3072},
        {"analog LP 72 dB/oct, 2 bands", ZeAudioPluginMB::AnalogLP, 5, 2, 6144},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestHost host(new ZeMBTestPlugin(6, true));
        ZeMBTestPlugin& mb = AudioPluginMBMB(host);
        mb.SetBandCount(c.bands, false);
        mb.CrossoverModeChoice.SetIndex(c.mode);
        mb.SetType(c.type);
        ASSERT_EQ(mb.GetLatency(), c.latency);
        const std::vector<float> in = Noise(static_cast<size_t>(c.latency) + 12000, 7);
        const std::vector<float> out = RunSignal(host, in, 256);
        EXPECT_LT(RelativeDelayError(in, out, c.latency, static_cast<size_t>(c.latency)), 1e-6);
    }
}

TEST(ZeAudioPluginMBTest, FIRCrossoverOutputIsTheSameWhateverTheHostBlocks)
{
    // Blocks that divide the hop hand the band signals out where they lie; blocks that cross a hop
    // gather them: both give the same samples, to the bit.
    for (int32_t bands : {3, 6})
    {
        SCOPED_TRACE(bands);
        std::vector<std::vector<float>> outputs;
        for (int32_t block : {256, 100, 1000})
        {
            ZeTestHost host(new ZeMBTestPlugin(6, true));
            ZeMBTestPlugin& mb = AudioPluginMBMB(host);
            mb.SetBandCount(bands, false);
            mb.SetType(ZeAudioPluginMB::LinearPhase);
            outputs.push_back(RunSignal(host, Noise(20000, 11), block));
        }
        EXPECT_EQ(outputs[1], outputs[0]);
        EXPECT_EQ(outputs[2], outputs[0]);
    }
}

TEST(ZeAudioPluginMBTest, AnalogBandsFollowTheCrossoverFormulaAndSumToAnAllPass)
{
    const double limits[2] = {200.0, 2000.0};
    ZeCrossoverFilterBank formula;
    formula.Design(3, limits, 48000.0, 3);
    // The linear-phase form of the analog design keeps its band magnitudes.
    for (int32_t type : {ZeAudioPluginMB::Analog, ZeAudioPluginMB::AnalogLP})
        for (double f : {100.0, 500.0, 1000.0, 4000.0})
        {
            SCOPED_TRACE(f);
            SCOPED_TRACE(type);
            for (int32_t band = -1; band < 3; ++band)
            {
                ZeTestHost host(new ZeMBTestPlugin(3, false));
                ZeMBTestPlugin& mb = AudioPluginMBMB(host);
                mb.SetType(type);
                if (band >= 0)
                    mb.SetSolo(band, true);
                const std::vector<float> out = RunSignal(host, Sine(f, 48000), 256);
                double expected = 1.0; // the bands together: an all-pass
                if (band >= 0)
                {
                    double re = 0.0, im = 0.0;
                    formula.GetBandResponse(band, 2.0 * kPi * f / 48000.0, re, im);
                    expected = std::hypot(re, im);
                }
                EXPECT_NEAR(Amplitude(out, 9600), expected, 2e-3) << "band " << band;
            }
        }
}

TEST(ZeAudioPluginMBTest, LatencyTable)
{
    struct Case
    {
        const char* name;
        int32_t type;
        int32_t mode;
        double rate;
        bool master;
        int32_t latency;
        int32_t built;
    };
    const Case cases[] = {
        {"analog", 0, 3, 48000.0, false, 0, 0},
        {"analog LP at 6 dB/oct B is analog", 1, 1, 48000.0, false, 0, 0},
        {"analog LP 24 dB/oct", 1, 3, 48000.0, false, 3072, 1},
        {"analog LP 96 dB/oct: 6144 goes to the lower power", 1, 6, 48000.0, false, 6144, 1},
        {"analog LP 120 dB/oct", 1, 7, 48000.0, false, 12288, 1},
        {"linear-phase at 96 kHz", 2, 3, 96000.0, false, 6144, 2},
        {"linear-phase at 44.1 kHz", 2, 3, 44100.0, false, 3072, 2},
        {"level", 4, 3, 48000.0, false, 0, 4},
        {"reserved 3 is serial", 12, 3, 48000.0, false, 0, 10},
        {"master on adds its latency", 0, 3, 48000.0, true, 64, 0},
        {"spectrum: the splitter's FFT size", 8, 3, 48000.0, false, 2048, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestHost host(new ZeMBTestPlugin(3, true), c.rate);
        ZeMBTestPlugin& mb = AudioPluginMBMB(host);
        mb.MasterEnabled = c.master;
        mb.CrossoverModeChoice.SetIndex(c.mode);
        mb.SetType(c.type);
        EXPECT_EQ(mb.GetLatency(), c.latency);
        EXPECT_EQ(mb.BuiltCrossoverType, c.built);
    }
}

TEST(ZeAudioPluginMBTest, TailTable)
{
    struct Case
    {
        const char* name;
        int32_t type;
        int32_t bands;
        int32_t endlessBand;
        bool master;
        int32_t masterTail;
        int32_t tail;
    };
    // Band tails 10, 20, 30 and 50; the linear-phase crossover's latency is 3072 at 48 kHz.
    const Case cases[] = {
        {"the largest tail of the bands in use", 0, 3, -1, false, 5, 30},
        {"a band out of use does not count", 0, 2, -1, false, 5, 20},
        {"the master adds its tail while it runs", 0, 3, -1, true, 5, 35},
        {"the serial crossover sums the bands", 10, 3, -1, false, 5, 60},
        {"an endless band in use", 0, 3, 1, false, 5, -1},
        {"an endless band out of use", 0, 3, 3, false, 5, 30},
        {"an endless master while it runs", 0, 3, -1, true, -1, -1},
        {"an endless master switched off", 0, 3, -1, false, -1, 30},
        {"the crossover latency is added", 2, 3, -1, false, 5, 30 + 3072},
    };
    const int32_t tails[] = {10, 20, 30, 50};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestHost host(new ZeMBTestPlugin(4, true, {0, 0, 0, 0}));
        ZeMBTestPlugin& mb = AudioPluginMBMB(host);
        for (int32_t i = 0; i < 4; ++i)
            mb.delayBand(i).tail = i == c.endlessBand ? -1 : tails[i];
        static_cast<ZeDelayTestPlugin&>(*mb.Master).tail = c.masterTail;
        mb.MasterEnabled = c.master;
        mb.SetBandCount(c.bands, false);
        mb.SetType(c.type);
        // Asked as any plug-in's tail is.
        EXPECT_EQ(static_cast<ZeAudioPlugin&>(mb).GetTailLength(), c.tail);
    }
}

TEST(ZeAudioPluginMBTest, BandPluginsShapeTheBlockSizeAndTheSilenceDetection)
{
    struct Case
    {
        const char* name;
        int32_t bands;
        int32_t smallBand;
        int32_t masterBlock;
        int32_t awakeBand;
        bool awakeMaster;
        bool masterOn;
        int32_t block;
        bool sleep;
    };
    const Case cases[] = {
        {"nothing asks for less", 3, -1, 1024, -1, false, false, 1024, true},
        {"a band in use asks for 64", 3, 1, 1024, -1, false, false, 64, true},
        {"a band out of use does not count", 2, 2, 1024, 2, false, false, 1024, true},
        {"the master asks for 128", 3, -1, 128, -1, false, false, 128, true},
        {"a band in use that may not sleep", 3, -1, 1024, 0, false, false, 1024, false},
        {"a running master that may not sleep", 3, -1, 1024, -1, true, true, 1024, false},
        {"a master that may not sleep, switched off", 3, -1, 1024, -1, true, false, 1024, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestHost host(new ZeMBTestPlugin(4, true));
        ZeMBTestPlugin& mb = AudioPluginMBMB(host);
        mb.SetBandCount(c.bands, false);
        mb.MasterEnabled = c.masterOn;
        if (c.smallBand >= 0)
            mb.band(c.smallBand).SetMaximalModulationBlock(64);
        if (c.awakeBand >= 0)
            mb.band(c.awakeBand).SetSleepAllowed(false);
        mb.Master->SetMaximalModulationBlock(c.masterBlock);
        mb.Master->SetSleepAllowed(!c.awakeMaster);
        mb.Setup();
        EXPECT_EQ(mb.GetEffectiveModulationBlockSize(), c.block);
        EXPECT_EQ(mb.IsSleepEffective(), c.sleep);
    }
}

TEST(ZeAudioPluginMBTest, EachBandTakesItsMIDIChannelAndTheChannelsAboveTheBands)
{
    struct Case
    {
        const char* name;
        int32_t maxBands;
        int32_t bands;
        int32_t type;
        std::vector<int32_t> masks;
    };
    const Case cases[] = {
        {"3 bands of 4", 4, 3, 0, {-16 | 1, -16 | 2, -16 | 4}},
        {"6 bands of 6, linear phase", 6, 6, 2, {-64 | 1, -64 | 2, -64 | 4, -64 | 8, -64 | 16, -64 | 32}},
        {"one band takes every channel", 4, 1, 0, {-1}},
        {"2 bands of 4, level", 4, 2, 4, {-16 | 1, -16 | 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestHost host(new ZeMBTestPlugin(c.maxBands, false));
        ZeMBTestPlugin& mb = AudioPluginMBMB(host);
        mb.SetBandCount(c.bands, false);
        mb.SetType(c.type);
        for (size_t i = 0; i < c.masks.size(); ++i)
            EXPECT_EQ(mb.band(static_cast<int32_t>(i)).GetMIDIOptions().channelMask, c.masks[i]) << i;
    }
}

// A gain band that notes the MIDI status bytes it performs and the sample each arrives at.
class MIDIRecorderPlugin : public ZeGainTestPlugin
{
public:
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        ZeGainTestPlugin::ProcessBasicPlugin(inputs, outputs, n);
        samples += n;
    }
    void ProcessMIDIEvent(const uint8_t* message) override
    {
        if (count < 16)
            status[count] = message[0], sample[count++] = samples;
    }
    uint8_t status[16] = {};
    int64_t sample[16] = {};
    int32_t count = 0;
    int64_t samples = 0;
};

// Four recorder bands and a recorder master.
class MIDIBandsPlugin : public ZeMBTestPlugin
{
public:
    MIDIBandsPlugin()
        : ZeMBTestPlugin(0, false)
    {
        for (int32_t i = 0; i < 4; ++i)
            AddBandPlugin(new MIDIRecorderPlugin());
        SetMaster(new MIDIRecorderPlugin());
        MasterEnabled = false;
    }
    MIDIRecorderPlugin& recorder(int32_t i) { return static_cast<MIDIRecorderPlugin&>(*BandPlugins[size_t(i)]); }
    MIDIRecorderPlugin& master() { return static_cast<MIDIRecorderPlugin&>(*Master); }
};

TEST(ZeAudioPluginMBTest, MIDIReachesTheBandsTheirChannelMasksAccept)
{
    ZeTestHost host(new MIDIBandsPlugin());
    auto& mb = static_cast<MIDIBandsPlugin&>(host.plugin());
    mb.SetBandCount(3, false);
    mb.SetType(ZeAudioPluginMB::Analog);
    for (auto& in : host.inputs)
        in.assign(64, 0.25f);
    host.Process(64);
    // Channels 1 to 3 (status 0x90 to 0x92) each reach their band; channel 4 belongs to band 3,
    // which is not in use; channel 5 lies above the four bands and reaches all three; a system
    // message reaches every band. The note on channel 2 comes at sample 37 of the block.
    const uint8_t messages[][4] = {{0x90, 60, 100, 0}, {0x91, 61, 100, 0}, {0x92, 62, 100, 0},
                                   {0x93, 63, 100, 0}, {0x94, 64, 100, 0}, {0xF8, 0, 0, 0}};
    const int32_t positions[] = {0, 37, 0, 0, 50, 0};
    for (size_t i = 0; i < std::size(messages); ++i)
        mb.ScheduleMIDIEvent(positions[i], messages[i]);
    {
        const ZeAllocationCount count;
        mb.ProcessBlock(host.inputPointers.data(), host.outputPointers.data(), 64, mb.GetTimeInfo());
        EXPECT_EQ(count.Count(), 0);
    }
    struct Expect
    {
        int32_t band;
        std::vector<uint8_t> status;
    };
    const Expect expects[] = {{0, {0x90, 0xF8, 0x94}}, {1, {0xF8, 0x91, 0x94}}, {2, {0x92, 0xF8, 0x94}}, {3, {}}};
    for (const Expect& e : expects)
    {
        SCOPED_TRACE(e.band);
        const MIDIRecorderPlugin& r = mb.recorder(e.band);
        EXPECT_EQ(std::vector<uint8_t>(r.status, r.status + r.count), e.status);
        for (int32_t k = 0; k < r.count; ++k)
            EXPECT_EQ(r.sample[k], 64 + (r.status[k] == 0x91 ? 37 : r.status[k] == 0x94 ? 50 : 0)) << k;
    }
    EXPECT_EQ(mb.master().count, 0) << "the master is switched off";

    // One band in use takes every channel; the running master takes what its own mask accepts.
    mb.SetBandCount(1, false);
    mb.SetType(ZeAudioPluginMB::Analog);
    mb.MasterEnabled = true;
    mb.Master->GetMIDIOptions().channelMask = 1 << 9;
    mb.recorder(0).count = 0;
    for (const uint8_t status : {0x93, 0x99, 0x9F})
    {
        const uint8_t message[4] = {status, 60, 100, 0};
        mb.ScheduleMIDIEvent(0, message);
    }
    host.Process(64);
    EXPECT_EQ(mb.recorder(0).count, 3);
    ASSERT_EQ(mb.master().count, 1);
    EXPECT_EQ(mb.master().status[0], 0x99);
}

TEST(ZeAudioPluginMBTest, ShutdownReachesTheMasterAndEveryBand)
{
    ZeTestHost host(new ZeMBTestPlugin(4, true));
    ZeMBTestPlugin& mb = AudioPluginMBMB(host);
    mb.SetBandCount(2, false);
    ASSERT_GT(mb.band(3).GetParameterList().size(), 0u);
    mb.ShutdownPlugin();
    EXPECT_EQ(mb.GetRecordCount(), 0);
    EXPECT_TRUE(mb.Master->GetParameterList().empty());
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(mb.band(i).GetParameterList().empty()) << i;
}

TEST(ZeAudioPluginMBTest, BandLatenciesAreCompensated)
{
    // Band 1 delays by 64 samples, band 0 not: with compensation both reach the sum together.
    ZeTestHost host(new ZeMBTestPlugin(2, false, {0, 64}));
    ZeMBTestPlugin& mb = AudioPluginMBMB(host);
    mb.LatencyCompensation = true;
    mb.SetType(ZeAudioPluginMB::Parallel);
    mb.SetBandCount(2, false);
    EXPECT_EQ(mb.GetLatency(), 64);
    const std::vector<float> in = Noise(2048, 3);
    const std::vector<float> out = RunSignal(host, in, 128);
    for (size_t k = 64; k < out.size(); ++k)
        ASSERT_NEAR(out[k], 2.0f * in[k - 64], 1e-6f) << k;
    ASSERT_EQ(mb.GetBandLinesInUse(), 2);
    EXPECT_EQ(mb.BandDelayLines[0][0]->GetLength(), 64);
    EXPECT_EQ(mb.BandDelayLines[1][0]->GetLength(), 1);
    ASSERT_EQ(mb.GetDryLinesInUse(), 2);
    EXPECT_EQ(mb.DryDelayLines[0][0]->GetLength(), 1);
    EXPECT_EQ(mb.DryDelayLines[1][0]->GetLength(), 64);

    // A latency change resizes the lines without clearing them: what they hold is stretched.
    mb.delayBand(1).delay = 32;
    host.inputs[0].assign(128, 0.5f);
    host.Process(128);
    EXPECT_EQ(mb.BandDelayLines[0][0]->GetLength(), 32);
    const float* held = mb.BandDelayLines[0][0]->GetData();
    EXPECT_NE(held[0], 0.0f);

    // A bypassed band counts as no latency: no lines at all.
    mb.BandBypasses[1]->SetOn(true);
    host.Process(128);
    EXPECT_EQ(mb.GetBandLinesInUse(), 0);
    EXPECT_EQ(mb.GetDryLinesInUse(), 0);
}

TEST(ZeAudioPluginMBTest, OneBandWithoutLatencyKeepsNoLinesAndWithoutCompensationNothingChanges)
{
    ZeTestHost host(new ZeMBTestPlugin(2, false, {32, 0}));
    ZeMBTestPlugin& mb = AudioPluginMBMB(host);
    mb.LatencyCompensation = true;
    mb.SetBandCount(1, false);
    mb.SetType(ZeAudioPluginMB::Analog);
    host.Process(64);
    EXPECT_EQ(mb.GetBandLinesInUse(), 0);
    ASSERT_EQ(mb.GetDryLinesInUse(), 1);
    EXPECT_EQ(mb.DryDelayLines[0][0]->GetLength(), 32);
    ZeTestHost other(new ZeMBTestPlugin(2, false, {0, 64}));
    AudioPluginMBMB(other).SetBandCount(2, false);
    other.Process(64);
    EXPECT_TRUE(AudioPluginMBMB(other).BandDelayLines.empty());
    EXPECT_TRUE(AudioPluginMBMB(other).DryDelayLines.empty());
}

TEST(ZeAudioPluginMBTest, StereoSplitsSumToTheInput)
{
    for (int32_t type : {ZeAudioPluginMB::Panorama, ZeAudioPluginMB::MidSide})
    {
        SCOPED_TRACE(type);
        ZeTestHost host(new ZeMBTestPlugin(2, false));
        ZeMBTestPlugin& mb = AudioPluginMBMB(host);
        mb.SetBandCount(2, false);
        mb.BandLimits[0]->SetValue(1.3010299956639813 + 1.5); // position 0.5
        mb.SetType(type);
        for (int32_t b = 0; b < 3; ++b)
        {
            host.inputs[0].assign(64, 0.75f);
            host.inputs[1].assign(64, 0.25f);
            host.Process(64);
        }
        EXPECT_NEAR(host.outputs[0][63], 0.75f, 1e-6f);
        EXPECT_NEAR(host.outputs[1][63], 0.25f, 1e-6f);
        if (type == ZeAudioPluginMB::Panorama)
        {
            // Band 0 alone: 2/3 of the left and 1/3 of the right.
            mb.SetSolo(0, true);
            host.Process(64);
            EXPECT_NEAR(host.outputs[0][63], 0.5f, 1e-6f);
            EXPECT_NEAR(host.outputs[1][63], 0.25f / 3.0f, 1e-6f);
        }
    }
}

TEST(ZeAudioPluginMBTest, LevelSplitGivesEachBandItsLevelRange)
{
    // Thresholds at -40 and -20 dB with slope 1.35: at -30 dB band 1 passes, bands 0 and 2 are
    // at -19.5 dB.
    ZeLevelSplitter split;
    const double thresholds[2] = {-40.0, -20.0};
    split.Setup(3, thresholds, 1.35);
    EXPECT_NEAR(split.GetBandGain(1, -30.0), 0.0, 1e-12);
    EXPECT_NEAR(split.GetBandGain(0, -30.0), -19.5, 1e-9);
    EXPECT_NEAR(split.GetBandGain(2, -30.0), -19.5, 1e-9);
    EXPECT_NEAR(split.GetBandGain(0, -40.0), -6.0, 1e-9) << "neighbours meet at -6 dB";
}

TEST(ZeAudioPluginMBTest, RebuildRequests)
{
    ZeTestHost host(new ZeMBTestPlugin(3, false));
    ZeMBTestPlugin& mb = AudioPluginMBMB(host);
    ZeParameterEventArgs args;
    // "Level slope" requests no rebuild while the Level crossover is built.
    mb.SetType(ZeAudioPluginMB::Level);
    mb.CrossoverLevelSlope.OnChange.ExecuteImmediately(args);
    EXPECT_FALSE(mb.CrossoverRebuildPending.load());
    mb.SetType(ZeAudioPluginMB::LinearPhase);
    mb.CrossoverLevelSlope.OnChange.ExecuteImmediately(args);
    EXPECT_TRUE(mb.CrossoverRebuildPending.load());
    RunConstantBlocks(host, 1, 64, 0.5f, 0.5f);
    EXPECT_FALSE(mb.CrossoverRebuildPending.load()) << "the next block rebuilt";
    // A limit change: the block after it splits at the new frequency.
    mb.BandLimits[0]->SetValue(std::log10(400.0));
    mb.BandLimits[0]->OnChange.ExecuteImmediately(args);
    EXPECT_TRUE(mb.CrossoverRebuildPending.load());
    RunConstantBlocks(host, 1, 64, 0.5f, 0.5f);
    EXPECT_FALSE(mb.CrossoverRebuildPending.load());
    // The spectral resolution steps round to even.
    for (auto [value, steps] : {std::pair{10.0, 2}, {14.0, 4}, {13.0, 3}})
    {
        mb.CSSpectralResolution.SetRange(0.0, 20.0);
        mb.CSSpectralResolution.SetValue(value);
        mb.CSSpectralResolution.OnChange.ExecuteImmediately(args);
        EXPECT_EQ(mb.SpectralResolutionSteps, steps) << value;
    }
}

TEST(ZeAudioPluginMBTest, ASpectralResolutionChangeChecksTheLatencyAQuarterSecondLater)
{
    ZeTestHost host(new ZeMBTestPlugin(3, false));
    ZeMBTestPlugin& mb = AudioPluginMBMB(host);
    host.Process(1024);
    ZeGlobalEventQueue().Run();
    host.adapter.SetLatencyCheckRequest(0);
    ZeParameterEventArgs args;
    mb.CSSpectralResolution.SetValue(0.8);
    mb.CSSpectralResolution.OnChange.ExecuteImmediately(args);
    // 48000 x 0.25 = 12000 samples: eleven blocks of 1024 are not yet due.
    for (int32_t b = 0; b < 11; ++b)
        host.Process(1024);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(host.adapter.GetLatencyCheckRequest(), 0) << "not due yet";
    host.Process(1024);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(host.adapter.GetLatencyCheckRequest(), 1) << "the check ran and asked the host";
}

TEST(ZeAudioPluginMBTest, AFailedRebuildPassesTheBlockThroughInsteadOfLeavingItUnwritten)
{
    ZeTestHost host(new ZeMBTestPlugin(3, false));
    ZeMBTestPlugin& mb = AudioPluginMBMB(host);
    host.outputFill = -9.0f;
    // Another thread holds a limit's display lock while the next block must rebuild (the Level
    // type shows the limits as levels): the rebuild fails.
    DisplayLockHeldElsewhere held(*mb.BandLimits[0]);
    mb.CrossoverTypeChoice.SetIndex(ZeAudioPluginMB::Level);
    mb.RequestCrossoverRebuild();
    host.inputs[0].assign(64, 0.25f);
    host.inputs[1].assign(64, 0.5f);
    host.Process(64);
    held.Release();
    for (int32_t k = 0; k < 64; ++k)
    {
        ASSERT_EQ(host.outputs[0][static_cast<size_t>(k)], 0.25f) << k;
        ASSERT_EQ(host.outputs[1][static_cast<size_t>(k)], 0.5f) << k;
    }
    EXPECT_TRUE(mb.CrossoverRebuildPending.load()) << "asked for again";
    host.Process(64);
    EXPECT_FALSE(mb.CrossoverRebuildPending.load());
    EXPECT_EQ(mb.BandLimits[0]->GetDisplay(), ZeLogFrequencyParameter::Display::Decibel);
}

TEST(ZeAudioPluginMBTest, ALevelBlockWhoseLimitDisplayIsBusyIsStillProcessed)
{
    // The Level crossover refreshes its split every block; a new band's limit still shows a
    // frequency and its display lock is busy: the block is split all the same and the next one
    // shows the limit as a level.
    ZeTestHost host(new ZeMBTestPlugin(3, false));
    ZeMBTestPlugin& mb = AudioPluginMBMB(host);
    mb.SetBandCount(2, false);
    mb.SetType(ZeAudioPluginMB::Level);
    mb.BandLimits[1]->SetDisplay(ZeLogFrequencyParameter::Display::Frequency);
    host.outputFill = -9.0f;
    DisplayLockHeldElsewhere held(*mb.BandLimits[1]);
    mb.SetBandCount(3, false);
    const ZeConstantBlockResult busy = RunConstantBlocks(host, 1, 64, 0.5f, 0.5f);
    EXPECT_NE(busy.left, -9.0f) << "written";
    EXPECT_TRUE(mb.CrossoverRebuildPending.load());
    held.Release();
    RunConstantBlocks(host, 1, 64, 0.5f, 0.5f);
    EXPECT_FALSE(mb.CrossoverRebuildPending.load());
    EXPECT_EQ(mb.BandLimits[1]->GetDisplay(), ZeLogFrequencyParameter::Display::Decibel);
}

TEST(ZeAudioPluginMBTest, ABlockMeetingAGUISideAnalyzerChangeDoesNotWaitForIt)
{
    // The crossover analyser's lock is the plug-in's change lock: a change of the analysis on the GUI
    // side holds the plug-in lock before the process lock, so a block meeting it skips at its try of
    // the plug-in lock (its input copied through) instead of waiting for the process lock.
    ZeTestHost host(new ZeMBTestPlugin(3, false));
    ZeMBTestPlugin& mb = AudioPluginMBMB(host);
    RunConstantBlocks(host, 2, 64, 0.5f, 0.25f);
    ASSERT_NE(mb.CrossoverAnalyzer.Lock, nullptr);
    host.outputFill = -9.0f;
    {
        ZeLockHeldElsewhere change(*mb.CrossoverAnalyzer.Lock);
        const ZeConstantBlockResult busy = RunConstantBlocks(host, 1, 64, 0.5f, 0.25f);
        EXPECT_EQ(busy.left, 0.5f) << "passed through";
        EXPECT_EQ(busy.right, 0.25f);
        EXPECT_FALSE(change.Finish()) << "the block waited for the change";
    }
}

TEST(ZeAudioPluginMBTest, GainsAndDryWet)
{
    {
        // One band, no master, neutral: bit for bit.
        ZeTestHost host(new ZeMBTestPlugin(1, false));
        const std::vector<float> in = Noise(1024, 5);
        EXPECT_EQ(RunSignal(host, in, 256), in);
    }
    {
        // The output gain ramps from 0 dB to 6 dB over the next block, then stays.
        ZeTestHost host(new ZeMBTestPlugin(1, false));
        ZeMBTestPlugin& mb = AudioPluginMBMB(host);
        RunConstantBlocks(host, 1, 128, 0.5f, 0.5f);
        mb.OutputGain.SetValue(6.0);
        RunConstantBlocks(host, 1, 128, 0.5f, 0.5f);
        EXPECT_NEAR(host.outputs[0][0], 0.5f, 1e-6f);
        EXPECT_NEAR(host.outputs[0][127], 0.5f * (1.0f + 0.9952623f * 127.0f / 128.0f), 1e-5f);
        const ZeConstantBlockResult r = RunConstantBlocks(host, 1, 128, 0.5f, 0.5f);
        EXPECT_TRUE(r.flat);
        EXPECT_NEAR(r.left, 0.5f * 1.9952623f, 1e-5f);
    }
    {
        // Dry/wet 0 with the band gains blended by it: band gains and band plug-ins do nothing.
        ZeTestHost host(new ZeMBTestPlugin(1, false));
        ZeMBTestPlugin& mb = AudioPluginMBMB(host);
        mb.DryWet.SetValue(0.0);
        mb.BandGains[0]->SetValue(12.0);
        mb.band(0).gain.SetValue(6.0);
        const ZeConstantBlockResult r = RunConstantBlocks(host, 3, 128, 0.5f, 0.25f);
        EXPECT_NEAR(r.left, 0.5f, 1e-6f);
        EXPECT_NEAR(r.right, 0.25f, 1e-6f);
        mb.DryWet100 = true;
        mb.DryWet0 = true;
        const ZeConstantBlockResult wet = RunConstantBlocks(host, 3, 128, 0.5f, 0.25f);
        EXPECT_NEAR(wet.left, 0.5f * 3.9810717f * 1.9952623f, 1e-4f) << "100 % wins";
    }
    {
        // "TempGain" up at the input, down at the output.
        auto* plugin = new ZeMBTestPlugin(1, false);
        plugin->HasTempGain = true;
        ZeTestHost host(plugin);
        ZeMBTestPlugin& mb = AudioPluginMBMB(host);
        mb.TempGain.SetValue(6.0);
        mb.band(0).gain.SetValue(0.0);
        const ZeConstantBlockResult r = RunConstantBlocks(host, 3, 128, 0.5f, 0.25f);
        EXPECT_NEAR(r.left, 0.5f, 1e-5f);
    }
}

// A steady dry/wet amount v mixes dry and wet with the two-input mix, fma(1 - v, dry, round(v x wet)) in
// float, bit for bit; the blocks after a change of v ramp through the ramped mix instead.
TEST(ZeAudioPluginMBTest, SteadyDryWetIsTheTwoInputMix)
{
    const std::vector<float> in = Noise(1024, 21);
    const auto run = [&](double dryWet)
    {
        ZeTestHost host(new ZeMBTestPlugin(1, false));
        ZeMBTestPlugin& mb = AudioPluginMBMB(host);
        mb.band(0).gain.SetValue(6.0);
        mb.DryWet.SetValue(dryWet);
        RunSignal(host, in, 256); // the amount and the band gain settle
        return RunSignal(host, in, 256);
    };
    const std::vector<float> wet = run(1.0);
    for (const double v : {0.3, 0.75})
    {
        SCOPED_TRACE(v);
        const std::vector<float> out = run(v);
        const auto dryGain = static_cast<float>(1.0 - v), wetGain = static_cast<float>(v);
        int32_t differing = 0;
        for (size_t k = 0; k < in.size(); ++k)
            differing += out[k] == std::fma(dryGain, in[k], wetGain * wet[k]) ? 0 : 1;
        EXPECT_EQ(differing, 0);
    }
}

// A steady band panorama P folds one side into the other with the pan kernel at unit gain: for
// P >= 0 L' = (1 - P) L and R' = R + round(P L), for P < 0 L' = fma(-P, R, L) and R' = (1 + P) R, each
// in float, bit for bit.
TEST(ZeAudioPluginMBTest, SteadyBandPanoramaIsThePanKernel)
{
    const std::vector<float> left = Noise(512, 31), right = Noise(512, 32);
    for (const double pan : {0.3, -0.45})
    {
        SCOPED_TRACE(pan);
        ZeTestHost host(new ZeMBTestPlugin(1, false));
        ZeMBTestPlugin& mb = AudioPluginMBMB(host);
        mb.BandPanoramas[0]->SetValue(pan);
        const auto block = [&]
        {
            host.inputs[0] = left;
            host.inputs[1] = right;
            host.Process(512);
        };
        block(); // the panorama settles
        block();
        const auto p = static_cast<float>(pan);
        int32_t differing = 0;
        for (size_t k = 0; k < left.size(); ++k)
        {
            const float x = left[k], y = right[k];
            float l = x, r = y;
            if (p >= 0)
            {
                const float moved = p * x;
                l = (1.0f - p) * x;
                r = y + moved;
            }
            else
            {
                l = std::fma(-p, y, x);
                r = (1.0f + p) * y;
            }
            differing += host.outputs[0][k] == l && host.outputs[1][k] == r ? 0 : 1;
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST(ZeAudioPluginMBTest, SerialChainsTheBands)
{
    // Band 1 receives band 0's output times band 1's gain; the input gain applies once.
    ZeTestHost host(new ZeMBTestPlugin(3, false));
    ZeMBTestPlugin& mb = AudioPluginMBMB(host);
    mb.SetType(ZeAudioPluginMB::Serial);
    mb.InputGain.SetValue(6.0);
    mb.BandGains[1]->SetValue(6.0);
    const ZeConstantBlockResult r = RunConstantBlocks(host, 3, 128, 0.25f, 0.25f);
    EXPECT_NEAR(r.left, 0.25f * 1.9952623f * 1.9952623f, 1e-5f);
}

TEST(ZeAudioPluginMBTest, MasterStage)
{
    ZeTestHost host(new ZeMBTestPlugin(2, true));
    ZeMBTestPlugin& mb = AudioPluginMBMB(host);
    const std::vector<float> in = Noise(1024, 9);
    mb.SetType(ZeAudioPluginMB::Parallel);
    mb.SetBandCount(1, false);
    EXPECT_EQ(RunSignal(host, in, 128), in) << "switched off: the sum passes";
    mb.MasterEnabled = true;
    const std::vector<float> out = RunSignal(host, in, 128);
    for (size_t k = 64; k < out.size(); ++k)
        ASSERT_EQ(out[k], in[k - 64]);
}

TEST(ZeAudioPluginMBTest, BypassedBlocksTakeTheAnalogPhase)
{
    ZeTestHost host(new ZeMBTestPlugin(3, false));
    ZeMBTestPlugin& mb = AudioPluginMBMB(host);
    std::vector<float> block = Noise(256, 11);
    const std::vector<float> original = block;
    mb.ProcessBypassedChannel(block.data(), 256, 0);
    EXPECT_NE(block, original) << "through the all-pass of the analog crossover";
    // The bypassed block is what the summed bands give, from the base's bypass path too (a block
    // longer than one kernel run of 256 frames).
    {
        std::vector<float> bypassed = Noise(600, 12);
        std::vector<float> sum(bypassed.size(), 0.0f), band(bypassed.size());
        ZeCrossoverState fresh;
        for (int32_t b = 0; b < mb.AnalogCrossover.bandCount; ++b)
        {
            mb.AnalogCrossover.ProcessBand(fresh, b, bypassed.data(), band.data(), 600);
            for (size_t k = 0; k < sum.size(); ++k)
                sum[k] += band[k];
        }
        static_cast<ZeAudioPlugin&>(mb).ProcessBypassed(bypassed.data(), 600, true);
        for (size_t k = 0; k < sum.size(); ++k)
            ASSERT_NEAR(bypassed[k], sum[k], 1e-4f) << k;
    }
    mb.SetType(ZeAudioPluginMB::LinearPhase);
    block = original;
    mb.ProcessBypassedChannel(block.data(), 256, 0);
    EXPECT_EQ(block, original);
    mb.SetType(ZeAudioPluginMB::Analog);
    mb.SetBandCount(1, false);
    mb.SetType(ZeAudioPluginMB::Analog);
    mb.ProcessBypassedChannel(block.data(), 256, 0);
    EXPECT_EQ(block, original) << "one band";
}

TEST(ZeAudioPluginMBTest, BlocksAllocateNothing)
{
    for (int32_t type : {0, 1, 2, 4, 5, 6, 7, 8, 10})
    {
        SCOPED_TRACE(type);
        ZeTestHost host(new ZeMBTestPlugin(4, true));
        ZeMBTestPlugin& mb = AudioPluginMBMB(host);
        mb.LatencyCompensation = true;
        mb.MasterEnabled = true;
        mb.SetBandCount(4, false);
        mb.SetType(type);
        EXPECT_EQ(CountBlockAllocations(host, 256), 0);
    }
    // Blocks of the linear-phase crossover that cross its hops gather the band signals and
    // transform a hop inside the block.
    ZeTestHost host(new ZeMBTestPlugin(4, true));
    ZeMBTestPlugin& mb = AudioPluginMBMB(host);
    mb.SetBandCount(4, false);
    mb.SetType(ZeAudioPluginMB::LinearPhase);
    EXPECT_EQ(CountBlockAllocations(host, 1000), 0);
}

TEST(ZeAudioPluginMBTest, LatencyChangesBetweenBlocksAllocateNothing)
{
    // Bands of 0, 64 and 16 samples; every change below comes between blocks, and the blocks after
    // it must line the bands up again without taking memory on the audio thread.
    ZeTestHost host(new ZeMBTestPlugin(3, false, {0, 64, 16}));
    ZeMBTestPlugin& mb = AudioPluginMBMB(host);
    mb.LatencyCompensation = true;
    mb.SetType(ZeAudioPluginMB::Parallel);
    mb.SetBandCount(3, false);
    mb.delayBand(1).room = 512;
    mb.UpdateLatency();
    host.Process(128);
    auto blocks = [&host]
    {
        ZeAudioPlugin& plugin = host.plugin();
        for (auto& in : host.inputs)
            in.assign(128, 0.25f);
        const ZeAllocationCount count;
        for (int32_t b = 0; b < 3; ++b)
            plugin.ProcessBlock(host.inputPointers.data(), host.outputPointers.data(), 128, plugin.GetTimeInfo());
        return count.Count();
    };
    // Band 0's line while band lines are in use, else -1.
    auto band0Delay = [&mb] { return mb.GetBandLinesInUse() > 0 ? mb.BandDelayLines[0][0]->GetLength() : -1; };
    EXPECT_EQ(blocks(), 0);
    EXPECT_EQ(band0Delay(), 64);
    struct Case
    {
        const char* name;
        std::function<void()> change;
        int32_t bandLists;
        int32_t band0;
    };
    const Case cases[] = {
        {"bypass the slowest band", [&] { mb.BandBypasses[1]->SetOn(true); }, 3, 16},
        {"bypass every late band", [&] { mb.BandBypasses[2]->SetOn(true); }, 0, -1},
        {"bypasses off again", [&] { mb.BandBypasses[1]->SetOn(false), mb.BandBypasses[2]->SetOn(false); }, 3, 64},
        {"one band fewer", [&] { mb.SetBandCount(2, false); }, 2, 64},
        {"the band back", [&] { mb.SetBandCount(3, false); }, 3, 64},
        {"latency grows through a set-up", [&] { mb.delayBand(1).delay = 128, mb.UpdateLatency(); }, 3, 128},
        {"latency shrinks", [&] { mb.delayBand(1).delay = 32; }, 3, 32},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_EQ(blocks(), 0);
        EXPECT_EQ(mb.GetBandLinesInUse(), c.bandLists);
        EXPECT_EQ(band0Delay(), c.band0);
        EXPECT_FALSE(mb.LatencyLinesNeedRoom());
    }

    // Growing past every line's room without a set-up: the blocks keep the old delays and ask for
    // room, which the periodic update makes off the audio thread.
    mb.delayBand(1).delay = 300;
    EXPECT_EQ(blocks(), 0);
    EXPECT_EQ(band0Delay(), 32);
    EXPECT_TRUE(mb.LatencyLinesNeedRoom());
    mb.ProcessUpdate();
    EXPECT_FALSE(mb.LatencyLinesNeedRoom());
    EXPECT_EQ(blocks(), 0);
    EXPECT_EQ(band0Delay(), 300);
    const std::vector<float> in = Noise(2048, 5);
    const std::vector<float> out = RunSignal(host, in, 128);
    for (size_t k = 1024; k < out.size(); ++k)
        ASSERT_NEAR(out[k], 3.0f * in[k - 300], 1e-5f) << k;
}

TEST(ZeAudioPluginMBTest, CrossoverRebuildsBetweenBlocksAllocateNothing)
{
    // Each change asks for a rebuild as its change handler does; the block after it takes the new
    // crossover in without taking memory on the audio thread.
    for (int32_t type : {ZeAudioPluginMB::Analog, ZeAudioPluginMB::AnalogLP, ZeAudioPluginMB::LinearPhase,
                         ZeAudioPluginMB::Hybrid, ZeAudioPluginMB::Level, ZeAudioPluginMB::Panorama,
                         ZeAudioPluginMB::MidSide, ZeAudioPluginMB::Spectrum, ZeAudioPluginMB::TonalTransient})
    {
        SCOPED_TRACE(type);
        ZeTestHost host(new ZeMBTestPlugin(4, false));
        ZeMBTestPlugin& mb = AudioPluginMBMB(host);
        mb.SetBandCount(3, false);
        mb.CrossoverModeChoice.SetIndex(5);
        mb.SetType(type);
        host.Process(256);
        ZeParameterEventArgs args;
        auto blocks = [&host]
        {
            ZeAudioPlugin& plugin = host.plugin();
            for (auto& in : host.inputs)
                in.assign(256, 0.25f);
            const ZeAllocationCount count;
            for (int32_t b = 0; b < 3; ++b)
                plugin.ProcessBlock(host.inputPointers.data(), host.outputPointers.data(), 256, plugin.GetTimeInfo());
            return count.Count();
        };
        auto set = [&args](ZeParameter& parameter, double value)
        {
            parameter.SetNormalizedValue(value);
            parameter.OnChange.ExecuteImmediately(args);
        };
        struct Case
        {
            const char* name;
            std::function<void()> change;
            int32_t bands;
        };
        const Case cases[] = {
            {"a limit", [&] { set(*mb.BandLimits[0], 0.3); }, 3},
            {"tone, smoothing and level slope",
             [&] { set(mb.CSSlope, 0.7), set(mb.CSSmoothing, 0.4), set(mb.CrossoverLevelSlope, 0.8); }, 3},
            {"the spectral resolution", [&] { set(mb.CSSpectralResolution, 0.8); }, 3},
            {"one band more", [&] { mb.SetBandCount(4, false), set(*mb.BandLimits[2], 0.9); }, 4},
            {"two bands fewer", [&] { mb.SetBandCount(2, false), set(*mb.BandLimits[0], 0.5); }, 2},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            c.change();
            ASSERT_TRUE(mb.CrossoverRebuildPending.load());
            EXPECT_EQ(blocks(), 0);
            EXPECT_FALSE(mb.CrossoverRebuildPending.load()) << "taken in";
            if (type == ZeAudioPluginMB::Analog)
            {
                EXPECT_EQ(mb.AnalogCrossover.bandCount, c.bands);
            }
            else if (type <= ZeAudioPluginMB::Hybrid)
            {
                EXPECT_EQ(mb.FIRCrossover.bandCount, c.bands);
            }
            else if (type == ZeAudioPluginMB::Panorama || type == ZeAudioPluginMB::MidSide)
            {
                EXPECT_EQ(mb.StereoSplit.GetBandCount(), c.bands);
            }
        }
    }
}

TEST(ZeAudioPluginMBTest, BlocksFeedingAnOpenAnalyzerAllocateNothing)
{
    ZeTestHost host(new ZeMBTestPlugin(4, false));
    ZeMBTestPlugin& mb = AudioPluginMBMB(host);
    // An open view makes every block go through the crossover analyzer.
    ++mb.CrossoverAnalysis->openViews;
    // Long blocks, so that the counted ones complete analysis frames.
    EXPECT_EQ(CountBlockAllocations(host, 2048), 0);
    EXPECT_GT(mb.CrossoverAnalysis->GetFrameCount(0), 0);
    --mb.CrossoverAnalysis->openViews;
}

TEST(ZeAudioPluginMBTest, TheHostHearsWhenTheSetOfActiveBandsChanges)
{
    ZeTestHost host(new ZeMBTestPlugin(6, false));
    ZeMBTestPlugin& mb = AudioPluginMBMB(host);
    const int32_t before = host.adapter.namesChanged;
    mb.InsertBand(0, 2.0, false);
    EXPECT_EQ(host.adapter.namesChanged, before + 1) << "a band more";
    mb.DeleteBand(1);
    EXPECT_EQ(host.adapter.namesChanged, before + 2) << "a band less";
    mb.AnnounceActiveBands();
    EXPECT_EQ(host.adapter.namesChanged, before + 2) << "no change, no news";
}

TEST(ZeAudioPluginMBTest, BandInsertionWhileBlocksRun)
{
    ZeTestHost host(new ZeMBTestPlugin(6, false));
    ZeMBTestPlugin& mb = AudioPluginMBMB(host);
    mb.SetType(ZeAudioPluginMB::LinearPhase);
    std::atomic<bool> stop{false};
    std::atomic<int32_t> blocks{0};
    std::atomic<int32_t> unwritten{0};
    std::thread audio(
        [&]
        {
            std::vector<std::vector<float>> in(4, std::vector<float>(128, 0.5f));
            std::vector<float> l(128), r(128);
            float* inputs[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
            float* outputs[2] = {l.data(), r.data()};
            while (!stop.load())
            {
                l.assign(128, -9.0f);
                host.adapter.ProcessAudio(inputs, outputs, 128, nullptr, 0);
                for (float v : l)
                    if (v == -9.0f || !std::isfinite(v))
                    {
                        unwritten.fetch_add(1);
                        break;
                    }
                blocks.fetch_add(1);
            }
        });
    for (int32_t k = 0; k < 3; ++k)
    {
        while (blocks.load() < 4 * (k + 1))
            std::this_thread::yield();
        mb.InsertBand(0, std::log10(100.0), false);
    }
    mb.DeleteBand(1);
    // Limit changes: each crossover is prepared here while blocks run and taken in by one of them.
    for (int32_t k = 0; k < 4; ++k)
    {
        mb.BandLimits[0]->SetValue(std::log10(150.0 + 50.0 * k));
        mb.RequestCrossoverRebuild();
        const int32_t seen = blocks.load();
        while (blocks.load() < seen + 2)
            std::this_thread::yield();
    }
    stop.store(true);
    audio.join();
    EXPECT_EQ(unwritten.load(), 0);
    EXPECT_EQ(mb.BandCount, 5);
    EXPECT_FALSE(mb.CrossoverRebuildPending.load());
}

TEST(ZeAudioPluginMBTest, BandListsGrowWithFreshParametersAndShrinkOnlyWhenAsked)
{
    ZeTestHost host(new ZeMBTestPlugin(4, false));
    ZeMBTestPlugin& mb = AudioPluginMBMB(host);
    ASSERT_EQ(mb.BandGains.size(), 4u);
    // The set-up's band parameters start at their defaults and reach the host under their names.
    EXPECT_DOUBLE_EQ(mb.BandGains[2]->GetValue(), 0.0);
    EXPECT_GE(mb.FindParameterObject(mb.BandGains[2].get()), 0);
    EXPECT_GE(mb.FindParameterObject(mb.BandBypasses[3].get()), 0);
    EXPECT_FALSE(mb.BandMutes[1]->IsOn());

    // The lists of a plug-in that publishes nothing yet.
    ZeMBTestPlugin bare(4, false);
    bare.GrowBandGains(2, true);
    ASSERT_EQ(bare.BandGains.size(), 2u);
    bare.BandGains[0]->SetValue(-6.0);
    ZeDecibelParameter* first = bare.BandGains[0].get();
    bare.GrowBandGains(4, false);
    ASSERT_EQ(bare.BandGains.size(), 4u);
    EXPECT_EQ(bare.BandGains[0].get(), first) << "the first gains are kept";
    EXPECT_DOUBLE_EQ(bare.BandGains[0]->GetValue(), -6.0);
    EXPECT_DOUBLE_EQ(bare.BandGains[3]->GetValue(), 0.0) << "a new gain stands at 0 dB";
    EXPECT_DOUBLE_EQ(bare.BandGains[3]->GetMinimum(), -24.0);
    EXPECT_DOUBLE_EQ(bare.BandGains[3]->GetMaximum(), 24.0);
    bare.GrowBandGains(2, false);
    EXPECT_EQ(bare.BandGains.size(), 4u) << "without the flag nothing is deleted";
    bare.GrowBandGains(2, true);
    EXPECT_EQ(bare.BandGains.size(), 2u);

    ZeAudioPluginMB::GrowBandSwitches(bare.BandMutes, 3, false);
    ASSERT_EQ(bare.BandMutes.size(), 3u);
    EXPECT_FALSE(bare.BandMutes[2]->IsOn());
    ZeAudioPluginMB::GrowBandSwitches(bare.BandMutes, 1, true);
    ASSERT_EQ(bare.BandMutes.size(), 1u);
    // Initialising a band parameter names it and brings it back to its default.
    bare.BandMutes[0]->SetOn(true);
    bare.InitializeBandParameter(*bare.BandMutes[0], ZeString("Band mute 1"), ZeString("Mute0"), ZeString());
    EXPECT_FALSE(bare.BandMutes[0]->IsOn());
    EXPECT_FALSE(bare.BandMutes[0]->IsChanged());
    EXPECT_EQ(bare.BandMutes[0]->GetName(false), ZeString("Band mute 1"));
}

TEST(ZeAudioPluginMBTest, ABandGainChangeRampsThroughTheSharedGainRamp)
{
    // The band's start gain and step are single-precision values; the ramp between them is the
    // shared gain ramp's (its running gain kept in double), not a running sum of its own.
    ZeTestHost host(new ZeMBTestPlugin(1, false));
    ZeMBTestPlugin& mb = AudioPluginMBMB(host);
    constexpr int32_t n = 256;
    RunSignal(host, Noise(n, 3), n);
    mb.BandGains[0]->SetValue(7.0);
    const std::vector<float> in = Noise(n, 4);
    const std::vector<float> out = RunSignal(host, in, n);
    const double end = std::exp(7.0 * 0.11512925464970228);
    std::vector<float> expected(n);
    ApplyGainRamp(expected.data(), in.data(), n, 1.0f, static_cast<float>((end - 1.0) / n));
    EXPECT_EQ(out, expected);
    // The next block holds the gain: a constant multiply.
    const std::vector<float> held = RunSignal(host, in, n);
    for (int32_t k = 0; k < n; ++k)
        ASSERT_EQ(held[size_t(k)], in[size_t(k)] * static_cast<float>(end)) << k;
}

TEST(ZeAudioPluginMBTest, WhetherTheSideChainIsSplitFollowsTheMasterFromBlockToBlock)
{
    // Two bands that take no side-chain and a master that does: the side-chain is split into the
    // bands only while the master runs, decided at every block, not only at the set-up.
    class SideChainMaster : public ZeAudioPluginMB
    {
    public:
        SideChainMaster()
        {
            SetBusCounts(2, 1);
            AddBandPlugin(new ZeDelayTestPlugin(0));
            AddBandPlugin(new ZeDelayTestPlugin(0));
            SetMaster(new ZeGainTestPlugin());
            MasterCanBeDisabled = true;
            MasterEnabled = false;
        }
    };
    ZeTestHost host(new SideChainMaster());
    auto& mb = static_cast<SideChainMaster&>(host.plugin());
    ASSERT_EQ(mb.GetInputBusCount(), 2);
    RunConstantBlocks(host, 1, 64, 0.5f, 0.25f);
    EXPECT_FALSE(mb.SideChainUsed) << "the master is off";
    mb.MasterEnabled = true;
    RunConstantBlocks(host, 1, 64, 0.5f, 0.25f);
    EXPECT_TRUE(mb.SideChainUsed) << "the master that runs takes the side-chain";
    mb.MasterEnabled = false;
    RunConstantBlocks(host, 1, 64, 0.5f, 0.25f);
    EXPECT_FALSE(mb.SideChainUsed);
    EXPECT_EQ(CountBlockAllocations(host, 64), 0) << "the decision takes nothing on the audio thread";
}

TEST(ZeAudioPluginMBTest, BandsThatReduceGainMakeThePluginOneThatReducesGain)
{
    struct Reducing : ZeGainTestPlugin
    {
        Reducing() { SetMeterKinds(GetMeterKinds() | kMeterGainReduction); }
    };
    class ReducingBands : public ZeAudioPluginMB
    {
    public:
        explicit ReducingBands(bool reducing)
        {
            for (int32_t i = 0; i < 3; ++i)
                AddBandPlugin(reducing ? new Reducing() : new ZeGainTestPlugin());
        }
    };
    for (const bool reducing : {true, false})
    {
        ZeTestHost host(new ReducingBands(reducing));
        EXPECT_EQ((host.plugin().GetMeterKinds() & ZeAudioPlugin::kMeterGainReduction) != 0, reducing) << reducing;
    }
}
