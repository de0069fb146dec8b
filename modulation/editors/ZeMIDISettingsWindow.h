// ZeMIDISettingsWindow: the window that sets up how a plug-in reacts to MIDI (its controllers and
// note controllers, the main controllers, preset switching, the accepted channels), with learning
// from the MIDI the plug-in receives.
#pragma once

#include "gui/ZeControl.h"
#include "presets/ZeCurrentPreset.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"

#include <cstdint>
#include <memory>

class ZeAudioPlugin;
class ZeButton;
class ZeCaptionButton;
class ZeLayoutGrid;
class ZeListBox;
class ZeMIDIController;
class ZeMIDIControllerSet;
class ZeMIDINoteController;
class ZePanel;
class ZeTabSet;

/// The "MIDI_Settings" window of one plug-in: a tab set over the pages "Controllers", "Main
/// controllers", "Notes", "Preset switch" and "Channels" (each only when the plug-in has what it
/// edits; "Channels" always). The detail panels of the two list pages show the selected row and are
/// rebuilt by ActualiseControls. Learning: while the window shows, the plug-in's MIDI activity makes
/// the selected controller take the incoming channel and source, a note-on the selected note
/// controller's channel and note, and a touched parameter the selected row's target. At most one
/// window per plug-in (Open replaces it); the plug-in closes it as its editor's contents go and as
/// it goes itself (its tool windows, ZeModulationEditorKit::CloseMIDISettings). GUI thread.
class ZeMIDISettingsWindow final : public ZeControl
{
public:
    /// Builds the window hidden, with row index of the controllers (or, past them, of the note
    /// controllers) selected; learn sets the controllers' learn flag for a controller row.
    ZeMIDISettingsWindow(ZeAudioPlugin* plugin, int32_t index, bool learn);
    ~ZeMIDISettingsWindow() override;

    /// Closes the plug-in's window if there is one, then builds and shows a new one. With toggle an
    /// open window is only closed (null is returned): a second toggle call closes what the first opened.
    static ZeMIDISettingsWindow* Open(ZeAudioPlugin* plugin, int32_t index, bool learn, bool toggle = false);
    /// The plug-in's open window; null once the user has closed it.
    static ZeMIDISettingsWindow* Find(const ZeAudioPlugin* plugin) noexcept;
    /// Closes and deletes the plug-in's window, open or already closed by the user.
    static void Close(const ZeAudioPlugin* plugin);

    /// Rebuilds the detail panels for the selected rows, refreshes the rows' texts and the target
    /// buttons, and repaints.
    void ActualiseControls();
    /// Positive client area, and the window and all its parents visible.
    bool IsShowing() const noexcept;

    // ---- the handlers (the plug-in's events and the page controls call these) ----
    /// value = (source << 32) | (channel + 1).
    void OnMIDIActivity(int64_t value);
    /// value = (note << 32) | (channel + 1).
    void OnNoteOn(int64_t value);
    void OnParameterTouched(int32_t index);
    /// Exchanges the selected row's settings with the row step (-1 or +1) away; list 0: the
    /// controllers, 1: the note controllers.
    void MoveSelected(int32_t list, int32_t step);
    void ResetSelected(int32_t list);
    /// The selected row's target set to index (enabling the row); index < 0 only enables it.
    void SetSelectedTarget(int32_t list, int32_t index);
    /// Enables the selected row and runs the plug-in's parameter chooser for its target.
    void ChooseTarget(int32_t list);
    /// A row's check box changed: every row's controller (list 0) or note controller (list 1)
    /// takes its row's check as "Enabled" and announces a change; the rows are shown again.
    void SetRowsChecked(int32_t list);

    ZeMIDIController* GetSelectedController() const noexcept;
    ZeMIDINoteController* GetSelectedNoteController() const noexcept;
    ZeTabSet* GetTabSet() const noexcept { return m_tabs; }
    ZeListBox* GetControllerList() const noexcept { return m_controllerList; }
    ZeListBox* GetNoteControllerList() const noexcept { return m_noteList; }
    /// The texts the rows show (a controller row: source, " -> " and target; empty when unassigned).
    ZeString GetRowText(int32_t list, int32_t row) const;

