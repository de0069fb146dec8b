// Raw processor queries: CPUID and XGETBV.
#pragma once

#include <cstdint>

/// The four registers a CPUID leaf answers.
struct ZeCpuidResult
{
    uint32_t eax = 0;
    uint32_t ebx = 0;
    uint32_t ecx = 0;
    uint32_t edx = 0;
};

/// Direct access to the processor's identification instructions. Any thread.
class ZeCpu
{
public:
    /// CPUID with EAX = leaf and ECX = subLeaf.
    static ZeCpuidResult Cpuid(uint32_t leaf, uint32_t subLeaf) noexcept;

    /// XGETBV with ECX = index; only valid once CPUID leaf 1 reports OSXSAVE.
    static uint64_t Xgetbv(uint32_t index) noexcept;
};
