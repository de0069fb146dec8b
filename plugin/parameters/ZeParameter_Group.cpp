// The reset of a parameter to its default, and the editor side of the group parameter: its enable
// button and the look of its panel.
#include "plugin/parameters/ZeParameter.h"

#include "core/threads/ZeLock.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControl.h"
#include "plugin/parameters/ZePresetManagerPluginGroupBase.h"

#include <cmath>

void ZeParameter::ResetToDefault()
{
    const double position = GetNormalisedDefault();
    if (std::fabs(GetNormalisedValue() - position) < 1e-10)
        return;
    // SetNormalizedValue posts the change; the processing value follows at once.
    if (SetNormalizedValue(position))
        NotifyChange(false, true, false);
}

ZeCaptionButton* ZeGroupParameter::CreateEnableButton(ZeControl* panel)
{
    ZeContentPtr content;
    ZeContent& edit = content.Edit();
    edit.SetIcon(kZeIconEnable);
    if ((m_groupOptions & kEnableIconOnly) == 0)
        edit.SetText(ZeString("Enable"));
    ZeCaptionButton* button =
        ZeCaptionButton::ZeCaptionButton_Enable(ZeBoolBinding::Outside(&m_value), panel, false, content);
    m_enableButton = button;
    if (panel != nullptr)
        panel->AddCaptionButton(button);
    // Every change of the group, from the host or a load, brings the button's target and look up to date.
    OnChange.AddHandlerUnique(button,
                              [button](ZeParameterEventArgs&)
                              {
                                  button->Apply();
                                  button->InvalidateOwner();
                              });
    ConnectEnableButton(button, panel);
    return button;
}

void ZeGroupParameter::ConnectEnableButton(ZeCaptionButton* button, ZeControl* panel)
{
    ZeGlobalEventLock lock;
    // The button has written the switch through its binding; the click is an edit of the group.
    button->ChangeEvent.AddHandlerUnique(this, [this](ZeControlEventArgs&) { OnSwitchEdited(); });
    if (panel == nullptr)
        return;
    OnChange.AddHandlerUnique(panel, [panel](ZeParameterEventArgs&) { panel->Invalidate(); });
    OnChange.AddHandlerUnique(this, [this](ZeParameterEventArgs&) { UpdateControlStates(); });
}

void ZeGroupParameter::OnSwitchEdited()
{
    m_changed = true;
    NotifyChange(true, false, true);
}

bool ZeGroupParameter::UpdateControlStates()
{
    ZeControl* panel = m_mainControl;
    if (panel == nullptr)
        return false;
    bool enabled = HasFlag(ZeParameterFlag::Enabled);
    if (HasEnableSwitch())
        enabled = enabled && m_value;
    if (panel->flags.enabled != enabled)
        panel->SetEnabled(enabled);
    return panel->SetVisible(HasFlag(ZeParameterFlag::Visible));
}

void ZeGroupParameter::DetachControls()
{
    ZeValueParameter::DetachControls();
    m_enableButton = nullptr;
}

int32_t ZeGroupParameter::Randomize()
{
    return m_presetManager ? m_presetManager->RunRandomizer() : 0;
}

bool ZeGroupParameter::UpdateControlAndPresetBar()
{
    const bool changed = UpdateControlStates();
    if (m_presetManager)
        m_presetManager->UpdatePresetBar();
    return changed;
}
