// ZeZoomer: construction, the view arithmetic against the scroll bar, zooming, bindings, help and state.
#include "controls/panels/ZeZoomer.h"

#include "controls/ZeButton.h"
#include "controls/panels/ZeScrollBar.h"
#include "core/ZeVariant.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/layouts/ZeLayout.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>
#include <cmath>

namespace
{
// These values are what AddZoomButton hands to OnButton; they are a separate numbering from the
// button bits that ZeZoomer_Range takes.
enum Action : int32_t
{
    kActionDefault = 0,
    kActionOut = 1,
    kActionIn = 2,
    kActionLock = 3,
};

// HasAttribute leaves the element at the attribute it found and GetAttribute reads that one, so
// callers use each result before they look up the next name.
const ZeVariant* Attribute(ZeXMLElement& element, const char* name)
{
    const ZeHashedString key(ZeString::Borrow(name));
    return element.HasAttribute(key) ? &element.GetAttribute() : nullptr;
}

void SetDouble(ZeXMLElement& element, const char* name, double value)
{
    element.SetAttribute(ZeHashedString(ZeString::Borrow(name)), ZeVariant(value));
}
} // namespace

ZeZoomer::ZeZoomer(ZeControl* parent, const ZeString& id)
    : ZeControl(parent, id)
{
    position.value = 0;
    pageSize.value = 1;
    controlType = 0;
    flags.tabStop = false;
}

// The page starts as the whole range, so the bar opens fully zoomed out. The closing SetViewRange
// gives the new scroll bar and buttons their first real state.
ZeZoomer* ZeZoomer::ZeZoomer_Range(ZeControl* parent, const ZeString& id, int32_t orientation, double totalMinimum,
                                   double totalMaximum, uint8_t buttons, double minimumPageSize)
{
    auto* z = new ZeZoomer(parent, id);
    z->totalMinimum = totalMinimum;
    z->totalMaximum = totalMaximum;
    z->position.value = totalMinimum;
    z->pageSize.value = totalMaximum - totalMinimum;
    z->minimumPageSize = minimumPageSize;
    const bool horizontal = orientation == 1;
    z->CreateScrollBar(horizontal);
    if (buttons & 4)
        z->defaultButton = z->AddZoomButton("ZoomDefault", kZeIconZoomDefault, kActionDefault, horizontal);
    if (buttons & 2)
        z->zoomOutButton = z->AddZoomButton("ZoomOut", kZeIconZoomOut, kActionOut, horizontal);
    if (buttons & 1)
        z->zoomInButton = z->AddZoomButton("ZoomIn", kZeIconZoomIn, kActionIn, horizontal);
    if (buttons & 8)
        z->lockButton = z->AddZoomButton("ZoomLock", kZeIconLock, kActionLock, horizontal);
    z->SetViewRange(false);
    return z;
}

ZeZoomer::~ZeZoomer() = default;

// Also false while there is no scroll bar yet, so false alone does not mean vertical.
bool ZeZoomer::IsHorizontal() const noexcept
{
    return scrollBar != nullptr && !scrollBar->IsVertical();
}

void ZeZoomer::CreateScrollBar(bool horizontal)
{
    // The numbers are placeholders: both callers finish with SetViewRange, which puts the real
    // range, page and position on the bar.
    scrollBar = new ZeScrollBar(this, ZeString("ScrollBar"), horizontal ? 1 : 2, 0, 100, 0, 10);
    scrollBar->flags.tabStop = false;
    scrollBar->layoutRatio = horizontal ? ZePoint{100, 0} : ZePoint{0, 100};
    SetOverlayControl(scrollBar);
    scrollBar->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnScrollBarChanged(); });
}

ZeButton* ZeZoomer::AddZoomButton(const char* id, int32_t icon, int32_t action, bool horizontal)
{
    ZeContentPtr content = ZeContentPtr_LiteralIcon("", icon, 1, 24);
    if (horizontal)
        content.Edit().SetBorderX(4);
    else
        content.Edit().SetBorderY(4);
    auto* button = new ZeButton(this, ZeString::FromUTF8(id), content);
    button->controlType = 1;
    button->flags.tabStop = false;
    // The action is captured by value, so one handler body serves all four buttons.
    button->clickEvent.AddHandler(this, [this, action](ZeControlEventArgs&) { OnButton(action); });
    if (action == kActionLock)
    {
        button->switchable = true;
        // The button works directly on the lock variable, and OnButton relies on that: it does not
        // flip the flag itself. Whoever repoints lock.flag must bind the button again, as BindLock
        // and ShareViewWith do.
        button->BindSwitched(lock.flag);
        ZeContentPtr switchedLook(content);
        ZeContent& edited = switchedLook.Edit();
        edited.textColorIndex = 2;
        edited.tintIndex = 2;
        button->SetSwitchedContentNoRepaint(switchedLook);
    }
    auto* side = new ZeSideLayout(this, horizontal ? 1 : 3);
    side->AddControl(button);
    return button;
}

