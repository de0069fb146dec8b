// ZeLayout: the base of the layouts that place a control's children, and the strip layouts
// (side and line layouts).
#pragma once

#include "core/ZeRect.h"
#include "core/containers/ZeArray.h"
#include "gui/ZeForward.h"

#include <cstdint>

class ZeXMLElement;

/// Which sizes of a control a measurement reads: the full rule takes the sizes the controls have
/// (never below their minimal size), the minimal rule their minimal sizes.
enum class ZeSizeRule
{
    Full,
    Minimal
};

/// The eight accumulators of a measurement, in the order the minimal-size pass keeps them: room
/// consumed along each axis by the layouts measured so far, the least size the area left over must
/// have, and the spacing at each side of that area that is taken back when nothing ends up there.
/// The pass starts them all at 0 and measures its layouts in list order.
struct ZeLayoutMeasure
{
    int32_t consumedWidth = 0;
    int32_t consumedHeight = 0;
    int32_t requiredWidth = 0;
    int32_t requiredHeight = 0;
    int32_t surplusLeft = 0;
    int32_t surplusTop = 0;
    int32_t surplusRight = 0;
    int32_t surplusBottom = 0;

    void ClearSurpluses() noexcept { surplusLeft = surplusTop = surplusRight = surplusBottom = 0; }
};

/// Places a list of controls inside an area of the control that holds the layout and says how much
/// room they need. The layout does not own its controls; the control it was constructed for owns
/// the layout (its `layouts` list). GUI thread only; layouts take no locks.
class ZeLayout
{
public:
    /// An empty layout appended to the control's layout list.
    explicit ZeLayout(ZeControl* control);
    /// A layout that is part of another layout: the same defaults, listed nowhere.
    static ZeLayout* ZeLayout_Embedded();
    /// The layout copied with a cloned control: a plain layout holding the same control pointers
    /// (the controls are not copied), the same space and default borders; listed nowhere.
    static ZeLayout* ZeLayout_Copy(const ZeLayout& layout);
    /// Detaches the controls.
    virtual ~ZeLayout();

    ZeLayout(const ZeLayout&) = delete;
    ZeLayout& operator=(const ZeLayout&) = delete;

    /// Reads "layoutspace", "deflayoutborderx" and "deflayoutbordery"; absent keys leave the values.
    virtual void LoadProperties(ZeXMLElement* element);
    /// Reads the attributes a control's element holds for this layout; nothing in the base.
    virtual void LoadControlProperties(ZeControl* control, ZeXMLElement* element);
    /// Takes the control out of the layout it is in (if any), marks it layout-managed, copies the
    /// default borders set (0 or more), makes this layout its owner and appends it.
    virtual void AttachControl(ZeControl* control);
    /// Removes the first occurrence of the control and clears its `layoutManaged` and
    /// `ownerLayout` (also when it was not in the list).
    virtual void DetachControl(ZeControl* control) noexcept;
    /// Attaches the control and sets its per-layout word to 0.
    virtual void AddControl(ZeControl* control);
    virtual void RemoveControl(ZeControl* control) noexcept { DetachControl(control); }
    /// Sets a control's column span; only the grid has columns.
    virtual void SetColumnSpan(ZeControl* control, int32_t span, bool advance);
    /// Places the controls in rect and returns what is left; the base leaves everything.
    virtual ZeRect Place(ZeControl* control, ZeRect rect);
    /// Adds the room the controls need to the accumulators; nothing in the base.
    virtual void Measure(ZeControl* control, ZeLayoutMeasure& measure, ZeSizeRule rule);
    virtual void MeasureMinimal(ZeControl* control, ZeLayoutMeasure& measure);
    virtual void MeasureFull(ZeControl* control, ZeLayoutMeasure& measure);
    /// Bit 0: the layout can use more width; bit 1: more height.
    virtual uint8_t GetResizeFlags() { return 0; }

