// Tests of the value controls' menus and text entry: the forms of the choice menu by the shape of the
// choice list, the current choice in bold, wrapping steps, the default menu, the text-entry dialog
// that the control owns, and the note panel that frequency bindings add to it.
#include "bindings/ZeValueBinding.h"
#include "bindings/ZeValueBindingEnum.h"
#include "bindings/ZeValueBindingSpecial.h"
#include "controls/ZeButton.h"
#include "controls/menus/ZeMenu.h"
#include "controls/values/ZeValueButton.h"
#include "controls/values/ZeValueControl.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZePopupWindow.h"
#include "tests/controls/ZeControlsTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using controlstest::StyledScope;

// A name list over texts the test owns, with an optional button-grid column count.
struct Choices
{
    // The pointers refer to the characters of these strings, so the list must not change after
    // construction. A copied Choices would still point into the strings of the object it was
    // copied from.
    std::vector<std::string> texts;
    std::vector<const char*> pointers;
    int32_t value = 0;

    explicit Choices(std::vector<std::string> t, int32_t current = 0)
        : texts(std::move(t))
        , value(current)
    {
        // Runs after the strings have been moved into the member. Pointers taken from the
        // parameter could be left dangling, since a short string may keep its characters inside
        // the string object itself.
        for (const std::string& s : texts)
            pointers.push_back(s.c_str());
    }
};

// A name list that reports a fixed column count. ShowMenu turns such a list into a grid of buttons
// instead of a menu or a grouped popup.
class GridBinding final : public ZeValueBinding_NameList
{
public:
    GridBinding(int32_t* value, const char* const* names, int32_t count, int32_t columns)
        : ZeValueBinding_NameList(ZeValueRef<int32_t>(value), names, count)
        , m_columns(columns)
    {
    }
    int32_t GetMenuGroupSize() override { return m_columns; }

private:
    int32_t m_columns;
};

// Numbered("N", 3) gives N0, N1 and N2. There is no space before the number, so every entry is a
// single word and neighbours share no first word.
std::vector<std::string> Numbered(const char* stem, int32_t count)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < count; ++i)
        out.push_back(std::string(stem) + std::to_string(i));
    return out;
}

// 20 names of which five successive share the first word "Saw".
std::vector<std::string> WithRunOfFive()
{
    // The fifteen plain names bring the list to 20 entries, the length at which a run of five
    // starts to matter. The run takes the indices 15 to 19.
    std::vector<std::string> out = Numbered("Name", 15);
    for (int32_t i = 0; i < 5; ++i)
        out.push_back("Saw " + std::to_string(i));
    return out;
}

// Starts from default hooks so that the controls build their own menus and dialogs, which is what
// these tests look at. The previous hooks are copied before the constructor replaces them.
struct ValueChoiceMenuFixture
{
    StyledScope scope;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("W");
    ZeValueControlHooks saved = ZeGetValueControlHooks();

    ValueChoiceMenuFixture() { ZeGetValueControlHooks() = ZeValueControlHooks(); }
    ~ValueChoiceMenuFixture()
    {
        // The hooks return to their earlier state, while the two factories are set to null. A
        // factory left behind would add recorded dialogs or note panels to later tests.
        ZeGetValueControlHooks() = saved;
        ZeValueControl::SetTextDialogFactory(nullptr);
        ZeValueBindingFrequency::s_notePanelFactory = nullptr;
    }

    // A column count above 0 picks the grid binding; 0 picks the plain name list. The binding
    // writes to c.value, so a test reads the selected index from there.
    ZeValueButton* Make(Choices& c, int32_t columns = 0)
    {
        ZeValueBinding* b =
            columns > 0 ? new GridBinding(&c.value, c.pointers.data(), static_cast<int32_t>(c.pointers.size()), columns)
                        : new ZeValueBinding_NameList(ZeValueRef<int32_t>(&c.value), c.pointers.data(),
                                                      static_cast<int32_t>(c.pointers.size()));
        return new ZeValueButton(window.get(), ZeString("v"), b, true);
    }
};

