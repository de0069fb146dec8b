/*
 * Connects a variable, reached through a reference, with the forms a control needs: a typed value,
 * a position from 0 to 1, display text, an item index and an XML attribute. The base class
 * supplies neutral defaults and builds steps, indices and contents on the normalized position,
 * while the numeric template works on the variable itself. A position passes through
 * UnwarpPosition and is scaled to the range, and the way back scales first and then applies
 * WarpPosition. Numeric writes store the raw value first and then call Validate, so the reported
 * change reflects what remained in the variable. Changing the range recomputes both step sizes.
 */
#include "bindings/ZeValueBinding.h"

#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "core/text/ZeHashedString.h"
#include "core/text/format/ZeFormatScanner.h"
#include "core/text/format/ZeFormatter.h"
#include "core/text/search/ZeCharacterFilter.h"
#include "drawing/ZeContent.h"
#include "io/xml/ZeXMLElement.h"
#include "kernels/ZeMapKernels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace
{
// Vertically centred, single line: how a binding's texts are shown in contents.
constexpr uint8_t kValueTextFlags = 0x18;
// One notch moves the position by 1/4000, so 4000 notches cross the whole range.
constexpr double kWheelPositionStep = 0.00025;
// The fine step as a part of the range's width: a range of 0 to 100000 gets a step of 25.
constexpr double kStepFraction = 0.00025;

// A value read from an attribute in the binding's own type.
template <typename T> T VariantTo(const ZeVariant& value)
{
    if constexpr (std::is_same_v<T, int16_t>)
        return value.ToInt16();
    else if constexpr (std::is_same_v<T, int32_t>)
        return value.ToInt();
    else if constexpr (std::is_same_v<T, int64_t>)
        return value.ToInt64();
    else if constexpr (std::is_same_v<T, float>)
        return value.ToFloat();
    else
        return value.ToDouble();
}

// The decimal (integers) or floating reading of a stored or typed text without a format.
template <typename T> T ReadPlain(const ZeString& text)
{
    if constexpr (std::is_same_v<T, int64_t>)
        return text.ToInt64(10);
    else if constexpr (std::is_integral_v<T>)
        return static_cast<T>(text.ToInt(10));
    else
        return static_cast<T>(text.ToDouble());
}

// GetAttribute takes no name and returns what the HasAttribute call just before it found, so the
// two calls must stay together. When the attribute is missing, out keeps its old content.
bool ReadAttribute(ZeXMLElement& element, const ZeHashedString& name, ZeVariant& out)
{
    if (!element.HasAttribute(name))
        return false;
    out = element.GetAttribute();
    return true;
}
} // namespace

// ================================================================================================
// ZeValueBinding
// ================================================================================================

std::atomic<uint64_t> ZeValueBinding::s_lawGeneration{0};

ZeValueBinding::ZeValueBinding()
    : m_id("value")
{
}

ZeValueBinding::~ZeValueBinding()
{
    // Only an object attached with kind 2 and the owned flag belongs to the binding; anything else
    // attached is merely pointed to.
    if (m_attachedKind == 2 && m_attachedOwned)
        delete m_attachedObject;
    m_attachedObject = nullptr;
    m_attachedKind = 0;
}

// Replaces the attachment and deletes the previous object if the binding owned it. Attaching the
// same object again skips the delete, so its kind or ownership can be changed without destroying
// it.
void ZeValueBinding::Attach(int32_t kind, ZeObject* object, bool owned) noexcept
{
    if (m_attachedKind == 2 && m_attachedOwned && m_attachedObject != object)
        delete m_attachedObject;
    m_attachedKind = kind;
    m_attachedObject = object;
    m_attachedOwned = owned;
}

ZeString ZeValueBinding::GetValueString()
{
    return GetText();
}

// The counterpart of GetValueString, used by Store on loading. The result of SetText is dropped:
// text that it rejects leaves the value to Validate alone.
void ZeValueBinding::SetValueString(const ZeString& text)
{
    SetText(text);
    Validate();
}

bool ZeValueBinding::ResetToDefault()
{
    return false;
}
// Answering false means that Store writes the attribute on every save, unless a subclass compares
// with a default as the numeric bindings do.
bool ZeValueBinding::IsDefault()
{
    return false;
}

