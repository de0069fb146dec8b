// ZeLFOEditor: the window of one modulator: its target list with the selected target's range, the
// page of its mode, its presets and randomisation.
#pragma once

#include "gui/ZeControl.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/editors/window/ZePluginEditorKit.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ZeButton;
class ZeValueBinding;
class ZeCheckBox;
class ZeEdit;
class ZeKnob;
class ZeLayoutGrid;
class ZeADSREditor;
class ZeCaptionButton;
class ZeLayout;
class ZeLevelDetectorPanel;
class ZeLFO;
class ZeLFOMeters;
class ZeListBox;
class ZeMIDIResetEditor;
class ZePanel;
class ZeSignalGeneratorEditor;
class ZeSwitcher;
class ZeTabSet;
class ZeXMLElement;

/// The window "Modulator_Editor" ("Modulator {n}"): caption buttons "Random", the modulator's
/// "ZeModulator" presets, " R ", " W ", "Map" and "Enable"; the "LFOMode" panel (the tab set
/// "LFOMode" and one page per kind: Normal with the shape editor, the rate and the MIDI reset;
/// Follower; Envelope with the trigger, the envelope generator's editor and the analyzer; Random;
/// Pitch; without an audio input only Normal, Envelope and Random) and the "LFOParameters" panel
/// with the target-list presets (the target list "ParameterList" with add, delete, Learn, up and
/// down, and "ParameterSettings" of the selected target: "Parameter", "Name", "RangeMode", the
/// Value / Max / Depth knobs, "Invert", "UseFirstRange", "Shape" with its Enable; then
/// "RestoreWhenDisabled" and "Assignable parameter ranges"). Every target change is made under the modulator's
/// lock (the plug-in lock first where host values change); actions that change the list are one
/// undo step. At most one window per modulator (Open). The modulator and its plug-in must outlive
/// the window. GUI thread.
class ZeLFOEditor final : public ZeControl
{
public:
    static const char* const kModeNames[5];

    ZeLFOEditor(int32_t index, ZeLFO& modulator, int32_t target);
    ~ZeLFOEditor() override;

    /// Closes the modulator's open window, then opens a new one showing target (-1: the first).
    static ZeLFOEditor* Open(ZeLFO& modulator, int32_t target);
    static ZeLFOEditor* Find(const ZeLFO* modulator) noexcept;
    /// Closes and deletes the modulator's open window; false when it has none.
    static bool Close(const ZeLFO& modulator);
    /// Closes and deletes every modulator window of the plug-in.
    static void CloseAll(const ZeAudioPlugin* plugin);
    /// The parameter menu's modulator actions on the plug-in: "ModulatorSettings" (the modulator's
    /// window at the link) and "AssignModulator" (a link to host parameter #index over the full
    /// range, one undo step, the modulator switched on, then its window at the link); true when the
    /// action was one of them.
    static bool OnModulationMenuAction(ZeAudioPlugin& plugin, ZePluginEditorKit::ModulationAction action, int32_t index,
                                       int32_t item, int32_t link);

    /// The list (rebuilt when asked) and the selected target's controls from the modulator.
    void UpdateParameterList(bool rebuild);
    /// The follower's (0) and the envelope's (1) meters panels of the window's pages (built while
    /// the page shows them), fed from the modulator's meter feeds.
    ZeLFOMeters& GetMeters(int32_t kind) noexcept { return *m_meters[kind == 1 ? 1 : 0]; }
    /// Shows the page of the modulator's mode. Without an audio input the tabs are "Normal",
    /// "Envelope" and "Random": a follower kind shows the Normal tab, a pitch kind the Random tab.
    void SelectModeTab();
    /// Repaints and sets the enabled states that follow the modulator's switches: "Frequency" while
    /// the tempo sync is off, "Sync" while it is on; the envelope's audio-trigger panels while it is
    /// triggered by audio, its "MIDI" panel while by MIDI; the projection and "Auto-tune" panels
    /// marked active while their switch is on.
    void UpdateEnabledStates();
    /// At every frame: a kind or a target count changed elsewhere (a load, an undo) refreshes the
    /// window (Refresh) or its list.
    void FollowModulator();
    /// The oscillator's phase of the last block as the shape editor's marker (none while the
    /// modulator does not run); run at every frame.
    void ShowOscillatorPhase();
    /// After a change shown from elsewhere: the list, the mode page and a repaint.
    void Refresh();
    /// After the whole modulator changed (a preset of its own loaded, randomised or restored):
    /// Refresh, then the generator's table built from the loaded shape and the detectors set up
    /// for the mode (under the plug-in lock).
    void RefreshAll();
    int32_t GetSelectedTarget() const noexcept { return m_selected; }
    ZeLFO& GetModulator() const noexcept { return m_modulator; }

