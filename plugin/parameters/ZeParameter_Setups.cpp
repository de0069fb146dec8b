// The set-ups of floating parameters over outside variables, their storage binding and the
// modulated position.
#include "plugin/parameters/ZeParameter.h"

#include "plugin/core/base/ZeAudioPluginBase.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"

#include <algorithm>

namespace
{
/// The owner's order value (0 without an owner).
int32_t OwnerOrder(const ZeAudioPluginBase* owner) noexcept
{
    return owner != nullptr ? owner->GetMinimumOrderValue() : 0;
}

/// The owner plug-in's event that the bound set-ups join (none without an owner).
ZeEvent<ZeParameterEventArgs>* OwnerEvent(ZeAudioPluginBase* owner) noexcept
{
    return owner != nullptr ? &owner->OnBoundParameterChange : nullptr;
}
} // namespace

void ZeValueParameter::JoinListeners(const ZeParameterListener& listener, ZeEvent<ZeParameterEventArgs>* event)
{
    // Both pointers are copied into the handler, so the listener object itself need not outlive
    // this call. If either one is null, no handler is added.
    if (listener.receiver != nullptr && listener.function != nullptr)
    {
        ZeEventReceiver* receiver = listener.receiver;
        auto* function = listener.function;
        OnChange.AddHandlerUnique(receiver,
                                  [receiver, function](ZeParameterEventArgs& args) { function(*receiver, args); });
    }
    // This does not depend on the listener: a parameter without one still joins the event.
    if (event != nullptr)
        ZeEvent<ZeParameterEventArgs>::AddHandler_2(*event, OnChange);
}

void ZeValueParameter::SetupRange_2(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName,
                                    const ZeString& help, double minimum, double maximum, double defaultValue)
{
    SetupRange(owner, name, shortName, help, minimum, maximum, defaultValue);
}

void ZeValueParameter::SetupBound(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName,
                                  double firstEnd, double secondEnd, double* bound, double* value,
                                  const ZeParameterListener& listener)
{
    // The variable is read for the default before anything is set up, and the listener joins last,
    // so changes raised by the steps in between do not reach a listener that this call adds.
    SetOrderValue(OwnerOrder(owner));
    // A parameter of another class gives null here. It still gets its range and listeners, but no
    // storage is bound, and without a bound variable its default is 0.
    auto* floating = dynamic_cast<ZeDoubleParameter*>(this);
    // The variable's content is the default (and so the value).
    const double defaultValue = bound != nullptr ? *bound : (floating != nullptr ? floating->GetValue() : 0.0);
    SetupRange(owner, name, shortName, ZeString(), firstEnd, secondEnd, defaultValue);
    if (floating != nullptr)
        floating->BindStorage(bound, value);
    JoinListeners(listener, OwnerEvent(owner));
}

void ZeValueParameter::SetupNames(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName)
{
    SetOrderValue(OwnerOrder(owner));
    Setup_Double(owner, name, shortName, ZeString());
}

void ZeValueParameter::SetupNamesBound(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName,
                                       double* bound, double* value, const ZeParameterListener& listener)
{
    // Unlike SetupBound, the bound variable's content is not passed on as a default here; the
    // variable is only bound.
    SetupNames(owner, name, shortName);
    if (auto* floating = dynamic_cast<ZeDoubleParameter*>(this))
        floating->BindStorage(bound, value);
    JoinListeners(listener, OwnerEvent(owner));
}

void ZeValueParameter::SetupHidden(ZeAudioPluginBase* owner, const ZeString& name, double* bound, double* value,
                                   const ZeParameterListener& listener, ZeEvent<ZeParameterEventArgs>* event,
                                   bool counted, int32_t order)
{
    Setup_Double(owner, name, ZeString("~"), ZeString());
    // The larger order wins, so the owner's value is a lower limit: an order of 3 with an owner's
    // value of 10 gives 10.
    SetOrderValue(std::max(order, OwnerOrder(owner)));
    SetFlag(ZeParameterFlag::Automatable, counted);
    if (auto* floating = dynamic_cast<ZeDoubleParameter*>(this))
        floating->BindStorage(bound, value);
    // The event is the caller's choice here, not the owner's OnBoundParameterChange; null joins
    // none.
    JoinListeners(listener, event);
}

