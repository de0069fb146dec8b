// Tests of the tracker and the interval tracker: pointer positions against the style's geometry,
// precise drags that hold the pointer, keys on the target binding, Escape, text entry and help.
#include "controls/values/ZeTracker.h"

#include "bindings/ZeValueBinding.h"
#include "bindings/ZeValueBindingSpecial.h"
#include "controls/values/ZeValueControl.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControlMessage.h"
#include "gui/layouts/ZeLayout.h"
#include "platform/ZeWindowMessages.h"
#include "style/ZeElementLooks.h"
#include "tests/controls/ZeControlsTestSupport.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace
{
using controlstest::Message;
using controlstest::Send;
using controlstest::StyledScope;

// Gives each test a styled window and two plain doubles that the trackers are bound to. A test can
// read the result of a gesture straight from low and high, or write them to set up the next case.
struct TrackerFixture
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    double low = 0.5;
    double high = 0.75;
    // The hooks are one global object handed out by reference, so a test's replacement would
    // outlive it. This copy is taken before the test body runs. The destructor puts it back even
    // when an ASSERT leaves the test early, which matters because the text-entry hook captures a
    // local string by reference.
    ZeValueControlHooks saved = ZeGetValueControlHooks();

    ~TrackerFixture() { ZeGetValueControlHooks() = saved; }

    // The lower binding starts at 0.5 and the upper one at 0.75, both over 0 to 1. A plain tracker
    // gets a null upper binding, so high takes no part in its tests. The tests do not delete the
    // tracker they get; it has the fixture's window as its parent.
    ZeTracker* Make(bool interval)
    {
        auto* t = new ZeTracker(
            window.get(), ZeString("t"), new ZeValueBindingDouble(ZeValueRef<double>(&low), 0.0, 1.0), true,
            interval ? new ZeValueBindingDouble(ZeValueRef<double>(&high), 0.0, 1.0) : nullptr, interval);
        // The size is set by hand because most tests here run no layout. It has to agree with the
        // rectangles 0, 0, 199, 19 used for the geometry, whose right and bottom edges are
        // inclusive: 0 to 199 is 200 pixels.
        t->size = ZeSize{200, 20};
        return t;
    }
};

TEST(ZeTracker, ThePointerPositionMapsThroughTheStylesTrackAndBack)
{
    TrackerFixture f;
    ZeTracker* t = f.Make(false);
    EXPECT_EQ(t->controlType, 11);
    EXPECT_EQ(t->GetResizeFlags(), 1);
    ZeStandardLookRequest request;
    request.width = 200;
    request.height = 20;
    // The expected positions come from the same style object the tracker uses, so the test holds
    // for whatever margins the style gives the track.
    const ZeTrackerLook::Geometry g =
        f.scope.style->GetLooks().tracker.ComputeGeometry(ZeRect{0, 0, 199, 19}, false, *f.scope.style);
    // A press at the painted position of a value gives that value back. The painter places value v at
    // start + (end - start - 1) v while the mapping divides by end - start, so they may differ by
    // a pixel's worth.
    struct Case
    {
        const char* name;
        double value;
    };
    // All rows share one tracker, so each press is released before the next row starts. Otherwise
    // the next press would arrive in the middle of a drag.
    for (const Case c : {Case{"start", 0.0}, Case{"quarter", 0.25}, Case{"middle", 0.5}, Case{"end", 1.0}})
    {
        SCOPED_TRACE(c.name);
        const int32_t x = g.PositionOf(c.value);
        Send(*t, Message(ZeControlMessage::LeftDown, x, 10));
        // With L = end - start, value 1 is painted at offset L - 1, and a press there gives (L -
        // 1) / L, which is 1 / L short. The other half pixel of tolerance covers the position
        // being a whole number.
        EXPECT_NEAR(f.low, c.value, 1.5 / (g.end - g.start));
        Send(*t, Message(ZeControlMessage::LeftUp, x, 10));
    }
    // Beyond the track the value stays at its ends; a drag follows the pointer.
    Send(*t, Message(ZeControlMessage::LeftDown, -50, 10));
    EXPECT_DOUBLE_EQ(f.low, 0.0);
    // A plain drag takes the value from where the pointer is, not from how far it moved, so a
    // single move from beyond one end to beyond the other goes from 0 to 1.
    Send(*t, Message(ZeControlMessage::MouseMove, 500, 10));
    EXPECT_DOUBLE_EQ(f.low, 1.0);
    Send(*t, Message(ZeControlMessage::LeftUp, 500, 10));
    EXPECT_EQ(t->dragState, 0);
    // The painter gets the value as the second value and no first value.
    t->FillLookRequest(request);
    EXPECT_EQ(request.firstValue, ZeTrackerLook::kNoValue);
    // The 1.0 is what the drag past the right end left behind, so the request reflects the bound
    // variable after the gesture.
    EXPECT_DOUBLE_EQ(request.secondValue, 1.0);
}

