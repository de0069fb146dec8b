// The node interface of the filter and shaper networks and the routing nodes.
#include "networks/filters/ZeFilterProcessor.h"

#include "core/ZeException.h"
#include "kernels/ZeBlendKernels.h"
#include "kernels/ZeMapKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Block paths that need scratch space work in pieces of this many samples (stack buffers).
constexpr int32_t kRoutingPiece = 1024;

// Holds v in lo..hi, with lo <= hi expected. The gains, feedback amounts, positions and law
// numbers below pass through it because they come from parameter values that may lie outside the
// range a node can use.
inline double ClampRouting(double v, double lo, double hi) noexcept
{
    return std::min(std::max(v, lo), hi);
}

// Does nothing when a block is processed in place, as the samples are already there. The count
// test comes before the cast to size_t, where a negative count would turn into a huge length;
// memmove also allows ranges that partly overlap.
void CopyIfDifferent(const float* in, float* out, int32_t count) noexcept
{
    if (in != out && count > 0)
        std::memmove(out, in, static_cast<size_t>(count) * sizeof(float));
}

constexpr double kPi = 3.141592653589793;

// Adds the loop's memory to the container state. ZeFilterFeedback1 casts its state to this type
// without a check, so its CreateState has to make this one rather than a plain
// ZeFilterSerialState.
class FeedbackOneState final : public ZeFilterSerialState
{
public:
    // The last output of each channel, clamped to -1..1 and indexed by channel number. It is empty
    // until Reset sizes it, so Reset must come before any processing.
    std::vector<float> stored;
};

// How deep this thread is inside Reset: only the outermost call counts the tree.
thread_local int32_t t_resetDepth = 0;

// What a heap block costs beyond its bytes: the allocator's header, rounded up to its alignment.
constexpr int64_t kBlockOverhead = 16;

} // namespace

ZeFilterState::~ZeFilterState() = default;
ZeFilterSerialState::~ZeFilterSerialState() = default;

// ---- Base ----------------------------------------------------------------------------------------

ZeFilterProcessor::~ZeFilterProcessor() = default;

bool ZeFilterProcessor::AddChild(ZeFilterProcessor*)
{
    return false;
}

void ZeFilterProcessor::SetParameters(const ZeArray<ZeString>&)
{
}

// Even a node that keeps nothing returns an object, so a container's state list has one entry per
// child and the same index serves both lists.
ZeFilterState* ZeFilterProcessor::CreateState(const ZeFilterContext&)
{
    return new ZeFilterState();
}

// There is nothing to clear, but the scope still applies the memory budget when this node is the
// outermost one being reset.
void ZeFilterProcessor::Reset(const ZeFilterContext& context, ZeFilterState*)
{
    const ResetScope scope(*this, context);
}

int64_t ZeFilterProcessor::GetStateSamples(const ZeFilterContext&) const
{
    return BlockSamples(1, sizeof(ZeFilterState));
}

// Rounds the block's bytes plus the header up to whole samples: two floats take (2 * 4 + 16 + 3) /
// 4 = 6. An empty block is never allocated and so costs 0, without the header.
int64_t ZeFilterProcessor::BlockSamples(int64_t count, int64_t size) noexcept
{
    constexpr int64_t over = kMaxStateSamples + 1;
    if (count <= 0)
        return 0;
    // count x size may not fit: compare in samples first.
    if (size > 0 && count > over * 4 / size)
        return over;
    return std::min(over, (count * size + kBlockOverhead + 3) / 4);
}

// The test precedes the increment: when it throws, the object was never constructed, its
// destructor does not run and the depth stays balanced. Nested scopes skip the count because the
// outermost one has already covered their subtrees. A tree of exactly 33554432 samples still
// passes.
ZeFilterProcessor::ResetScope::ResetScope(const ZeFilterProcessor& node, const ZeFilterContext& context)
{
    if (t_resetDepth == 0 && node.GetStateSamples(context) > kMaxStateSamples)
        throw ZeException(ZeString(),
                          ZeString("The network would need more than 33554432 samples of delay lines and state; it "
                                   "cannot be accepted."),
                          0);
    ++t_resetDepth;
}

