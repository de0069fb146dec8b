// The parameters' editor controls: the control kinds, captions, help texts with their range line and
// labels in a layout, and the parameters themselves, which make and connect none.
#include "plugin/editors/panel/ZeParameterControls.h"

#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeStatic.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSelector.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeTracker.h"
#include "controls/values/ZeValueButton.h"
#include "core/ZeEvent.h"
#include "core/text/format/ZeValueText.h"
#include "gui/ZeCaptionButton.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/kinds/ZeFeatureParameters.h"
#include "plugin/parameters/kinds/ZeFileParameter.h"
#include "plugin/parameters/kinds/ZeFrequencyParameter.h"
#include "tests/gui/ZeGuiTestSupport.h"

#include <gtest/gtest.h>

TEST(ZeParameterControlsTest, KindsHelpAndCaptions)
{
    // The scope is declared first in each test, so it is destroyed last, after the panel that
    // hangs from its root.
    guitest::HeadlessScope scope;
    ZeControl panel(&scope.root, ZeString("panel"));

    ZeDecibelParameter gain;
    gain.SetupRange(nullptr, ZeString("Output gain"), ZeString(), ZeString("The output level."), -24.0, 24.0, 0.0);
    ZeControl* control = nullptr;
    // Starting at -1 makes the 0 expected below proof that CreateControl wrote the hint.
    int32_t hint = -1;
    ZeControl* made = ZeParameterControls::CreateControl(gain, &panel, control, &hint);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made, control);
    EXPECT_NE(dynamic_cast<ZeKnob*>(control), nullptr) << "a knob by default";
    EXPECT_EQ(hint, 0);
    ZeValueBinding& binding = *gain.GetBinding();
    // The range line is assembled from the binding's own texts. The default of 0 lies midway
    // between -24 and 24, which is position 0.5.
    std::string expected = "The output level.<p><range>Range: " + binding.NormalizedToText(0.0).ToUTF8() + " to " +
                           binding.NormalizedToText(1.0).ToUTF8() + ", default " +
                           binding.NormalizedToText(0.5).ToUTF8() + "</range>";
    EXPECT_EQ(control->help.ToUTF8(), expected);
    // The expected help above comes from the same binding and would follow a change of format, so
    // one text is pinned literally here.
    EXPECT_EQ(binding.NormalizedToText(0.0).ToUTF8(), "-24.00 dB") << "the decibel format";
    EXPECT_EQ(gain.GetCaption().ToUTF8(), "Output gain") << "no short name: the name is the caption";

    ZeDoubleParameter plain(ZeDoubleLaw::Percent);
    plain.SetupRange(nullptr, ZeString("Mix"), ZeString("M"), ZeString(), 0.0, 1.0, 0.5);
    plain.SetControlKind(0x02);
    // The bit is added to the flags already set, so the parameter's other control flags stay as
    // they were.
    plain.SetControlFlags(static_cast<uint8_t>(plain.GetControlFlags() | 0x04));
    ZeControl* tracker = nullptr;
    ZeParameterControls::CreateControl(plain, &panel, tracker, &hint);
    EXPECT_NE(dynamic_cast<ZeTracker*>(tracker), nullptr);
    EXPECT_EQ(hint, 2) << "a plain tracker keeps the label hint";
    EXPECT_TRUE(tracker->help.IsEmpty()) << "no help text: no help and no range line";
    // The same parameter makes a second control of another kind, so the kind is read when a
    // control is created. The call also passes no hint, which CreateControl has to accept.
    plain.SetControlKind(0x01);
    ZeControl* button = nullptr;
    ZeParameterControls::CreateControl(plain, &panel, button, nullptr);
    EXPECT_NE(dynamic_cast<ZeValueButton*>(button), nullptr);

    static const char* const kItems[] = {"One", "Two", "Three"};
    ZeChoiceParameter choice;
    choice.SetupChoice(nullptr, ZeString("Mode"), ZeString(), ZeString("Pick one."), kItems, 3, 1);
    choice.SetChoiceStyle(0x04);
    ZeControl* switcher = nullptr;
    ZeParameterControls::CreateControl(choice, &panel, switcher, &hint);
    EXPECT_NE(dynamic_cast<ZeSwitcher*>(switcher), nullptr);
    EXPECT_EQ(switcher->help.ToUTF8(), "Pick one.") << "a choice's help has no range line";
}

