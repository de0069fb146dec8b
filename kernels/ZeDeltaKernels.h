// Delta coding of int16 and int32 samples: differences at a distance, and running sums back.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

// All additions and subtractions wrap in the element's own width.

/// values[i] -= values[i - distance] for i from count - 1 down to distance, so every subtrahend is
/// still a sample. A distance of count or more changes nothing; 0 zeroes every element; a negative
/// distance changes nothing.
ZE_KERNEL(void, encodeDeltaInt16, (int16_t* values, int32_t count, int32_t distance));
ZE_KERNEL(void, encodeDeltaInt32, (int32_t* values, int32_t count, int32_t distance));
/// s = start; out[i] = s += in[i]. Returns the last s (start when count <= 0), so a long array can
/// be decoded block by block. out may be the very same array as in.
ZE_KERNEL(int16_t, decodeDeltaInt16, (int16_t* out, const int16_t* in, int32_t count, int16_t start));
ZE_KERNEL(int32_t, decodeDeltaInt32, (int32_t* out, const int32_t* in, int32_t count, int32_t start));
/// As decode, storing float(s)·scale; the running sum stays an integer.
ZE_KERNEL(int16_t, decodeDeltaInt16ToFloat, (float* out, const int16_t* in, int32_t count, int16_t start, float scale));
ZE_KERNEL(int32_t, decodeDeltaInt32ToFloat, (float* out, const int32_t* in, int32_t count, int32_t start, float scale));
