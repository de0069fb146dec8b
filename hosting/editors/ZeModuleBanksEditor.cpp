// ZeModuleBanksEditor: the bank actions of a modular module and the rows of its bank list.
#include "hosting/editors/ZeModuleBanksEditor.h"

#include "controls/ZeButton.h"
#include "controls/edit/ZeEdit.h"
#include "controls/lists/ZeListControl.h"
#include "controls/lists/ZeListModel.h"
#include "core/ZeException.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZeStyleUnits.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeClipboard.h"
#include "modulation/editors/ZeEditorRows.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
ZeString BankText(const char* text)
{
    // The captions and help texts are narrow literals taken as UTF-8, so a non-ASCII character
    // typed into one of them needs this source saved as UTF-8.
    return ZeString::FromUTF8(text);
}

// Gives the bank actions one way to report a refusal or a caught ZeException, with the panel as
// the owner of the box.
void ShowBankError(ZeControl* owner, const ZeString& text)
{
    ShowErrorBox(owner, ZeContentPtr(text, 24), ZeString());
}
} // namespace

// Builds the list, the caption switch, the button row and the name field, and wires them to the
// module. The panel holds no copy of the banks: the actions change the module directly and Refresh
// then reads it back into the controls. The module is kept as a plain pointer and must therefore
// outlive the panel.
ZeModuleBanksEditor::ZeModuleBanksEditor(ZeControl* parent, ZeAudioPluginModular::Module& module)
    : ZePanel(parent, BankText("Banks"), true)
    , m_module(&module)
{
    SetCaption(BankText("Banks"), 2);
    m_list = new ZeListControl(this, BankText("Banks"));
    m_rows = new ZeListBoxModel(true);
    m_list->SetModel(m_rows, true);
    m_list->listFlags |= ZeListControl::kItemMovable;
    // Asks for room for at least 20 rows, converted from pixels to style units; a larger minimum
    // the list already has is kept.
    m_list->minimalClientSize.height =
        std::max(m_list->minimalClientSize.height, ZeStyleUnitsFromPixels(*m_list, 20 * m_list->GetRowHeight(), true));
    m_list->SetHelp(BankText("<name>Banks</name> show the list of banks with their names and controls the currently "
                             "selected bank. Click a bank to select it: with <reference>Save & load on "
                             "change</reference> enabled, the current settings are saved into the previous bank "
                             "and the settings of the new one are loaded. Drag a bank to another row to move it "
                             "there; the moved bank becomes the selected one, and nothing is saved or loaded. The "
                             "selected bank is also the value of the module's Bank "
                             "parameter, so you can switch banks by automation or by a multiparameter."));
    SetOverlayControl(m_list);
    m_list->SelectionChangedEvent.AddHandler(this, [this](ZeControlEventArgs&) { SelectBank(m_list->GetSelection()); });
    // A row dragged elsewhere takes its bank along; the moved bank is the current one.
    m_list->ItemMovedEvent.AddHandler(this, [this](ZeControlEventArgs& moved)
                                      { MoveBank(moved.code, moved.point.x, m_list->GetSelection()); });
    // The selected bank can also change from outside the panel, by automation for instance, so the
    // parameter's change event redraws the list and the name field.
    module.BankParameter.OnChange.AddHandler(this, [this](ZeParameterEventArgs&) { Refresh(); });

    // The switch is bound to the address of saveLoadOnChange, the same member SelectBank reads, so
    // a click takes effect at the next bank change without a handler here.
    auto* saveLoad =
        new ZeCaptionButton(BankText("LoadSaveOnChange"), ZeContentPtr(BankText("Save & load on change"), 0), false,
                            ZeBoolBinding::Outside(&saveLoadOnChange));
    saveLoad->switchable = true;
    saveLoad->SetHelp(BankText("<name>Save & load on change</name> makes the engine save current settings into the "
                               "selected bank and then load new the bank settings whenever you change the selected "
                               "bank. So each bank simply keeps the settings you left it with. When disabled, "
                               "changing the selected bank changes nothing by itself: use the <reference>Save"
                               "</reference> and <reference>Load</reference> buttons to store the current settings "
                               "into the selected bank or to bring its settings back."));
    AddCaptionButton(saveLoad);

    struct ButtonSpec
    {
        const char* caption;
        int32_t icon;
        const char* help;
    };
    // The position in this table is the button's identity: RunButton receives the index and picks
    // the action by it. Reordering or inserting an entry means changing the switch there as well.
    static constexpr ButtonSpec kButtons[] = {
        {"Insert", 0,
         "<name>Insert</name> button inserts an empty bank before the currently selected bank. This also increases the "
         "number of banks of course."},
        {"Delete", 0, "<name>Delete</name> button deletes the selected bank."},
        {"Save", 0, "<name>Save</name> button saves the current settings into the selected bank."},
        {"Load", 0, "<name>Load</name> button loads the settings of the selected bank."},
        {"Copy bank", kZeIconClipboardCopy,
         "<name><img icon=clipboardcopy> Copy bank</name> button copies selected bank into the system clipboard."},
        {"Paste bank", kZeIconClipboardPaste,
         "<name><img icon=clipboardpaste> Paste bank</name> button loads the selected bank from the system clipboard."},
        {"Copy bank names", 0,
         "<name>Copy bank names</name> button copies all the bank names into the system clipboard. It can be used to "
         "transfer the bank names into a multiparameter for example."},
        {"Paste bank names", 0,
         "<name>Paste bank names</name> button loads the names of all banks from the system clipboard. It can be used "
         "to transfer the bank names from a multiparameter or from a text editor for example. The format is simple - "
         "each bank name is on a separate line."},
    };
    auto* row = new ZeSideLayout(this, 2);
    for (int32_t i = 0; i < kButtonCount; ++i)
    {
        // An icon of 0 stands for no icon and gives a plain text caption.
        const ZeContentPtr content = kButtons[i].icon != 0
                                         ? ZeContentPtr_LiteralIcon(kButtons[i].caption, kButtons[i].icon, 1, 0)
                                         : ZeContentPtr(BankText(kButtons[i].caption), 0);
        auto* button = new ZeButton(this, BankText(kButtons[i].caption), content);
        button->SetHelp(BankText(kButtons[i].help));
        // The index is captured by value because the handler runs long after the loop variable is
        // gone.
        button->ClickEvent.AddHandler(this, [this, i](ZeControlEventArgs&) { RunButton(i); });
        row->AddControl(button);
    }
    m_name = ZeAddRow(this, "Bank name", new ZeEdit(this, BankText("BankName"), ZeString(), false));
    m_name->SetHelp(BankText("<name>Bank name</name> defines the name of the currently selected bank."));
    // The rows show the names: a typed name shows at once.
    m_name->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { Refresh(); });
    // Comes last because Refresh uses the list, its rows and the name field, which must all exist
    // by then.
    Refresh();
}

