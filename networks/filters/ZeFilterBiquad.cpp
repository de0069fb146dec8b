// The filter nodes of the filter and shaper networks.
#include "networks/filters/ZeFilterBiquad.h"

#include "dsp/filters/ZeBiquad.h"
#include "kernels/ZeFilterKernels.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{

inline double ClampSection(double v, double lo, double hi) noexcept
{
    return std::min(std::max(v, lo), hi);
}

// The saturated value of v: (1 - drive) v + drive x curve(v), written as v + drive (curve - v).
inline double SaturateSection(double v, double drive) noexcept
{
    return v + drive * (ZeSoftSaturation(v) - v);
}

// What both filter kinds keep beside their coefficients.
struct SectionControl
{
    double drive = 0.0;
    double feedback = 0.0;
    bool saturate = false;
    bool useFeedback = false;
    bool ready = false;
    ZeFilterSectionValues::Mapped last{-1, -1, -1, -1, -1};

    // True when the section needs new coefficients (set-ups of unchanged inputs do nothing).
    bool Changed(const ZeFilterSectionValues::Mapped& m) const noexcept
    {
        return !ready || m.frequency != last.frequency || m.q != last.q || m.gain != last.gain;
    }

    void Take(const ZeFilterSectionValues::Mapped& m) noexcept
    {
        saturate = m.drive >= 1e-10;
        drive = saturate ? m.drive * m.drive * m.drive * m.drive : 0.0;
        feedback = m.feedback;
        useFeedback = std::fabs(m.feedback) >= 1e-10;
        ready = true;
        last = m;
    }
};

// The plain sections sum their terms with the previous output last, so that the recursion waits on
// one multiply and one add per sample; the per-sample and block paths use the same order. The
// feedback form, which has no block path, sums in the order of the difference equation.
// Reads the parameters at a control point of the per-sample path (and before the first sample);
// setup(m) renews the coefficients when the shape changed.
template <class Setup>
void UpdateAtControlPoint(const ZeFilterSectionValues& values, SectionControl& control, const ZeFilterContext& context,
                          const ZeFilterChannelContext& channel, int32_t index, Setup setup)
{
    if (control.ready && !ZeFilterProcessor::IsControlPoint(context, index))
        return;
    const auto m = values.Read(context, channel, index);
    if (control.Changed(m))
        setup(m);
    control.Take(m);
}

// The block path in pieces that share one reading of the parameters (the whole block when they are
// constant): setup(m) as above, then run(start, end, drive) for the piece, with the drive in
// effect (the block path saturates only from a drive of 1e-8 on).
template <class Setup, class Run>
void RunInPieces(const ZeFilterSectionValues& values, SectionControl& control, const ZeFilterContext& context,
                 const ZeFilterChannelContext& channel, int32_t count, Setup setup, Run run)
{
    const int32_t piece = values.IsShapeConstant() ? std::max(count, 1) : context.controlInterval;
    for (int32_t start = 0; start < count; start += piece)
    {
        const auto m = values.Read(context, channel, start);
        if (control.Changed(m))
            setup(m);
        control.Take(m);
        run(start, std::min(count, start + piece), m.drive >= 1e-8 ? control.drive : 0.0);
    }
}

struct BiquadRecord
{
    double y1, x1, y2, x2, fb;
};

struct FastRecord
{
    double u1, u2, u3, ic1, ic2, fb;

    // One step of the two trapezoidal integrators driven by u.
    void Integrate(const ZeStateVariableFilter& k, double u) noexcept
    {
        u3 = u;
        u1 = k.a1 * ic1 + k.a2 * u;
        u2 = ic2 + k.a2 * ic1 + k.a3 * u;
        ic1 = 2 * u1 - ic1;
        ic2 = 2 * u2 - ic2;
    }
};

} // namespace

double ZeSoftSaturation(double t) noexcept
{
    const double a = std::fabs(t);
    double s;
    if (a < 2.65)
        s = a * (0.9987566805102688 +
                 a * (0.04239076087833382 +
                      a * (-0.5168815521901706 +
                           a * (0.3059115174837643 + a * (-0.07531478194505326 + a * 0.006991251452063807)))));
    else
        s = 0.9902065466922298 + (a - 2.65) * 0.016643047382363805;
    return t < 0 ? -s : s;
}

