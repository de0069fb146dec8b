/*
 * Keeps two floats, the control value reached through m_binding and the processing value behind
 * m_working, and converts between values, positions and texts through the binding. Setters change
 * the control value; Snapshot copies it to the processing value. Setup and loading bring both into
 * line and record the matching position in m_appliedValue. BindStorage can move either float to
 * outside storage, so the code reaches them through the binding and the pointer instead of naming
 * the members.
 */
#include "plugin/parameters/kinds/ZeFloatParameter.h"

#include "core/ZeVariant.h"
#include "core/text/ZeHashedString.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/ZeParameterListReader.h"
#include "plugin/core/base/ZeAudioPluginBase.h"
#include "plugin/core/base/ZeUndoHistory.h"

#include <algorithm>
#include <cmath>

// The binding targets m_value from the start, so GetValue has something to read before BindStorage
// is called.
ZeValueParameter_Float::ZeValueParameter_Float()
    : m_binding(std::make_unique<ZeValueBindingFloat>(ZeValueRef<float>(&m_value), 0.0f, 1.0f))
{
    m_binding->SetDefault(0.0f);
    m_binding->SetId(ZeStringT<4>("value"));
}

ZeValueParameter_Float::~ZeValueParameter_Float() = default;

ZeValueBinding* ZeValueParameter_Float::GetBinding()
{
    return m_binding.get();
}

// Writes the target directly instead of through SetNormalized, so the binding has to validate it
// afterwards, before the base class receives the position.
void ZeValueParameter_Float::ApplyNormalizedValue(double position)
{
    *m_binding->GetTarget() = m_binding->NormalizedToValue(position);
    m_binding->Validate();
    ZeParameter::ApplyNormalizedValue(position);
}

bool ZeValueParameter_Float::SetNormalizedValue(double position)
{
    const bool changed = m_binding->SetNormalized(position);
    // Posted even when the value stayed the same; only the return value tells the two cases apart.
    PostChangeEvent();
    return changed;
}

double ZeValueParameter_Float::GetNormalisedProcessingValue()
{
    // Uses the control value's range, so both positions can be compared directly.
    return m_binding->ValueToNormalized(*m_working);
}

double ZeValueParameter_Float::GetNormalisedValue()
{
    return m_binding->GetNormalized();
}

void ZeValueParameter_Float::Snapshot()
{
    *m_working = GetValue();
}

double ZeValueParameter_Float::GetNormalisedDefault()
{
    return m_binding->ValueToNormalized(m_binding->GetDefault());
}

void ZeValueParameter_Float::Refresh()
{
    m_binding->Validate();
}

ZeString ZeValueParameter_Float::GetValueText()
{
    return m_binding->GetValueText();
}

ZeString ZeValueParameter_Float::GetValueTextAt(double position)
{
    return m_binding->NormalizedToText(position);
}

double ZeValueParameter_Float::NormalizedFromText(const ZeString& text)
{
    return m_binding->TextToNormalized(text);
}

void ZeValueParameter_Float::Store(ZeStoreContext& context, bool force)
{
    if (!HasFlag(ZeParameterFlag::Stored) || context.element == nullptr)
        return;
    if (!HasFlag(ZeParameterFlag::AlwaysStored) && context.element->GetRootFlag() != 0)
        return;
    // Compared, written and clamped in double precision.
    const double value = GetValue();
    const double defaultValue = GetDefault();
    if (context.IsSaving())
    {
        // With default 0, a value of 1e-11 is left out and loads back as 0, unless force is set.
        if (force || std::fabs(value - defaultValue) >= 1e-10)
            ZeStoredValueCapture::SaveParameter(context, *this, value);
        // Outside the comparison above, so modulation is handled even when the value equals its
        // default.
        StoreModulation(context, force);
        return;
    }
    double loaded = defaultValue;
    if (const ZeVariant* stored = ZeParameterListReader::Find(context, *this, context.HasCompactNames()))
        loaded = stored->ToDouble();
    // The negated test also catches NaN, which becomes the maximum: in a range of 0 to 1, both 1.5
    // and NaN load as 1.
    if (!(loaded <= GetMaximum()))
        loaded = GetMaximum();
    if (loaded < GetMinimum())
        loaded = GetMinimum();
    m_binding->SetValue(static_cast<float>(loaded));
    *m_working = GetValue();
    // Taken from the value after clamping and rounding to float, not from the stored number.
    m_appliedValue = GetNormalisedValue();
    StoreModulation(context, force);
}

void ZeValueParameter_Float::SetupRange_Float(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName,
                                              const ZeString& help, float minimum, float maximum, float defaultValue)
{
    Initialize(owner, name, shortName, help);
    SetFlag(ZeParameterFlag::Stepped, false);
    // The range must be set before the value, because SetValue clamps: under the initial range of
    // 0 to 1, a default of 5 would be cut to 1.
    m_binding->SetRange(std::min(minimum, maximum), std::max(minimum, maximum));
    m_binding->SetDefault(defaultValue);
    m_binding->SetValue(defaultValue);
    Snapshot();
    m_appliedValue = GetNormalisedValue();
}

void ZeValueParameter_Float::SetupHidden_Float(ZeAudioPluginBase* owner, const ZeString& name, float* bound,
                                               float* value, const ZeParameterListener& listener,
                                               ZeEvent<ZeParameterEventArgs>* event, bool counted, int32_t order)
{
    // Passes the current range and default back in, so these survive the setup.
    SetupRange_Float(owner, name, ZeString("~"), ZeString(), GetMinimum(), GetMaximum(), GetDefault());
    // A given order of 3 with an owner minimum of 10 becomes 10; without an owner, negative orders
    // become 0.
    SetOrderValue(std::max(order, owner != nullptr ? owner->GetMinimumOrderValue() : 0));
    SetFlag(ZeParameterFlag::Automatable, counted);
    // Comes after SetupRange_Float, whose Snapshot thus writes to the earlier processing storage;
    // redirecting m_working copies nothing into the new one.
    BindStorage(bound, value);
    JoinListeners(listener, event);
}

// The two pointers are chosen independently, so one value may live outside while the other stays
// in the parameter.
void ZeValueParameter_Float::BindStorage(float* bound, float* value) noexcept
{
    m_binding->BindTarget(bound != nullptr ? bound : &m_value);
    m_working = value != nullptr ? value : &m_processingValue;
}
