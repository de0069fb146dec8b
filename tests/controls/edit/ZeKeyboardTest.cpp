// Tests of the on-screen keyboard: the key blocks each filter shows, the capitalisation modes, the
// special keys, the button lines, and the keyboard window of an edit (copy back, events, and the
// pointers left when either side goes first); and of the combo-edit.
#include "controls/edit/ZeKeyboard.h"

#include "controls/ZeButton.h"
#include "controls/edit/ZeComboEdit.h"
#include "controls/edit/ZeEdit.h"
#include "controls/panels/ZeCollapsiblePanel.h"
#include "controls/panels/ZePanel.h"
#include "core/ZeException.h"
#include "core/text/search/ZeCharacterFilter.h"
#include "gui/layouts/ZeControlFactory.h"
#include "gui/layouts/ZeLayout.h"
#include "tests/controls/ZeControlsTestSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
using controlstest::StyledScope;

std::string KeyboardUtf8(const ZeString& s)
{
    return s.ToUTF8();
}

void Press(ZeKeyboard* keyboard, int32_t value)
{
    ZeButton* key = keyboard->FindKeyButton(value);
    ASSERT_NE(key, nullptr) << "no key " << value;
    key->Click();
    ZeGlobalEventQueue().Run();
}
} // namespace

TEST(ZeKeyboardTest, TheFilterChoosesTheKeyBlocks)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    struct Case
    {
        const char* name;
        const ZeCharacterFilter* filter;
        bool multiLine;
        bool letters;
        bool numbers;
        bool symbols;
        bool panel;
        bool tabAndEnter;
    };
    const Case cases[] = {
        {"no filter", nullptr, false, true, true, true, true, false},
        {"integers", &ZeCharacterFilter::Integer(), false, false, true, false, false, false},
        {"decimals", &ZeCharacterFilter::Decimal(), false, false, true, false, false, false},
        {"letters", &ZeCharacterFilter::Letters(), true, true, false, false, true, true},
        {"simple text", &ZeCharacterFilter::SimpleText(), false, true, true, false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* keyboard = new ZeKeyboard(window.get(), ZeString("Keyboard"), c.filter, c.multiLine);
        EXPECT_EQ(keyboard->FindControl(ZeString("Letters")) != nullptr, c.letters);
        ZeControl* numbers = keyboard->FindControl(ZeString("Numbers"));
        EXPECT_EQ(numbers != nullptr, c.numbers);
        if (numbers)
        {
            EXPECT_EQ(numbers->minimalClientSize.width, c.letters ? 0 : 150);
        }
        EXPECT_EQ(keyboard->FindControl(ZeString("SpecChar")) != nullptr, c.symbols);
        auto* panel = dynamic_cast<ZeCollapsiblePanel*>(keyboard->FindControl(ZeString("RightPanel")));
        EXPECT_EQ(panel != nullptr, c.panel);
        if (panel)
        {
            EXPECT_TRUE(panel->IsPanelCollapsed()) << "the Symbols panel starts collapsed";
        }
        EXPECT_EQ(keyboard->FindControl(ZeString("AutoCapsLock")) != nullptr, c.letters);
        EXPECT_EQ(keyboard->FindControl(ZeString("Tab")) != nullptr, c.tabAndEnter);
        EXPECT_EQ(keyboard->FindControl(ZeString("Enter")) != nullptr, c.tabAndEnter);
        EXPECT_NE(keyboard->FindControl(ZeString("BackSpace")), nullptr);
        EXPECT_NE(keyboard->FindControl(ZeString("Delete")), nullptr);
        // A character the filter rejects keeps its key, disabled.
        if (c.filter == &ZeCharacterFilter::Integer())
        {
            ZeButton* point = keyboard->FindKeyButton('.', numbers);
            ASSERT_NE(point, nullptr);
            EXPECT_FALSE(point->flags.enabled);
            EXPECT_TRUE(keyboard->FindKeyButton('7')->flags.enabled);
        }
        delete keyboard;
    }
}

