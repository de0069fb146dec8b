// ZeSpectralBandSplitter set-up, the per-bin band gains and the band buffer.
#include "dsp/spectral/ZeSpectralBandSplitter.h"

#include "dsp/delays/ZeDelayLine.h"
#include "kernels/ZeElementKernels.h"
#include "kernels/ZeMeasureKernels.h"
#include "kernels/ZePairKernels.h"
#include "kernels/ZePrecisionKernels.h"
#include "kernels/ZeTransformLoops.h"

#include <algorithm>
#include <cmath>

// Splits a signal into bands by weighting the magnitude of every spectral bin according to a level
// measured for it, leaving its phase alone. Setup must come first: it derives thresholds and
// followers from the settings and prepares the base class with one input group and one output
// group per band. GetBand for band 0 then drives the whole block through Process, which calls
// ProcessSpectrum once per hop and fills the band buffers; requests for the other bands only copy
// from those buffers. BandGainDb holds the rule that shares a bin among the bands.
void ZeSpectralBandSplitter::Setup(ZeSpectralBandSplitterSettings& settings)
{
    settings.channelStride = std::max(settings.channelStride, settings.channels);
    m_settings = settings;
    ZeSpectralBandSplitterSettings& s = m_settings;
    // From here on only the stored copy is corrected, so the caller's record keeps its own band
    // count.
    s.bands = std::max(s.bands, 1);
    // Surplus crossover levels are dropped and absent ones become 0 dB, which keeps the threshold
    // loop below within bounds.
    s.crossoverLevels.resize(s.bands - 1, 0.0);
    Prepare(s.fftSize, s.overlap, 1, s.bands, s.channels, s.channelStride);
    m_steepness = std::abs(s.steepness);
    // A steepness of 0 makes every product in BandGainDb zero, so each band then receives the full
    // signal.
    const double spread = m_steepness > 0 ? 6.0 / m_steepness : 0.0;
    m_lower.resize(s.bands - 1);
    m_upper.resize(s.bands - 1);
    for (int32_t i = 0; i + 1 < s.bands; ++i)
    {
        // The threshold a band must exceed lies above the crossover and the one it must stay under
        // lies below. With a crossover at -40 dB and a steepness of 3 the spread is 2, giving -38
        // and -42; a bin at -40 dB is 2 dB short of each and gets -6 dB in both neighbours.
        m_lower[i] = s.crossoverLevels[i] + spread;
        m_upper[i] = s.crossoverLevels[i] - spread;
    }
    const int32_t bins = GetBlockSize() / 2;
    m_magnitude.resize(bins + 1);
    m_phase.resize(bins + 1);
    m_level.resize(bins + 1);
    m_smoothed.resize(bins + 1);
    m_levelDb.resize(bins + 1);
    m_bandMagnitude.resize(bins + 1);
    m_widePhase.resize(bins + 1);
    m_followers.clear();
    if (s.mode == 1)
    {
        // Followers advance once per frame, so times are converted at the frame rate: 48000 Hz
        // with a hop of 512 gives 93.75 frames per second, and 0.05 s becomes 4 frames.
        const double frameRate = s.sampleRate / GetHop();
        // The window holds whole frames (truncated, at least one), as a delay line of that time does.
        const int32_t frames = std::max(1, static_cast<int32_t>(frameRate * s.transientTime));
        // This is the splitter's own m_scale, separate from the private overlap-add scale of the
        // base class.
        m_scale = frameRate / 44100.0;
        m_range = ZeTransientRange(s.transientTime);
        const double product = s.releaseTime * frameRate;
        // Decay factor per frame: 0.01 s at 93.75 frames per second gives exp(-1 / 0.9375) =
        // 0.344. A release time of zero gives 0, so nothing is held.
        m_release = std::abs(product) < 1e-10 ? 0.0 : std::exp(-1.0 / product);
        m_followers.assign(s.channels, std::vector<Follower>(bins + 1));
        for (auto& channel : m_followers)
            for (Follower& f : channel)
                f.window.assign(frames, 0.0);
    }
    m_bandBuffer.assign(static_cast<size_t>(s.bands) * s.channelStride,
                        std::vector<float>(static_cast<size_t>(std::max(s.maximumBlock, 0))));
    // Only sized here; GetBand fills in the addresses when it is asked for band 0.
    m_bandPointers.resize(m_bandBuffer.size());
}

