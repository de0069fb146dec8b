// The saturation nodes of the filter and shaper networks.
#include "networks/filters/ZeFilterSaturation.h"

#include "dsp/ZeSaturator.h"
#include "kernels/ZeBlendKernels.h"
#include "kernels/ZePrecisionKernels.h"

#include <algorithm>
#include <cmath>

namespace
{
inline double ClampSaturation(double v, double lo, double hi) noexcept
{
    // Both comparisons are false for a NaN, so it comes out unchanged rather than at a limit.
    return std::min(std::max(v, lo), hi);
}
} // namespace

// One saturator serves all channels, while each channel keeps its own record. The channel vector
// stays empty until Reset sizes it, and both process methods index it unchecked, so Reset has to
// come first.
class ZeFilterSaturation::State final : public ZeFilterState
{
public:
    ZeSaturator saturator;
    std::vector<ZeSaturatorState> channels;
    /// Which form set the saturator up last (its depth differs): none, a sample, a block.
    enum class SetUp : uint8_t
    {
        None,
        Sample,
        Block
    };
    SetUp setUp = SetUp::None;
};

void ZeFilterSaturation::SetParameters(const ZeArray<ZeString>& parameters)
{
    using F = ZeFilterValue::Fallback;
    Bind(m_mix, parameters, 0, F::D);
    Bind(m_shape, parameters, 1, F::Zero);
    Bind(m_shapeParameter, parameters, 2, F::Zero);
    Bind(m_drive, parameters, 3, F::Minus1000);
    Bind(m_inputGain, parameters, 4, F::Zero);
    Bind(m_outputGain, parameters, 5, F::Zero);
    // Reads the values bound above, so it must stay last. A single varying parameter, even a gain
    // or the mix, makes the whole node count as varying and sets the saturator up repeatedly.
    m_constant = m_mix->IsConstant() && m_shape->IsConstant() && m_shapeParameter->IsConstant() &&
                 m_drive->IsConstant() && m_inputGain->IsConstant() && m_outputGain->IsConstant();
}

ZeFilterState* ZeFilterSaturation::CreateState(const ZeFilterContext&)
{
    return new State();
}

int64_t ZeFilterSaturation::GetStateSamples(const ZeFilterContext& context) const
{
    return StateWithRecords<State, ZeSaturatorState>(context);
}

void ZeFilterSaturation::Reset(const ZeFilterContext& context, ZeFilterState* state)
{
    const ResetScope scope(*this, context);
    auto& s = static_cast<State&>(*state);
    // Forces the next process call to run Refresh, the only way a constant node picks up its shape
    // and depth again.
    s.setUp = State::SetUp::None;
    s.channels.assign(static_cast<size_t>(std::max(context.channels, 0)), ZeSaturatorState{});
}

void ZeFilterSaturation::Refresh(const ZeFilterContext& context, const ZeFilterChannelContext& channel, int32_t index,
                                 State& s, bool block)
{
    // Clamping comes before rounding, so the type stays within 0 to 8; 2.6 selects 3.
    const int32_t type =
        static_cast<int32_t>(std::lround(ClampSaturation(m_shape->GetValue(context, channel, index), 0, 8)));
    // Positive decibels count as 0, which keeps the depth at 1 or below. At -20 the block form
    // gets 0.1 and the sample form about 0.316.
    const double drive = std::min(m_drive->GetValue(context, channel, index), 0.0);
    const double depth = std::pow(10.0, drive / (block ? 20 : 40));
    s.saturator.Setup(type, depth, IsCompensated(), false);
    // The saturator returns the fully shaped signal; the callers blend in the dry input
    // themselves, after the output gain.
    s.saturator.mix = 1.0f;
    s.saturator.asymmetry =
        static_cast<float>(ClampSaturation(m_shapeParameter->GetValue(context, channel, index), 0, 10));
    // Remembering the form makes a switch between sample and block processing set the depth again,
    // even with constant parameters.
    s.setUp = block ? State::SetUp::Block : State::SetUp::Sample;
}

double ZeFilterSaturation::Gain(ZeFilterValue& value, const ZeFilterContext& context,
                                const ZeFilterChannelContext& channel, int32_t index)
{
    // The limits bound the factor to roughly 0.004 to 251; 6 dB gives about 1.995.
    return std::pow(10.0, ClampSaturation(value.GetValue(context, channel, index), -48, 48) / 20);
}

float ZeFilterSaturation::ProcessSample(const ZeFilterContext& context, ZeFilterState* state,
                                        const ZeFilterChannelContext& channel, int32_t index, float in)
{
    auto& s = static_cast<State&>(*state);
    const bool setUp = s.setUp == State::SetUp::Sample;
    // Between control points the shape, its parameter and the depth hold their values, while the
    // gains and the mix below are read for every sample.
    if (m_constant ? !setUp : (!setUp || IsControlPoint(context, index)))
        Refresh(context, channel, index, s, false);
    const double gainIn = Gain(*m_inputGain, context, channel, index);
    const double gainOut = Gain(*m_outputGain, context, channel, index);
    const double mix = ClampSaturation(m_mix->GetValue(context, channel, index), 0, 1);
    ZeSaturatorState& st = s.channels[static_cast<size_t>(channel.channel)];
    const double wet =
        gainOut * s.saturator.sampleRoutine(s.saturator, st, static_cast<float>(gainIn * static_cast<double>(in)));
    // With in 0.4, wet 0.8 and mix 0.25 the result is 0.5.
    return static_cast<float>(in + mix * (wet - in));
}

void ZeFilterSaturation::ProcessBlock(const ZeFilterContext& context, ZeFilterState* state,
                                      const ZeFilterChannelContext& channel, const float* in, float* out, int32_t count)
{
    auto& s = static_cast<State&>(*state);
    ZeSaturatorState& st = s.channels[static_cast<size_t>(channel.channel)];
    // A constant node takes the block in one pass. Otherwise the control interval is the loop's
    // step and must be above 0 for the loop to advance.
    const int32_t piece = m_constant ? std::max(count, 1) : context.controlInterval;
    constexpr int32_t kRun = 256;
    float wet[kRun];
    float mix[kRun];
    for (int32_t start = 0; start < count; start += piece)
    {
        if (!m_constant || s.setUp != State::SetUp::Block)
            Refresh(context, channel, start, s, true);
        // Both gains are read once at the start of the piece and hold throughout it, unlike in
        // ProcessSample.
        const auto gainIn = static_cast<float>(Gain(*m_inputGain, context, channel, start));
        const auto gainOut = static_cast<float>(Gain(*m_outputGain, context, channel, start));
        const int32_t end = std::min(count, start + piece);
        // The saturator works on a scaled copy in runs of the stack buffer, so the caller's input
        // stays as it was (it may be the output).
        for (int32_t at = start; at < end; at += kRun)
        {
            // A constant block of 600 samples runs as 256, 256 and 88; the same channel record
            // passes through all three, so the runs continue one another.
            const int32_t n = std::min(kRun, end - at);
            scaleConvertFloatToFloat(wet, in + at, n, gainIn);
            s.saturator.blockRoutine(s.saturator, st, wet, wet, n);
            scaleConvertFloatToFloat(wet, wet, n, gainOut);
            // The mix of every sample, clamped to 0..1, crossfades the dry input into the wet run.
            m_mix->FillClamped(context, channel, at, n, mix, 0.0f, 1.0f);
            // Output is written only for the run just read, so when in and out are the same buffer
            // the later runs still find their dry input.
            crossfadeFloat(out + at, in + at, wet, n, mix);
        }
    }
}
