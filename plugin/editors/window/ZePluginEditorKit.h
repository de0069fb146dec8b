// ZePluginEditorKit: the plug-in editor library's editor kit, and the editor-side pieces that the
// editor libraries above it make for the plug-in editor.
#pragma once

#include "core/ZeForward.h"
#include "plugin/core/ZeEditorKit.h"

#include <cstdint>

class ZeControl;
class ZeModulationSource;
class ZePluginPart;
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
    /// What the parameter menu's multiparameter and modulator entries ask for: a settings window
    /// (of item, showing link; -1: none in particular), the multiparameter manager at item, or the
    /// assignment of host parameter #index to item.
    enum class ModulationAction : int32_t
    {
        MultiParameterSettings,
        MultiParameterManager,
        ModulatorSettings,
        AssignMultiParameter,
        AssignModulator,
    };

    // The parts' controls in the editor and their windows (a part of the plug-in whose class lives
    // in the modulation library: the modulators, the multiparameters, the MIDI controllers, the
    // arpeggiator, the parameter lock). Each does nothing here for every part.
    /// Fills the editor's panel for the part (the modulator buttons, the multiparameter rows),
    /// columns items a row; the panel owns the controls.
    virtual void CreateEditorControls(ZePluginPart& /*part*/, ZeControl* /*panel*/, int32_t /*columns*/) const {}
    /// The controls made for the part (its rows and buttons, and where the part has them the Easy
    /// screen's and a custom GUI's) show the part's state again.
    virtual void ActualiseEditorControls(ZePluginPart& /*part*/) const {}
    /// The part's own windows show what changed in its items or in the part (the multiparameter
    /// manager, the arpeggiator's window).
    virtual void ActualisePartWindows(ZePluginPart& /*part*/) const {}
    /// The settings windows of the part's items close; the windows of the part as a whole (a
    /// manager) stay.
    virtual void CloseItemEditors(ZePluginPart& /*part*/) const {}
    /// The part's items lost their links to a load that makes them anew: the settings windows of
    /// its items drop every control bound to a link and show the links again once they are loaded.
    virtual void ResetItemEditors(ZePluginPart& /*part*/) const {}
    /// The part's windows that belong to the editor close (its items' settings windows, a manager,
    /// its own window); the controls made in the editor stay.
    virtual void CloseEditorWindows(ZePluginPart& /*part*/) const {}
    /// The editor is taking its contents down: the controls made for the part are forgotten and
    /// its windows close (CloseEditorWindows here).
    virtual void DestroyEditorControls(ZePluginPart& part) const { CloseEditorWindows(part); }
    /// Whether the part's own window is open, and opening it again: the editor's rebuild closes it
    /// with the old contents and opens it over the new ones (the arpeggiator's).
    virtual bool IsEditorWindowOpen(const ZePluginPart& /*part*/) const { return false; }
    virtual void ReopenEditorWindow(ZePluginPart& /*part*/) const {}
    /// The parameter menu's view of the parameter lock: "Parameter lock settings" opens the part's
    /// settings window; "Lock" toggles the lock of the parameter with the id (locking switches the
    /// lock on), and the lock's window and buttons follow.
    virtual void OpenSettingsWindow(ZePluginPart& /*part*/) const {}
    virtual void ToggleParameterLock(ZePluginPart& /*part*/, const ZeString& /*id*/) const {}
    /// The window of the part's first item or of the part itself, opened for its section of the
    /// manual after the item got what the window shows (a link, where it has none); the caller owns
    /// it. Null when the part has none.
    virtual ZeControl* CreateDocumentedEditor(ZePluginPart& /*part*/) const { return nullptr; }
    /// Item of the part took the parameter the user moved (quick learn): the controls and windows
    /// that show it follow.
    virtual void OnItemLearned(ZePluginPart& /*part*/, int32_t /*item*/) const {}

    // What the plug-in editor's windows and menus ask of the modulation editors.
    /// Builds the standard Easy screen of the plug-in's multiparameters into panel; false when no
    /// multiparameter is shown (the Easy screen then shows its empty text).
    virtual bool BuildEasyScreen(ZeAudioPlugin& /*plugin*/, ZeControl& /*panel*/) const { return false; }
    /// The settings panel of a modulation source under parent (which owns it), or null when the
    /// source has none.
    virtual ZeControl* CreateSettingsPanel(ZeModulationSource& /*source*/, ZeControl* /*parent*/) const
    {
        return nullptr;
    }
    /// Runs what a parameter menu's modulation entry asks for on the plug-in (index: the host
    /// parameter the menu is for).
    virtual void OnModulationMenuAction(ZeAudioPlugin& /*plugin*/, ModulationAction /*action*/, int32_t /*index*/,
                                        int32_t /*item*/, int32_t /*link*/) const
    {
    }
    /// The MIDI settings window on the controller (learning it with learn; with toggle an open one
    /// closes instead), and closing it when one is open.
    virtual void ShowMIDISettings(ZeAudioPlugin& /*plugin*/, int32_t /*controller*/, bool /*learn*/,
                                  bool /*toggle*/) const
    {
    }
    virtual void CloseMIDISettings(ZeAudioPlugin& /*plugin*/) const {}
    /// The arpeggiator's button (with its enable box, and the Randomize button withRandomize) and the
    /// parameter lock's button in parent, which owns them; null when the plug-in has no such part.
    virtual ZeControl* CreateArpButton(ZeAudioPlugin& /*plugin*/, ZeControl* /*parent*/, bool /*withRandomize*/) const
    {
        return nullptr;
    }
    virtual ZeControl* CreateParamLockButton(ZeAudioPlugin& /*plugin*/, ZeControl* /*parent*/) const { return nullptr; }
    /// The editor window's lock button shows the lock's state (learning, on or off).
    virtual void ActualiseParamLockButton(ZeAudioPlugin& /*plugin*/) const {}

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
