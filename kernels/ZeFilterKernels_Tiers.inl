// One-pole recursions and state-variable filters, once per kernel tier.
#include "kernels/ZeFilterKernels.h"
#include "kernels/ZeKernelLanes.inl"
#include "kernels/ZeSoftSaturation.inl"

namespace ze::tier::ZE_TIER
{
namespace
{
using D4 = Vec<double>;

void StateVariable(const ZeStateVariableFilter* c, ZeStateVariableState* state, const float* src, float* dst,
                   int32_t count) noexcept
{
    if (count <= 0)
        return;
    const double a1 = c->a1, a2 = c->a2, a3 = c->a3, m0 = c->m0, m1 = c->m1, m2 = c->m2;
    double ic1eq = state->ic1eq, ic2eq = state->ic2eq;
    double band = 0.0, low = 0.0, diff = 0.0;
    for (int32_t i = 0; i < count; ++i)
    {
        const double x = static_cast<double>(src[i]);
        diff = x - ic2eq;
        const double p1 = a1 * ic1eq;
        const double p2 = a2 * diff;
        band = p1 + p2;
        double out;
        if (count - i >= 4)
        {
            low = Fma(a3, diff, Fma(a2, ic1eq, ic2eq));
            out = Fma(m2, low, Fma(m1, band, m0 * x));
        }
        else
        {
            low = (ic2eq + a2 * ic1eq) + a3 * diff;
            out = (m0 * x + m1 * band) + m2 * low;
        }
        ic1eq = (2.0 * p1 + 2.0 * p2) - ic1eq;
        ic2eq = 2.0 * low - ic2eq;
        dst[i] = static_cast<float>(out);
    }
    *state = ZeStateVariableState{band, low, diff, ic1eq, ic2eq};
}

void StateVariableSaturated(const ZeStateVariableFilter* c, ZeStateVariableState* state, const float* src, float* dst,
                            int32_t count, double drive) noexcept
{
    if (count <= 0)
        return;
    const double a1 = c->a1, a2 = c->a2, a3 = c->a3, m0 = c->m0, m1 = c->m1, m2 = c->m2;
    const double oneMinusDrive = 1.0 - drive;
    double ic1eq = state->ic1eq, ic2eq = state->ic2eq;
    double band = 0.0, low = 0.0, diff = 0.0;
    for (int32_t i = 0; i < count; ++i)
    {
        const double x = static_cast<double>(src[i]);
        diff = DriveMix(x - ic2eq, drive, oneMinusDrive);
        band = Fma(a2, diff, a1 * ic1eq);
        low = Fma(a3, diff, Fma(a2, ic1eq, ic2eq));
        const double out = Fma(m2, low, Fma(m1, band, m0 * x));
        ic1eq = 2.0 * band - ic1eq;
        ic2eq = 2.0 * low - ic2eq;
        dst[i] = static_cast<float>(DriveMix(out, drive, oneMinusDrive));
    }
    *state = ZeStateVariableState{band, low, diff, ic1eq, ic2eq};
}
} // namespace

double filterOnePoleFloat(float* dst, const float* src, int32_t count, double gain, double feedback,
                          double state) noexcept
{
    double y = state;
    for (int32_t i = 0; i < count; ++i)
    {
        y = static_cast<double>(src[i]) * gain + feedback * y;
        dst[i] = static_cast<float>(y);
    }
    return y;
}

double filterOnePoleBlockFloat(float* dst, const float* src, int32_t count, double gain, double feedback,
                               double state) noexcept
{
    if (count <= 0)
        return state;
    const double g = gain, a = feedback;
    const double ga = g * a;
    const double aa = a * a;
    const double aag = aa * g;
    const double aaa = aa * a;
    const double aaag = aaa * g;
    const double aaaa = aaa * a;
    const D4 c0{g, ga, aag, aaag}, c1{0.0, g, ga, aag}, c2{0.0, 0.0, g, ga}, c3{0.0, 0.0, 0.0, g}, cy{a, aa, aaa, aaaa};
    double y = state;
    int32_t i = 0;
    for (; count - i >= 4; i += 4)
    {
        D4 out = c0 * Splat(static_cast<double>(src[i]));
        out = Fma(c1, Splat(static_cast<double>(src[i + 1])), out);
        out = Fma(c2, Splat(static_cast<double>(src[i + 2])), out);
        out = Fma(c3, Splat(static_cast<double>(src[i + 3])), out);
        out = Fma(cy, Splat(y), out);
        for (int32_t k = 0; k < 4; ++k)
            dst[i + k] = static_cast<float>(out[k]);
        y = out[3];
    }
    if (count - i >= 2)
    {
        const double x0 = src[i], x1 = src[i + 1];
        const double out0 = Fma(a, y, Fma(0.0, x1, x0 * g));
        const double out1 = Fma(aa, y, Fma(g, x1, x0 * ga));
        dst[i] = static_cast<float>(out0);
        dst[i + 1] = static_cast<float>(out1);
        y = out1;
        i += 2;
    }
    if (i < count)
    {
        y = Fma(g, static_cast<double>(src[i]), a * y);
        dst[i] = static_cast<float>(y);
    }
    return y;
}

void filterStateVariableFloat(const ZeStateVariableFilter* coefficients, ZeStateVariableState* state, const float* src,
                              float* dst, int32_t count) noexcept
{
    StateVariable(coefficients, state, src, dst, count);
}
void filterStateVariableTightFloat(const ZeStateVariableFilter* coefficients, ZeStateVariableState* state,
                                   const float* src, float* dst, int32_t count) noexcept
{
    StateVariable(coefficients, state, src, dst, count);
}
void filterStateVariableSaturatedFloat(const ZeStateVariableFilter* coefficients, ZeStateVariableState* state,
                                       const float* src, float* dst, int32_t count, double drive) noexcept
{
    StateVariableSaturated(coefficients, state, src, dst, count, drive);
}
void filterStateVariableSaturatedTightFloat(const ZeStateVariableFilter* coefficients, ZeStateVariableState* state,
                                            const float* src, float* dst, int32_t count, double drive) noexcept
{
    StateVariableSaturated(coefficients, state, src, dst, count, drive);
}
} // namespace ze::tier::ZE_TIER
