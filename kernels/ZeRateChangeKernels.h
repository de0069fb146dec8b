// Integer-factor rate change of a recursive low-pass in polyphase form: the all-pole cascade at the
// low rate and the interpolating and decimating FIR halves, four outputs per step from prepared tables;
// the peak of a polyphase interpolator's outputs.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

// A recursive filter N(z) / D(z) at the high rate becomes F(z) / D'(z^k): D'(z^k) has the poles of D
// raised to the k-th power, and F(z) = N(z) D'(z^k) / D(z) is a polynomial. 1 / D' runs at the low rate
// (after decimating, before interpolating), and F is evaluated only where its outputs are needed.
// The tables are built by the caller; these loops add nothing of their own to the arithmetic, so every
// tier computes the same bits. count <= 0 reads and writes nothing.

/// The doubles of the table of filterAllPoleDouble for an order (a multiple of 4, 4 to 20): the four
/// input columns and the order history columns of a group of four outputs (lane l of column c at
/// 4c + l; history column r - 1 weighs y[n - r]), then A1 .. A_order of the recurrence
/// y[n] = v[n] + A1 y[n-1] + ... + A_order y[n - order].
constexpr int32_t AllPoleTableSize(int32_t order) noexcept
{
    return 16 + 5 * order;
}

/// Runs the all-pole recurrence over buffer[0 .. count) in place; buffer[-order .. -1] holds the
/// previous outputs, oldest first (so afterwards the last order values of the buffer are the history
/// of the next block). Whole groups of four go through the lane table, the last count % 4 samples
/// through the plain recurrence.
ZE_KERNEL(void, filterAllPoleDouble, (const double* table, int32_t order, double* buffer, int32_t count));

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

/// The largest magnitude of a polyphase interpolator's outputs, or peak when none is larger: for each
/// input m < count and phase p < phases, y = 0 + c[0]·x[m] + c[1]·x[m - 1] + ... + c[length - 1]·x[m -
/// length + 1] with c = taps + p·length, every product and sum rounded on its own, in that order;
/// x[m - j] is line[length - 1 + m - j], so line holds the length - 1 inputs before the first and
/// then the count inputs. The result is peak raised to |y| wherever peak < |y| (a NaN output leaves
/// it as it is), as std::max(peak, |y|) would, output after output. count <= 0 returns peak.
ZE_KERNEL(float, polyphasePeakFloat,
          (const float* line, int32_t count, const float* taps, int32_t phases, int32_t length, float peak));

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

/// Fills AllPoleTableSize(order) doubles for 1 / (1 - A1 z^-1 - ... - A_n z^-n), n = count of
/// feedback (at most order, the rest zero), the columns computed in extended precision.
void BuildAllPoleTable(const long double* feedback, int32_t count, int32_t order, double* table) noexcept;
