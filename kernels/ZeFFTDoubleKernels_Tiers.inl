// The double complex FFT's butterfly passes, once per kernel tier: two radix-2 passes a sweep.
#include "kernels/ZeFFTDoubleKernels.h"
#include "kernels/ZeKernelLanes.inl"

namespace ze::tier::ZE_TIER
{
/// Two doubles: the lanes of the 8-point transform's first stage, one group a lane. Beside the
/// lanes' other overloads of Fma, so that one lookup finds them all.
typedef double V2 __attribute__((vector_size(16)));

ZE_LANE_INLINE V2 Fma(V2 a, V2 b, V2 c) noexcept
{
#if defined(__FMA__)
    return _mm_fmadd_pd(a, b, c);
#else
    return V2{__builtin_fma(a[0], b[0], c[0]), __builtin_fma(a[1], b[1], c[1])};
#endif
}

namespace
{
using V = Vec<double>;

/// A vector of T from p, or the single value at p.
template <class T> ZE_LANE_INLINE T LoadOr(const double* p) noexcept
{
    if constexpr (sizeof(T) == sizeof(double))
        return *p;
    else
        return Load(p);
}

/// v, kept in a register: the compiler would otherwise fold a value loaded from memory into each of
/// its uses as a memory operand, loading it again for each, and the stages are bound by their loads
/// (a twiddle has two uses, and the vector tiers have registers to spare for it). No operation, so
/// no change of bits.
template <class T> ZE_LANE_INLINE T Held(T v) noexcept
{
#if defined(__AVX__)
    if constexpr (sizeof(T) == sizeof(V))
        asm("" : "+x"(v));
#endif
    return v;
}

/// The vector at p, kept in a register (Held).
ZE_LANE_INLINE V LoadHeld(const double* p) noexcept
{
    return Held(Load(p));
}

/// b·w (lanes or single values alike, the same operations in the same order), each part one product
/// and one fused multiply-add, exact on every tier: (fma(br, wr, -(bi·wi)), fma(br, wi, bi·wr)).
template <class T> ZE_LANE_INLINE void Times(T& br, T& bi, T wr, T wi) noexcept
{
    const T tr = Fma(br, wr, -(bi * wi));
    const T ti = Fma(br, wi, bi * wr);
    br = tr;
    bi = ti;
}

/// The radix-4 butterfly on a0..a3 whose products c1..c3 are already made (c1 in a1, c2 in a2, c3 in
/// a3); u = sign·i·v is folded into the last sums as a swap of parts.
template <bool Inverse, class T>
ZE_LANE_INLINE void Radix4(T& r0, T& i0, T& r1, T& i1, T& r2, T& i2, T& r3, T& i3) noexcept
{
    const T sr = r0 + r1, si = i0 + i1, dr = r0 - r1, di = i0 - i1;
    const T tr = r2 + r3, ti = i2 + i3, vr = r2 - r3, vi = i2 - i3;
    r0 = sr + tr, i0 = si + ti;
    r2 = sr - tr, i2 = si - ti;
    if (Inverse)
    {
        // u = i·v = (-vi, vr)
        r1 = dr - vi, i1 = di + vr;
        r3 = dr + vi, i3 = di - vr;
    }
    else
    {
        // u = -i·v = (vi, -vr)
        r1 = dr + vi, i1 = di - vr;
        r3 = dr - vi, i3 = di + vr;
    }
}

/// The radix-2 butterfly: t = b·w; b = a - t; a = a + t.
template <class T> ZE_LANE_INLINE void Radix2(T& ar, T& ai, T& br, T& bi, T wr, T wi) noexcept
{
    Times(br, bi, wr, wi);
    const T tr = br, ti = bi;
    br = ar - tr;
    bi = ai - ti;
    ar = ar + tr;
    ai = ai + ti;
}

/// The 4 x 4 transpose of four vectors (its own inverse).
ZE_LANE_INLINE void Transpose(V& a, V& b, V& c, V& d) noexcept
{
    const V abLow = __builtin_shufflevector(a, b, 0, 4, 2, 6);
    const V abHigh = __builtin_shufflevector(a, b, 1, 5, 3, 7);
    const V cdLow = __builtin_shufflevector(c, d, 0, 4, 2, 6);
    const V cdHigh = __builtin_shufflevector(c, d, 1, 5, 3, 7);
    a = __builtin_shufflevector(abLow, cdLow, 0, 1, 4, 5);
    b = __builtin_shufflevector(abHigh, cdHigh, 0, 1, 4, 5);
    c = __builtin_shufflevector(abLow, cdLow, 2, 3, 6, 7);
    d = __builtin_shufflevector(abHigh, cdHigh, 2, 3, 6, 7);
}

/// Two vectors as pairs: out0 = (a0, b0, a1, b1), out1 = (a2, b2, a3, b3); the in-lane unpacks
/// first, then one exchange of 128-bit halves each (cheaper than a lane-crossing permute of each).
ZE_LANE_INLINE void Interleave(V a, V b, V& out0, V& out1) noexcept
{
    const V low = __builtin_shufflevector(a, b, 0, 4, 2, 6);
    const V high = __builtin_shufflevector(a, b, 1, 5, 3, 7);
    out0 = __builtin_shufflevector(low, high, 0, 1, 4, 5);
    out1 = __builtin_shufflevector(low, high, 2, 3, 6, 7);
}

/// Two vectors as pairs in reversed order: out0 = (a3, b3, a2, b2), out1 = (a1, b1, a0, b0), as cheap
/// as Interleave.
ZE_LANE_INLINE void InterleaveReversed(V a, V b, V& out0, V& out1) noexcept
{
    const V low = __builtin_shufflevector(a, b, 0, 4, 2, 6);
    const V high = __builtin_shufflevector(a, b, 1, 5, 3, 7);
    out0 = __builtin_shufflevector(high, low, 2, 3, 6, 7);
    out1 = __builtin_shufflevector(high, low, 0, 1, 4, 5);
}

/// The pairs p0 = (a0, b0, a1, b1), p1 = (a2, b2, a3, b3) apart: a = (a0 .. a3), b = (b0 .. b3).
ZE_LANE_INLINE void Deinterleave(V p0, V p1, V& a, V& b) noexcept
{
    const V x = __builtin_shufflevector(p0, p1, 0, 1, 4, 5);
    const V y = __builtin_shufflevector(p0, p1, 2, 3, 6, 7);
    a = __builtin_shufflevector(x, y, 0, 4, 2, 6);
    b = __builtin_shufflevector(x, y, 1, 5, 3, 7);
}

/// The same pairs apart in reversed order: a = (a3 .. a0), b = (b3 .. b0).
ZE_LANE_INLINE void DeinterleaveReversed(V p0, V p1, V& a, V& b) noexcept
{
    const V x = __builtin_shufflevector(p1, p0, 2, 3, 6, 7);
    const V y = __builtin_shufflevector(p1, p0, 0, 1, 4, 5);
    a = __builtin_shufflevector(x, y, 0, 4, 2, 6);
    b = __builtin_shufflevector(x, y, 1, 5, 3, 7);
}

/// Every stage one point at a time: the small transforms.
template <bool Inverse>
void PlainStages(double* re, double* im, int32_t m, const double* cos, const double* sin) noexcept
{
    int32_t h = 1;
    for (; 4 * h <= m; h *= 4)
    {
        const double* c = cos + h - 1;
        const double* s = sin + h - 1;
        for (int32_t start = 0; start < m; start += 4 * h)
            for (int32_t j = 0; j < h; ++j)
            {
                double* r = re + start + j;
                double* i = im + start + j;
                double r1 = r[h], i1 = i[h], r2 = r[2 * h], i2 = i[2 * h], r3 = r[3 * h], i3 = i[3 * h];
                if (j != 0)
                {
                    Times(r1, i1, c[j], s[j]);
                    Times(r2, i2, c[h + j], s[h + j]);
                    Times(r3, i3, c[2 * h + j], s[2 * h + j]);
                }
                Radix4<Inverse>(r[0], i[0], r1, i1, r2, i2, r3, i3);
                r[h] = r1, i[h] = i1, r[2 * h] = r2, i[2 * h] = i2, r[3 * h] = r3, i[3 * h] = i3;
            }
    }
    if (h < m)
        for (int32_t j = 0; j < h; ++j)
        {
            double wr = cos[h - 1 + j], wi = sin[h - 1 + j];
            if (j == 0)
            {
                const double br = re[h], bi = im[h];
                re[h] = re[0] - br, im[h] = im[0] - bi;
                re[0] = re[0] + br, im[0] = im[0] + bi;
            }
            else
                Radix2(re[j], im[j], re[j + h], im[j + h], wr, wi);
        }
}

/// The stages of h = 1 and h = 4 in one sweep, 16 points a step: transposed, each lane runs the
/// twiddle-free stage of h = 1 on its four points; transposed back, the lanes are the j of the
/// stage of h = 4.
template <bool Inverse>
void FirstSweep(double* re, double* im, int32_t m, const double* cos, const double* sin) noexcept
{
    const V w1r = Load(cos + 3), w1i = Load(sin + 3);
    const V w2r = Load(cos + 7), w2i = Load(sin + 7);
    const V w3r = Load(cos + 11), w3i = Load(sin + 11);
    for (int32_t s = 0; s < m; s += 16)
    {
        V r0 = Load(re + s), r1 = Load(re + s + 4), r2 = Load(re + s + 8), r3 = Load(re + s + 12);
        V i0 = Load(im + s), i1 = Load(im + s + 4), i2 = Load(im + s + 8), i3 = Load(im + s + 12);
        Transpose(r0, r1, r2, r3);
        Transpose(i0, i1, i2, i3);
        Radix4<Inverse>(r0, i0, r1, i1, r2, i2, r3, i3);
        Transpose(r0, r1, r2, r3);
        Transpose(i0, i1, i2, i3);
        Times(r1, i1, w1r, w1i);
        Times(r2, i2, w2r, w2i);
        Times(r3, i3, w3r, w3i);
        Radix4<Inverse>(r0, i0, r1, i1, r2, i2, r3, i3);
        Store(re + s, r0), Store(re + s + 4, r1), Store(re + s + 8, r2), Store(re + s + 12, r3);
        Store(im + s, i0), Store(im + s + 4, i1), Store(im + s + 8, i2), Store(im + s + 12, i3);
    }
}

/// The radix-4 butterflies of the points j .. j + 3 of one group of 4h at r and i, with the twiddles
/// w1, w2 and w3 of those j.
template <bool Inverse>
ZE_LANE_INLINE void Radix4Step(double* r, double* i, int32_t h, V w1r, V w1i, V w2r, V w2i, V w3r, V w3i) noexcept
{
    V r0 = LoadHeld(r), r1 = Load(r + h), r2 = Load(r + 2 * h), r3 = Load(r + 3 * h);
    V i0 = LoadHeld(i), i1 = Load(i + h), i2 = Load(i + 2 * h), i3 = Load(i + 3 * h);
    Times(r1, i1, w1r, w1i);
    Times(r2, i2, w2r, w2i);
    Times(r3, i3, w3r, w3i);
    Radix4<Inverse>(r0, i0, r1, i1, r2, i2, r3, i3);
    Store(r, r0), Store(r + h, r1), Store(r + 2 * h, r2), Store(r + 3 * h, r3);
    Store(i, i0), Store(i + h, i1), Store(i + 2 * h, i2), Store(i + 3 * h, i3);
}

/// The radix-4 stage of h (h >= 16) over m points, four points a step. With several groups, the
/// points j .. j + 3 of every group in turn, so that their six twiddle vectors are loaded once for
/// all the groups (the loads, not the arithmetic, bound a stage); one group goes along its points.
template <bool Inverse>
void Radix4Stage(double* re, double* im, int32_t m, int32_t h, const double* cos, const double* sin) noexcept
{
    const double* c = cos + h - 1;
    const double* s = sin + h - 1;
    if (m == 4 * h)
    {
        for (int32_t j = 0; j < h; j += 4)
            Radix4Step<Inverse>(re + j, im + j, h, LoadHeld(c + j), LoadHeld(s + j), LoadHeld(c + h + j),
                                LoadHeld(s + h + j), LoadHeld(c + 2 * h + j), LoadHeld(s + 2 * h + j));
        return;
    }
    for (int32_t j = 0; j < h; j += 4)
    {
        const V w1r = LoadHeld(c + j), w1i = LoadHeld(s + j);
        const V w2r = LoadHeld(c + h + j), w2i = LoadHeld(s + h + j);
        const V w3r = LoadHeld(c + 2 * h + j), w3i = LoadHeld(s + 2 * h + j);
        for (int32_t start = 0; start < m; start += 4 * h)
            Radix4Step<Inverse>(re + start + j, im + start + j, h, w1r, w1i, w2r, w2i, w3r, w3i);
    }
}

/// The last radix-2 stage, h = m / 2 (h >= 8), four butterflies a step.
void Radix2Stage(double* re, double* im, int32_t h, const double* cos, const double* sin) noexcept
{
    const double* c = cos + h - 1;
    const double* s = sin + h - 1;
    for (int32_t j = 0; j < h; j += 4)
    {
        V ar = LoadHeld(re + j), br = LoadHeld(re + j + h), ai = LoadHeld(im + j), bi = LoadHeld(im + j + h);
        Radix2(ar, ai, br, bi, LoadHeld(c + j), LoadHeld(s + j));
        Store(re + j, ar), Store(re + j + h, br), Store(im + j, ai), Store(im + j + h, bi);
    }
}

/// FirstSweep on m values in bit-reversed order (m >= 64), gathering them as it reads (gather(k, r, i)
/// gives the values k .. k + 3 of the natural order as real and imaginary lanes): with
/// m = 16q, the 16 points of the group at 16u are the pairs t·q + U (t = 0..15 bit-reversed, U the
/// reversal of u), so four groups whose U are consecutive take each of their 16 points from one run
/// of four pairs. Their lanes hold the four groups, as FirstSweep's transposed lanes do: each run of
/// four points goes through the stage of h = 1 and is transposed straight to its four groups; each
/// group then runs the stage of h = 4 on its own 16 points, as FirstSweep does, while they are still
/// in the first-level cache. With PairedLanes the gather gives the values k, k + 2, k + 1, k + 3 (two
/// pairs apart without crossing the vectors' halves), and the lanes go to their groups in that order.
/// With Scaled, the stage of h = 4 multiplies its values by scale, a power of two: its first points
/// by scale and the others through the twiddles times scale, each product exact, so every value
/// after it is the unscaled one times scale with the same bits (barring underflow), for one product
/// per point and a quarter instead of one per value in a later pass. With Permuted, each run of four
/// values is stored in the order 0, 2, 1, 3 (its lanes given to the transpose in that order, at no
/// cost), the layout in which the inverse's last pass writes pairs with in-lane unpacks only; the
/// twiddles must then be laid out in the same order.
template <bool Inverse, bool PairedLanes = false, bool Scaled = false, bool Permuted = false, class Gather>
void FirstSweepGathered(double* re, double* im, Gather gather, const int32_t* reverse, int32_t m, const double* cos,
                        const double* sin, double scale = 1.0) noexcept
{
    static constexpr int32_t kReversed4[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
    const int32_t q = m / 16;
    const V scales = Splat(scale);
    const auto twiddle = [&](const double* w) { return Scaled ? Load(w) * scales : Load(w); };
    const V w1r = twiddle(cos + 3), w1i = twiddle(sin + 3);
    const V w2r = twiddle(cos + 7), w2i = twiddle(sin + 7);
    const V w3r = twiddle(cos + 11), w3i = twiddle(sin + 11);
    for (int32_t u = 0; u < q; u += 4)
    {
        double* rg[4];
        double* ig[4];
        for (int32_t d = 0; d < 4; ++d)
        {
            const int32_t lane = PairedLanes ? (d == 1 ? 2 : d == 2 ? 1 : d) : d;
            rg[d] = re + reverse[u + lane], ig[d] = im + reverse[u + lane];
        }
        for (int32_t g = 0; g < 16; g += 4)
        {
            V r0, r1, r2, r3, i0, i1, i2, i3;
            gather(kReversed4[g] * q + u, r0, i0);
            gather(kReversed4[g + 1] * q + u, r1, i1);
            gather(kReversed4[g + 2] * q + u, r2, i2);
            gather(kReversed4[g + 3] * q + u, r3, i3);
            Radix4<Inverse>(r0, i0, r1, i1, r2, i2, r3, i3);
            if constexpr (Permuted)
            {
                // The lanes in the order 0, 2, 1, 3; the groups come out in r0, r2, r1, r3.
                Transpose(r0, r2, r1, r3);
                Transpose(i0, i2, i1, i3);
                Store(rg[0] + g, r0), Store(rg[1] + g, r2), Store(rg[2] + g, r1), Store(rg[3] + g, r3);
                Store(ig[0] + g, i0), Store(ig[1] + g, i2), Store(ig[2] + g, i1), Store(ig[3] + g, i3);
                continue;
            }
            Transpose(r0, r1, r2, r3);
            Transpose(i0, i1, i2, i3);
            Store(rg[0] + g, r0), Store(rg[1] + g, r1), Store(rg[2] + g, r2), Store(rg[3] + g, r3);
            Store(ig[0] + g, i0), Store(ig[1] + g, i1), Store(ig[2] + g, i2), Store(ig[3] + g, i3);
        }
        for (int32_t d = 0; d < 4; ++d)
        {
            double* r = rg[d];
            double* i = ig[d];
            V r0 = LoadHeld(r), r1 = LoadHeld(r + 4), r2 = LoadHeld(r + 8), r3 = LoadHeld(r + 12);
            V i0 = LoadHeld(i), i1 = LoadHeld(i + 4), i2 = LoadHeld(i + 8), i3 = LoadHeld(i + 12);
            if constexpr (Scaled)
                r0 = r0 * scales, i0 = i0 * scales;
            Times(r1, i1, w1r, w1i);
            Times(r2, i2, w2r, w2i);
            Times(r3, i3, w3r, w3i);
            Radix4<Inverse>(r0, i0, r1, i1, r2, i2, r3, i3);
            Store(r, r0), Store(r + 4, r1), Store(r + 8, r2), Store(r + 12, r3);
            Store(i, i0), Store(i + 4, i1), Store(i + 8, i2), Store(i + 12, i3);
        }
    }
}

/// The stages of one group of g points (a power of four) up to the stage of h = g / 4: groups of
/// up to 1,024 points (16 KB of real and imaginary parts, within the first-level cache) stage after
/// stage (with the first sweep when firstSweep is set); larger groups make their four quarters first,
/// each while it stays in cache, then run their own stage. Only independent butterflies change their
/// order, so the bits stay the same.
template <bool Inverse>
void GroupStages(double* re, double* im, int32_t g, const double* cos, const double* sin, bool firstSweep) noexcept
{
    constexpr int32_t kBlock = 1024;
    if (g <= kBlock)
    {
        if (firstSweep)
            FirstSweep<Inverse>(re, im, g, cos, sin);
        for (int32_t h = 16; 4 * h <= g; h *= 4)
            Radix4Stage<Inverse>(re, im, g, h, cos, sin);
        return;
    }
    const int32_t h = g / 4;
    for (int32_t q = 0; q < 4; ++q)
        GroupStages<Inverse>(re + q * h, im + q * h, h, cos, sin, firstSweep);
    Radix4Stage<Inverse>(re, im, g, h, cos, sin);
}

/// The stages after the first sweep (m >= 16): the radix-4 stages group by group, then the last
/// radix-2 stage when m is an odd power of two and lastRadix2 is set.
template <bool Inverse>
void LaterStages(double* re, double* im, int32_t m, const double* cos, const double* sin, bool firstSweep,
                 bool lastRadix2 = true) noexcept
{
    int32_t g = 1;
    while (4 * g <= m)
        g *= 4;
    for (int32_t b = 0; b < m; b += g)
        GroupStages<Inverse>(re + b, im + b, g, cos, sin, firstSweep);
    if (g < m && lastRadix2)
        Radix2Stage(re, im, g, cos, sin);
}

template <bool Inverse>
void Stages(double* re, double* im, int32_t m, const double* cos, const double* sin, bool lastRadix2 = true) noexcept
{
    if (m < 16)
        return PlainStages<Inverse>(re, im, m, cos, sin);
    LaterStages<Inverse>(re, im, m, cos, sin, true, lastRadix2);
}

template <bool Inverse>
void StagesFromPairs(double* re, double* im, const double* pairs, const int32_t* reverse, int32_t m, const double* cos,
                     const double* sin, double scale, bool lastRadix2 = true) noexcept
{
    if (m < 64)
    {
        // Each value times scale as it is gathered: exact, so the same bits as the results times scale.
        for (int32_t i = 0; i < m; ++i)
            re[i] = pairs[2 * reverse[i]] * scale, im[i] = pairs[2 * reverse[i] + 1] * scale;
        return Stages<Inverse>(re, im, m, cos, sin, lastRadix2);
    }
    const auto fromPairs = [pairs](int32_t k, V& r, V& i)
    {
        const V p0 = Load(pairs + 2 * static_cast<int64_t>(k)), p1 = Load(pairs + 2 * static_cast<int64_t>(k) + 4);
        r = __builtin_shufflevector(p0, p1, 0, 4, 2, 6);
        i = __builtin_shufflevector(p0, p1, 1, 5, 3, 7);
    };
    if (scale == 1.0)
        FirstSweepGathered<Inverse, true>(re, im, fromPairs, reverse, m, cos, sin);
    else
        FirstSweepGathered<Inverse, true, true>(re, im, fromPairs, reverse, m, cos, sin, scale);
    LaterStages<Inverse>(re, im, m, cos, sin, false, lastRadix2);
}

/// The inverse's joined spectrum Z at bin k (1 <= k < m) of the packed spectrum src, as
/// splitRealSpectrumDouble makes it.
ZE_LANE_INLINE void SplitBin(const double* src, int32_t m, int32_t k, const double* cos, const double* sin, double& zr,
                             double& zi) noexcept
{
    const double xr = src[2 * k], xi = src[2 * k + 1];
    const double cr = src[2 * (m - k)], ci = -src[2 * (m - k) + 1];
    const double er = xr + cr, ei = xi + ci;
    const double dr = xr - cr, di = xi - ci;
    double orr = dr, oi = di;
    Times(orr, oi, cos[k], sin[k]);
    double sum = ei + orr, difference = er - oi;
    // Made apart before they are stored side by side: joined into one vector, the sum and the
    // difference would become one fused multiply-add-subtract on the AVX2 tier, other bits.
    asm("" : "+x"(sum), "+x"(difference));
    zi = sum, zr = difference;
}

/// The same at the bins k .. k + 3 (1 <= k, k + 3 < m), their mirrors m - k .. m - k - 3 read reversed.
ZE_LANE_INLINE void SplitBins(const double* src, int32_t m, int32_t k, const double* cos, const double* sin, V& zr,
                              V& zi) noexcept
{
    V xr, xi;
    Deinterleave(Load(src + 2 * k), Load(src + 2 * k + 4), xr, xi);
    V cr, mi;
    DeinterleaveReversed(Load(src + 2 * (m - k - 3)), Load(src + 2 * (m - k - 1)), cr, mi);
    // ci = -mi, folded into the sums (the same bits).
    const V er = xr + cr, ei = xi - mi;
    const V dr = xr - cr, di = xi + mi;
    V orr = dr, oi = di;
    Times(orr, oi, Load(cos + k), Load(sin + k));
    zr = er - oi, zi = ei + orr;
}

/// The inverse's joined spectrum Z at the bins k (lanes or one) and m - k from x = bin k and the mirror
/// bin (cr, mi) = bin m - k (its lanes in the order of k's), w = (cos[k], sin[k]): e = x + conj c,
/// d = x - conj c, o = d·w; Z[k] = (er - oi, ei + or). The mirror's e and d are (er, -ei) and
/// (-dr, di) and its twiddle (-wr, wi), so its o is (or, -oi) exactly and Z[m - k] = (er + oi, or - ei)
/// needs two sums more.
template <class T>
ZE_LANE_INLINE void SplitWithMirror(T xr, T xi, T cr, T mi, T wr, T wi, T& zr, T& zi, T& yr, T& yi) noexcept
{
    // conj c = (cr, -mi), its negation folded into the sums.
    const T er = xr + cr, ei = xi - mi;
    T orr = xr - cr, oi = xi + mi;
    Times(orr, oi, wr, wi);
    zr = er - oi, zi = ei + orr;
    yr = er + oi, yi = orr - ei;
}

/// The lanes of v in reversed order (a single value is itself).
ZE_LANE_INLINE V Reversed(V v) noexcept
{
    return __builtin_shufflevector(v, v, 3, 2, 1, 0);
}
ZE_LANE_INLINE double Reversed(double v) noexcept
{
    return v;
}

/// Bins k (lanes or one) of the forward transform's spectrum from z = Z[k] and y = Z[m - k] (y's
/// lanes already in the order of z's) into dst from bin k. With FromHalves, z and y are halves of
/// Z's values (as joinRealSpectrumDouble takes them) and the halving is already made.
template <bool FromHalves = false, class T>
ZE_LANE_INLINE void JoinBins(double* dst, T zr, T zi, T yr, T yi, const double* cos, const double* sin) noexcept
{
    // With a = zr + yr, b = zi - yi, c = zi + yi, d = zr - yr (the negations of conj y and of
    // w = (cos, -sin) folded into the sums), E = (a, b) / 2 and O = (c, -d) / 2, so the bin is
    // ((a + wr·c - s·d) / 2, (b - wr·d - s·c) / 2): two fused multiply-adds and one halving a part
    // (the same bits from halved values, barring underflow: the halving is exact).
    const T a = zr + yr, b = zi - yi, c = zi + yi, d = zr - yr;
    const T wr = LoadOr<T>(cos), s = LoadOr<T>(sin);
    T xr = Fma(wr, c, Fma(-s, d, a));
    T xi = Fma(-wr, d, Fma(-s, c, b));
    if constexpr (!FromHalves)
    {
        const T half = As<T>(0.5);
        xr = half * xr, xi = half * xi;
    }
    if constexpr (sizeof(T) == sizeof(double))
        dst[0] = xr, dst[1] = xi;
    else
    {
        V out0, out1;
        Interleave(xr, xi, out0, out1);
        Store(dst, out0);
        Store(dst + 4, out1);
    }
}

/// The bins k .. k + 3 from halves of z = Z[k ..] and y = Z[m - k - l] in lane l, as JoinBins makes
/// them from halves, and
/// beside them their mirrors m - k - l, as JoinBins makes those from z' = y and y' = z: two of the
/// mirror's sums are the bin's own ones exactly (a' = a and c' = c, commuted; b' and d' are the
/// negated differences except for the sign of a zero, so they are made again), and its twiddles (lane
/// l the twiddle of bin m - k - l, from the mirrored tables at k, already in the lanes' order) are
/// loaded beside the bin's. Writes dst from bin k and mirror from bin m - k - 3.
ZE_LANE_INLINE void JoinBinsWithMirrors(double* dst, double* mirror, V zr, V zi, V yr, V yi, const double* cos,
                                        const double* sin, const double* mirrorCos, const double* mirrorSin) noexcept
{
    const V a = zr + yr, b = zi - yi, c = zi + yi, d = zr - yr;
    const V wr = LoadHeld(cos), s = LoadHeld(sin);
    const V xr = Fma(wr, c, Fma(-s, d, a));
    const V xi = Fma(-wr, d, Fma(-s, c, b));
    const V b2 = yi - zi, d2 = yr - zr;
    const V mr = LoadHeld(mirrorCos), ms = LoadHeld(mirrorSin);
    const V xr2 = Fma(mr, c, Fma(-ms, d2, a));
    const V xi2 = Fma(-mr, d2, Fma(-ms, c, b2));
    V out0, out1;
    Interleave(xr, xi, out0, out1);
    Store(dst, out0);
    Store(dst + 4, out1);
    InterleaveReversed(xr2, xi2, out0, out1);
    Store(mirror, out0);
    Store(mirror + 4, out1);
}

/// The last radix-2 stage on the points j (lanes or one) and the spectrum bins it completes: Z[j]
/// and Z[j + h] from the points j and j + h, Z[e] and Z[e + h] from e = h - j (reversed lanes, the
/// lowest index first), then the bins j, h + j, e and h + e, each beside its mirror.
template <class T>
ZE_LANE_INLINE void JoinRadix2Step(double* dst, const double* re, const double* im, int32_t h, int32_t j, int32_t e,
                                   const double* stageCos, const double* stageSin, const double* cos, const double* sin,
                                   const double* mirrorCos, const double* mirrorSin) noexcept
{
    T ar = Held(LoadOr<T>(re + j)), ai = Held(LoadOr<T>(im + j)), br = Held(LoadOr<T>(re + h + j)),
      bi = Held(LoadOr<T>(im + h + j));
    Radix2(ar, ai, br, bi, Held(LoadOr<T>(stageCos + j)), Held(LoadOr<T>(stageSin + j)));
    T cr = Held(LoadOr<T>(re + e)), ci = Held(LoadOr<T>(im + e)), dr = Held(LoadOr<T>(re + h + e)),
      di = Held(LoadOr<T>(im + h + e));
    Radix2(cr, ci, dr, di, Held(LoadOr<T>(stageCos + e)), Held(LoadOr<T>(stageSin + e)));
    if constexpr (sizeof(T) != sizeof(double))
    {
        // The bins h + e .. are the mirrors of j .., and h + j .. those of e .. (m - j = h + e + 3 - l
        // in lane l): each pair from one set of sums.
        JoinBinsWithMirrors(dst + 2 * j, dst + 2 * (h + e), ar, ai, Reversed(dr), Reversed(di), cos + j, sin + j,
                            mirrorCos + j, mirrorSin + j);
        JoinBinsWithMirrors(dst + 2 * e, dst + 2 * (h + j), cr, ci, Reversed(br), Reversed(bi), cos + e, sin + e,
                            mirrorCos + e, mirrorSin + e);
        return;
    }
    JoinBins<true>(dst + 2 * j, ar, ai, Reversed(dr), Reversed(di), cos + j, sin + j);
    JoinBins<true>(dst + 2 * (h + e), dr, di, Reversed(ar), Reversed(ai), cos + h + e, sin + h + e);
    JoinBins<true>(dst + 2 * e, cr, ci, Reversed(br), Reversed(bi), cos + e, sin + e);
    JoinBins<true>(dst + 2 * (h + j), br, bi, Reversed(cr), Reversed(ci), cos + h + j, sin + h + j);
}

/// The values k .. k + 3 of r and i as pairs with swapped parts from dst (dst[2l] = i[l],
/// dst[2l + 1] = r[l]); with Permuted the lanes hold the values in the order 0, 2, 1, 3, so two
/// in-lane unpacks make the pairs (Interleave needs two exchanges of halves more).
template <bool Permuted> ZE_LANE_INLINE void PutSwappedPairs(double* dst, V r, V i) noexcept
{
    if constexpr (Permuted)
    {
        Store(dst, __builtin_shufflevector(i, r, 0, 4, 2, 6));
        Store(dst + 4, __builtin_shufflevector(i, r, 1, 5, 3, 7));
    }
    else
    {
        V out0, out1;
        Interleave(i, r, out0, out1);
        Store(dst, out0);
        Store(dst + 4, out1);
    }
}

/// The radix-2 stage of h = m / 2 (the last of an m-point transform, m an odd power of two, h a
/// multiple of four) as radix2ToSamplesDouble makes it, on values whose runs of four are in the order
/// 0, 2, 1, 3 (and so are the twiddles').
void Radix2ToSamplesPermuted(double* dst, const double* re, const double* im, int32_t m, const double* cos,
                             const double* sin) noexcept
{
    const int32_t h = m / 2;
    const double* c = cos + h - 1;
    const double* s = sin + h - 1;
    for (int32_t j = 0; j < h; j += 4)
    {
        V ar = LoadHeld(re + j), ai = LoadHeld(im + j), br = LoadHeld(re + h + j), bi = LoadHeld(im + h + j);
        Radix2(ar, ai, br, bi, LoadHeld(c + j), LoadHeld(s + j));
        PutSwappedPairs<true>(dst + 2 * j, ar, ai);
        PutSwappedPairs<true>(dst + 2 * (h + j), br, bi);
    }
}

/// The radix-4 stage of h = m / 4 (the last of an m-point transform, m a power of four >= 64) as
/// Radix4Stage makes it, its results written as pairs with swapped parts (dst[2k] = im[k],
/// dst[2k + 1] = re[k]) instead of back into re and im.
template <bool Permuted = false>
void Radix4ToSamples(double* dst, const double* re, const double* im, int32_t m, const double* cos,
                     const double* sin) noexcept
{
    const int32_t h = m / 4;
    const double* c = cos + h - 1;
    const double* s = sin + h - 1;
    const auto put = [&](int32_t k, V r, V i) { PutSwappedPairs<Permuted>(dst + 2 * k, r, i); };
    for (int32_t j = 0; j < h; j += 4)
    {
        V r0 = LoadHeld(re + j), r1 = LoadHeld(re + j + h), r2 = LoadHeld(re + j + 2 * h),
          r3 = LoadHeld(re + j + 3 * h);
        V i0 = LoadHeld(im + j), i1 = LoadHeld(im + j + h), i2 = LoadHeld(im + j + 2 * h),
          i3 = LoadHeld(im + j + 3 * h);
        Times(r1, i1, LoadHeld(c + j), LoadHeld(s + j));
        Times(r2, i2, LoadHeld(c + h + j), LoadHeld(s + h + j));
        Times(r3, i3, LoadHeld(c + 2 * h + j), LoadHeld(s + 2 * h + j));
        Radix4<false>(r0, i0, r1, i1, r2, i2, r3, i3);
        put(j, r0, i0);
        put(j + h, r1, i1);
        put(j + 2 * h, r2, i2);
        put(j + 3 * h, r3, i3);
    }
}

/// The real transforms of 16, 32 and 64 points (m = 8, 16, 32 pairs) run whole in registers: the
/// gather, every stage, and the join or the split, with no bit-reversal table, no work buffer and
/// no loop bookkeeping. Each computes the very operations of the general path (StagesFromPairs with
/// joinRealSpectrumDouble, splitRealSpectrumDouble with StagesFromPairs and the scaled swapped
/// pairs) on the same values, so it gives the same bits; only the places of the values in the
/// lanes differ. Vectors hold the points 4c .. 4c + 3 of the natural order unless said otherwise.

/// The lanes (b0, a3, a2, a1): the points m - k of the bins k = 4c .. 4c + 3, from the vector a of
/// the points m - 4c - 4 .. m - 4c - 1 and the vector b after it (that of point 0 when c = 0, whose
/// lane 0 the caller makes apart).
ZE_LANE_INLINE V Mirror(V a, V b) noexcept
{
    return __builtin_shufflevector(a, b, 4, 3, 2, 1);
}

/// The 16-point transform of one block as FirstSweep makes it on the points in bit-reversed order
/// (position 4g + k of its stage of h = 1 holds point 4·rev(k) + rev(g), rev the 2-bit reversal):
/// vector c of r and i holds the block's points 4c + G, lane by lane G = 0, 1, 2, 3, or with Paired
/// G = 0, 2, 1, 3. Position k of every group is then vector rev(k), its groups in the lanes (the
/// groups 0, 2, 1, 3, or with Paired 0, 1, 2, 3), so the stage of h = 1 runs on the vectors as
/// they are; one transpose puts each group in a vector for the stage of h = 4. Out in natural order.
template <bool Paired> ZE_LANE_INLINE void Block16(V (&r)[4], V (&i)[4], const double* cos, const double* sin) noexcept
{
    V r0 = r[0], r1 = r[2], r2 = r[1], r3 = r[3];
    V i0 = i[0], i1 = i[2], i2 = i[1], i3 = i[3];
    Radix4<false>(r0, i0, r1, i1, r2, i2, r3, i3);
    Transpose(r0, r1, r2, r3);
    Transpose(i0, i1, i2, i3);
    if constexpr (!Paired)
    {
        // Vectors 1 and 2 hold the groups 2 and 1.
        const V tr = r1, ti = i1;
        r1 = r2, i1 = i2;
        r2 = tr, i2 = ti;
    }
    Times(r1, i1, Load(cos + 3), Load(sin + 3));
    Times(r2, i2, Load(cos + 7), Load(sin + 7));
    Times(r3, i3, Load(cos + 11), Load(sin + 11));
    Radix4<false>(r0, i0, r1, i1, r2, i2, r3, i3);
    r[0] = r0, r[1] = r1, r[2] = r2, r[3] = r3;
    i[0] = i0, i[1] = i1, i[2] = i2, i[3] = i3;
}

/// The 8-point transform as PlainStages makes it: the stage of h = 1 on its two groups, the points
/// (0, 4, 2, 6) and (1, 5, 3, 7), one a lane (a0 = points 0 and 1, a1 = 4 and 5, a2 = 2 and 3,
/// a3 = 6 and 7), then the radix-2 stage of h = 4, position j of the first group with position j of
/// the second, its first butterfly without the product (its twiddle is 1). Out in natural order.
ZE_LANE_INLINE void Complex8(V2 r0, V2 i0, V2 r1, V2 i1, V2 r2, V2 i2, V2 r3, V2 i3, const double* cos,
                             const double* sin, V (&zr)[2], V (&zi)[2]) noexcept
{
    Radix4<false>(r0, i0, r1, i1, r2, i2, r3, i3);
    const V ar = __builtin_shufflevector(__builtin_shufflevector(r0, r1, 0, 2), __builtin_shufflevector(r2, r3, 0, 2),
                                         0, 1, 2, 3);
    const V ai = __builtin_shufflevector(__builtin_shufflevector(i0, i1, 0, 2), __builtin_shufflevector(i2, i3, 0, 2),
                                         0, 1, 2, 3);
    const V br = __builtin_shufflevector(__builtin_shufflevector(r0, r1, 1, 3), __builtin_shufflevector(r2, r3, 1, 3),
                                         0, 1, 2, 3);
    const V bi = __builtin_shufflevector(__builtin_shufflevector(i0, i1, 1, 3), __builtin_shufflevector(i2, i3, 1, 3),
                                         0, 1, 2, 3);
    V tr = br, ti = bi;
    Times(tr, ti, Load(cos + 3), Load(sin + 3));
    tr = __builtin_shufflevector(tr, br, 4, 1, 2, 3);
    ti = __builtin_shufflevector(ti, bi, 4, 1, 2, 3);
    zr[0] = ar + tr, zi[0] = ai + ti;
    zr[1] = ar - tr, zi[1] = ai - ti;
}

/// The 32-point transform as LaterStages makes it: the two blocks of 16 (the even points and the odd
/// ones), then the radix-2 stage of h = 16. Vector c of block b holds the points 8c + 2G + b, G in
/// the Paired order 0, 2, 1, 3.
ZE_LANE_INLINE void Complex32(V (&r0)[4], V (&i0)[4], V (&r1)[4], V (&i1)[4], const double* cos, const double* sin,
                              V (&zr)[8], V (&zi)[8]) noexcept
{
    Block16<true>(r0, i0, cos, sin);
    Block16<true>(r1, i1, cos, sin);
    for (int32_t k = 0; k < 4; ++k)
    {
        V ar = r0[k], ai = i0[k], br = r1[k], bi = i1[k];
        Radix2(ar, ai, br, bi, Load(cos + 15 + 4 * k), Load(sin + 15 + 4 * k));
        zr[k] = ar, zi[k] = ai, zr[4 + k] = br, zi[4 + k] = bi;
    }
}

/// The complex transform Z (natural order, m / 4 vectors) of the real transform's m = 8, 16 or 32
/// pairs of samples at src.
template <int32_t M>
ZE_LANE_INLINE void SmallFromPairs(const double* src, const double* cos, const double* sin, V (&zr)[M / 4],
                                   V (&zi)[M / 4]) noexcept
{
    if constexpr (M == 8)
    {
        V2 r[4], i[4];
        for (int32_t v = 0; v < 4; ++v)
        {
            const V p = Load(src + 4 * v); // points 2v and 2v + 1
            r[v] = __builtin_shufflevector(p, p, 0, 2);
            i[v] = __builtin_shufflevector(p, p, 1, 3);
        }
        Complex8(r[0], i[0], r[2], i[2], r[1], i[1], r[3], i[3], cos, sin, zr, zi);
    }
    else if constexpr (M == 16)
    {
        for (int32_t c = 0; c < 4; ++c)
        {
            const V p0 = Load(src + 8 * c), p1 = Load(src + 8 * c + 4);
            zr[c] = __builtin_shufflevector(p0, p1, 0, 4, 2, 6);
            zi[c] = __builtin_shufflevector(p0, p1, 1, 5, 3, 7);
        }
        Block16<true>(zr, zi, cos, sin);
    }
    else
    {
        V r0[4], i0[4], r1[4], i1[4];
        for (int32_t c = 0; c < 4; ++c)
        {
            const V p0 = Load(src + 16 * c), p1 = Load(src + 16 * c + 4);
            const V p2 = Load(src + 16 * c + 8), p3 = Load(src + 16 * c + 12);
            // The points 8c, 8c + 2 and 8c + 4, 8c + 6 as pairs; then the odd ones.
            const V a0 = __builtin_shufflevector(p0, p1, 0, 1, 4, 5), b0 = __builtin_shufflevector(p2, p3, 0, 1, 4, 5);
            const V a1 = __builtin_shufflevector(p0, p1, 2, 3, 6, 7), b1 = __builtin_shufflevector(p2, p3, 2, 3, 6, 7);
            r0[c] = __builtin_shufflevector(a0, b0, 0, 4, 2, 6), i0[c] = __builtin_shufflevector(a0, b0, 1, 5, 3, 7);
            r1[c] = __builtin_shufflevector(a1, b1, 0, 4, 2, 6), i1[c] = __builtin_shufflevector(a1, b1, 1, 5, 3, 7);
        }
        Complex32(r0, i0, r1, i1, cos, sin, zr, zi);
    }
}

/// The complex transform Z of the m = 8, 16 or 32 points given in natural order (m / 4 vectors).
template <int32_t M>
ZE_LANE_INLINE void SmallFromNatural(V (&r)[M / 4], V (&i)[M / 4], const double* cos, const double* sin, V (&zr)[M / 4],
                                     V (&zi)[M / 4]) noexcept
{
    if constexpr (M == 8)
    {
        const auto low = [](V v) { return V2(__builtin_shufflevector(v, v, 0, 1)); };
        const auto high = [](V v) { return V2(__builtin_shufflevector(v, v, 2, 3)); };
        Complex8(low(r[0]), low(i[0]), low(r[1]), low(i[1]), high(r[0]), high(i[0]), high(r[1]), high(i[1]), cos, sin,
                 zr, zi);
    }
    else if constexpr (M == 16)
    {
        for (int32_t c = 0; c < 4; ++c)
            zr[c] = r[c], zi[c] = i[c];
        Block16<false>(zr, zi, cos, sin);
    }
    else
    {
        V r0[4], i0[4], r1[4], i1[4];
        for (int32_t c = 0; c < 4; ++c)
        {
            // The even points 8c, 8c + 4, 8c + 2, 8c + 6 and the odd ones after each.
            r0[c] = __builtin_shufflevector(r[2 * c], r[2 * c + 1], 0, 4, 2, 6);
            i0[c] = __builtin_shufflevector(i[2 * c], i[2 * c + 1], 0, 4, 2, 6);
            r1[c] = __builtin_shufflevector(r[2 * c], r[2 * c + 1], 1, 5, 3, 7);
            i1[c] = __builtin_shufflevector(i[2 * c], i[2 * c + 1], 1, 5, 3, 7);
        }
        Complex32(r0, i0, r1, i1, cos, sin, zr, zi);
    }
}

/// The bit reversal of i below m, for the tiny transforms' gathers.
constexpr int32_t ReversedBits(int32_t i, int32_t m) noexcept
{
    int32_t r = 0;
    for (int32_t b = 1; b < m; b *= 2, i >>= 1)
        r = (r << 1) | (i & 1);
    return r;
}

/// The transforms of 2, 4 and 8 points (m = 1, 2, 4; the inverse of 8 points is Inverse8's, below)
/// one value at a time, as the general path makes them (the gather, PlainStages, the join's single
/// bins; the split's single bins), with locals in
/// place of the work buffer: flattened, so that the stages of a known size unroll in registers.
/// Each size stays a function of its own (here and below): inlined into the one entry, the vector
/// code of one size would be hoisted ahead of the others, and a tiny size would return to its
/// caller's SSE code with the upper halves of the vector registers still in use, a stall of some
/// hundred cycles.
template <int32_t M>
[[gnu::noinline, gnu::flatten]] void TinyForward(double* dst, const double* src, const double* stageCos,
                                                 const double* stageSin, const double* cos, const double* sin) noexcept
{
    double re[M], im[M];
    for (int32_t i = 0; i < M; ++i)
        re[i] = src[2 * ReversedBits(i, M)], im[i] = src[2 * ReversedBits(i, M) + 1];
    PlainStages<false>(re, im, M, stageCos, stageSin);
    dst[0] = re[0] + im[0];
    dst[1] = re[0] - im[0];
    for (int32_t k = 1; k < M; ++k)
        JoinBins(dst + 2 * k, re[k], im[k], re[M - k], im[M - k], cos + k, sin + k);
}

template <int32_t M>
[[gnu::noinline, gnu::flatten]] void TinyInverse(double* dst, const double* src, const double* stageCos,
                                                 const double* stageSin, const double* cos, const double* sin,
                                                 double scale) noexcept
{
    double pairs[2 * M];
    pairs[0] = src[0] - src[1];
    pairs[1] = src[0] + src[1];
    for (int32_t k = 1; k < M; ++k)
        SplitBin(src, M, k, cos, sin, pairs[2 * k + 1], pairs[2 * k]);
    double re[M], im[M];
    for (int32_t i = 0; i < M; ++i)
        re[i] = pairs[2 * ReversedBits(i, M)], im[i] = pairs[2 * ReversedBits(i, M) + 1];
    PlainStages<false>(re, im, M, stageCos, stageSin);
    for (int32_t i = 0; i < M; ++i)
        dst[2 * i] = im[i] * scale, dst[2 * i + 1] = re[i] * scale;
}

template <int32_t M>
[[gnu::noinline]] void SmallForward(double* dst, const double* src, const double* stageCos, const double* stageSin,
                                    const double* cos, const double* sin) noexcept
{
    constexpr int32_t kVectors = M / 4;
    V zr[kVectors], zi[kVectors];
    SmallFromPairs<M>(src, stageCos, stageSin, zr, zi);
    const double r0 = zr[0][0], i0 = zi[0][0];
    for (int32_t c = 0; c < kVectors; ++c)
    {
        const int32_t a = kVectors - 1 - c, b = (kVectors - c) % kVectors;
        JoinBins(dst + 8 * c, zr[c], zi[c], Mirror(zr[a], zr[b]), Mirror(zi[a], zi[b]), cos + 4 * c, sin + 4 * c);
    }
    dst[0] = r0 + i0;
    dst[1] = r0 - i0;
}

template <int32_t M>
[[gnu::noinline]] void SmallInverse(double* dst, const double* src, const double* stageCos, const double* stageSin,
                                    const double* cos, const double* sin, double scale) noexcept
{
    constexpr int32_t kVectors = M / 4;
    V xr[kVectors], xi[kVectors];
    for (int32_t c = 0; c < kVectors; ++c)
        Deinterleave(Load(src + 8 * c), Load(src + 8 * c + 4), xr[c], xi[c]);
    // The joined spectrum as SplitBins makes it, its parts swapped as the transform takes them.
    V re[kVectors], im[kVectors];
    for (int32_t c = 0; c < kVectors; ++c)
    {
        const int32_t a = kVectors - 1 - c, b = (kVectors - c) % kVectors;
        const V cr = Mirror(xr[a], xr[b]), mi = Mirror(xi[a], xi[b]);
        const V er = xr[c] + cr, ei = xi[c] - mi;
        V orr = xr[c] - cr, oi = xi[c] + mi;
        Times(orr, oi, Load(cos + 4 * c), Load(sin + 4 * c));
        re[c] = ei + orr, im[c] = er - oi;
    }
    // Bin 0 from R0 and R(N/2), blended in (a lane written through memory would stall the loads).
    const V x0 = xr[0], y0 = xi[0];
    re[0] = __builtin_shufflevector(re[0], x0 - y0, 4, 1, 2, 3);
    im[0] = __builtin_shufflevector(im[0], x0 + y0, 4, 1, 2, 3);
    V zr[kVectors], zi[kVectors];
    SmallFromNatural<M>(re, im, stageCos, stageSin, zr, zi);
    const V scales = Splat(scale);
    for (int32_t c = 0; c < kVectors; ++c)
    {
        V out0, out1;
        Interleave(zi[c] * scales, zr[c] * scales, out0, out1);
        Store(dst + 8 * c, out0);
        Store(dst + 8 * c + 4, out1);
    }
}

/// The inverse of 8 points (m = 4) in two vectors: the general path's operations on the same values
/// (the split's bins, the one radix-4 butterfly of PlainStages, the scaled swapped pairs), so the
/// same bits, placed in the lanes so that few shuffles lie between the loads and the stores: the
/// mirrored bins come straight from the loaded halves, and the butterfly's sums of the points j and
/// j + 2 are made as (imaginary, real) pairs, the order in which they are stored. The chain from
/// the loads to the stores is what a batch of these waits on, more than the count of operations.
[[gnu::noinline]] void Inverse8(double* dst, const double* src, const double* cos, const double* sin,
                                double scale) noexcept
{
    const V p0 = Load(src), p1 = Load(src + 4);                   // (R0, R4, R1, I1), (R2, I2, R3, I3)
    const V lo = __builtin_shufflevector(p0, p1, 0, 1, 4, 5);     // (R0, R4, R2, I2)
    const V hi = __builtin_shufflevector(p0, p1, 2, 3, 6, 7);     // (R1, I1, R3, I3)
    const V turned = __builtin_shufflevector(p1, p0, 2, 3, 6, 7); // (R3, I3, R1, I1)
    const V xr = __builtin_shufflevector(lo, hi, 0, 4, 2, 6);     // (R0, R1, R2, R3)
    const V xi = __builtin_shufflevector(lo, hi, 1, 5, 3, 7);     // (R4, I1, I2, I3)
    const V cr = __builtin_shufflevector(lo, turned, 0, 4, 2, 6); // (R0, R3, R2, R1): bin 4 - k
    const V mi = __builtin_shufflevector(lo, turned, 1, 5, 3, 7); // (R4, I3, I2, I1)
    const V er = xr + cr, ei = xi - mi;
    V orr = xr - cr, oi = xi + mi;
    Times(orr, oi, Load(cos), Load(sin));
    // The joined spectrum with its parts swapped (re the sums, im the differences), bin 0 from R0
    // and R4.
    const V re = __builtin_shufflevector(ei + orr, xr - xi, 4, 1, 2, 3);
    const V im = __builtin_shufflevector(er - oi, xr + xi, 4, 1, 2, 3);
    // The one radix-4 butterfly of the transform, on the points in bit-reversed order (0, 2, 1, 3):
    // x holds the points 0 and 1, y the points 2 and 3, each as (im, re).
    const V low = __builtin_shufflevector(im, re, 0, 4, 2, 6);  // points 0 and 2
    const V high = __builtin_shufflevector(im, re, 1, 5, 3, 7); // points 1 and 3
    const V x = __builtin_shufflevector(low, high, 0, 1, 4, 5);
    const V y = __builtin_shufflevector(low, high, 2, 3, 6, 7);
    const V s = x + y, d = x - y;                          // (si, sr, ti, tr), (di, dr, vi, vr)
    const V p = __builtin_shufflevector(s, d, 0, 1, 4, 5); // (si, sr, di, dr)
    const V q = __builtin_shufflevector(s, d, 2, 3, 7, 6); // (ti, tr, vr, vi)
    const V sum = p + q, difference = p - q;
    // Point 1 is (di - vr, dr + vi), point 3 (di + vr, dr - vi).
    const V scales = Splat(scale);
    Store(dst, __builtin_shufflevector(sum, difference, 0, 1, 6, 3) * scales);
    Store(dst + 4, __builtin_shufflevector(difference, sum, 0, 1, 6, 3) * scales);
}
} // namespace

void realFFTSmallForwardDouble(double* dst, const double* src, int32_t m, const double* stageCos,
                               const double* stageSin, const double* cos, const double* sin) noexcept
{
    if (m == 1)
        TinyForward<1>(dst, src, stageCos, stageSin, cos, sin);
    else if (m == 2)
        TinyForward<2>(dst, src, stageCos, stageSin, cos, sin);
    else if (m == 4)
        TinyForward<4>(dst, src, stageCos, stageSin, cos, sin);
    else if (m == 8)
        SmallForward<8>(dst, src, stageCos, stageSin, cos, sin);
    else if (m == 16)
        SmallForward<16>(dst, src, stageCos, stageSin, cos, sin);
    else if (m == 32)
        SmallForward<32>(dst, src, stageCos, stageSin, cos, sin);
}

void realFFTSmallInverseDouble(double* dst, const double* src, int32_t m, const double* stageCos,
                               const double* stageSin, const double* cos, const double* sin, double scale) noexcept
{
    if (m == 1)
        TinyInverse<1>(dst, src, stageCos, stageSin, cos, sin, scale);
    else if (m == 2)
        TinyInverse<2>(dst, src, stageCos, stageSin, cos, sin, scale);
    else if (m == 4)
        Inverse8(dst, src, cos, sin, scale);
    else if (m == 8)
        SmallInverse<8>(dst, src, stageCos, stageSin, cos, sin, scale);
    else if (m == 16)
        SmallInverse<16>(dst, src, stageCos, stageSin, cos, sin, scale);
    else if (m == 32)
        SmallInverse<32>(dst, src, stageCos, stageSin, cos, sin, scale);
}

void complexFFTPassesDouble(double* re, double* im, int32_t m, const double* cos, const double* sin,
                            int32_t sign) noexcept
{
    if (sign > 0)
        Stages<true>(re, im, m, cos, sin);
    else
        Stages<false>(re, im, m, cos, sin);
}

void complexFFTFromPairsDouble(double* re, double* im, const double* pairs, const int32_t* reverse, int32_t m,
                               const double* cos, const double* sin, int32_t sign, double scale) noexcept
{
    if (sign > 0)
        StagesFromPairs<true>(re, im, pairs, reverse, m, cos, sin, scale);
    else
        StagesFromPairs<false>(re, im, pairs, reverse, m, cos, sin, scale);
}

void joinRealSpectrumDouble(double* dst, const double* re, const double* im, int32_t m, const double* cos,
                            const double* sin, const double* mirrorCos, const double* mirrorSin) noexcept
{
    // The halves' sums doubled: exact.
    dst[0] = 2.0 * (re[0] + im[0]);
    dst[1] = 2.0 * (re[0] - im[0]);
    // Bins k .. k + 3 a vector, their mirrors m - k - 3 .. m - k (read reversed) made beside them
    // from the same sums while the two stay apart, then the bins around the middle one by one.
    int32_t k = 1;
    for (; 2 * k + 6 < m; k += 4)
        JoinBinsWithMirrors(dst + 2 * k, dst + 2 * (m - k - 3), Load(re + k), Load(im + k),
                            Reversed(Load(re + m - k - 3)), Reversed(Load(im + m - k - 3)), cos + k, sin + k,
                            mirrorCos + k, mirrorSin + k);
    for (int32_t b = k; b <= m - k; ++b)
        JoinBins<true>(dst + 2 * b, re[b], im[b], re[m - b], im[m - b], cos + b, sin + b);
}

void splitRealSpectrumDouble(double* pairs, const double* src, int32_t m, const double* cos, const double* sin) noexcept
{
    pairs[0] = src[0] - src[1];
    pairs[1] = src[0] + src[1];
    int32_t k = 1;
    for (; k + 4 <= m; k += 4)
    {
        V zr, zi, out0, out1;
        SplitBins(src, m, k, cos, sin, zr, zi);
        Interleave(zi, zr, out0, out1);
        Store(pairs + 2 * k, out0);
        Store(pairs + 2 * k + 4, out1);
    }
    for (; k < m; ++k)
        SplitBin(src, m, k, cos, sin, pairs[2 * k + 1], pairs[2 * k]);
}

void complexFFTRadix4FromPairsDouble(double* re, double* im, const double* pairs, const int32_t* reverse, int32_t m,
                                     const double* cos, const double* sin, int32_t sign, double scale) noexcept
{
    if (sign > 0)
        StagesFromPairs<true>(re, im, pairs, reverse, m, cos, sin, scale, false);
    else
        StagesFromPairs<false>(re, im, pairs, reverse, m, cos, sin, scale, false);
}

void joinRealSpectrumRadix2Double(double* dst, const double* re, const double* im, int32_t m, const double* stageCos,
                                  const double* stageSin, const double* cos, const double* sin, const double* mirrorCos,
                                  const double* mirrorSin) noexcept
{
    const int32_t h = m / 2, q = h / 2;
    stageCos += h - 1;
    stageSin += h - 1;
    {
        double ar = re[0], ai = im[0], br = re[h], bi = im[h];
        Radix2(ar, ai, br, bi, stageCos[0], stageSin[0]);
        dst[0] = 2.0 * (ar + ai);
        dst[1] = 2.0 * (ar - ai);
        JoinBins<true>(dst + 2 * h, br, bi, br, bi, cos + h, sin + h);
    }
    int32_t j = 1;
    // The points j .. j + 3 a vector, their mirrors h - j - 3 .. h - j beside them.
    for (; j + 4 <= q; j += 4)
        JoinRadix2Step<V>(dst, re, im, h, j, h - j - 3, stageCos, stageSin, cos, sin, mirrorCos, mirrorSin);
    if (q >= 4 && 2 * q == h)
    {
        // j = q - 3: the last three points and their mirrors, with the middle point q (its own
        // mirror) in the last lane of both vectors; its bins are written twice, with the same bits.
        JoinRadix2Step<V>(dst, re, im, h, j, h - j - 3, stageCos, stageSin, cos, sin, mirrorCos, mirrorSin);
        return;
    }
    for (; j < q; ++j)
        JoinRadix2Step<double>(dst, re, im, h, j, h - j, stageCos, stageSin, cos, sin, mirrorCos, mirrorSin);
    if (q >= 1 && 2 * q == h)
    {
        double ar = re[q], ai = im[q], br = re[h + q], bi = im[h + q];
        Radix2(ar, ai, br, bi, stageCos[q], stageSin[q]);
        JoinBins<true>(dst + 2 * q, ar, ai, br, bi, cos + q, sin + q);
        JoinBins<true>(dst + 2 * (h + q), br, bi, ar, ai, cos + h + q, sin + h + q);
    }
}

void radix2ToSamplesDouble(double* dst, const double* re, const double* im, int32_t m, const double* stageCos,
                           const double* stageSin) noexcept
{
    const int32_t h = m / 2;
    stageCos += h - 1;
    stageSin += h - 1;
    int32_t j = 0;
    for (; j + 4 <= h; j += 4)
    {
        V ar = LoadHeld(re + j), ai = LoadHeld(im + j), br = LoadHeld(re + h + j), bi = LoadHeld(im + h + j);
        Radix2(ar, ai, br, bi, LoadHeld(stageCos + j), LoadHeld(stageSin + j));
        V out0, out1;
        Interleave(ai, ar, out0, out1);
        Store(dst + 2 * j, out0);
        Store(dst + 2 * j + 4, out1);
        Interleave(bi, br, out0, out1);
        Store(dst + 2 * (h + j), out0);
        Store(dst + 2 * (h + j) + 4, out1);
    }
    for (; j < h; ++j)
    {
        double ar = re[j], ai = im[j], br = re[h + j], bi = im[h + j];
        Radix2(ar, ai, br, bi, stageCos[j], stageSin[j]);
        dst[2 * j] = ai, dst[2 * j + 1] = ar;
        dst[2 * (h + j)] = bi, dst[2 * (h + j) + 1] = br;
    }
}
void splitRealSpectrumPlanarDouble(double* re, double* im, const double* src, int32_t m, const double* cos,
                                   const double* sin) noexcept
{
    re[0] = src[0] - src[1];
    im[0] = src[0] + src[1];
    // Runs of four bins k .. k + 3 from k = 1 and their mirrors m - k - 3 .. m - k (read and written
    // reversed) while the two stay apart, then the bins up to the middle one by one.
    int32_t k = 1;
    for (; 2 * k + 6 < m; k += 4)
    {
        V xr, xi, cr, mi;
        Deinterleave(Load(src + 2 * k), Load(src + 2 * k + 4), xr, xi);
        DeinterleaveReversed(Load(src + 2 * (m - k - 3)), Load(src + 2 * (m - k - 1)), cr, mi);
        V zr, zi, yr, yi;
        SplitWithMirror(xr, xi, cr, mi, LoadHeld(cos + k), LoadHeld(sin + k), zr, zi, yr, yi);
        Store(re + k, zi), Store(im + k, zr);
        Store(re + m - k - 3, Reversed(yi)), Store(im + m - k - 3, Reversed(yr));
    }
    for (; 2 * k <= m; ++k)
    {
        double zr, zi, yr, yi;
        SplitWithMirror(src[2 * k], src[2 * k + 1], src[2 * (m - k)], src[2 * (m - k) + 1], cos[k], sin[k], zr, zi, yr,
                        yi);
        re[k] = zi, im[k] = zr;
        if (2 * k != m)
            re[m - k] = yi, im[m - k] = yr;
    }
}

namespace
{
/// The first sweep of the stages gathering from the two arrays inRe and inIm, times scale (a power
/// of two) when it is not 1; with Permuted into runs of four in the order 0, 2, 1, 3.
template <bool Permuted = false>
void FirstSweepFromPlanar(double* re, double* im, const double* inRe, const double* inIm, const int32_t* reverse,
                          int32_t m, const double* cos, const double* sin, double scale) noexcept
{
    const auto fromPlanar = [=](int32_t k, V& r, V& i)
    {
        r = Load(inRe + k);
        i = Load(inIm + k);
    };
    if (scale == 1.0)
        FirstSweepGathered<false, false, false, Permuted>(re, im, fromPlanar, reverse, m, cos, sin);
    else
        FirstSweepGathered<false, false, true, Permuted>(re, im, fromPlanar, reverse, m, cos, sin, scale);
}
} // namespace

void complexFFTRadix4FromPlanarDouble(double* re, double* im, const double* inRe, const double* inIm,
                                      const int32_t* reverse, int32_t m, const double* cos, const double* sin,
                                      double scale) noexcept
{
    FirstSweepFromPlanar(re, im, inRe, inIm, reverse, m, cos, sin, scale);
    LaterStages<false>(re, im, m, cos, sin, false, false);
}

void complexFFTFromPlanarToSamplesDouble(double* dst, double* re, double* im, const double* inRe, const double* inIm,
                                         const int32_t* reverse, int32_t m, const double* cos, const double* sin,
                                         double scale) noexcept
{
    // Every pass works on the values in runs of four in the order 0, 2, 1, 3, as the twiddles are
    // laid out: the stages work lane by lane, and the last pass writes the pairs with fewer shuffles.
    FirstSweepFromPlanar<true>(re, im, inRe, inIm, reverse, m, cos, sin, scale);
    if ((m & 0x55555555) == 0)
    {
        // An odd power of two: the radix-4 stages, then the radix-2 stage as the samples are written.
        LaterStages<false>(re, im, m, cos, sin, false, false);
        Radix2ToSamplesPermuted(dst, re, im, m, cos, sin);
        return;
    }
    // Every stage before the last keeps within a quarter of the points.
    const int32_t quarter = m / 4;
    for (int32_t q = 0; q < 4; ++q)
        GroupStages<false>(re + q * quarter, im + q * quarter, quarter, cos, sin, false);
    Radix4ToSamples<true>(dst, re, im, m, cos, sin);
}
} // namespace ze::tier::ZE_TIER
