// ZeSdlWindowSystem: the window system on real screens, through the SDL2 layer of platform/.
#pragma once

#include "gui/windowing/ZeWindowSystem.h"

#include <memory>
#include <vector>

/// Native windows through SDL2 (X11 driver): borderless windows the framework moves and sizes
/// itself, tool windows off the task bar, usable display bounds, a 32-bit back buffer per window
/// that the paint dispatch paints into and that is copied to the window by dirty rectangle. SDL
/// events feed the message queue. Owns its window records; GUI thread only.
class ZeSdlWindowSystem final : public ZeWindowSystem
{
public:
    ZeSdlWindowSystem();
    ~ZeSdlWindowSystem() override;

    /// Starts SDL video; throws ZeException with SDL's reason when there is no display. Only a
    /// started window system stops the video and unhooks the message queue when it goes.
    void Initialize();

    void CreateNativeWindow(ZeControl* window) override;
    void DestroyNativeWindow(ZeControl* window) noexcept override;
    ZeRect GetWorkArea(ZeControl* window) override;
    ZeRect GetDefaultWorkArea() override;
    void SetCaption(ZeControl* window) override;
    void Move(ZeControl* window, ZePoint position) override;
    void SetRect(ZeControl* window, ZeRect rect) override;
    void SetSizeLimits(ZeControl* window, const ZeSize& minSize, const ZeSize& maxSize) override;
    /// The SDL id of the window's native window (0 without one).
    uint32_t GetNativeWindowId(ZeControl* window) noexcept;
    void InvalidateRect(ZeControl* window, ZeRect rect) override;
    void PaintNow(ZeControl* window) override;
    ZeDrawer* GetWindowDrawer(ZeControl* window) override;
    bool CaptureWindow(ZeControl* window, ZeBitmap& bitmap) override;
    void ShowNativeWindow(ZeControl* window) override;
    void HideNativeWindow(ZeControl* window) override;
    bool IsNativeWindowVisible(ZeControl* window) override;
    void SetMouseCapture(ZeControl* window, bool capture) override;
    /// Raises the window and gives it the keyboard focus; for a window inside a host's window the
    /// host's top-level window is raised, and ours takes the focus only when the host does not keep
    /// the input.
    void ActivateNativeWindow(ZeControl* window) override;
    /// Reparents the X window (see ZeSdlVideo::SetNativeParent); an X error refuses the parent.
    bool SetNativeParent(ZeControl* window, ZeNativeWindowId parent) override;
    ZeNativeWindowId GetNativeParent(ZeControl* window) override;
    ZeNativeWindowId GetNativeHandle(ZeControl* window) override;
    void SetNativeDropTarget(ZeControl* window, bool accept) override;
    /// Makes the X window transient for its owner's (see ZeSdlVideo::SetTransientFor); the
    /// desktop keeps it above the owner either way.
    void SetNativeOwner(ZeControl* window, ZeControl* owner, bool onTop) override;
    void MinimizeNativeWindow(ZeControl* window) override;
    bool IsMinimized(ZeControl* window) override;
    void RestoreNativeWindow(ZeControl* window) override;
    uint8_t GetModifierKeys() override;
    ZePoint GetCursorPositionInWindow(ZeControl* window) override;
    void SetClipboardText(const ZeString& text) override;
    ZeArray<ZeString> TakeDroppedFiles(uint64_t dropId) override;
    /// Through the desktop's drag protocol on a connection of its own (ZeFileDragSource).
    bool DragFileOut(const ZeString& path) override;
    void SetWindowCursor(ZeControl* window, int32_t kind) override;
    void SetWindowCursorObject(ZeControl* window, int32_t kind, ZeObject* cursor) override;
    bool SetNativeCursorPosition(ZeControl* window, ZePoint point) override;
    /// Where the X server has the window (ZeSdlVideo::GetScreenRect), or where a top-level window
    /// goes while a window manager has not carried out the program's request yet.
    bool GetNativeScreenRect(ZeControl* window, ZeRect& rect) override;
    ZeString GetClipboardText() override;

protected:
    /// The primary display's scale (ZeSdlVideo::GetDisplayScale) when the window system started.
    double GetPrimaryDisplayScale() override;
    /// The scale of the display under the centre of the native window.
    double MeasureScale(ZeControl* window) override;

private:
    // The primary display's scale, read when the window system starts.
    double m_systemScale = 1.0;
    // The control cursor on screen, so that pointer moves over one control do not make it anew.
    const ZeObject* m_shownCursor = nullptr;
    // The window that holds the mouse capture, or null.
    ZeControl* m_captureWindow = nullptr;
    struct NativeWindow;
    NativeWindow* Find(ZeControl* window) noexcept;
    std::vector<std::unique_ptr<NativeWindow>> m_windows;
    bool m_started = false;
};
