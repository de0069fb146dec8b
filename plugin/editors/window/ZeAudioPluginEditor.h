// ZeAudioPluginEditor: a plug-in's editor object: its window, the controls in it and every action
// that builds or touches them.
#pragma once

#include "core/ZeColor.h"
#include "core/ZeEvent.h"
#include "core/ZeRect.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZeAudioPluginEditorInterface.h"
#include "plugin/editors/window/ZePluginEditorKit.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ZeABCDMorphingEditor;
class ZeAudioPluginWindow;
class ZeButton;
class ZeCaptionButton;
class ZeCategorizerItemSelector;
class ZeCollapsiblePanel;
class ZeControl;
class ZeDetachedControlGuard;
class ZeLayout;
class ZeMenu;
class ZePluginEditorPanel;
class ZePluginPiano;
class ZeSelector;
struct ZeDocumentationContext;
struct ZePluginMeterSet;

/// The editor of a plug-in: the editor window (or the editor placed in a parent's panel), the
/// controls it holds and the editor's actions (caption buttons, toolbar, side panels, menus, the
/// device panel, the settings windows and the documentation steps). A plug-in kind with an editor
/// of its own derives from it and overrides the build steps.
///
/// Ownership: made by its plug-in on request (ZeAudioPlugin::CreateEditorObject), owned by the
/// plug-in and destroyed with its window (ZeAudioPlugin::DestroyPluginWindow) or with the plug-in;
/// the plug-in outlives it. The window owns its controls; the pointers kept here never own. GUI
/// thread.
class ZeAudioPluginEditor : public ZeAudioPluginEditorInterface, public ZeEventReceiver
{
public:
    using MenuEntry = ZeAudioPlugin::MenuEntry;
    using ModulationAction = ZePluginEditorKit::ModulationAction;

    explicit ZeAudioPluginEditor(ZeAudioPlugin& plugin);
    ~ZeAudioPluginEditor() override;
    ZeAudioPluginEditor(const ZeAudioPluginEditor&) = delete;
    ZeAudioPluginEditor& operator=(const ZeAudioPluginEditor&) = delete;

    /// The plug-in's editor object, made through the plug-in when it has none yet.
    static ZeAudioPluginEditor& Of(ZeAudioPlugin& plugin);
    /// The same for a pointer; null for null.
    static ZeAudioPluginEditor* Of(ZeAudioPlugin* plugin);
    template <class Plugin> static ZeAudioPluginEditor* Of(const std::unique_ptr<Plugin>& plugin)
    {
        return Of(plugin.get());
    }
    /// A plug-in seen as constant still gets its editor object: making one changes nothing it stores.
    static ZeAudioPluginEditor& Of(const ZeAudioPlugin& plugin) { return Of(const_cast<ZeAudioPlugin&>(plugin)); }
    static ZeAudioPluginEditor* Of(const ZeAudioPlugin* plugin) { return Of(const_cast<ZeAudioPlugin*>(plugin)); }

    ZeAudioPlugin& GetAudioPlugin() const noexcept override { return m_plugin; }

    // ---- the plug-in's requests and notifications ----
    bool CreateEditorWindow() override;
    void ShowEditorWindow() override;
    void CreateEditorNativeWindow(bool child) override;
    void SetEditorWindowShown(bool shown) override;
    void DestroyEditorWindow() override;
    void OnValuesChanged() override;
    void OnDisplayChanged() override;
    void OnLayoutChanged() override;
    void OnPresetsChanged() override;
    void OnUndoHistoryChanged() override { ActualiseUndoButtons(); }
    bool OnParameterMenuRequest(int32_t index, void* item) override;
    void ShowErrorMessage(const ZeString& message, ZeErrorBoxPlace place) override;
    /// Nothing in the generic editor: the editors of plug-in kinds with views of their own override
    /// them.
    void OnStructureChanged() override {}
    void OnPeriodicUpdate() override {}
    /// The sleep indicator shows the plug-in's sleeping state again and its owner is repainted.
    void OnSleepStateChanged() override;
    void OnStateLoaded() override {}
    /// Closes the pop-up editors when asked (CloseEditorPopups).
    void BeforeStateLoad(bool closePopups) override;
    /// The modulator buttons, the parameter-lock button, the meters panel and the plug-in's preset
    /// bar follow the loaded state; then, while the window exists, a loaded editor size is applied
    /// and the window repaints.
    void RefreshAfterLoad() override;
    void UpdateMissingFilesIndicator() override { UpdateMissingFilesButton(); }
    void OnSubPluginRemoved(const ZeAudioPlugin* /*plugin*/) override {}
    uint8_t GetHeldModifierKeys() const override;
    ZeControl* GetDeviceEditors() const override { return m_deviceEditors; }

    // ---- what the parameters tell the editor ----
    /// ZeParameterControls::UpdateControlStates of the parameter.
    bool UpdateControlStates(ZeValueParameter& parameter) override;
    /// ZeParameterControls::RefreshModulationEditors of the modulation.
    void OnModulationLoaded(ZeParameterModulation& modulation) override;

    // ---- what the modulation parts tell the editor (ZeAudioPluginEditor_ModulationParts.cpp) ----
    /// The wait cursor and, for an effect's live measurement, the processing dialog over the editor
    /// window (none without one).
    std::unique_ptr<ZeAutoGainDisplay> MakeAutoGainDisplay() override;
    /// The MIDI settings window and every part's windows close through the editor kit
    /// (ZePluginEditorKit::CloseMIDISettings, then DestroyEditorControls, or CloseEditorWindows
    /// without withControls).
    void CloseToolWindows(bool withControls) override;
    /// The editor kit's ActualiseEditorControls, ActualisePartWindows, CloseItemEditors,
    /// ResetItemEditors and OnItemLearned for the part.
    void ActualiseEditorControls(ZePluginPart& part) override;
    void ActualisePartWindows(ZePluginPart& part) override;
    void CloseItemEditors(ZePluginPart& part) override;
    void ResetItemEditors(ZePluginPart& part) override;
    void OnItemLearned(ZePluginPart& part, int32_t item) override;

