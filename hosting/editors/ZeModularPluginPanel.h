// ZeModularPluginPanel: the panel that shows one module's plug-in editor in the modular plug-in's
// designer or as one of its external editor windows.
#pragma once

#include "hosting/editors/ZePluginPanel.h"

class ZeAudioPluginModular;

/// A plug-in panel that knows the modular plug-in whose module it shows. GUI thread.
class ZeModularPluginPanel : public ZePluginPanel
{
public:
    ZeModularPluginPanel(ZeAudioPluginModular& owner, ZeControl* parent, const ZeString& id);

    ZeAudioPluginModular& GetOwner() const noexcept { return *m_owner; }

private:
    ZeAudioPluginModular* m_owner;
};
