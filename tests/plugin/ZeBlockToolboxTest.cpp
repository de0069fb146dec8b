// The plug-in base's block toolbox (scaled and ramped sums, gain sources on channels, buses and
// buffers, gain with balance, the pan law, dual pan), the offline note render, modulatable
// parameters, and failures inside a block kept from the host.
#include "ZeTestPlugins.h"
#include "core/ZeException.h"
#include "drawing/ZeContent.h"
#include "kernels/ZeGainKernels.h"
#include "kernels/ZeMixKernels.h"
#include "kernels/ZePrecisionKernels.h"
#include "kernels/ZeStereoKernels.h"
#include "tests/support/ZeAllocationCount.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
/// A plug-in base with a settable active channel count and stride.
struct ToolboxOwner : ZeAudioPluginBase
{
    // The stride sets how far apart the buses lie in a channel pointer array. With 2, the second
    // bus starts at pointer 2, which the bus tests below rely on.
    explicit ToolboxOwner(int32_t channels)
    {
        SetActiveChannelCount(channels);
        m_stride = 2;
    }
    using ZeAudioPluginBase::SetActiveChannelCount;
};

/// A decibel gain source whose processing value moved from `from` to `to` dB.
struct GainSource
{
    // The parameter is set up at `from` and then multiplied up to `to`, so old and new gain differ
    // and a block processed next has something to ramp over. Equal arguments skip the scaling and
    // leave a flat gain.
    GainSource(double from, double to)
    {
        gain.SetupRange(nullptr, ZeString("G"), ZeString(), ZeString(), -24.0, 24.0, from);
        // The difference in decibels becomes a linear factor: from 0 to 6.0206 dB it is 10^(6.0206
        // / 20), which is 2.0.
        if (to != from)
            gain.ScaleGain(std::pow(10.0, (to - from) / 20.0));
    }
    ZeDecibelParameter gain;
};

/// A pan or balance value -1..1.
struct PanValue : ZeDoubleParameter
{
    // A plain law with the range -1..1, so the tests can hand over balances, pans and widths as
    // the numbers they then expect back.
    explicit PanValue(double v)
        : ZeDoubleParameter(ZeDoubleLaw::Plain)
    {
        SetRange(-1.0, 1.0);
        SetValue(v);
    }
};

// The log hook is a plain function pointer without a context argument, so the messages have to be
// collected in a global. A test that uses it must clear it first.
std::vector<std::string> g_debugLog;
void RecordDebugLog(const ZeString& text)
{
    g_debugLog.push_back(text.ToUTF8());
}

class ThrowingTestPlugin : public ZeCopyTestPlugin
{
public:
    // Throws on every block before touching a buffer, so the exception has to be stopped by
    // whoever called the plug-in.
    void ProcessBasicPlugin(float**, float**, int32_t) override
    {
        throw ZeException("", "broken", ZeErrorCode::General);
    }
};
} // namespace

