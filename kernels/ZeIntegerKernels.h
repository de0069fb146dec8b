// Integer array kernels on int32 and int64 arrays: threshold searches and difference measures, sign
// operations and ramps, clamps and gates, running sums and resampling, gains, products, mixes and
// powers, and small array utilities.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

// Every kernel has an Int32 and an Int64 twin with the same arguments. Additions, subtractions and
// products wrap modulo 2^32 or 2^64 (never saturate); comparisons are signed. The loops are plain
// integer loops in every tier (no 512-bit instructions), so every tier gives the same results.

// Threshold searches and difference measures. Comparisons are signed; |x| wraps, so the most
// negative value is its own magnitude. count <= 0: false, -1 or 0, nothing read. The searches stop at
// the first element that meets their test.
/// some data[i] >= threshold.
ZE_KERNEL(bool, hasValueAtLeastInt32, (const int32_t* data, int32_t count, int32_t threshold));
ZE_KERNEL(bool, hasValueAtLeastInt64, (const int64_t* data, int32_t count, int64_t threshold));
/// some |data[i]| >= threshold.
ZE_KERNEL(bool, hasMagnitudeAtLeastInt32, (const int32_t* data, int32_t count, int32_t threshold));
ZE_KERNEL(bool, hasMagnitudeAtLeastInt64, (const int64_t* data, int32_t count, int64_t threshold));
/// lowest index with data[i] >= threshold, or -1.
ZE_KERNEL(int32_t, findFirstAtLeastInt32, (const int32_t* data, int32_t count, int32_t threshold));
ZE_KERNEL(int32_t, findFirstAtLeastInt64, (const int64_t* data, int32_t count, int64_t threshold));
/// lowest index with |data[i]| >= threshold, or -1.
ZE_KERNEL(int32_t, findFirstMagnitudeAtLeastInt32, (const int32_t* data, int32_t count, int32_t threshold));
ZE_KERNEL(int32_t, findFirstMagnitudeAtLeastInt64, (const int64_t* data, int32_t count, int64_t threshold));
/// highest index with data[i] >= threshold, or -1.
ZE_KERNEL(int32_t, findLastAtLeastInt32, (const int32_t* data, int32_t count, int32_t threshold));
ZE_KERNEL(int32_t, findLastAtLeastInt64, (const int64_t* data, int32_t count, int64_t threshold));
/// highest index with |data[i]| >= threshold, or -1.
ZE_KERNEL(int32_t, findLastMagnitudeAtLeastInt32, (const int32_t* data, int32_t count, int32_t threshold));
ZE_KERNEL(int32_t, findLastMagnitudeAtLeastInt64, (const int64_t* data, int32_t count, int64_t threshold));
/// smallest |a[i] - b[i]| (signed comparison: a wrapped magnitude of the most negative value is the smallest).
ZE_KERNEL(int32_t, minAbsDifferenceInt32, (const int32_t* a, const int32_t* b, int32_t count));
ZE_KERNEL(int64_t, minAbsDifferenceInt64, (const int64_t* a, const int64_t* b, int32_t count));
/// largest |a[i] - b[i]|.
ZE_KERNEL(int32_t, maxAbsDifferenceInt32, (const int32_t* a, const int32_t* b, int32_t count));
ZE_KERNEL(int64_t, maxAbsDifferenceInt64, (const int64_t* a, const int64_t* b, int32_t count));
/// sum of |a[i]·b[i]|, wrapping.
ZE_KERNEL(int32_t, sumAbsProductsInt32, (const int32_t* a, const int32_t* b, int32_t count));
ZE_KERNEL(int64_t, sumAbsProductsInt64, (const int64_t* a, const int64_t* b, int32_t count));
/// sum of |a[i] - b[i]|, wrapping.
ZE_KERNEL(int32_t, sumAbsDifferencesInt32, (const int32_t* a, const int32_t* b, int32_t count));
ZE_KERNEL(int64_t, sumAbsDifferencesInt64, (const int64_t* a, const int64_t* b, int32_t count));
/// sum of |max(floor, a[i]) - max(floor, b[i])|, wrapping.
ZE_KERNEL(int32_t, sumAbsDifferencesFlooredInt32, (const int32_t* a, const int32_t* b, int32_t count, int32_t floor));
ZE_KERNEL(int64_t, sumAbsDifferencesFlooredInt64, (const int64_t* a, const int64_t* b, int32_t count, int64_t floor));

