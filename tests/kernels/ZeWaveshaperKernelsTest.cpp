// Tests of the waveshaper: worked values, a double-precision reference of the per-sample formula,
// the anti-aliased means, the selector table and tier agreement.
#include "kernels/ZeWaveshaperKernels.h"

#include "tests/support/ZeKernelTiers.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{
// The index is the curve type passed to the selector and to CurveS, so the order has to match the
// cases there.
constexpr const char* kCurveNames[7] = {"Sine", "Cubic", "Parabola", "Rational", "Tanh", "PadeTanh", "Arctan"};

// Picks a block processor by curve and mode. The leading 0 asks for the form without
// anti-aliasing, which is why the callers may pass a null state.
WaveshaperProcessor Processor(int type, bool knee, bool fold)
{
    return selectWaveshaper(0, knee ? 1 : 0, fold ? 1 : 0, type);
}

// Mix and asymmetry are stored directly; the scales, gain and clip level come from the setup call.
// Its last argument, the request for anti-aliasing, is off here.
WaveshaperParams Params(int type, double threshold, bool normalized, float mix = 1.0f, float asymmetry = 0.0f)
{
    WaveshaperParams p;
    p.mix = mix;
    p.asymmetry = asymmetry;
    setupWaveshaperParams(&p, type, threshold, normalized, false);
    return p;
}

// Runs a whole vector in one call into a separate output, so the result can serve as the yardstick
// for split and in-place calls.
std::vector<float> WaveshaperKernelsShape(WaveshaperProcessor f, const WaveshaperParams& p, std::vector<float> in)
{
    std::vector<float> out(in.size());
    f(&p, nullptr, in.data(), out.data(), static_cast<int32_t>(in.size()));
    return out;
}

// The bare curve before input and output scaling. The cases are meant for u of 0 and up: the cubic
// and the parabola are not odd functions, so callers pass a magnitude and restore the sign
// themselves.
double CurveS(int curve, double u)
{
    switch (curve)
    {
    case 0: return std::sin(u);
    case 1: return u - 0.15 * u * u - 0.15 * u * u * u;
    case 2: return 1.0 - (u - 1.0) * (u - 1.0);
    case 3: return u / (1.0 + u * u);
    case 4: return std::tanh(u);
    case 5: return u * (u * u + 27.0) / (9.0 * u * u + 27.0);
    default: return std::atan(u);
    }
}

/// The per-sample formula in double precision; the fold argument is formed in float as the
/// processors form it, so both take the same leg of the fold.
double WaveshaperKernelsReference(const WaveshaperParams& p, int curve, bool knee, bool fold, float v)
{
    // Works on the magnitude and puts the sign back at the end. The magnitude falls into one of
    // three zones: linear below the threshold, constant from full scale up when not folding, and
    // the curve for the rest.
    const double a = std::fabs(static_cast<double>(v));
    const double x = knee ? p.threshold : 0.0;
    double m;
    if (knee && a < x)
        m = a * p.gain;
    else if (!fold && a >= 1.0)
        m = p.clipLevel;
    else
    {
        // Measured from the threshold, so the curve part starts at 0 where the linear zone ends.
        double w = a - x;
        if (fold && a > 1.0)
        {
            // The excess over the threshold is rescaled so that the span up to full scale has
            // length 1. With threshold 0.5 and fold scale 2, an input of 1.25 gives t = 1.5.
            const float t = knee ? (std::fabs(v) - p.threshold) * p.foldScale : std::fabs(v);
            const int32_t i = static_cast<int32_t>(t);
            const double f = static_cast<double>(t) - i;
            // Odd whole parts run backwards, which makes a triangle: 1.5 and 2.5 both give 0.5.
            // The factor 1 - x returns to the curve's own span, so the 1.25 above ends at w =
            // 0.25.
            w = ((i & 1) ? 1.0 - f : f) * (knee ? 1.0 - x : 1.0);
        }
        const double u = w * p.inputScale;
        // For the rational curve, w / (1 + u²) is already u / (1 + u²) divided by the input scale,
        // so the output scale is not applied again.
        const double part = curve == 3 ? w / (1.0 + u * u) : p.outputScale * CurveS(curve, u);
        m = (x + part) * p.gain;
    }
    double y = v < 0 ? -m : m;
    // The added term has the sign of the asymmetry, which is positive here, for inputs of both
    // signs; this is what breaks the odd symmetry. Values at or below the limit, including the
    // test's -0.5, skip it.
    if (static_cast<double>(p.asymmetry) > 1e-8)
    {
        const double e = std::min(std::fabs(y), std::fabs(y - v));
        y += p.asymmetry * e * e;
    }
    return v * (1.0 - p.mix) + p.mix * y;
}
} // namespace

