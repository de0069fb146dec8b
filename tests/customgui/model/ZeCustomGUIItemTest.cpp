// Tests of the custom GUI item model: stored forms of the fifteen kinds, identity and settings
// groups, presets, scaling, targets, the list entry, colour inversion and the names of enumerations.
#include "customgui/model/ZeCustomGUIItem.h"

#include "core/ZeException.h"
#include "customgui/items/ZeCustomGUI.h"
#include "customgui/model/ZeCustomGUIButtonItem.h"
#include "customgui/model/ZeCustomGUIDisplayItems.h"
#include "customgui/model/ZeCustomGUINames.h"
#include "customgui/model/ZeCustomGUIPanelItem.h"
#include "customgui/model/ZeCustomGUIUnitsItem.h"
#include "customgui/model/ZeCustomGUIValueItem.h"
#include "customgui/model/ZeCustomGUIXYPadItem.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "templates/ZeTextTransform.h"
#include "tests/customgui/model/ZeCustomGUIItemTestSupport.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace cguitest;

// GoogleTest builds a new fixture object for each test, so the scope opens before the test body
// starts and closes after the body's own items and projects are gone. A test that makes items
// needs TEST_F with this fixture to get it.
class ZeCustomGUIItemTest : public ::testing::Test
{
    DataScope m_scope;
};

namespace
{
// The caller owns the new item. The name goes to the same factory that the program's code uses, so
// an unknown kind throws a ZeException here instead of giving a null pointer.
std::unique_ptr<ZeCustomGUIItem> Make(const char* kind)
{
    return ZeCustomGUIItem::Create(ZeString::FromLatin1(kind));
}

// Loads an element built from attribute pairs into a new item of the kind.
template <class Item> std::unique_ptr<Item> LoadNew(std::initializer_list<std::pair<const char*, const char*>> keys)
{
    // The item starts with the values of its constructor. After the load, a key that was not
    // passed in holds either the store's default or, for the few keys that are kept when missing,
    // the constructor's value.
    auto item = std::make_unique<Item>();
    ZeXMLElement e;
    e.SetName(ZeString("Item"));
    // Values are handed over as text even where the setting is a number, a flag or a colour. That
    // way the conversion from text is exercised too: "0" for Enabled has to come out as false.
    for (const auto& [key, value] : keys)
        e.SetAttribute(ZeHashedString(ZeString::FromLatin1(key)), ZeVariant(ZeString::FromUTF8(value)));
    // With identity set and group 0 the whole element is read, including keys such as Pos, Size
    // and Units that presets and group copies leave alone.
    Load(*item, e, true, 0);
    return item;
}

// Stands in for the preset name dialog with a user who types "Look" and confirms. The answer goes
// back through the third parameter, and the return value says whether to go on.
bool AcceptName(ZeControl*, const ZeString&, ZeString& name, const ZeString&, ZeString&)
{
    name = ZeString("Look");
    return true;
}

// Stands in for the same dialog when the user cancels. The name is left untouched, as SavePreset
// must stop on the false result alone.
bool CancelName(ZeControl*, const ZeString&, ZeString&, const ZeString&, ZeString&)
{
    return false;
}
} // namespace

