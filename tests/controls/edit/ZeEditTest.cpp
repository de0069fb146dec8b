// Tests of the edit box: key sequences to text, cursor and selection; paste rules; the filters; the
// menu; Enter and the default button; the caret timer; the window state; the password edit; the
// multi-line layouts; the layout words; and what an edit paints.
#include "controls/edit/ZeEdit.h"

#include "controls/ZeButton.h"
#include "controls/ZeStatic.h"
#include "controls/edit/ZeComboEdit.h"
#include "controls/menus/ZeMenu.h"
#include "controls/panels/ZeScrollBar.h"
#include "core/ZeEvent.h"
#include "core/text/search/ZeCharacterFilter.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeControlFactory.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeClipboard.h"
#include "platform/ZeWindowMessages.h"
#include "tests/controls/ZeControlsTestSupport.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace
{
using controlstest::StyledScope;

// Gives a std::string, which EXPECT_EQ compares by content with the UTF-8 literals of the tables
// and prints readably when a case fails.
std::string Utf8(const ZeString& s)
{
    return s.ToUTF8();
}

// Hands the press and the release straight to OnMessage, so neither focus nor a native window is
// needed. One message object serves both: key and modifiers stay, and just the code changes
// between the two calls. Characters don't come from here; Type sends those.
void Key(ZeEdit& edit, int32_t key, uint8_t modifiers = 0)
{
    ZeControlMessage m = controlstest::Message(ZeControlMessage::KeyDown, 0, 0, modifiers);
    m.key = key;
    edit.OnMessage(m);
    m.code = ZeControlMessage::KeyUp;
    edit.OnMessage(m);
}

// Sends one Character message for each UTF-16 unit, not for each byte. The accented word in the
// first table has 5 bytes but 4 units, so the edit gets 4 messages and the cursor ends at 4. A
// character outside the basic plane would arrive as two messages.
void Type(ZeEdit& edit, const char* utf8)
{
    const std::u16string units = ZeString::FromUTF8(utf8).ToUTF16();
    for (char16_t c : units)
    {
        ZeControlMessage m = controlstest::Message(ZeControlMessage::Character);
        m.character = c;
        edit.OnMessage(m);
    }
}

// One step of a key sequence: a key with modifiers, or text typed (key 0).
struct Step
{
    int32_t key;
    uint8_t modifiers;
    // Run looks at this pointer to choose: when it is not null the text is typed and key and
    // modifiers are ignored, otherwise the key is sent. A step for a key must therefore hold
    // nullptr here.
    const char* typed;
};

// The order of the members matters: window is made from scope and edit from window, and
// destruction runs the other way, so the window goes while the scope still exists. The edit is a
// raw pointer handed to the window as its parent, and nothing here deletes it.
struct Fixture
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    ZeEdit* edit = new ZeEdit(window.get(), ZeString("E"), ZeString(), false);

    Fixture()
    {
        // No layout runs in this fixture, so the edit gets its rectangle by hand. The corners are
        // inclusive: this is 200 by 20 pixels.
        edit->clientRect = ZeRect{0, 0, 199, 19};
        // The clipboard is reached through static functions and outlives a single fixture, so text
        // left by an earlier test is removed here.
        ZeClipboard::SetText(ZeString());
    }
    // Sets the text, places the cursor and drops the selection, in this order: the cases without a
    // selection expect the anchor to equal the cursor, so the cursor must be in place before
    // ClearSelection. Filter, length limit, read-only and multi-line keep their values, so a test
    // that changes them between rows has to set them again itself.
    void Reset(const char* text, int32_t cursorAt)
    {
        edit->SetText(ZeString::FromUTF8(text));
        edit->cursor = cursorAt;
        edit->ClearSelection();
    }
    void Run(const std::vector<Step>& steps)
    {
        for (const Step& s : steps)
        {
            if (s.typed)
                Type(*edit, s.typed);
            else
                Key(*edit, s.key, s.modifiers);
        }
    }
};
} // namespace

TEST(ZeEditTest, KeySequencesGiveTextCursorAndSelection)
{
    Fixture f;
    struct Case
    {
        const char* name;
        const char* start;
        // Cursor positions lie between characters and count from 0, so in "abc" they run from 0 to
        // 3.
        int32_t cursor;
        std::vector<Step> steps;
        const char* text;
        int32_t expectedCursor;
        int32_t anchor;
        // The selection runs from anchor to end, with the end position excluded, and -1 means
        // there is none. Shift+Right twice from 2 in "abcdef" gives anchor 2 and end 4, which
        // covers "cd".
        int32_t end;
    };
    // Ctrl+Left and Ctrl+Right are not mirror images: in "one two" the first goes from 7 to the
    // start of the word, 4, while the second goes from 0 to the blank at 3, not on to 4. The
    // literal with the control character is written in two pieces because a hex escape takes as
    // many hex digits as follow; in one piece the b would become part of the escape.
    const Case cases[] = {
        {"typing", "", 0, {{0, 0, "abc"}}, "abc", 3, 3, -1},
        {"typing an accented letter", "", 0, {{0, 0, "caf\xC3\xA9"}}, "caf\xC3\xA9", 4, 4, -1},
        {"insert in the middle", "ac", 1, {{0, 0, "b"}}, "abc", 2, 2, -1},
        {"backspace", "abc", 3, {{VK_BACK, 0, nullptr}}, "ab", 2, 2, -1},
        {"backspace at the start", "abc", 0, {{VK_BACK, 0, nullptr}}, "abc", 0, 0, -1},
        {"delete", "abc", 0, {{VK_DELETE, 0, nullptr}}, "bc", 0, 0, -1},
        {"delete at the end", "abc", 3, {{VK_DELETE, 0, nullptr}}, "abc", 3, 3, -1},
        {"shift right twice selects two",
         "abcdef",
         2,
         {{VK_RIGHT, kModifierShift, nullptr}, {VK_RIGHT, kModifierShift, nullptr}},
         "abcdef",
         4,
         2,
         4},
        {"left after a selection goes to its lower end",
         "abcdef",
         2,
         {{VK_RIGHT, kModifierShift, nullptr}, {VK_RIGHT, kModifierShift, nullptr}, {VK_LEFT, 0, nullptr}},
         "abcdef",
         2,
         2,
         -1},
        {"right after a selection goes to its upper end",
         "abcdef",
         4,
         {{VK_LEFT, kModifierShift, nullptr}, {VK_LEFT, kModifierShift, nullptr}, {VK_RIGHT, 0, nullptr}},
         "abcdef",
         4,
         4,
         -1},
        {"typing replaces the selection", "abcdef", 0, {{VK_END, kModifierShift, nullptr}, {0, 0, "x"}}, "x", 1, 1, -1},
        {"ctrl left from the end goes to the second word",
         "one two",
         7,
         {{VK_LEFT, kModifierControl, nullptr}},
         "one two",
         4,
         4,
         -1},
        {"ctrl left from 1 goes to 0", "one two", 1, {{VK_LEFT, kModifierControl, nullptr}}, "one two", 0, 0, -1},
        {"ctrl right stops at the blank", "one two", 0, {{VK_RIGHT, kModifierControl, nullptr}}, "one two", 3, 3, -1},
        {"ctrl right from the last word goes to the end",
         "one two",
         4,
         {{VK_RIGHT, kModifierControl, nullptr}},
         "one two",
         7,
         7,
         -1},
        {"home and end", "abc", 1, {{VK_HOME, 0, nullptr}}, "abc", 0, 0, -1},
        {"shift end selects to the end", "abc", 1, {{VK_END, kModifierShift, nullptr}}, "abc", 3, 1, 3},
        {"ctrl a selects all and moves the cursor", "abc", 1, {{'A', kModifierControl, nullptr}}, "abc", 3, 0, 3},
        {"backspace deletes the selection",
         "abcdef",
         1,
         {{VK_RIGHT, kModifierShift, nullptr}, {VK_RIGHT, kModifierShift, nullptr}, {VK_BACK, 0, nullptr}},
         "adef",
         1,
         1,
         -1},
        {"control characters are ignored",
         "",
         0,
         {{0, 0,
           "a\x01"
           "b"}},
         "ab",
         2,
         2,
         -1},
        {"tab alone is not typed", "", 0, {{VK_TAB, 0, nullptr}}, "", 0, 0, -1},
        {"ctrl tab inserts a tab", "ab", 1, {{VK_TAB, kModifierControl, nullptr}}, "a\tb", 2, 2, -1},
        {"up and down do nothing in one line", "abc", 1, {{VK_UP, 0, nullptr}, {VK_DOWN, 0, nullptr}}, "abc", 1, 1, -1},
    };
    // All rows share one edit. Reset is enough between them, since no row changes the filter, the
    // limit or the read-only flag.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        f.Reset(c.start, c.cursor);
        f.Run(c.steps);
        EXPECT_EQ(Utf8(f.edit->GetText()), c.text);
        EXPECT_EQ(f.edit->cursor, c.expectedCursor);
        EXPECT_EQ(f.edit->selAnchor, c.anchor);
        EXPECT_EQ(f.edit->selEnd, c.end);
    }
}

