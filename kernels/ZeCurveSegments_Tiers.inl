// Power, periodic and Gaussian segment kernels, once per kernel tier.
#include "kernels/ZeCurveSegments.h"
#include "kernels/ZeKernelLanes.inl"
#include "kernels/ZeRampKernels.h"
#include "kernels/ZeShapeLoops.h"

namespace ze::tier::ZE_TIER
{
namespace
{
/// The positions start, start + step, ... into out; a step below 1e-10 in magnitude (NaN too) gives
/// start everywhere.
ZE_LANE_INLINE void FillPositions(float* out, double start, double step, int32_t count) noexcept
{
    if (Abs(step) >= 1e-10)
        fillRampFloat(out, count, start, step);
    else
        for (int32_t i = 0; i < count; ++i)
            out[i] = static_cast<float>(start);
}
ZE_LANE_INLINE void FillPositions(double* out, double start, double step, int32_t count) noexcept
{
    if (Abs(step) >= 1e-10)
        fillRampDouble(out, count, start, step);
    else
        for (int32_t i = 0; i < count; ++i)
            out[i] = start;
}

template <class T>
ZE_LANE_INLINE ShapeLoopParams<T> ShapeParams(double origin, double scale, double offset, double amplitude,
                                              double exponentA = 0, double exponentB = 0) noexcept
{
    return {static_cast<T>(origin),    static_cast<T>(scale),     static_cast<T>(offset),
            static_cast<T>(amplitude), static_cast<T>(exponentA), static_cast<T>(exponentB)};
}

ZE_LANE_INLINE void PowerLoop(const ShapeLoopParams<float>* p, float* out, const float* in, int32_t count) noexcept
{
    powerShapeLoop(p, out, in, count);
}
ZE_LANE_INLINE void PowerLoop(const ShapeLoopParams<double>* p, double* out, const double* in, int32_t count) noexcept
{
    powerShapeLoopDouble(p, out, in, count);
}
ZE_LANE_INLINE void StairLoop(const ShapeLoopParams<float>* p, float* out, const float* in, int32_t count) noexcept
{
    stairShapeLoop(p, out, in, count);
}
ZE_LANE_INLINE void StairLoop(const ShapeLoopParams<double>* p, double* out, const double* in, int32_t count) noexcept
{
    stairShapeLoopDouble(p, out, in, count);
}
ZE_LANE_INLINE void SineLoop(const ShapeLoopParams<float>* p, float* out, const float* in, int32_t count) noexcept
{
    sineShapeLoop(p, out, in, count);
}
ZE_LANE_INLINE void SineLoop(const ShapeLoopParams<double>* p, double* out, const double* in, int32_t count) noexcept
{
    sineShapeLoopDouble(p, out, in, count);
}

template <class T> ZE_LANE_INLINE ShapeLoopParams<T> PowerParams(const PowerSegmentRecord& r) noexcept
{
    return ShapeParams<T>(r.shift, r.scale, r.offset, r.amp, r.innerExp, r.outerExp);
}
template <class T> ZE_LANE_INLINE ShapeLoopParams<T> StepParams(const StepSegmentRecord& r) noexcept
{
    return ShapeParams<T>(r.origin, r.rate, r.offset, r.height);
}
template <class T> ZE_LANE_INLINE ShapeLoopParams<T> SineParams(const SineSegmentRecord& r) noexcept
{
    return ShapeParams<T>(r.origin, r.rate, r.offset, r.amp);
}

template <class T>
void RenderPower(const PowerSegmentRecord* r, T* out, double start, double step, int32_t count) noexcept
{
    const ShapeLoopParams<T> p = PowerParams<T>(*r);
    FillPositions(out, start, step, count);
    PowerLoop(&p, out, out, count);
}

template <class T>
void EvaluateTwoPiecePower(const TwoPiecePowerSegmentRecord* record, T* out, const T* in, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        const double x = in[i];
        const PowerSegmentRecord& r = record->breakAt <= x ? record->second : record->first;
        const double v = __builtin_pow((x + r.shift) * r.scale, r.innerExp);
        const double w = __builtin_pow(FMax(1.0 - v, 0.0), r.outerExp);
        out[i] = static_cast<T>(Fma(-w, r.amp, r.amp) + r.offset);
    }
}

template <class T>
void RenderStep(const StepSegmentRecord* r, T* out, double start, double step, int32_t count) noexcept
{
    const ShapeLoopParams<T> p = StepParams<T>(*r);
    FillPositions(out, start, step, count);
    StairLoop(&p, out, out, count);
}

template <class T>
void RenderSine(const SineSegmentRecord* r, T* out, double start, double step, int32_t count) noexcept
{
    const ShapeLoopParams<T> p = SineParams<T>(*r);
    FillPositions(out, start, step, count);
    SineLoop(&p, out, out, count);
}

/// The settings of a periodic segment in the kernel's arithmetic type T.
template <class T> struct Periodic
{
    T origin, rate, first, second; // offset and amp, or valueA and valueB

    /// t = (x - origin)·rate.
    ZE_LANE_INLINE T Phase(T x) const noexcept { return (x - origin) * rate; }
    ZE_LANE_INLINE T Alternate(T x) const noexcept { return (TruncInt32(Phase(x)) & 1) != 0 ? second : first; }
};

/// x as the kernel's arithmetic type: a render position rounded to float for the Float kernels.
template <class T> ZE_LANE_INLINE T At(double x) noexcept
{
    return static_cast<T>(x);
}

template <class T, class Value>
ZE_LANE_INLINE void RenderEach(T* out, double x, double step, int32_t count, Value value) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        out[i] = value(At<T>(x));
        x = x + step;
    }
}

