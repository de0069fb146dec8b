// Tests of the multiparameters' stored forms: one multiparameter's keys (defaults, round trip, older
// keys, damaged values), the plug-in state's list in two passes, the preset form and the value
// block of multiparameter presets.
#include "core/ZeEvent.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZeLFO.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace
{
/// A gain plug-in with three percent parameters and three multiparameters on a null host.
struct Rig
{
    // The plug-in is created inside the host's initializer, so the host gets a plug-in that exists
    // but is not set up yet. The rig keeps the raw pointer for access and never deletes it.
    Rig()
        : host(plugin = new ZeGainTestPlugin(3, 3))
    {
        // Setup comes after the host has taken the plug-in; a test that builds its own plug-in and
        // host keeps the same order.
        plugin->Setup();
    }
    // Looks the multiparameter up afresh on each call and dereferences the result without a check,
    // so the index has to be 0 to 2 for this rig.
    ZeMultiParameter& Multi(int32_t i) { return *ZePluginModulation(*plugin).GetMultiParameter(i); }
    // Turns a position in the plug-in's extra parameters (0 to 2) into the index in its whole
    // parameter list, which is the number AddLink expects and GetTargetIndex returns.
    int32_t Target(int32_t i) { return plugin->FindParameterObject(plugin->extras[static_cast<size_t>(i)]); }

    // Declared before the host because the host's initializer assigns it; members are initialized
    // in the order of their declaration.
    ZeGainTestPlugin* plugin;
    ZeTestHost host;
};

// Takes a non-const reference because saving also changes the multiparameter: it trims texts and
// clears settings its mode doesn't use. The element is named MultiParameter0 whichever
// multiparameter is saved; tests load it into others as well, since Load hands the element over
// directly and no lookup by name takes place.
std::unique_ptr<ZeXMLElement> Save(ZeMultiParameter& m)
{
    auto element = std::make_unique<ZeXMLElement>(ZeString("MultiParameter0"));
    ZeStoreContext context{ZeStoreContext::kSaving, element.get()};
    m.Store(context);
    return element;
}

void Load(ZeMultiParameter& m, ZeXMLElement& element)
{
    // Loading is the same Store call without the kSaving flag, so one method has to handle both
    // directions of each key.
    ZeStoreContext context{0, &element};
    m.Store(context);
}

// Returns the names in the order in which the element holds them, so comparing two results checks
// the order of the keys as well as their presence.
std::vector<std::string> Keys(const ZeXMLElement& element)
{
    std::vector<std::string> keys;
    // The attributes form a linked list that ends with a null pointer; an element without
    // attributes gives an empty vector.
    for (ZeXMLAttribute* a = element.GetFirstAttribute(); a != nullptr; a = a->GetNext())
        keys.push_back(a->GetName().Text().ToUTF8());
    return keys;
}

ZeString Attribute(ZeXMLElement& element, const char* key)
{
    const ZeHashedString name(ZeString::FromUTF8(key));
    // GetAttribute takes no name: it reads the attribute that HasAttribute has just found, so the
    // two calls have to stay together and in this order.
    return element.HasAttribute(name) ? element.GetAttribute().ToString() : ZeString("<none>");
}

// Stores the value as text, also where the setting is a number or a switch, so the load has to
// convert it: "1" for a check box, or "abc" for a speed.
void SetText(ZeXMLElement& element, const char* key, const char* text)
{
    element.SetAttribute(ZeHashedString(ZeString::FromUTF8(key)), ZeVariant(ZeString::FromUTF8(text)));
}

/// The plug-in's whole state.
std::unique_ptr<ZeXMLElement> SaveState(ZeAudioPlugin& plugin)
{
    auto root = std::make_unique<ZeXMLElement>(ZeString("State"));
    ZeStoreContext context{ZeStoreContext::kSaving, root.get()};
    // Calls the plug-in's Store directly. The test on cycles goes through the host adapter's
    // SaveState and LoadState instead, and so covers the byte stream as well.
    plugin.Store(context);
    return root;
}

void LoadState(ZeAudioPlugin& plugin, ZeXMLElement& root)
{
    ZeStoreContext context{0, &root};
    plugin.Store(context);
}
} // namespace

// Fixes the smallest stored form. A setting at its default leaves no key, except for the six
// listed here, so a new setting that is written without regard to its default makes this test
// fail.
TEST(ZeMultiParameterStoreTest, ADefaultMultiParameterSavesOnlyItsFixedKeys)
{
    Rig rig;
    std::unique_ptr<ZeXMLElement> elementptr = Save(rig.Multi(0));
    ZeXMLElement& element = *elementptr;
    // The order counts too, because the vectors are compared element by element.
    const std::vector<std::string> expected = {"Mode",           "ValueMode",  "Speed",
                                               "GUIEditorMode2", "GUISameRow", "ParameterRangesEnabled"};
    EXPECT_EQ(Keys(element), expected);
    EXPECT_EQ(Attribute(element, "Mode"), ZeString("Normal"));
    EXPECT_EQ(Attribute(element, "ValueMode"), ZeString("Percents"));
    // Speed is written even at 0, since a tree without the key loads as 0.2. Leaving it out would
    // turn a speed of 0 into 0.2 on the next load.
    EXPECT_EQ(Attribute(element, "Speed").ToDouble(), 0.0);
    EXPECT_EQ(Attribute(element, "GUIEditorMode2"), ZeString("Normal"));
}

