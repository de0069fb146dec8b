// Spectral peaks with their regions, the two-pass envelope smoother, the autocorrelation period estimate
// and the synthesis of a complex spectrum from magnitudes and phases.
#pragma once

#include <cstdint>

class ZeFFT;

/// Writes the bins that are strictly greater than their two neighbours on each side (bins 2 to
/// count - 3, ascending) to peaks, at most min(maxPeaks, count) of them, and returns their number k.
/// With regionBounds (k + 1 entries), region i covers the bins regionBounds[i] .. regionBounds[i + 1]
/// - 1: bound 0 is 1, each inner bound is the first smallest value between two peaks, bound k is
/// count (with no peak, bound 0 is count). No peaks for count <= 4.
int32_t FindSpectralPeaks(const float* values, int32_t count, int32_t* peaks, int32_t* regionBounds, int32_t maxPeaks);

/// Smooths in place with one backward first-order pass of unit gain and one forward leaky sum of
/// gain factor / (1 - factor); callers use the result for shape decisions, not levels.
void SmoothTwoPass(float* values, int32_t count, float factor) noexcept;

/// dst = src smoothed by three SmoothTwoPass rounds (factors 0.7^k, 0.5^k, 0.3^k with
/// k = width / count × 0.021333…); dst and src may not overlap unless equal.
void SmoothSpectralEnvelope(const float* src, float* dst, int32_t count, double width) noexcept;

/// The period of the samples in samples, from their autocorrelation computed with fft (resized as
/// needed; the caller's, one thread at a time): the strongest extreme after the first positive and
/// negative lobes. *periods = count / period. Both are -1 for a signal with too little energy.
int32_t EstimatePeriod(int32_t count, const float* samples, int32_t* periods, ZeFFT& fft);
/// The length EstimatePeriod transforms for count samples: 2 × count rounded up to a power of two.
int32_t EstimatePeriodLength(int32_t count) noexcept;
/// EstimatePeriod with the caller's scratch of at least EstimatePeriodLength(count) floats; with fft
/// already of that length it allocates nothing (the audio thread's form).
int32_t EstimatePeriod(int32_t count, const float* samples, int32_t* periods, ZeFFT& fft, float* scratch);

/// Writes, or with accumulate adds to, the complex bins 1 .. n - 1 of spectrum (interleaved float
/// pairs re, im) the polar values magnitudes[k]·(cos phases[k], sin phases[k]), computed in double
/// precision (phases below 1e6 in magnitude keep full accuracy). Bin 0 (the DC and Nyquist terms
/// in packed order) is not touched; nothing for n below 2.
void AddPolarSpectrum(int32_t n, const double* magnitudes, const double* phases, float* spectrum,
                      bool accumulate) noexcept;
