// ZeBiquad: coefficient formulas of the sixteen section types, names and descriptions; the
// state-variable filter's coefficients.
#include "dsp/filters/ZeBiquad.h"

#include "core/ZeException.h"
#include "core/text/format/ZeFormatter.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr double kPi = 3.14159265358979323846;

// A square root that gives 0 when its argument is not greater than 0.
double SafeSqrt(double value) noexcept
{
    return value > 0 ? std::sqrt(value) : 0;
}

struct SectionTypeInfo
{
    const char* name;
    const char* iconKey;
    int32_t slope;
};

constexpr SectionTypeInfo kSectionTypes[12] = {
    {"Peak", "peak", 0},          {"Peak analog", "peak", 0},
    {"Low-shelf", "lowshelf", 0}, {"High-shelf", "highshelf", 0},
    {"Low-pass", "lowpass", 12},  {"High-pass", "highpass", 12},
    {"Low-pass 6", "lowpass", 6}, {"High-pass 6", "highpass", 6},
    {"Band-pass", "bandpass", 0}, {"Notch", "notch", 0},
    {"All-pass", "allpass", 12},  {"All-pass", "allpass", 6},
};

struct ExtendedTypeInfo
{
    const char* name;
    const char* modifier;
    bool slopeFlag;
    int32_t slope;
};

constexpr ExtendedTypeInfo kExtendedTypes[18] = {
    {"Peak", nullptr, false, 0},          {"Peak analog", nullptr, false, 0}, {"Band-shelf A", nullptr, false, 12},
    {"Band-shelf B", nullptr, true, 12},  {"Low-shelf", nullptr, false, 12},  {"High-shelf", nullptr, false, 12},
    {"Low-slope", nullptr, false, 0},     {"High-slope", nullptr, false, 0},  {"Low-pass", nullptr, false, 12},
    {"High-pass", nullptr, false, 12},    {"Band-pass", nullptr, true, 12},   {"Low-shelf", "resonant", false, 0},
    {"High-shelf", "resonant", false, 0}, {"Low-pass", "resonant", true, 12}, {"High-pass", "resonant", true, 12},
    {"Band-pass", "resonant", false, 0},  {"Notch", "resonant", false, 0},    {"All-pass", "resonant", true, 12},
};

double Clamp1To32(double value) noexcept
{
    value = std::min(value, 32.0);
    return std::max(value, 1.0);
}

template <class T> void RunSection(const ZeBiquad& s, double state[4], const T* in, T* out, int32_t n) noexcept
{
    double x1 = state[0], x2 = state[1], y1 = state[2], y2 = state[3];
    for (int32_t i = 0; i < n; ++i)
    {
        const double x = in[i];
        const double y = s.b0 * x + s.b1 * x1 + s.b2 * x2 + s.c1 * y1 + s.c2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        out[i] = static_cast<T>(y);
    }
    state[0] = x1, state[1] = x2, state[2] = y1, state[3] = y2;
}

} // namespace

void ZeBiquad::Setup(int32_t newType, double gainDb, double newFrequency, double newSampleRate, double newQ)
{
    type = newType;
    frequency = newFrequency;
    sampleRate = newSampleRate;
    q = newQ;
    w = newFrequency * 6.283185307179586 / newSampleRate;
    const double x = std::exp(-w);
    const double m = 0.13015964383300485;
    const double k = 0.8848307453347383;
    switch (newType)
    {
    case LowPass6: b0 = 1 - x, c1 = x, b1 = c2 = b2 = 0; break;
    case HighPass6: b0 = (1 + x) / 2, b1 = -(1 + x) / 2, c1 = x, c2 = b2 = 0; break;
    case AllPass6: b0 = x, b1 = -1, c1 = x, c2 = b2 = 0; break;
    case LowPass6Zero: b0 = k * (1 - x), b1 = m * k * (1 - x), c1 = x, c2 = b2 = 0; break;
    case HighPass6Zero: b0 = 1 - k * (1 - x), b1 = -x - m * k * (1 - x), c1 = x, c2 = b2 = 0; break;
    case LowPass6Bilinear:
    case HighPass6Bilinear:
    {
        const double s = std::sin(w), c = std::cos(w), d = 1 + s + c;
        if (newType == LowPass6Bilinear)
            b0 = b1 = s / d;
        else
            b0 = (1 + c) / d, b1 = -(1 + c) / d;
        c1 = (1 + c - s) / d;
        c2 = b2 = 0;
        break;
    }
    default:
        cosW = std::cos(w);
        alpha = std::sin(w) * (0.5 / newQ);
        gain = gainDb;
        SetupSecondOrder(std::exp(gainDb * 0.05756462732485114));
        return;
    }
    changed = 1;
}

