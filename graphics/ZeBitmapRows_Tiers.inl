// Bilinear sampling of a row and the Overlay rule over a row, once per kernel tier.
#include "graphics/ZeBitmapRows.h"
#include "graphics/ZePixelLanes.inl"

namespace ze::tier::ZE_TIER
{
namespace
{
/// A position clamped into [0, last] (not-a-number gives 0), its cell start (at most size - 2) and
/// the 8-bit weight of its fraction, rounded to even as the processor rounds by default.
ZE_PIXEL_INLINE void Cell(float v, int32_t size, int32_t& start, uint32_t& weight) noexcept
{
    const float last = static_cast<float>(size - 1);
    if (!(v >= 0.0f))
        v = 0.0f;
    else if (v > last)
        v = last;
    int32_t c = static_cast<int32_t>(v);
    if (c >= size - 1)
        c = size - 2;
    start = c;
    weight = static_cast<uint32_t>(_mm_cvtss_si32(_mm_set_ss((v - static_cast<float>(c)) * 255.0f)));
}

ZE_PIXEL_INLINE uint32_t MixOne(uint32_t p, uint32_t q, uint32_t w) noexcept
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

ZE_PIXEL_INLINE uint32_t OverlayOne(uint32_t target, uint32_t source, uint32_t a) noexcept
{
    const uint32_t targetAlpha = target >> 24;
    if (targetAlpha == 0)
        return (source & 0x00FFFFFFu) | a << 24;
    const uint32_t alpha = targetAlpha + a < 255 ? targetAlpha + a : 255;
    uint32_t colour;
    if (a == 255)
        colour = source & 0x00FFFFFFu;
    else if (a == 0)
        colour = target & 0x00FFFFFFu;
    else
    {
        const uint32_t ia = 255 - a;
        const uint32_t rb = (((source & 0x00FF00FFu) * a + (target & 0x00FF00FFu) * ia) >> 8) & 0x00FF00FFu;
        const uint32_t g = (((source & 0x0000FF00u) * a + (target & 0x0000FF00u) * ia) >> 8) & 0x0000FF00u;
        colour = rb | g;
    }
    return colour | alpha << 24;
}
#if defined(__AVX2__)
/// p = row[c] and q = row[c + 1] for the eight cells c: one 8-byte load per cell, then the pairs
/// sorted into two vectors (cheaper than gathers on every processor that runs this tier).
ZE_PIXEL_INLINE void LoadPairsAt(const uint32_t* row, const int32_t* cell, Pixels8& p, Pixels8& q) noexcept
{
    auto pair = [row](int32_t k) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + k)); };
    // a = (p0 q0 p1 q1 | p4 q4 p5 q5), b = (p2 q2 p3 q3 | p6 q6 p7 q7).
    const __m256i a = _mm256_set_m128i(_mm_unpacklo_epi64(pair(cell[4]), pair(cell[5])),
                                       _mm_unpacklo_epi64(pair(cell[0]), pair(cell[1])));
    const __m256i b = _mm256_set_m128i(_mm_unpacklo_epi64(pair(cell[6]), pair(cell[7])),
                                       _mm_unpacklo_epi64(pair(cell[2]), pair(cell[3])));
    const __m256i as = _mm256_shuffle_epi32(a, 0xD8); // (p0 p1 q0 q1 | p4 p5 q4 q5)
    const __m256i bs = _mm256_shuffle_epi32(b, 0xD8); // (p2 p3 q2 q3 | p6 p7 q6 q7)
    p = _mm256_unpacklo_epi64(as, bs);
    q = _mm256_unpackhi_epi64(as, bs);
}

ZE_PIXEL_INLINE void LoadPairs(const uint32_t* row, __m256i c, Pixels8& p, Pixels8& q) noexcept
{
    alignas(32) int32_t cell[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(cell), c);
    LoadPairsAt(row, cell, p, q);
}

