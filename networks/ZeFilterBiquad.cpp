// The filter nodes of the filter and shaper networks.
#include "networks/ZeFilterBiquad.h"

#include "dsp/ZeBiquad.h"
#include "kernels/ZeFilterKernels.h"

#include <algorithm>
#include <cmath>

namespace
{

// The floor is applied first and the ceiling last, so hi wins if lo ever lies above it, a case
// std::clamp leaves undefined.
inline double ClampSection(double v, double lo, double hi) noexcept
{
    return std::min(std::max(v, lo), hi);
}

// The saturated value of v: (1 - drive) v + drive x curve(v), written as v + drive (curve - v).
inline double SaturateSection(double v, double drive) noexcept
{
    // A drive of 0 gives v back and a drive of 1 gives the curve. For v = 1 the curve is about
    // 0.762, so a drive of 0.5 gives 1 + 0.5 x (0.762 - 1), about 0.881.
    return v + drive * (ZeSoftSaturation(v) - v);
}

// What both filter kinds keep beside their coefficients.
struct SectionControl
{
    // The fourth power of the mapped drive, not the mapped drive itself; last.drive holds the
    // latter.
    double drive = 0.0;
    double feedback = 0.0;
    bool saturate = false;
    bool useFeedback = false;
    // Until the first Take this is false and Changed answers true without looking at last. The -1
    // entries alone could not do that, since -1 is a possible gain.
    bool ready = false;
    ZeFilterSectionValues::Mapped last{-1, -1, -1, -1, -1};

    // True when the section needs new coefficients (set-ups of unchanged inputs do nothing).
    bool Changed(const ZeFilterSectionValues::Mapped& m) const noexcept
    {
        // Drive and feedback are left out because they do not enter the coefficients. The sample
        // rate does, but is not compared, so a new rate reaches the coefficients only when ready
        // is cleared or one of these three values moves.
        return !ready || m.frequency != last.frequency || m.q != last.q || m.gain != last.gain;
    }

    // Call it after Changed, never before: it overwrites last, and Changed would then find no
    // difference and the coefficients would stay old.
    void Take(const ZeFilterSectionValues::Mapped& m) noexcept
    {
        saturate = m.drive >= 1e-10;
        // The fourth power gives fine control at the low end: a setting of 0.5 becomes 0.0625 and
        // 0.1 becomes 0.0001.
        drive = saturate ? m.drive * m.drive * m.drive * m.drive : 0.0;
        feedback = m.feedback;
        useFeedback = std::fabs(m.feedback) >= 1e-10;
        ready = true;
        last = m;
    }
};

// The sections sum their terms with the previous output last, so that the recursion waits on one
// multiply and one add per sample; the per-sample and block paths use the same order.
struct BiquadRecord
{
    // The history of one channel. y1 and y2 hold what the recursion reads back, which is the
    // output after saturation or after a child, not the sample that was returned. fb is the
    // feedback that the next sample adds to its input.
    double y1, x1, y2, x2, fb;
};

// Only ic1, ic2 and fb carry from one sample to the next; the u values are written anew in each
// sample before they are read.
struct FastRecord
{
    double u1, u2, u3, ic1, ic2, fb;
};

} // namespace

