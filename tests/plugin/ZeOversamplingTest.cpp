// The plug-in's oversampling: factors from the choices, processing at the high rate, latencies,
// MIDI positions at the high rate and the output clip after downsampling.
#include "ZeTestPlugins.h"
#include "core/ZeEvent.h"
#include "dsp/ZeOversampler.h"
#include "modulation/ZeLFO.h"
#include "modulation/ZePluginModulation.h"
#include "tests/support/ZeAllocationCount.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace
{
/// A copying plug-in that records the rate it runs at and can clip its output.
class RateTestPlugin : public ZeCopyTestPlugin
{
public:
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        rate = GetProcessingSampleRate();
        ZeCopyTestPlugin::ProcessBasicPlugin(inputs, outputs, n);
        for (int32_t c = 0; c < GetActiveChannelCount(); ++c)
            for (int32_t k = 0; k < n; ++k)
                outputs[c][k] *= gain;
    }
    double rate = 0.0;
    float gain = 1.0f;
};

/// What the high-rate plug-in below does to one block, on its own or at the twin's: a sample of
/// every three left as it came (zero), the others from the main input (or a tone without one) and
/// the side-chain, each sample by its position since the start.
void HighRateBlock(float* const* inputs, float* const* outputs, int32_t stride, int32_t inputBuses, int32_t channels,
                   int32_t n, int64_t& position)
{
    for (int32_t c = 0; c < channels; ++c)
        for (int32_t k = 0; k < n; ++k)
        {
            const int64_t at = position + k;
            if (at % 3 == 0)
                continue;
            float v = inputBuses > 0 ? inputs[c][k] * (0.5f + 0.25f * static_cast<float>(at % 5))
                                     : 0.3f * static_cast<float>(std::sin(0.01 * static_cast<double>(at) + c));
            if (inputBuses > 1)
                v += 0.5f * inputs[stride + c][k];
            outputs[c][k] = v;
        }
    position += n;
}

/// An effect (one or two input buses) or an instrument (none) running HighRateBlock at its
/// processing rate.
class HighRateTestPlugin : public ZeAudioPlugin
{
public:
    explicit HighRateTestPlugin(int32_t inputBuses)
    {
        ZeStartWithoutStandardParts(*this);
        SetBusCounts(inputBuses, 1);
    }
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        HighRateBlock(inputs, outputs, GetStride(), GetInputBusCount(), GetActiveChannelCount(), n, position);
    }
    int64_t position = 0;
};

void SetChoice(ZeChoiceParameter& choice, int32_t index)
{
    choice.SetIndex(index);
    choice.NotifyChange(false, true, false);
}
} // namespace

