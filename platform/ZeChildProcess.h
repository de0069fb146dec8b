// Running another program and waiting for its end (tests of start-up and exit statuses).
#pragma once

#include <string>
#include <vector>

/// How a child program ended.
struct ZeChildProcessResult
{
    bool started = false; ///< false when the program could not be started
    int exitStatus = -1;  ///< 0..255 when it exited, -1 otherwise
    int signal = 0;       ///< the signal that ended it, 0 when it exited
};

/// Starts a program from an argument vector (never through a shell) and waits for it. Any thread.
class ZeChildProcess
{
public:
    /// arguments[0] is the program's path. environment lists changes to the caller's environment:
    /// "NAME=value" sets a variable, "NAME" alone removes it. Standard output and standard error go
    /// to the files (created or truncated) when their paths are not empty, else to the caller's.
    static ZeChildProcessResult Run(const std::vector<std::string>& arguments,
                                    const std::vector<std::string>& environment, const std::string& outputPath,
                                    const std::string& errorPath);
};