TEST(ZeKeyboardTest, KeysTypeIntoTheEditWithTheCapitalisationMode)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    auto* edit = new ZeEdit(window.get(), ZeString("E"), ZeString(), false);
    edit->SetMultiLine(true);
    edit->clientRect = ZeRect{0, 0, 300, 100};
    ZeKeyboard* keyboard = edit->CreateKeyboard(window.get());
    ASSERT_EQ(keyboard->targetEdit, edit);

    struct Case
    {
        const char* name;
        const char* before;
        const char* mode;
        const char* after;
    };
    const Case cases[] = {
        {"auto caps in an empty edit", "", "AutoCapsLock", "A"},
        {"auto caps after a word", "word", "AutoCapsLock", "worda"},
        {"auto caps after a sentence", "end. ", "AutoCapsLock", "end. A"},
        {"disabled", "", "NoCapsLock", "a"},
        {"caps lock", "word", "CapsLock", "wordA"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* box = dynamic_cast<ZeCheckBox*>(keyboard->FindControl(ZeString::FromUTF8(c.mode)));
        ASSERT_NE(box, nullptr);
        if (!box->IsChecked())
            box->Toggle();
        edit->SetText(ZeString::FromUTF8(c.before));
        edit->cursor = edit->GetText().Length();
        edit->ClearSelection();
        Press(keyboard, 'A');
        EXPECT_EQ(KeyboardUtf8(edit->GetText()), c.after);
    }
    // The special keys: Tab types a tab in a multi-line edit, Backspace and Delete edit, Enter a line.
    edit->SetText(ZeString("ab"));
    edit->cursor = 1;
    edit->ClearSelection();
    Press(keyboard, 9);
    EXPECT_EQ(KeyboardUtf8(edit->GetText()), "a\tb");
    Press(keyboard, 8);
    EXPECT_EQ(KeyboardUtf8(edit->GetText()), "ab");
    // Delete's key value 46 is also the point's character: the key is found by its id.
    static_cast<ZeButton*>(keyboard->FindControl(ZeString("Delete")))->Click();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(KeyboardUtf8(edit->GetText()), "a");
    Press(keyboard, 13);
    EXPECT_EQ(KeyboardUtf8(edit->GetText()), "a\n");
    Press(keyboard, 32);
    EXPECT_EQ(KeyboardUtf8(edit->GetText()), "a\n ");
    // A second target sees the same messages.
    struct Recorder : ZeControl
    {
        using ZeControl::ZeControl;
        int32_t characters = 0;
        int32_t OnMessage(ZeControlMessage& m) override
        {
            characters += m.code == ZeControlMessage::Character;
            return 1;
        }
    };
    auto* recorder = new Recorder(window.get(), ZeString("R"));
    keyboard->target = recorder;
    Press(keyboard, 'Q');
    EXPECT_EQ(recorder->characters, 1);
    keyboard->target = nullptr;
}

TEST(ZeKeyboardTest, ButtonLinesHoldOneKeyPerCharacter)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    new ZeLineLayout(window.get(), 1);
    ZeKeyboard keyboard(window.get(), ZeString("Keyboard"), &ZeCharacterFilter::Integer(), false);
    ZePanel* empty = keyboard.AddButtonLine(window.get(), ZeString(), nullptr, 3, 4);
    EXPECT_EQ(KeyboardUtf8(empty->id), "ButtonLine");
    EXPECT_EQ(empty->layouts.Count(), 2);
    EXPECT_TRUE(empty->children.IsEmpty());
    EXPECT_EQ(empty->ownerLayout, ZeLayout::GetLastLayout(window.get()));

    ZeString wide;
    wide.AppendChar(u'1');
    wide.AppendChar(u'x');
    wide.AppendChar(char16_t(0x0141));
    ZePanel* line = keyboard.AddButtonLine(window.get(), wide, &ZeCharacterFilter::Integer(), 0, 0);
    ASSERT_EQ(line->children.Count(), 3);
    EXPECT_TRUE(line->children[0]->flags.enabled);
    EXPECT_FALSE(line->children[1]->flags.enabled);
    EXPECT_EQ(ZeKeyboard::GetKeyValue(line->children[2]), 0x41) << "only the low 8 bits are kept";
    EXPECT_FALSE(line->children[0]->flags.tabStop);
    EXPECT_EQ(line->children[0]->fontIndex, 5);
}

