// Tests of ZeCrossoverFilter: band paths against single sections, bands that add up to the input or
// to an all-pass, magnitude responses against the sections' analytic responses, streaming across
// blocks, and the two-chain network.
#include "dsp/filters/ZeCrossoverFilter.h"

#include "dsp/filters/ZeCrossoverFilterBank.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{

// Runs noise and impulses through the band filter and compares the output with three references:
// its own sections run by hand, their analytic responses, and the other processing forms. A test
// calls Setup first and then processes bands with a state that the caller owns. The streaming form
// takes the bands in rising order on one shared state, block after block, while the from-input
// form computes a single band from a fresh state. The impulse tests turn such a band into a
// spectrum with Dft and add bands as complex numbers, so that their phases count.
constexpr double kCrossoverFilterPi = 3.14159265358979323846;
constexpr double kCrossoverFilterRate = 48000;

std::vector<double> CrossoverFilterNoise(int32_t n, uint32_t seed)
{
    // The generator is seeded by the caller, so a failing run can be repeated with the same
    // samples.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(-1, 1);
    std::vector<double> v(static_cast<size_t>(n));
    for (double& x : v)
        x = value(random);
    return v;
}

// The response of an impulse response at a frequency, summed directly.
std::complex<double> Dft(const std::vector<double>& h, double frequency)
{
    std::complex<double> sum = 0;
    const double w = 2 * kCrossoverFilterPi * frequency / kCrossoverFilterRate;
    // The sum ends with h, so the response must have died away by then; callers take 8192 or 16384
    // samples.
    for (size_t i = 0; i < h.size(); ++i)
        sum += h[i] * std::polar(1.0, -w * static_cast<double>(i));
    return sum;
}

std::complex<double> SetResponse(const ZeCrossoverSectionSet& set, double frequency)
{
    // Sections in series multiply, and a set without sections keeps the neutral value 1.
    std::complex<double> r = 1;
    for (int32_t i = 0; i < set.sectionCount; ++i)
    {
        double re, im;
        set.sections[i].GetResponse(2 * kCrossoverFilterPi * frequency / kCrossoverFilterRate, re, im);
        r *= std::complex<double>(re, im);
    }
    return r;
}

std::vector<double> Impulse(ZeCrossoverFilter& filter, int32_t band, int32_t n)
{
    std::vector<double> h(static_cast<size_t>(n), 0.0);
    h[0] = 1;
    // The state starts fresh, so h is the band's response from rest; input and output are the same
    // buffer.
    ZeCrossoverState state;
    filter.ProcessBandFromInputDouble(state, band, h.data(), h.data(), n);
    return h;
}

} // namespace

TEST(ZeCrossoverFilterTest, TwoBandsOfOrderTwoAreTheLowPassAndTheNegatedHighPass)
{
    ZeCrossoverFilter filter;
    const double f = 1000;
    filter.Setup(2, &f, kCrossoverFilterRate, 2);
    const std::vector<double> in = CrossoverFilterNoise(500, 1);
    std::vector<double> low(500), high(500), expected(500);
    ZeCrossoverState state;
    filter.ProcessBandDouble(state, 0, in.data(), low.data(), 500);
    filter.ProcessBandDouble(state, 1, in.data(), high.data(), 500);

    double s[4] = {};
    filter.lowPassSets[0].sections[0].ProcessDouble(s, in.data(), expected.data(), 500);
    for (int32_t i = 0; i < 500; ++i)
        ASSERT_NEAR(low[i], expected[i], 1e-12) << i;
    // With s normalised to the crossover, the low pass is 1 / (1 + s)^2 and the high pass s^2 / (1
    // + s)^2. They are in opposite phase, so adding them would cancel at 1000 Hz; the negation
    // turns the sum into the all-pass (1 - s) / (1 + s).
    double t[4] = {};
    filter.highPassSets[0].sections[0].ProcessDouble(t, in.data(), expected.data(), 500);
    for (int32_t i = 0; i < 500; ++i)
        ASSERT_NEAR(high[i], -expected[i], 1e-12) << i;
    // Their sum is an all-pass: the magnitude is 1 everywhere.
    std::vector<double> hl = Impulse(filter, 0, 8192), hh = Impulse(filter, 1, 8192);
    for (double freq : {50.0, 999.0, 1000.0, 5000.0, 20000.0})
        EXPECT_NEAR(std::abs(Dft(hl, freq) + Dft(hh, freq)), 1.0, 1e-9) << freq;
}

