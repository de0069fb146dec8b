#include "dsp/spectral/ZeFFTDouble.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The real transform of N = 2M points runs one complex transform of M points on the even samples
// (real parts) and the odd samples (imaginary parts) and then separates the two spectra. The complex
// transform is an iterative radix-2 one; the twiddles come from the N-point tables (the M-point root
// w_M^k is w_N^(2k)), all computed once in double precision and laid out pass by pass.

void ZeFFTDouble::SetSize(int32_t size)
{
    if (size == m_size)
        return;
    m_cos.clear();
    m_sin.clear();
    m_passCos.clear();
    m_passSinForward.clear();
    m_passSinInverse.clear();
    m_reverse.clear();
    m_work.clear();
    m_size = 0;
    m_order = 0;
    if (size >= 1)
    {
        int32_t order = 0;
        while ((size >> (order + 1)) != 0)
            ++order;
        if (order >= 1)
        {
            const int32_t n = 1 << order;
            const int32_t half = n / 2;
            const double kTwoPi = 6.283185307179586476925286766559;
            m_cos.resize(half);
            m_sin.resize(half);
            for (int32_t k = 0; k < half; ++k)
            {
                m_cos[k] = std::cos(kTwoPi * k / n);
                m_sin[k] = std::sin(kTwoPi * k / n);
            }
            // The twiddles of every pass of the half-size complex transform one after another
            // (the pass of h butterflies per group starts at h - 1), read in order by the pass.
            m_passCos.clear();
            m_passSinForward.clear();
            m_passSinInverse.clear();
            for (int32_t h = 1; h < half; h *= 2)
            {
                const int32_t step = half / h; // w_M^j = w_N^(2j), M = half: every (N / 2h)-th entry
                for (int32_t j = 0; j < h; ++j)
                {
                    m_passCos.push_back(m_cos[static_cast<size_t>(j * step)]);
                    m_passSinForward.push_back(-1 * m_sin[static_cast<size_t>(j * step)]);
                    m_passSinInverse.push_back(m_sin[static_cast<size_t>(j * step)]);
                }
            }
            m_reverse.resize(half);
            for (int32_t i = 0, bits = order - 1; i < half; ++i)
            {
                int32_t r = 0;
                for (int32_t b = 0; b < bits; ++b)
                    r |= ((i >> b) & 1) << (bits - 1 - b);
                m_reverse[i] = r;
            }
            m_work.resize(2 * static_cast<size_t>(half));
        }
        m_order = order;
    }
    m_builtDividing = m_divideInverse;
    m_size = size;
}

