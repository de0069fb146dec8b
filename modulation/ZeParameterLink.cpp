// ZeParameterLink: the range-mode function, targets, learning and the link's stored form.
#include "modulation/ZeParameterLink.h"

#include "core/settings/ZeGlobalDefaults.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/ZeAudioPlugin.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Ties a controlling object to one parameter of its plug-in: keeps the target, turns control
// positions into normalised target values, learns an interval from observed moves and stores the
// settings. The target name is the lasting identity and the one that is saved; the index is a
// look-up result that ResolveTarget renews after a load or a change of the parameter list. A
// control position goes through the shape and the range mode in MapBipolar, while ApplyTo writes a
// normalised value to the target. The owner feeds LearnValue while learning, and its StopLearn
// drops the links that HasUsableRange refuses.
ZeParameterLink::ZeParameterLink(ZeAudioPlugin* plugin)
    : m_plugin(plugin)
{
    m_value.SetupRange(nullptr, ZeString("Value"), ZeString(), ZeString(), 0.0, 1.0, 0.0);
    m_maxValue.SetupRange(nullptr, ZeString("MaxValue"), ZeString(), ZeString(), 0.0, 1.0, 1.0);
    m_range.SetupRange(nullptr, ZeString("Range"), ZeString(), ZeString(), 0.0, 1.0, 1.0);
    LinkRanges();
    ResetShape();
}

// The ranges receive the address of m_targetIndex, so they follow a later change of the index
// without being linked again. Only a change of plug-in needs another call, which Attach makes.
void ZeParameterLink::LinkRanges() noexcept
{
    // The editors show a link's ranges as percentages of the target's travel; a text given to the
    // parameter itself (the host's) means what it means to the target.
    for (ZeTargetRangeParameter* range : {&m_value, &m_maxValue, &m_range})
        range->SetLink(m_plugin, &m_targetIndex, false);
}

ZeParameterLink::~ZeParameterLink() = default;

void ZeParameterLink::ResetShape()
{
    m_shape.DeleteAllPoints();
    m_shape.Reset(0.0, 1.0);
    // Shape and MapBipolar read only the built function, never m_shape itself, so each change of
    // the envelope needs a new Build or the old curve stays in effect.
    m_shapeFunction.Build(m_shape, false, true);
}

void ZeParameterLink::SetTarget(int32_t index)
{
    m_targetIndex = index;
    m_targetName = m_plugin != nullptr ? m_plugin->GetParameterID(index) : ZeString();
    const ZeAudioPluginBase::Parameter* record = m_plugin != nullptr ? m_plugin->GetRecord(index) : nullptr;
    // A missing target gives 0, not the -1 that means no backup, so RestoreOriginalValues still
    // passes it to ApplyTo, which returns when there is no record.
    m_valueBackup = record != nullptr && record->parameter != nullptr ? record->parameter->GetNormalisedValue() : 0.0;
}

bool ZeParameterLink::ResolveTarget()
{
    if (m_targetName.IsEmpty())
    {
        m_enabled = false;
        m_targetIndex = 0;
        return false;
    }
    if (m_plugin == nullptr)
    {
        // The name is kept, so a later call with a plug-in can still find the target. True here
        // means that the link names a target, not that one was found.
        m_targetIndex = -1;
        return true;
    }
    ZeString renamed;
    // Without an open RenameScope the look-up gets no place for a new name, so a link with a
    // legacy name keeps that name.
    m_targetIndex = m_plugin->FindParameter(m_targetName, RenamesTargets() ? &renamed : nullptr);
    if (!renamed.IsEmpty())
        m_targetName = renamed;
    return true;
}

ZeString ZeParameterLink::GetTargetDisplayName() const
{
    // Starts from the cached name, so a link whose target is not in the plug-in still shows what
    // it was made for; GetDescription gives an empty text there.
    ZeString text = m_targetName;
    if (m_plugin == nullptr || m_plugin->GetRecord(m_targetIndex) == nullptr)
        return text;
    const ZeString display = m_plugin->GetParameterName(m_targetIndex, true);
    if (!display.EqualsNoCase(m_targetName))
    {
        text.Append(ZeString(" ("));
        text.Append(display);
        text.AppendChar(u')');
    }
    return text;
}

ZeString ZeParameterLink::GetDescription() const
{
    if (m_plugin == nullptr || m_targetIndex < 0 || m_targetIndex >= m_plugin->GetParameterCount())
        return ZeString();
    ZeString text = m_plugin->GetParameterID(m_targetIndex);
    const ZeString display = m_plugin->GetParameterName(m_targetIndex, true);
    if (!display.EqualsNoCase(text))
    {
        text.Append(ZeString(" ("));
        text.Append(display);
        text.AppendChar(u')');
    }
    return text;
}

