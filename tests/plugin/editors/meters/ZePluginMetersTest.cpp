// Tests of a plug-in's standard meters: which meters an editor builds, feeding from the processing
// (without allocation), the gain feed, the slots' menu commands, target marks, bar layouts and
// history order, and pictures of the meters panel checked by eye.
#include "controls/menus/ZeMenu.h"
#include "core/threads/ZeLock.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "drawing/ZeSTMLDocument.h"
#include "drawing/ZeStandardIconNames.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/meters/ZeLevelBar.h"
#include "graphs/meters/ZeMeters.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/editors/meters/ZeAxisPanel.h"
#include "plugin/editors/meters/ZeLevelMeterSources.h"
#include "plugin/editors/meters/ZeLoudnessMeterSources.h"
#include "plugin/editors/meters/ZePluginMeterSet.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/editors/window/ZeAudioPluginWindow.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/controls/ZeStyleModuleScope.h"
#include "tests/drawing/ZeDrawerTestSupport.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/plugin/editors/meters/ZePluginMetersTestSupport.h"
#include "tests/support/ZeAllocationCount.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace
{
using pluginmeterstest::ExpectPicture;

// Makes its base's module the one the editors use for as long as it lives. The tests declare it
// before their ZeTestHost: locals are destroyed in reverse order, so the host and its plug-in are
// gone before the module pointer is cleared.
struct PluginMetersEditorScope : stylescopetest::ModuleScope
{
    // The base class is fully constructed before this body runs, so the address stored in the
    // static points at a finished module.
    PluginMetersEditorScope() { ZeAudioPluginEditor::s_editorModule = &module; }
    // A destructor's body runs before the base is destroyed, so the static never points at a dead
    // module. Being static, it would otherwise carry over into the next test.
    ~PluginMetersEditorScope() { ZeAudioPluginEditor::s_editorModule = nullptr; }
};

// Despite the name, the side-chain and level-detector kinds are left out. Tests that want them add
// the bits, and the building test relies on their slots staying empty with this mask.
constexpr uint32_t kAllMeters =
    ZeAudioPlugin::kMeterInput | ZeAudioPlugin::kMeterOutput | ZeAudioPlugin::kMeterTruePeak |
    ZeAudioPlugin::kMeterMidSide | ZeAudioPlugin::kMeterWidth | ZeAudioPlugin::kMeterLoudness |
    ZeAudioPlugin::kMeterLoudnessRange | ZeAudioPlugin::kMeterPLR | ZeAudioPlugin::kMeterCrest |
    ZeAudioPlugin::kMeterGainReduction | ZeAudioPlugin::kMeterGain | ZeAudioPlugin::kMeterSaturation;

// A test signal in the host's input buffers: a sine on the left, a quieter one on the right.
void FillInputs(ZeTestHost& host, int32_t n, int32_t offset)
{
    // The left channel has amplitude 0.5 at 0.06 radians a sample. Every later channel has 0.25 at
    // a multiple of that: 0.12 for the second, 0.18 for a third. Left and right thus differ in
    // level and in frequency, which gives the width meter something to show. One left period is
    // about 105 samples, so a 512-sample block holds several crests and its peak comes within a
    // fraction of a percent of 0.5.
    for (size_t c = 0; c < host.inputs.size(); ++c)
    {
        // Resizing to the size a vector already has allocates nothing. The allocation-counting
        // tests depend on this: they run one block of the same size first and then call this
        // function inside the counted part.
        host.inputs[c].resize(size_t(n));
        // The phase comes from offset + i, so a caller that advances the offset by n between calls
        // gets one unbroken sine over the block borders instead of a jump at each.
        for (int32_t i = 0; i < n; ++i)
            host.inputs[c][size_t(i)] = float((c == 0 ? 0.5 : 0.25) * std::sin(0.06 * (offset + i) * (c + 1)));
    }
}

// Opens the plug-in's editor with those meters in its right panel and lets one frame and one
// processing update make them live.
ZePluginMeterSet* ShowLiveMeters(PluginMetersEditorScope& scope, ZeAudioPlugin& plugin, uint32_t kinds)
{
    // The kinds and the panel options must be in place before ShowEditor, because the meters are
    // built while the editor opens.
    plugin.SetMeterKinds(kinds);
    plugin.GetEditorOptions().hasRightPanel = true;
    plugin.GetEditorOptions().metersInRightPanel = true;
    plugin.ShowEditor();
    // The frame comes first so that the update after it finds the panel on screen. Blocks
    // processed before both have run may not reach the meters, which is why callers check IsLive
    // before they trust a reading.
    scope.system->Frame(ZeAudioPluginEditor::Of(plugin).GetPluginWindow());
    plugin.ProcessUpdate();
    // The set belongs to the plug-in and not to the window: the pointer stays usable after
    // DestroyPluginWindow, although the sources and displays it points to are then gone.
    return ZePluginMeterSet::Of(plugin);
}

// Searches depth first, a control before its children and the children in order, and returns the
// first match or null. Ids such as "Axis" can occur several times in a window, so pass the
// narrowest parent that holds the wanted control.
ZeControl* PluginMetersFind(ZeControl* control, const std::string& id)
{
    // Accepting null lets a caller pass on the result of another lookup directly; a missing parent
    // then shows up as a missing child.
    if (!control)
        return nullptr;
    if (control->id.ToUTF8() == id)
        return control;
    for (ZeControl* child : control->children)
        if (ZeControl* found = PluginMetersFind(child, id))
            return found;
    return nullptr;
}
} // namespace

// [SECTION] building --------------------------------------------------------------------------------

// The editor's refresh after a set-up starts the meters afresh: what they held was measured under
// the set-up before.
TEST(ZePluginMetersTest, TheRefreshAfterASetUpResetsTheMeters)
{
    PluginMetersEditorScope scope;
    ZeTestHost host(new ZeGainTestPlugin());
    ZeAudioPlugin& plugin = host.plugin();
    // The test needs a live set, not just a built one, since it first has to get a reading into
    // the meters.
    ZePluginMeterSet* set = ShowLiveMeters(scope, plugin, ZeAudioPlugin::kMeterInput | ZeAudioPlugin::kMeterOutput);
    ASSERT_TRUE(set->input.IsLive());
    // Four blocks of 512 continue the same sine over 2048 samples.
    for (int32_t block = 0; block < 4; ++block)
    {
        FillInputs(host, 512, block * 512);
        host.Process(512);
    }
    // Without a reading here the zeros expected below would prove nothing, so the test stops if
    // the input meter has not moved.
    ASSERT_GT(set->input.source->GetPeak(), 0.1);
    // Called directly, without opening the editor anew: the same sources must survive the refresh
    // and come out empty.
    ZeAudioPluginEditor::Of(plugin).SetupGUI();
    EXPECT_EQ(set->input.source->GetPeak(), 0.0);
    EXPECT_EQ(set->output.source->GetPeak(), 0.0);
    plugin.DestroyPluginWindow();
}

// Opens an editor with the wide mask and checks what was built from it: which slots exist, their
// graph views, where the bars change colour, and that closing the window empties the slots again.
TEST(ZePluginMetersTest, AnEditorBuildsTheMetersItsOptionsAskFor)
{
    PluginMetersEditorScope scope;
    ZeTestHost host(new ZeGainTestPlugin());
    ZeAudioPlugin& plugin = host.plugin();
    plugin.SetMeterKinds(kAllMeters);
    plugin.GetEditorOptions().hasRightPanel = true;
    plugin.GetEditorOptions().metersInRightPanel = true;
    plugin.ShowEditor();
    ZePluginMeterSet* set = ZePluginMeterSet::Of(plugin);
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->meters, nullptr);
    for (ZeMeterSlot* slot : set->Slots())
    {
        SCOPED_TRACE(slot->name.ToUTF8());
        // These three slots depend on the side-chain and level-detector kinds, which kAllMeters
        // does not contain. Any other slot in Slots() must have been created, so a new slot with a
        // kind of its own needs either a bit in the mask or a place in this condition.
        const bool expected = slot != &set->sideChain && slot != &set->sideChainWaveform && slot != &set->levelDetector;
        EXPECT_EQ(slot->created, expected);
    }
    // Without a level detector the peak bars show their maxima, the waveforms do not.
    EXPECT_TRUE(set->input.display->displayMaximum);
    EXPECT_EQ(set->inputWaveform.display, nullptr) << "a waveform meter has only its graph view";
    // The waveforms' fill is stronger than the level curves' (first trace parameter 0.8, not 0.5).
    for (ZeMeterSlot* wave : {&set->inputWaveform, &set->outputWaveform})
    {
        // A null view would crash the next line, hence ASSERT here and EXPECT for the values.
        ASSERT_NE(wave->graphView, nullptr);
        EXPECT_FLOAT_EQ(wave->graphView->parameters[0], 0.8f);
        // The fill's opacity is 0.3 times the first trace parameter, so 0.3 * 0.8 = 0.24 for a
        // waveform; the level curve's 0.5 would give 0.15.
        EXPECT_FLOAT_EQ(wave->graphView->graph.fillOpacity, 0.3f * 0.8f);
    }
    EXPECT_FLOAT_EQ(set->output.graphView->parameters[0], 0.5f);
    // The bars with a range of their own split their colour zones there; the rest keep the default.
    struct Splits
    {
        // One row for each bar: the slot, then its lower and upper mark as fractions of the bar's
        // length. The gain row follows from a zero line at x = 0.5: x / 2 = 0.25 and 1 - x / 2 =
        // 0.75.
        ZeMeterSlot* slot;
        double lower;
        double upper;
    } splits[] = {{&set->width, 0.5, 0.75},  {&set->gainReduction, 0.25, 0.5}, {&set->saturation, 0.25, 0.5},
                  {&set->crest, 0.75, 0.85}, {&set->gain, 0.25, 0.75},         {&set->output, 0.5, 8.0 / 9.0}};
    for (const Splits& c : splits)
    {
        SCOPED_TRACE(c.slot->name.ToUTF8());
        ASSERT_NE(c.slot->display, nullptr);
        EXPECT_DOUBLE_EQ(c.slot->display->targetMarks[0], c.lower);
        EXPECT_DOUBLE_EQ(c.slot->display->targetMarks[1], c.upper);
        // The zone's upper split has to follow the upper target mark; if the two drifted apart,
        // the colour would change beside the mark drawn for it.
        EXPECT_DOUBLE_EQ(c.slot->display->upperSplit, c.upper);
    }
    // Loudness, its range and the crest factor colour their bars in three zones split at their marks
    // (the loudness target's tolerance window); the other bars keep the level and peak pair.
    struct Zones
    {
        // Which bars use three zones. The last three rows are the counter-check that the
        // two-colour bars were left as they were.
        ZeMeterSlot* slot;
        bool three;
    } zones[] = {{&set->loudness, true}, {&set->loudnessRange, true}, {&set->crest, true},
                 {&set->output, false},  {&set->width, false},        {&set->gainReduction, false}};
    for (const Zones& c : zones)
    {
        SCOPED_TRACE(c.slot->name.ToUTF8());
        ZePluginBarDisplay& display = *c.slot->display;
        // The two flags exclude each other, so both are checked from the one expected value.
        EXPECT_EQ(display.twoColourZones, !c.three);
        EXPECT_EQ(display.threeColourZones, c.three);
        ASSERT_FALSE(display.bars.IsEmpty());
        // Both colourings put two zones on a bar, so the count cannot tell them apart; the type of
        // the first zone does.
        ASSERT_EQ(display.bars[0]->zones.Count(), 2);
        // The flags only say what was asked for. The cast looks at the zone that really sits on
        // the bar, so a flag set after the bars were built would be noticed.
        const bool barHasThree = dynamic_cast<ZeLevelBar::ThreeColourZone*>(display.bars[0]->zones[0]) != nullptr;
        EXPECT_EQ(barHasThree, c.three);
        // Resetting the channel's markers hands the display's current target marks to its zones,
        // so it has to come before the splits are compared.
        display.ResetChannelMarkers(0);
        if (c.three)
        {
            EXPECT_DOUBLE_EQ(display.levelZones3[0]->split1, display.targetMarks[0]);
            EXPECT_DOUBLE_EQ(display.levelZones3[0]->split2, display.targetMarks[1]);
        }
    }
    EXPECT_LT(set->loudness.display->targetMarks[0], set->loudness.display->targetMarks[1])
        << "the target window lies between the two marks";
    EXPECT_EQ(set->truePeak.graphView, nullptr) << "the true-peak meter has only its bar";
    EXPECT_NE(PluginMetersFind(ZeAudioPluginEditor::Of(plugin).GetPluginWindow(), "Meters"), nullptr);
    EXPECT_EQ(set->stereo.mid.name, ZeString("Output Mid"));
    // The trailing space is part of the name. Code that looks the meter up by name must keep it.
    EXPECT_EQ(set->levelDetector.name, ZeString("Level detector "));

    // Closing the window must clear the panel pointer, the created flag and the source pointer
    // together: the set lives on, and a later block must not find a source that has been
    // destroyed.
    plugin.DestroyPluginWindow();
    EXPECT_EQ(set->meters, nullptr);
    EXPECT_FALSE(set->output.created);
    EXPECT_EQ(set->output.source, nullptr);
}

