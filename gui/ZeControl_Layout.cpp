// ZeControl: sizes, the minimal-size pass, the placement pass and the geometry helpers.
//
// The style services (when installed and the control has a style) add the frame: the client
// rectangle inside the borders and caption strip, the outer size around the client size and the
// collapsed size of the caption strip. Without them every control is an element without frame: its
// client rectangle is its whole area, the outer size equals the client size and a collapsed control
// keeps the collapsed size it was given. Lengths in style units are pixels.
#include "gui/ZeControl.h"

#include "core/ZeException.h"
#include "core/containers/ZeScopeHolders.h"
#include "core/threads/ZeLock.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControl_Internal.h"
#include "gui/ZeGuiModule.h"
#include "gui/ZePaintDispatch.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeWindowSizeLimits.h"
#include "gui/windowing/ZeWindowSystem.h"

#include <algorithm>
#include <climits>
#include <cmath>

using ze::detail::Intersect;

namespace
{
// The work area asked for a window's monitor, or the default monitor's; a full-HD screen when no
// window system is installed (a control tree laid out without screen, as in batch tools).
ZeRect WorkAreaFor(ZeControl* window)
{
    ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
    if (!system)
        return ZeRect{0, 0, 1919, 1079};
    return window && window->flags.hasNativeWindow ? system->GetWorkArea(window) : system->GetDefaultWorkArea();
}

// Style units become pixels through the style the control paints with (its form at the window's
// scale); without a style or style services a length stays as it is.
int32_t ScaleThroughStyle(const ZeControl& control, int32_t length, bool vertical) noexcept
{
    ZeGuiStyleServices* services = ZeGuiStyleServices::Get();
    ZeObject* style = services ? control.GetScaledStyle() : nullptr;
    return style ? services->ScaleLength(*style, length, vertical) : length;
}
} // namespace

int32_t ZeControl::ScaleWidth(int32_t length) const noexcept
{
    return ScaleThroughStyle(*this, length, false);
}

int32_t ZeControl::ScaleHeight(int32_t length) const noexcept
{
    return ScaleThroughStyle(*this, length, true);
}

ZeSize ZeControl::GetShownSize() const noexcept
{
    if (!*collapsed)
        return size;
    return ZeSize{std::max(size.width, collapsedSize.width), collapsedSize.height};
}

ZePoint ZeControl::GetPositionInParent() const noexcept
{
    if (flags.overlay)
        return position;
    if (flags.layoutManaged)
        return flags.atPosition ? position : ZePoint{position.x + scrollOffset.x, position.y + scrollOffset.y};
    ZePoint p{position.x + scrollOffset.x, position.y + scrollOffset.y};
    if (parent)
    {
        p.x += parent->clientRect.x1;
        p.y += parent->clientRect.y1;
    }
    return p;
}

void ZeControl::UpdateWindowPosition() noexcept
{
    ZePoint next;
    if (parent)
    {
        const ZePoint p = GetPositionInParent();
        next = {parent->windowPosition.x + p.x, parent->windowPosition.y + p.y};
    }
    // Threads that invalidate read the position under the paint lock.
    ZeLockGuard guard(GetPaintLock(), true, ze::detail::kExclusive);
    windowPosition = next;
}

ZeRect ZeControl::GetLayoutRect() const noexcept
{
    const ZePoint p = GetPositionInParent();
    const ZeSize s = GetShownSize();
    return ZeRect{p.x, p.y, p.x + s.width - 1, p.y + s.height - 1};
}

bool ZeControl::IsShown() const noexcept
{
    const ZeSize s = GetShownSize();
    if (s.width <= 0 || s.height <= 0)
        return false;
    for (const ZeControl* c = this; c; c = c->parent)
    {
        if (!c->flags.visible)
            return false;
    }
    return true;
}

