// ZeEnvelopeFunction: segment kinds, building segments from points, corner smoothing and evaluation.
//
// [SECTION] Segment kinds
// [SECTION] Building segments from points
// [SECTION] Helpers of building and evaluation
// [SECTION] Copying and clearing
// [SECTION] Building
// [SECTION] Evaluation
#include "dsp/envelopes/ZeEnvelopeFunction.h"

#include "core/ZeException.h"
#include "core/threads/ZeLock.h"
#include "kernels/ZeCurveSegments.h"
#include "kernels/ZePolynomialSegments.h"
#include "kernels/ZeRampKernels.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <limits>
#include <optional>
#include <type_traits>

// [SECTION] Segment kinds

namespace
{

constexpr double kPi = 3.14159265358979323846;

[[noreturn]] void ThrowInvalidPointType()
{
    throw ZeException(ZeString(), ZeString("Invalid control point type."));
}

// Each kind is a struct with Value(p, x); kinds with an exact derivative give Slope(p, x) and set
// kExactSlope. Every kind but the constant one keeps its parameters as the record of its segment
// kernels and hands buffers to them: given positions and evenly spaced ones (start + i·step, made here
// so that the x of sample i is exact) both go to the double evaluate kernel, and a float buffer takes
// the values rounded once, through a chunk on the stack. The float kernels would round the segment's
// start and coefficients to float, which at x = 48000 moves the start by up to 0.002. The value at one
// x is the same kernel on one position, so a buffer and a point agree.
struct ConstantKind
{
    static constexpr bool kExactSlope = true;
    static double Value(const double* p, double) noexcept { return p[0]; }
    static double Slope(const double*, double) noexcept { return 0; }
};

/// The record of a kernel kind, read from the segment's parameters.
template <class Record> Record ReadRecord(const double* p) noexcept
{
    static_assert(sizeof(Record) <= sizeof(ZeEnvelopeSegment::p) && std::is_trivially_copyable_v<Record>);
    Record record;
    std::memcpy(&record, p, sizeof record);
    return record;
}

/// A kind whose parameters are the record of its double evaluate kernel (which adds into its output
/// when Adds): the value at x is that kernel on one position.
template <class Record, auto& EvaluateDouble, bool Adds = false> struct KernelKind
{
    static constexpr bool kExactSlope = false;
    static constexpr bool kAdds = Adds;
    static double Value(const double* p, double x) noexcept
    {
        double value = 0;
        Evaluate(p, &value, &x, 1);
        return value;
    }
    /// The kernel over n positions: values into out (onto out when kAdds; then out is not in).
    static void Evaluate(const double* p, double* out, const double* in, int32_t n) noexcept
    {
        const Record record = ReadRecord<Record>(p);
        EvaluateDouble(&record, out, in, n);
    }
};

// p: x0, y0, then coefficients c1..c4 of the polynomial y0 + c1 d + c2 d² + c3 d³ + c4 d^4, d = x - x0.
struct PolynomialKind
{
    static constexpr bool kExactSlope = true;
    static double Value(const double* p, double x) noexcept
    {
        const double d = x - p[0];
        return p[1] + d * (p[2] + d * (p[3] + d * (p[4] + d * p[5])));
    }
    static double Slope(const double* p, double x) noexcept
    {
        const double d = x - p[0];
        return p[2] + d * (2 * p[3] + d * (3 * p[4] + d * 4 * p[5]));
    }
    // Given positions go through the quartic kernels, which evaluate in double as Value does (the
    // same Horner steps, some fused) and round once.
    static QuarticSegmentRecord Record(const double* p) noexcept { return {-p[0], p[5], p[4], p[3], p[2], p[1]}; }
    static constexpr auto& kEvaluateFloat = evaluateQuarticSegmentFloat;
    static constexpr auto& kEvaluateDouble = evaluateQuarticSegmentDouble;
};

// p: xM, then the left and right polynomials (6 values each).
struct DoubleQuarticKind
{
    static constexpr bool kExactSlope = true;
    static double Value(const double* p, double x) noexcept
    {
        return PolynomialKind::Value(x < p[0] ? p + 1 : p + 7, x);
    }
    static double Slope(const double* p, double x) noexcept
    {
        return PolynomialKind::Slope(x < p[0] ? p + 1 : p + 7, x);
    }
    static TwoPieceQuarticSegmentRecord Record(const double* p) noexcept
    {
        return {PolynomialKind::Record(p + 1), PolynomialKind::Record(p + 7), p[0]};
    }
    static constexpr auto& kEvaluateFloat = evaluateTwoPieceQuarticSegmentFloat;
    static constexpr auto& kEvaluateDouble = evaluateTwoPieceQuarticSegmentDouble;
};

// yA + dy (1 - (max(0, 1 - t^k))^(1/k)), t = (x - xA) / dx: shift -xA, scale 1 / dx.
using PowerKind = KernelKind<PowerSegmentRecord, evaluatePowerSegmentDouble>;
// The two power halves, split at xM.
using DoublePowerKind = KernelKind<TwoPiecePowerSegmentRecord, evaluateTwoPiecePowerSegmentDouble>;
// The quadratic Bézier through the control point, read as y over x: u from the root of x(u).
using BezierKind = KernelKind<RootQuadraticSegmentRecord, evaluateRootQuadraticSegmentDouble>;
// yA + trunc((x - xA) n / dx) dy / n.
using StairsKind = KernelKind<StepSegmentRecord, evaluateStepSegmentDouble>;
// The first level while trunc((x - xA) / h) is even, the second while it is odd.
using PulsesKind = KernelKind<AlternatingSegmentRecord, evaluateAlternatingSegmentDouble>;
using SawKind = KernelKind<SawSegmentRecord, evaluateSawSegmentDouble>;
using TrianglesKind = KernelKind<TriangleSegmentRecord, evaluateTriangleSegmentDouble>;
using SinesKind = KernelKind<SineSegmentRecord, evaluateSineSegmentDouble>;
// a exp(-((x - xc) w)²); its buffer operations add to the buffer.
using BellKind = KernelKind<GaussianSegmentRecord, evaluateGaussianSegmentAddDouble, true>;

/// Stores a kernel record as a segment's parameters.
template <class Record> void WriteRecord(double* p, const Record& record) noexcept
{
    static_assert(sizeof(Record) <= sizeof(ZeEnvelopeSegment::p) && std::is_trivially_copyable_v<Record>);
    std::memcpy(p, &record, sizeof record);
}

template <class Kind> struct Ops
{
    static constexpr bool kAdds = requires { Kind::kAdds; }
    &&Kind::kAdds;
    static constexpr bool kKernelKind = requires(const double* p, double* v) { Kind::Evaluate(p, v, v, 1); };
    static constexpr int32_t kChunk = 256;

    static double GetValue(const ZeEnvelopeSegment& s, double x) noexcept { return Kind::Value(s.p, x); }

    /// The kernel kinds over n positions that position(i) gives, written (or added) into out in
    /// chunks of double values.
    template <class T, class Position> static void EvaluateChunks(const double* p, T* out, int32_t n, Position position)
    {
        double chunk[kChunk];
        for (int32_t done = 0; done < n; done += kChunk)
        {
            const int32_t length = std::min(kChunk, n - done);
            if constexpr (kAdds)
            {
                // The bell adds: its kernel adds onto the values held, rounded once back.
                double at[kChunk];
                for (int32_t i = 0; i < length; ++i)
                {
                    at[i] = position(done + i);
                    chunk[i] = out[done + i];
                }
                Kind::Evaluate(p, chunk, at, length);
            }
            else
            {
                for (int32_t i = 0; i < length; ++i)
                    chunk[i] = position(done + i);
                Kind::Evaluate(p, chunk, chunk, length);
            }
            for (int32_t i = 0; i < length; ++i)
                out[done + i] = static_cast<T>(chunk[i]);
        }
    }

    template <class T> static void Render(const ZeEnvelopeSegment& s, T* out, double startX, double stepX, int32_t n)
    {
        if constexpr (requires { Kind::kEvaluateFloat; })
        {
            // The positions start + i·step as the loop below makes them, through the double kernel
            // (for floats a chunk at a time, on the stack).
            const auto record = Kind::Record(s.p);
            if constexpr (std::is_same_v<T, double>)
            {
                for (int32_t i = 0; i < n; ++i)
                    out[i] = startX + i * stepX;
                Kind::kEvaluateDouble(&record, out, out, n);
                return;
            }
            double chunk[kChunk];
            for (int32_t done = 0; done < n; done += kChunk)
            {
                const int32_t length = std::min(kChunk, n - done);
                for (int32_t i = 0; i < length; ++i)
                    chunk[i] = startX + (done + i) * stepX;
                Kind::kEvaluateDouble(&record, chunk, chunk, length);
                for (int32_t i = 0; i < length; ++i)
                    out[done + i] = static_cast<T>(chunk[i]);
            }
            return;
        }
        else if constexpr (kKernelKind)
        {
            if constexpr (std::is_same_v<T, double> && !kAdds)
            {
                for (int32_t i = 0; i < n; ++i)
                    out[i] = startX + i * stepX;
                Kind::Evaluate(s.p, out, out, n);
                return;
            }
            EvaluateChunks(s.p, out, n, [&](int32_t i) { return startX + i * stepX; });
        }
        else
        {
            std::fill(out, out + std::max(n, 0), static_cast<T>(Kind::Value(s.p, startX)));
        }
    }
    static void RenderFloat(const ZeEnvelopeSegment& s, float* out, double startX, double stepX, int32_t n) noexcept
    {
        Render(s, out, startX, stepX, n);
    }
    static void RenderDouble(const ZeEnvelopeSegment& s, double* out, double startX, double stepX, int32_t n) noexcept
    {
        Render(s, out, startX, stepX, n);
    }
    template <class T> static void Process(const ZeEnvelopeSegment& s, T* out, const T* positions, int32_t n)
    {
        // A kind with segment kernels of its own hands them the record made from its parameters.
        if constexpr (requires { Kind::kEvaluateFloat; })
        {
            const auto record = Kind::Record(s.p);
            if constexpr (std::is_same_v<T, float>)
                Kind::kEvaluateFloat(&record, out, positions, n);
            else
                Kind::kEvaluateDouble(&record, out, positions, n);
            return;
        }
        else if constexpr (kKernelKind)
        {
            if constexpr (std::is_same_v<T, double>)
            {
                // The bell adds onto out, which is never the positions buffer then.
                Kind::Evaluate(s.p, out, positions, n);
                return;
            }
            EvaluateChunks(s.p, out, n, [positions](int32_t i) { return static_cast<double>(positions[i]); });
        }
        else
        {
            std::fill(out, out + std::max(n, 0), static_cast<T>(Kind::Value(s.p, 0)));
        }
    }
    static void ProcessFloat(const ZeEnvelopeSegment& s, float* out, const float* positions, int32_t n) noexcept
    {
        Process(s, out, positions, n);
    }
    static void ProcessDouble(const ZeEnvelopeSegment& s, double* out, const double* positions, int32_t n) noexcept
    {
        Process(s, out, positions, n);
    }
    static double GetSlopeLeft(const ZeEnvelopeSegment& s, double x) noexcept
    {
        if constexpr (Kind::kExactSlope)
            return Kind::Slope(s.p, x);
        else
            return (Kind::Value(s.p, x) - Kind::Value(s.p, x - 1e-10)) * 1e10;
    }
    static double GetSlopeRight(const ZeEnvelopeSegment& s, double x) noexcept
    {
        if constexpr (Kind::kExactSlope)
            return Kind::Slope(s.p, x);
        else
            return (Kind::Value(s.p, x + 1e-10) - Kind::Value(s.p, x)) * 1e10;
    }

    static constexpr ZeEnvelopeSegment::Operations kTable = {
        &GetValue, &RenderFloat, &RenderDouble, &ProcessFloat, &ProcessDouble, &GetSlopeLeft, &GetSlopeRight};
};

// [SECTION] Building segments from points

ZeEnvelopeSegment MakeSegment(const ZeEnvelopeSegment::Operations& operations, double end) noexcept
{
    ZeEnvelopeSegment s;
    std::memset(static_cast<void*>(&s), 0, sizeof s);
    s.operations = &operations;
    s.end = end;
    return s;
}

ZeEnvelopeSegment Constant(double value, double end) noexcept
{
    ZeEnvelopeSegment s = MakeSegment(Ops<ConstantKind>::kTable, end);
    s.p[0] = value;
    return s;
}

// Polynomial parameters at p: x0, y0, c1..c4.
void SetPolynomial(double* p, double x0, double y0, double c1, double c2, double c3, double c4) noexcept
{
    p[0] = x0;
    p[1] = y0;
    p[2] = c1;
    p[3] = c2;
    p[4] = c3;
    p[5] = c4;
}

ZeEnvelopeSegment Linear(double xA, double yA, double xB, double yB) noexcept
{
    ZeEnvelopeSegment s = MakeSegment(Ops<PolynomialKind>::kTable, xB);
    SetPolynomial(s.p, xA, yA, (yB - yA) / (xB - xA), 0, 0, 0);
    return s;
}

// The quartic of type 1 from (xA, yA) to (xB, yB) with curvature c, into six parameters.
void SetQuartic(double* p, double xA, double yA, double xB, double yB, double c) noexcept
{
    const double dy = yB - yA;
    const double w = std::max(xB - xA, 1e-5);
    double q1, q2, q3, q4;
    if (c > 0)
    {
        q1 = 1 - c;
        q2 = q3 = 0;
        q4 = c;
    }
    else
    {
        q1 = 1 - 3 * c;
        q2 = 6 * c;
        q3 = -4 * c;
        q4 = c;
    }
    SetPolynomial(p, xA, yA, dy * q1 / w, dy * q2 / (w * w), dy * q3 / (w * w * w), dy * q4 / (w * w * w * w));
}

ZeEnvelopeSegment Cubic(double x0, double y0, double s0, double x1, double y1, double s1) noexcept
{
    ZeEnvelopeSegment s = MakeSegment(Ops<PolynomialKind>::kTable, x1);
    const double w = x1 - x0;
    const double D = y1 - y0;
    const double a = (3 * D - (2 * s0 + s1) * w) / (w * w);
    const double b = (D - a * w * w - s0 * w) / (w * w * w);
    SetPolynomial(s.p, x0, y0, s0, a, b, 0);
    return s;
}

// The quadratic Bézier from A through C to B: u from the root of x(u) = x, the value a u² + b u + c.
// With x linear in u (xA - 2 xC + xB within 1e-10 of 0) the curve is a polynomial in x - xA.
ZeEnvelopeSegment Bezier(double xA, double yA, double xC, double yC, double xB, double yB) noexcept
{
    const double f = xA - 2 * xC + xB;
    const double a = yA - 2 * yC + yB, b = 2 * (yC - yA);
    if (std::abs(f) < 1e-10)
    {
        ZeEnvelopeSegment s = MakeSegment(Ops<PolynomialKind>::kTable, xB);
        const double dx = xB - xA;
        SetPolynomial(s.p, xA, yA, b / dx, a / (dx * dx), 0, 0);
        return s;
    }
    ZeEnvelopeSegment s = MakeSegment(Ops<BezierKind>::kTable, xB);
    RootQuadraticSegmentRecord record{};
    record.a = a;
    record.b = b;
    record.c = yA;
    record.k = 1 / f;
    record.m = (xA - xC) / f;
    record.g = f;
    record.h = xC * xC - xA * xB;
    WriteRecord(s.p, record);
    return s;
}

// The power curve from P to Q with exponent k: yP + (yQ - yP) (1 - (max(0, 1 - t^k))^(1/k)).
PowerSegmentRecord PowerRecord(double xP, double yP, double xQ, double yQ, double k) noexcept
{
    return {-xP, 1 / (xQ - xP), yP, yQ - yP, k, 1 / k};
}

// A power half from P to Q with curvature e.
PowerSegmentRecord PowerHalf(double xP, double yP, double xQ, double yQ, double e) noexcept
{
    return PowerRecord(xP, yP, xQ, yQ, std::log(2.0) / std::max(1e-10, -std::log(std::max(1e-10, (e + 1) / 2))));
}

// The segment from A to B by A's type; g-th segment of the chain.
ZeEnvelopeSegment CurveSegment(const ZeEnvelopePoint& A, const ZeEnvelopePoint& B)
{
    const double xA = A.x, yA = A.y, xB = B.x, yB = B.y, dx = xB - xA, dy = yB - yA, c = A.curvature;
    const int32_t type = A.type;
    if (std::abs(dx) <= 1e-8)
        return Constant(yA, xB);
    if (type >= 8 && type <= 12)
    {
        const double n = ZeEnvelopePoint::GetRepeatCount(c, A.Has(ZeEnvelopePoint::integralCurvature));
        const bool falling = c < -1e-10;
        const double s0 = falling ? yB : yA;
        const double d = falling ? yA - yB : dy;
        ZeEnvelopeSegment s;
        switch (type)
        {
        case 8:
            if (n <= 1)
                return Constant(yA, xB);
            s = MakeSegment(Ops<StairsKind>::kTable, xB);
            WriteRecord(s.p, StepSegmentRecord{xB, xA, yA, dx, n / dx, dy / n});
            return s;
        case 9:
            s = MakeSegment(Ops<PulsesKind>::kTable, xB);
            // Half a period h = dx / (2n): the rate is 1 / h.
            WriteRecord(s.p,
                        AlternatingSegmentRecord{xB, xA, c > 1e-10 ? yB : yA, c > 1e-10 ? yA : yB, dx, 2 * n / dx});
            return s;
        case 10:
            s = MakeSegment(Ops<SawKind>::kTable, xB);
            WriteRecord(s.p, SawSegmentRecord{xB, xA, s0, d, n / dx});
            return s;
        case 11:
            s = MakeSegment(Ops<TrianglesKind>::kTable, xB);
            WriteRecord(s.p, TriangleSegmentRecord{xB, xA, s0, d, dx, (n - 0.5) / dx});
            return s;
        default:
            s = MakeSegment(Ops<SinesKind>::kTable, xB);
            WriteRecord(s.p, SineSegmentRecord{xB, xA, s0 + d / 2, d / 2, dx, (2 * kPi * n - kPi) / dx});
            return s;
        }
    }
    if (type >= 0 && type <= 5)
    {
        if (std::abs(dy) < 1e-10)
            return Constant(yA, xB);
        const int32_t properties = ZeEnvelopePoint::GetTypeProperties(type);
        const bool curved = ((properties & 1) != 0 && std::abs(A.curvatureX) >= 1e-10) ||
                            ((properties & 2) != 0 && std::abs(c) >= 1e-10);
        if (!curved)
            return Linear(xA, yA, xB, yB);
        ZeEnvelopeSegment s;
        switch (type)
        {
        case 0:
            s = MakeSegment(Ops<PolynomialKind>::kTable, xB);
            SetPolynomial(s.p, xA, yA, dy * (1 - c) / dx, dy * c / (dx * dx), 0, 0);
            return s;
        case 1:
            s = MakeSegment(Ops<PolynomialKind>::kTable, xB);
            SetQuartic(s.p, xA, yA, xB, yB, c);
            return s;
        case 2:
            s = MakeSegment(Ops<PowerKind>::kTable, xB);
            WriteRecord(s.p, PowerRecord(xA, yA, xB, yB, std::exp(3 * c)));
            return s;
        case 3: return Bezier(xA, yA, xA + dx * (1 + A.curvatureX) / 2, yA + dy * (1 + c) / 2, xB, yB);
        case 4:
        {
            const double xM = (xA + xB) / 2, yM = (yA + yB) / 2;
            s = MakeSegment(Ops<DoubleQuarticKind>::kTable, xB);
            s.p[0] = xM;
            SetQuartic(s.p + 1, xA, yA, xM, yM, c);
            SetQuartic(s.p + 7, xM, yM, xB, yB, -c);
            return s;
        }
        default:
        {
            const double xM = (xA + xB) / 2, yM = (yA + yB) / 2;
            s = MakeSegment(Ops<DoublePowerKind>::kTable, xB);
            WriteRecord(s.p,
                        TwoPiecePowerSegmentRecord{PowerHalf(xA, yA, xM, yM, c), PowerHalf(xM, yM, xB, yB, -c), xM});
            return s;
        }
        }
    }
    ThrowInvalidPointType();
}

// [SECTION] Helpers of building and evaluation

bool IsPlaceholder(const ZeEnvelopeSegment& s) noexcept
{
    return s.end == -ZeEnvelopeFunction::kFarEnd;
}

// Slope of a chord, for the second smooth type.
double ChordSlope(double x0, double y0, double x1, double y1) noexcept
{
    return (y1 - y0) / (x1 - x0);
}

/// The smallest float at or above v (+infinity above the largest float, NaN for NaN). A float x
/// lies at or above v exactly when it lies at or above this bound, and below v exactly when it lies
/// below it, so a run of float positions can be told in float.
float FloatCeiling(double v) noexcept
{
    constexpr double kLargest = std::numeric_limits<float>::max();
    if (v > kLargest)
        return std::numeric_limits<float>::infinity();
    if (v < -kLargest)
        return v == -HUGE_VAL ? -std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::max();
    float f = static_cast<float>(v);
    if (static_cast<double>(f) < v)
        f = std::nextafter(f, std::numeric_limits<float>::infinity());
    return f;
}

/// How many of the n positions from x[0] on form its run: x[0] always, then every one while
/// low <= x < high. Four at a time: the segment evaluates a run faster than a look at one position
/// after another would find it.
int32_t RunInside(const float* x, int32_t n, float low, float high) noexcept
{
    int32_t k = 1;
    const __m128 lo = _mm_set1_ps(low);
    const __m128 hi = _mm_set1_ps(high);
    for (; k + 4 <= n; k += 4)
    {
        const __m128 v = _mm_loadu_ps(x + k);
        const auto inside =
            static_cast<unsigned>(_mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(v, lo), _mm_cmplt_ps(v, hi))));
        if (inside != 0xF)
            return k + std::countr_one(inside);
    }
    while (k < n && x[k] >= low && x[k] < high)
        ++k;
    return k;
}

} // namespace

