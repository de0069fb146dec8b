// Blit kernel internals: blending one sampled pixel, rounding, the samplers on raw views, the axis fitting.
#pragma once

#include "drawing/kernels/ZeBlendOp.h"
#include "drawing/kernels/ZeBlendRows.h"
#include "drawing/kernels/ZeKernelSource.h"
#include "drawing/kernels/ZeKernelTarget.h"
#include "graphics/ZeBitmapRows.h"

#include <cmath>
#include <cstdint>
#include <emmintrin.h>
#include <limits>
#include <xmmintrin.h>

namespace ze::detail
{
/// Blends a source pixel (its B, G, R; its alpha As) into dst with a = ((As + 1) x Ac) >> 8.
template <BlendMode Mode> ZE_FORCEINLINE void BlitOne(uint32_t& dst, uint32_t src, uint32_t callAlpha) noexcept
{
    dst = ZeBlendOp<Mode>::Apply(dst, src, ZeBlitAlpha(src >> 24, callAlpha));
}

/// True when the target row starts inside the source row after its first pixel (addresses compared
/// as integers: the rows may belong to different images).
ZE_FORCEINLINE bool StartsInside(const uint32_t* out, const uint32_t* in, int32_t count) noexcept
{
    const auto o = reinterpret_cast<uintptr_t>(out);
    const auto i = reinterpret_cast<uintptr_t>(in);
    return o > i && o < i + static_cast<uintptr_t>(count > 0 ? count : 0) * sizeof(uint32_t);
}

/// Blends count source pixels into a row with BlitOne. Rows of the modes with vector row copies go
/// to blendBlitRow, unless the target row starts inside the source row after its first pixel: a
/// forward per-pixel loop then reads pixels it has already written, and only that loop gives its bytes.
template <BlendMode Mode>
ZE_FORCEINLINE void BlitRow(uint32_t* out, const uint32_t* in, int32_t count, uint32_t callAlpha) noexcept
{
    if constexpr (kBlendRowMode<Mode>)
        if (!StartsInside(out, in, count) && blendBlitRow(out, in, count, callAlpha, static_cast<int32_t>(Mode)))
            return;
    for (int32_t i = 0; i < count; ++i)
        BlitOne<Mode>(out[i], in[i], callAlpha);
}

/// Pixels a stretching kernel samples into before blending them a row piece at a time.
inline constexpr int32_t kSampleChunk = ZeBilinearStrip::kColumns;

/// ZeKeepSameChannels over count samples, each with the mask of its cell's mixed channels and the
/// cell's pixel outside them: out[i] = (samples[i] & mixed[i]) | kept[i], four samples a step (out may
/// be samples).
ZE_FORCEINLINE void KeepSameChannelsOfCells(uint32_t* out, const uint32_t* samples, const uint32_t* mixed,
                                            const uint32_t* kept, int32_t count) noexcept
{
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const auto at = [i](const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)); };
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_or_si128(_mm_and_si128(at(samples), at(mixed)), at(kept)));
    }
    for (; i < count; ++i)
        out[i] = (samples[i] & mixed[i]) | kept[i];
}

/// The OR of mixed[0 .. count - 1] into anyMixed, and the OR of every mixed[i] | kept[i] into anyAll
/// (the masks and kept pixels of a row of cells: whether any channel is mixed, and which channels are
/// not 0 anywhere), four words a step.
ZE_FORCEINLINE void OrOfWords(const uint32_t* mixed, const uint32_t* kept, int32_t count, uint32_t& anyMixed,
                              uint32_t& anyAll) noexcept
{
    __m128i m = _mm_setzero_si128(), k = _mm_setzero_si128();
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        m = _mm_or_si128(m, _mm_loadu_si128(reinterpret_cast<const __m128i*>(mixed + i)));
        k = _mm_or_si128(k, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kept + i)));
    }
    k = _mm_or_si128(k, m);
    m = _mm_or_si128(m, _mm_shuffle_epi32(m, 0x4E));
    m = _mm_or_si128(m, _mm_shuffle_epi32(m, 0xB1));
    k = _mm_or_si128(k, _mm_shuffle_epi32(k, 0x4E));
    k = _mm_or_si128(k, _mm_shuffle_epi32(k, 0xB1));
    uint32_t orMixed = static_cast<uint32_t>(_mm_cvtsi128_si32(m));
    uint32_t orAll = static_cast<uint32_t>(_mm_cvtsi128_si32(k));
    for (; i < count; ++i)
    {
        orMixed |= mixed[i];
        orAll |= mixed[i] | kept[i];
    }
    anyMixed = orMixed;
    anyAll = orAll;
}

