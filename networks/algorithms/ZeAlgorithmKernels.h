// The per-sample laws of the network nodes over chunks, one copy per processor tier.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

// Each kernel reads sample k of every input before it writes sample k of an output, so x may be y.
// "fused" below is one single-precision fused multiply-add; every tier computes the same bits.

/// Comb with the delayed output: w = x + fb d (fused) into d, y = g d.
ZE_KERNEL(void, algorithmCombDelayed, (const float* x, float* y, float* d, int32_t count, float fb, float g));
/// Comb with the line-input output: w = x + fb d (fused) into d, y = g w.
ZE_KERNEL(void, algorithmCombLineInput, (const float* x, float* y, float* d, int32_t count, float fb, float g));
/// Comb whose feedback passes through e: w = x + fb e (fused) into e, y = g d.
ZE_KERNEL(void, algorithmCombSeparate,
          (const float* x, float* y, const float* d, float* e, int32_t count, float fb, float g));
/// Schroeder allpass: w = x - a d (fused) into w, y = d + a w (fused). w may be d.
ZE_KERNEL(void, algorithmAllpass, (const float* x, float* y, const float* d, float* w, int32_t count, float a));
/// The four-line output: c1 y1, then c0 y0, c2 y2, c3 y3 added fused; with accumulate the old output last.
ZE_KERNEL(void, algorithmFourLineOutput, (const float* const* y, const float* c, float* out, int32_t count,
                                          int32_t accumulate));
/// The four-line feedback: y_i = b_i u + row i of the matrix applied to (f_j y_j), fused in column order;
/// dense selects the dense matrix, else the sparse one.
ZE_KERNEL(void, algorithmFourLineFeedback, (const float* u, float* const* y, const float* b, const float* f,
                                            int32_t count, int32_t dense));
