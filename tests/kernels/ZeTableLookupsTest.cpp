// Tests of the table lookup loops: hand-computed cases and tier agreement.
#include "kernels/ZeTableLookups.h"

#include "tests/support/ZeKernelTiers.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace
{
/// A wavetable with its guard entries: one before entry 0, two after entry 8191.
struct TableLookupsWavetable
{
    // The length is 1 + 8192 + 2 floats. The constructor body overwrites the zeros this
    // initializer leaves.
    std::vector<float> block = std::vector<float>(8195);
    explicit TableLookupsWavetable(std::mt19937& r)
    {
        std::uniform_real_distribution<float> any(-1, 1);
        for (int32_t i = 0; i < 8192; ++i)
            block[i + 1] = any(r);
        // The guards are copied after the loop because they repeat entries it has drawn: index -1
        // gets entry 8191, index 8192 gets entry 0 and index 8193 gets entry 1. A cubic lookup
        // between entry 8191 and the wrap needs 8190, 8191, 8192 and 8193, so both guards at the
        // end are in use there.
        block[0] = block[8192];
        block[8193] = block[1];
        block[8194] = block[2];
    }
    // The pointer is moved past the leading guard, so index -1 is still inside the block.
    const float* Entries() const { return block.data() + 1; }
    // The mask wraps instead of using the guards, which makes the expected values independent of
    // them: 8192 gives 0 and -1 gives 8191.
    float At(int32_t i) const { return Entries()[i & 8191]; }
};

// The cubic passes through p1 at t = 0 and p2 at t = 1, with p0 and p3 shaping the slopes at those
// ends.
double CatmullRom(float p0, float p1, float p2, float p3, double t)
{
    return p1 + 0.5 * (p2 - p0) * t + (p0 - 2.5 * p1 + 2.0 * p2 - 0.5 * p3) * t * t +
           (1.5 * (p1 - p2) + 0.5 * (p3 - p0)) * t * t * t;
}
} // namespace

TEST(ZeTableLookupsTest, WavetablePhasesOnEveryPath)
{
    std::mt19937 r(5);
    const TableLookupsWavetable w(r);
    const float below1 = std::nextafter(1.0f, 0.0f);
    const float phases[] = {0.0f, 0.5f, below1, 1.25f, 0.25f, 0.3f, 0.123456f, 0.99f};
    for (int32_t n : {1, 3, 4, 7, 8, 9, 12, 13})
    {
        SCOPED_TRACE(n);
        std::vector<float> phase(n), lin(n), cub(n);
        std::vector<double> linD(n), cubD(n);
        // The starting place in the list moves with n, so one phase meets different block
        // positions: 0.0 is element 4 when n is 12, but elements 3 and 11 when n is 13.
        for (int32_t i = 0; i < n; ++i)
            phase[i] = phases[(i + n) % 8];
        wavetableLookupLinear(w.Entries(), lin.data(), phase.data(), n);
        wavetableLookupCubic(w.Entries(), cub.data(), phase.data(), n);
        wavetableLookupLinearToDouble(w.Entries(), linD.data(), phase.data(), n);
        wavetableLookupCubicToDouble(w.Entries(), cubD.data(), phase.data(), n);
        for (int32_t i = 0; i < n; ++i)
        {
            SCOPED_TRACE(i);
            // Scaling by a power of two is exact, so k and t carry no rounding of their own. The
            // phase just below 1 becomes about 8191.9995: k is 8191 and its upper neighbour wraps
            // to entry 0.
            const float x = phase[i] * 8192;
            const int32_t k = static_cast<int32_t>(x);
            const float t = x - k;
            // The linear result is the same bits whichever path the element takes.
            EXPECT_EQ(lin[i], std::fma(w.At(k + 1) - w.At(k), t, w.At(k)));
            EXPECT_EQ(linD[i], static_cast<double>(lin[i]));
            // The reference works mainly in double, so the cubic is held to a tolerance, unlike
            // the linear result above.
            EXPECT_NEAR(cub[i], CatmullRom(w.At(k - 1), w.At(k), w.At(k + 1), w.At(k + 2), t), 1e-5);
            EXPECT_EQ(cubD[i], static_cast<double>(cub[i]));
            if (phase[i] == 0.0f)
            {
                EXPECT_EQ(cub[i], w.At(0));
            }
            if (phase[i] == 0.5f)
            {
                EXPECT_EQ(lin[i], w.At(4096));
                EXPECT_EQ(cub[i], w.At(4096));
            }
            // 1.25 x 8192 = 10240, which is 2048 after one wrap.
            if (phase[i] == 1.25f)
            {
                EXPECT_EQ(lin[i], w.At(2048));
            }
        }
        // In place gives the same values.
        std::vector<float> inPlace = phase;
        wavetableLookupCubic(w.Entries(), inPlace.data(), inPlace.data(), n);
        EXPECT_EQ(inPlace, cub);
    }
}

