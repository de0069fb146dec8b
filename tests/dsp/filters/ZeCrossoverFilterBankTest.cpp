// Tests of ZeCrossoverFilterBank: the sections of each mode, resizing, and band responses that add
// up to a flat or all-pass response for up to 32 bands.
#include "dsp/filters/ZeCrossoverFilterBank.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// Designs crossover banks and inspects them in two ways: the section types, Qs and array sizes
// that a mode and band count lead to, and the complex sum of the band responses. LogSpaced
// supplies the crossover frequencies, one fewer than the bands. The response tests design a bank,
// evaluate its bands at one angular frequency and add the results before taking the magnitude, so
// phase errors between bands show up as well.
std::vector<double> LogSpaced(int32_t bands, double top = 16000.0)
{
    std::vector<double> f;
    // Two bands would make bands - 2 zero, so the exponent is fixed at 0.5: 40 * sqrt(16000 / 40)
    // = 800 Hz.
    for (int32_t i = 0; i + 1 < bands; ++i)
        f.push_back(40.0 * std::pow(top / 40.0, bands > 2 ? i / (bands - 2.0) : 0.5));
    return f;
}

} // namespace

TEST(ZeCrossoverFilterBankTest, SectionsPerMode)
{
    ZeCrossoverFilterBank bank;
    const double f = 1000;
    bank.Design(2, &f, 48000, 2);
    ASSERT_EQ(bank.highPass.size(), 1u);
    ASSERT_EQ(bank.allPass.size(), 2u);
    EXPECT_EQ(bank.highPass[0]->sections[0].type, ZeBiquad::HighPass);
    EXPECT_EQ(bank.lowPass[0]->sections[0].type, ZeBiquad::LowPass);
    EXPECT_EQ(bank.allPass[0]->sections[0].type, ZeBiquad::AllPass6);
    // Q 0.5 means a double real pole, so the gain at the crossover is 0.5, or 6 dB down.
    EXPECT_EQ(bank.highPass[0]->sections[0].q, 0.5);
    EXPECT_EQ(bank.allPass[1]->count, 5);

    bank.Design(2, &f, 48000, 3);
    EXPECT_EQ(bank.lowPass[0]->count, 1);
    EXPECT_NEAR(bank.lowPass[0]->sections[0].q, 0.707107, 1e-6);
    bank.Design(2, &f, 48000, 7);
    EXPECT_EQ(bank.allPass[0]->count, 5);
    // Butterworth Qs of order 10, 1 / (2 sin((2j + 1) * 9 degrees)), largest first: j = 0 gives 1
    // / (2 * 0.156434) = 3.196227.
    const double q7[5] = {3.196227, 1.101345, 0.707107, 0.561163, 0.506233};
    for (int32_t j = 0; j < 5; ++j)
        EXPECT_NEAR(bank.highPass[0]->sections[j].q, q7[j], 1e-6);
    bank.Design(2, &f, 48000, 0);
    EXPECT_EQ(bank.highPass[0]->sections[0].type, ZeBiquad::HighPass6Bilinear);
    EXPECT_EQ(bank.allPass[0]->count, 0);
    bank.Design(2, &f, 48000, 1);
    EXPECT_EQ(bank.lowPass[0]->sections[0].type, ZeBiquad::LowPass6Zero);
}

TEST(ZeCrossoverFilterBankTest, ArraysFollowTheBandCount)
{
    ZeCrossoverFilterBank bank;
    const std::vector<double> f = LogSpaced(32);
    bank.Design(32, f.data(), 48000, 4);
    EXPECT_EQ(bank.highPass.size(), 31u);
    bank.Design(8, f.data(), 48000, 4);
    EXPECT_EQ(bank.highPass.size(), 7u);
    EXPECT_EQ(bank.lowPass.size(), 7u);
    EXPECT_EQ(bank.allPass.size(), 8u);
    bank.Design(32, f.data(), 48000, 4);
    EXPECT_EQ(bank.allPass.size(), 32u);
    EXPECT_EQ(bank.allPass[31]->count, 5);
    // One band has no crossover, so there is no frequency to pass, yet the all-pass array still
    // holds one entry per band.
    bank.Design(1, nullptr, 48000, 4);
    EXPECT_EQ(bank.highPass.size(), 0u);
    EXPECT_EQ(bank.allPass.size(), 1u);
}

TEST(ZeCrossoverFilterBankTest, BandsAddUpToAFlatOrAllPassResponse)
{
    for (int32_t bands : {2, 3, 8, 32})
        for (int32_t mode = 0; mode <= 7; ++mode)
        {
            // Beyond two bands mode 2 is all-pass only approximately; the next test covers it with
            // a tolerance of 2e-3.
            if (mode == 2 && bands > 2)
                continue;
            SCOPED_TRACE(testing::Message() << bands << " bands, mode " << mode);
            ZeCrossoverFilterBank bank;
            const std::vector<double> f = LogSpaced(bands);
            bank.Design(bands, f.data(), 48000, mode);
            for (double hz : {20.0, 100.0, 997.0, 5000.0, 15000.0, 23000.0})
            {
                const double omega = 2 * 3.14159265358979323846 * hz / 48000;
                std::complex<double> sum(0, 0);
                for (int32_t b = 0; b < bands; ++b)
                {
                    double re, im;
                    bank.GetBandResponse(b, omega, re, im);
                    sum += std::complex<double>(re, im);
                }
                EXPECT_NEAR(std::abs(sum), 1.0, 1e-6) << hz;
                // Modes 0 and 1 are flat: the sum is the input itself.
                if (mode <= 1)
                {
                    // A pure phase shift would pass the magnitude check, so the distance from 1 is
                    // tested too.
                    EXPECT_NEAR(std::abs(sum - 1.0), 0.0, 1e-6) << hz;
                }
            }
        }
}

TEST(ZeCrossoverFilterBankTest, SecondOrderModeIsCloseToAllPassForLowCrossovers)
{
    // The first-order all-pass of mode 2 has its pole at exp(-w), the difference of the second-order
    // pair has it at the bilinear place; the two agree closely only well below the Nyquist rate.
    for (int32_t bands : {3, 8, 32})
    {
        SCOPED_TRACE(bands);
        ZeCrossoverFilterBank bank;
        // At 1000 Hz, w = 0.131 puts the two poles at 0.8773 and 0.8770; at 16000 Hz they would be
        // far apart, at 0.123 and -0.268.
        const std::vector<double> f = LogSpaced(bands, 1000.0);
        bank.Design(bands, f.data(), 48000, 2);
        for (double hz : {20.0, 100.0, 997.0, 5000.0, 23000.0})
        {
            std::complex<double> sum(0, 0);
            for (int32_t b = 0; b < bands; ++b)
            {
                double re, im;
                bank.GetBandResponse(b, 2 * 3.14159265358979323846 * hz / 48000, re, im);
                sum += std::complex<double>(re, im);
            }
            EXPECT_NEAR(std::abs(sum), 1.0, 2e-3) << hz;
        }
    }
}
