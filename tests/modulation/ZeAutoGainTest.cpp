// Tests of auto-gain: the effect measurement brings pink noise to one loudness, the instrument
// measurement its held notes to one level (a second measurement changes next to nothing), silence
// and a bypass change nothing, the live AGC holds the output at the input's loudness without
// allocating and within 40 dB, with "AGC" on the "Set" button takes its factor at once, and a
// measurement that fails or is forced leaves "AGC" as it was, in force.
#include "core/ZeException.h"
#include "dsp/delays/ZeDelayLine.h"
#include "dsp/filters/ZeBiquadCascade.h"
#include "kernels/ZePowerKernels.h"
#include "modulation/ZeModulatorBank.h"
#include "modulation/ZePluginModulation.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeAllocationCount.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
/// A sine instrument whose output gain (dB) is flagged as the output gain: a note-on sounds a sine
/// of the note's pitch at amplitude level, held.
class AutoGainSineInstrument : public ZeAudioPlugin
{
public:
    explicit AutoGainSineInstrument(double level)
        : m_level(level)
    {
        ZeStartWithoutStandardParts(*this);
        SetBusCounts(0, 1);
        outputGain.Initialize(this, ZeString("Output gain"), ZeString(), ZeString());
        outputGain.SetFlag(ZeParameterFlag::OutputGain, true);
    }
    ~AutoGainSineInstrument() override { ClearParameters(); }
    void ProcessMIDIEvent(const uint8_t* message) override
    {
        if ((message[0] & 0xF0) == 0x90)
        {
            frequencies.push_back(440.0 * std::pow(2.0, (message[1] - 69) / 12.0));
            notes.push_back(message[1]);
        }
    }
    void ProcessBasicPlugin(float** /*inputs*/, float** outputs, int32_t n) override
    {
        const double gain = std::exp(outputGain.GetValue() * 0.11512925464970228);
        for (int32_t i = 0; i < n; ++i, ++m_sample)
        {
            double x = 0.0;
            for (double f : frequencies)
                x += m_level * std::sin(2.0 * 3.14159265358979323846 * f * m_sample / GetSampleRate());
            for (int32_t c = 0; c < GetActiveChannelCount(); ++c)
                outputs[c][i] = static_cast<float>(gain * x);
        }
    }
    void Setup_Locked() override
    {
        ZeAudioPlugin::Setup_Locked();
        frequencies.clear();
        m_sample = 0;
    }

    ZeDecibelParameter outputGain;
    /// The sounding notes' frequencies (a set-up silences them) and every note received.
    std::vector<double> frequencies;
    std::vector<int32_t> notes;

private:
    double m_level;
    int64_t m_sample = 0;
};

/// An instrument that sounds one 1 kHz sine of amplitude 0.1 on both channels from its first note
/// on, and keeps a copy of every block it renders.
class ToneInstrument : public ZeAudioPlugin
{
public:
    ToneInstrument()
    {
        ZeStartWithoutStandardParts(*this);
        SetBusCounts(0, 1);
        outputGain.Initialize(this, ZeString("Output gain"), ZeString(), ZeString());
        outputGain.SetFlag(ZeParameterFlag::OutputGain, true);
    }
    ~ToneInstrument() override { ClearParameters(); }
    void ProcessMIDIEvent(const uint8_t* message) override
    {
        if ((message[0] & 0xF0) == 0x90)
            m_sounding = true;
    }
    void ProcessBasicPlugin(float** /*inputs*/, float** outputs, int32_t n) override
    {
        std::vector<float>& block = blocks.emplace_back(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i, ++m_sample)
            block[static_cast<size_t>(i)] =
                m_sounding ? static_cast<float>(
                                 0.1 * std::sin(2.0 * 3.14159265358979323846 * 1000.0 * m_sample / GetSampleRate()))
                           : 0.0f;
        for (int32_t c = 0; c < GetActiveChannelCount(); ++c)
            std::copy(block.begin(), block.end(), outputs[c]);
    }
    void Setup_Locked() override
    {
        ZeAudioPlugin::Setup_Locked();
        m_sounding = false;
        m_sample = 0;
    }

    ZeDecibelParameter outputGain;
    std::vector<std::vector<float>> blocks;

private:
    bool m_sounding = false;
    int64_t m_sample = 0;
};

// The test program installs the modulation editors' kit, and with it the part maker, at its start.
template <typename Plugin, typename... Args> std::unique_ptr<Plugin> MakeAutoGained(Args... args)
{
    auto plugin = std::make_unique<Plugin>(args...);
    plugin->SetSampleRate(48000.0);
    plugin->SetHostChannelCount(2);
    plugin->InitializePlugin();
    plugin->Setup();
    return plugin;
}
/// The last block of a noise run: the left input and output.
struct NoiseBlock
{
    std::vector<float> left, outLeft;
};

