// ZeEnvelopePoint and ZeEnvelope: point types, editing operations, the constraint pass and labels.
#include "dsp/envelopes/ZeEnvelope.h"

#include "core/ZeException.h"
#include "core/numeric/ZeGlobalRandom.h"
#include "dsp/envelopes/ZeEnvelopeFunction.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{

// One row of kPointTypes. GetTypeProperties hands out the properties bits unchanged; nothing in
// these methods tests a single bit.
struct PointTypeInfo
{
    const char* name;
    int32_t properties;
    const char* description;
};

constexpr const char* kSmoothDescription =
    "Fast, no curvature, provides smooth connection between neighbouring segments.";

// The row index is the type number stored in points, so rows can't be reordered: GetShapeLabel
// relies on 8 to 12 being the repeating shapes, in the order of its word lists. The row count must
// equal kTypeCount, since a row left out at the end would have null strings.
constexpr PointTypeInfo kPointTypes[ZeEnvelopePoint::kTypeCount] = {
    {"Mode 1", 6, "Fastest, minimal curvature freedom."},
    {"Mode 2", 6, "Fast, average curvature freedom."},
    {"Mode 3", 6, "Very slow, very high curvature freedom."},
    {"Free 1", 3, "Normal speed, curvature adjustable in both axes."},
    {"Double 1", 6, "Double curved shape."},
    {"Double 2", 6, "Double curved shape with high curvature."},
    {"Smooth 1", 4, kSmoothDescription},
    {"Smooth 2", 4, kSmoothDescription},
    {"Stairs", 2, "Stairs-like image, curvature controls the number of stairs."},
    {"Pulses", 2, "Pulses, curvature controls the number of pulses."},
    {"Saw", 2, "Saw, curvature controls the number of saw teeth."},
    {"Triangles", 2, "Triangles, curvature controls the number of triangles."},
    {"Sines", 2, "Sines, curvature controls the number of waves."},
};

// The comparison is strict and gives false for NaN, so a NaN coordinate never counts as equal to
// anything.
bool Near(double a, double b, double tolerance = 1e-10) noexcept
{
    return std::abs(a - b) < tolerance;
}

// Round half to even, the rounding of the labels and repeat counts.
double RoundEven(double value) noexcept
{
    return std::nearbyint(value);
}

// The random draw of envelopes: (s >> 16) mod 4294967295 of the advanced shared state.
uint32_t DrawRandom() noexcept
{
    // The remainder stays in 0..4294967294, so dividing it by 4294967295.0, as Randomize does,
    // gives a value below 1.
    return static_cast<uint32_t>((ZeGlobalRandom::Step() >> 16) % 4294967295ull);
}

// Sort order: by x with a 1e-10 tolerance; within it a later fixed-and-permanent point goes ahead
// of an earlier point lacking either flag. Returns > 0 when the right point goes first.
int32_t ComparePoints(const ZeEnvelopePoint* left, const ZeEnvelopePoint* right) noexcept
{
    const double d = left->x - right->x;
    if (d < -1e-10)
        return -1;
    if (d > 1e-10)
        return 1;
    constexpr uint8_t both = ZeEnvelopePoint::fixed | ZeEnvelopePoint::permanent;
    // One-sided on purpose of the rule above: exchanging the two arguments gives 0 here, not -1,
    // which leaves a pair already in the wanted order as it is.
    if ((right->flags & both) == both && (left->flags & both) != both)
        return 1;
    return 0;
}

} // namespace

// ---- ZeEnvelopePoint ----------------------------------------------------------------------------

void ZeEnvelopePoint::ResetShape() noexcept
{
    type = 1;
    smoothingType = 0;
    curvatureX = curvature = smoothX1 = smoothX2 = 0;
    // The defaults are OR-ed in, so fixed, permanent and selected survive a reset when set; locked
    // is masked out last and therefore ends up cleared in every case. The position isn't touched.
    flags = static_cast<uint8_t>((flags | kDefaultFlags) & ~locked);
}

bool ZeEnvelopePoint::IsDefaultShape() const noexcept
{
    // Fixed, locked, permanent and selected play no part, which lets IsReset accept the fixed end
    // points that Reset creates.
    return Near(curvatureX, 0) && Near(curvature, 0) && Near(smoothX1, 0) && Near(smoothX2, 0) && type == 1 &&
           smoothingType == 0 && Has(proportional) && Has(integralCurvature);
}