/// True when the target's and the source's pixel areas overlap: a stretch then reads and writes one
/// image pixel by pixel, and sampling ahead into a buffer would change what it reads.
inline bool SharesPixels(const ZeKernelTarget& target, const ZeKernelSource& source) noexcept
{
    const auto t = reinterpret_cast<uintptr_t>(target.pixels);
    const auto s = reinterpret_cast<uintptr_t>(source.pixels);
    const uintptr_t tEnd = t + static_cast<uintptr_t>(target.stride) * static_cast<uintptr_t>(target.height) * 4u;
    const uintptr_t sEnd = s + static_cast<uintptr_t>(source.stride) * static_cast<uintptr_t>(source.height) * 4u;
    return t < sEnd && s < tEnd;
}

/// The nearest int, the even one at a tie (the processor's default rounding), for any float whose
/// result fits an int; not-a-number gives INT_MIN, which every caller clamps.
ZE_FORCEINLINE int32_t RoundHalfEven(float v) noexcept
{
    return _mm_cvtss_si32(_mm_set_ss(v));
}

/// trunc(v) (toward zero) widened to 64 bits and saturated, so that a far-off or infinite value
/// cannot overflow the conversion; not-a-number gives 0.
inline int64_t TruncSaturated(float v) noexcept
{
    if (!(v == v))
        return 0;
    if (v >= 9.0e18f)
        return std::numeric_limits<int64_t>::max() / 2;
    if (v <= -9.0e18f)
        return std::numeric_limits<int64_t>::min() / 2;
    return static_cast<int64_t>(v);
}

/// An int64 brought into int32 range.
inline int32_t SaturateInt(int64_t v) noexcept
{
    return v < std::numeric_limits<int32_t>::min()   ? std::numeric_limits<int32_t>::min()
           : v > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                     : static_cast<int32_t>(v);
}

/// p weighted 255 - w and q weighted w, per byte (alpha included): w = 0 and w = 255 are exact,
/// otherwise (q w + p (255 - w)) >> 8. Two bytes share one 32-bit multiply without carries.
ZE_FORCEINLINE uint32_t MixBytes(uint32_t p, uint32_t q, uint32_t w) noexcept
{
    if (w == 0)
        return p;
    if (w >= 255)
        return q;
    const uint32_t iw = 255 - w;
    const uint32_t rb = (((q & 0x00FF00FFu) * w + (p & 0x00FF00FFu) * iw) >> 8) & 0x00FF00FFu;
    const uint32_t ag = (((q >> 8) & 0x00FF00FFu) * w + ((p >> 8) & 0x00FF00FFu) * iw) & 0xFF00FF00u;
    return rb | ag;
}

/// A coordinate clamped into [0, last]; not-a-number gives 0. The samplers clamp so that no source
/// area outside the image is ever read and every weight stays within a byte.
ZE_FORCEINLINE float ClampPosition(float v, int32_t last) noexcept
{
    if (!(v >= 0.0f))
        return 0.0f;
    const float limit = static_cast<float>(last);
    return v > limit ? limit : v;
}

/// The cell start and 8-bit weight of a clamped position on an axis of size pixels (size >= 2):
/// cell = trunc(v), kept at size - 2 at most; weight = (v - cell) x 255 to the nearest int.
ZE_FORCEINLINE void LinearCell(float v, int32_t size, int32_t& cell, uint32_t& weight) noexcept
{
    int32_t c = static_cast<int32_t>(v);
    if (c >= size - 1)
        c = size - 2;
    cell = c;
    weight = static_cast<uint32_t>(RoundHalfEven((v - static_cast<float>(c)) * 255.0f));
}

/// The bilinear sample at (x, y) of a source at least 2 x 2: the 2 x 2 cell mixed along the rows,
/// then between them (ZeBitmap::SampleBilinear on a raw view, byte for byte).
ZE_FORCEINLINE uint32_t SampleBilinear(const ZeKernelSource& source, float x, float y) noexcept
{
    int32_t c, r;
    uint32_t wx, wy;
    LinearCell(ClampPosition(x, source.width - 1), source.width, c, wx);
    LinearCell(ClampPosition(y, source.height - 1), source.height, r, wy);
    const uint32_t* top = source.Row(r) + c;
    const uint32_t* bottom = top + source.stride;
    return MixBytes(MixBytes(top[0], top[1], wx), MixBytes(bottom[0], bottom[1], wx), wy);
}

