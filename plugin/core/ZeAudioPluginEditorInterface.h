// ZeAudioPluginEditorInterface: what a plug-in knows of its editor object, and the display the editor
// shows while the auto-gain measures (ZeAutoGainDisplay).
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeAudioPlugin;
class ZeControl;
class ZeParameterModulation;
class ZePluginPart;
class ZeValueParameter;

/// Where an error box the plug-in asks for opens: over the editor's container, or on its own.
enum class ZeErrorBoxPlace
{
    OverEditor,
    Free
};

/// What the editor shows while the auto-gain measures (ZePluginModulation::ComputeOptimalOutputGain):
/// the wait cursor while the object lives and, for an effect's live measurement, a progress dialog
/// over the editor window (ShowProgress with its text and step count, Step after each step). Made
/// by the editor object (ZeAudioPluginEditorInterface::MakeAutoGainDisplay), owned by the caller.
/// GUI thread.
class ZeAutoGainDisplay
{
public:
    virtual ~ZeAutoGainDisplay() = default;
    virtual void ShowProgress(const ZeString& text, double steps) = 0;
    virtual void Step() = 0;
};

/// The plug-in's narrow view of its editor. The editor object (ZeAudioPluginEditor and its
/// subclasses, above the plug-in model) owns the editor window and every control in it; the
/// plug-in makes it on request (ZeAudioPlugin::CreateEditorObject), owns it while it lives and
/// destroys it with its window. Through this interface the plug-in only asks for the window to be
/// made, shown, hidden or destroyed, tells the editor what changed (values, layout, presets, the
/// undo history, its structure, a load), and asks it for what its loads and device switches show
/// the user. The plug-in never relies on an editor being there.
/// GUI thread.
class ZeAudioPluginEditorInterface
{
public:
    virtual ~ZeAudioPluginEditorInterface() = default;

    /// The plug-in this editor shows.
    virtual ZeAudioPlugin& GetAudioPlugin() const noexcept = 0;

    // ---- the window ----
    /// Creates and fills the editor window when there is none; false only when the GUI cannot start.
    virtual bool CreateEditorWindow() = 0;
    /// The window shown as a top-level window and painted at once. Throws "Cannot display plugin
    /// editor." when the GUI cannot start.
    virtual void ShowEditorWindow() = 0;
    /// Creates the native window of the existing editor window (nothing without one); it starts
    /// visible only without child (a host that places the window shows it itself).
    virtual void CreateEditorNativeWindow(bool /*child*/) {}
    /// Hiding closes the pop-ups and the native window; the controls stay.
    virtual void SetEditorWindowShown(bool shown) = 0;
    /// Forgets every pointer into the editor, then closes and deletes the window.
    virtual void DestroyEditorWindow() = 0;
    /// The window the plug-in's boxes open over: the editor window, else the embedding parent.
    virtual ZeControl* GetEditorWindow() const = 0;
    /// True while the editor has a window of its own (not only a place in a parent's panel).
    virtual bool HasEditorWindow() const = 0;

    // ---- notifications ----
    /// Parameter values (or what shows them) changed: the controls repaint.
    virtual void OnValuesChanged() = 0;
    /// What the editor shows changed outside any value (a module's state): the window is painted
    /// anew.
    virtual void OnDisplayChanged() = 0;
    /// The contents must be laid out anew (the editor record changed).
    virtual void OnLayoutChanged() = 0;
    /// The current preset or slot changed.
    virtual void OnPresetsChanged() = 0;
    /// The undo history changed: the undo and redo buttons follow it.
    virtual void OnUndoHistoryChanged() = 0;
    /// A parameter's context menu at the item that asked for it; false when none opened.
    virtual bool OnParameterMenuRequest(int32_t index, void* item) = 0;
    /// What the plug-in is made of changed (its bands, its modules): the views that show it are
    /// rebuilt in place.
    virtual void OnStructureChanged() = 0;
    /// The plug-in's periodic update ran (ProcessUpdate, GUI thread): the views that follow running
    /// data (an analyzer) refresh.
    virtual void OnPeriodicUpdate() = 0;
    /// The plug-in woke up or fell asleep since the last periodic update (GUI thread): the caption
    /// button that shows the state follows it.
    virtual void OnSleepStateChanged() = 0;
    /// A load replaced the plug-in's state (RefreshAfterLoad): the controls bound to stored switches
    /// show the loaded values.
    virtual void OnStateLoaded() = 0;
    /// A load is about to replace the plug-in's state: with closePopups the pop-up editors that show
    /// the old state close first.
    virtual void BeforeStateLoad(bool /*closePopups*/) {}
    /// After a load (RefreshAfterLoad, with an editor window): the panels and buttons that show the
    /// stored state follow it, a loaded editor size is applied and the window is painted anew.
    virtual void RefreshAfterLoad() {}
    /// The missing-files indicator shows whether the plug-in still misses files.
    virtual void UpdateMissingFilesIndicator() {}
    /// A hosted plug-in is about to be deleted (null: every hosted plug-in): nothing the editor shows
    /// may keep showing it.
    virtual void OnSubPluginRemoved(const ZeAudioPlugin* plugin) = 0;
    /// The modifier keys held over the editor window (0 without one).
    virtual uint8_t GetHeldModifierKeys() const = 0;

