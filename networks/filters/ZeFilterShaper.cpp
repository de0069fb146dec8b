// The curve shapers of the filter and shaper networks.
#include "networks/filters/ZeFilterShaper.h"

#include "dsp/envelopes/ZeEnvelope.h"
#include "dsp/envelopes/ZeEnvelopeFunction.h"
#include "kernels/ZeBlendKernels.h"
#include "kernels/ZeElementKernels.h"
#include "kernels/ZeMapKernels.h"
#include "kernels/ZeMixKernels.h"
#include "kernels/ZePowerKernels.h"
#include "kernels/ZeTableLookupKernels.h"

#include <algorithm>
#include <cmath>

namespace
{

inline double ClampShaper(double v, double lo, double hi) noexcept
{
    return std::min(std::max(v, lo), hi);
}

} // namespace

// ---- Point-table shaper --------------------------------------------------------------------------

class ZeFilterEzShaper::State final : public ZeFilterState
{
public:
    std::vector<float> table;
};

void ZeFilterEzShaper::SetParameters(const ZeArray<ZeString>& parameters)
{
    using F = ZeFilterValue::Fallback;
    std::vector<std::unique_ptr<ZeFilterValue>> points;
    for (int32_t k = 4; k < parameters.Count(); ++k)
        points.emplace_back(ZeFilterValue::Create(parameters, k, F::Zero));
    Bind(m_mix, parameters, 0, F::D);
    Bind(m_smoothness, parameters, 1, F::Zero);
    Bind(m_warp, parameters, 2, F::Zero);
    Bind(m_symmetric, parameters, 3, F::Zero);
    m_points = std::move(points);
}

ZeFilterState* ZeFilterEzShaper::CreateState(const ZeFilterContext&)
{
    return new State();
}

int64_t ZeFilterEzShaper::GetStateSamples(const ZeFilterContext&) const
{
    const int64_t n = static_cast<int64_t>(m_points.size());
    return Saturated(BlockSamples(1, sizeof(State)) + BlockSamples(n < 2 ? 5 : n + 3, sizeof(float)));
}

void ZeFilterEzShaper::Reset(const ZeFilterContext& context, ZeFilterState* state)
{
    const ResetScope scope(*this, context);
    const size_t n = m_points.size();
    static_cast<State&>(*state).table.assign(n < 2 ? 5 : n + 3, 0.0f);
}

namespace
{
double ShaperWarp(int32_t mode, double a) noexcept
{
    switch (mode)
    {
    case 1: return std::sqrt(a);
    case 2: return std::pow(a, 0.3333333432674408);
    case 3: return std::exp2(a) - 1;
    default: return a;
    }
}

double ShaperUnwarp(int32_t mode, double v) noexcept
{
    switch (mode)
    {
    case 1: return v * v;
    case 2: return v * v * v;
    case 3: return std::log2(1 + v);
    default: return v;
    }
}
// Where the input x reads the curve: its warped magnitude, over -1 ... 1 in the symmetric mode.
double CurvePosition(int32_t warp, bool symmetric, double x) noexcept
{
    const double warped = ShaperWarp(warp, std::min(std::fabs(x), 1.0));
    return symmetric ? 0.5 * (x < 0 ? -warped : warped) + 0.5 : warped;
}

// The curve's value v turned back into a sample: unwarped, with the curve's sign in the symmetric
// mode and the input's otherwise.
double CurveSample(int32_t warp, bool symmetric, double x, double v) noexcept
{
    if (symmetric)
        return v < 0 ? -ShaperUnwarp(warp, -v) : ShaperUnwarp(warp, v);
    return x < 0 ? -ShaperUnwarp(warp, v) : ShaperUnwarp(warp, v);
}

// The block forms of the two above, for runs of at most kShaperRun samples, through the vector
// kernels; the cube root, 2^a - 1 and log2(1 + v) have no kernel and run per element.
constexpr int32_t kShaperRun = 256;

// Where the run x reads a curve of the given span (positions 0 to span): the warped magnitudes,
// limited to 1 (a NaN reads the curve's end), over -1 ... 1 in the symmetric mode. negative gets
// the flags of the samples below 0.
void CurvePositions(int32_t warp, bool symmetric, const float* x, int32_t n, float span, float* position,
                    uint8_t* negative) noexcept
{
    // The magnitude kernel's own flags count 0 as negative; the sign taken is that of x < 0.
    uint8_t notPositive[kShaperRun];
    splitMagnitudeSignFloat(notPositive, position, x, n);
    clampFloat(position, position, n, 0.0f, 1.0f);
    flagNegativeFloat(negative, x, n);
    switch (warp)
    {
    case 1: sqrtNonNegativeFloat(position, position, n); break;
    case 2:
        for (int32_t k = 0; k < n; ++k)
            position[k] = static_cast<float>(ShaperWarp(2, position[k]));
        break;
    case 3:
        for (int32_t k = 0; k < n; ++k)
            position[k] = static_cast<float>(ShaperWarp(3, position[k]));
        break;
    default: break;
    }
    if (symmetric)
    {
        applySignFlagsFloat(position, position, negative, n);
        scaleOffsetFloat(position, position, n, 0.5f * span, 0.5f * span);
    }
    else if (span != 1.0f)
        scaleOffsetFloat(position, position, n, span, 0.0f);
}

// The curve's values v of a run turned back into samples in place: unwarped, with the curve's sign in
// the symmetric mode and the input's (negative, from CurvePositions) otherwise.
void CurveSamples(int32_t warp, bool symmetric, const uint8_t* negative, int32_t n, float* v) noexcept
{
    uint8_t curveNegative[kShaperRun];
    if (symmetric)
    {
        // A symmetric curve's magnitudes are unwarped and take the curve's sign back after.
        flagNegativeFloat(curveNegative, v, n);
        applySignFlagsFloat(v, v, curveNegative, n);
    }
    switch (warp)
    {
    case 1: multiplyScaledFloat(v, v, v, n, 1.0f); break;
    case 2: cubeFloat(v, v, n); break;
    case 3:
        for (int32_t k = 0; k < n; ++k)
            v[k] = static_cast<float>(ShaperUnwarp(3, v[k]));
        break;
    default: break;
    }
    applySignFlagsFloat(v, v, symmetric ? curveNegative : negative, n);
}
} // namespace