ZeModuleBanksEditor::~ZeModuleBanksEditor() = default;

// The case numbers follow the order of kButtons: 0 is "Insert", 6 is "Copy bank names", and the
// default branch serves 7, "Paste bank names".
void ZeModuleBanksEditor::RunButton(int32_t index)
{
    switch (index)
    {
    case 0: InsertBank(); break;
    case 1: DeleteBank(); break;
    case 2: SaveBank(); break;
    case 3: LoadBank(); break;
    case 4: CopyBank(); break;
    case 5: PasteBank(); break;
    case 6: CopyBankNames(); break;
    default: PasteBankNames(); break;
    }
}

void ZeModuleBanksEditor::SetBankCount(int32_t count)
{
    // The count stays within 1 to 128: a request for 0 gives 1 and one for 500 gives 128.
    // UpdateBankCount follows so that it works from the new count.
    m_module->BankCount = std::clamp(count, 1, 128);
    m_module->UpdateBankCount(false);
    Refresh();
}

// Makes bank n current, clamping it first: with 4 banks a request for 9 selects bank 3. Choosing
// the bank that is already current neither saves nor loads, but still refreshes the controls.
void ZeModuleBanksEditor::SelectBank(int32_t n)
{
    ZeAudioPluginModular::Module& module = *m_module;
    module.UpdateBankCount(false);
    // Counts of 0 and 1 both give a top of 0, which keeps the upper bound of the clamp from
    // falling below its lower one.
    const int32_t top = module.BankCount >= 2 ? module.BankCount - 1 : 0;
    n = std::clamp(n, 0, top);
    if (n != module.CurrentBank)
    {
        if (saveLoadOnChange)
        {
            // The bank left keeps what the plug-in holds; the chosen one is loaded.
            module.SaveCurrentBank();
            // Must come after the save, which has to reach the bank being left, and before the
            // load, which has to read the chosen one. Setting it ahead of the parameter also lets
            // a Refresh triggered by the parameter show the new bank.
            module.CurrentBank = n;
            module.BankParameter.SetValue(n);
            module.LoadCurrentBank();
        }
        else
        {
            // The bank becomes current without a load; the host still hears of the change.
            module.BankParameter.SetValue(n);
            module.SyncBankFromParameter();
        }
    }
    Refresh();
}

