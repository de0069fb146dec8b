// ZeWindowSystem: what controls ask of the native window layer, and the process's current one.
#pragma once

#include "core/ZeForward.h"
#include "core/ZeRect.h"
#include "core/containers/ZeArray.h"
#include "gui/ZeForward.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ZeBitmap;
class ZeDrawer;
class ZeMessageQueue;
struct ZeMessage;
struct ZeControlMessage;

namespace ze::detail
{
struct MouseKind;
} // namespace ze::detail

/// The touch contacts of one native window: the ids of up to 15 pointers in contact (-1 marks a
/// free slot). A contact's slot number + 1 is the pointer id its control messages carry.
struct ZeTouchPointers
{
    static constexpr int32_t kSlots = 15;
    int64_t ids[kSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

    /// The slot of the id, or -1. With allocate, a missing id takes the first free slot; when none
    /// is free, every slot is freed and the id takes slot 0 (a contact whose release was lost must
    /// not block touch input for good).
    int32_t FindPointerSlot(int64_t id, bool allocate) noexcept;
    /// The contacts in use: the slots that are not free.
    int32_t CountInContact() const noexcept;
};

/// The native window layer as the control tree uses it: monitor work areas, the display scale,
/// moving and sizing a control's native window, invalidating its client area and painting it, and
/// the drawer over its back buffer. The process has at most one current window system; while none
/// is installed, windows have no native window and never paint. The real layer and the headless
/// double of the tests implement it.
///
/// Every window system owns the GUI thread's message queue (`ZeMessageQueue`, created with the
/// window system on the thread that will pump) and runs the message loops on it; `WindowProc`
/// turns queued native messages into control messages and hands them to `routeMessage`. Native
/// window handles in the queue are the window controls' addresses, looked up among the registered
/// windows before use. GUI thread only, except EndModalLoop and posting to the queue.
class ZeWindowSystem
{
public:
    ZeWindowSystem();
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
    /// The display scale the window is drawn at: the scale its native window keeps (what the
    /// display under it had when last checked), the system scale for a window without one, and 1
    /// while the "HDPI" setting is off.
    double GetScale(ZeControl* window);
    /// The scale of the primary display, which every native window starts at; 1 while "HDPI" is off.
    double GetSystemScale();
    /// Checks the scale of the display under the window's native window. When it differs from the
    /// scale the window keeps (by 1e-10 or more), or with force, the window keeps the new one and is
    /// rescaled (`ZeControl::OnScaleChanged`). Nothing while "HDPI" is off, without a native
    /// window, or while the window is being rescaled already. Called after the native window moved,
    /// was resized or reparented, when the desktop reports it on another display, and on the
    /// re-check timer of a window inside a host's window.
    void UpdateWindowScale(ZeControl* window, bool force);
    /// The native window's rectangle (inclusive, screen coordinates) as the desktop has it now,
    /// which may not be the one the window was given last: a window manager may have placed, moved
    /// or sized it since, and the window may not have been told yet. False when it is not known.
    virtual bool GetNativeScreenRect(ZeControl* window, ZeRect& rect)
    {
        (void)window;
        (void)rect;
        return false;
    }
    /// The top-left corner of the native window's rectangle (GetNativeScreenRect); false when that
    /// is not known.
    bool GetNativePosition(ZeControl* window, ZePoint& position);
    virtual void SetCaption(ZeControl* window) { (void)window; }
    /// Moves the native window to the position (screen coordinates).
    virtual void Move(ZeControl* window, ZePoint position) = 0;
    /// Applies the rectangle (inclusive, screen coordinates) to the native window.
    virtual void SetRect(ZeControl* window, ZeRect rect) = 0;
    /// Tells the desktop the client sizes the window may take: at least minSize, at most maxSize,
    /// where a maximum of 0 lets that direction grow without bound. Window managers keep their
    /// resizing, maximising and tiling inside these limits.
    virtual void SetSizeLimits(ZeControl* window, const ZeSize& minSize, const ZeSize& maxSize)
    {
        (void)window;
        (void)minSize;
        (void)maxSize;
    }
    virtual bool IsMaximized(ZeControl* window);
    virtual bool IsMinimized(ZeControl* window)
    {
        (void)window;
        return false;
    }
    /// Fills the monitor's work area with the window, remembering its rectangle for a restore.
    virtual void MaximizeNativeWindow(ZeControl* window);
    /// Gives a maximized window its remembered rectangle again.
    virtual void RestoreNativeWindow(ZeControl* window);
    virtual void MinimizeNativeWindow(ZeControl* window) { (void)window; }
    /// Brings the window to the front with the keyboard focus; a window in a host's window brings
    /// the host's window forward instead and takes the keyboard focus only when the host does not
    /// keep the input (`ZeControl::HostKeepsInput`).
    virtual void ActivateNativeWindow(ZeControl* window) { (void)window; }
    /// Makes the native window a child of a foreign native window (a host's), at 0, 0 of it and
    /// outside the desktop's window management, or (parent 0) a top-level window again at the
    /// window's position. A refused parent (a window that does not exist) changes nothing and
    /// answers false.
    virtual bool SetNativeParent(ZeControl* window, ZeNativeWindowId parent)
    {
        (void)window;
        (void)parent;
        return false;
    }
    /// Makes the native window a target for files dragged from other programs, or (accept false)
    /// no target at all: a drag source over it then shows that nothing can be dropped and learns
    /// that no drop happened. Follows the window's `acceptsDroppedFiles` when it changes and after
    /// each paint.
    virtual void SetNativeDropTarget(ZeControl* window, bool accept)
    {
        (void)window;
        (void)accept;
    }
    /// Tells the desktop which window owns the native window (null: none), so that it keeps the
    /// window above its owner. onTop is the window's `ownerOnTop`.
    virtual void SetNativeOwner(ZeControl* window, ZeControl* owner, bool onTop)
    {
        (void)window;
        (void)owner;
        (void)onTop;
    }
    /// The native (X11) window of a window control, 0 when it has none: what a foreign window
    /// takes as the parent or owner of a window of its own.
    virtual ZeNativeWindowId GetNativeHandle(ZeControl* window)
    {
        (void)window;
        return 0;
    }
    /// The tallest visible top-level window of the program (the first of equal heights, in the
    /// order the windows were made), or null. The answer is kept until that window is destroyed.
    ZeControl* FindTallestProcessWindow();
    /// The foreign parent of the native window, 0 when it has none.
    virtual ZeNativeWindowId GetNativeParent(ZeControl* window)
    {
        (void)window;
        return 0;
    }
    /// Marks a rectangle of the native client area dirty (right and bottom exclusive), no erase.
    virtual void InvalidateRect(ZeControl* window, ZeRect rect) = 0;
    /// Paints the native window's dirty area now.
    virtual void PaintNow(ZeControl* window) = 0;
    /// The drawer over the window's back buffer, its clip set to the whole buffer; null without one.
    virtual ZeDrawer* GetWindowDrawer(ZeControl* window) = 0;

