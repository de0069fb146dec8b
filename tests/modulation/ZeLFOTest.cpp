// Tests of the modulator bank: rendering a modulated gain against the block formula, the random
// kind, phase groups, the stored form with older keys and its mends, learning, and allocation.
#include "modulation/ZeLFO.h"

#include "controls/menus/ZeMenu.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "core/text/format/ZeValueText.h"
#include "core/threads/ZeLock.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "dsp/dynamics/ZeLevelDetector.h"
#include "graphics/ZeBitmap.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZeLearnRing.h"
#include "modulation/ZeModulatorBank.h"
#include "modulation/ZeModulatorDetectors.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/editors/ZeLearnMenu.h"
#include "plugin/core/ZePluginSharedState.h"
#include "plugin/core/base/ZeUndoHistory.h"
#include "presets/ZePresetObject.h"
#include "synthesis/ZeADSR.h"
#include "tests/gui/ZeGuiTestSupport.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeAllocationCount.h"
#include "tests/support/ZeLockHeldElsewhere.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 256;

/// The two kinds of plug-in a modulator lives in: the gain plug-in has audio input, the sine
/// instrument has none.
struct InputCase
{
    const char* name;
    bool audio;
};
constexpr InputCase kInputCases[] = {{"with audio input", true}, {"without audio input", false}};

ZeAudioPlugin* NewPluginFor(const InputCase& c)
{
    return c.audio ? static_cast<ZeAudioPlugin*>(new ZeGainTestPlugin())
                   : static_cast<ZeAudioPlugin*>(new ZeSineTestPlugin());
}

/// A gain plug-in on a null host with one modulator linked to its gain over the whole range.
struct ModulatedGain
{
    ModulatedGain()
        : host(plugin = new ZeGainTestPlugin(), kRate)
    {
        plugin->CreateModulators(2);
        plugin->Setup();
        // One modulation step per block, so that the formulas can be read block by block.
        plugin->GetSharedState().maxLFOBlockSize = kBlock;
        gainIndex = plugin->FindParameterObject(&plugin->gain);
        ZeLFO& lfo = Lfo();
        ZeParameterLink* link = lfo.AddLink(gainIndex);
        link->m_rangeMode = 4;
        link->m_value.SetValue(0.0);
        link->m_maxValue.SetValue(1.0);
        lfo.Enabled.SetOn(true);
    }
    ZeLFO& Lfo(int32_t i = 0) { return *ZePluginModulation(*plugin).GetModulator(i); }
    void Block(const ZeAudioTimeInfo& time)
    {
        std::vector<float> in0(kBlock, 1.0f), in1(kBlock, 1.0f), out0(kBlock), out1(kBlock);
        // The gain plug-in has a side-chain bus after its main one: the host hands over both.
        float* inputs[4] = {in0.data(), in1.data(), in0.data(), in1.data()};
        float* outputs[2] = {out0.data(), out1.data()};
        plugin->ProcessBlock(inputs, outputs, kBlock, time);
    }

    ZeGainTestPlugin* plugin;
    ZeTestHost host;
    int32_t gainIndex = -1;
};

ZeAudioTimeInfo Playing(double tempo, double beat)
{
    ZeAudioTimeInfo time;
    time.tempo = tempo;
    time.beatPosition = beat;
    time.samplePosition = 0;
    time.flags = ZeAudioTimeInfo::kPlaying;
    return time;
}

// The block formula of the oscillator table: linear between the two points around p.
double Lookup(const float* table, double p)
{
    const double scaled = p * 8192.0;
    const int64_t i = static_cast<int64_t>(scaled);
    const int32_t k = static_cast<int32_t>(((i % 8192) + 8192) % 8192);
    return table[k] + (table[k + 1] - table[k]) * static_cast<float>(scaled - static_cast<double>(i));
}

double Hash(uint64_t k)
{
    const uint64_t s = k * 0x7F902C850237D73Dull;
    return static_cast<double>((s ^ (s >> 19) ^ (s >> 37)) & 0xFFFFu) / 65535.0;
}
} // namespace

TEST(ZeLFOTest, AnLFOOnTheGainFollowsTheTempoFormulaBlockByBlock)
{
    ModulatedGain rig;
    ZeLFO& lfo = rig.Lfo();
    lfo.Sync.Header.SetOn(true);
    ASSERT_TRUE(lfo.Sync.Length.SetIndex(7)); // one cycle per whole note: m = 1
    ZeRandom::SetState(12345);
    const double tempo = 120.0;
    const float* table = lfo.GetGenerator().GetTable();
    const double offset = lfo.Sync.Phase.GetValue();
    for (int32_t b = 0; b < 40; ++b)
    {
        SCOPED_TRACE(b);
        const double beat = b * kBlock * tempo / (60.0 * kRate);
        rig.Block(Playing(tempo, beat));
        // phase = offset + m x beats / 4; the gain's position is 0.5 x lfo + 0.5 ("Interval" 0..1).
        const double phase = offset + beat / 4.0;
        const double lfoValue = Lookup(table, phase - std::floor(phase));
        EXPECT_NEAR(rig.plugin->gain.GetNormalisedValue(), 0.5 * lfoValue + 0.5, 1e-6);
        EXPECT_NEAR(lfo.GetIncrement(), tempo / (240.0 * kRate), 1e-15);
    }
}

// With the MIDI reset on, a synced oscillator takes the tempo's rate but not the host's position:
// it runs on from where the last reset put it.
TEST(ZeLFOTest, WithTheMIDIResetTheHostsPositionLeavesTheSyncedPhaseAlone)
{
    ModulatedGain rig;
    ZeLFO& lfo = rig.Lfo();
    lfo.Sync.Header.SetOn(true);
    ASSERT_TRUE(lfo.Sync.Length.SetIndex(7));
    lfo.MIDIReset.enabled = true;
    const double tempo = 120.0;
    double phase = lfo.GetPhase();
    for (int32_t b = 0; b < 4; ++b)
    {
        rig.Block(Playing(tempo, 3.0 + b));
        phase += tempo / (240.0 * kRate) * kBlock;
        EXPECT_NEAR(lfo.GetPhase(), phase, 1e-12) << b;
    }
}

// With the automation write on, every block's output goes into "Automated value" and the host hears
// it (as a gesture of that host parameter); with the read on as well the modulator still runs.
// "Automated value" reaches the host in a layout that automates the modulators' settings.
TEST(ZeLFOTest, TheAutomationWriteHandsTheOutputToTheHost)
{
    ModulatedGain rig;
    rig.plugin->SetAutomationCompatibilityV10(true);
    rig.plugin->SetParameterLayoutVersion(110000);
    rig.plugin->SetAutomatableModulatorOutput(true);
    rig.plugin->RebuildParameterList();
    ZeLFO& lfo = rig.Lfo();
    const int32_t index = lfo.AutomatedValue.GetHostIndex();
    ASSERT_GE(index, 0);
    ASSERT_LT(index, rig.plugin->GetParameterCount());
    lfo.Frequency.SetValue(3.0);
    lfo.AutomationR = true;
    lfo.AutomationW = true;
    ZeNullHostAdapter& host = rig.host.adapter;
    const std::string automate = "automate " + std::to_string(index);
    for (int32_t b = 0; b < 3; ++b)
    {
        SCOPED_TRACE(b);
        host.log.clear();
        host.values.clear();
        const double phase = lfo.GetPhase();
        rig.Block(ZeAudioTimeInfo());
        EXPECT_GT(lfo.GetPhase(), phase) << "the oscillator runs";
        const double written = 0.5 * lfo.GetOutput() + 0.5;
        EXPECT_NEAR(lfo.AutomatedValue.GetValue(), written, 1e-12);
        // The block's announcement is posted at the queue's first run and handled at its second.
        ZeGlobalEventQueue().Run();
        ZeGlobalEventQueue().Run();
        const auto found = std::find(host.log.begin(), host.log.end(), automate);
        ASSERT_NE(found, host.log.end());
        const auto before = std::count_if(host.log.begin(), found,
                                          [](const std::string& entry) { return entry.rfind("automate", 0) == 0; });
        EXPECT_NEAR(host.values[static_cast<size_t>(before)], written, 1e-9);
    }
    // Without the write the host hears nothing of it.
    lfo.AutomationW = false;
    host.log.clear();
    rig.Block(ZeAudioTimeInfo());
    ZeGlobalEventQueue().Run();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(std::find(host.log.begin(), host.log.end(), automate), host.log.end());
}

TEST(ZeLFOTest, WithoutSyncThePhaseAdvancesByTheFrequencyAndStartsAtOne)
{
    ModulatedGain rig;
    ZeLFO& lfo = rig.Lfo();
    lfo.Frequency.SetValue(3.0);
    const float* table = lfo.GetGenerator().GetTable();
    for (int32_t b = 0; b < 10; ++b)
    {
        SCOPED_TRACE(b);
        rig.Block(ZeAudioTimeInfo());
        const double phase = 1.0 + b * kBlock * 3.0 / kRate;
        EXPECT_NEAR(rig.plugin->gain.GetNormalisedValue(), 0.5 * Lookup(table, phase - std::floor(phase)) + 0.5, 1e-6);
    }
}

namespace
{
/// The gain plug-in that notes the gain's position and the length of every sub-block it processes.
struct RecordingGain : ZeGainTestPlugin
{
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        seen.emplace_back(n, gain.GetNormalisedValue());
        ZeGainTestPlugin::ProcessBasicPlugin(inputs, outputs, n);
    }
    std::vector<std::pair<int32_t, double>> seen;
};
} // namespace

// A block cut by a MIDI event: the modulator steps with each sub-block, so the processing of the
// second part already sees the target moved by the first part's samples.
TEST(ZeLFOTest, TheModulatorStepsWithEverySubBlock)
{
    auto* plugin = new RecordingGain();
    ZeTestHost host(plugin, kRate);
    plugin->GetPluginSettings().sleepOnSilence = false; // the host's input is silent
    plugin->CreateModulators(1);
    plugin->Setup();
    plugin->GetSharedState().maxLFOBlockSize = 2048; // cut only by the event
    ZeLFO& lfo = *ZePluginModulation(*plugin).GetModulator(0);
    ZeParameterLink* link = lfo.AddLink(plugin->FindParameterObject(&plugin->gain));
    link->m_rangeMode = 4;
    link->m_value.SetValue(0.0);
    link->m_maxValue.SetValue(1.0);
    lfo.Frequency.SetValue(3.0);
    lfo.Enabled.SetOn(true);
    const float* table = lfo.GetGenerator().GetTable();
    plugin->seen.reserve(8);
    const uint8_t message[4] = {0xB0, 20, 64, 0};
    plugin->ScheduleMIDIEvent(100, message);
    host.Process(kBlock);
    ASSERT_EQ(plugin->seen.size(), 2u);
    EXPECT_EQ(plugin->seen[0].first, 100);
    EXPECT_EQ(plugin->seen[1].first, kBlock - 100);
    // The phase starts at one and moves by 3 Hz over each part.
    EXPECT_NEAR(plugin->seen[0].second, 0.5 * Lookup(table, 0.0) + 0.5, 1e-6);
    EXPECT_NEAR(plugin->seen[1].second, 0.5 * Lookup(table, 100 * 3.0 / kRate) + 0.5, 1e-6);
    // An uncut block: one step, from where the two parts left the phase.
    host.Process(kBlock);
    ASSERT_EQ(plugin->seen.size(), 3u);
    EXPECT_NEAR(plugin->seen[2].second, 0.5 * Lookup(table, kBlock * 3.0 / kRate) + 0.5, 1e-6);
}

