// Tests of ZeLevelDetector: settings storage, coefficients, steps, release-time laws, processing,
// hold, linking and settling.
#include "dsp/dynamics/ZeLevelDetector.h"

#include "io/xml/ZeXMLElement.h"
#include "kernels/ZeFilterKernels.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// Tests that pass 1000 Hz have one sample per millisecond, so a release of 0.05 s is 50 samples
// and can be checked by hand.
ZeLevelDetectorSettings MakeSettings(double fs = 48000)
{
    ZeLevelDetectorSettings s;
    s.sampleRate = fs;
    return s;
}

// GetAttribute takes no name: it reads the attribute that HasAttribute has just found, so the two
// calls must stay in this order. The marker text keeps a missing attribute apart from one stored
// with an empty value.
ZeString Text(ZeXMLElement& e, const char* key)
{
    const ZeHashedString name{ZeString::FromUTF8(key)};
    return e.HasAttribute(name) ? e.GetAttribute().ToString() : ZeString("<none>");
}
} // namespace

TEST(ZeLevelDetectorTest, SettingsStoreWritesOnlyChangesAndLoadsModesLeniently)
{
    ZeLevelDetectorSettings s;
    {
        ZeXMLElement e(ZeString("D"));
        ZeStoreContext save{ZeStoreContext::kSaving, &e};
        // SetDefaults turns the hold on, yet a missing "TrueHold" loads as false. So false may be
        // left out when storing, but true must be written or it would be lost on reload.
        s.trueHold = false; // the stored default
        s.Store(save);
        EXPECT_EQ(e.GetAttributeCount(), 0);
    }
    s.attack = 0.02;
    s.trueRMS = false;
    s.trueHold = true;
    s.releaseTimeMode = 5;
    s.attackMode = 7;
    ZeXMLElement e(ZeString("D"));
    ZeStoreContext save{ZeStoreContext::kSaving, &e};
    s.Store(save);
    EXPECT_EQ(Text(e, "ReleaseTimeMode"), ZeString("Opto"));
    EXPECT_EQ(Text(e, "AttackMode"), ZeString("Custom (logarithmic)"));
    EXPECT_EQ(Text(e, "ReleaseMode"), ZeString("<none>"));
    EXPECT_EQ(Text(e, "Release"), ZeString("<none>"));

    ZeLevelDetectorSettings loaded;
    loaded.release = 5; // a missing attribute restores the default
    ZeStoreContext load{0, &e};
    loaded.Store(load);
    EXPECT_DOUBLE_EQ(loaded.attack, 0.02);
    EXPECT_DOUBLE_EQ(loaded.release, 0.01);
    EXPECT_FALSE(loaded.trueRMS);
    EXPECT_TRUE(loaded.trueHold);
    EXPECT_EQ(loaded.releaseTimeMode, 5);
    EXPECT_EQ(loaded.attackMode, 7);

    // Texts in any case; unknown texts fall back; a missing "TrueHold" loads false.
    ZeXMLElement f(ZeString("D"));
    // The object still holds modes 7 and 5 and a true hold from the first load, so the checks
    // below show that loading replaces old values instead of merging with them.
    f.SetAttribute(ZeHashedString("AttackMode"), ZeVariant(ZeString("sLoWeSt")));
    f.SetAttribute(ZeHashedString("ReleaseMode"), ZeVariant(ZeString("Sluggish")));
    f.SetAttribute(ZeHashedString("ReleaseTimeMode"), ZeVariant(ZeString("LINEAR 2")));
    ZeStoreContext load2{0, &f};
    loaded.Store(load2);
    EXPECT_EQ(loaded.attackMode, 0);
    EXPECT_EQ(loaded.releaseMode, 3);
    EXPECT_EQ(loaded.releaseTimeMode, 4);
    EXPECT_FALSE(loaded.trueHold);
    EXPECT_EQ(ZeLevelDetector::ParseReleaseTimeMode(ZeString("")), 0);
    EXPECT_EQ(ZeLevelDetector::ParseShapeMode(ZeString("")), 3);
}

TEST(ZeLevelDetectorTest, ConstructionAndSettingsDefaults)
{
    ZeLevelDetector d;
    for (const ZeEnvelope* shape : {&d.attackShape, &d.releaseShape})
    {
        EXPECT_DOUBLE_EQ(shape->maxY, 4.0);
        EXPECT_TRUE(shape->IsConstant(1.0));
    }
    ZeLevelDetectorSettings s;
    s.sampleRate = 44100;
    s.attack = 3;
    s.trueHold = false;
    s.SetDefaults();
    EXPECT_DOUBLE_EQ(s.sampleRate, 44100);
    EXPECT_DOUBLE_EQ(s.attack, 0.001);
    EXPECT_TRUE(s.trueHold);
    EXPECT_EQ(s.attackMode, 3);
}

