// ZeSignalGenerator: the stored form of every setting, the numbered attribute arrays, and the custom
// sample as FLAC data.
#include "synthesis/ZeSignalGenerator.h"

#include "core/ZeException.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "synthesis/ZeSignalGenerator_Internal.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace
{

// Saves and loads the generator through one set of functions, with the context's direction
// deciding whether each value is written or read. Loading starts from the reset state; most values
// equal to their default are left out when saving and come back as that default. Store handles the
// shared settings, then only those of the current mode: shapes, steps, operations and custom
// sample, or the harmonic lists and their generator. Edited settings are copied to the active ones
// after their part is done, and ApplyLoadedSettings runs last. Defaults must therefore stay the
// same on both sides, or existing data loads differently.
std::atomic<bool> g_showHighlightPosition{true};

ZeHashedString Key(const char* name)
{
    return ZeHashedString(ZeString::FromUTF8(name));
}

ZeString NumberedName(const ZeString& prefix, int32_t number)
{
    ZeString name = prefix;
    name.Append(ZeString::FromInteger(number));
    return name;
}

bool Differs(double a, double b) noexcept
{
    // A NaN compares as not different, so it is not written and the default is loaded in its
    // place.
    return std::fabs(a - b) >= 1e-10;
}

void StoreAlwaysDouble(ZeXMLElement& e, bool saving, const char* key, double& value, double defaultValue)
{
    // Writes the value even when it equals the default, so stored data does not depend on that
    // default later. When loading, GetAttribute() takes no name and relies on the HasAttribute()
    // call just before it; no other lookup may come between them.
    const ZeHashedString name = Key(key);
    if (saving)
        e.SetAttribute(name, ZeVariant(value));
    else
        value = e.HasAttribute(name) ? e.GetAttribute().ToDouble() : defaultValue;
}

// The sub-item a part is stored in: found or added when saving; when loading, the one present or an
// empty stand-in, so that loading never adds anything to the element it reads.
ZeXMLElement& PartItem(ZeXMLElement& e, bool saving, const char* name, ZeXMLElement& standIn)
{
    const ZeString itemName = ZeString::FromUTF8(name);
    if (saving)
        return *e.FindOrAddSubItem(itemName);
    ZeXMLElement* item = e.FindSubItem(itemName);
    return item != nullptr ? *item : standIn;
}

ZeStoreContext SubContext(const ZeStoreContext& context, ZeXMLElement* element)
{
    // Copies the flags so that the part is stored in the same direction as its parent; only the
    // element differs.
    ZeStoreContext sub;
    sub.flags = context.flags;
    sub.element = element;
    return sub;
}

// A float buffer value of count floats; loading leaves the values as they were when the value does not
// hold them all (a damaged or short buffer).
void StoreFloatBuffer(ZeXMLElement& owner, bool saving, const char* name, float* values, int32_t count)
{
    const ZeString itemName = ZeString::FromUTF8(name);
    if (saving)
    {
        // The size is given in bytes, four for each float.
        owner.FindOrAddSubItem(itemName)->SetBuffer(values, static_cast<int64_t>(count) * 4, true);
        return;
    }
    const ZeXMLElement* item = owner.FindSubItem(itemName);
    if (item == nullptr)
        return;
    // The values are read into a local array first, so a short read or an exception halfway cannot
    // leave the caller's array partly overwritten. The array bounds count: callers must pass at
    // most kCount, which they ensure by clamping harmonicsCount.
    float loaded[ZeHarmonicSpectrum::kCount];
    try
    {
        if (item->GetBuffer(loaded, static_cast<int64_t>(count) * 4, true, 0) != static_cast<int64_t>(count) * 4)
            return;
    }
    catch (const ZeException&)
    {
        return;
    }
    std::copy(loaded, loaded + count, values);
}

// The position in this array is the DetectionMode value and the text is its stored form, so
// reordering or renaming entries changes how existing data loads.
const char* const kDetectionModes[3] = {"Quick", "Accurate by detection", "Accurate by pitch"};

bool IsDefaultCustomShape(const ZeEnvelope& envelope) noexcept
{
    // An envelope with exactly these four points is not saved, and loading then keeps the shape
    // left by ResetToDefaults. The two must describe the same shape.
    static const double points[4][2] = {{0, 0}, {0.25, 1}, {0.75, -1}, {1, 0}};
    if (envelope.GetPointCount() != 4)
        return false;
    for (int32_t i = 0; i < 4; ++i)
    {
        const ZeEnvelopePoint& p = envelope.GetPoint(i);
        if (Differs(p.x, points[i][0]) || Differs(p.y, points[i][1]))
            return false;
    }
    return true;
}

} // namespace

