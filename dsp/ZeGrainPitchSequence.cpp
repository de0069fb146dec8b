// ZeGrainPitchSequence and ZeTransformCurveSet: defaults and storage.
#include "dsp/ZeGrainPitchSequence.h"

#include "core/ZeVariant.h"
#include "io/xml/ZeXMLElement.h"

namespace
{

// The position is the value of randomMode, while storage uses the text. A name that is changed
// here no longer matches stored settings, which then load as mode 1.
constexpr const char* kModeNames[ZeGrainPitchSequence::kModeCount] = {
    "Any pitch (no sequencer)", "Random (limited)",   "Lowest (limited)",    "Highest (limited)",
    "Random (unlimited)",       "Lowest (unlimited)", "Highest (unlimited)",
};

ZeString StepKey(int32_t i)
{
    return ZeString("Step").Append(ZeString::FromInteger(i));
}

// One row entry of the curve table; the constructor copies its single smoothing number to both
// smoothing fields of the envelope point.
struct CurvePoint
{
    double x, y, curvature, smoothing;
};

struct CurveRecord
{
    int32_t count; // a negative count ends the table
    // count says how many of these are used. The rest are zero-filled and are not read, so a
    // shorter row needs no padding.
    CurvePoint points[5];
};

// Row i fills curve i, which is stored as "Transform" followed by i, so moving rows changes which
// default belongs to which stored item. The first row is a straight fall from (0, 1) to (1, 0).
constexpr CurveRecord kCurveTable[ZeTransformCurveSet::kCurves] = {
    {2, {{0, 1, 0, 0}, {1, 0, 0, 0}}},
    {3, {{0, 0, 0, 0}, {0.5, 0.5, 0, 0}, {1, 0.5, 0, 0}}},
    {3, {{0, 0, 0, 0}, {0.5, 0.5, 0, 0}, {1, 0, 0, 0}}},
    {3, {{0, 1, 0, 0}, {0.5, 0.5, 0, 0}, {1, 1, 0, 0}}},
    {4, {{0, 0, 0, 0}, {0.5, 0.5, 0, 0}, {0.75, 1, 0, 0}, {1, 1, 0, 0}}},
    {4, {{0, 0, 0, 0}, {0.5, 0.5, 0, 0}, {0.75, 1, 0, 0}, {1, 0, 0, 0}}},
    {3, {{0, 0, 0, 0}, {0.5, 0.5, 0, 0}, {1, 0.75, 0, 0}}},
    {4, {{0, 0, 0, 0}, {0.25, 0.25, 0, 0}, {0.5, 0.375, 0, 0}, {1, 0.5, 0, 0}}},
    {4, {{0, 0, 0, 0}, {0.5, 0.5, 0, 0}, {0.75, 0.625, 0, 0}, {1, 0.125, 0, 0}}},
    {3, {{0, 0, 0, 0}, {0.5, 0.51, 0, 0}, {1, 1, 0, 0}}},
    {3, {{0, 1, 0, 0}, {0.5, 0.505, 0, 0}, {1, 0, 0, 0}}},
    {2, {{0, 0, 0.1, 0}, {1, 1, 0, 0}}},
    {2, {{0, 0, -0.1, 0}, {1, 1, 0, 0}}},
    {2, {{0, 0, 0.9, 0}, {1, 1, 0, 0}}},
    {2, {{0, 0, -0.9, 0}, {1, 1, 0, 0}}},
    {3, {{0, 0, 0.2, 0}, {0.5, 0.5, -0.2, 0}, {1, 1, 0, 0}}},
};

} // namespace

ZeGrainPitchSequence::ZeGrainPitchSequence() noexcept
{
    // Each step starts with semitone 0 and every twelfth one after it allowed, that is, the
    // octaves.
    for (auto& step : steps)
        for (int32_t k = 0; k < kSemitones; k += 12)
            step[k] = true;
}

const char* ZeGrainPitchSequence::GetModeName(int32_t mode) noexcept
{
    // A mode outside the table gives an empty name; stored that way, it loads as mode 1.
    return mode >= 0 && mode < kModeCount ? kModeNames[mode] : "";
}

void ZeGrainPitchSequence::Store(ZeStoreContext& context)
{
    ZeXMLElement& e = *context.element;
    if (context.IsSaving())
    {
        e.SetAttribute("Count", ZeVariant(count));
        e.SetAttribute("GrainsPerInc", ZeVariant(grainsPerIncrement));
        e.SetAttribute("RandomMode", ZeVariant(ZeString::FromLatin1(GetModeName(randomMode))));
        for (int32_t i = 0; i < kSteps; ++i)
        {
            // Bit k stands for semitone k: with 0 and 12 set, the mask is 1 + 4096 = 4097. A
            // 64-bit mask has room for 64 semitones at most.
            int64_t mask = 0;
            for (int32_t k = 0; k < kSemitones; ++k)
                if (steps[i][k])
                    mask |= int64_t(1) << k;
            e.SetAttribute(ZeHashedString(StepKey(i)), ZeVariant(mask));
        }
        return;
    }
    if (e.HasAttribute("Count"))
        count = e.GetAttribute().ToInt();
    if (e.HasAttribute("GrainsPerInc"))
        grainsPerIncrement = e.GetAttribute().ToInt();
    if (e.HasAttribute("RandomMode"))
    {
        const ZeString name = e.GetAttribute().ToString();
        randomMode = 1; // an empty or unknown name
        // Letter case is ignored, and an empty name skips the search.
        for (int32_t m = 0; m < kModeCount && !name.IsEmpty(); ++m)
            if (name.EqualsNoCase(ZeString::FromLatin1(kModeNames[m])))
            {
                randomMode = m;
                break;
            }
    }
    for (int32_t i = 0; i < kSteps; ++i)
    {
        const ZeHashedString key(StepKey(i));
        // A step without an attribute loads with all its semitones off, not with the octaves set
        // by the constructor. The count, increment and mode keep their present values when
        // missing.
        const int64_t mask = e.HasAttribute(key) ? e.GetAttribute().ToInt64() : 0;
        for (int32_t k = 0; k < kSemitones; ++k)
            steps[i][k] = ((mask >> k) & 1) != 0;
    }
}

ZeTransformCurveSet::ZeTransformCurveSet()
    : m_curves(std::make_unique<ZeEnvelope[]>(kCurves))
{
    // A negative count stops the filling, and the curves from that row on get no points here.
    // Points are added in table order, with x rising along each row.
    for (int32_t i = 0; i < kCurves && kCurveTable[i].count >= 0; ++i)
        for (int32_t j = 0; j < kCurveTable[i].count; ++j)
        {
            const CurvePoint& p = kCurveTable[i].points[j];
            ZeEnvelopePoint point;
            point.x = p.x;
            point.y = p.y;
            point.curvature = p.curvature;
            point.smoothX1 = p.smoothing;
            point.smoothX2 = p.smoothing;
            m_curves[i].AddPoint(point);
        }
}

ZeTransformCurveSet::~ZeTransformCurveSet() = default;

void ZeTransformCurveSet::Store(ZeStoreContext& context)
{
    for (int32_t i = 0; i < kCurves; ++i)
    {
        // The same call serves saving and loading; a load does not test for the item first.
        ZeXMLElement* item = context.element->FindOrAddSubItem(ZeString("Transform").Append(ZeString::FromInteger(i)));
        // The child context points at the curve's own item, so the curves' attributes do not mix.
        // Of the flags, the two lowest bits are passed on: 13 (binary 1101) becomes 1.
        ZeStoreContext child{context.flags & 3u, item};
        m_curves[i].Store(child, true);
    }
}
