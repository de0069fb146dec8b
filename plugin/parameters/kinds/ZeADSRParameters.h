// ZeADSRParameters: an ADSR's 14 modulatable parameters as the plug-in gives them to its voices.
#pragma once

#include "synthesis/ZeADSR.h"

#include <array>
#include <cstdint>

class ZeDoubleParameter;

/// The owner's parameters of an ADSR (not owned; the owner sets them up with their ranges), read
/// for one voice with the voice's modulation applied. A missing parameter gives the ADSR's
/// effective value. Install with `adsr.parameters = &block`. Audio thread, under the owner's lock.
/// The ADSR editor shows the parameters' own controls through the plug-in editor's
/// ZeADSRParameterControls.
class ZeADSRParameters final : public ZeADSRParameterBlock
{
public:
    /// The parameters' indices, in the block's order.
    enum Index : int32_t
    {
        Delay,
        Attack,
        Hold,
        Decay,
        Release,
        TremoloFadeIn,
        Sustain,
        HoldLevel,
        Smoothing,
        Tremolo,
        AttackShape,
        DecayShape,
        ReleaseShape,
        TremoloRate,
    };

    explicit ZeADSRParameters(const ZeADSR& adsr) noexcept;

    void SetParameter(int32_t index, ZeDoubleParameter* parameter) noexcept;
    ZeDoubleParameter* GetParameter(int32_t index) const noexcept;

    void GetVoiceValues(const ZeVoiceContext* context, ZeADSRSettings& values) override;
    bool IsReleaseModulated() override;
    void GetReleaseValues(const ZeVoiceContext* context, double& release, double& releaseShape) override;
    void GetTremoloValues(const ZeVoiceContext* context, int32_t count, double& fadeIn, double& depth,
                          double& rate) override;

    /// The value of one parameter a block of count samples starts with for the voice: read once
    /// (GetModulatedValue) without modulation or with SingleValueModulation, else the first value of
    /// the block's normalised values (the ramp from the previous value when the parameter ramps
    /// while modulated) after the block's modulation.
    static double BlockStartValue(ZeDoubleParameter& parameter, const ZeVoiceContext* context, int32_t count);

private:
    double VoiceValue(int32_t index, const ZeVoiceContext* context) const;
    double EffectiveValue(int32_t index) const noexcept;

    const ZeADSR& m_adsr;
    std::array<ZeDoubleParameter*, kCount> m_parameters{};
};
