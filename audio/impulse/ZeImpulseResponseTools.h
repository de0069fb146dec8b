// Level normalisation of impulse responses: peak and energy bound, and loudness matching against
// K-weighted pink (or white) noise.
#pragma once

#include <cstdint>

class ZeSampleBuffer;

/// A gain that maps the larger of the peak P and sqrt(E) / P (E the sum of squares) over all
/// channels to 0.5; 1 for a silent response (peak below 1e-10).
float PeakAndEnergyNormalizationGain(const float* const* channels, int32_t length, int32_t channelCount) noexcept;

/// The gain that keeps a reference noise as loud after convolution with the response as before:
/// the noise (mode 0: pink noise measured through the K-weighting pre-filter of ITU-R BS.1770;
/// mode 1: white noise) is convolved circularly with the response over the response length plus
/// three seconds, and the levels of the last max(length, one second) samples are compared. A
/// silent response gives 1. Throws std::bad_alloc only.
double LoudnessMatchingGain(double sampleRate, const float* response, int32_t length, int32_t mode);

/// In place: peakMode scales every channel so that the peak becomes 0.5 (a silent buffer stays);
/// otherwise every channel is scaled by the loudness-matching gain of channel 0 (mode 0).
void NormalizeImpulseResponse(ZeSampleBuffer& buffer, bool peakMode);
