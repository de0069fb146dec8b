// ZeParameterControls: the switch parameter's controls (check box, caption buttons and push buttons by
// display style), its "Enable" button, and the attachment of a control to a parameter.
#include "plugin/editors/panel/ZeParameterControls.h"

#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControl.h"
#include "plugin/editors/panel/ZeParameterConnection.h"
#include "plugin/editors/panel/ZeParameterControls_Internal.h"
#include "plugin/parameters/ZeParameter.h"

namespace
{
constexpr uint8_t kSwitchCaptionOption = 24;

/// The caption of the switch's controls: its short name (its name without one).
ZeContentPtr SwitchContent(const ZeSwitchParameter& parameter)
{
    const ZeString caption = parameter.GetShortName().IsEmpty() ? parameter.GetNameText() : parameter.GetShortName();
    return ZeContentPtr(caption, kSwitchCaptionOption);
}

/// Unless the switch asks for no pulse, a change of the control pulses it.
void PulseSwitchOnChange(ZeSwitchParameter& parameter, ZeControlEvent& event)
{
    if ((parameter.GetOption() & ZeSwitchParameter::kNoPulse) != 0)
        return;
    ZeSwitchParameter* self = &parameter;
    event.AddHandler(self, [self](ZeControlEventArgs&) { self->Pulse(); });
}

/// A caption button's own flag mirrors the switch both ways: a click (the item's posted click event,
/// which a change made in code does not fire) writes the value, and a change of the value shows on
/// the button and reaches its target. The switch's own pulse is no state to show.
ZeCaptionButton* MirrorSwitchButton(ZeSwitchParameter& parameter, ZeCaptionButton* button)
{
    ZeSwitchParameter* self = &parameter;
    button->switchable = true;
    button->value.value = parameter.IsOn();
    button->ClickEvent.AddHandler(self, [self, button](ZeControlEventArgs&) { self->SetOn(button->IsSwitched()); });
    parameter.OnChange.AddHandler(button,
                                  [self, button](ZeParameterEventArgs&)
                                  {
                                      if (self->IsPulsing())
                                          return;
                                      button->SetSwitched(self->IsOn());
                                      button->Apply();
                                      button->InvalidateOwner();
                                  });
    return button;
}

/// Unless the switch asks for no pulse, a click of the caption button pulses it.
void PulseSwitchOnClick(ZeSwitchParameter& parameter, ZeCaptionButton* button)
{
    if ((parameter.GetOption() & ZeSwitchParameter::kNoPulse) != 0)
        return;
    ZeSwitchParameter* self = &parameter;
    button->ClickEvent.AddHandler(self, [self](ZeControlEventArgs&) { self->Pulse(); });
}

ZeControl* MakeSwitchPushButton(ZeSwitchParameter& parameter, ZeControl* parent, ZeContentPtr content, int32_t style)
{
    if (style == 3)
        content.Edit().SetBorder(ZePoint{10, 10});
    auto* button = new ZeButton(parent, parameter.GetId(), content);
    const int32_t option = parameter.GetOption();
    button->switchable = (option & ZeSwitchParameter::kSwitchableButton) != 0;
    button->SetSwitched(parameter.IsOn());
    if ((option & (ZeSwitchParameter::kSwitchedContentA | ZeSwitchParameter::kSwitchedContentB)) != 0)
    {
        // The switched state shows the same caption in the style's highlight colours.
        ZeContentPtr switched = content;
        const int32_t index = (option & ZeSwitchParameter::kSwitchedContentA) != 0 ? 2 : 3;
        switched.Edit().textColorIndex = index;
        switched.Edit().tintIndex = index;
        button->SetSwitchedContent(switched);
    }
    if (style == 3)
        button->SetFont(4);
    if (parameter.GetButtonWidth() > 0 || parameter.GetButtonHeight() > 0)
        button->SetFixedSize(ZeSize{parameter.GetButtonWidth(), parameter.GetButtonHeight()});
    ZeSwitchParameter* self = &parameter;
    // The button's own state carries the value: a click writes it before anyone hears the change.
    button->ChangeEvent.AddHandler(self,
                                   [self, button](ZeControlEventArgs&)
                                   {
                                       if (button->switchable)
                                           self->SetOn(button->IsSwitched());
                                   });
    parameter.OnChange.AddHandler(button,
                                  [self, button](ZeParameterEventArgs&)
                                  {
                                      if (!self->IsPulsing() && button->switchable &&
                                          button->IsSwitched() != self->IsOn())
                                          button->SetSwitched(self->IsOn());
                                  });
    PulseSwitchOnChange(parameter, button->ChangeEvent);
    return button;
}
} // namespace

