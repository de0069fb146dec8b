// ZePluginEditorKit: the plug-in editor library's editor kit, and the editor-side pieces that the
// editor libraries above it make for the plug-in editor.
#pragma once

#include "core/ZeForward.h"
#include "plugin/core/ZeEditorKit.h"

#include <cstdint>

class ZeControl;
class ZeXMLElement;

/// The editor kit of a program that links the plug-in editor: every plug-in gets the plug-in editor
/// (ZeAudioPluginEditor). The editor libraries above derive from it (ZeModulationEditorKit,
/// ZeHostingEditorKit): they make the editors of their own kinds and the pieces below, which the
/// plug-in editor asks for through Get() and which do nothing here. A program installs one object
/// of the highest kit class it links, once, at start (ZeEditorKit::Install). GUI thread.
class ZePluginEditorKit : public ZeEditorKit
{
public:
    std::unique_ptr<ZeAudioPluginEditorInterface> MakeEditor(ZeAudioPlugin& plugin) const override;

    /// The installed kit as the editors see it: a plug-in editor kit with none of the pieces above
    /// it when the program installed no kit or one that is no plug-in editor kit.
    static const ZePluginEditorKit& Get() noexcept;

    // ---- the parameters' controls ----

    // ---- the modulation editors' pieces ----

    // ---- the hosting, custom GUI and developer tool pieces ----
    // The custom GUI's (ZeCustomGUIKit): the devices' custom GUIs on the Easy screen, the custom
    // plug-in window and the designer. None here.

    /// Whether a device whose side settings carry a "GUI" element shows its custom GUI on the Easy
    /// screen; without, devices show the standard Easy screen alone.
    virtual bool ShowsDeviceCustomGUIs() const { return false; }
    /// Loads the images of the device's custom GUI data folder (the "GUI" element's "datafolder" and
    /// "cache"). Throws ZeException.
    virtual void LoadDeviceCustomGUIImages(ZeAudioPlugin& /*plugin*/, ZeXMLElement& /*gui*/) const {}
    /// One page of the device's custom GUI: a control named name in parent (owned by parent), loaded
    /// from the "GUI" element or one of its "tab" elements; a failing load is shown in an error box
    /// and the page stays as far as it was loaded. Null here.
    virtual ZeControl* MakeDeviceCustomGUIPage(ZeAudioPlugin& /*plugin*/, ZeControl& /*parent*/, ZeXMLElement& /*page*/,
                                               const ZeString& /*name*/) const
    {
        return nullptr;
    }
    /// Closes, forgets and deletes the plug-in's custom plug-in window when one is open (the last
    /// step of ClearEasyScreen). The window may be running the action that asked: it is forgotten at
    /// once and closed after that action.
    virtual void CloseCustomPluginWindow(ZeAudioPlugin& /*plugin*/) const {}
    /// The custom plug-in data folder question, then the custom plug-in window on the folder chosen.
    virtual void SelectCustomDataPath(ZeAudioPlugin& /*plugin*/) const {}
    /// The plug-in's custom GUI designer window: made on first use (its owner the editor window)
    /// and shown, a shown one brought forward; with toggle hidden while it is shown.
    virtual void ShowCustomGUIDesigner(ZeAudioPlugin& /*plugin*/, bool /*toggle*/) const {}

    // The developer tools' (ZeDeveloperToolsKit): the developer "Test" window's runs, the AGC Set
    // button's bulk mode, the offline tools and the parameter matcher. None here.

    /// The run of the developer "Test" window's button with that caption (also the multiparameter
    /// menu's "Fix assignables").
    virtual void RunDeveloperTool(ZeAudioPlugin& /*plugin*/, const ZeString& /*tool*/) const {}
    /// The AGC Set button's click, before the plug-in's OnAutoGainSet: true when a tool took it.
    virtual bool RunAutoGainSetTool(ZeAudioPlugin& /*plugin*/) const { return false; }
    /// Whether the editor has the offline tools: the compact editor's caption tools "WAV", "WAV+"
    /// and "IR", the toolbar's file tools and the settings window's "CPU benchmark".
    virtual bool HasOfflineTools() const { return false; }
    /// The settings window's "CPU benchmark" button.
    virtual void RunBenchmark(ZeAudioPlugin& /*plugin*/) const {}
    /// The compact editor's caption tool 0 "WAV", 1 "WAV+" or 2 "IR": asks for its files, then runs
    /// the editor's OnProcessAudioFiles, OnAnalyseAndProcessAudioFiles or OnGenerateImpulseResponse.
    virtual void RunRenderTool(ZeAudioPlugin& /*plugin*/, int32_t /*tool*/) const {}
    /// The batch processor behind the file tools (files, write, analyse); answers the result text.
    virtual ZeString ProcessAudioFiles(ZeAudioPlugin& plugin, const ZeArray<ZeString>& files, bool write,
                                       bool analyse) const;
    /// The impulse-response generator behind the "IR" tool (the file to write).
    virtual void GenerateImpulseResponse(ZeAudioPlugin& /*plugin*/, const ZeString& /*path*/) const {}
    /// The parameter matcher window of the machine-learning button.
    virtual void OpenParameterMatcher(ZeAudioPlugin& /*plugin*/) const {}
    /// Closes and destroys the plug-in's parameter matcher window when one is open (its search stops
    /// first). The multiparameter editors' closing calls it, since the matcher drives the
    /// multiparameters' targets.
    virtual void CloseParameterMatcher(ZeAudioPlugin& /*plugin*/) const {}

    // ---- the plug-in editor's own menus and windows ----
};
