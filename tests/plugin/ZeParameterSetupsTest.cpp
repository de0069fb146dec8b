// Tests of the floating parameters' set-ups over outside variables and the modulated position.
#include "ZeTestPlugins.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/kinds/ZeFrequencyParameter.h"

#include <gtest/gtest.h>

TEST(ZeParameterSetupsTest, SetupBoundTakesItsDefaultFromTheVariableAndWorksInPlace)
{
    ZeGainTestPlugin plugin;
    double bound = 0.3;
    double working = -1.0;
    ZeDoubleParameter p(ZeDoubleLaw::Plain);
    p.SetupBound(&plugin, ZeString("Depth"), ZeString("Dp"), 1.0, -1.0, &bound, &working, nullptr);
    EXPECT_DOUBLE_EQ(p.GetMinimum(), -1.0);
    EXPECT_DOUBLE_EQ(p.GetMaximum(), 1.0);
    EXPECT_DOUBLE_EQ(p.GetDefault(), 0.3);
    EXPECT_DOUBLE_EQ(p.GetValue(), 0.3);
    EXPECT_TRUE(p.IsBoundOutside());

    // Every write of the control value lands in the caller's variable, the processing value in the other.
    EXPECT_TRUE(p.SetNormalizedValue(1.0));
    EXPECT_DOUBLE_EQ(bound, 1.0);
    p.Snapshot();
    EXPECT_DOUBLE_EQ(working, 1.0);
    EXPECT_DOUBLE_EQ(p.GetProcessingValue(), 1.0);
    bound = -0.5;
    EXPECT_DOUBLE_EQ(p.GetValue(), -0.5) << "the variable is read in place";

    // Stored and loaded through the variables (default 0.3 writes nothing; 7 is clamped).
    ZeXMLElement tree(ZeString("state"));
    ZeStoreContext save{ZeStoreContext::kSaving, &tree};
    p.Store(save, false);
    ASSERT_TRUE(tree.HasAttribute(ZeHashedString(ZeString("#Dp"))));
    tree.SetAttribute(ZeHashedString(ZeString("#Dp")), ZeVariant(7.0));
    ZeStoreContext load{0x02, &tree};
    p.Store(load, false);
    EXPECT_DOUBLE_EQ(bound, 1.0);
    EXPECT_DOUBLE_EQ(working, 1.0);

    // Back to the parameter's own storage: the variables stay as they are.
    p.BindStorage(nullptr, nullptr);
    EXPECT_FALSE(p.IsBoundOutside());
    p.SetValue(0.0);
    EXPECT_DOUBLE_EQ(bound, 1.0);
    plugin.ClearParameters();
}

TEST(ZeParameterSetupsTest, OrdersNamesAndStoresOfTheSetups)
{
    ZeGainTestPlugin plugin;
    plugin.SetMinimumOrderValue(9);
    double bound = 0.0;
    ZeDoubleParameter hidden(ZeDoubleLaw::Percent);
    hidden.SetupHidden(&plugin, ZeString("Hidden"), &bound, nullptr, nullptr, true, 5);
    EXPECT_EQ(hidden.GetOrderValue(), 9) << "the owner's order wins over a smaller one";
    EXPECT_FALSE(hidden.HasFlag(ZeParameterFlag::Stored));
    EXPECT_TRUE(hidden.IsBoundOutside());

    double low = 0.25;
    ZeDoubleParameter ranged(ZeDoubleLaw::Plain);
    ranged.SetupHiddenRange(&plugin, ZeString("Ranged"), 5.0, -5.0, &low, nullptr, nullptr, true, 12);
    EXPECT_EQ(ranged.GetOrderValue(), 12);
    EXPECT_DOUBLE_EQ(ranged.GetMinimum(), -5.0);
    EXPECT_DOUBLE_EQ(ranged.GetMaximum(), 5.0);
    EXPECT_DOUBLE_EQ(ranged.GetDefault(), 0.25);
    EXPECT_FALSE(ranged.HasFlag(ZeParameterFlag::Stored));

    // A set-up without storage arguments keeps the bindings it has.
    double outside = 0.5;
    ZeDoubleParameter named(ZeDoubleLaw::Percent);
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
    EXPECT_EQ(kept.GetDisplayOptions() & 0x28, 0x08);
    plugin.ClearParameters();
}

