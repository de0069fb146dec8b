// The compander of the filter and shaper networks: its children run on a compressed signal that is
// expanded again afterwards.
#pragma once

#include "networks/filters/ZeFilterProcessor.h"

/// Scales the signal by a gain from a level detector and a transfer curve (threshold in dB, -80
/// to 0; ratio, infinite from 20 on), runs its children on it, then divides by the gain again: the
/// children see a signal of steady level. Parameters: amount of the curve (0 to 1), gain in dB (-20
/// to 20), threshold (-40), ratio (21), attack (0.01 s, up to 1) and release (0.1 s, 0.001 to 10).
/// The curve is one compression stage with a soft knee (smoothing 0.5) up to a top at +20 dB, its
/// points moved to the square-root domain; the detector's level is read on it as a power. It is
/// rebuilt, without allocating, whenever threshold or ratio move. The detector's channels are made
/// by Reset, and prepared for the detector's set-up at the first sample after it and whenever a
/// setting changes.
class ZeFilterCompander final : public ZeFilterSerial
{
public:
    void SetParameters(const ZeArray<ZeString>& parameters) override;
    ZeFilterState* CreateState(const ZeFilterContext& context) override;
    void Reset(const ZeFilterContext& context, ZeFilterState* state) override;
    int64_t GetStateSamples(const ZeFilterContext& context) const override;
    float ProcessSample(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                        int32_t index, float in) override;
    /// Works in pieces of the chunk length: the settings follow the parameters at each piece's
    /// first sample, the detector turns the piece's squared input into gains in one pass, the
    /// children process the scaled piece in place with their block forms, and the result is divided
    /// by the gains.
    void ProcessBlock(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                      const float* in, float* out, int32_t count) override;

private:
    class State;
    /// Maps the parameters and, when any changed, rebuilds the curve (when threshold or ratio
    /// moved) and sets the detector up again.
    void UpdateSettings(const ZeFilterContext& context, const ZeFilterChannelContext& channel, int32_t index,
                        State& state);
    /// UpdateSettings, with the detector's channels prepared at the first call after Reset.
    void FollowSettings(const ZeFilterContext& context, const ZeFilterChannelContext& channel, int32_t index,
                        State& state);

    std::unique_ptr<ZeFilterValue> m_amount;
    std::unique_ptr<ZeFilterValue> m_gain;
    std::unique_ptr<ZeFilterValue> m_threshold;
    std::unique_ptr<ZeFilterValue> m_ratio;
    std::unique_ptr<ZeFilterValue> m_attack;
    std::unique_ptr<ZeFilterValue> m_release;
};
