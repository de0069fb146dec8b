// Tests of the kernel dispatch: tier choice by level, lazy binding per kernel, arguments, races.
#include "kernels/ZeKernelDispatch.h"

#include "core/system/ZeProcessorLevel.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

// Kernels of the tests' own, with three entries each, whose tier entries tell which one ran.
ZE_KERNEL_OWN_AVX512(double, probeKernel,
                     (int32_t tag, bool flag, int16_t half, float f, double d, int64_t wide, const int32_t* p));
// This test file reads this kernel's current entry but makes no call to it, so any change seen in
// its binding must have come from a call to another kernel.
ZE_KERNEL_OWN_AVX512(float, idleKernel, (float x));
// The race test needs a kernel of its own, because a binding stays in place for the rest of the
// process and only a kernel not yet called can be raced to its first call.
ZE_KERNEL_OWN_AVX512(float, raceKernel, (float x));
// A kernel declared the usual way: two copies, the AVX2 one bound at level 9 too.
ZE_KERNEL(float, sharedKernel, (float x));

namespace
{
double ProbeBody(int base, int32_t tag, bool flag, int16_t half, float f, double d, int64_t wide,
                 const int32_t* p) noexcept
{
    // The arguments are scaled to different magnitudes so that a lost or swapped one shifts the
    // sum visibly. The test's values keep the total below 2^53 with quarters as the smallest
    // fraction, so a double holds it exactly.
    return base * 1e12 + tag * 1e9 + (flag ? 1e8 : 0) + half * 1e4 + f + d + static_cast<double>(wide) + *p;
}
} // namespace

double ze::tier::Base::probeKernel(int32_t t, bool fl, int16_t h, float f, double d, int64_t w,
                                   const int32_t* p) noexcept
{
    return ProbeBody(1, t, fl, h, f, d, w, p);
}
double ze::tier::AVX2::probeKernel(int32_t t, bool fl, int16_t h, float f, double d, int64_t w,
                                   const int32_t* p) noexcept
{
    return ProbeBody(2, t, fl, h, f, d, w, p);
}
double ze::tier::AVX512::probeKernel(int32_t t, bool fl, int16_t h, float f, double d, int64_t w,
                                     const int32_t* p) noexcept
{
    return ProbeBody(3, t, fl, h, f, d, w, p);
}
float ze::tier::Base::idleKernel(float x) noexcept
{
    return x;
}
float ze::tier::AVX2::idleKernel(float x) noexcept
{
    return x;
}
float ze::tier::AVX512::idleKernel(float x) noexcept
{
    return x;
}
float ze::tier::Base::raceKernel(float x) noexcept
{
    // All three raceKernel entries compute the same value, so the race test can check results
    // without knowing which tier was bound.
    return x * 2;
}
float ze::tier::AVX2::raceKernel(float x) noexcept
{
    return x * 2;
}
float ze::tier::AVX512::raceKernel(float x) noexcept
{
    return x * 2;
}
float ze::tier::Base::sharedKernel(float x) noexcept
{
    return x + 1;
}
float ze::tier::AVX2::sharedKernel(float x) noexcept
{
    // Adds 2 where the Base copy adds 1, so the result tells which copy ran: 1.0f gives 3 here and
    // 2 there.
    return x + 2;
}

namespace
{
// Namespace-level state, because FakeLevel takes no arguments and is passed as a plain function.
int32_t g_fakeLevel = 0;
int32_t g_queries = 0;

int32_t FakeLevel() noexcept
{
    ++g_queries;
    return g_fakeLevel;
}
} // namespace