// What each kind writes when new, with and without its identity, and for each settings group alone
// (without identity, as the group copies store them).
TEST_F(ZeCustomGUIItemTest, StoredFormOfEachKindAndGroup)
{
    // One row is one call of Save. Group 0 means all groups together, and any other number selects
    // a single one. The attributes are compared as one string, so the order in which keys are
    // stored counts as well as their values; a key with an empty value still appears, as in
    // "Template=".
    struct Case
    {
        const char* kind;
        bool identity;
        int32_t group;
        const char* attributes;
        const char* subElements;
    };
    // A new item writes a key when its value differs from the store's default or when the key is
    // always written. A new Panel shows "Brightness=-0.1 Contrast=0.9" because a missing key would
    // load as 0 and 1. Changing a constructor value or a store default therefore changes these
    // rows.
    const Case cases[] = {
        {"Analyzer", true, 0, "Name= ImageID= ItemColor=7F7F7FFF Pos=0,0 Size=256,256 Type=Analyzer AnalyzerSettings=",
         "Preset PresetColorize PresetShadow"},
        {"Analyzer", false, 0, "Type=Analyzer", "Preset PresetColorize PresetShadow"},
        {"Analyzer", false, 1, "", "PresetShadow"},
        {"Button", true, 0,
         "Name= ImageID= ItemColor=7F7F7FFF Pos=0,0 Size=256,64 Type=Button ColorizeCollapsed=1 Template= Resize=1",
         "Preset PresetColorize PresetShadow PresetText PresetRect"},
        {"Button", false, 0, "Type=Button ColorizeCollapsed=1 Template= Resize=1",
         "Preset PresetColorize PresetShadow PresetText PresetRect"},
        {"Button", false, 1, "", "PresetShadow"},
        {"Button", false, 2, "ColorizeCollapsed=1", ""},
        {"Button", false, 4, "", "PresetText"},
        {"Button", false, 5, "Template= Resize=1", ""},
        {"Button", false, 9, "", "PresetRect"},
        {"Image", true, 0, "Name= ImageID= ItemColor=7F7F7FFF Pos=0,0 Size=256,256 Type=Image ColorizeCollapsed=1",
         "Preset PresetColorize PresetShadow Image Mask"},
        {"Image", false, 0, "Type=Image ColorizeCollapsed=1", "Preset PresetColorize PresetShadow Image Mask"},
        {"Image", false, 1, "", "PresetShadow"},
        {"Image", false, 2, "ColorizeCollapsed=1", ""},
        {"Knob", true, 0,
         "Name= ImageID= ItemColor=7F7F7FFF Pos=0,0 Size=256,256 Type=Knob ColorizeCollapsed=1 ShowName=1 "
         "UnitsFont=Background units UnitsInsideFont=Units in knobs UnitsInsideBgDepth=0.8 Template=",
         "Preset PresetColorize PresetShadow PresetName PresetUnits PresetUnitsInside Border0 Border1"},
        {"Knob", false, 0,
         "Type=Knob ColorizeCollapsed=1 ShowName=1 UnitsFont=Background units UnitsInsideFont=Units in knobs "
         "UnitsInsideBgDepth=0.8 Template=",
         "Preset PresetColorize PresetShadow PresetName PresetUnits PresetUnitsInside Border0 Border1"},
        {"Knob", false, 1, "", "PresetShadow"},
        {"Knob", false, 2, "ColorizeCollapsed=1", ""},
        {"Knob", false, 4, "ShowName=1", "PresetName"},
        {"Knob", false, 5, "Template=", ""},
        {"Knob", false, 6, "UnitsFont=Background units", "PresetUnits"},
        {"Knob", false, 8, "UnitsInsideFont=Units in knobs UnitsInsideBgDepth=0.8", "PresetUnitsInside"},
        {"Knob", false, 18, "", "Border0"},
        {"Knob", false, 19, "", "Border1"},
        {"Menu", true, 0,
         "Name= ImageID= ItemColor=7F7F7FFF Pos=0,0 Size=256,64 Type=Menu TextFont=Units 1 Template= "
         "ColorizeCollapsed=1 ShowArrows=1",
         "Preset PresetColorize PresetShadow PresetFont PresetMenuArrows"},
        {"Menu", false, 0, "Type=Menu TextFont=Units 1 Template= ColorizeCollapsed=1 ShowArrows=1",
         "Preset PresetColorize PresetShadow PresetFont PresetMenuArrows"},
        {"Menu", false, 1, "", "PresetShadow PresetFont"},
        {"Menu", false, 3, "", "PresetFont"},
        {"Menu", false, 4, "TextFont=Units 1", "PresetFont"},
        {"Menu", false, 5, "Template=", "PresetFont"},
        {"Menu", false, 10, "ShowArrows=1", "PresetFont PresetMenuArrows"},
        {"Meter", true, 0, "Name= ImageID= ItemColor=7F7F7FFF Pos=0,0 Size=64,256 Type=Meter",
         "Preset PresetColorize PresetShadow"},
        {"Meter", false, 0, "Type=Meter", "Preset PresetColorize PresetShadow"},
        {"Meter", false, 1, "", "PresetShadow"},
        {"Needle", true, 0,
         "Name= ImageID= ItemColor=7F7F7FFF Pos=0,0 Size=256,256 Type=Needle Center=0.500000,1.100000 "
         "Min=0.100000,0.250000 Max=0.900000,0.250000",
         "Preset PresetColorize PresetShadow"},
        {"Needle", false, 0, "Type=Needle Center=0.500000,1.100000 Min=0.100000,0.250000 Max=0.900000,0.250000",
         "Preset PresetColorize PresetShadow"},
        {"Needle", false, 1, "Center=0.500000,1.100000 Min=0.100000,0.250000 Max=0.900000,0.250000", "PresetShadow"},
        {"Needle", false, 2, "Center=0.500000,1.100000 Min=0.100000,0.250000 Max=0.900000,0.250000", ""},
        {"Order", true, 0,
         "Name= ImageID= ItemColor=7F7F7FFF Pos=0,0 Size=512,64 Type=Order ItemsText= ItemsColors= ItemsEnables= "
         "TextFont=Units 1",
         "Preset PresetColorize PresetShadow"},
        {"Order", false, 0, "Type=Order ItemsText= ItemsColors= ItemsEnables= TextFont=Units 1",
         "Preset PresetColorize PresetShadow"},
        {"Order", false, 1, "ItemsText= ItemsColors= ItemsEnables= TextFont=Units 1", "PresetShadow"},
        {"Order", false, 2, "ItemsText= ItemsColors= ItemsEnables= TextFont=Units 1", ""},
        {"Panel", true, 0,
         "Name= ImageID= ItemColor=7F7F7FFF Pos=0,0 Size=256,256 Type=Panel Brightness=-0.1 Contrast=0.9 "
         "FillCollapsed=1 Template= ColorizeCollapsed=1",
         "Preset PresetColorize PresetShadow PresetBlur PresetAdjustment PresetFill PresetBorder"},
        {"Panel", false, 0, "Type=Panel Brightness=-0.1 Contrast=0.9 FillCollapsed=1 Template= ColorizeCollapsed=1",
         "Preset PresetColorize PresetShadow PresetBlur PresetAdjustment PresetFill PresetBorder"},
        {"Panel", false, 1, "", "PresetShadow"},
        {"Panel", false, 2, "ColorizeCollapsed=1", ""},
        {"Panel", false, 5, "Template=", ""},
        {"Panel", false, 11, "", "PresetBlur"},
        {"Panel", false, 12, "FillCollapsed=1", "PresetFill"},
        {"Panel", false, 13, "Brightness=-0.1 Contrast=0.9", "PresetAdjustment"},
        {"Panel", false, 14, "", "PresetBorder"},
        {"Selector", true, 0,
         "Name= ImageID= ItemColor=7F7F7FFF Pos=0,0 Size=256,64 Type=Selector ColorizeCollapsed=1 Template= Resize=1 "
         "ValueImagesColorizeCollapsed=1",
         "Preset PresetColorize PresetShadow PresetText PresetRect ValueImagesColorize"},
        {"Selector", false, 0, "Type=Selector ColorizeCollapsed=1 Template= Resize=1",
         "Preset PresetColorize PresetShadow PresetText PresetRect"},
        {"Selector", false, 1, "", "PresetShadow"},
        {"Selector", false, 2, "ColorizeCollapsed=1", ""},
        {"Selector", false, 4, "", "PresetText"},
        {"Selector", false, 5, "Template= Resize=1", ""},
        {"Selector", false, 9, "", "PresetRect"},
        {"Slider", true, 0,
         "Name= ImageID= ItemColor=7F7F7FFF Pos=0,0 Size=48,256 Type=Slider ColorizeCollapsed=1 UnitsFont=Background "
         "units UnitsInsideFont=Units in knobs UnitsInsideBgDepth=0.8 Template= TemplateBg=",
         "Preset PresetColorize PresetShadow PresetColorizeFill PresetColorizeBg ColorizeBg PresetUnits "
         "PresetUnitsInside"},
        {"Slider", false, 0,
         "Type=Slider ColorizeCollapsed=1 UnitsFont=Background units UnitsInsideFont=Units in knobs "
         "UnitsInsideBgDepth=0.8 Template= TemplateBg=",
         "Preset PresetColorize PresetShadow PresetColorizeFill PresetColorizeBg ColorizeBg PresetUnits "
         "PresetUnitsInside"},
        {"Slider", false, 1, "", "PresetShadow"},
        {"Slider", false, 2, "ColorizeCollapsed=1", ""},
        {"Slider", false, 3, "", "PresetColorizeBg ColorizeBg"},
        {"Slider", false, 5, "Template= TemplateBg=", ""},
        {"Slider", false, 6, "UnitsFont=Background units", "PresetUnits"},
        {"Slider", false, 8, "UnitsInsideFont=Units in knobs UnitsInsideBgDepth=0.8", "PresetUnitsInside"},
        {"Slider", false, 15, "", "PresetColorizeFill"},
        {"Text", true, 0, "Name= ImageID= ItemColor=7F7F7FFF Pos=0,0 Size=256,64 Type=Text Text=",
         "Preset PresetColorize PresetShadow PresetMain PresetBackground PresetOuterGlow PresetOutline"},
        {"Text", false, 0, "Type=Text",
         "Preset PresetColorize PresetShadow PresetMain PresetBackground PresetOuterGlow PresetOutline"},
        {"Text", false, 1, "", "PresetShadow"},
        {"Text", false, 4, "", "PresetMain"},
        {"Text", false, 15, "", "PresetBackground"},
        {"Text", false, 16, "", "PresetOuterGlow"},
        {"Text", false, 17, "", "PresetOutline"},
        {"Tuner", true, 0, "Name= ImageID= ItemColor=7F7F7FFF Pos=0,0 Size=256,256 Type=Tuner",
         "Preset PresetColorize PresetShadow"},
        {"Tuner", false, 0, "Type=Tuner", "Preset PresetColorize PresetShadow"},
        {"Tuner", false, 1, "", "PresetShadow"},
        {"Units", true, 0,
         "Name= ImageID= ItemColor=7F7F7FFF Pos=0,0 Size=256,64 Type=Units TextFont=Units 1 EnableTemplate=1 "
         "TemplateCollapsed=0 Template= ColorizeCollapsed=1",
         "Preset PresetColorize PresetShadow PresetFont"},
        {"Units", false, 0,
         "Type=Units TextFont=Units 1 EnableTemplate=1 TemplateCollapsed=0 Template= ColorizeCollapsed=1",
         "Preset PresetColorize PresetShadow PresetFont"},
        {"Units", false, 1, "", "PresetShadow PresetFont"},
        {"Units", false, 2, "ColorizeCollapsed=1", "PresetFont"},
        {"Units", false, 4, "TextFont=Units 1", "PresetFont"},
        {"Units", false, 5, "EnableTemplate=1 TemplateCollapsed=0 Template=", "PresetFont"},
        {"Units", false, 7, "", "PresetFont"},
        {"XYPad", true, 0,
         "Name= ImageID= ItemColor=7F7F7FFF Pos=0,0 Size=256,256 Type=XYPad Resize=0.3 ColorBg=FF000000 "
         "ColorizeCollapsed=1 Template= TemplateBg=",
         "Preset PresetColorize PresetShadow PresetColorizeBg ColorizeBg"},
        {"XYPad", false, 0, "Type=XYPad Resize=0.3 ColorBg=FF000000 ColorizeCollapsed=1 Template= TemplateBg=",
         "Preset PresetColorize PresetShadow PresetColorizeBg ColorizeBg"},
        {"XYPad", false, 1, "", "PresetShadow"},
        {"XYPad", false, 2, "ColorizeCollapsed=1", ""},
        {"XYPad", false, 3, "", "PresetColorizeBg ColorizeBg"},
        {"XYPad", false, 5, "Template= TemplateBg=", ""},
    };
    // Rows do not depend on each other, as each makes its own item and element. Checks inside are
    // EXPECT, so one wrong row does not hide the others.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.kind) + " group " + std::to_string(c.group) + (c.identity ? " with identity" : ""));
        auto item = Make(c.kind);
        ZeXMLElement e;
        Save(*item, e, c.identity, c.group);
        EXPECT_EQ(Attributes(e), c.attributes);
        EXPECT_EQ(SubElements(e), c.subElements);
        // Group 3 of a kind that has none stores nothing.
        const std::string kind = c.kind;
        // These kinds write something for group 3 even when new. Slider and XYPad have a track or
        // background adjustment there, Menu and Units write their font preset with each single
        // group listed, and Needle and Order write their own keys whatever the group. Meter does
        // that too but is not named: a new one has those keys at their defaults, so nothing comes
        // out.
        const bool hasGroup3 = kind == "Slider" || kind == "XYPad" || kind == "Menu" || kind == "Units" ||
                               kind == "Needle" || kind == "Order";
        // Each kind has exactly one row with group 0 and no identity, so this extra check runs
        // once per kind.
        if (c.group == 0 && !c.identity && !hasGroup3)
        {
            // The element still holds the full form from the save above. A count of 0 therefore
            // also needs Save to empty the element first, which later tests rely on when they use
            // one element for several saves.
            Save(*item, e, false, 3);
            EXPECT_EQ(e.GetAttributeCount() + e.GetSubItemCount(), 0);
        }
    }
}

// Every kind saved with changed settings and loaded into a new item writes the same element again.
TEST_F(ZeCustomGUIItemTest, EveryKindRoundTripsItsSettings)
{
    for (const char* kind : {"Analyzer", "Button", "Image", "Knob", "Menu", "Meter", "Needle", "Order", "Panel",
                             "Selector", "Slider", "Text", "Tuner", "Units", "XYPad"})
    {
        SCOPED_TRACE(kind);
        // The changed fields belong to the common base, so one set of assignments serves all
        // fifteen kinds. Target and identifier are set directly, which needs no plug-in.
        auto item = Make(kind);
        item->name = ZeString("Drive");
        item->x = 12;
        item->y = -3;
        item->target = 4;
        item->targetId = ZeString("Main Drive");
        item->showShadow = true;
        item->shadowDirection = 45;
        item->enabled = false;
        ZeXMLElement first;
        Save(*item, first, true, 0);
        auto copy = Make(kind);
        Load(*copy, first, true, 0);
        ZeXMLElement second;
        Save(*copy, second, true, 0);
        // Comparing the two elements covers each key that is written, without naming the keys of
        // the kinds one by one. The attributes are printed because the comparison itself gives
        // just a number.
        EXPECT_EQ(first.Compare(second), 0) << Attributes(first) << "\n" << Attributes(second);
        // Checked on the object itself: a field that is never written would be missing from both
        // elements, and these would still compare as equal.
        EXPECT_FALSE(copy->enabled);
        EXPECT_EQ(copy->targetId.ToUTF8(), "Main Drive");
    }
}

