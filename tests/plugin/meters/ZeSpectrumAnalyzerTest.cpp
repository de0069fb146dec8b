// Tests of the spectrum analyzer engine (decimation, signal choice, bins of a two-tone signal, peak
// detection, the averagers, display shaping, allocation-free feeding) and pictures of its curve with
// peak labels and of the sonogram.
#include "plugin/meters/ZeSpectrumAnalyzer.h"

#include "drawing/ZeDrawerToZeBitmap.h"
#include "graphics/ZeBitmap.h"
#include "graphs/ZeGraphEditor.h"
#include "gui/ZePaintDispatch.h"
#include "kernels/ZeMapKernels.h"
#include "plugin/core/channels/ZeChannelArrays.h"
#include "plugin/editors/meters/ZeSpectrumCurveGraph.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/plugin/editors/meters/ZePluginMetersTestSupport.h"
#include "tests/support/ZeAllocationCount.h"
#include "tests/support/ZeTestWindows.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace
{
using pluginmeterstest::ExpectPicture;
using pluginmeterstest::kPi;

// Two sines, 1 kHz at 0.5 and 5 kHz at 0.25 (and, with `drift`, a slow glide for the sonogram).
std::vector<float> TwoTones(int32_t n, double rate, int32_t offset = 0)
{
    // `offset` moves the start of the signal by whole samples, so two calls can give the same
    // tones at different phases. The peaks of both sines add up to 0.75 at most, which stays below
    // full scale.
    std::vector<float> x(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
    {
        const double t = double(offset + i) / rate;
        x[size_t(i)] = float(0.5 * std::sin(2 * kPi * 1000.0 * t) + 0.25 * std::sin(2 * kPi * 5000.0 * t));
    }
    return x;
}

int32_t PointOf(double hz)
{
    // Maps 20 Hz to 0 and 20 kHz to 1023 on a logarithmic axis: 200 Hz gives 341, 1 kHz 579, 2 kHz
    // 682, 2.5 kHz 715 and 5 kHz 818. Nothing is clamped, so a frequency outside that range would
    // give an index outside a display array.
    return static_cast<int32_t>(std::lround(1023.0 * std::log(hz / 20.0) / std::log(1000.0)));
}

double Db(double x)
{
    // The floor of 1e-12 keeps the logarithm finite for silence, which reads as -240 dB. An
    // amplitude of 0.5 gives -6.02 dB and 0.25 gives -12.04 dB.
    return 20.0 * std::log10(std::max(x, 1e-12));
}

// What the resolution bands add at a frequency's display point, in dB: band i lifts the logarithm
// of its points by i x 0.31622776, weighted as the bands blend there.
double BandLiftDb(double hz)
{
    // Band 0 is left out of the loop because its lift is 0. At 1 kHz (point 579) band 1 weighs
    // 171/206 and band 2 35/206, so the lift is (0.830 + 2 x 0.170) x 0.316 = 0.370 in natural
    // logarithm, or 3.21 dB. At 5 kHz (point 818) it is only about 0.01 dB.
    double lift = 0.0;
    for (int32_t band = 1; band < ZeSpectrumAnalyzer::kLevels; ++band)
        lift += ZeSpectrumAnalyzer::BandWeight(band, PointOf(hz)) * band * 0.3162277638912201;
    return lift * 20.0 / std::log(10.0);
}

void FeedMono(ZeSpectrumAnalyzer& analyzer, const std::vector<float>& x, int32_t block = 512)
{
    // The last block is cut to what is left, so no read goes past the vector: 24000 samples in
    // blocks of 512 make 46 full blocks and one of 448. The signal goes in as the output, with
    // null for the other two sources.
    for (size_t done = 0; done < x.size(); done += size_t(block))
    {
        const float* channel = x.data() + done;
        analyzer.AnalyzeBlock(nullptr, nullptr, &channel, int32_t(std::min<size_t>(block, x.size() - done)), 1);
    }
}

ZeSpectrumAnalyzer& Prepared(ZeSpectrumAnalyzer& analyzer, double rate)
{
    // An open view is needed for the feed to run at all. Settings that the set-up has to see, such
    // as `superResolution` or `windowType`, are assigned before this call. `openViews` and
    // `inputAvailable` are overwritten here, so a test that wants other values sets them
    // afterwards.
    analyzer.openViews = 1;
    analyzer.inputAvailable = false;
    analyzer.Setup(rate);
    return analyzer;
}
} // namespace

// The factor halves the rate until the analysis runs at 96 kHz or less: 192000 / 2 and 384000 / 4
// both give 96000, while 96000 itself stays as it is.
TEST(ZeSpectrumAnalyzerTest, DecimationAndSourceChoice)
{
    struct Case
    {
        double rate;
        int32_t factor;
    } rates[] = {{44100.0, 1}, {96000.0, 1}, {192000.0, 2}, {384000.0, 4}};
    for (const Case& c : rates)
    {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(ZeSpectrumAnalyzer::DecimationFactor(c.rate), c.factor);
    }
    // Without a side-chain "Side-chain" becomes "Input & Output"; without an input, "Input" the output.
    EXPECT_EQ(ZeSpectrumAnalyzer::SourceCode(2, true, false), 3);
    // The flags say whether an input and whether a side-chain exist. Item 0 needs the input, so
    // without one it becomes 1, the output, even though a side-chain is there.
    EXPECT_EQ(ZeSpectrumAnalyzer::SourceCode(0, false, true), 1);
    EXPECT_EQ(ZeSpectrumAnalyzer::SourceCode(4, true, true), 4);
    // With neither source, "Input & Output" has only the output left to show.
    EXPECT_EQ(ZeSpectrumAnalyzer::SourceCode(3, false, false), 1);
}

TEST(ZeSpectrumAnalyzerTest, TheBinsOfTwoTonesCarryTheirLevels)
{
    // The second rate is decimated by 2, so the same levels must come out of both the direct and
    // the decimated path.
    for (double rate : {48000.0, 192000.0})
    {
        SCOPED_TRACE(rate);
        ZeSpectrumAnalyzer analyzer;
        Prepared(analyzer, rate);
        // The length is 1.5 seconds at either rate, 72000 or 288000 samples, so the analyzer
        // gathers several frames before its spectrum is read.
        FeedMono(analyzer, TwoTones(int32_t(rate * 1.5), rate));
        ASSERT_GT(analyzer.GetFrameCount(0), 4);
        float display[ZeSpectrumAnalyzer::kPoints];
        // The arguments are the channel, the buffer for the points and the averaging kind. Kind 3
        // is the Max averager, so the loudest value of each point over the frames is read.
        ASSERT_TRUE(analyzer.GetDisplaySpectrum(0, display, 3));
        auto around = [&](double hz)
        {
            float m = 0;
            // PointOf rounds to a whole point and a tone rarely sits exactly on an analysis bin,
            // so the largest of seven points stands for the tone.
            for (int32_t p = PointOf(hz) - 3; p <= PointOf(hz) + 3; ++p)
                m = std::max(m, display[p]);
            return m;
        };
        // Within the Hann window's scalloping (at most 1.42 dB between two bins), after the lift
        // that the finer resolution bands give their points (1 kHz lies where bands 1 and 2 blend).
        EXPECT_NEAR(Db(around(1000.0)) - BandLiftDb(1000.0), Db(0.5), 1.45);
        EXPECT_NEAR(Db(around(5000.0)) - BandLiftDb(5000.0), Db(0.25), 1.45);
        // The upper bound is much tighter than the lower one: scalloping can only lower a tone
        // between two bins, so once the lift is taken off a reading clearly above the true level
        // would mean a scaling error.
        EXPECT_LT(Db(around(1000.0)) - BandLiftDb(1000.0), Db(0.5) + 0.1);
        // 2.5 kHz lies between the tones and 200 Hz below both, so these two points hold only what
        // leaks from the tones.
        EXPECT_LT(Db(display[PointOf(2500.0)]), -60.0);
        EXPECT_LT(Db(display[PointOf(200.0)]), -60.0);
    }
}

TEST(ZeSpectrumAnalyzerTest, TheResolutionBandsBlendAcrossTheirOverlaps)
{
    // Ramps over the overlaps, both ends included, in steps of one over the overlap's length.
    struct Case
    {
        int32_t band;
        int32_t point;
        double weight;
    };
    // The rows pin where a ramp starts and ends. Band 0 rises from 0 at point 613 to 1 at 819, so
    // point 818 weighs (818 - 613) / 206 = 205/206, and band 1 holds the remaining 1/206 there.
    // Band 5 does not exist and weighs 0.
    const Case cases[] = {
        {0, 612, 0.0},         {0, 613, 0.0},       {0, 818, 205.0 / 206}, {0, 819, 1.0},
        {1, 613, 205.0 / 206}, {1, 818, 1.0 / 206}, {1, 819, 0.0},         {2, 408, 205.0 / 206},
        {3, 203, 203.0 / 204}, {3, 408, 1.0 / 206}, {4, 0, 1.0},           {4, 203, 1.0 / 204},
        {4, 204, 0.0},         {2, 1023, 0.0},      {5, 500, 0.0},         {0, 1023, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "band " << c.band << " point " << c.point);
        EXPECT_NEAR(ZeSpectrumAnalyzer::BandWeight(c.band, c.point), c.weight, 1e-12);
    }
    // Every point is made of the bands' shares, whole.
    for (int32_t j = 0; j < ZeSpectrumAnalyzer::kPoints; ++j)
    {
        // Were the shares of a point to add up to more or less than 1, the blend would show a bump
        // or a dip in the overlap even for a signal of constant level.
        double sum = 0.0;
        for (int32_t band = 0; band < ZeSpectrumAnalyzer::kLevels; ++band)
            sum += ZeSpectrumAnalyzer::BandWeight(band, j);
        ASSERT_NEAR(sum, 1.0, 1e-12) << j;
    }
    // Without super resolution one level covers the whole display, unlifted.
    ZeSpectrumAnalyzer single;
    // Chosen before Prepared, because the set-up builds the analysis for one level or for several.
    single.superResolution = false;
    Prepared(single, 48000.0);
    FeedMono(single, TwoTones(48000, 48000.0));
    float display[ZeSpectrumAnalyzer::kPoints];
    ASSERT_TRUE(single.GetDisplaySpectrum(0, display, 3));
    float peak = 0.0f;
    for (int32_t p = PointOf(1000.0) - 3; p <= PointOf(1000.0) + 3; ++p)
        peak = std::max(peak, display[p]);
    // No BandLiftDb is taken off here, unlike in the multi-band checks: a single level is not
    // lifted, so the tone has to read at its own -6 dB.
    EXPECT_NEAR(Db(peak), Db(0.5), 1.45);
    EXPECT_LT(Db(peak), Db(0.5) + 0.05);
}

// The density is the number of spectrum points a pixel covers, and it selects the method. The half
// width tells which one is in use: -1 interpolates, 0 takes the larger of two neighbours, and a
// positive value takes the largest of a window.
TEST(ZeSpectrumAnalyzerTest, SonogramSamplingFollowsThePointsPerPixel)
{
    ZeSpectrumSampler sampler;
    for (int32_t i = 0; i < ZeSpectrumSampler::kPoints; ++i)
        sampler.values[i] = 0.0f;
    // Three points of different height in an otherwise silent spectrum let the expected value tell
    // which points a sample has looked at.
    sampler.values[500] = 1.0f;
    sampler.values[501] = 0.5f;
    sampler.values[505] = 0.75f;
    const double at500 = 500.0 / 1023.0;
    const double between = 500.25 / 1023.0;
    struct Case
    {
        double density;
        int32_t halfWidth;
        double position;
        float expected;
    };
    // Positions are fractions of the last index, 1023. At 500.25 interpolation gives 1 + 0.25 x
    // (0.5 - 1) = 0.875. A density of 7.9 gives the half width 3, as 3.95 is cut and not rounded.
    // At point 506 the window runs from 501 to 511, so the 0.75 of point 505 wins over the 0.5 of
    // point 501.
    const Case cases[] = {
        {0.5, -1, between, 0.875f}, // interpolated a quarter of the way from 1 to 0.5
        {1.0, -1, at500, 1.0f},
        {2.0, 0, between, 1.0f}, // the larger of points 500 and 501
        {2.0, 0, 499.5 / 1023.0, 1.0f},
        {3.0, 0, 501.0 / 1023.0, 0.5f},
        {10.0, 5, at500, 1.0f}, // points 495 to 505
        {10.0, 5, 506.0 / 1023.0, 0.75f},
        {10.0, 5, 511.0 / 1023.0, 0.0f}, // 506 to 516 hold nothing
        {10.0, 5, 0.0, 0.0f},
        {7.9, 3, 504.0 / 1023.0, 0.75f}, // points 501 to 507
    };
    for (const Case& c : cases)
    {
        // The density has to be set before sampling, since it fixes the method for the samples
        // that follow.
        sampler.SetDensity(c.density);
        EXPECT_EQ(sampler.GetHalfWidth(), c.halfWidth) << c.density;
        EXPECT_NEAR(sampler.Sample(c.position), c.expected, 1e-6) << c.density << " at " << c.position * 1023.0;
    }
    sampler.SetDensity(0.5);
    sampler.values[1023] = 0.25f;
    // Position 1.0 has no neighbour on the right to interpolate with, so the sampler must give
    // point 1023 without reading a value after it.
    EXPECT_FLOAT_EQ(sampler.Sample(1.0), 0.25f) << "the last point is reached";
}

TEST(ZeSpectrumAnalyzerTest, SonogramGradientRunsThroughFiveColours)
{
    // Five colours split the range into fifths: colour k is pure at k / 5, and from 0.8 on the
    // last colour is held. Positions below 0 give the first colour.
    const uint32_t colors[5] = {0x00000000u, 0xFF143C78u, 0xFFBE6E00u, 0xFFFFBE00u, 0xFFFFFFFFu};
    EXPECT_EQ(SonogramGradientColor(colors, 0.0), colors[0]);
    EXPECT_EQ(SonogramGradientColor(colors, -1.0), colors[0]);
    EXPECT_EQ(SonogramGradientColor(colors, 0.2), colors[1]) << "each colour owns a fifth";
    EXPECT_EQ(SonogramGradientColor(colors, 0.6), colors[3]);
    EXPECT_EQ(SonogramGradientColor(colors, 0.8), colors[4]);
    EXPECT_EQ(SonogramGradientColor(colors, 1.0), colors[4]);
    // Half way from colour 0 to colour 1: the weight 127.5 rounds to 128, each byte x 128 / 256.
    EXPECT_EQ(SonogramGradientColor(colors, 0.1), 0x7F0A1E3Cu);
    // Both colours are opaque here, yet the mix is not quite: the two weights add up to 255 but
    // are divided by 256, so alpha drops to 254. A comparison against a fully opaque pixel would
    // therefore fail between two stops.
    const uint32_t grey[5] = {0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    EXPECT_EQ(SonogramGradientColor(grey, 0.1), 0xFE7F7F7Fu) << "255 x 128 / 256, and 255 x 255 / 256 for alpha";
}

TEST(ZeSpectrumAnalyzerTest, PeakDetectionLowersEveryOtherBinBy120dB)
{
    // Two analyzers get the same samples and differ only in `peakDetection`, so their difference
    // at a point is the work of the detection alone.
    ZeSpectrumAnalyzer plain, detecting;
    detecting.peakDetection = 1.0;
    Prepared(plain, 48000.0);
    Prepared(detecting, 48000.0);
    // Noise under the tones (below the -40 dB threshold) gives the other bins a level that stays
    // above the 1e-10 floor of the logarithm once lowered.
    std::vector<float> x = TwoTones(48000 * 3, 48000.0);
    // A fixed seed makes the noise the same in each run. The unsigned product wraps modulo 2 to
    // the 32, which the language defines, so no overflow handling is needed.
    uint32_t seed = 1;
    for (float& v : x)
    {
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly; divided by 2 to the 24 and shifted by a half they
        // lie in -0.5 to 0.5, so the noise stays within 0.05 of zero.
        v += 0.1f * (float(seed >> 8) / float(1 << 24) - 0.5f);
    }
    FeedMono(plain, x);
    FeedMono(detecting, x);
    float a[ZeSpectrumAnalyzer::kPoints], b[ZeSpectrumAnalyzer::kPoints];
    // The moving average of the last second: the frames of the start, half empty, are gone.
    ASSERT_TRUE(plain.GetDisplaySpectrum(0, a, 0));
    // Kind 0 is the sliding window. Max would keep the early frames for good, and this comparison
    // wants them gone, hence the three seconds of signal.
    ASSERT_TRUE(detecting.GetDisplaySpectrum(0, b, 0));
    const int32_t between = PointOf(2500.0);
    // 2.5 kHz carries noise only, so it is lowered by the full 120 dB at a detection of 1. The 1
    // dB of slack covers the averaging and the logarithm's floor.
    EXPECT_NEAR(Db(b[between]) - Db(a[between]), -120.0, 1.0);
    EXPECT_NEAR(Db(b[PointOf(1000.0)]), Db(a[PointOf(1000.0)]), 0.5) << "the peaks keep their values";
}

// Compares bit for bit with ASSERT_EQ instead of within a tolerance, so a change in the order of
// roundings or in the use of fused operations is noticed even where it is inaudible.
TEST(ZeSpectrumAnalyzerTest, TheMagnitudeSpectrumSquaresTheRealPartAndFusesTheImaginarys)
{
    // A packed transform of 4096 values with parts of every size: each magnitude is
    // sqrt(im·im + round(re·re)) rounded once, times the scale, and its logarithm rounded once.
    constexpr int32_t kSize = 4096, kHalf = kSize / 2;
    const float scale = 0.37f;
    std::vector<float> fft(kSize);
    uint32_t seed = 5;
    for (float& v : fft)
    {
        seed = seed * 1664525u + 1013904223u;
        // The exponent runs from -30 to 9, which spreads the parts from far below the logarithm's
        // floor up to magnitudes of 256. Sums of very unequal squares are where fused and plain
        // arithmetic can round differently.
        v = std::ldexp(float(seed >> 8) / float(1 << 24) - 0.5f, int32_t(seed % 40) - 30);
    }
    // In the packed layout slot 0 holds the real part of bin 0 and slot 1 the Nyquist term, not an
    // imaginary part of bin 0. A nonzero value here shows whether it is really kept out of the
    // result.
    fft[1] = 123.0f; // the Nyquist term, which is cleared
    std::vector<float> magnitudes(kHalf), logarithms(kHalf), scratch(kHalf);
    // The call writes into its input, so it works on a copy and `fft` stays as the reference for
    // the expected values.
    std::vector<float> input = fft;
    ZeSpectrumAnalyzer::MagnitudeSpectrum(magnitudes.data(), input.data(), kSize, scale, 0.0, -40.0, false,
                                          scratch.data());
    EXPECT_EQ(input[1], 0.0f);
    // The copy is renewed because the first call has cleared slot 1. The second call gets the same
    // data and differs only in asking for logarithms.
    input = fft;
    ZeSpectrumAnalyzer::MagnitudeSpectrum(logarithms.data(), input.data(), kSize, scale, 0.0, -40.0, true,
                                          scratch.data());
    int32_t unfusedDiffers = 0, libraryLogDiffers = 0;
    for (int32_t k = 0; k < kHalf; ++k)
    {
        SCOPED_TRACE(k);
        const float re = fft[size_t(2 * k)], im = k == 0 ? 0.0f : fft[size_t(2 * k + 1)];
        // `re * re` is rounded to a float first and im x im is then added with a single rounding.
        // Bin 0 has no imaginary part, so its magnitude is just the absolute value, without a
        // square and a root.
        const float m = (k == 0 ? std::fabs(re) : std::sqrt(std::fma(im, im, re * re))) * scale;
        ASSERT_EQ(magnitudes[size_t(k)], m);
        const float floored = std::max(m, 1e-10f);
        // The logarithm is taken in long double and rounded to float at the end. The floor of
        // 1e-10 applied before it keeps a bin of 0 at about -23.03 instead of minus infinity.
        ASSERT_EQ(logarithms[size_t(k)], float(std::log(static_cast<long double>(floored))));
        const float reSquare = re * re, imSquare = im * im;
        // Adds 1 for each bin where the plain formula gives another float. Without such bins the
        // exact comparisons above would pass for either formula and prove nothing.
        unfusedDiffers += std::sqrt(reSquare + imSquare) * scale != m;
        libraryLogDiffers += std::log(floored) != logarithms[size_t(k)];
    }
    // The fixture tells the fused magnitude and the rounded logarithm from the plain formulas.
    EXPECT_GT(unfusedDiffers, 0);
    EXPECT_GT(libraryLogDiffers, 0);
}

TEST(ZeSpectrumAnalyzerTest, AveragerKinds)
{
    // The factory's kinds; an unknown kind is the window.
    for (const auto& [kind, expected] :
         std::initializer_list<std::pair<int32_t, const std::type_info*>>{{0, &typeid(ZeSpectrumAverager_Window)},
                                                                          {1, &typeid(ZeSpectrumAverager_Infinite)},
                                                                          {2, &typeid(ZeSpectrumAverager_Decay)},
                                                                          {3, &typeid(ZeSpectrumAverager_Max)},
                                                                          {4, &typeid(ZeSpectrumAverager_WindowMax)},
                                                                          {7, &typeid(ZeSpectrumAverager_Window)},
                                                                          {-1, &typeid(ZeSpectrumAverager_Window)}})
    {
        const std::unique_ptr<ZeSpectrumAverager> averager = ZeSpectrumAverager::Create(kind);
        ASSERT_NE(averager, nullptr);
        // typeid gives the class of the actual object here because the reference is to a
        // polymorphic type; on the pointer itself it would name only the pointer type.
        const ZeSpectrumAverager& made = *averager;
        EXPECT_EQ(typeid(made), *expected) << kind;
    }
    const float loud[4] = {-1.0f, -2.0f, -3.0f, -4.0f};
    // All four values lie below ln 1e-4 = -9.21, the loudest being -10, so the averager that skips
    // silent frames must skip this one.
    const float quiet[4] = {-12.0f, -12.0f, -12.0f, -10.0f};
    float out[4];

    ZeSpectrumAverager_Infinite infinite;
    // The sizes are the number of frames and the number of points. The frames count only for kinds
    // with a window, and the points must match the length given to Accumulate and GetResult.
    infinite.SetSize(1, 4, 10.0);
    infinite.Accumulate(quiet, 4);
    infinite.GetResult(out, 4);
    EXPECT_EQ(out[0], ZeSpectrumAverager::kSilence) << "a frame below ln 1e-4 is skipped";
    infinite.Accumulate(loud, 4);
    infinite.GetResult(out, 4);
    // With the quiet frame skipped the mean is that of the loud frame alone. Had it been counted,
    // point 1 would read (-12 - 2) / 2 = -7.
    EXPECT_FLOAT_EQ(out[1], -2.0f);

    ZeSpectrumAverager_Window window;
    // Room for two frames and three accumulated, so the loud first frame has to be gone from the
    // mean; if it were still in, the result would lie above -12.
    window.SetSize(2, 4, 10.0);
    window.Accumulate(loud, 4);
    window.Accumulate(quiet, 4);
    window.Accumulate(quiet, 4);
    window.GetResult(out, 4);
    EXPECT_FLOAT_EQ(out[0], -12.0f) << "the oldest left the window";

    ZeSpectrumAverager_Decay decay;
    decay.SetSize(1, 4, 10.0);
    decay.Accumulate(loud, 4);
    decay.Accumulate(quiet, 4);
    decay.GetResult(out, 4);
    // After the loud frame at -1 the value falls by only 0.1 in one frame, instead of jumping to
    // the -12 of the quiet one.
    EXPECT_FLOAT_EQ(out[0], -1.1f);

    ZeSpectrumAverager_WindowMax windowMax;
    // The same frames and sizes as for the plain window, but here the loud frame still gives the
    // result after two quiet ones. The exact moment at which it is dropped is not the window's.
    windowMax.SetSize(2, 4, 10.0);
    windowMax.Accumulate(loud, 4);
    windowMax.Accumulate(quiet, 4);
    windowMax.Accumulate(quiet, 4);
    windowMax.GetResult(out, 4);
    EXPECT_FLOAT_EQ(out[0], -1.0f);
}

TEST(ZeSpectrumAnalyzerTest, DisplayShapingBandsGainAndSlope)
{
    std::vector<float> p(ZeSpectrumAnalyzer::kPoints);
    // On a rising ramp the largest value of a band is its last index, so the value at a band's
    // first point tells where that band ends.
    for (int32_t i = 0; i < ZeSpectrumAnalyzer::kPoints; ++i)
        p[size_t(i)] = float(i);
    ZeDisplayShaping three;
    three.bandCount = 3;
    // The curve is shaped in place. 1024 points in three bands give widths of 341, 341 and 342:
    // the point left over goes to the last band, which runs from 682 to 1023.
    ZeSpectrumAnalyzer::ShapeDisplayCurve(p.data(), three);
    EXPECT_EQ(p[0], 340.0f);
    EXPECT_EQ(p[341], 681.0f);
    EXPECT_EQ(p[682], 1023.0f);

    // The call above has overwritten the ramp, so the curve is filled afresh. A flat 1 (0 dB)
    // makes the result equal to what gain and slope add.
    for (int32_t i = 0; i < ZeSpectrumAnalyzer::kPoints; ++i)
        p[size_t(i)] = 1.0f;
    const double gain = 6.0;
    const double slope = 3.0;
    ZeDisplayShaping shaped;
    // The shaping keeps pointers to its settings and not values, so the variables have to live
    // until the call has returned. A pointer left null means the setting is not applied.
    shaped.gain = &gain;
    shaped.slope = &slope;
    ZeSpectrumAnalyzer::ShapeDisplayCurve(p.data(), shaped);
    // 3 dB per octave about 1 kHz: the 2 kHz point lies 3 dB above the 1 kHz one.
    EXPECT_NEAR(Db(p[size_t(PointOf(2000.0))]) - Db(p[size_t(PointOf(1000.0))]), 3.0, 0.05);
    // 1 kHz is the pivot of the slope, so only the gain of 6 dB shows there.
    EXPECT_NEAR(Db(p[size_t(PointOf(1000.0))]), 6.0, 0.05);

    const int32_t viewType = 1;
    ZeDisplayShaping view;
    view.viewType = &viewType;
    for (int32_t i = 0; i < ZeSpectrumAnalyzer::kPoints; ++i)
        p[size_t(i)] = float(i);
    ZeSpectrumAnalyzer::ShapeDisplayCurve(p.data(), view);
    // Counting starts at 1 for the first band and goes up at every change of value. This works
    // because on the ramp two neighbouring bands cannot have the same largest value.
    int32_t bands = 1;
    for (int32_t i = 1; i < ZeSpectrumAnalyzer::kPoints; ++i)
        bands += p[size_t(i)] != p[size_t(i - 1)];
    EXPECT_EQ(bands, 30);
}

TEST(ZeSpectrumAnalyzerTest, PeakLabelsOfASharpPeak)
{
    // A flat curve has no point above its neighbours, so no label may appear, however high the
    // level is.
    std::vector<float> flat(ZeSpectrumCurveGraph::kPoints, 0.5f);
    EXPECT_TRUE(ZeSpectrumCurveGraph::FindPeaks(flat.data()).empty());
    std::vector<float> peak(ZeSpectrumCurveGraph::kPoints, 0.1f);
    const int32_t at = PointOf(1000.0);
    peak[size_t(at)] = 0.9f;
    // Shoulders at 0.5 make a narrow triangle, which stands out from the 0.1 around it and has its
    // top at one definite point.
    peak[size_t(at - 1)] = peak[size_t(at + 1)] = 0.5f;
    const auto labels = ZeSpectrumCurveGraph::FindPeaks(peak.data());
    ASSERT_EQ(labels.size(), 1u);
    // Point 579 stands for 997.6 Hz and one point is a step of about 0.7 percent, or 7 Hz here, so
    // 10 Hz allows for the rounding to a point.
    EXPECT_NEAR(labels[0].frequency, 1000.0, 10.0);
    // Eight characters cover the first line and its line break; the rest of the label is left
    // unchecked.
    EXPECT_EQ(ZeSpectrumCurveGraph::LabelText(1000.0).ToUTF8().substr(0, 8), "1000 Hz\n");
}

namespace
{
/// Records what the curve and the sonogram paint with.
class SpectrumRecorder : public ZeDrawerToZeBitmap
{
public:
    using ZeDrawerToZeBitmap::Line;
    using ZeDrawerToZeBitmap::ZeDrawerToZeBitmap;
    void FillRectangleGradient(ZeRect rect, ZeColor first, ZeColor second, int32_t direction, BlendMode blend) override
    {
        gradients.push_back({rect, first, second});
        // Drawing a gradient may itself go through the virtual FillRectangle of this class. The
        // counter is raised around the base call so that such fills are told apart from those the
        // graph asks for.
        ++m_inGradient;
        ZeDrawerToZeBitmap::FillRectangleGradient(rect, first, second, direction, blend);
        --m_inGradient;
    }
    void FillRectangle(ZeRect rect, ZeColor color, BlendMode blend) override
    {
        // The gradient's own rows do not count.
        fills += m_inGradient == 0;
        ZeDrawerToZeBitmap::FillRectangle(rect, color, blend);
    }
    void BitBlt(ZeRect dst, const ZeBitmap& source, ZePoint from, uint8_t alpha, BlendMode blend) override
    {
        // Only the address of the source bitmap is stored. It serves to compare identity and is
        // valid as long as the graph keeps its tiles, so the blits are examined before anything
        // clears them.
        blits.push_back({dst, from, alpha, &source});
        ZeDrawerToZeBitmap::BitBlt(dst, source, from, alpha, blend);
    }
    void Line(ZePoint from, ZePoint to, ZePen pen) override
    {
        // The end points are recorded before drawing, in the order of the calls, which lets a test
        // check that segments join.
        lines.push_back({from, to});
        ZeDrawerToZeBitmap::Line(from, to, pen);
    }
    struct Gradient
    {
        ZeRect rect;
        ZeColor first, second;
    };
    struct Blit
    {
        ZeRect dst;
        ZePoint from;
        uint8_t alpha;
        const ZeBitmap* source;
    };
    std::vector<Gradient> gradients;
    std::vector<Blit> blits;
    std::vector<std::pair<ZePoint, ZePoint>> lines;
    int32_t fills = 0;

private:
    int32_t m_inGradient = 0;
};

/// A graph editor filling a headless window of 480 by 320.
struct SpectrumWindow
{
    // The scope comes first among the members because they are destroyed in reverse order: the
    // window and the target go while the style and the window system still exist.
    controlstest::StyledScope scope;
    std::unique_ptr<ZeControl> window{scope.MakeWindow("Analyzer")};
    ZeGraphEditor* editor = nullptr;
    ZeBitmap target;

    // The graph stays the caller's and must outlive this object, so the tests declare it first.
    // The constructor runs a whole frame, which already paints the graph: a sonogram has its
    // history length once this returns.
    explicit SpectrumWindow(ZeGraph& graph, ZeSize size = ZeSize{480, 320})
    {
        window->minimalClientSize = size;
        editor = new ZeGraphEditor(window.get(), ZeString("Editor"));
        window->SetOverlayControl(editor);
        editor->AddGraph(&graph, true);
        scope.system.CreateNativeWindow(window.get());
        ZeTestShowWindow(scope.system, *window);
        scope.system.Frame(window.get());
        // Sized only after the first frame, when the editor has been laid out and its shown size
        // is known.
        target.SetSize(editor->GetShownSize().width, editor->GetShownSize().height);
        styled = window->GetPaintDispatch()->CreateDrawer(editor);
    }
    // The drawer goes back to the dispatch that made it. A destructor's body runs before the
    // members are destroyed, so the window and the editor are still there.
    ~SpectrumWindow() { window->GetPaintDispatch()->DeleteDrawer(editor, styled); }
    /// A recording drawer on the target that answers style questions as the window's drawers do.
    void Attach(ZeDrawer& drawer) const
    {
        // If the styled drawer itself passes on to another one, the recorder is attached to that
        // one directly; otherwise to the styled drawer. It must be done before painting, since the
        // graphs ask the drawer for style colours.
        drawer.SetTargetDrawer(styled->GetTargetDrawer() != nullptr ? styled->GetTargetDrawer() : styled);
    }
    ZeDrawer* styled = nullptr;
};
} // namespace

// The sonogram follows the frames of its source from the paint that made its rows on; a set-up of
// the source clears them, and a removed sonogram hears no more. Taking the frames allocates nothing.
TEST(ZeSpectrumAnalyzerTest, AnAttachedSonogramTakesARowFromEveryFrame)
{
    // The objects are declared in the order analyzer, sonogram, window, so the window that paints
    // the sonogram is destroyed first.
    ZeSpectrumAnalyzer analyzer;
    Prepared(analyzer, 48000.0);
    Sonogram sonogram;
    analyzer.AddFrameListener(&sonogram);
    // Adding the same listener again has no effect. If it were listed twice, each frame would give
    // two rows and the comparison of pending rows with frames below would fail.
    analyzer.AddFrameListener(&sonogram);
    EXPECT_EQ(analyzer.GetFrameListenerCount(), 1);
    EXPECT_EQ(sonogram.GetSourceCount(), 1);
    const std::vector<float> x = TwoTones(24000, 48000.0);
    FeedMono(analyzer, x);
    EXPECT_EQ(sonogram.GetPendingCount(), 0) << "no rows before a paint gave the history its length";

    SpectrumWindow w(sonogram);
    // The history holds one row per pixel line of the plot, so its length comes from the first
    // paint and not from the sonogram's own settings.
    ASSERT_EQ(sonogram.GetHistoryLength(), w.editor->plotRect.GetHeight());
    const int64_t before = analyzer.GetFrameCount(0);
    {
        // The count covers the feeding alone, inside its own block, so that neither the window
        // above nor the checks below are counted.
        const ZeAllocationCount count;
        FeedMono(analyzer, x);
        EXPECT_EQ(count.Count(), 0);
    }
    const int64_t frames = analyzer.GetFrameCount(0) - before;
    ASSERT_GT(frames, 1);
    // With fewer frames than the pending store can hold nothing is dropped, and only then must the
    // number of pending rows equal the number of frames.
    ASSERT_LT(frames, Sonogram::kMaxPending);
    EXPECT_EQ(sonogram.GetPendingCount(), frames) << "told once per frame";

    analyzer.Setup(48000.0);
    EXPECT_EQ(sonogram.GetPendingCount(), 0);
    EXPECT_EQ(sonogram.GetHistoryLength(), 0);
    EXPECT_EQ(sonogram.GetTileCount(), 0);
    // This paint gives the history its length back. Without it the last check would find 0 pending
    // rows just because a sonogram without a length takes none, and not because the listener was
    // removed.
    w.editor->Invalidate();
    w.scope.system.Frame(w.window.get());
    analyzer.RemoveFrameListener(&sonogram);
    EXPECT_EQ(sonogram.GetSourceCount(), 0);
    FeedMono(analyzer, x);
    EXPECT_GT(analyzer.GetFrameCount(0), 1);
    EXPECT_EQ(sonogram.GetPendingCount(), 0);
    w.editor->RemoveGraph(&sonogram, false);
}

// An analyzer and the sonograms that follow it know each other; whichever goes first leaves the
// other side's list.
TEST(ZeSpectrumAnalyzerTest, AnalyzerAndSonogramsLeaveEachOthersListsWhenDestroyed)
{
    // Owned through pointers so that the test can destroy one at a chosen moment and keep the
    // other beyond the life of both analyzers.
    auto first = std::make_unique<Sonogram>();
    auto second = std::make_unique<Sonogram>();
    {
        ZeSpectrumAnalyzer analyzer;
        analyzer.AddFrameListener(first.get());
        analyzer.AddFrameListener(second.get());
        EXPECT_EQ(analyzer.GetFrameListenerCount(), 2);
        second.reset();
        EXPECT_EQ(analyzer.GetFrameListenerCount(), 1) << "a destroyed sonogram leaves the analyzer";
        ZeSpectrumAnalyzer other;
        other.AddFrameListener(first.get());
        EXPECT_EQ(first->GetSourceCount(), 2);
        // The sources are kept in the order in which they were added, so the second analyzer has
        // index 1.
        EXPECT_EQ(first->GetSource(1), &other);
    }
    EXPECT_EQ(first->GetSourceCount(), 0) << "both destroyed analyzers left the sonogram's sources";
    // An index without a source gives null, so a loop over the sources has to allow for it.
    EXPECT_EQ(first->GetSource(0), nullptr);
}

// The pending frames: none while the history has no length, at most 256 until the next paint (the
// 257th is dropped), then rows of the ring in order.
TEST(ZeSpectrumAnalyzerTest, SonogramKeepsAtMost256PendingFrames)
{
    Sonogram sonogram;
    std::vector<float> spectrum(Sonogram::kPoints, 0.5f);
    sonogram.AddSpectrum(spectrum.data());
    EXPECT_EQ(sonogram.GetPendingCount(), 0) << "a history length of 0 takes nothing";
    SpectrumWindow w(sonogram);
    const int32_t rows = sonogram.GetHistoryLength();
    // More than two tiles' worth of rows makes the rounding up below matter: 200 rows, for
    // example, need (200 + 63) / 64 = 4 tiles, the last one only partly used.
    ASSERT_GT(rows, 2 * Sonogram::kTileRows);
    EXPECT_EQ(sonogram.GetTileCount(), (rows + Sonogram::kTileRows - 1) / Sonogram::kTileRows);
    // One more than the store holds, with no paint in between: a paint would empty the store and
    // hide the limit.
    for (int32_t i = 0; i < Sonogram::kMaxPending + 1; ++i)
        sonogram.AddSpectrum(spectrum.data());
    EXPECT_EQ(sonogram.GetPendingCount(), Sonogram::kMaxPending) << "the 257th frame is dropped";
    w.editor->Invalidate();
    w.scope.system.Frame(w.window.get());
    EXPECT_EQ(sonogram.GetPendingCount(), 0);
    // The ring wraps at its length, hence the remainder: 256 rows leave the write position at 256
    // in a history of 300 rows, but at 56 in one of 200.
    EXPECT_EQ(sonogram.GetWritePosition(), Sonogram::kMaxPending % rows) << "one row a frame";
    sonogram.Clear();
    EXPECT_EQ(sonogram.GetHistoryLength(), 0);
    EXPECT_EQ(sonogram.GetWritePosition(), 0);
    w.editor->RemoveGraph(&sonogram, false);
}

// A row's decibels become display levels through the scale-and-clamp kernel: the floor at 0, 0 dB at
// 1, a magnitude of 0 (-200 dB) at 0 and anything louder than full scale at 1.
TEST(ZeSpectrumAnalyzerTest, SonogramLevelsLieBetweenTheFloorAndFullScale)
{
    float values[Sonogram::kPoints];
    // The sweep rises in steps of 0.13 dB from -120 to about +13 dB, so it crosses both clamping
    // limits and everything between. The first five values are then replaced by the cases with a
    // known answer.
    for (int32_t i = 0; i < Sonogram::kPoints; ++i)
        values[i] = static_cast<float>(std::pow(10.0, (-120.0 + 0.13 * i) / 20.0));
    values[0] = 0.0f;
    values[1] = 1.0f;
    values[2] = static_cast<float>(std::pow(10.0, -50.0 / 20.0));
    values[3] = static_cast<float>(std::pow(10.0, -100.0 / 20.0));
    values[4] = 10.0f;
    Sonogram::SpectrumToDecibels(values);
    float expected[Sonogram::kPoints];
    // The expected levels are (dB + 100) x 0.01, clamped to 0 and 1, so -50 dB gives 0.5. They are
    // computed first because the next call overwrites `values`.
    offsetScaleClampFloat(expected, values, Sonogram::kPoints, 100.0f, 0.01f, 0.0f, 1.0f);
    Sonogram::NormalizeDecibels(values, -100.0);
    EXPECT_EQ(values[0], 0.0f) << "silence";
    EXPECT_EQ(values[1], 1.0f) << "full scale";
    EXPECT_NEAR(values[2], 0.5f, 1e-6);
    EXPECT_NEAR(values[3], 0.0f, 1e-6) << "the floor";
    EXPECT_EQ(values[4], 1.0f) << "louder than full scale";
    // Exact equality over the whole row shows that the normalisation gives the kernel's own
    // results, not merely close ones.
    EXPECT_TRUE(std::equal(values, values + Sonogram::kPoints, expected));
}

// A row drawn by CreateBitmap: magnitudes in dB (a magnitude of 0 is -200 dB), the floor at 0 and
// 0 dB at 1, the first pixel at the view's start and the last at its end, into row index mod 64
// of tile index / 64, as wide as the plot.
TEST(ZeSpectrumAnalyzerTest, SonogramRowsAreDrawnIntoTheirTiles)
{
    // The rest of the array is 0, so the conversion also has to handle magnitudes that have no
    // logarithm; they come out as -200 dB.
    float values[Sonogram::kPoints] = {};
    values[1] = 1.0f;
    values[2] = 0.1f;
    Sonogram::SpectrumToDecibels(values);
    EXPECT_FLOAT_EQ(values[0], -200.0f);
    EXPECT_NEAR(values[1], 0.0f, 1e-6);
    EXPECT_NEAR(values[2], -20.0f, 1e-5);

    Sonogram sonogram;
    sonogram.minimumLevel = -100.0;
    SpectrumWindow w(sonogram);
    const ZeRect plot = w.editor->plotRect;
    // The rectangle includes its last column, hence the + 1. The pixel checks below depend on this
    // width for the last pixel and for the row offset in the tile.
    const int32_t width = plot.x2 - plot.x1 + 1;
    // Silence at the two bottom points (about two points a pixel: the larger neighbour is shown),
    // full level at the top one, -50 dB (level 0.5) between.
    std::vector<float> spectrum(Sonogram::kPoints, static_cast<float>(std::pow(10.0, -50.0 / 20.0)));
    // Two silent points are needed, not one: the first pixel shows the larger of points 0 and 1,
    // so a level left at point 1 would hide the silence.
    spectrum[0] = 0.0f;
    spectrum[1] = 0.0f;
    spectrum[Sonogram::kPoints - 1] = 1.0f;
    for (int32_t i = 0; i < Sonogram::kTileRows + 2; ++i)
        sonogram.AddSpectrum(spectrum.data());
    w.editor->Invalidate();
    w.scope.system.Frame(w.window.get());
    const int32_t row = Sonogram::kTileRows + 1;
    const ZeBitmap* tile = sonogram.GetTile(1);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->GetWidth(), width);
    EXPECT_EQ(tile->GetHeight(), Sonogram::kTileRows);
    EXPECT_EQ(sonogram.GetRowPixel(row, 0), sonogram.levelColors[0]) << "silence is the floor's colour";
    EXPECT_EQ(sonogram.GetRowPixel(row, width / 2), SonogramGradientColor(sonogram.levelColors, 0.5));
    EXPECT_EQ(sonogram.GetRowPixel(row, width - 1), sonogram.levelColors[4]) << "the last pixel shows the end";
    // Reads the same pixel straight from the tile's memory, line by line with `width` pixels each,
    // to show that GetRowPixel looks in the place where the row was drawn.
    EXPECT_EQ(tile->GetPixels()[size_t(row % Sonogram::kTileRows) * size_t(width) + size_t(width - 1)],
              sonogram.levelColors[4]);
    EXPECT_EQ(sonogram.GetRowPixel(row + 1, width / 2), 0xFF000000u) << "a row not written yet holds silence";
    w.editor->RemoveGraph(&sonogram, false);
}

// The bins per pixel of the visible frequencies choose how a row samples the spectrum: up to one
// interpolates, up to three shows the larger of two neighbours, more the largest of a window of
// half that width. A comb with every fourth bin at 0 dB tells the three apart.
TEST(ZeSpectrumAnalyzerTest, SonogramRowsSampleByTheBinsPerPixel)
{
    Sonogram sonogram;
    sonogram.minimumLevel = -100.0;
    // The window is narrow so that the widest case fits the spectrum: 4.5 bins a pixel over 1024
    // points leave room for at most 227 pixels.
    SpectrumWindow w(sonogram, ZeSize{240, 200});
    const ZeRect plot = w.editor->plotRect;
    const int32_t width = plot.GetWidth();
    // Only teeth at full level and gaps of silence go in, so a colour between the two can come
    // from interpolation alone.
    std::vector<float> comb(Sonogram::kPoints, 0.0f);
    for (int32_t i = 0; i < Sonogram::kPoints; i += 4)
        comb[size_t(i)] = 1.0f;
    sonogram.AddSpectrum(comb.data());
    const uint32_t silent = sonogram.levelColors[0];
    const uint32_t full = sonogram.levelColors[4];
    struct Case
    {
        const char* name;
        double binsPerPixel;
        bool between; // some pixel neither silent nor full
        bool silence; // some pixel silent
    };
    // The larger of two neighbours either meets a tooth or not, so it gives just full or silent
    // pixels. Five neighbouring bins contain a multiple of 4 wherever they lie, so the third case
    // leaves no silent pixel.
    const Case cases[] = {
        {"half a bin a pixel: interpolated", 0.5, true, true},
        {"two bins a pixel: the larger neighbour", 2.0, false, true},
        {"4.5 bins a pixel: the largest of bins a - 2 to a + 2", 4.5, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The visible part of the spectrum sets the density: with 200 pixels, 2 bins a pixel need
        // 2 x 200 / 1024 = 0.39 of the range. The check after it keeps the wanted density from
        // asking for more than the whole spectrum.
        const double span = c.binsPerPixel * width / Sonogram::kPoints;
        ASSERT_LE(span, 1.0);
        w.editor->viewXStart.Set(0.25);
        w.editor->viewXEnd.Set(0.25 + span);
        w.editor->Invalidate();
        w.scope.system.Frame(w.window.get());
        bool between = false;
        bool silence = false;
        bool any = false;
        for (int32_t x = 0; x < width; ++x)
        {
            const uint32_t pixel = sonogram.GetRowPixel(0, x);
            // The flags gather over the whole row, as the tests ask whether such a pixel occurs at
            // all and not where.
            any = any || pixel == full;
            silence = silence || pixel == silent;
            between = between || (pixel != silent && pixel != full);
        }
        EXPECT_TRUE(any) << "the comb's teeth show";
        EXPECT_EQ(between, c.between);
        EXPECT_EQ(silence, c.silence);
    }
    w.editor->RemoveGraph(&sonogram, false);
}

// Every row is post-processed as the curves are: the linked gain (ignored while the normalisation
// switch is on) and tilt; a change of a linked value draws every row again.
TEST(ZeSpectrumAnalyzerTest, SonogramRowsFollowTheLinkedGainAndTilt)
{
    Sonogram sonogram;
    sonogram.minimumLevel = -100.0;
    double slope = 0.0;
    double gain = 10.0;
    uint8_t normalize = 0;
    // The links point at the local variables, so assigning `gain`, `slope` or `normalize` later is
    // enough to change what the next paint reads. The variables must live as long as the sonogram
    // paints.
    sonogram.links.first = &slope;
    sonogram.links.second = &gain;
    sonogram.links.flag = &normalize;
    SpectrumWindow w(sonogram);
    const int32_t width = w.editor->plotRect.GetWidth();
    std::vector<float> flat(Sonogram::kPoints, static_cast<float>(std::pow(10.0, -50.0 / 20.0)));
    sonogram.AddSpectrum(flat.data());
    const auto paint = [&]
    {
        w.editor->Invalidate();
        w.scope.system.Frame(w.window.get());
    };
    // Draws the row once with the gain of 10 dB. The first case uses the same values and so
    // changes nothing, which is why it is left out of the check of the render count.
    paint();
    struct Case
    {
        const char* name;
        double gain;
        uint8_t normalize;
        double level;
    };
    // With the floor at -100 dB the level is (-50 + gain + 100) / 100, so +10 dB gives 0.6. The
    // last case would give 0.3 if its gain of -20 dB were used; the switch keeps it at 0.5.
    const Case cases[] = {
        {"raised by 10 dB", 10.0, 0, 0.6},
        {"no gain", 0.0, 0, 0.5},
        {"lowered by 10 dB", -10.0, 0, 0.4},
        {"normalised: the gain is not used", -20.0, 1, 0.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gain = c.gain;
        normalize = c.normalize;
        const int32_t renders = sonogram.GetRenderCount();
        paint();
        if (c.gain != 10.0)
        {
            EXPECT_EQ(sonogram.GetRenderCount(), renders + 1) << "every row again";
        }
        EXPECT_EQ(sonogram.GetRowPixel(0, width / 2), SonogramGradientColor(sonogram.levelColors, c.level));
    }
    // A tilt turns the row about 1 kHz: both ends leave the flat level, each its own way.
    normalize = 0;
    gain = 0.0;
    slope = 6.0;
    paint();
    const uint32_t unchanged = SonogramGradientColor(sonogram.levelColors, 0.5);
    // The pixels are taken a little inside both ends. One is below 1 kHz and the other above, so a
    // tilt about 1 kHz moves them in opposite directions.
    const uint32_t low = sonogram.GetRowPixel(0, 2);
    const uint32_t high = sonogram.GetRowPixel(0, width - 3);
    EXPECT_NE(low, unchanged);
    EXPECT_NE(high, unchanged);
    EXPECT_NE(low, high);
    w.editor->RemoveGraph(&sonogram, false);
}

// The curve refresh before a paint: the source's new curve is scaled to its reference maximum, an
// unchanged one only by autoscaling and only when it runs above 1.
TEST(ZeSpectrumAnalyzerTest, TheCurveRefreshScalesByItsReferenceMaximum)
{
    // Stands in for an analyzer: Update reports whether a new curve has arrived, and the flag lets
    // a case choose the answer.
    struct Source : ZeSpectrumCurveSource
    {
        bool Update() override { return changes; }
        bool changes = false;
    };
    struct Case
    {
        const char* name;
        bool changes, autoscale;
        float peak;
        double fixed;
        bool fixedAllowed;
        float expected;
    } cases[] = {
        {"unchanged without autoscaling", false, false, 4.0f, -1.0, true, 4.0f},
        {"autoscaled at 0.5 stays", false, true, 0.5f, -1.0, true, 0.5f},
        {"autoscaled at 4 divides by 4", false, true, 4.0f, -1.0, true, 1.0f},
        {"a change is scaled to its maximum", true, false, 0.25f, -1.0, true, 1.0f},
        {"a change at the fixed maximum", true, false, 1.0f, 2.0, true, 0.5f},
        {"the fixed maximum not allowed", true, false, 1.0f, 2.0, false, 1.0f},
        {"a maximum of 0 multiplies by 10000", true, false, 3e-5f, 0.0, true, 0.3f},
    };
    // A changed curve is divided by its largest value or by the allowed fixed maximum: 1 / 2 =
    // 0.5. With a maximum of 0 the factor is 10000 instead of a division by zero, so 3e-5 becomes
    // 0.3. An unchanged curve at 0.5 stays, as autoscaling only lowers.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Source source;
        source.changes = c.changes;
        source.curveValid = true;
        source.displayOptions[0] = true;
        std::fill(std::begin(source.curve), std::end(source.curve), 0.0f);
        source.curve[100] = c.peak;
        ZeSpectrumCurveGraph graph;
        // The graph starts with the source's curve, so in the unchanged cases there is something
        // to scale and the expected value follows from the same peak.
        std::copy(std::begin(source.curve), std::end(source.curve), graph.curve);
        graph.curveSource = &source;
        graph.autoscale = c.autoscale;
        // A negative number in the table stands for no fixed maximum. Zero must not be treated
        // that way, because it is a case of its own.
        graph.fixedMaximum = c.fixed >= 0.0 ? &c.fixed : nullptr;
        graph.fixedMaximumAllowed = c.fixedAllowed;
        // The return value tells whether the source had a new curve, not whether the graph
        // changed: autoscaling an unchanged curve still gives false.
        EXPECT_EQ(graph.RefreshCurve(), c.changes);
        EXPECT_NEAR(graph.curve[100], c.expected, 1e-6);
        // Scaling multiplies, so the silent points stay exactly 0.
        EXPECT_EQ(graph.curve[0], 0.0f);
    }
}

TEST(ZeSpectrumAnalyzerTest, TheSpectrumGradientAndTheLabelColours)
{
    // The stops lie at ninths of the range and the last one is the graph's own colour. Positions
    // outside 0 to 1 take the colour of the nearer end.
    const ZeColor graph = ZeColor::FromRGBA(90, 200, 255, 255);
    struct Case
    {
        double position;
        uint32_t expected;
    } stops[] = {{0.0, 0xFF500000u},      {1.0 / 9, 0xFFFF0000u}, {4.0 / 9, 0xFF17B82Fu}, {8.0 / 9, 0xFFB40AEEu},
                 {1.0, graph.ToUInt32()}, {-1.0, 0xFF500000u},    {2.0, graph.ToUInt32()}};
    for (const Case& c : stops)
    {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(ZeSpectrumCurveGraph::GradientColor(c.position, graph).ToUInt32(), c.expected);
    }
    const ZeColor half = ZeSpectrumCurveGraph::GradientColor(0.5 / 9, graph);
    // Half-way between red 0x50 and 0xFF is (80 + 255) / 2 = 167.5, which rounds up to 168, or
    // 0xA8.
    EXPECT_EQ(half.r, 0xA8) << "neighbouring stops mix linearly";

    const ZeColor white = ZeColor::FromRGBA(255, 255, 255, 255), black = ZeColor::FromRGBA(0, 0, 0, 255);
    struct Label
    {
        ZeColor graph;
        ZeColor text;
    } labels[] = {{ZeColor::FromRGBA(20, 40, 160, 255), white},
                  {ZeColor::FromRGBA(90, 200, 255, 255), black},
                  {ZeColor::FromRGBA(129, 129, 129, 255), black},
                  {ZeColor::FromRGBA(128, 128, 128, 255), white}};
    // The two greys mark the limit: 129 gets black text and 128 white. Colours on either side of
    // it follow by their brightness, like the dark blue and the light blue above.
    for (const Label& c : labels)
        EXPECT_EQ(ZeSpectrumCurveGraph::LabelTextColor(c.graph), c.text);
}

TEST(ZeSpectrumAnalyzerTest, BarsAreFilledOnceInTheGraphColourOrInTheGradient)
{
    ZeSpectrumCurveGraph curve;
    std::fill(std::begin(curve.curve), std::end(curve.curve), 0.5f);
    const int32_t bars = 8;
    // The curve reads the number of bars through this pointer while it paints, so `bars` has to
    // outlive it.
    curve.barCountSetting = &bars;
    SpectrumWindow w(curve);
    const ZeColor color = ZeColor::FromRGBA(90, 200, 255, 200);
    for (bool rainbow : {false, true})
    {
        SCOPED_TRACE(rainbow);
        curve.rainbow = rainbow;
        curve.rainbowOpacity = 0.5f;
        // A new recorder for each pass starts with empty lists, so the gradients of the plain bars
        // are not counted with the rainbow ones.
        SpectrumRecorder drawer(&w.target);
        w.Attach(drawer);
        curve.PaintCurve(*w.editor, drawer, color);
        ASSERT_EQ(drawer.gradients.size(), size_t(bars)) << "one fill a bar";
        EXPECT_EQ(drawer.fills, 0);
        for (int32_t i = 1; i <= bars; ++i)
        {
            ZeColor expected = color;
            // The fill weakens the colour's alpha: (200 + 1) x 100 / 256 = 78. In integer
            // arithmetic the product has to come before the division.
            expected.a = uint8_t((color.a + 1) * 100 / 256);
            if (rainbow)
            {
                // The bar's place, (i - 1) / 8, picks the colour and the rainbow opacity scales
                // its alpha first: 255 x 0.5 gives 127, and (127 + 1) x 100 / 256 = 50.
                expected = ZeSpectrumCurveGraph::GradientColor(double(i - 1) / bars, color);
                expected.a = uint8_t((int32_t(expected.a * 0.5f) + 1) * 100 / 256);
            }
            const SpectrumRecorder::Gradient& g = drawer.gradients[size_t(i - 1)];
            EXPECT_EQ(g.first, expected) << i;
            // Equal colours at both ends mean the bar is one flat colour, although it is drawn as
            // a gradient.
            EXPECT_EQ(g.second, expected) << i;
            if (i > 1)
            {
                // A rectangle includes its last column, so starting at x2 + 2 leaves exactly one
                // empty column between two bars.
                EXPECT_EQ(g.rect.x1, drawer.gradients[size_t(i - 2)].rect.x2 + 2) << "two pixels after the last bar";
            }
        }
    }
}

TEST(ZeSpectrumAnalyzerTest, APeakLabelIsJoinedToItsPointByTwoSegments)
{
    ZeSpectrumCurveGraph curve;
    // A flat, very low curve has no peaks of its own, so the point raised below is the only one
    // that can get a label.
    std::fill(std::begin(curve.curve), std::end(curve.curve), 0.001f);
    const int32_t at = PointOf(1000.0);
    curve.curve[at] = 0.9f;
    curve.curve[at - 1] = curve.curve[at + 1] = 0.3f;
    // The curve's own line is turned off; otherwise its segments would be recorded too and the
    // count of two lines would not belong to the label alone.
    curve.lineOpacity = 0.0f;
    SpectrumWindow w(curve);
    SpectrumRecorder drawer(&w.target);
    w.Attach(drawer);
    curve.Paint(*w.editor, drawer);
    ASSERT_EQ(curve.labelled.size(), 1u);
    ASSERT_EQ(drawer.lines.size(), 2u);
    EXPECT_EQ(drawer.lines[0].second, drawer.lines[1].first) << "the segments meet";
    // The first segment starts at the peak and the second ends at the label, so their order tells
    // the two ends apart.
    const ZePoint point = drawer.lines[0].first;
    EXPECT_TRUE(w.editor->plotRect.Contains(point.x, point.y));
    EXPECT_EQ(drawer.lines[1].second.y, drawer.lines[0].second.y) << "the second runs level into the box";
}

TEST(ZeSpectrumAnalyzerTest, TheSonogramBlitsItsRowsInTimeOrderAndByTiles)
{
    Sonogram sonogram;
    sonogram.opacity = 0.5f;
    SpectrumWindow w(sonogram);
    const ZeRect plot = w.editor->plotRect;
    // A plot higher than two tiles makes the paint cross tile borders, which is what the strips
    // are checked for.
    ASSERT_GT(plot.GetHeight(), 2 * Sonogram::kTileRows);
    std::vector<float> spectrum(Sonogram::kPoints, 0.5f);
    // Fewer than the rows, so that every one becomes a row of its own.
    const int32_t added = Sonogram::kTileRows + 36;
    for (int32_t i = 0; i < added; ++i)
        sonogram.AddSpectrum(spectrum.data());
    SpectrumRecorder drawer(&w.target);
    w.Attach(drawer);
    sonogram.Paint(*w.editor, drawer);
    ASSERT_FALSE(drawer.blits.empty());
    // The opacity is turned into a byte first, 0.5 x 255 cut to 127, then raised by 1 and
    // multiplied by the style colour's alpha. With an opaque colour that is 128 x 255 / 256 = 127.
    const uint8_t alpha = uint8_t((int32_t(0.5f * 255.0f) + 1) * drawer.GetStyleColor(sonogram.colorIndex).a / 256);
    int32_t y = plot.y1;
    int32_t row = added;
    for (const SpectrumRecorder::Blit& b : drawer.blits)
    {
        EXPECT_EQ(b.dst.x1, plot.x1);
        EXPECT_EQ(b.dst.x2, plot.x2);
        EXPECT_EQ(b.dst.y1, y) << "the strips follow each other down the plot";
        EXPECT_EQ(b.source, sonogram.GetTile(row / Sonogram::kTileRows)) << "oldest row first";
        EXPECT_EQ(b.from.y, row % Sonogram::kTileRows);
        EXPECT_LE(b.from.y + b.dst.y2 - b.dst.y1, Sonogram::kTileRows - 1) << "a strip stays inside one tile";
        EXPECT_EQ(b.alpha, alpha);
        y = b.dst.y2 + 1;
        // Moves on by the strip's height, with + 1 because y2 is included, and wraps at the
        // history's end to row 0, where the newer rows begin.
        row = (row + b.dst.y2 - b.dst.y1 + 1) % plot.GetHeight();
    }
    // The last strip ends at the plot's last line, so the strips cover it without a gap and
    // without an overlap.
    EXPECT_EQ(y, plot.y2 + 1);
}

TEST(ZeSpectrumAnalyzerTest, TimeResolutionShortensTheWindowAndKeepsTheLevel)
{
    ZeSpectrumAnalyzer analyzer;
    // Setting the resolution before there is a set-up has to be accepted; the length stays 0
    // because there is no sample rate to compute it from.
    analyzer.SetTimeResolution(0.5);
    EXPECT_EQ(analyzer.GetWindowLength(), 0) << "nothing before a set-up";
    Prepared(analyzer, 48000.0);
    struct Case
    {
        double t;
        int32_t length;
    } cases[] = {{0.0, 8192}, {1.0, 960}, {0.5, 960 + int32_t(0.25 * (8192 - 960))}, {-1.0, 8192}, {2.0, 960}};
    // The length falls with the square of 1 - t from the full transform to 960 samples. At 0.5 it
    // is 960 + 0.25 x 7232 = 2768. Values outside 0 to 1 act like the nearer end.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.t);
        analyzer.SetTimeResolution(c.t);
        EXPECT_EQ(analyzer.GetWindowLength(), c.length);
    }
    // The last resolution set was 2.0, which counts as 1.0, so the new set-up with its smaller
    // transform must come out at the shortest window again.
    analyzer.SetupWithFFTSize(48000.0, 4096);
    EXPECT_EQ(analyzer.fftOrder, 12);
    EXPECT_EQ(analyzer.GetWindowLength(), 960) << "a set-up keeps the time resolution";
    analyzer.SetTimeResolution(0.5);
    // The same rule with the transform of 4096: 960 + 0.25 x 3136 = 1744.
    EXPECT_EQ(analyzer.GetWindowLength(), 1744);
    // The shorter window still reads a tone at its level.
    FeedMono(analyzer, TwoTones(48000, 48000.0));
    float display[ZeSpectrumAnalyzer::kPoints];
    ASSERT_TRUE(analyzer.GetDisplaySpectrum(0, display, 3));
    float peak = 0;
    // The search is wider than in the other tests, six points to each side, since a shorter window
    // spreads a tone over more of the display.
    for (int32_t p = PointOf(5000.0) - 6; p <= PointOf(5000.0) + 6; ++p)
        peak = std::max(peak, display[p]);
    EXPECT_NEAR(Db(peak) - BandLiftDb(5000.0), Db(0.25), 1.5);
}

TEST(ZeSpectrumAnalyzerTest, TheWindowTypeSetsTheLeakage)
{
    // Far from a tone the rectangular window leaks the most and Blackman the least; every type
    // reads the tone itself near its level.
    auto far = [](int32_t type, float* near)
    {
        ZeSpectrumAnalyzer analyzer;
        // The type is set before Prepared so that the set-up builds its window from it.
        analyzer.windowType = type;
        Prepared(analyzer, 48000.0);
        FeedMono(analyzer, TwoTones(48000, 48000.0));
        float display[ZeSpectrumAnalyzer::kPoints];
        EXPECT_TRUE(analyzer.GetDisplaySpectrum(0, display, 3));
        *near = 0;
        for (int32_t p = PointOf(1000.0) - 3; p <= PointOf(1000.0) + 3; ++p)
            *near = std::max(*near, display[p]);
        // The leakage is read at 2.5 kHz, between the two tones; the level of the 1 kHz tone goes
        // back through the pointer.
        return Db(display[PointOf(2500.0)]);
    };
    float rectangular = 0, hann = 0, blackman = 0;
    const double r = far(0, &rectangular), h = far(2, &hann), b = far(3, &blackman);
    EXPECT_GT(r, h + 20.0);
    EXPECT_GT(h, b);
    // The allowance of 4 dB is set by the rectangular window, which can lose up to 3.92 dB on a
    // tone half-way between two bins. Hann and Blackman lose less.
    for (float level : {rectangular, hann, blackman})
        EXPECT_NEAR(Db(level) - BandLiftDb(1000.0), Db(0.5), 4.0);
}

TEST(ZeSpectrumAnalyzerTest, FeedingAllocatesNothing)
{
    ZeSpectrumAnalyzer analyzer;
    analyzer.channelMode = 3;
    analyzer.source = 0;
    analyzer.openViews = 1;
    // This rate is decimated by 2, so the decimation is part of what must not allocate. The
    // settings come before it, since the set-up is the place where memory may be taken.
    analyzer.Setup(192000.0);
    const std::vector<float> left = TwoTones(1024, 192000.0), right = TwoTones(1024, 192000.0, 7);
    const float* channels[2] = {left.data(), right.data()};
    // The counts of the first pass and of the later ones are checked separately, so memory taken
    // once on first use would be noticed as well as memory taken again and again.
    const ZeBlockPassCounts counts = ZeCountBlockPasses(
        [&]
        {
            for (int32_t block = 0; block < 200; ++block)
                for (int32_t n : {64, 1024})
                    analyzer.AnalyzeBlock(channels, nullptr, channels, n, 2);
        });
    EXPECT_EQ(counts.first, 0);
    EXPECT_EQ(counts.later, 0);
    // Shows that the feed really analysed something; a feed that returned early would allocate
    // nothing either.
    EXPECT_GT(analyzer.GetFrameCount(1), 0) << "mode 3 splits left and right";
}

TEST(ZeSpectrumAnalyzerTest, PictureOfTheCurveWithLabelsAndOfTheSonogram)
{
    controlstest::StyledScope scope;
    std::unique_ptr<ZeControl> window(scope.MakeWindow("Analyzer"));
    window->minimalClientSize = ZeSize{480, 320};
    auto* editor = new ZeGraphEditor(window.get(), ZeString("Editor"));
    window->SetOverlayControl(editor);
    ZeSpectrumCurveGraph curve;
    curve.customColor = ZeColor::FromRGBA(90, 200, 255, 255);
    editor->AddGraph(&curve, true);
    scope.system.CreateNativeWindow(window.get());
    ZeTestShowWindow(scope.system, *window);

    ZeSpectrumAnalyzer analyzer;
    Prepared(analyzer, 48000.0);
    FeedMono(analyzer, TwoTones(48000, 48000.0));
    // The spectrum is written straight into the graph's curve, so the next frame paints it without
    // a curve source or a refresh.
    ASSERT_TRUE(analyzer.GetDisplaySpectrum(0, curve.curve, 0));
    scope.system.Frame(window.get());
    ASSERT_EQ(curve.labelled.size(), 2u);
    EXPECT_NEAR(curve.labelled[0].frequency, 1000.0, 15.0);
    ZeBitmap* shot = scope.system.GetBackBuffer(window.get());
    ASSERT_NE(shot, nullptr);
    ExpectPicture(*shot, "spectrum-curve.png");

    // The rainbow graph fills the area under the curve by frequency, red at the low end and
    // violet-blue at the high end, under the curve's own fill and line.
    const std::vector<float> tones(std::begin(curve.curve), std::end(curve.curve));
    // The ramp falls from 0.05 to about 0.005, a low curve without peaks, so that no label covers
    // the places that are examined.
    for (int32_t i = 0; i < ZeSpectrumCurveGraph::kPoints; ++i)
        curve.curve[i] = 0.05f * (1.0f - 0.9f * float(i) / ZeSpectrumCurveGraph::kPoints);
    curve.rainbow = true;
    curve.rainbowOpacity = 1.0f;
    editor->Invalidate();
    scope.system.Frame(window.get());
    // The back buffer is asked for again after each frame instead of trusting the earlier pointer
    // to stay the right one.
    shot = scope.system.GetBackBuffer(window.get());
    ExpectPicture(*shot, "spectrum-rainbow.png");
    const ZeRect& plot = editor->plotRect;
    // The plot rectangle is relative to the editor while the picture covers the whole window, so
    // the editor's position has to be added to each coordinate.
    const ZePoint origin = editor->windowPosition;
    auto under = [&](double place)
    { return shot->GetPixel(origin.x + plot.x1 + int32_t(place * (plot.x2 - plot.x1)), origin.y + plot.y2 - 2); };
    const ZeColor low = under(0.03), high = under(0.97);
    EXPECT_GT(low.r, low.b) << "red at the low end";
    EXPECT_GT(high.b, high.r) << "blue at the high end";
    curve.rainbow = false;
    // Puts the two-tone curve back, which had been saved before the ramp replaced it.
    std::copy(tones.begin(), tones.end(), curve.curve);

    // The sonogram of a glide: one row per display spectrum.
    editor->RemoveGraph(&curve, false);
    Sonogram sonogram;
    editor->AddGraph(&sonogram, true);
    // The first frame gives the sonogram its history length; rows added before it would be lost.
    // The render count is taken after it so that this full drawing is not counted.
    scope.system.Frame(window.get());
    const int32_t renders = sonogram.GetRenderCount();
    int32_t offset = 0;
    // Each step feeds 2400 samples, 50 ms, of one frequency. They rise by 40 Hz from 200 Hz to
    // 4960 Hz, and `offset` runs on across the steps so that time does not start again.
    for (int32_t row = 0; row < 120; ++row)
    {
        std::vector<float> x(2400);
        for (size_t i = 0; i < x.size(); ++i, ++offset)
        {
            const double f = 200.0 + 40.0 * row;
            x[i] = float(0.5 * std::sin(2 * kPi * f * offset / 48000.0));
        }
        FeedMono(analyzer, x);
        float spectrum[ZeSpectrumAnalyzer::kPoints];
        if (analyzer.GetDisplaySpectrum(0, spectrum, 0))
            sonogram.AddSpectrum(spectrum);
        // Painting every 16 rows takes the pending rows into the tiles in small groups, far below
        // the limit of 256, and tests that rows can be added between paints.
        if (row % 16 == 0)
        {
            editor->Invalidate();
            scope.system.Frame(window.get());
        }
    }
    // The last paint inside the loop was at row 112, so the seven rows after it still need one.
    editor->Invalidate();
    scope.system.Frame(window.get());
    EXPECT_EQ(sonogram.GetRenderCount(), renders) << "new rows are drawn alone, not the whole picture";
    shot = scope.system.GetBackBuffer(window.get());
    ExpectPicture(*shot, "sonogram.png");
    editor->RemoveGraph(&sonogram, false);
}

TEST(ZeSpectrumAnalyzerTest, TheMicroSonogramRowAndTheCurvesLevelScale)
{
    controlstest::StyledScope scope;
    std::unique_ptr<ZeControl> window(scope.MakeWindow("Analyzer"));
    window->minimalClientSize = ZeSize{240, 160};
    auto* editor = new ZeGraphEditor(window.get(), ZeString("Editor"));
    window->SetOverlayControl(editor);
    ZeSpectrumCurveGraph curve;
    // Only the micro-sonogram paints: no line, no fill, no labels.
    curve.lineOpacity = 0.0f;
    curve.fillOpacity = 0.0f;
    curve.peakLabels = false;
    curve.minimumLevel = -60.0;
    // Only the lowest colour is transparent and the other four are the same red, so a pixel shows
    // directly whether its level is above the floor.
    const uint32_t palette[5] = {0x00000000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u};
    curve.colorValuePalette = palette;
    curve.showColorValues = true;
    // The curve is at full scale over its whole width, so any column can be examined; the middle
    // one is used.
    std::fill(std::begin(curve.curve), std::end(curve.curve), 1.0f);
    editor->AddGraph(&curve, true);
    scope.system.CreateNativeWindow(window.get());
    ZeTestShowWindow(scope.system, *window);
    // Counts pixel lines upwards from the plot's bottom and drops the alpha byte, so only red,
    // green and blue are compared.
    auto pixel = [&](int32_t up)
    {
        ZeBitmap* shot = scope.system.GetBackBuffer(window.get());
        const ZeRect plot = editor->plotRect;
        const int32_t x = editor->windowPosition.x + (plot.x1 + plot.x2) / 2;
        const int32_t y = editor->windowPosition.y + plot.y2 - up;
        return shot->GetPixels()[y * shot->GetWidth() + x] & 0x00FFFFFFu;
    };
    struct Case
    {
        const char* name;
        int32_t labelNumber;
        bool fill;
        float levelScale;
        bool bottomRow; // red in the lowest row
        bool secondRow; // red in the row above it
        bool top;       // red near the top of the plot
    };
    // The row number stacks the strips from the bottom: number 0 covers the lowest
    // kColorValueRowHeight lines and number 1 those above. A scale of 0.001 is -60 dB, exactly the
    // minimum level set above, so the curve drops to the transparent colour.
    const Case cases[] = {
        {"row 0 at the bottom", 0, false, 1.0f, true, false, false},
        {"row 1 above it", 1, false, 1.0f, false, true, false},
        {"no row number, no row", -1, false, 1.0f, false, false, false},
        {"a tint over the whole plot", -1, true, 1.0f, false, false, false},
        {"scaled down to the floor: the lowest colour, transparent", 0, false, 0.001f, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        curve.labelNumber = c.labelNumber;
        curve.showColorValuesFill = c.fill;
        curve.levelScale = c.levelScale;
        editor->Invalidate();
        scope.system.Frame(window.get());
        const int32_t row = ZeSpectrumCurveGraph::kColorValueRowHeight;
        // Pure red is expected only from a strip. The tint case expects false in all three places
        // because its red is mixed with the background; it has its own checks below.
        EXPECT_EQ(pixel(1) == 0x00FF0000u, c.bottomRow);
        EXPECT_EQ(pixel(row + 1) == 0x00FF0000u, c.secondRow);
        EXPECT_EQ(pixel(editor->plotRect.y2 - editor->plotRect.y1 - 2) == 0x00FF0000u, c.top);
        if (c.fill)
        {
            // At half the alpha, from the top down to the bottom: red over the dark plot, not red.
            for (int32_t up : {1, row + 1, editor->plotRect.y2 - editor->plotRect.y1 - 2})
            {
                const uint32_t p = pixel(up);
                // The shift binds tighter than the &, so each expression takes one byte out of the
                // pixel without brackets.
                const uint32_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
                EXPECT_GT(r, 100u) << up;
                EXPECT_LT(r, 200u) << up;
                EXPECT_LT(g + b, r / 2) << up;
            }
        }
    }
}

TEST(ZeSpectrumAnalyzerTest, AnalyzerGraphLinksReadTheirValuesOrZero)
{
    ZeSpectrumCurveGraph curve;
    // The links are null by default and read as 0, so a graph without linked parameters needs no
    // special treatment.
    EXPECT_EQ(curve.links.GetFirst(), 0.0);
    EXPECT_EQ(curve.links.GetSecond(), 0.0);
    EXPECT_EQ(curve.links.GetThird(), 0.0);
    EXPECT_EQ(curve.links.GetFlag(), 0);
    const double values[3] = {1.5, -2.0, 3.25};
    const uint8_t flag = 0x81;
    // The links hold addresses, and the getters read the values at the time of the call. The
    // variables have to outlive the graph's use of them.
    curve.links = ZeAnalyzerGraphLinks{&values[0], &values[1], &values[2], &flag};
    EXPECT_EQ(curve.links.GetFirst(), 1.5);
    EXPECT_EQ(curve.links.GetSecond(), -2.0);
    EXPECT_EQ(curve.links.GetThird(), 3.25);
    EXPECT_EQ(curve.links.GetFlag(), 0x81) << "the byte as it is, not a truth value";
}

TEST(ZeSpectrumAnalyzerTest, SecondCurvesFollowTheMappedSourceAndTheChannelMode)
{
    struct Case
    {
        const char* name;
        bool input;
        bool sideChain;
        int32_t source;
        int32_t channelMode;
        bool expected;
    };
    // The same index means different things, because the list of sources depends on what is
    // offered: item 2 is input and output with an input alone, but output and side-chain with a
    // side-chain alone. Left and right mode needs a second curve whatever the source is.
    const Case cases[] = {
        {"both offered: input and side-chain", true, true, 4, 2, true},
        {"both offered: the output alone", true, true, 1, 2, false},
        {"input only: item 2 is input and output", true, false, 2, 2, true},
        {"input only: index 5 reads as input and output", true, false, 5, 2, true},
        {"input only: the output", true, false, 1, 0, false},
        {"side-chain only: item 2 is output and side-chain", false, true, 2, 2, true},
        {"side-chain only: index 3 reads as the output", false, true, 3, 1, false},
        {"neither: the output", false, false, 0, 2, false},
        {"neither, in left and right", false, false, 0, 3, true},
        {"one stage in left and right", true, true, 1, 3, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // No set-up is made: the answer depends on these four settings alone, so it can be asked
        // for before the analysis is ready.
        ZeSpectrumAnalyzer analyzer;
        analyzer.inputAvailable = c.input;
        analyzer.sideChainAvailable = c.sideChain;
        analyzer.source = c.source;
        analyzer.channelMode = c.channelMode;
        EXPECT_EQ(analyzer.UsesExtraGraphs(), c.expected);
    }
}

TEST(ZeSpectrumAnalyzerTest, TheFeedRunsWhileAnAnalysisIsShownOrKeptRunningWhenHidden)
{
    struct Case
    {
        const char* name;
        bool spectrum;
        bool sonogram;
        bool whenHidden;
        int32_t views;
        bool freeze;
        bool fed;
    };
    // The rows add up to one rule: the analyzer is fed when it is kept running while hidden, or
    // when a spectrum or sonogram is active, a view is open and the display is not frozen. Being
    // kept running wins over the freeze and over having nothing to analyse.
    const Case cases[] = {
        {"a view open", true, false, false, 1, false, true},
        {"no view open", true, false, false, 0, false, false},
        {"frozen", true, false, false, 1, true, false},
        {"hidden but kept running", true, false, true, 0, false, true},
        {"kept running while frozen", true, false, true, 1, true, true},
        {"only the sonogram", false, true, false, 1, false, true},
        {"nothing to analyse", false, false, false, 1, false, false},
        {"nothing to analyse but kept running", false, false, true, 0, false, true},
    };
    const std::vector<float> x = TwoTones(24000, 48000.0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeSpectrumAnalyzer analyzer;
        // Prepared sets `openViews` to 1, so the case's own number of views has to be assigned
        // after it.
        Prepared(analyzer, 48000.0);
        analyzer.spectrumActive = c.spectrum;
        analyzer.secondActive = c.sonogram;
        analyzer.enableWhenHidden = c.whenHidden;
        analyzer.openViews = c.views;
        analyzer.freeze = c.freeze;
        FeedMono(analyzer, x);
        // A block that is not fed makes no frame, so the frame count tells whether the feed ran,
        // without looking at any spectrum.
        EXPECT_EQ(analyzer.GetFrameCount(0) > 0, c.fed);
    }
}

TEST(ZeSpectrumAnalyzerTest, WithoutASideChainTheThirdSourceShowsTheInputAndTheOutput)
{
    // Item 2 of the list without a side-chain, "Input & Output": the input (1 kHz) as the first
    // curve, the output (5 kHz) as the second.
    const double rate = 48000.0;
    std::vector<float> input(24000);
    std::vector<float> output(24000);
    for (size_t i = 0; i < input.size(); ++i)
    {
        input[i] = float(0.5 * std::sin(2 * kPi * 1000.0 * double(i) / rate));
        output[i] = float(0.5 * std::sin(2 * kPi * 5000.0 * double(i) / rate));
    }
    ZeSpectrumAnalyzer analyzer;
    Prepared(analyzer, rate);
    // Assigned after Prepared, which turns the input off. Without an input the source would fall
    // back to the output, and the first curve would show 5 kHz.
    analyzer.inputAvailable = true;
    analyzer.sideChainAvailable = false;
    analyzer.source = 2;
    // Blocks of 512 and a last one of what is left (24000 is no multiple of 512).
    for (size_t done = 0; done < input.size(); done += 512)
    {
        const float* in = input.data() + done;
        const float* out = output.data() + done;
        // The input is the first argument, the side-chain the second and the output the third; the
        // side-chain is null as there is none.
        analyzer.AnalyzeBlock(&in, nullptr, &out, static_cast<int32_t>(std::min<size_t>(512, input.size() - done)), 1);
    }
    float first[ZeSpectrumAnalyzer::kPoints];
    float second[ZeSpectrumAnalyzer::kPoints];
    ASSERT_TRUE(analyzer.GetDisplaySpectrum(0, first, 3));
    ASSERT_TRUE(analyzer.GetDisplaySpectrum(1, second, 3));
    // Each curve is compared at both frequencies, so swapped curves or a sum of the two signals
    // would fail and not only a missing tone.
    EXPECT_GT(Db(first[PointOf(1000.0)]), Db(first[PointOf(5000.0)]) + 30.0) << "the first curve is the input";
    EXPECT_GT(Db(second[PointOf(5000.0)]), Db(second[PointOf(1000.0)]) + 30.0) << "the second is the output";
}

TEST(ZeSpectrumAnalyzerTest, DeharmonizeLowersTheMultiplesOfEachFundamental)
{
    // A fundamental at bin 20 with harmonics at 40 and 60, and a tone of its own at bin 51 that no
    // fundamental below explains, over a floor at -80 dB.
    constexpr int32_t kBins = 256;
    std::vector<float> linear(kBins, 1e-4f);
    const std::pair<int32_t, float> tones[] = {{20, 1.0f}, {40, 0.5f}, {60, 0.3f}, {51, 0.4f}};
    for (const auto& [bin, level] : tones)
    {
        // Each tone gets shoulders at half its level, so it is a peak three bins wide, as a
        // windowed tone would be, and not a single bin.
        linear[size_t(bin)] = level;
        linear[size_t(bin - 1)] = linear[size_t(bin + 1)] = level * 0.5f;
    }
    struct Case
    {
        double amount;
        bool logDomain;
        double harmonicDropDb;
    };
    // The drop is 120 dB times the amount, so 0.5 lowers by 60 dB. An amount of 0 must leave the
    // bins as they are.
    const Case cases[] = {{1.0, false, -120.0}, {0.5, false, -60.0}, {1.0, true, -120.0}, {0.0, false, 0.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.amount) + (c.logDomain ? " log" : " linear"));
        std::vector<float> bins = linear;
        // The same data as natural logarithms, so both domains are held to the same drop.
        if (c.logDomain)
            for (float& b : bins)
                b = std::log(b);
        ZeSpectrumAnalyzer::Deharmonize(bins.data(), kBins, c.amount, c.logDomain);
        // Brings either domain to dB: 8.685889638 is 20 / ln 10, the factor from a natural
        // logarithm to dB.
        const auto dbAt = [&](int32_t k) { return c.logDomain ? 8.685889638 * bins[size_t(k)] : Db(bins[size_t(k)]); };
        // The shoulders at 39, 41, 59 and 61 have to sink with the harmonics, or two thin spikes
        // would remain beside each one.
        for (int32_t k : {39, 40, 41, 59, 60, 61})
            EXPECT_NEAR(dbAt(k) - Db(linear[size_t(k)]), c.harmonicDropDb, 0.01) << "harmonic bin " << k;
        // Bin 51 is 2.55 times the fundamental and so no multiple of it. Bins 30 and 45 are the
        // floor between the tones, which must not be lowered either.
        for (int32_t k : {19, 20, 21, 50, 51, 52, 30, 45})
            EXPECT_NEAR(dbAt(k), Db(linear[size_t(k)]), 0.01) << "kept bin " << k;
    }
    // Silence at one level has no peaks, so nothing counts as a harmonic.
    std::vector<float> flat(kBins, 1e-10f);
    ZeSpectrumAnalyzer::Deharmonize(flat.data(), kBins, 1.0, false);
    // The smallest value is compared exactly: if one bin had been taken for a harmonic, it would
    // lie below the others.
    EXPECT_EQ(*std::min_element(flat.begin(), flat.end()), 1e-10f);
}

TEST(ZeSpectrumAnalyzerTest, DeharmonizeShowsTheFundamentalsOfAHarmonicSeries)
{
    // 200 Hz with its harmonics 400, 600 and 800 Hz, and a tone of 1130 Hz that is no harmonic.
    std::vector<float> x(48000 * 2);
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double t = double(i) / 48000.0;
        x[i] = float(0.4 * std::sin(2 * kPi * 200.0 * t) + 0.2 * std::sin(2 * kPi * 400.0 * t) +
                     0.1 * std::sin(2 * kPi * 600.0 * t) + 0.05 * std::sin(2 * kPi * 800.0 * t) +
                     0.2 * std::sin(2 * kPi * 1130.0 * t));
    }
    ZeSpectrumAnalyzer analyzer;
    analyzer.superResolution = false;
    Prepared(analyzer, 48000.0);
    FeedMono(analyzer, x);
    float plain[ZeSpectrumAnalyzer::kPoints], removed[ZeSpectrumAnalyzer::kPoints];
    ASSERT_TRUE(analyzer.GetDisplaySpectrum(0, plain, 3));
    // Switched on between two reads with no samples fed in between, so the removal happens when
    // the display is read and both spectra come from the same averages.
    analyzer.deharmonize = 1.0;
    ASSERT_TRUE(analyzer.GetDisplaySpectrum(0, removed, 3));
    for (double hz : {400.0, 600.0, 800.0})
        EXPECT_LT(Db(removed[PointOf(hz)]) - Db(plain[PointOf(hz)]), -60.0) << hz;
    // The fundamental and the 1130 Hz tone, 5.65 times the fundamental, have to keep their level
    // to a hundredth of a dB.
    for (double hz : {200.0, 1130.0})
        EXPECT_NEAR(Db(removed[PointOf(hz)]), Db(plain[PointOf(hz)]), 0.01) << hz;
}

TEST(ZeSpectrumAnalyzerTest, DisplayWeightingMultipliesEveryDisplaySpectrum)
{
    for (bool multiResolution : {false, true})
    {
        SCOPED_TRACE(multiResolution);
        ZeSpectrumAnalyzer analyzer;
        analyzer.superResolution = multiResolution;
        Prepared(analyzer, 48000.0);
        FeedMono(analyzer, TwoTones(48000, 48000.0));
        float plain[ZeSpectrumAnalyzer::kPoints], weighted[ZeSpectrumAnalyzer::kPoints];
        ASSERT_TRUE(analyzer.GetDisplaySpectrum(0, plain, 3));
        float gains[ZeSpectrumAnalyzer::kPoints];
        // A gain of 10 is +20 dB and 0.1 is -20 dB. The step at point 512 puts point 100 on the
        // raised side and 5 kHz, point 818, on the lowered one.
        for (int32_t j = 0; j < ZeSpectrumAnalyzer::kPoints; ++j)
            gains[j] = j < 512 ? 10.0f : 0.1f;
        analyzer.SetDisplayWeighting(gains);
        EXPECT_TRUE(analyzer.HasDisplayWeighting());
        ASSERT_TRUE(analyzer.GetDisplaySpectrum(0, weighted, 3));
        EXPECT_NEAR(Db(weighted[100]) - Db(plain[100]), 20.0, 1e-3);
        EXPECT_NEAR(Db(weighted[PointOf(5000.0)]) - Db(plain[PointOf(5000.0)]), -20.0, 1e-3);
        // Null takes the weighting off, and the next read is the plain spectrum again without any
        // new samples.
        analyzer.SetDisplayWeighting(nullptr);
        ASSERT_TRUE(analyzer.GetDisplaySpectrum(0, weighted, 3));
        EXPECT_FLOAT_EQ(weighted[100], plain[100]);
    }
}

TEST(ZeSpectrumAnalyzerTest, MaximisedSmoothingKeepsAPeaksHeightAndWidensIt)
{
    // A single peak in silence turns the smoothed curve into the shape of the bell itself, which
    // can be read off point by point.
    std::vector<float> curve(ZeSpectrumAnalyzer::kPoints, 0.0f);
    curve[500] = 1.0f;
    ZeDisplayShaping shaping;
    shaping.smoothingHalfWidth = 20;
    ZeSpectrumAnalyzer::ShapeDisplayCurve(curve.data(), shaping);
    EXPECT_FLOAT_EQ(curve[500], 1.0f) << "the peak keeps its height";
    // The values fit exp(-2 x (d / 20)^2) for the distance d: 10 points give e^-0.5 = 0.607 and 20
    // points e^-2 = 0.135. One point further, at 479 and 521, the bell is cut to 0.
    EXPECT_NEAR(curve[510], std::exp(-0.5), 1e-6) << "half-way out the bell is at e^-1/2";
    EXPECT_NEAR(curve[480], std::exp(-2.0), 1e-6);
    EXPECT_EQ(curve[479], 0.0f);
    EXPECT_EQ(curve[521], 0.0f);
    // A half-width of 1 or less copies.
    std::vector<float> copy(ZeSpectrumAnalyzer::kPoints, 0.0f);
    copy[7] = 1.0f;
    // The same shaping is used again with only the half-width changed, so the untouched neighbour
    // at point 6 shows that the bell is what was left out.
    shaping.smoothingHalfWidth = 1;
    ZeSpectrumAnalyzer::ShapeDisplayCurve(copy.data(), shaping);
    EXPECT_EQ(copy[6], 0.0f);
    EXPECT_EQ(copy[7], 1.0f);
}

TEST(ZeSpectrumAnalyzerTest, ACurveFallsByItsLinkedDecay)
{
    std::vector<float> loud(ZeSpectrumCurveGraph::kPoints, 1.0f), silent(ZeSpectrumCurveGraph::kPoints, 1e-6f);
    struct Case
    {
        double decay;
        double seconds;
        float expected;
    };
    // The table fits a fall of 20 x (1 - d) / d dB a second: 20 dB for 0.5, 2.22 dB for 0.9, none
    // for 1 and an endless one for 0. A quarter of a second at 0.5 is 5 dB, a factor of 0.562.
    const Case cases[] = {
        {0.0, 1.0, 1e-6f},       // at once
        {0.5, 1.0, 0.1f},        // 20 dB a second
        {0.5, 0.25, 0.5623413f}, // 5 dB
        {0.9, 1.0, 0.7742637f},  // 2.22 dB
        {1.0, 100.0, 1.0f},      // held forever
        {0.5, -1.0, 1e-6f},      // starting again
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.decay) + " " + std::to_string(c.seconds));
        ZeSpectrumCurveGraph curve;
        curve.links.third = &c.decay;
        // A negative time starts afresh: the curve takes the loud spectrum as it is, with nothing
        // earlier to fall from. The second call then gives the time that has passed.
        curve.TakeSpectrum(loud.data(), -1.0);
        curve.TakeSpectrum(silent.data(), c.seconds);
        EXPECT_NEAR(curve.curve[300], c.expected, 1e-5);
    }
    EXPECT_EQ(ZeSpectrumCurveGraph::DecayPerSecond(0.5), 20.0);
    EXPECT_TRUE(std::isinf(ZeSpectrumCurveGraph::DecayPerSecond(0.0)));
    // Never below the new spectrum.
    const double decay = 0.5;
    ZeSpectrumCurveGraph curve;
    curve.links.third = &decay;
    curve.TakeSpectrum(silent.data(), -1.0);
    // The curve only falls slowly; a louder spectrum is taken at once, whatever the decay and the
    // time are.
    curve.TakeSpectrum(loud.data(), 1.0);
    EXPECT_EQ(curve.curve[0], 1.0f);
}