void ZeControl::UpdateBorders()
{
    if (captionType != 0 && !flags.useParentHelp)
    {
        // A captioned control laid out while it is still being built (its controls with help not
        // added yet) loses its Help button only until they are there.
        if ((captionButtonSet & 8) != 0 && !HasHelp(true))
        {
            captionButtonSet = static_cast<uint8_t>(captionButtonSet & ~8);
            flags.helpButtonWithdrawn = true;
        }
        else if (flags.helpButtonWithdrawn && (captionButtonSet & 8) == 0 && HasHelp(true))
        {
            captionButtonSet = static_cast<uint8_t>(captionButtonSet | 8);
            flags.helpButtonWithdrawn = false;
        }
    }
    // Raised to the border the style gives the element's kind (0 for a frameless element).
    ZePoint kindBorder;
    if (ZeGuiStyleServices* services = ZeGuiStyleServices::Get())
        kindBorder = services->GetLayoutBorder(*this);
    effectiveBorder = {std::max(layoutBorder.x, kindBorder.x), std::max(layoutBorder.y, kindBorder.y)};
}

uint8_t ZeControl::GetResizeFlags()
{
    UpdateBorders();
    uint8_t bits = 0;
    if (overlayControl && overlayControl->flags.visible)
    {
        bits = overlayControl->GetResizeFlags();
        if (bits == 3)
            return bits;
    }
    for (ZeLayout* layout : layouts)
        bits = static_cast<uint8_t>(bits | layout->GetResizeFlags());
    return bits;
}

int32_t ZeControl::GetPlasticExtent(int32_t axis, int32_t outerExtent)
{
    // The plastic rule works on the client area: the given outer extent loses the frame on its
    // axis, and the answer on the other axis gets it back.
    ZeGuiStyleServices* const services = ZeGuiStyleServices::Get();
    if (!services)
        return ComputePlasticSize(axis, outerExtent);
    const int32_t inner = services->SubtractBorders(*this, axis == 1, outerExtent);
    return services->AddBorders(*this, axis == 0, ComputePlasticSize(axis, inner));
}

namespace
{
// A hidden control held by an overlay layout that leaves hidden controls out of its size is not
// measured: nothing reads its size until it is shown, and the pass that follows its showing
// measures it then (the switch of pages in a large page area costs one page, not all of them).
bool IsMeasuredWhileHidden(const ZeControl* child)
{
    if (child->flags.visible)
        return true;
    const auto* overlay = dynamic_cast<const ZeOverlayLayout*>(child->ownerLayout);
    return !overlay || overlay->includeHidden;
}
} // namespace