// While a modulator runs, every block is cut at the modulation block size the user chose (the
// shared "MaxLFOBlockSize", and "MaxLFOBlockSizeOffline" while rendering); a bank that does not run
// leaves the block whole.
TEST(ZeLFOTest, ARunningModulatorCutsTheBlockAtTheChosenModulationSize)
{
    struct Case
    {
        const char* name;
        bool running;
        int32_t normal;
        bool offline;
        int32_t rendering;
        std::vector<int32_t> subBlocks;
    };
    const Case cases[] = {
        {"the default size", true, 32, false, 2048, std::vector<int32_t>(16, 32)},
        {"a chosen size", true, 128, false, 2048, {128, 128, 128, 128}},
        {"a size above the block", true, 2048, false, 2048, {512}},
        {"rendering takes the smaller", true, 256, true, 64, std::vector<int32_t>(8, 64)},
        {"rendering never exceeds the normal size", true, 128, true, 2048, {128, 128, 128, 128}},
        {"a switched-off modulator", false, 32, false, 2048, {512}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* plugin = new RecordingGain();
        ZeTestHost host(plugin, kRate);
        plugin->GetPluginSettings().sleepOnSilence = false; // the host's input is silent
        plugin->CreateModulators(1);
        plugin->Setup();
        plugin->GetSharedState().maxLFOBlockSize = c.normal;
        plugin->SetMaxLFOBlockSizeOffline(c.rendering);
        plugin->SetOffline(c.offline);
        ZeLFO& lfo = *ZePluginModulation(*plugin).GetModulator(0);
        lfo.AddLink(plugin->FindParameterObject(&plugin->gain));
        lfo.Enabled.SetOn(c.running);
        plugin->seen.reserve(32);
        host.Process(512);
        std::vector<int32_t> lengths;
        for (const auto& [n, position] : plugin->seen)
            lengths.push_back(n);
        EXPECT_EQ(lengths, c.subBlocks);
    }
}

TEST(ZeLFOTest, RandomStepsGiveTheRawHashOfTheBeat)
{
    ModulatedGain rig;
    ZeLFO& lfo = rig.Lfo();
    lfo.Mode = 3;
    lfo.m_random.Mode = 1;
    lfo.m_random.Project = false;
    for (const double beat : {0.0, 0.5, 1.25, 7.75, 12.0})
    {
        SCOPED_TRACE(beat);
        rig.Block(Playing(120.0, beat));
        // Speed 0: one step per quarter note; no projection: 2v - 1, mapped back by the interval.
        EXPECT_NEAR(rig.plugin->gain.GetNormalisedValue(), Hash(static_cast<uint64_t>(std::floor(beat))), 1e-9);
    }
    lfo.m_random.Smoothness.SetValue(0.05);
    rig.Block(Playing(120.0, 3.0));
    const double v = rig.plugin->gain.GetNormalisedValue();
    EXPECT_NEAR(v * 4.0, std::round(v * 4.0), 1e-9) << "smoothness 0.05 quantises to quarters";
}

TEST(ZeLFOTest, APhaseGroupSharesTheLeadersRateAndPhase)
{
    ModulatedGain rig;
    ZeLFO& first = rig.Lfo(0);
    ZeLFO& second = rig.Lfo(1);
    second.AddLink(rig.plugin->FindParameterObject(&rig.plugin->sideChainMix));
    second.Enabled.SetOn(true);
    first.PhaseSyncGroup = 2;
    second.PhaseSyncGroup = 2;
    first.Frequency.SetValue(2.0);
    second.Frequency.SetValue(5.0);
    second.SetPhase(0.3);
    for (int32_t b = 0; b < 4; ++b)
    {
        rig.Block(ZeAudioTimeInfo());
        EXPECT_DOUBLE_EQ(second.GetIncrement(), first.GetIncrement()) << "the group's rate";
        EXPECT_NEAR(second.GetPhase() - std::floor(second.GetPhase()), first.GetPhase() - std::floor(first.GetPhase()),
                    1e-9);
    }
}

TEST(ZeLFOTest, KindsThatNeedAudioInputRunAsNormalWithoutIt)
{
    auto* sine = new ZeSineTestPlugin();
    ZeTestHost host(sine, kRate);
    sine->CreateModulators(1);
    sine->Setup();
    ZeLFO& lfo = *ZePluginModulation(*sine).GetModulator(0);
    lfo.AddLink(sine->FindParameterObject(&sine->gain));
    lfo.Enabled.SetOn(true);
    lfo.Mode = 1;
    std::vector<float> out0(64), out1(64);
    float* outputs[2] = {out0.data(), out1.data()};
    sine->ProcessBlock(nullptr, outputs, 64, ZeAudioTimeInfo());
    EXPECT_EQ(lfo.Mode, 0);
    EXPECT_TRUE(lfo.m_follower.LFOModulation.GetNameText().IsEmpty()) << "the follower is not set up";
    EXPECT_TRUE(lfo.m_envelope.ThresholdOn.GetNameText().IsEmpty()) << "nor the audio trigger";
    EXPECT_EQ(lfo.m_envelope.AudioTrigger, 0) << "the envelope follows MIDI";

    // Without audio input none of the audio rows is stored.
    lfo.Mode = 4;
    ZeXMLElement element(ZeString("LFO0"));
    ZeStoreContext save{ZeStoreContext::kSaving, &element};
    lfo.Store(save);
    EXPECT_EQ(element.FindSubItem(ZeString("Envelope")), nullptr);
    EXPECT_EQ(element.FindSubItem(ZeString("Pitch")), nullptr);
    EXPECT_FALSE(element.HasAttribute(ZeHashedString("PitchModulation")));
}

TEST(ZeLFOTest, TheBankStoresInLFOsAndLoadsOlderStatesWhole)
{
    ModulatedGain rig;
    ZeLFO& lfo = rig.Lfo();
    lfo.Frequency.SetValue(7.0);
    lfo.Mode = 3;
    lfo.m_random.Speed.SetValue(2.0);
    lfo.PhaseSyncGroup = 3;
    ZeXMLElement state(ZeString("State"));
    ZeStoreContext save{ZeStoreContext::kSaving, &state};
    rig.plugin->Store(save);
    ZeXMLElement* lfos = state.FindSubItem(ZeString("LFOs"));
    ASSERT_NE(lfos, nullptr);
    ASSERT_NE(lfos->FindSubItem(ZeString("LFO0")), nullptr);
    EXPECT_EQ(lfos->FindSubItem(ZeString("LFO1")), nullptr) << "a modulator without enabled links writes nothing";

    ModulatedGain other;
    other.Lfo().AddLink(other.plugin->FindParameterObject(&other.plugin->sideChainMix));
    ZeStoreContext load{0, &state};
    other.plugin->Store(load);
    ZeLFO& loaded = other.Lfo();
    EXPECT_DOUBLE_EQ(loaded.Frequency.GetValue(), 7.0);
    EXPECT_EQ(loaded.Mode, 3);
    EXPECT_DOUBLE_EQ(loaded.m_random.Speed.GetValue(), 2.0);
    EXPECT_EQ(loaded.PhaseSyncGroup, 3);
    EXPECT_TRUE(loaded.Enabled.IsOn());
    ASSERT_EQ(loaded.GetLinkCount(), 1);
    EXPECT_EQ(loaded.GetLink(0)->GetTargetIndex(), other.gainIndex);
    EXPECT_EQ(other.Lfo(1).GetLinkCount(), 0) << "a missing modulator is reset";
}

TEST(ZeLFOTest, OlderKeysConvertAsTheyLoad)
{
    struct Case
    {
        const char* name;
        const char* mode;
        int32_t hiSpeed;
        double frequency;
        bool envelopeEnabled;
        bool hasEnvelopeFlag;
        int32_t expectedMode;
        double expectedFrequency;
        int32_t version = 710;
    } cases[] = {
        {"high speed times ten", "Normal", 1, 5.0, false, false, 0, 50.0},
        {"high speed clamped", "Normal", 1, 20.0, false, false, 0, 100.0},
        {"high speed of a state without a version", "Normal", 1, 5.0, false, false, 0, 50.0, 0},
        {"a state of version 711 holds the rate itself", "Normal", 1, 5.0, false, false, 0, 5.0, 711},
        {"a missing frequency is 0.1 Hz", "Normal", 0, -1.0, false, false, 0, 0.1},
        {"legacy follower switch on", "Random", 0, 1.0, true, true, 1, 1.0},
        {"legacy follower switch off", "Envelope", 0, 1.0, false, true, 0, 1.0},
        {"an unknown kind is Normal", "Sideways", 0, 1.0, false, false, 0, 1.0},
        {"kind names ignore case", "midi ENVELOPE", 0, 1.0, false, false, 2, 1.0},
        {"an empty kind is Normal", "", 0, 1.0, false, false, 0, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ModulatedGain rig;
        rig.plugin->GetSharedState().storedVersion = c.version;
        ZeXMLElement element(ZeString("LFO0"));
        element.SetAttribute(ZeHashedString("Mode"), ZeVariant(ZeString::FromUTF8(c.mode)));
        if (c.frequency >= 0.0)
            element.SetAttribute(ZeHashedString("Frequency"), ZeVariant(c.frequency));
        if (c.hiSpeed != 0)
            element.SetAttribute(ZeHashedString("HiSpeed"), ZeVariant(c.hiSpeed));
        if (c.hasEnvelopeFlag)
            element.AddSubItem(ZeString("Envelope"))
                ->SetAttribute(ZeHashedString("Enabled"), ZeVariant(c.envelopeEnabled));
        ZeStoreContext load{0, &element};
        rig.Lfo().Store(load);
        EXPECT_EQ(rig.Lfo().Mode, c.expectedMode);
        EXPECT_NEAR(rig.Lfo().Frequency.GetValue(), c.expectedFrequency, 1e-12);
        EXPECT_FALSE(rig.Lfo().ParameterRangesEnabled) << "no \"Parameter\" child";
    }
}

TEST(ZeLFOTest, DamagedValuesAreBroughtIntoRange)
{
    ModulatedGain rig;
    ZeLFO& lfo = rig.Lfo();
    ZeXMLElement element(ZeString("LFO0"));
    element.SetAttribute(ZeHashedString("Frequency"), ZeVariant(1.0e6));
    element.SetAttribute(ZeHashedString("PhaseSyncGroup"), ZeVariant(99));
    element.SetAttribute(ZeHashedString("Mode"), ZeVariant(ZeString("Pitch")));
    ZeXMLElement* pitch = element.AddSubItem(ZeString("Pitch"));
    pitch->SetAttribute(ZeHashedString("PitchDetectionMode"), ZeVariant(ZeString("Bells")));
    pitch->SetAttribute(ZeHashedString("FFTSize"), ZeVariant(40));
    ZeStoreContext load{0, &element};
    lfo.Store(load);
    EXPECT_DOUBLE_EQ(lfo.Frequency.GetValue(), 100.0) << "\"Frequency\" is clamped like every other double";
    EXPECT_EQ(lfo.PhaseSyncGroup, 4);
    EXPECT_EQ(lfo.m_pitch.DetectionMode.GetIndex(), 0) << "an unknown mode text is the first item";
    EXPECT_EQ(lfo.m_pitch.FFTSize.GetValue(), 14);

    element.SetAttribute(ZeHashedString("Frequency"), ZeVariant(-5.0));
    lfo.Store(load);
    EXPECT_DOUBLE_EQ(lfo.Frequency.GetValue(), 0.001);
}

// The follower's band ends read "Off" at their open ends on a logarithmic travel, its Q sits on the
// fourth-root curve; a record saved before keeps its values (the band ends as log10 of the hertz).
TEST(ZeLFOTest, TheFollowersBandParametersKeepTheirStoredValues)
{
    using Follower = ZeLFO::Follower;
    struct Case
    {
        const char* key;
        ZeDoubleParameter& (*get)(Follower&);
        double stored; ///< NaN: not in the record
        double value;
        const char* text; ///< null: FormatFrequency of the value
    } cases[] = {
        {"BandPassMin", [](Follower& f) -> ZeDoubleParameter& { return f.BandpassMin; }, std::log10(4000.0), 4000.0,
         nullptr},
        {"BandPassMin", [](Follower& f) -> ZeDoubleParameter& { return f.BandpassMin; }, NAN, 20.0, "Off"},
        {"BandPassMax", [](Follower& f) -> ZeDoubleParameter& { return f.BandpassMax; }, std::log10(20000.0), 20000.0,
         "Off"},
        {"BandPassMax", [](Follower& f) -> ZeDoubleParameter& { return f.BandpassMax; }, std::log10(19999.0), 19999.0,
         nullptr},
        {"BandPassQ", [](Follower& f) -> ZeDoubleParameter& { return f.BandpassQ; }, 2.5, 2.5, "2.5000"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        ModulatedGain rig;
        ZeLFO& lfo = rig.Lfo();
        ZeXMLElement element(ZeString("LFO0"));
        element.SetAttribute(ZeHashedString("Mode"), ZeVariant(ZeString("Envelope")));
        ZeXMLElement* follower = element.AddSubItem(ZeString("Envelope"));
        if (!std::isnan(c.stored))
            follower->SetAttribute(ZeHashedString(ZeString::FromUTF8(c.key)), ZeVariant(c.stored));
        ZeStoreContext load{0, &element};
        lfo.Store(load);
        ZeDoubleParameter& p = c.get(lfo.m_follower);
        EXPECT_NEAR(p.GetValue(), c.value, 1e-9);
        EXPECT_EQ(p.GetValueText(), c.text != nullptr ? ZeString::FromUTF8(c.text) : FormatFrequency(c.value));

        ZeXMLElement saved(ZeString("LFO0"));
        ZeStoreContext save{ZeStoreContext::kSaving, &saved};
        lfo.Store(save);
        ZeXMLElement* again = saved.FindSubItem(ZeString("Envelope"));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->HasAttribute(ZeHashedString(ZeString::FromUTF8(c.key))),
                  !std::isnan(c.stored) && c.value != p.GetDefault());
        if (again->HasAttribute(ZeHashedString(ZeString::FromUTF8(c.key))))
        {
            EXPECT_NEAR(again->GetAttribute().ToDouble(), c.stored, 1e-12) << "saved as it was";
        }
    }
    ZeLFO::Follower f;
    f.BandpassQ.SetRange(0.05, 10.0);
    f.BandpassQ.SetValue(0.7071067811865476);
    EXPECT_NEAR(f.BandpassQ.GetNormalisedValue(), std::pow((0.7071067811865476 - 0.05) / 9.95, 0.25), 1e-12)
        << "the default sits near the middle of the travel";
    f.BandpassMin.SetValue(std::sqrt(20.0 * 20000.0));
    EXPECT_NEAR(f.BandpassMin.GetNormalisedValue(), 0.5, 1e-12) << "logarithmic travel";
}

// The "Advanced settings" of a follower's level detector are kept in the follower's "Advanced"
// element: the detector's own settings, a custom shape while its mode uses it and the side-chain
// filter's switches. A state without the element (an older one) loads the defaults, and a
// modulator of another kind puts an existing detector back to them.
TEST(ZeLFOTest, TheAdvancedDetectorSettingsRoundTripAndOlderStatesLoadDefaults)
{
    ModulatedGain rig;
    ZeLFO& lfo = rig.Lfo();
    lfo.Mode = 1;
    ZeModulatorDetectors& detectors = lfo.EnsureLevelDetector();
    detectors.GetAdvancedSettings().attackMode = 6;
    detectors.GetAdvancedSettings().limitLevel = true;
    detectors.GetAdvancedSettings().autoReleaseSpeed = 0.4;
    detectors.GetLevelDetector().attackShape.Reset(0.5, 2.0);
    detectors.GetFilter().psychoAcoustic = true;
    ZeXMLElement saved(ZeString("LFO0"));
    ZeStoreContext save{ZeStoreContext::kSaving, &saved};
    lfo.Store(save);
    ZeXMLElement* envelope = saved.FindSubItem(ZeString("Envelope"));
    ASSERT_NE(envelope, nullptr);
    ZeXMLElement* advanced = envelope->FindSubItem(ZeString("Advanced"));
    ASSERT_NE(advanced, nullptr);
    EXPECT_NE(advanced->FindSubItem(ZeString("CustomAttackShape")), nullptr);
    EXPECT_EQ(advanced->FindSubItem(ZeString("CustomReleaseShape")), nullptr) << "its mode uses no shape";

    ModulatedGain other;
    ZeLFO& loaded = other.Lfo();
    ZeStoreContext load{0, &saved};
    loaded.Store(load);
    ASSERT_NE(loaded.GetDetectors(), nullptr) << "the follower makes its detector as it loads";
    ZeModulatorDetectors& back = *loaded.GetDetectors();
    EXPECT_EQ(back.GetAdvancedSettings().attackMode, 6);
    EXPECT_TRUE(back.GetAdvancedSettings().limitLevel);
    EXPECT_DOUBLE_EQ(back.GetAdvancedSettings().autoReleaseSpeed, 0.4);
    EXPECT_TRUE(back.GetFilter().psychoAcoustic);
    const ZeEnvelope& shape = back.GetLevelDetector().attackShape;
    ASSERT_EQ(shape.GetPointCount(), 2);
    EXPECT_DOUBLE_EQ(shape.GetPoint(0).y, 0.5);
    EXPECT_DOUBLE_EQ(shape.GetPoint(1).y, 2.0);
    EXPECT_TRUE(back.HasLevel()) << "the detector runs with what it loaded";

    // An older state: the same follower without "Advanced".
    envelope->RemoveSubItem(advanced);
    ZeStoreContext older{0, &saved};
    loaded.Store(older);
    EXPECT_EQ(back.GetAdvancedSettings().attackMode, 3);
    EXPECT_FALSE(back.GetAdvancedSettings().limitLevel);
    EXPECT_FALSE(back.GetFilter().psychoAcoustic);
    EXPECT_DOUBLE_EQ(back.GetLevelDetector().attackShape.GetPoint(0).y, 1.0) << "the flat default shape";

    // A modulator of another kind resets the detector it has.
    back.GetAdvancedSettings().limitLevel = true;
    ZeXMLElement normal(ZeString("LFO0"));
    ZeStoreContext plain{0, &normal};
    loaded.Store(plain);
    EXPECT_EQ(loaded.Mode, 0);
    EXPECT_FALSE(back.GetAdvancedSettings().limitLevel);
}

// Resetting a modulator (the learn menu's "Reset", a state or bank preset without its element)
// puts a level detector it made earlier back to its defaults along with its parameters, when the
// plug-in has audio input; without audio input the detector is left as it is.
TEST(ZeLFOTest, AResetPutsTheLevelDetectorBackToItsDefaultsOnlyWithAudioInput)
{
    for (const InputCase& c : kInputCases)
    {
        SCOPED_TRACE(c.name);
        ZeAudioPlugin* plugin = NewPluginFor(c);
        ZeTestHost host(plugin);
        plugin->CreateModulators(1);
        ZeLFO& lfo = *ZePluginModulation(*plugin).GetModulator(0);
        lfo.Mode = 1;
        ZeModulatorDetectors& detectors = lfo.EnsureLevelDetector();
        detectors.GetAdvancedSettings().attackMode = 6;
        detectors.GetAdvancedSettings().limitLevel = true;
        detectors.GetLevelDetector().attackShape.Reset(0.5, 2.0);
        detectors.GetFilter().psychoAcoustic = true;

        lfo.Reset();
        EXPECT_EQ(lfo.Mode, 0);
        ASSERT_EQ(lfo.GetDetectors(), &detectors) << "the detector itself stays";
        EXPECT_EQ(detectors.GetAdvancedSettings().attackMode, c.audio ? 3 : 6);
        EXPECT_EQ(detectors.GetAdvancedSettings().limitLevel, !c.audio);
        EXPECT_EQ(detectors.GetFilter().psychoAcoustic, !c.audio);
        const ZeEnvelope& shape = detectors.GetLevelDetector().attackShape;
        ASSERT_GE(shape.GetPointCount(), 1);
        EXPECT_DOUBLE_EQ(shape.GetPoint(0).y, c.audio ? 1.0 : 0.5);
    }
}

TEST(ZeLFOTest, ThePitchModeRoundTripsByItsText)
{
    ModulatedGain rig;
    ZeLFO& lfo = rig.Lfo();
    lfo.Mode = 4;
    lfo.m_pitch.DetectionMode.SetIndex(2);
    ZeXMLElement element(ZeString("LFO0"));
    ZeStoreContext save{ZeStoreContext::kSaving, &element};
    lfo.Store(save);
    EXPECT_EQ(
        element.FindSubItem(ZeString("Pitch"))->GetAttributeString(ZeHashedString("PitchDetectionMode"), ZeString()),
        ZeString("Loudest frequency"));
    lfo.m_pitch.DetectionMode.SetIndex(0);
    ZeStoreContext load{0, &element};
    lfo.Store(load);
    EXPECT_EQ(lfo.m_pitch.DetectionMode.GetIndex(), 2);
}

// Loading a modulator of another kind returns the pitch rows to their defaults, all but "FFT size";
// a pitch modulator whose element lacks "Speed" reads the stored default 1.0.
TEST(ZeLFOTest, AnotherKindResetsThePitchRowsButKeepsTheFFTSize)
{
    ModulatedGain rig;
    ZeLFO& lfo = rig.Lfo();
    ZePitchDetectorParameters& p = lfo.m_pitch;
    p.FFTSize.SetValue(9);
    p.Speed.SetValue(0.2);
    p.ShiftCents.SetValue(30.0);
    p.AutoTuneEnable = true;
    ZeXMLElement random(ZeString("LFO0"));
    random.SetAttribute(ZeHashedString("Mode"), ZeVariant(ZeString("Random")));
    ZeStoreContext load{0, &random};
    lfo.Store(load);
    EXPECT_EQ(p.FFTSize.GetValue(), 9);
    EXPECT_DOUBLE_EQ(p.Speed.GetValue(), 0.75);
    EXPECT_DOUBLE_EQ(p.ShiftCents.GetValue(), 0.0);
    EXPECT_FALSE(p.AutoTuneEnable);

    ZeXMLElement pitch(ZeString("LFO0"));
    pitch.SetAttribute(ZeHashedString("Mode"), ZeVariant(ZeString("Pitch")));
    ZeStoreContext loadPitch{0, &pitch};
    lfo.Store(loadPitch);
    EXPECT_DOUBLE_EQ(p.Speed.GetValue(), 1.0);
    EXPECT_EQ(p.FFTSize.GetValue(), 12);
}

// The pitch mode's parameters carry their names, short names, ranges and defaults; stabilization and
// stabilization is a plain fraction, not a time in milliseconds.
TEST(ZeLFOTest, ThePitchParametersCarryTheirNamesRangesAndDefaults)
{
    ModulatedGain rig;
    ZePitchDetectorParameters& p = rig.Lfo().m_pitch;
    struct Case
    {
        ZeDoubleParameter* parameter;
        const char* name;
        const char* shortName;
        double minimum, maximum, value;
    } cases[] = {
        {&p.MinRecognized, "Min recognized frequency", "Min recognized", std::log10(20.0), std::log10(20000.0),
         std::log10(50.0)},
        {&p.MaxRecognized, "Max recognized frequency", "Max recognized", std::log10(20.0), std::log10(20000.0), 3.0},
        {&p.MinFrequency, "Min frequency", "", std::log10(20.0), std::log10(20000.0), std::log10(20.0)},
        {&p.Stabilization, "Stabilization", "", 0.0, 1.0, 0.01},
        {&p.Speed, "Speed", "", 0.0, 1.0, 0.75},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.parameter->GetNameText().ToUTF8(), c.name);
        EXPECT_EQ(c.parameter->GetShortName().ToUTF8(), c.shortName);
        EXPECT_NEAR(c.parameter->GetMinimum(), c.minimum, 1e-12);
        EXPECT_NEAR(c.parameter->GetMaximum(), c.maximum, 1e-12);
        EXPECT_NEAR(c.parameter->GetValue(), c.value, 1e-12);
    }
    EXPECT_EQ(p.Stabilization.GetValueText().ToUTF8().find("ms"), std::string::npos)
        << p.Stabilization.GetValueText().ToUTF8();
}

TEST(ZeLFOTest, EnabledRestoresTheTargetsWhenAsked)
{
    ModulatedGain rig;
    ZeLFO& lfo = rig.Lfo();
    lfo.Enabled.SetOn(false);
    lfo.OnEnabledChanged();
    lfo.RestoreWhenDisabled = true;
    rig.plugin->gain.SetNormalizedValue(0.2);
    lfo.Enabled.SetOn(true);
    lfo.OnEnabledChanged();
    lfo.Frequency.SetValue(11.0);
    for (int32_t b = 0; b < 5; ++b)
        rig.Block(ZeAudioTimeInfo());
    EXPECT_GT(std::fabs(rig.plugin->gain.GetNormalisedValue() - 0.2), 1e-3);
    lfo.Enabled.SetOn(false);
    lfo.OnEnabledChanged();
    EXPECT_NEAR(rig.plugin->gain.GetNormalisedValue(), 0.2, 1e-9);
}

TEST(ZeLFOTest, ATargetEditSuspendsUntilReleased)
{
    ModulatedGain rig;
    ZeLFO& lfo = rig.Lfo();
    lfo.EndTargetEdit(rig.gainIndex, 0.5);
    EXPECT_DOUBLE_EQ(lfo.GetLink(0)->m_value.GetValue(), 0.0) << "no edit began";
    lfo.BeginTargetEdit(rig.gainIndex);
    EXPECT_FALSE(lfo.IsRunnable());
    lfo.EndTargetEdit(rig.gainIndex, 0.625);
    EXPECT_TRUE(lfo.IsRunnable());
    EXPECT_DOUBLE_EQ(lfo.GetLink(0)->m_value.GetValue(), 0.625);
}

TEST(ZeLFOTest, ABlockOfEveryKindAllocatesNothing)
{
    ModulatedGain rig;
    ZeLFO& lfo = rig.Lfo();
    lfo.m_random.EachTargetDifferent = true;
    // The output written into "Automated value" and announced as well.
    lfo.AutomationW = true;
    std::vector<float> in0(kBlock, 0.5f), in1(kBlock, 0.5f), out0(kBlock), out1(kBlock);
    float* inputs[4] = {in0.data(), in1.data(), in0.data(), in1.data()};
    float* outputs[2] = {out0.data(), out1.data()};
    rig.plugin->ProcessBlock(inputs, outputs, kBlock, Playing(120.0, 0.0));
    for (const int32_t kind : {0, 1, 2, 3, 4})
    {
        SCOPED_TRACE(kind);
        lfo.Mode = kind;
        lfo.m_envelope.Trigger.SetOn(kind == 2);
        const ZeAudioTimeInfo time = Playing(120.0, 1.0 + kind);
        const ZeAllocationCount count;
        rig.plugin->ProcessBlock(inputs, outputs, kBlock, time);
        EXPECT_EQ(count.Count(), 0);
    }
}

TEST(ZeLFOTest, LearningTurnsAMovedParameterIntoALinkOnTheGuiThread)
{
    guitest::HeadlessScope scope;
    ModulatedGain rig;
    ZeLFO& lfo = rig.Lfo(1);
    const int32_t mix = rig.plugin->FindParameterObject(&rig.plugin->sideChainMix);
    std::thread::id changedOn;
    lfo.OnChange.AddHandler(&lfo, [&](ZeLinkOwnerEventArgs<ZeLFO>&) { changedOn = std::this_thread::get_id(); });
    lfo.StartLearn(false);
    std::thread reporter(
        [&]
        {
            rig.plugin->GetModulatorBank()->ParameterMoved(mix, 0.3);
            rig.plugin->GetModulatorBank()->ParameterMoved(mix, 0.8);
        });
    reporter.join();
    EXPECT_EQ(lfo.GetLinkCount(), 0) << "nothing changes on the reporting thread";
    rig.plugin->ProcessUpdate(); // the plug-in's periodic update learns the moves
    ZeGlobalEventQueue().Run();  // the change the learning announced
    ASSERT_EQ(lfo.GetLinkCount(), 1);
    EXPECT_EQ(changedOn, std::this_thread::get_id());
    const ZeParameterLink& link = *lfo.GetLink(0);
    EXPECT_EQ(link.GetTargetIndex(), mix);
    EXPECT_EQ(link.m_rangeMode, 4);
    EXPECT_DOUBLE_EQ(link.m_value.GetValue(), 0.3);
    EXPECT_DOUBLE_EQ(link.m_maxValue.GetValue(), 0.8);
    lfo.StopLearn();
    EXPECT_FALSE(lfo.IsLearning());
    EXPECT_EQ(lfo.GetLinkCount(), 1) << "a learned interval stays";
}

TEST(ZeLFOTest, LearningABusyListFailsBeforeAnythingChanges)
{
    guitest::HeadlessScope scope;
    ModulatedGain rig;
    ZeLFO& lfo = rig.Lfo(1);
    lfo.StartLearn(false);
    std::atomic<int> stage{0};
    std::thread holder(
        [&]
        {
            lfo.GetLock().Lock(true, 1, false);
            stage = 1;
            while (stage.load() != 2)
                std::this_thread::yield();
            lfo.GetLock().Unlock(1);
        });
    while (stage.load() != 1)
        std::this_thread::yield();
    try
    {
        lfo.LearnValue(rig.gainIndex, 0.4);
        ADD_FAILURE() << "a busy list must refuse";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage(), ZeString("Could not acquire lock."));
    }
    stage = 2;
    holder.join();
    EXPECT_EQ(lfo.GetLinkCount(), 0);
    lfo.StopLearn();
    EXPECT_EQ(lfo.GetLinkCount(), 0);
}

