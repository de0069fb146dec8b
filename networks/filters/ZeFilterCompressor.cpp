// The dynamics and reduction nodes of the filter and shaper networks.
#include "networks/filters/ZeFilterCompressor.h"

#include "kernels/ZeBlendKernels.h"

#include <algorithm>
#include <cmath>

namespace
{

inline double ClampDynamics(double v, double lo, double hi) noexcept
{
    return std::min(std::max(v, lo), hi);
}

// The block paths of the reductions mix in runs of this many samples on the stack.
constexpr int32_t kMixRun = 256;

// exp(-1 / samples), or 0 for a time below 1e-10 samples.
double TimeCoefficient(double seconds, double sampleRate) noexcept
{
    // Times are held between 0 and 100 s. At 48000 Hz, 0.01 s makes 480 samples and a coefficient
    // of about 0.9979.
    const double samples = ClampDynamics(seconds, 0, 100) * sampleRate;
    // The early 0 keeps the division away from zero samples. As a follower weight it means no
    // memory: the level jumps straight to the envelope.
    return samples < 1e-10 ? 0.0 : std::exp(-1.0 / samples);
}

// One channel's follower. The peak is a squared amplitude, while the level is a plain amplitude
// that can be compared with the linear threshold.
struct CompressorRecord
{
    double peak;
    double level;
};

// One channel's resampling position and values. Counter and trigger are both measured in samples,
// and the trigger may have a fraction.
struct RateRecord
{
    float held, previous, lastInput, counter, trigger;
};

} // namespace

// ---- Compressor ----------------------------------------------------------------------------------

class ZeFilterCompressor::State final : public ZeFilterState
{
public:
    // One set of gains serves all channels; only the peak and level are kept per channel.
    Gains gains;
    std::vector<CompressorRecord> records;
    // Cleared by Reset and set by Refresh, so the first sample after a Reset computes the gains
    // even away from a control point.
    bool setUp = false;
};

void ZeFilterCompressor::SetParameters(const ZeArray<ZeString>& parameters)
{
    using F = ZeFilterValue::Fallback;
    Bind(m_threshold, parameters, 0, F::Zero);
    Bind(m_ratio, parameters, 1, F::MaxInt1000);
    Bind(m_attack, parameters, 2, F::Zero);
    Bind(m_release, parameters, 3, F::Hundredth);
    // With four constant parameters, one Refresh after a Reset is enough and both process paths
    // skip the later ones.
    m_constant =
        m_threshold->IsConstant() && m_ratio->IsConstant() && m_attack->IsConstant() && m_release->IsConstant();
}

ZeFilterState* ZeFilterCompressor::CreateState(const ZeFilterContext&)
{
    // The new state has no records yet. Reset must size them before any processing, which indexes
    // them by channel without a check.
    return new State();
}

int64_t ZeFilterCompressor::GetStateSamples(const ZeFilterContext& context) const
{
    return StateWithRecords<State, CompressorRecord>(context);
}

void ZeFilterCompressor::Reset(const ZeFilterContext& context, ZeFilterState* state)
{
    const ResetScope scope(*this, context);
    auto& s = static_cast<State&>(*state);
    s.setUp = false;
    // A negative channel count gives an empty list. Each follower starts again from silence.
    s.records.assign(static_cast<size_t>(std::max(context.channels, 0)), CompressorRecord{0.0, 0.0});
}

// Turns the parameters into the shared gains. The caller chooses the lowest ratio, which must be
// above 0 because the slope divides by it.
void ZeFilterCompressor::Refresh(const ZeFilterContext& context, const ZeFilterChannelContext& channel, int32_t index,
                                 State& s, double lowestRatio)
{
    Gains& g = s.gains;
    g.thresholdDb = ClampDynamics(m_threshold->GetValue(context, channel, index), -200, 200);
    g.threshold = std::pow(10.0, g.thresholdDb / 20);
    const double ratio = ClampDynamics(m_ratio->GetValue(context, channel, index), lowestRatio, 1e10);
    // The slope is the gain change in dB for each dB above the threshold: ratio 4 gives -0.75,
    // ratio 1 gives 0, and ratio 0.5 gives +1, which raises the signal.
    g.slope = 1 / ratio - 1;
    g.attack = TimeCoefficient(m_attack->GetValue(context, channel, index), context.sampleRate);
    g.release = TimeCoefficient(m_release->GetValue(context, channel, index), context.sampleRate);
    s.setUp = true;
}

