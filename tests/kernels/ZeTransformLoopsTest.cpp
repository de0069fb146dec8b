// Tests of the waveform transformation loops, the power-law gain and the spectral tilt: worked
// values, a double-precision reference of every mode at both depth rates, block coverage, progress
// and depth indexing, and tier agreement.
#include "kernels/ZeTransformLoops.h"

#include "tests/support/ZeKernelTiers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{
using AudioLoop = ZeKernel<void(float*, const float*, const float*, int32_t)>;
using ControlLoop = ZeKernel<void(float*, const float*, const float*, int64_t, int32_t, int32_t*, int32_t)>;

/// The mode's formula in double precision from float inputs x (in), v (out on entry) and p. Branch
/// tests use the same float split points as the loops, so both take the same branch.
using Formula = double (*)(float x, float v, float p);

double PulseWidth(double x, float c)
{
    return x <= c ? 0.5 * x / c : 0.5 + 0.5 * (x - c) / (1.0 - c);
}
// The exponent is 1 at p = 0.5 and grows to 8 towards either end. Above the middle the power bends
// the ramp down, below it the mirrored power bends it up: x = 0.5 gives about 0.0039 at p = 1 and
// about 0.9961 at p = 0. With cap set, the upper leg is also limited to 1, as the lower leg is
// limited to 0.
double Smooth(double x, double p, bool cap)
{
    if (p >= 0.5)
    {
        const double y = std::pow(x, std::pow(8.0, 2 * p - 1));
        return cap ? std::min(1.0, y) : y;
    }
    return std::max(0.0, 1.0 - std::pow(1.0 - x, std::pow(8.0, 1 - 2 * p)));
}

// One row ties a mode's loops to the reference they are measured against. The tests walk the
// table, so a new row is covered by the reference, in-place and tier tests without further code.
struct Mode
{
    const char* name;
    const AudioLoop* audio;
    const ControlLoop* control; // null: "Phase", whose complete loop works inline
    // A plain function pointer, so the lambdas in the table must not capture anything.
    Formula formula;
};

// The formulas name their first argument x or r and their second v. A formula that leaves v
// unnamed does not depend on what the output array held before, and the in-place test relies on
// that difference.
const Mode kModes[] = {
    {"PWM", &transformPWM, &transformPWMDecimated,
     [](float x, float, float p) { return PulseWidth(x, std::fmaf(0.98f, p, 0.01f)); }},
    {"PWMSmooth", &transformPWMSmooth, &transformPWMSmoothDecimated,
     [](float x, float, float p) { return Smooth(x, p, false); }},
    {"PWMPadded", &transformPWMPadded, &transformPWMPaddedDecimated,
     [](float x, float, float p)
     {
         // The split runs from 0.01 at p = 0 to 1 at p = 1. The ramp reaches 1 at the split and
         // the rest of the cycle is 0.
         const float c = std::fmaf(0.99f, p, 0.01f);
         return x <= c ? double(x) / c : 0.0;
     }},
    {"Sync", &transformSync, &transformSyncDecimated, [](float x, float, float p) { return (1.0 + 15.0 * p) * x; }},
    {"SyncAM", &transformSyncAM, &transformSyncAMDecimated,
     [](float x, float v, float p) { return v * std::sin(2 * M_PI * (1.0 + 15.0 * p) * x); }},
    {"ASync", &transformASync, &transformASyncDecimated, [](float x, float, float p) { return x + 15.0 * p * x * x; }},
    {"Bend", &transformBend, &transformBendDecimated,
     [](float x, float, float p)
     {
         // The exponent is 1 at p = 0.5, which leaves x unchanged, and runs from e^-4 to e^4. The
         // two halves are point reflections of each other and meet at 0.5.
         const double e = std::exp(8.0 * p - 4.0);
         return x <= 0.5f ? 0.5 * std::pow(2.0 * x, e) : std::min(1.0, 1.0 - 0.5 * std::pow(2.0 - 2.0 * x, e));
     }},
    {"Phase", &transformPhase, nullptr, [](float x, float, float p) { return double(x) + p; }},
    {"Mirror", &transformMirror, &transformMirrorDecimated,
     [](float x, float, float p)
     {
         // Both legs rise from 0 to 1. The comparison is strict, so x equal to c already starts
         // the second leg and gives 0, whereas PulseWidth counts c as part of its first leg.
         const float c = std::fmaf(0.98f, p, 0.01f);
         return x < c ? double(x) / c : 1.0 - (1.0 - x) / (1.0 - c);
     }},
    {"MirrorPWM", &transformMirrorPWM, &transformMirrorPWMDecimated,
     [](float x, float, float p)
     { return PulseWidth(std::fabs(std::fmaf(2.0f, x, -1.0f)), std::fmaf(0.98f, p, 0.01f)); }},
    {"MirrorSmooth", &transformMirrorSmooth, &transformMirrorSmoothDecimated,
     [](float x, float, float p) { return Smooth(std::fabs(std::fmaf(2.0f, x, -1.0f)), p, true); }},
    {"Reverse", &transformReverse, &transformReverseDecimated,
     [](float x, float, float p) { return x >= p ? std::max(0.0, 1.0 - x) : double(x); }},
    {"ReverseBlend", &transformReverseBlend, &transformReverseBlendDecimated,
     [](float r, float v, float p) { return v + (double(r) - v) * p; }},
    {"InvertVertical", &transformInvertVertical, &transformInvertVerticalDecimated,
     [](float, float v, float p)
     {
         // Values from g up to 1 are reflected within that same span: v = g becomes 1 and v = 1
         // becomes g. At p = 0 the limit is -1 and the result is plain -v.
         const float g = 2.0f * p - 1.0f;
         return v >= g ? 1.0 - v + g : double(v);
     }},
    {"Power", &transformPower, &transformPowerDecimated,
     [](float, float v, float p)
     {
         // The exponent goes from 1/20 through 1 to 20. The sign is taken off and put back because
         // pow of a negative base with a fractional exponent is NaN.
         const double e = std::pow(20.0, 2.0 * p - 1.0);
         return v >= 0 ? std::pow(v, e) : -std::pow(-double(v), e);
     }},
    {"Quantize", &transformQuantize, &transformQuantizeDecimated,
     [](float x, float, float p)
     {
         // There are 2 steps per cycle at p = 0 and 102 at p = 1. The product k * x is formed in
         // float so that floor sees the float rounding at a step's edge.
         const float k = std::fmaf(p * p, 100.0f, 2.0f);
         return std::floor(k * x) / double(k);
     }},
    {"ReversedAM", &transformReversedAM, &transformReversedAMDecimated,
     [](float r, float v, float p) { return v + p * (double(v) * r - v); }},
};