// ---- Shared parameters ---------------------------------------------------------------------------

void ZeFilterSectionValues::Bind(const ZeArray<ZeString>& parameters)
{
    using F = ZeFilterValue::Fallback;
    std::unique_ptr<ZeFilterValue> made[5];
    made[0].reset(ZeFilterValue::Create(parameters, 0, F::F));
    made[1].reset(ZeFilterValue::Create(parameters, 1, F::Q));
    made[2].reset(ZeFilterValue::Create(parameters, 2, F::TwentyC));
    made[3].reset(ZeFilterValue::Create(parameters, 3, F::Zero));
    made[4].reset(ZeFilterValue::Create(parameters, 4, F::Zero));
    frequency = std::move(made[0]);
    q = std::move(made[1]);
    gain = std::move(made[2]);
    saturation = std::move(made[3]);
    feedback = std::move(made[4]);
}

ZeFilterSectionValues::Mapped ZeFilterSectionValues::Read(const ZeFilterContext& context,
                                                          const ZeFilterChannelContext& channel, int32_t index) const
{
    Mapped m;
    m.frequency = ClampSection(frequency->GetValue(context, channel, index), 1, 0.49999 * context.sampleRate);
    const double r = ClampSection(q->GetValue(context, channel, index), 0, 1);
    m.q = 0.05 + 99.95 * (r * r * r * r);
    m.gain = ClampSection(gain->GetValue(context, channel, index), -100, 100);
    m.drive = ClampSection(saturation->GetValue(context, channel, index), 0, 1);
    m.feedback = ClampSection(feedback->GetValue(context, channel, index), -1, 1);
    return m;
}

bool ZeFilterSectionValues::IsShapeConstant() const noexcept
{
    return frequency->IsConstant() && q->IsConstant() && gain->IsConstant() && saturation->IsConstant();
}

bool ZeFilterSectionValues::IsShapeConstantOver(const ZeFilterChannelContext& channel, int32_t count) const noexcept
{
    return frequency->IsConstantOver(channel, count) && q->IsConstantOver(channel, count) &&
           gain->IsConstantOver(channel, count) && saturation->IsConstantOver(channel, count);
}

// ---- Shared by both kinds ---------------------------------------------------------------------

void ZeFilterSectionNode::SetParameters(const ZeArray<ZeString>& parameters)
{
    m_values.Bind(parameters);
}

bool ZeFilterSectionNode::CanProcessPlainBlock(const ZeFilterContext& context,
                                               const ZeFilterChannelContext& channel) const
{
    return GetChildCount() == 0 && m_values.feedback->IsConstant() &&
           std::fabs(m_values.feedback->GetValue(context, channel, 0)) < 1e-10;
}

// ---- Biquad --------------------------------------------------------------------------------------

class ZeFilterBiquad::State final : public ZeFilterSerialState
{
public:
    std::vector<BiquadRecord> records;
    ZeBiquad section;
    SectionControl control;
    // Set once a block has run the plain path with every parameter constant: later blocks at the
    // same rate keep the coefficients without reading the parameters again (until a Reset).
    bool constantPlain = false;
    double constantRate = 0.0;
};

ZeFilterState* ZeFilterBiquad::CreateState(const ZeFilterContext& context)
{
    return CreateSectionState<State>(context);
}

int64_t ZeFilterBiquad::GetStateSamples(const ZeFilterContext& context) const
{
    return GetSectionStateSamples<State>(context);
}

void ZeFilterBiquad::Reset(const ZeFilterContext& context, ZeFilterState* state)
{
    auto& s = static_cast<State&>(*state);
    ResetSectionState(context, s);
    s.constantPlain = false;
}