bool ZeEnvelopePoint::IsUnsmoothed() const noexcept
{
    return Near(smoothX1, 0) && Near(smoothX2, 0) && smoothingType == 0 && Has(proportional);
}

// Copies the modes, not the amounts: curvature, curvatureX and both smoothing values stay as they
// are. The mask merges the flags, so fixed, locked and selected are still the point's own.
void ZeEnvelopePoint::CopyShapeSettings(const ZeEnvelopePoint& other) noexcept
{
    constexpr uint8_t shapeFlags = lockSides | proportional | integralCurvature;
    type = other.type;
    smoothingType = other.smoothingType;
    flags = static_cast<uint8_t>((flags & ~shapeFlags) | (other.flags & shapeFlags));
}

double ZeEnvelopePoint::GetRepeatCount(double curvature, bool integral) noexcept
{
    // Squaring makes the sign irrelevant and gives finer control at small curvatures: 0.25 gives 4
    // repeats, 0.5 gives 16, 1 gives 64. With integral set, 0.2 gives 2.56 and is rounded to 3.
    // Zero curvature ends at the lower limit, 1 or 0.5, so the count is never zero.
    const double n = curvature * curvature * 64;
    return integral ? std::max(1.0, RoundEven(n)) : std::max(0.5, n);
}

ZeString ZeEnvelopePoint::GetShapeLabel() const
{
    const auto percent = [](double value)
    { return ZeString::FromInteger(static_cast<int64_t>(RoundEven(value * 100))); };
    switch (type)
    {
    case 0:
    case 1:
    case 2:
    case 4:
    case 5: return percent(curvature).AppendAscii("%", 1);
    case 3: return percent(curvatureX).AppendAscii("% x ", 4).Append(percent(curvature)).AppendAscii("%", 1);
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    {
        static const char* const kOne[] = {"1 stair", "1 pulse", "1 tooth", "1 triangle", "1 wave"};
        static const char* const kMany[] = {" stairs", " pulses", " teeth", " triangles", " waves"};
        // Without integralCurvature the count can be a fraction, hence the second rounding: a
        // curvature of 0.3 gives 5.76 and is labelled as 6.
        const int64_t n = static_cast<int64_t>(RoundEven(GetRepeatCount(curvature, Has(integralCurvature))));
        // The non-integral minimum of 0.5 rounds to 0, so testing for less than 2 rather than for
        // 1 makes it read "1 wave" instead of "0 waves".
        if (n < 2)
            return ZeString::FromUTF8(kOne[type - 8]);
        return ZeString::FromInteger(n).Append(ZeString::FromUTF8(kMany[type - 8]));
    }
    // The smooth types 6 and 7 have no adjustable curvature to show and get an empty label, like
    // unknown type numbers.
    default: return ZeString();
    }
}

const char* ZeEnvelopePoint::GetTypeName(int32_t type) noexcept
{
    return type >= 0 && type < kTypeCount ? kPointTypes[type].name : "";
}

const char* ZeEnvelopePoint::GetTypeDescription(int32_t type) noexcept
{
    return type >= 0 && type < kTypeCount ? kPointTypes[type].description : "";
}

int32_t ZeEnvelopePoint::GetTypeProperties(int32_t type) noexcept
{
    return type >= 0 && type < kTypeCount ? kPointTypes[type].properties : 0;
}

int32_t ZeEnvelopePoint::FindTypeByName(const ZeString& name) noexcept
{
    for (int32_t i = 0; i < kTypeCount; ++i)
        if (name.EqualsNoCase(ZeString::FromUTF8(kPointTypes[i].name)))
            return i;
    return -1;
}

// ---- ZeEnvelope: construction ---------------------------------------------------------------------

int32_t ZeEnvelope::DrawChangeCounter() noexcept
{
    // Draws above 2147483647 turn negative in the cast, so a counter may start below zero; compare
    // counters for equality, not for size.
    return static_cast<int32_t>(DrawRandom());
}

ZeEnvelope::ZeEnvelope()
    : changeCounter(DrawChangeCounter())
{
}

