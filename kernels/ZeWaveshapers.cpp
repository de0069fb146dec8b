// The waveshaper's set-up relations, its antiderivative steps and the anti-aliased processors. The
// anti-aliased processors run one sample at a time in double precision, so one copy serves every
// kernel tier.
#include "kernels/ZeWaveshaperKernels.h"

#include <cmath>

namespace
{
/// Full-scale argument c and output factor d of the seven curves.
constexpr float kFullScale[7] = {1.5707964f, 1.1941919f, 1.0f, 1.0f, 3.1415927f, 3.0f, 6.2831855f};
// Each pair satisfies c·d·S'(0) = 1, so small signals pass at unit slope. Parabola starts with
// slope 2, hence d = 0.5 for c = 1.
constexpr float kOutputFactor[7] = {0.63661975f, 0.83738637f, 0.5f, 1.0f, 0.31830987f, 0.33333334f, 0.15915494f};
// Folding types 7 and 8 map to curves 1 and 6. There is no bounds check here, so callers must
// reject types outside 0..8 before indexing.
constexpr int kCurveOfType[9] = {0, 1, 2, 3, 4, 5, 6, 1, 6};

/// The divided difference of F between the previous argument and u; advances the state. Where the
/// argument has not moved, the quotient is not computable, and repeating the previous mean would hold
/// the output at the mean of the last change for as long as the input stays put (a held 0 after a
/// signal would give a constant offset in silence): the curve itself is taken there, at the middle
/// of the step and held at full scale beyond it (Curve: S(u) in double for u >= 0, the argument's
/// magnitude limited to fullScale), so that a held input settles on its shaped value.
template <double (*Curve)(double) noexcept>
[[gnu::cold, gnu::noinline]] double HeldCurve(double u, double previous, double fullScale) noexcept
{
    // The curves are defined for u >= 0, so the sign is taken from the midpoint and put back. With
    // fullScale = 1, a signal held at u = -2 gives mid = -2, m = 1 and the result -Curve(1).
    const double mid = 0.5 * (u + previous);
    const double m = std::fmin(std::fabs(mid), fullScale);
    return mid < 0.0 ? -Curve(m) : Curve(m);
}

// f must come from an even antiderivative with F(0) = 0. Evenness gives the odd curve's mean its
// sign, and F(0) = 0 matches the all-zero resting state. Parabola moving from 0 to 1: F = 1 - 1/3,
// d = 1, result 0.667.
template <double (*Curve)(double) noexcept>
inline float Step(WaveshaperAntialiasState* s, double u, double f, double fullScale) noexcept
{
    const double d = u - s->previousArgument;
    const double r = __builtin_expect(std::fabs(d) > 1e-10, 1) ? (f - s->previousIntegral) / d
                                                               : HeldCurve<Curve>(u, s->previousArgument, fullScale);
    s->previousArgument = u;
    s->previousIntegral = f;
    s->previousOutput = r;
    return static_cast<float>(r);
}

// The seven curves S(u) for u >= 0, in double.
double SineCurve(double u) noexcept
{
    return std::sin(u);
}
double CubicCurve(double u) noexcept
{
    // The slope 1 - 0.3u - 0.45u² reaches zero at u = 1.1941919, so holding the value beyond full
    // scale adds no corner.
    return u - 0.15 * u * u - 0.15 * u * u * u;
}
double ParabolaCurve(double u) noexcept
{
    return 1.0 - (u - 1.0) * (u - 1.0);
}
double RationalCurve(double u) noexcept
{
    return u / (1.0 + u * u);
}
double TanhCurve(double u) noexcept
{
    return std::tanh(u);
}
double PadeTanhCurve(double u) noexcept
{
    return u * (u * u + 27.0) / (9.0 * u * u + 27.0);
}
double ArctanCurve(double u) noexcept
{
    return std::atan(u);
}

template <float (*Evaluate)(const WaveshaperParams*, WaveshaperAntialiasState*, float)>
inline void ShapeAntialiased(const WaveshaperParams* params, WaveshaperAntialiasState* state, const float* in,
                             float* out, int32_t count) noexcept
{
    WaveshaperAntialiasState local = *state;
    const float mix = params->mix, asymmetry = params->asymmetry, gain = params->gain;
    for (int32_t i = 0; i < count; ++i)
    {
        // v is read before out[i] is written, which is what lets in and out be the same buffer.
        const float v = in[i];
        const float y = Evaluate(params, &local, v) * gain;
        // e is the smaller of the shaped magnitude and the change made by shaping, so it vanishes
        // where the curve is still linear. Its square adds the same offset to both polarities:
        // with v = ±1, y = ±0.6 and asymmetry 0.5, e = 0.4 and the wet values are 0.68 and -0.52.
        const float e = std::fminf(std::fabs(y), std::fabs(y - v));
        out[i] = std::fmaf(mix, std::fmaf(asymmetry, e * e, y), std::fmaf(-v, mix, v));
    }
    *state = local;
}
} // namespace

