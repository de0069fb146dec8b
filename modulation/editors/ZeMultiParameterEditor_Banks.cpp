// ZeMultiParameterEditor's bank menu: sorting, reversing, resampling and the value operations of
// the banks, the bank names on the clipboard, and moving a bank to another position.
#include "modulation/editors/ZeMultiParameterEditor.h"

#include "controls/menus/ZeMenu.h"
#include "core/ZeException.h"
#include "core/text/format/ZeFormatter.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeControlHelp.h"
#include "gui/windowing/ZeClipboard.h"
#include "modulation/editors/ZeMultiParameterControls.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "plugin/core/ZeAudioPlugin.h"

// Bank menu choices go from ShowBankMenu to OnBankMenuItem, which changes m_multi and then ends
// here; a new bank count takes one more menu and comes through OnInterpolateBankCount. The value
// is applied first, so the controls are updated from banks that are already in effect. bankPanel
// is cleared before UpdateModeControls, so that call cannot find the panel that belonged to the
// previous banks. OnMoveBank runs the same steps itself, without applying the value.
void ZeMultiParameterEditor::RefreshAfterBankChange()
{
    m_multi.ApplyValue(true, true);
    bankPanel = nullptr;
    UpdateModeControls();
    Relayout();
    Invalidate();
    ActualiseAfterChange();
}

// The number given to each item comes back as args.code and selects the case in OnBankMenuItem, so
// both places must change together. Items 13 to 16 must also stay consecutive, because they index
// a table there.
void ZeMultiParameterEditor::ShowBankMenu()
{
    auto* menu = new ZeMenu(this, ZeString("Menu"));
    // Returns the new item so that a call can go straight on to SetEnabled.
    const auto add = [menu](const char* caption, int64_t value, int32_t icon) -> ZeMenuItem*
    { return menu->AddMenuItem(ZeString::FromLatin1(caption), icon, value); };
    add("Sort banks (up)", 1, kZeIconReorder);
    add("Sort banks (down)", 2, kZeIconReorder);
    add("Sort banks by name (up)", 3, kZeIconReorder);
    add("Sort banks by name (down)", 4, kZeIconReorder);
    add("Reverse", 5, kZeIconReorder);
    menu->AddSeparator();
    add("Interpolate", 10, kZeIconGraph);
    if (m_plugin->HasAutoGainParameter())
        add("Auto-gain", 11, kZeIconNormalize);
    add("Set names by values", 12, kZeIconPencil);
    menu->AddSeparator();
    // One parameter per bank needs as many links as banks; copying the first needs a second link.
    add("Single parameter per bank", 13, kZeIconGraph)->SetEnabled(m_multi.GetLinkCount() == m_multi.BankCount ? 1 : 0);
    add("Set all parameters by first", 14, kZeIconProcess)->SetEnabled(m_multi.GetLinkCount() > 1 ? 1 : 0);
    add("Distribute values", 15, kZeIconProcess);
    add("Invert values", 16, kZeIconProcess);
    menu->AddSeparator();
    add("Copy bank names", 20, kZeIconClipboardCopy);
    add("Paste bank names", 21, kZeIconClipboardPaste);
    menu->ChosenEvent.AddHandler(this,
                                 [this](ZeControlEventArgs& args) { OnBankMenuItem(static_cast<int32_t>(args.code)); });
    ZeMenuOwnerSlot::Hold(this, menu);
    menu->ShowAtCursor();
}

