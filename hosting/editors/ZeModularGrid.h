// ZeModularGrid: the modular designer's grid of lanes and rows, with the input labels above, the
// output lanes below and the connections between modules drawn as lines.
#pragma once

#include "gui/ZeControl.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeAudioPluginModular;
class ZeModularProcessorSettings;
class ZeProcessorPasteBrowser;

/// The grid control "ModularGrid" of a modular plug-in. A left press on a module selects it (and
/// starts a drag that moves it to an empty cell), on an empty cell opens the processor browser for
/// that cell; a right press on a module opens its settings window ("Show in popup" there opens its
/// editor window, "Delete" deletes it); a double-click flips the module's "Enabled" switch; a middle
/// press opens the module's editor in a window of its own (an empty cell opens nothing); presses on the output row
/// toggle the lane's output. Ctrl flips the hosted plug-in's bypass, Alt deletes the module, Shift opens its editor
/// window. Does not own the plug-in; owns the browser it opened. GUI thread.
class ZeModularGrid : public ZeControl
{
public:
    struct Span
    {
        int32_t first = 0;
        int32_t last = 0;
    };
    struct Cell
    {
        int32_t lane = -1;
        int32_t row = -1;
    };

    ZeModularGrid(ZeControl* parent, ZeAudioPluginModular& owner);
    ~ZeModularGrid() override;

    ZeSize GetContentMinimalSize(ZeSize size) override;
    void UpdateClipRect() override;
    void PaintContents(ZeDrawer& drawer) override;
    int32_t OnMessage(ZeControlMessage& message) override;
    int32_t GetHitTestCode(ZePoint point, ZeObject** cursor) override;

    /// The cell under a point of the control (row = the row count for the output row); a miss,
    /// the gaps between boxes included, is (-1, -1).
    Cell CellFromPoint(ZePoint point) const noexcept;
    /// Recomputes the lane and row spans from the client rectangle (nothing without lanes or rows).
    void ComputeSpans();
    /// The rectangle of a processing cell (row -1 the input row, the row count the output row).
    ZeRect CellRect(int32_t lane, int32_t row) const noexcept;
    /// Opens the processor browser for the cell; the choice places a module there.
    void OpenBrowser(Cell cell);
    /// Answers the browser's choice for the remembered cell: 9 the clipboard's processor with its
    /// settings, 10 + k catalogue entry k.
    void OnBrowserChoice(int64_t value);
    ZeProcessorPasteBrowser* GetBrowser() const noexcept { return m_browser.get(); }
    /// Opens the settings window of the cell's module (the one open before is deleted).
    void OpenSettings(Cell cell);
    /// Answers the settings window's result for its module's cell.
    void OnSettingsResult(Cell cell, int64_t result);
    ZeModularProcessorSettings* GetSettings() const noexcept { return m_settings.get(); }

    /// The text colour on a fill: black on a bright fill, the fill's hue at full brightness on a
    /// dark one, white on black; the fill's alpha kept.
    static ZeColor Contrast(ZeColor fill) noexcept;

    const std::vector<Span>& GetLaneSpans() const noexcept { return m_lanes; }
    const std::vector<Span>& GetRowSpans() const noexcept { return m_rows; }
    bool IsDragging() const noexcept { return m_drag; }

private:
    /// Ctrl, Alt or Shift on a module; true when one applied.
    bool HandleModifiedClick(Cell cell, uint8_t modifiers);
    void ToggleOutput(int32_t lane);
    int32_t RowSlotCount() const noexcept;

    ZeAudioPluginModular* m_owner;
    std::vector<Span> m_lanes;
    std::vector<Span> m_rows;
    bool m_showInputs = false;
    bool m_drag = false;
    std::unique_ptr<ZeProcessorPasteBrowser> m_browser;
    Cell m_browserCell;
    std::unique_ptr<ZeModularProcessorSettings> m_settings;
};
