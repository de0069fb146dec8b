// ZeEnvelopePoint and ZeEnvelope: the editable control-point curve, its editing operations and storage.
#pragma once

#include "core/ZeEvent.h"
#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"

#include <cstdint>
#include <vector>

class ZeLock;
struct ZeStoreContext;

/// One control point of an envelope and the shape of the segment that leaves it. A plain value.
struct ZeEnvelopePoint
{
    // Flag bits.
    static constexpr uint8_t fixed = 0x01;             ///< x never moved by the constraint pass
    static constexpr uint8_t permanent = 0x02;         ///< kept by DeleteSelected
    static constexpr uint8_t lockSides = 0x04;         ///< smoothX2 follows smoothX1
    static constexpr uint8_t proportional = 0x08;      ///< smoothing against the nearer neighbour
    static constexpr uint8_t selected = 0x10;          ///< editors' selection mark
    static constexpr uint8_t locked = 0x40;            ///< editors' lock mark; constrained like fixed
    static constexpr uint8_t integralCurvature = 0x80; ///< repeat counts rounded to whole numbers

    static constexpr uint8_t kDefaultFlags = lockSides | proportional | integralCurvature;
    /// Point types 0 to 12.
    static constexpr int32_t kTypeCount = 13;

    double x = 0;
    double y = 0;
    uint8_t flags = kDefaultFlags;
    double curvatureX = 0;
    double curvature = 0;
    double smoothX1 = 0;
    double smoothX2 = 0;
    int32_t type = 1;
    int32_t smoothingType = 0;

    ZeEnvelopePoint() noexcept = default;
    ZeEnvelopePoint(double x, double y, double curvature) noexcept
        : x(x)
        , y(y)
        , curvature(curvature)
    {
    }

    bool Has(uint8_t flag) const noexcept { return (flags & flag) != 0; }
    bool IsFixedOrLocked() const noexcept { return (flags & (fixed | locked)) != 0; }

    /// Type 1, smoothing type 0, curvatures and widths 0; sets lockSides, proportional and
    /// integralCurvature, clears locked, keeps the other flags.
    void ResetShape() noexcept;
    bool IsDefaultShape() const noexcept;
    bool IsUnsmoothed() const noexcept;
    /// Copies type, smoothing type and the lockSides, proportional and integralCurvature flags.
    void CopyShapeSettings(const ZeEnvelopePoint& other) noexcept;
    /// The text editors show for the segment's shape ("25%", "16 stairs", "1 pulse", ...).
    ZeString GetShapeLabel() const;
    /// Saves or loads the point on the context's element.
    void Store(ZeStoreContext& context);

    /// Repeats of the repeating types: max(1, round-half-even(c² x 64)) when integral, else
    /// max(0.5, c² x 64).
    static double GetRepeatCount(double curvature, bool integral) noexcept;

    /// The stored name of a type ("Mode 1" ... "Sines"); empty outside 0 to 12.
    static const char* GetTypeName(int32_t type) noexcept;
    /// The editors' description of a type; empty outside 0 to 12.
    static const char* GetTypeDescription(int32_t type) noexcept;
    /// Property bits of a type: 1 = curvatureX used, 2 = curvature used, 4 = handle on the curve.
    static int32_t GetTypeProperties(int32_t type) noexcept;
    /// The type of a stored name (case ignored), or -1.
    static int32_t FindTypeByName(const ZeString& name) noexcept;
};

/// The framework's editable curve: points ordered by x inside x and y ranges, evaluated through
/// ZeEnvelopeFunction. Owns its points, and the spare point objects that ReservePoints keeps so
/// that an envelope rebuilt on the audio thread takes and gives back points without allocating.
/// The optional lock is the owner's (not owned): loading takes it exclusive, saving and building a
/// function take it shared. Editors change points directly and then call Changed. One thread at a
/// time, or under the owner's lock.
class ZeEnvelope
{
public:
    enum Kind : int32_t
    {
        Normal = 0,
        Drawing = 1,
        Bells = 2,
    };

    // Option bits.
    static constexpr uint8_t publishedPoints = 0x01;
    static constexpr uint8_t storeRanges = 0x04;
    static constexpr uint8_t kDefaultOptions = 0x0A;
    static constexpr int32_t kPointCacheSize = 32;
    // State bits (not stored, not copied).
    /// The point parameters leave the point cache as it is: whoever set the bit refreshes it.
    static constexpr uint8_t cacheRefreshSuspended = 0x08;

    ZeEnvelope();
    ~ZeEnvelope();
    /// A copy of every point and setting, the change counter included; the events start empty and
    /// the lock is not shared (null).
    ZeEnvelope(const ZeEnvelope& other);
    /// Copies points, kind, ranges, unit overrides and snapping; assignable becomes true; option
    /// bits 1 to 3 from other, bit 0 cleared; a new random change counter.
    ZeEnvelope& operator=(const ZeEnvelope& other);

    // ---- Points -----------------------------------------------------------------------------------
    int32_t GetPointCount() const noexcept { return m_points.Count(); }
    ZeEnvelopePoint& GetPoint(int32_t index) noexcept { return *m_points[index]; }
    const ZeEnvelopePoint& GetPoint(int32_t index) const noexcept { return *m_points[index]; }
    /// Appends a copy of the point (no sorting, no counter change), in a spare point object when
    /// the envelope keeps one.
    ZeEnvelopePoint& AddPoint(const ZeEnvelopePoint& point);
    /// Removes and deletes point index; "Index out of range." outside the list.
    void RemovePoint(int32_t index);
    /// Inserts a copy of the point at index (0 to the count; no sorting, no counter change).
    ZeEnvelopePoint& InsertPoint(int32_t index, const ZeEnvelopePoint& point);
    /// Deletes every point and advances the counter; with a reserve (ReservePoints) the point
    /// objects and the list's room are kept for the points added next.
    void DeleteAllPoints();
    /// Keeps point objects and list room for count points: until the envelope holds more, clearing
    /// (DeleteAllPoints, assignment) and adding (AddPoint, InsertPoint) allocate and free nothing.
    /// The reserve never shrinks; the destructor frees it. Owner's thread.
    void ReservePoints(int32_t count);

