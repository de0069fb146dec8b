// ZeParameter: the handlers that other objects subscribe to their events.
#include "plugin/parameters/ZeParameter.h"

#include "gui/ZeControl.h"

void ZeParameter::OnChangeNotify(ZeParameterEventArgs&)
{
    NotifyChange(true, false, true);
}

void ZeParameter::ForwardToSixthEvent(ZeControlEventArgs& sender)
{
    ZeParameterTouch touch{this, static_cast<int32_t>(sender.code), 0};
    OnTouch.ExecuteImmediately(touch);
    sender.code = touch.kind;
}

void ZeParameter::ConnectControl(ZeControl* control)
{
    if (control == nullptr)
        return;
    if (HasFlag(ZeParameterFlag::NotifyOnControlChange))
        control->ChangeEvent.AddHandlerUnique(this, [this](ZeControlEventArgs&) { NotifyChange(true, false, true); });
    if (HasFlag(ZeParameterFlag::ForwardControlEdits))
        control->NotifyEvent.AddHandlerUnique(this,
                                              [this](ZeControlEventArgs&)
                                              {
                                                  ZeParameterEventArgs args{this};
                                                  OnEdited.ExecuteImmediately(args);
                                              });
    OnChange.AddHandlerUnique(control, [control](ZeParameterEventArgs&) { control->Actualise(); });
    // The control's "PARA" property points at the parameter without owning it.
    constexpr uint32_t kTag = ZeMakeTag("PARA");
    const int32_t slot = control->propertySlots.Find(kTag);
    if (slot >= 0)
        control->propertySlots.Free(slot);
    control->propertySlots.Insert(kTag, ZeSlotValue::Object(this, ZeSlotOwnership::Borrowed));
}