TEST(ZeEditTest, FiltersLengthAndReadOnlyRuleWhatIsTyped)
{
    Fixture f;
    struct Case
    {
        const char* name;
        const ZeCharacterFilter* filter;
        int32_t maxLength;
        bool readOnly;
        const char* typed;
        const char* text;
    };
    // A filter judges single characters and not the number as a whole, so a minus in the middle
    // stays: "1a.2-b3" loses a, the point and b and becomes "12-3". In the decimal row just the
    // two letters go, which leaves "1.2,-3".
    const Case cases[] = {
        {"int keeps digits and minus", &ZeCharacterFilter::Integer(), 100, false, "1a.2-b3", "12-3"},
        {"float keeps points and commas", &ZeCharacterFilter::Decimal(), 100, false, "1a.2,b-3", "1.2,-3"},
        {"any", &ZeCharacterFilter::AnyCharacter(), 100, false, "a b", "a b"},
        {"the limit stops typing", &ZeCharacterFilter::AnyCharacter(), 3, false, "abcdef", "abc"},
        {"read-only types nothing", &ZeCharacterFilter::AnyCharacter(), 100, true, "abc", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The settings of the row before are taken back first, so that its limit or read-only
        // state has no say while the start text is set. The settings of this row follow after
        // Reset and before the typing they are meant to rule.
        f.edit->SetReadOnly(false);
        f.edit->SetMaxLength(2147483647);
        f.Reset("", 0);
        f.edit->SetFilter(c.filter);
        f.edit->SetMaxLength(c.maxLength);
        f.edit->SetReadOnly(c.readOnly);
        Type(*f.edit, c.typed);
        EXPECT_EQ(Utf8(f.edit->GetText()), c.text);
    }
    // Lowering the limit below the length cuts the text.
    f.edit->SetReadOnly(false);
    f.edit->SetMaxLength(100);
    f.Reset("abcdef", 6);
    // The cursor stood at 6, behind the new end of the text, so it has to come back to 4 together
    // with the cut. A cursor left beyond the text would be an invalid position for the next key.
    f.edit->SetMaxLength(4);
    EXPECT_EQ(Utf8(f.edit->GetText()), "abcd");
    EXPECT_EQ(f.edit->cursor, 4);
    // A full edit takes no tab and, multi-line, no line feed either.
    Key(*f.edit, VK_TAB, kModifierControl);
    // Enter can insert a line feed in multi-line mode, so the mode is switched on to show that the
    // limit, and not the mode, keeps the line feed out. The text has 4 characters and the limit is
    // still 4.
    f.edit->SetMultiLine(true);
    Key(*f.edit, VK_RETURN);
    EXPECT_EQ(Utf8(f.edit->GetText()), "abcd");
    f.edit->SetMultiLine(false);
}

TEST(ZeEditTest, ASelectionThatCoversNothingLeavesTheKeysTheirPlainMeaning)
{
    // A click whose pointer moves a little before the release, or Shift moves back to the anchor,
    // leave a selection whose two ends meet: the keys then act as without a selection.
    Fixture f;
    struct Case
    {
        const char* name;
        bool byMouse;
        int32_t key;
        const char* text;
        int32_t cursor;
    };
    // With the cursor at 5, between the o and the blank of "hello world", Backspace takes the o
    // and leaves "hell world" with the cursor at 4. Delete takes the blank and leaves "helloworld"
    // with the cursor still at 5. An arrow key must move by one and not merely collapse the empty
    // selection, which would leave the cursor at 5.
    const Case cases[] = {
        {"click, backspace", true, VK_BACK, "hell world", 4},
        {"click, delete", true, VK_DELETE, "helloworld", 5},
        {"click, left", true, VK_LEFT, "hello world", 4},
        {"click, right", true, VK_RIGHT, "hello world", 6},
        {"shift there and back, backspace", false, VK_BACK, "hell world", 4},
        {"shift there and back, left", false, VK_LEFT, "hello world", 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        f.Reset("hello world", 5);
        if (c.byMouse)
        {
            // The press and a move that stays at the same place between two characters.
            const ZeRect r = f.edit->GetTextRectangle();
            // Searches from the left edge for the first pixel that the edit itself maps to
            // position 5. This way the test holds for whatever widths the font has.
            int32_t x = r.x1;
            while (f.edit->PositionFromPoint(x, 5) < 5)
                ++x;
            controlstest::Send(*f.edit, controlstest::Message(ZeControlMessage::LeftDown, x, 5));
            // The move goes to the very pixel of the press. That is what turns a plain click,
            // whose end is -1, into a selection from 5 to 5.
            controlstest::Send(*f.edit, controlstest::Message(ZeControlMessage::MouseMove, x, 5));
            controlstest::Send(*f.edit, controlstest::Message(ZeControlMessage::LeftUp, x, 5));
        }
        else
        {
            // Shift+Right takes the end from 5 to 6 and Shift+Left brings it back to 5, where it
            // meets the anchor.
            Key(*f.edit, VK_RIGHT, kModifierShift);
            Key(*f.edit, VK_LEFT, kModifierShift);
        }
        // These checks make sure the state under test was really reached: the end is 5 and not -1.
        // Without them a row could pass simply because there was no selection at all, so they stop
        // the test when they fail.
        ASSERT_EQ(f.edit->cursor, 5);
        ASSERT_EQ(f.edit->selAnchor, 5);
        ASSERT_EQ(f.edit->selEnd, 5);
        Key(*f.edit, c.key);
        EXPECT_EQ(Utf8(f.edit->GetText()), c.text);
        EXPECT_EQ(f.edit->cursor, c.cursor);
    }
    // The menu offers neither Copy nor Cut for it.
    f.Reset("abc", 1);
    // Both ends are given as 1, so a selection is set but covers no character, the same state as
    // above reached without keys or mouse.
    f.edit->SetSelection(1, 1);
    f.edit->ShowContextMenu();
    auto* menu = static_cast<ZeMenu*>(ZeMenuOwnerSlot::Find(f.edit));
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->GetMenuItem(0)->IsEnabled()); // Copy
    EXPECT_FALSE(menu->GetMenuItem(2)->IsEnabled()); // Cut
}

// Each row starts from "abc" with a limit of 3, so there is room just for what the selection gives
// back. The limit is applied to every typed character in turn and not to the typed text as a
// whole.
TEST(ZeEditTest, TypingOverASelectionInAFullEditReplacesIt)
{
    // A field at its length limit: selecting and typing replaces the selection as pasting does;
    // without a selection, or typing more than the selection frees, stops at the limit.
    Fixture f;
    struct Case
    {
        const char* name;
        int32_t anchor;
        int32_t end;
        const char* typed;
        const char* text;
    };
    // An end beyond the text stands for its end. Typing "98765" over everything: the 9 replaces
    // all three characters, 8 and 7 fill the text up to 3, and 6 and 5 are refused, which gives
    // "987". With "bc" selected, x replaces both, y fills the text and z is refused, which gives
    // "axy". The anchor may lie above the end, as after a selection made to the left.
    const Case cases[] = {
        {"select all, type one", 0, 2147483647, "7", "7"},
        {"select all, type to the limit and on", 0, 2147483647, "98765", "987"},
        {"two selected, three typed", 1, 3, "xyz", "axy"},
        {"a selection made right to left", 3, 1, "q", "aq"},
        {"nothing selected", 3, -1, "z", "abc"},
    };
    f.edit->SetMaxLength(3);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        f.Reset("abc", 3);
        f.edit->SetSelection(c.anchor, c.end);
        // Places the cursor at the moving end of the selection, where a drag or Shift with an
        // arrow would have left it. The huge end of the select-all rows is held to the text length
        // 3, and without a selection the cursor goes to the end.
        f.edit->cursor = c.end >= 0 ? std::min(c.end, 3) : 3;
        Type(*f.edit, c.typed);
        EXPECT_EQ(Utf8(f.edit->GetText()), c.text);
    }
    // Ctrl+Tab over a selection of a full edit replaces it with the tabulation as well.
    f.Reset("abc", 3);
    // Positions 2 to 3 cover just the "c". Removing it frees the one place that the tabulation
    // needs.
    f.edit->SetSelection(2, 3);
    Key(*f.edit, VK_TAB, kModifierControl);
    EXPECT_EQ(Utf8(f.edit->GetText()), "ab\t");
}

