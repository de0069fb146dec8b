// ZeEnvelope and ZeEnvelopePoint storage: element attributes, "Point" sub-items, the compact
// "ENVPRESET" form and the text forms.
#include "dsp/envelopes/ZeEnvelope.h"

#include "core/ZeException.h"
#include "core/text/format/ZeFormatter.h"
#include "core/threads/ZeLock.h"
#include "io/xml/ZeXMLElement.h"

#include <cmath>
#include <optional>

namespace
{

// The shared test for leaving an attribute out on saving: differences below 1e-10 count as none. A
// NaN fails the comparison too, so it is not written either.
bool Differs(double value, double reference) noexcept
{
    return std::abs(value - reference) >= 1e-10;
}

// A missing value, and one that is not a finite number (NaN, an infinity, 1e999 in a text), read
// as the default: a saved envelope never writes such a value, so this is what it would load back as.
template <size_t L> double ReadDouble(ZeXMLElement& element, const char (&name)[L], double defaultValue)
{
    // GetAttribute() takes no name: it returns what the HasAttribute call just before it found, so
    // no other query may come between the two.
    if (!element.HasAttribute(ZeHashedString(name)))
        return defaultValue;
    const double value = element.GetAttribute().ToDouble();
    return std::isfinite(value) ? value : defaultValue;
}

// A stored curvature below -1 reads as -1.
template <size_t L> double ReadCurvature(ZeXMLElement& element, const char (&name)[L])
{
    const double value = ReadDouble(element, name, 0);
    return value < -1 ? -1 : value;
}

// The compact level code of a y value: 0 minY, 1 middle, 2 maxY; -1 when none of them.
int32_t LevelOf(double y, double minY, double maxY) noexcept
{
    // The ends are tested before the middle, so a range with minY equal to maxY gives 0, not 1.
    // With limits 0 and 1, a y of 0.5 gives 1 and 0.3 gives -1, which rules the compact form out.
    if (std::abs(y - minY) < 1e-8)
        return 0;
    if (std::abs(y - maxY) < 1e-8)
        return 2;
    if (std::abs(y - (minY + maxY) / 2) < 1e-8)
        return 1;
    return -1;
}

double LevelValue(int32_t level, double minY, double maxY) noexcept
{
    // Two bits can also hold 3, which LevelOf never returns; it reads as the middle, so code 15
    // loads with both ends there.
    return level == 0 ? minY : level == 2 ? maxY : (minY + maxY) / 2;
}

[[noreturn]] void ThrowInvalidPreset()
{
    throw ZeException(ZeString(), ZeString("Invalid envelope preset value."), ZeErrorCode::InvalidContent);
}

// The "ENVPRESET" value: a whole number from 0 to 15, as an integer or as its decimal text.
// Anything else is damaged data.
int32_t ReadPresetCode(const ZeVariant& value)
{
    int64_t code = -1;
    switch (value.GetType())
    {
    case ZeVariantType::Int64:
    case ZeVariantType::Int32:
    case ZeVariantType::Int16:
    case ZeVariantType::Int8: code = value.ToInt64(); break;
    case ZeVariantType::Text:
    {
        const ZeString text = value.ToString();
        int32_t used = 0;
        // The characters used must make up the whole length, so a text such as "6x" is refused
        // rather than read as 6.
        code = text.ToInt64(10, &used);
        if (text.Length() == 0 || used != text.Length())
            ThrowInvalidPreset();
        break;
    }
    default: ThrowInvalidPreset();
    }
    if (code < 0 || code > 15)
        ThrowInvalidPreset();
    return static_cast<int32_t>(code);
}

} // namespace