void ZeZoomer::LoadProperties(ZeXMLElement& element)
{
    ZeControl::LoadProperties(element);
    const ZeVariant* v = nullptr;
    bool vertical = true;
    if ((v = Attribute(element, "vertical")) != nullptr)
        vertical = v->ToBool();
    // The two ends are gathered first and judged as a pair. With the default range 0..1, a layout
    // that gives mmin 5 and no mmax yields 5..1, which is refused as a whole, leaving 0..1.
    double low = totalMinimum;
    double high = totalMaximum;
    if ((v = Attribute(element, "mmin")) != nullptr)
        low = v->ToDouble();
    if ((v = Attribute(element, "mmax")) != nullptr)
        high = v->ToDouble();
    TakeStoredRange(low, high);
    // A minimum page that is no number would leave the page size none either.
    if ((v = Attribute(element, "minpagesize")) != nullptr && std::isfinite(v->ToDouble()))
        minimumPageSize = v->ToDouble();
    // Written through the target, so a bound outside variable takes the layout's value. Page and
    // position go in raw here; the SetViewRange at the end clamps them.
    if ((v = Attribute(element, "pagesize")) != nullptr)
        *pageSize.target = v->ToDouble();
    if ((v = Attribute(element, "position")) != nullptr)
        *position.target = v->ToDouble();
    // Children are made once. Loading properties again updates the numbers but keeps the existing
    // bar, its orientation and its buttons.
    if (scrollBar == nullptr)
    {
        CreateScrollBar(!vertical);
        defaultButton = AddZoomButton("ZoomDefault", kZeIconZoomDefault, kActionDefault, !vertical);
        zoomOutButton = AddZoomButton("ZoomOut", kZeIconZoomOut, kActionOut, !vertical);
        zoomInButton = AddZoomButton("ZoomIn", kZeIconZoomIn, kActionIn, !vertical);
        lockButton = AddZoomButton("ZoomLock", kZeIconLock, kActionLock, !vertical);
    }
    SetViewRange(false);
}

void ZeZoomer::TakeStoredRange(double low, double high) noexcept
{
    // A damaged layout or state must not leave a range that is no interval of numbers: the scroll
    // bar's integers would be made from values that are none.
    if (!std::isfinite(low) || !std::isfinite(high) || high < low)
        return;
    totalMinimum = low;
    totalMaximum = high;
}

