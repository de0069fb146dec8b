// The spectral leaves of the networks (pitch shifter, spectral decay) and the transient, noise and
// convolution-noise leaves.
#pragma once

#include "dsp/ZePitchDetector.h"
#include "dsp/spectral/ZeFFTBlockProcessor.h"
#include "networks/algorithms/ZeAlgorithmNode.h"

#include <algorithm>

class ZeConvolutionNoise;

/// The pitch node's per-channel engine: a short-time FFT processor with resynthesis (overlap 0.75)
/// whose spectrum hook analyses the spectrum with a pitch detector and replaces it by the spectrum
/// with every peak moved by the pitch ratio, each moved bin weighted by the spectral envelope: the
/// second ratio is how far the envelope follows the bin to its new place, the mix scales the
/// envelope. One thread at a time; throws std::bad_alloc only.
class ZeSpectralPitchShifter : public ZeSpectralProcessor
{
public:
    ZeSpectralPitchShifter();
    ~ZeSpectralPitchShifter() override;

    /// Sets the block size (a power of two) and the rate; a new size or rate restarts the stream.
    void SetBlockSize(int32_t blockSize, double sampleRate);
    /// Applies the current block size (window and arrays) at a new rate, then sets up the analysis
    /// for it and restarts the stream.
    void SetSampleRate(double sampleRate);
    /// Sets detector up for frames of blockSize samples that overlap by the given fraction at the
    /// rate, and sizes the shifter's per-bin arrays to blockSize / 2 bins (output phases zeroed).
    void SetupAnalysis(ZePitchDetector& detector, double overlap, double sampleRate, int32_t blockSize);
    void Reset() override;
    /// Frees the output phases; the next SetBlockSize makes them again, at
    /// any size and rate, before blocks run.
    void FreeOutput();

    double m_pitchRatio = 1.0;
    double m_secondRatio = 1.0;
    double m_mix = 1.0;

    const ZePitchDetector& GetDetector() const noexcept { return m_detector; }

protected:
    void OnSpectrum(int32_t size, float* spectrum) override;
    /// Zeroes count floats of the spectrum.
    virtual void ClearSpectrum(int32_t count, float* spectrum);
    /// Writes the shifted spectrum from the detector's analysis into spectrum.
    virtual void ShiftSpectrum(int32_t count, float* spectrum);

private:
    /// The frames overlap by three quarters.
    static constexpr double kOverlap = 0.75;

    ZePitchDetector m_detector;
    ZePitchDetector::SynthesisState m_synthesis;
    double m_sampleRate = 48000.0;
};

/// Pitch shift by a given (or the network's default) number of semitones per channel, through one
/// owned ZeSpectralPitchShifter per channel.
class ZeAlgorithmPitch : public ZeAlgorithmNode
{
public:
    ZeAlgorithmPitch();
    ~ZeAlgorithmPitch() override;

    void SetParameters(ZeString text) override;
    /// Adds the samples of one channel's buffers that the parameters size to the settings' count.
    void Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3]) override;
    void Release() override;
    void Initialize(int32_t channel, ZeAlgorithmContext& context) override;
    void Process(int32_t channel, const float* in, float* out, int32_t samples) override;
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;

    int32_t GetBlockSize() const noexcept { return m_blockSize; }
    bool IsShiftGiven() const noexcept { return m_shiftGiven; }
    double GetShift() const noexcept { return m_shift; }
    double GetSpread() const noexcept { return m_spread; }
    double GetMix() const noexcept { return m_mix; }
    const ZeSpectralPitchShifter& GetShifter(int32_t channel) const noexcept
    {
        return *m_shifters[static_cast<size_t>(channel)];
    }

private:
    std::vector<std::unique_ptr<ZeSpectralPitchShifter>> m_shifters;
    bool m_shiftGiven = false;
    bool m_spreadGiven = false;
    double m_shift = 0.0;
    double m_spread = 0.0;
    double m_mix = 1.0;
    int32_t m_blockSize = 1024;
};

class ZeAlgorithmSpectral;

/// The spectral node's per-channel processor: its spectrum hook runs the per-bin decay law on its
/// channel's bin states and gives every bin a random phase.
class ZeSpectralDecayProcessor : public ZeSpectralProcessor
{
public:
    explicit ZeSpectralDecayProcessor(const ZeAlgorithmSpectral& node)
        : m_node(node)
    {
    }

    /// The base's window and arrays, and the work arrays of one spectrum (made here, not per block).
    void UpdateBlockSize() override;

    /// The channel's bin states: two doubles (held power, smoothed magnitude) per bin.
    std::vector<double>* m_states = nullptr;

protected:
    void OnSpectrum(int32_t size, float* spectrum) override;

private:
    const ZeAlgorithmSpectral& m_node;
    // One spectrum's powers, magnitudes and phases (sized with the block, not per block).
    std::vector<float> m_power;
    std::vector<double> m_magnitudes;
    std::vector<double> m_phases;
};

/// A short-time-spectrum reverberator: every bin rises with the attack time, holds its power with
/// the hold time and falls by 60 dB over the reverb time (shaped by the network's shelves), with
/// random phases drawn from the framework's global random state. Owns its processors.
class ZeAlgorithmSpectral : public ZeAlgorithmNode
{
public:
    /// Per bin: 1, 0, the rise, fall and hold coefficients.
    struct BinRecord
    {
        double one = 1.0;
        double zero = 0.0;
        double rise = 0.0;
        double fall = 0.0;
        double hold = 0.0;
    };

    ZeAlgorithmSpectral();
    ~ZeAlgorithmSpectral() override;

