#include "dsp/envelopes/ZeCurveSegment.h"

#include <cmath>

namespace
{
constexpr double kSlopeStep = 1e-10;

template <class T> T Quartic(const double* p, T x) noexcept
{
    const T t = x + static_cast<T>(p[0]);
    return (((static_cast<T>(p[1]) * t + static_cast<T>(p[2])) * t + static_cast<T>(p[3])) * t + static_cast<T>(p[4])) *
               t +
           static_cast<T>(p[5]);
}

template <class T> T PowerCurve(const double* p, T x) noexcept
{
    const T inner = std::pow((x + static_cast<T>(p[0])) * static_cast<T>(p[1]), static_cast<T>(p[4]));
    const T base = std::fmax(T(0), T(1) - inner);
    return static_cast<T>(p[2]) + static_cast<T>(p[3]) * (T(1) - std::pow(base, static_cast<T>(p[5])));
}

template <class T> T Frac(T y) noexcept
{
    return y - std::floor(y);
}

template <class T> T RootQuadratic(const double* p, int32_t flag, T x) noexcept
{
    T u = x;
    if (!flag)
    {
        const T radicand = static_cast<T>(p[6]) + static_cast<T>(p[7]) * x;
        u = static_cast<T>(p[5]) + (radicand > T(0) ? static_cast<T>(p[8]) * std::sqrt(radicand) : T(0));
    }
    return (static_cast<T>(p[0]) * u + static_cast<T>(p[1])) * u + static_cast<T>(p[2]);
}

template <class T> T Staircase(const double* p, T x) noexcept
{
    return static_cast<T>(p[1]) + static_cast<T>(p[4]) * std::trunc((x - static_cast<T>(p[0])) * static_cast<T>(p[3]));
}

template <class T> T Pulse(const double* p, T x) noexcept
{
    const T k = std::trunc((x - static_cast<T>(p[0])) * static_cast<T>(p[4]));
    return std::fmod(k, T(2)) == T(0) ? static_cast<T>(p[1]) : static_cast<T>(p[2]);
}
} // namespace

void ZeCurveSegment::RenderFloat(float* output, double start, double step, int32_t count) const noexcept
{
    float x = static_cast<float>(start);
    const float s = static_cast<float>(step);
    for (int32_t i = 0; i < count; ++i, x += s)
        output[i] = GetValueFloat(x);
}

void ZeCurveSegment::RenderDouble(double* output, double start, double step, int32_t count) const noexcept
{
    double x = start;
    for (int32_t i = 0; i < count; ++i, x += step)
        output[i] = GetValue(x);
}

void ZeCurveSegment::ProcessFloat(float* output, const float* input, int32_t count) const noexcept
{
    for (int32_t i = 0; i < count; ++i)
        output[i] = GetValueFloat(input[i]);
}

void ZeCurveSegment::ProcessDouble(double* output, const double* input, int32_t count) const noexcept
{
    for (int32_t i = 0; i < count; ++i)
        output[i] = GetValue(input[i]);
}

double ZeCurveSegment::GetSlopeLeft(double x) const noexcept
{
    return (GetValue(x) - GetValue(x - kSlopeStep)) * 1e10;
}

double ZeCurveSegment::GetSlopeRight(double x) const noexcept
{
    return (GetValue(x + kSlopeStep) - GetValue(x)) * 1e10;
}

void ZeCurveConstant::RenderFloat(float* output, double, double, int32_t count) const noexcept
{
    for (int32_t i = 0; i < count; ++i)
        output[i] = static_cast<float>(m_p[0]);
}
void ZeCurveConstant::RenderDouble(double* output, double, double, int32_t count) const noexcept
{
    for (int32_t i = 0; i < count; ++i)
        output[i] = m_p[0];
}
void ZeCurveConstant::ProcessFloat(float* output, const float*, int32_t count) const noexcept
{
    RenderFloat(output, 0, 0, count);
}
void ZeCurveConstant::ProcessDouble(double* output, const double*, int32_t count) const noexcept
{
    RenderDouble(output, 0, 0, count);
}