template <class T, class Value>
ZE_LANE_INLINE void EvaluateEach(T* out, const T* in, int32_t count, Value value) noexcept
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = value(in[i]);
}

template <class T> ZE_LANE_INLINE Periodic<T> Alternating(const AlternatingSegmentRecord& r) noexcept
{
    return {static_cast<T>(r.origin), static_cast<T>(r.rate), static_cast<T>(r.valueA), static_cast<T>(r.valueB)};
}
template <class T, class R> ZE_LANE_INLINE Periodic<T> Wave(const R& r) noexcept
{
    return {static_cast<T>(r.origin), static_cast<T>(r.rate), static_cast<T>(r.offset), static_cast<T>(r.amp)};
}

template <class T> ZE_LANE_INLINE T SawRendered(const Periodic<T>& s, T x) noexcept
{
    const T t = s.Phase(x);
    return (t - Floor(t)) * s.second + s.first;
}
template <class T> ZE_LANE_INLINE T SawEvaluated(const Periodic<T>& s, T x) noexcept
{
    const T t = s.Phase(x);
    return Fma(s.second, t - Floor(t), s.first);
}
template <class T> ZE_LANE_INLINE T TriangleRendered(const Periodic<T>& s, T x) noexcept
{
    const T t = s.Phase(x);
    return (T(1) - Abs((t - Floor(t)) * T(2) - T(1))) * s.second + s.first;
}
template <class T> ZE_LANE_INLINE T TriangleEvaluated(const Periodic<T>& s, T x) noexcept
{
    const T t = s.Phase(x);
    return Fma(-Abs(T(2) * (t - Floor(t)) - T(1)), s.second, s.second) + s.first;
}

/// exp(-g²) at g = (shift + x)·widthFactor, in double.
ZE_LANE_INLINE double Bump(const GaussianSegmentRecord& r, double x) noexcept
{
    const double g = (r.shift + x) * r.widthFactor;
    return __builtin_exp(-(g * g));
}
} // namespace

