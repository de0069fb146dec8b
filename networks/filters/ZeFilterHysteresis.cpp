// The hysteresis shaper of the filter and shaper networks.
#include "networks/filters/ZeFilterHysteresis.h"

#include "dsp/ZeSaturator.h"
#include "dsp/filters/ZeBiquad.h"
#include "kernels/ZeBiquadKernels.h"
#include "networks/filters/ZeFilterBiquad.h"

#include <algorithm>
#include <cmath>

namespace
{

// Shapes each sample in up to three stages and ends with a recursive high-pass. ReadSettings takes
// a snapshot of the bound values, Stages applies it to one sample, and the high-pass then works on
// the staged result with its own memory per channel. The sample path reads the settings for every
// sample, the block path once per control interval. SetParameters and Reset must both come before
// processing: the first binds the values, the second sizes the channel records and sets up the
// high-pass.
inline double ClampHysteresis(double v, double lo, double hi) noexcept
{
    return std::min(std::max(v, lo), hi);
}

// v^e keeping the sign of v, so that the curves continue oddly below 0.
inline double SignedPower(double v, double e) noexcept
{
    return v < 0 ? -std::pow(-v, e) : std::pow(v, e);
}

// The weight polynomial of a harmonic: P(0) = 0 and P(1) = 1 for every shape.
double HarmonicWeight(double t, double shape) noexcept
{
    // A positive shape blends t with t^4, a negative one blends t with 1 - (1 - t)^4. At t = 0.5,
    // shape 1 gives 0.0625, shape 0 gives 0.5 and shape -1 gives 0.9375.
    const double t2 = t * t, t4 = t2 * t2;
    if (shape > 0)
        return (1 - shape) * t + shape * t4;
    return (1 - 3 * shape) * t + 6 * shape * t2 - 4 * shape * t2 * t + shape * t4;
}

} // namespace

struct ZeFilterHysteresis::Channel
{
    ZeSaturatorState first;
    ZeSaturatorState second;
    ZeBiquadSectionState highPass; // the final high-pass
};

// Each half of the curve is an arc with its own exponent, and tension 0 makes both exponents 1,
// hence the straight line. Tension 0.5 gives exponents of about 2.41 and 0.5: c = 0.25 drops to
// about 0.04 and c = 0.75 rises to about 0.96, an S shape. The floor of 1e-10 keeps the logarithm
// finite at the ends of the tension range, where an exponent would otherwise become 0 and its
// reciprocal infinite.
double ZeBendCurve::Evaluate(double c, double tension) noexcept
{
    const double t = ClampHysteresis(tension, -1, 1);
    const double h = 0.6931471805599453 / -std::log(std::max(1e-10, 0.5 + 0.5 * t));
    const double r = 0.6931471805599453 / -std::log(std::max(1e-10, 0.5 - 0.5 * t));
    if (c < 0.5)
        return 0.5 * (1 - SignedPower(std::max(0.0, 1 - SignedPower(2 * c, h)), 1 / h));
    return 0.5 + 0.5 * (1 - std::pow(std::max(0.0, 1 - std::pow(2 * c - 1, r)), 1 / r));
}

class ZeFilterHysteresis::State final : public ZeFilterState
{
public:
    ZeSaturator shapers[2];
    ZeBiquad highPass;
    std::vector<Channel> channels;
};

void ZeFilterHysteresis::SetParameters(const ZeArray<ZeString>& parameters)
{
    using F = ZeFilterValue::Fallback;
    const F defaults[11] = {F::D,    F::Zero,  F::D,   F::Zero,  F::Zero, F::Six,
                            F::Zero, F::Tenth, F::One, F::Tenth, F::Zero};
    // All values are built in locals and moved into the members afterwards, so an exception from
    // Create leaves the previous parameters in place.
    std::unique_ptr<ZeFilterValue> values[11];
    std::unique_ptr<ZeFilterValue> harmonics[4][3];
    for (int32_t k = 0; k < 11; ++k)
        values[k].reset(ZeFilterValue::Create(parameters, k, defaults[k]));
    // The harmonics follow the 11 plain values in groups of three: the gain (k = 1) of harmonic 4
    // (g = 2) is parameter 11 + 6 + 1 = 18.
    for (int32_t g = 0; g < 4; ++g)
        for (int32_t k = 0; k < 3; ++k)
            harmonics[g][k].reset(ZeFilterValue::Create(parameters, 11 + 3 * g + k, F::Zero));
    for (int32_t k = 0; k < 11; ++k)
        m_values[k] = std::move(values[k]);
    for (int32_t g = 0; g < 4; ++g)
        for (int32_t k = 0; k < 3; ++k)
            m_harmonics[g][k] = std::move(harmonics[g][k]);
}

