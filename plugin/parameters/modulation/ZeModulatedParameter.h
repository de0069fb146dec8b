// ZeModulatedParameter: a named parameter without a value of its own that carries a modulation.
#pragma once

#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"

#include <memory>

/// A value parameter without a value binding whose only state is its modulation (owned, may be
/// null). It answers like ZeValueParameter except for the modulation, whose buttons the editor
/// makes as for the floating parameters (ZeParameterControls); it has no gain ramp. Owned by
/// whoever embeds or allocates it.
class ZeModulatedParameter : public ZeValueParameter
{
public:
    ZeModulatedParameter() = default;
    ~ZeModulatedParameter() override;

    ZeParameterModulation* GetModulation() override { return m_modulation.get(); }
    /// Takes the modulation over (null removes it) and sets Modulated to match.
    void SetModulation(std::unique_ptr<ZeParameterModulation> modulation) noexcept;

private:
    std::unique_ptr<ZeParameterModulation> m_modulation;
};
