// Wavetable oscillators: 32-bit phase accumulators, table readers and renderers, the 29 shaped
// oscillator kernels, and the ramp, power-of-two table, convolution and complex exponential kernels
// beside them.
#pragma once

#include "kernels/ZeKernelDispatch.h"
#include "kernels/ZeTableLookups.h"

#include <cstdint>

/// What the oscillator kernels receive of a wavetable's owner: the pointer to entry 0 of 8192 floats
/// with entry -1 = entry 8191 and entries 8192, 8193 = entries 0, 1 as guards. Not kept after a call.
struct WavetableOwner
{
    const float* table;
};

/// A table of a power-of-two number of entries (at least 2), read modulo its size without guards.
using PowerOfTwoTable = KernelLookupTable;

/// The 30 shape types of the shaped oscillator; Disabled reads the table plainly.
enum class OscillatorShape : int32_t
{
    Disabled,
    Pwm,
    PwmSmooth,
    PwmPadded,
    Sync,
    SyncHalfWindowed,
    SyncWindowed,
    SyncAm,
    Async,
    AsyncHalfWindowed,
    AsyncWindowed,
    Bend,
    Phase,
    Mirror,
    MirrorPwm,
    MirrorSmooth,
    Reverse,
    ReverseBlend,
    Invert,
    InvertVertical,
    Maximize,
    ZeroUnder,
    Power,
    Quantize,
    SelfAm,
    ReversedAm,
    Recurse1,
    Recurse2,
    RecurseSynced1,
    RecurseSynced2,
};

// Phases: a phase x becomes the accumulator low32(trunc64((x - trunc32(x))·4294967295)) (so 1/8192 is
// 524287 and -0.25 wraps to about 0.75); additions wrap modulo 2^32. Samples are float(ph·R) with R
// the double nearest 1/(2^32 - 1). Returned phases are the phase of the sample after the block, in the
// double form ph·R or the float form double(float(ph)·2^-32), as each kernel says. count <= 0 writes
// nothing and returns the converted start phase (the ToDouble renderers: the phase unchanged).

/// out[k] = table at phases[k] (0 <= phase < 2^18, read modulo one cycle), linear or Catmull-Rom in
/// float; out may equal phases.
ZE_KERNEL(void, readWavetableLinear, (const WavetableOwner* owner, float* out, const float* phases, int32_t count));
ZE_KERNEL(void, readWavetableLinearToDouble,
          (const WavetableOwner* owner, double* out, const float* phases, int32_t count));
ZE_KERNEL(void, readWavetableCubic, (const WavetableOwner* owner, float* out, const float* phases, int32_t count));
ZE_KERNEL(void, readWavetableCubicToDouble,
          (const WavetableOwner* owner, double* out, const float* phases, int32_t count));
/// out[k] = the sample phase of the accumulator, which then advances; returns the float form.
ZE_KERNEL(double, generatePhase, (float* out, double phase, double increment, int32_t count));
/// As generatePhase, with the accumulator reset to 0 where the sync signal rises from below 0 (or
/// NaN) to 0 or more: every sample when blockLength <= 1, else once per block of blockLength samples
/// at sync[d >> shift]. *lastSync carries the last sync value tested.
ZE_KERNEL(double, generatePhaseSynced,
          (float* out, const float* sync, float* lastSync, double phase, double increment, int32_t count,
           int32_t blockLength, int32_t shift));
/// Table at the accumulator (index ph >> 19, fraction of the low 19 bits); returns the double form.
ZE_KERNEL(double, renderWavetableLinear,
          (const WavetableOwner* owner, float* out, double phase, double increment, int32_t count));
ZE_KERNEL(double, renderWavetableCubic,
          (const WavetableOwner* owner, float* out, double phase, double increment, int32_t count));
/// Chunks of 256: the chunk's sample phases, then the double-output reader; the accumulator is made
/// again from the float-form phase at every chunk. Returns the float form.
ZE_KERNEL(double, renderWavetableLinearToDouble,
          (const WavetableOwner* owner, double* out, double phase, double increment, int32_t count));
ZE_KERNEL(double, renderWavetableCubicToDouble,
          (const WavetableOwner* owner, double* out, double phase, double increment, int32_t count));
/// Reads the table along the rising ramp v = min(start, limit), fmin(v + step, limit), ... (held at
/// v when |step| < 1e-10 or limit <= v + 1e-10); returns the next ramp value.
ZE_KERNEL(double, readWavetableRampLinear,
          (const WavetableOwner* owner, float* out, double start, double step, int32_t count, double limit));
