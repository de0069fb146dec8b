// Searches, reductions and sliding-window measures of float and double arrays, and the sum of a
// byte array.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

// Threshold searches. The value tests stop at the first element for which threshold > element is
// false (a NaN element or a NaN threshold counts as reached); the magnitude tests stop at the first
// |element| >= threshold (ordered: a NaN never reaches). The find-last kernels scan downward. count <= 0
// gives false or -1 without reading.
ZE_KERNEL(bool, hasValueAtLeastFloat, (const float* data, int32_t count, float threshold));
ZE_KERNEL(bool, hasValueAtLeastDouble, (const double* data, int32_t count, double threshold));
ZE_KERNEL(bool, hasMagnitudeAtLeastFloat, (const float* data, int32_t count, float threshold));
ZE_KERNEL(bool, hasMagnitudeAtLeastDouble, (const double* data, int32_t count, double threshold));
ZE_KERNEL(int32_t, findFirstAtLeastFloat, (const float* data, int32_t count, float threshold));
ZE_KERNEL(int32_t, findFirstAtLeastDouble, (const double* data, int32_t count, double threshold));
ZE_KERNEL(int32_t, findFirstMagnitudeAtLeastFloat, (const float* data, int32_t count, float threshold));
ZE_KERNEL(int32_t, findFirstMagnitudeAtLeastDouble, (const double* data, int32_t count, double threshold));
ZE_KERNEL(int32_t, findLastAtLeastFloat, (const float* data, int32_t count, float threshold));
ZE_KERNEL(int32_t, findLastAtLeastDouble, (const double* data, int32_t count, double threshold));
ZE_KERNEL(int32_t, findLastMagnitudeAtLeastFloat, (const float* data, int32_t count, float threshold));
ZE_KERNEL(int32_t, findLastMagnitudeAtLeastDouble, (const double* data, int32_t count, double threshold));

// Reductions of one or two arrays, with d = a[i] - b[i] and, in the floored kernels,
// d' = fmax(floor, a[i]) - fmax(floor, b[i]). Terms are formed in the element type. Sums in double
// (and the plain Double sums) take whole groups of 8 into eight lane sums P0..P7, combined as
// (s2 + s3) + (s0 + s1) with s_j = P(j+4) + P(j), then the rest one by one; float sums take groups of
// 16 into sixteen float lane sums, s_j = P(j+8) + P(j), ((s4 + s5) + (s6 + s7)) + ((s0 + s1) + (s2 + s3));
// power sums take groups of 4, (P2 + P3) + (P0 + P1); floored sums add one by one. count <= 0 gives 0
// (maxRatio: 1) without reading.
ZE_KERNEL(float, minAbsDifferenceFloat, (const float* a, const float* b, int32_t count));
ZE_KERNEL(double, minAbsDifferenceDouble, (const double* a, const double* b, int32_t count));
ZE_KERNEL(float, maxAbsDifferenceFloat, (const float* a, const float* b, int32_t count));
ZE_KERNEL(double, maxAbsDifferenceDouble, (const double* a, const double* b, int32_t count));
/// Largest a[i] / b[i], divided in double.
ZE_KERNEL(double, maxRatioFloat, (const float* a, const float* b, int32_t count));
ZE_KERNEL(double, maxRatioDouble, (const double* a, const double* b, int32_t count));
/// The largest |data[i]|, from 0 (count <= 0 gives 0; a NaN is passed over).
ZE_KERNEL(float, maxAbsFloat, (const float* data, int32_t count));
ZE_KERNEL(double, maxAbsDouble, (const double* data, int32_t count));
/// The smallest and largest data[i] into low and high; a NaN is passed over, and count <= 0 (or
/// only NaNs) gives 0 for both.
ZE_KERNEL(void, minMaxFloat, (const float* data, int32_t count, float* low, float* high));
ZE_KERNEL(void, minMaxDouble, (const double* data, int32_t count, double* low, double* high));
/// The first indexes of the smallest and the largest data[i], as a scan from data[0] that moves only
/// to a strictly smaller or larger value finds them (a NaN is passed over; a NaN at 0 gives 0 for
/// both); count <= 0 gives -1 for both.
ZE_KERNEL(void, minMaxIndexFloat, (const float* data, int32_t count, int32_t* minIndex, int32_t* maxIndex));
ZE_KERNEL(void, minMaxIndexDouble, (const double* data, int32_t count, int32_t* minIndex, int32_t* maxIndex));
ZE_KERNEL(double, sumFloat, (const float* data, int32_t count));
ZE_KERNEL(double, sumDouble, (const double* data, int32_t count));
ZE_KERNEL(double, sumAbsFloat, (const float* data, int32_t count));
ZE_KERNEL(double, sumAbsDouble, (const double* data, int32_t count));
ZE_KERNEL(float, sumAbsProductsFloat, (const float* a, const float* b, int32_t count));
ZE_KERNEL(double, sumAbsProductsDouble, (const double* a, const double* b, int32_t count));
ZE_KERNEL(double, sumAbsProductsWideFloat, (const float* a, const float* b, int32_t count));
ZE_KERNEL(double, sumAbsProductsWideDouble, (const double* a, const double* b, int32_t count));
/// The signed sum of a[i]·b[i] (the dot product), in the lanes of the sums above.
ZE_KERNEL(float, dotProductFloat, (const float* a, const float* b, int32_t count));
ZE_KERNEL(double, dotProductDouble, (const double* a, const double* b, int32_t count));
ZE_KERNEL(double, dotProductWideFloat, (const float* a, const float* b, int32_t count));
ZE_KERNEL(double, dotProductWideDouble, (const double* a, const double* b, int32_t count));
ZE_KERNEL(float, sumAbsDifferencesFloat, (const float* a, const float* b, int32_t count));
ZE_KERNEL(double, sumAbsDifferencesDouble, (const double* a, const double* b, int32_t count));
ZE_KERNEL(double, sumAbsDifferencesWideFloat, (const float* a, const float* b, int32_t count));
ZE_KERNEL(double, sumAbsDifferencesWideDouble, (const double* a, const double* b, int32_t count));
/// Sum of d·d; the Double kernel fuses the square into its lane sums.
ZE_KERNEL(double, sumSquaredDifferencesFloat, (const float* a, const float* b, int32_t count));
ZE_KERNEL(double, sumSquaredDifferencesDouble, (const double* a, const double* b, int32_t count));
ZE_KERNEL(double, sumCubedAbsDifferencesFloat, (const float* a, const float* b, int32_t count));
ZE_KERNEL(double, sumCubedAbsDifferencesDouble, (const double* a, const double* b, int32_t count));
/// d^4: ((d·d)·d)·d in the lane groups (Double: fma(d^3, d, lane sum)), (d·d)·(d·d) for the rest.
ZE_KERNEL(double, sumFourthPowerDifferencesFloat, (const float* a, const float* b, int32_t count));
ZE_KERNEL(double, sumFourthPowerDifferencesDouble, (const double* a, const double* b, int32_t count));
ZE_KERNEL(double, sumPowerAbsDifferencesFloat, (const float* a, const float* b, int32_t count, float exponent));
ZE_KERNEL(double, sumPowerAbsDifferencesDouble, (const double* a, const double* b, int32_t count, double exponent));
ZE_KERNEL(float, sumAbsDifferencesFlooredFloat, (const float* a, const float* b, int32_t count, float floor));
ZE_KERNEL(double, sumAbsDifferencesFlooredDouble, (const double* a, const double* b, int32_t count, double floor));
ZE_KERNEL(double, sumAbsDifferencesFlooredWideFloat, (const float* a, const float* b, int32_t count, float floor));
ZE_KERNEL(double, sumAbsDifferencesFlooredWideDouble, (const double* a, const double* b, int32_t count, double floor));
ZE_KERNEL(double, sumSquaredDifferencesFlooredFloat, (const float* a, const float* b, int32_t count, float floor));
ZE_KERNEL(double, sumSquaredDifferencesFlooredDouble, (const double* a, const double* b, int32_t count, double floor));
ZE_KERNEL(double, sumCubedAbsDifferencesFlooredFloat, (const float* a, const float* b, int32_t count, float floor));
ZE_KERNEL(double, sumCubedAbsDifferencesFlooredDouble, (const double* a, const double* b, int32_t count, double floor));
ZE_KERNEL(double, sumFourthPowerDifferencesFlooredFloat, (const float* a, const float* b, int32_t count, float floor));
ZE_KERNEL(double, sumFourthPowerDifferencesFlooredDouble,
          (const double* a, const double* b, int32_t count, double floor));