TEST(ZeKernelDispatchTest, LevelChoosesTierAndIsAskedOnceOnlyAtNine)
{
    struct Case
    {
        int32_t level;
        KernelTier tier;
        int32_t queries;
    };
    const Case cases[] = {
        {0, KernelTier::Base, 2}, {1, KernelTier::Base, 2}, {5, KernelTier::Base, 2},
        {7, KernelTier::Base, 2}, {8, KernelTier::AVX2, 2}, {9, KernelTier::AVX512, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        g_fakeLevel = c.level;
        // FakeLevel keeps counting across cases, so the count must restart before each choice.
        g_queries = 0;
        EXPECT_EQ(ze::detail::ChooseKernelTier(&FakeLevel), c.tier);
        EXPECT_EQ(g_queries, c.queries);
    }
}

TEST(ZeKernelDispatchTest, FirstCallBindsThisKernelOnlyAndReturnsWhatLaterCallsReturn)
{
    const KernelTier tier = ze::detail::ChooseKernelTier(&detectInstructionSet);
    // Holds only while nothing in this process has called either kernel yet, since the first call
    // replaces the binding entry.
    EXPECT_EQ(probeKernel.Current(), probeKernel.BindingEntry());
    EXPECT_EQ(idleKernel.Current(), idleKernel.BindingEntry());

    // A value read before binding, called later, still runs the kernel (and binds again).
    const auto stale = probeKernel.Current();
    const int32_t seven = 7;
    const double first = probeKernel(5, true, -3, 0.5f, 0.25, int64_t(1) << 40, &seven);
    EXPECT_EQ(probeKernel.Current(), probeKernel.TierEntry(tier));
    EXPECT_EQ(idleKernel.Current(), idleKernel.BindingEntry());

    // Every argument arrives unchanged, the byte flag, the 16-bit value and those past the fourth.
    const double expected =
        (static_cast<int>(tier) + 1) * 1e12 + 5e9 + 1e8 - 3e4 + 0.5 + 0.25 + static_cast<double>(int64_t(1) << 40) + 7;
    // Exact equality is sound here. On the AVX2 tier, for example, the sum is 3104611597783.75,
    // which a double represents without rounding. The expected value also relies on the tier
    // enumerators being numbered 0, 1, 2 in the order Base, AVX2, AVX512.
    EXPECT_EQ(first, expected);
    EXPECT_EQ(probeKernel(5, true, -3, 0.5f, 0.25, int64_t(1) << 40, &seven), first);
    EXPECT_EQ(stale(5, true, -3, 0.5f, 0.25, int64_t(1) << 40, &seven), first);
    EXPECT_EQ(probeKernel.Current(), probeKernel.TierEntry(tier));
}

TEST(ZeKernelDispatchTest, ThreadsRacingTheFirstCallAllGetTheResult)
{
    // An assertion that stops the test: with the kernel already bound there would be no first call
    // left to race.
    ASSERT_EQ(raceKernel.Current(), raceKernel.BindingEntry());
    // Sized before any thread starts and never resized, so each thread writes its own element
    // without a lock, and the joins make the values visible to the checks below.
    std::vector<float> results(8, 0.0f);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&results, t] { results[t] = raceKernel(static_cast<float>(t) + 0.5f); });
    for (std::thread& thread : threads)
        thread.join();
    for (size_t t = 0; t < results.size(); ++t)
        EXPECT_EQ(results[t], 2.0f * (static_cast<float>(t) + 0.5f));
    // Whichever thread stored last, the entry left behind must be the one for this machine's tier.
    EXPECT_EQ(raceKernel.Current(), raceKernel.TierEntry(ze::detail::ChooseKernelTier(&detectInstructionSet)));
}

TEST(ZeKernelDispatchTest, UsualKernelBindsItsAVX2CopyAtTheAVX512Level)
{
    EXPECT_EQ(sharedKernel.TierEntry(KernelTier::AVX512), sharedKernel.TierEntry(KernelTier::AVX2));
    // Without this, the equality above would also pass if every tier shared a single entry.
    EXPECT_NE(sharedKernel.TierEntry(KernelTier::Base), sharedKernel.TierEntry(KernelTier::AVX2));
    EXPECT_EQ(sharedKernel.TierEntry(KernelTier::AVX512)(1.0f), 3.0f);
}