TEST(ZeOversamplingTest, FactorsLatenciesAndRates)
{
    struct Case
    {
        const char* name;
        int32_t normal;
        int32_t offlineIndex;
        bool offline;
        bool hq;
        int32_t factor;
        bool hasLatency;
    } cases[] = {
        {"off", 0, 0, false, true, 1, false},
        {"4x linear phase", 3, 0, false, true, 4, true},
        {"4x minimum phase", 3, 0, false, false, 4, false},
        {"16x", 8, 0, false, true, 16, true},
        {"offline 2x and 8x: 8x", 1, 7, true, true, 8, true},
        {"offline 2x and 1x: 2x", 1, 0, true, true, 2, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* plugin = new RateTestPlugin();
        plugin->GetHQOversamplingParameter().SetOn(c.hq);
        ZeTestHost host(plugin, 48000.0, 2);
        host.adapter.SetRenderingOffline(c.offline);
        SetChoice(plugin->GetOversamplingOfflineParameter(), c.offlineIndex);
        SetChoice(plugin->GetOversamplingNormalParameter(), c.normal);
        plugin->Setup();
        EXPECT_EQ(plugin->GetOversamplingFactor(), c.factor);
        EXPECT_EQ(plugin->GetProcessingSampleRate(), 48000.0 * c.factor);
        EXPECT_EQ(plugin->GetOversamplingLatency() > 0, c.hasLatency);
        EXPECT_EQ(plugin->GetLatency(), plugin->GetOversamplingLatency());
        plugin->subBlocks.clear();
        host.Process(64);
        ASSERT_FALSE(plugin->subBlocks.empty());
        EXPECT_EQ(plugin->subBlocks[0], 64 * c.factor) << "blocks as long as the factor makes them";
        EXPECT_EQ(plugin->rate, 48000.0 * c.factor);
    }
}

// A modulator linked to one of the oversampling parameters moves it inside a block: the set-up the
// change needs (new high-rate buffers, the locks) waits for the GUI side, and the block finishes at
// the factor it started with.
TEST(ZeOversamplingTest, AModulatedOversamplingIsSetUpOnTheGuiSideAfterTheBlock)
{
    struct Case
    {
        const char* name;
        bool offline;
        int32_t normal; // the index of "Oversampling (normal)" at the start
        ZeParameter& (*target)(ZeAudioPlugin& plugin);
        double position; // the link's constant output
        int32_t factor;  // once the GUI side has run
        bool hasLatency;
    } cases[] = {
        {"Oversampling (normal) to 4x", false, 0,
         [](ZeAudioPlugin& p) -> ZeParameter& { return p.GetOversamplingNormalParameter(); }, 3.5 / 15.0, 4, true},
        {"HQ oversampling off at 4x", false, 3,
         [](ZeAudioPlugin& p) -> ZeParameter& { return p.GetHQOversamplingParameter(); }, 0.0, 4, false},
        {"Oversampling (offline) to 8x", true, 0,
         [](ZeAudioPlugin& p) -> ZeParameter& { return p.GetOversamplingOfflineParameter(); }, 7.5 / 15.0, 8, true},
    };
    constexpr int32_t n = 64;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* plugin = new RateTestPlugin();
        plugin->GetPluginSettings().sleepOnSilence = false;
        ZeTestHost host(plugin, 48000.0, 2);
        host.adapter.SetRenderingOffline(c.offline);
        SetChoice(plugin->GetOversamplingNormalParameter(), c.normal);
        plugin->CreateModulators(1);
        plugin->Setup();
        const int32_t factor = plugin->GetOversamplingFactor();
        ZeParameter& target = c.target(*plugin);
        ZeLFO& lfo = *ZePluginModulation(*plugin).GetModulator(0);
        ZeParameterLink* link = lfo.AddLink(plugin->FindParameterObject(&target));
        link->m_rangeMode = static_cast<int32_t>(ZeRangeMode::Interval);
        // Both ends of the interval at one position: whatever the oscillator does, the link holds the
        // target there. First where it is, so that the first block (which may size buffers) moves
        // nothing.
        const double start = target.GetNormalisedValue();
        link->m_value.SetValue(start);
        link->m_maxValue.SetValue(start);
        lfo.Enabled.SetOn(true);
        for (std::vector<float>& channel : host.inputs)
            channel.assign(n, 0.25f);
        host.Process(n);
        ZeGlobalEventQueue().Run();

        link->m_value.SetValue(c.position);
        link->m_maxValue.SetValue(c.position);
        // The test plug-in's own record of its sub-blocks must not grow inside the count.
        plugin->subBlocks.clear();
        plugin->subBlocks.reserve(64);
        int32_t allocations = -1;
        {
            const ZeAllocationCount count;
            host.Process(n);
            allocations = count.Count();
        }
        EXPECT_EQ(allocations, 0);
        EXPECT_NE(target.GetNormalisedValue(), start) << "the link moved the parameter";
        EXPECT_EQ(plugin->GetOversamplingFactor(), factor) << "no set-up inside the block";
        EXPECT_EQ(plugin->rate, 48000.0 * factor);

        ZeGlobalEventQueue().Run();
        EXPECT_EQ(plugin->GetOversamplingFactor(), c.factor);
        EXPECT_EQ(plugin->GetOversamplingLatency() > 0, c.hasLatency);
        ASSERT_FALSE(host.adapter.latencies.empty());
        EXPECT_EQ(host.adapter.latencies.back(), plugin->GetLatency()) << "the host is told the new latency";
        host.Process(n);
        EXPECT_EQ(plugin->rate, 48000.0 * c.factor);
    }
}

