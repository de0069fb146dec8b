// The expression node of the filter and shaper networks.
#include "networks/filters/ZeFilterExpression.h"

#include "networks/expressions/ZeExpression.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    kCellCount
};

const char* const kCellNames[kCellCount] = {"x", "x1", "y1", "x2", "y2", "x3", "y3", "x4", "y4", "sr",
                                            "n", "f",  "q",  "c",  "d",  "fb", "p1", "p2", "p3", "p4"};

// The variable indexes a compiled formula reads.
void CollectVariables(const ZeExpressionNode& node, bool (&used)[kCellCount]) noexcept
{
    if (auto* v = dynamic_cast<const ZeExpressionVariable*>(&node))
    {
        if (v->index >= 0 && v->index < kCellCount)
            used[v->index] = true;
    }
    else if (auto* u = dynamic_cast<const ZeExpressionUnary*>(&node))
        CollectVariables(*u->first, used);
    else if (auto* b = dynamic_cast<const ZeExpressionBinary*>(&node))
    {
        CollectVariables(*b->first, used);
        CollectVariables(*b->second, used);
    }
    else if (auto* t = dynamic_cast<const ZeExpressionTernary*>(&node))
    {
        CollectVariables(*t->first, used);
        CollectVariables(*t->second, used);
        CollectVariables(*t->third, used);
    }
}

constexpr int32_t kRun = ZeExpressionBlockProgram::kRun;
constexpr int32_t kControlCount = 5;
const int32_t kControlCells[kControlCount] = {kF, kQ, kC, kD, kFb};
const int32_t kXCells[4] = {kX1, kX2, kX3, kX4};
const int32_t kYCells[4] = {kY1, kY2, kY3, kY4};

struct ExpressionChannel
{
    ZeExpressionVariables variables;
    double* cells[kCellCount] = {};
    ZeExpressionProgram program;
    // The block path: the formula over runs of samples, reading its inputs with four samples of
    // history before them (x1 of sample i is xColumn[3 + i]), its clamped results likewise, the
    // counter and the control signals it uses as columns.
    ZeExpressionBlockProgram block;
    double xColumn[4 + kRun] = {};
    double yColumn[4 + kRun] = {};
    double nColumn[kRun] = {};
    double controlColumns[kControlCount][kRun] = {};
    bool controlUsed[kControlCount] = {};
    bool counterUsed = false;
};

void ToDoubles(const float* in, double* out, int32_t count) noexcept
{
    int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4)
    {
        const __m128 v = _mm_loadu_ps(in + i);
        _mm_storeu_pd(out + i, _mm_cvtps_pd(v));
        _mm_storeu_pd(out + i + 2, _mm_cvtps_pd(_mm_movehl_ps(v, v)));
    }
#endif
    for (; i < count; ++i)
        out[i] = in[i];
}

// out = x + m (y - x), as floats.
void MixOut(const double* x, const double* y, double m, float* out, int32_t count) noexcept
{
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128d mix = _mm_set1_pd(m);
    for (; i + 4 <= count; i += 4)
    {
        const __m128d x0 = _mm_loadu_pd(x + i);
        const __m128d x1 = _mm_loadu_pd(x + i + 2);
        const __m128d r0 = _mm_add_pd(x0, _mm_mul_pd(mix, _mm_sub_pd(_mm_loadu_pd(y + i), x0)));
        const __m128d r1 = _mm_add_pd(x1, _mm_mul_pd(mix, _mm_sub_pd(_mm_loadu_pd(y + i + 2), x1)));
        _mm_storeu_ps(out + i, _mm_movelh_ps(_mm_cvtpd_ps(r0), _mm_cvtpd_ps(r1)));
    }
#endif
    for (; i < count; ++i)
        out[i] = static_cast<float>(x[i] + m * (y[i] - x[i]));
}

