// Instruction-set level detection through CPUID and XGETBV.
#include "core/system/ZeProcessorLevel.h"

#include "platform/ZeCpu.h"

#include <atomic>

namespace
{
std::atomic<int32_t> s_level{-1};
std::atomic<int8_t> s_carryChainAdds{-1};

constexpr bool AllBits(uint32_t value, uint32_t mask) noexcept
{
    return (value & mask) == mask;
}

ZeCpuidResult RealCpuid(uint32_t leaf, uint32_t subLeaf) noexcept
{
    return ZeCpu::Cpuid(leaf, subLeaf);
}

uint64_t RealXgetbv(uint32_t index) noexcept
{
    return ZeCpu::Xgetbv(index);
}
} // namespace

int32_t ze::detail::DetectInstructionSet(const ZeCpuQueries& queries) noexcept
{
    if (queries.cpuid(0, 0).eax == 0)
        return 0;
    const ZeCpuidResult leaf1 = queries.cpuid(1, 0);
    const uint32_t ecx = leaf1.ecx;
    const uint32_t edx = leaf1.edx;

    // FPU, CMOV, MMX, FXSR and SSE.
    if (!AllBits(edx, (1u << 0) | (1u << 15) | (1u << 23) | (1u << 24) | (1u << 25)))
        return 0;
    if (!AllBits(edx, 1u << 26))
        return 1;
    if (!AllBits(ecx, 1u << 0))
        return 2;
    if (!AllBits(ecx, 1u << 9))
        return 3;
    if (!AllBits(ecx, 1u << 19))
        return 4;
    if (!AllBits(ecx, (1u << 23) | (1u << 20)))
        return 5;
    // AVX needs the system to save the XMM and YMM state; XGETBV faults unless OSXSAVE is set.
    if (!AllBits(ecx, 1u << 27))
        return 6;
    const uint64_t xcr0 = queries.xgetbv(0);
    if (!AllBits(static_cast<uint32_t>(xcr0), 0x6) || !AllBits(ecx, 1u << 28))
        return 6;
    // The AVX2 copies are built for AVX2 (leaf 7 EBX bit 5) with FMA (leaf 1 ECX bit 12) and BMI2
    // (leaf 7 EBX bit 8): a processor that lacks either runs the base copies.
    const ZeCpuidResult leaf7 = queries.cpuid(7, 0);
    if (!AllBits(leaf7.ebx, (1u << 5) | (1u << 8)) || !AllBits(ecx, 1u << 12))
        return 7;
    // AVX-512 copies need the opmask and upper-ZMM state components in the processor (leaf 0xD),
    // the foundation instructions (leaf 7 EBX bit 16) with their 256-bit forms (VL, bit 31), which
    // is what the copies use, and the system saving those three state components (XCR0 bits 5 to
    // 7); otherwise the AVX2 copies run.
    const ZeCpuidResult leafD = queries.cpuid(0xD, 0);
    if (!AllBits(leafD.eax, 0x60) || !AllBits(leaf7.ebx, (1u << 16) | (1u << 31)) ||
        !AllBits(static_cast<uint32_t>(xcr0), 0xE0))
        return 8;
    return 9;
}

int32_t detectInstructionSet() noexcept
{
    const int32_t cached = s_level.load(std::memory_order_relaxed);
    if (cached >= 0)
        return cached;
    const int32_t level = ze::detail::DetectInstructionSet({&RealCpuid, &RealXgetbv});
    s_level.store(level, std::memory_order_relaxed);
    return level;
}

bool ze::detail::HasCarryChainAdds() noexcept
{
    const int8_t cached = s_carryChainAdds.load(std::memory_order_relaxed);
    if (cached >= 0)
        return cached != 0;
    const bool has = AllBits(ZeCpu::Cpuid(7, 0).ebx, 1u << 19);
    s_carryChainAdds.store(has ? 1 : 0, std::memory_order_relaxed);
    return has;
}