// A setting can have two different starting values: the one the constructor gives and the one a
// missing key loads as. UnitsInsideBgDepth is 0.8 in a new Knob, which writes it, but 1.0 when the
// key is absent. Making the two equal on the loading side would change how files without the key
// look.
TEST_F(ZeCustomGUIItemTest, MissingKeysLoadTheStoreDefaultsNotTheNewItemValues)
{
    // No attributes and no sub-elements, so whatever the items below hold after loading comes from
    // the store's defaults or was kept from before.
    ZeXMLElement empty;
    empty.SetName(ZeString("Item"));
    ZeCustomGUIKnobItem knob;
    Load(knob, empty, true, 0);
    // A new Knob writes "ShowName=1", yet without the key the name is off. The flag has to be
    // written when it is on, or the name would vanish at the next load.
    EXPECT_FALSE(knob.showName);
    // A new Knob has the role "Background units" here and "Units in knobs" for the inside font.
    // Index 2 is what the text role falls back to, also for a name that it does not know.
    EXPECT_EQ(knob.unitsFont, 2);
    EXPECT_EQ(knob.unitsInsideFont, 2);
    EXPECT_DOUBLE_EQ(knob.unitsInsideBgDepth, 1.0);
    EXPECT_FALSE(knob.colorizeCollapsed);
    // A new Image's colour adjustment box starts collapsed; a stored one without the key is open.
    EXPECT_TRUE(ZeCustomGUIImageItem().colorizeCollapsed);
    ZeCustomGUIImageItem image;
    Load(image, empty, true, 0);
    EXPECT_FALSE(image.colorizeCollapsed);
    EXPECT_TRUE(knob.enabled);
    EXPECT_TRUE(knob.showHelp);
    // -1 means that no target is attached, and the identifier is empty along with it.
    EXPECT_EQ(knob.target, -1);
    EXPECT_TRUE(knob.targetId.IsEmpty());
    // The default is compared without regard to case on saving: "min;max" counts as the same text
    // and is not written.
    EXPECT_EQ(knob.units.ToUTF8(), "Min;Max");
    ZeCustomGUIPanelItem panel;
    Load(panel, empty, true, 0);
    // The new Panel's -0.1 and 0.9 are replaced by the neutral pair 0 and 1.
    EXPECT_DOUBLE_EQ(panel.brightness, 0.0);
    EXPECT_DOUBLE_EQ(panel.contrast, 1.0);
    ZeCustomGUIUnitsItem units;
    Load(units, empty, true, 0);
    // Both differ from a new Units item, which writes "TextFont=Units 1" and "EnableTemplate=1".
    EXPECT_EQ(units.textFont, 2);
    EXPECT_FALSE(units.enableTemplate);
    ZeCustomGUIXYPadItem pad;
    Load(pad, empty, true, 0);
    EXPECT_FALSE(pad.colorizeBgCollapsed);
    // A new XYPad starts at 0.3 and writes it, while a missing key gives 1.
    EXPECT_DOUBLE_EQ(pad.resize, 1.0);
    ZeCustomGUISliderItem slider;
    Load(slider, empty, true, 0);
    EXPECT_EQ(slider.unitsFont, 2);
    // Keys kept when missing: the Text item's text and the Order item's entries.
    ZeCustomGUITextItem text;
    // A text is set before the load so that keeping it can be told apart from clearing it. An
    // untouched item would be empty in both cases.
    text.text = ZeString("Keep");
    Load(text, empty, true, 0);
    EXPECT_EQ(text.text.ToUTF8(), "Keep");
    ZeCustomGUIOrderItem order;
    order.itemsText = ZeString("A;B");
    Load(order, empty, true, 0);
    EXPECT_EQ(order.itemsText.ToUTF8(), "A;B");
    // The entries are kept, but the font of the same item still goes back to the default: keeping
    // is a rule of single keys and not of the kind.
    EXPECT_EQ(order.textFont, 2);
}

TEST_F(ZeCustomGUIItemTest, ValueFormsAreReadLeniently)
{
    struct Case
    {
        const char* pos;
        int32_t x;
        int32_t y;
    };
    // A pair may be divided by a comma or a semicolon. A missing second number gives 0, a fraction
    // is cut off and not rounded (10.7 becomes 10, not 11), and text that is no number gives 0
    // without an error.
    const Case cases[] = {{"10;20", 10, 20}, {"10", 10, 0}, {"10.7,20", 10, 20}, {"-4,7", -4, 7}, {"abc", 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pos);
        auto item = LoadNew<ZeCustomGUIMeterItem>({{"Pos", c.pos}, {"Enabled", "0"}, {"ItemColor", "102030"}});
        EXPECT_EQ(item->x, c.x);
        EXPECT_EQ(item->y, c.y);
        EXPECT_FALSE(item->enabled);
        // A colour of six digits has no opacity part and is read as fully opaque. Items write
        // eight digits themselves, as in "7F7F7FFF".
        EXPECT_EQ(item->itemColor, ZeColor::FromRGBA(0x10, 0x20, 0x30, 255));
    }
    // Older files: pixel shifts and semicolon pairs.
    auto knob = LoadNew<ZeCustomGUIKnobItem>({{"Size", "64,64"},
                                              {"UnitsInsideShift", "32,16"},
                                              {"UnitsInsideBorder", "0.25;-0.5"},
                                              {"UnitsInsidePos", "below KNOB"}});
    // The shift is kept as a ratio of the item's size, so the whole pixels of the older form are
    // divided by it: 32 / 64 gives 0.5 and 16 / 64 gives 0.25. The stored Size has to be known for
    // that; against a new Knob's 256 pixels the first would come out as 0.125.
    EXPECT_DOUBLE_EQ(knob->unitsInsideShiftX, 0.5);
    EXPECT_DOUBLE_EQ(knob->unitsInsideShiftY, 0.25);
    EXPECT_DOUBLE_EQ(knob->unitsInsideBorderX, 0.25);
    EXPECT_DOUBLE_EQ(knob->unitsInsideBorderY, -0.5);
    // The name is matched without regard to case, and 7 is its index in the Knob's own list of
    // positions.
    EXPECT_EQ(knob->unitsInsidePos, 7);
    // The present form already holds ratios, so it is taken as it is and must not be divided by
    // the size a second time.
    knob = LoadNew<ZeCustomGUIKnobItem>({{"Size", "64,64"}, {"UnitsInsideShift", "0.500000,0.250000"}});
    EXPECT_DOUBLE_EQ(knob->unitsInsideShiftX, 0.5);
    EXPECT_DOUBLE_EQ(knob->unitsInsideShiftY, 0.25);
    auto slider = LoadNew<ZeCustomGUISliderItem>({{"UnitsInsidePos", "Below knob"}, {"Direction", "vertical"}});
    // Knob and Slider each have their own list of positions, so the words that gave 7 for the Knob
    // give 1 here. As 1 is the Slider's default, the key is left out when the item is saved below.
    EXPECT_EQ(slider->unitsInsidePos, 1);
    EXPECT_EQ(slider->direction, 2);
    ZeXMLElement e;
    Save(*slider, e, true, 0);
    // Saving goes from the index back to the name, so the spelling of the list replaces that of
    // the file: "vertical" comes in and "Vertical" goes out.
    EXPECT_EQ(e.GetAttributeString(ZeHashedString("Direction"), ZeString()).ToUTF8(), "Vertical");
    EXPECT_FALSE(e.HasAttribute(ZeHashedString("UnitsInsidePos")));
    auto selector = LoadNew<ZeCustomGUISelectorItem>({{"ValueImagesResize", "0.5;2"}});
    EXPECT_DOUBLE_EQ(selector->valueImagesResizeX, 0.5);
    EXPECT_DOUBLE_EQ(selector->valueImagesResizeY, 2.0);
    Save(*selector, e, true, 0);
    // Semicolon pairs are accepted on loading but not written. After one load and save the file
    // holds the comma form with six decimals.
    EXPECT_EQ(e.GetAttributeString(ZeHashedString("ValueImagesResize"), ZeString()).ToUTF8(), "0.500000,2.000000");
    auto panel =
        LoadNew<ZeCustomGUIPanelItem>({{"Compress", "3;4"}, {"BlurOp", "none"}, {"GradientType", "HORIZONTAL"}});
    EXPECT_EQ(panel->compressX, 3);
    EXPECT_EQ(panel->compressY, 4);
    // "none" is an operation of its own with index 0. An unknown or empty name gives 1 instead, so
    // the two must not be mixed up.
    EXPECT_EQ(panel->blurOp, 0);
    EXPECT_EQ(panel->gradientType, 4);
    Save(*panel, e, true, 0);
    // Whole-number pairs are written without decimals, unlike the ratios above.
    EXPECT_EQ(e.GetAttributeString(ZeHashedString("Compress"), ZeString()).ToUTF8(), "3,4");
    EXPECT_EQ(e.GetAttributeString(ZeHashedString("BlurOp"), ZeString()).ToUTF8(), "None");
    auto needle = LoadNew<ZeCustomGUINeedleItem>({{"Center", "0.25;1.5"}});
    EXPECT_DOUBLE_EQ(needle->centerX, 0.25);
    EXPECT_DOUBLE_EQ(needle->centerY, 1.5);
    auto order =
        LoadNew<ZeCustomGUIOrderItem>({{"TextShift", "3;-2"}, {"BgAlpha", "0.60000000001"}, {"TextLayout", "right"}});
    EXPECT_EQ(order->textShiftX, 3);
    EXPECT_EQ(order->textShiftY, -2);
    EXPECT_EQ(order->textLayout, 2);
    Save(*order, e, true, 0);
    // A value that differs from the default by no more than rounding noise counts as the default.
    // An exact comparison would write the key here.
    EXPECT_FALSE(e.HasAttribute(ZeHashedString("BgAlpha")));
    auto units = LoadNew<ZeCustomGUIUnitsItem>({{"HLColor", "102030"}});
    EXPECT_EQ(units->highlightColor.a, 255);
}

