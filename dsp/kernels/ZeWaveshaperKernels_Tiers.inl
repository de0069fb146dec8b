// The waveshaper's block processors and selector, once per kernel tier. Every processor is one
// template over curve, knee and fold, so the per-sample path tests nothing but its zones; the
// asymmetry term is a second loop chosen once per block.
#include "dsp/kernels/ZeWaveshaperKernels.h"

#include "dsp/kernels/ZeKernelLanes.inl"

namespace ze::tier::ZE_TIER
{
namespace
{
/// S(u) of the curve at excess w (u = w·inputScale); Rational gives its whole curve part
/// w / (1 + u·u), which takes the place of outputScale·S(u).
template <int C>
ZE_LANE_INLINE float Curve(const WaveshaperParams& p, float w) noexcept
{
    const float u = w * p.inputScale;
    if constexpr (C == 0)
        return __builtin_sinf(u);
    else if constexpr (C == 1)
    {
        const float f = u * 0.15f * u;
        return Fma(-u, f, u - f);
    }
    else if constexpr (C == 2)
    {
        const float e = Fma(w, p.inputScale, -1.0f);
        return Fma(-e, e, 1.0f);
    }
    else if constexpr (C == 3)
        return w / (1.0f + u * u);
    else if constexpr (C == 4)
        return __builtin_tanhf(u);
    else if constexpr (C == 5)
    {
        const float u2 = u * u;
        return u * (u2 + 27.0f) / (9.0f * u2 + 27.0f);
    }
    else
        return __builtin_atanf(u);
}

/// fold(t): the fraction f of t, mirrored (1 - f) on odd whole parts.
ZE_LANE_INLINE float FoldBack(float t) noexcept
{
    const int32_t i = TruncInt32(t);
    const float f = t - static_cast<float>(i);
    return (i & 1) ? 1.0f - f : f;
}

/// One output sample. Wide is the form of the 8- and 4-sample steps: the fold is applied to every
/// sample (it is the identity up to full scale) and the mix is (y + k e²)·mix + v·(1 - mix); the
/// single samples fold only beyond full scale and mix as mix·(y + k e²) + (v - v·mix).
template <int C, bool Knee, bool Fold, bool Asym, bool Wide>
ZE_LANE_INLINE float Sample(const WaveshaperParams& p, float v) noexcept
{
    const float a = Abs(v);
    const float x = Knee ? p.threshold : 0.0f;
    float w = Knee ? a - x : a;
    if constexpr (Fold)
        if (Wide || a > 1.0f)
            w = Knee ? FoldBack(w * p.foldScale) * (1.0f - x) : FoldBack(a);
    const float s = Curve<C>(p, w);
    float m;
    if constexpr (Knee)
        m = (C == 3 ? x + s : Fma(p.outputScale, s, x)) * p.gain;
    else
        m = (C == 3 ? s : s * p.outputScale) * p.gain;
    if (!Fold && a >= 1.0f)
        m = p.clipLevel;
    if (Knee && a < x)
        m = a * p.gain;
    float y = v < 0.0f ? -m : m;
    if constexpr (Asym)
    {
        const float e = FMin(Abs(y), Abs(y - v));
        y = Fma(p.asymmetry, e * e, y);
    }
    if constexpr (Wide)
        return Fma(y, p.mix, v * (1.0f - p.mix));
    else
        return Fma(p.mix, y, Fma(-v, p.mix, v));
}

template <int C, bool Knee, bool Fold, bool Asym, int32_t n>
ZE_LANE_INLINE void Block(const WaveshaperParams& p, const float* in, float* out) noexcept
{
    float r[n];
    for (int32_t k = 0; k < n; ++k)
        r[k] = Sample<C, Knee, Fold, Asym, true>(p, in[k]);
    for (int32_t k = 0; k < n; ++k)
        out[k] = r[k];
}

template <int C, bool Knee, bool Fold, bool Asym>
void Run(const WaveshaperParams& p, const float* in, float* out, int32_t count) noexcept
{
    int32_t i = 0;
    for (; count - i >= 8; i += 8)
        Block<C, Knee, Fold, Asym, 8>(p, in + i, out + i);
    for (; count - i >= 4; i += 4)
        Block<C, Knee, Fold, Asym, 4>(p, in + i, out + i);
    for (; i < count; ++i)
        out[i] = Sample<C, Knee, Fold, Asym, false>(p, in[i]);
}

template <int C, bool Knee, bool Fold>
void Process(const WaveshaperParams* params, const float* in, float* out, int32_t count) noexcept
{
    const WaveshaperParams p = *params;
    if (static_cast<double>(p.asymmetry) > 1e-8)
        Run<C, Knee, Fold, true>(p, in, out, count);
    else
        Run<C, Knee, Fold, false>(p, in, out, count);
}
} // namespace

#define ZE_WAVESHAPER_PROCESSORS(Name, C)                                                                     \
    void shape##Name##Clip(const WaveshaperParams* p, WaveshaperAntialiasState*, const float* in, float* out,  \
                           int32_t count) noexcept                                                            \
    {                                                                                                         \
        Process<C, false, false>(p, in, out, count);                                                          \
    }                                                                                                         \
    void shape##Name##Fold(const WaveshaperParams* p, WaveshaperAntialiasState*, const float* in, float* out,  \
                           int32_t count) noexcept                                                            \
    {                                                                                                         \
        Process<C, false, true>(p, in, out, count);                                                           \
    }                                                                                                         \
    void shape##Name##KneeClip(const WaveshaperParams* p, WaveshaperAntialiasState*, const float* in,          \
                               float* out, int32_t count) noexcept                                            \
    {                                                                                                         \
        Process<C, true, false>(p, in, out, count);                                                           \
    }                                                                                                         \
    void shape##Name##KneeFold(const WaveshaperParams* p, WaveshaperAntialiasState*, const float* in,          \
                               float* out, int32_t count) noexcept                                            \
    {                                                                                                         \
        Process<C, true, true>(p, in, out, count);                                                            \
    }