TEST(ZeCrossoverFilterTest, OrderOneBandsAddUpToTheInputAcrossBlocks)
{
    ZeCrossoverFilter filter;
    const double f[3] = {200, 2000, 8000};
    filter.Setup(4, f, kCrossoverFilterRate, 1);
    ZeCrossoverState state;
    std::vector<float> band(300), sum(300);
    for (int32_t block = 0; block < 5; ++block)
    {
        // Seeds 10 to 14 give each block its own noise, so output left over from an earlier block
        // could not match. The tolerance of 2e-6 below covers float rounding over four bands.
        const std::vector<double> noise = CrossoverFilterNoise(300, 10 + block);
        std::vector<float> in(noise.begin(), noise.end());
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (int32_t b = 0; b < 4; ++b)
        {
            filter.ProcessBand(state, b, in.data(), band.data(), 300);
            for (int32_t i = 0; i < 300; ++i)
                sum[i] += band[i];
        }
        for (int32_t i = 0; i < 300; ++i)
            ASSERT_NEAR(sum[i], in[i], 2e-6) << block << " " << i;
    }
}

TEST(ZeCrossoverFilterTest, LastBandOfFirstOrdersIsTheRemainder)
{
    for (int32_t order : {0, 1})
    {
        ZeCrossoverFilter filter;
        const double f[2] = {300, 3000};
        filter.Setup(3, f, kCrossoverFilterRate, order);
        const std::vector<double> in = CrossoverFilterNoise(256, 3);
        std::vector<double> out(256), expected(256);
        ZeCrossoverState state;
        // The bands share one state and run in rising order; out is overwritten each time and ends
        // up holding band 2, the only one compared.
        for (int32_t b = 0; b < 3; ++b)
            filter.ProcessBandDouble(state, b, in.data(), out.data(), 256);
        double s0[4] = {}, s1[4] = {};
        filter.highPassSets[0].sections[0].ProcessDouble(s0, in.data(), expected.data(), 256);
        // The second high pass works in place on the output of the first, so expected is both high
        // passes in series.
        filter.highPassSets[1].sections[0].ProcessDouble(s1, expected.data(), expected.data(), 256);
        for (int32_t i = 0; i < 256; ++i)
            ASSERT_NEAR(out[i], expected[i], 1e-12) << order << " " << i;
        // Exact equality: the last band's output is the remainder kept in the state, with no
        // further arithmetic on it.
        EXPECT_EQ(out.data()[0], state.remainderDouble.Items()[0]);
    }
}

TEST(ZeCrossoverFilterTest, BandMagnitudesMatchTheAnalyticResponses)
{
    // Order 2 (second-order sections with odd bands negated), Linkwitz-Riley bands of order 3 (one
    // Butterworth section twice) and 4 (two sections twice).
    for (int32_t order : {2, 3, 4})
    {
        ZeCrossoverFilter filter;
        const double f[3] = {250, 2500, 9000};
        filter.Setup(4, f, kCrossoverFilterRate, order);
        std::vector<std::vector<double>> h;
        for (int32_t b = 0; b < 4; ++b)
            h.push_back(Impulse(filter, b, 16384));
        for (double freq : {40.0, 250.0, 1000.0, 2500.0, 6000.0, 9000.0, 15000.0})
        {
            SCOPED_TRACE(testing::Message() << order << " at " << freq);
            std::complex<double> total = 0;
            for (int32_t b = 0; b < 4; ++b)
            {
                // The highest crossover splits first, so band b passes the low passes from its own
                // crossover upwards and the high pass just below it. The all-passes make up for
                // the phase of lower crossovers it never went through. Band 2 of 4 is allPass[0] *
                // highPass[1] * lowPass[2]; bands 0 and 1 need no all-pass.
                std::complex<double> expected = 1;
                for (int32_t k = 0; k <= b - 2; ++k)
                    expected *= SetResponse(filter.allPassSets[k], freq);
                // From order 3 on, each low or high pass set is run twice, so its response is
                // squared: 0.7071 at the crossover becomes 0.5.
                const int32_t copies = order >= 3 ? 2 : 1;
                if (b >= 1)
                    expected *= std::pow(SetResponse(filter.highPassSets[b - 1], freq), copies);
                // Index 2 is the last of the three crossovers, so band 3 gets no low pass.
                for (int32_t k = b; k <= 2; ++k)
                    expected *= std::pow(SetResponse(filter.lowPassSets[k], freq), copies);
                const std::complex<double> measured = Dft(h[b], freq);
                // Only magnitudes are compared, because expected leaves out the sign that order 2
                // gives the odd bands. The total below uses the measured values, where that sign
                // matters.
                EXPECT_NEAR(std::abs(measured), std::abs(expected), 1e-9);
                total += measured;
            }
            // The bands add up to an all-pass of the input; with order 2 the first-order all-pass
            // sections only approximate the phase of the band pairs below them (within 0.0002 dB).
            EXPECT_NEAR(std::abs(total), 1.0, order == 2 ? 3e-5 : 1e-9);
        }
        // At the crossover point both neighbours are 6 dB down.
        EXPECT_NEAR(std::abs(Dft(h[0], 250)), 0.5, 0.02);
        // The tolerance leaves room for the higher crossovers: at order 2 the low pass at 2500 Hz
        // already scales 250 Hz by about 1 / (1 + 0.1^2) = 0.99, giving about 0.495.
        EXPECT_NEAR(std::abs(Dft(h[1], 250)), 0.5, 0.02);
    }
}

