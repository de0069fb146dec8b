// Gain ramps, fades, constant offsets and the Chebyshev harmonic shaper over float blocks.
#pragma once

#include <cstdint>

// Stateless block helpers: the caller keeps a running gain between blocks. dst may equal src where
// both are taken. Nothing allocates or throws; counts <= 0 do nothing.

/// dst[i] = src[i] x g, g starting at startGain and advancing by gainStep per sample (in double,
/// each product in single precision). Returns the gain of the next sample after a ramp, startGain
/// after a constant gain (|gainStep| < 1e-10); a gain within 1e-10 of 1 only copies.
double ApplyGainRamp(float* dst, const float* src, int32_t count, double startGain, double gainStep) noexcept;
/// In place, firstGain at the first sample and lastGain at the last one (lastGain alone for one sample).
void ApplyLinearRamp(float* buffer, int32_t count, double firstGain, double lastGain) noexcept;
/// startGain before index start, a linear ramp from start to end (both may lie outside the block),
/// endGain after end; amount blends both gains toward 1 (0 leaves the block alone).
void ApplyFade(float* buffer, int32_t count, int32_t start, float startGain, int32_t end, float endGain,
               float amount) noexcept;
/// dst[i] = src[i] + value.
void AddConstant(float* dst, const float* src, int32_t count, float value) noexcept;
/// Each x becomes c1 X0 + c2 (T2(X) + 1) + c3 T3(X) + c4 (T4(X) - 1) + c5 T5(X) up to the highest
/// coefficient above 1e-8, with X0 = c0 x and X = X0 clamped to -1..1 (Tk the Chebyshev polynomials).
void ApplyHarmonicShaper(const double coefficients[6], float* buffer, int32_t count) noexcept;