// ---- [SECTION] Copying and clearing ---------------------------------------------------------------

ZeEnvelopeFunction& ZeEnvelopeFunction::operator=(const ZeEnvelopeFunction& other)
{
    if (this == &other)
        return *this;
    kind = other.kind;
    lineOffset = other.lineOffset;
    lineSlope = other.lineSlope;
    cursor = other.cursor;
    minX = other.minX;
    maxX = other.maxX;
    segments.ClearItems();
    for (int32_t i = 0; i < other.segments.Count(); ++i)
        segments.Add(other.segments[i]);
    builtCounter = -1;
    builtFrom = nullptr;
    return *this;
}

void ZeEnvelopeFunction::Clear() noexcept
{
    builtFrom = nullptr;
    points.Clear();
    pendingSmooth.Clear();
    segments.Clear();
}

// ---- [SECTION] Building ---------------------------------------------------------------------------

bool ZeEnvelopeFunction::Build(const ZeEnvelope& envelope, bool useStoredPoints, bool force)
{
    std::optional<ZeLockGuard> guard;
    if (envelope.lock != nullptr)
        guard.emplace(*envelope.lock, true, 0);
    minX = envelope.minX;
    maxX = envelope.maxX;
    if (kind != ZeEnvelope::Bells)
    {
        cursor = 0;
        lineOffset = minX;
    }
    if (!force && envelope.changeCounter != 0 && envelope.changeCounter == builtCounter && &envelope == builtFrom)
        return false;
    builtCounter = envelope.changeCounter;
    builtFrom = &envelope;
    kind = envelope.kind;
    segments.ClearItems();
    pendingSmooth.ClearItems();

    const int32_t count = envelope.GetPointCount();
    if (count < 2)
    {
        const double value = count == 0 ? (envelope.minY + envelope.maxY) / 2 : envelope.GetPoint(0).y;
        segments.Add(Constant(value, kFarEnd));
        kind = ZeEnvelope::Normal;
        cursor = 0;
        lineOffset = minX;
        lineSlope = value == 0 ? minX : kFarEnd;
        return true;
    }

    points.ClearItems();
    for (int32_t i = 0; i < count; ++i)
        points.Add(envelope.GetPoint(i));
    if (!useStoredPoints && (envelope.options & ZeEnvelope::publishedPoints) != 0)
    {
        const int32_t published = std::min(count, ZeEnvelope::kPointCacheSize);
        bool ascending = true;
        for (int32_t i = 0; i < published; ++i)
        {
            const ZeEnvelopePoint& cached = envelope.pointCache[i];
            ZeEnvelopePoint& p = points[i];
            p.x = cached.x;
            p.y = cached.y;
            p.curvature = cached.curvature;
            p.smoothX1 = cached.smoothX1;
            p.smoothX2 = cached.smoothX2;
            if (i > 0 && p.x < points[i - 1].x)
                ascending = false;
        }
        if (published < count && points[published - 1].x > points[published].x)
            ascending = false;
        if (!ascending)
            points.Sort([](const ZeEnvelopePoint& a, const ZeEnvelopePoint& b) { return a.x > b.x ? 1 : 0; });
    }

    if (kind == ZeEnvelope::Bells)
    {
        const ZeEnvelopePoint& first = points[0];
        const ZeEnvelopePoint& last = points[count - 1];
        lineSlope = (last.y - first.y) / std::max(1e-10, last.x - first.x);
        lineOffset = first.y - lineSlope * first.x;
        for (int32_t k = 1; k + 1 < count; ++k)
        {
            ZeEnvelopeSegment s = MakeSegment(Ops<BellKind>::kTable, kFarEnd);
            const double w = std::exp(5.545177444479562 * (1 - points[k].smoothX1)) / std::max(1e-10, maxX - minX);
            WriteRecord(s.p, GaussianSegmentRecord{kFarEnd, -points[k].x, w, points[k].y - first.y});
            segments.Add(s);
        }
        return true;
    }

    BuildSegments(envelope);
    CompletePending();
    SmoothCorners();
    return true;
}

