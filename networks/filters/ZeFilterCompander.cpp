// The compander of the filter and shaper networks.
#include "networks/filters/ZeFilterCompander.h"

#include "dsp/dynamics/ZeDynamicsProcessor.h"
#include "dsp/dynamics/ZeLevelDetector.h"

#include <algorithm>
#include <cmath>

namespace
{

// A value that is no number counts as the lower limit, so that the curve and the detector always
// have settings to work with.
inline double ClampCompander(double v, double lo, double hi) noexcept
{
    return v >= lo ? std::min(v, hi) : lo;
}

// The mapped parameters; a set-up runs again when one moves by 1e-10 or more.
struct CompanderSettings
{
    double amount = -1, gain = -1, threshold = -1, ratio = -1, attack = -1, release = -1, sampleRate = -1;

    bool Differs(const CompanderSettings& o) const noexcept
    {
        const double a[7] = {amount, gain, threshold, ratio, attack, release, sampleRate};
        const double b[7] = {o.amount, o.gain, o.threshold, o.ratio, o.attack, o.release, o.sampleRate};
        for (int32_t k = 0; k < 7; ++k)
            if (!(std::fabs(a[k] - b[k]) < 1e-10))
                return true;
        return false;
    }
};

constexpr double kInfiniteRatio = 1.7e308;

// The curve: one compression stage between the -140 dB floor and a top at +20 dB, so up to four
// points in all (a threshold below -76 dB adds the end of the stage's 96 dB range).
constexpr int32_t kCurvePoints = 8;
constexpr double kCurveTopDb = 20.0;
// The knee: the smoothing of the stage's threshold point, set at the first sample after Reset.
constexpr double kCurveSmoothing = 0.5;

} // namespace

class ZeFilterCompander::State final : public ZeFilterSerialState
{
public:
    ZeLevelDetector detector;
    ZeLevelDetectorSettings settings;
    /// The transfer curve's inputs: threshold (linear), ratio, smoothing, range and kind.
    ZeDynamicsStage curveStage{0.5, 1.0, 0.0, 96.0, 1};
    /// The stage the curve was last built from (none yet: a threshold that is no number).
    ZeDynamicsStage builtStage{std::nan(""), 0.0, 0.0, 96.0, 1};
    /// Output level over input level, its points moved to the square-root domain.
    ZeEnvelope curve;
    ZeEnvelopeFunction curveFunction;
    std::vector<std::unique_ptr<ZeLevelDetectorChannel>> channels;
    CompanderSettings current;
    bool needsSetUp = true;

    /// Builds the curve again when threshold, ratio or smoothing moved. The envelope's points are
    /// reserved by Reset and the function's segments fit its inline room, so nothing is allocated.
    void RebuildCurve()
    {
        if (curveStage.threshold == builtStage.threshold && curveStage.ratio == builtStage.ratio &&
            curveStage.smoothing == builtStage.smoothing)
            return;
        builtStage = curveStage;
        curve.DeleteAllPoints();
        ZeDynamicsProcessor::BuildCurve(&curveStage, 1, nullptr, curve, kCurveTopDb, false);
        // The detector reads the curve as the "Squared" shape mode does.
        ZeDynamicsProcessor::ConvertShapePoints(curve, 1);
        curveFunction.Build(curve, false, true);
    }
};

void ZeFilterCompander::SetParameters(const ZeArray<ZeString>& parameters)
{
    using F = ZeFilterValue::Fallback;
    Bind(m_amount, parameters, 0, F::One);
    Bind(m_gain, parameters, 1, F::Zero);
    Bind(m_threshold, parameters, 2, F::Minus40);
    Bind(m_ratio, parameters, 3, F::TwentyOne);
    Bind(m_attack, parameters, 4, F::Hundredth);
    Bind(m_release, parameters, 5, F::Tenth);
}

ZeFilterState* ZeFilterCompander::CreateState(const ZeFilterContext& context)
{
    auto state = std::make_unique<State>();
    CreateChildStates(context, *state);
    return state.release();
}

int64_t ZeFilterCompander::GetStateSamples(const ZeFilterContext& context) const
{
    // Each channel's detector is a heap block of its own beside the list that points at it; the
    // curve's point objects and their list are reserved beside the state.
    const int64_t channels = ChannelsOf(context);
    return Saturated(StateWithRecords<State, std::unique_ptr<ZeLevelDetectorChannel>>(context) +
                     Saturated(channels * BlockSamples(1, sizeof(ZeLevelDetectorChannel))) +
                     BlockSamples(kCurvePoints, sizeof(ZeEnvelopePoint) + 2 * sizeof(ZeEnvelopePoint*)) +
                     GetChildStateSamples(context));
}

void ZeFilterCompander::Reset(const ZeFilterContext& context, ZeFilterState* state)
{
    const ResetScope scope(*this, context);
    ZeFilterSerial::Reset(context, state);
    // The detector channels are made here, for the context's channel count, so that the first
    // processed sample (which resets them) allocates nothing.
    auto& s = static_cast<State&>(*state);
    s.channels.resize(static_cast<size_t>(std::max(context.channels, 0)));
    for (auto& ch : s.channels)
        if (!ch)
            ch = std::make_unique<ZeLevelDetectorChannel>();
    // The curve is rebuilt on the audio thread whenever threshold or ratio move: its points are
    // taken from this reserve.
    s.curve.ReservePoints(kCurvePoints);
    s.needsSetUp = true;
}