// Times become one-pole coefficients exp(-1 / (time x rate)): 0.5 s at 1000 Hz is 500 samples,
// hence exp(-1 / 500). A time of 0 would divide by zero there, so it maps to the coefficient 0,
// which lets the level jump to its target in one step.
TEST(ZeLevelDetectorTest, SetupDerivesCoefficients)
{
    ZeLevelDetector d;
    ZeLevelDetectorSettings s = MakeSettings(1000);
    s.attack = 0;
    s.release = 0.5;
    s.peakHold = 0.0104; // 10.4 samples
    s.rmsLength = 0.01;
    s.trueRMS = false;
    d.Setup(s);
    EXPECT_EQ(d.attackCoefficient, 0.0);
    EXPECT_DOUBLE_EQ(d.manualReleaseCoefficient, std::exp(-1.0 / 500));
    EXPECT_DOUBLE_EQ(d.releaseParameters[ZeLevelDetector::Shortest], 0.001);
    EXPECT_EQ(d.peakSamples, 10);
    EXPECT_TRUE(d.trueHold);
    // 0.01 s is 10 samples, hence exp(-1 / 10). Gain and coefficient add up to 1, so a constant
    // power passes through the averaging unchanged.
    EXPECT_DOUBLE_EQ(d.rmsCoefficient, std::exp(-0.1));
    EXPECT_DOUBLE_EQ(d.rmsGain, 1 - std::exp(-0.1));
    s.peakHold = 0.0106;
    d.Setup(s);
    EXPECT_EQ(d.peakSamples, 11);
    s.peakHold = 0.001; // one sample: the exact hold is off
    d.Setup(s);
    EXPECT_FALSE(d.trueHold);

    // Release-time modes.
    s.releaseMin = 0.1;
    s.threshold = 0.5;
    s.releaseTimeMode = 4;
    d.Setup(s);
    EXPECT_EQ(d.releaseLaw, &ZeLevelDetector::ReleaseLevelDependent);
    // The span between the two release times is divided by the threshold: 0.4 / 0.5 = 0.8. That
    // division is why a threshold of 0 selects a different law further down.
    EXPECT_DOUBLE_EQ(d.releaseParameters[ZeLevelDetector::RateDown], (0.5 - 0.1) / 0.5);
    s.releaseTimeMode = 5; // "Opto": the ends exchanged
    d.Setup(s);
    // After the exchange the slot named Shortest holds the longer time and the rate is negative,
    // -0.8. Code that reads these slots can't assume that Shortest is below Longest.
    EXPECT_DOUBLE_EQ(d.releaseParameters[ZeLevelDetector::Shortest], 0.5);
    EXPECT_DOUBLE_EQ(d.releaseParameters[ZeLevelDetector::RateDown], (0.1 - 0.5) / 0.5);
    s.threshold = 0;
    d.Setup(s);
    EXPECT_EQ(d.releaseLaw, &ZeLevelDetector::ReleaseLevelScaled);
    s.releaseTimeMode = 1;
    s.autoReleaseSpeed = 0.25;
    d.Setup(s);
    // The automatic mode keeps its limits in samples, 0.1 s x 1000 Hz = 100 and 0.5 s x 1000 Hz =
    // 500, while the modes above keep seconds. The channel's autoReleaseTime is in samples too.
    EXPECT_DOUBLE_EQ(d.releaseParameters[ZeLevelDetector::Shortest], 100);
    EXPECT_DOUBLE_EQ(d.releaseParameters[ZeLevelDetector::Longest], 500);
    EXPECT_DOUBLE_EQ(d.releaseParameters[ZeLevelDetector::RateUp], 4);
    EXPECT_DOUBLE_EQ(d.releaseParameters[ZeLevelDetector::RateDown], -4);

    // A shape mode outside the table keeps the previous step with its log flag.
    s.releaseMode = 0;
    // Mode 0 installs another step first, so the SmoothLog found at the end must come from mode 3
    // and have survived mode 12. Step and log flag have to change together, since a log step works
    // on a logarithmic state.
    d.Setup(s);
    s.releaseMode = 3;
    d.Setup(s);
    s.releaseMode = 12;
    d.Setup(s);
    EXPECT_EQ(d.releaseStep, &ZeLevelDetector::SmoothLog);
    EXPECT_TRUE(d.releaseUsesLog);
}