/// Note the order: exponent before floor.
ZE_KERNEL(double, sumPowerAbsDifferencesFlooredFloat,
          (const float* a, const float* b, int32_t count, float exponent, float floor));
ZE_KERNEL(double, sumPowerAbsDifferencesFlooredDouble,
          (const double* a, const double* b, int32_t count, double exponent, double floor));

// Sliding windows of N >= 1 samples: h = N/2 before the current sample and l = (N+1)/2 from it on;
// inputs outside the array count as zero. Two running sums in double, so each output costs the same
// whatever N. out and in are different arrays; count <= 0 writes nothing.
/// out[i] = window sum · (1/N); with clipNegatives, results below 0 become 0 (a NaN stays).
ZE_KERNEL(void, filterMovingAverageFloat,
          (float* out, const float* in, int32_t count, int32_t window, uint8_t clipNegatives));
ZE_KERNEL(void, filterMovingAverageDouble,
          (double* out, const double* in, int32_t count, int32_t window, uint8_t clipNegatives));
/// out[i] = sqrt(fmax(window sum of squares, 0)) · (1/N).
ZE_KERNEL(void, filterMovingRootSumSquaresFloat, (float* out, const float* in, int32_t count, int32_t window));
ZE_KERNEL(void, filterMovingRootSumSquaresDouble, (double* out, const double* in, int32_t count, int32_t window));
/// values[i] = mean of |signal[i + k] - reference[k]| over k < m = min(window, length - i), summed in
/// double in eight lane sums ((p2 + p6) + (p3 + p7)) + ((p0 + p4) + (p1 + p5)). Needs window >= 1 and
/// lagCount <= length.
ZE_KERNEL(void, computeAmdfFloat,
          (float* values, int32_t lagCount, const float* signal, int32_t length, const float* reference,
           int32_t window));
ZE_KERNEL(void, computeAmdfDouble,
          (double* values, int32_t lagCount, const double* signal, int32_t length, const double* reference,
           int32_t window));

/// The sum of count bytes, sixteen at a time: exact, whatever the order. count <= 0 gives 0 without
/// reading.
ZE_KERNEL(int64_t, sumBytes, (const uint8_t* data, int32_t count));