/// Runs 400 blocks of 512 samples of uniform noise (both channels alike, the side chain silent)
/// through an effect, as a host plays into its live AGC.
NoiseBlock FeedNoise(ZeAudioPlugin& plugin)
{
    std::vector<float> left(512), right(512), side(512, 0.0f);
    std::vector<float> outLeft(512), outRight(512);
    float* inputs[4] = {left.data(), right.data(), side.data(), side.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    uint32_t state = 1;
    for (int32_t block = 0; block < 400; ++block)
    {
        for (int32_t i = 0; i < 512; ++i)
        {
            state = state * 1664525u + 1013904223u;
            left[static_cast<size_t>(i)] = right[static_cast<size_t>(i)] = (state >> 8) / 16777216.0f - 0.5f;
        }
        plugin.ProcessBlock(inputs, outputs, 512, plugin.GetTimeInfo());
    }
    return {std::move(left), std::move(outLeft)};
}
} // namespace

TEST(ZeAutoGain, TheEffectMeasurementBringsPinkNoiseToOneLoudness)
{
    auto plugin = MakeAutoGained<ZeGainTestPlugin>();
    plugin->gain.SetFlag(ZeParameterFlag::OutputGain, true);
    plugin->gain.SetValue(-12.0);
    ZePluginModulation(*plugin).MeasureEffectGain();
    const double first = plugin->gain.GetValue();
    EXPECT_GT(first, -12.0 + 3.0) << "quiet pink noise is raised";
    ZePluginModulation(*plugin).MeasureEffectGain();
    EXPECT_NEAR(plugin->gain.GetValue(), first, 0.05) << "a second measurement finds the level reached";

    // Without an output gain nothing changes.
    auto plain = MakeAutoGained<ZeGainTestPlugin>();
    plain->gain.SetValue(-12.0);
    ZePluginModulation(*plain).MeasureEffectGain();
    EXPECT_DOUBLE_EQ(plain->gain.GetValue(), -12.0);
}

TEST(ZeAutoGain, TheInstrumentMeasurementBringsItsNotesToOneLevel)
{
    auto plugin = MakeAutoGained<AutoGainSineInstrument>(0.05);
    ZePluginModulation(*plugin).MeasureInstrumentGain();
    // The four notes 38, 54, 70 and 86 were held.
    EXPECT_EQ(plugin->notes, (std::vector<int32_t>{38, 54, 70, 86}));
    const double first = plugin->outputGain.GetValue();
    EXPECT_GT(first, 3.0);
    ZePluginModulation(*plugin).MeasureInstrumentGain();
    EXPECT_NEAR(plugin->outputGain.GetValue(), first, 0.05);
    // The host's blocks are no longer silenced.
    EXPECT_FALSE(plugin->IsOutputSilenced());

    // A silent instrument keeps its gain.
    auto silent = MakeAutoGained<AutoGainSineInstrument>(0.0);
    ZePluginModulation(*silent).MeasureInstrumentGain();
    EXPECT_DOUBLE_EQ(silent->outputGain.GetValue(), 0.0);
}

// The instrument measurement weighs its blocks as the vector kernels do: each channel K-weighted in
// place, the channels' squares summed and scaled by 1 / channel count into a float work block
// (sumSquaresScaledFloat), then the 0.4 s moving mean of the delay line; the level is the root of
// the largest mean, and the gain moves by 0.2 / level.
TEST(ZeAutoGain, TheInstrumentMeasurementWeighsItsBlocksThroughTheKernels)
{
    auto plugin = MakeAutoGained<ToneInstrument>();
    plugin->blocks.clear();
    ZePluginModulation(*plugin).MeasureInstrumentGain();
    const double moved = plugin->outputGain.GetValue();

    constexpr int32_t kBlock = 256;
    ZeKWeightingFilter weighting;
    weighting.Setup(48000.0);
    ZeKWeightingState states[2] = {};
    ZeDelayLine mean;
    mean.SetLength(1.0);
    mean.SetLength(0.4 * 48000.0);
    mean.Clear();
    std::vector<float> left(kBlock), right(kBlock), power(kBlock);
    const float* channels[2] = {left.data(), right.data()};
    size_t next = 0;
    double overall = 0.0;
    for (int32_t note = 0; note < 4; ++note)
    {
        double best = 0.0;
        for (int32_t second = 0; second < 10; ++second)
        {
            double peak = 0.0;
            for (int32_t b = 0; b < 48000 / kBlock; ++b)
            {
                ASSERT_LT(next, plugin->blocks.size());
                const std::vector<float>& block = plugin->blocks[next++];
                ASSERT_EQ(block.size(), static_cast<size_t>(kBlock));
                std::copy(block.begin(), block.end(), left.begin());
                std::copy(block.begin(), block.end(), right.begin());
                weighting.Process(states[0], left.data(), left.data(), kBlock);
                weighting.Process(states[1], right.data(), right.data(), kBlock);
                sumSquaresScaledFloat(power.data(), channels, 2, kBlock, 0.5f);
                mean.ProcessMean(power.data(), power.data(), kBlock);
                peak = std::max(peak, static_cast<double>(*std::max_element(power.begin(), power.end())));
            }
            overall = std::max(overall, peak);
            if (peak <= best + 1e-6)
                break;
            best = peak;
        }
    }
    EXPECT_EQ(next, plugin->blocks.size()) << "every rendered block was measured";
    EXPECT_NEAR(moved, 20.0 * std::log10(0.2 / std::sqrt(overall)), 1e-9);
}

