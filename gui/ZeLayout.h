// ZeLayout: the base of the layouts that place a control's children.
#pragma once

#include "core/ZeArray.h"
#include "core/ZeRect.h"
#include "gui/ZeForward.h"

#include <cstdint>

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

/// Places a list of controls inside an area of the control that holds the layout. The layout does
/// not own its controls; the control it was constructed for owns the layout (its `layouts` list).
/// GUI thread only.
class ZeLayout
{
public:
    /// An empty layout appended to the control's layout list.
    explicit ZeLayout(ZeControl* control);
    /// A layout that is part of another layout: the same defaults, listed nowhere.
    static ZeLayout* ZeLayout_Embedded();
    /// Detaches the controls one by one (always the first).
    virtual ~ZeLayout();

    ZeLayout(const ZeLayout&) = delete;
    ZeLayout& operator=(const ZeLayout&) = delete;

    /// Marks the control layout-managed, copies the default borders set (0 or more), makes this
    /// layout its owner and appends it.
    virtual void AttachControl(ZeControl* control);
    /// Removes the first occurrence of the control and clears its `layoutManaged` and
    /// `ownerLayout` (also when it was not in the list).
    virtual void DetachControl(ZeControl* control) noexcept;
    /// Attaches the control and sets its per-layout word to 0.
    virtual void AddControl(ZeControl* control);
    virtual void RemoveControl(ZeControl* control) noexcept { DetachControl(control); }
    /// Places the controls in rect and returns what is left; the base leaves everything.
    virtual ZeRect Place(ZeControl* control, ZeRect rect) { (void)control; return rect; }
    /// Adds the room the controls need to the accumulators; nothing in the base.
    virtual void Measure(ZeControl* control, ZeLayoutMeasure& measure, ZeSizeRule rule);
    virtual void MeasureMinimal(ZeControl* control, ZeLayoutMeasure& measure);
    virtual void MeasureFull(ZeControl* control, ZeLayoutMeasure& measure);
    /// Bit 0: the layout can use more width; bit 1: more height.
    virtual uint8_t GetResizeFlags() { return 0; }

    /// AddControl, then moves the control to min(index, count - 1) (not below 0).
    void InsertControl(int32_t index, ZeControl* control);
    void SetDefaultBorders(int32_t x, int32_t y) noexcept;
    /// Detaches the first control until none is left.
    void RemoveAll() noexcept;
    /// Deletes the first control until none is left (each leaves the list as it goes).
    void DeleteAll() noexcept;

    ZeArray<ZeControl*> controls;
    int32_t space = 0;
    int32_t defaultBorderX = -1;
    int32_t defaultBorderY = -1;

protected:
    struct EmbeddedTag
    {
    };
    explicit ZeLayout(EmbeddedTag) noexcept {}
};
