// The waveshaper's block processors and selector, once per kernel tier. Every processor is one
// template over curve, knee and fold, so the per-sample path tests nothing but its zones; the
// asymmetry term is a second loop chosen once per block.
#include "kernels/ZeKernelLanes.inl"
#include "kernels/ZeWaveshaperKernels.h"

namespace ze::tier::ZE_TIER
{
namespace
{
/// Calls the C library's function lane by lane (a scalar is one lane).
template <class V, class F> ZE_LANE_INLINE V PerLane(V u, F f) noexcept
{
    if constexpr (sizeof(V) == sizeof(float))
        return f(u);
    else
    {
        V r;
        for (int32_t k = 0; k < kLanes<float>; ++k)
            r[k] = f(u[k]);
        return r;
    }
}

/// S(u) of the curve at excess w (u = w·inputScale); Rational gives its whole curve part
/// w / (1 + u·u), which takes the place of outputScale·S(u). V is a float or 8 float lanes; both
/// compute every lane alike.
template <int C, class V> ZE_LANE_INLINE V Curve(const WaveshaperParams& p, V w) noexcept
{
    const V u = w * p.inputScale;
    if constexpr (C == 0)
        return PerLane(u, [](float t) { return __builtin_sinf(t); });
    else if constexpr (C == 1)
    {
        const V f = u * 0.15f * u;
        return Fma(-u, f, u - f);
    }
    else if constexpr (C == 2)
    {
        const V e = Fma(w, As<V>(p.inputScale), As<V>(-1.0f));
        return Fma(-e, e, As<V>(1.0f));
    }
    else if constexpr (C == 3)
        return w / (1.0f + u * u);
    else if constexpr (C == 4)
        return PerLane(u, [](float t) { return __builtin_tanhf(t); });
    else if constexpr (C == 5)
    {
        const V u2 = u * u;
        return u * (u2 + 27.0f) / (9.0f * u2 + 27.0f);
    }
    else
        return PerLane(u, [](float t) { return __builtin_atanf(t); });
}

/// fold(t): the fraction f of t, mirrored (1 - f) on odd whole parts.
ZE_LANE_INLINE float FoldBack(float t) noexcept
{
    const int32_t i = TruncInt32(t);
    const float f = t - static_cast<float>(i);
    return (i & 1) ? 1.0f - f : f;
}
ZE_LANE_INLINE Vec<float> FoldBack(Vec<float> t) noexcept
{
    const Int32x8 i = TruncInt32(t);
    const Vec<float> f = t - __builtin_convertvector(i, Vec<float>);
    return (i & 1) != 0 ? 1.0f - f : f;
}

/// Output samples, one form for the 8- and 4-sample steps (V may be a vector there) and for single
/// samples, so that a sample's result does not depend on where a block starts or ends: the fold is
/// applied to every sample (up to full scale it is the identity, to rounding) and the mix is
/// (y + k e²)·mix + v·(1 - mix).
template <int C, bool Knee, bool Fold, bool Asym, class V>
ZE_LANE_INLINE V Sample(const WaveshaperParams& p, V v) noexcept
{
    const V a = Abs(v);
    const float x = Knee ? p.threshold : 0.0f;
    V w = Knee ? a - x : a;
    if constexpr (Fold)
    {
        w = Knee ? FoldBack(w * p.foldScale) * (1.0f - x) : FoldBack(a);
    }
    const V s = Curve<C>(p, w);
    V m;
    if constexpr (Knee)
        m = (C == 3 ? x + s : Fma(As<V>(p.outputScale), s, As<V>(x))) * p.gain;
    else
        m = (C == 3 ? s : s * p.outputScale) * p.gain;
    if constexpr (!Fold)
        m = a >= 1.0f ? As<V>(p.clipLevel) : m;
    if constexpr (Knee)
        m = a < x ? a * p.gain : m;
    V y = v < 0.0f ? -m : m;
    if constexpr (Asym)
    {
        const V e = FMin(Abs(y), Abs(y - v));
        y = Fma(As<V>(p.asymmetry), e * e, y);
    }
    return Fma(y, As<V>(p.mix), v * (1.0f - p.mix));
}

template <int C, bool Knee, bool Fold, bool Asym, int32_t n>
ZE_LANE_INLINE void Block(const WaveshaperParams& p, const float* in, float* out) noexcept
{
    if constexpr (n == 8)
        Store(out, Sample<C, Knee, Fold, Asym>(p, Load(in)));
    else
    {
        float r[n];
        for (int32_t k = 0; k < n; ++k)
            r[k] = Sample<C, Knee, Fold, Asym>(p, in[k]);
        for (int32_t k = 0; k < n; ++k)
            out[k] = r[k];
    }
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
        out[i] = Sample<C, Knee, Fold, Asym>(p, in[i]);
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

#define ZE_WAVESHAPER_PROCESSORS(Name, C)                                                                              \
    void shape##Name##Clip(const WaveshaperParams* p, WaveshaperAntialiasState*, const float* in, float* out,          \
                           int32_t count) noexcept                                                                     \
    {                                                                                                                  \
        Process<C, false, false>(p, in, out, count);                                                                   \
    }                                                                                                                  \
    void shape##Name##Fold(const WaveshaperParams* p, WaveshaperAntialiasState*, const float* in, float* out,          \
                           int32_t count) noexcept                                                                     \
    {                                                                                                                  \
        Process<C, false, true>(p, in, out, count);                                                                    \
    }                                                                                                                  \
    void shape##Name##KneeClip(const WaveshaperParams* p, WaveshaperAntialiasState*, const float* in, float* out,      \
                               int32_t count) noexcept                                                                 \
    {                                                                                                                  \
        Process<C, true, false>(p, in, out, count);                                                                    \
    }                                                                                                                  \
    void shape##Name##KneeFold(const WaveshaperParams* p, WaveshaperAntialiasState*, const float* in, float* out,      \
                               int32_t count) noexcept                                                                 \
    {                                                                                                                  \
        Process<C, true, true>(p, in, out, count);                                                                     \
    }

ZE_WAVESHAPER_PROCESSORS(Sine, 0)
ZE_WAVESHAPER_PROCESSORS(Cubic, 1)
ZE_WAVESHAPER_PROCESSORS(Parabola, 2)
ZE_WAVESHAPER_PROCESSORS(Rational, 3)
ZE_WAVESHAPER_PROCESSORS(Tanh, 4)
ZE_WAVESHAPER_PROCESSORS(PadeTanh, 5)
ZE_WAVESHAPER_PROCESSORS(Arctan, 6)
#undef ZE_WAVESHAPER_PROCESSORS

WaveshaperProcessor selectWaveshaper(uint8_t antialiased, uint8_t hasThreshold, uint8_t fold,
                                     int32_t shapeType) noexcept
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
        ::shapeSineAntialiased, ::shapeCubicAntialiased,    ::shapeParabolaAntialiased, ::shapeRationalAntialiased,
        ::shapeTanhAntialiased, ::shapePadeTanhAntialiased, ::shapeArctanAntialiased,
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
