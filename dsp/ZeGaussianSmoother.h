// ZeGaussianSmoother: smooths float arrays (spectra, curves) with a normalised bell-shaped kernel.
#pragma once

#include "core/containers/ZeArray.h"
#include "dsp/spectral/ZeFFT.h"

#include <cstdint>

/// A symmetric kernel of 2n + 1 taps exp(-(2k / width)^2), optionally pulled towards a box, summing
/// to 1. Process extends both ends of the array by their edge values, so a constant stays constant;
/// long kernels (n above 30) run through the FFT. Owns its taps, work buffer and kernel spectrum;
/// one thread at a time; may throw std::bad_alloc when a buffer grows.
class ZeGaussianSmoother
{
public:
    /// Rebuilds the kernel for a width in array elements (n = ceil(width)) and a blend 0 … 1 towards
    /// a box. Nothing when both are within 1e-10 of the present ones; n <= 0 keeps the old taps.
    void SetWidth(double width, double blend);
    /// Smooths count values; output may be the input. allowFFT lets kernels above 30 taps per side
    /// use the FFT (same values within rounding).
    void Process(const float* input, float* output, int32_t count, bool allowFFT);
    /// As Process for one period of a periodic signal: the array is extended by its own other end
    /// instead of its edge values.
    void ProcessPeriodic(const float* input, float* output, int32_t count, bool allowFFT);

    int32_t GetHalfWidth() const noexcept { return m_halfWidth; }
    double GetWidth() const noexcept { return m_width; }
    double GetBlend() const noexcept { return m_blend; }
    const float* GetTaps() const noexcept { return m_taps.Items(); }
    double GetKernelSum() const noexcept { return m_kernelSum; }
    bool IsFFTKernelReady() const noexcept { return m_fftKernelReady != 0; }

private:
    void Run(const float* input, float* output, int32_t count, bool allowFFT, bool periodic);

    int32_t m_halfWidth = 0;
    double m_width = 0.0;
    double m_blend = 0.0;
    ZeAlignedArray<float> m_taps;
    int32_t m_fftKernelReady = 0;
    double m_kernelSum = 0.0;
    ZeAlignedArray<float> m_work;
    int32_t m_fftLength = 0;
    ZeFFT m_fft;
    ZeAlignedArray<float> m_kernelSpectrum;
};