// Positions, sizes and the other pixel lengths of a project file load within a million pixels either
// way, so that the rectangles and the rendering's sums and doublings stay inside 32 bits; a length in
// that range loads exactly, and so do the shadow's ratios within 0 to 1. The item saves what it
// loaded. (29 ones read as 1729917383, the wrapped
// value; 99999999999 as 1215752191.)
TEST_F(ZeCustomGUIItemTest, LengthsLoadWithinAMillionPixels)
{
    // A row puts one stored value in and names the text that a save gives back. An empty "saved"
    // means that the key is not written at all, because the limited value equals its default.
    struct Case
    {
        const char* kind;
        const char* key;
        const char* stored;
        const char* saved;
        // A key that the length's key needs beside it ("Custom" for the kinds' own images).
        const char* also = nullptr;
    };
    // Both halves of a pair are limited on their own: "99999999999,3" becomes "1000000,3". The
    // bound itself belongs to the range, so 1000000 and 999999 pass unchanged while 1000001 does
    // not. The sign stays, and a negative length is limited at -1000000 instead of being raised to
    // 0.
    const Case cases[] = {
        {"Meter", "Pos", "99999999999,-99999999999", "1000000,-1000000"},
        {"Meter", "Pos", "1000000,-1000000", "1000000,-1000000"},
        {"Meter", "Size", "999999;-1000001", "999999,-1000000"},
        {"Button", "Size", "256,11111111111111111111111111111", "256,1000000"},
        {"Button", "TextShift", "2147483647,-2147483648", "1000000,-1000000"},
        {"Button", "Corner", "-99999999999", "-1000000"},
        {"Button", "RectRound", "1000001", "1000000"},
        {"Selector", "Spacing", "99999999999", "1000000"},
        {"Selector", "ContentBorder", "-1000000", "-1000000"},
        {"Meter", "LineSize", "2147483647", "1000000"},
        {"Needle", "LineSize", "-2147483648", "-1000000"},
        {"Order", "Round", "99999999999", "1000000"},
        {"Order", "TextShift", "-99999999999,5", "-1000000,5"},
        {"Panel", "Round", "1000002", "1000000"},
        {"Panel", "Compress", "99999999999,3", "1000000,3"},
        {"Panel", "Shift", "4,-99999999999", "4,-1000000"},
        {"Panel", "BorderWidth", "99999999999", "1000000"},
        {"Text", "GlowSize", "99999999999", "1000000"},
        {"Text", "OutlineSize", "-99999999999", "-1000000"},
        {"Units", "TextShift", "99999999999,0", "1000000,0"},
        {"Units", "HLBorder", "0,99999999999", "0,1000000"},
        {"Menu", "Corner", "99999999999,99999999999", "1000000,1000000"},
        {"Menu", "ArrowWidth", "99999999999", "1000000"},
        {"Knob", "UnitsInsideSize", "99999999999,-7", "1000000,-7"},
        {"Knob", "NameShiftX", "99999999999", "1000000"},
        {"Knob", "NameShiftY", "-99999999999", "-1000000"},
        {"Knob", "UnitDotSize", "99999999999", "1000000"},
        {"Knob", "UnitDotLength", "99999999999", "1000000"},
        {"Knob", "UnitDistance", "99999999999", "1000000"},
        {"Knob", "UnitCenterShift", "-99999999999", "-1000000"},
        {"Knob", "UnitDotDistance", "99999999999", "1000000"},
        {"Knob", "OverrideHeight", "99999999999", "1000000", "Custom"},
        {"Slider", "BgSmaller", "99999999999,1", "1000000,1"},
        {"Slider", "BgShift", "1,-99999999999", "1,-1000000"},
        {"Slider", "CornerBgSize", "99999999999,99999999999", "1000000,1000000"},
        {"Slider", "Border", "99999999999", "1000000"},
        {"Slider", "UnitDistance", "-99999999999", "-1000000"},
        {"Slider", "UnitTextDistance", "99999999999", "1000000"},
        {"Slider", "UnitBorder", "-99999999999", "-1000000"},
        {"Slider", "UnitWidth", "99999999999", "1000000"},
        {"Slider", "UnitLength", "99999999999", "1000000"},
        {"Slider", "UnitSmallWidth", "99999999999", "1000000"},
        {"Slider", "UnitSmallLength", "999999", "999999"},
        {"XYPad", "Border", "99999999999,-99999999999", "1000000,-1000000"},
        // The shadow's ratios, within 0 to 1.
        {"Panel", "ShadowSize", "1e300", "1"},
        {"Panel", "ShadowDiffusion", "-0.5", "0"},
        {"Knob", "ShadowDistance", "7", "1"},
        {"Button", "ShadowDepth", "0.25", "0.25"},
        // The Selector's non-selected opacity, within 0 to 1 (1, its default, is not written).
        {"Selector", "NonSelectedAlpha", "7", ""},
        {"Selector", "NonSelectedAlpha", "1e300", ""},
        {"Selector", "NonSelectedAlpha", "-0.5", "0"},
        {"Selector", "NonSelectedAlpha", "0.25", "0.25"},
        // The Button's played note is a MIDI note or -1 (off, not written); its opacities and the
        // fillings of its rectangle lie within 0 to 1.
        {"Button", "GenerateNote", "200", "127"},
        {"Button", "GenerateNote", "-5", ""},
        {"Button", "GenerateNote", "64", "64"},
        {"Button", "Alpha0", "7", ""},
        {"Button", "Alpha1", "-0.5", "0"},
        {"Button", "Alpha0", "0.25", "0.25"},
        {"Button", "MinClickAlpha", "1e300", "1"},
        {"Button", "RectFilled0", "-3", "0"},
        {"Selector", "RectFilled1", "2.5", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.kind) + " " + c.key + "=" + c.stored);
        auto item = Make(c.kind);
        ZeXMLElement stored;
        // The complete form of the new item is the starting point, so the row's key is the one
        // thing that differs. Loading an element with nothing else in it would move the other
        // settings to the store's defaults.
        Save(*item, stored, true, 0);
        const ZeHashedString key(ZeString::FromLatin1(c.key));
        stored.SetAttribute(key, ZeVariant(ZeString::FromLatin1(c.stored)));
        // "OverrideHeight" belongs to a Knob with its own images. Without "Custom" set to 1 beside
        // it the key would take no part in the load and save.
        if (c.also != nullptr)
            stored.SetAttribute(ZeHashedString(ZeString::FromLatin1(c.also)), ZeVariant(int32_t{1}));
        Load(*item, stored, true, 0);
        ZeXMLElement saved;
        Save(*item, saved, true, 0);
        // A missing attribute reads as the empty fallback text, which is how an unwritten key
        // matches "". For example, an opacity of 7 is limited to 1, that is the default, and
        // nothing is stored. A note of -5 becomes -1, which means off, and is left out too.
        EXPECT_EQ(saved.GetAttributeString(key, ZeString()).ToUTF8(), c.saved);
    }
    // The rectangle of the largest item ends inside 32 bits.
    auto item = LoadNew<ZeCustomGUIButtonItem>({{"Pos", "99999999999,-99999999999"}, {"Size", "99999999999,-1"}});
    EXPECT_EQ(item->x, 1000000);
    EXPECT_EQ(item->y, -1000000);
    EXPECT_EQ(item->width, 1000000);
    EXPECT_EQ(item->height, -1);
    // Index 1 is the full size, and the corners of a rectangle belong to it, hence the minus one:
    // 1000000 + 1000000 - 1 = 1999999. The height of -1 goes through the same sum: -1000000 - 1 -
    // 1 = -1000002.
    const ZeRect r = item->GetRect(1);
    EXPECT_EQ(r.x2, 1999999);
    EXPECT_EQ(r.y2, -1000002);
}

TEST_F(ZeCustomGUIItemTest, ItemsAreCreatedByTypeNameWithoutRegardToCase)
{
    // The type name comes from the class and not from the argument, so an item made as "knob" is
    // stored as "Knob".
    EXPECT_EQ(Make("knob")->typeName.ToUTF8(), "Knob");
    EXPECT_EQ(Make("XYPAD")->typeName.ToUTF8(), "XYPad");
    EXPECT_NE(dynamic_cast<ZeCustomGUIMenuItem*>(Make("menu").get()), nullptr);
    // A Menu is also a Units item and a Selector is also a Button. A cast to the base class
    // therefore finds both kinds, and a change to the store of Units or Button reaches the derived
    // kind as well. Code that must tell them apart has to test for the derived class first.
    EXPECT_NE(dynamic_cast<ZeCustomGUIUnitsItem*>(Make("Menu").get()), nullptr);
    EXPECT_NE(dynamic_cast<ZeCustomGUIButtonItem*>(Make("Selector").get()), nullptr);
    // An empty name is treated like an unknown one and does not give some default kind.
    for (const char* type : {"Dial", ""})
    {
        try
        {
            Make(type);
            // Reached when nothing was thrown. Without this line the test would pass in that case,
            // since the catch block would simply not run.
            ADD_FAILURE() << type;
        }
        catch (const ZeException& error)
        {
            EXPECT_EQ(error.GetMessage().ToUTF8(), std::string("Unknown item type: ") + type);
        }
    }
}

TEST_F(ZeCustomGUIItemTest, EnumerationsByNameIgnoreCaseAndFallBackToTheirDefaults)
{
    struct Case
    {
        ZeCustomGUIEnum table;
        const char* name;
        int32_t index;
    };
    // Items keep the index and files hold the name, so the position of a name in its list is fixed
    // by these rows. A new name put in the middle of a list would shift the ones after it. Unknown
    // and empty names give the list's own default and no error: "Misc 3" is 10, while "Misc 4"
    // falls back to 2.
    const Case cases[] = {
        {ZeCustomGUIEnum::PixelOperation, "screen", 4},
        {ZeCustomGUIEnum::PixelOperation, "DarkenByContrast", 26},
        {ZeCustomGUIEnum::PixelOperation, "NONE", 0},
        {ZeCustomGUIEnum::PixelOperation, "Blend", 1},
        {ZeCustomGUIEnum::PixelOperation, "", 1},
        {ZeCustomGUIEnum::GradientType, "horizontal double inverted", 7},
        {ZeCustomGUIEnum::GradientType, "Diagonal", 2},
        {ZeCustomGUIEnum::TextLayout, "LEFT", 0},
        {ZeCustomGUIEnum::TextLayout, "Middle", 1},
        {ZeCustomGUIEnum::Direction, "horizontal", 1},
        {ZeCustomGUIEnum::Direction, "", 0},
        {ZeCustomGUIEnum::TextRole, "units in knobs", 7},
        {ZeCustomGUIEnum::TextRole, "Misc 3", 10},
        {ZeCustomGUIEnum::TextRole, "Misc 4", 2},
        {ZeCustomGUIEnum::KnobUnitsInsidePosition, "above/below name", 4},
        {ZeCustomGUIEnum::SliderUnitsInsidePosition, "right-center", 6},
        {ZeCustomGUIEnum::SliderUnitsInsidePosition, "Center", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZeCustomGUINameToIndex(c.table, ZeString::FromUTF8(c.name)), c.index);
    }
    EXPECT_EQ(ZeCustomGUIIndexToName(ZeCustomGUIEnum::PixelOperation, 4).ToUTF8(), "Screen");
    // An index outside the list also gives a valid name, so an item with a damaged value can still
    // be saved.
    EXPECT_EQ(ZeCustomGUIIndexToName(ZeCustomGUIEnum::TextRole, 99).ToUTF8(), "Parameter 1");
    EXPECT_EQ(ZeBlendModeFromName(ZeString("modulateSCREEN")), 5);
}

