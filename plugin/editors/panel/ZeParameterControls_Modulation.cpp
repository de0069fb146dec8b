// ZeParameterControls: the parameters' "Modulation" buttons (the small, the large and the template
// button), which of them act on a modulation, and letting them go when the modulation goes.
#include "plugin/editors/panel/ZeParameterControls.h"

#include "plugin/editors/modulation/ZeModulationButton.h"
#include "plugin/editors/modulation/ZeModulationEditor.h"
#include "plugin/editors/panel/ZeParameterConnection.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/modulation/ZeModulatedParameter.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"

namespace
{
/// The kinds that carry a modulation and so have modulation buttons.
bool HasModulationButtons(const ZeValueParameter& parameter) noexcept
{
    return dynamic_cast<const ZeDoubleParameter*>(&parameter) != nullptr ||
           dynamic_cast<const ZeModulatedParameter*>(&parameter) != nullptr;
}

/// The parameter asks for the small form of the buttons' depth display.
bool IsCompact(const ZeValueParameter& parameter) noexcept
{
    return (parameter.GetOptionFlags() & 0x01) != 0;
}

/// The modulation a modulation button acts on, or null (for any other control too).
ZeParameterModulation* ModulationOf(const ZeControl& control) noexcept
{
    if (auto* small = dynamic_cast<const ZeModulationButton*>(&control))
        return small->GetModulation();
    if (auto* large = dynamic_cast<const ZeModulationMeterButton*>(&control))
        return large->GetModulation();
    if (auto* made = dynamic_cast<const ZeModulationTemplateButton*>(&control))
        return made->GetModulation();
    return nullptr;
}

/// Calls f(connection) for the connections that may be the modulation's buttons: those of its
/// parameter, or every connection for a modulation that does not know its parameter.
template <class F> void ForEachButtonConnection(const ZeParameterModulation& modulation, F&& f)
{
    const auto visit = [&f](ZeParameterConnection& c)
    {
        if (c.GetRole() == ZeParameterRole::Modulation && c.GetControl() != nullptr)
            f(c);
    };
    if (const ZeValueParameter* parameter = modulation.GetParameter())
        ZeParameterConnection::ForEachOf(*parameter, visit);
    else
        ZeParameterConnection::ForEach(visit);
}

/// The button of the kind that acts on the modulation, or null.
template <class Button> Button* ActingButton(const ZeParameterModulation& modulation) noexcept
{
    Button* found = nullptr;
    ForEachButtonConnection(modulation,
                            [&](ZeParameterConnection& c)
                            {
                                auto* button = dynamic_cast<Button*>(c.GetControl());
                                if (found == nullptr && button != nullptr && button->GetModulation() == &modulation)
                                    found = button;
                            });
    return found;
}

/// The button of the modulation stops acting on it and no longer counts as a modulation control.
template <class Button> void Forget(const ZeParameterModulation& modulation, Button& button) noexcept
{
    ForEachButtonConnection(modulation,
                            [&button](ZeParameterConnection& c)
                            {
                                if (c.GetControl() == &button)
                                    ZeParameterConnection::Disconnect(c);
                            });
    button.ForgetModulation();
}

/// Connects a button made for the parameter as its modulation control; the modulation's end makes
/// its buttons forget it.
template <class Button>
Button* Connected(Button* button, ZeParameterModulation& modulation, ZeValueParameter* parameter)
{
    if (parameter != nullptr)
        ZeParameterConnection::Connect(*parameter, *button, ZeParameterRole::Modulation);
    modulation.OnDestroyed.AddHandler(button,
                                      [](ZeParameterModulation*& gone) { ZeParameterControls::ForgetButtons(*gone); });
    return button;
}
} // namespace

ZeControl* ZeParameterControls::CreateModulationButton(ZeValueParameter& parameter, ZeControl* parent)
{
    if (!HasModulationButtons(parameter))
        return nullptr;
    if (ZeParameterModulation* modulation = parameter.GetModulation())
        return CreateButton(*modulation, parent, &parameter, IsCompact(parameter));
    // Stands in for the button so that rows with and without modulation line up.
    auto* spacer = new ZeControl(parent, ZeString("spacer"));
    spacer->SetFixedSize(ZeSize{8, 8});
    return spacer;
}

