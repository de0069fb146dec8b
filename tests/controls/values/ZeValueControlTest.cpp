// Tests of the value-control base and the drag-value model: steps from drags, the wheel and keys,
// right clicks, text entry, time taps, the value bar, the window state and values the painter must
// never see (NaN, infinities).
#include "controls/values/ZeValueControl.h"

#include "bindings/ZeValueBinding.h"
#include "bindings/ZeValueBindingSpecial.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeTracker.h"
#include "controls/values/ZeValueButton.h"
#include "core/ZeEvent.h"
#include "core/settings/ZeGlobalSettings.h"
#include "gui/ZeControlMessage.h"
#include "platform/ZeWindowMessages.h"
#include "style/ZeElementLooks.h"
#include "tests/controls/ZeControlsTestSupport.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using controlstest::Message;
using controlstest::Send;
using controlstest::StyledScope;

// Builds a key press at position 0, 0. The codes used with it are Windows virtual keys: 35 End, 36
// Home, 37 to 40 Left, Up, Right and Down, 27 Escape.
ZeControlMessage ValueControlKey(int32_t key, uint8_t modifiers = 0)
{
    ZeControlMessage m = Message(ZeControlMessage::KeyDown, 0, 0, modifiers);
    m.key = key;
    return m;
}

// A wheel notch is 120, positive away from the user, so -240 is two notches down.
ZeControlMessage ValueControlWheel(int32_t delta, uint8_t modifiers = 0)
{
    ZeControlMessage m = Message(ZeControlMessage::Wheel, 0, 0, modifiers);
    m.wheelDelta = delta;
    return m;
}

// Replaces the value-control hooks and the tap clock for one test.
struct HookScope
{
    ZeValueControlHooks saved = ZeGetValueControlHooks();
    uint32_t (*savedClock)() noexcept = ZeValueControl::s_clock;
    // Static, because the clock is a plain function pointer and its lambda may not capture. The
    // time keeps its last value from one test to the next, so a test that measures taps sets it
    // before the press.
    static inline uint32_t s_now = 1000;

    HookScope()
    {
        ZeValueControl::s_clock = []() noexcept { return s_now; };
        // Clears a tap that an earlier test may have left open, as the start time is shared by all
        // value controls.
        ZeValueControl::s_tapStart = 0;
    }
    ~HookScope()
    {
        ZeGetValueControlHooks() = saved;
        ZeValueControl::s_clock = savedClock;
        ZeValueControl::s_tapStart = 0;
        // The global setting is put back to false, not to a saved value. The tests that change it
        // rely on this for their clean-up.
        ZeGetGlobalSettings().rightClickDefault = false;
    }
};

// A step costs 1000 units divided by the number of choices, rounded down and at least 1. Three
// choices give 333, and 2000 choices would give 0 and are raised to 1. Without choices the cost is
// 1 as well.
TEST(ZeValueControl, UnitsPerStepFollowTheChoiceCount)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    struct Case
    {
        const char* name;
        // The highest value, not the count: a maximum of 4 means the five choices 0 to 4.
        int32_t maximum; // int binding 0..maximum; -1: a continuous binding; -2: none
        int32_t expected;
    };
    const Case cases[] = {
        {"no binding", -2, 1},    {"continuous", -1, 1},   {"two choices", 1, 500},  {"three choices", 2, 333},
        {"five choices", 4, 200}, {"ten choices", 9, 100}, {"1000 choices", 999, 1}, {"2000 choices", 1999, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeValueBinding* b = nullptr;
        if (c.maximum == -1)
            b = new ZeValueBindingDouble(ZeValueRef<double>(0.5), 0.0, 1.0);
        else if (c.maximum >= 0)
            b = new ZeValueBindingInt(ZeValueRef<int32_t>(0), 0, c.maximum);
        auto* button = new ZeValueButton(window.get(), ZeString("v"), b, true);
        EXPECT_EQ(button->unitsPerStep, c.expected);
    }
}

