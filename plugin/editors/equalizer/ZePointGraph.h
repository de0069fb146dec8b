// ZePointGraph: a graph whose points (X, Y, width, on/off, a second value) are edited with the mouse,
// one or several selected points at a time.
#pragma once

#include "core/ZeEvent.h"
#include "core/ZeRect.h"
#include "core/containers/ZeArray.h"
#include "graphs/ZeGraph.h"
#include "graphs/ZeValueGraph.h"

#include <bitset>
#include <cstdint>

class ZeLock;
class ZePointGraph;
struct ZeControlMessage;

/// One point of a point graph. The owner fills the graph's list and keeps the points alive.
struct ZePointGraphPoint
{
    static constexpr double kDefaultWidth = 0.8746168546108434;

    bool selected = false;
    double X = 0.0;
    double Y = 0.0;
    bool enabled = true;
    /// 0 to 1 (an equaliser band's Q).
    double width = kDefaultWidth;
    /// Only types 0 to 10 other than 6 and 7 have a width.
    int32_t type = 0;
    /// The second handle's value, -24 to 24 dB.
    double dynamicGain = 0.0;

    bool HasWidth() const noexcept { return type >= 0 && type <= 10 && type != 6 && type != 7; }
    /// Back to a new point's width, dynamic gain and selection (the position stays).
    void ResetDefaults() noexcept;
};

/// What the point graph's events carry: the point index and, for the press events, the message.
struct ZePointGraphEventArgs
{
    ZePointGraph* graph = nullptr;
    int32_t point = -1;
    ZeControlMessage* message = nullptr;
};

/// Edits a list of points inside a ZeGraphEditor: press and drag a point (Ctrl fine, Shift keeps X,
/// Alt keeps Y, Alt+Shift moves X and the width), drag its width handle or its second handle
/// (relative, endless drags), rubber-band selection, Shift-click selection, double-click on/off,
/// wheel for the width. The points belong to the owner; the optional lock (borrowed) guards their
/// values against the audio side and is taken waiting for every change ("Could not acquire lock."
/// when it cannot be). GUI thread.
class ZePointGraph : public ZeGraph
{
public:
    static constexpr int32_t kPointerStates = 16;
    // Option bits.
    static constexpr uint32_t kLiveChangeEvents = 0x01;
    static constexpr uint32_t kRubberBandSelection = 0x02;
    static constexpr uint32_t kInvertWidthDrag = 0x04;
    static constexpr uint32_t kZoomX = 0x08;
    static constexpr uint32_t kZoomY = 0x10;
    // Guide bits: 1-pixel lines through each point to the plot's edges. Both bits of a direction
    // draw one line across the whole plot.
    static constexpr uint32_t kGuideLeft = 0x02;
    static constexpr uint32_t kGuideRight = 0x04;
    static constexpr uint32_t kGuideTop = 0x08;
    static constexpr uint32_t kGuideBottom = 0x10;

    /// The drag of one pointer index.
    struct PointerState
    {
        int32_t point = -1;
        int32_t widthHandle = -1;
        int32_t secondHandle = -1;
        /// Reverses the sign of the relative drags.
        bool direction = false;
        bool rubberBand = false;
        ZePoint last;
        std::bitset<256> changed;

        bool IsDragging() const noexcept { return point >= 0 || widthHandle >= 0 || secondHandle >= 0 || rubberBand; }
        void Clear() noexcept { *this = PointerState{}; }
    };

    ZePointGraph();
    ~ZePointGraph() override;

    void GetRange(double& minX, double& maxX, double& minY, double& maxY) override;
    void UpdateTransform(ZeGraphEditor& editor) override;
    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override;
    int32_t OnMessage(ZeGraphEditor& editor, ZeControlMessage& message) override;
    /// 13 while pointer 0 drags, 9 over a point, 12 over a width handle, 11 over a second handle.
    int32_t GetCursor(ZeGraphEditor& editor, ZePoint point) override;
    void GetHelp(ZeXMLElement& element) override;
    void ResetState(ZeGraphEditor& editor) override;