void ZeValueParameter::SetupHiddenRange(ZeAudioPluginBase* owner, const ZeString& name, double firstEnd,
                                        double secondEnd, double* bound, double* value,
                                        const ZeParameterListener& listener, ZeEvent<ZeParameterEventArgs>* event,
                                        bool counted, int32_t order)
{
    auto* floating = dynamic_cast<ZeDoubleParameter*>(this);
    // As in SetupBound, a variable that holds 0.7 makes 0.7 the default; without one, the
    // parameter's own present value is used.
    const double defaultValue = bound != nullptr ? *bound : (floating != nullptr ? floating->GetValue() : 0.0);
    SetupRange(owner, name, ZeString("~"), ZeString(), firstEnd, secondEnd, defaultValue);
    SetOrderValue(std::max(order, OwnerOrder(owner)));
    SetFlag(ZeParameterFlag::Automatable, counted);
    if (floating != nullptr)
        floating->BindStorage(bound, value);
    JoinListeners(listener, event);
}

// Only pointers are kept and no value is copied, so both variables must live as long as they stay
// bound. A null argument puts that half back on the parameter's own member, which makes a call
// with two nulls undo an earlier binding.
void ZeDoubleParameter::BindStorage(double* bound, double* value) noexcept
{
    m_binding->BindTarget(bound != nullptr ? bound : &m_value);
    m_working = value != nullptr ? value : &m_processingValue;
}

double ZeDoubleParameter::GetModulatedPosition(const ZeVoiceContext* voice)
{
    // Only an enabled modulation moves the value here, through its slots or through analog drift
    // alone (IsActive covers both, and a self-test's suppression). The moved position is kept as
    // it is: turning it into a value and back would only add rounding.
    const double position = m_binding->ValueToNormalized(Working());
    const bool moved = m_modulation != nullptr && m_modulation->enabled && m_modulation->IsActive();
    // Written on every call, also when nothing moves the value, so that no old modulated position
    // is left after the modulation is switched off.
    m_lastModulatedPosition = moved ? m_modulation->ApplyToValue(position, voice) : position;
    return m_lastModulatedPosition;
}

void ZeSwitchParameter::SetupSwitch(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName,
                                    const ZeString& help, bool option, bool value)
{
    // This is the overload without option; the display bits are set after it.
    SetupSwitch(owner, name, shortName, help, value);
    // The top two bits are kept and the lower six rebuilt: 0xC7 becomes 0xF0 with option and 0xD0
    // without.
    m_displayOptions = static_cast<uint8_t>((m_displayOptions & 0xC0) | 0x10 | (option ? 0x20 : 0));
}

void ZeSwitchParameter::SetupHiddenSwitch(ZeAudioPluginBase* owner, const ZeString& name, bool a, bool b)
{
    SetupSwitch(owner, name, ZeString("~"), ZeString(), false);
    // As in SetupSwitch the top two bits survive, but 0x08 is set in place of 0x10. From 0x47, a
    // and b together give 0x6C.
    m_displayOptions = static_cast<uint8_t>((m_displayOptions & 0xC0) | 0x08 | (a ? 0x20 : 0) | (b ? 0x04 : 0));
    // Clears this one bit and keeps the others: 0x0F becomes 0x07.
    m_controlFlags = static_cast<uint8_t>(m_controlFlags & ~0x08);
}

void ZeValueParameter_Int::SetupIntInit(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName,
                                        const ZeString& help)
{
    Initialize(owner, name, shortName, help);
    SetFlag(ZeParameterFlag::Stepped, true);
    // The mask keeps bits 0x80 and 0x20, and 0x20 is then set anyway, so only 0x80 depends on the
    // old style: 0xFF gives 0xA0 and 0x00 gives 0x20.
    m_style = static_cast<uint8_t>((m_style & 0xA0) | 0x20);
}
