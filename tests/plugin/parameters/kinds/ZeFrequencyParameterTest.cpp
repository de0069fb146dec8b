// The frequency parameter with an "Off" end, its logarithmic record, and typed texts of host parameters.
#include "plugin/parameters/kinds/ZeFrequencyParameter.h"

#include "core/ZeVariant.h"
#include "core/text/ZeHashedString.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
// Saves and loads frequency parameters through XML elements and checks that a record holds the
// base-10 logarithm of the frequency, beside double and switch parameters stored by the same kind
// of call. Saving at the default leaves the element without the attribute, and loading from such
// an element brings the default back. For that reason the tests change a value before they load,
// so that a load without effect would show. The helpers turn literals into strings and set up a
// shared cutoff.
ZeString FrequencyParameterText(const char* text)
{
    return ZeString::FromUTF8(text);
}

// The default of 20000 is the upper end of the range, which a default-constructed parameter shows
// as "Off". There is no plug-in behind it, and the reference returned is the argument itself, so a
// caller may ignore it.
ZeFrequencyParameter& SetUpCutoff(ZeFrequencyParameter& parameter)
{
    parameter.SetupDefault(nullptr, FrequencyParameterText("Cutoff"), FrequencyParameterText("cut"), ZeString(),
                           20000.0);
    return parameter;
}
} // namespace

TEST(ZeFrequencyParameterTest, StoresTheLogarithmAndWritesNothingAtTheDefault)
{
    ZeFrequencyParameter parameter;
    SetUpCutoff(parameter);
    EXPECT_EQ(parameter.GetValueText(), "Off");
    const ZeString key = parameter.GetReferenceText(true);

    ZeXMLElement atDefault(FrequencyParameterText("Record"));
    ZeStoreContext save{ZeStoreContext::kSaving, &atDefault};
    parameter.Store(save, false);
    EXPECT_FALSE(atDefault.HasAttribute(ZeHashedString(key)));

    parameter.SetValue(1000.0);
    ZeXMLElement record(FrequencyParameterText("Record"));
    ZeStoreContext saveRecord{ZeStoreContext::kSaving, &record};
    parameter.Store(saveRecord, false);
    ASSERT_TRUE(record.HasAttribute(ZeHashedString(key)));
    // log10(1000) is 3; the tolerance allows for rounding in the logarithm.
    EXPECT_NEAR(record.GetAttribute().ToDouble(), 3.0, 1e-12);

    ZeFrequencyParameter loaded;
    SetUpCutoff(loaded);
    ZeStoreContext load{ZeStoreContext::kCompactNames, &record};
    loaded.Store(load, false);
    EXPECT_NEAR(loaded.GetValue(), 1000.0, 1e-9);
    EXPECT_NEAR(loaded.GetProcessingValue(), 1000.0, 1e-9);

    // The loaded parameter holds 1000 here, so reaching 20000 shows that a missing attribute
    // resets the value instead of leaving it alone.
    ZeXMLElement empty(FrequencyParameterText("Record"));
    ZeStoreContext loadEmpty{ZeStoreContext::kCompactNames, &empty};
    loaded.Store(loadEmpty, false);
    EXPECT_DOUBLE_EQ(loaded.GetValue(), 20000.0) << "missing is the default";
}