// Delegating first means the object counts as constructed before any point is copied. If adding a
// point throws, the destructor still runs and frees the points copied so far.
ZeEnvelope::ZeEnvelope(const ZeEnvelope& other)
    : ZeEnvelope()
{
    *this = other;
    // The assignment forces assignable to true, merges only some option bits and draws a new
    // counter. A copy must match its source in all three, so they are set again afterwards.
    assignable = other.assignable;
    options = other.options;
    changeCounter = other.changeCounter;
}

ZeEnvelope::~ZeEnvelope()
{
    // Each point object is in exactly one of the two lists, and the envelope owns both, so nothing
    // is deleted twice.
    m_points.DeleteAll();
    m_sparePoints.DeleteAll();
}

ZeEnvelope& ZeEnvelope::operator=(const ZeEnvelope& other)
{
    // Needed for correctness, not just speed: releasing the points below would empty the source as
    // well.
    if (this == &other)
        return *this;
    ReleaseAllPoints();
    for (int32_t i = 0; i < other.GetPointCount(); ++i)
        AddPoint(other.GetPoint(i));
    kind = other.kind;
    minX = other.minX;
    maxX = other.maxX;
    minY = other.minY;
    maxY = other.maxY;
    baseValue = other.baseValue;
    overrideUnitsX = other.overrideUnitsX;
    overrideUnitsY = other.overrideUnitsY;
    snapToGridX = other.snapToGridX;
    snapToGridY = other.snapToGridY;
    assignable = true;
    // The upper four bits stay with this envelope, bits 1 to 3 come from the other one and bit 0
    // is cleared. Own options 0x35 with other options 0x0F give 0x3E.
    options = static_cast<uint8_t>((options & 0xF0) | (other.options & 0x0E));
    // The cache is taken over as it stands instead of being rebuilt from the points, so it repeats
    // the source's cache even where that lags behind its points.
    std::memcpy(static_cast<void*>(pointCache), other.pointCache, sizeof pointCache);
    changeCounter = DrawChangeCounter();
    return *this;
}

const char* ZeEnvelope::GetKindName(int32_t kind) noexcept
{
    switch (kind)
    {
    case Drawing: return "Drawing";
    case Bells: return "Bells";
    default: return "Normal";
    }
}

// ---- Points -----------------------------------------------------------------------------------------

ZeEnvelopePoint* ZeEnvelope::TakePointObject(const ZeEnvelopePoint& point)
{
    if (m_sparePoints.IsEmpty())
        return new ZeEnvelopePoint(point);
    const int32_t last = m_sparePoints.Count() - 1;
    ZeEnvelopePoint* object = m_sparePoints[last];
    // Removed without deleting, because the object now belongs to the caller. Taking the last
    // entry avoids shifting the others.
    m_sparePoints.RemoveAt(last, true, false);
    *object = point;
    return object;
}

void ZeEnvelope::GiveBackPointObject(ZeEnvelopePoint* object) noexcept
{
    // Below the capacity the spare list takes the object without growing.
    if (m_sparePoints.Count() < m_sparePoints.Capacity())
        m_sparePoints.Add(object);
    else
        delete object;
}

void ZeEnvelope::ReleaseAllPoints() noexcept
{
    // Without room for spares every object would be deleted one by one anyway, so the list does it
    // directly.
    if (m_sparePoints.Capacity() == 0)
    {
        m_points.DeleteAll();
        return;
    }
    // From here the spare list owns the objects that fit and the rest are deleted, so m_points may
    // only forget its pointers afterwards.
    for (ZeEnvelopePoint* object : m_points)
        GiveBackPointObject(object);
    m_points.ClearItems();
}

// Makes room in both lists for the full count, since all points may be in use or all may be spare.
// With 3 points and a count of 8, five spare objects are created; adding points up to 8 then needs
// no new objects, and releasing them fits the spare list.
void ZeEnvelope::ReservePoints(int32_t count)
{
    m_points.Reserve(count);
    m_sparePoints.Reserve(count);
    while (m_points.Count() + m_sparePoints.Count() < count)
        m_sparePoints.Add(new ZeEnvelopePoint());
}

