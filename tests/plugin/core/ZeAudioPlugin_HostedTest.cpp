// The parameter-driven block operations of hosted processing: gain in decibels, squared gain, pan
// with a pan law, balance, stereo width, dry/wet mix and the fourth-power curve, for constant and
// moving values.
#include "kernels/ZeBlendKernels.h"
#include "kernels/ZeGainKernels.h"
#include "kernels/ZeMixKernels.h"
#include "kernels/ZeStereoKernels.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeAllocationCount.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace
{
// Checks the parameter-driven block operations of a hosted copy plugin by running each on short
// stereo buffers and comparing samples with hand-computed values or with a direct call of the
// matching kernel. A test fills the buffers, puts parameters at rest through Set, and calls one
// stage through plugin(). For a moving value it then pushes the parameter's working value ahead of
// its ramp start before the call. Stages advance that ramp, so a parameter has to be set up again
// before it can move through another block.
struct ZeAudioPluginHostedTest : ::testing::Test
{
    ZeAudioPluginHostedTest()
        : test(new ZeCopyTestPlugin())
    {
        Reset(0.5f, 0.25f);
    }
    // Fills 16 samples per channel. The outputs start at 9.0, a value the inputs do not hold, so a
    // stage that leaves them alone, replaces them or adds to them can be told apart: adding 0.25
    // gives 9.25, replacing gives 0.25.
    void Reset(float left, float right)
    {
        inL.assign(16, left);
        inR.assign(16, right);
        outL.assign(16, 9.0f);
        outR.assign(16, 9.0f);
    }
    ZeAudioPlugin& plugin() { return test.plugin(); }
    // Puts a parameter at rest on a value. The range has to come first, because the normalised
    // value is read back and applied through it. ResetRamp comes last so that the ramp starts at
    // the new value and the next block sees a constant. Tests that want movement change the value
    // after this call.
    static void Set(ZeDoubleParameter& parameter, double minimum, double maximum, double value)
    {
        parameter.SetupRange(nullptr, ZeString("P"), ZeString(), ZeString(), minimum, maximum, value);
        parameter.ApplyNormalizedValue(parameter.GetNormalisedValue());
        parameter.ResetRamp();
    }

    ZeTestHost test;
    std::vector<float> inL, inR, outL, outR;
    // Channel pointer arrays handed to the stages. They are refilled by Inputs() and Outputs() on
    // each call, since assign() on the vectors may move their storage; a pointer kept across a
    // resize would dangle.
    float* in[2] = {nullptr, nullptr};
    float* out[2] = {nullptr, nullptr};
    float** Inputs()
    {
        in[0] = inL.data();
        in[1] = inR.data();
        return in;
    }
    float** Outputs()
    {
        out[0] = outL.data();
        out[1] = outR.data();
        return out;
    }
};
} // namespace

namespace
{
/// A gain whose processing value the test moves ahead of its ramp start, as automation does.
struct MovingGain : ZeDecibelParameter
{
    using ZeDoubleParameter::Working;
};
} // namespace

TEST_F(ZeAudioPluginHostedTest, GainInDecibels)
{
    // Reused by the cases and by the moving block below; each use begins with Set, so no ramp
    // carries over from the one before.
    MovingGain gain;
    struct Case
    {
        const char* name;
        double dB;
        float factor;
        float left;
    };
    // The dB value and the plain factor multiply: 6.0206 dB is 20·log10(2), so 0.5 becomes 1.0,
    // while 0 dB with factor 0.5 gives 0.25. The first case has unity gain but separate arrays, so
    // the stage still has to copy the input.
    for (const Case& c : {Case{"0 dB copies", 0.0, 1.0f, 0.5f}, Case{"twice", 6.020599913279624, 1.0f, 1.0f},
                          Case{"factor alone", 0.0, 0.5f, 0.25f}})
    {
        SCOPED_TRACE(c.name);
        Reset(0.5f, 0.25f);
        Set(gain, -24.0, 24.0, c.dB);
        plugin().ApplyGainDecibels(nullptr, gain, Inputs(), Outputs(), 16, c.factor, 8);
        EXPECT_NEAR(outL[3], c.left, 1e-6);
    }
    Reset(0.5f, 0.25f);
    Set(gain, -24.0, 24.0, 0.0);
    // Input and output are the same arrays here, and the total gain is exactly one, so the 9.0
    // written by Reset must survive.
    plugin().ApplyGainDecibels(nullptr, gain, Outputs(), Outputs(), 16, 1.0f, 8);
    EXPECT_EQ(outL[0], 9.0f) << "the same arrays at 0 dB: nothing to do";
    // A moving value ramps over the block.
    Set(gain, -24.0, 24.0, 0.0);
    // SetValue and the write to Working() move the target to +6.02 dB while the ramp start stays
    // at 0 dB. That gap is what makes the next block ramp instead of applying a constant.
    gain.SetValue(6.020599913279624);
    gain.Working() = gain.GetValue();
    plugin().ApplyGainDecibels(nullptr, gain, Inputs(), Outputs(), 16, 1.0f, 8);
    EXPECT_LT(outL[0], outL[15]);
    // The last sample lies one step short of the target, hence the wide tolerance: 15/16 of the
    // way the gain is 2^(15/16), about 1.915, which gives 0.958 and not 1.0.
    EXPECT_NEAR(outL[15], 1.0f, 0.05f);
}

