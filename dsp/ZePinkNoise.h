// Pink noise from the framework's linear congruential generator, and the band-limited fractional read
// with its 37-tap windowed-sinc kernel.
#pragma once

#include <cstdint>

/// The pink-noise generator's state: seven one-pole filter values (zero to start) and the 48-bit
/// generator state. A plain value; one thread at a time.
struct ZePinkNoiseState
{
    double b0 = 0.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double b3 = 0.0;
    double b4 = 0.0;
    double b5 = 0.0;
    double b6 = 0.0;
    uint64_t seed = 0;
};

/// Writes count pink-noise samples (about -3 dB per octave, -17 dB overall) and advances the state.
void GeneratePinkNoise(ZePinkNoiseState& state, float* out, int32_t count) noexcept;

/// Entries of the interpolation kernel table: the kernel at distances 0 … 19.24 samples in steps
/// of 1/128 sample (the last entry is 0).
constexpr int32_t kBandLimitedTableSize = 2464;

/// The kernel table h(i / 128): c sinc(c d) under a Kaiser window of half-length 19.3 samples and
/// beta 10.15, c = 0.8314723729548406 (the cut-off as a fraction of the Nyquist frequency).
const double* BandLimitedKernelTable() noexcept;

/// The kernel at a distance (linear between table entries); 0 from 19.24 samples on.
double BandLimitedKernel(double distance) noexcept;

/// The band-limited value at position 18 + fraction (0 <= fraction < 1) from samples[0 … 36]. The
/// kernel is a low-pass at 0.83 of the Nyquist frequency, not an interpolating sinc.
float ReadBandLimitedSample(const float* samples, double fraction) noexcept;

/// Taps on each side of a read that lowers the rate by ratio (> 1): the kernel is stretched by the
/// ratio so that its cut-off falls to 0.83 of the new Nyquist frequency.
int32_t BandLimitedReachForRatio(double ratio) noexcept;

/// The read at centre[0] + fraction (0 <= fraction < 1) through the kernel stretched by ratio
/// (>= 1) and scaled by 1 / ratio; reads centre[-reach] … centre[reach] with the reach above.
/// A ratio of 1 gives ReadBandLimitedSample's value.
float ReadBandLimitedSampleAtRatio(const float* centre, double fraction, double ratio) noexcept;
