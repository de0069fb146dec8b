// Process facts over Linux system calls.
#include "platform/ZeProcess.h"

#include <cstdlib>
#include <sched.h>
#include <string.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

std::string ZeProcess::ExecutablePath()
{
    std::string path(4096, '\0');
    for (;;)
    {
        const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0)
            return {};
        // readlink cuts a long path silently and adds no terminator, so a result that fills the
        // buffer may be incomplete: 4096 bytes in a 4096-byte buffer means another try with 8192.
        if (static_cast<size_t>(n) < path.size())
        {
            path.resize(static_cast<size_t>(n));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

uint64_t ZeProcess::CurrentThreadId() noexcept
{
    // The system call runs once per thread; later calls read the stored id.
    thread_local const uint64_t id = static_cast<uint64_t>(syscall(SYS_gettid));
    return id;
}

void ZeProcess::YieldThread() noexcept
{
    sched_yield();
}

std::string ZeProcess::ErrorText(int error)
{
    char buffer[256];
    // The GNU strerror_r returns a pointer to the text, which may or may not be the buffer.
    const char* text = strerror_r(error, buffer, sizeof buffer);
    // Copied here because the text may lie in the local buffer.
    return text ? std::string(text) : std::string();
}

int ZeProcess::LogicalProcessorCount() noexcept
{
    const unsigned n = std::thread::hardware_concurrency();
    // The library answers 0 when the count is unknown.
    return n == 0 ? 1 : static_cast<int>(n);
}

int ZeProcess::AvailableProcessorCount() noexcept
{
    cpu_set_t available;
    CPU_ZERO(&available);
    // Fails when the kernel's mask is larger than cpu_set_t (1024 processors in glibc); the total
    // count then stands in.
    if (sched_getaffinity(0, sizeof available, &available) != 0)
        return LogicalProcessorCount();
    const int count = CPU_COUNT(&available);
    return count < 1 ? 1 : count;
}

void ZeProcess::TerminateNow(int exitCode) noexcept
{
    // Skips atexit handlers, static destructors and stdio flushing, so buffered output is lost.
    _exit(exitCode);
}

bool ZeProcess::SetEnvironment(const std::string& name, const std::string& value) noexcept
{
    // The 1 replaces an existing value; an empty name or one containing '=' is refused.
    return setenv(name.c_str(), value.c_str(), 1) == 0;
}
