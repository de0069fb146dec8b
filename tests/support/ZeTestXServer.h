// A display for end-to-end tests: the one in DISPLAY, or an Xvfb started for the test.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace ze::test
{
// Starts Xvfb when DISPLAY is unset and stops it at the end. Xvfb picks a free display number
// itself and reports it (-displayfd), so tests running side by side never share a server.
struct XServer
{
    pid_t pid = 0;
    bool ready = false;

    XServer()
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
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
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
    ~XServer()
    {
        if (pid > 0)
        {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            unsetenv("DISPLAY");
        }
    }
};
} // namespace ze::test