void ZeFilterEzShaper::RefreshTable(const ZeFilterContext& context, const ZeFilterChannelContext& channel,
                                    int32_t index, std::vector<float>& t)
{
    const int32_t d = GetPointCount();
    const int32_t n = std::max(d, 2);
    // Slot 0 and the two slots after the last point repeat the end values.
    if (d == 0)
    {
        t[1] = 0.0f;
        t[2] = 1.0f;
    }
    else if (d == 1)
    {
        t[1] = static_cast<float>(m_points[0]->GetValue(context, channel, index));
        t[2] = 1.0f;
    }
    else
    {
        for (int32_t k = 0; k < d; ++k)
            t[static_cast<size_t>(k + 1)] =
                static_cast<float>(m_points[static_cast<size_t>(k)]->GetValue(context, channel, index));
    }
    t[0] = t[1];
    t[static_cast<size_t>(n + 1)] = t[static_cast<size_t>(n)];
    t[static_cast<size_t>(n + 2)] = t[static_cast<size_t>(n)];
}

ZeFilterEzShaper::Curve ZeFilterEzShaper::ReadCurve(const ZeFilterContext& context,
                                                    const ZeFilterChannelContext& channel, int32_t index)
{
    Curve c;
    c.warp = static_cast<int32_t>(std::lround(ClampShaper(m_warp->GetValue(context, channel, index), 0, 3)));
    c.symmetric = std::lround(ClampShaper(m_symmetric->GetValue(context, channel, index), 0, 1)) != 0;
    c.smoothness = ClampShaper(m_smoothness->GetValue(context, channel, index), 0, 1);
    return c;
}

double ZeFilterEzShaper::Shape(const float* t, int32_t n, const Curve& c, double x) noexcept
{
    double position = (n - 1) * CurvePosition(c.warp, c.symmetric, x);
    // A sample that is no number has no place on the curve: it reads the curve's start (and stays
    // no number through the mix) instead of an index far outside the table.
    if (std::isnan(position))
        position = 0;
    const int32_t i = std::min(static_cast<int32_t>(position), n - 1);
    const double f = position - i;
    const double p0 = t[i], p1 = t[i + 1];
    const double p2 = t[i + 2], p3 = t[i + 3];
    const double linear = p1 + f * (p2 - p1);
    const double cubic = p1 + 0.5 * f * (p2 - p0) + f * f * (p0 - 2.5 * p1 + 2 * p2 - 0.5 * p3) +
                         f * f * f * (1.5 * (p1 - p2) + 0.5 * (p3 - p0));
    const double s = c.smoothness;
    const double v = std::fabs(s) < 1e-10 ? linear : (std::fabs(s - 1) < 1e-10 ? cubic : (1 - s) * linear + s * cubic);
    return CurveSample(c.warp, c.symmetric, x, v);
}

