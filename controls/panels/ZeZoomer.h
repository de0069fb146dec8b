// ZeZoomer: the zoom bar of enlargeable views (a scroll bar over a double view plus zoom buttons),
// and ZeDoubleReference, the bindable double it keeps its view in.
#pragma once

#include "gui/ZeControl.h"

#include <cstdint>

class ZeButton;
class ZeScrollBar;

/// A double that is either its own value or an outside variable: `target` points at `value` while
/// the reference carries its own value, else at the outside variable (not owned). `assigned` says
/// that the own value is set. A plain value; a copy of an own-value reference points at its own copy.
struct ZeDoubleReference
{
    double value = 0;
    double* target = &value;
    bool assigned = false;

    ZeDoubleReference() noexcept = default;
    ZeDoubleReference(const ZeDoubleReference& other) noexcept { *this = other; }
    ZeDoubleReference& operator=(const ZeDoubleReference& other) noexcept
    {
        value = other.value;
        assigned = other.assigned;
        target = other.target == &other.value ? &value : other.target;
        return *this;
    }
    /// The outside variable (it must outlive whoever is bound to it).
    static ZeDoubleReference Outside(double* variable) noexcept
    {
        ZeDoubleReference r;
        r.target = variable;
        return r;
    }
    /// An own value to assign.
    static ZeDoubleReference Value(double v) noexcept
    {
        ZeDoubleReference r;
        r.value = v;
        r.assigned = true;
        return r;
    }
    bool IsOwn() const noexcept { return target == &value; }
};

/// A scroll bar that shows which part (position, page size) of a total range is visible, with up to
/// four buttons: zoom in, zoom out, default view and lock. The view may live in the zoomer or in
/// variables of its owner (bound, not owned; they must outlive the zoomer or be rebound); the owner
/// listens to the control's change event. The scroll bar runs on the fixed integer range
/// 0..2^30 - 1. Owns its children through the control tree. GUI thread.
class ZeZoomer : public ZeControl
{
public:
    static constexpr int32_t kScrollRange = 1073741823;

    /// The layout word's form: total 0..1, minimum page 0.1, position 0, page 1, no children yet.
    ZeZoomer(ZeControl* parent, const ZeString& id);
    /// Orientation 1 horizontal, else vertical; buttons bit 0 "ZoomIn", 1 "ZoomOut", 2 "ZoomDefault",
    /// 3 "ZoomLock".
    static ZeZoomer* ZeZoomer_Range(ZeControl* parent, const ZeString& id, int32_t orientation, double totalMinimum,
                                    double totalMaximum, uint8_t buttons, double minimumPageSize);
    ~ZeZoomer() override;

    /// Clamps the view and shows it on the scroll bar and the buttons; with notify the change event
    /// runs and the repaint partner is repainted.
    void SetViewRange(bool notify);
    void SetTotalRange(double minimum, double maximum, bool notify);
    void SetAll(double minimum, double maximum, double position, double pageSize, bool notify);
    void ZoomIn(bool notify, bool force);
    void ZoomOut(bool notify, bool force);
    /// Zooms about the value x, which keeps its place in the view.
    void ZoomInAt(double x, bool notify, bool force);
    void ZoomOutAt(double x, bool notify, bool force);
    void ZoomToDefault(bool notify);
    /// Page = total range x f about the view's centre.
    void SetZoomFraction(double f, bool notify);
    /// Moves the scroll bar |count| sixteenths of its page: towards the start for positive counts.
    void ScrollBySteps(int32_t count, bool notify);
    /// Binds the lock to an outside bool, assigns a value, or returns to own storage.
    void BindLock(const ZeBoolBinding& binding, bool notify);
    /// Binds the position (as ZeZoomer::BindLock does for the lock).
    void BindViewPosition(const ZeDoubleReference& reference, bool notify);
    void BindViewSize(const ZeDoubleReference& reference, bool notify);
    /// Uses the other zoomer's position, page and lock variables; each repaints when the other changes.
    void ShareViewWith(ZeZoomer* other);

    double GetPosition() const noexcept { return *position.target; }
    double GetPageSize() const noexcept { return *pageSize.target; }
    bool IsLocked() const noexcept { return *lock.flag; }
    void SetPositionValue(double v) noexcept { *position.target = v; }
    void SetPageSizeValue(double v) noexcept { *pageSize.target = v; }

    void LoadProperties(ZeXMLElement& element) override;
    void GetHelp(ZeXMLElement& element) const override;
    bool HasBuiltInHelp() const override { return true; }
    bool SaveState(ZeXMLElement& element) override;
    void LoadState(ZeXMLElement& element) override;

    ZeScrollBar* scrollBar = nullptr;
    ZeButton* zoomInButton = nullptr;
    ZeButton* zoomOutButton = nullptr;
    ZeButton* defaultButton = nullptr;
    ZeButton* lockButton = nullptr;
    double totalMinimum = 0;
    double totalMaximum = 1;
    double minimumPageSize = 0.1;
    ZeDoubleReference position;
    ZeDoubleReference pageSize;
    /// Repainted after every reported change (not owned).
    ZeControl* repaintPartner = nullptr;
    ZeBoolBinding lock;
    double zoomFactor = 0.8;
    /// Bit 0: zoom requests (the owner sets the page size through the request events).
    uint8_t options = 0;
    ZeControlEvent ZoomInRequestEvent;
    ZeControlEvent ZoomOutRequestEvent;

private:
    /// Takes a total range read from a layout or a state, unless it is no interval of finite numbers.
    void TakeStoredRange(double low, double high) noexcept;
    void CreateScrollBar(bool horizontal);
    ZeButton* AddZoomButton(const char* id, int32_t icon, int32_t action, bool horizontal);
    void OnScrollBarChanged();
    void OnButton(int32_t action);
    void FireRequest(ZeControlEvent& event);
    bool IsHorizontal() const noexcept;
};