// Follows one value through two precise drags. The second starts from what the first left, so the
// expected offsets from 0.5 add up: 40 units, back to 20, then 24, with 4000 units to the full
// range.
TEST(ZeTracker, APreciseDragStepsFourUnitsAPixelAndHoldsThePointer)
{
    TrackerFixture f;
    ZeTracker* t = f.Make(false);
    f.scope.system.CreateNativeWindow(f.window.get());
    Send(*t, Message(ZeControlMessage::LeftDown, 50, 10, kModifierControl));
    EXPECT_DOUBLE_EQ(f.low, 0.5); // a precise press does not jump
    EXPECT_EQ(t->GetHitTestCode(ZePoint{50, 10}, nullptr), 13);
    // The pointer goes 7 pixels right and 10 up. The 10 upward pixels give 10 x 4 = 40 units; if
    // the sideways pixels were added as well, the result would be 68.
    Send(*t, Message(ZeControlMessage::MouseMove, 57, 0, kModifierControl));
    EXPECT_NEAR(f.low, 0.5 + 40.0 / 4000, 1e-9);
    // The pointer went back to where the drag measures from.
    EXPECT_EQ(t->referencePoint, (ZePoint{50, 10}));
    // The move is measured from the held point (50, 10): 5 pixels down take away 20 of the 40
    // units. Measured from the last pointer position (57, 0) it would be 15 pixels down and the
    // value would fall below 0.5.
    Send(*t, Message(ZeControlMessage::MouseMove, 50, 15, kModifierControl));
    EXPECT_NEAR(f.low, 0.5 + 20.0 / 4000, 1e-9);
    Send(*t, Message(ZeControlMessage::LeftUp, 50, 15, kModifierControl));
    EXPECT_EQ(t->dragState, 0);

    // The middle button drags precisely as well.
    Send(*t, Message(ZeControlMessage::MiddleDown, 50, 10));
    // One pixel up adds 4 units to the 20 still there. No modifier is sent, so the fine rate comes
    // from the button alone.
    Send(*t, Message(ZeControlMessage::MouseMove, 50, 9));
    EXPECT_NEAR(f.low, 0.5 + 24.0 / 4000, 1e-9);
    Send(*t, Message(ZeControlMessage::MiddleUp, 50, 9));
    EXPECT_EQ(t->dragState, 0);
}

