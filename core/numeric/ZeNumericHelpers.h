// Small numeric helpers shared by the DSP blocks: linear resampling, block sizes, shape steps,
// distance powers.
#pragma once

#include "core/ZeForward.h"

#include <cstdint>

/// Stretches or shrinks the first oldCount values to newCount values in the same array by linear
/// interpolation; the first and last values are kept. Nothing when newCount < 2 or the counts are
/// equal; oldCount 0 leaves the array, oldCount 1 repeats its value. The array holds
/// max(oldCount, newCount) values.
void ResampleLinearInPlace(float* values, int32_t oldCount, int32_t newCount) noexcept;

/// The block size for a sample rate, given the block size at 48 kHz: the scaled size rounded to
/// the nearest integer (ties to even), then the nearer of the power of two at or above it and
/// its half (a tie gives the half). Sizes of 2 or less stay as they are.
int32_t ScaleBlockSizeToSampleRate(int32_t blockSize, double sampleRate) noexcept;

/// Resizes the array to n values keeping its shape: growing zeroes the new slots and stretches
/// the old values over n; shrinking squeezes them into n first. The capacity follows the array
/// rule (n itself up to 8, inline; else the next power of two).
void ResizeFloatArrayKeepingShape(ZeSmallArray<float, 8>& values, int32_t n);

/// Step count of the staircase, pulse and sawtooth shapes for a setting x: c = 64 x^2; rounded,
/// max(1, c to the nearest integer), else max(0.5, c).
double ShapeStepCount(double x, bool round) noexcept;

/// A distance raised to the exponent, exactly for the usual exponents (1, 2, 3, 4 and 0.5): the
/// inverse-distance weights of the XY pads and of the multiparameters' XY banks.
double ZeDistancePower(double d, double e) noexcept;

/// v held to [low, high] (the maximum first, so a number that is not one goes to the maximum, as
/// the floating parameters take it) and rounded to the nearest integer, ties to even: the index or
/// integer value of a position that may lie past its range. low and high are integers.
int32_t ZeRoundIntoRange(double v, double low, double high) noexcept;