// In-place complex transform of M = N/2 points, split real and imaginary arrays, exponent sign
// -1 (forward) or +1 (inverse), unnormalised.
void ZeFFTDouble::Complex(double* re, double* im, int32_t sign) const noexcept
{
    const int32_t m = 1 << (m_order - 1);
    for (int32_t i = 0; i < m; ++i)
    {
        const int32_t r = m_reverse[i];
        if (r > i)
        {
            std::swap(re[i], re[r]);
            std::swap(im[i], im[r]);
        }
    }
    const double* passSin = sign < 0 ? m_passSinForward.data() : m_passSinInverse.data();
    int32_t first = 2;
#if defined(__SSE2__)
    if (m >= 4)
    {
        // The first pass (one butterfly per group of two, twiddle w^0) on two groups a vector.
        const __m128d wr = _mm_set1_pd(m_passCos[0]);
        const __m128d wi = _mm_set1_pd(passSin[0]);
        for (int32_t start = 0; start < m; start += 4)
        {
            const __m128d r0 = _mm_loadu_pd(re + start);
            const __m128d r1 = _mm_loadu_pd(re + start + 2);
            const __m128d i0 = _mm_loadu_pd(im + start);
            const __m128d i1 = _mm_loadu_pd(im + start + 2);
            const __m128d ar = _mm_unpacklo_pd(r0, r1);
            const __m128d xr = _mm_unpackhi_pd(r0, r1);
            const __m128d ai = _mm_unpacklo_pd(i0, i1);
            const __m128d xi = _mm_unpackhi_pd(i0, i1);
            const __m128d tr = _mm_sub_pd(_mm_mul_pd(xr, wr), _mm_mul_pd(xi, wi));
            const __m128d ti = _mm_add_pd(_mm_mul_pd(xr, wi), _mm_mul_pd(xi, wr));
            const __m128d nar = _mm_add_pd(ar, tr);
            const __m128d nxr = _mm_sub_pd(ar, tr);
            const __m128d nai = _mm_add_pd(ai, ti);
            const __m128d nxi = _mm_sub_pd(ai, ti);
            _mm_storeu_pd(re + start, _mm_unpacklo_pd(nar, nxr));
            _mm_storeu_pd(re + start + 2, _mm_unpackhi_pd(nar, nxr));
            _mm_storeu_pd(im + start, _mm_unpacklo_pd(nai, nxi));
            _mm_storeu_pd(im + start + 2, _mm_unpackhi_pd(nai, nxi));
        }
        first = 4;
    }
#endif
    for (int32_t len = first; len <= m; len *= 2)
    {
        const int32_t halfLen = len / 2;
        const double* wc = m_passCos.data() + (halfLen - 1);
        const double* ws = passSin + (halfLen - 1);
        for (int32_t start = 0; start < m; start += len)
        {
            double* ra = re + start;
            double* ia = im + start;
            double* rb = ra + halfLen;
            double* ib = ia + halfLen;
            int32_t j = 0;
#if defined(__SSE2__)
            // Two butterflies a vector, each lane with the scalar butterfly's operations.
            for (; j + 2 <= halfLen; j += 2)
            {
                const __m128d wr = _mm_loadu_pd(wc + j);
                const __m128d wi = _mm_loadu_pd(ws + j);
                const __m128d xr = _mm_loadu_pd(rb + j);
                const __m128d xi = _mm_loadu_pd(ib + j);
                const __m128d tr = _mm_sub_pd(_mm_mul_pd(xr, wr), _mm_mul_pd(xi, wi));
                const __m128d ti = _mm_add_pd(_mm_mul_pd(xr, wi), _mm_mul_pd(xi, wr));
                const __m128d ar = _mm_loadu_pd(ra + j);
                const __m128d ai = _mm_loadu_pd(ia + j);
                _mm_storeu_pd(rb + j, _mm_sub_pd(ar, tr));
                _mm_storeu_pd(ib + j, _mm_sub_pd(ai, ti));
                _mm_storeu_pd(ra + j, _mm_add_pd(ar, tr));
                _mm_storeu_pd(ia + j, _mm_add_pd(ai, ti));
            }
#endif
            for (; j < halfLen; ++j)
            {
                const double wr = wc[j];
                const double wi = ws[j];
                const double tr = rb[j] * wr - ib[j] * wi;
                const double ti = rb[j] * wi + ib[j] * wr;
                rb[j] = ra[j] - tr;
                ib[j] = ia[j] - ti;
                ra[j] += tr;
                ia[j] += ti;
            }
        }
    }
}

void ZeFFTDouble::Forward(const double* src, double* dst) noexcept
{
    if (m_size <= 0)
        return;
    if (m_order == 0)
    {
        dst[0] = src[0];
        return;
    }
    const int32_t m = 1 << (m_order - 1);
    double* re = m_work.data();
    double* im = re + m;
    int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 2 <= m; i += 2)
    {
        const __m128d p0 = _mm_loadu_pd(src + 2 * i);
        const __m128d p1 = _mm_loadu_pd(src + 2 * i + 2);
        _mm_storeu_pd(re + i, _mm_unpacklo_pd(p0, p1));
        _mm_storeu_pd(im + i, _mm_unpackhi_pd(p0, p1));
    }
