// What a start probe tells the start benchmark: one line each on the pipe it was given, and its
// resident memory read from /proc.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

inline void ZeTellStartParent(int fd, const std::string& line)
{
    const std::string text = line + "\n";
    (void)!write(fd, text.data(), text.size());
}

inline long ZeStartProbeResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}
