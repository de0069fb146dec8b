// Tests of the one-pole and state-variable filter kernels against double-precision references of the
// same recurrences, and of their tier agreement.
#include "kernels/ZeFilterKernels.h"

#include "tests/support/ZeKernelTiers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// Solves the implicit filter step once, so that each sample needs only products and sums. With g =
// 0.1 and k = 1, a1 = 1 / 1.11 ≈ 0.9009, a2 ≈ 0.09009 and a3 ≈ 0.009009. m0, m1 and m2 weigh the
// input, the band and the low outputs.
ZeStateVariableFilter Design(double g, double k, double m0, double m1, double m2)
{
    ZeStateVariableFilter f;
    f.a1 = 1.0 / (1.0 + g * (g + k));
    f.a2 = g * f.a1;
    f.a3 = g * f.a2;
    f.m0 = m0;
    f.m1 = m1;
    f.m2 = m2;
    return f;
}

/// The trapezoidal state-variable recurrence in plain double arithmetic.
std::vector<double> FilterKernelsReference(const ZeStateVariableFilter& f, const std::vector<float>& x,
                                           ZeStateVariableState& s)
{
    std::vector<double> y;
    for (float v : x)
    {
        // The difference, band and low all read the integrators of the previous sample, so both
        // updates have to come after them. A first input of 1 from rest with g = 0.1, k = 1 gives
        // diff 1, band ≈ 0.0901, low ≈ 0.00901, then ic1eq ≈ 0.1802 and ic2eq ≈ 0.01802.
        s.diff = v - s.ic2eq;
        s.band = f.a1 * s.ic1eq + f.a2 * s.diff;
        s.low = s.ic2eq + f.a2 * s.ic1eq + f.a3 * s.diff;
        s.ic1eq = 2.0 * s.band - s.ic1eq;
        s.ic2eq = 2.0 * s.low - s.ic2eq;
        y.push_back(f.m0 * v + f.m1 * s.band + f.m2 * s.low);
    }
    return y;
}

// Either signal starts with 1; only the later samples differ. n = 0 gives an empty vector, which
// the guard keeps from being indexed.
std::vector<float> ImpulseOrStep(int32_t n, bool step)
{
    std::vector<float> x(n, step ? 1.0f : 0.0f);
    if (n > 0)
        x[0] = 1.0f;
    return x;
}
} // namespace

TEST(ZeFilterKernelsTest, OnePoleResponsesFollowTheRecurrence)
{
    for (double feedback : {0.0, 0.5, 0.99, -0.7})
        for (int32_t count : {1, 2, 3, 4, 5, 6, 7, 100, 1001})
            for (bool step : {false, true})
            {
                SCOPED_TRACE(testing::Message() << feedback << " " << count);
                const std::vector<float> x = ImpulseOrStep(count, step);
                // A gain of 1 - feedback makes a constant input settle at its own value, whatever
                // the feedback.
                const double gain = 1.0 - feedback;
                double ref = 0.25;
                std::vector<double> expected;
                // The inner assignment carries the state to the next sample. With feedback 0.5 and
                // a step, the state 0.25 gives 0.625, then 0.8125.
                for (float v : x)
                    expected.push_back(ref = gain * v + feedback * ref);
                // The plain kernel writes to a separate array, the block kernel over its own
                // input, so both ways of calling are covered.
                std::vector<float> plain(count), block = x;
                const double a = filterOnePoleFloat(plain.data(), x.data(), count, gain, feedback, 0.25);
                const double b = filterOnePoleBlockFloat(block.data(), block.data(), count, gain, feedback, 0.25);
                EXPECT_NEAR(a, ref, 1e-13);
                EXPECT_NEAR(b, ref, 1e-13);
                for (int32_t i = 0; i < count; ++i)
                {
                    // The plain kernel must give exactly the double result rounded to float; the
                    // block kernel is allowed a small rounding difference.
                    ASSERT_EQ(plain[i], static_cast<float>(expected[i]));
                    ASSERT_NEAR(block[i], expected[i], 1e-6);
                }
            }
}

