// Tests of "Harmonics" rendering against a direct double sum, the spectrum analysis, the harmonic
// generator, the spectrum tools and the band-limited ladder.
#include "core/numeric/ZeGlobalRandom.h"
#include "dsp/spectral/ZeFFT.h"
#include "synthesis/ZeSignalGenerator.h"
#include "synthesis/ZeSignalGenerator_Internal.h"
#include "synthesis/ZeSignalShapeTables.h"
#include "tests/support/ZeTestSupport.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{

constexpr int32_t N = ZeSignalGenerator::kLength;
constexpr double kSignalGeneratorHarmonicsTwoPi = 6.283185307179586;

// The additive synthesis of the first count harmonics in double, normalised to a peak of 1.
std::vector<double> DirectSum(const float* magnitudes, const float* phases, int32_t count)
{
    std::vector<double> out(N, 0.0);
    for (int32_t k = 0; k < count; ++k)
    {
        const double a = double(magnitudes[k]) * magnitudes[k];
        if (a == 0)
            continue;
        for (int32_t n = 0; n < N; ++n)
            out[n] += a * std::sin(kSignalGeneratorHarmonicsTwoPi * (k + 1) * n / N +
                                   kSignalGeneratorHarmonicsTwoPi * phases[k]);
    }
    double peak = 0;
    for (double v : out)
        peak = std::max(peak, std::fabs(v));
    for (double& v : out)
        v /= peak;
    return out;
}

void UseHarmonics(ZeSignalGenerator& g, int32_t count)
{
    g.Mode = ZeSignalGenerator::Harmonics;
    g.harmonicsCount = count;
    g.ApplySettings();
    g.Update();
}

// Magnitudes of harmonics 0 ... count - 1 of a table (DC at 0).
std::vector<double> Spectrum(const float* table, int32_t count)
{
    std::vector<float> work(table, table + N);
    ZeFFT fft;
    fft.SetSize(N);
    fft.ForwardInPlace(work.data());
    std::vector<double> m(count);
    m[0] = std::fabs(work[0]);
    for (int32_t k = 1; k < count; ++k)
        m[k] = std::hypot(work[2 * k], work[2 * k + 1]) / (N / 2);
    return m;
}

} // namespace

TEST(ZeSignalGeneratorHarmonicsTest, SimpleSpectraRenderAsTheirSines)
{
    ZeSignalGenerator g;
    UseHarmonics(g, 32);
    // The default spectrum: a sine of peak 1, starting at 0 and rising.
    EXPECT_NEAR(g.GetTable()[0], 0.0, 1e-6);
    EXPECT_NEAR(g.GetTable()[2048], 1.0, 1e-6);
    EXPECT_GT(g.GetTable()[1], 0.0f);
    // Phase a quarter: a cosine.
    g.editedSpectrum.phases[0] = 0.25f;
    UseHarmonics(g, 32);
    EXPECT_NEAR(g.GetTable()[0], 1.0, 1e-6);
    EXPECT_NEAR(g.GetTable()[4096], -1.0, 1e-6);
    // Magnitude 0.5 for harmonic 2 sounds at a quarter of harmonic 1.
    g.editedSpectrum.phases[0] = 0.0f;
    g.editedSpectrum.magnitudes[1] = 0.5f;
    UseHarmonics(g, 32);
    const std::vector<double> m = Spectrum(g.GetTable(), 4);
    EXPECT_NEAR(m[2] / m[1], 0.25, 1e-5);
    g.editedSpectrum.magnitudes[1] = 1.0f;
    UseHarmonics(g, 32);
    const std::vector<double> equal = Spectrum(g.GetTable(), 4);
    EXPECT_NEAR(equal[2] / equal[1], 1.0, 1e-5);
}