// Sign operations, ramps and offsets. Arithmetic wraps; -x of the most negative value is itself.
// count <= 0 writes nothing; the ramps then return value and the Until kernels store count in
// *written. The ramps run in int64 whatever the element type and store the running value's low bits.
/// data[i] = -data[i].
ZE_KERNEL(void, negateInPlaceInt32, (int32_t* data, int32_t count));
ZE_KERNEL(void, negateInPlaceInt64, (int64_t* data, int32_t count));
/// out[i] = -in[i].
ZE_KERNEL(void, negateInt32, (int32_t* out, const int32_t* in, int32_t count));
ZE_KERNEL(void, negateInt64, (int64_t* out, const int64_t* in, int32_t count));
/// data[i] = 1 - data[i].
ZE_KERNEL(void, complementInPlaceInt32, (int32_t* data, int32_t count));
ZE_KERNEL(void, complementInPlaceInt64, (int64_t* data, int32_t count));
/// out[i] = 1 - in[i].
ZE_KERNEL(void, complementInt32, (int32_t* out, const int32_t* in, int32_t count));
ZE_KERNEL(void, complementInt64, (int64_t* out, const int64_t* in, int32_t count));
/// flags[i] = 1 if in[i] < 0, else 0.
ZE_KERNEL(void, flagNegativeInt32, (uint8_t* flags, const int32_t* in, int32_t count));
ZE_KERNEL(void, flagNegativeInt64, (uint8_t* flags, const int64_t* in, int32_t count));
/// out[i] = |in[i]|; flags[i] = 1 if in[i] <= 0, else 0.
ZE_KERNEL(void, splitMagnitudeSignInt32, (uint8_t* flags, int32_t* out, const int32_t* in, int32_t count));
ZE_KERNEL(void, splitMagnitudeSignInt64, (uint8_t* flags, int64_t* out, const int64_t* in, int32_t count));
/// out[i] = -in[i] where flags[i] is non-zero, else in[i].
ZE_KERNEL(void, applySignFlagsInt32, (int32_t* out, const int32_t* in, const uint8_t* flags, int32_t count));
ZE_KERNEL(void, applySignFlagsInt64, (int64_t* out, const int64_t* in, const uint8_t* flags, int32_t count));
/// out[i] = v; v = min(v + step, limit); returns v.
ZE_KERNEL(int64_t, fillRampLimitedInt32, (int32_t* out, int32_t count, int64_t value, int64_t step, int64_t limit));
ZE_KERNEL(int64_t, fillRampLimitedInt64, (int64_t* out, int32_t count, int64_t value, int64_t step, int64_t limit));
/// out[i] = v; v = v + step; after the element that takes v past limit, *written = its index and v is returned (else
/// *written = count).
ZE_KERNEL(int64_t, fillRampUntilInt32, (int32_t* out, int32_t count, int64_t value, int64_t step, int64_t limit, int32_t* written));
ZE_KERNEL(int64_t, fillRampUntilInt64, (int64_t* out, int32_t count, int64_t value, int64_t step, int64_t limit, int32_t* written));
/// step >= 0: v = min(v + step, upper); step < 0: v = max(v + step, lower); returns v.
ZE_KERNEL(int64_t, fillRampBoundedInt32, (int32_t* out, int32_t count, int64_t value, int64_t step, int64_t lower, int64_t upper));
ZE_KERNEL(int64_t, fillRampBoundedInt64, (int64_t* out, int32_t count, int64_t value, int64_t step, int64_t lower, int64_t upper));
/// as fillRampUntil, stopping past upper (step >= 0) or below lower (step < 0).
ZE_KERNEL(int64_t, fillRampBoundedUntilInt32, (int32_t* out, int32_t count, int64_t value, int64_t step, int64_t lower, int64_t upper, int32_t* written));
ZE_KERNEL(int64_t, fillRampBoundedUntilInt64, (int64_t* out, int32_t count, int64_t value, int64_t step, int64_t lower, int64_t upper, int32_t* written));
/// data[i] += r; r = r + step (r starts at start, wrapping in T).
ZE_KERNEL(void, addRampInPlaceInt32, (int32_t* data, int32_t count, int32_t start, int32_t step));
ZE_KERNEL(void, addRampInPlaceInt64, (int64_t* data, int32_t count, int64_t start, int64_t step));
/// out[i] = value - in[i].
ZE_KERNEL(void, subtractFromScalarInt32, (int32_t* out, const int32_t* in, int32_t count, int32_t value));
ZE_KERNEL(void, subtractFromScalarInt64, (int64_t* out, const int64_t* in, int32_t count, int64_t value));