double ZeFilterBiquad::ProcessFeedbackSample(const ZeFilterContext& context, State& s,
                                             const ZeFilterChannelContext& channel, int32_t index, double x)
{
    BiquadRecord& r = s.records[static_cast<size_t>(channel.channel)];
    const ZeBiquad& b = s.section;
    const double u = x + r.fb;
    double t = b.b0 * u + b.b1 * r.x1 + b.b2 * r.x2 + b.c1 * r.y1 + b.c2 * r.y2;
    r.x2 = r.x1;
    r.x1 = u;
    r.y2 = r.y1;
    const int32_t children = GetChildCount();
    if (s.control.useFeedback)
    {
        double fb = t * s.control.feedback;
        if (children > 0)
            fb = RunChild(0, context, s, channel, index, static_cast<float>(fb));
        r.fb = ClampSection(fb, -10, 10);
    }
    double out = t;
    if (children >= 2)
    {
        if (children >= 3)
            r.y2 = RunChild(2, context, s, channel, index, static_cast<float>(r.y2));
        t = ClampSection(t, -10, 10);
        out = RunChild(1, context, s, channel, index, static_cast<float>(t));
    }
    r.y1 = s.control.saturate ? SaturateSection(out, s.control.drive) : out;
    return t;
}

float ZeFilterBiquad::ProcessSample(const ZeFilterContext& context, ZeFilterState* state,
                                    const ZeFilterChannelContext& channel, int32_t index, float in)
{
    auto& s = static_cast<State&>(*state);
    UpdateAtControlPoint(m_values, s.control, context, channel, index,
                         [&](const ZeFilterSectionValues::Mapped& m)
                         { s.section.Setup(m_kind, m.gain, m.frequency, context.sampleRate, m.q); });
    const double x = in;
    if (s.control.useFeedback || GetChildCount() > 0)
        return static_cast<float>(ProcessFeedbackSample(context, s, channel, index, x));
    BiquadRecord& r = s.records[static_cast<size_t>(channel.channel)];
    const ZeBiquad& b = s.section;
    const double t = ClampSection(b.b0 * x + b.b1 * r.x1 + b.b2 * r.x2 + b.c2 * r.y2 + b.c1 * r.y1, -100000, 100000);
    r.x2 = r.x1;
    r.x1 = x;
    r.y2 = r.y1;
    r.y1 = s.control.saturate ? SaturateSection(t, s.control.drive) : t;
    return static_cast<float>(t);
}

bool ZeFilterBiquad::PreparePlainSection(const ZeFilterContext& context, ZeFilterState* state,
                                         const ZeFilterChannelContext& channel, int32_t count,
                                         ZeFilterPlainSection& section)
{
    auto& s = static_cast<State&>(*state);
    if (!s.constantPlain || s.constantRate != context.sampleRate)
    {
        // The parameters read at the block's start hold for all of it, as they would at each of
        // its control points.
        if (!CanProcessPlainBlock(context, channel) || !m_values.IsShapeConstantOver(channel, count))
            return false;
        const auto m = m_values.Read(context, channel, 0);
        if (s.control.Changed(m))
            s.section.Setup(m_kind, m.gain, m.frequency, context.sampleRate, m.q);
        s.control.Take(m);
        // With every parameter constant, later blocks at this rate keep the coefficients.
        if (m_values.IsShapeConstant())
        {
            s.constantPlain = true;
            s.constantRate = context.sampleRate;
        }
    }
    // The block path saturates from a drive of 1e-8 on.
    if (s.control.last.drive >= 1e-8 && s.control.drive != 0.0)
        return false;
    BiquadRecord& r = s.records[static_cast<size_t>(channel.channel)];
    section = {s.section.b0, s.section.b1, s.section.b2, s.section.c1, s.section.c2, &r.y1, &r.x1, &r.y2, &r.x2};
    return true;
}

