// Tests of the piano keyboard: key geometry, marking with and without a marks array, hover,
// wheel scrolling and zooming, scroll limits, help, and a painted keyboard.
#include "graphs/tuner/ZePianoKeyboard.h"

#include "controls/ZeRepeaterButton.h"
#include "controls/panels/ZeZoomer.h"
#include "platform/ZeWindowMessages.h"
#include "tests/graphs/ZeGraphsTestSupport.h"
#include "tests/support/ZeTestWindows.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
using controlstest::StyledScope;

// Shows one keyboard in its own window and records what it posts: the number of changes, and the
// code of each key event in order. Both handlers capture this object's address, so it must not be
// moved after construction.
struct PianoWindow
{
    std::unique_ptr<ZeControl> window;
    ZePianoKeyboard* piano = nullptr;
    int32_t changes = 0;
    std::vector<int64_t> keys;
    // Kept because Paint needs the window system again after the constructor has returned.
    StyledScope& scope;

    PianoWindow(StyledScope& s, int32_t mode, ZeSize size)
        : window(s.MakeWindow("Pianos"))
        , scope(s)
    {
        piano = new ZePianoKeyboard(window.get(), ZeString("Piano"), mode);
        piano->minimalClientSize = size;
        piano->SetFixedSize(size);
        window->SetOverlayControl(piano);
        s.system.CreateNativeWindow(window.get());
        ZeTestShowWindow(s.system, *window);
        piano->ChangeEvent.AddHandler(window.get(), [this](ZeControlEventArgs&) { ++changes; });
        piano->PianoKeyEvent.AddHandler(window.get(), [this](ZeControlEventArgs& a) { keys.push_back(a.code); });
        Paint();
    }
    void Paint()
    {
        window->Invalidate();
        scope.system.Frame(window.get());
    }
    // A point inside the key's lower (white) or upper (black) rectangle, in window coordinates.
    ZePoint At(int32_t key) const
    {
        // A black key's lower rectangle is empty, with x2 below x1, so its whole rectangle is
        // used. For a white key the lower part is chosen because the black keys cover some of its
        // upper part.
        ZeRect r = piano->GetLowerRect(key);
        if (r.x2 < r.x1)
            r = piano->GetKeyRect(key);
        return ZePoint{piano->windowPosition.x + (r.x1 + r.x2) / 2, piano->windowPosition.y + (r.y1 + r.y2) / 2};
    }
    void Click(ZePoint p)
    {
        controlstest::Send(*piano, controlstest::Message(ZeControlMessage::LeftDown, p.x, p.y));
        controlstest::Send(*piano, controlstest::Message(ZeControlMessage::LeftUp, p.x, p.y));
        // Run once after press and release, so that the counters are up to date when Click
        // returns.
        ZeGlobalEventQueue().Run();
    }
    // Hands the message straight to the keyboard, with the pointer 5 pixels inside its corner. The
    // sign of delta gives the direction.
    void Wheel(int32_t delta, uint8_t modifiers)
    {
        ZeControlMessage m = controlstest::Message(ZeControlMessage::Wheel, piano->windowPosition.x + 5,
                                                   piano->windowPosition.y + 5, modifiers);
        m.wheelDelta = delta;
        piano->OnMessage(m);
        ZeGlobalEventQueue().Run();
    }
};

int32_t Width(const ZeRect& r)
{
    // Both edges belong to the rectangle, hence the 1: from 0 to 14 is 15 pixels.
    return r.x2 - r.x1 + 1;
}

