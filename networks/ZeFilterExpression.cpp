// The expression node of the filter and shaper networks.
#include "networks/ZeFilterExpression.h"

#include "networks/ZeExpression.h"

#include <algorithm>
#include <cmath>

namespace
{

// The variables of every channel, in the order they are registered.
enum ExpressionCell : int32_t
{
    kX,
    kX1,
    kY1,
    kX2,
    kY2,
    kX3,
    kY3,
    kX4,
    kY4,
    kSr,
    kN,
    kF,
    kQ,
    kC,
    kD,
    kFb,
    kP1,
    kP2,
    kP3,
    kP4,
    // Stays last, as it sizes the name table and the cell array.
    kCellCount
};

// Matched to the enum by position: kN is 10 and "n" is entry 10. A new variable needs its entry at
// the same place in both.
const char* const kCellNames[kCellCount] = {"x", "x1", "y1", "x2", "y2", "x3", "y3", "x4", "y4", "sr",
                                            "n", "f",  "q",  "c",  "d",  "fb", "p1", "p2", "p3", "p4"};

// One channel's variables, direct pointers to their values, and the program compiled against them.
// The channels are held by unique_ptr, so an object keeps its address when the vector grows.
struct ExpressionChannel
{
    ZeExpressionVariables variables;
    double* cells[kCellCount] = {};
    ZeExpressionProgram program;
};

} // namespace

class ZeFilterExpression::State final : public ZeFilterState
{
public:
    // The parsed formula, from which every channel's program is compiled. Being declared before
    // channels, it is destroyed after them.
    std::unique_ptr<ZeExpressionNode> compiled;
    std::vector<std::unique_ptr<ExpressionChannel>> channels;
};

// Parameter 0 is the mix, 1 if absent, and parameter 1 the formula. A running state keeps its
// compiled programs until the next Reset, while the mix applies at once.
void ZeFilterExpression::SetParameters(const ZeArray<ZeString>& parameters)
{
    ZeString text = parameters.Count() > 1 ? parameters[1] : ZeString();
    if (!text.IsEmpty())
    {
        // Only a check: a formula that does not compile fails here, before the node changes.
        ZeExpressionVariables none;
        std::unique_ptr<ZeExpressionNode> check(ZeExpression::Parse(text, none));
    }
    Bind(m_mix, parameters, 0, ZeFilterValue::Fallback::One);
    // Stored last, so that a failure in the check or in Bind leaves the old formula in place.
    m_text = std::move(text);
}

ZeFilterState* ZeFilterExpression::CreateState(const ZeFilterContext&)
{
    // The state starts without channels; Reset has to fill it before a sample with an audible mix
    // is processed.
    return new State();
}

void ZeFilterExpression::Reset(const ZeFilterContext& context, ZeFilterState* state)
{
    auto& s = static_cast<State&>(*state);
    // The programs go before the tree they were compiled from.
    s.channels.clear();
    s.compiled.reset();
    const int32_t channels = std::max(context.channels, 0);
    s.channels.reserve(static_cast<size_t>(channels));
    for (int32_t c = 0; c < channels; ++c)
    {
        auto ch = std::make_unique<ExpressionChannel>();
        ch->variables.Reserve(kCellCount);
        // Adds the names in enum order and keeps the pointer each Add returns. Everything starts
        // at 0, so the history is silent and n has counted nothing yet.
        for (int32_t k = 0; k < kCellCount; ++k)
            ch->cells[k] = ch->variables.Add(ZeString::Borrow(kCellNames[k]), 0.0);
        *ch->cells[kSr] = context.sampleRate;
        s.channels.push_back(std::move(ch));
    }
    // An empty text has no formula (the input passes); a non-empty one compiled at SetParameters.
    if (m_text.IsEmpty() || s.channels.empty())
        return;
    // One parse is enough, as all channels registered the same names in the same order; Compile
    // then receives each channel's own variables.
    s.compiled.reset(ZeExpression::Parse(m_text, s.channels[0]->variables));
    for (auto& ch : s.channels)
        ch->program.Compile(*s.compiled, ch->variables);
}

