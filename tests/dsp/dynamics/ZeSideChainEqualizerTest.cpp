// Tests of the side-chain equalizer's band limits and of a band's sections with its harmonics,
// folding, the dynamic gain and the prefiltering forms.
#include "dsp/dynamics/ZeSideChainEqualizer.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// Holds an equalizer with one band and the sections that AddBandSections builds for it. Options
// set on eq after construction take effect in the sections only at the next call of Frequencies,
// which must come before a test reads them.
struct SectionsOf
{
    ZeSideChainEqualizer eq;
    std::vector<std::unique_ptr<ZeSideChainSection>> sections;
    int32_t counter = 0;

    explicit SectionsOf(const ZeSideChainEqualizerBand& band, double rate = 48000.0)
    {
        eq.bands.push_back(band);
        eq.Prepare(2, rate);
    }
    /// The sections in a prefiltering mode.
    void Prefiltered()
    {
        eq.prefilterA = true;
        eq.prefilterMode = 0;
        Frequencies();
    }
    std::vector<double> Frequencies()
    {
        counter = 0;
        eq.AddBandSections(0, sections, counter, 1.0);
        std::vector<double> f;
        for (int32_t i = 0; i < counter; ++i)
            f.push_back(sections[static_cast<size_t>(i)]->section.frequency);
        return f;
    }
};

ZeSideChainEqualizerBand PeakWithHarmonics(int32_t harmonics)
{
    ZeSideChainEqualizerBand band;
    band.type = ZeBiquad::Peak;
    // Band frequencies are base-10 logarithms, so 3.0 is 1000 Hz.
    band.frequency = 3.0;
    band.gain = 6.0;
    band.harmonics = harmonics;
    for (bool& on : band.harmonicEnabled)
        on = true;
    return band;
}

void ExpectFrequencies(const std::vector<double>& got, const std::vector<double>& want)
{
    // A failed ASSERT leaves this helper at once, which keeps got[i] from being read past its end.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-6) << i;
}
} // namespace

TEST(ZeSideChainEqualizerTest, BandLimitsSwitchOnInsideTheirRange)
{
    struct Case
    {
        double highPass, lowPass, rate;
        bool highActive, lowActive;
    } cases[] = {
        {20.0, 20000.0, 44100.0, false, false},    // the ends filter nothing
        {25.0, 15000.0, 44100.0, true, true},      // inside
        {21.0001, 19998.999, 44100.0, true, true}, // the first active values
        {20.99, 19999.5, 44100.0, false, false},   // just outside
        {25.0, 15000.0, 24000.0, true, false},     // the low-pass above 0.499 x rate
        {12000.0, 20000.0, 24000.0, false, false},
    };
    // The high-pass starts between 20.99 and 21.0001 Hz and the low-pass ends between 19998.999
    // and 19999.5 Hz. At a rate of 24000 the bound is 0.499 x 24000 = 11976 Hz, which rules out
    // the low-pass at 15000 Hz and the high-pass at 12000 Hz.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.highPass << " " << c.lowPass << " " << c.rate);
        ZeSideChainEqualizer eq;
        eq.Prepare(1, c.rate);
        eq.highPassFrequency = std::log10(c.highPass);
        eq.lowPassFrequency = std::log10(c.lowPass);
        eq.UpdateFilters();
        EXPECT_EQ(eq.highPassActive, c.highActive);
        EXPECT_EQ(eq.lowPassActive, c.lowActive);
        EXPECT_TRUE(eq.updatePending);
    }
}

TEST(ZeSideChainEqualizerTest, AHighPassMovedBackToItsEndSwitchesOff)
{
    ZeSideChainEqualizer eq;
    eq.Prepare(1, 44100.0);
    eq.highPassFrequency = std::log10(100.0);
    eq.UpdateFilters();
    ASSERT_TRUE(eq.highPassActive);
    eq.highPassFrequency = std::log10(20.0);
    eq.UpdateFilters();
    EXPECT_FALSE(eq.highPassActive) << "no filtering left over at the old frequency";
    // A prefiltering mode switches both limits off.
    eq.highPassFrequency = std::log10(100.0);
    eq.lowPassFrequency = std::log10(1000.0);
    eq.prefilterA = true;
    eq.prefilterMode = 0;
    eq.UpdateFilters();
    // Both frequencies lie inside their ranges, so it is the prefiltering mode that switches the
    // limits off.
    EXPECT_FALSE(eq.highPassActive);
    EXPECT_FALSE(eq.lowPassActive);
}

