// Wavetable oscillators, shaped oscillators and the kernels beside them, once per kernel tier.
#include "kernels/ZeKernelLanes.inl"
#include "kernels/ZeOscillatorKernels.h"
#include "kernels/ZeRampKernels.h"
#include "kernels/ZeShapeLoops.h"
#include "kernels/ZeTransformLoops.h"

namespace ze::tier::ZE_TIER
{
namespace
{
constexpr double kAccumulatorScale = 4294967295.0;
constexpr double kAccumulatorToPhase = 2.3283064370807974e-10; // nearest double to 1 / (2^32 - 1)
constexpr int32_t kChunk = 256;

ZE_LANE_INLINE uint32_t Accumulator(double x) noexcept
{
    const double whole = static_cast<double>(TruncInt32(x));
    return static_cast<uint32_t>(_mm_cvttsd_si64(_mm_set_sd((x - whole) * kAccumulatorScale)));
}
ZE_LANE_INLINE float SamplePhase(uint32_t ph) noexcept
{
    return static_cast<float>(static_cast<double>(ph) * kAccumulatorToPhase);
}
ZE_LANE_INLINE double DoubleForm(uint32_t ph) noexcept
{
    return static_cast<double>(ph) * kAccumulatorToPhase;
}
ZE_LANE_INLINE double FloatForm(uint32_t ph) noexcept
{
    return static_cast<double>(static_cast<float>(ph) * 0x1p-32f);
}

/// Writes count sample phases from ph; returns the accumulator after them.
ZE_LANE_INLINE uint32_t FillPhases(float* out, uint32_t ph, uint32_t inc, int32_t count) noexcept
{
    for (int32_t k = 0; k < count; ++k)
    {
        out[k] = SamplePhase(ph);
        ph += inc;
    }
    return ph;
}

/// Catmull-Rom through ym1, y0, y1, y2 at f, with f² and f³ given.
ZE_LANE_INLINE float CatmullRom(float ym1, float y0, float y1, float y2, float f, float f2, float f3) noexcept
{
    const float c1 = (y1 - ym1) * 0.5f;
    const float c2 = ((ym1 - 2.5f * y0) + 2.0f * y1) - 0.5f * y2;
    const float c3 = 1.5f * (y0 - y1) + 0.5f * (y2 - ym1);
    return Fma(c3, f3, Fma(c2, f2, Fma(c1, f, y0)));
}

template <bool Cubic>
ZE_LANE_INLINE uint32_t RenderFromAccumulator(const float* t, float* out, uint32_t ph, uint32_t inc,
                                              int32_t count) noexcept
{
    for (int32_t k = 0; k < count; ++k)
    {
        const uint32_t i = ph >> 19;
        const uint32_t c = ph & 0x7FFFFu;
        const float f = static_cast<float>(c) * 0x1p-19f;
        if (Cubic)
        {
            const float fc = static_cast<float>(c);
            const float f2 = (fc * fc) * 0x1p-38f;
            out[k] = CatmullRom(t[static_cast<int32_t>(i) - 1], t[i], t[i + 1], t[i + 2], f, f2, f2 * f);
        }
        else
            out[k] = Fma(f, t[i + 1] - t[i], t[i]);
        ph += inc;
    }
    return ph;
}

template <class Out>
ZE_LANE_INLINE void Lookup(const float* table, Out* out, const float* phases, int32_t count, bool cubic) noexcept
{
    if constexpr (sizeof(Out) == 4)
    {
        if (cubic)
            wavetableLookupCubic(table, out, phases, count);
        else
            wavetableLookupLinear(table, out, phases, count);
    }
    else
    {
        if (cubic)
            wavetableLookupCubicToDouble(table, out, phases, count);
        else
            wavetableLookupLinearToDouble(table, out, phases, count);
    }
}

template <class Out>
ZE_LANE_INLINE double RenderChunked(const float* table, Out* out, double phase, double increment, int32_t count,
                                    bool cubic) noexcept
{
    const uint32_t inc = Accumulator(increment);
    float scratch[kChunk];
    for (int32_t done = 0; done < count; done += kChunk)
    {
        const int32_t n = count - done < kChunk ? count - done : kChunk;
        const uint32_t ph = FillPhases(scratch, Accumulator(phase), inc, n);
        Lookup(table, out + done, scratch, n, cubic);
        phase = FloatForm(ph);
    }
    return phase;
}

template <class Out>
ZE_LANE_INLINE double ReadRamp(const float* table, Out* out, double start, double step, int32_t count,
                               double limit) noexcept
{
    double v = start < limit ? start : limit;
    if (count <= 0)
        return v;
    const bool rising = Abs(step) >= 1e-10 && limit > v + 1e-10;
    float scratch[kChunk];
    for (int32_t done = 0; done < count; done += kChunk)
    {
        const int32_t n = count - done < kChunk ? count - done : kChunk;
        if (rising)
            v = fillRampLimitedFloat(scratch, n, v, step, limit);
        else
            for (int32_t k = 0; k < n; ++k)
                scratch[k] = static_cast<float>(v);
        Lookup(table, out + done, scratch, n, false);
    }
    return v;
}

// Shaped oscillator. The phase and sample steps of the shapes are the waveform transformation loops
// (one formula per shape, blocks and single samples alike), so an oscillator and any other user of
// a transformation compute the same bits.
ZE_LANE_INLINE float Exp(float x) noexcept
{
    return __builtin_expf(x);
}
ZE_LANE_INLINE float Sin(float x) noexcept
{
    return __builtin_sinf(x);
}
ZE_LANE_INLINE float Cos(float x) noexcept
{
    return __builtin_cosf(x);
}
ZE_LANE_INLINE float Clamp(float v, float lo, float hi) noexcept
{
    return FMax(lo, FMin(hi, v));
}
ZE_LANE_INLINE float Reversed(float x) noexcept
{
    return FMax(0.0f, 1.0f - x);
}

using AudioRateLoop = void (*)(float*, const float*, const float*, int32_t) noexcept;
using ControlRateLoop = void (*)(float*, const float*, const float*, int64_t, int32_t, int32_t*, int32_t) noexcept;
using CompleteLoop = void (*)(float*, const float*, const float*, int64_t, int32_t, int32_t) noexcept;

/// A transformation's two loops, for one amount per sample and for an amount held over 2^shift.
struct Transform
{
    AudioRateLoop audio;
    ControlRateLoop held;
};

struct Shaping
{
    const float* table;
    float* out;
    const float* phases;
    const float* params;
    int32_t shift;
    int32_t count;
    bool cubic;