// A decaying peak of the squared input feeds a smoothed level, and only the part of that level
// above the threshold changes the gain. Peak and level are updated in place, so samples must come
// in order.
float ZeFilterCompressor::ProcessKernel(const Gains& g, double& peak, double& level, float x) noexcept
{
    peak = std::max(g.peakDecay * peak, static_cast<double>(x) * x);
    const double e = std::sqrt(peak);
    // A rising envelope uses the attack weight, a falling or equal one the release weight.
    const double c = e > level ? g.attack : g.release;
    // The follower moves from its level towards the envelope by the weights c and 1 - c.
    level = level * c + e * (1 - c);
    // Leaving here also keeps the logarithm away from a level of 0, as the threshold is at least
    // 1e-10.
    if (level <= g.threshold)
        return x;
    // The two factors are 20 / ln 10 and its inverse, turning natural logarithms into dB and back.
    // With a threshold of -20 dB, ratio 4 and level 1 (0 dB), the gain is 20 x -0.75 = -15 dB, or
    // about 0.178.
    const double gain = std::exp((std::log(level) * 8.685889638065037 - g.thresholdDb) * g.slope * 0.11512925464970228);
    return static_cast<float>(x * gain);
}

float ZeFilterCompressor::ProcessSample(const ZeFilterContext& context, ZeFilterState* state,
                                        const ZeFilterChannelContext& channel, int32_t index, float in)
{
    auto& s = static_cast<State&>(*state);
    if (m_constant ? !s.setUp : (!s.setUp || IsControlPoint(context, index)))
        Refresh(context, channel, index, s, 1.0);
    CompressorRecord& r = s.records[static_cast<size_t>(channel.channel)];
    return ProcessKernel(s.gains, r.peak, r.level, in);
}

void ZeFilterCompressor::ProcessBlock(const ZeFilterContext& context, ZeFilterState* state,
                                      const ZeFilterChannelContext& channel, const float* in, float* out, int32_t count)
{
    auto& s = static_cast<State&>(*state);
    CompressorRecord& r = s.records[static_cast<size_t>(channel.channel)];
    // Constant settings make the block one piece. Otherwise 100 samples at an interval of 32 give
    // pieces starting at 0, 32, 64 and 96, the last one 4 long.
    const int32_t piece = m_constant ? std::max(count, 1) : context.controlInterval;
    for (int32_t start = 0; start < count; start += piece)
    {
        // The block path takes ratios below 1 (an expander); the per-sample path holds them at 1.
        if (!m_constant || !s.setUp)
            Refresh(context, channel, start, s, 1e-10);
        const int32_t end = std::min(count, start + piece);
        for (int32_t i = start; i < end; ++i)
            out[i] = ProcessKernel(s.gains, r.peak, r.level, in[i]);
    }
}

// ---- Bit reduction -------------------------------------------------------------------------------

void ZeFilterBitReduction::SetParameters(const ZeArray<ZeString>& parameters)
{
    using F = ZeFilterValue::Fallback;
    Bind(m_mix, parameters, 0, F::D);
    Bind(m_bits, parameters, 1, F::Four);
    Bind(m_offset, parameters, 2, F::Zero);
}

