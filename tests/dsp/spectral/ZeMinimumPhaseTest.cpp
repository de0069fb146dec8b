#include "dsp/spectral/ZeMinimumPhase.h"

#include "core/ZeException.h"
#include "dsp/spectral/ZeFFTDouble.h"
#include "dsp/spectral/ZeFFTFilterBank.h"
#include "tests/support/ZeTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{
std::vector<double> Magnitudes(const std::vector<float>& x, int32_t n)
{
    std::vector<double> d(static_cast<size_t>(n), 0.0);
    for (size_t i = 0; i < x.size() && i < d.size(); ++i)
        d[i] = x[i];
    ZeFFTDouble fft;
    fft.SetSize(n);
    fft.ForwardInPlace(d.data());
    std::vector<double> m(static_cast<size_t>(n / 2 + 1));
    m[0] = std::fabs(d[0]);
    m[static_cast<size_t>(n / 2)] = std::fabs(d[1]);
    for (int32_t k = 1; k < n / 2; ++k)
        m[k] = std::hypot(d[2 * k], d[2 * k + 1]);
    return m;
}
} // namespace

TEST(ZeMinimumPhaseTest, ImpulsesComeBackAtTheStart)
{
    ZeMinimumPhase converter;
    for (int32_t delay : {0, 5, 31})
    {
        SCOPED_TRACE(delay);
        std::vector<float> source(64, 0.0f), destination(64, 9.0f);
        source[delay] = 1.0f;
        converter.Convert(source.data(), 64, destination.data(), 64);
        EXPECT_NEAR(destination[0], 1.0f, 1e-6f);
        for (int32_t i = 1; i < 64; ++i)
            ASSERT_NEAR(destination[i], 0.0f, 1e-6f) << i;
    }
    EXPECT_EQ(converter.GetTransformSize(), 512); // set up once for the three calls

    // A destination shorter than the source, or an empty source, changes nothing.
    std::vector<float> source(64, 1.0f), destination(32, 7.0f);
    converter.Convert(source.data(), 64, destination.data(), 32);
    converter.Convert(source.data(), 0, destination.data(), 32);
    EXPECT_EQ(destination, std::vector<float>(32, 7.0f));
    try
    {
        converter.Convert(source.data(), 64, destination.data(), ZeMinimumPhase::kMaxLength + 1);
        FAIL() << "no error";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage(), ZeString("Impulse response is too long to process."));
    }
}

TEST(ZeMinimumPhaseTest, KeepsTheMagnitudeAndPutsTheEnergyFirst)
{
    // A decaying noise response delayed by 100 samples.
    std::mt19937 rng(3);
    std::normal_distribution<float> g;
    const int32_t n = 1024;
    std::vector<float> source(n, 0.0f);
    for (int32_t i = 100; i < 400; ++i)
        source[i] = g(rng) * std::exp(-(i - 100) / 60.0f);
    std::vector<float> destination(n);
    ZeMinimumPhase converter;
    converter.Convert(source.data(), n, destination.data(), n);

    const auto before = Magnitudes(source, 2 * n);
    const auto after = Magnitudes(destination, 2 * n);
    double peak = 0.0;
    for (double m : before)
        peak = std::max(peak, m);
    for (size_t k = 0; k < before.size(); ++k)
        ASSERT_NEAR(after[k], before[k], 1e-6 * peak) << k;

    // Partial energies of a minimum-phase response are the largest of all with that magnitude.
    double e1 = 0.0, e2 = 0.0;
    for (int32_t i = 0; i < 100; ++i)
    {
        e1 += static_cast<double>(source[i]) * source[i];
        e2 += static_cast<double>(destination[i]) * destination[i];
    }
    double total = 0.0;
    for (float v : destination)
        total += static_cast<double>(v) * v;
    EXPECT_EQ(e1, 0.0);
    EXPECT_GT(e2, 0.5 * total);
}

TEST(ZeFFTFilterBankTest, EachChannelUsesItsOwnKernelAndStatesFollowTheCount)
{
    ZeFFTFilterBank64 bank;
    bank.SetChannelCount(2);
    bank.GetFilter(0).Kernel() = {1.0, 0.0, 0.0};
    bank.GetFilter(1).Kernel() = {0.0, 0.0, 2.0};
    bank.GetFilter(0).Prepare();
    bank.GetFilter(1).Prepare();
    std::vector<std::unique_ptr<ZeFFTFilterState64>> states;
    std::vector<double> impulse(64, 0.0), a(64), b(64);
    impulse[0] = 1.0;
    bank.ProcessChannel(states, 0, impulse.data(), a.data(), 64);
    bank.ProcessChannel(states, 1, impulse.data(), b.data(), 64);
    EXPECT_EQ(states.size(), 2u);
    const int32_t la = bank.GetFilter(0).GetLatency(), lb = bank.GetFilter(1).GetLatency();
    EXPECT_NEAR(a[la], 1.0, 1e-12);
    EXPECT_NEAR(b[lb + 2], 2.0, 1e-12);
    bank.SetChannelCount(1);
    bank.ProcessChannel(states, 0, impulse.data(), a.data(), 64);
    EXPECT_EQ(states.size(), 1u);
}

// A seeded decaying response whose first sample is 0: the magnitudes, their floor and logarithm, the
// folding and the conversions run through the vector kernels, and the bits of the result are stored
// (a digest of the bytes of the 256 samples). Against the C library's hypot and
// log, 4 of these samples move by one unit in the last place, 1.1e-16 at the most.
TEST(ZeMinimumPhaseTest, SeededConversionKeepsItsBits)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> source(200);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uniform(rng) * std::exp(-0.03f * static_cast<float>(i));
    source[0] = 0.0f;
    std::vector<float> destination(256);
    ZeMinimumPhase converter;
    converter.Convert(source.data(), 200, destination.data(), 256);
    EXPECT_EQ(destination[0], 0x1.04d158p+1f);
    EXPECT_EQ(ZeTestFloatDigest(destination.data(), destination.size()), "3842bd0190f0a189");
}