// An odd curve worked out on the magnitude, with the sign put back at the end. It does not level
// off: past 2.65 it goes on as a straight line, passes 1 near 3.24 and reaches about 1.11 at 10.
double ZeSoftSaturation(double t) noexcept
{
    const double a = std::fabs(t);
    double s;
    // Both branches give about 0.99021 at 2.65, so the curve has no step there. A change to the
    // limit or to any constant has to keep them equal.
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
    // All five values are made before a member is replaced. If a Create throws, the finished ones
    // are freed here and the node keeps its former set. The index passed to Create is the position
    // in the parameter list, so this order is the order in which a formula gives them.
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

// Turns the five values at one sample index into the ranges the sections work with. Both the
// per-sample and the block path go through here, so a changed range applies to both.
ZeFilterSectionValues::Mapped ZeFilterSectionValues::Read(const ZeFilterContext& context,
                                                          const ZeFilterChannelContext& channel, int32_t index) const
{
    Mapped m;
    // The upper limit sits just below half the sample rate: 23999.52 at 48000.
    m.frequency = ClampSection(frequency->GetValue(context, channel, index), 1, 0.49999 * context.sampleRate);
    const double r = ClampSection(q->GetValue(context, channel, index), 0, 1);
    // Maps 0..1 to 0.05..100 along a fourth power: 0 gives 0.05, 0.5 gives about 6.3 and 1 gives
    // 100.
    m.q = 0.05 + 99.95 * (r * r * r * r);
    m.gain = ClampSection(gain->GetValue(context, channel, index), -100, 100);
    m.drive = ClampSection(saturation->GetValue(context, channel, index), 0, 1);
    m.feedback = ClampSection(feedback->GetValue(context, channel, index), -1, 1);
    return m;
}

// Feedback is not part of the answer. The block paths ask only after CanProcessPlainBlock, which
// has already required a constant feedback near zero.
bool ZeFilterSectionValues::IsShapeConstant() const noexcept
{
    return frequency->IsConstant() && q->IsConstant() && gain->IsConstant() && saturation->IsConstant();
}

// ---- Shared by both kinds ---------------------------------------------------------------------

void ZeFilterSectionNode::SetParameters(const ZeArray<ZeString>& parameters)
{
    // No running state is touched. The new values reach the coefficients at the next Read, where
    // Changed compares the mapped results.
    m_values.Bind(parameters);
}

// Decides whether the tight block loops may run, as they handle neither children nor feedback. The
// limit of 1e-10 is the one Take uses for useFeedback, so both paths agree on what counts as no
// feedback. The constant test comes first, which lets index 0 speak for the whole block.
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
    // Indexed by channel number, whereas the section and the control exist once and serve all
    // channels of the state.
    std::vector<BiquadRecord> records;
    ZeBiquad section;
    SectionControl control;
};

ZeFilterState* ZeFilterBiquad::CreateState(const ZeFilterContext& context)
{
    return CreateSectionState<State>(context);
}

void ZeFilterBiquad::Reset(const ZeFilterContext& context, ZeFilterState* state)
{
    ResetSectionState(context, static_cast<State&>(*state));
}

// One sample with feedback or children. Child 0 runs on the feedback signal, child 1 on the output
// on its way into the history, and child 2 on the older output. Each child is optional from the
// end: with one child only the feedback is treated, and then only while feedback is on.
double ZeFilterBiquad::ProcessFeedbackSample(const ZeFilterContext& context, State& s,
                                             const ZeFilterChannelContext& channel, int32_t index, double x)
{
    BiquadRecord& r = s.records[static_cast<size_t>(channel.channel)];
    const ZeBiquad& b = s.section;
    const double u = x + r.fb;
    double t = b.b0 * u + b.b1 * r.x1 + b.b2 * r.x2 + b.c2 * r.y2 + b.c1 * r.y1;
    r.x2 = r.x1;
    r.x1 = u;
    r.y2 = r.y1;
    const int32_t children = GetChildCount();
    if (s.control.useFeedback)
    {
        // Taken from t before the child and the saturation below. It is stored and not added now,
        // so the loop through r.fb is one sample long.
        double fb = t * s.control.feedback;
        if (children > 0)
            fb = RunChild(0, context, s, channel, index, static_cast<float>(fb));
        r.fb = ClampSection(fb, -10, 10);
    }
    double out = t;
    if (children >= 2)
    {
        // r.y2 already holds the previous y1 here, so child 2 treats the value that the next
        // sample's sum will read as y2.
        if (children >= 3)
            r.y2 = RunChild(2, context, s, channel, index, static_cast<float>(r.y2));
        t = ClampSection(t, -10, 10);
        out = RunChild(1, context, s, channel, index, static_cast<float>(t));
    }
    // The treated value goes only into the recursion; the caller gets t, which child 1 and the
    // saturation reach through later samples.
    r.y1 = s.control.saturate ? SaturateSection(out, s.control.drive) : out;
    return t;
}

