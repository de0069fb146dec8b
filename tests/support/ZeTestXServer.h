// ZeTestXServer: an X display for the end-to-end tests, started as Xvfb when none is set.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

/// Uses DISPLAY when it is set; otherwise starts Xvfb on a free display number with a screen of the
/// given size, points DISPLAY at it, and stops it again at the end of the scope.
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
        for (int n = 90 + static_cast<int>(getpid() % 100); n < 400 && !ready; n += 7)
        {
            const std::string name = ":" + std::to_string(n);
            pid = fork();
            if (pid == 0)
            {
                execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
                       static_cast<char*>(nullptr));
                _exit(127);
            }
            const std::string lock = "/tmp/.X11-unix/X" + std::to_string(n);
            for (int i = 0; i < 100; ++i)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                int status = 0;
                if (waitpid(pid, &status, WNOHANG) == pid)
                {
                    pid = 0;
                    break;
                }
                if (access(lock.c_str(), F_OK) == 0)
                {
                    setenv("DISPLAY", name.c_str(), 1);
                    ready = true;
                    break;
                }
            }
        }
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