// Appends without sorting, clamping, refreshing pointCache or advancing the counter; that is left
// to the caller, usually through Changed(). The returned reference survives later additions
// because the list holds pointers, not points.
ZeEnvelopePoint& ZeEnvelope::AddPoint(const ZeEnvelopePoint& point)
{
    ZeEnvelopePoint* copy = TakePointObject(point);
    try
    {
        m_points.Add(copy);
    }
    catch (...)
    {
        // The list didn't take the object, so it would leak if it weren't given back before
        // rethrowing.
        GiveBackPointObject(copy);
        throw;
    }
    return *copy;
}

ZeEnvelopePoint& ZeEnvelope::InsertPoint(int32_t index, const ZeEnvelopePoint& point)
{
    // Checked before an object is taken, so this exit has nothing to give back. An index equal to
    // the count is valid and appends.
    if (index < 0 || index > GetPointCount())
        throw ZeException(ZeString(), ZeString("Index out of range."));
    ZeEnvelopePoint* copy = TakePointObject(point);
    try
    {
        m_points.Insert(index, copy);
    }
    catch (...)
    {
        GiveBackPointObject(copy);
        throw;
    }
    return *copy;
}

void ZeEnvelope::RemovePoint(int32_t index)
{
    m_points.RemoveAt(index, false, true);
}

void ZeEnvelope::DeleteAllPoints()
{
    ReleaseAllPoints();
    AdvanceChangeCounter();
}

void ZeEnvelope::AdvanceChangeCounter() noexcept
{
    // Goes from the largest value to 0, because incrementing it would be signed overflow, which is
    // undefined.
    changeCounter = changeCounter == std::numeric_limits<int32_t>::max() ? 0 : changeCounter + 1;
}

void ZeEnvelope::UpdatePointCache() noexcept
{
    // Only the first kPointCacheSize points are cached. With fewer points, the entries behind them
    // keep old values, so the cache must be read together with the point count.
    const int32_t n = std::min(GetPointCount(), kPointCacheSize);
    for (int32_t i = 0; i < n; ++i)
        pointCache[i] = GetPoint(i);
}

void ZeEnvelope::Reset(double startY, double endY)
{
    DeleteAllPoints();
    AddPoint(ZeEnvelopePoint(minX, startY, 0)).flags |= ZeEnvelopePoint::fixed;
    AddPoint(ZeEnvelopePoint(maxX, endY, 0)).flags |= ZeEnvelopePoint::fixed;
    UpdatePointCache();
    AdvanceChangeCounter();
}

void ZeEnvelope::ResetWithMiddle(double startY, double middleY, double endY)
{
    AddPoint(ZeEnvelopePoint(minX, startY, 0)).flags |= ZeEnvelopePoint::fixed;
    AddPoint(ZeEnvelopePoint((minX + maxX) / 2, middleY, 0));
    AddPoint(ZeEnvelopePoint(maxX, endY, 0)).flags |= ZeEnvelopePoint::fixed;
    UpdatePointCache();
    AdvanceChangeCounter();
}

void ZeEnvelope::ResetToDefaultWave()
{
    Reset(0, 0);
    // Indices 1 and 2 lie between the two end points from Reset, so no sort is needed. The
    // positions are absolute and not scaled to minX..maxX, so the range has to enclose 0.25..0.75.
    InsertPoint(1, ZeEnvelopePoint(0.25, 1, 0));
    InsertPoint(2, ZeEnvelopePoint(0.75, -1, 0));
    UpdatePointCache();
    AdvanceChangeCounter();
}

// The point goes to the end of the list with no sort, so calls should come in order of rising x.
void ZeEnvelope::AddFixedPoint(double x, double y, int32_t type, double curvature)
{
    ZeEnvelopePoint& point = AddPoint(ZeEnvelopePoint(x, y, curvature));
    point.type = type;
    point.flags |= ZeEnvelopePoint::fixed;
    UpdatePointCache();
    AdvanceChangeCounter();
}