    // ---- actions (the controls call these) ----
    /// Inserts targets after the selected one in the given order, the last one selected.
    void AddTargets(const std::vector<int32_t>& parameters);
    /// Deletes the selected target; an enabled modulator first sets its host value back.
    void DeleteTarget();
    /// The selected target one place up (-1) or down (+1).
    void MoveTarget(int32_t step);
    /// The selected target's parameter becomes parameter (negative: nothing).
    void ChooseTarget(int32_t parameter);
    void RenameTarget(const ZeString& name);
    /// The "Value" (role 0), "Max" (1) or "Depth" (2) knob changed: the selected target's host face
    /// of that role announces the change (one of the first eight targets, while the faces exist).
    void OnRangeKnob(int32_t role);
    /// "Transformation shape": the selected target's shape in the modal envelope editor
    /// "Modulator_TransformationShape" with its "Enable" switch; each change of the shape reaches
    /// the target's evaluable shape at once. Nothing without a selected target.
    void OnTransformationShape();
    /// The selected target's evaluable shape built again from its shape (under the modulator's lock).
    void OnShapeChanged();
    /// Runs with the shape editor before its modal loop starts; tests close it here.
    static std::function<void(ZeControl& window)>& ShapeEditorShownHook() noexcept;
    /// Without Shift: the settings are kept for Shift and a random "ZeModulator" preset is loaded;
    /// with Shift: the kept settings come back once. The targets never change.
    void Randomize(bool shift);
    /// The mode tab changed: with an audio input the kind becomes the tab under the plug-in lock and
    /// the detectors the new kind listens through are set up; without one tab 0, 1, 2 stand for the
    /// kinds 0, 2, 3, set without the lock.
    void OnModeChanged();
    /// "Set frequency": the frequency becomes the speed the modulator last ran at (clamped to its
    /// range); before the modulator has run, the error box says "Please run the modulator first.".
    void SetFrequency();
    /// "Advanced": makes sure the modulator's level detector exists and opens its "Advanced
    /// settings" window ("AdvancedDetectorSettings") below the button, non-modally, in place of the
    /// one opened before (which is deleted); every change in it sets the detector up again.
    void OnAdvancedDetectorSettings();
    /// The open "AdvancedDetectorSettings" window (owned), or null.
    ZeLevelDetectorPanel* GetAdvancedWindow() const noexcept { return m_advancedWindow.get(); }

