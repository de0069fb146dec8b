// ZeWindowSystem: what controls ask of the native window layer, and the process's current one.
#pragma once

#include "core/ZeRect.h"
#include "gui/ZeForward.h"

#include <cstdint>

class ZeDrawer;

/// The native window layer as the control tree uses it: monitor work areas, the display scale,
/// moving and sizing a control's native window, invalidating its client area and painting it, and
/// the drawer over its back buffer. The process has at most one current window system; while none
/// is installed, windows have no native window and never paint. The real layer and the headless
/// double of the tests implement it. GUI thread only.
class ZeWindowSystem
{
public:
    virtual ~ZeWindowSystem();

    /// The current window system, or null.
    static ZeWindowSystem* GetCurrent() noexcept;
    /// Makes system current (null removes it); the caller keeps ownership.
    static void SetCurrent(ZeWindowSystem* system) noexcept;

    /// Gives the window a native window and sets its `hasNativeWindow`; throws when refused.
    virtual void CreateNativeWindow(ZeControl* window) = 0;
    /// Destroys the native window of the window (nothing when it has none).
    virtual void DestroyNativeWindow(ZeControl* window) noexcept = 0;
    /// The work area (inclusive) of the monitor that shows the window.
    virtual ZeRect GetWorkArea(ZeControl* window) = 0;
    /// The work area (inclusive) of the default monitor.
    virtual ZeRect GetDefaultWorkArea() = 0;
    /// Called before a window's first layout pass.
    virtual void OnBeforeLayout(ZeControl* window) { (void)window; }
    /// The display scale of the window's monitor.
    virtual double GetScale(ZeControl* window)
    {
        (void)window;
        return 1.0;
    }
    virtual void SetCaption(ZeControl* window) { (void)window; }
    /// Moves the native window to the position (screen coordinates).
    virtual void Move(ZeControl* window, ZePoint position) = 0;
    /// Applies the rectangle (inclusive, screen coordinates) to the native window.
    virtual void SetRect(ZeControl* window, ZeRect rect) = 0;
    virtual bool IsMaximized(ZeControl* window)
    {
        (void)window;
        return false;
    }
    /// Marks a rectangle of the native client area dirty (right and bottom exclusive), no erase.
    virtual void InvalidateRect(ZeControl* window, ZeRect rect) = 0;
    /// Paints the native window's dirty area now.
    virtual void PaintNow(ZeControl* window) = 0;
    /// The drawer over the window's back buffer, its clip set to the whole buffer; null without one.
    virtual ZeDrawer* GetWindowDrawer(ZeControl* window) = 0;

    /// Window sizes are rounded up to a multiple of this step; 1 or less means no grid.
    int32_t sizeGridStep = 1;
    /// Set while windows may be larger than their monitor's work area (screenshots).
    bool noClamp = false;
    /// Colorizing of controls of type above 6, and of the others.
    bool colorizeTypesAbove6 = true;
    bool colorizeOtherTypes = true;
};