TEST(ZePianoKeyboard, KeysFollowTheOctaveTableAndRepeatEvery112Pixels)
{
    StyledScope scope;
    PianoWindow w(scope, 1, ZeSize{600, 80});
    ZePianoKeyboard& p = *w.piano;
    // The pixel numbers below hold only while one style unit is one pixel, so the test stops here
    // at another scale.
    ASSERT_EQ(p.ScaleWidth(112), 112);
    // Offsets are measured from the first key and not from the client edge, so they do not depend
    // on what stands to the left of the keys.
    const int32_t c = p.GetLowerRect(0).x1;
    // White keys' lower parts: 15 pixels with 1-pixel gaps, E 14 pixels; black keys have none.
    const int32_t whites[] = {0, 2, 4, 5, 7, 9, 11};
    const int32_t widths[] = {15, 15, 14, 15, 15, 15, 15};
    for (int32_t i = 0; i < 7; ++i)
    {
        SCOPED_TRACE(whites[i]);
        EXPECT_EQ(Width(p.GetLowerRect(whites[i])), widths[i]);
        EXPECT_EQ(p.GetLowerRect(whites[i] + 12).x1, p.GetLowerRect(whites[i]).x1 + 112);
    }
    // An x2 of -1 marks the missing lower part; the helper At relies on this to tell black keys
    // from white ones.
    EXPECT_EQ(p.GetLowerRect(1).x2, -1);
    EXPECT_EQ(p.GetKeyRect(1).x1, c + 10);
    EXPECT_EQ(p.GetKeyRect(1).x2, c + 19);
    // C and D take 16 pixels each with their gaps, so E begins at c + 32 and its 14 pixels end at
    // c + 45.
    EXPECT_EQ(p.GetKeyRect(4).x2, c + 45);
    // Black keys end two thirds down; the label strip takes the bottom 14 pixels.
    const ZeRect key = p.GetKeyRect(0);
    const ZeRect lower = p.GetLowerRect(0);
    EXPECT_EQ(lower.y1, p.GetKeyRect(1).y2 + 1);
    EXPECT_EQ(lower.y2, p.clientRect.y2 - 14);
    EXPECT_EQ(key.y1, p.clientRect.y1);
    // The column c + 12 lies in both C and the black key 1, which spans c + 10 to c + 19, so the
    // height decides: 1 above, 0 below. Column c + 15 is the gap after C and belongs to no key.
    // KeyFromX has no height to go by and reports the black key.
    EXPECT_EQ(p.KeyFromPoint(ZePoint{c + 12, key.y1 + 2}), 1);
    EXPECT_EQ(p.KeyFromPoint(ZePoint{c + 12, lower.y1 + 2}), 0);
    EXPECT_EQ(p.KeyFromPoint(ZePoint{c + 15, lower.y1 + 2}), -1);
    EXPECT_EQ(p.KeyFromX(c + 12), 1);
    // Key 500 is far past the last key, 127, and the result is held at the right client edge.
    EXPECT_EQ(p.GetKeyRight(500), p.clientRect.x2);
}

TEST(ZePianoKeyboard, FitModeSpreadsAllKeysOverTheWidth)
{
    StyledScope scope;
    PianoWindow w(scope, 0, ZeSize{1194, 60});
    ZePianoKeyboard& p = *w.piano;
    EXPECT_EQ(p.GetLowerRect(0).x1, p.clientRect.x1);
    // Key 127 is ten octaves of 12 keys plus 7, so its octave begins 10 * 112 = 1120 pixels from
    // the left.
    EXPECT_EQ(p.GetLowerRect(127).x2, p.clientRect.x1 + 10 * 112 + 78 - 1);
    EXPECT_EQ(p.GetScrollPosition(), 0);
    EXPECT_EQ(p.GetContentMinimalSize({}).height, p.ScaleHeight(56));
}

TEST(ZePianoKeyboard, ClicksSelectOrToggleAndAlwaysPostTheKeyEvent)
{
    StyledScope scope;
    PianoWindow w(scope, 0, ZeSize{600, 60});
    ZePianoKeyboard& p = *w.piano;
    w.Click(w.At(60));
    EXPECT_EQ(p.GetSelectedKey(), 60);
    EXPECT_EQ(w.changes, 1);
    // Clicking the key already selected leaves the change count at 1, but its key event is still
    // posted, as the list of codes below shows.
    w.Click(w.At(60));
    EXPECT_EQ(w.changes, 1);
    // Below the keys, in the label strip: only the key event.
    w.Click(ZePoint{p.windowPosition.x + 20, p.windowPosition.y + p.clientRect.y2});
    EXPECT_EQ(w.changes, 1);
    EXPECT_EQ(w.keys, (std::vector<int64_t>{60, 60, -1}));

    uint8_t marks[128] = {};
    // With an array set, a click toggles the key's byte in it: 61 is clicked twice and ends at 0,
    // 64 once and ends at 1. Each toggle counts as a change, so 1 becomes 4.
    p.marks = marks;
    w.Click(w.At(61));
    w.Click(w.At(64));
    w.Click(w.At(61));
    EXPECT_EQ(marks[61], 0);
    EXPECT_EQ(marks[64], 1);
    EXPECT_EQ(w.changes, 4);
    EXPECT_EQ(w.keys.size(), 6u);
    // The array is declared after the window and so goes out of scope before it; the keyboard must
    // not keep the pointer.
    p.marks = nullptr;
}

TEST(ZePianoKeyboard, HoverFollowsThePointerAndClearsOnLeave)
{
    StyledScope scope;
    PianoWindow w(scope, 0, ZeSize{600, 60});
    ZePianoKeyboard& p = *w.piano;
    const ZePoint at = w.At(30);
    controlstest::Send(p, controlstest::Message(ZeControlMessage::MouseMove, at.x, at.y));
    EXPECT_EQ(p.GetHoverKey(), 30);
    // Losing the capture stands for the pointer leaving; the message needs no position.
    controlstest::Send(p, controlstest::Message(ZeControlMessage::CaptureLost));
    EXPECT_EQ(p.GetHoverKey(), -1);
}