TEST(ZeLFOTest, EndingLearningDropsOnlyLinksWhoseRangeIsOneValue)
{
    // A parameter touched once: a new link keeps the defaults of a new link (0 to 1) and stays; an
    // existing link keeps its own range, and only one whose "Value" equals its "MaxValue" goes.
    ModulatedGain rig;
    const int32_t mix = rig.plugin->FindParameterObject(&rig.plugin->sideChainMix);
    ZeLFO& fresh = rig.Lfo(1);
    fresh.StartLearn(false);
    fresh.LearnValue(rig.gainIndex, 0.4);
    ASSERT_EQ(fresh.GetLinkCount(), 1);
    fresh.StopLearn();
    ASSERT_EQ(fresh.GetLinkCount(), 1) << "a new link touched once stays";
    EXPECT_DOUBLE_EQ(fresh.GetLink(0)->m_value.GetValue(), 0.0);
    EXPECT_DOUBLE_EQ(fresh.GetLink(0)->m_maxValue.GetValue(), 1.0);

    ZeLFO& lfo = rig.Lfo(0);
    ZeParameterLink* ranged = lfo.GetLink(0);
    ranged->m_value.SetValue(0.2);
    ranged->m_maxValue.SetValue(0.9);
    ZeParameterLink* point = lfo.AddLink(mix);
    point->m_value.SetValue(0.3);
    point->m_maxValue.SetValue(0.3);
    lfo.StartLearn(false);
    lfo.LearnValue(rig.gainIndex, 0.6);
    lfo.LearnValue(mix, 0.7);
    ASSERT_EQ(lfo.GetLinkCount(), 2) << "learning found both links";
    lfo.StopLearn();
    ASSERT_EQ(lfo.GetLinkCount(), 1) << "one value on a one-value range is no interval";
    EXPECT_EQ(lfo.GetLink(0)->GetTargetIndex(), rig.gainIndex);
    EXPECT_DOUBLE_EQ(lfo.GetLink(0)->m_value.GetValue(), 0.2) << "one touch leaves the range as it was";
    EXPECT_DOUBLE_EQ(lfo.GetLink(0)->m_maxValue.GetValue(), 0.9);
}