TEST(ZeKeyboardTest, TheKeyboardWindowCopiesBackAndLeavesNoDanglingPointer)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    scope.system.CreateNativeWindow(window.get());
    new ZeLineLayout(window.get(), 1);
    auto* edit = new ZeEdit(window.get(), ZeString("E"), ZeString("abc"), true);
    ZeLayout::GetLastLayout(window.get())->AddControl(edit);
    window->ShowWindow();
    int32_t changes = 0;
    int32_t enters = 0;
    edit->ChangeEvent.AddHandler(window.get(), [&changes](ZeControlEventArgs&) { ++changes; });
    edit->enterEvent.AddHandler(window.get(), [&enters](ZeControlEventArgs&) { ++enters; });

    ASSERT_NE(edit->keyboardButton, nullptr);
    edit->keyboardButton->Click();
    ZeGlobalEventQueue().Run();
    ZeKeyboard* keyboard = edit->keyboardWindow;
    ASSERT_NE(keyboard, nullptr);
    ASSERT_NE(edit->keyboardEdit, nullptr);
    EXPECT_TRUE(keyboard->IsWindow());
    EXPECT_TRUE(keyboard->flags.closeOnDeactivate);
    EXPECT_FALSE(keyboard->flags.autoSaveState);
    EXPECT_EQ(KeyboardUtf8(edit->keyboardEdit->GetText()), "abc");
    EXPECT_EQ(edit->keyboardEdit->cursor, edit->cursor);
    edit->keyboardEdit->cursor = 3;
    edit->keyboardEdit->ClearSelection();
    Press(keyboard, 'D');
    EXPECT_EQ(KeyboardUtf8(edit->GetText()), "abc") << "the edit changes only when the window closes";
    changes = 0;
    keyboard->CloseWindow();
    ZeGlobalEventQueue().Run();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(KeyboardUtf8(edit->GetText()), "abcd");
    EXPECT_GE(changes, 1);
    EXPECT_EQ(enters, 1);

    // The window goes first: the edit forgets it.
    edit->ShowKeyboardWindow();
    ASSERT_NE(edit->keyboardWindow, nullptr);
    delete edit->keyboardWindow;
    EXPECT_EQ(edit->keyboardWindow, nullptr);
    EXPECT_EQ(edit->keyboardEdit, nullptr);
    // The edit goes first: its window goes with it.
    edit->ShowKeyboardWindow();
    ASSERT_NE(edit->keyboardWindow, nullptr);
    delete edit;
    ZeGlobalEventQueue().Run();
    window->HideWindow();
}

TEST(ZeKeyboardTest, TheKeyboardWindowsEditTakesTheEditsSettings)
{
    struct Case
    {
        const char* name;
        uint8_t flags;
        int32_t rows;
        ZeSize minimalClientSize;
        int32_t fontIndex;
    };
    // The font index goes to the keyboard window's edit as well: it shows the text in the edit's font.
    const Case cases[] = {
        {"one line, no clipboard", 0, 1, {0, 0}, 0},
        {"multi-line, wrapped, clipboard",
         ZeEdit::kMultiLine | ZeEdit::kWrapLines | ZeEdit::kClipboard,
         4,
         {30, 12},
         3},
        {"centred, read-only", ZeEdit::kCenterText | ZeEdit::kReadOnly, 2, {0, 20}, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StyledScope scope;
        std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
        scope.system.CreateNativeWindow(window.get());
        new ZeLineLayout(window.get(), 1);
        auto* edit = new ZeEdit(window.get(), ZeString("E"), ZeString("secret"), true);
        ZeLayout::GetLastLayout(window.get())->AddControl(edit);
        edit->editFlags = c.flags;
        edit->rows = c.rows;
        edit->minimalClientSize = c.minimalClientSize;
        edit->placeholder = ZeString("hint");
        edit->fontIndex = c.fontIndex;
        window->ShowWindow();
        edit->ShowKeyboardWindow();
        ZeGlobalEventQueue().Run();
        ZeEdit* copy = edit->keyboardEdit;
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->editFlags, c.flags);
        EXPECT_EQ(copy->AllowsCopy(), (c.flags & ZeEdit::kClipboard) != 0);
        EXPECT_EQ(copy->rows, c.rows);
        EXPECT_EQ(copy->minimalClientSize.width, c.minimalClientSize.width);
        EXPECT_EQ(copy->minimalClientSize.height, c.minimalClientSize.height);
        EXPECT_EQ(KeyboardUtf8(copy->placeholder), "hint");
        EXPECT_EQ(copy->fontIndex, c.fontIndex);
        // Closing copies the same settings back: the edit keeps what it had.
        edit->keyboardWindow->CloseWindow();
        ZeGlobalEventQueue().Run();
        ZeGlobalEventQueue().Run();
        EXPECT_EQ(edit->editFlags, c.flags);
        EXPECT_EQ(edit->rows, c.rows);
        EXPECT_EQ(edit->fontIndex, c.fontIndex);
        EXPECT_EQ(KeyboardUtf8(edit->GetText()), "secret");
        window->HideWindow();
    }
}

