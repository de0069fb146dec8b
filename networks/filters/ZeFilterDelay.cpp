// The delay nodes of the filter and shaper networks.
#include "networks/filters/ZeFilterDelay.h"

#include "networks/filters/ZeFilterBiquad.h"

#include <algorithm>
#include <cmath>

namespace
{

// The upper bound is applied last, so it wins if the bounds cross. A NaN comes through unchanged
// because both comparisons fail, so sizes derived from the result test for it separately.
inline double ClampDelay(double v, double lo, double hi) noexcept
{
    return std::min(std::max(v, lo), hi);
}

// Rings are counted before they are made: any ring past this many samples is past every budget,
// and the sizes below stay clear of overflow (and of a sample rate that is not a number).
constexpr int64_t kLongestRing = int64_t(1) << 30;

// Doubles from 8 until the request fits, so the result is a power of two, which index masking
// needs: 4411 gives 8192. Requests above the cap return the cap.
int64_t RingSamples(int64_t minimum) noexcept
{
    int64_t size = 8;
    while (size < minimum && size < kLongestRing)
        size <<= 1;
    return size;
}

// Ring samples of a comb or modulated delay line covering n = ceil(samples) + 2 samples.
int64_t CombLineSamples(double samples) noexcept
{
    // Written as a negated less-than so that a NaN takes the cap too, before the cast to an
    // integer.
    if (!(samples < static_cast<double>(kLongestRing)))
        return kLongestRing;
    // For 48000 samples, n is 48002 and the request 48007, which gives a ring of 65536. The margin
    // covers the neighbours that ReadCubic takes on both sides of the read point.
    const int64_t n = static_cast<int64_t>(std::ceil(samples)) + 2;
    return n <= 1 ? 8 : RingSamples(n + 5);
}

// The narrowing cannot overflow, because CombLineSamples never exceeds 2^30.
int32_t CombLineSize(double samples) noexcept
{
    return static_cast<int32_t>(CombLineSamples(samples));
}

// Stands in where a constant value is read outside the processing of any channel.
ZeFilterChannelContext ConstantChannel() noexcept
{
    return ZeFilterChannelContext();
}

// The least ring size of a feedback loop's line for a maximum delay in seconds:
// max(ceil(seconds x rate) + 1, 1) + 5 samples.
int32_t FeedbackLineSamples(double seconds, double sampleRate) noexcept
{
    const double samples = seconds * sampleRate;
    if (!(samples < static_cast<double>(kLongestRing)))
        return static_cast<int32_t>(kLongestRing);
    // Ten seconds at 48000 Hz ask for 480001 + 5 = 480006 samples, which Resize rounds up to
    // 524288.
    return static_cast<int32_t>(std::max<int64_t>(static_cast<int64_t>(std::ceil(samples)) + 1, 1) + 5);
}

// The samples of one channel's line record and its ring.
int64_t LineSamples(int64_t ring) noexcept
{
    // The record's bytes are rounded up to whole 4-byte samples before the ring is added.
    return (static_cast<int64_t>(sizeof(ZeFilterDelayLine)) + 3) / 4 + ring + 4;
}

} // namespace

// ---- Delay line ----------------------------------------------------------------------------------

void ZeFilterDelayLine::Resize(int32_t minimum)
{
    // assign reuses the vector's storage when its capacity suffices, so a line can be resized to
    // the same or a smaller size without allocating. PrepareLines depends on this.
    const int32_t size = static_cast<int32_t>(RingSamples(minimum));
    ring.assign(static_cast<size_t>(size), 0.0f);
    // Valid only for a power of two: with 8 slots the mask is 7, and index -1 wraps to slot 7.
    mask = size - 1;
    write = 0;
}

// Needs d of at least 2: below that, the newest of the four points is the slot at write, which
// does not hold a recent sample yet. With write 10, 16 slots and d = 2.25, pos is 23.75, so the
// read lies three quarters of the way from slot 7 (three samples ago) to slot 8 (two ago), with
// slots 6 and 9 shaping the curve.
double ZeFilterDelayLine::ReadCubic(double d) const noexcept
{
    // Adding the ring size keeps pos from going negative for delays up to that size.
    const double pos = static_cast<double>(write) + static_cast<double>(mask + 1) - d;
    const double fl = std::floor(pos);
    const double f = pos - fl;
    const int32_t i = static_cast<int32_t>(fl);
    const double sm1 = ring[static_cast<size_t>((i - 1) & mask)];
    const double g = ring[static_cast<size_t>(i & mask)];
    const double s1 = ring[static_cast<size_t>((i + 1) & mask)];
    const double s2 = ring[static_cast<size_t>((i + 2) & mask)];
    // The cubic passes through its inner points: f = 0 gives g, and at f = 1 the three
    // coefficients sum to s1 - g, which gives s1.
    const double c1 = (s1 - sm1) / 2;
    const double c2 = sm1 - 2.5 * g + 2 * s1 - 0.5 * s2;
    const double c3 = 1.5 * (g - s1) + 0.5 * (s2 - sm1);
    return g + c1 * f + c2 * f * f + c3 * f * f * f;
}

