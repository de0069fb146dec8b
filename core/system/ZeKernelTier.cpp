// Tier choice for the kernel dispatch and for the copies picked in place.
#include "core/system/ZeKernelTier.h"

#include "core/system/ZeProcessorLevel.h"

KernelTier ze::detail::ChooseKernelTier(int32_t (*query)() noexcept) noexcept
{
    if (query() >= 9)
        return KernelTier::AVX512;
    // The second question is answered from the level's cache.
    return query() >= 8 ? KernelTier::AVX2 : KernelTier::Base;
}

KernelTier ze::detail::BindingKernelTier() noexcept
{
    return ChooseKernelTier(&detectInstructionSet);
}

KernelTier ze::detail::BindActiveKernelTier() noexcept
{
    const KernelTier tier = BindingKernelTier();
    g_activeKernelTier.store(static_cast<int8_t>(tier), std::memory_order_relaxed);
    return tier;
}

KernelTier ze::detail::SetActiveKernelTier(KernelTier tier) noexcept
{
    const KernelTier before = ActiveKernelTier();
    const KernelTier runs = BindingKernelTier();
    g_activeKernelTier.store(static_cast<int8_t>(tier < runs ? tier : runs), std::memory_order_relaxed);
    return before;
}
