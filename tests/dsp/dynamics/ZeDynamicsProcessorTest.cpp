// Tests of ZeDynamicsProcessor: transfer curves, settings storage, set-up, block and sample processing,
// linking, look-ahead, bypass, side-chain play and settling.
#include "dsp/dynamics/ZeDynamicsProcessor.h"

#include "io/xml/ZeXMLElement.h"
#include "tests/support/ZeAllocationCount.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// Plain coordinate pair, so that expected curves can be written as nested braces in the test
// tables and compared by value with what an envelope holds.
struct Point
{
    double x, y;
};

// Copies out only x and y of each point. The point flags are dropped here, which is why
// TransferCurves asks for the fixed flag separately.
std::vector<Point> Points(const ZeEnvelope& e)
{
    std::vector<Point> v;
    for (int32_t i = 0; i < e.GetPointCount(); ++i)
        v.push_back({e.GetPoint(i).x, e.GetPoint(i).y});
    return v;
}

// Compares a curve point by point with an absolute tolerance of 1e-5 on both axes. The index in
// the failure text is the point number, so a bent middle point can be told from a wrong end point.
void ExpectPoints(const ZeEnvelope& e, const std::vector<Point>& expected)
{
    const std::vector<Point> got = Points(e);
    // The sizes must agree before the loop indexes both lists. ASSERT leaves only this helper, not
    // the test that called it, so a caller goes on with its next check after a mismatch.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
    {
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-5) << i;
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-5) << i;
    }
}

// Repeatable test signal: the same seed gives the same samples on each run. The loudness
// alternates so that a detector has to go through both attack and release within one signal.
std::vector<float> DynamicsProcessorNoise(int32_t n, uint32_t seed, float amplitude)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (size_t i = 0; i < v.size(); ++i)
    {
        // Unsigned arithmetic wraps modulo 2^32, which is the modulus of this generator, so the
        // overflow is wanted and well defined.
        seed = seed * 1664525u + 1013904223u;
        // Blocks of 300 samples alternate between full level and a tenth of it: samples 0 to 299
        // are loud, 300 to 599 quiet, 600 loud again.
        const float env = (i / 300) % 2 ? 0.1f : 1.0f;
        // The upper 24 bits fit a float exactly. Divided by 2^23 and shifted down they cover -1 up
        // to just below 1: 0 gives -1, 8388608 gives 0 and 16777215 gives 0.9999999. The sample
        // therefore never exceeds the amplitude in magnitude.
        v[i] = amplitude * env * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    }
    return v;
}

// A compressor: threshold 0.1, ratio 4, in the given shape domain.
ZeDynamicsShaperSettings Compressor(int32_t shapeMode = 1)
{
    ZeDynamicsShaperSettings s;
    s.sampleRate = 48000;
    s.attack = 0.002;
    s.release = 0.05;
    s.shapeMode = shapeMode;
    // The square reaches to 10 because the curve is built with 20 dB of headroom: 10^(20/20) = 10,
    // the x of its last point. The limits are set before BuildCurve fills the shape.
    s.shape.maxX = s.shape.maxY = 10;
    // Threshold and ratio come first, the fourth value is the range in dB over which the ratio
    // holds, and the last one is 1 for compression and 0 for expansion. With 96 dB the range runs
    // past the top of the curve, so no second bend appears.
    ZeDynamicsStage stage{0.1, 4, 0, 96, 1};
    ZeDynamicsProcessor::BuildCurve(&stage, 1, nullptr, s.shape, 20, false);
    return s;
}

// Two equally long channel buffers with the pointer array that Process expects. The array is a
// member, so the pointers handed out are good only while the object lives and its vectors keep
// their storage.
struct Stereo
{
    explicit Stereo(int32_t n)
        : left(static_cast<size_t>(n))
        , right(static_cast<size_t>(n))
    {
    }
    std::vector<float> left, right;
    float* data[2] = {nullptr, nullptr};
    float* const* Pointers()
    {
        // The addresses are taken anew on each call, because assigning to left or right between
        // calls may move a vector's storage. For in-place use the function is called twice in one
        // argument list, and both calls give the same array with the same content.
        data[0] = left.data();
        data[1] = right.data();
        return data;
    }
};
} // namespace

// Checks the points BuildCurve makes from one stage. Coordinates are linear amplitudes while ratio
// and range work in dB, so the expected numbers come from converting, applying the ratio and
// converting back.
TEST(ZeDynamicsProcessorTest, TransferCurves)
{
    struct Case
    {
        const char* name;
        ZeDynamicsStage stage;
        // Ratio 4 with threshold 0.1 (-20 dB): the top input 10 is +20 dB, 40 dB over, and leaves
        // 40 / 4 = 10 dB over, so -10 dB or 0.316228. With a range of 10 dB the bend is at -10 dB
        // input, where the output is -20 + 2.5 = -17.5 dB, or 0.133352; the remaining 30 dB pass
        // 1:1 up to +12.5 dB, or 4.216965.
        std::vector<Point> expected;
    } cases[] = {
        {"ratio 4", {0.1, 4, 0, 96, 1}, {{0, 0}, {0.1, 0.1}, {10, 0.316228}}},
        {"ratio 4 over 10 dB", {0.1, 4, 0, 10, 1}, {{0, 0}, {0.1, 0.1}, {0.316228, 0.133352}, {10, 4.216965}}},
        {"ratio 20 is flat", {0.1, 20, 0, 96, 1}, {{0, 0}, {0.1, 0.1}, {10, 0.1}}},
        {"default stage is the identity", {0.5, 1, 0, 96, 1}, {{0, 0}, {0.5, 0.5}, {10, 10}}},
    };
    // Ratio 20 stands for an infinite ratio here: a true 20:1 slope would rise by 2 dB over these
    // 40 dB and end at 0.1259, whereas the expected end stays at 0.1.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeEnvelope e;
        e.DeleteAllPoints();
        ZeDynamicsProcessor::BuildCurve(&c.stage, 1, nullptr, e, 20, false);
        ExpectPoints(e, c.expected);
        // Both end points have to carry the fixed flag, whatever the stage in between looks like.
        EXPECT_TRUE(e.GetPoint(0).Has(ZeEnvelopePoint::fixed));
        EXPECT_TRUE(e.GetPoint(e.GetPointCount() - 1).Has(ZeEnvelopePoint::fixed));
    }
    // An expansion stage: 2:1 below 0.1 down to the floor keeps the line above the threshold.
    ZeEnvelope e;
    e.DeleteAllPoints();
    ZeDynamicsStage expander{0.1, 2, 0, 96, 0};
    ZeDynamicsProcessor::BuildCurve(&expander, 1, nullptr, e, 20, true);
    // The 2:1 slope below -20 dB meets the floor at -80 dB input; +64 dB extends the top.
    ExpectPoints(e, {{0, 0}, {1e-4, 0}, {0.1, 0.1}, {10, 10}, {1584.893192461113, 1584.893192461113}});
}

