// Tests of the switcher, the vertical slider and the arrow slider: steps by wheel, keys, arrows and
// drags, the menus they open, their help titles and the arrow's geometry.
#include "controls/values/ZeSwitcher.h"

#include "bindings/ZeValueBinding.h"
#include "bindings/ZeValueBindingEnum.h"
#include "controls/ZeRepeaterButton.h"
#include "controls/menus/ZeMenu.h"
#include "controls/values/ZeVTracker.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
using controlstest::Message;
using controlstest::Send;
using controlstest::StyledScope;

ZeControlMessage SwitcherKey(int32_t key, int32_t code = ZeControlMessage::KeyDown)
{
    ZeControlMessage m = Message(code);
    m.key = key;
    return m;
}

// One notch of a mouse wheel is 120, so the deltas used below are whole or half notches.
ZeControlMessage Wheel(int32_t delta, uint8_t modifiers = 0)
{
    ZeControlMessage m = Message(ZeControlMessage::Wheel, 0, 0, modifiers);
    m.wheelDelta = delta;
    return m;
}

std::string Attribute(ZeXMLElement& e, const char* name)
{
    const ZeXMLAttribute* a = e.FindAttribute(ZeHashedString(ZeString::FromUTF8(name)));
    // A missing attribute gives an empty string, so a comparison fails with a readable message
    // instead of a null access.
    return a ? a->GetValue().ToString().ToUTF8() : std::string();
}

// Runs a test with default value control hooks. They are global, so the old ones are copied before
// the constructor body replaces them, and the destructor puts them back for the tests that follow.
struct Scope
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    ZeValueControlHooks saved = ZeGetValueControlHooks();
    Scope() { ZeGetValueControlHooks() = ZeValueControlHooks(); }
    ~Scope() { ZeGetValueControlHooks() = saved; }
};