/// The bilinear sample at (x, y) of a source at least 2 x 2 with the channels that are uniform in
/// its cell kept exact (ZeKeepUniformChannels).
ZE_FORCEINLINE uint32_t KeepUniformChannels(uint32_t sample, const ZeKernelSource& source, float x, float y) noexcept
{
    return ZeKeepUniformChannels(sample, source.pixels, source.stride, source.width, source.height, x, y);
}

/// A sample mixed from the two pixels p and q with the channels they share kept exact
/// (ZeKeepSameChannels).
ZE_FORCEINLINE uint32_t KeepSameChannels(uint32_t sample, uint32_t p, uint32_t q) noexcept
{
    return ZeKeepSameChannels(sample, p, p ^ q);
}

/// The bilinear sample of a source one pixel wide or high: no mix in a direction of one pixel.
inline uint32_t SampleBilinearNarrow(const ZeKernelSource& source, float x, float y) noexcept
{
    int32_t c = 0, r = 0;
    uint32_t wx = 0, wy = 0;
    if (source.width > 1)
        LinearCell(ClampPosition(x, source.width - 1), source.width, c, wx);
    if (source.height > 1)
        LinearCell(ClampPosition(y, source.height - 1), source.height, r, wy);
    const uint32_t* top = source.Row(r) + c;
    const uint32_t topMix = source.width > 1 ? MixBytes(top[0], top[1], wx) : top[0];
    if (source.height == 1)
        return topMix;
    const uint32_t* bottom = top + source.stride;
    return MixBytes(topMix, source.width > 1 ? MixBytes(bottom[0], bottom[1], wx) : bottom[0], wy);
}

/// The bilinear sample at whole row r (0 <= r < height) and column position x: with a row weight of
/// 0 (or 255 from the row above on the last row) this is the mix of two pixels of row r.
ZE_FORCEINLINE uint32_t SampleBilinearInRow(const ZeKernelSource& source, int32_t r, float x) noexcept
{
    int32_t c;
    uint32_t wx;
    LinearCell(ClampPosition(x, source.width - 1), source.width, c, wx);
    const uint32_t* p = source.Row(r) + c;
    return MixBytes(p[0], p[1], wx);
}

/// The bilinear sample at whole column c and row position y (the mix of two pixels of column c).
ZE_FORCEINLINE uint32_t SampleBilinearInColumn(const ZeKernelSource& source, int32_t c, float y) noexcept
{
    int32_t r;
    uint32_t wy;
    LinearCell(ClampPosition(y, source.height - 1), source.height, r, wy);
    const uint32_t* p = source.Row(r) + c;
    return MixBytes(p[0], p[source.stride], wy);
}

/// The Catmull-Rom cubic through p1 (t = 0) and p2 (t = 1), in single precision.
ZE_FORCEINLINE float CatmullRom(float p0, float p1, float p2, float p3, float t) noexcept
{
    const float t2 = t * t;
    const float t3 = t2 * t;
    return p1 + t * 0.5f * (p2 - p0) + t2 * (p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3) +
           t3 * (1.5f * (p1 - p2) + 0.5f * (p3 - p0));
}

ZE_FORCEINLINE float ClampTruncate(float value) noexcept
{
    if (value <= 0.0f)
        return 0.0f;
    if (value >= 255.0f)
        return 255.0f;
    return static_cast<float>(static_cast<int32_t>(value));
}

ZE_FORCEINLINE int32_t ClampIndex(int32_t v, int32_t last) noexcept
{
    return v < 0 ? 0 : v > last ? last : v;
}