// Opens three editors in turn: an instrument asked for everything, an effect with input,
// side-chain and detector meters, and an effect asked for the side chain without the input meters.
TEST(ZePluginMetersTest, AnInstrumentShowsNoInputOrGainMetersAndSideChainNeedsTwoBuses)
{
    PluginMetersEditorScope scope;
    ZeTestHost instrument(new ZeSineTestPlugin());
    // The side-chain bit is added so that its absence below comes from the plug-in having no
    // input, not from nobody asking for it.
    instrument.plugin().SetMeterKinds(kAllMeters | ZeAudioPlugin::kMeterSideChain);
    instrument.plugin().GetEditorOptions().hasRightPanel = true;
    instrument.plugin().GetEditorOptions().metersInRightPanel = true;
    instrument.plugin().ShowEditor();
    ZePluginMeterSet* set = ZePluginMeterSet::Of(instrument.plugin());
    ASSERT_NE(set, nullptr);
    EXPECT_FALSE(set->input.created);
    EXPECT_FALSE(set->sideChain.created);
    EXPECT_FALSE(set->gainReduction.created);
    EXPECT_FALSE(set->gain.created);
    EXPECT_TRUE(set->output.created);
    // The refusal also shows in the kinds themselves: the input bit was set above and is gone once
    // the editor is built. Code that asks for the kinds later therefore sees what is shown and not
    // what was requested.
    EXPECT_EQ(instrument.plugin().GetMeterKinds() & ZeAudioPlugin::kMeterInput, 0u);
    instrument.plugin().DestroyPluginWindow();

    // The gain plug-in has two input buses: with the input meters the side-chain ones appear, and
    // with a level detector the peak bars' maxima are off and the waveforms' on.
    ZeTestHost gain(new ZeGainTestPlugin());
    gain.plugin().SetMeterKinds(ZeAudioPlugin::kMeterInput | ZeAudioPlugin::kMeterSideChain |
                                ZeAudioPlugin::kMeterLevelDetector);
    gain.plugin().GetEditorOptions().hasRightPanel = true;
    gain.plugin().GetEditorOptions().metersInRightPanel = true;
    gain.plugin().ShowEditor();
    // The same pointer now refers to the second plug-in's set; each plug-in has its own.
    set = ZePluginMeterSet::Of(gain.plugin());
    EXPECT_TRUE(set->sideChain.created);
    EXPECT_TRUE(set->levelDetector.created);
    // The detector turns the maxima of the peak bars off. The building test checks the opposite,
    // without a detector.
    EXPECT_FALSE(set->input.display->displayMaximum);
    gain.plugin().DestroyPluginWindow();

    // This plug-in has the second bus too, yet without the input meters the side-chain bit alone
    // creates no slot. Both conditions are needed.
    ZeTestHost noInput(new ZeGainTestPlugin());
    noInput.plugin().SetMeterKinds(ZeAudioPlugin::kMeterOutput | ZeAudioPlugin::kMeterSideChain);
    noInput.plugin().GetEditorOptions().hasRightPanel = true;
    noInput.plugin().GetEditorOptions().metersInRightPanel = true;
    noInput.plugin().ShowEditor();
    EXPECT_FALSE(ZePluginMeterSet::Of(noInput.plugin())->sideChain.created);
    noInput.plugin().DestroyPluginWindow();
}

// A mono host: each bus still takes two channel pointers, so the side-chain bus starts at the
// third; its meter shows that bus and not the main bus's unused second channel.
TEST(ZePluginMetersTest, TheSideChainMeterReadsTheSideChainBusOfAMonoHost)
{
    PluginMetersEditorScope scope;
    ZeTestHost host(new ZeGainTestPlugin(), 48000.0, 1);
    ZeAudioPlugin& plugin = host.plugin();
    // The three checks state what the channel numbers below rest on: two buses, one processed
    // channel, and two pointers reserved for each bus. The side-chain bus therefore starts at 1 *
    // 2 = 2, not at 1 * 1 = 1.
    ASSERT_EQ(plugin.GetInputBusCount(), 2);
    ASSERT_EQ(plugin.GetProcessedChannelCount(), 1);
    ASSERT_EQ(host.stride, 2);
    ZePluginMeterSet* set = ShowLiveMeters(scope, plugin, ZeAudioPlugin::kMeterInput | ZeAudioPlugin::kMeterSideChain);
    ASSERT_TRUE(set->sideChain.IsLive());
    for (int32_t block = 0; block < 4; ++block)
    {
        // All channels are set back to silence for each block before the two test levels go in, so
        // the main bus's first channel stays at zero.
        for (auto& channel : host.inputs)
            channel.assign(512, 0.0f);
        // A decoy. A meter that counted processed channels instead of the stride would read this
        // channel and show 0.9 where 0.5 is expected.
        host.inputs[1].assign(512, 0.9f); // the main bus's unused second pointer
        host.inputs[2].assign(512, 0.5f); // the side-chain bus
        host.Process(512);
    }
    EXPECT_NEAR(set->sideChain.source->GetPeak(), 0.5, 1e-6);
    // The input meter must stay at exactly zero: it neither picks up the unused second pointer nor
    // the side-chain level.
    EXPECT_EQ(set->input.source->GetPeak(), 0.0);
    plugin.DestroyPluginWindow();
}

// Feeds the full set of meters from the processing and counts allocations on the way, since the
// feed runs on the audio path, where an allocation can stall the sound.
TEST(ZePluginMetersTest, TheMetersMoveWithProcessedBlocksWithoutAllocating)
{
    PluginMetersEditorScope scope;
    ZeTestHost host(new ZeGainTestPlugin());
    ZeAudioPlugin& plugin = host.plugin();
    plugin.SetMeterKinds(kAllMeters);
    plugin.GetEditorOptions().hasRightPanel = true;
    plugin.GetEditorOptions().metersInRightPanel = true;
    plugin.ShowEditor();
    scope.system->Frame(ZeAudioPluginEditor::Of(plugin).GetPluginWindow());
    plugin.ProcessUpdate(); // the panel learns that it is on screen
    ZePluginMeterSet* set = ZePluginMeterSet::Of(plugin);
    ASSERT_TRUE(set->output.IsLive());
    int32_t offset = 0;
    // The host's own buffers grow at its first block.
    FillInputs(host, 512, offset);
    // This block runs outside the count, so that buffers which grow once do not show up as
    // allocations of the meters.
    host.Process(512);
    const ZeBlockPassCounts counts = ZeCountBlockPasses(
        [&]
        {
            // The offset is captured by reference and moves on after each block, so the sine
            // continues from one block to the next. Fifty blocks of 512 are 25600 samples, a
            // little over half a second at 48 kHz.
            for (int32_t block = 0; block < 50; ++block)
            {
                FillInputs(host, 512, offset);
                offset += 512;
                host.Process(512);
            }
        });
    EXPECT_EQ(counts.first, 0);
    EXPECT_EQ(counts.later, 0);
    EXPECT_NEAR(set->input.source->GetSourceMaximum(), 0.5, 0.01);
    // A loose lower limit, because the output depends on the plug-in's gain; the input just above
    // can be held to its known 0.5.
    EXPECT_GT(set->output.source->GetSourceMaximum(), 0.1);
    EXPECT_GT(set->loudness.source->GetLevel(), 0.0);
    EXPECT_GT(set->width.source->GetLevel(), 0.0);
    // The gain meters read unity until the plug-in sends its gains.
    EXPECT_NEAR(set->gain.source->GetLevel(), 1.0, 1e-9);
    plugin.DestroyPluginWindow();
}

