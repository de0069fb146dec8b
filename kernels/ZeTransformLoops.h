// Inner loops of the oscillator's waveform transformations (one formula per "PWMMode"), the
// power-law gain loop and the spectral tilt built on it.
#pragma once

#include "kernels/ZeKernelDispatch.h"

#include <cstdint>

// Formulas, x = in[i] (a phase, results are not wrapped), v = out[i] on entry (a looked-up value),
// r = in[i] where the loop takes the reversed lookup, p = the sample's depth; all float:
//   PWM            c = fma(0.98, p, 0.01); x <= c ? 0.5·x/c : 0.5 + 0.5·(x - c)/(1 - c)
//   PWMSmooth      p >= 0.5 ? x^(8^(2p - 1)) : max(0, 1 - (1 - x)^(8^(1 - 2p)))
//   PWMPadded      c = fma(0.99, p, 0.01); x <= c ? x/c : 0
//   Sync           fma(15, p, 1)·x
//   SyncAM         v·sin(2 pi·(fma(15, p, 1)·x))
//   ASync          fma(x·x·p, 15, x)
//   Bend           e = exp(fma(8, p, -4)); x <= 0.5 ? 0.5·(2x)^e : min(1, fma(-0.5, (2 - 2x)^e, 1))
//   Phase          x + p
//   Mirror         c as PWM; x < c ? x/c : 1 - (1 - x)/(1 - c)
//   MirrorPWM      PWM of m = |fma(2, x, -1)|
//   MirrorSmooth   m as MirrorPWM; p >= 0.5 ? min(1, m^(8^(2p - 1))) : max(0, 1 - (1 - m)^(8^(1 - 2p)))
//   Reverse        x >= p ? max(0, 1 - x) : x
//   ReverseBlend   fma(r - v, p, v)
//   InvertVertical g = 2p - 1; v >= g ? (1 - v) + g : v            (in is not read)
//   Power          e = 20^(2p - 1); |v|^e with the sign of v         (in is not read)
//   Quantize       k = fma(p·p, 100, 2); floor(k·x)/k
//   ReversedAM     fma(p, fma(v, r, -v), v)
// max and min are those of the C library (a NaN operand gives the other). Blocks of 8, then 4, then
// single samples compute every sample alike. out may be the very same array as in.

// Audio-rate loops: (out, in, depth, count); sample i uses depth[i]; count <= 0 writes nothing.
#define ZE_TRANSFORM_AUDIO_RATE(name)                                                                                  \
    ZE_KERNEL(void, name, (float* out, const float* in, const float* depth, int32_t count))
ZE_TRANSFORM_AUDIO_RATE(transformPWM);
ZE_TRANSFORM_AUDIO_RATE(transformPWMSmooth);
ZE_TRANSFORM_AUDIO_RATE(transformPWMPadded);
ZE_TRANSFORM_AUDIO_RATE(transformSync);
ZE_TRANSFORM_AUDIO_RATE(transformSyncAM);
ZE_TRANSFORM_AUDIO_RATE(transformASync);
ZE_TRANSFORM_AUDIO_RATE(transformBend);
ZE_TRANSFORM_AUDIO_RATE(transformPhase);
ZE_TRANSFORM_AUDIO_RATE(transformMirror);
ZE_TRANSFORM_AUDIO_RATE(transformMirrorPWM);
ZE_TRANSFORM_AUDIO_RATE(transformMirrorSmooth);
ZE_TRANSFORM_AUDIO_RATE(transformReverse);
ZE_TRANSFORM_AUDIO_RATE(transformReverseBlend);
ZE_TRANSFORM_AUDIO_RATE(transformInvertVertical);
ZE_TRANSFORM_AUDIO_RATE(transformPower);
ZE_TRANSFORM_AUDIO_RATE(transformQuantize);
ZE_TRANSFORM_AUDIO_RATE(transformReversedAM);
#undef ZE_TRANSFORM_AUDIO_RATE