// Clamps, gates and peak holds: out may be in; count <= 0 writes nothing. Upper bounds apply first.
/// y = min(x, upper); lower if y < lower, else y.
ZE_KERNEL(void, clampInt32, (int32_t* out, const int32_t* in, int32_t count, int32_t lower, int32_t upper));
ZE_KERNEL(void, clampInt64, (int64_t* out, const int64_t* in, int32_t count, int64_t lower, int64_t upper));
/// y = min(x, limit); -limit if y < -limit, else y.
ZE_KERNEL(void, clampSymmetricInt32, (int32_t* out, const int32_t* in, int32_t count, int32_t limit));
ZE_KERNEL(void, clampSymmetricInt64, (int64_t* out, const int64_t* in, int32_t count, int64_t limit));
/// y = min(x, limits[i]); max(y, -limits[i]).
ZE_KERNEL(void, clampToLimitsInt32, (int32_t* out, const int32_t* in, int32_t count, const int32_t* limits));
ZE_KERNEL(void, clampToLimitsInt64, (int64_t* out, const int64_t* in, int32_t count, const int64_t* limits));
/// 0 if x < threshold, else x.
ZE_KERNEL(void, zeroBelowInt32, (int32_t* out, const int32_t* in, int32_t count, int32_t threshold));
ZE_KERNEL(void, zeroBelowInt64, (int64_t* out, const int64_t* in, int32_t count, int64_t threshold));
/// 0 if x < 0, else x.
ZE_KERNEL(void, zeroNegativeInt32, (int32_t* out, const int32_t* in, int32_t count));
ZE_KERNEL(void, zeroNegativeInt64, (int64_t* out, const int64_t* in, int32_t count));
/// replacement if |x| < threshold, else x.
ZE_KERNEL(void, replaceSmallInt32, (int32_t* out, const int32_t* in, int32_t count, int32_t threshold, int32_t replacement));
ZE_KERNEL(void, replaceSmallInt64, (int64_t* out, const int64_t* in, int32_t count, int64_t threshold, int64_t replacement));
/// the same in place.
ZE_KERNEL(void, replaceSmallInPlaceInt32, (int32_t* data, int32_t count, int32_t threshold, int32_t replacement));
ZE_KERNEL(void, replaceSmallInPlaceInt64, (int64_t* data, int32_t count, int64_t threshold, int64_t replacement));
/// peaks[i] = max(peaks[i], |in[i]|).
ZE_KERNEL(void, holdPeakMagnitudeInt32, (int32_t* peaks, const int32_t* in, int32_t count));
ZE_KERNEL(void, holdPeakMagnitudeInt64, (int64_t* peaks, const int64_t* in, int32_t count));

