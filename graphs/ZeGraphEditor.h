// ZeGraphEditor: the control that shows graphs over graded axes with two zoomers, hints and readouts;
// the view range record ZeGraphViewRange and the graph paint control ZeGraphPaintControl.
#pragma once

#include "core/ZeColor.h"
#include "core/ZeEvent.h"
#include "core/ZeRect.h"
#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"
#include "graphs/ZeGraphAxis.h"
#include "gui/ZeControl.h"

#include <climits>
#include <cstdint>

class ZeGraph;
class ZeLock;
class ZeZoomer;
struct ZeStoreContext;

/// The readout text of a point under the mouse: (text out, editor, x and y values).
using ZeGraphReadoutFormatter = void (*)(ZeString& text, ZeGraphEditor* editor, const ZePointD& value);

/// A view variable: its own value, the variable in use (the own value or one outside, not owned)
/// and a changed flag. Copying re-points an own binding at the copy.
struct ZeValueHolder
{
    double value = 0;
    double* target = &value;
    bool changed = false;

    explicit ZeValueHolder(double v = 0) noexcept
        : value(v)
    {
    }
    ZeValueHolder(const ZeValueHolder& other) noexcept { *this = other; }
    ZeValueHolder& operator=(const ZeValueHolder& other) noexcept
    {
        value = other.value;
        changed = other.changed;
        target = other.target == &other.value ? &value : other.target;
        return *this;
    }
    double Get() const noexcept { return *target; }
    void Set(double v) noexcept
    {
        *target = v;
        changed = true;
    }
};

/// A view kept by an owner in its settings: fractions 0..1 of the full ranges and the zoom locks.
struct ZeGraphViewRange
{
    double minX = 0;
    double maxX = 1;
    double minY = 0;
    double maxY = 1;
    bool lockX = false;
    bool lockY = false;

    /// Loads or saves the sub-element of that name ("MinX", "MaxX", "MinY", "MaxY", "LX", "LY").
    /// Loaded values are clamped: start at most 0.9999999999, end at most 1 and above the start by
    /// 1e-10; values that are not numbers count as absent.
    void Store(ZeStoreContext& context, const ZeString& elementName);
};

/// The arguments of the editor's documentation event.
struct ZeGraphDocumentArgs
{
    ZeGraphEditor* editor = nullptr;
    void* record = nullptr;
};

/// Shows one or more graphs (not owned; a destroyed graph leaves the list) over a common plot
/// rectangle with axes, grid lines, two zoomers ("ZoomerX" below, "ZoomerY" right; owned children)
/// and a hint or readout box. Owns the view (fractions 0..1 of the full ranges), the value ranges and
/// value-to-text functions of its three axes; the axis objects and the data lock are borrowed from
/// owners. Graphs are painted from the last to the first and offered messages from the first to the
/// last. GUI thread; the paint pass takes the data lock when one is set ("Could not acquire lock.").
class ZeGraphEditor : public ZeControl
{
public:
    // Flag byte A.
    static constexpr uint8_t kA_DragRectangle = 0x01;
    static constexpr uint8_t kA_ScrollDrag = 0x02;
    static constexpr uint8_t kA_ZoomX = 0x04;
    static constexpr uint8_t kA_ZoomY = 0x08;
    static constexpr uint8_t kA_ZoomerXShown = 0x10;
    static constexpr uint8_t kA_ZoomerYShown = 0x20;
    static constexpr uint8_t kA_XLabels = 0x40;
    static constexpr uint8_t kA_FirstAxisShown = 0x80;
    // Flag byte B.
    static constexpr uint8_t kB_SecondAxisShown = 0x01;
    static constexpr uint8_t kB_ReadoutFirstAxis = 0x02;
    static constexpr uint8_t kB_ReadoutSecondAxis = 0x04;
    static constexpr uint8_t kB_FirstAxisFollowsView = 0x08;
    static constexpr uint8_t kB_SecondAxisFollowsView = 0x10;
    static constexpr uint8_t kB_VerticalGrid = 0x20;
    static constexpr uint8_t kB_HorizontalGrid = 0x40;
    static constexpr uint8_t kB_AxisLines = 0x80;
    // Flag byte C.
    static constexpr uint8_t kC_Diagonal = 0x01;
    static constexpr uint8_t kC_AntiDiagonal = 0x02;
    static constexpr uint8_t kC_ReadoutBox = 0x04;
    static constexpr uint8_t kC_VerticalCursor = 0x08;
    static constexpr uint8_t kC_HorizontalCursor = 0x10;

    ZeGraphEditor(ZeControl* parent, const ZeString& id);
    ~ZeGraphEditor() override;

