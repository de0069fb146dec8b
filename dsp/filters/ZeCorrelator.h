// ZeCorrelator: the lag between two signals from their FFT cross-correlation.
#pragma once

#include "core/ZeArray.h"
#include "dsp/ZeFFT.h"

#include <cstdint>

/// Finds by how many samples one signal lags another, through one FFT convolution of the first
/// signal's reversed head with the second's head. Owns its FFT and two work arrays; one thread at a
/// time; throws std::bad_alloc only.
class ZeCorrelator
{
public:
    /// The lag in samples between the two signals, searched within +-maxLag around the centre of
    /// the correlation; the correlation value there goes to *peak when given.
    int32_t FindLag(const float* signal1, int32_t length1, const float* signal2, int32_t length2, float* peak,
                    int32_t maxLag);

    int32_t fftLength = 0;
    /// Multiplies the correlation when it differs from 1 by 1e-10 or more.
    float scale = 1.0f;
    ZeFFT fft;
    ZeAlignedArray<float> workA;
    ZeAlignedArray<float> workB;
};