// Touches only two slots, so it is usable down to d = 1, where f is 0 and the result is the last
// written sample.
double ZeFilterDelayLine::ReadLinear(double d) const noexcept
{
    const double pos = static_cast<double>(write) + static_cast<double>(mask + 1) - d;
    const double fl = std::floor(pos);
    const double f = pos - fl;
    const int32_t i = static_cast<int32_t>(fl);
    const double a = ring[static_cast<size_t>(i & mask)];
    const double b = ring[static_cast<size_t>((i + 1) & mask)];
    return a + f * (b - a);
}

// ---- Delay ---------------------------------------------------------------------------------------

class ZeFilterDelay::State final : public ZeFilterState
{
public:
    std::vector<ZeFilterDelayLine> lines;
    std::vector<int32_t> delays; // constant time: whole samples per channel (0 passes the input)
    // Taken from the time value at Reset; it decides whether ProcessSample uses the stored delays
    // or evaluates the time itself.
    bool constant = false;
};

void ZeFilterDelay::SetParameters(const ZeArray<ZeString>& parameters)
{
    Bind(m_time, parameters, 0, ZeFilterValue::Fallback::Tenth);
}

ZeFilterState* ZeFilterDelay::CreateState(const ZeFilterContext&)
{
    // Lines and delays have no entries until Reset runs, so Reset must come before the first
    // sample.
    return new State();
}

int64_t ZeFilterDelay::GetStateSamples(const ZeFilterContext& context) const
{
    // Mirrors the sizes Reset allocates, and the two must change together. At 48000 Hz a constant
    // 0.5 s needs 24001 samples, hence a ring of 32768; a modulated time takes 65536.
    const int64_t ring =
        m_time->IsConstant() ? RingSamples(ConstantDelay(context) + 1) : CombLineSamples(context.sampleRate);
    return Saturated(StateWithRecords<State, int32_t>(context) + Saturated(ChannelsOf(context) * LineSamples(ring)));
}

int64_t ZeFilterDelay::ConstantDelay(const ZeFilterContext& context) const
{
    const double samples = ClampDelay(m_time->GetValue(context, ConstantChannel(), 0), 0, 60) * context.sampleRate;
    // The comparison also sends a NaN product to the cap, so lround sees only values in range.
    return samples < static_cast<double>(kLongestRing) ? std::lround(samples) : kLongestRing;
}

void ZeFilterDelay::Reset(const ZeFilterContext& context, ZeFilterState* state)
{
    const ResetScope scope(*this, context);
    auto& s = static_cast<State&>(*state);
    const size_t channels = static_cast<size_t>(std::max(context.channels, 0));
    s.constant = m_time->IsConstant();
    s.lines.assign(channels, ZeFilterDelayLine());
    s.delays.assign(channels, 0);
    if (s.constant)
    {
        // A constant time is known now, so its lines are sized here and never on the audio path.
        const int32_t d = static_cast<int32_t>(ConstantDelay(context));
        for (size_t c = 0; c < channels; ++c)
        {
            s.delays[c] = d;
            // A delay of 441 asks for 442 samples and gets a ring of 512, so the delay stays below
            // the ring size.
            s.lines[c].Resize(d + 1);
        }
    }
    else
    {
        // Sized for the full second whatever the time is now, so later changes never allocate;
        // ProcessSample clamps to the same second.
        for (auto& line : s.lines)
            line.Resize(CombLineSize(context.sampleRate));
    }
}