// A choice shown as a selector, alone or in a captioned row, asks for a row height of 24, as the
// selectors of the other kinds do; the switcher keeps its own size.
TEST(ZeParameterControlsTest, ChoiceSelectorsAskForTheirRowHeight)
{
    guitest::HeadlessScope scope;
    ZeControl panel(&scope.root, ZeString("panel"));
    static const char* const kItems[] = {"One", "Two", "Three"};
    // Bit 0x02 decides between the two controls: 0x02 and 0x0A give a selector, 0x00 and 0x08 a
    // switcher. Bit 0x08 is set in one row of each pair and must not affect the kind or the
    // requested height.
    const struct
    {
        uint8_t style;
        bool selector;
    } cases[] = {{0x02, true}, {0x0A, true}, {0x00, false}, {0x08, false}};
    for (const auto& c : cases)
    {
        ZeChoiceParameter choice;
        choice.SetupChoice(nullptr, ZeString("Mode"), ZeString(), ZeString(), kItems, 3, 0);
        choice.SetChoiceStyle(c.style);
        ZeControl* control = nullptr;
        ASSERT_NE(ZeParameterControls::CreateControl(choice, &panel, control, nullptr), nullptr);
        // The checks look at the out control and not at the returned one, since a captioned row
        // can return the panel around the control.
        if (c.selector)
        {
            ASSERT_NE(dynamic_cast<ZeSelector*>(control), nullptr) << int(c.style);
            EXPECT_EQ(control->minimalClientSize.height, 24) << int(c.style);
        }
        else
        {
            ASSERT_NE(dynamic_cast<ZeSwitcher*>(control), nullptr) << int(c.style);
            // The switcher's own height is not pinned; the test just makes sure that it did not
            // receive the selectors' 24.
            EXPECT_NE(control->minimalClientSize.height, 24) << int(c.style);
        }
    }
}

TEST(ZeParameterControlsTest, LabelsAndConnection)
{
    guitest::HeadlessScope scope;
    ZeControl panel(&scope.root, ZeString("panel"));
    ZeDoubleParameter mix(ZeDoubleLaw::Percent);
    mix.SetupRange(nullptr, ZeString("Mix"), ZeString("Mix"), ZeString(), 0.0, 1.0, 0.5);
    mix.SetControlKind(0x02);
    mix.SetControlFlags(static_cast<uint8_t>(mix.GetControlFlags() | 0x04));
    ZeControl* made = ZeParameterControls::CreateLabel(mix, &panel, nullptr, true, true);
    ASSERT_NE(made, nullptr);
    // The label is found by the text "Mix" plus "Label". Name and short name are both "Mix" here,
    // so this check does not tell which of them the label uses.
    EXPECT_NE(panel.FindControl(ZeString("MixLabel")), nullptr) << "the label beside the control";
    EXPECT_EQ(ZeParameterControls::GetMainControl(mix), made);
    // CreateLabel also connects what it makes: the control is recorded as the parameter's main
    // control and one change handler is added.
    EXPECT_EQ(mix.OnChange.GetHandlerCount(), 1);

    ZeChoiceParameter none;
    // The call goes through the base type, so the builder has to find the actual kind at run time.
    // The choice has not been set up and has no items, and a control is still expected.
    ZeValueParameter& base = none;
    ZeControl* control = nullptr;
    EXPECT_NE(ZeParameterControls::CreateControl(base, &panel, control, nullptr), nullptr);
    // Null is a regular answer for a group, so a caller that handles mixed kinds has to check the
    // result before using it.
    ZeGroupParameter group;
    EXPECT_EQ(ZeParameterControls::CreateLabel(group, &panel, nullptr, true, true), nullptr)
        << "a kind without a control";
}