TEST_F(ZeCustomGUIItemTest, PresetsAndGroupCopiesKeepTheIdentityOfTheReceiver)
{
    const ZePresetNameDialog old = ZePresetObject::SetNameDialog(&AcceptName);
    ZeCustomGUIKnobItem source;
    // The name colour is part of the look and travels with a preset. The units text and the item's
    // name belong to the identity and stay behind.
    source.nameColor = ZeColor::FromRGBA(1, 2, 3, 255);
    source.units = ZeString("Lo;Hi");
    source.name = ZeString("Source");
    ZeXMLElement preset;
    preset.SetName(ZeString("preset"));
    // An ASSERT, as the load below has no meaning without a preset.
    ASSERT_TRUE(source.SavePreset(preset, 0, nullptr, false, ZeString()));
    // The preset is called what the dialog answered, not "Source", the name of the item it was
    // saved from.
    EXPECT_EQ(preset.GetAttributeString(ZeHashedString("name"), ZeString()).ToUTF8(), "Look");
    EXPECT_FALSE(preset.HasAttribute(ZeHashedString("Pos")));
    EXPECT_FALSE(preset.HasAttribute(ZeHashedString("ImageID")));
    EXPECT_FALSE(preset.HasAttribute(ZeHashedString("Units")));
    ZeCustomGUIKnobItem receiver;
    // Each of these differs from both a new Knob and the source. Whether the value was kept, reset
    // or copied can then be told from the result.
    receiver.name = ZeString("Drive");
    receiver.x = 10;
    receiver.width = 64;
    receiver.target = 3;
    receiver.units = ZeString("0;10");
    // Leaving the identity keys out of the preset is not enough, because a missing key normally
    // loads as its default: the target would become -1 and the units "Min;Max". The load has to
    // skip these keys as well, and the checks below show that it does.
    ASSERT_TRUE(receiver.LoadPreset(preset, nullptr));
    EXPECT_EQ(receiver.nameColor, source.nameColor);
    EXPECT_EQ(receiver.name.ToUTF8(), "Drive");
    EXPECT_EQ(receiver.x, 10);
    EXPECT_EQ(receiver.width, 64);
    EXPECT_EQ(receiver.target, 3);
    EXPECT_EQ(receiver.units.ToUTF8(), "0;10");
    ZePresetObject::SetNameDialog(&CancelName);
    ZeXMLElement cancelled;
    // The name is asked for before anything is written, so cancelling leaves the given element
    // empty and not half filled.
    EXPECT_FALSE(source.SavePreset(cancelled, 0, nullptr, false, ZeString()));
    EXPECT_EQ(cancelled.GetAttributeCount() + cancelled.GetSubItemCount(), 0);
    ZePresetObject::SetNameDialog(old);

    // Identity-only keys of the other kinds stay with the receiver.
    ZeCustomGUIButtonItem button;
    // Moved away from their defaults, since a value at its default would not be written anyway.
    button.lockSet = ZeString("1,2");
    button.generateNote = 60;
    button.alpha0 = 0.5;
    ZeXMLElement e;
    Save(button, e, false, 0);
    for (const char* key : {"LockSet", "GenerateNote", "Alpha0", "Alpha1", "MinClickAlpha"})
        EXPECT_FALSE(e.HasAttribute(ZeHashedString(ZeString::FromLatin1(key)))) << key;
    ZeCustomGUITunerItem tuner;
    tuner.source = 5;
    tuner.polytuner = false;
    // Source, polytuner and notes describe what the tuner listens to, so they count as identity.
    // The second tuner keeps its source of 7 and its polytuner setting, although the saved one had
    // 5 and false.
    tuner.notes = ZeString("40,45");
    Save(tuner, e, false, 0);
    ZeCustomGUITunerItem otherTuner;
    otherTuner.source = 7;
    Load(otherTuner, e, false, 0);
    EXPECT_EQ(otherTuner.source, 7);
    EXPECT_TRUE(otherTuner.polytuner);
    ZeCustomGUISliderItem slider;
    // Three levels show up here. Vertical goes with the identity alone. UnitRightBottom goes into
    // a full preset but not into a copy of the units group. UnitWidth goes with both.
    slider.vertical = false;
    slider.units = ZeString("a;b");
    slider.unitRightBottom = true;
    slider.unitWidth = 7;
    Save(slider, e, false, ZeCustomGUIGroup::kUnits);
    // The units text "a;b" and UnitRightBottom were changed too and must not appear: a copied
    // units group passes on how the scale is drawn, not what it says or where it stands.
    EXPECT_EQ(Attributes(e), "UnitsFont=Background units UnitWidth=7");
    Save(slider, e, false, 0);
    EXPECT_FALSE(e.HasAttribute(ZeHashedString("Vertical")));
    EXPECT_TRUE(e.HasAttribute(ZeHashedString("UnitRightBottom")));
    ZeCustomGUITextItem text;
    // What a Text item says belongs to the item and not to its style, so applying a text preset
    // cannot overwrite the words.
    text.text = ZeString("Hello");
    Save(text, e, false, 0);
    EXPECT_FALSE(e.HasAttribute(ZeHashedString("Text")));
}

TEST_F(ZeCustomGUIItemTest, KindRulesOfTheStore)
{
    ZeXMLElement e;
    // The knob's shadow follows its own render-to-background setting.
    auto knob = LoadNew<ZeCustomGUIKnobItem>({{"RenderShadowToBackground", "0"}, {"Units", "min;max"}});
    // The stored "0" is ignored because the value is derived from another setting of the knob. For
    // the same reason the key is not written below.
    EXPECT_TRUE(knob->renderShadowToBackground);
    Save(*knob, e, true, 0);
    EXPECT_FALSE(e.HasAttribute(ZeHashedString("RenderShadowToBackground")));
    // "min;max" was read and equals the default apart from its case, so it counts as unchanged.
    EXPECT_FALSE(e.HasAttribute(ZeHashedString("Units")));
    // A Selector never reads the button-only keys.
    auto selector = LoadNew<ZeCustomGUISelectorItem>({{"Lock", "1"}, {"ShowText", "0"}});
    // A Selector is a Button underneath, so it has these fields, but both keep their new values
    // whatever the element says.
    EXPECT_FALSE(selector->lock);
    EXPECT_TRUE(selector->showText);
    // "RectColor1" at its default is not written; a Menu stores "Resize" against 0.5.
    ZeCustomGUIButtonItem button;
    button.rectColor1 = ZeColor::FromHexString(ZeString("800000FF"));
    Save(button, e, true, ZeCustomGUIGroup::kRectangle);
    // An empty list of attributes does not mean an empty element: the rectangle group still writes
    // its preset as a sub-element.
    EXPECT_EQ(Attributes(e), "");
    ZeCustomGUIMenuItem menu;
    menu.resize = 1.0;
    Save(menu, e, true, ZeCustomGUIGroup::kImages);
    // The Menu's 0.5 is also its new value, which is why a new one writes no Resize. A new Button
    // writes "Resize=1", so the derived Menu does not share the default of the Button family.
    EXPECT_EQ(Attributes(e), "Resize=1 Template=");
    // Own images and templates are stored by the mode they are in.
    ZeCustomGUIKnobItem own;
    own.custom = 1;
    // The name is set on purpose although the item uses its own images, to show that the mode
    // decides what is stored and not whether the field is filled.
    own.templateName = ZeString("Kept");
    Save(own, e, true, ZeCustomGUIGroup::kImages);
    EXPECT_EQ(Attributes(e), "");
    EXPECT_EQ(SubElements(e), "Image ImageArc ImageRotated");
    ZeCustomGUIKnobItem templated;
    templated.templateName = ZeString("Mine");
    // The element still holds the own-images form and has no template key. Loading it leaves
    // "Mine" alone instead of clearing it, so the template is there again if the mode is changed
    // back.
    Load(templated, e, false, ZeCustomGUIGroup::kImages);
    EXPECT_EQ(templated.templateName.ToUTF8(), "Mine");
    // A slider without a track adjustment takes the thumb's.
    auto slider = LoadNew<ZeCustomGUISliderItem>({{"ColorizeEnable", "1"}, {"Colorize", "00FF00FF"}});
    // No "ColorizeBg" sub-element was given. The track then copies the whole adjustment of the
    // thumb, its enabled flag included, and does not stay neutral.
    EXPECT_TRUE(slider->trackColorAdjustment.IsEqual(slider->colorAdjustment));
    EXPECT_TRUE(slider->trackColorAdjustment.m_enabled);
    // The analyzer always writes its settings text, the image its op by name.
    ZeCustomGUIAnalyzerItem analyzer;
    Save(analyzer, e, true, 0);
    EXPECT_FALSE(e.HasAttribute(ZeHashedString("Source")));
    EXPECT_TRUE(e.HasAttribute(ZeHashedString("AnalyzerSettings")));
    auto image = LoadNew<ZeCustomGUIImageItem>({{"Op", "Screen"}});
    EXPECT_EQ(image->op, 4);
    Save(*image, e, true, 0);
    // Index 4 is held in memory, and the name goes to the file.
    EXPECT_EQ(e.GetAttributeString(ZeHashedString("Op"), ZeString()).ToUTF8(), "Screen");
    // Meter and Needle store their keys with every group, the shadow group included.
    ZeCustomGUIMeterItem meter;
    meter.lineSize = 2;
    Save(meter, e, false, ZeCustomGUIGroup::kShadow);
    EXPECT_EQ(Attributes(e), "LineSize=2");
}