TEST(ZeLevelDetectorTest, StepsAndTheirSelection)
{
    ZeLevelDetectorChannel ch;
    struct Case
    {
        const char* name;
        ZeLevelDetector::StepFunction step;
        double a, b, c, expected;
    } cases[] = {
        {"linear c=0 jumps", &ZeLevelDetector::SmoothLinear, 0.2, 0.9, 0.0, 0.9},
        {"linear c=1 stays", &ZeLevelDetector::SmoothLinear, 0.2, 0.9, 1.0, 0.2},
        {"linear half", &ZeLevelDetector::SmoothLinear, 0.2, 1.0, 0.5, 0.6},
        {"power", &ZeLevelDetector::SmoothPower, 0.5, 1.0, 0.5, std::sqrt(0.5 * (0.25 - 1) + 1)},
        {"root", &ZeLevelDetector::SmoothRoot, 0.25, 1.0, 0.5, 0.75 * 0.75},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // b is the target and c the share of the old value that stays. The power step works on
        // squares: 0.5 x (0.25 - 1) + 1 = 0.625, whose root is about 0.79. The root step goes
        // halfway from 0.5 to 1 and squares the 0.75. None of these steps may touch the log state,
        // as the pointer to it is null.
        EXPECT_NEAR(c.step(ch, c.a, c.b, c.c, 0, nullptr), c.expected, 1e-15);
    }
    // Log steps: k clamped to 1 sets s to d exactly.
    double s = 0.3;
    const double d = std::log(0.8);
    EXPECT_EQ(ZeLevelDetector::SmoothLogRiseFast(ch, 0.1, 0.8, 0.0, d, &s), std::exp(d));
    EXPECT_EQ(s, d);
    s = 0.0;
    // The state moves from 0 to 1 + 0.25 x (0 - 1) = 0.75. It follows the logarithmic target 1.0
    // alone; the linear target 0.5 has no effect on it.
    ZeLevelDetector::SmoothLog(ch, 1, 0.5, 0.25, 1.0, &s);
    EXPECT_DOUBLE_EQ(s, 0.75);

    bool log = false;
    // The second argument picks the step within a mode: mode 3 is linear with true and logarithmic
    // with false. A caller that doesn't need the log flag may pass null, as for mode 0 below.
    EXPECT_EQ(ZeLevelDetector::SelectSmoothingStep(3, true, &log), &ZeLevelDetector::SmoothLinear);
    EXPECT_FALSE(log);
    EXPECT_EQ(ZeLevelDetector::SelectSmoothingStep(3, false, &log), &ZeLevelDetector::SmoothLog);
    EXPECT_TRUE(log);
    EXPECT_EQ(ZeLevelDetector::SelectSmoothingStep(5, false, &log), &ZeLevelDetector::SmoothLogFallSquared);
    EXPECT_EQ(ZeLevelDetector::SelectSmoothingStep(0, false, nullptr), &ZeLevelDetector::SmoothPower);
    EXPECT_EQ(ZeLevelDetector::SelectSmoothingStep(8, true, &log), nullptr);
}

