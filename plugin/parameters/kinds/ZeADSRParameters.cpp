// ZeADSRParameters: the per-voice values of an ADSR's parameters.
#include "plugin/parameters/kinds/ZeADSRParameters.h"

#include "bindings/ZeValueBinding.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"

#include <algorithm>
#include <cmath>

namespace
{
// The settings' fields in the block's order (HoldLevel before Smoothing, unlike the record).
double ZeADSRSettings::*const kFields[ZeADSRParameterBlock::kCount] = {
    &ZeADSRSettings::Delay,        &ZeADSRSettings::Attack,      &ZeADSRSettings::Hold,
    &ZeADSRSettings::Decay,        &ZeADSRSettings::Release,     &ZeADSRSettings::TremoloFadeIn,
    &ZeADSRSettings::Sustain,      &ZeADSRSettings::HoldLevel,   &ZeADSRSettings::Smoothing,
    &ZeADSRSettings::Tremolo,      &ZeADSRSettings::AttackShape, &ZeADSRSettings::DecayShape,
    &ZeADSRSettings::ReleaseShape, &ZeADSRSettings::TremoloRate,
};

// The longest block rendered for a block start value; the rest of a longer block cannot change it.
constexpr int32_t kBlockLimit = 1024;
} // namespace

ZeADSRParameters::ZeADSRParameters(const ZeADSR& adsr) noexcept
    : m_adsr(adsr)
{
}

void ZeADSRParameters::SetParameter(int32_t index, ZeDoubleParameter* parameter) noexcept
{
    if (index >= 0 && index < kCount)
        m_parameters[static_cast<size_t>(index)] = parameter;
}

ZeDoubleParameter* ZeADSRParameters::GetParameter(int32_t index) const noexcept
{
    return index >= 0 && index < kCount ? m_parameters[static_cast<size_t>(index)] : nullptr;
}

double ZeADSRParameters::EffectiveValue(int32_t index) const noexcept
{
    return m_adsr.effective.*kFields[index];
}

double ZeADSRParameters::VoiceValue(int32_t index, const ZeVoiceContext* context) const
{
    ZeDoubleParameter* parameter = m_parameters[static_cast<size_t>(index)];
    return parameter != nullptr ? parameter->GetVoiceValue(context) : EffectiveValue(index);
}

void ZeADSRParameters::GetVoiceValues(const ZeVoiceContext* context, ZeADSRSettings& values)
{
    for (int32_t i = 0; i < kCount; ++i)
        values.*kFields[i] = VoiceValue(i, context);
}

bool ZeADSRParameters::IsReleaseModulated()
{
    for (int32_t index : {int32_t(Release), int32_t(ReleaseShape)})
    {
        ZeDoubleParameter* parameter = m_parameters[static_cast<size_t>(index)];
        if (parameter != nullptr && parameter->GetModulation() != nullptr && parameter->GetModulation()->IsActive())
            return true;
    }
    return false;
}

void ZeADSRParameters::GetReleaseValues(const ZeVoiceContext* context, double& release, double& releaseShape)
{
    release = VoiceValue(Release, context);
    releaseShape = VoiceValue(ReleaseShape, context);
}

double ZeADSRParameters::BlockStartValue(ZeDoubleParameter& parameter, const ZeVoiceContext* context, int32_t count)
{
    ZeParameterModulation* modulation = parameter.GetModulation();
    if (modulation == nullptr || parameter.HasFlag(ZeParameterFlag::SingleValueModulation))
        return parameter.GetModulatedValue(context, count);
    ZeValueBindingDouble& binding = parameter.GetDoubleBinding();
    const int32_t n = std::min(count, kBlockLimit);
    const double previous = binding.ValueToNormalized(parameter.GetRampStart());
    const double current = binding.ValueToNormalized(parameter.GetProcessingValue());
    const double slope = (current - previous) / count;
    const bool modulated = modulation->IsActive();
    // Without modulation nothing moves on with the block and only its first value is read: that
    // value alone is made, with the block's own arithmetic.
    if (!modulated)
        return binding.NormalizedToValue(std::fabs(slope) >= 1e-10 ? previous + slope * 0.0 : previous);
    // The value is wanted in double precision: the block is rendered so, and only its first value
    // is read (the rest moves the voice's modulation sources on by the block).
    alignas(16) double block[kBlockLimit];
    if (std::fabs(slope) >= 1e-10 && parameter.GetRampWhileModulated())
        for (int32_t i = 0; i < n; ++i)
            block[i] = previous + slope * i;
    else
        std::fill(block, block + n, previous);
    modulation->ProcessBufferDouble(context, block, n);
    return binding.NormalizedToValue(block[0]);
}

void ZeADSRParameters::GetTremoloValues(const ZeVoiceContext* context, int32_t count, double& fadeIn, double& depth,
                                        double& rate)
{
    double* const targets[3] = {&fadeIn, &depth, &rate};
    const int32_t indices[3] = {TremoloFadeIn, Tremolo, TremoloRate};
    for (int32_t k = 0; k < 3; ++k)
    {
        ZeDoubleParameter* parameter = m_parameters[static_cast<size_t>(indices[k])];
        if (parameter == nullptr)
            *targets[k] = EffectiveValue(indices[k]);
        else if (count < 1)
            *targets[k] = parameter->GetVoiceValue(context);
        else
            *targets[k] = BlockStartValue(*parameter, context, count);
    }
}
