// Tests of ZeSpectrumMapper: point frequencies and bin positions, the mapping and the spread back.
#include "dsp/spectral/ZeSpectrumMapper.h"

#include "tests/support/ZeActiveKernelTier.h"
#include "tests/support/ZeTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

TEST(ZeSpectrumMapperTest, RangeSetUp)
{
    ZeSpectrumMapper m;
    m.SetRange(1024, 512, 44100.0, 20.0, 20000.0);
    ASSERT_EQ(m.GetPointCount(), 512);
    EXPECT_DOUBLE_EQ(m.GetPointsPerDecade(), 512.0 / 3.0);
    for (int32_t k = 0; k < 512; k += 73)
        EXPECT_NEAR(m.GetFrequencies()[k], 20.0 * std::pow(1000.0, k / 511.0),
                    2e-3 * 20.0 * std::pow(1000.0, k / 511.0))
            << k;
    EXPECT_EQ(m.GetFrequencies()[0], 20.0f);
    EXPECT_NEAR(m.GetFrequencies()[511], 20000.0f, 0.05f);
    for (int32_t k = 0; k < 512; k += 37)
        EXPECT_FLOAT_EQ(m.GetBinPositions()[k], static_cast<float>(m.GetFrequencies()[k] * 1024.0 / 44100.0));
    // The first point more than a bin above its predecessor bounds the interpolated points.
    const int32_t sparse = m.GetFirstSparsePoint();
    ASSERT_GT(sparse, 0);
    ASSERT_LT(sparse, 512);
    EXPECT_GT(m.GetBinPositions()[sparse] - m.GetBinPositions()[sparse - 1], 1.0f);
    EXPECT_LE(m.GetBinPositions()[sparse - 1] - m.GetBinPositions()[sparse - 2], 1.0f);
    EXPECT_EQ(m.GetBinLimit(), static_cast<int32_t>(m.GetBinPositions()[sparse]) + 2);

    // Same arguments: nothing changes; a new rate moves the positions, not the frequencies; points
    // above one Hz below the Nyquist frequency are held there.
    const float* frequencies = m.GetFrequencies();
    const float before = frequencies[100];
    m.SetRange(1024, 512, 44100.0, 20.0, 20000.0);
    m.SetRange(1024, 512, 32000.0, 20.0, 20000.0);
    EXPECT_EQ(m.GetFrequencies(), frequencies);
    EXPECT_EQ(m.GetFrequencies()[100], before);
    EXPECT_FLOAT_EQ(m.GetBinPositions()[511], static_cast<float>((32000.0 - 2.0) / 2.0 * 1024.0 / 32000.0));

    ZeSpectrumMapper single;
    single.SetRange(256, 1, 48000.0, 100.0, 1000.0);
    EXPECT_EQ(single.GetFrequencies()[0], 100.0f);
    EXPECT_EQ(single.GetFirstSparsePoint(), 1);

    ZeSpectrumMapper none;
    none.SetRange(256, 0, 48000.0, 100.0, 1000.0);
    float untouched = 5.0f;
    const std::vector<float> spectrum(128, 1.0f);
    none.Process(spectrum.data(), &untouched, true, false);
    EXPECT_EQ(untouched, 5.0f);
}

TEST(ZeSpectrumMapperTest, MappingAndSpreading)
{
    ZeSpectrumMapper m;
    m.SetRange(1024, 256, 48000.0, 20.0, 20000.0);
    const int32_t bins = 512;
    std::vector<float> points(256);

    // A zero spectrum: about 1e-15 in the interpolated part (log domain), 0 in the wide part.
    const std::vector<float> zero(bins, 0.0f);
    m.Process(zero.data(), points.data(), true, false);
    const int32_t sparse = m.GetFirstSparsePoint();
    EXPECT_NEAR(points[0], 1e-15f, 1e-17f);
    EXPECT_EQ(points[sparse], 0.0f);

    // A constant spectrum maps to the constant everywhere, in both domains and both aggregations.
    const std::vector<float> flat(bins, 0.5f);
    for (bool linear : {false, true})
        for (bool maximum : {false, true})
        {
            m.Process(flat.data(), points.data(), maximum, linear);
            for (float p : points)
                ASSERT_NEAR(p, 0.5f, 1e-5f);
        }

    // A sine's peak bin lands on the point nearest to its frequency.
    std::vector<float> peak(bins, 0.0f);
    peak[213] = 1.0f; // 213 x 48000 / 1024 = 9984 Hz
    m.Process(peak.data(), points.data(), true, true);
    int32_t best = 0;
    for (int32_t i = 1; i < 256; ++i)
        if (points[i] > points[best])
            best = i;
    EXPECT_EQ(points[best], 1.0f);
    EXPECT_NEAR(m.GetFrequencies()[best], 9984.0f, 9984.0f * 0.03f);

    // Linear interpolation in a monotonic neighbourhood: a ramp of bins maps to the positions.
    std::vector<float> ramp(bins);
    for (int32_t i = 0; i < bins; ++i)
        ramp[i] = static_cast<float>(i);
    m.Process(ramp.data(), points.data(), true, true);
    for (int32_t i = 0; i < sparse; ++i)
        ASSERT_NEAR(points[i], m.GetBinPositions()[i], 1e-4f) << i;

    // Spreading back: dense points land on their bins, wide ones are joined by lines; without
    // fillEnds the bins below the first position stay.
    // (Several dense points share a bin; the last one written stays.) The wide points hold the
    // maximum of the bins below them, so the lines run at most a few bins under the ramp.
    std::vector<float> spread(bins, -1.0f);
    m.SetRange(1024, 256, 48000.0, 200.0, 20000.0);
    m.Process(ramp.data(), points.data(), true, true);
    const int32_t wide = m.GetFirstSparsePoint();
    m.SpreadToBins(points.data(), spread.data(), false);
    const int32_t firstBin = static_cast<int32_t>(m.GetBinPositions()[0]);
    ASSERT_GT(firstBin, 2);
    EXPECT_EQ(spread[firstBin - 1], -1.0f);
    // The first wide segment starts on the last dense point's bin; the dense bins before it hold
    // the last dense point that fell on them.
    const int32_t lastDenseBin = static_cast<int32_t>(m.GetBinPositions()[wide - 1]);
    for (int32_t k = 0; k < wide - 1; ++k)
    {
        const int32_t bin = static_cast<int32_t>(m.GetBinPositions()[k]);
        if (bin < lastDenseBin && static_cast<int32_t>(m.GetBinPositions()[k + 1]) != bin)
        {
            ASSERT_EQ(spread[bin], points[k]) << k;
        }
    }
    for (int32_t j = static_cast<int32_t>(m.GetBinPositions()[wide]) + 1;
         j < static_cast<int32_t>(m.GetBinPositions()[255]); ++j)
    {
        ASSERT_LE(spread[j], static_cast<float>(j) + 0.5f) << j;
        ASSERT_GE(spread[j], static_cast<float>(j) - 3.0f) << j;
    }
    m.SpreadToBins(points.data(), spread.data(), true);
    EXPECT_EQ(spread[0], points[0]);
    EXPECT_EQ(spread[bins - 1], points[255]);
}

