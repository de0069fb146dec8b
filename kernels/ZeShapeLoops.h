// Shared inner loops that map every element of an array through a closed-form shape, and two that
// multiply an array in place by a window of a position array.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

/// A shape's settings, float for the float loops and double for the double loops.
template <class T = float> struct ShapeLoopParams
{
    T origin;    ///< subtracted from the input (added, for the power shape)
    T scale;     ///< multiplies the shifted input
    T offset;    ///< added to the shaped value
    T amplitude; ///< multiplies the shaped value
    T exponentA; ///< first exponent (power shape only)
    T exponentB; ///< second exponent (power shape only)
};

// Shape loops: (params, output, input, count); output may be the very same array as input; count <= 0
// writes nothing. Float loops run blocks of 8, at most one block of 4, then single elements; double
// loops blocks of 4, at most one of 2, then the last element.

/// fma(amplitude, sin(fma(x - origin, scale, -pi/2)), offset); pi/2 is 1.5707964f in the float loop.
ZE_KERNEL(void, sineShapeLoop, (const ShapeLoopParams<float>* params, float* output, const float* input, int32_t count));
ZE_KERNEL(void, sineShapeLoopDouble,
          (const ShapeLoopParams<double>* params, double* output, const double* input, int32_t count));
/// fma(amplitude, n, offset), n = (x - origin)·scale truncated toward zero to an int32 (out of range:
/// -2147483648).
ZE_KERNEL(void, stairShapeLoop, (const ShapeLoopParams<float>* params, float* output, const float* input, int32_t count));
ZE_KERNEL(void, stairShapeLoopDouble,
          (const ShapeLoopParams<double>* params, double* output, const double* input, int32_t count));
/// v = ((x + origin)·scale)^exponentA, w = max(0, 1 - v), y = w^exponentB. Blocks: fma(amplitude,
/// 1 - y, offset) with a NaN 1 - v kept; single elements: fmax (a NaN gives 0), then
/// fma(-y, amplitude, amplitude) + offset.
ZE_KERNEL(void, powerShapeLoop, (const ShapeLoopParams<float>* params, float* output, const float* input, int32_t count));
ZE_KERNEL(void, powerShapeLoopDouble,
          (const ShapeLoopParams<double>* params, double* output, const double* input, int32_t count));

// Window loops: data[i] times the window at position[i], in place; blocks of 8, at most one of 4, then
// single elements, which evaluate the cosine in double. count <= 0 changes nothing.

/// w = fma(cos(2 pi p), -0.5, 0.5).
ZE_KERNEL(void, applyHannWindow, (float* data, const float* position, int32_t count));
/// w = 0.5 - 0.5 cos(4 pi p) below p = 0.25, 1 up to 0.75, 0.5 - 0.5 cos(4 pi (p - 0.5)) above.
ZE_KERNEL(void, applyTaperWindow, (float* data, const float* position, int32_t count));