float ZeFilterBiquad::ProcessSample(const ZeFilterContext& context, ZeFilterState* state,
                                    const ZeFilterChannelContext& channel, int32_t index, float in)
{
    auto& s = static_cast<State&>(*state);
    // Coefficients are refreshed at control points only, and once before the very first sample,
    // whatever its index is.
    if (!s.control.ready || IsControlPoint(context, index))
    {
        const auto m = m_values.Read(context, channel, index);
        if (s.control.Changed(m))
            s.section.Setup(m_kind, m.gain, m.frequency, context.sampleRate, m.q);
        s.control.Take(m);
    }
    const double x = in;
    if (s.control.useFeedback || GetChildCount() > 0)
        return static_cast<float>(ProcessFeedbackSample(context, s, channel, index, x));
    BiquadRecord& r = s.records[static_cast<size_t>(channel.channel)];
    const ZeBiquad& b = s.section;
    // The bound keeps a recursion that grows from running off to infinity, because the clamped
    // value is also what enters the history.
    const double t = ClampSection(b.b0 * x + b.b1 * r.x1 + b.b2 * r.x2 + b.c2 * r.y2 + b.c1 * r.y1, -100000, 100000);
    r.x2 = r.x1;
    r.x1 = x;
    r.y2 = r.y1;
    // Saturation acts inside the recursion only, and the returned t stays as it is.
    r.y1 = s.control.saturate ? SaturateSection(t, s.control.drive) : t;
    return static_cast<float>(t);
}