float ZeFilterDelay::ProcessSample(const ZeFilterContext& context, ZeFilterState* state,
                                   const ZeFilterChannelContext& channel, int32_t index, float in)
{
    auto& s = static_cast<State&>(*state);
    const size_t c = static_cast<size_t>(channel.channel);
    ZeFilterDelayLine& line = s.lines[c];
    int32_t d = s.delays[c];
    // A modulated time is rounded to whole samples without interpolation: 0.0101 s at 48000 Hz is
    // 484.8, read as 485.
    if (!s.constant)
        d = static_cast<int32_t>(
            std::lround(ClampDelay(m_time->GetValue(context, channel, index), 0, 1) * context.sampleRate));
    // The read comes before the write, so d = 1 is the previous sample. Zero is handled apart
    // because ReadInteger(0) would return the slot about to be overwritten, the oldest one.
    const float out = d == 0 ? in : line.ReadInteger(d);
    // Written even when the delay is 0, so the history is there once a modulated delay grows.
    line.Write(in);
    return out;
}

// ---- Comb ----------------------------------------------------------------------------------------

class ZeFilterComb::State final : public ZeFilterState
{
public:
    // One line per channel. The values below are a single set for the whole state, overwritten by
    // whichever channel last refreshed them.
    std::vector<ZeFilterDelayLine> lines;
    // Refreshed at control points: per comb line its delay in samples and its level.
    std::vector<double> delays;
    std::vector<double> levels;
    double feedback = 0.0; // clamped gain over the number of lines
    double saturation = 0.0;
    bool saturate = false;
    // Forces a refresh on the first sample after Reset, even if its index is not a control point.
    bool ready = false;
};

void ZeFilterComb::SetParameters(const ZeArray<ZeString>& parameters)
{
    using F = ZeFilterValue::Fallback;
    // Three leading parameters, then pairs: 7 give two lines. Subtracting 2 rather than 3 lets a
    // last frequency without a level count as a line, so 8 give three. Short lists still give one.
    const int32_t lineCount = std::max((parameters.Count() - 2) / 2, 1);
    std::vector<Line> lines(static_cast<size_t>(lineCount));
    for (int32_t k = 0; k < lineCount; ++k)
    {
        lines[static_cast<size_t>(k)].frequency.reset(ZeFilterValue::Create(parameters, 3 + 2 * k, F::F));
        lines[static_cast<size_t>(k)].level.reset(ZeFilterValue::Create(parameters, 4 + 2 * k, F::Q));
    }
    std::unique_ptr<ZeFilterValue> gain(ZeFilterValue::Create(parameters, 0, F::C));
    std::unique_ptr<ZeFilterValue> saturation(ZeFilterValue::Create(parameters, 1, F::C));
    // The new values are complete before any member changes, so an exception while making them
    // leaves the earlier setup intact.
    m_lines = std::move(lines);
    m_gain = std::move(gain);
    m_saturation = std::move(saturation);
    // Restores the default first, so a value from an earlier call does not linger when the
    // parameter is left out.
    m_lowest = 20.0;
    if (parameters.Count() > 2 && !parameters[2].IsEmpty())
    {
        // At least 0.01 Hz; a text that reads as NaN takes the floor too.
        const double lowest = parameters[2].ToDouble();
        m_lowest = lowest >= 0.01 ? lowest : 0.01;
    }
    m_weight = 1.0 / lineCount;
}

ZeFilterState* ZeFilterComb::CreateState(const ZeFilterContext&)
{
    return new State();
}

int64_t ZeFilterComb::GetStateSamples(const ZeFilterContext& context) const
{
    const int64_t lines = static_cast<int64_t>(m_lines.size());
    // The two arrays of doubles are the delays and levels. At 48000 Hz and a lowest frequency of
    // 20, the longest delay is 2400 samples and each ring 4096.
    return Saturated(BlockSamples(1, sizeof(State)) + 2 * BlockSamples(lines, sizeof(double)) +
                     Saturated(ChannelsOf(context) * LineSamples(CombLineSamples(context.sampleRate / m_lowest))));
}

void ZeFilterComb::Reset(const ZeFilterContext& context, ZeFilterState* state)
{
    const ResetScope scope(*this, context);
    auto& s = static_cast<State&>(*state);
    s.lines.assign(static_cast<size_t>(std::max(context.channels, 0)), ZeFilterDelayLine());
    // The lowest frequency gives the longest delay, and ProcessSample never goes below it, so its
    // reads stay inside these rings.
    for (auto& line : s.lines)
        line.Resize(CombLineSize(context.sampleRate / m_lowest));
    s.delays.assign(m_lines.size(), 0.0);
    s.levels.assign(m_lines.size(), 0.0);
    s.ready = false;
}

