// ZeUnitParameter: a floating parameter for amounts from 0 to 1 that scales by a factor and hands
// out a per-block ramp from the previous block's value.
#pragma once

#include "plugin/parameters/kinds/ZeRangeParameters.h"

/// An amount 0..1 (levels and depths of modulation sources and MIDI features) whose value starts at
/// 1 and whose ramp memory starts there too, so that the first ramp does not jump. Its control
/// follows the square law of the percentages it derives from. GUI thread for the value; the ramp
/// is read by the processing.
class ZeUnitParameter : public ZeValueParameter_Quadratic
{
public:
    ZeUnitParameter();

    /// value := clamp(factor x value, 0, 1); true.
    bool ScaleGain(double factor) override;
    /// From the value at the last ramp to the current one, scaled by gain: true when they differ
    /// by 1e-10 or more (the memory then takes the current value), else the constant and step 0.
    bool GetRamp(int32_t n, double& start, double& step, double gain) override;
    /// The ramp memory takes the current value: the next ramp starts there.
    void ResetRamp() override;

private:
    double m_lastRamp = 1.0;
};