    // ---- what the hosting kinds and the custom plug-ins tell the editor ----

    // ---- periodic non-audio update ----
    /// The editor's relayout and repaint; nothing without an editor.
    virtual void RelayoutEditor();
    virtual void RepaintEditor();
    /// Repaints the editor window (or the editor placed in a host's panel) while it is shown;
    /// nothing otherwise.
    void InvalidateEditor();

    // ---- replacement log and missing resources ----
    /// The replacement log in the read-only text window "Parameter replacement log" over the editor
    /// (plugin/editors).
    virtual void ShowReplacementLog(const ZeString& log);
    /// The missing-resource report in the information viewer "Errors" with the "Find" button; true
    /// when "Find" ended it (plugin/editors).
    virtual bool ShowMissingResourcesViewer(const ZeString& text);
    /// "Find missing files": lets the user pick folders until the files the settings miss are found
    /// there and the proposed paths are applied, or the folder selector is cancelled; tells when
    /// nothing is missing. Always true. GUI thread, modal (plugin/editors).
    virtual bool FindMissingFiles();
    /// The check after missing resources were reported, which offers the companion installer for
    /// the current device's addons (unless the user chose "Ignore" for this instance). GUI thread
    /// (plugin/editors).
    virtual void CheckDeviceRequirements(const std::vector<ZeString>& missing);
    /// True while an editor window is open; the editor overrides it.
    bool HasEditorWindow() const override { return m_editorWindow != nullptr; }

    // ---- settings snapshots and files ----
    /// "Save settings" of the plug-in menu, by the modifier keys: with Ctrl into a settings file
    /// chosen in the file window (XML with Alt too, else the "$" line), else to the clipboard (XML
    /// with Alt, else the "$" text). A ZeException ends it silently.
    void OnSaveSettings();
    /// "Load settings" of the plug-in menu: one undo step, then with Ctrl a settings file chosen in
    /// the file window, else the clipboard (with Shift, after a question, into the eight A-H slots
    /// too). A text or file that does not parse loads nothing; a ZeException ends it silently.
    void OnLoadSettings();
    /// The file window of the two menu actions ("SaveSettings", "Save settings" or "Load
    /// settings", zesettings files); true with the chosen path.
    virtual bool ChooseSettingsFile(bool save, ZeString& path);
    /// The editor window the plug-in's boxes and windows open over (null without an editor).
    virtual ZeControl* GetEditorWindow() const;

    // ---- configuration files and default settings (plugin/settings/) ----

    // ---- device custom GUIs (plugin/editors/devices/ZeAudioPluginEditor_DevicePanel.cpp) ----

    // ---- notes played from the editor (plugin/core/ZeAudioPlugin_Voices.cpp) ----
    /// The oversampling window (replacing an earlier one, not modal) and the modal surround (10) or
    /// ambisonics (12) settings window, when no hook is installed.
    void ShowOversamplingWindow();
    void RunSurroundSettingsWindow(int32_t which);
    /// The developer "Test" window of the Settings button (with "TestFeatures" and Ctrl, Shift and
    /// Alt held): its buttons run the editor kit's developer tools
    /// (ZePluginEditorKit::RunDeveloperTool) with their captions. s_developerTestWindow, when
    /// set, runs the built window in place of its modal loop (tests).
    void RunDeveloperTestWindow();
    /// The settings window, replacing an earlier one (not modal); result 3 rebuilds the editor.
    void OpenPluginSettingsWindow();
    /// Builds the settings window over parent, owned by the caller: the framework's plug-in
    /// behaviour panels; a plug-in adds panels of its own in an override that builds these first.
    virtual ZeControl* CreateSettingsPanel(ZeControl* parent);
    /// The open settings window (owned by the window set; null when none).
    ZeControl* GetPluginSettingsWindow() const noexcept { return m_settingsWindow; }
    void OnPluginSettingsClosed(int32_t modalResult);
    /// Closes and deletes the settings window (kept while its own close is being handled).
    void DeleteSettingsWindow();
    /// At an editor build of a top-level plug-in: the platform report and the data update workers
    /// when they are due and allowed, and the "Update" and "Tutorial" caption buttons of the window.
    void StartOnlineWorkers(ZeControl* window);
    /// The update check of the Contact menu on a worker; its answer is shown at a later frame tick.
    void CheckForUpdates();
    /// The note form; its submission runs on a worker.
    void ShowContactForm();
    /// Sends the note of the form on a worker; its outcome is shown at a later frame tick. Throws
    /// "You did not specify any note." for an empty note, before anything is sent.
    void SubmitContactNote(const ZeString& email, const ZeString& note);
    void MailSupport();
    void OpenPDFDocumentation();
    /// The web address, "/" and the plug-in's name.
    ZeString GetProductPageAddress() const;
    /// Whether a platform report is due for this plug-in; with send, it is sent (worker thread).
    bool SubmitPlatformReport(bool send);
    void OnUpdateButtonClick(ZeCaptionButton& button);
    void OnTutorialButtonClick(ZeCaptionButton& button);

