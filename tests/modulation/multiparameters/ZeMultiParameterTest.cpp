// Tests of the multiparameter object: a gain plug-in with three multiparameters driving its
// parameters through links in every mode, checked block by block; steps, banks and the XY pad;
// meters, learning and the re-entry guard; value texts, the host face and allocation per block.
#include "modulation/multiparameters/ZeMultiParameter.h"

#include "bindings/ZeValueBindingSpecial.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "core/text/format/ZeValueText.h"
#include "core/threads/ZeLock.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControl.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/editors/ZeMultiParameterControls.h"
#include "modulation/editors/ZeMultiParameterEditor.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "plugin/core/ZePluginSharedState.h"
#include "plugin/core/base/ZeUndoHistory.h"
#include "plugin/parameters/kinds/ZeNamedChoices.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeAllocationCount.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

namespace
{
// At this rate a block of 480 samples lasts 10 ms, so a hundred of them make one second; the
// expected values of the timed tests rest on that.
constexpr double kRate = 48000.0;

/// A gain plug-in with three percent parameters and three multiparameters on a null host.
struct MultiGain
{
    // The members are built in the order of their declaration: the buffers, then plugin without a
    // value, then host. The pointer gets its value inside the initialiser of host, so plugin has
    // to stay declared before host.
    MultiGain()
        : host(plugin = new ZeGainTestPlugin(3, 3), kRate)
    {
        plugin->Setup();
        // Turns the three percent parameters into indices of the plug-in's parameter table, the
        // form that AddLink and SetParameterValue take. These are not the numbers 0 to 2 that
        // Multi and Target take.
        for (int32_t i = 0; i < 3; ++i)
            targets[i] = plugin->FindParameterObject(plugin->extras[static_cast<size_t>(i)]);
    }
    // The multiparameter is looked up again on each call through a temporary view of the plug-in;
    // the reference is to the multiparameter itself. The pointer is dereferenced unchecked, so i
    // has to stay within 0 to 2.
    ZeMultiParameter& Multi(int32_t i) { return *ZePluginModulation(*plugin).GetMultiParameter(i); }
    double Target(int32_t i) { return plugin->extras[static_cast<size_t>(i)]->GetValue(); }
    /// A link of multiparameter m to target t over the interval low..high.
    ZeMultiParameterLink& Link(int32_t m, int32_t t, double low = 0.0, double high = 1.0)
    {
        // A value v lands at low + v * (high - low), and low may lie above high: over 1.0..0.0 a
        // value of 0.25 gives 0.75. The fields are written after the link was added, and the
        // values are not applied here, so a target moves with the next SetValue, ApplyValue or
        // block.
        ZeParameterLink* link = Multi(m).AddLink(targets[t]);
        link->m_rangeMode = static_cast<int32_t>(ZeRangeMode::Interval);
        link->m_value.SetValue(low);
        link->m_maxValue.SetValue(high);
        return static_cast<ZeMultiParameterLink&>(*link);
    }
    /// One block of n samples (at most kMaxBlock) of a steady input, so that the plug-in never sleeps.
    void Block(int32_t n)
    {
        // ProcessBlock gets four input pointers, so the same two buffers serve twice. The outputs
        // have buffers of their own, which leaves the steady 1.0 of the inputs in place from block
        // to block.
        float* inputs[4] = {in0.data(), in1.data(), in0.data(), in1.data()};
        float* outputs[2] = {out0.data(), out1.data()};
        plugin->ProcessBlock(inputs, outputs, n, ZeAudioTimeInfo());
    }
    /// The same with silent input: the plug-in falls asleep after its first block.
    void SilentBlock(int32_t n)
    {
        float* inputs[4] = {silence.data(), silence.data(), silence.data(), silence.data()};
        float* outputs[2] = {out0.data(), out1.data()};
        plugin->ProcessBlock(inputs, outputs, n, ZeAudioTimeInfo());
    }
    // The length of each sample buffer. Block and SilentBlock don't compare n with it, so a larger
    // n would run past the end of the vectors.
    static constexpr int32_t kMaxBlock = 1024;
    std::vector<float> silence = std::vector<float>(kMaxBlock, 0.0f);
    // The later buffers are copies of in0, which works because in0 is declared, and so
    // initialised, before them.
    std::vector<float> in0 = std::vector<float>(kMaxBlock, 1.0f), in1 = in0, out0 = in0, out1 = in0;

    // Declared ahead of host because the constructor assigns it while it initialises host. The rig
    // has no destructor that deletes it.
    ZeGainTestPlugin* plugin;
    ZeTestHost host;
    // The -1 marks an index that was not looked up yet; the constructor replaces the three
    // entries.
    int32_t targets[3] = {-1, -1, -1};
};
} // namespace

// The ids count from 1 while the code counts from 0, so "Param 1" belongs to Multi(0). The check
// compares addresses: the host slot has to be the Value member itself, not a copy that would have
// to be kept in step.
TEST(ZeMultiParameterTest, TheValuesAreFixedHostSlotsOfTheGroup)
{
    MultiGain g;
    ASSERT_EQ(g.plugin->GetMultiParameterCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        ZeString id("MultiParameters - Param ");
        id.Append(ZeString::FromInteger(i + 1));
        const int32_t index = g.plugin->FindParameterByID(id);
        // An assertion rather than an expectation, because the next line uses the index to fetch a
        // record and a missing id would give a negative one.
        ASSERT_GE(index, 0) << i;
        EXPECT_EQ(g.plugin->GetRecord(index)->parameter, &g.Multi(i).Value);
        EXPECT_TRUE(g.Multi(i).Value.HasFlag(ZeParameterFlag::Automatable)) << "the host automates the value";
    }
    ZeString enabled("MultiParameters - Param 2 - Enabled");
    EXPECT_GE(g.plugin->FindParameterByID(enabled), 0);
}