TEST(ZeLevelDetectorTest, ReleaseLawsUpdateEverySixteenthCall)
{
    ZeLevelDetectorChannel ch;
    const double p[6] = {0.5, 0.0, 0.01, 0.5, 0.3, 1000}; // rate down, up, shortest, longest, threshold, fs
    double r = 0.123;
    // The first 15 calls return the coefficient they were given and only count. Setting
    // updateCounter to 15 further down makes the next call the one that computes.
    for (int32_t call = 1; call <= 15; ++call)
        EXPECT_EQ(ZeLevelDetector::ReleaseLevelDependent(p, ch, r, 0.8), r) << call;
    r = ZeLevelDetector::ReleaseLevelDependent(p, ch, r, 0.8);
    // The level 0.8 is 0.5 above the threshold 0.3, so the time is 0.01 + 0.5 x 0.5 = 0.26 s, or
    // 260 samples.
    EXPECT_DOUBLE_EQ(r, std::exp(-1.0 / ((0.01 + 0.5 * 0.5) * 1000)));
    EXPECT_EQ(ch.updateCounter, 0);
    // Never below 1e-4 x the rate.
    const double q[6] = {0.0, 0.0, 0.0, 0.0, 0.3, 1000};
    ch.updateCounter = 15;
    // With all rates and times 0 the floor alone remains: 1e-4 x 1000 = 0.1 sample, which gives
    // exp(-10) instead of a division by zero.
    EXPECT_DOUBLE_EQ(ZeLevelDetector::ReleaseLevelDependent(q, ch, 0, 0.1), std::exp(-1.0 / 0.1));
    ch.updateCounter = 15;
    EXPECT_EQ(ZeLevelDetector::ReleaseLevelScaled(q, ch, 0.5, 0.1), 0.0); // time constant 0

    // Automatic: the time grows above the threshold, shrinks below, within its limits.
    const double a[6] = {-2.0, 2.0, 10.0, 50.0, 0.3, 1000};
    ch.autoReleaseTime = 20;
    ch.updateCounter = 15;
    ZeLevelDetector::ReleaseAutomatic(a, ch, 0, 0.8);
    // The step is rate x distance from the threshold: 20 + 2 x 0.5 = 21, then 21 - 2 x 0.25 =
    // 20.5. The channel keeps the time, so the second update starts from the first.
    EXPECT_DOUBLE_EQ(ch.autoReleaseTime, 21);
    ch.updateCounter = 15;
    ZeLevelDetector::ReleaseAutomatic(a, ch, 0, 0.05);
    EXPECT_DOUBLE_EQ(ch.autoReleaseTime, 20.5);
    ch.updateCounter = 15;
    ch.autoReleaseTime = 11;
    // The plain law would only reach 11 - 2 x 0.2 = 10.6; the fast form gets down to 10, the
    // shortest time allowed.
    EXPECT_DOUBLE_EQ(ZeLevelDetector::ReleaseAutomaticFast(a, ch, 0, 0.1), std::exp(-1.0 / 10));

    // Square root of the distance above the threshold; the time itself is not kept.
    const double s[6] = {0.5, 2.0, 0.01, 0.5, 0.3, 1000};
    ch.autoReleaseTime = 7;
    ch.updateCounter = 15;
    // The time is 0.01 + 2 x 0.5 = 1.01 s, more than the 0.5 in the slot for the longest time, so
    // this law isn't held to that limit.
    EXPECT_DOUBLE_EQ(ZeLevelDetector::ReleaseSquareRoot(s, ch, 0, 0.8),
                     std::exp(-1.0 / ((0.01 + 2.0 * std::sqrt(0.5 * 0.5)) * 1000)));
    ch.updateCounter = 15;
    EXPECT_DOUBLE_EQ(ZeLevelDetector::ReleaseSquareRoot(s, ch, 0, 0.2), std::exp(-1.0 / 10));
    EXPECT_EQ(ch.autoReleaseTime, 7);
    EXPECT_EQ(ZeLevelDetector::ReleaseSquareRoot(s, ch, 0.25, 0.8), 0.25) << "between the updates";
}

TEST(ZeLevelDetectorTest, BlockProcessing)
{
    // Attack 0 with the "Fast" shape jumps to every rising value.
    ZeLevelDetector d;
    ZeLevelDetectorSettings s = MakeSettings(1000);
    s.attack = 0;
    s.release = 0.05;
    d.Setup(s);
    ZeLevelDetectorChannel ch;
    d.ResetChannel(ch);
    std::vector<float> x = {0.01f, 0.25f, 0.36f, 1.0f};
    // ProcessBlock reads powers and writes levels over them in place, so 0.36 comes out as its
    // root, 0.6.
    d.ProcessBlock(ch, x.data(), 4);
    EXPECT_FLOAT_EQ(x[0], 0.1f);
    EXPECT_FLOAT_EQ(x[1], 0.5f);
    EXPECT_FLOAT_EQ(x[2], 0.6f);
    EXPECT_FLOAT_EQ(x[3], 1.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(ch.blockPeak), 1.0f);
    // Silence decays, never below a minimum level above 1e-5.
    s.minimumLevel = 0.2;
    d.Setup(s);
    std::vector<float> zeros(500, 0.0f);
    // The channel isn't reset, so the decay starts from the level 1 of the previous block. 500
    // samples are ten release times of 50 samples, enough to reach the floor.
    d.ProcessBlock(ch, zeros.data(), 500);
    EXPECT_FLOAT_EQ(zeros.back(), 0.2f);
    for (size_t i = 1; i < zeros.size(); ++i)
        ASSERT_LE(zeros[i], zeros[i - 1]);

    // Limit level keeps outputs at 1 or below (not with a floor in the block form).
    s.minimumLevel = 0;
    s.limitLevel = true;
    d.Setup(s);
    std::vector<float> loud(8, 9.0f);
    d.ProcessBlock(ch, loud.data(), 8);
    for (float v : loud)
        EXPECT_LE(v, 1.0f);
    s.minimumLevel = 0.01;
    d.Setup(s);
    loud.assign(8, 9.0f);
    d.ProcessBlock(ch, loud.data(), 8);
    EXPECT_FLOAT_EQ(loud[0], 3.0f);
}

