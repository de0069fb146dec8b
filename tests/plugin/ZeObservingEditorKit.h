// ZeObservingEditorKit: the modulation editors' kit for a test's scope, which reports the MIDI
// settings windows, the parameter menu's modulation actions and the parts' window and control
// requests that the plug-in editor asks of it.
#pragma once

#include "modulation/editors/ZeModulationEditorKit.h"

#include <functional>

/// Installed while it lives (the kit installed before it comes back after it). Each observer that
/// is set takes the request in place of the kit, which then does not carry it out; the requests
/// with no observer go to the modulation editors' kit. GUI thread.
class ZeObservingEditorKit final : public ZeModulationEditorKit
{
public:
    ZeObservingEditorKit()
        : m_previous(ZeEditorKit::GetInstalled())
    {
        ZeEditorKit::Install(this);
    }
    ~ZeObservingEditorKit() override { ZeEditorKit::Install(m_previous); }
    ZeObservingEditorKit(const ZeObservingEditorKit&) = delete;
    ZeObservingEditorKit& operator=(const ZeObservingEditorKit&) = delete;

    std::function<void(ZeAudioPlugin& plugin, int32_t controller)> showMIDISettings;
    std::function<void(ZeAudioPlugin& plugin, ModulationAction action, int32_t index, int32_t item, int32_t link)>
        modulationMenuAction;
    std::function<void(ZePluginPart& part)> actualiseEditorControls;
    std::function<void(ZePluginPart& part)> closeEditorWindows;
    std::function<void(ZePluginPart& part)> destroyEditorControls;

    void ShowMIDISettings(ZeAudioPlugin& plugin, int32_t controller, bool learn, bool toggle) const override
    {
        if (showMIDISettings)
            showMIDISettings(plugin, controller);
        else
            ZeModulationEditorKit::ShowMIDISettings(plugin, controller, learn, toggle);
    }
    void OnModulationMenuAction(ZeAudioPlugin& plugin, ModulationAction action, int32_t index, int32_t item,
                                int32_t link) const override
    {
        if (modulationMenuAction)
            modulationMenuAction(plugin, action, index, item, link);
        else
            ZeModulationEditorKit::OnModulationMenuAction(plugin, action, index, item, link);
    }
    void ActualiseEditorControls(ZePluginPart& part) const override
    {
        if (actualiseEditorControls)
            actualiseEditorControls(part);
        else
            ZeModulationEditorKit::ActualiseEditorControls(part);
    }
    void CloseEditorWindows(ZePluginPart& part) const override
    {
        if (closeEditorWindows)
            closeEditorWindows(part);
        else
            ZeModulationEditorKit::CloseEditorWindows(part);
    }
    void DestroyEditorControls(ZePluginPart& part) const override
    {
        if (destroyEditorControls)
            destroyEditorControls(part);
        else
            ZeModulationEditorKit::DestroyEditorControls(part);
    }

private:
    const ZeEditorKit* m_previous;
};