float ZeFilterEzShaper::ProcessSample(const ZeFilterContext& context, ZeFilterState* state,
                                      const ZeFilterChannelContext& channel, int32_t index, float in)
{
    const double mix = ClampShaper(m_mix->GetValue(context, channel, index), 0, 1);
    if (mix <= 1e-8)
        return in;
    std::vector<float>& t = static_cast<State&>(*state).table;
    RefreshTable(context, channel, index, t);
    const double x = in;
    const double value = Shape(t.data(), std::max(GetPointCount(), 2), ReadCurve(context, channel, index), x);
    return static_cast<float>(x + mix * (value - x));
}

void ZeFilterEzShaper::ProcessBlock(const ZeFilterContext& context, ZeFilterState* state,
                                    const ZeFilterChannelContext& channel, const float* in, float* out, int32_t count)
{
    std::vector<float>& t = static_cast<State&>(*state).table;
    const int32_t n = std::max(GetPointCount(), 2);
    // Point k of the curve is table element k + 1: the guards on both sides serve the cubic reading.
    const float* const points = t.data() + 1;
    float position[kShaperRun];
    float linear[kShaperRun];
    float cubic[kShaperRun];
    float mix[kShaperRun];
    uint8_t negative[kShaperRun];
    for (int32_t start = 0; start < count; start += context.controlInterval)
    {
        const int32_t end = std::min(count, start + context.controlInterval);
        RefreshTable(context, channel, start, t);
        const Curve curve = ReadCurve(context, channel, start);
        const double s = curve.smoothness;
        for (int32_t at = start; at < end; at += kShaperRun)
        {
            const int32_t m = std::min(kShaperRun, end - at);
            CurvePositions(curve.warp, curve.symmetric, in + at, m, static_cast<float>(n - 1), position, negative);
            float* value = linear;
            if (std::fabs(s - 1) < 1e-10)
            {
                lookupCubicFloat(cubic, m, points, n + 2, position, false);
                value = cubic;
            }
            else
            {
                lookupLinearFloat(linear, m, points, n + 2, position, false);
                if (!(std::fabs(s) < 1e-10))
                {
                    lookupCubicFloat(cubic, m, points, n + 2, position, false);
                    mixFloat(linear, linear, cubic, m, static_cast<float>(1 - s), static_cast<float>(s));
                }
            }
            CurveSamples(curve.warp, curve.symmetric, negative, m, value);
            // The mix of every sample, clamped to 0..1, crossfades the dry input into the curve.
            m_mix->FillClamped(context, channel, at, m, mix, 0.0f, 1.0f);
            crossfadeFloat(out + at, in + at, value, m, mix);
        }
    }
}

// ---- Control-point shaper ------------------------------------------------------------------------

class ZeFilterShaper::State final : public ZeFilterState
{
public:
    ZeEnvelope envelope;
    ZeEnvelopeFunction function;
};

void ZeFilterShaper::SetParameters(const ZeArray<ZeString>& parameters)
{
    using F = ZeFilterValue::Fallback;
    std::vector<Point> points;
    for (int32_t k = 3; k < parameters.Count(); k += 4)
    {
        Point p;
        p.x.reset(ZeFilterValue::Create(parameters, k, F::Zero));
        p.y.reset(ZeFilterValue::Create(parameters, k + 1, F::Zero));
        p.type.reset(ZeFilterValue::Create(parameters, k + 2, F::One));
        p.tension.reset(ZeFilterValue::Create(parameters, k + 3, F::Zero));
        points.push_back(std::move(p));
    }
    Bind(m_mix, parameters, 0, F::D);
    Bind(m_warp, parameters, 1, F::Zero);
    Bind(m_symmetric, parameters, 2, F::Zero);
    m_points = std::move(points);
}

ZeFilterState* ZeFilterShaper::CreateState(const ZeFilterContext&)
{
    return new State();
}

int64_t ZeFilterShaper::GetStateSamples(const ZeFilterContext&) const
{
    // The envelope keeps its points in one growing block: room for twice their number; the curve
    // keeps room for a smooth segment per point.
    const int64_t n = std::max(GetPointCount(), 2);
    return Saturated(BlockSamples(1, sizeof(State)) + BlockSamples(2 * n, sizeof(ZeEnvelopePoint)) +
                     BlockSamples(n, sizeof(ZeEnvelopeFunction::PendingSmooth)));
}

