// ZeX11Probe: what the end-to-end tests read of and do to X windows from a connection of their own.
#pragma once

#include <string>

/// The window's size as the X server has it; false when it cannot be read.
bool ZeX11GetWindowSize(unsigned long windowId, int& width, int& height);
/// Where the window's top-left corner is on the screen, as the server has it; false when it cannot
/// be read.
bool ZeX11GetScreenPosition(unsigned long windowId, int& x, int& y);
/// Moves the window on the screen as another client may do behind the program's back (no window
/// manager in between); false when the display cannot be opened.
bool ZeX11MoveWindow(unsigned long windowId, int x, int y);
/// The minimum and maximum size the window advertises to window managers (WM_NORMAL_HINTS); a
/// missing bound reads as 0. False when the window has no such hints.
bool ZeX11GetSizeHints(unsigned long windowId, int& minWidth, int& minHeight, int& maxWidth, int& maxHeight);
/// The window the window is transient for (WM_TRANSIENT_FOR), 0 when it has none; false when the
/// display cannot be opened.
bool ZeX11GetTransientFor(unsigned long windowId, unsigned long& owner);
/// Destroys the window as another client (or the server) may do; false when the display cannot be
/// opened.
bool ZeX11DestroyWindow(unsigned long windowId);
/// Sets the text of a property of the root window (created when missing), from a connection that
/// closes right after; false when the display cannot be opened.
bool ZeX11SetRootText(const char* property, const char* text);
/// The text of a property of the root window; "" when the property is missing, and false when the
/// display cannot be opened.
bool ZeX11GetRootText(const char* property, std::string& text);

/// Marks the window as a target of the desktop's drag and drop (XdndAware, version 5), as a toolkit
/// in the program could behind its back; false when the display cannot be opened.
bool ZeX11MarkDropAware(unsigned long windowId);
/// Whether the window carries XdndAware; false as well when the display cannot be opened.
bool ZeX11IsDropAware(unsigned long windowId);

/// A window manager's frame taking a window in, as a reparenting manager does right after the window
/// is mapped: the window is first moved on the root to a place (a configure event the program reads
/// later), then put at the top-left of a frame that stands at that place. The frame stays while the
/// object lives; at its end the window goes back to the root where the frame stood.
class ZeX11Frame
{
public:
    ZeX11Frame(unsigned long windowId, int x, int y);
    ~ZeX11Frame();
    ZeX11Frame(const ZeX11Frame&) = delete;
    ZeX11Frame& operator=(const ZeX11Frame&) = delete;

    bool Made() const noexcept { return m_display != nullptr; }
    /// Where the window's top-left corner is on the screen, as the server has it now.
    bool GetScreenPosition(int& x, int& y) const;

private:
    struct _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;
    unsigned long m_frame = 0;
};

/// A window manager that answers late, as a busy desktop does: it takes over the configuration of
/// the display's top-level windows (their requests to move or resize come to it instead of the
/// server) and carries out each request only when the test says so, oldest first. Windows mapped
/// meanwhile are mapped at once. Not active when another window manager holds the display; gives
/// the display back when it goes.
class ZeX11LateWindowManager
{
public:
    ZeX11LateWindowManager();
    ~ZeX11LateWindowManager();
    ZeX11LateWindowManager(const ZeX11LateWindowManager&) = delete;
    ZeX11LateWindowManager& operator=(const ZeX11LateWindowManager&) = delete;

    bool Active() const noexcept { return m_state != nullptr; }
    /// Takes in the requests made since the last call; answers how many wait.
    int Collect();
    /// Carries out the oldest waiting request; false when none waits.
    bool AnswerOldest();
    /// The requests taken in and carried out so far.
    int Received() const noexcept;
    int Answered() const noexcept;

private:
    struct State;
    State* m_state = nullptr;
};
