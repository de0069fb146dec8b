// The line mixing of the multi-line network nodes, one copy per processor tier.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

// rows holds d rows of count samples, row r starting at rows + r x stride. "fused" is one
// single-precision fused multiply-add; every tier computes the same bits.

/// out = g_0 row_0, then out = g_r row_r + out (fused) for r = 1 .. d - 1.
ZE_KERNEL(void, algorithmLinesWeightedSum,
          (float* out, const float* rows, int32_t stride, const float* g, int32_t d, int32_t count));
/// out = b x, then out = m_r row_r + out (fused) for r = 0 .. d - 1.
ZE_KERNEL(void, algorithmLinesMatrixRow,
          (float* out, const float* x, float b, const float* rows, int32_t stride, const float* m, int32_t d,
           int32_t count));