// Saves or loads through one attribute named after m_id. A default value is left out on saving,
// and a missing attribute resets to the default on loading, so the two halves depend on each
// other: changing a default changes what older data without the attribute loads as.
void ZeValueBinding::Store(ZeStoreContext& context)
{
    ZeXMLElement& element = *context.element;
    const ZeHashedString name(m_id);
    if (context.IsSaving())
    {
        if (!IsDefault())
            element.SetAttribute(name, ZeVariant(GetValueString()));
    }
    else if (element.HasAttribute(name))
        SetValueString(element.GetAttribute().ToString());
    else
        ResetToDefault();
    Validate();
}

void ZeValueBinding::Load(ZeXMLElement& element)
{
    ZeVariant value;
    if (ReadAttribute(element, "id", value))
        m_id = value.ToString();
}

const ZeCharacterFilter& ZeValueBinding::GetInputFilter()
{
    return ZeCharacterFilter::AnyCharacter();
}

ZeString ZeValueBinding::GetText()
{
    return GetValueText();
}

ZeContentPtr ZeValueBinding::GetContent()
{
    return ZeContentPtr(GetText(), kValueTextFlags);
}

std::unique_ptr<ZeObject> ZeValueBinding::CreateValueTool(ZeControl&)
{
    return nullptr;
}

void ZeValueBinding::PrepareEditDialog(ZeControl&)
{
}

// The base has no step sizes, so the acceleration is ignored and the delta counts as wheel
// notches.
bool ZeValueBinding::StepBy(int32_t delta, int32_t)
{
    return StepByWheel(delta);
}

bool ZeValueBinding::StepByWheel(int32_t notches)
{
    const double position = std::clamp(GetNormalized() + notches * kWheelPositionStep, 0.0, 1.0);
    return SetNormalized(position);
}

bool ZeValueBinding::SetFromPeriod(double)
{
    return false;
}
// WarpPosition and UnwarpPosition are the identity here, which makes the scale linear. A subclass
// that bends the scale has to override them as inverses of each other, or a value written from a
// position would read back at another one.
double ZeValueBinding::WarpPosition(double position)
{
    return position;
}
double ZeValueBinding::UnwarpPosition(double position)
{
    return position;
}
// Empty because the identity leaves the positions as they are. A subclass that overrides
// UnwarpPosition needs matching array versions too, since NormalizedToValues uses these and
// NormalizedToValue the single one.
void ZeValueBinding::UnwarpPositions(double*, int32_t)
{
}
void ZeValueBinding::UnwarpPositions(float*, int32_t)
{
}
double ZeValueBinding::ValueToNormalized(double)
{
    return 0.0;
}
double ZeValueBinding::GetNormalizedQuantized()
{
    return GetNormalized();
}

ZeContentPtr ZeValueBinding::NormalizedToContent(double position)
{
    return ZeContentPtr(NormalizedToText(position), kValueTextFlags);
}

double ZeValueBinding::GetCenterNormalized()
{
    return 0.0;
}
int32_t ZeValueBinding::GetCount()
{
    return 0;
}

// Spreads the items evenly with the first at 0 and the last at 1: index 2 of 5 lies at 2 / 4 =
// 0.5. With one item or none the divisor would be 0 or negative, so the position is 0.
double ZeValueBinding::IndexToPosition(int32_t index, int32_t count) noexcept
{
    return count <= 1 ? 0.0 : static_cast<double>(index) / (count - 1);
}

ZeContentPtr ZeValueBinding::GetItemContent(int32_t index)
{
    return NormalizedToContent(IndexToPosition(index, GetCount()));
}

bool ZeValueBinding::SetIndex(int32_t index)
{
    return SetNormalized(IndexToPosition(index, GetCount()));
}

int32_t ZeValueBinding::GetMenuGroupSize()
{
    return 0;
}

// Moves through the items and wraps at both ends. With 5 items, one step on from index 4 gives 5 %
// 5 = 0, and one step back from index 0 gives -1, which becomes 4. An empty list counts as one
// item, so the remainder never divides by 0.
bool ZeValueBinding::CycleChoice(int32_t steps)
{
    const int32_t count = GetCount();
    const int64_t n = std::max(count, 1);
    // 64 bits, so that a large step count cannot overflow on its way to the remainder.
    int64_t next = (static_cast<int64_t>(steps) + GetIndex()) % n;
    // The remainder in C++ takes the sign of the dividend, so steps backwards can end below 0.
    if (next < 0)
        next += n;
    return SetIndex(static_cast<int32_t>(next));
}