TEST(ZeOversamplingTest, SignalPassesDelayedByTheReportedLatencyAndIsClippedAfter)
{
    auto* plugin = new RateTestPlugin();
    ZeTestHost host(plugin, 48000.0, 2);
    SetChoice(plugin->GetOversamplingNormalParameter(), 3);
    const int32_t latency = plugin->GetLatency();
    ASSERT_GT(latency, 0);
    ASSERT_FALSE(host.adapter.latencies.empty());
    EXPECT_EQ(host.adapter.latencies.back(), latency) << "the host is told the new latency";
    // A 500 Hz sine through a copying plug-in comes out delayed by the latency.
    const int32_t blocks = 40;
    const int32_t n = 64;
    std::vector<float> in, out;
    for (int32_t b = 0; b < blocks; ++b)
    {
        for (int32_t c = 0; c < 2; ++c)
        {
            host.inputs[static_cast<size_t>(c)].resize(n);
            for (int32_t k = 0; k < n; ++k)
                host.inputs[static_cast<size_t>(c)][static_cast<size_t>(k)] =
                    0.5f * static_cast<float>(std::sin(2.0 * M_PI * 500.0 * (b * n + k) / 48000.0));
        }
        in.insert(in.end(), host.inputs[0].begin(), host.inputs[0].end());
        host.Process(n);
        out.insert(out.end(), host.outputs[0].begin(), host.outputs[0].end());
    }
    for (int32_t i = latency + 400; i < blocks * n; i += 37)
        ASSERT_NEAR(out[static_cast<size_t>(i)], in[static_cast<size_t>(i - latency)], 2e-3f) << i;

    // The output clip applies after downsampling, to the first output bus.
    plugin->SetOutputClip(true);
    plugin->SetOutputClipLevel(0.25);
    plugin->gain = 4.0f;
    for (int32_t b = 0; b < 10; ++b)
        host.Process(n);
    float peak = 0.0f;
    for (float v : host.outputs[0])
        peak = std::max(peak, std::fabs(v));
    EXPECT_FLOAT_EQ(peak, 0.25f);
}

namespace
{
/// An instrument playing a 3 kHz tone at whatever rate it processes at.
class ToneTestPlugin : public ZeAudioPlugin
{
public:
    ToneTestPlugin()
    {
        ZeStartWithoutStandardParts(*this);
        SetBusCounts(0, 1);
    }
    void ProcessBasicPlugin(float**, float** outputs, int32_t n) override
    {
        const double step = 2.0 * M_PI * 3000.0 / GetProcessingSampleRate();
        for (int32_t k = 0; k < n; ++k, ++position)
            for (int32_t c = 0; c < GetActiveChannelCount(); ++c)
                outputs[c][k] = 0.3f * static_cast<float>(std::sin(step * static_cast<double>(position)));
    }
    int64_t position = 0;
};

/// The auto-gain factor after one second of the tone, oversampled by the choice at index.
double AutoGainFactorAfterOneSecond(int32_t index)
{
    auto* plugin = new ToneTestPlugin();
    plugin->GetPluginSettings().agc = true;
    plugin->GetPluginSettings().sleepOnSilence = false;
    ZeTestHost host(plugin, 48000.0, 2);
    SetChoice(plugin->GetOversamplingNormalParameter(), index);
    plugin->Setup();
    for (int32_t b = 0; b < 48000 / 240; ++b)
        host.Process(240);
    return plugin->GetLiveAGCFactor();
}
} // namespace

// The auto-gain works on the host-rate output after downsampling: its loudness weighting and its
// window are those of the host rate, so oversampling leaves the measured factor where it was.
TEST(ZeOversamplingTest, AutoGainMeasuresAtTheHostRate)
{
    const double plain = AutoGainFactorAfterOneSecond(0);
    ASSERT_NE(plain, 1.0);
    for (int32_t index : {1, 3})
        EXPECT_NEAR(AutoGainFactorAfterOneSecond(index) / plain, 1.0, 0.01) << "index " << index;
}

TEST(ZeOversamplingTest, MIDIPositionsMoveToTheHighRate)
{
    auto* plugin = new RateTestPlugin();
    ZeTestHost host(plugin, 48000.0, 2);
    SetChoice(plugin->GetOversamplingNormalParameter(), 3);
    const int32_t latency = plugin->GetOversamplingLatency();
    const uint8_t note[4] = {0x90, 60, 100, 0};
    plugin->ScheduleMIDIEvent(10, note);
    plugin->subBlocks.clear();
    const int32_t n = 4096; // the event moves by half the filter's latency, past a short block
    host.Process(n);
    // Sub-blocks also end at the modulation block size; one of them ends at the event.
    std::vector<int32_t> ends;
    int32_t sum = 0;
    for (int32_t length : plugin->subBlocks)
        ends.push_back(sum += length);
    EXPECT_EQ(sum, n * 4);
    EXPECT_NE(std::find(ends.begin(), ends.end(), 10 * 4 + 4 * latency / 2), ends.end()) << "latency " << latency;
    ASSERT_EQ(plugin->midi.size(), 1u);
}