void ZeFilterBiquad::ProcessBlock(const ZeFilterContext& context, ZeFilterState* state,
                                  const ZeFilterChannelContext& channel, const float* in, float* out, int32_t count)
{
    if (!CanProcessPlainBlock(context, channel))
    {
        ZeFilterProcessor::ProcessBlock(context, state, channel, in, out, count);
        return;
    }
    auto& s = static_cast<State&>(*state);
    BiquadRecord& r = s.records[static_cast<size_t>(channel.channel)];
    // With constant shape values one Read covers the block; otherwise there is one per control
    // interval. A count of 256 and an interval of 32 give eight pieces, at 0, 32 and so on up to
    // 224. The interval has to be above 0 for the loop to advance.
    const int32_t piece = m_values.IsShapeConstant() ? std::max(count, 1) : context.controlInterval;
    for (int32_t start = 0; start < count; start += piece)
    {
        const auto m = m_values.Read(context, channel, start);
        if (s.control.Changed(m))
            s.section.Setup(m_kind, m.gain, m.frequency, context.sampleRate, m.q);
        s.control.Take(m);
        const double b0 = s.section.b0, b1 = s.section.b1, b2 = s.section.b2, c1 = s.section.c1, c2 = s.section.c2;
        // The history is worked on in locals and stored back after each piece, since the next
        // piece, the next block and ProcessSample all start from the record.
        double y1 = r.y1, x1 = r.x1, y2 = r.y2, x2 = r.x2;
        const int32_t end = std::min(count, start + piece);
        // The block path saturates only from a drive of 1e-8 on.
        const double drive = m.drive >= 1e-8 ? s.control.drive : 0.0;
        if (drive != 0.0)
        {
            for (int32_t i = start; i < end; ++i)
            {
                // The input is read before out[i] is written, so in and out may be the same
                // buffer.
                const double x = in[i];
                const double t = ClampSection(b0 * x + b1 * x1 + b2 * x2 + c2 * y2 + c1 * y1, -100000, 100000);
                x2 = x1;
                x1 = x;
                y2 = y1;
                y1 = SaturateSection(t, drive);
                out[i] = static_cast<float>(t);
            }
        }
        else
        {
            for (int32_t i = start; i < end; ++i)
            {
                const double x = in[i];
                const double t = ClampSection(b0 * x + b1 * x1 + b2 * x2 + c2 * y2 + c1 * y1, -100000, 100000);
                x2 = x1;
                x1 = x;
                y2 = y1;
                y1 = t;
                out[i] = static_cast<float>(t);
            }
        }
        r.y1 = y1;
        r.x1 = x1;
        r.y2 = y2;
        r.x2 = x2;
    }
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

void ZeFilterFast::Reset(const ZeFilterContext& context, ZeFilterState* state)
{
    ResetSectionState(context, static_cast<State&>(*state));
}

// One sample with feedback or children. Unlike in the biquad, child 1 and the saturation act on
// the difference that drives both integrators, so they shape the filter from within. Child 0 runs
// on the feedback signal, and further children are not called here.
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
    r.u3 = d;
    r.u1 = k.a1 * r.ic1 + k.a2 * d;
    r.u2 = r.ic2 + k.a2 * r.ic1 + k.a3 * d;
    // The trapezoidal integrator update: with ic1 = 0.2 and u1 = 0.5 the new ic1 is 0.8. It has to
    // follow both u lines, as u2 still needs the old ic1.
    r.ic1 = 2 * r.u1 - r.ic1;
    r.ic2 = 2 * r.u2 - r.ic2;
    double out = k.m0 * input + k.m1 * r.u1 + k.m2 * r.u2;
    if (s.control.useFeedback)
    {
        // The feedback is taken before the output saturation and joins the input at the next
        // sample.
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
    if (!s.control.ready || IsControlPoint(context, index))
    {
        const auto m = m_values.Read(context, channel, index);
        if (s.control.Changed(m))
            ZeStateVariableFilter::Setup(s.coefficients, m_kind, m.gain, m.frequency, context.sampleRate, m.q);
        s.control.Take(m);
    }
    const double x = in;
    if (s.control.useFeedback || GetChildCount() > 0)
        return static_cast<float>(ProcessFeedbackSample(context, s, channel, index, x));
    FastRecord& r = s.records[static_cast<size_t>(channel.channel)];
    const ZeStateVariableFilter& k = s.coefficients;
    double u3 = x - r.ic2;
    // Saturation applies twice, to the integrators' input here and to the mixed output below. The
    // returned sample is therefore saturated, which the biquad's is not.
    if (s.control.saturate)
        u3 = SaturateSection(u3, s.control.drive);
    r.u3 = u3;
    r.u1 = k.a1 * r.ic1 + k.a2 * u3;
    r.u2 = r.ic2 + k.a2 * r.ic1 + k.a3 * u3;
    r.ic1 = 2 * r.u1 - r.ic1;
    r.ic2 = 2 * r.u2 - r.ic2;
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
    const int32_t piece = m_values.IsShapeConstant() ? std::max(count, 1) : context.controlInterval;
    for (int32_t start = 0; start < count; start += piece)
    {
        const auto m = m_values.Read(context, channel, start);
        if (s.control.Changed(m))
            ZeStateVariableFilter::Setup(s.coefficients, m_kind, m.gain, m.frequency, context.sampleRate, m.q);
        s.control.Take(m);
        const ZeStateVariableFilter k = s.coefficients;
        // A setting below 1e-8 has a fourth power below 1e-32, too little to move a double in
        // SaturateSection, so leaving the curve out gives the same samples as ProcessSample.
        const double drive = m.drive >= 1e-8 ? s.control.drive : 0.0;
        FastRecord v = r;
        const int32_t end = std::min(count, start + piece);
        for (int32_t i = start; i < end; ++i)
        {
            const double x = in[i];
            double u3 = x - v.ic2;
            if (drive != 0.0)
                u3 = SaturateSection(u3, drive);
            v.u3 = u3;
            v.u1 = k.a1 * v.ic1 + k.a2 * u3;
            v.u2 = v.ic2 + k.a2 * v.ic1 + k.a3 * u3;
            v.ic1 = 2 * v.u1 - v.ic1;
            v.ic2 = 2 * v.u2 - v.ic2;
            double y = k.m0 * x + k.m1 * v.u1 + k.m2 * v.u2;
            if (drive != 0.0)
                y = SaturateSection(y, drive);
            out[i] = static_cast<float>(y);
        }
        // Stores the whole record, including fb, which the loop carries along unchanged.
        r = v;
    }
}