TEST_F(ZeAudioPluginHostedTest, SquaredGainPanAndMix)
{
    ZeDoubleParameter linear(ZeDoubleLaw::Plain);
    Set(linear, 0.0, 1.0, 0.5);
    // The value is squared before use: 0.5 becomes a gain of 0.25, and 0.5 · 0.25 = 0.125. The
    // next call adds the same amount onto this result, so the order of the two calls matters.
    plugin().ApplyGainSquared(nullptr, linear, Inputs(), Outputs(), 16, false);
    EXPECT_FLOAT_EQ(outL[2], 0.125f);
    plugin().ApplyGainSquared(nullptr, linear, Inputs(), Outputs(), 16, true);
    EXPECT_FLOAT_EQ(outL[2], 0.25f) << "added";

    ZeDoubleParameter pan(ZeDoubleLaw::Plain);
    ZeDoubleParameter law(ZeDoubleLaw::Plain);
    Set(pan, -1.0, 1.0, 0.5);
    Set(law, 0.0, 6.0, 6.0);
    // Panning right by p leaves 1 − p of the left channel and moves the rest across: left 0.5 ·
    // 0.5 = 0.25, right 0.25 + 0.5 · 0.5 = 0.5. The law acts as (law − 6) dB at the extreme, so a
    // law of 6 changes no level.
    plugin().ApplyPanWithLaw(nullptr, pan, law, Inputs(), Outputs(), 16, false);
    EXPECT_FLOAT_EQ(outL[0], 0.25f) << "balance 0.5: left halved";
    EXPECT_FLOAT_EQ(outR[0], 0.5f) << "right takes half the left";
    Set(pan, -1.0, 1.0, 1.0);
    Set(law, 0.0, 6.0, 0.0);
    plugin().ApplyPanWithLaw(nullptr, pan, law, Inputs(), Outputs(), 16, false);
    // Fully right, the channels sum to 0.5 + 0.25 = 0.75. A law of 0 then lowers that by 6 dB, a
    // factor of about 0.501, giving about 0.376. The constant 0.11512925… is ln(10)/20, which
    // turns decibels into an exponent for exp.
    EXPECT_NEAR(outR[0], 0.75 * std::exp(-6.0 * 0.11512925464970228), 1e-6) << "the extreme lowered by 6 dB";
    EXPECT_NEAR(outL[0], 0.0f, 1e-7);
    // A centred pan adds the input as it is (the dry add).
    Set(pan, -1.0, 1.0, 0.0);
    // Taken from the previous hard-right result, so the sum below is checked against what the
    // output really held. The law is still 0 here, which shows that it has no effect at the
    // centre.
    const float before = outL[0];
    plugin().ApplyPanWithLaw(nullptr, pan, law, Inputs(), Outputs(), 16, true);
    EXPECT_FLOAT_EQ(outL[0], before + Inputs()[0][0]);

    ZeDoubleParameter level(ZeDoubleLaw::Plain);
    Set(level, 0.0, 2.0, 2.0);
    Set(pan, -1.0, 1.0, 0.5);
    // Level 2 squares to a gain of 4. Balance 0.5 alone gives 0.25 and 0.5, as in the pan case
    // above, so the results are 1.0 and 2.0.
    plugin().ApplyGainSquaredWithBalance(nullptr, level, pan, Inputs(), Outputs(), 16, false);
    EXPECT_FLOAT_EQ(outL[1], 1.0f) << "the balance scaled by 2 squared";
    EXPECT_FLOAT_EQ(outR[1], 2.0f);
    Set(pan, -1.0, 1.0, 0.0);
    plugin().ApplyGainSquaredWithBalance(nullptr, level, pan, Inputs(), Outputs(), 16, false);
    EXPECT_FLOAT_EQ(outL[1], 2.0f) << "the centre: the squared gain alone";

    ZeDoubleParameter mix(ZeDoubleLaw::Percent);
    struct Case
    {
        const char* name;
        double mix;
        bool equalPower;
        float expected;
    };
    // The output buffer carries the wet signal (2.0) and the input the dry one (0.5). The linear
    // mix weighs them by mix and 1 − mix: at 0.5 that is 1.0 + 0.25 = 1.25. Equal power weighs
    // both by √0.5 at the midpoint, which gives about 1.768.
    for (const Case& c :
         {Case{"wet untouched", 1.0, false, 2.0f}, Case{"dry only", 0.0, false, 0.5f}, Case{"half", 0.5, false, 1.25f},
          Case{"equal power", 0.5, true, static_cast<float>((2.0 + 0.5) * std::sqrt(0.5))}})
    {
        SCOPED_TRACE(c.name);
        Reset(0.5f, 0.25f);
        // The mix works in place and overwrites the wet signal, so it has to be restored for each
        // case after Reset has put 9.0 there.
        outL.assign(16, 2.0f);
        Set(mix, 0.0, 1.0, c.mix);
        plugin().ApplyDryWetMix(nullptr, mix, Inputs(), Outputs(), 16, c.equalPower);
        EXPECT_NEAR(outL[4], c.expected, 1e-6);
    }
}

