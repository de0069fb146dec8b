// ZeSpectralBandSplitter: splits a signal into bands by the level or the transientness of each bin of
// its short-time spectrum.
#pragma once

#include "dsp/spectral/ZeSTFTProcessor.h"

#include <cstdint>
#include <vector>

/// The settings of a ZeSpectralBandSplitter.
struct ZeSpectralBandSplitterSettings
{
    int32_t mode = 1;
    int32_t channels = 1;
    int32_t channelStride = 2;
    int32_t fftSize = 2048;
    int32_t bands = 0;
    double sampleRate = 0.0;
    double overlap = 0.75;
    /// bands - 1 crossover levels in dB, ascending.
    std::vector<double> crossoverLevels;
    double steepness = 0.0;
    double tilt = 0.0;
    int32_t smoothingBins = 0;
    double transientTime = 0.05;
    double releaseTime = 0.01;
    /// The longest block GetBand is given: Setup makes the band buffers this long, so that no block
    /// up to it allocates (a longer one grows them on its way).
    int32_t maximumBlock = 4096;
};

/// Gives every bin of every frame to the bands by its level: mode 0 by the bin's level in dB, mode 1
/// by a transient measure (a rise of the bin's level over its recent mean, held by a release). Band 0
/// takes the quiet (or steady) bins, the last band the loud (or transient) ones; at a crossover both
/// neighbours are 6 dB down and the transition spans 6 / steepness dB on each side, so a steep
/// setting sends each bin to one band and the bands add up to the input. The levels may be tilted
/// (dB per octave) and smoothed across bins first.
///
/// One thread at a time; Setup allocates (std::bad_alloc), GetBand does not.
class ZeSpectralBandSplitter : public ZeSTFTProcessor
{
public:
    /// Takes the settings (raising channelStride to at least channels, also in the caller's record),
    /// prepares the transform buffers, the thresholds and, in mode 1, the followers.
    void Setup(ZeSpectralBandSplitterSettings& settings);
    /// Clears the transform buffers and every follower.
    void Reset() noexcept;
    /// Band b of the last block: for b = 0 the block is first split (input holds `channels` pointers
    /// of count samples); then the band's channels are copied to output. Ask for band 0 first.
    void GetBand(int32_t band, const float* const* input, float* const* output, int32_t count);

    const std::vector<double>& GetLower() const noexcept { return m_lower; }
    const std::vector<double>& GetUpper() const noexcept { return m_upper; }
    const ZeSpectralBandSplitterSettings& GetSettings() const noexcept { return m_settings; }
    /// The gain in dB that band b gives a bin of the given level.
    double BandGainDb(int32_t band, double levelDb) const noexcept;

protected:
    void ProcessSpectrum(float* const* inputSpectra, float* const* outputSpectra, int32_t n) override;

private:
    struct Follower
    {
        std::vector<double> window;
        int32_t position = 0;
        double sum = 0.0;
        double envelope = 0.0;
    };

    ZeSpectralBandSplitterSettings m_settings;
    std::vector<double> m_lower;
    std::vector<double> m_upper;
    double m_steepness = 0.0;
    double m_scale = 0.0;
    double m_range = 1.0; ///< the rise measure that reads as a full transient (ZeTransientRange)
    double m_release = 0.0;
    std::vector<std::vector<Follower>> m_followers;
    std::vector<std::vector<float>> m_bandBuffer;
    std::vector<float*> m_bandPointers;
    std::vector<float> m_magnitude;
    std::vector<float> m_phase;
    std::vector<float> m_level;
    std::vector<float> m_smoothed;
    std::vector<float> m_levelDb;
    std::vector<double> m_bandMagnitude; ///< one band's magnitudes, handed to the polar kernel
    std::vector<double> m_widePhase;     ///< the phases widened for the polar kernel
};
