// The last-resort guard that turns a crash signal into the program's fatal report.
#pragma once

#include <cstdint>

/// Catches the signals of a crash (SIGSEGV, SIGBUS, SIGILL, SIGFPE), stack overflow included, and
/// hands the system exception code that stands for it to a report function before the process
/// ends with exit code 255 (-1). Codes: 0xC0000005 access violation (also a bus error),
/// 0xC00000FD stack overflow is not told apart from it, 0xC000001D illegal instruction,
/// 0xC0000094 integer division by zero, 0xC0000090 other arithmetic faults.
///
/// The report runs inside the signal handler on a separate stack; it should do little (show a
/// box, write a line). A second crash inside the report ends the process the system's way.
/// Install once, on the main thread, before other threads start.
class ZeCrashGuard
{
public:
    using Report = void (*)(uint32_t code);

    static void Install(Report report) noexcept;

    /// The code a crash signal stands for (0 for other signals); siginfo's si_code refines SIGFPE.
    static uint32_t CodeForSignal(int signal, int detail) noexcept;
};
