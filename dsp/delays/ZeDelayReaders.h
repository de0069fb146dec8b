// Interpolating reads from power-of-two delay rings: the 4-point cubic and the 37-tap windowed sinc.
#pragma once

#include <cstdint>

/// Taps a reader needs around its read point (the ring must hold the delay plus these).
constexpr int32_t kDelayReaderTapsCubic = 5;
constexpr int32_t kDelayReaderTapsSinc = 39;

/// The sample `delay` samples behind a ring position, between samples by 4-point cubic
/// (Catmull-Rom) interpolation. position is the slot the next sample goes to; the read is centred
/// half the reader's taps further back (2 samples), so that every point it touches is in the past.
/// mask is the ring size minus 1 (a power of two); delay >= 0.
float ReadDelayCubic(const float* ring, int32_t mask, int32_t position, double delay) noexcept;
/// The same through a 37-tap Blackman-windowed sinc, centred 19 samples further back.
float ReadDelaySinc(const float* ring, int32_t mask, int32_t position, double delay) noexcept;
/// The same by linear interpolation, without an extra offset (delay >= 1 reads only the past).
float ReadDelayLinear(const float* ring, int32_t mask, int32_t position, double delay) noexcept;