/// The cells c (at most width - 2) and 8-bit weights w of the eight positions x0 + float(index) x dx,
/// clamped into [0, width - 1], as Cell finds them.
ZE_PIXEL_INLINE void CellLanes(__m256i index, __m256 start, __m256 step, __m256 last, __m256i lastCell, __m256i& c,
                               __m256i& w) noexcept
{
    // The same float steps as the scalar form: a product, then a sum (no fused multiply-add).
    __m256 v = _mm256_add_ps(start, _mm256_mul_ps(_mm256_cvtepi32_ps(index), step));
    v = _mm256_and_ps(v, _mm256_cmp_ps(v, _mm256_setzero_ps(), _CMP_GE_OQ));
    v = _mm256_min_ps(v, last);
    c = _mm256_min_epi32(_mm256_cvttps_epi32(v), lastCell);
    w = _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_sub_ps(v, _mm256_cvtepi32_ps(c)), _mm256_set1_ps(255.0f)));
}
#endif
} // namespace

void bilinearRow(uint32_t* out, int32_t count, const uint32_t* pixels, intptr_t stride, int32_t width, int32_t height,
                 float x0, float dx, int32_t index0, float y) noexcept
{
    int32_t r;
    uint32_t wy;
    Cell(y, height, r, wy);
    const uint32_t* top = pixels + static_cast<intptr_t>(r) * stride;
    const uint32_t* bottom = top + stride;
    int32_t i = 0;
#if defined(__AVX2__)
    const __m256 start = _mm256_set1_ps(x0);
    const __m256 step = _mm256_set1_ps(dx);
    const __m256 last = _mm256_set1_ps(static_cast<float>(width - 1));
    const __m256i lastCell = _mm256_set1_epi32(width - 2);
    const __m256i rowWeight = _mm256_set1_epi32(static_cast<int32_t>(wy));
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (; i + kPixelLanes <= count; i += kPixelLanes)
    {
        __m256i c, w;
        CellLanes(_mm256_add_epi32(_mm256_set1_epi32(index0 + i), lanes), start, step, last, lastCell, c, w);
        Pixels8 p, q;
        LoadPairs(top, c, p, q);
        const __m256i upper = MixBytes(p, q, w);
        LoadPairs(bottom, c, p, q);
        const __m256i lower = MixBytes(p, q, w);
        StorePixels(out + i, MixBytes(upper, lower, rowWeight));
    }
#endif
    for (; i < count; ++i)
    {
        int32_t c;
        uint32_t wx;
        Cell(x0 + static_cast<float>(index0 + i) * dx, width, c, wx);
        out[i] = MixOne(MixOne(top[c], top[c + 1], wx), MixOne(bottom[c], bottom[c + 1], wx), wy);
    }
}

void bilinearColumns(int32_t* cells, uint32_t* weights, int32_t count, int32_t width, float x0, float dx,
                     int32_t index0) noexcept
{
    int32_t i = 0;
#if defined(__AVX2__)
    const __m256 start = _mm256_set1_ps(x0);
    const __m256 step = _mm256_set1_ps(dx);
    const __m256 last = _mm256_set1_ps(static_cast<float>(width - 1));
    const __m256i lastCell = _mm256_set1_epi32(width - 2);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (; i + kPixelLanes <= count; i += kPixelLanes)
    {
        __m256i c, w;
        CellLanes(_mm256_add_epi32(_mm256_set1_epi32(index0 + i), lanes), start, step, last, lastCell, c, w);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(cells + i), c);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(weights + i), w);
    }
#endif
    for (; i < count; ++i)
    {
        int32_t c;
        uint32_t wx;
        Cell(x0 + static_cast<float>(index0 + i) * dx, width, c, wx);
        cells[i] = c;
        weights[i] = wx;
    }
}

void bilinearSpanAt(uint32_t* out, int32_t count, const uint32_t* row, const int32_t* cells,
                    const uint32_t* weights) noexcept
{
    int32_t i = 0;
#if defined(__AVX2__)
    for (; i + kPixelLanes <= count; i += kPixelLanes)
    {
        // Enlarging, eight neighbouring columns often share one cell: its pair is loaded once.
        const int32_t c = cells[i];
        const __m256i same = _mm256_cmpeq_epi32(LoadPixels(reinterpret_cast<const uint32_t*>(cells + i)),
                                                Splat(static_cast<uint32_t>(c)));
        Pixels8 p, q;
        if (_mm256_movemask_epi8(same) == -1)
        {
            p = Splat(row[c]);
            q = Splat(row[c + 1]);
        }
        else
            LoadPairsAt(row, cells + i, p, q);
        StorePixels(out + i, MixBytes(p, q, LoadPixels(weights + i)));
    }
#endif
    for (; i < count; ++i)
        out[i] = MixOne(row[cells[i]], row[cells[i] + 1], weights[i]);
}