namespace ze::detail
{

namespace
{
// One attribute written when the value differs from its default, read back or defaulted.
template <class T, class Read>
void StoreAttribute(ZeXMLElement& e, bool saving, const char* key, T& value, T defaultValue, Read read)
{
    const ZeHashedString name = Key(key);
    if (saving)
    {
        // Doubles are compared with a tolerance, other types exactly. Both operands of the choice
        // are compiled for every T, which is why the values are converted to double.
        const bool differs =
            std::is_same_v<T, double> ? Differs(double(value), double(defaultValue)) : value != defaultValue;
        if (differs)
            e.SetAttribute(name, ZeVariant(value));
        return;
    }
    value = e.HasAttribute(name) ? read(e.GetAttribute()) : defaultValue;
}
} // namespace

void StoreDouble(ZeXMLElement& e, bool saving, const char* key, double& value, double defaultValue)
{
    StoreAttribute(e, saving, key, value, defaultValue, [](const ZeVariant& v) { return v.ToDouble(); });
}

void StoreBool(ZeXMLElement& e, bool saving, const char* key, bool& value, bool defaultValue)
{
    StoreAttribute(e, saving, key, value, defaultValue, [](const ZeVariant& v) { return v.ToBool(); });
}

void StoreInt(ZeXMLElement& e, bool saving, const char* key, int32_t& value, int32_t defaultValue)
{
    StoreAttribute(e, saving, key, value, defaultValue, [](const ZeVariant& v) { return v.ToInt(); });
}

void StoreCurrentPreset(ZeStoreContext& context, ZePresetManager& presets)
{
    ZeXMLElement& e = *context.element;
    ZeCurrentPreset& current = presets.GetCurrentPreset();
    const ZeHashedString idKey = Key("CurrentPresetID");
    const ZeHashedString nameKey = Key("CurrentPresetName");
    if (context.IsSaving())
    {
        // Without an id the name is not written either.
        if (!current.id.IsEmpty())
        {
            e.SetAttribute(idKey, ZeVariant(current.id));
            e.SetAttribute(nameKey, ZeVariant(current.name));
        }
        return;
    }
    // Missing attributes give empty strings, so loading data without a preset clears the current
    // one instead of keeping the previous id and name.
    current.id = e.GetAttributeString(idKey, ZeString());
    current.name = e.GetAttributeString(nameKey, ZeString());
}

} // namespace ze::detail

using ze::detail::StoreBool;
using ze::detail::StoreDouble;
using ze::detail::StoreInt;

bool ZeSignalGenerator::GetShowHighlightPosition() noexcept
{
    // One atomic flag serves all generators in the process, not one per instance.
    return g_showHighlightPosition.load();
}

void ZeSignalGenerator::SetShowHighlightPosition(bool show) noexcept
{
    g_showHighlightPosition.store(show);
}

namespace
{
// Values under numbered keys: saving writes those that write() accepts; loading reads a sub-item's
// "value", else the attribute, else leaves missing() to decide (a default, or the value unchanged).
template <class T, class Write, class FromText, class Missing>
void StoreNumbered(ZeStoreContext& context, T* values, const ZeString& prefix, int32_t first, int32_t count,
                   Write write, FromText fromText, Missing missing)
{
    ZeXMLElement& e = *context.element;
    for (int32_t i = 0; i < count; ++i)
    {
        // The key number starts at first while the array index starts at 0: prefix "Item" with
        // first 0 puts values[3] under "Item3".
        const ZeString text = NumberedName(prefix, first + i);
        const ZeHashedString name{text};
        if (context.IsSaving())
        {
            // A value that is refused leaves no trace in the element, so the loading side must
            // restore it through missing().
            if (write(values[i]))
                e.SetAttribute(name, ZeVariant(values[i]));
            continue;
        }
        if (const ZeXMLElement* item = e.FindSubItem(text))
            values[i] = fromText(item->GetAttributeString(Key("value"), ZeString()));
        else if (e.HasAttribute(name))
            values[i] = fromText(e.GetAttribute().ToString());
        else
            missing(values[i]);
    }
}
} // namespace