void ZeParameterControls::AttachControl(ZeParameter& parameter, ZeControl* control, ZeControl* second)
{
    if (control == nullptr)
        return;
    control->SetHelp(parameter.GetHelpText());
    ZeParameter* self = &parameter;
    control->ChangeEvent.AddHandler(self, [self](ZeControlEventArgs&) { self->NotifyChange(true, false, true); });
    if (second != nullptr)
        parameter.OnChange.AddHandlerUnique(second, [second](ZeParameterEventArgs&) { second->Actualise(); });
}

void ZeParameterControls::AttachControl(ZeParameter& parameter, ZeCaptionButton* button, ZeControl* second)
{
    if (button == nullptr)
        return;
    button->SetHelp(parameter.GetHelpText());
    ZeParameter* self = &parameter;
    button->ClickEvent.AddHandler(self, [self](ZeControlEventArgs&) { self->NotifyChange(true, false, true); });
    if (second != nullptr)
        parameter.OnChange.AddHandlerUnique(second, [second](ZeParameterEventArgs&) { second->Actualise(); });
}

ZeControl* ze::detail::CreateSwitchControl(ZeSwitchParameter& parameter, ZeControl* parent, ZeControl*& control,
                                           int32_t* hint)
{
    if (hint != nullptr)
        *hint = 0;
    const ZeContentPtr content = SwitchContent(parameter);
    const int32_t style = parameter.GetDisplayStyle();
    ZeControl* made = nullptr;
    if (style == 1)
    {
        auto* button =
            MirrorSwitchButton(parameter, new ZeCaptionButton(parameter.GetId(), content, false, ZeBoolBinding()));
        parent->AddCaptionButton(button);
        ZeParameterControls::AttachControl(parameter, button, parent);
        PulseSwitchOnClick(parameter, button);
        return nullptr;
    }
    if (style == 2 || style == 3)
    {
        made = MakeSwitchPushButton(parameter, parent, content, style);
    }
    else
    {
        // The box shows and writes the switch's byte itself; every change pulses the switch.
        auto* box = new ZeCheckBox(parent, parameter.GetId(), content,
                                   ZeCheckStateReference::Outside(parameter.GetValueByte()));
        ZeSwitchParameter* self = &parameter;
        box->ChangeEvent.AddHandler(self, [self](ZeControlEventArgs&) { self->Pulse(); });
        made = box;
    }
    if (parameter.GetLayoutValue() != 100)
        made->layoutRatio.x = parameter.GetLayoutValue();
    made->SetHelp(parameter.GetHelpText());
    parameter.OnChange.AddHandlerUnique(made, [made](ZeParameterEventArgs&) { made->Actualise(); });
    control = made;
    return made;
}

ZeCaptionButton* ZeParameterControls::CreateEnableButton(ZeSwitchParameter& parameter, ZeControl* parent,
                                                         ZeControl* target)
{
    ZeContentPtr content = ZeContentPtr_LiteralIcon("Enable", kZeIconEnable, 1, kSwitchCaptionOption);
    ZeCaptionButton* button =
        MirrorSwitchButton(parameter, ZeCaptionButton::ZeCaptionButton_Enable(ZeBoolBinding(), target, false, content));
    ZeParameterConnection::Connect(parameter, *button, ZeParameterRole::EnableButton);
    // The target follows the value it starts with.
    button->Apply();
    if (parent != nullptr)
        parent->AddCaptionButton(button);
    AttachControl(parameter, button, parent);
    PulseSwitchOnClick(parameter, button);
    return button;
}

ZeCaptionButton* ZeParameterControls::CreateCaptionButton(ZeSwitchParameter& parameter, ZeControl* parent)
{
    const ZeString caption = parameter.GetShortName().IsEmpty() ? parameter.GetNameText() : parameter.GetShortName();
    // The button keeps a flag of its own (the value is a byte), mirrored both ways.
    auto* button = new ZeCaptionButton(parameter.GetId(), ZeContentPtr(caption, 24), false, ZeBoolBinding());
    button->switchable = true;
    button->value.value = parameter.IsOn();
    button->SetHelp(parameter.GetHelpText());
    parent->AddCaptionButton(button);
    ZeParameterConnection::Connect(parameter, *button, ZeParameterRole::Follower);
    ZeSwitchParameter* self = &parameter;
    button->ClickEvent.AddHandler(self,
                                  [self, button](ZeControlEventArgs&)
                                  {
                                      if (self->SetOn(button->IsSwitched()))
                                          self->NotifyChange(true, false, true);
                                      if ((self->GetOption() & ZeSwitchParameter::kNoPulse) == 0)
                                          self->Pulse();
                                  });
    parameter.OnChange.AddHandler(button,
                                  [self, button](ZeParameterEventArgs&)
                                  {
                                      // While the switch pulses, its momentary "on" is no state to show.
                                      if (self->IsPulsing())
                                          return;
                                      button->SetSwitched(self->IsOn());
                                      button->InvalidateOwner();
                                  });
    return button;
}
