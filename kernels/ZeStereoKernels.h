// Stereo pan and width kernels: 2×2 gain matrices applied to a pair of channel arrays.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

// Pan: gain g and pan p fold the far channel into the near one. p >= 0: out1 = (g - g·p)·in1,
// out2 = g·p·in1 + g·in2; p < 0 (and NaN): out1 = g·in1 - g·p·in2, out2 = (g + g·p)·in2. The law
// variants scale every coefficient by 1 + |p|·(edgeGain - 1); the width variant puts the
// constant-power width matrix in front. With an envelope (null for none) both inputs are multiplied
// by it; accumulate (non-zero) adds into the outputs. The constant kernels fuse every element; the
// ramp kernels fuse the leading whole groups of four and round every product of the last count mod 4
// elements, their gain, pan and edge gain advancing by repeated addition of their steps. The Double
// kernels round every coefficient to float before it meets a sample. out1 = in1 and out2 = in2 (or
// in1 = in2) are allowed; out1 and out2 are different arrays. count <= 0 does nothing.
ZE_KERNEL(void, panStereoFloat,
          (float* out1, float* out2, const float* in1, const float* in2, int32_t count, float gain, float pan,
           uint8_t accumulate, const float* envelope));
ZE_KERNEL(void, panStereoDouble,
          (double* out1, double* out2, const double* in1, const double* in2, int32_t count, double gain, double pan,
           uint8_t accumulate, const double* envelope));
ZE_KERNEL(void, panStereoRampFloat,
          (float* out1, float* out2, const float* in1, const float* in2, int32_t count, float gain, float gainStep,
           float pan, float panStep, uint8_t accumulate, const float* envelope));
ZE_KERNEL(void, panStereoRampDouble,
          (double* out1, double* out2, const double* in1, const double* in2, int32_t count, double gain,
           double gainStep, double pan, double panStep, uint8_t accumulate, const double* envelope));
ZE_KERNEL(void, panStereoLawFloat,
          (float* out1, float* out2, const float* in1, const float* in2, int32_t count, float gain, float pan,
           float edgeGain, uint8_t accumulate, const float* envelope));
ZE_KERNEL(void, panStereoLawDouble,
          (double* out1, double* out2, const double* in1, const double* in2, int32_t count, double gain, double pan,
           double edgeGain, uint8_t accumulate, const double* envelope));
ZE_KERNEL(void, panStereoLawRampFloat,
          (float* out1, float* out2, const float* in1, const float* in2, int32_t count, float gain, float gainStep,
           float pan, float panStep, float edgeGain, float edgeGainStep, uint8_t accumulate, const float* envelope));
ZE_KERNEL(void, panStereoLawRampDouble,
          (double* out1, double* out2, const double* in1, const double* in2, int32_t count, double gain,
           double gainStep, double pan, double panStep, double edgeGain, double edgeGainStep, uint8_t accumulate,
           const double* envelope));
ZE_KERNEL(void, panStereoWidthFloat,
          (float* out1, float* out2, const float* in1, const float* in2, int32_t count, float gain, float pan,
           float width, uint8_t accumulate, const float* envelope));
ZE_KERNEL(void, panStereoWidthDouble,
          (double* out1, double* out2, const double* in1, const double* in2, int32_t count, double gain, double pan,
           double width, uint8_t accumulate, const double* envelope));

// Width w: out1 = d·in1 + x·in2, out2 = x·in1 + d·in2 with d = t + t·w and x = t - t·w, t = 0.5 or,
// with constantPower, 0.5 / sqrt(0.5·w² + 0.5). Width 1 (within 1e-10) copies the inputs (nothing
// when out = in). The ramp kernels advance w (a double) by widthStep after each element.
ZE_KERNEL(void, widenStereoFloat,
          (float* out1, float* out2, const float* in1, const float* in2, int32_t count, float width,
           uint8_t constantPower));
ZE_KERNEL(void, widenStereoDouble,
          (double* out1, double* out2, const double* in1, const double* in2, int32_t count, double width,
           uint8_t constantPower));
ZE_KERNEL(void, widenStereoRampFloat,
          (float* out1, float* out2, const float* in1, const float* in2, int32_t count, double width, double widthStep,
           uint8_t constantPower));
ZE_KERNEL(void, widenStereoRampDouble,
          (double* out1, double* out2, const double* in1, const double* in2, int32_t count, double width,
           double widthStep, uint8_t constantPower));
