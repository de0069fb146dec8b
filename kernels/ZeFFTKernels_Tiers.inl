// Kernel tiers: Base, AVX2 and AVX512
// Real FFT in Perm order, once per kernel tier: split, radix-4 Stockham passes, untangle.
#include "kernels/ZeFFTKernels.h"
#include "kernels/ZeKernelLanes.inl"

namespace ze::tier::ZE_TIER
{
namespace
{
using V = Vec<float>;
constexpr int32_t kL = kLanes<float>;
static_assert(ZeFFTBroadcastStride == kL, "the passes of at least a vector of columns broadcast their twiddles");
static_assert(ZeFFTTwiddleGroup == kL, "the first pass reads its twiddles a vector of groups at a time");

#if defined(__AVX512VL__)
/// Lanes of a and b (b's numbered 8 to 15) in the order i0..i7: one two-source permute, where the
/// AVX2 forms need an in-lane shuffle and a lane-crossing one per result.
template <int I0, int I1, int I2, int I3, int I4, int I5, int I6, int I7> ZE_LANE_INLINE V Pick(V a, V b) noexcept
{
    return reinterpret_cast<V>(_mm256_permutex2var_ps(
        reinterpret_cast<__m256>(a), _mm256_setr_epi32(I0, I1, I2, I3, I4, I5, I6, I7), reinterpret_cast<__m256>(b)));
}
#endif

/// One radix-4 butterfly with its three twiddles, for floats or lanes alike (same operation order).
template <class T> struct Radix4
{
    T y0r, y0i, y1r, y1i, y2r, y2i, y3r, y3i;

    ZE_LANE_INLINE Radix4(T ar, T ai, T br, T bi, T cr, T ci, T dr, T di, T w1r, T w1i, T w2r, T w2i, T w3r,
                          T w3i) noexcept
    {
        const T apcR = ar + cr, apcI = ai + ci;
        const T amcR = ar - cr, amcI = ai - ci;
        const T bpdR = br + dr, bpdI = bi + di;
        const T bmdR = br - dr, bmdI = bi - di;
        y0r = apcR + bpdR;
        y0i = apcI + bpdI;
        const T t1r = amcR + bmdI, t1i = amcI - bmdR;
        const T t2r = apcR - bpdR, t2i = apcI - bpdI;
        const T t3r = amcR - bmdI, t3i = amcI + bmdR;
        y1r = w1r * t1r - w1i * t1i;
        y1i = w1r * t1i + w1i * t1r;
        y2r = w2r * t2r - w2i * t2i;
        y2i = w2r * t2i + w2i * t2r;
        y3r = w3r * t3r - w3i * t3i;
        y3i = w3r * t3i + w3i * t3r;
    }
};

/// The radix-4 butterfly of a last pass, whose twiddles are all 1: the same sums without the products.
template <class T> struct Radix4Plain
{
    T y0r, y0i, y1r, y1i, y2r, y2i, y3r, y3i;

    ZE_LANE_INLINE Radix4Plain(T ar, T ai, T br, T bi, T cr, T ci, T dr, T di) noexcept
    {
        const T apcR = ar + cr, apcI = ai + ci;
        const T amcR = ar - cr, amcI = ai - ci;
        const T bpdR = br + dr, bpdI = bi + di;
        const T bmdR = br - dr, bmdI = bi - di;
        y0r = apcR + bpdR;
        y0i = apcI + bpdI;
        y1r = amcR + bmdI;
        y1i = amcI - bmdR;
        y2r = apcR - bpdR;
        y2i = apcI - bpdI;
        y3r = amcR - bmdI;
        y3i = amcI + bmdR;
    }
};

/// out[4i + r] = o_r[i] for eight i.
ZE_LANE_INLINE void Interleave4(float* out, V o0, V o1, V o2, V o3) noexcept
{
#if defined(__AVX512VL__)
    // Pairs of o0, o1 and of o2, o3 in-lane, then a two-source permute of those pairs per store.
    const __m256 a0 = reinterpret_cast<__m256>(o0), a1 = reinterpret_cast<__m256>(o1);
    const __m256 a2 = reinterpret_cast<__m256>(o2), a3 = reinterpret_cast<__m256>(o3);
    const __m256d l01 = _mm256_castps_pd(_mm256_unpacklo_ps(a0, a1)),
                  h01 = _mm256_castps_pd(_mm256_unpackhi_ps(a0, a1));
    const __m256d l23 = _mm256_castps_pd(_mm256_unpacklo_ps(a2, a3)),
                  h23 = _mm256_castps_pd(_mm256_unpackhi_ps(a2, a3));
    const __m256i lo = _mm256_setr_epi64x(0, 4, 1, 5), hi = _mm256_setr_epi64x(2, 6, 3, 7);
    _mm256_storeu_pd(reinterpret_cast<double*>(out), _mm256_permutex2var_pd(l01, lo, l23));
    _mm256_storeu_pd(reinterpret_cast<double*>(out + 8), _mm256_permutex2var_pd(h01, lo, h23));
    _mm256_storeu_pd(reinterpret_cast<double*>(out + 16), _mm256_permutex2var_pd(l01, hi, l23));
    _mm256_storeu_pd(reinterpret_cast<double*>(out + 24), _mm256_permutex2var_pd(h01, hi, h23));
#elif defined(__AVX2__)
    // A 4 x 4 transpose within each half, then the halves paired: four lane-crossing shuffles
    // instead of eight.
    const __m256 a0 = reinterpret_cast<__m256>(o0), a1 = reinterpret_cast<__m256>(o1);
    const __m256 a2 = reinterpret_cast<__m256>(o2), a3 = reinterpret_cast<__m256>(o3);
    const __m256d l01 = _mm256_castps_pd(_mm256_unpacklo_ps(a0, a1)),
                  h01 = _mm256_castps_pd(_mm256_unpackhi_ps(a0, a1));
    const __m256d l23 = _mm256_castps_pd(_mm256_unpacklo_ps(a2, a3)),
                  h23 = _mm256_castps_pd(_mm256_unpackhi_ps(a2, a3));
    const __m256 c0 = _mm256_castpd_ps(_mm256_unpacklo_pd(l01, l23)); // i = 0 | 4
    const __m256 c1 = _mm256_castpd_ps(_mm256_unpackhi_pd(l01, l23)); // i = 1 | 5
    const __m256 c2 = _mm256_castpd_ps(_mm256_unpacklo_pd(h01, h23)); // i = 2 | 6
    const __m256 c3 = _mm256_castpd_ps(_mm256_unpackhi_pd(h01, h23)); // i = 3 | 7
    _mm256_storeu_ps(out, _mm256_permute2f128_ps(c0, c1, 0x20));
    _mm256_storeu_ps(out + 8, _mm256_permute2f128_ps(c2, c3, 0x20));
    _mm256_storeu_ps(out + 16, _mm256_permute2f128_ps(c0, c1, 0x31));
    _mm256_storeu_ps(out + 24, _mm256_permute2f128_ps(c2, c3, 0x31));
#else
    const V t0 = __builtin_shufflevector(o0, o1, 0, 8, 1, 9, 2, 10, 3, 11);
    const V t1 = __builtin_shufflevector(o0, o1, 4, 12, 5, 13, 6, 14, 7, 15);
    const V u0 = __builtin_shufflevector(o2, o3, 0, 8, 1, 9, 2, 10, 3, 11);
    const V u1 = __builtin_shufflevector(o2, o3, 4, 12, 5, 13, 6, 14, 7, 15);
    Store(out, __builtin_shufflevector(t0, u0, 0, 1, 8, 9, 2, 3, 10, 11));
    Store(out + 8, __builtin_shufflevector(t0, u0, 4, 5, 12, 13, 6, 7, 14, 15));
    Store(out + 16, __builtin_shufflevector(t1, u1, 0, 1, 8, 9, 2, 3, 10, 11));
    Store(out + 24, __builtin_shufflevector(t1, u1, 4, 5, 12, 13, 6, 7, 14, 15));
#endif
}

/// Groups of four lanes: out = o0.lo, o1.lo, o2.lo, o3.lo, o0.hi, o1.hi, o2.hi, o3.hi.
ZE_LANE_INLINE void Interleave4x4(float* out, V o0, V o1, V o2, V o3) noexcept
{
    Store(out, __builtin_shufflevector(o0, o1, 0, 1, 2, 3, 8, 9, 10, 11));
    Store(out + 8, __builtin_shufflevector(o2, o3, 0, 1, 2, 3, 8, 9, 10, 11));
    Store(out + 16, __builtin_shufflevector(o0, o1, 4, 5, 6, 7, 12, 13, 14, 15));
    Store(out + 24, __builtin_shufflevector(o2, o3, 4, 5, 6, 7, 12, 13, 14, 15));
}

/// even = lo[0], lo[2], ..., hi[6]; odd = lo[1], lo[3], ..., hi[7]: interleaved pairs split in two.
/// With AVX-512VL a two-source permute per result, unless TwoSource is false: the forward
/// transform's split sweep, which does nothing else, runs faster with the AVX2 form.
template <bool TwoSource = true> ZE_LANE_INLINE void SplitPairs(V lo, V hi, V& even, V& odd) noexcept
{
#if defined(__AVX512VL__)
    if constexpr (TwoSource)
    {
        even = Pick<0, 2, 4, 6, 8, 10, 12, 14>(lo, hi);
        odd = Pick<1, 3, 5, 7, 9, 11, 13, 15>(lo, hi);
        return;
    }
#endif
#if defined(__AVX2__)
    // One in-lane shuffle and one swap of the middle quarters each, where a general permutation
    // takes two lane-crossing ones and a blend.
    const auto quarters = [](__m256 v) { return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(v), 0xD8)); };
    even = reinterpret_cast<V>(
        quarters(_mm256_shuffle_ps(reinterpret_cast<__m256>(lo), reinterpret_cast<__m256>(hi), 0x88)));
    odd = reinterpret_cast<V>(
        quarters(_mm256_shuffle_ps(reinterpret_cast<__m256>(lo), reinterpret_cast<__m256>(hi), 0xDD)));
#else
    even = __builtin_shufflevector(lo, hi, 0, 2, 4, 6, 8, 10, 12, 14);
    odd = __builtin_shufflevector(lo, hi, 1, 3, 5, 7, 9, 11, 13, 15);
#endif
}

