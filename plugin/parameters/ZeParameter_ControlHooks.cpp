// The parameters' control members on the model's side: each forwards to the editor library through
// ZeParameterControlHooks and, without an installed editor, makes nothing.
#include "plugin/parameters/ZeParameter.h"

#include "plugin/parameters/ZeParameterControlHooks.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"

// The members are null from constant initialisation, so even a call made during the start-up of
// other static objects finds a null hook and takes the fallback.
ZeParameterControlHooks ZeParameterControlHooks::s_installed;

// The null test on the control keeps the promise made to the hook, which may use the pointer
// unchecked.
void ZeParameter::ConnectControl(ZeControl* control)
{
    if (control != nullptr && ZeParameterControlHooks::s_installed.connectControl != nullptr)
        ZeParameterControlHooks::s_installed.connectControl(*this, control);
}

// Clears the caller's reference as well as returning null, so no stale control remains. Kinds that
// have a control override this.
ZeControl* ZeValueParameter::CreateControl(ZeControl*, ZeControl*& control, int32_t*)
{
    control = nullptr;
    return nullptr;
}

// Common path of the floating and integer kinds, which differ in the binding, kind and integerForm
// they pass.
ZeControl* ZeValueParameter::CreateControlWithRange(ZeControl* parent, ZeControl*& control, int32_t* span,
                                                    ZeValueBinding* binding, uint8_t kind, bool integerForm,
                                                    double defaultPosition)
{
    if (ZeParameterControlHooks::s_installed.createControlWithRange != nullptr)
        return ZeParameterControlHooks::s_installed.createControlWithRange(*this, parent, control, span, binding, kind,
                                                                           integerForm, defaultPosition);
    // The span is optional; without an editor it reads as 0, so the caller never uses an unset
    // size.
    if (span != nullptr)
        *span = 0;
    control = nullptr;
    return nullptr;
}

// Default for kinds without modulation; ZeDoubleParameter overrides this and the two members
// below.
ZeControl* ZeValueParameter::CreateModulationButton(ZeControl*)
{
    return nullptr;
}

ZeControl* ZeValueParameter::CreateModulationPanel(ZeControl*)
{
    return nullptr;
}

ZeControl* ZeValueParameter::CreateModulationTemplateButton(ZeControl*, ZeControl*)
{
    return nullptr;
}

ZeControl* ZeDoubleParameter::CreateControl(ZeControl* parent, ZeControl*& control, int32_t* hint)
{
    // The binding is passed as a raw pointer and stays owned by the parameter.
    return CreateControlWithRange(parent, control, hint, m_binding.get(), m_controlKind, false, GetNormalisedDefault());
}

ZeControl* ZeDoubleParameter::CreateModulationButton(ZeControl* parent)
{
    // The hook is called even when m_modulation is null, since it then supplies the spacer.
    // m_modulationControl goes by reference so that the hook can store the button in it;
    // SetModulation clears it again.
    const auto create = ZeParameterControlHooks::s_installed.createModulationButton;
    return create != nullptr
               ? create(m_modulation.get(), this, parent, (m_optionFlags & 0x01) != 0, m_modulationControl)
               : nullptr;
}

ZeControl* ZeDoubleParameter::CreateModulationPanel(ZeControl* parent)
{
    // Shares m_modulationControl with the small button, so the parameter remembers one control for
    // both forms.
    const auto create = ZeParameterControlHooks::s_installed.createModulationPanel;
    return create != nullptr
               ? create(m_modulation.get(), this, parent, (m_optionFlags & 0x01) != 0, m_modulationControl)
               : nullptr;
}

ZeControl* ZeDoubleParameter::CreateModulationTemplateButton(ZeControl* parent, ZeControl* attached)
{
    // Unlike the small button, this form gives null when there is no modulation, so callers must
    // accept null even with an editor installed.
    const auto create = ZeParameterControlHooks::s_installed.createModulationTemplateButton;
    return create != nullptr
               ? create(m_modulation.get(), this, parent, (m_optionFlags & 0x01) != 0, attached, m_modulationControl)
               : nullptr;
}

ZeControl* ZeValueParameter_Int::CreateControl(ZeControl* parent, ZeControl*& control, int32_t* hint)
{
    // Must run before the binding is handed over, so that the control is built on the synchronised
    // one.
    SyncBinding();
    return CreateControlWithRange(parent, control, hint, m_binding.get(), m_style, true, GetNormalisedDefault());
}

ZeControl* ZeChoiceParameter::CreateControl(ZeControl* parent, ZeControl*& control, int32_t* hint)
{
    // Has a hook of its own instead of CreateControlWithRange, as no binding or range is passed;
    // the fallback leaves the same state.
    if (ZeParameterControlHooks::s_installed.createChoiceControl != nullptr)
        return ZeParameterControlHooks::s_installed.createChoiceControl(*this, parent, control, hint);
    if (hint != nullptr)
        *hint = 0;
    control = nullptr;
    return nullptr;
}

ZeControl* ZeSwitchParameter::CreateControl(ZeControl* parent, ZeControl*& control, int32_t* hint)
{
    if (ZeParameterControlHooks::s_installed.createSwitchControl != nullptr)
        return ZeParameterControlHooks::s_installed.createSwitchControl(*this, parent, control, hint);
    if (hint != nullptr)
        *hint = 0;
    control = nullptr;
    return nullptr;
}

bool ZeGroupParameter::UpdateControlStates()
{
    // False without an editor: the null test comes first and stops the call.
    const auto update = ZeParameterControlHooks::s_installed.updateGroupControlStates;
    return update != nullptr && update(*this);
}