// Also runs when an exception leaves Reset, such as a failed allocation. Otherwise the depth would
// stay above 0 and later resets on this thread would skip the budget test.
ZeFilterProcessor::ResetScope::~ResetScope()
{
    --t_resetDepth;
}

bool ZeFilterProcessor::PreparePlainSection(const ZeFilterContext&, ZeFilterState*, const ZeFilterChannelContext&,
                                            int32_t, ZeFilterPlainSection&)
{
    return false;
}

// Each input sample is read before the output at the same place is written, which is what lets in
// equal out. The index handed to ProcessSample counts from 0 within this block.
void ZeFilterProcessor::ProcessBlock(const ZeFilterContext& context, ZeFilterState* state,
                                     const ZeFilterChannelContext& channel, const float* in, float* out, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = ProcessSample(context, state, channel, i, in[i]);
}

void ZeFilterProcessor::Bind(std::unique_ptr<ZeFilterValue>& value, const ZeArray<ZeString>& parameters, int32_t index,
                             ZeFilterValue::Fallback fallback)
{
    // Made before the old one goes, so a formula that does not compile leaves the field as it was.
    std::unique_ptr<ZeFilterValue> made(ZeFilterValue::Create(parameters, index, fallback));
    // The move assignment deletes the value object held before.
    value = std::move(made);
}

// ---- Serial --------------------------------------------------------------------------------------

ZeFilterSerial::~ZeFilterSerial() = default;

// The container deletes node from here on. Add all children before CreateState: a state gets its
// child list once, and the processing loops index it by child number, so a child added later would
// have no entry. The node must not be null, as the loops call it unchecked.
bool ZeFilterSerial::AddChild(ZeFilterProcessor* node)
{
    m_children.emplace_back(node);
    return true;
}

void ZeFilterSerial::CreateChildStates(const ZeFilterContext& context, ZeFilterSerialState& state)
{
    // With the room reserved, emplace_back does not reallocate, so it cannot throw while a freshly
    // made child state is held only by a raw pointer.
    state.children.reserve(m_children.size());
    for (auto& child : m_children)
        state.children.emplace_back(child->CreateState(context));
}

ZeFilterState* ZeFilterSerial::CreateState(const ZeFilterContext& context)
{
    // The unique_ptr frees the partly filled state if creating a child state throws; release hands
    // it to the caller only once it is complete.
    auto state = std::make_unique<ZeFilterSerialState>();
    CreateChildStates(context, *state);
    return state.release();
}

// Counts the block behind the state's pointer list, then each child's whole subtree. With 8-byte
// pointers, three children cost (24 + 16 + 3) / 4 = 10 samples for the list alone.
int64_t ZeFilterSerial::GetChildStateSamples(const ZeFilterContext& context) const
{
    int64_t total = BlockSamples(static_cast<int64_t>(m_children.size()), sizeof(std::unique_ptr<ZeFilterState>));
    for (const auto& child : m_children)
    {
        total += child->GetStateSamples(context);
        // Past the budget the sum is only a refusal: stop before it could overflow.
        if (total > kMaxStateSamples)
            return kMaxStateSamples + 1;
    }
    return total;
}

int64_t ZeFilterSerial::GetStateSamples(const ZeFilterContext& context) const
{
    return Saturated(BlockSamples(1, sizeof(ZeFilterSerialState)) + GetChildStateSamples(context));
}