    // Native windows beyond the control tree's needs.
    virtual void ShowNativeWindow(ZeControl* window) { (void)window; }
    virtual void HideNativeWindow(ZeControl* window) { (void)window; }
    virtual bool IsNativeWindowVisible(ZeControl* window)
    {
        (void)window;
        return false;
    }
    virtual void SetMouseCapture(ZeControl* window, bool capture)
    {
        (void)window;
        (void)capture;
    }
    /// The modifier byte of the keys and buttons held now.
    virtual uint8_t GetModifierKeys() { return 0; }
    /// The pointer position in the window's client coordinates.
    virtual ZePoint GetCursorPositionInWindow(ZeControl* window)
    {
        (void)window;
        return {};
    }

    /// Shows a cursor kind (0 arrow to 15, 13 hides the pointer) over the window.
    virtual void SetWindowCursor(ZeControl* window, int32_t kind)
    {
        (void)window;
        (void)kind;
    }
    /// Shows a control's own cursor (a `ZeCursor`; not kept past the next cursor change) for the
    /// cursor kind; the base shows the kind.
    virtual void SetWindowCursorObject(ZeControl* window, int32_t kind, ZeObject* cursor)
    {
        (void)cursor;
        SetWindowCursor(window, kind);
    }
    /// Moves the pointer to a point of the window (client coordinates); false when refused.
    /// Controls go through `ZeControl::SetCursorPosition`, which refuses while pointerMovesAllowed
    /// is off.
    virtual bool SetNativeCursorPosition(ZeControl* window, ZePoint point)
    {
        (void)window;
        (void)point;
        return false;
    }
    /// Drags the file (a full path) out of the program until the pointer's button is let go or
    /// Escape is pressed, the program's messages running meanwhile; answers whether a window of
    /// another program (or of this one) took it. The base reaches no desktop and answers false at
    /// once.
    virtual bool DragFileOut(const ZeString& path)
    {
        (void)path;
        return false;
    }
    /// Hands a list of dropped files to the window through the queue (WM_DROPFILES); what a file
    /// manager does to a real window. Any thread.
    void PostDroppedFiles(ZeControl* window, const ZeArray<ZeString>& paths);
    /// The paths of the drop that a WM_DROPFILES message names; empty once taken.
    virtual ZeArray<ZeString> TakeDroppedFiles(uint64_t dropId);