TEST(ZeSideChainEqualizerTest, HighPassSlopes)
{
    ZeBiquadCascade filter;
    EXPECT_FALSE(ZeSideChainEqualizer::SetupHighPass(filter, 100.0, 48000.0, 0));
    ASSERT_TRUE(ZeSideChainEqualizer::SetupHighPass(filter, 100.0, 48000.0, 1));
    EXPECT_EQ(filter.count, 1);
    EXPECT_EQ(filter.sections[0].type, ZeBiquad::HighPass6);
    ASSERT_TRUE(ZeSideChainEqualizer::SetupHighPass(filter, 100.0, 48000.0, 3));
    EXPECT_EQ(filter.count, 2);
    EXPECT_EQ(filter.sections[1].type, ZeBiquad::HighPass);
    // The product is the gain of the whole cascade. At a tenth of the corner a fourth-order cut
    // passes about 1e-4 and meets the bound, while a third-order one would pass about 1e-3 and
    // fail.
    EXPECT_LT(filter.sections[0].GetMagnitude(10.0) * filter.sections[1].GetMagnitude(10.0), 2e-4)
        << "a steep cut far below the corner";
}

TEST(ZeSideChainEqualizerTest, HarmonicsByOctavesAndBySeries)
{
    {
        SectionsOf s(PeakWithHarmonics(3));
        ExpectFrequencies(s.Frequencies(), {1000, 2000, 4000, 8000});
    }
    {
        ZeSideChainEqualizerBand band = PeakWithHarmonics(3);
        band.harmonicSeries = true;
        SectionsOf s(band);
        ExpectFrequencies(s.Frequencies(), {1000, 2000, 3000, 4000});
        const double q0 = 20.0 - 19.95 * std::pow(0.5, 0.25);
        const double q1 = q0 + (20.0 - q0) * 0.1;
        // The three values are about 3.22, 4.90 and 6.41: each harmonic closes a tenth of the gap
        // to 20, so the bands get narrower without reaching it.
        EXPECT_NEAR(s.sections[0]->section.q, q0, 1e-12);
        EXPECT_NEAR(s.sections[1]->section.q, q1, 1e-12);
        EXPECT_NEAR(s.sections[2]->section.q, q1 + (20.0 - q1) * 0.1, 1e-12);
    }
    {
        // Harmonics stop below the Nyquist frequency, when the gain falls under 0.001, and a
        // disabled harmonic adds no section.
        SectionsOf nyquist(PeakWithHarmonics(16), 20000.0);
        // The Nyquist frequency is 10000 Hz, so the next octave, 16000 Hz, ends the list long
        // before 16 harmonics.
        ExpectFrequencies(nyquist.Frequencies(), {1000, 2000, 4000, 8000});
        ZeSideChainEqualizerBand quiet = PeakWithHarmonics(3);
        quiet.gain = 0.01;
        // The first harmonic would get 0.01 x 0.05 = 0.0005, under the limit, so the fundamental
        // stays alone.
        quiet.harmonicGain = 0.05;
        SectionsOf fading(quiet);
        ExpectFrequencies(fading.Frequencies(), {1000});
        ZeSideChainEqualizerBand gap = PeakWithHarmonics(3);
        // Index 0 stands for the fundamental, so index 2 is 4000 Hz. A gap doesn't end the series:
        // 8000 Hz keeps its place.
        gap.harmonicEnabled[2] = false;
        SectionsOf skipping(gap);
        ExpectFrequencies(skipping.Frequencies(), {1000, 2000, 8000});
    }
}