// Sets nearly every setting to something other than its default, saves, and loads into a
// multiparameter of a second rig. A key that is missing in either direction then shows up as a
// default value in the copy.
TEST(ZeMultiParameterStoreTest, EverySettingComesBack)
{
    Rig rig;
    ZeMultiParameter& m = rig.Multi(0);
    // The blanks at both ends are there to be trimmed; the save does this in memory too, which is
    // why the source's own name is checked after it.
    m.Name = ZeString(" Drive ");
    m.Group = ZeString("Amp#Main");
    m.Info = ZeString("info");
    m.Enabled.SetOn(false);
    m.Mode = ZeMultiParameter::kBanks;
    m.XYPad4Banks = true;
    m.BankValuePower = 2.0;
    m.XYRatioPower = 1.5;
    m.ValueMode = 4;
    m.MinIsOff = m.MaxIsOff = true;
    m.SwitchTime.SetValue(1.25);
    m.StepCount.SetValue(7);
    // Zero is the telling value here: if the key were not written, the copy would come back with
    // 0.2.
    m.Speed.SetValue(0.0);
    // Default, origin and value get three different numbers (0.25, 0.5, 0.75), so that a mix-up
    // between their keys would be noticed.
    m.Value.SetDefault(0.25);
    m.Origin = 0.5;
    m.Value.SetValue(0.75);
    m.GUIEditorMode = 14;
    m.GUIPanelType = 9;
    m.GUISameRow = true;
    m.GUIResizable = false;
    m.GUIFineControl = true;
    m.GUIRandomizable = false;
    m.ControlsMPs = true;
    m.GUIColor = 0xFF102030;
    m.GUISelectedTab = 2;
    m.BankCount = 5;
    m.CyclicMode = true;
    // The name lists take their size from BankCount, so the count is set first. With 5 banks the
    // indexes 0 to 4 exist, and the two lines below use 3 and 4.
    m.ResizeBankNames();
    m.BankName[3] = ZeString("Loud");
    // Markup characters and a tilde check that the text survives as an attribute value without
    // being changed.
    m.BankNameCheck[4] = ZeString("~<b>X</b>");
    std::unique_ptr<ZeXMLElement> elementptr = Save(m);
    ZeXMLElement& element = *elementptr;
    EXPECT_EQ(m.Name, ZeString("Drive")) << "the texts are trimmed in both directions";
    // A second plug-in shares no objects with the first, so whatever the copy holds has come from
    // the element.
    Rig other;
    ZeMultiParameter& n = other.Multi(0);
    Load(n, element);
    EXPECT_EQ(n.Name, ZeString("Drive"));
    EXPECT_EQ(n.Group, ZeString("Amp#Main"));
    EXPECT_EQ(n.Info, ZeString("info"));
    EXPECT_FALSE(n.Enabled.IsOn());
    EXPECT_EQ(n.Mode, ZeMultiParameter::kBanks);
    EXPECT_TRUE(n.XYPad4Banks);
    EXPECT_EQ(n.BankValuePower, 2.0);
    EXPECT_EQ(n.XYRatioPower, 1.5);
    EXPECT_EQ(n.ValueMode, 4);
    // OriginIsOff was not set above; it has to stay off, which shows that the three switches are
    // stored apart from each other.
    EXPECT_TRUE(n.MinIsOff && n.MaxIsOff && !n.OriginIsOff);
    EXPECT_EQ(n.SwitchTime.GetValue(), 1.25);
    EXPECT_EQ(n.StepCount.GetValue(), 7);
    EXPECT_EQ(n.Speed.GetValue(), 0.0);
    EXPECT_EQ(n.Value.GetDefault(), 0.25);
    EXPECT_EQ(n.Origin, 0.5);
    EXPECT_EQ(n.GetValue(), 0.75);
    EXPECT_EQ(n.GUIEditorMode, 14);
    EXPECT_EQ(n.GUIPanelType, 9);
    EXPECT_TRUE(n.GUISameRow);
    EXPECT_FALSE(n.GUIResizable);
    EXPECT_TRUE(n.GUIFineControl);
    EXPECT_FALSE(n.GUIRandomizable);
    EXPECT_TRUE(n.ControlsMPs);
    EXPECT_EQ(n.GUIColor, 0xFF102030u);
    // The group color was never changed, so it has to load as the default although the color next
    // to it was stored.
    EXPECT_EQ(n.GUIGroupColor, ZeMultiParameter::kDefaultColor);
    EXPECT_EQ(n.GUISelectedTab, 2);
    EXPECT_EQ(n.BankCount, 5);
    EXPECT_TRUE(n.CyclicMode);
    EXPECT_EQ(n.BankName[3], ZeString("Loud"));
    EXPECT_EQ(n.BankNameCheck[4], ZeString("~<b>X</b>"));
}

