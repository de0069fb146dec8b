// Segment rendering, the segment aligner and extender, Burg's method, the lattice, the Hann window,
// the valid-lag correlator and the psycho-acoustic weighting filter.
#include "dsp/envelopes/ZeSegmentRendering.h"

#include "dsp/envelopes/ZeSegmentExtender.h"
#include "dsp/filters/ZeBiquadCascade.h"
#include "dsp/filters/ZeCorrelator.h"
#include "dsp/filters/ZeLatticeFilter.h"
#include "dsp/spectral/ZeSignalWindow.h"
#include "tests/support/ZeTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numeric>
#include <random>
#include <vector>

namespace
{
constexpr double kSegmentRenderingPi = 3.14159265358979323846;

std::vector<float> SegmentRenderingNoise(int32_t n, uint32_t seed, float amplitude = 1.0f)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-amplitude, amplitude);
    std::vector<float> x(static_cast<size_t>(n));
    for (float& v : x)
        v = uniform(random);
    return x;
}

std::vector<float> SegmentRenderingSine(int32_t n, double period, double phase = 0.0)
{
    std::vector<float> x(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(std::sin(2 * kSegmentRenderingPi * i / period + phase));
    return x;
}

double Rms(const float* x, int32_t n)
{
    double sum = 0;
    for (int32_t i = 0; i < n; ++i)
        sum += double(x[i]) * x[i];
    return std::sqrt(sum / std::max(n, 1));
}

/// Rising zero crossings per sample, for a frequency estimate.
double CrossingRate(const float* x, int32_t n)
{
    int32_t crossings = 0;
    for (int32_t i = 1; i < n; ++i)
        if (x[i - 1] < 0 && x[i] >= 0)
            ++crossings;
    return double(crossings) / n;
}
} // namespace

TEST(ZeSegmentHelpersTest, BurgFindsTheReflectionCoefficientsOfAnAR2Process)
{
    // x[t] = 1.2 x[t-1] - 0.5 x[t-2] + e: prediction error filter 1 - 1.2 z^-1 + 0.5 z^-2, whose
    // reflection coefficients (f' = f + k b) are k1 = 0.5 and k0 = -1.2 / (1 + 0.5) = -0.8.
    const int32_t n = 40000;
    const std::vector<float> e = SegmentRenderingNoise(n, 3);
    std::vector<float> x(n);
    for (int32_t t = 0; t < n; ++t)
        x[t] = e[t] + (t >= 1 ? 1.2f * x[t - 1] : 0.0f) - (t >= 2 ? 0.5f * x[t - 2] : 0.0f);
    std::vector<float> f = x, b = x;
    float k[4];
    ComputeBurgCoefficients(k, 4, f.data(), b.data(), n);
    EXPECT_NEAR(k[0], -0.8f, 0.01f);
    EXPECT_NEAR(k[1], 0.5f, 0.01f);
    EXPECT_NEAR(k[2], 0.0f, 0.02f);
    EXPECT_NEAR(k[3], 0.0f, 0.02f);

    // The lattice synthesis of white noise through those coefficients is the same process again.
    ZeLattice lattice;
    lattice.Init(2);
    std::vector<float> y = e, a = x, c = x;
    lattice.Analyze(nullptr, 2, a.data(), c.data(), n);
    lattice.Synthesize(y.data(), n);
    for (int32_t t = 0; t < n; t += 997)
        EXPECT_NEAR(y[t], x[t], 1e-2f * (1.0f + std::abs(x[t]))) << t;
    // The residual of the process is its excitation.
    std::vector<float> residual = x;
    lattice.InverseFilter(residual.data(), n);
    for (int32_t t = 100; t < n; t += 997)
        EXPECT_NEAR(residual[t], e[t], 0.05f) << t;
}