    // ---- devices (ZeAudioPlugin_Devices.cpp; the panel in plugin/editors/devices/ZeAudioPluginEditor_DevicePanel.cpp)
    // ----
    /// The device browser's selection: loads the chosen device with an undo step and recounts its
    /// presets (plug-in editor).
    void OnDeviceItemSelected();
    /// Saves the current settings as a new device file through the save dialog; noQuestions uses
    /// the proposals as they are. Failures show in the error box; nothing is written on a refusal.
    void ExportDevice(bool noQuestions);
    /// Stores a screenshot of the Easy screen as the selected device's preview image.
    void StoreDeviceImage();
    /// The device browser refreshes itself and selects the current device (plug-in editor).
    void ActualiseDeviceBrowser(bool rebuild);
    /// The device panel's views (plug-in editor): empty the Easy screen; refresh the views; switch.
    void ClearEasyScreen();
    void ForgetMultiParameterControls();
    void ActualiseDevicePanel(bool imagesKept);
    /// The plug-in's meters go where the view shown is: the edit view's meters control, or the
    /// device meters panel beside the Easy screen.
    void AttachMetersToView();
    void CreateDevicePanel(ZeControl* parent);
    /// Device-folder mode: the browser (and an instrument's addon button) in the "Devices" panel.
    void CreateDeviceBrowser(ZeControl* panel);
    /// The scroller "Scroller" of the device editors panel, with the image button in device-folder
    /// mode; answers its container.
    ZeControl* CreateDeviceScroller(ZeControl* parent);
    void BuildEasyScreen(bool keepImages);
    /// Links the meters panel beside the Easy screen to the Easy screen's control: while the meters
    /// show, the control takes easyRatios and the meters panel metersRatios; folded meters give the
    /// control 100 x 100. A meters panel that holds no meters leaves the Easy screen 100 x 100 and
    /// takes 0 x 100.
    static void LinkDeviceMeters(ZeCollapsiblePanel& meters, ZeControl* easyScreen, ZePoint easyRatios,
                                 ZePoint metersRatios);
    /// The edit button's click (its binding has toggled edit mode): a detached Easy screen goes back
    /// into the editor; with Ctrl held the editor shows the edit view and the Easy screen detaches
    /// into a window of its own, titled with the device title ("Easy screen" without a device).
    void OnEditButton();
    void OnContinuousChanged();

    // ---- documentation steps (plugin/editors/window/ZeAudioPluginEditor_Documentation.cpp) ----
    /// The editor window's reset while the documentation generator documents a window: in the full
    /// manual (not DevicesOnly) the modulators show a modulation at work
    /// (ZePluginPart::PrepareDocumentedView); with devices, the editor's help gains the devices'
    /// text (once, the old one kept), the device contents are left out of the main view's sections
    /// unless m_documentDevices, and the Easy screen is shown. Nothing outside a documentation run
    /// or while the edit-mode shot runs.
    virtual void DocumentMainView();
    /// The editor window's documentation step: with devices (not DevicesOnly) the edit view as the
    /// section "Edit mode"; in the full manual also the preset browser ("Preset selector"), the
    /// plug-in settings window ("Plugin settings") and, each where the plug-in has it, the windows
    /// of its parts (ZePluginEditorKit::CreateDocumentedEditor): "Modulator editor", "MultiParameter
    /// editor", "Arpeggiator editor", "Parameter lock editor" and "MIDI editor" (with controllers or
    /// note controllers), each closed again. Nothing outside a documentation run. A part's window
    /// that cannot be made throws "Modulator editor not available.", "MultiParameter editor not
    /// available.", "ARP editor not available.", "ParamLock editor not available." or "MIDI editor
    /// not available."; otherwise throws what the run throws, after the editor's help and marks
    /// are put back.
    virtual void DocumentEditors(ZeDocumentationContext* context);
    /// The device step: with m_documentDevices in device-list mode, each device from the second on
    /// is applied and the window documented under the device's name with its picture. A call while
    /// one runs (in any plug-in of the process) returns at once; nothing outside a documentation run.
    void DocumentDevices(ZeControl& window, ZeDocumentationContext* context);
    /// True while the documentation generator documents a window in a documentation mode.
    static bool IsDocumentationRunning() noexcept;
    /// Closes the Easy screen's own window, putting the device editors panel back in its place.
    void CloseDetachedEasyScreen() noexcept;
    /// The destroy handler of the device editors panel: a detached Easy screen's window closes and
    /// its detachment goes (the panel is not put back).
    void OnDeviceEditorsDestroyed() noexcept;
    /// The window the Easy screen is detached into (the device editors panel), or null.
    ZeControl* GetDetachedEasyScreen() const noexcept;
    struct DetachmentDeleter
    {
        void operator()(ZeDetachedControlGuard* guard) const noexcept;
    };
    /// Present while the Easy screen is shown in a window of its own.
    std::unique_ptr<ZeDetachedControlGuard, DetachmentDeleter> m_easyScreenDetachment;
    /// The device panel's browser (owned by the editor's tree; forgotten with it).
    ZeCategorizerItemSelector* m_deviceBrowser = nullptr;
    /// The device panel's controls (owned by the editor's tree; forgotten with it).
    ZeControl* m_deviceEditors = nullptr;
    ZeControl* m_deviceScroller = nullptr;
    /// The first custom GUI page of the Easy screen (the one the device image shows), or null.
    ZeControl* m_customPartControl = nullptr;
    /// Set while BuildEasyScreen runs to keep the images: the custom GUI's images are not read again.
    bool m_keepingImages = false;
    /// What the last Easy screen build made of the device's custom GUI: 0 none, 1 pages on the
    /// Easy screen's tab set, 2 one page in place of the standard controls.
    int32_t m_easyScreenCustomKind = 0;
    /// The collapsible "Meters" panel beside the Easy screen (owned by the editor's tree).
    ZeCollapsiblePanel* m_deviceMetersPanel = nullptr;
    /// The edit view's "Meters" control (the right panel's, when the plug-in shows its meters
    /// there): the meters live in it while the edit view is shown, in the device meters panel
    /// while the Easy screen is.
    ZeControl* m_editMetersContainer = nullptr;
    /// The collapsible "Devices" panel of the selector or browser.
    ZeControl* m_deviceSelectorPanel = nullptr;
    ZeSelector* m_deviceSelector = nullptr;
    ZeCaptionButton* m_editButton = nullptr;
    ZeControl* m_easyScreen = nullptr;