void ZeControl::ComputeMinimalSize()
{
    UpdateBorders();
    ZeGuiStyleServices* const services = ZeGuiStyleServices::Get();
    if (services)
        services->PrepareControl(*this);
    for (ZeControl* child : children)
    {
        if (!IsMeasuredWhileHidden(child))
            continue;
        child->ComputeMinimalSize();
    }

    ZeLayoutMeasure m;
    if (flags.layoutsSizeControl)
    {
        for (ZeLayout* layout : layouts)
            layout->MeasureMinimal(this, m);
    }
    if (minimalClientSize.width != 0)
        m.requiredWidth = std::max(m.requiredWidth, std::max(0, ScaleWidth(minimalClientSize.width) - m.consumedWidth));
    if (minimalClientSize.height != 0)
        m.requiredHeight =
            std::max(m.requiredHeight, std::max(0, ScaleHeight(minimalClientSize.height) - m.consumedHeight));

    bool skipSurplus = false;
    ZeControl* const o = overlayControl;
    if (flags.layoutsSizeControl && o && o->flags.visible)
    {
        if (o->flags.plastic)
        {
            const int32_t hA = std::max(m.requiredHeight, o->minimalSize.height);
            const int32_t wA = std::max(m.requiredWidth, o->GetPlasticExtent(1, hA));
            const int32_t wB = std::max(m.requiredWidth, o->minimalSize.width);
            const int32_t hB = std::max(m.requiredHeight, o->GetPlasticExtent(0, wB));
            const int64_t costA = std::max(0, hA - m.requiredHeight) + int64_t(std::max(0, wA - m.requiredWidth));
            const int64_t costB = std::max(0, hB - m.requiredHeight) + int64_t(std::max(0, wB - m.requiredWidth));
            if (costA < costB)
            {
                m.requiredWidth = wA;
                m.requiredHeight = hA;
            }
            else
            {
                m.requiredWidth = wB;
                m.requiredHeight = hB;
            }
        }
        else
        {
            const ZeSize need = o->IsCollapsed() ? o->collapsedSize : o->minimalSize;
            m.requiredWidth = std::max(m.requiredWidth, need.width);
            m.requiredHeight = std::max(m.requiredHeight, need.height);
        }
        m.requiredWidth += 2 * o->effectiveBorder.x;
        m.requiredHeight += 2 * o->effectiveBorder.y;
        skipSurplus = true;
    }

    ZeSize decorationSize;
    for (const ZeControl* child : children)
    {
        if (child->flags.visible && child->flags.decoration)
            decorationSize = child->minimalSize;
    }
    if (flags.encloseChildren)
    {
        for (const ZeControl* child : children)
        {
            if (!child->flags.visible || child->flags.layoutManaged || child->flags.overlay)
                continue;
            const ZeSize shown = child->GetShownSize();
            m.requiredWidth = std::max(m.requiredWidth, child->position.x + shown.width);
            m.requiredHeight = std::max(m.requiredHeight, child->position.y + shown.height);
            skipSurplus = true;
        }
    }
    if (flags.plasticAdaptSize)
    {
        AdaptPlasticSize(m.requiredWidth, m.requiredHeight);
    }
    else
    {
        const ZeSize content = GetContentMinimalSize(ZeSize{});
        m.requiredWidth = std::max(m.requiredWidth, content.width);
        m.requiredHeight = std::max(m.requiredHeight, content.height);
        if (content.width != 0 && content.height != 0)
            skipSurplus = true;
    }
    if (!skipSurplus)
    {
        m.consumedWidth -= m.surplusLeft + m.surplusRight;
        m.consumedHeight -= m.surplusTop + m.surplusBottom;
    }
    // The client size, then the outer size around it: the style adds its frame and caption strip.
    ZeSize outer{std::max(0, m.consumedWidth + m.requiredWidth), std::max(0, m.consumedHeight + m.requiredHeight)};
    if (services)
        outer = services->GetFrameMinimalSize(*this, outer);
    if (IsCollapsed())
    {
        if (services)
            collapsedSize = services->GetCollapsedSize(*this, collapsedSize);
        outer.width = std::max(outer.width, collapsedSize.width);
        outer.height = std::max(outer.height, collapsedSize.height);
    }
    outer.width = std::max(outer.width, decorationSize.width);
    outer.height = std::max(outer.height, decorationSize.height);
    AdjustMinimalSize(outer);
    if (maximalSize.width != INT_MAX)
        outer.width = std::min(outer.width, ScaleWidth(maximalSize.width));
    if (maximalSize.height != INT_MAX)
        outer.height = std::min(outer.height, ScaleHeight(maximalSize.height));

    if (flags.autoMinimalWidth && !flags.fixedSize)
        minimalSize.width = outer.width;
    else
        outer.width = minimalSize.width;
    if (flags.autoMinimalHeight && !flags.fixedSize)
        minimalSize.height = outer.height;
    else
        outer.height = minimalSize.height;
    if (flags.ratioFollowsMinimal)
        layoutRatio = {minimalSize.width, minimalSize.height};

    if (flags.sizeFollowsMinimal)
    {
        ZeSize next{flags.shrinkWidth ? outer.width : std::max(outer.width, size.width),
                    flags.shrinkHeight ? outer.height : std::max(outer.height, size.height)};
        if (!parent && flags.resizeFromTree && !flags.noResizeQuery)
        {
            const uint8_t bits = GetResizeFlags();
            if ((bits & 1) == 0)
                next.width = outer.width;
            if ((bits & 2) == 0)
                next.height = outer.height;
        }
        SetSize(next);
    }
}

