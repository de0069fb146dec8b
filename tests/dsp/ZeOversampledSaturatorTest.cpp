// Tests of ZeOversampledSaturator: the compensation formula, the shaping chain at 1x against a direct
// reference, clamping, the high-pass and the aliasing rejection of eightfold oversampling.
#include "dsp/ZeOversampledSaturator.h"

#include "dsp/ZeGainRamps.h"
#include "tests/support/ZeAllocationCount.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{

constexpr double kPi = 3.14159265358979323846;

std::vector<float> Sine(int32_t n, double f, double rate, double amplitude)
{
    std::vector<float> x(n);
    for (int32_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(amplitude * std::sin(2 * kPi * f * i / rate));
    return x;
}

// Power of the component at frequency f over count samples holding whole cycles of every kHz.
double Power(const std::vector<float>& x, size_t start, size_t count, double f, double rate)
{
    double re = 0, im = 0;
    for (size_t i = 0; i < count; ++i)
    {
        re += x[start + i] * std::cos(2 * kPi * f * i / rate);
        im += x[start + i] * std::sin(2 * kPi * f * i / rate);
    }
    return re * re + im * im;
}

} // namespace

TEST(ZeOversampledSaturatorTest, CompensationGainFollowsTheFit)
{
    ZeOversampledSaturator s;
    s.SetSampleRate(48000);
    EXPECT_NEAR(s.SetShape(0, 0.0, 0.0, false), 0.992546, 1e-6);
    EXPECT_NEAR(s.SetShape(0, 0.0, 0.5, false), std::pow(10.0, -0.0649834137338 * (0.5 + 0.5 * 1.07280905924) / 20),
                1e-7);
    EXPECT_NEAR(s.SetShape(0, 1.0, 0.0, false), 0.125621, 1e-6);
    EXPECT_EQ(s.saturator.type, 5);
    s.SetShape(2, 0.5, 0.25, true);
    EXPECT_EQ(s.saturator.type, 6);
    EXPECT_FLOAT_EQ(s.saturator.mix, 0.25f);
    EXPECT_FLOAT_EQ(s.saturator.asymmetry, 1.5f);
    EXPECT_DOUBLE_EQ(s.harmonics[3], -0.0625);
    EXPECT_DOUBLE_EQ(s.harmonics[5], 0.3);
    EXPECT_EQ(s.bank.count, 8);
    EXPECT_EQ(s.bank.sections[0].pairwise, 1);
    EXPECT_NEAR(s.bank.sections[0].q, 5.1011486187, 1e-9);
    EXPECT_NEAR(s.bank.sections[7].q, 0.5024192862, 1e-9);
}

TEST(ZeOversampledSaturatorTest, WithoutOversamplingMatchesTheChainOnASine)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        double drive, shape;
    };
    const Case cases[] = {{"rational", 0, 0.7, 0.0}, {"arctangent", 1, 0.9, 0.3}, {"clamped", 2, 1.0, 0.6}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeOversampledSaturator s;
        s.SetSampleRate(48000);
        const double gain = s.SetShape(c.mode, c.drive, c.shape, false);
        const std::vector<float> in = Sine(2000, 440, 48000, 1.3);
        std::vector<float> out(in.size());
        ZeOversampledSaturatorState state{};
        s.Process(state, in.data(), out.data(), static_cast<int32_t>(in.size()));

        // Reference: the same saturator, the harmonic shaper, the clip, the gain and the high-pass.
        ZeSaturator sat;
        sat.Setup(c.mode != 0 ? 6 : 5, 0.0, true, false);
        ZeSaturatorState satState;
        std::vector<float> ref(in.size());
        sat.Process(satState, in.data(), ref.data(), static_cast<int32_t>(in.size()), c.drive * c.drive, 0,
                    2 * c.shape + 1, 0);
        ApplyHarmonicShaper(s.harmonics, ref.data(), static_cast<int32_t>(ref.size()));
        ZeBiquad hp;
        hp.Setup(ZeBiquad::HighPass, 0, 10, 48000, 0.7071067811865476);
        double h[4] = {};
        for (float& v : ref)
        {
            if (c.mode > 1)
                v = std::clamp(v, -1.0f, 1.0f);
            v *= static_cast<float>(gain);
        }
        hp.Process(h, ref.data(), ref.data(), static_cast<int32_t>(ref.size()));
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_NEAR(out[i], ref[i], 1e-5) << i;
        if (c.mode == 2)
        {
            EXPECT_LE(*std::max_element(out.begin(), out.end()), gain * 1.0001 + 1e-3);
        }
    }
}

TEST(ZeOversampledSaturatorTest, SourceMayBeTheDestinationAndConstantsDecay)
{
    ZeOversampledSaturator s;
    s.SetSampleRate(48000);
    s.SetShape(1, 0.5, 0.0, true);
    std::vector<float> x(96000, 0.3f);
    ZeOversampledSaturatorState state{};
    for (size_t start = 0; start < x.size(); start += 100)
        s.Process(state, x.data() + start, x.data() + start, 100);
    EXPECT_LT(std::abs(x.back()), 1e-4);
}

TEST(ZeOversampledSaturatorTest, EightfoldOversamplingCutsAliasingByTwentyDecibels)
{
    // A 5 kHz sine at 48 kHz driven hard (twice full scale): harmonics fall on multiples of
    // 5 kHz, and everything on the other whole kHz is aliasing. 4800 samples hold whole cycles.
    auto aliasing = [](bool oversample)
    {
        ZeOversampledSaturator s;
        s.SetSampleRate(48000);
        s.SetShape(1, 1.0, 0.0, oversample);
        const std::vector<float> in = Sine(48000, 5000, 48000, 2.0);
        std::vector<float> out(in.size());
        ZeOversampledSaturatorState state{};
        for (size_t start = 0; start < in.size(); start += 480)
            s.Process(state, in.data() + start, out.data() + start, 480);
        double alias = 0, harmonic = 0;
        for (int32_t k = 1; k < 24; ++k)
            (k % 5 == 0 ? harmonic : alias) += Power(out, 43200, 4800, 1000.0 * k, 48000);
        return 10 * std::log10(alias / harmonic);
    };
    const double plain = aliasing(false);
    const double oversampled = aliasing(true);
    EXPECT_GT(plain, -60.0);
    EXPECT_LT(oversampled, plain - 20.0) << plain << " " << oversampled;
}

// Blocks longer than the stack scratch go in pieces: any block length allocates nothing, and a long
// block gives what calls of at most 100 samples give, with and without oversampling, in place or not.
TEST(ZeOversampledSaturatorTest, BlocksOfAnyLengthAllocateNothingAndMatchShortCalls)
{
    for (const bool oversample : {true, false})
        for (const int32_t n : {17, 1024, 3000})
        {
            ZeOversampledSaturator saturator;
            saturator.SetSampleRate(48000);
            saturator.SetShape(2, 0.8, 0.5, oversample);
            const std::vector<float> x = Sine(n, 3000, 48000, 0.9);
            std::vector<float> whole(n), part = x;
            ZeOversampledSaturatorState wholeState{}, partState{};
            {
                const ZeAllocationCount count;
                saturator.Process(wholeState, x.data(), whole.data(), n);
                EXPECT_EQ(count.Count(), 0) << n;
            }
            for (int32_t offset = 0; offset < n; offset += 100)
                saturator.Process(partState, part.data() + offset, part.data() + offset, std::min(100, n - offset));
            EXPECT_EQ(whole, part) << n << (oversample ? " oversampled" : "");
        }
}