TEST(ZeSignalGeneratorHarmonicsTest, TwoHundredFiftySixHarmonicsMatchTheDirectSum)
{
    ZeSignalGenerator g;
    uint64_t seed = 7;
    for (int32_t k = 0; k < ZeHarmonicSpectrum::kCount; ++k)
    {
        seed = ZeGlobalRandom::Advance(seed);
        g.editedSpectrum.magnitudes[k] = static_cast<float>((seed >> 16) % 1000 / 1000.0 / (1 + k * 0.05));
        seed = ZeGlobalRandom::Advance(seed);
        g.editedSpectrum.phases[k] = static_cast<float>((seed >> 16) % 1000 / 1000.0);
    }
    UseHarmonics(g, 256);
    const std::vector<double> reference = DirectSum(g.editedSpectrum.magnitudes, g.editedSpectrum.phases, 256);
    double worst = 0;
    for (int32_t n = 0; n < N; ++n)
        worst = std::max(worst, std::fabs(g.GetTable()[n] - reference[n]));
    EXPECT_LT(worst, 2e-5);
    // Only the count harmonics sound.
    UseHarmonics(g, 3);
    const std::vector<double> three = DirectSum(g.editedSpectrum.magnitudes, g.editedSpectrum.phases, 3);
    for (int32_t n = 0; n < N; n += 13)
        ASSERT_NEAR(g.GetTable()[n], three[n], 2e-5) << n;
}

TEST(ZeSignalGeneratorHarmonicsTest, UnnormalisedQuietSpectraGainAtMost4096)
{
    ZeSignalGenerator g;
    g.Normalize = false;
    // One harmonic of magnitude 0.1 synthesises a peak of 0.01 / 4096: raised 4096 times.
    g.editedSpectrum.magnitudes[0] = 0.1f;
    UseHarmonics(g, 32);
    EXPECT_NEAR(g.GetTable()[2048], 0.01, 1e-6);
    // Magnitude 1 peaks at exactly 1 / 4096 before scaling: normalised to 1.
    g.editedSpectrum.magnitudes[0] = 1.0f;
    UseHarmonics(g, 32);
    EXPECT_NEAR(g.GetTable()[2048], 1.0, 1e-5);
}

TEST(ZeSignalGeneratorHarmonicsTest, AnalysisOfASineAndOfASaw)
{
    ZeSignalGenerator g;
    std::vector<float> sine(g.GetTable(), g.GetTable() + N);
    g.ConvertToHarmonics();
    EXPECT_EQ(g.Mode, ZeSignalGenerator::Harmonics);
    EXPECT_EQ(g.harmonicsCount, 256);
    EXPECT_NEAR(g.editedSpectrum.magnitudes[0], 1.0f, 1e-6);
    EXPECT_NEAR(g.editedSpectrum.phases[0], 0.0f, 1e-6);
    for (int32_t k = 1; k < 256; ++k)
    {
        // Rounding noise is lifted by the square root; at most 0.001 it carries no phase.
        ASSERT_NEAR(g.editedSpectrum.magnitudes[k], 0.0f, 2e-3) << k;
        if (g.editedSpectrum.magnitudes[k] <= 0.001f)
        {
            ASSERT_EQ(g.editedSpectrum.phases[k], 0.0f) << k;
        }
    }
    // The resynthesised table is the sine again.
    for (int32_t n = 0; n < N; n += 31)
        ASSERT_NEAR(g.GetTable()[n], sine[n], 1e-4);
}