    /// The presets of the controller settings: saving and loading store the plug-in's controllers
    /// (ZeAudioPlugin::StoreControllers); a load is one undo step and refreshes the window.
    struct ControllerPresets final : ZeStoredPresetObject
    {
        explicit ControllerPresets(ZeMIDISettingsWindow& owner)
            : window(owner)
        {
        }
        void Store(ZeStoreContext& context) override;
        ZeMIDISettingsWindow& window;
    };
    ControllerPresets presetObject{*this};
    ZePresetManager presets;
    /// The presets of the Main controllers page: the plug-in's main-controller table (and MPE
    /// flags), saved and loaded through ZeAudioPlugin::StoreMainControllers.
    struct MainControllerPresets final : ZeStoredPresetObject
    {
        explicit MainControllerPresets(ZeMIDISettingsWindow& owner)
            : window(owner)
        {
        }
        void Store(ZeStoreContext& context) override;
        ZeMIDISettingsWindow& window;
    };
    MainControllerPresets mainPresetObject{*this};
    ZePresetManager mainPresets;
    /// The main-controller presets' current preset, kept in the plug-in's record after each load.
    ZeCurrentPreset mainCurrentPreset;

    bool controllersLearn = false;
    bool notesLearn = false;
    bool mainLearn[16] = {};
    bool triggerLearn = false;
    bool simulationLearn = false;

    /// The MPE settings changed (Enable, zone, member channels): the plug-in's MIDI handling takes
    /// the zones, the MPE channel mask shows the channels they accept, the page repaints.
    void OnMPEChange();
    /// The channels the MPE zone accepts as a mask (bit n: MIDI channel n + 1): all while MPE is off,
    /// else the zone's master channel (1 lower, 16 upper) and its member channels next to it.
    static int32_t MPEChannelMask(bool on, int32_t zone, int32_t members) noexcept;

private:
    void BuildControllersPage();
    void BuildMainControllersPage();
    void BuildNotesPage();
    void BuildPresetSwitchPage();
    void BuildChannelsPage();
    /// A check box over a flag of the plug-in, on a row of its own.
    ZeControl* AddFlagBox(ZeControl* parent, const char* id, const char* caption, bool* flag, const char* help);
    /// The Enable caption button of the panel over the flag: it switches the panel's contents (never
    /// its caption row); slot 0 to 4 keeps it among the window's five Enable buttons, -1 does not.
    ZeCaptionButton* AddContentsSwitch(ZePanel* panel, bool* flag, int32_t slot);
    /// Whether a page shows its caption row (for caption buttons of its own).
    enum class PageCaption
    {
        Hidden,
        Shown,
    };
    /// A page of the tab set, shown only while it is the first.
    ZePanel* AddPage(const char* id, const char* caption, PageCaption row = PageCaption::Hidden);
    /// The list of a page: its caption, check boxes, the Reset, Up and Down buttons at its top, and
    /// the handlers of its rows (list 0: the controllers, 1: the note controllers).
    ZeListBox* BuildList(ZePanel* rows, int32_t list, const char* id, const char* caption, int32_t width,
                         int32_t count);
    /// Empties the list's detail panel and adds the target button (showing the caption, or the
    /// prompt while empty) and the "MIDI" panel with its Learn caption button; answers the panel's
    /// four-column grid (and the panel through panel).
    ZeLayoutGrid* BuildTargetAndLearn(int32_t list, const ZeString& caption, ZePanel** panel);
    /// Repaints the detail controls and the rows as the plug-in's controllers change elsewhere.
    void WatchControllers();
    void BuildControllerDetails();
    void BuildNoteDetails();
    void RefreshRows();

    ZeAudioPlugin* m_plugin;
    ZeMIDIControllerSet* m_set = nullptr;
    /// Set when the user closes the window: Find no longer answers it and learning stops.
    bool m_closed = false;
    ZeTabSet* m_tabs = nullptr;
    ZePanel* m_pages = nullptr;
    ZeListBox* m_controllerList = nullptr;
    ZeListBox* m_noteList = nullptr;
    ZeButton* m_controllerTarget = nullptr;
    ZeButton* m_noteTarget = nullptr;
    ZePanel* m_controllerDetails = nullptr;
    ZePanel* m_noteDetails = nullptr;
    ZePanel* m_triggerPanel = nullptr;
    ZePanel* m_channelsPage = nullptr;
    ZeControl* m_mpeMask = nullptr;
    int32_t m_notesTab = -1;
    /// The Enable buttons of the Controllers page, the Notes page, the preset previous/next
    /// trigger, the program-change simulation and the program change in presets (null when absent);
    /// the refresh re-applies each to what it switches.
    ZeCaptionButton* m_enableButtons[5] = {};
};