/// The Catmull-Rom bicubic sample at (x, y) over the 4 x 4 neighbourhood, rows and columns clamped
/// into the source; each pass clamped to 0..255 and truncated (ZeBitmap::SampleBicubic on a raw view).
inline uint32_t SampleBicubic(const ZeKernelSource& source, float x, float y) noexcept
{
    const float fx = x == x ? (x < -2.0f ? -2.0f : x > source.width + 1.0f ? source.width + 1.0f : x) : 0.0f;
    const float fy = y == y ? (y < -2.0f ? -2.0f : y > source.height + 1.0f ? source.height + 1.0f : y) : 0.0f;
    const int32_t c = static_cast<int32_t>(fx);
    const int32_t r = static_cast<int32_t>(fy);
    float tx = fx - static_cast<float>(c);
    float ty = fy - static_cast<float>(r);
    tx = tx < 0.0f ? 0.0f : tx > 1.0f ? 1.0f : tx;
    ty = ty < 0.0f ? 0.0f : ty > 1.0f ? 1.0f : ty;

    int32_t columns[4];
    const uint32_t* rows[4];
    for (int32_t i = 0; i < 4; ++i)
    {
        columns[i] = ClampIndex(c - 1 + i, source.width - 1);
        rows[i] = source.Row(ClampIndex(r - 1 + i, source.height - 1));
    }
    float across[4][4]; // [row][channel]
    for (int32_t j = 0; j < 4; ++j)
    {
        const uint32_t p0 = rows[j][columns[0]], p1 = rows[j][columns[1]];
        const uint32_t p2 = rows[j][columns[2]], p3 = rows[j][columns[3]];
        for (int32_t k = 0; k < 4; ++k)
        {
            const int shift = 8 * k;
            across[j][k] = ClampTruncate(
                CatmullRom(static_cast<float>(Channel(p0, shift)), static_cast<float>(Channel(p1, shift)),
                           static_cast<float>(Channel(p2, shift)), static_cast<float>(Channel(p3, shift)), tx));
        }
    }
    uint32_t result = 0;
    for (int32_t k = 0; k < 4; ++k)
    {
        const float v = ClampTruncate(CatmullRom(across[0][k], across[1][k], across[2][k], across[3][k], ty));
        result |= static_cast<uint32_t>(v) << (8 * k);
    }
    return result;
}

/// One axis of a stretch after fitting: target pixels first..last sample at start + i x step.
struct FittedAxis
{
    int32_t first;
    int32_t last;
    float start;
    float step;
};

/// Fits one axis of a stretch: the step from the target span t1..t2 onto the source span s1..s2,
/// then, in this order, the cut at the clip start (the source start moves along), a source
/// starting before the image (the target start moves to where it reaches column 0), the cut at the
/// clip end and a source ending at or past the image's end (the target end moves to where it
/// reaches the last column). Beyond that a span that lies wholly before or after the image is
/// emptied. False when nothing is left to draw. Single precision throughout.
inline bool FitStretchAxis(int32_t t1, int32_t t2, float s1, float s2, int32_t c1, int32_t c2, int32_t size,
                           FittedAxis& axis) noexcept
{
    const float step = t2 == t1 ? 0.0f : (s2 - s1) / static_cast<float>(static_cast<int64_t>(t2) - t1);
    const float inverse = step == 0.0f ? 0.0f : 1.0f / step;
    int64_t first = t1;
    int64_t last = t2;
    if (first < c1)
    {
        s1 = s1 + step * static_cast<float>(c1 - first);
        first = c1;
    }
    if (s1 < 0.0f)
    {
        first += TruncSaturated(-s1 * inverse);
        s1 = 0.0f;
    }
    if (last > c2)
    {
        s2 = s2 - step * static_cast<float>(last - c2);
        last = c2;
    }
    if (s2 >= static_cast<float>(size))
        last = first + TruncSaturated((static_cast<float>(size - 1) - s1) * inverse);
    // A span wholly left of (or right of) the image would otherwise sample its first (last) column.
    if (s2 < 0.0f || s1 > static_cast<float>(size - 1))
        return false;
    if (last < first)
        return false;
    axis.first = SaturateInt(first);
    axis.last = SaturateInt(last);
    axis.start = s1;
    axis.step = step;
    return true;
}

/// atan2(y, x) to within 0.0015 radians (a cubic per octant), for quick decisions that keep a margin
/// well above that; (0, 0) gives 0.
inline double RoughAtan2(double y, double x) noexcept
{
    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    const double big = ax > ay ? ax : ay;
    if (!(big > 0.0))
        return 0.0;
    const double t = (ax > ay ? ay : ax) / big;
    double a = 0.7853981633974483 * t - t * (t - 1.0) * (0.2447 + 0.0663 * t);
    if (ay > ax)
        a = 1.5707963267948966 - a;
    if (x < 0.0)
        a = 3.141592653589793 - a;
    return y < 0.0 ? -a : a;
}