// One set of arrays for a run. Here out holds the values from before the loop, which the reference
// still needs as v afterwards.
struct Inputs
{
    std::vector<float> in, out, depth;
};

// Draws in and depth from 0..1 and out from -1..1. The comma keeps the order of draws fixed, in
// before out, so a seed gives the same arrays each time.
Inputs Make(std::mt19937& rng, int32_t count, int32_t depthCount)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> wave(-1.0f, 1.0f);
    Inputs s;
    for (int32_t i = 0; i < count; ++i)
        s.in.push_back(unit(rng)), s.out.push_back(wave(rng));
    for (int32_t i = 0; i < depthCount; ++i)
        s.depth.push_back(unit(rng));
    return s;
}

// Compares a finished output with the formula. The map depthIndex says which depth element each
// sample should have read, so one check serves the audio and the control rate.
void ExpectReference(const Mode& mode, const Inputs& s, const std::vector<float>& out,
                     const std::vector<int64_t>& depthIndex, const std::string& what)
{
    for (size_t i = 0; i < out.size(); ++i)
    {
        const double want = mode.formula(s.in[i], s.out[i], s.depth[depthIndex[i]]);
        // The tolerance is absolute near zero and relative for large values: a result of 16, as
        // Sync can approach, is allowed 1.7e-4.
        EXPECT_NEAR(out[i], want, 1e-5 * (1.0 + std::fabs(want))) << mode.name << " " << what << " at " << i;
    }
}
} // namespace

