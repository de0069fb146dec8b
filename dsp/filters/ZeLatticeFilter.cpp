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