TEST(ZeParameterControlsTest, IntegerKindsHelpAndTheRandomButton)
{
    guitest::HeadlessScope scope;
    ZeControl panel(&scope.root, ZeString("panel"));
    ZeValueParameter_IntOff steps;
    // This kind shows its minimum as "Off". The default equals the minimum of 1, which is why the
    // help below reads "Off to 1000, default Off".
    steps.SetupRange_Int(nullptr, ZeString("Step count"), ZeString("Steps"), ZeString("How many."), 1, 1000, 1);
    steps.SetControlKind(0);
    ZeControl* control = nullptr;
    int32_t span = -1;
    ZeControl* made = ZeParameterControls::CreateControl(steps, &panel, control, &span);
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
    // The low bits choose the control: 0x01 value button, 0x02 switcher, 0x04 selector, 0x08
    // tracker. Bit 0x40 marks the captioned rows, so 0x41 is 0x40 + 0x01 and 0x62 is 0x40 + 0x22.
    for (const Case& c : {Case{"tracker", 0x08, false}, Case{"switcher", 0x22, false}, Case{"selector", 0x04, false},
                          Case{"value button", 0x01, false}, Case{"captioned switcher", 0x62, true},
                          Case{"captioned value button", 0x41, true}})
    {
        SCOPED_TRACE(c.name);
        steps.SetControlKind(c.kind);
        // Cleared in each round, so that a control left from the round before cannot satisfy the
        // checks.
        control = nullptr;
        made = ZeParameterControls::CreateControl(steps, &panel, control, &span);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(made != control, c.captioned) << "captioned rows hand out their panel";
        // Bits are tested instead of whole values, so a captioned case goes through the same type
        // check as its plain form: 0x62 and 0x22 both reach the switcher branch.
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
    // This counts announcements and not different values, because a draw may repeat the value the
    // parameter already has.
    dice.OnChange.AddHandler(&dice, [&changes](ZeParameterEventArgs&) { ++changes; });
    made = ZeParameterControls::CreateControl(dice, &panel, control, nullptr);
    auto* button = dynamic_cast<ZeButton*>(control);
    ASSERT_NE(button, nullptr);
    // Indexed by the value itself, so 1 to 3 are used and slot 0 stays false. The two range
    // assertions come before the write and end the test on failure, which keeps a value outside
    // the range from indexing past the array.
    bool seen[4] = {false, false, false, false};
    for (int32_t i = 0; i < 40; ++i)
    {
        button->Click();
        // Running the queue delivers what the click posted before the value is read and the next
        // click follows.
        ZeGlobalEventQueue().Run();
        ASSERT_GE(dice.GetValue(), 1);
        ASSERT_LE(dice.GetValue(), 3);
        seen[dice.GetValue()] = true;
    }
    // With three equally likely values, one given end stays away for 40 draws with a chance of
    // (2/3)^40, about 1 in 10 million, so the check is practically stable although the draws are
    // random.
    EXPECT_TRUE(seen[1] && seen[3]) << "both ends can come up";
    EXPECT_GT(changes, 0);
}

TEST(ZeParameterControlsTest, AddControlConnectsAndLaysOut)
{
    guitest::HeadlessScope scope;
    ZeControl panel(&scope.root, ZeString("panel"));
    // The grid is created before AddControl and is not passed to it. The null layout makes
    // AddControl look up the parent's last layout, which the ownerLayout check below confirms.
    auto* grid = new ZeLayoutGrid(&panel, 2);
    // The upper end stands for "Off". Maximum and default are both 20000, so the help shows "Off"
    // for each, while the lower end keeps its frequency text.
    ZeFrequencyParameter lowPass(ZeOffEnd::Maximum);
    lowPass.SetupRange(nullptr, ZeString("Low-pass"), ZeString("LP"), ZeString("Cut."), 20.0, 20000.0, 20000.0);
    ZeControl* control = ZeParameterControls::AddControl(lowPass, &panel, nullptr);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->help.ToUTF8(),
              "Cut.<p><range>Range: " + FormatFrequency(20.0).ToUTF8() + " to Off, default Off</range>");
    EXPECT_EQ(control->ownerLayout, grid) << "added to the parent's last layout";
    EXPECT_GT(lowPass.OnChange.GetHandlerCount(), 0) << "the control follows the parameter";

    ZeGroupParameter none;
    EXPECT_EQ(ZeParameterControls::AddControl(none, &panel, grid), nullptr) << "a kind without a control adds nothing";
}

