// Tests of the floating parameters' set-ups over outside variables and the modulated position.
#include "ZeTestPlugins.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/kinds/ZeFloatParameter.h"
#include "plugin/parameters/kinds/ZeFrequencyParameter.h"

#include <functional>
#include <gtest/gtest.h>

TEST(ZeParameterSetupsTest, SetupBoundTakesItsDefaultFromTheVariableAndWorksInPlace)
{
    ZeGainTestPlugin plugin;
    double bound = 0.3;
    double working = -1.0;
    ZeDoubleParameter p(ZeDoubleLaw::Plain);
    // The ends are passed high first and still come out as minimum -1 and maximum 1. No default is
    // passed: it is read from bound, which therefore has to hold its starting value before this
    // call.
    p.SetupBound(&plugin, ZeString("Depth"), ZeString("Dp"), 1.0, -1.0, &bound, &working, {});
    EXPECT_DOUBLE_EQ(p.GetMinimum(), -1.0);
    EXPECT_DOUBLE_EQ(p.GetMaximum(), 1.0);
    EXPECT_DOUBLE_EQ(p.GetDefault(), 0.3);
    EXPECT_DOUBLE_EQ(p.GetValue(), 0.3);
    EXPECT_TRUE(p.IsBoundOutside());

    // Every write of the control value lands in the caller's variable, the processing value in the other.
    EXPECT_TRUE(p.SetNormalizedValue(1.0));
    // Position 1.0 is the upper end of -1 to 1, so the variable receives 1.0.
    EXPECT_DOUBLE_EQ(bound, 1.0);
    // The processing value is checked only after the snapshot, which carries the control value
    // over to it.
    p.Snapshot();
    EXPECT_DOUBLE_EQ(working, 1.0);
    EXPECT_DOUBLE_EQ(p.GetProcessingValue(), 1.0);
    // This write goes around the parameter, so GetValue can only give -0.5 if it keeps no copy of
    // its own.
    bound = -0.5;
    EXPECT_DOUBLE_EQ(p.GetValue(), -0.5) << "the variable is read in place";

    // Stored and loaded through the variables (default 0.3 writes nothing; 7 is clamped).
    ZeXMLElement tree(ZeString("state"));
    ZeStoreContext save{ZeStoreContext::kSaving, &tree};
    // The value is now -0.5 and differs from the default 0.3, so the attribute has to be written.
    // Its name is the short name behind a "#".
    p.Store(save, false);
    ASSERT_TRUE(tree.HasAttribute(ZeHashedString(ZeString("#Dp"))));
    tree.SetAttribute(ZeHashedString(ZeString("#Dp")), ZeVariant(7.0));
    ZeStoreContext load{0x02, &tree};
    // The 7 lies above the maximum, so 1.0 is loaded. Loading fills the processing variable too,
    // with no snapshot in between.
    p.Store(load, false);
    EXPECT_DOUBLE_EQ(bound, 1.0);
    EXPECT_DOUBLE_EQ(working, 1.0);

    // Back to the parameter's own storage: the variables stay as they are.
    p.BindStorage(nullptr, nullptr);
    EXPECT_FALSE(p.IsBoundOutside());
    // The new value 0.0 differs from the 1.0 left in bound, so a binding that was still in force
    // would show in the next check.
    p.SetValue(0.0);
    EXPECT_DOUBLE_EQ(bound, 1.0);
    // p is declared after the plug-in and is destroyed before it, so the plug-in's list is cleared
    // while p still exists.
    plugin.ClearParameters();
}