// The help text of a multiparameter's controls comes from its info text: an order control's items
// stand before the help (from the first "<" on), "#" and a key stand for a built-in text, and a
// text without markup gets a paragraph for each line feed.
TEST(ZeMultiParameterTest, TheHelpTextComesFromTheInfoText)
{
    // Sets the framework globals up for this test and takes them down in the destructor, so that
    // an early return of a failed assertion takes them down as well. It stands before the rig,
    // which is therefore destroyed first, while the globals are still up.
    struct Live
    {
        Live() { ZeFrameworkGlobals::Get().SetUp(); }
        ~Live() { ZeFrameworkGlobals::Get().TearDown(); }
    } live;
    const ZeString builtIn = ZeFrameworkGlobals::Get().GetText(ZeString("F_MIDI"));
    // With an empty built-in text the "#F_MIDI" case would also pass for a help text that was not
    // found at all.
    ASSERT_FALSE(builtIn.IsEmpty());
    MultiGain rig;
    struct Case
    {
        const char* name;
        int32_t editorMode;
        const char* info;
        // Owns its characters, because one of the expected texts is made at run time from the
        // built-in text and not from a literal.
        std::string help;
    };
    // The two order controls with help show that what precedes the first "<" is dropped whole,
    // colour and count included: "A;B<x>" leaves "<x>". Without a "<" nothing is left, so the
    // second line "more" doesn't count as help.
    const Case cases[] = {
        {"plain lines", 0, "First line\nSecond line", "First line<p>Second line"},
        {"markup keeps its line feeds", 0, "<b>Gain</b>\nmore", "<b>Gain</b>\nmore"},
        {"a built-in text", 0, "#F_MIDI", builtIn.ToUTF8()},
        {"an order control's help", 31, "Dry;Wet#FF0000*2<name>Order</name> of the stages",
         "<name>Order</name> of the stages"},
        {"an order control without help", 32, "Dry;Wet\nmore", ""},
        {"an order control's help starts at its first markup", 31, "A;B<x>", "<x>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeMultiParameter& multi = rig.Multi(0);
        multi.GUIEditorMode = c.editorMode;
        multi.Info = ZeString::FromUTF8(c.info);
        EXPECT_EQ(multi.GetHelpText().ToUTF8(), c.help);
    }
}

TEST(ZeMultiParameterTest, NormalModeWithoutSpeedReachesTheTargetsInTheSameCall)
{
    MultiGain g;
    g.Link(0, 0, 0.2, 0.6);
    g.Link(0, 1, 1.0, 0.0);
    g.Multi(0).SetValue(0.25);
    EXPECT_NEAR(g.Target(0), 0.2 + 0.25 * 0.4, 1e-12);
    EXPECT_NEAR(g.Target(1), 0.75, 1e-12);
    // A host value goes the same way.
    g.plugin->SetParameterValue(g.plugin->FindParameterObject(&g.Multi(0).Value), 1.0);
    EXPECT_NEAR(g.Target(0), 0.6, 1e-12);
}

// The host's values reach the targets by every way a host sends them: set before a block, and
// handed over with the block.
TEST(ZeMultiParameterTest, HostValuesOfALinkedValueReachItsTargetsByEveryWay)
{
    MultiGain g;
    g.Link(0, 0, 0.2, 0.6);
    const int32_t index = g.plugin->FindParameterObject(&g.Multi(0).Value);
    // One block runs before the first host value, so both values meet a plug-in that is already
    // processing.
    g.Block(64);
    g.plugin->SetParameterFromHost(0, index, 0.25);
    g.Block(64);
    EXPECT_NEAR(g.Target(0), 0.3, 1e-9) << "set before the block";
    // Holds the same three values in the same order as the SetParameterFromHost call above: 0, the
    // parameter's index, then the value.
    const ZeHostParameterValue value{0, index, 1.0};
    float* inputs[4] = {g.in0.data(), g.in1.data(), g.in0.data(), g.in1.data()};
    float* outputs[2] = {g.out0.data(), g.out1.data()};
    g.plugin->ProcessBlock(inputs, outputs, 64, ZeAudioTimeInfo(), &value, 1);
    // The check comes one block after the hand-over, so the test leaves open whether the value
    // takes effect in the block it came with or in the one after it.
    g.Block(64);
    EXPECT_NEAR(g.Target(0), 0.6, 1e-9) << "handed over with the block";
}

// The speed is the time for the full range. A block lasts 480 / 48000 = 0.01 s, so at a speed of 2
// s the current value moves 0.01 / 2 = 0.005 per block.
TEST(ZeMultiParameterTest, SpeedMovesTheCurrentValueBlockByBlock)
{
    MultiGain g;
    g.Link(0, 0);
    ZeMultiParameter& m = g.Multi(0);
    m.Speed.SetValue(2.0);
    m.SetValue(0.0);
    // Brings the current value to 0 without a glide. A multiparameter starts at 0.5, and with a
    // speed of 2 s one block would take it only 0.005 away from there, so the assertion after the
    // next block would fail.
    m.ApplyValue(false, true);
    g.Block(480);
    ASSERT_NEAR(g.Target(0), 0.0, 1e-12);
    // Writes the value parameter by itself. The target follows through the ApplyValue call or the
    // blocks, which lets the test look at the moment in between.
    m.Value.SetValue(1.0);
    m.ApplyValue(false, false);
    EXPECT_NEAR(g.Target(0), 0.0, 1e-12) << "the block update moves it, not the set";
    for (int32_t block = 1; block <= 10; ++block)
    {
        g.Block(480);
        EXPECT_NEAR(m.GetCurrentValue(), 0.005 * block, 1e-9) << block;
        EXPECT_NEAR(g.Target(0), 0.005 * block, 1e-9) << block;
    }
}

// Speed (0..10 s) and switch time (0..60 s) are square-law times shown in milliseconds.
TEST(ZeMultiParameterTest, SpeedAndSwitchTimeAreSquareLawTimes)
{
    MultiGain g;
    ZeMultiParameter& m = g.Multi(0);
    EXPECT_DOUBLE_EQ(m.Speed.GetMaximum(), 10.0);
    EXPECT_DOUBLE_EQ(m.SwitchTime.GetMaximum(), 60.0);
    m.Speed.SetValue(2.5);
    // The normalised value is the square root of the share of the range: 2.5 of 10 s is a quarter,
    // which gives 0.5. The 15 of 60 s below work out the same way.
    EXPECT_DOUBLE_EQ(m.Speed.GetNormalisedValue(), 0.5);
    EXPECT_EQ(m.Speed.GetValueText(), FormatMilliseconds(2.5));
    m.SwitchTime.SetValue(15.0);
    EXPECT_DOUBLE_EQ(m.SwitchTime.GetNormalisedValue(), 0.5);
}

TEST(ZeMultiParameterTest, StepCountsRoundHalvesToEven)
{
    struct Case
    {
        int32_t steps;
        double value;
        double expected;
    };
    const Case cases[] = {{1, 0.3, 0.3},   {2, 0.4, 0.0},   {2, 0.6, 1.0},
                          {5, 0.125, 0.0}, {5, 0.375, 0.5}, {5, 0.7, 0.75}};
    for (const Case& c : cases)
    {
        // Packs the case into one number for the failure message: 50.7 stands for five steps at
        // the value 0.7.
        SCOPED_TRACE(c.steps * 10 + c.value);
        // A new rig for each case, so that neither a target nor a step count is left over from the
        // case before.
        MultiGain g;
        g.Link(0, 0);
        g.Multi(0).StepCount.SetValue(c.steps);
        g.Multi(0).SetValue(c.value);
        EXPECT_NEAR(g.Target(0), c.expected, 1e-12);
    }
}

TEST(ZeMultiParameterTest, SwitchTimeCrossfadesOverOneSecond)
{
    MultiGain g;
    g.Link(0, 0, 0.2, 0.8);
    ZeMultiParameter& m = g.Multi(0);
    m.Mode = ZeMultiParameter::kSwitch;
    // Done while the switch time is still 0, so the switch takes its off position at once and the
    // target stands at 0.2 before a time is set.
    m.SetValue(0.0);
    ASSERT_NEAR(g.Target(0), 0.2, 1e-12);
    m.SwitchTime.SetValue(1.0);
    // Makes the present off state the resting point, so that the value written next is what starts
    // the transition.
    m.ResetTransitionState();
    m.Value.SetValue(1.0);
    // 100 blocks of 480 samples: one second, the target moves from the off end to the on end.
    for (int32_t block = 1; block <= 100; ++block)
    {
        g.Block(480);
        EXPECT_NEAR(g.Target(0), 0.2 + 0.6 * std::min(1.0, block / 100.0), 1e-9) << block;
    }
    // The position reaches its end with block 100. The running flag is asked for one block later,
    // after the transition had a block to finish in.
    g.Block(480);
    EXPECT_FALSE(m.IsTransitionRunning());
    EXPECT_NEAR(g.Target(0), 0.8, 1e-12);
}

// A host that writes the other side of 0.5 while a switch or trigger is still moving turns the
// movement round from where it stands, as a press of the control does; it does not wait for the
// movement to finish first.
TEST(ZeMultiParameterTest, AValueWrittenAgainstARunningTransitionTurnsItRound)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        int32_t blocksBefore; // 480-sample blocks of a one-second transition before the write
        double written;
        double positionBefore;
        double positionAfter; // one block after the write
    };
    // A block moves a one-second transition by 0.01. The first case rises for 25 blocks to 0.25
    // and is at 0.24 one block after the write; the second rises for 100 blocks, falls for 25 to
    // 0.75 and then turns to 0.76. The trigger needs no second write to fall: it turns by itself
    // at the top.
    const Case cases[] = {
        {"a switch set back while it rises", ZeMultiParameter::kSwitch, 25, 0.0, 0.25, 0.24},
        {"a switch set on again while it falls", ZeMultiParameter::kSwitch, 125, 1.0, 0.75, 0.76},
        {"a trigger pressed again while it falls", ZeMultiParameter::kTrigger, 150, 1.0, 0.5, 0.51},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MultiGain g;
        g.Link(0, 0, 0.2, 0.8);
        ZeMultiParameter& m = g.Multi(0);
        m.Mode = c.mode;
        // The value goes to 0 before the switch time is set, so the case starts from a settled off
        // position and not from a transition that is already on its way.
        m.SetValue(0.0);
        m.SwitchTime.SetValue(1.0);
        m.ResetTransitionState();
        m.Value.SetValue(1.0);
        for (int32_t block = 0; block < c.blocksBefore; ++block)
        {
            // The switch is set back at the top, half way through the test's second second.
            if (c.mode == ZeMultiParameter::kSwitch && block == 100)
                m.Value.SetValue(0.0);
            g.Block(480);
        }
        // The write has to meet a moving transition. If it had ended, the next block would start a
        // new one and the position after it would say nothing about turning round.
        ASSERT_TRUE(m.IsTransitionRunning());
        ASSERT_NEAR(m.GetSwitchPosition(), c.positionBefore, 1e-9);
        m.Value.SetValue(c.written);
        g.Block(480);
        EXPECT_TRUE(m.IsTransitionRunning());
        EXPECT_NEAR(m.GetSwitchPosition(), c.positionAfter, 1e-9);
        // The target follows the turned position through the link: a position of 0.24 gives 0.2 +
        // 0.6 * 0.24 = 0.344.
        EXPECT_NEAR(g.Target(0), 0.2 + 0.6 * c.positionAfter, 1e-9);
        // The written value decides the on state at the threshold 0.5: a written 0 reads as off
        // and a written 1 as on, although the position is still between the ends.
        EXPECT_EQ(m.IsSwitchOn(), c.written >= 0.5);
    }
}

// Both modes cover 0.2 to 0.8 in one second, so half a second of silence gives 0.5. After 1.2 s
// the target has to rest at 0.8 and not run past it.
TEST(ZeMultiParameterTest, TransitionsKeepTimeWhileThePluginSleeps)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        double expectedHalfway; // after 0.5 s of silence
        double expectedAfter;   // after 1.2 s of silence
    };
    const Case cases[] = {
        {"a one-second switch", ZeMultiParameter::kSwitch, 0.5, 0.8},
        {"a one-second glide of the normal mode", ZeMultiParameter::kNormal, 0.5, 0.8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MultiGain g;
        g.Link(0, 0, 0.2, 0.8);
        ZeMultiParameter& m = g.Multi(0);
        m.Mode = c.mode;
        m.SetValue(0.0);
        ASSERT_NEAR(g.Target(0), 0.2, 1e-12);
        // The two modes take their duration from different parameters: the switch from SwitchTime,
        // the normal mode from Speed.
        if (c.mode == ZeMultiParameter::kSwitch)
            m.SwitchTime.SetValue(1.0);
        else
            m.Speed.SetValue(1.0);
        m.ResetTransitionState();
        // Silence: the plug-in sleeps from its first block on (a set-up leaves it ready to).
        g.SilentBlock(480);
        ASSERT_TRUE(g.plugin->IsSleeping());
        // Read after the plug-in fell asleep. The last check compares with it, so a single
        // processing call during the 120 silent blocks would show.
        const int32_t callsAsleep = g.plugin->calls;
        m.Value.SetValue(1.0);
        for (int32_t block = 1; block <= 50; ++block)
            g.SilentBlock(480);
        EXPECT_NEAR(g.Target(0), c.expectedHalfway, 1e-9);
        EXPECT_GT(g.Target(0), 0.2 + 1e-6) << "the transition moved during the silence";
        for (int32_t block = 51; block <= 120; ++block)
            g.SilentBlock(480);
        EXPECT_NEAR(g.Target(0), c.expectedAfter, 1e-9);
        EXPECT_TRUE(g.plugin->IsSleeping());
        EXPECT_EQ(g.plugin->calls, callsAsleep) << "the processing itself rests";
    }
}

// The movement of a switch continues while the plug-in sleeps, so the sleeping path has to keep
// the same rule as the processing one: no allocation on the audio thread.
TEST(ZeMultiParameterTest, SleepingBlocksWithARunningSwitchAllocateNothing)
{
    MultiGain g;
    g.Link(0, 0);
    ZeMultiParameter& m = g.Multi(0);
    m.Mode = ZeMultiParameter::kSwitch;
    m.SetValue(0.0);
    m.SwitchTime.SetValue(1.0);
    m.ResetTransitionState();
    // Puts the plug-in to sleep before anything is counted; the assertion makes sure that the
    // counted blocks really take the sleeping path.
    g.SilentBlock(256);
    ASSERT_TRUE(g.plugin->IsSleeping());
    m.Value.SetValue(1.0);
    // One pass is 20 blocks of 256 samples, 5120 samples or about 0.107 s. The first pass is
    // reported apart from the later ones, and both have to be free of allocations.
    const ZeBlockPassCounts counts = ZeCountBlockPasses(
        [&]
        {
            for (int32_t i = 0; i < 20; ++i)
                g.SilentBlock(256);
        });
    // Shows that the switch moved during the counted blocks; counts of 0 would prove little if
    // nothing had happened in them.
    EXPECT_GT(g.Target(0), 0.0);
    EXPECT_EQ(counts.first, 0);
    EXPECT_EQ(counts.later, 0);
}

// The switch time is still at its default, and no block runs. The host's value therefore has to
// bring both the position and the target to 1 inside the one call.
TEST(ZeMultiParameterTest, ASwitchWithoutTimeTakesItsValueAtOnce)
{
    MultiGain g;
    g.Link(0, 0);
    ZeMultiParameter& m = g.Multi(0);
    m.Mode = ZeMultiParameter::kSwitch;
    g.plugin->SetParameterValue(g.plugin->FindParameterObject(&m.Value), 1.0);
    EXPECT_NEAR(g.Target(0), 1.0, 1e-12);
    EXPECT_EQ(m.GetSwitchPosition(), 1.0);
}

