// ZeLoudnessMeasurement: gated integrated loudness and loudness range after ITU-R BS.1770 and EBU
// Tech 3342, and ZeTruePeakDetector, the oversampling peak reading of ITU-R BS.1770 annex 2.
#pragma once

#include "dsp/filters/ZeBiquadCascade.h"

#include <cstdint>
#include <vector>

/// Measures a programme from its start (or the last Reset): each channel is K-weighted (unless
/// prefiltering is off), squared and weighted (1.0 for channels 0 to 2, 1.41 from channel 3 on).
/// Every 100 ms the mean power of the last 400 ms (a gating block) and of the last 3 s (a
/// short-term block) are sorted into fine histograms (0.01 LU bins from -70 to +30 LUFS, each with
/// the power sum of its blocks), so the gated means and the range percentiles need no list of
/// blocks and Process never allocates.
///
/// Set-up (SetChannelCount, SetSampleRate, Prepare) allocates and runs on the owner's thread while
/// Process does not run (the owner holds its processing lock); Process and Reset run on the audio
/// thread. Readings are plain values, safe to read from another thread a block late.
class ZeLoudnessMeasurement
{
public:
    static constexpr int32_t kBinsPerLU = 100;
    static constexpr double kLowestLUFS = -70.0;
    static constexpr int32_t kBins = 100 * kBinsPerLU;

    /// The channel count; the maximum kept only grows.
    void SetChannelCount(int32_t channels);
    void SetSampleRate(double sampleRate) noexcept { m_sampleRate = sampleRate; }
    /// Sizes the per-channel states and histograms for the count and rate, sets up the K-weighting
    /// and starts afresh.
    void Prepare();
    /// Forgets everything measured (no allocation).
    void Reset() noexcept;
    /// Measures n samples of `channels` channels; a null channel pointer (or a null array) counts as
    /// silence. Blocks of any length; no allocation.
    void Process(const float* const* inputs, int32_t channels, int32_t n) noexcept;

    /// The gated integrated power (absolute gate -70 LUFS, relative gate -10 LU); 0 before the first
    /// gating block or when every block is below the absolute gate.
    double GetIntegratedPower() const noexcept;
    /// The low (10th percentile) and high (95th percentile) powers of the short-term blocks that
    /// pass the absolute gate and the relative gate of -20 LU; both 0 without such blocks.
    void GetRangePowers(double& low, double& high) const noexcept;
    /// The mean power of the last 400 ms and of the last 3 s (shorter while the programme is young).
    double GetMomentaryPower() const noexcept;
    double GetShortTermPower() const noexcept;

    /// Power to LUFS: 10 log10(power) - 0.691, with power at least 1e-20.
    static double PowerToLUFS(double power) noexcept;

    bool prefiltering = true;

private:
    struct Histogram
    {
        std::vector<uint32_t> counts;
        std::vector<double> sums;
        /// Blocks above the absolute gate and their power sum.
        uint64_t count = 0;
        double sum = 0.0;
        void Resize();
        void Clear() noexcept;
        void Add(double power) noexcept;
        /// The mean power of the blocks at or above the threshold power.
        double GatedMean(double threshold) const noexcept;
        /// The mean power of the bin that holds the block at rank (0-based) among those at or above
        /// the threshold.
        double PowerAtRank(double threshold, uint64_t rank, uint64_t& total) const noexcept;
        uint64_t CountFrom(double threshold) const noexcept;
    };
    void EndSubBlock() noexcept;

    ZeKWeightingFilter m_filter;
    std::vector<ZeKWeightingState> m_states;
    int32_t m_maximumChannels = 0;
    double m_sampleRate = 48000.0;
    int32_t m_subBlockLength = 4800;
    int32_t m_subBlockFill = 0;
    double m_subBlockSum = 0.0;
    /// The power sums of the last 30 sub-blocks of 100 ms, a ring.
    double m_subBlocks[30] = {};
    int32_t m_subBlockIndex = 0;
    int64_t m_subBlockCount = 0;
    Histogram m_gating;
    Histogram m_shortTerm;
};

/// The true peak of ITU-R BS.1770 annex 2: each channel is upsampled by the factor (the smallest k
/// with k x rate >= 192 kHz) through a polyphase windowed-sinc low-pass at 0.4535 of the input rate,
/// and the largest absolute value of the result is the reading. Prepare allocates (owner's thread);
/// Process runs on the audio thread without allocation.
class ZeTruePeakDetector
{
public:
    static constexpr int32_t kTapsPerPhase = 32;

    /// The oversampling factor for a rate: (round(rate) + 191999) / round(rate), at least 1.
    static int32_t FactorFor(double sampleRate) noexcept;
    void Prepare(int32_t channels, double sampleRate);
    void Reset() noexcept;
    /// The largest absolute value of channel c's upsampled block (the block itself with factor 1).
    float Process(int32_t channel, const float* samples, int32_t n) noexcept;
    int32_t GetFactor() const noexcept { return m_factor; }
    /// The filter: phase p's kTapsPerPhase taps from p * kTapsPerPhase on, newest input first.
    const std::vector<float>& GetCoefficients() const noexcept { return m_coefficients; }

private:
    int32_t m_factor = 1;
    /// m_factor phases of kTapsPerPhase coefficients.
    std::vector<float> m_coefficients;
    /// Per channel: the last kTapsPerPhase inputs, twice in a row so that a window is contiguous.
    std::vector<float> m_history;
    std::vector<int32_t> m_positions;
};