TEST(ZeSideChainEqualizerTest, FoldedHarmonicsAndCascades)
{
    ZeSideChainEqualizerBand band = PeakWithHarmonics(1);
    band.frequency = std::log10(12000.0);
    // At this rate the harmonic at 24000 Hz is below the Nyquist frequency, so it isn't dropped
    // before it can be folded.
    SectionsOf s(band, 96000.0);
    s.eq.foldHarmonics = true;
    s.eq.foldMode = 1;
    const std::vector<double> f = s.Frequencies();
    ASSERT_EQ(f.size(), 2u);
    // 2^14 = 16384 Hz maps to 2^5 = 32 Hz, nine octaves down, and 24000 / 512 = 46.875.
    EXPECT_NEAR(f[1], std::pow(2.0, std::log2(24000.0) - 14 + 5), 1e-9) << "24000 Hz folds to about 46.9 Hz";
    EXPECT_NEAR(f[1], 46.875, 1e-9);

    ZeSideChainEqualizerBand low;
    low.type = ZeBiquad::LowPass;
    low.order = 2;
    SectionsOf cascade(low);
    // An order of 2 gives three sections, so the order counts the sections beyond the first.
    ExpectFrequencies(cascade.Frequencies(), {1000, 1000, 1000});
    EXPECT_EQ(cascade.sections[2]->ownerBand, 0);
}

TEST(ZeSideChainEqualizerTest, DynamicGainAndFrequencyLimits)
{
    EXPECT_DOUBLE_EQ(ZeSideChainEqualizer::DynamicGain(6.0, 0.0), 6.0);
    // Both bends used below vanish at full scale, y = 1: 3 - 6 + 4 - 1 = 0 and 1 - 1 = 0. Gains of
    // 24 and -24 therefore stay put for these values of t.
    for (double a : {-1.0, -0.3, 0.5, 1.0})
    {
        EXPECT_NEAR(ZeSideChainEqualizer::DynamicGain(24.0, a), 24.0, 1e-12) << a;
        EXPECT_NEAR(ZeSideChainEqualizer::DynamicGain(-24.0, a), -24.0, 1e-12) << a;
    }
    // y = 0.25; t = 0.5 bends by 3y - 6y^2 + 4y^3 - y^4, t = -0.5 by y - y^4.
    const double y = 0.25;
    // y is 6 / 24. The first result is -24 x (0.25 + 0.5 x 0.4336), about -11.2, so a negative t
    // deepens the cut; the second is about -3.05, closer to 0.
    EXPECT_NEAR(ZeSideChainEqualizer::DynamicGain(-6.0, -0.5),
                -24.0 * (y + 0.5 * (3 * y - 6 * y * y + 4 * y * y * y - y * y * y * y)), 1e-12);
    EXPECT_NEAR(ZeSideChainEqualizer::DynamicGain(-6.0, 0.5), -24.0 * (y - 0.5 * (y - y * y * y * y)), 1e-12);
    ZeSideChainEqualizerBand band;
    band.frequency = 5.0;
    SectionsOf high(band, 44100.0);
    // 10^5 Hz is held 1 Hz below the Nyquist frequency of 22050, and 10^0.5, about 3.2 Hz, is
    // raised to 20 further down.
    ExpectFrequencies(high.Frequencies(), {22049.0});
    band.frequency = 0.5;
    SectionsOf low(band, 44100.0);
    ExpectFrequencies(low.Frequencies(), {20.0});
}

TEST(ZeSideChainEqualizerTest, PrefilteringTurnsABandIntoWhatItAdds)
{
    ZeSideChainEqualizerBand peak;
    peak.gain = 6.0;
    SectionsOf s(peak);
    s.Prefiltered();
    ASSERT_EQ(s.counter, 1);
    const ZeBiquad& h = s.sections[0]->section;
    // H - 1 is near 0 far from the peak and near the boosted gain minus 1 at it.
    EXPECT_LT(h.GetMagnitude(50.0), 0.05);
    const double g = std::abs(20.0 * std::log10(std::pow(10.0, 6.0 / 20.0) + 1.0));
    // 6 dB is a factor of 1.995. Adding 1 gives 2.995, about 9.53 dB, so that 1.995 is left at the
    // peak once 1 is taken off.
    EXPECT_NEAR(h.GetMagnitude(1000.0), std::pow(10.0, g / 20.0) - 1.0, 1e-6);

    ZeSideChainEqualizerBand low;
    low.type = ZeBiquad::LowPass;
    low.order = 1;
    SectionsOf m(low);
    m.Prefiltered();
    ASSERT_EQ(m.counter, 2);
    // A low-pass minus the unfiltered signal leaves what lies above the corner, with its sign
    // turned, hence the high-pass.
    EXPECT_EQ(m.sections[0]->section.type, ZeBiquad::HighPass) << "a low-pass band becomes a high-pass";
}