TEST(ZeBlockToolboxTest, SumsAndGainRules)
{
    float s[4] = {1, 1, 1, 1};
    float a[4] = {1, 1, 1, 1};
    float b[4] = {2, 2, 2, 2};
    float* one[1] = {s};
    float* two[2] = {a, b};
    // Both destinations take half of the single source on top of what they hold: 1 + 0.5 x 1 = 1.5
    // and 2 + 0.5 x 1 = 2.5.
    ZeAudioPluginBase::AddChannelsScaled(one, 1, two, 2, 4, 0.5);
    EXPECT_EQ(a[0], 1.5f) << "one source into both";
    EXPECT_EQ(b[0], 2.5f);
    // Were the buffers not skipped, a[0] would grow by half of itself, from 1.5 to 2.25.
    ZeAudioPluginBase::AddChannelsScaled(two, 2, two, 2, 4, 0.5);
    EXPECT_EQ(a[0], 1.5f) << "the same buffers with equal counts are skipped";

    float x[4] = {1, 1, 1, 1};
    float y[4] = {};
    float* src[1] = {x};
    float* dst[1] = {y};
    // Sample k gets the gain start + k x step. The last of the four samples adds 1 x (1 + 3 x
    // 0.25) = 1.75 to a zeroed buffer.
    ZeAudioPluginBase::AddChannelsRamped(src, 1, dst, 1, 4, 1.0, 0.25);
    EXPECT_EQ(y[3], 1.75f);
    ZeAudioPluginBase::AddChannelsRamped(src, 1, dst, 1, 4, 0.0, 0.0);
    EXPECT_EQ(y[3], 1.75f) << "a flat zero gain adds nothing";

    struct Case
    {
        const char* name;
        double start, step;
        bool add;
        // `before` fills the output ahead of the call. The 9 in the replacing cases would show up
        // in the result if old content leaked through, and the 1 in the adding cases must stay
        // part of the sum.
        float before, expected0, expected3;
    } cases[] = {
        {"replace, ramp", 1.0, 0.5, false, 9.0f, 2.0f, 5.0f},
        {"replace, flat gain", 3.0, 0.0, false, 9.0f, 6.0f, 6.0f},
        {"replace, unity copies", 1.0, 0.0, false, 9.0f, 2.0f, 2.0f},
        {"add, ramp", 1.0, 0.5, true, 1.0f, 3.0f, 6.0f},
        {"add, flat zero", 0.0, 0.0, true, 1.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const float in[4] = {2, 2, 2, 2};
        float out[4] = {c.before, c.before, c.before, c.before};
        // With an input of 2, the replacing ramp gives 2 x 1.0 = 2 at sample 0 and 2 x (1 + 3 x
        // 0.5) = 5 at sample 3. The adding ramp puts the same values on top of 1, giving 3 and 6.
        ZeAudioPluginBase::ApplyGainToBuffer(in, out, 4, c.start, c.step, c.add);
        EXPECT_FLOAT_EQ(out[0], c.expected0);
        EXPECT_FLOAT_EQ(out[3], c.expected3);
    }
}

TEST(ZeBlockToolboxTest, GainSourcesOnChannelsBusesAndPowers)
{
    ToolboxOwner owner(2);
    // 6.0206 dB is a factor of 2.0, so the flat source doubles and the ramp source runs from 1 to
    // 2.
    GainSource flat(6.0206, 6.0206);
    GainSource ramp(0.0, 6.0206);
    float l[4] = {1, 1, 1, 1}, r[4] = {1, 1, 1, 1}, sl[4] = {1, 1, 1, 1}, sr[4] = {1, 1, 1, 1};
    float* bus[4] = {l, r, sl, sr};
    // Four samples on two buses, processed in place. Afterwards l, r, sl and sr all hold 0.5, and
    // the following expectations start from that value.
    owner.ApplyGainRampToBuses(bus, bus, 4, 2, 0.5, 0.0);
    EXPECT_EQ(sr[2], 0.5f) << "both buses, stride addressing";

    float ol[4] = {}, orr[4] = {};
    float* out[2] = {ol, orr};
    float* in[2] = {l, r};
    // Replacing gives 0.5 x 2 = 1.0. The same call with the add flag then puts another 1.0 on top,
    // hence 2.0.
    owner.ApplyGainSourceToChannels(flat.gain, in, out, 4, 1.0, false);
    EXPECT_NEAR(orr[3], 1.0f, 1e-4f);
    owner.ApplyGainSourceToChannels(flat.gain, in, out, 4, 1.0, true);
    EXPECT_NEAR(orr[3], 2.0f, 1e-4f);
    // The gain goes from 1 to 2 in steps of (2 - 1) / 4. Sample 3 therefore has 1.75, and the full
    // 2 would fall on sample 4, one past the block.
    owner.ApplyGainSourceToBuses(ramp.gain, bus, bus, 4, 2, 1.0, false);
    EXPECT_NEAR(sl[0], 0.5f, 1e-4f) << "the ramp starts at the old gain";
    EXPECT_NEAR(sl[3], 0.5f * 1.75f, 1e-3f);

    GainSource squared(0.0, 6.0206);
    float p[4] = {1, 1, 1, 1};
    float q[4] = {1, 1, 1, 1};
    float* pq[2] = {p, q};
    // The last argument is the exponent applied to the gain, so 1 to 2 becomes 1 to 4. The ramp is
    // linear between these powers: sample 2 gets 1 + 3 x 2/4 = 2.5, whereas squaring a ramped gain
    // would give 1.5 x 1.5 = 2.25.
    owner.ApplyGainSourcePower(squared.gain, pq, 4, 1.0, 2.0);
    EXPECT_NEAR(p[0], 1.0f, 1e-4f);
    EXPECT_NEAR(p[2], 1.0f + 3.0f * 0.5f, 1e-3f) << "1 to 4 over the block";
    // The buffers still carry the ramp of the previous call. Sample 0 was multiplied by 1 there,
    // so it is the one that now shows the plain square, 2 x 2 = 4.
    owner.ApplyGainSourcePower(flat.gain, pq, 4, 1.0, 2.0);
    EXPECT_NEAR(q[0], 4.0f, 1e-3f);

    float single[2] = {1, 1};
    // The extra factor multiplies the source's own gain: 2 x 0.5 = 1, so the in-place buffer keeps
    // its value.
    ZeAudioPluginBase::ApplyGainSourceToBuffer(flat.gain, single, single, 2, 0.5, false);
    EXPECT_NEAR(single[1], 1.0f, 1e-4f);

    float keep[4] = {5, 6, 7, 8};
    float copy[4] = {};
    // Every channel points at the same two buffers, so `copy` changes as soon as any channel is
    // copied, whichever one it is.
    float* from[4] = {keep, keep, keep, keep};
    float* to[4] = {copy, copy, copy, copy};
    owner.SetActiveChannelCount(1);
    // Copying starts at channel 1 and ends at the active channel count. With one active channel
    // that range is empty; with two it holds exactly channel 1.
    owner.CopyRemainingChannels(from, to, 1, 4);
    EXPECT_EQ(copy[0], 0.0f) << "nothing from the first channel on when only one is active";
    owner.SetActiveChannelCount(2);
    owner.CopyRemainingChannels(from, to, 1, 4);
    EXPECT_EQ(copy[3], 8.0f);
}

TEST(ZeBlockToolboxTest, GainRulesGoThroughTheGainKernels)
{
    // A ramped or added gain must give what its gain kernel gives, bit for bit (start and step
    // rounded to floats first).
    constexpr int32_t n = 64;
    // The destination gets its own non-zero content, so that adding and replacing give different
    // results and the rounding of the sum is compared too.
    std::vector<float> in(n), start(n);
    for (int32_t k = 0; k < n; ++k)
    {
        in[k] = static_cast<float>(std::sin(0.37 * k + 0.1) * 0.731);
        start[k] = static_cast<float>(std::cos(1.13 * k) * 0.9);
    }
    struct Case
    {
        const char* name;
        bool add;
        double gain, step;
    };
    for (const Case& c : {Case{"ramp replaces", false, 0.3, 0.0113}, Case{"ramp adds", true, 1.7, -0.0091},
                          Case{"constant adds", true, 0.613, 0.0}})
    {
        SCOPED_TRACE(c.name);
        // Both results begin with the same content, as the adding forms read their destination.
        std::vector<float> got = start, want = start;
        float* src[1] = {in.data()};
        float* dst[1] = {got.data()};
        {
            // The vectors exist before the counter starts and the scope ends right after the
            // check, so just the toolbox call is measured.
            const ZeAllocationCount allocations;
            if (c.add)
                ZeAudioPluginBase::AddChannelsRamped(src, 1, dst, 1, n, c.gain, c.step);
            else
                ZeAudioPluginBase::ApplyGainRampToChannels(src, dst, 1, n, c.gain, c.step);
            EXPECT_EQ(allocations.Count(), 0);
        }
        const auto g = static_cast<float>(c.gain);
        const auto s = static_cast<float>(c.step);
        // The expected result follows the same choice of kernel as the toolbox. A constant added
        // gain has its own kernel, and a ramp with step 0 is not assumed to round the same way.
        if (!c.add)
            applyGainRampFloat(want.data(), in.data(), n, g, s);
        else if (c.step != 0.0)
            addGainRampFloat(want.data(), in.data(), n, g, s);
        else
            addScaledFloat(want.data(), in.data(), n, g);
        // The comparison is exact, with no tolerance. The first difference leaves the whole test,
        // so later cases do not run after a failure.
        for (int32_t k = 0; k < n; ++k)
            ASSERT_EQ(got[k], want[k]) << "sample " << k;
    }
}

TEST(ZeBlockToolboxTest, BalancesGoThroughTheStereoPanKernels)
{
    // Values whose products round differently in double and in the kernels' fused floats: every
    // balance form must give what its pan kernel gives, bit for bit.
    ToolboxOwner owner(2);
    constexpr int32_t n = 64;
    std::vector<float> inL(n), inR(n), start(n);
    for (int32_t k = 0; k < n; ++k)
    {
        inL[k] = static_cast<float>(std::sin(0.37 * k + 0.1) * 0.731);
        inR[k] = static_cast<float>(std::cos(0.53 * k + 0.2) * 0.617);
        start[k] = static_cast<float>(std::sin(1.13 * k) * 0.9);
    }
    // The gain that the law leaves at full balance, relative to 6 dB: 2.7 - 6 = -3.3 dB, about
    // 0.684. At a law of 6 dB the exponent is 0 and the factor 1, which is why that law needs no
    // law kernel.
    const auto edge = static_cast<float>(std::exp((2.7 - 6.0) * 0.11512925464970228));
    struct Case
    {
        const char* name;
        double last, value, law;
        bool add;
    };
    // `last` equal to `value` asks for a constant balance; different values ask for a ramp between
    // them over the block. Together with the law being 6 dB or not, this reaches the four kernels
    // below.
    for (const Case& c :
         {Case{"constant", 0.43, 0.43, 6.0, false}, Case{"constant to the left, added", -0.61, -0.61, 6.0, true},
          Case{"moving", 0.2, 0.7, 6.0, false}, Case{"constant with a law", 0.43, 0.43, 2.7, false},
          Case{"moving with a law, added", -0.3, 0.55, 2.7, true}})
    {
        SCOPED_TRACE(c.name);
        PanValue balance(c.value);
        // A copy, because the toolbox takes the last value as a variable it can update. The
        // expected side works from c.last, which stays as it was.
        double last = c.last;
        std::vector<float> gotL = start, gotR = start, wantL = start, wantR = start;
        {
            const ZeAllocationCount allocations;
            owner.ApplyBalanceWithLaw(balance, last, c.law, inL.data(), inR.data(), gotL.data(), gotR.data(), n, c.add);
            EXPECT_EQ(allocations.Count(), 0);
        }
        const uint8_t add = c.add ? 1 : 0;
        const auto b = static_cast<float>(c.last);
        // The step is worked out in double and rounded once. For the moving case it is (0.7 - 0.2)
        // / 64 = 0.0078125, so the last sample is still one step short of 0.7.
        const auto step = static_cast<float>((c.value - c.last) / n);
        const bool law = c.law != 6.0;
        // The gain is fixed at 1 in all four calls. The ramp kernels take a step after each value,
        // so gain and edge get a step of 0 and the balance alone moves.
        if (c.last == c.value && !law)
            panStereoFloat(wantL.data(), wantR.data(), inL.data(), inR.data(), n, 1.0f, b, add, nullptr);
        else if (c.last == c.value)
            panStereoLawFloat(wantL.data(), wantR.data(), inL.data(), inR.data(), n, 1.0f, b, edge, add, nullptr);
        else if (!law)
            panStereoRampFloat(wantL.data(), wantR.data(), inL.data(), inR.data(), n, 1.0f, 0.0f, b, step, add,
                               nullptr);
        else
            panStereoLawRampFloat(wantL.data(), wantR.data(), inL.data(), inR.data(), n, 1.0f, 0.0f, b, step, edge,
                                  0.0f, add, nullptr);
        for (int32_t k = 0; k < n; ++k)
        {
            ASSERT_EQ(gotL[k], wantL[k]) << "left sample " << k;
            ASSERT_EQ(gotR[k], wantR[k]) << "right sample " << k;
        }
    }
}

TEST(ZeBlockToolboxTest, ScalesSumsMixesAndWidthsGoThroughTheirKernels)
{
    // Samples and gains whose products and sums round differently in a plain loop and in the
    // kernels' fused floats: each stage must give what its kernel gives, bit for bit, and allocate
    // nothing (the mixes' ramps work out their gains on the stack).
    ToolboxOwner owner(2);
    constexpr int32_t n = 300;
    std::vector<float> inL(n), inR(n), outL(n), outR(n);
    for (int32_t k = 0; k < n; ++k)
    {
        inL[k] = static_cast<float>(std::sin(0.37 * k + 0.1) * 0.731);
        inR[k] = static_cast<float>(std::cos(0.53 * k + 0.2) * 0.617);
        outL[k] = static_cast<float>(std::sin(1.13 * k) * 0.9);
        outR[k] = static_cast<float>(std::cos(0.71 * k + 0.4) * 0.83);
    }
    // Equal power takes the gains from a quarter turn of sine and cosine, so their squares add up
    // to 1: x = 0.5 gives about 0.707 for both. The linear form gives 0.5 and 0.5 there. Both
    // forms agree at x = 0 and x = 1.
    auto mixGains = [](double x, bool equalPower, float& wet, float& dry)
    {
        wet = static_cast<float>(equalPower ? std::sin(x * 1.5707963267948966) : x);
        dry = static_cast<float>(equalPower ? std::cos(x * 1.5707963267948966) : 1.0 - x);
    };
    // The sum runs over 0..2 with both signals at full gain in the middle; towards either end one
    // of them fades to 0. Compensation lowers the middle to 0.707 and leaves the ends at 1. For m
    // = 1.37, d is 0.37 and k about 0.815, so a is about 0.514 and b about 0.815.
    auto sumGains = [](double m, bool compensate, float& a, float& b)
    {
        const double d = std::fabs(m - 1.0);
        const double k = compensate ? 0.70710677 * (1.0 - d) + d : 1.0;
        a = static_cast<float>(std::min(2.0 - m, 1.0) * k);
        b = static_cast<float>(std::min(m, 1.0) * k);
    };
    enum class Stage
    {
        Scale,
        Add,
        DryWet,
        Sum,
        Width
    };
    struct Case
    {
        const char* name;
        Stage stage;
        double last, value;
        bool flag; // equal power, compensation
    };
    for (const Case& c : {Case{"scale", Stage::Scale, 0.7131, 0.7131, false}, Case{"add", Stage::Add, 0.0, 0.0, false},
                          Case{"dry/wet, constant", Stage::DryWet, 0.37, 0.37, false},
                          Case{"dry/wet, constant, equal power", Stage::DryWet, 0.61, 0.61, true},
                          Case{"dry/wet, moving", Stage::DryWet, 0.2, 0.9, false},
                          Case{"dry/wet, moving, equal power", Stage::DryWet, 0.8, 0.15, true},
                          Case{"sum, constant", Stage::Sum, 0.43, 0.43, false},
                          Case{"sum, constant, compensated", Stage::Sum, 1.37, 1.37, true},
                          Case{"sum, moving, compensated", Stage::Sum, 0.1, 1.8, true},
                          Case{"width, constant", Stage::Width, 0.61, 0.61, false},
                          Case{"width, constant, compensated", Stage::Width, -0.37, -0.37, true},
                          Case{"width, moving", Stage::Width, -0.4, 0.9, false},
                          Case{"width, moving, compensated", Stage::Width, 0.3, -0.8, true}})
    {
        SCOPED_TRACE(c.name);
        // Scaling, adding, mixing and widening work on the destination's present content, so both
        // sides must start from identical copies.
        std::vector<float> gotL = outL, gotR = outR, wantL = outL, wantR = outR;
        float* src[2] = {inL.data(), inR.data()};
        float* got[2] = {gotL.data(), gotR.data()};
        float* want[2] = {wantL.data(), wantR.data()};
        PanValue value(c.value);
        // The sum has its own parameter because its values reach beyond 1, such as 1.37 and 1.8.
        // In every case both parameters are set, but a stage reads no more than one of them, so a
        // value outside the other's range does not matter.
        ZeDoubleParameter sum(ZeDoubleLaw::Plain);
        sum.SetRange(0.0, 2.0);
        sum.SetValue(c.value);
        double last = c.last;
        {
            const ZeAllocationCount allocations;
            switch (c.stage)
            {
            case Stage::Scale: ZeAudioPluginBase::ScaleChannels(got, 2, n, c.value); break;
            case Stage::Add: ZeAudioPluginBase::AddChannels(src, 2, got, 2, n); break;
            case Stage::DryWet: owner.MixDryWet(value, last, src, got, n, c.flag); break;
            case Stage::Sum: owner.MixSum(sum, last, src, got, n, c.flag); break;
            case Stage::Width: owner.ApplyStereoWidth(value, last, got, n, c.flag); break;
            }
            EXPECT_EQ(allocations.Count(), 0);
        }
        // The scale and add cases have equal values in both fields and so count as not moving.
        const bool moving = c.last != c.value;
        const double step = (c.value - c.last) / n;
        for (int32_t ch = 0; ch < 2; ++ch)
        {
            std::vector<float> g1(n), g2(n);
            switch (c.stage)
            {
            // Scaling is expected to be the ramp kernel with a step of 0, reading and writing the
            // same buffer.
            case Stage::Scale: applyGainRampFloat(want[ch], want[ch], n, static_cast<float>(c.value), 0.0); break;
            case Stage::Add: addToFloat(want[ch], src[ch], n); break;
            case Stage::DryWet:
            case Stage::Sum:
                for (int32_t k = 0; k < n; ++k)
                {
                    // Each position is computed from the start instead of being accumulated, in
                    // double, and the gains are rounded afterwards. Adding the step up sample by
                    // sample would collect rounding errors and break the exact comparison.
                    const double x = moving ? c.last + k * step : c.value;
                    if (c.stage == Stage::DryWet)
                        mixGains(x, c.flag, g1[k], g2[k]);
                    else
                        sumGains(x, c.flag, g1[k], g2[k]);
                }
                // A moving mix uses one pair of gains per sample, since the sine and the
                // compensation are not straight lines. A constant mix has the same gains
                // throughout, so the first pair is enough.
                if (moving)
                    mixWithGainArraysInPlaceFloat(want[ch], src[ch], n, g1.data(), g2.data());
                else
                    mixInPlaceFloat(want[ch], src[ch], n, g1[0], g2[0]);
                break;
            case Stage::Width:
                // Widening handles both channels in a single call, made on the first pass. A
                // second call would widen the result again.
                if (ch == 1)
                    break;
                // The kernels take the width shifted up by 1: the moving case from -0.4 to 0.9
                // runs from 0.6 to 1.9. The shift is constant, so the step stays the same.
                if (moving)
                    widenStereoRampFloat(want[0], want[1], want[0], want[1], n, static_cast<float>(c.last + 1.0),
                                         static_cast<float>(step), c.flag ? 1 : 0);
                else
                    widenStereoFloat(want[0], want[1], want[0], want[1], n, static_cast<float>(c.value + 1.0),
                                     c.flag ? 1 : 0);
                break;
            }
        }
        if (moving)
        {
            // The stage must store the value it ramped to, or the next block would ramp from the
            // old one again. Constant cases start out equal and would prove nothing.
            EXPECT_EQ(last, c.value);
        }
        // The first differing sample of each case, so that every case reports.
        for (int32_t k = 0; k < n; ++k)
            if (gotL[k] != wantL[k] || gotR[k] != wantR[k])
            {
                ADD_FAILURE() << "sample " << k << ": " << gotL[k] << ", " << gotR[k] << " instead of " << wantL[k]
                              << ", " << wantR[k];
                break;
            }
    }
}

TEST(ZeBlockToolboxTest, BalanceLawAndDualPan)
{
    ToolboxOwner owner(2);
    // The pan law multiplies the coefficients by 1 + |b| (c - 1): at 0 dB and full balance, half.
    PanValue balance(1.0);
    // Equal to the balance itself, so no ramp blurs the numbers below.
    double last = 1.0;
    const float inL[2] = {1, 1}, inR[2] = {1, 1};
    float outL[2] = {}, outR[2] = {};
    // At full right the right output is the sum of both inputs, 1 + 1 = 2. The 0 dB law scales it
    // by 10^(-6 / 20) = 0.501187, which leaves about 1.002.
    owner.ApplyBalanceWithLaw(balance, last, 0.0, inL, inR, outL, outR, 2, false);
    EXPECT_NEAR(outR[0], 2.0f * 0.501187f, 1e-5f);
    owner.ApplyBalanceWithLaw(balance, last, 6.0, inL, inR, outL, outR, 2, false);
    EXPECT_NEAR(outR[0], 2.0f, 1e-6f) << "6 dB is the plain kernel";

    struct Case
    {
        const char* name;
        double left, right;
        float expectedL, expectedR;
    } cases[] = {
        {"-1 and +1 leave stereo as it is", -1.0, 1.0, 1.0f, 3.0f},
        {"both centred: the mono sum in both", 0.0, 0.0, 2.0f, 2.0f},
        {"swapped", 1.0, -1.0, 3.0f, 1.0f},
    };
    // Each input has its own pan, and its share in the left output is (1 - pan) / 2, the rest
    // going right. With both centred, each side gets 0.5 x 1 + 0.5 x 3 = 2.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PanValue left(c.left);
        PanValue right(c.right);
        double lastLeft = c.left;
        double lastRight = c.right;
        float l[3] = {1, 1, 1};
        float r[3] = {3, 3, 3};
        // Input and output are the same buffers, so both samples must be read before either is
        // written. The swapped case would otherwise put the new left value, 3, into the right
        // channel as well.
        float* io[2] = {l, r};
        owner.ApplyDualPan(left, lastLeft, right, lastRight, io, io, 3, false);
        EXPECT_FLOAT_EQ(l[2], c.expectedL);
        EXPECT_FLOAT_EQ(r[2], c.expectedR);
    }

    // A changed value ramps from its last value.
    PanValue left(1.0);
    PanValue right(1.0);
    double lastLeft = -1.0;
    double lastRight = 1.0;
    float l[4] = {1, 1, 1, 1};
    float r[4] = {};
    float* io[2] = {l, r};
    // The left input's pan moves from -1 to 1 in steps of 0.5 and reaches the centre at sample 2,
    // where half the signal remains on the left. The right input is silent and cannot hide that.
    owner.ApplyDualPan(left, lastLeft, right, lastRight, io, io, 4, false);
    EXPECT_FLOAT_EQ(l[0], 1.0f);
    EXPECT_FLOAT_EQ(l[2], 0.5f);
    EXPECT_EQ(lastLeft, 1.0);

    // Gain and balance: the gain alone outside stereo.
    GainSource gain(0.0, 0.0);
    PanValue centre(0.5);
    double lastCentre = 0.5;
    float gl[2] = {1, 1}, gr[2] = {1, 1};
    float* pair[2] = {gl, gr};
    // The 0 dB source counts as 1, so the factor 2.0 is the whole gain. The balance of 0.5 moves
    // half of the left signal over to the right.
    owner.ApplyGainAndBalance(gain.gain, centre, lastCentre, pair, pair, 2, 2.0, 0.0, false);
    EXPECT_NEAR(gl[0], 1.0f, 1e-5f) << "2 x (1 - 0.5)";
    EXPECT_NEAR(gr[0], 3.0f, 1e-5f) << "2 x 0.5 + 2";
    owner.SetActiveChannelCount(1);
    // gl[0] is 1 after the stereo pass and is simply doubled. With the balance still applied it
    // would stay at 1.
    owner.ApplyGainAndBalance(gain.gain, centre, lastCentre, pair, pair, 2, 2.0, 0.0, false);
    EXPECT_NEAR(gl[0], 2.0f, 1e-5f);
}