// A plug-in with latency shows its input on the input meters as late as its output: with eight
// blocks of latency an impulse reaches them eight blocks later than without, and the delay
// allocates nothing.
TEST(ZePluginMetersTest, InputMetersWaitForThePluginsLatency)
{
    // Holds the block in which each run first saw the impulse: entry 0 without latency, entry 1
    // with 8 * 512 = 4096 samples. The last check reads both by index, so the order of the
    // latencies in the loop matters.
    std::vector<int32_t> firstSeen;
    for (const int32_t latency : {0, 8 * 512})
    {
        SCOPED_TRACE(latency);
        PluginMetersEditorScope scope;
        ZeTestHost host(new ZeDelayTestPlugin(latency));
        ZeAudioPlugin& plugin = host.plugin();
        // The input is silence except for one sample. A plug-in allowed to sleep could stop
        // processing in that silence, and the impulse would not arrive in the expected block.
        plugin.SetSleepAllowed(false);
        plugin.SetMeterKinds(kAllMeters);
        plugin.GetEditorOptions().hasRightPanel = true;
        plugin.GetEditorOptions().metersInRightPanel = true;
        plugin.ShowEditor();
        scope.system->Frame(ZeAudioPluginEditor::Of(plugin).GetPluginWindow());
        plugin.ProcessUpdate();
        // The editor is already open when the set-up runs again, so the delay for the meters has
        // to be taken up with live meters; the check below reads it back in samples.
        plugin.Setup();
        EXPECT_EQ(plugin.GetMeterLatency(), latency);
        ZePluginMeterSet* set = ZePluginMeterSet::Of(plugin);
        ASSERT_TRUE(set->input.IsLive());
        for (auto& channel : host.inputs)
            channel.assign(512, 0.0f);
        // One silent block goes through before the count, and the counted one is silent too. The
        // delay line must therefore already have its full size before the first sound arrives.
        host.Process(512);
        const ZeBlockPassCounts counts = ZeCountBlockPasses([&] { host.Process(512); });
        EXPECT_EQ(counts.first + counts.later, 0);
        // One sample near the end of the block and on the left channel only. It is written before
        // the loop, so the first block of the loop carries it in.
        host.inputs[0][448] = 0.75f;
        int32_t seen = -1;
        // Sixteen blocks leave room for the eight blocks of delay and some slack; the loop ends at
        // the first hit, and seen stays -1 if none comes.
        for (int32_t block = 0; block < 16 && seen < 0; ++block)
        {
            host.Process(512);
            // Cleared right after the first pass. Otherwise the same buffer would send the impulse
            // again with each block and the first sighting would no longer belong to one known
            // moment.
            host.inputs[0][448] = 0.0f;
            // The threshold lies just under the impulse's 0.75, so a smaller value left by
            // smoothing or rounding elsewhere does not count as the arrival.
            if (set->input.source->GetSourceMaximum() > 0.7)
                seen = block;
        }
        EXPECT_GE(seen, 0) << "the impulse reaches the input meter";
        firstSeen.push_back(seen);
        plugin.DestroyPluginWindow();
    }
    // Only the difference is compared: whatever delay the meter has of its own is the same in both
    // runs and cancels out.
    EXPECT_EQ(firstSeen[1], firstSeen[0] + 8) << "eight blocks later";
}