void ZeFilterShaper::Reset(const ZeFilterContext& context, ZeFilterState* state)
{
    const ResetScope scope(*this, context);
    auto& s = static_cast<State&>(*state);
    s.envelope.DeleteAllPoints();
    const int32_t n = std::max(GetPointCount(), 2);
    for (int32_t i = 0; i < n; ++i)
    {
        ZeEnvelopePoint p(i, i, 0.0);
        p.type = 0;
        s.envelope.AddPoint(p);
    }
    s.envelope.AdvanceChangeCounter();
    s.function.Build(s.envelope, false, true);
    // The straight points above need no smooth segments; room for one per point lets the first
    // build of smooth ones, on the audio thread, go without allocating.
    s.function.pendingSmooth.Reserve(n);
}

bool ZeFilterShaper::UpdatePoints(const ZeFilterContext& context, const ZeFilterChannelContext& channel, int32_t index,
                                  State& s)
{
    bool changed = false;
    double highest = -1.7e308;
    for (int32_t i = 0; i < GetPointCount(); ++i)
    {
        const Point& source = m_points[static_cast<size_t>(i)];
        ZeEnvelopePoint& p = s.envelope.GetPoint(i);
        highest = std::max(highest, source.x->GetValue(context, channel, index));
        if (std::fabs(p.x - highest) >= 1e-10)
        {
            p.x = highest;
            changed = true;
        }
        const double y = source.y->GetValue(context, channel, index);
        if (std::fabs(p.y - y) >= 1e-10)
        {
            p.y = y;
            changed = true;
        }
        const int32_t type =
            static_cast<int32_t>(std::lround(ClampShaper(source.type->GetValue(context, channel, index), 0, 12)));
        if (p.type != type)
        {
            p.type = type;
            changed = true;
        }
        const double tension = ClampShaper(source.tension->GetValue(context, channel, index), -1, 1);
        if (std::fabs(p.curvature - tension) >= 1e-10)
        {
            p.curvature = tension;
            changed = true;
        }
    }
    if (changed)
        s.envelope.AdvanceChangeCounter();
    return changed;
}

float ZeFilterShaper::ProcessSample(const ZeFilterContext& context, ZeFilterState* state,
                                    const ZeFilterChannelContext& channel, int32_t index, float in)
{
    const double mix = ClampShaper(m_mix->GetValue(context, channel, index), 0, 1);
    if (mix <= 1e-8)
        return in;
    auto& s = static_cast<State&>(*state);
    if (UpdatePoints(context, channel, index, s))
        s.function.Build(s.envelope, false, false);
    const int32_t warp =
        static_cast<int32_t>(std::lround(ClampShaper(m_warp->GetValue(context, channel, index), 0, 3)));
    const bool symmetric = std::lround(ClampShaper(m_symmetric->GetValue(context, channel, index), 0, 1)) != 0;
    const double x = in;
    // Evaluation walks forward from a cursor; each sample starts from the first segment.
    s.function.cursor = 0;
    const double v = s.function.GetValue(CurvePosition(warp, symmetric, x));
    return static_cast<float>(x + mix * (CurveSample(warp, symmetric, x, v) - x));
}

void ZeFilterShaper::ProcessBlock(const ZeFilterContext& context, ZeFilterState* state,
                                  const ZeFilterChannelContext& channel, const float* in, float* out, int32_t count)
{
    auto& s = static_cast<State&>(*state);
    float curve[kShaperRun];
    float mix[kShaperRun];
    uint8_t negative[kShaperRun];
    for (int32_t start = 0; start < count; start += context.controlInterval)
    {
        const int32_t end = std::min(count, start + context.controlInterval);
        if (ClampShaper(m_mix->GetValue(context, channel, start), 0, 1) <= 1e-8)
        {
            if (in != out)
                std::copy(in + start, in + end, out + start);
            continue;
        }
        if (UpdatePoints(context, channel, start, s))
            s.function.Build(s.envelope, false, false);
        const int32_t warp =
            static_cast<int32_t>(std::lround(ClampShaper(m_warp->GetValue(context, channel, start), 0, 3)));
        const bool symmetric = std::lround(ClampShaper(m_symmetric->GetValue(context, channel, start), 0, 1)) != 0;
        // The curve's positions for a run, then the curve's buffer form over all of them.
        for (int32_t at = start; at < end; at += kShaperRun)
        {
            const int32_t n = std::min(kShaperRun, end - at);
            CurvePositions(warp, symmetric, in + at, n, 1.0f, curve, negative);
            s.function.cursor = 0;
            s.function.ProcessBuffer(curve, curve, n);
            CurveSamples(warp, symmetric, negative, n, curve);
            // The mix of every sample, clamped to 0..1, crossfades the dry input into the curve.
            m_mix->FillClamped(context, channel, at, n, mix, 0.0f, 1.0f);
            crossfadeFloat(out + at, in + at, curve, n, mix);
        }
    }
}