void ZeEnvelope::Randomize()
{
    m_points.DeleteAll();
    const auto signedDraw = [] { return DrawRandom() * 2.0 / 4294967295.0 - 1; };
    // Negative draws become 0, so about half of all envelopes start exactly at minY; the same
    // holds for b and maxY at the end. Squaring keeps the others near those edges: a = 0.5 in a
    // range of 0..1 starts at 0.25.
    const double b = std::max(0.0, signedDraw());
    const double a = std::max(0.0, signedDraw());
    Reset(minY + a * a * (maxY - minY), maxY - b * b * (maxY - minY));
    const int32_t inner = static_cast<int32_t>((ZeGlobalRandom::Step() >> 16) & 3);
    for (int32_t i = 0; i < inner; ++i)
    {
        const double v = DrawRandom() / 4294967295.0;
        const double u = signedDraw();
        // The same v sets x and the base of y, so points scatter around the rising diagonal. The
        // cube keeps most deviations small: v = 0.5 and u = -0.5 give y = 0.375.
        const double y = std::clamp(v + u * u * u, 0.0, 1.0);
        AddPoint(ZeEnvelopePoint(minX + v * (maxX - minX), minY + y * (maxY - minY), 0));
    }
    // The inner points were appended behind the end point at maxX. Constraining before sorting
    // would push each of them to the right of that fixed point.
    SortPoints();
    ConstrainPoints();
    UpdatePointCache();
    AdvanceChangeCounter();
    AdvanceChangeCounter();
}

// ---- Geometry -------------------------------------------------------------------------------------

void ZeEnvelope::ScaleX(double factor, bool withRange) noexcept
{
    // A positive factor keeps the points in order and minX below maxX, which std::clamp in
    // ConstrainPoints depends on.
    for (int32_t i = 0; i < GetPointCount(); ++i)
        GetPoint(i).x *= factor;
    if (withRange)
    {
        minX *= factor;
        maxX *= factor;
    }
}

void ZeEnvelope::ScaleY(double factor, bool withRange) noexcept
{
    for (int32_t i = 0; i < GetPointCount(); ++i)
        GetPoint(i).y *= factor;
    if (withRange)
    {
        minY *= factor;
        maxY *= factor;
    }
}

void ZeEnvelope::Offset(double dx, double dy, bool withRange) noexcept
{
    for (int32_t i = 0; i < GetPointCount(); ++i)
    {
        GetPoint(i).x += dx;
        GetPoint(i).y += dy;
    }
    if (withRange)
    {
        minX += dx;
        maxX += dx;
        minY += dy;
        maxY += dy;
    }
}

void ZeEnvelope::ScalePoints(double sx, double sy) noexcept
{
    for (int32_t i = 0; i < GetPointCount(); ++i)
    {
        GetPoint(i).x *= sx;
        GetPoint(i).y *= sy;
    }
    UpdatePointCache();
}

void ZeEnvelope::StretchX() noexcept
{
    if (GetPointCount() < 2)
        return;
    double lo = GetPoint(0).x, hi = lo;
    for (int32_t i = 1; i < GetPointCount(); ++i)
    {
        lo = std::min(lo, GetPoint(i).x);
        hi = std::max(hi, GetPoint(i).x);
    }
    // Points that share one x can't be spread out, and the division below would have a divisor
    // near zero.
    if (hi - lo <= 1e-10)
        return;
    // Points at 2, 3 and 6 in a range of 0..1 move to 0, 0.25 and 1.
    for (int32_t i = 0; i < GetPointCount(); ++i)
        GetPoint(i).x = minX + (GetPoint(i).x - lo) * (maxX - minX) / (hi - lo);
}

void ZeEnvelope::NormalizeY(bool skipFirst) noexcept
{
    NormalizeY(skipFirst, 0, GetPointCount(), minY, maxY);
}

void ZeEnvelope::NormalizeY(bool skipFirst, int32_t first, int32_t count, double rangeMinY, double rangeMaxY) noexcept
{
    if (count < 2)
        return;
    const int32_t end = first + count;
    double lo = GetPoint(first).y, hi = lo;
    for (int32_t i = first + 1; i < end; ++i)
    {
        lo = std::min(lo, GetPoint(i).y);
        hi = std::max(hi, GetPoint(i).y);
    }
    if (hi - lo <= 1e-10)
        return;
    const double s = (rangeMaxY - rangeMinY) / (hi - lo);
    for (int32_t i = skipFirst ? first + 1 : first; i < end; ++i)
    {
        double& y = GetPoint(i).y;
        y = skipFirst ? (y + rangeMinY - lo) * s : rangeMinY + (y - lo) * s;
    }
}