    // ---- editor window (plugin/editors/window/ZeAudioPluginEditor_Window.cpp) ----
    /// The module's GUI is running, started here when it is not; false (after one warning box)
    /// when it cannot start.
    virtual bool InitializeEditorGUI();
    /// The window factory: a ZeAudioPluginWindow under the parent, named by the title.
    virtual ZeAudioPluginWindow* CreateEditorWindow(ZeControl* parent, const ZeString& title);
    /// Rebuilds the contents in the same window (creates one when there is none).
    bool ReCreatePluginWindow(bool refocus);
    /// Deletes the editor's pop-ups and forgets every pointer into its controls; the window stays.
    virtual void DestroyEditorContents();
    virtual void CloseEditorPopups();
    /// Fills the editor's container: caption buttons, then the parameter editor.
    virtual void BuildEditorContents();
    /// The generic parameter editor "PluginEditor" in the client area.
    virtual void BuildPluginEditor(ZeControl* client);
    void BuildEmbeddedEditor(ZeControl* parent);
    void RemoveEmbeddedEditor();
    /// The remembered size in use (unscaled): "EditorSizeEasy" while a plug-in with devices shows its
    /// Easy screen, else "EditorSize".
    struct RememberedSize
    {
        int32_t& width;
        int32_t& height;
    };
    RememberedSize GetRememberedSize() noexcept;
    void RememberEditorSize();
    void ApplyEditorSize(bool respectMinimum);
    /// Whether the window's size reports are the editor's own rebuild rather than the user's (a device
    /// switch or load, the device panel's refresh): they are not remembered then.
    bool IsKeepingEditorSize() const noexcept
    {
        return m_keepingEditorSize || m_plugin.IsDeviceSwitchRunning() || m_plugin.IsDeviceLoadRunning();
    }
    void FinishEditorWindow();
    /// The frame tick of the editor window: the plug-in's ProcessUpdateIfShown.
    virtual void EditorTick();
    /// Builds the plug-in's standard meters (its meter kinds) into the parent, the editor's "Meters"
    /// control, then the plug-in's own (AddCustomMeters), under the meter lock (GUI thread, while
    /// the editor is built). A panel built before goes first (the plug-in's DestroyMeters).
    void CreateMeters(ZeControl* parent);
    /// The plug-in's meter set, made on the first call; the plug-in owns it for its whole life.
    ZePluginMeterSet& EnsureMeterSet();
    /// A plug-in kind's own meters after the standard ones (CreateMeters, under the meter lock);
    /// here the plug-in's AddCustomMeters.
    virtual void AddCustomMeters() { m_plugin.AddCustomMeters(); }
    /// After the meters' help is set; here the plug-in's EndCreateMeters.
    virtual void EndCreateMeters() { m_plugin.EndCreateMeters(); }
    ZeAudioPluginWindow* GetPluginWindow() const noexcept;
    /// The editor window, else the embedding parent, else the GUI module's root window.
    ZeControl* GetEditorContainer() const override;
    ZePluginEditorPanel* GetParameterEditor() const noexcept { return m_parameterEditor; }
    /// A button in parent (id name, text caption) that shows the parameter editor's advanced window
    /// when it is hidden and hides it when it is shown; null while the plug-in has no parameter
    /// editor. The button belongs to parent.
    ZeButton* CreateAdvancedSettingsButton(ZeControl* parent, const ZeString& name, const ZeString& caption);
    bool IsBuildingEditor() const noexcept { return m_buildingEditor; }
    /// Loads the first "zesettings" file of the list that loads; false when none did.
    bool DropSettingsFiles(const std::vector<ZeString>& paths);
    // Caption buttons of the editor (attached to the window, which owns them).
    ZeCaptionButton* CreateBypassButton(ZeControl* window);
    ZeCaptionButton* CreateMissingFilesButton(ZeControl* window);
    ZeCaptionButton* CreateSleepIndicator(ZeControl* window);
    ZeCaptionButton* CreateMultiCoreButton(ZeControl* window);
    /// "Random" (with m_randomButton): the text, or icon 112 with m_randomIcon.
    ZeCaptionButton* CreateRandomButton(ZeControl* window);
    /// "Panic" (icon 80, for top-level plug-ins): all notes off on every channel.
    ZeCaptionButton* CreatePanicButton(ZeControl* window);
    /// The preset bar of a plug-in that takes MIDI (and a sub-plug-in's clipboard buttons), "Random",
    /// "Bypass", "Find missing files", then the plug-in's extra button.
    void AddStandardCaptionButtons(ZeControl* window);
    /// "Settings" (text, for a top-level plug-in): its click runs OnSettingsButton.
    ZeCaptionButton* CreateSettingsButton(ZeControl* window);
    /// The plug-in settings window; runs s_showPluginSettings (nothing without one).
    virtual void OnSettingsButton();
    /// The editor's Contact menu and the actions of its values (update check 0, links 10 to 18).
    bool ShowContactMenu();
    void OnContactMenu(int32_t value);
    /// The Contact menu's entries (value -1: a separator). Without a web address of the maker the
    /// pages built on it (Home, PDF documentation, Video tutorials) are left out.
    static void FillContactMenu(std::vector<MenuEntry>& entries);
    /// The Menu caption button's entries (value -1: a separator) and their actions; the pop-up at
    /// the pointer with FillPluginMenu's entries, the choice to OnPluginMenu.
    virtual void FillPluginMenu(std::vector<MenuEntry>& entries);
    virtual void OnPluginMenu(int32_t value);
    bool ShowPluginMenu();
    /// Shows "Find missing files" while the missing list holds something (a single entry that
    /// exists by now does not count).
    void UpdateMissingFilesButton();
    /// The bypass button's click: the parameter and the host follow the button; with Ctrl, Alt
    /// and Shift held the plug-in is left un-bypassed and the custom data path is asked for.
    void OnBypassButton(ZeCaptionButton& button);
    /// The missing-files button's click: FindMissingFiles, then the installer check with what is
    /// still missing.
    void OnMissingFilesButton();
    /// The "Random" button: OnRandomize with the modifier keys held over the editor.
    virtual void RandomizeFromEditor();
    /// All notes off on every channel, played through the editor's MIDI queue.
    virtual void Panic();
    /// The custom plug-in data folder dialog: the editor kit's (the custom GUI's), nothing without one.
    virtual void SelectCustomDataPath();
    /// Shows the custom GUI designer window, or hides it while it is shown.
    void ToggleCustomGUIDesigner() { ShowCustomGUIDesigner(true); }
    /// Shows the custom GUI designer window (made on first use with the editor window as parent, and
    /// brought forward when already shown), or with toggle hides it while it is shown: the editor
    /// kit's designer (the custom GUI's), nothing without one.
    void ShowCustomGUIDesigner(bool toggle = false);
    /// Runs an editor action; a ZeException is shown in the error box over the editor.
    void RunEditorAction(const std::function<void()>& action);
    /// Opens a pop-up menu of the entries (value -1: a separator) at the pointer over the editor;
    /// the chosen entry's value goes to chosen. False without an editor container.
    bool ShowEntryMenu(const std::vector<MenuEntry>& entries, std::function<void(int32_t value)> chosen);
    /// "MIDI" (with m_showMIDIButton, for a top-level plug-in that takes MIDI or one with MIDI
    /// controllers or note controllers): its click runs ShowMIDIEditor(-1, false, true).
    ZeCaptionButton* AddMIDICaptionButton(ZeControl* window);
    /// The MIDI settings window (the editor kit's ShowMIDISettings; nothing without the modulation
    /// editors). With toggle an open window is closed instead (the "MIDI" button's second click).
    virtual void ShowMIDIEditor(int32_t controller, bool learn, bool toggle);
    /// The parameter menu's "MIDI learn": the parameter with the id gets its MIDI controller (or
    /// the first free one) and the MIDI settings open on it, learning; without MIDI controllers the
    /// settings open learning. Throws "Sorry, all controllers are already in use.".
    void StartMIDILearn(const ZeString& id);
    /// The collapsible "Piano view" at the bottom of the editor (with m_showPianoView): its
    /// keyboard plays the plug-in through the editor MIDI queue.
    void CreatePianoView();
    ZePluginPiano* GetPiano() const noexcept { return m_piano; }