// An owner that rebuilds its one-stage curve on the audio thread reserves eight points: every
// rebuild then takes and gives back point objects without allocating or freeing, and gives the
// points a fresh envelope gets.
TEST(ZeDynamicsProcessorTest, AOneStageCurveRebuildsIntoAReservedEnvelopeWithoutAllocating)
{
    const double gate[4] = {0.01, 0.2, 12, 1e-3};
    struct Case
    {
        const char* name;
        ZeDynamicsStage stage;
        // Null means that the stage stands alone; otherwise it points to the four gate values,
        // which go to BuildCurve as its third argument.
        const double* extra;
        bool extend;
    } cases[] = {
        {"compression", {0.1, 4, 0.5, 96, 1}, nullptr, false},
        {"compression whose range ends below the top", {1e-4, 2, 0.5, 96, 1}, nullptr, false},
        {"infinite ratio, extended", {0.5, 20, 0, 96, 1}, nullptr, true},
        {"expansion to the floor", {0.1, 2, 0, 96, 0}, nullptr, true},
        {"compression with a gate", {0.1, 4, 0, 10, 1}, gate, true},
    };
    // One envelope serves all cases in turn, so each rebuild after the first begins with the
    // points of a different curve still in it, as happens when an owner changes its settings while
    // running.
    ZeEnvelope reserved;
    reserved.ReservePoints(8);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeEnvelope fresh;
        ZeDynamicsProcessor::BuildCurve(&c.stage, 1, c.extra, fresh, 20, c.extend);
        // The reservation is for eight points, so a curve with more would break the precondition
        // of the test; this stops before the allocation count could mislead.
        ASSERT_LE(fresh.GetPointCount(), 8);
        int32_t allocations = 0;
        {
            // The inner scope keeps the count to the two calls under test. DeleteAllPoints lies
            // inside it, so giving the points back is measured together with the rebuild, and the
            // result is copied out before the checks that follow.
            const ZeAllocationCount count;
            reserved.DeleteAllPoints();
            ZeDynamicsProcessor::BuildCurve(&c.stage, 1, c.extra, reserved, 20, c.extend);
            allocations = count.Count();
        }
        EXPECT_EQ(allocations, 0);
        const std::vector<Point> want = Points(fresh);
        ExpectPoints(reserved, want);
    }
}

TEST(ZeDynamicsProcessorTest, SettingsStore)
{
    ZeDynamicsProcessor d;
    d.InitializeSideChain(nullptr);
    // These values differ from what loading an element without attributes gives for the two flags,
    // so the load further down has something to change.
    d.sideChainTrueRMS = false;
    d.superFastAttack = true;
    d.lookAheadDelay = 240;
    ZeXMLElement e(ZeString("Dyn"));
    ZeStoreContext save{ZeStoreContext::kSaving, &e};
    d.StoreSideChain(save, true);
    // GetAttribute takes no name: it refers to the attribute that the preceding HasAttribute call
    // found. The two must stay in this order, and the ASSERT ends the test if there is nothing to
    // read.
    ASSERT_TRUE(e.HasAttribute(ZeHashedString("TrueRMS")));
    EXPECT_FALSE(e.GetAttribute().ToBool());
    ASSERT_TRUE(e.HasAttribute(ZeHashedString("SuperFastAttack")));
    EXPECT_TRUE(e.GetAttribute().ToBool());
    ASSERT_TRUE(e.HasAttribute(ZeHashedString("LookAheadDelay")));
    EXPECT_EQ(e.GetAttribute().ToInt(), 240);

    // An element without attributes, loaded into the processor that still holds false, true and
    // 240. The flags go to fixed values (true and false), whereas the look-ahead keeps what it
    // had.
    ZeXMLElement bare(ZeString("Dyn"));
    ZeStoreContext load{0, &bare};
    d.StoreSideChain(load, true);
    EXPECT_TRUE(d.sideChainTrueRMS);
    EXPECT_FALSE(d.superFastAttack);
    EXPECT_EQ(d.lookAheadDelay, 240); // missing: unchanged

    ZeDynamicsShaperSettings s;
    s.dryWet = 0.25;
    s.shapeMode = 2;
    ZeXMLElement f(ZeString("Shaper"));
    ZeStoreContext save2{ZeStoreContext::kSaving, &f};
    s.Store(save2);
    // A fresh record takes the stored values, so 0.25 and 2 can only have come through the
    // element.
    ZeDynamicsShaperSettings t;
    ZeStoreContext load2{0, &f};
    t.Store(load2);
    EXPECT_DOUBLE_EQ(t.dryWet, 0.25);
    EXPECT_EQ(t.shapeMode, 2);
    // The mode is stored as text. The record holds mode 2 at this point, so the 1 expected for
    // this text shows that loading sets the mode and does not keep the earlier one.
    f.SetAttribute(ZeHashedString("ShapeMode"), ZeVariant(ZeString("Cubic")));
    t.Store(load2);
    EXPECT_EQ(t.shapeMode, 1);
    // The lower-case spelling has to be accepted as mode 0.
    f.SetAttribute(ZeHashedString("ShapeMode"), ZeVariant(ZeString("linear")));
    t.Store(load2);
    EXPECT_EQ(t.shapeMode, 0);
}