// The block path of a formula that the block program takes: runs of samples, each step of the
// formula that does not read earlier results computed for the whole run at once.
void ProcessRuns(ExpressionChannel& ch, const ZeFilterChannelContext& channel, double m, const float* in, float* out,
                 int32_t count)
{
    double* const* v = ch.cells;
    const float* arrays[kControlCount] = {channel.f, channel.q, channel.c, channel.d, channel.fb};
    const int32_t shifts[kControlCount] = {channel.fShift, channel.qShift, channel.cShift, channel.dShift,
                                           channel.fbShift};
    *v[kP1] = channel.p1;
    *v[kP2] = channel.p2;
    *v[kP3] = channel.p3;
    *v[kP4] = channel.p4;
    // The histories continue from the cells, which the per-sample path keeps too.
    for (int32_t k = 0; k < 4; ++k)
    {
        ch.xColumn[3 - k] = *v[kXCells[k]];
        ch.yColumn[3 - k] = *v[kYCells[k]];
    }
    double n = *v[kN];
    for (int32_t start = 0; start < count; start += kRun)
    {
        const int32_t run = std::min(kRun, count - start);
        ToDoubles(in + start, ch.xColumn + 4, run);
        // The counter holds whole numbers, which the sums give exactly.
        if (ch.counterUsed)
        {
            for (int32_t i = 0; i < run; ++i)
            {
                n += 1;
                ch.nColumn[i] = n;
            }
        }
        else
        {
            n += run;
        }
        for (int32_t k = 0; k < kControlCount; ++k)
        {
            if (!ch.controlUsed[k])
                continue;
            double* column = ch.controlColumns[k];
            if (arrays[k] && shifts[k] < 31 && ((count - 1) >> shifts[k]) != 0)
                for (int32_t i = 0; i < run; ++i)
                    column[i] = static_cast<double>(arrays[k][(start + i) >> shifts[k]]);
            else
                std::fill(column, column + run, ZeFilterChannelContext::Read(arrays[k], shifts[k], 0));
        }
        ch.block.EvaluateColumns(run);
        ch.block.EvaluateSamples(run, -1.0, 1.0, ch.yColumn + 4);
        MixOut(ch.xColumn + 4, ch.yColumn + 4, m, out + start, run);
        std::copy(ch.xColumn + run, ch.xColumn + run + 4, ch.xColumn);
        std::copy(ch.yColumn + run, ch.yColumn + run + 4, ch.yColumn);
    }
    // Back into the cells, as the per-sample path would have left them.
    for (int32_t k = 0; k < 4; ++k)
    {
        *v[kXCells[k]] = ch.xColumn[3 - k];
        *v[kYCells[k]] = ch.yColumn[3 - k];
    }
    *v[kX] = ch.xColumn[3];
    *v[kN] = n;
    for (int32_t k = 0; k < kControlCount; ++k)
        *v[kControlCells[k]] = ZeFilterChannelContext::Read(arrays[k], shifts[k], count - 1);
}

} // namespace

class ZeFilterExpression::State final : public ZeFilterState
{
public:
    std::unique_ptr<ZeExpressionNode> compiled;
    std::vector<std::unique_ptr<ExpressionChannel>> channels;
    // How many samples of input and output history the formula reads (0 to 4): the block path
    // moves only those, the others being invisible to it.
    int32_t xDepth = 4;
    int32_t yDepth = 4;
};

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
    m_text = std::move(text);
}

ZeFilterState* ZeFilterExpression::CreateState(const ZeFilterContext&)
{
    return new State();
}

int64_t ZeFilterExpression::GetStateSamples(const ZeFilterContext& context) const
{
    // Each channel holds its variables and the formula compiled twice (per sample and per block);
    // the state holds it once more. A compiled formula takes well under this much per character.
    constexpr int64_t kBytesPerCharacter = 256;
    constexpr int64_t kBytesPerVariable = 256;
    const int64_t formula = BlockSamples(1, kBytesPerCharacter * m_text.Length());
    const int64_t channel = Saturated(BlockSamples(1, sizeof(ExpressionChannel)) +
                                      BlockSamples(kCellCount, kBytesPerVariable) + 2 * formula);
    return Saturated(StateWithRecords<State, std::unique_ptr<ExpressionChannel>>(context) + formula +
                     Saturated(ChannelsOf(context) * channel));
}

