// ZeSdlVideo: native windows through SDL2 (X11 driver), feeding the framework's message queue.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ZeMessageQueue;

/// The SDL2 video layer: borderless native windows identified by the queue handle the caller
/// gives, blitting 32-bit BGRA pixel rows to them, pointer and keyboard state, the clipboard, and
/// the translation of SDL events into queue messages (mouse and key messages with the modifier
/// byte, wheel steps of 120, paint requests on exposure, close requests, focus changes with the
/// window that takes the focus). Only the thread that called Initialize uses it.
class ZeSdlVideo
{
public:
    /// Starts SDL video with the X11 driver; false with the reason in error.
    static bool Initialize(std::string& error);
    static void Shutdown() noexcept;
    static bool IsInitialized() noexcept;

    /// Whether the connection to the display broke (the server ended, the user logged out, or the
    /// client was killed). From then on every call skips the native layer, Feed asks the queue to
    /// end, and a watchdog ends the process with status 1 when it has not ended within a second.
    static bool IsDisplayLost() noexcept;
    /// Whether a termination signal (SIGTERM, SIGINT, SIGHUP) arrived; Feed hands it to the queue
    /// as a termination request. Signals are caught from Initialize on.
    static bool IsTerminationRequested() noexcept;
    /// The native (X11) id of a window, 0 when unknown; for end-to-end tests.
    static unsigned long GetNativeId(uint32_t id) noexcept;

    /// Creates a hidden borderless window; tool windows stay off the task bar. 0 on failure.
    static uint32_t CreateWindow(uintptr_t handle, const std::string& captionUtf8, int32_t x, int32_t y, int32_t width,
                                 int32_t height, bool toolWindow);
    static void DestroyWindow(uint32_t id) noexcept;
    static void Show(uint32_t id) noexcept;
    static void Hide(uint32_t id) noexcept;
    static void Minimize(uint32_t id) noexcept;
    static bool IsMinimized(uint32_t id) noexcept;
    /// Gives a minimised window its place on screen again.
    static void Restore(uint32_t id) noexcept;
    /// Brings the window to the front and asks for the keyboard focus.
    static void Raise(uint32_t id) noexcept;
    /// Gives the window the keyboard focus without raising it (a shown window only).
    static void TakeInputFocus(uint32_t id) noexcept;
    /// Raises the top-level window that holds the foreign window (a host's window holding ours);
    /// X errors (a window gone meanwhile) are caught and ignored.
    static void RaiseTopLevelOf(unsigned long foreignWindow) noexcept;
    static bool IsVisible(uint32_t id) noexcept;
    static void SetCaption(uint32_t id, const std::string& captionUtf8) noexcept;
    static void SetRect(uint32_t id, int32_t x, int32_t y, int32_t width, int32_t height) noexcept;
    /// Changes the size only.
    static void Resize(uint32_t id, int32_t width, int32_t height) noexcept;
    /// Makes the window a child of a foreign X window (the host's), at 0, 0 of it, or (parent 0) a
    /// top-level window again at the screen position x, y. X errors of the request (a parent that
    /// does not exist, or one inside the window itself) are caught: the answer is false and the
    /// window stays where it was. While inside, moves of the top-level window holding it (and changes
    /// among that window's children) reach it as its move message (WM_MOVE, the screen position);
    /// the selection on the foreign window ends when the window leaves it or is destroyed.
    static bool SetNativeParent(uint32_t id, unsigned long parent, int32_t x, int32_t y) noexcept;
    /// Makes the window a target of the desktop's drag and drop (XDND) or no target at all, so that
    /// a drag source over a window that takes no files shows that nothing can be dropped there and
    /// learns that no drop happened. Windows are made refusing drops; the choice holds whatever SDL
    /// does with its own drag-and-drop switch.
    static void SetDropTarget(uint32_t id, bool accept) noexcept;
    /// Marks the window as transient for the owner window (WM_TRANSIENT_FOR), which window managers
    /// keep it above; owner 0 (or one that is gone) gives the window back the mark it was made with.
    static void SetTransientFor(uint32_t id, uint32_t ownerId) noexcept;
    /// Where the window's top-left corner is on the screen now, as the server has it (inside a
    /// host's window too); false when it cannot be read.
    static bool GetScreenPosition(uint32_t id, int32_t& x, int32_t& y) noexcept;
    /// The window's rectangle on the screen now (inside a host's window too): the server's place
    /// and size of it, except that a place or size the program asked a top-level window to take,
    /// which the server did not have right after the request and a window manager has not carried
    /// out yet, is where the window is going and is answered instead (for a short while). False when
    /// it cannot be read.
    static bool GetScreenRect(uint32_t id, int32_t& x, int32_t& y, int32_t& width, int32_t& height) noexcept;