void ZeSpectralBandSplitter::Reset() noexcept
{
    ResetBuffers();
    for (auto& channel : m_followers)
        for (Follower& f : channel)
        {
            // Window and sum have to be cleared together, because the sum is updated by
            // differences and would keep any mismatch.
            std::fill(f.window.begin(), f.window.end(), 0.0);
            f.position = 0;
            f.sum = 0.0;
            f.envelope = 0.0;
        }
}

void ZeSpectralBandSplitter::GetBand(int32_t band, const float* const* input, float* const* output, int32_t count)
{
    const ZeSpectralBandSplitterSettings& s = m_settings;
    if (band == 0)
    {
        for (size_t c = 0; c < m_bandBuffer.size(); ++c)
        {
            if (static_cast<int32_t>(m_bandBuffer[c].size()) < count)
                m_bandBuffer[c].resize(count);
            // Taken anew for each block, since a resize may move the samples.
            m_bandPointers[c] = m_bandBuffer[c].data();
        }
        Process(input, m_bandPointers.data(), count);
    }
    // The check follows the split, and a band out of range leaves output untouched. For later
    // bands count must not exceed the one given with band 0.
    if (band < 0 || band >= s.bands)
        return;
    for (int32_t c = 0; c < s.channels; ++c)
        std::copy(m_bandPointers[band * s.channelStride + c], m_bandPointers[band * s.channelStride + c] + count,
                  output[c]);
}

double ZeSpectralBandSplitter::BandGainDb(int32_t band, double levelDb) const noexcept
{
    double gain = 0.0;
    const int32_t crossovers = m_settings.bands - 1;
    // Crossovers under the band cut levels that are too low, those above it cut levels that are
    // too high, and the cuts add up. With crossovers at -60 and -30 dB and a steepness of 3, band
    // 1 at -64 dB gets (-64 + 58) * 3 = -18 dB from the first and nothing from the second.
    for (int32_t i = 0; i < band; ++i)
        gain += std::min((levelDb - m_lower[i]) * m_steepness, 0.0);
    for (int32_t i = band; i < crossovers; ++i)
        gain += std::min((m_upper[i] - levelDb) * m_steepness, 0.0);
    return gain;
}

