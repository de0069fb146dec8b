// ZeMultiParameterBarGraph: the bars of a group of multiparameters, one bar per multiparameter from
// its origin to its value with its name and value text, set by pointer (drawing across the bars, fine
// Ctrl-drags, Shift-click value entry, the bar menu); ZeMultiParameterBarEditor, the graph editor that
// owns one on the Easy screen.
#pragma once

#include "core/ZeColor.h"
#include "core/ZeEvent.h"
#include "graphs/ZeGraph.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/ZeValueGraph.h"
#include "gui/ZeControl.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class ZeMultiParameter;

/// One bar per multiparameter (not owned: the plug-in's list outlives the screen that shows the
/// graph). Vertical bars stand side by side along x and their value runs upwards; horizontal ones
/// lie one below the other and their value runs to the right. Pointers 0 (the mouse) to 15 (touch
/// contacts) keep states of their own. ChangeEvent is executed at once after a bar was set (code:
/// the bar index). GUI thread.
class ZeMultiParameterBarGraph : public ZeGraph
{
public:
    ZeMultiParameterBarGraph() noexcept;
    ~ZeMultiParameterBarGraph() override;

    void GetRange(double& minX, double& maxX, double& minY, double& maxY) override;
    void UpdateTransform(ZeGraphEditor& editor) override;
    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override;
    int32_t OnMessage(ZeGraphEditor& editor, ZeControlMessage& message) override;
    /// One line of the editor's font plus 4 pixels per bar along the row of bars, nothing across it
    /// (0 x 0 without bars).
    void GetMinimalSize(int32_t& width, int32_t& height, ZeGraphEditor& editor) override;
    /// While the mouse drags or holds the right button on a bar: 13 with Ctrl (the fine drag),
    /// else 6; otherwise 0 (the default pointer).
    int32_t GetCursor(ZeGraphEditor& editor, ZePoint point) override;

    /// What a bar paints, read from its multiparameter (tests give their own).
    struct Bar
    {
        double value = 0.0;
        /// 1.7e308: the graph's fallback origin.
        double origin = 1.7e308;
        /// Above 0xFFFFFF (with alpha): the bar's own colour; else the style bar colour.
        uint32_t color = 0;
        bool usable = true;
        ZeString name;
        ZeString valueText;
    };
    /// The bar of item i (from the multiparameter, or from bars when that is not empty).
    Bar GetBar(int32_t i) const;
    int32_t GetCount() const noexcept;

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

    std::vector<ZeMultiParameter*> items;
    /// Stand-ins for the items (tests and previews); painted when not empty.
    std::vector<Bar> bars;
    double valueMinimum = 0.0;
    double valueMaximum = 1.0;
    double fallbackOrigin = 0.0;
    int32_t barColorIndex = 1;
    int32_t barAlpha = 220;
    bool verticalBars = true;
    bool plainColors = true;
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
    /// The rendered text of each vertical bar by bar index, kept until its text changes.
    struct TextMask;
    std::unordered_map<int32_t, std::unique_ptr<TextMask>> m_textMasks;
};

/// The graph editor of a bar group: owns its bar graph (its first graph) and hides its zoomers.
class ZeMultiParameterBarEditor : public ZeGraphEditor
{
public:
    ZeMultiParameterBarEditor(ZeControl* parent, const ZeString& id, bool verticalBars);

    ZeMultiParameterBarGraph graph;
};