// Looks at direct children and keeps their order, which the tests rely on when they compare lists
// or index into them. The cast also accepts derived types, so callers looking for captions leave
// out the buttons themselves.
template <class T> std::vector<T*> ChildrenOf(ZeControl& control)
{
    std::vector<T*> out;
    for (int32_t i = 0; i < control.children.Count(); ++i)
        if (auto* c = dynamic_cast<T*>(control.children[i]))
            out.push_back(c);
    return out;
}

void CloseHeld(ZeControl* owner)
{
    // A control without an open menu or popup has nothing in the slot, and the call does nothing.
    // Otherwise the window is first marked as ended and hidden, and DeleteEnded then removes it.
    if (ZeControl* held = ZeMenuOwnerSlot::Find(owner))
    {
        held->modalResult = 2;
        held->flags.visible = false;
        ZeMenuOwnerSlot::DeleteEnded();
    }
}

// The popup needs three things together: at least 20 entries, a run of five that share the first
// word, and choicePopup switched on. The first four rows take away one of them at a time or have
// them all.
TEST(ZeValueChoiceMenu, TheListsShapeChoosesMenuOrPopup)
{
    ValueChoiceMenuFixture f;
    struct Case
    {
        const char* name;
        std::vector<std::string> texts;
        bool choicePopup;
        bool popup;          // a group popup rather than a menu
        int32_t menuColumns; // the menu's column count
    };
    // The row with 19 entries has the longest run of all and still gets a menu, so the length is
    // decisive there. The last two rows show that both 64 and 95 entries fall into two columns.
    const Case cases[] = {
        {"19 entries sharing a word: always a menu", std::vector<std::string>(19, "Saw wave"), true, false, 1},
        {"20 entries, five in a row share a word: popup", WithRunOfFive(), true, true, 0},
        {"the same without choicePopup: menu", WithRunOfFive(), false, false, 1},
        {"20 entries without a run: menu", Numbered("Name", 20), true, false, 1},
        {"64 entries: two columns", Numbered("N", 64), true, false, 2},
        {"95 entries: still two columns", Numbered("N", 95), true, false, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The current choice is index 2 in all rows, which the bold check below uses with item 1
        // as its counterpart. The shortest list has 19 entries, so both items exist.
        Choices choices(c.texts, 2);
        ZeValueButton* v = f.Make(choices);
        v->valueFlags.choicePopup = c.choicePopup;
        v->ShowMenu();
        ZeControl* held = ZeMenuOwnerSlot::Find(v);
        ASSERT_NE(held, nullptr);
        if (c.popup)
            EXPECT_NE(dynamic_cast<ZePopupWindow*>(held), nullptr);
        else
        {
            auto* menu = dynamic_cast<ZeMenu*>(held);
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu->GetCount(), static_cast<int32_t>(c.texts.size()));
            EXPECT_EQ(menu->columnCount, c.menuColumns);
            // The current choice is bold, the others are not.
            EXPECT_EQ(menu->GetMenuItem(2)->GetContent().Get()->fontIndex, 1);
            EXPECT_EQ(menu->GetMenuItem(1)->GetContent().Get()->fontIndex, -1);
            EXPECT_EQ(menu->GetMenuItem(2)->GetValue(), 2);
        }
        // The slot is looked up by the control, so the held window is closed while the control
        // still exists.
        CloseHeld(v);
        // The control's binding points into choices, which ends with this round of the loop, so
        // the control goes first.
        delete v;
    }
}