void ZeControl::AdaptPlasticSize(int32_t& width, int32_t& height)
{
    flags.plastic = true;
    auto clearPlastic = ZeScopeExit([this]() noexcept { flags.plastic = false; });

    int32_t wL = GetContentMinimalSize(ZeSize{width, 0}).width;
    int32_t hL = ComputePlasticSize(0, wL);

    const ZeRect area = WorkAreaFor(window);
    ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
    double scale = system && window ? system->GetScale(window) : 1.0;
    if (!(scale > 0.0))
        scale = 1.0;
    const int32_t a = static_cast<int32_t>(std::lround(area.GetWidth() / scale));
    const int32_t b = std::max(1, static_cast<int32_t>(std::lround(area.GetHeight() / scale)));
    const int32_t m = std::min(a, b);
    const double target = static_cast<double>(m) / b * plasticAspect;

    // The right end of the search is the widest the monitor allows, less the frame.
    ZeGuiStyleServices* const services = ZeGuiStyleServices::Get();
    int32_t hR = ComputePlasticSize(0, services ? services->SubtractBorders(*this, false, m) : m);
    int32_t wR = ComputePlasticSize(1, hR);
    const auto error = [target](int32_t w, int32_t h)
    {
        double e = h * target / std::max(w, 1);
        if (e < 1.0)
            e = e > 0.0 ? 1.0 / e : HUGE_VAL;
        return e;
    };
    for (int round = 0; round < 4; ++round)
    {
        int32_t x = static_cast<int32_t>(std::lround((static_cast<double>(hL) + hR) * target)) / 2;
        int32_t hM = ComputePlasticSize(0, x);
        int32_t wM = ComputePlasticSize(1, hM);
        if (wM == wL || wM == wR)
        {
            x = (wR + wL) / 2;
            hM = ComputePlasticSize(0, x);
            wM = ComputePlasticSize(1, hM);
        }
        if (error(wL, hL) > error(wR, hR))
        {
            wL = wM;
            hL = hM;
        }
        else
        {
            wR = wM;
            hR = hM;
        }
    }
    width = std::max(width, wR);
    height = std::max(height, hR);
}

void ZeControl::UpdateMinimalSize(bool grow)
{
    const ZeSize before = GetShownSize();
    if (flags.sizeFollowsMinimal)
        size = {};
    flags.minimalSizeValid = false;
    ZeControl* const win = window;
    const bool wasLive = win->flags.layoutLive;
    win->flags.layoutLive = false;
    {
        auto restore = ZeScopeExit([win, wasLive]() noexcept { win->flags.layoutLive = wasLive; });
        ComputeMinimalSize();
    }
    if (grow)
    {
        const ZeSize now = GetShownSize();
        SetSize(ZeSize{std::max(before.width, now.width), std::max(before.height, now.height)});
    }
}

void ZeControl::ForceMinimalSize(ZeSize newMinimalSize)
{
    ComputeMinimalSize();
    flags.minimalSizeValid = true;
    minimalSize = newMinimalSize;
}

void ZeControl::SetFixedSize(ZeSize fixedSize)
{
    flags.autoMinimalWidth = false;
    flags.autoMinimalHeight = false;
    flags.resizableWidth = false;
    flags.resizableHeight = false;
    flags.resizeFromTree = false;
    flags.fixedSize = true;
    SetSize(fixedSize);
    minimalSize = fixedSize;
}

void ZeControl::ResetSizes() noexcept
{
    if (!flags.decoration)
    {
        size = {};
        minimalSize = {};
    }
    for (ZeControl* child : children)
        child->ResetSizes();
}

void ZeControl::ResetManagedSizes() noexcept
{
    if (flags.layoutManaged && flags.sizeFollowsMinimal)
        size = {};
    for (ZeControl* child : children)
        child->ResetManagedSizes();
}

ZeSize ZeControl::SnapToSizeGrid(ZeSize value) noexcept
{
    ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
    const int32_t step = system ? system->sizeGridStep : 1;
    if (step <= 1)
        return value;
    const auto up = [step](int32_t v)
    { return v <= 0 ? v : static_cast<int32_t>((int64_t(v) + step - 1) / step * step); };
    return ZeSize{up(value.width), up(value.height)};
}

void ZeControl::SetSize(ZeSize newSize)
{
    if (newSize == size)
        return;
    size = newSize;
    if (IsWindow())
    {
        if (flags.layoutLive)
            RequestRepaint();
        ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
        if (flags.hasNativeWindow && system)
        {
            if (!system->noClamp)
            {
                const ZeRect area = system->GetWorkArea(this);
                size.width = std::min(size.width, area.GetWidth());
                size.height = std::min(size.height, area.GetHeight());
            }
            if (flags.layoutLive)
                SyncNativeWindowSize();
        }
        return;
    }
    if (!window || !window->flags.layoutLive)
        return;
    if (flags.layoutManaged && parent)
    {
        parent->UpdateClipRectsRecursive();
        parent->Invalidate();
    }
    else
    {
        Invalidate();
    }
}