TEST(ZeTransformLoopsTest, EveryModeFollowsItsFormulaAtBothRates)
{
    std::mt19937 rng(11);
    for (const Mode& mode : kModes)
        for (int32_t count : {0, 1, 3, 4, 7, 8, 11, 12, 13, 40})
        {
            // The extra depth values leave room for the control-rate offset and keep the array
            // non-empty at count 0.
            const Inputs s = Make(rng, count, count + 16);
            // Audio rate, separate arrays and in place (where the loop reads in at all).
            std::vector<float> out = s.out;
            (*mode.audio)(out.data(), s.in.data(), s.depth.data(), count);
            // At audio rate sample i reads depth i.
            std::vector<int64_t> same(count);
            for (int32_t i = 0; i < count; ++i)
                same[i] = i;
            ExpectReference(mode, s, out, same, "audio rate, count " + std::to_string(count));

            // Control rate through the control loop and the caller's tail, start not on the grid.
            const int64_t start = 5;
            const int32_t shift = 2;
            std::vector<int64_t> held(count);
            for (int32_t i = 0; i < count; ++i)
                held[i] = (start + i) >> shift;
            if (mode.control)
            {
                std::vector<float> c = s.out;
                int32_t progress = 0;
                (*mode.control)(c.data(), s.in.data(), s.depth.data(), start, shift, &progress, count);
                // Counts how far whole blocks reach: eights while at least 8 samples remain, then
                // a four. For 13 samples that is 8 + 4 = 12 with one left over; for 11 it is 8
                // with three left over.
                int32_t expected = 0;
                while (count - expected > 7)
                    expected += 8;
                while (count - expected > 3)
                    expected += 4;
                EXPECT_EQ(progress, expected) << mode.name;
                EXPECT_LE(count - progress, 3);
                // The control loop leaves up to three samples to its caller. They are filled from
                // the formula with the original s.out values, so the comparison below can run over
                // the whole block.
                for (int32_t i = progress; i < count; ++i)
                    c[i] = static_cast<float>(mode.formula(s.in[i], s.out[i], s.depth[held[i]]));
                ExpectReference(mode, s, c, held, "control rate, count " + std::to_string(count));
            }
        }
}

TEST(ZeTransformLoopsTest, InPlaceMatchesSeparateArrays)
{
    std::mt19937 rng(12);
    for (const Mode& mode : kModes)
    {
        const Inputs s = Make(rng, 29, 29);
        // The constant 0.25 stands in for old output; modes that pass the condition below must not
        // let it show in the result.
        std::vector<float> separate(29, 0.25f), inPlace = s.in;
        (*mode.audio)(separate.data(), s.in.data(), s.depth.data(), 29);
        // Probes the formula with two values of v. Equal results mean the old output does not
        // matter, so the input array may serve as output too. SyncAM, for example, gives 0 and 1
        // here and is skipped, because in place its v would be the input.
        if (mode.formula(0.5f, 0.0f, 0.5f) == mode.formula(0.5f, 1.0f, 0.5f)) // reads in only
        {
            (*mode.audio)(inPlace.data(), inPlace.data(), s.depth.data(), 29);
            EXPECT_EQ(inPlace, separate) << mode.name;
        }
    }
}