TEST(ZeEditTest, PasteIsFilteredLimitedAndFlattenedInOneLine)
{
    Fixture f;
    struct Case
    {
        const char* name;
        const char* start;
        int32_t cursor;
        int32_t selectTo; // -1: no selection
        const char* clipboard;
        int32_t maxLength;
        const ZeCharacterFilter* filter;
        const char* text;
        int32_t expectedCursor;
    };
    // The selection is deleted before the free room is measured. In "abcde" with 0 to 2 selected
    // and a limit of 5, deleting "ab" leaves 3 characters and room for 2, so "xy" of "xyz" goes in
    // and the cursor ends at 2. A paste that doesn't fit is cut and not refused. A tabulation or
    // line feed becomes one space each, so the length stays the same.
    const Case cases[] = {
        {"plain", "ad", 1, -1, "bc", 100, &ZeCharacterFilter::AnyCharacter(), "abcd", 3},
        {"3 into 4 of 5 inserts 1", "abcd", 4, -1, "xyz", 5, &ZeCharacterFilter::AnyCharacter(), "abcdx", 5},
        {"full inserts nothing", "abcde", 5, -1, "xyz", 5, &ZeCharacterFilter::AnyCharacter(), "abcde", 5},
        {"full with a selection deletes it first", "abcde", 0, 2, "xyz", 5, &ZeCharacterFilter::AnyCharacter(), "xycde",
         2},
        {"tab and line feed become spaces", "", 0, -1, "a\tb\nc", 100, &ZeCharacterFilter::AnyCharacter(), "a b c", 5},
        {"int drops letters and points", "", 0, -1, "1a.2-", 100, &ZeCharacterFilter::Integer(), "12-", 3},
        {"empty clipboard inserts nothing but deletes the selection", "abc", 0, 2, "", 100,
         &ZeCharacterFilter::AnyCharacter(), "c", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The limit is lifted before the start text is set and the limit of this row comes after
        // Reset. Otherwise a small limit from an earlier row could rule the start text of this
        // one.
        f.edit->SetMaxLength(2147483647);
        f.edit->SetFilter(c.filter);
        f.Reset(c.start, c.cursor);
        f.edit->SetMaxLength(c.maxLength);
        // SetSelection is called without touching the cursor, which stays at the lower end where
        // Reset put it. The expected cursor is therefore counted from c.cursor plus the characters
        // inserted.
        if (c.selectTo >= 0)
            f.edit->SetSelection(c.cursor, c.selectTo);
        ZeClipboard::SetText(ZeString::FromUTF8(c.clipboard));
        Key(*f.edit, 'V', kModifierControl);
        EXPECT_EQ(Utf8(f.edit->GetText()), c.text);
        EXPECT_EQ(f.edit->cursor, c.expectedCursor);
    }
    // Ctrl+C copies the selection, also when read-only.
    f.edit->SetFilter(nullptr);
    f.edit->SetMaxLength(100);
    f.Reset("hello world", 0);
    f.edit->SetReadOnly(true);
    // The end is excluded: 6 to 11 are the five characters of "world", and 11 is the length of the
    // text.
    f.edit->SetSelection(6, 11);
    Key(*f.edit, 'C', kModifierControl);
    EXPECT_EQ(Utf8(ZeClipboard::GetText()), "world");
    f.edit->SetReadOnly(false);
}

// A paste that inserts nothing still deleted the selection: that is an edit, and the owner hears of
// it as of any other.
TEST(ZeEditTest, APasteThatInsertsNothingStillReportsTheDeletedSelection)
{
    struct Case
    {
        const char* name;
        const char* clipboard;
        const ZeCharacterFilter* filter;
        const char* text;
    };
    // Positions 0 to 2 of "123" are selected, so the deletion alone leaves "3". With a "7" on the
    // clipboard the result is "73", and the deletion and the insertion together must still count
    // as one change.
    const Case cases[] = {
        {"empty clipboard", "", &ZeCharacterFilter::AnyCharacter(), "3"},
        {"nothing the filter accepts", "abc", &ZeCharacterFilter::Integer(), "3"},
        {"something pasted", "7", &ZeCharacterFilter::Integer(), "73"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new fixture for each row gives a new edit, so no handler that refers to the counter of
        // an earlier row is left on it.
        Fixture f;
        f.edit->SetFilter(c.filter);
        f.Reset("123", 0);
        f.edit->SetSelection(0, 2);
        // Delivers whatever the preparation may have posted before the counter is attached, so
        // that the count covers the paste alone.
        ZeGlobalEventQueue().Run();
        int32_t changes = 0;
        f.edit->ChangeEvent.AddHandler(f.window.get(), [&changes](ZeControlEventArgs&) { ++changes; });
        ZeClipboard::SetText(ZeString::FromUTF8(c.clipboard));
        Key(*f.edit, 'V', kModifierControl);
        EXPECT_EQ(Utf8(f.edit->GetText()), c.text);
        // The change event is posted to the queue and reaches the handler when the queue runs, so
        // the counter can be read only after this call.
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(changes, 1);
    }
}

TEST(ZeEditTest, TheMenuOffersWhatTheStateAllows)
{
    Fixture f;
    // Opens the menu for the present state and writes it as one string, with the value of each
    // item followed by + when enabled and - when disabled. One comparison thus checks which items
    // exist, their order and their state. An edit without a menu gives an empty string, which
    // matches no expectation.
    const auto items = [&f]()
    {
        f.edit->ShowContextMenu();
        auto* menu = static_cast<ZeMenu*>(ZeMenuOwnerSlot::Find(f.edit));
        std::string row;
        for (int32_t i = 0; menu && i < menu->GetCount(); ++i)
        {
            ZeMenuItem* item = menu->GetMenuItem(i);
            row += std::to_string(item->GetValue()) + (item->IsEnabled() ? "+" : "-") + " ";
        }
        return row;
    };
    f.Reset("", 0);
    EXPECT_EQ(items(), "0- 1+ 2- 3- 4+ ");
    f.Reset("abc", 0);
    f.edit->SetSelection(0, 2);
    EXPECT_EQ(items(), "0+ 1+ 2+ 3+ 4+ ");
    f.edit->SetReadOnly(true);
    // Read-only removes the items with the values 1, 2 and 3 from the menu altogether; they are
    // not just disabled. Positions in the menu therefore depend on the state, and code that looks
    // items up by index has to take that into account.
    EXPECT_EQ(items(), "0+ 4+ ");
    f.edit->SetReadOnly(false);

    // "Select all" keeps the cursor; Cut copies and deletes; Clear empties.
    f.Reset("abcdef", 2);
    // This differs on purpose from Ctrl+A, which the key table expects to move the cursor to the
    // end. Here it has to stay at 2.
    f.edit->RunMenuCommand(ZeEdit::kMenuSelectAll);
    EXPECT_EQ(f.edit->cursor, 2);
    int32_t first = 0;
    int32_t last = 0;
    // GetSelection reports the last selected character, included, while SetSelection takes the
    // position behind it. The six characters of "abcdef" therefore come back as 0 and 5, and not
    // as 0 and 6.
    ASSERT_TRUE(f.edit->GetSelection(first, last));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 5);
    f.edit->SetSelection(1, 3);
    f.edit->RunMenuCommand(ZeEdit::kMenuCut);
    EXPECT_EQ(Utf8(f.edit->GetText()), "adef");
    EXPECT_EQ(Utf8(ZeClipboard::GetText()), "bc");
    f.edit->RunMenuCommand(ZeEdit::kMenuClear);
    EXPECT_EQ(Utf8(f.edit->GetText()), "");
}

// A clipboard out of reach: copying says so in an error box, and a cut keeps the text it could not
// put anywhere.
TEST(ZeEditTest, ACutThatCannotReachTheClipboardKeepsTheText)
{
    Fixture f;
    std::vector<std::string> errors;
    // The hooks are shared by the whole program, so the previous one is kept and put back at the
    // end. The replacement records the message instead of opening a box, and it refers to the
    // local vector, so it must not stay installed after this test.
    const auto previousHook = GetHelpHooks().showErrorBox;
    GetHelpHooks().showErrorBox = [&errors](ZeControl*, const ZeContentPtr& message, const ZeString&)
    { errors.push_back(Utf8(message.GetDisplayText())); };
    // The known text is stored while the clipboard still works. From the next line on, a text in
    // clipboardFailure makes access fail, and that same text is what the error box must show.
    ZeClipboard::SetText(ZeString("before"));
    f.scope.system.clipboardFailure = ZeString("Error opening system clipboard.");
    struct Case
    {
        const char* name;
        int32_t command;
    };
    const Case cases[] = {{"copy", ZeEdit::kMenuCopy}, {"cut", ZeEdit::kMenuCut}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        errors.clear();
        f.Reset("abcdef", 0);
        f.edit->SetSelection(1, 3);
        ZeGlobalEventQueue().Run();
        int32_t changes = 0;
        f.edit->ChangeEvent.AddHandler(f.window.get(), [&changes](ZeControlEventArgs&) { ++changes; });
        f.edit->RunMenuCommand(c.command);
        ZeGlobalEventQueue().Run();
        // The edit is shared by both rows, but the handler refers to the counter of this pass of
        // the loop. It is removed before that counter goes out of scope; otherwise the next row
        // would write to a dead variable.
        f.edit->ChangeEvent.RemoveHandlersOf(f.window.get());
        EXPECT_EQ(Utf8(f.edit->GetText()), "abcdef");
        int32_t first = -1;
        int32_t last = -1;
        ASSERT_TRUE(f.edit->GetSelection(first, last));
        EXPECT_EQ(first, 1);
        // Selected with 1 to 3, reported as 1 to 2, because GetSelection includes its last
        // character. The selection must survive the failed command, so that the user can simply
        // try again.
        EXPECT_EQ(last, 2);
        EXPECT_EQ(changes, 0);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], "Error opening system clipboard.");
    }
    // The failure is switched off before reading, since the check that the old clipboard text is
    // untouched needs a working clipboard.
    f.scope.system.clipboardFailure = ZeString();
    EXPECT_EQ(Utf8(ZeClipboard::GetText()), "before");
    GetHelpHooks().showErrorBox = previousHook;
}