// The offline measurements weigh the plug-in's own output: with "AGC" on, the live compensation
// would hold every level at its reference and the measured gain would no longer depend on the
// plug-in. An instrument's "Set" and an effect's measurement move the gain as with "AGC" off, and
// the option is still on afterwards.
TEST(ZeAutoGain, TheOfflineMeasurementsIgnoreTheLiveAGC)
{
    struct Case
    {
        const char* name;
        double level; // an instrument's note amplitude; below 0 the gain effect at -12 dB
    };
    for (const Case& c : {Case{"quiet instrument", 0.05}, Case{"loud instrument", 0.3}, Case{"effect", -1.0}})
    {
        SCOPED_TRACE(c.name);
        double gains[2] = {};
        for (const bool agc : {false, true})
        {
            std::unique_ptr<ZeAudioPlugin> plugin;
            ZeDecibelParameter* gain = nullptr;
            if (c.level >= 0.0)
            {
                auto instrument = MakeAutoGained<AutoGainSineInstrument>(c.level);
                gain = &instrument->outputGain;
                plugin = std::move(instrument);
            }
            else
            {
                auto effect = MakeAutoGained<ZeGainTestPlugin>();
                effect->gain.SetFlag(ZeParameterFlag::OutputGain, true);
                effect->gain.SetValue(-12.0);
                gain = &effect->gain;
                plugin = std::move(effect);
            }
            plugin->GetPluginSettings().agc = agc;
            plugin->Setup();
            if (c.level >= 0.0)
                plugin->OnAutoGainSet();
            else
                ZePluginModulation(*plugin).MeasureEffectGain();
            gains[agc ? 1 : 0] = gain->GetValue();
            EXPECT_EQ(plugin->GetPluginSettings().agc, agc) << "the option is as it was";
        }
        EXPECT_DOUBLE_EQ(gains[1], gains[0]);
    }
}

// A measurement that fails part-way gives back "AGC" in force: the live AGC runs again at once.
TEST(ZeAutoGain, AFailedMeasurementLeavesTheLiveAGCInForce)
{
    struct FailingEffect : ZeGainTestPlugin
    {
        void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
        {
            if (fail)
                throw ZeException(ZeString("FailingEffect"), ZeString("Rendering failed."), 0);
            ZeGainTestPlugin::ProcessBasicPlugin(inputs, outputs, n);
        }
        bool fail = false;
    };
    auto plugin = MakeAutoGained<FailingEffect>();
    plugin->gain.SetFlag(ZeParameterFlag::OutputGain, true);
    plugin->gain.SetValue(-12.0);
    plugin->GetPluginSettings().agc = true;
    plugin->Setup();
    plugin->fail = true;
    EXPECT_THROW(ZePluginModulation(*plugin).MeasureEffectGain(), ZeException);
    plugin->fail = false;
    EXPECT_TRUE(plugin->GetPluginSettings().agc);
    EXPECT_DOUBLE_EQ(plugin->gain.GetValue(), -12.0);

    FeedNoise(*plugin);
    EXPECT_NEAR(20.0 * std::log10(plugin->GetLiveAGCFactor()), 12.0, 0.5);
}

// Only an instrument is auto-gained: an effect keeps its output gain.
TEST(ZeAutoGain, AutoGainIfInstrumentMeasuresAnInstrumentAndLeavesAnEffect)
{
    auto instrument = MakeAutoGained<AutoGainSineInstrument>(0.05);
    ZePluginModulation(*instrument).AutoGainIfInstrument();
    EXPECT_GT(instrument->outputGain.GetValue(), 3.0);

    auto effect = MakeAutoGained<ZeGainTestPlugin>();
    effect->gain.SetFlag(ZeParameterFlag::OutputGain, true);
    effect->gain.SetValue(-12.0);
    ZePluginModulation(*effect).AutoGainIfInstrument();
    EXPECT_DOUBLE_EQ(effect->gain.GetValue(), -12.0);
}

