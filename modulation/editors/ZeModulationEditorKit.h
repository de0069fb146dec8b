// ZeModulationEditorKit: the modulation editors' kit, which makes the editor side of a plug-in's
// modulation parts for the plug-in editor.
#pragma once

#include "plugin/editors/window/ZePluginEditorKit.h"

/// The editor kit of a program that links the modulation editors: the plug-in editor for every
/// plug-in (the modulation library has no plug-in kind of its own), and for the plug-in's
/// modulation parts (the modulator bank, the multiparameters, the MIDI controllers, the
/// arpeggiator, the parameter lock) their controls in the editor and their windows, the Easy
/// screen, the modulation sources' settings panels, the parameter menu's modulation actions and the
/// MIDI settings window. Installing it (ZeEditorKit::Install) installs
/// the modulation library's part maker too (ZeModulationPartMaker), so that a plug-in's parts are
/// made; a program installs one object of it (or of a kit derived from it, as ZeHostingEditorKit)
/// once at start. Stateless: the windows it opens are found by their plug-in or part. GUI thread.
class ZeModulationEditorKit : public ZePluginEditorKit
{
public:
    // ---- the modulation editors' pieces ----
    void CreateEditorControls(ZePluginPart& part, ZeControl* panel, int32_t columns) const override;
    void ActualiseEditorControls(ZePluginPart& part) const override;
    void ActualisePartWindows(ZePluginPart& part) const override;
    void CloseItemEditors(ZePluginPart& part) const override;
    void ResetItemEditors(ZePluginPart& part) const override;
    void CloseEditorWindows(ZePluginPart& part) const override;
    void DestroyEditorControls(ZePluginPart& part) const override;
    bool IsEditorWindowOpen(const ZePluginPart& part) const override;
    void ReopenEditorWindow(ZePluginPart& part) const override;
    void OpenSettingsWindow(ZePluginPart& part) const override;
    void ToggleParameterLock(ZePluginPart& part, const ZeString& id) const override;
    /// The first modulator's window, the first multiparameter's settings window (one without links
    /// first linked over its full range to the first host parameter that is not a
    /// multiparameter's own, taking that parameter's value as its own), the arpeggiator's window,
    /// the lock's window (ZeParamLockEditor::OpenDocumentedEditor) or the MIDI settings on the
    /// first row, each in place of one open; null for an empty bank or list.
    ZeControl* CreateDocumentedEditor(ZePluginPart& part) const override;
    void OnItemLearned(ZePluginPart& part, int32_t item) const override;

    bool BuildEasyScreen(ZeAudioPlugin& plugin, ZeControl& panel) const override;
    ZeControl* CreateSettingsPanel(ZeModulationSource& source, ZeControl* parent) const override;
    /// The multiparameters' actions (ZeMultiParameterMenu), then the modulators' (ZeLFOEditor).
    void OnModulationMenuAction(ZeAudioPlugin& plugin, ModulationAction action, int32_t index, int32_t item,
                                int32_t link) const override;
    void ShowMIDISettings(ZeAudioPlugin& plugin, int32_t controller, bool learn, bool toggle) const override;
    void CloseMIDISettings(ZeAudioPlugin& plugin) const override;
    ZeControl* CreateArpButton(ZeAudioPlugin& plugin, ZeControl* parent, bool withRandomize) const override;
    ZeControl* CreateParamLockButton(ZeAudioPlugin& plugin, ZeControl* parent) const override;
    void ActualiseParamLockButton(ZeAudioPlugin& plugin) const override;

protected:
    /// The plug-in editor kit's installation, then the modulation library's part maker
    /// (ZeAudioPlugin::SetPartMaker).
    void OnInstall() const noexcept override;
};