TEST(ZeEditTest, EnterGoesToHandlersElseToTheDefaultButton)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    // The keys of this test go through the system's message queue to the window, not straight to
    // the edit as Key does, because the way from the focused edit on to the default button is what
    // is tested. That takes a native window, a shown window and the focus on the edit.
    scope.system.CreateNativeWindow(window.get());
    new ZeLineLayout(window.get(), 1);
    auto* edit = new ZeEdit(window.get(), ZeString("E"), ZeString("text"), false);
    ZeLayout::GetLastLayout(window.get())->AddControl(edit);
    ZeButton* ok = ZeButton::ZeButton_Standard(window.get(), ZeString("Ok"), 0);
    ok->SetDefault();
    ZeLayout::GetLastLayout(window.get())->AddControl(ok);
    int32_t clicks = 0;
    ok->clickEvent.AddHandler(window.get(), [&clicks](ZeControlEventArgs&) { ++clicks; });
    window->ShowWindow();
    edit->SetFocus();
    scope.system.ProcessMessages();

    scope.system.PostKey(window.get(), VK_RETURN);
    scope.system.ProcessMessages();
    // Processing the messages handles the key, while the click handler is called from the event
    // queue. Both have to run before the counter is read.
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(clicks, 1) << "without enterEvent handlers Enter reaches the default button";

    // One handler on enterEvent is enough to keep Enter from the button: the same key now raises
    // entered to 1 and clicks stays at 1. The handler counts an event only if it names its
    // control.
    int32_t entered = 0;
    edit->enterEvent.AddHandler(window.get(), [&entered](ZeControlEventArgs& a) { entered += a.control != nullptr; });
    scope.system.PostKey(window.get(), VK_RETURN);
    scope.system.ProcessMessages();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(clicks, 1);
    window->HideWindow();
}