void ZeFilterExpression::Reset(const ZeFilterContext& context, ZeFilterState* state)
{
    const ResetScope scope(*this, context);
    auto& s = static_cast<State&>(*state);
    s.channels.clear();
    s.compiled.reset();
    const int32_t channels = std::max(context.channels, 0);
    s.channels.reserve(static_cast<size_t>(channels));
    for (int32_t c = 0; c < channels; ++c)
    {
        auto ch = std::make_unique<ExpressionChannel>();
        ch->variables.Reserve(kCellCount);
        for (int32_t k = 0; k < kCellCount; ++k)
            ch->cells[k] = ch->variables.Add(ZeString::Borrow(kCellNames[k]), 0.0);
        *ch->cells[kSr] = context.sampleRate;
        s.channels.push_back(std::move(ch));
    }
    // An empty text has no formula (the input passes); a non-empty one compiled at SetParameters.
    if (m_text.IsEmpty() || s.channels.empty())
        return;
    s.compiled.reset(ZeExpression::Parse(m_text, s.channels[0]->variables));
    bool used[kCellCount] = {};
    CollectVariables(*s.compiled, used);
    s.xDepth = 0;
    s.yDepth = 0;
    for (int32_t k = 0; k < 4; ++k)
    {
        if (used[kXCells[k]])
            s.xDepth = k + 1;
        if (used[kYCells[k]])
            s.yDepth = k + 1;
    }
    for (auto& ch : s.channels)
    {
        ch->program.Compile(*s.compiled, ch->variables);
        const double* columns[kCellCount] = {};
        bool recursive[kCellCount] = {};
        columns[kX] = ch->xColumn + 4;
        for (int32_t k = 0; k < 4; ++k)
        {
            columns[kXCells[k]] = ch->xColumn + 3 - k;
            columns[kYCells[k]] = ch->yColumn + 3 - k;
            recursive[kYCells[k]] = true;
        }
        columns[kN] = ch->nColumn;
        ch->counterUsed = used[kN];
        for (int32_t k = 0; k < kControlCount; ++k)
        {
            ch->controlUsed[k] = used[kControlCells[k]];
            if (ch->controlUsed[k])
                columns[kControlCells[k]] = ch->controlColumns[k];
        }
        ch->block.Compile(*s.compiled, ch->variables, columns, recursive);
    }
}

float ZeFilterExpression::ProcessSample(const ZeFilterContext& context, ZeFilterState* state,
                                        const ZeFilterChannelContext& channel, int32_t index, float in)
{
    const double m = std::min(m_mix->GetValue(context, channel, index), 1.0);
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
    const double yc = std::min(std::max(y, -1.0), 1.0);
    *v[kY4] = *v[kY3];
    *v[kY3] = *v[kY2];
    *v[kY2] = *v[kY1];
    *v[kY1] = yc;
    *v[kX4] = *v[kX3];
    *v[kX3] = *v[kX2];
    *v[kX2] = *v[kX1];
    *v[kX1] = x;
    return static_cast<float>(x + m * (yc - x));
}

void ZeFilterExpression::ProcessBlock(const ZeFilterContext& context, ZeFilterState* state,
                                      const ZeFilterChannelContext& channel, const float* in, float* out, int32_t count)
{
    if (count <= 0)
        return;
    if (!m_mix->IsConstant())
    {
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
    auto& s = static_cast<State&>(*state);
    ExpressionChannel& ch = *s.channels[static_cast<size_t>(channel.channel)];
    if (!ch.block.IsEmpty())
    {
        ProcessRuns(ch, channel, m, in, out, count);
        return;
    }
    double* const* v = ch.cells;
    const float* arrays[5] = {channel.f, channel.q, channel.c, channel.d, channel.fb};
    const int32_t shifts[5] = {channel.fShift, channel.qShift, channel.cShift, channel.dShift, channel.fbShift};
    double* const controlCells[5] = {v[kF], v[kQ], v[kC], v[kD], v[kFb]};
    int32_t varying[5];
    int32_t varyingCount = 0;
    for (int32_t k = 0; k < 5; ++k)
    {
        *controlCells[k] = ZeFilterChannelContext::Read(arrays[k], shifts[k], 0);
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
    const int32_t xDepth = s.xDepth;
    const int32_t yDepth = s.yDepth;
    for (int32_t i = 0; i < count; ++i)
    {
        for (int32_t j = 0; j < varyingCount; ++j)
        {
            const int32_t k = varying[j];
            *controlCells[k] = static_cast<double>(arrays[k][i >> shifts[k]]);
        }
        *n += 1;
        const double x = in[i];
        *x0 = x;
        const double y = compiled ? program.Evaluate() : x;
        const double yc = std::min(std::max(y, -1.0), 1.0);
        for (int32_t k = yDepth - 1; k > 0; --k)
            *ys[k] = *ys[k - 1];
        if (yDepth > 0)
            *ys[0] = yc;
        for (int32_t k = xDepth - 1; k > 0; --k)
            *xs[k] = *xs[k - 1];
        if (xDepth > 0)
            *xs[0] = x;
        out[i] = static_cast<float>(x + m * (yc - x));
    }
}
