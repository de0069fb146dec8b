// Table lookups at fractional positions: nearest, linear and four-point cubic (Catmull-Rom) reading
// of 32-bit, float and int16 tables, at float positions or at 64-bit 32.32 fixed-point positions,
// and ramp lookups that make their own positions.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

// Positions:
//  - float, counted in table elements: index = trunc(position) toward zero, fraction = position -
//    index, so a position between -1 and 0 has index 0 and a negative fraction (linear reading then
//    extrapolates from elements 0 and 1). A NaN position, or one beyond the int32 range, reads at
//    index 0 (NaN) or at the nearest int32 index, with fraction 0.
//  - fixed-point (int64, 32.32): index = the high 32 bits (signed, so the floor), fraction = the low
//    32 bits times 2^-32.
// Linear reading uses elements n and n + 1; cubic reading n - 1 to n + 2 (table index 0 is element
// 0 of `table`). Every element read is clamped into the table, 0 .. tableLength - 1: the lookups
// never read outside it, and positions off either end see the edge element repeated. Inside the
// table the results are those of unclamped reading. tableLength <= 0 writes zeros. count <= 0
// writes nothing. hint says the positions rise by a constant step; it never changes a result.
// out may be the very same array as positions for the float-position kernels.

/// out[i] = t[n]: 32-bit elements copied unchanged (an int32 or a float table alike).
ZE_KERNEL(void, lookupNearestInt32, (int32_t* out, int32_t count, const int32_t* table, int32_t tableLength,
                                     const float* positions, bool hint));
ZE_KERNEL(void, lookupNearestInt32Fixed, (int32_t* out, int32_t count, const int32_t* table, int32_t tableLength,
                                          const int64_t* positions, bool hint));
/// out[i] = float(t[n])·scale.
ZE_KERNEL(void, lookupNearestInt16Scaled, (float* out, int32_t count, const int16_t* table, int32_t tableLength,
                                           const float* positions, float scale, bool hint));
ZE_KERNEL(void, lookupNearestInt16ScaledFixed, (float* out, int32_t count, const int16_t* table, int32_t tableLength,
                                                const int64_t* positions, float scale, bool hint));
/// Float positions: f·(t[n+1] - t[n]) + t[n], fused. Fixed-point: in whole blocks of 8 and 4
/// positions (t[n+1] - t[n])·(u·2^-32) + t[n] fused; in the positions after them
/// ((t[n+1] - t[n])·u rounded)·2^-32 + t[n] fused, u the fraction's 32 bits as a float.
ZE_KERNEL(void, lookupLinearFloat, (float* out, int32_t count, const float* table, int32_t tableLength,
                                    const float* positions, bool hint));
ZE_KERNEL(void, lookupLinearFloatFixed, (float* out, int32_t count, const float* table, int32_t tableLength,
                                         const int64_t* positions, bool hint));
/// Float positions: (f·(z1 - z0) + z0, fused)·scale; fixed-point: (((z1 - z0)·u rounded)·2^-32 + z0,
/// fused)·scale, z the converted elements.
ZE_KERNEL(void, lookupLinearInt16Scaled, (float* out, int32_t count, const int16_t* table, int32_t tableLength,
                                          const float* positions, float scale, bool hint));
ZE_KERNEL(void, lookupLinearInt16ScaledFixed, (float* out, int32_t count, const int16_t* table, int32_t tableLength,
                                               const int64_t* positions, float scale, bool hint));
/// Catmull-Rom through y0..y3 = t[n-1..n+2] at f, grouped as h = 0.5·y3;
/// A = (2·y2 + y0) - (2.5·y1 + h, fused); B = (f²·(0.5·(3·(y1 - y2) - y0, fused) + h, fused)
/// + 0.5·(y2 - y0), fused); out = (f²·A + B·f, fused) + y1. f² = f·f for float positions and
/// (u·u)·2^-64 for fixed-point ones. The int16 kernels convert the elements first and scale the result.
ZE_KERNEL(void, lookupCubicFloat, (float* out, int32_t count, const float* table, int32_t tableLength,
                                   const float* positions, bool hint));
ZE_KERNEL(void, lookupCubicFloatFixed, (float* out, int32_t count, const float* table, int32_t tableLength,
                                        const int64_t* positions, bool hint));