float evaluateWaveshapeCurve(const WaveshaperParams* p, int32_t shapeType, float w) noexcept
{
    if (static_cast<uint32_t>(shapeType) > 8)
        return 0.0f;
    const float u = w * p->inputScale;
    switch (kCurveOfType[shapeType])
    {
    case 0: return p->outputScale * std::sin(u);
    case 1:
    {
        // With f = 0.15u², the return value u - f - u·f expands to u - 0.15u² - 0.15u³.
        const float f = u * 0.15f * u;
        return p->outputScale * std::fmaf(-u, f, u - f);
    }
    case 2:
    {
        const float e = std::fmaf(w, p->inputScale, -1.0f);
        return p->outputScale * std::fmaf(-e, e, 1.0f);
    }
    // Dividing u by inputScale already supplies the 1 - x factor, since c = d = 1 for this curve;
    // multiplying by outputScale as well would apply it twice.
    case 3: return w / (1.0f + u * u);
    case 4: return p->outputScale * std::tanh(u);
    case 5:
    {
        const float u2 = u * u;
        return p->outputScale * (u * (u2 + 27.0f) / (9.0f * u2 + 27.0f));
    }
    default: return p->outputScale * std::atan(u);
    }
}

void setupWaveshaperParams(WaveshaperParams* p, int32_t shapeType, double threshold, bool normalized,
                           bool antialiased) noexcept
{
    // A threshold outside [0, 1] would make 1 - x negative or the fold scale meaningless.
    const double x = threshold > 0.0 ? (threshold < 1.0 ? threshold : 1.0) : 0.0;
    const bool knee = x > 1e-8;
    p->shapeType = shapeType;
    p->threshold = static_cast<float>(x);
    p->normalized = normalized ? 1 : 0;
    // The antiderivatives start at magnitude 0 and continue with a held value beyond full scale,
    // so they can represent neither a linear part below a knee nor folding.
    p->antialiased = antialiased && !knee && shapeType >= 0 && shapeType <= 6 ? 1 : 0;
    p->gain = 1.0f;
    p->clipLevel = 1.0f;
    p->curvePeak = 1.0f;
    if (static_cast<uint32_t>(shapeType) > 8)
    {
        p->inputScale = 1.0f;
        p->outputScale = 1.0f;
        p->foldScale = 1.0f;
        return;
    }
    const int curve = kCurveOfType[shapeType];
    const float c = kFullScale[curve], d = kOutputFactor[curve];
    if (knee)
    {
        // At x = 1 this avoids dividing by zero. outputScale and the curve part then become 0, and
        // the threshold alone makes up the full-scale level.
        const double g = x >= 0.9999999999 ? 1.0 : 1.0 / (1.0 - x);
        // Scaling the input by g and the output by 1 - x keeps the slope 1 where the curve meets
        // the linear part. Sine with x = 0.5: inputScale = 3.1416, outputScale = 0.3183, r =
        // 0.3183, and the normalized gain is 1/0.8183 = 1.222.
        p->inputScale = static_cast<float>(c * g);
        p->outputScale = static_cast<float>(d * (1.0 - x));
        p->foldScale = static_cast<float>(g < 100000.0 ? g : 100000.0);
    }
    else
    {
        p->inputScale = c;
        p->outputScale = d;
        p->foldScale = 1.0f;
    }
    // inputScale and outputScale must be set before this call, which reads both.
    const float r = evaluateWaveshapeCurve(p, shapeType, static_cast<float>(1.0 - x));
    p->curvePeak = r;
    const float top = p->threshold + r;
    if (normalized)
    {
        // The antiderivative steps return S(u) without the output factor, so gain has to carry it.
        // Sine without a knee: top = 0.6366, giving gain 1 when anti-aliased and 1.5708 for the
        // block processor.
        p->gain = (p->antialiased ? p->outputScale : 1.0f) / top;
        p->clipLevel = 1.0f;
    }
    else
    {
        p->gain = p->antialiased ? p->outputScale : 1.0f;
        p->clipLevel = top;
    }
}

float evaluateSineAntialiased(const WaveshaperParams*, WaveshaperAntialiasState* s, float v) noexcept
{
    const double u = static_cast<double>(v) * 1.5707963267948966;
    // Beyond full scale F grows with slope S(c) = 1. The constant pi/2 - 1 makes both branches
    // equal 1 at |v| = 1; a jump there would appear as a spike in the quotient.
    const double f = std::fabs(v) > 1.0f ? std::fabs(u) - 0.57079632679489656 : 1.0 - std::cos(std::fabs(u));
    return Step<SineCurve>(s, u, f, 1.5707963267948966);
}