#endif
    for (; i < m; ++i)
    {
        re[i] = src[2 * i];
        im[i] = src[2 * i + 1];
    }
    Complex(re, im, -1);
    // X[k] = E[k] + w^k O[k], w = exp(-2πi/N), with E = (Z[k] + conj Z[M-k]) / 2 and
    // O = (Z[k] - conj Z[M-k]) / 2i.
    dst[0] = re[0] + im[0];
    dst[1] = re[0] - im[0];
    int32_t k = 1;
#if defined(__SSE2__)
    {
        // Bins k and k + 1 a vector (their mirrors m - k and m - k - 1 read reversed), each lane
        // with the scalar operations.
        const __m128d negative = _mm_set1_pd(-0.0);
        const __m128d half = _mm_set1_pd(0.5);
        const __m128d minusHalf = _mm_set1_pd(-0.5);
        for (; k + 2 <= m; k += 2)
        {
            const __m128d zr = _mm_loadu_pd(re + k);
            const __m128d zi = _mm_loadu_pd(im + k);
            const __m128d rm = _mm_loadu_pd(re + m - k - 1);
            const __m128d qm = _mm_loadu_pd(im + m - k - 1);
            const __m128d cr = _mm_shuffle_pd(rm, rm, 1);
            const __m128d ci = _mm_xor_pd(_mm_shuffle_pd(qm, qm, 1), negative);
            const __m128d er = _mm_mul_pd(half, _mm_add_pd(zr, cr));
            const __m128d ei = _mm_mul_pd(half, _mm_add_pd(zi, ci));
            const __m128d orr = _mm_mul_pd(half, _mm_sub_pd(zi, ci));
            const __m128d oi = _mm_mul_pd(minusHalf, _mm_sub_pd(zr, cr));
            const __m128d wr = _mm_loadu_pd(m_cos.data() + k);
            const __m128d wi = _mm_xor_pd(_mm_loadu_pd(m_sin.data() + k), negative);
            const __m128d xr = _mm_sub_pd(_mm_add_pd(er, _mm_mul_pd(wr, orr)), _mm_mul_pd(wi, oi));
            const __m128d xi = _mm_add_pd(_mm_add_pd(ei, _mm_mul_pd(wr, oi)), _mm_mul_pd(wi, orr));
            _mm_storeu_pd(dst + 2 * k, _mm_unpacklo_pd(xr, xi));
            _mm_storeu_pd(dst + 2 * k + 2, _mm_unpackhi_pd(xr, xi));
        }
    }
#endif
    for (; k < m; ++k)
    {
        const double zr = re[k], zi = im[k];
        const double cr = re[m - k], ci = -im[m - k];
        const double er = 0.5 * (zr + cr), ei = 0.5 * (zi + ci);
        const double orr = 0.5 * (zi - ci), oi = -0.5 * (zr - cr);
        const double wr = m_cos[k], wi = -m_sin[k];
        dst[2 * k] = er + wr * orr - wi * oi;
        dst[2 * k + 1] = ei + wr * oi + wi * orr;
    }
}

