// Crash signals turned into the fatal report.
#include "platform/ZeCrashGuard.h"

#include <csignal>
#include <initializer_list>
#include <unistd.h>

namespace
{
ZeCrashGuard::Report s_report = nullptr;

// Room for the handler when the thread's own stack is what overflowed.
alignas(16) char s_alternateStack[1 << 16];

void OnCrash(int signal, siginfo_t* info, void*)
{
    if (s_report)
        s_report(ZeCrashGuard::CodeForSignal(signal, info ? info->si_code : 0));
    _exit(255);
}
} // namespace

uint32_t ZeCrashGuard::CodeForSignal(int signal, int detail) noexcept
{
    switch (signal)
    {
    case SIGSEGV:
    case SIGBUS: return 0xC0000005u;
    case SIGILL: return 0xC000001Du;
    case SIGFPE: return detail == FPE_INTDIV ? 0xC0000094u : 0xC0000090u;
    default: return 0;
    }
}

void ZeCrashGuard::Install(Report report) noexcept
{
    s_report = report;
    stack_t stack{};
    stack.ss_sp = s_alternateStack;
    stack.ss_size = sizeof s_alternateStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action
    {
    };
    action.sa_sigaction = &OnCrash;
    // One shot: a crash inside the report takes the system's default way out.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE})
        sigaction(signal, &action, nullptr);
}
