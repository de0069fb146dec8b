/*
 * Evaluates curve segments, formulas in x whose coefficients lie in m_p, with m_start and m_flag
 * beside them. GetValue computes one position in scalar code, while the Render and Process methods
 * pack the same parameters into a record and hand a block to a kernel: Render for positions start
 * + i·step, Process for positions read from an array. The formula and the record must therefore
 * read m_p in the same layout. The free functions at the end supply that layout, turning points,
 * slopes and curvatures into coefficients. Records are built on each call, so a changed m_p takes
 * effect at the next one.
 */
#include "dsp/envelopes/ZeCurveSegment.h"

#include "kernels/ZeCurveSegments.h"
#include "kernels/ZePolynomialSegments.h"

#include <algorithm>
#include <cmath>

namespace
{
// The slope methods multiply by 1e10, the inverse of this step; the two must change together.
constexpr double kSlopeStep = 1e-10;

// The position is shifted by p[0], which holds the negated start (see ScaleNormalizedQuartic), and
// then p[1], the fourth-power coefficient, to p[5], the constant, are applied in Horner form.
double Quartic(const double* p, double x) noexcept
{
    const double t = x + p[0];
    return (((p[1] * t + p[2]) * t + p[3]) * t + p[4]) * t + p[5];
}

// With u = (x + p[0])·p[1] running from 0 to 1, the value goes from p[2] to p[2] + p[3]: at u = 0
// the inner power is 0 and the bracket 1 - 1 = 0, at u = 1 the bracket is 1 - 0 = 1. Past the end
// inner exceeds 1; fmax then keeps the base of the second pow at 0, and the curve holds its end
// value.
double PowerCurve(const double* p, double x) noexcept
{
    const double inner = std::pow((x + p[0]) * p[1], p[4]);
    return p[2] + p[3] * (1.0 - std::pow(std::fmax(0.0, 1.0 - inner), p[5]));
}

// floor, not trunc, so that the cycle goes on unbroken to the left of its origin: -0.25 gives
// 0.75.
double Frac(double y) noexcept
{
    return y - std::floor(y);
}

// Without the flag x is first turned into the curve parameter u by solving a quadratic, and the
// value is a quadratic in u; with it, x is used directly. QuadraticBezier fills the parameters for
// both cases.
double RootQuadratic(const double* p, int32_t flag, double x) noexcept
{
    double u = x;
    if (!flag)
    {
        const double radicand = p[6] + p[7] * x;
        // Rounding can push the radicand slightly below 0 where the root vanishes; taking the root
        // as 0 there keeps NaN out of the result.
        u = p[5] + (radicand > 0.0 ? p[8] * std::sqrt(radicand) : 0.0);
    }
    return (p[0] * u + p[1]) * u + p[2];
}

// Counts the whole steps since p[0] and raises the value by p[4] for each. With p[0] = 0, p[1] =
// 0, p[3] = 4 and p[4] = 0.25, x = 0.6 gives trunc(2.4) = 2 and the value 0.5.
double Staircase(const double* p, double x) noexcept
{
    return p[1] + p[4] * std::trunc((x - p[0]) * p[3]);
}

// p[4] is the number of half cycles per unit of x; even ones give p[1] and odd ones p[2]. With
// p[0] = 0 and p[4] = 4, x = 0.3 lies in half cycle 1 and gives p[2]. To the left of p[0] an odd
// count leaves -1, which is also not 0.
double Pulse(const double* p, double x) noexcept
{
    const double k = std::trunc((x - p[0]) * p[4]);
    return std::fmod(k, 2.0) == 0.0 ? p[1] : p[2];
}

// The kernel records of each class, read from its start and parameters in the order the kernels
// take them.
LinearSegmentRecord LinearRecord(const ZeCurveSegment& s) noexcept
{
    return {s.m_start, s.m_p[0], s.m_p[1]};
}
QuadraticSegmentRecord QuadraticRecord(const double* p) noexcept
{
    return {p[0], p[1], p[2]};
}
QuadraticSegmentRecord QuadraticRecord(const ZeCurveSegment& s) noexcept
{
    return QuadraticRecord(s.m_p);
}
// Takes a bare pointer so that the second piece of a two-piece class, which starts at m_p + 6, can
// be read by the same code.
QuarticSegmentRecord QuarticRecord(const double* p) noexcept
{
    return {p[0], p[1], p[2], p[3], p[4], p[5]};
}
QuarticSegmentRecord QuarticRecord(const ZeCurveSegment& s) noexcept
{
    return QuarticRecord(s.m_p);
}
TwoPieceQuarticSegmentRecord TwoQuarticsRecord(const ZeCurveSegment& s) noexcept
{
    // Layout of a two-piece class: p[0..5] the first piece, p[6..11] the second, p[12] the break.
    // GetValue and the split renders use the same offsets.
    return {QuarticRecord(s.m_p), QuarticRecord(s.m_p + 6), s.m_p[12]};
}
PowerSegmentRecord PowerRecord(const double* p) noexcept
{
    return {p[0], p[1], p[2], p[3], p[4], p[5]};
}
PowerSegmentRecord PowerRecord(const ZeCurveSegment& s) noexcept
{
    return PowerRecord(s.m_p);
}
TwoPiecePowerSegmentRecord TwoPowersRecord(const ZeCurveSegment& s) noexcept
{
    return {PowerRecord(s.m_p), PowerRecord(s.m_p + 6), s.m_p[12]};
}
RootQuadraticSegmentRecord RootQuadraticRecord(const ZeCurveSegment& s) noexcept
{
    // p[3] has no place in this record; the flag stands between p[2] and p[4].
    return {s.m_p[0], s.m_p[1], s.m_p[2], s.m_flag, s.m_p[4], s.m_p[5], s.m_p[6], s.m_p[7], s.m_p[8]};
}
CubicSegmentRecord CubicRecord(const ZeCurveSegment& s) noexcept
{
    return {s.m_p[0], s.m_p[1], s.m_p[2], s.m_p[3]};
}
StepSegmentRecord StepRecord(const ZeCurveSegment& s) noexcept
{
    return {s.m_start, s.m_p[0], s.m_p[1], s.m_p[2], s.m_p[3], s.m_p[4]};
}
AlternatingSegmentRecord AlternatingRecord(const ZeCurveSegment& s) noexcept
{
    return {s.m_start, s.m_p[0], s.m_p[1], s.m_p[2], s.m_p[3], s.m_p[4]};
}
SawSegmentRecord SawRecord(const ZeCurveSegment& s) noexcept
{
    return {s.m_start, s.m_p[0], s.m_p[1], s.m_p[2], s.m_p[3]};
}
TriangleSegmentRecord TriangleRecord(const ZeCurveSegment& s) noexcept
{
    return {s.m_start, s.m_p[0], s.m_p[1], s.m_p[2], s.m_p[3], s.m_p[4]};
}
SineSegmentRecord SineRecord(const ZeCurveSegment& s) noexcept
{
    return {s.m_start, s.m_p[0], s.m_p[1], s.m_p[2], s.m_p[3], s.m_p[4]};
}
GaussianSegmentRecord GaussianRecord(const ZeCurveSegment& s) noexcept
{
    return {s.m_start, s.m_p[0], s.m_p[1], s.m_p[2]};
}

// A two-piece class has no render kernel of its own: the positions below the break render through
// the first piece's kernel, the rest through the second's, which starts at start + n·step.
template <class T, class Piece, class Render>
void RenderTwoPieces(const Piece& first, const Piece& second, double breakAt, T* out, double start, double step,
                     int32_t count, Render& render) noexcept
{
    if (count <= 0)
        return;
    // n is the number of positions the first piece renders; it stays 0 when the block starts at or
    // after the break.
    int32_t n = 0;
    if (start < breakAt)
    {
        // With start 0, step 0.25 and the break at 0.6, trunc(2.4) + 1 = 3: positions 0, 0.25 and
        // 0.5 belong to the first piece and the second starts at 0.75.
        const double span = std::trunc((breakAt - start) / step) + 1.0;
        // The comparison is made in double before the cast, since a tiny step can give a span far
        // beyond int32_t. With a step of 0 or less the positions never move up to the break, so
        // the first piece takes the whole block.
        n = step > 0.0 && span < static_cast<double>(count) ? static_cast<int32_t>(span) : count;
    }
    if (n > 0)
        render(&first, out, start, step, n);
    // The second start is computed from the block's start with a single rounding, not by adding up
    // steps, so no error builds up before the break.
    if (count > n)
        render(&second, out + n, std::fma(static_cast<double>(n), step, start), step, count - n);
}

// The Gaussian kernels add their bump into the output: a value block starts from zeros, and an
// evaluation in place reads its positions from a copy.
template <class T, class Evaluate>
void EvaluateByAdding(const GaussianSegmentRecord& record, T* output, const T* input, int32_t count,
                      Evaluate& evaluate) noexcept
{
    // Work goes in runs of 256 so that the copy of the positions fits on the stack for a block of
    // any length.
    constexpr int32_t kRun = 256;
    T positions[kRun];
    for (int32_t at = 0; at < count; at += kRun)
    {
        const int32_t n = std::min(kRun, count - at);
        // The copy has to come before the fill, which would erase the positions when output is
        // input. Only one run is copied at a time, so the buffers must be either the same or
        // separate, not shifted against each other.
        std::copy(input + at, input + at + n, positions);
        std::fill(output + at, output + at + n, T(0));
        evaluate(&record, output + at, positions, n);
    }
}
} // namespace

