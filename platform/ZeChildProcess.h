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

    /// Starts a program from an argument vector without waiting; a bare program name (no '/') is
    /// looked up in the folders of "PATH". Standard output and error as for Run. The process id,
    /// or -1 when it could not be started. Every started process must be waited for (Wait).
    static int Start(const std::vector<std::string>& arguments, const std::string& outputPath,
                     const std::string& errorPath);
    /// Waits for a started process to end.
    static ZeChildProcessResult Wait(int processId);
    /// Asks a started process to end (SIGTERM), then waits for it.
    static ZeChildProcessResult Terminate(int processId);
    /// Runs "/bin/sh -c command" and waits: the command interpreter's exit status, -1 when it
    /// could not run or ended by a signal.
    static int RunCommandInterpreter(const std::string& command);
    /// Points the process's standard output at a file (created or truncated), or back at the
    /// stream it had at the first call for an empty path. False when the file cannot be opened.
    static bool RedirectStandardOutput(const std::string& path);
};