void ZeEnvelope::SwapAxes() noexcept
{
    // The points keep their list order, which need not be rising in the new x; sort before using
    // anything that searches by x.
    for (int32_t i = 0; i < GetPointCount(); ++i)
        std::swap(GetPoint(i).x, GetPoint(i).y);
    std::swap(minX, minY);
    std::swap(maxX, maxY);
}

// ---- Clean-up -------------------------------------------------------------------------------------

// Each clean-up decides point by point against the last point it keeps, then drops the others in
// one pass: the same points go as when they were removed one at a time, in linear time.

void ZeEnvelope::DropPoints(const std::vector<uint8_t>& drop)
{
    // kept never exceeds i, so a slot is overwritten only after its pointer was read. The vector
    // needs one entry per point.
    int32_t kept = 0;
    for (int32_t i = 0; i < m_points.Count(); ++i)
    {
        if (drop[static_cast<size_t>(i)] != 0)
            delete m_points[i];
        else
            m_points[kept++] = m_points[i];
    }
    // The slots behind the kept points hold pointers already moved or deleted.
    m_points.Truncate(kept, true);
}

void ZeEnvelope::RemoveDuplicatePoints()
{
    // The last point kept is the one the next is compared with, so the kept points close up in the
    // same pass; a dropped point object goes back to the reserve, so that an envelope rebuilt on
    // the audio thread frees nothing.
    int32_t kept = std::min(GetPointCount(), 1);
    for (int32_t i = 1; i < GetPointCount(); ++i)
    {
        const ZeEnvelopePoint& a = *m_points[kept - 1];
        ZeEnvelopePoint* b = m_points[i];
        // Comparing with the last kept point stops a chain of tiny steps from vanishing: with
        // equal y, x values 0, 0.8e-10 and 1.6e-10 lose only the second.
        if (Near(a.x, b->x) && Near(a.y, b->y))
            GiveBackPointObject(b);
        else
            m_points[kept++] = b;
    }
    // The slots behind the kept points hold pointers already moved or given back; the list keeps
    // its room (a truncation would shrink it).
    while (GetPointCount() > kept)
        m_points.RemoveAt(GetPointCount() - 1, true, false);
}

void ZeEnvelope::RemovePointsOutOfRange()
{
    std::vector<uint8_t> drop(static_cast<size_t>(GetPointCount()), 0);
    for (int32_t i = 0; i < GetPointCount(); ++i)
    {
        const ZeEnvelopePoint& p = GetPoint(i);
        drop[static_cast<size_t>(i)] =
            p.x < minX - 1e-10 || p.x > maxX + 1e-10 || p.y < minY - 1e-10 || p.y > maxY + 1e-10;
    }
    DropPoints(drop);
}

void ZeEnvelope::RemoveRedundantPoints()
{
    std::vector<uint8_t> drop(static_cast<size_t>(GetPointCount()), 0);
    // The first and last points are never candidates, and with fewer than three points the loop
    // doesn't run.
    for (int32_t i = 1, last = 0; i < GetPointCount() - 1; ++i)
    {
        const ZeEnvelopePoint& a = GetPoint(last);
        const ZeEnvelopePoint& p = GetPoint(i);
        const ZeEnvelopePoint& b = GetPoint(i + 1);
        const double dx = b.x - a.x;
        // The line runs from the last kept point to the next point. For (0,0), (1,1), (2,2), (3,0)
        // the second point lies on it and goes; the third is then measured against the line from
        // (0,0) to (3,0) and stays.
        const double line = std::abs(dx) < 1e-300 ? a.y : a.y + (b.y - a.y) * (p.x - a.x) / dx;
        if (std::abs(p.y - line) < 1e-5)
            drop[static_cast<size_t>(i)] = 1;
        else
            last = i;
    }
    DropPoints(drop);
}

int32_t ZeEnvelope::GetSelectedCount() const noexcept
{
    int32_t n = 0;
    for (int32_t i = 0; i < GetPointCount(); ++i)
        n += GetPoint(i).Has(ZeEnvelopePoint::selected) ? 1 : 0;
    return n;
}