// The general slope is a one-sided difference over 1e-10, taken from the left so that it describes
// the curve before a corner at x. Classes with a simple derivative replace it below.
double ZeCurveSegment::GetSlopeLeft(double x) const noexcept
{
    return (GetValue(x) - GetValue(x - kSlopeStep)) * 1e10;
}

// The counterpart for the curve after x; at a corner, such as the peak of a triangle, the two
// answers differ.
double ZeCurveSegment::GetSlopeRight(double x) const noexcept
{
    return (GetValue(x + kSlopeStep) - GetValue(x)) * 1e10;
}

// Start and step have no influence on a constant. A negative count is raised to 0, so that the end
// of the fill never lies before its beginning.
void ZeCurveConstant::RenderFloat(float* output, double, double, int32_t count) const noexcept
{
    std::fill(output, output + std::max(count, 0), static_cast<float>(m_p[0]));
}
void ZeCurveConstant::RenderDouble(double* output, double, double, int32_t count) const noexcept
{
    std::fill(output, output + std::max(count, 0), m_p[0]);
}
// The positions are never read, so the render does the work with a dummy start and step.
void ZeCurveConstant::ProcessFloat(float* output, const float*, int32_t count) const noexcept
{
    RenderFloat(output, 0, 0, count);
}
void ZeCurveConstant::ProcessDouble(double* output, const double*, int32_t count) const noexcept
{
    RenderDouble(output, 0, 0, count);
}