TEST(ZePianoKeyboard, WheelScrollsAndCtrlWheelZoomsWithinOneTo16)
{
    StyledScope scope;
    PianoWindow w(scope, 3, ZeSize{300, 80});
    ZePianoKeyboard& p = *w.piano;
    ASSERT_NE(p.zoomer, nullptr);
    EXPECT_EQ(p.GetScrollPosition(), 0);
    // 240 is two wheel notches of 120 and scrolls 40 pixels, 20 for each. The -60 below scrolls
    // back a full 20, so a part of a notch counts as a whole one.
    w.Wheel(240, 0);
    EXPECT_EQ(p.GetScrollPosition(), 40);
    w.Wheel(-60, 0);
    EXPECT_EQ(p.GetScrollPosition(), 20);
    // Twenty notches are more than the range from 1 to 16 needs, so both loops run into the limit
    // and must stop there.
    for (int32_t i = 0; i < 20; ++i)
        w.Wheel(120, kModifierControl);
    EXPECT_EQ(p.GetZoom(), 16);
    for (int32_t i = 0; i < 20; ++i)
        w.Wheel(-120, kModifierControl);
    EXPECT_EQ(p.GetZoom(), 1);
    // Alt leaves the wheel to the base handler: nothing moves.
    const int32_t before = p.GetScrollPosition();
    w.Wheel(120, kModifierAlt);
    EXPECT_EQ(p.GetScrollPosition(), before);
}

TEST(ZePianoKeyboard, ScrollingWithoutZoomerStopsAtTheEndsAndKeysComeIntoView)
{
    StyledScope scope;
    PianoWindow w(scope, 1, ZeSize{600, 80});
    ZePianoKeyboard& p = *w.piano;
    // Multiplied before dividing, as the integer division cuts off: 112 * 128 / 12 is 1194, while
    // 128 / 12 alone would already be cut to 10.
    const int32_t total = p.ScaleWidth(112) * 128 / 12;
    const int32_t width = p.clientRect.x2 - p.clientRect.x1 + 1;
    p.ScrollTo(100000);
    EXPECT_EQ(p.GetScrollPosition(), total - width);
    p.ScrollTo(-50);
    EXPECT_EQ(p.GetScrollPosition(), 0);
    // The key is brought to the middle: key 60 begins at 112 * 60 / 12 = 560, so a client width of
    // 600 gives the position 560 - 300 = 260.
    p.EnsureKeyVisible(60);
    const int32_t x = p.ScaleWidth(112) * 60 / 12;
    EXPECT_EQ(p.GetScrollPosition(), x - width / 2);
    // The border buttons step by 55 style units.
    ZeControlEventArgs args;
    // The event is executed directly and not by a real click, so the sender has to be filled in by
    // hand.
    args.control = p.leftButton;
    const int32_t before = p.GetScrollPosition();
    p.leftButton->clickEvent.ExecuteImmediately(args);
    EXPECT_EQ(p.GetScrollPosition(), before - p.ScaleWidth(55));
}

TEST(ZePianoKeyboard, HelpNamesThePiano)
{
    StyledScope scope;
    PianoWindow w(scope, 0, ZeSize{300, 60});
    ZeXMLElement help;
    w.piano->GetHelp(help);
    EXPECT_EQ(help.GetAttributeString(ZeHashedString("controlname"), ZeString()), ZeString("Piano"));
    EXPECT_EQ(help.GetAttributeString(ZeHashedString("control"), ZeString()).ToUTF8(),
              "Piano provides an easy way to mark a set of keys for some purpose.");
}

TEST(ZePianoKeyboard, PaintedKeyboardMatchesTheStoredPicture)
{
    StyledScope scope;
    PianoWindow w(scope, 1, ZeSize{400, 70});
    ZePianoKeyboard& p = *w.piano;
    uint8_t marks[128] = {};
    uint8_t active[128] = {};
    // The two arrays overlap on purpose of coverage: keys 0 and 13 are only marked, 7 and 18 only
    // active, and 4 is both. 13 and 18 are black keys, so both colours appear with each state.
    marks[0] = marks[4] = marks[13] = 1;
    active[4] = active[7] = active[18] = 1;
    p.marks = marks;
    p.active = active;
    // The constructor painted before the arrays were set, so a second frame is needed for the
    // marks to show in the picture.
    w.Paint();
    ZeBitmap* shot = scope.system.GetBackBuffer(w.window.get());
    ASSERT_NE(shot, nullptr);
    graphstest::ExpectStoredPicture(*shot, "piano-keyboard.png");
    p.marks = nullptr;
    p.active = nullptr;
}
} // namespace
