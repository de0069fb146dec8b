// The saturation nodes of the filter and shaper networks.
#pragma once

#include "networks/filters/ZeFilterProcessor.h"

/// Saturation through the framework's saturator: mix "d", shape type (0 to 8), shape parameter
/// (the even-harmonic weight, 0 to 10), depth in dB (at most 0; 0 leaves the signal linear, the
/// default -1000 shapes all of it), input and output gain in dB (-48 to 48).
/// ZeFilterSaturationCompensated normalises the shape's full-scale output to 1. With every
/// parameter constant the saturator is set up once per Reset.
class ZeFilterSaturation : public ZeFilterProcessor
{
public:
    void SetParameters(const ZeArray<ZeString>& parameters) override;
    ZeFilterState* CreateState(const ZeFilterContext& context) override;
    void Reset(const ZeFilterContext& context, ZeFilterState* state) override;
    int64_t GetStateSamples(const ZeFilterContext& context) const override;
    float ProcessSample(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                        int32_t index, float in) override;
    /// Per control interval (the whole block when every parameter is constant): the saturator's block
    /// routine on the input scaled by the input gain, then the output gain; its depth is the block
    /// form's, 10^(depth/20), where a sample's is 10^(depth/40).
    void ProcessBlock(const ZeFilterContext& context, ZeFilterState* state, const ZeFilterChannelContext& channel,
                      const float* in, float* out, int32_t count) override;

    bool IsConstant() const noexcept { return m_constant; }

protected:
    virtual bool IsCompensated() const noexcept { return false; }

private:
    class State;
    void Refresh(const ZeFilterContext& context, const ZeFilterChannelContext& channel, int32_t index, State& s,
                 bool block);
    static double Gain(ZeFilterValue& value, const ZeFilterContext& context, const ZeFilterChannelContext& channel,
                       int32_t index);
    std::unique_ptr<ZeFilterValue> m_mix;
    std::unique_ptr<ZeFilterValue> m_shape;
    std::unique_ptr<ZeFilterValue> m_shapeParameter;
    std::unique_ptr<ZeFilterValue> m_drive;
    std::unique_ptr<ZeFilterValue> m_inputGain;
    std::unique_ptr<ZeFilterValue> m_outputGain;
    bool m_constant = false;
};

class ZeFilterSaturationCompensated final : public ZeFilterSaturation
{
protected:
    bool IsCompensated() const noexcept override { return true; }
};
