// The state-variable filter's coefficients and its one-sample step; the block kernels are in
// ZeFilterKernels_Tiers.inl.
#include "kernels/ZeFilterKernels.h"

#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;
} // namespace

void ZeStateVariableFilter::Setup(ZeStateVariableFilter& f, int32_t type, double gainDb, double frequency,
                                  double sampleRate, double q) noexcept
{
    // Prewarps the cutoff; frequency must stay below sampleRate / 2, where the tangent diverges
    // and then turns negative.
    const double g = std::tan(kPi * frequency / sampleRate);
    const double k = 1 / q;
    f.a1 = 1 / (1 + g * (g + k));
    f.a2 = g * f.a1;
    f.a3 = g * f.a2;
    switch (type)
    {
    // The exponential equals 10^(gainDb / 20): 6 dB gives about 1.995, and 0 dB makes m1 zero, so
    // Tick returns x.
    case 0: f.m0 = 1, f.m1 = k * (std::exp(2 * gainDb * 0.05756462732485115) - 1), f.m2 = 0; break;
    case 1: f.m0 = 0, f.m1 = 0, f.m2 = 1; break;
    case 2: f.m0 = 1, f.m1 = -k, f.m2 = -1; break;
    case 3: f.m0 = 0, f.m1 = 1, f.m2 = 0; break;
    case 4: f.m0 = 1, f.m1 = -k, f.m2 = 0; break;
    // Other types pass x through, since zero m1 and m2 keep the state out of the result.
    default: f.m0 = 1, f.m1 = f.m2 = 0, f.a1 = f.a2 = f.a3 = 0; break;
    }
}

double ZeStateVariableFilter::Tick(double x, double& s1, double& s2) const noexcept
{
    const double d = x - s2;
    const double bp = a1 * s1 + a2 * d;
    const double lp = s2 + a2 * s1 + a3 * d;
    // Trapezoidal state update; bp and lp must already be computed from the old s1 and s2.
    s1 = 2 * bp - s1;
    s2 = 2 * lp - s2;
    return m0 * x + m1 * bp + m2 * lp;
}