// Defines a class's GetValue from an expression in p (its m_p), x and, where needed, m_flag. A
// change to an expression has to be matched by the class's record and kernel, or single values and
// blocks would differ.
#define ZE_CURVE_VALUE(Name, Expr)                                                                                     \
    double Name::GetValue(double x) const noexcept                                                                     \
    {                                                                                                                  \
        [[maybe_unused]] const double* p = m_p;                                                                        \
        return Expr;                                                                                                   \
    }

// At the break itself the two-piece classes already take the second piece. The triangle starts its
// cycle at p[1], reaches p[1] + p[2] in the middle (|2·0.5 - 1| = 0) and returns. The cosine
// subtracts a quarter turn from a sine, so it begins at its lowest value p[1] - p[2]. The Gaussian
// has its peak p[2] at x = -p[0].
ZE_CURVE_VALUE(ZeCurveLinear, p[0] + p[1] * x)
ZE_CURVE_VALUE(ZeCurveQuadratic, (p[0] * x + p[1]) * x + p[2])
ZE_CURVE_VALUE(ZeCurveQuartic, Quartic(p, x))
ZE_CURVE_VALUE(ZeCurveTwoQuartics, x < p[12] ? Quartic(p, x) : Quartic(p + 6, x))
ZE_CURVE_VALUE(ZeCurveTwoPowerCurves, x < p[12] ? PowerCurve(p, x) : PowerCurve(p + 6, x))
ZE_CURVE_VALUE(ZeCurveRootQuadratic, RootQuadratic(p, m_flag, x))
ZE_CURVE_VALUE(ZeCurvePower, PowerCurve(p, x))
ZE_CURVE_VALUE(ZeCurveCubic, ((p[0] * x + p[1]) * x + p[2]) * x + p[3])
ZE_CURVE_VALUE(ZeCurveStaircase, Staircase(p, x))
ZE_CURVE_VALUE(ZeCurvePulse, Pulse(p, x))
ZE_CURVE_VALUE(ZeCurveSawtooth, p[1] + p[2] * Frac((x - p[0]) * p[3]))
ZE_CURVE_VALUE(ZeCurveTriangle, p[1] + p[2] - p[2] * std::fabs(2.0 * Frac((x - p[0]) * p[4]) - 1.0))
ZE_CURVE_VALUE(ZeCurveCosine, p[1] + p[2] * std::sin((x - p[0]) * p[4] - 1.5707963267948966))
ZE_CURVE_VALUE(ZeCurveGaussian, p[2] * std::exp(-((x + p[0]) * p[1]) * ((x + p[0]) * p[1])))
#undef ZE_CURVE_VALUE

