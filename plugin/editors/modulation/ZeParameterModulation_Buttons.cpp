// ZeParameterModulation's editor buttons: making the small, the large and the template "Modulation" button,
// keeping track of them while they live, and letting them go when the modulation goes.
#include "plugin/parameters/modulation/ZeParameterModulation.h"

#include "plugin/editors/modulation/ZeModulationButton.h"
#include "plugin/editors/modulation/ZeModulationEditor.h"
#include "plugin/editors/panel/ZeParameterControls.h"
#include "plugin/parameters/ZeParameter.h"

// Links a modulation with at most one followed button of each kind, in both directions.
// ForgetModulation makes a button let go of its modulation, while ForgetButton and ForgetButtons
// only clear the modulation's pointers. Buttons that are to be told must therefore be told before
// the pointers are cleared, as they are reached through them. Refreshing takes the same route,
// from modulation to button to open editor.
void ZeForgetModulationButtons(ZeParameterModulation& modulation) noexcept
{
    if (modulation.GetButton() != nullptr)
        modulation.GetButton()->ForgetModulation();
    if (modulation.GetLargeButton() != nullptr)
        modulation.GetLargeButton()->ForgetModulation();
    if (modulation.GetTemplateButton() != nullptr)
        modulation.GetTemplateButton()->ForgetModulation();
}

void ZeRefreshModulationEditors(ZeParameterModulation& modulation)
{
    // A missing button or one without an editor puts null in the list. An editor opened from a
    // replaced button is not reached, because only the newest button of each kind is followed.
    for (ZeModulationEditor* editor :
         {modulation.GetButton() != nullptr ? modulation.GetButton()->GetEditor() : nullptr,
          modulation.GetLargeButton() != nullptr ? modulation.GetLargeButton()->GetEditor() : nullptr,
          modulation.GetTemplateButton() != nullptr ? modulation.GetTemplateButton()->GetEditor() : nullptr})
        if (editor != nullptr)
            editor->AfterModulationLoaded();
}

ZeModulationButton* ZeParameterModulation::CreateButton(ZeControl* parent, ZeValueParameter* parameter, bool compact)
{
    // One button of each kind is followed; an older one still shown stops acting on the modulation.
    if (m_button != nullptr)
        m_button->ForgetModulation();
    // The older button had to be told first, since this overwrites the pointer to it. It is not
    // deleted here.
    m_button = new ZeModulationButton(parent, this, parameter, compact);
    return m_button;
}

ZeModulationMeterButton* ZeParameterModulation::CreateLargeButton(ZeControl* parent, ZeValueParameter* parameter,
                                                                  bool compact)
{
    if (m_largeButton != nullptr)
        m_largeButton->ForgetModulation();
    m_largeButton = new ZeModulationMeterButton(parent, this, parameter, compact);
    return m_largeButton;
}

// Replaces only the followed template button; the small and large ones keep their links. The
// attached control is just passed on to the new button.
ZeModulationTemplateButton* ZeParameterModulation::CreateTemplateButton(ZeControl* parent, ZeValueParameter* parameter,
                                                                        bool compact, ZeControl* attached)
{
    if (m_templateButton != nullptr)
        m_templateButton->ForgetModulation();
    m_templateButton = new ZeModulationTemplateButton(parent, this, parameter, compact, attached);
    return m_templateButton;
}

// Neither deletes the buttons nor tells them anything.
void ZeParameterModulation::ForgetButtons() noexcept
{
    m_button = nullptr;
    m_largeButton = nullptr;
    m_templateButton = nullptr;
}

// Compares addresses only and calls nothing on the button. A button that was already replaced
// matches none of the three, so its newer successor stays followed.
void ZeParameterModulation::ForgetButton(const ZeControl* button) noexcept
{
    if (button == m_button)
        m_button = nullptr;
    if (button == m_largeButton)
        m_largeButton = nullptr;
    if (button == m_templateButton)
        m_templateButton = nullptr;
}