TEST(ZeComboEditTest, TheMenuTextsReplaceTheTextAndMissingTextsFail)
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    ZeXMLElement e;
    controlstest::Parse(e, "<window><comboedit id=\"C\" text=\"start\"><items><item text=\"A\"/><item text=\"B\"/>"
                           "</items></comboedit></window>");
    ZeControl::CreateChildren(window.get(), e, false);
    auto* combo = dynamic_cast<ZeComboEdit*>(window->FindControl(ZeString("C")));
    ASSERT_NE(combo, nullptr);
    ZeMenu* menu = combo->GetMenu();
    ASSERT_EQ(menu->GetCount(), 2);
    EXPECT_EQ(KeyboardUtf8(static_cast<ZeComboEditItem*>(menu->GetMenuItem(0))->GetText()), "A");
    EXPECT_EQ(KeyboardUtf8(static_cast<ZeComboEditItem*>(menu->GetMenuItem(1))->GetText()), "B");
    EXPECT_NE(combo->keyboardButton, nullptr);
    EXPECT_NE(combo->menuButton, nullptr);

    // A cancelled menu changes nothing; a chosen item sets the text and marks it changed.
    combo->ShowMenu();
    menu->chosenValue = -1;
    combo->OnMenuEnded();
    EXPECT_EQ(KeyboardUtf8(combo->GetText()), "start");
    combo->ShowMenu();
    menu->chosenItem = menu->GetMenuItem(1);
    menu->chosenValue = 0;
    combo->textTouched = false;
    combo->OnMenuEnded();
    EXPECT_EQ(KeyboardUtf8(combo->GetText()), "B");
    EXPECT_TRUE(combo->textTouched);

    // Up and Down open the menu; other keys edit.
    menu->HideWindow();
    ZeControlMessage up = controlstest::Message(ZeControlMessage::KeyDown);
    up.key = 38;
    EXPECT_EQ(combo->OnMessage(up), 1);
    ZeControlMessage typed = controlstest::Message(ZeControlMessage::Character);
    typed.character = u'x';
    combo->cursor = 1;
    combo->ClearSelection();
    combo->OnMessage(typed);
    EXPECT_EQ(KeyboardUtf8(combo->GetText()), "Bx");

    ZeXMLElement help;
    combo->GetHelp(help);
    EXPECT_EQ(KeyboardUtf8(help.GetAttributeString("controlname", ZeString())), "Combo-edit");

    // An item without "text" fails with the required-attribute message and keeps the menu.
    ZeXMLElement bad;
    controlstest::Parse(bad, "<comboedit><items><item text=\"Z\"/><item/></items></comboedit>");
    try
    {
        combo->LoadProperties(bad);
        FAIL() << "no exception";
    }
    catch (const ZeException& ex)
    {
        EXPECT_EQ(KeyboardUtf8(ex.GetMessage()), "Could not find required attribute (text).");
    }
    EXPECT_EQ(menu->GetCount(), 2);

    // A bound text is edited in place.
    ZeString bound("outside");
    ZeArray<ZeString> texts;
    texts.Add(ZeString("one"));
    auto* tied = new ZeComboEdit(window.get(), ZeString("T"), &bound, texts);
    typed.character = u'!';
    tied->cursor = 7;
    tied->ClearSelection();
    tied->OnMessage(typed);
    EXPECT_EQ(KeyboardUtf8(bound), "outside!");
    EXPECT_EQ(tied->GetMenu()->GetCount(), 1);
}