// Moves one bank to another position; indices out of range or equal leave the order alone, yet the
// selection is still applied.
void ZeModuleBanksEditor::MoveBank(int32_t from, int32_t to, int32_t selection)
{
    std::vector<std::unique_ptr<ZeAudioPluginModular::Module::Bank>>& banks = m_module->Banks;
    const int32_t held = static_cast<int32_t>(banks.size());
    if (from >= 0 && from < held && to >= 0 && to < held && from != to)
    {
        std::unique_ptr<ZeAudioPluginModular::Module::Bank> bank = std::move(banks[static_cast<size_t>(from)]);
        // Erasing before inserting makes "to" the bank's final index. With A B C D, from 0 and to
        // 2, the erase leaves B C D and the insert gives B C A D. When "to" is the last index the
        // insert lands at the end, which is still valid.
        banks.erase(banks.begin() + from);
        banks.insert(banks.begin() + to, std::move(bank));
    }
    KeepMovedBankCurrent(selection);
}

// The bank at n becomes current through the parameter alone. SelectBank would not do here: with
// saving on change enabled it would write the current settings into a bank that merely changed its
// position.
void ZeModuleBanksEditor::KeepMovedBankCurrent(int32_t n)
{
    ZeAudioPluginModular::Module& module = *m_module;
    module.UpdateBankCount(false);
    const int32_t top = module.BankCount >= 2 ? module.BankCount - 1 : 0;
    module.BankParameter.SetValue(std::clamp(n, 0, top));
    module.SyncBankFromParameter();
    Refresh();
}

void ZeModuleBanksEditor::InsertBank()
{
    ZeAudioPluginModular::Module& module = *m_module;
    module.UpdateBankCount(false);
    if (module.BankCount >= 128)
        ShowBankError(this, BankText("There are too many banks."));
    else
    {
        // The new bank takes the current index and CurrentBank stays as it is, so the empty bank
        // becomes the current one and the former one moves up. With 5 banks and bank 2 current,
        // the new bank is 2, the old one 3 and the count 6. Nothing is loaded, so the plug-in
        // keeps its settings.
        const int32_t at = std::max(0, std::min(module.CurrentBank, static_cast<int32_t>(module.Banks.size())));
        module.Banks.insert(module.Banks.begin() + at, std::make_unique<ZeAudioPluginModular::Module::Bank>());
        ++module.BankCount;
        module.UpdateBankCount(false);
    }
    Refresh();
}

void ZeModuleBanksEditor::DeleteBank()
{
    ZeAudioPluginModular::Module& module = *m_module;
    module.UpdateBankCount(false);
    // At least one bank has to remain, so a count of 1 is refused before the index is looked at.
    if (module.BankCount < 2)
        ShowBankError(this, BankText("There are no banks left to delete."));
    else if (module.CurrentBank < 0 || module.CurrentBank >= static_cast<int32_t>(module.Banks.size()))
        ShowBankError(this, BankText("Index out of range."));
    else
    {
        // Destroys the bank with its stored settings, and the banks behind it move down by one.
        // With 4 banks and bank 1 current, the former bank 2 is now bank 1, and its settings are
        // loaded below.
        module.Banks.erase(module.Banks.begin() + module.CurrentBank);
        --module.BankCount;
        module.UpdateBankCount(false);
        try
        {
            module.LoadCurrentBank();
        }
        catch (const ZeException& failure)
        {
            // The bank stays deleted even when loading its successor fails; just the message is
            // shown.
            ShowBankError(this, failure.GetMessage());
        }
    }
    Refresh();
}

void ZeModuleBanksEditor::SaveBank()
{
    m_module->SaveCurrentBank();
    Refresh();
}

void ZeModuleBanksEditor::LoadBank()
{
    try
    {
        m_module->LoadCurrentBank();
    }
    catch (const ZeException& failure)
    {
        ShowBankError(this, failure.GetMessage());
    }
    Refresh();
}

void ZeModuleBanksEditor::CopyBank()
{
    // Brings the module in line with the highlighted row first, so the bank copied is the one the
    // user sees selected. If that changes the bank while saving on change is enabled, the usual
    // save and load take place.
    SelectBank(m_list->GetSelection());
    try
    {
        CopyBankToClipboard(*m_module);
    }
    catch (const ZeException& failure)
    {
        ShowBankError(this, failure.GetMessage());
    }
}