    // ---- channel mode and oversampling (plugin/editors/window/ZeAudioPluginEditor_ChannelMode.cpp) ----
    /// The "ChannelMode" caption button (with m_showChannelModeButton): its caption is the mode's
    /// short name; its click opens the channel-mode menu.
    ZeCaptionButton* CreateChannelModeButton(ZeControl* window);
    /// The "Oversampling" caption button: its caption is the factor; its click opens the
    /// oversampling settings.
    ZeCaptionButton* CreateOversamplingButton(ZeControl* window);
    /// The compact form's "Copy" and "Paste" caption buttons: the settings to and from the clipboard
    /// (with Ctrl a settings file; Shift pastes into all A-H slots), as the plug-in menu does.
    void AddSettingsClipboardButtons(ZeControl* window);
    ZeCaptionButton* GetChannelModeButton() const noexcept { return m_channelModeButton; }
    ZeCaptionButton* GetOversamplingButton() const noexcept { return m_oversamplingButton; }
    /// Give the two buttons the current mode's short name ("All" for mode 11 of a hosted plug-in)
    /// and the current factor ("4x").
    void ActualiseChannelModeButton();
    void ActualiseOversamplingButton();
    /// The oversampling buttons follow every change of the oversampling choices (each
    /// subscription once).
    void FollowOversamplingChoices();
    /// The channel-mode menu's entries: the modes the channel counts allow (values 100 + mode,
    /// "All" first as 111 for a hosted plug-in), then for a top-level surround-capable plug-in the
    /// settings openers (10, 12) and the global switches (11 surround, 13 ambisonics).
    static void BuildChannelModeMenu(ZeAudioPlugin& plugin, std::vector<MenuEntry>& list);
    /// Opens the channel-mode menu at the pointer over the editor.
    bool ShowChannelModeMenu();
    /// Carries out one entry of the channel-mode menu.
    void OnChannelModeMenu(int32_t value);
    /// The oversampling settings pop-up; runs s_showOversamplingSettings (nothing without one).
    virtual void ShowOversamplingSettings();
    ZeCaptionButton* GetBypassButton() const noexcept { return m_bypassButton; }
    ZeCaptionButton* GetMissingFilesButton() const noexcept { return m_missingFilesButton; }
    ZeCaptionButton* GetSleepIndicator() const noexcept { return m_sleepIndicator; }
    /// The "WAV", "WAV+" and "IR" caption buttons of the window, each running the render tool.
    void CreateRenderToolButtons(ZeControl* window);

    // ---- toolbar (plugin/editors/window/ZeAudioPluginEditor_Toolbar.cpp) ----
    /// The toolbar: with m_showToolbar a collapsible "Toolbar" panel at the window's right edge
    /// (oversampling, channel mode, AGC and its Set, limiter, difference audition, the A-H slots
    /// with A/B, morph, copy, paste, undo and redo, MIDI, arpeggiator and the file tools), else its
    /// compact form on the caption (channel mode, MIDI, copy and paste).
    void CreateToolbar();
    /// Appends the button to the panel's last layout, in the row given, or in a new top row when
    /// there is none or it is full (two buttons with m_twoButtonsPerRow, else one); small buttons
    /// are 12 pixels high in the small font, the others 20. Answers the row that holds the button.
    ZeLayout* AddToolbarButton(ZeControl* panel, ZeControl* button, ZeLayout* row, bool small);
    bool HasOutputGainParameter() const;
    /// Runs the ABCD morphing pad on the editor window and places its result (ZeAudioPluginEditor_Morph.cpp).
    virtual void OnAHPresetMorph();
    /// The morph's outcome: result 1 keeps the morph (offering slot E while A to D is current),
    /// anything else loads the state from before the morph back.
    void FinishAHPresetMorph(ZeABCDMorphingEditor& editor, int32_t result);
    /// The tools behind the toolbar's buttons that other parts of the framework provide: the
    /// arpeggiator button (null: none; withRandomize puts its Randomize button inside, as the
    /// editor's panel has it, the toolbar's has none) and the batch analysis count (-1 or 0: no
    /// "WAV+"). The base asks the editor kit (ZePluginEditorKit::CreateArpButton; null without the
    /// modulation editors).
    virtual ZeControl* CreateArpButton(ZeControl* parent, bool withRandomize);
    /// The parameter lock's "Lock" button for the toolbar's tool row (null without a lock); the base
    /// asks the editor kit (ZePluginEditorKit::CreateParamLockButton).
    virtual ZeControl* CreateParamLockButton(ZeControl* parent);