/// The arc scale of a direction (dx, dy) from a sector's centre: 0 straight down, growing clockwise
/// on screen, every direction in (0, 2 pi]; the centre itself counts as angle 0 (scale 3 pi / 2).
inline double ArcScale(double dx, double dy) noexcept
{
    const double theta = std::fabs(dx) >= 1e-10 || std::fabs(dy) >= 1e-10 ? std::atan2(dy, dx) : 0.0;
    return theta > 1.5707963267948966 ? theta - 1.5707963267948966 : theta + 4.71238898038469;
}

/// True when the arc scale of (dx, dy) lies in lo..hi, as ArcScale decides it. Directions well inside
/// or well outside the range (by RoughAtan2, with a margin many times its error) are decided without
/// the exact arc tangent; those near an end of the range, near the scale's wrap straight down, or at
/// the centre ask ArcScale.
inline bool InArc(double dx, double dy, double lo, double hi) noexcept
{
    constexpr double kMargin = 0.01;
    const double rough = RoughAtan2(dy, dx);
    if (std::fabs(rough - 1.5707963267948966) > kMargin && (std::fabs(dx) >= 1e-10 || std::fabs(dy) >= 1e-10))
    {
        const double phi = rough > 1.5707963267948966 ? rough - 1.5707963267948966 : rough + 4.71238898038469;
        if (phi < lo - kMargin || phi > hi + kMargin)
            return false;
        if (phi >= lo + kMargin && phi <= hi - kMargin)
            return true;
    }
    const double phi = ArcScale(dx, dy);
    return lo <= phi && phi <= hi;
}

/// The pixels of a sector's target rows as runs, decided as InArc decides each pixel. Along a row the
/// arc scale grows monotonically across the whole row above the centre and falls monotonically on
/// each side of the centre's column below it (on the centre's row it is constant on each side), so
/// each end of the range cuts a piece of row once. The cut's place is the end's direction met with
/// the row (dx = dy cot theta); pixels farther from it than a bound on the rounding of that place and
/// of ArcScale are decided by the side they lie on, the few within the bound ask ArcScale. The bound
/// holds for offsets from the centre up to 2^16 pixels (Covers); beyond that pixels ask InArc.
class ArcRowRuns
{
public:
    ArcRowRuns(double mx, double my, double lo, double hi) noexcept
        : mx_(mx)
        , my_(my)
        , lo_(lo)
        , hi_(hi)
        , centre_(-Floor(-mx))
    {
        // Each end's direction as an angle in (0, pi) whose cotangent places the cut: above the
        // centre, below it left of the centre's column, below it right of (or on) that column.
        constexpr double kHalfPi = 1.5707963267948966;
        constexpr double kThreeHalfPi = 4.71238898038469;
        const double shift[3] = {-kHalfPi, kHalfPi, -kThreeHalfPi};
        for (int32_t k = 0; k < 3; ++k)
        {
            loCot_[k] = Cot(lo + shift[k]);
            hiCot_[k] = Cot(hi + shift[k]);
        }
    }

    /// True when the pixels x1..x2 of the rows y1..y2 lie within the offsets the cuts are exact for.
    bool Covers(int32_t x1, int32_t x2, int32_t y1, int32_t y2) const noexcept
    {
        constexpr double kLimit = 65536.0;
        return std::fabs(x1 - mx_) <= kLimit && std::fabs(x2 - mx_) <= kLimit && std::fabs(y1 - my_) <= kLimit &&
               std::fabs(y2 - my_) <= kLimit;
    }

    /// The runs of the pixels first..last of row y inside the sector, left to right, as pairs of first
    /// and last pixel in runs; returns how many (0 to 2).
    ZE_FORCEINLINE int32_t Find(int32_t y, int32_t first, int32_t last, int32_t (&runs)[4]) const noexcept
    {
        int32_t count = 0;
        if (!(lo_ <= hi_))
            return 0; // not-a-number ends take no pixel
        auto add = [&](int32_t a, int32_t b)
        {
            if (a <= b)
            {
                runs[2 * count] = a;
                runs[2 * count + 1] = b;
                ++count;
            }
        };
        const double dy = y - my_;
        // The rounding of ArcScale and of a cut's direction, well under 1e-14 radians, moves a place on
        // the row by at most that times r^2 / |dy|; the bounds allow 1e-12 radians.
        const double slack = 1e-12 / std::fabs(dy);
        if (dy < 0.0)
        {
            add(Past(first, last, dy, slack, dy * loCot_[0], false, false),
                Past(first, last, dy, slack, dy * hiCot_[0], true, true) - 1);
            return count;
        }
        const int32_t split = centre_ < first                            ? first
                              : centre_ > static_cast<int64_t>(last) + 1 ? last + 1
                                                                         : static_cast<int32_t>(centre_);
        if (dy == 0.0)
        {
            // Every pixel left of the centre points the same way, and so does every other one.
            if (first < split && Inside(first - mx_, dy))
                add(first, split - 1);
            if (split <= last && Inside(split - mx_, dy))
                add(split, last);
            return count;
        }
        add(Past(first, split - 1, dy, slack, dy * hiCot_[1], true, false),
            Past(first, split - 1, dy, slack, dy * loCot_[1], false, true) - 1);
        add(Past(split, last, dy, slack, dy * hiCot_[2], true, false),
            Past(split, last, dy, slack, dy * loCot_[2], false, true) - 1);
        return count;
    }

private:
    double mx_, my_, lo_, hi_;
    int64_t centre_; // the first column at or right of the centre
    double loCot_[3], hiCot_[3];