// A drag collects units and turns them into whole steps. What is left after a step stays for the
// next move, so slow drags reach the same value as fast ones.
TEST(ZeValueControl, DragsStepTheBindingByUnitsWithTheRestKept)
{
    StyledScope scope;
    HookScope hooks;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    struct Case
    {
        const char* name;
        int32_t maximum; // int binding 0..maximum from 2; -1: double 0..1 from 0.5
        bool middle;
        uint8_t modifiers;
        // Each move covers half of this, so the sum is right only if the units of the first move
        // are kept. With ten choices a step costs 100 units: 26 pixels come as two moves of 52
        // units, neither enough alone, together 104 and one step.
        int32_t dy; // upward pixels, in two equal moves
        double expected;
    };
    // For five choices, 48 pixels give 192 units, 8 short of a step, so the value stays at 2. The
    // 100 pixels down give 400 units, two steps, and end at 0. The continuous drag down by 400
    // pixels is 6400 units, more than the whole range, and stops at 0.
    const Case cases[] = {
        // 5 choices: 200 units a step, 4 units a pixel: 50 pixels one step.
        {"five choices, 50 px", 4, false, 0, 50, 3},
        {"five choices, 48 px waits", 4, false, 0, 48, 2},
        {"five choices, 100 px down", 4, false, 0, -100, 0},
        {"ten choices, 26 px", 9, false, 0, 26, 3},
        // Continuous: 4 units a pixel, 4 times as many without Ctrl or the middle button.
        {"continuous coarse", -1, false, 0, 10, 0.5 + 160.0 / 4000},
        {"continuous with Ctrl", -1, false, kModifierControl, 10, 0.5 + 40.0 / 4000},
        {"continuous middle button", -1, true, 0, 10, 0.5 + 40.0 / 4000},
        {"continuous down to the bottom", -1, false, 0, -400, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both variables exist in each round, but the binding refers to one of them, chosen by the
        // sign of maximum.
        double d = 0.5;
        int32_t i = 2;
        ZeValueBinding* b =
            c.maximum < 0 ? static_cast<ZeValueBinding*>(new ZeValueBindingDouble(ZeValueRef<double>(&d), 0.0, 1.0))
                          : new ZeValueBindingInt(ZeValueRef<int32_t>(&i), 0, c.maximum);
        auto* button = new ZeValueButton(window.get(), ZeString("v"), b, true);
        int32_t changes = 0;
        button->ChangeEvent.AddHandler(window.get(), [&](ZeControlEventArgs&) { ++changes; });
        // The press carries no modifier. The fine rate with Ctrl therefore comes from the
        // modifiers of the moves, not from those of the press.
        Send(*button, Message(c.middle ? ZeControlMessage::MiddleDown : ZeControlMessage::LeftDown, 10, 200));
        EXPECT_TRUE(button->dragging);
        Send(*button, Message(ZeControlMessage::MouseMove, 10, 200 - c.dy / 2, c.modifiers));
        Send(*button, Message(ZeControlMessage::MouseMove, 10, 200 - c.dy, c.modifiers));
        if (c.maximum < 0)
            EXPECT_NEAR(d, c.expected, 1e-9);
        else
            EXPECT_EQ(i, static_cast<int32_t>(c.expected));
        Send(*button, Message(c.middle ? ZeControlMessage::MiddleUp : ZeControlMessage::LeftUp, 10, 200 - c.dy));
        EXPECT_FALSE(button->dragging);
    }
}

// The expected results are in units of 1/4000 of the range: 4 for a wheel notch, 10 for an arrow
// key and 1 for an arrow key with Ctrl. Rows that go to the base class leave the value at 0.5.
TEST(ZeValueControl, WheelAndKeysStepTheValue)
{
    StyledScope scope;
    HookScope hooks;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    struct Case
    {
        const char* name;
        ZeControlMessage message;
        double expected;
    };
    const double u = 1.0 / 4000;
    const Case cases[] = {
        {"wheel one notch up", ValueControlWheel(120), 0.5 + 4 * u},
        {"wheel two notches down", ValueControlWheel(-240), 0.5 - 8 * u},
        {"wheel with Shift goes to the base", ValueControlWheel(120, kModifierShift), 0.5},
        {"wheel with Ctrl goes to the base", ValueControlWheel(120, kModifierControl), 0.5},
        {"up", ValueControlKey(38), 0.5 + 10 * u},
        {"right with Ctrl", ValueControlKey(39, kModifierControl), 0.5 + u},
        {"down", ValueControlKey(40), 0.5 - 10 * u},
        {"left with Ctrl", ValueControlKey(37, kModifierControl), 0.5 - u},
        {"home", ValueControlKey(36), 0.0},
        {"end", ValueControlKey(35), 1.0},
        {"escape without a drag", ValueControlKey(27), 0.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        double d = 0.5;
        // A new knob and a fresh value for each row, so the steps do not add up from row to row.
        auto* knob =
            new ZeKnob(window.get(), ZeString("k"), new ZeValueBindingDouble(ZeValueRef<double>(&d), 0.0, 1.0), true);
        // The table row is const, so the knob is given a copy of the message.
        ZeControlMessage m = c.message;
        knob->OnMessage(m);
        EXPECT_NEAR(d, c.expected, 1e-9);
    }
}

// Ten choices cost 100 units a step, which is 25 pixels at 4 units a pixel. The press is at y =
// 100 with the value 2.
TEST(ZeValueControl, EscapeDuringADragRestoresTheStartAndTheDragGoesOn)
{
    StyledScope scope;
    HookScope hooks;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    int32_t i = 2;
    auto* button =
        new ZeValueButton(window.get(), ZeString("v"), new ZeValueBindingInt(ZeValueRef<int32_t>(&i), 0, 9), true);
    Send(*button, Message(ZeControlMessage::LeftDown, 5, 100));
    Send(*button, Message(ZeControlMessage::MouseMove, 5, 50));
    // 50 pixels up are 200 units, two steps from 2.
    EXPECT_EQ(i, 4);
    Send(*button, ValueControlKey(27));
    EXPECT_EQ(i, 2);
    // Escape restores the value but does not end the drag; the button is still down.
    EXPECT_TRUE(button->dragging);
    Send(*button, Message(ZeControlMessage::MouseMove, 5, 25));
    // The next move counts from the last pointer position, 50, not from the press: 25 pixels give
    // one step from the restored 2. Counted from the press it would be 75 pixels and the value 5.
    EXPECT_EQ(i, 3);
    // Without a drag Escape goes to the base and changes nothing.
    Send(*button, Message(ZeControlMessage::LeftUp, 5, 25));
    Send(*button, ValueControlKey(27));
    EXPECT_EQ(i, 3);
}

// A drag is one edit gesture: its press (code 0) before the first change and its release (code 3)
// after the last, however the drag ends; presses that start no drag announce nothing.
TEST(ZeValueControl, ADragAnnouncesOnePressAndOneRelease)
{
    StyledScope scope;
    HookScope hooks;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    double d = 0.5;
    auto* knob =
        new ZeKnob(window.get(), ZeString("k"), new ZeValueBindingDouble(ZeValueRef<double>(&d), 0.0, 1.0), true);
    // Records the order of events as text: the code of each notification as a digit and a c for
    // each change. "0cc3" is a press, two changes and a release.
    std::string seen;
    ZeEventReceiver listener;
    knob->NotifyEvent.AddHandler(&listener, [&seen](ZeControlEventArgs& a) { seen += std::to_string(a.code); });
    knob->ChangeEvent.AddHandler(&listener, [&seen](ZeControlEventArgs&) { seen += "c"; });
    struct Case
    {
        const char* name;
        int32_t start;
        int32_t end;
        uint8_t modifiers;
        const char* expected;
    };
    const Case cases[] = {
        {"left drag", ZeControlMessage::LeftDown, ZeControlMessage::LeftUp, 0, "0cc3"},
        {"middle drag", ZeControlMessage::MiddleDown, ZeControlMessage::MiddleUp, 0, "0cc3"},
        {"capture lost", ZeControlMessage::LeftDown, ZeControlMessage::CaptureLost, 0, "0cc3"},
        {"shift click (text entry)", ZeControlMessage::LeftDown, ZeControlMessage::LeftUp, kModifierShift, ""},
    };
    // The shifted click asks for text on release. Returning false means the entry was cancelled,
    // so no change event may follow and the record stays empty.
    ZeGetValueControlHooks().enterText = [](ZeControl&, const ZeString&, const ZeString&, ZeString&) { return false; };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        seen.clear();
        Send(*knob, Message(c.start, 5, 100, c.modifiers));
        Send(*knob, Message(ZeControlMessage::MouseMove, 5, 90, c.modifiers));
        Send(*knob, Message(ZeControlMessage::MouseMove, 5, 80, c.modifiers));
        Send(*knob, Message(c.end, 5, 80, c.modifiers));
        // Sent after the drag has already ended in each row. A second release here would show as
        // another 3 at the end of the record.
        Send(*knob, Message(ZeControlMessage::FocusLost));
        EXPECT_EQ(seen, c.expected);
    }
}

// A right click and a right click with Ctrl split two tasks between them: opening the menu and
// resetting to the default. The global setting decides which does which, and the test runs both
// clicks under both settings.
TEST(ZeValueControl, RightClicksOpenTheMenuOrResetByTheSetting)
{
    StyledScope scope;
    HookScope hooks;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    int32_t menus = 0;
    bool menuWithHelp = true;
    int32_t answer = 0;
    // Takes the place of the menu and returns the chosen item at once. 0 leaves the value alone
    // and 1 is the item that resets it.
    ZeGetValueControlHooks().showDefaultMenu = [&](ZeControl&, bool withHelp)
    {
        ++menus;
        menuWithHelp = withHelp;
        return answer;
    };
    // Starts at 0.3 while the binding's last argument sets a default of 0.5, so a reset can be
    // told apart from a click that does nothing.
    double d = 0.3;
    auto* button = new ZeValueButton(window.get(), ZeString("v"),
                                     new ZeValueBindingDouble(ZeValueRef<double>(&d), 0.0, 1.0, 0.5), true);
    // A plain right click shows the menu; without help it has "Default value" only.
    Send(*button, Message(ZeControlMessage::RightUp));
    EXPECT_EQ(menus, 1);
    EXPECT_FALSE(menuWithHelp);
    EXPECT_DOUBLE_EQ(d, 0.3);
    // Ctrl alone resets.
    Send(*button, Message(ZeControlMessage::RightUp, 0, 0, kModifierControl));
    EXPECT_DOUBLE_EQ(d, 0.5);
    // The setting swaps the two.
    d = 0.3;
    ZeGetGlobalSettings().rightClickDefault = true;
    Send(*button, Message(ZeControlMessage::RightUp));
    EXPECT_DOUBLE_EQ(d, 0.5);
    Send(*button, Message(ZeControlMessage::RightUp, 0, 0, kModifierControl));
    // Two menus in total: one from the plain click before the setting changed and one from this
    // click with Ctrl. The two resets in between opened none.
    EXPECT_EQ(menus, 2);
    // The menu's "Default value" item resets; the menu offers help once there is some.
    ZeGetGlobalSettings().rightClickDefault = false;
    d = 0.3;
    answer = 1;
    button->SetHelp(ZeString("The gain."));
    Send(*button, Message(ZeControlMessage::RightUp));
    EXPECT_TRUE(menuWithHelp);
    EXPECT_DOUBLE_EQ(d, 0.5);
}

// The owner is asked before the default menu is built. It receives the gesture in args.code and
// takes it by writing -1 back; any other outcome lets the menu open.
TEST(ZeValueControl, AMenuEventHandlerThatTakesTheGestureReplacesTheDefaultMenu)
{
    StyledScope scope;
    HookScope hooks;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    int32_t menus = 0;
    ZeGetValueControlHooks().showDefaultMenu = [&](ZeControl&, bool)
    {
        ++menus;
        return 0;
    };
    ZeGetGlobalSettings().rightClickDefault = false;
    double d = 0.3;
    auto* button = new ZeValueButton(window.get(), ZeString("v"),
                                     new ZeValueBindingDouble(ZeValueRef<double>(&d), 0.0, 1.0, 0.5), true);
    std::vector<int64_t> codes;
    // Lets one handler play both owners, so no second handler has to be added for the other half
    // of the test.
    bool take = true;
    button->MenuEvent.AddHandler(window.get(),
                                 [&](ZeControlEventArgs& args)
                                 {
                                     codes.push_back(args.code);
                                     if (take)
                                         args.code = -1;
                                 });
    // The owner takes the right-click gesture (code 4): no default menu.
    Send(*button, Message(ZeControlMessage::RightUp));
    EXPECT_EQ(codes, (std::vector<int64_t>{4}));
    EXPECT_EQ(menus, 0);
    // An owner that leaves it: the default menu opens as before.
    take = false;
    Send(*button, Message(ZeControlMessage::RightUp));
    EXPECT_EQ(codes.size(), 2u);
    EXPECT_EQ(menus, 1);
    // Ctrl alone still resets, without asking the owner.
    Send(*button, Message(ZeControlMessage::RightUp, 0, 0, kModifierControl));
    EXPECT_DOUBLE_EQ(d, 0.5);
    // The count is still 2, so the reset with Ctrl went past the menu event.
    EXPECT_EQ(codes.size(), 2u);
    // The handler refers to local variables of this test, which end before the window does, so it
    // is removed while they still exist.
    button->MenuEvent.RemoveHandlersOf(window.get());
}

TEST(ZeValueControl, TextEntryNamesTheValueAndIgnoresTextItCannotRead)
{
    StyledScope scope;
    HookScope hooks;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    ZeString prompt;
    ZeString dialogId;
    ZeString typed;
    // Returns whatever typed holds at the time of the call, so the test can change the answer
    // between clicks. The id and title are kept to check what was asked.
    ZeGetValueControlHooks().enterText = [&](ZeControl&, const ZeString& id, const ZeString& title, ZeString& text)
    {
        dialogId = id;
        prompt = title;
        text = typed;
        return true;
    };
    double d = 0.25;
    auto* button = new ZeValueButton(window.get(), ZeString("v"),
                                     new ZeValueBindingDouble(ZeValueRef<double>(&d), 0.0, 1.0), true);
    int32_t changes = 0;
    button->ChangeEvent.AddHandler(window.get(), [&](ZeControlEventArgs&) { ++changes; });

    // A plain click starts a drag and types nothing.
    typed = ZeString("0.75");
    Send(*button, Message(ZeControlMessage::LeftDown));
    Send(*button, Message(ZeControlMessage::LeftUp));
    // An empty prompt proves that the hook was not called, although an answer was ready.
    EXPECT_TRUE(prompt.IsEmpty());
    // Shift-click opens the entry on release; without a label the prompt is alone.
    Send(*button, Message(ZeControlMessage::LeftDown, 0, 0, kModifierShift));
    // The shifted press must not start a drag, or the release would end that drag as well as open
    // the entry.
    EXPECT_FALSE(button->dragging);
    Send(*button, Message(ZeControlMessage::LeftUp, 0, 0, kModifierShift));
    EXPECT_EQ(prompt, ZeString("Enter new value"));
    EXPECT_EQ(dialogId, ZeString("ValueByText"));
    EXPECT_DOUBLE_EQ(d, 0.75);

    // A label just before the control names the value; unreadable text keeps it, the event fires.
    auto* label = new ZeLabel(window.get(), ZeString("l"), ZeContentPtr(ZeString("Gain"), 24), false);
    auto* seconds = new ZeValueBindingDouble(ZeValueRef<double>(&d), 0.0, 1.0);
    seconds->SetFormat(ZeString("={0}"));
    // The order of creation matters: the label is the child right before this control, which is
    // how its text gets into the prompt. The first button has no label before it and its prompt
    // stays bare.
    auto* named = new ZeValueButton(window.get(), ZeString("n"), seconds, true);
    (void)label;
    named->ChangeEvent.AddHandler(window.get(), [&](ZeControlEventArgs&) { ++changes; });
    typed = ZeString("loud");
    // Both buttons count into the same variable, so the check below compares with the count just
    // before the double click.
    const int32_t before = changes;
    Send(*named, Message(ZeControlMessage::LeftDoubleClick));
    EXPECT_EQ(prompt, ZeString("Enter new value : Gain"));
    // "loud" is no number, so the value typed earlier stays. The change event still fires once, so
    // a listener can be called without the value being different.
    EXPECT_DOUBLE_EQ(d, 0.75);
    EXPECT_EQ(changes, before + 1);
}

// The same gesture runs on two bindings. The frequency turns the 500 ms between press and release
// into 2 Hz; the plain double has no use for a time and keeps its value.
TEST(ZeValueControl, TimeTapsSetTimeValuesAndLeaveOthers)
{
    StyledScope scope;
    HookScope hooks;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    double hz = 10.0;
    auto* tapped = new ZeValueButton(window.get(), ZeString("f"),
                                     new ZeValueBindingFrequency(ZeValueRef<double>(&hz), 1.0, 100.0), true);
    HookScope::s_now = 5000;
    Send(*tapped, Message(ZeControlMessage::LeftDown, 0, 0, kModifierAlt));
    HookScope::s_now = 5500;
    Send(*tapped, Message(ZeControlMessage::LeftUp, 0, 0, kModifierAlt));
    EXPECT_DOUBLE_EQ(hz, 2.0);
    // A finished tap leaves no start time behind, which the tap on the next control depends on.
    EXPECT_EQ(ZeValueControl::s_tapStart, 0u);

    double plain = 0.5;
    auto* other = new ZeValueButton(window.get(), ZeString("p"),
                                    new ZeValueBindingDouble(ZeValueRef<double>(&plain), 0.0, 1.0), true);
    int32_t changes = 0;
    other->ChangeEvent.AddHandler(window.get(), [&](ZeControlEventArgs&) { ++changes; });
    Send(*other, Message(ZeControlMessage::LeftDown, 0, 0, kModifierAlt));
    HookScope::s_now = 6000;
    Send(*other, Message(ZeControlMessage::LeftUp, 0, 0, kModifierAlt));
    EXPECT_DOUBLE_EQ(plain, 0.5);
    // The tap reports a change even on a binding that ignored it, just as unreadable text does.
    EXPECT_EQ(changes, 1);
}

// The binding covers 0 to 4 with the default 2. A saved state without a Value element therefore
// means the default, and the element appears once the value differs.
TEST(ZeValueControl, TheValueStaysInTheWindowStateOnlyWhenItDiffersFromTheDefault)
{
    StyledScope scope;
    HookScope hooks;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    int32_t i = 2;
    auto* button =
        new ZeValueButton(window.get(), ZeString("v"), new ZeValueBindingInt(ZeValueRef<int32_t>(&i), 0, 4, 2), true);
    // Counts state events over the whole test. All four loads below raise one, including the load
    // whose choice is out of range and the return to the default.
    int32_t loaded = 0;
    button->StateEvent.AddHandler(window.get(), [&](ZeControlEventArgs&) { ++loaded; });

    ZeXMLElement atDefault;
    button->SaveState(atDefault);
    EXPECT_EQ(atDefault.FindSubItem(ZeString("Value")), nullptr);

    i = 4;
    ZeXMLElement state;
    EXPECT_TRUE(button->SaveState(state));
    ASSERT_NE(state.FindSubItem(ZeString("Value")), nullptr);

    // Moves the value away from the saved 4, so that finding 4 again proves the state was read.
    i = 0;
    button->LoadState(state);
    EXPECT_EQ(i, 4);
    EXPECT_EQ(loaded, 1);

    // "selected" picks a choice and "Value" is not read.
    ZeXMLElement selected;
    controlstest::Parse(selected, "<c selected=\"1\"><Value value=\"3\"/></c>");
    button->LoadState(selected);
    // The state holds both a selected choice of 1 and a Value of 3; getting 1 shows which of them
    // wins.
    EXPECT_EQ(i, 1);
    // A choice outside the range is ignored.
    ZeXMLElement outside;
    controlstest::Parse(outside, "<c selected=\"9\"/>");
    button->LoadState(outside);
    // 9 lies outside 0 to 4. It is not clamped to 4 but dropped, and the value from the load
    // before stays.
    EXPECT_EQ(i, 1);

    button->LoadDefaultState();
    EXPECT_EQ(i, 2);
    // One event each for the saved state, the selected choice, the choice out of range and the
    // default.
    EXPECT_EQ(loaded, 4);
}

// The two limits have different defaults, 0 and 1, and start away from them, so both are written
// to the state. The upper one has its own element beside the lower one.
TEST(ZeValueControl, AnIntervalKeepsItsMaximumInTheState)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    double low = 0.2;
    double high = 0.9;
    auto* tracker =
        new ZeTracker(window.get(), ZeString("t"), new ZeValueBindingDouble(ZeValueRef<double>(&low), 0.0, 1.0, 0.0),
                      true, new ZeValueBindingDouble(ZeValueRef<double>(&high), 0.0, 1.0, 1.0), true);
    ZeXMLElement state;
    EXPECT_TRUE(tracker->SaveState(state));
    ASSERT_NE(state.FindSubItem(ZeString("MaxValue")), nullptr);
    // Sets both variables to their defaults before loading, so the values checked afterwards can
    // come only from the state.
    low = 0.0;
    high = 1.0;
    tracker->LoadState(state);
    EXPECT_DOUBLE_EQ(low, 0.2);
    EXPECT_DOUBLE_EQ(high, 0.9);
    tracker->LoadDefaultState();
    EXPECT_DOUBLE_EQ(low, 0.0);
    EXPECT_DOUBLE_EQ(high, 1.0);
}

