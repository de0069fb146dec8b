// ZeModularPluginPanel: the panel that shows one module's plug-in editor, in the designer or as an
// external editor window of the modular plug-in.
#pragma once

#include "controls/panels/ZePanel.h"

class ZeAudioPlugin;
class ZeAudioPluginModular;

/// Shows the editor of the plug-in its module hosts (embedded in the panel) or nothing. As an
/// external editor window it is a top-level window captioned with the module's name, listed by the
/// modular plug-in, which deletes it once it has been closed and emptied. The module and its plug-in
/// are borrowed: the modular plug-in empties the panel before it deletes a module it shows.
/// GUI thread.
class ZeModularPluginPanel : public ZePanel
{
public:
    ZeModularPluginPanel(ZeAudioPluginModular& owner, ZeControl* parent, const ZeString& id);
    ~ZeModularPluginPanel() override;

    /// Shows the plug-in's editor in the panel (null: nothing), removing the one shown before.
    void ShowPlugin(ZeAudioPlugin* plugin);

    ZeAudioPluginModular& GetOwner() const noexcept { return *m_owner; }
    /// The hosted plug-in shown; null when the panel is empty.
    ZeAudioPlugin* GetPlugin() const noexcept { return m_plugin; }

private:
    ZeAudioPluginModular* m_owner;
    ZeAudioPlugin* m_plugin = nullptr;
};
