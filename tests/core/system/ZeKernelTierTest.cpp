// Tests of the tier choice for copies picked in place: bound to the processor's tier, lowered by
// a test and put back, never raised above what the processor runs.
#include "core/system/ZeKernelTier.h"

#include "tests/support/ZeActiveKernelTier.h"

#include <gtest/gtest.h>

TEST(ZeKernelTierTest, ActiveTierIsTheBindingTierUntilATestLowersIt)
{
    const KernelTier runs = ze::detail::BindingKernelTier();
    EXPECT_EQ(ze::detail::ActiveKernelTier(), runs);
    for (const KernelTier tier : {KernelTier::Base, KernelTier::AVX2, KernelTier::AVX512})
    {
        SCOPED_TRACE(static_cast<int>(tier));
        {
            const ZeScopedKernelTier scoped(tier);
            // Raised no higher than the processor runs.
            EXPECT_EQ(ze::detail::ActiveKernelTier(), tier < runs ? tier : runs);
        }
        EXPECT_EQ(ze::detail::ActiveKernelTier(), runs);
    }
    // SetActiveKernelTier answers what was active before it.
    EXPECT_EQ(ze::detail::SetActiveKernelTier(KernelTier::Base), runs);
    EXPECT_EQ(ze::detail::SetActiveKernelTier(runs), KernelTier::Base);
    EXPECT_EQ(ze::detail::ActiveKernelTier(), runs);
}

TEST(ZeKernelTierTest, EachActiveTierIsVisitedOnceBaseFirst)
{
    std::vector<KernelTier> seen;
    ZeForEachActiveTier(
        [&](KernelTier tier)
        {
            seen.push_back(tier);
            EXPECT_EQ(ze::detail::ActiveKernelTier(), tier);
        });
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), KernelTier::Base);
    EXPECT_EQ(seen.back(), ze::detail::BindingKernelTier());
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_LT(seen[i - 1], seen[i]);
    EXPECT_EQ(ze::detail::ActiveKernelTier(), ze::detail::BindingKernelTier());
}
