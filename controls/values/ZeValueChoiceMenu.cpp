// The choice menu of the value controls: a pop-up menu, a grid of buttons, or a popup whose columns
// group long or grouped choice lists; and stepping through the choices.
#include "bindings/ZeValueBinding.h"
#include "controls/ZeButton.h"
#include "controls/ZeStandardControls_Internal.h"
#include "controls/menus/ZeMenu.h"
#include "controls/values/ZeValueControl.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZePopupWindow.h"
#include "gui/windowing/ZeWindowSystem.h"

#include <vector>

namespace
{
constexpr uint8_t kCaptionFlags = 24;
// Choice lists longer than this may open as a popup.
constexpr int32_t kMenuLimit = 19;
// Entries of one menu column.
constexpr int32_t kMenuColumnLength = 32;

// The string is built on first use and then shared. ShowGroupPopup skips it with a literal 3, its
// length, so the two must change together.
const ZeString& GroupSeparator()
{
    static const ZeString s_separator(" # ");
    return s_separator;
}

// Pairs what is shown with its index in the binding. Empty choices are left out of the list, so
// the position of an entry may differ from that index.
struct ChoiceEntry
{
    ZeContentPtr content;
    int32_t index;
};

bool IsBlank(char16_t c) noexcept
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Moves both ends inwards until they meet a non-blank character. "  Hall " gives a = 2 and b = 6,
// hence "Hall"; a text of blanks ends with a equal to b and yields an empty string.
ZeString Trimmed(const ZeString& text)
{
    int32_t a = 0;
    int32_t b = text.Length();
    while (a < b && IsBlank(text[a]))
        ++a;
    while (b > a && IsBlank(text[b - 1]))
        --b;
    return text.Mid(a, b - a);
}

// The text before the first space, or empty when there is no space or it is the first character.
ZeString FirstWordOf(const ZeString& text)
{
    const int32_t space = text.FindChar(u' ');
    return space > 0 ? text.Mid(0, space) : ZeString();
}

void MarkCurrent(ZeContentPtr& content)
{
    ZeContent& c = content.Edit();
    c.fontIndex = 1;
    c.textColorIndex = 2;
}

// Whether five or more entries in a row share a (non-empty) first word, case ignored.
bool HasLongRun(const std::vector<ZeString>& words)
{
    int32_t run = 0;
    for (size_t i = 1; i < words.size(); ++i)
    {
        // run counts matching neighbours, not entries, so its fourth match means five entries in a
        // row. Entries without a first word are empty and must not match each other, or a list of
        // single words would count as a run.
        if (!words[i].IsEmpty() && words[i].EqualsNoCase(words[i - 1]))
        {
            if (++run > 3)
                return true;
        }
        else
            run = 0;
    }
    return false;
}

// The id only names the button; value is the choice it stands for. The group popup relies on the
// difference, passing the entry's position as the id and the binding's index as the value.
ZeButton* AddChoiceButton(ZeControl& popup, int32_t id, const ZeContentPtr& content, int64_t value)
{
    auto* button = new ZeButton(&popup, ZeString::FromInteger(id), content);
    button->controlType = 1;
    button->SetClickTarget(&popup, value);
    return button;
}

// A popup owned by the control and held in its popup slot.
ZePopupWindow* NewChoicePopup(ZeValueControl& control)
{
    auto* popup = new ZePopupWindow(&control, ZeString());
    ZeMenuOwnerSlot::Hold(&control, popup);
    // The choice arrives here after the function that built the popup has returned. The handler
    // holds a reference to the control, so it must not run once the control is gone.
    popup->ItemChosenEvent.AddHandler(&control, [&control](ZeControlEventArgs& args)
                                      { control.SelectChoiceFromMenu(static_cast<int32_t>(args.code)); });
    return popup;
}

// Starts a new row after every columns buttons shown. columns must be positive, which ShowMenu
// checks, because it is used as a divisor.
void ShowButtonGrid(ZeValueControl& control, ZeValueBinding& binding, int32_t columns)
{
    ZePopupWindow* popup = NewChoicePopup(control);
    ZeLayout* row = nullptr;
    int32_t shown = 0;
    const int32_t count = binding.GetCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const ZeContentPtr content = binding.GetItemContent(i);
        if (content.IsEmpty())
            continue;
        // Counting shown buttons instead of indices leaves no holes: with 3 columns and choices 0
        // to 4, of which 1 is empty, the rows are 0, 2, 3 and then 4. Each button still carries
        // its own index.
        if (shown % columns == 0)
            row = new ZeSideLayout(popup, 2);
        ++shown;
        ZeButton* button = AddChoiceButton(*popup, i, content, i);
        row->AddControl(button);
        button->ComputeMinimalSize();
    }
    popup->ShowAtCursor();
}

