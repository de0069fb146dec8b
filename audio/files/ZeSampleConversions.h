// Raw sample conversions and byte-order swaps of the audio-file readers.
#pragma once

#include <cstdint>

/// A big-endian 80-bit IEEE extended number (as AIFF stores its sample rate): a zero exponent with
/// a zero mantissa gives a signed zero, the exponent 32767 a quiet NaN with the sign.
double ExtendedToDouble(const uint8_t* bytes) noexcept;
/// dst[i] = src[i] as a float, without scaling.
void Int16ToFloatArray(float* dst, const int16_t* src, int32_t count) noexcept;
/// dst[i] = src[i] as a double.
void IntToDoubleArray(double* dst, const int32_t* src, int32_t count) noexcept;
/// Reverses the two bytes of each 16-bit value in place.
void SwapBytes16(uint16_t* values, int32_t count) noexcept;
/// Reverses the four bytes of each 32-bit value in place.
void SwapBytes32(uint32_t* values, int32_t count) noexcept;