TEST(ZeEditTest, TheMouseSetsTheCursorDragsASelectionAndDoubleClickSelectsAWord)
{
    Fixture f;
    f.Reset("hello world", 0);
    ZeFont* font = f.edit->GetFont();
    ASSERT_NE(font, nullptr);
    // Adds up the character widths of a prefix, which gives the pixel offset of the position
    // behind it. Every char is widened by itself, so this is right for plain ASCII only.
    const auto widthOf = [font](const char* t)
    {
        int32_t w = 0;
        for (const char* c = t; *c; ++c)
            w += font->GetCharWidth(char16_t(*c));
        return w;
    };
    // Mouse messages carry window coordinates, so the position of the edit in the window is added
    // to each offset within the text.
    const ZePoint at = f.edit->windowPosition;
    controlstest::Send(*f.edit, controlstest::Message(ZeControlMessage::LeftDown, at.x + widthOf("he"), at.y + 5));
    EXPECT_EQ(f.edit->cursor, 2);
    EXPECT_TRUE(f.edit->caretOn);
    EXPECT_EQ(f.edit->selEnd, -1);
    // The move below goes directly to OnMessage, so the pressed state that makes a move a drag is
    // set by hand here. The drag goes from position 2 to 4: the anchor stays where the press was,
    // and the cursor and the end follow the mouse.
    f.edit->flags.leftPressed = true;
    f.edit->OnMessage(*std::make_unique<ZeControlMessage>(
        controlstest::Message(ZeControlMessage::MouseMove, at.x + widthOf("hell"), at.y + 5)));
    controlstest::Send(*f.edit, controlstest::Message(ZeControlMessage::LeftUp, at.x + widthOf("hell"), at.y + 5));
    EXPECT_EQ(f.edit->cursor, 4);
    EXPECT_EQ(f.edit->selAnchor, 2);
    EXPECT_EQ(f.edit->selEnd, 4);
    // The point lies inside "world", behind its o. The double click extends to both ends of the
    // word, characters 6 to 10 with the last one included.
    controlstest::Send(*f.edit,
                       controlstest::Message(ZeControlMessage::LeftDoubleClick, at.x + widthOf("hello wo"), at.y + 5));
    int32_t first = 0;
    int32_t last = 0;
    ASSERT_TRUE(f.edit->GetSelection(first, last));
    EXPECT_EQ(first, 6);
    EXPECT_EQ(last, 10);
    // The press has switched the caret on, so it is hidden again before the fixture is taken down.
    f.edit->HideCaret();
}

TEST(ZeEditTest, TheCaretBlinksOnlyWhileFocused)
{
    Fixture f;
    EXPECT_FALSE(f.edit->IsRunning());
    f.edit->OnMessage(*std::make_unique<ZeControlMessage>(controlstest::Message(ZeControlMessage::FocusGained)));
    EXPECT_TRUE(f.edit->IsRunning());
    EXPECT_TRUE(f.edit->caretOn);
    // The timer function is called directly, so the test needn't wait for a blink. One call flips
    // the caret from on to off while the timer itself keeps running until the focus is lost.
    f.edit->OnCaretTimer();
    EXPECT_FALSE(f.edit->caretOn);
    f.edit->OnMessage(*std::make_unique<ZeControlMessage>(controlstest::Message(ZeControlMessage::FocusLost)));
    EXPECT_FALSE(f.edit->IsRunning());
    EXPECT_FALSE(f.edit->caretOn);
}

