// Tests of the plug-in's live AGC ("AGC" on): the output is the processor's output compensated
// exactly as the automatic gain compensation does it (effects, latency, oversampling, an
// instrument's fixed reference), follows a change of the processor after its sliding window (the
// bulk tool's longer window included), only attenuates for two seconds after a set-up, measures the
// input through the latency, and a stored "AGC" setting switches it on again.
#include "dsp/filters/ZeBiquadCascade.h"
#include "dsp/loudness/ZeAutoGain.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int32_t kLengths[] = {512, 64, 17, 1024, 256, 1000, 128};

/// Uniform noise in [-level, level) from a small linear congruential generator.
float Noise(uint32_t& state, float level)
{
    state = state * 1664525u + 1013904223u;
    return level * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
}

/// Fills every input channel of the host with the next n samples of noise at level.
void FeedNoise(ZeTestHost& host, uint32_t& state, int32_t n, float level)
{
    for (std::vector<float>& channel : host.inputs)
    {
        channel.resize(static_cast<size_t>(n));
        for (float& v : channel)
            v = Noise(state, level);
    }
}

double Power(const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return sum / static_cast<double>(to - from);
}

/// A plug-in with "AGC" on (or off) behind a test host at 48 kHz, stereo, never asleep.
std::unique_ptr<ZeTestHost> Hosted(ZeAudioPlugin* plugin, bool agc, const std::function<void()>& configure = {})
{
    plugin->GetPluginSettings().agc = agc;
    plugin->GetPluginSettings().sleepOnSilence = false;
    auto host = std::make_unique<ZeTestHost>(plugin, kRate, 2);
    if (configure)
        configure();
    plugin->Setup();
    return host;
}

/// A stereo plug-in that offers the AGC switch and stores it in its global state.
class OfferingAGCPlugin : public ZeGainTestPlugin
{
public:
    OfferingAGCPlugin() { m_offersAGC = true; }
};
} // namespace

