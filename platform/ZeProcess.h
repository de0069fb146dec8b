// Facts about the running process: its executable, its threads.
#pragma once

#include <cstdint>
#include <string>

/// Process and thread facts from the system. Any thread.
class ZeProcess
{
public:
    /// Absolute UTF-8 path of the running executable (from /proc/self/exe); empty if unknown.
    static std::string ExecutablePath();

    /// The calling thread's system id, never 0.
    static uint64_t CurrentThreadId() noexcept;

    /// Gives the rest of the calling thread's time slice to another runnable thread.
    static void YieldThread() noexcept;

    /// The system's text for an error number (errno), as strerror gives it.
    static std::string ErrorText(int error);

    /// Number of logical processors, at least 1.
    static int LogicalProcessorCount() noexcept;

    /// Number of logical processors the process may run on (its processor affinity, which a
    /// launcher such as taskset narrows), at least 1.
    static int AvailableProcessorCount() noexcept;

    /// Sets an environment variable of the process; false when the system refuses the name.
    static bool SetEnvironment(const std::string& name, const std::string& value) noexcept;

    /// Ends the process at once with the exit code, without clean-up.
    [[noreturn]] static void TerminateNow(int exitCode) noexcept;
};