void ZeEnvelopeFunction::BuildSegments(const ZeEnvelope&)
{
    const int32_t count = points.Count();
    segments.Add(Constant(points[0].y, points[0].x));
    for (int32_t g = 1; g < count; ++g)
    {
        const ZeEnvelopePoint& A = points[g - 1];
        const ZeEnvelopePoint& B = points[g];
        if ((A.type == 6 || A.type == 7) && std::abs(B.x - A.x) > 1e-8)
        {
            const ZeEnvelopePoint& before = points[std::max(g - 2, 0)];
            const ZeEnvelopePoint& after = points[std::min(g + 1, count - 1)];
            pendingSmooth.Add(
                PendingSmooth{segments.Count(), A.type, before.x, before.y, A.x, A.y, B.x, B.y, after.x, after.y});
            segments.Add(Constant(A.y, -kFarEnd));
            continue;
        }
        segments.Add(CurveSegment(A, B));
    }
    segments.Add(Constant(points[count - 1].y, kFarEnd));
}

void ZeEnvelopeFunction::CompletePending()
{
    for (int32_t i = 0; i < pendingSmooth.Count(); ++i)
    {
        const PendingSmooth& p = pendingSmooth[i];
        double s0 = 0, s1 = 0;
        if (p.type == 6)
        {
            s0 = segments[p.segment - 1].GetSlopeLeft(p.xA);
            const ZeEnvelopeSegment& next = segments[p.segment + 1];
            s1 = IsPlaceholder(next) ? 0 : next.GetSlopeRight(p.xB);
        }
        else if (p.type == 7)
        {
            const bool flatStart =
                p.xA - p.xBefore < 1e-6 || p.xB - p.xA < 1e-6 || std::min(p.yBefore, p.yB) >= p.yA - 1e-10;
            if (!flatStart)
                s0 = (ChordSlope(p.xBefore, p.yBefore, p.xA, p.yA) + ChordSlope(p.xA, p.yA, p.xB, p.yB)) / 2;
            const bool flatEnd =
                p.xB - p.xA < 1e-6 || p.xAfter - p.xB < 1e-6 || std::min(p.yA, p.yAfter) >= p.yB - 1e-10;
            if (!flatEnd)
                s1 = (ChordSlope(p.xA, p.yA, p.xB, p.yB) + ChordSlope(p.xB, p.yB, p.xAfter, p.yAfter)) / 2;
        }
        else
        {
            ThrowInvalidPointType();
        }
        segments[p.segment] = Cubic(p.xA, p.yA, s0, p.xB, p.yB, s1);
    }
}

