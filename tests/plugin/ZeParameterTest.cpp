// The parameter kinds: value operations, ramps, texts, bindings and stored values.
#include "plugin/parameters/ZeParameter.h"

#include "ZeTestPlugins.h"
#include "controls/values/ZeKnob.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "core/text/format/ZeValueText.h"
#include "gui/ZeControl.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/base/ZeAudioPluginBase.h"
#include "plugin/editors/panel/ZeParameterControls.h"
#include "plugin/parameters/bindings/ZeParameterBindings.h"
#include "plugin/parameters/equalizer/ZeEqualizer.h"
#include "plugin/parameters/kinds/ZeFrequencyParameter.h"
#include "tests/graphs/ZeGraphsTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A choice of four items reads index i back as position i/3. The array has no end marker, so each
// setup passes the count 4 beside it, and index 3 is the end that clamping must land on.
const char* const kFour[] = {"Zero", "One", "Two", "Three"};

// Adds nothing to the base. It serves the tests that need just an owner pointer, a parameter list
// or the owner's changed mark.
struct Owner : ZeAudioPluginBase
{
};
} // namespace

TEST(ZeParameterTest, SwitchSetFromPositionChangesOnceAndReadsTexts)
{
    ZeSwitchParameter on;
    on.SetupSwitch(nullptr, ZeString("Enable"), ZeString(), ZeString(), false);
    int applied = 0;
    on.OnValueApplied.AddHandler(&on, [&applied](ZeParameterEventArgs&) { ++applied; });
    // Position 0.5 already counts as on. The second identical call finds the switch on, returns
    // false and raises no event, so the counter stays at 1 after two calls.
    EXPECT_TRUE(on.SetNormalizedValue(0.5));
    EXPECT_TRUE(on.IsOn());
    EXPECT_FALSE(on.SetNormalizedValue(0.5));
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(on.GetValueText(), "On");

    struct Case
    {
        const char* text;
        double expected;
    };
    // Of these five texts just "0" gives position 0. The words "off" and "false" and the empty
    // text all give 1, so a caller cannot turn the switch off by passing a word.
    for (const Case& c : {Case{"0", 0.0}, Case{"1", 1.0}, Case{"off", 1.0}, Case{"false", 1.0}, Case{"", 1.0}})
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(on.NormalizedFromText(ZeString::FromUTF8(c.text)), c.expected);
    }
}

TEST(ZeParameterTest, SetupGenerationMovesOnWithEveryWriteOfFlagsAndOwners)
{
    ZeDoubleParameter p;
    Owner owner;
    // The rows run in order on one parameter: "flag cleared" needs the flag the row before it set,
    // and "reads" runs with an owner already attached. The lambdas capture nothing, which is what
    // lets them convert to plain function pointers.
    const struct
    {
        const char* name;
        void (*run)(ZeDoubleParameter&, Owner&);
        bool moves;
    } steps[] = {
        {"flag set", [](ZeDoubleParameter& q, Owner&) { q.SetFlag(ZeParameterFlag::Immediate, true); }, true},
        {"flag cleared", [](ZeDoubleParameter& q, Owner&) { q.SetFlag(ZeParameterFlag::Immediate, false); }, true},
        {"owner", [](ZeDoubleParameter& q, Owner& o) { q.SetOwner(&o); }, true},
        {"host owner", [](ZeDoubleParameter& q, Owner& o) { q.SetHostOwner(&o); }, true},
        {"named with an owner",
         [](ZeDoubleParameter& q, Owner& o) { q.Initialize(&o, ZeString("Gain"), ZeString("G"), ZeString()); }, true},
        {"reads", [](ZeDoubleParameter& q, Owner&) { (void)(q.GetFlags() + (q.GetOwner() != nullptr)); }, false},
        {"a value", [](ZeDoubleParameter& q, Owner&) { q.SetNormalizedValue(0.25); }, false},
    };
    for (const auto& step : steps)
    {
        // The generation is read through the class, not the object, so one number covers setup
        // writes to parameters in general. The test asks whether it differs and not by how much,
        // because one step may move it more than once.
        const uint64_t before = ZeParameter::GetSetupGeneration();
        step.run(p, owner);
        EXPECT_EQ(ZeParameter::GetSetupGeneration() != before, step.moves) << step.name;
    }
}

TEST(ZeParameterTest, ChoiceRoundsPositionsTiesToEven)
{
    ZeChoiceParameter choice;
    choice.SetupChoice(nullptr, ZeString("Mode"), ZeString(), ZeString(), kFour, 4, 2);
    // The changed column depends on the index the row before left behind, so reordering the rows
    // breaks it. The last row gives 0.55 * 4 - 0.5 = 1.7, which rounds to 2, the index 0.625 had
    // just set, and so reports no change.
    struct Case
    {
        double position;
        int32_t index;
        bool changed;
    };
    // From index 2: 0.0 -> 0 (-0.5 rounds to 0), 0.3 -> 1, 1.0 -> 3 (3.5 rounds to 4, clamped), 0.625 -> 2.
    for (const Case& c :
         {Case{0.0, 0, true}, Case{0.3, 1, true}, Case{1.0, 3, true}, Case{0.625, 2, true}, Case{0.55, 2, false}})
    {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(choice.SetNormalizedValue(c.position), c.changed);
        EXPECT_EQ(choice.GetIndex(), c.index);
    }
    // Reading back uses another scale than setting: index over count minus one, here 2/3. A
    // position of 0.625 therefore selects item 2 but reads back as 0.667, and code must not expect
    // a set position to return unchanged.
    EXPECT_DOUBLE_EQ(choice.GetNormalisedValue(), 2.0 / 3.0);
    EXPECT_EQ(choice.GetValueText(), "Two");
    // Item texts match without regard to case, so "three" finds "Three". A text that matches no
    // item gives -1, which a caller has to test before using the result as an index.
    EXPECT_EQ(choice.IndexOfItem(ZeString("three")), 3);
    EXPECT_EQ(choice.IndexOfItem(ZeString("Four")), -1);
    EXPECT_DOUBLE_EQ(choice.NormalizedFromText(ZeString("one")), 1.0 / 3.0);
    // The step count is the number of items, 4, and not the three intervals between them.
    EXPECT_EQ(choice.GetStepCount(), 4);
}

TEST(ZeParameterTest, DecibelRampAfterSnapshotAndChange)
{
    ZeDecibelParameter gain;
    gain.SetId(ZeString("Gain"));
    gain.Snapshot();
    double start = -1.0;
    double step = -1.0;
    // The last argument scales the gain: a fresh decibel parameter stands at 0 dB, gain 1, so the
    // start comes out as 2.0. The false result means there is nothing to ramp, yet start and step
    // are still written, replacing the -1.0 both began with.
    EXPECT_FALSE(gain.GetRamp(100, start, step, 2.0)) << "right after Snapshot the ramp is flat";
    EXPECT_DOUBLE_EQ(start, 2.0);
    EXPECT_EQ(step, 0.0);

    // A loaded state writes the processing value too; the ramp runs from the last processed gain.
    ZeXMLElement root(ZeString("root"));
    root.SetAttribute(ZeHashedString(ZeString("#Gain")), ZeVariant(6.0206));
    // With flags 0x02 and no saving bit the call loads, and it looks the value up under "#" plus
    // the id. The id set above must therefore match the attribute "#Gain".
    ZeStoreContext load{0x02, &root};
    gain.Store(load, false);
    // 6.0206 dB is a gain of 2.0, and the snapshot held 1.0, so over 100 samples the step is (2.0
    // - 1.0) / 100 = 0.01.
    ASSERT_TRUE(gain.GetRamp(100, start, step, 1.0));
    EXPECT_DOUBLE_EQ(start, 1.0);
    EXPECT_NEAR(step, 0.01, 1e-6);
    // The call above moved the ramp's start on to its target. Asking again without a new value
    // gives a flat ramp at 2.0, so a caller must keep the first answer for the whole block and not
    // ask twice.
    EXPECT_FALSE(gain.GetRamp(100, start, step, 1.0));
    EXPECT_NEAR(start, 2.0, 1e-4);

    // Changes below 1e-10 are no change.
    root.SetAttribute(ZeHashedString(ZeString("#Gain")), ZeVariant(6.0206 + 5e-11));
    gain.Store(load, false);
    EXPECT_FALSE(gain.GetRamp(100, start, step, 1.0));
}