TEST_F(ZeCustomGUIItemTest, ValueImagesGoWithTheIdentityOnly)
{
    ZeCustomGUISelectorItem selector;
    selector.enableValueImages = true;
    // Widths of 2, 3 and 4 and a different first pixel make each picture recognisable, so a wrong
    // order or a repeated image would be seen after loading.
    for (int32_t i = 0; i < 3; ++i)
    {
        ZeBitmap* b = selector.valueImages.Add(new ZeBitmap(2 + i, 2));
        b->GetPixels()[0] = ZeColor::FromRGBA(10 * i, 20, 30, 255).ToUInt32();
        // Images and names are two parallel lists in which entry i of one belongs to entry i of
        // the other. Code that adds to or removes from one has to do the same to the other.
        selector.valueImageNames.Add(new ZeListBoxItem(ZeString::FromInteger(i)));
    }
    ZeXMLElement e;
    Save(selector, e, true, 0);
    // Each image and its name become one sub-element called "valueimage".
    EXPECT_EQ(e.CountSubItems(ZeString("valueimage")), 3);
    ZeCustomGUISelectorItem loaded;
    Load(loaded, e, true, 0);
    // An ASSERT, because the loop below indexes up to 2.
    ASSERT_EQ(loaded.valueImages.Count(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(loaded.valueImageNames[i]->GetContent().GetText().ToUTF8(), std::to_string(i));
        EXPECT_EQ(loaded.valueImages[i]->GetWidth(), 2 + i);
        // The exact pixel must come back, so the images have to be stored without loss.
        EXPECT_EQ(loaded.valueImages[i]->GetPixels()[0], ZeColor::FromRGBA(10 * i, 20, 30, 255).ToUInt32());
    }
    ZeXMLElement preset;
    Save(selector, preset, false, 0);
    // Saving without the identity leaves the images out although the feature is on: they depict
    // the values of one target and would not suit another item.
    EXPECT_EQ(preset.CountSubItems(ZeString("valueimage")), 0);
    // Disabled: loading discards what the item held.
    e.SetAttribute(ZeHashedString("EnableValueImages"), ZeVariant(false));
    // The three images are still in the element; the flag alone decides. The list of the item is
    // emptied, so nothing of the earlier load is left over.
    Load(loaded, e, true, 0);
    EXPECT_EQ(loaded.valueImages.Count(), 0);
    // A value image without a name ends the Selector's load, but not the Menu's.
    e.SetAttribute(ZeHashedString("EnableValueImages"), ZeVariant(true));
    // A fourth entry after the three good ones, with neither a name nor a picture.
    e.AddSubItem(ZeString("valueimage"));
    try
    {
        Load(loaded, e, true, 0);
        ADD_FAILURE() << "no exception";
    }
    catch (const ZeException& error)
    {
        EXPECT_EQ(error.GetMessage().ToUTF8(), "Could not find required attribute (name).");
    }
    // The list was empty before this load, so these three were read by the call that threw. A
    // failed load is not rolled back, and the item is left with what came before the bad entry.
    EXPECT_EQ(loaded.valueImages.Count(), 3);
    ZeCustomGUIMenuItem menu;
    menu.showArrows = false;
    // The Menu passes over the nameless entry and keeps the three valid ones, so the same element
    // gives an error in one kind and not in the other.
    EXPECT_NO_THROW(Load(menu, e, true, 0));
    EXPECT_EQ(menu.valueImages.Count(), 3);
}

TEST_F(ZeCustomGUIItemTest, ADamagedValueImageDoesNotStopTheLoad)
{
    // The middle one of three value images holds no picture: the walk logs it and goes on, so the
    // images after it and the rest of the item still load, in the Selector and the Menu alike.
    ZeCustomGUISelectorItem selector;
    selector.enableValueImages = true;
    for (int32_t i = 0; i < 3; ++i)
    {
        selector.valueImages.Add(new ZeBitmap(2 + i, 2));
        selector.valueImageNames.Add(new ZeListBoxItem(ZeString::FromInteger(i)));
    }
    ZeXMLElement e;
    Save(selector, e, true, 0);
    ZeArray<ZeXMLElement*> images;
    // The array holds pointers to the sub-elements inside "e", so a change made through it changes
    // what is loaded later.
    e.GetSubItems(ZeString("valueimage"), images);
    ASSERT_EQ(images.Count(), 3);
    const char damaged[] = "not a picture at all";
    // The entry keeps its name and loses its picture alone. A missing name is a different case,
    // which does stop the Selector.
    images[1]->GetValue().SetBuffer(damaged, sizeof damaged, false);
    // A setting of the item itself, away from its default, to show that the load carries on with
    // the remaining keys after the bad picture.
    e.SetAttribute(ZeHashedString("NonSelectedAlpha"), ZeVariant(0.25));
    ZeCustomGUISelectorItem loaded;
    EXPECT_NO_THROW(Load(loaded, e, true, 0));
    // The damaged entry still takes up its place in both lists. Dropping it would move the third
    // image to index 1 and away from the value it stands for.
    ASSERT_EQ(loaded.valueImages.Count(), 3);
    ASSERT_EQ(loaded.valueImageNames.Count(), 3);
    EXPECT_EQ(loaded.valueImages[0]->GetWidth(), 2);
    EXPECT_EQ(loaded.valueImages[2]->GetWidth(), 4);
    EXPECT_EQ(loaded.valueImageNames[2]->GetContent().GetText().ToUTF8(), "2");
    EXPECT_EQ(loaded.nonSelectedAlpha, 0.25);
    ZeCustomGUIMenuItem menu;
    EXPECT_NO_THROW(Load(menu, e, true, 0));
    ASSERT_EQ(menu.valueImages.Count(), 3);
    EXPECT_EQ(menu.valueImages[2]->GetWidth(), 4);
}

TEST_F(ZeCustomGUIItemTest, ScalingRoundsHalvesToEven)
{
    ZeCustomGUIMeterItem meter;
    meter.x = 3;
    meter.y = 5;
    meter.width = 7;
    meter.height = 9;
    ZeEventReceiver receiver;
    int32_t changes = 0;
    // Counts the change events, to show that scaling four fields reports one change and not four.
    meter.changedEvent.AddHandler(&receiver, [&changes](ZeCustomGUIItemEventArgs&) { ++changes; });
    meter.Scale(0.5);
    // Each field is rounded on its own, with halves going to the even neighbour: 1.5 gives 2 and
    // 2.5 gives 2, while 3.5 and 4.5 both give 4. Plain rounding up would give 3 and 5 for y and
    // height.
    EXPECT_EQ(meter.x, 2);
    EXPECT_EQ(meter.y, 2);
    EXPECT_EQ(meter.width, 4);
    EXPECT_EQ(meter.height, 4);
    EXPECT_EQ(changes, 1);
    ZeCustomGUIKnobItem knob;
    knob.unitXStretch = 1.3;
    knob.nameShiftX = 7;
    knob.borders[1].shiftY = -3;
    // Doubling comes first because it is exact for whole numbers: 7 becomes 14 and then 7 again.
    // The other order would round 3.5 to 4 and end at 8.
    knob.Scale(2.0);
    knob.Scale(0.5);
    EXPECT_DOUBLE_EQ(knob.unitXStretch, 1.3);
    EXPECT_EQ(knob.nameShiftX, 7);
    EXPECT_EQ(knob.borders[1].shiftY, -3);
    ZeCustomGUISliderItem slider;
    slider.Scale(2.0);
    // The number of small marks between two units follows the size as well, so a larger slider
    // gets a finer scale: 3 becomes 6 and goes back to 3.
    EXPECT_EQ(slider.unitSmallCount, 6);
    slider.Scale(0.5);
    EXPECT_EQ(slider.unitSmallCount, 3);
    ZeCustomGUISelectorItem selector;
    selector.spacing = 5;
    selector.Scale(0.5);
    // 2.5 rounds to the even 2. The resize factors beside it are fractions and become exactly half
    // without rounding.
    EXPECT_EQ(selector.spacing, 2);
    EXPECT_DOUBLE_EQ(selector.valueImagesResizeX, 0.5);
    EXPECT_DOUBLE_EQ(selector.resize, 0.5);
}

TEST_F(ZeCustomGUIItemTest, TargetsListTextAndElementMatches)
{
    // The plug-in has six multiparameters, numbered 0 to 5; the attempts with -1 and 6 further
    // down are the first ones outside that range.
    ZeGainTestPlugin* plugin = new ZeGainTestPlugin(3, 6);
    ZeTestHost host{plugin};
    plugin->Setup();
    ZePluginModulation(*plugin).GetMultiParameter(2)->Name = ZeString("Tone");
    ZeCustomGUI project;
    // Items find the multiparameters through their project, so the plug-in has to be set here
    // before anything is attached.
    project.plugin = plugin;
    // The project takes over the item, and the pointer returned is valid as long as the project
    // holds it.
    ZeCustomGUIItem* pad = project.AddItem(std::make_unique<ZeCustomGUIXYPadItem>());
    ZeEventReceiver receiver;
    int32_t changes = 0;
    pad->changedEvent.AddHandler(&receiver, [&changes](ZeCustomGUIItemEventArgs&) { ++changes; });
    // Attaching does more than set the index: the pad takes its name from the multiparameter,
    // keeps the full name as the identifier, and reports this as a single change.
    EXPECT_TRUE(pad->AttachTarget2(2));
    EXPECT_EQ(pad->target2, 2);
    EXPECT_EQ(pad->name.ToUTF8(), "Tone");
    EXPECT_EQ(pad->target2Id.ToUTF8(), ZePluginModulation(*plugin).GetMultiParameter(2)->GetFullName().ToUTF8());
    EXPECT_EQ(changes, 1);
    // -1 stands for "no target" in the field, but it is not accepted as an argument: a target
    // cannot be detached this way.
    for (int32_t n : {-1, 6})
    {
        try
        {
            pad->AttachTarget(n);
            ADD_FAILURE() << n;
        }
        catch (const ZeException& error)
        {
            EXPECT_EQ(error.GetMessage().ToUTF8(), "Attempting to attach target " + std::to_string(n));
        }
    }
    // A refused index changes nothing, so the range is checked before the field is written.
    EXPECT_EQ(pad->target, -1);

    ZeCustomGUIKnobItem knob;
    knob.name = ZeString("Drive");
    knob.x = 10;
    knob.y = 20;
    knob.width = knob.height = 64;
    // The text consists of type, name, position and size, with two blanks between the last two.
    // Whoever compares or parses it has to keep both.
    EXPECT_EQ(knob.GetListText().ToUTF8(), "Knob Drive (10,20  64x64)");
    EXPECT_EQ(knob.GetContent().Get()->textColor, knob.itemColor);
    // The item is its own entry in the list, and the check box of that entry is its enabled
    // setting.
    knob.SetCheck(0);
    EXPECT_FALSE(knob.enabled);

    ZeXMLElement e;
    ZeCustomGUIButtonItem button;
    // A key missing from the element does not speak against a match, so an empty element fits the
    // button. A "Lock" of 2 ends the match, and for a Text item the "Font" of "title" does so in
    // the same way.
    EXPECT_TRUE(button.MatchesStyleItem(e));
    e.SetAttribute(ZeHashedString("Lock"), ZeVariant(2));
    EXPECT_FALSE(button.MatchesStyleItem(e));
    ZeCustomGUITextItem text;
    EXPECT_TRUE(text.MatchesStyleItem(e));
    e.SetAttribute(ZeHashedString("Font"), ZeVariant(ZeString("title")));
    EXPECT_FALSE(text.MatchesStyleItem(e));
    // The analyzer and the tuner are never styled, whatever the element holds; they still take
    // styles in principle, so only the matching keeps "Load style" off them.
    ZeXMLElement empty;
    ZeCustomGUIAnalyzerItem analyzer;
    ZeCustomGUITunerItem tuner;
    EXPECT_FALSE(analyzer.MatchesStyleItem(empty));
    EXPECT_FALSE(tuner.MatchesStyleItem(empty));
    EXPECT_TRUE(ZeCustomGUIMeterItem().MatchesStyleItem(empty));

    // Frame size of a knob with its own images.
    knob.custom = 1;
    // The image is a strip of frames one below the other: 3000 rows divided by 30 frames give a
    // frame size of 100, although the strip is 120 wide.
    knob.imageArc = ZeBitmap(120, 3000);
    knob.overrideCount = 30;
    knob.UpdateFrameSize();
    EXPECT_EQ(knob.frameSize, 100);
    // With no count given the frames are taken as square, so the width of 120 is the frame size.
    knob.overrideCount = 0;
    knob.UpdateFrameSize();
    EXPECT_EQ(knob.frameSize, 120);
    knob.overrideHeight = 64;
    // A given height is used directly. The frame size is a stored result: it follows these fields
    // when UpdateFrameSize is called, not when they are set.
    knob.UpdateFrameSize();
    EXPECT_EQ(knob.frameSize, 64);
}

// The target's default is read after the target is limited to the plug-in's multiparameters; the
// limited index is kept.
TEST_F(ZeCustomGUIItemTest, TargetDefaultClampsTheTargetFirst)
{
    ZeGainTestPlugin* plugin = new ZeGainTestPlugin(3, 6);
    ZeTestHost host{plugin};
    plugin->Setup();
    // Two different defaults show which multiparameter was really read. An index of 9 that ended
    // anywhere but at 5 would not give 0.75.
    ZePluginModulation(*plugin).GetMultiParameter(2)->Value.SetDefault(0.25);
    ZePluginModulation(*plugin).GetMultiParameter(5)->Value.SetDefault(0.75);
    ZeCustomGUI project;
    project.plugin = plugin;
    ZeCustomGUIItem* knob = project.AddItem(std::make_unique<ZeCustomGUIKnobItem>());
    const struct
    {
        int32_t target;
        int32_t kept;
        double expected;
    } cases[] = {{2, 2, 0.25}, {9, 5, 0.75}, {-1, -1, 0.0}, {-7, -1, 0.0}};
    for (const auto& c : cases)
    {
        // Writing the field directly goes round the range check of AttachTarget, which would
        // refuse 9 and -7. An item can hold such a value, for instance when its project is used
        // with another plug-in.
        knob->target = c.target;
        EXPECT_DOUBLE_EQ(knob->GetMultiParameterDefault(), c.expected) << c.target;
        // Asking for the default also changes the item: 9 is replaced by 5 and -7 by -1. A caller
        // must not expect the target to be untouched afterwards.
        EXPECT_EQ(knob->target, c.kept) << c.target;
    }
    // Without a plug-in there is nothing to point at.
    ZeCustomGUIKnobItem alone;
    alone.target = 3;
    EXPECT_DOUBLE_EQ(alone.GetMultiParameterDefault(), 0.0);
    EXPECT_EQ(alone.target, -1);
}

// Position and size scale separately by the variant's factor, halves rounding to even; a variant
// past the GUI's count has no size.
TEST_F(ZeCustomGUIItemTest, RectOfASizeVariantRoundsPositionAndSizeSeparately)
{
    // No plug-in is needed, as the rectangle depends on the item and on the project's settings
    // alone.
    ZeCustomGUI project;
    ZeCustomGUIItem* knob = project.AddItem(std::make_unique<ZeCustomGUIKnobItem>());
    knob->x = 10;
    knob->y = 20;
    knob->width = 30;
    knob->height = 40;
    // Second of three sizes has the factor 0.75: x is 7.5, rounded to 8, and the width 22.5,
    // rounded to 22, so the right edge is 8 + 22 - 1 = 29. Fourth of four has 0.25: x is 2.5,
    // rounded to 2, and the width 7.5, rounded to 8, giving 9. Rounding the edges instead of
    // position and size would give other results.
    const struct
    {
        int32_t variants;
        int32_t index;
        ZeRect expected;
    } cases[] = {{3, 1, {10, 20, 39, 59}}, {3, 2, {8, 15, 29, 44}},  {3, 3, {5, 10, 19, 29}}, {2, 2, {5, 10, 19, 29}},
                 {4, 4, {2, 5, 9, 14}},    {4, 0, {10, 20, 39, 59}}, {2, 3, {0, 0, -1, -1}},  {1, 2, {0, 0, -1, -1}},
                 {3, 4, {0, 0, -1, -1}},   {4, 5, {0, 0, -1, -1}},   {6, 4, {2, 5, 9, 14}}};
    // Index 0 gives the full size like index 1. An index past the count gives 0,0,-1,-1, which is
    // a width and height of 0 when the corners belong to the rectangle. A count of 6 is still
    // served: its fourth variant equals that of a count of 4.
    for (const auto& c : cases)
    {
        // The count is read from the project at each call, so changing the setting needs no update
        // of the item.
        project.settings.subSizeCount = c.variants;
        EXPECT_EQ(knob->GetRect(c.index), c.expected) << c.variants << "/" << c.index;
    }
}

TEST_F(ZeCustomGUIItemTest, OrderTargetsGiveTheEntryTextsAndImagesGiveTheAspect)
{
    ZeGainTestPlugin* plugin = new ZeGainTestPlugin(3, 6);
    ZeTestHost host{plugin};
    plugin->Setup();
    ZeCustomGUI project;
    project.plugin = plugin;
    auto* order = static_cast<ZeCustomGUIOrderItem*>(project.AddItem(std::make_unique<ZeCustomGUIOrderItem>()));
    struct Case
    {
        const char* info;
        const char* expected;
    };
    // The help text from "<p>" on is dropped, the rest is split at the semicolons, and in each
    // entry all from the first "#" or "*" is cut, so "Filter#Red*2" gives "Filter". An empty entry
    // stays in the list, as in "Comp;;EQ"; without it the entries after it would move to other
    // positions.
    const Case cases[] = {
        {"Filter#Red*2;Drive*-1;Delay#00FF00<p>Moves the effects", "Filter;Drive;Delay"},
        {"Comp*3#blue;;EQ", "Comp;;EQ"},
        {"<p>Only help", ""},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.info);
        // A leftover text shows that attaching replaces the entries, even when the new list is
        // empty.
        order->itemsText = ZeString("kept?");
        // The information has to be in place before the call, since attaching is what reads it.
        ZePluginModulation(*plugin).GetMultiParameter(1)->Info = ZeString::FromUTF8(c.info);
        EXPECT_TRUE(order->AttachTarget(1));
        EXPECT_EQ(order->itemsText.ToUTF8(), c.expected);
    }

    ZeCustomGUIButtonItem button;
    button.width = 90;
    button.height = 64;
    button.ApplyImageAspect();
    EXPECT_EQ(button.height, 64) << "no ratio asked";
    button.keepRatio = true;
    button.ApplyImageAspect();
    EXPECT_EQ(button.height, 64) << "no image";
    button.custom = 1;
    button.images[0] = ZeBitmap(40, 30);
    // The image of the other state has a very different shape. It would give 90 x 90 / 10 = 810,
    // so the result shows that state 0 decides.
    button.images[1] = ZeBitmap(10, 90);
    button.ApplyImageAspect();
    EXPECT_EQ(button.height, 67) << "30 x 90 / 40, truncated, from the state-0 image";
    // In template mode the template's face decides, not the own image.
    button.custom = 0;
    // The own images are still set, so a height of 10 can come only from the template. Taking the
    // own image would leave 67.
    button.templateImages[0] = ZeBitmap(90, 10);
    button.ApplyImageAspect();
    EXPECT_EQ(button.height, 10) << "10 x 90 / 90 from the template's state-0 image";
    ZeCustomGUISelectorItem selector;
    selector.keepRatio = true;
    selector.custom = 1;
    selector.width = 100;
    selector.images[0] = ZeBitmap(300, 20);
    selector.ApplyImageAspect();
    // 20 x 100 / 300 is 6.67, which is cut to 6 and not rounded to 7.
    EXPECT_EQ(selector.height, 6);
    ZeCustomGUIKnobItem knob;
    knob.width = 40;
    knob.height = 60;
    knob.ApplyImageAspect();
    // A Knob is made square from its shorter side, whichever that is, so it never grows beyond the
    // space it had. It needs neither an image nor the keepRatio setting for that.
    EXPECT_EQ(knob.width, 40);
    EXPECT_EQ(knob.height, 40);
    knob.width = 300;
    knob.height = 200;
    knob.ApplyImageAspect();
    EXPECT_EQ(std::make_pair(knob.width, knob.height), std::make_pair(200, 200));
    // The other kinds keep any size.
    for (const char* type : {"Panel", "Text", "Image", "Slider", "Units", "Menu", "XYPad", "Order", "Analyzer", "Tuner",
                             "Meter", "Needle"})
    {
        std::unique_ptr<ZeCustomGUIItem> item = ZeCustomGUIItem::Create(ZeString::FromUTF8(type));
        item->width = 300;
        item->height = 200;
        item->ApplyImageAspect();
        EXPECT_EQ(std::make_pair(item->width, item->height), std::make_pair(300, 200)) << type;
    }
}