int32_t ZeValueBinding::GetIndex()
{
    const int32_t count = GetCount();
    if (count <= 1)
        return 0;
    // The inverse of IndexToPosition, rounded to the nearest item: with 5 items a position of 0.3
    // gives 1.2 and so index 1.
    const double index = std::rint(GetNormalized() * (count - 1));
    // A position outside 0..1 (NaN included) never yields an index outside the items.
    if (!(index >= 0.0))
        return 0;
    return index > count - 1 ? count - 1 : static_cast<int32_t>(index);
}

// ================================================================================================
// ZeValueBindingNumeric<T>
// ================================================================================================

template <typename T>
ZeValueBindingNumeric<T>::ZeValueBindingNumeric(const ZeValueRef<T>& ref, T minimum, T maximum, T defaultValue)
    : m_ref(ref)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_default(defaultValue)
{
}

// Validate runs within UpdateSteps, so the variable is brought in line with the new ends before
// the steps are computed. The ends are taken as given; SetRangeBipolar is the one that sorts them.
template <typename T> void ZeValueBindingNumeric<T>::SetRange(T minimum, T maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    UpdateSteps();
    MarkLawChanged();
}

template <typename T> void ZeValueBindingNumeric<T>::SetRangeBipolar(T firstEnd, T secondEnd)
{
    SetRange(std::min(firstEnd, secondEnd), std::max(firstEnd, secondEnd));
    const double first = static_cast<double>(firstEnd);
    const double second = static_cast<double>(secondEnd);
    // Places the centre where the value 0 lies in the range: ends of -24 and 12 give -24 / -36,
    // about 0.667. Equal ends would divide by 0 and get a centre of 0.
    SetCenterPosition(first != second ? first / (first - second) : 0.0);
}

// These values last until the next SetRange, which computes both steps again, so custom steps have
// to be set after the range.
template <typename T> void ZeValueBindingNumeric<T>::SetSteps(T fine, T coarse) noexcept
{
    m_fineStep = fine;
    m_coarseStep = coarse;
}

// The result compares the variable before the write with what is left after Validate, not with the
// value asked for. Writing 150 to a variable that already stands at its maximum of 100 therefore
// reports no change.
template <typename T> bool ZeValueBindingNumeric<T>::WriteAndValidate(T value)
{
    const T before = *m_ref.target;
    m_ref.Set(value);
    Validate();
    return !(*m_ref.target == before);
}

template <typename T> bool ZeValueBindingNumeric<T>::SetValue(T value)
{
    return WriteAndValidate(value);
}

// The stored form ignores m_format, since SetValueString reads it back with ReadPlain. Units or
// other text from a display format would not belong in it.
template <typename T> ZeString ZeValueBindingNumeric<T>::GetValueString()
{
    const T value = *m_ref.target;
    if constexpr (std::is_integral_v<T>)
        return ZeString::FromInteger(value);
    else if constexpr (std::is_same_v<T, float>)
        return ZeString::FromDouble(value, 8);
    else
        return ZeString::FromDouble(value, 10);
}

template <typename T> void ZeValueBindingNumeric<T>::SetValueString(const ZeString& text)
{
    m_ref.Set(ReadPlain<T>(text));
    Validate();
}

template <typename T> bool ZeValueBindingNumeric<T>::ResetToDefault()
{
    return WriteAndValidate(m_default);
}

template <typename T> bool ZeValueBindingNumeric<T>::IsDefault()
{
    // Integers compare exactly. Floating values count as the default within 1e-10, so a tiny
    // rounding difference does not make Store write the attribute.
    if constexpr (std::is_integral_v<T>)
        return *m_ref.target == m_default;
    else
        return std::fabs(static_cast<double>(*m_ref.target) - static_cast<double>(m_default)) < 1e-10;
}