void cellMasksAt(uint32_t* mixed, uint32_t* kept, int32_t count, const uint32_t* top, intptr_t stride,
                 [[maybe_unused]] int32_t width, const int32_t* cells) noexcept
{
    int32_t i = 0;
#if defined(__AVX2__)
    const uint32_t* const bottom = top + stride;
    for (; i + kPixelLanes <= count; i += kPixelLanes)
    {
        const __m256i at = LoadPixels(reinterpret_cast<const uint32_t*>(cells + i));
        const int32_t c = cells[i] < cells[i + 7] ? cells[i] : cells[i + 7];
        const __m256i lane = _mm256_sub_epi32(at, _mm256_set1_epi32(c));
        __m256i p, mask;
        const __m256i seven = _mm256_set1_epi32(7);
        if (c + kPixelLanes < width &&
            _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_min_epu32(lane, seven), lane)) == -1)
        {
            // The eight columns lie in the eight cells from c on (an enlargement, or a reduction of less
            // than one pixel a column): the masks of those cells from four plain loads, then moved to
            // their columns.
            p = LoadPixels(top + c);
            const __m256i differs = _mm256_or_si256(_mm256_or_si256(_mm256_xor_si256(p, LoadPixels(top + c + 1)),
                                                                    _mm256_xor_si256(p, LoadPixels(bottom + c))),
                                                    _mm256_xor_si256(p, LoadPixels(bottom + c + 1)));
            mask = _mm256_xor_si256(_mm256_cmpeq_epi8(differs, _mm256_setzero_si256()), _mm256_set1_epi32(-1));
            p = _mm256_permutevar8x32_epi32(p, lane);
            mask = _mm256_permutevar8x32_epi32(mask, lane);
        }
        else
        {
            Pixels8 q, r, s;
            LoadPairsAt(top, cells + i, p, q);
            LoadPairsAt(bottom, cells + i, r, s);
            const __m256i differs = _mm256_or_si256(_mm256_or_si256(_mm256_xor_si256(p, q), _mm256_xor_si256(p, r)),
                                                    _mm256_xor_si256(p, s));
            // 255 in each byte that differs anywhere in the cell (ZeMixedChannels).
            mask = _mm256_xor_si256(_mm256_cmpeq_epi8(differs, _mm256_setzero_si256()), _mm256_set1_epi32(-1));
        }
        StorePixels(mixed + i, mask);
        StorePixels(kept + i, _mm256_andnot_si256(mask, p));
    }
#endif
    for (; i < count; ++i)
    {
        const uint32_t* const cell = top + cells[i];
        const uint32_t p = cell[0];
        const uint32_t differs = (p ^ cell[1]) | (p ^ cell[stride]) | (p ^ cell[stride + 1]);
        // The top bit of each byte that differs, spread over the byte (ZeMixedChannels).
        const uint32_t nonzero = (((differs & 0x7F7F7F7Fu) + 0x7F7F7F7Fu) | differs) & 0x80808080u;
        const uint32_t m = (nonzero >> 7) * 255u;
        mixed[i] = m;
        kept[i] = p & ~m;
    }
}

