// ZeSaturator: set-up, the shapes with their antiderivatives, and the per-sample and block routines.
#include "dsp/ZeSaturator.h"

#include "kernels/ZeGainKernels.h"
#include "kernels/ZePrecisionKernels.h"
#include "kernels/ZeWaveshaperKernels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace
{

std::atomic<bool> g_saturationAntialiasing{true};

constexpr double kPi = 3.14159265358979323846;

// Per shape family: the input and output factors (single precision, as the scales are floats) and
// the input factor in double, where the antiderivative changes to its linear continuation.
struct ShapeFactors
{
    float input;
    float output;
    double knee;
};

constexpr ShapeFactors kFactors[9] = {
    {1.5707964f, 0.63661975f, kPi / 2},
    {1.1941919f, 0.83738637f, 1.1941918983186133},
    {1.0f, 0.5f, 1.0},
    {1.0f, 1.0f, 1.0},
    {3.1415927f, 0.31830987f, kPi},
    {3.0f, 0.33333334f, 3.0},
    {6.2831855f, 0.15915494f, 2 * kPi},
    {1.1941919f, 0.83738637f, 1.1941918983186133},
    {6.2831855f, 0.15915494f, 2 * kPi},
};

// The bare shape f(u) for u >= 0.
double BareShape(int32_t type, double u) noexcept
{
    switch (type)
    {
    case 0: return std::sin(u);
    case 1:
    case 7: return u - 0.15 * u * u - 0.15 * u * u * u;
    case 2: return 1 - (u - 1) * (u - 1);
    case 3: return u / (1 + u * u);
    case 4: return std::tanh(u);
    case 5: return u * (u * u + 27) / (9 * u * u + 27);
    default: return std::atan(u);
    }
}

// The antiderivative of the shape in w = |v|: one formula up to the knee, its tangent beyond.
double Antiderivative(int32_t type, double v) noexcept
{
    const double w = std::abs(v);
    switch (type)
    {
    case 0: return w <= kFactors[0].knee ? 1 - std::cos(w) : w - 0.5707963267948966;
    case 1:
        return w <= kFactors[1].knee ? 0.5 * w * w - 0.05 * w * w * w - 0.0375 * w * w * w * w
                                     : 0.5516301979865517 + 0.7248232177119183 * (w - 1.1941918983186133);
    case 2: return w <= 1 ? w * w - w * w * w / 3 : w - 0.33333333333333326;
    case 3: return w <= 1 ? 0.5 * std::log(1 + w * w) : 0.5 * w - 0.5 + 0.34657359027997264;
    case 4: return w <= kPi ? std::log(std::cosh(w)) : 2.450311174258146 + 0.99627207622075 * (w - kPi);
    case 5: return w <= 3 ? (4.0 / 3.0) * std::log(9 * w * w + 27) + w * w / 18 - 4.394449155 : w - 0.651607518834374;
    default:
        return w <= 2 * kPi ? w * std::atan(w) - 0.5 * std::log(1 + w * w)
                            : 7.0275373185492835 + 1.4129651365067377 * (w - 2 * kPi);
    }
}

// The derivative of Antiderivative: the shape, held at its knee value beyond the knee, odd in v.
double AntiderivativeSlope(int32_t type, double v) noexcept
{
    const double w = std::min(std::abs(v), kFactors[type].knee);
    const double f = BareShape(type, w);
    return v < 0 ? -f : f;
}

// Folds m > 1 back into 0..1: even integer parts keep the fraction, odd ones mirror it.
double Fold(double m) noexcept
{
    const double whole = std::floor(m);
    const double fraction = m - whole;
    return std::fmod(whole, 2.0) == 0 ? fraction : 1 - fraction;
}

// The wet/dry mix with the even-harmonic term. Worked in double and rounded once, so that a mix of 1
// without asymmetry gives the shaped value exactly and a mix of 0 the input exactly.
float Output(float x, float y, float mix, float asymmetry) noexcept
{
    const double xd = x, yd = y;
    const double q = std::min(std::abs(yd), std::abs(yd - xd));
    return static_cast<float>(xd + mix * (yd + asymmetry * q * q - xd));
}

// The plain core curve of curve C with the current scales.
template <int C> double CoreShape(const ZeSaturator& s, double m) noexcept
{
    if constexpr (C == 3)
    {
        const double u = m * s.inputScale;
        return m / (1 + u * u);
    }
    else
        return BareShape(C, m * s.inputScale) * s.outputScale;
}

double PlainShape(const ZeSaturator& s, double m) noexcept
{
    switch (s.type)
    {
    case 0: return CoreShape<0>(s, m);
    case 1:
    case 7: return CoreShape<1>(s, m);
    case 2: return CoreShape<2>(s, m);
    case 3: return CoreShape<3>(s, m);
    case 4: return CoreShape<4>(s, m);
    case 5: return CoreShape<5>(s, m);
    default: return CoreShape<6>(s, m);
    }
}

double PassShape(const ZeSaturator&, double m) noexcept
{
    return m;
}

float PassSample(ZeSaturator&, ZeSaturatorState&, float x) noexcept
{
    return x;
}

float Signed(float x, double c) noexcept
{
    return static_cast<float>(x < 0 ? -c : c);
}

// Plain: clipped at full scale.
template <int C> float PlainSample(ZeSaturator& s, ZeSaturatorState&, float x) noexcept
{
    const double m = std::abs(x);
    const double c = m >= 1 ? s.clipLevel : CoreShape<C>(s, m) * s.gain;
    return Output(x, Signed(x, c), s.mix, s.asymmetry);
}

// Folding: magnitudes above full scale fold back into 0..1.
template <int C> float FoldSample(ZeSaturator& s, ZeSaturatorState&, float x) noexcept
{
    double m = std::abs(x);
    if (m > 1)
        m = Fold(m);
    return Output(x, Signed(x, CoreShape<C>(s, m) * s.gain), s.mix, s.asymmetry);
}

// Knee: linear below the threshold, the curve above it, clipped at full scale.
template <int C> float KneeSample(ZeSaturator& s, ZeSaturatorState&, float x) noexcept
{
    const double m = std::abs(x);
    const double t = s.threshold;
    double c;
    if (m < t)
        c = m * s.gain;
    else
        c = m >= 1 ? s.clipLevel : (CoreShape<C>(s, m - t) + t) * s.gain;
    return Output(x, Signed(x, c), s.mix, s.asymmetry);
}

// Knee with folding: linear below the threshold; the excess above full scale folds in its own scale.
template <int C> float KneeFoldSample(ZeSaturator& s, ZeSaturatorState&, float x) noexcept
{
    const double m = std::abs(x);
    const double t = s.threshold;
    double c;
    if (m < t)
        c = m * s.gain;
    else
    {
        double e = m - t;
        if (m > 1)
            e = Fold(e * s.foldScale) * (1 - t);
        c = (CoreShape<C>(s, e) + t) * s.gain;
    }
    return Output(x, Signed(x, c), s.mix, s.asymmetry);
}

// First-order antiderivative anti-aliasing: the difference quotient of the antiderivative between
// the previous and the present scaled input. Where the step is too small for the quotient, the
// shape is taken at the midpoint of the step, so that a held input settles on the shape's value.
template <int C> float AntiAliasedSample(ZeSaturator& s, ZeSaturatorState& state, float x) noexcept
{
    const double v = static_cast<double>(s.inputScale) * x;
    const double f = Antiderivative(C, v);
    const double dv = v - state.previousInput;
    const double r = std::abs(dv) > 1e-10 ? (f - state.previousAntiderivative) / dv
                                          : AntiderivativeSlope(C, 0.5 * (v + state.previousInput));
    state.previousInput = v;
    state.previousAntiderivative = f;
    state.previousResult = r;
    return Output(x, static_cast<float>(r * s.gain), s.mix, s.asymmetry);
}

// The block twin of a per-sample routine (the state is not used by these).
template <ZeSaturator::SampleRoutine Sample>
void SampleLoop(ZeSaturator& s, ZeSaturatorState& state, const float* in, float* out, int32_t n) noexcept
{
    for (int32_t i = 0; i < n; ++i)
        out[i] = Sample(s, state, in[i]);
}

// The block twin of an anti-aliased routine: the bare curve on the signed input times the gain,
// without clipping and without the antiderivative. The anti-aliased gain already holds the output
// factor, so the curve is taken without it, at the level of the per-sample routine.
template <int C>
void AntiAliasedLoop(ZeSaturator& s, ZeSaturatorState&, const float* in, float* out, int32_t n) noexcept
{
    for (int32_t i = 0; i < n; ++i)
    {
        const double c = BareShape(C, std::abs(in[i]) * static_cast<double>(s.inputScale)) * s.gain;
        out[i] = Output(in[i], Signed(in[i], c), s.mix, s.asymmetry);
    }
}

void PassBlock(ZeSaturator&, ZeSaturatorState&, const float* in, float* out, int32_t n) noexcept
{
    if (n > 0 && in != out)
        std::memmove(out, in, static_cast<size_t>(n) * sizeof(float));
}

// The waveshaper kernel that Setup chose, on the saturator's fields (laid out as the kernel's record)
// and the channel's anti-aliasing memory (the same three values).
void KernelBlock(ZeSaturator& s, ZeSaturatorState& state, const float* in, float* out, int32_t n) noexcept
{
    const WaveshaperParams params{s.mix,         s.threshold,  s.asymmetry,      s.type,
                                  s.antiAliased, s.normalize,  s.fullScaleValue, s.gain,
                                  s.clipLevel,   s.inputScale, s.outputScale,    s.foldScale};
    WaveshaperAntialiasState memory{state.previousInput, state.previousAntiderivative, state.previousResult};
    s.blockProcessor(&params, &memory, in, out, n);
    state = ZeSaturatorState{memory.previousArgument, memory.previousIntegral, memory.previousOutput};
}

// The per-sample routine over a block.
void SampleBlock(ZeSaturator& s, ZeSaturatorState& state, const float* in, float* out, int32_t n) noexcept
{
    const ZeSaturator::SampleRoutine routine = s.sampleRoutine;
    for (int32_t i = 0; i < n; ++i)
        out[i] = routine(s, state, in[i]);
}

} // namespace