// Fires the menu's event by hand with the item's value as the code, so no clicking or message loop
// is needed. The result is checked in the bound variable and in the number of change events.
TEST(ZeValueChoiceMenu, AChoiceMadeInTheMenuSelectsItAndFiresTheChange)
{
    ValueChoiceMenuFixture f;
    Choices choices(Numbered("N", 5));
    ZeValueButton* v = f.Make(choices);
    int32_t changes = 0;
    v->ChangeEvent.AddHandler(v, [&](ZeControlEventArgs&) { ++changes; });
    v->ShowMenu();
    auto* menu = dynamic_cast<ZeMenu*>(ZeMenuOwnerSlot::Find(v));
    ASSERT_NE(menu, nullptr);
    ZeControlEventArgs args;
    args.code = 3;
    menu->ChosenEvent.ExecuteImmediately(args);
    EXPECT_EQ(choices.value, 3);
    EXPECT_EQ(changes, 1);
    // A cancelled menu reports -1, which changes nothing.
    args.code = -1;
    menu->ChosenEvent.ExecuteImmediately(args);
    EXPECT_EQ(choices.value, 3);
    EXPECT_EQ(changes, 1);
    CloseHeld(v);
}

// The text before " # " becomes the caption of a column and the text after it the button.
// Neighbours with the same caption share a column, so three entries give the two captions Filter
// and Drive.
TEST(ZeValueChoiceMenu, AGroupedListOpensCaptionedColumns)
{
    ValueChoiceMenuFixture f;
    // Index 1 is current, so of the three buttons the middle one, High, is expected to be bold.
    Choices choices({"Filter # Low", "Filter # High", "Drive # Soft"}, 1);
    ZeValueButton* v = f.Make(choices);
    v->ShowMenu();
    auto* popup = dynamic_cast<ZePopupWindow*>(ZeMenuOwnerSlot::Find(v));
    ASSERT_NE(popup, nullptr);
    std::vector<std::string> captions;
    // The search for static controls can return buttons too. Those are skipped here and collected
    // separately below.
    for (ZeStatic* s : ChildrenOf<ZeStatic>(*popup))
        if (!dynamic_cast<ZeButton*>(s))
            captions.push_back(s->GetContentHandle()->GetText().ToUTF8());
    EXPECT_EQ(captions, (std::vector<std::string>{"Filter", "Drive"}));
    std::vector<std::string> buttons;
    std::vector<int32_t> fonts;
    for (ZeButton* b : ChildrenOf<ZeButton>(*popup))
    {
        buttons.push_back(b->GetContentHandle()->GetText().ToUTF8());
        fonts.push_back(b->GetContentHandle()->Get()->fontIndex);
    }
    EXPECT_EQ(buttons, (std::vector<std::string>{"Low", "High", "Soft"}));
    EXPECT_EQ(fonts, (std::vector<int32_t>{-1, 1, -1}));
    // Two columns with a spacer layout between them: three side layouts.
    EXPECT_EQ(popup->layouts.Count(), 3);
    // A click on "Soft" selects choice 2.
    popup->OnItemChosen(2);
    // The event is run at once with the index as its code, so the selection can be checked without
    // handling messages first.
    ZeControlEventArgs args;
    args.code = 2;
    popup->ItemChosenEvent.ExecuteImmediately(args);
    EXPECT_EQ(choices.value, 2);
    CloseHeld(v);
}

// These entries have no " # " mark, so the groups come from the words. Five entries in a row
// starting with Reverb form a group with that word as caption, and the buttons then show the rest
// of the text.
TEST(ZeValueChoiceMenu, AnUngroupedPopupGroupsRunsAndDropsTheGroupWord)
{
    ValueChoiceMenuFixture f;
    std::vector<std::string> texts = Numbered("Name", 15);
    for (const char* s : {"Reverb Large", "Reverb Small", "Reverb Hall", "Reverb 2", "Reverb plate"})
        texts.push_back(s);
    Choices choices(texts, 16);
    ZeValueButton* v = f.Make(choices);
    v->ShowMenu();
    auto* popup = dynamic_cast<ZePopupWindow*>(ZeMenuOwnerSlot::Find(v));
    ASSERT_NE(popup, nullptr);
    std::vector<std::string> buttons;
    for (ZeButton* b : ChildrenOf<ZeButton>(*popup))
        buttons.push_back(b->GetContentHandle()->GetText().ToUTF8());
    // Stops the test when the count is wrong, since the checks below index up to 19.
    ASSERT_EQ(buttons.size(), 20u);
    EXPECT_EQ(buttons[15], "Large");
    // A digit after the group word lets the word be dropped just as a capital letter does: "Reverb
    // 2" becomes "2".
    EXPECT_EQ(buttons[18], "2");
    EXPECT_EQ(buttons[19], "Reverb plate"); // a lower-case word after the group keeps it
    bool captioned = false;
    for (ZeStatic* s : ChildrenOf<ZeStatic>(*popup))
        if (!dynamic_cast<ZeButton*>(s) && s->GetContentHandle()->GetText() == ZeString("Reverb"))
            captioned = true;
    EXPECT_TRUE(captioned);
    CloseHeld(v);
}