TEST(ZeOversamplingTest, BlocksMatchTheOversamplerAroundTheSameProcessingBitForBit)
{
    // Every filter form of the oversampler, with effects, a side-chain and an instrument, over blocks
    // whose lengths grow and shrink (the high-rate buffers move as they grow): the output is the
    // oversampler's, called by hand around the same processing, to the bit.
    struct Case
    {
        const char* name;
        int32_t index; // of "Oversampling (normal)"
        bool hq;
    } cases[] = {
        {"2x linear phase", 1, true}, {"3x linear phase", 2, true}, {"4x linear phase", 3, true},
        {"4x Butterworth", 3, false}, {"8x linear phase", 7, true}, {"16x Butterworth", 8, false},
    };
    const int32_t lengths[] = {64, 64, 100, 512, 7, 1024, 33, 2048, 1, 64};
    for (const Case& c : cases)
        for (int32_t inputBuses = 0; inputBuses <= 2; ++inputBuses)
        {
            SCOPED_TRACE(std::string(c.name) + ", input buses " + std::to_string(inputBuses));
            auto* plugin = new HighRateTestPlugin(inputBuses);
            plugin->GetHQOversamplingParameter().SetOn(c.hq);
            plugin->GetPluginSettings().sleepOnSilence = false;
            ZeTestHost host(plugin, 48000.0, 2);
            SetChoice(plugin->GetOversamplingNormalParameter(), c.index);
            const int32_t factor = plugin->GetOversamplingFactor();
            const int32_t stride = host.stride;
            const int32_t buses = std::max(inputBuses, 1);
            ASSERT_GE(factor, 2);
            ASSERT_EQ(plugin->GetProcessedChannelCount(), 2);

            ZeOversampler twin;
            twin.SetRate(48000.0, factor, c.hq);
            std::vector<ZeOversamplerState> states(static_cast<size_t>(buses * 2));
            for (ZeOversamplerState& state : states)
                twin.ResetState(state);
            int64_t twinPosition = 0;
            int64_t sample = 0;
            float loudest = 0.0f;
            for (int32_t n : lengths)
            {
                for (size_t i = 0; i < host.inputs.size(); ++i)
                {
                    host.inputs[i].resize(static_cast<size_t>(n));
                    for (int32_t k = 0; k < n; ++k)
                        host.inputs[i][static_cast<size_t>(k)] =
                            static_cast<float>(std::sin(0.05 * static_cast<double>(sample + k) * (1.0 + 0.3 * i)));
                }
                sample += n;
                host.Process(n);

                std::vector<float*> up(static_cast<size_t>(buses * stride), nullptr);
                std::vector<float*> processing(static_cast<size_t>(buses * stride), nullptr);
                for (int32_t b = 0; b < buses; ++b)
                    for (int32_t ch = 0; ch < 2; ++ch)
                    {
                        ZeOversamplerState& state = states[static_cast<size_t>(b * 2 + ch)];
                        if (inputBuses == 0)
                        {
                            twin.PrepareBuffer(state, n);
                        }
                        else
                        {
                            twin.Upsample(state, host.inputs[static_cast<size_t>(b * stride + ch)].data(), n);
                            up[static_cast<size_t>(b * stride + ch)] = state.upsampled.data();
                        }
                        processing[static_cast<size_t>(b * stride + ch)] = state.processing.data();
                    }
                HighRateBlock(up.data(), processing.data(), stride, inputBuses, 2, n * factor, twinPosition);
                for (int32_t ch = 0; ch < 2; ++ch)
                {
                    std::vector<float> expected(static_cast<size_t>(n));
                    twin.Downsample(states[static_cast<size_t>(ch)], expected.data(), n, false);
                    for (int32_t k = 0; k < n; ++k)
                        ASSERT_EQ(host.outputs[static_cast<size_t>(ch)][static_cast<size_t>(k)],
                                  expected[static_cast<size_t>(k)])
                            << "block of " << n << ", channel " << ch << ", sample " << k;
                    for (float v : expected)
                        loudest = std::max(loudest, std::fabs(v));
                }
            }
            EXPECT_EQ(plugin->position, twinPosition);
            EXPECT_GT(loudest, 0.1f) << "a signal came through";
        }
}