// Follows the factors SetupShaper derives from a record: make-up gain from normalisation, signed
// wet and dry parts from invert and dryWet, and the gain function from the shape mode.
TEST(ZeDynamicsProcessorTest, ShaperSetup)
{
    ZeDynamicsProcessor d;
    ZeDynamicsShaperSettings s;
    s.sampleRate = 48000;
    s.shapeMode = 0;
    s.shape.DeleteAllPoints();
    s.shape.AddPoint(ZeEnvelopePoint(0, 0, 0));
    s.shape.AddPoint(ZeEnvelopePoint(1, 0.5, 0));
    s.normalisation = 1;
    // SetupShaper converts the record it is given, so it gets a copy each time. Running it on the
    // same record again would convert points that are already converted.
    ZeDynamicsShaperSettings work = s;
    d.SetupShaper(work);
    // The curve reaches 0.5 at its end, and full normalisation lifts that to 1: 1 / 0.5 = 2. With
    // normalisation 0 below, the factor goes back to 1.
    EXPECT_NEAR(d.effectiveGainOut, 2.0, 1e-9);
    s.normalisation = 0;
    s.invert = true;
    s.dryWet = 0.75;
    work = s;
    d.SetupShaper(work);
    EXPECT_DOUBLE_EQ(d.effectiveGainOut, 1.0);
    // Inversion turns the sign of the wet part only: 0.75 becomes -0.75, and the dry part stays 1
    // - 0.75 = 0.25.
    EXPECT_DOUBLE_EQ(d.wetFactor, -0.75);
    EXPECT_DOUBLE_EQ(d.dryPart, 0.25);
    // Logarithmic mode stores ln(1e-30) for a point at 0.
    s.shapeMode = 2;
    work = s;
    d.SetupShaper(work);
    // ln(0) would be minus infinity; the substitute 1e-30 gives about -69.08, a finite x that the
    // curve can interpolate from.
    EXPECT_DOUBLE_EQ(work.shape.GetPoint(0).x, std::log(1e-30));
    EXPECT_DOUBLE_EQ(work.shape.maxX, 690);
    EXPECT_EQ(d.gainFunction, &ZeDynamicsProcessor::GainLogarithmic);
    EXPECT_EQ(s.shape.GetPoint(0).x, 0.0); // the caller's record is untouched
}