void ZeEnvelope::SelectAll() noexcept
{
    for (int32_t i = 0; i < GetPointCount(); ++i)
        GetPoint(i).flags |= ZeEnvelopePoint::selected;
}

void ZeEnvelope::DeselectAll() noexcept
{
    for (int32_t i = 0; i < GetPointCount(); ++i)
        GetPoint(i).flags &= static_cast<uint8_t>(~ZeEnvelopePoint::selected);
}

void ZeEnvelope::DeleteSelected()
{
    // Runs backwards so that a removal doesn't shift the indices still to be visited.
    for (int32_t i = GetPointCount() - 1; i >= 0; --i)
    {
        const ZeEnvelopePoint& p = GetPoint(i);
        if (p.Has(ZeEnvelopePoint::selected) && !p.Has(ZeEnvelopePoint::fixed) && !p.Has(ZeEnvelopePoint::permanent))
            RemovePoint(i);
    }
}

// ---- Queries --------------------------------------------------------------------------------------

bool ZeEnvelope::IsReset(double startY, double endY) const noexcept
{
    if (GetPointCount() != 2)
        return false;
    const ZeEnvelopePoint& a = GetPoint(0);
    const ZeEnvelopePoint& b = GetPoint(1);
    return Near(a.x, minX) && Near(a.y, startY) && Near(b.x, maxX) && Near(b.y, endY) && a.IsDefaultShape() &&
           b.IsDefaultShape();
}

int32_t ZeEnvelope::FindPointBefore(double x) const noexcept
{
    const int32_t n = GetPointCount();
    if (n == 0)
        return 0;
    if (x < GetPoint(0).x)
        return -1;
    // Points at 0, 0.5 and 1 give 1 for x = 0.5, but 3, the count, for x = 1, as nothing lies
    // further right. With -1 before the first point and 0 for an empty envelope, callers must
    // check the result before using it as an index.
    for (int32_t i = 0; i < n; ++i)
        if (GetPoint(i).x > x)
            return i - 1;
    return n;
}

int32_t ZeEnvelope::FindInsertIndex(int32_t count, double x) const noexcept
{
    if (kind == Bells)
        return 0;
    count = std::min(count, GetPointCount());
    if (x >= maxX || count < 1)
        return count;
    // Searching from the end puts a new point behind existing ones at the same x. The points must
    // be sorted.
    for (int32_t i = count - 1; i >= 0; --i)
        if (GetPoint(i).x <= x)
            return i + 1;
    return 0;
}

void ZeEnvelope::GetPointSpan(int32_t index, double& left, double& right) const noexcept
{
    const ZeEnvelopePoint& p = GetPoint(index);
    const int32_t n = GetPointCount();
    if (kind == Bells)
    {
        const double d = 0.2 * (maxX - minX);
        left = p.x - d;
        right = p.x + d;
        return;
    }
    if (p.flags & ZeEnvelopePoint::proportional)
    {
        // Half the distance to the nearer neighbour is used on both sides: for points at 0, 0.4
        // and 1 the middle one spans 0.2..0.6, against 0.2..0.7 without the flag. A lone point
        // keeps the huge start value.
        double d = 1.7e308;
        if (index > 0)
            d = std::min(d, (p.x - GetPoint(index - 1).x) / 2);
        if (index < n - 1)
            d = std::min(d, (GetPoint(index + 1).x - p.x) / 2);
        left = p.x - d;
        right = p.x + d;
        return;
    }
    left = index > 0 ? (GetPoint(index - 1).x + p.x) / 2 : p.x;
    right = index < n - 1 ? (GetPoint(index + 1).x + p.x) / 2 : p.x;
    // An end point has one neighbour, so its known half is mirrored to the outer side. A lone
    // point gets zero width.
    if (index == 0)
        left = p.x - (right - p.x);
    if (index == n - 1)
        right = p.x + (p.x - left);
}

bool ZeEnvelope::IsConstant(double y) const noexcept
{
    for (int32_t i = 0; i < GetPointCount(); ++i)
        if (!Near(GetPoint(i).y, y))
            return false;
    return true;
}