/// SplitPairs with both results reversed: even = hi[6], hi[4], ..., lo[0]; odd = hi[7], ..., lo[1].
ZE_LANE_INLINE void SplitPairsReversed(V lo, V hi, V& even, V& odd) noexcept
{
#if defined(__AVX512VL__)
    even = Pick<14, 12, 10, 8, 6, 4, 2, 0>(lo, hi);
    odd = Pick<15, 13, 11, 9, 7, 5, 3, 1>(lo, hi);
#elif defined(__AVX2__)
    const auto quarters = [](__m256 v) { return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(v), 0x72)); };
    even = reinterpret_cast<V>(
        quarters(_mm256_shuffle_ps(reinterpret_cast<__m256>(hi), reinterpret_cast<__m256>(lo), 0x22)));
    odd = reinterpret_cast<V>(
        quarters(_mm256_shuffle_ps(reinterpret_cast<__m256>(hi), reinterpret_cast<__m256>(lo), 0x77)));
#else
    even = __builtin_shufflevector(lo, hi, 14, 12, 10, 8, 6, 4, 2, 0);
    odd = __builtin_shufflevector(lo, hi, 15, 13, 11, 9, 7, 5, 3, 1);
#endif
}

/// *p in every lane, as it is: a broadcast load, without the addition of Splat (which turns -0
/// into +0; the tables of the passes that broadcast their twiddles hold +0 already).
ZE_LANE_INLINE V Broadcast(const float* p) noexcept
{
#if defined(__AVX__)
    return reinterpret_cast<V>(_mm256_broadcast_ss(p));
#else
    const float x = *p;
    return V{x, x, x, x, x, x, x, x};
#endif
}