// The exchange swaps the numbers in the two bound variables, not the bindings. It happens already
// while the tracker is made, so the caller's variables have changed when the constructor returns.
TEST(ZeValueControl, AValueAboveItsMaximumIsExchangedUnlessOrderIsKept)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    double low = 0.8;
    double high = 0.2;
    auto* tracker =
        new ZeTracker(window.get(), ZeString("t"), new ZeValueBindingDouble(ZeValueRef<double>(&low), 0.0, 1.0), true,
                      new ZeValueBindingDouble(ZeValueRef<double>(&high), 0.0, 1.0), true);
    EXPECT_DOUBLE_EQ(low, 0.2);
    EXPECT_DOUBLE_EQ(high, 0.8);
    EXPECT_EQ(tracker->GetContentHandle()->GetText(), ZeString("0.2000 .. 0.8000"));
    EXPECT_EQ(tracker->GetContentHandle()->Get()->textFlags, 25);

    int32_t changes = 0;
    tracker->ChangeEvent.AddHandler(window.get(), [&](ZeControlEventArgs&) { ++changes; });
    tracker->valueFlags.keepOrder = true;
    low = 0.9;
    // Writing the variable directly does not tell the control anything, so it has to be asked to
    // look again. With keepOrder set, 0.9 above 0.8 is left as it is and no event is raised.
    tracker->UpdateFromBinding();
    EXPECT_DOUBLE_EQ(low, 0.9);
    EXPECT_EQ(changes, 0);
    tracker->valueFlags.keepOrder = false;
    tracker->UpdateFromBinding();
    EXPECT_DOUBLE_EQ(low, 0.8);
    EXPECT_DOUBLE_EQ(high, 0.9);
    // The exchange changes two values but raises a single change event.
    EXPECT_EQ(changes, 1);
}