// The classes whose four block operations are one render and one evaluate kernel each.
#define ZE_CURVE_KERNELS(Name, Kernel, MakeRecord)                                                                     \
    void Name::RenderFloat(float* output, double start, double step, int32_t count) const noexcept                     \
    {                                                                                                                  \
        const auto record = MakeRecord(*this);                                                                         \
        render##Kernel##SegmentFloat(&record, output, start, step, count);                                             \
    }                                                                                                                  \
    void Name::RenderDouble(double* output, double start, double step, int32_t count) const noexcept                   \
    {                                                                                                                  \
        const auto record = MakeRecord(*this);                                                                         \
        render##Kernel##SegmentDouble(&record, output, start, step, count);                                            \
    }                                                                                                                  \
    void Name::ProcessFloat(float* output, const float* input, int32_t count) const noexcept                           \
    {                                                                                                                  \
        const auto record = MakeRecord(*this);                                                                         \
        evaluate##Kernel##SegmentFloat(&record, output, input, count);                                                 \
    }                                                                                                                  \
    void Name::ProcessDouble(double* output, const double* input, int32_t count) const noexcept                        \
    {                                                                                                                  \
        const auto record = MakeRecord(*this);                                                                         \
        evaluate##Kernel##SegmentDouble(&record, output, input, count);                                                \
    }

ZE_CURVE_KERNELS(ZeCurveLinear, Linear, LinearRecord)
ZE_CURVE_KERNELS(ZeCurveQuadratic, Quadratic, QuadraticRecord)
ZE_CURVE_KERNELS(ZeCurveQuartic, Quartic, QuarticRecord)
ZE_CURVE_KERNELS(ZeCurvePower, Power, PowerRecord)
ZE_CURVE_KERNELS(ZeCurveCubic, Cubic, CubicRecord)
ZE_CURVE_KERNELS(ZeCurveStaircase, Step, StepRecord)
ZE_CURVE_KERNELS(ZeCurvePulse, Alternating, AlternatingRecord)
ZE_CURVE_KERNELS(ZeCurveSawtooth, Saw, SawRecord)
ZE_CURVE_KERNELS(ZeCurveTriangle, Triangle, TriangleRecord)
ZE_CURVE_KERNELS(ZeCurveCosine, Sine, SineRecord)
#undef ZE_CURVE_KERNELS