    float Amount(int32_t i) const noexcept { return params[i >> (shift & 31)]; }
};

/// out[k] = the transformation of in[k] for the n samples from position `first` of the call, whose
/// amounts are params[first + k] (shift 0) or params[(first + k) >> shift]. The control-rate loop
/// leaves up to three samples; their held amounts go to the audio-rate loop, which gives them the
/// same formula.
ZE_LANE_INLINE void RunTransform(Transform t, float* out, const float* in, const Shaping& s, int32_t first,
                                 int32_t n) noexcept
{
    const int32_t shift = s.shift & 31;
    if (shift == 0)
    {
        t.audio(out, in, s.params + first, n);
        return;
    }
    int32_t progress = 0;
    t.held(out, in, s.params, first, shift, &progress, n);
    float rest[4];
    for (int32_t k = progress; k < n; ++k)
        rest[k - progress] = s.params[(int64_t{first} + k) >> shift];
    t.audio(out + progress, in + progress, rest, n - progress);
}

ZE_LANE_INLINE void RunComplete(CompleteLoop loop, float* out, const float* in, const Shaping& s, int32_t first,
                                int32_t n) noexcept
{
    loop(out, in, s.params, first, s.shift & 31, n);
}

/// The shaped phases into out, then the table read in place.
ZE_LANE_INLINE void ShapePhase(const Shaping& s, Transform t) noexcept
{
    RunTransform(t, s.out, s.phases, s, 0, s.count);
    Lookup(s.table, s.out, s.out, s.count, s.cubic);
}

/// A complete phase loop, the table read in place, then (when given) the window of the unshaped phase.
ZE_LANE_INLINE void ShapeWholePhase(const Shaping& s, CompleteLoop loop,
                                    void (*window)(float*, const float*, int32_t) noexcept = nullptr) noexcept
{
    RunComplete(loop, s.out, s.phases, s, 0, s.count);
    Lookup(s.table, s.out, s.out, s.count, s.cubic);
    if (window)
        window(s.out, s.phases, s.count);
}

/// The table at the phases into out, then the transformation of the samples in place.
ZE_LANE_INLINE void ShapeSamples(const Shaping& s, Transform t) noexcept
{
    Lookup(s.table, s.out, s.phases, s.count, s.cubic);
    RunTransform(t, s.out, s.phases, s, 0, s.count);
}

/// The table at the phases into out, then every sample changed by its formula.
template <class Change> ZE_LANE_INLINE void ShapeOutput(const Shaping& s, Change change) noexcept
{
    Lookup(s.table, s.out, s.phases, s.count, s.cubic);
    for (int32_t i = 0; i < s.count; ++i)
        s.out[i] = change(s.out[i], s.phases[i], s.Amount(i));
}

/// The table read again at mapped samples: out[i] = T(map(out[i], p)), chunk by chunk.
template <class Map> ZE_LANE_INLINE void ReadAgain(const Shaping& s, Map map) noexcept
{
    float scratch[kChunk];
    for (int32_t done = 0; done < s.count; done += kChunk)
    {
        const int32_t n = s.count - done < kChunk ? s.count - done : kChunk;
        for (int32_t k = 0; k < n; ++k)
            scratch[k] = map(s.out[done + k], s.Amount(done + k));
        Lookup(s.table, s.out + done, scratch, n, s.cubic);
    }
}

/// Chunk by chunk: A = T(x) into out and B = T(max(0, 1 - x)); then the transformation combines
/// A (in out) with B.
ZE_LANE_INLINE void ShapeWithReversed(const Shaping& s, Transform combine) noexcept
{
    float phase2[kChunk], b[kChunk];
    for (int32_t done = 0; done < s.count; done += kChunk)
    {
        const int32_t n = s.count - done < kChunk ? s.count - done : kChunk;
        for (int32_t k = 0; k < n; ++k)
            phase2[k] = Reversed(s.phases[done + k]);
        Lookup(s.table, s.out + done, s.phases + done, n, s.cubic);
        Lookup(s.table, b, phase2, n, s.cubic);
        RunTransform(combine, s.out + done, b, s, done, n);
    }
}

/// Chunk by chunk: x + p into a scratch, A = T(x) into out, B = T(x + p), out = A·B.
ZE_LANE_INLINE void ShapeSelfProduct(const Shaping& s) noexcept
{
    float phase2[kChunk], b[kChunk];
    for (int32_t done = 0; done < s.count; done += kChunk)
    {
        const int32_t n = s.count - done < kChunk ? s.count - done : kChunk;
        RunComplete(runTransformPhase, phase2, s.phases + done, s, done, n);
        Lookup(s.table, s.out + done, s.phases + done, n, s.cubic);
        Lookup(s.table, b, phase2, n, s.cubic);
        for (int32_t k = 0; k < n; ++k)
            s.out[done + k] = s.out[done + k] * b[k];
    }
}

/// T(x) for the whole block, then `reads` times, chunk by chunk: B = T(clamp(0.5·B + 0.5, 0, 1)),
/// starting from B = A; out = A + p·(B - A).
ZE_LANE_INLINE void ShapeRecurse(const Shaping& s, int32_t reads) noexcept
{
    Lookup(s.table, s.out, s.phases, s.count, s.cubic);
    float phase2[kChunk], b[kChunk];
    for (int32_t done = 0; done < s.count; done += kChunk)
    {
        const int32_t n = s.count - done < kChunk ? s.count - done : kChunk;
        const float* from = s.out + done;
        for (int32_t r = 0; r < reads; ++r)
        {
            for (int32_t k = 0; k < n; ++k)
                phase2[k] = Clamp(Fma(0.5f, from[k], 0.5f), 0.0f, 1.0f);
            Lookup(s.table, b, phase2, n, s.cubic);
            from = b;
        }
        for (int32_t k = 0; k < n; ++k)
        {
            const float a = s.out[done + k];
            s.out[done + k] = Fma(s.Amount(done + k), b[k] - a, a);
        }
    }
}

/// T(x), then `reads` times in place: T(g·(clamp(v, -1, 1) + 1)) with g = scale·p² + 0.5.
ZE_LANE_INLINE void ShapeRecurseSynced(const Shaping& s, float scale, int32_t reads) noexcept
{
    Lookup(s.table, s.out, s.phases, s.count, s.cubic);
    for (int32_t r = 0; r < reads; ++r)
        ReadAgain(s, [=](float v, float p) { return Fma(scale, p * p, 0.5f) * (Clamp(v, -1.0f, 1.0f) + 1.0f); });
}

/// The first `outputs` outputs (a multiple of 8), eight at a time as lanes: every tap group's
/// products summed lane by lane in the order of the single-output form below, so that a lane
/// computes exactly what one output computes.
ZE_LANE_INLINE void ConvolveEights(const float* in, float* out, int32_t outputs, const float* c,
                                   int32_t groups8) noexcept
{
#if !defined(__AVX__)
    // Sixteen 128-bit registers do not hold a tap group's coefficients beside the work: each group
    // of outputs keeps its sum in registers and takes the coefficients from memory.
    for (int32_t j = 0; j < outputs; j += 8)
    {
        Vec<float> acc = Load(out + j);
        for (int32_t t = 0; t < groups8; t += 8)
        {
            Vec<float> p[8];
            for (int32_t k = 0; k < 8; ++k)
                p[k] = c[t + k] * Load(in + j - t - k);
            acc = acc + (((p[0] + p[1]) + (p[2] + p[3])) + ((p[4] + p[5]) + (p[6] + p[7])));
        }
        Store(out + j, acc);
    }
#else
    // The tap groups are the outer loop: a group's eight coefficients stay in registers across all
    // the outputs, and each output's running sum waits in out between groups. An output takes the
    // groups in the same order either way, so its bits are the same, with far fewer loads.
    for (int32_t t = 0; t < groups8; t += 8)
    {
        Vec<float> taps[8];
        for (int32_t k = 0; k < 8; ++k)
            taps[k] = Splat(c[t + k]);
        for (int32_t j = 0; j < outputs; j += 8)
        {
            Vec<float> p[8];
            for (int32_t k = 0; k < 8; ++k)
                p[k] = taps[k] * Load(in + j - t - k);
            Store(out + j, Load(out + j) + (((p[0] + p[1]) + (p[2] + p[3])) + ((p[4] + p[5]) + (p[6] + p[7]))));
        }
    }
#endif
}

ZE_LANE_INLINE void Convolve(const float* in, float* out, int32_t count, const float* c, int32_t taps) noexcept
{
    if (taps <= 0)
        return;
    const int32_t whole8 = count / 8 * 8;
    const int32_t whole4 = whole8 + ((count - whole8) >= 4 ? 4 : 0);
    const int32_t groups8 = taps / 8 * 8, groups4 = taps / 4 * 4;
    int32_t j = 0;
    if (groups8 == taps)
    {
        ConvolveEights(in, out, whole8, c, groups8);
        j = whole8;
    }
    for (; j < count; ++j)
    {
        float acc = out[j];
        int32_t t = 0;
        if (j < whole8)
            for (; t < groups8; t += 8)
            {
                float p[8];
                for (int32_t k = 0; k < 8; ++k)
                    p[k] = c[t + k] * in[j - t - k];
                acc = acc + (((p[0] + p[1]) + (p[2] + p[3])) + ((p[4] + p[5]) + (p[6] + p[7])));
            }
        else if (j < whole4)
            for (; t < groups4; t += 4)
            {
                float p[4];
                for (int32_t k = 0; k < 4; ++k)
                    p[k] = c[t + k] * in[j - t - k];
                acc = acc + ((p[0] + p[1]) + (p[2] + p[3]));
            }
        for (; t < taps; ++t)
            acc = Fma(c[t], in[j - t], acc);
        out[j] = acc;
    }
}
} // namespace

void readWavetableLinear(const WavetableOwner* owner, float* out, const float* phases, int32_t count) noexcept
{
    wavetableLookupLinear(owner->table, out, phases, count);
}
void readWavetableLinearToDouble(const WavetableOwner* owner, double* out, const float* phases, int32_t count) noexcept
{
    wavetableLookupLinearToDouble(owner->table, out, phases, count);
}
void readWavetableCubic(const WavetableOwner* owner, float* out, const float* phases, int32_t count) noexcept
{
    wavetableLookupCubic(owner->table, out, phases, count);
}
void readWavetableCubicToDouble(const WavetableOwner* owner, double* out, const float* phases, int32_t count) noexcept
{
    wavetableLookupCubicToDouble(owner->table, out, phases, count);
}

double generatePhase(float* out, double phase, double increment, int32_t count) noexcept
{
    return FloatForm(FillPhases(out, Accumulator(phase), Accumulator(increment), count));
}

double generatePhaseSynced(float* out, const float* sync, float* lastSync, double phase, double increment,
                           int32_t count, int32_t blockLength, int32_t shift) noexcept
{
    uint32_t ph = Accumulator(phase);
    const uint32_t inc = Accumulator(increment);
    if (count <= 0)
        return FloatForm(ph);
    float previous = *lastSync;
    if (blockLength <= 1)
    {
        for (int32_t k = 0; k < count; ++k)
        {
            const float current = sync[k];
            if (!(previous >= 0.0f) && current >= 0.0f)
                ph = 0;
            out[k] = SamplePhase(ph);
            ph += inc;
            previous = current;
        }
    }
    else
    {
        for (int32_t d = 0; d < count; d += blockLength)
        {
            const float current = sync[d >> (shift & 31)];
            if (!(previous >= 0.0f) && current >= 0.0f)
                ph = 0;
            previous = current;
            const int32_t n = count - d < blockLength ? count - d : blockLength;
            ph = FillPhases(out + d, ph, inc, n);
        }
    }
    *lastSync = previous;
    return FloatForm(ph);
}

double renderWavetableLinear(const WavetableOwner* owner, float* out, double phase, double increment,
                             int32_t count) noexcept
{
    return DoubleForm(
        RenderFromAccumulator<false>(owner->table, out, Accumulator(phase), Accumulator(increment), count));
}
double renderWavetableCubic(const WavetableOwner* owner, float* out, double phase, double increment,
                            int32_t count) noexcept
{
    return DoubleForm(
        RenderFromAccumulator<true>(owner->table, out, Accumulator(phase), Accumulator(increment), count));
}
double renderWavetableLinearToDouble(const WavetableOwner* owner, double* out, double phase, double increment,
                                     int32_t count) noexcept
{
    return RenderChunked(owner->table, out, phase, increment, count, false);
}
double renderWavetableCubicToDouble(const WavetableOwner* owner, double* out, double phase, double increment,
                                    int32_t count) noexcept
{
    return RenderChunked(owner->table, out, phase, increment, count, true);
}
double readWavetableRampLinear(const WavetableOwner* owner, float* out, double start, double step, int32_t count,
                               double limit) noexcept
{
    return ReadRamp(owner->table, out, start, step, count, limit);
}
double readWavetableRampLinearToDouble(const WavetableOwner* owner, double* out, double start, double step,
                                       int32_t count, double limit) noexcept
{
    return ReadRamp(owner->table, out, start, step, count, limit);
}

#define ZE_SHAPE(name)                                                                                                 \
    void name(const WavetableOwner* owner, float* out, const float* phases, const float* params, int32_t shift,        \
              int32_t count, uint8_t cubic) noexcept                                                                   \
    {                                                                                                                  \
        if (count <= 0)                                                                                                \
            return;                                                                                                    \
        const Shaping s{owner->table, out, phases, params, shift, count, cubic != 0};
#define ZE_SHAPE_END }
#define ZE_TRANSFORM(Name) (Transform{transform##Name, transform##Name##Decimated})

ZE_SHAPE(renderShapePwm)
ShapePhase(s, ZE_TRANSFORM(PWM));
ZE_SHAPE_END
ZE_SHAPE(renderShapePwmSmooth)
ShapePhase(s, ZE_TRANSFORM(PWMSmooth));
ZE_SHAPE_END
ZE_SHAPE(renderShapePwmPadded)
ShapePhase(s, ZE_TRANSFORM(PWMPadded));
ZE_SHAPE_END
ZE_SHAPE(renderShapeSync)
ShapeWholePhase(s, runTransformSync);
ZE_SHAPE_END
ZE_SHAPE(renderShapeSyncHalfWindowed)
ShapeWholePhase(s, runTransformSync, applyTaperWindow);
ZE_SHAPE_END
ZE_SHAPE(renderShapeSyncWindowed)
ShapeWholePhase(s, runTransformSync, applyHannWindow);
ZE_SHAPE_END
ZE_SHAPE(renderShapeSyncAm)
ShapeSamples(s, ZE_TRANSFORM(SyncAM));
ZE_SHAPE_END
ZE_SHAPE(renderShapeAsync)
ShapeWholePhase(s, runTransformASync);
ZE_SHAPE_END
ZE_SHAPE(renderShapeAsyncHalfWindowed)
ShapeWholePhase(s, runTransformASync, applyTaperWindow);
ZE_SHAPE_END
ZE_SHAPE(renderShapeAsyncWindowed)
ShapeWholePhase(s, runTransformASync, applyHannWindow);
ZE_SHAPE_END
ZE_SHAPE(renderShapeBend)
ShapePhase(s, ZE_TRANSFORM(Bend));
ZE_SHAPE_END
ZE_SHAPE(renderShapePhase)
ShapeWholePhase(s, runTransformPhase);
ZE_SHAPE_END
ZE_SHAPE(renderShapeMirror)
ShapePhase(s, ZE_TRANSFORM(Mirror));
ZE_SHAPE_END
ZE_SHAPE(renderShapeMirrorPwm)
ShapePhase(s, ZE_TRANSFORM(MirrorPWM));
ZE_SHAPE_END
ZE_SHAPE(renderShapeMirrorSmooth)
ShapePhase(s, ZE_TRANSFORM(MirrorSmooth));
ZE_SHAPE_END
ZE_SHAPE(renderShapeReverse)
ShapePhase(s, ZE_TRANSFORM(Reverse));
ZE_SHAPE_END
ZE_SHAPE(renderShapeReverseBlend)
ShapeWithReversed(s, ZE_TRANSFORM(ReverseBlend));
ZE_SHAPE_END
ZE_SHAPE(renderShapeInvert)
ShapeOutput(s, [](float v, float x, float p) { return x > p ? FlipSign(v) : v; });
ZE_SHAPE_END
ZE_SHAPE(renderShapeInvertVertical)
ShapeSamples(s, ZE_TRANSFORM(InvertVertical));
ZE_SHAPE_END
ZE_SHAPE(renderShapeMaximize)
ShapeOutput(s,
            [](float v, float, float p)
            {
                const float t = 2.0f * p - 1.0f;
                return t > v ? t : v;
            });
ZE_SHAPE_END
ZE_SHAPE(renderShapeZeroUnder)
ShapeOutput(s, [](float v, float, float p) { return p <= Abs(v) ? v : 0.0f; });
ZE_SHAPE_END
ZE_SHAPE(renderShapePower)
ShapeSamples(s, ZE_TRANSFORM(Power));
ZE_SHAPE_END
ZE_SHAPE(renderShapeQuantize)
ShapePhase(s, ZE_TRANSFORM(Quantize));
ZE_SHAPE_END
ZE_SHAPE(renderShapeSelfAm)
ShapeSelfProduct(s);
ZE_SHAPE_END
ZE_SHAPE(renderShapeReversedAm)
ShapeWithReversed(s, ZE_TRANSFORM(ReversedAM));
ZE_SHAPE_END
ZE_SHAPE(renderShapeRecurse1)
ShapeRecurse(s, 1);
ZE_SHAPE_END
ZE_SHAPE(renderShapeRecurse2)
ShapeRecurse(s, 2);
ZE_SHAPE_END
ZE_SHAPE(renderShapeRecurseSynced1)
ShapeRecurseSynced(s, 8.0f, 1);
ZE_SHAPE_END
ZE_SHAPE(renderShapeRecurseSynced2)
ShapeRecurseSynced(s, 2.0f, 2);
ZE_SHAPE_END
#undef ZE_SHAPE
#undef ZE_SHAPE_END
#undef ZE_TRANSFORM

double generateRamp(float* out, double start, double step, int32_t count) noexcept
{
    return fillRampFloat(out, count, start, step);
}
void readTableLinear(const PowerOfTwoTable* table, float* out, const float* phases, int32_t count) noexcept
{
    tableLookupLinear(table, out, phases, count);
}
void readTableLinearToDouble(const PowerOfTwoTable* table, double* out, const float* phases, int32_t count) noexcept
{
    tableLookupLinearToDouble(table, out, phases, count);
}
void readTableCubic(const PowerOfTwoTable* table, float* out, const float* phases, int32_t count) noexcept
{
    tableLookupCubic(table, out, phases, count);
}
void readTableCubicToDouble(const PowerOfTwoTable* table, double* out, const float* phases, int32_t count) noexcept
{
    tableLookupCubicToDouble(table, out, phases, count);
}
void convolveAccumulate(const float* in, float* out, int32_t count, const float* coefficients, int32_t taps) noexcept
{
    Convolve(in, out, count, coefficients, taps);
}
void exponentiateComplexFloat(float* out, const float* in, int32_t count) noexcept
{
    for (int32_t k = 0; k < count; ++k)
    {
        const float re = in[2 * k], im = in[2 * k + 1];
        const float m = Exp(re);
        out[2 * k] = m * Cos(im);
        out[2 * k + 1] = m * Sin(im);
    }
}
} // namespace ze::tier::ZE_TIER
