// ZeMultiParameterBarGraph: a graph that shows several multiparameters as bars and sets them by
// pointer (drawing across the bars, fine Ctrl-drags, Shift-click value entry, the bar menu).
#pragma once

#include "core/ZeEvent.h"
#include "graphs/ZeGraph.h"
#include "graphs/ZeValueGraph.h"
#include "gui/ZeControl.h"

#include <cstdint>
#include <vector>

class ZeMultiParameter;

/// One bar per multiparameter (borrowed; they must outlive the graph), with their values over
/// minimum..maximum. With verticalBars the bars stand side by side and their value runs upwards,
/// else they lie one under the other and the value runs to the right. Pointers 0 (the mouse) to 15
/// (touch contacts) keep states of their own. ChangeEvent is executed at once after a bar was set
/// (code: the bar index). GUI thread.
class ZeMultiParameterBarGraph : public ZeGraph
{
public:
    ZeMultiParameterBarGraph() noexcept;

    void GetRange(double& minX, double& maxX, double& minY, double& maxY) override;
    void UpdateTransform(ZeGraphEditor& editor) override;
    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override;
    int32_t OnMessage(ZeGraphEditor& editor, ZeControlMessage& message) override;

    /// The pointer handling; 1 when the message was used.
    int32_t OnPointer(ZeGraphEditor& editor, ZeControlMessage& message);
    /// The bar under a point relative to the editor, or -1.
    int32_t BarAt(ZePoint point) const noexcept;
    /// Sets the bar's multiparameter (clamped to its range and applied).
    void SetBarValue(int32_t bar, double value);
    /// The bar's multiparameter back to its default; the change event, a repaint.
    void ResetBarToDefault(ZeGraphEditor& editor, int32_t bar);
    /// The bar menu ("Default value", and "Help" when the editor has a help text).
    void ShowParameterMenu(ZeGraphEditor& editor, int32_t bar);
    void OnParameterMenu(int32_t value);
    /// The text typed for the value entry; tests answer it here (null: the edit dialog asks).
    static bool (*s_askValue)(ZeControl* owner, const ZeString& prompt, ZeString& text);

    std::vector<ZeMultiParameter*> bars;
    bool verticalBars = true;
    double minimum = 0.0;
    double maximum = 1.0;
    int32_t steps = 1;
    ZeGraphMapping mapping;
    ZeEvent<ZeControlEventArgs> ChangeEvent;

private:
    struct PointerState
    {
        bool dragging = false;
        bool rightHeld = false;
        int32_t lockedBar = -1;
    };
    void EnterValue(ZeGraphEditor& editor, int32_t bar);
    void DragTo(ZeGraphEditor& editor, int32_t bar, ZePoint point, uint8_t modifiers, int32_t pointer);
    void RightAction(ZeGraphEditor& editor, int32_t bar, uint8_t modifiers);
    int32_t RightHandling(ZeGraphEditor& editor, const PointerState& state, int32_t bar, uint8_t modifiers);

    PointerState m_pointers[16];
    ZePoint m_last;
    ZeGraphEditor* m_menuEditor = nullptr;
    int32_t m_menuBar = -1;
};