void ShowChoiceMenu(ZeValueControl& control, const std::vector<ChoiceEntry>& entries)
{
    auto menu = std::make_unique<ZeMenu>(&control, ZeString::Borrow("Menu"));
    for (const ChoiceEntry& e : entries)
        menu->AddItem(new ZeMenuItem(e.content, e.index));
    // Integer division sets the count, so 100 entries give 3 columns. A list of up to 32 entries
    // keeps the menu's default.
    if (static_cast<int32_t>(entries.size()) > kMenuColumnLength)
        menu->columnCount = static_cast<int32_t>(entries.size()) / kMenuColumnLength;
    menu->ChosenEvent.AddHandler(&control, [&control](ZeControlEventArgs& args)
                                 { control.SelectChoiceFromMenu(static_cast<int32_t>(args.code)); });
    // The raw pointer is taken before release() empties the unique_ptr. Until that point the
    // unique_ptr frees the menu if adding an item throws.
    ZeMenu* shown = menu.get();
    ZeMenuOwnerSlot::Hold(&control, menu.release());
    shown->ShowAtCursor();
}

// Starts a column of the group popup: a spacer before every column but the first, then the column's
// layout headed by its caption (empty when the group name is).
ZeLayout* BeginColumn(ZePopupWindow& popup, bool first, const ZeString& caption)
{
    if (!first)
    {
        auto* gap = new ZeControl(&popup, ZeString());
        gap->controlType = 0;
        gap->minimalClientSize = ZeSize{8, 8};
        (new ZeSideLayout(&popup, 0))->AddControl(gap);
    }
    auto* column = new ZeSideLayout(&popup, 0);
    ZeContentPtr content(caption, kCaptionFlags);
    content.Edit().fontIndex = 5;
    ZeStatic* title = ZeStatic::ZeStatic_Caption(&popup, ZeString(), content, false);
    title->layoutPlacement = 0;
    title->layoutBorder.x = 10;
    title->layoutRatio = ZePoint{0, 0};
    // The title is added even when its caption is empty, so every column has the same two controls
    // above its buttons.
    column->AddControl(title);
    auto* spacer = new ZeControl(&popup, ZeString());
    spacer->controlType = 0;
    spacer->minimalClientSize.width = 8;
    spacer->layoutRatio = ZePoint{0, 0};
    column->AddControl(spacer);
    return column;
}

// Builds the popup in one pass, opening a column whenever the group changes. In grouped mode the
// group is the text before the separator, and in the other mode it is the first word shared by
// neighbouring entries. entries and firstWords must then be parallel; firstWords is not read in
// grouped mode.
void ShowGroupPopup(ZeValueControl& control, ZeValueBinding& binding, std::vector<ChoiceEntry>& entries,
                    const std::vector<ZeString>& firstWords, bool grouped)
{
    ZePopupWindow* popup = NewChoicePopup(control);
    const int32_t current = binding.GetIndex();
    ZeString previousGroup;
    ZeLayout* column = nullptr;
    int32_t joined = 0;
    const int32_t total = static_cast<int32_t>(entries.size());
    for (int32_t k = 0; k < total; ++k)
    {
        ZeContentPtr content;
        ZeString group;
        if (grouped)
        {
            // ShowMenu made one entry per choice for a grouped list, so k is also the binding's
            // index. The entries hold no content, which is why it is fetched here.
            content = binding.GetItemContent(k);
            if (content.IsEmpty())
                continue;
            const ZeString text = content.GetText();
            const int32_t at = text.Find(GroupSeparator());
            if (at >= 0)
            {
                // For "Delay # Tape" the separator is at 5, so the item is the 4 characters from
                // 8, "Tape", and the group is "Delay".
                content.SetText(Trimmed(text.Mid(at + 3, text.Length() - at - 3)));
                group = Trimmed(text.Mid(0, at));
            }
        }
        else
        {
            content = entries[k].content;
            group = firstWords[k];
        }
        const bool hasNext = k + 1 < total;
        const ZeString nextWord = !grouped && hasNext ? firstWords[k + 1] : ZeString();
        bool newColumn;
        if (grouped)
            newColumn = !(k > 0 && group.EqualsNoCase(previousGroup));
        else if (k == 0)
            newColumn = true;
        else if (!group.IsEmpty() && group.EqualsNoCase(previousGroup))
        {
            newColumn = false;
            // Counts the entries that followed the first one into a shared group. A non-zero count
            // tells the next entry with another word that it has to leave this column.
            ++joined;
        }
        else if (joined > 0)
            newColumn = true;
        else if (!group.IsEmpty() && group.EqualsNoCase(nextWord))
            newColumn = true;
        else
        {
            // A word shared with neither neighbour earns no column. After "Reverb Small" and
            // "Reverb Large", the entries "Delay" and "Chorus" therefore share one column without
            // a caption.
            newColumn = false;
            group = ZeString();
        }
        if (newColumn)
        {
            ZeString caption = group;
            if (!grouped && hasNext && !nextWord.EqualsNoCase(group))
            {
                // The column starts with an entry whose word the next one does not share. Clearing
                // group as well as caption keeps the entry's full text, since the prefix is
                // removed only for a non-empty group.
                caption = ZeString();
                group = ZeString();
            }
            column = BeginColumn(*popup, k == 0 || column == nullptr, caption);
            joined = 0;
        }
        previousGroup = group;
        if (!grouped && !group.IsEmpty() && content.Get() && content.Get()->IsPlainText(content))
        {
            // "Reverb Large" in the group "Reverb" shows as "Large" when a capital or digit follows.
            const ZeString text = content.GetText();
            const int32_t after = group.Length() + 1;
            // after skips the group and the space behind it, 7 for "Reverb Large". The test keeps
            // the character access below inside the text when nothing follows the space.
            if (after < text.Length())
            {
                const char16_t c = text[after];
                if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
                    content.SetText(text.Mid(after, text.Length() - after));
            }
        }
        const int32_t index = grouped ? k : entries[k].index;
        // Grouped items were fetched again above, so any mark set by ShowMenu is not on them and
        // has to be applied here.
        if (index == current)
            MarkCurrent(content);
        content.Edit().alignment = 0;
        ZeButton* button = AddChoiceButton(*popup, k, content, index);
        button->minimalClientSize.height = 20;
        column->AddControl(button);
    }
    // The size can be taken only now, when all columns and buttons exist, and it has to be set
    // before the popup is placed and shown.
    popup->ComputeMinimalSize();
    popup->size = popup->minimalSize;
    ZePoint at{0, 0};
    if (ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
        system && control.window && control.window->flags.hasNativeWindow)
        at = control.GetCursorPosition();
    popup->MoveWindowTo(at);
    popup->ShowModalNonBlocking();
}
} // namespace

