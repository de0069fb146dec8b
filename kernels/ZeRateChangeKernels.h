// Integer-factor rate change of a recursive low-pass in polyphase form: the all-pole cascade at the
// low rate and the interpolating and decimating FIR halves, four outputs per step from prepared tables.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

// A recursive filter N(z) / D(z) at the high rate becomes F(z) / D'(z^k): D'(z^k) has the poles of D
// raised to the k-th power, and F(z) = N(z) D'(z^k) / D(z) is a polynomial. 1 / D' runs at the low rate
// (after decimating, before interpolating), and F is evaluated only where its outputs are needed.
// The tables are built by the caller; these loops add nothing of their own to the arithmetic, so every
// tier computes the same bits. count <= 0 reads and writes nothing.

/// The doubles per fourth-order pair in the table of filterAllPolePairsDouble: the four input columns
/// and the four history columns of a group of four outputs (lane l of column c at 4c + l), then
/// A1 .. A4 of y[n] = v[n] + A1 y[n-1] + A2 y[n-2] + A3 y[n-3] + A4 y[n-4], then padding.
inline constexpr int32_t kZeAllPolePairStride = 40;

/// Runs pairs all-pole fourth-order sections in series over buffer in place. history holds four doubles
/// per pair, the latest output first, and is updated. Whole groups of four go through the lane tables
/// (the sections overlapping as a wavefront), the last count % 4 samples through the plain recurrence.
ZE_KERNEL(void, filterAllPolePairsDouble,
          (const double* table, double* history, int32_t pairs, double* buffer, int32_t count));

/// Interpolation: out[j] for j < count is the sum over m of input[m] h[j - m factor], the input being the
/// low-rate signal and h the FIR. Group g (outputs 4g .. 4g + 3) has type g % types and adds, for row
/// i < taps of its type, table row (4 doubles) times input[(4g + 3) / factor - i], in that order. input
/// is read from index -(taps - 1) up to (4 ceil(count / 4) - 1) / factor.
ZE_KERNEL(void, interpolateByRowsDouble,
          (const double* table, int32_t types, int32_t taps, int32_t factor, const double* input, float* out,
           int32_t count));

/// Decimation: out[m] for m < count is the sum over i < rows of table row i (4 doubles; lane l of row i
/// is h[i - (3 - l) factor]) times input[(4g + 3) factor - i] for m in group g, in that order: every
/// factor-th output of the FIR over input. input is read from index 3 factor - (rows - 1) up to
/// (4 ceil(count / 4) - 1) factor.
ZE_KERNEL(void, decimateByRowsDouble,
          (const double* table, int32_t rows, int32_t factor, const double* input, double* out, int32_t count));

/// The rows of interpolateByRowsDouble for an FIR h of length taps at a factor: types groups' patterns
/// (factor / gcd(factor, 4)) of taps rows each.
struct ZeInterpolationShape
{
    int32_t types = 0;
    int32_t taps = 0;
};
ZeInterpolationShape InterpolationRowsShape(int32_t length, int32_t factor) noexcept;
/// Fills types x taps x 4 doubles with gain x h (zero outside the FIR).
void BuildInterpolationRows(const double* h, int32_t length, int32_t factor, double gain, double* rows) noexcept;

/// The row count of decimateByRowsDouble for an FIR of length taps: length + 3 factor.
int32_t DecimationRowCount(int32_t length, int32_t factor) noexcept;
/// Fills DecimationRowCount x 4 doubles (lane l of row i is h[i - (3 - l) factor], zero outside).
void BuildDecimationRows(const double* h, int32_t length, int32_t factor, double* rows) noexcept;

/// Fills kZeAllPolePairStride doubles for 1 / ((1 - a1 z^-1 - a2 z^-2)(1 - b1 z^-1 - b2 z^-2)), computed
/// in extended precision and rounded once.
void BuildAllPolePairTable(double* table, double a1, double a2, double b1, double b2) noexcept;