TEST(ZeParameterSetupsTest, OrdersNamesAndStoresOfTheSetups)
{
    ZeGainTestPlugin plugin;
    // This is a lower limit for the order of the parameters set up below: a requested 5 becomes 9,
    // a requested 12 stays 12, and a set-up that passes no order gets 9.
    plugin.SetMinimumOrderValue(9);
    double bound = 0.0;
    ZeDoubleParameter hidden(ZeDoubleLaw::Percent);
    hidden.SetupHidden(&plugin, ZeString("Hidden"), &bound, nullptr, {}, nullptr, true, 5);
    EXPECT_EQ(hidden.GetOrderValue(), 9) << "the owner's order wins over a smaller one";
    EXPECT_FALSE(hidden.HasFlag(ZeParameterFlag::Stored));
    EXPECT_TRUE(hidden.IsBoundOutside());

    double low = 0.25;
    ZeDoubleParameter ranged(ZeDoubleLaw::Plain);
    ranged.SetupHiddenRange(&plugin, ZeString("Ranged"), 5.0, -5.0, &low, nullptr, {}, nullptr, true, 12);
    EXPECT_EQ(ranged.GetOrderValue(), 12);
    EXPECT_DOUBLE_EQ(ranged.GetMinimum(), -5.0);
    EXPECT_DOUBLE_EQ(ranged.GetMaximum(), 5.0);
    EXPECT_DOUBLE_EQ(ranged.GetDefault(), 0.25);
    EXPECT_FALSE(ranged.HasFlag(ZeParameterFlag::Stored));

    // A set-up without storage arguments keeps the bindings it has.
    double outside = 0.5;
    ZeDoubleParameter named(ZeDoubleLaw::Percent);
    // The binding is made before the set-up, because the check is that SetupNames leaves an
    // existing binding alone.
    named.BindStorage(&outside, nullptr);
    named.SetupNames(&plugin, ZeString("Named"), ZeString("Nm"));
    EXPECT_TRUE(named.IsBoundOutside());
    EXPECT_EQ(named.GetOrderValue(), 9);
    EXPECT_EQ(named.GetShortName(), "Nm");
    EXPECT_TRUE(named.HasFlag(ZeParameterFlag::Stored));

    // The two off-switch forms: the plain one stored with the off-text look its style asks for,
    // the hidden one out of every store and without help.
    ZeSwitchParameter shown, kept;
    shown.SetupSwitchOff(&plugin, ZeString("Shown"), ZeString("Sh"), ZeString("Help"), 1);
    kept.SetupSwitchOffHidden(&plugin, ZeString("Kept"));
    EXPECT_TRUE(shown.HasFlag(ZeParameterFlag::Stored));
    EXPECT_FALSE(kept.HasFlag(ZeParameterFlag::Stored));
    EXPECT_FALSE(shown.IsOn());
    EXPECT_FALSE(kept.IsOn());
    EXPECT_EQ(kept.GetNameText(), ZeString("Kept"));
    EXPECT_TRUE(kept.GetHelpText().IsEmpty());
    EXPECT_EQ(shown.GetDisplayOptions() & 0x20, 0x20);
    // The mask covers two bits: 0x08 must be set and 0x20, the one the shown switch has, must be
    // clear.
    EXPECT_EQ(kept.GetDisplayOptions() & 0x28, 0x08);
    plugin.ClearParameters();
}

TEST(ZeParameterSetupsTest, TheBoundSetupsFireTheOwnersEventWithEveryChange)
{
    ZeGainTestPlugin plugin;
    int fired = 0;
    // The handler is added to the plug-in's event, not to either parameter, so it counts the
    // changes of both bound parameters together.
    plugin.OnBoundParameterChange.AddHandler(&plugin, [&fired](ZeParameterEventArgs&) { ++fired; });
    double bound = 0.0;
    double ends = 0.0;
    ZeDoubleParameter named(ZeDoubleLaw::Percent);
    named.SetupNamesBound(&plugin, ZeString("Linked"), ZeString(), &bound, nullptr, {});
    ZeDoubleParameter ranged(ZeDoubleLaw::Plain);
    ranged.SetupBound(&plugin, ZeString("Ranged"), ZeString(), 2.0, -2.0, &ends, nullptr, {});
    // Setting a value only posts its event. The variables hold 0.5 and 2.0 at once, but the
    // counter moves only when the queue is run.
    EXPECT_TRUE(named.SetNormalizedValue(0.5));
    EXPECT_TRUE(ranged.SetNormalizedValue(1.0));
    // The forwarded records are posted behind the parameters' own.
    ZeGlobalEventQueue().Run();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(fired, 2) << "one firing per change, whichever bound set-up made the parameter";
    EXPECT_DOUBLE_EQ(bound, 0.5);
    EXPECT_DOUBLE_EQ(ends, 2.0);
    plugin.ClearParameters();
}