TEST(ZeLevelDetectorTest, OnePoleAveragingRunsTheBlockKernel)
{
    // Averaging without a hold smooths the block in place with the one-pole block kernel and keeps
    // its last output, bit for bit, as the channel's power. Odd block sizes reach the kernel's group
    // of four, its pair and its single tail.
    ZeLevelDetector d;
    ZeLevelDetectorSettings s = MakeSettings(1000);
    s.rmsLength = 0.003;
    s.trueRMS = false;
    s.peakHold = 0;
    s.trueHold = false;
    d.Setup(s);
    ZeLevelDetectorChannel ch;
    d.ResetChannel(ch);
    uint32_t seed = 11;
    // 7 is 4 + 2 + 1, 6 is 4 + 2, 64 is fours alone, 1 is the tail alone and 13 is three fours and
    // a tail. The channel is reset only once, so its power must carry over from block to block.
    for (int32_t size : {7, 6, 64, 1, 13})
    {
        SCOPED_TRACE(size);
        std::vector<float> block(static_cast<size_t>(size));
        for (float& v : block)
        {
            // Unsigned overflow wraps by definition, and the fixed seed repeats the same noise on
            // each run. The shift leaves 24 bits, which a float holds exactly, so v is at least 0
            // and below 1.
            seed = seed * 1664525u + 1013904223u;
            v = static_cast<float>(seed >> 8) / 16777216.0f;
        }
        std::vector<float> expected = block;
        // The reference has to run before ProcessBlock, which replaces ch.power, so that both
        // start from the same state.
        const double power =
            filterOnePoleBlockFloat(expected.data(), expected.data(), size, d.rmsGain, d.rmsCoefficient, ch.power);
        d.ProcessBlock(ch, block.data(), size);
        EXPECT_EQ(ch.power, power);
    }
}

TEST(ZeLevelDetectorTest, TrueHoldHoldsASpikeForHoldPlusOneValues)
{
    ZeLevelDetector d;
    ZeLevelDetectorSettings s = MakeSettings(1000);
    s.attack = 0;
    s.release = 0; // instantaneous release: the output shows the held value
    s.peakHold = 0.010;
    d.Setup(s);
    ZeLevelDetectorChannel ch;
    d.ResetChannel(ch);
    std::vector<float> x(30, 0.0f);
    // The hold is 10 samples, so the spike shows at index 3 and for 10 values more, up to index
    // 13, as the level 2, the root of 4.
    x[3] = 4.0f;
    d.ProcessBlock(ch, x.data(), 30);
    for (int32_t i = 0; i < 30; ++i)
        EXPECT_NEAR(x[i], i >= 3 && i < 14 ? 2.0f : 1e-10f, 1e-6) << i;
}

TEST(ZeLevelDetectorTest, SampleFormEqualsBlockFormWithoutFloor)
{
    struct Case
    {
        const char* name;
        int32_t attackMode, releaseMode, releaseTimeMode;
        double rmsLength;
        bool trueRMS;
        double peakHold;
    } cases[] = {
        {"fast", 3, 3, 0, 0, true, 0},
        {"slowest log attack", 0, 0, 0, 0.002, false, 0},
        {"extreme with true rms", 5, 5, 1, 0.003, true, 0},
        {"medium, decaying hold", 2, 2, 3, 0.0, true, 0.004},
        {"adaptive, linear 2", 4, 4, 4, 0.002, false, 0.004},
        {"custom shapes, opto", 6, 7, 5, 0, true, 0},
    };
    std::vector<float> signal(700);
    uint32_t seed = 7;
    for (size_t i = 0; i < signal.size(); ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const float noise = static_cast<float>(seed >> 8) / 16777216.0f;
        const float env = (i / 100) % 2 ? 0.05f : 0.9f;
        signal[i] = env * noise * env * noise;
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeLevelDetector d;
        ZeLevelDetectorSettings s = MakeSettings(1000);
        s.attack = 0.004;
        s.release = 0.03;
        s.releaseMin = 0.005;
        s.attackMode = c.attackMode;
        s.releaseMode = c.releaseMode;
        s.releaseTimeMode = c.releaseTimeMode;
        s.rmsLength = c.rmsLength;
        s.trueRMS = c.trueRMS;
        s.peakHold = c.peakHold;
        s.trueHold = false;
        d.Setup(s);
        ZeLevelDetectorChannel a, b;
        d.ResetChannel(a);
        d.ResetChannel(b);
        std::vector<float> block = signal;
        int32_t at = 0;
        // The sizes add up to the 700 samples of the signal. Uneven cuts show that the result
        // doesn't depend on where a block ends. Both channels share one detector, so their running
        // state has to live in the channel.
        for (int32_t size : {1, 7, 64, 3, 200, 425})
        {
            d.ProcessBlock(a, block.data() + at, size);
            at += size;
        }
        for (size_t i = 0; i < signal.size(); ++i)
        {
            const double v = d.ProcessSample(b, signal[i]);
            ASSERT_NEAR(block[i], v, 2e-5 * (1 + std::abs(v))) << i;
        }
    }
}