void bilinearPoints(uint32_t* out, int32_t count, const float* xs, const float* ys, const uint32_t* pixels,
                    intptr_t stride, int32_t width, int32_t height) noexcept
{
    int32_t i = 0;
#if defined(__AVX2__)
    const __m256 lastX = _mm256_set1_ps(static_cast<float>(width - 1));
    const __m256 lastY = _mm256_set1_ps(static_cast<float>(height - 1));
    const __m256i lastColumn = _mm256_set1_epi32(width - 2);
    const __m256i lastRow = _mm256_set1_epi32(height - 2);
    const __m256i rowStep = _mm256_set1_epi32(static_cast<int32_t>(stride));
    const __m256 scale = _mm256_set1_ps(255.0f);
    for (; i + kPixelLanes <= count; i += kPixelLanes)
    {
        __m256 x = _mm256_loadu_ps(xs + i);
        __m256 y = _mm256_loadu_ps(ys + i);
        x = _mm256_min_ps(_mm256_and_ps(x, _mm256_cmp_ps(x, _mm256_setzero_ps(), _CMP_GE_OQ)), lastX);
        y = _mm256_min_ps(_mm256_and_ps(y, _mm256_cmp_ps(y, _mm256_setzero_ps(), _CMP_GE_OQ)), lastY);
        const __m256i c = _mm256_min_epi32(_mm256_cvttps_epi32(x), lastColumn);
        const __m256i r = _mm256_min_epi32(_mm256_cvttps_epi32(y), lastRow);
        const __m256i wx = _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_sub_ps(x, _mm256_cvtepi32_ps(c)), scale));
        const __m256i wy = _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_sub_ps(y, _mm256_cvtepi32_ps(r)), scale));
        const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(r, rowStep), c);
        Pixels8 p, q;
        LoadPairs(pixels, at, p, q);
        const Pixels8 upper = MixBytes(p, q, wx);
        LoadPairs(pixels + stride, at, p, q);
        StorePixels(out + i, MixBytes(upper, MixBytes(p, q, wx), wy));
    }
#endif
    for (; i < count; ++i)
    {
        int32_t c, r;
        uint32_t wx, wy;
        Cell(xs[i], width, c, wx);
        Cell(ys[i], height, r, wy);
        const uint32_t* top = pixels + static_cast<intptr_t>(r) * stride + c;
        out[i] = MixOne(MixOne(top[0], top[1], wx), MixOne(top[stride], top[stride + 1], wx), wy);
    }
}