// The dense points' branch-free copy (processors with FMA) gives the plain copy's bits: noise
// (a peak in about every other interval, equal neighbours often), zeros, a NaN bin and huge
// values, log and linear.
TEST(ZeSpectrumMapperTest, FusedDensePointsAsThePlainOnes)
{
    std::vector<float> spectrum(2048);
    uint32_t seed = 3;
    for (size_t k = 0; k < spectrum.size(); ++k)
    {
        seed = seed * 1664525u + 1013904223u;
        // Four levels in the lower half, so that neighbours are often equal (a peak needs a
        // strict rise), any level above.
        spectrum[k] = k < 1024 ? static_cast<float>((seed >> 8) & 3) * 0.25f + 0.125f
                               : static_cast<float>((seed >> 8) & 0xFFFF) / 65536.0f;
    }
    for (int32_t k = 40; k < 48; ++k)
        spectrum[static_cast<size_t>(k)] = 0.0f;
    spectrum[60] = std::nanf("");
    spectrum[70] = 3e38f;
    for (bool linear : {false, true})
    {
        SCOPED_TRACE(linear);
        ZeExpectSameBytesAtEveryTier(
            [&]
            {
                ZeSpectrumMapper m;
                m.SetRange(4096, 1024, 48000.0, 20.0, 20000.0);
                std::vector<float> points(1024, -1.0f);
                m.Process(spectrum.data(), points.data(), true, linear);
                return points;
            });
    }
}

// A wide point takes the value std::max_element finds over its bins, bit for bit: the first of
// equal largest values (a zero of either sign), a NaN only where it comes first.
TEST(ZeSpectrumMapperTest, WidePointsTakeTheFirstLargestBin)
{
    ZeSpectrumMapper m;
    m.SetRange(4096, 1024, 48000.0, 20.0, 20000.0);
    std::vector<float> spectrum(2048);
    uint32_t seed = 11;
    for (float& v : spectrum)
    {
        seed = seed * 1664525u + 1013904223u;
        const uint32_t kind = (seed >> 12) % 8;
        v = kind == 0 ? -0.0f : kind == 1 ? 0.0f : kind == 2 ? std::nanf("") : static_cast<float>(seed >> 20) * 1e-3f;
    }
    std::vector<float> points(1024);
    m.Process(spectrum.data(), points.data(), true, true);
    const float* positions = m.GetBinPositions();
    int32_t checked = 0;
    for (int32_t i = std::max(m.GetFirstSparsePoint(), 1); i < 1024; ++i)
    {
        const int32_t a = static_cast<int32_t>(positions[i - 1]);
        const int32_t b = static_cast<int32_t>(positions[i]);
        if (a == b)
            break;
        const float expected = *std::max_element(spectrum.data() + a, spectrum.data() + b);
        ASSERT_EQ(std::memcmp(&points[static_cast<size_t>(i)], &expected, sizeof(float)), 0) << i;
        ++checked;
    }
    EXPECT_GT(checked, 300);
}

// The logarithmic mapping takes its logarithms and exponentials from the vector kernels: the points of
// a seeded spectrum are stored (a digest of their bytes). Against the C library's logf and expf, 36 of
// the 1024 points move by one unit in the last place (1.1e-7 of their value at most).
TEST(ZeSpectrumMapperTest, LogarithmicPointsKeepTheirBits)
{
    std::vector<float> spectrum(2048);
    uint32_t seed = 3;
    for (float& v : spectrum)
    {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>((seed >> 8) & 0xFFFF) / 65536.0f;
    }
    ZeSpectrumMapper m;
    m.SetRange(4096, 1024, 48000.0, 20.0, 20000.0);
    std::vector<float> points(1024, -1.0f);
    m.Process(spectrum.data(), points.data(), true, false);
    EXPECT_EQ(ZeTestFloatDigest(points.data(), points.size()), "4be7030869ee20d7");
}