float ZeFilterBitReduction::ProcessSample(const ZeFilterContext& context, ZeFilterState*,
                                          const ZeFilterChannelContext& channel, int32_t index, float in)
{
    const double mix = ClampDynamics(m_mix->GetValue(context, channel, index), 0, 1);
    const double b = ClampDynamics(m_bits->GetValue(context, channel, index), 1, m_fullDepth);
    // No mix or full depth leaves the sample exactly as it came, without a rounding step.
    if (mix <= 1e-8 || b >= m_fullDepth - 1e-10)
        return in;
    const double o = ClampDynamics(m_offset->GetValue(context, channel, index), -4, 4);
    // The offset moves even and odd channels apart: 8 bits with an offset of 1 give 9 on channel 0
    // and 7 on channel 1. The floor of 1 is applied again because the offset can go below it.
    const double bits = std::max(channel.channel % 2 == 0 ? b + o : b - o, 1.0);
    // The factor is ln 2, so q is 2 to the power of bits, and fractional depths work too. At 4
    // bits q is 16: an input of 0.3 becomes 4.8, rounds to 5 and comes out as 0.3125.
    const float q = std::exp(static_cast<float>(bits) * 0.6931472f);
    const float y = std::nearbyint(in * q) / q;
    return static_cast<float>(in + mix * (y - in));
}

void ZeFilterBitReduction::ProcessBlock(const ZeFilterContext& context, ZeFilterState*,
                                        const ZeFilterChannelContext& channel, const float* in, float* out,
                                        int32_t count)
{
    for (int32_t start = 0; start < count; start += context.controlInterval)
    {
        const int32_t end = std::min(count, start + context.controlInterval);
        const double mix = ClampDynamics(m_mix->GetValue(context, channel, start), 0, 1);
        const double b = ClampDynamics(m_bits->GetValue(context, channel, start), 1, m_fullDepth);
        // The bypass is decided by the interval's first sample, so a mix that rises from 0 inside
        // the interval takes effect at the next one.
        if (mix <= 1e-8 || b >= m_fullDepth - 1e-10)
        {
            if (in != out)
                std::copy(in + start, in + end, out + start);
            continue;
        }
        // Depth and offset hold for the whole interval, whereas the mix is filled in for each
        // sample below.
        const double o = ClampDynamics(m_offset->GetValue(context, channel, start), -4, 4);
        const double bits = std::max(channel.channel % 2 == 0 ? b + o : b - o, 1.0);
        const float q = std::exp(static_cast<float>(bits) * 0.6931472f);
        const float step = 1.0f / q;
        for (int32_t at = start; at < end; at += kMixRun)
        {
            const int32_t n = std::min(kMixRun, end - at);
            // The reduced signal has its own buffer because out may be the same memory as in, and
            // the crossfade still needs the unreduced input.
            float reduced[kMixRun];
            float mix[kMixRun];
            for (int32_t k = 0; k < n; ++k)
                reduced[k] = std::nearbyint(in[at + k] * q) * step;
            m_mix->FillClamped(context, channel, at, n, mix, 0.0f, 1.0f);
            crossfadeFloat(out + at, in + at, reduced, n, mix);
        }
    }
}

// ---- Sample-rate reduction -----------------------------------------------------------------------

class ZeFilterSRReduction::State final : public ZeFilterState
{
public:
    std::vector<RateRecord> records;
};

void ZeFilterSRReduction::SetParameters(const ZeArray<ZeString>& parameters)
{
    using F = ZeFilterValue::Fallback;
    Bind(m_mix, parameters, 0, F::D);
    Bind(m_rate, parameters, 1, F::F);
    Bind(m_spread, parameters, 2, F::Zero);
}

ZeFilterState* ZeFilterSRReduction::CreateState(const ZeFilterContext&)
{
    return new State();
}

int64_t ZeFilterSRReduction::GetStateSamples(const ZeFilterContext& context) const
{
    return StateWithRecords<State, RateRecord>(context);
}

void ZeFilterSRReduction::Reset(const ZeFilterContext& context, ZeFilterState* state)
{
    const ResetScope scope(*this, context);
    // With counter and trigger both 0, the first sample triggers at once and loads the first step.
    static_cast<State&>(*state).records.assign(static_cast<size_t>(std::max(context.channels, 0)), RateRecord{});
}