TEST(ZeAutoGain, ABypassedPluginIsLeftAndAGCOnTakesTheLiveFactorAtOnce)
{
    auto plugin = MakeAutoGained<ZeGainTestPlugin>();
    plugin->gain.SetFlag(ZeParameterFlag::OutputGain, true);
    plugin->gain.SetValue(-12.0);
    plugin->SetBypass(true);
    ZePluginModulation(*plugin).ComputeOptimalOutputGain(true);
    EXPECT_DOUBLE_EQ(plugin->gain.GetValue(), -12.0);
    plugin->SetBypass(false);

    // With "AGC" on, the live AGC follows the signal; the Set button takes its factor without waiting.
    plugin->GetPluginSettings().agc = true;
    plugin->Setup();
    const NoiseBlock last = FeedNoise(*plugin);
    const double factor = plugin->GetLiveAGCFactor();
    EXPECT_NEAR(20.0 * std::log10(factor), 12.0, 0.5);
    // The output has the input's level again.
    double in = 0.0, out = 0.0;
    for (int32_t i = 0; i < 512; ++i)
    {
        in += double(last.left[size_t(i)]) * last.left[size_t(i)];
        out += double(last.outLeft[size_t(i)]) * last.outLeft[size_t(i)];
    }
    EXPECT_NEAR(10.0 * std::log10(out / in), 0.0, 1.0);
    plugin->OnAutoGainSet();
    EXPECT_NEAR(plugin->gain.GetValue(), -12.0 + 20.0 * std::log10(factor), 1e-6);
    // A forced measurement (the bulk tools') leaves an "AGC" that was on, on.
    ZePluginModulation(*plugin).ComputeOptimalOutputGain(true);
    EXPECT_TRUE(plugin->GetPluginSettings().agc);
}

// An instrument has no input to hold its output to: with "AGC" on it settles at one fixed
// loudness whatever level it plays at, and the block road allocates nothing for it.
TEST(ZeAutoGain, AnInstrumentsLiveAGCHoldsItsOutputAtOneLoudness)
{
    struct Case
    {
        const char* name;
        double amplitude;
    };
    std::vector<double> levels;
    for (const Case& c : {Case{"loud", 0.5}, Case{"quiet", 0.05}})
    {
        SCOPED_TRACE(c.name);
        auto plugin = MakeAutoGained<ZeSineTestPlugin>();
        plugin->frequency = 997.0;
        plugin->amplitude = c.amplitude;
        plugin->GetPluginSettings().agc = true;
        plugin->Setup();
        std::vector<float> left(512), right(512);
        float* outputs[2] = {left.data(), right.data()};
        for (int32_t block = 0; block < 300; ++block)
            plugin->ProcessBlock(nullptr, outputs, 512, plugin->GetTimeInfo());
        {
            ZeAllocationCount count;
            plugin->ProcessBlock(nullptr, outputs, 512, plugin->GetTimeInfo());
            EXPECT_EQ(count.Count(), 0);
        }
        double power = 0.0;
        for (float v : left)
            power += double(v) * v;
        levels.push_back(10.0 * std::log10(power / 512.0));
        EXPECT_GT(levels.back(), -60.0) << "the instrument plays";
        EXPECT_LT(plugin->GetLiveAGCFactor(), c.amplitude > 0.1 ? 1.0 : 10.0);
    }
    EXPECT_NEAR(levels[0], levels[1], 0.5) << "both settle at the same loudness";
}

// An instrument 48 dB below the fixed reference is raised by no more than 40 dB, and the live AGC's
// blocks allocate nothing.
TEST(ZeAutoGain, TheLiveAGCNeverAllocatesAndKeepsItsFactorInRange)
{
    auto plugin = MakeAutoGained<ZeSineTestPlugin>();
    plugin->frequency = 997.0;
    plugin->amplitude = 0.001;
    plugin->GetPluginSettings().agc = true;
    plugin->GetPluginSettings().sleepOnSilence = false;
    plugin->Setup();
    std::vector<float> a(300), b(300);
    float* out[2] = {a.data(), b.data()};
    {
        ZeAllocationCount count;
        for (int32_t i = 0; i < 600; ++i)
            plugin->ProcessBlock(nullptr, out, 300, plugin->GetTimeInfo());
        EXPECT_EQ(count.Count(), 0);
    }
    EXPECT_DOUBLE_EQ(plugin->GetLiveAGCFactor(), 100.0);
}