TEST(ZeParameterControlsTest, SwitchMakesTheControlOfItsDisplayStyle)
{
    guitest::HeadlessScope scope;
    ZeControl panel(&scope.root, ZeString("panel"));
    struct Case
    {
        const char* name;
        int32_t style;
        int32_t option;
        bool box;
        bool switchable;
        int32_t font;
        uint16_t border;
    };
    // The switchable, font and border columns are read for buttons alone; the check box rows leave
    // the loop body earlier. Style 7 shows that an unknown style falls back to the check box
    // instead of giving no control.
    const Case cases[] = {
        {"check box", 0, 0, true, false, 0, 0},
        {"a style it does not know: a check box", 7, 0, true, false, 0, 0},
        {"push button", 2, ZeSwitchParameter::kSwitchableButton, false, true, 0, 0},
        {"large push button, not switchable", 3, 0, false, false, 4, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeSwitchParameter solo;
        solo.SetupSwitch(nullptr, ZeString("Solo channel"), ZeString("Solo"), ZeString("<name>Solo</name>."), false);
        solo.SetDisplayStyle(c.style);
        solo.SetOption(c.option);
        // Layout value and button size are set before the control is made, because CreateControl
        // copies them into it: 60 arrives in layoutRatio.x, and 50 by 20 becomes the size of the
        // buttons.
        solo.SetLayoutValue(60);
        solo.SetButtonSize(50, 20);
        ZeControl* control = nullptr;
        int32_t hint = -1;
        ZeControl* made = ZeParameterControls::CreateControl(solo, &panel, control, &hint);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made, control);
        EXPECT_EQ(hint, 0);
        EXPECT_EQ(made->help.ToUTF8(), "<name>Solo</name>.");
        EXPECT_EQ(made->layoutRatio.x, 60) << "the switch's layout value";
        // The id comes from the short name "Solo" and not from the full name "Solo channel".
        EXPECT_EQ(made->id.ToUTF8(), "Solo");
        int32_t pulses = 0;
        // Counts the notifications that find the switch on. The button that is not switchable ends
        // with the switch off and still has to count one, so the value must be on while the pulse
        // runs and off again after it.
        solo.OnChange.AddHandler(&solo,
                                 [&](ZeParameterEventArgs&)
                                 {
                                     if (solo.IsOn())
                                         ++pulses;
                                 });
        if (c.box)
        {
            auto* box = dynamic_cast<ZeCheckBox*>(made);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->GetContentHandle()->GetText().ToUTF8(), "Solo") << "the short name";
            // The value is expected right after Toggle, before the queue runs, whereas the pulse
            // is checked once the queue has run.
            box->Toggle();
            EXPECT_TRUE(solo.IsOn()) << "the box writes the switch";
            ZeGlobalEventQueue().Run();
            EXPECT_EQ(pulses, 1) << "its change pulses the switch";
            EXPECT_TRUE(solo.IsOn()) << "the pulse leaves the value the box set";
            continue;
        }
        auto* button = dynamic_cast<ZeButton*>(made);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->switchable, c.switchable) << "option bit 0";
        EXPECT_EQ(button->fontIndex, c.font);
        EXPECT_EQ(button->GetContentHandle()->Get()->borderX, c.border);
        EXPECT_EQ(button->size.width, 50) << "the fixed size";
        EXPECT_EQ(button->size.height, 20);
        button->Click();
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(solo.IsOn(), c.switchable) << "only a switchable button switches the value";
        EXPECT_EQ(pulses, 1) << "every click pulses";
        if (c.switchable)
        {
            // A change made elsewhere shows on the button.
            solo.SetOn(false);
            solo.NotifyChange(false, true, true);
            ZeGlobalEventQueue().Run();
            EXPECT_FALSE(button->IsSwitched());
        }
    }
}