void ZeSignalGenerator::StoreIntArray(ZeStoreContext& context, int32_t* values, const ZeString& prefix, int32_t first,
                                      int32_t count, int32_t defaultValue)
{
    StoreNumbered(
        context, values, prefix, first, count, [&](int32_t v) { return v != defaultValue; },
        [](const ZeString& t)
        {
            // Out-of-range and non-numbers never reach the conversion, whose result would be undefined.
            const double v = t.ToDouble();
            // Fractions are cut toward zero, so 3.7 loads as 3; 1e12 loads as 2147483647.
            return std::isnan(v) ? 0 : static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
        },
        [&](int32_t& v) { v = defaultValue; });
}

void ZeSignalGenerator::StoreFloatArray(ZeStoreContext& context, float* values, const ZeString& prefix, int32_t first,
                                        int32_t count)
{
    // Every value is written, since there is no default to compare with. A missing key leaves the
    // array entry as it was, so the caller must have put something sensible there before loading.
    StoreNumbered(
        context, values, prefix, first, count, [](float) { return true; },
        [](const ZeString& t) { return static_cast<float>(t.ToDouble()); }, [](float&) {});
}

void ZeSignalGenerator::StoreDoubleArray(ZeStoreContext& context, double* values, const ZeString& prefix, int32_t first,
                                         int32_t count, double defaultValue)
{
    // Only values that differ from the default are listed. With a default of 1.0 the values 1, -1,
    // 1 produce a single attribute, the one for index 1.
    StoreNumbered(
        context, values, prefix, first, count, [&](double v) { return Differs(v, defaultValue); },
        [](const ZeString& t) { return t.ToDouble(); }, [&](double& v) { v = defaultValue; });
}