ZE_LANE_INLINE V Reverse(V v) noexcept
{
    return __builtin_shufflevector(v, v, 7, 6, 5, 4, 3, 2, 1, 0);
}

/// Stores a pass's outputs: split into the real and imaginary arrays, or, for the last pass of an
/// inverse transform, straight into the swapped interleaved result (dst[2k] = im, dst[2k + 1] = re).
template <bool ToDst> struct PassOut
{
    float* yr;
    float* yi;
    float* dst;

    ZE_LANE_INLINE void Put(int32_t k, V r, V i) const noexcept
    {
        if constexpr (ToDst)
        {
            Store(dst + 2 * k, __builtin_shufflevector(i, r, 0, 8, 1, 9, 2, 10, 3, 11));
            Store(dst + 2 * k + kL, __builtin_shufflevector(i, r, 4, 12, 5, 13, 6, 14, 7, 15));
        }
        else
        {
            Store(yr + k, r);
            Store(yi + k, i);
        }
    }
    ZE_LANE_INLINE void Put(int32_t k, float r, float i) const noexcept
    {
        if constexpr (ToDst)
        {
            dst[2 * k] = i;
            dst[2 * k + 1] = r;
        }
        else
        {
            yr[k] = r;
            yi[k] = i;
        }
    }
};