// Flags are saved each time, the other values only where they differ from a default. Loading sets
// each of these fields from its attribute or that default, so both halves have to agree on the
// defaults.
void ZeEnvelopePoint::Store(ZeStoreContext& context)
{
    ZeXMLElement& element = *context.element;
    if (context.IsSaving())
    {
        if (Differs(x, 0))
            element.SetAttribute("x", ZeVariant(x));
        if (Differs(y, 0))
            element.SetAttribute("y", ZeVariant(y));
        if (Differs(curvature, 0))
            element.SetAttribute("c", ZeVariant(curvature));
        if (Differs(curvatureX, 0))
            element.SetAttribute("cx", ZeVariant(curvatureX));
        // The type follows from the curvature unless stated: 1 without, 2 with. Only a type that
        // breaks this rule is written, and loading applies the same rule, so the two expressions
        // must change together.
        const int32_t implied = Differs(curvature, 0) ? 2 : 1;
        if (type != implied)
            element.SetAttribute("Type", ZeVariant(ZeString::FromUTF8(GetTypeName(type))));
        // Written even when 0, because without FlagsB loading falls back to other attributes and
        // sets extra bits. The unsigned cast on loading undoes the signed byte: 200 is stored as
        // -56 and returns as 200.
        element.SetAttribute("FlagsB", ZeVariant(static_cast<int8_t>(flags)));
        if (smoothingType != 0)
            element.SetAttribute("SmoothingType", ZeVariant(ZeString(smoothingType == 1 ? "Mode 2" : "Mode 1")));
        if (Differs(smoothX1, 0))
            element.SetAttribute("SmoothX1", ZeVariant(smoothX1));
        // With locked sides loading copies the first value into the second, so the second need not
        // be stored.
        if (!Has(lockSides) && Differs(smoothX2, 0))
            element.SetAttribute("SmoothX2", ZeVariant(smoothX2));
        return;
    }

    x = ReadDouble(element, "x", 0);
    y = ReadDouble(element, "y", 0);
    curvature = ReadCurvature(element, "c");
    curvatureX = ReadCurvature(element, "cx");
    const int32_t implied = Differs(curvature, 0) ? 2 : 1;
    if (element.HasAttribute("Type"))
    {
        const int32_t found = FindTypeByName(element.GetAttribute().ToString());
        type = found < 0 ? 1 : found;
    }
    else
    {
        type = implied;
    }
    // FlagsB is taken bit for bit and wins over the others. Flags gets integralCurvature added;
    // with neither, the number in "fixed" is joined with lockSides and proportional.
    if (element.HasAttribute("FlagsB"))
        flags = static_cast<uint8_t>(element.GetAttribute().ToInt());
    else if (element.HasAttribute("Flags"))
        flags = static_cast<uint8_t>(element.GetAttribute().ToInt() | integralCurvature);
    else
    {
        const int32_t old = element.HasAttribute("fixed") ? element.GetAttribute().ToInt16() : 0;
        flags = static_cast<uint8_t>(old | lockSides | proportional);
    }
    smoothingType = 0;
    if (element.HasAttribute("SmoothingType") && element.GetAttribute().ToString().EqualsNoCase(ZeString("Mode 2")))
        smoothingType = 1;
    smoothX1 = ReadDouble(element, "SmoothX1", 0);
    smoothX2 = Has(lockSides) ? smoothX1 : ReadDouble(element, "SmoothX2", 0);
}