    static void Move(uint32_t id, int32_t x, int32_t y) noexcept;
    /// The client sizes the window manager may give the window (a maximum of 0: no bound). A
    /// window whose minimum and maximum meet in both directions is not resizable.
    static void SetSizeLimits(uint32_t id, int32_t minWidth, int32_t minHeight, int32_t maxWidth,
                              int32_t maxHeight) noexcept;
    /// Copies the rectangle of the pixel rows (BGRA, 32 bits, stride in bytes) to the window.
    static bool Present(uint32_t id, const void* pixels, int32_t width, int32_t height, int32_t stride, int32_t x1,
                        int32_t y1, int32_t x2, int32_t y2) noexcept;
    /// The usable bounds of the display showing the point (inclusive).
    static void GetUsableBounds(int32_t x, int32_t y, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) noexcept;
    static void SetCapture(bool capture) noexcept;
    static void WarpPointer(uint32_t id, int32_t x, int32_t y) noexcept;
    static void GetPointerInWindow(uint32_t id, int32_t& x, int32_t& y) noexcept;
    static uint8_t GetModifierByte() noexcept;
    /// Shows a standard cursor by the framework's cursor kind (0 arrow to 15); 13 hides the pointer.
    static void SetSystemCursor(int32_t kind) noexcept;
    /// Shows a cursor made from BGRA pixels: alpha below the threshold is transparent, the rest
    /// opaque. The cursor is kept until the next one replaces it.
    static bool SetColorCursor(const uint32_t* pixels, int32_t width, int32_t height, int32_t hotX, int32_t hotY,
                               uint8_t alphaThreshold) noexcept;
    /// The scale of the display showing the point, as a scale of a DPI (ScaleOfDpi): the desktop's
    /// "Xft.dpi" when it sets one (the same for every display), else the display's horizontal DPI.
    /// A change of the desktop's resources while windows are open is heard: every window is then
    /// told to look at its scale again (WM_DPICHANGED).
    static double GetDisplayScale(int32_t x, int32_t y) noexcept;
    /// The value of "Xft.dpi" in X resource text (lines "name:\tvalue"; the last one counts); 0 when
    /// the text has none, or no positive number there.
    static double XftDpiOf(const char* resources) noexcept;
    /// A DPI as a display scale: DPI / 96 in quarter steps, taken down (a step is reached a tenth
    /// of a step early), at least 1: 100 and 109 give 1, 120 gives 1.25, 144 gives 1.5, 191 gives 2.
    static double ScaleOfDpi(double dpi) noexcept;
    /// Whether the system clipboard can be reached (SDL video started, the display not lost); the
    /// reason when not.
    static bool IsClipboardReachable(std::string& reason) noexcept;
    /// Puts text on the clipboard; false with SDL's reason when it cannot be reached or refuses it.
    static bool SetClipboardText(const std::string& utf8, std::string& reason) noexcept;
    /// Text only, at most maxBytes (longer text is refused as empty).
    static std::string GetClipboardText(size_t maxBytes);

    /// Gives up the pointer grab of the program's connection (the one a button press starts, and a
    /// capture), so that a drag out of the program can take the pointer on a connection of its own.
    static void ReleasePointerForDrag() noexcept;
    /// After such a drag: the buttons SDL saw go down were let go while the drag held the pointer.
    /// SDL is told so, and the program gets no button-up message for them (the drag took the
    /// release); without it SDL would take the next press of those buttons for no change and drop it.
    static void ForgetButtonsAfterDrag() noexcept;

    /// The paths of the drop that WM_DROPFILES (wParam) announced, UTF-8; empty once taken.
    static std::vector<std::string> TakeDroppedFiles(uint64_t dropId);

    /// Moves every pending SDL event into the queue; a lost display or a termination signal
    /// becomes the queue's termination request (exit code 1 and 0). A window that another client
    /// destroyed (a host destroying its window destroys ours inside it) becomes WM_DESTROY, and the
    /// window takes no further calls.
    static void Feed(ZeMessageQueue& queue);
    /// Waits up to the milliseconds for an SDL event (left pending for Feed).
    static void Wait(int32_t timeoutMs) noexcept;
    /// Interrupts Wait from any thread.
    static void Wake() noexcept;

    /// Puts a touch screen's finger event for the window into SDL's event queue, as SDL reports a
    /// finger: kind WM_POINTERDOWN, WM_POINTERUPDATE or WM_POINTERUP, the point in the window's
    /// pixels. With touchMouse the mouse event that SDL makes of a finger (when asked to) follows
    /// it. False when the window is unknown or SDL refuses the event. For end-to-end tests.
    static bool PushFinger(uint32_t id, uint32_t kind, int64_t fingerId, int32_t x, int32_t y,
                           bool touchMouse) noexcept;
    /// Reads the screen pixels (BGRA) of a rectangle of the X display, for end-to-end tests.
    static bool ReadScreen(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t* out) noexcept;
};