void ZeFilterBiquad::ProcessBlock(const ZeFilterContext& context, ZeFilterState* state,
                                  const ZeFilterChannelContext& channel, const float* in, float* out, int32_t count)
{
    ZeFilterPlainSection plain;
    if (PreparePlainSection(context, state, channel, count, plain))
    {
        ZeRunPlainSection(plain, in, out, count);
        return;
    }
    if (!CanProcessPlainBlock(context, channel))
    {
        ZeFilterProcessor::ProcessBlock(context, state, channel, in, out, count);
        return;
    }
    auto& s = static_cast<State&>(*state);
    BiquadRecord& r = s.records[static_cast<size_t>(channel.channel)];
    const auto setup = [&](const ZeFilterSectionValues::Mapped& m)
    { s.section.Setup(m_kind, m.gain, m.frequency, context.sampleRate, m.q); };
    const auto run = [&](int32_t start, int32_t end, double drive)
    {
        const ZeBiquad& b = s.section;
        if (drive == 0.0)
        {
            const ZeFilterPlainSection section{b.b0, b.b1, b.b2, b.c1, b.c2, &r.y1, &r.x1, &r.y2, &r.x2};
            ZeRunPlainSection(section, in + start, out + start, end - start);
            return;
        }
        // The per-sample step's own arithmetic, so that a block gives the samples a run of steps
        // gives: the saturating section kernel's fused sums round differently and now and then move
        // a sample by one unit in the last place.
        double y1 = r.y1, x1 = r.x1, y2 = r.y2, x2 = r.x2;
        for (int32_t i = start; i < end; ++i)
        {
            const double x = in[i];
            const double t = ClampSection(b.b0 * x + b.b1 * x1 + b.b2 * x2 + b.c2 * y2 + b.c1 * y1, -100000, 100000);
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = SaturateSection(t, drive);
            out[i] = static_cast<float>(t);
        }
        r.y1 = y1;
        r.x1 = x1;
        r.y2 = y2;
        r.x2 = x2;
    };
    RunInPieces(m_values, s.control, context, channel, count, setup, run);
}

// ---- Plain sections --------------------------------------------------------------------------------

namespace
{
// A plain section's coefficients and histories in registers.
struct SectionRun
{
    double b0, b1, b2, c1, c2, y1, x1, y2, x2;

    explicit SectionRun(const ZeFilterPlainSection& s) noexcept
        : b0(s.b0)
        , b1(s.b1)
        , b2(s.b2)
        , c1(s.c1)
        , c2(s.c2)
        , y1(*s.y1)
        , x1(*s.x1)
        , y2(*s.y2)
        , x2(*s.x2)
    {
    }
    void Store(const ZeFilterPlainSection& s) const noexcept
    {
        *s.y1 = y1;
        *s.x1 = x1;
        *s.y2 = y2;
        *s.x2 = x2;
    }
    // The section's unclamped output for x.
    double Next(double x) const noexcept { return b0 * x + b1 * x1 + b2 * x2 + c2 * y2 + c1 * y1; }
    void Advance(double x, double t) noexcept
    {
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = t;
    }
    // The clamped per-sample step from in[i] on.
    void RunClamped(const float* in, float* out, int32_t i, int32_t count) noexcept
    {
        for (; i < count; ++i)
        {
            const double x = in[i];
            const double t = ClampSection(Next(x), -100000, 100000);
            Advance(x, t);
            out[i] = static_cast<float>(t);
        }
    }
};

// Within the bounds the clamp changes nothing (nor does it change a NaN), so the loops below run
// without it, which keeps it off the recursion's chain of dependent operations, and hand over to
// the clamped step at the first sample whose value is out of bounds or NaN.
inline bool InSectionBounds(double t) noexcept
{
    return std::fabs(t) <= 100000;
}
} // namespace

void ZeRunPlainSection(const ZeFilterPlainSection& section, const float* in, float* out, int32_t count) noexcept
{
    SectionRun a(section);
    int32_t i = 0;
    // Two samples a turn, the histories renamed rather than moved.
    for (; i + 1 < count; i += 2)
    {
        const double xa = in[i];
        const double xb = in[i + 1];
        const double ta = a.Next(xa);
        const double tb = a.b0 * xb + a.b1 * xa + a.b2 * a.x1 + a.c2 * a.y1 + a.c1 * ta;
        if (!(InSectionBounds(ta) && InSectionBounds(tb)))
            break;
        out[i] = static_cast<float>(ta);
        out[i + 1] = static_cast<float>(tb);
        a.x2 = xa;
        a.x1 = xb;
        a.y2 = ta;
        a.y1 = tb;
    }
    a.RunClamped(in, out, i, count);
    a.Store(section);
}