void ZeFilterCompander::UpdateSettings(const ZeFilterContext& context, const ZeFilterChannelContext& channel,
                                       int32_t index, State& s)
{
    CompanderSettings m;
    m.amount = ClampCompander(m_amount->GetValue(context, channel, index), 0, 1);
    m.gain = std::pow(10.0, ClampCompander(m_gain->GetValue(context, channel, index), -20, 20) / 20);
    m.attack = ClampCompander(m_attack->GetValue(context, channel, index), 0, 1);
    m.release = ClampCompander(m_release->GetValue(context, channel, index), 0.001, 10);
    m.threshold = std::pow(10.0, ClampCompander(m_threshold->GetValue(context, channel, index), -80, 0) / 20);
    const double ratio = m_ratio->GetValue(context, channel, index);
    m.ratio = ratio >= 20 ? kInfiniteRatio : ratio >= 1 ? ratio : 1.0;
    m.sampleRate = context.sampleRate;
    if (!m.Differs(s.current))
        return;
    s.current = m;
    s.settings.sampleRate = context.sampleRate;
    s.settings.attack = m.attack;
    s.settings.release = m.release;
    s.settings.threshold = m.threshold;
    s.curveStage.threshold = m.threshold;
    s.curveStage.ratio = m.ratio;
    s.RebuildCurve();
    s.detector.Setup(s.settings);
    // Each channel takes the new set-up's coefficients; its envelope goes on. The channels were
    // made by Reset, so nothing is allocated here.
    for (auto& ch : s.channels)
        s.detector.ResetChannel(*ch);
}

void ZeFilterCompander::FollowSettings(const ZeFilterContext& context, const ZeFilterChannelContext& channel,
                                       int32_t index, State& s)
{
    // After Reset every channel's envelope starts from silence again, and every setting counts as
    // changed, so the detector is set up and its channels prepared.
    if (s.needsSetUp)
    {
        for (auto& ch : s.channels)
            s.detector.ClearChannel(*ch);
        s.curveStage.smoothing = kCurveSmoothing;
        s.current = CompanderSettings();
        s.needsSetUp = false;
    }
    UpdateSettings(context, channel, index, s);
}

namespace
{

// The transfer curve's gain at a detector level, read as a power: with a = sqrt(level) and v the
// curve's value at a, v^2 / level. The amount blends it with 1 and the gain scales the whole. A
// level that is no finite number (the detector after a NaN or an infinity came in) leaves the
// signal at the gain alone.
inline double CompanderGain(const CompanderSettings& m, ZeEnvelopeFunction& curve, double level) noexcept
{
    const double l = level + 1.0000000036274937e-15;
    const double g = std::isfinite(l) ? ZeDynamicsProcessor::GainSquared(curve, l) : 1.0;
    return m.gain * (m.amount * g + (1 - m.amount));
}

// The longest piece a block is cut into (the gains of a piece live on the stack).
constexpr int32_t kCompanderPiece = 1024;

} // namespace

float ZeFilterCompander::ProcessSample(const ZeFilterContext& context, ZeFilterState* state,
                                       const ZeFilterChannelContext& channel, int32_t index, float in)
{
    auto& s = static_cast<State&>(*state);
    FollowSettings(context, channel, index, s);
    const double x = in;
    const double level = s.detector.ProcessSample(*s.channels[static_cast<size_t>(channel.channel)], x * x);
    const double g = CompanderGain(s.current, s.curveFunction, level);
    const float result = RunChildren(context, s, channel, index, static_cast<float>(x * g));
    return static_cast<float>(result / g);
}

void ZeFilterCompander::ProcessBlock(const ZeFilterContext& context, ZeFilterState* state,
                                     const ZeFilterChannelContext& channel, const float* in, float* out, int32_t count)
{
    auto& s = static_cast<State&>(*state);
    ZeLevelDetectorChannel& detectorChannel = *s.channels[static_cast<size_t>(channel.channel)];
    float gains[kCompanderPiece];
    const int32_t piece = std::clamp(context.controlInterval, 1, kCompanderPiece);
    for (int32_t start = 0; start < count; start += piece)
    {
        const int32_t len = std::min(piece, count - start);
        FollowSettings(context, channel, start, s);
        // The gains come from the squared input, taken before the output (which may be the input)
        // is written.
        for (int32_t i = 0; i < len; ++i)
            gains[i] = in[start + i] * in[start + i];
        s.detector.ProcessBlock(detectorChannel, gains, len);
        for (int32_t i = 0; i < len; ++i)
        {
            gains[i] = static_cast<float>(CompanderGain(s.current, s.curveFunction, gains[i]));
            out[start + i] = in[start + i] * gains[i];
        }
        RunChildrenInPlace(context, s, channel, out + start, len);
        for (int32_t i = 0; i < len; ++i)
            out[start + i] /= gains[i];
    }
}
