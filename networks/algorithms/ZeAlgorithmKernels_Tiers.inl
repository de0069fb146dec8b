// The per-sample laws of the network nodes, once per kernel tier.
#include "kernels/ZeKernelLanes.inl"
#include "networks/algorithms/ZeAlgorithmKernels.h"

namespace ze::tier::ZE_TIER
{

void algorithmCombDelayed(const float* x, float* y, float* d, int32_t count, float fb, float g) noexcept
{
    for (int32_t k = 0; k < count; ++k)
    {
        const float w = Fma(fb, d[k], x[k]);
        y[k] = g * d[k];
        d[k] = w;
    }
}

void algorithmCombLineInput(const float* x, float* y, float* d, int32_t count, float fb, float g) noexcept
{
    for (int32_t k = 0; k < count; ++k)
    {
        const float w = Fma(fb, d[k], x[k]);
        y[k] = g * w;
        d[k] = w;
    }
}

void algorithmCombSeparate(const float* x, float* y, const float* d, float* e, int32_t count, float fb,
                           float g) noexcept
{
    for (int32_t k = 0; k < count; ++k)
    {
        const float w = Fma(fb, e[k], x[k]);
        y[k] = g * d[k];
        e[k] = w;
    }
}

void algorithmAllpass(const float* x, float* y, const float* d, float* w, int32_t count, float a) noexcept
{
    for (int32_t k = 0; k < count; ++k)
    {
        const float delayed = d[k];
        const float v = Fma(-a, delayed, x[k]);
        y[k] = Fma(a, v, delayed);
        w[k] = v;
    }
}

void algorithmFourLineOutput(const float* const* y, const float* c, float* out, int32_t count,
                             int32_t accumulate) noexcept
{
    const float* y0 = y[0];
    const float* y1 = y[1];
    const float* y2 = y[2];
    const float* y3 = y[3];
    for (int32_t k = 0; k < count; ++k)
    {
        float v = c[1] * y1[k];
        v = Fma(c[0], y0[k], v);
        v = Fma(c[2], y2[k], v);
        v = Fma(c[3], y3[k], v);
        out[k] = accumulate != 0 ? v + out[k] : v;
    }
}

void algorithmFourLineFeedback(const float* u, float* const* y, const float* b, const float* f, int32_t count,
                               int32_t dense) noexcept
{
    float* y0 = y[0];
    float* y1 = y[1];
    float* y2 = y[2];
    float* y3 = y[3];
    if (dense != 0)
    {
        for (int32_t k = 0; k < count; ++k)
        {
            const float x0 = y0[k], x1 = y1[k], x2 = y2[k], x3 = y3[k];
            y0[k] = Fma(-f[3], x3, Fma(-f[2], x2, Fma(f[1], x1, Fma(-f[0], x0, b[0] * u[k]))));
            y1[k] = Fma(-f[3], x3, Fma(f[2], x2, Fma(-f[1], x1, Fma(-f[0], x0, b[1] * u[k]))));
            y2[k] = Fma(f[3], x3, Fma(-f[2], x2, Fma(-f[1], x1, Fma(-f[0], x0, b[2] * u[k]))));
            y3[k] = Fma(-f[3], x3, Fma(-f[2], x2, Fma(-f[1], x1, Fma(f[0], x0, b[3] * u[k]))));
        }
        return;
    }
    for (int32_t k = 0; k < count; ++k)
    {
        const float x0 = y0[k], x1 = y1[k], x2 = y2[k], x3 = y3[k];
        y0[k] = Fma(f[2], x2, Fma(f[1], x1, b[0] * u[k]));
        y1[k] = Fma(-f[3], x3, Fma(-f[0], x0, b[1] * u[k]));
        y2[k] = Fma(-f[3], x3, Fma(f[0], x0, b[2] * u[k]));
        y3[k] = Fma(-f[2], x2, Fma(f[1], x1, b[3] * u[k]));
    }
}

} // namespace ze::tier::ZE_TIER