TEST(ZeSegmentHelpersTest, BurgEdgeCases)
{
    // No energy: coefficient exactly 0, errors untouched.
    std::vector<float> f(16, 0.0f), b(16, 0.0f);
    f[15] = 1e-4f;
    float k[2] = {7, 7};
    ComputeBurgCoefficients(k, 2, f.data(), b.data(), 16);
    EXPECT_EQ(k[0], 0.0f);
    EXPECT_EQ(k[1], 0.0f);
    EXPECT_EQ(f[15], 1e-4f);
    // A perfectly correlated pair is clamped to +-0.99.
    std::vector<float> ramp(32, 1.0f), ramp2(32, 1.0f);
    ComputeBurgCoefficients(k, 1, ramp.data(), ramp2.data(), 32);
    EXPECT_FLOAT_EQ(k[0], -0.99f);
    std::vector<float> alternating(32), alternating2(32);
    for (int32_t i = 0; i < 32; ++i)
        alternating[i] = alternating2[i] = i % 2 ? 1.0f : -1.0f;
    ComputeBurgCoefficients(k, 1, alternating.data(), alternating2.data(), 32);
    EXPECT_FLOAT_EQ(k[0], 0.99f);
}

TEST(ZeSegmentHelpersTest, HannWindowCorrelatorAndWeightingFilter)
{
    float w[4];
    FillHannWindow(w, 4);
    EXPECT_FLOAT_EQ(w[0], 0.5f);
    EXPECT_FLOAT_EQ(w[1], 1.0f);
    EXPECT_FLOAT_EQ(w[2], 0.5f);
    EXPECT_NEAR(w[3], 0.0f, 1e-7f);

    ZeFFTCorrelator correlator;
    const std::vector<float> x = SegmentRenderingNoise(300, 1), y = SegmentRenderingNoise(70, 2);
    int32_t count = -1;
    const float* r = correlator.CorrelateValid(x.data(), 300, y.data(), 70, &count);
    ASSERT_EQ(count, 231);
    for (int32_t j = 0; j < count; j += 23)
    {
        double want = 0;
        for (int32_t i = 0; i < 70; ++i)
            want += double(x[j + i]) * y[i];
        EXPECT_NEAR(r[j], want, 1e-4) << j;
    }
    r = correlator.CorrelateValid(x.data(), 70, y.data(), 70, &count);
    ASSERT_EQ(count, 1);
    EXPECT_NEAR(r[0], std::inner_product(x.begin(), x.begin() + 70, y.begin(), 0.0), 1e-4);
    EXPECT_EQ(correlator.CorrelateValid(x.data(), 10, y.data(), 70, &count), nullptr);
    EXPECT_EQ(count, 0);

    ZeWeightingFilter weighting;
    weighting.SetSampleRate(44100);
    for (const ZeBiquad& section : weighting.sections)
        EXPECT_NE(section.c1, 0.0) << "every section is set up at 44.1 kHz";
    weighting.SetSampleRate(12000);
    EXPECT_EQ(weighting.sections[3].b0, 1.0);
    EXPECT_EQ(weighting.sections[3].b1, 0.0);
    EXPECT_EQ(weighting.sections[3].c1, 0.0);
    EXPECT_NE(weighting.sections[2].c1, 0.0);
    ZeBiquadState state{};
    std::vector<float> signal = SegmentRenderingSine(1200, 12.0), out(1200);
    weighting.Process(state, signal.data(), out.data(), 1200);
    EXPECT_GT(Rms(out.data() + 600, 600), 0.0);
}

namespace
{
struct Rendered
{
    std::vector<std::vector<float>> channels;
    std::vector<float*> pointers;

    Rendered(int32_t count, int32_t length)
        : channels(count, std::vector<float>(length, 123.0f))
    {
        for (auto& c : channels)
            pointers.push_back(c.data());
    }
};

struct Recording
{
    std::vector<std::vector<float>> channels;
    std::vector<const float*> pointers;
    ZeSegmentSource source;

    explicit Recording(std::vector<std::vector<float>> data)
        : channels(std::move(data))
    {
        for (auto& c : channels)
            pointers.push_back(c.data());
        source.channels = pointers.data();
        source.length = static_cast<int32_t>(channels[0].size());
        source.sampleRate = 48000;
        source.channelCount = static_cast<int32_t>(channels.size());
    }
};
} // namespace