TEST(ZeWaveshaperKernelsTest, FollowsTheDoubleReferenceInEveryMode)
{
    std::mt19937 rng(41);
    std::uniform_real_distribution<float> any(-3.0f, 3.0f);
    // 259 is three more than a multiple of 16, so samples are left over after blocks of 4, 8 or
    // 16.
    std::vector<float> in(259);
    for (float& v : in)
        v = any(rng);
    // Exact landmarks that random draws would hardly hit: both ends of full scale, the 0.3
    // threshold, both zeros, and 2, where a fold without threshold returns to 0.
    in[0] = 1.0f, in[1] = -1.0f, in[2] = 0.3f, in[3] = 0.0f, in[4] = -0.0f, in[5] = 2.0f;
    for (int curve = 0; curve < 7; ++curve)
        for (int mode = 0; mode < 4; ++mode)
            for (double threshold : {0.0, 0.3, 0.95})
                for (float asymmetry : {0.0f, 0.4f, -0.5f})
                {
                    // Bit 0 of mode is the fold and bit 1 the threshold, giving the four
                    // combinations.
                    const bool knee = mode >= 2, fold = mode & 1;
                    // A threshold of 0 goes with the modes without a knee and the others with the
                    // knee modes; mixed pairs are skipped.
                    if (knee != (threshold > 0.0))
                        continue;
                    // Odd curve numbers run normalized and even ones not, so both forms are met
                    // without doubling the loops.
                    const WaveshaperParams p = Params(curve, threshold, curve & 1, 0.7f, asymmetry);
                    const std::vector<float> out = WaveshaperKernelsShape(Processor(curve, knee, fold), p, in);
                    for (size_t i = 0; i < in.size(); ++i)
                        ASSERT_NEAR(out[i], WaveshaperKernelsReference(p, curve, knee, fold, in[i]),
                                    4e-5 * (1.0 + std::fabs(in[i])))
                            << kCurveNames[curve] << " knee " << knee << " fold " << fold << " x " << threshold << " k "
                            << asymmetry << " at " << i << " v " << in[i];
                }
}