    // ---- what the plug-in's loads and device switches ask of the editor ----
    /// The window the plug-in's error boxes open over: the editor window, else the embedding
    /// parent, else the GUI module's root window.
    virtual ZeControl* GetEditorContainer() const = 0;
    /// The error box with the message (in the style's error content), placed as asked.
    virtual void ShowErrorMessage(const ZeString& message, ZeErrorBoxPlace place) = 0;
    /// Keeps the window's size as the editor record's size.
    virtual void RememberEditorSize() = 0;
    /// The device panel shows the current device (imagesKept: its pictures are still valid).
    virtual void ActualiseDevicePanel(bool imagesKept) = 0;
    /// The device browser shows the device list anew (rebuild: its rows too).
    virtual void ActualiseDeviceBrowser(bool rebuild) = 0;
    /// The Easy screen and the multiparameter controls of the old device go before a switch.
    virtual void ClearEasyScreen() = 0;
    virtual void ForgetMultiParameterControls() = 0;
    /// The panel the device presets' controls live in (null without one).
    virtual ZeControl* GetDeviceEditors() const = 0;
    /// Reports after a load: the replacement log, the missing resources (true when "Find" ended
    /// the viewer), the search for missing files and the check of the device's requirements.
    virtual void ShowReplacementLog(const ZeString& log) = 0;
    virtual bool ShowMissingResourcesViewer(const ZeString& text) = 0;
    virtual bool FindMissingFiles() = 0;
    virtual void CheckDeviceRequirements(const std::vector<ZeString>& missing) = 0;
    /// A MIDI program change of a plug-in that loads programs from a folder; false when none loaded.
    virtual bool SelectProgramInFolder(int32_t program) = 0;
    /// A preset step asked for by a parameter event (+1 next, -1 previous).
    virtual void OnPresetStepRequest(int32_t step) = 0;
    /// The editor takes the plug-in's state after a set-up: the undo buttons, the parameter
    /// controls, the caption buttons and the captions of the plug-in's windows.
    virtual void SetupGUI() = 0;
    /// The MIDI settings window on the controller (learning it with learn); with toggle an open one closes.
    virtual void ShowMIDIEditor(int32_t controller, bool learn, bool toggle) = 0;

    // ---- what the parameters tell the editor ----
    /// The parameter's Enabled and Visible flags are to show on its controls (the plug-in's
    /// UpdateParameterControls asks for each of its parameters): true when a control was shown or
    /// hidden by it.
    virtual bool UpdateControlStates(ZeValueParameter& /*parameter*/) { return false; }
    /// A modulation's settings were loaded (its preset, an undo step, the host's state): the
    /// modulation editors open on it close their pop-up and show the loaded slots.
    virtual void OnModulationLoaded(ZeParameterModulation& /*modulation*/) {}

    // ---- what the modulation parts tell the editor ----
    /// The display of one auto-gain measurement (ZeAutoGainDisplay), or null: the measurement then
    /// shows nothing.
    virtual std::unique_ptr<ZeAutoGainDisplay> MakeAutoGainDisplay() { return nullptr; }
    /// The plug-in's tool windows close (ZeAudioPlugin::CloseToolWindows): the MIDI settings window
    /// and the windows of its parts (the items' settings windows, a manager, the arpeggiator's and
    /// the lock's windows), which sit beside the editor window and refer to the plug-in. With
    /// withControls the controls the editor made for the parts are forgotten too (they go with the
    /// editor's contents).
    virtual void CloseToolWindows(bool /*withControls*/) {}
    /// What the part holds changed outside the editor (a load, the links' upkeep): the controls made
    /// for it (its rows and buttons, the Easy screen's, a custom GUI's) show it again.
    virtual void ActualiseEditorControls(ZePluginPart& /*part*/) {}
    /// The part's items or the part itself changed (ZeAudioPlugin::ActualiseAfterChange, the
    /// arpeggiator switched): the part's own windows show it again.
    virtual void ActualisePartWindows(ZePluginPart& /*part*/) {}
    /// The part's items are about to show other values (a device switch): the settings windows of
    /// its items close, the part's own windows stay.
    virtual void CloseItemEditors(ZePluginPart& /*part*/) {}
    /// The part's items lost their links to a whole-state load, which makes them anew: the settings
    /// windows of its items keep no control bound to a deleted link and follow the loaded ones.
    virtual void ResetItemEditors(ZePluginPart& /*part*/) {}
    /// Item of the part took the parameter the user moved (quick learn): the controls and windows
    /// that show it follow.
    virtual void OnItemLearned(ZePluginPart& /*part*/, int32_t /*item*/) {}

    // ---- what the hosting kinds and the custom plug-ins tell the editor ----
};

/// The editor object of a plug-in in a program without editors: it makes no window (CreateEditorWindow
/// is false, so ShowEditor fails with "Cannot display plugin editor."), takes every notification
/// and answers every question with nothing.
std::unique_ptr<ZeAudioPluginEditorInterface> ZeMakeHeadlessEditor(ZeAudioPlugin& plugin);