void ZeFFTDouble::Inverse(const double* src, double* dst) noexcept
{
    if (m_size <= 0)
        return;
    if (m_order == 0)
    {
        dst[0] = src[0];
        return;
    }
    const int32_t m = 1 << (m_order - 1);
    double* re = m_work.data();
    double* im = re + m;
    // X[0] and X[M] are real: E[0] = (X0 + XM) / 2, O[0] = (X0 - XM) / 2. Here E and O are doubled
    // so that the unnormalised M-point inverse yields N times the samples.
    re[0] = src[0] + src[1];
    im[0] = src[0] - src[1];
    int32_t k = 1;
#if defined(__SSE2__)
    {
        // Bins k and k + 1 a vector, each lane with the scalar operations.
        const __m128d negative = _mm_set1_pd(-0.0);
        for (; k + 2 <= m; k += 2)
        {
            const __m128d p0 = _mm_loadu_pd(src + 2 * k);
            const __m128d p1 = _mm_loadu_pd(src + 2 * k + 2);
            const __m128d q0 = _mm_loadu_pd(src + 2 * (m - k));
            const __m128d q1 = _mm_loadu_pd(src + 2 * (m - k - 1));
            const __m128d xr = _mm_unpacklo_pd(p0, p1);
            const __m128d xi = _mm_unpackhi_pd(p0, p1);
            const __m128d cr = _mm_unpacklo_pd(q0, q1);
            const __m128d ci = _mm_xor_pd(_mm_unpackhi_pd(q0, q1), negative);
            const __m128d er = _mm_add_pd(xr, cr);
            const __m128d ei = _mm_add_pd(xi, ci);
            const __m128d dr = _mm_sub_pd(xr, cr);
            const __m128d di = _mm_sub_pd(xi, ci);
            const __m128d wr = _mm_loadu_pd(m_cos.data() + k);
            const __m128d wi = _mm_loadu_pd(m_sin.data() + k);
            const __m128d orr = _mm_sub_pd(_mm_mul_pd(dr, wr), _mm_mul_pd(di, wi));
            const __m128d oi = _mm_add_pd(_mm_mul_pd(dr, wi), _mm_mul_pd(di, wr));
            _mm_storeu_pd(re + k, _mm_sub_pd(er, oi));
            _mm_storeu_pd(im + k, _mm_add_pd(ei, orr));
        }
    }
#endif
    for (; k < m; ++k)
    {
        const double xr = src[2 * k], xi = src[2 * k + 1];
        const double cr = src[2 * (m - k)], ci = -src[2 * (m - k) + 1];
        const double er = xr + cr, ei = xi + ci;
        const double dr = xr - cr, di = xi - ci;
        const double wr = m_cos[k], wi = m_sin[k]; // w^-k
        const double orr = dr * wr - di * wi, oi = dr * wi + di * wr;
        re[k] = er - oi; // Z = E + iO
        im[k] = ei + orr;
    }
    Complex(re, im, +1);
    const double scale = m_builtDividing ? 1.0 / static_cast<double>(int64_t(1) << m_order) : 1.0;
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128d scales = _mm_set1_pd(scale);
    for (; i + 2 <= m; i += 2)
    {
        const __m128d r = _mm_mul_pd(_mm_loadu_pd(re + i), scales);
        const __m128d q = _mm_mul_pd(_mm_loadu_pd(im + i), scales);
        _mm_storeu_pd(dst + 2 * i, _mm_unpacklo_pd(r, q));
        _mm_storeu_pd(dst + 2 * i + 2, _mm_unpackhi_pd(r, q));
    }
#endif
    for (; i < m; ++i)
    {
        dst[2 * i] = re[i] * scale;
        dst[2 * i + 1] = im[i] * scale;
    }
}

void ZeFFTDouble::MakeLinearPhase(const double* source, int32_t sourceCount, double* destination, int32_t count)
{
    SetSize(count);
    if (count <= 0)
        return;
    sourceCount = std::clamp(sourceCount, 0, count);
    if (source != destination && sourceCount > 0)
        std::memmove(destination, source, sizeof(double) * static_cast<size_t>(sourceCount));
    std::fill(destination + sourceCount, destination + count, 0.0);
    ForwardInPlace(destination);
    // Zero phase with the same magnitude; the 0 Hz and N/2 values are real and stay as they are.
    for (int32_t k = 1; k < count / 2; ++k)
    {
        const double re = destination[2 * k], im = destination[2 * k + 1];
        destination[2 * k] = std::sqrt(re * re + im * im);
        destination[2 * k + 1] = 0.0;
    }
    InverseInPlace(destination);
    if (std::fabs(m_inverseScale - 1.0) >= 1e-10)
        for (int32_t i = 0; i < count; ++i)
            destination[i] *= m_inverseScale;
    // The symmetric zero-phase response becomes a causal one centred on count / 2.
    const int32_t half = count / 2;
    for (int32_t i = 0; i < half; ++i)
        std::swap(destination[i], destination[i + half]);
}
