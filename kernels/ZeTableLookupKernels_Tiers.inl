// Table lookups, once per kernel tier.
#include "kernels/ZeIntegerKernels.h"
#include "kernels/ZeKernelLanes.inl"
#include "kernels/ZeTableLookupKernels.h"

namespace ze::tier::ZE_TIER
{
namespace
{
constexpr float kTwoM32 = 1.0f / 4294967296.0f;
constexpr float kTwoM64 = kTwoM32 * kTwoM32;

/// The readable indices lo .. hi of a table; Get clamps any index into them.
template <class T> struct Clamped
{
    const T* table;
    int64_t lo;
    int64_t hi;

    ZE_LANE_INLINE T Get(int64_t k) const noexcept { return table[k < lo ? lo : k > hi ? hi : k]; }
    bool Empty() const noexcept { return hi < lo; }
};

struct Position
{
    int32_t index;
    float fraction;
};

/// trunc toward zero and the signed remainder; NaN reads at 0 and positions beyond the int32 range
/// at the nearest int32 index, both with fraction 0.
ZE_LANE_INLINE Position FromFloat(float p) noexcept
{
    if (!(p == p))
        return {0, 0.0f};
    if (p >= 2147483648.0f)
        return {INT32_MAX, 0.0f};
    if (p < -2147483648.0f)
        return {INT32_MIN, 0.0f};
    const int32_t n = static_cast<int32_t>(p);
    return {n, p - static_cast<float>(n)};
}

ZE_LANE_INLINE int32_t HighIndex(int64_t p) noexcept
{
    return static_cast<int32_t>(p >> 32);
}
ZE_LANE_INLINE uint32_t LowBits(int64_t p) noexcept
{
    return static_cast<uint32_t>(static_cast<uint64_t>(p));
}

/// Catmull-Rom at f with f² given, in the grouping every lookup of this family uses.
ZE_LANE_INLINE float CatmullRom(float y0, float y1, float y2, float y3, float f, float f2) noexcept
{
    const float h = 0.5f * y3;
    const float a = (2.0f * y2 + y0) - Fma(2.5f, y1, h);
    const float inner = Fma(0.5f, Fma(3.0f, y1 - y2, -y0), h);
    const float b = Fma(f2, inner, 0.5f * (y2 - y0));
    return Fma(f2, a, b * f) + y1;
}

/// Runs body(i) for every position, or stores zeros when the table is empty.
template <class O, class Body> ZE_LANE_INLINE void Positions(O* out, int32_t count, bool empty, Body body) noexcept
{
    if (empty)
    {
        for (int32_t i = 0; i < count; ++i)
            out[i] = O{};
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        out[i] = body(i);
}

/// Elements covered by whole blocks of 8 and one of 4: the fused path of the fixed-point linear loop.
ZE_LANE_INLINE int32_t BlockedCount(int32_t count) noexcept
{
    return count / 8 * 8 + (count % 8 >= 4 ? 4 : 0);
}

template <class T> ZE_LANE_INLINE Clamped<T> Table(const T* table, int32_t tableLength) noexcept
{
    return {table, 0, static_cast<int64_t>(tableLength) - 1};
}

/// Fixed-point linear reading of elements n + offset and n + offset + 1 (offset -1 for the ramp).
void LinearFixed(float* out, int32_t count, Clamped<float> t, const int64_t* positions, int32_t offset) noexcept
{
    const int32_t blocked = BlockedCount(count);
    Positions(out, count, t.Empty(),
              [&](int32_t i)
              {
                  const int64_t n = static_cast<int64_t>(HighIndex(positions[i])) + offset;
                  const float u = static_cast<float>(LowBits(positions[i]));
                  const float y0 = t.Get(n);
                  const float d = t.Get(n + 1) - y0;
                  return i < blocked ? Fma(d, u * kTwoM32, y0) : Fma(d * u, kTwoM32, y0);
              });
}

template <class T>
void CubicFixed(float* out, int32_t count, Clamped<T> t, const int64_t* positions, float scale, bool scaled) noexcept
{
    Positions(out, count, t.Empty(),
              [&](int32_t i)
              {
                  const int64_t n = HighIndex(positions[i]);
                  const float u = static_cast<float>(LowBits(positions[i]));
                  const float y = CatmullRom(static_cast<float>(t.Get(n - 1)), static_cast<float>(t.Get(n)),
                                             static_cast<float>(t.Get(n + 1)), static_cast<float>(t.Get(n + 2)),
                                             u * kTwoM32, (u * u) * kTwoM64);
                  return scaled ? y * scale : y;
              });
}

template <class T>
void CubicFloat(float* out, int32_t count, Clamped<T> t, const float* positions, float scale, bool scaled) noexcept
{
    Positions(out, count, t.Empty(),
              [&](int32_t i)
              {
                  const Position p = FromFloat(positions[i]);
                  const int64_t n = p.index;
                  const float y = CatmullRom(static_cast<float>(t.Get(n - 1)), static_cast<float>(t.Get(n)),
                                             static_cast<float>(t.Get(n + 1)), static_cast<float>(t.Get(n + 2)),
                                             p.fraction, p.fraction * p.fraction);
                  return scaled ? y * scale : y;
              });
}

/// The 32.32 form of x: trunc(x·2^32), NaN as 0, beyond the int64 range the nearest limit.
ZE_LANE_INLINE int64_t ToFixed(double x) noexcept
{
    const double v = x * 4294967296.0;
    if (!(v == v))
        return 0;
    if (v >= 9223372036854775808.0)
        return INT64_MAX;
    if (v < -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<int64_t>(v);
}

template <class Lookup>
void Ramp(float* out, int32_t count, int32_t tableLength, double start, double step, Lookup lookup) noexcept
{
    constexpr int32_t kBlock = 1024;
    int64_t scratch[kBlock];
    int64_t v = ToFixed(start);
    const int64_t s = ToFixed(step);
    const int64_t limit = static_cast<int64_t>(tableLength) * 4294967296LL;
    // Block by block through the stack, so no count allocates; the positions and the stop are those
    // of one fill over the whole count: the integer ramp fill writes start, start + step, ... and
    // counts them until the ramp passes the limit (the position past it is written, not counted).
    int32_t done = 0;
    while (done < count)
    {
        const int32_t n = count - done < kBlock ? count - done : kBlock;
        int32_t counted = 0;
        v = fillRampUntilInt64(scratch, n, v, s, limit, &counted);
        lookup(out + done, counted, scratch);
        done += counted;
        if (counted < n)
            break;
    }
    for (int32_t i = done; i < count; ++i)
        out[i] = 0.0f;
}

/// The fraction of a lookupPositions loop: the low 31 bits converted, 2^31 added for the top bit.
ZE_LANE_INLINE float PositionFraction(int64_t p) noexcept
{
    const uint32_t u = LowBits(p);
    float t = static_cast<float>(static_cast<int32_t>(u & 0x7FFFFFFFu));
    if (u & 0x80000000u)
        t = t + 2147483648.0f;
    return t * kTwoM32;
}

/// Runs body(i, index) over the positions of a lookupPositions loop, in blocks of 8, then 4, then
/// single positions; under the contiguous promise a block whose last index is its first plus 7
/// (or 3) reads the run from its first index.
template <class O, class Body>
ZE_LANE_INLINE void PositionBlocks(O* out, const int64_t* positions, int32_t count, bool contiguous, bool empty,
                                   Body body) noexcept
{
    if (empty)
    {
        for (int32_t i = 0; i < count; ++i)
            out[i] = O{};
        return;
    }
    int32_t i = 0;
    for (int32_t lanes : {8, 4})
    {
        for (; i + lanes <= count; i += lanes)
        {
            const int32_t first = HighIndex(positions[i]);
            const bool run =
                contiguous && static_cast<int64_t>(HighIndex(positions[i + lanes - 1])) == int64_t{first} + lanes - 1;
            for (int32_t k = 0; k < lanes; ++k)
                out[i + k] = body(i + k, run ? int64_t{first} + k : int64_t{HighIndex(positions[i + k])});
        }
    }
    for (; i < count; ++i)
        out[i] = body(i, int64_t{HighIndex(positions[i])});
}

ZE_LANE_INLINE float PositionsCubic(float y0, float y1, float y2, float y3, float t) noexcept
{
    const float a = (y2 - y0) * 0.5f;
    const float b = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
    const float c = (y3 - y0) * 0.5f + 1.5f * (y1 - y2);
    return ((c * t + b) * t + a) * t + y1;
}

template <class T, class Source> ZE_LANE_INLINE Clamped<T> SourceTable(const Source* source) noexcept
{
    return {static_cast<const T*>(source->table), source->firstIndex, source->lastIndex};
}
} // namespace

void lookupNearestInt32(int32_t* out, int32_t count, const int32_t* table, int32_t tableLength, const float* positions,
                        bool) noexcept
{
    const Clamped<int32_t> t = Table(table, tableLength);
    // out may be positions itself: each position is read before its output is stored.
    Positions(out, count, t.Empty(), [&](int32_t i) { return t.Get(FromFloat(positions[i]).index); });
}
void lookupNearestInt32Fixed(int32_t* out, int32_t count, const int32_t* table, int32_t tableLength,
                             const int64_t* positions, bool) noexcept
{
    const Clamped<int32_t> t = Table(table, tableLength);
    Positions(out, count, t.Empty(), [&](int32_t i) { return t.Get(HighIndex(positions[i])); });
}
void lookupNearestInt16Scaled(float* out, int32_t count, const int16_t* table, int32_t tableLength,
                              const float* positions, float scale, bool) noexcept
{
    const Clamped<int16_t> t = Table(table, tableLength);
    Positions(out, count, t.Empty(),
              [&](int32_t i) { return static_cast<float>(t.Get(FromFloat(positions[i]).index)) * scale; });
}
void lookupNearestInt16ScaledFixed(float* out, int32_t count, const int16_t* table, int32_t tableLength,
                                   const int64_t* positions, float scale, bool) noexcept
{
    const Clamped<int16_t> t = Table(table, tableLength);
    Positions(out, count, t.Empty(),
              [&](int32_t i) { return static_cast<float>(t.Get(HighIndex(positions[i]))) * scale; });
}
void lookupLinearFloat(float* out, int32_t count, const float* table, int32_t tableLength, const float* positions,
                       bool) noexcept
{
    const Clamped<float> t = Table(table, tableLength);
    Positions(out, count, t.Empty(),
              [&](int32_t i)
              {
                  const Position p = FromFloat(positions[i]);
                  const float y0 = t.Get(p.index);
                  return Fma(p.fraction, t.Get(int64_t{p.index} + 1) - y0, y0);
              });
}
void lookupLinearFloatFixed(float* out, int32_t count, const float* table, int32_t tableLength,
                            const int64_t* positions, bool) noexcept
{
    LinearFixed(out, count, Table(table, tableLength), positions, 0);
}
void lookupLinearInt16Scaled(float* out, int32_t count, const int16_t* table, int32_t tableLength,
                             const float* positions, float scale, bool) noexcept
{
    const Clamped<int16_t> t = Table(table, tableLength);
    Positions(out, count, t.Empty(),
              [&](int32_t i)
              {
                  const Position p = FromFloat(positions[i]);
                  const float z0 = t.Get(p.index);
                  const float z1 = t.Get(int64_t{p.index} + 1);
                  return Fma(p.fraction, z1 - z0, z0) * scale;
              });
}
void lookupLinearInt16ScaledFixed(float* out, int32_t count, const int16_t* table, int32_t tableLength,
                                  const int64_t* positions, float scale, bool) noexcept
{
    const Clamped<int16_t> t = Table(table, tableLength);
    Positions(out, count, t.Empty(),
              [&](int32_t i)
              {
                  const int64_t n = HighIndex(positions[i]);
                  const float u = static_cast<float>(LowBits(positions[i]));
                  const float z0 = t.Get(n);
                  const float z1 = t.Get(n + 1);
                  return Fma((z1 - z0) * u, kTwoM32, z0) * scale;
              });
}
void lookupCubicFloat(float* out, int32_t count, const float* table, int32_t tableLength, const float* positions,
                      bool) noexcept
{
    CubicFloat(out, count, Table(table, tableLength), positions, 1.0f, false);
}
void lookupCubicFloatFixed(float* out, int32_t count, const float* table, int32_t tableLength, const int64_t* positions,
                           bool) noexcept
{
    CubicFixed(out, count, Table(table, tableLength), positions, 1.0f, false);
}
void lookupCubicInt16Scaled(float* out, int32_t count, const int16_t* table, int32_t tableLength,
                            const float* positions, float scale, bool) noexcept
{
    CubicFloat(out, count, Table(table, tableLength), positions, scale, true);
}
void lookupCubicInt16ScaledFixed(float* out, int32_t count, const int16_t* table, int32_t tableLength,
                                 const int64_t* positions, float scale, bool) noexcept
{
    CubicFixed(out, count, Table(table, tableLength), positions, scale, true);
}

void lookupLinearFloatRamp(float* out, int32_t count, const float* table, int32_t tableLength, double start,
                           double step) noexcept
{
    const Clamped<float> t = Table(table, tableLength);
    Ramp(out, count, tableLength, start, step,
         [&](float* o, int32_t n, const int64_t* positions) { LinearFixed(o, n, t, positions, -1); });
}
void lookupCubicFloatRamp(float* out, int32_t count, const float* table, int32_t tableLength, double start,
                          double step) noexcept
{
    const Clamped<float> t = Table(table, tableLength);
    Ramp(out, count, tableLength, start, step,
         [&](float* o, int32_t n, const int64_t* positions) { CubicFixed(o, n, t, positions, 1.0f, false); });
}

void lookupPositionsNearestInt32(const PositionLookupSource* source, int32_t* out, const int64_t* positions,
                                 int32_t count) noexcept
{
    const Clamped<int32_t> t = SourceTable<int32_t>(source);
    PositionBlocks(out, positions, count, source->contiguous, t.Empty(), [&](int32_t, int64_t n) { return t.Get(n); });
}
void lookupPositionsNearestInt16(const PositionLookupSourceInt16* source, float* out, const int64_t* positions,
                                 int32_t count) noexcept
{
    const Clamped<int16_t> t = SourceTable<int16_t>(source);
    const float scale = source->scale;
    PositionBlocks(out, positions, count, false, t.Empty(),
                   [&](int32_t, int64_t n) { return static_cast<float>(t.Get(n)) * scale; });
}
void lookupPositionsLinear(const PositionLookupSource* source, float* out, const int64_t* positions,
                           int32_t count) noexcept
{
    const Clamped<float> t = SourceTable<float>(source);
    PositionBlocks(out, positions, count, source->contiguous, t.Empty(),
                   [&](int32_t i, int64_t n)
                   {
                       const float y0 = t.Get(n);
                       return y0 + (t.Get(n + 1) - y0) * PositionFraction(positions[i]);
                   });
}
void lookupPositionsLinearInt16(const PositionLookupSourceInt16* source, float* out, const int64_t* positions,
                                int32_t count) noexcept
{
    const Clamped<int16_t> t = SourceTable<int16_t>(source);
    const float scale = source->scale;
    PositionBlocks(out, positions, count, false, t.Empty(),
                   [&](int32_t i, int64_t n)
                   {
                       const float y0 = t.Get(n);
                       return (y0 + (static_cast<float>(t.Get(n + 1)) - y0) * PositionFraction(positions[i])) * scale;
                   });
}
void lookupPositionsCubic(const PositionLookupSource* source, float* out, const int64_t* positions,
                          int32_t count) noexcept
{
    const Clamped<float> t = SourceTable<float>(source);
    PositionBlocks(
        out, positions, count, source->contiguous, t.Empty(),
        [&](int32_t i, int64_t n)
        { return PositionsCubic(t.Get(n), t.Get(n + 1), t.Get(n + 2), t.Get(n + 3), PositionFraction(positions[i])); });
}
void lookupPositionsCubicInt16(const PositionLookupSourceInt16* source, float* out, const int64_t* positions,
                               int32_t count) noexcept
{
    const Clamped<int16_t> t = SourceTable<int16_t>(source);
    const float scale = source->scale;
    PositionBlocks(out, positions, count, false, t.Empty(),
                   [&](int32_t i, int64_t n) {
                       return PositionsCubic(t.Get(n), t.Get(n + 1), t.Get(n + 2), t.Get(n + 3),
                                             PositionFraction(positions[i])) *
                              scale;
                   });
}
void interpolateCubicAtSteps(float* out, int32_t count, const float* table, int32_t lastIndex, double start,
                             double step) noexcept
{
    // No clamp: the caller's table holds every element the positions reach.
    const Clamped<float> t{table - 1, INT64_MIN, INT64_MAX};
    Ramp(out, count, lastIndex, start, step,
         [&](float* o, int32_t n, const int64_t* positions)
         {
             PositionBlocks(o, positions, n, true, false,
                            [&](int32_t i, int64_t k) {
                                return PositionsCubic(t.Get(k), t.Get(k + 1), t.Get(k + 2), t.Get(k + 3),
                                                      PositionFraction(positions[i]));
                            });
         });
}
} // namespace ze::tier::ZE_TIER
