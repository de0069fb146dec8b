// Tests of the biquad section, saturating section, pair and cascade kernels: responses against a
// double-precision reference of the same recurrences, state round trips, limits and tier agreement.
#include "kernels/ZeBiquadKernels.h"

#include "core/module/ZeModule.h"
#include "tests/support/ZeKernelTiers.h"
#include "tests/support/ZeLockHeldElsewhere.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace
{
// One section in the argument order of SetCoefficients, which alternates feedback (c) and
// feed-forward (b) terms. The section computes y = b0*x + b1*x1 + b2*x2 + c1*y1 + c2*y2, so the
// feedback terms are added, not subtracted. The designs below fill this struct by position, so
// reordering the fields would silently swap coefficients.
struct Coefficients
{
    double b0, c1, b1, c2, b2;
};

/// Cookbook low-pass and peaking designs, with the feedback signs folded in.
Coefficients LowPass(double frequency, double q, double rate = 48000.0)
{
    // Dividing by n = 1 + alpha makes the factor of the current output 1. The gain for a constant
    // input is then (b0 + b1 + b2) / (1 - c1 - c2) = (2 - 2c) / (2 - 2c) = 1, so step responses
    // settle at 1 for any frequency and q.
    const double w = 2.0 * M_PI * frequency / rate, alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    const double n = 1.0 + alpha;
    return {(1.0 - c) / 2.0 / n, 2.0 * c / n, (1.0 - c) / n, -(1.0 - alpha) / n, (1.0 - c) / 2.0 / n};
}
// A is the square root of the peak gain, since the gain at the centre frequency is A * A. For 12
// dB, A is about 1.995 and the peak about 3.98. For a constant input the numerator and denominator
// sums are both 2 - 2c, so the gain there is 1.
Coefficients Peak(double frequency, double q, double gainDb, double rate = 48000.0)
{
    const double A = std::pow(10.0, gainDb / 40.0), w = 2.0 * M_PI * frequency / rate;
    const double alpha = std::sin(w) / (2.0 * q), c = std::cos(w), n = 1.0 + alpha / A;
    return {(1.0 + alpha * A) / n, 2.0 * c / n, -2.0 * c / n, -(1.0 - alpha / A) / n, (1.0 - alpha * A) / n};
}

void Set(ZeBiquad& s, const Coefficients& c)
{
    s.SetCoefficients(c.b0, c.c1, c.b1, c.c2, c.b2);
}

// Clamps to [-limit, limit]. The test is written as !(s < limit) because a NaN fails every
// comparison: it takes the first branch and comes out as +limit. Writing it as s > limit would let
// the NaN through.
double Limit(double s, double limit)
{
    if (!(s < limit))
        s = limit;
    return s < -limit ? -limit : s;
}

/// The section recurrence in plain double arithmetic, one sample at a time.
std::vector<double> Reference(const Coefficients& c, const std::vector<double>& x, ZeBiquadSectionState& h,
                              double limit = 100000.0)
{
    // The caller owns the history h, which is updated in place. That lets a test compare the final
    // history with the kernel's state, or continue a signal from it.
    std::vector<double> y(x.size());
    for (size_t i = 0; i < x.size(); ++i)
    {
        // The limited value is what goes into the history, so a clamped output also feeds back
        // clamped. Limiting only the returned samples would give a different recursion.
        y[i] = Limit(c.b0 * x[i] + c.b1 * h.x1 + c.b2 * h.x2 + c.c1 * h.y1 + c.c2 * h.y2, limit);
        // The state is ordered y1, x1, y2, x2. The braces build the new state from the old h
        // before it is assigned, so the previous y1 and x1 move to y2 and x2 without a temporary.
        h = {y[i], x[i], h.y1, h.x1};
    }
    return y;
}

// n must be at least 1, because the first sample is written unconditionally.
std::vector<double> Impulse(size_t n)
{
    std::vector<double> x(n, 0.0);
    x[0] = 1.0;
    return x;
}
std::vector<double> Step(size_t n)
{
    return std::vector<double>(n, 1.0);
}

// Converts element by element, so double to float rounds each sample once. The tests use it to
// feed float kernels and to bring their output back to double for ExpectNear.
template <class T, class U> std::vector<T> As(const std::vector<U>& v)
{
    return std::vector<T>(v.begin(), v.end());
}

// The tolerance is absolute for expected values up to 1 in size and relative above that: with
// 1e-9, an expected 500 may be off by 5e-7. The ASSERT macros return from this helper only, so the
// calling test continues after a mismatch.
void ExpectNear(const std::vector<double>& expected, const std::vector<double>& actual, double tolerance)
{
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_NEAR(expected[i], actual[i], tolerance * std::max(1.0, std::fabs(expected[i]))) << "sample " << i;
}
} // namespace

// Runs the double and the float kernel from a zero history and compares both the output and the
// final state with Reference. The lanes work in groups of four, so a count of 11 filters 8 samples
// in lanes and the last 3 one by one.
TEST(ZeBiquadKernelsTest, ImpulseAndStepResponsesFollowTheRecurrence)
{
    // Every count exercises a different split of lane groups, chunks and single samples.
    for (const Coefficients& c : {LowPass(1000.0, 0.707), LowPass(40.0, 4.0), Peak(3000.0, 2.0, 12.0)})
        for (int32_t count : {1, 3, 7, 8, 11, 300, 1037})
            for (const auto& input : {Impulse(count), Step(count)})
            {
                SCOPED_TRACE(count);
                ZeBiquadSectionState ref{};
                const std::vector<double> expected = Reference(c, input, ref);

                ZeBiquad section;
                Set(section, c);
                ZeBiquadSectionState state{};
                std::vector<double> out(count);
                filterBiquadDouble(&section, &state, input.data(), out.data(), count);
                // The lane path rounds differently; poles close to the unit circle (40 Hz) amplify
                // each rounding by some thousands, so the bound is 1e-9 relative.
                ExpectNear(expected, out, 1e-9);
                EXPECT_NEAR(state.y1, ref.y1, 1e-9);
                // The input history is a copy of an input sample and involves no arithmetic, so it
                // must be equal exactly. The output history above carries the rounding of the
                // recursion and is only near.
                EXPECT_EQ(state.x1, ref.x1);

                // Float in place: the same recurrence, rounded once per output.
                ZeBiquadSectionState floatState{};
                std::vector<float> data = As<float>(input);
                filterBiquadFloat(&section, &floatState, data.data(), data.data(), count);
                ExpectNear(expected, As<double>(data), 1e-6);
                // The bound is far tighter than float precision. It holds only if the history
                // keeps the double result and not the rounded float that was written to the
                // buffer.
                EXPECT_NEAR(floatState.y1, ref.y1, 1e-9);
            }
}