// The sequence covers a whole pulse: ten blocks up, one in which the button releases while the
// target is still at 1.0, ten blocks down in steps of 0.1, and one more after which nothing is
// running.
TEST(ZeMultiParameterTest, TriggerRisesAndFallsBackByItself)
{
    MultiGain g;
    g.Link(0, 0);
    ZeMultiParameter& m = g.Multi(0);
    m.Mode = ZeMultiParameter::kTrigger;
    m.SwitchTime.SetValue(0.1);
    m.SetValue(0.0);
    m.ResetTransitionState();
    m.Value.SetValue(1.0);
    g.plugin->GetSharedState().maxLFOBlockSize = 2048; // one step per block
    // 0.1 s = 4800 samples = 10 blocks up; the block that passes the top turns it, then 10 down.
    for (int32_t block = 1; block <= 10; ++block)
        g.Block(480);
    EXPECT_NEAR(g.Target(0), 1.0, 1e-9);
    g.Block(480);
    EXPECT_NEAR(g.Target(0), 1.0, 1e-9);
    // The button goes back to 0 at the turning point, long before the target does, so a new press
    // during the fall is again a change from 0 to 1.
    EXPECT_EQ(m.GetValue(), 0.0) << "the trigger button releases at the top";
    for (int32_t block = 1; block <= 10; ++block)
    {
        g.Block(480);
        EXPECT_NEAR(g.Target(0), 1.0 - block / 10.0, 1e-9) << block;
    }
    g.Block(480);
    EXPECT_FALSE(m.IsTransitionRunning());
}

// A switch on its way steps with every modulation block of the shared size, and the processing
// sees each step; once the switch arrived, the blocks are whole again.
TEST(ZeMultiParameterTest, ASwitchOnItsWayCutsTheBlockAtTheModulationSize)
{
    // Notes the length of each stretch the plug-in is asked to process together with the target's
    // value at that moment, which is how the test sees the cuts inside one host block.
    struct Recording : ZeGainTestPlugin
    {
        Recording()
            : ZeGainTestPlugin(1, 1)
        {
        }
        void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override
        {
            // Reads the parameter before the base class runs, so the entry holds the value that
            // these samples are processed with.
            seen.emplace_back(n, extras[0]->GetValue());
            ZeGainTestPlugin::ProcessBasicPlugin(inputs, outputs, n);
        }
        std::vector<std::pair<int32_t, double>> seen;
    };
    // This test needs its own plug-in class, so it sets up the plug-in, the host and the link by
    // hand instead of using MultiGain.
    auto* plugin = new Recording();
    ZeTestHost host(plugin, kRate);
    plugin->GetPluginSettings().sleepOnSilence = false; // the host's input is silent
    plugin->Setup();
    plugin->GetSharedState().maxLFOBlockSize = 128;
    ZeMultiParameter& m = *ZePluginModulation(*plugin).GetMultiParameter(0);
    ZeParameterLink* link = m.AddLink(plugin->FindParameterObject(plugin->extras[0]));
    link->m_rangeMode = static_cast<int32_t>(ZeRangeMode::Interval);
    link->m_value.SetValue(0.0);
    link->m_maxValue.SetValue(1.0);
    m.Mode = ZeMultiParameter::kSwitch;
    m.SwitchTime.SetValue(0.01); // 480 samples
    m.SetValue(0.0);
    m.ResetTransitionState();
    m.Value.SetValue(1.0);
    // Room for more entries than the five expected, so the vector doesn't grow in the middle of a
    // block.
    plugin->seen.reserve(16);
    host.Process(512);
    host.Process(512);
    // The transition lasts 480 samples. Three stretches of 128 bring it to 384 / 480 = 0.8; the
    // fourth would reach 512 / 480 and stops at 1.0. The second host block of 512 samples then
    // arrives in one piece.
    const std::vector<std::pair<int32_t, double>> expected = {
        {128, 128.0 / 480.0}, {128, 256.0 / 480.0}, {128, 384.0 / 480.0}, {128, 1.0}, {512, 1.0}};
    // An assertion, because the loop below reads both vectors up to the expected size.
    ASSERT_EQ(plugin->seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(plugin->seen[i].first, expected[i].first) << i;
        EXPECT_NEAR(plugin->seen[i].second, expected[i].second, 1e-9) << i;
    }
    EXPECT_FALSE(m.IsTransitionRunning());
}

TEST(ZeMultiParameterTest, ARandomizerTriggerSendsFreshRandomValuesOnEachPressOnly)
{
    // Plays one seeded sequence and returns three draws: both targets after the first press, then
    // the first target after the second press. It returns a value, so it has to use EXPECT: the
    // fatal ASSERT macros need a function that returns void.
    const auto run = [](uint64_t seed)
    {
        MultiGain g;
        g.Link(0, 0);
        g.Link(0, 1);
        ZeMultiParameter& m = g.Multi(0);
        m.Mode = ZeMultiParameter::kTrigger;
        m.Randomizer = true;
        m.SetValue(0.0);
        // Seeded after the rig is set up and the trigger is at rest, so that random numbers drawn
        // during the set-up can't shift the sequence.
        ZeRandom::SetState(seed);
        m.SetValue(1.0);
        std::vector<double> first{g.Target(0), g.Target(1)};
        m.SetValue(1.0); // held: nothing new
        EXPECT_EQ(g.Target(0), first[0]);
        m.SetValue(0.0); // released: nothing
        EXPECT_EQ(g.Target(0), first[0]);
        m.SetValue(1.0);
        // Despite its name the vector ends up holding the second press as well; its entry 2 is
        // what the last check compares with entry 0.
        first.push_back(g.Target(0));
        return first;
    };
    const std::vector<double> a = run(12345);
    const std::vector<double> b = run(12345);
    EXPECT_EQ(a, b) << "a seeded run repeats";
    EXPECT_NE(a[0], a[1]);
    EXPECT_NE(a[0], a[2]) << "each press draws again";
}

