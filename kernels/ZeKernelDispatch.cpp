// Tier choice for the binding entries of the kernel dispatch.
#include "kernels/ZeKernelDispatch.h"

#include "core/ZeProcessorLevel.h"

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