TEST(ZeWaveshaperKernelsTest, ASamplesResultDoesNotDependOnItsPlaceInTheBlock)
{
    // One call over 237 samples, the same samples one call each, and calls of 5, 3, 9 and the rest:
    // the same bits, in every mode, with a mix that rounds and with the asymmetry term (the
    // threshold's fold scale below full scale and the mix are where block forms could part).
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> any(-2.5f, 2.5f);
    std::vector<float> in(237);
    for (float& v : in)
        v = any(rng);
    in[3] = 0.95f, in[11] = 0.61f, in[20] = -0.999f;
    for (int curve = 0; curve < 7; ++curve)
        for (int mode = 0; mode < 4; ++mode)
            for (float asymmetry : {0.0f, 0.4f})
            {
                const bool knee = mode >= 2, fold = mode & 1;
                // The mix changes with the curve, from 0.3 to about 0.9, so both the dry and the
                // wet part count in each result.
                const WaveshaperParams p = Params(curve, knee ? 0.3 : 0.0, true, 0.3f + 0.1f * curve, asymmetry);
                const WaveshaperProcessor f = Processor(curve, knee, fold);
                const std::vector<float> whole = WaveshaperKernelsShape(f, p, in);
                std::vector<float> single(in.size()), pieces(in.size());
                // With a count of 1, the sample cannot be part of a larger block.
                for (size_t i = 0; i < in.size(); ++i)
                    f(&p, nullptr, &in[i], &single[i], 1);
                int32_t at = 0;
                // The pieces add up to 5 + 3 + 9 + 220 = 237. The odd offsets also move samples to
                // other positions within a block than they had in the single call.
                for (int32_t n : {5, 3, 9, 220})
                {
                    f(&p, nullptr, in.data() + at, pieces.data() + at, n);
                    at += n;
                }
                for (size_t i = 0; i < in.size(); ++i)
                {
                    EXPECT_EQ(single[i], whole[i]) << kCurveNames[curve] << " mode " << mode << " at " << i;
                    EXPECT_EQ(pieces[i], whole[i]) << kCurveNames[curve] << " mode " << mode << " at " << i;
                }
            }
}

TEST(ZeWaveshaperKernelsTest, WorkedValues)
{
    // Normalized clip: just below full scale near 1, at and beyond it exactly 1, sign restored.
    for (int curve = 0; curve < 7; ++curve)
    {
        const std::vector<float> out = WaveshaperKernelsShape(Processor(curve, false, false), Params(curve, 0.0, true),
                                                              {0.99999f, 1.0f, 1.5f, -1.0f, -7.0f});
        // The tolerance allows for the curve's slope just under full scale; the values from 1 on
        // are clipped and compared exactly.
        EXPECT_NEAR(out[0], 1.0f, 2e-4f) << kCurveNames[curve];
        EXPECT_EQ(out[1], 1.0f);
        EXPECT_EQ(out[2], 1.0f);
        EXPECT_EQ(out[3], -1.0f);
        EXPECT_EQ(out[4], -1.0f);
    }
    // Sine folding without threshold: 1.5 folds to 0.5, 2 to 0, 2.5 to 0.5 again (tail and blocks).
    const WaveshaperParams sine = Params(0, 0.0, false);
    // The sine's input is scaled by pi/2 and its output by 2/pi, so small signals pass at unity
    // slope. Half of full scale gives about 0.4502.
    const float half = std::sin(0.5f * 1.5707964f) * 0.63661975f;
    for (size_t n : {3u, 8u, 12u})
    {
        std::vector<float> in(n);
        for (size_t i = 0; i < n; ++i)
            in[i] = (i % 3 == 0) ? 1.5f : (i % 3 == 1) ? 2.0f : -2.5f;
        const std::vector<float> out = WaveshaperKernelsShape(Processor(0, false, true), sine, in);
        for (size_t i = 0; i < n; ++i)
            EXPECT_NEAR(out[i], (i % 3 == 0) ? half : (i % 3 == 1) ? 0.0f : -half, 1e-6f) << n << " " << i;
    }
    // Threshold 1: a hard clipper, folding or not.
    for (int curve = 0; curve < 7; ++curve)
        for (bool fold : {false, true})
        {
            // No span is left above the threshold, so the curve part vanishes. Below 1 the sample
            // is linear, and from 1 on the result is 1 with the input's sign; that is why folding
            // makes no difference.
            const std::vector<float> out = WaveshaperKernelsShape(
                Processor(curve, true, fold), Params(curve, 1.0, true), {0.25f, -0.75f, 0.999f, 1.0f, -3.0f});
            EXPECT_EQ(out, (std::vector<float>{0.25f, -0.75f, 0.999f, 1.0f, -1.0f})) << kCurveNames[curve] << fold;
        }
    // At the threshold the curve starts at x·gain, continuous with the linear zone.
    for (int curve = 0; curve < 7; ++curve)
    {
        // The two inputs are neighbouring floats on either side of the comparison with the
        // threshold, so they take different legs and still have to agree closely.
        const WaveshaperParams p = Params(curve, 0.5, true);
        const std::vector<float> out =
            WaveshaperKernelsShape(Processor(curve, true, false), p, {0.5f, std::nextafter(0.5f, 0.0f)});
        EXPECT_FLOAT_EQ(out[0], 0.5f * p.gain) << kCurveNames[curve];
        EXPECT_NEAR(out[0], out[1], 1e-6f);
    }
    // Mix 0 passes the input; asymmetry 1 on a normalized Tanh clip: 10 gives 2, -10 gives 0.
    EXPECT_EQ(WaveshaperKernelsShape(Processor(4, false, false), Params(4, 0.0, true, 0.0f), {0.3f, -2.0f, 0.7f}),
              (std::vector<float>{0.3f, -2.0f, 0.7f}));
    // The clipped values are 1 and -1, and their distance from the input is 9, so the smaller
    // magnitude is 1. Adding 1 x 1² gives 2 and 0.
    EXPECT_EQ(WaveshaperKernelsShape(Processor(4, false, false), Params(4, 0.0, true, 1.0f, 1.0f), {10.0f, -10.0f}),
              (std::vector<float>{2.0f, 0.0f}));
    // Asymmetry at or below 1e-8 keeps the output odd.
    const std::vector<float> pos =
        WaveshaperKernelsShape(Processor(4, false, false), Params(4, 0.0, true, 1.0f, 1e-9f), {0.3f, 0.6f});
    const std::vector<float> neg =
        WaveshaperKernelsShape(Processor(4, false, false), Params(4, 0.0, true, 1.0f, 1e-9f), {-0.3f, -0.6f});
    EXPECT_EQ(pos[0], -neg[0]);
    EXPECT_EQ(pos[1], -neg[1]);
}

