// ZeE2EDisplay: an X display for the end-to-end tests and benchmarks, started as Xvfb when none is set.
#include "tests/support/ZeE2EDisplay.h"

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

ZeE2EDisplay::ZeE2EDisplay(const char* screen)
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

ZeE2EDisplay::~ZeE2EDisplay()
{
    if (pid > 0)
    {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        unsetenv("DISPLAY");
    }
}

void ZeE2EDisplay::Kill()
{
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = 0;
}