    // Graphs.
    void AddGraph(ZeGraph* graph, bool takeRanges);
    void InsertGraph(int32_t position, ZeGraph* graph, bool takeRanges);
    void RemoveGraph(ZeGraph* graph, bool repaint);
    void RemoveAllGraphs(bool deletePaintControls, bool repaint);
    void InvalidateGraph(ZeGraph* graph);
    void InvalidateGraph(ZeGraph* graph, ZeRect rect);
    /// Forgets a graph that is being destroyed (no repaint); its paint control is deleted.
    void ForgetGraph(ZeGraph* graph) noexcept;
    /// For a control that keeps this editor (one of its descendants) in slot and shows graphs and
    /// axes of its own in it: slot becomes null when the editor goes first, as it does when a
    /// parent's DeleteChildren deletes the control's subtree before the control itself.
    void KeepSlot(ZeEventReceiver* owner, ZeGraphEditor*& slot);
    /// The owner's destructor: when the editor in slot is still there, it forgets the slot and
    /// lets go of the owner's graphs (their paint controls deleted) and axes; nothing otherwise.
    static void ReleaseSlot(ZeEventReceiver* owner, ZeGraphEditor*& slot) noexcept;

    // Axes, texts and ranges.
    void SetXValueFormatter(ZeGraphValueFormatter formatter) noexcept;
    void SetYValueFormatter(ZeGraphValueFormatter formatter) noexcept;
    void SetY2ValueFormatter(ZeGraphValueFormatter formatter) noexcept;
    void SetReadoutFormatter(ZeGraphReadoutFormatter formatter) noexcept;
    ZeString GetXValueText(double value);
    ZeString GetYValueText(double value);
    /// The first value-axis text, and the second one after it in brackets, as the flags choose.
    ZeString GetValueAxisText(double value);
    /// The readout text of a pair of values.
    ZeString GetReadoutText(const ZePointD& value);
    /// A first-axis formatter for seconds on a fourth-power scale.
    static void FormatQuarticTime(ZeString& text, ZeGraphEditor* editor, double value);
    void SetValueRanges(double xMin, double xMax, double yMin, double yMax);
    void HideAxesAndZoomers();

    // View and zoom.
    /// Start >= end or values that are not finite keep the last valid view.
    void SetViewX(double start, double end);
    void SetViewY(double start, double end);
    double GetViewXStart() const noexcept { return viewXStart.Get(); }
    double GetViewXEnd() const noexcept { return viewXEnd.Get(); }
    double GetViewYStart() const noexcept { return viewYStart.Get(); }
    double GetViewYEnd() const noexcept { return viewYEnd.Get(); }
    void OnViewChanged();
    void BindViewRange(ZeGraphViewRange* range);
    /// Keeps the view in an owner's six values (starts, ends and zoom locks; all borrowed, all or
    /// none null: null gives the view its own storage again).
    void BindViewRange(double* minX, double* maxX, double* minY, double* maxY, bool* lockX, bool* lockY);
    void UnbindViewRange();
    void LinkViews(ZeGraphEditor* other);
    /// The nearest value of the grid lines drawn by the last paint (0 and 1 included), or x itself
    /// before any grid was drawn.
    double SnapX(double x);
    double SnapY(double y);
    void SetHintText(const ZeString& text, ZeColor color);
    void SetHintPosition(ZePoint point) noexcept { hintPosition = point; }
    /// Axes bit 0 horizontal, bit 1 vertical; the point is in editor coordinates.
    void ZoomInAt(ZePoint point, uint8_t axes);
    void ZoomOutAt(ZePoint point, uint8_t axes);