template <typename T> void ZeValueBindingNumeric<T>::Load(ZeXMLElement& element)
{
    ZeValueBinding::Load(element);
    ZeVariant value;
    if (ReadAttribute(element, "min", value))
        m_minimum = VariantTo<T>(value);
    if (ReadAttribute(element, "max", value))
        m_maximum = VariantTo<T>(value);
    // The default is applied to the variable first so that a value attribute, read next, can
    // override it.
    const bool hasDefault = ReadAttribute(element, "default", value);
    if (hasDefault)
    {
        m_default = VariantTo<T>(value);
        m_ref.Set(m_default);
    }
    if (ReadAttribute(element, "value", value))
    {
        m_ref.Set(VariantTo<T>(value));
        // Without an explicit default the loaded value serves as one, so a later ResetToDefault
        // returns to what the element gave.
        if (!hasDefault)
            m_default = *m_ref.target;
    }
    if (ReadAttribute(element, "format", value))
        m_format = value.ToString();
    if (ReadAttribute(element, "inc", value))
        m_fineStep = VariantTo<T>(value);
    if (ReadAttribute(element, "maxinc", value))
        m_coarseStep = VariantTo<T>(value);
    else
        m_coarseStep = std::max(m_coarseStep, m_fineStep);
    UpdateSteps();
    MarkLawChanged();
}

template <typename T> const ZeCharacterFilter& ZeValueBindingNumeric<T>::GetInputFilter()
{
    if constexpr (std::is_integral_v<T>)
        return ZeCharacterFilter::Integer();
    else
        return ZeCharacterFilter::Decimal();
}

template <typename T> ZeString ZeValueBindingNumeric<T>::PlainText(T value) const
{
    if constexpr (std::is_integral_v<T>)
        return ZeString::FromInteger(value);
    else
        return ZeString::FromDouble(value, 4);
}

template <typename T> ZeString ZeValueBindingNumeric<T>::FormatValue(T value)
{
    if (m_format.IsEmpty())
        return PlainText(value);
    // A format from a layout file that the formatter rejects must not break painting: the plain
    // number is shown instead.
    try
    {
        ZeFormatter formatter(m_format);
        if constexpr (std::is_integral_v<T>)
            formatter.AddInteger(value);
        else
            formatter.AddDouble(value);
        return formatter.GetText();
    }
    catch (const ZeException&)
    {
        return PlainText(value);
    }
}

// Reads text by the same format that FormatValue writes with. Without a format the plain reading
// reports success whatever the text holds; with one, the scanner must match exactly one field, and
// a format or text it throws on counts as a failure.
template <typename T> bool ZeValueBindingNumeric<T>::ParseText(const ZeString& text, T& out)
{
    if (m_format.IsEmpty())
    {
        out = ReadPlain<T>(text);
        return true;
    }
    try
    {
        ZeFormatScanner scanner(m_format, text);
        if constexpr (std::is_same_v<T, int16_t>)
            scanner.ReadShort(out);
        else if constexpr (std::is_same_v<T, int32_t>)
            scanner.ReadInteger(out);
        else if constexpr (std::is_same_v<T, int64_t>)
            scanner.ReadInt64(out);
        else if constexpr (std::is_same_v<T, float>)
            scanner.ReadFloat(out);
        else
            scanner.ReadDouble(out);
        return scanner.GetMatchCount() == 1;
    }
    catch (const ZeException&)
    {
        return false;
    }
}

template <typename T> ZeString ZeValueBindingNumeric<T>::GetValueText()
{
    return FormatValue(*m_ref.target);
}

template <typename T> bool ZeValueBindingNumeric<T>::SetText(const ZeString& text)
{
    T value{};
    // A failed parse returns before any write, so rejected input leaves the variable as it was.
    if (!ParseText(text, value))
        return false;
    return WriteAndValidate(value);
}

template <typename T> void ZeValueBindingNumeric<T>::Validate()
{
    ClampIntoRange();
}

template <typename T> void ZeValueBindingNumeric<T>::UpdateSteps()
{
    Validate();
    UpdateStepsOnly();
}