// Running sums, differences, interleaving and resampling. Wrapping arithmetic; count <= 0 writes
// nothing. The factor kernels do nothing for a factor below 1.
/// out[i] = v; v = v + increments[i + 1] (increments[0] is not read); returns v.
ZE_KERNEL(int32_t, integrateInt32, (int32_t* out, const int32_t* increments, int32_t count, int32_t start));
ZE_KERNEL(int64_t, integrateInt64, (int64_t* out, const int64_t* increments, int32_t count, int64_t start));
/// out[i] = in[i] - p; p = in[i]; returns p.
ZE_KERNEL(int32_t, differenceInt32, (int32_t* out, const int32_t* in, int32_t count, int32_t previous));
ZE_KERNEL(int64_t, differenceInt64, (int64_t* out, const int64_t* in, int32_t count, int64_t previous));
/// d = in[i] - pv; out[i] = d - pd; pd = d; pv = in[i]; both cells stored back.
ZE_KERNEL(void, secondDifferenceInt32, (int32_t* out, const int32_t* in, int32_t count, int32_t* previousValue, int32_t* previousDifference));
ZE_KERNEL(void, secondDifferenceInt64, (int64_t* out, const int64_t* in, int32_t count, int64_t* previousValue, int64_t* previousDifference));
/// count/2 pairs (count counts interleaved values).
ZE_KERNEL(void, deinterleaveStereoInt32, (int32_t* left, int32_t* right, const int32_t* interleaved, int32_t count));
ZE_KERNEL(void, deinterleaveStereoInt64, (int64_t* left, int64_t* right, const int64_t* interleaved, int32_t count));
/// count/2 pairs.
ZE_KERNEL(void, interleaveStereoInt32, (int32_t* interleaved, const int32_t* left, const int32_t* right, int32_t count));
ZE_KERNEL(void, interleaveStereoInt64, (int64_t* interleaved, const int64_t* left, const int64_t* right, int32_t count));
/// out[2i] = out[2i + 1] = in[i]; in place allowed.
ZE_KERNEL(void, duplicateSamplesInt32, (int32_t* out, const int32_t* in, int32_t count));
ZE_KERNEL(void, duplicateSamplesInt64, (int64_t* out, const int64_t* in, int32_t count));
/// out[i] = in[2i].
ZE_KERNEL(void, takeEvenSamplesInt32, (int32_t* out, const int32_t* in, int32_t count));
ZE_KERNEL(void, takeEvenSamplesInt64, (int64_t* out, const int64_t* in, int32_t count));
/// out[i] = in[i·factor].
ZE_KERNEL(void, decimateInt32, (int32_t* out, const int32_t* in, int32_t count, int32_t factor));
ZE_KERNEL(void, decimateInt64, (int64_t* out, const int64_t* in, int32_t count, int32_t factor));
/// acc[i] += in[i·factor].
ZE_KERNEL(void, decimateAddInt32, (int32_t* acc, const int32_t* in, int32_t count, int32_t factor));
ZE_KERNEL(void, decimateAddInt64, (int64_t* acc, const int64_t* in, int32_t count, int32_t factor));
/// out[0 .. count·factor - 1] = 0, then out[i·factor] = factor·in[i].
ZE_KERNEL(void, upsampleZeroStuffInt32, (int32_t* out, const int32_t* in, int32_t count, int32_t factor));
ZE_KERNEL(void, upsampleZeroStuffInt64, (int64_t* out, const int64_t* in, int32_t count, int32_t factor));