TEST(ZeBiquadKernelsTest, SimpleSectionsGiveExactValues)
{
    ZeBiquad section;
    // This is y = x + 0.5 * y1, so an impulse gives 1, 0.5, 0.25, 0.125. These are powers of two
    // and carry no rounding, which allows exact comparison.
    section.SetCoefficients(1.0, 0.5, 0.0, 0.0, 0.0);
    ZeBiquadSectionState state{};
    const float in[4] = {1, 0, 0, 0};
    float out[4];
    filterBiquadFloat(&section, &state, in, out, 4);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{1, 0.5f, 0.25f, 0.125f}));
    // After four samples y1 is the last output, 0.125, and y2 the one before it, 0.25. Both
    // remembered inputs are 0, because the impulse lies four samples back.
    EXPECT_EQ(state.y1, 0.125);
    EXPECT_EQ(state.x1, 0.0);
    EXPECT_EQ(state.y2, 0.25);
    EXPECT_EQ(state.x2, 0.0);
    EXPECT_EQ(section.blockMatrix, nullptr) << "short blocks never build the lane table";

    // Identity copies any count, in place or not, held at the limit.
    ZeBiquad identity;
    // A default-constructed section passes its input through. The counts cover the per-sample path
    // alone (1, 7), lanes alone (8) and a mix of the two (11, 300).
    for (int32_t count : {1, 7, 8, 11, 300})
    {
        std::vector<double> x(count);
        // Each third sample lies beyond the limit with alternating sign: -1e6 at 0, +1e6 at 3,
        // -1e6 at 6. The others are i * 0.25, which stays below 100000 but passes the tight limit
        // of 10 from i = 41 on.
        for (int32_t i = 0; i < count; ++i)
            x[i] = (i % 3 == 0) ? 1e6 * (i % 2 ? 1 : -1) : i * 0.25;
        ZeBiquadSectionState s{};
        std::vector<double> y(count);
        filterBiquadDouble(&identity, &s, x.data(), y.data(), count);
        for (int32_t i = 0; i < count; ++i)
            ASSERT_EQ(y[i], Limit(x[i], 100000.0)) << count << " " << i;
        ZeBiquadSectionState t{};
        // The tight variant runs in place on a copy, because x is still needed to work out the
        // expected values. Its limit is 10 where the normal one is 100000.
        std::vector<double> z = x;
        filterBiquadTightDouble(&identity, &t, z.data(), z.data(), count);
        for (int32_t i = 0; i < count; ++i)
            ASSERT_EQ(z[i], Limit(x[i], 10.0));
    }
}

// Fixes how the two paths differ on NaN. The lanes let it through to the output, while the
// per-sample tail turns it into +100000, as Limit does. Only the two NaN positions are checked,
// since 0 * NaN is still NaN and can reach later samples through the history.
TEST(ZeBiquadKernelsTest, NaNSumsAreHeldPerSampleAndPassTheLanes)
{
    ZeBiquad identity;
    std::vector<float> x(11, 1.0f);
    x[2] = NAN; // lane path (first 8 samples)
    x[9] = NAN; // per-sample tail
    ZeBiquadSectionState state{};
    std::vector<float> y(11);
    filterBiquadFloat(&identity, &state, x.data(), y.data(), 11);
    EXPECT_TRUE(std::isnan(y[2]));
    EXPECT_EQ(y[9], 100000.0f);
}

// Cutting a signal into blocks may change only the rounding, since it changes which samples go
// through the lanes. Repeating the same block from the same history must give the same bits.
TEST(ZeBiquadKernelsTest, SplitBlocksMatchOneCallAndStatesRoundTripExactly)
{
    const Coefficients c = Peak(500.0, 1.0, -6.0);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    // The first 17 samples serve the split comparison, the other 300 the restore check. The
    // generator has a fixed seed, so the signal repeats from run to run.
    std::vector<float> x(17 + 300);
    for (float& v : x)
        v = u(rng);

    ZeBiquad section;
    Set(section, c);
    ZeBiquadSectionState whole{};
    std::vector<float> y1(17);
    filterBiquadFloat(&section, &whole, x.data(), y1.data(), 17);

    ZeBiquadSectionState split{};
    std::vector<float> y2(17);
    // The 17 samples are cut into 5, 3 and 9. The first two pieces are too short for the lanes,
    // while the single call runs them over the same samples, so the outputs are compared with a
    // tolerance.
    filterBiquadFloat(&section, &split, x.data(), y2.data(), 5);
    filterBiquadFloat(&section, &split, x.data() + 5, y2.data() + 5, 3);
    filterBiquadFloat(&section, &split, x.data() + 8, y2.data() + 8, 9);
    for (int i = 0; i < 17; ++i)
        EXPECT_NEAR(y1[i], y2[i], 1e-6);
    EXPECT_NEAR(whole.y1, split.y1, 1e-12);
    EXPECT_EQ(whole.x1, split.x1);

    // A saved history continues bit for bit.
    const ZeBiquadSectionState saved = whole;
    std::vector<float> a(300), b(300);
    filterBiquadFloat(&section, &whole, x.data() + 17, a.data(), 300);
    ZeBiquadSectionState restored = saved;
    filterBiquadFloat(&section, &restored, x.data() + 17, b.data(), 300);
    EXPECT_EQ(a, b);
    // The four history values are the whole running state of a section. If anything else were
    // carried between calls, the restored run would differ from the first one.
    EXPECT_EQ(std::memcmp(&whole, &restored, sizeof(whole)), 0);
}

// The lane table is derived from the coefficients and cached in the section. A kernel that uses it
// rebuilds it while changed is set and then clears the flag.
TEST(ZeBiquadKernelsTest, StaleSectionsRebuildTheirLaneTable)
{
    ZeBiquad section;
    section.SetCoefficients(1.0, 0.5, 0.0, 0.0, 0.0);
    ZeBiquadSectionState state{};
    std::vector<double> x = Impulse(8), y(8);
    filterBiquadDouble(&section, &state, x.data(), y.data(), 8);
    EXPECT_EQ(section.changed, 0);
    // The table is stored in rows of four lanes, so row r, lane k is at 4 * r + k. Here c1 = 0.5
    // and c2 = 0 give 0.5 * 0.5 + 0 = 0.25.
    EXPECT_EQ(section.blockMatrix[4 + 1], 0.25) << "row 1 lane 1 is a1² + a2";
    EXPECT_EQ(y[3], 0.125);

    // Writing a coefficient directly bypasses SetCoefficients, so changed has to be set by hand.
    // Without it the kernel would go on using the table for +0.5.
    section.c1 = -0.5;
    section.changed = 1;
    // Clears the ringing left by the first run, so that y[3] is purely (-0.5) cubed, which is
    // -0.125.
    state = {};
    filterBiquadDouble(&section, &state, x.data(), y.data(), 8);
    EXPECT_EQ(y[3], -0.125);
    EXPECT_EQ(section.blockMatrix[4 + 0], -0.5);
}

