// The parameters' editor controls: the control kinds, captions, help texts with their range line and
// labels in a layout.
#include "controls/ZeStatic.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeTracker.h"
#include "controls/values/ZeValueButton.h"
#include "gui/layouts/ZeLayout.h"
#include "plugin/parameters/ZeParameter.h"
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