TEST(ZeSwitcher, WheelKeysAndArrowsStepTheValue)
{
    Scope s;
    int32_t value = 50;
    auto* sw = new ZeSwitcher(s.window.get(), ZeString("S"), new ZeValueBindingInt(ZeValueRef<int32_t>(&value), 0, 100),
                              true, true);
    sw->clientRect = ZeRect{0, 0, 99, 19};
    int32_t changes = 0;
    sw->ChangeEvent.AddHandler(sw, [&](ZeControlEventArgs&) { ++changes; });
    struct Case
    {
        const char* name;
        ZeControlMessage message;
        int32_t delta;
    };
    const Case cases[] = {
        {"wheel 240 steps two", Wheel(240), 2},
        {"wheel 60 steps one", Wheel(60), 1},
        {"wheel -60 steps back one", Wheel(-60), -1},
        {"wheel with Ctrl is not taken", Wheel(120, kModifierControl), 0},
        {"Up", SwitcherKey(38), 1},
        {"Down", SwitcherKey(40), -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t before = value;
        // OnMessage takes a message it may change, so each case passes a copy of its constant row.
        ZeControlMessage m = c.message;
        sw->OnMessage(m);
        EXPECT_EQ(value, before + c.delta);
    }
    // Six messages give five events, as the one with Ctrl is not taken. The deltas add up to 2, so
    // the value is now 52.
    EXPECT_EQ(changes, 5);
    // The arrows step by one; each click of the repeater runs the step.
    ASSERT_NE(sw->rightButton, nullptr);
    ZeControlEventArgs args;
    // Fires the click at once, with no need for mouse messages or a repeat timer.
    sw->rightButton->clickEvent.ExecuteImmediately(args);
    EXPECT_EQ(value, 53);
    sw->leftButton->clickEvent.ExecuteImmediately(args);
    sw->leftButton->clickEvent.ExecuteImmediately(args);
    EXPECT_EQ(value, 51);
    // At the end of the range nothing changes and nothing fires.
    value = 100;
    changes = 0;
    sw->StepUp();
    EXPECT_EQ(value, 100);
    EXPECT_EQ(changes, 0);
}

TEST(ZeSwitcher, AClickOpensTheValueMenuAndArrowsFollowTheirSettings)
{
    Scope s;
    int32_t value = 1;
    auto* plain = new ZeSwitcher(s.window.get(), ZeString("S"),
                                 new ZeValueBindingInt(ZeValueRef<int32_t>(&value), 0, 4), true, false);
    plain->clientRect = ZeRect{0, 0, 99, 19};
    // This switcher was built without arrows, so both calls meet null buttons. They must neither
    // fail nor create the buttons.
    plain->ShowArrows(true);
    plain->SetArrowIcons(true);
    EXPECT_EQ(plain->rightButton, nullptr);
    Send(*plain, Message(ZeControlMessage::LeftDown, 10, 5));
    // The press alone opens nothing; the menu appears on release.
    EXPECT_EQ(ZeMenuOwnerSlot::Find(plain), nullptr);
    Send(*plain, Message(ZeControlMessage::LeftUp, 10, 5));
    auto* menu = dynamic_cast<ZeMenu*>(ZeMenuOwnerSlot::Find(plain));
    ASSERT_NE(menu, nullptr);
    // The range 0 to 4 includes both ends, which makes five entries.
    EXPECT_EQ(menu->GetCount(), 5);
    menu->Cancel();
    // Clears the cancelled menu out of the slot, so the Find after the Enter key can only return a
    // new one. The menu pointer must not be used after this.
    ZeMenuOwnerSlot::DeleteEnded();
    // Enter opens it too.
    ZeControlMessage enter = SwitcherKey(13);
    EXPECT_EQ(plain->OnMessage(enter), 1);
    EXPECT_NE(ZeMenuOwnerSlot::Find(plain), nullptr);

    auto* arrows = new ZeSwitcher(s.window.get(), ZeString("A"),
                                  new ZeValueBindingInt(ZeValueRef<int32_t>(&value), 0, 4), true, true);
    EXPECT_EQ(arrows->rightButton->id, ZeString("Right"));
    EXPECT_EQ(arrows->leftButton->id, ZeString("Left"));
    EXPECT_EQ(arrows->layouts.Count(), 2);
    arrows->ShowArrows(false);
    // Hiding keeps the buttons and only clears their visible flag, so they can be shown again
    // later.
    EXPECT_FALSE(arrows->rightButton->flags.visible);
    EXPECT_FALSE(arrows->leftButton->flags.visible);
    EXPECT_EQ(arrows->GetHitTestCode(ZePoint{1, 1}, nullptr), 4);
    EXPECT_EQ(arrows->controlType, 18);
    EXPECT_EQ(arrows->GetResizeFlags(), 1);

    ZeXMLElement help;
    arrows->GetHelp(help);
    EXPECT_EQ(Attribute(help, "controlname"), "Switcher");
    int32_t items = 0;
    for (ZeXMLElement* e = help.GetFirstSubItem(); e; e = e->GetNext())
        ++items;
    EXPECT_EQ(items, 3);
}

// At its own minimal width a switcher leaves its value text exactly the room before the arrows; the
// text is centred there, so no letter runs under an arrow. The text's pixels are found as those that
// change between the long name and an empty one.
TEST(ZeSwitcher, TheValueTextKeepsClearOfTheArrowsAtTheMinimalWidth)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    // Index 1 is the long name that sets the width. Index 0 is empty, which gives a picture of the
    // same control without text.
    static const char* const names[] = {"", "Custom (logarithmic)"};
    int32_t value = 1;
    auto* sw = new ZeSwitcher(window.get(), ZeString("S"),
                              new ZeValueBinding_NameList(ZeValueRef<int32_t>(&value), names, 2), true, true);
    (new ZeSideLayout(window.get(), 2))->AddControl(sw);
    scope.system.CreateNativeWindow(window.get());
    ZeTestShowWindow(scope.system, *window);
    scope.system.Frame(window.get());
    // The checks below hold only at the minimal width; with room to spare the text would clear the
    // arrows anyway.
    ASSERT_EQ(sw->size.width, sw->minimalSize.width);
    const ZeSize text = sw->GetContentMinimalSize(ZeSize{});
    ASSERT_GT(text.width, 0);
    // The minimal width: the frame's borders, the text and the two arrows, each arrow's side layout
    // keeping the style's layout spacing (1 in the built-in style) before it.
    const int32_t spacing = scope.style->GetStyleValue(4);
    EXPECT_EQ(spacing, 1);
    // The left border is counted twice, for both sides of the frame, and the spacing twice, once
    // for each arrow.
    EXPECT_EQ(sw->minimalSize.width, 2 * sw->clientRect.x1 + text.width + sw->leftButton->size.width +
                                         sw->rightButton->size.width + 2 * spacing);

    auto pixels = [&]
    {
        ZeBitmap* shot = scope.system.GetBackBuffer(window.get());
        // The pixels are copied because the next frame draws over the same back buffer.
        return std::vector<uint32_t>(shot->GetPixels(), shot->GetPixels() + shot->GetWidth() * shot->GetHeight());
    };
    const std::vector<uint32_t> withText = pixels();
    value = 0;
    // The value was changed behind the control's back, so it must be told to read the binding
    // again before the second frame.
    sw->Actualise();
    scope.system.Frame(window.get());
    const std::vector<uint32_t> withoutText = pixels();
    ASSERT_EQ(withText.size(), withoutText.size());
    const int32_t width = scope.system.GetBackBuffer(window.get())->GetWidth();
    // The starting values are beyond any column, so the first changed pixel replaces both. If no
    // pixel changes, last stays at -1 and the assertion below reports it.
    int32_t first = INT32_MAX;
    int32_t last = -1;
    for (size_t i = 0; i < withText.size(); ++i)
    {
        if (withText[i] == withoutText[i])
            continue;
        // The remainder gives the column in the window, and subtracting the control's position
        // makes it comparable with clientRect and the button position.
        const int32_t x = static_cast<int32_t>(i % width) - sw->windowPosition.x;
        first = std::min(first, x);
        last = std::max(last, x);
    }
    ASSERT_GE(last, 0) << "the value text painted nothing";
    EXPECT_GE(first, sw->clientRect.x1);
    // The left button is the first of the two arrows after the text, so staying before it clears
    // both.
    EXPECT_LT(last, sw->leftButton->position.x);
}