// Five entries in two columns need three rows, the last with one button. The current choice is
// index 1, yet all five buttons keep the normal font, unlike in the menu and the grouped popup.
TEST(ZeValueChoiceMenu, ColumnsOpenAButtonGridWithoutMarkingTheCurrentChoice)
{
    ValueChoiceMenuFixture f;
    Choices choices(Numbered("N", 5), 1);
    ZeValueButton* v = f.Make(choices, 2);
    v->ShowMenu();
    auto* popup = dynamic_cast<ZePopupWindow*>(ZeMenuOwnerSlot::Find(v));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->layouts.Count(), 3); // rows of 2, 2 and 1
    std::vector<ZeButton*> buttons = ChildrenOf<ZeButton>(*popup);
    ASSERT_EQ(buttons.size(), 5u);
    for (ZeButton* b : buttons)
        EXPECT_EQ(b->GetContentHandle()->Get()->fontIndex, -1);
    // A button's id is the index of its choice written as text, so the fourth button has the id 3.
    EXPECT_EQ(buttons[3]->id, ZeString("3"));
    CloseHeld(v);
}

// The target is taken modulo the count in both directions. From 1, +7 gives 8 and so 3 of 5; -12
// gives -11, which three turns of 5 bring up to 4. The C++ remainder of -11 by 5 is -1, so
// negative steps need that correction.
TEST(ZeValueChoiceMenu, StepChoiceWrapsAroundBothWays)
{
    ValueChoiceMenuFixture f;
    struct Case
    {
        const char* name;
        int32_t from;
        int32_t steps;
        int32_t expected;
    };
    const Case cases[] = {
        {"-1 from 0 of 5", 0, -1, 4}, {"+1 from 4 of 5", 4, 1, 0}, {"+7 from 1", 1, 7, 3},
        {"-12 from 1", 1, -12, 4},    {"0 steps", 2, 0, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Choices choices(Numbered("N", 5), c.from);
        ZeValueButton* v = f.Make(choices);
        int32_t changes = 0;
        v->ChangeEvent.AddHandler(v, [&](ZeControlEventArgs&) { ++changes; });
        v->StepChoice(c.steps);
        EXPECT_EQ(choices.value, c.expected);
        // One call gives one change event, however many steps it takes, and this includes the row
        // with 0 steps where the value stays the same.
        EXPECT_EQ(changes, 1);
        delete v;
    }
    // A continuous binding has no choices: nothing moves.
    double x = 0.5;
    auto* v =
        new ZeValueButton(f.window.get(), ZeString("c"), new ZeValueBindingDouble(ZeValueRef<double>(&x), 0, 1), true);
    v->StepChoice(1);
    EXPECT_EQ(x, 0.5);
}

// The binding was given no default of its own. It falls back to the value it had when it was made,
// which is why the test changes the variable afterwards and expects 3 again.
TEST(ZeValueChoiceMenu, TheDefaultMenuResetsAndOffersHelpOnlyWithAHelpText)
{
    ValueChoiceMenuFixture f;
    Choices choices(Numbered("N", 5), 3);
    ZeValueButton* v = f.Make(choices);
    choices.value = 4;
    v->ShowDefaultMenu();
    auto* menu = dynamic_cast<ZeMenu*>(ZeMenuOwnerSlot::Find(v));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetCount(), 1);
    // The item's value is also the code its choice reports: 1 resets the value, and 2 stands for
    // help once a help text is set.
    EXPECT_EQ(menu->GetMenuItem(0)->GetValue(), 1);
    EXPECT_NE(menu->GetMenuItem(0)->GetContent().Get()->GetSTML(), nullptr);
    ZeControlEventArgs args;
    args.code = 1;
    menu->ChosenEvent.ExecuteImmediately(args);
    EXPECT_EQ(choices.value, 3);
    CloseHeld(v);

    v->SetHelp(ZeString("Picks the wave."));
    v->ShowDefaultMenu();
    menu = dynamic_cast<ZeMenu*>(ZeMenuOwnerSlot::Find(v));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetCount(), 2);
    EXPECT_EQ(menu->GetMenuItem(1)->GetValue(), 2);
    CloseHeld(v);
}