// Each class's value once as a template on the precision.
#define ZE_CURVE_VALUE(Name, Expr)                                                                                     \
    template <class T> static T Name##Value(const double* p, [[maybe_unused]] int32_t flag, T x) noexcept              \
    {                                                                                                                  \
        return Expr;                                                                                                   \
    }                                                                                                                  \
    double Name::GetValue(double x) const noexcept                                                                     \
    {                                                                                                                  \
        return Name##Value<double>(m_p, m_flag, x);                                                                    \
    }                                                                                                                  \
    float Name::GetValueFloat(float x) const noexcept                                                                  \
    {                                                                                                                  \
        return Name##Value<float>(m_p, m_flag, x);                                                                     \
    }

#define P(i) static_cast<T>(p[i])
ZE_CURVE_VALUE(ZeCurveLinear, P(0) + P(1) * x)
ZE_CURVE_VALUE(ZeCurveQuadratic, (P(0) * x + P(1)) * x + P(2))
ZE_CURVE_VALUE(ZeCurveQuartic, Quartic<T>(p, x))
ZE_CURVE_VALUE(ZeCurveTwoQuartics, x < P(12) ? Quartic<T>(p, x) : Quartic<T>(p + 6, x))
ZE_CURVE_VALUE(ZeCurveTwoPowerCurves, x < P(12) ? PowerCurve<T>(p, x) : PowerCurve<T>(p + 6, x))
ZE_CURVE_VALUE(ZeCurveRootQuadratic, RootQuadratic<T>(p, flag, x))
ZE_CURVE_VALUE(ZeCurvePower, PowerCurve<T>(p, x))
ZE_CURVE_VALUE(ZeCurveCubic, ((P(0) * x + P(1)) * x + P(2)) * x + P(3))
ZE_CURVE_VALUE(ZeCurveStaircase, Staircase<T>(p, x))
ZE_CURVE_VALUE(ZeCurvePulse, Pulse<T>(p, x))
ZE_CURVE_VALUE(ZeCurveSawtooth, P(1) + P(2) * Frac<T>((x - P(0)) * P(3)))
ZE_CURVE_VALUE(ZeCurveTriangle, P(1) + P(2) - P(2) * std::fabs(T(2) * Frac<T>((x - P(0)) * P(4)) - T(1)))
ZE_CURVE_VALUE(ZeCurveCosine, P(1) + P(2) * std::sin((x - P(0)) * P(4) - T(1.5707963267948966)))
ZE_CURVE_VALUE(ZeCurveGaussian, P(2) * std::exp(-((x + P(0)) * P(1)) * ((x + P(0)) * P(1))))
#undef P
#undef ZE_CURVE_VALUE

double ZeCurveLinear::GetSlopeLeft(double) const noexcept
{
    return m_p[1];
}
double ZeCurveQuadratic::GetSlopeLeft(double x) const noexcept
{
    return 2.0 * m_p[0] * x + m_p[1];
}
double ZeCurveQuartic::GetSlopeLeft(double x) const noexcept
{
    const double t = x + m_p[0];
    return ((4.0 * m_p[1] * t + 3.0 * m_p[2]) * t + 2.0 * m_p[3]) * t + m_p[4];
}
double ZeCurveCubic::GetSlopeLeft(double x) const noexcept
{
    return (3.0 * m_p[0] * x + 2.0 * m_p[1]) * x + m_p[2];
}
double ZeCurveStaircase::GetSlopeLeft(double) const noexcept
{
    return 0.0;
}
double ZeCurvePulse::GetSlopeLeft(double) const noexcept
{
    return 0.0;
}

double CatmullRomCoefficients(double* p, double p0, double p1, double p2, double p3) noexcept
{
    p[0] = 0.5 * (3.0 * (p1 - p2) - p0 + p3);
    p[1] = p0 - 2.5 * p1 + 2.0 * p2 - 0.5 * p3;
    p[2] = 0.5 * (p2 - p0);
    p[3] = p1;
    return p2 - p0;
}

void HermiteCubic(double* p, double x0, double y0, double m0, double x1, double y1, double m1) noexcept
{
    const double dx = x1 - x0, dy = y1 - y0;
    const double d = (3.0 * dy - (2.0 * m0 + m1) * dx) / (dx * dx);
    const double c3 = (dy - m0 * dx - d * dx * dx) / (dx * dx * dx);
    p[0] = c3;
    p[1] = d - 3.0 * c3 * x0;
    p[2] = m0 - 2.0 * d * x0 + 3.0 * c3 * x0 * x0;
    p[3] = y0 - m0 * x0 + d * x0 * x0 - c3 * x0 * x0 * x0;
}