TEST(ZeParameterSetupsTest, TheGivenEventFollowsEveryChange)
{
    ZeGainTestPlugin plugin;
    ZeEvent<ZeParameterEventArgs> section;
    int fired = 0;
    section.AddHandler(&plugin, [&fired](ZeParameterEventArgs&) { ++fired; });
    double bound = 0.0;
    ZeDoubleParameter p(ZeDoubleLaw::Percent);
    p.SetupNamesBound(&plugin, ZeString("Linked"), ZeString(), &bound, nullptr, &section);
    EXPECT_TRUE(p.SetNormalizedValue(0.5));
    // The forwarded record is posted behind the parameter's own.
    ZeGlobalEventQueue().Run();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(fired, 1) << "fired with the parameter's change";
    EXPECT_DOUBLE_EQ(bound, 0.5);
    plugin.ClearParameters();
}

TEST(ZeParameterSetupsTest, ModulatedPositionWithoutModulationIsThePlainPosition)
{
    ZeDoubleParameter p(ZeDoubleLaw::Plain);
    p.SetupRange(nullptr, ZeString("Pan"), ZeString(), ZeString(), -1.0, 1.0, 0.0);
    p.SetValue(0.5);
    p.Snapshot();
    EXPECT_DOUBLE_EQ(p.GetModulatedPosition(nullptr), 0.75);
    EXPECT_DOUBLE_EQ(p.GetLastModulatedPosition(), 0.75);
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
    for (const Case& c : {Case{-24, 24, 0}, Case{-10, 10, 0}, Case{0, 4, 2}})
    {
        SCOPED_TRACE(c.maximum);
        ZeValueParameter_Int p;
        p.SetupRange_Int(nullptr, ZeString("Steps"), ZeString(), ZeString(), c.minimum, c.maximum, 0);
        EXPECT_EQ(p.GetStyleCode(), c.style);
    }
    ZeValueParameter_Int later;
    later.SetupIntInit(nullptr, ZeString("Later"), ZeString("Lt"), ZeString("Help"));
    EXPECT_EQ(later.GetShortName(), "Lt");
    EXPECT_TRUE(later.HasFlag(ZeParameterFlag::Stepped));
    EXPECT_EQ(later.GetStyleCode(), 0);

    ZeSwitchParameter global;
    global.SetupSwitch(nullptr, ZeString("Legato"), ZeString(), ZeString(), true, true);
    EXPECT_TRUE(global.IsOn());
    EXPECT_TRUE(global.IsDefaultOn());
    EXPECT_EQ(global.GetDisplayOptions() & 0x3F, 0x30);
    ZeSwitchParameter hidden;
    hidden.SetupHiddenSwitch(nullptr, ZeString("Hidden"), false, true);
    EXPECT_FALSE(hidden.HasFlag(ZeParameterFlag::Stored));
    EXPECT_FALSE(hidden.IsOn());
    EXPECT_EQ(hidden.GetDisplayOptions() & 0x3F, 0x0C);
    EXPECT_EQ(hidden.GetControlOptions() & 0x08, 0);

    ZeFrequencyParameter band(ZeOffEnd::Minimum);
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
        hidden.SetupHidden(&plugin, ZeString("Hidden"), &bound, nullptr, nullptr, counted, 0);
        EXPECT_EQ(hidden.HasFlag(ZeParameterFlag::Automatable), counted);
        ZeDoubleParameter ranged(ZeDoubleLaw::Plain);
        ranged.SetupHiddenRange(&plugin, ZeString("Ranged"), 1.0, -1.0, &bound, nullptr, nullptr, counted, 0);
        EXPECT_EQ(ranged.HasFlag(ZeParameterFlag::Automatable), counted);
        ZeSwitchParameter option;
        option.SetupHiddenSwitch(&plugin, ZeString("Option"), nullptr, true, nullptr, counted, 0);
        EXPECT_EQ(option.HasFlag(ZeParameterFlag::Automatable), counted);
        EXPECT_TRUE(option.IsOn());
    }
    plugin.ClearParameters();
}

TEST(ZeParameterSetupsTest, TheHiddenSwitchFollowsItsEvent)
{
    ZeGainTestPlugin plugin;
    ZeEvent<ZeParameterEventArgs> section;
    int fired = 0;
    section.AddHandler(&plugin, [&fired](ZeParameterEventArgs&) { ++fired; });
    uint8_t outside = 0;
    ZeSwitchParameter option;
    option.SetupHiddenSwitch(&plugin, ZeString("Option"), &outside, false, &section, false, 3);
    EXPECT_TRUE(option.SetNormalizedValue(1.0));
    ZeGlobalEventQueue().Run();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(fired, 1) << "fired with the switch's change";
    EXPECT_EQ(outside, 1);
    EXPECT_FALSE(option.HasFlag(ZeParameterFlag::Stored));
    plugin.ClearParameters();
}
