// System services: registry keys, dynamic libraries, processor and memory figures, the environment.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

/// One registry key. This system has no registry: every key is missing, so Open always fails and
/// a holder never holds a key. Throws ZeException "Cannot open registry key <name>." and "Cannot
/// get registry value <name>." (code 0). Thread: one thread at a time.
class ZeRegistryKey
{
public:
    /// Opens the sub-key of the root; on failure the held key (if any) stays as it was.
    void Open(const ZeString& root, const ZeString& subKey);
    /// The value's text; every value is missing here.
    ZeString GetString(const ZeString& name) const;
    bool IsOpen() const noexcept { return false; }
};

/// A shared library loaded by file name. Owns the loaded library and frees it on destruction.
/// Throws ZeException "Error loading dynamic link library \"<name>\".\n\n<system text>" when a load
/// fails and "Dynamic link library has not been loaded." when used without a library (code 0).
/// Thread: one thread at a time.
class ZeDynamicLibrary
{
public:
    ZeDynamicLibrary() = default;
    ZeDynamicLibrary(const ZeDynamicLibrary&) = delete;
    ZeDynamicLibrary& operator=(const ZeDynamicLibrary&) = delete;
    ~ZeDynamicLibrary();

    /// Frees the current library, stores the name and loads it.
    void Load(const ZeString& name);
    void EnsureLoaded() const;
    /// The exported function's address, or null when the library does not export it.
    void* GetProcAddress(const ZeString& name) const;
    /// Frees the library; nothing when none is loaded.
    void Free() noexcept;

    const ZeString& GetName() const noexcept { return m_name; }
    bool IsLoaded() const noexcept { return m_module != nullptr; }

private:
    ZeString m_name;
    void* m_module = nullptr;
};

/// Figures of the machine. None raises: fallbacks stand in when the system does not tell.
class ZeSystem
{
public:
    ZeSystem() = delete;

    /// Hardware threads; 0 when unknown.
    static uint32_t GetProcessorCount() noexcept;
    /// Bytes of physical memory; 8 GiB when unknown.
    static uint64_t GetTotalPhysicalMemory() noexcept;
    /// Bytes of available physical memory; 8 GiB when unknown.
    static uint64_t GetAvailablePhysicalMemory() noexcept;
    /// The process's resident memory in bytes; 0 when unknown.
    static uint64_t GetProcessMemoryUsage() noexcept;
    /// A 32-bit id of the volume holding the absolute path; 0xFFFFFFFF for a relative path or on
    /// failure.
    static uint32_t GetVolumeSerialNumber(ZeString path);
    /// "SSE2" 1, "SSE3" 2, "SSSE3" 3, "SSE41" 4, "SSE42" 5, "AVX" 6, "AVX2" 7, "AVX512" 8, in any
    /// case; any other name 0.
    static int32_t GetInstructionSetLevel(ZeString name);
    /// The processor's instruction-set level minus 1, at least 0 (8 for AVX-512, 7 for AVX2).
    static int32_t GetProcessorLevel() noexcept;
    /// The rich-text report of instruction-set support for this processor.
    static ZeString GetProcessorReport();
    /// The report for an instruction-set level 0 to 9.
    static ZeString FormatProcessorReport(int32_t level);
};

/// Sets the environment variable name to value for the rest of the process (UTF-8). Throws
/// ZeException "Cannot set environment variable <name>." (code 0) when the system refuses.
void SetEnvironmentText(const ZeString& name, const ZeString& value);
