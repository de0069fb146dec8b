// ZeSpectralBlockProcessor: a short-time FFT processor with resynthesis whose spectrum hook moves
// the peaks found by an embedded pitch detector, for processing whole sample buffers.
#pragma once

#include "dsp/ZePitchDetector.h"
#include "dsp/spectral/ZeFFTBlockProcessor.h"

#include <cstdint>
#include <vector>

/// Overlap 0.75 and three factors, each 1.0 by default: the first moves every spectral peak by
/// its ratio, the second moves the spectral envelope (formants) by its own ratio (1 leaves the
/// plain peak shift), the third mixes the shifted spectrum with the unchanged one (1 = shifted
/// only). With all three at 1 the sound passes unchanged apart from the processor's latency of
/// one block. Process (from ZeSpectralProcessor) writes count samples for count samples in.
/// One thread at a time; throws std::bad_alloc only.
class ZeSpectralBlockProcessor : public ZeSpectralProcessor
{
public:
    ZeSpectralBlockProcessor();
    ~ZeSpectralBlockProcessor() override;

    /// Sets the block size (a power of two, at least 4) and the rate, and restarts the stream.
    void Setup(int32_t blockSize, double sampleRate);
    void Reset() override;

    double m_factor1 = 1.0;
    double m_factor2 = 1.0;
    double m_factor3 = 1.0;

    const ZePitchDetector& GetDetector() const noexcept { return m_detector; }

protected:
    void OnSpectrum(int32_t size, float* spectrum) override;

private:
    ZePitchDetector m_detector;
    ZePitchDetector::SynthesisState m_synthesis;
    std::vector<float> m_dry;
    double m_sampleRate = 48000.0;
};
