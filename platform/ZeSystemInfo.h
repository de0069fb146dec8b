// ZeSystemInfo: memory and volume figures, secure random bytes, dynamic libraries and the environment.
#pragma once

#include <cstdint>
#include <string>

/// Thin queries of the system for the core's system services. Each answers a fallback instead of
/// raising: the callers decide what a failure means. Any thread.
class ZeSystemInfo
{
public:
    /// Total and available physical memory in bytes (/proc/meminfo); false when unknown.
    static bool GetPhysicalMemory(uint64_t& total, uint64_t& available) noexcept;
    /// The process's resident set size in bytes (/proc/self/statm); 0 when unknown.
    static uint64_t GetResidentSetSize() noexcept;
    /// The low 32 bits of the file-system id of the volume holding the UTF-8 path; false when the
    /// path cannot be queried.
    static bool GetVolumeId(const std::string& path, uint32_t& id) noexcept;
    /// Fills count bytes from the kernel's random source; false when it is not available.
    static bool GetRandomBytes(void* out, int64_t count) noexcept;

    /// Loads a shared library by UTF-8 file name; null on failure, with the loader's text in error.
    static void* LoadLibrary(const std::string& fileName, std::string& error) noexcept;
    /// The address of an exported symbol, or null.
    static void* GetSymbol(void* library, const char* name) noexcept;
    static void FreeLibrary(void* library) noexcept;

    /// Sets (or replaces) an environment variable of the process; false on failure.
    static bool SetEnvironment(const std::string& name, const std::string& value) noexcept;
};