/// One radix-4 Stockham pass: n points per sub-transform, stride s, twiddles tw (layout of the header).
/// With ToDst (only for a last pass, n = 4) the outputs go to out.dst.
template <bool ToDst>
void Radix4Pass(const float* xr, const float* xi, const PassOut<ToDst>& out, int32_t n, int32_t s,
                const float* tw) noexcept
{
    float* yr = out.yr;
    float* yi = out.yi;
    const int32_t q = n / 4;
    const int32_t e = s == 4 ? 4 : 1;
    const int32_t tq = q * e;
    const float* w1r = tw;
    const float* w1i = tw + tq;
    const float* w2r = tw + 2 * tq;
    const float* w2i = tw + 3 * tq;
    const float* w3r = tw + 4 * tq;
    const float* w3i = tw + 5 * tq;
    const int32_t sq = s * q;
    if (s >= kL && q == 1)
    {
        // The last pass: every twiddle is 1.
        for (int32_t j = 0; j < s; j += kL)
        {
            const Radix4Plain<V> b(Load(xr + j), Load(xi + j), Load(xr + j + s), Load(xi + j + s), Load(xr + j + 2 * s),
                                   Load(xi + j + 2 * s), Load(xr + j + 3 * s), Load(xi + j + 3 * s));
            out.Put(j, b.y0r, b.y0i);
            out.Put(j + s, b.y1r, b.y1i);
            out.Put(j + 2 * s, b.y2r, b.y2i);
            out.Put(j + 3 * s, b.y3r, b.y3i);
        }
        return;
    }
    if (s >= kL)
    {
        for (int32_t p = 0; p < q; ++p)
        {
            const V a1r = Broadcast(w1r + p), a1i = Broadcast(w1i + p), a2r = Broadcast(w2r + p);
            const V a2i = Broadcast(w2i + p), a3r = Broadcast(w3r + p), a3i = Broadcast(w3i + p);
            const float* ar = xr + s * p;
            const float* ai = xi + s * p;
            for (int32_t j = 0; j < s; j += kL)
            {
                const Radix4<V> b(Load(ar + j), Load(ai + j), Load(ar + j + sq), Load(ai + j + sq),
                                  Load(ar + j + 2 * sq), Load(ai + j + 2 * sq), Load(ar + j + 3 * sq),
                                  Load(ai + j + 3 * sq), a1r, a1i, a2r, a2i, a3r, a3i);
                const int32_t k = 4 * s * p + j;
                out.Put(k, b.y0r, b.y0i);
                out.Put(k + s, b.y1r, b.y1i);
                out.Put(k + 2 * s, b.y2r, b.y2i);
                out.Put(k + 3 * s, b.y3r, b.y3i);
            }
        }
        return;
    }
    if (!ToDst && s == 1 && q >= kL)
    {
        for (int32_t p = 0; p < q; p += kL)
        {
            const float* w = tw + 6 * p; // the six twiddle vectors of this group, side by side
            const Radix4<V> b(Load(xr + p), Load(xi + p), Load(xr + p + q), Load(xi + p + q), Load(xr + p + 2 * q),
                              Load(xi + p + 2 * q), Load(xr + p + 3 * q), Load(xi + p + 3 * q), Load(w), Load(w + kL),
                              Load(w + 2 * kL), Load(w + 3 * kL), Load(w + 4 * kL), Load(w + 5 * kL));
            Interleave4(yr + 4 * p, b.y0r, b.y1r, b.y2r, b.y3r);
            Interleave4(yi + 4 * p, b.y0i, b.y1i, b.y2i, b.y3i);
        }
        return;
    }
    if (!ToDst && s == 4 && q >= 2)
    {
        // Eight lanes = two values of p times the four values of the stride.
        for (int32_t p = 0; p < q; p += 2)
        {
            const int32_t o = 4 * p;
            const Radix4<V> b(Load(xr + o), Load(xi + o), Load(xr + o + sq), Load(xi + o + sq), Load(xr + o + 2 * sq),
                              Load(xi + o + 2 * sq), Load(xr + o + 3 * sq), Load(xi + o + 3 * sq), Load(w1r + o),
                              Load(w1i + o), Load(w2r + o), Load(w2i + o), Load(w3r + o), Load(w3i + o));
            Interleave4x4(yr + 16 * p, b.y0r, b.y1r, b.y2r, b.y3r);
            Interleave4x4(yi + 16 * p, b.y0i, b.y1i, b.y2i, b.y3i);
        }
        return;
    }
    for (int32_t p = 0; p < q; ++p)
        for (int32_t j = 0; j < s; ++j)
        {
            const int32_t t = p * e + (e > 1 ? j : 0);
            const int32_t i = j + s * p;
            const Radix4<float> b(xr[i], xi[i], xr[i + sq], xi[i + sq], xr[i + 2 * sq], xi[i + 2 * sq], xr[i + 3 * sq],
                                  xi[i + 3 * sq], w1r[t], w1i[t], w2r[t], w2i[t], w3r[t], w3i[t]);
            const int32_t k = j + 4 * s * p;
            out.Put(k, b.y0r, b.y0i);
            out.Put(k + s, b.y1r, b.y1i);
            out.Put(k + 2 * s, b.y2r, b.y2i);
            out.Put(k + 3 * s, b.y3r, b.y3i);
        }
}