// The input meters show the input after the plug-in's input gain, without touching the host's
// buffers and without allocating; a gain within 1e-10 of 1 is left out.
TEST(ZePluginMetersTest, InputMetersShowTheInputAfterThePluginsInputGain)
{
    // Stands in for a plug-in with an input gain. The gain is a plain member, so each case can set
    // it before the host takes the plug-in.
    struct GainedInput : ZeGainTestPlugin
    {
        double inputGain = 1.0;
        double GetInputGain() override { return inputGain; }
    };
    const struct Case
    {
        const char* name;
        // The expected maximum is the left channel's 0.5 times the gain: 0.25 for a half, 1.0 for
        // a double. The case 5e-11 away from 1 must read like unity.
        double gain;
        double maximum;
    } cases[] = {
        {"unity", 1.0, 0.5}, {"within 1e-10 of 1", 1.0 + 5e-11, 0.5}, {"half", 0.5, 0.25}, {"double", 2.0, 1.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PluginMetersEditorScope scope;
        auto* gained = new GainedInput();
        // Set before the host exists, so that even the first block is measured with this gain.
        gained->inputGain = c.gain;
        ZeTestHost host(gained);
        ZeAudioPlugin& plugin = host.plugin();
        plugin.SetSleepAllowed(false);
        ZePluginMeterSet* set = ShowLiveMeters(scope, plugin, kAllMeters);
        ASSERT_TRUE(set->input.IsLive());
        int32_t offset = 0;
        FillInputs(host, 512, offset);
        host.Process(512);
        const ZeBlockPassCounts counts = ZeCountBlockPasses(
            [&]
            {
                for (int32_t block = 0; block < 20; ++block)
                {
                    // The offset moves before the block is filled, unlike in the test without a
                    // gain. After the loop it is therefore the start of the last block, which the
                    // check of the host's buffer needs.
                    offset += 512;
                    FillInputs(host, 512, offset);
                    host.Process(512);
                }
            });
        EXPECT_EQ(counts.first + counts.later, 0);
        // The tolerance is one percent of the expected value, so it is as strict for 0.25 as for
        // 1.0.
        EXPECT_NEAR(set->input.source->GetSourceMaximum(), c.maximum, 0.01 * c.maximum);
        // Works out sample 100 of the last block afresh. With a gain of 2 applied in place the
        // buffer would hold twice this value, so the meters must work on a copy of the input.
        EXPECT_FLOAT_EQ(host.inputs[0][100], float(0.5 * std::sin(0.06 * (offset + 100)))) << "the host's input stays";
        plugin.DestroyPluginWindow();
    }
}

// The meters' history runs at the rate the meters are fed at: a set-up at another rate, or with
// oversampling, reaches the panel at its next periodic update and starts the history afresh.
TEST(ZePluginMetersTest, TheMetersHistoryFollowsEverySetUpsProcessingRate)
{
    PluginMetersEditorScope scope;
    ZeTestHost host(new ZeGainTestPlugin());
    ZeAudioPlugin& plugin = host.plugin();
    plugin.SetMeterKinds(kAllMeters);
    plugin.GetEditorOptions().hasRightPanel = true;
    plugin.GetEditorOptions().metersInRightPanel = true;
    plugin.ShowEditor();
    scope.system->Frame(ZeAudioPluginEditor::Of(plugin).GetPluginWindow());
    plugin.ProcessUpdate();
    ZePluginMeterSet* set = ZePluginMeterSet::Of(plugin);
    ASSERT_NE(set->meters, nullptr);
    EXPECT_DOUBLE_EQ(set->meters->sampleRate, 48000.0);
    // The samples for one pixel at 48 kHz, the base for the scaled values below.
    const int32_t pixel = set->meters->samplesPerPixel;
    struct Case
    {
        const char* name;
        double hostRate;
        int32_t oversampling;
        // The rate the meters are fed at is the host's rate times the oversampling: 48000 * 4 =
        // 192000 in the second case.
        double expected;
    };
    // The cases build on each other: the second starts from the 96 kHz the first one left in the
    // panel. Reordering them breaks the check of the rate before the update.
    for (const Case& c : {Case{"96 kHz", 96000.0, 1, 96000.0}, Case{"48 kHz oversampled 4x", 48000.0, 4, 192000.0}})
    {
        SCOPED_TRACE(c.name);
        plugin.SetOversamplingFactor(c.oversampling);
        plugin.SetSampleRate(c.hostRate);
        plugin.Setup();
        // Right after Setup the panel must still hold the earlier rate: 48000 before the first
        // case is taken up, 96000 before the second.
        EXPECT_DOUBLE_EQ(set->meters->sampleRate, c.expected == 96000.0 ? 48000.0 : 96000.0)
            << "the panel takes it up at its update";
        // Does by hand what the editor's periodic update does. Setup alone leaves the panel as it
        // is, so that the panel changes at its own update.
        plugin.UpdateMeterDisplays();
        EXPECT_DOUBLE_EQ(set->meters->sampleRate, c.expected);
        // A pixel must cover the same time at each rate, so it covers twice the samples at 96 kHz
        // and four times at 192 kHz. The tolerance of one sample allows for rounding to a whole
        // number.
        EXPECT_NEAR(set->meters->samplesPerPixel, pixel * c.expected / 48000.0, 1.0);
    }
    plugin.DestroyPluginWindow();
}

// A bypassed plug-in does not process: its output meters rest, unless they follow the bypassed
// signal, which then feeds them without allocating.
TEST(ZePluginMetersTest, OutputMetersFollowTheBypassedSignalWhenThePluginAsks)
{
    // The same run twice, with the follow setting as the only difference, so the differing output
    // readings can only come from it.
    for (const bool follow : {false, true})
    {
        SCOPED_TRACE(follow ? "following" : "resting");
        PluginMetersEditorScope scope;
        ZeTestHost host(new ZeGainTestPlugin());
        ZeAudioPlugin& plugin = host.plugin();
        plugin.SetMeterKinds(kAllMeters);
        plugin.GetEditorOptions().hasRightPanel = true;
        plugin.GetEditorOptions().metersInRightPanel = true;
        plugin.SetMetersFollowBypass(follow);
        plugin.GetPluginSettings().smartBypass = false;
        // Bypass is on before the editor opens and before the first block, so no processed signal
        // can have left a reading in the output meters.
        plugin.GetBypassParameter().SetOn(true);
        plugin.ShowEditor();
        scope.system->Frame(ZeAudioPluginEditor::Of(plugin).GetPluginWindow());
        plugin.ProcessUpdate();
        ZePluginMeterSet* set = ZePluginMeterSet::Of(plugin);
        ASSERT_TRUE(set->output.IsLive());
        int32_t offset = 0;
        FillInputs(host, 512, offset);
        host.Process(512);
        const ZeBlockPassCounts counts = ZeCountBlockPasses(
            [&]
            {
                for (int32_t block = 0; block < 20; ++block)
                {
                    offset += 512;
                    FillInputs(host, 512, offset);
                    host.Process(512);
                }
            });
        EXPECT_EQ(counts.first, 0);
        EXPECT_EQ(counts.later, 0);
        // Compares the whole last block sample by sample, which makes sure that the plug-in really
        // was bypassed in both runs.
        EXPECT_EQ(host.outputs[0], host.inputs[0]) << "bypassed: the input comes out";
        if (follow)
        {
            EXPECT_NEAR(set->output.source->GetSourceMaximum(), 0.5, 0.01);
        }
        else
        {
            // Exactly zero and not merely small: resting means that nothing was fed at all.
            EXPECT_EQ(set->output.source->GetSourceMaximum(), 0.0);
        }
        plugin.DestroyPluginWindow();
    }
}

// The output level meters' own feed: "Output" and "Output waveform" take the block, the other
// output meters do not; without metering nothing is fed.
TEST(ZePluginMetersTest, TheOutputMeterFeedReachesTheOutputLevelMetersOnly)
{
    PluginMetersEditorScope scope;
    ZeTestHost host(new ZeGainTestPlugin());
    ZeAudioPlugin& plugin = host.plugin();
    plugin.SetMeterKinds(kAllMeters);
    plugin.GetEditorOptions().hasRightPanel = true;
    plugin.GetEditorOptions().metersInRightPanel = true;
    plugin.ShowEditor();
    scope.system->Frame(ZeAudioPluginEditor::Of(plugin).GetPluginWindow());
    plugin.ProcessUpdate();
    ZePluginMeterSet* set = ZePluginMeterSet::Of(plugin);
    ASSERT_TRUE(set->output.IsLive());
    // No block goes through the host in this test, so a reading of 0.25 can only have come from
    // the direct feed.
    std::vector<float> left(512, 0.25f);
    std::vector<float> right(512, -0.25f);
    float* outputs[2] = {left.data(), right.data()};
    // Taken before the feed, so the check below compares with whatever the loudness meter showed
    // at rest instead of assuming a number.
    const double loudness = set->loudness.source->GetLevel();
    const ZeBlockPassCounts counts = ZeCountBlockPasses([&] { plugin.FeedOutputMeters(outputs, 512); });
    EXPECT_EQ(counts.first, 0);
    EXPECT_EQ(counts.later, 0);
    EXPECT_NEAR(set->output.source->GetSourceMaximum(), 0.25, 1e-6);
    EXPECT_EQ(set->loudness.source->GetLevel(), loudness) << "the loudness meter is UpdateMeters' to feed";
    plugin.DestroyPluginWindow();

    // This plug-in has no open editor and no kinds set, so the feed meets a set without a panel or
    // sources.
    ZeTestHost quiet(new ZeGainTestPlugin());
    quiet.plugin().FeedOutputMeters(outputs, 512); // no meters: nothing to feed, nothing fails
}

// The gain meters take their block through FeedGainMeters, over no more channels than the plug-in
// lets its meters show; without a gain meter it is not called.
TEST(ZePluginMetersTest, GainMetersAreFedThroughTheirOwnFeedOverTheMeterChannels)
{
    // Notes the arguments of each feed and then passes them to the base class, so the gain meters
    // still work as usual while the test watches the call.
    struct GainFeedPlugin final : ZeGainTestPlugin
    {
        // Must stay noexcept like the function it overrides, and cheap, since it is called from
        // the processing.
        void FeedGainMeters(int32_t channels, int32_t count) noexcept override
        {
            ++calls;
            lastChannels = channels;
            lastCount = count;
            ZeGainTestPlugin::FeedGainMeters(channels, count);
        }
        int32_t calls = 0;
        // The zeros stay when the feed is not called, which is what the row without a gain meter
        // expects.
        int32_t lastChannels = 0;
        int32_t lastCount = 0;
    };
    struct Case
    {
        const char* name;
        uint32_t kinds;
        int32_t maximumChannels;
        // Says 1 for called and 0 for not called; it is not the exact number of calls, because a
        // block may be fed in several parts.
        int32_t calls;
        int32_t channels;
    };
    const Case cases[] = {
        {"gain meter, one meter channel", ZeAudioPlugin::kMeterOutput | ZeAudioPlugin::kMeterGain, 1, 1, 1},
        {"gain reduction, both channels", ZeAudioPlugin::kMeterOutput | ZeAudioPlugin::kMeterGainReduction, 8, 1, 2},
        {"no gain meter", ZeAudioPlugin::kMeterOutput, 8, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PluginMetersEditorScope scope;
        auto* made = new GainFeedPlugin();
        ZeTestHost host(made);
        ZeAudioPlugin& plugin = host.plugin();
        plugin.SetMeterKinds(c.kinds);
        // The limit must be known before the editor builds its panel. A limit of 1 cuts the stereo
        // plug-in to one channel, a limit of 8 leaves its two.
        plugin.SetMaximumMeterChannels(c.maximumChannels);
        plugin.GetEditorOptions().hasRightPanel = true;
        plugin.GetEditorOptions().metersInRightPanel = true;
        plugin.ShowEditor();
        scope.system->Frame(ZeAudioPluginEditor::Of(plugin).GetPluginWindow());
        plugin.ProcessUpdate();
        ZePluginMeterSet* set = ZePluginMeterSet::Of(plugin);
        ASSERT_NE(set, nullptr);
        // The panel keeps the limit as it was set, 8 even for two channels; the smaller number is
        // worked out at the feed.
        EXPECT_EQ(set->meters->maximumChannels, c.maximumChannels);
        FillInputs(host, 256, 0);
        host.Process(256);
        EXPECT_EQ(made->calls > 0 ? 1 : 0, c.calls);
        EXPECT_EQ(made->lastChannels, c.channels);
        if (c.calls > 0)
        {
            EXPECT_GT(made->lastCount, 0);
            // The count may be smaller than the host's 256 samples if the block was split, but can
            // never be larger.
            EXPECT_LE(made->lastCount, 256);
        }
        plugin.DestroyPluginWindow();
    }
}

// Checks the plug-in's hand-over of its gains: too long a block, a normal one, none at all, and
// one sent while another thread holds the meter lock.
TEST(ZePluginMetersTest, SetMeterGainStopsAtACountAboveTheBufferCapacity)
{
    PluginMetersEditorScope scope;
    ZeTestHost host(new ZeGainTestPlugin());
    ZeAudioPlugin& plugin = host.plugin();
    plugin.SetMeterKinds(ZeAudioPlugin::kMeterGain);
    plugin.GetEditorOptions().hasRightPanel = true;
    plugin.GetEditorOptions().metersInRightPanel = true;
    plugin.ShowEditor();
    ZePluginMeterSet* set = ZePluginMeterSet::Of(plugin);
    // One sample more than the gain buffers hold: the smallest count that has to be refused.
    std::vector<float> half(ZePluginMeterSet::kGainCapacity + 1, 0.5f);
    const float* gains[2] = {half.data(), half.data()};
    plugin.SetMeterGain(&plugin, gains, ZePluginMeterSet::kGainCapacity + 1, 0);
    // The oversized call writes nothing, not even the part that would fit, so the first value is
    // still the unity the buffers start with.
    EXPECT_EQ(set->gainBuffers[0][0], 1.0f);
    plugin.SetMeterGain(&plugin, gains, 64, 0);
    // Index 63 is the last sample of a 64-sample block, and channel 1 is the second one: the whole
    // block arrives in both channels.
    EXPECT_EQ(set->gainBuffers[1][63], 0.5f);
    // A null array means no gain: the buffers go back to unity over these samples. Without this
    // the meters would go on showing the last gains that were sent.
    plugin.SetMeterGain(&plugin, nullptr, 64, 0);
    EXPECT_EQ(set->gainBuffers[1][63], 1.0f);

    // SetMeterGain takes no lock: a display holding the meter lock does not hold the gains up.
    std::promise<void> held;
    // The two promises put the threads in step: the first says that the lock is taken, the second
    // lets the other thread give it back. Neither side relies on a delay.
    std::promise<void> release;
    std::thread display(
        [&]
        {
            // The guard lives until the lambda returns, so the lock stays held during the whole
            // wait below it.
            ZeLockGuard guard(plugin.GetMeterLock(), true, 1);
            held.set_value();
            release.get_future().wait();
        });
    held.get_future().wait();
    // Runs while the other thread surely holds the lock, as that thread waits for a release that
    // comes only afterwards. If SetMeterGain took the lock, the test would hang here instead of
    // reporting a failure.
    plugin.SetMeterGain(&plugin, gains, 64, 0);
    release.set_value();
    // The join must come before the plug-in is torn down, whose lock the thread uses, and before
    // the std::thread is destroyed: destroying one that was not joined ends the program.
    display.join();
    // The null call had set the buffers to 1.0, so 0.5 shows that the gains were written and not
    // dropped because the lock was busy.
    EXPECT_EQ(set->gainBuffers[0][63], 0.5f);
    plugin.DestroyPluginWindow();
}

// A setting made on a meter has to survive closing the window, although the meter's source is
// destroyed with the panel.
TEST(ZePluginMetersTest, TheMetersRecordOutlivesThePanel)
{
    PluginMetersEditorScope scope;
    ZeTestHost host(new ZeGainTestPlugin());
    ZeAudioPlugin& plugin = host.plugin();
    plugin.SetMeterKinds(ZeAudioPlugin::kMeterLoudness);
    plugin.GetEditorOptions().hasRightPanel = true;
    plugin.GetEditorOptions().metersInRightPanel = true;
    plugin.ShowEditor();
    auto* loudness = static_cast<ZeLoudnessMeterSource*>(ZePluginMeterSet::Of(plugin)->loudness.source);
    // Any value other than the default of -23 will do; with the default, a lost setting could not
    // be told from a kept one.
    loudness->target = -16.0;
    // From here on the loudness pointer is dangling. It gets a new value after the second
    // ShowEditor and must not be read before that.
    plugin.DestroyPluginWindow();
    ZeXMLElement saved(ZeString("Meters2"));
    ZeStoreContext save{ZeStoreContext::kSaving, &saved};
    // Saves while no panel exists, so the values can only come from the plug-in's record. The
    // element is not read back: what matters here is that saving leaves the record intact for the
    // next editor.
    plugin.StoreMeters(save);
    plugin.ShowEditor();
    // A new source made by the second editor, filled from the record.
    loudness = static_cast<ZeLoudnessMeterSource*>(ZePluginMeterSet::Of(plugin)->loudness.source);
    EXPECT_DOUBLE_EQ(loudness->target, -16.0);
    plugin.DestroyPluginWindow();
}

namespace
{
/// A plug-in with a meter of its own, torn down with the standard ones.
struct OwnMetersPlugin : ZeGainTestPlugin
{
    // Counts instead of building a meter; the count shows that the editor calls the hook once.
    void AddCustomMeters() override { ++built; }
    // The base must be called as well: an override that left it out would keep the standard meters
    // alive after their window is gone.
    void DestroyMeters() noexcept override
    {
        ++destroyed;
        ZeGainTestPlugin::DestroyMeters();
    }
    int32_t built = 0;
    int32_t destroyed = 0;
};
} // namespace

TEST(ZePluginMetersTest, ClosingTheEditorTearsDownAPluginsOwnMeters)
{
    PluginMetersEditorScope scope;
    auto* raw = new OwnMetersPlugin();
    ZeTestHost host(raw);
    raw->SetMeterKinds(ZeAudioPlugin::kMeterOutput);
    raw->GetEditorOptions().hasRightPanel = true;
    raw->GetEditorOptions().metersInRightPanel = true;
    raw->ShowEditor();
    ASSERT_EQ(raw->built, 1);
    // The number is taken just before closing, so the check counts only the teardown that closing
    // causes.
    const int32_t before = raw->destroyed; // building clears any earlier panel first
    raw->DestroyPluginWindow();
    EXPECT_EQ(raw->destroyed, before + 1) << "the editor's teardown reaches the override";
    EXPECT_EQ(ZePluginMeterSet::Of(*raw)->meters, nullptr) << "and the standard meters go too";
}

// [SECTION] slots -----------------------------------------------------------------------------------

namespace
{
// A panel with slots created in it, without a window.
struct LoosePanel
{
    // A plain panel without a plug-in, for tests that need slots but no window. The slots are
    // created into it, so in each test it is declared first and destroyed last.
    ZeMeters meters;
    LoosePanel()
    {
        // Stereo at 48 kHz. PushChannelsAndRate hands both numbers on to the sources of the slots
        // created so far, so it has to be called after Create.
        meters.channelCount = 2;
        meters.sampleRate = 48000.0;
    }
};

const char* g_pluginMetersAnswer = nullptr;
// Takes the place of the slot's text prompt. It can be given only the text, so its answer comes
// through the global above. False leaves the text as it was and means that nothing was entered.
bool Answer(ZeString& text)
{
    if (!g_pluginMetersAnswer)
        return false;
    text = ZeString::FromUTF8(g_pluginMetersAnswer);
    return true;
}
} // namespace

// Drives the loudness meter's menu commands without a menu, including the typed target with its
// limits.
TEST(ZePluginMetersTest, LoudnessSlotCommandsAndTargetEntry)
{
    LoosePanel panel;
    ZeMeterSlot slot(ZeMeterKind::Loudness, "LU", "Output loudness");
    slot.Create(panel.meters, ZeMeterSlotSettings{});
    panel.meters.PushChannelsAndRate();
    auto* source = static_cast<ZeLoudnessMeterSource*>(slot.source);
    // Commands 100 to 103 select the modes 0 to 3, so 103 gives mode 3, the integrated loudness.
    EXPECT_TRUE(slot.HandleMenuCommand(103));
    EXPECT_EQ(source->mode, 3);
    // Command 110 switches the prefiltering over. It is on by default, so one call turns it off.
    EXPECT_TRUE(slot.HandleMenuCommand(110));
    EXPECT_FALSE(source->prefiltering);
    // False tells the caller that the command is not one of this meter's.
    EXPECT_FALSE(slot.HandleMenuCommand(99));

    // The prompt is a static shared by all slots in the process, so the old one is kept and put
    // back for the tests that follow.
    const ZeMeterSlot::TargetEntry previous = ZeMeterSlot::s_targetEntry;
    ZeMeterSlot::s_targetEntry = &Answer;
    struct Case
    {
        const char* entry;
        // Entries outside -100 to 100 are brought to the nearer end, so -150 becomes -100 and 250
        // becomes 100; a comma is read as the decimal sign. The cancelled row expects the -18.5 of
        // the row before it, so the order of the rows counts.
        double target;
    } cases[] = {{"-150", -100.0}, {"-18,5", -18.5}, {nullptr, -18.5}, {"250", 100.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entry ? c.entry : "cancelled");
        g_pluginMetersAnswer = c.entry;
        // True even for a cancelled entry: the command was this meter's, although nothing changed.
        EXPECT_TRUE(slot.HandleMenuCommand(111));
        EXPECT_DOUBLE_EQ(source->target, c.target);
    }
    ZeMeterSlot::s_targetEntry = previous;
    // Tolerance 3 LU on -36..+18: the marks at -3 and +3 LU.
    EXPECT_NEAR(slot.display->targetMarks[0], 33.0 / 54.0, 1e-12);
    // The last entry left the target at 100, and still the marks stand around 0 LU: they mark the
    // distance from the target, so changing the target does not move them.
    EXPECT_NEAR(slot.display->targetMarks[1], 39.0 / 54.0, 1e-12);
}

// The same command numbers mean different things for different kinds of meter, so they are checked
// for each kind.
TEST(ZePluginMetersTest, CrestAndWidthSlotCommands)
{
    LoosePanel panel;
    ZeMeterSlot crest(ZeMeterKind::Crest, "Crest", "Output crest");
    crest.Create(panel.meters, ZeMeterSlotSettings{});
    panel.meters.PushChannelsAndRate();
    auto* source = static_cast<ZeCrestMeterSource*>(crest.source);
    EXPECT_FALSE(crest.HandleMenuCommand(120));
    EXPECT_TRUE(crest.HandleMenuCommand(103));
    // Command 103 is the menu's window of 1000 ms, stored in seconds.
    EXPECT_DOUBLE_EQ(source->rmsLength, 1.0);
    // For a crest meter 111 switches the +3 dB rule, while for a loudness meter it asks for the
    // target.
    EXPECT_TRUE(crest.HandleMenuCommand(111));
    EXPECT_TRUE(source->plus3dB);

    ZeMeterSlot width(ZeMeterKind::Width, "Width", "Output width");
    width.Create(panel.meters, ZeMeterSlotSettings{});
    EXPECT_TRUE(width.HandleMenuCommand(110));
    EXPECT_FALSE(static_cast<ZeWidthMeterSource*>(width.source)->prefiltering);
    // A width meter has no use for 111 and must turn it down.
    EXPECT_FALSE(width.HandleMenuCommand(111));
}

// The setters pass their value straight on to the views of a slot. They remember nothing, so a
// call before Create is lost.
TEST(ZePluginMetersTest, SettersReachTheViewsOnlyOnceTheMeterExists)
{
    LoosePanel panel;
    ZeMeterPairSlot stereo;
    // There are no views yet to take this colour. It differs from the one in the settings, so the
    // check after Create can tell which of the two was used.
    stereo.SetColour(ZeColor::FromRGBA(1, 2, 3, 255));
    ZeMeterSlotSettings settings;
    settings.hasColor = true;
    settings.color = ZeColor::FromRGBA(0, 0, 172, 255);
    stereo.Create(panel.meters, settings);
    EXPECT_EQ(stereo.mid.graphView->color, settings.color) << "the colour of the creation wins";
    // One call on the pair must reach the display and the graph view of both its meters, mid and
    // side.
    stereo.SetCategories(ZeString("Global,Stereo"));
    EXPECT_EQ(stereo.mid.display->category, ZeString("Global,Stereo"));
    EXPECT_EQ(stereo.side.graphView->category, ZeString("Global,Stereo"));
    // Takes back only the use of an own colour.
    stereo.SetHasColour(false);
    EXPECT_FALSE(stereo.mid.graphView->hasColor);
    EXPECT_FALSE(stereo.side.graphView->hasColor);
    stereo.SetSecondLabel(ZeString("dB"));
    EXPECT_EQ(stereo.mid.display->textB, ZeString("dB"));
    EXPECT_EQ(stereo.side.graphView->textB, ZeString("dB"));
    // A slot whose meter does not exist yet keeps its views untouched.
    ZeMeterSlot later(ZeMeterKind::Peak, "P", "Output peak");
    // Both calls come before Create, and neither may show up afterwards.
    later.SetHasColour(true);
    later.SetSecondLabel(ZeString("x"));
    later.Create(panel.meters, ZeMeterSlotSettings{});
    EXPECT_FALSE(later.graphView == nullptr || later.graphView->hasColor);
    // The display may be missing for this check to pass, whereas the line above also insists on a
    // graph view.
    EXPECT_TRUE(later.display == nullptr || later.display->textB.IsEmpty());
}

// Each layout turns the same two numbers of SetBars into different spans. The values are fractions
// of the bar, 0 at one end and 1 at the other.
TEST(ZePluginMetersTest, BarLayoutsOfTheDisplayKinds)
{
    ZePluginBarDisplay reduction(ZeString("Gain reduction"), ZeBarLayout::Reduction);
    reduction.SetBars(0, 1.0, 0.5);
    const ZeMeterBarSpan& bar = reduction.GetLayers(0)[ZePluginBarDisplay::kBar];
    // At 1.0, that is without any reduction, lower and upper are both 1.01: an empty span just
    // past the end of the bar, so nothing is drawn.
    EXPECT_EQ(bar.lower, 1.01);
    EXPECT_EQ(bar.upper, 1.01);
    EXPECT_EQ(bar.kind, 2);
    EXPECT_EQ(reduction.GetLayers(0)[ZePluginBarDisplay::kMarker].lower, 0.5);

    ZePluginBarDisplay crest(ZeString("Output crest"), ZeBarLayout::Crest);
    crest.SetBars(0, 0.3, 0.4);
    EXPECT_EQ(crest.GetLayers(0)[ZePluginBarDisplay::kSecondBar].kind, 1);
    EXPECT_EQ(crest.GetLayers(0)[ZePluginBarDisplay::kSecondBar].style[0], 3);

    ZePluginBarDisplay gain(ZeString("Gain"), ZeBarLayout::Bipolar);
    // The bipolar bar grows from this point towards the value instead of from the end of the
    // scale.
    gain.reference = 0.5;
    gain.SetBars(0, 0.8, 0.9);
    EXPECT_NEAR(gain.GetLayers(0)[ZePluginBarDisplay::kSecondBar].lower, 0.5, 1e-12);
    // The bar stops 0.01 short of the value: 0.8 gives a span from 0.5 to 0.79.
    EXPECT_NEAR(gain.GetLayers(0)[ZePluginBarDisplay::kSecondBar].upper, 0.79, 1e-12);
    gain.SetBars(0, 0.2, 0.9);
    // Below the reference the same gap lies on the other side: 0.2 gives a lower end of 0.21.
    EXPECT_NEAR(gain.GetLayers(0)[ZePluginBarDisplay::kSecondBar].lower, 0.21, 1e-12);

    ZePluginBarDisplay range(ZeString("Output loudness range"), ZeBarLayout::Range);
    // Here the two numbers are the ends of one span, so the bar covers 0.4 to 0.6 and starts at
    // neither end of the scale.
    range.SetBars(0, 0.4, 0.6);
    EXPECT_EQ(range.GetLayers(0)[ZePluginBarDisplay::kBar].lower, 0.4);
    EXPECT_EQ(range.GetLayers(0)[ZePluginBarDisplay::kBar].upper, 0.6);
    EXPECT_FALSE(range.GetLayers(0)[ZePluginBarDisplay::kSecondBar].upperSet) << "no second pair";
}

// The gain meter's settings put its zero line at 0 dB of its decibel range and its two target
// marks halfway out from the ends: the markers x, 1 - x / 2 and x / 2.
TEST(ZePluginMetersTest, TheGainMeterSettingsMarkTheirZeroLineAndTargets)
{
    const struct Case
    {
        const char* name;
        double minimum;
        double maximum;
        // The place of 0 dB between the two ends: -minimum / (maximum - minimum). For -24 to 12
        // that is 24 / 36 = 2 / 3. An empty range would divide by zero and gets the middle, 0.5.
        double zero;
    } cases[] = {{"symmetric", -48.0, 48.0, 0.5},
                 {"more cut than boost", -24.0, 12.0, 2.0 / 3.0},
                 {"boost only", 0.0, 12.0, 0.0},
                 {"empty range", 6.0, 6.0, 0.5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeGainMeterSettings gain(ZeString("Gain"));
        gain.gainDisplayValue = ZeGainMeterSettings::GainDisplayValue(c.minimum, c.maximum);
        EXPECT_NEAR(gain.gainDisplayValue, c.zero, 1e-6);
        gain.ApplyToControls();
        // Taken from the stored value and not from the table, so the exact comparisons below are
        // not upset by the rounding that the check above allows.
        const double x = gain.gainDisplayValue;
        EXPECT_DOUBLE_EQ(gain.markers[0], x);
        EXPECT_DOUBLE_EQ(gain.markers[1], 1.0 - x / 2.0);
        EXPECT_DOUBLE_EQ(gain.markers[2], x / 2.0);
        EXPECT_DOUBLE_EQ(gain.reference, x) << "the bars grow from the zero line";
        // The target marks go from low to high, while the markers hold the same two values the
        // other way round. For x = 2 / 3 they are 1 / 3 and 2 / 3.
        EXPECT_DOUBLE_EQ(gain.targetMarks[0], x / 2.0);
        EXPECT_DOUBLE_EQ(gain.targetMarks[1], 1.0 - x / 2.0);
        // A value 0.2 above the zero line must give a bar that begins at the zero line, for every
        // range in the table.
        gain.SetBars(0, x + 0.2, 0.9);
        EXPECT_NEAR(gain.GetLayers(0)[ZePluginBarDisplay::kSecondBar].lower, x, 1e-6);
    }
    // The editor's gain meter is made with these settings from the plug-in's gain range.
    PluginMetersEditorScope scope;
    ZeTestHost host(new ZeGainTestPlugin());
    ZeAudioPlugin& plugin = host.plugin();
    // The range is read when the editor makes the meter, so it has to be set before the helper
    // opens the window.
    plugin.GetEditorOptions().gainMeterMinimum = -24.0;
    plugin.GetEditorOptions().gainMeterMaximum = 12.0;
    ZePluginMeterSet* set = ShowLiveMeters(scope, plugin, kAllMeters);
    auto* display = dynamic_cast<ZeGainMeterSettings*>(set->gain.display);
    ASSERT_NE(display, nullptr);
    EXPECT_NEAR(display->markers[0], 2.0 / 3.0, 1e-6);
    EXPECT_NEAR(display->reference, 2.0 / 3.0, 1e-6);
    // The panel's relayout applies the settings again, then lays the meter out as every channel
    // meter: a share of 50 per channel shown, at least 100.
    ASSERT_NE(display->owner, nullptr);
    ASSERT_NE(display->panel, nullptr);
    // Changed behind the display's back: the markers still hold the old zero line until the
    // relayout applies the settings. From 0.25 follow 1 - 0.125 = 0.875 and 0.125.
    display->gainDisplayValue = 0.25f;
    display->owner->Relayout();
    EXPECT_DOUBLE_EQ(display->markers[0], 0.25);
    EXPECT_DOUBLE_EQ(display->markers[1], 0.875);
    EXPECT_DOUBLE_EQ(display->markers[2], 0.125);
    EXPECT_DOUBLE_EQ(display->reference, 0.25);
    // The channels shown are the smaller of what the source has and what the display allows.
    const int32_t channels = std::min(display->source->GetChannelCount(), display->channelCount);
    const bool rows = (display->owner->displayFlags & ZeMeters::kRows) != 0;
    // The share counts along the direction in which the meters are stacked, so y for rows and x
    // for columns. One or two channels give 100, four would give 200.
    EXPECT_EQ(rows ? display->panel->layoutRatio.y : display->panel->layoutRatio.x, std::max(100, 50 * channels));
    plugin.DestroyPluginWindow();
}

// The source keeps its history in a ring; the view must unroll it before the graph can draw it
// from left to right.
TEST(ZePluginMetersTest, AGraphViewShowsTheHistoryInTimeOrder)
{
    ZeLevelDetectorMeterSource source;
    source.SetHistoryLength(5);
    for (int i = 0; i < 5; ++i)
        source.own.history[size_t(i)] = float(i);
    // The oldest value stands at this position, so the unrolled order starts with index 2, runs to
    // the end and goes on at 0: 2, 3, 4, 0, 1.
    source.own.historyPosition = 2;
    ZePluginGraphMeter view(ZeString("Level detector "));
    view.meterSource = &source;
    view.RefreshHistory();
    EXPECT_EQ(view.ordered, (std::vector<float>{2, 3, 4, 0, 1}));
    EXPECT_EQ(view.graph.pointCount, 5);
}

// A graph view hands its source's history to its graph only once it is attached to a time graph.
TEST(ZePluginMetersTest, AGraphViewUpdatesItsGraphOnlyWhileAttached)
{
    controlstest::StyledScope scope;
    ZeLevelDetectorMeterSource source;
    source.SetHistoryLength(5);
    for (int i = 0; i < 5; ++i)
        source.own.history[size_t(i)] = float(i);
    ZePluginGraphMeter view(ZeString("Level detector "));
    view.meterSource = &source;
    // Without a time graph the update must leave the graph empty, although the source has five
    // values ready.
    view.Update();
    EXPECT_FALSE(view.attached);
    EXPECT_EQ(view.graph.pointCount, 0);
    // A null editor is accepted and changes nothing.
    view.AttachToEditor(nullptr);
    EXPECT_FALSE(view.attached) << "no time graph";
    auto window = scope.MakeWindow("Meters");
    auto* editor = new ZeGraphEditor(window.get(), ZeString("TimeGraph"));
    view.AttachToEditor(editor);
    EXPECT_TRUE(view.attached);
    ASSERT_EQ(editor->graphs.Count(), 1);
    // The time graph holds a pointer to the graph inside the view, not a copy.
    EXPECT_EQ(editor->graphs[0], &view.graph);
    view.Update();
    EXPECT_EQ(view.graph.pointCount, 5);
    // The graph is a member of a local view, so the editor is told to drop its pointer before the
    // locals are destroyed.
    editor->ForgetGraph(&view.graph);
}

// Applying the settings (the panel's relayout) brings an attached view's graph up to its source's
// history at once; a view that is not attached is left alone.
TEST(ZePluginMetersTest, ALaidOutGraphViewShowsTheHistoryAtOnce)
{
    controlstest::StyledScope scope;
    ZeLevelDetectorMeterSource source;
    source.SetHistoryLength(4);
    // The history position is left where it starts, so the expected order below is simply the
    // order in which the values are stored.
    for (int i = 0; i < 4; ++i)
        source.own.history[size_t(i)] = float(10 + i);
    ZePluginGraphMeter view(ZeString("Level detector "));
    view.meterSource = &source;
    view.UpdateLayout();
    EXPECT_EQ(view.graph.pointCount, 0) << "not attached";
    auto window = scope.MakeWindow("Meters");
    auto* editor = new ZeGraphEditor(window.get(), ZeString("TimeGraph"));
    view.AttachToEditor(editor);
    // No Update comes in between: the layout alone must bring the values in, or a freshly laid out
    // graph would stay blank until the next periodic update.
    view.UpdateLayout();
    EXPECT_EQ(view.graph.pointCount, 4);
    EXPECT_EQ(view.ordered, (std::vector<float>{10, 11, 12, 13}));
    editor->ForgetGraph(&view.graph);
}

// A graph view draws in its own colour only when told to, and then with full opacity whatever
// alpha the colour carries.
TEST(ZePluginMetersTest, AGraphViewDrawsInItsOwnColourMadeOpaque)
{
    ZeLevelDetectorMeterSource source;
    source.SetHistoryLength(3);
    ZePluginGraphMeter view(ZeString("Level detector "));
    view.meterSource = &source;
    const ZeColor fallback = view.graph.customColor;
    // The alpha of 128 shows whether it is replaced, and the three different colour values show
    // whether red and blue change places.
    view.color = ZeColor::FromRGBA(10, 20, 30, 128);
    // The colour is set but hasColor is not, so the graph must keep the colour it had.
    view.RefreshHistory();
    EXPECT_EQ(view.graph.customColor, fallback) << "without a colour of its own";
    view.hasColor = true;
    view.RefreshHistory();
    EXPECT_EQ(view.graph.customColor, ZeColor::FromRGBA(10, 20, 30, 255)) << "red and blue where they were";
}

// A wide line and large dots at the plot's top and bottom edges stay inside the plot, and the
// drawer's clip is given back; a value that is not a number is drawn where silence is.
TEST(ZePluginMetersTest, TheMeterGraphStaysInItsPlotAndDrawsNotANumberAsTheFloor)
{
    controlstest::StyledScope scope;
    auto window = scope.MakeWindow("Meters");
    auto* editor = new ZeGraphEditor(window.get(), ZeString("TimeGraph"));
    // The last column and row, 49 and 31, belong to the plot, so it is 40 by 24 pixels. In the 60
    // by 40 bitmap that leaves a margin on every side where stray paint would show.
    editor->plotRect = ZeRect{10, 8, 49, 31};
    // Paints one graph on a white bitmap and returns it, so that two runs differ in their values
    // and in nothing else.
    const auto paint = [&](const std::vector<float>& values)
    {
        ZeMeterGraph graph;
        graph.customColor = ZeColor::FromRGBA(0, 0, 0, 255);
        graph.values = values.data();
        graph.pointCount = static_cast<int32_t>(values.size());
        graph.lineWidth = 7;
        // No fill, so that what is painted comes from the line and the dots.
        graph.fillOpacity = 0.0f;
        graph.dotOpacity = 1.0f;
        graph.dotSize = 5;
        ZeBitmap bitmap;
        bitmap.SetSize(60, 40);
        bitmap.Fill(ZeColor::FromRGBA(255, 255, 255, 255));
        drawertest::PlainDrawer drawer(&bitmap);
        // Read before and after painting: a clip left narrowed would cut off whatever is drawn
        // next with the same drawer.
        const ZeRect before = drawer.GetClipRect();
        graph.Paint(*editor, drawer);
        const ZeRect after = drawer.GetClipRect();
        EXPECT_TRUE(after.x1 == before.x1 && after.y1 == before.y1 && after.x2 == before.x2 && after.y2 == before.y2)
            << "the drawer's clip is given back";
        return bitmap;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Alternating full scale and silence puts the line and the dots on both edges of the plot.
    std::vector<float> values;
    for (int32_t i = 0; i < 40; ++i)
        values.push_back(i % 8 < 4 ? 1.0f : 0.0f);
    // Index 18 lies within a run of full scale, as 18 % 8 is 2. Setting it to silence makes a dip,
    // so a NaN that was skipped or drawn at the top would give another picture.
    values[18] = 0.0f;
    const ZeBitmap floor = paint(values);
    int32_t inside = 0;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 60; ++x)
        {
            // Black on white: any red below 255 counts as paint, softened edges included.
            const bool painted = floor.GetPixel(x, y).r != 255;
            if (x < 10 || x > 49 || y < 8 || y > 31)
            {
                ASSERT_FALSE(painted) << "outside the plot at " << x << "," << y;
            }
            inside += painted ? 1 : 0;
        }
    // Makes sure that something was drawn at all; an empty picture would pass the check for the
    // margin as well.
    EXPECT_GT(inside, 0);
    // Now the same index holds NaN and everything else is as before, so the two pictures must
    // match pixel for pixel.
    values[18] = nan;
    const ZeBitmap notANumber = paint(values);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 60; ++x)
            ASSERT_EQ(notANumber.GetPixel(x, y), floor.GetPixel(x, y)) << "at " << x << "," << y;
}

// A level that is not a number goes into the history as the bottom of the scale for every kind.
TEST(ZePluginMetersTest, ALevelThatIsNotANumberShowsAtTheBottomOfEveryScale)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ZePeakMeterSource peak;
    ZeWidthMeterSource width;
    ZeReciprocalMeterSource reduction;
    ZeGainMeterSource gain;
    ZeModulatorValueMeterSource modulator;
    ZeLoudnessMeterSource loudness;
    ZeLoudnessRangeMeterSource range;
    ZePLRMeterSource plr;
    const std::pair<const char*, ZePluginMeterSource*> sources[] = {
        {"peak", &peak},           {"width", &width},       {"reduction", &reduction}, {"gain", &gain},
        {"modulator", &modulator}, {"loudness", &loudness}, {"range", &range},         {"plr", &plr}};
    // A comparison with NaN is false, so a limit written as a plain comparison can let it through.
    // Each mapping must therefore turn it into 0.0 itself, or one bad sample would reach the
    // history and the drawing.
    for (const auto& [name, source] : sources)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(source->MapToDisplay(nan), 0.0);
        EXPECT_EQ(source->TransformValue(nan), 0.0);
    }
}