// Gains, products, mixes and powers: wrapping arithmetic; an output may be one of its inputs;
// count <= 0 writes nothing.
/// acc[i] += gain·in[i].
ZE_KERNEL(void, addScaledInt32, (int32_t* acc, const int32_t* in, int32_t count, int32_t gain));
ZE_KERNEL(void, addScaledInt64, (int64_t* acc, const int64_t* in, int32_t count, int64_t gain));
/// (in[i] + offset)·scale.
ZE_KERNEL(void, offsetScaleInt32, (int32_t* out, const int32_t* in, int32_t count, int32_t offset, int32_t scale));
ZE_KERNEL(void, offsetScaleInt64, (int64_t* out, const int64_t* in, int32_t count, int64_t offset, int64_t scale));
/// the same, then min(upper) and lower if below.
ZE_KERNEL(void, offsetScaleClampInt32, (int32_t* out, const int32_t* in, int32_t count, int32_t offset, int32_t scale, int32_t lower, int32_t upper));
ZE_KERNEL(void, offsetScaleClampInt64, (int64_t* out, const int64_t* in, int32_t count, int64_t offset, int64_t scale, int64_t lower, int64_t upper));
/// in[i]·scale + offset.
ZE_KERNEL(void, scaleOffsetInt32, (int32_t* out, const int32_t* in, int32_t count, int32_t scale, int32_t offset));
ZE_KERNEL(void, scaleOffsetInt64, (int64_t* out, const int64_t* in, int32_t count, int64_t scale, int64_t offset));
/// out1[i] = out2[i] = gain·in[i].
ZE_KERNEL(void, scaleToTwoInt32, (int32_t* out1, int32_t* out2, const int32_t* in, int32_t count, int32_t gain));
ZE_KERNEL(void, scaleToTwoInt64, (int64_t* out1, int64_t* out2, const int64_t* in, int32_t count, int64_t gain));
/// acc1[i] += gain·in[i]; acc2[i] += gain·in[i].
ZE_KERNEL(void, addScaledToTwoInt32, (int32_t* acc1, int32_t* acc2, const int32_t* in, int32_t count, int32_t gain));
ZE_KERNEL(void, addScaledToTwoInt64, (int64_t* acc1, int64_t* acc2, const int64_t* in, int32_t count, int64_t gain));
/// out1[i] = out2[i] = in1[i]·in2[i].
ZE_KERNEL(void, multiplyToTwoInt32, (int32_t* out1, int32_t* out2, const int32_t* in1, const int32_t* in2, int32_t count));
ZE_KERNEL(void, multiplyToTwoInt64, (int64_t* out1, int64_t* out2, const int64_t* in1, const int64_t* in2, int32_t count));
/// acc1[i] += in1[i]·in2[i]; acc2[i] += in1[i]·in2[i].
ZE_KERNEL(void, addProductToTwoInt32, (int32_t* acc1, int32_t* acc2, const int32_t* in1, const int32_t* in2, int32_t count));
ZE_KERNEL(void, addProductToTwoInt64, (int64_t* acc1, int64_t* acc2, const int64_t* in1, const int64_t* in2, int32_t count));
/// in1[i]·in2[i]·gain.
ZE_KERNEL(void, multiplyScaledInt32, (int32_t* out, const int32_t* in1, const int32_t* in2, int32_t count, int32_t gain));
ZE_KERNEL(void, multiplyScaledInt64, (int64_t* out, const int64_t* in1, const int64_t* in2, int32_t count, int64_t gain));
/// acc[i] += gain·in1[i]·in2[i].
ZE_KERNEL(void, multiplyScaledAddInt32, (int32_t* acc, const int32_t* in1, const int32_t* in2, int32_t count, int32_t gain));
ZE_KERNEL(void, multiplyScaledAddInt64, (int64_t* acc, const int64_t* in1, const int64_t* in2, int32_t count, int64_t gain));
/// gains[i >> shift]·in[i] (shift held to 0..31).
ZE_KERNEL(void, multiplyBlockGainsInt32, (int32_t* out, const int32_t* in, const int32_t* gains, int32_t count, int32_t shift));
ZE_KERNEL(void, multiplyBlockGainsInt64, (int64_t* out, const int64_t* in, const int64_t* gains, int32_t count, int32_t shift));
/// acc[i] += gains[i >> shift]·in[i].
ZE_KERNEL(void, multiplyBlockGainsAddInt32, (int32_t* acc, const int32_t* in, const int32_t* gains, int32_t count, int32_t shift));
ZE_KERNEL(void, multiplyBlockGainsAddInt64, (int64_t* acc, const int64_t* in, const int64_t* gains, int32_t count, int32_t shift));
/// in1[i]·gain1 + in2[i]·gain2.
ZE_KERNEL(void, mixInt32, (int32_t* out, const int32_t* in1, const int32_t* in2, int32_t count, int32_t gain1, int32_t gain2));
ZE_KERNEL(void, mixInt64, (int64_t* out, const int64_t* in1, const int64_t* in2, int32_t count, int64_t gain1, int64_t gain2));
/// io[i] = io[i]·gainIo + in[i]·gainIn.
ZE_KERNEL(void, mixInPlaceInt32, (int32_t* io, const int32_t* in, int32_t count, int32_t gainIo, int32_t gainIn));
ZE_KERNEL(void, mixInPlaceInt64, (int64_t* io, const int64_t* in, int32_t count, int64_t gainIo, int64_t gainIn));
/// acc[i] += in1[i]·gain1 + in2[i]·gain2.
ZE_KERNEL(void, mixAddInt32, (int32_t* acc, const int32_t* in1, const int32_t* in2, int32_t count, int32_t gain1, int32_t gain2));
ZE_KERNEL(void, mixAddInt64, (int64_t* acc, const int64_t* in1, const int64_t* in2, int32_t count, int64_t gain1, int64_t gain2));
/// in1[i]·gains1[i] + in2[i]·gains2[i].
ZE_KERNEL(void, mixWithGainArraysInt32, (int32_t* out, const int32_t* in1, const int32_t* in2, int32_t count, const int32_t* gains1, const int32_t* gains2));
ZE_KERNEL(void, mixWithGainArraysInt64, (int64_t* out, const int64_t* in1, const int64_t* in2, int32_t count, const int64_t* gains1, const int64_t* gains2));
/// io[i] = io[i]·gainsIo[i] + in[i]·gainsIn[i].
ZE_KERNEL(void, mixWithGainArraysInPlaceInt32, (int32_t* io, const int32_t* in, int32_t count, const int32_t* gainsIo, const int32_t* gainsIn));
ZE_KERNEL(void, mixWithGainArraysInPlaceInt64, (int64_t* io, const int64_t* in, int32_t count, const int64_t* gainsIo, const int64_t* gainsIn));
/// in[i]^3.
ZE_KERNEL(void, cubeInt32, (int32_t* out, const int32_t* in, int32_t count));
ZE_KERNEL(void, cubeInt64, (int64_t* out, const int64_t* in, int32_t count));
/// in[i]^4.
ZE_KERNEL(void, raiseToFourthInt32, (int32_t* out, const int32_t* in, int32_t count));
ZE_KERNEL(void, raiseToFourthInt64, (int64_t* out, const int64_t* in, int32_t count));
/// sum over the channels of inputs[k][i]^2 (fewer than 1 channel counts as 1).
ZE_KERNEL(void, sumSquaresInt32, (int32_t* out, const int32_t* const* inputs, int32_t channels, int32_t count));
ZE_KERNEL(void, sumSquaresInt64, (int64_t* out, const int64_t* const* inputs, int32_t channels, int32_t count));
/// gain·(sum over the channels of inputs[k][i]^2).
ZE_KERNEL(void, sumSquaresScaledInt32, (int32_t* out, const int32_t* const* inputs, int32_t channels, int32_t count, int32_t gain));
ZE_KERNEL(void, sumSquaresScaledInt64, (int64_t* out, const int64_t* const* inputs, int32_t channels, int32_t count, int64_t gain));

// Array utilities.
/// a[i] and b[i] change places (a may be b).
ZE_KERNEL(void, swapArraysInt32, (int32_t* a, int32_t* b, int32_t count));
ZE_KERNEL(void, swapArraysInt64, (int64_t* a, int64_t* b, int32_t count));
/// c = a·b, n×n row by row, wrapping; c must not overlap a or b; n <= 0 does nothing.
ZE_KERNEL(void, multiplySquareMatricesInt32, (int32_t* c, const int32_t* a, const int32_t* b, int32_t n));
ZE_KERNEL(void, multiplySquareMatricesInt64, (int64_t* c, const int64_t* a, const int64_t* b, int32_t n));

/// dst[i] = src[i], then cleared[i] = 0, for i < count; cleared may be src (a move that empties the
/// source). dst must not overlap src.
ZE_KERNEL(void, copyAndClearInt32, (int32_t* dst, int32_t* cleared, const int32_t* src, int32_t count));