void ZeSignalGenerator::Store(ZeStoreContext& context)
{
    ZeXMLElement& e = *context.element;
    const bool saving = context.IsSaving();
    // Missing keys load as their defaults, never as a kept reset state.
    if (!saving)
        ResetToDefaults(false);

    const ZeHashedString modeKey = Key("Mode");
    if (saving)
    {
        // Only Harmonics is written. A missing attribute or any other text loads as Normal.
        if (Mode != Normal)
            e.SetAttribute(modeKey, ZeVariant(ZeString::FromUTF8("Harmonics")));
    }
    else
    {
        Mode = e.HasAttribute(modeKey) && e.GetAttribute().ToString().EqualsNoCase(ZeString::FromUTF8("Harmonics"))
                   ? Harmonics
                   : Normal;
    }
    StoreBool(e, saving, "Normalize", Normalize, true);
    StoreBool(e, saving, "Invert", Invert, false);
    // The default is the opposite of bandLimited, which is not loaded here. That member must
    // already have its value at this point, or an omitted setting comes back reversed.
    StoreBool(e, saving, "InterpolateShapeChanges", InterpolateShapeChanges, !bandLimited);
    // The shared flag is atomic and cannot be passed as a plain bool reference, so it goes through
    // a local copy. Loading one generator therefore sets the flag for all of them.
    bool show = GetShowHighlightPosition();
    StoreBool(e, saving, "ShowHighlightPosition", show, true);
    if (!saving)
        SetShowHighlightPosition(show);
    StoreBool(e, saving, "Interpolate10", Interpolate10, true);
    StoreBool(e, saving, "Assignable", Assignable, true);

    // The editors' view, always present as a sub-item.
    {
        ZeXMLElement standIn;
        ZeXMLElement& zoom = PartItem(e, saving, "Zoom", standIn);
        StoreDouble(zoom, saving, "MinX", viewMinX, 0.0);
        StoreDouble(zoom, saving, "MaxX", viewMaxX, 1.0);
        StoreDouble(zoom, saving, "MinY", viewMinY, 0.0);
        StoreDouble(zoom, saving, "MaxY", viewMaxY, 1.0);
        StoreBool(zoom, saving, "LX", viewLockX, false);
        StoreBool(zoom, saving, "LY", viewLockY, false);
        if (!saving)
        {
            // A damaged view never leaves 0 ... 1 nor turns round.
            const auto fix = [](double& low, double& high)
            {
                // If either end is not a finite number the pair returns to the full range, because
                // the other end means little alone.
                if (!std::isfinite(low) || !std::isfinite(high))
                {
                    low = 0.0;
                    high = 1.0;
                }
                // Stopping low just under 1 leaves room for low + 1e-10, so the bounds of the next
                // clamp never cross. A reversed view of 0.8 to 0.3 becomes 0.8 to 0.8 + 1e-10.
                low = std::clamp(low, 0.0, 0.9999999999);
                high = std::clamp(high, low + 1e-10, 1.0);
            };
            fix(viewMinX, viewMaxX);
            fix(viewMinY, viewMaxY);
        }
    }

    // Mode is already loaded here and selects the only branch that runs. The settings of the other
    // mode are not saved, so after loading they hold their reset values.
    if (Mode == Normal)
    {
        StoreDouble(e, saving, "value", edited.value, 5.0);
        StoreDouble(e, saving, "Smoothness", edited.Smoothness, 0.0);
        // The finite test is needed because clamp passes a NaN through.
        if (!saving)
            edited.Smoothness = std::isfinite(edited.Smoothness) ? std::clamp(edited.Smoothness, 0.0, 1.0) : 0.0;
        StoreDouble(e, saving, "EnvelopeDepth", edited.EnvelopeDepth, 0.0);
        const ZeString envelopeName = ZeString::FromUTF8("Envelope");
        if (saving)
        {
            // When the item is left out, loading finds none and keeps the reset shape.
            if (!IsDefaultCustomShape(customShape))
            {
                ZeStoreContext sub = SubContext(context, e.FindOrAddSubItem(envelopeName));
                customShape.Store(sub, false);
            }
        }
        else if (ZeXMLElement* item = e.FindSubItem(envelopeName))
        {
            ZeStoreContext sub = SubContext(context, item);
            customShape.Store(sub, false);
        }

        // Steps: the default alternating values are marked by "STEPPRESET" instead of being listed.
        bool stepPreset = true;
        // Compares all kMaxSteps values with the pattern 1, -1, 1, -1, including those beyond
        // stepCount. When loading, the result is replaced by whether the marker exists.
        for (int32_t i = 0; i < kMaxSteps; ++i)
            stepPreset = stepPreset && !Differs(edited.stepValues[i], (i & 1) == 0 ? 1.0 : -1.0);
        const ZeHashedString presetKey = Key("STEPPRESET");
        if (!saving)
            stepPreset = e.HasAttribute(presetKey);
        {
            ZeXMLElement standIn;
            ZeXMLElement& step = PartItem(e, saving, "Step", standIn);
            ZeStoreContext sub = SubContext(context, &step);
            StoreInt(step, saving, "StepItemCount", stepCount, 8);
            // The count must be limited before the array calls below, which use it as their loop
            // bound over arrays of kMaxSteps entries.
            if (!saving)
                stepCount = std::clamp(stepCount, 0, kMaxSteps);
            StoreDouble(step, saving, "StepDepth", edited.StepDepth, 0.0);
            StoreBool(step, saving, "StepBaseLowest", StepBaseLowest, true);
            StoreInt(step, saving, "StepQuantization", StepQuantization, 1);
            // With the marker present no items are read, and the alternating values from
            // ResetToDefaults remain. Otherwise the first stepCount values are stored, and those
            // equal to 1 are omitted.
            if (!stepPreset)
                StoreDoubleArray(sub, edited.stepValues, ZeString::FromUTF8("Item"), 0, stepCount, 1.0);
            StoreIntArray(sub, stepTypes, ZeString::FromUTF8("Types"), 0, stepCount, 0);
            if (!saving)
                for (int32_t& type : stepTypes)
                    type = std::clamp(type, 0, 36);
        }
        // Only the presence of the attribute matters; loading never looks at the 0.
        if (saving && stepPreset)
            e.SetAttribute(presetKey, ZeVariant(int32_t(0)));
        StoreOperations(context);
    }
    else
    {
        StoreHarmonics(context);
    }

    ze::detail::StoreCurrentPreset(context, presets);
    // Must stay last, once every member of either branch and the preset have been loaded.
    if (!saving)
        ApplyLoadedSettings();
}

