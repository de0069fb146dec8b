// ZeControl: dirty rectangles, repaint requests and the paint walk of a window's tree.
#include "gui/ZeControl.h"

#include "core/threads/ZeLock.h"
#include "drawing/ZeDrawer.h"
#include "gui/ZeControl_Internal.h"
#include "gui/ZeGuiModule.h"
#include "gui/ZePaintDispatch.h"
#include "gui/windowing/ZeWindowSystem.h"

using ze::detail::Intersect;
using ze::detail::kExclusive;
using ze::detail::Union;

namespace
{
// An exclusive rectangle (right and bottom outside) is empty when it has no column or row.
bool IsEmptyExclusive(const ZeRect& r) noexcept
{
    // With right and bottom outside, {5, 5, 6, 6} holds one pixel, while {5, 5, 5, 9} has no
    // column and is empty.
    return r.x2 <= r.x1 || r.y2 <= r.y1;
}
} // namespace

// One lock serves the controls of every window. It is taken again by a thread that already holds
// it, as when InvalidateRect calls AddDirtyRect or DistributeDirtyRects calls itself, so it has to
// stay re-entrant.
ZeLock& ZeControl::GetPaintLock() noexcept
{
    static ZeCriticalSectionLock s_paintLock;
    return s_paintLock;
}

// The dispatch belongs to the window's control and is created at the first request; a control
// without a window gets one of its own. The caller borrows the pointer.
ZePaintDispatch* ZeControl::GetPaintDispatch()
{
    ZeControl* const win = window ? window : this;
    if (!win->paintDispatch)
        win->paintDispatch = std::make_unique<ZePaintDispatch>();
    return win->paintDispatch.get();
}

// Grows the control's pending area to the bounding box of old and new: {0, 0, 9, 9} and {20, 0,
// 29, 9} become {0, 0, 29, 9}, gap included. False means that a non-empty rectangle was already
// covered. An empty one still sets pendingDirty and returns true. Call it with the paint lock
// held, as AddDirtyRect does.
bool ZeControl::MergeDirtyRect(ZeControl* control, ZeRect rect) noexcept
{
    ZeRect& pending = control->pendingDirtyRect;
    if (!rect.IsEmpty() && ze::detail::Inside(rect, pending))
        return false;
    if (pending.IsEmpty())
        pending = rect;
    else if (!rect.IsEmpty())
        pending = Union(pending, rect);
    control->pendingDirty = true;
    return true;
}

// The rectangle is in the control's own coordinates. False tells InvalidateRect that there is
// nothing new to pass on to the window. Once the window has a dispatch, the dispatch does the
// marking and gives the answer.
bool ZeControl::AddDirtyRect(ZeRect rect)
{
    if (rect.IsEmpty() || (window && window->flags.fullRepaint))
        return false;
    ZeLockGuard guard(GetPaintLock(), true, kExclusive);
    ZePaintDispatch* dispatch = window ? window->paintDispatch.get() : nullptr;
    return dispatch ? dispatch->AddDirtyRect(this, rect) : MergeDirtyRect(this, rect);
}

bool ZeControl::MarkWholeDirty()
{
    const ZeSize s = GetShownSize();
    // Control rectangles include their right and bottom edges, so a size of 100 by 20 gives {0, 0,
    // 99, 19}.
    return AddDirtyRect(ZeRect{0, 0, s.width - 1, s.height - 1});
}

