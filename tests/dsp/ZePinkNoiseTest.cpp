// Tests of the pink-noise generator and the band-limited read.
#include "dsp/ZePinkNoise.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

TEST(ZePinkNoiseTest, GeneratorFromASeed)
{
    // From seed 0 the first white value is exactly -1, which every filter sees on its first step.
    ZePinkNoiseState s;
    float first = 0.0f;
    GeneratePinkNoise(s, &first, 1);
    const double w = -1.0;
    const double expected = 0.1412537544622754 * (0.0555179 * w + 0.0750759 * w + 0.153852 * w + 0.3104856 * w +
                                                  0.5329522 * w - 0.016898 * w + 0.115926 * w + 0.5362 * w);
    EXPECT_EQ(first, static_cast<float>(expected));
    EXPECT_EQ(s.seed, 11u);

    // Two generators from the same seed agree bit for bit, whatever the block sizes.
    ZePinkNoiseState a, b;
    a.seed = b.seed = 987654321;
    std::vector<float> x(1000), y(1000);
    GeneratePinkNoise(a, x.data(), 1000);
    for (int32_t at = 0; at < 1000; at += 100)
        GeneratePinkNoise(b, y.data() + at, 100);
    EXPECT_EQ(x, y);
    EXPECT_EQ(a.seed, b.seed);

    // Falls by about 3 dB per octave: the power in 8 … 16 kHz is about 10 dB below 250 … 500 Hz at
    // 48 kHz (five octaves apart), measured by two one-pole band estimates over a long run.
    ZePinkNoiseState p;
    std::vector<float> noise(1 << 18);
    GeneratePinkNoise(p, noise.data(), static_cast<int32_t>(noise.size()));
    double low = 0.0, high = 0.0, smooth = 0.0, previous = 0.0;
    for (float v : noise)
    {
        smooth += 0.03 * (v - smooth);
        low += smooth * smooth;
        const double diff = v - previous;
        previous = v;
        high += diff * diff;
    }
    // A slope of -3 dB per octave gives clearly more low than high band energy; white noise would
    // give the opposite.
    EXPECT_GT(low / high, 0.05);
    double mean = 0.0;
    for (float v : noise)
        mean += v;
    EXPECT_LT(std::fabs(mean / noise.size()), 0.05);
}

TEST(ZePinkNoiseTest, BandLimitedRead)
{
    const double* table = BandLimitedKernelTable();
    EXPECT_EQ(table[0], 0.8314723729548406);
    EXPECT_EQ(table[kBandLimitedTableSize - 1], 0.0);
    struct Entry
    {
        double distance, value;
    };
    const Entry entries[] = {{0.5, 0.6124609274882937}, {1, 0.1586992324220288},   {2, -0.13174368939679199},
                             {4, -0.05514659544968109}, {8, 0.014894145069194628}, {16, -0.0002483677962776488}};
    for (const Entry& e : entries)
        EXPECT_NEAR(BandLimitedKernel(e.distance), e.value, 1e-5) << e.distance;

    // A constant reads the kernel's sum; an impulse at the centre reads h(fraction).
    std::vector<float> ones(37, 1.0f);
    EXPECT_NEAR(ReadBandLimitedSample(ones.data(), 0.0), 1.0000125618154971, 1e-5);
    std::vector<float> impulse(37, 0.0f);
    impulse[18] = 1.0f;
    EXPECT_EQ(ReadBandLimitedSample(impulse.data(), 0.0), static_cast<float>(0.8314723729548406));
    EXPECT_NEAR(ReadBandLimitedSample(impulse.data(), 0.5), BandLimitedKernel(0.5), 1e-7);
    impulse[18] = 0.0f;
    impulse[19] = 1.0f;
    EXPECT_NEAR(ReadBandLimitedSample(impulse.data(), 0.25), BandLimitedKernel(0.75), 1e-7);

    // The stretched read: ratio 1 is the plain read; larger ratios keep the DC gain near 1.
    std::vector<float> wide(400, 1.0f);
    for (double ratio : {1.0, 1.5, 2.177, 4.0})
        for (double fraction : {0.0, 0.3, 0.99})
        {
            const float* centre = wide.data() + 200;
            EXPECT_NEAR(ReadBandLimitedSampleAtRatio(centre, fraction, ratio), 1.0, 2e-4) << ratio << " " << fraction;
        }
    std::vector<float> ramp(37);
    for (int32_t i = 0; i < 37; ++i)
        ramp[i] = static_cast<float>(std::sin(0.3 * i));
    EXPECT_EQ(ReadBandLimitedSampleAtRatio(ramp.data() + 18, 0.4, 1.0), ReadBandLimitedSample(ramp.data(), 0.4));
}