// Every comb reads the same line, which holds the input plus the summed feedback of all combs, so
// what one comb returns is heard again by the others.
float ZeFilterComb::ProcessSample(const ZeFilterContext& context, ZeFilterState* state,
                                  const ZeFilterChannelContext& channel, int32_t index, float in)
{
    auto& s = static_cast<State&>(*state);
    if (!s.ready || IsControlPoint(context, index))
    {
        // Dividing by the line count keeps the summed feedback within the gain: 0.8 over four
        // lines is 0.2 each.
        s.feedback = ClampDelay(m_gain->GetValue(context, channel, index), -1, 1) * m_weight;
        s.saturation = ClampDelay(m_saturation->GetValue(context, channel, index), 0, 1);
        s.saturate = s.saturation - 1e-10 > 0;
        // Just under half the rate, which makes the shortest delay slightly over 2 samples, as
        // ReadCubic needs. The lowest frequency is applied after this limit and wins over it,
        // because the ring size depends on it.
        const double highest = 0.49999 * context.sampleRate;
        for (size_t k = 0; k < m_lines.size(); ++k)
        {
            const double f = m_lines[k].frequency->GetValue(context, channel, index);
            s.delays[k] = context.sampleRate / std::max(std::min(f, highest), m_lowest);
            s.levels[k] = ClampDelay(m_lines[k].level->GetValue(context, channel, index), 0, 1);
        }
        s.ready = true;
    }
    ZeFilterDelayLine& line = s.lines[static_cast<size_t>(channel.channel)];
    const double x = in;
    double a = 0.0, acc = 0.0;
    for (size_t k = 0; k < m_lines.size(); ++k)
    {
        const double r = line.ReadCubic(s.delays[k]);
        a += r * s.feedback;
        // The level blends dry and delayed signal per line: 0.25 gives 0.75 x + 0.25 r.
        acc += x * (1 - s.levels[k]) + r * s.levels[k];
    }
    if (s.saturate)
    {
        // Saturation works on the sum of all combs and blends towards the shaped value: 0.5 lands
        // halfway between a and its saturated form.
        const float af = static_cast<float>(a);
        a = af + static_cast<float>(s.saturation) * (static_cast<float>(ZeSoftSaturation(af)) - af);
    }
    // Written after all reads, so delays count from the previous sample. The clamp bounds only the
    // returned part; the input is added outside it.
    line.Write(static_cast<float>(x + ClampDelay(a, -100, 100)));
    return static_cast<float>(acc * m_weight);
}

// ---- Feedback loops ------------------------------------------------------------------------------

class ZeFilterFeedback::State final : public ZeFilterSerialState
{
public:
    std::vector<ZeFilterDelayLine> lines;
    // Stays 0 until PrepareLines has run, and GetDelaySamples limits its result by it.
    double maximumDelay = 0.0;
    bool needsSetUp = true;
    bool clamp = true;
};

void ZeFilterFeedback::SetParameters(const ZeArray<ZeString>& parameters)
{
    Bind(m_feedback, parameters, 0, ZeFilterValue::Fallback::FB);
    // A virtual call, so ZeFilterFeedbackComb binds a frequency from the same position.
    SetUpDelay(parameters, 1);
    Bind(m_maximum, parameters, 2, ZeFilterValue::Fallback::One);
    Bind(m_clamp, parameters, 3, ZeFilterValue::Fallback::One);
}

void ZeFilterFeedback::SetUpDelay(const ZeArray<ZeString>& parameters, int32_t index)
{
    Bind(m_delay, parameters, index, ZeFilterValue::Fallback::Tenth);
}

ZeFilterState* ZeFilterFeedback::CreateState(const ZeFilterContext& context)
{
    // Held by a unique_ptr so the state is freed if making the child states throws.
    auto state = std::make_unique<State>();
    CreateChildStates(context, *state);
    return state.release();
}

double ZeFilterFeedback::GetLongestDelay(const ZeFilterContext& context) const
{
    // Uses the same clamp as PrepareLines. For a varying maximum, 10 is the most that clamp can
    // yield, so the room suffices either way.
    if (m_maximum->IsConstant())
        return ClampDelay(m_maximum->GetValue(context, ConstantChannel(), 0), 0.1, 10);
    return 10.0;
}

int64_t ZeFilterFeedback::GetStateSamples(const ZeFilterContext& context) const
{
    const int64_t ring = RingSamples(FeedbackLineSamples(GetLongestDelay(context), context.sampleRate));
    return Saturated(BlockSamples(1, sizeof(State)) + Saturated(ChannelsOf(context) * LineSamples(ring)) +
                     GetChildStateSamples(context));
}

