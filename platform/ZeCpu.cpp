// CPUID and XGETBV through the compiler's intrinsics.
#include "platform/ZeCpu.h"

#include <cpuid.h>

ZeCpuidResult ZeCpu::Cpuid(uint32_t leaf, uint32_t subLeaf) noexcept
{
    ZeCpuidResult r;
    __cpuid_count(leaf, subLeaf, r.eax, r.ebx, r.ecx, r.edx);
    return r;
}

uint64_t ZeCpu::Xgetbv(uint32_t index) noexcept
{
    uint32_t eax = 0;
    uint32_t edx = 0;
    // Encoded directly so that no -mxsave flag is needed for the whole file.
    __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(eax), "=d"(edx) : "c"(index));
    return (static_cast<uint64_t>(edx) << 32) | eax;
}