TEST_F(ZeAudioPluginHostedTest, ConstantStagesGoThroughTheStereoAndMixKernels)
{
    // Values whose products round differently when fused: a constant stage must give what its
    // kernel gives, bit for bit, not a loop of its own.
    constexpr int32_t n = 64;
    std::vector<float> left(n), right(n), wetL(n), wetR(n);
    for (int32_t k = 0; k < n; ++k)
    {
        left[k] = static_cast<float>(std::sin(0.37 * k + 0.1) * 0.731);
        right[k] = static_cast<float>(std::cos(0.53 * k + 0.2) * 0.617);
        wetL[k] = static_cast<float>(std::sin(1.13 * k) * 0.9);
        wetR[k] = static_cast<float>(std::cos(0.71 * k) * 0.8);
    }
    float* inputs[2] = {left.data(), right.data()};
    ZeDoubleParameter pan(ZeDoubleLaw::Plain);
    ZeDoubleParameter law(ZeDoubleLaw::Plain);
    ZeDoubleParameter level(ZeDoubleLaw::Plain);
    ZeDoubleParameter mix(ZeDoubleLaw::Percent);
    Set(law, 0.0, 6.0, 3.3);
    Set(level, 0.0, 2.0, 1.37);
    Set(mix, 0.0, 1.0, 0.37);
    enum class Stage
    {
        PanLaw,
        GainBalance,
        DryWet,
        GainSquaredAdded,
    };
    struct Case
    {
        const char* name;
        Stage stage;
        double pan;
        bool add;
    };
    for (const Case& c :
         {Case{"pan law right", Stage::PanLaw, 0.43, false}, Case{"pan law left, added", Stage::PanLaw, -0.61, true},
          Case{"squared gain with balance", Stage::GainBalance, 0.29, false},
          Case{"squared gain with balance, added", Stage::GainBalance, -0.77, true},
          Case{"linear dry/wet", Stage::DryWet, 0.0, false},
          Case{"squared gain, added", Stage::GainSquaredAdded, 0.0, true}})
    {
        SCOPED_TRACE(c.name);
        Set(pan, -1.0, 1.0, c.pan);
        // Stage and reference start from identical copies of the wet data. The adding cases and
        // the dry/wet mix read what is already in the output, so any difference here would show up
        // as a false mismatch.
        std::vector<float> gotL = wetL, gotR = wetR, wantL = wetL, wantR = wetR;
        float* got[2] = {gotL.data(), gotR.data()};
        // Created after the vectors above, so that their allocations are not counted. The
        // reference kernel calls in the switch fall within the counted span as well.
        const ZeAllocationCount allocations;
        switch (c.stage)
        {
        case Stage::PanLaw:
            plugin().ApplyPanWithLaw(nullptr, pan, law, inputs, got, n, c.add);
            // The reference derives the side gain as the stage must: law 3.3 means 3.3 − 6 = −2.7
            // dB, a factor of about 0.733 at the extreme. It is computed in double and rounded to
            // float once, because an earlier rounding could change the last bit.
            panStereoLawFloat(wantL.data(), wantR.data(), left.data(), right.data(), n, 1.0f, static_cast<float>(c.pan),
                              static_cast<float>(std::exp((3.3 - 6.0) * 0.11512925464970228)), c.add ? 1 : 0, nullptr);
            break;
        case Stage::GainBalance:
            plugin().ApplyGainSquaredWithBalance(nullptr, level, pan, inputs, got, n, c.add);
            // The square is formed in double, 1.37 · 1.37 = 1.8769, and then narrowed. Squaring a
            // float 1.37 could round differently and break the exact comparison.
            panStereoFloat(wantL.data(), wantR.data(), left.data(), right.data(), n, static_cast<float>(1.37 * 1.37),
                           static_cast<float>(c.pan), c.add ? 1 : 0, nullptr);
            break;
        case Stage::DryWet:
            plugin().ApplyDryWetMix(nullptr, mix, inputs, got, n, false);
            // Mix 0.37 weighs the wet buffer by 0.37 and the dry input by 0.63. The dry weight is
            // also taken in double before it is narrowed.
            mixInPlaceFloat(wantL.data(), left.data(), n, 0.37f, static_cast<float>(1.0 - 0.37));
            mixInPlaceFloat(wantR.data(), right.data(), n, 0.37f, static_cast<float>(1.0 - 0.37));
            break;
        case Stage::GainSquaredAdded:
            plugin().ApplyGainSquared(nullptr, level, inputs, got, n, true);
            addScaledFloat(wantL.data(), left.data(), n, static_cast<float>(1.37 * 1.37));
            addScaledFloat(wantR.data(), right.data(), n, static_cast<float>(1.37 * 1.37));
            break;
        }
        EXPECT_EQ(allocations.Count(), 0) << "a constant stage allocates nothing";
        for (int32_t k = 0; k < n; ++k)
        {
            // Compared with ==, not with a tolerance. ASSERT ends the whole test at the first
            // difference, so the remaining cases do not run after a failure.
            ASSERT_EQ(gotL[k], wantL[k]) << "left sample " << k;
            ASSERT_EQ(gotR[k], wantR[k]) << "right sample " << k;
        }
    }
}