// If the scale and the bars had different lengths, a level would be read off at the wrong decibel,
// so both ends are compared to the pixel.
TEST(ZePluginMetersTest, TheAxisBesideTheMetersSpansTheirBars)
{
    PluginMetersEditorScope scope;
    ZeTestHost host(new ZeGainTestPlugin());
    ZeAudioPlugin& plugin = host.plugin();
    plugin.SetMeterKinds(kAllMeters);
    plugin.GetEditorOptions().hasRightPanel = true;
    plugin.GetEditorOptions().metersInRightPanel = true;
    plugin.ShowEditor();
    ZeControl* window = ZeAudioPluginEditor::Of(plugin).GetPluginWindow();
    // A fixed size, laid out and drawn once, gives the controls their final positions before any
    // is read.
    window->SetSize(ZeSize{900, 520});
    window->LayoutWindow();
    scope.system->Frame(window);
    ZeMeters& meters = *ZePluginMeterSet::Of(plugin)->meters;
    // Without value boxes there would be no row under the bars for the lower spacer to make up
    // for.
    ASSERT_NE(meters.displayFlags & ZeMeters::kValueBox, 0);

    // The first axis stands beside the input meter: its scale runs exactly along the bars, the
    // spacers taking the rows of the meter's name and of its value box.
    ZeControl* axisPanel = PluginMetersFind(meters.GetContainer(), "Axis");
    ASSERT_NE(axisPanel, nullptr);
    ZeControl* axisControl = PluginMetersFind(axisPanel, "dB");
    ZeControl* nameSpace = PluginMetersFind(axisPanel, "NameSpace");
    ZeControl* contentSpace = PluginMetersFind(axisPanel, "ContentSpace");
    ASSERT_NE(axisControl, nullptr);
    ASSERT_NE(nameSpace, nullptr);
    ASSERT_NE(contentSpace, nullptr);
    ZeControl* bar = nullptr;
    for (ZeMeterSettings* meter : meters.GetMeters())
        if (auto* channel = dynamic_cast<ZeChannelMeterSettings*>(meter);
            channel != nullptr && channel->panel != nullptr)
        {
            // The first channel meter that has a panel is the one the first axis stands beside.
            // Meters without a panel have no bar to measure and are passed over.
            bar = PluginMetersFind(channel->panel, "Channel0");
            break;
        }
    ASSERT_NE(bar, nullptr);
    // Positions within the window, so controls from different parents can be compared directly.
    const int32_t axisTop = axisControl->windowPosition.y;
    const int32_t axisBottom = axisTop + axisControl->GetShownSize().height;
    const int32_t barTop = bar->windowPosition.y;
    const int32_t barBottom = barTop + bar->GetShownSize().height;
    // Two controls without any height could also agree at both ends, so the scale must have some.
    EXPECT_GT(axisControl->GetShownSize().height, 0);
    EXPECT_EQ(axisTop, barTop);
    EXPECT_EQ(axisBottom, barBottom);
    plugin.DestroyPluginWindow();
}

