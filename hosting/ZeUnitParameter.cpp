// The unit parameter: scaling and the per-block ramp.
#include "hosting/ZeUnitParameter.h"

#include <algorithm>
#include <cmath>

ZeUnitParameter::ZeUnitParameter()
{
    SetDefault(1.0);
    SetValue(1.0);
}

bool ZeUnitParameter::ScaleGain(double factor)
{
    // Limits the product to the parameter's range, so repeated scaling cannot leave it.
    const double value = std::clamp(factor * GetValue(), GetMinimum(), GetMaximum());
    SetValue(value);
    return true;
}

bool ZeUnitParameter::GetRamp(int32_t n, double& start, double& step, double gain)
{
    const double current = GetValue();
    // With n at 0 a pending change waits for the next block. From 0.5 to 1.0 over 100 samples at
    // gain 1, start is 0.5 and step 0.005.
    if (std::fabs(current - m_lastRamp) >= 1e-10 && n > 0)
    {
        start = m_lastRamp * gain;
        step = (current - m_lastRamp) * gain / n;
        m_lastRamp = current;
        return true;
    }
    start = current * gain;
    step = 0.0;
    return false;
}

void ZeUnitParameter::ResetRamp()
{
    ZeValueParameter_Quadratic::ResetRamp();
    m_lastRamp = GetValue();
}
