// The switch parameter's caption button.
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControl.h"
#include "plugin/parameters/ZeParameter.h"

ZeCaptionButton* ZeSwitchParameter::CreateCaptionButton(ZeControl* parent)
{
    const ZeString caption = GetShortName().IsEmpty() ? GetNameText() : GetShortName();
    // The button keeps a flag of its own (the value is a byte), mirrored both ways.
    auto* button = new ZeCaptionButton(GetId(), ZeContentPtr(caption, 24), false, ZeBoolBinding());
    button->switchable = true;
    button->value.value = IsOn();
    button->SetHelp(GetHelpText());
    parent->AddCaptionButton(button);
    button->ClickEvent.AddHandler(this,
                                  [this, button](ZeControlEventArgs&)
                                  {
                                      if (SetOn(button->IsSwitched()))
                                          NotifyChange(true, false, true);
                                      if ((GetOption() & kNoPulse) == 0)
                                      {
                                          m_pulsing = true;
                                          Pulse();
                                          m_pulsing = false;
                                      }
                                  });
    OnChange.AddHandler(button,
                        [this, button](ZeParameterEventArgs&)
                        {
                            // While the switch pulses, its momentary "on" is no state to show.
                            if (m_pulsing)
                                return;
                            button->SetSwitched(IsOn());
                            button->InvalidateOwner();
                        });
    return button;
}