void ZeControl::SyncNativeWindowSize()
{
    int32_t expected = 0;
    if (!sizeSyncGuard.compare_exchange_strong(expected, 1))
        return;
    auto release = ZeScopeExit([this]() noexcept { sizeSyncGuard.store(0); });
    ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
    if (!flags.hasNativeWindow || !system)
        return;
    const ZeSize entry = size;
    ZeRect q{position.x, position.y, position.x + size.width - 1, position.y + size.height - 1};
    if (!system->noClamp)
    {
        const ZeRect area = system->GetWorkArea(this);
        if (area.GetWidth() < q.GetWidth() || area.GetHeight() < q.GetHeight())
        {
            int32_t dx = q.x2 > area.x2 ? area.x2 - q.x2 : 0;
            q.x1 += dx;
            q.x2 += dx;
            dx = q.x1 < area.x1 ? area.x1 - q.x1 : 0;
            q.x1 += dx;
            q.x2 += dx;
            int32_t dy = q.y2 > area.y2 ? area.y2 - q.y2 : 0;
            q.y1 += dy;
            q.y2 += dy;
            dy = q.y1 < area.y1 ? area.y1 - q.y1 : 0;
            q.y1 += dy;
            q.y2 += dy;
            q.x2 = std::min(q.x2, area.x2);
            q.y2 = std::min(q.y2, area.y2);
        }
        // A window that grows past the work area's right or bottom edge moves left or up, as far
        // as it must and never past the area's left or top edge, so that what it grew by is seen.
        // One that only keeps its size stays where the user put it; a window inside a host's
        // window stays at its corner.
        if (!system->GetNativeParent(this))
        {
            const auto inside = [](int32_t grewPast, int32_t room) { return std::max(0, std::min(grewPast, room)); };
            const int32_t dx = q.GetWidth() > syncedSize.width ? inside(q.x2 - area.x2, q.x1 - area.x1) : 0;
            const int32_t dy = q.GetHeight() > syncedSize.height ? inside(q.y2 - area.y2, q.y1 - area.y1) : 0;
            q.x1 -= dx;
            q.x2 -= dx;
            q.y1 -= dy;
            q.y2 -= dy;
            position = ZePoint{q.x1, q.y1};
        }
    }
    const ZeSize snapped = SnapToSizeGrid(ZeSize{q.GetWidth(), q.GetHeight()});
    q.x2 = q.x1 + snapped.width - 1;
    q.y2 = q.y1 + snapped.height - 1;
    if (snapped != size)
        size = snapped;
    ZeSize minSize;
    ZeSize maxSize;
    ZeGetNativeSizeLimits(*this, minSize, maxSize);
    system->SetSizeLimits(this, minSize, maxSize);
    system->SetRect(this, q);
    syncedSize = size;
    OnSizeChanged(size, entry);
    if (size != entry)
        RequestRepaint();
}

void ZeControl::RequestLayout()
{
    if (flags.sizeFollowsMinimal)
        size = {};
    if (!window || !window->flags.layoutLive)
    {
        ComputeMinimalSize();
        return;
    }
    flags.minimalSizeValid = false;
    RequestRepaint();
}