// [SECTION] pictures --------------------------------------------------------------------------------

TEST(ZePluginMetersTest, PictureOfTheMetersPanelAndItsTimeGraph)
{
    PluginMetersEditorScope scope;
    ZeTestHost host(new ZeGainTestPlugin());
    ZeAudioPlugin& plugin = host.plugin();
    plugin.SetMeterKinds(kAllMeters);
    plugin.GetEditorOptions().hasRightPanel = true;
    plugin.GetEditorOptions().metersInRightPanel = true;
    // Set in the editor's record before the editor opens, because the panel takes its state from
    // there when it is built.
    plugin.GetEditorRecord().metersCollapsed[4] = false;
    plugin.ShowEditor();
    ZeControl* window = ZeAudioPluginEditor::Of(plugin).GetPluginWindow();
    window->SetSize(ZeSize{900, 520});
    window->LayoutWindow();
    scope.system->Frame(window);
    plugin.ProcessUpdate();
    int32_t offset = 0;
    // Two hundred blocks of 512 are about 2.1 seconds at 48 kHz. The signal depends on the offset
    // alone, so each run draws the same picture.
    for (int32_t block = 0; block < 200; ++block)
    {
        FillInputs(host, 512, offset);
        offset += 512;
        host.Process(512);
        // An update now and then, at block 0, 20 and so on up to 180, lets the displays move along
        // as they would in a running editor.
        if (block % 20 == 0)
            plugin.ProcessUpdate();
    }
    // The last update in the loop came at block 180, so this one brings the displays up to the
    // final block before the frame is drawn.
    plugin.ProcessUpdate();
    scope.system->Frame(window);
    ZeBitmap* shot = scope.system->GetBackBuffer(window);
    ASSERT_NE(shot, nullptr);
    ExpectPicture(*shot, "plugin-meters-panel.png");

    // The time graph of the same panel.
    ZeMeters& meters = *ZePluginMeterSet::Of(plugin)->meters;
    // Switches the panel from bars to the time graph; the views are then brought into line, and
    // the window is sized and laid out again before it is painted.
    meters.SetMode(true);
    meters.UpdateViews();
    window->SetSize(ZeSize{900, 520});
    window->LayoutWindow();
    // A paint of the graph sizes the histories.
    scope.system->Frame(window);
    for (int32_t block = 0; block < 100; ++block)
    {
        FillInputs(host, 512, offset);
        offset += 512;
        host.Process(512);
        // Here an update follows every block, so that the graph's history fills step by step.
        plugin.ProcessUpdate();
    }
    scope.system->Frame(window);
    shot = scope.system->GetBackBuffer(window);
    ASSERT_NE(shot, nullptr);
    ExpectPicture(*shot, "plugin-meters-time-graph.png");
    plugin.DestroyPluginWindow();
}