namespace
{
ZE_PIXEL_INLINE int32_t ClampIndex(int32_t v, int32_t last) noexcept
{
    return v < 0 ? 0 : v > last ? last : v;
}

/// The cubic's position on one axis as SampleBicubic finds it: the coordinate limited to
/// [-2, size + 1] (not-a-number gives 0), its integer part and its fraction limited to [0, 1].
ZE_PIXEL_INLINE void CubicCell(float v, int32_t size, int32_t& cell, float& t) noexcept
{
    const float f = v == v ? (v < -2.0f                             ? -2.0f
                              : v > static_cast<float>(size) + 1.0f ? static_cast<float>(size) + 1.0f
                                                                    : v)
                           : 0.0f;
    cell = static_cast<int32_t>(f);
    const float fraction = f - static_cast<float>(cell);
    t = fraction < 0.0f ? 0.0f : fraction > 1.0f ? 1.0f : fraction;
}

/// The Catmull-Rom cubic through p1 (t = 0) and p2 (t = 1) on four lanes, each step as the scalar
/// form takes it (no fused multiply-add).
template <class V, class Ops> ZE_PIXEL_INLINE V CatmullRomLanes(V p0, V p1, V p2, V p3, V t, Ops o) noexcept
{
    const V t2 = o.mul(t, t);
    const V t3 = o.mul(t2, t);
    const V a = o.add(p1, o.mul(o.mul(t, o.set(0.5f)), o.sub(p2, p0)));
    const V b = o.sub(o.add(o.sub(p0, o.mul(o.set(2.5f), p1)), o.mul(o.set(2.0f), p2)), o.mul(o.set(0.5f), p3));
    const V c = o.add(o.mul(o.set(1.5f), o.sub(p1, p2)), o.mul(o.set(0.5f), o.sub(p3, p0)));
    return o.add(o.add(a, o.mul(t2, b)), o.mul(t3, c));
}

struct ScalarOps
{
    static float mul(float a, float b) { return a * b; }
    static float add(float a, float b) { return a + b; }
    static float sub(float a, float b) { return a - b; }
    static float set(float a) { return a; }
};

ZE_PIXEL_INLINE float ClampTruncate(float value) noexcept
{
    if (value <= 0.0f)
        return 0.0f;
    if (value >= 255.0f)
        return 255.0f;
    return static_cast<float>(static_cast<int32_t>(value));
}

uint32_t BicubicOne(const uint32_t* pixels, intptr_t stride, int32_t width, int32_t height, float x, float y) noexcept
{
    int32_t c, r;
    float tx, ty;
    CubicCell(x, width, c, tx);
    CubicCell(y, height, r, ty);
    float across[4][4];
    for (int32_t j = 0; j < 4; ++j)
    {
        const uint32_t* row = pixels + static_cast<intptr_t>(ClampIndex(r - 1 + j, height - 1)) * stride;
        uint32_t p[4];
        for (int32_t i = 0; i < 4; ++i)
            p[i] = row[ClampIndex(c - 1 + i, width - 1)];
        for (int32_t k = 0; k < 4; ++k)
        {
            const int shift = 8 * k;
            across[j][k] = ClampTruncate(CatmullRomLanes(
                static_cast<float>((p[0] >> shift) & 255), static_cast<float>((p[1] >> shift) & 255),
                static_cast<float>((p[2] >> shift) & 255), static_cast<float>((p[3] >> shift) & 255), tx, ScalarOps{}));
        }
    }
    uint32_t result = 0;
    for (int32_t k = 0; k < 4; ++k)
    {
        const float v =
            ClampTruncate(CatmullRomLanes(across[0][k], across[1][k], across[2][k], across[3][k], ty, ScalarOps{}));
        result |= static_cast<uint32_t>(v) << (8 * k);
    }
    return result;
}

#if defined(__AVX2__)
struct LaneOps
{
    static __m256 mul(__m256 a, __m256 b) { return _mm256_mul_ps(a, b); }
    static __m256 add(__m256 a, __m256 b) { return _mm256_add_ps(a, b); }
    static __m256 sub(__m256 a, __m256 b) { return _mm256_sub_ps(a, b); }
    static __m256 set(float a) { return _mm256_set1_ps(a); }
};

/// ClampTruncate on every lane: 0 at or below 0, 255 at or above 255, else truncated.
ZE_PIXEL_INLINE __m256 ClampTruncateLanes(__m256 v) noexcept
{
    const __m256 t = _mm256_cvtepi32_ps(_mm256_cvttps_epi32(_mm256_min_ps(v, _mm256_set1_ps(255.0f))));
    return _mm256_max_ps(t, _mm256_setzero_ps());
}

/// The four channels of two pixels as floats: (p channels | q channels).
ZE_PIXEL_INLINE __m256 ChannelsOf(uint32_t p, uint32_t q) noexcept
{
    return _mm256_cvtepi32_ps(
        _mm256_cvtepu8_epi32(_mm_set_epi32(0, 0, static_cast<int32_t>(q), static_cast<int32_t>(p))));
}

/// SampleBicubic with the four rows' horizontal passes two rows to a vector and the vertical pass on
/// the channels of two samples at once.
ZE_PIXEL_INLINE __m256 BicubicAcross(const uint32_t* const rows[4], const int32_t columns[4], int32_t j,
                                     float tx) noexcept
{
    // Rows j and j + 1: lanes 0-3 channels of row j, lanes 4-7 of row j + 1.
    const uint32_t* a = rows[j];
    const uint32_t* b = rows[j + 1];
    return ClampTruncateLanes(CatmullRomLanes(ChannelsOf(a[columns[0]], b[columns[0]]),
                                              ChannelsOf(a[columns[1]], b[columns[1]]),
                                              ChannelsOf(a[columns[2]], b[columns[2]]),
                                              ChannelsOf(a[columns[3]], b[columns[3]]), _mm256_set1_ps(tx), LaneOps{}));
}
#endif
} // namespace