TEST(ZeSegmentRenderingTest, TheIdentityListRebuildsTheRegion)
{
    const int32_t N = 256, H = 128, start = 1000, segments = 40;
    const int32_t end = start + (segments + 1) * H;
    Recording recording({SegmentRenderingNoise(8000, 5), SegmentRenderingSine(8000, 37.3)});
    enum Operation
    {
        OverlapAdd,
        Extension,
        Aligned,
    };
    for (Operation operation : {OverlapAdd, Extension, Aligned})
    {
        SCOPED_TRACE(operation);
        ZeSegmentPlan plan;
        plan.windowLength = N;
        plan.hop = H;
        plan.regionStart = start;
        plan.regionEnd = end;
        for (int32_t i = 0; i < segments; ++i)
            plan.indices.push_back(i);
        Rendered target(2, 8000);
        bool ok = false;
        if (operation == OverlapAdd)
            ok = RenderSegmentsOverlapAdd(target.pointers.data(), recording.source, N, H, plan);
        else if (operation == Extension)
            ok = RenderSegmentsWithExtension(target.pointers.data(), recording.source, plan);
        else
            ok = RenderSegmentsAligned(target.pointers.data(), recording.source, N, H, -1, plan);
        ASSERT_TRUE(ok);
        EXPECT_TRUE(plan.indices.empty());
        EXPECT_EQ(plan.indices.capacity(), 0u);
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < 8000; ++i)
                ASSERT_NEAR(target.channels[c][i], recording.channels[c][i], 2e-6f) << c << " at " << i;
    }
}

TEST(ZeSegmentRenderingTest, BadWindowOrHopAndEmptyLists)
{
    Recording recording({SegmentRenderingNoise(4000, 6)});
    ZeSegmentPlan plan;
    plan.regionStart = 1000;
    plan.regionEnd = 2000;
    plan.indices = {0, 1, 2};
    Rendered target(1, 4000);
    EXPECT_FALSE(RenderSegmentsOverlapAdd(target.pointers.data(), recording.source, 0, 64, plan));
    EXPECT_TRUE(plan.indices.empty());
    for (float v : target.channels[0])
        ASSERT_EQ(v, 0.0f);
    plan.indices = {0, 1};
    EXPECT_FALSE(RenderSegmentsWithExtension(target.pointers.data(), recording.source, plan)); // hop 0
    EXPECT_TRUE(plan.indices.empty());

    // An empty list: the region is silent apart from the cross-fades at its edges.
    const int32_t N = 128;
    ASSERT_TRUE(RenderSegmentsOverlapAdd(target.pointers.data(), recording.source, N, 64, plan));
    const std::vector<float>& out = target.channels[0];
    const std::vector<float>& in = recording.channels[0];
    EXPECT_EQ(out[999], in[999]);
    EXPECT_EQ(out[2000], in[2000]);
    for (int32_t i = 1000 + N / 2; i < 2000 - N / 2; ++i)
        ASSERT_EQ(out[i], 0.0f) << i;
    EXPECT_NE(out[1000], 0.0f);
    EXPECT_NE(out[1999], 0.0f);
    // The aligner refuses an empty list, so the aligned form fails with it.
    EXPECT_FALSE(RenderSegmentsAligned(target.pointers.data(), recording.source, N, 64, -1, plan));
}

TEST(ZeSegmentRenderingTest, AlignerPlacesStretchesSoThatASineStaysWhole)
{
    ZeSegmentAligner aligner;
    aligner.Setup(256, 128, -1);
    EXPECT_EQ(aligner.GetRadius(), 64);
    EXPECT_EQ(aligner.GetFFTSize(), 256); // 256 + 128 - 128
    const std::vector<float> sine = SegmentRenderingSine(12000, 50.0);
    std::vector<int32_t> positions;
    EXPECT_FALSE(aligner.Align(sine.data(), {}, positions));
    ASSERT_TRUE(aligner.Align(sine.data(), {4, 2, 9}, positions));
    EXPECT_EQ(positions, (std::vector<int32_t>{512, 256, 1152}));
    aligner.Setup(256, 128, 0);
    EXPECT_EQ(aligner.GetRadius(), 0);
    ASSERT_TRUE(aligner.Align(sine.data(), {0, 1, 2, 2, 3, 4}, positions));
    EXPECT_EQ(positions, (std::vector<int32_t>{0, 128, 256, 256, 384, 512}));

    // Stretching by repeating stretches: the aligned positions keep the phase of a period-50 sine
    // (each advance is within two samples of the nominal step plus whole periods; the score divides
    // by the head's energy only, so a sample or two of drift can score higher), so the overlap-add
    // keeps its level, where the plain one cancels partly.
    std::vector<int32_t> indices;
    for (int32_t i = 0; i < 40; ++i)
    {
        indices.push_back(i);
        if (i % 3 == 1)
            indices.push_back(i);
    }
    aligner.Setup(256, 128, -1);
    ASSERT_TRUE(aligner.Align(sine.data(), indices, positions));
    for (size_t j = 1; j + 1 < positions.size(); ++j)
    {
        const int32_t phase = ((positions[j] - positions[j - 1] - 128) % 50 + 50) % 50;
        EXPECT_LE(std::min(phase, 50 - phase), 2) << "stretch " << j;
    }
    const int32_t start = 2000;
    const int32_t end = start + static_cast<int32_t>(indices.size() + 1) * 128;
    Recording recording({SegmentRenderingSine(12000, 50.0)});
    double level[2];
    for (int32_t aligned = 0; aligned < 2; ++aligned)
    {
        ZeSegmentPlan plan;
        plan.regionStart = start;
        plan.regionEnd = end;
        plan.indices = indices;
        Rendered target(1, 12000);
        ASSERT_TRUE(aligned ? RenderSegmentsAligned(target.pointers.data(), recording.source, 256, 128, -1, plan)
                            : RenderSegmentsOverlapAdd(target.pointers.data(), recording.source, 256, 128, plan));
        double lowest = 1e9;
        for (int32_t at = start + 256; at + 100 < end - 256; at += 50)
            lowest = std::min(lowest, Rms(target.channels[0].data() + at, 100));
        level[aligned] = lowest / std::sqrt(0.5);
    }
    EXPECT_GT(level[1], 0.97);
    EXPECT_LT(level[0], 0.9);
}