/// The last pass when log2(half) is odd: n = 2, stride s = half/2.
template <bool ToDst> void Radix2Pass(const float* xr, const float* xi, const PassOut<ToDst>& out, int32_t s) noexcept
{
    int32_t j = 0;
    for (; j + kL <= s; j += kL)
    {
        const V ar = Load(xr + j), ai = Load(xi + j), br = Load(xr + j + s), bi = Load(xi + j + s);
        out.Put(j, ar + br, ai + bi);
        out.Put(j + s, ar - br, ai - bi);
    }
    for (; j < s; ++j)
    {
        const float ar = xr[j], ai = xi[j], br = xr[j + s], bi = xi[j + s];
        out.Put(j, ar + br, ai + bi);
        out.Put(j + s, ar - br, ai - bi);
    }
}

/// The radix-4 pass of n = 8 (stride s, twiddles tw) and the radix-2 pass after it in one sweep:
/// the radix-2 pass pairs the outputs of the butterflies p = 0 and p = 1 for the same j and r, so
/// both butterflies run side by side and their sums and differences go out at once. The same
/// operations as the two passes one after the other, without the round trip through memory.
void Radix8LastPass(const float* xr, const float* xi, float* dst, int32_t s, const float* tw) noexcept
{
    const PassOut<true> out{nullptr, nullptr, dst};
    const float* w1r = tw;
    const float* w1i = tw + 2;
    const float* w2r = tw + 4;
    const float* w2i = tw + 6;
    const float* w3r = tw + 8;
    const float* w3i = tw + 10;
    const V a1r = Broadcast(w1r), a1i = Broadcast(w1i), a2r = Broadcast(w2r), a2i = Broadcast(w2i);
    const V a3r = Broadcast(w3r), a3i = Broadcast(w3i);
    const V b1r = Broadcast(w1r + 1), b1i = Broadcast(w1i + 1), b2r = Broadcast(w2r + 1), b2i = Broadcast(w2i + 1);
    const V b3r = Broadcast(w3r + 1), b3i = Broadcast(w3i + 1);
    const int32_t s2 = 2 * s;
    for (int32_t j = 0; j < s; j += kL)
    {
        const float* pr = xr + j;
        const float* pi = xi + j;
        const Radix4<V> e(Load(pr), Load(pi), Load(pr + s2), Load(pi + s2), Load(pr + 2 * s2), Load(pi + 2 * s2),
                          Load(pr + 3 * s2), Load(pi + 3 * s2), a1r, a1i, a2r, a2i, a3r, a3i);
        const Radix4<V> o(Load(pr + s), Load(pi + s), Load(pr + s + s2), Load(pi + s + s2), Load(pr + s + 2 * s2),
                          Load(pi + s + 2 * s2), Load(pr + s + 3 * s2), Load(pi + s + 3 * s2), b1r, b1i, b2r, b2i, b3r,
                          b3i);
        out.Put(j, e.y0r + o.y0r, e.y0i + o.y0i);
        out.Put(j + 4 * s, e.y0r - o.y0r, e.y0i - o.y0i);
        out.Put(j + s, e.y1r + o.y1r, e.y1i + o.y1i);
        out.Put(j + 5 * s, e.y1r - o.y1r, e.y1i - o.y1i);
        out.Put(j + 2 * s, e.y2r + o.y2r, e.y2i + o.y2i);
        out.Put(j + 6 * s, e.y2r - o.y2r, e.y2i - o.y2i);
        out.Put(j + 3 * s, e.y3r + o.y3r, e.y3i + o.y3i);
        out.Put(j + 7 * s, e.y3r - o.y3r, e.y3i - o.y3i);
    }
}