TEST(ZeBlockToolboxTest, ModulatableParameters)
{
    ZeDoubleParameter value(ZeDoubleLaw::Percent);
    // The return value tells whether the state changed, so repeating a request gives false. The
    // modulation object and the flag must appear and disappear together.
    EXPECT_TRUE(value.SetModulatable(nullptr, true));
    EXPECT_FALSE(value.SetModulatable(nullptr, true));
    EXPECT_NE(value.GetModulation(), nullptr);
    EXPECT_TRUE(value.HasFlag(ZeParameterFlag::Modulated));
    EXPECT_TRUE(value.SetModulatable(nullptr, false));
    EXPECT_FALSE(value.SetModulatable(nullptr, false));
    EXPECT_EQ(value.GetModulation(), nullptr);
    EXPECT_FALSE(value.HasFlag(ZeParameterFlag::Modulated));
    ZeChoiceParameter choice;
    EXPECT_FALSE(choice.SetModulatable(nullptr, true)) << "only floating values carry a modulation";
}

TEST(ZeBlockToolboxTest, RenderNoteThroughTheLockedPath)
{
    auto* sine = new ZeSineTestPlugin();
    ZeTestHost host(sine, 48000.0, 2);
    // The 9 is far outside a sine of amplitude 1, so a sample the render leaves unwritten fails
    // the check.
    std::vector<float> left(3000, 9.0f), right(3000, 9.0f);
    float* outputs[2] = {left.data(), right.data()};
    // Note 69 is the A at 440 Hz, and the fourth argument arrives in the plug-in as the amplitude.
    sine->RenderNote(outputs, 3000, 69, 1.0);
    EXPECT_EQ(sine->frequency, 440.0);
    EXPECT_EQ(sine->amplitude, 1.0);
    // The points lie on both sides of sample 1024 and at the very end. A phase restarted at 1024
    // would give 0 there instead of about 0.65, so the note must run on without a break.
    for (int32_t k : {0, 1, 1023, 1024, 2999})
        EXPECT_NEAR(left[static_cast<size_t>(k)], std::sin(6.283185307179586 * 440.0 * k / 48000.0), 1e-3) << k;
    EXPECT_EQ(left, right);
}

