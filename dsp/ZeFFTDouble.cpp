#include "dsp/ZeFFTDouble.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The real transform of N = 2M points runs one complex transform of M points on the even samples
// (real parts) and the odd samples (imaginary parts) and then separates the two spectra. The complex
// transform is an iterative radix-2 one; the twiddles of every pass are read from the N-point tables
// (the M-point root w_M^k is w_N^(2k)), all computed once in double precision.

void ZeFFTDouble::SetSize(int32_t size)
{
    if (size == m_size)
        return;
    m_cos.clear();
    m_sin.clear();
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
    for (int32_t len = 2; len <= m; len *= 2)
    {
        const int32_t halfLen = len / 2;
        const int32_t step = 2 * (m / len); // index step in the N-point tables
        for (int32_t start = 0; start < m; start += len)
            for (int32_t j = 0; j < halfLen; ++j)
            {
                const double wr = m_cos[j * step];
                const double wi = sign * m_sin[j * step];
                const int32_t a = start + j;
                const int32_t b = a + halfLen;
                const double tr = re[b] * wr - im[b] * wi;
                const double ti = re[b] * wi + im[b] * wr;
                re[b] = re[a] - tr;
                im[b] = im[a] - ti;
                re[a] += tr;
                im[a] += ti;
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
    for (int32_t i = 0; i < m; ++i)
    {
        re[i] = src[2 * i];
        im[i] = src[2 * i + 1];
    }
    Complex(re, im, -1);
    // X[k] = E[k] + w^k O[k], w = exp(-2πi/N), with E = (Z[k] + conj Z[M-k]) / 2 and
    // O = (Z[k] - conj Z[M-k]) / 2i.
    dst[0] = re[0] + im[0];
    dst[1] = re[0] - im[0];
    for (int32_t k = 1; k < m; ++k)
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
    for (int32_t k = 1; k < m; ++k)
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
    for (int32_t i = 0; i < m; ++i)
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