namespace
{
// One sample of the reduction: a new held value at each trigger, then the held line extrapolated.
float ReduceRate(RateRecord& r, float in, float step) noexcept
{
    if (r.counter >= r.trigger)
    {
        r.previous = r.held;
        // The trigger's fraction places the new value between the last two inputs: a trigger of
        // 2.5 fires at counter 3 and takes the point halfway between them.
        r.held = r.lastInput + (in - r.lastInput) * (r.trigger - std::trunc(r.trigger));
        const float whole = std::ceil(r.trigger);
        r.counter -= whole;
        // The fraction is carried over, so the average spacing stays at the step. With a step of
        // 2.5, a trigger of 2.5 becomes 2.5 - 3 + 2.5 = 2, while the counter goes back to 0.
        r.trigger = r.trigger - whole + step;
    }
    r.lastInput = in;
    // For a steady step of 4, the weight on (held - previous) runs -1, -0.75, -0.5, -0.25 before
    // the next trigger.
    const float held = r.previous + (r.held - r.previous) * (r.counter - r.trigger) / step;
    r.counter += 1.0f;
    return held;
}
} // namespace

// Gives the samples between triggers, at least 1, so ReduceRate can divide by it. At 48000 Hz a
// rate of 12000 gives 4; a spread of 1 makes that 8 on odd channels and 2 on even ones.
float ZeFilterSRReduction::Step(const ZeFilterContext& context, const ZeFilterChannelContext& channel, int32_t index)
{
    const double rate = std::min(m_rate->GetValue(context, channel, index), context.sampleRate);
    const double m2 = std::pow(2.0, ClampDynamics(m_spread->GetValue(context, channel, index), -1, 1));
    const double factor = channel.channel % 2 == 1 ? m2 : 1 / m2;
    return static_cast<float>(std::max(1.0, factor * context.sampleRate / std::max(rate, 20.0)));
}

float ZeFilterSRReduction::ProcessSample(const ZeFilterContext& context, ZeFilterState* state,
                                         const ZeFilterChannelContext& channel, int32_t index, float in)
{
    RateRecord& r = static_cast<State&>(*state).records[static_cast<size_t>(channel.channel)];
    // The reduction runs before the mix is read, so the record moves on even at a mix of 0.
    const float held = ReduceRate(r, in, Step(context, channel, index));
    const double mix = ClampDynamics(m_mix->GetValue(context, channel, index), 0, 1);
    return static_cast<float>(in + mix * (held - in));
}

void ZeFilterSRReduction::ProcessBlock(const ZeFilterContext& context, ZeFilterState* state,
                                       const ZeFilterChannelContext& channel, const float* in, float* out,
                                       int32_t count)
{
    // The loop works on a copy of the record, which must be written back at the end; a return
    // added in between would lose the position.
    RateRecord r = static_cast<State&>(*state).records[static_cast<size_t>(channel.channel)];
    for (int32_t start = 0; start < count; start += context.controlInterval)
    {
        const int32_t end = std::min(count, start + context.controlInterval);
        if (m_mix->GetValue(context, channel, start) <= 1e-8)
        {
            if (in != out)
                std::copy(in + start, in + end, out + start);
            // The record stands still through a bypassed interval and goes on from the same
            // position once the mix is back.
            continue;
        }
        const float step = Step(context, channel, start);
        for (int32_t at = start; at < end; at += kMixRun)
        {
            const int32_t n = std::min(kMixRun, end - at);
            float held[kMixRun];
            float mix[kMixRun];
            for (int32_t k = 0; k < n; ++k)
                held[k] = ReduceRate(r, in[at + k], step);
            m_mix->FillClamped(context, channel, at, n, mix, 0.0f, 1.0f);
            crossfadeFloat(out + at, in + at, held, n, mix);
        }
    }
    static_cast<State&>(*state).records[static_cast<size_t>(channel.channel)] = r;
}
