// ZeBarGraph: a graph of one bar per value of a float array, labelled as harmonics.
#pragma once

#include "core/ZeEvent.h"
#include "graphs/ZeGraph.h"
#include "graphs/ZeValueGraph.h"
#include "gui/ZeControl.h"

#include <cstdint>

/// One bar per value of a borrowed float array (count from a borrowed int), from the default
/// value's level to the value's level over minimum..maximum. The first bar is labelled
/// "Fundamental" and every bar whose number is 2^k "+k oct". Dragging with the left button sets the
/// bar under the pointer (quantised to the step count when it is above 1) and executes ValueEvent
/// at once with the bar index as code; with Ctrl held the pressed bar moves from its value by a
/// thousandth of the range per pixel of vertical motion. A right press on a bar opens its menu ("Default value", and
/// "Help" when the editor has a help text). The array and the count belong to the caller and must
/// outlive the graph. GUI thread.
class ZeBarGraph : public ZeGraph
{
public:
    ZeBarGraph() noexcept;

    void GetRange(double& minX, double& maxX, double& minY, double& maxY) override;
    void UpdateTransform(ZeGraphEditor& editor) override;
    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override;
    int32_t OnMessage(ZeGraphEditor& editor, ZeControlMessage& message) override;
    int32_t GetCursor(ZeGraphEditor& editor, ZePoint point) override;

    /// The bar under a pixel (editor coordinates), or -1.
    int32_t BarAt(ZePoint pixel) const noexcept;
    /// The value at a pixel row, clamped to the range and quantised by the step count.
    double ValueAt(int32_t pixelY) const noexcept;
    /// Stores value into the bar's slot, executes ValueEvent with the index and repaints.
    void SetBarValue(ZeGraphEditor& editor, int32_t bar, double value);
    int32_t GetCount() const noexcept { return count != nullptr ? *count : 0; }
    /// Opens the bar's menu at the cursor, held by the editor (replacing its open menu).
    void ShowMenu(ZeGraphEditor& editor, int32_t bar);
    /// The menu's choice for the bar: 1 resets it to the default value (ValueEvent, repaint),
    /// 2 opens the help window for the editor; other values do nothing.
    void OnMenuChoice(ZeGraphEditor& editor, int32_t bar, int64_t choice);

    float* values = nullptr;
    int32_t* count = nullptr;
    double minimum = 0.0;
    double maximum = 1.0;
    double defaultValue = 0.0;
    int32_t steps = 0;
    int32_t secondColorIndex = 4;
    int32_t alphaFactor = 220;
    ZeGraphMapping mapping;
    /// Executed at once after a bar was set by the pointer (code: the bar index).
    ZeEvent<ZeControlEventArgs> ValueEvent;

private:
    bool m_dragging = false;
    bool m_rightPress = false;
    /// The bar, pixel row and value of the last left press: a fine drag moves from there.
    int32_t m_pressBar = -1;
    int32_t m_pressY = 0;
    double m_pressValue = 0.0;
    /// The bar whose menu is open.
    int32_t m_menuBar = -1;
};