namespace
{
// A position set on two parameters of a kind, then applied as just taken on one and afresh on the
// other: the value, the applied position, the binding's set flag, the owner's mark and the
// OnValueApplied calls must come out the same.
template <typename Kind> void ExpectTakenApplyEqualsFreshApply(double position)
{
    Owner owner;
    ZeEventReceiver listener;
    Kind taken;
    Kind fresh;
    int32_t appliedTaken = 0;
    int32_t appliedFresh = 0;
    // Just one of the pair gets the owner, so the mark checked at the end cannot have come from
    // the fresh parameter.
    taken.SetOwner(&owner);
    taken.OnValueApplied.AddHandler(&listener, [&appliedTaken](ZeParameterEventArgs&) { ++appliedTaken; });
    fresh.OnValueApplied.AddHandler(&listener, [&appliedFresh](ZeParameterEventArgs&) { ++appliedFresh; });
    // Both parameters take the position before either applies it, so they enter the two apply
    // paths in the same state. The taken path counts on that: it is told the position is already
    // held.
    EXPECT_EQ(taken.SetNormalizedValue(position), fresh.SetNormalizedValue(position));
    taken.ApplyTakenNormalizedValue(position);
    fresh.ApplyNormalizedValue(position);
    EXPECT_EQ(taken.GetValue(), fresh.GetValue()) << position;
    EXPECT_EQ(taken.GetAppliedValue(), fresh.GetAppliedValue()) << position;
    EXPECT_EQ(taken.GetDoubleBinding().IsAssigned(), fresh.GetDoubleBinding().IsAssigned());
    // One event across the set and the apply together. A path that announced the value in both
    // steps would count 2 here.
    EXPECT_EQ(appliedTaken, 1);
    EXPECT_EQ(appliedFresh, 1);
    EXPECT_TRUE(owner.AreParametersChanged());
}
} // namespace

TEST(ZeParameterTest, ApplyingATakenPositionEqualsApplyingItAfresh)
{
    // 1.7 and -0.5 lie outside 0..1, so they also compare how the two paths limit a position. The
    // other two lie inside the range.
    for (const double position : {0.3, 1.7, -0.5, 0.8125})
    {
        ExpectTakenApplyEqualsFreshApply<ZeDoubleParameter>(position);
        ExpectTakenApplyEqualsFreshApply<ZeDecibelParameter>(position);
        ExpectTakenApplyEqualsFreshApply<ZeFrequencyParameter>(position);
    }
}

TEST(ZeParameterTest, ScaleGainClampsDecibelsAndRootGains)
{
    struct Case
    {
        const char* name;
        double value;
        double factor;
        double expected;
    };
    // Scaling a decibel value adds 20 * log10(factor): doubling adds 6.0206 dB. At 24 dB and -24
    // dB the sum passes the end of the range and is held there.
    for (const Case& c : {Case{"0 dB doubled", 0.0, 2.0, 6.020599913279624}, Case{"24 dB stays", 24.0, 2.0, 24.0},
                          Case{"-24 dB halved stays", -24.0, 0.5, -24.0}})
    {
        SCOPED_TRACE(c.name);
        ZeDecibelParameter gain;
        gain.SetValue(c.value);
        // The result tells whether the kind supports gain scaling, not whether the value moved:
        // the two rows held at an end of the range return true as well. The plain parameter
        // further down returns false.
        EXPECT_TRUE(gain.ScaleGain(c.factor));
        EXPECT_NEAR(gain.GetValue(), c.expected, 1e-9);
        EXPECT_DOUBLE_EQ(gain.GetProcessingValue(), gain.GetValue());
    }
    ZeVolumeParameter volume;
    volume.SetValue(0.5);
    EXPECT_TRUE(volume.ScaleGain(2.0));
    // The volume holds the square root of its gain, so a factor is applied through its root: 0.5 *
    // sqrt(2) = 0.7071, which is sqrt(0.5). The factor 100 would give 7.07 and is held at 1.0.
    EXPECT_NEAR(volume.GetValue(), std::sqrt(0.5), 1e-12);
    EXPECT_TRUE(volume.ScaleGain(100.0));
    EXPECT_DOUBLE_EQ(volume.GetValue(), 1.0);
    ZeDoubleParameter plain;
    EXPECT_FALSE(plain.ScaleGain(2.0));

    double start = 0.0;
    double step = 0.0;
    volume.SetValue(0.5);
    volume.Snapshot();
    EXPECT_FALSE(volume.GetRamp(10, start, step, 1.0));
    EXPECT_DOUBLE_EQ(start, 0.25) << "the square of the value";
    // SetValue writes the control value and leaves the processing value at 0.5. The ramp then
    // starts at 1.0 * 1.0 and runs towards 0.5 * 0.5 = 0.25, giving (0.25 - 1.0) / 10 = -0.075 per
    // sample.
    volume.SetValue(1.0);
    volume.ResetRamp();
    ASSERT_TRUE(volume.GetRamp(10, start, step, 1.0)) << "ResetRamp starts the ramp at the control value";
    EXPECT_DOUBLE_EQ(start, 1.0);
    EXPECT_DOUBLE_EQ(step, -0.075);
}

TEST(ZeParameterTest, FourthPowerTimeBinding)
{
    double seconds = 0.0;
    // The binding keeps a reference to the local and writes straight into it, so the variable must
    // outlive the binding. Seconds are the range's top times the fourth power of the position: 0.5
    // * 0.5 * 0.5 * 0.5 = 0.0625.
    ZeValueBinding_TimeQuartic time(ZeValueRef<double>(&seconds), 0.0, 1.0);
    EXPECT_TRUE(time.SetNormalized(0.5));
    EXPECT_DOUBLE_EQ(seconds, 0.0625);
    EXPECT_NEAR(time.GetNormalized(), 0.5, 1e-12);
    EXPECT_EQ(time.GetValueText(), FormatMilliseconds(0.0625));

    // A fine step works on the position and not on the seconds: each tick is worth 0.00025, so
    // four ticks take 0.5 to 0.501.
    EXPECT_TRUE(time.StepFine(4));
    EXPECT_NEAR(time.GetNormalized(), 0.501, 1e-9);
    time.SetNormalized(1.0);
    EXPECT_FALSE(time.StepFine(3)) << "the top of the range does not move";

    // A control's step (the binding's StepBy) moves the position the same way, whatever the
    // acceleration, on both fourth-power classes.
    double offSeconds = 0.0;
    ZeValueBinding_TimeQuarticOff withOff(ZeValueRef<double>(&offSeconds), 0.0, 1.0);
    struct StepCase
    {
        const char* name;
        ZeValueBinding* binding;
        int32_t ticks;
        int32_t shift;
        double from;
        double to;
    };
    // Each row sets its own starting position, so the rows sharing one binding do not depend on
    // each other. At 0.00025 per tick, -8 ticks take 0.1 to 0.098 and 2 ticks take 0.2 to 0.2005.
    // The row with shift 3 moves by 0.001 for its four ticks, just like the one without.
    for (const StepCase& c :
         {StepCase{"up", &time, 4, 0, 0.5, 0.501}, StepCase{"accelerated", &time, 4, 3, 0.1, 0.101},
          StepCase{"down", &time, -8, 0, 0.1, 0.098}, StepCase{"with an off text", &withOff, 2, 0, 0.2, 0.2005}})
    {
        SCOPED_TRACE(c.name);
        c.binding->SetNormalized(c.from);
        EXPECT_TRUE(c.binding->StepBy(c.ticks, c.shift));
        EXPECT_NEAR(c.binding->GetNormalized(), c.to, 1e-9);
    }

    double off = 0.0;
    ZeValueBinding_TimeQuarticOff auto_(ZeValueRef<double>(&off), 0.0, 1.0);
    EXPECT_EQ(auto_.GetValueText(), "Off");
    // The replaceable text stands for the bottom of the range alone: position 0.5 still reads as
    // milliseconds. NormalizedToText works from the position it is given, so the bound value stays
    // as it was.
    auto_.SetMinimumText(ZeString("Auto"));
    EXPECT_EQ(auto_.NormalizedToText(0.0), "Auto");
    EXPECT_EQ(auto_.NormalizedToText(0.5), FormatMilliseconds(0.0625));

    ZeDoubleParameter parameter(ZeDoubleLaw::Time);
    parameter.SetNormalizedValue(0.5);
    EXPECT_DOUBLE_EQ(parameter.GetValue(), 0.0625);
}