    /// AddControl, then moves the control to min(index, count - 1) (not below 0).
    void InsertControl(int32_t index, ZeControl* control);
    /// Moves this layout by delta places in the owner's layout list when the new place exists and
    /// differs.
    void MoveInOwner(ZeControl* owner, int32_t delta) noexcept;
    void SetDefaultBorders(int32_t x, int32_t y) noexcept;
    /// Sets every control's vertical layout ratio.
    void SetRatioYOfAll(int32_t value) noexcept;
    /// Sets every control's horizontal layout ratio to its index in the list.
    void NumberControls() noexcept;
    /// Shows the control and hides every other control of the list (pages sharing one area), with
    /// the window's live flag held clear meanwhile. With relayout and a live window, a host that is
    /// the window is laid out again, another visible host is repainted and its clip rectangles
    /// recomputed. The host is the control's parent, or the first control's when none is given.
    void ShowOnly(ZeControl* control, bool relayout);
    /// Detaches the first control until none is left.
    void RemoveAll() noexcept;
    /// Deletes the first control until none is left (each leaves the list as it goes).
    void DeleteAll() noexcept;

    /// The control's last layout, for the builders that add to it. Throws "The control \"{0}\" has
    /// no layout to add to." (the control's id) when it has none.
    static ZeLayout* GetLastLayout(const ZeControl* control);
    /// The control's last layout, or a new grid of the given columns on it when it has none.
    static ZeLayout* LastOrNewGrid(ZeControl* control, int32_t columns);

    /// max(0, the style's "DefLayoutSpace" + space); without controls 0 when zeroWhenEmpty, else
    /// max(0, space).
    int32_t GetSpacing(bool zeroWhenEmpty) const;
    /// GetSpacing with "DefLayoutSpace" (layoutMetric) or "DefGridLayoutSpace".
    int32_t GetSpacingFor(bool layoutMetric, bool zeroWhenEmpty) const;
    /// MeasureFull on zeroed accumulators: answers the consumed size and stores the required inner
    /// size.
    ZeSize GetFullSize(ZeControl* control, ZeSize& requiredInner);
    /// The same with MeasureMinimal.
    ZeSize GetMinimalSize(ZeControl* control, ZeSize& requiredInner);

    // The per-layout word of a control: the "space" of strip layouts, the spans of the grid.
    static int32_t GetCellWord(const ZeControl* control) noexcept;
    static void SetCellWord(ZeControl* control, int32_t value) noexcept;
    static int16_t GetCellLow(const ZeControl* control) noexcept;
    static int16_t GetCellHigh(const ZeControl* control) noexcept;
    static uint16_t GetCellLowUnsigned(const ZeControl* control) noexcept;
    static uint16_t GetCellHighUnsigned(const ZeControl* control) noexcept;
    static void SetCellLow(ZeControl* control, int16_t value) noexcept;
    static void SetCellHigh(ZeControl* control, int16_t value) noexcept;

    /// A control's width by the rule, twice its horizontal effective border included.
    static int32_t WidthByRule(const ZeControl* control, ZeSizeRule rule) noexcept;
    /// A control's height by the rule, twice its vertical effective border included.
    static int32_t HeightByRule(const ZeControl* control, ZeSizeRule rule) noexcept;

    ZeArray<ZeControl*> controls;
    int32_t space = 0;
    int32_t defaultBorderX = -1;
    int32_t defaultBorderY = -1;

protected:
    struct EmbeddedTag
    {
    };
    explicit ZeLayout(EmbeddedTag) noexcept {}
    /// Takes this layout out of the control's layout list again: a subclass constructor that fails
    /// after the base registered the layout calls it before the exception passes on.
    void Unregister(ZeControl* control) noexcept;
};

