// ZeModulationGraph: the modulation editor's picture of its rows over time, in which the amount of a
// row's first source is dragged.
#pragma once

#include "core/ZeEvent.h"
#include "core/containers/ZeHashMap.h"
#include "graphs/ZeGraph.h"

#include <cstdint>
#include <functional>
#include <memory>

class ZeDoubleParameter;
class ZeParameterModulation;

/// One band per row of the modulation in use (A, B, ...), each showing the row's combined value over
/// the last kHistoryLength ticks as a line (newest at the end of the band), a line at the amount of
/// the row's first source and the row's letter. The bands stand one under another, or side by side
/// with `vertical`; across a band the values run from -1 to 1 (bottom to top, or left to right).
///
/// A left press in a band sets the amount of the row's first source to the value under the pointer
/// and a drag moves it with the pointer (a tenth as fast with Ctrl); a right press puts it back to
/// its default. Each gesture is one step of `runAction` (the editor's undo step; the change runs
/// plainly without one) and fires AmountEditedEvent after every change.
///
/// The modulation is borrowed and must outlive the graph; the graph owns its traces. GUI thread.
class ZeModulationGraph : public ZeGraph
{
public:
    static constexpr int32_t kHistoryLength = 128;

    /// The recent values of one row: a ring of kHistoryLength values, `next` the slot written next.
    struct Trace
    {
        float values[kHistoryLength] = {};
        int32_t next = 0;
        int32_t count = 0;

        void Add(float value) noexcept;
        /// The i-th value from the oldest kept (0 <= i < count).
        float At(int32_t i) const noexcept;
    };

    explicit ZeModulationGraph(ZeParameterModulation* modulation);
    ~ZeModulationGraph() override;

    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override;
    /// The space the row labels need: s = (the editor's font height + 4) x rows, as (s, 0) when the
    /// bands stand side by side (vertical), else (0, s).
    void GetMinimalSize(int32_t& width, int32_t& height, ZeGraphEditor& editor) override;
    int32_t OnMessage(ZeGraphEditor& editor, ZeControlMessage& message) override;
    /// 0 while no press edits; during one 13 (no cursor) with Ctrl held, else 6 (arrow).
    int32_t GetCursor(ZeGraphEditor& editor, ZePoint point) override;

    /// Sets the number of rows shown (0..4); the traces of rows no longer shown are dropped.
    void SetRows(int32_t count);
    int32_t GetRows() const noexcept { return m_rows; }
    /// Takes one more value of every row shown into its trace (the editor's tick).
    void Sample();
    /// The trace of a row, made on first use.
    Trace& GetTrace(int32_t row);
    /// The number of traces held.
    int32_t GetTraceCount() const noexcept { return m_traces.Count(); }

    /// The band of a row inside the plot rectangle (inclusive corners).
    ZeRect GetBand(const ZeRect& plot, int32_t row) const noexcept;
    /// The row whose band holds the point (editor coordinates), -1 for none.
    int32_t RowAt(const ZeGraphEditor& editor, ZePoint point) const noexcept;
    /// The value -1..1 at a point across a row's band.
    double ValueAt(const ZeGraphEditor& editor, int32_t row, ZePoint point) const noexcept;

    bool vertical = false;
    /// The two editing flags: a left press (drag) and a right press in progress.
    bool leftDrag = false;
    bool rightPress = false;
    /// Runs one user gesture as an undo step (empty: the gesture just runs).
    std::function<void(const std::function<void()>&)> runAction;
    /// Fired with the graph after a gesture changed an amount.
    ZeEvent<ZeModulationGraph*> AmountEditedEvent;

private:
    /// The amount the row's first source has, null when the row has none.
    ZeDoubleParameter* AmountOf(int32_t row) const noexcept;
    void SetAmount(int32_t row, double value);
    bool OnLeftDown(ZeGraphEditor& editor, ZePoint point, bool fine);
    bool OnDrag(ZeGraphEditor& editor, ZePoint point, bool fine);
    bool OnRightDown(ZeGraphEditor& editor, ZePoint point);

    ZeParameterModulation* m_modulation;
    int32_t m_rows = 0;
    ZeHashMap<int64_t, std::unique_ptr<Trace>> m_traces;
    /// The trace found last, so that the bands' look-ups in one paint or sample hash once each.
    Trace* m_cached = nullptr;
    int32_t m_cachedRow = -1;
    int32_t m_dragRow = -1;
    ZePoint m_lastPoint;
};