TEST(ZeVTracker, IsAKnobLikeSliderWithItsOwnTitle)
{
    Scope s;
    double value = 0.5;
    auto* v =
        new ZeVTracker(s.window.get(), ZeString("V"), new ZeValueBindingDouble(ZeValueRef<double>(&value), 0, 1), true);
    EXPECT_EQ(v->minimalClientSize.height, 80);
    EXPECT_EQ(v->controlType, 12);
    EXPECT_EQ(v->layoutRatio.x, 0);
    ZeXMLElement help;
    v->GetHelp(help);
    EXPECT_EQ(Attribute(help, "controlname"), "Value button");
    // A vertical drag of 10 pixels up moves 4 units a pixel, coarse times 4.
    Send(*v, Message(ZeControlMessage::LeftDown, 5, 50));
    Send(*v, Message(ZeControlMessage::MouseMove, 5, 40));
    Send(*v, Message(ZeControlMessage::LeftUp, 5, 40));
    // 10 pixels times 4 units times 4 make 160 units. The full range is 4000 units, so the value
    // rises by 0.04 to 0.54.
    EXPECT_NEAR(value, 0.5 + 160 / 4000.0, 1e-9);

    // The layout words build them.
    ZeXMLElement layout;
    controlstest::Parse(layout, "<window><top><vtracker id=\"Vt\"/><switcher id=\"Sw\"/></top></window>");
    s.window->LoadProperties(layout);
    EXPECT_NE(dynamic_cast<ZeVTracker*>(s.window->FindControl(ZeString("Vt"))), nullptr);
    EXPECT_NE(dynamic_cast<ZeSwitcher*>(s.window->FindControl(ZeString("Sw"))), nullptr);
}

