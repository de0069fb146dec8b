// The dynamics and reduction nodes of the filter and shaper networks: compressor, bit-depth and
// sample-rate reduction.
#pragma once

#include "networks/filters/ZeFilterProcessor.h"

/// A feed-forward compressor: threshold in dB (0), ratio (2147483.647), attack and release in
/// seconds (0 and 0.01). With every parameter constant its coefficients are derived once per Reset.
class ZeFilterCompressor final : public ZeFilterProcessor
{
public:
    void SetParameters(const ZeArray<ZeString>& parameters) override;
    ZeFilterState* CreateState(const ZeFilterContext& context) override;
    void Reset(const ZeFilterContext& context, ZeFilterState* state) override;
    int64_t GetStateSamples(const ZeFilterContext& context) const override;
    float ProcessSample(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                        int32_t index, float in) override;
    void ProcessBlock(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                      const float* in, float* out, int32_t count) override;

    bool IsConstant() const noexcept { return m_constant; }

    /// The gain computer: coefficients and the threshold, shared by every channel of a state.
    struct Gains
    {
        double attack = 0.9977349953069204;
        double release = 0.9997732683378947;
        double peakDecay = 0.0;
        double threshold = 1.0; // linear
        double slope = -1.0;    // 1 / ratio - 1
        double thresholdDb = 0.0;
    };
    /// One sample through the detector (peak, level) and the gain computer.
    static float ProcessKernel(const Gains& gains, double& peak, double& level, float x) noexcept;

private:
    class State;
    void Refresh(const ZeFilterContext& context, const ZeFilterChannelContext& channel, int32_t index, State& state,
                 double lowestRatio);

    std::unique_ptr<ZeFilterValue> m_threshold;
    std::unique_ptr<ZeFilterValue> m_ratio;
    std::unique_ptr<ZeFilterValue> m_attack;
    std::unique_ptr<ZeFilterValue> m_release;
    bool m_constant = false;
};

/// Quantises to 1..16 bits (16 passes the signal), with an offset of bits between even and odd
/// channels; mixed dry/wet.
class ZeFilterBitReduction final : public ZeFilterProcessor
{
public:
    void SetParameters(const ZeArray<ZeString>& parameters) override;
    float ProcessSample(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                        int32_t index, float in) override;
    /// Bits and offset are read once per control interval and the quantised sample is multiplied by
    /// 1/q; a piece whose mix or bits ask for nothing is passed through.
    void ProcessBlock(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                      const float* in, float* out, int32_t count) override;

private:
    std::unique_ptr<ZeFilterValue> m_mix;
    std::unique_ptr<ZeFilterValue> m_bits;
    std::unique_ptr<ZeFilterValue> m_offset;
    float m_fullDepth = 16.0f;
};

/// Holds samples at a lower rate (with a spread between even and odd channels), mixed dry/wet.
class ZeFilterSRReduction final : public ZeFilterProcessor
{
public:
    void SetParameters(const ZeArray<ZeString>& parameters) override;
    ZeFilterState* CreateState(const ZeFilterContext& context) override;
    void Reset(const ZeFilterContext& context, ZeFilterState* state) override;
    int64_t GetStateSamples(const ZeFilterContext& context) const override;
    float ProcessSample(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                        int32_t index, float in) override;
    /// Rate and spread are read once per control interval; a piece that starts with a mix of 0 passes
    /// the input through and leaves the held values as they were.
    void ProcessBlock(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                      const float* in, float* out, int32_t count) override;

private:
    class State;
    /// The samples between two held values for the channel at index.
    float Step(const ZeFilterContext& context, const ZeFilterChannelContext& channel, int32_t index);
    std::unique_ptr<ZeFilterValue> m_mix;
    std::unique_ptr<ZeFilterValue> m_rate;
    std::unique_ptr<ZeFilterValue> m_spread;
};
