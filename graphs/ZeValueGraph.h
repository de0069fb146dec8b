// ZeValueGraph with the draggable marker lines ZeVerticalMarkerGraph and ZeHorizontalMarkerGraph, and
// the band ZeRangeGraph.
#pragma once

#include "core/ZeEvent.h"
#include "core/ZeRect.h"
#include "graphs/ZeGraph.h"

#include <cstdint>

/// The data-to-pixel mapping of a graph with a full range, following the editor's view as the
/// graph's flags ask: pixel = (value + offset) x scale + origin.
struct ZeGraphMapping
{
    double minX = 0, maxX = 1, minY = 0, maxY = 1;
    double xOffset = 0, xScale = 1, xInverseScale = 1, xOrigin = 0;
    double yOffset = 0, yScale = -1, yInverseScale = -1, yOrigin = 0;
    double xRangeReciprocal = 1, yRangeReciprocal = 1;
    double clampMinX = 0, clampMaxX = 1, clampMinY = 0, clampMaxY = 1;

    void Update(const ZeGraphEditor& editor, uint8_t graphFlags) noexcept;
    double PixelX(double x) const noexcept { return (x + xOffset) * xScale + xOrigin; }
    double PixelY(double y) const noexcept { return (y + yOffset) * yScale + yOrigin; }
    double DataX(double px) const noexcept { return (px - xOrigin) * xInverseScale - xOffset; }
    double DataY(double py) const noexcept { return (py - yOrigin) * yInverseScale - yOffset; }
};

/// A graph that shows one draggable number with a name label. The value variable is borrowed (it
/// must outlive the graph); without it the graph neither paints nor reacts. The changed event runs
/// at once after every change made by dragging, with the graph as argument. GUI thread.
class ZeValueGraph : public ZeGraph
{
public:
    ZeValueGraph();

    void GetRange(double& minX, double& maxX, double& minY, double& maxY) override;
    void UpdateTransform(ZeGraphEditor& editor) override;

    /// The value's position in data units; identity here.
    virtual double ValueToPosition(double value) { return value; }
    virtual double PositionToValue(double position) { return position; }
    virtual void GetValueText(ZeString& text, ZeGraphEditor& editor, double value) = 0;

    ZeGraphMapping mapping;
    ZeRect labelBox;
    int32_t draggingPointer = -1;
    double* value = nullptr;
    ZeEvent<ZeValueGraph*> ChangedEvent;
    bool showHint = true;
    double labelPosition = 0;
    /// 255 before the line, 0 centred on it, 1 after it.
    uint8_t labelAlignment = 0;
    bool thickLine = false;
    ZePoint lastPointer;
    int32_t grabOffset = 0;

protected:
    /// Along the marker's axis: true for the vertical marker (x), false for the horizontal one (y).
    virtual bool IsVerticalLine() const noexcept = 0;
    bool HitTest(ZeGraphEditor& editor, ZePoint point);
    int32_t HandleMessage(ZeGraphEditor& editor, ZeControlMessage& message);
    int32_t Cursor(ZeGraphEditor& editor, ZePoint point);
    void PaintLabel(ZeGraphEditor& editor, ZeDrawer& drawer, ZeColor color, int32_t linePixel);
    void FireChanged();
};

/// A vertical line at an x value, dragged left and right.
class ZeVerticalMarkerGraph : public ZeValueGraph
{
public:
    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override;
    int32_t OnMessage(ZeGraphEditor& editor, ZeControlMessage& message) override
    {
        return HandleMessage(editor, message);
    }
    int32_t GetCursor(ZeGraphEditor& editor, ZePoint point) override { return Cursor(editor, point); }
    /// The editor's text of a horizontal value.
    void GetValueText(ZeString& text, ZeGraphEditor& editor, double value) override;

protected:
    bool IsVerticalLine() const noexcept override { return true; }
};

/// A horizontal line at a y value, dragged up and down.
class ZeHorizontalMarkerGraph : public ZeValueGraph
{
public:
    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override;
    int32_t OnMessage(ZeGraphEditor& editor, ZeControlMessage& message) override
    {
        return HandleMessage(editor, message);
    }
    int32_t GetCursor(ZeGraphEditor& editor, ZePoint point) override { return Cursor(editor, point); }
    /// The editor's text of a vertical value.
    void GetValueText(ZeString& text, ZeGraphEditor& editor, double value) override;

protected:
    bool IsVerticalLine() const noexcept override { return false; }
};

/// A band between two x values; while enabled the mouse sweeps a new band. The value variables are
/// the graph's own or borrowed ones (they must outlive the graph). GUI thread.
class ZeRangeGraph : public ZeGraph
{
public:
    ZeRangeGraph();

    void GetRange(double& minX, double& maxX, double& minY, double& maxY) override;
    void UpdateTransform(ZeGraphEditor& editor) override;
    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override;
    int32_t OnMessage(ZeGraphEditor& editor, ZeControlMessage& message) override;
    virtual double ValueToPosition(double v) { return v; }
    virtual double PositionToValue(double position) { return position; }

    double GetFirst() const noexcept { return *firstTarget; }
    double GetSecond() const noexcept { return *secondTarget; }

    ZeGraphMapping mapping;
    double firstValue = 0;
    double* firstTarget = &firstValue;
    bool firstValid = true;
    double secondValue = 0;
    double* secondTarget = &secondValue;
    bool secondValid = true;
    ZePoint lastPointer;
    int32_t draggingPointer = -1;
    bool enabled = false;
    ZeEvent<ZeRangeGraph*> ChangedEvent;
};

/// At most one vertical marker at an x value in view units, with optional fades on either side.
/// The owner moves it from its refresh event, which runs at the start of every paint with the
/// graph as argument. The bound variable is borrowed (null: the own value). GUI thread.
class ZeMarkerGraph : public ZeGraph
{
public:
    ZeMarkerGraph();

    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override;

    double markerValue = 0;
    double* boundValue = nullptr;
    int32_t leftFadeWidth = 0;
    int32_t rightFadeWidth = 0;
    /// 0 or 1.
    int32_t markerCount = 0;
    bool integerPixels = false;
    bool wideLine = false;
    ZeEvent<ZeMarkerGraph*> RefreshEvent;
};