void ZeMultiParameterEditor::OnBankMenuItem(int32_t value)
{
    // Numbers in the gaps, such as 6 to 9 or 17 to 19, pass this test and end in the default case,
    // which returns without a refresh.
    if (value < 1 || value > 21)
        return;
    switch (value)
    {
    case 1:
    case 2:
    case 3:
    case 4:
        // The undo state is stored before the banks change. Sort gets the menu number itself, from
        // 1 to 4, and takes key and direction from it, so renumbering these items would change the
        // sorting.
        m_plugin->UndoStoreSettings(false);
        ZeMultiParameterBanks::Sort(m_multi, value, m_selected);
        break;
    case 5:
        m_plugin->UndoStoreSettings(false);
        ZeMultiParameterBanks::Reverse(m_multi);
        break;
    case 10:
    {
        auto* menu = new ZeMenu(this, ZeString("Menu"));
        // Each item carries the bank count itself, so "16 banks" arrives in OnInterpolateBankCount
        // as 16. The present count is listed but cannot be chosen.
        for (int32_t c = 2; c <= 128; ++c)
        {
            ZeMenuItem* item = menu->AddMenuItem(ZeFormatter(ZeString("{0} banks")).AddInteger(c), -1, c);
            if (c == m_multi.BankCount)
                item->SetEnabled(0);
        }
        menu->ChosenEvent.AddHandler(this, [this](ZeControlEventArgs& args)
                                     { OnInterpolateBankCount(static_cast<int32_t>(args.code)); });
        ZeMenuOwnerSlot::Hold(this, menu);
        menu->ShowAtCursor();
        // Nothing has changed yet, so this leaves without the refresh below;
        // OnInterpolateBankCount stores the undo state and refreshes once a count is chosen.
        return;
    }
    case 11: AutoGainBanks(); break;
    case 12:
        m_plugin->UndoStoreSettings(false);
        ZeMultiParameterBanks::SetNamesByValues(m_multi, m_selected);
        break;
    case 13:
    case 14:
    case 15:
    case 16:
    {
        using Operation = void (*)(ZeMultiParameter&);
        // The order follows the menu numbers: value 15 gives index 2, which is Distribute.
        static constexpr Operation kValueOperations[] = {
            ZeMultiParameterBanks::SingleParameterPerBank, ZeMultiParameterBanks::SetAllByFirst,
            ZeMultiParameterBanks::Distribute, ZeMultiParameterBanks::Invert};
        m_plugin->UndoStoreSettings(false);
        kValueOperations[value - 13](m_multi);
        break;
    }
    case 20:
        // A failed copy is reported over the editor, whereas a failed paste stays silent.
        try
        {
            ZeClipboard::SetText(ZeMultiParameterBanks::CopyNames(m_multi));
        }
        catch (const ZeException& error)
        {
            ShowErrorBox(this, ZeContentPtr(error.GetMessage(), 0), ZeString());
        }
        break;
    case 21:
        // Text that is not there or cannot be read leaves the names as they are.
        try
        {
            ZeMultiParameterBanks::PasteNames(m_multi, ZeClipboard::GetText());
        }
        catch (const ZeException&)
        {
        }
        break;
    default: return;
    }
    RefreshAfterBankChange();
}

void ZeMultiParameterEditor::OnInterpolateBankCount(int32_t count)
{
    // Refused counts leave before the undo state is stored, so they add no undo step.
    if (count < 2 || count > 128)
        return;
    m_plugin->UndoStoreSettings(false);
    ZeMultiParameterBanks::Interpolate(m_multi, count);
    RefreshAfterBankChange();
}

void ZeMultiParameterEditor::ShowBankRowMenu(int32_t bank)
{
    // The menu event brings back just the target place, so the bank being moved is kept here for
    // OnMoveBank.
    m_menuBank = bank;
    auto* menu = new ZeMenu(this, ZeString("Menu"));
    for (int32_t i = 0; i < m_multi.BankCount; ++i)
    {
        // The caption counts from 1 and the value from 0: "Move to bank 3" carries 2.
        ZeMenuItem* item =
            menu->AddMenuItem(ZeString("Move to bank ").Append(ZeString::FromInteger(i + 1)), kZeIconReorder, i);
        if (i == bank)
            item->SetEnabled(0);
    }
    menu->ChosenEvent.AddHandler(this,
                                 [this](ZeControlEventArgs& args) { OnMoveBank(static_cast<int32_t>(args.code)); });
    ZeMenuOwnerSlot::Hold(this, menu);
    menu->ShowAtCursor();
}

void ZeMultiParameterEditor::OnMoveBank(int32_t to)
{
    // Tested against the bank count at the time of the choice, not the one the menu was built
    // with.
    if (to < 0 || to >= m_multi.BankCount)
        return;
    ZeMultiParameterBanks::Move(m_multi, m_menuBank, to);
    bankPanel = nullptr;
    UpdateModeControls();
    Relayout();
    Invalidate();
    ActualiseAfterChange();
}
