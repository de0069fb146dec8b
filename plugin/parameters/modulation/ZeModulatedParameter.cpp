// ZeModulatedParameter: its modulation.
#include "plugin/parameters/modulation/ZeModulatedParameter.h"

ZeModulatedParameter::~ZeModulatedParameter() = default;

void ZeModulatedParameter::SetModulation(std::unique_ptr<ZeParameterModulation> modulation) noexcept
{
    m_modulation = std::move(modulation);
    // Set after the move, so that passing null both drops the old modulation and clears the flag.
    SetFlag(ZeParameterFlag::Modulated, m_modulation != nullptr);
}