ZeFilterState* ZeFilterHysteresis::CreateState(const ZeFilterContext&)
{
    auto state = std::make_unique<State>();
    for (ZeSaturator& shaper : state->shapers)
        shaper.Setup(0, 0, true, false);
    return state.release();
}

int64_t ZeFilterHysteresis::GetStateSamples(const ZeFilterContext& context) const
{
    return StateWithRecords<State, Channel>(context);
}

void ZeFilterHysteresis::Reset(const ZeFilterContext& context, ZeFilterState* state)
{
    const ResetScope scope(*this, context);
    auto& s = static_cast<State&>(*state);
    s.channels.assign(static_cast<size_t>(std::max(context.channels, 0)), Channel{});
    s.highPass.Setup(ZeBiquad::HighPass, 0, 10, context.sampleRate, 0.7071067811865476);
}

ZeFilterHysteresis::Settings ZeFilterHysteresis::ReadSettings(const ZeFilterContext& context,
                                                              const ZeFilterChannelContext& channel, int32_t index)
{
    Settings v;
    for (int32_t k = 0; k < 7; ++k)
        v.values[k] = m_values[k]->GetValue(context, channel, index);
    for (int32_t g = 0; g < 4; ++g)
        for (int32_t k = 0; k < 3; ++k)
            v.harmonics[g][k] = m_harmonics[g][k]->GetValue(context, channel, index);
    return v;
}

// The bend value travels through the stages and ends up steering the harmonics, so the stages
// cannot be reordered. The shapers belong to the state and are set up again here for each sample,
// so channels of one state must not run at the same time.
double ZeFilterHysteresis::Stages(State& s, Channel& ch, const Settings& v, double x)
{
    const double c = ClampHysteresis(x, -1, 1);
    double y = x;
    double bend = c;

    // The asymmetric stage: one side of the wave saturates, blended in by the bend of the input.
    const double a = v.values[0];
    // Only a constant 0 skips the stage. A skipped stage leaves bend at the clamped input and lets
    // y keep values beyond -1..1, while a varying amount that happens to be 0 still runs the bend
    // curve.
    if (!(m_values[0]->IsConstant() && std::fabs(a) <= 1e-8))
    {
        const double sat = static_cast<float>(ZeSoftSaturation(static_cast<float>(c)));
        const double amount = std::fabs(a);
        double changed = c;
        // A positive amount changes the negative half of the wave, a negative amount the positive
        // half. Up to 1 it blends towards the saturated value, above 1 it divides that value; both
        // formulas give sat at exactly 1, so there is no jump.
        if ((a >= 0 && c < 0) || (a < 0 && c > 0))
            changed = amount > 1 ? sat / amount : c + amount * (sat - c);
        bend = ZeBendCurve::Evaluate(c, v.values[1]);
        y = bend * changed + (1 - bend) * x;
    }

    // The shaper stage: one or two saturator shapes of the magnitude, then the warp undone.
    const double shaperMix = v.values[2];
    if (!(m_values[2]->IsConstant() && shaperMix <= 1e-8))
    {
        // The shapers see only the magnitude, limited to 1; the sign of y is put back after the
        // warp.
        const float m = static_cast<float>(std::min(std::fabs(y), 1.0));
        const int32_t firstType = static_cast<int32_t>(std::lround(ClampHysteresis(v.values[4], 0, 8)));
        const int32_t secondType = static_cast<int32_t>(std::lround(ClampHysteresis(v.values[5], 0, 8)));
        s.shapers[0].Setup(firstType, 0, true, false);
        s.shapers[0].mix = 1.0f;
        double shaped = s.shapers[0].sampleRoutine(s.shapers[0], ch.first, m);
        // With equal types the second shape is not run, and bend then keeps its earlier value for
        // the harmonics.
        if (secondType != firstType)
        {
            s.shapers[1].Setup(secondType, 0, true, false);
            s.shapers[1].mix = 1.0f;
            const double second = s.shapers[1].sampleRoutine(s.shapers[1], ch.second, m);
            bend = ZeBendCurve::Evaluate(c, v.values[6]);
            shaped = bend * second + (1 - bend) * shaped;
        }
        double w = m + ClampHysteresis(shaperMix, 0, 1) * (shaped - m);
        // Each warp leaves 0 and 1 where they are: 0.5 becomes 0.25, 0.125 or about 0.585 for
        // warps 1, 2 and 3.
        switch (std::lround(ClampHysteresis(v.values[3], 0, 3)))
        {
        case 1: w = w * w; break;
        case 2: w = w * w * w; break;
        case 3: w = std::log2(1 + w); break;
        default: break;
        }
        y = y < 0 ? -w : w;
    }

    // The harmonics 2 to 5, weighted by polynomials of the last bend value.
    double weights[4];
    bool any = false;
    for (int32_t g = 0; g < 4; ++g)
    {
        const double offset = v.harmonics[g][0];
        const double t = bend * v.harmonics[g][1];
        const double shape = v.harmonics[g][2];
        // Offset and gain of 0 give a weight of exactly 0. If all four weights are 0, y skips the
        // clamping below and leaves unchanged.
        weights[g] = t + offset == 0 ? 0.0 : ClampHysteresis(offset + HarmonicWeight(t, shape), -1, 1);
        any = any || weights[g] != 0.0;
    }
    if (any)
    {
        // These are the Chebyshev polynomials, which turn cos(a) into cos(n x a); this holds only
        // within -1..1, hence the clamp. The second and fourth are -1 and 1 at u = 0, a constant
        // offset that the high-pass takes out.
        const double u = ClampHysteresis(y, -1, 1);
        const double u2 = u * u;
        const double t2 = 2 * u2 - 1;
        const double t3 = 4 * u2 * u - 3 * u;
        const double t4 = 8 * u2 * u2 - 8 * u2 + 1;
        const double t5 = 16 * u2 * u2 * u - 20 * u2 * u + 5 * u;
        y = u + weights[0] * t2 + weights[1] * t3 + weights[2] * t4 + weights[3] * t5;
    }
    return y;
}

