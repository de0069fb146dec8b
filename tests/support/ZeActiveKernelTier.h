// Test hook for the copies picked in place (ze::detail::ActiveKernelTier): runs code at each tier.
#pragma once

#include "core/system/ZeKernelTier.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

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

/// Calls make() with ActiveKernelTier answering each tier this processor runs and expects each
/// result (a vector of plain values) to hold the bytes of the Base tier's result: a copy picked in
/// place pinned to the plain one.
template <class Make> void ZeExpectSameBytesAtEveryTier(Make make)
{
    using Result = decltype(make());
    std::vector<Result> results;
    ZeForEachActiveTier([&](KernelTier) { results.push_back(make()); });
    ASSERT_FALSE(results.empty());
    for (const Result& result : results)
    {
        ASSERT_EQ(result.size(), results[0].size());
        EXPECT_EQ(std::memcmp(result.data(), results[0].data(), result.size() * sizeof(result[0])), 0);
    }
}