    /// Bit 0: the system reports when the mouse leaves a window; bit 1: windows move and resize
    /// live while dragged.
    virtual int32_t GetCapabilities() { return 3; }
    /// Unicode text on the clipboard (the base keeps it inside the process).
    virtual void SetClipboardText(const ZeString& text);
    /// The clipboard's text; other programs' data is read as text only, and text beyond
    /// kMaxClipboardBytes of UTF-8 is refused as empty.
    virtual ZeString GetClipboardText();
    static constexpr size_t kMaxClipboardBytes = size_t(4) << 20;

    // Message queue and loops.
    ZeMessageQueue& GetQueue() noexcept { return *m_queue; }
    /// The queue handle of a window control.
    static uintptr_t HandleOf(const ZeControl* window) noexcept { return reinterpret_cast<uintptr_t>(window); }
    /// The registered window of a queue handle, or null (a window destroyed meanwhile).
    ZeControl* FindWindow(uintptr_t handle) const noexcept;
    /// Called by the implementations before they make a native window: the control's size becomes
    /// at least 16 x 16, rounded up to the size grid, and the window is not visible until shown.
    void PrepareNewWindow(ZeControl* window) const noexcept;
    /// True while a modal run is going on.
    bool IsInModalRun() const noexcept { return m_modalRuns != nullptr; }
    /// Called by the implementations when a native window is made and destroyed; destroying also
    /// drops the window's queued messages, paint mark and timers.
    void RegisterWindow(ZeControl* window);
    void UnregisterWindow(ZeControl* window) noexcept;
    /// Dispatches the pending messages: at most 1024, stopping after the 11th paint or timer
    /// message in a row; answers how many. Does nothing (0) off the GUI thread and while the pump
    /// is disabled.
    int32_t ProcessMessages();
    /// Runs until the window's modal result is set, its end request arrives or a quit is fetched.
    int32_t RunModalLoop(ZeControl* window);
    /// Sets the result (the first one wins; 0 leaves it unset) and posts the end request. Any thread.
    void EndModalLoop(ZeControl* window, int32_t result);
    /// Dispatches messages until a quit is fetched.
    void RunUntilQuit();
    void PostQuit();
    /// Asks a question with a row of buttons (the first 8 texts) and answers the index of the
    /// button chosen, or -1 when the box was closed without one. An empty title reads "Question";
    /// defaultButton is the recommended one. The normal cursor shows while the box is open. The box
    /// goes through the platform's question hook, which tests replace. GUI thread.
    static int32_t AskQuestionWithButtons(ZeControl* owner, const ZeString& message, const ZeArray<ZeString>& buttons,
                                          int32_t defaultButton, const ZeString& title);
    /// The framework's own question window (installed by the standard dialogs); used in place of
    /// the platform's box while a window system is current and no message-box hook is installed.
    static int32_t (*s_questionWindow)(ZeControl* owner, const ZeString& message, const ZeArray<ZeString>& buttons,
                                       int32_t defaultButton, const ZeString& title);

