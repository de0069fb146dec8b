// Shared inner loops that read a float table at phases with linear or 4-point cubic interpolation.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

/// A table of `size` float entries (a power of two), without guard entries.
struct KernelLookupTable
{
    int32_t size;
    const float* entries;
};

// Every loop takes (table, output, phase, count): x = phase·S (S = 8192 for a wavetable, the table's
// size otherwise), i = x truncated toward zero, t = x - i; every read is at its index modulo S, so a
// phase of 1 or more wraps. Blocks of 8, at most one block of 4, then the last 0 to 3 elements.
// Linear: fma(b - a, t, a), the same bits on every path. Cubic: Catmull-Rom through the entries i - 1
// to i + 2, whose grouping differs between the blocks and the single elements in the last bits.
// The float-output loops accept output == phase; count <= 0 writes nothing.

/// A wavetable: a pointer to entry 0 of 8192 floats, one guard entry before and two after.
ZE_KERNEL(void, wavetableLookupLinear, (const float* table, float* output, const float* phase, int32_t count));
ZE_KERNEL(void, wavetableLookupLinearToDouble, (const float* table, double* output, const float* phase, int32_t count));
ZE_KERNEL(void, wavetableLookupCubic, (const float* table, float* output, const float* phase, int32_t count));
ZE_KERNEL(void, wavetableLookupCubicToDouble, (const float* table, double* output, const float* phase, int32_t count));
ZE_KERNEL(void, tableLookupLinear,
          (const KernelLookupTable* table, float* output, const float* phase, int32_t count));
ZE_KERNEL(void, tableLookupLinearToDouble,
          (const KernelLookupTable* table, double* output, const float* phase, int32_t count));
ZE_KERNEL(void, tableLookupCubic, (const KernelLookupTable* table, float* output, const float* phase, int32_t count));
ZE_KERNEL(void, tableLookupCubicToDouble,
          (const KernelLookupTable* table, double* output, const float* phase, int32_t count));