    /// The two kinds of handle beside a point.
    enum class Handle
    {
        Width,
        Second
    };
    /// The point under a position in editor coordinates (inside the plot only), or -1. A press asks
    /// with its pointer index; the cursor and the right button with -1.
    virtual int32_t HitTestPoint(ZeGraphEditor& editor, ZePoint at, int32_t pointer);
    /// The first point in list order whose mapped position, cut to whole pixels, lies within
    /// r = 3 x handleRadius / 2 pixels of (x, y) on both axes, or -1. Uses the mapping and radius of
    /// the last UpdateTransform.
    int32_t FindPointAt(int32_t x, int32_t y) const noexcept;
    /// The point whose width handle or second handle lies under the position, or -1. With a pointer
    /// index (0 to 15) a derived graph may set that pointer state's direction flag, which reverses
    /// the drag of the handle (here: the width handle right of the point, the second one above it,
    /// so the flag stays clear).
    virtual int32_t HitTestHandle(ZeGraphEditor& editor, ZePoint at, int32_t pointer, Handle handle);
    /// Where a point and its two handles are drawn (editor coordinates).
    ZePoint PointPixel(const ZePointGraphPoint& point) const noexcept;
    ZePoint WidthHandlePixel(const ZePointGraphPoint& point) const noexcept;
    ZePoint SecondHandlePixel(const ZePointGraphPoint& point) const noexcept;
    /// The graph value of a position in editor coordinates.
    ZePointD ValueAt(ZePoint at) const noexcept;
    /// Draws the guide lines that guideFlags select through the pixel at (editor coordinates)
    /// inside plot, as 1-pixel filled rectangles in color. Paint calls it for every point.
    virtual void PaintGuides(ZeDrawer& drawer, const ZeRect& plot, ZePoint at, ZeColor color);
    /// Writes one sub-element "point" per point into element (the point records carry no stored
    /// fields, so only their number is kept); true.
    bool SavePoints(ZeXMLElement& element);
    /// Moves every point into the limits, X and Y each first down to its maximum, then up to its
    /// minimum (so with a minimum above the maximum every point ends on the minimum).
    void ClampPoints() noexcept;
    /// A changed point: with live change events the point-changed event fires now when immediate
    /// (nothing otherwise); else a point number below 256 joins the record's set, reported at release.
    void MarkPointChanged(PointerState& record, bool immediate, int32_t point);
    /// Runs after every change of point values; the owner's recomputation (nothing here).
    virtual void RecomputePoints() {}

    const PointerState& GetPointerState(int32_t index) const noexcept { return m_pointers[index]; }
    /// Makes the point the only selected one (-1: none); true when the selection changed.
    bool SelectOnly(int32_t point);

    ZeArray<ZePointGraphPoint*> Points;
    double minX = 0.0;
    double maxX = 1.0;
    double minY = 0.0;
    double maxY = 1.0;
    ZeGraphMapping mapping;
    ZeRectD rubberBand;
    int32_t rightPressedPoint = -1;
    int32_t handleSize = 8;
    int32_t secondSize = 8;
    /// Half the point handle's drawn size at the editor's scale, taken by UpdateTransform.
    int32_t handleRadius = 4;
    /// Receives the index of the point last pressed (-1 after release); borrowed, may be null.
    int32_t* pressedPoint = nullptr;
    /// True while a width drag runs; borrowed, may be null.
    bool* widthDragging = nullptr;
    ZeLock* lock = nullptr;
    uint32_t options = kRubberBandSelection | kZoomX | kZoomY;
    /// kGuide... bits; none by default.
    uint32_t guideFlags = 0;

    ZeEvent<ZePointGraphEventArgs> SelectionChanged;
    ZeEvent<ZePointGraphEventArgs> PointClicked;
    ZeEvent<ZePointGraphEventArgs> PointRightClicked;
    ZeEvent<ZePointGraphEventArgs> PointChanged;
    ZeEvent<ZePointGraphEventArgs> PointEnabledChanged;
    ZeEvent<ZePointGraphEventArgs> PointPressed;
    ZeEvent<ZePointGraphEventArgs> PointerEvent;
    ZeEvent<ZePointGraphEventArgs> WidthHandlePressed;
    ZeEvent<ZePointGraphEventArgs> SecondHandlePressed;

protected:
    /// The rubber band of the first pointer while it is drawn out (Paint calls it last).
    void PaintRubberBand(ZeGraphEditor& editor, ZeDrawer& drawer);
    PointerState& PointerStateOf(int32_t pointer) noexcept { return m_pointers[pointer]; }

private:
    int32_t OnLeftDown(ZeGraphEditor& editor, ZeControlMessage& message, PointerState& state);
    int32_t OnMove(ZeGraphEditor& editor, ZeControlMessage& message, PointerState& state);
    int32_t OnLeftUp(ZeGraphEditor& editor, PointerState& state);
    int32_t OnRightDown(ZeGraphEditor& editor, ZeControlMessage& message);
    int32_t OnRightUp(ZeGraphEditor& editor, ZeControlMessage& message);
    int32_t OnDoubleClick(ZeGraphEditor& editor, ZeControlMessage& message, PointerState& state);
    int32_t OnWheel(ZeGraphEditor& editor, ZeControlMessage& message);
    void DragPoint(ZeGraphEditor& editor, ZeControlMessage& message, PointerState& state);
    void DragWidth(ZeGraphEditor& editor, ZeControlMessage& message, PointerState& state);
    void DragSecond(ZeGraphEditor& editor, ZeControlMessage& message, PointerState& state);
    /// The dragged point first, then the other selected ones: fired now or collected.
    void ReportChanged(PointerState& state, int32_t first);
    void Fire(ZeEvent<ZePointGraphEventArgs>& event, int32_t point, ZeControlMessage* message = nullptr);
    void Post(ZeEvent<ZePointGraphEventArgs>& event, int32_t point);
    void ClampPoint(ZePointGraphPoint& point) const noexcept;
    /// Resets the width (or the dynamic gain) of the point, or of the whole selection when the
    /// point is one of several selected.
    void ResetHandle(int32_t point, bool width);
    int32_t SelectedCount() const noexcept;

    PointerState m_pointers[kPointerStates];
};
