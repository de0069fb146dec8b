// ZeIntervalGraph: intervals of a graph editor's horizontal axis between movable limits, each with a
// level, a position and painted buttons.
#pragma once

#include "bindings/ZeValueBinding.h"
#include "core/ZeEvent.h"
#include "core/containers/ZeArray.h"
#include "drawing/ZeContent.h"
#include "graphs/ZeValueGraph.h"
#include "gui/ZeControl.h"

#include <cstdint>

class ZeEditDialog;
class ZeValueBinding;

/// The argument of the interval graph's events: the graph, an index (limit or interval), a second
/// index (the button of OnButtonClick) and, for OnRightClick, the pointer.
struct ZeIntervalGraphArgs
{
    class ZeIntervalGraph* graph = nullptr;
    int32_t index = -1;
    int32_t second = -1;
    ZePoint point;
};

/// Divides the horizontal axis into intervals by limits (normalized bindings, ascending; not owned)
/// and lets the user drag the limits (pushing neighbours along 0.00001 apart), drag or wheel each
/// interval's level, drag its position, move or resize a whole inner interval by its centre handle,
/// select an interval and click small buttons painted inside it; Shift + click on a value opens
/// "Enter new value". All values go through their bindings in normalized form. The owner fills
/// `limits` and `intervals` and keeps the records; the graph owns its one open entry dialog. GUI
/// thread.
class ZeIntervalGraph : public ZeGraph
{
public:
    /// A small button inside an interval: placement bits 0 left aligned, 1 stacked in the free
    /// area, 2 top aligned, 3 bottom aligned. The state is the button's own or an outside bool.
    struct IntervalButton
    {
        IntervalButton(const ZeContentPtr& off, const ZeContentPtr& on, int32_t placementFlags);
        /// One content for both states; the off state shows it at alpha 50.
        IntervalButton(const ZeContentPtr& content, int32_t placementFlags);

        ZeBoolBinding state;
        ZeContentPtr offContent;
        ZeContentPtr onContent;
        int32_t placement = 0;
        /// Written by every paint.
        ZeRect rect{0, 0, -1, -1};
    };
    /// One interval: its level and position bindings (either may be null), its own colour, and its
    /// buttons (not owned).
    struct Interval
    {
        ZeValueBinding* level = nullptr;
        void* reserved = nullptr;
        ZeValueBinding* position = nullptr;
        ZeColor color;
        bool hasColor = false;
        ZeArray<IntervalButton*> buttons;
    };

    static constexpr uint8_t kSelectable = 1;
    static constexpr uint8_t kDeselectOnClick = 2;

    ZeIntervalGraph();
    ~ZeIntervalGraph() override;

    /// Restores ascending limits after limit k moved (a minimum gap of 0.00001 within 0 .. 1).
    void EnforceOrder(int32_t k);
    int32_t LimitAt(ZePoint p) const;
    int32_t IntervalAt(ZePoint p) const;
    bool LevelLineHit(int32_t i, ZePoint p) const;
    bool PositionHandleHit(int32_t i, ZePoint p) const;
    bool CentreHandleHit(int32_t i, ZePoint p) const;
    int32_t ButtonAt(int32_t i, ZePoint p) const;
    int32_t GetSelected() const noexcept { return selected.Get(); }
    ZeEditDialog* GetTextDialog() const noexcept { return m_textDialog; }

    void UpdateTransform(ZeGraphEditor& editor) override;
    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override;
    virtual void PaintInterval(ZeGraphEditor& editor, ZeDrawer& drawer, ZeColor color, int32_t index, int32_t left,
                               int32_t right, bool isSelected);
    int32_t OnMessage(ZeGraphEditor& editor, ZeControlMessage& message) override;
    int32_t GetCursor(ZeGraphEditor& editor, ZePoint point) override;
    void GetHelp(ZeXMLElement& element) override;

    ZeValueRef<int32_t> selected{-1};
    double handleLevel = 0.0;
    int32_t dragLimit = -1;
    int32_t dragLevel = -1;
    int32_t dragPosition = -1;
    int32_t dragInterval = -1;
    double leftGrip = 0.0;
    double rightGrip = 0.0;
    ZePoint lastMouse;
    ZeValueBinding* textTarget = nullptr;
    int32_t textKind = 0;
    int32_t textIndex = 0;
    ZeArray<ZeValueBinding*> limits;
    ZeArray<Interval*> intervals;
    ZeEvent<ZeIntervalGraphArgs> OnLimitChange;
    ZeEvent<ZeIntervalGraphArgs> OnLevelChange;
    ZeEvent<ZeIntervalGraphArgs> OnPositionChange;
    ZeEvent<ZeIntervalGraphArgs> OnLevelDoubleClick;
    ZeEvent<ZeIntervalGraphArgs> OnPositionDoubleClick;
    ZeEvent<ZeIntervalGraphArgs> OnSelect;
    ZeEvent<ZeIntervalGraphArgs> OnRightClick;
    ZeEvent<ZeIntervalGraphArgs> OnButtonClick;
    uint8_t intervalFlags = kSelectable;
    ZeGraphMapping mapping;
    /// The editor's plot rectangle and style scale of the last transform.
    ZeRect plot;
    int32_t tolerance = 5;
    int32_t strip = 20;

private:
    double LimitValue(int32_t k) const;
    void SetLimitValue(int32_t k, double v);
    int32_t LimitPixel(int32_t k) const;
    /// The interval's left and right pixel edges (the plot's edges at the ends).
    void Edges(int32_t i, int32_t& left, int32_t& right) const;
    void Fire(ZeEvent<ZeIntervalGraphArgs>& event, int32_t index, int32_t second, bool posted);
    // OnMessage's handlers, given the pointer in editor coordinates, whether it lies in the editor and
    // the Shift and Ctrl keys.
    int32_t OnLeftDown(ZePoint p, bool inside, bool shift);
    int32_t OnLeftUp(ZeGraphEditor& editor, ZePoint p, bool shift);
    int32_t OnRightUp(ZePoint p);
    int32_t OnLeftDoubleClick(ZePoint p, bool inside);
    int32_t OnMouseMove(ZeGraphEditor& editor, ZePoint p, bool ctrl, bool suppressPointerMove);
    int32_t OnWheel(ZeGraphEditor& editor, ZeControlMessage& message, ZePoint p);
    void OpenTextDialog(ZeGraphEditor& editor);
    void OnTextEntered(const ZeString& text);

    ZeEditDialog* m_textDialog = nullptr;
    ZeGraphEditor* m_textEditor = nullptr;
};