// [SECTION] axis panels and settings ----------------------------------------------------------------

TEST(ZePluginMetersTest, AxisPanelsCarryTheirScales)
{
    controlstest::StyledScope scope;
    std::unique_ptr<ZeControl> window(scope.MakeWindow("Axes"));
    auto* width = new ZeWidthAxisPanel(nullptr, window.get());
    // Stops here if the count is off, because the next lines read the fifth line by its index.
    ASSERT_EQ(width->axis.GetLineCount(), 5);
    EXPECT_EQ(width->axis.GetLine(4).label.GetText(), ZeString("inv"));
    EXPECT_EQ(width->axis.GetLine(4).position, 1.0);
    EXPECT_NE(PluginMetersFind(width, "WAxis"), nullptr);
    auto* range = new ZeAxisRangePanel(nullptr, window.get(), -80.0, 0.0, 10, ZeString());
    EXPECT_GT(range->axis.GetLineCount(), 0);
    // A range scale is found under the id "dB" and its panel under "Axis"; the test of the axis
    // beside the meters looks them up by these names.
    EXPECT_NE(PluginMetersFind(range, "dB"), nullptr);
    EXPECT_EQ(range->id, ZeString("Axis"));

    // A line added to a built scale keeps its caption's content as given (its own colour too) and
    // goes after the others, as a main line.
    ZeContentPtr caption(ZeString("0 dB"), 24);
    // A colour that the axis would not choose by itself, to show that the caption is taken over
    // whole and not rebuilt from its text.
    caption.Edit().textColorIndex = 3;
    range->AddAxisLine(0.5, caption);
    // The added line is the last one, although its position 0.5 lies in the middle: lines are kept
    // in the order they were added and not sorted by position.
    const ZeGraphAxisLine& added = range->axis.GetLine(range->axis.GetLineCount() - 1);
    EXPECT_EQ(added.label.GetText(), ZeString("0 dB"));
    ASSERT_NE(added.label.Get(), nullptr);
    EXPECT_EQ(added.label.Get()->textColorIndex, 3);
    EXPECT_EQ(added.position, 0.5);
    EXPECT_EQ(added.level, 0);
}

// The inputs and outputs get the level scale, -80 to 0 dB in steps of 10; the loudness meters the
// gain scale, -36 to 18 in steps of 6.
TEST(ZePluginMetersTest, TheLevelAndGainScalesStandBesideTheirMeters)
{
    PluginMetersEditorScope scope;
    ZeTestHost host(new ZeGainTestPlugin());
    ZeAudioPlugin& plugin = host.plugin();
    ZePluginMeterSet* set = ShowLiveMeters(scope, plugin, ZeAudioPlugin::kMeterOutput | ZeAudioPlugin::kMeterLoudness);
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->meters, nullptr);
    std::vector<ZeAxisRangePanel*> scales;
    // A std::function rather than auto, because the lambda calls itself. It visits a control
    // before its children, so the scales come out in the order of the control tree.
    std::function<void(ZeControl*)> collect = [&](ZeControl* control)
    {
        if (auto* scale = dynamic_cast<ZeAxisRangePanel*>(control))
            scales.push_back(scale);
        for (ZeControl* child : control->children)
            collect(child);
    };
    collect(ZeAudioPluginEditor::Of(plugin).GetPluginWindow());
    // Exactly two, the level scale first and the gain scale second; the cases below are matched to
    // them by index.
    ASSERT_EQ(scales.size(), 2u);
    struct Case
    {
        const char* name;
        const char* first;
        const char* last;
        // One line for each decibel, both ends included: 0 - (-80) + 1 = 81 and 18 - (-36) + 1 =
        // 55.
        int32_t lines;
        std::vector<std::string> main;
    } cases[] = {
        {"level", "-80", "0", 81, {"-80", "-70", "-60", "-50", "-40", "-30", "-20", "-10", "0"}},
        {"gain", "-36", "18", 55, {"-36", "-30", "-24", "-18", "-12", "-6", "0", "6", "12", "18"}},
    };
    for (size_t i = 0; i < 2; ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const ZeGraphAxis& axis = scales[i]->axis;
        ASSERT_EQ(axis.GetLineCount(), c.lines) << "a line every decibel";
        EXPECT_EQ(axis.GetLine(0).label.GetText().ToUTF8(), c.first);
        EXPECT_EQ(axis.GetLine(c.lines - 1).label.GetText().ToUTF8(), c.last);
        std::vector<std::string> main;
        // Level 0 marks a main line; the lines between the steps have another level and are
        // skipped.
        for (int32_t k = 0; k < axis.GetLineCount(); ++k)
            if (axis.GetLine(k).level == 0)
                main.push_back(axis.GetLine(k).label.GetText().ToUTF8());
        EXPECT_EQ(main, c.main) << "a main line every step";
        EXPECT_NE(PluginMetersFind(scales[i], "dB"), nullptr);
    }
}

