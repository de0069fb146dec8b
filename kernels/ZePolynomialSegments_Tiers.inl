// Polynomial segment kernels, once per kernel tier.
#include "kernels/ZeKernelLanes.inl"
#include "kernels/ZeMapKernels.h"
#include "kernels/ZePolynomialSegments.h"

namespace ze::tier::ZE_TIER
{
namespace
{
/// out[i] = value(p) at p = start, start + step, ... by repeated addition.
template <class T, class Value>
ZE_LANE_INLINE void Render(T* out, double p, double step, int32_t count, Value value) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        out[i] = static_cast<T>(value(p));
        p = p + step;
    }
}

/// out[i] = value(in[i] as double), rounded to T.
template <class T, class Value> ZE_LANE_INLINE void Evaluate(T* out, const T* in, int32_t count, Value value) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = static_cast<T>(value(static_cast<double>(in[i])));
}

template <class T>
void RenderLinear(const LinearSegmentRecord* r, T* out, double start, double step, int32_t count) noexcept
{
    const double slope = r->slope;
    double v = Fma(slope, start, r->offset);
    for (int32_t i = 0; i < count; ++i)
    {
        out[i] = static_cast<T>(v);
        v = Fma(step, slope, v);
    }
}

template <class T> void EvaluateQuadratic(const QuadraticSegmentRecord* r, T* out, const T* in, int32_t count) noexcept
{
    const T a = static_cast<T>(r->a), b = static_cast<T>(r->b), c = static_cast<T>(r->c);
    for (int32_t i = 0; i < count; ++i)
    {
        const T q = in[i];
        out[i] = Fma(a, q * q, q * b) + c;
    }
}

ZE_LANE_INLINE double RootQuadraticUnfused(const RootQuadraticSegmentRecord& r, double p) noexcept
{
    const double u = Sqrt(FMax(r.g * p + r.h, 0.0)) * r.k + r.m;
    return ((u * u) * r.a + u * r.b) + r.c;
}

ZE_LANE_INLINE double RootQuadraticFused(const RootQuadraticSegmentRecord& r, double q) noexcept
{
    const double w = FMax(Fma(r.g, q, r.h), 0.0);
    const double u = Fma(r.k, Sqrt(w), r.m);
    return Fma(r.a, u * u, u * r.b) + r.c;
}

ZE_LANE_INLINE double CubicUnfused(const CubicSegmentRecord& r, double p) noexcept
{
    return ((r.a3 * p + r.a2) * p + r.a1) * p + r.a0;
}

template <class T> void EvaluateCubic(const CubicSegmentRecord* record, T* out, const T* in, int32_t count) noexcept
{
    const CubicSegmentRecord r = *record;
    constexpr int32_t kBlock = sizeof(T) == 4 ? 8 : 16;
    const int32_t blocked = count > 0 ? count - count % kBlock : 0;
    Evaluate(out, in, blocked, [&](double q) { return (Fma(r.a3, q, r.a2) * q + r.a1) * q + r.a0; });
    Evaluate(out + blocked, in + blocked, count - blocked,
             [&](double q) { return Fma(Fma(Fma(r.a3, q, r.a2), q, r.a1), q, r.a0); });
}

ZE_LANE_INLINE double QuarticUnfused(const QuarticSegmentRecord& r, double y) noexcept
{
    return (((r.a4 * y + r.a3) * y + r.a2) * y + r.a1) * y + r.a0;
}

template <class T> void EvaluateQuartic(const QuarticSegmentRecord* record, T* out, const T* in, int32_t count) noexcept
{
    const QuarticSegmentRecord r = *record;
    const int32_t blocked = count > 0 ? count - count % 8 : 0;
    Evaluate(out, in, blocked,
             [&](double q)
             {
                 const double y = q + r.shift;
                 return ((Fma(r.a4, y, r.a3) * y + r.a2) * y + r.a1) * y + r.a0;
             });
    Evaluate(out + blocked, in + blocked, count - blocked,
             [&](double q)
             {
                 const double y = q + r.shift;
                 return Fma(Fma(Fma(Fma(r.a4, y, r.a3), y, r.a2), y, r.a1), y, r.a0);
             });
}

template <class T>
void EvaluateTwoPieceQuartic(const TwoPieceQuarticSegmentRecord* record, T* out, const T* in, int32_t count) noexcept
{
    Evaluate(out, in, count,
             [record](double q)
             {
                 const QuarticSegmentRecord& r = record->breakAt <= q ? record->second : record->first;
                 const double y = q + r.shift;
                 const double w = y * y, r3 = y * r.a3, r1 = y * r.a1;
                 const double s = Fma(w, r.a4, r3) + r.a2;
                 return Fma(w, s, r1) + r.a0;
             });
}
} // namespace

void renderLinearSegmentFloat(const LinearSegmentRecord* record, float* out, double start, double step,
                              int32_t count) noexcept
{
    RenderLinear(record, out, start, step, count);
}
void renderLinearSegmentDouble(const LinearSegmentRecord* record, double* out, double start, double step,
                               int32_t count) noexcept
{
    RenderLinear(record, out, start, step, count);
}
void evaluateLinearSegmentFloat(const LinearSegmentRecord* record, float* out, const float* in, int32_t count) noexcept
{
    scaleOffsetFloat(out, in, count, static_cast<float>(record->slope), static_cast<float>(record->offset));
}
void evaluateLinearSegmentDouble(const LinearSegmentRecord* record, double* out, const double* in,
                                 int32_t count) noexcept
{
    scaleOffsetDouble(out, in, count, record->slope, record->offset);
}