/// The complex passes from sub-transform size n and stride s on (twiddles tw), data in buffer a;
/// returns the buffer pair that holds the result (a or b; see ZeFFTImagOffset). With dst, the
/// last pass writes the swapped interleaved result to dst instead and null is returned (unless no
/// pass is left at all).
float* ComplexPasses(float* a, float* b, int32_t half, const float* tw, int32_t n, int32_t s, float* dst) noexcept
{
    const int64_t imag = ZeFFTImagOffset(half);
    for (; n >= 4; n /= 4, s *= 4)
    {
        if (dst != nullptr && n == 8 && s >= kL && s <= 64)
        {
            // Only for the inverse's last passes at the smaller sizes: at the larger strides the
            // separate radix-2 pass keeps fewer streams in flight, and the forward transform's
            // untangling reads the split result faster after the separate pass.
            Radix8LastPass(a, a + imag, dst, s, tw);
            return nullptr;
        }
        if (dst != nullptr && n == 4)
        {
            Radix4Pass<true>(a, a + imag, PassOut<true>{b, b + imag, dst}, n, s, tw);
            return nullptr;
        }
        Radix4Pass<false>(a, a + imag, PassOut<false>{b, b + imag, nullptr}, n, s, tw);
        tw += 6 * (n / 4) * (s == 4 ? 4 : 1);
        float* t = a;
        a = b;
        b = t;
    }
    if (n == 2)
    {
        if (dst != nullptr)
        {
            Radix2Pass<true>(a, a + imag, PassOut<true>{b, b + imag, dst}, s);
            return nullptr;
        }
        Radix2Pass<false>(a, a + imag, PassOut<false>{b, b + imag, nullptr}, s);
        return b;
    }
    return a;
}

/// The forward complex FFT of (re, im) in buffer a (see ComplexPasses).
float* ComplexForward(float* a, float* b, int32_t half, const float* tables, float* dst = nullptr) noexcept
{
    return ComplexPasses(a, b, half, tables + 2 * static_cast<int64_t>(half), half, 1, dst);
}

/// X[k] from Z[k] and Z[half-k]: with E = (Z[k] + conj Z[half-k])/2, O = (Z[k] - conj Z[half-k])/2i,
/// X[k] = E + exp(-2πik/N)·O.
template <class T> ZE_LANE_INLINE void Untangle(T ar, T ai, T br, T bi, T c, T sn, T& xr, T& xi) noexcept
{
    const T h = As<T>(0.5f);
    const T er = h * (ar + br), ei = h * (ai - bi);
    const T or_ = h * (ai + bi), oi = h * (br - ar);
    xr = er + (c * or_ + sn * oi);
    xi = ei + (c * oi - sn * or_);
}

