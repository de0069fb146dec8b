// ZeModulatedParameter: its modulation, and the editor told when the modulation goes.
#include "plugin/parameters/modulation/ZeModulatedParameter.h"

ZeModulatedParameter::~ZeModulatedParameter()
{
    TellModulationDestroyed(m_modulation.get());
}

void ZeModulatedParameter::SetModulation(std::unique_ptr<ZeParameterModulation> modulation) noexcept
{
    TellModulationDestroyed(m_modulation.get());
    m_modulation = std::move(modulation);
    SetFlag(ZeParameterFlag::Modulated, m_modulation != nullptr);
}