    ZePanel* modePanel = nullptr;
    ZeTabSet* modeTabs = nullptr;
    /// "LFOModePanel": the pages, one shown at a time.
    ZePanel* modePagesPanel = nullptr;
    ZeSignalGeneratorEditor* signalEditor = nullptr;
    ZeCaptionButton* syncButton = nullptr;
    ZePanel* frequencyPanel = nullptr;
    ZePanel* syncPanel = nullptr;
    /// The MIDI reset's settings panel ("MIDIResetEditor").
    ZeMIDIResetEditor* midiResetPanel = nullptr;
    ZeADSREditor* adsrEditor = nullptr;
    ZePanel* autoTunePanel = nullptr;
    /// The envelope page's panels enabled only while it is triggered by MIDI, or by audio.
    std::vector<ZeControl*> midiTriggerPanels;
    std::vector<ZeControl*> audioTriggerPanels;
    ZePanel* parametersPanel = nullptr;
    ZePanel* settingsPanel = nullptr;
    ZeListBox* parameterList = nullptr;
    ZeButton* parameterButton = nullptr;
    ZeEdit* nameEdit = nullptr;
    ZeSwitcher* rangeModeSwitcher = nullptr;
    ZeKnob* knobs[3] = {nullptr, nullptr, nullptr};
    ZeCheckBox* invertBox = nullptr;
    ZeCheckBox* useFirstRangeBox = nullptr;
    /// "Shape" ("Transformation shape") and, inside it, its "Enable" switch of the target's shape.
    ZeButton* shapeButton = nullptr;
    ZeButton* shapeEnableButton = nullptr;
    ZeButton* learnButton = nullptr;
    /// The "Advanced" buttons of the follower's and the envelope's pages.
    ZeButton* advancedButtons[2] = {nullptr, nullptr};
    /// The page of each kind (Normal, Follower, Envelope, Random, Pitch); null for a kind without a
    /// page (Follower and Pitch without an audio input).
    std::vector<ZePanel*> pages;
    /// The "Project" panels of the follower (with an audio input), envelope and random pages, in page order.
    std::vector<ZePanel*> projectionPanels;

private:
    /// Tells the host the host-parameter values that changed (after adding, deleting or moving targets).
    void NotifyHost();
    void BuildCaptionButtons();
    void BuildModePanel();
    void BuildNormalPage();
    void BuildFollowerPage();
    void BuildEnvelopePage();
    void BuildRandomPage();
    void BuildPitchPage();
    /// A caption-less page of the kind, added as the tab named after it.
    ZePanel* AddPage(int32_t kind, const char* help);
    /// A labelled switcher on a choice binding of an int of the modulator (the switcher owns it).
    ZeSwitcher* AddChoice(ZeControl* parent, const char* id, const char* label, ZeValueBinding* binding,
                          const char* help);
    /// A check box writing a flag of the modulator, in the layout (null: a new top side layout).
    ZeCheckBox* AddFlagBox(ZeControl* parent, ZeLayout* layout, const char* id, const char* caption, bool& flag,
                           const char* help);
    /// A captioned panel in a new top side layout of the page, without vertical stretch; collapsible
    /// and collapsed when asked.
    ZePanel* AddCollapsedPanel(ZeControl* page, const char* id, const char* caption, const char* help, bool collapsed);
    /// The caption button of the modulator's "Side-chain" switch (with an audio input only).
    void AddSideChainButton(ZeControl* panel);
    /// The "Input from feedback" switcher of a signal page (Off, channels 1 to 16).
    void AddFeedbackChannel(ZeControl* page);
    void BuildParametersPanel();
    void BuildSettingsPanel();
    /// The pitch and transient modulation, "TransientMode" and "ReleaseTimeMode" of the follower's
    /// or the envelope's page.
    void AddAdvancedDetectorSettings(ZeControl* page, ZeLayoutGrid* grid, bool envelope);
    /// The collapsible "Project" panel with its "Enable" caption button on project; full pages
    /// take two columns, the random page four.
    ZePanel* AddProjectionPanel(ZeControl* page, bool full, bool& project, ZeDoubleParameter& phase,
                                ZeDoubleParameter& size);
    /// The "Meters" panel of the follower (kind 0, "Level") or the envelope (1, "Analyzer").
    void AddMeterPanel(ZeControl* page, int32_t kind);
    /// Updates the meters and the oscillator's marker at every frame from now on (once).
    void StartFrames();
    /// A change in the "Advanced settings" window: the level detector is set up again.
    void OnDetectorSettingsChanged();
    /// One undo step of the plug-in around an action; a ZeException goes to the error box.
    void Run(const std::function<void()>& action);
    /// The plug-in's host parameters may have changed (link parameters or advanced shape parameters
    /// made or dropped): its parameter list is built again, with the replacement log.
    void OnParameterSetChanged();

    ZeAudioPlugin* m_plugin;
    ZeLFO& m_modulator;
    int32_t m_index;
    int32_t m_selected = 0;
    /// Whether the plug-in has an audio input: all five kinds have tabs, else only three.
    bool m_audioInput = true;
    /// What the "Side-chain" caption buttons show (one per detector panel).
    std::vector<std::unique_ptr<bool>> m_sideChainShown;
    int32_t m_ownRangeMode = 4;
    uint8_t m_invert = 0;
    uint8_t m_useFirstRange = 0;
    bool m_ownShapeEnabled = false;
    /// What the envelope page's "Trigger" button shows: the "Trigger" parameter.
    bool m_triggerShown = false;
    /// The kind and the number of targets the window shows.
    int32_t m_shownMode = 0;
    int32_t m_shownLinkCount = 0;
    double m_ownValues[3] = {0.5, 0.5, 0.5};
    std::unique_ptr<ZeXMLElement> m_snapshot;
    bool m_snapshotValid = false;
    bool m_ticking = false;
    /// What the caption's "Enable" switch shows: the modulator's "Enabled" as of the last frame.
    bool m_enabledShown = false;
    std::unique_ptr<ZeLevelDetectorPanel> m_advancedWindow;
    std::unique_ptr<ZeLFOMeters> m_meters[2];
};