TEST(ZeFrequencyParameterTest, LoadedValuesSnapToTheEndsAndStayInRange)
{
    // With the off end at the minimum, it is the default of 20 that reads "Off".
    ZeFrequencyParameter parameter(ZeOffEnd::Minimum);
    parameter.SetupDefault(nullptr, FrequencyParameterText("Low"), FrequencyParameterText("low"), ZeString(), 20.0);
    EXPECT_EQ(parameter.GetValueText(), "Off");
    struct Case
    {
        const char* name;
        double stored;
        double expected;
    };
    // The first two frequencies lie inside the range, so clamping alone would leave them at
    // 20.00005 and 19999.99995; the exact comparison needs them snapped to the end. A stored 0
    // means 10^0 = 1 and goes up to 20, a stored 6 means 1000000 and comes down to 20000. NaN ends
    // at the maximum, not at the default of 440 given in the call.
    const Case cases[] = {
        {"near the minimum", std::log10(20.00005), 20.0},
        {"near the maximum", std::log10(19999.99995), 20000.0},
        {"below the range", 0.0, 20.0},
        {"above the range", 6.0, 20000.0},
        {"damaged", std::nan(""), 20000.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement record(FrequencyParameterText("Record"));
        record.SetAttribute(ZeHashedString(FrequencyParameterText("Value")), ZeVariant(c.stored));
        ZeStoreContext load{0, &record};
        parameter.StoreAttribute_Frequency(load, FrequencyParameterText("Value"), 440.0);
        EXPECT_EQ(parameter.GetValue(), c.expected);
    }
    // The last case left 20000; without the attribute the value becomes 440, the default passed in
    // the call, not the 20 from SetupDefault. Saving next with that same default therefore writes
    // nothing.
    ZeXMLElement none(FrequencyParameterText("Record"));
    ZeStoreContext load{0, &none};
    parameter.StoreAttribute_Frequency(load, FrequencyParameterText("Value"), 440.0);
    EXPECT_DOUBLE_EQ(parameter.GetValue(), 440.0);
    ZeStoreContext save{ZeStoreContext::kSaving, &none};
    parameter.StoreAttribute_Frequency(save, FrequencyParameterText("Value"), 440.0);
    EXPECT_FALSE(none.HasAttribute(ZeHashedString(FrequencyParameterText("Value")))) << "the default is not written";
}

TEST(ZeFrequencyParameterTest, TypedTextsThroughHostParameters)
{
    ZeTestHost host(new ZeGainTestPlugin());
    ZeAudioPlugin& plugin = host.plugin();
    // Indices just below and just past the records give 0 instead of reading outside the list.
    EXPECT_EQ(plugin.ParameterTextToValue(-1, FrequencyParameterText("50")), 0.0);
    EXPECT_EQ(plugin.ParameterTextToValue(plugin.GetRecordCount(), FrequencyParameterText("50")), 0.0);
    ASSERT_GT(plugin.GetRecordCount(), 0);
    const ZeParameter* first = plugin.GetRecord(0)->parameter;
    // For a valid index the plug-in must agree with the parameter's own conversion of the same
    // text.
    EXPECT_DOUBLE_EQ(plugin.ParameterTextToValue(0, FrequencyParameterText("0")),
                     const_cast<ZeParameter*>(first)->NormalizedFromText(FrequencyParameterText("0")));
}

TEST(ZeFrequencyParameterTest, NamedAttributesOfDoublesAndSwitches)
{
    ZeDoubleParameter level(ZeDoubleLaw::Percent);
    level.SetupRange(nullptr, FrequencyParameterText("Level"), FrequencyParameterText("lvl"), ZeString(), 0.0, 1.0,
                     0.25);
    ZeSwitchParameter enabled;
    enabled.SetupSwitch(nullptr, FrequencyParameterText("On"), FrequencyParameterText("on"), ZeString(), true);
    ZeFrequencyParameter cutoff;
    SetUpCutoff(cutoff);

    // The three parameters still hold their set-up defaults: 0.25, on and 20000.
    ZeXMLElement atDefaults(FrequencyParameterText("Record"));
    ZeStoreContext save{ZeStoreContext::kSaving, &atDefaults};
    level.StoreNamed_Double(save, FrequencyParameterText("Gain"));
    enabled.StoreNamed_Bool(save, FrequencyParameterText("Active"));
    cutoff.StoreNamed_Frequency(save, FrequencyParameterText("Cutoff"));
    EXPECT_EQ(atDefaults.GetAttributeCount(), 0);

    level.SetValue(0.75);
    enabled.SetOn(false);
    cutoff.SetValue(100.0);
    ZeXMLElement record(FrequencyParameterText("Record"));
    ZeStoreContext saveRecord{ZeStoreContext::kSaving, &record};
    level.StoreNamed_Double(saveRecord, FrequencyParameterText("Gain"));
    enabled.StoreNamed_Bool(saveRecord, FrequencyParameterText("Active"));
    cutoff.StoreNamed_Frequency(saveRecord, FrequencyParameterText("Cutoff"));
    EXPECT_EQ(record.GetAttributeCount(), 3);
    ASSERT_TRUE(record.HasAttribute(ZeHashedString(FrequencyParameterText("Cutoff"))));
    EXPECT_NEAR(record.GetAttribute().ToDouble(), 2.0, 1e-12);

    // Loading the empty record first moves the values away from 0.75, off and 100, so the later
    // load from the filled record has to bring them back itself.
    ZeStoreContext loadDefaults{0, &atDefaults};
    level.StoreNamed_Double(loadDefaults, FrequencyParameterText("Gain"));
    enabled.StoreNamed_Bool(loadDefaults, FrequencyParameterText("Active"));
    cutoff.StoreNamed_Frequency(loadDefaults, FrequencyParameterText("Cutoff"));
    EXPECT_DOUBLE_EQ(level.GetValue(), 0.25);
    EXPECT_TRUE(enabled.IsOn());
    EXPECT_DOUBLE_EQ(cutoff.GetValue(), 20000.0);

    ZeStoreContext load{0, &record};
    level.StoreNamed_Double(load, FrequencyParameterText("Gain"));
    enabled.StoreNamed_Bool(load, FrequencyParameterText("Active"));
    cutoff.StoreNamed_Frequency(load, FrequencyParameterText("Cutoff"));
    EXPECT_DOUBLE_EQ(level.GetValue(), 0.75);
    EXPECT_FALSE(enabled.IsOn());
    EXPECT_NEAR(cutoff.GetValue(), 100.0, 1e-9);
}

// The value store under a key of the caller's with a default of its own: nothing written at that
// default, the stored form of the kind (the value, or the frequency's logarithm), a missing key
// loading the default and a damaged or out-of-range one clamped; by name it takes the id, else
// the name.
TEST(ZeFrequencyParameterTest, ValueStoresUnderAKeyWithTheirOwnDefault)
{
    ZeDoubleParameter range(ZeDoubleLaw::Percent);
    // An id of "~" does not serve as a key: StoreValueByName below uses the name, MaxValue.
    range.SetupRange(nullptr, FrequencyParameterText("MaxValue"), FrequencyParameterText("~"), ZeString(), 0.0, 1.0,
                     0.25);
    ZeFrequencyParameter cutoff;
    SetUpCutoff(cutoff);

    range.SetValue(1.0);
    cutoff.SetValue(1000.0);
    ZeXMLElement atDefaults(FrequencyParameterText("Link"));
    ZeStoreContext save{ZeStoreContext::kSaving, &atDefaults};
    // Both values equal the default in the call, and that one decides: 1.0 is not written although
    // SetupRange gave 0.25.
    range.StoreValue(save, FrequencyParameterText("MaxValue"), 1.0);
    cutoff.StoreValue(save, FrequencyParameterText("Cutoff"), 1000.0);
    EXPECT_EQ(atDefaults.GetAttributeCount(), 0);

    range.SetValue(0.5);
    cutoff.SetValue(100.0);
    ZeXMLElement record(FrequencyParameterText("Link"));
    ZeStoreContext saveRecord{ZeStoreContext::kSaving, &record};
    // 0.5 is written as it is and 100 as its logarithm, 2.
    range.StoreValueByName(saveRecord, 1.0);
    cutoff.StoreValue(saveRecord, FrequencyParameterText("Cutoff"), 1000.0);
    ASSERT_TRUE(record.HasAttribute(ZeHashedString(FrequencyParameterText("MaxValue"))));
    EXPECT_DOUBLE_EQ(record.GetAttribute().ToDouble(), 0.5);
    ASSERT_TRUE(record.HasAttribute(ZeHashedString(FrequencyParameterText("Cutoff"))));
    EXPECT_NEAR(record.GetAttribute().ToDouble(), 2.0, 1e-12);

    ZeStoreContext loadDefaults{0, &atDefaults};
    // With no attribute, 1.0 comes from the call, not 0.25 from the set-up.
    range.StoreValueByName(loadDefaults, 1.0);
    cutoff.StoreValue(loadDefaults, FrequencyParameterText("Cutoff"), 1000.0);
    EXPECT_DOUBLE_EQ(range.GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(cutoff.GetValue(), 1000.0);

    ZeStoreContext load{0, &record};
    range.StoreValueByName(load, 1.0);
    cutoff.StoreValue(load, FrequencyParameterText("Cutoff"), 1000.0);
    EXPECT_DOUBLE_EQ(range.GetValue(), 0.5);
    EXPECT_NEAR(cutoff.GetValue(), 100.0, 1e-9);

    struct Case
    {
        const char* name;
        const char* stored;
        double expected;
    };
    // Texts are stored here, so loading must parse before it clamps: "7" comes to 1 and "-3" to 0.
    // For "nan" the result is 1, both the upper bound and the default in the call.
    const Case cases[] = {
        {"above the range", "7", 1.0},
        {"below the range", "-3", 0.0},
        {"not a number", "nan", 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement damaged(FrequencyParameterText("Link"));
        damaged.SetAttribute(ZeHashedString(FrequencyParameterText("MaxValue")),
                             ZeVariant(FrequencyParameterText(c.stored)));
        ZeStoreContext loadDamaged{0, &damaged};
        range.StoreValueByName(loadDamaged, 1.0);
        EXPECT_DOUBLE_EQ(range.GetValue(), c.expected);
    }
}