// The same Store call saves or loads, depending on the context's flag. The mode is written as a
// name, so the stored settings do not hang on the numbers of the modes.
TEST(ZePluginMetersTest, LoudnessSettingsStoreTheModeByName)
{
    ZeLoudnessMeterSource source;
    source.mode = 2;
    source.prefiltering = false;
    ZeXMLElement element(ZeString("Source"));
    ZeStoreContext save{ZeStoreContext::kSaving, &element};
    source.Store(save);
    EXPECT_EQ(element.GetAttributeString(ZeHashedString(ZeString("Mode")), ZeString()), ZeString("ShortTerm max"));
    // An attribute that was not written keeps the value the loading source already has, which for
    // a new source is the default of -23 checked below.
    EXPECT_FALSE(element.HasAttribute(ZeHashedString(ZeString("Target")))) << "the default target is not written";

    ZeLoudnessMeterSource loaded;
    ZeStoreContext load{0, &element};
    // The flags are 0, without kSaving, so this context loads.
    loaded.Store(load);
    EXPECT_EQ(loaded.mode, 2);
    EXPECT_FALSE(loaded.prefiltering);
    EXPECT_DOUBLE_EQ(loaded.target, -23.0);

    // An unknown mode name keeps the mode in use.
    element.SetAttribute(ZeHashedString(ZeString("Mode")), ZeVariant(ZeString("Sideways")));
    // Set to a mode other than the 2 loaded before, so that keeping the current mode can be told
    // from falling back to some fixed one.
    loaded.mode = 1;
    loaded.Store(load);
    EXPECT_EQ(loaded.mode, 1);
}

namespace
{
struct MenuRow
{
    // The command number that HandleMenuCommand takes; 0 stands for a separator, whose caption
    // then serves only as a label in the test's messages.
    int64_t value;
    const char* caption;
    const char* description;
    int32_t icon;
};

// The rows of a meter's context menu against the expected ones: each value and each row's picture
// (its STML tree, built from the caption, description and icon) of the meter's own rows; a
// separator has value 0.
void ExpectMenuRows(ZeMeterSlot& slot, const std::vector<MenuRow>& expected)
{
    // Builds the menu afresh and without a parent, so no window is needed and each call sees the
    // slot's current state.
    ZeMenu menu(nullptr, ZeString("Menu"));
    slot.AddMenuItems(menu);
    // A wrong count ends the comparison, since the loop reads the items by index. An ASSERT leaves
    // only this helper, not the test that called it.
    ASSERT_EQ(menu.GetItems().GetCount(), static_cast<int32_t>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(expected[i].caption);
        ZeMenuItem* item = menu.GetMenuItem(static_cast<int32_t>(i));
        EXPECT_EQ(item->GetValue(), expected[i].value);
        // A separator has no row of its own to compare.
        if (expected[i].value == 0)
            continue;
        ZeContent row;
        row.SetSTMLText(ZeSTMLDocument::MakeIconTextRow(ZeString::FromUTF8(expected[i].caption),
                                                        ZeString::FromUTF8(expected[i].description), expected[i].icon,
                                                        false));
        const ZeContent* shown = item->GetContent().Get();
        ASSERT_TRUE(shown != nullptr && shown->GetSTML() != nullptr);
        // Compares the trees written out as text, which covers caption, description and icon at
        // once and shows the difference when it fails.
        EXPECT_EQ(shown->GetSTML()->DumpTree(), row.GetSTML()->DumpTree());
    }
}
} // namespace

// The context menus of the meters offer the measurement options as they are: the loudness modes
// (the current one marked), the display's "Maximum value", prefiltering and the target; the crest
// meter's RMS windows and AES-17; the width meter's prefiltering; a peak meter only the display's.
TEST(ZePluginMetersTest, TheMeterMenusShowTheSourcesOptions)
{
    constexpr int32_t on = kZeIconCheckBoxOn;
    constexpr int32_t off = kZeIconCheckBoxOff;
    // Taken from the class itself, so a new wording there needs no change here; the other texts
    // are spelled out.
    const char* const maxHint = ZeMeterSettings::kMaximumValueHint;
    const char* const prefilter = "EBU standard prefiltering simulating human loudness perception";
    LoosePanel panel;

    ZeMeterSlot loudness(ZeMeterKind::Loudness, "LU", "Output loudness");
    // The slot has a kind but no source yet: the menu must stay empty rather than reach for a
    // source that is not there.
    EXPECT_NO_FATAL_FAILURE(ExpectMenuRows(loudness, {})) << "nothing before the meter exists";
    loudness.Create(panel.meters, ZeMeterSlotSettings{});
    auto* lu = static_cast<ZeLoudnessMeterSource*>(loudness.source);
    // Mode 2 belongs to command 102, so that row alone carries the checked box.
    lu->SetMode(2);
    lu->target = -18.0;
    ExpectMenuRows(loudness,
                   {{100, "Momentary loudness", "Uses 0.4 seconds integration window", off},
                    {101, "Short-term loudness", "Uses 3 seconds integration window", off},
                    {102, "Short-term loudness maximum", "Uses 3 seconds integration window, displays maximum", on},
                    {103, "Integrated loudness", "Infinite integration with gating", off},
                    {0, "separator", "", 0},
                    {1000, "Maximum value", maxHint, off},
                    {110, "Loudness prefiltering", prefilter, on},
                    {111, "Target : -18.0 LUFS", "Lets you change the target LUFS value.", kZeIconPencil}});
    // Without selectable modes neither the modes nor their separator.
    lu->modeSelectable = false;
    lu->prefiltering = false;
    // Changes the box of the row with value 1000, which belongs to the display and not to the
    // source.
    loudness.display->displayMaximum = true;
    ExpectMenuRows(loudness, {{1000, "Maximum value", maxHint, on},
                              {110, "Loudness prefiltering", prefilter, off},
                              {111, "Target : -18.0 LUFS", "Lets you change the target LUFS value.", kZeIconPencil}});
    // A meter fixed to the integrated loudness offers no maximum of it.
    lu->SetMode(3);
    // The row is left out only when the mode is both fixed and integrated; with selectable modes,
    // below, it is there in the same mode 3.
    ExpectMenuRows(loudness, {{110, "Loudness prefiltering", prefilter, off},
                              {111, "Target : -18.0 LUFS", "Lets you change the target LUFS value.", kZeIconPencil}});
    lu->modeSelectable = true;
    // The maximum is still checked: leaving its row out did not switch the setting off.
    ExpectMenuRows(loudness,
                   {{100, "Momentary loudness", "Uses 0.4 seconds integration window", off},
                    {101, "Short-term loudness", "Uses 3 seconds integration window", off},
                    {102, "Short-term loudness maximum", "Uses 3 seconds integration window, displays maximum", off},
                    {103, "Integrated loudness", "Infinite integration with gating", on},
                    {0, "separator", "", 0},
                    {1000, "Maximum value", maxHint, on},
                    {110, "Loudness prefiltering", prefilter, off},
                    {111, "Target : -18.0 LUFS", "Lets you change the target LUFS value.", kZeIconPencil}});

    ZeMeterSlot crest(ZeMeterKind::Crest, "Crest", "Output crest");
    crest.Create(panel.meters, ZeMeterSlotSettings{});
    ExpectMenuRows(crest,
                   {{100, "1ms windows", "Extremely short RMS window", off},
                    {101, "10ms windows", "Short RMS window", off},
                    {102, "100ms windows", "Medium RMS window", on},
                    {103, "1000ms windows", "Long RMS window", off},
                    {0, "separator", "", 0},
                    {1000, "Maximum value", maxHint, off},
                    {110, "Loudness prefiltering", prefilter, on},
                    {111, "+3dB (AES-17)", "Enables the +3dB increase, which follows the AES-17 standard", off}});
    // A window of 0.05 s marks none of the four.
    static_cast<ZeCrestMeterSource*>(crest.source)->rmsLength = 0.05;
    ZeMenu menu(nullptr, ZeString("Menu"));
    crest.AddMenuItems(menu);
    ZeContent unmarked;
    unmarked.SetSTMLText(
        ZeSTMLDocument::MakeIconTextRow(ZeString("100ms windows"), ZeString("Medium RMS window"), off, false));
    // Row 2 is the window of 100 ms, the one marked by default, so it is the one to look at for a
    // mark left behind.
    EXPECT_EQ(menu.GetMenuItem(2)->GetContent().Get()->GetSTML()->DumpTree(), unmarked.GetSTML()->DumpTree());

    ZeMeterSlot width(ZeMeterKind::Width, "Width", "Output width");
    width.Create(panel.meters, ZeMeterSlotSettings{});
    ExpectMenuRows(width, {{1000, "Maximum value", maxHint, off}, {110, "Loudness prefiltering", prefilter, on}});

    ZeMeterSlot peak(ZeMeterKind::Peak, "Out", "Output");
    peak.Create(panel.meters, ZeMeterSlotSettings{});
    // A peak source has no measurement options, so there is neither a separator nor a second
    // group.
    ExpectMenuRows(peak, {{1000, "Maximum value", maxHint, off}});
}

// A right click on a meter's value box opens its menu at the clicked control, and the chosen entry
// changes the source: here the loudness mode.
TEST(ZePluginMetersTest, ARightClickOnAMeterOpensItsMenuAndTheChoiceReachesTheSource)
{
    PluginMetersEditorScope scope;
    ZeTestHost host(new ZeGainTestPlugin());
    ZeAudioPlugin& plugin = host.plugin();
    plugin.SetMeterKinds(ZeAudioPlugin::kMeterLoudness);
    plugin.GetEditorOptions().hasRightPanel = true;
    plugin.GetEditorOptions().metersInRightPanel = true;
    plugin.ShowEditor();
    // Refers to the slot within the plug-in's set, so the source read at the end is the one the
    // open editor shows.
    ZeMeterSlot& slot = ZePluginMeterSet::Of(plugin)->loudness;
    ASSERT_NE(slot.display, nullptr);
    // The value box forwards its right clicks (the bars do when they show texts of their own).
    ZeControl* bar = PluginMetersFind(slot.display->panel, "Content");
    ASSERT_NE(bar, nullptr);
    ZeControlEventArgs click;
    // The event names the clicked control; the menu is then attached to it, and the lookup below
    // finds the menu through the same control.
    click.control = bar;
    // Runs the handlers at once instead of queuing them, so the menu is there when the next line
    // looks for it.
    bar->RightClickEvent.ExecuteImmediately(click);
    auto* menu = dynamic_cast<ZeMenu*>(ZeMenuOwnerSlot::Find(bar));
    ASSERT_NE(menu, nullptr) << "the meter's menu pops up";
    // Row 3 is the integrated loudness. The check ties the code sent below to an entry the menu
    // really offers.
    EXPECT_EQ(menu->GetMenuItem(3)->GetValue(), 103);
    ZeControlEventArgs chosen;
    // The chosen entry travels as its value in the event's code, the same number HandleMenuCommand
    // takes.
    chosen.code = 103;
    menu->ChosenEvent.ExecuteImmediately(chosen);
    EXPECT_EQ(static_cast<ZeLoudnessMeterSource*>(slot.source)->mode, 3);
    plugin.DestroyPluginWindow();
}