TEST(ZeSpectrumAnalyzerTest, HarmonicsRemovalAndWeightingOfTheFramesAllocateNothing)
{
    ZeSpectrumAnalyzer analyzer;
    // Both kinds of processing are switched on together with the weighting and a listening
    // sonogram, so that the work done for each frame includes them while allocations are counted.
    analyzer.deharmonize = 1.0;
    analyzer.peakDetection = 0.5;
    Prepared(analyzer, 48000.0);
    float gains[ZeSpectrumAnalyzer::kPoints];
    std::fill(std::begin(gains), std::end(gains), 2.0f);
    analyzer.SetDisplayWeighting(gains);
    Sonogram sonogram;
    analyzer.AddFrameListener(&sonogram);
    // The window paints the sonogram once before the count starts. That gives it its history
    // length, without which it would take no frames and the check at the end would fail.
    SpectrumWindow w(sonogram);
    const std::vector<float> x = TwoTones(24000, 48000.0);
    {
        const ZeAllocationCount count;
        FeedMono(analyzer, x);
        EXPECT_EQ(count.Count(), 0);
    }
    EXPECT_GT(sonogram.GetPendingCount(), 1) << "the frames reached the sonogram";
    analyzer.RemoveFrameListener(&sonogram);
    w.editor->RemoveGraph(&sonogram, false);
}