TEST_F(ZeCustomGUIItemTest, GroupCopiesReachItemsOfTheSameType)
{
    ZeCustomGUI project;
    auto* a = static_cast<ZeCustomGUIPanelItem*>(project.AddItem(std::make_unique<ZeCustomGUIPanelItem>()));
    auto* b = static_cast<ZeCustomGUIPanelItem*>(project.AddItem(std::make_unique<ZeCustomGUIPanelItem>()));
    auto* c = static_cast<ZeCustomGUIPanelItem*>(project.AddItem(std::make_unique<ZeCustomGUIPanelItem>()));
    // An item of another kind in the same project: the copy has to pass it by, as it has no blur
    // settings to receive.
    project.AddItem(std::make_unique<ZeCustomGUITextItem>());
    a->blurAmount = 0.25;
    a->round = 9;
    a->x = 40;
    // Nothing is selected yet, so all the other Panels receive the group.
    a->CopyGroupToSameType(ZeCustomGUIGroup::kPanelBlur);
    EXPECT_DOUBLE_EQ(b->blurAmount, 0.25);
    EXPECT_DOUBLE_EQ(c->blurAmount, 0.25);
    // The rounding was changed in the source as well but lies outside the blur group, and the
    // position belongs to the identity, so both stay as they were.
    EXPECT_EQ(b->round, 0);
    EXPECT_EQ(b->x, 0);
    // With more than one item selected, only the selected ones receive the group.
    a->round = 3;
    // The source counts as one of the selected items. It takes a second one for the selection to
    // limit who receives the copy.
    a->selected = true;
    c->selected = true;
    a->CopyGroupToSameType(ZeCustomGUIGroup::kAll);
    EXPECT_EQ(c->round, 3);
    EXPECT_EQ(b->round, 0);
    // Even a copy of all groups goes without the identity: the source stands at 40, and the
    // receiver stays at 0. Otherwise the copies would all land on top of the source.
    EXPECT_EQ(c->x, 0);
}