void bicubicRow(uint32_t* out, int32_t count, const uint32_t* pixels, intptr_t stride, int32_t width, int32_t height,
                float x0, float dx, int32_t index0, float y) noexcept
{
    int32_t i = 0;
#if defined(__AVX2__)
    int32_t r;
    float ty;
    CubicCell(y, height, r, ty);
    const uint32_t* rows[4];
    for (int32_t j = 0; j < 4; ++j)
        rows[j] = pixels + static_cast<intptr_t>(ClampIndex(r - 1 + j, height - 1)) * stride;
    const __m256 tyLanes = _mm256_set1_ps(ty);
    // Two samples at a time: their across values, then one vertical pass over both.
    for (; i + 2 <= count; i += 2)
    {
        __m256 across[2][2]; // [sample][row pair]
        for (int32_t s = 0; s < 2; ++s)
        {
            int32_t c;
            float tx;
            CubicCell(x0 + static_cast<float>(index0 + i + s) * dx, width, c, tx);
            int32_t columns[4];
            for (int32_t k = 0; k < 4; ++k)
                columns[k] = ClampIndex(c - 1 + k, width - 1);
            across[s][0] = BicubicAcross(rows, columns, 0, tx);
            across[s][1] = BicubicAcross(rows, columns, 2, tx);
        }
        // Row j of both samples: (sample 0 | sample 1).
        const __m256 row0 = _mm256_permute2f128_ps(across[0][0], across[1][0], 0x20);
        const __m256 row1 = _mm256_permute2f128_ps(across[0][0], across[1][0], 0x31);
        const __m256 row2 = _mm256_permute2f128_ps(across[0][1], across[1][1], 0x20);
        const __m256 row3 = _mm256_permute2f128_ps(across[0][1], across[1][1], 0x31);
        const __m256i v =
            _mm256_cvttps_epi32(ClampTruncateLanes(CatmullRomLanes(row0, row1, row2, row3, tyLanes, LaneOps{})));
        // Each lane holds one channel (0..255): pack the bytes of each sample.
        const __m256i bytes =
            _mm256_shuffle_epi8(v, _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4,
                                                    8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
        out[i] = static_cast<uint32_t>(_mm256_extract_epi32(bytes, 0));
        out[i + 1] = static_cast<uint32_t>(_mm256_extract_epi32(bytes, 4));
    }
#endif
    for (; i < count; ++i)
        out[i] = BicubicOne(pixels, stride, width, height, x0 + static_cast<float>(index0 + i) * dx, y);
}

namespace
{
uint32_t HalveOne(const uint32_t* upper, const uint32_t* lower) noexcept
{
    const uint32_t p[4] = {upper[0], upper[1], lower[0], lower[1]};
    uint32_t alphaSum = 0;
    for (uint32_t q : p)
        alphaSum += q >> 24;
    uint32_t b = 0, g = 0, r = 0;
    if (alphaSum == 4 * 255)
    {
        for (uint32_t q : p)
        {
            b += q & 0xFF;
            g += (q >> 8) & 0xFF;
            r += (q >> 16) & 0xFF;
        }
        return 0xFF000000u | (r >> 2) << 16 | (g >> 2) << 8 | (b >> 2);
    }
    if (alphaSum == 0)
        return p[0] & 0x00FFFFFFu;
    // Weighting by alpha keeps transparent pixels from darkening the block.
    for (uint32_t q : p)
    {
        const uint32_t a = q >> 24;
        b += (q & 0xFF) * a;
        g += ((q >> 8) & 0xFF) * a;
        r += ((q >> 16) & 0xFF) * a;
    }
    return (alphaSum >> 2) << 24 | (r / alphaSum) << 16 | (g / alphaSum) << 8 | (b / alphaSum);
}

#if defined(__AVX2__)
/// Four opaque 2 x 2 blocks from eight pixels of each row: their channel sums >> 2, in the low
/// 128 bits (blocks in order).
ZE_PIXEL_INLINE __m128i HalveOpaque4(Pixels8 upper, Pixels8 lower) noexcept
{
    const Pixels8 zero = _mm256_setzero_si256();
    // Each 128-bit lane of an unpacked half holds one block's two columns.
    Pixels8 lo = _mm256_add_epi16(_mm256_unpacklo_epi8(upper, zero), _mm256_unpacklo_epi8(lower, zero));
    Pixels8 hi = _mm256_add_epi16(_mm256_unpackhi_epi8(upper, zero), _mm256_unpackhi_epi8(lower, zero));
    lo = _mm256_srli_epi16(_mm256_add_epi16(lo, _mm256_shuffle_epi32(lo, 0x4E)), 2);
    hi = _mm256_srli_epi16(_mm256_add_epi16(hi, _mm256_shuffle_epi32(hi, 0x4E)), 2);
    // Lane 0: block 0, 0, 1, 1; lane 1: block 2, 2, 3, 3.
    const Pixels8 packed = _mm256_packus_epi16(lo, hi);
    return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 2, 4, 6, 0, 0, 0, 0)));
}
#endif
} // namespace