void ZeEnvelopeFunction::SmoothCorners()
{
    const int32_t count = points.Count();
    lineSlope = kFarEnd;
    bool tracking = true;
    for (int32_t j = count - 1; j >= 0; --j)
    {
        const ZeEnvelopePoint& point = points[j];
        const double x = point.x;
        const bool hasPrevious = j > 0;
        const bool hasNext = j + 1 < count;
        if ((hasPrevious && std::abs(points[j - 1].x - x) <= 1e-8) ||
            (hasNext && std::abs(points[j + 1].x - x) <= 1e-8))
            continue;
        if (tracking)
        {
            if (std::abs(point.y) >= 1e-10)
                tracking = false;
            else
                lineSlope = x;
        }
        if (std::abs(point.smoothX1) < 1e-5 && std::abs(point.smoothX2) < 1e-5)
            continue;

        double L, R, leftFraction, rightFraction;
        if (smoothingWidthMode == 2)
        {
            const double r = 0.2 * (referenceRange[1] - referenceRange[0]);
            L = x - r;
            R = x + r;
            leftFraction = rightFraction = point.smoothX1;
        }
        else
        {
            leftFraction = point.smoothX1;
            rightFraction = point.Has(ZeEnvelopePoint::lockSides) ? point.smoothX1 : point.smoothX2;
            if (point.Has(ZeEnvelopePoint::proportional))
            {
                double r = kFarEnd;
                if (hasPrevious)
                    r = std::min(r, (x - points[j - 1].x) / 2);
                if (hasNext)
                    r = std::min(r, (points[j + 1].x - x) / 2);
                L = x - r;
                R = x + r;
            }
            else
            {
                L = hasPrevious ? (points[j - 1].x + x) / 2 : 0;
                R = hasNext ? (points[j + 1].x + x) / 2 : 0;
                if (!hasPrevious)
                    L = x - (R - x);
                if (!hasNext)
                    R = x + (x - L);
            }
        }
        const double v = x + leftFraction * (L - x);
        const double u = x + rightFraction * (R - x);
        ZeEnvelopeSegment& before = segments[j];
        const double w = before.GetValue(v);
        const double z = segments[j + 1].GetValue(u);
        if (std::abs(w - z) < 1e-10 && std::abs(w - point.y) < 1e-10)
            continue;
        const double G = before.GetSlopeLeft(v);
        const double H = segments[j + 1].GetSlopeRight(u);
        ZeEnvelopeSegment bridge;
        bool bezier = false;
        if (point.smoothingType == 0 && std::abs(G - H) >= 1e-10)
        {
            const double a = (w - z + H * (u - v)) / (H - G);
            if (a >= 1e-10 && a <= (u - v) - 1e-10)
            {
                bridge = Bezier(v, w, v + a, w + a * G, u, z);
                bezier = true;
            }
        }
        if (!bezier)
            bridge = Cubic(v, w, G, u, z, H);
        before.end = v;
        segments.Insert(j + 1, bridge);
        if (std::abs(z) >= 1e-10)
            tracking = false;
        if (tracking)
            lineSlope = u;
    }
}