// Every path that changes the view ends here: callers write raw values through the targets, and
// this method clamps them, writes them back (into bound outside variables too) and refreshes the
// children.
void ZeZoomer::SetViewRange(bool notify)
{
    const double r = totalMaximum - totalMinimum;
    double page = *pageSize.target;
    double pos = *position.target;
    // Values that are not numbers would poison the scroll bar's integers: the view falls back to all.
    if (!std::isfinite(page))
        page = r;
    if (!std::isfinite(pos))
        pos = totalMinimum;
    // The page is settled first because the position's upper limit depends on it. With total 0..1,
    // page 0.5 and position 0.8, the position becomes 0.5. The minimum page wins over the range:
    // for total 0..0.05 and minimum 0.1 the page is 0.1 and the position stays at the total
    // minimum.
    page = std::max(minimumPageSize, std::min(r, page));
    pos = std::max(totalMinimum, std::min(totalMaximum - page, pos));
    *pageSize.target = page;
    *position.target = pos;
    // An empty or nearly empty range would divide by zero or blow up the scale, so the factor 1 is
    // used instead.
    const double k = std::fabs(r) >= 1e-10 ? 1 / r : 1;
    if (scrollBar != nullptr)
    {
        // This is 2^30, one more than kScrollRange, so that position and page together can cover
        // every integer from 0 to kScrollRange.
        constexpr double kFull = 1073741824.0;
        double p = std::nearbyint(std::max(1.0, k * page * kScrollRange));
        p = std::clamp(p, 1.0, kFull);
        // Scaled by 2^30 - 1 a page over the whole range would come out one unit short and leave
        // the bar in use with nothing to scroll: the whole range is the whole bar.
        if (page >= r - std::fabs(r) * 1e-12)
            p = kFull;
        // For total 0..1, page 0.25 and position 0.5, p is 268435456 and q is 536870911. The clamp
        // below keeps q + p within 2^30, and forces q to 0 when the page fills the bar.
        double q = std::trunc(k * (pos - totalMinimum) * kScrollRange);
        q = std::clamp(q, 0.0, kFull - p);
        // The fields are set directly instead of through SetPosition, whose notification could
        // lead back through OnScrollBarChanged into this method.
        scrollBar->minimum = 0;
        scrollBar->maximum = kScrollRange;
        scrollBar->pageSize = static_cast<int32_t>(std::min(p, 2147483647.0));
        scrollBar->position = static_cast<int32_t>(q);
        scrollBar->UpdateAvailability();
    }
    const bool locked = IsLocked();
    // The threshold is so small that practically any page above the minimum leaves the button
    // enabled.
    if (zoomInButton != nullptr)
        zoomInButton->SetEnabled(page - minimumPageSize > 2.3e-308 && !locked);
    // Zoom out and default share this condition: once the page equals the range, the clamp has
    // already put the position at the total minimum, so neither has anything left to do.
    const bool canWiden = r - page > 2.3e-308 && !locked;
    if (zoomOutButton != nullptr)
        zoomOutButton->SetEnabled(canWiden);
    if (defaultButton != nullptr)
        defaultButton->SetEnabled(canWiden);
    // Notification comes last, so handlers read the clamped view and find the scroll bar already
    // up to date.
    if (notify)
    {
        FireChangeEvent();
        if (repaintPartner != nullptr)
            repaintPartner->Invalidate();
    }
}

void ZeZoomer::SetTotalRange(double minimum, double maximum, bool notify)
{
    if (minimum == totalMinimum && maximum == totalMaximum)
        return;
    totalMinimum = minimum;
    totalMaximum = maximum;
    SetViewRange(notify);
}

// All four values are stored before the single clamp. Setting them one after another with a clamp
// between could cut the new position or page to the old range.
void ZeZoomer::SetAll(double minimum, double maximum, double pos, double page, bool notify)
{
    totalMinimum = minimum;
    totalMaximum = maximum;
    *position.target = pos;
    *pageSize.target = page;
    SetViewRange(notify);
}

// The event runs synchronously: ZoomIn and ZoomOut read the page size straight afterwards and
// expect the handler to have set it.
void ZeZoomer::FireRequest(ZeControlEvent& event)
{
    ZeControlEventArgs args;
    args.control = this;
    event.ExecuteImmediately(args);
}

// Keeps the centre of the view. With factor 0.8, position 0 and page 1 become 0.1 and 0.8, both
// centred on 0.5. Force overrides the lock.
void ZeZoomer::ZoomIn(bool notify, bool force)
{
    if (IsLocked() && !force)
        return;
    const double page = GetPageSize();
    if (options & 1)
    {
        // The centre is taken before the request because the handler changes the page; the
        // position is then rebuilt around it from the new page.
        const double c = GetPosition() + page / 2;
        FireRequest(ZoomInRequestEvent);
        SetPositionValue(c - GetPageSize() / 2);
    }
    else
    {
        SetPositionValue(GetPosition() + (page - zoomFactor * page) / 2);
        SetPageSizeValue(page * zoomFactor);
    }
    SetViewRange(notify);
}

void ZeZoomer::ZoomOut(bool notify, bool force)
{
    if (IsLocked() && !force)
        return;
    if (options & 1)
    {
        const double c = GetPosition() + GetPageSize() / 2;
        FireRequest(ZoomOutRequestEvent);
        SetPositionValue(c - GetPageSize() / 2);
    }
    else
    {
        // Here page is already the enlarged size, so zoomFactor * page is the old one. Position
        // 0.1 and page 0.8 give page 1 and position 0.1 - (1 - 0.8) / 2 = 0, undoing one ZoomIn.
        const double page = GetPageSize() / zoomFactor;
        SetPageSizeValue(page);
        SetPositionValue(GetPosition() - (page - zoomFactor * page) / 2);
    }
    SetViewRange(notify);
}