// The clamped output is what goes into the history, so the feedback stays bounded too.
double ZeFilterHysteresis::HighPass(const State& s, Channel& ch, double y) noexcept
{
    const ZeBiquad& b = s.highPass;
    ZeBiquadSectionState& h = ch.highPass;
    const double out =
        ClampHysteresis(b.b0 * y + b.b1 * h.x1 + b.b2 * h.x2 + b.c2 * h.y2 + b.c1 * h.y1, -100000, 100000);
    h.x2 = h.x1;
    h.x1 = y;
    h.y2 = h.y1;
    h.y1 = out;
    return out;
}

float ZeFilterHysteresis::ProcessSample(const ZeFilterContext& context, ZeFilterState* state,
                                        const ZeFilterChannelContext& channel, int32_t index, float in)
{
    auto& s = static_cast<State&>(*state);
    Channel& ch = s.channels[static_cast<size_t>(channel.channel)];
    const double y = Stages(s, ch, ReadSettings(context, channel, index), in);
    return static_cast<float>(HighPass(s, ch, y));
}

void ZeFilterHysteresis::ProcessBlock(const ZeFilterContext& context, ZeFilterState* state,
                                      const ZeFilterChannelContext& channel, const float* in, float* out, int32_t count)
{
    auto& s = static_cast<State&>(*state);
    Channel& ch = s.channels[static_cast<size_t>(channel.channel)];
    // The stages take the settings of each interval's first sample; then the high-pass runs over
    // the whole block of staged samples through the section kernel.
    for (int32_t start = 0; start < count; start += context.controlInterval)
    {
        // The interval must be above 0 for the loop to advance. With 100 samples and an interval
        // of 32, the last pass covers samples 96 to 99.
        const int32_t end = std::min(count, start + context.controlInterval);
        const Settings settings = ReadSettings(context, channel, start);
        for (int32_t i = start; i < end; ++i)
            out[i] = static_cast<float>(Stages(s, ch, settings, in[i]));
    }
    // Runs in place on the staged samples and carries on in the same channel record that HighPass
    // uses.
    filterBiquadFloat(&s.highPass, &ch.highPass, out, out, count);
}
