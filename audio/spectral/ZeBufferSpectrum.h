// ZeBufferSpectrum: display-ready spectra of a sample buffer around positions or over a range.
#pragma once

#include "core/containers/ZeArray.h"
#include "dsp/ZeGaussianSmoother.h"
#include "dsp/spectral/ZeFFT.h"
#include "dsp/spectral/ZeSignalWindow.h"
#include "dsp/spectral/ZeSpectrumMapper.h"

#include <cstdint>

class ZeSampleBuffer;

/// Computes magnitude spectra of all channels of a buffer (averaged over the channels) with a Hann
/// window, maps them onto display points spread logarithmically from 20 Hz to 20 kHz, smooths them
/// and averages them over positions. The FFT size is fftSizeAt48k scaled to the buffer's rate.
/// Flags: bit 0 smooths on the display-point scale, bit 1 returns the display points rather than
/// the bins. Owns its transform and work memory; one thread at a time; may throw std::bad_alloc.
class ZeBufferSpectrum
{
public:
    ZeBufferSpectrum();

    /// N/2 magnitudes of the block position - N/2 + 1 … position + N/2 (zero outside the buffer),
    /// averaged over the channels; N is the transform's present size. work needs N floats and
    /// work2 N/2.
    void ComputeAt(const ZeSampleBuffer& buffer, int32_t position, float* out, float* work, float* work2);
    /// The flag-driven mapping and smoothing of an N/2-value spectrum (in place), then copies it into
    /// out and out2 when given (adds with accumulate). work needs N/2 floats.
    void PostProcess(float* spectrum, float* work, float* out, float* out2, bool accumulate);
    /// One spectrum averaged over the positions from, from + N/16, … up to to. An empty range
    /// (from >= to after clipping to the buffer) zeroes the output's present values.
    void ComputeAverage(const ZeSampleBuffer& buffer, ZeAlignedArray<float>& out, int32_t from, int32_t to);
    /// One spectrum per output, centred at evenly spaced positions from from to to, each the mean of
    /// averageCount spectra N/16 apart.
    void ComputeSeries(const ZeSampleBuffer& buffer, ZeArray<ZeAlignedArray<float>>& outs, int32_t from, int32_t to);

    ZeFFT fft;
    ZeSignalWindow window;
    ZeSpectrumMapper mapper;
    ZeGaussianSmoother smoother;
    double smoothingWidth = 0.01;
    int32_t averageCount = 1;
    int32_t fftSizeAt48k = 4096;
    uint8_t flags = 3;

private:
    /// Sizes the transform, window, mapper and smoother for the buffer; returns N.
    int32_t Prepare(const ZeSampleBuffer& buffer);

    ZeAlignedArray<float> m_spectrum;
    ZeAlignedArray<float> m_work;
    ZeAlignedArray<float> m_work2;
};