void ZeBiquad::SetupSecondOrder(double A)
{
    changed = 1;
    const double c = cosW;
    double nb0, nb1, nb2, a0, a1, a2;
    const double sA = std::sqrt(A);
    int32_t row = type;
    if (row == PeakAnalog && std::abs(A - 1) <= 1e-5)
        row = Peak;
    switch (row)
    {
    case Peak:
        nb0 = 1 + alpha * A, nb1 = -2 * c, nb2 = 1 - alpha * A;
        a0 = 1 + alpha / A, a1 = -2 * c, a2 = 1 - alpha / A;
        break;
    case PeakAnalog:
    {
        const double G = A * A;
        const double P = 9.869604401089358;
        const double w2 = w * w;
        const double q2 = q * q;
        const double G1 = SafeSqrt(((w2 - P) * (w2 - P) + G * P * w2 / q2) / ((w2 - P) * (w2 - P) + P * w2 / (q2 * G)));
        const double GB = std::max(G * G1, 0.0);
        const double e = 1e-8;
        const double G2 = G * G;
        const double F = std::abs(G2 - GB) + e;
        const double G00 = std::abs(G2 - 1) + e;
        const double F00 = std::abs(GB - 1) + e;
        const double G01 = std::abs(G2 - G1) + e;
        const double G11 = std::abs(G2 - G1 * G1) + e;
        const double F01 = std::abs(GB - G1) + e;
        const double F11 = std::abs(GB - G1 * G1) + e;
        const double t = std::tan(w / 2);
        const double W2 = t * t * SafeSqrt(G11 / G00);
        const double dw = (w / (q * A)) * SafeSqrt((GB - G2) / (1 - GB));
        const double DW = std::tan(dw / 2) * (1 + SafeSqrt(F00 / F11) * W2);
        const double C = F11 * DW * DW - 2 * W2 * (F01 - SafeSqrt(F00 * F11));
        const double D = 2 * W2 * (G01 - SafeSqrt(G00 * G11));
        const double Aq = SafeSqrt((C + D) / F);
        const double Bq = SafeSqrt((G2 * C + GB * D) / F);
        nb0 = G1 + W2 + Bq, nb1 = -2 * (G1 - W2), nb2 = G1 - Bq + W2;
        a0 = 1 + W2 + Aq, a1 = -2 * (1 - W2), a2 = 1 + W2 - Aq;
        break;
    }
    case LowShelf:
        nb0 = A * ((A + 1) - (A - 1) * c + 2 * sA * alpha);
        nb1 = 2 * A * ((A - 1) - (A + 1) * c);
        nb2 = A * ((A + 1) - (A - 1) * c - 2 * sA * alpha);
        a0 = (A + 1) + (A - 1) * c + 2 * sA * alpha;
        a1 = -2 * ((A - 1) + (A + 1) * c);
        a2 = (A + 1) + (A - 1) * c - 2 * sA * alpha;
        break;
    case HighShelf:
        nb0 = A * ((A + 1) + (A - 1) * c + 2 * sA * alpha);
        nb1 = -2 * A * ((A - 1) + (A + 1) * c);
        nb2 = A * ((A + 1) + (A - 1) * c - 2 * sA * alpha);
        a0 = (A + 1) - (A - 1) * c + 2 * sA * alpha;
        a1 = 2 * ((A - 1) - (A + 1) * c);
        a2 = (A + 1) - (A - 1) * c - 2 * sA * alpha;
        break;
    case LowPass:
        nb0 = (1 - c) / 2, nb1 = 1 - c, nb2 = (1 - c) / 2;
        a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
        break;
    case HighPass:
        nb0 = (1 + c) / 2, nb1 = -(1 + c), nb2 = (1 + c) / 2;
        a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
        break;
    case BandPass:
        nb0 = alpha, nb1 = 0, nb2 = -alpha;
        a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
        break;
    case Notch:
        nb0 = 1, nb1 = -2 * c, nb2 = 1;
        a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
        break;
    case AllPass:
        nb0 = 1 - alpha, nb1 = -2 * c, nb2 = 1 + alpha;
        a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
        break;
    default: throw ZeException(ZeString(), ZeString("Invalid filter type."), 2);
    }
    b0 = nb0 / a0;
    b1 = nb1 / a0;
    b2 = nb2 / a0;
    c1 = -a1 / a0;
    c2 = -a2 / a0;
}

void ZeBiquad::GetResponse(double omega, double& re, double& im) const noexcept
{
    // H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 - c1 z^-1 - c2 z^-2) at z = e^(i omega).
    const double c = std::cos(omega), s = std::sin(omega), cc = std::cos(2 * omega), ss = std::sin(2 * omega);
    const double nr = b0 + b1 * c + b2 * cc, ni = -(b1 * s + b2 * ss);
    const double dr = 1 - c1 * c - c2 * cc, di = c1 * s + c2 * ss;
    const double d = dr * dr + di * di;
    re = (nr * dr + ni * di) / d;
    im = (ni * dr - nr * di) / d;
}

