#include "dsp/spectral/ZeFFTDouble.h"

#include "kernels/ZeFFTDoubleKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The real transform of N = 2M points runs one complex transform of M points on the even samples
// (real parts) and the odd samples (imaginary parts) and then separates the two spectra. The complex
// transform is an iterative radix-2 one (its passes a vector kernel, two passes a sweep); the twiddles
// come from the N-point tables (the M-point root w_M^k is w_N^(2k)), all computed once in double
// precision and laid out pass by pass.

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
            m_work.resize(4 * static_cast<size_t>(half));
        }
        m_order = order;
    }
    m_builtDividing = m_divideInverse;
    m_size = size;
}

// In-place complex transform of M = N/2 points on split real and imaginary arrays already in
// bit-reversed order, exponent sign -1 (forward) or +1 (inverse), unnormalised. The callers put the
// values in that order as they gather them (branch-free reads in place of in-place swaps, whose
// test of each pair the processor cannot foresee).
void ZeFFTDouble::Complex(double* re, double* im, int32_t sign) const noexcept
{
    const int32_t m = 1 << (m_order - 1);
    const double* passSin = sign < 0 ? m_passSinForward.data() : m_passSinInverse.data();
    complexFFTPassesDouble(re, im, m, m_passCos.data(), passSin);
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
    // The even and odd samples gathered in bit-reversed order.
    const int32_t* reverse = m_reverse.data();
    for (int32_t i = 0; i < m; ++i)
    {
        const double* pair = src + 2 * static_cast<int64_t>(reverse[i]);
        re[i] = pair[0];
        im[i] = pair[1];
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
    // The spectra of the even and odd samples are made in the second half of the work buffer, then
    // gathered into the first in bit-reversed order.
    double* re = m_work.data() + 2 * static_cast<size_t>(m);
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
    double* inRe = re;
    double* inIm = im;
    re = m_work.data();
    im = re + m;
    const int32_t* reverse = m_reverse.data();
    for (int32_t i = 0; i < m; ++i)
    {
        re[i] = inRe[reverse[i]];
        im[i] = inIm[reverse[i]];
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