    void SetParameters(ZeString text) override;
    /// Adds the samples of one channel's buffers that the parameters size to the settings' count.
    void Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3]) override;
    void Release() override;
    void Initialize(int32_t channel, ZeAlgorithmContext& context) override;
    void Process(int32_t channel, const float* in, float* out, int32_t samples) override;
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;

    int32_t GetBlockSize() const noexcept { return m_blockSize; }
    double GetAttackTime() const noexcept { return m_attackTime; }
    double GetHoldTime() const noexcept { return m_holdTime; }
    const std::vector<BinRecord>& GetBinTable() const noexcept { return m_bins; }

private:
    std::vector<BinRecord> m_bins;
    std::vector<std::unique_ptr<std::vector<double>>> m_states;
    double m_attackTime = 0.1;
    double m_holdTime = 0.0;
    std::vector<std::unique_ptr<ZeSpectralDecayProcessor>> m_processors;
    int32_t m_blockSize = 1024;
};

/// The onset detector of the transient node: two running windows (of squared samples and of levels)
/// whose ratio, beyond 1 and scaled by the sensitivity, drives an envelope with a release.
struct ZeTransientDetector
{
    double windowTime = 0.01;
    double sampleRate = 44100.0;
    double sensitivity = 1.0;
    double maximumBoost = 0.0;
    float lastLevel = 0.0f;
    /// A moving sum over a window: its oldest position, sum, 1 / length and samples.
    struct Window
    {
        int32_t position = 0;
        double sum = 0.0;
        double reciprocal = 1.0;
        std::vector<float> samples = std::vector<float>(1, 0.0f);

        /// A new length clears the window; the same length keeps it.
        void SetLength(int32_t length);
        /// Replaces the oldest value with x; returns the mean (at least 0).
        double Push(float x) noexcept;
        double Mean() const noexcept { return std::max(0.0, sum * reciprocal); }
    };
    Window first;
    Window second;
    double releaseTime = 0.0;
    double releaseCoefficient = 0.0;
    float envelope = 0.0f;

    /// Window lengths, sensitivity and maximum boost for a sample rate.
    void Setup(double rate);
    /// The boost F for a window time.
    static double MaximumBoost(double window) noexcept;
};

/// A gain that follows the onsets of the signal: up to the given dB when the envelope reaches its
/// maximum, back to 1 with the release time; linked channels use channel 0's gains.
class ZeAlgorithmTransient : public ZeAlgorithmNode
{
public:
    void SetParameters(ZeString text) override;
    /// Adds the samples of one channel's buffers that the parameters size to the settings' count.
    void Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3]) override;
    void Release() override;
    void Initialize(int32_t channel, ZeAlgorithmContext& context) override;
    void Process(int32_t channel, const float* in, float* out, int32_t samples) override;
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;

    double GetGain() const noexcept { return m_gain; }
    double GetReleaseTime() const noexcept { return m_releaseTime; }
    double GetWindowTime() const noexcept { return m_windowTime; }
    bool IsLinked() const noexcept { return m_linked; }
    const ZeTransientDetector& GetDetector(int32_t channel) const noexcept
    {
        return m_detectors[static_cast<size_t>(channel)];
    }

private:
    std::vector<ZeTransientDetector> m_detectors;
    double m_gain = -6.0;
    double m_windowTime = 0.05;
    double m_releaseTime = 0.0;
    bool m_linked = true;
    std::vector<float> m_gains;
};

/// Uniform noise from 0 to 1 that replaces the input, from the node's own 48-bit state (seeded
/// from the millisecond timer when the node is made; SetState makes it repeatable).
class ZeAlgorithmNoise : public ZeAlgorithmNode
{
public:
    ZeAlgorithmNoise();
    void Process(int32_t channel, const float* in, float* out, int32_t samples) override;
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;

    void SetState(uint64_t state) noexcept { m_state = state & ((1ull << 48) - 1); }

private:
    uint64_t m_state;
};

/// Convolution of every channel with its own decaying-noise response (seeded per channel from the
/// context), rebuilt in the background and crossfaded in when a setting changes. Owns its convolvers.
class ZeAlgorithmConvoNoise : public ZeAlgorithmNode
{
public:
    ZeAlgorithmConvoNoise();
    ~ZeAlgorithmConvoNoise() override;

    void SetParameters(ZeString text) override;
    /// Adds the samples of one channel's buffers that the parameters size to the settings' count.
    void Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3]) override;
    void Release() override;
    void Initialize(int32_t channel, ZeAlgorithmContext& context) override;
    void Process(int32_t channel, const float* in, float* out, int32_t samples) override;
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;

    const ZeConvolutionNoise& GetConvolver(int32_t channel) const noexcept
    {
        return *m_convolvers[static_cast<size_t>(channel)];
    }

private:
    std::vector<std::unique_ptr<ZeConvolutionNoise>> m_convolvers;
    bool m_timeGiven = false;
    double m_time = 1.0;
    double m_decayShape = 0.0;
    int32_t m_length = 0;
    double m_lowPassEnd = 20000.0;
    double m_lowPassQ = 0.4;
    double m_lowPassCurve = 0.0;
    double m_highPassEnd = 20.0;
    double m_highPassQ = 0.4;
    double m_highPassCurve = 0.0;
    bool m_lowPassCurveGiven = false;
    bool m_lowPassQGiven = false;
    bool m_lowPassEndGiven = false;
    bool m_highPassCurveGiven = false;
    bool m_highPassQGiven = false;
    bool m_highPassEndGiven = false;
};