TEST(ZeTableLookupsTest, SmallTablesWrap)
{
    // There are no guard entries here, so the lookup itself has to wrap each neighbour index into
    // 0..1.
    const float entries[2] = {10, 20};
    const KernelLookupTable table{2, entries};
    const std::vector<float> phase{0, 0.25f, 0.5f, 0.75f, 1.0f, 1.25f, 0.75f, 0.25f, 0.75f};
    std::vector<float> out(9);
    tableLookupLinear(&table, out.data(), phase.data(), 9);
    // Phase 0.75 is position 1.5: halfway from entry 1 (20) to entry 2, which wraps to entry 0
    // (10), hence 15.
    EXPECT_EQ(out, (std::vector<float>{10, 15, 20, 15, 10, 15, 15, 15, 15}));
    std::vector<double> outD(9);
    tableLookupLinearToDouble(&table, outD.data(), phase.data(), 9);
    EXPECT_EQ(outD[3], 15.0);
    // Cubic at the two entries themselves, and halfway: p0 = p2, p1 = p3.
    tableLookupCubic(&table, out.data(), phase.data(), 9);
    EXPECT_EQ(out[0], 10.0f);
    EXPECT_EQ(out[2], 20.0f);
    // With p0 = 10, p1 = 20, p2 = 10, p3 = 20 and t = 0.5 the cubic is 20 - 30 x 0.25 + 20 x 0.125
    // = 15.
    EXPECT_EQ(out[8], 15.0f);
    tableLookupCubicToDouble(&table, outD.data(), phase.data(), 9);
    EXPECT_EQ(outD[8], 15.0);

    // Counts of 0 and below must write nothing, so the fill value has to survive both calls.
    std::vector<float> untouched(3, -1.0f);
    tableLookupCubic(&table, untouched.data(), phase.data(), 0);
    wavetableLookupLinear(entries, untouched.data(), phase.data(), -4);
    EXPECT_EQ(untouched, std::vector<float>(3, -1.0f));
}

namespace
{
template <class Out, class Call> ZeKernelBytes LookupRun(std::mt19937& r, int32_t n, Call call)
{
    std::vector<float> phase = ZeKernelBuffer<float>(r, n);
    // Mostly the phases callers pass, some awkward ones left in.
    std::uniform_real_distribution<float> cycle(0, 3);
    for (size_t i = 0; i < phase.size(); ++i)
        if (i % 4 != 3)
            phase[i] = cycle(r);
    std::vector<Out> out = ZeKernelBuffer<Out>(r, n);
    call(out.data(), phase.data(), n);
    ZeKernelBytes bytes;
    bytes.Add(out);
    // The in-place run needs output elements of the phase's own type; a double result would
    // neither fit nor convert to the pointer type. The check is made at compile time so that the
    // double version never compiles that call.
    if constexpr (std::is_same_v<Out, float>)
    {
        // This comes after the separate run because it destroys the phases.
        call(phase.data(), phase.data(), n);
        bytes.Add(phase);
    }
    return bytes;
}
} // namespace

TEST(ZeTableLookupsTest, EveryTierComputesTheSameBits)
{
    std::mt19937 seed(9);
    const TableLookupsWavetable w(seed);
    // The table borrows the first 64 wavetable entries. Its wrap point is 64, where no guard
    // copies stand.
    const KernelLookupTable table{64, w.Entries()};
    // The second argument carries just a type, float or double, from which LookupRun picks its
    // output buffer; its value is not read.
    const auto wave = [&](const auto& kernel, auto out)
    {
        using Out = decltype(out);
        ZeExpectSameOnEveryTier(
            kernel, [&](auto e, std::mt19937& r, int32_t n)
            { return LookupRun<Out>(r, n, [&](Out* o, const float* p, int32_t c) { e(w.Entries(), o, p, c); }); });
    };
    const auto tab = [&](const auto& kernel, auto out)
    {
        using Out = decltype(out);
        ZeExpectSameOnEveryTier(
            kernel, [&](auto e, std::mt19937& r, int32_t n)
            { return LookupRun<Out>(r, n, [&](Out* o, const float* p, int32_t c) { e(&table, o, p, c); }); });
    };
    wave(wavetableLookupLinear, float{});
    wave(wavetableLookupLinearToDouble, double{});
    wave(wavetableLookupCubic, float{});
    wave(wavetableLookupCubicToDouble, double{});
    tab(tableLookupLinear, float{});
    tab(tableLookupLinearToDouble, double{});
    tab(tableLookupCubic, float{});
    tab(tableLookupCubicToDouble, double{});
}

TEST(ZeTableLookupsTest, PhasesBeyondTheIntRangeWrapWithoutOverflow)
{
    // 1e9 x 8192 truncates to INT32_MIN on every path: the neighbours below and above wrap into the
    // table like any index (index 0's neighbour below is the last entry), in every tier.
    std::mt19937 r(7);
    const TableLookupsWavetable w(r);
    for (int32_t n : {1, 5, 12})
    {
        SCOPED_TRACE(n);
        // The scaled position is 8.192e12, far above the int32_t limit of about 2.1e9.
        const std::vector<float> phase(n, 1e9f);
        std::vector<float> lin(n), cub(n);
        std::vector<double> cubD(n);
        wavetableLookupLinear(w.Entries(), lin.data(), phase.data(), n);
        wavetableLookupCubic(w.Entries(), cub.data(), phase.data(), n);
        wavetableLookupCubicToDouble(w.Entries(), cubD.data(), phase.data(), n);
        for (int32_t i = 0; i < n; ++i)
        {
            EXPECT_TRUE(std::isfinite(lin[i]));
            EXPECT_TRUE(std::isfinite(cub[i]));
            EXPECT_TRUE(std::isfinite(cubD[i]));
        }
    }
}