void ZeControl::LayoutWindow()
{
    if (flags.inLayoutPass)
        return;
    // A pass that fails part-way must not leave the window refusing every later pass.
    auto endPass = ZeScopeExit([this]() noexcept { flags.inLayoutPass = false; });
    ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
    const bool native = flags.hasNativeWindow && system;
    ZeGuiStyleServices* const services = ZeGuiStyleServices::Get();
    for (;;)
    {
        flags.layoutLive = false;
        flags.inLayoutPass = true;
        if (native)
            system->OnBeforeLayout(this);
        if (controlType != 1 && controlType != 2 && controlType != 23)
            controlType = 2;
        if (native && flags.autoSaveState && !flags.stateApplied)
        {
            // The state file is read once per window, at its first layout, before anything is
            // measured: what it collapses or resizes is measured as it is shown.
            flags.stateApplied = true;
            LoadStateFile();
        }
        ZeObject* const scaledStyle = GetScaledStyle();
        if (services && IsCollapsed())
            collapsedSize = services->GetCollapsedSize(*this, collapsedSize);
        BuildTabRing();
        if ((flags.autoMinimalWidth || flags.autoMinimalHeight) && !flags.minimalSizeValid)
        {
            ResetManagedSizes();
            ComputeMinimalSize();
            flags.minimalSizeValid = true;
            if (flags.resizeFromTree)
            {
                const uint8_t bits = GetResizeFlags();
                flags.resizableWidth = (bits & 1) != 0;
                flags.resizableHeight = (bits & 2) != 0;
            }
        }
        flags.layoutLive = true;
        // A window that may no longer be maximised (its Maximize button went, it collapsed or
        // stopped being resizable) does not stay maximised.
        if (native && !ze::detail::MayMaximize(*this) && system->IsMaximized(this))
            RestoreWindow();
        if (flags.moveToScreenCenter)
        {
            // A position taken from the window's state wins over centring.
            if (!flags.stateHadPosition)
            {
                const ZeRect area = ownerWindow ? WorkAreaFor(ownerWindow) : WorkAreaFor(nullptr);
                const ZeSize shown = GetShownSize();
                position = {std::max(0, (area.x1 + area.x2) / 2 - shown.width / 2),
                            std::max(0, (area.y1 + area.y2) / 2 - shown.height / 2)};
                if (native)
                    system->Move(this, position);
            }
            flags.moveToScreenCenter = false;
        }
        // A move onto a monitor of another scale (centring on the owner's monitor, a stored
        // position) rescaled the window while this pass measured it with the old scale's style:
        // the pass starts again with the new one.
        if (GetScaledStyle() == scaledStyle)
            break;
        flags.inLayoutPass = false;
    }
    UpdateClipRectsRecursive();
    flags.inLayoutPass = false;
    Invalidate();
    if (native)
        SyncNativeWindowSize();
    // What lies under a pointer at rest may have changed: its cursor is shown without a move.
    UpdateCursor();
}

void ZeControl::BuildTabRing() noexcept
{
    ZeControl* last = this;
    struct Walker
    {
        ZeControl*& last;
        void Link(ZeControl* control) noexcept
        {
            for (ZeControl* child : control->children)
            {
                last->tabNext = child;
                child->tabPrevious = last;
                last = child;
                Link(child);
            }
        }
    } walker{last};
    walker.Link(this);
    last->tabNext = this;
    tabPrevious = last;
}

void ZeControl::UpdateClipRect()
{
    UpdateBorders();
    // Each caption button applies its value again, so a bound flag written elsewhere (a preset
    // load, the owner's own code) reaches what the button governs.
    for (int32_t i = 0; i < captionButtons.Count(); ++i)
        captionButtons[i]->Apply();
    if (ZeGuiStyleServices* services = ZeGuiStyleServices::Get())
        services->PrepareControl(*this);
    if (window)
        window->GetPaintDispatch()->PrepareControl(this);
    flags.stylePrepared = true;
    ArrangeContent();
    const ZeSize shown = GetShownSize();
    ZeRect next{0, 0, shown.width - 1, shown.height - 1};
    if (parent)
    {
        const ZeRect g = GetLayoutRect();
        if (flags.overlay)
            next = Intersect(g, parent->clipRect);
        else
            next = Intersect(Intersect(g, flags.layoutManaged ? parent->layoutRect : parent->clientRect),
                             parent->clipRect);
        const ZePoint p = GetPositionInParent();
        next = ze::detail::Offset(next, ZePoint{-p.x, -p.y});
    }
    // Threads that invalidate read the clip rectangle under the paint lock, so it is only ever
    // seen whole and in control coordinates.
    ZeLockGuard guard(GetPaintLock(), true, ze::detail::kExclusive);
    clipRect = next;
}