// ---- [SECTION] Evaluation -------------------------------------------------------------------------

double ZeEnvelopeFunction::GetValue(double x) noexcept
{
    // The summed kind has no cursor to move.
    if (kind == ZeEnvelope::Bells)
        return GetValueFrom(x, cursor);
    const int32_t n = segments.Count();
    int32_t at = cursor >= 0 && cursor < n ? cursor : 0;
    while (x >= segments[at].end && at + 1 < n)
        ++at;
    lineOffset = x;
    cursor = at;
    return segments[at].GetValue(x);
}

void ZeEnvelopeFunction::SeekBack(double x) noexcept
{
    const int32_t n = segments.Count();
    if (kind == ZeEnvelope::Bells || n == 0 || !(x < lineOffset))
        return;
    int32_t at = cursor >= 0 && cursor < n ? cursor : 0;
    while (at > 0 && x < segments[at - 1].end)
        --at;
    cursor = at;
}

double ZeEnvelopeFunction::GetValueFrom(double x, int32_t& cursor) const noexcept
{
    const int32_t n = segments.Count();
    if (kind == ZeEnvelope::Bells)
    {
        double value = lineSlope * x + lineOffset;
        for (int32_t i = 0; i < n; ++i)
            value += segments[i].GetValue(x);
        return value;
    }
    if (n == 0)
        return 0.0;
    int32_t at = cursor >= 0 && cursor < n ? cursor : 0;
    while (at > 0 && x < segments[at - 1].end)
        --at;
    while (x >= segments[at].end && at + 1 < n)
        ++at;
    cursor = at;
    return segments[at].GetValue(x);
}

