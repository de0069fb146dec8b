// ZeE2EDisplay: an X display for the end-to-end tests and benchmarks, started as Xvfb when none is set.
#include "tests/support/ZeE2EDisplay.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
/// Waits up to timeoutMs for the child to end; true when it did (and was reaped).
bool WaitForExit(pid_t pid, int timeoutMs)
{
    for (int waited = 0;; waited += 10)
    {
        const pid_t done = waitpid(pid, nullptr, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR))
            return true;
        if (waited >= timeoutMs)
            return false;
        usleep(10000);
    }
}

/// Stops a server: politely first, then for good when it does not go within a few seconds (a
/// server stuck under load must not hold the test until its time-out).
void StopServer(pid_t pid)
{
    kill(pid, SIGTERM);
    if (!WaitForExit(pid, 10000))
    {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

/// Starts Xvfb and reads the display number it reports, waiting at most timeoutMs for it. The
/// pipe's ends are closed on exec except the one handed to Xvfb, so no other child of the process
/// keeps the pipe open. Returns the number ("" on failure, the server stopped then).
std::string StartServer(const char* screen, int timeoutMs, pid_t& pid)
{
    pid = 0;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0)
    {
        close(fds[0]);
        fcntl(fds[1], F_SETFD, 0);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (child < 0)
    {
        close(fds[0]);
        return {};
    }
    // The display number arrives as a line once the server accepts connections.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
        {
            number.clear();
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        char c = 0;
        if (ready <= 0 || read(fds[0], &c, 1) != 1)
        {
            number.clear();
            break;
        }
        if (c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (number.empty())
    {
        StopServer(child);
        return {};
    }
    pid = child;
    return number;
}
} // namespace

ZeE2EDisplay::ZeE2EDisplay(const char* screen)
{
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
    {
        ready = true;
        return;
    }
    // A second try with a fresh server when the first one did not report within its time.
    std::string number;
    for (int attempt = 0; attempt < 2 && number.empty(); ++attempt)
        number = StartServer(screen, 30000, pid);
    if (number.empty())
        return;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    ready = true;
}

ZeE2EDisplay::~ZeE2EDisplay()
{
    if (pid > 0)
    {
        StopServer(pid);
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