// Fills the variables, runs the formula and moves the history on afterwards, so that during the
// run x1 and y1 are the previous sample's values. n is raised before the run and is 1 for the
// first processed sample.
float ZeFilterExpression::ProcessSample(const ZeFilterContext& context, ZeFilterState* state,
                                        const ZeFilterChannelContext& channel, int32_t index, float in)
{
    const double m = std::min(m_mix->GetValue(context, channel, index), 1.0);
    // A bypassed sample leaves n and the history as they were, so the formula later resumes from
    // the last sample it processed.
    if (m < 0 || m <= 1e-8)
        return in;
    ExpressionChannel& ch = *static_cast<State&>(*state).channels[static_cast<size_t>(channel.channel)];
    double* const* v = ch.cells;
    *v[kF] = ZeFilterChannelContext::Read(channel.f, channel.fShift, index);
    *v[kQ] = ZeFilterChannelContext::Read(channel.q, channel.qShift, index);
    *v[kC] = ZeFilterChannelContext::Read(channel.c, channel.cShift, index);
    *v[kD] = ZeFilterChannelContext::Read(channel.d, channel.dShift, index);
    *v[kFb] = ZeFilterChannelContext::Read(channel.fb, channel.fbShift, index);
    *v[kP1] = channel.p1;
    *v[kP2] = channel.p2;
    *v[kP3] = channel.p3;
    *v[kP4] = channel.p4;
    *v[kN] += 1;
    const double x = in;
    *v[kX] = x;
    const double y = ch.program.IsEmpty() ? x : ch.program.Evaluate();
    // The limited result is both what the mix uses and what y1 remembers; the history never sees
    // the mixed output. The shifts below run from the oldest cell to the newest, as the other
    // direction would copy one value into all four.
    const double yc = std::min(std::max(y, -1.0), 1.0);
    *v[kY4] = *v[kY3];
    *v[kY3] = *v[kY2];
    *v[kY2] = *v[kY1];
    *v[kY1] = yc;
    *v[kX4] = *v[kX3];
    *v[kX3] = *v[kX2];
    *v[kX2] = *v[kX1];
    *v[kX1] = x;
    // With x = 0.5, a formula result of 1.5 and m = 0.5, yc is 1 and the output is 0.75.
    return static_cast<float>(x + m * (yc - x));
}

void ZeFilterExpression::ProcessBlock(const ZeFilterContext& context, ZeFilterState* state,
                                      const ZeFilterChannelContext& channel, const float* in, float* out, int32_t count)
{
    if (count <= 0)
        return;
    if (!m_mix->IsConstant())
    {
        // A moving mix can switch the bypass on and off within the block, so every sample has to
        // decide for itself.
        for (int32_t i = 0; i < count; ++i)
            out[i] = ZeFilterExpression::ProcessSample(context, state, channel, i, in[i]);
        return;
    }
    // The per-sample loop with what holds for the whole block stored once: the constant mix, the
    // constants p1 to p4 and every control signal whose shift gives one value for the block.
    const double m = std::min(m_mix->GetValue(context, channel, 0), 1.0);
    if (m < 0 || m <= 1e-8)
    {
        if (in != out)
            std::copy(in, in + count, out);
        return;
    }
    ExpressionChannel& ch = *static_cast<State&>(*state).channels[static_cast<size_t>(channel.channel)];
    double* const* v = ch.cells;
    const float* arrays[5] = {channel.f, channel.q, channel.c, channel.d, channel.fb};
    const int32_t shifts[5] = {channel.fShift, channel.qShift, channel.cShift, channel.dShift, channel.fbShift};
    // Same order as arrays and shifts; the three are indexed together.
    double* const controlCells[5] = {v[kF], v[kQ], v[kC], v[kD], v[kFb]};
    int32_t varying[5];
    int32_t varyingCount = 0;
    for (int32_t k = 0; k < 5; ++k)
    {
        *controlCells[k] = ZeFilterChannelContext::Read(arrays[k], shifts[k], 0);
        // Finds the signals that change within the block. For a count of 64, a shift of 6 gives 63
        // >> 6 = 0, one value throughout, while a shift of 4 gives 3, so four values of 16 samples
        // each. The test against 31 comes first because shifting an int32_t by 32 or more is
        // undefined.
        if (arrays[k] && shifts[k] < 31 && ((count - 1) >> shifts[k]) != 0)
            varying[varyingCount++] = k;
    }
    *v[kP1] = channel.p1;
    *v[kP2] = channel.p2;
    *v[kP3] = channel.p3;
    *v[kP4] = channel.p4;
    double* const x0 = v[kX];
    double* const n = v[kN];
    double* const xs[4] = {v[kX1], v[kX2], v[kX3], v[kX4]};
    double* const ys[4] = {v[kY1], v[kY2], v[kY3], v[kY4]};
    ZeExpressionProgram& program = ch.program;
    const bool compiled = !program.IsEmpty();
    for (int32_t i = 0; i < count; ++i)
    {
        for (int32_t j = 0; j < varyingCount; ++j)
        {
            // Only signals with an array are listed in varying, so no null test is needed here.
            const int32_t k = varying[j];
            *controlCells[k] = static_cast<double>(arrays[k][i >> shifts[k]]);
        }
        *n += 1;
        // Read before out[i] is written, which allows processing in place.
        const double x = in[i];
        *x0 = x;
        const double y = compiled ? program.Evaluate() : x;
        const double yc = std::min(std::max(y, -1.0), 1.0);
        *ys[3] = *ys[2];
        *ys[2] = *ys[1];
        *ys[1] = *ys[0];
        *ys[0] = yc;
        *xs[3] = *xs[2];
        *xs[2] = *xs[1];
        *xs[1] = *xs[0];
        *xs[0] = x;
        out[i] = static_cast<float>(x + m * (yc - x));
    }
}