double ZeEnvelopeFunction::GetLogRatio(double x) noexcept
{
    if (!(x > 1e-10) || segments.Count() == 0)
        return 1.0;
    const double a = std::log(x);
    SeekBack(a);
    return std::exp(GetValue(a)) / x;
}

double ZeEnvelopeFunction::FindInverse(double y, double lo, double hi, ZeEnvelopeFunction& function, double dy,
                                       double dx) noexcept
{
    // The bisection moves back and forth, so every evaluation first lets the cursor walk back.
    const auto valueAt = [&function](double x)
    {
        function.SeekBack(x);
        return function.GetValue(x);
    };
    double atLo = valueAt(lo);
    valueAt(hi);
    while (std::fabs(atLo - y) > dy && lo < hi - dx)
    {
        const double middle = (lo + hi) * 0.5;
        const double atMiddle = valueAt(middle);
        // y on the same side of f(lo) and f(middle): the crossing lies above the middle.
        if ((y < atMiddle) != (y > atLo))
        {
            lo = middle;
            atLo = atMiddle;
        }
        else
            hi = middle;
    }
    return lo;
}

void ZeEnvelopeFunction::ProcessBuffer(float* out, const float* positions, int32_t n) const noexcept
{
    if (n <= 0)
        return;
    const int32_t count = segments.Count();
    if (kind == ZeEnvelope::Bells)
    {
        // The linear term in double, rounded once per sample; the bells add onto it.
        for (int32_t i = 0; i < n; ++i)
            out[i] = static_cast<float>(static_cast<double>(positions[i]) * lineSlope + lineOffset);
        for (int32_t k = 0; k < count; ++k)
            segments[k].ProcessFloat(out, positions, n);
        return;
    }
    int32_t at = 0;
    for (int32_t i = 0; i < n;)
    {
        const double x = positions[i];
        while (at > 0 && x < segments[at - 1].end)
            --at;
        while (x >= segments[at].end && at + 1 < count)
            ++at;
        const double low = at > 0 ? segments[at - 1].end : -ZeEnvelopeFunction::kFarEnd;
        const double high = at + 1 < count ? segments[at].end : HUGE_VAL;
        const int32_t run = RunInside(positions + i, n - i, FloatCeiling(low), FloatCeiling(high));
        segments[at].ProcessFloat(out + i, positions + i, run);
        i += run;
    }
}