void ZeSpectralBandSplitter::ProcessSpectrum(float* const* inputSpectra, float* const* outputSpectra, int32_t n)
{
    const ZeSpectralBandSplitterSettings& s = m_settings;
    const int32_t bins = n / 2;
    const double levelScale = std::sqrt(1.0 / n);
    for (int32_t c = 0; c < s.channels; ++c)
    {
        const float* x = inputSpectra[c];
        // Bins 0 (0 Hz) and n / 2 are real in the packed layout; their phase is their sign. The
        // complex bins between them go through the pair kernels.
        m_magnitude[0] = std::abs(x[0]);
        m_phase[0] = static_cast<float>(std::atan2(0.0, static_cast<double>(x[0])));
        if (bins > 0)
        {
            m_magnitude[bins] = std::abs(x[1]);
            m_phase[bins] = static_cast<float>(std::atan2(0.0, static_cast<double>(x[1])));
            magnitudesOfPairsFloat(m_magnitude.data() + 1, x + 2, bins - 1);
            phasesOfPairsFloat(m_phase.data() + 1, x + 2, bins - 1);
        }
        for (int32_t k = 0; k <= bins; ++k)
        {
            // The level is kept apart from the magnitude: tilt, smoothing and followers alter only
            // the choice of band, while the output is built from the untouched magnitude.
            m_level[k] = static_cast<float>(m_magnitude[k] * levelScale);
            m_widePhase[k] = m_phase[k];
        }
        if (std::abs(s.tilt) >= 1e-10 && bins > 0)
        {
            // dB per octave above 20 Hz over the bins below Nyquist; the Nyquist bin of the packed
            // layout gets the same gain law at its own frequency.
            applySpectralTiltFloat(m_level.data(), m_level.data(), bins, s.tilt, s.sampleRate);
            const float exponent = static_cast<float>(s.tilt * 0.16609640474436813);
            // The bin count cancels out, leaving sampleRate / 40, the Nyquist frequency in units
            // of 20 Hz: 1200 at 48000 Hz.
            const auto nyquist = static_cast<float>(bins * (s.sampleRate / (static_cast<double>(bins) * 40)));
            applyPowerLawGain(&exponent, &m_level[bins], &m_level[bins], &nyquist, 1);
        }
        if (s.smoothingBins > 0)
        {
            // Centred over smoothingBins bins (half before, the rest from the bin on); bins beyond
            // either end count as silent, so the lowest and highest bins are averaged down.
            filterMovingAverageFloat(m_smoothed.data(), m_level.data(), bins + 1, s.smoothingBins, 1);
            std::copy(m_smoothed.begin(), m_smoothed.end(), m_level.begin());
        }
        if (s.mode == 1 && c < static_cast<int32_t>(m_followers.size()))
        {
            for (int32_t k = 0; k <= bins; ++k)
            {
                Follower& f = m_followers[c][k];
                const double size = static_cast<double>(f.window.size());
                // The floor of 1e-8 avoids a division by zero and makes steady silence read as a
                // ratio of 1, which is no rise.
                const double before = std::max(f.sum / size, 1e-8);
                // Swaps the oldest level for the new one, so the cost does not depend on the
                // window length.
                f.sum += m_level[k] - f.window[f.position];
                f.window[f.position] = m_level[k];
                f.position = (f.position + 1) % static_cast<int32_t>(f.window.size());
                const double after = std::max(f.sum / size, 1e-8);
                const double ratio = after / before;
                const double v = ratio <= 1.0 ? 0.0 : std::min((ratio - 1.0) * m_scale, m_range) / m_range;
                // The envelope jumps up at once to a larger rise and otherwise decays by m_release
                // per frame.
                f.envelope = std::max(m_release * f.envelope, v);
                // In this mode the crossover levels apply to the envelope: a full transient reads
                // 0 dB, 0.1 reads -20 dB, and zero ends at the -300 dB floor set below.
                m_level[k] = static_cast<float>(std::min(1.0, f.envelope));
            }
        }
        // The levels in dB: the natural logarithm of the level (at least 1e-15) times 20 / ln 10.
        for (int32_t k = 0; k <= bins; ++k)
            m_levelDb[k] = std::max(m_level[k], 1e-15f);
        logFloat(m_levelDb.data(), m_levelDb.data(), bins + 1);
        scaleConvertFloatToFloat(m_levelDb.data(), m_levelDb.data(), bins + 1, 8.68588924407959f);
        for (int32_t b = 0; b < s.bands; ++b)
        {
            // The same band-by-stride layout is used by GetBand when it picks a band's channels.
            float* y = outputSpectra[c + b * s.channelStride];
            for (int32_t k = 0; k <= bins; ++k)
                m_bandMagnitude[k] = m_magnitude[k] * std::exp(BandGainDb(b, m_levelDb[k]) * 0.115129254758358);
            // The real bins keep their sign; the complex ones come back from polar form in one pass.
            y[0] = static_cast<float>(m_bandMagnitude[0] * std::cos(m_widePhase[0]));
            if (bins > 0)
            {
                y[1] = static_cast<float>(m_bandMagnitude[bins] * std::cos(m_widePhase[bins]));
                polarToComplexDouble(y + 2, m_bandMagnitude.data() + 1, m_widePhase.data() + 1, bins - 1, false);
            }
        }
    }
}