    /// The window procedure: handles one queued message (ZeWindowProc.cpp).
    virtual int64_t WindowProc(const ZeMessage& message);
    /// Paints the window twice and copies its client image into the bitmap with alpha 255 (from
    /// the OpenGL frame when the window draws with OpenGL, else from its back buffer). Answers
    /// false, the bitmap emptied, when the window has no native window. GUI thread.
    virtual bool CaptureWindow(ZeControl* window, ZeBitmap& bitmap);
    /// The window being documented (not owned), null outside a documentation run. While it is set,
    /// the messages of every other window get the default handling only, so that they neither paint
    /// nor react while it is captured.
    static ZeControl* s_documentedWindow;

    /// Hands a control message to the control tree; answers non-zero when it was handled.
    std::function<int32_t(ZeControl* window, ZeControlMessage& message)> routeMessage;
    /// Asked before a native close request closes a window; false keeps it open.
    std::function<bool(ZeControl* window)> queryClose;
    /// Closes a window that is not modal after a native close request.
    std::function<void(ZeControl* window)> closeWindow;
    /// Time (queue clock) of the last show and of the start of the last modal loop.
    int64_t lastShowTime = 0;
    /// Switches pointer and keyboard input off and on for every window. While the mouse is off,
    /// mouse messages only refresh the cursor and a pointer leaving a window is not told; while
    /// the keyboard is off, keys and characters reach no control.
    void SetInputEnabled(bool mouse, bool keyboard) noexcept
    {
        m_mouseInputEnabled = mouse;
        m_keyboardInputEnabled = keyboard;
    }
    bool IsMouseInputEnabled() const noexcept { return m_mouseInputEnabled; }
    bool IsKeyboardInputEnabled() const noexcept { return m_keyboardInputEnabled; }
    /// Off while the window procedure hands a touch to the controls: a control following a finger
    /// must not move the mouse pointer away (`ZeControl::SetCursorPosition` answers its fallback).
    bool pointerMovesAllowed = true;
    /// While 0, the message pump does nothing (lowered while all windows are re-styled).
    static int32_t s_pumpEnable;

    /// Window sizes are rounded up to a multiple of this step; 1 or less means no grid.
    int32_t sizeGridStep = 1;
    /// Set while windows may be larger than their monitor's work area (screenshots,
    /// ZeWindows::IgnoreScreenLimits): no size, layout or fitting clamps them.
    bool noClamp = false;
    /// Colorizing of controls of type above 6, and of the others.
    bool colorizeTypesAbove6 = true;
    bool colorizeOtherTypes = true;
    /// The `closeOnDeactivate` flag every control made while this system is current starts with.
    bool closeOnDeactivateDefault = false;

