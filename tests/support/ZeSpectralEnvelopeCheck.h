// The spectral envelope a pitch detector's frame should carry, computed from its magnitudes.
#pragma once

#include "dsp/ZePitchDetector.h"
#include "dsp/spectral/ZeSpectralPeaks.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

/// Expects the detector's envelope to be its N / 2 magnitudes smoothed three times with the factors
/// 0.7^x, 0.5^x and 0.3^x, x = rate / (N / 2) x 0.021333...
inline void ExpectEnvelopeOfRate(const ZePitchDetector& detector, int32_t blockSize, double rate)
{
    const int32_t h = blockSize / 2;
    ASSERT_GE(detector.m_magnitudes.size(), static_cast<size_t>(h));
    ASSERT_GE(detector.m_envelope.size(), static_cast<size_t>(h));
    std::vector<float> expected(detector.m_magnitudes.begin(), detector.m_magnitudes.begin() + h);
    const double x = rate / h * 0.021333333333333333;
    for (double base : {0.7, 0.5, 0.3})
        SmoothTwoPass(expected.data(), h, static_cast<float>(std::pow(base, x)));
    for (int32_t k = 0; k < h; ++k)
        ASSERT_FLOAT_EQ(detector.m_envelope[static_cast<size_t>(k)], expected[static_cast<size_t>(k)]) << k;
}