// The sonogram's single-colour mode keeps the colour's red, green and blue and lets the level set
// the alpha; a colour without alpha is the style's colour of its index; the exponent bends the
// levels (v to the power 1 + 8 x setting). Each change of the look draws every row again.
TEST(ZeSpectrumAnalyzerTest, SonogramSingleColourModeAndExponent)
{
    // The level scales the colour's own alpha and leaves the other three bytes alone. The result
    // is cut down: half of 0xFF gives 0x7F, and half of 0x80 gives 0x3F instead of 0x40.
    const struct
    {
        const char* name;
        uint32_t color;
        double level;
        uint32_t pixel;
    } pixels[] = {{"silence", 0xFF20A0E0u, 0.0, 0x0020A0E0u},
                  {"full", 0xFF20A0E0u, 1.0, 0xFF20A0E0u},
                  {"half", 0xFF20A0E0u, 0.5, 0x7F20A0E0u},
                  {"half of a half-transparent colour", 0x8020A0E0u, 0.5, 0x3F20A0E0u}};
    for (const auto& c : pixels)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Sonogram::SingleColorPixel(c.color, c.level), c.pixel);
    }

    controlstest::StyledScope scope;
    std::unique_ptr<ZeControl> window(scope.MakeWindow("Analyzer"));
    window->minimalClientSize = ZeSize{240, 120};
    auto* editor = new ZeGraphEditor(window.get(), ZeString("Editor"));
    window->SetOverlayControl(editor);
    Sonogram sonogram;
    sonogram.minimumLevel = -100.0;
    editor->AddGraph(&sonogram, true);
    scope.system.CreateNativeWindow(window.get());
    ZeTestShowWindow(scope.system, *window);
    scope.system.Frame(window.get());
    // A flat spectrum at -50 dB: level 0.5 everywhere.
    std::vector<float> flat(Sonogram::kPoints, static_cast<float>(std::pow(10.0, -50.0 / 20.0)));
    sonogram.AddSpectrum(flat.data());
    // Paints and then reads a pixel of row 0, the only row added. A changed setting shows in it
    // only after such a paint.
    const auto newest = [&]
    {
        editor->Invalidate();
        scope.system.Frame(window.get());
        return sonogram.GetRowPixel(0, 3);
    };
    EXPECT_EQ(newest(), SonogramGradientColor(sonogram.levelColors, 0.5)) << "the five colours by default";

    const int32_t renders = sonogram.GetRenderCount();
    sonogram.singleColorMode = true;
    sonogram.singleColor = 0xFF20A0E0u;
    EXPECT_EQ(newest(), 0x7F20A0E0u);
    // Two fields were changed before the paint, yet the picture is drawn again once: the changes
    // are noticed when painting and not when assigned.
    EXPECT_EQ(sonogram.GetRenderCount(), renders + 1) << "the whole picture again";

    const double setting = 0.125; // the power 2: level 0.25
    // The sonogram holds the address of the setting, so it is set back to null once the check is
    // done. The level 0.5 to the power 1 + 8 x 0.125 = 2 is 0.25, and 255 x 0.25 is cut to 0x3F.
    sonogram.exponent = &setting;
    EXPECT_EQ(newest(), 0x3F20A0E0u);

    sonogram.exponent = nullptr;
    sonogram.singleColor = 2; // no alpha: the style's colour 2
    // The expected colour is asked from the editor, so the check holds for whatever style the
    // scope provides.
    const uint32_t style = editor->GetColor(2).ToUInt32();
    EXPECT_EQ(newest(), Sonogram::SingleColorPixel(style, 0.5));
    editor->RemoveGraph(&sonogram, false);
}