// A stand-in for the edit dialog: a plain window that records what it was asked.
struct DialogRecord
{
    // The factory is a static function and has no object to write to, so the record is static too.
    // It survives from test to test and must be cleared by the test that reads it.
    static inline std::vector<ZeValueTextRequest> s_requests;
    static inline int32_t s_destroyed = 0;
    static ZeControl* Make(const ZeValueTextRequest& request)
    {
        s_requests.push_back(request);
        auto* dialog = new ZePopupWindow(request.control, request.dialogId);
        // Counts destroyed dialogs from their own event, which lets the test see a deletion
        // without touching a pointer that may no longer be valid.
        dialog->DestroyEvent.AddHandler(dialog, [](ZeControlEventArgs&) { ++s_destroyed; });
        return dialog;
    }
};

// Follows a dialog through its whole life. The control has at most one open: a second request
// deletes the first, and deleting the control deletes the last. The destroyed count therefore goes
// from 0 to 1 to 2.
TEST(ZeValueChoiceMenu, TheTextEntryDialogIsOwnedReplacedAndApplied)
{
    ValueChoiceMenuFixture f;
    DialogRecord::s_requests.clear();
    DialogRecord::s_destroyed = 0;
    ZeValueControl::SetTextDialogFactory(&DialogRecord::Make);
    double value = 0.25;
    double maximum = 0.75;
    auto* v =
        new ZeValueControl(f.window.get(), ZeString("v"), new ZeValueBindingDouble(ZeValueRef<double>(&value), 0, 1),
                           true, new ZeValueBindingDouble(ZeValueRef<double>(&maximum), 0, 1), true);
    v->EnterValueByText(false);
    ASSERT_EQ(DialogRecord::s_requests.size(), 1u);
    EXPECT_EQ(DialogRecord::s_requests[0].dialogId, ZeString("ValueByText"));
    EXPECT_EQ(DialogRecord::s_requests[0].prompt, ZeString("Enter new value"));
    // The dialog starts with the current value in the binding's format, so 0.25 arrives with four
    // decimals.
    EXPECT_EQ(DialogRecord::s_requests[0].text, ZeString("0.2500"));
    EXPECT_FALSE(DialogRecord::s_requests[0].maximum);
    ASSERT_NE(v->GetEditDialog(), nullptr);

    // Asking for the maximum replaces (and deletes) the first dialog.
    v->EnterValueByText(true);
    ASSERT_EQ(DialogRecord::s_requests.size(), 2u);
    EXPECT_EQ(DialogRecord::s_requests[1].dialogId, ZeString("EditDialog"));
    EXPECT_EQ(DialogRecord::s_requests[1].prompt, ZeString("Enter new maximum value"));
    EXPECT_EQ(DialogRecord::s_destroyed, 1);

    int32_t changes = 0;
    v->ChangeEvent.AddHandler(v, [&](ZeControlEventArgs&) { ++changes; });
    // Calls the control directly with the text, in place of a dialog. The flag picks the binding,
    // true for the maximum. The maximum is raised to 0.9 first, and 0.5 stays below it, so the two
    // values keep their order.
    v->AcceptValueText(true, ZeString("0.9"));
    EXPECT_DOUBLE_EQ(maximum, 0.9);
    v->AcceptValueText(false, ZeString("0.5"));
    EXPECT_DOUBLE_EQ(value, 0.5);
    EXPECT_EQ(changes, 2);

    // The control deletes its open dialog with itself.
    delete v;
    EXPECT_EQ(DialogRecord::s_destroyed, 2);
}