void ZeModuleBanksEditor::PasteBank()
{
    try
    {
        PasteBankFromClipboard(*m_module);
        // The paste replaces just the stored settings, so they are loaded at once. Otherwise the
        // plug-in would still hold the old ones, and the next bank change with saving enabled
        // would write those over the pasted bank. A failed read skips this step.
        m_module->LoadCurrentBank();
    }
    catch (const ZeException& failure)
    {
        ShowBankError(this, failure.GetMessage());
    }
    SelectBank(m_list->GetSelection());
}

void ZeModuleBanksEditor::CopyBankNames()
{
    ZeString text;
    // Takes the smaller of the two counts, so a bank list shorter than BankCount is not read past
    // its end.
    const int32_t count = std::min(m_module->BankCount, static_cast<int32_t>(m_module->Banks.size()));
    for (int32_t i = 0; i < count; ++i)
    {
        text.Append(m_module->Banks[static_cast<size_t>(i)]->name);
        // The newline follows the last name too: banks A, B and C give three terminated lines.
        text.AppendChar(u'\n');
    }
    try
    {
        ZeClipboard::SetText(text);
    }
    catch (const ZeException& failure)
    {
        ShowBankError(this, failure.GetMessage());
    }
}

void ZeModuleBanksEditor::PasteBankNames()
{
    ZeArray<ZeString> lines;
    ZeClipboard::GetText().SplitByChar(u'\n', lines);
    m_module->UpdateBankCount(false);
    // Surplus lines are ignored and banks without a line keep their names: 5 lines for 3 banks set
    // 3 names, while 2 lines leave the third bank as it was.
    const int32_t count = std::min(lines.Count(), m_module->BankCount);
    for (int32_t i = 0; i < count; ++i)
    {
        ZeString name = lines[i];
        name.Trim();
        m_module->Banks[static_cast<size_t>(i)]->name = name;
    }
    Refresh();
}

// Rebuilds the rows from the module and points the name field at the selected bank. It has to run
// after banks are added, removed or reordered, since both would otherwise show the former state.
void ZeModuleBanksEditor::Refresh()
{
    m_rows->Clear();
    for (int32_t i = 0; i < m_module->BankCount && i < static_cast<int32_t>(m_module->Banks.size()); ++i)
        m_rows->Add(new ZeListBoxItem(m_module->GetBankText(i)));
    m_list->SelectIndex(m_module->CurrentBank, false);
    // The name field edits the selected bank's name in place (its own text without banks).
    const int32_t banks = static_cast<int32_t>(m_module->Banks.size());
    // The parameter holds a floating-point value, so it is rounded to the nearest index and then
    // limited: with 4 banks 2.0 gives 2 and 7.0 gives 3. Without banks the result is 0, which the
    // next line does not use as an index.
    const int32_t selected =
        std::max(0, std::min(banks - 1, static_cast<int32_t>(std::lrint(m_module->BankParameter.GetValue()))));
    // The field edits through this pointer, so typing changes the bank's name with no separate
    // store step. The pointer is valid as long as that bank lives, which is why a deletion must be
    // followed by a Refresh.
    m_name->text = banks > 0 ? &m_module->Banks[static_cast<size_t>(selected)]->name : &m_name->ownText;
    // Cursor, line layout and selection still belong to the text shown before, so they are brought
    // up to date after the pointer has changed.
    m_name->SetCursor(m_name->GetCursor());
    m_name->UpdateLines();
    m_name->ClearSelection();
    ActualiseControls(children);
    Invalidate();
}

// [SECTION] a module's banks on the clipboard ------------------------------------------------------------------

void ZeModuleBanksEditor::CopyBankToClipboard(const ZeAudioPluginModular::Module& module)
{
    const int32_t bank = std::clamp(module.CurrentBank, 0, static_cast<int32_t>(module.Banks.size()) - 1);
    if (bank >= 0)
        ZeClipboard::SetXML(module.Banks[static_cast<size_t>(bank)]->element, true);
}

void ZeModuleBanksEditor::PasteBankFromClipboard(ZeAudioPluginModular::Module& module)
{
    // Read first: a clipboard that holds no element throws before the bank changes.
    ZeXMLElement pasted{ZeString("Bank")};
    ZeClipboard::GetXML(pasted);
    module.UpdateBankCount(false);
    ZeXMLElement& element = module.Banks[static_cast<size_t>(module.CurrentBank)]->element;
    element.Assign(pasted);
    // The pasted root may carry another name; the stored element is called "Bank" whatever the
    // clipboard held. The bank's own name field is not touched here.
    element.SetName(ZeString("Bank"));
}
