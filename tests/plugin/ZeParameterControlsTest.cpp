// The parameters' editor controls: the control kinds, captions, help texts with their range line and
// labels in a layout, and parameters without an installed editor, which make and connect none.
#include "controls/ZeButton.h"
#include "controls/ZeStatic.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSelector.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeTracker.h"
#include "controls/values/ZeValueButton.h"
#include "core/ZeEvent.h"
#include "core/text/format/ZeValueText.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/ZeParameterControlHooks.h"
#include "plugin/parameters/kinds/ZeFeatureParameters.h"
#include "plugin/parameters/kinds/ZeFileParameter.h"
#include "plugin/parameters/kinds/ZeFrequencyParameter.h"
#include "tests/gui/ZeGuiTestSupport.h"

#include <gtest/gtest.h>

TEST(ZeParameterControlsTest, KindsHelpAndCaptions)
{
    guitest::HeadlessScope scope;
    ZeControl panel(&scope.root, ZeString("panel"));

    ZeDecibelParameter gain;
    gain.SetupRange(nullptr, ZeString("Output gain"), ZeString(), ZeString("The output level."), -24.0, 24.0, 0.0);
    ZeControl* control = nullptr;
    int32_t hint = -1;
    ZeControl* made = gain.CreateControl(&panel, control, &hint);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made, control);
    EXPECT_NE(dynamic_cast<ZeKnob*>(control), nullptr) << "a knob by default";
    EXPECT_EQ(hint, 0);
    ZeValueBinding& binding = *gain.GetBinding();
    std::string expected = "The output level.<p><range>Range: " + binding.NormalizedToText(0.0).ToUTF8() + " to " +
                           binding.NormalizedToText(1.0).ToUTF8() + ", default " +
                           binding.NormalizedToText(0.5).ToUTF8() + "</range>";
    EXPECT_EQ(control->help.ToUTF8(), expected);
    EXPECT_EQ(binding.NormalizedToText(0.0).ToUTF8(), "-24.00 dB") << "the decibel format";
    EXPECT_EQ(gain.GetCaption().ToUTF8(), "Output gain") << "no short name: the name is the caption";

    ZeDoubleParameter plain(ZeDoubleLaw::Percent);
    plain.SetupRange(nullptr, ZeString("Mix"), ZeString("M"), ZeString(), 0.0, 1.0, 0.5);
    plain.SetControlKind(0x02);
    plain.SetControlFlags(static_cast<uint8_t>(plain.GetControlFlags() | 0x04));
    ZeControl* tracker = nullptr;
    plain.CreateControl(&panel, tracker, &hint);
    EXPECT_NE(dynamic_cast<ZeTracker*>(tracker), nullptr);
    EXPECT_EQ(hint, 2) << "a plain tracker keeps the label hint";
    EXPECT_TRUE(tracker->help.IsEmpty()) << "no help text: no help and no range line";
    plain.SetControlKind(0x01);
    ZeControl* button = nullptr;
    plain.CreateControl(&panel, button, nullptr);
    EXPECT_NE(dynamic_cast<ZeValueButton*>(button), nullptr);

    static const char* const kItems[] = {"One", "Two", "Three"};
    ZeChoiceParameter choice;
    choice.SetupChoice(nullptr, ZeString("Mode"), ZeString(), ZeString("Pick one."), kItems, 3, 1);
    choice.SetChoiceStyle(0x04);
    ZeControl* switcher = nullptr;
    choice.CreateControl(&panel, switcher, &hint);
    EXPECT_NE(dynamic_cast<ZeSwitcher*>(switcher), nullptr);
    EXPECT_EQ(switcher->help.ToUTF8(), "Pick one.") << "a choice's help has no range line";
}

TEST(ZeParameterControlsTest, LabelsAndConnection)
{
    guitest::HeadlessScope scope;
    ZeControl panel(&scope.root, ZeString("panel"));
    ZeDoubleParameter mix(ZeDoubleLaw::Percent);
    mix.SetupRange(nullptr, ZeString("Mix"), ZeString("Mix"), ZeString(), 0.0, 1.0, 0.5);
    mix.SetControlKind(0x02);
    mix.SetControlFlags(static_cast<uint8_t>(mix.GetControlFlags() | 0x04));
    ZeControl* made = mix.CreateLabel(&panel, nullptr, true, true);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(panel.FindControl(ZeString("MixLabel")), nullptr) << "the label beside the control";
    EXPECT_EQ(mix.GetMainControl(), made);
    EXPECT_EQ(mix.OnChange.GetHandlerCount(), 1);

    ZeChoiceParameter none;
    ZeValueParameter& base = none;
    ZeControl* control = nullptr;
    EXPECT_NE(base.CreateControl(&panel, control, nullptr), nullptr);
    ZeSwitchParameter on;
    EXPECT_EQ(on.CreateLabel(&panel, nullptr, true, true), nullptr) << "a kind without a control";
}