TEST(ZeFilterKernelsTest, OnePoleEdgeCases)
{
    const float x[3] = {2.0f, -1.0f, 4.0f};
    float y[3];
    // Without feedback the old state 9 drops out: the outputs are half the inputs, and the
    // returned state is the last one, 0.5 * 4 = 2.
    EXPECT_EQ(filterOnePoleBlockFloat(y, x, 3, 0.5, 0.0, 9.0), 2.0);
    EXPECT_EQ(y[0], 1.0f);
    EXPECT_EQ(y[1], -0.5f);
    const float zero = 0.0f;
    float out;
    EXPECT_EQ(filterOnePoleBlockFloat(&out, &zero, 1, 0.5, 0.5, 1.0), 0.5);
    EXPECT_EQ(out, 0.5f);
    // A zero or negative count returns the given state unchanged, and null arrays are accepted
    // then.
    EXPECT_EQ(filterOnePoleFloat(nullptr, nullptr, 0, 0.5, 0.5, 0.75), 0.75);
    EXPECT_EQ(filterOnePoleBlockFloat(nullptr, nullptr, -3, 0.5, 0.5, 0.75), 0.75);

    // Approaches 1 from below; after n samples 1 - feedback^n.
    std::vector<float> ones(37, 1.0f), smoothed(37);
    const double last = filterOnePoleBlockFloat(smoothed.data(), ones.data(), 37, 0.1, 0.9, 0.0);
    EXPECT_NEAR(last, 1.0 - std::pow(0.9, 37), 1e-14);
    // The smallest rise, 0.1 * 0.9^36 ≈ 0.00225, is far above the spacing of floats near 1, so
    // strict growth survives the rounding.
    for (int i = 1; i < 37; ++i)
        EXPECT_GT(smoothed[i], smoothed[i - 1]);
}

TEST(ZeFilterKernelsTest, StateVariableResponsesFollowTheRecurrence)
{
    const double g = std::tan(M_PI * 1000.0 / 48000.0);
    // The weights choose the response: low alone, band alone, and input - k * band - low, the
    // high-pass, for which m1 has to be -k.
    for (const ZeStateVariableFilter& f :
         {Design(g, 1.4, 0, 0, 1), Design(g, 0.2, 0, 1, 0), Design(g, 0.7, 1, -0.7, -1)})
        for (int32_t count : {1, 3, 4, 5, 300})
            for (bool step : {false, true})
            {
                const std::vector<float> x = ImpulseOrStep(count, step);
                ZeStateVariableState ref{};
                const std::vector<double> expected = FilterKernelsReference(f, x, ref);
                ZeStateVariableState state{};
                std::vector<float> y = x;
                filterStateVariableFloat(&f, &state, y.data(), y.data(), count);
                // The tolerance is absolute up to a magnitude of 1 and relative above it.
                for (int32_t i = 0; i < count; ++i)
                    ASSERT_NEAR(y[i], expected[i], 1e-6 * std::max(1.0, std::fabs(expected[i])));
                EXPECT_NEAR(state.ic1eq, ref.ic1eq, 1e-12);
                EXPECT_NEAR(state.ic2eq, ref.ic2eq, 1e-12);
                EXPECT_NEAR(state.diff, ref.diff, 1e-12) << "the last sample's difference";

                // Drive 0 is the plain filter to rounding.
                ZeStateVariableState sat{};
                std::vector<float> z = x;
                filterStateVariableSaturatedTightFloat(&f, &sat, z.data(), z.data(), count, 0.0);
                for (int32_t i = 0; i < count; ++i)
                    ASSERT_NEAR(z[i], expected[i], 1e-6 * std::max(1.0, std::fabs(expected[i])));
            }
}