    /// The toolbar's file tools: file buttons ("WAV", "WAV+" and "IR") whose chosen or dropped files
    /// go to OnProcessAudioFiles, OnAnalyseAndProcessAudioFiles and OnGenerateImpulseResponse.
    ZeControl* CreateBatchProcessingButton(ZeControl* parent);
    ZeControl* CreateBatchAnalysisButton(ZeControl* parent);
    ZeControl* CreateImpulseResponseButton(ZeControl* parent);
    /// Batch processing of the files (with m_writeProcessedFiles; analysis off or on), its result
    /// text shown in an information box; the lock failure of the run is raised.
    void OnProcessAudioFiles(const ZeArray<ZeString>& files);
    void OnAnalyseAndProcessAudioFiles(const ZeArray<ZeString>& files);
    /// The impulse response written to the first file.
    void OnGenerateImpulseResponse(const ZeArray<ZeString>& files);
    ZeControl* GetToolbarContainer() const noexcept { return m_toolbarContainer; }
    ZeLayout* GetToolbarLeftLayout() const noexcept { return m_toolbarLeftLayout; }
    ZeSelector* GetAHSelector() const noexcept { return m_ahSelector; }
    /// The A-H selector (when the toolbar has one) shows the current slot, whichever way it changed.
    void ShowCurrentAHSlot();
    ZeButton* GetToolbarChannelModeButton() const noexcept { return m_toolbarChannelMode; }
    ZeButton* GetToolbarOversamplingButton() const noexcept { return m_toolbarOversampling; }

    // ---- side panels, preset bar and menus (plugin/editors/window/ZeAudioPluginEditor_Panels.cpp) ----
    /// The left and right panels (plain, collapsible, or in the "LeftRightSplitter"), the
    /// "UserControls" panel and, with m_metersInRightPanel, the "Meters" control; answers the
    /// control that takes the parameter editor.
    ZeControl* CreateSidePanels(ZeControl* editScreen, int32_t toolbarPosition);
    /// The "MultiLFOContainer" utilities with their "Map" button, the "MultiParameters" and "LFOs"
    /// panels and the machine-learning button, for plug-ins with multiparameters, modulators, a
    /// parameter lock or an arpeggiator.
    void CreateUtilityPanels(int32_t toolbarPosition);
    /// Fills the multiparameter and modulator panels (the editor kit's CreateEditorControls for
    /// their parts).
    virtual void CreateMultiParameterControls(ZeControl* panel, int32_t columns);
    /// The modulator bank's editor controls (the editor kit's CreateEditorControls for its part).
    virtual void CreateModulatorControls(ZeControl* panel, int32_t columns);
    /// The parameter-lock button of the "LFOs" panel (null: none): the lock button
    /// (CreateParamLockButton) unless the editor's full toolbar holds it already.
    virtual ZeControl* CreateParameterLockButton(ZeControl* parent);
    /// The parameter menu's "Lock" (toggles the parameter's lock) and, with settings, "Parameter
    /// lock settings": the editor kit's for the lock part; nothing without a parameter lock.
    virtual void OnParameterLockMenu(const ZeString& id, bool settings);
    /// The "Map" caption button of the panel: its click shows the owner's mapping report.
    ZeCaptionButton* CreateMapButton(ZeAudioPlugin& owner, ZeControl* panel);
    /// The mapping overview of the "Map" button (the clicked button, may be null): ShowAllMappings.
    virtual void ShowMappings(ZeControl* button);
    /// The modulators' bank menu lets a plug-in kind's editor append items after the bank's own (their
    /// values go to the plug-in's OnModulatorMenuItem); nothing in the plug-in editor.
    virtual void AddModulatorMenuItems(ZeMenu& /*menu*/) {}
    /// The modal choice of one of the plug-in's multiparameters by its label (window
    /// "SelectMultiparameter", with a search field), preselected unless negative; its position, or
    /// -1 when cancelled (the labels are the multiparameter part's, ZePluginPart::GetItemLabel).
    int32_t SelectMultiParameter(ZeControl* parent, const ZeString& title, int32_t preselected);
    // ---- the mapping reports (plugin/editors/window/ZeAudioPluginEditor_MappingReport.cpp) ----
    /// The "Map" button: the plug-in's warnings, duplicities and report
    /// (ZePluginModulation::BuildMappingReport) in the report window, over the button's window (else
    /// the editor window).
    void ShowAllMappings(ZeControl* button);
    /// The editor's one report window with the text (captioned caption); shown again while it
    /// shows, it closes instead.
    void ShowReportDialog(ZeControl* parent, const ZeString& caption, const ZeString& text);
    /// The plug-in's per-voice report in the report window, captioned "All current per-voice mappings".
    void ShowPerVoiceMappings(ZeControl* parent);
    /// The "Map" caption button of a modulation panel (added to the panel's caption), which shows
    /// the per-voice mappings.
    ZeCaptionButton* CreatePerVoiceMapButton(ZeControl* panel);
    std::unique_ptr<ZeControl> m_reportWindow;
    ZeString m_reportText;
    void CreatePresetCaptionButtons(ZeControl* window);
    /// The editor's refresh after a set-up (the handler of OnSetupFinished while an editor is
    /// built): the undo buttons and the parameter controls, then with an editor the channel-mode
    /// and oversampling buttons and the sleep indicator's visibility, and a repaint.
    virtual void SetupGUI();
    /// The editor's title: the name as the container's caption (type 3) and, as its caption content,
    /// the application icon, the name and the software's version in parentheses.
    void BuildEditorTitle(ZeControl* container);
    /// The title's markup for a name (escaped).
    static ZeString GetEditorTitleText(const ZeString& name);
    /// Builds the parameter editor into its container when it is not built yet; the user-controls
    /// panel is shown exactly when it holds a control.
    void EnsurePluginEditor();
    /// "Install factory data" (for a top-level plug-in whose required addon data is missing): its
    /// click runs ShowMissingSamplesNotice without the skip flag. Null when nothing is missing.
    ZeCaptionButton* CreateFactoryDataButton(ZeControl* window);
    /// Whether the factory data the plug-in requires is missing: the ZeQuillonEssentials pack
    /// under "SampleRoot", or the ZeKestrin data folder with its "RhythmGeneratorSettings" and
    /// "Samples" sub-folders.
    bool IsFactoryDataMissing() const;
    /// The notice about missing samples with the companion installer's offer for the essential
    /// addons the plug-in needs; nothing when skip (plugin/editors).
    virtual void ShowMissingSamplesNotice(bool skip);
    /// "Create product": asks what to include, lets the user untick found files and writes the
    /// product file with its contents list and MD5 side file; every outcome is told in a box.
    void CreateProduct();
    /// "Install product": installs a product file the user picks; every outcome is told in a box.
    void InstallProduct();
    /// "Contact" (icon 95): runs ShowContactMenu.
    ZeCaptionButton* CreateContactButton(ZeControl* window);
    /// "Menu" (text): SetupPluginMenuButton gives it its help; its click runs ShowPluginMenu.
    ZeCaptionButton* CreateMenuButton(ZeControl* window);
    virtual void SetupPluginMenuButton(ZeCaptionButton& button);
    ZeControl* GetLeftPanel() const noexcept { return m_leftPanel; }
    ZeControl* GetRightPanel() const noexcept { return m_rightPanel; }
    ZeControl* GetUtilitiesContainer() const noexcept { return m_utilitiesContainer; }