TEST(ZeSegmentExtenderTest, ContinuesAResonantStretchByMatchingItsWaveform)
{
    const int32_t N = 512, H = 256, k = 8;
    const std::vector<float> region = SegmentRenderingSine(8000, 41.7);
    ZeSegmentExtender extender;
    extender.Setup(region.data(), 8000, N, H);
    std::vector<float> out((k - 1) * H + N, 0.0f);
    extender.ExtendRun(2048, k, out.data());
    EXPECT_TRUE(extender.LastRunWasResonant());
    // Inside, where windows overlap fully, the run is a sine of the same level and frequency.
    const float* middle = out.data() + H;
    const int32_t span = (k - 1) * H - H;
    const double level = Rms(middle, span) * (2.0 * H / N);
    EXPECT_NEAR(level, std::sqrt(0.5), 0.1);
    EXPECT_NEAR(CrossingRate(middle, span), 1.0 / 41.7, 1.5 / span); // within one crossing
    for (float v : out)
        ASSERT_TRUE(std::isfinite(v));
}

TEST(ZeSegmentExtenderTest, ContinuesNoiseByARandomWalkThroughTheResidual)
{
    const int32_t N = 256, H = 128, k = 12;
    const std::vector<float> region = SegmentRenderingNoise(6000, 9, 0.5f);
    std::vector<float> first((k - 1) * H + N, 0.0f), second = first;
    for (std::vector<float>* out : {&first, &second})
    {
        ZeSegmentExtender extender;
        extender.Setup(region.data(), 6000, N, H);
        extender.ExtendRun(3000, k, out->data());
        EXPECT_FALSE(extender.LastRunWasResonant());
    }
    EXPECT_EQ(first, second) << "the walk is seeded";
    // Each stretch carries the energy of the windowed source stretch.
    std::vector<float> window(N);
    FillHannWindow(window.data(), N);
    double target = 0;
    for (int32_t i = 0; i < N; ++i)
        target += double(region[3000 + i] * window[i]) * (region[3000 + i] * window[i]);
    const double level = Rms(first.data() + H, (k - 1) * H - H) * (2.0 * H / N);
    EXPECT_NEAR(level, Rms(region.data(), 6000), 0.1);
    EXPECT_GT(target, 0.0);
    // A silent stretch is added without scaling: silence stays silence.
    const std::vector<float> silence(4000, 0.0f);
    ZeSegmentExtender quiet;
    quiet.Setup(silence.data(), 4000, N, H);
    std::vector<float> out((k - 1) * H + N, 0.0f);
    quiet.ExtendRun(1000, k, out.data());
    for (float v : out)
        ASSERT_EQ(v, 0.0f);
}