// Each case builds an element with one older key or none at all and checks what the load puts in
// place of the missing current keys. GUIEditorMode2 is absent throughout, so the editor mode has
// to come from the older keys.
TEST(ZeMultiParameterStoreTest, OlderTreesLoadWithTheirMissingKeyValues)
{
    struct Case
    {
        const char* name;
        // A null key means that the element stays without attributes.
        const char* key;
        const char* text;
        // The index expected after the load, whether it comes from a name, from a check box or
        // from a size.
        int32_t editorMode;
        // The plug-in's own same-row option. It supplies GUISameRow, and it also decides the
        // editor mode when no size is stored.
        bool sameRowOption = false;
    };
    // Without a size the mode is 1, or 0 when the plug-in has its same-row option on. A stored
    // size wins over the option: "1" gives 1 in the last case although the option is on. The older
    // names lead to indexes of the current table, for example "XY-pad" to 18.
    const Case cases[] = {{"xy big", "GUIEditorMode", "XY-pad big", 20},
                          {"xy", "GUIEditorMode", "XY-pad", 18},
                          {"named", "GUIEditorMode", "slider", 5},
                          {"check boxes", "GUICheckBoxes", "1", 9},
                          {"no size keys", nullptr, nullptr, 1},
                          {"small", "GUISize", "0", 0},
                          {"no size keys, same-row plug-in", nullptr, nullptr, 0, true},
                          {"big, same-row plug-in", "GUISize", "1", 1, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        // Set before the load, because the load reads the option in order to fill in the missing
        // keys.
        rig.plugin->GetEditorOptions().multiParametersSameRow = c.sameRowOption;
        ZeXMLElement element(ZeString("MultiParameter0"));
        if (c.key != nullptr)
            SetText(element, c.key, c.text);
        Load(rig.Multi(0), element);
        EXPECT_EQ(rig.Multi(0).GUIEditorMode, c.editorMode);
        EXPECT_EQ(rig.Multi(0).GUISameRow, c.sameRowOption) << "a missing GUISameRow is the plug-in's option";
        EXPECT_EQ(rig.Multi(0).Speed.GetValue(), 0.2) << "the stored default of Speed";
        EXPECT_FALSE(rig.Multi(0).ParameterRangesEnabled) << "true when missing, false without a Parameter child";
    }
    // The other half of the ParameterRangesEnabled rule: the key is still missing, but an element
    // with a Parameter child counts as one that had ranges.
    Rig rig;
    ZeXMLElement element(ZeString("MultiParameter0"));
    // An empty child is enough; its presence decides, not its content.
    element.AddSubItem(ZeString("Parameter"));
    Load(rig.Multi(0), element);
    EXPECT_TRUE(rig.Multi(0).ParameterRangesEnabled);
}

// Enumerations are stored by name. The names are matched without regard to case, and a text that
// matches none gives index 0 instead of an error.
TEST(ZeMultiParameterStoreTest, EnumerationNamesReadWithoutCaseAndUnknownOnesAsZero)
{
    struct Case
    {
        const char* text;
        int32_t mode;
    };
    // "BANKS" gives 3, but the text "3" gives 0: a number is not taken as an index, it is just
    // another unknown name.
    for (const Case& c : {Case{"trigger", 2}, Case{"BANKS", 3}, Case{"Unknown", 0}, Case{"", 0}, Case{"3", 0}})
    {
        SCOPED_TRACE(c.text);
        Rig rig;
        ZeXMLElement element(ZeString("MultiParameter0"));
        SetText(element, "Mode", c.text);
        SetText(element, "ValueMode", "nonsense");
        // A lower-case name with a number in it still finds its entry, 9, the same index that the
        // round trip test stores.
        SetText(element, "GUIPanelType", "display 2");
        Load(rig.Multi(0), element);
        EXPECT_EQ(rig.Multi(0).Mode, c.mode);
        EXPECT_EQ(rig.Multi(0).ValueMode, 0);
        EXPECT_EQ(rig.Multi(0).GUIPanelType, 9);
    }
}

// Covers both directions: indexes that are out of range in memory when saving, and numbers that
// are out of range in the tree when loading.
TEST(ZeMultiParameterStoreTest, DamagedValuesAreClampedAndAnOutOfTableIndexSavesAsAName)
{
    Rig rig;
    ZeMultiParameter& m = rig.Multi(0);
    // Indexes outside their tables are clamped before saving: the tree always loads back the same.
    m.Mode = 9;
    m.ValueMode = -3;
    m.GUIEditorMode = 40;
    m.GUIPanelType = 19;
    std::unique_ptr<ZeXMLElement> elementptr = Save(m);
    ZeXMLElement& element = *elementptr;
    // Mode 9 is saved as the name "Meter" and ValueMode -3 as "Percents", the entry with index 0.
    // So the tree holds names that the load can find again.
    EXPECT_EQ(Attribute(element, "Mode"), ZeString("Meter"));
    EXPECT_EQ(Attribute(element, "ValueMode"), ZeString("Percents"));
    EXPECT_EQ(Attribute(element, "GUIEditorMode2"), ZeString("Order big"));
    // The panel type is written here although a default multiparameter has no such key, so "None"
    // is an explicit choice and not the same as a missing key.
    EXPECT_EQ(Attribute(element, "GUIPanelType"), ZeString("None"));
    Rig other;
    Load(other.Multi(0), element);
    std::unique_ptr<ZeXMLElement> againptr = Save(other.Multi(0));
    ZeXMLElement& again = *againptr;
    // Compares the key names and their order, not the values: what was loaded from the clamped
    // tree needs the same set of keys when it is saved again.
    EXPECT_EQ(Keys(again), Keys(element));
    // Out-of-range numbers.
    ZeXMLElement damaged(ZeString("MultiParameter0"));
    // The numbers lie outside their ranges on either side. Value 1.5 loads as 1, SwitchTime -4 as
    // 0, StepCount 5000 as 1000, and BankCount 100000 as the number of bank values that a link
    // holds.
    damaged.SetAttribute(ZeHashedString(ZeString("Value")), ZeVariant(1.5));
    damaged.SetAttribute(ZeHashedString(ZeString("SwitchTime")), ZeVariant(-4.0));
    damaged.SetAttribute(ZeHashedString(ZeString("StepCount")), ZeVariant(5000));
    damaged.SetAttribute(ZeHashedString(ZeString("BankCount")), ZeVariant(100000));
    // The bank count belongs to the Banks mode, so the element names that mode as well.
    SetText(damaged, "Mode", "Banks");
    SetText(damaged, "Speed", "abc");
    // Loads into the second multiparameter, so that nothing from the load above can influence the
    // result.
    Load(other.Multi(1), damaged);
    EXPECT_EQ(other.Multi(1).GetValue(), 1.0);
    EXPECT_EQ(other.Multi(1).SwitchTime.GetValue(), 0.0);
    EXPECT_EQ(other.Multi(1).StepCount.GetValue(), 1000);
    EXPECT_EQ(other.Multi(1).BankCount, ZeMultiParameterLink::kBankValues);
    // The text "abc" is no number. The test asks only for a finite result and leaves the exact
    // value open.
    EXPECT_TRUE(std::isfinite(other.Multi(1).Speed.GetValue()));
}

// Some settings have a meaning in certain modes only. Saving in another mode leaves out their
// keys, and for the randomizer it also resets the member, so a save can change the object it
// stores.
TEST(ZeMultiParameterStoreTest, ModeDependentKeysAreClearedOutsideTheirModes)
{
    Rig rig;
    ZeMultiParameter& m = rig.Multi(0);
    m.Mode = ZeMultiParameter::kSwitch;
    m.Randomizer = true;
    m.BankCount = 6;
    m.ResizeBankNames();
    // The name exists in memory, yet in Switch mode no key may be written for it.
    m.BankName[3] = ZeString("x");
    std::unique_ptr<ZeXMLElement> elementptr = Save(m);
    ZeXMLElement& element = *elementptr;
    EXPECT_FALSE(m.Randomizer) << "saving a Switch clears the randomizer in memory";
    EXPECT_EQ(Attribute(element, "BankName3"), ZeString("<none>"));
    // The same object goes back to Banks, and now its count has to be stored.
    m.Mode = ZeMultiParameter::kBanks;
    m.BankCount = 3;
    m.ResizeBankNames();
    std::unique_ptr<ZeXMLElement> banksptr = Save(m);
    ZeXMLElement& banks = *banksptr;
    EXPECT_EQ(Attribute(banks, "BankCount"), ZeString("3"));
    // Set once for all four cases. The first two write no key and the last two still expect 1, so
    // a save that leaves the key out must not reset the tab in memory.
    m.GUISelectedTab = 1;
    // The selected tab is stored when the group names at least two parts separated by "#". A
    // leading "#" adds none: "#A" behaves like "A", and "#A#B" like "A#B".
    const struct
    {
        const char* group;
        const char* stored;
    } tabs[] = {{"#A", "<none>"}, {"A", "<none>"}, {"A#B", "1"}, {"#A#B", "1"}};
    for (const auto& t : tabs)
    {
        m.Group = ZeString::FromUTF8(t.group);
        // The saved element is a temporary that lives until the end of this statement; Attribute
        // returns its text by value, so the comparison doesn't depend on the element.
        EXPECT_EQ(Attribute(*Save(m), "GUISelectedTab"), ZeString::FromUTF8(t.stored)) << t.group;
    }
}

// Beyond the stored texts, this checks that the loaded multiparameter works with them, both from
// value to text and from text to value.
TEST(ZeMultiParameterStoreTest, TheExpressionValueModeComesBackWithItsTemplate)
{
    Rig rig;
    ZeMultiParameter& m = rig.Multi(0);
    m.ValueMode = ZeMultiParameter::kExpressionValueMode;
    // The part in braces is an expression of x followed by the number of decimals. For 0.25 it
    // gives 25.0, and the text around the braces stays as it is: "Gain 25.0 %".
    m.VMExpression = ZeString("Gain {x*100;1} %");
    m.VMExpressionToValue = ZeString("x/100");
    std::unique_ptr<ZeXMLElement> element = Save(m);
    EXPECT_EQ(Attribute(*element, "VMExpression"), ZeString("Gain {x*100;1} %"));
    EXPECT_EQ(Attribute(*element, "VMExpressionToValue"), ZeString("x/100"));
    ZeMultiParameter& loaded = rig.Multi(1);
    Load(loaded, *element);
    EXPECT_EQ(loaded.GetValueText(0.25), ZeString("Gain 25.0 %"));
    // The second expression does the way back: 40 / 100 = 0.4.
    EXPECT_DOUBLE_EQ(loaded.GetValueFromText(ZeString("40")), 0.4);
}

// Loads three blocks one after the other into the same link: the current form, the older one of
// floats, and one that is too short. The reuse matters, since each load has to replace what the
// previous one left behind.
TEST(ZeMultiParameterStoreTest, BankValuesRoundTripAndOlderFloatBlocksLoad)
{
    Rig rig;
    ZeMultiParameter& m = rig.Multi(0);
    m.Mode = ZeMultiParameter::kBanks;
    // AddLink returns the general link type. The links of a multiparameter are
    // ZeMultiParameterLink objects, and the bank values are members of that type.
    ZeMultiParameterLink& link = static_cast<ZeMultiParameterLink&>(*m.AddLink(rig.Target(0)));
    link.m_bankValues[0] = 0.1;
    link.m_bankValues[3] = 0.9;
    // Switched off so that the round trip shows it is stored; the older block below then has to
    // bring it back to on.
    link.m_interpolate = false;
    ZeXMLElement element(ZeString("L"));
    ZeStoreContext saving{ZeStoreContext::kSaving, &element};
    link.Store(saving);
    // The bank values have a store of their own, which writes into the same element as the link's
    // Store and is given the multiparameter too.
    link.StoreBanks(saving, m);
    // A link that stands alone and belongs to no multiparameter; StoreBanks gets the
    // multiparameter as an argument instead.
    ZeMultiParameterLink loaded(rig.plugin);
    ZeStoreContext loading{0, &element};
    loaded.StoreBanks(loading, m);
    EXPECT_EQ(loaded.m_bankValues[0], 0.1);
    EXPECT_EQ(loaded.m_bankValues[3], 0.9);
    EXPECT_FALSE(loaded.m_interpolate);
    // Before "ExtRes": 32-bit floats, clamped into 0..1.
    ZeXMLElement older(ZeString("L"));
    // 2.0 has to load as 1 and -1.0 as 0. The element has no "ExtRes" key, which is what marks the
    // numbers as 32-bit floats.
    const float floats[4] = {0.25f, 2.0f, -1.0f, 0.5f};
    older.SetBuffer(floats, sizeof(floats), false);
    ZeStoreContext olderLoading{0, &older};
    loaded.StoreBanks(olderLoading, m);
    EXPECT_EQ(loaded.m_bankValues[0], 0.25);
    EXPECT_EQ(loaded.m_bankValues[1], 1.0);
    EXPECT_EQ(loaded.m_bankValues[2], 0.0);
    // The load before this one had set it to false, so a missing key is read as true and doesn't
    // leave the old setting.
    EXPECT_TRUE(loaded.m_interpolate);
    // A short block fills what it holds.
    ZeXMLElement shortBlock(ZeString("L"));
    // Marks the block as doubles, so its 8 bytes are read as one value and not as two floats.
    shortBlock.SetAttribute(ZeHashedString(ZeString("ExtRes")), ZeVariant(true));
    const double one = 0.75;
    shortBlock.SetBuffer(&one, sizeof(one), false);
    ZeStoreContext shortLoading{0, &shortBlock};
    loaded.StoreBanks(shortLoading, m);
    EXPECT_EQ(loaded.m_bankValues[0], 0.75);
    // Index 1 held 1.0 after the load before this one. It is 0.5 now, so the places a short block
    // doesn't reach are filled with 0.5 and don't keep their old values.
    EXPECT_EQ(loaded.m_bankValues[1], 0.5);
}

// Follows one used multiparameter through the whole plug-in state and checks that a load replaces
// the multiparameters of the receiving plug-in instead of adding to them.
TEST(ZeMultiParameterStoreTest, ThePluginStateKeepsTheUsedMultiParametersWithTheirLinks)
{
    Rig rig;
    // The second multiparameter is used, so that the element's name has to carry its index, with a
    // gap where the unused first one would be.
    ZeMultiParameter& m = rig.Multi(1);
    m.Name = ZeString("Tone");
    ZeParameterLink* link = m.AddLink(rig.Target(2));
    link->m_value.SetValue(0.25);
    m.Value.SetValue(0.8);
    std::unique_ptr<ZeXMLElement> stateptr = SaveState(*rig.plugin);
    ZeXMLElement& state = *stateptr;
    ZeXMLElement* list = state.FindSubItem(ZeString("MultiParameters"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->FindSubItem(ZeString("MultiParameter0")), nullptr) << "unused ones are not stored";
    ZeXMLElement* one = list->FindSubItem(ZeString("MultiParameter1"));
    ASSERT_NE(one, nullptr);
    EXPECT_NE(one->FindSubItem(ZeString("Parameter")), nullptr);

    Rig other;
    // Content that the state knows nothing of; the load has to remove both the name and the link.
    other.Multi(0).Name = ZeString("Stale");
    other.Multi(0).AddLink(other.Target(0));
    LoadState(*other.plugin, state);
    EXPECT_TRUE(other.Multi(0).Name.IsEmpty()) << "a multiparameter without element is reset";
    EXPECT_EQ(other.Multi(0).GetLinkCount(), 0);
    // Stops the test here if the link is missing, because the lines below dereference it.
    ASSERT_EQ(other.Multi(1).GetLinkCount(), 1);
    EXPECT_EQ(other.Multi(1).Name, ZeString("Tone"));
    EXPECT_EQ(other.Multi(1).GetLink(0)->GetTargetIndex(), other.Target(2));
    EXPECT_EQ(other.Multi(1).GetLink(0)->m_value.GetValue(), 0.25);
    // The link's range runs from 0.25 up to 1, so a value of 0.8 sets the target to 0.25 + 0.8 *
    // 0.75 = 0.85. The target was never set in this plug-in, so the number can come only from the
    // load.
    EXPECT_NEAR(other.plugin->extras[2]->GetValue(), 0.25 + 0.8 * 0.75, 1e-12) << "the loaded value is applied";
}

// Links store their target by name. The test replaces the saved name with an older one and checks
// that the load finds the same parameter and then carries its current identifier, so that the next
// save would write the current name.
TEST(ZeMultiParameterStoreTest, ALoadedLinkTakesTheCurrentIdOfItsLegacyTargetName)
{
    Rig rig;
    ZeMultiParameter& m = rig.Multi(1);
    // A multiparameter can drive another one's value; this gives a target that has an older name
    // as well.
    m.AddLink(rig.plugin->FindParameterObject(&rig.Multi(0).Value));
    std::unique_ptr<ZeXMLElement> state = SaveState(*rig.plugin);
    ZeXMLElement* link = state->FindSubItem(ZeString("MultiParameters"))
                             ->FindSubItem(ZeString("MultiParameter1"))
                             ->FindSubItem(ZeString("Parameter"));
    ASSERT_NE(link, nullptr);
    // The older name of the first multiparameter's value.
    const ZeString legacy("MultiParameter 1");
    link->SetAttribute(ZeHashedString("ParameterName"), ZeVariant(legacy));

    Rig other;
    LoadState(*other.plugin, *state);
    ASSERT_EQ(other.Multi(1).GetLinkCount(), 1);
    ZeParameterLink& loaded = *other.Multi(1).GetLink(0);
    ASSERT_EQ(loaded.GetTargetIndex(), other.plugin->FindParameterObject(&other.Multi(0).Value));
    EXPECT_EQ(loaded.GetTargetName(), other.plugin->GetParameterID(loaded.GetTargetIndex()))
        << "the list's load renames what it had to translate";
    // The switch is static and shared by all links, so the list's load has to turn it off again
    // when it ends; otherwise the link created below would be renamed too.
    EXPECT_FALSE(ZeParameterLink::RenamesTargets()) << "only while the list loads";

    // Outside the list's load a link keeps the name it was given.
    ZeParameterLink plain(other.plugin);
    plain.SetTargetName(legacy);
    plain.ResolveTarget();
    // Resolving finds the same parameter by its older name, but leaves the text alone: translating
    // a name and renaming the link are separate steps.
    EXPECT_EQ(plain.GetTargetName(), legacy);
    EXPECT_EQ(plain.GetTargetIndex(), loaded.GetTargetIndex());
}

// Saves one multiparameter as a preset and loads it into another one of the same plug-in. The
// preset element carries the name and the note itself, and the settings lie in its Data child.
TEST(ZeMultiParameterStoreTest, APresetHoldsTheWholeMultiParameterInData)
{
    Rig rig;
    ZeMultiParameter& m = rig.Multi(0);
    m.Name = ZeString("Wide");
    m.Info = ZeString("Stereo width");
    m.AddLink(rig.Target(1));
    m.Value.SetValue(0.3);
    ZeXMLElement preset(ZeString("Preset"));
    // The name dialog takes the proposed name and note.
    const ZePresetNameDialog previous = ZePresetObject::SetNameDialog(
        [](ZeControl*, const ZeString&, ZeString&, const ZeString&, ZeString&) { return true; });
    ASSERT_TRUE(m.SavePreset(preset));
    ZePresetObject::SetNameDialog(previous);
    EXPECT_EQ(preset.GetAttributeString(ZeHashedString(ZeString("name")), ZeString()), ZeString("Wide"));
    EXPECT_EQ(preset.GetAttributeString(ZeHashedString(ZeString("info")), ZeString()), ZeString("Stereo width"));
    ASSERT_NE(preset.FindSubItem(ZeString("Data")), nullptr);
    ZeMultiParameter& n = rig.Multi(2);
    // Brings the names up to date before the counter is read, so that the one notification
    // expected below belongs to the load and not to the name set above.
    rig.plugin->ActualiseParameterNames(false);
    const int32_t told = rig.host.adapter.namesChanged;
    ASSERT_TRUE(n.LoadPreset(preset));
    EXPECT_EQ(n.Name, ZeString("Wide"));
    EXPECT_EQ(rig.host.adapter.namesChanged, told + 1) << "the host hears of the loaded name";
    EXPECT_EQ(n.GetLinkCount(), 1);
    // The new link covers the full range 0 to 1, so the loaded value 0.3 reaches the target
    // unchanged.
    EXPECT_NEAR(rig.plugin->extras[1]->GetValue(), 0.3, 1e-12);
    ZeXMLElement empty(ZeString("Preset"));
    // The missing Data child is reported by an exception before a setting is touched, so the
    // multiparameter keeps the name it had.
    EXPECT_THROW(n.LoadPreset(empty), ZeException);
    EXPECT_EQ(n.Name, ZeString("Wide")) << "a preset without data changes nothing";
}

// Covers the preset manager that belongs to a multiparameter, a save whose name dialog is
// cancelled, and the current preset, which is stored together with the settings.
TEST(ZeMultiParameterStoreTest, TheMultiParameterPresetsAreItsOwnAndACancelledNameStoresNothing)
{
    Rig rig;
    ZeMultiParameter& m = rig.Multi(0);
    m.Name = ZeString("Wide");
    ZePresetManager& presets = m.GetPresets();
    // The addresses are compared, so a manager created anew on each call would fail here.
    EXPECT_EQ(&presets, &m.GetPresets()) << "made once";
    // The presets are filed under the plug-in's name with "MultiParameter" appended, which keeps
    // them apart from those of other plug-ins.
    ZeString word = rig.plugin->GetName();
    word.Append(ZeString("MultiParameter"));
    EXPECT_EQ(presets.GetPresetName(), word);
    // The manager works on the multiparameter's own member and not on a copy, so a preset chosen
    // there is what Store saves.
    EXPECT_EQ(&presets.GetCurrentPreset(), &m.CurrentPreset);
    // Returning false stands for a cancelled dialog: SavePreset then returns false and adds no
    // Data child.
    const ZePresetNameDialog previous = ZePresetObject::SetNameDialog(
        [](ZeControl*, const ZeString&, ZeString&, const ZeString&, ZeString&) { return false; });
    ZeXMLElement preset(ZeString("Preset"));
    EXPECT_FALSE(m.SavePreset(preset));
    ZePresetObject::SetNameDialog(previous);
    EXPECT_EQ(preset.FindSubItem(ZeString("Data")), nullptr);
    // The current preset is kept with the multiparameter.
    m.CurrentPreset.id = ZeString("Pads~Wide");
    ZeXMLElement element(ZeString("MultiParameter0"));
    ZeStoreContext saving{ZeStoreContext::kSaving, &element};
    m.Store(saving);
    ZeMultiParameter& n = rig.Multi(1);
    ZeStoreContext loading{0, &element};
    n.Store(loading);
    EXPECT_EQ(n.CurrentPreset.id, ZeString("Pads~Wide"));
    EXPECT_EQ(n.CurrentPreset.name, ZeString("Wide"));
}

namespace
{
/// A gain plug-in whose presets hold only its multiparameters' values.
class ValuePresetPlugin : public ZeGainTestPlugin
{
public:
    // Turns the flag on in the constructor, before a host or Setup sees the plug-in.
    ValuePresetPlugin()
        : ZeGainTestPlugin(3, 3)
    {
        m_multiParameterPresets = true;
    }
};

// Goes through StorePresetContent, where the flag decides between the value block and the whole
// state; SaveState calls Store and gets the whole state either way.
std::unique_ptr<ZeXMLElement> SavePreset(ZeAudioPlugin& plugin)
{
    auto root = std::make_unique<ZeXMLElement>(ZeString("Preset"));
    ZeStoreContext context{ZeStoreContext::kSaving, root.get()};
    plugin.StorePresetContent(context);
    return root;
}
} // namespace

// Reads the saved block byte by byte, changes it and loads it again. The block is a plain row of
// doubles, one for each multiparameter in the order of their indexes.
TEST(ZeMultiParameterStoreTest, TheValueBlockRoundTripsAndClampsItsValues)
{
    auto* plugin = new ValuePresetPlugin();
    ZeTestHost host(plugin);
    plugin->Setup();
    ZePluginModulation(*plugin).GetMultiParameter(0)->Value.SetValue(0.2);
    ZePluginModulation(*plugin).GetMultiParameter(1)->Value.SetValue(0.9);
    ZePluginModulation(*plugin).GetMultiParameter(0)->ResetTransitionState();
    ZePluginModulation(*plugin).GetMultiParameter(1)->ResetTransitionState();
    std::unique_ptr<ZeXMLElement> presetptr = SavePreset(*plugin);
    ZeXMLElement& preset = *presetptr;
    ZeXMLElement* mp = preset.FindSubItem(ZeString("MP"));
    ASSERT_NE(mp, nullptr);
    // Three multiparameters make 3 * 8 = 24 bytes, and the check below asks for exactly that size.
    double block[3] = {};
    ASSERT_EQ(mp->GetBuffer(block, sizeof(block), true, 0), static_cast<int64_t>(sizeof(block)));
    EXPECT_EQ(block[0], 0.2);
    EXPECT_EQ(block[1], 0.9);
    // 1.5 loads as 1; a Trigger randomizer keeps its value.
    block[0] = 1.5;
    mp->SetBuffer(block, sizeof(block), true);
    // The block still holds 0.9 for this multiparameter. Its value is set to 0.1 before the load,
    // so a result of 0.1 shows that the stored number was skipped.
    ZePluginModulation(*plugin).GetMultiParameter(1)->Mode = ZeMultiParameter::kTrigger;
    ZePluginModulation(*plugin).GetMultiParameter(1)->Randomizer = true;
    ZePluginModulation(*plugin).GetMultiParameter(1)->Value.SetValue(0.1);
    ZeStoreContext loading{0, &preset};
    plugin->StorePresetContent(loading);
    EXPECT_EQ(ZePluginModulation(*plugin).GetMultiParameter(0)->GetValue(), 1.0);
    EXPECT_EQ(ZePluginModulation(*plugin).GetMultiParameter(1)->GetValue(), 0.1);
}

// Runs the same steps with and without a main gain parameter, so the second result shows that the
// gain belongs to the preset only when the plug-in has named it.
TEST(ZeMultiParameterStoreTest, TheValuePresetCarriesAnInstrumentsMainGain)
{
    for (bool withMainGain : {false, true})
    {
        SCOPED_TRACE(withMainGain ? "main gain" : "no main gain");
        auto* plugin = new ValuePresetPlugin();
        ZeTestHost host(plugin);
        plugin->Setup();
        if (withMainGain)
            plugin->SetMainGainParameter(&plugin->gain);
        plugin->gain.SetValue(-6.0);
        std::unique_ptr<ZeXMLElement> preset = SavePreset(*plugin);
        // Moves the gain away after the save. With a main gain the load brings -6 back; without
        // one -1 stays.
        plugin->gain.SetValue(-1.0);
        ZeStoreContext loading{0, preset.get()};
        plugin->StorePresetContent(loading);
        EXPECT_NEAR(plugin->gain.GetValue(), withMainGain ? -6.0 : -1.0, 1e-9);
    }
}

// The size of the block is checked before the first value is applied, so a refused preset leaves
// no half-loaded state. The test compares the whole state from before and after the attempt.
TEST(ZeMultiParameterStoreTest, AShortValueBlockIsRefusedBeforeAnythingLoads)
{
    auto* plugin = new ValuePresetPlugin();
    ZeTestHost host(plugin);
    plugin->Setup();
    std::unique_ptr<ZeXMLElement> presetptr = SavePreset(*plugin);
    ZeXMLElement& preset = *presetptr;
    // A block written by a version with two multiparameters.
    const double two[2] = {0.7, 0.7};
    preset.FindSubItem(ZeString("MP"))->SetBuffer(two, sizeof(two), true);
    ZePluginModulation(*plugin).GetMultiParameter(0)->Value.SetValue(0.4);
    plugin->gain.SetValue(-6.0);
    // Taken after the edits above, so the value 0.4 and the gain of -6 are part of what must
    // survive.
    std::unique_ptr<ZeXMLElement> beforeptr = SaveState(*plugin);
    ZeXMLElement& before = *beforeptr;
    ZeStoreContext loading{0, &preset};
    // Written as try and catch because the message is checked as well as the type of the
    // exception.
    try
    {
        plugin->StorePresetContent(loading);
        FAIL() << "a short block must be refused";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage(), ZeString("Value doesn't have correct format."));
    }
    EXPECT_EQ(ZePluginModulation(*plugin).GetMultiParameter(0)->GetValue(), 0.4);
    std::unique_ptr<ZeXMLElement> afterptr = SaveState(*plugin);
    ZeXMLElement& after = *afterptr;
    EXPECT_EQ(before.SaveToString(), after.SaveToString()) << "nothing of the plug-in was loaded";
    // A longer block loads its first values.
    const double four[4] = {0.1, 0.2, 0.3, 0.4};
    preset.FindSubItem(ZeString("MP"))->SetBuffer(four, sizeof(four), true);
    plugin->StorePresetContent(loading);
    EXPECT_EQ(ZePluginModulation(*plugin).GetMultiParameter(2)->GetValue(), 0.3);
}

// A plug-in class that keeps only its multiparameters in its presets stores them as the value block
// through the program's own preset road (save and LoadPreset), and each value loaded is announced
// as an edit: through its change request, so that the host hears it. Without the flag the preset is
// the whole state.
TEST(ZeMultiParameterStoreTest, AMultiParameterPresetPlugInLoadsItsPresetsThroughTheValueBlock)
{
    for (bool valuePresets : {false, true})
    {
        SCOPED_TRACE(valuePresets ? "multiparameter presets" : "whole-state presets");
        auto* plugin = new ZeGainTestPlugin(3, 3);
        // The flag is set before the host and Setup, as ValuePresetPlugin does it in its
        // constructor.
        plugin->SetMultiParameterPresets(valuePresets);
        ZeTestHost host(plugin);
        plugin->Setup();
        ZeMultiParameter& m = *ZePluginModulation(*plugin).GetMultiParameter(0);
        m.Name = ZeString("Drive");
        // A value that drives a timed target takes its changes through its change request.
        m.LinkParameter(plugin->FindParameterObject(plugin->extras[1]), 0.0, 1.0);
        // Brings the Immediate flag up to date after the new link. The check below makes sure that
        // the value really takes the way through its change request, without which the count of
        // requests would prove nothing.
        m.UpdateImmediate();
        ASSERT_FALSE(m.Value.HasFlag(ZeParameterFlag::Immediate));
        m.Value.SetValue(0.3);
        m.ResetTransitionState();
        // This parameter is not linked to the multiparameter, so it can change back only if the
        // preset stores it itself.
        plugin->extras[0]->SetValue(0.6);
        ZeXMLElement preset(ZeString("Preset"));
        plugin->SavePresetContent(preset);
        EXPECT_EQ(preset.FindSubItem(ZeString("MP")) != nullptr, valuePresets);

        // Value and parameter are moved away after the save, so that the load has something to
        // restore.
        m.Value.SetValue(0.9);
        m.ResetTransitionState();
        plugin->extras[0]->SetValue(0.1);
        int32_t requests = 0;
        // Serves as the handler's owner, so that the handler can be removed by it. The handler
        // refers to the local counter, so it is removed before both go out of scope at the end of
        // the loop's body.
        ZeEventReceiver watcher;
        m.Value.OnChangeRequest.AddHandler(&watcher, [&requests](ZeParameterEventArgs&) { ++requests; });
        plugin->LoadPreset(preset);
        EXPECT_NEAR(m.GetValue(), 0.3, 1e-12);
        // The value block leaves the plain parameters as they are; the whole state brings them back.
        EXPECT_NEAR(plugin->extras[0]->GetValue(), valuePresets ? 0.1 : 0.6, 1e-12);
        if (valuePresets)
        {
            // At least one request is asked for, not an exact number. For the whole state nothing
            // is claimed about requests.
            EXPECT_GE(requests, 1) << "the loaded value goes through its change request";
        }
        m.Value.OnChangeRequest.RemoveHandlersOf(&watcher);
    }
}

// A plug-in that stores value blocks still has to read presets that hold the whole state. Without
// an "MP" child StorePresetContent loads the tree as a state, so the name and the plain parameter,
// which no value block holds, come back.
TEST(ZeMultiParameterStoreTest, APresetWithoutValueBlockLoadsThroughTheWholeState)
{
    auto* plugin = new ValuePresetPlugin();
    ZeTestHost host(plugin);
    plugin->Setup();
    ZePluginModulation(*plugin).GetMultiParameter(0)->Name = ZeString("Named");
    plugin->extras[0]->SetValue(0.6);
    std::unique_ptr<ZeXMLElement> wholeptr = SaveState(*plugin);
    ZeXMLElement& whole = *wholeptr;
    // Clears what the state holds, so that both results below can come only from the load.
    ZePluginModulation(*plugin).GetMultiParameter(0)->Name = ZeString();
    plugin->extras[0]->SetValue(0.0);
    ZeStoreContext loading{0, &whole};
    plugin->StorePresetContent(loading);
    EXPECT_EQ(ZePluginModulation(*plugin).GetMultiParameter(0)->Name, ZeString("Named"));
    EXPECT_EQ(plugin->extras[0]->GetValue(), 0.6);
}

// A cycle through a multiparameter is broken when the state loads: the multiparameter's links that
// lead back to it go off (they stay in the list), and what the plug-in saves after its blocks loads
// and saves to the same tree. A cycle of modulators alone stays as it is.
TEST(ZeMultiParameterStoreTest, ALoadBreaksTheCyclesThroughAMultiParameterAsASecondSaveKeepsThem)
{
    Rig rig;
    ZeAudioPlugin& plugin = *rig.plugin;
    plugin.CreateModulators(2);
    ZeLFO& lfo = *ZePluginModulation(plugin).GetModulator(0);
    ZeLFO& second = *ZePluginModulation(plugin).GetModulator(1);
    // The modulator moves "Drive", which drives the modulator's frequency, with a transition.
    ZeMultiParameter& drive = rig.Multi(0);
    drive.Name = ZeString("Drive");
    drive.Speed.SetValue(0.5);
    // These two links close the cycle: Drive moves the modulator's frequency and the modulator
    // moves Drive's value. Both get the range 0.25 to 0.75.
    for (ZeParameterLink* link : {drive.AddLink(plugin.FindParameterObject(&lfo.Frequency)),
                                  lfo.AddLink(plugin.FindParameterObject(&drive.Value))})
    {
        link->m_value.SetValue(0.25);
        link->m_maxValue.SetValue(0.75);
    }
    // A second link that leads to no cycle. It has to stay on, which shows that links are switched
    // off one by one and not for the whole multiparameter.
    drive.AddLink(rig.Target(0));
    lfo.Enabled.SetOn(true);
    // "Tone" drives itself (to a fifth of its value and 0.1 more, so that each push moves it) and a
    // parameter.
    ZeMultiParameter& tone = rig.Multi(1);
    tone.Name = ZeString("Tone");
    // The range 0.1 to 0.3 turns a value v into 0.1 + 0.2 * v: 0.5 becomes 0.2, and that becomes
    // 0.14. Left on, the link would keep changing the value and two saves could differ.
    ZeParameterLink* self = tone.AddLink(plugin.FindParameterObject(&tone.Value));
    self->m_value.SetValue(0.1);
    self->m_maxValue.SetValue(0.3);
    tone.AddLink(rig.Target(1));
    // The second modulator moves its own frequency.
    second.AddLink(plugin.FindParameterObject(&second.Frequency));
    second.Enabled.SetOn(true);
    // Makes sure that both targets were found; with an unresolved link there would be no cycle to
    // break.
    ASSERT_TRUE(drive.GetLink(0)->GetTargetIndex() >= 0 && lfo.GetLink(0)->GetTargetIndex() >= 0);

    const auto save = [&](ZeXMLElement& tree)
    {
        ZeMemoryStream chunk;
        rig.host.adapter.SaveState(chunk);
        // Writing leaves the position at the end of the stream, so it goes back to the beginning
        // before the tree is read.
        chunk.Seek(0, ZeSeekOrigin::Begin);
        tree.LoadFromStream(chunk);
    };
    const auto load = [&](ZeXMLElement& tree)
    {
        ZeMemoryStream chunk;
        tree.SaveToStream(chunk, true);
        EXPECT_TRUE(rig.host.adapter.LoadState(chunk.GetData(), chunk.GetSize()));
    };
    ZeXMLElement state;
    // This first tree still has the cycle's links switched on, as building the cycle does not
    // break it; the load that follows does.
    save(state);
    load(state);
    EXPECT_FALSE(rig.Multi(0).GetLink(0)->m_enabled) << "Drive's link to the modulator's frequency";
    EXPECT_TRUE(rig.Multi(0).GetLink(1)->m_enabled);
    EXPECT_TRUE(ZePluginModulation(plugin).GetModulator(0)->GetLink(0)->m_enabled)
        << "the modulator keeps moving Drive";
    EXPECT_FALSE(rig.Multi(1).GetLink(0)->m_enabled) << "Tone's link to itself";
    EXPECT_TRUE(rig.Multi(1).GetLink(1)->m_enabled);
    EXPECT_TRUE(ZePluginModulation(plugin).GetModulator(1)->GetLink(0)->m_enabled) << "a cycle of modulators alone";

    // Blocks as a host runs them, the GUI side's queue running between them.
    for (int32_t block = 0; block < 2; ++block)
    {
        ZeGlobalEventQueue().Run();
        rig.host.Process(64);
    }
    ZeXMLElement first;
    save(first);
    load(first);
    ZeXMLElement again;
    save(again);
    // Compare returns 0 for equal trees. The saved state, loaded and saved again, has to be the
    // same, including the links that were switched off.
    EXPECT_EQ(first.Compare(again), 0);
    EXPECT_FALSE(rig.Multi(0).GetLink(0)->m_enabled);
}

// The modulators' targets load after the multiparameters' links, and the loaded multiparameter
// values are pushed only once both are in place: a multiparameter that drives the upper end of a
// modulator's link range sets it, whatever upper end the state stored for the link. The controls
// made for the multiparameters then show what loaded.
TEST(ZeMultiParameterStoreTest, AMultiParameterSetsTheModulatorLinkRangeItDrivesWhenTheStateLoads)
{
    Rig rig;
    ZeAudioPlugin& plugin = *rig.plugin;
    plugin.CreateModulators(1);
    ZeLFO& lfo = *ZePluginModulation(plugin).GetModulator(0);
    lfo.ParameterRangesEnabled = true;
    // The reset follows the change of ParameterRangesEnabled; after it the modulator has the
    // parameters for its links' ranges, which the next line requires.
    ZeAudioPlugin::Reset(plugin, false);
    ASSERT_NE(lfo.GetLinkParameters(), nullptr);
    ZeParameterLink* moved = lfo.AddLink(rig.Target(0));
    lfo.Enabled.SetOn(true);
    // Entry 0 belongs to the modulator's first link, and its parameter 1 is the upper end of that
    // link's range. As a parameter of the plug-in it has an index, so a multiparameter can drive
    // it.
    const int32_t upperEnd = plugin.FindParameterObject(&(*lfo.GetLinkParameters())[0].parameters[1]);
    ASSERT_GE(upperEnd, 0);
    ZeMultiParameter& multi = rig.Multi(0);
    multi.Name = ZeString("Depth");
    multi.AddLink(upperEnd);
    multi.Value.SetValue(0.4);
    multi.ApplyValue(false, true);
    const double driven = moved->m_maxValue.GetValue();
    // Keeps the driven number clearly apart from the 0.95 that is written into the tree below;
    // otherwise the final check could not tell them apart.
    ASSERT_LT(driven, 0.9);

    std::unique_ptr<ZeXMLElement> state = SaveState(plugin);
    ZeXMLElement* stored =
        state->FindSubItem(ZeString("LFOs"))->FindSubItem(ZeString("LFO0"))->FindSubItem(ZeString("Parameter"));
    ASSERT_NE(stored, nullptr);
    // Puts an upper end into the tree that contradicts the multiparameter's value. If the values
    // were pushed before the modulators' targets are loaded, this number would remain.
    stored->SetAttribute(ZeHashedString("MaxValue"), ZeVariant(0.95));
    // The live upper end gets a third number, so the expected one can't simply be left over from
    // before the load.
    moved->m_maxValue.SetValue(0.1);
    int32_t shown = 0;
    ZeEventReceiver watcher;
    plugin.OnMultiParameterControls.AddHandler(&watcher, [&shown](ZePluginEventArgs&) { ++shown; });
    LoadState(plugin, *state);
    plugin.OnMultiParameterControls.RemoveHandlersOf(&watcher);
    EXPECT_GE(shown, 1) << "the multiparameters' controls show what loaded";
    ASSERT_EQ(lfo.GetLinkCount(), 1);
    EXPECT_EQ(lfo.GetLink(0)->GetTargetIndex(), rig.Target(0)) << "the target list read after the host list";
    // Neither the stored 0.95 nor the 0.1 from before the load, but the number that the
    // multiparameter's 0.4 stands for.
    EXPECT_NEAR(lfo.GetLink(0)->m_maxValue.GetValue(), driven, 1e-9);
    ASSERT_EQ(rig.Multi(0).GetLinkCount(), 1);
    EXPECT_EQ(rig.Multi(0).GetLink(0)->GetTargetIndex(), upperEnd);
}

// A damaged target list of a modulator ends the modulators' target pass alone: the modulator has
// its loaded settings and none of its old links, the multiparameters still push their loaded values,
// and the steps after the modulators load as stored.
TEST(ZeMultiParameterStoreTest, ADamagedModulatorTargetListEndsOnlyTheModulatorsTargetPass)
{
    Rig rig;
    ZeAudioPlugin& plugin = *rig.plugin;
    plugin.CreateModulators(1);
    ZeLFO& lfo = *ZePluginModulation(plugin).GetModulator(0);
    lfo.AddLink(rig.Target(1));
    lfo.Frequency.SetValue(3.0);
    ZeMultiParameter& multi = rig.Multi(0);
    multi.AddLink(rig.Target(0));
    multi.Value.SetValue(0.7);
    multi.ApplyValue(false, true);
    // Remembers what the multiparameter's 0.7 makes of its target, to compare it with the result
    // of the load.
    const double pushed = rig.plugin->extras[0]->GetValue();
    // Saved as false and set to true before the load. It is restored after the modulators, so it
    // shows whether the load went on past the damaged list.
    plugin.m_sampleAccurateEvents = false;

    std::unique_ptr<ZeXMLElement> state = SaveState(plugin);
    ZeXMLElement* link =
        state->FindSubItem(ZeString("LFOs"))->FindSubItem(ZeString("LFO0"))->FindSubItem(ZeString("Parameter"));
    ASSERT_NE(link, nullptr);
    // The shape has to be switched on, so that the link's load turns to the Shape child with the
    // damaged text.
    link->SetAttribute(ZeHashedString("ShapeEnabled"), ZeVariant(true));
    link->AddSubItem(ZeString("Shape"))->SetAttribute(ZeHashedString("ENVPRESET"), ZeVariant(ZeString("$!!")));

    // The live values are changed after the save; each expected result below therefore has to come
    // from the loaded state.
    lfo.Frequency.SetValue(1.0);
    rig.plugin->extras[0]->SetValue(0.0);
    plugin.m_sampleAccurateEvents = true;
    LoadState(plugin, *state);
    EXPECT_DOUBLE_EQ(lfo.Frequency.GetValue(), 3.0) << "the settings pass loaded";
    EXPECT_EQ(lfo.GetLinkCount(), 0) << "the old links went before the load";
    ASSERT_EQ(rig.Multi(0).GetLinkCount(), 1);
    EXPECT_NEAR(rig.plugin->extras[0]->GetValue(), pushed, 1e-9) << "the multiparameter's value reached its target";
    EXPECT_FALSE(plugin.m_sampleAccurateEvents) << "the store went on after the modulators";
}