TEST(ZeValueControl, TheValueBarSpansFromTheOriginToTheValue)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    struct Case
    {
        const char* name;
        bool panorama;
        double value;
        // The button has columns 0 to 100, so a value's share of the range times 100 is its
        // column: 0.25 gives 25. Panorama runs from -1 to 1 with its origin in the middle, so -0.5
        // is a quarter of the way and the bar covers 25 to 50.
        int32_t from; // first and last painted column of the bar, on a 101-pixel button
        int32_t to;
    };
    const Case cases[] = {
        {"zero paints one column", false, 0.0, 0, 0},
        {"a quarter", false, 0.25, 0, 25},
        {"full", false, 1.0, 0, 100},
        {"panorama left of the centre", true, -0.5, 25, 50},
        {"panorama right", true, 1.0, 50, 100},
    };
    const ZeColor grey = ZeColor::FromRGBA(0, 0, 0, 255);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        double d = c.value;
        ZeValueBinding* b =
            c.panorama ? static_cast<ZeValueBinding*>(new ZeValueBindingPanorama(ZeValueRef<double>(&d), -1.0, 1.0))
                       : new ZeValueBindingDouble(ZeValueRef<double>(&d), 0.0, 1.0);
        auto* button = new ZeValueButton(window.get(), ZeString("v"), b, true);
        button->valueFlags.styleValueColors = false;
        button->controlType = 1; // no face, so that only the bar and the text paint
        // Clears the content, so that a painted column comes from the bar and not from a text.
        button->SetContentNoRepaint(ZeContentPtr());
        ZeBitmap bitmap = controlstest::PaintAlone(*button, ZeSize{101, 30}, grey);
        // Row 1 lies above the text; a bar column differs from the background there.
        int32_t first = -1;
        // Both stay at -1 when no column was painted. No row expects that, since even the value 0
        // paints column 0.
        int32_t last = -1;
        for (int32_t x = 0; x < 101; ++x)
            if (!(bitmap.GetPixel(x, 1) == grey))
            {
                if (first < 0)
                    first = x;
                last = x;
            }
        EXPECT_EQ(first, c.from);
        EXPECT_EQ(last, c.to);
    }
}