TEST(ZeParameterControlsTest, IntegerKindsHelpAndTheRandomButton)
{
    guitest::HeadlessScope scope;
    ZeControl panel(&scope.root, ZeString("panel"));
    ZeValueParameter_IntOff steps;
    steps.SetupRange_Int(nullptr, ZeString("Step count"), ZeString("Steps"), ZeString("How many."), 1, 1000, 1);
    steps.SetControlKind(0);
    ZeControl* control = nullptr;
    int32_t span = -1;
    ZeControl* made = steps.CreateControl(&panel, control, &span);
    auto* knob = dynamic_cast<ZeKnob*>(control);
    ASSERT_NE(knob, nullptr) << "no kind bits: a knob";
    EXPECT_EQ(made, control);
    EXPECT_EQ(span, 0);
    EXPECT_FALSE(knob->valueFlags.choiceMenu) << "the integer knob has no value menu";
    EXPECT_EQ(control->help.ToUTF8(), "How many.<p><range>Range: Off to 1000, default Off</range>");

    struct Case
    {
        const char* name;
        uint8_t kind;
        bool captioned;
    };
    for (const Case& c : {Case{"tracker", 0x08, false}, Case{"switcher", 0x22, false}, Case{"selector", 0x04, false},
                          Case{"value button", 0x01, false}, Case{"captioned switcher", 0x62, true},
                          Case{"captioned value button", 0x41, true}})
    {
        SCOPED_TRACE(c.name);
        steps.SetControlKind(c.kind);
        control = nullptr;
        made = steps.CreateControl(&panel, control, &span);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(made != control, c.captioned) << "captioned rows hand out their panel";
        if ((c.kind & 0x08) != 0)
        {
            EXPECT_NE(dynamic_cast<ZeTracker*>(control), nullptr);
        }
        if ((c.kind & 0x02) != 0)
        {
            EXPECT_NE(dynamic_cast<ZeSwitcher*>(control), nullptr);
        }
        if ((c.kind & 0x04) != 0)
        {
            EXPECT_NE(dynamic_cast<ZeSelector*>(control), nullptr);
        }
        if ((c.kind & 0x01) != 0)
        {
            auto* button = dynamic_cast<ZeValueButton*>(control);
            ASSERT_NE(button, nullptr);
            EXPECT_FALSE(button->valueFlags.choiceMenu);
        }
    }

    // The random button: every click draws a value of the range and announces it.
    ZeValueParameter_Int dice;
    dice.SetupRange_Int(nullptr, ZeString("Dice"), ZeString(), ZeString(), 1, 3, 2);
    dice.SetControlKind(0x10);
    int32_t changes = 0;
    dice.OnChange.AddHandler(&dice, [&changes](ZeParameterEventArgs&) { ++changes; });
    made = dice.CreateControl(&panel, control, nullptr);
    auto* button = dynamic_cast<ZeButton*>(control);
    ASSERT_NE(button, nullptr);
    bool seen[4] = {false, false, false, false};
    for (int32_t i = 0; i < 40; ++i)
    {
        button->Click();
        ZeGlobalEventQueue().Run();
        ASSERT_GE(dice.GetValue(), 1);
        ASSERT_LE(dice.GetValue(), 3);
        seen[dice.GetValue()] = true;
    }
    EXPECT_TRUE(seen[1] && seen[3]) << "both ends can come up";
    EXPECT_GT(changes, 0);
}