// Three different ways to a gain of one. The first two have to return the input bit for bit; the
// straight line goes through the detector and the curve and is allowed rounding error.
TEST(ZeDynamicsProcessorTest, UnityCases)
{
    const int32_t n = 1500;
    const std::vector<float> signal = DynamicsProcessorNoise(n, 5, 0.9f);
    struct Case
    {
        const char* name;
        double dryWet;
        bool bypass;
        bool identityShape;
        // Zero selects exact comparison; other values are scaled by 1 + |sample|, so 2e-6 allows
        // 3.8e-6 at a sample of 0.9.
        double tolerance;
    } cases[] = {
        {"dry/wet 0", 0.0, false, false, 0.0},
        {"bypass", 1.0, true, false, 0.0},
        {"straight line, linear mode", 1.0, false, true, 2e-6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeDynamicsProcessor d;
        d.InitializeSideChain(nullptr);
        d.SetSampleRate(48000);
        d.bypass = c.bypass;
        // The straight line is tested in linear mode. Its points and limits replace the compressor
        // curve below and end at 1, which the signal's peak of 0.9 stays under.
        ZeDynamicsShaperSettings s = Compressor(c.identityShape ? 0 : 1);
        if (c.identityShape)
        {
            s.shape.DeleteAllPoints();
            s.shape.AddPoint(ZeEnvelopePoint(0, 0, 0));
            s.shape.AddPoint(ZeEnvelopePoint(1, 1, 0));
            s.shape.maxX = s.shape.maxY = 1;
        }
        s.dryWet = c.dryWet;
        // Setup comes before ResetChannel, because the reset prepares a channel for the
        // processor's current settings. The channels belong to the caller, and the processor gets
        // only an array of pointers to them.
        d.Setup(s);
        ZeDynamicsChannel c0, c1;
        d.ResetChannel(c0);
        d.ResetChannel(c1);
        ZeDynamicsChannel* states[2] = {&c0, &c1};
        Stereo in(n), out(n);
        in.left = signal;
        in.right = signal;
        d.Process(in.Pointers(), out.Pointers(), nullptr, n, 2, states, false);
        // Both channels carry the same signal, so checking the left output is enough here.
        for (int32_t i = 0; i < n; ++i)
        {
            if (c.tolerance == 0)
                ASSERT_EQ(out.left[i], signal[i]) << i;
            else
                ASSERT_NEAR(out.left[i], signal[i], c.tolerance * (1 + std::abs(signal[i]))) << i;
        }
        // Reads as an implication: a bypassed processor must report settled, while for the other
        // cases the condition holds without IsSettled being called.
        EXPECT_TRUE(!c.bypass || d.IsSettled(2, states));
    }
}

TEST(ZeDynamicsProcessorTest, CompressionLinkingAndAnalysis)
{
    const int32_t n = 2000;
    ZeDynamicsProcessor d;
    d.InitializeSideChain(nullptr);
    d.SetSampleRate(48000);
    ZeDynamicsShaperSettings s = Compressor();
    d.Setup(s);
    ZeDynamicsChannel c0, c1;
    d.ResetChannel(c0);
    d.ResetChannel(c1);
    ZeDynamicsChannel* states[2] = {&c0, &c1};
    Stereo in(n), gains(n);
    // The left channel peaks at 0.9, well over the threshold of 0.1, and the right at 0.05, always
    // under it. A reduction on the right can therefore come only through the link.
    in.left = DynamicsProcessorNoise(n, 1, 0.9f);
    in.right = DynamicsProcessorNoise(n, 2, 0.05f);
    // With the last argument true the outputs receive the gain itself instead of the processed
    // audio.
    d.Process(in.Pointers(), gains.Pointers(), nullptr, n, 2, states, true);
    // linkChannels has not been touched yet, so equal outputs and a single gain channel also show
    // that a new processor starts out fully linked.
    EXPECT_EQ(gains.left, gains.right);
    EXPECT_EQ(d.gainChannelCount, 1);
    // Loud passages are turned down, never up.
    float lowest = 1;
    for (float g : gains.left)
    {
        ASSERT_LE(g, 1.0f + 1e-5f);
        lowest = std::min(lowest, g);
    }
    // For a steady level of 0.5 the curve gives 0.1 x 5^(1/4) = 0.15, a gain of 0.3. The loud
    // stretches last 300 samples against an attack of 96, so the gain has time to fall clearly
    // below 0.5.
    EXPECT_LT(lowest, 0.5f);

    // Unlinked: each channel its own gain.
    d.linkChannels = 0;
    // New channel states, because the linked run has left its detector levels in c0 and c1 and
    // this run must not begin from them.
    ZeDynamicsChannel u0, u1;
    d.ResetChannel(u0);
    d.ResetChannel(u1);
    ZeDynamicsChannel* unlinked[2] = {&u0, &u1};
    d.Process(in.Pointers(), gains.Pointers(), nullptr, n, 2, unlinked, true);
    EXPECT_EQ(d.gainChannelCount, 2);
    EXPECT_NE(gains.left, gains.right);

    // Partly linked, in place and into other buffers alike (each channel hears the other's input).
    d.linkChannels = 0.5;
    Stereo separate(n), inPlace(n);
    inPlace.left = in.left;
    inPlace.right = in.right;
    ZeDynamicsChannel a0, a1, b0, b1;
    // Each of the two runs gets its own reset pair, so both start from the same state and any
    // difference comes from the buffers alone.
    for (ZeDynamicsChannel* ch : {&a0, &a1, &b0, &b1})
        d.ResetChannel(*ch);
    ZeDynamicsChannel* sa[2] = {&a0, &a1};
    ZeDynamicsChannel* sb[2] = {&b0, &b1};
    d.Process(in.Pointers(), separate.Pointers(), nullptr, n, 2, sa, false);
    // Input and output are the same buffers. A detector that read the other channel after it had
    // been overwritten would hear compressed audio, and the results would differ from the separate
    // run.
    d.Process(inPlace.Pointers(), inPlace.Pointers(), nullptr, n, 2, sb, false);
    EXPECT_EQ(separate.left, inPlace.left);
    EXPECT_EQ(separate.right, inPlace.right);
}

// ProcessSample, called once per sample on one state, must follow the gain that Process writes for
// whole blocks on another state, in each shape mode.
TEST(ZeDynamicsProcessorTest, SampleFormEqualsBlockFormOverUnevenBlocks)
{
    const int32_t n = 3000;
    const std::vector<float> signal = DynamicsProcessorNoise(n, 8, 0.9f);
    for (int32_t mode : {0, 1, 2})
    {
        SCOPED_TRACE(mode);
        ZeDynamicsProcessor d;
        d.InitializeSideChain(nullptr);
        d.SetSampleRate(48000);
        d.linkChannels = 0;
        ZeDynamicsShaperSettings s = Compressor(mode);
        d.Setup(s);
        ZeDynamicsChannel a, b;
        d.ResetChannel(a);
        d.ResetChannel(b);
        std::vector<float> block = signal;
        ZeDynamicsChannel* pa[1] = {&a};
        std::vector<float> gain(n);
        int32_t at = 0;
        // The sizes add up to 3000 and are chosen to differ: a single sample, odd lengths, and
        // 1200, which goes past the default longest block of 1024. The same state runs through all
        // of them, so each block continues where the last one ended.
        for (int32_t size : {1, 31, 512, 7, 1200, 249, 1000})
        {
            float* in[1] = {block.data() + at};
            float* out[1] = {gain.data() + at};
            d.Process(in, out, nullptr, size, 1, pa, true);
            at += size;
        }
        ASSERT_EQ(at, n);
        for (int32_t i = 0; i < n; ++i)
        {
            // The detector input of the sample form is the squared sample, whichever shape mode is
            // set, and the return value is the gain.
            const double g = d.ProcessSample(b, double(signal[i]) * signal[i], 1.0);
            // The two forms need not agree to the bit. The bound is mostly relative: at a gain of
            // 0.3 it allows 6.1e-5.
            ASSERT_NEAR(gain[i], g, 2e-4 * g + 1e-6) << i;
        }
    }
}

TEST(ZeDynamicsProcessorTest, LookAheadDelaysTheAudio)
{
    const int32_t n = 600, delay = 240;
    ZeDynamicsProcessor d;
    d.InitializeSideChain(nullptr);
    d.SetSampleRate(48000);
    // Set before Setup and ResetChannel, since the reset is where the channel's delay buffer gets
    // its size.
    d.lookAheadDelay = delay;
    ZeDynamicsShaperSettings s = Compressor();
    s.dryWet = 0; // gain exactly 1: the output shows the delay alone
    d.Setup(s);
    ZeDynamicsChannel ch;
    d.ResetChannel(ch);
    ZeDynamicsChannel* states[1] = {&ch};
    std::vector<float> x = DynamicsProcessorNoise(n, 3, 0.5f);
    const std::vector<float> original = x;
    // The delay of 240 is longer than a block of 100, so samples have to survive in the channel
    // from call to call: original[0] goes in with the first block and comes out at 240, within the
    // third.
    for (int32_t at = 0; at < n; at += 100)
    {
        float* io[1] = {x.data() + at};
        d.Process(io, io, nullptr, 100, 1, states, false);
    }
    for (int32_t i = 0; i < n; ++i)
        ASSERT_EQ(x[i], i < delay ? 0.0f : original[i - delay]) << i;

    // A delay of 0 frees the buffer on ResetChannel.
    d.lookAheadDelay = 0;
    d.Setup(s);
    d.ResetChannel(ch);
    EXPECT_TRUE(ch.lookAhead.buffer.empty());
}

TEST(ZeDynamicsProcessorTest, SilenceSideChainPlayAndChannelResets)
{
    ZeDynamicsProcessor d;
    d.InitializeSideChain(nullptr);
    d.SetSampleRate(48000);
    d.keepEnvelope = true;
    d.keepGain = true;
    ZeDynamicsShaperSettings s = Compressor();
    d.Setup(s);
    ZeDynamicsChannel ch;
    d.ResetChannel(ch);
    ZeDynamicsChannel* one[1] = {&ch};
    std::vector<float> loud(500, 0.8f), out(500);
    float* in[1] = {loud.data()};
    float* o[1] = {out.data()};
    // A constant 0.8, eight times the threshold, charges the detector so that there is something
    // to decay.
    d.Process(in, o, nullptr, 500, 1, one, false);
    const double before = ch.level;
    d.ProcessSilence(ch, 2000);
    EXPECT_LT(ch.level, before * 0.01);
    // Longer than the longest block (1024): the kept gain holds the last piece, 976 samples.
    EXPECT_FLOAT_EQ(ch.gain.Items()[975], 1.0f);
    // Fails only if the processor calls itself settled while the level is still 1e-5 or more; a
    // processor that is not yet settled passes.
    EXPECT_FALSE(d.IsSettled(1, one) && ch.level >= 1e-5);

    // Side-chain play: the output is the filtered side chain (here a low-passed copy).
    d.sideChain.enabled = true;
    d.sideChain.maximumFrequency = 1000;
    d.sideChainPlay = true;
    d.Setup(s);
    std::vector<float> x = DynamicsProcessorNoise(500, 4, 0.5f);
    float* xi[1] = {x.data()};
    d.Process(xi, o, nullptr, 500, 1, one, false);
    // The channel's scratch array still holds the filtered side chain after the call, and the
    // output has to equal it sample for sample.
    EXPECT_EQ(std::vector<float>(ch.scratch.Items(), ch.scratch.Items() + 500), out);
    EXPECT_NE(out, x);

    // Resets: link 0.999 clears every channel, 1.0 only the first.
    for (double link : {0.999, 1.0})
    {
        d.linkChannels = link;
        ZeDynamicsChannel a, b;
        // Set by hand so that a reset leaves a visible trace: 0 where a channel was cleared, 0.5
        // where it was passed over.
        a.level = b.level = 0.5;
        ZeDynamicsChannel* two[2] = {&a, &b};
        d.ResetChannels(64, 2, two);
        EXPECT_EQ(a.level, 0.0);
        EXPECT_EQ(b.level, link < 1 ? 0.0 : 0.5);
    }
    d.bypass = true;
    ZeDynamicsChannel a;
    a.level = 0.5;
    a.lastLevel = 0.9;
    ZeDynamicsChannel* list[1] = {&a};
    d.ResetChannels(64, 1, list);
    // Under bypass the reset leaves the detector alone, and IsSettled answers true although the
    // level of 0.5 is far above the bound used earlier.
    EXPECT_EQ(a.level, 0.5);
    EXPECT_TRUE(d.IsSettled(1, list));
}

// Checks what becomes of the following channels' detector state when linking is synchronised or
// changed, then the idle content of the kept arrays.
TEST(ZeDynamicsProcessorTest, LinkChangesAndKeptArrays)
{
    ZeDynamicsProcessor d;
    d.InitializeSideChain(nullptr);
    d.SetSampleRate(48000);
    ZeDynamicsShaperSettings s = Compressor();
    d.Setup(s);
    // Marks each channel with its own level and release time, so that cleared, copied and
    // untouched followers can be told apart afterwards. The values are restored for each case
    // because the previous one has altered them.
    auto prepare = [](ZeDynamicsChannel& c, double level, double release)
    {
        c.level = level;
        c.autoReleaseTime = release;
        c.lastLevel = 0.25;
    };
    ZeDynamicsChannel a, b, c;
    ZeDynamicsChannel* three[3] = {&a, &b, &c};
    struct Case
    {
        const char* name;
        double link;
        // LinkChanged gets the value on the other side of the change, while linkChannels already
        // holds the present one. It acts only when exactly one of the two is full linking: 0.3
        // against 1.0 does, 0.3 against 0.6 does not.
        double otherLink; // < 0: SyncLinkedChannels instead of LinkChanged
        bool followersCleared;
        bool followersCopied;
    };
    const Case cases[] = {
        {"sync, fully linked: followers cleared", 1.0, -1, true, false},
        {"sync, partly linked: followers take channel 0", 0.5, -1, false, true},
        {"link change across full linking, now full", 1.0, 0.3, true, false},
        {"link change across full linking, now partial", 0.3, 1.0, false, true},
        {"link change on one side: nothing", 0.3, 0.6, false, false},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        prepare(a, 0.7, 90);
        prepare(b, 0.2, 10);
        prepare(c, 0.1, 5);
        d.linkChannels = k.link;
        if (k.otherLink < 0)
            d.SyncLinkedChannels(3, three);
        else
            d.LinkChanged(k.otherLink, 3, three);
        // Channel 0 is the source and must keep its level in each case.
        EXPECT_EQ(a.level, 0.7);
        for (ZeDynamicsChannel* f : {&b, &c})
        {
            if (k.followersCleared)
            {
                EXPECT_EQ(f->level, 0.0);
                // A cleared channel has level 0 but lastLevel -1, a value that differs from the
                // 0.25 set by prepare and from a true level of 0.
                EXPECT_EQ(f->lastLevel, -1.0);
            }
            else if (k.followersCopied)
            {
                EXPECT_EQ(f->level, 0.7);
                EXPECT_EQ(f->autoReleaseTime, 90);
            }
            else
                EXPECT_NE(f->level, 0.7);
        }
    }
    // One channel: nothing to sync.
    prepare(a, 0.7, 90);
    d.linkChannels = 1.0;
    d.SyncLinkedChannels(1, three);
    EXPECT_EQ(a.level, 0.7);

    d.keepEnvelope = true;
    d.keepGain = true;
    d.ResetKeptArrays(a, 300);
    EXPECT_EQ(d.gainChannelCount, 1);
    // The arrays may be longer than asked for but not shorter; without this the loop could read
    // past their end. Idle content is an envelope of 0 and a gain of 1.
    ASSERT_GE(a.envelope.Count(), 300);
    ASSERT_GE(a.gain.Count(), 300);
    for (int32_t i = 0; i < 300; ++i)
    {
        ASSERT_EQ(a.envelope.Items()[i], 0.0f);
        ASSERT_EQ(a.gain.Items()[i], 1.0f);
    }
}

// Blocks longer than the stack scratch (the host block times the oversampling) run with the arrays
// that ResetChannel grew for the longest block: blocks of 17, 1024 and 3000 samples allocate
// nothing, and give what calls of at most 1000 samples give, kept envelope and gain included.
TEST(ZeDynamicsProcessorTest, LongBlocksAllocateNothingAndMatchShortCalls)
{
    struct Case
    {
        const char* name;
        int32_t shapeMode;
        double link;
        bool trueRMS;
        bool peakLinking;
        bool decayingHold;
        bool analysis;
    };
    const Case cases[] = {
        {"linked, squared", 1, 1.0, false, false, false, false},
        {"linked by peak, decaying hold", 2, 1.0, false, true, true, false},
        {"half linked, linear, analysis", 0, 0.5, false, false, false, true},
        {"half linked by peak", 1, 0.5, false, true, false, false},
        {"unlinked, logarithmic, decaying hold", 2, 0.0, false, false, true, true},
        {"linked, true RMS window", 1, 1.0, true, false, false, false},
    };
    // 8065 samples in all. With calls of up to 4096 each block goes in whole; with calls of up to
    // 1000, the 1024 blocks split into 1000 + 24 and the 3000 blocks into three.
    const int32_t lengths[] = {17, 1024, 3000, 3000, 1024};
    int32_t total = 0;
    for (int32_t n : lengths)
        total += n;
    const std::vector<float> left = DynamicsProcessorNoise(total, 21, 0.9f);
    const std::vector<float> right = DynamicsProcessorNoise(total, 22, 0.7f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // states points into the object's own channels, so a Run must stay where it was made: a
        // copy would still refer to the channels of the source.
        struct Run
        {
            ZeDynamicsProcessor d;
            ZeDynamicsChannel channels[2];
            ZeDynamicsChannel* states[2] = {&channels[0], &channels[1]};
            std::vector<float> envelope[2], gain[2];
        };
        auto setUp = [&c](Run& r)
        {
            r.d.InitializeSideChain(nullptr);
            // 4096 is the longest block announced, more than the longest one used here, so Process
            // has no need to split a block by itself.
            r.d.SetSampleRate(48000, 4096);
            ZeDynamicsShaperSettings s = Compressor(c.shapeMode);
            s.trueRMS = c.trueRMS;
            // At 48 kHz this is a window of 240 samples, and the hold of 0.002 s below is 96
            // samples.
            s.rmsLength = 0.005;
            s.peakHold = c.decayingHold ? 0.002 : 0.0;
            s.trueHold = false;
            r.d.Setup(s);
            r.d.linkChannels = c.link;
            r.d.peakLinking = c.peakLinking;
            // Both flags are set before the channels are reset, as the reset is where their arrays
            // grow; setting them later would leave that growth to the first block.
            r.d.keepEnvelope = r.d.keepGain = true;
            for (ZeDynamicsChannel& ch : r.channels)
                r.d.ResetChannel(ch);
        };
        // Feeds the whole signal in place, cutting each length into calls of at most longestCall,
        // and returns the number of allocations made inside Process.
        auto run = [&](Run& r, std::vector<float>& outL, std::vector<float>& outR, int32_t longestCall)
        {
            outL = left;
            outR = right;
            int32_t at = 0, allocations = 0;
            for (int32_t n : lengths)
                for (int32_t done = 0; done < n;)
                {
                    const int32_t m = std::min(longestCall, n - done);
                    float* io[2] = {outL.data() + at, outR.data() + at};
                    {
                        // Counts Process alone. The inserts further down allocate too and must
                        // stay outside this scope.
                        const ZeAllocationCount count;
                        r.d.Process(io, io, nullptr, m, 2, r.states, c.analysis);
                        allocations += count.Count();
                    }
                    for (int32_t k = 0; k < 2; ++k)
                    {
                        const ZeDynamicsChannel& ch = r.channels[k];
                        // Skips a channel whose kept arrays are shorter than this call, so the
                        // copy below never reads past their end.
                        if (ch.envelope.Count() < m || ch.gain.Count() < m)
                            continue;
                        // The kept arrays hold only the most recent call, so they are collected
                        // after each one; at the end both runs have a record of the same length to
                        // compare.
                        r.envelope[k].insert(r.envelope[k].end(), ch.envelope.Items(), ch.envelope.Items() + m);
                        r.gain[k].insert(r.gain[k].end(), ch.gain.Items(), ch.gain.Items() + m);
                    }
                    done += m;
                    at += m;
                }
            return allocations;
        };
        Run whole, pieces;
        setUp(whole);
        setUp(pieces);
        std::vector<float> wholeL, wholeR, piecesL, piecesR;
        // Only the run with whole blocks has to be free of allocations. The second supplies the
        // reference, and its count is not used.
        EXPECT_EQ(run(whole, wholeL, wholeR, 4096), 0);
        run(pieces, piecesL, piecesR, 1000);
        ASSERT_EQ(wholeL.size(), piecesL.size());
        for (size_t i = 0; i < wholeL.size(); ++i)
        {
            ASSERT_EQ(wholeL[i], piecesL[i]) << i;
            ASSERT_EQ(wholeR[i], piecesR[i]) << i;
        }
        for (int32_t k = 0; k < 2; ++k)
        {
            // Compared as whole vectors inside EXPECT_TRUE, so a difference in length fails too
            // and a failure prints the channel rather than thousands of values.
            EXPECT_TRUE(whole.envelope[k] == pieces.envelope[k]) << k;
            EXPECT_TRUE(whole.gain[k] == pieces.gain[k]) << k;
        }
    }
}

// A block longer than the longest block given at set-up goes through the channel arrays in pieces of
// that length: nothing grows on the audio thread, and the output is sample for sample that of a
// processor set up for the whole block (logarithmic smoothing, look-ahead, side chain, linking).
TEST(ZeDynamicsProcessorTest, BlocksBeyondTheLongestRunInPiecesWithTheWholeBlocksOutput)
{
    struct Case
    {
        const char* name;
        int32_t attackMode;
        int32_t releaseMode;
        double link;
        // In samples. The value 300 is longer than a piece of 256, so the delay has to carry audio
        // across more than one piece.
        int32_t lookAhead;
        bool sideChain;
        bool analysis;
        bool bypass;
    };
    const Case cases[] = {
        {"linked, logarithmic release", 3, 3, 1.0, 0, false, false, false},
        {"unlinked, logarithmic attack and release, look-ahead", 0, 4, 0.0, 100, false, false, false},
        {"half linked, side-chain low-pass, analysis", 2, 5, 0.5, 0, true, true, false},
        {"look-ahead on the side chain's own output", 5, 7, 1.0, 300, true, false, false},
        {"bypassed", 3, 3, 1.0, 0, false, false, true},
    };
    const int32_t n = 3000; // eleven pieces of 256 and one of 184
    const std::vector<float> left = DynamicsProcessorNoise(n, 41, 0.9f);
    const std::vector<float> right = DynamicsProcessorNoise(n, 42, 0.7f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        struct Run
        {
            ZeDynamicsProcessor d;
            ZeDynamicsChannel channels[2];
            ZeDynamicsChannel* states[2] = {&channels[0], &channels[1]};
            std::vector<float> outL, outR;
        };
        auto run = [&](Run& r, int32_t longest)
        {
            r.d.InitializeSideChain(nullptr);
            r.d.SetSampleRate(48000, longest);
            // Look-ahead and side chain are set before Setup and before the channel reset, so
            // everything they need is in place when the counted calls begin.
            r.d.lookAheadDelay = c.lookAhead;
            r.d.sideChain.enabled = c.sideChain;
            r.d.sideChain.maximumFrequency = 2000;
            ZeDynamicsShaperSettings s = Compressor();
            s.attackMode = c.attackMode;
            s.releaseMode = c.releaseMode;
            r.d.Setup(s);
            r.d.linkChannels = c.link;
            r.d.bypass = c.bypass;
            for (ZeDynamicsChannel& ch : r.channels)
                r.d.ResetChannel(ch);
            r.outL = left;
            r.outR = right;
            float* io[2] = {r.outL.data(), r.outR.data()};
            // Twice, so that the second block starts from the state the first one left.
            int32_t allocations = 0;
            // The buffers are processed in place, so the second pass takes the first pass's output
            // as its input. Both runs do the same, which keeps them comparable.
            for (int32_t pass = 0; pass < 2; ++pass)
            {
                const ZeAllocationCount count;
                r.d.Process(io, io, nullptr, n, 2, r.states, c.analysis);
                allocations += count.Count();
            }
            return allocations;
        };
        Run whole, pieces;
        // Set up for 4096, this run takes the 3000 samples in one go and serves as the reference;
        // its allocation count is ignored.
        run(whole, 4096);
        EXPECT_EQ(run(pieces, 256), 0);
        for (int32_t k = 0; k < 2; ++k)
        {
            // Still exactly the announced length after 3000 samples, so the arrays were reused for
            // each piece and did not grow.
            EXPECT_EQ(pieces.channels[k].scratch.Count(), 256);
            EXPECT_EQ(pieces.channels[k].work.Count(), 256);
        }
        for (size_t i = 0; i < left.size(); ++i)
        {
            ASSERT_EQ(whole.outL[i], pieces.outL[i]) << i;
            ASSERT_EQ(whole.outR[i], pieces.outR[i]) << i;
        }
        // A bypassed processor leaves the audio as it was, so only the other cases must show a
        // change. Without this check, two runs that did nothing would also agree.
        if (!c.bypass)
        {
            EXPECT_NE(whole.outL, left);
        }
        for (int32_t k = 0; k < 2; ++k)
        {
            // Equal output alone would not show a state that has drifted for the next block, so
            // the detector values are compared as well. continuesBlock has to be off again once
            // Process returns, or the next call would be taken for a further piece of this one.
            EXPECT_EQ(whole.channels[k].level, pieces.channels[k].level);
            EXPECT_EQ(whole.channels[k].blockPeak, pieces.channels[k].blockPeak);
            EXPECT_FALSE(pieces.channels[k].continuesBlock);
        }
    }
}

// Silence longer than the longest block set up goes through the work array in pieces too: nothing
// grows on the audio thread, and the detector ends where a processor set up for the whole length
// ends.
TEST(ZeDynamicsProcessorTest, SilenceBeyondTheLongestBlockRunsInPiecesWithTheWholeLengthsState)
{
    const int32_t n = 3000; // eleven pieces of 256 and one of 184
    const std::vector<float> loud = DynamicsProcessorNoise(512, 51, 0.9f);
    struct Run
    {
        ZeDynamicsProcessor d;
        ZeDynamicsChannel channels[2];
        ZeDynamicsChannel* states[2] = {&channels[0], &channels[1]};
    };
    for (double link : {1.0, 0.0})
    {
        SCOPED_TRACE(link);
        auto run = [&](Run& r, int32_t longest)
        {
            r.d.InitializeSideChain(nullptr);
            r.d.SetSampleRate(48000, longest);
            ZeDynamicsShaperSettings s = Compressor();
            s.releaseMode = 3;
            r.d.Setup(s);
            r.d.linkChannels = link;
            r.d.keepEnvelope = r.d.keepGain = true;
            for (ZeDynamicsChannel& ch : r.channels)
                r.d.ResetChannel(ch);
            // Local copies, because Process works in place and loud has to stay intact for the
            // next run. The 512 samples charge the detector, in two pieces when the longest block
            // is 256.
            std::vector<float> left = loud, right = loud;
            float* io[2] = {left.data(), right.data()};
            r.d.Process(io, io, nullptr, 512, 2, r.states, false);
            // Counting starts after the loud block, so the result covers the silence alone.
            const ZeAllocationCount count;
            r.d.ProcessSilenceChannels(n, 2, r.states, link);
            return count.Count();
        };
        Run whole, pieces;
        run(whole, 4096);
        EXPECT_EQ(run(pieces, 256), 0);
        // Fully linked, the first channel alone carries the detector.
        const int32_t processed = link == 1.0 ? 1 : 2;
        for (int32_t k = 0; k < processed; ++k)
        {
            SCOPED_TRACE(k);
            // The work array and both kept arrays stay at the announced length, though the silence
            // is almost twelve times as long.
            EXPECT_EQ(pieces.channels[k].work.Count(), 256);
            EXPECT_EQ(pieces.channels[k].envelope.Count(), 256);
            EXPECT_EQ(pieces.channels[k].gain.Count(), 256);
            EXPECT_EQ(whole.channels[k].level, pieces.channels[k].level);
            EXPECT_EQ(whole.channels[k].blockPeak, pieces.channels[k].blockPeak);
            EXPECT_FALSE(pieces.channels[k].continuesBlock);
            // The kept envelope holds the last piece: the whole length's last 184 samples.
            for (int32_t i = 0; i < 184; ++i)
                ASSERT_EQ(whole.channels[k].envelope.Items()[n - 184 + i], pieces.channels[k].envelope.Items()[i]) << i;
        }
        EXPECT_GT(whole.channels[0].level, 0.0) << "the silence is not so long that nothing is left to compare";
    }
}

// The side-chain equalizer's state comes from ResetChannel, with room for every band the equalizer
// has then: the first block with the equalizer on allocates nothing, and the equalizer changes the
// gain the processor gives.
TEST(ZeDynamicsProcessorTest, TheFirstBlockWithTheSideChainEqualizerAllocatesNothing)
{
    const int32_t n = 512;
    const std::vector<float> left = DynamicsProcessorNoise(n, 31, 0.9f);
    const std::vector<float> right = DynamicsProcessorNoise(n, 32, 0.7f);
    std::vector<float> results[2];
    for (bool equalizer : {false, true})
    {
        SCOPED_TRACE(equalizer);
        ZeDynamicsProcessor d;
        // Each pass builds its own processor and channels, so the run with the equalizer starts
        // from the same state as the one without.
        d.InitializeSideChain(nullptr);
        d.SetSampleRate(48000, 1024);
        ZeDynamicsShaperSettings s = Compressor();
        d.Setup(s);
        d.sideChain.equalizerEnabled = equalizer;
        // The bands are made before ResetChannel, which reserves their state in the channel; bands
        // added later would not be covered by that room. Both runs have them, and only the enable
        // flag differs.
        d.sideChain.equalizer.SetBandCount(40);
        // Band i is centred at 100 x (i + 1) Hz, from 100 Hz for the first to 4000 Hz for the
        // fortieth.
        for (int32_t i = 0; i < 40; ++i)
            d.sideChain.equalizer.bands[static_cast<size_t>(i)]->section.Setup(ZeBiquad::Peak, 1.0, 100.0 * (i + 1),
                                                                               48000, 1.0);
        ZeDynamicsChannel channels[2];
        ZeDynamicsChannel* states[2] = {&channels[0], &channels[1]};
        for (ZeDynamicsChannel& ch : channels)
            d.ResetChannel(ch);
        std::vector<float> outL = left, outR = right;
        float* io[2] = {outL.data(), outR.data()};
        int32_t allocations = 0;
        {
            const ZeAllocationCount count;
            d.Process(io, io, nullptr, n, 2, states, false);
            allocations = count.Count();
        }
        EXPECT_EQ(allocations, 0);
        results[equalizer ? 1 : 0] = outL;
    }
    // The equalizer acts on the side chain and not on the audio, and both runs get the same input,
    // so a difference between the outputs means that the gain has changed.
    EXPECT_NE(results[0], results[1]);
}