void renderPowerSegmentFloat(const PowerSegmentRecord* record, float* out, double start, double step,
                             int32_t count) noexcept
{
    RenderPower(record, out, start, step, count);
}
void renderPowerSegmentDouble(const PowerSegmentRecord* record, double* out, double start, double step,
                              int32_t count) noexcept
{
    RenderPower(record, out, start, step, count);
}
void evaluatePowerSegmentFloat(const PowerSegmentRecord* record, float* out, const float* in, int32_t count) noexcept
{
    const ShapeLoopParams<float> p = PowerParams<float>(*record);
    powerShapeLoop(&p, out, in, count);
}
void evaluatePowerSegmentDouble(const PowerSegmentRecord* record, double* out, const double* in, int32_t count) noexcept
{
    const ShapeLoopParams<double> p = PowerParams<double>(*record);
    powerShapeLoopDouble(&p, out, in, count);
}
void evaluateTwoPiecePowerSegmentFloat(const TwoPiecePowerSegmentRecord* record, float* out, const float* in,
                                       int32_t count) noexcept
{
    EvaluateTwoPiecePower(record, out, in, count);
}
void evaluateTwoPiecePowerSegmentDouble(const TwoPiecePowerSegmentRecord* record, double* out, const double* in,
                                        int32_t count) noexcept
{
    EvaluateTwoPiecePower(record, out, in, count);
}

void renderStepSegmentFloat(const StepSegmentRecord* record, float* out, double start, double step,
                            int32_t count) noexcept
{
    RenderStep(record, out, start, step, count);
}
void renderStepSegmentDouble(const StepSegmentRecord* record, double* out, double start, double step,
                             int32_t count) noexcept
{
    RenderStep(record, out, start, step, count);
}
void evaluateStepSegmentFloat(const StepSegmentRecord* record, float* out, const float* in, int32_t count) noexcept
{
    const ShapeLoopParams<float> p = StepParams<float>(*record);
    stairShapeLoop(&p, out, in, count);
}
void evaluateStepSegmentDouble(const StepSegmentRecord* record, double* out, const double* in, int32_t count) noexcept
{
    const ShapeLoopParams<double> p = StepParams<double>(*record);
    stairShapeLoopDouble(&p, out, in, count);
}

void renderAlternatingSegmentFloat(const AlternatingSegmentRecord* record, float* out, double start, double step,
                                   int32_t count) noexcept
{
    const Periodic<float> s = Alternating<float>(*record);
    RenderEach(out, start, step, count, [&](float x) { return s.Alternate(x); });
}
void renderAlternatingSegmentDouble(const AlternatingSegmentRecord* record, double* out, double start, double step,
                                    int32_t count) noexcept
{
    const Periodic<double> s = Alternating<double>(*record);
    RenderEach(out, start, step, count, [&](double x) { return s.Alternate(x); });
}
void evaluateAlternatingSegmentFloat(const AlternatingSegmentRecord* record, float* out, const float* in,
                                     int32_t count) noexcept
{
    const Periodic<float> s = Alternating<float>(*record);
    EvaluateEach(out, in, count, [&](float x) { return s.Alternate(x); });
}
void evaluateAlternatingSegmentDouble(const AlternatingSegmentRecord* record, double* out, const double* in,
                                      int32_t count) noexcept
{
    const Periodic<double> s = Alternating<double>(*record);
    EvaluateEach(out, in, count, [&](double x) { return s.Alternate(x); });
}

void renderSawSegmentFloat(const SawSegmentRecord* record, float* out, double start, double step,
                           int32_t count) noexcept
{
    const Periodic<float> s = Wave<float>(*record);
    RenderEach(out, start, step, count, [&](float x) { return SawRendered(s, x); });
}
void renderSawSegmentDouble(const SawSegmentRecord* record, double* out, double start, double step,
                            int32_t count) noexcept
{
    const Periodic<double> s = Wave<double>(*record);
    RenderEach(out, start, step, count, [&](double x) { return SawRendered(s, x); });
}
void evaluateSawSegmentFloat(const SawSegmentRecord* record, float* out, const float* in, int32_t count) noexcept
{
    const Periodic<float> s = Wave<float>(*record);
    EvaluateEach(out, in, count, [&](float x) { return SawEvaluated(s, x); });
}
void evaluateSawSegmentDouble(const SawSegmentRecord* record, double* out, const double* in, int32_t count) noexcept
{
    const Periodic<double> s = Wave<double>(*record);
    EvaluateEach(out, in, count, [&](double x) { return SawEvaluated(s, x); });
}

