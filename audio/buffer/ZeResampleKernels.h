// The polyphase loop of high-quality resampling: rows of kernel weights stepped through at a rational rate.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

/// For k < count: out[k] = the sum over j < rowTaps of in[w + j] x weights[p x rowTaps + j], where
/// output 0 has w = p = 0 and each output advances w by stepWhole and p by stepPhase, p wrapping at
/// phases with a carry into w. The products are summed in two banks of eight lanes, groups of
/// eight taps alternating between the banks, the banks added lane by lane, the lanes pairwise, and
/// taps beyond the last group of eight one by one: the same order, and so the same bits, on every
/// tier. Nothing is written for count <= 0.
ZE_KERNEL(void, resamplePolyphaseFloat,
          (float* out, const float* in, int32_t count, const float* weights, int32_t rowTaps, int64_t stepWhole,
           int64_t stepPhase, int64_t phases));