// Saving picks the one-number ENVPRESET form for a plain two-point envelope and StoreFullForm
// otherwise; loading goes by whether ENVPRESET is present, then tidies the points. The guard,
// taken only if there is a lock, lasts until return, so the helpers called here run under it.
void ZeEnvelope::Store(ZeStoreContext& context, bool constrainAfterLoad)
{
    const bool saving = context.IsSaving();
    std::optional<ZeLockGuard> guard;
    if (lock != nullptr)
        guard.emplace(*lock, true, saving ? 0 : 1);
    ZeXMLElement& element = *context.element;

    if (saving)
    {
        if (!assignable)
            element.SetAttribute("Assignable", ZeVariant(static_cast<int8_t>(0)));
        // The compact form holds two levels and nothing else, so ranges, kind, snapping and unit
        // overrides must have nothing to save.
        if ((options & storeRanges) == 0 && GetPointCount() == 2 && kind == Normal && !snapToGridX && !snapToGridY &&
            overrideUnitsX == 0 && overrideUnitsY == 0)
        {
            const ZeEnvelopePoint& a = GetPoint(0);
            const ZeEnvelopePoint& b = GetPoint(1);
            const bool shapes = std::abs(a.x - minX) < 1e-8 && std::abs(b.x - maxX) < 1e-8 && a.IsDefaultShape() &&
                                !Differs(b.smoothX1, 0) && !Differs(b.smoothX2, 0) && b.smoothingType == 0 &&
                                b.Has(ZeEnvelopePoint::proportional);
            const int32_t start = LevelOf(a.y, minY, maxY);
            const int32_t end = LevelOf(b.y, minY, maxY);
            if (shapes && start >= 0 && end >= 0)
            {
                // Start goes in bits 0 and 1, end in bits 2 and 3. A rise from minY to maxY has
                // levels 0 and 2: 0 | (2 << 2) = 8. Loading takes out 8 & 3 = 0 and 8 >> 2 = 2.
                element.SetAttribute("ENVPRESET", ZeVariant(static_cast<int32_t>(start | (end << 2))));
                return;
            }
        }
        StoreFullForm(context);
        return;
    }

    assignable = element.HasAttribute("Assignable") ? element.GetAttribute().ToBool() : true;
    if (element.HasAttribute("ENVPRESET"))
    {
        // This can throw, so it comes before the points are deleted. Levels are resolved against
        // the current limits: code 4, minY to the middle, loads as 0 to 0.5 in a range of 0 to 1,
        // but as 0 to 50 in 0 to 100.
        const int32_t code = ReadPresetCode(element.GetAttribute());
        const double start = LevelValue(code & 3, minY, maxY);
        const double end = LevelValue((code >> 2) & 3, minY, maxY);
        m_points.DeleteAll();
        Reset(start, end);
        // The compact form implies these defaults without naming them; if they were not set here,
        // settings from before the load would survive.
        kind = Normal;
        snapToGridX = snapToGridY = false;
        overrideUnitsX = overrideUnitsY = 0;
    }
    else
    {
        StoreFullForm(context);
    }
    if (constrainAfterLoad)
    {
        ConstrainPoints();
        UpdatePointCache();
        AdvanceChangeCounter();
    }
    if ((options & publishedPoints) == 0)
        RemoveRepeatedPoints();
    // Needed even after the advance above, since removing repeated points may have changed the
    // envelope again.
    AdvanceChangeCounter();
}