    /// The largest integer not above v (|v| < 2^62), without a library call.
    static int64_t Floor(double v) noexcept
    {
        const auto t = static_cast<int64_t>(v);
        return static_cast<double>(t) > v ? t - 1 : t;
    }

    static double Cot(double t) noexcept
    {
        if (!(t > 0.0))
            return std::numeric_limits<double>::infinity();
        if (!(t < 3.141592653589793))
            return -std::numeric_limits<double>::infinity();
        return std::cos(t) / std::sin(t);
    }

    bool Inside(double dx, double dy) const noexcept
    {
        const double phi = ArcScale(dx, dy);
        return lo_ <= phi && phi <= hi_;
    }

    /// Whether the pixel at dx lies past an end's cut (on its right side): for the upper end (upper)
    /// its scale compares with hi, else with lo; negate when the right side is the outside.
    bool IsPast(double dx, double dy, bool upper, bool negate) const noexcept
    {
        const double phi = ArcScale(dx, dy);
        const bool in = upper ? phi <= hi_ : lo_ <= phi;
        return in != negate;
    }

    /// The first pixel of a..b past the cut at offset cut from the centre (b + 1 when none is): the
    /// pixels right of the cut by more than the bound (slack = 1e-12 / |dy|) are past it, those left
    /// of it by more are not, and those between ask ArcScale.
    ZE_FORCEINLINE int32_t Past(int32_t a, int32_t b, double dy, double slack, double cut, bool upper,
                                bool negate) const noexcept
    {
        if (a > b)
            return a;
        constexpr double kFar = 131072.0;
        if (!(std::fabs(cut) <= kFar))
            return cut < 0.0 ? a : b + 1;
        const double reach = std::fabs(cut) + 2.0;
        const double bound = slack * (reach * reach + dy * dy) + 1e-15 * std::fabs(cut) + 1e-9;
        const double at = mx_ + cut;
        const int64_t lastBefore = -Floor(bound - at) - 1; // ceil(at - bound) - 1
        const int64_t firstPast = Floor(at + bound) + 1;
        const int64_t stop = firstPast < static_cast<int64_t>(b) + 1 ? firstPast : static_cast<int64_t>(b) + 1;
        for (int64_t x = lastBefore + 1 > a ? lastBefore + 1 : a; x < stop; ++x)
            if (IsPast(static_cast<double>(x) - mx_, dy, upper, negate))
                return static_cast<int32_t>(x);
        return static_cast<int32_t>(stop > a ? stop : a);
    }
};

/// The finite, ordered source span a stretch needs: not-a-number and infinite corners draw nothing.
inline bool IsDrawableSpan(float s1, float s2) noexcept
{
    return std::isfinite(s1) && std::isfinite(s2) && s1 <= s2;
}

/// The rows (columns) first..last of a tiled source range lo..hi that lie inside an image of size
/// pixels; false when none does.
inline bool FitTiledRange(int32_t lo, int32_t hi, int32_t size, int32_t& first, int32_t& count) noexcept
{
    first = lo > 0 ? lo : 0;
    const int32_t last = hi < size - 1 ? hi : size - 1;
    if (last < first)
        return false;
    count = last - first + 1;
    return true;
}

/// (value mod divisor) in 0..divisor - 1 for any value (divisor > 0).
inline int32_t FloorMod(int64_t value, int32_t divisor) noexcept
{
    const int64_t r = value % divisor;
    return static_cast<int32_t>(r < 0 ? r + divisor : r);
}
} // namespace ze::detail