double ZeBiquad::GetMagnitude(double frequencyHz) const noexcept
{
    double re, im;
    GetResponse(2 * kPi * frequencyHz / sampleRate, re, im);
    return std::hypot(re, im);
}

void ZeBiquad::Process(double state[4], const float* in, float* out, int32_t n) const noexcept
{
    RunSection(*this, state, in, out, n);
}

void ZeBiquad::ProcessDouble(double state[4], const double* in, double* out, int32_t n) const noexcept
{
    RunSection(*this, state, in, out, n);
}

double ClampedPolynomial6(double x) noexcept
{
    return Clamp1To32(1.50542227618 + 1.010235456615192 * x - 0.036970554235495 * x * x +
                      0.0008942938831921765 * std::pow(x, 3) - 1.160566739044633e-05 * std::pow(x, 4) +
                      7.7069436931268e-08 * std::pow(x, 5) - 2.056579906779777e-10 * std::pow(x, 6));
}

double ClampedPolynomial5(double x) noexcept
{
    return Clamp1To32(1.58441261057 + 1.471075234626824 * x - 0.04898445625582326 * x * x +
                      0.0008664603842731822 * std::pow(x, 3) - 7.260511165535499e-06 * std::pow(x, 4) +
                      2.325597015748757e-08 * std::pow(x, 5));
}

const char* GetFilterTypeName(int32_t type) noexcept
{
    return type >= 0 && type < 12 ? kSectionTypes[type].name : "";
}

const char* GetFilterTypeIconKey(int32_t type) noexcept
{
    return type >= 0 && type < 12 ? kSectionTypes[type].iconKey : "";
}

ZeString FilterTypeDescription(int32_t type, int32_t n, const ZeString& separator)
{
    if (type < 0 || type >= 12)
        return ZeString();
    const SectionTypeInfo& info = kSectionTypes[type];
    const ZeString name = ZeString::FromUTF8(info.name);
    if (info.slope == 0)
        return name;
    ZeFormatter f(ZeString("{0}{2}({1} dB/oct)"));
    f.AddString(name).AddInteger(int64_t(n) * info.slope).AddString(separator);
    return f.GetText();
}

ZeString ExtendedFilterTypeDescription(int32_t index, int32_t n, const ZeString& separator)
{
    if (index < 0 || index >= 18)
        return ZeString();
    const ExtendedTypeInfo& info = kExtendedTypes[index];
    const ZeString name = ZeString::FromUTF8(info.name);
    const int64_t slope = int64_t(n) * info.slope;
    if (info.slopeFlag && info.modifier != nullptr)
    {
        ZeFormatter f(ZeString("{0}{2}({3}, {1} dB/oct)"));
        f.AddString(name).AddInteger(slope).AddString(separator).AddString(ZeString::FromUTF8(info.modifier));
        return f.GetText();
    }
    if (info.slopeFlag)
    {
        ZeFormatter f(ZeString("{0}{2}({1} dB/oct)"));
        f.AddString(name).AddInteger(slope).AddString(separator);
        return f.GetText();
    }
    if (info.modifier != nullptr)
    {
        ZeFormatter f(ZeString("{0}{1}({2})"));
        f.AddString(name).AddString(separator).AddString(ZeString::FromUTF8(info.modifier));
        return f.GetText();
    }
    return name;
}

void ZeStateVariableFilter::Setup(ZeStateVariableFilter& f, int32_t type, double gainDb, double frequency,
                                  double sampleRate, double q) noexcept
{
    const double g = std::tan(kPi * frequency / sampleRate);
    const double k = 1 / q;
    f.a1 = 1 / (1 + g * (g + k));
    f.a2 = g * f.a1;
    f.a3 = g * f.a2;
    switch (type)
    {
    case 0: f.m0 = 1, f.m1 = k * (std::exp(2 * gainDb * 0.05756462732485115) - 1), f.m2 = 0; break;
    case 1: f.m0 = 0, f.m1 = 0, f.m2 = 1; break;
    case 2: f.m0 = 1, f.m1 = -k, f.m2 = -1; break;
    case 3: f.m0 = 0, f.m1 = 1, f.m2 = 0; break;
    case 4: f.m0 = 1, f.m1 = -k, f.m2 = 0; break;
    default: f.m0 = 1, f.m1 = f.m2 = 0, f.a1 = f.a2 = f.a3 = 0; break;
    }
}

double ZeStateVariableFilter::Tick(double x, double& s1, double& s2) const noexcept
{
    const double d = x - s2;
    const double bp = a1 * s1 + a2 * d;
    const double lp = s2 + a2 * s1 + a3 * d;
    s1 = 2 * bp - s1;
    s2 = 2 * lp - s2;
    return m0 * x + m1 * bp + m2 * lp;
}