// Control-rate loops: (out, in, depth, start, shift, progress, count); sample i uses
// depth[(start + i) >> shift], shift 1..63 (any other shift is held to 0..63). From *progress on
// they run blocks of 8 while more than 7 samples remain, then of 4 while more than 3 remain,
// storing the new progress after each block; the at most three samples left are the caller's. The
// three loops with two transcendental calls per lane run their 8-sample blocks and then call their
// 4-sample continuation (`...Decimated4`).
#define ZE_TRANSFORM_CONTROL_RATE(name)                                                                                \
    ZE_KERNEL(void, name,                                                                                    \
              (float* out, const float* in, const float* depth, int64_t start, int32_t shift, int32_t* progress, \
               int32_t count))
ZE_TRANSFORM_CONTROL_RATE(transformPWMDecimated);
ZE_TRANSFORM_CONTROL_RATE(transformPWMSmoothDecimated);
ZE_TRANSFORM_CONTROL_RATE(transformPWMSmoothDecimated4);
ZE_TRANSFORM_CONTROL_RATE(transformPWMPaddedDecimated);
ZE_TRANSFORM_CONTROL_RATE(transformSyncDecimated);
ZE_TRANSFORM_CONTROL_RATE(transformSyncAMDecimated);
ZE_TRANSFORM_CONTROL_RATE(transformASyncDecimated);
ZE_TRANSFORM_CONTROL_RATE(transformBendDecimated);
ZE_TRANSFORM_CONTROL_RATE(transformBendDecimated4);
ZE_TRANSFORM_CONTROL_RATE(transformMirrorDecimated);
ZE_TRANSFORM_CONTROL_RATE(transformMirrorPWMDecimated);
ZE_TRANSFORM_CONTROL_RATE(transformMirrorSmoothDecimated);
ZE_TRANSFORM_CONTROL_RATE(transformMirrorSmoothDecimated4);
ZE_TRANSFORM_CONTROL_RATE(transformReverseDecimated);
ZE_TRANSFORM_CONTROL_RATE(transformReverseBlendDecimated);
ZE_TRANSFORM_CONTROL_RATE(transformInvertVerticalDecimated);
ZE_TRANSFORM_CONTROL_RATE(transformPowerDecimated);
ZE_TRANSFORM_CONTROL_RATE(transformQuantizeDecimated);
ZE_TRANSFORM_CONTROL_RATE(transformReversedAMDecimated);
#undef ZE_TRANSFORM_CONTROL_RATE

// Complete loops at either rate: (out, in, depth, start, shift, count); sample i uses
// depth[start + i] when shift is 0, else depth[(start + i) >> shift] (shift held to 0..63); every
// sample is done.
/// Sync: fma(15, p, 1)·x.
ZE_KERNEL(void, runTransformSync,
          (float* out, const float* in, const float* depth, int64_t start, int32_t shift, int32_t count));
/// ASync: fma(x·x·p, 15, x).
ZE_KERNEL(void, runTransformASync,
          (float* out, const float* in, const float* depth, int64_t start, int32_t shift, int32_t count));
/// Phase: x + p.
ZE_KERNEL(void, runTransformPhase,
          (float* out, const float* in, const float* depth, int64_t start, int32_t shift, int32_t count));

/// out[i] = in[i]·expf(k·logf(max(1, x[i]))), k = *exponent: a gain of max(1, x)^k, exactly 1 at or
/// below 1 (and for a NaN x). out may be in; count <= 0 writes nothing.
ZE_KERNEL(void, applyPowerLawGain, (const float* exponent, float* out, const float* in, const float* x, int32_t count));

/// Weights a magnitude spectrum (bin i at i·sampleRate/(2·count)) by tilt decibels per octave above
/// 20 Hz: k = float(tilt·0.16609640474436813), base = float(i·sampleRate/(count·40)) from the bin
/// index, then applyPowerLawGain in blocks of 1024 bins. Bins at or below 20 Hz keep their value.
/// out may be in; count <= 0 writes nothing.
ZE_KERNEL(void, applySpectralTiltFloat, (float* out, const float* in, int32_t count, double tilt, double sampleRate));