template <typename T> void ZeValueBindingNumeric<T>::UpdateStepsOnly() noexcept
{
    if constexpr (std::is_integral_v<T>)
    {
        // The width is taken in double because the difference of two integer ends can exceed T.
        const double fine = (static_cast<double>(m_maximum) - static_cast<double>(m_minimum)) * kStepFraction;
        // Truncated toward zero, never below 1 (a NaN-free product: both ends are integers).
        const double limited = std::min(fine, static_cast<double>(std::numeric_limits<T>::max() / 10));
        // For a range of 0 to 100 the fraction is 0.025, which truncates to 0 and is raised to 1,
        // giving a coarse step of 10. The limit of a tenth of T's maximum leaves room for the
        // multiplication by 10 below.
        m_fineStep = std::max<T>(1, static_cast<T>(limited));
        m_coarseStep = static_cast<T>(10 * m_fineStep);
    }
    else
    {
        const T fine = static_cast<T>((m_maximum - m_minimum) * static_cast<T>(kStepFraction));
        // An empty or reversed range gives a fraction of 0 or less and infinite ends give no
        // finite one; steps of 1 and 10 stand in for them. A range of 0 to 1 gets 0.00025 and
        // 0.0025.
        if (fine > 0 && std::isfinite(fine))
        {
            m_fineStep = fine;
            m_coarseStep = static_cast<T>(10 * fine);
        }
        else
        {
            m_fineStep = 1;
            m_coarseStep = 10;
        }
    }
}

// Each unit of accelerationShift doubles the fine step until the coarse step caps it: with steps
// of 1 and 10, a shift of 3 moves by 8 and a shift of 4 by 10 instead of 16. The return value
// tells whether the variable moved, so a step against the end of the range gives false.
template <typename T> bool ZeValueBindingNumeric<T>::StepBy(int32_t delta, int32_t accelerationShift)
{
    // Keeps the shift within 0 to 31, so a negative or large argument never reaches the shift
    // operator as it is.
    const int32_t shift = accelerationShift & 31;
    const T before = *m_ref.target;
    if constexpr (std::is_integral_v<T>)
    {
        // In 64 bits (saturated) so that a large shift or delta cannot wrap past the range.
        const int64_t shifted =
            shift >= 62 - 31 ? std::numeric_limits<int64_t>::max() / 4 : static_cast<int64_t>(m_fineStep) << shift;
        const int64_t step = std::min<int64_t>(shifted, m_coarseStep);
        const double target = static_cast<double>(before) + static_cast<double>(delta) * static_cast<double>(step);
        const double limited = std::clamp(target, static_cast<double>(std::numeric_limits<T>::min()),
                                          static_cast<double>(std::numeric_limits<T>::max()));
        m_ref.Set(static_cast<T>(limited));
    }
    else
    {
        const T step = std::min(static_cast<T>(m_fineStep * std::ldexp(1.0, shift)), m_coarseStep);
        m_ref.Set(static_cast<T>(before + delta * step));
    }
    Validate();
    return !(*m_ref.target == before);
}

template <typename T> bool ZeValueBindingNumeric<T>::StepByWheel(int32_t notches)
{
    const T before = *m_ref.target;
    if constexpr (std::is_integral_v<T>)
    {
        // Integers move one fine step for up to 7 notches and then a step for every 4: 8 notches
        // give 2 steps and 12 give 3. The minimum of 1 keeps a single notch from being lost in the
        // division, while 0 notches has a sign of 0 and moves nothing.
        const int64_t magnitude = std::max<int64_t>(1, std::abs(static_cast<int64_t>(notches)) / 4);
        const int64_t sign = notches > 0 ? 1 : (notches < 0 ? -1 : 0);
        const double target =
            static_cast<double>(before) + static_cast<double>(sign * magnitude) * static_cast<double>(m_fineStep);
        const double limited = std::clamp(target, static_cast<double>(std::numeric_limits<T>::min()),
                                          static_cast<double>(std::numeric_limits<T>::max()));
        m_ref.Set(static_cast<T>(limited));
    }
    else
        m_ref.Set(static_cast<T>(before + notches * m_fineStep));
    Validate();
    return !(*m_ref.target == before);
}

template <typename T> double ZeValueBindingNumeric<T>::ValueToNormalized(double value)
{
    return WarpPosition(LinearPosition(value));
}