TEST(ZeBlockToolboxTest, AFailureInsideABlockGoesToTheDebugLog)
{
    // The usual stereo block and one the interface adapts first (a mono input) end in the same
    // catch-all.
    for (const int32_t providedInputs : {2, 1})
    {
        SCOPED_TRACE(providedInputs);
        // Without clearing, a message from the first case could satisfy the second.
        g_debugLog.clear();
        const ZeDebugLogFunction previous = ZeSetDebugLogFunction(&RecordDebugLog);
        auto* plugin = new ThrowingTestPlugin();
        ZeTestHost host(plugin, 48000.0, 2);
        // The plug-in works in stereo while the host provides either two inputs or one; with one,
        // the interface has to adapt the input before it calls the plug-in.
        host.adapter.SetChannelCounts(providedInputs, 2);
        host.inputs[0].assign(64, 0.5f);
        EXPECT_NO_THROW(host.Process(64));
        // The old hook goes back before the fatal assertion, which would leave the test at once
        // and keep the recorder installed for later tests.
        ZeSetDebugLogFunction(previous);
        ASSERT_FALSE(g_debugLog.empty());
        EXPECT_EQ(g_debugLog.back(), "SYSTEM EXCEPTION! ZeAudioPluginInterface::ProcessAudio");
    }
}