void ZeRunPlainSectionPair(const ZeFilterPlainSection& first, const ZeFilterPlainSection& second, const float* in,
                           float* out, int32_t count) noexcept
{
    SectionRun a(first);
    SectionRun b(second);
    // The first section runs kLag samples ahead of the second and leaves its outputs in out, as
    // the floats that pass between sections, where the second one reads them.
    constexpr int32_t kLag = 4;
    int32_t j = 0; // the first section's next sample
    for (; j < std::min(count, kLag); ++j)
    {
        const double x = in[j];
        const double t = a.Next(x);
        if (!InSectionBounds(t))
            break;
        a.Advance(x, t);
        out[j] = static_cast<float>(t);
    }
    int32_t k = 0; // the second section's next sample
#if defined(__SSE2__)
    if (j == kLag && count > kLag)
    {
        // Both recursions in one vector: lane 0 runs the first section on sample j, lane 1 the
        // second on sample j - kLag, whose input the first one wrote kLag samples ago, so that
        // the second waits on the first only through values computed long before. Each lane
        // makes the scalar step's operations in the scalar order: the bits are those of the
        // sections run one after the other.
        const __m128d b0 = _mm_set_pd(b.b0, a.b0);
        const __m128d b1 = _mm_set_pd(b.b1, a.b1);
        const __m128d b2 = _mm_set_pd(b.b2, a.b2);
        const __m128d c1 = _mm_set_pd(b.c1, a.c1);
        const __m128d c2 = _mm_set_pd(b.c2, a.c2);
        const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
        const __m128d bound = _mm_set1_pd(100000.0);
        __m128d x1 = _mm_set_pd(b.x1, a.x1);
        __m128d x2 = _mm_set_pd(b.x2, a.x2);
        __m128d y1 = _mm_set_pd(b.y1, a.y1);
        __m128d y2 = _mm_set_pd(b.y2, a.y2);
        for (; j < count; ++j)
        {
            const __m128d x = _mm_set_pd(static_cast<double>(out[j - kLag]), static_cast<double>(in[j]));
            __m128d t = _mm_mul_pd(b0, x);
            t = _mm_add_pd(t, _mm_mul_pd(b1, x1));
            t = _mm_add_pd(t, _mm_mul_pd(b2, x2));
            t = _mm_add_pd(t, _mm_mul_pd(c2, y2));
            t = _mm_add_pd(t, _mm_mul_pd(c1, y1));
            if (_mm_movemask_pd(_mm_cmple_pd(_mm_and_pd(t, magnitude), bound)) != 3)
                break;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = t;
            out[j - kLag] = static_cast<float>(_mm_cvtsd_f64(_mm_unpackhi_pd(t, t)));
            out[j] = static_cast<float>(_mm_cvtsd_f64(t));
        }
        k = j - kLag;
        const auto low = [](__m128d v) { return _mm_cvtsd_f64(v); };
        const auto high = [](__m128d v) { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); };
        a.x1 = low(x1);
        a.x2 = low(x2);
        a.y1 = low(y1);
        a.y2 = low(y2);
        b.x1 = high(x1);
        b.x2 = high(x2);
        b.y1 = high(y1);
        b.y2 = high(y2);
    }
#endif
    // The rest one section after the other, as the sections run alone.
    a.RunClamped(in, out, j, count);
    b.RunClamped(out, out, k, count);
    a.Store(first);
    b.Store(second);
}

// ---- Fast (state-variable) -----------------------------------------------------------------------

class ZeFilterFast::State final : public ZeFilterSerialState
{
public:
    std::vector<FastRecord> records;
    ZeStateVariableFilter coefficients;
    SectionControl control;
};

ZeFilterState* ZeFilterFast::CreateState(const ZeFilterContext& context)
{
    return CreateSectionState<State>(context);
}