TEST(ZeCrossoverFilterTest, StreamingEqualsFromInputAndMagnitudeDropsTheAllPasses)
{
    for (int32_t order : {0, 1, 2, 3, 5})
    {
        ZeCrossoverFilter filter;
        const double f[4] = {100, 700, 3000, 12000};
        filter.Setup(5, f, kCrossoverFilterRate, order);
        const std::vector<double> in = CrossoverFilterNoise(1000, 7);
        // One state serves all five bands over blocks of 1, 3, 9, 27, 81, 243 and 636 samples. The
        // size is limited after start has advanced, so the last block ends exactly at 1000.
        ZeCrossoverState streaming;
        std::vector<std::vector<double>> bands(5, std::vector<double>(1000));
        // Uneven blocks: the states carry across them.
        for (int32_t start = 0, size = 1; start < 1000; start += size, size = std::min(size * 3, 1000 - start))
            for (int32_t b = 0; b < 5; ++b)
                filter.ProcessBandDouble(streaming, b, in.data() + start, bands[b].data() + start,
                                         std::min(size, 1000 - start));
        for (int32_t b = 0; b < 5; ++b)
        {
            std::vector<double> whole(1000), magnitude(1000);
            // Both forms compute a band on its own, so each band gets new states and no lower band
            // has to run first.
            ZeCrossoverState s1, s2;
            filter.ProcessBandFromInputDouble(s1, b, in.data(), whole.data(), 1000);
            filter.ProcessBandMagnitudeDouble(s2, b, in.data(), magnitude.data(), 1000);
            for (int32_t i = 0; i < 1000; ++i)
                ASSERT_NEAR(bands[b][i], whole[i], 1e-9) << order << " band " << b << " at " << i;
            // Orders 0 and 1 have no all-pass sections, and bands 0 and 1 have no crossover below
            // their own to make up for. Dropping the all-passes changes nothing there, so the
            // results must be bit-identical; elsewhere the phase differs.
            if (order <= 1 || b < 2)
                EXPECT_EQ(magnitude, whole);
            else
                EXPECT_NE(magnitude, whole);
        }
    }
}

TEST(ZeCrossoverFilterTest, FloatFormFollowsTheDoubleForm)
{
    ZeCrossoverFilter filter;
    const double f[2] = {500, 5000};
    filter.Setup(3, f, kCrossoverFilterRate, 4);
    const std::vector<double> in = CrossoverFilterNoise(777, 9);
    const std::vector<float> inFloat(in.begin(), in.end());
    ZeCrossoverState sf, sd;
    for (int32_t b = 0; b < 3; ++b)
    {
        std::vector<float> outFloat(777);
        // The double form gets the samples already rounded to float, so that the two runs differ
        // in arithmetic only and not in input.
        std::vector<double> inRounded(inFloat.begin(), inFloat.end()), outDouble(777);
        filter.ProcessBand(sf, b, inFloat.data(), outFloat.data(), 777);
        filter.ProcessBandDouble(sd, b, inRounded.data(), outDouble.data(), 777);
        for (int32_t i = 0; i < 777; ++i)
            ASSERT_NEAR(outFloat[i], outDouble[i], 1e-5) << b << " " << i;
    }
}