    // ---- parameter context menu (plugin/editors/window/ZeAudioPluginEditor_ParameterMenu.cpp) ----
    /// Opens the menu over the editor container at the pointer; false when the parameter is unknown.
    bool ShowParameterMenu(int32_t index, void* item);
    /// The entries of host parameter #index's menu (for a sub-plug-in, the root's menu of the
    /// same parameter; nothing when the root does not list it).
    static void BuildParameterMenu(ZeAudioPlugin& plugin, int32_t index, std::vector<MenuEntry>& list);
    /// Carries out one entry of host parameter #index's menu.
    void OnParameterMenu(int32_t index, int32_t value);
    /// Host parameter #index back to its reset value (the one kept by StoreResetValue, else its
    /// default) through the plug-in's set-value routine, the change announced at once; control
    /// (may be null) repaints.
    void ResetParameterToDefault(ZeControl* control, int32_t index);
    /// The host parameter whose menu was shown last.
    int32_t GetMenuParameter() const noexcept { return m_menuParameter; }
    /// The "Assign to a multiparameter" (else "Assign to a modulator") pop-up: one entry per item,
    /// the choice to OnModulationMenuAction. False without such items or an editor.
    bool ShowAssignMenu(int32_t index, bool multiParameters);
    /// The editor kit's OnModulationMenuAction: the editors of multiparameters and modulators carry
    /// these out.
    virtual void OnModulationMenuAction(ModulationAction action, int32_t index, int32_t item, int32_t link);
    /// The handler of OnPresetStep: moves the selection of the plug-in's preset manager by the step
    /// (nothing while no editor has attached the manager to its preset file).
    void OnPresetStepRequest(int32_t step);
    /// The program change's folder choice: the preset manager loads the program-th preset (clamped
    /// to the last) of the folder named by "ProgramChange" "Folder"; false when nothing was loaded.
    bool SelectProgramInFolder(int32_t program);
    /// Whether the preset manager is attached to its file; it then refers to the present editor
    /// window (or none), never to one already destroyed.
    bool AttachPresetManagerToEditor();
    ZeControl* m_settingsWindow = nullptr;
    std::unique_ptr<ZeControl> m_oversamplingWindow;

    // ---- editor ----
    std::unique_ptr<ZeControl> m_editorWindow;
    /// Set while the device panel's refresh rebuilds the window (IsKeepingEditorSize).
    bool m_keepingEditorSize = false;
    ZeControl* m_embeddingParent = nullptr;
    bool m_buildingEditor = false;
    ZePluginEditorPanel* m_parameterEditor = nullptr;
    ZePluginPiano* m_piano = nullptr;
    std::function<void(int32_t value)> m_entryMenuChosen;
    ZeCaptionButton* m_channelModeButton = nullptr;
    ZeCaptionButton* m_oversamplingButton = nullptr;
    ZeCaptionButton* m_bypassButton = nullptr;
    ZeCaptionButton* m_missingFilesButton = nullptr;
    ZeCaptionButton* m_sleepIndicator = nullptr;
    ZeControl* m_toolbarContainer = nullptr;
    ZeLayout* m_toolbarLeftLayout = nullptr;
    ZeButton* m_toolbarOversampling = nullptr;
    ZeButton* m_toolbarChannelMode = nullptr;
    ZeSelector* m_ahSelector = nullptr;
    ZeControl* m_leftPanel = nullptr;
    ZeControl* m_rightPanel = nullptr;
    /// The "LeftRightSplitter" of the edit screen, when the side panels sit in one.
    ZeControl* m_leftRightSplitter = nullptr;
    ZeControl* m_userControls = nullptr;
    ZeControl* m_utilitiesContainer = nullptr;
    ZeControl* m_editScreen = nullptr;
    ZeControl* m_parameterEditorContainer = nullptr;
    bool m_parameterEditorBuilt = false;
    int32_t m_menuParameter = -1;
    /// The GUI start failed once and was reported.
    bool m_editorGuiFailed = false;