float evaluateCubicAntialiased(const WaveshaperParams*, WaveshaperAntialiasState* s, float v) noexcept
{
    const double u = static_cast<double>(v) * 1.1941918983186133;
    const double c = std::fabs(u);
    double f;
    if (std::fabs(v) > 1.0f)
        f = std::fma(c - 1.1941918983186133, 0.72482321771191827, 0.55163019798655166);
    else
    {
        const double c2 = c * c;
        // Term-by-term integral of the cubic. At full scale it reaches 0.55163, the value from
        // which the linear branch continues with slope 0.72482.
        f = 0.5 * c2 - 0.05 * c2 * c - 0.0375 * c2 * c2;
    }
    return Step<CubicCurve>(s, u, f, 1.1941918983186133);
}

float evaluateParabolaAntialiased(const WaveshaperParams*, WaveshaperAntialiasState* s, float v) noexcept
{
    const double u = v;
    const double c = std::fabs(u);
    const double f = c > 1.0 ? c - 0.33333333333333326 : std::fma(-(c * c * c), 0.33333333333333331, c * c);
    return Step<ParabolaCurve>(s, u, f, 1.0);
}

float evaluateRationalAntialiased(const WaveshaperParams*, WaveshaperAntialiasState* s, float v) noexcept
{
    const double u = v;
    const double b = std::fabs(u);
    // 0.34657 is ln(2)/2, the logarithmic branch at b = 1, and 0.5 is the curve's value there.
    const double f = b > 1.0 ? (0.5 * b - 0.5) + 0.34657359027997264 : 0.5 * std::log(std::fma(b, b, 1.0));
    return Step<RationalCurve>(s, u, f, 1.0);
}

float evaluateTanhAntialiased(const WaveshaperParams*, WaveshaperAntialiasState* s, float v) noexcept
{
    const double u = static_cast<double>(v) * 3.141592653589793;
    const double b = std::fabs(u);
    // The linear branch continues from ln(cosh(pi)) with slope tanh(pi). It also keeps large
    // inputs away from cosh, which would overflow.
    const double f = std::fabs(v) > 1.0f ? std::fma(b - 3.141592653589793, 0.99627207622075, 2.450311174258146)
                                         : std::log(std::cosh(b));
    return Step<TanhCurve>(s, u, f, 3.141592653589793);
}

float evaluatePadeTanhAntialiased(const WaveshaperParams*, WaveshaperAntialiasState* s, float v) noexcept
{
    const double u = static_cast<double>(v) * 3.0;
    const double b = std::fabs(u);
    // The integral is u²/18 + (4/3)·ln(9u² + 27), and subtracting 4.394449155 = (4/3)·ln 27 brings
    // F(0) to zero. Both branches give about 2.34839 at u = 3.
    const double f =
        std::fabs(v) > 1.0f
            ? b - 0.651607518834374
            : std::fma(std::log(9.0 * b * b + 27.0), 1.3333333333333333, b * 0.055555555555555552 * b) - 4.394449155;
    return Step<PadeTanhCurve>(s, u, f, 3.0);
}

float evaluateArctanAntialiased(const WaveshaperParams*, WaveshaperAntialiasState* s, float v) noexcept
{
    const double u = static_cast<double>(v) * 6.283185307179586;
    const double b = std::fabs(u);
    // Integral u·atan(u) - ln(1 + u²)/2, continued beyond 2 pi with slope atan(2 pi) = 1.41297.
    const double f = std::fabs(v) > 1.0f ? std::fma(b - 6.283185307179586, 1.4129651365067377, 7.0275373185492835)
                                         : std::fma(b, std::atan(b), -(0.5 * std::log(b * b + 1.0)));
    return Step<ArctanCurve>(s, u, f, 6.283185307179586);
}

// Name is pasted into both the processor and its step, so the two must share the same spelling.
// Passing the step as a template argument gives each curve its own loop without a call through a
// run-time pointer.
#define ZE_ANTIALIASED_PROCESSOR(Name)                                                                                 \
    void shape##Name##Antialiased(const WaveshaperParams* p, WaveshaperAntialiasState* s, const float* in, float* out, \
                                  int32_t count) noexcept                                                              \
    {                                                                                                                  \
        ShapeAntialiased<evaluate##Name##Antialiased>(p, s, in, out, count);                                           \
    }
ZE_ANTIALIASED_PROCESSOR(Sine)
ZE_ANTIALIASED_PROCESSOR(Cubic)
ZE_ANTIALIASED_PROCESSOR(Parabola)
ZE_ANTIALIASED_PROCESSOR(Rational)
ZE_ANTIALIASED_PROCESSOR(Tanh)
ZE_ANTIALIASED_PROCESSOR(PadeTanh)
ZE_ANTIALIASED_PROCESSOR(Arctan)
#undef ZE_ANTIALIASED_PROCESSOR