TEST(ZeCrossoverFilterTest, BandsOutsideTheRangeAndEmptyBlocksWriteNothing)
{
    ZeCrossoverFilter filter;
    const double f = 1000;
    filter.Setup(2, &f, kCrossoverFilterRate, 3);
    ZeCrossoverState state;
    float in[4] = {1, 2, 3, 4}, out[4] = {9, 9, 9, 9};
    // Two bands make 0 and 1 the valid indices, so 2 and -1 lie just outside on either side; the
    // 9s in out would reveal a write.
    filter.ProcessBand(state, 2, in, out, 4);
    filter.ProcessBand(state, -1, in, out, 4);
    filter.ProcessBand(state, 0, in, out, 0);
    EXPECT_EQ(out[0], 9.0f);
    // A single band passes its input through.
    filter.Setup(1, nullptr, kCrossoverFilterRate, 3);
    // Order 3 is still set, but one band leaves no crossover to filter at.
    filter.ProcessBand(state, 0, in, out, 4);
    EXPECT_EQ(out[3], 4.0f);
}

TEST(ZeCrossoverFilterTest, SectionChainPairBlockAndSampleFormsAgree)
{
    ZeBiquad sections[8];
    // The types all differ and the frequencies rise from 300 to 2400 Hz, so a section taken out of
    // order would change the output.
    const int32_t types[8] = {ZeBiquad::LowPass, ZeBiquad::HighPass, ZeBiquad::Peak,      ZeBiquad::LowShelf,
                              ZeBiquad::AllPass, ZeBiquad::Notch,    ZeBiquad::HighShelf, ZeBiquad::BandPass};
    for (int32_t i = 0; i < 8; ++i)
        sections[i].Setup(types[i], 3.0, 300.0 * (i + 1), kCrossoverFilterRate, 0.9);
    // Each form has its own zeroed states, since both must start from rest and advance separately.
    ZeBiquadSectionState blockStates[8] = {}, sampleStates[8] = {};
    const std::vector<double> noise = CrossoverFilterNoise(64, 11);
    std::vector<float> in(noise.begin(), noise.end()), a(64), b(64);
    RunSectionChainPair(sections, blockStates, in.data(), a.data(), b.data(), 64);
    for (int32_t i = 0; i < 64; ++i)
    {
        float sample = in[i];
        // The sample goes in by reference and comes back as the first chain's output; the second
        // chain's output is the return value.
        const double chainB = RunSectionChainPairSample(sections, sampleStates, sample);
        ASSERT_NEAR(sample, a[i], 1e-5) << i;
        ASSERT_NEAR(chainB, b[i], 1e-5) << i;
    }
}

// The filter that processes the bands is designed section for section as the bank's design says:
// same types, same Qs in the same order (the Butterworth sections largest Q first).
TEST(ZeCrossoverFilterTest, SectionsFollowTheBankDesignInOrder)
{
    const double frequencies[2] = {300, 3000};
    for (int32_t mode = 0; mode <= 7; ++mode)
    {
        SCOPED_TRACE(mode);
        ZeCrossoverFilter filter;
        filter.Setup(3, frequencies, kCrossoverFilterRate, mode);
        ZeCrossoverFilterBank bank;
        bank.Design(3, frequencies, kCrossoverFilterRate, mode);
        // Two crossovers are compared; the bank's third all-pass entry belongs to the last band
        // and has no crossover of its own.
        for (int32_t point = 0; point < 2; ++point)
        {
            const ZeCrossoverSectionSet* sets[3] = {&filter.highPassSets[point], &filter.lowPassSets[point],
                                                    &filter.allPassSets[point]};
            const ZeCrossoverFilterBank::Cascade* cascades[3] = {bank.highPass[point].get(), bank.lowPass[point].get(),
                                                                 bank.allPass[point].get()};
            for (int32_t kind = 0; kind < 3; ++kind)
            {
                // The counts must agree before the loop indexes both lists. They can be zero, as
                // for the all-pass of mode 0, and then nothing more is compared.
                ASSERT_EQ(sets[kind]->sectionCount, cascades[kind]->count) << "kind " << kind;
                for (int32_t j = 0; j < sets[kind]->sectionCount; ++j)
                {
                    EXPECT_EQ(sets[kind]->sections[j].type, cascades[kind]->sections[j].type);
                    EXPECT_NEAR(sets[kind]->sections[j].q, cascades[kind]->sections[j].q, 1e-12)
                        << "kind " << kind << " section " << j;
                }
            }
        }
    }
}