namespace
{
/// A plain value whose processing value the test moves ahead of its ramp start.
struct MovingValue : ZeDoubleParameter
{
    MovingValue()
        : ZeDoubleParameter(ZeDoubleLaw::Plain)
    {
    }
    using ZeDoubleParameter::Working;
};
} // namespace

TEST_F(ZeAudioPluginHostedTest, BalanceAndStereoWidth)
{
    MovingValue value;
    struct Case
    {
        const char* name;
        bool width;
        double v;
        bool add;
        float left;
        float right;
    };
    // The level change that goes with the width at its two ends: doubled width is lowered by 4.3
    // dB (about 0.610), mono is raised by 2.3 dB (about 1.303).
    const double narrower = std::pow(10.0, -4.3 / 20.0);
    const double louder = std::pow(10.0, 2.3 / 20.0);
    // Width scales the difference between the channels around their mean. For 0.5 and 0.25 the
    // mean is 0.375 and the half difference 0.125. Width 1 doubles the latter, giving 0.625 and
    // 0.125 before the level change; width −1 removes it, leaving 0.375 on both sides. A balance
    // of −0.5 mirrors the right case: left 0.5 + 0.125 = 0.625, right 0.125.
    const Case cases[] = {
        {"balance right", false, 0.5, false, 0.25f, 0.5f},
        {"balance left", false, -0.5, false, 0.625f, 0.125f},
        {"balance centred copies", false, 0.0, false, 0.5f, 0.25f},
        {"balance added", false, 0.5, true, 9.25f, 9.5f},
        {"width unchanged", true, 0.0, false, 0.5f, 0.25f},
        {"width doubled", true, 1.0, false, static_cast<float>(0.625 * narrower), static_cast<float>(0.125 * narrower)},
        {"width mono", true, -1.0, false, static_cast<float>(0.375 * louder), static_cast<float>(0.375 * louder)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reset(0.5f, 0.25f);
        Set(value, -1.0, 1.0, c.v);
        if (c.width)
            plugin().ApplyStereoWidth(nullptr, value, Inputs(), 16);
        else
            plugin().ApplyBalance(nullptr, value, Inputs(), Outputs(), 16, c.add);
        // The width stage works in place on the arrays it is given, so its result is in the input
        // vectors, while the balance writes to the outputs.
        const std::vector<float>& left = c.width ? inL : outL;
        const std::vector<float>& right = c.width ? inR : outR;
        EXPECT_NEAR(left[7], c.left, 1e-6);
        EXPECT_NEAR(right[7], c.right, 1e-6);
    }

    // A moving balance follows its ramp sample by sample; a moving width holds its value over each
    // modulation sub-block.
    const int32_t step = std::max(1, plugin().GetEffectiveModulationBlockSize());
    // Four sub-blocks, so that the first and the last take different points of the ramp.
    const int32_t n = 4 * step;
    inL.assign(static_cast<size_t>(n), 0.5f);
    inR.assign(static_cast<size_t>(n), 0.25f);
    outL.assign(static_cast<size_t>(n), 0.0f);
    outR.assign(static_cast<size_t>(n), 0.0f);
    Set(value, -1.0, 1.0, 0.0);
    value.SetValue(1.0);
    value.Working() = value.GetValue();
    {
        const ZeAllocationCount count;
        plugin().ApplyBalance(nullptr, value, Inputs(), Outputs(), n, false);
        EXPECT_EQ(count.Count(), 0);
    }
    // The input is constant, so a falling output can come only from the balance moving from centre
    // to hard right, which takes the left channel from 0.5 towards 0.
    EXPECT_GT(outL[0], outL[static_cast<size_t>(n - 1)]);
    EXPECT_NEAR(outL[static_cast<size_t>(n - 1)], 0.0f, 0.05f) << "towards the right";
    // The balance call has used up the ramp, so the value goes back to the centre and is moved
    // again before the width stage runs.
    Set(value, -1.0, 1.0, 0.0);
    value.SetValue(1.0);
    value.Working() = value.GetValue();
    {
        const ZeAllocationCount count;
        plugin().ApplyStereoWidth(nullptr, value, Inputs(), n);
        EXPECT_EQ(count.Count(), 0);
    }
    // With a constant input, equal samples at both ends of the first sub-block mean that one width
    // value was held there. The last sample belongs to the fourth sub-block and has to differ.
    EXPECT_EQ(inL[0], inL[static_cast<size_t>(step - 1)]) << "one width over the first sub-block";
    EXPECT_NE(inL[0], inL[static_cast<size_t>(n - 1)]);
}

// A value moving within the block reaches each sample at its point of the ramp, without an
// allocation: halfway through the block the stage applies the halfway value.
TEST_F(ZeAudioPluginHostedTest, MovingStagesTakeEachSamplesValueWithoutAllocating)
{
    constexpr int32_t n = 64;
    MovingValue moving;
    ZeDoubleParameter still(ZeDoubleLaw::Plain);
    enum class Stage
    {
        PanWithLaw,
        GainWithBalance,
        DryWet
    };
    // Expected values are those at sample n/2, where the ramp has covered half its way. Pan 0 to
    // −1 stands at −0.5, and the law's gain is blended in by the distance from the centre: half of
    // a −6 dB factor gives 1 + 0.5 · (0.501 − 1), about 0.751, so left is about 0.469. A gain from
    // 0 to 2 stands at 1, whose square is 1. The mix halves wet 2.0 and dry 0.5 into 1.25.
    const struct
    {
        const char* name;
        Stage stage;
        double minimum, maximum, from, to; // the moving value
        double other;                      // the still one: the law (dB) or the balance
        float left, right;                 // halfway
    } cases[] = {
        {"pan to the right, 6 dB law", Stage::PanWithLaw, -1.0, 1.0, 0.0, 1.0, 6.0, 0.25f, 0.5f},
        {"pan to the left, 0 dB law", Stage::PanWithLaw, -1.0, 1.0, 0.0, -1.0, 0.0,
         static_cast<float>(0.625 * (1.0 + 0.5 * (std::exp(-6.0 * 0.11512925464970228) - 1.0))),
         static_cast<float>(0.125 * (1.0 + 0.5 * (std::exp(-6.0 * 0.11512925464970228) - 1.0)))},
        {"gain up, centred", Stage::GainWithBalance, 0.0, 2.0, 0.0, 2.0, 0.0, 0.5f, 0.25f},
        {"gain up, balanced right", Stage::GainWithBalance, 0.0, 2.0, 0.0, 2.0, 0.5, 0.25f, 0.5f},
        {"dry to wet", Stage::DryWet, 0.0, 1.0, 0.0, 1.0, 0.0, 1.25f, 1.125f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        inL.assign(n, 0.5f);
        inR.assign(n, 0.25f);
        outL.assign(n, 2.0f);
        outR.assign(n, 2.0f);
        Set(moving, c.minimum, c.maximum, c.from);
        moving.SetValue(c.to);
        moving.Working() = moving.GetValue();
        // The range follows the role of the still value: 0 to 6 for the law, −1 to 1 for the
        // balance. The dry/wet case sets it too but does not pass it on.
        Set(still, c.stage == Stage::PanWithLaw ? 0.0 : -1.0, c.stage == Stage::PanWithLaw ? 6.0 : 1.0, c.other);
        {
            const ZeAllocationCount count;
            switch (c.stage)
            {
            case Stage::PanWithLaw:
                plugin().ApplyPanWithLaw(nullptr, moving, still, Inputs(), Outputs(), n, false);
                break;
            case Stage::GainWithBalance:
                plugin().ApplyGainSquaredWithBalance(nullptr, moving, still, Inputs(), Outputs(), n, false);
                break;
            case Stage::DryWet: plugin().ApplyDryWetMix(nullptr, moving, Inputs(), Outputs(), n, false); break;
            }
            EXPECT_EQ(count.Count(), 0);
        }
        EXPECT_NEAR(outL[n / 2], c.left, 1e-6);
        EXPECT_NEAR(outR[n / 2], c.right, 1e-6);
        // After the block the ramp start has caught up with the processing value. Without this,
        // the next block would repeat the movement and cause a jump.
        EXPECT_EQ(moving.GetRampStart(), moving.GetProcessingValue()) << "the next block starts where this one ended";
    }
}

TEST_F(ZeAudioPluginHostedTest, MovingGainsFormTheirValuesBeforeTheProduct)
{
    // A moving gain in decibels multiplies by the per-sample gains and then by the factor; a moving
    // squared gain squares its values before the product. Both through the product kernels, bit for
    // bit, and without allocating. A twin of the parameter gives the values the stage reads.
    constexpr int32_t n = 64;
    std::vector<float> source(n), start(n);
    for (int32_t k = 0; k < n; ++k)
    {
        // Source and starting output follow different curves, so reading one in place of the
        // other, or dropping the add, changes the result.
        source[k] = static_cast<float>(std::sin(0.37 * k + 0.1) * 0.731);
        start[k] = static_cast<float>(std::cos(1.13 * k) * 0.9);
    }
    enum class Stage
    {
        Decibels,
        Squared,
        SquaredAdded
    };
    struct Case
    {
        const char* name;
        Stage stage;
        double minimum, maximum, from, to;
        float factor;
    };
    for (const Case& c : {Case{"decibels with a factor", Stage::Decibels, -24.0, 24.0, -6.1, 9.3, 0.731f},
                          Case{"decibels", Stage::Decibels, -24.0, 24.0, 3.7, -11.9, 1.0f},
                          Case{"squared", Stage::Squared, 0.0, 2.0, 0.31, 1.73, 1.0f},
                          Case{"squared, added", Stage::SquaredAdded, 0.0, 2.0, 1.61, 0.17, 1.0f}})
    {
        SCOPED_TRACE(c.name);
        // Two parameters in the same state are needed because the stage advances the ramp of the
        // one it reads; the twin still holds the full ramp when the reference is formed
        // afterwards.
        MovingValue moving, twin;
        for (MovingValue* p : {&moving, &twin})
        {
            Set(*p, c.minimum, c.maximum, c.from);
            p->SetValue(c.to);
            p->Working() = p->GetValue();
        }
        // Both channels read the same source; the second starts from the first's start too.
        std::vector<float> got = start, got2 = start, want = start;
        float* inputs[2] = {source.data(), source.data()};
        float* outputs[2] = {got.data(), got2.data()};
        {
            const ZeAllocationCount count;
            if (c.stage == Stage::Decibels)
                plugin().ApplyGainDecibels(nullptr, moving, inputs, outputs, n, c.factor, 2);
            else
                plugin().ApplyGainSquared(nullptr, moving, inputs, outputs, n, c.stage == Stage::SquaredAdded);
            EXPECT_EQ(count.Count(), 0);
        }
        std::vector<float> values(n);
        twin.RenderModulatedBuffer(nullptr, n, values.data());
        // The gains are formed in float, sample by sample, before any product. The order matters
        // for equality: source · (v · v) and (source · v) · v can round differently. The decibel
        // case uses the float constant for the same reason.
        for (float& v : values)
            v = c.stage == Stage::Decibels ? std::exp(v * 0.115129255f) : v * v;
        // The adding kernel gets a scale of 1, and the squared cases carry a factor of 1 as well,
        // so only the first decibel case (0.731) tests that the factor is applied along with the
        // gains.
        if (c.stage == Stage::SquaredAdded)
            multiplyScaledAddFloat(want.data(), source.data(), values.data(), n, 1.0f);
        else
            multiplyScaledFloat(want.data(), source.data(), values.data(), n, c.factor);
        EXPECT_EQ(got, got2);
        // Reports the first differing sample and stops there, so one wrong ramp does not print 64
        // failures. The failure is not fatal, and the next case still runs.
        for (int32_t k = 0; k < n; ++k)
            if (got[k] != want[k])
            {
                ADD_FAILURE() << "sample " << k << ": " << got[k] << " instead of " << want[k];
                break;
            }
    }
}

// A moving linear mix is the crossfade kernel's blend from the dry input into the wet output by the
// parameter's per-sample values, bit for bit, in place and without allocating; a twin of the
// parameter gives the values the stage reads.
TEST_F(ZeAudioPluginHostedTest, MovingLinearMixCrossfadesThroughTheKernel)
{
    constexpr int32_t n = 64; // two leading groups of the kernel
    std::vector<float> dry(n), wet(n);
    for (int32_t k = 0; k < n; ++k)
    {
        dry[k] = static_cast<float>(std::sin(0.37 * k + 0.1) * 0.731);
        wet[k] = static_cast<float>(std::cos(1.13 * k) * 0.9);
    }
    MovingValue moving, twin;
    for (MovingValue* p : {&moving, &twin})
    {
        Set(*p, 0.0, 1.0, 0.13);
        p->SetValue(0.91);
        p->Working() = p->GetValue();
    }
    // The outputs hold the wet signal on entry and are overwritten by the blend. The wet vector
    // itself stays untouched, because the reference needs it below.
    std::vector<float> got = wet, got2 = wet;
    float* inputs[2] = {dry.data(), dry.data()};
    float* outputs[2] = {got.data(), got2.data()};
    {
        const ZeAllocationCount count;
        plugin().ApplyDryWetMix(nullptr, moving, inputs, outputs, n, false);
        EXPECT_EQ(count.Count(), 0);
    }
    std::vector<float> mixes(n);
    twin.RenderModulatedBuffer(nullptr, n, mixes.data());
    std::vector<float> want(n);
    // The mix value is the share of the wet signal: the first sample, at 0.13, takes 0.13 of wet
    // and 0.87 of dry. The reference writes to a separate buffer, while the stage blends in place,
    // and both must agree to the bit.
    crossfadeFloat(want.data(), dry.data(), wet.data(), n, mixes.data());
    EXPECT_EQ(got, got2);
    for (int32_t k = 0; k < n; ++k)
        if (got[k] != want[k])
        {
            ADD_FAILURE() << "sample " << k << ": " << got[k] << " instead of " << want[k];
            break;
        }
}

TEST_F(ZeAudioPluginHostedTest, FourthPowerCurve)
{
    ZeDoubleParameter value(ZeDoubleLaw::Percent);
    float out[16] = {};
    Set(value, 0.0, 1.0, 0.0);
    // Checks the two ends of the curve, 0.05 at value 0 and 100 at value 1. The false result goes
    // with a value at rest, so the test reads just the first element.
    EXPECT_FALSE(plugin().ComputeFourthPowerCurve(nullptr, value, out, 1, 16));
    EXPECT_FLOAT_EQ(out[0], 0.05f);
    Set(value, 0.0, 1.0, 1.0);
    plugin().ComputeFourthPowerCurve(nullptr, value, out, 1, 16);
    EXPECT_FLOAT_EQ(out[0], 100.0f);
}

TEST_F(ZeAudioPluginHostedTest, FrequencyFromOctavesWithKeyTrackingAndLimits)
{
    struct Case
    {
        const char* name;
        double octaves;
        double ratio;
        int32_t trackingMode;
        double tracking;
        double played;
        int32_t root;
        double expected;
    };
    // The expected frequency is 440 · 2^octaves · ratio · (played / root frequency)^tracking, held
    // between 10 and 20000 Hz. At −1 octave and ratio 1.5 that is 220 · 1.5 = 330. Half tracking
    // at 880 Hz over root 69 (440 Hz) gives √2, about 622 Hz. Root 57 is 220 Hz, so playing 440 Hz
    // doubles the result. Ten octaves down would be about 0.43 Hz and is raised to 10.
    const Case cases[] = {
        {"440 Hz at 0 octaves", 0.0, 1.0, 0, 0.0, 0.0, 69, 440.0},
        {"one octave up", 1.0, 1.0, 0, 0.0, 0.0, 69, 880.0},
        {"the ratio scales", -1.0, 1.5, 0, 0.0, 0.0, 69, 330.0},
        {"full tracking an octave above the root", 0.0, 1.0, 1, 1.0, 880.0, 69, 880.0},
        {"half tracking", 0.0, 1.0, 1, 0.5, 880.0, 69, 440.0 * std::sqrt(2.0)},
        {"tracking from root 57", 0.0, 1.0, 1, 1.0, 440.0, 57, 880.0},
        {"tracking off in mode 0", 0.0, 1.0, 0, 1.0, 880.0, 69, 440.0},
        {"no voice pitch, no tracking", 0.0, 1.0, 1, 1.0, 0.0, 69, 440.0},
        {"below 10 Hz clamps", -10.0, 1.0, 0, 0.0, 0.0, 69, 10.0},
        {"above 20 kHz clamps", 10.0, 1.0, 0, 0.0, 0.0, 69, 20000.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeDoubleParameter value(ZeDoubleLaw::Plain);
        Set(value, -10.0, 10.0, c.octaves);
        ZeAudioPlugin::FrequencySettings settings;
        settings.ratio = c.ratio;
        settings.trackingMode = c.trackingMode;
        settings.tracking = c.tracking;
        settings.baseFrequency = c.played;
        settings.rootNote = c.root;
        // A fresh state per case, so no earlier frequency can influence the result.
        ZeAudioPlugin::GlideState glide;
        float out[16] = {};
        EXPECT_FALSE(plugin().ComputeFrequency(settings, nullptr, value, glide, out, 1, 16));
        // The tolerance scales with the frequency, as float precision does: 0.0001 Hz at 10 Hz,
        // 0.2 Hz at 20 kHz.
        EXPECT_NEAR(out[0], c.expected, c.expected * 1e-5);
        // The state keeps the natural logarithm of the frequency after limiting, e.g. ln(10),
        // about 2.303, for the lowest case.
        EXPECT_NEAR(glide.lastLog, std::log(c.expected), 1e-5);
    }
}

TEST_F(ZeAudioPluginHostedTest, FrequencyFollowsThePerSamplePitchAndPreparesAGlide)
{
    ZeDoubleParameter value(ZeDoubleLaw::Plain);
    Set(value, -10.0, 10.0, 0.0);
    float pitch[16];
    // The pitch doubles at sample 8, so a tracked 440 Hz becomes 880 Hz from there on. The checks
    // below read samples 4, 8 and 12, which are multiples of the step of 4 passed to the call.
    for (int32_t k = 0; k < 16; ++k)
        pitch[k] = k < 8 ? 1.0f : 2.0f;
    ZeAudioPlugin::FrequencySettings settings;
    settings.trackingMode = 1;
    settings.tracking = 1.0;
    settings.baseFrequency = 440.0;
    settings.pitchFactor = pitch;
    ZeAudioPlugin::GlideState glide;
    float out[16] = {};
    // True here, in contrast to the constant cases above, because the pitch changes within the
    // block.
    EXPECT_TRUE(plugin().ComputeFrequency(settings, nullptr, value, glide, out, 4, 16));
    EXPECT_NEAR(out[4], 440.0f, 1e-3);
    EXPECT_NEAR(out[8], 880.0f, 1e-3);
    EXPECT_NEAR(out[12], 880.0f, 1e-3);
    EXPECT_DOUBLE_EQ(glide.coefficient, 0.0) << "the first target has nothing to glide from";
    settings.pitchFactor = nullptr;
    settings.glideTime = 0.01;
    // The same glide state is passed again, so there is now a previous frequency to start from.
    // The coefficient is for one step of 4 samples, not for one sample: at 48 kHz it would be 4 ·
    // 0.693 / 480, about 0.0058.
    plugin().ComputeFrequency(settings, nullptr, value, glide, out, 4, 16);
    EXPECT_NEAR(glide.coefficient, 4 * std::log(2.0) / (0.01 * plugin().GetSampleRate()), 1e-12);
}

TEST_F(ZeAudioPluginHostedTest, FrequenciesAreComputedWithoutAllocating)
{
    ZeDoubleParameter value(ZeDoubleLaw::Plain);
    Set(value, -10.0, 10.0, 0.5);
    std::vector<float> pitch(2048, 1.5f);
    std::vector<float> out(2048);
    ZeAudioPlugin::FrequencySettings settings;
    settings.trackingMode = 1;
    settings.tracking = 0.5;
    settings.baseFrequency = 220.0;
    settings.glideTime = 0.05;
    ZeAudioPlugin::GlideState glide;
    // Starts counting once both vectors exist, so that just the two calls are measured. The first
    // runs without a per-sample pitch and the second with one, on a glide state the first has
    // already filled.
    const ZeAllocationCount count;
    plugin().ComputeFrequency(settings, nullptr, value, glide, out.data(), 1, 2048);
    settings.pitchFactor = pitch.data();
    plugin().ComputeFrequency(settings, nullptr, value, glide, out.data(), 0, 2048);
    EXPECT_EQ(count.Count(), 0);
}
