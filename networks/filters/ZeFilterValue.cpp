// The parameter value objects of the filter networks and the expression processor.
#include "networks/filters/ZeFilterValue.h"

#include "kernels/ZeMapKernels.h"
#include "networks/expressions/ZeExpression.h"

#include <cmath>

namespace
{

class FilterNumberValue final : public ZeFilterValue
{
public:
    explicit FilterNumberValue(double value) noexcept
        : m_value(value)
    {
    }
    double GetValue(const ZeFilterContext&, const ZeFilterChannelContext&, int32_t) override { return m_value; }
    bool IsConstant() const noexcept override { return true; }

private:
    double m_value;
};

// The channel value kinds, each reading one field of the channel context.
enum class ChannelField
{
    F,
    Q,
    C,
    D,
    FB,
    P1,
    P2,
    P3,
    P4,
};

double ReadChannelField(ChannelField field, const ZeFilterChannelContext& ch, int32_t i) noexcept
{
    switch (field)
    {
    case ChannelField::F: return ZeFilterChannelContext::Read(ch.f, ch.fShift, i);
    case ChannelField::Q: return ZeFilterChannelContext::Read(ch.q, ch.qShift, i);
    case ChannelField::C: return ZeFilterChannelContext::Read(ch.c, ch.cShift, i);
    case ChannelField::D: return ZeFilterChannelContext::Read(ch.d, ch.dShift, i);
    case ChannelField::FB: return ZeFilterChannelContext::Read(ch.fb, ch.fbShift, i);
    case ChannelField::P1: return ch.p1;
    case ChannelField::P2: return ch.p2;
    case ChannelField::P3: return ch.p3;
    case ChannelField::P4: return ch.p4;
    }
    return 0.0;
}

class FilterChannelValue final : public ZeFilterValue
{
public:
    FilterChannelValue(ChannelField field, double scale) noexcept
        : m_field(field)
        , m_scale(scale)
    {
    }
    double GetValue(const ZeFilterContext&, const ZeFilterChannelContext& channel, int32_t index) override
    {
        const double v = ReadChannelField(m_field, channel, index);
        return m_scale == 1.0 ? v : m_scale * v;
    }
    bool IsConstantOver(const ZeFilterChannelContext& channel, int32_t count) const noexcept override
    {
        const auto single = [count](const float* values, int32_t shift)
        { return values == nullptr || shift >= 31 || ((count - 1) >> shift) == 0; };
        switch (m_field)
        {
        case ChannelField::F: return single(channel.f, channel.fShift);
        case ChannelField::Q: return single(channel.q, channel.qShift);
        case ChannelField::C: return single(channel.c, channel.cShift);
        case ChannelField::D: return single(channel.d, channel.dShift);
        case ChannelField::FB: return single(channel.fb, channel.fbShift);
        default: return true;
        }
    }

private:
    ChannelField m_field;
    double m_scale;
};

ZeFilterValue* MakeFallback(ZeFilterValue::Fallback fallback)
{
    using F = ZeFilterValue::Fallback;
    switch (fallback)
    {
    case F::Hundredth: return new FilterNumberValue(0.01);
    case F::Minus40: return new FilterNumberValue(-40);
    case F::Minus1000: return new FilterNumberValue(-1000);
    case F::Zero: return new FilterNumberValue(0);
    case F::Six: return new FilterNumberValue(6);
    case F::One: return new FilterNumberValue(1);
    case F::TwentyOne: return new FilterNumberValue(21);
    case F::Tenth: return new FilterNumberValue(0.1);
    case F::Two: return new FilterNumberValue(2);
    case F::MaxInt1000: return new FilterNumberValue(2147483.647);
    case F::Four: return new FilterNumberValue(4);
    case F::TwentyC: return new FilterChannelValue(ChannelField::C, 20.0);
    case F::C: return new FilterChannelValue(ChannelField::C, 1.0);
    case F::D: return new FilterChannelValue(ChannelField::D, 1.0);
    case F::F: return new FilterChannelValue(ChannelField::F, 1.0);
    case F::FB: return new FilterChannelValue(ChannelField::FB, 1.0);
    case F::Q: return new FilterChannelValue(ChannelField::Q, 1.0);
    }
    return new FilterNumberValue(0);
}

bool IsNumberCharacter(char16_t ch) noexcept
{
    return (ch >= u'0' && ch <= u'9') || ch == u',' || ch == u'-' || ch == u'.';
}

bool IsNameOrNumberCharacter(char16_t ch) noexcept
{
    return IsNumberCharacter(ch) || (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || ch == u' ';
}

template <class Test> bool AllCharacters(const ZeString& text, Test test) noexcept
{
    for (int32_t i = 0; i < text.Length(); ++i)
        if (!test(text[i]))
            return false;
    return true;
}

const char* const kProcessorVariables[14] = {"sr", "f",  "q",  "c",       "d",        "fb",   "p1",
                                             "p2", "p3", "p4", "channel", "channels", "time", "samplerate"};
constexpr double kProcessorInitial[14] = {48000, 1000, 0.5, 0, 1, 0.5, 1, 1, 1, 1, 0, 1, 0, 0};

} // namespace

ZeFilterValue::~ZeFilterValue() = default;

void ZeFilterValue::FillClamped(const ZeFilterContext& context, const ZeFilterChannelContext& channel, int32_t first,
                                int32_t count, float* out, float lower, float upper)
{
    for (int32_t k = 0; k < count; ++k)
        out[k] = static_cast<float>(GetValue(context, channel, first + k));
    clampFloat(out, out, count, lower, upper);
}

ZeFilterValue* ZeFilterValue::Create(const ZeArray<ZeString>& texts, int32_t index, Fallback fallback)
{
    if (index >= texts.Count() || texts[index].IsEmpty())
        return MakeFallback(fallback);
    const ZeString& text = texts[index];
    if (AllCharacters(text, IsNameOrNumberCharacter))
    {
        static const char* const kNames[] = {"f", "q", "c", "d", "fb", "p1", "p2", "p3", "p4"};
        for (int32_t k = 0; k < 9; ++k)
            if (text.EqualsNoCase(ZeString::Borrow(kNames[k])))
                return new FilterChannelValue(static_cast<ChannelField>(k), 1.0);
    }
    if (AllCharacters(text, IsNumberCharacter))
    {
        // A number beyond the doubles ("1e+999") is no number: it stays out of the filters.
        const double value = text.ToDouble();
        return new FilterNumberValue(std::isfinite(value) ? value : 0.0);
    }
    return new ZeExpressionProcessor(text);
}

ZeExpressionProcessor::ZeExpressionProcessor(const ZeString& text)
    : m_variables(std::make_unique<ZeExpressionVariables>())
{
    for (int32_t k = 0; k < 14; ++k)
        m_cells[k] = m_variables->Add(ZeString::Borrow(kProcessorVariables[k]), kProcessorInitial[k]);
    m_root.reset(ZeExpression::Parse(text, *m_variables));
    m_program = std::make_unique<ZeExpressionProgram>();
    m_program->Compile(*m_root, *m_variables);
    m_last.store(m_program->Evaluate(), std::memory_order_relaxed);
}

ZeExpressionProcessor::~ZeExpressionProcessor() = default;

double ZeExpressionProcessor::GetValue(const ZeFilterContext& context, const ZeFilterChannelContext& channel,
                                       int32_t index)
{
    if (ZeAudioThreadScope::IsActive())
    {
        // An audio block never waits: while another caller evaluates, the last value stands in.
        if (!m_lock.TryLockInline())
            return m_last.load(std::memory_order_relaxed);
        const double value = Evaluate(context, channel, index);
        m_lock.UnlockInline();
        return value;
    }
    ZeLockGuard guard(m_lock, true, 1);
    return Evaluate(context, channel, index);
}

double ZeExpressionProcessor::Evaluate(const ZeFilterContext& context, const ZeFilterChannelContext& channel,
                                       int32_t index) noexcept
{
    *m_cells[0] = context.sampleRate;
    *m_cells[1] = ZeFilterChannelContext::Read(channel.f, channel.fShift, index);
    *m_cells[2] = ZeFilterChannelContext::Read(channel.q, channel.qShift, index);
    *m_cells[3] = ZeFilterChannelContext::Read(channel.c, channel.cShift, index);
    *m_cells[4] = ZeFilterChannelContext::Read(channel.d, channel.dShift, index);
    *m_cells[5] = ZeFilterChannelContext::Read(channel.fb, channel.fbShift, index);
    *m_cells[6] = channel.p1;
    *m_cells[7] = channel.p2;
    *m_cells[8] = channel.p3;
    *m_cells[9] = channel.p4;
    *m_cells[10] = channel.channel;
    *m_cells[11] = context.channels;
    *m_cells[12] = std::fma(static_cast<double>(index), context.timeStep, context.time);
    *m_cells[13] = context.sampleRate;
    const double value = m_program->Evaluate();
    m_last.store(value, std::memory_order_relaxed);
    return value;
}