TEST(ZeTransformLoopsTest, WorkedValues)
{
    // Repeats one input across the block, requires equal values at each position, and returns the
    // last one, which comes from the single leftover sample.
    auto one = [](const AudioLoop& loop, float in, float out, float p)
    {
        // The value at each position of a 13-sample block: blocks of 8 and 4 and a single sample.
        std::vector<float> x(13, in), y(13, out), d(13, p);
        loop(y.data(), x.data(), d.data(), 13);
        for (float v : y)
            EXPECT_EQ(v, y[0]);
        return y[12];
    };
    // Full depth multiplies the phase by 1 + 15 = 16.
    EXPECT_EQ(one(transformSync, 0.75f, 0, 1), 12.0f);
    EXPECT_EQ(one(transformASync, 1, 0, 1), 16.0f);
    // At p = 0 the split is 0.01. An x exactly on it belongs to the first leg and gives its end
    // value.
    EXPECT_EQ(one(transformPWM, 0.01f, 0, 0), 0.5f);
    // At p = 1 the split is 1, so the phase passes unchanged; at p = 0 an x of 0.5 lies beyond the
    // split and gives 0.
    EXPECT_EQ(one(transformPWMPadded, 0.7f, 0, 1), 0.7f);
    EXPECT_EQ(one(transformPWMPadded, 0.5f, 0, 0), 0.0f);
    // With two steps, 0.3 scales to 0.6 and floors to 0, while 0.7 scales to 1.4 and floors to 1,
    // giving 1/2.
    EXPECT_EQ(one(transformQuantize, 0.3f, 0, 0), 0.0f);
    EXPECT_EQ(one(transformQuantize, 0.7f, 0, 0), 0.5f);
    EXPECT_FLOAT_EQ(one(transformQuantize, 0.5f, 0, 1), 51.0f / 102.0f);
    EXPECT_EQ(one(transformPower, 0, -0.3f, 0.5f), -0.3f);
    EXPECT_FLOAT_EQ(one(transformPower, 0, -0.9f, 1), -std::pow(0.9f, 20.0f));
    EXPECT_FLOAT_EQ(one(transformBend, 0.3f, 0, 0.5f), 0.3f);
    EXPECT_FLOAT_EQ(one(transformBend, 0.8f, 0, 0.5f), 0.8f);
    // Uses the same fused expression as the formula table, so x lands on the split to the last
    // bit; one ulp lower would give nearly 1 in place of 0.
    const float c = std::fmaf(0.98f, 0.3f, 0.01f);
    EXPECT_EQ(one(transformMirror, c, 0, 0.3f), 0.0f);
    EXPECT_EQ(one(transformReverse, 0.25f, 0, 0), 0.75f);
    EXPECT_EQ(one(transformReverse, 0.25f, 0, 1), 0.25f);
    // Equality counts as reversed, so 0.25 at p = 0.25 gives 0.75.
    EXPECT_EQ(one(transformReverse, 0.25f, 0, 0.25f), 0.75f);
    // At p = 1 the limit is 1: a value of 0.5 lies below it and stays, and 1.0 reflects onto
    // itself. At p = 0 the limit is -1 and the sign flips.
    EXPECT_EQ(one(transformInvertVertical, 0, 0.5f, 1), 0.5f);
    EXPECT_EQ(one(transformInvertVertical, 0, 1.0f, 1), 1.0f);
    EXPECT_EQ(one(transformInvertVertical, 0, 0.3f, 0), -0.3f);
    // The phase sum is not wrapped back into 0..1.
    EXPECT_EQ(one(transformPhase, 0.75f, 0, 0.5f), 1.25f);
    EXPECT_EQ(one(transformReverseBlend, 0.75f, 0.25f, 0.5f), 0.5f);
    EXPECT_EQ(one(transformReversedAM, 0.5f, 0.5f, 1), 0.25f);
    // Both steps of "Reversed AM" are fused: rounding v·r on its own would lose the 2^-24 of v·r - v
    // (here 2^-12 + 2^-24), which p = 2 lifts into the last place of the result.
    const float nearOne = 1 + 0x1p-12f;
    // Traced: v·r is 1 + 2^-11 + 2^-24, minus v leaves 2^-12 + 2^-24, doubled is 2^-11 + 2^-23,
    // and adding v gives the value below. A separately rounded product would be 1 + 2^-11, and the
    // final 2^-23 would be missing.
    EXPECT_EQ(one(transformReversedAM, nearOne, nearOne, 2), 1 + 0x1p-11f + 0x1p-12f + 0x1p-23f);
}

