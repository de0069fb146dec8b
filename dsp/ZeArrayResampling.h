// Stretching and squeezing float arrays to another length with both end points kept.
#pragma once

#include <cstdint>

/// Writes dstCount values from srcCount (both at least 1; the arrays must not overlap) by linear
/// interpolation: the first and last values are copied exactly, value i lies at source position
/// i x (srcCount - 1) / (dstCount - 1).
void ResampleLinear(float* dst, int32_t dstCount, const float* src, int32_t srcCount) noexcept;

/// As ResampleLinear with 4-point Catmull-Rom interpolation (three or fewer source values are
/// resampled linearly). Squeezing evaluates the spline in single precision at 32.32 fixed-point
/// positions; stretching evaluates it in double precision, repeating the end values as the missing
/// outer neighbours.
void ResampleCubic(float* dst, int32_t dstCount, const float* src, int32_t srcCount) noexcept;