TEST(ZeWaveshaperKernelsTest, CountsAndInPlace)
{
    const WaveshaperParams p = Params(1, 0.2, true, 0.8f, 0.3f);
    const WaveshaperProcessor f = Processor(1, true, true);
    std::vector<float> data{0.5f, 7.0f};
    // Counts of zero and below must leave the data as it is, even though input and output are the
    // same array.
    for (int32_t count : {0, -5})
    {
        f(&p, nullptr, data.data(), data.data(), count);
        EXPECT_EQ(data, (std::vector<float>{0.5f, 7.0f}));
    }
    std::mt19937 rng(3);
    std::vector<float> in = ZeRandomValues<float>(rng, 37, 3.0f);
    const std::vector<float> separate = WaveshaperKernelsShape(f, p, in);
    f(&p, nullptr, in.data(), in.data(), 37);
    // NaN never compares equal to itself, so a pair of NaNs is accepted explicitly.
    for (size_t i = 0; i < in.size(); ++i)
        EXPECT_TRUE(in[i] == separate[i] || (std::isnan(in[i]) && std::isnan(separate[i]))) << i;
}

TEST(ZeWaveshaperKernelsTest, SetupRelations)
{
    // Type 9 is no curve, as the selector's null result for it shows. Setup still gives neutral
    // factors, so gain and clip level are 1.
    const WaveshaperParams none = Params(9, 0.3, true);
    EXPECT_EQ(none.gain, 1.0f);
    EXPECT_EQ(none.clipLevel, 1.0f);
    EXPECT_EQ(none.curvePeak, 1.0f);
    // Type 7 is set up as the cubic. With threshold 0.5 the remaining span is 0.5, so the input
    // scale is doubled and the output scale halved against their values at threshold 0.
    const WaveshaperParams cubic = Params(7, 0.5, false);
    EXPECT_FLOAT_EQ(cubic.inputScale, 1.1941919f * 2.0f);
    EXPECT_FLOAT_EQ(cubic.outputScale, 0.83738637f * 0.5f);
    EXPECT_EQ(cubic.foldScale, 2.0f);
    EXPECT_EQ(cubic.gain, 1.0f);
    // Without normalization the gain is 1, so the clip level is the threshold plus the curve's
    // peak.
    EXPECT_FLOAT_EQ(cubic.clipLevel, 0.5f + cubic.curvePeak);
    // The reciprocal of the remaining span would be about 1e7 here; the fold scale is limited to
    // 100000, which also keeps a threshold of 1 from dividing by zero.
    EXPECT_EQ(Params(0, 0.9999999, true).foldScale, 100000.0f);
    WaveshaperParams aa;
    setupWaveshaperParams(&aa, 4, 0.0, true, true);
    EXPECT_EQ(aa.antialiased, 1);
    EXPECT_FLOAT_EQ(aa.gain, aa.outputScale / aa.curvePeak);
    // Anti-aliasing is granted only without a threshold: at 0.1 the same request comes back as 0.
    setupWaveshaperParams(&aa, 4, 0.1, true, true);
    EXPECT_EQ(aa.antialiased, 0);
}