TEST(ZeTransformLoopsTest, ControlRateProgressAndDepthIndexing)
{
    std::vector<float> in(40, 0.5f), depth(16);
    for (size_t i = 0; i < depth.size(); ++i)
        depth[i] = static_cast<float>(i) / 16;
    // Each case gives the progress on entry, the end of the block and the progress expected on
    // return. From 5 to 8 there are three samples, too few for a block, so nothing moves. From 2
    // to 40 there are 38, of which 36 are done, ending at 38.
    for (auto [before, count, after] :
         {std::tuple{0, 3, 0}, {5, 8, 5}, {0, 11, 8}, {0, 12, 12}, {4, 16, 16}, {2, 40, 38}})
    {
        std::vector<float> out(40, -9.0f);
        int32_t progress = before;
        transformSyncDecimated(out.data(), in.data(), depth.data(), 3, 3, &progress, count);
        EXPECT_EQ(progress, after) << count;
        for (int32_t i = 0; i < 40; ++i)
        {
            // The depth index follows the position i in the arrays, not the distance from the
            // starting progress: with start 3 and shift 3 it changes at i = 5. Samples outside the
            // processed range must keep the fill value.
            const float want = i >= before && i < after ? std::fmaf(15.0f, depth[(3 + i) >> 3], 1.0f) * 0.5f : -9.0f;
            EXPECT_EQ(out[i], want) << count << " " << i;
        }
    }
    // A huge shift: every lane uses element 0.
    std::vector<float> out(12);
    int32_t progress = 0;
    // (1000 + i) >> 63 is 0, while the unshifted index would lie far past the 16 depth values.
    transformReverseDecimated(out.data(), in.data(), depth.data(), 1000, 63, &progress, 12);
    EXPECT_EQ(out, std::vector<float>(12, 0.5f));
    // Shifts outside 0..63 are held to that range instead of shifting by an undefined amount.
    progress = 0;
    // The previous call left progress at 12, so it is set back to 0 first; otherwise no samples
    // would remain. A shift of 200 then behaves as 63.
    transformReverseDecimated(out.data(), in.data(), depth.data(), 1000, 200, &progress, 12);
    EXPECT_EQ(out, std::vector<float>(12, 0.5f));
    std::vector<float> x0(12, 0.0f), phases(12);
    progress = 0;
    // A shift of -5 behaves as 0, so sample i reads depth 2 + i. With x at 0 the output is the
    // depth itself, elements 2 to 13.
    runTransformPhase(phases.data(), x0.data(), depth.data(), 2, -5, 12);
    EXPECT_EQ(phases, std::vector<float>(depth.begin() + 2, depth.begin() + 14));

    // Complete loops: shift 2, start 6, count 5 read depth 1, 1, 2, 2, 2; shift 0, start 5 reads 5 + i.
    std::vector<float> phase(5), x(5, 0.0f), d{0, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    runTransformPhase(phase.data(), x.data(), d.data(), 6, 2, 5);
    EXPECT_EQ(phase, (std::vector<float>{10, 10, 20, 20, 20}));
    runTransformPhase(phase.data(), x.data(), d.data(), 5, 0, 5);
    EXPECT_EQ(phase, (std::vector<float>{50, 60, 70, 80, 90}));
    // With x and depth at 1, both formulas give 16: 16 x 1 for Sync and 1 + 15 for ASync. Thirteen
    // samples take the complete loops through blocks and a leftover sample.
    std::vector<float> ones(13, 1.0f), sync(13), async(13), dd(20, 1.0f);
    runTransformSync(sync.data(), ones.data(), dd.data(), 6, 2, 13);
    runTransformASync(async.data(), ones.data(), dd.data(), 6, 2, 13);
    EXPECT_EQ(sync, std::vector<float>(13, 16.0f));
    EXPECT_EQ(async, std::vector<float>(13, 16.0f));
    runTransformSync(sync.data(), ones.data(), dd.data(), 0, 1, 2);
    EXPECT_EQ(sync[1], 16.0f);
}

TEST(ZeTransformLoopsTest, PowerLawGainAndSpectralTilt)
{
    // The exponent 0.5 makes the gain a square root: 4 doubles and 16 quadruples. The other
    // values, 0.5, 1, -3, 0 and NaN, are expected to leave the sample at gain 1.
    std::vector<float> in{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, x{0.5f, 4, 1, -3, 16, 0, 4, 4, 4, 4, 4, NAN};
    for (int32_t count : {0, 1, 4, 9, 12})
    {
        // Refilled for each count, so elements at and past count show whether the loop wrote too
        // far.
        std::vector<float> out(12, -1.0f);
        const float half = 0.5f;
        applyPowerLawGain(&half, out.data(), in.data(), x.data(), count);
        for (int32_t i = 0; i < 12; ++i)
        {
            const float want = i >= count ? -1.0f : x[i] == 4 ? 2 * in[i] : x[i] == 16 ? 4 * in[i] : in[i];
            EXPECT_NEAR(out[i], want, 2e-6f * std::fabs(want)) << count << " " << i;
        }
        // An exponent of 0 makes the gain exactly 1, so the output must equal the input without
        // tolerance.
        const float zero = 0.0f;
        applyPowerLawGain(&zero, out.data(), in.data(), x.data(), count);
        for (int32_t i = 0; i < count; ++i)
            EXPECT_EQ(out[i], in[i]);
    }
    // 6.0206 dB per octave at 48 kHz over 1200 bins: bin 1 is 20 Hz, bin 2 doubles, bin 4 quadruples.
    std::vector<float> spectrum(1200, 1.0f);
    // The bins span half the sample rate, 24000 / 1200 = 20 Hz each, and the gain here equals the
    // frequency over 20 Hz. Bins 0 and 1 therefore stay at 1 and bin 1199 reaches about 1199.
    applySpectralTiltFloat(spectrum.data(), spectrum.data(), 1200, 6.0206, 48000.0);
    EXPECT_EQ(spectrum[0], 1.0f);
    EXPECT_EQ(spectrum[1], 1.0f);
    EXPECT_NEAR(spectrum[2], 2.0f, 1e-4f);
    EXPECT_NEAR(spectrum[4], 4.0f, 2e-4f);
    EXPECT_NEAR(spectrum[1199], 1199.0f, 0.1f);
    // Blocks of 1024 bins take their positions from the bin index; tilt 0 changes nothing.
    std::vector<float> long_(3000, 0.5f), flat(3000);
    applySpectralTiltFloat(long_.data(), long_.data(), 3000, -3.0, 44100.0);
    // The indices sit on both sides of the first block border. Bins are 22050 / 3000 = 7.35 Hz
    // wide, so bin 1024 is 7526.4 Hz, or 376.32 times 20 Hz, raised to about -0.498.
    for (int32_t i : {1023, 1024, 1025, 2999})
        EXPECT_NEAR(long_[i], 0.5 * std::pow(i * 44100.0 / 120000.0, -3.0 * 0.16609640474436813), 1e-6) << i;
    // The source is already tilted and so not constant; a stray gain or a shift between bins would
    // show in the comparison.
    applySpectralTiltFloat(flat.data(), long_.data(), 3000, 0.0, 44100.0);
    EXPECT_EQ(flat, long_);
    applySpectralTiltFloat(flat.data(), long_.data(), -4, 6.0, 44100.0);
}

TEST(ZeTransformLoopsTest, SameOnEveryTier)
{
    for (const Mode& mode : kModes)
    {
        SCOPED_TRACE(mode.name);
        ZeExpectSameOnEveryTier(*mode.audio,
                                [](auto entry, std::mt19937& rng, int32_t count)
                                {
                                    std::vector<float> in = ZeKernelBuffer<float>(rng, count),
                                                       out = ZeKernelBuffer<float>(rng, count);
                                    std::vector<float> depth = ZeKernelBuffer<float>(rng, count);
                                    // The output buffer starts with random contents, which matter
                                    // to the modes that read v.
                                    entry(out.data(), in.data(), depth.data(), count);
                                    ZeKernelBytes bytes;
                                    bytes.Add(out);
                                    return bytes;
                                });
        if (mode.control)
            ZeExpectSameOnEveryTier(*mode.control,
                                    [](auto entry, std::mt19937& rng, int32_t count)
                                    {
                                        std::vector<float> in = ZeKernelBuffer<float>(rng, count),
                                                           out = ZeKernelBuffer<float>(rng, count);
                                        // Half the count plus 8 is enough: with a start of at most
                                        // 7 and a shift of at least 1, the highest index is count
                                        // / 2 + 3.
                                        std::vector<float> depth = ZeKernelBuffer<float>(rng, count / 2 + 8);
                                        // A starting progress of 0 to 4 is used when count is
                                        // above 5, so it stays inside the block.
                                        int32_t progress = count > 5 ? static_cast<int32_t>(rng() % 5) : 0;
                                        entry(out.data(), in.data(), depth.data(), static_cast<int64_t>(rng() % 8),
                                              1 + rng() % 3, &progress, count);
                                        ZeKernelBytes bytes;
                                        bytes.Add(out);
                                        // The progress is compared too, so the tiers have to stop
                                        // at the same sample as well as agree on the values.
                                        bytes.Add(progress);
                                        return bytes;
                                    });
    }
    for (const auto* loop : {&runTransformSync, &runTransformASync, &runTransformPhase})
        ZeExpectSameOnEveryTier(
            *loop,
            [](auto entry, std::mt19937& rng, int32_t count)
            {
                std::vector<float> in = ZeKernelBuffer<float>(rng, count), out = ZeKernelBuffer<float>(rng, count);
                // These loops are run with shift 0 as well, where the index can reach 7 + count -
                // 1, so depth needs more than count elements.
                std::vector<float> depth = ZeKernelBuffer<float>(rng, count + 8);
                entry(out.data(), in.data(), depth.data(), static_cast<int64_t>(rng() % 8), rng() % 3, count);
                ZeKernelBytes bytes;
                bytes.Add(out);
                return bytes;
            });
    ZeExpectSameOnEveryTier(
        applySpectralTiltFloat,
        [](auto entry, std::mt19937& rng, int32_t count)
        {
            std::vector<float> in = ZeKernelBuffer<float>(rng, count), out = ZeKernelBuffer<float>(rng, count);
            // The tilt is drawn from the same generator as the arrays and covers both rising and
            // falling slopes.
            entry(out.data(), in.data(), count, std::uniform_real_distribution<double>(-12, 12)(rng), 48000.0);
            ZeKernelBytes bytes;
            bytes.Add(out);
            return bytes;
        });
}