TEST_F(ZeCustomGUIItemTest, ColourInversionChangesColoursOnly)
{
    EXPECT_EQ(
        []
        {
            ZeColor c = ZeColor::FromRGBA(255, 255, 255, 7);
            c.InvertBrightness();
            return c;
        }(),
        ZeColor::FromRGBA(0, 0, 0, 7));
    EXPECT_EQ(
        []
        {
            // The largest channel, 200, becomes 255 - 200 = 55, and the others are scaled by the
            // same 55 / 200: 100 gives 27.5, cut to 27, and 0 stays 0. The hue is kept, which
            // inverting each channel by itself would not do. The opacity takes no part.
            ZeColor c = ZeColor::FromRGBA(200, 100, 0, 255);
            c.InvertBrightness();
            return c;
        }(),
        ZeColor::FromRGBA(55, 27, 0, 255));
    // Per kind: the keys that change are colours and colour adjustments, and their number is the
    // kind's number of colour settings (adjustments with a colour and an amount count twice).
    struct Case
    {
        // The expected keys are one sorted string. A key in a sub-element has the element's name
        // in front, as in "Border0/Colorize".
        const char* kind;
        const char* changed;
    };
    const Case cases[] = {
        {"Button", "AdjustBrightness Colorize RectColor0 RectColor1 TextColor TextColorPressed"},
        {"Image", "AdjustBrightness Colorize"},
        {"Knob", "AdjustBrightness Border0/AdjustBrightness Border0/Colorize Border1/AdjustBrightness "
                 "Border1/Colorize Colorize NameColor UnitColor UnitDotColor"},
        {"Menu", "AdjustBrightness ArrowColor ArrowFillColor Colorize TextColor"},
        {"Panel", "AdjustBrightness BorderColor Colorize FillColor1 FillColor2"},
        {"Selector", "AdjustBrightness Colorize RectColor0 RectColor1 TextColor TextColorPressed "
                     "ValueImagesColorize/AdjustBrightness ValueImagesColorize/Colorize"},
        {"Slider", "AdjustBrightness Color ColorBg Colorize ColorizeBg/AdjustBrightness ColorizeBg/Colorize "
                   "UnitLineColor UnitTextColor"},
        {"Text", "BackgroundColor Color GlowColor OutlineColor"},
        {"Units", "AdjustBrightness Colorize TextColor"},
        {"XYPad", "AdjustBrightness ColorBg ColorLines Colorize ColorizeBg/AdjustBrightness ColorizeBg/Colorize"},
        {"Meter", ""},
        {"Order", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        auto item = Make(c.kind);
        item->name = ZeString("n");
        // Give every colour adjustment an amount, so that its inversion shows.
        ZeXMLElement before;
        Save(*item, before, true, 0);
        // The lambda calls itself to reach all depths, which is why it is held in a std::function
        // captured by reference.
        std::function<void(ZeXMLElement&)> setAmounts = [&](ZeXMLElement& el)
        {
            // An inverted amount of 0 would still be 0 and would not be seen as a change, so each
            // element gets 0.25.
            el.SetAttribute(ZeHashedString("AdjustBrightness"), ZeVariant(0.25));
            for (ZeXMLElement* s = el.GetFirstSubItem(); s != nullptr; s = s->GetNext())
                setAmounts(*s);
        };
        setAmounts(before);
        Load(*item, before, true, 0);
        // Saving again after the load removes the amounts that were put on elements where no
        // setting reads them. Left in "before", they would be missing from "after" and be reported
        // as changes.
        Save(*item, before, true, 0);
        item->InvertColors();
        ZeXMLElement after;
        Save(*item, after, true, 0);
        // Collect the attributes that differ, with their sub-element path.
        std::vector<std::string> changed;
        std::function<void(ZeXMLElement&, ZeXMLElement&, const std::string&)> diff =
            [&](ZeXMLElement& x, ZeXMLElement& y, const std::string& path)
        {
            // The names of both sides are joined, because a colour that leaves or reaches its
            // default through the inversion is written on one side only.
            std::set<std::string> keys;
            for (ZeXMLAttribute* a = x.GetFirstAttribute(); a != nullptr; a = a->GetNext())
                keys.insert(a->GetName().Text().ToUTF8());
            for (ZeXMLAttribute* a = y.GetFirstAttribute(); a != nullptr; a = a->GetNext())
                keys.insert(a->GetName().Text().ToUTF8());
            for (const std::string& k : keys)
            {
                const ZeHashedString name{ZeString::FromUTF8(k)};
                // "?" stands for a missing attribute, so that one that is absent differs from one
                // that is present but empty.
                if (x.GetAttributeString(name, ZeString("?")).ToUTF8() !=
                    y.GetAttributeString(name, ZeString("?")).ToUTF8())
                    changed.push_back(path + k);
            }
            for (ZeXMLElement* s = x.GetFirstSubItem(); s != nullptr; s = s->GetNext())
                if (ZeXMLElement* t = y.FindSubItem(s->GetName()))
                    diff(*s, *t, path + s->GetName().ToUTF8() + "/");
        };
        diff(before, after, "");
        // The walk gives the attributes of an element first and those of its sub-elements after
        // them. Sorting brings the paths into the order of the table, where "Border0/Colorize"
        // stands before "Colorize".
        std::sort(changed.begin(), changed.end());
        std::string joined;
        for (const std::string& k : changed)
            joined += (joined.empty() ? "" : " ") + k;
        EXPECT_EQ(joined, c.changed);
    }
}

TEST_F(ZeCustomGUIItemTest, TextTransformKeysAndRewriting)
{
    ZeTextTransform transform;
    ZeXMLElement e;
    // One Store method does both directions: the flag in the context makes it write, and 0 makes
    // it read. A new key thus has to be added in a single place.
    ZeStoreContext save{ZeStoreContext::kSaving, &e};
    transform.Store(save);
    // With all settings at their defaults nothing is written, so elements that use no transform
    // stay short.
    EXPECT_EQ(e.GetAttributeCount(), 0);
    transform.spaceIsNewLine = true;
    // The text is a set of single characters and not one separator: both the underscore and the
    // hyphen in "a_b-c" become line breaks.
    transform.spaceChars = ZeString("_-");
    EXPECT_EQ(transform.TransformText(ZeString("a_b-c")).ToUTF8(), "a\nb\nc");
    transform.Store(save);
    EXPECT_EQ(Attributes(e), "spaceisnewline=1 spacechars=_-");
    ZeTextTransform loaded;
    ZeStoreContext load{0, &e};
    loaded.Store(load);
    EXPECT_TRUE(loaded.spaceIsNewLine);
    EXPECT_EQ(loaded.spaceChars.ToUTF8(), "_-");
    ZeTextTransform decimals;
    decimals.removeDecimals = true;
    // The point and the digits after it are removed, and the unit behind them stays. A text
    // without a point passes unchanged.
    EXPECT_EQ(decimals.TransformText(ZeString("12.50 dB")).ToUTF8(), "12 dB");
    EXPECT_EQ(decimals.TransformText(ZeString("12 dB")).ToUTF8(), "12 dB");
    decimals.removeUnits = true;
    // Both settings work together, and the blank before the unit goes with it.
    EXPECT_EQ(decimals.TransformText(ZeString("12.50 dB")).ToUTF8(), "12");
    ZeXMLElement empty;
    ZeStoreContext loadEmpty{0, &empty};
    // Loading into an object that was already filled resets it: missing keys bring back the
    // defaults, here a single blank, and the earlier "_-" does not stay.
    loaded.Store(loadEmpty);
    EXPECT_FALSE(loaded.spaceIsNewLine);
    EXPECT_EQ(loaded.spaceChars.ToUTF8(), " ");
}