template <typename T> double ZeValueBindingNumeric<T>::GetNormalized()
{
    // A range without width has no scale to place the value on, so its position is fixed at 0.
    if (m_minimum == m_maximum)
        return 0.0;
    // A relaxed atomic load, as GetNormalizedPlain's: the variable may be a meter that another
    // thread writes through PublishValue.
    return ValueToNormalized(static_cast<double>(m_ref.Load()));
}

template <typename T> double ZeValueBindingNumeric<T>::GetNormalizedQuantized()
{
    if constexpr (!std::is_integral_v<T>)
    {
        if (m_positions > 1)
        {
            // Snaps to m_positions evenly spaced places with both ends included. With 5 places p
            // is 4, and a position of 0.3 becomes rint(1.2) / 4 = 0.25. Integer bindings skip
            // this.
            const double p = m_positions - 1;
            return std::rint(p * GetNormalized()) / p;
        }
    }
    return GetNormalized();
}

template <typename T> T ZeValueBindingNumeric<T>::NormalizedToValue(double position)
{
    const double u = UnwarpPosition(position);
    if constexpr (std::is_integral_v<T>)
    {
        const double span = static_cast<double>(m_maximum) - static_cast<double>(m_minimum);
        // Rounds to the nearest whole offset from the minimum, halves going up: on a range of 0 to
        // 4, position 0.3 gives floor(1.7) = 1 and 0.375 gives floor(2.0) = 2.
        double offset = std::floor(u * span + 0.5);
        // Positions far outside 0..1 (or NaN) must not overflow the conversion; Validate clamps after.
        if (!(offset >= -span - 1.0))
            offset = std::isnan(offset) ? 0.0 : -span - 1.0;
        if (offset > 2.0 * span + 1.0)
            offset = 2.0 * span + 1.0;
        const double value =
            std::clamp(static_cast<double>(m_minimum) + offset, static_cast<double>(std::numeric_limits<T>::min()),
                       static_cast<double>(std::numeric_limits<T>::max()));
        return static_cast<T>(value);
    }
    else
        return LinearValue(u);
}

// Converts the positions in place, so the caller's array holds values afterwards. Unlike
// NormalizedToValue, integer bindings get no rounding here, and nothing is written to the bound
// variable.
template <typename T> void ZeValueBindingNumeric<T>::NormalizedToValues(double* positions, int32_t count)
{
    UnwarpPositions(positions, count);
    // One fused multiply-add per element, as NormalizedToValue does for one position.
    const double span = static_cast<double>(m_maximum) - static_cast<double>(m_minimum);
    scaleOffsetDouble(positions, positions, count, span, static_cast<double>(m_minimum));
}

template <typename T> void ZeValueBindingNumeric<T>::NormalizedToValues(float* positions, int32_t count)
{
    UnwarpPositions(positions, count);
    // The ends are converted to float before the subtraction, so integer ends beyond 2^24 may be
    // rounded. The double version suits such ranges better.
    const float span = static_cast<float>(m_maximum) - static_cast<float>(m_minimum);
    scaleOffsetFloat(positions, positions, count, span, static_cast<float>(m_minimum));
}

template <typename T> bool ZeValueBindingNumeric<T>::SetNormalized(double position)
{
    return WriteAndValidate(NormalizedToValue(position));
}

// Shows what a position would mean without storing it. Integer bindings format the rounded value,
// the same one SetNormalized would write.
template <typename T> ZeString ZeValueBindingNumeric<T>::NormalizedToText(double position)
{
    return FormatValue(NormalizedToValue(position));
}

// Text that cannot be parsed gives 0.0, which is also an ordinary position, so a caller cannot
// tell the two apart by the result.
template <typename T> double ZeValueBindingNumeric<T>::TextToNormalized(const ZeString& text)
{
    T value{};
    if (!ParseText(text, value))
        return 0.0;
    return ValueToNormalized(static_cast<double>(value));
}

// m_center is kept on the linear scale, and warping it on each call lets it follow the current
// scale.
template <typename T> double ZeValueBindingNumeric<T>::GetCenterNormalized()
{
    return WarpPosition(m_center);
}

