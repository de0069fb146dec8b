// ZeValueRamp: the per-block ramp of a value that the processing follows without clicks.
#pragma once

#include <cmath>
#include <cstdint>

/// What a processing object keeps of a value that the GUI, the host or a modulator may move between
/// blocks: the value its last block ended on, and the live value (borrowed; it must outlive the
/// ramp). Audio thread; never allocates.
struct ZeValueRamp
{
    double last = 0.0;
    const double* live = nullptr;

    /// The ramp of a block of n samples, scaled by k: when the live value moved by 1e-10 or more,
    /// start = k x last, step = k x (live - last) / n, the live value becomes the last one and the
    /// answer is true; otherwise start = k x live, step = 0 and the answer is false.
    bool RampStep(int32_t n, double k, double& start, double& step) noexcept
    {
        const double value = *live;
        if (std::fabs(value - last) >= 1e-10)
        {
            start = k * last;
            step = k * (value - last) / n;
            last = value;
            return true;
        }
        start = k * value;
        step = 0.0;
        return false;
    }
};