void ZeSignalGenerator::StoreOperations(ZeStoreContext& context)
{
    ZeXMLElement& e = *context.element;
    const bool saving = context.IsSaving();
    ZeXMLElement standIn;
    ZeXMLElement& ops = PartItem(e, saving, "Operations", standIn);
    StoreDouble(ops, saving, "Phase", edited.Phase, 0.0);
    StoreDouble(ops, saving, "Skew", edited.Skew, 0.0);
    StoreDouble(ops, saving, "FullSkew", edited.FullSkew, 0.0);
    StoreDouble(ops, saving, "Halve", edited.Halve, 0.0);
    StoreBool(ops, saving, "PostEnable", edited.PostEnable, false);
    StoreBool(ops, saving, "PostWrap", edited.PostWrap, false);
    StoreDouble(ops, saving, "PostScale", edited.PostScale, 1.0);
    StoreDouble(ops, saving, "PostAdd", edited.PostAdd, 0.0);
    StoreBool(ops, saving, "TransformEnable", TransformEnable, false);
    StoreBool(ops, saving, "AmplitudeTransformEnable", AmplitudeTransformEnable, false);
    for (int32_t n = 2; n <= 8; ++n)
    {
        // Keys carry the harmonic number and arrays start at harmonic 2: "Harmonic2" and
        // "HarmonicPhase2" belong to index 0, "Harmonic8" to index 6.
        char level[16];
        char phase[24];
        std::snprintf(level, sizeof level, "Harmonic%d", n);
        std::snprintf(phase, sizeof phase, "HarmonicPhase%d", n);
        StoreDouble(ops, saving, level, edited.harmonicLevels[n - 2], 0.0);
        StoreDouble(ops, saving, phase, edited.harmonicPhases[n - 2], 0.0);
    }
    StoreDouble(ops, saving, "Fundamental", fundamentalLevel, 1.0);
    const auto storeEnvelope = [&](const char* name, ZeEnvelope& envelope, bool enabled)
    {
        const ZeString itemName = ZeString::FromUTF8(name);
        // A disabled envelope is not saved, so its points are lost and it loads in its reset
        // shape. When loading, the item is read wherever it is present, whatever the enable flag
        // says.
        ZeXMLElement* item = saving ? (enabled ? ops.FindOrAddSubItem(itemName) : nullptr) : ops.FindSubItem(itemName);
        if (item == nullptr)
            return;
        ZeStoreContext sub = SubContext(context, item);
        envelope.Store(sub, false);
    };
    storeEnvelope("Transform", transform, TransformEnable);
    storeEnvelope("AmplitudeTransform", amplitudeTransform, AmplitudeTransformEnable);
    // Receives the outer context, so the sample is stored beside "Operations" and not inside it.
    StoreCustomSample(context);
    // Has to follow StoreCustomSample, which when loading still changes edited.Depth.
    active = edited;
}

