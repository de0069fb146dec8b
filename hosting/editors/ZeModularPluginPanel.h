// ZeModularPluginPanel: the panel that shows one module's plug-in editor in the modular plug-in's
// designer or as one of its external editor windows.
#pragma once

#include "hosting/ZeAudioPluginModular.h"
#include "hosting/editors/ZePluginPanel.h"

#include <memory>

class ZeModularBanksWindow;

/// A plug-in panel that knows the modular plug-in whose module it shows, with the module's
/// "Banks" caption button and the banks window it opens (owned; one at a time). GUI thread.
class ZeModularPluginPanel : public ZePluginPanel
{
public:
    /// In caption mode (the designer's panel) the caption carries the shown plug-in's buttons.
    ZeModularPluginPanel(ZeAudioPluginModular& owner, ZeControl* parent, const ZeString& id, bool captionMode = false);
    ~ZeModularPluginPanel() override;

    ZeAudioPluginModular& GetOwner() const noexcept { return *m_owner; }
    /// The module shown; null when the panel shows none.
    ZeAudioPluginModular::Module* GetModule() const noexcept { return m_module; }
    void SetModule(ZeAudioPluginModular::Module* module) noexcept { m_module = module; }
    /// The caption button "Banks", added once per plug-in shown.
    void AddBanksButton();
    /// Opens the banks window of the module shown (closing one still open first); nothing
    /// without a module.
    ZeModularBanksWindow* OpenBanksWindow();
    /// Closes and deletes the banks window, if one is open.
    void CloseBanksWindow() noexcept;
    ZeModularBanksWindow* GetBanksWindow() const noexcept { return m_banksWindow.get(); }

private:
    ZeAudioPluginModular* m_owner;
    ZeAudioPluginModular::Module* m_module = nullptr;
    std::unique_ptr<ZeModularBanksWindow> m_banksWindow;
};