namespace
{
/// A plug-in base with one host parameter that counts the menus it opens.
struct MenuOwner : ZeAudioPluginBase
{
    MenuOwner() { value.SetupRange(nullptr, ZeString("V"), ZeString(), ZeString(), 0.0, 1.0, 0.0); }
    // The parameter list refers to `value`, a member that is destroyed before the base class is.
    // The list must therefore be emptied here, while `value` still exists.
    ~MenuOwner() override { ClearParameters(); }
    void CreateParameters() override { RegisterParameter(&value, ZeString(), 0, 1, false); }
    // Stands in for a real menu: it counts the call and returns true to report that a menu was
    // opened.
    bool ShowParameterMenu(int32_t, void*) override
    {
        ++menus;
        return true;
    }
    ZeDoubleParameter value{ZeDoubleLaw::Percent};
    int32_t menus = 0;
};
} // namespace

TEST(ZeBlockToolboxTest, MenuRequestFollowsRightClickDefault)
{
    MenuOwner owner;
    owner.InitializeParameters(false);
    // Fatal, because the loop below uses record 0.
    ASSERT_EQ(owner.GetRecordCount(), 1);
    struct Case
    {
        const char* name;
        bool rightClickDefault;
        uint8_t modifiers;
        bool opens;
    } cases[] = {
        {"plain right click", false, 0x00, true},
        {"with a modifier key", false, 0x10, false},
        {"plain, RightClickDefault on", true, 0x00, false},
        {"modifier, RightClickDefault on", true, 0x40, true},
    };
    // The menu opens when exactly one of the two holds: a modifier bit is set, or the right-click
    // default is on. Both or neither leave the touch alone.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A static setting shared by every plug-in, so it is put back to false after the loop.
        ZeAudioPluginBase::s_rightClickDefault = c.rightClickDefault;
        const int32_t before = owner.menus;
        ZeParameterTouch touch{nullptr, 4, c.modifiers};
        owner.GetRecord(0)->TouchAutomation(touch);
        EXPECT_EQ(owner.menus - before, c.opens ? 1 : 0);
        // An opened menu uses up the touch and marks it with -1. Otherwise the kind stays at 4.
        EXPECT_EQ(touch.kind, c.opens ? -1 : 4);
    }
    ZeAudioPluginBase::s_rightClickDefault = false;
}