void ZeSignalGenerator::StoreCustomSample(ZeStoreContext& context)
{
    ZeXMLElement& e = *context.element;
    const ZeString name = ZeString::FromUTF8("CustomSample");
    if (context.IsSaving())
    {
        // No item is written without a sample, and loading takes the missing item as "no sample"
        // and sets the depth to 0.
        if (!m_customSampleFlag)
            return;
        ZeXMLElement& item = *e.FindOrAddSubItem(name);
        item.SetAttribute(Key("Depth"), ZeVariant(edited.Depth));
        ZeSampleBuffer buffer;
        // One channel of exactly kLength values. The 48000 Hz is nominal: loading checks the
        // length but not the rate.
        buffer.SetFormat(1, 48000.0, kLength, false);
        std::copy(m_customSample.begin(), m_customSample.end(), buffer.GetChannel(0));
        ZeMemoryStream stream;
        buffer.WriteFLAC(stream);
        item.SetBufferFromStream(stream, false);
        // Tells the loader to decode FLAC; without it the buffer is read as raw floats.
        item.SetAttribute(Key("flac"), ZeVariant(true));
        return;
    }
    ZeXMLElement* item = e.FindSubItem(name);
    if (item == nullptr)
    {
        m_customSampleFlag = false;
        edited.Depth = 0.0;
        return;
    }
    m_customSampleFlag = true;
    // Without this attribute the depth keeps the value it had before, which in Store is the one
    // left by the reset.
    if (item->HasAttribute(Key("Depth")))
    {
        // The depth is a mix amount, 0 ... 1; a damaged one that is no number mixes nothing.
        const double depth = item->GetAttribute().ToDouble();
        edited.Depth = std::isfinite(depth) ? std::clamp(depth, 0.0, 1.0) : 0.0;
    }
    // Cleared before either form is read, so that a rejected, failed or short read leaves silence
    // and not the previous sample.
    std::fill(m_customSample.begin(), m_customSample.end(), 0.0f);
    if (item->HasAttribute(Key("flac")) && item->GetAttribute().ToBool())
    {
        // Damaged data or a sample of another length loads as silence.
        try
        {
            ZeMemoryStream stream;
            item->GetBufferToStream(stream, false);
            ZeSampleBuffer buffer;
            buffer.ReadFLAC(stream, kLength + 1);
            // The length must match exactly, because the sample is used as one whole period and is
            // not resampled here. Only the first channel is used; further ones are ignored.
            if (buffer.GetLength() == kLength && buffer.GetChannelCount() >= 1 && buffer.GetChannel(0) != nullptr)
                std::copy(buffer.GetChannel(0), buffer.GetChannel(0) + kLength, m_customSample.begin());
        }
        catch (const ZeException&)
        {
            std::fill(m_customSample.begin(), m_customSample.end(), 0.0f);
        }
    }
    else
    {
        // The older form: raw floats; a short value leaves the rest silent.
        try
        {
            item->GetBuffer(m_customSample.data(), static_cast<int64_t>(kLength) * 4, false, 2);
        }
        catch (const ZeException&)
        {
            // A read that fails may already have filled part of the array, so the whole of it is
            // cleared again.
            std::fill(m_customSample.begin(), m_customSample.end(), 0.0f);
        }
    }
    // Damaged samples that are no numbers load as silence; the others stay as stored.
    for (float& v : m_customSample)
        if (!std::isfinite(v))
            v = 0.0f;
}

void ZeSignalGenerator::StoreHarmonics(ZeStoreContext& context)
{
    const bool saving = context.IsSaving();
    ZeXMLElement standIn;
    ZeXMLElement& h = PartItem(*context.element, saving, "Harmonics", standIn);
    ZeStoreContext sub = SubContext(context, &h);
    const ZeHashedString countKey = Key("Count");
    if (saving)
        h.SetAttribute(countKey, ZeVariant(harmonicsCount));
    else if (h.HasAttribute(countKey))
        harmonicsCount = std::clamp(h.GetAttribute().ToInt(), 1, ZeHarmonicSpectrum::kCount);
    // Saving uses the member without the clamp above, and the count must fit both the spectrum
    // arrays and the local array in StoreFloatBuffer.
    const int32_t count = std::clamp(harmonicsCount, 1, ZeHarmonicSpectrum::kCount);
    // Saving uses the two buffers. When loading, the presence of "Magnitudes" picks the form for
    // both lists; without it they are read from numbered keys "X0", "Y0" and so on. Entries past
    // count keep their reset values.
    if (saving || h.FindSubItem(ZeString::FromUTF8("Magnitudes")) != nullptr)
    {
        StoreFloatBuffer(h, saving, "Magnitudes", editedSpectrum.magnitudes, count);
        StoreFloatBuffer(h, saving, "Phases", editedSpectrum.phases, count);
    }
    else
    {
        StoreFloatArray(sub, editedSpectrum.magnitudes, ZeString::FromUTF8("X"), 0, count);
        StoreFloatArray(sub, editedSpectrum.phases, ZeString::FromUTF8("Y"), 0, count);
    }
    // Gets the sub-context, so the generator's settings sit in the same "Harmonics" item as the
    // lists.
    StoreHarmonicGenerator(sub);
    activeSpectrum = editedSpectrum;
}