namespace
{
/// A receiver that counts the changes a set-up's listener reports, and of which parameter.
struct CountingListener : ZeEventReceiver
{
    int calls = 0;
    ZeParameter* last = nullptr;
    static void Heard(ZeEventReceiver& receiver, ZeParameterEventArgs& args)
    {
        // The cast holds because the test pairs this function with a CountingListener as receiver;
        // any other receiver type would make it undefined.
        auto& self = static_cast<CountingListener&>(receiver);
        ++self.calls;
        self.last = args.parameter;
    }
};
} // namespace

TEST(ZeParameterSetupsTest, EverySetupWithAListenerSubscribesItOnce)
{
    ZeGainTestPlugin plugin;
    double bound = 0.0;
    float single = 0.0f;
    uint8_t outside = 0;
    // The parameters and their variables live outside the loop, because the second loop changes
    // the same parameters after the listeners of the first have been destroyed.
    ZeDoubleParameter boundParameter(ZeDoubleLaw::Plain), named(ZeDoubleLaw::Percent), hidden(ZeDoubleLaw::Percent),
        ranged(ZeDoubleLaw::Plain);
    ZeValueParameter_Float floating;
    ZeSwitchParameter option;
    struct Case
    {
        const char* name;
        ZeParameter* parameter;
        // Each entry wraps its set-up call in a function that takes only the listener, so set-ups
        // with different argument lists can run through the same steps.
        std::function<void(const ZeParameterListener&)> setup;
    } cases[] = {
        {"SetupBound", &boundParameter,
         [&](const ZeParameterListener& l)
         { boundParameter.SetupBound(&plugin, ZeString("B"), ZeString(), 0.0, 1.0, &bound, nullptr, l); }},
        {"SetupNamesBound", &named,
         [&](const ZeParameterListener& l)
         { named.SetupNamesBound(&plugin, ZeString("N"), ZeString(), nullptr, nullptr, l); }},
        {"SetupHidden", &hidden,
         [&](const ZeParameterListener& l)
         { hidden.SetupHidden(&plugin, ZeString("H"), nullptr, nullptr, l, nullptr, true, 0); }},
        {"SetupHiddenRange", &ranged,
         [&](const ZeParameterListener& l)
         { ranged.SetupHiddenRange(&plugin, ZeString("R"), -1.0, 1.0, nullptr, nullptr, l, nullptr, true, 0); }},
        {"SetupHidden_Float", &floating,
         [&](const ZeParameterListener& l)
         { floating.SetupHidden_Float(&plugin, ZeString("F"), &single, nullptr, l, nullptr, true, 0); }},
        {"SetupHiddenSwitch", &option,
         [&](const ZeParameterListener& l)
         { option.SetupHiddenSwitch(&plugin, ZeString("S"), &outside, false, l, nullptr, true, 0); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The listener belongs to one pass of the loop and is destroyed at its end, which is what
        // the second loop relies on.
        CountingListener listener;
        const ZeParameterListener l{&listener, &CountingListener::Heard};
        c.setup(l);
        c.setup(l); // a second set-up does not subscribe it again
        EXPECT_TRUE(c.parameter->SetNormalizedValue(1.0));
        // Handlers run from the queue, so the count is read after this call. A listener subscribed
        // twice would be counted as 2.
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(listener.calls, 1);
        EXPECT_EQ(listener.last, c.parameter);
        // Without a listener nothing is subscribed; the receiver's end takes its handler away.
        c.setup({});
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The target is the end farther from the current position, so the value really changes. A
        // fixed 1.0 would not do: the first loop left bound at 1.0, and the last SetupBound took
        // that as its default.
        EXPECT_TRUE(c.parameter->SetNormalizedValue(c.parameter->GetNormalisedValue() < 0.5 ? 1.0 : 0.0));
        // A subscription that outlived its listener would make this run call into a destroyed
        // object.
        ZeGlobalEventQueue().Run(); // the gone listeners are not called
    }
    plugin.ClearParameters();
}

TEST(ZeParameterSetupsTest, EverySetupLeavesTheDefaultAsTheLastReportedValue)
{
    // The applied position is what the processing was last given: a set-up starts it at the default.
    ZeGainTestPlugin plugin;
    // Two set-ups take their default from this variable. Both have a range from 0 to 1, one passed
    // low end first and the other high end first, and both must give position 0.75.
    double bound = 0.75;
    ZeDoubleParameter d1(ZeDoubleLaw::Plain), d2(ZeDoubleLaw::Plain), d3(ZeDoubleLaw::Plain), d4(ZeDoubleLaw::Plain),
        d5(ZeDoubleLaw::Plain);
    ZeValueParameter_Float f;
    ZeValueParameter_Int i;
    ZeSwitchParameter s1, s2, s3;
    struct Case
    {
        const char* name;
        ZeParameter* parameter;
        std::function<void()> setup;
        // This is the default as a position in the range, (default - minimum) / (maximum -
        // minimum). A default of 1 gives 0.25 in 0 to 4 and 0.75 in -2 to 2; the integer 3 in 0 to
        // 4 gives 0.75.
        double expected;
    } cases[] = {
        {"SetupRange", &d1, [&] { d1.SetupRange(&plugin, ZeString("A"), ZeString(), ZeString(), 0.0, 4.0, 1.0); },
         0.25},
        {"SetupRangeBipolar", &d2,
         [&] { d2.SetupRangeBipolar(&plugin, ZeString("B"), ZeString(), ZeString(), -2.0, 2.0, 1.0); }, 0.75},
        {"SetupBound", &d3, [&] { d3.SetupBound(&plugin, ZeString("C"), ZeString(), 0.0, 1.0, &bound, nullptr, {}); },
         0.75},
        {"SetupHiddenRange", &d4,
         [&] { d4.SetupHiddenRange(&plugin, ZeString("D"), 1.0, 0.0, &bound, nullptr, {}, nullptr, true, 0); }, 0.75},
        {"SetupDefault", &d5,
         [&]
         {
             // SetupDefault takes no range, so the range 0 to 10 set here stays in force and its
             // default of 5 is position 0.5.
             d5.SetupRange(&plugin, ZeString("E"), ZeString(), ZeString(), 0.0, 10.0, 0.0);
             // Value and applied position are both moved to 0.8 of the range first, so a set-up
             // that left either of them alone would not give 0.5.
             d5.SetValue(8.0);
             d5.ApplyNormalizedValue(0.8);
             d5.SetupDefault(&plugin, ZeString("E"), ZeString(), ZeString(), 5.0);
         },
         0.5},
        {"SetupRange_Float", &f,
         [&] { f.SetupRange_Float(&plugin, ZeString("F"), ZeString(), ZeString(), 0.0f, 2.0f, 0.5f); }, 0.25},
        {"SetupRange_Int", &i, [&] { i.SetupRange_Int(&plugin, ZeString("G"), ZeString(), ZeString(), 0, 4, 3); },
         0.75},
        {"Setup_Switch", &s1, [&] { s1.Setup_Switch(&plugin, ZeString("H"), ZeString(), ZeString(), true, 0, 0); },
         1.0},
        {"SetupSwitchOff", &s2,
         [&]
         {
             // The switch is first set up as on, so the 0.0 expected afterwards can only come from
             // SetupSwitchOff.
             s2.SetupSwitch(&plugin, ZeString("I"), ZeString(), ZeString(), true);
             s2.SetupSwitchOff(&plugin, ZeString("I"), ZeString(), ZeString(), 0);
         },
         0.0},
        {"SetupHiddenSwitch", &s3,
         [&] { s3.SetupHiddenSwitch(&plugin, ZeString("J"), nullptr, true, {}, nullptr, true, 0); }, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.setup();
        // The applied position is kept apart from the value, so both are checked; no snapshot or
        // processing step runs between the set-up and this line.
        EXPECT_DOUBLE_EQ(c.parameter->GetAppliedPosition(), c.expected);
        EXPECT_DOUBLE_EQ(c.parameter->GetNormalisedValue(), c.expected) << "the value is the default too";
    }
    plugin.ClearParameters();
}

TEST(ZeParameterSetupsTest, ModulatedPositionWithoutModulationIsThePlainPosition)
{
    ZeDoubleParameter p(ZeDoubleLaw::Plain);
    p.SetupRange(nullptr, ZeString("Pan"), ZeString(), ZeString(), -1.0, 1.0, 0.0);
    p.SetValue(0.5);
    // The snapshot makes 0.5 the processing value. In the range -1 to 1 that is position (0.5 + 1)
    // / 2 = 0.75.
    p.Snapshot();
    EXPECT_DOUBLE_EQ(p.GetModulatedPosition(nullptr), 0.75);
    EXPECT_DOUBLE_EQ(p.GetLastModulatedPosition(), 0.75);
    // No snapshot follows, so the processing value stays at 0.5. The control value's own position
    // would now be 0.
    p.SetValue(-1.0);
    EXPECT_DOUBLE_EQ(p.GetModulatedPosition(nullptr), 0.75) << "the processing value, not the control value";
}

TEST(ZeParameterSetupsTest, IntegerSwitchAndFrequencySetupsOfTheModulatorsAndGlobals)
{
    struct Case
    {
        int32_t minimum;
        int32_t maximum;
        uint8_t style;
    };
    // The style code is not passed in but follows from the set-up: the two ranges symmetrical
    // around zero give 0, and the range 0 to 4 gives 2.
    for (const Case& c : {Case{-24, 24, 0}, Case{-10, 10, 0}, Case{0, 4, 2}})
    {
        SCOPED_TRACE(c.maximum);
        ZeValueParameter_Int p;
        p.SetupRange_Int(nullptr, ZeString("Steps"), ZeString(), ZeString(), c.minimum, c.maximum, 0);
        EXPECT_EQ(p.GetStyleCode(), c.style);
    }
    ZeValueParameter_Int later;
    // This form takes names and help but no range or default. The parameter must be stepped all
    // the same and has style code 0.
    later.SetupIntInit(nullptr, ZeString("Later"), ZeString("Lt"), ZeString("Help"));
    EXPECT_EQ(later.GetShortName(), "Lt");
    EXPECT_TRUE(later.HasFlag(ZeParameterFlag::Stepped));
    EXPECT_EQ(later.GetStyleCode(), 0);

    ZeSwitchParameter global;
    global.SetupSwitch(nullptr, ZeString("Legato"), ZeString(), ZeString(), true, true);
    EXPECT_TRUE(global.IsOn());
    EXPECT_TRUE(global.IsDefaultOn());
    // The mask keeps the low six bits, and the comparison is exact: 0x10 and 0x20 are set and the
    // other four are clear.
    EXPECT_EQ(global.GetDisplayOptions() & 0x3F, 0x30);
    ZeSwitchParameter hidden;
    // This shorter form takes no storage, listener or event. The first flag leaves the switch off,
    // as the check of IsOn shows.
    hidden.SetupHiddenSwitch(nullptr, ZeString("Hidden"), false, true);
    EXPECT_FALSE(hidden.HasFlag(ZeParameterFlag::Stored));
    EXPECT_FALSE(hidden.IsOn());
    EXPECT_EQ(hidden.GetDisplayOptions() & 0x3F, 0x0C);
    EXPECT_EQ(hidden.GetControlOptions() & 0x08, 0);

    ZeFrequencyParameter band(ZeOffEnd::Minimum);
    // Only the default is passed, not a range. The value starts at that default, so both read
    // 20000.
    band.SetupDefault_Frequency(nullptr, ZeString("Bandpass max"), ZeString("BPMax"), ZeString(), 20000.0);
    EXPECT_DOUBLE_EQ(band.GetValue(), 20000.0);
    EXPECT_DOUBLE_EQ(band.GetDefault(), 20000.0);
    // A stored frequency outside the range loads as the nearest end.
    ZeXMLElement tree(ZeString("lfo"));
    tree.SetAttribute(ZeHashedString(ZeString("BPMax")), ZeVariant(7.0));
    ZeStoreContext load{0, &tree};
    band.StoreNamed_Frequency(load, ZeString("BPMax"));
    EXPECT_DOUBLE_EQ(band.GetValue(), 20000.0);
    tree.SetAttribute(ZeHashedString(ZeString("BPMax")), ZeVariant(0.5));
    band.StoreNamed_Frequency(load, ZeString("BPMax"));
    EXPECT_DOUBLE_EQ(band.GetValue(), 20.0);
}

TEST(ZeParameterSetupsTest, HiddenSetupsTakeWhetherTheHostListCountsThem)
{
    ZeGainTestPlugin plugin;
    for (const bool counted : {false, true})
    {
        SCOPED_TRACE(counted);
        double bound = 0.5;
        ZeDoubleParameter hidden(ZeDoubleLaw::Percent);
        hidden.SetupHidden(&plugin, ZeString("Hidden"), &bound, nullptr, {}, nullptr, counted, 0);
        // The flag must follow the argument in both directions, so each set-up runs once with
        // false and once with true.
        EXPECT_EQ(hidden.HasFlag(ZeParameterFlag::Automatable), counted);
        ZeDoubleParameter ranged(ZeDoubleLaw::Plain);
        ranged.SetupHiddenRange(&plugin, ZeString("Ranged"), 1.0, -1.0, &bound, nullptr, {}, nullptr, counted, 0);
        EXPECT_EQ(ranged.HasFlag(ZeParameterFlag::Automatable), counted);
        ZeSwitchParameter option;
        option.SetupHiddenSwitch(&plugin, ZeString("Option"), nullptr, true, {}, nullptr, counted, 0);
        EXPECT_EQ(option.HasFlag(ZeParameterFlag::Automatable), counted);
        // With no outside variable the switch starts from the default passed in, and being left
        // out of the host list must not change that.
        EXPECT_TRUE(option.IsOn());
    }
    plugin.ClearParameters();
}

TEST(ZeParameterSetupsTest, TheHiddenSwitchFollowsItsEvent)
{
    ZeGainTestPlugin plugin;
    // This event belongs to the test, not to the plug-in. It is declared before the switch that is
    // tied to it, so it outlives that switch.
    ZeEvent<ZeParameterEventArgs> section;
    int fired = 0;
    section.AddHandler(&plugin, [&fired](ZeParameterEventArgs&) { ++fired; });
    uint8_t outside = 0;
    ZeSwitchParameter option;
    // The switch gets no listener, so the event passed here is the only way for its change to
    // reach the counter.
    option.SetupHiddenSwitch(&plugin, ZeString("Option"), &outside, false, {}, &section, false, 3);
    EXPECT_TRUE(option.SetNormalizedValue(1.0));
    ZeGlobalEventQueue().Run();
    // The first run handles the switch's own change, which posts the forwarded one behind it; the
    // second run delivers that to the handler.
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(fired, 1) << "fired with the switch's change";
    // The switch writes its state as a byte straight into the caller's variable, 1 for on.
    EXPECT_EQ(outside, 1);
    EXPECT_FALSE(option.HasFlag(ZeParameterFlag::Stored));
    plugin.ClearParameters();
}