// The two-piece classes: renders split at the break, evaluations by the two-piece kernel.
#define ZE_CURVE_TWO_PIECES(Name, Piece, PieceRecord, MakeRecord)                                                      \
    void Name::RenderFloat(float* output, double start, double step, int32_t count) const noexcept                     \
    {                                                                                                                  \
        RenderTwoPieces(PieceRecord(m_p), PieceRecord(m_p + 6), m_p[12], output, start, step, count,                   \
                        render##Piece##SegmentFloat);                                                                  \
    }                                                                                                                  \
    void Name::RenderDouble(double* output, double start, double step, int32_t count) const noexcept                   \
    {                                                                                                                  \
        RenderTwoPieces(PieceRecord(m_p), PieceRecord(m_p + 6), m_p[12], output, start, step, count,                   \
                        render##Piece##SegmentDouble);                                                                 \
    }                                                                                                                  \
    void Name::ProcessFloat(float* output, const float* input, int32_t count) const noexcept                           \
    {                                                                                                                  \
        const auto record = MakeRecord(*this);                                                                         \
        evaluateTwoPiece##Piece##SegmentFloat(&record, output, input, count);                                          \
    }                                                                                                                  \
    void Name::ProcessDouble(double* output, const double* input, int32_t count) const noexcept                        \
    {                                                                                                                  \
        const auto record = MakeRecord(*this);                                                                         \
        evaluateTwoPiece##Piece##SegmentDouble(&record, output, input, count);                                         \
    }

ZE_CURVE_TWO_PIECES(ZeCurveTwoQuartics, Quartic, QuarticRecord, TwoQuarticsRecord)
ZE_CURVE_TWO_PIECES(ZeCurveTwoPowerCurves, Power, PowerRecord, TwoPowersRecord)
#undef ZE_CURVE_TWO_PIECES

// With its flag set the root-mapped quadratic is a plain quadratic in x and takes that class's kernels.
void ZeCurveRootQuadratic::RenderFloat(float* output, double start, double step, int32_t count) const noexcept
{
    // QuadraticBezier writes p[5] to p[8] only when it clears the flag. With the flag set the root
    // record may hold leftovers, and only the plain record may be used.
    const auto plain = QuadraticRecord(m_p);
    const auto record = RootQuadraticRecord(*this);
    if (m_flag)
        renderQuadraticSegmentFloat(&plain, output, start, step, count);
    else
        renderRootQuadraticSegmentFloat(&record, output, start, step, count);
}
void ZeCurveRootQuadratic::RenderDouble(double* output, double start, double step, int32_t count) const noexcept
{
    const auto plain = QuadraticRecord(m_p);
    const auto record = RootQuadraticRecord(*this);
    if (m_flag)
        renderQuadraticSegmentDouble(&plain, output, start, step, count);
    else
        renderRootQuadraticSegmentDouble(&record, output, start, step, count);
}
void ZeCurveRootQuadratic::ProcessFloat(float* output, const float* input, int32_t count) const noexcept
{
    // The branch follows the same flag as RootQuadratic, so a block and a single value use the
    // same formula.
    const auto plain = QuadraticRecord(m_p);
    const auto record = RootQuadraticRecord(*this);
    if (m_flag)
        evaluateQuadraticSegmentFloat(&plain, output, input, count);
    else
        evaluateRootQuadraticSegmentFloat(&record, output, input, count);
}
void ZeCurveRootQuadratic::ProcessDouble(double* output, const double* input, int32_t count) const noexcept
{
    const auto plain = QuadraticRecord(m_p);
    const auto record = RootQuadraticRecord(*this);
    if (m_flag)
        evaluateQuadraticSegmentDouble(&plain, output, input, count);
    else
        evaluateRootQuadraticSegmentDouble(&record, output, input, count);
}

void ZeCurveGaussian::RenderFloat(float* output, double start, double step, int32_t count) const noexcept
{
    const auto record = GaussianRecord(*this);
    // The kernel adds to what it finds, so without this fill the block's old contents would end up
    // in the curve.
    std::fill(output, output + std::max(count, 0), 0.0f);
    renderGaussianSegmentAddFloat(&record, output, start, step, count);
}
void ZeCurveGaussian::RenderDouble(double* output, double start, double step, int32_t count) const noexcept
{
    const auto record = GaussianRecord(*this);
    std::fill(output, output + std::max(count, 0), 0.0);
    renderGaussianSegmentAddDouble(&record, output, start, step, count);
}
void ZeCurveGaussian::ProcessFloat(float* output, const float* input, int32_t count) const noexcept
{
    // Input may be output here, which a plain fill would not allow; EvaluateByAdding takes care of
    // both the zeros and the positions.
    EvaluateByAdding(GaussianRecord(*this), output, input, count, evaluateGaussianSegmentAddFloat);
}
void ZeCurveGaussian::ProcessDouble(double* output, const double* input, int32_t count) const noexcept
{
    EvaluateByAdding(GaussianRecord(*this), output, input, count, evaluateGaussianSegmentAddDouble);
}

double ZeCurveLinear::GetSlopeLeft(double) const noexcept
{
    return m_p[1];
}
double ZeCurveQuadratic::GetSlopeLeft(double x) const noexcept
{
    return 2.0 * m_p[0] * x + m_p[1];
}
// The derivative is taken in t = x + p[0]; the shift is constant, so it equals the slope in x.
double ZeCurveQuartic::GetSlopeLeft(double x) const noexcept
{
    const double t = x + m_p[0];
    return ((4.0 * m_p[1] * t + 3.0 * m_p[2]) * t + 2.0 * m_p[3]) * t + m_p[4];
}
double ZeCurveCubic::GetSlopeLeft(double x) const noexcept
{
    return (3.0 * m_p[0] * x + 2.0 * m_p[1]) * x + m_p[2];
}
// Zero by definition, also at a jump, where the general difference would return the jump times
// 1e10: a step of 0.25 would read as a slope of 2.5e9.
double ZeCurveStaircase::GetSlopeLeft(double) const noexcept
{
    return 0.0;
}
// Flat on both levels, and the jumps are left out as for the staircase.
double ZeCurvePulse::GetSlopeLeft(double) const noexcept
{
    return 0.0;
}

// Writes cubic coefficients, highest power first, for a position t from 0 at p1 to 1 at p2; p0 and
// p3 only shape the slopes, (p2 - p0)/2 at the start and (p3 - p1)/2 at the end. The values 0, 0,
// 1, 1 give -1, 1.5, 0.5, 0, which is 0 at t = 0 and 1 at t = 1. Returns p2 - p0, twice the start
// slope.
double CatmullRomCoefficients(double* p, double p0, double p1, double p2, double p3) noexcept
{
    p[0] = 0.5 * (3.0 * (p1 - p2) - p0 + p3);
    p[1] = p0 - 2.5 * p1 + 2.0 * p2 - 0.5 * p3;
    p[2] = 0.5 * (p2 - p0);
    p[3] = p1;
    return p2 - p0;
}

// The cubic through two points with a given slope at each, in the form ZeCurveCubic evaluates.
// From (0, 0) to (1, 1) with both slopes 0, d = 3 and c3 = -2, so the curve is -2x³ + 3x², 0.5 at
// the middle. x1 must differ from x0, as the width is a divisor.
void HermiteCubic(double* p, double x0, double y0, double m0, double x1, double y1, double m1) noexcept
{
    const double dx = x1 - x0, dy = y1 - y0;
    const double d = (3.0 * dy - (2.0 * m0 + m1) * dx) / (dx * dx);
    const double c3 = (dy - m0 * dx - d * dx * dx) / (dx * dx * dx);
    p[0] = c3;
    // d and c3 belong to powers of (x - x0); these lines multiply them out so that the result
    // takes x itself.
    p[1] = d - 3.0 * c3 * x0;
    p[2] = m0 - 2.0 * d * x0 + 3.0 * c3 * x0 * x0;
    p[3] = y0 - m0 * x0 + d * x0 * x0 - c3 * x0 * x0 * x0;
}

// Puts a line into cubic form, so that one segment class can hold both. Returns the value at x =
// 0: through (2, 5) with slope 1.5 it is 5 - 3 = 2.
double LineCubic(double* p, double x0, double y0, double m) noexcept
{
    p[0] = 0.0;
    p[1] = 0.0;
    p[2] = m;
    p[3] = y0 - m * x0;
    return p[3];
}

// The parabola with value a at 0, b at 0.5 and c at 1. For 0, 1, 0 the linear term is 4 and the
// square term -4, so the middle gives -1 + 2 = 1. Returns the rise c - a from end to end.
double QuadraticThroughThree(double* p, double a, double b, double c) noexcept
{
    const double a1 = 4.0 * (b - 0.75 * a - 0.25 * c);
    p[0] = c - a - a1;
    p[1] = a1;
    p[2] = a;
    return c - a;
}

// The parabola that leaves (x0, y0) with slope m and meets (x1, y1); x1 must differ from x0. From
// (1, 0) with slope 0 to (3, 4), a2 = 4/4 = 1 and the coefficients 1, -2, 1 are (x - 1)². Returns
// the constant second derivative.
double QuadraticFromSlope(double* p, double x0, double y0, double m, double x1, double y1) noexcept
{
    const double dx = x1 - x0;
    const double a2 = (y1 - y0 - m * dx) / (dx * dx);
    p[0] = a2;
    p[1] = m - 2.0 * a2 * x0;
    p[2] = a2 * x0 * x0 - m * x0 + y0;
    return 2.0 * a2;
}

// Replaces q(x) by q(x + t), which moves the curve left by t; x² with t = 1 becomes x² + 2x + 1.
// The old values are read first because p[2] needs the p[1] from before the change. Returns the
// second derivative, which a shift leaves alone.
double QuadraticShift(double* p, double t) noexcept
{
    const double a2 = p[0], a1 = p[1], a0 = p[2];
    p[1] = a1 + 2.0 * a2 * t;
    p[2] = a2 * t * t + a1 * t + a0;
    return 2.0 * a2;
}

// Replaces q(x) by q(t·x): x² + 3x with t = 2 becomes 4x² + 6x. The constant p[2] is unaffected,
// and the result is the new slope at x = 0.
double QuadraticScale(double* p, double t) noexcept
{
    p[1] = t * p[1];
    p[0] = t * t * p[0];
    return p[1];
}

// Turns a quadratic Bezier curve, given by three points, into a function of x for
// ZeCurveRootQuadratic. The control positions must run x0 <= x1 <= x2, with x2 beyond x0, since
// only one of the two roots is kept.
void QuadraticBezier(ZeCurveSegment& segment, double x0, double y0, double x1, double y1, double x2, double y2) noexcept
{
    double* p = segment.m_p;
    const double a = y0 - 2.0 * y1 + y2, b = 2.0 * (y1 - y0), c = y0, e = x0 - 2.0 * x1 + x2;
    // e is the square term of x(t). Near 0 the middle point lies halfway and x is linear in t, so
    // 1/e can't be used and the plain form below takes over.
    if (std::fabs(e) >= 1e-10)
    {
        segment.m_flag = 0;
        p[0] = a;
        p[1] = b;
        p[2] = c;
        // These four solve x(t) = x for t as p[5] + p[8]·sqrt(p[6] + p[7]·x). For x0 = 0, x1 =
        // 0.25, x2 = 1 they are -0.5, 0.0625, 0.5 and 2: x = 0 gives -0.5 + 2·0.25 = 0 and x = 1
        // gives -0.5 + 2·0.75 = 1.
        p[5] = (x0 - x1) / e;
        p[6] = x1 * x1 - x0 * x2;
        p[7] = e;
        p[8] = 1.0 / e;
        return;
    }
    segment.m_flag = 1;
    // Here t is simply (x - x0)·g, and the quadratic in t is multiplied out into one in x. The
    // points (0, 0), (1, 1), (2, 0) give -0.5x² + x, which is 0.5 at x = 1.
    const double g = 1.0 / (x2 - x0);
    const double qa = a * g * g, qb = b * g;
    p[0] = qa;
    p[1] = qb - 2.0 * qa * x0;
    p[2] = qa * x0 * x0 - qb * x0 + c;
}

// Stretches a quartic q, given for u from 0 to 1 with its highest power first, onto the rectangle
// from (x0, y0) to (x1, y1). Each power of u brings one division by the width: q[0] = 0.5, a
// height of 8 and a width of 2 give 8·0.5/16 = 0.25.
void ScaleNormalizedQuartic(double* p, const double* q, double x0, double y0, double x1, double y1) noexcept
{
    // The minimum width keeps the coefficients finite when both ends share one position.
    const double dx = std::fmax(x1 - x0, 1e-5), dy = y1 - y0;
    p[0] = -x0;
    p[1] = dy * q[0] / (dx * dx * dx * dx);
    p[2] = dy * q[1] / (dx * dx * dx);
    p[3] = dy * q[2] / (dx * dx);
    p[4] = dy * q[3] / dx;
    p[5] = y0 + dy * q[4];
}

// Bends the line between two points by c while keeping both ends, since the four coefficients add
// up to 1. A positive c gives c·u⁴ + (1 - c)·u, below the line when rising: c = 1 is 0.0625 at the
// middle. A negative c is its mirror: c = -1 gives 1 - (1 - u)⁴, 0.9375 there. Beyond -1 to 1 the
// curve turns back on itself, as the slope 1 - c at the start shows for c above 1. Returns the
// leading coefficient.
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

// Chooses the exponents so that the curve passes through e of the width and 1 - e of the height: e
// to the power k is 0.5, and 0.5 to the power 1/k is e again. c = 0 gives e = 0.5, k = 1 and a
// straight line; c = 0.5 gives e = 0.75, k = 2.41 and a quarter of the height at three quarters of
// the way. x1 must differ from x0.
double CurvaturePowerCurve(double* p, double x0, double y0, double x1, double y1, double c) noexcept
{
    // The two lower bounds keep the ends of the range finite: c = -1 would take the logarithm of
    // 0, and c = 1 would divide by -log(1) = 0.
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