TEST(ZeWaveshaperKernelsTest, SelectorTable)
{
    // The smallest int is written as a difference because 2147483648 does not fit in an int before
    // the minus sign applies. It checks the lower end of the type range.
    for (int32_t type : {9, -1, 1000, -2147483647 - 1})
        for (uint8_t flags = 0; flags < 8; ++flags)
            EXPECT_EQ(selectWaveshaper(flags & 1, flags & 2, flags & 4, type), nullptr) << type;
    EXPECT_EQ(selectWaveshaper(1, 0, 0, 7), &shapeCubicAntialiased);
    // Once anti-aliasing is chosen, the knee and fold flags have no effect on the result.
    EXPECT_EQ(selectWaveshaper(255, 2, 1, 8), &shapeArctanAntialiased);
    // Types 7 and 8 are second numbers for the cubic (1) and the arctangent (6).
    EXPECT_EQ(selectWaveshaper(0, 2, 255, 1), selectWaveshaper(0, 1, 1, 7));
    EXPECT_EQ(selectWaveshaper(0, 0, 0, 6), selectWaveshaper(0, 0, 0, 8));
    EXPECT_NE(selectWaveshaper(0, 0, 0, 7), selectWaveshaper(0, 0, 1, 7));
    // Every tier hands out the one set of anti-aliased processors and 28 distinct block processors.
    for (KernelTier tier : {KernelTier::Base, KernelTier::AVX2, KernelTier::AVX512})
    {
        const auto select = selectWaveshaper.TierEntry(tier);
        // Starts empty for each tier, so the processors have to differ within a tier; nothing is
        // asserted about block processors of different tiers.
        std::vector<WaveshaperProcessor> seen;
        for (int type = 0; type < 7; ++type)
        {
            EXPECT_EQ(select(1, 1, 1, type), selectWaveshaper(1, 0, 0, type));
            for (int mode = 0; mode < 4; ++mode)
            {
                const WaveshaperProcessor f = select(0, mode >> 1, mode & 1, type);
                EXPECT_EQ(std::count(seen.begin(), seen.end(), f), 0);
                seen.push_back(f);
            }
        }
    }
}