void halveRow(uint32_t* out, const uint32_t* upper, const uint32_t* lower, int32_t count) noexcept
{
    int32_t x = 0;
#if defined(__AVX2__)
    const Pixels8 opaque = Splat(0xFF000000u);
    for (; x + 8 <= count; x += 8)
    {
        const Pixels8 u0 = LoadPixels(upper + 2 * x), u1 = LoadPixels(upper + 2 * x + 8);
        const Pixels8 l0 = LoadPixels(lower + 2 * x), l1 = LoadPixels(lower + 2 * x + 8);
        const Pixels8 all = _mm256_and_si256(_mm256_and_si256(u0, u1), _mm256_and_si256(l0, l1));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(all, opaque), opaque)) != -1)
        {
            for (int32_t k = 0; k < 8; ++k)
                out[x + k] = HalveOne(upper + 2 * (x + k), lower + 2 * (x + k));
            continue;
        }
        const __m128i first = HalveOpaque4(u0, l0);
        const __m128i second = HalveOpaque4(u1, l1);
        StorePixels(out + x, _mm256_set_m128i(second, first));
    }
#endif
    for (; x < count; ++x)
        out[x] = HalveOne(upper + 2 * x, lower + 2 * x);
}

void nearestRow(uint32_t* out, int32_t count, const uint32_t* row, int32_t last, float x0, float dx,
                int32_t index0) noexcept
{
    int32_t i = 0;
#if defined(__AVX2__)
    const __m256 start = _mm256_set1_ps(x0);
    const __m256 step = _mm256_set1_ps(dx);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i lastIndex = _mm256_set1_epi32(last);
    alignas(32) int32_t cell[8];
    for (; i + kPixelLanes <= count; i += kPixelLanes)
    {
        const __m256i index = _mm256_add_epi32(_mm256_set1_epi32(index0 + i), lanes);
        const __m256 v = _mm256_add_ps(start, _mm256_mul_ps(_mm256_cvtepi32_ps(index), step));
        const __m256i k = _mm256_min_epi32(_mm256_max_epi32(_mm256_cvtps_epi32(v), _mm256_setzero_si256()), lastIndex);
        _mm256_store_si256(reinterpret_cast<__m256i*>(cell), k);
        for (int32_t j = 0; j < kPixelLanes; ++j)
            out[i + j] = row[cell[j]];
    }
#endif
    for (; i < count; ++i)
    {
        const int32_t k = _mm_cvtss_si32(_mm_set_ss(x0 + static_cast<float>(index0 + i) * dx));
        out[i] = row[k < 0 ? 0 : k > last ? last : k];
    }
}

void mixRows(uint32_t* out, const uint32_t* upper, const uint32_t* lower, int32_t count, uint32_t weight) noexcept
{
    int32_t i = 0;
#if defined(__AVX2__)
    const Pixels8 w = Splat(weight);
    for (; i + kPixelLanes <= count; i += kPixelLanes)
        StorePixels(out + i, MixBytes(LoadPixels(upper + i), LoadPixels(lower + i), w));
#endif
    for (; i < count; ++i)
        out[i] = MixOne(upper[i], lower[i], weight);
}

void overlayRow(uint32_t* out, const uint32_t* in, int32_t count, uint32_t opacity) noexcept
{
    int32_t i = 0;
#if defined(__AVX2__)
    for (; i + kPixelLanes <= count; i += kPixelLanes)
    {
        const Pixels8 src = LoadPixels(in + i);
        StorePixels(out + i, OverlayPixels(LoadPixels(out + i), src, ScaleLanes(AlphaOf(src), opacity)));
    }
#endif
    for (; i < count; ++i)
        out[i] = OverlayOne(out[i], in[i], (((in[i] >> 24) + 1) * opacity) >> 8);
}
} // namespace ze::tier::ZE_TIER
