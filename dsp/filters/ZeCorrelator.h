// ZeCorrelator: the lag between two signals from their FFT cross-correlation; ZeFFTCorrelator: the
// cross-correlation over the lags at which one signal lies wholly inside the other.
#pragma once

#include "core/containers/ZeArray.h"
#include "dsp/spectral/ZeFFT.h"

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

/// plain = the inverse FFT of conj(conjugated) x plain, two spectra of m values in Perm order (the
/// cross-correlation of the two signals: r[d] = sum over t of c[t] p[t + d], cyclically), multiplied
/// by the FFT's inverse scale when that differs from 1 by 1e-10 or more. The FFT must have size m.
void CorrelateSpectra(ZeFFT& fft, const float* conjugated, float* plain, int32_t m);

/// The FFT cross-correlation of a signal with a shorter template over the valid lags. Owns its FFT
/// (normalised inverse) and one work array; one thread at a time; std::bad_alloc only.
class ZeFFTCorrelator
{
public:
    /// r[j] = sum over i of x[j + i] y[i], for the nx - ny + 1 lags j = 0 .. nx - ny (count receives
    /// their number, 0 when ny > nx or either is empty). The result lives in the work array until the
    /// next call.
    float* CorrelateValid(const float* x, int32_t nx, const float* y, int32_t ny, int32_t* count);

    ZeFFT fft;
    ZeAlignedArray<float> work;
};
