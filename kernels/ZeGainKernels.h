// Gain ramps, scaled accumulation and dual outputs on float and double arrays.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

// The ramps keep their running gain in double, use it rounded to the element type for element i
// after i updates, and return the gain after count updates (count <= 0 returns gain). out or acc may
// be the very same array as in; the two outputs of the dual kernels are distinct arrays.

/// out[i] = g·in[i]; g += step.
ZE_KERNEL(double, applyGainRampFloat, (float* out, const float* in, int32_t count, double gain, double step));
ZE_KERNEL(double, applyGainRampDouble, (double* out, const double* in, int32_t count, double gain, double step));
/// out[i] = g·in[i]; g = min(g + step, 1) (NaN gives 1), then 0 when below 0.
ZE_KERNEL(double, applyGainRampClampedFloat, (float* out, const float* in, int32_t count, double gain, double step));
ZE_KERNEL(double, applyGainRampClampedDouble,
          (double* out, const double* in, int32_t count, double gain, double step));
/// out[i] = g·in[i]; g *= ratio.
ZE_KERNEL(double, applyGainGeometricFloat, (float* out, const float* in, int32_t count, double gain, double ratio));
ZE_KERNEL(double, applyGainGeometricDouble,
          (double* out, const double* in, int32_t count, double gain, double ratio));
/// acc[i] = round(g·in[i]) + acc[i]; g += step.
ZE_KERNEL(void, addGainRampFloat, (float* acc, const float* in, int32_t count, double gain, double step));
ZE_KERNEL(void, addGainRampDouble, (double* acc, const double* in, int32_t count, double gain, double step));
/// acc[i] = gain·in[i] + acc[i], one fused multiply-add.
ZE_KERNEL(void, addScaledFloat, (float* acc, const float* in, int32_t count, float gain));
ZE_KERNEL(void, addScaledDouble, (double* acc, const double* in, int32_t count, double gain));
/// out[i] = in[i]·g + o in double; g += gainStep; o += offsetStep.
ZE_KERNEL(void, scaleOffsetRampFloat, (float* out, const float* in, int32_t count, double gain, double gainStep,
                                       double offset, double offsetStep));
ZE_KERNEL(void, scaleOffsetRampDouble, (double* out, const double* in, int32_t count, double gain, double gainStep,
                                        double offset, double offsetStep));
/// data[i] = r + data[i]; r += step, r of the element type.
ZE_KERNEL(void, addRampInPlaceFloat, (float* data, int32_t count, float start, float step));
ZE_KERNEL(void, addRampInPlaceDouble, (double* data, int32_t count, double start, double step));
/// out[i] = value - in[i].
ZE_KERNEL(void, subtractFromScalarFloat, (float* out, const float* in, int32_t count, float value));
ZE_KERNEL(void, subtractFromScalarDouble, (double* out, const double* in, int32_t count, double value));
/// out1[i] = out2[i] = gain·in[i]; in may be either output.
ZE_KERNEL(void, scaleToTwoFloat, (float* out1, float* out2, const float* in, int32_t count, float gain));
ZE_KERNEL(void, scaleToTwoDouble, (double* out1, double* out2, const double* in, int32_t count, double gain));
/// acc1[i] += gain·in[i]; acc2[i] += gain·in[i]: whole vectors add the rounded product, the rest fuse.
ZE_KERNEL(void, addScaledToTwoFloat, (float* acc1, float* acc2, const float* in, int32_t count, float gain));
ZE_KERNEL(void, addScaledToTwoDouble, (double* acc1, double* acc2, const double* in, int32_t count, double gain));
/// out1[i] = out2[i] = in1[i]·in2[i].
ZE_KERNEL(void, multiplyToTwoFloat, (float* out1, float* out2, const float* in1, const float* in2, int32_t count));
ZE_KERNEL(void, multiplyToTwoDouble,
          (double* out1, double* out2, const double* in1, const double* in2, int32_t count));
/// acc1[i] += in1[i]·in2[i]; acc2[i] += in1[i]·in2[i], split as addScaledToTwo.
ZE_KERNEL(void, addProductToTwoFloat, (float* acc1, float* acc2, const float* in1, const float* in2, int32_t count));
ZE_KERNEL(void, addProductToTwoDouble,
          (double* acc1, double* acc2, const double* in1, const double* in2, int32_t count));
