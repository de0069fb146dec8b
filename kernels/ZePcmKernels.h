// Float samples to 16-bit and 32-bit integer PCM, one channel or planar channels into interleaved frames.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

// Full scale is 32765 for int16 and 2^31 for int32; c = scale·full scale is rounded to float once.
// With clip, a sample is limited to [-1, 1] first (NaN counts as 1) and the product c·v truncates
// toward zero, saturating at the type's limits. Without clip:
//  - int16: trunc(c·s) as an int32 whose low 16 bits are stored (beyond int16 the value wraps);
//  - int32: trunc(c·s).
// A product beyond the int32 range saturates to the nearest int32 limit (int16 output: the nearest
// int16 limit) and a NaN product gives 0, so no input is undefined.
// count, frames or channelCount <= 0 writes nothing.

ZE_KERNEL(void, convertFloatToPcm16, (int16_t* out, const float* in, int32_t count, bool clip, float scale));
ZE_KERNEL(void, convertFloatToPcm32, (int32_t* out, const float* in, int32_t count, bool clip, float scale));
/// out[i·channelCount + k] = sample channels[k][startFrame + i], converted as above.
ZE_KERNEL(void, interleaveFloatToPcm16, (int16_t* out, const float* const* channels, int32_t frames,
                                         int32_t channelCount, bool clip, float scale, int32_t startFrame));
ZE_KERNEL(void, interleaveFloatToPcm32, (int32_t* out, const float* const* channels, int32_t frames,
                                         int32_t channelCount, bool clip, float scale, int32_t startFrame));

// The nearest step, for audio files: v = double(sample) × full scale (32767 for 16 bits, 8388607 for
// 24), a NaN giving 0, limited to [−full scale, full scale] (the sample limited to [−1, +1]) and
// rounded to the nearest integer (halves to even), the exact inverse of the import scales. Only a
// v that rounds to −full scale − 1 (the import of that lowest step) keeps it. out[i·channelCount + k] = sample
// channels[k][i]; the 24-bit form stores three little-endian bytes a sample.
ZE_KERNEL(void, interleaveFloatToPcmNearest16,
          (int16_t * out, const float* const* channels, int32_t frames, int32_t channelCount));
ZE_KERNEL(void, interleaveFloatToPcmNearest24,
          (uint8_t * out, const float* const* channels, int32_t frames, int32_t channelCount));