template <typename T> int32_t ZeValueBindingNumeric<T>::GetCount()
{
    if constexpr (std::is_integral_v<T>)
    {
        // Both ends count, so 0 to 4 has 5 items. The sum is made in 64 bits because a full
        // int32_t range holds 2^32 values, which the clamp then reports as the largest int32_t. A
        // floating range has no items and returns 0.
        const int64_t count = static_cast<int64_t>(m_maximum) - static_cast<int64_t>(m_minimum) + 1;
        return static_cast<int32_t>(std::clamp<int64_t>(count, 0, std::numeric_limits<int32_t>::max()));
    }
    else
        return 0;
}

// The template's members are defined in this source file, so other sources can link only against
// the types instantiated here. A binding for another number type needs its own line.
template class ZeValueBindingNumeric<int16_t>;
template class ZeValueBindingNumeric<int32_t>;
template class ZeValueBindingNumeric<int64_t>;
template class ZeValueBindingNumeric<float>;
template class ZeValueBindingNumeric<double>;

// ================================================================================================
// The typed range bindings
// ================================================================================================

ZeValueBindingInt::ZeValueBindingInt(const ZeValueRef<int32_t>& ref, int32_t minimum, int32_t maximum)
    : ZeValueBindingNumeric(ref, minimum, maximum, 0)
{
    // The variable's value at construction becomes the default. It is read before UpdateSteps runs
    // Validate, which may change the variable.
    m_default = *m_ref.target;
    UpdateSteps();
    // Ranges of up to 33 values count as discrete: 0 to 32 has a difference of 32 and qualifies, 0
    // to 33 does not. The subtraction is done in 64 bits because the ends may lie further apart
    // than int32_t can hold.
    m_discrete = static_cast<int64_t>(maximum) - minimum < 33;
}

ZeValueBindingInt::ZeValueBindingInt(const ZeValueRef<int32_t>& ref, int32_t minimum, int32_t maximum,
                                     int32_t defaultValue)
    : ZeValueBindingNumeric(ref, minimum, maximum, defaultValue)
{
    // The caller's default is kept here, whatever the variable holds at the moment; only the steps
    // and the validation remain to be done.
    UpdateSteps();
    m_discrete = static_cast<int64_t>(maximum) - minimum < 33;
}

std::unique_ptr<ZeValueBindingInt> ZeValueBindingInt::CreateToggle()
{
    // The ends 0 and 1 give GetCount a result of 2, and a difference of 1 makes the toggle
    // discrete.
    return std::make_unique<ZeValueBindingInt>(ZeValueRef<int32_t>(0), 0, 1);
}

ZeValueBindingInt16::ZeValueBindingInt16(const ZeValueRef<int16_t>& ref, int16_t minimum, int16_t maximum)
    : ZeValueBindingNumeric(ref, minimum, maximum, 0)
{
    m_default = *m_ref.target;
    UpdateSteps();
    // Set whatever the width of the range, unlike the int32_t binding with its limit of 33 values.
    m_discrete = true;
}

ZeValueBindingInt64::ZeValueBindingInt64(const ZeValueRef<int64_t>& ref, int64_t minimum, int64_t maximum)
    : ZeValueBindingNumeric(ref, minimum, maximum, 0)
{
    m_default = *m_ref.target;
    UpdateSteps();
    m_discrete = true;
}

ZeValueBindingFloat::ZeValueBindingFloat(const ZeValueRef<float>& ref, float minimum, float maximum)
    : ZeValueBindingNumeric(ref, minimum, maximum, 0.0f)
{
    // The base constructor only stores its arguments, so the 0 passed to it is a placeholder until
    // the variable can be read through m_ref. UpdateSteps has to follow for the steps to fit the
    // range.
    m_default = *m_ref.target;
    UpdateSteps();
}

ZeValueBindingDouble::ZeValueBindingDouble(const ZeValueRef<double>& ref, double minimum, double maximum)
    : ZeValueBindingNumeric(ref, minimum, maximum, 0.0)
{
    m_default = *m_ref.target;
    UpdateSteps();
}

ZeValueBindingDouble::ZeValueBindingDouble(const ZeValueRef<double>& ref, double minimum, double maximum,
                                           double defaultValue)
    : ZeValueBindingNumeric(ref, minimum, maximum, defaultValue)
{
    // Called in the constructor body because the numeric base neither validates the variable nor
    // derives steps from the range it is given.
    UpdateSteps();
}
