// ZeTestXServer: an X display for the end-to-end tests, started as Xvfb when none is set.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

/// Uses DISPLAY when it is set; otherwise starts Xvfb with a screen of the given size, points
/// DISPLAY at it, and stops it again at the end of the scope. Xvfb picks a free display number
/// itself and reports it (-displayfd), so tests running side by side never share a server.
///
/// The server runs with -noreset. By default an X server resets whenever its last client leaves,
/// and the reset closes every connection it has accepted meanwhile: a program that connects while
/// a test's short-lived probe (an xdotool search waiting for the program's window) disconnects is
/// dropped and fails to start ("x11 not available"), more often the busier the machine. Each reset
/// also compiles the keymap again, which costs every probe a process start.
struct ZeTestXServer
{
    pid_t pid = 0;
    bool ready = false;

    explicit ZeTestXServer(const char* screen = "640x480x24")
    {
        const char* display = std::getenv("DISPLAY");
        if (display && *display)
        {
            ready = true;
            return;
        }
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid = fork();
        if (pid == 0)
        {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid < 0)
        {
            pid = 0;
            close(fds[0]);
            return;
        }
        // The display number arrives as a line once the server accepts connections.
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty())
        {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            pid = 0;
            return;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
        ready = true;
    }
    ~ZeTestXServer()
    {
        if (pid > 0)
        {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            unsetenv("DISPLAY");
        }
    }
    ZeTestXServer(const ZeTestXServer&) = delete;
    ZeTestXServer& operator=(const ZeTestXServer&) = delete;
};