namespace
{
/// A host that lists its child's parameters under "Child".
class ZeNamingHostPlugin : public ZeGainTestPlugin
{
public:
    // The child's parameters join the list only once the child is initialized. A list built
    // earlier lacks them and has to be cleared and built again.
    void CreateParameters() override
    {
        ZeGainTestPlugin::CreateParameters();
        if (child.IsInitialized())
            RegisterSubPluginParameters(*this, child, ZeString("Child"), false);
    }
    ZeGainTestPlugin child;
};
} // namespace

TEST(ZeBlockToolboxTest, ParameterNamesFromTheRoot)
{
    ZeTestHost host(new ZeNamingHostPlugin());
    auto& parent = static_cast<ZeNamingHostPlugin&>(host.plugin());
    ZeAudioPlugin::InitializeSubPlugin(parent, parent.child, false);
    // The list from the host's set-up knows nothing of the child yet, so it is rebuilt now that
    // the child is initialized.
    parent.ClearParameters();
    parent.InitializeParameters(true);
    // The index is looked up by the parameter's address in the child's own list, not in the
    // parent's.
    const int32_t childGain = parent.child.FindParameterObject(&parent.child.gain);
    ASSERT_GE(childGain, 0);
    EXPECT_EQ(parent.child.GetParameterNameFromRoot(childGain).ToUTF8(), "Child - Gain");
    EXPECT_EQ(parent.GetParameterNameFromRoot(0).ToUTF8(), "Gain");
    EXPECT_TRUE(parent.child.GetParameterNameFromRoot(9999).IsEmpty());
    // The parent's list also covers the child's parameters, so it is emptied before the child's
    // own list.
    parent.ClearParameters();
    parent.child.ClearParameters();
}

