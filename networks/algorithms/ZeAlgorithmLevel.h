// The level, channel and stereo leaves of the networks: gains, channel exchange and mixing, autopan
// and the saturation waveshaper.
#pragma once

#include "dsp/ZeSaturator.h"
#include "networks/algorithms/ZeAlgorithmNode.h"

/// A gain: fixed (dB in the parameter text), or the next value of the context's coefficient list
/// ("in") or gain list ("out"), taken at every channel's initialisation.
class ZeAlgorithmLevel : public ZeAlgorithmNode
{
public:
    void SetParameters(ZeString text) override;
    void Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3]) override;
    void Initialize(int32_t channel, ZeAlgorithmContext& context) override;
    void Process(int32_t channel, const float* in, float* out, int32_t samples) override;
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;

    float GetGain() const noexcept { return m_gain; }
    int32_t GetSource() const noexcept { return m_source; }

protected:
    float m_gain = 1.0f;
    int32_t m_source = 0;
};

/// A linear gain in -1..1.
class ZeAlgorithmLevelC : public ZeAlgorithmLevel
{
public:
    void SetParameters(ZeString text) override;
};

/// Base of the leaves that work only across channels: the flag is set for more than one channel,
/// and a single channel is copied.
class ZeAlgorithmChannelNode : public ZeAlgorithmNode
{
public:
    void Prepare(const ZeAlgorithmNetworkSettings& settings, int32_t counts[3]) override;
    void Process(int32_t channel, const float* in, float* out, int32_t samples) override;
};

/// Exchanges channels 0 and 1, 2 and 3, ...; a last unpaired channel is copied.
class ZeAlgorithmSwap : public ZeAlgorithmChannelNode
{
public:
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;
};

/// The mean of all channels on every channel.
class ZeAlgorithmMono : public ZeAlgorithmChannelNode
{
public:
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;
};

/// Left and right to mid (L + R) / 2 and side (L - R) / 2.
class ZeAlgorithmLRToMS : public ZeAlgorithmChannelNode
{
public:
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;
};

/// Mid and side back to left M + S and right M - S.
class ZeAlgorithmMSToLR : public ZeAlgorithmChannelNode
{
public:
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;
};

/// Stereo width w (0 to 5; random near 1 when not given), normalised so that a^2 + b^2 = 1.
class ZeAlgorithmWidening : public ZeAlgorithmChannelNode
{
public:
    void SetParameters(ZeString text) override;
    void Initialize(int32_t channel, ZeAlgorithmContext& context) override;
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;

    float GetWidth() const noexcept { return m_width; }

private:
    bool m_widthGiven = false;
    float m_width = 1.0f;
};

/// Moves signal between the first two channels with a slow sine of the given or a random rate and
/// depth; the phase runs on across blocks and is reset by Release.
class ZeAlgorithmAutoPan : public ZeAlgorithmChannelNode
{
public:
    void SetParameters(ZeString text) override;
    void Release() override;
    void Initialize(int32_t channel, ZeAlgorithmContext& context) override;
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;

    float GetDepthInEffect() const noexcept { return m_depthInEffect; }
    double GetPhaseStep() const noexcept { return m_phaseStep; }

private:
    float m_depthInEffect = 0.0f;
    double m_phase = 0.0;
    double m_phaseStep = 0.0;
    bool m_rateGiven = false;
    bool m_depthGiven = false;
    double m_rate = 0.2;
    double m_depth = 0.5;
};

/// Every channel through one waveshaper (type 0 to 8, amount given or random), then -1.5 dB.
class ZeAlgorithmSaturation : public ZeAlgorithmNode
{
public:
    ZeAlgorithmSaturation();
    ~ZeAlgorithmSaturation() override;

    void SetParameters(ZeString text) override;
    void Release() override;
    void Initialize(int32_t channel, ZeAlgorithmContext& context) override;
    void Process(int32_t channel, const float* in, float* out, int32_t samples) override;
    bool ProcessBlock(float** in, float** out, int32_t samples, int32_t channels) override;

    int32_t GetType() const noexcept { return m_type; }
    double GetAmount() const noexcept { return m_amount; }
    const ZeSaturator& GetShaper() const noexcept { return m_shaper; }

private:
    int32_t m_type = 0;
    double m_amount = -1.0;
    ZeSaturator m_shaper;
    std::vector<ZeSaturatorState> m_states;
};

namespace ze::detail
{
/// The phase of the next sample: phase + step, reduced modulo 2 pi on the sample where it reaches
/// 2 pi, so that a phase run sample by sample does not depend on how the stream is cut into blocks.
double AlgorithmAdvancePhase(double phase, double step) noexcept;
/// out[i] = the sine of the phase at sample i, the phase advanced by AlgorithmAdvancePhase from
/// sample to sample (accumulated in double, sine in float); returns the phase of the sample after
/// the block.
double AlgorithmSineBlock(double phase, double step, float* out, int32_t samples) noexcept;
} // namespace ze::detail
