// The expression node of the filter and shaper networks: an output sample computed by a formula.
#pragma once

#include "networks/filters/ZeFilterProcessor.h"

/// out = in + mix x (clamp(formula, -1, 1) - in), the formula over "x" (the input), "x1".."x4" and
/// "y1".."y4" (the inputs and clamped results 1 to 4 samples ago), "sr", "n" (samples evaluated
/// since Reset, 1 at the first), "f", "q", "c", "d", "fb" and "p1".."p4". The text is checked at
/// SetParameters (which throws the expression language's ZeException) and compiled per state by
/// Reset into one flat program per channel. Without a formula the input passes.
class ZeFilterExpression final : public ZeFilterProcessor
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

    const ZeString& GetText() const noexcept { return m_text; }

private:
    class State;
    std::unique_ptr<ZeFilterValue> m_mix;
    ZeString m_text;
};
