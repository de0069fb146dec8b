// The stereo band weights: their values, their ramps, the linear-phase conversion of the analog
// crossover, and the multiplying linear-phase crossover filters.
#include "dsp/spectral/ZeFFTFilter.h"
#include "hosting/multiband/ZeAudioPluginMB.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

TEST(ZeStereoBandSplitTest, WeightsTable)
{
    // positions holds the n - 1 splits between n bands, so a single band takes an empty list.
    // first and second hold one expected weight per band.
    struct Case
    {
        const char* name;
        int32_t n;
        std::vector<double> positions;
        bool midSide;
        std::vector<double> first;
        std::vector<double> second;
    };
    const Case cases[] = {
        {"two bands at the middle", 2, {0.5}, false, {2.0 / 3, 1.0 / 3}, {1.0 / 3, 2.0 / 3}},
        {"mid/side halves them", 2, {0.5}, true, {1.0 / 3, 1.0 / 6}, {1.0 / 6, 1.0 / 3}},
        {"one band", 1, {}, false, {1.0}, {1.0}},
        {"one band mid/side", 1, {}, true, {0.5}, {0.5}},
        {"all positions 0", 3, {0.0, 0.0}, false, {1.0 / 3, 1.0 / 3, 1.0 / 3}, {0.0, 0.0, 1.0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeStereoBandSplit split;
        // The object is new for each case, and the first weights apply at once: there are no
        // former ones to ramp from, so IsRamping stays false for every band.
        split.SetPositions(c.n, c.positions.data(), c.midSide);
        for (int32_t b = 0; b < c.n; ++b)
        {
            EXPECT_NEAR(split.GetFirstWeight(b), c.first[static_cast<size_t>(b)], 1e-12) << b;
            EXPECT_NEAR(split.GetSecondWeight(b), c.second[static_cast<size_t>(b)], 1e-12) << b;
            EXPECT_FALSE(split.IsRamping(b));
        }
    }
}

TEST(ZeStereoBandSplitTest, SameBandCountRampsFromTheFormerWeights)
{
    ZeStereoBandSplit split;
    const double a[1] = {0.5};
    const double b[1] = {0.0};
    split.SetPositions(2, a, false);
    // The band count is still 2, so this call keeps the weights of the first call as the start of
    // a ramp to the new ones.
    split.SetPositions(2, b, false);
    EXPECT_TRUE(split.IsRamping(0));
    EXPECT_NEAR(split.GetPreviousFirstWeight(0), 2.0 / 3, 1e-12);
    // Over the block band 0's left weight goes from 2/3 to 1/2.
    std::vector<float> l(4, 1.0f), r(4, 1.0f);
    // Input and output are the same buffers, so the weights are applied in place. As all samples
    // are 1, l afterwards holds the weight used at each frame.
    split.Process(0, l.data(), r.data(), l.data(), r.data(), 4);
    EXPECT_NEAR(l[0], 2.0f / 3.0f, 1e-6f);
    // The ramp moves by a quarter of the difference per frame. The difference is -1/6, so frame 3
    // has 2/3 - 3/24, about 0.5417; the target 1/2 is due at the frame after the block.
    EXPECT_NEAR(l[3], 2.0f / 3.0f + 3.0f * (0.5f - 2.0f / 3.0f) / 4.0f, 1e-6f);
    EXPECT_FALSE(split.IsRamping(0));
    // Another band count only resizes.
    const double c[2] = {0.2, 0.8};
    split.SetPositions(3, c, false);
    EXPECT_FALSE(split.IsRamping(0));
    // Going from 2 to 3 bands leaves no former weight to ramp from, so the new band 2 reports 0 as
    // its previous weight.
    EXPECT_EQ(split.GetPreviousFirstWeight(2), 0.0);
}

TEST(ZeStereoBandSplitTest, LinearPhaseBandsOfTheAnalogDesign)
{
    ZeCrossoverFilter design;
    const double frequencies[1] = {1000.0};
    design.Setup(2, frequencies, 48000.0, 3);
    ZeFFTFilterList filters;
    // The length 1000 comes back as 1024 taps, the next power of two, with an FFT twice as long. A
    // block of 1024 samples convolved with 1024 taps gives 2047 values, which fit into 2048
    // without wrapping round.
    ZeAudioPluginMB::BuildLinearPhaseBands(filters, 2, design, 1000);
    ASSERT_EQ(filters.Count(), 2);
    EXPECT_EQ(filters[0].Kernel().size(), 1024u);
    EXPECT_EQ(filters[0].GetFFTLength(), 2048);
    // Symmetric around the centre, and the two bands add up to an impulse there.
    for (int32_t k = 0; k < 1024; ++k)
    {
        const float sum = filters[0].Kernel()[static_cast<size_t>(k)] + filters[1].Kernel()[static_cast<size_t>(k)];
        EXPECT_NEAR(sum, k == 512 ? 1.0f : 0.0f, 1e-5f) << k;
    }
    // The pairs 512 + k and 512 - k cover the indexes 1 to 1023. Index 0 has no partner, because
    // 1024 lies past the end of the kernel.
    for (int32_t k = 1; k < 512; ++k)
        EXPECT_NEAR(filters[0].Kernel()[static_cast<size_t>(512 + k)],
                    filters[0].Kernel()[static_cast<size_t>(512 - k)], 1e-6f);
    // One band leaves the filters as they are.
    ZeFFTFilterList single;
    ZeAudioPluginMB::BuildLinearPhaseBands(single, 1, design, 1000);
    EXPECT_EQ(single.Count(), 0);
    EXPECT_EQ(single.bandCount, 1);
}

namespace
{
/// The impulse response of each band of the bank over a block, and their sum.
std::vector<std::vector<float>> BandImpulses(const ZeFFTFilterList& bank, int32_t frames, std::vector<float>& sum)
{
    std::vector<float> impulse(static_cast<size_t>(frames), 0.0f);
    impulse[0] = 1.0f;
    // assign replaces whatever the caller's vector held, so a reused sum does not add up over
    // several banks.
    sum.assign(static_cast<size_t>(frames), 0.0f);
    std::vector<std::vector<float>> bands;
    for (int32_t b = 0; b < bank.Count(); ++b)
    {
        // Each band filters with its own state, so no samples left from one band reach the next
        // one's output.
        ZeFFTFilterState state;
        bank[b].PrepareState(state, frames);
        std::vector<float> out(static_cast<size_t>(frames), 0.0f);
        bank[b].Process(state, impulse.data(), out.data(), frames);
        for (int32_t i = 0; i < frames; ++i)
            sum[static_cast<size_t>(i)] += out[static_cast<size_t>(i)];
        // The move empties out, so it has to follow the summing loop.
        bands.push_back(std::move(out));
    }
    return bands;
}
} // namespace

TEST(ZeStereoBandSplitTest, CrossoverFiltersAddUpToADelayedImpulse)
{
    struct Case
    {
        const char* name;
        std::vector<double> splits;
        bool perBand;
        float tolerance; ///< largest difference of the bands' sum from a delayed impulse
    } cases[] = {
        {"two bands are exact", {1000.0}, false, 1e-5f},
        {"three bands", {300.0, 3000.0}, false, 2e-3f},
        {"four bands, taps limited per band", {200.0, 1000.0, 5000.0}, true, 2e-2f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One split separates two bands, so three splits make four bands.
        const auto n = static_cast<int32_t>(c.splits.size()) + 1;
        ZeFFTFilterList bank;
        ZeAudioPluginMB::BuildCrossoverFilters(bank, n, c.splits.data(), 44100.0, 1024, c.perBand);
        ASSERT_EQ(bank.Count(), n);
        EXPECT_EQ(bank.bandCount, n);
        // The bands can only add up to one impulse if they are delayed alike; a band that came
        // later would spread the sum over two places.
        for (int32_t b = 1; b < n; ++b)
            EXPECT_EQ(bank[b].GetLatency(), bank[0].GetLatency()) << "every band equally late, band " << b;
        std::vector<float> sum;
        BandImpulses(bank, 8192, sum);
        size_t peak = 0;
        // The delay is found by looking for the largest magnitude rather than taken from
        // GetLatency. An inverted peak would be found too, but then differ from 1 by about 2
        // below.
        for (size_t i = 0; i < sum.size(); ++i)
            if (std::fabs(sum[i]) > std::fabs(sum[peak]))
                peak = i;
        float worst = 0.0f;
        for (size_t i = 0; i < sum.size(); ++i)
            worst = std::max(worst, std::fabs(sum[i] - (i == peak ? 1.0f : 0.0f)));
        EXPECT_LT(worst, c.tolerance);
    }

    // Fewer than two bands only note the count.
    ZeFFTFilterList single;
    const double split = 1000.0;
    ZeAudioPluginMB::BuildCrossoverFilters(single, 1, &split, 44100.0, 1024, false);
    EXPECT_EQ(single.bandCount, 1);
    EXPECT_EQ(single.Count(), 0);
}

TEST(ZeStereoBandSplitTest, EachCrossoverBandPassesItsOwnRange)
{
    const double splits[] = {500.0, 4000.0};
    ZeFFTFilterList bank;
    ZeAudioPluginMB::BuildCrossoverFilters(bank, 3, splits, 44100.0, 1024, false);
    std::vector<float> sum;
    const auto bands = BandImpulses(bank, 4096, sum);
    // Each band's gain at a frequency well inside one band: about 1 there, about 0 elsewhere.
    const double probes[] = {100.0, 1500.0, 12000.0};
    for (int32_t p = 0; p < 3; ++p)
        for (int32_t b = 0; b < 3; ++b)
        {
            // This is the Fourier sum of the impulse response at one frequency. The filter's delay
            // turns the phase alone, so hypot yields the gain without knowing the latency.
            double re = 0.0, im = 0.0;
            // w is the phase step per sample: 100 Hz at 44100 Hz gives about 0.01425 radians.
            const double w = 2.0 * 3.14159265358979323846 * probes[p] / 44100.0;
            for (size_t i = 0; i < bands[static_cast<size_t>(b)].size(); ++i)
            {
                re += bands[static_cast<size_t>(b)][i] * std::cos(w * static_cast<double>(i));
                im -= bands[static_cast<size_t>(b)][i] * std::sin(w * static_cast<double>(i));
            }
            EXPECT_NEAR(std::hypot(re, im), p == b ? 1.0 : 0.0, 0.01) << "band " << b << " at " << probes[p] << " Hz";
        }
}