    // Geometry.
    void GetMargins(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;
    void UpdatePlotArea();
    /// The control rectangle the plot lives in (the client rectangle left by the zoomers).
    ZeRect GetControlRect() const noexcept { return clientRect; }

    // Painting (ZeGraphEditor_Paint.cpp).
    void PaintContents(ZeDrawer& drawer) override;
    /// A text box in the plot; an alpha-0 colour becomes the contrast of colour 1 (written back); a
    /// position of INT_MAX means next to the mouse.
    void PaintHint(ZeDrawer& drawer, const ZeString& text, ZeColor& color, ZePoint position);
    ZeRect PlaceBox(ZePoint point, ZeSize size, bool offsetRight, bool offsetDown) const;
    void PaintTextBox(ZeDrawer& drawer, const ZeString& text, ZeColor& textColor, ZeColor boxColor, ZeFont* font,
                      ZeRect rect);

    // Control overrides.
    int32_t GetContentSize(int32_t& width, int32_t& height) override;
    ZeSize GetContentMinimalSize(ZeSize size) override;
    uint8_t GetResizeFlags() override { return 3; }
    void UpdateClipRect() override;
    void Actualise() override;
    void GetHelp(ZeXMLElement& element) const override;
    bool HasBuiltInHelp() const override { return true; }
    void ResetState() override;
    void DocumentationHook(void* argument) override;
    int32_t OnMessage(ZeControlMessage& message) override;
    int32_t GetHitTestCode(ZePoint point, ZeObject** cursor) override;
    bool SaveState(ZeXMLElement& element) override;
    void LoadState(ZeXMLElement& element) override;

    /// The view fractions under a point in editor coordinates.
    ZePointD ViewFractionAt(ZePoint point) const noexcept;
    /// The graph list (not owned).
    const ZeArray<ZeGraph*>& GetGraphs() const noexcept { return graphs; }

    ZeEvent<ZeGraphEditor*> ResetEvent;
    ZeEvent<ZeGraphDocumentArgs> DocumentationEvent;
    ZeEvent<ZeGraphEditor*> BeforePaintEvent;
    ZeEvent<ZeGraphEditor*> ViewChangedEvent;

    ZeArray<ZeGraph*> graphs;
    ZeRect plotRect;
    ZeRect frameRect;
    ZeRect graphAreaRect;
    ZeValueHolder viewXStart{0};
    ZeValueHolder viewXEnd{1};
    ZeValueHolder viewYStart{0};
    ZeValueHolder viewYEnd{1};
    ZeGraphValueFormatter xFormatter = nullptr;
    ZeGraphValueFormatter yFormatter = nullptr;
    ZeGraphValueFormatter y2Formatter = nullptr;
    ZeGraphReadoutFormatter readoutFormatter = nullptr;
    ZeZoomer* zoomerX = nullptr;
    ZeZoomer* zoomerY = nullptr;
    ZeArray<double> snapListX;
    ZeArray<double> snapListY;
    bool snapEndsX = false;
    bool snapEndsY = false;
    double dragStartX = 0;
    double dragStartY = 0;
    double dragCurrentX = 0;
    double dragCurrentY = 0;
    uint8_t flagsA = 0xFC;
    uint8_t flagsB = 0xFA;
    uint8_t flagsC = 0;
    double xMinimum = 0;
    double xMaximum = 1;
    double yMinimum = 0;
    double yMaximum = 1;
    double y2Minimum = 0;
    double y2Maximum = 1;
    /// Refreshed at every paint (editor coordinates).
    ZePoint mousePosition;
    ZeGraphAxisSource* xAxis = nullptr;
    ZeGraphAxisSource* firstAxis = nullptr;
    ZeGraphAxisSource* secondAxis = nullptr;
    ZeGraphAxisSource* xAxisOverride = nullptr;
    ZeGraphAxisSource* firstAxisOverride = nullptr;
    ZeGraphAxisSource* secondAxisOverride = nullptr;
    /// Held during painting; owners that replace axis objects or their lines hold it too.
    ZeLock* dataLock = nullptr;
    int32_t labelSpacingX = 60;
    int32_t labelSpacingY = 30;
    int32_t minorDivisionsX = 4;
    int32_t minorDivisionsY = 4;
    ZeColor axisColor;
    ZeColor gridColor;
    ZeString hintText;
    ZeColor hintColor = ZeColor::FromRGBA(255, 255, 255, 255);
    ZePoint hintPosition{INT_MAX, INT_MAX};

private:
    ZeGraphAxisSource* XAxisInUse() const noexcept { return xAxisOverride ? xAxisOverride : xAxis; }
    ZeGraphAxisSource* FirstAxisInUse() const noexcept { return firstAxisOverride ? firstAxisOverride : firstAxis; }
    ZeGraphAxisSource* SecondAxisInUse() const noexcept { return secondAxisOverride ? secondAxisOverride : secondAxis; }
    void AttachPaintControl(ZeGraph* graph);
    void DeletePaintControl(ZeGraph* graph) noexcept;
    void PlacePaintControls();
    void FireViewChanged();
    ZePoint ToEditor(const ZeControlMessage& message) const noexcept;
    // OnMessage's stages, given the pointer in editor coordinates, whether it lies in the plot and the
    // modifiers: 0 when the message goes on to the next stage.
    int32_t OnZoomMessage(ZeControlMessage& message, ZePoint point, bool inPlot, uint8_t mods);
    int32_t OnWheel(ZeControlMessage& message, ZePoint point, uint8_t mods);
    int32_t OnKeyDown(ZeControlMessage& message);
    void PaintHorizontalAxis(ZeDrawer& drawer, ZeColor f, ZeColor g, ZeColor m, int32_t sx);
    void PaintFirstAxis(ZeDrawer& drawer, ZeColor f, ZeColor g, ZeColor m, int32_t sx, int32_t sy);
    void PaintSecondAxis(ZeDrawer& drawer, ZeColor f, int32_t sy);
    void PaintGridFromLayout(ZeDrawer& drawer, const ZeGraphAxisLayout& layout, bool vertical, ZeColor g, ZeColor m,
                             int32_t divisions);
    void PaintGraphs(ZeDrawer& drawer);
    void PaintHintOrReadout(ZeDrawer& drawer);
};

/// The own paint control of a graph with ZeGraph::kOwnPaintControl: a child of the editor over
/// its graph area that paints the graph in editor coordinates. Control type 1. Knows (does not
/// own) its graph and editor. GUI thread.
class ZeGraphPaintControl : public ZeControl
{
public:
    ZeGraphPaintControl(ZeGraphEditor* editor, ZeGraph* graph);
    void PaintContents(ZeDrawer& drawer) override;

    ZeGraphEditor* editor = nullptr;
    ZeGraph* graph = nullptr;
};