// Records the area twice: in the control's pending rectangle, which the paint walk distributes,
// and in the window's native rectangle, which waits there until FlushNativeDirtyRect hands it to
// the window system. Nothing is painted here.
void ZeControl::InvalidateRect(ZeRect rect)
{
    ZeControl* const win = window;
    if (!win || !win->flags.hasNativeWindow || !win->flags.layoutLive || !IsShown())
        return;
    // Everything from here on reads and writes dirty state under the paint lock, so marks from
    // other threads merge with each other and with the GUI thread's distribution.
    ZeLockGuard guard(GetPaintLock(), true, kExclusive);
    // In this mode the flush takes the whole client area and PaintTree paints by clip rectangles,
    // so the mark alone is enough. AddDirtyRect would refuse the rectangle.
    if (win->flags.fullRepaint)
    {
        win->nativeDirty = true;
        return;
    }
    rect = Intersect(rect, clipRect);
    if (!AddDirtyRect(rect))
        return;
    // Moves to window coordinates, then to exclusive edges: {0, 0, 9, 9} in a control at (100, 50)
    // becomes {100, 50, 110, 60}.
    ZeRect r = ze::detail::Offset(rect, windowPosition);
    r.x2 += 1;
    r.y2 += 1;
    // The stored rectangle counts only while nativeDirty is set; otherwise it may be left from an
    // earlier round and is replaced instead of merged.
    if (!win->nativeDirty || IsEmptyExclusive(win->nativeDirtyRect))
        win->nativeDirtyRect = r;
    else if (!IsEmptyExclusive(r))
        win->nativeDirtyRect = Union(win->nativeDirtyRect, r);
    win->nativeDirty = true;
}

void ZeControl::Invalidate()
{
    // The layout pass may be writing the clip rectangle on the GUI thread; read it whole.
    ZeRect rect;
    {
        ZeLockGuard guard(GetPaintLock(), true, kExclusive);
        rect = clipRect;
    }
    // The lock has been released in between, but InvalidateRect clips the copy against the then
    // current clipRect, so an outdated copy cannot mark anything outside it.
    InvalidateRect(rect);
}

// A window is laid out again, whereas a child just marks its present clip rectangle and then
// refreshes the clip rectangles. A hidden child does nothing, which is why SetVisible asks the
// parent.
void ZeControl::RequestRepaint()
{
    if (!window || !window->flags.layoutLive)
        return;
    if (IsWindow())
    {
        LayoutWindow();
    }
    else if (flags.visible)
    {
        Invalidate();
        UpdateClipRectsRecursive();
    }
}

void ZeControl::FlushNativeDirtyRect()
{
    ZeLockGuard guard(GetPaintLock(), true, kExclusive);
    if (!nativeDirty)
        return;
    // The mark is cleared before the window system is asked, and also when there is no native
    // window to tell. The full repaint branch may leave nativeDirtyRect filled, since
    // InvalidateRect ignores it once the mark is gone.
    nativeDirty = false;
    ZeRect rect;
    if (flags.fullRepaint)
    {
        // The window system takes right and bottom exclusive: the whole client area is 0..size.
        const ZeSize s = GetShownSize();
        rect = ZeRect{0, 0, s.width, s.height};
    }
    else
    {
        rect = nativeDirtyRect;
        nativeDirtyRect = ZeRect{};
    }
    if (ZeWindowSystem* system = ZeWindowSystem::GetCurrent(); system && flags.hasNativeWindow)
        system->InvalidateRect(this, rect);
}

void ZeControl::UpdateWindow()
{
    ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
    if (!IsWindow() || !flags.layoutLive || !flags.hasNativeWindow || !system)
        return;
    // The collected area has to reach the window system before the paint is requested.
    FlushNativeDirtyRect();
    system->PaintNow(this);
}

// May be called on any control: it marks this control's clip rectangle, then flushes and paints
// the window it belongs to.
void ZeControl::RepaintNow()
{
    if (!window || !window->flags.layoutLive)
        return;
    Invalidate();
    ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
    if (window->flags.hasNativeWindow && system)
    {
        window->FlushNativeDirtyRect();
        system->PaintNow(window);
    }
}

void ZeControl::ActualiseControls(const ZeArray<ZeControl*>& controls)
{
    for (int32_t i = 0; i < controls.Count(); ++i)
        controls[i]->Actualise();
}

// Distribution has to come first, because it fills the paintRect and paintDirty that PaintTree
// reads. A full repaint uses neither.
void ZeControl::PerformPaintDispatch()
{
    if (!flags.fullRepaint)
        DistributeDirtyRects(nullptr);
    PaintTree();
}