TEST(ZeWaveshaperKernelsTest, AntialiasedMeans)
{
    // Normalized Tanh from a zero state: each change of 1, 1, 1, 0, 0 gives the mean over [0, pi],
    // about 0.7829; a held sample gives the shaped value itself (1 at full scale, 0 at rest), so
    // silence after a signal comes out silent.
    WaveshaperParams tanh;
    setupWaveshaperParams(&tanh, 4, 0.0, true, true);
    WaveshaperAntialiasState state;
    std::vector<float> out(5);
    const std::vector<float> in{1, 1, 1, 0, 0};
    selectWaveshaper(1, 0, 0, 4)(&tanh, &state, in.data(), out.data(), 5);
    // The first mean is ln(cosh(pi)) / pi, about 0.780, divided by the peak tanh(pi), about
    // 0.9963, which gives 0.7829. Going back from 1 to 0 covers the same stretch, so the fourth
    // value is the same.
    const float expected[5] = {0.7829f, 1.0f, 1.0f, 0.7829f, 0.0f};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(out[i], expected[i], 1e-4f) << i;
    EXPECT_EQ(out[4], 0.0f);
    // After the held zero the state is back at rest, so a following block would start as from a
    // new state.
    EXPECT_EQ(state.previousArgument, 0.0);
    EXPECT_EQ(state.previousOutput, 0.0);

    // Every curve: a sample held after a step settles on the curve at that sample (held at full
    // scale beyond it), whatever its sign.
    for (int type = 0; type < 7; ++type)
        for (float v : {0.5f, -0.75f, 1.5f})
        {
            WaveshaperParams p;
            setupWaveshaperParams(&p, type, 0.0, false, true);
            WaveshaperAntialiasState s;
            // The leading 0 starts from rest, the second sample steps to v and the third holds it.
            // Only the third is checked, since the second is a mean over the step.
            const float held[3] = {0.0f, v, v};
            float y[3];
            selectWaveshaper(1, 0, 0, type)(&p, &s, held, y, 3);
            const double c = p.inputScale;
            // The magnitude is limited to full scale before scaling, so 1.5 is expected to settle
            // on the same value as 1 would.
            const double m = std::fmin(std::fabs(v), 1.0) * c;
            // The gain is the one factor applied here. In the anti-aliased setup it already
            // includes the output scale, so multiplying by that as well would count it twice.
            const double shaped = CurveS(type, m) * p.gain;
            EXPECT_NEAR(y[2], v < 0 ? -shaped : shaped, 2e-6) << kCurveNames[type] << " at " << v;
        }

    // Sine from 0 to 2: a quarter period of sin, then the held 1; the first sample of 0 gives 0.
    WaveshaperParams sine;
    setupWaveshaperParams(&sine, 0, 0.0, true, true);
    WaveshaperAntialiasState s0;
    const float step[2] = {0.0f, 2.0f};
    float y[2];
    shapeSineAntialiased(&sine, &s0, step, y, 2);
    EXPECT_EQ(y[0], 0.0f);
    // The step runs over arguments 0 to pi. The sine contributes an area of 1 up to pi/2, the held
    // 1 adds pi/2, and dividing by pi gives about 0.8183.
    EXPECT_NEAR(y[1], (1.0 + 1.5707963267948966) / 3.141592653589793, 1e-6);

    // An empty block stores the state back unchanged; negated input gives negated output.
    const WaveshaperAntialiasState before = s0;
    shapeSineAntialiased(&sine, &s0, step, y, 0);
    EXPECT_EQ(s0.previousOutput, before.previousOutput);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> any(-2.0f, 2.0f);
    std::vector<float> a(50), b(50), ya(50), yb(50);
    // Fills both arrays from one draw, so b is the exact negation of a.
    for (size_t i = 0; i < a.size(); ++i)
        b[i] = -(a[i] = any(rng));
    for (int type = 0; type < 7; ++type)
    {
        WaveshaperParams p;
        setupWaveshaperParams(&p, type, 0.0, type & 1, true);
        // Two separate states, both starting at rest. A shared one would carry the end of the
        // first run into the second and spoil the comparison.
        WaveshaperAntialiasState sa, sb;
        selectWaveshaper(1, 0, 0, type)(&p, &sa, a.data(), ya.data(), 50);
        selectWaveshaper(1, 0, 0, type)(&p, &sb, b.data(), yb.data(), 50);
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_EQ(ya[i], -yb[i]) << kCurveNames[type] << " " << i;
    }
}