void renderTriangleSegmentFloat(const TriangleSegmentRecord* record, float* out, double start, double step,
                                int32_t count) noexcept
{
    const Periodic<float> s = Wave<float>(*record);
    RenderEach(out, start, step, count, [&](float x) { return TriangleRendered(s, x); });
}
void renderTriangleSegmentDouble(const TriangleSegmentRecord* record, double* out, double start, double step,
                                 int32_t count) noexcept
{
    const Periodic<double> s = Wave<double>(*record);
    RenderEach(out, start, step, count, [&](double x) { return TriangleRendered(s, x); });
}
void evaluateTriangleSegmentFloat(const TriangleSegmentRecord* record, float* out, const float* in,
                                  int32_t count) noexcept
{
    const Periodic<float> s = Wave<float>(*record);
    EvaluateEach(out, in, count, [&](float x) { return TriangleEvaluated(s, x); });
}
void evaluateTriangleSegmentDouble(const TriangleSegmentRecord* record, double* out, const double* in,
                                   int32_t count) noexcept
{
    const Periodic<double> s = Wave<double>(*record);
    EvaluateEach(out, in, count, [&](double x) { return TriangleEvaluated(s, x); });
}

void renderSineSegmentFloat(const SineSegmentRecord* record, float* out, double start, double step,
                            int32_t count) noexcept
{
    RenderSine(record, out, start, step, count);
}
void renderSineSegmentDouble(const SineSegmentRecord* record, double* out, double start, double step,
                             int32_t count) noexcept
{
    RenderSine(record, out, start, step, count);
}
void evaluateSineSegmentFloat(const SineSegmentRecord* record, float* out, const float* in, int32_t count) noexcept
{
    const ShapeLoopParams<float> p = SineParams<float>(*record);
    sineShapeLoop(&p, out, in, count);
}
void evaluateSineSegmentDouble(const SineSegmentRecord* record, double* out, const double* in, int32_t count) noexcept
{
    const ShapeLoopParams<double> p = SineParams<double>(*record);
    sineShapeLoopDouble(&p, out, in, count);
}

void renderGaussianSegmentAddFloat(const GaussianSegmentRecord* record, float* out, double start, double step,
                                   int32_t count) noexcept
{
    const GaussianSegmentRecord r = *record;
    for (int32_t i = 0; i < count; ++i)
    {
        out[i] = out[i] + static_cast<float>(Bump(r, start) * r.amp);
        start = start + step;
    }
}
void renderGaussianSegmentAddDouble(const GaussianSegmentRecord* record, double* out, double start, double step,
                                    int32_t count) noexcept
{
    const GaussianSegmentRecord r = *record;
    for (int32_t i = 0; i < count; ++i)
    {
        out[i] = out[i] + Bump(r, start) * r.amp;
        start = start + step;
    }
}
void evaluateGaussianSegmentAddFloat(const GaussianSegmentRecord* record, float* out, const float* in,
                                     int32_t count) noexcept
{
    const GaussianSegmentRecord r = *record;
    for (int32_t i = 0; i < count; ++i)
        out[i] = out[i] + static_cast<float>(Bump(r, in[i]) * r.amp);
}
void evaluateGaussianSegmentAddDouble(const GaussianSegmentRecord* record, double* out, const double* in,
                                      int32_t count) noexcept
{
    const GaussianSegmentRecord r = *record;
    for (int32_t i = 0; i < count; ++i)
        out[i] = Fma(r.amp, Bump(r, in[i]), out[i]);
}
} // namespace ze::tier::ZE_TIER