namespace
{
// A uniform number in 0..1 from the shared 48-bit generator.
double RandomUnit() noexcept
{
    // The remainder is at most 4294967294 and the factor is 1/4294967295 to within rounding, so
    // the result starts at 0 and stays just below 1.
    return (ZeRandom::Next() % 4294967295u) * (0x1p-32 + 0x1p-64);
}
} // namespace

void ZeParameterLink::RandomizeTarget()
{
    static const char* const kExcluded[] = {
        "LFO", "MultiParameter", "Shape", "Synchronization", "MIDI controllers", "MIDI note controllers"};
    std::vector<ZeString> excluded;
    for (const char* text : kExcluded)
        excluded.push_back(ZeString::FromUTF8(text));
    for (int32_t attempt = 0; attempt < 10 && m_plugin != nullptr; ++attempt)
    {
        const int32_t index = m_plugin->GetRandomParameter(excluded);
        if (index < 0)
            continue;
        SetTarget(index);
        m_enabled = true;
        // The two ends are drawn independently, so MaxValue may lie below Value. Interval mode
        // then runs downwards: with 0.8 and 0.2, a control position of 1 gives 0.2.
        m_value.SetValue(RandomUnit());
        m_maxValue.SetValue(RandomUnit());
        m_range.SetValue(RandomUnit());
        m_rangeMode = static_cast<int32_t>(ZeRangeMode::Interval);
        return;
    }
    m_enabled = false;
}

void ZeParameterLink::LearnValue(double x)
{
    m_enabled = true;
    // -1 marks an empty interval and normalised values are not negative, so -0.5 separates the two
    // without an exact comparison. The first value only fills the interval; the link's ranges and
    // mode stay as they are.
    if (m_learnedMinimum < -0.5)
    {
        m_learnedMinimum = x;
        m_learnedMaximum = x;
        return;
    }
    if (std::fabs(x - m_learnedMinimum) < 1e-10 && std::fabs(x - m_learnedMaximum) < 1e-10)
        return;
    m_learnedMinimum = std::min(m_learnedMinimum, x);
    m_learnedMaximum = std::max(m_learnedMaximum, x);
    // After 0.3 and then 0.7, Value is 0.3, MaxValue 0.7 and Range 0.4; a following 0.5 lies
    // inside and changes nothing.
    m_value.SetValue(m_learnedMinimum);
    m_maxValue.SetValue(m_learnedMaximum);
    m_range.SetValue(m_learnedMaximum - m_learnedMinimum);
    m_rangeMode = static_cast<int32_t>(ZeRangeMode::Interval);
}

void ZeParameterLink::ResetLearnedRange() noexcept
{
    m_learnFlag = false;
    m_learnedMinimum = -1.0;
    m_learnedMaximum = -1.0;
}

bool ZeParameterLink::HasUsableRange() const noexcept
{
    // With the flag set, a link that learned nothing is refused too, since both its ends are -1.
    if (m_learnFlag)
        return m_learnedMaximum - 1e-10 > m_learnedMinimum;
    // Without the flag, a link that learned nothing is kept. One that learned a single value is
    // refused only when Value and MaxValue also coincide, so a link with an interval set earlier
    // survives a single move.
    const bool learned = m_learnedMinimum >= -0.5;
    return !(learned && m_learnedMinimum >= m_learnedMaximum - 1e-10 &&
             std::fabs(m_value.GetValue() - m_maxValue.GetValue()) < 1e-10);
}

double ZeParameterLink::Shape(double v) noexcept
{
    return m_shapeEnabled ? m_shapeFunction.GetValue(v) : v;
}

double ZeParameterLink::MapBipolar(double s, const ZeParameterLink& rangeSource) noexcept
{
    // The shape works on 0..1, so s is moved there and back: 0.5 is looked up at 0.75, and a shape
    // value of 0.25 returns as -0.5. Inversion comes after the shape. In Interval mode from 0.2 to
    // 0.8 that -0.5 gives 0.35, or 0.65 when inverted.
    if (m_shapeEnabled)
        s = 2.0 * m_shapeFunction.GetValue(0.5 * s + 0.5) - 1.0;
    return ApplyRangeMode(s, rangeSource.m_value.GetValue(), rangeSource.m_maxValue.GetValue(),
                          rangeSource.m_range.GetValue(), rangeSource.m_rangeMode, m_invert ? 1 : 0);
}