void ZeZoomer::ZoomInAt(double x, bool notify, bool force)
{
    if (IsLocked() && !force)
        return;
    if (options & 1)
    {
        // In request mode x is not used and SetViewRange is not called here; the position and the
        // refresh are left to the event's handler.
        FireRequest(ZoomInRequestEvent);
        return;
    }
    // The distance from x to the view's start shrinks by the same factor as the page. With x 0.75,
    // position 0, page 1 and factor 0.8, the position becomes 0.15 and the page 0.8, and x still
    // lies at three quarters of the view.
    SetPositionValue(x - zoomFactor * (x - GetPosition()));
    SetPageSizeValue(GetPageSize() * zoomFactor);
    SetViewRange(notify);
}

void ZeZoomer::ZoomOutAt(double x, bool notify, bool force)
{
    if (IsLocked() && !force)
        return;
    if (options & 1)
    {
        FireRequest(ZoomOutRequestEvent);
        return;
    }
    SetPageSizeValue(GetPageSize() / zoomFactor);
    // The clamp can move x near an end of the range: x 0.1, position 0 and page 0.5 give position
    // -0.025 and page 0.625, and SetViewRange pulls the position back to 0.
    SetPositionValue(x - (x - GetPosition()) / zoomFactor);
    SetViewRange(notify);
}

void ZeZoomer::ZoomToDefault(bool notify)
{
    if (IsLocked())
        return;
    SetPageSizeValue(totalMaximum - totalMinimum);
    SetPositionValue(totalMinimum);
    SetViewRange(notify);
}

void ZeZoomer::SetZoomFraction(double f, bool notify)
{
    if (IsLocked())
        return;
    const double oldPage = GetPageSize();
    const double page = (totalMaximum - totalMinimum) * f;
    // Must run before the page is replaced, since GetPosition + oldPage / 2 is the old centre. For
    // total 0..1, position 0.2, page 0.4 and f 0.5, the new page is 0.5 and the position 0.15.
    SetPositionValue(GetPosition() + oldPage / 2 - page / 2);
    SetPageSizeValue(page);
    SetViewRange(notify);
}

void ZeZoomer::ScrollBySteps(int32_t count, bool notify)
{
    if (scrollBar == nullptr)
        return;
    // At least one unit, because a page below 16 units would otherwise give a step of 0 and no
    // movement.
    const int32_t step = std::max(1, scrollBar->pageSize / 16);
    // The bar's position is read afresh for each step, as the change handler may have clamped it
    // in between. The lock does not stop scrolling.
    for (int32_t i = 0; i < std::abs(count); ++i)
        scrollBar->SetPosition(count < 0 ? scrollBar->position + step : scrollBar->position - step, notify);
}

void ZeZoomer::OnScrollBarChanged()
{
    const double r = totalMaximum - totalMinimum;
    // The inverse of the mapping in SetViewRange. Since r is a double, the product is computed in
    // floating point and cannot overflow the integer range.
    SetPositionValue(totalMinimum + scrollBar->position * r / kScrollRange);
    SetViewRange(true);
}

void ZeZoomer::OnButton(int32_t action)
{
    if (action == kActionLock)
    {
        // The view itself has not moved, so there is no change event; the zoom buttons just have
        // to follow the new lock state.
        SetViewRange(false);
        return;
    }
    if (IsLocked())
        return;
    if (action == kActionDefault)
        ZoomToDefault(true);
    else if (action == kActionIn)
        ZoomIn(true, false);
    else
        ZoomOut(true, false);
}

// An outside flag replaces the variable in use; a marked value is written into the current
// variable, which stays bound; anything else returns to own storage.
void ZeZoomer::BindLock(const ZeBoolBinding& binding, bool notify)
{
    bool* const before = lock.flag;
    const bool old = *lock.flag;
    if (binding.flag != &binding.value)
        lock.flag = binding.flag;
    else if (binding.valueMark)
        *lock.flag = binding.value;
    else
        lock.flag = &lock.value;
    if (lock.flag != before || *lock.flag != old)
        SetViewRange(notify);
    if (lockButton != nullptr)
    {
        // Done even when nothing changed, so the button cannot be left on a variable that is no
        // longer the lock.
        lockButton->BindSwitched(lock.flag);
        lockButton->Invalidate();
    }
}