TEST(ZeSignalGeneratorHarmonicsTest, HarmonicGeneratorPostProcessing)
{
    // A sample spectrum at sample ratio 1 is taken as it is (the generated part weighs 0).
    ZeSignalGenerator g;
    g.sampleAvailable = true;
    g.sampleMagnitudes[0] = 1.0f;
    ZeHarmonicSpectrum s;
    // Harmonize 0.5 on a lone fundamental: its octaves at halving levels.
    s.Harmonize = 0.5;
    g.GenerateHarmonics(s);
    ASSERT_GT(s.magnitudes[0], 0.0f);
    const double fundamental = s.magnitudes[0];
    EXPECT_NEAR(fundamental, 1.0, 1e-6); // normalised before post-processing
    double expected = 0.5;
    for (int32_t h = 2; h <= 256; h *= 2, expected *= 0.5)
        EXPECT_NEAR(s.magnitudes[h - 1], expected, 1e-6) << h;
    EXPECT_NEAR(s.magnitudes[2], 0.0, 1e-6);
    // Clean 0.1: 0.095 becomes 0.05, 0.085 becomes 0. Sample spectra feed the blend at ratio 0.
    ZeSignalGenerator c;
    c.sampleAvailable = true;
    std::fill(std::begin(c.sampleMagnitudes), std::end(c.sampleMagnitudes), 0.0f);
    c.sampleMagnitudes[0] = 1.0f;
    c.sampleMagnitudes[1] = 0.095f;
    c.sampleMagnitudes[2] = 0.085f;
    ZeHarmonicSpectrum t;
    t.SampleRatio = 1.0; // b = 0: only the sample spectrum
    t.Clean = 0.1;
    c.GenerateHarmonics(t);
    EXPECT_NEAR(t.magnitudes[1], 0.05, 1e-6);
    EXPECT_EQ(t.magnitudes[2], 0.0f);
    // The seed fully decides the generated spectrum.
    ZeHarmonicSpectrum a, b;
    g.sampleAvailable = false;
    g.seed = 12345;
    g.GenerateHarmonics(a);
    g.GenerateHarmonics(b);
    EXPECT_EQ(std::vector<float>(a.magnitudes, a.magnitudes + 256),
              std::vector<float>(b.magnitudes, b.magnitudes + 256));
    g.seed = 12346;
    g.GenerateHarmonics(b);
    EXPECT_NE(std::vector<float>(a.magnitudes, a.magnitudes + 256),
              std::vector<float>(b.magnitudes, b.magnitudes + 256));
}

TEST(ZeSignalGeneratorHarmonicsTest, RandomizerAndSpectrumTools)
{
    ZeSignalGenerator g;
    ZeGlobalRandom::SetState(99);
    const uint32_t seed = g.seed;
    g.RandomizeHarmonicGenerator(0.5);
    EXPECT_EQ(g.seed, seed);
    EXPECT_GE(g.editedSpectrum.Fullness, 0.0);
    EXPECT_LE(g.editedSpectrum.Fullness, 1.0);
    g.RandomizeHarmonicGenerator(1.0);
    EXPECT_NE(g.seed, seed);
    EXPECT_GE(g.editedSpectrum.Harmonicity, -1.0);
    EXPECT_LE(g.editedSpectrum.Harmonicity, 1.0);
    // "Normal" mode: removing the fundamental of a sine leaves silence as the custom sample.
    ZeSignalGenerator n;
    n.edited.value = ZeSignalShapeTables::kSawPosition;
    n.ApplySettings();
    n.Update();
    n.RemoveFundamental();
    EXPECT_TRUE(n.HasCustomSample());
    EXPECT_EQ(n.active.Depth, 1.0);
    const std::vector<double> m = Spectrum(n.GetTable(), 4);
    EXPECT_LT(m[1], 1e-4);
    EXPECT_GT(m[2], 0.1);
    // "Harmonics" mode edits the spectrum.
    ZeSignalGenerator h;
    UseHarmonics(h, 32);
    h.SetAllPhases(0.25);
    EXPECT_EQ(h.activeSpectrum.phases[7], 0.25f);
    h.AlignFundamentalPhase();
    EXPECT_EQ(h.activeSpectrum.phases[0], 0.0f);
    h.RemoveFundamental();
    EXPECT_EQ(h.activeSpectrum.magnitudes[0], 0.0f);
}

// A copy is the inverse transform of the kept spectrum values, scaled by the reciprocal of its peak.
TEST(ZeSignalGeneratorHarmonicsTest, ABandLimitedCopyIsScaledByTheReciprocalOfItsPeak)
{
    constexpr int32_t N = ZeSignalGenerator::kLength;
    ZeSignalGenerator g;
    g.bandLimited = true;
    g.edited.value = ZeSignalShapeTables::kSawPosition;
    g.ApplySettings();
    g.CreateBandLimitedTables();
    for (const int32_t index : {0, 9})
    {
        const ZeBandLimitedTable* copy = g.GetBandLimitedTable(index);
        std::vector<float> expected(N, 0.0f);
        std::copy_n(g.GetSourceSpectrum(), copy->GetKeptCount(), expected.begin());
        {
            ze::detail::GeneratorFFT fft;
            fft.Inverse(expected.data());
        }
        const float scale = 1.0f / ze::detail::PeakOf(expected.data(), N);
        int32_t differing = 0;
        for (int32_t i = 0; i < N; ++i)
            differing += copy->GetTable()[i] != expected[static_cast<size_t>(i)] * scale ? 1 : 0;
        EXPECT_EQ(differing, 0) << "copy " << index;
    }
}