TEST(ZeBlockToolboxTest, OversamplingChoicesUpdateTheLatency)
{
    auto* plugin = new ZeCopyTestPlugin();
    ZeTestHost host(plugin);
    // Drops what the set-up reported, so that the later count covers just the changes made here.
    host.adapter.latencies.clear();
    // The offline choice does nothing while the host renders in real time.
    plugin->GetOversamplingOfflineParameter().SetIndex(3);
    // Setting the index stores the choice; the notification is what lets the plug-in act on it.
    // Here it must cause neither a new factor nor a latency report.
    plugin->GetOversamplingOfflineParameter().NotifyChange(false, true, false);
    EXPECT_TRUE(host.adapter.latencies.empty());
    EXPECT_EQ(plugin->GetOversamplingFactor(), 1);
    // Index 3 stands for a factor of 4. The change must reach the host as a single latency report
    // that matches the plug-in's own value.
    plugin->GetOversamplingNormalParameter().SetIndex(3);
    plugin->GetOversamplingNormalParameter().NotifyChange(false, true, false);
    EXPECT_EQ(plugin->GetOversamplingFactor(), 4);
    ASSERT_EQ(host.adapter.latencies.size(), 1u);
    EXPECT_EQ(host.adapter.latencies[0], plugin->GetLatency());
    host.Process(64);
}

TEST(ZeBlockToolboxTest, StereoGeneratorsAndHostedConfigurations)
{
    ZeCopyTestPlugin generator;
    generator.ConfigureAsStereoGenerator();
    EXPECT_EQ(generator.GetInputBusCount(), 0);
    EXPECT_EQ(generator.GetMinimalChannelCount(), 2);
    EXPECT_EQ(generator.GetMaximalChannelCount(), 2);
    // The default and the present state are separate: the generator's default becomes on, while
    // the switch itself remains off.
    EXPECT_TRUE(generator.GetHQOversamplingParameter().IsDefaultOn());
    EXPECT_FALSE(generator.GetHQOversamplingParameter().IsOn());

    auto* parent = new ZeCopyTestPlugin();
    ZeTestHost host(parent, 48000.0, 2);
    // The factor is set before the copy because the child takes over the resulting rate, 48000 x 4
    // = 192000. The child adds no oversampling of its own, so both its rates are equal.
    parent->SetOversamplingFactor(4);
    parent->Setup();
    ZeCopyTestPlugin child;
    child.SetMinimalChannels(1);
    // Allows more channels than the copy leaves: the maximum of 16 comes out as 8.
    child.SetMaximalChannels(16);
    parent->CopyProcessingConfiguration(child, true);
    EXPECT_EQ(child.GetSampleRate(), 192000.0) << "the child runs at the parent's processing rate";
    EXPECT_EQ(child.GetProcessingSampleRate(), 192000.0);
    EXPECT_EQ(child.GetMaximalChannelCount(), 8);
    EXPECT_EQ(child.GetHostChannelCount(), 2);
    EXPECT_EQ(child.GetStride(), parent->GetStride());
}

TEST(ZeBlockToolboxTest, DefaultColoursByTypeGoIntoTheWindowDefaults)
{
    // Must be on before the plug-ins are constructed, since their constructor reads the shared
    // configuration.
    ZeAudioPlugin::s_defaultColorsByType = true;
    ZeCopyTestPlugin root;
    // The category has to be known before initialization, which derives the colour scheme from it:
    // "Reverb" gives index 2.
    root.SetCategory(ZeString("Reverb"));
    root.InitializePlugin();
    // Built and initialized while the switch is still on, so its empty defaults come from being a
    // sub-plug-in and not from the setting.
    ZeCopyTestPlugin child;
    child.SetCategory(ZeString("Tools"));
    ZeAudioPlugin::InitializeSubPlugin(root, child, false);
    ZeAudioPlugin::s_defaultColorsByType = false;
    const ZeXMLElement& defaults = root.GetDefSettings();
    EXPECT_EQ(defaults.GetName().ToUTF8(), "DefSettings");
    EXPECT_EQ(defaults.GetAttributeString(ZeHashedString(ZeString("ColorScheme")), ZeString()).ToUTF8(), "2");
    EXPECT_EQ(defaults.GetAttributeString(ZeHashedString(ZeString("SetDefaultColors")), ZeString()).ToUTF8(), "1");
    EXPECT_EQ(root.GetColorSchemeIndex(), 2);
    EXPECT_EQ(child.GetDefSettings().GetAttributeCount(), 0) << "a sub-plug-in writes nothing";

    ZeCopyTestPlugin off;
    // The constructor reads the shared configuration; the switch is off from here on.
    ZeAudioPlugin::s_defaultColorsByType = false;
    off.SetCategory(ZeString("Reverb"));
    off.InitializePlugin();
    EXPECT_EQ(off.GetDefSettings().GetAttributeCount(), 0);
}