    void Reset(double startY, double endY);
    void ResetWithMiddle(double startY, double middleY, double endY);
    void AddFixedPoint(double x, double y, int32_t type, double curvature);
    /// The default wave of a shape: fixed end points at 0 and two points (0.25, 1) and (0.75, -1)
    /// between them; the counter advances.
    void ResetToDefaultWave();
    void Randomize();

    void ScaleX(double factor, bool withRange) noexcept;
    void ScaleY(double factor, bool withRange) noexcept;
    void Offset(double dx, double dy, bool withRange) noexcept;
    void ScalePoints(double sx, double sy) noexcept;
    void StretchX() noexcept;
    void NormalizeY(bool skipFirst) noexcept;
    /// NormalizeY over the count points from first on, against the level range rangeMinY to rangeMaxY
    /// instead of the envelope's (a part appended from another envelope keeps that one's range).
    void NormalizeY(bool skipFirst, int32_t first, int32_t count, double rangeMinY, double rangeMaxY) noexcept;
    void SwapAxes() noexcept;

    void RemoveDuplicatePoints();
    void RemovePointsOutOfRange();
    void RemoveRedundantPoints();
    int32_t GetSelectedCount() const noexcept;
    void SelectAll() noexcept;
    void DeselectAll() noexcept;
    void DeleteSelected();

    bool IsReset(double startY, double endY) const noexcept;
    /// Index of the last point with x at most x; -1 left of the first; the count with no point or
    /// at or right of every point.
    int32_t FindPointBefore(double x) const noexcept;
    /// Where a point at x goes among the first count points: 0 in "Bells" mode; count when x is at
    /// or right of "MaxX" or count is below 1; else the number of points whose x is at most x.
    int32_t FindInsertIndex(int32_t count, double x) const noexcept;
    /// The span of point index (the envelope holds at least two points) that its smoothing sizes
    /// scale: 0.4 of the x range around it in "Bells" mode; half the distance to the nearer
    /// neighbour on both sides for a proportional point; else from the middle to the left
    /// neighbour to the middle to the right one, mirrored at the ends.
    void GetPointSpan(int32_t index, double& left, double& right) const noexcept;
    bool IsConstant(double y) const noexcept;
    bool IsFlat() const noexcept;
    uint64_t GetPositionHash() const noexcept;

    void SortPoints();
    void ConstrainPoints();
    /// After direct edits: constraint pass, cache refresh, counter advance.
    void Changed();
    void UpdatePointCache() noexcept;
    void AdvanceChangeCounter() noexcept;

    /// The value at x (a temporary function, built as ZeEnvelopeFunction::Build does).
    double GetValue(double x) const;
    /// Trapezoid integral over [max(minX, from), min(maxX, to)] in `steps` steps.
    double Integrate(int32_t steps, double from, double to) const;

    // ---- Storage --------------------------------------------------------------------------------
    /// Saves or loads the envelope on the context's element (the compact "ENVPRESET" form when it
    /// qualifies). A damaged "ENVPRESET" value raises "invalid content" (code 256), nothing changed.
    void Store(ZeStoreContext& context, bool constrainAfterLoad);
    /// Loads from a "$" BASE64 or hexadecimal text of a stored element tree.
    void LoadFromText(const ZeString& text);
    /// "x,y # x,y ..." with six decimals.
    ZeString GetPointsText() const;

    // ---- Fields ---------------------------------------------------------------------------------
    int32_t kind = Normal;
    double minX = 0;
    double maxX = 1;
    double minY = 0;
    double maxY = 1;
    /// The level that editors fill the area under the curve down to (not stored).
    double baseValue = 0;
    int32_t changeCounter = 0;
    ZeLock* lock = nullptr;
    ZeEvent<ZeEnvelope*> events[3];
    ZeEnvelopePoint pointCache[kPointCacheSize];
    int32_t overrideUnitsX = 0;
    int32_t overrideUnitsY = 0;
    bool snapToGridX = false;
    bool snapToGridY = false;
    bool assignable = true;
    uint8_t options = kDefaultOptions;
    uint8_t stateBits = 0;
    /// While events[2] (points changed) runs: the point it announces, -1 for all of them.
    int32_t changedPoint = -1;

    /// The kind's stored name; "Normal" for unknown values.
    static const char* GetKindName(int32_t kind) noexcept;

private:
    static int32_t DrawChangeCounter() noexcept;
    void StoreFullForm(ZeStoreContext& context);
    void RemoveRepeatedPoints();
    /// Deletes the points whose entry in drop is nonzero, keeping the order of the others, in one
    /// pass (removing them one at a time would move the rest once per point).
    void DropPoints(const std::vector<uint8_t>& drop);
    /// A point object holding a copy of point: a spare one when there is one, else a new one.
    ZeEnvelopePoint* TakePointObject(const ZeEnvelopePoint& point);
    /// Keeps a point object no longer in the list as a spare while the reserve has room, else
    /// deletes it.
    void GiveBackPointObject(ZeEnvelopePoint* object) noexcept;
    /// Empties the list: without a reserve as DeleteAll does, with one into the spares.
    void ReleaseAllPoints() noexcept;

    ZeArray<ZeEnvelopePoint*> m_points;
    /// Point objects out of the list, owned; the capacity is the reserve (0 without one).
    ZeArray<ZeEnvelopePoint*> m_sparePoints;
};