void ZeEnvelope::StoreFullForm(ZeStoreContext& context)
{
    ZeXMLElement& element = *context.element;
    const bool ranges = (options & storeRanges) != 0;
    if (context.IsSaving())
    {
        element.SetAttribute("Mode", ZeVariant(ZeString::FromUTF8(GetKindName(kind))));
        if (snapToGridX)
            element.SetAttribute("SnapToGridX", ZeVariant(true));
        if (snapToGridY)
            element.SetAttribute("SnapToGridY", ZeVariant(true));
        if (overrideUnitsX != 0)
            element.SetAttribute("OverrideUnitsX", ZeVariant(overrideUnitsX));
        if (overrideUnitsY != 0)
            element.SetAttribute("OverrideUnitsY", ZeVariant(overrideUnitsY));
        if (ranges)
        {
            if (Differs(minX, 0))
                element.SetAttribute("MinX", ZeVariant(minX));
            if (Differs(minY, 0))
                element.SetAttribute("MinY", ZeVariant(minY));
            if (Differs(maxX, 1))
                element.SetAttribute("MaxX", ZeVariant(maxX));
            if (Differs(maxY, 1))
                element.SetAttribute("MaxY", ZeVariant(maxY));
        }
        for (int32_t i = 0; i < GetPointCount(); ++i)
        {
            ZeStoreContext child{context.flags, element.AddSubItem("Point")};
            GetPoint(i).Store(child);
        }
        return;
    }

    // Everything is read before the points are replaced, so a failure leaves the envelope as it was.
    int32_t newKind = Normal;
    if (element.HasAttribute("Mode"))
    {
        const ZeString name = element.GetAttribute().ToString();
        newKind = name.EqualsNoCase(ZeString("Drawing")) ? Drawing
                  : name.EqualsNoCase(ZeString("Bells")) ? Bells
                                                         : Normal;
    }
    // DrawingMode wins over Mode when both are present: false gives Normal even if Mode said
    // Bells.
    if (element.HasAttribute("DrawingMode"))
        newKind = element.GetAttribute().ToBool() ? Drawing : Normal;
    ZeArray<ZeXMLElement*> items;
    element.GetSubItems(ZeString("Point"), items);
    ZeArray<ZeEnvelopePoint> loaded;
    for (int32_t i = 0; i < items.Count(); ++i)
    {
        ZeEnvelopePoint point;
        ZeStoreContext child{context.flags, items[i]};
        point.Store(child);
        loaded.Add(point);
    }

    kind = newKind;
    snapToGridX = element.HasAttribute("SnapToGridX") && element.GetAttribute().ToBool();
    snapToGridY = element.HasAttribute("SnapToGridY") && element.GetAttribute().ToBool();
    overrideUnitsX = element.HasAttribute("OverrideUnitsX") ? element.GetAttribute().ToInt() : 0;
    overrideUnitsY = element.HasAttribute("OverrideUnitsY") ? element.GetAttribute().ToInt() : 0;
    // Only for an envelope that does not keep its own ranges: the stored limits then tell which
    // range the points were written in, while the envelope's own limits stay as they are.
    const bool mapRanges = !ranges && (element.GetRootFlag() & 1) != 0;
    if (ranges)
    {
        minX = ReadDouble(element, "MinX", 0);
        minY = ReadDouble(element, "MinY", 0);
        maxX = ReadDouble(element, "MaxX", 1);
        maxY = ReadDouble(element, "MaxY", 1);
    }
    double storedMinX = minX, storedMaxX = maxX, storedMinY = minY, storedMaxY = maxY;
    if (mapRanges)
    {
        storedMinX = ReadDouble(element, "MinX", minX);
        storedMaxX = ReadDouble(element, "MaxX", maxX);
        storedMinY = ReadDouble(element, "MinY", minY);
        storedMaxY = ReadDouble(element, "MaxY", maxY);
    }
    m_points.DeleteAll();
    for (int32_t i = 0; i < loaded.Count(); ++i)
    {
        ZeEnvelopePoint& point = AddPoint(loaded[i]);
        if (mapRanges)
        {
            // A stored range of zero width has nothing to map from: the points keep their values, as
            // they do where the mapping of far-apart limits overflows.
            const auto map = [](double v, double from, double to, double storedFrom, double storedTo)
            {
                // A linear map from the stored range to the current one: with 0 to 100 stored and
                // 0 to 1 now, 50 becomes 0 + 50 * 1 / 100 = 0.5.
                const double mapped =
                    storedTo != storedFrom ? from + (v - storedFrom) * (to - from) / (storedTo - storedFrom) : v;
                return std::isfinite(mapped) ? mapped : v;
            };
            point.x = map(point.x, minX, maxX, storedMinX, storedMaxX);
            point.y = map(point.y, minY, maxY, storedMinY, storedMaxY);
        }
    }
}

void ZeEnvelope::RemoveRepeatedPoints()
{
    // A point that repeats the last one kept goes; the rest move down once, in one pass.
    constexpr uint8_t identity = ZeEnvelopePoint::fixed | ZeEnvelopePoint::permanent;
    std::vector<uint8_t> drop(static_cast<size_t>(GetPointCount()), 0);
    // Comparing with the last point kept, not the neighbour, stops tiny steps from adding up:
    // after a kept x of 0, 0.6e-10 goes, but 1.2e-10 stays. The first point is never marked.
    for (int32_t i = 1, last = 0; i < GetPointCount(); ++i)
    {
        const ZeEnvelopePoint& a = GetPoint(last);
        const ZeEnvelopePoint& b = GetPoint(i);
        // Points in one place whose fixed or permanent flags differ both stay. Curvature and
        // smoothing are not compared; the earlier point's remain.
        if (Differs(a.x, b.x) || Differs(a.y, b.y) || (a.flags & identity) != (b.flags & identity))
            last = i;
        else
            drop[static_cast<size_t>(i)] = 1;
    }
    DropPoints(drop);
}

void ZeEnvelope::LoadFromText(const ZeString& text)
{
    ZeXMLElement root;
    root.LoadFromString(text);
    ZeStoreContext context{0, &root};
    Store(context, true);
}

ZeString ZeEnvelope::GetPointsText() const
{
    ZeString text;
    for (int32_t i = 0; i < GetPointCount(); ++i)
    {
        // The separator goes between points only, so a single point has none and no points give an
        // empty text.
        if (i > 0)
            text.AppendAscii(" # ", 3);
        ZeFormatter formatter(ZeString("{0.6},{1.6}"));
        formatter.AddDouble(GetPoint(i).x).AddDouble(GetPoint(i).y);
        text.Append(formatter.GetText());
    }
    return text;
}