ZeControl* ZeParameterControls::CreateModulationPanel(ZeValueParameter& parameter, ZeControl* parent)
{
    ZeParameterModulation* modulation = HasModulationButtons(parameter) ? parameter.GetModulation() : nullptr;
    if (modulation == nullptr)
        return nullptr;
    return CreateLargeButton(*modulation, parent, &parameter, IsCompact(parameter));
}

ZeControl* ZeParameterControls::CreateModulationTemplateButton(ZeValueParameter& parameter, ZeControl* parent,
                                                               ZeControl* attached)
{
    ZeParameterModulation* modulation = HasModulationButtons(parameter) ? parameter.GetModulation() : nullptr;
    if (modulation == nullptr)
        return nullptr;
    return CreateTemplateButton(*modulation, parent, &parameter, IsCompact(parameter), attached);
}

ZeControl* ZeParameterControls::GetModulationControl(const ZeValueParameter& parameter) noexcept
{
    return ZeParameterConnection::FindControl(parameter, ZeParameterRole::Modulation);
}

ZeModulationButton* ZeParameterControls::CreateButton(ZeParameterModulation& modulation, ZeControl* parent,
                                                      ZeValueParameter* parameter, bool compact)
{
    // One button of each kind acts on a modulation; an older one still shown stops acting on it.
    if (ZeModulationButton* older = GetButton(modulation))
        Forget(modulation, *older);
    return Connected(new ZeModulationButton(parent, &modulation, parameter, compact), modulation, parameter);
}

ZeModulationMeterButton* ZeParameterControls::CreateLargeButton(ZeParameterModulation& modulation, ZeControl* parent,
                                                                ZeValueParameter* parameter, bool compact)
{
    if (ZeModulationMeterButton* older = GetLargeButton(modulation))
        Forget(modulation, *older);
    return Connected(new ZeModulationMeterButton(parent, &modulation, parameter, compact), modulation, parameter);
}

ZeModulationTemplateButton* ZeParameterControls::CreateTemplateButton(ZeParameterModulation& modulation,
                                                                      ZeControl* parent, ZeValueParameter* parameter,
                                                                      bool compact, ZeControl* attached)
{
    if (ZeModulationTemplateButton* older = GetTemplateButton(modulation))
        Forget(modulation, *older);
    return Connected(new ZeModulationTemplateButton(parent, &modulation, parameter, compact, attached), modulation,
                     parameter);
}

ZeModulationButton* ZeParameterControls::GetButton(const ZeParameterModulation& modulation) noexcept
{
    return ActingButton<ZeModulationButton>(modulation);
}

ZeModulationMeterButton* ZeParameterControls::GetLargeButton(const ZeParameterModulation& modulation) noexcept
{
    return ActingButton<ZeModulationMeterButton>(modulation);
}

ZeModulationTemplateButton* ZeParameterControls::GetTemplateButton(const ZeParameterModulation& modulation) noexcept
{
    return ActingButton<ZeModulationTemplateButton>(modulation);
}

void ZeParameterControls::ForgetButtons(ZeParameterModulation& modulation) noexcept
{
    // The buttons outlive a modulation that is switched off while the editor is open. They are
    // found first: forgetting closes a button's modulation editor, whose controls go with their
    // connections.
    ZeControl* buttons[3] = {};
    int32_t count = 0;
    ForEachButtonConnection(modulation,
                            [&](ZeParameterConnection& c)
                            {
                                if (count < 3 && ModulationOf(*c.GetControl()) == &modulation)
                                    buttons[count++] = c.GetControl();
                            });
    for (int32_t i = 0; i < count; ++i)
    {
        if (auto* small = dynamic_cast<ZeModulationButton*>(buttons[i]))
            Forget(modulation, *small);
        else if (auto* large = dynamic_cast<ZeModulationMeterButton*>(buttons[i]))
            Forget(modulation, *large);
        else if (auto* made = dynamic_cast<ZeModulationTemplateButton*>(buttons[i]))
            Forget(modulation, *made);
    }
}

void ZeParameterControls::RefreshModulationEditors(ZeParameterModulation& modulation)
{
    ZeModulationButton* small = GetButton(modulation);
    ZeModulationMeterButton* large = GetLargeButton(modulation);
    ZeModulationTemplateButton* made = GetTemplateButton(modulation);
    for (ZeModulationEditor* editor :
         {small != nullptr ? small->GetEditor() : nullptr, large != nullptr ? large->GetEditor() : nullptr,
          made != nullptr ? made->GetEditor() : nullptr})
        if (editor != nullptr)
            editor->AfterModulationLoaded();
}
