// ZeMinimumPhase: the minimum-phase response with the same magnitude spectrum as a given one.
#pragma once

#include "dsp/spectral/ZeFFTDouble.h"

#include <cstdint>
#include <vector>

/// Turns an impulse response into its minimum-phase form by the real cepstrum (homomorphic method,
/// double precision): the log magnitude spectrum is transformed back, folded onto positive
/// quefrencies, transformed again and exponentiated. Keeps its transform and work arrays between
/// calls, rebuilding them only when the size changes. One thread at a time. Throws ZeException
/// "Impulse response is too long to process." for a destination above 5760000 samples (120 s at
/// 48 kHz), std::bad_alloc otherwise.
class ZeMinimumPhase
{
public:
    static constexpr int32_t kMaxLength = 5760000;

    /// Writes destinationLength samples. Nothing happens for an empty source or a destination
    /// shorter than the source. The transform covers eight times the destination length rounded up
    /// to a power of two (at most 2^24 points, at least twice the destination).
    void Convert(const float* source, int32_t sourceLength, float* destination, int32_t destinationLength);

    /// The size of the transform in use (0 before the first conversion).
    int32_t GetTransformSize() const noexcept { return m_fft.GetSize(); }

private:
    ZeFFTDouble m_fft;
    std::vector<double> m_work;
    /// The log magnitudes of the half spectrum (h + 1 values), kept with the work array.
    std::vector<double> m_magnitudes;
};