// The named callbacks: curve C of the seven in each mode, and their block twins.
#define ZE_SATURATOR_CALLBACK(Name, Routine)                                                                           \
    float Name(ZeSaturator& s, ZeSaturatorState& state, float x) noexcept                                              \
    {                                                                                                                  \
        return Routine(s, state, x);                                                                                   \
    }                                                                                                                  \
    void Name##Block(ZeSaturator& s, ZeSaturatorState& state, const float* in, float* out, int32_t n) noexcept         \
    {                                                                                                                  \
        SampleLoop<&Routine>(s, state, in, out, n);                                                                    \
    }
#define ZE_SATURATOR_CURVE(Curve, C)                                                                                   \
    float Shape##Curve##AA(ZeSaturator& s, ZeSaturatorState& state, float x) noexcept                                  \
    {                                                                                                                  \
        return AntiAliasedSample<C>(s, state, x);                                                                      \
    }                                                                                                                  \
    void Shape##Curve##AABlock(ZeSaturator& s, ZeSaturatorState& state, const float* in, float* out,                   \
                               int32_t n) noexcept                                                                     \
    {                                                                                                                  \
        AntiAliasedLoop<C>(s, state, in, out, n);                                                                      \
    }                                                                                                                  \
    ZE_SATURATOR_CALLBACK(Shape##Curve##Knee, KneeSample<C>)                                                           \
    ZE_SATURATOR_CALLBACK(Shape##Curve, PlainSample<C>)
ZE_SATURATOR_CURVE(Sine, 0)
ZE_SATURATOR_CURVE(Cubic, 1)
ZE_SATURATOR_CURVE(Parabola, 2)
ZE_SATURATOR_CURVE(Rational, 3)
ZE_SATURATOR_CURVE(Tanh, 4)
ZE_SATURATOR_CURVE(TanhApprox, 5)
ZE_SATURATOR_CURVE(Atan, 6)
ZE_SATURATOR_CALLBACK(ShapeCubicKneeFold, KneeFoldSample<1>)
ZE_SATURATOR_CALLBACK(ShapeAtanKneeFold, KneeFoldSample<6>)
ZE_SATURATOR_CALLBACK(ShapeCubicFold, FoldSample<1>)
ZE_SATURATOR_CALLBACK(ShapeAtanFold, FoldSample<6>)
#undef ZE_SATURATOR_CURVE
#undef ZE_SATURATOR_CALLBACK

namespace
{
struct Callbacks
{
    ZeSaturator::SampleRoutine sample;
    ZeSaturator::BlockRoutine block;
};

// Per shape type 0 to 8: the anti-aliased, knee and plain pairs (types 7 and 8 fold instead).
const Callbacks kAntiAliased[7] = {
    {&ShapeSineAA, &ShapeSineAABlock},         {&ShapeCubicAA, &ShapeCubicAABlock},
    {&ShapeParabolaAA, &ShapeParabolaAABlock}, {&ShapeRationalAA, &ShapeRationalAABlock},
    {&ShapeTanhAA, &ShapeTanhAABlock},         {&ShapeTanhApproxAA, &ShapeTanhApproxAABlock},
    {&ShapeAtanAA, &ShapeAtanAABlock},
};
const Callbacks kKnee[9] = {
    {&ShapeSineKnee, &ShapeSineKneeBlock},         {&ShapeCubicKnee, &ShapeCubicKneeBlock},
    {&ShapeParabolaKnee, &ShapeParabolaKneeBlock}, {&ShapeRationalKnee, &ShapeRationalKneeBlock},
    {&ShapeTanhKnee, &ShapeTanhKneeBlock},         {&ShapeTanhApproxKnee, &ShapeTanhApproxKneeBlock},
    {&ShapeAtanKnee, &ShapeAtanKneeBlock},         {&ShapeCubicKneeFold, &ShapeCubicKneeFoldBlock},
    {&ShapeAtanKneeFold, &ShapeAtanKneeFoldBlock},
};
const Callbacks kPlain[9] = {
    {&ShapeSine, &ShapeSineBlock},         {&ShapeCubic, &ShapeCubicBlock},
    {&ShapeParabola, &ShapeParabolaBlock}, {&ShapeRational, &ShapeRationalBlock},
    {&ShapeTanh, &ShapeTanhBlock},         {&ShapeTanhApprox, &ShapeTanhApproxBlock},
    {&ShapeAtan, &ShapeAtanBlock},         {&ShapeCubicFold, &ShapeCubicFoldBlock},
    {&ShapeAtanFold, &ShapeAtanFoldBlock},
};

} // namespace

bool GetSaturationAntialiasing() noexcept
{
    return g_saturationAntialiasing.load(std::memory_order_relaxed);
}

void SetSaturationAntialiasing(bool enabled) noexcept
{
    g_saturationAntialiasing.store(enabled, std::memory_order_relaxed);
}

ZeSaturator::ZeSaturator() noexcept
    : sampleRoutine(&PassSample)
    , shapeRoutine(&PassShape)
    , scalarBlockRoutine(&PassBlock)
    , blockRoutine(&PassBlock)
{
}

double ZeSaturator::Shape(double m) const noexcept
{
    return shapeRoutine(*this, m);
}

void ZeSaturator::Setup(int32_t newType, double newThreshold, bool newNormalize, bool antiAlias) noexcept
{
    const bool active =
        GetSaturationAntialiasing() && antiAlias && newThreshold <= 1e-8 && newType >= 0 && newType <= 6;
    if (newType == type && active == (antiAliased != 0) && newNormalize == (normalize != 0) &&
        std::abs(threshold - static_cast<float>(newThreshold)) < 1e-10)
        return;
    type = newType;
    antiAliased = active;
    normalize = newNormalize;
    threshold = static_cast<float>(newThreshold);

    if (newThreshold > 1e-8)
    {
        const double d = newThreshold >= 0.9999999999 ? 1.0 : 1 / (1 - newThreshold);
        inputScale = static_cast<float>(d);
        outputScale = static_cast<float>(1 - newThreshold);
        foldScale = static_cast<float>(std::min(d, 100000.0));
    }
    else
    {
        inputScale = outputScale = foldScale = 1.0f;
    }

    // Negative types are outside the table as well: they pass the signal through.
    if (newType < 0 || newType > 8)
    {
        sampleRoutine = &PassSample;
        shapeRoutine = &PassShape;
        scalarBlockRoutine = blockRoutine = &PassBlock;
        blockProcessor = nullptr;
        gain = clipLevel = fullScaleValue = 1.0f;
        return;
    }

    inputScale *= kFactors[newType].input;
    outputScale *= kFactors[newType].output;
    shapeRoutine = &PlainShape;
    const Callbacks& callbacks = active                ? kAntiAliased[newType]
                                 : newThreshold > 1e-8 ? kKnee[newType]
                                                       : kPlain[newType];
    sampleRoutine = callbacks.sample;
    scalarBlockRoutine = callbacks.block;
    blockProcessor = selectWaveshaper(active ? 1 : 0, newThreshold > 1e-8 ? 1 : 0, newType >= 7 ? 1 : 0, newType);
    blockRoutine = blockProcessor != nullptr ? &KernelBlock : &SampleBlock;

    gain = clipLevel = fullScaleValue = 1.0f;
    fullScaleValue = static_cast<float>(Shape(1 - threshold));
    if (newNormalize)
    {
        gain = 1.0f / (fullScaleValue + threshold);
        if (active)
            gain *= outputScale;
    }
    else
    {
        clipLevel = fullScaleValue + threshold;
        gain = active ? outputScale : 1.0f;
    }
}

void ZeSaturator::Process(ZeSaturatorState& state, const float* in, float* out, int32_t n, double newMix,
                          double mixStep, double newAsymmetry, double asymmetryStep) noexcept
{
    if (std::abs(mixStep) < 1e-10 && std::abs(asymmetryStep) < 1e-10)
    {
        mix = static_cast<float>(newMix);
        asymmetry = static_cast<float>(newAsymmetry);
        blockRoutine(*this, state, in, out, n);
        return;
    }
    for (int32_t i = 0; i < n; ++i)
    {
        mix = static_cast<float>(newMix);
        asymmetry = static_cast<float>(newAsymmetry);
        out[i] = sampleRoutine(*this, state, in[i]);
        newMix += mixStep;
        newAsymmetry += asymmetryStep;
    }
}

void ZeSaturator::ProcessMix(ZeSaturatorState& state, const float* in, float* out, int32_t n, double newMix,
                             double mixStep) noexcept
{
    if (std::abs(mixStep) < 1e-10)
    {
        mix = static_cast<float>(newMix);
        blockRoutine(*this, state, in, out, n);
        return;
    }
    for (int32_t i = 0; i < n; ++i)
    {
        mix = static_cast<float>(newMix);
        out[i] = sampleRoutine(*this, state, in[i]);
        newMix += mixStep;
    }
}

void ZeSaturator::ProcessChannels(ZeSaturatorState* states, const float* const* inputs, float* const* outputs,
                                  int32_t n, int32_t channels, bool ramp, double newMix, double mixStep,
                                  double inputGain, double inputGainStep, double newAsymmetry,
                                  double asymmetryStep) noexcept
{
    if (ramp)
    {
        for (int32_t c = 0; c < channels; ++c)
        {
            double m = newMix, g = inputGain, a = newAsymmetry;
            const float* in = inputs[c];
            float* out = outputs[c];
            for (int32_t i = 0; i < n; ++i)
            {
                mix = static_cast<float>(m);
                asymmetry = static_cast<float>(a);
                out[i] = sampleRoutine(*this, states[c], static_cast<float>(in[i] * g));
                m += mixStep;
                g += inputGainStep;
                a += asymmetryStep;
            }
        }
        return;
    }
    mix = static_cast<float>(newMix);
    asymmetry = static_cast<float>(newAsymmetry);
    for (int32_t c = 0; c < channels; ++c)
    {
        const float* in = inputs[c];
        float* out = outputs[c];
        if (std::abs(inputGainStep) >= 1e-10)
            applyGainRampFloat(out, in, n, inputGain, inputGainStep);
        else if (std::abs(inputGain - 1) >= 1e-10)
            scaleConvertFloatToFloat(out, in, n, static_cast<float>(inputGain));
        else if (in != out && n > 0)
            std::memmove(out, in, static_cast<size_t>(n) * sizeof(float));
        blockRoutine(*this, states[c], out, out, n);
    }
}