/// Z'[k] = s·((X[k] + conj X[half-k]) + i·exp(2πik/N)·(X[k] - conj X[half-k])), written swapped
/// (real part to the imaginary array) so that a forward pass computes the inverse transform.
template <class T> ZE_LANE_INLINE void Tangle(T ar, T ai, T br, T bi, T c, T sn, T scale, T& zr, T& zi) noexcept
{
    const T sr = ar + br, si = ai - bi;
    const T dr = ar - br, di = ai + bi;
    const T tr = c * dr - sn * di, ti = c * di + sn * dr;
    zr = scale * (sr - ti);
    zi = scale * (si + tr);
}
/// dst[2n] = z[half + n], dst[2n + 1] = z[n]: a result left in a buffer pair, swapped back.
void WriteSwapped(float* dst, const float* z, int32_t half) noexcept
{
    const float* outRe = z + ZeFFTImagOffset(half);
    const float* outIm = z;
    int32_t n = 0;
    for (; n + kL <= half; n += kL)
    {
        const V r = Load(outRe + n), i = Load(outIm + n);
        Store(dst + 2 * n, __builtin_shufflevector(r, i, 0, 8, 1, 9, 2, 10, 3, 11));
        Store(dst + 2 * n + kL, __builtin_shufflevector(r, i, 4, 12, 5, 13, 6, 14, 7, 15));
    }
    for (; n < half; ++n)
    {
        dst[2 * n] = outRe[n];
        dst[2 * n + 1] = outIm[n];
    }
}
} // namespace

void realFFTForwardPerm(float* dst, const float* src, int32_t half, const float* tables, float* work) noexcept
{
    const int64_t imag = ZeFFTImagOffset(half);
    float* a = work;
    float* b = work + 2 * imag;
    // Even samples to the real array, odd ones to the imaginary array.
    {
        float* re = a;
        float* im = a + imag;
        int32_t k = 0;
        for (; k + kL <= half; k += kL)
        {
            V even, odd;
            SplitPairs<false>(Load(src + 2 * k), Load(src + 2 * k + kL), even, odd);
            Store(re + k, even);
            Store(im + k, odd);
        }
        for (; k < half; ++k)
        {
            re[k] = src[2 * k];
            im[k] = src[2 * k + 1];
        }
    }
    const float* z = ComplexForward(a, b, half, tables);
    const float* zr = z;
    const float* zi = z + imag;
    const float* cs = tables;
    const float* sn = tables + half;
    const float r0 = zr[0], i0 = zi[0];
    // k runs 1..half-1; Z[half-k] is read backwards.
    int32_t k = 1;
    for (; k + kL <= half; k += kL)
    {
        const int32_t m = half - k - (kL - 1);
        V xr, xi;
        Untangle<V>(Load(zr + k), Load(zi + k), Reverse(Load(zr + m)), Reverse(Load(zi + m)), Load(cs + k),
                    Load(sn + k), xr, xi);
        Store(dst + 2 * k, __builtin_shufflevector(xr, xi, 0, 8, 1, 9, 2, 10, 3, 11));
        Store(dst + 2 * k + kL, __builtin_shufflevector(xr, xi, 4, 12, 5, 13, 6, 14, 7, 15));
    }
    for (; k < half; ++k)
    {
        float xr, xi;
        Untangle<float>(zr[k], zi[k], zr[half - k], zi[half - k], cs[k], sn[k], xr, xi);
        dst[2 * k] = xr;
        dst[2 * k + 1] = xi;
    }
    dst[0] = r0 + i0;
    dst[1] = r0 - i0;
}