void ZeFilterSerial::Reset(const ZeFilterContext& context, ZeFilterState* state)
{
    const ResetScope scope(*this, context);
    // The cast is unchecked: state must come from CreateState of this same node, so that its list
    // matches m_children entry by entry.
    auto& s = static_cast<ZeFilterSerialState&>(*state);
    for (size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->Reset(context, s.children[i].get());
}

// Each child's output becomes the next child's input; without children the sample comes back
// unchanged. The feedback node needs this form because its next input depends on the output just
// made.
float ZeFilterSerial::RunChildren(const ZeFilterContext& context, ZeFilterSerialState& state,
                                  const ZeFilterChannelContext& channel, int32_t index, float in)
{
    for (size_t i = 0; i < m_children.size(); ++i)
        in = m_children[i]->ProcessSample(context, state.children[i].get(), channel, index, in);
    return in;
}

// Sends the whole block through one child before the next begins, relying on the rule that
// ProcessBlock accepts in equal to out.
void ZeFilterSerial::RunChildrenInPlace(const ZeFilterContext& context, ZeFilterSerialState& state,
                                        const ZeFilterChannelContext& channel, float* samples, int32_t count)
{
    for (size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->ProcessBlock(context, state.children[i].get(), channel, samples, samples, count);
}

float ZeFilterSerial::ProcessSample(const ZeFilterContext& context, ZeFilterState* state,
                                    const ZeFilterChannelContext& channel, int32_t index, float in)
{
    return RunChildren(context, static_cast<ZeFilterSerialState&>(*state), channel, index, in);
}

// Only the first step reads in; later steps work in place on out, so the chain needs no scratch
// buffer. Of three plain sections, the first two run as a pair and the third goes through its own
// ProcessBlock.
void ZeFilterSerial::ProcessBlock(const ZeFilterContext& context, ZeFilterState* state,
                                  const ZeFilterChannelContext& channel, const float* in, float* out, int32_t count)
{
    auto& s = static_cast<ZeFilterSerialState&>(*state);
    if (m_children.empty())
    {
        CopyIfDifferent(in, out, count);
        return;
    }
    // Neighbouring plain sections run in pairs, in one loop each pair.
    const float* source = in;
    const size_t n = m_children.size();
    // The switch to out sits in the loop header so that it also happens after the continue below.
    // Without it, the second step would read the unprocessed input again.
    for (size_t i = 0; i < n; source = out)
    {
        ZeFilterPlainSection first;
        ZeFilterPlainSection second;
        // A child is prepared only if another follows, since the gain lies in pairing. Once this
        // returns true the section must be run here and not through ProcessBlock, even when the
        // neighbour turns out not to be plain.
        if (i + 1 < n && m_children[i]->PreparePlainSection(context, s.children[i].get(), channel, count, first))
        {
            if (m_children[i + 1]->PreparePlainSection(context, s.children[i + 1].get(), channel, count, second))
            {
                ZeRunPlainSectionPair(first, second, source, out, count);
                i += 2;
            }
            else
            {
                ZeRunPlainSection(first, source, out, count);
                ++i;
            }
            continue;
        }
        m_children[i]->ProcessBlock(context, s.children[i].get(), channel, source, out, count);
        ++i;
    }
}

// ---- Parallel ------------------------------------------------------------------------------------

ZeFilterState* ZeFilterParallel::CreateState(const ZeFilterContext& context)
{
    // Fixed here from the number of children, so they must all have been added by now; until then
    // the scale is 0 and the node is silent. Four children give 0.25, and the lower bound of 1
    // avoids a division by zero.
    m_scale = static_cast<float>(1.0 / static_cast<double>(std::max<size_t>(m_children.size(), 1)));
    return ZeFilterSerial::CreateState(context);
}

// Every child gets the same input and its own state. Without children the sum stays 0, which
// matches the silence the block path writes.
float ZeFilterParallel::ProcessSample(const ZeFilterContext& context, ZeFilterState* state,
                                      const ZeFilterChannelContext& channel, int32_t index, float in)
{
    auto& s = static_cast<ZeFilterSerialState&>(*state);
    float sum = 0.0f;
    for (int32_t i = 0; i < GetChildCount(); ++i)
        sum += RunChild(i, context, s, channel, index, in);
    return sum * m_scale;
}

void ZeFilterParallel::ProcessBlock(const ZeFilterContext& context, ZeFilterState* state,
                                    const ZeFilterChannelContext& channel, const float* in, float* out, int32_t count)
{
    auto& s = static_cast<ZeFilterSerialState&>(*state);
    if (m_children.empty())
    {
        std::fill(out, out + count, 0.0f);
        return;
    }
    if (count > kRoutingPiece)
    {
        // Longer than the scratch room: per sample, so that every child sees the block's indexes.
        ZeFilterProcessor::ProcessBlock(context, state, channel, in, out, count);
        return;
    }
    // a gathers the sum and b takes one child's output at a time. out is written only after the
    // last child has read in, so in may equal out.
    float a[kRoutingPiece];
    float b[kRoutingPiece];
    m_children[0]->ProcessBlock(context, s.children[0].get(), channel, in, a, count);
    for (size_t k = 1; k < m_children.size(); ++k)
    {
        m_children[k]->ProcessBlock(context, s.children[k].get(), channel, in, b, count);
        for (int32_t i = 0; i < count; ++i)
            a[i] += b[i];
    }
    for (int32_t i = 0; i < count; ++i)
        out[i] = a[i] * m_scale;
}

// ---- Channel -------------------------------------------------------------------------------------

float ZeFilterChannel::ProcessSample(const ZeFilterContext& context, ZeFilterState* state,
                                     const ZeFilterChannelContext& channel, int32_t index, float in)
{
    if (m_children.empty())
        return in;
    // With two children, channels 0 and 2 use child 0 and channels 1 and 3 use child 1. The empty
    // case has to return first, as the remainder by 0 is undefined.
    const int32_t k = channel.channel % GetChildCount();
    return RunChild(k, context, static_cast<ZeFilterSerialState&>(*state), channel, index, in);
}

void ZeFilterChannel::ProcessBlock(const ZeFilterContext& context, ZeFilterState* state,
                                   const ZeFilterChannelContext& channel, const float* in, float* out, int32_t count)
{
    if (m_children.empty())
    {
        CopyIfDifferent(in, out, count);
        return;
    }
    // The other children do not run, so their states stay untouched for this channel.
    const size_t k = static_cast<size_t>(channel.channel % GetChildCount());
    m_children[k]->ProcessBlock(context, static_cast<ZeFilterSerialState&>(*state).children[k].get(), channel, in, out,
                                count);
}

// ---- Level ---------------------------------------------------------------------------------------

void ZeFilterLevel::SetParameters(const ZeArray<ZeString>& parameters)
{
    Bind(m_gain, parameters, 0, ZeFilterValue::Fallback::Zero);
}

// The constant is ln(10) / 20, which makes this 10^(v / 20): v = 20 gives 10 and v = -6 about
// 0.501. The clamp keeps the factor between 1e-10 and 1e10.
double ZeFilterLevel::GainOf(double v) const noexcept
{
    return std::exp(ClampRouting(v, -200, 200) * 0.11512925464970228);
}

// Multiplies in double and then narrows, whereas ProcessBlock narrows the gain first; the two
// paths can differ in the last bit. GainOf is virtual, so ZeFilterLevelC shares both.
float ZeFilterLevel::ProcessSample(const ZeFilterContext& context, ZeFilterState*,
                                   const ZeFilterChannelContext& channel, int32_t index, float in)
{
    return static_cast<float>(in * GainOf(m_gain->GetValue(context, channel, index)));
}

void ZeFilterLevel::ProcessBlock(const ZeFilterContext& context, ZeFilterState*, const ZeFilterChannelContext& channel,
                                 const float* in, float* out, int32_t count)
{
    // A constant gain covers the block in one piece; a changing one is read at the start of each
    // control interval and held. With an interval of 16 and 40 samples the pieces start at 0, 16
    // and 32, the last being 8 long.
    const int32_t piece = m_gain->IsConstant() ? std::max(count, 1) : context.controlInterval;
    for (int32_t start = 0; start < count; start += piece)
    {
        const float gain = static_cast<float>(GainOf(m_gain->GetValue(context, channel, start)));
        const int32_t end = std::min(count, start + piece);
        for (int32_t i = start; i < end; ++i)
            out[i] = in[i] * gain;
    }
}

void ZeFilterLevelC::SetParameters(const ZeArray<ZeString>& parameters)
{
    Bind(m_gain, parameters, 0, ZeFilterValue::Fallback::One);
}

// The value is the factor itself, so a negative one also flips the sign of the signal.
double ZeFilterLevelC::GainOf(double v) const noexcept
{
    return ClampRouting(v, -100, 100);
}

// ---- Clip ----------------------------------------------------------------------------------------

float ZeFilterClip::ProcessSample(const ZeFilterContext&, ZeFilterState*, const ZeFilterChannelContext&, int32_t,
                                  float in)
{
    return std::min(std::max(in, -1.0f), 1.0f);
}

void ZeFilterClip::ProcessBlock(const ZeFilterContext&, ZeFilterState*, const ZeFilterChannelContext&, const float* in,
                                float* out, int32_t count)
{
    // The kernel takes the destination first, the reverse of this method's own in, out order.
    clampFloat(out, in, count, -1.0f, 1.0f);
}

// ---- One-sample feedback -------------------------------------------------------------------------

void ZeFilterFeedback1::SetParameters(const ZeArray<ZeString>& parameters)
{
    Bind(m_feedback, parameters, 0, ZeFilterValue::Fallback::FB);
}

ZeFilterState* ZeFilterFeedback1::CreateState(const ZeFilterContext& context)
{
    auto state = std::make_unique<FeedbackOneState>();
    CreateChildStates(context, *state);
    return state.release();
}

// Adds the state object, the block behind stored and the children's share. It has to follow what
// CreateState and Reset allocate: a new buffer in the state needs a term here, or the budget test
// misses it.
int64_t ZeFilterFeedback1::GetStateSamples(const ZeFilterContext& context) const
{
    return Saturated(BlockSamples(1, sizeof(FeedbackOneState)) + BlockSamples(ChannelsOf(context), sizeof(float)) +
                     GetChildStateSamples(context));
}

void ZeFilterFeedback1::Reset(const ZeFilterContext& context, ZeFilterState* state)
{
    const ResetScope scope(*this, context);
    // Resets the children and opens a second, nested scope, which does not count again because the
    // one above already has.
    ZeFilterSerial::Reset(context, state);
    auto& s = static_cast<FeedbackOneState&>(*state);
    s.stored.assign(static_cast<size_t>(std::max(context.channels, 0)), 0.0f);
}

// The result goes out unclamped while its clamped copy feeds the next sample. With g = 0.5, no
// children and a steady input of 1, the outputs are 1, 1.5, 1.5: stored stops at 1, so the loop
// adds at most 1 in size.
float ZeFilterFeedback1::ProcessSample(const ZeFilterContext& context, ZeFilterState* state,
                                       const ZeFilterChannelContext& channel, int32_t index, float in)
{
    auto& s = static_cast<FeedbackOneState&>(*state);
    float& stored = s.stored[static_cast<size_t>(channel.channel)];
    const float g = static_cast<float>(ClampRouting(m_feedback->GetValue(context, channel, index), -1, 1));
    const float result = RunChildren(context, s, channel, index, in + g * stored);
    stored = std::min(std::max(result, -1.0f), 1.0f);
    return result;
}

void ZeFilterFeedback1::ProcessBlock(const ZeFilterContext& context, ZeFilterState* state,
                                     const ZeFilterChannelContext& channel, const float* in, float* out, int32_t count)
{
    // A constant amount this close to 0 leaves nothing to feed back, so the children can take
    // whole blocks. Otherwise each input needs the previous output and the base's sample loop has
    // to be used.
    if (m_feedback->IsConstant() && std::fabs(m_feedback->GetValue(context, channel, 0)) < 1e-10)
    {
        auto& s = static_cast<FeedbackOneState&>(*state);
        ZeFilterSerial::ProcessBlock(context, state, channel, in, out, count);
        // The serial path records no last output, so the memory returns to what Reset leaves.
        std::fill(s.stored.begin(), s.stored.end(), 0.0f);
        return;
    }
    ZeFilterProcessor::ProcessBlock(context, state, channel, in, out, count);
}

// ---- Ratio ---------------------------------------------------------------------------------------

void ZeCrossfadeLaw::GetGains(int32_t type, double x, float& gainA, float& gainB) noexcept
{
    const double h = kPi / 2;
    double a = 0, b = 0;
    // In each law b is a taken at 1 - x, and x = 0 gives gains 0 and 1, so a position exactly on a
    // child plays that child alone. The laws differ in between: at x = 0.5 both gains are 0.25 for
    // law 0, 0.5 for law 1, about 0.707 for law 2 and 1 for laws 3 to 7.
    switch (type)
    {
    case 0:
        a = x * x;
        b = (1 - x) * (1 - x);
        break;
    case 1:
        a = x;
        b = 1 - x;
        break;
    case 2:
        // The squares of the two gains add up to 1 at every x, which keeps the power of unrelated
        // signals level across the fade.
        a = std::sin(x * h);
        b = std::cos(x * h);
        break;
    case 3:
        // Each gain is a straight ramp over one half of the range and stays at 1 over the other.
        a = std::min(1.0, 2 * x);
        b = std::min(1.0, 2 - 2 * x);
        break;
    case 4:
        a = std::sin(std::min(x * kPi, h));
        b = std::sin(std::min(kPi - x * kPi, h));
        break;
    case 5:
        // A raised sine: a climbs from 0 to 1 up to x = 0.5, starting and ending with zero slope,
        // and min then holds it at 1.
        a = 0.5 + 0.5 * std::sin(std::min(2 * kPi * x - h, h));
        b = 0.5 + 0.5 * std::sin(std::min(2 * kPi - 2 * kPi * x - h, h));
        break;
    case 6:
        // The upper gain is already full at x = 0.25 and the lower one begins to fall only at
        // 0.75, so both are 1 in between.
        a = std::sin(std::min(2 * kPi * x, h));
        b = std::sin(std::min(2 * kPi - 2 * kPi * x, h));
        break;
    case 7:
        // The smooth shape of law 5 squeezed into a quarter of the range, with the same flat
        // middle as law 6.
        a = 0.5 + 0.5 * std::sin(std::min(4 * kPi * x - h, h));
        b = 0.5 + 0.5 * std::sin(std::min(4 * kPi - 4 * kPi * x - h, h));
        break;
    // Leaves the caller's gains as they were; GetWeights presets them and clamps its law number to
    // 0..7.
    default: return;
    }
    gainA = static_cast<float>(a);
    gainB = static_cast<float>(b);
}

void ZeFilterRatio::SetParameters(const ZeArray<ZeString>& parameters)
{
    Bind(m_amount, parameters, 0, ZeFilterValue::Fallback::One);
    Bind(m_position, parameters, 1, ZeFilterValue::Fallback::D);
    Bind(m_law, parameters, 2, ZeFilterValue::Fallback::Two);
}

// Splits 0..1 into n - 1 equal segments and fades within one. With three children and position
// 0.75, f is 1.5, so children 1 and 2 share the output at c = 0.5. Needs at least one child: with
// none, lower would be -1, which is why callers return first.
ZeFilterRatio::Weights ZeFilterRatio::GetWeights(double position, double curve) const noexcept
{
    const int32_t n = GetChildCount();
    const double segment = n > 1 ? 1.0 / (n - 1) : 1.0;
    const double f = ClampRouting(position, 0, 1) / segment;
    // Position 1 lands on the last child with c = 0, so it gets the full weight and the missing
    // child above it gets 0. The min also catches a quotient rounded too high.
    const int32_t i = std::min(static_cast<int32_t>(f), n - 1);
    const double c = f - i;
    Weights w{i, 1.0f, 0.0f};
    // The law number is rounded, so 2.4 selects law 2. The upper weight is passed first, in the
    // order of gainA and gainB.
    ZeCrossfadeLaw::GetGains(static_cast<int32_t>(std::lround(ClampRouting(curve, 0, 7))), c, w.w1, w.w0);
    return w;
}

float ZeFilterRatio::ProcessSample(const ZeFilterContext& context, ZeFilterState* state,
                                   const ZeFilterChannelContext& channel, int32_t index, float in)
{
    const int32_t n = GetChildCount();
    if (n == 0)
        return in;
    auto& s = static_cast<ZeFilterSerialState&>(*state);
    const double mix = ClampRouting(m_amount->GetValue(context, channel, index), 0, 1);
    const Weights w =
        GetWeights(m_position->GetValue(context, channel, index), m_law->GetValue(context, channel, index));
    float mixed = 0.0f;
    // Children outside the faded pair run too, with their output dropped, so their states keep
    // following the input and are current when the position reaches them.
    for (int32_t k = 0; k < n; ++k)
    {
        const float y = RunChild(k, context, s, channel, index, in);
        // A single child bypasses the weights: at position 1 its c would be 1 and its lower weight
        // 0, which would mute it.
        if (n == 1)
            mixed = y;
        else if (k == w.lower)
            mixed += y * w.w0;
        else if (k == w.lower + 1)
            mixed += y * w.w1;
    }
    // Moves from dry to blend by mix: in = 1, mixed = 0 and mix = 0.25 give 0.75.
    return static_cast<float>(in + mix * (mixed - in));
}

void ZeFilterRatio::ProcessBlock(const ZeFilterContext& context, ZeFilterState* state,
                                 const ZeFilterChannelContext& channel, const float* in, float* out, int32_t count)
{
    const int32_t n = GetChildCount();
    if (n == 0)
    {
        CopyIfDifferent(in, out, count);
        return;
    }
    auto& s = static_cast<ZeFilterSerialState&>(*state);
    float a[kRoutingPiece];
    float b[kRoutingPiece];
    // Position and law are read once per piece and held, so a piece is at most one control
    // interval long, and never longer than the scratch buffers.
    const int32_t piece = std::min(context.controlInterval, kRoutingPiece);
    for (int32_t start = 0; start < count; start += piece)
    {
        const int32_t len = std::min(piece, count - start);
        // Tested before any clamping, so negative amounts end here as well. The input passes
        // through and the children do not run, which leaves their states standing still for this
        // piece.
        if (m_amount->GetValue(context, channel, start) <= 1e-8)
        {
            CopyIfDifferent(in + start, out + start, len);
            continue;
        }
        const Weights w =
            GetWeights(m_position->GetValue(context, channel, start), m_law->GetValue(context, channel, start));
        std::fill(a, a + len, 0.0f);
        for (int32_t k = 0; k < n; ++k)
        {
            m_children[static_cast<size_t>(k)]->ProcessBlock(context, s.children[static_cast<size_t>(k)].get(), channel,
                                                             in + start, b, len);
            // Gives the same weights as the sample path, including the full weight for a single
            // child.
            const float weight = n == 1 ? 1.0f : (k == w.lower ? w.w0 : (k == w.lower + 1 ? w.w1 : 0.0f));
            for (int32_t i = 0; i < len; ++i)
                a[i] += b[i] * weight;
        }
        // The mix of every sample, clamped to 0..1, crossfades the input into the children's blend.
        m_amount->FillClamped(context, channel, start, len, b, 0.0f, 1.0f);
        // b now holds the mix values, free for reuse since the last child's output has been added
        // to a. out is written only here, after every child has read this piece of in, which keeps
        // in-place blocks correct.
        crossfadeFloat(out + start, in + start, a, len, b);
    }
}
