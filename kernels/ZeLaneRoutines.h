// Shared inner loops: rounding a float array to integral values, element-wise integer products and
// small lane routines (rounding four floats or two doubles, eight powers, copying 16 bytes).
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>
#include <cstring>

/// output[i] = input[i] rounded to an integral value: blocks of 8, then at most one block of 4 round
/// half to even; the last 0 to 3 elements round half away from zero. Whatever the rounding mode, no
/// inexact exception; magnitudes of 2^23 or more, infinities and NaNs come out unchanged; a negative
/// value that rounds to zero gives -0. output may be the very same array as input; count <= 0 writes
/// nothing.
ZE_KERNEL(void, roundToInteger, (float* output, const float* input, int32_t count));
/// Four floats rounded half to even as above; returns output (which may equal input).
ZE_KERNEL(float*, roundLanes4, (float* output, const float* input));
/// Two doubles rounded half to even (magnitudes of 2^52 or more unchanged); returns output.
ZE_KERNEL(double*, roundLanes2Double, (double* output, const double* input));
/// output[k] = powf(bases[k], exponents[k]) for k = 0 to 7; returns output.
ZE_KERNEL(float*, powLanes8, (float* output, const float* bases, const float* exponents));

// Products keep the low 32 or 64 bits (two's complement wrap); count <= 0 does nothing; output may
// be the very same array as a or b.
ZE_KERNEL(void, multiplyInt32ByConstant, (int32_t* values, int32_t count, int32_t factor));
ZE_KERNEL(void, multiplyInt64ByConstant, (int64_t* values, int32_t count, int64_t factor));
ZE_KERNEL(void, multiplyInt32Arrays, (int32_t* output, const int32_t* a, const int32_t* b, int32_t count));
ZE_KERNEL(void, multiplyInt64Arrays, (int64_t* output, const int64_t* a, const int64_t* b, int32_t count));
ZE_KERNEL(void, multiplyAddInt32Arrays, (int32_t* accumulator, const int32_t* a, const int32_t* b, int32_t count));
ZE_KERNEL(void, multiplyAddInt64Arrays, (int64_t* accumulator, const int64_t* a, const int64_t* b, int32_t count));

/// Copies one 16-byte group of lanes (4 floats or 2 doubles) and returns the destination: with the
/// destination first, or (the const argument first) with the source first.
inline float* copyLanes16(float* destination, const float* source) noexcept
{
    std::memcpy(destination, source, 16);
    return destination;
}
inline double* copyLanes16(double* destination, const double* source) noexcept
{
    std::memcpy(destination, source, 16);
    return destination;
}
inline float* copyLanes16(const float* source, float* destination) noexcept
{
    return copyLanes16(destination, source);
}
inline double* copyLanes16(const double* source, double* destination) noexcept
{
    return copyLanes16(destination, source);
}
