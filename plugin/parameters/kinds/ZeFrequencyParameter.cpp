/*
 * Builds a frequency parameter whose binding depends on which end reads "Off", and converts
 * between the live value in Hz and its stored logarithm. Store writes forced saves itself and
 * leaves the other cases to StoreValue.
 */
#include "plugin/parameters/kinds/ZeFrequencyParameter.h"

#include "core/ZeVariant.h"
#include "core/text/ZeHashedString.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/parameters/bindings/ZeTargetBindings.h"

#include <cmath>
#include <memory>

namespace
{
// exp(y * kLn10) equals 10^y; y = 3 gives 1000.
constexpr double kLn10 = 2.302585092994046;
constexpr double kSnap = 1e-4;
} // namespace

ZeFrequencyParameter::ZeFrequencyParameter(ZeOffEnd offEnd)
    : ZeDoubleParameter(ZeDoubleLaw::Plain)
{
    const double start = offEnd == ZeOffEnd::Maximum ? kMaximum : kMinimum;
    // The value is set before the binding is built over it, so the binding starts on a value
    // within its range.
    m_value = start;
    const ZeValueRef<double> ref(&m_value);
    if (offEnd == ZeOffEnd::Maximum)
        SetBinding(std::make_unique<ZeValueBinding_FrequencyOffAtMax>(ref, kMinimum, kMaximum));
    else
        SetBinding(std::make_unique<ZeValueBinding_FrequencyOffAtMin>(ref, kMinimum, kMaximum));
    SetDefault(start);
    m_processingValue = start;
}

double ZeFrequencyParameter::ToStored(double x) const
{
    // The range of 20 to 20000 maps to about 1.301 to 4.301.
    return std::log10(x);
}

double ZeFrequencyParameter::FromStored(double y) const
{
    const double a = std::exp(y * kLn10);
    // The two tests clamp as well as snap: 19999.99995 becomes 20000, and so does 10^5.
    if (a < GetMinimum() + kSnap)
        return GetMinimum();
    if (a > GetMaximum() - kSnap)
        return GetMaximum();
    return a;
}

void ZeFrequencyParameter::Store(ZeStoreContext& context, bool force)
{
    if (!HasFlag(ZeParameterFlag::Stored))
        return;
    const ZeString key = GetReferenceText(context.IsSaving() || context.HasCompactNames());
    // A forced save bypasses StoreValue, which writes nothing when the value equals the default.
    if (context.IsSaving() && force)
        context.element->SetAttribute(ZeHashedString(key), ZeVariant(ToStored(GetValue())));
    else
        StoreValue(context, key, GetDefault());
    StoreModulation(context, force);
}

void ZeFrequencyParameter::SetupDefault_Frequency(ZeAudioPluginBase* owner, const ZeString& name,
                                                  const ZeString& shortName, const ZeString& help, double defaultValue)
{
    SetDefault(defaultValue);
    WriteBoth(defaultValue);
    Initialize(owner, name, shortName, help);
    SetFlag(ZeParameterFlag::Stepped, false);
}
