// ZeLatticeFilter analysis and synthesis.
#include "dsp/filters/ZeLatticeFilter.h"

#include <algorithm>
#include <cmath>

void ZeLatticeFilter::Analyze(float* x, int32_t n)
{
    if (n <= 0)
        return;
    if (n <= order)
    {
        std::fill(x, x + n, 0.0f);
        return;
    }
    m_work.assign(x, x + n);
    float* w = m_work.data();
    for (int32_t i = 0; i < order; ++i)
    {
        const float k = coefficients[i];
        const int32_t m = n - 1 - i;
        float* f = x + i + 1;
        // Both updates read the values from before the stage; x runs ahead of w by i + 1 samples, so
        // each pair is read before either is written.
        for (int32_t j = 0; j < m; ++j)
        {
            const float fj = f[j];
            const float gj = w[j];
            f[j] = std::fma(k, gj, fj);
            w[j] = std::fma(k, fj, gj);
        }
    }
}

void ZeLatticeFilter::ReserveBlock(int32_t longestBlock, int32_t maximumOrder)
{
    m_work.reserve(static_cast<size_t>(std::max(longestBlock, 0)));
    m_state.reserve(static_cast<size_t>(std::max(maximumOrder, 0)) + 1);
}

void ZeLatticeFilter::Synthesize(float* y, int32_t n)
{
    if (n <= 0)
        return;
    m_state.assign(static_cast<size_t>(order) + 1, 0.0f);
    float* b = m_state.data();
    // Analyze leaves sample i after stage i - 1 (its first i + 1 samples stop at stage i), so the
    // inverse undoes only the first min(order, i) stages there; the full lattice from a zero state
    // would not return the first order samples of the block.
    for (int32_t i = 0; i < n; ++i)
    {
        float c = y[i];
        for (int32_t j = std::min(order, i) - 1; j >= 0; --j)
        {
            c = std::fma(-coefficients[j], b[j], c);
            b[j + 1] = std::fma(coefficients[j], c, b[j]);
        }
        y[i] = c;
        b[0] = c;
    }
}

void ComputeBurgCoefficients(float* k, int32_t order, float* f, float* b, int32_t n) noexcept
{
    std::fill(k, k + std::max(order, 0), 0.0f);
    for (int32_t i = 0; i < order; ++i)
    {
        const int32_t count = n - 1 - i;
        float* forward = f + i + 1;
        float num = 0.0f, den = 0.0f;
        for (int32_t j = 0; j < count; ++j)
        {
            num += forward[j] * b[j];
            den += forward[j] * forward[j] + b[j] * b[j];
        }
        const float c = den > 1e-6f ? std::clamp(-2.0f * num / den, -0.99f, 0.99f) : 0.0f;
        if (c != 0.0f)
            for (int32_t j = 0; j < count; ++j)
            {
                const float fj = forward[j];
                const float bj = b[j];
                forward[j] = std::fma(c, bj, fj);
                b[j] = std::fma(c, fj, bj);
            }
        k[i] = c;
    }
}

void ZeLattice::Init(int32_t newOrder)
{
    m_coefficients.assign(static_cast<size_t>(std::max(newOrder, 0)), 0.0f);
    m_state.reserve(m_coefficients.size() + 1);
}

void ZeLattice::ReserveBlock(int32_t longestBlock)
{
    m_filter.ReserveBlock(longestBlock, GetOrder());
}

void ZeLattice::Analyze(float* k, int32_t order, float* a, float* b, int32_t n)
{
    const int32_t stages = std::clamp(order, 0, GetOrder());
    std::fill(m_coefficients.begin(), m_coefficients.end(), 0.0f);
    ComputeBurgCoefficients(m_coefficients.data(), stages, a, b, n);
    if (k)
        std::copy(m_coefficients.begin(), m_coefficients.begin() + stages, k);
}

void ZeLattice::InverseFilter(float* x, int32_t n)
{
    m_filter.order = GetOrder();
    m_filter.coefficients = m_coefficients.data();
    m_filter.Analyze(x, n);
}

void ZeLattice::Synthesize(float* x, int32_t n)
{
    const int32_t order = GetOrder();
    m_state.assign(static_cast<size_t>(order) + 1, 0.0f);
    float* state = m_state.data();
    const float* k = m_coefficients.data();
    for (int32_t i = 0; i < n; ++i)
    {
        float c = x[i];
        for (int32_t j = order - 1; j >= 0; --j)
        {
            c = std::fma(-k[j], state[j], c);
            state[j + 1] = std::fma(k[j], c, state[j]);
        }
        x[i] = c;
        state[0] = c;
    }
}
