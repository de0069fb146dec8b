// Segment functions of envelope and transfer curves, and the routines that fit their parameters.
#pragma once

#include <cstdint>

/// One segment of a piecewise curve: its start on the x axis (read by the owner only) and up to 13
/// parameters P0..P12. Value, block rendering (positions start, start + step, ... by repeated
/// addition in double), block processing (output[i] = value of input[i]; input may be output) and
/// left and right slopes. Every block operation runs the class's segment kernel, whose float forms
/// evaluate in single precision. Values; any thread.
class ZeCurveSegment
{
public:
    virtual ~ZeCurveSegment() = default;
    virtual double GetValue(double x) const noexcept = 0;
    virtual void RenderFloat(float* output, double start, double step, int32_t count) const noexcept = 0;
    virtual void RenderDouble(double* output, double start, double step, int32_t count) const noexcept = 0;
    virtual void ProcessFloat(float* output, const float* input, int32_t count) const noexcept = 0;
    virtual void ProcessDouble(double* output, const double* input, int32_t count) const noexcept = 0;
    /// (f(x) - f(x - 1e-10))·1e10 unless the class has a closed form.
    virtual double GetSlopeLeft(double x) const noexcept;
    /// (f(x + 1e-10) - f(x))·1e10 unless the class has a closed form.
    virtual double GetSlopeRight(double x) const noexcept;

    double m_start = 0.0;
    double m_p[13] = {};
    /// The root-mapped quadratic's flag (it stands in the place of P3 there).
    int32_t m_flag = 0;
};

#define ZE_CURVE_BLOCKS                                                                                                \
    void RenderFloat(float* output, double start, double step, int32_t count) const noexcept override;                 \
    void RenderDouble(double* output, double start, double step, int32_t count) const noexcept override;               \
    void ProcessFloat(float* output, const float* input, int32_t count) const noexcept override;                       \
    void ProcessDouble(double* output, const double* input, int32_t count) const noexcept override;

/// P0.
class ZeCurveConstant final : public ZeCurveSegment
{
public:
    double GetValue(double) const noexcept override { return m_p[0]; }
    ZE_CURVE_BLOCKS
    double GetSlopeLeft(double) const noexcept override { return 0.0; }
    double GetSlopeRight(double) const noexcept override { return 0.0; }
};

#define ZE_CURVE_CLASS(Name, Slopes)                                                                                   \
    class Name final : public ZeCurveSegment                                                                           \
    {                                                                                                                  \
    public:                                                                                                            \
        double GetValue(double x) const noexcept override;                                                             \
        ZE_CURVE_BLOCKS                                                                                                \
        Slopes                                                                                                         \
    }
#define ZE_CURVE_EXACT_SLOPE                                                                                           \
    double GetSlopeLeft(double x) const noexcept override;                                                             \
    double GetSlopeRight(double x) const noexcept override                                                             \
    {                                                                                                                  \
        return GetSlopeLeft(x);                                                                                        \
    }

/// P0 + P1 x.
ZE_CURVE_CLASS(ZeCurveLinear, ZE_CURVE_EXACT_SLOPE);
/// P0 x² + P1 x + P2.
ZE_CURVE_CLASS(ZeCurveQuadratic, ZE_CURVE_EXACT_SLOPE);
/// With t = x + P0: P1 t⁴ + P2 t³ + P3 t² + P4 t + P5.
ZE_CURVE_CLASS(ZeCurveQuartic, ZE_CURVE_EXACT_SLOPE);
/// Below P12 the quartic of P0..P5, else the quartic of P6..P11.
ZE_CURVE_CLASS(ZeCurveTwoQuartics, );
/// Below P12 the power curve of P0..P5, else the power curve of P6..P11.
ZE_CURVE_CLASS(ZeCurveTwoPowerCurves, );
/// P0 u² + P1 u + P2 with u = x when the flag is set, else u = P5 + P8·sqrt(max(0, P6 + P7 x)).
ZE_CURVE_CLASS(ZeCurveRootQuadratic, );
/// P2 + P3 (1 - (max(0, 1 - ((x + P0) P1)^P4))^P5).
ZE_CURVE_CLASS(ZeCurvePower, );
/// P0 x³ + P1 x² + P2 x + P3.
ZE_CURVE_CLASS(ZeCurveCubic, ZE_CURVE_EXACT_SLOPE);
/// P1 + P4·trunc((x - P0) P3).
ZE_CURVE_CLASS(ZeCurveStaircase, ZE_CURVE_EXACT_SLOPE);
/// P1 where trunc((x - P0) P4) is even, else P2.
ZE_CURVE_CLASS(ZeCurvePulse, ZE_CURVE_EXACT_SLOPE);
/// P1 + P2·frac((x - P0) P3).
ZE_CURVE_CLASS(ZeCurveSawtooth, );
/// P1 + P2 - P2·|2 frac((x - P0) P4) - 1|.
ZE_CURVE_CLASS(ZeCurveTriangle, );
/// P1 + P2 sin((x - P0) P4 - π/2).
ZE_CURVE_CLASS(ZeCurveCosine, );
/// P2 exp(-((x + P0) P1)²).
ZE_CURVE_CLASS(ZeCurveGaussian, );

#undef ZE_CURVE_CLASS
#undef ZE_CURVE_EXACT_SLOPE
#undef ZE_CURVE_BLOCKS

// Parameter routines. Each writes the parameters of its class into p.

/// Catmull-Rom segment from p1 to p2 for t in 0..1: p = c3, c2, c1, c0. Returns p2 - p0.
double CatmullRomCoefficients(double* p, double p0, double p1, double p2, double p3) noexcept;
/// The cubic through (x0, y0) with slope m0 and (x1, y1) with slope m1, in absolute x.
void HermiteCubic(double* p, double x0, double y0, double m0, double x1, double y1, double m1) noexcept;
/// The cubic class's line through (x0, y0) with slope m. Returns y0 - m x0.
double LineCubic(double* p, double x0, double y0, double m) noexcept;
/// The quadratic (p = a2, a1, a0) through (0, a), (0.5, b), (1, c). Returns c - a.
double QuadraticThroughThree(double* p, double a, double b, double c) noexcept;
/// The quadratic through both points with slope m at the first. Returns 2 a2.
double QuadraticFromSlope(double* p, double x0, double y0, double m, double x1, double y1) noexcept;
/// Re-expands the quadratic p = a2, a1, a0 about x + t. Returns 2 a2.
double QuadraticShift(double* p, double t) noexcept;
/// a1 = t a1, a2 = t² a2 for p = a2, a1. Returns t a1 (the new a1).
double QuadraticScale(double* p, double t) noexcept;
/// The root-mapped quadratic segment of a quadratic Bezier curve with the three control points.
void QuadraticBezier(ZeCurveSegment& segment, double x0, double y0, double x1, double y1, double x2,
                     double y2) noexcept;
/// The quartic class's parameters scaling the quartic q (q4..q0, mapping 0..1 onto 0..1) onto the span.
void ScaleNormalizedQuartic(double* p, const double* q, double x0, double y0, double x1, double y1) noexcept;
/// The quartic class's parameters of a curvature c from (x0, y0) to (x1, y1). Returns P1.
double CurvatureQuartic(double* p, double c, double x0, double y0, double x1, double y1) noexcept;
/// The power curve class's parameters of a curvature c. Returns 1 / K.
double CurvaturePowerCurve(double* p, double x0, double y0, double x1, double y1, double c) noexcept;