/// Stacks its controls in a strip along one side of the rectangle it is given ("left", "right",
/// "top", "bottom") and returns the rest. Fixed controls keep their size; weighted ones share the
/// length left by their layout ratios.
class ZeSideLayout : public ZeLayout
{
public:
    /// Direction 0 left, 1 right, 2 top, 3 bottom.
    ZeSideLayout(ZeControl* control, int32_t direction);
    static ZeSideLayout* ZeSideLayout_Left(ZeControl* control) { return new ZeSideLayout(control, 0); }
    static ZeSideLayout* ZeSideLayout_Right(ZeControl* control) { return new ZeSideLayout(control, 1); }
    static ZeSideLayout* ZeSideLayout_Top(ZeControl* control) { return new ZeSideLayout(control, 2); }
    static ZeSideLayout* ZeSideLayout_Bottom(ZeControl* control) { return new ZeSideLayout(control, 3); }
    /// The variant a builder makes for a run of controls that share the whole area left to it: a
    /// line layout (direction 1 vertical, 0 horizontal), both of its flags cleared.
    static ZeSideLayout* ZeSideLayout_Inline(ZeControl* control, int32_t direction);

    /// Reads "space" into the control's per-layout word when present.
    void LoadControlProperties(ZeControl* control, ZeXMLElement* element) override;
    /// Throws "Invalid side-layout direction." for a direction outside 0-3 once it holds controls.
    ZeRect Place(ZeControl* control, ZeRect rect) override;
    void Measure(ZeControl* control, ZeLayoutMeasure& measure, ZeSizeRule rule) override;
    void MeasureMinimal(ZeControl* control, ZeLayoutMeasure& measure) override;
    uint8_t GetResizeFlags() override;

    /// Totals of a strip: the fixed total F, the weight total W and the plastic controls' sizes
    /// with and without a ratio.
    struct StripSums
    {
        int32_t fixed = 0;
        int32_t weight = 0;
        int32_t plasticWithRatio = 0;
        int32_t plasticWithoutRatio = 0;
    };

    // Strip helpers shared with the line layout. Vertical strips stack top to bottom and use
    // heights and vertical ratios; horizontal strips use widths and horizontal ratios.
    /// Largest width by the rule of the visible controls; answers the visible controls that count.
    int32_t MaxChildWidth(ZeSizeRule rule, int32_t& width) const noexcept;
    int32_t MaxChildHeight(ZeSizeRule rule, int32_t& height) const noexcept;
    /// Sums along a strip of the given thickness; stores the plastic controls' sizes along the
    /// axis. Answers the number of visible controls.
    int32_t SumVertical(int32_t thickness, ZeSizeRule rule, int32_t spacing, StripSums& sums);
    int32_t SumHorizontal(int32_t thickness, ZeSizeRule rule, int32_t spacing, StripSums& sums);
    /// The length a strip needs for a fixed amount and a weight total.
    int32_t MinStretchHeight(int32_t fixed, int32_t weight, ZeSizeRule rule, int32_t spacing) const noexcept;
    int32_t MinStretchWidth(int32_t fixed, int32_t weight, ZeSizeRule rule, int32_t spacing) const noexcept;
    /// Shares the strip among the visible controls and hands each its cell.
    void DistributeVertically(ZeRect strip, int32_t fixed, int32_t weight, int32_t spacing);
    void DistributeHorizontally(ZeRect strip, int32_t fixed, int32_t weight, int32_t spacing);

    bool reversed = false;
    int32_t direction = 0;

protected:
    /// A strip layout constructed by a subclass that sets its own fields.
    explicit ZeSideLayout(ZeControl* control)
        : ZeLayout(control)
    {
    }
    explicit ZeSideLayout(EmbeddedTag tag) noexcept
        : ZeLayout(tag)
    {
    }
    /// Recomputes the one plastic control's minimal size across the strip from the given length.
    void AdaptSinglePlastic(int32_t length);
};

/// All its controls share one strip that fills the whole rectangle ("horizontal", "vertical");
/// nothing is left for later layouts.
class ZeLineLayout : public ZeSideLayout
{
public:
    /// Direction 0 horizontal, 1 vertical.
    ZeLineLayout(ZeControl* control, int32_t direction);
    static ZeLineLayout* ZeLineLayout_Vertical(ZeControl* control) { return new ZeLineLayout(control, 1); }
    static ZeLineLayout* ZeLineLayout_Horizontal(ZeControl* control) { return new ZeLineLayout(control, 0); }
    /// A line layout that is part of another layout, listed nowhere.
    static ZeLineLayout* ZeLineLayout_Embedded(int32_t direction);

