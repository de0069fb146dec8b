// Tests of ZeAllPassWidener and ZeDelayWidener: the side signal's distribution, gain 0, the filter
// switches, the section spacing and the idle comb line.
#include "dsp/ZeStereoWideners.h"

#include "tests/support/ZeAllocationCount.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{

std::vector<float> StereoWidenersNoise(int32_t n, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-0.5f, 0.5f);
    std::vector<float> x(n);
    for (float& v : x)
        v = value(random);
    return x;
}

} // namespace

TEST(ZeStereoWidenersTest, AllPassSetupSpacesSectionsAndSwitchesFilters)
{
    ZeAllPassWidener w;
    EXPECT_EQ(w.sectionCount, 0);
    EXPECT_FLOAT_EQ(w.saturator.asymmetry, 0.5f);
    EXPECT_EQ(w.saturator.type, 2);
    w.Setup(48000, 4, 20.0, 20000.0, 0.0, 0.7);
    EXPECT_EQ(w.sectionCount, 4);
    EXPECT_FALSE(w.highPassOn);
    EXPECT_FALSE(w.lowPassOn);
    // Evenly spaced on a log scale from 20 Hz up to (not including) a third of the rate.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_NEAR(w.sections[i].frequency, 20.0 * std::pow(16000.0 / 20.0, i / 4.0), 1e-6);
    EXPECT_EQ(w.sections[0].type, ZeBiquad::AllPass);
    w.Setup(48000, 4, 20.1, 14000.0, 1.0, 0.7);
    EXPECT_TRUE(w.highPassOn);
    EXPECT_EQ(w.highPass.type, ZeBiquad::HighPass6);
    EXPECT_TRUE(w.lowPassOn);
    EXPECT_EQ(w.lowPass.frequency, 14000.0);
    // A positive curve moves the sections towards the top.
    EXPECT_GT(w.sections[1].frequency, 20.1 * std::pow(14000.0 / 20.1, 1 / 4.0));
    w.Setup(48000, 150, 20.0, 15000.0, 0.0, 0.7);
    EXPECT_EQ(w.sectionCount, 100);
}

TEST(ZeStereoWidenersTest, SideSignalGoesToEvenChannelsAndFromOddOnes)
{
    ZeAllPassWidener w;
    w.Setup(48000, 8, 100.0, 10000.0, 0.0, 0.7);
    const std::vector<float> x = StereoWidenersNoise(3000, 1);
    // Identical inputs: the outputs are x + s and x - s, so their mean is x.
    std::vector<float> left = x, right = x;
    float* stereo[2] = {left.data(), right.data()};
    ZeAllPassWidenerState state{};
    w.Process(state, stereo, 3000, 2, 0.8f, 0.0f, 0.5f, 0.0f);
    double side = 0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        ASSERT_NEAR(0.5f * (left[i] + right[i]), x[i], 1e-6);
        side += std::abs(left[i] - x[i]);
    }
    EXPECT_GT(side, 1.0);

    // A mono input gets the side signal added; the same state layout serves it.
    std::vector<float> mono = x;
    float* one[1] = {mono.data()};
    ZeAllPassWidenerState monoState{};
    w.Process(monoState, one, 3000, 1, 0.8f, 0.0f, 0.5f, 0.0f);
    EXPECT_EQ(mono, left);
}

TEST(ZeStereoWidenersTest, GainZeroLeavesTheChannelsUnchanged)
{
    const std::vector<float> l = StereoWidenersNoise(2000, 2), r = StereoWidenersNoise(2000, 3);
    {
        ZeAllPassWidener w;
        w.Setup(44100, 10, 50.0, 12000.0, 0.5, 1.0);
        std::vector<float> a = l, b = r;
        float* ch[2] = {a.data(), b.data()};
        ZeAllPassWidenerState state{};
        w.Process(state, ch, 2000, 2, 0.0f, 0.0f, 1.0f, 0.0f);
        EXPECT_EQ(a, l);
        EXPECT_EQ(b, r);
    }
    {
        ZeDelayWidener w;
        w.Setup(44100, 441.0, 0.5, 100.0);
        ZeDelayWidenerState state;
        w.ApplyDelays(state);
        std::vector<float> a = l, b = r;
        float* ch[2] = {a.data(), b.data()};
        w.Process(state, ch, 2000, 2, 0.0f, 0.0f, 0.5f, 0.0f, 1.0f, 0.0f);
        EXPECT_EQ(a, l);
        EXPECT_EQ(b, r);
    }
}

