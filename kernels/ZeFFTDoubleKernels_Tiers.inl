// The double complex FFT's butterfly passes, once per kernel tier: two radix-2 passes a sweep.
#include "kernels/ZeFFTDoubleKernels.h"
#include "kernels/ZeKernelLanes.inl"

namespace ze::tier::ZE_TIER
{
namespace
{
using V = Vec<double>;

/// One butterfly (lanes or single values alike, the same operations in the same order).
template <class T> ZE_LANE_INLINE void Butterfly(T& ar, T& ai, T& br, T& bi, T wr, T wi) noexcept
{
    const T tr = br * wr - bi * wi;
    const T ti = br * wi + bi * wr;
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

/// Every pass one after another, one butterfly at a time: the small transforms.
void PlainPasses(double* re, double* im, int32_t m, const double* cos, const double* sin) noexcept
{
    for (int32_t h = 1; h < m; h *= 2)
        for (int32_t start = 0; start < m; start += 2 * h)
            for (int32_t j = 0; j < h; ++j)
                Butterfly(re[start + j], im[start + j], re[start + j + h], im[start + j + h], cos[h - 1 + j],
                          sin[h - 1 + j]);
}

/// The passes of 1 and 2 butterflies per group in one sweep, four groups of four a step: the
/// groups transposed into lanes, each lane the butterflies of its group.
void FirstTwoPasses(double* re, double* im, int32_t m, const double* cos, const double* sin) noexcept
{
    const V w1r = Splat(cos[0]), w1i = Splat(sin[0]);
    const V w20r = Splat(cos[1]), w20i = Splat(sin[1]);
    const V w21r = Splat(cos[2]), w21i = Splat(sin[2]);
    for (int32_t s = 0; s < m; s += 16)
    {
        V r0 = Load(re + s), r1 = Load(re + s + 4), r2 = Load(re + s + 8), r3 = Load(re + s + 12);
        V i0 = Load(im + s), i1 = Load(im + s + 4), i2 = Load(im + s + 8), i3 = Load(im + s + 12);
        Transpose(r0, r1, r2, r3);
        Transpose(i0, i1, i2, i3);
        Butterfly(r0, i0, r1, i1, w1r, w1i);
        Butterfly(r2, i2, r3, i3, w1r, w1i);
        Butterfly(r0, i0, r2, i2, w20r, w20i);
        Butterfly(r1, i1, r3, i3, w21r, w21i);
        Transpose(r0, r1, r2, r3);
        Transpose(i0, i1, i2, i3);
        Store(re + s, r0), Store(re + s + 4, r1), Store(re + s + 8, r2), Store(re + s + 12, r3);
        Store(im + s, i0), Store(im + s + 4, i1), Store(im + s + 8, i2), Store(im + s + 12, i3);
    }
}

/// The passes of h and 2h butterflies per group (h >= 4) in one sweep, four butterflies a step.
void TwoPasses(double* re, double* im, int32_t m, int32_t h, const double* cos, const double* sin) noexcept
{
    const double* c1 = cos + h - 1;
    const double* s1 = sin + h - 1;
    const double* c2 = cos + 2 * h - 1;
    const double* s2 = sin + 2 * h - 1;
    for (int32_t start = 0; start < m; start += 4 * h)
    {
        double* r = re + start;
        double* i = im + start;
        for (int32_t j = 0; j < h; j += 4)
        {
            V r0 = Load(r + j), r1 = Load(r + j + h), r2 = Load(r + j + 2 * h), r3 = Load(r + j + 3 * h);
            V i0 = Load(i + j), i1 = Load(i + j + h), i2 = Load(i + j + 2 * h), i3 = Load(i + j + 3 * h);
            const V w1r = Load(c1 + j), w1i = Load(s1 + j);
            Butterfly(r0, i0, r1, i1, w1r, w1i);
            Butterfly(r2, i2, r3, i3, w1r, w1i);
            Butterfly(r0, i0, r2, i2, Load(c2 + j), Load(s2 + j));
            Butterfly(r1, i1, r3, i3, Load(c2 + h + j), Load(s2 + h + j));
            Store(r + j, r0), Store(r + j + h, r1), Store(r + j + 2 * h, r2), Store(r + j + 3 * h, r3);
            Store(i + j, i0), Store(i + j + h, i1), Store(i + j + 2 * h, i2), Store(i + j + 3 * h, i3);
        }
    }
}

/// The pass of h butterflies per group (h >= 4) alone, four butterflies a step.
void OnePass(double* re, double* im, int32_t m, int32_t h, const double* cos, const double* sin) noexcept
{
    const double* c = cos + h - 1;
    const double* s = sin + h - 1;
    for (int32_t start = 0; start < m; start += 2 * h)
    {
        double* r = re + start;
        double* i = im + start;
        for (int32_t j = 0; j < h; j += 4)
        {
            V ar = Load(r + j), br = Load(r + j + h), ai = Load(i + j), bi = Load(i + j + h);
            Butterfly(ar, ai, br, bi, Load(c + j), Load(s + j));
            Store(r + j, ar), Store(r + j + h, br), Store(i + j, ai), Store(i + j + h, bi);
        }
    }
}
} // namespace

void complexFFTPassesDouble(double* re, double* im, int32_t m, const double* cos, const double* sin) noexcept
{
    if (m < 16)
    {
        PlainPasses(re, im, m, cos, sin);
        return;
    }
    // The passes whose groups fit a block of 1024 values (16 KB of real and imaginary parts) run
    // block after block while the block stays in the first-level cache; the later passes sweep the
    // whole arrays. The passes pair up as without blocks and every butterfly is the same, so the
    // bits are the same: only independent butterflies change their order.
    constexpr int32_t kBlock = 1024;
    const int32_t block = m < kBlock ? m : kBlock;
    int32_t h = 4;
    for (int32_t b = 0; b < m; b += block)
    {
        FirstTwoPasses(re + b, im + b, block, cos, sin);
        for (h = 4; 4 * h <= block; h *= 4)
            TwoPasses(re + b, im + b, block, h, cos, sin);
    }
    for (; 4 * h <= m; h *= 4)
        TwoPasses(re, im, m, h, cos, sin);
    if (h < m)
        OnePass(re, im, m, h, cos, sin);
}

void joinRealSpectrumDouble(double* dst, const double* re, const double* im, int32_t m, const double* cos,
                            const double* sin) noexcept
{
    dst[0] = re[0] + im[0];
    dst[1] = re[0] - im[0];
    int32_t k = 1;
    const V half = Splat(0.5), minusHalf = Splat(-0.5);
    // Bins k .. k + 3 a vector, their mirrors m - k .. m - k - 3 read reversed.
    for (; k + 4 <= m; k += 4)
    {
        const V zr = Load(re + k), zi = Load(im + k);
        const V mr = Load(re + m - k - 3), mi = Load(im + m - k - 3);
        const V cr = __builtin_shufflevector(mr, mr, 3, 2, 1, 0);
        const V ci = -__builtin_shufflevector(mi, mi, 3, 2, 1, 0);
        const V er = half * (zr + cr), ei = half * (zi + ci);
        const V orr = half * (zi - ci), oi = minusHalf * (zr - cr);
        const V wr = Load(cos + k), wi = -Load(sin + k);
        const V xr = er + wr * orr - wi * oi;
        const V xi = ei + wr * oi + wi * orr;
        Store(dst + 2 * k, __builtin_shufflevector(xr, xi, 0, 4, 1, 5));
        Store(dst + 2 * k + 4, __builtin_shufflevector(xr, xi, 2, 6, 3, 7));
    }
    for (; k < m; ++k)
    {
        const double zr = re[k], zi = im[k];
        const double cr = re[m - k], ci = -im[m - k];
        const double er = 0.5 * (zr + cr), ei = 0.5 * (zi + ci);
        const double orr = 0.5 * (zi - ci), oi = -0.5 * (zr - cr);
        const double wr = cos[k], wi = -sin[k];
        dst[2 * k] = er + wr * orr - wi * oi;
        dst[2 * k + 1] = ei + wr * oi + wi * orr;
    }
}

void splitRealSpectrumDouble(double* re, double* im, const double* src, int32_t m, const double* cos,
                             const double* sin) noexcept
{
    re[0] = src[0] + src[1];
    im[0] = src[0] - src[1];
    int32_t k = 1;
    for (; k + 4 <= m; k += 4)
    {
        const V p0 = Load(src + 2 * k), p1 = Load(src + 2 * k + 4);
        const V xr = __builtin_shufflevector(p0, p1, 0, 2, 4, 6), xi = __builtin_shufflevector(p0, p1, 1, 3, 5, 7);
        // Bins m - k .. m - k - 3: the pairs from m - k - 3 on, reversed.
        const V q0 = Load(src + 2 * (m - k - 3)), q1 = Load(src + 2 * (m - k - 1));
        const V cr = __builtin_shufflevector(q0, q1, 6, 4, 2, 0);
        const V ci = -__builtin_shufflevector(q0, q1, 7, 5, 3, 1);
        const V er = xr + cr, ei = xi + ci;
        const V dr = xr - cr, di = xi - ci;
        const V wr = Load(cos + k), wi = Load(sin + k);
        const V orr = dr * wr - di * wi, oi = dr * wi + di * wr;
        Store(re + k, er - oi);
        Store(im + k, ei + orr);
    }
    for (; k < m; ++k)
    {
        const double xr = src[2 * k], xi = src[2 * k + 1];
        const double cr = src[2 * (m - k)], ci = -src[2 * (m - k) + 1];
        const double er = xr + cr, ei = xi + ci;
        const double dr = xr - cr, di = xi - ci;
        const double wr = cos[k], wi = sin[k];
        const double orr = dr * wr - di * wi, oi = dr * wi + di * wr;
        re[k] = er - oi;
        im[k] = ei + orr;
    }
}
} // namespace ze::tier::ZE_TIER