TEST(ZeParameterControlsTest, AddControlConnectsAndLaysOut)
{
    guitest::HeadlessScope scope;
    ZeControl panel(&scope.root, ZeString("panel"));
    auto* grid = new ZeLayoutGrid(&panel, 2);
    ZeFrequencyParameter lowPass(ZeOffEnd::Maximum);
    lowPass.SetupRange(nullptr, ZeString("Low-pass"), ZeString("LP"), ZeString("Cut."), 20.0, 20000.0, 20000.0);
    ZeControl* control = lowPass.AddControl(&panel, nullptr);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->help.ToUTF8(),
              "Cut.<p><range>Range: " + FormatFrequency(20.0).ToUTF8() + " to Off, default Off</range>");
    EXPECT_EQ(control->ownerLayout, grid) << "added to the parent's last layout";
    EXPECT_GT(lowPass.OnChange.GetHandlerCount(), 0) << "the control follows the parameter";

    ZeSwitchParameter none;
    EXPECT_EQ(none.AddControl(&panel, grid), nullptr) << "a kind without a control adds nothing";
}

TEST(ZeParameterControlsTest, WithoutAnInstalledEditorTheParametersAreHeadless)
{
    // A program that installs no editor: its parameters make no control and connect none. The test
    // program installs the editor at its start; the hooks go back to it whatever happens here.
    guitest::HeadlessScope scope;
    ZeControl panel(&scope.root, ZeString("panel"));
    ZeDoubleParameter mix(ZeDoubleLaw::Percent);
    mix.SetupRange(nullptr, ZeString("Mix"), ZeString(), ZeString("Wet."), 0.0, 1.0, 0.5);
    ZeValueParameter_Int steps;
    steps.SetupRange_Int(nullptr, ZeString("Steps"), ZeString(), ZeString(), 1, 8, 4);
    static const char* const kItems[] = {"One", "Two"};
    ZeChoiceParameter mode;
    mode.SetupChoice(nullptr, ZeString("Mode"), ZeString(), ZeString(), kItems, 2, 0);
    ZeFileParameter file;
    file.Setup(nullptr, ZeString("File"), ZeString(), ZeString(), ZeString("a.wav"), ZeFilePresentation::EditBox,
               nullptr);
    struct Case
    {
        const char* name;
        ZeValueParameter* parameter;
    };
    const Case cases[] = {{"double", &mix}, {"integer", &steps}, {"choice", &mode}, {"file", &file}};
    ZeControl knob(&scope.root, ZeString("knob"));
    ZeGroupParameter group;
    group.Setup(nullptr, ZeString("Group"), ZeString(), ZeString(), false);
    group.SetMainControl(&knob);
    group.SetFlag(ZeParameterFlag::Enabled, false);
    const uint32_t kParameterTag = ZeMakeTag("PARA");

    struct Uninstalled
    {
        const ZeParameterControlHooks installed = ZeParameterControlHooks::s_installed;
        Uninstalled() { ZeParameterControlHooks::s_installed = ZeParameterControlHooks{}; }
        ~Uninstalled() { ZeParameterControlHooks::s_installed = installed; }
    };
    {
        Uninstalled uninstalled;
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            ZeControl* control = &knob;
            int32_t hint = -1;
            EXPECT_EQ(c.parameter->CreateControl(&panel, control, &hint), nullptr);
            EXPECT_EQ(control, nullptr);
            EXPECT_EQ(hint, 0);
            EXPECT_EQ(c.parameter->AddControl(&panel, nullptr), nullptr);
            EXPECT_EQ(c.parameter->CreateLabel(&panel, nullptr, true, true), nullptr);
        }
        EXPECT_EQ(panel.children.Count(), 0) << "nothing was made";
        EXPECT_EQ(mix.CreateModulationButton(&panel), nullptr) << "not even the spacer";
        mix.ConnectControl(&knob);
        EXPECT_EQ(knob.propertySlots.Find(kParameterTag), -1);
        EXPECT_EQ(mix.OnChange.GetHandlerCount(), 0);
        EXPECT_FALSE(group.UpdateControlStates());
        EXPECT_TRUE(knob.flags.enabled) << "the group's panel is left alone";
    }

    // The installed editor makes and connects them.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeControl* control = nullptr;
        EXPECT_NE(c.parameter->CreateControl(&panel, control, nullptr), nullptr);
        EXPECT_NE(control, nullptr);
    }
    EXPECT_NE(mix.CreateModulationButton(&panel), nullptr) << "the spacer of a parameter without modulation";
    mix.ConnectControl(&knob);
    EXPECT_GE(knob.propertySlots.Find(kParameterTag), 0);
    EXPECT_EQ(mix.OnChange.GetHandlerCount(), 1);
    group.UpdateControlStates();
    EXPECT_FALSE(knob.flags.enabled) << "the group's panel shows its state";
}
