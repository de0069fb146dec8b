// The butterfly passes of the double-precision complex FFT that the double real FFT runs.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

// The passes of an iterative radix-2 transform of m points (a power of two) on split real and
// imaginary arrays already in bit-reversed order, in place: the pass of h butterflies per group
// (h = 1, 2, 4, ... m/2) pairs p and p + h within each group of 2h with the twiddle
// (cos[h - 1 + j], sin[h - 1 + j]), j = p mod 2h, and computes
//     t = b·w (tr = br·wr - bi·wi, ti = br·wi + bi·wr); b = a - t; a = a + t.
// Two passes run in one sweep over the data (the groups of 4h are independent of each other), four
// butterflies a vector, every one with the operations above, so every tier gives the plain passes'
// bits. m <= 1 does nothing.

/// All the passes over re and im (m values each); cos and sin hold the m - 1 twiddles of every pass
/// in pass order.
ZE_KERNEL(void, complexFFTPassesDouble,
          (double* re, double* im, int32_t m, const double* cos, const double* sin));