TEST(ZeEditTest, TheTextIsKeptInTheWindowStateButNeverAPassword)
{
    Fixture f;
    f.Reset("kept", 4);
    ZeXMLElement state;
    EXPECT_TRUE(f.edit->SaveState(state));
    EXPECT_EQ(Utf8(state.GetAttributeString("text", ZeString())), "kept");
    // A longer text with the cursor at 11 stands in the edit before loading. The load must replace
    // the text and also bring the cursor to a place that exists in "kept", which ends at 4.
    f.Reset("longer text", 11);
    int32_t loaded = 0;
    f.edit->StateEvent.AddHandler(f.window.get(), [&loaded](ZeControlEventArgs&) { ++loaded; });
    f.edit->LoadState(state);
    EXPECT_EQ(Utf8(f.edit->GetText()), "kept");
    EXPECT_EQ(f.edit->cursor, 4);
    // The count is read without running the event queue, so StateEvent has to reach its handler
    // during LoadState, unlike ChangeEvent, which is posted.
    EXPECT_EQ(loaded, 1);

    auto* password = new ZePasswordEdit(f.window.get(), ZeString("P"), ZeString("secret"), false);
    password->clientRect = ZeRect{0, 0, 199, 19};
    EXPECT_EQ(Utf8(password->GetDisplayText()), "######");
    ZeXMLElement secretState;
    password->SaveState(secretState);
    EXPECT_FALSE(secretState.HasAttribute("text"));
    ZeXMLElement stored;
    // The rule holds in both directions: a password is not written to the state, and a text
    // attribute found there is not taken over either.
    stored.SetAttribute("text", ZeVariant(ZeString("planted")));
    password->LoadState(stored);
    EXPECT_EQ(Utf8(password->GetText()), "secret");
    // Neither Ctrl+C, nor the menu's Copy and Cut, put the password on the clipboard.
    ZeClipboard::SetText(ZeString("before"));
    password->SetSelection(0, 6);
    // Three ways to the clipboard are tried. RunMenuCommand is called directly and doesn't go
    // through the menu, so the edit itself has to refuse, whatever the menu offers. The cut must
    // leave the text in place as well.
    Key(*password, 'C', kModifierControl);
    password->RunMenuCommand(ZeEdit::kMenuCopy);
    password->RunMenuCommand(ZeEdit::kMenuCut);
    EXPECT_EQ(Utf8(ZeClipboard::GetText()), "before");
    EXPECT_EQ(Utf8(password->GetText()), "secret");
    // "Show" shows the plain text.
    password->showPlain = true;
    ZeControlEventArgs args;
    // Changing showPlain by itself is not enough; this handler is what applies it to the displayed
    // text. It is called by hand here in place of a click.
    password->OnShowToggled(args);
    EXPECT_EQ(Utf8(password->GetDisplayText()), "secret");
}

TEST(ZeEditTest, TheWheelScrollsHiddenLinesAndPassesOnWhenAllLinesShow)
{
    Fixture f;
    f.edit->SetMultiLine(true);
    ZeFont* font = f.edit->GetFont();
    ASSERT_NE(font, nullptr);
    const int32_t lineHeight = font->GetFace()->GetLineHeight();
    // Exactly three lines high. The bottom edge is included, hence the 1 taken off.
    f.edit->clientRect = ZeRect{0, 0, 199, 3 * lineHeight - 1};
    // std::pair deduces const char* from both literals although their lengths differ, so the two
    // pairs have one type and fit in one list. Ten lines leave 7 hidden, and two lines leave none.
    for (const auto& [text, scrolls] : {std::pair{"1\n2\n3\n4\n5\n6\n7\n8\n9\n10", true}, std::pair{"1\n2", false}})
    {
        SCOPED_TRACE(text);
        f.Reset(text, 0);
        // The line table is brought up to date for the new text first, because the wheel's answer
        // depends on how many lines there are.
        f.edit->UpdateLines();
        ZeControlMessage m = controlstest::Message(ZeControlMessage::Wheel);
        // One notch of the wheel towards the user, which scrolls down. OnMessage returns 1 when it
        // has used the message and 0 when a parent may have it, so a short edit doesn't stop the
        // page around it from scrolling.
        m.wheelDelta = -120;
        EXPECT_EQ(f.edit->OnMessage(m), scrolls ? 1 : 0);
        EXPECT_EQ(f.edit->firstLine > 0, scrolls);
    }
}