// Twin plug-ins take the same host blocks, one with "AGC" on: its output is the other's output run
// through a ZeAutoGain by hand (0.4 s window, input measured before processing and delayed by the
// total latency, or the fixed input power 0.05 of a plug-in without input bus), to the bit, and its
// live factor is that gain.
TEST(ZeAudioPluginAGCTest, TheOutputIsTheProcessorsOutputCompensatedAsTheAutoGainDoes)
{
    struct Case
    {
        const char* name;
        std::function<ZeAudioPlugin*()> make;
        int32_t oversamplingIndex; // of "Oversampling (normal)"
        bool compensates;          // false: a pure delay, whose windows agree (gain 1)
    } cases[] = {
        {"a quiet effect",
         []
         {
             auto* plugin = new ZeGainTestPlugin();
             plugin->gain.SetValue(-9.0);
             return plugin;
         },
         0, true},
        {"an effect with latency", [] { return new ZeDelayTestPlugin(480); }, 0, false},
        {"an effect oversampled 2x through the linear-phase filter",
         []
         {
             auto* plugin = new ZeGainTestPlugin();
             plugin->gain.SetValue(6.0);
             return plugin;
         },
         1, true},
        {"an instrument",
         []
         {
             auto* plugin = new ZeSineTestPlugin();
             plugin->frequency = 997.0;
             plugin->amplitude = 0.02;
             return plugin;
         },
         0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeAudioPlugin* on = c.make();
        ZeAudioPlugin* off = c.make();
        const auto oversample = [&](ZeAudioPlugin* plugin)
        { return [plugin, &c] { plugin->GetOversamplingNormalParameter().SetIndex(c.oversamplingIndex); }; };
        auto onHost = Hosted(on, true, oversample(on));
        auto offHost = Hosted(off, false, oversample(off));
        ASSERT_EQ(on->GetLatency(), off->GetLatency());
        if (c.oversamplingIndex > 0)
        {
            ASSERT_EQ(on->GetOversamplingFactor(), 2);
            ASSERT_GT(on->GetLatency(), 0) << "the filter's latency delays the input measurement";
        }
        const bool instrument = on->GetInputBusCount() == 0;
        const int32_t p = on->GetProcessedChannelCount();
        ASSERT_EQ(p, 2);
        EXPECT_DOUBLE_EQ(on->GetLiveAGCFactor(), 0.0) << "a set-up starts the gain from 0";

        ZeAutoGain reference;
        reference.inputDelay = off->GetLatency();
        reference.Setup(p, kRate, 0.0f);
        uint32_t state = 7;
        int32_t done = 0;
        // Three seconds, the level changing every second: past the warm-up and through the window.
        for (int32_t block = 0; done < 3 * 48000; ++block)
        {
            const int32_t n = kLengths[block % 7];
            const float level = done < 48000 ? 0.5f : (done < 96000 ? 0.05f : 0.2f);
            FeedNoise(*onHost, state, n, level);
            offHost->inputs = onHost->inputs;
            onHost->Process(n);
            offHost->Process(n);
            if (instrument)
            {
                reference.inputWindow.sum = 0.05;
                reference.inputWindow.reciprocal = 1.0;
            }
            else
            {
                float* inputs[2] = {onHost->inputs[0].data(), onHost->inputs[1].data()};
                reference.MeasureInput(inputs, n, p);
            }
            std::vector<std::vector<float>> expected = offHost->outputs;
            float* outputs[2] = {expected[0].data(), expected[1].data()};
            reference.ApplyToOutput(outputs, n, p);
            for (int32_t ch = 0; ch < p; ++ch)
                ASSERT_EQ(onHost->outputs[static_cast<size_t>(ch)], expected[static_cast<size_t>(ch)])
                    << "channel " << ch << ", block at sample " << done;
            ASSERT_EQ(on->GetLiveAGCFactor(), reference.previousGain) << "block at sample " << done;
            done += n;
        }
        if (c.compensates)
        {
            EXPECT_GT(std::fabs(std::log10(reference.previousGain)), 0.05) << "the compensation did something";
        }
        else
        {
            EXPECT_EQ(reference.previousGain, 1.0);
        }
    }
}

// The gain follows the processor through a sliding window: after the processor drops by 12 dB the
// output is back at the input's level once the window has passed (0.4 s, or the 3 s the bulk
// auto-gain tool sets), and short of it before.
TEST(ZeAudioPluginAGCTest, AProcessorsLevelStepIsCompensatedOnceTheWindowHasPassed)
{
    struct Case
    {
        const char* name;
        double window;  // seconds
        double shortOf; // seconds after the step: still more than 3 dB short
        double passed;  // seconds after the step: within 0.2 dB
    } cases[] = {{"the default window", 0.4, 0.2, 0.41}, {"the bulk tool's window", 3.0, 1.5, 3.01}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* plugin = new ZeGainTestPlugin();
        plugin->gain.SetValue(-6.0);
        auto host = Hosted(plugin, true, [&] { plugin->SetAGCWindowSeconds(c.window); });
        uint32_t state = 3;
        const int32_t n = 240; // 5 ms
        const auto levelAfter = [&](double seconds)
        {
            // The output's level against the input's over the last block of the time given.
            double in = 0.0, out = 0.0;
            for (int32_t b = 0; b < static_cast<int32_t>(std::lround(seconds * kRate / n)); ++b)
            {
                FeedNoise(*host, state, n, 0.3f);
                host->Process(n);
                in = Power(host->inputs[0], 0, n);
                out = Power(host->outputs[0], 0, n);
            }
            return 10.0 * std::log10(out / in);
        };
        EXPECT_NEAR(levelAfter(2.0 + c.window + 0.1), 0.0, 0.2) << "settled at the input's level";
        plugin->gain.SetValue(-18.0);
        const double early = levelAfter(c.shortOf);
        EXPECT_LT(early, -3.0);
        EXPECT_GT(early, -12.0) << "partly compensated";
        EXPECT_NEAR(levelAfter(c.passed - c.shortOf), 0.0, 0.2);
    }
}

// For two seconds after a set-up the compensation only attenuates: a quiet processor keeps its
// level (and the first block rises from silence), a loud one is lowered at once; then both reach
// the input's level.
TEST(ZeAudioPluginAGCTest, ForTwoSecondsAfterASetUpTheCompensationOnlyAttenuates)
{
    struct Case
    {
        const char* name;
        double gain;         // dB of the processor
        double warmUpFactor; // the live factor at 1.9 s
    } cases[] = {{"a quiet processor", -12.0, 1.0}, {"a loud processor", 12.0, std::pow(10.0, -12.0 / 20.0)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* plugin = new ZeGainTestPlugin();
        plugin->gain.SetValue(c.gain);
        auto host = Hosted(plugin, true);
        uint32_t state = 11;
        const int32_t n = 480;
        const double processor = std::pow(10.0, c.gain / 20.0);
        for (int32_t b = 0; b < 2 * 48000 / n; ++b)
        {
            FeedNoise(*host, state, n, 0.3f);
            host->Process(n);
            if (b == 0)
            {
                EXPECT_EQ(host->outputs[0][0], 0.0f) << "the first block ramps up from gain 0";
            }
            ASSERT_LE(plugin->GetLiveAGCFactor(), 1.0) << "block " << b;
            for (int32_t k = 0; k < n; ++k)
                ASSERT_LE(std::fabs(host->outputs[0][static_cast<size_t>(k)]),
                          std::fabs(host->inputs[0][static_cast<size_t>(k)]) * processor * 1.0001 + 1e-9)
                    << "block " << b << ", sample " << k;
            if (b == 2 * 48000 / n - 10)
            {
                EXPECT_NEAR(plugin->GetLiveAGCFactor(), c.warmUpFactor, c.warmUpFactor * 0.02);
            }
        }
        for (int32_t b = 0; b < 48000 / n; ++b)
        {
            FeedNoise(*host, state, n, 0.3f);
            host->Process(n);
        }
        EXPECT_NEAR(20.0 * std::log10(plugin->GetLiveAGCFactor()), -c.gain, 0.2);
    }
}

// A pure delay with latency: the input measurement waits the latency, so both windows see the same
// material and the gain stays at 1 however the input's level jumps; a latency changed after the
// set-up reaches it through the latency check. Measured undelayed, each jump would swing it by
// decibels.
TEST(ZeAudioPluginAGCTest, TheInputMeasurementWaitsThePluginsLatency)
{
    struct Case
    {
        const char* name;
        int32_t delayAtSetUp;
        bool recheck; // the delay becomes 4800 after the set-up, and the latency is checked again
    } cases[] = {{"the latency of the set-up", 4800, false}, {"a latency changed after the set-up", 480, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* plugin = new ZeDelayTestPlugin(c.delayAtSetUp);
        plugin->room = 4800;
        auto host = Hosted(plugin, true);
        if (c.recheck)
        {
            plugin->delay = 4800;
            ASSERT_TRUE(plugin->CheckLatency(true, false));
        }
        ASSERT_EQ(plugin->GetLatency(), 4800);
        uint32_t state = 5;
        const int32_t n = 480;
        double widest = 0.0;
        for (int32_t b = 0; b < 5 * 48000 / n; ++b)
        {
            // A quarter of a second loud, a quarter 20 dB quieter.
            FeedNoise(*host, state, n, (b / 25) % 2 == 0 ? 0.5f : 0.05f);
            host->Process(n);
            if (b * n > 3 * 48000)
                widest = std::max(widest, std::fabs(20.0 * std::log10(plugin->GetLiveAGCFactor())));
        }
        EXPECT_LT(widest, 0.05) << "dB";
    }
}

// Without an input bus the output is held at the fixed mean power 0.05 (K-weighted, averaged over
// the channels), whatever level the instrument plays at.
TEST(ZeAudioPluginAGCTest, AnInstrumentIsHeldAtTheFixedReferencePower)
{
    for (double amplitude : {0.5, 0.05})
    {
        SCOPED_TRACE(amplitude);
        auto* plugin = new ZeSineTestPlugin();
        plugin->frequency = 997.0;
        plugin->amplitude = amplitude;
        auto host = Hosted(plugin, true);
        ZeKWeightingFilter weighting;
        weighting.Setup(kRate);
        ZeKWeightingState states[2] = {};
        const int32_t n = 480;
        double power = 0.0;
        int32_t counted = 0;
        std::vector<float> y(static_cast<size_t>(n));
        for (int32_t b = 0; b < 3 * 48000 / n; ++b)
        {
            host->Process(n);
            // The last half second, past the warm-up and a full window.
            const bool measured = b * n >= 5 * 48000 / 2;
            for (int32_t ch = 0; ch < 2; ++ch)
            {
                weighting.Process(states[ch], host->outputs[static_cast<size_t>(ch)].data(), y.data(), n);
                if (measured)
                    power += Power(y, 0, static_cast<size_t>(n)) / 2.0;
            }
            counted += measured ? 1 : 0;
        }
        EXPECT_NEAR(power / counted, 0.05, 0.05 * 0.02);
    }
}

// A plug-in that offers the switch keeps "AGC" in its global state; loading it and setting up runs
// the compensation again.
TEST(ZeAudioPluginAGCTest, AStoredAGCSettingSwitchesTheCompensationOnAgain)
{
    auto* stored = new OfferingAGCPlugin();
    auto storedHost = Hosted(stored, true);
    ZeXMLElement element(ZeString("state"));
    ZeStoreContext save{ZeStoreContext::kSaving, &element};
    stored->StoreGlobal(save);
    EXPECT_NE(element.GetAttributeString(ZeHashedString(ZeString("AGC")), ZeString()).ToUTF8(), "");

    auto* loaded = new OfferingAGCPlugin();
    loaded->gain.SetValue(-12.0);
    auto host = Hosted(loaded, false);
    ZeStoreContext load{0, &element};
    loaded->StoreGlobal(load);
    EXPECT_TRUE(loaded->GetPluginSettings().agc);
    loaded->Setup();
    uint32_t state = 9;
    for (int32_t b = 0; b < 3 * 48000 / 480; ++b)
    {
        FeedNoise(*host, state, 480, 0.3f);
        host->Process(480);
    }
    EXPECT_NEAR(20.0 * std::log10(loaded->GetLiveAGCFactor()), 12.0, 0.2);
}