TEST(ZeSpectrumAnalyzerTest, AListedChannelsMaskNamesItsAveragingKinds)
{
    struct Case
    {
        const char* name;
        int32_t mask;
        bool kinds[ZeSpectrumAnalyzer::kKinds];
    };
    // Every hexadecimal digit from 1 to 5 names the kind one below it, so 0x543 names kinds 2, 3
    // and 4. Of 0x12345 only 2345 is read, so kind 0 is missing although the mask has a digit 1.
    const Case cases[] = {
        {"0x21: the first two kinds", 0x21, {true, true, false, false, false}},
        {"0x543: the last three", 0x543, {false, false, true, true, true}},
        {"0: none", 0, {false, false, false, false, false}},
        {"negative: all five", -1, {true, true, true, true, true}},
        {"another negative: all five", -0x21, {true, true, true, true, true}},
        {"0x12345: only the lowest four digits count", 0x12345, {false, true, true, true, true}},
        {"a digit 0 names nothing, the digits above it still count", 0x302, {false, true, true, false, false}},
        {"digits above 5 name nothing", 0x6F4, {false, false, false, true, false}},
        {"a repeated digit", 0x11, {true, false, false, false, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts with every kind on, so a false in the result must have been written by the call
        // and is not left over from the start.
        bool kinds[ZeSpectrumAnalyzer::kKinds] = {true, true, true, true, true};
        ZeSpectrumAnalyzer::KindsOfMask(c.mask, kinds);
        for (int32_t k = 0; k < ZeSpectrumAnalyzer::kKinds; ++k)
            EXPECT_EQ(kinds[k], c.kinds[k]) << "kind " << k;
    }
}

// A listed channel analyses what its main channel gathers, with the analyzer's settings and the
// kinds of its own mask: the kinds both average read alike, the others only where they are made.
TEST(ZeSpectrumAnalyzerTest, AListedChannelAveragesItsOwnKindsOfWhatItsMainChannelGathers)
{
    struct Case
    {
        const char* name;
        bool superResolution;
        bool logarithms;
        double rate;
    };
    const Case cases[] = {
        {"five resolution bands", true, true, 48000.0},
        {"one band", false, true, 48000.0},
        {"averages of magnitudes", false, false, 48000.0},
        {"a decimated analysis", true, true, 192000.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeSpectrumAnalyzer analyzer;
        analyzer.superResolution = c.superResolution;
        analyzer.logAveraging = c.logarithms;
        // The transform has 2048 points with several bands and 8192 with one. Listing, kinds and
        // order are all set before Prepared, which builds the channels from them.
        analyzer.fftOrder = c.superResolution ? 11 : 13;
        const bool mainKinds[ZeSpectrumAnalyzer::kKinds] = {true, false, false, true, false};
        std::copy(std::begin(mainKinds), std::end(mainKinds), analyzer.kindEnabled);
        // Kinds 2 and 3 (Decay and Max): one the main channel averages, one it does not.
        EXPECT_EQ(analyzer.ListChannel(0x43), 2) << "listed before the set-up";
        Prepared(analyzer, c.rate);
        FeedMono(analyzer, TwoTones(int32_t(c.rate), c.rate));
        // The listed channel is given its data by the main channel and does not gather its own, so
        // their frames go in step from the start.
        EXPECT_EQ(analyzer.GetFrameCount(2), analyzer.GetFrameCount(0));
        EXPECT_GT(analyzer.GetFrameCount(2), 0);

        float main[ZeSpectrumAnalyzer::kPoints];
        float listed[ZeSpectrumAnalyzer::kPoints];
        ASSERT_TRUE(analyzer.GetDisplaySpectrum(0, main, 3));
        ASSERT_TRUE(analyzer.GetDisplaySpectrum(2, listed, 3));
        // Steps of 31 visit 34 points including the first and the last, since 33 x 31 = 1023.
        for (int32_t j = 0; j < ZeSpectrumAnalyzer::kPoints; j += 31)
            EXPECT_FLOAT_EQ(listed[j], main[j]) << "point " << j;
        // A kind that is not averaged gives false but still writes the buffer, which is reused
        // here and held the Max spectrum until now. A caller that ignores the result shows silence
        // and not old values.
        EXPECT_FALSE(analyzer.GetDisplaySpectrum(0, main, 2)) << "the main channel averages no Decay";
        EXPECT_EQ(*std::max_element(std::begin(main), std::end(main)), 0.0f) << "a kind not averaged is silent";
        ASSERT_TRUE(analyzer.GetDisplaySpectrum(2, listed, 2));
        // Only the analysis with several bands lifts its points; with one band there is nothing to
        // take off.
        const double lift = c.superResolution ? BandLiftDb(1000.0) : 0.0;
        EXPECT_NEAR(Db(listed[PointOf(1000.0)]) - lift, Db(0.5), 4.0) << "the 1 kHz tone in the Decay";
        EXPECT_FALSE(analyzer.GetDisplaySpectrum(2, listed, 0)) << "the listed channel averages no Window";
        for (int32_t k = 0; k < ZeSpectrumAnalyzer::kKinds; ++k)
            EXPECT_EQ(analyzer.AveragesKind(2, k), k == 2 || k == 3) << "kind " << k;
    }
}

TEST(ZeSpectrumAnalyzerTest, ListedChannelsFollowTheirMainChannelAndChangeWithTheirMasks)
{
    // Left and right: a 1 kHz tone on the left, 5 kHz on the right.
    ZeSpectrumAnalyzer analyzer;
    analyzer.channelMode = 3;
    Prepared(analyzer, 48000.0);
    // The first argument is the mask of kinds and the second the main channel to follow. Channels
    // 0 and 1 are the main ones, so the listed ones start at index 2.
    const int32_t left = analyzer.ListChannel(0x1, 0);
    const int32_t right = analyzer.ListChannel(-1, 1);
    ASSERT_EQ(left, 2);
    ASSERT_EQ(right, 3);
    EXPECT_EQ(analyzer.GetListedChannelCount(), 2);
    EXPECT_EQ(analyzer.GetChannelFollows(right), 1);
    EXPECT_EQ(analyzer.GetChannelKindMask(right), -1);
    // One tone on each side, so the frequency found in a listed channel tells which main channel
    // it follows.
    std::vector<float> a(48000), b(48000);
    for (size_t i = 0; i < a.size(); ++i)
    {
        a[i] = float(0.5 * std::sin(2 * kPi * 1000.0 * double(i) / 48000.0));
        b[i] = float(0.5 * std::sin(2 * kPi * 5000.0 * double(i) / 48000.0));
    }
    // Feeds the same second of signal each time it is called, so the channels can be filled again
    // after the mask is changed.
    auto feed = [&]
    {
        for (size_t done = 0; done < a.size(); done += 512)
        {
            const float* channels[2] = {a.data() + done, b.data() + done};
            analyzer.AnalyzeBlock(nullptr, nullptr, channels,
                                  static_cast<int32_t>(std::min<size_t>(512, a.size() - done)), 2);
        }
    };
    feed();
    float s[ZeSpectrumAnalyzer::kPoints];
    ASSERT_TRUE(analyzer.GetDisplaySpectrum(left, s, 0));
    EXPECT_GT(Db(s[PointOf(1000.0)]), Db(s[PointOf(5000.0)]) + 40.0) << "the left channel's tone";
    for (int32_t k = 0; k < ZeSpectrumAnalyzer::kKinds; ++k)
    {
        SCOPED_TRACE(k);
        ASSERT_TRUE(analyzer.GetDisplaySpectrum(right, s, k)) << "a negative mask averages every kind";
        EXPECT_GT(Db(s[PointOf(5000.0)]), Db(s[PointOf(1000.0)]) + 40.0) << "the right channel's tone";
    }

    // A new mask configures the channel again: its averages start afresh.
    analyzer.SetChannelKindMask(left, 0x5);
    // The mask 0x5 names kind 4 only, so kind 0, readable a moment ago, now gives false.
    EXPECT_EQ(analyzer.GetFrameCount(left), 0);
    EXPECT_FALSE(analyzer.GetDisplaySpectrum(left, s, 0));
    EXPECT_TRUE(analyzer.AveragesKind(left, 4));
    // A set-up starts every channel afresh, the listed ones with their own kinds.
    feed();
    analyzer.Setup(48000.0);
    // Fed again just before the set-up, so a count of 0 means that the set-up has cleared it. The
    // masks survive the set-up, the averages do not.
    EXPECT_EQ(analyzer.GetFrameCount(right), 0);
    EXPECT_TRUE(analyzer.AveragesKind(left, 4));
    EXPECT_FALSE(analyzer.AveragesKind(left, 0));

    // An unlisted channel reads nothing and its index is the next one listed.
    analyzer.UnlistChannel(left);
    EXPECT_FALSE(analyzer.IsListedChannel(left));
    EXPECT_FALSE(analyzer.GetDisplaySpectrum(left, s, 4));
    // An index out of use answers quietly with false and 0, so a view still holding it reads
    // nothing until it lets go of it.
    EXPECT_EQ(analyzer.GetChannelKindMask(left), 0);
    // The gap at index 2 is filled before a new index is used, and the channel at index 3 keeps
    // its number. A holder of an unlisted index may therefore find another channel there later.
    EXPECT_EQ(analyzer.ListChannel(0x2), left);
    analyzer.UnlistChannel(0);
    // Nothing was fed since the set-up, so true here means that the channel averages this kind and
    // not that frames have arrived.
    EXPECT_TRUE(analyzer.GetDisplaySpectrum(0, s, 0)) << "a main channel is never taken out";
    EXPECT_FALSE(analyzer.IsListedChannel(0));
    // At most kMaxListedChannels.
    int32_t last = 0;
    // The loop starts at the current count, as two places are already taken, and stops when the
    // list is full.
    for (int32_t i = analyzer.GetListedChannelCount(); i < ZeSpectrumAnalyzer::kMaxListedChannels; ++i)
        last = analyzer.ListChannel(0x1);
    EXPECT_EQ(last, ZeSpectrumAnalyzer::kMainChannels + ZeSpectrumAnalyzer::kMaxListedChannels - 1);
    // A full list gives -1 and no channel, so the result must be checked before it is used as an
    // index.
    EXPECT_EQ(analyzer.ListChannel(0x1), -1);
}

TEST(ZeSpectrumAnalyzerTest, ASonogramFollowsAListedChannelsFrames)
{
    ZeSpectrumAnalyzer analyzer;
    Prepared(analyzer, 48000.0);
    struct Counter final : ZeSourceListener
    {
        // Called by the analyzer while it is being fed. It is noexcept and does no more than
        // count, as a listener should not hold up the feed.
        void AddFrame() noexcept override { ++frames; }
        int32_t frames = 0;
    } counter;
    // The channel is chosen before the listener is added, so that it follows the listed channel
    // from the first frame and not another one.
    counter.listenedChannel = analyzer.ListChannel(0x1);
    analyzer.AddFrameListener(&counter);
    FeedMono(analyzer, TwoTones(24000, 48000.0));
    EXPECT_EQ(counter.frames, analyzer.GetFrameCount(counter.listenedChannel));
    EXPECT_GT(counter.frames, 0);
    // The counter is declared after the analyzer and so destroyed before it; it is taken out
    // first, while both exist.
    analyzer.RemoveFrameListener(&counter);
}

TEST(ZeSpectrumAnalyzerTest, FeedingListedChannelsAllocatesNothing)
{
    ZeSpectrumAnalyzer analyzer;
    analyzer.channelMode = 3;
    analyzer.source = 0;
    analyzer.openViews = 1;
    // Listed before the set-up, one channel with every kind and one with three, each following
    // another main channel. Memory for them is thus taken before counting begins.
    analyzer.ListChannel(-1, 0);
    analyzer.ListChannel(0x543, 1);
    analyzer.Setup(192000.0);
    const std::vector<float> left = TwoTones(1024, 192000.0), right = TwoTones(1024, 192000.0, 7);
    const float* channels[2] = {left.data(), right.data()};
    const ZeBlockPassCounts counts = ZeCountBlockPasses(
        [&]
        {
            for (int32_t block = 0; block < 200; ++block)
                for (int32_t n : {64, 1024})
                    analyzer.AnalyzeBlock(channels, nullptr, channels, n, 2);
        });
    EXPECT_EQ(counts.first, 0);
    EXPECT_EQ(counts.later, 0);
    // Index 3 is the second listed channel; frames there show that the listed channels took part
    // in the counted feed.
    EXPECT_GT(analyzer.GetFrameCount(3), 0);
}

// An averaging time shorter than two frames averages one: the display shows the newest frame only.
TEST(ZeSpectrumAnalyzerTest, AnAveragingTimeOfLessThanTwoFramesAveragesOne)
{
    for (const bool superResolution : {false, true})
    {
        SCOPED_TRACE(superResolution ? "five bands" : "one band");
        ZeSpectrumAnalyzer analyzer;
        analyzer.superResolution = superResolution;
        analyzer.fftOrder = 11;
        // A tenth of a millisecond is about 5 samples at 48 kHz, far less than one frame of 2048.
        // Rounded down the number of frames would be 0, and an average needs at least one.
        analyzer.averagingTime = 1e-4;
        Prepared(analyzer, 48000.0);
        // A long 1 kHz tone, then a long 5 kHz tone: the average keeps nothing of the first.
        std::vector<float> x(96000);
        // The tone changes after one second. The phase uses the running index, so the second tone
        // does not start at 0, which makes no difference once a frame lies wholly in it.
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = float(0.5 * std::sin(2 * kPi * (i < 48000 ? 1000.0 : 5000.0) * double(i) / 48000.0));
        FeedMono(analyzer, x);
        float s[ZeSpectrumAnalyzer::kPoints];
        ASSERT_TRUE(analyzer.GetDisplaySpectrum(0, s, 0));
        EXPECT_GT(Db(s[PointOf(5000.0)]), Db(s[PointOf(1000.0)]) + 40.0);
        // A second's average still holds the first tone.
        ZeSpectrumAnalyzer longer;
        longer.superResolution = superResolution;
        longer.fftOrder = 11;
        // An average longer than the two seconds of signal keeps both halves, so the two tones
        // must show at similar levels. It proves that the short time, and not the feed, removed
        // the first tone above.
        longer.averagingTime = 60.0;
        Prepared(longer, 48000.0);
        FeedMono(longer, x);
        ASSERT_TRUE(longer.GetDisplaySpectrum(0, s, 0));
        EXPECT_LT(std::fabs(Db(s[PointOf(5000.0)]) - Db(s[PointOf(1000.0)])), 20.0);
    }
}

// A shorter window from the time resolution reaches the listed channels with the main ones.
TEST(ZeSpectrumAnalyzerTest, TheTimeResolutionWindowsTheListedChannelsToo)
{
    ZeSpectrumAnalyzer analyzer;
    analyzer.superResolution = false;
    analyzer.fftOrder = 13;
    Prepared(analyzer, 48000.0);
    // Listed after the set-up and before the resolution is changed, so the change has to reach a
    // channel that the set-up did not know.
    const int32_t listed = analyzer.ListChannel(0x1);
    analyzer.SetTimeResolution(1.0);
    EXPECT_EQ(analyzer.GetWindowLength(), 960) << "20 ms at 48 kHz";
    FeedMono(analyzer, TwoTones(48000, 48000.0));
    float main[ZeSpectrumAnalyzer::kPoints];
    float other[ZeSpectrumAnalyzer::kPoints];
    ASSERT_TRUE(analyzer.GetDisplaySpectrum(0, main, 0));
    // Kind 0 is read from both channels, as it is the only one that the mask 0x1 names.
    ASSERT_TRUE(analyzer.GetDisplaySpectrum(listed, other, 0));
    // Listed after the set-up, the channel's frames start later than the main channel's: the
    // averages of a steady signal agree all the same.
    EXPECT_NEAR(Db(other[PointOf(1000.0)]), Db(main[PointOf(1000.0)]), 0.5);
    EXPECT_NEAR(Db(other[PointOf(5000.0)]), Db(main[PointOf(5000.0)]), 0.5);
}