namespace
{
// The binding rule shared by the position and the page size; answers whether the variable in use
// or its value changed.
bool Bind(ZeDoubleReference& slot, const ZeDoubleReference& r)
{
    double* const before = slot.target;
    if (r.IsOwn())
    {
        // An assigned value goes into whichever variable is in use, so assigning to a bound slot
        // changes the owner's variable and keeps the binding.
        if (r.assigned)
        {
            if (r.value != *slot.target)
            {
                *slot.target = r.value;
                return true;
            }
            return false;
        }
        // Back in own storage the slot shows its own earlier value; the outside variable's value
        // is not carried over.
        slot.target = &slot.value;
    }
    else
    {
        slot.target = r.target;
    }
    return slot.target != before;
}
} // namespace

// The newly bound variable is clamped at once: with total 0..1 and page 1, an outside position of
// 5 is overwritten with 0.
void ZeZoomer::BindViewPosition(const ZeDoubleReference& reference, bool notify)
{
    if (Bind(position, reference))
        SetViewRange(notify);
}

void ZeZoomer::BindViewSize(const ZeDoubleReference& reference, bool notify)
{
    if (Bind(pageSize, reference))
        SetViewRange(notify);
}

// If the other zoomer uses its own storage, these targets point into that object, so it must
// outlive this one or this one must be rebound. The total ranges are not shared: each zoomer
// clamps the common values to its own.
void ZeZoomer::ShareViewWith(ZeZoomer* other)
{
    if (other == nullptr || other == this)
        return;
    position.target = other->position.target;
    pageSize.target = other->pageSize.target;
    lock.flag = other->lock.flag;
    if (lockButton != nullptr)
        lockButton->BindSwitched(lock.flag);
    other->ChangeEvent.AddHandlerUnique(this,
                                        [this](ZeControlEventArgs&)
                                        {
                                            // Refreshing without notification keeps the two
                                            // zoomers from triggering each other's change events
                                            // endlessly.
                                            SetViewRange(false);
                                            Invalidate();
                                        });
    ChangeEvent.AddHandlerUnique(other,
                                 [other](ZeControlEventArgs&)
                                 {
                                     other->SetViewRange(false);
                                     other->Invalidate();
                                 });
    SetViewRange(false);
}

void ZeZoomer::GetHelp(ZeXMLElement& element) const
{
    ZeControl::GetHelp(element);
    element.SetAttribute(ZeHashedString(ZeString("controlname")), ZeVariant(ZeString("Zoomer")));
    element.SetAttribute(ZeHashedString(ZeString("control")),
                         ZeVariant(ZeString("Zoomer provides a simple way to zoom and move in an enlargeable view. ")));
    static const char* const kItems[] = {
        "<control><img icon=zoomin> Plus button</control> zooms-in.",
        "<control><img icon=zoomout> Minus button</control> zooms-out.",
        "<control><img icon=zoomdefault> Zoom default button</control> zooms to the default ratio, which "
        "typically means full zoom-out.",
        "<control><img icon=lock> Lock button</control> locks the zoom ratio.",
    };
    for (const char* item : kItems)
        element.AddSubItem(ZeString("controlitem"))->SetValue(ZeVariant(ZeString::FromUTF8(item)));
}

// Saves the values in effect, including those held in bound variables. The lock state is not
// stored.
bool ZeZoomer::SaveState(ZeXMLElement& element)
{
    ZeControl::SaveState(element);
    SetDouble(element, "mmin", totalMinimum);
    SetDouble(element, "mmax", totalMaximum);
    // The state calls this "pos", while LoadProperties reads "position" from a layout.
    SetDouble(element, "pos", GetPosition());
    SetDouble(element, "pagesize", GetPageSize());
    return true;
}

void ZeZoomer::LoadState(ZeXMLElement& element)
{
    ZeControl::LoadState(element);
    const ZeVariant* v = nullptr;
    // Starting from the current values means that attributes absent from the state leave their
    // part of the view as it is.
    double page = GetPageSize();
    double pos = GetPosition();
    double high = totalMaximum;
    double low = totalMinimum;
    if ((v = Attribute(element, "pagesize")) != nullptr)
        page = v->ToDouble();
    if ((v = Attribute(element, "pos")) != nullptr)
        pos = v->ToDouble();
    if ((v = Attribute(element, "mmax")) != nullptr)
        high = v->ToDouble();
    if ((v = Attribute(element, "mmin")) != nullptr)
        low = v->ToDouble();
    // The range goes first so that the final clamp measures page and position against it. If it is
    // refused, they are still taken and clamped to the range already in place.
    TakeStoredRange(low, high);
    SetPageSizeValue(page);
    SetPositionValue(pos);
    SetViewRange(false);
}
