// ZeADSRParameterControls: the parameters' own controls and modulation buttons in the ADSR editor.
#include "plugin/editors/panel/ZeADSRParameterControls.h"

#include "plugin/editors/panel/ZeParameterControls.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/kinds/ZeADSRParameters.h"

// Adapts a plug-in's ADSR parameters to the stage controls that an ADSR editor asks for, holding
// only a reference to them. The factory decides by the block's dynamic type, and an index without
// a parameter yields null instead of a control.
ZeADSRParameterControls::ZeADSRParameterControls(ZeADSRParameters& parameters) noexcept
    : m_parameters(parameters)
{
}

std::unique_ptr<ZeADSRStageControls> ZeADSRParameterControls::For(ZeADSRParameterBlock* block)
{
    auto* parameters = dynamic_cast<ZeADSRParameters*>(block);
    if (parameters == nullptr)
        return nullptr;
    return std::make_unique<ZeADSRParameterControls>(*parameters);
}

bool ZeADSRParameterControls::HasModulationControls()
{
    // The first parameter answers for all stages; the others are not looked at.
    ZeDoubleParameter* first = m_parameters.GetParameter(0);
    return first != nullptr && first->GetModulation() != nullptr;
}

ZeControl* ZeADSRParameterControls::CreateModulationControl(int32_t index, ZeControl* parent)
{
    ZeDoubleParameter* parameter = m_parameters.GetParameter(index);
    return parameter != nullptr ? ZeParameterControls::CreateModulationButton(*parameter, parent) : nullptr;
}

ZeControl* ZeADSRParameterControls::CreateValueControl(int32_t index, ZeControl* parent)
{
    ZeDoubleParameter* parameter = m_parameters.GetParameter(index);
    if (parameter == nullptr)
        return nullptr;
    ZeControl* control = nullptr;
    // Two results come back, the out parameter and the returned control. The out parameter is
    // preferred and the returned one stands in when it stays null, so the control connected is
    // also the one handed back.
    ZeControl* made = ZeParameterControls::CreateControl(*parameter, parent, control, nullptr);
    if (control == nullptr)
        control = made;
    // The control follows the parameter, whoever changes it.
    ZeParameterControls::ConnectControl(*parameter, control);
    return control;
}
