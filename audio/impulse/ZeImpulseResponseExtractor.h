// ZeImpulseResponseExtractor: the impulse response of a device or room from a recording of a test
// signal played through it, by regularised spectral division.
#pragma once

#include "dsp/spectral/ZeFFTDouble.h"

#include <cstdint>
#include <vector>

class ZeSampleBuffer;

/// Divides the spectrum of every recorded channel by the spectrum of the test signal, inside a
/// frequency band and only where the test signal has enough energy, transforms back, normalises
/// each channel to peak 0.5, then trims, fades and loudness-matches the result (PostProcess).
/// Keeps its work arrays between calls. One thread at a time.
///
/// Failures (ZeException): "Test signal is empty." and "Deconvolution stream is too short." leave
/// the output untouched; "Complex division by zero." leaves it reshaped with the channels finished
/// so far; "Begin cannot follow the end in fade-in/out processing." from PostProcess. The test
/// signal stays trimmed (and resampled) after an error.
class ZeImpulseResponseExtractor
{
public:
    /// Leading samples below it are removed (off at 0.9999999999 and above).
    float StartThreshold = 0.001f;
    /// Trailing samples below it are removed (off at 0.9999999999 and above).
    float EndThreshold = 1e-6f;
    /// The fraction of the length where the linear fade-out starts (off at 0.9999999999 and above).
    double FadeOutStart = 1.0;
    /// The test spectrum is used only where its magnitude exceeds this fraction of its largest.
    double Regularization = 0.001;
    /// Band limits in Hz: no limit at 20.00001 Hz or below and at 19999.99999 Hz or above.
    double LowFrequency = 20.0;
    double HighFrequency = 20000.0;
    /// Bit 0: match the loudness at the end (set by default).
    uint8_t flags = 1;

    /// One response channel per recording channel (test channel c mod its channel count) into output.
    void Extract(const ZeSampleBuffer& recording, ZeSampleBuffer& testSignal, ZeSampleBuffer& output);
    /// Trims, fades and loudness-matches a response in place.
    void PostProcess(ZeSampleBuffer& buffer);

private:
    std::vector<double> m_recordingSpectrum;
    std::vector<double> m_testSpectrum;
    std::vector<double> m_testMagnitudes;
    ZeFFTDouble m_fft;
};
