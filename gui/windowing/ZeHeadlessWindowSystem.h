// ZeHeadlessWindowSystem: a window system without a screen, for tests and benchmarks.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"
#include "gui/windowing/ZeWindowSystem.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class ZeBitmap;

/// A window system whose native windows are records in memory: each has a 32-bit back buffer the
/// paint dispatch paints into, the rectangle last applied to it and the list of invalidated
/// rectangles, which PaintNow (or Paint) consumes. Monitors are configurable work areas, each with
/// its display scale (1 unless a test sets another); a window is on the one under its centre. Its
/// message queue runs on the manual clock `clockMs`; input is posted to it as native messages. It
/// owns its window records; the windows stay owned by their creators, and a window's destructor
/// removes its record. GUI thread only.
class ZeHeadlessWindowSystem final : public ZeWindowSystem
{
public:
    ZeHeadlessWindowSystem();
    ~ZeHeadlessWindowSystem() override;

    void CreateNativeWindow(ZeControl* window) override;
    void DestroyNativeWindow(ZeControl* window) noexcept override;
    ZeRect GetWorkArea(ZeControl* window) override;
    ZeRect GetDefaultWorkArea() override { return workArea; }
    void Move(ZeControl* window, ZePoint position) override;
    void SetRect(ZeControl* window, ZeRect rect) override;
    void InvalidateRect(ZeControl* window, ZeRect rect) override;
    /// Flushes nothing itself: paints the window (PerformPaintDispatch) into its back buffer when
    /// something was invalidated, and forgets the invalidations.
    void PaintNow(ZeControl* window) override;
    ZeDrawer* GetWindowDrawer(ZeControl* window) override;
    bool CaptureWindow(ZeControl* window, ZeBitmap& bitmap) override;
    void ShowNativeWindow(ZeControl* window) override;
    void HideNativeWindow(ZeControl* window) override;
    bool IsNativeWindowVisible(ZeControl* window) override;
    void SetMouseCapture(ZeControl* window, bool capture) override;
    uint8_t GetModifierKeys() override { return modifiers; }
    ZePoint GetCursorPositionInWindow(ZeControl* window) override;
    void SetWindowCursor(ZeControl* window, int32_t kind) override;
    void SetWindowCursorObject(ZeControl* window, int32_t kind, ZeObject* cursor) override;
    bool SetNativeCursorPosition(ZeControl* window, ZePoint point) override;
    /// Makes the window the active one: the one that was active gets WM_KILLFOCUS (naming it), it
    /// gets WM_SETFOCUS, both through the queue. A window inside a foreign window brings that one
    /// forward, and becomes active only when the host does not keep the input.
    void ActivateNativeWindow(ZeControl* window) override;
    /// Records the parent; the window's rectangle moves to 0, 0 (inside the parent) while it has
    /// one. Ids listed in missingWindows are refused.
    bool SetNativeParent(ZeControl* window, ZeNativeWindowId parent) override;
    /// Records the owner and the on-top option (GetNativeOwner).
    void SetNativeOwner(ZeControl* window, ZeControl* owner, bool onTop) override;
    /// The owner last given to the native window (null: none or no native window) and its on-top
    /// option.
    ZeControl* GetNativeOwner(ZeControl* window, bool* onTop = nullptr) noexcept;
    ZeNativeWindowId GetNativeParent(ZeControl* window) override;
    /// Records whether the window takes files dropped from other programs (IsDropTarget).
    void SetNativeDropTarget(ZeControl* window, bool accept) override;
    /// Whether the native window was last made a drop target; false without a native window.
    bool IsDropTarget(ZeControl* window) noexcept;
    /// The rectangle last applied or given by the desktop (PostDesktopMove, PostDesktopRect); false
    /// before any, and for a window inside a foreign window, whose place on the screen this system
    /// does not know.
    bool GetNativeScreenRect(ZeControl* window, ZeRect& rect) override;
    void MinimizeNativeWindow(ZeControl* window) override;
    bool IsMinimized(ZeControl* window) override;
    void RestoreNativeWindow(ZeControl* window) override;