void ZeFilterFeedback::Reset(const ZeFilterContext& context, ZeFilterState* state)
{
    const ResetScope scope(*this, context);
    ZeFilterSerial::Reset(context, state);
    // The lines are made here, for the context's channel count, with room for the longest loop
    // the first processed sample can ask for (the maximum delay when it is a constant, else 10
    // seconds): that sample then only sizes and clears them, without allocating.
    auto& s = static_cast<State&>(*state);
    const double longest = GetLongestDelay(context);
    s.lines.resize(static_cast<size_t>(std::max(context.channels, 0)));
    for (auto& line : s.lines)
        line.Resize(FeedbackLineSamples(longest, context.sampleRate));
    s.needsSetUp = true;
}

double ZeFilterFeedback::GetDelaySamples(const ZeFilterContext& context, ZeFilterState* state,
                                         const ZeFilterChannelContext& channel, int32_t index)
{
    const auto& s = static_cast<State&>(*state);
    double t = std::min(m_delay->GetValue(context, channel, index), 10.0);
    // The floor of one sample exists because the current output is written only after the read: at
    // 48000 Hz a time of 0 becomes 1/48000 s.
    t = std::max(t, 1.0 / context.sampleRate);
    t = std::min(t, s.maximumDelay);
    return t * context.sampleRate;
}

void ZeFilterFeedback::PrepareLines(const ZeFilterContext& context, State& s, const ZeFilterChannelContext& channel,
                                    int32_t index)
{
    // Both values are taken once, from the channel and index of the first sample, and hold for all
    // channels until the next Reset, even if their parameters vary.
    s.maximumDelay = ClampDelay(m_maximum->GetValue(context, channel, index), 0.1, 10);
    s.clamp = m_clamp->GetValue(context, channel, index) > 0.5;
    // Within the room Reset gave the lines, so their storage is reused.
    for (auto& line : s.lines)
        line.Resize(FeedbackLineSamples(s.maximumDelay, context.sampleRate));
    s.needsSetUp = false;
}

float ZeFilterFeedback::ProcessSample(const ZeFilterContext& context, ZeFilterState* state,
                                      const ZeFilterChannelContext& channel, int32_t index, float in)
{
    auto& s = static_cast<State&>(*state);
    // Must precede GetDelaySamples, which needs the maximum delay set here.
    if (s.needsSetUp)
        PrepareLines(context, s, channel, index);
    ZeFilterDelayLine& line = s.lines[static_cast<size_t>(channel.channel)];
    const double g = ClampDelay(m_feedback->GetValue(context, channel, index), -1, 1);
    const double d = GetDelaySamples(context, state, channel, index);
    // ReadCubic needs two newer samples than its base point, so delays up to 2 samples use the
    // linear read.
    const double read = d > 2 ? line.ReadCubic(d) : line.ReadLinear(d);
    // The delayed output is added ahead of the children, so the signal passes through them again
    // on each trip round the loop.
    float result = RunChildren(context, s, channel, index, static_cast<float>(in + g * read));
    // Clipping before the write keeps what circulates within -1 to 1 as well as the output.
    if (s.clamp)
        result = std::min(std::max(result, -1.0f), 1.0f);
    line.Write(result);
    return result;
}

void ZeFilterFeedbackComb::SetUpDelay(const ZeArray<ZeString>& parameters, int32_t index)
{
    std::unique_ptr<ZeFilterValue> made(ZeFilterValue::Create(parameters, index, ZeFilterValue::Fallback::F));
    m_frequency = std::move(made);
    // The base class's delay value stays null here, so the GetDelaySamples override below must
    // accompany this one: the base version would dereference it.
    m_delay.reset();
}

double ZeFilterFeedbackComb::GetDelaySamples(const ZeFilterContext& context, ZeFilterState* state,
                                             const ZeFilterChannelContext& channel, int32_t index)
{
    const auto& s = static_cast<State&>(*state);
    // A floor of 1 Hz limits the period to one second, and with this argument order a NaN becomes
    // 1 Hz too.
    const double f = std::max(1.0, m_frequency->GetValue(context, channel, index));
    // At 48000 Hz, 100 Hz gives 480 samples. With a maximum delay of 0.1 s the limit is 4800, so
    // anything below 10 Hz loops at 10 Hz.
    return std::min(context.sampleRate / f, context.sampleRate * s.maximumDelay);
}
