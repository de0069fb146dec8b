// Tests of ZeLinearPhaseCrossover: bands that add up to the delayed input, band magnitudes against the
// IIR bands' magnitudes, symmetric kernels, and the one-band case.
#include "dsp/spectral/ZeLinearPhaseCrossover.h"

#include "dsp/filters/ZeCrossoverFilter.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{

constexpr double kLinearPhaseCrossoverPi = 3.14159265358979323846;
constexpr double kLinearPhaseCrossoverRate = 48000;

// Sums h[i] times e^(-jwi) directly, so it takes any frequency rather than just the bins of an
// FFT, at a cost of n steps per call.
std::complex<double> Response(const double* h, int32_t n, double frequency)
{
    std::complex<double> sum = 0;
    // Phase advance per sample in radians: 12000 Hz at a rate of 48000 gives pi / 2.
    const double w = 2 * kLinearPhaseCrossoverPi * frequency / kLinearPhaseCrossoverRate;
    for (int32_t i = 0; i < n; ++i)
        sum += h[i] * std::polar(1.0, -w * i);
    return sum;
}

} // namespace

TEST(ZeLinearPhaseCrossoverTest, BandsSumToDelayedInput)
{
    struct Case
    {
        const char* name;
        int32_t bands;
        int32_t order;
    };
    const Case cases[] = {{"2 bands, order 3", 2, 3}, {"4 bands, order 4", 4, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Four bands need all three split frequencies; both cases pass the same array.
        const double frequencies[] = {200, 2000, 8000};
        ZeCrossoverFilter iir;
        iir.Setup(c.bands, frequencies, kLinearPhaseCrossoverRate, c.order);
        ZeLinearPhaseCrossover lp;
        lp.Setup(iir, 3000); // rounded up to 4096
        ASSERT_EQ(lp.GetBandCount(), c.bands);
        EXPECT_EQ(lp.GetBandFilter(0).Kernel().size(), 4096u);
        EXPECT_EQ(lp.GetBandFilter(0).GetFFTLength(), 8192);
        const int32_t latency = lp.GetLatency();
        // 6144 samples: half the transform (4096) plus the kernel's centre at tap 2048.
        EXPECT_EQ(latency, (8192 + 4096) / 2);

        const int32_t total = 20000, block = 1000;
        std::mt19937 random(11);
        std::uniform_real_distribution<double> value(-1, 1);
        std::vector<double> x(total), sum(total, 0.0), band(block);
        for (double& v : x)
            v = value(random);
        // Starts empty and is sized by ProcessBand. It must outlive the block loop, because it
        // carries each band's filter history from one block to the next.
        std::vector<ZeFFTFilterState64> states;
        for (int32_t at = 0; at < total; at += block)
            for (int32_t b = 0; b < c.bands; ++b)
            {
                lp.ProcessBand(states, b, x.data() + at, band.data(), block);
                // The band buffer is overwritten by each call, so it has to be added to the sum
                // before the next band runs.
                for (int32_t i = 0; i < block; ++i)
                    sum[at + i] += band[i];
            }
        EXPECT_EQ(states.size(), static_cast<size_t>(c.bands));
        double err = 0;
        // Below the latency there is no matching input sample: x[i - latency] would lie before the
        // array. That leaves 13856 samples to compare.
        for (int32_t i = latency; i < total; ++i)
            err = std::max(err, std::fabs(sum[i] - x[i - latency]));
        EXPECT_LT(err, 1e-6);
        // The 4096-tap kernel reaches 2048 samples ahead of its centre, so output may begin at
        // sample 6144 - 2048 = 4096. Everything before that must be exactly zero, without even
        // rounding noise.
        for (int32_t i = 0; i < latency - 2048; ++i)
            ASSERT_EQ(sum[i], 0.0) << i;
    }
}

TEST(ZeLinearPhaseCrossoverTest, BandsSharingTheInputSpectrumKeepEveryBit)
{
    // The bands take band 0's spectrum of a block they share; each must give the bits of its
    // filter run alone, also when one band is fed something else or the blocks are cut unevenly.
    const double frequencies[] = {300, 3000};
    ZeCrossoverFilter iir;
    iir.Setup(3, frequencies, kLinearPhaseCrossoverRate, 4);
    ZeLinearPhaseCrossover lp;
    lp.Setup(iir, 512);
    const int32_t total = 6000;
    std::mt19937 random(5);
    std::uniform_real_distribution<double> value(-1, 1);
    std::vector<double> x(total), other(total);
    for (int32_t i = 0; i < total; ++i)
    {
        x[static_cast<size_t>(i)] = value(random);
        other[static_cast<size_t>(i)] = value(random);
    }
    std::vector<ZeFFTFilterState64> states;
    std::vector<std::vector<double>> shared(3, std::vector<double>(total));
    std::vector<double> fedToBand2(total);
    // Block lengths run 1, 4, 13, 40, 121, 364, 393, 480, 41 and so on, staying within 1 to 700.
    // The position advances by the old step before the next one is computed.
    for (int32_t at = 0, step = 1; at < total; at += step, step = step * 3 % 700 + 1)
    {
        const int32_t n = std::min(step, total - at);
        for (int32_t b = 0; b < 3; ++b)
        {
            // Band 2 gets the other signal from the middle on.
            const std::vector<double>& in = b == 2 && at >= total / 2 ? other : x;
            // Records what band 2 was really fed, for the separate run below. The switch falls on
            // a block boundary: the block starting at 2935 still takes x, and the one at 3219 is
            // the first to take the other signal.
            if (b == 2)
                std::copy(in.begin() + at, in.begin() + at + n, fedToBand2.begin() + at);
            lp.ProcessBand(states, b, in.data() + at, shared[static_cast<size_t>(b)].data() + at, n);
        }
    }
    for (int32_t b = 0; b < 3; ++b)
    {
        SCOPED_TRACE(b);
        const std::vector<double>& in = b == 2 ? fedToBand2 : x;
        ZeFFTFilterState64 alone;
        std::vector<double> expected(total);
        // A copy of the filter with a fresh state processes the whole signal in one call. The
        // comparison is exact, so neither the block cuts nor the sharing may change a single bit.
        ZeFFTFilter64 filter = lp.GetBandFilter(b);
        filter.Process(alone, in.data(), expected.data(), total);
        EXPECT_EQ(shared[static_cast<size_t>(b)], expected);
    }
}

TEST(ZeLinearPhaseCrossoverTest, BandMagnitudesFollowTheIirBands)
{
    const double frequencies[] = {500, 5000};
    ZeCrossoverFilter iir;
    iir.Setup(3, frequencies, kLinearPhaseCrossoverRate, 3);
    ZeLinearPhaseCrossover lp;
    lp.Setup(iir, 4096);
    for (int32_t b = 0; b < 3; ++b)
    {
        SCOPED_TRACE(b);
        // The IIR band's magnitude response from its (long) impulse response.
        std::vector<double> impulse(16384, 0.0);
        impulse[0] = 1.0;
        ZeCrossoverState state;
        // Filters the impulse in place, with a new state for each band so that nothing rings over
        // from the previous one.
        iir.ProcessBandMagnitudeDouble(state, b, impulse.data(), impulse.data(), 16384);
        const std::vector<double>& k = lp.GetBandFilter(b).Kernel();
        const int32_t n = static_cast<int32_t>(k.size());
        // Tap 0 is left out: its mirror would be k[n], one past the end. The pairs run from k[n /
        // 2 - 1] and k[n / 2 + 1] out to k[1] and k[n - 1].
        for (int32_t i = 1; i < n / 2; ++i)
            ASSERT_NEAR(k[n / 2 + i], k[n / 2 - i], 1e-12) << i; // linear phase: symmetric
        // Covers both split frequencies and points inside each of the three bands, so every band
        // is measured where it passes and where it attenuates.
        for (double f : {50.0, 300.0, 500.0, 1500.0, 5000.0, 12000.0})
        {
            const double want = std::abs(Response(impulse.data(), 16384, f));
            const double got = std::abs(Response(k.data(), n, f));
            // Only magnitudes are compared, since the two responses differ in phase. The tolerance
            // is absolute, so it also holds where a band's response is close to zero.
            EXPECT_NEAR(got, want, 1e-6) << f;
        }
    }
}

TEST(ZeLinearPhaseCrossoverTest, OneBandStoresCountOnlyAndPassesInput)
{
    ZeCrossoverFilter iir;
    // One band has no split, so no frequency array is needed.
    iir.Setup(1, nullptr, kLinearPhaseCrossoverRate, 3);
    ZeLinearPhaseCrossover lp;
    lp.Setup(iir, 1024);
    EXPECT_EQ(lp.GetBandCount(), 1);
    EXPECT_EQ(lp.GetLatency(), 0);
    std::vector<ZeFFTFilterState64> states;
    const double in[3] = {1, 2, 3};
    double out[3] = {};
    lp.ProcessBand(states, 0, in, out, 3);
    EXPECT_EQ(out[2], 3.0);
    // Passing the input through needs no filter history, so the call must leave the state vector
    // unsized.
    EXPECT_TRUE(states.empty());
}