double LineCubic(double* p, double x0, double y0, double m) noexcept
{
    p[0] = 0.0;
    p[1] = 0.0;
    p[2] = m;
    p[3] = y0 - m * x0;
    return p[3];
}

double QuadraticThroughThree(double* p, double a, double b, double c) noexcept
{
    const double a1 = 4.0 * (b - 0.75 * a - 0.25 * c);
    p[0] = c - a - a1;
    p[1] = a1;
    p[2] = a;
    return c - a;
}

double QuadraticFromSlope(double* p, double x0, double y0, double m, double x1, double y1) noexcept
{
    const double dx = x1 - x0;
    const double a2 = (y1 - y0 - m * dx) / (dx * dx);
    p[0] = a2;
    p[1] = m - 2.0 * a2 * x0;
    p[2] = a2 * x0 * x0 - m * x0 + y0;
    return 2.0 * a2;
}

double QuadraticShift(double* p, double t) noexcept
{
    const double a2 = p[0], a1 = p[1], a0 = p[2];
    p[1] = a1 + 2.0 * a2 * t;
    p[2] = a2 * t * t + a1 * t + a0;
    return 2.0 * a2;
}

double QuadraticScale(double* p, double t) noexcept
{
    p[1] = t * p[1];
    p[0] = t * t * p[0];
    return p[1];
}

void QuadraticBezier(ZeCurveSegment& segment, double x0, double y0, double x1, double y1, double x2, double y2) noexcept
{
    double* p = segment.m_p;
    const double a = y0 - 2.0 * y1 + y2, b = 2.0 * (y1 - y0), c = y0, e = x0 - 2.0 * x1 + x2;
    if (std::fabs(e) >= 1e-10)
    {
        segment.m_flag = 0;
        p[0] = a;
        p[1] = b;
        p[2] = c;
        p[5] = (x0 - x1) / e;
        p[6] = x1 * x1 - x0 * x2;
        p[7] = e;
        p[8] = 1.0 / e;
        return;
    }
    segment.m_flag = 1;
    const double g = 1.0 / (x2 - x0);
    const double qa = a * g * g, qb = b * g;
    p[0] = qa;
    p[1] = qb - 2.0 * qa * x0;
    p[2] = qa * x0 * x0 - qb * x0 + c;
}

void ScaleNormalizedQuartic(double* p, const double* q, double x0, double y0, double x1, double y1) noexcept
{
    const double dx = std::fmax(x1 - x0, 1e-5), dy = y1 - y0;
    p[0] = -x0;
    p[1] = dy * q[0] / (dx * dx * dx * dx);
    p[2] = dy * q[1] / (dx * dx * dx);
    p[3] = dy * q[2] / (dx * dx);
    p[4] = dy * q[3] / dx;
    p[5] = y0 + dy * q[4];
}

double CurvatureQuartic(double* p, double c, double x0, double y0, double x1, double y1) noexcept
{
    double q[5];
    if (c > 0.0)
    {
        q[0] = c;
        q[1] = 0.0;
        q[2] = 0.0;
        q[3] = 1.0 - c;
        q[4] = 0.0;
    }
    else
    {
        q[0] = c;
        q[1] = -4.0 * c;
        q[2] = 6.0 * c;
        q[3] = 1.0 - 3.0 * c;
        q[4] = 0.0;
    }
    ScaleNormalizedQuartic(p, q, x0, y0, x1, y1);
    return p[1];
}

double CurvaturePowerCurve(double* p, double x0, double y0, double x1, double y1, double c) noexcept
{
    const double e = std::fmax(1e-10, 0.5 + 0.5 * c);
    const double k = 0.6931471805599453 / std::fmax(1e-10, -std::log(e));
    p[0] = -x0;
    p[1] = 1.0 / (x1 - x0);
    p[2] = y0;
    p[3] = y1 - y0;
    p[4] = k;
    p[5] = 1.0 / k;
    return 1.0 / k;
}
