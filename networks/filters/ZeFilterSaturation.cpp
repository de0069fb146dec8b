// The saturation nodes of the filter and shaper networks.
#include "networks/filters/ZeFilterSaturation.h"

#include "dsp/ZeSaturator.h"

#include <algorithm>
#include <cmath>

namespace
{
inline double ClampSaturation(double v, double lo, double hi) noexcept
{
    return std::min(std::max(v, lo), hi);
}
} // namespace

class ZeFilterSaturation::State final : public ZeFilterState
{
public:
    ZeSaturator saturator;
    std::vector<ZeSaturatorState> channels;
    bool setUp = false;
};

void ZeFilterSaturation::SetParameters(const ZeArray<ZeString>& parameters)
{
    using F = ZeFilterValue::Fallback;
    Bind(m_mix, parameters, 0, F::D);
    Bind(m_shape, parameters, 1, F::Zero);
    Bind(m_shapeParameter, parameters, 2, F::Zero);
    Bind(m_drive, parameters, 3, F::Minus1000);
    Bind(m_inputGain, parameters, 4, F::Zero);
    Bind(m_outputGain, parameters, 5, F::Zero);
    m_constant = m_mix->IsConstant() && m_shape->IsConstant() && m_shapeParameter->IsConstant() &&
                 m_drive->IsConstant() && m_inputGain->IsConstant() && m_outputGain->IsConstant();
}

ZeFilterState* ZeFilterSaturation::CreateState(const ZeFilterContext&)
{
    return new State();
}

int64_t ZeFilterSaturation::GetStateSamples(const ZeFilterContext& context) const
{
    return StateWithRecords<State, ZeSaturatorState>(context);
}

void ZeFilterSaturation::Reset(const ZeFilterContext& context, ZeFilterState* state)
{
    const ResetScope scope(*this, context);
    auto& s = static_cast<State&>(*state);
    s.setUp = false;
    s.channels.assign(static_cast<size_t>(std::max(context.channels, 0)), ZeSaturatorState{});
}

float ZeFilterSaturation::ProcessSample(const ZeFilterContext& context, ZeFilterState* state,
                                        const ZeFilterChannelContext& channel, int32_t index, float in)
{
    auto& s = static_cast<State&>(*state);
    if (m_constant ? !s.setUp : (!s.setUp || IsControlPoint(context, index)))
    {
        const int32_t type =
            static_cast<int32_t>(std::lround(ClampSaturation(m_shape->GetValue(context, channel, index), 0, 8)));
        const double depth = std::pow(10.0, std::min(m_drive->GetValue(context, channel, index), 0.0) / 40);
        s.saturator.Setup(type, depth, IsCompensated(), false);
        s.saturator.mix = 1.0f;
        s.saturator.asymmetry =
            static_cast<float>(ClampSaturation(m_shapeParameter->GetValue(context, channel, index), 0, 10));
        s.setUp = true;
    }
    const double gainIn = std::pow(10.0, ClampSaturation(m_inputGain->GetValue(context, channel, index), -48, 48) / 20);
    const double gainOut =
        std::pow(10.0, ClampSaturation(m_outputGain->GetValue(context, channel, index), -48, 48) / 20);
    const double mix = ClampSaturation(m_mix->GetValue(context, channel, index), 0, 1);
    ZeSaturatorState& st = s.channels[static_cast<size_t>(channel.channel)];
    const double wet =
        gainOut * s.saturator.sampleRoutine(s.saturator, st, static_cast<float>(gainIn * static_cast<double>(in)));
    return static_cast<float>(in + mix * (wet - in));
}
