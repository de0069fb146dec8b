// ZeArpEditor: the arpeggiator's window with its five step matrices (notes, octaves, velocity,
// length, probability), their randomise and clear buttons, the shift buttons and the play marker;
// ZeArpMatrixGrid: the cell grid that edits one matrix.
#pragma once

#include "gui/ZeControl.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeArp;
class ZeAudioPlugin;
class ZeButton;
class ZePresetManager;
class ZePresetObject;

/// A grid of rows x 32 on/off cells over a byte matrix (row-major, 32 bytes a row; borrowed), with
/// row labels on the left. A click switches a cell; with oneRowPerColumn, switching a cell on
/// first switches the other cells of its column off. Columns from activeColumns on are drawn
/// inactive (their cells keep their values); the marked column is the step played last. GUI thread.
class ZeArpMatrixGrid final : public ZeControl
{
public:
    ZeArpMatrixGrid(ZeControl* parent, const ZeString& id, std::vector<ZeString> labels, bool oneRowPerColumn);

    /// Switches a cell as a click does; false outside the grid.
    bool ToggleCell(int32_t row, int32_t column);
    /// The cell under a point relative to the window; false outside the cells.
    bool CellAt(ZePoint point, int32_t& row, int32_t& column) const;
    int32_t GetRowCount() const noexcept { return static_cast<int32_t>(rowLabels.size()); }

    ZeSize GetContentMinimalSize(ZeSize size) override;
    void PaintContents(ZeDrawer& drawer) override;
    int32_t OnMessage(ZeControlMessage& message) override;

    static constexpr int32_t kColumns = 32;
    static constexpr int32_t kLabelWidth = 120;
    static constexpr int32_t kCellWidth = 16;
    static constexpr int32_t kCellHeight = 12;

    std::vector<ZeString> rowLabels;
    uint8_t* cells = nullptr;
    bool oneRowPerColumn = false;
    int32_t activeColumns = kColumns;
    int32_t markedColumn = 0;
};

/// The "Arp_Editor" window ("Arpeggiator") of a plug-in's arpeggiator. Every control is bound to the
/// arpeggiator's values and the grids to the current bank's matrix set, re-bound by Refresh. The
/// plug-in and the arpeggiator must outlive it. GUI thread.
class ZeArpEditor final : public ZeControl
{
public:
    enum Matrix
    {
        kNotes,
        kOctaves,
        kVelocity,
        kLength,
        kProbability,
        kMatrixCount
    };

    ZeArpEditor(ZeAudioPlugin* plugin, ZeArp* arp);
    ~ZeArpEditor() override;

    /// The arpeggiator's open editor, or null.
    static ZeArpEditor* Find(const ZeArp* arp) noexcept;
    /// Opens the arpeggiator's editor window in place of an open one, or with toggle closes the open
    /// one (then null). The window is owned by the caller of this and deleted by the next toggle or
    /// by OnEditorClosed with destroy.
    static ZeArpEditor* ToggleEditor(ZeArp& arp, bool toggle);
    static void OnEditorClosed(ZeArp& arp, bool destroy);
    /// An Enable switch of the button or the window was clicked: Enabled takes its state and
    /// announces it (host, controls), the open window is repainted and the plug-in set up again,
    /// reporting its latency.
    static void ApplyEnableSwitch(ZeArp& arp, bool on);
    /// The plug-in editor's "Arp" button in parent (which owns it): it opens and closes the editor,
    /// shows the arpeggiator switched on, holds an enable box and, withRandomize, the Randomize
    /// button. Null when the plug-in has no arpeggiator.
    static ZeButton* CreateArpButton(ZeAudioPlugin& plugin, ZeControl* parent, bool withRandomize);

    /// The grids' bindings, one-row rule, active columns and markers from the arpeggiator.
    void Refresh();
    /// The arpeggiator played a step: every grid marks the step played last.
    void OnPlayPosition();
    /// The note matrix's "Randomize" (one note a step with "Monophonic", else one to four) and
    /// "Clear"; the octave matrix's; the velocity, length or probability matrix's (kVelocity,
    /// kLength, kProbability; other matrices change nothing). Each repaints the editor.
    void OnRandomizeSequence();
    void OnClearSequence();
    void OnRandomizeOctaves();
    void OnClearOctaves();
    void OnRandomizeValues(int32_t matrix);
    void OnClearValues(int32_t matrix);
    /// Every matrix n steps later (wrapping): "ShiftRight" +1, "ShiftLeft" -1.
    void OnShift(int32_t n);
    /// The step played last: ((step index + Steps - 1) mod Steps) within 0 .. Steps - 1.
    int32_t GetMarkedColumn() const noexcept;

    ZeArpMatrixGrid* grids[kMatrixCount] = {};

    /// The presets of the current bank's matrices ("ZeArpMatrix"); their current preset is the
    /// arpeggiator's matrix-preset record.
    ZePresetManager& GetMatrixPresets() noexcept { return *m_matrixPresets; }

private:
    ZeAudioPlugin* m_plugin;
    ZeArp* m_arp;
    /// What the caption's "Enable" button shows: Enabled, whichever switch, host or load changed it.
    bool m_enableShown = false;
    std::unique_ptr<ZePresetObject> m_matrixPresetObject;
    std::unique_ptr<ZePresetManager> m_matrixPresets;
};