TEST(ZeParameterTest, KindsBuildTheirBindingRangeAndDefault)
{
    // The frequency numbers are logarithms: 1.30103 is log10 of 20, 4.30103 of 20000 and 2.64345
    // of 440. The middle of that range, 2.80103, is about 632 Hz, the geometric mean of the ends.
    struct Case
    {
        const char* name;
        ZeDoubleLaw law;
        double minimum, maximum, defaultValue;
        double valueAtHalf; // linear laws hold the middle of the range at position 0.5
    };
    const Case cases[] = {
        {"fourth-power time", ZeDoubleLaw::Time, 0.0, 1.0, 0.0, 0.0625},
        {"linear time", ZeDoubleLaw::LinearTime, 0.0, 1.0, 1.0, 0.5},
        {"percent", ZeDoubleLaw::Percent, 0.0, 1.0, 0.0, 0.5},
        {"frequency", ZeDoubleLaw::Frequency, 1.3010299956639813, 4.301029995663981, 2.6434526764861874,
         2.8010299956639813},
        {"plain", ZeDoubleLaw::Plain, 0.0, 1.0, 0.0, 0.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeDoubleParameter p(c.law);
        EXPECT_EQ(p.GetBinding()->GetId(), ZeStringT<4>("value"));
        EXPECT_DOUBLE_EQ(p.GetMinimum(), c.minimum);
        EXPECT_DOUBLE_EQ(p.GetMaximum(), c.maximum);
        EXPECT_DOUBLE_EQ(p.GetDefault(), c.defaultValue);
        // Construction alone must put the default into both the control value and the processing
        // value, because no setup call comes before these reads.
        EXPECT_DOUBLE_EQ(p.GetValue(), c.defaultValue);
        EXPECT_DOUBLE_EQ(p.GetProcessingValue(), c.defaultValue);
        p.SetNormalizedValue(0.5);
        EXPECT_NEAR(p.GetValue(), c.valueAtHalf, 1e-12);
    }
    // The time laws show milliseconds; the frequency law holds log10 Hz and shows the frequency.
    ZeDoubleParameter linear(ZeDoubleLaw::LinearTime);
    EXPECT_EQ(dynamic_cast<ZeValueBinding_TimeQuartic*>(linear.GetBinding()), nullptr);
    EXPECT_EQ(linear.GetValueText(), FormatMilliseconds(1.0));
    // The text is taken as milliseconds: "250" is 0.25 s, which on the range 0..1 is also the
    // position 0.25.
    EXPECT_EQ(linear.NormalizedFromText(ZeString("250")), 0.25);
    ZeDoubleParameter frequency(ZeDoubleLaw::Frequency);
    EXPECT_NE(dynamic_cast<ZeValueBindingLog10Frequency*>(frequency.GetBinding()), nullptr);
    EXPECT_EQ(frequency.GetValueText(), FormatFrequency(440.0));
    // "2 kHz" becomes log10(2000) = 3.30103. Less the minimum 1.30103 and over the span of 3
    // decades, that is position 2/3.
    EXPECT_NEAR(frequency.NormalizedFromText(ZeString("2 kHz")), (std::log10(2000.0) - 1.3010299956639813) / 3.0,
                1e-12);
    // An equalizer band's detector delay is the linear time; its window lengths the fourth-power one.
    ZeEqualizerBandParameters band;
    EXPECT_DOUBLE_EQ(band.detectorDelay.GetDefault(), 1.0);
    EXPECT_EQ(dynamic_cast<ZeValueBinding_TimeQuartic*>(band.detectorDelay.GetBinding()), nullptr);
    EXPECT_NE(dynamic_cast<ZeValueBinding_TimeQuartic*>(band.rmsLength.GetBinding()), nullptr);
}

TEST(ZeParameterTest, NamesAndInitialisation)
{
    Owner owner;
    ZeDoubleParameter p;
    p.Initialize(&owner, ZeString("Threshold level"), ZeString("Thresh"), ZeString("help"));
    EXPECT_EQ(p.GetName(true), "Threshold level") << "the short name only with the preference bit";
    // The flag alone does not change what callers see. The short name appears when the caller
    // passes true and the flag is set, so GetName(false) keeps giving the full name.
    p.SetFlag(ZeParameterFlag::PreferShortName, true);
    EXPECT_EQ(p.GetName(true), "Thresh");
    EXPECT_EQ(p.GetName(false), "Threshold level");
    EXPECT_EQ(owner.GetParameterList().size(), 1u);
    // The id comes from the short name given to Initialize, "Thresh", and not from the full name.
    // Stored attributes are found by these two forms, "#" or "parameter" in front of the id, so
    // renaming the short name changes where a saved value is looked up.
    EXPECT_EQ(p.GetReferenceText(true), "#Thresh");
    EXPECT_EQ(p.GetReferenceText(false), "parameterThresh");

    p.Initialize(nullptr, ZeString(), ZeString(), ZeString());
    EXPECT_EQ(p.GetNameText(), "Threshold level") << "an empty name changes neither name";
    EXPECT_EQ(p.GetShortName(), "Thresh");

    ZeSwitchParameter hidden;
    // The short name "~" is a marker and not a name to show: it clears the Stored flag while the
    // full name stays readable.
    hidden.Initialize(nullptr, ZeString("Bypass"), ZeString("~"), ZeString());
    EXPECT_FALSE(hidden.HasFlag(ZeParameterFlag::Stored));
    EXPECT_EQ(hidden.GetNameText(), "Bypass");
}

TEST(ZeParameterTest, AdjustedReferenceTextDropsTheIdsDigits)
{
    // Trimming needs both the flag on the parameter and the adjust argument. It takes the digits
    // off the end, and each keep flag saves one of them: of "12", keeping the last leaves "2",
    // keeping the second last leaves "1", and keeping both leaves the text whole. In " 7 Mix 3"
    // the space before the 3 goes too.
    struct Case
    {
        const char* id;
        bool trimmed, keepLast, keepSecondLast, adjust;
        const char* expected;
    } cases[] = {
        {"Gain12", false, false, false, true, "#Gain12"}, // without the trimming bit
        {"Gain12", true, false, false, false, "#Gain12"}, // without adjust
        {"Gain12", true, false, false, true, "#Gain"},
        {"Gain12", true, true, false, true, "#Gain2"},
        {"Mix12", true, false, true, true, "#Mix1"},
        {" 7 Mix 3", true, false, false, true, "# 7 Mix"}, // "#" leads, so only the end is trimmed
        {"Gain12", true, true, true, true, "#Gain12"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        ZeDoubleParameter p;
        p.SetId(ZeString::FromUTF8(c.id));
        // The flags are written in both directions, so a row with false does not depend on how a
        // new parameter starts out.
        p.SetFlag(ZeParameterFlag::TrimmedReference, c.trimmed);
        p.SetFlag(ZeParameterFlag::ReferenceKeepsLast, c.keepLast);
        p.SetFlag(ZeParameterFlag::ReferenceKeepsSecondLast, c.keepSecondLast);
        EXPECT_EQ(p.GetReferenceText(true, c.adjust).ToUTF8(), c.expected);
    }
}

TEST(ZeParameterTest, NotifyChangePostsOnlyWithHandlersAndWhileNotSuspended)
{
    ZeDoubleParameter p;
    p.PostChangeEvent();
    EXPECT_EQ(p.OnChange.GetPendingCount(), 0) << "no handler, no post";
    p.OnChange.AddHandler(&p, [](ZeParameterEventArgs&) {});
    p.SuspendNotification();
    // The third argument asks for the posted change event. While suspended the request is dropped
    // and not kept for later: after resuming, one further call leaves one pending event, not two.
    p.NotifyChange(false, false, true);
    EXPECT_EQ(p.OnChange.GetPendingCount(), 0);
    p.ResumeNotification();
    p.NotifyChange(false, false, true);
    EXPECT_EQ(p.OnChange.GetPendingCount(), 1);
    p.OnChange.ClearPending();

    // Routed through the change request unless forced or immediate.
    int requests = 0;
    int applied = 0;
    p.OnChangeRequest.AddHandler(&p, [&requests](ZeParameterEventArgs&) { ++requests; });
    p.OnValueApplied.AddHandler(&p, [&applied](ZeParameterEventArgs&) { ++applied; });
    // With routing on, the first call raises the change request and applies nothing. The second
    // argument forces the next call past the request, and the Immediate flag does the same for the
    // last one, so one request and two applied events are counted.
    p.SetFlag(ZeParameterFlag::RouteThroughEvent, true);
    p.NotifyChange(false, false, false);
    p.NotifyChange(false, true, false);
    p.SetFlag(ZeParameterFlag::Immediate, true);
    p.NotifyChange(false, false, false);
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(applied, 2);
}

TEST(ZeParameterTest, StoreWritesDifferencesAndClampsLoads)
{
    ZeXMLElement root(ZeString("state"));
    ZeDoubleParameter p;
    p.SetupRange(nullptr, ZeString("Mix"), ZeString(), ZeString(), 0.0, 1.0, 0.5);
    ZeStoreContext save{ZeStoreContext::kSaving, &root};
    // Saving compares with the default and skips an equal value, while the force argument writes
    // it regardless. Loading has to mirror this: a missing attribute means the default, as the
    // load from the empty element below shows.
    p.Store(save, false);
    EXPECT_FALSE(root.HasAttribute(ZeHashedString(ZeString("#Mix")))) << "the default within 1e-10 writes nothing";
    p.Store(save, true);
    EXPECT_TRUE(root.HasAttribute(ZeHashedString(ZeString("#Mix"))));

    root.SetAttribute(ZeHashedString(ZeString("#Mix")), ZeVariant(7.0));
    ZeStoreContext load{0x02, &root};
    p.Store(load, false);
    EXPECT_DOUBLE_EQ(p.GetValue(), 1.0) << "a value above the maximum loads as the maximum";
    // A load writes the control value and the processing value together, both already limited, so
    // audio code cannot pick up the raw 7.0.
    EXPECT_DOUBLE_EQ(p.GetProcessingValue(), 1.0);

    ZeXMLElement empty(ZeString("state"));
    ZeStoreContext loadEmpty{0x02, &empty};
    p.Store(loadEmpty, false);
    EXPECT_DOUBLE_EQ(p.GetValue(), 0.5) << "a missing attribute loads the default";

    ZeChoiceParameter choice;
    choice.SetupChoice(nullptr, ZeString("Mode"), ZeString(), ZeString(), kFour, 4, 1);
    choice.SetIndex(3);
    // Without a call to SetStoredByText a choice is stored by its item's text, so index 3 is
    // written as "Three" and not as a number. A changed item text therefore no longer matches what
    // was saved.
    choice.Store(save, false);
    EXPECT_TRUE(root.HasAttribute(ZeHashedString(ZeString("#Mode"))));
    EXPECT_EQ(root.GetAttribute().ToString(), "Three");
    root.SetAttribute(ZeHashedString(ZeString("#Mode")), ZeVariant(ZeString("Nothing")));
    choice.Store(load, false);
    // The default is index 1 and the parameter stood at 3, so 0 shows that an unknown text falls
    // back to neither of them.
    EXPECT_EQ(choice.GetIndex(), 0) << "an unmatched item text loads as the first item";

    // Stored by index: a number of any size is clamped to an item, in both name forms (a number
    // past 32 bits once wrapped to another item: 4294967297 loaded "One").
    choice.SetStoredByText(false);
    struct Stored
    {
        const char* text;
        int32_t index;
    };
    // The numbers around 32 bits are chosen so that cutting them short is noticed: 4294967297 and
    // -4294967295 both keep 1 in their low 32 bits, a valid but wrong item. The last text does not
    // fit in 64 bits either and must still end at the top, index 3.
    const Stored stored[] = {{"2", 2},
                             {"7", 3},
                             {"-1", 0},
                             {"4294967297", 3},
                             {"-4294967295", 0},
                             {"9223372036854775807", 3},
                             {"99999999999999999999", 3}};
    for (const bool longForm : {true, false})
        for (const Stored& c : stored)
        {
            SCOPED_TRACE(c.text);
            SCOPED_TRACE(longForm);
            ZeXMLElement state(ZeString("state"));
            // The attribute's name form and the context's flags have to agree: 0x02 looks for
            // "#Mode", and 0 looks for "parameterMode". A mismatch would count as a missing
            // attribute and load the default.
            state.SetAttribute(ZeHashedString(longForm ? ZeString("#Mode") : ZeString("parameterMode")),
                               ZeVariant(ZeString::FromUTF8(c.text)));
            ZeStoreContext loadIndex{longForm ? 0x02u : 0u, &state};
            // No row expects index 1, so starting there means that a load which did nothing, or
            // one that fell back to the default of 1, fails the row.
            choice.SetIndex(1);
            choice.Store(loadIndex, false);
            EXPECT_EQ(choice.GetIndex(), c.index);
        }

    ZeSwitchParameter on;
    on.SetupSwitch(nullptr, ZeString("Enable"), ZeString(), ZeString(), true);
    ZeXMLElement switches(ZeString("state"));
    ZeStoreContext saveSwitch{ZeStoreContext::kSaving, &switches};
    on.Store(saveSwitch, false);
    EXPECT_EQ(switches.GetAttributeCount(), 0);
    // The default is on, so off is the value that differs and gets written. The save before it
    // left the element without attributes.
    on.SetOn(false);
    on.Store(saveSwitch, false);
    EXPECT_EQ(switches.GetAttributeCount(), 1);
    ZeStoreContext loadNothing{0x02, &empty};
    on.Store(loadNothing, false);
    EXPECT_TRUE(on.IsOn()) << "loading a tree without the attribute restores the default";

    // A tree that came from a preset file carries the restricted mark: nothing is stored.
    ZeXMLElement restricted(ZeString("state"));
    restricted.SetFlags(ZeXMLElement::kRootFlag);
    ZeStoreContext saveRestricted{ZeStoreContext::kSaving, &restricted};
    EXPECT_TRUE(p.HasFlag(ZeParameterFlag::AlwaysStored)) << "set after construction";
    // A new parameter has AlwaysStored set, which would hide the effect of the restricted mark, so
    // it is cleared first. The value is still the default, so force is needed for the last save to
    // write at all. With the flag set again, that save passes the restriction.
    p.SetFlag(ZeParameterFlag::AlwaysStored, false);
    p.Store(saveRestricted, true);
    EXPECT_EQ(restricted.GetAttributeCount(), 0);
    p.SetFlag(ZeParameterFlag::AlwaysStored, true);
    p.Store(saveRestricted, true);
    EXPECT_EQ(restricted.GetAttributeCount(), 1);
}

TEST(ZeParameterTest, SquaredGainShowsDecibelsOfTheSquare)
{
    ZeVolumeParameter volume;
    // The square of sqrt(0.5) is 0.5, shown as about -6.02 dB. Reading text goes the other way:
    // -6.0206 dB is gain 0.5, and its root 0.7071 is the position.
    volume.SetValue(std::sqrt(0.5));
    EXPECT_EQ(volume.GetValueText(), FormatDecibels(0.5));
    EXPECT_NEAR(volume.NormalizedFromText(ZeString("-6.0206")), std::sqrt(0.5), 1e-5);
}

TEST(ZeParameterTest, SetupsSortRangesAndPlaceTheZero)
{
    struct Case
    {
        const char* name;
        double first, second;
        double minimum, maximum, zero;
    };
    // Minimum and maximum are sorted, but the zero position follows the order the ends were given
    // in: (0 - first) / (second - first). So -1, 3 gives 1/4 while 3, -1 gives -3/-4 = 3/4,
    // although both end with the range -1..3.
    const Case cases[] = {
        {"symmetric", -12.0, 12.0, -12.0, 12.0, 0.5}, {"reversed symmetric", 5.0, -5.0, -5.0, 5.0, 0.5},
        {"quarter", -1.0, 3.0, -1.0, 3.0, 0.25},      {"three quarters", 3.0, -1.0, -1.0, 3.0, 0.75},
        {"from zero", 0.0, 1.0, 0.0, 1.0, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeDoubleParameter p(ZeDoubleLaw::Plain);
        p.SetupRangeBipolar(nullptr, ZeString("Pan"), ZeString(), ZeString(), c.first, c.second, 0.0);
        EXPECT_DOUBLE_EQ(p.GetMinimum(), c.minimum);
        EXPECT_DOUBLE_EQ(p.GetMaximum(), c.maximum);
        EXPECT_DOUBLE_EQ(p.GetZeroPosition(), c.zero);
        // The binding alone takes the same range and centre.
        double bound = 0.0;
        ZeValueBindingDouble binding(ZeValueRef<double>(&bound), 0.0, 1.0);
        binding.SetRangeBipolar(c.first, c.second);
        EXPECT_DOUBLE_EQ(binding.GetMinimum(), c.minimum);
        EXPECT_DOUBLE_EQ(binding.GetMaximum(), c.maximum);
        EXPECT_DOUBLE_EQ(binding.GetCenterPosition(), c.zero);
        EXPECT_GT(binding.GetFineStep(), 0.0) << "the steps follow the range";
    }
    ZeDoubleParameter width(ZeDoubleLaw::Plain);
    width.SetupRangeBipolar(nullptr, ZeString("Width"), ZeString(), ZeString(), -1.0, 1.0, 0.0);
    width.SetValue(0.7);
    // 0.7 * 2 = 1.4 passes the maximum and is held at 1.0. The product goes into the processing
    // value as well, with no Snapshot needed.
    EXPECT_TRUE(width.MultiplyValue(2.0));
    EXPECT_DOUBLE_EQ(width.GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(width.GetProcessingValue(), 1.0);

    ZeDoubleParameter swapped(ZeDoubleLaw::Plain);
    swapped.SetupRange(nullptr, ZeString("Range"), ZeString(), ZeString(), 10.0, 2.0, 5.0);
    EXPECT_DOUBLE_EQ(swapped.GetMinimum(), 2.0);
    EXPECT_DOUBLE_EQ(swapped.GetMaximum(), 10.0);
    // SetupDefault moves the value together with the default. Before it, the default was the 5.0
    // passed to SetupRange.
    swapped.SetupDefault(nullptr, ZeString("Range"), ZeString(), ZeString(), 3.0);
    EXPECT_DOUBLE_EQ(swapped.GetValue(), 3.0);
    EXPECT_DOUBLE_EQ(swapped.GetDefault(), 3.0);

    // The short name "~" keeps a parameter out of every store, in both directions.
    ZeDoubleParameter hidden(ZeDoubleLaw::Plain);
    hidden.SetupRange(nullptr, ZeString("Hidden"), ZeString("~"), ZeString(), 0.0, 1.0, 0.0);
    hidden.SetValue(0.5);
    ZeXMLElement root(ZeString("state"));
    ZeStoreContext save{ZeStoreContext::kSaving, &root};
    hidden.Store(save, true);
    EXPECT_EQ(root.GetAttributeCount(), 0);
    ZeStoreContext load{ZeStoreContext::kCompactNames, &root};
    // The element is empty, so a parameter that took part in loading would fall back to its
    // default 0.0. The 0.5 that survives shows the load was skipped.
    hidden.Store(load, false);
    EXPECT_DOUBLE_EQ(hidden.GetValue(), 0.5);
}

TEST(ZeParameterTest, IntegerParameterMapsPositionsAndClampsLoads)
{
    ZeValueParameter_Int p;
    p.SetupRange_Int(nullptr, ZeString("Voices"), ZeString(), ZeString(), 1, 8, 1);
    struct Case
    {
        double position;
        int32_t value;
        bool accepted;
    };
    // The position runs over 1..8, so 0.5 is 1 + 3.5 = 4.5 and lands on 4, while 0.51 is 4.57 and
    // lands on 5. 1.2 is held at 8, which is why the 1.0 after it changes nothing and returns
    // false. The rows depend on this order.
    const Case cases[] = {{0.5, 4, true}, {0.51, 5, true}, {1.2, 8, true}, {1.0, 8, false}, {-1.0, 1, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(p.SetNormalizedValue(c.position), c.accepted);
        EXPECT_EQ(p.GetValue(), c.value);
    }
    EXPECT_EQ(p.GetStyleCode(), 2);
    ZeValueParameter_Int wide;
    wide.SetupRange_Int(nullptr, ZeString("Steps"), ZeString(), ZeString(), 0, 20, 0);
    // The style code changes with the width of the range: from 0 up to 19 it is still 2, and up to
    // 20 it is 0.
    EXPECT_EQ(wide.GetStyleCode(), 0);
    ZeValueParameter_Int narrow;
    narrow.SetupRange_Int(nullptr, ZeString("Steps"), ZeString(), ZeString(), 0, 19, 0);
    EXPECT_EQ(narrow.GetStyleCode(), 2);

    ZeValueParameter_Int count;
    count.SetupRange_Int(nullptr, ZeString("Count"), ZeString(), ZeString(), 0, 10, 3);
    ZeXMLElement root(ZeString("state"));
    ZeStoreContext save{ZeStoreContext::kSaving, &root};
    count.Store(save, false);
    EXPECT_EQ(root.GetAttributeCount(), 0);
    root.SetAttribute(ZeHashedString(ZeString("parameterCount")), ZeVariant(-5));
    // Flags of 0 make the load look for the name with "parameter" in front. The stored -5 is held
    // at the minimum 0, and does not fall back to the default 3.
    ZeStoreContext load{0, &root};
    count.Store(load, false);
    EXPECT_EQ(count.GetValue(), 0) << "the long prefix without \"#\", clamped";
}

// A position from a host or a link can lie far past the range, be infinite or not a number: the
// choice and the integer kinds land on an end of their range, as the floating kinds do (a number
// that is not one goes to the maximum), and never on an index or a value outside it.
TEST(ZeParameterTest, ChoiceAndIntegerPositionsPastTheRangeLandOnAnEnd)
{
    // The limits have to be applied while the position is still a floating value. Converting one
    // that does not fit the integer type, or one that is not a number, is undefined in C++, so
    // clamping after the conversion would come too late.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        double position;
        int32_t index;
        const char* itemText;
        int32_t value;
        const char* valueText;
    };
    const Case cases[] = {
        {"far above", 1e12, 3, "Three", 8, "8"},   {"far below", -1e12, 0, "Zero", 1, "1"},
        {"infinite", inf, 3, "Three", 8, "8"},     {"minus infinite", -inf, 0, "Zero", 1, "1"},
        {"not a number", nan, 3, "Three", 8, "8"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeChoiceParameter choice;
        // Both parameters start inside their ranges, index 2 here and value 4 below, so landing on
        // either end is a change and the setters must return true in each row.
        choice.SetupChoice(nullptr, ZeString("Mode"), ZeString(), ZeString(), kFour, 4, 2);
        EXPECT_TRUE(choice.SetNormalizedValue(c.position));
        EXPECT_EQ(choice.GetIndex(), c.index);
        // The text for a position is worked out from the argument and not from the stored value,
        // so it needs the same limits as the setter.
        EXPECT_EQ(choice.GetValueTextAt(c.position).ToUTF8(), c.itemText);
        ZeValueParameter_Int voices;
        voices.SetupRange_Int(nullptr, ZeString("Voices"), ZeString(), ZeString(), 1, 8, 4);
        EXPECT_TRUE(voices.SetNormalizedValue(c.position));
        EXPECT_EQ(voices.GetValue(), c.value);
        EXPECT_EQ(voices.GetValueTextAt(c.position).ToUTF8(), c.valueText);
    }
}

TEST(ZeParameterTest, NameStyleAndSingleValuesFollowTheStoredForms)
{
    ZeXMLElement root(ZeString("state"));
    ZeStoreContext save{ZeStoreContext::kSaving, &root};
    // The bare attribute "#" tells a later load which name form the tree uses. Saving writes it,
    // and loading sets or clears the context's flag from its presence, so this call has to come
    // before the values are loaded.
    save.StoreNameStyle();
    EXPECT_TRUE(root.HasAttribute(ZeHashedString(ZeString("#"))));
    EXPECT_FALSE(save.HasCompactNames()) << "saving keeps the context's own flag";
    ZeStoreContext load{0, &root};
    load.StoreNameStyle();
    EXPECT_TRUE(load.HasCompactNames());
    ZeXMLElement old(ZeString("state"));
    ZeStoreContext loadOld{ZeStoreContext::kCompactNames, &old};
    loadOld.StoreNameStyle();
    EXPECT_FALSE(loadOld.HasCompactNames()) << "a tree without \"#\" is read with the long prefix";

    double value = 0.5 + 5e-11;
    // The static helpers take the name as given and put neither "#" nor "parameter" in front. A
    // difference of 5e-11 from the default is not written, while one of 1e-10 is.
    ZeValueParameter::StoreAttribute_Double(save, ZeString("Depth"), value, 0.5, 0.0, 1.0);
    EXPECT_FALSE(root.HasAttribute(ZeHashedString(ZeString("Depth"))));
    value = 0.5 + 1e-10;
    ZeValueParameter::StoreAttribute_Double(save, ZeString("Depth"), value, 0.5, 0.0, 1.0);
    EXPECT_TRUE(root.HasAttribute(ZeHashedString(ZeString("Depth"))));
    root.SetAttribute(ZeHashedString(ZeString("Depth")), ZeVariant(7.0));
    ZeValueParameter::StoreAttribute_Double(load, ZeString("Depth"), value, 0.5, 0.0, 1.0);
    // The last two arguments are the limits for a load, so the stored 7.0 arrives as 1.0.
    EXPECT_DOUBLE_EQ(value, 1.0);
    bool on = true;
    // A load always assigns: with the attribute missing, the variable gets the default argument
    // false and does not keep its true.
    ZeValueParameter::StoreAttribute_Bool(load, ZeString("Missing"), on, false);
    EXPECT_FALSE(on);
    int32_t number = 4;
    ZeValueParameter::StoreAttribute_Int(save, ZeString("Number"), number, 4);
    EXPECT_FALSE(root.HasAttribute(ZeHashedString(ZeString("Number"))));
}

TEST(ZeParameterTest, GroupStoreRunsToTheNextGroup)
{
    ZeGainTestPlugin plugin;
    ZeGroupParameter first;
    ZeGroupParameter second;
    ZeDoubleParameter inside(ZeDoubleLaw::Percent);
    ZeDoubleParameter after(ZeDoubleLaw::Percent);
    // The order of the setup calls is the order in the plug-in's list, and a group has no other
    // record of its members here: it owns what follows it until a parameter with EndsGroup.
    first.Setup(&plugin, ZeString("First"), ZeString(), ZeString(), false);
    first.SetLayoutFlags(ZeGroupParameter::kEnableButton);
    inside.SetupRange(&plugin, ZeString("Inside"), ZeString(), ZeString(), 0.0, 1.0, 0.0);
    second.Setup(&plugin, ZeString("Second"), ZeString(), ZeString(), false);
    second.SetFlag(ZeParameterFlag::EndsGroup, true);
    after.SetupRange(&plugin, ZeString("After"), ZeString(), ZeString(), 0.0, 1.0, 0.0);
    first.SetOn(true);
    // Both values are moved off their default of 0.0. Since saving skips defaults, "#After" would
    // be absent anyway if its value had stayed at 0.0, and the check on the group's end would
    // prove nothing.
    inside.SetValue(0.25);
    after.SetValue(0.75);
    ZeXMLElement root(ZeString("group"));
    ZeStoreContext save{ZeStoreContext::kSaving, &root};
    EXPECT_TRUE(plugin.StoreGroup(&first, save));
    EXPECT_TRUE(root.HasAttribute(ZeHashedString(ZeString("#First"))));
    EXPECT_TRUE(root.HasAttribute(ZeHashedString(ZeString("#Inside"))));
    EXPECT_FALSE(root.HasAttribute(ZeHashedString(ZeString("#After")))) << "the next group ends this one";

    ZeXMLElement last(ZeString("group"));
    ZeStoreContext saveLast{ZeStoreContext::kSaving, &last};
    EXPECT_TRUE(plugin.StoreGroup(&second, saveLast));
    EXPECT_TRUE(last.HasAttribute(ZeHashedString(ZeString("#After")))) << "a group at the end runs to the end";

    ZeGroupParameter stranger;
    ZeXMLElement none(ZeString("group"));
    ZeStoreContext saveNone{ZeStoreContext::kSaving, &none};
    // The stranger was never set up with the plug-in, so it is not found and the call returns
    // false. The element has been changed by then, so false does not mean that nothing was
    // written.
    EXPECT_FALSE(plugin.StoreGroup(&stranger, saveNone));
    EXPECT_TRUE(none.HasAttribute(ZeHashedString(ZeString("#")))) << "the mark is written first";
    // The plug-in is declared first and so destroyed last. Its list is emptied here while the
    // parameters it refers to still exist.
    plugin.ClearParameters();
}

namespace
{
/// Counts the stores that reach it.
struct CountingParameter : ZeDoubleParameter
{
    CountingParameter()
        : ZeDoubleParameter(ZeDoubleLaw::Percent)
    {
    }
    void Store(ZeStoreContext& context, bool force) override
    {
        // The count goes up before the base decides whether to write, so it records that the store
        // was reached even when no attribute results.
        ++stores;
        ZeDoubleParameter::Store(context, force);
    }
    int32_t stores = 0;
};
} // namespace

// The whole-list store passes a parameter that is not Stored by; the group store still hands it
// its store, which decides for itself.
TEST(ZeParameterTest, OnlyTheGroupStoreReachesAParameterThatIsNotStored)
{
    ZeGainTestPlugin plugin;
    ZeGroupParameter group;
    CountingParameter hidden;
    group.Setup(&plugin, ZeString("Group"), ZeString(), ZeString(), false);
    hidden.SetupRange(&plugin, ZeString("Hidden"), ZeString(), ZeString(), 0.0, 1.0, 0.0);
    hidden.SetFlag(ZeParameterFlag::Stored, false);
    ZeXMLElement whole(ZeString("state"));
    ZeStoreContext saveWhole{ZeStoreContext::kSaving, &whole};
    // The qualified call picks the base version even if the test plug-in overrides Store, so this
    // checks the whole-list walk by itself.
    plugin.ZeAudioPluginBase::Store(saveWhole);
    EXPECT_EQ(hidden.stores, 0);
    EXPECT_TRUE(whole.HasAttribute(ZeHashedString(ZeString("#")))) << "the naming mark";
    ZeXMLElement part(ZeString("group"));
    ZeStoreContext saveGroup{ZeStoreContext::kSaving, &part};
    EXPECT_TRUE(plugin.StoreGroup(&group, saveGroup));
    EXPECT_EQ(hidden.stores, 1);
    plugin.ClearParameters();
}

TEST(ZeParameterTest, SwitchAndChoicePositionsFollowTheirThresholds)
{
    ZeSwitchParameter on;
    on.SetupSwitch(nullptr, ZeString("Enable"), ZeString(), ZeString(), true);
    // The switch has no zone in between: 0.5 and 0.99 both mean on, so they change nothing, and
    // 0.49 is the first position to turn it off.
    EXPECT_FALSE(on.SetNormalizedValue(0.5));
    EXPECT_FALSE(on.SetNormalizedValue(0.99));
    EXPECT_TRUE(on.SetNormalizedValue(0.49));
    EXPECT_FALSE(on.IsOn());

    static const char* const kThree[] = {"A", "B", "C"};
    ZeChoiceParameter choice;
    choice.SetupChoice(nullptr, ZeString("Pick"), ZeString(), ZeString(), kThree, 3, 0);
    // Each of the three items takes an equal third of the range: 0.33 * 3 - 0.5 = 0.49 rounds to
    // 0, and 0.34 * 3 - 0.5 = 0.52 rounds to 1. The pairs lie just either side of 1/3 and 2/3.
    for (const auto& [position, index] : std::initializer_list<std::pair<double, int32_t>>{
             {0.0, 0}, {0.33, 0}, {0.34, 1}, {0.66, 1}, {0.67, 2}, {1.0, 2}})
    {
        SCOPED_TRACE(position);
        choice.SetNormalizedValue(position);
        EXPECT_EQ(choice.GetIndex(), index);
    }
}

TEST(ZeParameterTest, SwitchAndHiddenSetupsKeepTheirOptionsAndStayOutOfStores)
{
    ZeSwitchParameter styled;
    styled.Setup_Switch(nullptr, ZeString("Link"), ZeString(), ZeString(), true, 7, 0);
    EXPECT_TRUE(styled.IsOn());
    EXPECT_TRUE(styled.IsDefaultOn());
    EXPECT_EQ(styled.GetOption(), 7);
    EXPECT_EQ(styled.GetControlOptions() & 0x0F, 0x0C) << "style 0: bits 2 and 3";
    // A second setup replaces the style bits and does not add to them: the low four go from 0x0C
    // to 0x09, so bit 2 is gone.
    styled.Setup_Switch(nullptr, ZeString("Link"), ZeString(), ZeString(), false, 0, 1);
    EXPECT_EQ(styled.GetControlOptions() & 0x0F, 0x09) << "style 1: bits 0 and 3";

    ZeSwitchParameter off;
    off.SetupSwitchOff(nullptr, ZeString("Solo"), ZeString(), ZeString(), 1);
    EXPECT_FALSE(off.IsOn());
    // The 1 passed as the last setup argument comes back as bit 5 of the display options, not as
    // 1.
    EXPECT_EQ(off.GetDisplayOptions(), 0x20);

    uint8_t outside = 0;
    ZeGainTestPlugin owner;
    owner.SetMinimumOrderValue(9);
    ZeSwitchParameter hidden;
    // The switch uses the caller's byte as its storage, so that byte must live as long as the
    // switch is in use. The order value asked for is 5, and the owner's minimum of 9 raises it.
    // Further down, a parameter without an owner keeps its 5.
    hidden.SetupHiddenSwitch(&owner, ZeString("Aux"), &outside, true, {}, nullptr, true, 5);
    EXPECT_EQ(outside, 1) << "the switch writes the outside byte";
    EXPECT_EQ(hidden.GetOrderValue(), 9) << "the owner's larger order value wins";
    EXPECT_FALSE(hidden.HasFlag(ZeParameterFlag::Stored));

    ZeDoubleParameter level(ZeDoubleLaw::Percent);
    level.SetupHidden(nullptr, ZeString("Level"), 5);
    EXPECT_EQ(level.GetOrderValue(), 5);
    EXPECT_FALSE(level.HasFlag(ZeParameterFlag::Stored));
    EXPECT_EQ(level.GetNameText().ToUTF8(), "Level");
    owner.ClearParameters();
}

TEST(ZeParameterTest, ForwardedGestureIsTheParametersTouchAndCarriesTheAnswerBack)
{
    ZeDoubleParameter p;
    ZeEventReceiver listener;
    std::vector<std::pair<void*, int32_t>> seen;
    // The forwarder passes the control's code in as the touch kind, and whatever kind the handler
    // leaves goes back into the sender's code. The handler notes the kind before changing it, so
    // the list holds 4 where the caller gets -1. Kinds it leaves alone come back unchanged.
    p.OnTouch.AddHandler(&listener,
                         [&seen](ZeParameterTouch& touch)
                         {
                             seen.emplace_back(touch.item, touch.kind);
                             if (touch.kind == 4)
                                 touch.kind = -1; // a menu request taken
                         });
    const struct
    {
        int64_t code;
        int64_t answer;
    } cases[] = {{0, 0}, {3, 3}, {4, -1}};
    for (const auto& c : cases)
    {
        ZeControlEventArgs sender;
        sender.code = c.code;
        ZeParameterControls::ForwardToSixthEvent(p, sender);
        EXPECT_EQ(sender.code, c.answer) << c.code;
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), std::make_pair(static_cast<void*>(&p), static_cast<int32_t>(c.code)));
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST(ZeParameterTest, PeekListNameHandsOutTheListNameWhereTheParameterKeepsIt)
{
    struct Case
    {
        const char* name;
        const char* shortName;
        bool hostShortName;
        const char* hostForm;
        const char* plainForm;
    };
    // The short name is handed out when three things hold: the caller asks for the host form, the
    // flag is set and the short name is not empty. The "Mix" row fails the last one and falls back
    // to the full name.
    const Case cases[] = {
        {"Gain", "G", false, "Gain", "Gain"},
        {"Gain", "G", true, "G", "Gain"},
        {"Mix", "", true, "Mix", "Mix"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name + std::string(c.hostShortName ? " host short" : ""));
        ZeDoubleParameter parameter(ZeDoubleLaw::Percent);
        parameter.SetupRange(nullptr, ZeString::FromUTF8(c.name), ZeString::FromUTF8(c.shortName), ZeString(), 0.0, 1.0,
                             0.0);
        parameter.SetFlag(ZeParameterFlag::HostShortName, c.hostShortName);
        for (const bool hostForm : {true, false})
        {
            // The pointer spares the caller a copy, but it points at a name the parameter keeps.
            // Its text must equal what GetListName returns for the same form.
            const ZeString* peeked = parameter.PeekListName(hostForm);
            ASSERT_NE(peeked, nullptr);
            EXPECT_EQ(peeked->ToUTF8(), hostForm ? c.hostForm : c.plainForm);
            EXPECT_TRUE(*peeked == parameter.GetListName(hostForm));
        }
    }
    // A parameter that makes its name on each call has nothing to hand out, nor a stamp.
    ZeParameter plain;
    EXPECT_EQ(plain.PeekListName(true), nullptr);
    EXPECT_EQ(plain.GetListNameStamp(), 0u);
}

TEST(ZeParameterTest, TheListNameStampChangesWithTheNamesAndTheHostShortNameFlag)
{
    ZeDoubleParameter parameter(ZeDoubleLaw::Percent);
    ZeDoubleParameter other(ZeDoubleLaw::Percent);
    parameter.SetupRange(nullptr, ZeString("Gain"), ZeString("G"), ZeString(), 0.0, 1.0, 0.0);
    other.SetupRange(nullptr, ZeString("Gain"), ZeString("G"), ZeString(), 0.0, 1.0, 0.0);
    const uint64_t named = parameter.GetListNameStamp();
    EXPECT_NE(named, 0u);
    EXPECT_NE(named, other.GetListNameStamp()) << "each parameter has stamps of its own";
    parameter.SetFlag(ZeParameterFlag::HostShortName, true);
    EXPECT_NE(parameter.GetListNameStamp(), named);
    // Clearing the flag brings back the earlier stamp, so the flag is part of the stamp and does
    // not draw a new one. A reader should compare stamps for equality and not expect them to grow.
    parameter.SetFlag(ZeParameterFlag::HostShortName, false);
    EXPECT_EQ(parameter.GetListNameStamp(), named);
    parameter.SetNames(ZeString("Gain"), ZeString("G"));
    EXPECT_NE(parameter.GetListNameStamp(), named) << "a new stamp with each naming, even to the same names";
}

namespace
{
/// A floating parameter whose binding a test replaces.
class ZeReboundParameter : public ZeDoubleParameter
{
public:
    ZeReboundParameter()
        : ZeDoubleParameter(ZeDoubleLaw::Plain)
    {
    }
    template <class Binding> void Rebind(double minimum, double maximum)
    {
        // The new binding refers to the parameter's own m_value, so value and parameter stay
        // joined after the swap. Ownership of the binding passes to SetBinding.
        SetBinding(std::make_unique<Binding>(ZeValueRef<double>(&m_value), minimum, maximum));
    }
    void RebindSnapping() { SetBinding(std::make_unique<ZeValueBindingStepDouble>(ZeValueRef<double>(&m_value))); }
};
} // namespace

TEST(ZeParameterTest, NormalisedValueIsItsBindingsPositionForEveryBindingClass)
{
    // The plain bindings' position is worked out without asking them; every class, the warped
    // ones included, still gives exactly what its binding gives, also once the binding changed.
    struct Case
    {
        const char* name;
        void (*rebind)(ZeReboundParameter&, double, double);
        double minimum;
        double maximum;
        double value;
    };
    const Case cases[] = {
        {"plain", [](ZeReboundParameter& p, double a, double b) { p.Rebind<ZeValueBindingDouble>(a, b); }, -3.0, 7.0,
         1.3},
        {"percent", [](ZeReboundParameter& p, double a, double b) { p.Rebind<ZeValueBindingPercent>(a, b); }, 0.0, 1.0,
         0.37},
        {"empty range", [](ZeReboundParameter& p, double a, double b) { p.Rebind<ZeValueBindingDouble>(a, b); }, 2.0,
         2.0, 2.0},
        {"quartic time", [](ZeReboundParameter& p, double a, double b) { p.Rebind<ZeValueBinding_TimeQuartic>(a, b); },
         0.0, 10.0, 2.5},
        {"square law",
         [](ZeReboundParameter& p, double a, double b) { p.Rebind<ZeSquareLawBinding<ZeValueBindingDouble>>(a, b); },
         0.0, 4.0, 1.0},
        {"frequency", [](ZeReboundParameter& p, double a, double b) { p.Rebind<ZeValueBindingLog10Frequency>(a, b); },
         1.3, 4.3, 3.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeReboundParameter parameter;
        c.rebind(parameter, c.minimum, c.maximum);
        parameter.SetValue(c.value);
        // The comparison is exact on purpose: two ways of working out the same position must not
        // differ even in the last bit.
        EXPECT_EQ(parameter.GetNormalisedValue(), parameter.GetDoubleBinding().GetNormalized());
        // The value written outside the range behind the binding's back: the position stays in 0..1.
        *parameter.GetDoubleBinding().GetTarget() = c.maximum + 5.0;
        EXPECT_EQ(parameter.GetNormalisedValue(), parameter.GetDoubleBinding().GetNormalized());
    }
    ZeReboundParameter parameter;
    parameter.SetValue(0.25);
    // The value stays 0.25 while its position becomes sqrt(0.25) = 0.5, so a choice of formula
    // remembered from the old binding would give 0.25 here.
    parameter.Rebind<ZeSquareLawBinding<ZeValueBindingDouble>>(0.0, 1.0);
    EXPECT_EQ(parameter.GetNormalisedValue(), 0.5) << "a warped binding in place of the plain one";

    // A load writes the value through the binding's own validation: a snapping binding snaps it.
    ZeXMLElement element(ZeString("state"));
    element.SetAttribute(ZeHashedString(ZeString("v")), ZeVariant(0.237));
    ZeStoreContext load{0, &element};
    ZeReboundParameter plain;
    plain.StoreNamed_Double(load, ZeString("v"));
    EXPECT_EQ(plain.GetValue(), 0.237);
    ZeReboundParameter snapping;
    snapping.RebindSnapping();
    snapping.StoreNamed_Double(load, ZeString("v"));
    EXPECT_DOUBLE_EQ(snapping.GetValue(), 0.24);
    EXPECT_EQ(snapping.GetProcessingValue(), snapping.GetValue());
}

TEST(ZeParameterTest, APublishedValueLeavesWhatSettingAndSnapshottingLeave)
{
    // A meter's value goes in through PublishValue on the audio thread: every binding class, the
    // plain ones (atomic stores) and the others (SetValue and Snapshot themselves), ends exactly as
    // SetValue followed by Snapshot leaves it, at both ends of the range and inside.
    struct Case
    {
        const char* name;
        void (*rebind)(ZeReboundParameter&);
        double values[3];
    };
    // The three values of a row are the bottom, an inside point and the top of its range. In the
    // snapping row 0.237 is not a value the binding keeps, so both ways must snap it alike.
    const Case cases[] = {
        {"plain", [](ZeReboundParameter& p) { p.Rebind<ZeValueBindingDouble>(-80.0, 0.0); }, {-80.0, -13.25, 0.0}},
        {"percent", [](ZeReboundParameter& p) { p.Rebind<ZeValueBindingPercent>(0.0, 1.0); }, {0.0, 0.37, 1.0}},
        {"quartic time",
         [](ZeReboundParameter& p) { p.Rebind<ZeValueBinding_TimeQuartic>(0.0, 10.0); },
         {0.0, 2.5, 10.0}},
        {"frequency", [](ZeReboundParameter& p) { p.Rebind<ZeValueBindingLog10Frequency>(1.3, 4.3); }, {1.3, 3.0, 4.3}},
        {"snapping", [](ZeReboundParameter& p) { p.RebindSnapping(); }, {0.0, 0.237, 1.0}},
    };
    for (const Case& c : cases)
        for (double value : c.values)
        {
            SCOPED_TRACE(testing::Message() << c.name << " " << value);
            ZeReboundParameter set;
            ZeReboundParameter published;
            c.rebind(set);
            c.rebind(published);
            // This parameter is the reference, set in two calls. Both are built anew for each
            // value, so nothing left from an earlier one can make the results agree.
            set.SetValue(value);
            set.Snapshot();
            published.PublishValue(value);
            EXPECT_EQ(published.GetValue(), set.GetValue());
            EXPECT_EQ(published.GetProcessingValue(), set.GetProcessingValue());
            // An equal ramp start matters as much as the value: had publishing left the old start
            // in place, the next block would ramp although the reference does not.
            EXPECT_EQ(published.GetRampStart(), set.GetRampStart());
            EXPECT_TRUE(published.IsProcessingValueSet());
            EXPECT_EQ(published.GetNormalisedValue(), set.GetNormalisedValue());
            EXPECT_EQ(published.GetNormalisedProcessingValue(), set.GetNormalisedProcessingValue());
            EXPECT_TRUE(published.GetDoubleBinding().IsAssigned());
        }
}

using controlstest::StyledScope;

TEST(ZeParameterTest, ARealKnobsPressAndReleaseReachTheHostAsTheParametersTouch)
{
    // The wiring of a parameter editor: the knob's pointer messages go to the parameter's
    // forwarder, whose OnTouch the plug-in turns into the host's gesture.
    StyledScope scope;
    ZeTestHost host(new ZeGainTestPlugin());
    auto& plugin = static_cast<ZeGainTestPlugin&>(host.plugin());
    const int32_t index = plugin.FindParameterObject(&plugin.gain);
    ASSERT_GE(index, 0);
    std::unique_ptr<ZeControl> window = scope.MakeWindow("Editor");
    // The knob edits this local and not the plug-in's gain. What is under test is the gesture that
    // travels through the messages, so the gain's value plays no part.
    double value = 0.5;
    auto* knob = new ZeKnob(window.get(), ZeString("Gain"),
                            new ZeValueBindingDouble(ZeValueRef<double>(&value), 0.0, 1.0, 0.5), true);
    knob->SetFixedSize(ZeSize{48, 48});
    window->SetOverlayControl(knob);
    ZeParameterControls::ConnectControl(plugin.gain, knob);
    ZeEventReceiver editor;
    knob->MessageEvent.AddHandler(&editor, [&plugin](ZeControlEventArgs& args)
                                  { ZeParameterControls::ForwardToSixthEvent(plugin.gain, args); });
    std::vector<int32_t> kinds;
    plugin.gain.OnTouch.AddHandler(&editor, [&kinds](ZeParameterTouch& touch) { kinds.push_back(touch.kind); });
    scope.system.CreateNativeWindow(window.get());
    ZeTestShowWindow(scope.system, *window);
    // Clearing after the window is shown drops whatever building it logged, so the first entry
    // afterwards belongs to the press.
    host.adapter.log.clear();

    const ZePoint centre{knob->windowPosition.x + 24, knob->windowPosition.y + 24};
    scope.system.PostMouse(window.get(), 0x0201, centre); // left button down
    // Posting just queues the message. The log can be read only after the queue has been worked
    // off, which is why press and release are each followed by this call.
    scope.system.ProcessMessages();
    ASSERT_FALSE(host.adapter.log.empty()) << "the press begins the gesture";
    EXPECT_EQ(host.adapter.log.front(), "begin " + std::to_string(index));
    scope.system.PostMouse(window.get(), 0x0202, centre); // left button up
    scope.system.ProcessMessages();
    EXPECT_EQ(host.adapter.log.back(), "end " + std::to_string(index)) << "the release ends it";
    // Other pointer messages (entering, moving) pass as kinds the plug-in leaves alone.
    const auto press = std::find(kinds.begin(), kinds.end(), 0);
    ASSERT_NE(press, kinds.end());
    // The search for the release, kind 3, begins at the press, kind 0, so a release recorded
    // earlier would not satisfy it.
    EXPECT_NE(std::find(press, kinds.end(), 3), kinds.end()) << "a release after the press";
}

TEST(ZeParameterTest, TheSquareRootValueTransform)
{
    const double cases[][2] = {{0.0, 0.0}, {1.0, 1.0}, {2.25, 1.5}, {1e-10, 1e-5}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ZeValueParameter::SqrtTransform(c[0]), c[1]) << c[0];
    // A negative input is passed on as not-a-number and is not held at 0, so a caller has to keep
    // its input at 0 or above.
    EXPECT_TRUE(std::isnan(ZeValueParameter::SqrtTransform(-1.0)));
}

// A group text in front of a parameter's name: the old name becomes the short name only where
// there was none, and a group that already ends in "- " gets no second dash.
TEST(ZeParameterTest, PrefixNamePutsTheGroupInFrontAndKeepsAShortName)
{
    struct Case
    {
        const char* name;
        const char* shortName;
        const char* group;
        const char* expectedName;
        const char* expectedShortName;
    };
    // An empty group leaves the full name alone but still fills the empty short name, as "Level"
    // shows. An empty name takes the group by itself, with no dash, and leaves the short name
    // empty.
    const Case cases[] = {
        {"Rate", "", "LFO 1", "LFO 1 - Rate", "Rate"},
        {"Enable", "Enable", "Env 2", "Env 2 - Enable", "Enable"},
        {"Depth", "Dpt", "Mod - ", "Mod - Depth", "Dpt"},
        {"Level", "", "", "Level", "Level"},
        {"", "", "Group", "Group", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expectedName);
        ZeDoubleParameter parameter;
        parameter.SetNames(ZeString::FromUTF8(c.name), ZeString::FromUTF8(c.shortName));
        const uint64_t stamp = parameter.GetListNameStamp();
        parameter.PrefixName(ZeString::FromUTF8(c.group));
        EXPECT_EQ(parameter.GetNameText().ToUTF8(), c.expectedName);
        EXPECT_EQ(parameter.GetShortName().ToUTF8(), c.expectedShortName);
        // The stamp has to move in each row, including the one with the empty group, where the
        // full name stays the same and just the short name is filled in.
        EXPECT_NE(parameter.GetListNameStamp(), stamp) << "the host list sees the new name";
    }
}

TEST(ZeParameterTest, APluginHasOnlyItsOwnNameCharacterForCharacter)
{
    ZeGainTestPlugin plugin;
    plugin.SetName(ZeString("GainTest"));
    EXPECT_TRUE(plugin.HasName(ZeString("GainTest")));
    // The four texts differ from the real name in case, by a trailing space, by being a mere
    // beginning of it, and by being empty. The comparison forgives none of these.
    for (const char* other : {"gaintest", "GainTest ", "Gain", ""})
        EXPECT_FALSE(plugin.HasName(ZeString::FromUTF8(other))) << other;
}

// The random step of one parameter: a small amount moves the position around the current one and
// stays inside 0..1, an amount of 0.5 or more draws a fresh position whatever the current one; a
// new position is applied at once.
TEST(ZeParameterTest, RandomizeValueStepsFromTheCurrentPositionOrDrawsAFreshOne)
{
    struct Case
    {
        const char* name;
        double current;
        double amount;
        double low;
        double high;
    } cases[] = {
        {"variation near the top", 0.95, 0.1, 0.85, 1.0},
        {"variation near the bottom", 0.02, 0.1, 0.0, 0.12},
        {"half draws afresh", 0.95, 0.5, 0.0, 1.0},
        {"full draws afresh", 0.0, 1.0, 0.0, 1.0},
    };
    ZeDoubleParameter p;
    p.SetupRange(nullptr, ZeString("Amount"), ZeString("~"), ZeString(), 0.0, 1.0, 0.5);
    ZeDoubleParameter other;
    other.SetupRange(nullptr, ZeString("Other"), ZeString("~"), ZeString(), 0.0, 1.0, 0.5);
    int32_t applied = 0;
    p.OnValueApplied.AddHandler(&p, [&applied](ZeParameterEventArgs&) { ++applied; });
    for (const Case& c : cases)
        for (uint64_t seed = 1; seed <= 20; ++seed)
        {
            SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
            p.SetNormalizedValue(c.current);
            // The count is reset after the starting position is set, so an event raised by that
            // call cannot be taken for one from the random step.
            applied = 0;
            // Setting the generator's state makes each draw repeatable. The same state is set
            // again before the second parameter draws, so both get the same random number.
            ZeRandom::SetState(seed * 7919);
            const bool changed = p.RandomizeValue(c.amount);
            const double position = p.GetNormalisedValue();
            EXPECT_GE(position, c.low);
            EXPECT_LE(position, c.high);
            EXPECT_EQ(applied, changed ? 1 : 0);
            if (c.amount < 0.5)
                continue;
            // A fresh draw is strictly below 1.0, while the small step above may reach the top of
            // the range.
            EXPECT_LT(position, 1.0);
            // The second parameter starts at the mirrored position, for example 0.05 against 0.95.
            // With the same random number, any influence of the starting point would make the two
            // results differ.
            other.SetNormalizedValue(1.0 - c.current);
            ZeRandom::SetState(seed * 7919);
            other.RandomizeValue(c.amount);
            EXPECT_DOUBLE_EQ(other.GetNormalisedValue(), position) << "the current position plays no part";
        }
}