// Picks the presentation in order of precedence: the installed hook, the button grid if the
// binding gives a group size, then the popup or plain menu after scanning the choices. All of them
// end in SelectChoiceFromMenu.
void ZeValueControl::ShowMenu()
{
    if (!binding || !valueFlags.choiceMenu)
        return;
    ZeValueControlHooks& hooks = ZeGetValueControlHooks();
    if (hooks.showChoices)
    {
        // The hook returns the index directly. A negative result selects nothing, because
        // SelectChoiceFromMenu ignores it.
        SelectChoiceFromMenu(hooks.showChoices(*this, *binding));
        return;
    }
    const int32_t count = binding->GetCount();
    const int32_t columns = binding->GetMenuGroupSize();
    if (columns > 0)
    {
        ShowButtonGrid(*this, *binding, columns);
        return;
    }
    const int32_t current = binding->GetIndex();
    std::vector<ChoiceEntry> entries;
    std::vector<ZeString> firstWords;
    bool grouped = false;
    for (int32_t i = 0; i < count; ++i)
    {
        ZeContentPtr content = binding->GetItemContent(i);
        if (content.IsEmpty())
            continue;
        if (i == current)
            MarkCurrent(content);
        const ZeString text = content.GetText();
        entries.push_back(ChoiceEntry{content, i});
        if (text.Find(GroupSeparator()) >= 0)
        {
            // A grouped list: every choice is an entry; the popup fetches and splits them again.
            grouped = true;
            // Entries gathered before the first separator turned up must go, or those choices
            // would be listed twice.
            entries.clear();
            firstWords.clear();
            for (int32_t j = 0; j < count; ++j)
                entries.push_back(ChoiceEntry{ZeContentPtr(), j});
            break;
        }
        // Pushed once for each entry, so that firstWords[k] belongs to entries[k] in the popup.
        firstWords.push_back(FirstWordOf(text));
    }
    // A grouped list needs only the choicePopup flag. Others also need at least 20 non-empty
    // entries and a run of five sharing a first word; with 19 entries the plain menu opens.
    if ((grouped || static_cast<int32_t>(entries.size()) > kMenuLimit) && valueFlags.choicePopup &&
        (grouped || HasLongRun(firstWords)))
        ShowGroupPopup(*this, *binding, entries, firstWords, grouped);
    else if (grouped)
    {
        // Without the popup a grouped list opens as a menu of its choices, separators shown as spaces.
        std::vector<ChoiceEntry> plain;
        // The list is rebuilt from the binding because the entries of a grouped list carry indices
        // but no content.
        for (int32_t i = 0; i < count; ++i)
        {
            ZeContentPtr content = binding->GetItemContent(i);
            if (content.IsEmpty())
                continue;
            ZeString text = content.GetText();
            ZeContentPtr::CleanText(text);
            content.SetText(text);
            if (i == current)
                MarkCurrent(content);
            plain.push_back(ChoiceEntry{content, i});
        }
        ShowChoiceMenu(*this, plain);
    }
    else
        ShowChoiceMenu(*this, entries);
}

// The bounds are checked against the current count, as the list may have changed while the menu
// was open. Choosing the index that is already set still fires the change event.
void ZeValueControl::SelectChoiceFromMenu(int32_t index)
{
    if (index < 0 || !binding || index >= binding->GetCount())
        return;
    binding->SetIndex(index);
    FireChangeEvent();
    ze::detail::RelayoutOrRepaint(*this);
}

void ZeValueControl::StepChoice(int32_t steps)
{
    // With a maximum binding the control edits an interval, and stepping is refused because it
    // would act on one of the two values only.
    if (!binding || maxBinding)
        return;
    const int32_t count = binding->GetCount();
    if (count <= 0)
        return;
    binding->CycleChoice(steps);
    FireChangeEvent();
    Actualise();
}
