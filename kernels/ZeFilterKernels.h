// One-pole recursions and trapezoidal state-variable filters over float blocks.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

/// Coefficients of a state-variable filter: a1 = 1 / (1 + g·(g + k)) for integrator gain g and damping
/// k, a2 = g·a1, a3 = g·a2; the output is m0·input + m1·band + m2·low.
struct ZeStateVariableFilter
{
    double a1 = 0.0;
    double a2 = 0.0;
    double a3 = 0.0;
    double m0 = 0.0;
    double m1 = 0.0;
    double m2 = 0.0;

    /// The coefficients of a bell (type 0), low-pass (1), high-pass (2), band-pass (3) or notch (4);
    /// any other type passes the input.
    static void Setup(ZeStateVariableFilter& coefficients, int32_t type, double gainDb, double frequency,
                      double sampleRate, double q) noexcept;
    /// One sample through the filter with the two states.
    double Tick(double x, double& s1, double& s2) const noexcept;
};

/// History of a state-variable filter: band, low and diff of the last sample (written for inspection,
/// never read) and the two integrator states. Zero it to start from silence.
struct ZeStateVariableState
{
    double band = 0.0;
    double low = 0.0;
    double diff = 0.0;
    double ic1eq = 0.0;
    double ic2eq = 0.0;
};

/// y = gain·x + feedback·y per sample from y = state; returns the last y (state when count <= 0).
/// dst may equal src. The Block kernel computes four outputs at once from powers of the feedback.
ZE_KERNEL(double, filterOnePoleFloat,
          (float* dst, const float* src, int32_t count, double gain, double feedback, double state));
ZE_KERNEL(double, filterOnePoleBlockFloat,
          (float* dst, const float* src, int32_t count, double gain, double feedback, double state));

/// The state-variable filter, plain or with its integrator input and output passed through the soft
/// saturation curve mixed in by drive; src may equal dst; outputs are not limited. The Tight kernels
/// compute the same.
ZE_KERNEL(void, filterStateVariableFloat, (const ZeStateVariableFilter* coefficients, ZeStateVariableState* state,
                                           const float* src, float* dst, int32_t count));
ZE_KERNEL(void, filterStateVariableSaturatedFloat,
          (const ZeStateVariableFilter* coefficients, ZeStateVariableState* state, const float* src, float* dst,
           int32_t count, double drive));
ZE_KERNEL(void, filterStateVariableTightFloat, (const ZeStateVariableFilter* coefficients,
                                                ZeStateVariableState* state, const float* src, float* dst,
                                                int32_t count));
ZE_KERNEL(void, filterStateVariableSaturatedTightFloat,
          (const ZeStateVariableFilter* coefficients, ZeStateVariableState* state, const float* src, float* dst,
           int32_t count, double drive));