// The first rows lead to a logarithm of zero or of a negative number, the rows with equal limits
// to a division by zero. Such results would spread through positions and texts, so the test
// follows them from loading to painting.
TEST(ZeValueControl, BindingsThatCouldGiveNaNNeverPassItToThePainter)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    struct Case
    {
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"log frequency with min 0", "<value type=\"frequency\" min=\"0\" max=\"1000\" value=\"0\"/>"},
        {"log frequency with negative min", "<value type=\"frequency\" min=\"-5\" max=\"1000\" value=\"3\"/>"},
        {"min equal to max", "<value type=\"double\" min=\"2\" max=\"2\" value=\"2\"/>"},
        {"log min equal to max", "<value type=\"frequency\" min=\"50\" max=\"50\"/>"},
        {"step 0", "<value type=\"stepdouble\" step=\"0\" value=\"0.3\"/>"},
        {"bad format", "<value type=\"double\" format=\"{0;.\" value=\"0.3\"/>"},
        {"int min equal to max", "<value type=\"int\" min=\"3\" max=\"3\"/>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeXMLElement layout;
        // The same value element goes into three kinds of control, so one row covers the tracker,
        // the knob and the value button.
        const std::string text = std::string("<window><top><tracker id=\"t\">") + c.value +
                                 "</tracker><knob id=\"k\">" + c.value + "</knob><valuebutton id=\"v\">" + c.value +
                                 "</valuebutton></top></window>";
        controlstest::Parse(layout, text.c_str());
        std::unique_ptr<ZeControl> w = scope.MakeWindow("N");
        ASSERT_NO_THROW(w->LoadProperties(layout));
        auto* tracker = dynamic_cast<ZeTracker*>(w->FindControl(ZeString("t")));
        auto* knob = dynamic_cast<ZeKnob*>(w->FindControl(ZeString("k")));
        ASSERT_NE(tracker, nullptr);
        ASSERT_NE(knob, nullptr);
        ZeStandardLookRequest request;
        tracker->FillLookRequest(request);
        EXPECT_TRUE(std::isfinite(request.secondValue));
        // The value is a share of the range, so finite is not enough: it must also lie between 0
        // and 1, even for a range with no width.
        EXPECT_GE(request.secondValue, 0.0);
        EXPECT_LE(request.secondValue, 1.0);
        // The texts shown are numbers, not "nan" or "inf".
        const std::string shown = tracker->GetContentHandle()->GetText().ToUTF8();
        EXPECT_EQ(shown.find("nan"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("inf"), std::string::npos) << shown;
        // The request is used again for the knob, which reports its value and default in fields of
        // its own.
        knob->FillLookRequest(request);
        EXPECT_TRUE(std::isfinite(request.knobValue));
        EXPECT_TRUE(std::isfinite(request.knobDefault));
        // Steps, positions and painting at both ends stay quiet.
        for (ZeControlMessage m : {ValueControlKey(36), ValueControlKey(35), ValueControlKey(38),
                                   ValueControlWheel(-120), ValueControlKey(40)})
        {
            EXPECT_NO_THROW(tracker->OnMessage(m));
            EXPECT_NO_THROW(knob->OnMessage(m));
        }
        // The layout has to run once before painting, as these controls were loaded from a
        // description and have not been placed yet.
        w->LayoutWindow();
        for (ZeControl* c2 :
             {static_cast<ZeControl*>(tracker), static_cast<ZeControl*>(knob), w->FindControl(ZeString("v"))})
            EXPECT_NO_THROW(controlstest::PaintAlone(*c2, ZeSize{120, 40}, ZeColor::FromRGBA(0, 0, 0, 255)));
    }
}

// The button has no binding and no text, so the help must come from the control alone. Text entry
// is one of its 7 items, and switching it off leaves 6.
TEST(ZeValueControl, DragHelpListsTextEntryOnlyWhenItIsOn)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    auto* button = new ZeValueButton(window.get(), ZeString("v"), nullptr, false);
    ZeXMLElement help;
    button->GetHelp(help);
    ZeArray<ZeXMLElement*> items;
    help.GetSubItems(ZeString("controlitem"), items);
    EXPECT_EQ(items.Count(), 7);
    EXPECT_EQ(help.FindAttribute(ZeHashedString(ZeString("controlname")))->GetValue().ToString(),
              ZeString("Value button"));
    button->valueFlags.textEntry = false;
    // A second element collects the shorter help, so the items of the first call cannot be counted
    // again.
    ZeXMLElement shorter;
    button->GetHelp(shorter);
    ZeArray<ZeXMLElement*> fewer;
    shorter.GetSubItems(ZeString("controlitem"), fewer);
    EXPECT_EQ(fewer.Count(), 6);
    EXPECT_TRUE(button->HasHelp(true));
}
} // namespace