TEST(ZeParameterControlsTest, SwitchCaptionStyleAndEnableButtonSitInTheParentsCaption)
{
    guitest::HeadlessScope scope;
    ZeControl panel(&scope.root, ZeString("panel"));
    ZeControl target(&panel, ZeString("target"));
    struct Case
    {
        const char* name;
        bool enableButton;
        bool noPulse;
    };
    // All three cases use display style 1. The first two go through CreateControl with and without
    // the pulse, and the third calls CreateEnableButton, which also ties the enabled state of the
    // target to the switch.
    for (const Case& c : {Case{"caption style", false, false}, Case{"caption style without pulse", false, true},
                          Case{"enable button", true, false}})
    {
        SCOPED_TRACE(c.name);
        ZeSwitchParameter mute;
        mute.SetupSwitch(nullptr, ZeString("Mute"), ZeString("M"), ZeString("<name>Mute</name>."), false);
        mute.SetDisplayStyle(1);
        if (c.noPulse)
            mute.SetOption(ZeSwitchParameter::kNoPulse);
        // The count before creation is also the index of the button about to be added: with 0
        // buttons before, the new one is captionButtons[0]. Each round removes its button again at
        // the end.
        const int32_t before = panel.captionButtons.Count();
        ZeCaptionButton* button = nullptr;
        if (c.enableButton)
        {
            button = ZeParameterControls::CreateEnableButton(mute, &panel, &target);
            EXPECT_EQ(button->content.GetText().ToUTF8(), "Enable");
            // This is checked before the event queue runs, so the target has to take the switch's
            // state during creation and not with a later change.
            EXPECT_FALSE(target.flags.enabled) << "an off switch disables its target at once";
        }
        else
        {
            // The out control starts at a real control and not at null, because with null the test
            // could not tell an untouched pointer from one that was cleared.
            ZeControl sentinel(&scope.root, ZeString("sentinel"));
            ZeControl* control = &sentinel;
            EXPECT_EQ(ZeParameterControls::CreateControl(mute, &panel, control, nullptr), nullptr)
                << "nothing returned";
            EXPECT_EQ(control, &sentinel) << "the out control is left alone";
            ASSERT_EQ(panel.captionButtons.Count(), before + 1);
            button = panel.captionButtons[before];
            EXPECT_EQ(button->content.GetText().ToUTF8(), "M");
        }
        EXPECT_EQ(button->owner, &panel);
        EXPECT_EQ(button->help.ToUTF8(), "<name>Mute</name>.");
        int32_t immediate = 0;
        int32_t edits = 0;
        // Both counters are attached after the button exists, so they count what the click causes
        // and nothing from creation. OnEdited and OnChange are kept apart because a click must
        // raise both, but a change shown from elsewhere must not count as an edit.
        mute.OnChange.AddHandler(&mute, [&](ZeParameterEventArgs&) { ++immediate; });
        mute.OnEdited.AddHandler(&mute, [&](ZeParameterEventArgs&) { ++edits; });
        // A click: the caption panel switches the item, then its click arrives.
        button->SetSwitched(true);
        ZeControlEventArgs args;
        button->ClickEvent.ExecuteImmediately(args);
        EXPECT_TRUE(mute.IsOn());
        EXPECT_EQ(edits, 1) << "the click is the switch's edit";
        // The pulse gives one immediate call and the posted change one more, so the count goes
        // from 1 to 2 across the queue run. With kNoPulse the immediate call is missing and the
        // count goes from 0 to 1.
        EXPECT_EQ(immediate, c.noPulse ? 0 : 1) << "the pulse runs the listeners at once";
        EXPECT_TRUE(button->IsSwitched()) << "the pulse leaves the shown state alone";
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(immediate, c.noPulse ? 1 : 2) << "the posted change arrives at the next tick";
        if (c.enableButton)
        {
            EXPECT_TRUE(target.flags.enabled);
        }
        // A change of the value made elsewhere shows on the button and reaches the target.
        mute.SetOn(false);
        mute.NotifyChange(false, true, true);
        ZeGlobalEventQueue().Run();
        EXPECT_FALSE(button->IsSwitched());
        EXPECT_EQ(edits, 1) << "showing a change is no edit";
        if (c.enableButton)
        {
            EXPECT_FALSE(target.flags.enabled);
        }
        // The handlers registered for the button are taken off the switch before the button is
        // removed, since the switch lives until the end of the round and must not call into a
        // button that is gone.
        mute.OnChange.RemoveHandlersOf(button);
        button->Remove();
    }
}