ZE_KERNEL(void, lookupCubicInt16Scaled, (float* out, int32_t count, const int16_t* table, int32_t tableLength,
                                         const float* positions, float scale, bool hint));
ZE_KERNEL(void, lookupCubicInt16ScaledFixed, (float* out, int32_t count, const int16_t* table, int32_t tableLength,
                                              const int64_t* positions, float scale, bool hint));

/// Reads a float table at start, start + step, ... (table elements; converted to 32.32 by
/// truncating x·2^32, NaN as 0 and beyond the int64 range saturated). The positions are counted
/// while the next one stays at or below tableLength (the position after which the ramp passes the
/// table end is not counted); the counted positions are looked up and the rest of out is set to 0.
/// The cubic kernel reads elements floor(p) - 1 .. floor(p) + 2, the linear kernel floor(p) - 1 and
/// floor(p) (both hand their loop the table one element early), clamped into the table as above.
ZE_KERNEL(void, lookupLinearFloatRamp,
          (float* out, int32_t count, const float* table, int32_t tableLength, double start, double step));
ZE_KERNEL(void, lookupCubicFloatRamp,
          (float* out, int32_t count, const float* table, int32_t tableLength, double start, double step));

/// A table read at fixed-point positions by the lookupPositions loops. Indices address `table`
/// (cubic readers: the four points of a position are index .. index + 3). Only indices
/// firstIndex .. lastIndex are ever read: every other index is clamped to the nearer of the two,
/// and an empty range (lastIndex < firstIndex) gives zeros.
struct PositionLookupSource
{
    const void* table;
    /// The caller promises that a block of 8 (or 4) positions whose last index is the first plus 7
    /// (or 3) has consecutive indices; such a block is read as the run from its first index.
    bool contiguous;
    int32_t firstIndex;
    int32_t lastIndex;
};
struct PositionLookupSourceInt16
{
    const int16_t* table;
    float scale;
    /// Carried for symmetry; the int16 loops always read element by element.
    bool contiguous;
    int32_t firstIndex;
    int32_t lastIndex;
};

// Fixed-point loops: t = (float(u & 0x7FFFFFFF) + (2^31 when u's top bit is set))·2^-32, so
// fractions within 128 of 2^32 give t = 1.
/// out[i] = table[index], 32-bit words copied.
ZE_KERNEL(void, lookupPositionsNearestInt32,
          (const PositionLookupSource* source, int32_t* out, const int64_t* positions, int32_t count));
/// out[i] = float(table[index])·scale.
ZE_KERNEL(void, lookupPositionsNearestInt16,
          (const PositionLookupSourceInt16* source, float* out, const int64_t* positions, int32_t count));
/// out[i] = y0 + (y1 - y0)·t, y0 = table[index], y1 = table[index + 1].
ZE_KERNEL(void, lookupPositionsLinear,
          (const PositionLookupSource* source, float* out, const int64_t* positions, int32_t count));
ZE_KERNEL(void, lookupPositionsLinearInt16,
          (const PositionLookupSourceInt16* source, float* out, const int64_t* positions, int32_t count));
/// y = ((c·t + b)·t + a)·t + y1 with a = (y2 - y0)·0.5, b = y0 - 2.5·y1 + 2·y2 - 0.5·y3 and
/// c = (y3 - y0)·0.5 + 1.5·(y1 - y2), y0..y3 = table[index .. index + 3].
ZE_KERNEL(void, lookupPositionsCubic,
          (const PositionLookupSource* source, float* out, const int64_t* positions, int32_t count));
ZE_KERNEL(void, lookupPositionsCubicInt16,
          (const PositionLookupSourceInt16* source, float* out, const int64_t* positions, int32_t count));

/// The Catmull-Rom spline through table at start, start + step, ...: start, step and lastIndex are
/// taken to 32.32 fixed point (x·2^32 truncated) and the positions accumulated in that form; a
/// position is counted while the next one stays at or below lastIndex, and the outputs after the
/// counted ones are 0. Each counted position is read by the lookupPositionsCubic loop over
/// table[idx - 1 .. idx + 2], which the caller keeps inside the table (nothing is clamped). The
/// positions go through the stack in blocks, so no count allocates.
ZE_KERNEL(void, interpolateCubicAtSteps,
          (float* out, int32_t count, const float* table, int32_t lastIndex, double start, double step));
