// ZeModuleBanksEditor: the bank actions of a modular module and the rows of its bank list.
#include "hosting/editors/ZeModuleBanksEditor.h"

#include "controls/ZeButton.h"
#include "controls/lists/ZeListControl.h"
#include "controls/lists/ZeListModel.h"
#include "core/ZeException.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeClipboard.h"

#include <algorithm>
#include <memory>

namespace
{
ZeString BankText(const char* text)
{
    return ZeString::FromUTF8(text);
}

void ShowBankError(ZeControl* owner, const ZeString& text)
{
    ShowErrorBox(owner, ZeContentPtr(text, 24), ZeString());
}
} // namespace

ZeModuleBanksEditor::ZeModuleBanksEditor(ZeControl* parent, ZeAudioPluginModular::Module& module)
    : ZePanel(parent, BankText("Banks"), true)
    , m_module(&module)
{
    SetCaption(BankText("Banks"), 2);
    m_list = new ZeListControl(this, BankText("Banks"));
    m_rows = new ZeListBoxModel(true);
    m_list->SetModel(m_rows, true);
    SetOverlayControl(m_list);
    m_list->SelectionChangedEvent.AddHandler(this, [this](ZeControlEventArgs&) { SelectBank(m_list->GetSelection()); });
    auto* row = new ZeSideLayout(this, 2);
    static constexpr const char* kButtons[] = {"Insert", "Delete",          "Save",
                                               "Load",   "Copy bank names", "Paste bank names"};
    for (int32_t i = 0; i < 6; ++i)
    {
        auto* button = new ZeButton(this, BankText(kButtons[i]), ZeContentPtr(BankText(kButtons[i]), 0));
        button->ClickEvent.AddHandler(this, [this, i](ZeControlEventArgs&) { RunButton(i); });
        row->AddControl(button);
    }
    Refresh();
}

ZeModuleBanksEditor::~ZeModuleBanksEditor() = default;

void ZeModuleBanksEditor::RunButton(int32_t index)
{
    switch (index)
    {
    case 0: InsertBank(); break;
    case 1: DeleteBank(); break;
    case 2: SaveBank(); break;
    case 3: LoadBank(); break;
    case 4: CopyBankNames(); break;
    default: PasteBankNames(); break;
    }
}

void ZeModuleBanksEditor::SetBankCount(int32_t count)
{
    m_module->BankCount = std::clamp(count, 1, 128);
    m_module->UpdateBankCount(false);
    Refresh();
}

void ZeModuleBanksEditor::SelectBank(int32_t n)
{
    ZeAudioPluginModular::Module& module = *m_module;
    module.UpdateBankCount(false);
    const int32_t top = module.BankCount >= 2 ? module.BankCount - 1 : 0;
    n = std::clamp(n, 0, top);
    if (n != module.CurrentBank)
    {
        if (saveLoadOnChange)
        {
            // The bank left keeps what the plug-in holds; the chosen one is loaded.
            module.SaveCurrentBank();
            module.CurrentBank = n;
            module.BankParameter.SetValue(n);
            module.LoadCurrentBank();
        }
        else
        {
            module.CurrentBank = n;
            module.BankParameter.SetValue(n);
        }
    }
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
    if (module.BankCount < 2)
        ShowBankError(this, BankText("There are no banks left to delete."));
    else if (module.CurrentBank < 0 || module.CurrentBank >= static_cast<int32_t>(module.Banks.size()))
        ShowBankError(this, BankText("Index out of range."));
    else
    {
        module.Banks.erase(module.Banks.begin() + module.CurrentBank);
        --module.BankCount;
        module.UpdateBankCount(false);
        try
        {
            module.LoadCurrentBank();
        }
        catch (const ZeException& failure)
        {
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
    m_module->CopyBankToClipboard();
}

void ZeModuleBanksEditor::PasteBank()
{
    try
    {
        m_module->PasteBankFromClipboard();
        m_module->LoadCurrentBank();
    }
    catch (const ZeException& failure)
    {
        ShowBankError(this, failure.GetMessage());
    }
    Refresh();
}

void ZeModuleBanksEditor::CopyBankNames()
{
    ZeString text;
    const int32_t count = std::min(m_module->BankCount, static_cast<int32_t>(m_module->Banks.size()));
    for (int32_t i = 0; i < count; ++i)
    {
        text.Append(m_module->Banks[static_cast<size_t>(i)]->name);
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
    const int32_t count = std::min(lines.Count(), m_module->BankCount);
    for (int32_t i = 0; i < count; ++i)
    {
        ZeString name = lines[i];
        name.Trim();
        m_module->Banks[static_cast<size_t>(i)]->name = name;
    }
    Refresh();
}

void ZeModuleBanksEditor::Refresh()
{
    m_rows->Clear();
    for (int32_t i = 0; i < m_module->BankCount && i < static_cast<int32_t>(m_module->Banks.size()); ++i)
        m_rows->Add(new ZeListBoxItem(m_module->GetBankText(i)));
    m_list->SelectIndex(m_module->CurrentBank, false);
    Invalidate();
}