    /// The plug-in kind's own caption button, made for each build and attached unchanged after
    /// the standard ones (the window owns it); none here.
    virtual ZeCaptionButton* CreateExtraCaptionButton() { return nullptr; }

    // ---- settings on the clipboard ----
    /// The snapshot to the clipboard as XML text (xmlForm) or as its "$" text.
    void CopySettingsToClipboard(bool xmlForm);
    /// The clipboard's snapshot into the plug-in (with allSlots, into the eight A-H slots too).
    void PasteSettingsFromClipboard(bool allSlots);

    // ---- undo and redo buttons, parameter selection ----
    /// Enables the undo button exactly when there is a step to go back to, the redo button when
    /// there is one to redo.
    void ActualiseUndoButtons();
    /// The "Undo" button (icon 54) in the parent's last layout; its click runs the plug-in's Undo. The parent
    /// owns the button; the editor keeps a pointer until ForgetUndoButtons. Throws when the
    /// parent has no layout.
    ZeButton* CreateUndoButton(ZeControl* parent);
    /// The "Redo" button (icon 55), as CreateUndoButton.
    ZeButton* CreateRedoButton(ZeControl* parent);
    /// Drops the pointers to the buttons (their editor is going).
    void ForgetUndoButtons() noexcept;
    /// Opens the modal "Select parameter" window over the owner's window with the host parameters
    /// filed by their names' groups. Single choice: the chosen host index, the current one selected
    /// first, or -1 when cancelled. Multiple choice (chosen not null): appends the chosen indexes and
    /// answers -1. Parameters whose label holds "Reserved " (any case) are left out. Throws
    /// ZeException "Unknown item to set." before the window shows when a single choice's current
    /// index is not listed (negative, out of range or reserved).
    int32_t ChooseParameters(ZeControl* owner, std::vector<int64_t>* chosen, int32_t current);

    // ---- hooks the libraries above the editor install (null: none) ----
    /// Called with the selection window before it runs (null: nobody): an answer other than 0 is
    /// taken as the window's modal result in place of the user's, so that no test waits on it.
    static int32_t (*s_selectorShown)(ZeControl& window);
    static std::function<void(ZeAudioPlugin& plugin, ZeControl& window)> s_developerTestWindow;
    /// Tests answer the device save dialog here instead of its modal run (0: run it).
    static std::function<int32_t(ZeControl& dialog)> s_deviceSaveDialogShown;
    /// The GUI module whose root window parents the editor windows (not owned); null: the program's
    /// registered module. Set by the host side before the first editor opens.
    static ZeWindowsModule* s_editorModule;
    static std::function<void(ZeAudioPlugin& plugin)> s_showPluginSettings;
    static std::function<void(ZeAudioPlugin& plugin)> s_showOversamplingSettings;
    /// The surround (10) and ambisonics (12) settings pop-ups, run modally by the hook.
    static std::function<void(ZeAudioPlugin& plugin, int32_t which)> s_showSurroundSettings;
    /// The parameter matcher that the machine-learning button opens: the editor kit's (the developer
    /// tools' window), nothing without one.
    virtual void OpenParameterMatcher();
    /// What the plug-in menu's entries start when set (it takes every value, "Open ZeTrovalin" too).
    static std::function<void(ZeAudioPlugin& plugin, int32_t value)> s_pluginMenuAction;

    // ---- the editor's own flags ----
    /// Set while a multiparameter editor randomises one of its banks.
    bool IsBankRandomizing() const noexcept { return m_bankRandomizing; }
    void SetBankRandomizing(bool on) noexcept { m_bankRandomizing = on; }
    /// While set, no multiparameter settings window opens from the editor: neither from a number
    /// button or a menu nor from the settings gesture on a multiparameter's controls.
    bool IsEditingBlocked() const noexcept { return m_editingBlocked; }
    void SetEditingBlocked(bool on) noexcept { m_editingBlocked = on; }
    /// Whether the device panel shows the edit view (else the Easy screen).
    bool IsEditViewShown() const noexcept { return m_editViewShown; }
    /// The size of a column (0 or 1) of the left/right splitter on the screen that is not shown;
    /// the splitter's column binds to it, and it is not stored.
    double* GetOtherScreenSplitterSize(int32_t column) noexcept
    {
        return column == 0 ? &m_splitterOther1 : &m_splitterOther2;
    }

protected:
    /// The plug-in this editor shows (it outlives the editor).
    ZeAudioPlugin& m_plugin;

private:
    /// Deletes the device editors panel's layouts, children and caption buttons (ClearEasyScreen).
    void ClearDeviceEditorsPanel();

    ZeButton* m_undoButton = nullptr;
    ZeButton* m_redoButton = nullptr;
    bool m_bankRandomizing = false;
    /// The editor's help text as it was before DocumentMainView extended it (kept once).
    ZeString m_documentationKeptHelp;
    bool m_documentationHelpKept = false;
    /// Set while DocumentEditors documents the edit view; the editor window's reset and its
    /// documentation step leave the view alone meanwhile.
    bool m_editModeShotRunning = false;
    /// Set while a documentation step of this plug-in runs, so that the editor window's own
    /// documentation hook, reached again from the windows it documents, does not start another.
    bool m_documentationStepRunning = false;
    bool m_editViewShown = true;
    bool m_editingBlocked = false;
    /// True while the plug-in sleeps on silence (shown by the sleep indicator).
    bool m_sleepingShown = false;
    double m_splitterOther1 = 0.0;
    double m_splitterOther2 = 0.0;
    /// A column size the splitter has is kept as the other screen's; when both are gone (0) and
    /// both kept ones are real sizes, the kept ones come back.
    void ReconcileSplitterSizes() noexcept;
};
