// ZeMultibandSettingsPanel: the multiband plug-in's settings window, with the panel that chooses
// which multiband gains the global dry/wet blends.
#pragma once

#include "plugin/editors/settings/ZePluginSettingsWindow.h"

class ZeAudioPluginMB;

/// The framework's settings window of the plug-in plus the captioned panel "Dry/Wet affects..."
/// (in the left column) with four check boxes bound straight to the plug-in's switches
/// DryWetAffectsInputGain, DryWetAffectsInputPan, MBDryWetAffectsInputGain and
/// MBDryWetAffectsOutputGain; the processing reads them at its next block. The plug-in is not
/// owned and must outlive the window. GUI thread.
class ZeMultibandSettingsPanel final : public ZePluginSettingsWindow
{
public:
    ZeMultibandSettingsPanel(ZeControl* parent, ZeAudioPluginMB* plugin);

    ZePanel* GetDryWetPanel() const noexcept { return m_dryWet; }

private:
    ZePanel* m_dryWet = nullptr;
};