TEST(ZeLFOTest, SyncRecordsLetTheFirstCallerLeadEachBlock)
{
    ZeModulatorSync table[4];
    // Two members of one rate: the second starts the block at the first one's start phase.
    table[1].BeginBlock();
    double phaseA = 0.25, rateA = 1e-4;
    double phaseB = 0.9, rateB = 1e-4;
    EXPECT_FALSE(ZeModulatorBank::SyncModulatorPhase(table, 1, phaseA, rateA, 100));
    EXPECT_FALSE(ZeModulatorBank::SyncModulatorPhase(table, 1, phaseB, rateB, 100));
    EXPECT_DOUBLE_EQ(phaseB, 0.25);
    EXPECT_DOUBLE_EQ(table[1].endPhase, 0.25 + 100 * 1e-4);

    struct Case
    {
        const char* name;
        double difference;
        bool changed;
    } cases[] = {{"1e-11 is no change", 1e-11, false}, {"1e-9 is a change", 1e-9, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeModulatorSync record[1];
        record[0].BeginBlock();
        double p1 = 0.1, r1 = 2e-4;
        ZeModulatorBank::SyncModulatorPhase(record, 0, p1, r1, 64);
        double p2 = 0.7, r2 = 2e-4 + c.difference;
        EXPECT_EQ(ZeModulatorBank::SyncModulatorPhase(record, 0, p2, r2, 64), c.changed);
        EXPECT_DOUBLE_EQ(r2, 2e-4) << "the follower runs at the group's rate";
        EXPECT_DOUBLE_EQ(p2, 0.1);
    }
}

TEST(ZeLFOTest, LearningListensToThePlugInsParameterChanges)
{
    guitest::HeadlessScope scope;
    ModulatedGain rig;
    ZeLFO& lfo = rig.Lfo();
    const int32_t mix = rig.plugin->FindParameterObject(&rig.plugin->sideChainMix);
    lfo.StartLearn(false);
    std::thread control(
        [&]
        {
            for (const double v : {0.6, 0.1, 0.45})
            {
                rig.plugin->sideChainMix.SetNormalizedValue(v);
                rig.plugin->ParameterChanged(mix, v);
            }
        });
    control.join();
    ZeGlobalEventQueue().Run();
    rig.plugin->ProcessUpdate();
    lfo.StopLearn();
    ASSERT_EQ(lfo.GetLinkCount(), 2) << "the gain link made before learning stays untouched";
    EXPECT_DOUBLE_EQ(lfo.GetLink(0)->m_maxValue.GetValue(), 1.0);
    const ZeParameterLink& learned = *lfo.GetLink(1);
    EXPECT_EQ(learned.GetTargetIndex(), mix);
    EXPECT_DOUBLE_EQ(learned.m_value.GetValue(), 0.1) << "the lowest value seen";
    EXPECT_DOUBLE_EQ(learned.m_maxValue.GetValue(), 0.6) << "the highest value seen";

    // After learning the plug-in's changes are no longer heard.
    rig.plugin->ParameterChanged(rig.gainIndex, 0.5);
    ZeGlobalEventQueue().Run();
    rig.plugin->ProcessUpdate();
    EXPECT_EQ(lfo.GetLinkCount(), 2);
}

TEST(ZeLFOTest, LearningFromTheAudioThreadAllocatesNothingAndABusyListKeepsTheMove)
{
    guitest::HeadlessScope scope;
    ModulatedGain rig;
    ZeLFO& lfo = rig.Lfo(1);
    const int32_t mix = rig.plugin->FindParameterObject(&rig.plugin->sideChainMix);
    lfo.StartLearn(false);
    int32_t allocations = -1;
    std::thread audio(
        [&]
        {
            ZeAllocationCount count;
            // More moves than the ring holds: the surplus is dropped, nothing waits or allocates.
            for (int32_t i = 0; i < 3 * static_cast<int32_t>(ZeLearnRing::kSize); ++i)
                lfo.RequestLearn(mix, i % 2 == 0 ? 0.2 : 0.7);
            allocations = count.Count();
        });
    audio.join();
    EXPECT_EQ(allocations, 0);
    // The list is busy at the first update: the move waits for the next one.
    std::atomic<int> stage{0};
    std::thread holder(
        [&]
        {
            lfo.GetLock().Lock(true, 1, false);
            stage = 1;
            while (stage.load() != 2)
                std::this_thread::yield();
            lfo.GetLock().Unlock(1);
        });
    while (stage.load() != 1)
        std::this_thread::yield();
    rig.plugin->ProcessUpdate();
    EXPECT_EQ(lfo.GetLinkCount(), 0);
    stage = 2;
    holder.join();
    rig.plugin->ProcessUpdate();
    ASSERT_EQ(lfo.GetLinkCount(), 1);
    EXPECT_DOUBLE_EQ(lfo.GetLink(0)->m_value.GetValue(), 0.2);
    EXPECT_DOUBLE_EQ(lfo.GetLink(0)->m_maxValue.GetValue(), 0.7);
    lfo.StopLearn();
}

/// The gain plug-in whose every block announces a change of its first modulator's links, as a
/// block that edits the list does.
class AnnouncingGain : public ZeGainTestPlugin
{
public:
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
    {
        ZeGainTestPlugin::ProcessBasicPlugin(inputs, outputs, n);
        // Not learning: the value is not kept, the change is only announced.
        ZePluginModulation(*this).GetModulator(0)->LearnValue(FindParameterObject(&gain), 0.5);
    }
};

TEST(ZeLFOTest, AListChangeAnnouncedInABlockWaitsForTheGlobalQueueWithoutLockOrAllocation)
{
    auto* plugin = new AnnouncingGain();
    auto host = std::make_unique<ZeTestHost>(plugin, kRate);
    plugin->CreateModulators(1);
    plugin->Setup();
    ZeLFO& lfo = *ZePluginModulation(*plugin).GetModulator(0);
    ZeEventReceiver listener;
    int32_t calls = 0;
    lfo.OnChange.AddHandler(&listener, [&calls](ZeLinkOwnerEventArgs<ZeLFO>&) { ++calls; });
    // A signal keeps the plug-in awake; the first block may size the host's own buffers.
    for (std::vector<float>& channel : host->inputs)
        channel.assign(kBlock, 0.25f);
    host->Process(kBlock);
    ZeGlobalEventQueue().Run();
    calls = 0;

    const uint64_t entries = ZeGlobalEventLock::GetAudioThreadEntryCount();
    int32_t allocations = -1;
    {
        const ZeAllocationCount count;
        for (int32_t block = 0; block < 3; ++block)
            host->Process(kBlock);
        allocations = count.Count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(ZeGlobalEventLock::GetAudioThreadEntryCount(), entries);
    EXPECT_EQ(calls, 0) << "the handler waits for the global queue";
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(calls, 1) << "once for the three blocks";

    // Outside a block the change is posted as before.
    lfo.LearnValue(plugin->FindParameterObject(&plugin->gain), 0.5);
    EXPECT_EQ(ZeDeferredPost::CountListed(), 0);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(calls, 2);

    // The plug-in goes with its announcement still waiting: the queue's run does not touch it.
    host->Process(kBlock);
    EXPECT_EQ(ZeDeferredPost::CountListed(), 1);
    host.reset();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(ZeDeferredPost::CountListed(), 0);
}

TEST(ZeLFOTest, ClearAndLearnWithoutMovesLeavesNoLinks)
{
    ModulatedGain rig;
    ZeLFO& lfo = rig.Lfo();
    lfo.StartLearn(true);
    EXPECT_TRUE(lfo.WasClearedForLearning());
    lfo.StopLearn();
    EXPECT_EQ(lfo.GetLinkCount(), 0);
}

TEST(ZeLFOTest, LinkingAParameterTwiceKeepsOneLink)
{
    ModulatedGain rig;
    ZeLFO& lfo = rig.Lfo();
    EXPECT_EQ(lfo.LinkParameter(rig.gainIndex, 0.2, 0.9), 0);
    const int32_t mix = rig.plugin->FindParameterObject(&rig.plugin->sideChainMix);
    EXPECT_EQ(lfo.LinkParameter(mix, 3.0, -1.0), 1);
    ASSERT_EQ(lfo.GetLinkCount(), 2);
    EXPECT_DOUBLE_EQ(lfo.GetLink(0)->m_value.GetValue(), 0.2);
    EXPECT_DOUBLE_EQ(lfo.GetLink(0)->m_maxValue.GetValue(), 0.9);
    EXPECT_DOUBLE_EQ(lfo.GetLink(1)->m_value.GetValue(), 1.0) << "stored clamped";
    EXPECT_DOUBLE_EQ(lfo.GetLink(1)->m_maxValue.GetValue(), 0.0);
    EXPECT_EQ(lfo.GetLink(1)->m_rangeMode, 4);
}

TEST(ZeLFOTest, RestartPositionLeavesOffAndLearningModulatorsAlone)
{
    ModulatedGain rig;
    ZeLFO& lfo = rig.Lfo();
    struct Case
    {
        const char* name;
        bool enabled;
        bool learning;
        double expected;
    } cases[] = {{"running", true, false, 1.0}, {"off", false, false, 0.4}, {"learning", true, true, 0.4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        lfo.Enabled.SetOn(c.enabled);
        if (c.learning)
            lfo.StartLearn(false);
        lfo.SetPhase(0.4);
        lfo.RestartPosition();
        EXPECT_DOUBLE_EQ(lfo.GetPhase(), c.expected);
        if (c.learning)
            lfo.StopLearn();
    }
}

TEST(ZeLFOTest, NotesOfThePlugInsMIDITriggerTheEnvelope)
{
    ModulatedGain rig;
    ZeLFO& lfo = rig.Lfo();
    lfo.Mode = 2;
    lfo.m_envelope.AudioTrigger = 0;
    lfo.m_envelope.Project = false;
    for (int32_t b = 0; b < 3; ++b)
        rig.Block(ZeAudioTimeInfo());
    EXPECT_NEAR(rig.plugin->gain.GetNormalisedValue(), 0.0, 1e-12) << "silent before a note";
    const uint8_t noteOn[4] = {0x90, 60, 100, 0};
    rig.plugin->ScheduleMIDIEvent(0, noteOn);
    rig.Block(ZeAudioTimeInfo()); // the note arrives after this block's value
    for (int32_t b = 0; b < 8; ++b)
        rig.Block(ZeAudioTimeInfo());
    EXPECT_NEAR(rig.plugin->gain.GetNormalisedValue(), 1.0, 1e-12) << "attacked to the top in 20 ms";
    const uint8_t noteOff[4] = {0x80, 60, 0, 0};
    rig.plugin->ScheduleMIDIEvent(0, noteOff);
    for (int32_t b = 0; b < 4; ++b)
        rig.Block(ZeAudioTimeInfo());
    const double releasing = rig.plugin->gain.GetNormalisedValue();
    EXPECT_LT(releasing, 1.0);
    EXPECT_GT(releasing, 0.0) << "released over a second";
}

// The MIDI reset: a note within its settings starts the oscillator at its phase; notes outside
// them leave it running; a single shot holds the end of the shape; the settings go round the
// modulator's element under "MIDIReset".
TEST(ZeLFOTest, TheMIDIResetRestartsTheOscillatorOnMatchingNotes)
{
    ModulatedGain rig;
    ZeLFO& lfo = rig.Lfo();
    lfo.Frequency.SetValue(1.0);
    lfo.MIDIReset.enabled = true;
    lfo.MIDIReset.phase = 0.25;
    lfo.MIDIReset.minNote = 48;
    lfo.MIDIReset.maxNote = 72;
    for (int32_t b = 0; b < 10; ++b)
        rig.Block(ZeAudioTimeInfo());
    struct Case
    {
        uint8_t note;
        bool resets;
    } cases[] = {{60, true}, {30, false}, {72, true}, {100, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.note));
        lfo.SetPhase(0.9);
        const uint8_t noteOn[4] = {0x90, c.note, 100, 0};
        rig.plugin->ScheduleMIDIEvent(0, noteOn);
        rig.Block(ZeAudioTimeInfo());
        const double step = kBlock / kRate;
        // The note at the block's first sample is performed before the block's modulator step: the
        // block already runs from the reset.
        if (c.resets)
        {
            EXPECT_NEAR(lfo.GetPhase(), 0.25 + step, 1e-9);
        }
        const uint8_t noteOff[4] = {0x80, c.note, 0, 0};
        rig.plugin->ScheduleMIDIEvent(0, noteOff);
        rig.Block(ZeAudioTimeInfo());
        if (c.resets)
            EXPECT_NEAR(lfo.GetPhase(), 0.25 + 2 * step, 1e-9);
        else
            EXPECT_GT(lfo.GetPhase(), 0.9);
    }
    // The blocks that take a reset note allocate nothing.
    {
        const uint8_t noteOn[4] = {0x90, 60, 100, 0};
        rig.plugin->ScheduleMIDIEvent(0, noteOn);
        std::vector<float> in0(kBlock, 0.5f), in1(kBlock, 0.5f), out0(kBlock), out1(kBlock);
        float* inputs[4] = {in0.data(), in1.data(), in0.data(), in1.data()};
        float* outputs[2] = {out0.data(), out1.data()};
        const ZeAllocationCount count;
        rig.plugin->ProcessBlock(inputs, outputs, kBlock, ZeAudioTimeInfo());
        EXPECT_EQ(count.Count(), 0);
    }
    // A single shot stops at the end of the shape.
    lfo.MIDIReset.singleShot = true;
    lfo.SetPhase(3.5);
    rig.Block(ZeAudioTimeInfo());
    EXPECT_NEAR(lfo.GetDisplayPhase(), 1.0, 1e-12) << "held at the end";

    ZeXMLElement element(ZeString("LFO0"));
    ZeStoreContext saving{ZeStoreContext::kSaving, &element};
    lfo.Store(saving);
    ZeXMLElement* reset = element.FindSubItem(ZeString("MIDIReset"));
    ASSERT_NE(reset, nullptr);
    EXPECT_TRUE(reset->HasAttribute(ZeHashedString("SingleShot")));
    EXPECT_TRUE(reset->HasAttribute(ZeHashedString("MinNote")));
    ModulatedGain other;
    ZeStoreContext loading{0, &element};
    other.Lfo().Store(loading);
    EXPECT_TRUE(other.Lfo().MIDIReset.enabled);
    EXPECT_TRUE(other.Lfo().MIDIReset.singleShot);
    EXPECT_DOUBLE_EQ(other.Lfo().MIDIReset.phase, 0.25);
    EXPECT_EQ(other.Lfo().MIDIReset.minNote, 48);
    EXPECT_EQ(other.Lfo().MIDIReset.maxNote, 72);
}

TEST(ZeLFOTest, ABusyLinkListLeavesTheTargetsForTheNextBlock)
{
    ModulatedGain rig;
    ZeLFO& lfo = rig.Lfo();
    lfo.Frequency.SetValue(13.0);
    rig.Block(ZeAudioTimeInfo());
    const double before = rig.plugin->gain.GetNormalisedValue();
    std::atomic<int> stage{0};
    std::thread editor(
        [&]
        {
            lfo.GetLock().Lock(true, 1, false);
            stage = 1;
            while (stage.load() != 2)
                std::this_thread::yield();
            lfo.GetLock().Unlock(1);
        });
    while (stage.load() != 1)
        std::this_thread::yield();
    EXPECT_NO_THROW(rig.Block(ZeAudioTimeInfo()));
    EXPECT_DOUBLE_EQ(rig.plugin->gain.GetNormalisedValue(), before);
    stage = 2;
    editor.join();
    rig.Block(ZeAudioTimeInfo());
    EXPECT_NE(rig.plugin->gain.GetNormalisedValue(), before);
}

TEST(ZeLFOTest, AStateKeptWholeBeforeTheBankExistedLoadsIntoIt)
{
    // The form the plug-in kept "LFOs" in, unchanged, while it had no bank of its own.
    ModulatedGain rig;
    ZeXMLElement state(ZeString("State"));
    {
        ZeStoreContext save{ZeStoreContext::kSaving, &state};
        rig.plugin->Store(save);
    }
    ZeXMLElement* lfos = state.FindOrAddSubItem(ZeString("LFOs"));
    lfos->RemoveAllSubItems();
    lfos->SetAttribute(ZeHashedString("Enabled"), ZeVariant(false));
    ZeXMLElement* lfo1 = lfos->AddSubItem(ZeString("LFO1"));
    lfo1->SetAttribute(ZeHashedString("Frequency"), ZeVariant(3.0));
    lfo1->SetAttribute(ZeHashedString("Mode"), ZeVariant(ZeString("Random")));
    lfo1->SetAttribute(ZeHashedString("Enabled"), ZeVariant(true));
    ZeXMLElement* target = lfo1->AddSubItem(ZeString("Parameter"));
    target->SetAttribute(ZeHashedString("ParameterName"), ZeVariant(rig.plugin->GetParameterID(rig.gainIndex)));
    target->SetAttribute(ZeHashedString("FullRange"), ZeVariant(2));

    ModulatedGain other;
    ZeStoreContext load{0, &state};
    other.plugin->Store(load);
    EXPECT_FALSE(other.plugin->AreModulatorsEnabled());
    EXPECT_EQ(other.Lfo(0).GetLinkCount(), 0) << "LFO0 is missing: reset";
    ZeLFO& loaded = other.Lfo(1);
    EXPECT_DOUBLE_EQ(loaded.Frequency.GetValue(), 3.0);
    EXPECT_EQ(loaded.Mode, 3);
    EXPECT_TRUE(loaded.Enabled.IsOn());
    ASSERT_EQ(loaded.GetLinkCount(), 1);
    EXPECT_EQ(loaded.GetLink(0)->m_rangeMode, 2);
    EXPECT_DOUBLE_EQ(loaded.GetLink(0)->m_valueBackup, -1.0);

    ZeXMLElement again(ZeString("State"));
    ZeStoreContext save{ZeStoreContext::kSaving, &again};
    other.plugin->Store(save);
    ZeXMLElement* saved = again.FindSubItem(ZeString("LFOs"));
    ASSERT_NE(saved, nullptr);
    EXPECT_TRUE(saved->HasAttribute(ZeHashedString("Enabled"))) << "the switch is written when off";
    EXPECT_NE(saved->FindSubItem(ZeString("LFO1")), nullptr);
}

TEST(ZeLFOTest, WithoutAPartMakerThePlugInKeepsItsModulatorsPartAsRead)
{
    // A state with a modulator part, saved by a plug-in that has a bank.
    ZeXMLElement state(ZeString("State"));
    {
        ModulatedGain rig;
        rig.Lfo().Frequency.SetValue(5.0);
        ZeStoreContext save{ZeStoreContext::kSaving, &state};
        rig.plugin->Store(save);
    }
    const ZeXMLElement* lfos = state.FindSubItem(ZeString("LFOs"));
    ASSERT_NE(lfos, nullptr);
    const ZeString before = lfos->SaveToString();

    auto* plugin = new ZeGainTestPlugin();
    ZeTestHost host(plugin, kRate);
    const ZePluginPartMaker* installed = ZeAudioPlugin::GetPartMaker();
    ASSERT_NE(installed, nullptr) << "the program's editor kit installed the modulation parts' maker";
    ZeAudioPlugin::SetPartMaker(nullptr);
    plugin->CreateModulators(2);
    ZeAudioPlugin::SetPartMaker(installed);
    EXPECT_EQ(plugin->GetModulatorBank(), nullptr);
    EXPECT_EQ(ZePluginModulation(*plugin).GetModulator(0), nullptr);

    ZeStoreContext load{0, &state};
    plugin->Store(load);
    ZeXMLElement again(ZeString("State"));
    ZeStoreContext save{ZeStoreContext::kSaving, &again};
    plugin->Store(save);
    const ZeXMLElement* kept = again.FindSubItem(ZeString("LFOs"));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->SaveToString(), before) << "the part is written back as it was read";
}

namespace
{
bool NamePreset(ZeControl*, const ZeString&, ZeString& name, const ZeString&, ZeString&)
{
    name = ZeString("Slow wobble");
    return true;
}
bool CancelPreset(ZeControl*, const ZeString&, ZeString&, const ZeString&, ZeString&)
{
    return false;
}
} // namespace

TEST(ZeLFOTest, AModulatorPresetCarriesItsSettingsNotItsTargetsAndLoadsInOneUndoStep)
{
    ModulatedGain rig;
    rig.Lfo().Frequency.SetValue(0.25);
    rig.Lfo().Mode = 3;
    const ZePresetNameDialog old = ZePresetObject::SetNameDialog(&CancelPreset);
    ZeXMLElement cancelled(ZeString("preset"));
    EXPECT_FALSE(rig.Lfo().SavePreset(cancelled, 0, nullptr, false, ZeString()));
    EXPECT_EQ(cancelled.GetAttributeCount() + cancelled.GetSubItemCount(), 0) << "nothing is written";
    ZePresetObject::SetNameDialog(&NamePreset);
    ZeXMLElement preset(ZeString("preset"));
    ASSERT_TRUE(rig.Lfo().SavePreset(preset, 0, nullptr, false, ZeString()));
    ZePresetObject::SetNameDialog(old);
    EXPECT_EQ(preset.GetAttributeString(ZeHashedString("name"), ZeString()).ToUTF8(), "Slow wobble");

    EXPECT_EQ(preset.FindSubItem(ZeString("Parameter")), nullptr) << "no targets";
    EXPECT_FALSE(preset.HasAttribute(ZeHashedString("Enabled")));

    // Loading keeps the targets the modulator has: none stay none, one stays one.
    ModulatedGain other;
    other.Lfo().DeleteLinks();
    const int32_t steps = other.plugin->GetUndoHistory().GetCount();
    EXPECT_TRUE(other.Lfo().LoadPreset(preset, nullptr));
    EXPECT_EQ(other.plugin->GetUndoHistory().GetCount(), steps + 1) << "one undo step";
    EXPECT_DOUBLE_EQ(other.Lfo().Frequency.GetValue(), 0.25);
    EXPECT_EQ(other.Lfo().Mode, 3);
    EXPECT_EQ(other.Lfo().GetLinkCount(), 0);
    ModulatedGain linked;
    EXPECT_TRUE(linked.Lfo().LoadPreset(preset, nullptr));
    ASSERT_EQ(linked.Lfo().GetLinkCount(), 1);
    EXPECT_EQ(linked.Lfo().GetLink(0)->GetTargetIndex(), linked.gainIndex);
}

// The target list has presets of its own, named after the plug-in: they carry "Enabled" and the
// targets, and the state keeps which one was loaded last.
TEST(ZeLFOTest, ATargetListPresetCarriesTheTargetsAndTheStateKeepsItsName)
{
    ModulatedGain rig;
    ZeLFO& lfo = rig.Lfo();
    ZeString type = rig.plugin->GetName();
    type.Append(ZeString("ModulatorParameters"));
    EXPECT_EQ(lfo.GetTargetListPresets().GetPresetName(), type);
    lfo.Enabled.SetOn(true);
    const ZePresetNameDialog old = ZePresetObject::SetNameDialog(&NamePreset);
    ZeXMLElement preset(ZeString("preset"));
    ZePresetObject& object = *lfo.GetTargetListPresets().GetOwner();
    ASSERT_TRUE(object.SavePreset(preset, 0, nullptr, false, ZeString()));
    ZePresetObject::SetNameDialog(old);
    EXPECT_NE(preset.FindSubItem(ZeString("Parameter")), nullptr);
    EXPECT_TRUE(preset.HasAttribute(ZeHashedString("Enabled")));

    ModulatedGain other;
    other.Lfo().DeleteLinks();
    const int32_t steps = other.plugin->GetUndoHistory().GetCount();
    ASSERT_TRUE(other.Lfo().GetTargetListPresets().GetOwner()->LoadPreset(preset, nullptr));
    EXPECT_EQ(other.plugin->GetUndoHistory().GetCount(), steps + 1) << "one undo step";
    ASSERT_EQ(other.Lfo().GetLinkCount(), 1);
    EXPECT_EQ(other.Lfo().GetLink(0)->GetTargetIndex(), other.gainIndex);
    EXPECT_TRUE(other.Lfo().Enabled.IsOn());

    // The record of the last target-list preset goes with the targets into the state and back.
    lfo.TargetListPreset.id = ZeString("Folder~Wide sweep");
    lfo.TargetListPreset.name = ZeString("Wide sweep");
    ZeXMLElement untouched(ZeString("LFO0"));
    ZeStoreContext plain{ZeStoreContext::kSaving, &untouched};
    other.Lfo().StoreTargetList(plain);
    EXPECT_EQ(untouched.FindSubItem(ZeString("ParameterListPreset")), nullptr) << "no record without a preset";
    ZeXMLElement state(ZeString("LFO0"));
    ZeStoreContext saving{ZeStoreContext::kSaving, &state};
    lfo.StoreTargetList(saving);
    ASSERT_NE(state.FindSubItem(ZeString("ParameterListPreset")), nullptr);
    ZeStoreContext loading{0, &state};
    other.Lfo().StoreTargetList(loading);
    EXPECT_EQ(other.Lfo().TargetListPreset.name, ZeString("Wide sweep"));
    EXPECT_EQ(other.Lfo().TargetListPreset.id, ZeString("Folder~Wide sweep"));
}

TEST(ZeLFOTest, TheLearnMenuStartsLearningClearsAndLearnsOrResetsInOneUndoStep)
{
    guitest::HeadlessScope scope;
    ZeControl window{&scope.root, ZeString("W")};
    window.InitializeAsWindow(nullptr, ZeString("W"));
    scope.system.CreateNativeWindow(&window);
    ModulatedGain rig;
    ZeLFO& lfo = rig.Lfo();
    ASSERT_EQ(lfo.GetLinkCount(), 1);
    const auto choose = [&](int32_t code)
    {
        ShowLearnMenu(lfo, &window, true);
        auto* menu = dynamic_cast<ZeLearnMenu*>(ZeMenuOwnerSlot::Find(&window));
        ASSERT_NE(menu, nullptr) << "the learn menu is open";
        EXPECT_EQ(menu->id.ToUTF8(), "LearnMenu");
        menu->OnItemChosen(code);
        ZeGlobalEventQueue().Run();
    };

    choose(ZeLearnMenu::kLearn);
    EXPECT_TRUE(lfo.IsLearning());
    EXPECT_EQ(lfo.GetLinkCount(), 1) << "plain learning keeps the links";
    // The menu button while learning ends it and opens nothing new.
    ZeControl* before = ZeMenuOwnerSlot::Find(&window);
    ShowLearnMenu(lfo, &window, true);
    EXPECT_FALSE(lfo.IsLearning());
    EXPECT_EQ(ZeMenuOwnerSlot::Find(&window), before);

    const int32_t steps = rig.plugin->GetUndoHistory().GetCount();
    choose(ZeLearnMenu::kClearAndLearn);
    EXPECT_TRUE(lfo.IsLearning());
    EXPECT_EQ(lfo.GetLinkCount(), 0) << "the links go first";
    EXPECT_EQ(rig.plugin->GetUndoHistory().GetCount(), steps + 1);
    lfo.StopLearn();

    lfo.AddLink(rig.gainIndex);
    lfo.Frequency.SetValue(9.0);
    choose(ZeLearnMenu::kReset);
    EXPECT_EQ(lfo.GetLinkCount(), 0);
    EXPECT_DOUBLE_EQ(lfo.Frequency.GetValue(), lfo.Frequency.GetDefault()) << "the settings back to their defaults";
    EXPECT_EQ(rig.plugin->GetUndoHistory().GetCount(), steps + 2);
}

namespace
{
/// One block of the modulated gain plug-in with the input channels (main and side chain) filled by
/// source(sample index of the run).
template <class Source> void ModulatorBlock(ModulatedGain& rig, int64_t& position, const Source& source)
{
    std::vector<float> in(kBlock), out0(kBlock), out1(kBlock);
    for (int32_t k = 0; k < kBlock; ++k)
        in[static_cast<size_t>(k)] = source(position + k);
    position += kBlock;
    float* inputs[4] = {in.data(), in.data(), in.data(), in.data()};
    float* outputs[2] = {out0.data(), out1.data()};
    rig.plugin->ProcessBlock(inputs, outputs, kBlock, ZeAudioTimeInfo());
}

double GainPosition(ModulatedGain& rig)
{
    return rig.plugin->GetRecord(rig.gainIndex)->parameter->GetNormalisedValue();
}
} // namespace

TEST(ZeLFOTest, TheFollowerMeasuresTheInputThroughTheLevelDetector)
{
    ModulatedGain rig;
    ZeLFO& lfo = rig.Lfo();
    lfo.Mode = static_cast<int32_t>(ZeModulatorKind::Envelope);
    lfo.m_follower.Attack.SetValue(0.05);
    lfo.m_follower.Release.SetValue(0.2);
    rig.plugin->ProcessUpdate(); // the periodic update sets the detector up for the new kind
    // The same detector, fed the mean power of the channels, gives the level; the target shows the
    // level of the block before ("Logarithmic" over -50..0 dB).
    ZeLevelDetectorSettings settings;
    settings.sampleRate = kRate;
    settings.attack = 0.05;
    settings.release = 0.2;
    settings.rmsLength = lfo.m_follower.RMSLength.GetValue();
    settings.peakHold = lfo.m_follower.Hold.GetValue();
    ZeLevelDetector reference;
    reference.Setup(settings);
    ZeLevelDetectorChannel channel;
    reference.ResetChannel(channel);
    double level = 0.0;
    int64_t position = 0;
    for (int32_t block = 0; block < 40; ++block)
    {
        const float amplitude = block < 20 ? 0.5f : 0.0f;
        ModulatorBlock(rig, position, [amplitude](int64_t) { return amplitude; });
        const double dB = 8.685889638065037 * std::log(std::clamp(level, std::pow(10.0, -2.5), 1.0));
        EXPECT_NEAR(GainPosition(rig), std::clamp((dB + 50.0) / 50.0, 0.0, 1.0), 1e-6) << block;
        std::vector<float> powers(kBlock, amplitude * amplitude);
        reference.ProcessBlock(channel, powers.data(), kBlock);
        level = powers.back();
    }
    EXPECT_GT(level, 0.0) << "the release is still under way";
}

// "Side-chain" makes the follower listen to the side-chain bus instead of the main input.
TEST(ZeLFOTest, TheSideChainSwitchMakesTheFollowerHearTheSideChainBus)
{
    for (const bool sideChain : {false, true})
    {
        SCOPED_TRACE(sideChain);
        ModulatedGain rig;
        ZeLFO& lfo = rig.Lfo();
        lfo.Mode = static_cast<int32_t>(ZeModulatorKind::Envelope);
        lfo.SideChain.SetOn(sideChain);
        rig.plugin->ProcessUpdate();
        std::vector<float> silent(kBlock, 0.0f), loud(kBlock, 0.5f), out0(kBlock), out1(kBlock);
        float* inputs[4] = {silent.data(), silent.data(), loud.data(), loud.data()};
        float* outputs[2] = {out0.data(), out1.data()};
        for (int32_t block = 0; block < 20; ++block)
            rig.plugin->ProcessBlock(inputs, outputs, kBlock, ZeAudioTimeInfo());
        if (sideChain)
            EXPECT_GT(GainPosition(rig), 0.5) << "the loud side chain drives the follower";
        else
            EXPECT_EQ(GainPosition(rig), 0.0) << "the silent main input gives the lowest value";
    }
}

TEST(ZeLFOTest, ThePitchKindFollowsTheDetectedPitchOfTheInput)
{
    ModulatedGain rig;
    ZeLFO& lfo = rig.Lfo();
    lfo.Mode = static_cast<int32_t>(ZeModulatorKind::Pitch);
    rig.plugin->ProcessUpdate();
    int64_t position = 0;
    const auto sine = [](int64_t i)
    { return static_cast<float>(0.5 * std::sin(2.0 * 3.141592653589793 * 220.0 * i / kRate)); };
    for (int32_t block = 0; block < 200; ++block)
        ModulatorBlock(rig, position, sine);
    // 20 Hz .. 20 kHz on a logarithmic scale: 220 Hz sits at (log10 220 - log10 20) / 3.
    const double expected = (std::log10(220.0) - 1.3010299956639813) / 3.0;
    EXPECT_NEAR(GainPosition(rig), expected, 0.002);
    // An octave down by the shift setting.
    lfo.m_pitch.ShiftOctaves.SetValue(-1);
    for (int32_t block = 0; block < 4; ++block)
        ModulatorBlock(rig, position, sine);
    EXPECT_NEAR(GainPosition(rig), (std::log10(110.0) - 1.3010299956639813) / 3.0, 0.002);
}

TEST(ZeLFOTest, ThePitchBlockReadsFrequenciesAndSignedShifts)
{
    ZePitchDetectorParameters fresh;
    EXPECT_NEAR(fresh.MinFrequency.GetValue(), std::log10(440.0), 1e-12) << "log10 of 440 Hz at first";
    EXPECT_EQ(fresh.MinFrequency.GetValueText(), FormatFrequency(440.0));
    fresh.ShiftOctaves.SetValue(1);
    EXPECT_EQ(fresh.ShiftOctaves.GetValueText().ToUTF8(), "+1") << "a forced sign";
    EXPECT_DOUBLE_EQ(fresh.LastValue, 0.0);

    ModulatedGain rig;
    ZeLFO& lfo = rig.Lfo();
    ZePitchDetectorParameters& p = lfo.m_pitch;
    EXPECT_EQ(p.MaxFrequency.GetValueText(), FormatFrequency(20000.0));
    EXPECT_EQ(p.ShiftSemitones.GetMinimum(), -24);
    p.ShiftSemitones.SetValue(7);
    EXPECT_EQ(p.ShiftSemitones.GetValueText().ToUTF8(), "+7");
    EXPECT_EQ(p.ShiftCents.GetValueText().ToUTF8(), "0");
    p.ShiftCents.SetValue(-25.0);
    EXPECT_EQ(p.ShiftCents.GetValueText().ToUTF8(), "-25.0");
    EXPECT_DOUBLE_EQ(p.ShiftCents.GetMaximum(), 100.0);
}

TEST(ZeLFOTest, TheAudioTriggerGatesTheEnvelopeOnTheDetectedLevel)
{
    ModulatedGain rig;
    ZeLFO& lfo = rig.Lfo();
    lfo.Mode = static_cast<int32_t>(ZeModulatorKind::MIDIEnvelope);
    lfo.m_envelope.AudioTrigger = 1;
    rig.plugin->ProcessUpdate();
    int64_t position = 0;
    for (int32_t block = 0; block < 4; ++block)
        ModulatorBlock(rig, position, [](int64_t) { return 0.0f; });
    EXPECT_EQ(GainPosition(rig), 0.0) << "silence leaves the gate shut";
    for (int32_t block = 0; block < 8; ++block)
        ModulatorBlock(rig, position, [](int64_t) { return 0.5f; });
    const double attacked = GainPosition(rig);
    EXPECT_GT(attacked, 0.5) << "a loud input opens the gate and the envelope attacks";
    for (int32_t block = 0; block < 100; ++block)
        ModulatorBlock(rig, position, [](int64_t) { return 0.0f; });
    EXPECT_LT(GainPosition(rig), attacked) << "silence closes the gate and the envelope releases";
}

TEST(ZeLFOTest, TheDetectorKindsAllocateNothingPerBlock)
{
    for (const ZeModulatorKind kind :
         {ZeModulatorKind::Envelope, ZeModulatorKind::MIDIEnvelope, ZeModulatorKind::Pitch})
    {
        ModulatedGain rig;
        ZeLFO& lfo = rig.Lfo();
        lfo.Mode = static_cast<int32_t>(kind);
        lfo.m_envelope.AudioTrigger = 1;
        rig.plugin->ProcessUpdate();
        int64_t position = 0;
        const auto noise = [](int64_t i) { return static_cast<float>(((i * 7919) % 2001) / 1000.0 - 1.0); };
        ModulatorBlock(rig, position, noise);
        std::vector<float> in(kBlock, 0.25f), out0(kBlock), out1(kBlock);
        float* inputs[4] = {in.data(), in.data(), in.data(), in.data()};
        float* outputs[2] = {out0.data(), out1.data()};
        int32_t allocations = 0;
        {
            const ZeAllocationCount count;
            for (int32_t block = 0; block < 20; ++block)
                rig.plugin->ProcessBlock(inputs, outputs, kBlock, ZeAudioTimeInfo());
            allocations = count.Count();
        }
        EXPECT_EQ(allocations, 0) << static_cast<int32_t>(kind);
    }
}

TEST(ZeLFOTest, ThePitchKindsFirstFramesAfterSetUpAllocateNothing)
{
    // Counted from the very first block after set-up: the first frames of the pitch detector (the
    // robust mode's time-domain pre-check among them), the auto-tune corrector and the level
    // kinds' pitch and transient modulation find everything made.
    struct Case
    {
        const char* name;
        ZeModulatorKind kind;
        int32_t detectionMode;
        bool autoTune;
    };
    const Case cases[] = {
        {"Robust", ZeModulatorKind::Pitch, 0, false},
        {"Spectrum", ZeModulatorKind::Pitch, 1, false},
        {"Loudest frequency", ZeModulatorKind::Pitch, 2, false},
        {"auto-tuned", ZeModulatorKind::Pitch, 0, true},
        {"follower", ZeModulatorKind::Envelope, 0, false},
        {"triggered envelope", ZeModulatorKind::MIDIEnvelope, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ModulatedGain rig;
        ZeLFO& lfo = rig.Lfo();
        lfo.Mode = static_cast<int32_t>(c.kind);
        lfo.m_pitch.DetectionMode.SetIndex(c.detectionMode);
        lfo.m_pitch.AutoTuneEnable = c.autoTune;
        lfo.m_envelope.AudioTrigger = 1;
        lfo.PitchModulation.SetValue(0.5);
        lfo.TransientModulation.SetValue(0.5);
        rig.plugin->ProcessUpdate();
        std::vector<float> in(kBlock), out0(kBlock), out1(kBlock);
        for (int32_t k = 0; k < kBlock; ++k)
            in[static_cast<size_t>(k)] = static_cast<float>(0.5 * std::sin(0.03 * k));
        float* inputs[4] = {in.data(), in.data(), in.data(), in.data()};
        float* outputs[2] = {out0.data(), out1.data()};
        int32_t allocations = 0;
        {
            const ZeAllocationCount count;
            // 40 blocks of 256 samples: more than two frames of 4096.
            for (int32_t block = 0; block < 40; ++block)
                rig.plugin->ProcessBlock(inputs, outputs, kBlock, ZeAudioTimeInfo());
            allocations = count.Count();
        }
        EXPECT_EQ(allocations, 0);
    }
}

TEST(ZeLFOTest, AFreshEnvelopeRunStartsAsAResetOneAtFadeZero)
{
    // The record an editor builds its preview with, and a voice before its first reset: before every
    // stage, no release countdown, release scale 1, and a tremolo that will fade in.
    const ZeADSRVoice fresh{};
    EXPECT_EQ(fresh.position, -1e50);
    EXPECT_EQ(fresh.countdown, 1e50);
    EXPECT_EQ(fresh.releaseScale, 1.0);
    EXPECT_EQ(fresh.tremoloPhase, 0.0);
    EXPECT_EQ(fresh.tremoloFade, 0.0);
    EXPECT_TRUE(fresh.tremoloFadingIn);
    EXPECT_FALSE(fresh.inRelease || fresh.releasePending || fresh.finished);
    ZeADSRVoice reset;
    reset.Reset();
    EXPECT_EQ(reset.tremoloFadingIn, fresh.tremoloFadingIn);
}

TEST(ZeLFOTest, AnEnvelopeRunResetGoesBackBeforeItsFirstStageAndKeepsTheTremoloFadeDirection)
{
    // The tremolo fades in again after a reset unless it had faded in at least half way.
    struct Case
    {
        const char* name;
        double fade;
        bool fadingIn;
    };
    const Case cases[] = {{"fade 0.2", 0.2, true}, {"fade 0.5", 0.5, false}, {"fade 0.9", 0.9, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeADSRVoice run;
        run.decayEnd = 480.0;
        run.tremoloFade = c.fade;
        run.position = 120.0;
        run.countdown = 64.0;
        run.releaseScale = 3.0;
        run.tremoloPhase = 0.25;
        run.inRelease = run.releasePending = run.finished = true;
        run.Reset();
        EXPECT_EQ(run.tremoloFadingIn, c.fadingIn);
        EXPECT_FALSE(run.inRelease || run.releasePending || run.finished);
        EXPECT_EQ(run.position, -1e50);
        EXPECT_EQ(run.countdown, 1e50);
        EXPECT_EQ(run.releaseScale, 1.0);
        EXPECT_EQ(run.tremoloPhase, 0.0);
        EXPECT_EQ(run.tremoloFade, 0.0);
        EXPECT_EQ(run.decayEnd, 480.0);
    }
}

namespace
{
// A 100 Hz tone at half scale.
float LowTone(int64_t i)
{
    return static_cast<float>(0.5 * std::sin(2.0 * 3.141592653589793 * 100.0 * i / kRate));
}

// What eight blocks of a constant input allocate.
int32_t SteadyBlockAllocations(ModulatedGain& rig)
{
    std::vector<float> in(kBlock, 0.25f), out0(kBlock), out1(kBlock);
    float* inputs[4] = {in.data(), in.data(), in.data(), in.data()};
    float* outputs[2] = {out0.data(), out1.data()};
    const ZeAllocationCount count;
    for (int32_t block = 0; block < 8; ++block)
        rig.plugin->ProcessBlock(inputs, outputs, kBlock, ZeAudioTimeInfo());
    return count.Count();
}
} // namespace

TEST(ZeLFOTest, TheFollowerHearsOnlyItsBandThroughTheDetectorItMakesOnce)
{
    double positions[2] = {0.0, 0.0};
    for (int32_t banded = 0; banded < 2; ++banded)
    {
        SCOPED_TRACE(banded ? "band from 4 kHz" : "whole band");
        ModulatedGain rig;
        ZeLFO& lfo = rig.Lfo();
        lfo.Mode = static_cast<int32_t>(ZeModulatorKind::Envelope);
        if (banded)
            lfo.m_follower.BandpassMin.SetValue(4000.0);
        ZeModulatorDetectors& detectors = lfo.EnsureLevelDetector();
        EXPECT_EQ(&lfo.EnsureLevelDetector(), &detectors) << "an existing detector is kept";
        EXPECT_EQ(detectors.IsBandpassActive(), banded == 1);
        int64_t position = 0;
        for (int32_t block = 0; block < 40; ++block)
            ModulatorBlock(rig, position, LowTone);
        positions[banded] = GainPosition(rig);
        if (banded)
        {
            EXPECT_EQ(SteadyBlockAllocations(rig), 0) << "the band-pass allocates nothing per block";
        }
    }
    // 100 Hz is 5 octaves below a 4 kHz high-pass of 12 dB per octave: about 60 dB down.
    EXPECT_GT(positions[0], 0.7);
    EXPECT_LT(positions[1], positions[0] - 0.5);
}

TEST(ZeLFOTest, TheAudioTriggerHearsOnlyTheEnvelopesBand)
{
    double positions[2] = {0.0, 0.0};
    for (int32_t banded = 0; banded < 2; ++banded)
    {
        SCOPED_TRACE(banded ? "band from 4 kHz" : "whole band");
        ModulatedGain rig;
        ZeLFO& lfo = rig.Lfo();
        lfo.Mode = static_cast<int32_t>(ZeModulatorKind::MIDIEnvelope);
        lfo.m_envelope.AudioTrigger = 1;
        // The follower's band is not the envelope's.
        lfo.m_follower.BandpassMin.SetValue(banded ? 20.0 : 4000.0);
        if (banded)
            lfo.m_envelope.BandpassMin.SetValue(4000.0);
        EXPECT_EQ(lfo.EnsureLevelDetector().IsBandpassActive(), banded == 1);
        int64_t position = 0;
        for (int32_t block = 0; block < 12; ++block)
            ModulatorBlock(rig, position, LowTone);
        positions[banded] = GainPosition(rig);
        EXPECT_EQ(SteadyBlockAllocations(rig), 0) << "the envelope's band-pass allocates nothing per block";
    }
    // A loud 100 Hz tone opens the gate of the whole band; 60 dB down below a 4 kHz high-pass it
    // stays under the -40 dB threshold.
    EXPECT_GT(positions[0], 0.5);
    EXPECT_EQ(positions[1], 0.0);
}

TEST(ZeLFOTest, TheEnvelopesBandParametersAreHostParametersStoredWithTheAudioRows)
{
    ModulatedGain rig;
    for (const char* name : {"Bandpass min", "Bandpass max", "Bandpass Q"})
    {
        SCOPED_TRACE(name);
        const int32_t index =
            rig.plugin->FindParameterByID(ZeString::FromUTF8(std::string("Modulators - Mod 1 - Envelope - ") + name));
        ASSERT_GE(index, 0);
        EXPECT_EQ(rig.plugin->GetRecord(index)->parameter->GetOrderValue(), 90000);
    }
    using Envelope = ZeLFO::Envelope;
    struct Case
    {
        const char* key;
        ZeDoubleParameter& (*get)(Envelope&);
        double stored; ///< NaN: not in the record
        double value;
    } cases[] = {
        {"BandPassMin", [](Envelope& e) -> ZeDoubleParameter& { return e.BandpassMin; }, std::log10(4000.0), 4000.0},
        {"BandPassMin", [](Envelope& e) -> ZeDoubleParameter& { return e.BandpassMin; }, NAN, 20.0},
        {"BandPassMax", [](Envelope& e) -> ZeDoubleParameter& { return e.BandpassMax; }, std::log10(19999.0), 19999.0},
        {"BandPassMax", [](Envelope& e) -> ZeDoubleParameter& { return e.BandpassMax; }, std::log10(20000.0), 20000.0},
        {"BandPassQ", [](Envelope& e) -> ZeDoubleParameter& { return e.BandpassQ; }, 2.5, 2.5},
        {"BandPassQ", [](Envelope& e) -> ZeDoubleParameter& { return e.BandpassQ; }, 99.0, 10.0},
    };
    ZeLFO& lfo = rig.Lfo();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        lfo.m_envelope.BandpassMin.SetValue(500.0);
        lfo.m_envelope.BandpassMax.SetValue(5000.0);
        lfo.m_envelope.BandpassQ.SetValue(3.0);
        ZeXMLElement element(ZeString("LFO0"));
        element.SetAttribute(ZeHashedString("Mode"), ZeVariant(ZeString("MIDI Envelope")));
        ZeXMLElement* audio = element.AddSubItem(ZeString("AudioEnvelope"));
        if (!std::isnan(c.stored))
            audio->SetAttribute(ZeHashedString(ZeString::FromUTF8(c.key)), ZeVariant(c.stored));
        ZeStoreContext load{0, &element};
        lfo.Store(load);
        ASSERT_EQ(lfo.Mode, static_cast<int32_t>(ZeModulatorKind::MIDIEnvelope));
        ZeDoubleParameter& p = c.get(lfo.m_envelope);
        EXPECT_NEAR(p.GetValue(), c.value, 1e-9);

        ZeXMLElement saved(ZeString("LFO0"));
        ZeStoreContext save{ZeStoreContext::kSaving, &saved};
        lfo.Store(save);
        ZeXMLElement* again = saved.FindSubItem(ZeString("AudioEnvelope"));
        ASSERT_NE(again, nullptr);
        const bool written = again->HasAttribute(ZeHashedString(ZeString::FromUTF8(c.key)));
        EXPECT_EQ(written, std::fabs(c.value - p.GetDefault()) >= 1e-10);
    }
    // A state of another kind puts the envelope's band back to its defaults.
    lfo.m_envelope.BandpassMin.SetValue(500.0);
    lfo.m_envelope.BandpassQ.SetValue(3.0);
    ZeXMLElement other(ZeString("LFO0"));
    other.SetAttribute(ZeHashedString("Mode"), ZeVariant(ZeString("Normal")));
    ZeStoreContext load{0, &other};
    lfo.Store(load);
    EXPECT_EQ(lfo.m_envelope.BandpassMin.GetValue(), 20.0);
    EXPECT_EQ(lfo.m_envelope.BandpassQ.GetValue(), 0.7071067811865476);

    // Without audio input the rows are neither host parameters nor set up.
    auto* sine = new ZeSineTestPlugin();
    ZeTestHost host(sine, kRate);
    sine->CreateModulators(1);
    sine->Setup();
    EXPECT_LT(sine->FindParameterByID(ZeString("Modulators - Mod 1 - Envelope - Bandpass min")), 0);
    EXPECT_TRUE(ZePluginModulation(*sine).GetModulator(0)->m_envelope.BandpassMin.GetNameText().IsEmpty());
}

TEST(ZeLFOTest, TheFollowersDelayHandsTheDetectedLevelOnThatManySamplesLater)
{
    ZeLevelDetectorSettings settings;
    settings.sampleRate = kRate;
    settings.attack = 0.002;
    settings.release = 0.05;
    ZeModulatorDetectors plain;
    ZeModulatorDetectors delayed;
    plain.ConfigureLevel(settings);
    delayed.ConfigureLevel(settings);
    delayed.ConfigureDelay(100);
    EXPECT_EQ(delayed.GetDelay(), 100);
    // Blocks of 64: silence, then a tone; the delayed level at the end of each block is the plain
    // level 100 samples earlier.
    std::vector<double> plainLevels;
    std::vector<float> samples(64);
    float* channels[1] = {samples.data()};
    for (int32_t block = 0; block < 12; ++block)
    {
        for (int32_t i = 0; i < 64; ++i)
            samples[static_cast<size_t>(i)] = block < 2 ? 0.0f : 0.5f;
        // One sample at a time for the plain detector, so that every level is seen.
        for (int32_t i = 0; i < 64; ++i)
        {
            float* one[1] = {samples.data() + i};
            plainLevels.push_back(plain.DetectLevel(one, 1, 1, false, 0.0, nullptr));
        }
        const double level = delayed.DetectLevel(channels, 64, 1, false, 0.0, nullptr);
        const int32_t end = (block + 1) * 64 - 1;
        const double expected = end >= 100 ? plainLevels[static_cast<size_t>(end - 100)] : 0.0;
        EXPECT_NEAR(level, expected, 1e-6) << block;
    }
    EXPECT_GT(plainLevels.back(), 0.01);
    delayed.ConfigureDelay(0);
    EXPECT_EQ(delayed.GetDelay(), 0);
}

TEST(ZeLFOTest, InputModulationBlendsThePitchAndTransientMeasuresIntoTheLevelBlock)
{
    ZeLevelDetectorSettings settings;
    settings.sampleRate = kRate;
    ZeModulatorDetectors detectors;
    detectors.ConfigureLevel(settings);
    struct Case
    {
        const char* name;
        double pitchAmount;
        double pitch;
        float level;
        bool transient;
        float expected;
    };
    // The pitch value is squared first; amounts between 0 and 1 take a weighted geometric mean.
    const Case cases[] = {
        {"off", 0.0, 0.5, 0.01f, false, 0.01f},
        {"pitch whole", 1.0, 0.5, 0.01f, false, 0.25f},
        {"pitch half", 0.5, 0.5, 0.01f, false, 0.05f},
        {"pitch floor", 0.5, 0.0, 0.01f, false, 0.001f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeInputModulation modulation;
        modulation.pitchAmount = c.pitchAmount;
        modulation.pitch = c.pitch;
        float block[3] = {c.level, c.level, c.level};
        EXPECT_EQ(detectors.ApplyInputModulation(block, 3, modulation), c.transient);
        for (const float v : block)
            EXPECT_NEAR(v, c.expected, 1e-6);
    }

    // Transients: an onset out of silence measures 1 (the cap), weighted by the input in the
    // "Enhanced" modes; a steady level measures nothing once the windows hold it; a fall counts
    // for the symmetric modes only (heard 10 ms into it: one sample moves 0.05 s windows too little).
    const auto run = [&](int32_t mode, float from, float to, int32_t steps = 1)
    {
        ZeModulatorDetectors fresh;
        fresh.ConfigureLevel(settings);
        ZeInputModulation modulation;
        modulation.transientAmount = 1.0;
        modulation.transientMode = mode;
        std::vector<float> block(6000, from); // longer than both windows in a row (2 x 0.05 s)
        EXPECT_TRUE(fresh.ApplyInputModulation(block.data(), static_cast<int32_t>(block.size()), modulation));
        const float steady = block.back();
        std::vector<float> step(static_cast<size_t>(steps), to);
        fresh.ApplyInputModulation(step.data(), steps, modulation);
        return std::pair<float, float>(steady, step.back());
    };
    const int32_t tenMs = static_cast<int32_t>(0.01 * kRate);
    EXPECT_FLOAT_EQ(run(1, 0.0f, 0.25f).second, 1.0f) << "Basic: an onset";
    EXPECT_FLOAT_EQ(run(0, 0.0f, 0.25f).second, 0.25f) << "Enhanced: weighted by the input";
    EXPECT_FLOAT_EQ(run(1, 0.25f, 0.25f).first, 1e-4f) << "a steady level rests on the floor";
    EXPECT_GT(run(1, 0.25f, 0.0f, tenMs).second, 1e-3f) << "Basic hears a fall";
    EXPECT_FLOAT_EQ(run(3, 0.25f, 0.0f, tenMs).second, 1e-4f) << "attack only does not";
    EXPECT_FLOAT_EQ(run(2, 0.0f, 0.25f).second, 0.25f) << "Enhanced (attack only): an onset";

    // Through the level detector, which reads its block as power and gives a root: the whole pitch
    // amount makes the level the pitch value itself, and a transient block is squared after the
    // envelope stage, so that it comes out on the scale it went in.
    std::vector<float> samples(2048, 0.1f);
    float* channels[1] = {samples.data()};
    ZeInputModulation pitch;
    pitch.pitchAmount = 1.0;
    pitch.pitch = 0.5;
    EXPECT_NEAR(detectors.DetectLevel(channels, 2048, 1, false, 0.0, nullptr, &pitch), 0.5, 1e-4);
    // Half the transient measure of a steady power of 0.01: sqrt(0.01 x 1e-4) once the onset has
    // passed.
    ZeModulatorDetectors transient;
    transient.ConfigureLevel(settings);
    ZeInputModulation steady;
    steady.transientAmount = 0.5;
    steady.transientMode = 1;
    double level = 0.0;
    for (int32_t block = 0; block < 10; ++block)
        level = transient.DetectLevel(channels, 2048, 1, false, 0.0, nullptr, &steady);
    EXPECT_NEAR(level, 1e-3, 1e-5);
}

// The transient measure compares two 0.05 s windows: after a step the measure stays above the
// floor until the longer window holds only the new level, and rests on the floor from then on.
TEST(ZeLFOTest, TheTransientMeasureSettlesAfterItsWindowTime)
{
    ZeLevelDetectorSettings settings;
    settings.sampleRate = kRate;
    struct Case
    {
        const char* name;
        double seconds;
        bool settled;
    };
    const Case cases[] = {{"0.02 s after the step", 0.02, false},
                          {"0.045 s after the step", 0.045, false},
                          {"0.11 s after the step", 0.11, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeModulatorDetectors detectors;
        detectors.ConfigureLevel(settings);
        ZeInputModulation modulation;
        modulation.transientAmount = 1.0;
        modulation.transientMode = 1;
        std::vector<float> block(static_cast<size_t>(c.seconds * kRate), 0.25f);
        detectors.ApplyInputModulation(block.data(), static_cast<int32_t>(block.size()), modulation);
        if (c.settled)
            EXPECT_FLOAT_EQ(block.back(), 1e-4f);
        else
            EXPECT_GT(block.back(), 1e-3f);
    }
}

TEST(ZeLFOTest, TheLevelKindsFollowThePitchOfTheInputThroughPitchModulation)
{
    // The follower with the whole "Pitch modulation" hears the linear pitch position (here
    // 20 Hz .. 20 kHz) instead of the level, so a higher tone gives a higher level.
    const auto followed = [](double frequency)
    {
        ModulatedGain rig;
        ZeLFO& lfo = rig.Lfo();
        lfo.Mode = static_cast<int32_t>(ZeModulatorKind::Envelope);
        lfo.PitchModulation.SetValue(1.0);
        lfo.m_follower.LevelMin.SetValue(-60.0);
        lfo.m_follower.LevelMax.SetValue(0.0);
        rig.plugin->ProcessUpdate();
        int64_t position = 0;
        const auto sine = [frequency](int64_t i)
        { return static_cast<float>(0.5 * std::sin(2.0 * 3.141592653589793 * frequency * i / kRate)); };
        for (int32_t block = 0; block < 200; ++block)
            ModulatorBlock(rig, position, sine);
        return lfo.m_pitch.LastValue;
    };
    const double expected = (440.0 - 20.0) * 0.9999 / (20000.0 - 20.0) + 0.0001;
    EXPECT_NEAR(followed(440.0), expected, 2e-4) << "the linear pitch position";
    EXPECT_GT(followed(880.0), followed(440.0));
}

TEST(ZeLFOTest, AutoTunePullsTheDetectedPitchOntoTheNearestNote)
{
    // 226 Hz lies a little under half a semitone above A3 (220 Hz): at full speed and depth the
    // pitch kind reports 220 Hz once the note has held; without auto-tune it reports 226 Hz.
    const auto position = [](bool autoTune)
    {
        ModulatedGain rig;
        ZeLFO& lfo = rig.Lfo();
        lfo.Mode = static_cast<int32_t>(ZeModulatorKind::Pitch);
        lfo.m_pitch.AutoTuneEnable = autoTune;
        lfo.m_pitch.AutoTuneSpeed.SetValue(1.0);
        lfo.m_pitch.AutoTuneDepth.SetValue(1.0);
        rig.plugin->ProcessUpdate();
        int64_t at = 0;
        const auto sine = [](int64_t i)
        { return static_cast<float>(0.5 * std::sin(2.0 * 3.141592653589793 * 226.0 * i / kRate)); };
        for (int32_t block = 0; block < 200; ++block)
            ModulatorBlock(rig, at, sine);
        return GainPosition(rig);
    };
    const auto expected = [](double hz) { return (std::log10(hz) - 1.3010299956639813) / 3.0; };
    EXPECT_NEAR(position(false), expected(226.0), 0.002);
    EXPECT_NEAR(position(true), expected(220.0), 0.0005);
}

TEST(ZeLFOTest, PreparingAgainStartsThePitchDetectionOver)
{
    ModulatedGain rig;
    ZeLFO& lfo = rig.Lfo();
    lfo.Mode = static_cast<int32_t>(ZeModulatorKind::Pitch);
    rig.plugin->ProcessUpdate();
    int64_t position = 0;
    const auto sine = [](int64_t i)
    { return static_cast<float>(0.5 * std::sin(2.0 * 3.141592653589793 * 220.0 * i / kRate)); };
    for (int32_t block = 0; block < 200; ++block)
        ModulatorBlock(rig, position, sine);
    EXPECT_GT(std::fabs(GainPosition(rig) - 0.5), 0.1) << "a pitch is followed";
    // The same settings: the detector is kept, but its last frequency is gone with its frames, so
    // a silent block gives the cleared output 0 (the middle of the link's interval).
    rig.plugin->Setup();
    ModulatorBlock(rig, position, [](int64_t) { return 0.0f; });
    EXPECT_NEAR(GainPosition(rig), 0.5, 1e-9);
}

namespace
{
// The first modulator as the triggered envelope on the "Trigger" switch, its level straight on the
// gain's position (no projection).
ZeLFO& TriggeredEnvelope(ModulatedGain& rig)
{
    ZeLFO& lfo = rig.Lfo();
    lfo.Mode = static_cast<int32_t>(ZeModulatorKind::MIDIEnvelope);
    lfo.m_envelope.AudioTrigger = 0;
    lfo.m_envelope.Project = false;
    return lfo;
}

double RunBlocks(ModulatedGain& rig, int32_t blocks)
{
    for (int32_t b = 0; b < blocks; ++b)
        rig.Block(ZeAudioTimeInfo());
    return rig.plugin->gain.GetNormalisedValue();
}

ZeXMLElement* AddEnvelopeElement(ZeXMLElement& element, std::initializer_list<std::pair<const char*, const char*>> keys)
{
    element.SetAttribute(ZeHashedString("Mode"), ZeVariant(ZeString("MIDI Envelope")));
    ZeXMLElement* midi = element.AddSubItem(ZeString("MIDIEnvelope"));
    for (const auto& [key, value] : keys)
        midi->SetAttribute(ZeHashedString(ZeString::FromUTF8(key)), ZeVariant(ZeString::FromUTF8(value)));
    return midi;
}
} // namespace

TEST(ZeLFOTest, TheTriggeredEnvelopeRunsTheEnvelopeGeneratorsStages)
{
    // Blocks of 256 samples at 48 kHz: 5.33 ms each.
    {
        SCOPED_TRACE("a new modulator: 20 ms attack to full level, held, 200 ms release");
        ModulatedGain rig;
        ZeLFO& lfo = TriggeredEnvelope(rig);
        const ZeADSRSettings& s = lfo.m_envelope.adsr.settings;
        EXPECT_DOUBLE_EQ(s.Attack, 0.02);
        EXPECT_DOUBLE_EQ(s.Release, 0.2);
        EXPECT_DOUBLE_EQ(s.Sustain, 1.0);
        EXPECT_FALSE(lfo.m_envelope.adsr.immediateRelease);
        EXPECT_DOUBLE_EQ(RunBlocks(rig, 3), 0.0) << "silent before the trigger";
        lfo.m_envelope.Trigger.SetOn(true);
        EXPECT_NEAR(RunBlocks(rig, 1), 256.0 / 960.0, 0.02) << "a linear attack, one block in";
        EXPECT_NEAR(RunBlocks(rig, 9), 1.0, 1e-9) << "held at full level";
        lfo.m_envelope.Trigger.SetOn(false);
        const double releasing = RunBlocks(rig, 2);
        EXPECT_GT(releasing, 0.85);
        EXPECT_LT(releasing, 1.0);
        EXPECT_NEAR(RunBlocks(rig, 40), 0.0, 1e-9) << "released within 200 ms";
    }
    {
        SCOPED_TRACE("a sustain level of a half");
        ModulatedGain rig;
        ZeLFO& lfo = TriggeredEnvelope(rig);
        ZeADSR& adsr = lfo.m_envelope.adsr;
        adsr.settings.Decay = 0.02;
        adsr.settings.Sustain = 0.5;
        adsr.dirty = true; // as the generator's parameters and its loading mark it
        lfo.m_envelope.Trigger.SetOn(true);
        EXPECT_GT(RunBlocks(rig, 4), 0.5) << "over the decay";
        EXPECT_NEAR(RunBlocks(rig, 16), 0.5, 1e-6) << "the level decays to the sustain";
    }
    for (const bool percussive : {false, true})
    {
        SCOPED_TRACE(percussive ? "a percussive stop releases at once" : "a stop waits for the attack to finish");
        ModulatedGain rig;
        ZeLFO& lfo = TriggeredEnvelope(rig);
        ZeADSR& adsr = lfo.m_envelope.adsr;
        adsr.settings.Attack = 0.1;
        adsr.immediateRelease = percussive;
        adsr.dirty = true;
        lfo.m_envelope.Trigger.SetOn(true);
        const double started = RunBlocks(rig, 2);
        lfo.m_envelope.Trigger.SetOn(false);
        const double after = RunBlocks(rig, 4);
        if (percussive)
            EXPECT_LT(after, started);
        else
            EXPECT_GT(after, started);
    }
}

TEST(ZeLFOTest, StartActionsRestartOrContinueTheEnvelopeFromItsLevel)
{
    // "Start" (1) continues from the level reached; "Start forced" (2) starts again from silence.
    for (const int32_t action : {1, 2})
    {
        SCOPED_TRACE(action);
        ModulatedGain rig;
        ZeLFO& lfo = TriggeredEnvelope(rig);
        lfo.m_envelope.ActionOn = action;
        lfo.m_envelope.adsr.settings.Attack = 0.1;
        lfo.m_envelope.adsr.immediateRelease = true;
        lfo.m_envelope.adsr.dirty = true;
        lfo.m_envelope.Trigger.SetOn(true);
        RunBlocks(rig, 8);
        lfo.m_envelope.Trigger.SetOn(false);
        const double released = RunBlocks(rig, 2);
        lfo.m_envelope.Trigger.SetOn(true);
        const double again = RunBlocks(rig, 1);
        if (action == 1)
            EXPECT_GT(again, released) << "the attack goes on from the released level";
        else
            EXPECT_LT(again, 0.1) << "one block of the attack from silence";
    }
}

TEST(ZeLFOTest, TheTriggeredEnvelopeAllocatesNothingAndOnlyTriesTheGeneratorsLock)
{
    ModulatedGain rig;
    ZeLFO& lfo = TriggeredEnvelope(rig);
    lfo.m_envelope.adsr.settings.Sustain = 0.5;
    lfo.m_envelope.adsr.settings.Tremolo = 0.3;
    lfo.m_envelope.adsr.dirty = true;
    RunBlocks(rig, 1);
    const uint8_t noteOn[4] = {0x90, 60, 100, 0};
    const uint8_t noteOff[4] = {0x80, 60, 0, 0};
    std::vector<float> in(kBlock, 0.5f), out0(kBlock), out1(kBlock);
    float* inputs[4] = {in.data(), in.data(), in.data(), in.data()};
    float* outputs[2] = {out0.data(), out1.data()};
    int32_t allocations = 0;
    const auto blocks = [&](int32_t count)
    {
        for (int32_t b = 0; b < count; ++b)
        {
            const ZeAllocationCount counted;
            rig.plugin->ProcessBlock(inputs, outputs, kBlock, ZeAudioTimeInfo());
            allocations += counted.Count();
        }
    };
    // Notes, the switch and every start and stop action through the plug-in's blocks.
    for (const int32_t action : {0, 1, 2, 3})
    {
        lfo.m_envelope.ActionOn = action;
        lfo.m_envelope.Trigger.SetOn(true);
        blocks(3);
        lfo.m_envelope.Trigger.SetOn(false);
        blocks(3);
        rig.plugin->ScheduleMIDIEvent(0, noteOn);
        blocks(3);
        rig.plugin->ScheduleMIDIEvent(0, noteOff);
        blocks(3);
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(rig.plugin->gain.GetNormalisedValue(), 0.0) << "the last note's release still sounds";

    // The generator's lock held by another thread (an edit of it): a block neither waits nor
    // allocates, and leaves the rebuild of a changed generator to a later block.
    lfo.m_envelope.adsr.settings.Sustain = 0.25;
    lfo.m_envelope.adsr.dirty = true;
    ASSERT_NE(lfo.m_envelope.adsr.lock, nullptr);
    {
        ZeLockHeldElsewhere editor(*lfo.m_envelope.adsr.lock);
        {
            const ZeAudioThreadScope audioThread;
            const ZeAllocationCount count;
            lfo.m_envelope.Trigger.SetOn(true);
            EXPECT_NO_THROW(lfo.ProcessBlock(nullptr, kBlock, 0));
            lfo.m_envelope.Trigger.SetOn(false);
            EXPECT_NO_THROW(lfo.ProcessBlock(nullptr, kBlock, 0));
            EXPECT_EQ(count.Count(), 0);
        }
        EXPECT_TRUE(lfo.m_envelope.adsr.dirty) << "the rebuild waits";
        EXPECT_FALSE(editor.Finish()) << "the block did not wait for the lock";
    }
    allocations = 0;
    blocks(1);
    EXPECT_FALSE(lfo.m_envelope.adsr.dirty) << "the next block rebuilds";
    EXPECT_EQ(allocations, 0) << "the rebuild reuses the generator's room";
}

TEST(ZeLFOTest, ABlockMeetingAGUISideEnvelopeRebuildPassesThroughInsteadOfWaiting)
{
    // The envelope generator's lock is the plug-in's change lock: a rebuild on the GUI side holds the
    // plug-in lock before the process lock, so a whole block meeting it skips at its try of the
    // plug-in lock and copies its input through instead of waiting for the process lock.
    ModulatedGain rig;
    ZeLFO& lfo = TriggeredEnvelope(rig);
    ASSERT_NE(lfo.m_envelope.adsr.lock, nullptr);
    for (auto& channel : rig.host.inputs)
        channel.assign(kBlock, 0.5f);
    rig.host.Process(kBlock);
    const int32_t before = rig.plugin->calls;
    {
        ZeLockHeldElsewhere rebuild(*lfo.m_envelope.adsr.lock);
        rig.host.Process(kBlock);
        EXPECT_FALSE(rebuild.Finish()) << "the block waited for the rebuild";
    }
    EXPECT_EQ(rig.plugin->calls, before) << "passed through, not processed";
    rig.host.Process(kBlock);
    EXPECT_GT(rig.plugin->calls, before) << "processed again once the rebuild is over";
}

TEST(ZeLFOTest, TheEnvelopeGeneratorIsStoredFirstInMIDIEnvelope)
{
    ModulatedGain rig;
    ZeLFO& lfo = TriggeredEnvelope(rig);
    ZeADSR& adsr = lfo.m_envelope.adsr;
    adsr.settings.Attack = 0.3;
    adsr.settings.Decay = 0.4;
    adsr.settings.Sustain = 0.25;
    adsr.settings.Release = 2.5;
    adsr.immediateRelease = true;
    lfo.m_envelope.ActionOff = 5;
    lfo.m_envelope.MIDINoteMax = 100;
    ZeXMLElement element(ZeString("LFO0"));
    ZeStoreContext save{ZeStoreContext::kSaving, &element};
    lfo.Store(save);
    ZeXMLElement* midi = element.FindSubItem(ZeString("MIDIEnvelope"));
    ASSERT_NE(midi, nullptr);
    for (const char* key : {"Attack", "Decay", "Sustain", "Release", "ActionOn", "ActionOff", "MIDINoteMax"})
        EXPECT_TRUE(midi->HasAttribute(ZeHashedString(ZeString::FromUTF8(key)))) << key;
    EXPECT_FALSE(midi->HasAttribute(ZeHashedString("ImmediateRelease"))) << "the generator's default";
    EXPECT_FALSE(midi->HasAttribute(ZeHashedString("MIDIChannel"))) << "the modulator's default";

    ZeLFO& other = rig.Lfo(1);
    ZeStoreContext load{0, &element};
    other.Store(load);
    const ZeADSRSettings& s = other.m_envelope.adsr.settings;
    EXPECT_DOUBLE_EQ(s.Attack, 0.3);
    EXPECT_DOUBLE_EQ(s.Decay, 0.4);
    EXPECT_DOUBLE_EQ(s.Sustain, 0.25);
    EXPECT_DOUBLE_EQ(s.Release, 2.5);
    EXPECT_TRUE(other.m_envelope.adsr.immediateRelease);
    EXPECT_EQ(other.m_envelope.ActionOff, 5);
    EXPECT_EQ(other.m_envelope.MIDINoteMax, 100);
    EXPECT_DOUBLE_EQ(other.m_envelope.adsr.effective.Sustain, 0.25) << "loaded settings are current";

    // A state of another kind leaves the generator as it is.
    ZeXMLElement normal(ZeString("LFO1"));
    normal.SetAttribute(ZeHashedString("Mode"), ZeVariant(ZeString("Normal")));
    ZeStoreContext loadNormal{0, &normal};
    other.Store(loadNormal);
    EXPECT_DOUBLE_EQ(other.m_envelope.adsr.settings.Sustain, 0.25);
    EXPECT_EQ(other.m_envelope.MIDINoteMax, 100);
}

TEST(ZeLFOTest, AnEnvelopeStoredAsTwoLinearStagesLoadsIntoTheGeneratorUnchanged)
{
    // The form with "Attack" and "Release" (defaults 0.02 and 1.0) and no other generator key: a
    // linear attack to full level, held, released at once. The generator's own form is read as
    // the generator stores it, with its defaults for the missing keys.
    struct Case
    {
        const char* name;
        std::initializer_list<std::pair<const char*, const char*>> keys;
        double attack;
        double release;
        double sustain;
        bool immediate;
    };
    const Case cases[] = {
        {"linear, both times", {{"Attack", "0.5"}, {"Release", "3"}, {"ActionOn", "Start"}}, 0.5, 3.0, 1.0, true},
        {"linear, default times", {{"ActionOn", "Start single"}, {"ActionOff", "Stop single"}}, 0.02, 1.0, 1.0, true},
        {"linear, damaged time",
         {{"Attack", "-4"}, {"ActionOn", "Start single"}, {"MIDIChannel", "3"}},
         0.0,
         1.0,
         1.0,
         true},
        {"the generator's form",
         {{"Attack", "0.5"}, {"Sustain", "0.25"}, {"ActionOn", "Start single"}},
         0.5,
         0.05,
         0.25,
         true},
        {"the generator's form, not percussive",
         {{"Attack", "0.02"}, {"Release", "0.2"}, {"Sustain", "1"}, {"ImmediateRelease", "0"}, {"ActionOn", "Start"}},
         0.02,
         0.2,
         1.0,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ModulatedGain rig;
        ZeLFO& lfo = rig.Lfo();
        ZeXMLElement element(ZeString("LFO0"));
        AddEnvelopeElement(element, c.keys);
        ZeStoreContext load{0, &element};
        lfo.Store(load);
        ASSERT_EQ(lfo.Mode, 2);
        const ZeADSR& adsr = lfo.m_envelope.adsr;
        EXPECT_DOUBLE_EQ(adsr.settings.Attack, c.attack);
        EXPECT_DOUBLE_EQ(adsr.settings.Release, c.release);
        EXPECT_DOUBLE_EQ(adsr.settings.Sustain, c.sustain);
        EXPECT_EQ(adsr.immediateRelease, c.immediate);
        EXPECT_DOUBLE_EQ(adsr.effective.Sustain, c.sustain);

        // Saved again, the generator's form keeps the same envelope.
        ZeXMLElement again(ZeString("LFO0"));
        ZeStoreContext save{ZeStoreContext::kSaving, &again};
        lfo.Store(save);
        ZeLFO& other = rig.Lfo(1);
        ZeStoreContext reload{0, &again};
        other.Store(reload);
        EXPECT_DOUBLE_EQ(other.m_envelope.adsr.settings.Attack, c.attack);
        EXPECT_DOUBLE_EQ(other.m_envelope.adsr.settings.Release, c.release);
        EXPECT_DOUBLE_EQ(other.m_envelope.adsr.settings.Sustain, c.sustain);
        EXPECT_EQ(other.m_envelope.adsr.immediateRelease, c.immediate);
    }
}

namespace
{
/// The host ids of the plug-in's records, in host order.
std::vector<std::string> HostIDs(ZeAudioPlugin& plugin)
{
    std::vector<std::string> ids;
    for (int32_t i = 0; i < plugin.GetRecordCount(); ++i)
        ids.push_back(plugin.GetParameterID(i).ToUTF8());
    return ids;
}

int32_t IndexOf(ZeAudioPlugin& plugin, const char* id)
{
    return plugin.FindParameterIndex(ZeString::FromUTF8(id));
}

/// A gain plug-in of a V10 layout (every modulator setting automatable) with one modulator, set up
/// and awake: its input sounds, and one block has run.
struct V10Modulator
{
    V10Modulator()
        : host(plugin = MakePlugin())
    {
        plugin->CreateModulators(1);
        plugin->Setup();
        values.reserve(8);
        for (std::vector<float>& channel : host.inputs)
            channel.assign(64, 0.5f);
        host.Process(64);
        ZeGlobalEventQueue().Run();
    }
    static ZeGainTestPlugin* MakePlugin()
    {
        auto* made = new ZeGainTestPlugin();
        made->SetAutomationCompatibilityV10(true);
        made->SetParameterLayoutVersion(110000);
        return made;
    }
    ZeLFO& Lfo() { return *ZePluginModulation(*plugin).GetModulator(0); }
    /// One block of the values, with the allocations it made.
    int32_t CountedBlock()
    {
        const ZeAllocationCount count;
        host.Process(64, values);
        return count.Count();
    }

    ZeGainTestPlugin* plugin;
    ZeTestHost host;
    std::vector<ZeHostParameterValue> values;
};
} // namespace

TEST(ZeLFOTest, TheModulatorsSettingsAreHostParametersUnderTheirGroups)
{
    // The gain plug-in has audio input; the sine instrument has none, so it has no follower, no
    // pitch rows, no side-chain switch and no audio-trigger rows.
    for (const InputCase& c : kInputCases)
    {
        SCOPED_TRACE(c.name);
        ZeAudioPlugin* plugin = NewPluginFor(c);
        ZeTestHost host(plugin);
        const int32_t automatableBefore = plugin->GetParameterCount();
        const int32_t recordsBefore = plugin->GetRecordCount();
        const std::vector<std::string> idsBefore = HostIDs(*plugin);
        plugin->CreateModulators(2);
        ZeLFO& first = *ZePluginModulation(*plugin).GetModulator(0);
        ZeLFO& second = *ZePluginModulation(*plugin).GetModulator(1);
        const std::vector<std::string> ids = HostIDs(*plugin);

        struct Expected
        {
            const char* id;
            ZeParameter* parameter;
            bool audioOnly;
        };
        const Expected expected[] = {
            {"Modulators - Mod 1 - Enabled", &first.Enabled, false},
            {"Modulators - Mod 1 - Frequency", &first.Frequency, false},
            {"Modulators - Mod 1 - MIDI reset parameter", &first.MIDIResetParameter, false},
            {"Modulators - Mod 1 - Shape - Shape", &first.GetShapeParameters().GetShape(), false},
            {"Modulators - Mod 1 - Shape - Smoothness", &first.GetShapeParameters().GetSmoothness(), false},
            {"Modulators - Mod 1 - Side-chain", &first.SideChain, true},
            {"Modulators - Mod 1 - Pitch modulation", &first.PitchModulation, true},
            {"Modulators - Mod 1 - Follower - Attack", &first.m_follower.Attack, true},
            {"Modulators - Mod 1 - Follower - Bandpass Q", &first.m_follower.BandpassQ, true},
            {"Modulators - Mod 1 - Envelope - LFO modulation", &first.m_envelope.LFOModulation, false},
            {"Modulators - Mod 1 - Envelope - Trigger", &first.m_envelope.Trigger, false},
            {"Modulators - Mod 1 - Envelope - Threshold on", &first.m_envelope.ThresholdOn, true},
            {"Modulators - Mod 1 - Envelope - Attack", first.m_envelope.block.GetMember(ZeADSRParameters::Attack),
             false},
            {"Modulators - Mod 1 - Envelope - Tremolo rate",
             first.m_envelope.block.GetMember(ZeADSRParameters::TremoloRate), false},
            {"Modulators - Mod 1 - Randomizer - Smoothness", &first.m_random.Smoothness, false},
            {"Modulators - Mod 1 - Pitch - Shift cents", &first.m_pitch.ShiftCents, true},
            {"Modulators - Mod 1 - Pitch - FFT size", &first.m_pitch.FFTSize, true},
            {"Modulators - Mod 2 - Enabled", &second.Enabled, false},
            {"Modulators - Mod 2 - Randomizer - Phase", &second.m_random.Phase, false},
        };
        for (const Expected& e : expected)
        {
            SCOPED_TRACE(e.id);
            ASSERT_NE(e.parameter, nullptr);
            const int32_t index = IndexOf(*plugin, e.id);
            if (e.audioOnly && !c.audio)
            {
                EXPECT_LT(index, 0);
                EXPECT_LT(plugin->FindParameterObject(e.parameter), 0);
                continue;
            }
            ASSERT_GE(index, 0);
            EXPECT_EQ(plugin->GetRecord(index)->parameter, e.parameter);
        }
        // No id is given twice, and the plug-in's own parameters keep their places and ids.
        std::vector<std::string> sorted = ids;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
        EXPECT_GT(plugin->GetRecordCount(), recordsBefore + 40);
        // The host automates a modulator through its switch alone (outside the V10 layouts); the
        // switches come in bank order among the automatable parameters of order value 0, before
        // those of higher values (the preset triggers), and every former id stays in the list.
        EXPECT_EQ(plugin->GetParameterCount(), automatableBefore + 2);
        EXPECT_LT(second.Enabled.GetHostIndex(), plugin->GetParameterCount());
        EXPECT_EQ(second.Enabled.GetHostIndex(), first.Enabled.GetHostIndex() + 1);
        for (const std::string& id : idsBefore)
            EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
        if (c.audio)
        {
            EXPECT_EQ(static_cast<ZeGainTestPlugin*>(plugin)->gain.GetHostIndex(), 0);
        }
        EXPECT_GE(first.Frequency.GetHostIndex(), plugin->GetParameterCount());
        EXPECT_FALSE(first.Frequency.HasFlag(ZeParameterFlag::Automatable));
    }
}

TEST(ZeLFOTest, HostOrderValuesFollowTheMinimaTheBaseAndTheLegacyCount)
{
    // A plug-in whose older layout had one modulator: the second and third start at 90000.
    auto* plugin = new ZeGainTestPlugin();
    plugin->SetLegacyModulatorCount(1);
    ZeTestHost host(plugin);
    plugin->CreateModulators(3);
    struct Case
    {
        const char* id;
        int32_t order;
    };
    const Case cases[] = {
        {"Modulators - Mod 1 - Enabled", 0},
        {"Modulators - Mod 1 - Synchronization", 110000},
        {"Modulators - Mod 1 - MIDI reset parameter", 120000},
        {"Modulators - Mod 1 - Side-chain", 61},
        {"Modulators - Mod 1 - Follower - Hold", 62},
        {"Modulators - Mod 1 - Follower - Delay", 100300},
        {"Modulators - Mod 1 - Envelope - Trigger", 140000},
        {"Modulators - Mod 1 - Envelope - Detector Hold", 90000},
        {"Modulators - Mod 1 - Randomizer - Speed", 10},
        {"Modulators - Mod 1 - Pitch - Max recognized frequency", 54},
        {"Modulators - Mod 1 - Pitch - FFT size", 150000},
        {"Modulators - Mod 2 - Enabled", 90000},
        {"Modulators - Mod 2 - Randomizer - Speed", 90000},
        {"Modulators - Mod 2 - Envelope - Attack", 90000},
        {"Modulators - Mod 3 - Follower - Delay", 100300},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        const int32_t index = IndexOf(*plugin, c.id);
        ASSERT_GE(index, 0);
        EXPECT_EQ(plugin->GetRecord(index)->parameter->GetOrderValue(), c.order);
    }
    // The detection mode is not lowered by a base, and is not raised either.
    for (int32_t i = 0; i < 3; ++i)
    {
        ZeParameter& mode = ZePluginModulation(*plugin).GetModulator(i)->m_pitch.DetectionMode;
        ASSERT_GE(plugin->FindParameterObject(&mode), 0);
        EXPECT_EQ(mode.GetOrderValue(), 160500);
    }
    // The switches of the modulators beyond the legacy count come after every other host parameter.
    EXPECT_EQ(ZePluginModulation(*plugin).GetModulator(1)->Enabled.GetHostIndex(), plugin->GetParameterCount() - 2);
    EXPECT_EQ(ZePluginModulation(*plugin).GetModulator(2)->Enabled.GetHostIndex(), plugin->GetParameterCount() - 1);
    EXPECT_LT(ZePluginModulation(*plugin).GetModulator(0)->Enabled.GetHostIndex(),
              plugin->GetPresetPreviousParameter().GetHostIndex());

    // A rebuild of the list gives the same list.
    const std::vector<std::string> before = HostIDs(*plugin);
    plugin->RebuildParameterList();
    EXPECT_EQ(HostIDs(*plugin), before);
}

TEST(ZeLFOTest, OutsideTheCompatibilityModeTheCurrentLayoutHasNoPlaceholders)
{
    // The set-up pins the layout below 120000 while the mode is off; the envelope keeps its
    // tremolo members and no "Reserved" parameter joins the host list.
    auto* plugin = new ZeGainTestPlugin();
    plugin->SetAutomationCompatibilityV10(false);
    ZeTestHost host(plugin);
    ASSERT_LT(plugin->GetParameterLayoutVersion(), 120000);
    plugin->CreateModulators(1);
    EXPECT_GE(IndexOf(*plugin, "Modulators - Mod 1 - Envelope - Tremolo"), 0);
    for (int32_t i = 0; i < plugin->GetRecordCount(); ++i)
        EXPECT_EQ(plugin->GetParameterID(i).ToUTF8().find("Reserved"), std::string::npos) << i;
}

TEST(ZeLFOTest, OlderAutomationLayoutsAutomateEverySettingAndKeepTheirPlaceholders)
{
    struct Case
    {
        const char* name;
        int32_t layout;
        bool tremolo;
        const char* placeholder;
    };
    const Case cases[] = {
        {"before the tremolo members", 91000, false, "Modulators - Mod 1 - Envelope - Reserved"},
        {"before 120000", 110000, true, "Modulators - Mod 1 - Envelope - Reserved 20"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* plugin = new ZeGainTestPlugin();
        plugin->SetAutomationCompatibilityV10(true);
        plugin->SetParameterLayoutVersion(c.layout);
        ZeTestHost host(plugin);
        const int32_t automatableBefore = plugin->GetParameterCount();
        plugin->CreateModulators(1);
        ZeLFO& lfo = *ZePluginModulation(*plugin).GetModulator(0);
        // Every setting is automatable but the sync block's header, which is a group (the shape's
        // parameters follow their own rules), and the host faces of links 5 to 8, which came with
        // the 120000 layout: they sort at 120000 and are not automated in these older layouts.
        int32_t settings = 0;
        int32_t laterFaces = 0;
        for (int32_t i = 0; i < plugin->GetRecordCount(); ++i)
        {
            const std::string id = plugin->GetParameterID(i).ToUTF8();
            if (id.rfind("Modulators - ", 0) != 0 || id.rfind("Modulators - Mod 1 - Shape", 0) == 0 ||
                plugin->GetRecord(i)->parameter == &lfo.Sync.Header)
                continue;
            const ZeParameter* parameter = plugin->GetRecord(i)->parameter;
            const bool laterFace =
                id.rfind("Modulators - Mod 1 - Parameter ", 0) == 0 && id.size() > 31 && id[31] >= '5' && id[31] <= '8';
            if (laterFace)
            {
                ++laterFaces;
                EXPECT_FALSE(parameter->HasFlag(ZeParameterFlag::Automatable)) << id;
                EXPECT_EQ(parameter->GetOrderValue(), 120000) << id;
                EXPECT_GE(i, plugin->GetParameterCount()) << id << " sorts after the automatable parameters";
                continue;
            }
            ++settings;
            EXPECT_TRUE(parameter->HasFlag(ZeParameterFlag::Automatable)) << id;
        }
        EXPECT_EQ(laterFaces, 12) << "sets 5 to 8, three parameters each";
        EXPECT_GE(plugin->GetParameterCount(), automatableBefore + settings);
        EXPECT_LT(lfo.Frequency.GetHostIndex(), plugin->GetParameterCount());
        EXPECT_GE(IndexOf(*plugin, c.placeholder), 0);
        EXPECT_EQ(IndexOf(*plugin, "Modulators - Mod 1 - Envelope - Tremolo") >= 0, c.tremolo);
        // The links' host faces exist for these layouts: set 1 low, the others from 71 on.
        const int32_t value = IndexOf(*plugin, "Modulators - Mod 1 - Parameter 1 MaxValue");
        const int32_t later = IndexOf(*plugin, "Modulators - Mod 1 - Parameter 2 Value");
        ASSERT_GE(value, 0);
        ASSERT_GE(later, 0);
        EXPECT_EQ(plugin->GetRecord(value)->parameter->GetOrderValue(), 3);
        EXPECT_EQ(plugin->GetRecord(later)->parameter->GetOrderValue(), 71);
        EXPECT_EQ(lfo.Sync.Count.GetOrderValue(), 100200);
    }
}

TEST(ZeLFOTest, HostAutomationOfAModulatorReachesItInTheBlockWithoutLockOrAllocation)
{
    // Under the V10 layouts every setting is automatable; outside them the switch is.
    V10Modulator rig;
    ZeGainTestPlugin* plugin = rig.plugin;
    ZeLFO& lfo = rig.Lfo();
    ZeParameterLink* link = lfo.AddLink(plugin->FindParameterObject(&plugin->gain));
    link->m_rangeMode = 4;
    const int32_t enabled = lfo.Enabled.GetHostIndex();
    const int32_t frequency = lfo.Frequency.GetHostIndex();
    const int32_t attack = lfo.m_envelope.block.GetMember(ZeADSRParameters::Attack)->GetHostIndex();
    const int32_t speed = lfo.m_random.Speed.GetHostIndex();
    for (const int32_t index : {enabled, frequency, attack, speed})
    {
        ASSERT_GE(index, 0);
        ASSERT_LT(index, plugin->GetParameterCount());
    }

    for (int32_t pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass);
        const double x = 0.25 + 0.5 * pass;
        rig.values.clear();
        rig.values.push_back({0, enabled, 1.0});
        rig.values.push_back({0, frequency, x});
        rig.values.push_back({16, attack, x});
        rig.values.push_back({32, speed, 1.0 - x});
        const uint64_t entries = ZeGlobalEventLock::GetAudioThreadEntryCount();
        int32_t allocations = 0;
        {
            // The modulator's own lock is busy: the block neither waits for it nor loses a value.
            ZeLockHeldElsewhere held(lfo.GetLock());
            allocations = rig.CountedBlock();
            EXPECT_FALSE(held.Finish()) << "the block waited for the modulator's lock";
        }
        EXPECT_EQ(allocations, 0);
        EXPECT_EQ(ZeGlobalEventLock::GetAudioThreadEntryCount(), entries);
        EXPECT_TRUE(lfo.Enabled.IsOn());
        EXPECT_NEAR(lfo.Frequency.GetNormalisedValue(), x, 1e-9);
        EXPECT_NEAR(lfo.m_envelope.block.GetMember(ZeADSRParameters::Attack)->GetNormalisedValue(), x, 1e-9);
        EXPECT_NEAR(lfo.m_random.Speed.GetNormalisedValue(), 1.0 - x, 1e-9);
        // The envelope's member edits the generator's own value.
        EXPECT_DOUBLE_EQ(lfo.m_envelope.adsr.settings.Attack,
                         lfo.m_envelope.block.GetMember(ZeADSRParameters::Attack)->GetValue());
        // Once the GUI side has seen the switch, the next block runs at the automated rate.
        ZeGlobalEventQueue().Run();
        rig.host.Process(64);
        EXPECT_NEAR(lfo.GetIncrement(), lfo.Frequency.GetValue() / 48000.0, 1e-12);
    }
}

TEST(ZeLFOTest, AHostMovedShapeRebuildsTheOscillatorOnTheGuiSide)
{
    V10Modulator rig;
    ZeLFO& lfo = rig.Lfo();
    const int32_t shape = IndexOf(*rig.plugin, "Modulators - Mod 1 - Shape - Shape");
    ASSERT_GE(shape, 0);
    ASSERT_LT(shape, rig.plugin->GetParameterCount());
    EXPECT_EQ(rig.plugin->GetRecord(shape)->parameter->GetOrderValue(), 5);
    const std::vector<float> before(lfo.GetGenerator().GetTable(), lfo.GetGenerator().GetTable() + 8192);
    rig.values.push_back({0, shape, 0.5});
    EXPECT_EQ(rig.CountedBlock(), 0);
    EXPECT_DOUBLE_EQ(lfo.GetGenerator().edited.value, 7.5) << "taken in the block";
    EXPECT_TRUE(std::equal(before.begin(), before.end(), lfo.GetGenerator().GetTable()))
        << "the table is rebuilt on the GUI side, never in the block";
    ZeGlobalEventQueue().Run();
    rig.plugin->ProcessUpdate();
    EXPECT_DOUBLE_EQ(lfo.GetGenerator().active.value, 7.5);
    EXPECT_FALSE(std::equal(before.begin(), before.end(), lfo.GetGenerator().GetTable()));
    EXPECT_FALSE(lfo.GetGenerator().IsChanged());
}

TEST(ZeLFOTest, InTheCurrentLayoutTheHostSwitchesAModulatorButLeavesItsSettings)
{
    auto* plugin = new ZeGainTestPlugin();
    ZeTestHost host(plugin);
    plugin->CreateModulators(1);
    plugin->Setup();
    ZeLFO& lfo = *ZePluginModulation(*plugin).GetModulator(0);
    const int32_t enabled = lfo.Enabled.GetHostIndex();
    const int32_t frequency = lfo.Frequency.GetHostIndex();
    ASSERT_GE(enabled, 0);
    ASSERT_LT(enabled, plugin->GetParameterCount());
    ASSERT_GE(frequency, plugin->GetParameterCount()) << "listed, but beyond what the host is told";
    const double rate = lfo.Frequency.GetValue();
    std::vector<ZeHostParameterValue> values;
    values.reserve(4);
    host.Process(64);
    ZeGlobalEventQueue().Run();
    values.push_back({0, enabled, 1.0});
    values.push_back({8, frequency, 0.9});
    int32_t allocations = 0;
    {
        const ZeAllocationCount count;
        host.Process(64, values);
        allocations = count.Count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(lfo.Enabled.IsOn());
    EXPECT_DOUBLE_EQ(lfo.Frequency.GetValue(), rate);
    ZeGlobalEventQueue().Run();
}

TEST(ZeLFOTest, AStateSavedBeforeTheModulatorsHadHostParametersLoadsWhole)
{
    // Earlier states hold the modulators' settings in "LFOs" alone, with links that name only the
    // plug-in's own parameters; the state store still writes them so (the plug-in's own values
    // never included a modulator's), which the first check shows.
    ModulatedGain rig;
    ZeLFO& saved = rig.Lfo(1);
    saved.Frequency.SetValue(3.5);
    saved.Mode = 3;
    saved.AddLink(rig.gainIndex);
    saved.Enabled.SetOn(true);
    ZeXMLElement state(ZeString("State"));
    {
        ZeStoreContext save{ZeStoreContext::kSaving, &state};
        rig.plugin->Store(save);
    }
    for (const ZeXMLAttribute* a = state.GetFirstAttribute(); a != nullptr; a = a->GetNext())
        EXPECT_EQ(a->GetName().Text().ToUTF8().find("Modulators"), std::string::npos) << a->GetName().Text().ToUTF8();

    ModulatedGain other;
    other.Lfo(1).Frequency.SetValue(9.0);
    ZeStoreContext load{0, &state};
    other.plugin->Store(load);
    ZeLFO& loaded = other.Lfo(1);
    EXPECT_DOUBLE_EQ(loaded.Frequency.GetValue(), 3.5);
    EXPECT_EQ(loaded.Mode, 3);
    EXPECT_TRUE(loaded.Enabled.IsOn());
    ASSERT_EQ(loaded.GetLinkCount(), 1);
    EXPECT_EQ(loaded.GetLink(0)->GetTargetIndex(), other.plugin->FindParameterObject(&other.plugin->gain));
    // After the load the list holds the modulators' parameters with the loaded values.
    const int32_t frequency = IndexOf(*other.plugin, "Modulators - Mod 2 - Frequency");
    ASSERT_GE(frequency, 0);
    EXPECT_EQ(other.plugin->GetRecord(frequency)->parameter, &loaded.Frequency);
    EXPECT_DOUBLE_EQ(loaded.Frequency.GetValue(), 3.5);

    // Saved again, the modulators' values stay in "LFOs" alone, and a modulator may now drive
    // another one's setting by its id.
    loaded.AddLink(IndexOf(*other.plugin, "Modulators - Mod 1 - Frequency"));
    ZeXMLElement again(ZeString("State"));
    {
        ZeStoreContext save{ZeStoreContext::kSaving, &again};
        other.plugin->Store(save);
    }
    for (const ZeXMLAttribute* a = again.GetFirstAttribute(); a != nullptr; a = a->GetNext())
        EXPECT_EQ(a->GetName().Text().ToUTF8().find("Modulators"), std::string::npos) << a->GetName().Text().ToUTF8();
    ModulatedGain third;
    ZeStoreContext reload{0, &again};
    third.plugin->Store(reload);
    ASSERT_EQ(third.Lfo(1).GetLinkCount(), 2);
    EXPECT_EQ(third.Lfo(1).GetLink(1)->GetTargetIndex(), third.Lfo(0).Frequency.GetHostIndex());
}

// The oscillator's table is rebuilt on the GUI side while blocks run on an audio thread: the blocks
// read the table handed over to them, which the GUI side swaps only between blocks (under the
// processing lock they hold), so that no block ever reads a table being written. The thread
// sanitizer script runs this test.
TEST(ZeLFOShapeHandOverTest, ShapesRebuiltOnTheGuiSideReachTheBlocksBetweenThem)
{
    ModulatedGain rig;
    ZeLFO& lfo = rig.Lfo();
    ZeSignalGenerator& generator = lfo.GetGenerator();
    generator.notificationSuspendCount = 1; // no change events: nothing here pumps them
    const auto shapeAt = [&](double p) { return Lookup(generator.GetTable(), p); };

    // Handed over at once on the GUI side, and only then.
    generator.edited.value = 3.0;
    generator.SetChanged();
    const float before = lfo.Lookup(0.3);
    lfo.UpdateShape();
    for (double p : {0.05, 0.3, 0.55, 0.8})
        EXPECT_EQ(lfo.Lookup(p), static_cast<float>(shapeAt(p))) << p;
    EXPECT_NE(lfo.Lookup(0.3), before);

    std::atomic<bool> stop{false};
    std::atomic<int32_t> blocks{0};
    std::thread audio(
        [&]
        {
            while (!stop.load())
            {
                rig.Block(ZeAudioTimeInfo());
                blocks.fetch_add(1);
            }
        });
    for (int32_t k = 0; k < 40; ++k)
    {
        generator.edited.value = static_cast<double>(k % 8);
        generator.SetChanged();
        lfo.UpdateShape();
        // Each rebuild waits for at least one block, so that blocks run between the swaps.
        const int32_t seen = blocks.load();
        while (blocks.load() == seen)
            std::this_thread::yield();
    }
    stop = true;
    audio.join();
    for (double p : {0.1, 0.6})
        EXPECT_EQ(lfo.Lookup(p), static_cast<float>(shapeAt(p))) << p;
}

// The GUI side hands a table over only when the generator wrote one since: each kind of writer of
// the generator's table (a shape edit taken by the idle tick, an editor's own update, loading, a
// reset, the harmonic and spectrum tools, a custom sample, the range tools and the guard rule) must
// still reach the table the blocks read.
TEST(ZeLFOShapeHandOverTest, EveryWriterOfTheTableReachesTheBlocks)
{
    const auto halfSine = []
    {
        std::vector<float> samples(ZeSignalGenerator::kLength);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * static_cast<double>(i) / 8192.0));
        return samples;
    };
    struct Case
    {
        const char* name;
        std::function<void(ZeSignalGenerator&)> prepare;
        std::function<void(ZeSignalGenerator&)> edit;
    };
    const std::vector<Case> cases = {
        {"a shape setting taken at the idle tick", nullptr,
         [](ZeSignalGenerator& g)
         {
             g.edited.value = 3.0;
             g.SetChanged();
         }},
        {"an editor's own update", nullptr,
         [](ZeSignalGenerator& g)
         {
             g.edited.value = 7.0;
             g.ApplySettings();
             g.Update();
         }},
        {"loading a stored generator", nullptr,
         [](ZeSignalGenerator& g)
         {
             ZeSignalGenerator other;
             other.edited.value = 9.0;
             other.Invert = true;
             other.ApplySettings();
             other.Update();
             ZeXMLElement stored(ZeString("Generator"));
             ZeStoreContext save{ZeStoreContext::kSaving, &stored};
             other.Store(save);
             ZeStoreContext load{0, &stored};
             g.Store(load);
         }},
        {"a reset", [](ZeSignalGenerator& g) { g.edited.value = 12.0, g.ApplySettings(), g.Update(); },
         [](ZeSignalGenerator& g) { g.ResetToDefaults(true); }},
        {"copied settings", nullptr,
         [](ZeSignalGenerator& g)
         {
             ZeSignalGenerator other;
             other.edited.value = 11.0;
             other.ApplySettings();
             g.CopySettingsFrom(other);
         }},
        {"the harmonics tools", nullptr,
         [](ZeSignalGenerator& g)
         {
             g.ConvertToHarmonics();
             g.Mode = ZeSignalGenerator::Harmonics;
             g.editedSpectrum.magnitudes[2] = 0.5f;
             g.ApplySettings();
             g.Update();
         }},
        {"a spectrum tool", [](ZeSignalGenerator& g) { g.edited.value = 9.0, g.ApplySettings(), g.Update(); },
         [](ZeSignalGenerator& g) { g.RemoveFundamental(); }},
        {"a custom sample", nullptr,
         [&halfSine](ZeSignalGenerator& g)
         {
             const std::vector<float> samples = halfSine();
             g.LoadCustomSample(samples.data(), static_cast<int32_t>(samples.size()), true);
             g.edited.value = 2.0;
             g.ApplySettings();
             g.Update();
         }},
        {"stretched to the full range",
         [&halfSine](ZeSignalGenerator& g)
         {
             const std::vector<float> samples = halfSine();
             g.Normalize = false;
             g.LoadCustomSample(samples.data(), static_cast<int32_t>(samples.size()), true);
             g.ApplySettings();
             g.Update();
         },
         [](ZeSignalGenerator& g) { g.StretchToFullRange(); }},
        {"integrated", nullptr, [](ZeSignalGenerator& g) { g.Integrate(true); }},
        {"the guard rule", nullptr,
         [](ZeSignalGenerator& g)
         {
             g.Interpolate10 = !g.Interpolate10;
             g.RefreshGuards();
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ModulatedGain rig;
        ZeLFO& lfo = rig.Lfo();
        ZeSignalGenerator& generator = lfo.GetGenerator();
        generator.notificationSuspendCount = 1; // no change events: nothing here pumps them
        if (c.prepare)
            c.prepare(generator);
        lfo.UpdateShape();
        // Idle ticks with nothing written leave the blocks' table as it is.
        lfo.UpdateShape();
        const float* table = generator.GetTable();
        const std::vector<float> before(table - 1, table + ZeSignalGenerator::kLength + 2);
        const auto blocksMatch = [&]
        {
            int32_t differing = 0;
            for (int32_t k = 0; k < ZeSignalGenerator::kLength; ++k)
            {
                const double p = (k + 0.5) / ZeSignalGenerator::kLength;
                differing += lfo.Lookup(p) != static_cast<float>(Lookup(table, p)) ? 1 : 0;
            }
            return differing;
        };
        ASSERT_EQ(blocksMatch(), 0) << "handed over before the edit";
        c.edit(generator);
        lfo.UpdateShape();
        ASSERT_FALSE(std::equal(before.begin(), before.end(), table - 1)) << "the edit changes the table";
        EXPECT_EQ(blocksMatch(), 0);
        EXPECT_FALSE(generator.IsChanged());
    }
}

namespace
{
/// Blocks run one after another on a thread of their own (block gets the block's number) until the
/// object goes. WaitForABlock returns once at least one more block has ended, so that blocks run
/// between the steps of the GUI side.
class BlocksOnAnAudioThread
{
public:
    explicit BlocksOnAnAudioThread(std::function<void(int32_t)> block)
        : m_thread(
              [this, block]
              {
                  for (int32_t k = 0; !m_stop.load(); ++k)
                  {
                      block(k);
                      m_count.fetch_add(1);
                  }
              })
    {
    }
    ~BlocksOnAnAudioThread()
    {
        m_stop.store(true);
        m_thread.join();
    }
    BlocksOnAnAudioThread(const BlocksOnAnAudioThread&) = delete;
    BlocksOnAnAudioThread& operator=(const BlocksOnAnAudioThread&) = delete;
    void WaitForABlock() const
    {
        const int32_t seen = m_count.load();
        while (m_count.load() == seen)
            std::this_thread::yield();
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int32_t> m_count{0};
    std::thread m_thread; ///< last: it starts once the counters exist
};
} // namespace

// An editor's picture of the waveform renders a changed generator first: from the settings the blocks
// write, so under the plug-in's change lock, which the blocks try. The thread sanitizer script runs
// this test; here it checks that the shape generator renders under that lock and draws the picture.
TEST(ZeLFOShapeHandOverTest, APictureOfTheWaveformRendersTheHostMovedValuesUnderTheLock)
{
    V10Modulator rig;
    ZeLFO& lfo = rig.Lfo();
    ZeSignalGenerator& generator = lfo.GetGenerator();
    EXPECT_EQ(generator.lock, &rig.plugin->GetChangeLock());
    const int32_t shape = IndexOf(*rig.plugin, "Modulators - Mod 1 - Shape - Shape");
    const int32_t phase = IndexOf(*rig.plugin, "Modulators - Mod 1 - Shape - Transformations - Phase");
    ASSERT_GE(shape, 0);
    ASSERT_GE(phase, 0);
    ZeBitmap picture(64, 32);
    ZeDrawerToZeBitmap drawer(&picture);
    {
        std::vector<ZeHostParameterValue> values(2);
        const BlocksOnAnAudioThread audio(
            [&](int32_t k)
            {
                values[0] = {0, shape, (k % 16) / 16.0};
                values[1] = {0, phase, (k % 5) / 4.0};
                rig.host.Process(64, values);
            });
        for (int32_t k = 0; k < 40; ++k)
        {
            ZeGlobalEventQueue().Run();
            generator.SetChanged();
            generator.PaintWaveform(drawer, 0, 0, 63, 31, ZeColor::FromRGBA(255, 255, 255, 255), true);
            audio.WaitForABlock();
        }
    }

    // The picture was drawn, and the render it asked for cleared the change mark.
    EXPECT_FALSE(generator.IsChanged());
    int32_t lit = 0;
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 64; ++x)
            lit += picture.GetPixel(x, y).r > 0 ? 1 : 0;
    EXPECT_GT(lit, 32);
}

// The host moves shape values in blocks on an audio thread (the edited and working settings of the
// generator) while the GUI side copies and renders them: the two meet only under the plug-in lock,
// which the blocks try, so that nothing of the settings is read while a block writes it. The thread
// sanitizer script runs this test; here it checks that the last moved values reach the table.
TEST(ZeLFOShapeHandOverTest, HostMovedShapeValuesMeetTheGuiSidesUpdatesUnderTheLock)
{
    V10Modulator rig;
    ZeLFO& lfo = rig.Lfo();
    ZeSignalGenerator& generator = lfo.GetGenerator();
    const int32_t shape = IndexOf(*rig.plugin, "Modulators - Mod 1 - Shape - Shape");
    const int32_t phase = IndexOf(*rig.plugin, "Modulators - Mod 1 - Shape - Transformations - Phase");
    const int32_t invert = IndexOf(*rig.plugin, "Modulators - Mod 1 - Shape - Transformations - Invert");
    ASSERT_GE(shape, 0);
    ASSERT_GE(phase, 0);
    ASSERT_GE(invert, 0);
    {
        std::vector<ZeHostParameterValue> values(3);
        const BlocksOnAnAudioThread audio(
            [&](int32_t k)
            {
                values[0] = {0, shape, (k % 16) / 16.0};
                values[1] = {0, phase, (k % 5) / 4.0};
                values[2] = {0, invert, (k & 1) * 1.0};
                rig.host.Process(64, values);
            });
        for (int32_t k = 0; k < 40; ++k)
        {
            // The blocks' change marks arrive through the event queue; a change of the GUI's own too.
            ZeGlobalEventQueue().Run();
            generator.SetChanged();
            lfo.UpdateShape();
            audio.WaitForABlock();
        }
    }

    // One last block of known values, then the GUI side: the table is rendered from them.
    rig.values = {{0, shape, 0.25}, {0, phase, 0.75}, {0, invert, 1.0}};
    EXPECT_EQ(rig.CountedBlock(), 0);
    ZeGlobalEventQueue().Run();
    lfo.UpdateShape();
    EXPECT_DOUBLE_EQ(generator.active.value, 3.75);
    EXPECT_DOUBLE_EQ(generator.active.Phase, 0.5);
    EXPECT_TRUE(generator.Invert);
    EXPECT_FALSE(generator.IsChanged());
    std::vector<float> expected(ZeSignalGenerator::kLength);
    generator.RenderPreview(expected.data());
    for (int32_t i : {0, 1000, 4096, 7000})
        EXPECT_EQ(generator.GetTable()[i], expected[static_cast<size_t>(i)]) << i;
}