TEST(ZeParameterControlsTest, AttachControlTakesTheHelpAndAnnouncesTheControlsChanges)
{
    guitest::HeadlessScope scope;
    ZeControl panel(&scope.root, ZeString("panel"));
    ZeControl* control = new ZeControl(&panel, ZeString("control"));
    ZeDoubleParameter mix(ZeDoubleLaw::Percent);
    mix.SetupRange(nullptr, ZeString("Mix"), ZeString(), ZeString("<name>Mix</name>."), 0.0, 1.0, 0.5);
    int32_t edits = 0;
    int32_t changes = 0;
    mix.OnEdited.AddHandler(&mix, [&](ZeParameterEventArgs&) { ++edits; });
    mix.OnChange.AddHandler(&mix, [&](ZeParameterEventArgs&) { ++changes; });
    ZeParameterControls::AttachControl(mix, control, &panel);
    EXPECT_EQ(control->help.ToUTF8(), "<name>Mix</name>.");
    // One handler is the test's own counter, the other was added by AttachControl. The help
    // checked above is the parameter's text as it stands, without the range line that
    // CreateControl appends for this kind.
    EXPECT_EQ(mix.OnChange.GetHandlerCount(), 2) << "the second control repaints with the value";
    ZeControlEventArgs args;
    args.control = control;
    control->ChangeEvent.ExecuteImmediately(args);
    // The edit is reported while the control's event is being handled. The OnChange listeners are
    // called from the queue, so their count is read after it has run.
    EXPECT_EQ(edits, 1);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(changes, 1) << "the change is posted to the listeners";
}

TEST(ZeParameterControlsTest, WithoutTheEditorTheParametersAreHeadless)
{
    // The parameters make no control and connect none: set up, changed and flagged on their own they
    // leave every control alone; the editor's builders make and connect them.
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
    ZeSwitchParameter toggle;
    toggle.SetupSwitch(nullptr, ZeString("Toggle"), ZeString(), ZeString(), false);
    struct Case
    {
        const char* name;
        ZeValueParameter* parameter;
    };
    const Case cases[] = {
        {"double", &mix}, {"integer", &steps}, {"choice", &mode}, {"file", &file}, {"switch", &toggle}};
    ZeControl knob(&scope.root, ZeString("knob"));
    ZeGroupParameter group;
    group.Setup(nullptr, ZeString("Group"), ZeString(), ZeString(), false);
    // The knob is made the group's main control before the group is disabled. This gives the group
    // a control it could reach, so the later check that the knob is still enabled has something to
    // prove.
    ZeParameterControls::SetMainControl(group, &knob);
    group.SetFlag(ZeParameterFlag::Enabled, false);
    const uint32_t kParameterTag = ZeMakeTag("PARA");

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.parameter->SetNormalizedValue(1.0);
        EXPECT_EQ(ZeParameterControls::GetMainControl(*c.parameter), nullptr);
        EXPECT_EQ(c.parameter->OnChange.GetHandlerCount(), 0);
    }
    // Changes posted by the calls above get their chance to act here; without this run, the checks
    // below could pass because nothing had been delivered yet.
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(panel.children.Count(), 0) << "nothing was made";
    // Find returns -1 when a control has no property under the tag. ConnectControl puts one there,
    // which is checked near the end of the test.
    EXPECT_EQ(knob.propertySlots.Find(kParameterTag), -1);
    EXPECT_EQ(mix.OnChange.GetHandlerCount(), 0);
    EXPECT_TRUE(knob.flags.enabled) << "the group's panel is left alone";

    // The editor makes and connects them.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeControl* control = nullptr;
        EXPECT_NE(ZeParameterControls::CreateControl(*c.parameter, &panel, control, nullptr), nullptr);
        EXPECT_NE(control, nullptr);
    }
    EXPECT_NE(ZeParameterControls::CreateModulationButton(mix, &panel), nullptr)
        << "the spacer of a parameter without modulation";
    ZeParameterControls::ConnectControl(mix, &knob);
    EXPECT_GE(knob.propertySlots.Find(kParameterTag), 0);
    // The count is one although CreateControl has already run for this parameter, so making a
    // control and connecting one are separate steps.
    EXPECT_EQ(mix.OnChange.GetHandlerCount(), 1);
    // The group was disabled long before, but its panel follows only when the editor side asks for
    // it, so code that changes such flags has to call this to make them visible.
    ZeParameterControls::UpdateControlStates(group);
    EXPECT_FALSE(knob.flags.enabled) << "the group's panel shows its state";
}