TEST(ZeSegmentExtenderTest, PeakySpectrumAndClearPeriod)
{
    // Peaky: more than 2.2 % of the bins stand out by 2.5 deviations, as the lines of a pulse train
    // (equal harmonics) do and those of noise do not.
    ZeSegmentExtender extender;
    const std::vector<float> sine = SegmentRenderingSine(1024, 20.0), noise = SegmentRenderingNoise(1024, 4);
    std::vector<float> pulses(2048, 0.0f);
    for (int32_t i = 0; i < 2048; i += 97)
        pulses[i] = 1.0f;
    EXPECT_TRUE(extender.HasPeakySpectrum(pulses.data(), 2048));
    EXPECT_FALSE(extender.HasPeakySpectrum(noise.data(), 1024));
    EXPECT_FALSE(extender.HasPeakySpectrum(sine.data(), 1));
    const std::vector<float> silence(64, 0.0f);
    EXPECT_FALSE(extender.HasPeakySpectrum(silence.data(), 64));

    EXPECT_TRUE(extender.HasClearPeriod(pulses.data(), 2048));
    EXPECT_FALSE(extender.HasClearPeriod(sine.data(), 1024));
    EXPECT_FALSE(extender.HasClearPeriod(noise.data(), 1024));
    EXPECT_FALSE(extender.HasClearPeriod(pulses.data(), 7));
}

// Noise over a sine: the aligner's dot products (the head's energy and the first scores) and the
// extender's norms run through the dot-product kernel. The aligned places and the bits of an extended
// rendering are stored (a digest of the bytes of the 8000 samples). Against the
// plain in-order float sum, the places stay and 1896 of the samples move, by 1.8e-7 at the most.
TEST(ZeSegmentRenderingTest, SeededAlignmentAndExtensionKeepTheirBits)
{
    std::vector<float> x = SegmentRenderingNoise(8000, 11, 0.3f);
    for (int32_t i = 0; i < 8000; ++i)
        x[i] += 0.5f * std::sin(0.0371f * static_cast<float>(i));
    std::vector<int32_t> positions;
    const std::vector<int32_t> indices = {0, 1, 3, 2, 5, 4, 6, 8, 7, 9, 10, 12, 11, 13};
    ASSERT_TRUE(AlignSegments(x.data(), 512, 256, -1, indices, positions));
    EXPECT_EQ(positions,
              (std::vector<int32_t>{0, 256, 682, 598, 1367, 946, 1538, 1964, 1712, 2306, 2562, 2985, 2734, 3328}));

    Recording recording({x});
    ZeSegmentPlan plan;
    plan.windowLength = 512;
    plan.hop = 256;
    plan.regionStart = 1000;
    plan.regionEnd = 7000;
    plan.indices = {0, 1, 1, 1, 1, 5, 6, 6, 6, 9, 10, 11, 12, 12, 12, 12, 16, 17, 18, 19, 20, 21, 22};
    Rendered target(1, 8000);
    ASSERT_TRUE(RenderSegmentsWithExtension(target.pointers.data(), recording.source, plan));
    EXPECT_EQ(ZeTestFloatDigest(target.channels[0].data(), target.channels[0].size()), "62d139efbafc7c1c");
}

TEST(ZeSegmentExtenderTest, PeakySpectrumFollowsTheFloatMagnitudes)
{
    // Noise with five sines of a growing amplitude a: the answer turns to "peaky" near a = 0.3615.
    // The two borderline blocks sit within 1e-7 of that turn, where the float magnitudes and their
    // float mean decide (magnitudes in double would answer the other way on both).
    struct Case
    {
        const char* name;
        double amplitude;
        bool peaky;
    };
    const Case cases[] = {
        {"noise alone", 0.0, false},
        {"below the turn", 0.3, false},
        {"borderline, float says no", 0.36154017474417138, false},
        {"borderline, float says yes", 0.36154020728279002, true},
        {"above the turn", 0.4, true},
    };
    const std::vector<float> noise = SegmentRenderingNoise(1000, 3);
    ZeSegmentExtender extender;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> x(1000);
        for (int32_t i = 0; i < 1000; ++i)
            x[i] = noise[i] +
                   static_cast<float>(c.amplitude * (std::sin(0.31 * i) + std::sin(0.77 * i) + std::sin(1.9 * i) +
                                                     std::sin(2.3 * i) + std::sin(0.05 * i)));
        EXPECT_EQ(extender.HasPeakySpectrum(x.data(), 1000), c.peaky);
    }
}