// Attaching the links: each gets the plug-in and the multiparameter's lock, and "Value" takes its
// changes at once exactly when an enabled link drives such a target or when it is a randomizing
// trigger.
TEST(ZeMultiParameterTest, AttachingTheLinksSharesTheLockAndTheTargetsImmediateBehaviour)
{
    struct Case
    {
        const char* name;
        bool secondLinkEnabled;
        int32_t mode;
        bool randomizer;
        // Whether "Value" has to carry the Immediate flag once both links are attached.
        bool immediate;
    };
    const Case cases[] = {
        {"an enabled link to an immediate target", true, ZeMultiParameter::kNormal, false, true},
        {"the immediate target's link switched off", false, ZeMultiParameter::kNormal, false, false},
        {"a plain trigger follows its targets", false, ZeMultiParameter::kTrigger, false, false},
        {"a randomizing trigger", false, ZeMultiParameter::kTrigger, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MultiGain g;
        // Only the second target is immediate, so the flag on "Value" depends on whether the
        // second link counts.
        g.plugin->extras[1]->SetFlag(ZeParameterFlag::Immediate, true);
        ZeMultiParameter& m = g.Multi(0);
        m.Mode = c.mode;
        m.Randomizer = c.randomizer;
        g.Link(0, 0);
        EXPECT_EQ(m.Value.HasFlag(ZeParameterFlag::Immediate), c.randomizer) << "one plain target";
        // The enabled switch is a plain field written after the link was added, so the flag may
        // still reflect an enabled link. AttachLinks works it out again.
        g.Link(0, 1).m_enabled = c.secondLinkEnabled;
        m.AttachLinks();
        EXPECT_EQ(m.Value.HasFlag(ZeParameterFlag::Immediate), c.immediate);
        for (const std::unique_ptr<ZeParameterLink>& link : m.GetLinks())
        {
            EXPECT_EQ(link->GetPlugin(), g.plugin);
            // Compares addresses: the links have to hold the lock of this very multiparameter, so
            // that an edit of the list and a use of its links exclude each other.
            EXPECT_EQ(link->GetOwnerLock(), &m.GetLock());
        }
    }
}

// Loaded links are attached to the multiparameter that loads them, and its value takes their
// Immediate behaviour.
TEST(ZeMultiParameterTest, LoadedLinksAreAttachedToTheLoadingMultiParameter)
{
    MultiGain g;
    g.plugin->extras[2]->SetFlag(ZeParameterFlag::Immediate, true);
    g.Link(0, 0);
    g.Link(0, 2);
    ZeXMLElement element(ZeString("MultiParameter0"));
    // With kSaving the same StoreLocked call writes into the element; the context with 0 further
    // down reads from it.
    ZeStoreContext saving{ZeStoreContext::kSaving, &element};
    g.Multi(0).StoreLocked(saving, true);

    ZeMultiParameter& loaded = g.Multi(1);
    // Cleared on purpose, so that the flag found after the load must come from the loaded links.
    loaded.Value.SetFlag(ZeParameterFlag::Immediate, false);
    ZeStoreContext loading{0, &element};
    loaded.StoreLocked(loading, true);
    ASSERT_EQ(loaded.GetLinkCount(), 2);
    for (const std::unique_ptr<ZeParameterLink>& link : loaded.GetLinks())
        EXPECT_EQ(link->GetOwnerLock(), &loaded.GetLock());
    EXPECT_TRUE(loaded.Value.HasFlag(ZeParameterFlag::Immediate));

    // A load without the immediate target's link clears the flag again.
    g.Multi(2).Reset();
    ZeXMLElement plain(ZeString("MultiParameter2"));
    ZeStoreContext savingPlain{ZeStoreContext::kSaving, &plain};
    g.Multi(2).StoreLocked(savingPlain, true);
    ZeStoreContext loadingPlain{0, &plain};
    loaded.StoreLocked(loadingPlain, true);
    // The two links of the earlier load are gone: a load replaces the link list and does not add
    // to it.
    EXPECT_EQ(loaded.GetLinkCount(), 0);
    EXPECT_FALSE(loaded.Value.HasFlag(ZeParameterFlag::Immediate));
}

// A click on a randomizer trigger without switch time fires at once as one undo step and ends at 0,
// so that the next click fires again; one that only acts like a randomizer sends its targets the
// whole pulse (up, then down) in that step.
TEST(ZeMultiParameterTest, AnInstantRandomizerClickFiresEveryTimeAsOneUndoStep)
{
    MultiGain g;
    g.Link(0, 0);
    // Has a low end above 0, so the end of the later pulse can be told apart from a target that
    // simply stands at 0.
    g.Link(0, 1, 0.2, 0.9);
    ZeMultiParameter& m = g.Multi(0);
    m.Mode = ZeMultiParameter::kTrigger;
    m.Randomizer = true;
    ZeRandom::SetState(777);
    std::vector<double> draws;
    for (int32_t click = 0; click < 2; ++click)
    {
        // The history length is taken directly before the click, so the later comparison counts
        // the steps of this click alone.
        const int32_t undo = g.plugin->GetUndoHistory().GetCount();
        ZeMultiParameterControls::OnSwitchClicked(m);
        draws.push_back(g.Target(0));
        EXPECT_EQ(g.plugin->GetUndoHistory().GetCount(), undo + 1) << click;
        // The value and the position are both back at 0 although no block ran. With the value left
        // at 1 the next click would not be a fresh press.
        EXPECT_EQ(m.GetValue(), 0.0) << click;
        EXPECT_EQ(m.GetSwitchPosition(), 0.0) << click;
    }
    EXPECT_NE(draws[0], draws[1]) << "the second click draws again";

    m.Randomizer = false;
    m.ActLikeRandomizer = true;
    const int32_t undo = g.plugin->GetUndoHistory().GetCount();
    ZeMultiParameterControls::OnSwitchClicked(m);
    EXPECT_EQ(g.plugin->GetUndoHistory().GetCount(), undo + 1);
    // The targets held random values from the clicks before. Standing at 0.2 and 0.0, the low ends
    // of their links, they must have been written by the falling half of the pulse.
    EXPECT_NEAR(g.Target(1), 0.2, 1e-9) << "the pulse is over: the target is back at its low end";
    EXPECT_NEAR(g.Target(0), 0.0, 1e-9);
    EXPECT_EQ(m.GetValue(), 0.0);
}

// A plain trigger without switch time rises on a click and falls back at the next blocks, ready for
// the next click; a switch flips on each click.
TEST(ZeMultiParameterTest, ClickedTriggersFallBackAndSwitchesFlip)
{
    MultiGain g;
    g.Link(0, 0);
    ZeMultiParameter& trigger = g.Multi(0);
    trigger.Mode = ZeMultiParameter::kTrigger;
    for (int32_t click = 0; click < 2; ++click)
    {
        ZeMultiParameterControls::OnSwitchClicked(trigger);
        // Checked before any block runs: without a switch time the click itself brings the target
        // to 1, and the blocks below do the falling.
        EXPECT_NEAR(g.Target(0), 1.0, 1e-9) << click;
        g.Block(64);
        g.Block(64);
        EXPECT_EQ(trigger.GetValue(), 0.0) << click;
        EXPECT_NEAR(g.Target(0), 0.0, 1e-9) << click;
    }
    g.Link(1, 1);
    ZeMultiParameter& flip = g.Multi(1);
    flip.Mode = ZeMultiParameter::kSwitch;
    // A multiparameter starts at 0.5, which counts as on. Set to 0, the first click has to switch
    // on and the second off.
    flip.SetValue(0.0);
    ZeMultiParameterControls::OnSwitchClicked(flip);
    g.Block(64);
    EXPECT_EQ(flip.GetValue(), 1.0);
    EXPECT_NEAR(g.Target(1), 1.0, 1e-9);
    ZeMultiParameterControls::OnSwitchClicked(flip);
    g.Block(64);
    EXPECT_EQ(flip.GetValue(), 0.0);
    EXPECT_NEAR(g.Target(1), 0.0, 1e-9);
}

// Plain banks lie at value * 3, so 0.5 falls at 1.5, halfway between 0.2 and 0.4. Cyclic banks lie
// at value * 4 with the first bank following the last: 0.875 gives 3.5, halfway between 0.8 and
// 0.1, which is 0.45, and 1.0 is bank 0 again.
TEST(ZeMultiParameterTest, BanksSelectAndInterpolatePerLink)
{
    struct Case
    {
        bool cyclic;
        double value;
        double expected;
    };
    // Bank values 0.1, 0.2, 0.4, 0.8.
    const Case cases[] = {{false, 0.0, 0.1},
                          {false, 1.0 / 3.0, 0.2},
                          {false, 1.0, 0.8},
                          {false, 0.5, 0.3},
                          {true, 1.0, 0.1},
                          {true, 0.875, 0.45},
                          {true, 0.9, 0.8 + 0.6 * (0.1 - 0.8)}};
    for (const Case& c : cases)
    {
        // Adds 10 for a cyclic case, so that equal values of the two kinds stay apart in a failure
        // message.
        SCOPED_TRACE(c.value + (c.cyclic ? 10 : 0));
        MultiGain g;
        ZeMultiParameterLink& link = g.Link(0, 0);
        const double banks[4] = {0.1, 0.2, 0.4, 0.8};
        // Fills the first four bank values; the default bank count is 4, so the test doesn't set
        // it.
        std::copy(banks, banks + 4, link.m_bankValues);
        ZeMultiParameter& m = g.Multi(0);
        m.Mode = ZeMultiParameter::kBanks;
        m.CyclicMode = c.cyclic;
        m.SetValue(c.value);
        EXPECT_NEAR(g.Target(0), c.expected, 1e-12);
    }
}

// Three banks lie at value * 2. The value 0.3 gives 0.6 and takes bank 1, 0.2 gives 0.4 and takes
// bank 0. With interpolation off no value between the banks may appear, so the comparisons are
// exact.
TEST(ZeMultiParameterTest, NearestBankWithoutInterpolation)
{
    MultiGain g;
    ZeMultiParameterLink& link = g.Link(0, 0);
    const double banks[3] = {0.0, 0.5, 1.0};
    std::copy(banks, banks + 3, link.m_bankValues);
    link.m_interpolate = false;
    ZeMultiParameter& m = g.Multi(0);
    m.Mode = ZeMultiParameter::kBanks;
    m.BankCount = 3;
    m.SetValue(0.3);
    EXPECT_EQ(g.Target(0), 0.5);
    m.SetValue(0.2);
    EXPECT_EQ(g.Target(0), 0.0);
    m.BankValuePower = 2.0;
    // Lies at 1.8 and so nearest to bank 2. That bank holds 1.0, and 1.0 stays 1.0 under any
    // power.
    m.SetValue(0.9);
    EXPECT_EQ(g.Target(0), 1.0);
}

// Four banks sit at the corners of the square and share the point between them: a corner belongs
// to one bank, the centre gives a quarter to each. Three or five banks sit on a circle of radius
// 0.5 around the centre.
TEST(ZeMultiParameterTest, XYPadWeightTables)
{
    double w[8];
    ZeMultiParameter::ComputeXYWeights(4, 0.0, 0.0, 3.0, w);
    EXPECT_EQ(w[0], 1.0);
    EXPECT_EQ(w[1] + w[2] + w[3], 0.0);
    ZeMultiParameter::ComputeXYWeights(4, 0.5, 0.5, 3.0, w);
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(w[k], 0.25);
    // Three banks: bank 0 at (0.5, 0), bank 1 at -210 degrees, bank 2 at -330 degrees.
    ZeMultiParameter::ComputeXYWeights(3, 0.5, 0.0, 3.0, w);
    EXPECT_GT(w[0], 0.999999);
    // The angle is -210 degrees in radians, a third of a turn from bank 0 at -90 degrees. The
    // point lies at about (0.067, 0.75), the place of bank 1.
    ZeMultiParameter::ComputeXYWeights(3, 0.5 + 0.5 * std::cos(-3.6651914291880923),
                                       0.5 + 0.5 * std::sin(-3.6651914291880923), 2.0, w);
    EXPECT_GT(w[1], 0.999999);
    // Five banks: bank 0 at (1, 0.5); the weights sum to 1 anywhere.
    ZeMultiParameter::ComputeXYWeights(5, 1.0, 0.5, 3.0, w);
    EXPECT_GT(w[0], 0.999999);
    // Whatever the exponent, the weights have to add up to 1; otherwise a pad with equal values in
    // its banks would change its target when the point moves.
    for (double e : {0.5, 1.0, 1.7, 4.0})
    {
        ZeMultiParameter::ComputeXYWeights(5, 0.3, 0.6, e, w);
        double sum = 0.0;
        for (int32_t k = 0; k < 5; ++k)
            sum += w[k];
        EXPECT_NEAR(sum, 1.0, 1e-12) << e;
    }
}

// With the pad flag set on the first multiparameter, the second one turns into the vertical axis.
// Its value counts downwards, y = 1 - value, and moving it has to apply the links of the first.
TEST(ZeMultiParameterTest, TheYMultiParameterOfAPadAppliesItsMaster)
{
    MultiGain g;
    ZeMultiParameterLink& link = g.Link(0, 0);
    const double banks[4] = {0.0, 0.2, 0.6, 1.0};
    std::copy(banks, banks + 4, link.m_bankValues);
    ZeMultiParameter& x = g.Multi(0);
    x.Mode = ZeMultiParameter::kBanks;
    x.XYPad4Banks = true;
    // A link of the second multiparameter's own, as bait: if it were applied, the value 1.0 set
    // below would move its target away from 0.
    ZeMultiParameterLink& own = g.Link(1, 1);
    own.m_bankValues[0] = 0.9;
    x.SetValue(1.0);
    g.Multi(1).SetValue(1.0); // y = 1 - 1 = 0: bank 1 alone
    EXPECT_NEAR(g.Target(0), 0.2, 1e-12);
    EXPECT_EQ(g.Target(1), 0.0) << "the Y multiparameter never drives its own links";
    g.Multi(1).SetValue(0.0); // y = 1: bank 3
    EXPECT_NEAR(g.Target(0), 1.0, 1e-12);
    // Two banks make no pad: plain banks.
    x.BankCount = 2;
    EXPECT_FALSE(g.Multi(1).IsXYSlave());
}

// The conditions are the banks mode, the pad flag, at least three banks and a following
// multiparameter. The cases take one of them away at a time.
TEST(ZeMultiParameterTest, BanksLieOnANamedPlaneOnlyWithAnAxisAfterThem)
{
    struct Case
    {
        const char* name;
        int32_t index;
        int32_t mode;
        int32_t banks;
        bool xyPad;
        bool expected;
    };
    const Case cases[] = {
        {"three banks on the pad", 0, ZeMultiParameter::kBanks, 3, true, true},
        {"the middle one", 1, ZeMultiParameter::kBanks, 8, true, true},
        {"two banks", 0, ZeMultiParameter::kBanks, 2, true, false},
        {"pad flag off", 0, ZeMultiParameter::kBanks, 4, false, false},
        {"not in banks mode", 0, ZeMultiParameter::kNormal, 4, true, false},
        {"the last one has no second axis", 2, ZeMultiParameter::kBanks, 4, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MultiGain g;
        ZeMultiParameter& m = g.Multi(c.index);
        m.Mode = c.mode;
        m.BankCount = c.banks;
        m.XYPad4Banks = c.xyPad;
        EXPECT_EQ(m.UsesBankNames(), c.expected);
        // The comparison of the index comes first, so that Multi is not called with 3, one past
        // the last multiparameter.
        EXPECT_EQ(c.index + 1 < 3 && g.Multi(c.index + 1).IsXYSlave(), c.expected)
            << "the next multiparameter is the plane's second axis exactly then";
    }
}

// A meter runs the link backwards: the target at 0.5 in the interval 0.2..0.6 gives (0.5 - 0.2) /
// 0.4 = 0.75. Setting the meter's own value leaves the target where it is.
TEST(ZeMultiParameterTest, MeterFollowsItsFirstTargetAndWritesNothing)
{
    MultiGain g;
    g.Link(0, 0, 0.2, 0.6);
    ZeMultiParameter& m = g.Multi(0);
    m.Mode = ZeMultiParameter::kMeter;
    g.plugin->extras[0]->SetValue(0.5);
    g.Block(64);
    EXPECT_NEAR(m.GetValue(), 0.75, 1e-12);
    m.SetValue(0.0);
    EXPECT_EQ(g.Target(0), 0.5);
}

// What the blocks move (a meter's value, a trigger released at its top, a value on its way at its
// speed) reaches the value's change handlers, the controls that show it, at the next run of the
// event queue.
TEST(ZeMultiParameterTest, ValuesMovedByTheBlocksPostTheirChange)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        double switchTime;
        double speed;
        int32_t blocks;
    } cases[] = {
        {"a meter follows its target", ZeMultiParameter::kMeter, 0.0, 0.0, 1},
        {"a trigger releases at its top", ZeMultiParameter::kTrigger, 0.01, 0.0, 2},
        {"a value on its way at its speed", ZeMultiParameter::kNormal, 0.0, 1.0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MultiGain g;
        g.Link(0, 0, 0.2, 0.6);
        ZeMultiParameter& m = g.Multi(0);
        m.Mode = c.mode;
        m.SwitchTime.SetValue(c.switchTime);
        m.Speed.SetValue(c.speed);
        m.SetValue(0.0);
        m.ResetTransitionState();
        // For the meter this is the target it has to follow, away from its own value of 0. In the
        // other two cases the link drives this parameter, so the number has no part in the result.
        g.plugin->extras[0]->SetValue(0.5);
        if (c.mode != ZeMultiParameter::kMeter)
            m.Value.SetValue(1.0);
        // Delivers what the set-up posted before the handler exists, so the counter sees only
        // changes from the blocks below.
        ZeGlobalEventQueue().Run();
        int32_t changes = 0;
        // Declared after the rig and the counter, so the receiver is destroyed before the value it
        // listens to and before the counter its handler writes.
        ZeEventReceiver control;
        m.Value.OnChange.AddHandler(&control, [&changes](ZeParameterEventArgs&) { ++changes; });
        // The posts are handed over from inside the blocks without an allocation or the global lock.
        const uint64_t lockEntries = ZeGlobalEventLock::GetAudioThreadEntryCount();
        int32_t allocations = 0;
        for (int32_t block = 0; block < c.blocks; ++block)
        {
            // Lives for one round of the loop, so that it counts the allocations of this block
            // alone.
            const ZeAllocationCount count;
            g.Block(480);
            allocations += count.Count();
        }
        EXPECT_EQ(allocations, 0);
        EXPECT_EQ(ZeGlobalEventLock::GetAudioThreadEntryCount() - lockEntries, 0u);
        EXPECT_EQ(changes, 0) << "the change waits for the global queue";
        ZeGlobalEventQueue().Run();
        EXPECT_GT(changes, 0);
        if (c.mode == ZeMultiParameter::kMeter)
        {
            EXPECT_NEAR(m.GetValue(), 0.75, 1e-12);
        }
        if (c.mode == ZeMultiParameter::kTrigger)
        {
            EXPECT_EQ(m.GetValue(), 0.0) << "released";
        }
    }
}

// Learning keeps the targets still but the value itself is stored: the 0.9 set meanwhile shows up
// at the end. A switched-off multiparameter reports false from ApplyValue; with GUIFuncDisabled
// set it is applied although Enabled is still off.
TEST(ZeMultiParameterTest, LearningAndADisabledMultiParameterMoveNothing)
{
    MultiGain g;
    g.Link(0, 0);
    ZeMultiParameter& m = g.Multi(0);
    m.StartLearn(false);
    m.SetValue(0.9);
    EXPECT_EQ(g.Target(0), 0.0);
    m.StopLearn();
    m.Enabled.SetOn(false);
    EXPECT_FALSE(m.ApplyValue(false, false));
    m.GUIFuncDisabled = true;
    EXPECT_TRUE(m.ApplyValue(false, false));
    EXPECT_NEAR(g.Target(0), 0.9, 1e-12);
}

TEST(ZeMultiParameterTest, NestedApplicationsOfOneMultiParameterReturnAtOnce)
{
    MultiGain g;
    // Multiparameter 1 drives multiparameter 2, which drives 1 back, and each is the other's dependent.
    ZeParameterLink* a = g.Multi(0).AddLink(g.plugin->FindParameterObject(&g.Multi(1).Value));
    ZeParameterLink* b = g.Multi(1).AddLink(g.plugin->FindParameterObject(&g.Multi(0).Value));
    ASSERT_TRUE(a != nullptr && b != nullptr);
    // A plain target at the end of the ring; it shows that the value 0.3 got through the second
    // multiparameter before the way back was cut.
    g.Link(1, 2);
    EXPECT_TRUE(g.Multi(0).AddDependent(1));
    // Adding a dependent that is already there reports false, as does removing one that is gone
    // below.
    EXPECT_FALSE(g.Multi(0).AddDependent(1));
    EXPECT_TRUE(g.Multi(1).AddDependent(0));
    // The ring is closed twice, by the links and by the dependents. Without the guard against
    // re-entry this call would go round without end.
    g.Multi(0).SetValue(0.3);
    EXPECT_NEAR(g.Target(2), 0.3, 1e-12);
    EXPECT_TRUE(g.Multi(0).RemoveDependent(1));
    EXPECT_FALSE(g.Multi(0).RemoveDependent(1));
}

TEST(ZeMultiParameterTest, AnExpressionReadsOtherMultiParameters)
{
    MultiGain g;
    ZeMultiParameterLink& link = g.Link(0, 0);
    // Written before the first multiparameter moves. No dependency was registered here, so the
    // formula sees this value simply because it is read when the link is applied.
    g.Multi(1).Value.SetValue(0.8);
    link.m_expression.SetEnabled(true);
    link.m_expression.SetExpression(ZeString("x*mp2"));
    // In the formula x is the owner's value and mp2 the second multiparameter, counted from 1: 0.5
    // * 0.8 = 0.4.
    g.Multi(0).SetValue(0.5);
    EXPECT_NEAR(g.Target(0), 0.4, 1e-12);
}

TEST(ZeMultiParameterTest, ValueTextsFollowTheValueMode)
{
    MultiGain g;
    ZeMultiParameter& m = g.Multi(0);
    m.MinIsOff = true;
    EXPECT_EQ(m.GetValueText(0.0), ZeString("Off"));
    m.MinIsOff = false;
    m.MaxIsOff = true;
    // The value is 5e-11 below 1 and still counts as the maximum, so a value with a rounding error
    // doesn't lose its "Off".
    EXPECT_EQ(m.GetValueText(0.99999999995), ZeString("Off"));
    m.MaxIsOff = false;
    m.Mode = ZeMultiParameter::kBanks;
    m.BankCount = 3;
    m.ResizeBankNames();
    m.BankName = {ZeString("A"), ZeString("B"), ZeString("C")};
    m.ValueMode = 4;
    // With three banks 0.25 lies at 0.5, halfway between A and B. The next value, 0.4999, lies at
    // 0.9998, where the share of A would round to nothing, so B stands alone.
    EXPECT_EQ(m.GetValueText(0.25), ZeString("50% A, 50% B"));
    EXPECT_EQ(m.GetValueText(0.4999), ZeString("B"));
    EXPECT_EQ(m.GetValueText(1.0), ZeString("C"));
    m.BankCount = 4;
    m.CyclicMode = true;
    m.ResizeBankNames();
    m.BankName = {ZeString("W"), ZeString("X"), ZeString("Y"), ZeString("Z")};
    m.ValueMode = 3;
    // In cyclic mode the upper end is the first bank again, so the text is that of W and not of Z.
    EXPECT_EQ(m.GetValueText(1.0), ZeString("W"));
    m.CyclicMode = false;
    m.BankCount = 2;
    m.ResizeBankNames();
    m.BankName = {ZeString("100 Hz"), ZeString("200 Hz")};
    m.ValueMode = 5;
    // This mode reads the numbers in the bank names and interpolates them, keeping the unit; the
    // dB case below also keeps the plus sign.
    EXPECT_EQ(m.GetValueText(0.5), ZeString("150.0 Hz"));
    m.BankName = {ZeString("+1 dB"), ZeString("+3 dB")};
    EXPECT_EQ(m.GetValueText(0.5), ZeString("+2.00 dB"));
    m.BankCount = 4;
    m.ResizeBankNames();
    m.ValueMode = 7;
    EXPECT_EQ(m.GetValueText(1.0), ZeString("4.00"));
    // The bank number counts from 1, so 4 of four banks is (4 - 1) / 3 = 1.0.
    EXPECT_EQ(m.GetValueFromText(ZeString("4")), 1.0);
    m.Mode = ZeMultiParameter::kNormal;
    m.ValueMode = 1;
    EXPECT_EQ(m.GetValueFromText(ZeString("-100")), 0.0);
    EXPECT_EQ(m.GetValueFromText(ZeString("100")), 1.0);
    // This mode takes percent from -100 to 100, so the value is (200 + 100) / 200 = 1.5. The
    // conversion itself doesn't clamp.
    EXPECT_EQ(m.GetValueFromText(ZeString("200")), 1.5);
}

// A block in braces holds a formula and, after the semicolon, the number of decimals; the text
// around it is kept. At 0.25 the first template gives 25.0, and the second rounds 0.75 to 1.
TEST(ZeMultiParameterTest, TheExpressionValueModeRendersItsTemplate)
{
    MultiGain g;
    ZeMultiParameter& m = g.Multi(0);
    m.VMExpression = ZeString("Gain {x*100;1} %");
    EXPECT_FALSE(m.PrepareValueModeExpression()) << "only the value mode Expression has a template";
    m.ValueMode = ZeMultiParameter::kExpressionValueMode;
    EXPECT_TRUE(m.PrepareValueModeExpression());
    EXPECT_EQ(m.GetValueText(0.25), ZeString("Gain 25.0 %"));
    m.SetValue(0.5);
    EXPECT_EQ(m.Value.GetValueText(), ZeString("Gain 50.0 %")) << "the host face shows the same text";
    m.VMExpression = ZeString("{1-x;0} left");
    // PrepareValueModeExpression isn't called again here, so GetValueText has to notice the
    // changed template by itself.
    EXPECT_EQ(m.GetValueText(0.25), ZeString("1 left")) << "a changed template is parsed again";
}

// A formula's result is kept within 0..1: 250 / 100 becomes 1.0. Where no formula works, the typed
// number passes through unclamped, which is why 42 and 3 come back unchanged.
TEST(ZeMultiParameterTest, TypedNumbersGoThroughTheTextToValueExpression)
{
    struct Case
    {
        const char* name;
        const char* expression;
        const char* typed;
        double expected;
    } cases[] = {
        {"through the formula", "x/100", "25", 0.25},
        {"clamped above", "x/100", "250", 1.0},
        {"clamped below", "x/100", "-5", 0.0},
        {"a formula that does not compile leaves the number", "x*(2+", "42", 42.0},
        {"no formula leaves the number", "", "3", 3.0},
    };
    MultiGain g;
    ZeMultiParameter& m = g.Multi(0);
    m.ValueMode = ZeMultiParameter::kExpressionValueMode;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m.VMExpressionToValue = ZeString::FromUTF8(c.expression);
        // A number that no case expects, so a call that throws before the assignment also fails
        // the comparison.
        double value = -1.0;
        EXPECT_NO_THROW(value = m.GetValueFromText(ZeString::FromUTF8(c.typed)));
        EXPECT_DOUBLE_EQ(value, c.expected);
    }
}