TEST(ZeSignalGeneratorHarmonicsTest, BandLimitedLadder)
{
    ZeSignalGenerator g;
    g.bandLimited = true;
    g.edited.value = ZeSignalShapeTables::kSawPosition;
    g.ApplySettings();
    g.CreateBandLimitedTables();
    ASSERT_EQ(g.GetBandLimitedTableCount(), 22);
    const int32_t kept[22] = {5,  6,  7,   10,  12,  15,  20,  25,  31,  40,  50,
                              63, 80, 100, 126, 160, 201, 253, 320, 403, 507, 640};
    for (int32_t i = 0; i < 22; ++i)
        EXPECT_EQ(g.GetBandLimitedTable(i)->GetKeptCount(), 2 * kept[i] + 2) << i;
    EXPECT_GT(g.GetSignificantHarmonics(), 1000);

    struct Case
    {
        const char* name;
        double frequency, rate;
        bool allowHighest;
        int32_t expected;
    };
    const Case cases[] = {
        {"100 Hz at 48 kHz", 100, 48000, true, 16},
        {"100 Hz at 96 kHz", 100, 96000, true, 18},
        {"30 kHz", 30000, 48000, true, 0},
        {"below 1 Hz", 0.5, 48000, true, -1},
        {"20 Hz past the ladder", 20, 48000, true, 21},
        {"20 Hz, highest not allowed", 20, 48000, false, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(g.SelectBandLimitedTable(c.frequency, c.rate, c.allowHighest), c.expected);
    }
    // A spectrum of 32 harmonics at 50 Hz fits entirely: the full table unless the highest is allowed.
    ZeSignalGenerator h;
    h.bandLimited = true;
    h.CreateBandLimitedTables();
    UseHarmonics(h, 32);
    EXPECT_EQ(h.GetSignificantHarmonics(), 1);
    EXPECT_EQ(h.SelectBandLimitedTable(50, 48000, false), -1);
    EXPECT_GE(h.SelectBandLimitedTable(50, 48000, true), 0);
    // Not band-limited: always the full table.
    ZeSignalGenerator plain;
    EXPECT_EQ(plain.SelectBandLimitedTable(100, 48000, true), -1);

    // Copy 0 of a saw holds harmonics 1 to 5 only and peaks at 1.
    const ZeBandLimitedTable* first = g.GetBandLimitedTable(0);
    ASSERT_TRUE(first->IsReady());
    const std::vector<double> m = Spectrum(first->GetTable(), 12);
    for (int32_t k = 1; k <= 5; ++k)
        EXPECT_GT(m[k], 0.05) << k;
    for (int32_t k = 6; k < 12; ++k)
        EXPECT_LT(m[k], 1e-5) << k;
    EXPECT_NEAR(*std::max_element(first->GetTable(), first->GetTable() + N), 1.0f, 1e-6);
    EXPECT_EQ(first->GetTable()[-1], first->GetTable()[N - 1]);
    EXPECT_EQ(first->GetTable()[N], first->GetTable()[0]);
    // The selected copy keeps the harmonics below 20 kHz plus at most one ladder step (a third of an
    // octave): the level is rounded up, so the top harmonic lies within 20 kHz x 2^(1/3).
    for (const double frequency : {100.0, 110.0, 440.0, 1000.0, 3000.0})
    {
        const int32_t index = g.SelectBandLimitedTable(frequency, 48000, true);
        ASSERT_GE(index, 0);
        const std::vector<double> s = Spectrum(g.GetBandLimitedTable(index)->GetTable(), N / 2);
        for (int32_t k = 1; k < N / 2; ++k)
        {
            if (k * frequency > 20000.0 * 1.2599210498948732)
            {
                ASSERT_LT(s[k], 1e-5) << frequency << " Hz, harmonic " << k;
            }
        }
    }
    // An update marks every copy for rebuild; the rebuilt copy follows the new shape and polarity.
    ZeBandLimitedTable* third = g.GetBandLimitedTable(3);
    EXPECT_TRUE(third->IsReady());
    g.Invert = true;
    g.Update();
    EXPECT_FALSE(third->IsReady());
    EXPECT_FALSE(first->IsReady());
    const ZeBandLimitedTable* inverted = g.GetBandLimitedTable(21);
    // The saw falls from 1 at the start; inverted it rises from -1 like the table.
    EXPECT_LT(inverted->GetTable()[10], 0.0f);
    EXPECT_LT(g.GetTable()[10], 0.0f);
    EXPECT_EQ(g.GetBandLimitedTable(-1), nullptr);
}

TEST(ZeSignalGeneratorHarmonicsTest, ConcurrentReadersBuildACopyOnce)
{
    ZeSignalGenerator g;
    g.bandLimited = true;
    g.edited.value = ZeSignalShapeTables::kSawPosition;
    g.ApplySettings();
    g.CreateBandLimitedTables();
    std::vector<std::thread> readers;
    std::vector<const ZeBandLimitedTable*> got(8, nullptr);
    for (int32_t t = 0; t < 8; ++t)
        readers.emplace_back([&, t] { got[static_cast<size_t>(t)] = g.GetBandLimitedTable(10); });
    for (std::thread& t : readers)
        t.join();
    for (const ZeBandLimitedTable* table : got)
    {
        ASSERT_EQ(table, got[0]);
        ASSERT_TRUE(table->IsReady());
    }
    // The copy equals one built alone.
    ZeSignalGenerator alone;
    alone.bandLimited = true;
    alone.edited.value = ZeSignalShapeTables::kSawPosition;
    alone.ApplySettings();
    alone.CreateBandLimitedTables();
    const float* a = alone.GetBandLimitedTable(10)->GetTable();
    for (int32_t i = 0; i < N; i += 17)
        ASSERT_EQ(got[0]->GetTable()[i], a[i]) << i;
}

TEST(ZeSignalGeneratorHarmonicsTest, LadderSpectrumOfShapesKeepsItsBits)
{
    // Shapes rendered with the ladder built: the table, the source spectrum it feeds and the count
    // of significant harmonics are pinned bit for bit.
    struct Case
    {
        const char* name;
        double position;
        double smoothness;
        bool invert;
        int32_t harmonics; // 0: the shape itself
        int32_t significant;
        const char* table;
        const char* spectrum;
    };
    const Case cases[] = {
        {"saw", ZeSignalShapeTables::kSawPosition, 0.0, false, 0, 4096, "4f8f8f5f8dadccf8", "f436d2d6522d2b53"},
        {"smoothed rectangle", ZeSignalShapeTables::kRectanglePosition, 0.02, false, 0, 2514, "4c026dc22ea103ad",
         "333070d13fcd1826"},
        {"inverted triangle", ZeSignalShapeTables::kTrianglePosition, 0.0, true, 0, 1028, "d632f33cf54027e5",
         "6e69f0ae6e0d057c"},
        {"inverted harmonics", ZeSignalShapeTables::kSawPosition, 0.0, true, 24, 1, "d0c4b18512b5dd69",
         "dfd9ffa746527aa6"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeSignalGenerator g;
        g.bandLimited = true;
        g.CreateBandLimitedTables();
        g.edited.value = c.position;
        g.edited.Smoothness = c.smoothness;
        g.Invert = c.invert;
        if (c.harmonics > 0)
        {
            g.Mode = ZeSignalGenerator::Harmonics;
            g.harmonicsCount = c.harmonics;
        }
        g.ApplySettings();
        g.Update();
        EXPECT_EQ(g.GetSignificantHarmonics(), c.significant);
        EXPECT_EQ(ZeTestFloatDigest(g.GetTable(), N), c.table);
        EXPECT_EQ(ZeTestFloatDigest(g.GetSourceSpectrum(), N), c.spectrum);
    }
}
