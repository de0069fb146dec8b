// The last-resort guard that turns a crash signal into the program's fatal report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

/// Catches the signals of a crash (SIGSEGV, SIGBUS, SIGILL, SIGFPE), stack overflow included, has
/// the fatal report shown for the system exception code that stands for it, and ends the process
/// with exit code 255 (-1). Codes: 0xC0000005 access violation (also a bus error), 0xC00000FD stack
/// overflow is not told apart from it, 0xC000001D illegal instruction, 0xC0000094 integer division
/// by zero, 0xC0000090 other arithmetic faults.
///
/// The handler only does what is safe inside a signal handler, whatever the crashed thread held
/// (the allocator's lock, any mutex): on its own stack it writes the code into the report text
/// prepared beforehand (SetReportText), starts the program again from its executable with
/// kReportOption and that text (a fresh process, whose heap and locks are its own, shows the
/// boxes; see IsReportRun), waits for it and leaves with _exit(255). When the report cannot be
/// shown that way (no executable, the report process failed), the text goes to standard error
/// with write(2). One crash is reported: a thread that crashes while another reports waits for
/// that report, which then ends the process. A second crash inside the handler ends the process
/// the system's way.
///
/// The handler's stack is the thread's own alternate signal stack: the installing thread gets
/// one from Install, every other thread from PrepareThread, which each thread the framework
/// starts calls first. A thread without one (a library's own) that overflows its stack ends the
/// process the system's way. Install once, on the main thread, before other threads start.
class ZeCrashGuard
{
public:
    /// The option with which a crashed program starts itself again to show its report.
    static constexpr const char* kReportOption = "--ze-crash-report";

    static void Install() noexcept;

    /// Gives the calling thread an alternate signal stack of its own (mapped here, freed when the
    /// thread ends), so that a stack overflow on it is reported too. Nothing before Install, nor on
    /// a thread that has one already; without memory for it the thread goes without. Any thread;
    /// it may wait on the system's memory calls, so never on the audio thread once it runs (a
    /// sound server's threads call it from their start hook).
    static void PrepareThread() noexcept;
    /// True when the calling thread has an alternate signal stack (its own or another's).
    static bool ThreadHasAlternateStack() noexcept;

    /// The report's text (UTF-8) around the code, which the handler writes in lower-case
    /// hexadecimal without leading zeros; each part is cut at 1023 bytes. Any thread; callers
    /// serialise their calls. The handler reads the last text published.
    static void SetReportText(std::string_view beforeCode, std::string_view afterCode) noexcept;

    /// Writes the report of code into out (size bytes, size > 0, always zero-terminated) from the
    /// published text and returns its length. Safe inside a signal handler.
    static size_t FormatReport(uint32_t code, char* out, size_t size) noexcept;

    /// True when the arguments are those of a report process (argv[1] is kReportOption); text is
    /// then the report to show.
    static bool IsReportRun(int argc, char** argv, std::string& text);

    /// The code a crash signal stands for (0 for other signals); siginfo's si_code refines SIGFPE.
    static uint32_t CodeForSignal(int signal, int detail) noexcept;
};