// Runs on an interval tracker so that both limits can be checked after each input: the one that
// should move and the one that must stay. Without Alt the lower value is the target, with Alt the
// upper one.
TEST(ZeTracker, WheelAndKeysStepTheTargetBinding)
{
    TrackerFixture f;
    ZeTracker* t = f.Make(true);
    struct Case
    {
        const char* name;
        int32_t code;
        int32_t key;
        int32_t wheel;
        uint8_t modifiers;
        double low;
        double high;
    };
    // One unit is 1/4000 of the range 0 to 1. A wheel notch of 120 moves 4 units, an arrow key 10,
    // and an arrow key with Ctrl a single one.
    const double u = 1.0 / 4000;
    const Case cases[] = {
        {"wheel", ZeControlMessage::Wheel, 0, 120, 0, 0.5 + 4 * u, 0.75},
        {"wheel with Shift is the base's", ZeControlMessage::Wheel, 0, 120, kModifierShift, 0.5, 0.75},
        {"up", ZeControlMessage::KeyDown, 38, 0, 0, 0.5 + 10 * u, 0.75},
        {"left with Ctrl", ZeControlMessage::KeyDown, 37, 0, kModifierControl, 0.5 - u, 0.75},
        {"up with Alt moves the top", ZeControlMessage::KeyDown, 38, 0, kModifierAlt, 0.5, 0.75 + 10 * u},
        {"home", ZeControlMessage::KeyDown, 36, 0, 0, 0.0, 0.75},
        {"end with Alt", ZeControlMessage::KeyDown, 35, 0, kModifierAlt, 0.5, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The rows share one tracker, so both values go back to their start by writing the bound
        // variables directly. A row's result therefore does not depend on the rows before it.
        f.low = 0.5;
        f.high = 0.75;
        ZeControlMessage m = Message(c.code, 0, 0, c.modifiers);
        // Key and wheel fields are filled for both kinds of message; the one that does not apply
        // is 0 in the table.
        m.key = c.key;
        m.wheelDelta = c.wheel;
        t->OnMessage(m);
        EXPECT_NEAR(f.low, c.low, 1e-9);
        EXPECT_NEAR(f.high, c.high, 1e-9);
    }
}

// The saved position is a single number, not one per limit. Alt decides which limit Escape writes
// it to, so the same 0.5 can end up in the lower or the upper value.
TEST(ZeTracker, EscapeWritesTheSavedPositionIntoTheTarget)
{
    TrackerFixture f;
    ZeTracker* t = f.Make(true);
    // The last plain left press saved 0.5; a right drag moves the top limit.
    Send(*t, Message(ZeControlMessage::LeftDown, 100, 10, kModifierControl));
    // The press with Ctrl did not jump to x = 100 and nothing moved before the release, so low is
    // still 0.5 when the right button goes down.
    Send(*t, Message(ZeControlMessage::LeftUp, 100, 10, kModifierControl));
    // This drag stays open until both Escape keys have been sent, since Escape acts only while a
    // drag is on. At x = 190 of 200 the upper value jumps close to its end.
    Send(*t, Message(ZeControlMessage::RightDown, 190, 10));
    EXPECT_GT(f.high, 0.9);
    ZeControlMessage escape = Message(ZeControlMessage::KeyDown);
    escape.key = 27;
    t->OnMessage(escape);
    EXPECT_DOUBLE_EQ(f.low, 0.5);
    EXPECT_GT(f.high, 0.9);
    escape.modifiers = kModifierAlt;
    t->OnMessage(escape);
    // The upper value gets the saved 0.5, not the 0.75 it had before the right press.
    EXPECT_DOUBLE_EQ(f.high, 0.5);
    Send(*t, Message(ZeControlMessage::RightUp, 190, 10));
    EXPECT_EQ(t->dragState, 0);
    // Without a drag Escape changes nothing.
    f.low = 0.25;
    t->OnMessage(escape);
    EXPECT_DOUBLE_EQ(f.low, 0.25);
}

// The shifted press only prepares the entry, and the hook runs on release. That is why low is
// checked between the two messages. The left button asks for the value and the right one for the
// maximum.
TEST(ZeTracker, ShiftClicksOpenTheTextEntryWithoutMovingTheValue)
{
    TrackerFixture f;
    ZeTracker* t = f.Make(true);
    ZeString prompt;
    // The hook stands in for a dialog: it gets the text by reference, replaces it with the typed
    // answer and returns true to accept it. Keeping the title shows which of the two limits was
    // asked for.
    ZeGetValueControlHooks().enterText = [&](ZeControl&, const ZeString&, const ZeString& title, ZeString& text)
    {
        prompt = title;
        text = ZeString("0.125");
        return true;
    };
    Send(*t, Message(ZeControlMessage::LeftDown, 10, 10, kModifierShift));
    EXPECT_DOUBLE_EQ(f.low, 0.5);
    Send(*t, Message(ZeControlMessage::LeftUp, 10, 10, kModifierShift));
    EXPECT_EQ(prompt, ZeString("Enter new value"));
    EXPECT_DOUBLE_EQ(f.low, 0.125);
    Send(*t, Message(ZeControlMessage::RightDown, 10, 10, kModifierShift));
    Send(*t, Message(ZeControlMessage::RightUp, 10, 10, kModifierShift));
    EXPECT_EQ(prompt, ZeString("Enter new maximum value"));
    // Both limits are now 0.125. Equal limits are in order, so the interval has no reason to
    // exchange them.
    EXPECT_DOUBLE_EQ(f.high, 0.125);
}

// The time between press and release with Alt held is taken as a period and turned into a
// frequency: 500 ms gives 2 Hz for the left button, 50 ms gives 20 Hz for the right. Both results
// lie inside the range 1 to 100.
TEST(ZeTracker, AltTapsSetTheBottomWithTheLeftAndTheTopWithTheRightButton)
{
    TrackerFixture f;
    uint32_t (*savedClock)() noexcept = ZeValueControl::s_clock;
    // The clock hook is a plain function pointer, so the lambda may not capture anything. The time
    // has to be static for it to be reachable.
    static uint32_t now = 0;
    ZeValueControl::s_clock = []() noexcept { return now; };
    double low = 10.0;
    double high = 50.0;
    auto* t = new ZeTracker(f.window.get(), ZeString("taps"),
                            new ZeValueBindingFrequency(ZeValueRef<double>(&low), 1.0, 100.0), true,
                            new ZeValueBindingFrequency(ZeValueRef<double>(&high), 1.0, 100.0), true);
    now = 1000;
    Send(*t, Message(ZeControlMessage::LeftDown, 5, 5, kModifierAlt));
    now = 1500;
    Send(*t, Message(ZeControlMessage::LeftUp, 5, 5, kModifierAlt));
    EXPECT_DOUBLE_EQ(low, 2.0);
    now = 2000;
    Send(*t, Message(ZeControlMessage::RightDown, 5, 5, kModifierAlt));
    now = 2050;
    Send(*t, Message(ZeControlMessage::RightUp, 5, 5, kModifierAlt));
    EXPECT_DOUBLE_EQ(high, 20.0);
    // The start of a tap is kept in a static member shared by all value controls. It must be back
    // at 0 after the release, or a later tap on another control could find it.
    EXPECT_EQ(ZeValueControl::s_tapStart, 0u);
    // The fixture restores the hooks but not the clock, so this is done by hand. The checks above
    // are EXPECTs, which do not leave the test, so this line is reached even after a failure.
    ZeValueControl::s_clock = savedClock;
}

// Switching text entry off takes one item from a plain tracker, 7 to 6, but two from an interval,
// 8 to 6, as an interval has both a value and a maximum to type.
TEST(ZeTracker, HelpListsItsItemsByKind)
{
    TrackerFixture f;
    struct Case
    {
        const char* name;
        bool interval;
        bool textEntry;
        int32_t items;
        const char* title;
    };
    const Case cases[] = {
        {"tracker", false, true, 7, "Tracker"},
        {"tracker without text entry", false, false, 6, "Tracker"},
        {"interval", true, true, 8, "Interval tracker"},
        {"interval without text entry", true, false, 6, "Interval tracker"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTracker* t = f.Make(c.interval);
        t->valueFlags.textEntry = c.textEntry;
        ZeXMLElement help;
        t->GetHelp(help);
        ZeArray<ZeXMLElement*> items;
        help.GetSubItems(ZeString("controlitem"), items);
        EXPECT_EQ(items.Count(), c.items);
        EXPECT_EQ(help.FindAttribute(ZeHashedString(ZeString("controlname")))->GetValue().ToString(),
                  ZeString::FromUTF8(c.title));
    }
}
} // namespace

namespace
{
// Stands in for the value text: fills the whole tracker with one colour.
void PaintMarker(void*, ZeDrawer& drawer)
{
    // Copy writes the colour without mixing it with what lies below, so the pixel checks can
    // compare exact channel values.
    drawer.FillRectangle(ZeRect{0, 0, 199, 19}, ZeColor::FromRGBA(255, 0, 255, 255), BlendMode::Copy);
}
} // namespace

// The value text stands over the track; the pointer at the value must not hide it, wherever the value
// puts the pointer.
TEST(ZeTracker, ThePointerNeverCoversTheValueText)
{
    TrackerFixture f;
    ZeTrackerLook& look = f.scope.style->GetLooks().tracker;
    // Without a pointer nothing could cover the text, and the test would pass without proving
    // anything.
    ASSERT_TRUE(look.pointerEnabled);
    const ZeTrackerLook::Geometry g = look.ComputeGeometry(ZeRect{0, 0, 199, 19}, false, *f.scope.style);
    for (const double value : {0.0, 0.5, 1.0})
    {
        SCOPED_TRACE(value);
        ZeBitmap bitmap(200, 20);
        ZeDrawerToZeBitmap drawer(&bitmap);
        ZeStandardLookRequest request;
        request.width = 200;
        request.height = 20;
        request.paintContents = &PaintMarker;
        // The look is painted directly, with no control involved. The marker fills the whole area,
        // so a pointer painted after the contents would show its own colour at the value's
        // position.
        look.Paint(request, drawer, ZeTrackerLook::kNoValue, value, ZeRect{0, 0, 199, 19}, 0, false, false,
                   *f.scope.style);
        const int32_t x = g.PositionOf(value);
        const ZeColor at = bitmap.GetPixel(x, 10);
        EXPECT_EQ(at.r, 255);
        EXPECT_EQ(at.g, 0);
        EXPECT_EQ(at.b, 255);
    }
}

namespace
{
// The value a press at the x (tracker coordinates) gives.
double ValueAt(ZeTracker& t, int32_t x)
{
    // A finger can lie outside the track, where the position falls below 0 or above 1. The clamp
    // does to the expected value what the binding's range does to the real one.
    return std::clamp(t.GetPositionAt(x), 0.0, 1.0);
}
} // namespace

// Two fingers on two trackers of one window, through the window procedure: each tracker follows its
// own finger, wherever the other one goes, and neither takes the focus or the capture.
TEST(ZeTracker, TwoFingersDragTwoTrackersAtOnce)
{
    // The two trackers are bound to separate variables, low and second, so a move that reaches the
    // wrong tracker shows up as a wrong number in one of them.
    TrackerFixture f;
    double second = 0.5;
    ZeTracker* t1 = f.Make(false);
    auto* t2 = new ZeTracker(f.window.get(), ZeString("t2"),
                             new ZeValueBindingDouble(ZeValueRef<double>(&second), 0.0, 1.0), true, nullptr, false);
    auto* column = new ZeSideLayout(f.window.get(), 2);
    for (ZeTracker* t : {t1, t2})
    {
        // The column sizes the trackers here, not the test. The minimum keeps them wide enough for
        // the offsets 20 to 180 used below.
        t->minimalClientSize = ZeSize{200, 20};
        column->AddControl(t);
    }
    ZeHeadlessWindowSystem& system = f.scope.system;
    system.clockMs = 10000;
    system.CreateNativeWindow(f.window.get());
    f.window->ShowWindow();
    // Messages run once before the first touch, because the points below are computed from the
    // trackers' positions in the shown window.
    system.ProcessMessages();
    // Turns an offset inside a tracker into a point in the window, at half the tracker's shown
    // height.
    const auto at = [](const ZeControl* t, int32_t dx) {
        return ZePoint{t->windowPosition.x + dx, t->windowPosition.y + t->GetShownSize().height / 2};
    };
    // Posts one pointer message and handles it at once, so the checks after each call see its
    // effect. The id tells the two fingers apart.
    const auto touch = [&](uint32_t message, uint16_t id, ZePoint p)
    {
        system.PostTouch(f.window.get(), message, id, p);
        system.ProcessMessages();
    };
    touch(WM_POINTERDOWN, 1, at(t1, 20));
    system.clockMs += 300; // not a two-finger tap
    touch(WM_POINTERDOWN, 2, at(t2, 180));
    EXPECT_NEAR(f.low, ValueAt(*t1, 20), 1e-9);
    EXPECT_NEAR(second, ValueAt(*t2, 180), 1e-9);
    for (int32_t step = 1; step <= 3; ++step)
    {
        SCOPED_TRACE(step);
        // Each finger keeps its own x but moves at the height of the other tracker. If moves went
        // to whatever lies under the finger, the two values would be mixed up. Finger 1 goes over
        // 60, 100 and 140, finger 2 over 140, 100 and 60.
        touch(WM_POINTERUPDATE, 1, ZePoint{at(t1, 20 + 40 * step).x, at(t2, 0).y});
        touch(WM_POINTERUPDATE, 2, ZePoint{at(t2, 180 - 40 * step).x, at(t1, 0).y});
        EXPECT_NEAR(f.low, ValueAt(*t1, 20 + 40 * step), 1e-9);
        EXPECT_NEAR(second, ValueAt(*t2, 180 - 40 * step), 1e-9);
        EXPECT_EQ(f.window->captureChild, nullptr);
    }
    touch(WM_POINTERUP, 1, at(t1, 140));
    touch(WM_POINTERUP, 2, at(t2, 60));
    // The fingers were lifted at offsets 140 and 60 of 200, so the values have crossed over from
    // where the two presses put them.
    EXPECT_GT(f.low, 0.6);
    EXPECT_LT(second, 0.4);
    EXPECT_EQ(t1->dragState, 0);
    EXPECT_EQ(t2->dragState, 0);
    EXPECT_NE(f.window->focusedControl, t1);
    system.DestroyNativeWindow(f.window.get());
}
