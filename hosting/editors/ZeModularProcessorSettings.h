// ZeModularProcessorSettings: the "Plugin settings" window of one module of the modular plug-in:
// its wiring, feedback send, MIDI input and triggering, comments and switches.
#pragma once

#include "gui/windowing/ZePopupWindow.h"
#include "hosting/ZeAudioPluginModular.h"

#include <cstdint>
#include <functional>
#include <vector>

class ZeLayout;
class ZePanel;
class ZeSelector;

/// Edits one module of a modular plug-in. The check boxes and value controls write the module's
/// fields directly; the input and output selections are written under the plug-in's second set-up
/// lock so that the processing never sees half a selection ("Could not acquire lock." when busy).
/// Every edit that touches the routing or the display fires ChangeEvent. The buttons end the window
/// through Finish: "Close" with kClose, "Show in popup" with kShowInPopup, "Delete" with kDelete,
/// each posting ItemChosenEvent with that code. Another window taking the focus (the rename dialog)
/// leaves it open, and a close by the window's own means posts nothing, so no module is ever
/// deleted by a lost focus. The module and the plug-in are
/// borrowed and must outlive the window; whoever opens it deletes it. GUI thread.
class ZeModularProcessorSettings : public ZePopupWindow
{
public:
    static constexpr int32_t kClose = 0;
    static constexpr int32_t kShowInPopup = 1;
    static constexpr int32_t kDelete = 2;

    ZeModularProcessorSettings(ZeAudioPluginModular& owner, ZeAudioPluginModular::Module& module);
    ~ZeModularProcessorSettings() override;

    /// The selection of input selector i (0 main, 1 side-chain, 2 second side-chain) became
    /// selection: InputIndex[i] := selection - 1 ("Auto" is -1).
    void SetInput(int32_t input, int32_t selection);
    /// The lane check boxes of a multi-input module: MaskIn and MaskInSteal from the flags.
    void SetInputMasks();
    /// OutputCount := selection + 1.
    void SetOutputCount(int32_t selection);
    /// The "Group" selector of a hosted plug-in that synchronises its phase: the plug-in's
    /// SynchronizePhaseIndex := selection - 1 (the first item is none, -1).
    void SetSyncGroup(int32_t selection);
    /// The Rename button: asks the name, then the question; on yes renames the module (one undo
    /// step; an empty name becomes a fresh one from the type's base name).
    void Rename();
    /// The Copy button: "type name;" and the module's stored settings on the clipboard.
    void Copy();
    /// Ends the window with a result and posts ItemChosenEvent with it.
    void Finish(int32_t result);

    ZeAudioPluginModular::Module& GetModule() const noexcept { return *m_module; }
    /// How many columns the window's grid of panels has (2 below 7 lanes, else 1).
    int32_t GetColumnCount() const noexcept { return m_columns; }
    /// The result the window ended with (kClose until a button ends it otherwise).
    int32_t GetResult() const noexcept { return m_result; }

    /// Fired after every edit of the routing or the display.
    ZeControlEvent ChangeEvent;
    /// The name editor and the question of Rename (tests answer them here).
    std::function<bool(ZeString& name)> editName;
    std::function<bool()> confirmRename;

private:
    /// A captioned panel in the next cell of the window's grid.
    ZePanel* AddPanel(const char* id, const char* caption, const char* help);
    void BuildInputs(int32_t inputs, int32_t lanes);
    void BuildOutputs(int32_t lanes);
    void BuildMIDIFilter();
    void BuildPhaseSynchronisation();
    void BuildFeedback();
    void BuildMIDIInput();
    void BuildMiscellaneous();
    void BuildButtons();
    void FireChange();

    ZeAudioPluginModular* m_owner;
    ZeAudioPluginModular::Module* m_module;
    ZeLayout* m_top = nullptr;
    ZeLayout* m_grid = nullptr;
    int32_t m_columns = 2;
    int32_t m_result = kClose;
    int32_t m_inputSelection[3] = {0, 0, 0};
    int32_t m_outputSelection = 0;
    int32_t m_feedbackSelection = 0;
    int32_t m_syncGroupSelection = 0;
    /// Groups a hosted processor can join ("Group 1" .. "Group 4").
    static constexpr int32_t kPhaseGroups = 4;
    std::vector<uint8_t> m_inputFlags;
    std::vector<uint8_t> m_stealFlags;
    bool m_enabled = true;
};