TEST(ZeFilterKernelsTest, StateVariableEdgeCases)
{
    // Settles at 1 (low-pass) and 0 (band-pass) for a constant input.
    std::vector<float> ones(4000, 1.0f), y(4000);
    ZeStateVariableFilter low = Design(0.05, 0.8, 0, 0, 1);
    ZeStateVariableState s{};
    filterStateVariableFloat(&low, &s, ones.data(), y.data(), 4000);
    EXPECT_NEAR(y.back(), 1.0f, 1e-6);
    ZeStateVariableFilter band = Design(0.05, 0.8, 0, 1, 0);
    s = {};
    filterStateVariableFloat(&band, &s, ones.data(), y.data(), 4000);
    EXPECT_NEAR(y.back(), 0.0f, 1e-6);

    // Pass-through weights still move the integrators.
    ZeStateVariableFilter pass = Design(0.3, 0.5, 1, 0, 0);
    s = {};
    const float x[3] = {0.25f, -2.0f, 1e30f};
    float out[3];
    filterStateVariableTightFloat(&pass, &s, x, out, 3);
    // Exact equality holds because the zero weights cancel band and low, which stay finite in
    // double even for 1e30; an infinite one would turn the sum into NaN.
    EXPECT_EQ(std::vector<float>(out, out + 3), std::vector<float>(x, x + 3));
    EXPECT_NE(s.ic2eq, 0.0);

    ZeStateVariableFilter silent{0, 0, 0, 0, 0, 1};
    s = {};
    // y still holds the start of the band-pass response, so the zero has to be written by this
    // call.
    filterStateVariableFloat(&silent, &s, ones.data(), y.data(), 10);
    EXPECT_EQ(y[9], 0.0f);

    // Drive 1 with a large step: the integrators see S(|x - ic2eq|) with the difference's sign.
    ZeStateVariableFilter f = Design(0.1, 1.0, 0, 0, 1);
    ZeStateVariableState sat{};
    const float big = -5.0f;
    float o;
    filterStateVariableSaturatedFloat(&f, &sat, &big, &o, 1, 1.0);
    // From rest the difference is -5. Past 2.65 the expected magnitude follows a straight line:
    // 0.99021 + 2.35 * 0.016643 ≈ 1.0293, then negated.
    EXPECT_NEAR(sat.diff, -(0.9902065466922298 + (5.0 - 2.65) * 0.016643047382363805), 1e-15);

    // count 0 touches nothing.
    ZeStateVariableState kept{1, 2, 3, 4, 5};
    filterStateVariableFloat(&f, &kept, nullptr, nullptr, 0);
    EXPECT_EQ(kept.ic2eq, 5.0);
}

TEST(ZeFilterKernelsTest, EveryTierComputesTheSameBits)
{
    auto onePole = [](auto entry, std::mt19937& rng, int32_t count)
    {
        std::vector<float> x = ZeKernelBuffer<float>(rng, count);
        std::vector<float> y = x;
        // A feedback magnitude below 1 keeps the recurrence from growing over long counts.
        std::uniform_real_distribution<double> u(-0.999, 0.999);
        const double a = u(rng);
        ZeKernelBytes bytes;
        // The returned state is compared along with the samples, so a tier that differs only in
        // its final state fails too.
        bytes.Add(entry(y.data(), y.data(), count, 1.0 - a, a, u(rng)));
        bytes.Add(y);
        return bytes;
    };
    ZeExpectSameOnEveryTier(filterOnePoleFloat, onePole);
    ZeExpectSameOnEveryTier(filterOnePoleBlockFloat, onePole);
    // The drive pack is empty for the plain kernels and holds one value for the saturated ones, so
    // one body serves both signatures.
    auto svf = [](auto entry, std::mt19937& rng, int32_t count, auto... drive)
    {
        std::uniform_real_distribution<double> u(0.01, 2.0), m(-1.0, 1.0);
        const ZeStateVariableFilter f = Design(u(rng), u(rng), m(rng), m(rng), m(rng));
        ZeStateVariableState s{0, 0, 0, m(rng), m(rng)};
        std::vector<float> x = ZeKernelBuffer<float>(rng, count);
        std::vector<float> y = x;
        entry(&f, &s, x.data(), y.data(), count, drive...);
        ZeKernelBytes bytes;
        bytes.Add(y);
        // Reads five values in a row from band on, which relies on band being the first field of
        // the state and the integrators lying within that run.
        bytes.Add(&s.band, 5);
        return bytes;
    };
    ZeExpectSameOnEveryTier(filterStateVariableFloat, [&](auto e, std::mt19937& r, int32_t n) { return svf(e, r, n); });
    ZeExpectSameOnEveryTier(filterStateVariableTightFloat,
                            [&](auto e, std::mt19937& r, int32_t n) { return svf(e, r, n); });
    ZeExpectSameOnEveryTier(filterStateVariableSaturatedFloat,
                            [&](auto e, std::mt19937& r, int32_t n) { return svf(e, r, n, 0.6); });
    ZeExpectSameOnEveryTier(filterStateVariableSaturatedTightFloat,
                            [&](auto e, std::mt19937& r, int32_t n) { return svf(e, r, n, 1.0); });
}