TEST(ZeMultiParameterTest, ATemplateReadingAnotherMultiParameterMakesItsReaderDependent)
{
    MultiGain g;
    ZeMultiParameter& m = g.Multi(0);
    m.ValueMode = ZeMultiParameter::kExpressionValueMode;
    // The first block doesn't use x at all, so its part of the text changes only when the second
    // multiparameter moves. That is why the reader has to be registered there as a dependent.
    m.VMExpression = ZeString("{mp2*100;0} of {x*100;0}");
    m.VMExpressionToValue = ZeString("x*mp3");
    // Setting the two texts doesn't register anything by itself in this test; the lists of
    // dependents are worked out in this call from the present mode and formulas.
    g.plugin->GetMultiParameters()->RegisterDependencies();
    EXPECT_EQ(g.Multi(1).GetDependents(), std::vector<int32_t>{0}) << "a block reads mp2";
    EXPECT_EQ(g.Multi(2).GetDependents(), std::vector<int32_t>{0}) << "the text-to-value formula reads mp3";
    g.Multi(1).SetValue(0.3);
    EXPECT_EQ(m.GetValueText(0.5), ZeString("30 of 50"));
    g.Multi(2).SetValue(0.5);
    EXPECT_DOUBLE_EQ(m.GetValueFromText(ZeString("1")), 0.5);
    m.ValueMode = 0;
    g.plugin->GetMultiParameters()->RegisterDependencies();
    EXPECT_TRUE(g.Multi(1).GetDependents().empty()) << "outside the value mode the template is not read";
}