bool ZeEnvelope::IsFlat() const noexcept
{
    return GetPointCount() < 2 || IsConstant(GetPoint(0).y);
}

uint64_t ZeEnvelope::GetPositionHash() const noexcept
{
    // Works on the exact bits of x and depends on the order, so even a 1e-10 shift or a swap of
    // different positions is meant to show. The y values don't enter.
    uint64_t h = 0;
    for (int32_t i = 0; i < GetPointCount(); ++i)
    {
        uint64_t bits;
        std::memcpy(&bits, &GetPoint(i).x, sizeof bits);
        // Without skipFirst, y values 2, 3 and 6 become 0, 0.25 and 1 in a range of 0..1.
        h = (h - 0x123456789ull) ^ bits;
    }
    return h;
}

// ---- Change handling -------------------------------------------------------------------------------

void ZeEnvelope::SortPoints()
{
    m_points.Sort(ComparePoints);
}

void ZeEnvelope::ConstrainPoints()
{
    const bool published = (options & publishedPoints) != 0;
    const uint64_t hash = published ? GetPositionHash() : 0;
    const int32_t n = GetPointCount();
    bool decrease = false;
    double previous = minX;
    for (int32_t i = 0; i < n; ++i)
    {
        ZeEnvelopePoint& p = GetPoint(i);
        p.x = std::clamp(p.x, minX, maxX);
        p.y = std::clamp(p.y, minY, maxY);
        // Judged after clamping but before the passes below, which would hide a wrong order by
        // pushing points together.
        if (p.x < previous)
            decrease = true;
        previous = p.x;
    }
    for (int32_t j = 1; j < n; ++j)
    {
        ZeEnvelopePoint& p = GetPoint(j);
        const ZeEnvelopePoint& before = GetPoint(j - 1);
        // Pushes movable points right, up to their predecessor: behind a fixed point at 0.5, one
        // at 0.3 moves to 0.5 + 1e-10. The gap keeps it apart from the fixed point in the sort.
        if (!p.IsFixedOrLocked())
            p.x = std::max(p.x, before.IsFixedOrLocked() ? before.x + 1e-10 : before.x);
    }
    // The mirrored pass pulls movable points left of their successor. It runs last, so its limit
    // wins where a point is squeezed from both sides.
    for (int32_t i = n - 1; i >= 1; --i)
    {
        ZeEnvelopePoint& before = GetPoint(i - 1);
        const ZeEnvelopePoint& p = GetPoint(i);
        if (!before.IsFixedOrLocked())
            before.x = std::min(before.x, p.IsFixedOrLocked() ? p.x - 1e-10 : p.x);
    }
    // Neither pass moves fixed or locked points, so two of them in the wrong order can only be put
    // right by sorting.
    if (decrease)
        SortPoints();
    if (published && GetPositionHash() != hash)
        UpdatePointCache();
}

void ZeEnvelope::Changed()
{
    // Comes first because it may move and reorder points, and the cache has to hold the final
    // ones.
    ConstrainPoints();
    UpdatePointCache();
    AdvanceChangeCounter();
}

// ---- Value and integral --------------------------------------------------------------------------

double ZeEnvelope::GetValue(double x) const
{
    // Builds the whole function for a single value. For many positions build one
    // ZeEnvelopeFunction and query it repeatedly, as Integrate does.
    ZeEnvelopeFunction function;
    function.Build(*this, false, false);
    return function.GetValue(x);
}

double ZeEnvelope::Integrate(int32_t steps, double from, double to) const
{
    ZeEnvelopeFunction function;
    function.Build(*this, false, false);
    const double lo = std::max(minX, from);
    const double hi = std::min(maxX, to);
    if (steps <= 0)
        return 0;
    const double e = (hi - lo) / steps;
    double x = lo;
    double h = function.GetValue(x);
    double sum = 0;
    for (int32_t i = 1; i <= steps; ++i)
    {
        x += e;
        const double r = function.GetValue(x);
        // Trapezoid rule, equal to e * (h + r) / 2. Two steps over 0..1 with values 0, 1, 0 add
        // 0.25 twice and give 0.5. Keeping r as the next h saves a second evaluation at each inner
        // position.
        sum += e * h + (r - h) * e / 2;
        h = r;
    }
    return sum;
}