    // Synthetic input: each call moves the pointer (screen = window position + point) and posts
    // the native message; the messages run at the next pump.
    void PostMouse(ZeControl* window, uint32_t message, ZePoint point, uint8_t held = 0, int32_t wheelDelta = 0);
    /// A left (or right, middle) press and release at the point.
    void PostClick(ZeControl* window, ZePoint point, uint32_t downMessage = 0x0201);
    /// A touch message (WM_POINTERDOWN, WM_POINTERUPDATE, WM_POINTERUP) of a contact at the point,
    /// in window coordinates; a press and a move are in contact, with the first button.
    void PostTouch(ZeControl* window, uint32_t message, uint16_t pointerId, ZePoint point);
    void PostKey(ZeControl* window, int32_t key, uint8_t held = 0);
    void PostCharacter(ZeControl* window, char16_t character);
    /// What the desktop does when the user moves the native window: its rectangle goes to the point
    /// (screen coordinates) and its move message is posted.
    void PostDesktopMove(ZeControl* window, ZePoint point);
    /// What the desktop does when a window manager places or sizes the native window: its rectangle
    /// (inclusive, screen coordinates) becomes rect, and its move and size messages are posted.
    void PostDesktopRect(ZeControl* window, ZeRect rect);

    /// The frame tick for one window: flushes its native dirty rectangle, then PaintNow.
    void Frame(ZeControl* window);
    /// The window's back buffer (null without a native window).
    ZeBitmap* GetBackBuffer(ZeControl* window) noexcept;
    /// The rectangles invalidated since the last paint (right and bottom exclusive).
    const ZeArray<ZeRect>* GetInvalidations(ZeControl* window) noexcept;
    /// The rectangle last applied by SetRect or Move (inclusive).
    ZeRect GetNativeRect(ZeControl* window) noexcept;
    int32_t GetPaintCount(ZeControl* window) noexcept;
    /// The size limits last given to the window (SetSizeLimits); zero sizes before any.
    void GetSizeLimits(ZeControl* window, ZeSize& minSize, ZeSize& maxSize) noexcept;
    void SetSizeLimits(ZeControl* window, const ZeSize& minSize, const ZeSize& maxSize) override;
    /// Throws ZeException with clipboardFailure as its message when that is set (a system
    /// clipboard out of reach); otherwise keeps the text as every window system does.
    void SetClipboardText(const ZeString& text) override;

    ZeRect workArea{0, 0, 1919, 1079};
    /// Work areas of further monitors: a window whose position lies in one of them is on that one.
    std::vector<ZeRect> otherWorkAreas;
    /// The display scale of the main monitor and of each further one (by index; a monitor without
    /// an entry has scale 1). A test changes them and then lets the windows check their scale
    /// (`UpdateWindowScale`, or a move).
    double displayScale = 1.0;
    std::vector<double> otherDisplayScales;
    /// The pointer on the screen, the modifier byte, the window holding the capture (or null), the
    /// cursor kind last shown and the active window.
    ZePoint cursorScreen;
    uint8_t modifiers = 0;
    ZeControl* captureWindow = nullptr;
    int32_t cursorKind = 0;
    /// The control's own cursor last shown with it, null when a plain kind was shown last.
    ZeObject* cursorObject = nullptr;
    ZeControl* activeWindow = nullptr;
    /// Foreign windows that do not exist (refused as parents), and the foreign window last brought
    /// forward in place of a window inside it (0: none).
    std::vector<ZeNativeWindowId> missingWindows;
    ZeNativeWindowId foregroundForeignWindow = 0;
    /// Every parent that SetNativeParent gave a window, refused ones left out, in order.
    std::vector<ZeNativeWindowId> parentsGiven;
    /// The manual clock of the message queue (milliseconds); tests advance it.
    int64_t clockMs = 0;
    /// How long (real milliseconds) a modal run waits on an empty queue before it fails. The manual
    /// clock stands still while the run waits, so no timer can end it; only another thread's post
    /// could, and none comes in this time. Negative: wait for ever.
    int32_t modalIdleLimitMs = 20000;
    /// Not empty: writing the clipboard fails with this message.
    ZeString clipboardFailure;

protected:
    /// The main monitor's scale (displayScale).
    double GetPrimaryDisplayScale() override;
    /// The scale of the monitor holding the window's centre.
    double MeasureScale(ZeControl* window) override;

private:
    struct NativeWindow;
    NativeWindow* Find(ZeControl* window) noexcept;
    std::vector<std::unique_ptr<NativeWindow>> m_windows;
    // The queue's wait for posts from other threads: any post wakes it and restarts the idle time.
    void WaitForPost(int32_t timeoutMs);
    std::mutex m_waitMutex;
    std::condition_variable m_waitSignal;
    bool m_woken = true;
    int64_t m_idleSinceMs = 0;
};
