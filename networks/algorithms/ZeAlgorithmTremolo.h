// The modulation leaves of the networks: tremolo, vibrato and the frequency shifter.
#pragma once

#include "networks/algorithms/ZeAlgorithmNode.h"

#include <array>

struct ZeBiquad;

/// Amplitude modulation by a sine per channel: the gain moves between 1 - depth and 1. Rate and
/// depth are given or drawn from the context.
class ZeAlgorithmTremolo : public ZeAlgorithmNode
{
public:
    void SetParameters(ZeString text) override;
    void Release() override;
    void Initialize(int32_t channel, ZeAlgorithmContext& context) override;
    void Process(int32_t channel, const float* in, float* out, int32_t samples) override;
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;

    float GetDepthInEffect() const noexcept { return m_depthInEffect; }
    double GetIncrement(int32_t channel) const noexcept { return m_increment[static_cast<size_t>(channel)]; }

private:
    float m_depthInEffect = 0.5f;
    std::vector<double> m_phase;
    std::vector<double> m_increment;
    bool m_rateGiven = false;
    bool m_depthGiven = false;
    double m_rate = 0.2;
    double m_depth = 0.5;
};

/// A delay modulated by a sine per channel between 3 and 3 + 2D samples (D the depth in samples),
/// read with a four-point cubic.
class ZeAlgorithmVibrato : public ZeAlgorithmNode
{
public:
    void SetParameters(ZeString text) override;
    /// Adds the samples of one channel's buffers that the parameters size to the settings' count.
    void Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3]) override;
    void Release() override;
    int32_t GetDelay(int32_t channel) override;
    void Initialize(int32_t channel, ZeAlgorithmContext& context) override;
    void Process(int32_t channel, const float* in, float* out, int32_t samples) override;
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;

    int32_t GetBufferSize(int32_t channel) const noexcept
    {
        return static_cast<int32_t>(m_lines[static_cast<size_t>(channel)].buffer.size());
    }

private:
    /// A power-of-two circular line with its write position.
    struct Line
    {
        std::vector<float> buffer;
        int32_t position = 0;
    };

    std::vector<Line> m_lines;
    std::vector<int32_t> m_depthSamples;
    std::vector<double> m_phase;
    std::vector<double> m_increment;
    bool m_rateGiven = false;
    double m_rate = 0.2;
    double m_depth = 0.001;
};

/// Single-sideband frequency shift by a constant number of hertz: a Hilbert pair of allpass chains
/// (designed for 44100 Hz) gives the quadrature pair, mixed with the cosine and sine of the shift.
/// Shifts above 20 Hz in magnitude pass an eighth-order pre-filter against fold-over first.
class ZeAlgorithmFreqShift : public ZeAlgorithmNode
{
public:
    ZeAlgorithmFreqShift();
    ~ZeAlgorithmFreqShift() override;

    void SetParameters(ZeString text) override;
    void Release() override;
    void Initialize(int32_t channel, ZeAlgorithmContext& context) override;
    void Process(int32_t channel, const float* in, float* out, int32_t samples) override;
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;

    double GetIncrement(int32_t channel) const noexcept { return m_increment[static_cast<size_t>(channel)]; }
    bool IsPreFilterActive(int32_t channel) const noexcept { return m_active[static_cast<size_t>(channel)] != 0; }

private:
    using State = std::array<double, 4>;

    std::vector<std::unique_ptr<ZeBiquad>> m_hilbert;
    std::vector<std::array<State, 8>> m_hilbertStates;
    std::vector<double> m_phase;
    std::vector<double> m_increment;
    std::vector<std::unique_ptr<ZeBiquad>> m_preFilters;
    std::vector<std::array<State, 4>> m_preFilterStates;
    std::vector<uint8_t> m_active;
    bool m_shiftGiven = false;
    bool m_scaleGiven = false;
    double m_shift = 0.0;
    double m_range = 1000.0;
    double m_scale = 0.0;
};