    /// The timer of a window inside a host's window that re-checks its display scale: the host
    /// does not tell the window when it is taken to another display.
    static constexpr uint64_t kScaleTimerId = 0;
    static constexpr int32_t kScaleTimerPeriodMs = 200;

protected:
    /// The primary display's scale as the implementation knows it (asked only while "HDPI" is on).
    virtual double GetPrimaryDisplayScale() { return 1.0; }
    /// The scale of the display that shows the native window now.
    virtual double MeasureScale(ZeControl* window)
    {
        (void)window;
        return GetSystemScale();
    }
    /// Starts (embedded) or stops the scale re-check timer of the window; started only while
    /// "HDPI" is on.
    void FollowHostScale(ZeControl* window, bool embedded);
    /// Tells a window that the mouse capture it held was taken away (WM_CAPTURECHANGED, handled at
    /// once), so that its controls let go of a press or drag in progress.
    void NotifyCaptureLost(ZeControl* holder);

private:
    friend class ZeMessageLoopGuard;
    bool m_mouseInputEnabled = true;
    ZeControl* m_tallestWindow = nullptr;
    bool m_keyboardInputEnabled = true;
    struct ModalRun;
    struct LoopCounter;
    std::unique_ptr<LoopCounter> m_loopCounter;
    std::unique_ptr<ZeString> m_clipboard;
    struct Drops;
    std::unique_ptr<Drops> m_drops;
    /// The touch state of one window: its contacts, the control each contact pressed (by slot), the
    /// last tap (for double taps and two-finger taps) and whether a two-finger tap is being held.
    struct TouchWindow
    {
        ZeControl* window = nullptr;
        ZeTouchPointers pointers;
        ZeControl* pressed[ZeTouchPointers::kSlots] = {};
        int64_t lastTapId = -1;
        ZePoint lastTapPoint;
        bool hasLastTap = false;
        int64_t lastTapTime = 0;
        bool twoFingers = false;
    };
    // Owned one by one, so that a record stays where it is while a nested loop adds another.
    std::vector<std::unique_ptr<TouchWindow>> m_touch;
    TouchWindow& TouchOf(ZeControl* window);
    int64_t HandleMessage(const ZeMessage& message);
    /// What the window procedure's handlers hand a control message to: routeMessage, for one window.
    struct WindowRoute
    {
        ZeWindowSystem& system;
        ZeControl* window;
        int64_t operator()(ZeControlMessage& message) const;
    };
    // HandleMessage's handlers, one per kind of native message.
    int64_t OnMouseInput(ZeControl* window, const ZeMessage& m, const ze::detail::MouseKind* kind,
                         const WindowRoute& route);
    int64_t OnTouchInput(ZeControl* window, const ZeMessage& m);
    int64_t OnKeyInput(ZeControl* window, const ZeMessage& m, const WindowRoute& route);
    int64_t OnSetFocus(ZeControl* window, const WindowRoute& route);
    int64_t OnKillFocus(ZeControl* window, const ZeMessage& m, ZeMessageQueue& queue, const WindowRoute& route);
    int64_t OnCloseRequest(ZeControl* window);
    int64_t OnDroppedFiles(ZeControl* window, const ZeMessage& m);
    int64_t OnNativeSize(ZeControl* window, const ZeMessage& m);
    int64_t OnNativeDestroyed(ZeControl* window);
    int64_t OnWindowTimer(ZeControl* window, const ZeMessage& m);
    /// Ends the running modal loop of the window as soon as control returns to it.
    void MarkModalEnd(ZeControl* window) noexcept;
    std::unique_ptr<ZeMessageQueue> m_queue;
    ZeArray<ZeControl*> m_registered;
    // Windows maximised by the framework, with the rectangle a restore gives back.
    struct MaximizedWindow
    {
        ZeControl* window;
        ZeRect restoreRect;
    };
    ZeArray<MaximizedWindow> m_maximized;
    ModalRun* m_modalRuns = nullptr;
    // Windows being rescaled: the new layout places the native window again, which must not start
    // another rescale of the same window (a window that grows or shrinks across the edge of two
    // displays of other scales would flip between them without end).
    std::vector<ZeControl*> m_rescaling;
    // The display scale each registered window is drawn at.
    struct KeptScale
    {
        ZeControl* window;
        double scale;
    };
    std::vector<KeptScale> m_scales;
    double* FindKeptScale(ZeControl* window) noexcept;
};

/// Keeps the window procedure from running while another thread is inside a window-system
/// operation. A counting guard (the pumping loops, and native operations) counts the operation and
/// records its thread; a check-only guard (the window procedure) throws "MessageLoopCounter not
/// available." when operations of another thread are open. A stack object; any thread.
class ZeMessageLoopGuard
{
public:
    enum class Mode
    {
        Counting,
        CheckOnly
    };
    ZeMessageLoopGuard(ZeWindowSystem* system, Mode mode);
    ~ZeMessageLoopGuard();
    ZeMessageLoopGuard(const ZeMessageLoopGuard&) = delete;
    ZeMessageLoopGuard& operator=(const ZeMessageLoopGuard&) = delete;

private:
    ZeWindowSystem* m_system;
    Mode m_mode;
};
