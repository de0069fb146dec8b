// Tests of the phase-warped wavetable blocks: the warp numbering, amount ramps and constants, block
// continuation, stack and pooled blocks, and the types that render nothing.
#include "synthesis/ZeShapeBlock.h"

#include "kernels/ZeOscillatorKernels.h"
#include "synthesis/ZeSignalGenerator.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
// A saw from the generator's shape tables, so that a warp shows in the values.
struct SawTable
{
    SawTable()
    {
        generator.edited.value = 13;
        generator.ApplySettings();
        generator.Update();
        owner.table = generator.GetTable();
    }
    ZeSignalGenerator generator;
    WavetableOwner owner{};
};

SawTable& Saw()
{
    static SawTable table;
    return table;
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b, size_t count)
{
    return std::memcmp(a.data(), b.data(), count * sizeof(float)) == 0;
}

const float kUntouched = std::numeric_limits<float>::quiet_NaN();
} // namespace

// Type 1 squeezes the first half of the wave into 0 ... c with c = 0.98 x amount + 0.01.
TEST(ZeShapeBlockTest, PulseWidthWarpOfAConstantAmount)
{
    const WavetableOwner& table = Saw().owner;
    const int32_t n = 256;
    std::vector<float> out(n);
    const double next = RenderShapeBlock(&table, 1, out.data(), 0.0, 1.0 / n, 0.25, 0.0, n, false);
    EXPECT_NEAR(next, 1.0, 1e-6);
    const double c = 0.98 * 0.25 + 0.01;
    for (int32_t i = 0; i < n; ++i)
    {
        const double p = static_cast<double>(i) / n;
        const double warped = p <= c ? p * 0.5 / c : (p - c) * 0.5 / (1 - c) + 0.5;
        EXPECT_NEAR(out[i], Saw().generator.GetValue(warped), 2e-3) << i;
    }
}

// A ramp of amounts is clamped sample by sample into 0 ... 1; the result is the kernel's on those
// amounts and the phases of the phase kernel.
TEST(ZeShapeBlockTest, AmountRampsAreClampedPerSample)
{
    const WavetableOwner& table = Saw().owner;
    const int32_t n = 2000;
    for (const bool cubic : {false, true})
    {
        std::vector<float> out(n), expected(n), phases(n), params(n);
        const double next = RenderShapeBlock(&table, 11, out.data(), 0.1, 0.003, -0.5, 0.001, n, cubic);
        EXPECT_EQ(next, generatePhase(phases.data(), 0.1, 0.003, n));
        double v = -0.5;
        for (int32_t i = 0; i < n; ++i, v += 0.001)
            params[i] = std::fmin(std::fmax(static_cast<float>(v), 0.0f), 1.0f);
        EXPECT_EQ(params[0], 0.0f);
        EXPECT_EQ(params[n - 1], 1.0f);
        renderShapeBend(&table, expected.data(), phases.data(), params.data(), 0, n, cubic ? 1 : 0);
        EXPECT_TRUE(SameBits(out, expected, n)) << cubic;
    }
}

// Warp types 1 to 29 are the shaped kernels in their order; 0 reads the table plainly and ignores the
// amount; outside 0 to 29 nothing is written.
TEST(ZeShapeBlockTest, WarpTypesAndTheirKernels)
{
    const WavetableOwner& table = Saw().owner;
    const int32_t n = 64;
    std::vector<float> phases(n), out(n), expected(n);
    generatePhase(phases.data(), 0.3, 0.011, n);
    const float amount = 0.4f;
    struct Case
    {
        int32_t type;
        const ZeKernel<void(const WavetableOwner*, float*, const float*, const float*, int32_t, int32_t, uint8_t)>&
            kernel;
    };
    const Case cases[] = {{1, renderShapePwm},       {4, renderShapeSync},      {12, renderShapePhase},
                          {20, renderShapeMaximize}, {26, renderShapeRecurse1}, {29, renderShapeRecurseSynced2}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(ApplyShapeKernel(&table, c.type, out.data(), phases.data(), &amount, 30, n, true));
        c.kernel(&table, expected.data(), phases.data(), &amount, 30, n, 1);
        EXPECT_TRUE(SameBits(out, expected, n)) << c.type;
    }

    // Type 0: the amount makes no difference, constant or ramped.
    std::vector<float> plain(n), ramped(n);
    const double a = RenderShapeBlock(&table, 0, plain.data(), 0.3, 0.011, 0.0, 0.0, n, false);
    const double b = RenderShapeBlock(&table, 0, ramped.data(), 0.3, 0.011, 0.9, 0.01, n, false);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(SameBits(plain, ramped, n));
    readWavetableLinear(&table, expected.data(), phases.data(), n);
    for (int32_t i = 0; i < n; ++i)
        EXPECT_NEAR(plain[i], expected[i], 1e-6) << i;

    // Types outside 0 ... 29 write nothing; the block still answers the phase after it.
    for (const int32_t type : {-1, 30, 1000})
    {
        std::vector<float> untouched(n, kUntouched);
        EXPECT_FALSE(ApplyShapeKernel(&table, type, untouched.data(), phases.data(), &amount, 30, n, false));
        const double next = RenderShapeBlock(&table, type, untouched.data(), 0.3, 0.011, 0.5, 0, n, false);
        EXPECT_NEAR(next, std::fmod(0.3 + 0.011 * n, 1.0), 1e-6) << type;
        for (const float v : untouched)
            ASSERT_TRUE(std::isnan(v)) << type;
    }
}

// A block of 1025 samples (pooled buffers) starts as the block of 1024 (stack buffers) does, and a
// block continued from the returned phase matches one long block.
TEST(ZeShapeBlockTest, StackAndPooledBlocksAgreeAndContinue)
{
    const WavetableOwner& table = Saw().owner;
    for (const double increment : {0.0, 1e-4})
    {
        std::vector<float> a(1024), b(1025);
        RenderShapeBlock(&table, 7, a.data(), 0.2, 0.0007, 0.3, increment, 1024, false);
        RenderShapeBlock(&table, 7, b.data(), 0.2, 0.0007, 0.3, increment, 1025, false);
        EXPECT_TRUE(SameBits(a, b, 1024)) << increment;
    }
    // The next block starts at the phase of the sample after the first (within the float form of the
    // returned phase), so the two halves match one long block closely.
    std::vector<float> whole(3000), parts(3000), phases(3000);
    RenderShapeBlock(&table, 3, whole.data(), 0.0, 1.0 / 1000, 0.6, 0, 3000, true);
    const double next = RenderShapeBlock(&table, 3, parts.data(), 0.0, 1.0 / 1000, 0.6, 0, 1500, true);
    generatePhase(phases.data(), 0.0, 1.0 / 1000, 3000);
    EXPECT_NEAR(next, phases[1500], 1e-6);
    RenderShapeBlock(&table, 3, parts.data() + 1500, next, 1.0 / 1000, 0.6, 0, 1500, true);
    for (int32_t i = 0; i < 3000; ++i)
        EXPECT_NEAR(whole[i], parts[i], 2e-3) << i;
    // Nothing at all for an empty block.
    std::vector<float> none(1, kUntouched);
    EXPECT_NEAR(RenderShapeBlock(&table, 5, none.data(), 0.25, 0.1, 0.5, 0.1, 0, false), 0.25, 1e-6);
    EXPECT_TRUE(std::isnan(none[0]));
}