int64_t ZeFilterFast::GetStateSamples(const ZeFilterContext& context) const
{
    return GetSectionStateSamples<State>(context);
}

void ZeFilterFast::Reset(const ZeFilterContext& context, ZeFilterState* state)
{
    ResetSectionState(context, static_cast<State&>(*state));
}

double ZeFilterFast::ProcessFeedbackSample(const ZeFilterContext& context, State& s,
                                           const ZeFilterChannelContext& channel, int32_t index, double x)
{
    FastRecord& r = s.records[static_cast<size_t>(channel.channel)];
    const ZeStateVariableFilter& k = s.coefficients;
    const int32_t children = GetChildCount();
    const double input = x + r.fb;
    double d = input - r.ic2;
    if (children >= 2)
        d = RunChild(1, context, s, channel, index, static_cast<float>(d));
    if (s.control.saturate)
        d = SaturateSection(d, s.control.drive);
    r.Integrate(k, d);
    double out = k.m0 * input + k.m1 * r.u1 + k.m2 * r.u2;
    if (s.control.useFeedback)
    {
        double fb = out * s.control.feedback;
        if (children > 0)
            fb = RunChild(0, context, s, channel, index, static_cast<float>(fb));
        r.fb = ClampSection(fb, -10, 10);
    }
    if (s.control.saturate)
        out = SaturateSection(out, s.control.drive);
    return children > 0 ? ClampSection(out, -10, 10) : out;
}

float ZeFilterFast::ProcessSample(const ZeFilterContext& context, ZeFilterState* state,
                                  const ZeFilterChannelContext& channel, int32_t index, float in)
{
    auto& s = static_cast<State&>(*state);
    UpdateAtControlPoint(
        m_values, s.control, context, channel, index,
        [&](const ZeFilterSectionValues::Mapped& m)
        { ZeStateVariableFilter::Setup(s.coefficients, m_kind, m.gain, m.frequency, context.sampleRate, m.q); });
    const double x = in;
    if (s.control.useFeedback || GetChildCount() > 0)
        return static_cast<float>(ProcessFeedbackSample(context, s, channel, index, x));
    FastRecord& r = s.records[static_cast<size_t>(channel.channel)];
    const ZeStateVariableFilter& k = s.coefficients;
    double u3 = x - r.ic2;
    if (s.control.saturate)
        u3 = SaturateSection(u3, s.control.drive);
    r.Integrate(k, u3);
    double y = k.m0 * x + k.m1 * r.u1 + k.m2 * r.u2;
    if (s.control.saturate)
        y = SaturateSection(y, s.control.drive);
    return static_cast<float>(y);
}

void ZeFilterFast::ProcessBlock(const ZeFilterContext& context, ZeFilterState* state,
                                const ZeFilterChannelContext& channel, const float* in, float* out, int32_t count)
{
    if (!CanProcessPlainBlock(context, channel))
    {
        ZeFilterProcessor::ProcessBlock(context, state, channel, in, out, count);
        return;
    }
    auto& s = static_cast<State&>(*state);
    FastRecord& r = s.records[static_cast<size_t>(channel.channel)];
    const auto setup = [&](const ZeFilterSectionValues::Mapped& m)
    { ZeStateVariableFilter::Setup(s.coefficients, m_kind, m.gain, m.frequency, context.sampleRate, m.q); };
    const auto run = [&](int32_t start, int32_t end, double drive)
    {
        const ZeStateVariableFilter k = s.coefficients;
        FastRecord v = r;
        for (int32_t i = start; i < end; ++i)
        {
            const double x = in[i];
            double u3 = x - v.ic2;
            if (drive != 0.0)
                u3 = SaturateSection(u3, drive);
            v.Integrate(k, u3);
            double y = k.m0 * x + k.m1 * v.u1 + k.m2 * v.u2;
            if (drive != 0.0)
                y = SaturateSection(y, drive);
            out[i] = static_cast<float>(y);
        }
        r = v;
    };
    RunInPieces(m_values, s.control, context, channel, count, setup, run);
}