// The edge the arrow sits on decides which pointer axis counts: along the top a move to the right
// raises the value, and on the left and right edges a move up does.
TEST(ZeArrowSlider, DragsStepFourUnitsAPixelAndSixteenWithCtrl)
{
    Scope s;
    struct Case
    {
        const char* name;
        int32_t orientation;
        ZePoint to;
        uint8_t modifiers;
        int32_t units;
    };
    const Case cases[] = {
        {"top arrow, 10 px right", 1, {20, 10}, 0, 40},
        {"top arrow, 10 px right with Ctrl", 1, {20, 10}, kModifierControl, 160},
        {"left arrow, 10 px up", 0, {10, 0}, 0, 40},
        {"right arrow, 5 px down", 2, {10, 15}, 0, -20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts again from the middle with its own slider, so no drag carries over and
        // neither end of the range cuts a step short.
        double value = 0.5;
        ZeArrowSlider slider(s.window.get(), ZeString("A"), new ZeValueBindingDouble(ZeValueRef<double>(&value), 0, 1),
                             true);
        slider.orientation = c.orientation;
        Send(slider, Message(ZeControlMessage::LeftDown, 10, 10));
        Send(slider, Message(ZeControlMessage::MouseMove, c.to.x, c.to.y, c.modifiers));
        Send(slider, Message(ZeControlMessage::LeftUp, c.to.x, c.to.y));
        EXPECT_NEAR(value, 0.5 + c.units / 4000.0, 1e-9);
    }
    // Without a binding nothing moves and nothing fails.
    ZeArrowSlider empty(s.window.get(), ZeString("E"), nullptr, false);
    Send(empty, Message(ZeControlMessage::LeftDown, 10, 10));
    Send(empty, Message(ZeControlMessage::MouseMove, 30, 10));
    ZeControlMessage wheel = Wheel(120);
    empty.OnMessage(wheel);
    ZeControlMessage end = SwitcherKey(35);
    // The End key is still answered as taken, although there is no range whose end it could go to.
    EXPECT_EQ(empty.OnMessage(end), 1);
}

// GetArrow works only from the rectangle, position and size passed to it, so a slider without a
// binding is enough.
TEST(ZeArrowSlider, TheArrowSitsAtTheValueAlongItsEdge)
{
    Scope s;
    ZeArrowSlider slider(s.window.get(), ZeString("A"), nullptr, false);
    const ZeRect r{0, 0, 100, 20};
    struct Case
    {
        const char* name;
        int32_t orientation;
        double position;
        ZePoint apex;
        ZePoint base1;
    };
    const Case cases[] = {
        {"top, middle", 1, 0.5, {50, 0}, {46, 9}},
        {"bottom, end", 3, 1.0, {100, 20}, {96, 11}},
        {"left, value 1 at the bottom", 0, 1.0, {0, 20}, {9, 16}},
        {"right, start", 2, 0.0, {100, 0}, {91, -4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        slider.orientation = c.orientation;
        ZePoint corners[3];
        slider.GetArrow(r, c.position, 9, corners);
        EXPECT_EQ(corners[0].x, c.apex.x);
        EXPECT_EQ(corners[0].y, c.apex.y);
        EXPECT_EQ(corners[1].x, c.base1.x);
        EXPECT_EQ(corners[1].y, c.base1.y);
    }
    EXPECT_EQ(slider.minimalClientSize.width, 9);
    ZeXMLElement help;
    slider.GetHelp(help);
    EXPECT_EQ(Attribute(help, "controlname"), "Arrow slider");
}
} // namespace