TEST(ZeWaveshaperKernelsTest, AntiderivativesMatchTheirCurves)
{
    using Step = float (*)(const WaveshaperParams*, WaveshaperAntialiasState*, float);
    // The order must match CurveS, since k picks both the step function and the reference. These
    // functions are called without parameters, so the results are compared with the bare curve,
    // without gain.
    const Step steps[7] = {evaluateSineAntialiased,     evaluateCubicAntialiased, evaluateParabolaAntialiased,
                           evaluateRationalAntialiased, evaluateTanhAntialiased,  evaluatePadeTanhAntialiased,
                           evaluateArctanAntialiased};
    // The curve argument at full scale for each type. For the cubic it is the point where the
    // slope 1 - 0.3u - 0.45u² reaches zero, so the held part joins its peak smoothly.
    const double c[7] = {1.5707963267948966, 1.1941918983186133, 1, 1, 3.141592653589793, 3, 6.283185307179586};
    for (int k = 0; k < 7; ++k)
    {
        // A small step's mean is the curve in the middle of the step, inside and beyond full scale.
        for (float v : {0.1f, 0.4f, 0.8f, 1.5f, -0.6f})
        {
            WaveshaperAntialiasState s;
            // This call only moves the state to v, and its mean over the step from 0 is dropped.
            // The next call then averages over a step of 1/1024.
            steps[k](nullptr, &s, v);
            const float mean = steps[k](nullptr, &s, v + 1.0f / 1024);
            // Past full scale the curve is held, so the middle is CurveS at c itself. For -0.6 the
            // middle is near -0.5995; the curve is taken at the magnitude and the sign is restored
            // below.
            const double mid =
                std::fabs(v + 0.5 / 1024) > 1.0 ? CurveS(k, c[k]) : CurveS(k, c[k] * std::fabs(v + 0.5 / 1024));
            EXPECT_NEAR(mean, v < 0 ? -mid : mid, 2e-5) << kCurveNames[k] << " at " << v;
        }
        // F is continuous at full scale (the step of one float ulp moves it by slope·ulp·c).
        WaveshaperAntialiasState s;
        steps[k](nullptr, &s, 1.0f);
        // Saved before the next call, which replaces the integral in the state.
        const double inside = s.previousIntegral;
        steps[k](nullptr, &s, std::nextafter(1.0f, 2.0f));
        EXPECT_NEAR(s.previousIntegral, inside, 3e-6) << kCurveNames[k];
    }
}

TEST(ZeWaveshaperKernelsTest, SameOnEveryTier)
{
    for (int type = 0; type < 7; ++type)
        for (int mode = 0; mode < 4; ++mode)
        {
            SCOPED_TRACE(std::string(kCurveNames[type]) + " mode " + std::to_string(mode));
            // The kernel under test is the selector: each tier's entry hands out a processor, and
            // the bytes compared are what that processor writes.
            ZeExpectSameOnEveryTier(selectWaveshaper,
                                    [&](auto select, std::mt19937& rng, int32_t count)
                                    {
                                        const bool knee = mode >= 2;
                                        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
                                        // Threshold, normalization, mix and asymmetry are drawn
                                        // anew for each run. About half the asymmetries are
                                        // negative, so the runs go both with and without the extra
                                        // term.
                                        WaveshaperParams p = Params(type, knee ? unit(rng) : 0.0, rng() & 1, unit(rng),
                                                                    (rng() & 1) ? unit(rng) : -unit(rng));
                                        std::vector<float> in = ZeKernelBuffer<float>(rng, count);
                                        // Doubling every third sample sends more values past full
                                        // scale, into the clip or the later folds.
                                        for (size_t i = 0; i < in.size(); i += 3)
                                            in[i] *= 2.0f;
                                        // A fixed fill keeps the compared bytes defined even for
                                        // elements a processor might not write.
                                        std::vector<float> out(in.size(), 5.0f);
                                        select(0, knee, mode & 1, type)(&p, nullptr, in.data(), out.data(), count);
                                        ZeKernelBytes bytes;
                                        bytes.Add(out);
                                        return bytes;
                                    });
        }
}