TEST(ZeLevelDetectorTest, LinkedChannels)
{
    ZeLevelDetector d;
    ZeLevelDetectorSettings s = MakeSettings(1000);
    s.attack = 0;
    d.Setup(s);
    std::vector<float> left = {0.5f, -0.5f, 0.25f}, right = {0.5f, -0.5f, 0.25f};
    ZeLevelDetectorChannel c0, c1;
    d.ResetChannel(c0);
    d.ResetChannel(c1);
    ZeLevelDetectorChannel* states[2] = {&c0, &c1};
    const float* in[2] = {left.data(), right.data()};
    std::vector<float> o0(3), o1(3);
    float* out[2] = {o0.data(), o1.data()};
    // ProcessChannels takes signed samples, not powers: 0.5 in gives 0.5 out, where ProcessBlock
    // would give about 0.71.
    d.ProcessChannels(in, out, 3, 2, states, 1.0);
    EXPECT_EQ(o0, o1);
    EXPECT_FLOAT_EQ(o0[0], 0.5f);

    // Link 0.5: own power 0.75, the other's 0.25 (attack 0, so the first value shows the mix).
    std::vector<float> l2 = {1.0f}, r2 = {0.0f};
    const float* in2[2] = {l2.data(), r2.data()};
    ZeLevelDetectorChannel e0, e1;
    d.ResetChannel(e0);
    d.ResetChannel(e1);
    ZeLevelDetectorChannel* states2[2] = {&e0, &e1};
    float p0 = 0, p1 = 0;
    float* out2[2] = {&p0, &p1};
    // The left gets 0.75 x 1 + 0.25 x 0 and the right 0.75 x 0 + 0.25 x 1. Powers are mixed, not
    // levels, hence the roots below. The channels are new because the earlier ones still hold
    // levels.
    d.ProcessChannels(in2, out2, 1, 2, states2, 0.5);
    EXPECT_FLOAT_EQ(p0, std::sqrt(0.75f));
    EXPECT_FLOAT_EQ(p1, std::sqrt(0.25f));
}

TEST(ZeLevelDetectorTest, Settling)
{
    struct Case
    {
        double last, level;
        bool settled;
    } cases[] = {{0.4, 0.4, true}, {0.3, 0.5, true}, {0.5, 0.4, false}, {2e-6, 1e-6, true}};
    // Equal and rising levels count as settled, and a fall from 0.5 to 0.4 doesn't. A fall near
    // 1e-6 is too small to matter and counts as settled.
    for (const Case& c : cases)
    {
        ZeLevelDetectorChannel ch;
        ch.lastLevel = c.last;
        ch.level = c.level;
        EXPECT_EQ(ch.IsSettled(), c.settled) << c.last << " -> " << c.level;
        ZeLevelDetectorChannel copy;
        copy.lastLevel = c.last;
        copy.level = c.level;
        ZeLevelDetectorChannel* list[1] = {&copy};
        EXPECT_EQ(ZeLevelDetector::IsSettled(1, list), c.settled);
    }
    ZeLevelDetectorChannel ch;
    ch.level = 0.7;
    ch.Clear();
    // As -1 is below the cleared level 0, a cleared channel doesn't look like one that is still
    // falling.
    EXPECT_EQ(ch.lastLevel, -1.0);
    EXPECT_EQ(ch.level, 0.0);
}