// The block kernel stores x2 and x1 in the two slots before its input pointer, so that the history
// and the block are contiguous. The caller must therefore own two writable doubles in front of the
// input, and their old contents are lost.
TEST(ZeBiquadKernelsTest, BlockKernelWritesTheHistoryInFrontOfItsInput)
{
    ZeBiquad section;
    section.SetCoefficients(0.5, 0.1, 0.25, 0.0, 0.125);
    // In state order this is y1 = 0, x1 = 3, y2 = 0, x2 = 7. With both output histories at zero,
    // the coefficient 0.1, which has no exact binary form, does not affect the first output.
    ZeBiquadSectionState state{0.0, 3.0, 0.0, 7.0};
    // The two leading -1 values are the slots to be overwritten, and -9 is a guard behind the four
    // input samples. The output has a guard of -5 at both ends.
    std::vector<double> in{-1, -1, 1, 0, 0, 0, -9};
    std::vector<double> out(6, -5.0);
    filterBiquadBlockDouble(&section, &state, in.data() + 2, out.data() + 1, 4);
    EXPECT_EQ(in[0], 7.0);
    EXPECT_EQ(in[1], 3.0);
    EXPECT_EQ(in[6], -9.0);
    EXPECT_EQ(out[0], -5.0);
    EXPECT_EQ(out[5], -5.0);
    // The first input is 1, so this is 0.5 + 0.75 + 0.875 = 2.125, which is exact in binary.
    EXPECT_EQ(out[1], 0.5 + 0.25 * 3.0 + 0.125 * 7.0);
    // The block ends in two zero inputs, and these replace the old 3 and 7 in the history.
    EXPECT_EQ(state.x1, 0.0);
    EXPECT_EQ(state.x2, 0.0);
}

// The saturated kernels return the limited sum itself but put its value on the curve S into the
// history. Saturation thus acts on later samples only, through the feedback terms.
TEST(ZeBiquadKernelsTest, SoftSaturationCurveAndSaturatedSections)
{
    // Through a section b0 = 1, drive 1: the fed-back value is S(input).
    struct Case
    {
        // v is the input and s the expected fed-back value. The curve runs close to tanh without
        // being equal to it: at 1 it gives 0.76185, while tanh gives 0.76159. Replacing it with
        // tanh would fail the 1e-15 bound.
        double v, s;
    } cases[] = {{0.0, 0.0},
                 {0.5, 0.46224095766183737},
                 {1.0, 0.7618538761892069},
                 {2.0, 0.9639753374431157},
                 {2.65, 0.9902065466922298},
                 {3.0, 0.9960316132760572}};
    ZeBiquad pass;
    for (const Case& c : cases)
    {
        // A fresh history for each case, and a single sample, so that y1 is S(v) and nothing else.
        ZeBiquadSectionState state{};
        double out;
        filterBiquadSaturatedDouble(&pass, &state, &c.v, &out, 1, 1.0);
        EXPECT_NEAR(state.y1, c.s, 1e-15) << c.v;
        const double negative = -c.v;
        ZeBiquadSectionState mirrored{};
        filterBiquadSaturatedDouble(&pass, &mirrored, &negative, &out, 1, 1.0);
        // The curve is odd to the last bit, so positive and negative half-waves are treated alike.
        EXPECT_EQ(mirrored.y1, -state.y1);
    }

    ZeBiquad section;
    section.SetCoefficients(1.0, 0.5, 0.0, 0.0, 0.0);
    ZeBiquadSectionState state{};
    const double in[2] = {2.0, 0.0};
    double out[2];
    filterBiquadSaturatedDouble(&section, &state, in, out, 2, 1.0);
    // The first output is the plain 2.0, but S(2) = 0.96398 is fed back, so the second output is
    // 0.5 * 0.96398 = 0.48199. Feeding back the output itself would give 1.0.
    EXPECT_EQ(out[0], 2.0);
    EXPECT_NEAR(out[1], 0.48198766872155785, 1e-16);
    EXPECT_NEAR(state.y2, 0.9639753374431157, 1e-15);
    // Passing the second output alone through the pass-through section yields S(0.48199), which
    // must be the very value that the two-sample run left in y1.
    ZeBiquadSectionState single{};
    double s;
    filterBiquadSaturatedDouble(&pass, &single, &out[1], &s, 1, 1.0);
    EXPECT_EQ(state.y1, single.y1);

    // The curve does not level off at 1, as the 1665.25 in the history shows. The limit on the
    // output is therefore still needed with saturation on.
    const double big = 1e6;
    ZeBiquadSectionState held{};
    filterBiquadSaturatedDouble(&pass, &held, &big, &s, 1, 1.0);
    EXPECT_EQ(s, 100000.0);
    EXPECT_NEAR(held.y1, 1665.25, 0.01);

    // Drive 0 is the plain recursion.
    const Coefficients c = LowPass(2000.0, 3.0);
    ZeBiquad lp;
    Set(lp, c);
    std::vector<double> step = Step(200);
    ZeBiquadSectionState ref{};
    const std::vector<double> expected = Reference(c, step, ref);
    ZeBiquadSectionState sat{};
    std::vector<double> y(200);
    filterBiquadSaturatedDouble(&lp, &sat, step.data(), y.data(), 200, 0.0);
    ExpectNear(expected, y, 1e-12);
    std::vector<float> yf(200);
    std::vector<float> stepf(200, 1.0f);
    ZeBiquadSectionState satf{};
    // The tight limit of 10 plays no part here: the step response settles at 1 and its overshoot
    // stays far below 10. The output can therefore be compared with the reference that uses the
    // wide limit.
    filterBiquadSaturatedTightFloat(&lp, &satf, stepf.data(), yf.data(), 200, 0.0);
    ExpectNear(expected, As<double>(yf), 1e-6);
}