void renderQuadraticSegmentFloat(const QuadraticSegmentRecord* record, float* out, double start, double step,
                                 int32_t count) noexcept
{
    const float a = static_cast<float>(record->a), b = static_cast<float>(record->b), c = static_cast<float>(record->c);
    for (int32_t i = 0; i < count; ++i)
    {
        const float f = static_cast<float>(start);
        out[i] = ((f * f) * a + f * b) + c;
        start = start + step;
    }
}
void renderQuadraticSegmentDouble(const QuadraticSegmentRecord* record, double* out, double start, double step,
                                  int32_t count) noexcept
{
    const QuadraticSegmentRecord r = *record;
    Render(out, start, step, count, [&](double p) { return ((p * p) * r.a + r.b * p) + r.c; });
}
void evaluateQuadraticSegmentFloat(const QuadraticSegmentRecord* record, float* out, const float* in,
                                   int32_t count) noexcept
{
    EvaluateQuadratic(record, out, in, count);
}
void evaluateQuadraticSegmentDouble(const QuadraticSegmentRecord* record, double* out, const double* in,
                                    int32_t count) noexcept
{
    EvaluateQuadratic(record, out, in, count);
}

void renderRootQuadraticSegmentFloat(const RootQuadraticSegmentRecord* record, float* out, double start, double step,
                                     int32_t count) noexcept
{
    const RootQuadraticSegmentRecord r = *record;
    Render(out, start, step, count, [&](double p) { return RootQuadraticUnfused(r, p); });
}
void renderRootQuadraticSegmentDouble(const RootQuadraticSegmentRecord* record, double* out, double start, double step,
                                      int32_t count) noexcept
{
    const RootQuadraticSegmentRecord r = *record;
    Render(out, start, step, count, [&](double p) { return RootQuadraticUnfused(r, p); });
}
void evaluateRootQuadraticSegmentFloat(const RootQuadraticSegmentRecord* record, float* out, const float* in,
                                       int32_t count) noexcept
{
    const RootQuadraticSegmentRecord r = *record;
    Evaluate(out, in, count, [&](double q) { return RootQuadraticFused(r, q); });
}
void evaluateRootQuadraticSegmentDouble(const RootQuadraticSegmentRecord* record, double* out, const double* in,
                                        int32_t count) noexcept
{
    const RootQuadraticSegmentRecord r = *record;
    Evaluate(out, in, count, [&](double q) { return RootQuadraticFused(r, q); });
}

void renderCubicSegmentFloat(const CubicSegmentRecord* record, float* out, double start, double step,
                             int32_t count) noexcept
{
    const CubicSegmentRecord r = *record;
    Render(out, start, step, count, [&](double p) { return CubicUnfused(r, p); });
}
void renderCubicSegmentDouble(const CubicSegmentRecord* record, double* out, double start, double step,
                              int32_t count) noexcept
{
    const CubicSegmentRecord r = *record;
    Render(out, start, step, count, [&](double p) { return CubicUnfused(r, p); });
}
void evaluateCubicSegmentFloat(const CubicSegmentRecord* record, float* out, const float* in, int32_t count) noexcept
{
    EvaluateCubic(record, out, in, count);
}
void evaluateCubicSegmentDouble(const CubicSegmentRecord* record, double* out, const double* in, int32_t count) noexcept
{
    EvaluateCubic(record, out, in, count);
}

void renderQuarticSegmentFloat(const QuarticSegmentRecord* record, float* out, double start, double step,
                               int32_t count) noexcept
{
    const QuarticSegmentRecord r = *record;
    Render(out, start + r.shift, step, count, [&](double y) { return QuarticUnfused(r, y); });
}
void renderQuarticSegmentDouble(const QuarticSegmentRecord* record, double* out, double start, double step,
                                int32_t count) noexcept
{
    const QuarticSegmentRecord r = *record;
    Render(out, start + r.shift, step, count, [&](double y) { return QuarticUnfused(r, y); });
}
void evaluateQuarticSegmentFloat(const QuarticSegmentRecord* record, float* out, const float* in,
                                 int32_t count) noexcept
{
    EvaluateQuartic(record, out, in, count);
}
void evaluateQuarticSegmentDouble(const QuarticSegmentRecord* record, double* out, const double* in,
                                  int32_t count) noexcept
{
    EvaluateQuartic(record, out, in, count);
}
void evaluateTwoPieceQuarticSegmentFloat(const TwoPieceQuarticSegmentRecord* record, float* out, const float* in,
                                         int32_t count) noexcept
{
    EvaluateTwoPieceQuartic(record, out, in, count);
}
void evaluateTwoPieceQuarticSegmentDouble(const TwoPieceQuarticSegmentRecord* record, double* out, const double* in,
                                          int32_t count) noexcept
{
    EvaluateTwoPieceQuartic(record, out, in, count);
}
} // namespace ze::tier::ZE_TIER
