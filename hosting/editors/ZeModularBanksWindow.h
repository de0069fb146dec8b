// ZeModularBanksWindow: the window that edits the banks of one module of the modular plug-in.
#pragma once

#include "gui/ZeControl.h"
#include "hosting/ZeAudioPluginModular.h"

class ZeModuleBanksEditor;
class ZeValueButton;

/// A top-level window owned by the plug-in's editor window, captioned "Banks - " and the module's
/// name: "Number of banks" (1 shows "Off"), the bank list with its buttons and name field
/// (ZeModuleBanksEditor, with "Save & load on change" on while the window lives), and a bottom
/// panel with the multiparameters to update after a bank load and the level they live at. It holds
/// no bank data of its own. The module is borrowed: whoever shows the module closes the window
/// before the module goes (ZeAudioPluginModular::ShowModule). GUI thread.
class ZeModularBanksWindow : public ZeControl
{
public:
    ZeModularBanksWindow(ZeAudioPluginModular& owner, ZeAudioPluginModular::Module& module);
    ~ZeModularBanksWindow() override;

    /// The list's selection and the name field from the module, and every control re-read.
    void Refresh();

    ZeAudioPluginModular::Module& GetModule() const noexcept { return *m_module; }
    ZeModuleBanksEditor& GetBanks() const noexcept { return *m_banks; }
    ZeValueButton* GetBankCountButton() const noexcept { return m_count; }

private:
    ZeAudioPluginModular::Module* m_module;
    ZeModuleBanksEditor* m_banks = nullptr;
    ZeValueButton* m_count = nullptr;
};