// The middle of 0.2..0.6 is 0.4, so the text has to be the target's own text for 0.4, and typing
// that text has to lead back to 0.5. The tolerance is wider here because the number travels
// through a text.
TEST(ZeMultiParameterTest, TheValueByFirstParameterGoesBothWays)
{
    MultiGain g;
    g.Link(0, 0, 0.2, 0.6);
    ZeMultiParameter& m = g.Multi(0);
    m.ValueMode = 2;
    const ZeString expected = g.plugin->extras[0]->GetValueTextAt(0.4);
    EXPECT_EQ(m.GetValueText(0.5), expected);
    EXPECT_NEAR(m.GetValueFromText(expected), 0.5, 1e-6);
}

// In "Banks" a typed value of the first target lies between two neighbouring banks' values: the
// value is the position between those banks; one no bank pair holds falls back to the plain form.
TEST(ZeMultiParameterTest, TheValueByFirstParameterFindsItsBanks)
{
    MultiGain g;
    g.Link(0, 0);
    ZeMultiParameter& m = g.Multi(0);
    m.ValueMode = 2;
    m.Mode = ZeMultiParameter::kBanks;
    m.BankCount = 3;
    m.ResizeBankNames();
    ZeMultiParameterLink& link = *m.GetBankLink(0);
    // Three banks lie at 0, 0.5 and 1. The values rise to 0.6 and fall to 0.3, so 0.3 and 0.4 are
    // held by both pairs. For 0.4 the first pair gives 0.5 * 0.5 = 0.25, where the second would
    // give about 0.83.
    link.m_bankValues[0] = 0.2;
    link.m_bankValues[1] = 0.6;
    link.m_bankValues[2] = 0.3;
    ZeParameter& target = *g.plugin->extras[0];
    struct Case
    {
        const char* name;
        double targetValue;
        double expected;
    } cases[] = {
        {"at the first bank", 0.2, 0.0},
        {"a quarter between the first two", 0.3, 0.125},
        {"the first pair that holds it wins over the way back", 0.4, 0.25},
        {"at the second bank", 0.6, 0.5},
        {"held by no pair: the plain form", 0.1, 0.1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(m.GetValueFromText(target.GetValueTextAt(c.targetValue)), c.expected, 1e-6);
    }
}

// The step count the host sees depends on the mode: the StepCount parameter in the normal mode,
// two for a switch, the number of banks with the editor mode used here, and one more when they are
// cyclic because the first bank is also found at the end.
TEST(ZeMultiParameterTest, TheHostFaceAnswersForTheMultiParameter)
{
    MultiGain g;
    ZeMultiParameter& m = g.Multi(0);
    EXPECT_EQ(m.Value.GetStepCount(), 0);
    m.StepCount.SetValue(5);
    EXPECT_EQ(m.Value.GetStepCount(), 5);
    m.Mode = ZeMultiParameter::kSwitch;
    EXPECT_EQ(m.Value.GetStepCount(), 2);
    m.Mode = ZeMultiParameter::kBanks;
    m.GUIEditorMode = 12;
    EXPECT_EQ(m.Value.GetStepCount(), 4);
    m.CyclicMode = true;
    EXPECT_EQ(m.Value.GetStepCount(), 5);
    m.Name = ZeString("Drive");
    m.Group = ZeString("Amp");
    EXPECT_EQ(m.Value.GetDisplayName(true), ZeString("Amp -> Drive"));
    EXPECT_EQ(m.Value.GetDisplayName(false), ZeString("Drive (Amp)"));
    m.Name = ZeString("*Hidden");
    // A name that starts with an asterisk gives the host an empty name, while the group title
    // below still shows.
    EXPECT_EQ(m.Value.GetDisplayName(false), ZeString());
    EXPECT_EQ(m.GetGroupTitle(), ZeString("Amp"));
    m.Group = ZeString("Tab#Title");
    // What follows the "#" in the group is its title.
    EXPECT_EQ(m.GetGroupTitle(), ZeString("Title"));
    m.Name = ZeString();
    EXPECT_FALSE(m.IsShown(true));
    EXPECT_TRUE(m.IsShown(false));
}

// Starts from settings that differ from their defaults, a link included. The list of expectations
// is also a record of those defaults: four banks, a speed of 0 and the value 0.5, on which other
// tests rely.
TEST(ZeMultiParameterTest, SetupParametersReturnsEverySettingToItsDefault)
{
    MultiGain g;
    g.Link(0, 0);
    ZeMultiParameter& m = g.Multi(0);
    m.Mode = ZeMultiParameter::kBanks;
    m.Name = ZeString("N");
    m.BankCount = 7;
    m.GUIColor = 0xFF112233;
    m.Speed.SetValue(3.0);
    m.SetupParameters();
    EXPECT_EQ(m.GetLinkCount(), 0);
    EXPECT_EQ(m.Mode, ZeMultiParameter::kNormal);
    EXPECT_TRUE(m.Name.IsEmpty());
    EXPECT_EQ(m.BankCount, 4);
    EXPECT_EQ(m.GUIColor, ZeMultiParameter::kDefaultColor);
    EXPECT_EQ(m.Speed.GetValue(), 0.0);
    EXPECT_EQ(m.GetValue(), 0.5);
    EXPECT_TRUE(m.GUIResizable && m.GUIShowName && m.GUIRandomizable);
    EXPECT_FALSE(m.IsInUse());
}

// Three kinds of movement run together, a glide, interpolated banks and a switch, and two of them
// share a target. None of them may allocate while the blocks run.
TEST(ZeMultiParameterTest, MovingMultiParametersAllocateNothingPerBlock)
{
    MultiGain g;
    g.Link(0, 0);
    g.Link(0, 1);
    g.Multi(0).Speed.SetValue(1.0);
    ZeMultiParameterLink& bank = g.Link(1, 2);
    bank.m_bankValues[3] = 1.0;
    g.Multi(1).Mode = ZeMultiParameter::kBanks;
    g.Multi(1).Speed.SetValue(0.5);
    g.Multi(2).Mode = ZeMultiParameter::kSwitch;
    g.Multi(2).SwitchTime.SetValue(0.5);
    g.Link(2, 0);
    // One block runs before the values are written and before the counting starts, so what the
    // first block has to prepare is not counted.
    g.Block(256);
    g.Multi(0).Value.SetValue(1.0);
    g.Multi(1).Value.SetValue(1.0);
    g.Multi(2).Value.SetValue(1.0);
    const ZeBlockPassCounts counts = ZeCountBlockPasses(
        [&]
        {
            for (int32_t i = 0; i < 20; ++i)
                g.Block(256);
        });
    EXPECT_GT(g.Target(2), 0.0);
    EXPECT_EQ(counts.first, 0);
    EXPECT_EQ(counts.later, 0);
}

// The glide moves 0.01 per block, so the three blocks stand at 0.01, 0.02 and 0.03. That makes
// each target tell which version of its link the block used.
TEST(ZeMultiParameterTest, TheBlockWalkFollowsLinkChangesOnceTheGUIThreadHandsThemOver)
{
    MultiGain g;
    ZeMultiParameter& m = g.Multi(0);
    m.Speed.SetValue(1.0);
    g.Link(0, 0, 0.0, 1.0);
    m.SetValue(0.0);
    m.ApplyValue(false, true);
    m.Value.SetValue(1.0);
    // A link added since the last hand-over: the walk reads the links themselves.
    g.Link(0, 1, 1.0, 0.0);
    g.Block(480);
    EXPECT_NEAR(g.Target(0), 0.01, 1e-9);
    EXPECT_NEAR(g.Target(1), 0.99, 1e-9);
    // A switch changed in place reaches the walk with the plug-in's periodic update.
    m.GetLink(0)->m_invert = true;
    g.plugin->ProcessUpdate();
    g.Block(480);
    // The current value is now 0.02. Inverted, the first link gives 1 - 0.02; the second reaches
    // the same 0.98 through its falling interval.
    EXPECT_NEAR(g.Target(0), 0.98, 1e-9);
    EXPECT_NEAR(g.Target(1), 0.98, 1e-9);
    EXPECT_FALSE(m.RefreshMappings()) << "nothing new to hand over";
    // A range applied from outside (a host's link parameter) counts at once, before any update.
    ZeDoubleParameter& high = g.Link(0, 2, 0.0, 1.0).m_maxValue;
    // Hands over the new link before its range changes. The range is then set without a further
    // hand-over, yet the next block uses it: 0.03 * 0.5 = 0.015.
    ASSERT_TRUE(m.RefreshMappings());
    if (high.SetNormalizedValue(0.5))
        high.ApplyNormalizedValue(0.5);
    g.Block(480);
    EXPECT_NEAR(g.Target(2), 0.5 * 0.03, 1e-9);
}

TEST(ZeMultiParameterTest, ALinkInTheAddressOfADeletedOneIsNotMistakenForIt)
{
    MultiGain g;
    ZeMultiParameter& m = g.Multi(0);
    m.Speed.SetValue(1.0);
    // After DeleteLinks this address is dangling. It is used for nothing but the comparison in the
    // message at the end and must not be dereferenced.
    const ZeParameterLink* first = &g.Link(0, 0);
    m.SetValue(0.0);
    m.ApplyValue(false, true);
    m.Value.SetValue(1.0);
    m.DeleteLinks();
    // The allocator usually hands the freed place to the next link of the same size.
    const ZeParameterLink* second = &g.Link(0, 1);
    g.Block(480);
    EXPECT_NEAR(g.Target(1), 0.01, 1e-9);
    // A walk that took the new link for the deleted one would still drive the first target, which
    // would then stand at 0.01.
    EXPECT_NEAR(g.Target(0), 0.0, 1e-12) << (first == second ? "same address" : "another address");
}

TEST(ZeMultiParameterTest, TheBlockWalkAndTheGUIThreadsHandOverMeetSafely)
{
    // The audio thread moves a multiparameter block after block while the GUI thread edits its
    // links and hands the mappings over (the thread sanitizer's view of the hand-over).
    MultiGain g;
    ZeMultiParameter& m = g.Multi(0);
    // The glide takes 2400 samples, less than 38 of the 400 blocks, so the thread walks through a
    // moving value, its arrival and a resting value while the edits go on.
    m.Speed.SetValue(0.05);
    g.Link(0, 0);
    g.Link(0, 1, 1.0, 0.0);
    m.SetValue(0.0);
    m.ApplyValue(false, true);
    m.Value.SetValue(1.0);
    std::atomic<bool> done{false};
    std::thread audio(
        [&]
        {
            for (int32_t block = 0; block < 400; ++block)
                g.Block(64);
            done.store(true);
        });
    // At least one edit and hand-over, also when the audio thread is through before this one starts.
    int32_t updates = 0;
    do
    {
        {
            // Holds the multiparameter's lock for the edit alone. The inner scope ends before
            // ProcessUpdate, so the hand-over starts without this guard.
            ZeLockGuard guard(m.GetLock(), true, 1);
            m.GetLink(0)->m_invert = updates % 2 == 0;
        }
        g.plugin->ProcessUpdate();
        ++updates;
        std::this_thread::yield();
    } while (!done.load());
    // The thread has to end before the rig is read below and destroyed at the end of the test.
    audio.join();
    EXPECT_GT(updates, 0);
    EXPECT_GT(m.GetCurrentValue(), 0.0);
}

// The stages force the order: the editor takes the lock and reports 1, this thread sets the value
// and checks, then 2 lets the editor go.
TEST(ZeMultiParameterTest, AHostValueThatMeetsABusyListIsAppliedAtTheNextBlock)
{
    MultiGain g;
    g.Link(0, 0);
    ZeMultiParameter& m = g.Multi(0);
    const int32_t index = g.plugin->FindParameterObject(&m.Value);
    std::atomic<int32_t> stage{0};
    // Another thread edits the link list while the host sets the value.
    std::thread editor(
        [&]
        {
            ZeLockGuard guard(m.GetLock(), true, 1);
            stage = 1;
            while (stage.load() != 2)
                std::this_thread::yield();
        });
    while (stage.load() != 1)
        std::this_thread::yield();
    // Has to come back although the lock is taken. If it waited, the test would hang, because the
    // editor lets go only after stage 2, which is set further down.
    g.plugin->SetParameterValue(index, 0.8);
    EXPECT_EQ(g.Target(0), 0.0) << "the busy list is only tried";
    // The checks up to the join don't use ASSERT: an early return would destroy a thread that is
    // still joinable, and that ends the whole program.
    EXPECT_TRUE(m.HasRetry());
    stage = 2;
    // After the join the lock is free, so the next block can carry out the postponed application.
    editor.join();
    g.Block(64);
    EXPECT_NEAR(g.Target(0), 0.8, 1e-12);
    EXPECT_FALSE(m.HasRetry());
}

// Matching ignores case and accepts a part of a name: "hard" and "lip" both find "Hard clip", bank
// 1 of three and so the value 0.5.
TEST(ZeMultiParameterTest, TypedBankNamesFindTheBestMatchingBank)
{
    MultiGain g;
    ZeMultiParameter& m = g.Multi(0);
    m.Mode = ZeMultiParameter::kBanks;
    m.BankCount = 3;
    m.ResizeBankNames();
    m.BankName = {ZeString("Soft"), ZeString("Hard clip"), ZeString("Warm")};
    m.ValueMode = 3;
    EXPECT_EQ(m.GetValueFromText(ZeString("hard")), 0.5);
    EXPECT_EQ(m.GetValueFromText(ZeString("Warm")), 1.0);
    EXPECT_EQ(m.GetValueFromText(ZeString("zzz")), 0.0) << "no score above 0 gives bank 0";
    EXPECT_EQ(m.GetValueFromText(ZeString("lip")), 0.5) << "a piece of a name finds its bank";
}

TEST(ZeMultiParameterTest, AnExpressionReaderFollowsTheMultiParameterItReads)
{
    MultiGain g;
    ZeMultiParameterLink& link = g.Link(0, 0);
    link.m_expression.SetEnabled(true);
    // The formula leaves out x, so nothing but the second multiparameter can give the target its
    // 0.7.
    link.m_expression.SetExpression(ZeString("mp2"));
    g.plugin->GetMultiParameters()->RegisterDependencies();
    EXPECT_EQ(g.Multi(1).GetDependents(), std::vector<int32_t>{0});
    g.Multi(1).SetValue(0.7);
    EXPECT_NEAR(g.Target(0), 0.7, 1e-12) << "moving multiparameter 2 applies its reader again";
}

// A link with a working formula that drives another multiparameter's value makes its owner follow
// that multiparameter too; without a working formula, or for a plain parameter, it does not.
TEST(ZeMultiParameterTest, ALinkExpressionOnAMultiParameterFollowsItsTarget)
{
    MultiGain g;
    const int32_t value = g.plugin->FindParameterObject(&g.Multi(2).Value);
    ASSERT_GE(value, 0);
    ZeParameterLink* onMulti = g.Multi(0).AddLink(value);
    // A working formula on a plain parameter, as the counterpart: it must not make its owner
    // depend on anything, as the loop over the first two multiparameters checks.
    ZeParameterLink* onPlain = g.Multi(1).AddLink(g.targets[0]);
    onPlain->m_expression.SetEnabled(true);
    onPlain->m_expression.SetExpression(ZeString("1-x"));
    g.plugin->GetMultiParameters()->RegisterDependencies();
    EXPECT_TRUE(g.Multi(2).GetDependents().empty()) << "no formula";
    onMulti->m_expression.SetEnabled(true);
    onMulti->m_expression.SetExpression(ZeString("1-x"));
    g.plugin->GetMultiParameters()->RegisterDependencies();
    EXPECT_EQ(g.Multi(2).GetDependents(), std::vector<int32_t>{0});
    for (int32_t i : {0, 1})
    {
        EXPECT_TRUE(g.Multi(i).GetDependents().empty()) << i;
    }
    // Moving the target applies its follower again, which drives the target back: the nested
    // application returns at once.
    g.Multi(0).SetValue(0.25);
    // The first multiparameter stands at 0.25 and its formula sends 1 - 0.25 = 0.75. The written
    // 0.9 therefore lasts until the dependent is applied again, which puts 0.75 back.
    g.Multi(2).SetValue(0.9);
    EXPECT_NEAR(g.Multi(2).Value.GetValue(), 0.75, 1e-9) << "the follower's link has the last word";
}

TEST(ZeMultiParameterTest, CustomDataCarriesTheStorableValues)
{
    MultiGain g;
    ZeXMLElement element(ZeString("Custom"));
    g.Multi(0).Value.SetValue(0.25);
    g.Multi(1).Value.SetValue(0.75);
    g.Multi(1).StorableInPresets = false;
    // The attribute names are made from the base 10 and the number counted from 1, so the first
    // two multiparameters would use "11" and "12". The second isn't storable and leaves no
    // attribute.
    for (int32_t i = 0; i < 3; ++i)
        g.Multi(i).SaveValueToElement(element, true, 10);
    EXPECT_EQ(element.GetAttributeString(ZeHashedString(ZeString("11")), ZeString()).ToDouble(), 0.25);
    EXPECT_FALSE(element.HasAttribute(ZeHashedString(ZeString("12"))));
    g.Link(0, 0);
    // Puts the value away from the saved 0.25, so that both the value and the target below have to
    // come from the load.
    g.Multi(0).Value.SetValue(0.0);
    double values[3] = {-1.0, -1.0, -1.0};
    g.Multi(0).LoadValueFromElement(element, values, true, 10);
    EXPECT_EQ(values[0], 0.25);
    EXPECT_NEAR(g.Target(0), 0.25, 1e-12);
    // A missing attribute gives the default; a locked multiparameter ignores the data.
    g.Multi(2).Value.SetValue(0.9);
    bool locked = true;
    // The multiparameter keeps a pointer to this local flag, so changing the variable later is
    // enough to release the lock.
    g.Multi(2).m_lockIndicator = &locked;
    g.Multi(2).LoadValueFromElement(element, nullptr, false, 10);
    EXPECT_EQ(g.Multi(2).GetValue(), 0.9);
    locked = false;
    g.Multi(2).LoadValueFromElement(element, nullptr, false, 10);
    EXPECT_EQ(g.Multi(2).GetValue(), 0.5);
}

// The value isn't set again after the range changed: applying the new upper end of 0.5 has to move
// the target from 0.5 to 0.5 * 0.5 = 0.25 by itself.
TEST(ZeMultiParameterTest, AChangedLinkRangeMovesTheTargets)
{
    MultiGain g;
    ZeMultiParameterLink& link = g.Link(0, 0, 0.0, 1.0);
    g.Multi(0).SetValue(0.5);
    ASSERT_NEAR(g.Target(0), 0.5, 1e-12);
    if (link.m_maxValue.SetNormalizedValue(0.5))
        link.m_maxValue.ApplyNormalizedValue(0.5);
    EXPECT_NEAR(g.Target(0), 0.25, 1e-12);
}

TEST(ZeMultiParameterTest, RefreshAndTheVisibilityMaster)
{
    MultiGain g;
    ZeMultiParameter& m = g.Multi(0);
    g.Link(0, 0).m_enabled = false;
    g.Link(0, 1);
    // Without a name the call has to leave even the disabled link in place. The second call, with
    // a name, trims the name, drops that link and applies the value to the one that remains.
    m.Refresh();
    EXPECT_EQ(m.GetLinkCount(), 2) << "an unnamed multiparameter is left alone";
    m.Name = ZeString(" Named ");
    m.Value.SetValue(0.6);
    m.Refresh();
    EXPECT_EQ(m.Name, ZeString("Named"));
    EXPECT_EQ(m.GetLinkCount(), 1);
    // The name is tidied: a first capital, and a name in capitals gets only that one.
    const std::pair<const char*, const char*> names[] = {
        {" CUTOFF ", "Cutoff"}, {"cutOff", "CutOff"}, {"x2 GAIN", "X2 gain"}, {"*hidden", "*hidden"}};
    for (const auto& [given, tidied] : names)
    {
        m.Name = ZeString::FromUTF8(given);
        m.Refresh();
        EXPECT_EQ(m.Name.ToUTF8(), tidied) << given;
    }
    EXPECT_NEAR(g.Target(1), 0.6, 1e-12);
    // The second multiparameter now decides whether the first is shown, with the threshold at 0.5:
    // 0.4 hides it and exactly 0.5 shows it.
    m.m_visibilityMaster = &g.Multi(1);
    g.Multi(1).Value.SetValue(0.4);
    EXPECT_FALSE(m.IsShownWithMaster());
    g.Multi(1).Value.SetValue(0.5);
    EXPECT_TRUE(m.IsShownWithMaster());
}

TEST(ZeMultiParameterTest, BanksPastTheNameListShowNoName)
{
    MultiGain g;
    ZeMultiParameter& m = g.Multi(0);
    m.Mode = ZeMultiParameter::kBanks;
    m.BankCount = 4;
    // Two names for four banks: the banks past the list have none.
    m.BankName = {ZeString("Low"), ZeString("Mid")};
    struct Case
    {
        const char* name;
        int32_t valueMode;
        double position;
        const char* expected;
    };
    const Case cases[] = {
        {"a named bank", 3, 0.0, "Low"},
        {"the last named bank", 3, 1.0 / 3.0, "Mid"},
        {"the first bank past the list", 3, 2.0 / 3.0, ""},
        {"the last bank", 3, 1.0, ""},
        {"between a named bank and one past the list", 4, 0.5, "50% Mid, 50% "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m.ValueMode = c.valueMode;
        EXPECT_EQ(m.GetValueText(c.position), ZeString::FromUTF8(c.expected));
    }
}

TEST(ZeMultiParameterTest, SteppedControlsShowBankNamesOrValueTexts)
{
    MultiGain g;
    ZeMultiParameter& m = g.Multi(0);
    m.StepCount.SetValue(5);
    m.SetValue(0.75);
    std::unique_ptr<ZeValueBinding_ChoiceList> slot;
    // The first call makes the binding and puts it into the slot; a further call with the same
    // slot returns the same object. Five steps lie 0.25 apart, so the value 0.75 is item 3 and
    // item 4 is the value 1.0.
    ZeValueBinding_ChoiceList& steps = m.CreateItemBinding(slot);
    EXPECT_EQ(steps.GetCount(), 5);
    EXPECT_EQ(steps.GetValue(), 3);
    EXPECT_EQ(steps.GetId(), ZeStringT<4>("value"));
    EXPECT_EQ(steps.GetItemContent(4).GetText(), m.GetValueText(1.0));
    EXPECT_EQ(&m.CreateItemBinding(slot), &steps) << "made once";
    m.Mode = ZeMultiParameter::kBanks;
    m.BankCount = 3;
    m.ResizeBankNames();
    m.BankName = {ZeString("Soft"), ZeString("Mid"), ZeString("Hard")};
    // An entry in this list takes precedence over the bank's name: item 1 shows "M" and not "Mid".
    m.BankNameCheck[1] = ZeString("M");
    m.SetValue(1.0);
    // A second slot, because the first already holds the binding made for the five steps and would
    // return that one.
    std::unique_ptr<ZeValueBinding_ChoiceList> banks;
    m.CreateItemBinding(banks);
    EXPECT_EQ(banks->GetCount(), 3);
    EXPECT_EQ(banks->GetItemContent(1).GetText(), ZeString("M"));
    EXPECT_EQ(banks->GetValue(), 2);
    banks->ResetToDefault();
    EXPECT_EQ(banks->GetValue(), 1) << "the default value 0.5 is the middle bank";
}

TEST(ZeMultiParameterTest, ExposedSettingsAreHostParametersOfTheirGroup)
{
    auto* plugin = new ZeGainTestPlugin(0, 2);
    // Set before the test host takes the plug-in. By default the settings are not exposed, as the
    // second rig shows with a negative index for a speed that isn't found.
    plugin->SetExposesMultiParameterSettings(true);
    ZeTestHost host(plugin);
    for (const char* id : {"MultiParameters - Param 2 - Switch time", "MultiParameters - Param 2 - Speed",
                           "MultiParameters - Param 1 - Step count"})
        EXPECT_GE(plugin->FindParameterByID(ZeString::FromUTF8(id)), 0) << id;
    MultiGain plain;
    EXPECT_LT(plain.plugin->FindParameterByID(ZeString("MultiParameters - Param 1 - Speed")), 0);
}

namespace
{
// The counters stand outside the test because the panel factories below capture nothing and have
// to reach them from there.
int g_tempoPanels = 0;
int g_notePanels = 0;
} // namespace

TEST(ZeMultiParameterTest, TheValueEntryHelperFollowsTheUnitOfTheValueText)
{
    // The factories are static and shared by the whole program, so the test keeps the old ones and
    // puts them back at the end. It uses no ASSERT, which could return before that.
    const auto tempoFactory = ZeValueBindingTime::s_tempoPanelFactory;
    const auto noteFactory = ZeValueBindingFrequency::s_notePanelFactory;
    ZeValueBindingTime::s_tempoPanelFactory = [](ZeControl&) -> ZeControl*
    {
        ++g_tempoPanels;
        return nullptr;
    };
    ZeValueBindingFrequency::s_notePanelFactory = [](ZeControl&, double minimum, double maximum) -> ZeControl*
    {
        EXPECT_EQ(minimum, 20.0);
        EXPECT_EQ(maximum, 20000.0);
        ++g_notePanels;
        return nullptr;
    };
    struct Case
    {
        const char* text;
        int tempo;
        int notes;
    };
    // Milliseconds are recognised in either case, but need a number before them. A frequency has
    // to reach 20 Hz, so 19 and -30 open nothing, and "2 khz" shows that the spelling of kHz
    // counts.
    const Case cases[] = {
        {"250 ms", 1, 0}, {"1 MS", 1, 0},   {" ms", 0, 0},     {"440 Hz", 0, 1}, {"20 Hz", 0, 1},
        {"19 Hz", 0, 0},  {"-30 Hz", 0, 0}, {"1.5 kHz", 0, 1}, {"2 khz", 0, 0},  {"Off", 0, 0},
    };
    MultiGain g;
    ZeMultiParameter& m = g.Multi(0);
    m.Mode = ZeMultiParameter::kBanks;
    m.ValueMode = 3;
    ZeControl root{ZeControl::RootTag::Root, nullptr};
    ZeControl dialog(&root, ZeString("ValueByText"));
    double value = 0.5;
    // The value's entry dialog as the multiparameter's editor builds it: its binding's owner is the
    // editor's value entry over the multiparameter.
    ZeMultiParameterValueEntry entry(m);
    // The binding holds the address of the value and of the entry, so both are declared before it
    // and outlive it.
    ZeMultiParameterValueBinding binding(ZeValueRef<double>(&value), 0.0, 1.0, 0.5, &entry);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Gives all banks the same name, so the value text is the text of the case wherever the
        // value stands.
        m.BankName.assign(static_cast<size_t>(m.BankCount), ZeString::FromUTF8(c.text));
        g_tempoPanels = g_notePanels = 0;
        binding.PrepareEditDialog(dialog);
        EXPECT_EQ(g_tempoPanels, c.tempo);
        EXPECT_EQ(g_notePanels, c.notes);
    }
    ZeValueBindingTime::s_tempoPanelFactory = tempoFactory;
    ZeValueBindingFrequency::s_notePanelFactory = noteFactory;
}

// Shrinking to two banks drops the names C and D for good; growing again to four adds empty
// entries and doesn't bring them back. The two lists have to keep the same length.
TEST(ZeMultiParameterTest, BankNameListsFollowTheBankCountAndEmptyBelowOne)
{
    MultiGain g;
    ZeMultiParameter& m = g.Multi(0);
    m.Mode = ZeMultiParameter::kBanks;
    m.BankCount = 4;
    m.ResizeBankNames();
    m.BankName = {ZeString("A"), ZeString("B"), ZeString("C"), ZeString("D")};
    m.BankNameCheck = {ZeString("a"), ZeString("b"), ZeString("c"), ZeString("d")};
    m.BankCount = 2;
    m.ResizeBankNames();
    m.BankCount = 4;
    m.ResizeBankNames();
    EXPECT_EQ(m.BankName, (std::vector<ZeString>{ZeString("A"), ZeString("B"), ZeString(), ZeString()}));
    EXPECT_EQ(m.BankNameCheck, (std::vector<ZeString>{ZeString("a"), ZeString("b"), ZeString(), ZeString()}));
    for (const int32_t count : {0, -3})
    {
        SCOPED_TRACE(count);
        m.BankCount = count;
        m.ResizeBankNames();
        EXPECT_TRUE(m.BankName.empty());
        EXPECT_TRUE(m.BankNameCheck.empty());
        EXPECT_EQ(m.BankCount, count) << "the count itself is left as it is";
    }
}

TEST(ZeMultiParameterTest, AChangedSpeedOrSwitchWorksOutTheBlockWalkBeforeTheNextBlock)
{
    MultiGain g;
    g.Link(0, 0);
    ZeMultiParameterList& list = *g.plugin->GetMultiParameters();
    ZeMultiParameter& m = g.Multi(0);
    // Delivers what the set-up posted and works out the state afresh, so that the list is known to
    // be inactive before the speed changes.
    ZeGlobalEventQueue().Run();
    list.UpdateActive();
    ASSERT_FALSE(list.IsActive());
    m.Speed.SetValue(2.0);
    // The test posts the change itself and then runs the queue. The list has to become active from
    // that event, as no block is processed that could work it out.
    m.Speed.PostChangeEvent();
    ZeGlobalEventQueue().Run();
    EXPECT_TRUE(list.IsActive()) << "no block ran in between";
    m.Speed.SetValue(0.0);
    // With the speed back at 0 and the multiparameter switched off nothing is left to move, so the
    // posted change has to make the list inactive again.
    m.Enabled.SetOn(false);
    m.Enabled.PostChangeEvent();
    ZeGlobalEventQueue().Run();
    EXPECT_FALSE(list.IsActive());
}

TEST(ZeMultiParameterTest, AChangedValueBringsTheStepSizesBackToTheStepCount)
{
    MultiGain g;
    ZeMultiParameter& m = g.Multi(0);
    ZeGlobalEventQueue().Run();
    m.StepCount.SetValue(5);
    m.GUIFineControl = true;
    // The step count and the fine control were changed without an event. It is the change of the
    // value, posted and delivered below, that has to bring the step sizes up to date.
    m.Value.SetValue(0.25);
    m.Value.PostChangeEvent();
    ZeGlobalEventQueue().Run();
    const ZeValueBindingDouble& binding = m.Value.GetDoubleBinding();
    // The coarse step is ten times the fine one, and both are far smaller than the 0.25 between
    // two of the five steps.
    EXPECT_DOUBLE_EQ(binding.GetFineStep(), 0.000025);
    EXPECT_DOUBLE_EQ(binding.GetCoarseStep(), 0.00025);
}