// A pair merges two sections into one fourth-order recursion over four past inputs and four past
// outputs. The signal between the two sections is no longer available anywhere.
TEST(ZeBiquadKernelsTest, PairsCombineAndFilterAsTwoSectionsInSeries)
{
    ZeBiquad first, second;
    first.SetCoefficients(1.0, 0.5, 0.0, 0.0, 0.0);
    second.SetCoefficients(1.0, 0.25, 0.0, 0.0, 0.0);
    ZeBiquadPair pair;
    combineBiquadPair(&pair, &first, &second);
    // With added feedback signs, (1 - 0.5z)(1 - 0.25z) = 1 - 0.75z + 0.125z² gives A1 = 0.75 and
    // A2 = -0.125. Neither section has a second-order feedback term, so A3 and A4 are zero.
    EXPECT_EQ(pair.A1, 0.75);
    EXPECT_EQ(pair.A2, -0.125);
    EXPECT_EQ(pair.A3, 0.0);
    EXPECT_EQ(pair.A4, 0.0);
    // Combining computes only the coefficients and marks the lane table stale. The table is built
    // later, by the first block that needs it.
    EXPECT_EQ(pair.changed, 1);

    // Two real designs: the block kernel and the per-sample path against the sections in series.
    const Coefficients c1 = LowPass(800.0, 2.0), c2 = Peak(5000.0, 0.7, 9.0);
    Set(first, c1);
    Set(second, c2);
    combineBiquadPair(&pair, &first, &second);
    for (int32_t count : {3, 7, 8, 13, 300, 1001})
        for (const auto& input : {Impulse(count), Step(count)})
        {
            SCOPED_TRACE(count);
            ZeBiquadSectionState h1{}, h2{};
            // The output of the first section is the input of the second, and each has its own
            // history. The pair's output history must match that of the second section, h2.
            const std::vector<double> expected = Reference(c2, Reference(c1, input, h1), h2);
            ZeBiquadPairState state{};
            std::vector<double> y(count);
            filterBiquadPairDouble(&pair, &state, input.data(), y.data(), count);
            ExpectNear(expected, y, 1e-10);
            EXPECT_NEAR(state.y1, h2.y1, 1e-10);
            EXPECT_NEAR(state.y2, h2.y2, 1e-10);
            std::vector<float> yf = As<float>(input);
            ZeBiquadPairState fstate{};
            filterBiquadPairFloat(&pair, &fstate, yf.data(), yf.data(), count);
            ExpectNear(expected, As<double>(yf), 1e-6);
        }
    // At least one count above was long enough for lanes, so the table has been built by now. The
    // exact comparison below reads that table.
    EXPECT_EQ(pair.changed, 0);

    // The first four outputs of an impulse are lanes 0 to 3 of the x[n] row.
    std::vector<double> buffer = Impulse(4);
    // With a zero history and a single 1 at the start, no other row contributes. Output k is
    // therefore lane k of the row that starts at entry 16, without rounding.
    ZeBiquadPairState state{};
    filterBiquadPairBlockDouble(&pair, &state, buffer.data(), 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(buffer[k], pair.blockMatrix[16 + k]);
}

TEST(ZeBiquadKernelsTest, AStalePairWhoseLockIsHeldElsewhereIsFilteredWithoutWaiting)
{
    // Another thread holds a stale pair's lock, as while it checks or rebuilds the shared table. The
    // block kernels of every tier, the pair's own and a cascade of three pairs in one pass, do not
    // wait for it: they filter with a table of their own, with the bits of an uncontended call, and
    // leave the shared table to the next call that gets the lock.
    const Coefficients designs[6] = {LowPass(800.0, 2.0),   Peak(5000.0, 0.7, 9.0), Peak(120.0, 1.5, -6.0),
                                     LowPass(15000.0, 0.6), Peak(900.0, 3.0, 4.0),  Peak(3000.0, 0.9, -3.0)};
    // One fixed input is shared by the tiers, so a failure on one of them can be reproduced and
    // compared with the others.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> sample(-1.0, 1.0);
    std::vector<double> input(256);
    for (double& v : input)
        v = sample(rng);
    for (KernelTier tier : {KernelTier::Base, KernelTier::AVX2, KernelTier::AVX512})
    {
        // Skips the tiers that cannot run on this machine, since calling their entries directly
        // goes around the normal choice of tier.
        if (!ZeTierRuns(tier))
            continue;
        SCOPED_TRACE(testing::Message() << "tier " << static_cast<int>(tier));
        const auto pairKernel = filterBiquadPairBlockDouble.TierEntry(tier);
        ZeBiquad first, second;
        Set(first, designs[0]);
        Set(second, designs[1]);
        // Both pairs are combined from the same sections and start out stale. The only difference
        // between the two runs is who holds the lock, so any differing bit comes from the private
        // table.
        ZeBiquadPair contended, reference;
        combineBiquadPair(&contended, &first, &second);
        combineBiquadPair(&reference, &first, &second);
        std::vector<double> held = input, free = input;
        ZeBiquadPairState heldState{}, freeState{};
        {
            ZeLockHeldElsewhere other(contended.lock);
            pairKernel(&contended, &heldState, held.data(), static_cast<int32_t>(held.size()));
            EXPECT_FALSE(other.Finish()) << "the block waited for the lock";
        }
        // The table belongs to whoever holds the lock. A call that did not get it must not write
        // the table or clear the flag, or the holder and later callers would rely on a table that
        // was not rebuilt.
        EXPECT_EQ(contended.changed, 1) << "the shared table is left stale";
        pairKernel(&reference, &freeState, free.data(), static_cast<int32_t>(free.size()));
        EXPECT_EQ(std::memcmp(held.data(), free.data(), held.size() * sizeof(double)), 0);
        EXPECT_EQ(std::memcmp(&heldState, &freeState, sizeof heldState), 0);
        // With the lock free again the next block rebuilds the shared table and goes on as before.
        held = input;
        free = input;
        pairKernel(&contended, &heldState, held.data(), static_cast<int32_t>(held.size()));
        pairKernel(&reference, &freeState, free.data(), static_cast<int32_t>(free.size()));
        EXPECT_EQ(contended.changed, 0);
        EXPECT_EQ(std::memcmp(held.data(), free.data(), held.size() * sizeof(double)), 0);

        // A cascade of three pairs, made on the set-up side and left stale; the first pair's lock is
        // held elsewhere while the cascade runs a block.
        const auto cascadeKernel = filterBiquadCascadeFloat.TierEntry(tier);
        ZeBiquad contendedSections[6], referenceSections[6];
        for (int32_t i = 0; i < 6; ++i)
        {
            Set(contendedSections[i], designs[i]);
            Set(referenceSections[i], designs[i]);
        }
        // The switch for pairing is read from the first section of a cascade, so setting it there
        // covers all six sections.
        contendedSections[0].pairwise = referenceSections[0].pairwise = 1;
        for (int32_t i = 0; i < 6; i += 2)
        {
            // Creates the pair records in advance for sections 0-1, 2-3 and 4-5. The test needs
            // them to exist, because it takes the lock inside the first record before the cascade
            // has run at all.
            ASSERT_NE(contendedSections[i].GetCascade(&contendedSections[i + 1], nullptr, nullptr), nullptr);
            ASSERT_NE(referenceSections[i].GetCascade(&referenceSections[i + 1], nullptr, nullptr), nullptr);
        }
        // freeSignal copies heldSignal in the same declaration, after the vector has been filled,
        // so both start with the same floats.
        std::vector<float> heldSignal(input.begin(), input.end()), freeSignal = heldSignal;
        ZeBiquadSectionState heldStates[6] = {}, freeStates[6] = {};
        {
            ZeLockHeldElsewhere other(contendedSections[0].cascade->lock);
            cascadeKernel(contendedSections, heldStates, 6, heldSignal.data(), heldSignal.data(),
                          static_cast<int32_t>(heldSignal.size()), 1);
            EXPECT_FALSE(other.Finish()) << "the cascade waited for the lock";
        }
        cascadeKernel(referenceSections, freeStates, 6, freeSignal.data(), freeSignal.data(),
                      static_cast<int32_t>(freeSignal.size()), 1);
        // Only the contended record stays stale. The fallback works pair by pair, so one busy lock
        // does not keep the other records from being rebuilt.
        EXPECT_EQ(contendedSections[0].cascade->changed, 1);
        EXPECT_EQ(contendedSections[2].cascade->changed, 0) << "the pairs whose lock was free were rebuilt";
        EXPECT_EQ(heldSignal, freeSignal);
        EXPECT_EQ(std::memcmp(heldStates, freeStates, sizeof heldStates), 0);
    }
}

// A difference to keep in mind when pairs replace single sections: pair blocks clamp to 100000,
// but the samples left after the last group of four are not clamped. Single sections clamp in both
// paths.
TEST(ZeBiquadKernelsTest, PairBlocksLimitButThePerSamplePathDoesNot)
{
    ZeBiquad one, two;
    ZeBiquadPair pair;
    combineBiquadPair(&pair, &one, &two);
    EXPECT_EQ(pair.B0, 1.0);
    EXPECT_EQ(pair.B1 + pair.B2 + pair.B3 + pair.B4 + pair.A1 + pair.A2 + pair.A3 + pair.A4, 0.0);
    // 13 samples are three groups of four and one left over. Index 11 is the last sample of the
    // block path and index 12 the only one of the per-sample path.
    std::vector<double> x(13, 1e7), y(13);
    ZeBiquadPairState state{};
    filterBiquadPairDouble(&pair, &state, x.data(), y.data(), 13);
    EXPECT_EQ(y[11], 100000.0);
    EXPECT_EQ(y[12], 1e7);

    // count <= 0 still rebuilds a stale table and leaves the history as it was.
    combineBiquadPair(&pair, &one, &two);
    // The order is x1 to x4, then y1 to y4. The values all differ, so a shifted or cleared history
    // would show. With a count of 0 the buffer is not read and may be null.
    ZeBiquadPairState kept{1, 2, 3, 4, 5, 6, 7, 8};
    filterBiquadPairBlockDouble(&pair, &kept, nullptr, 0);
    EXPECT_EQ(pair.changed, 0);
    EXPECT_EQ(kept.x4, 4.0);
    EXPECT_EQ(kept.y4, 8.0);
}

namespace
{
/// A 4-band equaliser as sections and zeroed states.
struct Cascade
{
    // Stage 0 is a low-pass and the rest are peaks at 100 * (3i + 1) Hz with alternating boost and
    // cut: 400 Hz at +6 dB, 700 Hz at -4 dB and so on. Different stages make a swapped or skipped
    // one visible. The pair byte goes to the first section, where the cascade looks for it.
    explicit Cascade(int32_t stages, uint8_t pairByte = 1)
        : sections(new ZeBiquad[stages])
        , states(stages)
        , count(stages)
    {
        for (int32_t i = 0; i < stages; ++i)
        {
            coefficients.push_back(i == 0 ? LowPass(12000.0, 0.7) : Peak(100.0 * (i * 3 + 1), 1.0 + i, i % 2 ? 6 : -4));
            Set(sections[i], coefficients.back());
        }
        sections[0].pairwise = pairByte;
    }
    // Runs the reference stage by stage with new histories. It does not touch states, so it gives
    // the response from silence whether it is called before or after the kernel.
    std::vector<double> Expected(const std::vector<double>& x) const
    {
        std::vector<double> y = x;
        for (int32_t i = 0; i < count; ++i)
        {
            ZeBiquadSectionState h{};
            y = Reference(coefficients[i], y, h);
        }
        return y;
    }
    std::unique_ptr<ZeBiquad[]> sections;
    std::vector<ZeBiquadSectionState> states;
    // Kept in step with sections, one entry per stage, because Expected needs the plain values.
    std::vector<Coefficients> coefficients;
    int32_t count;
};
} // namespace

// Stage counts and block lengths are crossed with pairing on and off. With an odd number of
// stages, pairing leaves the last section to run on its own.
TEST(ZeBiquadKernelsTest, CascadesEqualTheirStagesInSeries)
{
    for (int32_t stages : {1, 2, 3, 4, 5, 9})
        for (uint8_t pair : {0, 1})
            for (int32_t count : {1, 5, 8, 11, 300, 517})
            {
                // The cast is needed because a uint8_t is streamed as a character.
                SCOPED_TRACE(testing::Message() << stages << " stages, pair " << int(pair) << ", count " << count);
                Cascade c(stages);
                const std::vector<double> x = Impulse(count);
                const std::vector<double> expected = c.Expected(x);
                std::vector<float> y = As<float>(x);
                filterBiquadCascadeFloat(c.sections.get(), c.states.data(), stages, y.data(), y.data(), count, pair);
                ExpectNear(expected, As<double>(y), 2e-6);

                // A second cascade is needed because the first call has already advanced the
                // histories in c.
                Cascade d(stages);
                // The indirect kernels take arrays of pointers, so sections and states need not be
                // contiguous. These point into d, which has to outlive the call.
                std::vector<ZeBiquad*> sp;
                std::vector<ZeBiquadSectionState*> st;
                for (int32_t i = 0; i < stages; ++i)
                {
                    sp.push_back(&d.sections[i]);
                    st.push_back(&d.states[i]);
                }
                std::vector<double> yd(count);
                filterBiquadCascadeIndirectDouble(sp.data(), st.data(), stages, x.data(), yd.data(), count, pair);
                ExpectNear(expected, yd, 1e-10);
                // A pair record is created only if pairing is requested and there are two stages
                // to join. The pair byte of the first section is set in both cascades here.
                EXPECT_EQ(d.sections[0].cascade != nullptr, pair != 0 && stages >= 2);
            }
}

// A double cascade of sections alone, in place or not, gives bit for bit what its stages give one
// after another (counts of whole groups of four, so no stage has a sample-by-sample tail).
TEST(ZeBiquadKernelsTest, DoubleCascadeInPlaceOrNotHasTheBitsOfItsStagesInSeries)
{
    for (int32_t stages : {2, 3, 4, 5, 8, 9, 12, 16})
        for (int32_t count : {8, 64, 512})
        {
            SCOPED_TRACE(testing::Message() << stages << " stages, count " << count);
            // Three identical cascades, one for each way of running, because each run changes its
            // own histories.
            Cascade series(stages), apart(stages), inPlace(stages);
            std::vector<double> x = Step(count);
            x[3] = -2.5;
            std::vector<double> expected = x;
            // The expected signal comes from the kernel itself with one stage per call, each
            // reading what the previous one wrote. Reference would not do here: it rounds in a
            // different order and could not match bit for bit.
            for (int32_t i = 0; i < stages; ++i)
                filterBiquadCascadeDouble(&series.sections[i], &series.states[i], 1, expected.data(), expected.data(),
                                          count, 0);
            std::vector<double> out(static_cast<size_t>(count));
            filterBiquadCascadeDouble(apart.sections.get(), apart.states.data(), stages, x.data(), out.data(), count,
                                      0);
            std::vector<double> same = x;
            filterBiquadCascadeDouble(inPlace.sections.get(), inPlace.states.data(), stages, same.data(), same.data(),
                                      count, 0);
            EXPECT_EQ(std::memcmp(out.data(), expected.data(), sizeof(double) * out.size()), 0);
            EXPECT_EQ(std::memcmp(same.data(), expected.data(), sizeof(double) * same.size()), 0);
            for (int32_t i = 0; i < stages; ++i)
            {
                // The histories must agree too, or the next block would drift apart even though
                // this one matched.
                EXPECT_EQ(std::memcmp(&apart.states[i], &series.states[i], sizeof(ZeBiquadSectionState)), 0) << i;
                EXPECT_EQ(std::memcmp(&inPlace.states[i], &series.states[i], sizeof(ZeBiquadSectionState)), 0) << i;
            }
        }
}

// The pieces 3, 9, 256, 1, 300 and 131 add up to 700 and mix short runs with lane blocks. With
// pairing on, the first piece sets up the pair records, and the later ones must carry their
// history on.
TEST(ZeBiquadKernelsTest, CascadesSplitIntoBlocksKeepTheirHistories)
{
    for (uint8_t pair : {0, 1})
    {
        Cascade whole(5), split(5);
        std::vector<double> x = Step(700);
        x[100] = -3.0;
        std::vector<double> a(700), b(700);
        filterBiquadCascadeDouble(whole.sections.get(), whole.states.data(), 5, x.data(), a.data(), 700, pair);
        int32_t at = 0;
        for (int32_t n : {3, 9, 256, 1, 300, 131})
        {
            filterBiquadCascadeDouble(split.sections.get(), split.states.data(), 5, x.data() + at, b.data() + at, n,
                                      pair);
            at += n;
        }
        // The split moves samples between the lane and the per-sample path, which round
        // differently, so the two runs are near and not equal.
        ExpectNear(a, b, 1e-9);
        ExpectNear(whole.Expected(x), a, 1e-9);
    }
}

TEST(ZeBiquadKernelsTest, CascadeEdgeCases)
{
    // No stages copies (or does nothing in place).
    std::vector<float> x{1, 2, 3}, y(3, 0.0f);
    // With zero stages the section and state pointers are not used, so they may be null.
    filterBiquadCascadeFloat(nullptr, nullptr, 0, x.data(), y.data(), 3, 1);
    EXPECT_EQ(x, y);

    // Pairing asked for but the first section's pair byte is clear: no pair records.
    Cascade off(2, 0);
    std::vector<double> in = Impulse(11), out(11);
    filterBiquadCascadeDouble(off.sections.get(), off.states.data(), 2, in.data(), out.data(), 11, 1);
    EXPECT_EQ(off.sections[0].cascade, nullptr);

    // The first paired call zeroes the histories before filtering.
    Cascade paired(2);
    // Histories kept by single sections have no meaning for a pair, which stores something else in
    // them. If these values survived, silence at the input would ring at the output.
    paired.states[0] = {5, 5, 5, 5};
    paired.states[1] = {7, 7, 7, 7};
    std::vector<double> zero(11, 0.0);
    filterBiquadCascadeDouble(paired.sections.get(), paired.states.data(), 2, zero.data(), out.data(), 11, 1);
    // out still holds the impulse response of the case above, so this also shows that the zeros
    // were really written.
    EXPECT_EQ(out, zero);

    // Identity stages: unpaired sections limit everywhere, a pair only in its block path.
    for (uint8_t pair : {0, 1})
    {
        std::unique_ptr<ZeBiquad[]> id(new ZeBiquad[2]);
        id[0].pairwise = 1;
        ZeBiquadSectionState st[2] = {};
        std::vector<double> big(11, 1e7), r(11);
        filterBiquadCascadeDouble(id.get(), st, 2, big.data(), r.data(), 11, pair);
        EXPECT_EQ(r[0], 100000.0);
        // Of 11 samples, index 0 falls in the lanes and index 10 in the tail. A pair does not
        // limit its tail, so 1e7 passes unchanged, while single sections clamp it to 100000.
        EXPECT_EQ(r[10], pair ? 1e7 : 100000.0);
    }
}

TEST(ZeBiquadKernelsTest, DenormalInputsFlushToZeroWhenTheModuleSetsIt)
{
    // With the module's flush switches on, denormal inputs count as zero, so a silent section stays
    // exactly silent and its history never holds a denormal.
    std::thread worker(
        []
        {
            ZeEnableDenormalFlush();
            Cascade c(4);
            // 1e-40 is below the smallest normal float, about 1.18e-38, so each sample is
            // denormal. The output starts at 1, so a sample that was not written would also fail.
            std::vector<float> x(1000, 1e-40f);
            std::vector<float> y(1000, 1.0f);
            filterBiquadCascadeFloat(c.sections.get(), c.states.data(), 4, x.data(), y.data(), 1000, 1);
            for (float v : y)
                EXPECT_EQ(v, 0.0f);
            for (const ZeBiquadSectionState& s : c.states)
                EXPECT_EQ(s.y1, 0.0);
        });
    worker.join();
}

namespace
{
template <class T> std::vector<T> Signal(std::mt19937& rng, int32_t count)
{
    // Mostly ordinary samples with the awkward values of ZeRandomValues mixed in.
    std::vector<T> v = ZeKernelBuffer<T>(rng, count);
    return v;
}

// Draws a peaking section from the generator passed in. The draws advance it, so the order of
// calls inside a test body determines the data and has to be the same for each tier.
void RandomSection(std::mt19937& rng, ZeBiquad& s)
{
    std::uniform_real_distribution<double> f(20.0, 20000.0), q(0.3, 8.0), g(-12.0, 12.0);
    const Coefficients c = Peak(f(rng), q(rng), g(rng));
    Set(s, c);
}
/// The pair of two random sections, combined by the Base entry.
void RandomPair(std::mt19937& rng, ZeBiquadPair& pair)
{
    ZeBiquad a, b;
    RandomSection(rng, a);
    RandomSection(rng, b);
    // Using the Base entry gives each tier under test the same coefficients, so a mismatch points
    // to the tested kernel and not to the combining step. The lane table is left stale for that
    // kernel to build.
    combineBiquadPair.TierEntry(KernelTier::Base)(&pair, &a, &b);
}
} // namespace

// Each lambda runs one kernel entry on random data and returns the bytes to compare: the outputs,
// the history and, for some kernels, the lane table. Whatever a kernel may write belongs in those
// bytes, or a difference between tiers would go unnoticed.
TEST(ZeBiquadKernelsTest, EveryTierComputesTheSameBits)
{
    auto floatSection = [](auto entry, std::mt19937& rng, int32_t count)
    {
        ZeBiquad s;
        RandomSection(rng, s);
        ZeBiquadSectionState st{0.1, -0.2, 0.3, 0.05};
        std::vector<float> x = Signal<float>(rng, count);
        // The output starts as a copy of the input, so it has defined contents even where the
        // kernel writes nothing.
        std::vector<float> y = x;
        entry(&s, &st, x.data(), y.data(), count);
        ZeKernelBytes bytes;
        bytes.Add(y);
        // Adds the whole history in one go. This relies on y1 being the first of four doubles
        // stored one after another.
        bytes.Add(&st.y1, 4);
        return bytes;
    };
    ZeExpectSameOnEveryTier(filterBiquadFloat, floatSection);
    ZeExpectSameOnEveryTier(filterBiquadTightFloat, floatSection);
    auto doubleSection = [](auto entry, std::mt19937& rng, int32_t count)
    {
        ZeBiquad s;
        RandomSection(rng, s);
        ZeBiquadSectionState st{0.1, -0.2, 0.3, 0.05};
        std::vector<double> x = Signal<double>(rng, count);
        std::vector<double> y = x;
        // An odd count shifts the output by one element and drops one sample: 5 writes y[1] to
        // y[4]. This varies the alignment between input and output and stays inside y, and the
        // untouched y[0] is compared as well.
        entry(&s, &st, x.data(), y.data() + (count & 1), count - (count & 1));
        ZeKernelBytes bytes;
        bytes.Add(y);
        bytes.Add(&st.y1, 4);
        return bytes;
    };
    ZeExpectSameOnEveryTier(filterBiquadDouble, doubleSection);
    ZeExpectSameOnEveryTier(filterBiquadTightDouble, doubleSection);
    auto blockSection = [](auto entry, std::mt19937& rng, int32_t count)
    {
        ZeBiquad s;
        RandomSection(rng, s);
        ZeBiquadSectionState st{0.1, -0.2, 0.3, 0.05};
        // The block kernel works on whole groups of four, so 7 becomes 4. Counts of zero or less
        // are passed on as they are; the remainder of a negative number is negative, and the
        // subtraction would turn -3 into 0.
        const int32_t n = count > 0 ? count - count % 4 : count;
        // Two extra samples in front give the kernel room for the history it writes there. For
        // that reason x is part of the compared bytes too.
        std::vector<double> x = Signal<double>(rng, count + 2);
        std::vector<double> y(x.size());
        entry(&s, &st, x.data() + 2, y.data(), n);
        ZeKernelBytes bytes;
        bytes.Add(x);
        bytes.Add(y);
        bytes.Add(&st.y1, 4);
        // 24 entries are the six rows of four lanes of a single section; a pair has twelve rows,
        // 48 entries.
        bytes.Add(s.blockMatrixStorage, 24);
        return bytes;
    };
    ZeExpectSameOnEveryTier(filterBiquadBlockDouble, blockSection);
    ZeExpectSameOnEveryTier(filterBiquadBlockTightDouble, blockSection);
    auto saturated = [](auto entry, std::mt19937& rng, int32_t count)
    {
        ZeBiquad s;
        RandomSection(rng, s);
        ZeBiquadSectionState st{0.1, -0.2, 0.3, 0.05};
        auto x = Signal<float>(rng, count);
        auto y = x;
        std::uniform_real_distribution<double> d(0.0, 1.0);
        // The drive is drawn after the section and the signal, and covers the range from the plain
        // recursion at 0 up to full drive at 1.
        entry(&s, &st, x.data(), y.data(), count, d(rng));
        ZeKernelBytes bytes;
        bytes.Add(y);
        bytes.Add(&st.y1, 4);
        return bytes;
    };
    ZeExpectSameOnEveryTier(filterBiquadSaturatedFloat, saturated);
    ZeExpectSameOnEveryTier(filterBiquadSaturatedTightFloat, saturated);
    ZeExpectSameOnEveryTier(filterBiquadSaturatedDouble,
                            [](auto entry, std::mt19937& rng, int32_t count)
                            {
                                ZeBiquad s;
                                RandomSection(rng, s);
                                ZeBiquadSectionState st{};
                                auto x = Signal<double>(rng, count);
                                auto y = x;
                                entry(&s, &st, x.data(), y.data(), count, 0.7);
                                ZeKernelBytes bytes;
                                bytes.Add(y);
                                bytes.Add(&st.y1, 4);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(filterBiquadPairFloat,
                            [](auto entry, std::mt19937& rng, int32_t count)
                            {
                                ZeBiquadPair pair;
                                RandomPair(rng, pair);
                                ZeBiquadPairState st{0.1, 0.2, -0.1, 0.0, 0.3, -0.3, 0.2, 0.1};
                                auto x = Signal<float>(rng, count);
                                auto y = x;
                                entry(&pair, &st, x.data(), y.data(), count);
                                ZeKernelBytes bytes;
                                bytes.Add(y);
                                bytes.Add(&st.x1, 8);
                                bytes.Add(pair.blockMatrixStorage, 48);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(filterBiquadPairDouble,
                            [](auto entry, std::mt19937& rng, int32_t count)
                            {
                                ZeBiquadPair pair;
                                RandomPair(rng, pair);
                                ZeBiquadPairState st{};
                                auto x = Signal<double>(rng, count);
                                std::vector<double> y(x.size());
                                // The output starts one element in and one sample fewer is
                                // filtered, so the write ends exactly at the end of y. y[0] must
                                // keep its zero.
                                entry(&pair, &st, x.data(), y.data() + 1, count > 0 ? count - 1 : count);
                                ZeKernelBytes bytes;
                                bytes.Add(y);
                                bytes.Add(&st.x1, 8);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(combineBiquadPair,
                            [](auto entry, std::mt19937& rng, int32_t)
                            {
                                ZeBiquad a, b;
                                RandomSection(rng, a);
                                RandomSection(rng, b);
                                ZeBiquadPair pair;
                                entry(&pair, &a, &b);
                                // Combining leaves the lane table unbuilt, so the Base entry
                                // builds it here. Any difference in the table then goes back to
                                // the coefficients from the tested entry.
                                prepareBiquadPairLanes.TierEntry(KernelTier::Base)(&pair);
                                ZeKernelBytes bytes;
                                // The nine coefficients B0 to B4 and A1 to A4 are read as one run
                                // of doubles starting at B0.
                                bytes.Add(&pair.B0, 9);
                                bytes.Add(pair.blockMatrixStorage, 48);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(prepareBiquadPairLanes,
                            [](auto entry, std::mt19937& rng, int32_t)
                            {
                                ZeBiquadPair pair;
                                RandomPair(rng, pair);
                                entry(&pair);
                                ZeKernelBytes bytes;
                                bytes.Add(pair.blockMatrixStorage, 48);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(prepareBiquadLanes,
                            [](auto entry, std::mt19937& rng, int32_t)
                            {
                                ZeBiquad a;
                                RandomSection(rng, a);
                                entry(&a);
                                ZeKernelBytes bytes;
                                bytes.Add(a.blockMatrixStorage, 24);
                                return bytes;
                            });
    ZeExpectSameOnEveryTier(filterBiquadPairBlockDouble,
                            [](auto entry, std::mt19937& rng, int32_t count)
                            {
                                ZeBiquadPair pair;
                                RandomPair(rng, pair);
                                ZeBiquadPairState st{0.1, 0.2, -0.1, 0.0, 0.3, -0.3, 0.2, 0.1};
                                auto x = Signal<double>(rng, count);
                                // This kernel filters in place and takes whole groups of four
                                // only. The samples after the last group stay as they were and are
                                // compared too.
                                entry(&pair, &st, x.data(), count > 0 ? count - count % 4 : count);
                                ZeKernelBytes bytes;
                                bytes.Add(x);
                                bytes.Add(&st.x1, 8);
                                return bytes;
                            });
    // Cascades of every stage count up to 13, paired and not, direct and indirect, driver and tail.
    auto cascade = [](auto entry, std::mt19937& rng, int32_t count, auto sample, bool indirect)
    {
        using T = decltype(sample);
        // The stage count starts at 0, so the case without stages is covered as well.
        std::uniform_int_distribution<int> stagesPick(0, 13), pairPick(0, 1);
        const int32_t stages = stagesPick(rng);
        const uint8_t pair = static_cast<uint8_t>(pairPick(rng));
        // At least one section and one state are allocated even for zero stages, because the pair
        // byte of sections[0] is written below in any case.
        std::unique_ptr<ZeBiquad[]> sections(new ZeBiquad[stages > 0 ? stages : 1]);
        std::vector<ZeBiquadSectionState> states(stages > 0 ? stages : 1);
        std::vector<ZeBiquad*> sp;
        std::vector<ZeBiquadSectionState*> st;
        for (int32_t i = 0; i < stages; ++i)
        {
            RandomSection(rng, sections[i]);
            states[i] = {0.01 * i, -0.02, 0.03, 0.0};
            sp.push_back(&sections[i]);
            st.push_back(&states[i]);
        }
        // Drawn independently of the pair argument, so all four combinations occur, and pairing
        // takes place only where both are 1.
        sections[0].pairwise = static_cast<uint8_t>(pairPick(rng));
        std::vector<T> x = Signal<T>(rng, count);
        std::vector<T> y = x;
        // Chooses the call by what the entry accepts: arrays of pointers for the indirect kernels,
        // plain arrays for the others. One lambda thus serves both signatures, and the branch that
        // does not fit is not compiled.
        if constexpr (requires { entry(sp.data(), st.data(), stages, x.data(), y.data(), count, pair); })
            entry(sp.data(), st.data(), stages, x.data(), y.data(), count, pair);
        else
            entry(sections.get(), states.data(), stages, x.data(), y.data(), count, pair);
        (void)indirect;
        ZeKernelBytes bytes;
        bytes.Add(y);
        for (const auto& s : states)
            bytes.Add(&s.y1, 4);
        return bytes;
    };
    // The literal passed as sample only selects the sample type: 0.0f runs the cascade on float,
    // 0.0 on double. Its value is not used.
    ZeExpectSameOnEveryTier(
        filterBiquadCascadeFloat, [&](auto e, std::mt19937& r, int32_t n) { return cascade(e, r, n, 0.0f, false); }, 6);
    ZeExpectSameOnEveryTier(
        filterBiquadCascadeIndirectFloat,
        [&](auto e, std::mt19937& r, int32_t n) { return cascade(e, r, n, 0.0f, true); }, 6);
    ZeExpectSameOnEveryTier(
        filterBiquadCascadeDouble, [&](auto e, std::mt19937& r, int32_t n) { return cascade(e, r, n, 0.0, false); }, 6);
    ZeExpectSameOnEveryTier(
        filterBiquadCascadeIndirectDouble,
        [&](auto e, std::mt19937& r, int32_t n) { return cascade(e, r, n, 0.0, true); }, 6);
    // The tail entries take the same arguments as the full cascades, so the same lambda can call
    // them directly and cover them at each of the random counts.
    ZeExpectSameOnEveryTier(
        filterBiquadCascadeTailFloat, [&](auto e, std::mt19937& r, int32_t n) { return cascade(e, r, n, 0.0f, false); },
        6);
    ZeExpectSameOnEveryTier(
        filterBiquadCascadeTailIndirectFloat,
        [&](auto e, std::mt19937& r, int32_t n) { return cascade(e, r, n, 0.0f, true); }, 6);
    ZeExpectSameOnEveryTier(
        filterBiquadCascadeTailDouble, [&](auto e, std::mt19937& r, int32_t n) { return cascade(e, r, n, 0.0, false); },
        6);
    ZeExpectSameOnEveryTier(
        filterBiquadCascadeTailIndirectDouble,
        [&](auto e, std::mt19937& r, int32_t n) { return cascade(e, r, n, 0.0, true); }, 6);
}