TEST(ZeBlockToolboxTest, SmallPluginHelpers)
{
    struct FactorCase
    {
        int32_t factor;
        // Small factors map to one less than themselves, as 1 to 0 and 8 to 7. Further up several
        // factors can share an index, as 9 and 10 do, and 2000 lies beyond the list and falls back
        // to 0.
        int32_t index;
    } factors[] = {{1, 0}, {8, 7}, {9, 8}, {10, 8}, {1024, 14}, {2000, 0}};
    for (const FactorCase& c : factors)
        EXPECT_EQ(FindUpsamplingIndex(c.factor), c.index) << c.factor;

    struct FormatCase
    {
        const char* text;
        // Names are accepted in upper or lower case, but the spelling must fit: the space in "VST
        // 3" makes it unknown, and unknown or empty text gives -1.
        int32_t format;
    } formats[] = {{"vst3", 1}, {"VST", 0}, {"au", 2}, {"AAX", 3}, {"VST 3", -1}, {"", -1}};
    for (const FormatCase& c : formats)
        EXPECT_EQ(ParsePluginFormat(ZeString::FromUTF8(c.text)), c.format) << c.text;

    // Spaces, the hyphen and the exclamation mark are dropped, while letters keep their case and
    // digits stay. Text made of spaces leaves nothing.
    EXPECT_EQ(MakeAlphanumericId(ZeString("  My Plug-in 2!")).ToUTF8(), "MyPlugin2");
    EXPECT_TRUE(MakeAlphanumericId(ZeString("   ")).IsEmpty());

    ZeCopyTestPlugin plugin;
    EXPECT_EQ(plugin.GetGainFactor(), 1.0);
    EXPECT_EQ(plugin.GetBatchMinimumLength(), -1.0);
    std::vector<ZeAudioPlugin*> processors;
    plugin.CollectProcessors(processors);
    // A plug-in without sub-plug-ins collects just itself.
    EXPECT_EQ(processors, std::vector<ZeAudioPlugin*>{&plugin});
}

// The processor flags start at 0x10; bit 1 always answers bit 0 the other way round (a plug-in
// placed in a host's list does not stand alone), and the other bits stay as they are.
TEST(ZeBlockToolboxTest, TheProcessorFlagsFollowWhetherAHostListsThePlugin)
{
    ZeCopyTestPlugin plugin;
    EXPECT_EQ(plugin.GetProcessorFlags(), 0x10);
    // Until this update neither of the two low bits is set. Not being listed then sets bit 1: 0x10
    // + 0x02 = 0x12.
    plugin.UpdateFlags();
    EXPECT_EQ(plugin.GetProcessorFlags(), 0x12) << "not listed: stands alone";
    // The repeated `true` shows that the call sets a state and does not toggle it. Going back and
    // forth must leave no bit behind.
    const struct
    {
        bool inList;
        uint8_t flags;
    } steps[] = {{true, 0x11}, {true, 0x11}, {false, 0x12}, {true, 0x11}, {false, 0x12}};
    for (const auto& step : steps)
    {
        plugin.SetListedInHost(step.inList);
        EXPECT_EQ(plugin.GetProcessorFlags(), step.flags) << step.inList;
    }
}

// A host asking for the id of a parameter outside the list gets an empty text, not a neighbour's.
TEST(ZeBlockToolboxTest, AParameterIdOutsideTheHostListIsEmpty)
{
    ZeTestHost host(new ZeGainTestPlugin(), 48000.0, 2);
    ZeAudioPlugin& plugin = host.plugin();
    const int32_t count = plugin.GetRecordCount();
    // With an empty list, index 0 and count - 1 would not be valid, so the test stops here.
    ASSERT_GT(count, 0);
    EXPECT_FALSE(plugin.GetParameterID(0).IsEmpty());
    EXPECT_FALSE(plugin.GetParameterID(count - 1).IsEmpty());
    for (const int32_t index : {-1, count, count + 1})
        EXPECT_TRUE(plugin.GetParameterID(index).IsEmpty()) << index;
}

// A plug-in's own list row: its name as a one-line text; the name its host gives it wins.
TEST(ZeBlockToolboxTest, APluginsListContentIsItsDisplayName)
{
    ZeCopyTestPlugin plugin;
    plugin.SetName(ZeString("ZeCopy"));
    ZeContentPtr content = plugin.GetContent();
    // Fatal, because the lines below read through this pointer.
    ASSERT_NE(content.Get(), nullptr);
    EXPECT_EQ(content.GetText().ToUTF8(), "ZeCopy");
    EXPECT_EQ(content.Get()->textFlags, 24);
    EXPECT_EQ(content.Get()->textColorIndex, 0) << "a plug-in no host holds is never the active one";
    // The content is fetched again after the change, and the display name now takes the place of
    // the name in it. Name and title are separate texts and must not follow.
    plugin.SetDisplayName(ZeString("Copy 1"));
    EXPECT_EQ(plugin.GetContent().GetText().ToUTF8(), "Copy 1");
    EXPECT_EQ(plugin.GetName().ToUTF8(), "ZeCopy") << "the name stays";
    EXPECT_TRUE(plugin.GetTitle().IsEmpty());
}
