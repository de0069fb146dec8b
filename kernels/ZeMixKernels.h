// Two-input mixes of float and double arrays, with scalar or per-element gains.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

// Every element is fma(gain1, in1, round(gain2·in2)): the second product rounded, the first fused
// with the sum. The output may be the very same array as either input; count <= 0 does nothing.

ZE_KERNEL(void, mixFloat, (float* out, const float* in1, const float* in2, int32_t count, float gain1, float gain2));
ZE_KERNEL(void, mixDouble,
          (double* out, const double* in1, const double* in2, int32_t count, double gain1, double gain2));
/// io[i] = io[i]·gainIo + in[i]·gainIn.
ZE_KERNEL(void, mixInPlaceFloat, (float* io, const float* in, int32_t count, float gainIo, float gainIn));
ZE_KERNEL(void, mixInPlaceDouble, (double* io, const double* in, int32_t count, double gainIo, double gainIn));
/// acc[i] = (in1[i]·gain1 + in2[i]·gain2) + acc[i], the mix rounded before the addition.
ZE_KERNEL(void, mixAddFloat, (float* acc, const float* in1, const float* in2, int32_t count, float gain1, float gain2));
ZE_KERNEL(void, mixAddDouble,
          (double* acc, const double* in1, const double* in2, int32_t count, double gain1, double gain2));
/// out[i] = in1[i]·gains1[i] + in2[i]·gains2[i].
ZE_KERNEL(void, mixWithGainArraysFloat, (float* out, const float* in1, const float* in2, int32_t count,
                                         const float* gains1, const float* gains2));
ZE_KERNEL(void, mixWithGainArraysDouble, (double* out, const double* in1, const double* in2, int32_t count,
                                          const double* gains1, const double* gains2));
/// io[i] = io[i]·gainsIo[i] + in[i]·gainsIn[i].
ZE_KERNEL(void, mixWithGainArraysInPlaceFloat,
          (float* io, const float* in, int32_t count, const float* gainsIo, const float* gainsIn));
ZE_KERNEL(void, mixWithGainArraysInPlaceDouble,
          (double* io, const double* in, int32_t count, const double* gainsIo, const double* gainsIn));

/// How sumTermsFloat reads one term at element i: in[i] itself, in[i]·gain, gain·(2·in[i] − 1) (a
/// 0..1 signal made bipolar), or the gain alone (the term's array is not read and may be null).
enum ZeSumTermKind : uint8_t
{
    kSumTermPlain = 0,
    kSumTermScaled = 1,
    kSumTermBipolar = 2,
    kSumTermConstant = 3,
};
/// out[i] = (t0 + t1 + … + t(terms−1)), each term rounded to float and the sum taken from the left,
/// then times scale when applyScale: the bits of writing t0 and adding each further term in its own
/// pass. Term j reads in[j] as kinds[j] says, with gains[j]. out may be the very same array as any
/// term's input; terms <= 0 or count <= 0 does nothing.
ZE_KERNEL(void, sumTermsFloat,
          (float* out, const float* const* in, const uint8_t* kinds, const float* gains, int32_t terms, int32_t count,
           float scale, bool applyScale));
