// The kernel tiers and the one this processor runs: what the kernel dispatch binds, and the one
// choice that code picking its processor-specific copy in place asks.
#pragma once

#include <atomic>
#include <cstdint>

/// The tiers of every vector kernel, in rising order of the processor level that binds them:
/// `Base` for levels 0 to 7, `AVX2` for level 8, `AVX512` for level 9. `Base` runs on any x86-64
/// processor; `AVX2` is built for AVX2, FMA and BMI2 with vectors of at most 256 bits. The `AVX512`
/// tier is the AVX2 copy unless a family has one of its own (ZE_KERNEL_OWN_AVX512), built also for
/// AVX-512F and VL, still with vectors of at most 256 bits (32 registers, masks, two-source permutes).
/// All compute the same bits, so which one is bound never shows in a result.
enum class KernelTier : uint8_t
{
    Base,
    AVX2,
    AVX512,
};

namespace ze::detail
{
/// The tier a processor level binds: asks `query` once, and a second time below level 9.
KernelTier ChooseKernelTier(int32_t (*query)() noexcept) noexcept;

/// The tier for this processor (through detectInstructionSet).
KernelTier BindingKernelTier() noexcept;

/// ActiveKernelTier's answer once bound (a KernelTier), -1 before. Only ActiveKernelTier and the
/// functions below touch it.
inline constinit std::atomic<int8_t> g_activeKernelTier{-1};

/// Binds ActiveKernelTier to BindingKernelTier() and returns it.
KernelTier BindActiveKernelTier() noexcept;

/// The tier of the copies a library picks in place rather than through a ZeKernel: where the
/// copy must stay inlined in a hot loop, sits below kernels/ (the core), or calls into the object
/// model (whose inline functions must not be compiled for the tier in a source of their own). It is
/// BindingKernelTier() unless a test has lowered it. Callers read it once per pass (a load, a write,
/// a block of host values, a modular power), never per byte, and pick their copy by it. Any thread;
/// a relaxed load after the first call.
[[gnu::always_inline]] inline KernelTier ActiveKernelTier() noexcept
{
    const int8_t tier = g_activeKernelTier.load(std::memory_order_relaxed);
    return tier >= 0 ? static_cast<KernelTier>(tier) : BindActiveKernelTier();
}

/// For tests that run every copy: makes ActiveKernelTier answer `tier`, or this processor's tier
/// where that is lower (a copy the processor cannot run is never chosen); returns what it answered
/// before. Not for product code, and not while another thread runs a pass that asks.
KernelTier SetActiveKernelTier(KernelTier tier) noexcept;
} // namespace ze::detail