    ZeRect Place(ZeControl* control, ZeRect rect) override;
    void Measure(ZeControl* control, ZeLayoutMeasure& measure, ZeSizeRule rule) override;
    void MeasureMinimal(ZeControl* control, ZeLayoutMeasure& measure) override;
    uint8_t GetResizeFlags() override;

    /// The direction, flipped when flipWhenCollapsed is set and no visible control is expanded.
    int32_t GetEffectiveDirection() const noexcept;

    bool flipWhenCollapsed = false;

private:
    explicit ZeLineLayout(EmbeddedTag tag, int32_t lineDirection) noexcept;
};

/// All its controls share the whole rectangle ("overlay"); only the first visible one is placed, and
/// nothing is left for later layouts. Pages are switched by showing one control at a time; the
/// minimal size covers every page, shown or not, so switching does not resize the window.
class ZeOverlayLayout : public ZeLayout
{
public:
    explicit ZeOverlayLayout(ZeControl* control)
        : ZeLayout(control)
    {
    }

    ZeRect Place(ZeControl* control, ZeRect rect) override;
    void Measure(ZeControl* control, ZeLayoutMeasure& measure, ZeSizeRule rule) override;
    uint8_t GetResizeFlags() override;

    /// Measure counts hidden controls too.
    bool includeHidden = true;
};

/// Holds no controls; takes fixed margins (in style units) off the rectangle for the layouts and
/// the client control that follow it ("occupyborder").
class ZeOccupyBorderLayout : public ZeLayout
{
public:
    ZeOccupyBorderLayout(ZeControl* control, int32_t left, int32_t top, int32_t right, int32_t bottom);

    /// The base keys, then "x1" (left), "y1" (top) and "x2" (right); the bottom has no key.
    void LoadProperties(ZeXMLElement* element) override;
    /// Does nothing: the layout never holds controls.
    void AddControl(ZeControl*) override {}
    /// Shrinks the rectangle by the margins scaled by the control's style; the right and bottom
    /// edges never pass the new left and top edges.
    ZeRect Place(ZeControl* control, ZeRect rect) override;
    void Measure(ZeControl* control, ZeLayoutMeasure& measure, ZeSizeRule rule) override;

    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

/// Four corner controls and four edge strips around the rectangle ("corner"); each control chooses
/// its place by its "target" attribute. The edges are line layouts owned by this layout and listed
/// nowhere else; corner controls are also in this layout's own control list.
class ZeCornerLayout : public ZeLayout
{
public:
    explicit ZeCornerLayout(ZeControl* control);
    /// Destroys the four edges, each detaching its controls.
    ~ZeCornerLayout() override;

    /// Reads the required "target": "corner0" to "corner3" take a corner (detaching the control
    /// already there), "left", "top", "right" and "bottom" add the control to that edge. Any other
    /// word throws "Invalid target for corner layout.".
    void LoadControlProperties(ZeControl* control, ZeXMLElement* element) override;
    /// Also empties the corner the control held.
    void DetachControl(ZeControl* control) noexcept override;
    /// Does nothing: a control is placed by its target.
    void AddControl(ZeControl*) override {}
    ZeRect Place(ZeControl* control, ZeRect rect) override;
    void Measure(ZeControl* control, ZeLayoutMeasure& measure, ZeSizeRule rule) override;
    uint8_t GetResizeFlags() override;

    /// Puts a control into corner 0 (top-left) to 3 (bottom-right), detaching the one there.
    void SetCorner(int32_t index, ZeControl* control);

    /// Edges in order: left (vertical), right (vertical), top (horizontal), bottom (horizontal).
    ZeLineLayout* edges[4] = {};
    /// Corners in order: top-left, top-right, bottom-left, bottom-right; null when empty.
    ZeControl* corners[4] = {};

private:
    struct EdgeMeasure;
    EdgeMeasure MeasureEdges(ZeControl* control);
};