// Render and RenderDouble differ only in the sample type: one loop serves both, so that the float
// and the double twins take the same segment runs.
template <class T> void ZeEnvelopeFunction::RenderRuns(T* out, double startX, double stepX, int32_t n) noexcept
{
    if (n <= 0)
        return;
    const auto renderSegment = [](const ZeEnvelopeSegment& segment, T* to, double x, double step, int32_t run)
    {
        if constexpr (std::is_same_v<T, float>)
            segment.RenderFloat(to, x, step, run);
        else
            segment.RenderDouble(to, x, step, run);
    };
    const int32_t count = segments.Count();
    if (kind == ZeEnvelope::Bells)
    {
        const double v = lineSlope * startX + lineOffset;
        const double step = lineSlope * stepX;
        if (std::abs(step) >= 1e-10)
        {
            // The ramp is accumulated in double and rounded once per sample.
            if constexpr (std::is_same_v<T, float>)
                fillRampFloat(out, n, v, step);
            else
                fillRampDouble(out, n, v, step);
        }
        else
        {
            std::fill(out, out + n, static_cast<T>(v));
        }
        for (int32_t k = 0; k < count; ++k)
            renderSegment(segments[k], out, startX, stepX, n);
        return;
    }
    int32_t at = 0;
    while (at + 1 < count && segments[at].end <= startX)
        ++at;
    double x = startX;
    int32_t done = 0;
    while (done < n)
    {
        const int32_t remaining = n - done;
        int32_t run = remaining;
        if (at + 1 < count)
        {
            const double length = std::ceil((segments[at].end - x) / stepX);
            const double clamped = length > 0 ? length : 0;
            if (clamped < remaining)
                run = static_cast<int32_t>(clamped);
        }
        renderSegment(segments[at], out + done, x, stepX, run);
        x += stepX * run;
        done += run;
        if (run < remaining)
            ++at;
    }
    lineOffset = x;
}

void ZeEnvelopeFunction::Render(float* out, double startX, double stepX, int32_t n) noexcept
{
    RenderRuns(out, startX, stepX, n);
}

void ZeEnvelopeFunction::RenderDouble(double* out, double startX, double stepX, int32_t n) noexcept
{
    RenderRuns(out, startX, stepX, n);
}
