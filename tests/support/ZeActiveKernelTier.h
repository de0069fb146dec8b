// Test hook for the copies picked in place (ze::detail::ActiveKernelTier): runs code at each tier.
#pragma once

#include "core/ZeKernelTier.h"

#include <gtest/gtest.h>

/// Lowers ze::detail::ActiveKernelTier to a tier while it lives (to this processor's own where that
/// is lower), then puts back what it answered before.
class ZeScopedKernelTier
{
public:
    explicit ZeScopedKernelTier(KernelTier tier) noexcept
        : m_before(ze::detail::SetActiveKernelTier(tier))
    {
    }
    ~ZeScopedKernelTier() { ze::detail::SetActiveKernelTier(m_before); }
    ZeScopedKernelTier(const ZeScopedKernelTier&) = delete;
    ZeScopedKernelTier& operator=(const ZeScopedKernelTier&) = delete;

private:
    KernelTier m_before;
};

/// Calls body(tier) with ActiveKernelTier answering each tier this processor runs, Base first, each
/// under a trace that names the tier.
template <class Body> void ZeForEachActiveTier(Body body)
{
    for (const KernelTier tier : {KernelTier::Base, KernelTier::AVX2, KernelTier::AVX512})
    {
        const ZeScopedKernelTier scoped(tier);
        if (ze::detail::ActiveKernelTier() != tier)
            continue;
        SCOPED_TRACE(testing::Message() << "active tier " << static_cast<int>(tier));
        body(tier);
    }
}