ZE_WAVESHAPER_PROCESSORS(Sine, 0)
ZE_WAVESHAPER_PROCESSORS(Cubic, 1)
ZE_WAVESHAPER_PROCESSORS(Parabola, 2)
ZE_WAVESHAPER_PROCESSORS(Rational, 3)
ZE_WAVESHAPER_PROCESSORS(Tanh, 4)
ZE_WAVESHAPER_PROCESSORS(PadeTanh, 5)
ZE_WAVESHAPER_PROCESSORS(Arctan, 6)
#undef ZE_WAVESHAPER_PROCESSORS

WaveshaperProcessor selectWaveshaper(uint8_t antialiased, uint8_t hasThreshold, uint8_t fold, int32_t shapeType) noexcept
{
    // Rows by curve; columns: clip, fold, knee clip, knee fold.
    static constexpr WaveshaperProcessor kBlockProcessors[7][4] = {
        {shapeSineClip, shapeSineFold, shapeSineKneeClip, shapeSineKneeFold},
        {shapeCubicClip, shapeCubicFold, shapeCubicKneeClip, shapeCubicKneeFold},
        {shapeParabolaClip, shapeParabolaFold, shapeParabolaKneeClip, shapeParabolaKneeFold},
        {shapeRationalClip, shapeRationalFold, shapeRationalKneeClip, shapeRationalKneeFold},
        {shapeTanhClip, shapeTanhFold, shapeTanhKneeClip, shapeTanhKneeFold},
        {shapePadeTanhClip, shapePadeTanhFold, shapePadeTanhKneeClip, shapePadeTanhKneeFold},
        {shapeArctanClip, shapeArctanFold, shapeArctanKneeClip, shapeArctanKneeFold},
    };
    static constexpr WaveshaperProcessor kAntialiased[7] = {
        ::shapeSineAntialiased,     ::shapeCubicAntialiased, ::shapeParabolaAntialiased, ::shapeRationalAntialiased,
        ::shapeTanhAntialiased,     ::shapePadeTanhAntialiased, ::shapeArctanAntialiased,
    };
    static constexpr uint8_t kCurveOfType[9] = {0, 1, 2, 3, 4, 5, 6, 1, 6};
    if (static_cast<uint32_t>(shapeType) > 8)
        return nullptr;
    const int curve = kCurveOfType[shapeType];
    if (antialiased)
        return kAntialiased[curve];
    return kBlockProcessors[curve][(hasThreshold ? 2 : 0) + (fold ? 1 : 0)];
}
} // namespace ze::tier::ZE_TIER