ZE_KERNEL(double, readWavetableRampLinearToDouble,
          (const WavetableOwner* owner, double* out, double start, double step, int32_t count, double limit));

// Shaped oscillator: out[i] from the phase x = phases[i] and the amount p = params[i >> shift] by the
// shape's formula, every table read linear or (cubic non-zero) Catmull-Rom. out, phases and params are
// distinct arrays; count <= 0 writes nothing.
#define ZE_OSCILLATOR_SHAPE(name)                                                                                      \
    ZE_KERNEL(void, name,                                                                                              \
              (const WavetableOwner* owner, float* out, const float* phases, const float* params, int32_t shift,       \
               int32_t count, uint8_t cubic))
ZE_OSCILLATOR_SHAPE(renderShapePwm);
ZE_OSCILLATOR_SHAPE(renderShapePwmSmooth);
ZE_OSCILLATOR_SHAPE(renderShapePwmPadded);
ZE_OSCILLATOR_SHAPE(renderShapeSync);
ZE_OSCILLATOR_SHAPE(renderShapeSyncHalfWindowed);
ZE_OSCILLATOR_SHAPE(renderShapeSyncWindowed);
ZE_OSCILLATOR_SHAPE(renderShapeSyncAm);
ZE_OSCILLATOR_SHAPE(renderShapeAsync);
ZE_OSCILLATOR_SHAPE(renderShapeAsyncHalfWindowed);
ZE_OSCILLATOR_SHAPE(renderShapeAsyncWindowed);
ZE_OSCILLATOR_SHAPE(renderShapeBend);
ZE_OSCILLATOR_SHAPE(renderShapePhase);
ZE_OSCILLATOR_SHAPE(renderShapeMirror);
ZE_OSCILLATOR_SHAPE(renderShapeMirrorPwm);
ZE_OSCILLATOR_SHAPE(renderShapeMirrorSmooth);
ZE_OSCILLATOR_SHAPE(renderShapeReverse);
ZE_OSCILLATOR_SHAPE(renderShapeReverseBlend);
ZE_OSCILLATOR_SHAPE(renderShapeInvert);
ZE_OSCILLATOR_SHAPE(renderShapeInvertVertical);
ZE_OSCILLATOR_SHAPE(renderShapeMaximize);
ZE_OSCILLATOR_SHAPE(renderShapeZeroUnder);
ZE_OSCILLATOR_SHAPE(renderShapePower);
ZE_OSCILLATOR_SHAPE(renderShapeQuantize);
ZE_OSCILLATOR_SHAPE(renderShapeSelfAm);
ZE_OSCILLATOR_SHAPE(renderShapeReversedAm);
ZE_OSCILLATOR_SHAPE(renderShapeRecurse1);
ZE_OSCILLATOR_SHAPE(renderShapeRecurse2);
ZE_OSCILLATOR_SHAPE(renderShapeRecurseSynced1);
ZE_OSCILLATOR_SHAPE(renderShapeRecurseSynced2);
#undef ZE_OSCILLATOR_SHAPE

// Beside the oscillators.
/// out[k] = float(v), v += step in double; returns v (start for count <= 0).
ZE_KERNEL(double, generateRamp, (float* out, double start, double step, int32_t count));
/// out[k] = the table at phases[k]·n, read modulo n, linear or Catmull-Rom in float; out may equal phases.
ZE_KERNEL(void, readTableLinear, (const PowerOfTwoTable* table, float* out, const float* phases, int32_t count));
ZE_KERNEL(void, readTableLinearToDouble,
          (const PowerOfTwoTable* table, double* out, const float* phases, int32_t count));
ZE_KERNEL(void, readTableCubic, (const PowerOfTwoTable* table, float* out, const float* phases, int32_t count));
ZE_KERNEL(void, readTableCubicToDouble,
          (const PowerOfTwoTable* table, double* out, const float* phases, int32_t count));
/// out[j] += sum over t < taps of coefficients[t]·in[j - t]; in needs taps - 1 samples of history
/// before it. Whole groups of 8 outputs take the taps 8 at a time, a group of 4 outputs 4 at a time
/// (each group's products summed, then added), the last count mod 4 outputs one fused tap at a time.
ZE_KERNEL(void, convolveAccumulate,
          (const float* in, float* out, int32_t count, const float* coefficients, int32_t taps));
/// out = exp(in) for count interleaved (re, im) pairs: expf(re)·(cosf(im), sinf(im)); out may equal in.
ZE_KERNEL(void, exponentiateComplexFloat, (float* out, const float* in, int32_t count));