void ZeSignalGenerator::StoreHarmonicGenerator(ZeStoreContext& context)
{
    ZeXMLElement& h = *context.element;
    const bool saving = context.IsSaving();
    ZeHarmonicSpectrum& s = editedSpectrum;
    StoreAlwaysDouble(h, saving, "Harmonicity", s.Harmonicity, 0.5);
    StoreAlwaysDouble(h, saving, "Slope", s.Slope, -0.5);
    StoreAlwaysDouble(h, saving, "Fullness", s.Fullness, 0.5);
    StoreAlwaysDouble(h, saving, "FundamentalMinimum", s.FundamentalMinimum, 0.75);
    StoreAlwaysDouble(h, saving, "SampleRatio", s.SampleRatio, 1.0);
    // Stored as a 64-bit integer because a seed above 2147483647, such as 4000000000, would not
    // fit a signed 32-bit value. If the key is missing the current seed stays.
    const ZeHashedString seedKey = Key("Seed");
    if (saving)
        h.SetAttribute(seedKey, ZeVariant(static_cast<int64_t>(seed)));
    else if (h.HasAttribute(seedKey))
        seed = static_cast<uint32_t>(h.GetAttribute().ToInt64());
    StoreAlwaysDouble(h, saving, "SamplePosition", SamplePosition, 0.2);
    StoreDouble(h, saving, "SampleAveraging", SampleAveraging, 1.0);
    const ZeHashedString modeKey = Key("DetectionMode");
    if (saving)
    {
        // AccurateByPitch is the default and is left out. The clamp keeps the index inside the
        // three names.
        if (DetectionMode != AccurateByPitch)
            h.SetAttribute(modeKey, ZeVariant(ZeString::FromUTF8(kDetectionModes[std::clamp(DetectionMode, 0, 2)])));
    }
    else
    {
        // Set before the lookup, so both a missing attribute and an unknown text end up as
        // AccurateByPitch. Names match without regard to case.
        DetectionMode = AccurateByPitch;
        if (h.HasAttribute(modeKey))
        {
            const ZeString text = h.GetAttribute().ToString();
            for (int32_t i = 0; i < 3; ++i)
                if (text.EqualsNoCase(ZeString::FromUTF8(kDetectionModes[i])))
                    DetectionMode = i;
        }
    }
    const ZeHashedString pathKey = Key("SampleFilePath");
    if (saving)
        h.SetAttribute(pathKey, ZeVariant(sampleFilePath));
    else if (h.HasAttribute(pathKey))
        sampleFilePath = h.GetAttribute().ToString();
    StoreBool(h, saving, "SampleAvailable", sampleAvailable, false);
    // The flag has to be loaded first, since it decides whether the sample buffers are read at
    // all. Their length follows harmonicsCount, which StoreHarmonics loads before calling this
    // method.
    if (sampleAvailable)
    {
        const int32_t count = std::clamp(harmonicsCount, 1, ZeHarmonicSpectrum::kCount);
        StoreFloatBuffer(h, saving, "SampleMagnitudes", sampleMagnitudes, count);
        StoreFloatBuffer(h, saving, "SamplePhases", samplePhases, count);
    }
    // These amounts are written only when they are not 0, unlike the five settings at the top,
    // which are always present.
    StoreDouble(h, saving, "PostProcess.Sharpen", s.Sharpen, 0.0);
    StoreDouble(h, saving, "PostProcess.Noise", s.Noise, 0.0);
    StoreDouble(h, saving, "PostProcess.Clean", s.Clean, 0.0);
    StoreDouble(h, saving, "PostProcess.Compress", s.Compress, 0.0);
    StoreDouble(h, saving, "PostProcess.Harmonize", s.Harmonize, 0.0);
    // The active copy is taken only after the last field of the edited spectrum has been stored or
    // loaded.
    activeSpectrum = editedSpectrum;
}
