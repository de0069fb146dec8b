// ZeE2EDisplay: an X display for the end-to-end tests and benchmarks, started as Xvfb when none is set.
#pragma once

#include <sys/types.h>

/// Uses DISPLAY when it is set; otherwise starts Xvfb with a screen of the given size, points
/// DISPLAY at it, and stops it again at the end of the scope. Xvfb picks a free display number
/// itself and reports it (-displayfd), so tests running side by side never share a server.
///
/// The server runs with -noreset. By default an X server resets whenever its last client leaves,
/// and the reset closes every connection it has accepted meanwhile: a program that connects while
/// a test's short-lived probe (an xdotool search waiting for the program's window) disconnects is
/// dropped and fails to start ("x11 not available"), more often the busier the machine. Each reset
/// also compiles the keymap again, which costs every probe a process start.
class ZeE2EDisplay
{
public:
    explicit ZeE2EDisplay(const char* screen = "640x480x24");
    ~ZeE2EDisplay();
    ZeE2EDisplay(const ZeE2EDisplay&) = delete;
    ZeE2EDisplay& operator=(const ZeE2EDisplay&) = delete;

    /// The server is killed at once (as a crash or a lost connection would leave the display); the
    /// scope then has no server to stop.
    void Kill();

    /// The server started for the scope; 0 when DISPLAY was set or the start failed.
    pid_t pid = 0;
    /// A display is there to use.
    bool ready = false;
};
