// The soft saturation curve of the saturating filters and its drive mix, once per kernel tier.
// Included by tier sources only, after ZeKernelLanes.inl.
#pragma once

namespace ze::tier::ZE_TIER
{
/// S(v) for a magnitude v: a polynomial close to tanh(v) below 2.65 (NaN included), beyond it the
/// straight line that continues the curve with its slope at 2.65, so S grows without bound.
ZE_LANE_INLINE double SoftSaturation(double v) noexcept
{
    if (v >= 2.65)
        return Fma(v - 2.65, 0.016643047382363805, 0.9902065466922298);
    double p = Fma(0.04239076087833382, v, 0.9987566805102688);
    p = Fma(-v, v * 0.5168815521901706, p);
    p = Fma(v, (v * 0.3059115174837643) * v, p);
    p = Fma(-v, (v * v) * (v * 0.07531478194505326), p);
    p = Fma(v, ((v * v) * v) * (v * 0.006991251452063807), p);
    return p * v;
}

/// (1 - d)·v + d·sign(v)·S(|v|) as one fused multiply-add; oneMinusDrive is 1 - d formed once per call.
/// A NaN counts as negative.
ZE_LANE_INLINE double DriveMix(double v, double drive, double oneMinusDrive) noexcept
{
    const double s = SoftSaturation(Abs(v));
    const double signedS = v >= 0.0 ? s : -s;
    return Fma(v, oneMinusDrive, signedS * drive);
}
} // namespace ze::tier::ZE_TIER
