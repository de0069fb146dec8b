// Test helpers for readers running out of memory: an endless stream and a run under an address-space limit.
#pragma once

#include "core/ZeException.h"
#include "core/streams/ZeStream.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

namespace ze::test
{
/// A stream that reads its prefix, then the same byte for ever (it never ends).
class EndlessStream : public ZeStream
{
public:
    explicit EndlessStream(char byte, std::string prefix = std::string())
        : m_byte(byte)
        , m_prefix(std::move(prefix))
    {
    }
    int64_t Read(void* buffer, int64_t count) override
    {
        auto* out = static_cast<char*>(buffer);
        int64_t done = 0;
        while (done < count && m_read < m_prefix.size())
            out[done++] = m_prefix[m_read++];
        std::memset(out + done, m_byte, static_cast<size_t>(count - done));
        return count;
    }
    bool IsEndOfStream() override { return false; }

private:
    char m_byte;
    std::string m_prefix;
    size_t m_read = 0;
};

/// The bytes the process maps now (VmSize), or -1.
inline long long MappedBytesNow()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return -1;
    char line[256];
    long long kilobytes = -1;
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::sscanf(line, "VmSize: %lld kB", &kilobytes) == 1)
            break;
    std::fclose(status);
    return kilobytes < 0 ? -1 : kilobytes * 1024;
}

/// For a death test: runs the call with the address space limited to what is mapped now plus
/// headroom, and exits with 0 when it fails with the reader's "invalid content" error (code 256),
/// 1 on std::bad_alloc, 2 on anything else (or no failure), 3 when the limit cannot be set.
[[noreturn]] inline void ExitUnderMemoryLimit(const std::function<void()>& call, long long headroom)
{
    const long long mapped = MappedBytesNow();
    if (mapped < 0)
        _exit(3);
    const rlimit limit = {static_cast<rlim_t>(mapped + headroom), static_cast<rlim_t>(mapped + headroom)};
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        _exit(3);
    try
    {
        call();
    }
    catch (const ZeException& e)
    {
        _exit(e.GetCode() == 256 ? 0 : 2);
    }
    catch (const std::bad_alloc&)
    {
        _exit(1);
    }
    _exit(2);
}
} // namespace ze::test