TEST(ZeEditTest, ScrollingToAFractionRoundsToEvenAndHoldsImpossibleFractions)
{
    Fixture f;
    f.edit->SetMultiLine(true);
    ZeFont* font = f.edit->GetFont();
    ASSERT_NE(font, nullptr);
    const int32_t lineHeight = font->GetFace()->GetLineHeight();
    f.edit->clientRect = ZeRect{0, 0, 199, 3 * lineHeight - 1};
    struct Case
    {
        const char* name;
        const char* text;
        double fraction;
        // The index of the topmost line shown, counted from 0. Its largest value is the number of
        // lines minus the visible ones.
        int32_t firstLine;
    };
    // 8 lines with 3 visible: 5 lines to scroll; 10 lines: 7.
    const Case cases[] = {
        {"half of 5 rounds down to even", "1\n2\n3\n4\n5\n6\n7\n8", 0.5, 2},
        {"half of 7 rounds up to even", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10", 0.5, 4},
        {"all the way", "1\n2\n3\n4\n5\n6\n7\n8", 1.0, 5},
        {"NaN", "1\n2\n3\n4\n5\n6\n7\n8", std::numeric_limits<double>::quiet_NaN(), 0},
        {"+inf", "1\n2\n3\n4\n5\n6\n7\n8", std::numeric_limits<double>::infinity(), 5},
        {"-inf", "1\n2\n3\n4\n5\n6\n7\n8", -std::numeric_limits<double>::infinity(), 0},
        {"1e300", "1\n2\n3\n4\n5\n6\n7\n8", 1e300, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        f.Reset(c.text, 0);
        f.edit->UpdateLines();
        // The expected numbers of the table hold for three visible lines only, so a different
        // count stops the test here with a clear reason.
        ASSERT_EQ(f.edit->visibleLines, 3);
        f.edit->ScrollToFraction(c.fraction);
        EXPECT_EQ(f.edit->firstLine, c.firstLine);
    }
}

TEST(ZeEditTest, MultiLineLayoutsCutAtLineFeedsAndWrapAtBlanks)
{
    Fixture f;
    f.edit->SetMultiLine(true);
    ZeFont* font = f.edit->GetFont();
    ASSERT_NE(font, nullptr);
    // The widths of the table are built from the font's own character widths, so the expected
    // breaks don't depend on a particular font.
    const int32_t a = font->GetCharWidth(u'a');
    const int32_t blank = font->GetCharWidth(u' ');
    using Lines = std::vector<std::pair<int32_t, int32_t>>;
    struct Case
    {
        const char* name;
        const char* text;
        bool wrap;
        int32_t width; // text rectangle width in pixels
        // Pairs of start and length. A line feed belongs to no line, while a blank at which a line
        // wraps is counted in the line before it.
        Lines lines;
    };
    const int32_t four = 4 * a;
    // In "aa aa aa" the width holds "aa a" exactly; the next a doesn't fit, so the line goes back
    // to just behind the blank and gets 3 characters, as does the second, and 2 remain. "ab\ncd\n"
    // gives starts 0, 3 and 6 because the line feeds sit at 2 and 5. Even an empty text has one
    // line, and every wrapped line takes at least one character, without which a width of 1 would
    // make no progress.
    const Case cases[] = {
        {"empty", "", true, four, {{0, 0}}},
        {"line feeds without wrapping", "ab\ncd\n", false, four, {{0, 2}, {3, 2}, {6, 0}}},
        {"a long line without wrapping", "aaaaaaaaaa", false, four, {{0, 10}}},
        {"a word longer than the width is cut", "aaaaaaaaaa", true, four, {{0, 4}, {4, 4}, {8, 2}}},
        {"wrap after the last blank", "aa aa aa", true, 3 * a + blank, {{0, 3}, {3, 3}, {6, 2}}},
        {"a line feed ends a line", "aa\naa", true, four, {{0, 2}, {3, 2}}},
        {"a final line feed adds an empty line", "aa\n", true, four, {{0, 2}, {3, 0}}},
        {"narrower than a character", "aaa", true, 1, {{0, 1}, {1, 1}, {2, 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        f.edit->clientRect = ZeRect{0, 0, c.width, 99};
        f.edit->SetWrapLines(c.wrap);
        f.edit->SetText(ZeString::FromUTF8(c.text));
        f.edit->UpdateLines();
        // Copied into plain pairs, which can be compared with the table as a whole and printed
        // when they differ.
        Lines got;
        for (const ZeEdit::Line& l : f.edit->lines)
            got.emplace_back(l.start, l.length);
        EXPECT_EQ(got, c.lines);
    }
    // Up and Down keep the pixel column; the cursor line follows.
    f.edit->clientRect = ZeRect{0, 0, 400, 99};
    // The lines start at 0, 4 and 11, and the text ends at 13. From position 2 the cursor goes
    // down to 4 + 2 = 6 and then to 11 + 2 = 13. The characters left of the cursor are "ab" in all
    // three lines, so the same pixel column means the same offset.
    f.edit->SetText(ZeString("abc\nabcdef\nab"));
    f.edit->UpdateLines();
    f.edit->cursor = 2;
    f.edit->ClearSelection();
    Key(*f.edit, VK_DOWN);
    EXPECT_EQ(f.edit->cursor, 6);
    EXPECT_EQ(f.edit->GetCursorLine(), 1);
    Key(*f.edit, VK_DOWN);
    EXPECT_EQ(f.edit->cursor, 13);
    Key(*f.edit, VK_DOWN);
    EXPECT_EQ(f.edit->cursor, 13) << "taken and nothing else on the last line";
    Key(*f.edit, VK_RETURN);
    EXPECT_EQ(Utf8(f.edit->GetText()), "abc\nabcdef\nab\n");
    // The line feed went in at 13 and the cursor now stands at 14 on a new empty line. Home goes
    // to the start of this line, not of the whole text, and so leaves it at 14.
    Key(*f.edit, VK_HOME);
    EXPECT_EQ(f.edit->cursor, 14);
}

TEST(ZeEditTest, LayoutWordsAndPropertiesMakeTheEdits)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    ZeXMLElement e;
    controlstest::Parse(e, "<window><edit id=\"One\" filter=\"INT\" maxlength=\"9\" text=\"12345\" cursorpos=\"2\" "
                           "showchar=\"*\" selectionstart=\"1\" selectionend=\"3\"/>"
                           "<multilineedit id=\"Many\" readonly=\"1\" wraplines=\"0\" text=\"a\"/></window>");
    ZeControl::CreateChildren(window.get(), e, false);
    // The cast gives null both when the id is not found and when the control is of another type,
    // so the assertions below cover the lookup and the layout word together.
    auto* one = dynamic_cast<ZeEdit*>(window->FindControl(ZeString("One")));
    auto* many = dynamic_cast<ZeEdit*>(window->FindControl(ZeString("Many")));
    ASSERT_NE(one, nullptr);
    ASSERT_NE(many, nullptr);
    EXPECT_EQ(one->GetFilter(), &ZeCharacterFilter::Integer());
    EXPECT_EQ(Utf8(one->GetText()), "12345");
    EXPECT_EQ(one->maxLength, 9);
    EXPECT_EQ(one->cursor, 2);
    EXPECT_EQ(one->showChar, u'*');
    // The character shown in place of the text changes the display alone; GetText above still
    // gives "12345".
    EXPECT_EQ(Utf8(one->GetDisplayText()), "*****");
    EXPECT_EQ(one->selAnchor, 1);
    EXPECT_EQ(one->selEnd, 3);
    EXPECT_FALSE(one->IsMultiLine());
    EXPECT_EQ(one->controlType, 17);
    EXPECT_TRUE(many->IsMultiLine());
    EXPECT_TRUE(many->IsReadOnly());
    EXPECT_FALSE(many->WrapsLines());
    // The layout text sets no number of rows, so this value and the ones below come with the
    // multi-line word itself.
    EXPECT_EQ(many->rows, 5);
    EXPECT_EQ(many->layoutRatio.y, 100);
    EXPECT_EQ(many->GetResizeFlags(), 3);
    EXPECT_EQ(one->GetResizeFlags(), 1);
    ZeXMLElement help;
    one->GetHelp(help);
    EXPECT_EQ(Utf8(help.GetAttributeString("controlname", ZeString())), "Edit");
}

// The style's capitals are for the labels the program writes: the text typed into an edit, made in
// code or by a layout, is measured and drawn as typed.
TEST(ZeEditTest, TypedTextIsShownAsTypedNotInTheStylesCapitals)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    // A control sample: it proves that the style in use does turn on capitals for labels. Without
    // it the expectation for the edits could hold for a style that has none.
    auto* label = new ZeStatic(window.get(), ZeString("L"), ZeContentPtr(ZeString("ab"), 24));
    ASSERT_TRUE(label->GetFont()->GetCapitals()) << "the style draws its labels in capitals";
    ZeXMLElement e;
    controlstest::Parse(e, "<window><edit id=\"Laid\"/></window>");
    ZeControl::CreateChildren(window.get(), e, false);
    auto* laid = dynamic_cast<ZeEdit*>(window->FindControl(ZeString("Laid")));
    ASSERT_NE(laid, nullptr);
    // The first edit is made by the constructor and the second by a layout, since a font could be
    // chosen on either way.
    for (ZeEdit* edit : {new ZeEdit(window.get(), ZeString("E"), ZeString(), false), laid})
    {
        SCOPED_TRACE(Utf8(edit->id));
        Type(*edit, "ab");
        EXPECT_EQ(Utf8(edit->GetText()), "ab");
        EXPECT_FALSE(edit->GetFont()->GetCapitals());
    }
}

TEST(ZeEditTest, PaintsTextSelectionCaretAndPlaceholder)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    scope.system.CreateNativeWindow(window.get());
    new ZeLineLayout(window.get(), 1);
    // The last argument gives this edit its keyboard button, which is checked below; the others
    // are made without one.
    auto* one = new ZeEdit(window.get(), ZeString("One"), ZeString("Selected words"), true);
    auto* hint = new ZeEdit(window.get(), ZeString("Hint"), ZeString(), false);
    hint->SetPlaceholder(ZeString("Search"));
    auto* many = new ZeEdit(window.get(), ZeString("Many"),
                            ZeString("A multi-line edit wraps its lines at the blanks between words.\nA line feed "
                                     "starts a new line."),
                            false);
    many->SetMultiLine(true);
    // Narrow enough to wrap the first sentence and low enough to hide some lines, so that both the
    // wrapping and the scroll bar show.
    many->minimalClientSize = {220, 80};
    auto* password = new ZePasswordEdit(window.get(), ZeString("Password"), ZeString("secret"), false);
    ZeArray<ZeString> texts;
    texts.Add(ZeString("Warm"));
    auto* combo = new ZeComboEdit(window.get(), ZeString("Combo"), nullptr, texts);
    combo->SetText(ZeString("Combo text"));
    // The casts give the list one element type; a list of pointers to different classes would not
    // compile.
    for (ZeControl* c : {static_cast<ZeControl*>(one), static_cast<ZeControl*>(hint), static_cast<ZeControl*>(many),
                         static_cast<ZeControl*>(password), static_cast<ZeControl*>(combo)})
        ZeLayout::GetLastLayout(window.get())->AddControl(c);
    window->minimalClientSize = {240, 10};
    window->ShowWindow();
    one->SetSelection(0, 8);
    one->cursor = 8;
    // Set by hand, so that the frame contains the caret without waiting for a timer.
    one->caretOn = true;
    many->SetSelection(2, 12);
    scope.system.ProcessMessages();
    // Marks the whole window for painting, so that the frame shows the selections and the caret
    // set above.
    window->Invalidate();
    scope.system.Frame(window.get());
    ZeBitmap* shot = scope.system.GetBackBuffer(window.get());
    ASSERT_NE(shot, nullptr);
    shot->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("edit.png")));
    // The text has a single line feed and would make two lines unwrapped, so more than two proves
    // the wrapping.
    EXPECT_GT(many->lines.Count(), 2);
    EXPECT_TRUE(many->vScrollBar->flags.visible);
    EXPECT_FALSE(one->vScrollBar->flags.visible);
    ASSERT_NE(one->keyboardButton, nullptr);
    // The text rectangle is relative to the edit, but the button's position is relative to the
    // window, so the edit's position is subtracted before the two are compared. The text has to
    // end before the button begins.
    EXPECT_LT(one->GetTextRectangle().x2, one->keyboardButton->windowPosition.x - one->windowPosition.x);
    // The selected part is inverted: a pixel inside it differs from the same row right of the text.
    const ZePoint at = one->windowPosition;
    const ZeRect r = one->GetTextRectangle();
    const int32_t y = at.y + (r.y1 + r.y2) / 2;
    // Pixels lie row after row, so the one at x, y has the index y * w + x. Both samples are taken
    // from the middle row of the edit, one just inside the selection and one near the right edge,
    // behind the text.
    const uint32_t* px = shot->GetPixels();
    const int32_t w = shot->GetWidth();
    EXPECT_NE(px[y * w + at.x + r.x1 + 1], px[y * w + at.x + r.x2 - 2]);
    window->HideWindow();
}