// Turns pending marks into the areas of this paint, from the top down. What is repainted of a
// parent is passed to the children lying on it, so that they are painted again over it. The
// outermost call holds the lock for the whole walk, so a mark from another thread falls before or
// after it.
void ZeControl::DistributeDirtyRects(const ZeRect* fromParent)
{
    if (window && window->flags.fullRepaint)
        return;
    ZeLockGuard guard(GetPaintLock(), true, kExclusive);
    paintRect = pendingDirtyRect;
    paintDirty = pendingDirty;
    if (fromParent)
    {
        paintDirty = true;
        if (paintRect.IsEmpty())
            paintRect = *fromParent;
        else if (!fromParent->IsEmpty())
            paintRect = Union(paintRect, *fromParent);
    }
    for (int32_t i = 0; i < children.Count(); ++i)
    {
        ZeControl* const child = children[i];
        if (child->IsShown())
        {
            const ZeRect area = Intersect(child->GetLayoutRect(), paintRect);
            if (area.IsEmpty())
            {
                // The parent's area misses this child, but the child or its descendants may have
                // marks of their own.
                child->DistributeDirtyRects(nullptr);
            }
            else
            {
                const ZePoint p = child->GetPositionInParent();
                // Into the child's coordinates: {20, 20, 39, 39} for a child at (20, 20) becomes
                // {0, 0, 19, 19}.
                const ZeRect moved = ze::detail::Offset(area, ZePoint{-p.x, -p.y});
                child->DistributeDirtyRects(&moved);
            }
        }
        else
        {
            child->pendingDirty = false;
            child->paintDirty = false;
            child->pendingDirtyRect = ZeRect{};
        }
    }
    pendingDirty = false;
    pendingDirtyRect = ZeRect{};
}

// Paints parents before children, so that children end up on top. A hidden control ends the walk
// for its whole branch. A control that is not dirty is skipped, but its children are still
// visited.
void ZeControl::PaintTree()
{
    if (!IsShown())
        return;
    flags.highlightAtPaint = flags.highlighted;
    ZeControl* const win = window ? window : this;
    ZePaintDispatch* dispatch = GetPaintDispatch();
    if (win->flags.fullRepaint)
    {
        if (!clipRect.IsEmpty())
            dispatch->PaintControl(this, clipRect, win);
    }
    else if (paintDirty)
    {
        const ZeRect area = Intersect(paintRect, clipRect);
        if (!area.IsEmpty())
            dispatch->PaintControl(this, area, win);
    }
    // Puts back the value saved before painting, so a change made to highlighted alone during
    // PaintControl does not outlast it.
    flags.highlighted = flags.highlightAtPaint;
    for (int32_t i = 0; i < children.Count(); ++i)
        children[i]->PaintTree();
}

void ZeControl::Paint(ZeDrawer& drawer)
{
    // A collapsed control keeps its standard look and loses its contents. A false result from the
    // look also suppresses the contents.
    if (PaintStandardLook(drawer) && !IsCollapsed())
        PaintContents(drawer);
}

bool ZeControl::PaintStandardLook(ZeDrawer& drawer)
{
    // The style lies above the control tree: its look is reached through the services that the
    // standard controls install. Without them (or without a style) only the contents are painted.
    ZeGuiStyleServices* services = ZeGuiStyleServices::Get();
    return services ? services->PaintStandardLook(*this, drawer) : true;
}

// Every ancestor must be enabled, without exception. An ancestor that disables just its children
// is ignored for a child marked decoration or enabledAlone. That test is made at each step, so the
// mark helps the branch below the marked control too.
bool ZeControl::IsEnabledUpToRoot() const noexcept
{
    if (!flags.enabled)
        return false;
    for (const ZeControl* c = this; c->parent; c = c->parent)
    {
        const ZeControl* p = c->parent;
        if (!p->flags.enabled)
            return false;
        if (!c->flags.decoration && !p->flags.childrenEnabled && !c->flags.enabledAlone)
            return false;
    }
    return true;
}

// Builds a bit set: 1 enabled, 2 focused, 4 hovered, 8 pressed. An enabled control with the focus
// and nothing else gives 3. Hovering and pressing count only for controls whose flags ask for
// them.
uint8_t ZeControl::GetPaintState()
{
    uint8_t state = 0;
    if (IsEnabledUpToRoot())
        state |= 1;
    if (window && window->focusedControl == this)
        state |= 2;
    if (flags.hovered && flags.stateLook)
        state |= 4;
    if (flags.showsPressed && flags.leftPressed)
        state |= 8;
    return state;
}
