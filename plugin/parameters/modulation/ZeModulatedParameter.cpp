// ZeModulatedParameter: its modulation, and its modulation buttons made through the editor's hooks.
#include "plugin/parameters/modulation/ZeModulatedParameter.h"

#include "plugin/parameters/ZeParameterControlHooks.h"

ZeModulatedParameter::~ZeModulatedParameter() = default;

void ZeModulatedParameter::SetModulation(std::unique_ptr<ZeParameterModulation> modulation) noexcept
{
    m_modulation = std::move(modulation);
    m_modulationControl = nullptr;
    SetFlag(ZeParameterFlag::Modulated, m_modulation != nullptr);
}

void ZeModulatedParameter::DetachControls()
{
    ZeValueParameter::DetachControls();
    m_modulationControl = nullptr;
}

ZeControl* ZeModulatedParameter::CreateModulationButton(ZeControl* parent)
{
    const auto create = ZeParameterControlHooks::s_installed.createModulationButton;
    return create != nullptr
               ? create(m_modulation.get(), this, parent, (m_optionFlags & 0x01) != 0, m_modulationControl)
               : nullptr;
}

ZeControl* ZeModulatedParameter::CreateModulationPanel(ZeControl* parent)
{
    const auto create = ZeParameterControlHooks::s_installed.createModulationPanel;
    return create != nullptr
               ? create(m_modulation.get(), this, parent, (m_optionFlags & 0x01) != 0, m_modulationControl)
               : nullptr;
}

ZeControl* ZeModulatedParameter::CreateModulationTemplateButton(ZeControl* parent, ZeControl* attached)
{
    const auto create = ZeParameterControlHooks::s_installed.createModulationTemplateButton;
    return create != nullptr
               ? create(m_modulation.get(), this, parent, (m_optionFlags & 0x01) != 0, attached, m_modulationControl)
               : nullptr;
}