TEST(ZeEditTest, SetTextReplacesTheTextWithoutAChangeEventWhileTypingPostsOne)
{
    // The program writes a text with SetText (a loaded value, a generator's report) and owners that
    // listen to the change event must not take that for the user's edit; typing is the user's.
    struct Case
    {
        const char* name;
        bool typed;
        int32_t changes;
    } cases[] = {{"SetText", false, 0}, {"typing", true, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fixture f;
        int32_t changes = 0;
        f.edit->ChangeEvent.AddHandler(f.window.get(), [&changes](ZeControlEventArgs&) { ++changes; });
        if (c.typed)
            Type(*f.edit, "x");
        else
            f.edit->SetText(ZeString("x"));
        EXPECT_EQ(Utf8(f.edit->GetText()), "x");
        // The flag is set on both ways; only the event tells the user's edit from a text set by
        // the program.
        EXPECT_TRUE(f.edit->textTouched);
        // The event is only posted, so without this run the count would be 0 for both rows and the
        // typing row would fail.
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(changes, c.changes);
    }
}

// The edit box has the button's hover look: the mouse over it sets the hover bit of its paint state,
// and the style's hover image ("hl") paints it differently from the plain one.
TEST(ZeEditTest, TheMouseOverAnEditShowsTheStylesHoverLook)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    scope.system.CreateNativeWindow(window.get());
    new ZeLineLayout(window.get(), 1);
    auto* edit = new ZeEdit(window.get(), ZeString("E"), ZeString("Text"), false);
    // The label gives the mouse a place that is inside the window but not over the edit.
    auto* other = new ZeStatic(window.get(), ZeString("L"), ZeContentPtr(ZeString("label"), 24));
    ZeLayout::GetLastLayout(window.get())->AddControl(edit);
    ZeLayout::GetLastLayout(window.get())->AddControl(other);
    window->minimalClientSize = {160, 10};
    window->ShowWindow();
    scope.system.ProcessMessages();
    // The rectangle of a control in window coordinates. Both corners are included, hence the 1
    // taken off width and height.
    const auto area = [](const ZeControl* c)
    {
        return ZeRect{c->windowPosition.x, c->windowPosition.y, c->windowPosition.x + c->size.width - 1,
                      c->windowPosition.y + c->size.height - 1};
    };
    // Paints a new frame and copies just the pixels of the edit, so that a change elsewhere in the
    // window can't affect the comparison.
    const auto shoot = [&]
    {
        window->Invalidate();
        scope.system.Frame(window.get());
        const ZeBitmap* shot = scope.system.GetBackBuffer(window.get());
        std::vector<uint32_t> px;
        const ZeRect r = area(edit);
        for (int32_t y = r.y1; y <= r.y2; ++y)
            for (int32_t x = r.x1; x <= r.x2; ++x)
                px.push_back(shot->GetPixels()[y * shot->GetWidth() + x]);
        return px;
    };
    const ZePoint on = {area(edit).x1 + 3, (area(edit).y1 + area(edit).y2) / 2};
    const ZePoint off = {area(other).x1 + 3, (area(other).y1 + area(other).y2) / 2};
    // Starts with the mouse away from the edit, so that the plain picture doesn't depend on where
    // the pointer was before.
    scope.system.PostMouse(window.get(), WM_MOUSEMOVE, off);
    scope.system.ProcessMessages();
    EXPECT_EQ(edit->GetPaintState() & 4, 0);
    const std::vector<uint32_t> plain = shoot();
    scope.system.PostMouse(window.get(), WM_MOUSEMOVE, on);
    scope.system.ProcessMessages();
    EXPECT_NE(edit->GetPaintState() & 4, 0);
    EXPECT_NE(shoot(), plain);
    scope.system.PostMouse(window.get(), WM_MOUSEMOVE, off);
    // Leaving must clear the bit and also repaint the edit: the last picture has to equal the
    // first pixel by pixel, so nothing of the hover look may stay behind.
    scope.system.ProcessMessages();
    EXPECT_EQ(edit->GetPaintState() & 4, 0);
    EXPECT_EQ(shoot(), plain);
    window->HideWindow();
}
