/*
 * Shifts the spectral peaks of each block and blends the result with the untouched spectrum. Setup
 * stores rate and block size, then Reset prepares the detector and its synthesis state from them,
 * so Setup has to come before the first block. OnSpectrum analyses the incoming bins, clears them
 * and lets the detector write the shifted peaks into the same array.
 */
#include "audio/spectral/ZeSpectralBlockProcessor.h"

#include <algorithm>
#include <cmath>

ZeSpectralBlockProcessor::ZeSpectralBlockProcessor()
{
    m_overlap.m_overlapRatio = 0.75;
}

ZeSpectralBlockProcessor::~ZeSpectralBlockProcessor() = default;

void ZeSpectralBlockProcessor::Setup(int32_t blockSize, double sampleRate)
{
    m_sampleRate = sampleRate;
    m_overlap.m_blockSize = blockSize;
    UpdateBlockSize();
    Reset();
}

void ZeSpectralBlockProcessor::Reset()
{
    ZeSpectralProcessor::Reset();
    // Before Setup the block size may still be 0, which gives the detector nothing to prepare for.
    if (m_overlap.m_blockSize == 0)
        return;
    m_detector.Setup(m_overlap.m_overlapRatio, m_sampleRate, m_overlap.m_blockSize);
    m_detector.PrepareState(m_synthesis);
}

void ZeSpectralBlockProcessor::OnSpectrum(int32_t size, float* spectrum)
{
    const double mix = std::clamp(m_factor3, 0.0, 1.0);
    // Unit factors leave the spectrum as it is: no analysis, no resynthesis error.
    if (std::fabs(m_factor1 - 1.0) < 1e-10 && std::fabs(m_factor2 - 1.0) < 1e-10)
        return;
    if (mix < 1e-10)
        return;
    const int32_t h = m_detector.m_blockSize / 2;
    m_detector.AnalyseSpectrum(spectrum, 0, h);
    m_detector.FindPeaks(h);
    // The smoother takes the rate and forms its exponent rate / bins x 0.021333... itself.
    m_detector.ComputeEnvelope(m_detector.m_sampleRate);
    const bool dry = mix < 1.0;
    // The copy must precede the fill below, which wipes the input.
    if (dry)
        m_dry.assign(spectrum, spectrum + size);
    std::fill(spectrum, spectrum + size, 0.0f);
    const bool formants = std::fabs(m_factor2 - 1.0) >= 1e-10;
    m_detector.PitchShift(m_factor1, 1.0, formants ? 1.0 : 0.0, m_factor2, m_synthesis, spectrum, false);
    if (dry)
    {
        const auto wet = static_cast<float>(mix);
        const auto keep = static_cast<float>(1.0 - mix);
        for (int32_t k = 0; k < size; ++k)
            spectrum[k] = wet * spectrum[k] + keep * m_dry[static_cast<size_t>(k)];
    }
}
