// ZePaintDispatch: how a window's controls are painted; the default paints through per-control back buffers.
#pragma once

#include "core/ZeRect.h"
#include "gui/ZeForward.h"

#include <cstdint>

class ZeBitmap;
class ZeDrawer;

/// The paint strategy of one window (owned by the window). This class is the bitmap strategy:
/// every control except those of type 0 paints into a back buffer of its own (a ZeBitmap kept in
/// its "ZBCP" tagged slot), which first takes the background from the nearest typed ancestor's
/// buffer; the painted area is then copied into the window's back buffer through the window
/// system's drawer. Other strategies (GPU frames) derive from it. Dirty rectangles passed in are
/// in control coordinates; AddDirtyRect runs under the paint lock, the rest on the GUI thread.
class ZePaintDispatch
{
public:
    ZePaintDispatch() noexcept = default;
    virtual ~ZePaintDispatch();

    ZePaintDispatch(const ZePaintDispatch&) = delete;
    ZePaintDispatch& operator=(const ZePaintDispatch&) = delete;

    virtual void PrepareControl(ZeControl* control) { (void)control; }
    /// Merges the rectangle into the control's pending rectangle (a type-0 control also into its
    /// nearest typed ancestor's); false when nothing changed.
    virtual bool AddDirtyRect(ZeControl* control, ZeRect rect);
    /// Paints the area (control coordinates) of the control into the window's back buffer.
    virtual void PaintControl(ZeControl* control, ZeRect rect, ZeControl* window);
    /// A drawer for measuring outside the paint walk (no target); give it back with DeleteDrawer.
    virtual ZeDrawer* CreateDrawer(ZeControl* control);
    virtual void DeleteDrawer(ZeControl* control, ZeDrawer* drawer) noexcept;
    /// Releases the control's back buffer.
    virtual void ControlHidden(ZeControl* control) noexcept;
    virtual void ControlReleased(ZeControl* control) noexcept;

    /// The control's back buffer, or null.
    static ZeBitmap* GetBackBuffer(const ZeControl* control) noexcept;
    static void ReleaseBackBuffer(ZeControl* control) noexcept;

    /// A pointer-sized value kept for the owner.
    intptr_t ownerValue = 0;
    /// Handed to the drawers as their GDI-shapes flag.
    uint8_t firstOption = 0;
    /// Clears the painted area of a parentless control other than a window to opaque black.
    uint8_t secondOption = 1;
};

/// A measuring drawer for one control, taken from its window's paint strategy for a scope and
/// given back when the scope ends. GUI thread.
class ZeScopedControlDrawer
{
public:
    explicit ZeScopedControlDrawer(ZeControl* control);
    ~ZeScopedControlDrawer();
    ZeScopedControlDrawer(const ZeScopedControlDrawer&) = delete;
    ZeScopedControlDrawer& operator=(const ZeScopedControlDrawer&) = delete;

    ZeDrawer& Get() const noexcept { return *m_drawer; }

private:
    ZeControl* m_control;
    ZePaintDispatch* m_dispatch;
    ZeDrawer* m_drawer;
};