// A panel is added when the range reaches above 20 and starts below 20000. Both comparisons are
// strict, which the second and third rows show by ending or starting exactly on a limit.
TEST(ZeValueChoiceMenu, FrequencyBindingsAddTheNotePanelOnlyForAudibleRanges)
{
    ValueChoiceMenuFixture f;
    // The factory is a function pointer, so its lambda cannot capture a local list. The static one
    // stays filled after the test and is emptied before each use.
    static std::vector<std::pair<double, double>> s_panels;
    s_panels.clear();
    ZeValueBindingFrequency::s_notePanelFactory = [](ZeControl& dialog, double lo, double hi) -> ZeControl*
    {
        s_panels.emplace_back(lo, hi);
        return new ZeControl(&dialog, ZeString("Notes"));
    };
    struct Case
    {
        const char* name;
        double minimum;
        double maximum;
        bool panel;
    };
    const Case cases[] = {
        {"20 to 20000", 20, 20000, true},
        {"0.01 to 20: the maximum is not above 20", 0.01, 20, false},
        {"20000 to 40000: the minimum is not below 20000", 20000, 40000, false},
        {"1 to 100", 1, 100, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_panels.clear();
        ZeControl dialog(f.window.get(), ZeString("ValueByText"));
        double hz = c.minimum;
        ZeValueBindingFrequency binding(ZeValueRef<double>(&hz), c.minimum, c.maximum);
        binding.PrepareEditDialog(dialog);
        // Stops the test on a wrong count, because the checks below read the first entry.
        ASSERT_EQ(s_panels.size(), c.panel ? 1u : 0u);
        EXPECT_EQ(dialog.children.Count(), c.panel ? 1 : 0);
        if (c.panel)
        {
            // The panel gets the binding's own range unchanged, for instance 1 to 100, although 1
            // lies below the audible limit.
            EXPECT_EQ(s_panels[0].first, c.minimum);
            EXPECT_EQ(s_panels[0].second, c.maximum);
        }
    }
    // CreateNotePanel always asks for the full audible range.
    ZeControl dialog(f.window.get(), ZeString("ValueByText"));
    double hz = 440;
    // PrepareEditDialog would add no panel for this range, as its maximum is 20. Asking directly
    // for the panel skips that test and ignores the binding's range.
    ZeValueBindingFrequency binding(ZeValueRef<double>(&hz), 0.01, 20);
    s_panels.clear();
    EXPECT_NE(binding.CreateNotePanel(dialog), nullptr);
    ASSERT_EQ(s_panels.size(), 1u);
    EXPECT_EQ(s_panels[0], std::make_pair(20.0, 20000.0));

    // Without a registered panel nothing is added.
    ZeValueBindingFrequency::s_notePanelFactory = nullptr;
    ZeControl plain(f.window.get(), ZeString("ValueByText"));
    // This range would get a panel, so the missing factory is the only reason why none appears.
    ZeValueBindingFrequency audible(ZeValueRef<double>(&hz), 20, 20000);
    audible.PrepareEditDialog(plain);
    EXPECT_EQ(plain.children.Count(), 0);
    EXPECT_EQ(audible.CreateNotePanel(plain), nullptr);
}
} // namespace