void realFFTInversePerm(float* dst, const float* src, int32_t half, const float* tables, float* work,
                        float scale) noexcept
{
    const int64_t imag = ZeFFTImagOffset(half);
    float* a = work;
    float* b = work + 2 * imag;
    const float* cs = tables;
    const float* sn = tables + half;
    const float x0 = src[0], xn = src[1];
    const V vs = Splat(scale);
    // Z'[k..k+7] of the swapped spectrum (zr goes to the imaginary array); k + 7 < half.
    const auto tangleAt = [&](int32_t k, V c, V sine, V & zr, V & zi) __attribute__((always_inline))
    {
        const int32_t m = half - k - (kL - 1);
        const V lo = Load(src + 2 * k), hi = Load(src + 2 * k + kL);
        V ar, ai, br, bi;
        SplitPairs(lo, hi, ar, ai);
        SplitPairsReversed(Load(src + 2 * m), Load(src + 2 * m + kL), br, bi);
        Tangle<V>(ar, ai, br, bi, c, sine, vs, zr, zi);
    };
    const int32_t q = half / 4;
    if (q >= kL)
    {
        // The spectrum is tangled group by group straight into the first radix-4 pass (n = half,
        // stride 1), which reads it at p, p + q, p + 2q and p + 3q: one pass over memory fewer.
        const float* tw = tables + 2 * static_cast<int64_t>(half);
        // The cosines and sines in the order this pass reads them (see the table layout).
        const float* blocks = tables + ZeFFTInverseBlocks(half);
        // Z'[0..7]: lanes 1..7 tangle X[k] with X[half - k], which the pairs half - 8 .. half - 1
        // reversed hold one lane early; lane 0 is the DC and Nyquist pair.
        V firstR, firstI;
        {
            V ar, ai, br, bi;
            SplitPairs(Load(src), Load(src + kL), ar, ai);
            SplitPairsReversed(Load(src + 2 * (half - kL)), Load(src + 2 * (half - kL) + kL), br, bi);
            br = __builtin_shufflevector(br, br, 0, 0, 1, 2, 3, 4, 5, 6);
            bi = __builtin_shufflevector(bi, bi, 0, 0, 1, 2, 3, 4, 5, 6);
            Tangle<V>(ar, ai, br, bi, Load(cs), Load(sn), vs, firstI, firstR);
            firstR = __builtin_shufflevector(firstR, Splat(scale * (x0 - xn)), 8, 1, 2, 3, 4, 5, 6, 7);
            firstI = __builtin_shufflevector(firstI, Splat(scale * (x0 + xn)), 8, 1, 2, 3, 4, 5, 6, 7);
        }
        for (int32_t p = 0; p < q; p += kL)
        {
            V xr[4], xi[4];
            for (int32_t m = 0; m < 4; ++m)
            {
                if (p == 0 && m == 0)
                {
                    xr[0] = firstR;
                    xi[0] = firstI;
                }
                else
                {
                    const int32_t k = p + m * q;
                    const float* cosSin = blocks + 8 * p + 2 * kL * m;
                    tangleAt(k, Load(cosSin), Load(cosSin + kL), xi[m], xr[m]);
                }
            }
            const float* w = tw + 6 * p;
            const Radix4<V> r(xr[0], xi[0], xr[1], xi[1], xr[2], xi[2], xr[3], xi[3], Load(w), Load(w + kL),
                              Load(w + 2 * kL), Load(w + 3 * kL), Load(w + 4 * kL), Load(w + 5 * kL));
            Interleave4(b + 4 * p, r.y0r, r.y1r, r.y2r, r.y3r);
            Interleave4(b + imag + 4 * p, r.y0i, r.y1i, r.y2i, r.y3i);
        }
        const float* z = ComplexPasses(b, a, half, tw + 6 * q, q, 4, dst);
        if (z != nullptr)
            WriteSwapped(dst, z, half);
        return;
    }
    // The swapped spectrum: real parts in the second array, imaginary parts in the first.
    float* re = a + imag;
    float* im = a;
    int32_t k = 1;
    for (; k + kL <= half; k += kL)
    {
        V zr, zi;
        tangleAt(k, Load(cs + k), Load(sn + k), zr, zi);
        Store(re + k, zr);
        Store(im + k, zi);
    }
    for (; k < half; ++k)
    {
        const int32_t m = half - k;
        float zr, zi;
        Tangle<float>(src[2 * k], src[2 * k + 1], src[2 * m], src[2 * m + 1], cs[k], sn[k], scale, zr, zi);
        re[k] = zr;
        im[k] = zi;
    }
    re[0] = scale * (x0 + xn);
    im[0] = scale * (x0 - xn);
    // The last pass writes the result swapped back: x[2n] = second array, x[2n + 1] = first array.
    const float* z = ComplexForward(a, b, half, tables, dst);
    if (z != nullptr)
        WriteSwapped(dst, z, half);
}
} // namespace ze::tier::ZE_TIER