void ZeControl::ArrangeContent()
{
    if (!flags.visible)
        return;
    const ZeSize shown = GetShownSize();
    innerRect = ZeRect{0, 0, shown.width - 1, shown.height - 1};
    clientRect = innerRect;
    ZeGuiStyleServices* const services = ZeGuiStyleServices::Get();
    if (services)
        services->GetFrameRects(*this, innerRect, clientRect);
    AdjustRects(innerRect, clientRect);
    layoutRect = clientRect;
    UpdateWindowPosition();
    if (services)
    {
        for (ZeControl* child : children)
        {
            if (child->IsCollapsed())
                child->collapsedSize = services->GetCollapsedSize(*child, child->collapsedSize);
        }
    }
    ZeRect rest = clientRect;
    for (int32_t i = 0; i < layouts.Count(); ++i)
        rest = layouts[i]->Place(this, rest);
    clientRect = rest;
    innerRect = Intersect(innerRect, clientRect);
    if (overlayControl)
        overlayControl->PlaceOverlayControl(clientRect);
}

void ZeControl::PlaceOverlayControl(ZeRect cell) noexcept
{
    const int32_t bx = effectiveBorder.x;
    const int32_t by = effectiveBorder.y;
    const uint8_t p = layoutPlacement;
    if (flags.layoutSaveRatioX && flags.layoutSaveRatioY && minimalSize.width > 0 && minimalSize.height > 0)
    {
        const int32_t l = cell.x1 + bx;
        const int32_t t = cell.y1 + by;
        const int32_t r = cell.x2 - bx;
        const int32_t b = cell.y2 - by;
        const int64_t m = std::min(int64_t(r - l + 1) * minimalSize.height, int64_t(b - t + 1) * minimalSize.width);
        const int32_t w = static_cast<int32_t>(m / minimalSize.height);
        const int32_t h = static_cast<int32_t>(m / minimalSize.width);
        position = {std::max((l + r) / 2 - (w + 1) / 2, l), std::max((t + b) / 2 - (h + 1) / 2, t)};
        size = {w, h};
    }
    else if (p == 16 || flags.layoutSaveRatioX || flags.layoutSaveRatioY)
    {
        position = {cell.x1 + bx, cell.y1 + by};
        size = {cell.x2 - cell.x1 + 1 - 2 * bx, cell.y2 - cell.y1 + 1 - 2 * by};
    }
    else
    {
        // Each axis alone: stretched over the cell when weighted or plastic, else aligned by
        // the placement bits (start, end, or centred without the border).
        const auto place = [this, p](int32_t lo, int32_t hi, int32_t border, int32_t ratio, int32_t extent,
                                     uint8_t startBit, uint8_t endBit)
        {
            if (ratio != 0 || flags.plastic)
                return ZePoint{lo + border, hi - lo + 1 - 2 * border};
            if (p & startBit)
                return ZePoint{lo + border, extent};
            if (p & endBit)
                return ZePoint{hi - border - extent + 1, extent};
            return ZePoint{lo + (hi - lo - extent + 1) / 2, extent};
        };
        const ZeSize shown = GetShownSize();
        const ZePoint h = place(cell.x1, cell.x2, bx, layoutRatio.x, shown.width, 1, 2);
        const ZePoint v = place(cell.y1, cell.y2, by, layoutRatio.y, shown.height, 4, 8);
        position = {h.x, v.x};
        size.width = h.y;
        if (!IsCollapsed())
            size.height = v.y;
    }
    UpdateWindowPosition();
}

void ZeControl::UpdateClipRectsRecursive()
{
    if (!window || !window->flags.layoutLive)
        return;
    UpdateClipRect();
    for (int32_t i = 0; i < children.Count(); ++i)
    {
        if (children[i]->flags.visible)
            children[i]->UpdateClipRectsRecursive();
    }
    flags.clipUpdated = true;
}

bool ZeControl::ContainsPoint(ZePoint point) const noexcept
{
    const int32_t dx = point.x - windowPosition.x;
    const int32_t dy = point.y - windowPosition.y;
    if (!clipRect.Contains(dx, dy))
        return false;
    if (!flags.roundHitArea)
        return true;
    const ZeSize s = GetShownSize();
    const int64_t ex = dx - s.width / 2;
    const int64_t ey = dy - s.height / 2;
    const int64_t radius = std::min(s.width, s.height) / 2;
    return ex * ex + ey * ey <= radius * radius;
}
