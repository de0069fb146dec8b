// The hysteresis shaper of the filter and shaper networks and its bend curve.
#pragma once

#include "networks/filters/ZeFilterProcessor.h"

/// The bend curve from (0, 0) through (0.5, 0.5) to (1, 1) with a tension in -1..1 (0: straight).
/// Below 0 the curve continues as its odd extension, so a straight curve stays the identity.
struct ZeBendCurve
{
    static double Evaluate(double c, double tension) noexcept;
};

/// A shaper of several stages: an asymmetric soft saturation blended by a bend curve, two
/// saturator shapes blended by a second bend, four added harmonics (2 to 5) whose weights follow a
/// polynomial of the bend value, and a 10 Hz high-pass at the end. Parameters: asymmetry "d",
/// asymmetry tension, shaper mix "d", warp (0 to 3), first and second shape types (0 and 6), shape
/// blend tension, four detector times (accepted, without effect), then offset, gain and shape of
/// each harmonic.
class ZeFilterHysteresis final : public ZeFilterProcessor
{
public:
    void SetParameters(const ZeArray<ZeString>& parameters) override;
    ZeFilterState* CreateState(const ZeFilterContext& context) override;
    void Reset(const ZeFilterContext& context, ZeFilterState* state) override;
    int64_t GetStateSamples(const ZeFilterContext& context) const override;
    float ProcessSample(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                        int32_t index, float in) override;
    /// The stages with the settings of each control interval's first sample, then the high-pass over
    /// the whole block.
    void ProcessBlock(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                      const float* in, float* out, int32_t count) override;

private:
    class State;
    struct Channel;
    /// The parameters that shape the output, read at one sample (the four detector times are not).
    struct Settings
    {
        double values[7];
        double harmonics[4][3];
    };
    Settings ReadSettings(const ZeFilterContext& context, const ZeFilterChannelContext& channel, int32_t index);
    /// The asymmetric, shaper and harmonic stages of one sample.
    double Stages(State& s, Channel& ch, const Settings& settings, double x);
    static double HighPass(const State& s, Channel& ch, double y) noexcept;
    std::unique_ptr<ZeFilterValue> m_values[11];
    std::unique_ptr<ZeFilterValue> m_harmonics[4][3];
};
