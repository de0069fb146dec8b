// Crash signals turned into the fatal report, with only async-signal-safe work in the handler.
#include "platform/ZeCrashGuard.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <initializer_list>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
// The report text around the code, in two copies: SetReportText fills the one the handler does
// not read and then publishes it, so the handler never sees a half-written text.
struct ReportText
{
    static constexpr size_t kPart = 1024;
    char before[kPart];
    char after[kPart];
    size_t beforeLength;
    size_t afterLength;
};
ReportText s_texts[2];
std::atomic<int32_t> s_published{-1};
static_assert(std::atomic<int32_t>::is_always_lock_free, "read inside a signal handler");

// Room for the handler when the thread's own stack is what overflowed: the installing thread's,
// and the size of every other thread's.
constexpr size_t kAlternateStackSize = 1 << 16;
alignas(16) char s_alternateStack[kAlternateStackSize];
// The report the handler forms, and the program the report process runs.
char s_message[2 * ReportText::kPart + 16];
const char kSelf[] = "/proc/self/exe";
std::atomic<bool> s_installed{false};
// The system id of the thread whose crash is being reported (0: none). The first crashed thread
// takes it; one that crashes after it waits until the report ends the process.
std::atomic<pid_t> s_reporter{0};
static_assert(std::atomic<pid_t>::is_always_lock_free, "read inside a signal handler");

// A thread's own alternate stack: a mapping with a guard page below it, set for the thread by
// PrepareThread and taken down when the thread ends (its thread-local destructor).
struct ThreadStack
{
    void* mapping = nullptr;
    size_t size = 0;

    ~ThreadStack()
    {
        if (mapping == nullptr)
            return;
        stack_t current{};
        if (sigaltstack(nullptr, &current) == 0 &&
            current.ss_sp == static_cast<char*>(mapping) + (size - kAlternateStackSize))
        {
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            sigaltstack(&off, nullptr);
        }
        munmap(mapping, size);
    }
};
thread_local ThreadStack t_stack;

size_t Put(char* out, size_t at, size_t size, const char* text, size_t length) noexcept
{
    const size_t room = at < size ? size - at : 0;
    const size_t n = length < room ? length : room;
    std::memcpy(out + at, text, n);
    return at + n;
}

// Starts this program again with the report option and the text, and waits for it: true when it
// showed the report (exited with 0). Only fork, exec, wait and signal-mask system calls: the raw
// clone skips the C library's fork handlers, which take the allocator's locks.
bool ShowInReportProcess(char* text) noexcept
{
    char* arguments[] = {const_cast<char*>(kSelf), const_cast<char*>(ZeCrashGuard::kReportOption), text, nullptr};
    const long child = syscall(SYS_clone, SIGCHLD, nullptr, nullptr, nullptr, 0);
    if (child < 0)
        return false;
    if (child == 0)
    {
        // The crash signal is blocked inside the handler, and a blocked mask survives exec.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(kSelf, arguments, environ);
        _exit(127);
    }
    int status = 0;
    while (waitpid(static_cast<pid_t>(child), &status, 0) < 0)
    {
        // With SIGCHLD ignored the child is reaped by the system: its end is unknown, so the
        // report counts as shown rather than written twice.
        if (errno != EINTR)
            return errno == ECHILD;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void OnCrash(int signal, siginfo_t* info, void*)
{
    const int savedErrno = errno;
    // One report at a time: a thread that crashes while another reports waits here until that
    // report's _exit ends the process with every thread in it. (The crash signals are blocked while
    // the handler runs, so the reporting thread itself never comes back here: a fault inside the
    // handler takes the system's default way out.)
    pid_t none = 0;
    if (!s_reporter.compare_exchange_strong(none, static_cast<pid_t>(syscall(SYS_gettid))))
    {
        for (;;)
            pause();
    }
    const size_t length = ZeCrashGuard::FormatReport(ZeCrashGuard::CodeForSignal(signal, info ? info->si_code : 0),
                                                     s_message, sizeof s_message - 1);
    if (!ShowInReportProcess(s_message))
    {
        s_message[length] = '\n';
        ssize_t written = write(STDERR_FILENO, s_message, length + 1);
        (void)written;
    }
    errno = savedErrno;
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

void ZeCrashGuard::SetReportText(std::string_view beforeCode, std::string_view afterCode) noexcept
{
    const int32_t published = s_published.load(std::memory_order_acquire);
    ReportText& spare = s_texts[published == 0 ? 1 : 0];
    spare.beforeLength = Put(spare.before, 0, ReportText::kPart - 1, beforeCode.data(), beforeCode.size());
    spare.afterLength = Put(spare.after, 0, ReportText::kPart - 1, afterCode.data(), afterCode.size());
    s_published.store(published == 0 ? 1 : 0, std::memory_order_release);
}

size_t ZeCrashGuard::FormatReport(uint32_t code, char* out, size_t size) noexcept
{
    const size_t end = size - 1;
    size_t at = 0;
    const int32_t published = s_published.load(std::memory_order_acquire);
    const ReportText* text = published < 0 ? nullptr : &s_texts[published];
    if (text)
        at = Put(out, at, end, text->before, text->beforeLength);
    char hex[8];
    size_t digits = 0;
    do
    {
        hex[digits++] = "0123456789abcdef"[code & 15u];
        code >>= 4;
    } while (code != 0);
    while (digits > 0 && at < end)
        out[at++] = hex[--digits];
    if (text)
        at = Put(out, at, end, text->after, text->afterLength);
    out[at] = 0;
    return at;
}

bool ZeCrashGuard::IsReportRun(int argc, char** argv, std::string& text)
{
    if (argc < 3 || argv[1] == nullptr || argv[2] == nullptr || std::strcmp(argv[1], kReportOption) != 0)
        return false;
    text = argv[2];
    return true;
}

void ZeCrashGuard::Install() noexcept
{
    if (s_installed.load(std::memory_order_acquire))
        return;
    stack_t stack{};
    stack.ss_sp = s_alternateStack;
    stack.ss_size = sizeof s_alternateStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action
    {
    };
    action.sa_sigaction = &OnCrash;
    // The handler stays for every thread (a second crashed thread waits in it for the first's
    // report); every crash signal is blocked while it runs, so that a fault inside it takes the
    // system's default way out rather than coming back into it.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE})
        sigaddset(&action.sa_mask, signal);
    for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE})
        sigaction(signal, &action, nullptr);
    s_installed.store(true, std::memory_order_release);
}

void ZeCrashGuard::PrepareThread() noexcept
{
    if (!s_installed.load(std::memory_order_acquire) || ThreadHasAlternateStack())
        return;
    const long page = sysconf(_SC_PAGESIZE);
    const size_t guard = page > 0 ? static_cast<size_t>(page) : 4096;
    const size_t size = guard + kAlternateStackSize;
    void* mapping = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED)
        return;
    // The lowest page stays unmapped for access, so that a handler running past the stack's end
    // faults instead of writing over whatever lies below.
    mprotect(mapping, guard, PROT_NONE);
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(mapping) + guard;
    stack.ss_size = kAlternateStackSize;
    if (sigaltstack(&stack, nullptr) != 0)
    {
        munmap(mapping, size);
        return;
    }
    t_stack.mapping = mapping;
    t_stack.size = size;
}

bool ZeCrashGuard::ThreadHasAlternateStack() noexcept
{
    stack_t current{};
    return sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0;
}