TEST(ZeStereoWidenersTest, DelayWidenerDelaysTheMeanAndIdlesItsCombLine)
{
    ZeDelayWidener w;
    w.Setup(48000, 1000.0, 0.25, 20.0);
    EXPECT_EQ(w.firstDelay, 48);
    EXPECT_EQ(w.secondDelay, 12);
    EXPECT_FALSE(w.highPassOn);
    w.Setup(48000, 1000.0, 0.001, 20.5);
    EXPECT_EQ(w.secondDelay, 1);
    EXPECT_TRUE(w.highPassOn);

    w.Setup(48000, 1000.0, 0.25, 0.0);
    ZeDelayWidenerState state;
    w.ApplyDelays(state);
    // An impulse on the left: the side signal is the saturated mean 48 samples later.
    std::vector<float> left(200, 0.0f), right(200, 0.0f);
    left[0] = 0.2f;
    float* ch[2] = {left.data(), right.data()};
    w.Process(state, ch, 200, 2, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(left[48], 0.1f); // mix 0: the saturator passes the mean (0.1)
    EXPECT_FLOAT_EQ(right[48], -0.1f);
    // With comb amounts 0 the second line was not run: it still holds only zeros.
    for (int32_t i = 0; i < state.second.GetLength(); ++i)
        EXPECT_EQ(state.second.GetData()[i], 0.0f);

    // With a comb amount, the further delayed copy is subtracted 12 samples after the first.
    ZeDelayWidenerState combState;
    w.ApplyDelays(combState);
    std::fill(left.begin(), left.end(), 0.0f);
    std::fill(right.begin(), right.end(), 0.0f);
    left[0] = 0.2f;
    w.Process(combState, ch, 200, 2, 1.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(left[60], -0.05f);
}

// Blocks longer than the stack scratch go in pieces: any block length allocates nothing, and a long
// block with ramped gain, mix and comb gives what calls of at most 1000 samples give, each starting
// the ramps where the block has them (steps of powers of two keep every ramp value exact).
TEST(ZeStereoWidenersTest, BlocksOfAnyLengthAllocateNothingAndMatchShortCalls)
{
    ZeAllPassWidener allPass;
    allPass.Setup(48000, 20, 100.0, 8000.0, 0.5, 0.7);
    ZeDelayWidener delay;
    delay.Setup(48000, 300, 0.5, 100.0);
    const float gainStep = 1.0f / 8192, mixStep = 1.0f / 16384, combStep = 1.0f / 32768;
    for (const int32_t n : {17, 1024, 3000})
    {
        const std::vector<float> l = StereoWidenersNoise(n, 7), r = StereoWidenersNoise(n, 8);
        std::vector<float> wholeL = l, wholeR = r, partL = l, partR = r;
        float* whole[2] = {wholeL.data(), wholeR.data()};
        ZeAllPassWidenerState allPassWhole{}, allPassPart{};
        ZeDelayWidenerState delayWhole{}, delayPart{};
        delay.ApplyDelays(delayWhole);
        delay.ApplyDelays(delayPart);
        {
            const ZeAllocationCount count;
            allPass.Process(allPassWhole, whole, n, 2, 0.25f, gainStep, 0.5f, mixStep);
            delay.Process(delayWhole, whole, n, 2, 0.25f, gainStep, 0.125f, combStep, 0.5f, mixStep);
            EXPECT_EQ(count.Count(), 0) << n;
        }
        for (int32_t offset = 0; offset < n; offset += 1000)
        {
            const int32_t piece = std::min(1000, n - offset);
            float* part[2] = {partL.data() + offset, partR.data() + offset};
            const float at = static_cast<float>(offset);
            allPass.Process(allPassPart, part, piece, 2, 0.25f + at * gainStep, gainStep, 0.5f + at * mixStep, mixStep);
            delay.Process(delayPart, part, piece, 2, 0.25f + at * gainStep, gainStep, 0.125f + at * combStep, combStep,
                          0.5f + at * mixStep, mixStep);
        }
        EXPECT_EQ(wholeL, partL) << n;
        EXPECT_EQ(wholeR, partR) << n;
    }
}