void ZeParameterLink::ApplyTo(double value)
{
    ZeAudioPluginBase::Parameter* record = m_plugin != nullptr ? m_plugin->GetRecord(m_targetIndex) : nullptr;
    if (record == nullptr || record->parameter == nullptr)
        return;
    ZeParameter* parameter = record->parameter;
    if (parameter->SetNormalizedValue(value))
        parameter->ApplyNormalizedValue(parameter->GetNormalisedValue());
}

namespace
{
void StoreBool(ZeStoreContext& context, const char* key, bool& value, bool defaultValue)
{
    ZeValueParameter::StoreAttribute_Bool(context, ZeString::FromUTF8(key), value, defaultValue);
}

void StoreRangeValue(ZeStoreContext& context, ZeDoubleParameter& parameter, const char* key, double defaultValue)
{
    // Written when it differs from the stored default, clamped to its range when read.
    double value = parameter.GetValue();
    ZeValueParameter::StoreAttribute_Double(context, ZeString::FromUTF8(key), value, defaultValue,
                                            parameter.GetMinimum(), parameter.GetMaximum());
    if (!context.IsSaving())
        parameter.SetValue(value);
}
} // namespace

void ZeParameterLink::Store(ZeStoreContext& context)
{
    const bool saving = context.IsSaving();
    ZeXMLElement& element = *context.element;
    StoreBool(context, "ParameterEnabled", m_enabled, true);
    if (saving)
    {
        element.SetAttribute(ZeHashedString("ParameterName"), ZeVariant(m_targetName));
    }
    else
    {
        m_targetName = element.GetAttributeString(ZeHashedString("ParameterName"), ZeString());
        // Must follow the reading of "ParameterEnabled", which would otherwise switch a link
        // without a target on again. The return leaves the name, ranges, shape and expression
        // untouched.
        if (!ResolveTarget())
            return;
    }
    if (saving)
    {
        if (!m_name.IsEmpty())
            element.SetAttribute(ZeHashedString("Name"), ZeVariant(m_name));
    }
    else
    {
        m_name = element.GetAttributeString(ZeHashedString("Name"), ZeString());
    }
    // The stored default differs from the 0 of a new link: an element without "Value" loads as
    // 0.5, so a Value of 0 is written out.
    StoreRangeValue(context, m_value, "Value", 0.5);
    StoreRangeValue(context, m_maxValue, "MaxValue", 1.0);
    StoreRangeValue(context, m_range, "Range", 1.0);
    if (saving)
        element.SetAttribute(ZeHashedString("FullRange"), ZeVariant(m_rangeMode));
    else
        m_rangeMode = element.HasAttribute(ZeHashedString("FullRange")) ? element.GetAttribute().ToInt() : 0;
    StoreBool(context, "Invert", m_invert, false);
    StoreBool(context, "UseFirstRange", m_useFirstRange, false);
    // Loading reads into these locals, and the expression takes them only after the shape has been
    // parsed.
    bool expressionEnabled = m_expression.IsEnabled();
    bool postProcess = m_expression.IsPostProcess();
    StoreBool(context, "ParameterExpressionEnabled", expressionEnabled, false);
    StoreBool(context, "ParameterExpressionPostProcess", postProcess, false);
    ZeString text = m_expression.GetText();
    if (saving)
    {
        if (!text.EqualsNoCase(ZeString("x")))
            element.SetAttribute(ZeHashedString("ParameterExpression"), ZeVariant(text));
    }
    else
    {
        text = element.GetAttributeString(ZeHashedString("ParameterExpression"), ZeString("x"));
    }
    if (saving)
    {
        StoreBool(context, "ShapeEnabled", m_shapeEnabled, false);
        // The points are saved only while the shape is on; a shape that is switched off does not
        // come back with the link.
        if (m_shapeEnabled)
        {
            ZeStoreContext sub = context.Sub(element.FindOrAddSubItem(ZeString("Shape")));
            m_shape.Store(sub, false);
        }
        return;
    }
    // Without this sub-element the current shape and its switch stay as they are.
    if (ZeXMLElement* shape = element.FindSubItem(ZeString("Shape")))
    {
        // Parse the shape into a copy first, so that a damaged one leaves the link as it was.
        bool shapeEnabled = false;
        StoreBool(context, "ShapeEnabled", shapeEnabled, false);
        if (shapeEnabled)
        {
            ZeEnvelope loaded(m_shape);
            ZeStoreContext sub = context.Sub(shape);
            loaded.Store(sub, false);
            m_shape = loaded;
            m_shapeFunction.Build(m_shape, false, true);
        }
        m_shapeEnabled = shapeEnabled;
    }
    m_expression.SetEnabled(expressionEnabled);
    m_expression.SetPostProcess(postProcess);
    m_expression.SetExpression(text);
}
