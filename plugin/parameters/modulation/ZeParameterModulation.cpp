// ZeParameterModulation: the block forms of a parameter's modulation, and the modulated value
// buffer of a floating parameter.
#include "plugin/parameters/modulation/ZeParameterModulation.h"

#include "io/xml/ZeXMLElement.h"
#include "kernels/ZeElementKernels.h"
#include "kernels/ZeMapKernels.h"
#include "kernels/ZePrecisionKernels.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/modulation/ZeModulatedParameter.h"
#include "plugin/parameters/modulation/ZeModulatorSet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// The modulation sum is made in pieces of this length so that it lives on the stack.
constexpr int32_t kModulationChunk = 1024;

constexpr double kLn1000 = 6.907755278982137;
constexpr double kLn20 = 2.995732273553991;
constexpr double kInverseLn1000 = 0.14476482730108395;

// A normalised position on the logarithmic 20 Hz .. 20 kHz axis, moved by m x 10 kHz.
inline double ShiftFrequencyPosition(double v, float m) noexcept
{
    double f = std::exp(v * kLn1000 + kLn20);
    f = std::min(f + static_cast<double>(m) * 10000.0, 20000.0);
    return (std::log(std::max(f, 20.0)) - kLn20) * kInverseLn1000;
}

// The linear domain's vector steps, in each value type: add the modulation, lift by a constant,
// keep the fractional part, clamp into 0..1.
inline void AddModulation(float* values, const float* m, int32_t n) noexcept
{
    addToFloat(values, m, n);
}
inline void AddModulation(double* values, const float* m, int32_t n) noexcept
{
    addFloatToDouble(values, m, n);
}
inline void Wrap(float* values, int32_t n) noexcept
{
    scaleOffsetFloat(values, values, n, 1.0f, 10.0f);
    takeFractionFloat(values, values, n);
}
inline void Wrap(double* values, int32_t n) noexcept
{
    scaleOffsetDouble(values, values, n, 1.0, 10.0);
    takeFractionDouble(values, values, n);
}
inline void ClampUnit(float* values, int32_t n) noexcept
{
    clampFloat(values, values, n, 0.0f, 1.0f);
}
inline void ClampUnit(double* values, int32_t n) noexcept
{
    clampDouble(values, values, n, 0.0, 1.0);
}

template <typename T> void ApplyChunk(const ZeParameterModulation& modulation, T* values, const float* m, int32_t n)
{
    if (modulation.domain == ZeParameterModulation::kFrequencyDomain)
    {
        for (int32_t i = 0; i < n; ++i)
            values[i] = static_cast<T>(ShiftFrequencyPosition(static_cast<double>(values[i]), m[i]));
    }
    else
        AddModulation(values, m, n);
    // 10 lifts every value a modulation can reach above 0 before the fractional part is taken.
    if (modulation.circular)
        Wrap(values, n);
    else
        ClampUnit(values, n);
}

template <typename T>
void ProcessValues(ZeParameterModulation& modulation, const ZeVoiceContext* context, T* values, int32_t n)
{
    if (!modulation.IsActive())
    {
        // Only a change is written: the voices of a still block leave the line alone.
        if (modulation.GetPrimaryVoiceValue() != ZeParameterModulation::kNoValue)
            modulation.NotePrimaryVoiceValue(context, ZeParameterModulation::kNoValue);
        return;
    }
    alignas(16) float m[kModulationChunk];
    for (int32_t offset = 0; offset < n; offset += kModulationChunk)
    {
        const int32_t length = std::min(kModulationChunk, n - offset);
        ApplyChunk(modulation, values + offset, modulation.TakeOrComputeModulationBuffer(context, m, length), length);
    }
    if (n > 0)
        modulation.NotePrimaryVoiceValue(context, static_cast<double>(values[n - 1]));
}
} // namespace

void ZeParameterModulation::AddDirectSlots(const ZeVoiceContext* context, float* out, int32_t n, bool written) noexcept
{
    alignas(16) float source[kModulationChunk];
    const int32_t used = std::min(directCount, static_cast<int32_t>(directSlots.size()));
    ZeVoiceModulationState* voice = context != nullptr ? context->modulation : nullptr;
    for (int32_t s = 0; s < used; ++s)
    {
        const Slot& slot = directSlots[static_cast<size_t>(s)];
        if (slot.source == nullptr)
            continue;
        const float amount = slot.amount;
        for (int32_t offset = 0; offset < n; offset += kModulationChunk)
        {
            const int32_t length = std::min(kModulationChunk, n - offset);
            float* target = out + offset;
            if (!written)
            {
                // The first slot writes the sum directly.
                slot.source->Render(voice, nullptr, m_parameter, target, length);
                for (int32_t i = 0; i < length; ++i)
                    target[i] *= amount;
                continue;
            }
            slot.source->Render(voice, nullptr, m_parameter, source, length);
            for (int32_t i = 0; i < length; ++i)
                target[i] += amount * source[i];
        }
        written = true;
    }
    if (!written)
        std::fill(out, out + n, 0.0f);
}

void ZeParameterModulation::ProcessBuffer(const ZeVoiceContext* context, float* values, int32_t n) noexcept
{
    ProcessValues(*this, context, values, n);
}

void ZeParameterModulation::ProcessBufferDouble(const ZeVoiceContext* context, double* values, int32_t n) noexcept
{
    ProcessValues(*this, context, values, n);
}

double ZeParameterModulation::ApplyToValue(double x, const ZeVoiceContext* context) noexcept
{
    if (!IsActive())
    {
        if (GetPrimaryVoiceValue() != kNoValue)
            NotePrimaryVoiceValue(context, kNoValue);
        return x;
    }
    const float m = static_cast<float>(ComputeModulation(context, 1));
    ApplyChunk(*this, &x, &m, 1);
    NotePrimaryVoiceValue(context, x);
    return x;
}

void ZeParameter::RenderModulatedBuffer(const ZeVoiceContext* context, int32_t n, float* buffer)
{
    // A parameter without a floating value gives its processing position, modulated.
    const float position = static_cast<float>(GetNormalisedProcessingValue());
    std::fill(buffer, buffer + std::max(n, 0), position);
    if (ZeParameterModulation* modulation = GetModulation())
        modulation->ProcessBuffer(context, buffer, n);
}

void ZeParameter::RenderModulatedBufferDouble(const ZeVoiceContext* context, int32_t n, double* buffer)
{
    const double position = GetNormalisedProcessingValue();
    std::fill(buffer, buffer + std::max(n, 0), position);
    if (ZeParameterModulation* modulation = GetModulation())
        modulation->ProcessBufferDouble(context, buffer, n);
}

namespace
{
// The ramp start a modulated block leaves for the next. Every voice renders through here, with a
// worker pool on several threads at once: the start is written only when it moves (bit for bit),
// so that the voices of a steady block do not take its cache line from each other to store the
// same value each time.
inline void KeepRampStart(double& start, double end) noexcept
{
    uint64_t now = 0;
    uint64_t next = 0;
    std::memcpy(&now, &start, sizeof now);
    std::memcpy(&next, &end, sizeof next);
    if (now != next)
        start = end;
}

// The voice hold the calling thread renders for (ZeVoiceRampHold::Scope).
thread_local ZeVoiceRampHold* t_voiceRampHold = nullptr;

// What the one-pass block below adds to each value: the summed modulation as it was computed
// (Sources 0: first[i]), or the sum of one or two sources made here with the steps of
// ComputeModulationBuffer (first[i] x amount, then + amount x second[i]).
struct ZeModulationTerms
{
    const float* first = nullptr;
    const float* second = nullptr;
    float firstAmount = 0.0f;
    float secondAmount = 0.0f;
};

// The modulated block of a plain binding in the linear domain without wrap, in one pass: each
// value takes the float steps that the ramp (or the constant start), the modulation sum, the clamp
// into 0..1 and the binding's conversion take one pass after another, in the same order, so the
// values are the same to the bit.
template <bool Ramp, int Sources>
void RenderLinearClamped(float* buffer, const ZeModulationTerms& terms, int32_t n, float first, float step, float span,
                         float minimum) noexcept
{
    const float* a = terms.first;
    const float* b = terms.second;
    int32_t i = 0;
#if defined(__SSE2__)
    // max(0, v) and then min(1, v) in this operand order are std::clamp(v, 0, 1) for every v: a
    // NaN stays NaN and -0 stays -0.
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 vFirst = _mm_set1_ps(first);
    const __m128 vStep = _mm_set1_ps(step);
    const __m128 vSpan = _mm_set1_ps(span);
    const __m128 vMinimum = _mm_set1_ps(minimum);
    const __m128 vAmountA = _mm_set1_ps(terms.firstAmount);
    const __m128 vAmountB = _mm_set1_ps(terms.secondAmount);
    __m128i index = _mm_set_epi32(3, 2, 1, 0);
    const __m128i four = _mm_set1_epi32(4);
    for (; i + 4 <= n; i += 4)
    {
        __m128 position = vFirst;
        if constexpr (Ramp)
            position = _mm_add_ps(vFirst, _mm_mul_ps(vStep, _mm_cvtepi32_ps(index)));
        index = _mm_add_epi32(index, four);
        __m128 m = _mm_loadu_ps(a + i);
        if constexpr (Sources >= 1)
            m = _mm_mul_ps(m, vAmountA);
        if constexpr (Sources == 2)
            m = _mm_add_ps(m, _mm_mul_ps(vAmountB, _mm_loadu_ps(b + i)));
        const __m128 v = _mm_min_ps(one, _mm_max_ps(zero, _mm_add_ps(position, m)));
        _mm_storeu_ps(buffer + i, _mm_add_ps(_mm_mul_ps(v, vSpan), vMinimum));
    }
#endif
    for (; i < n; ++i)
    {
        const float position = Ramp ? first + step * static_cast<float>(i) : first;
        float m = a[i];
        if constexpr (Sources >= 1)
            m *= terms.firstAmount;
        if constexpr (Sources == 2)
            m += terms.secondAmount * b[i];
        buffer[i] = std::clamp(position + m, 0.0f, 1.0f) * span + minimum;
    }
}

template <bool Ramp>
void RenderLinearClamped(float* buffer, const ZeModulationTerms& terms, int32_t sources, int32_t n, float first,
                         float step, float span, float minimum) noexcept
{
    if (sources == 2)
        RenderLinearClamped<Ramp, 2>(buffer, terms, n, first, step, span, minimum);
    else if (sources == 1)
        RenderLinearClamped<Ramp, 1>(buffer, terms, n, first, step, span, minimum);
    else
        RenderLinearClamped<Ramp, 0>(buffer, terms, n, first, step, span, minimum);
}
} // namespace

ZeVoiceRampHold::Scope::Scope(ZeVoiceRampHold& hold) noexcept
    : m_previous(t_voiceRampHold)
{
    t_voiceRampHold = &hold;
}

ZeVoiceRampHold::Scope::~Scope()
{
    t_voiceRampHold = m_previous;
}

ZeVoiceRampHold* ZeVoiceRampHold::Current() noexcept
{
    return t_voiceRampHold;
}

void ZeVoiceRampHold::Hold(ZeDoubleParameter& parameter) noexcept
{
    // After the first voice the flag is only read, so that the voices of the block do not take
    // its cache line from each other.
    if (parameter.m_rampHeld.load(std::memory_order_relaxed) ||
        parameter.m_rampHeld.exchange(true, std::memory_order_acq_rel))
        return;
    ZeDoubleParameter* head = m_head.load(std::memory_order_relaxed);
    do
        parameter.m_nextHeld = head;
    while (!m_head.compare_exchange_weak(head, &parameter, std::memory_order_release, std::memory_order_relaxed));
}

void ZeVoiceRampHold::Release() noexcept
{
    ZeDoubleParameter* parameter = m_head.exchange(nullptr, std::memory_order_acquire);
    while (parameter != nullptr)
    {
        ZeDoubleParameter* next = parameter->m_nextHeld;
        parameter->m_nextHeld = nullptr;
        KeepRampStart(parameter->m_rampStart, parameter->GetProcessingValue());
        parameter->m_rampHeld.store(false, std::memory_order_release);
        parameter = next;
    }
}

void ZeDoubleParameter::MoveRampStartAfterBlock() noexcept
{
    if (ZeVoiceRampHold* hold = t_voiceRampHold)
        hold->Hold(*this);
    else
        KeepRampStart(m_rampStart, GetProcessingValue());
}

void ZeDoubleParameter::RenderModulatedBuffer(const ZeVoiceContext* context, int32_t n, float* buffer)
{
    if (n <= 0)
        return;
    const double start = m_binding->ValueToNormalized(m_rampStart);
    const double end = m_binding->ValueToNormalized(GetProcessingValue());
    const double slope = (end - start) / n;
    const bool modulated = m_modulation != nullptr && m_modulation->IsActive();
    if (modulated && n <= kModulationChunk && m_modulation->domain != ZeParameterModulation::kFrequencyDomain &&
        !m_modulation->circular && typeid(*m_binding) == typeid(ZeValueBindingDouble))
    {
        // The common block of a modulated parameter in one pass. With one or two sources the pass
        // makes their sum too; otherwise the summed modulation is made first.
        alignas(16) float first[kModulationChunk];
        alignas(16) float second[kModulationChunk];
        ZeParameterModulation& modulation = *m_modulation;
        // Direct slots alone (no slot of the set, no drift) take the one-pass sums below.
        const bool directOnly = modulation.count == 0 && !modulation.IsDriftActive();
        const int32_t used =
            directOnly ? std::min(modulation.directCount, static_cast<int32_t>(modulation.directSlots.size())) : 0;
        const ZeParameterModulation::Slot* taken[2] = {nullptr, nullptr};
        int32_t sources = directOnly ? 0 : 3;
        ZeVoiceModulationState* voice = context != nullptr ? context->modulation : nullptr;
        for (int32_t s = 0; s < used && sources <= 2; ++s)
        {
            const ZeParameterModulation::Slot& slot = modulation.directSlots[static_cast<size_t>(s)];
            if (slot.source == nullptr)
                continue;
            if (sources < 2)
                taken[sources] = &slot;
            ++sources;
        }
        ZeModulationTerms terms;
        terms.first = first;
        terms.second = second;
        if (sources == 1 || sources == 2)
        {
            taken[0]->source->Render(voice, nullptr, this, first, n);
            terms.firstAmount = taken[0]->amount;
            if (sources == 2)
            {
                taken[1]->source->Render(voice, nullptr, this, second, n);
                terms.secondAmount = taken[1]->amount;
            }
        }
        else
        {
            terms.first = modulation.TakeOrComputeModulationBuffer(context, first, n);
            sources = 0;
        }
        const float minimum = static_cast<float>(m_binding->GetMinimum());
        const float span = static_cast<float>(m_binding->GetMaximum()) - minimum;
        if (std::fabs(slope) >= 1e-10 && m_rampWhileModulated)
            RenderLinearClamped<true>(buffer, terms, sources, n, static_cast<float>(start), static_cast<float>(slope),
                                      span, minimum);
        else
            RenderLinearClamped<false>(buffer, terms, sources, n, static_cast<float>(start), 0.0f, span, minimum);
        MoveRampStartAfterBlock();
        return;
    }
    if (std::fabs(slope) >= 1e-10 && (!modulated || m_rampWhileModulated))
    {
        const float first = static_cast<float>(start);
        const float step = static_cast<float>(slope);
        for (int32_t i = 0; i < n; ++i)
            buffer[i] = first + step * static_cast<float>(i);
    }
    else
    {
        std::fill(buffer, buffer + n, static_cast<float>(start));
    }
    if (modulated)
        m_modulation->ProcessBuffer(context, buffer, n);
    if (typeid(*m_binding) == typeid(ZeValueBindingDouble))
    {
        // The plain binding's own conversion, in this file's optimised loop: the same float steps.
        const float minimum = static_cast<float>(m_binding->GetMinimum());
        const float span = static_cast<float>(m_binding->GetMaximum()) - minimum;
        for (int32_t i = 0; i < n; ++i)
            buffer[i] = buffer[i] * span + minimum;
    }
    else
    {
        m_binding->NormalizedToValues(buffer, n);
    }
    // The next block ramps from where this one ended.
    MoveRampStartAfterBlock();
}

void ZeDoubleParameter::RenderModulatedBufferDouble(const ZeVoiceContext* context, int32_t n, double* buffer)
{
    if (n <= 0)
        return;
    // The steps of the float block, each kept in double precision.
    const double start = m_binding->ValueToNormalized(m_rampStart);
    const double end = m_binding->ValueToNormalized(GetProcessingValue());
    const double slope = (end - start) / n;
    const bool modulated = m_modulation != nullptr && m_modulation->IsActive();
    if (std::fabs(slope) >= 1e-10 && (!modulated || m_rampWhileModulated))
    {
        for (int32_t i = 0; i < n; ++i)
            buffer[i] = start + slope * static_cast<double>(i);
    }
    else
    {
        std::fill(buffer, buffer + n, start);
    }
    if (modulated)
        m_modulation->ProcessBufferDouble(context, buffer, n);
    m_binding->NormalizedToValues(buffer, n);
    MoveRampStartAfterBlock();
}

double ZeParameter::GetModulatedValueNow(const ZeVoiceContext* context)
{
    ZeParameterModulation* modulation = GetModulation();
    const bool active = modulation != nullptr && modulation->IsActive();
    if (auto* value = dynamic_cast<ZeDoubleParameter*>(this))
    {
        if (!active)
            return value->GetValue();
        ZeValueBindingDouble& binding = value->GetDoubleBinding();
        return binding.NormalizedToValue(
            modulation->ApplyToValue(binding.ValueToNormalized(value->GetValue()), context));
    }
    const double x = GetNormalisedValue();
    return active ? modulation->ApplyToValue(x, context) : x;
}

double ZeDoubleParameter::ModulatedValueFrom(double value, const ZeVoiceContext* context)
{
    const double position = m_binding->ValueToNormalized(value);
    return m_binding->NormalizedToValue(m_modulation->ApplyToValue(position, context));
}

double ZeDoubleParameter::GetVoiceValue(const ZeVoiceContext* context)
{
    if (m_modulation == nullptr || !m_modulation->IsActive())
        return GetProcessingValue();
    // Analog drift alone moves the value of a switched-off modulation too.
    if (!m_modulation->enabled)
        return ModulatedValueFrom(GetProcessingValue(), context);
    // The voice's position, kept as the last modulated one, back on the value scale.
    return m_binding->NormalizedToValue(GetModulatedPosition(context));
}

double ZeDoubleParameter::GetModulatedValue(const ZeVoiceContext* context, int32_t /*count*/)
{
    if (m_modulation == nullptr || (!m_modulation->enabled && !m_modulation->IsDriftActive()))
        return GetProcessingValue();
    // The block starts from the previous value: the ramp start.
    return ModulatedValueFrom(m_rampStart, context);
}

ZeParameterModulation* ZeDoubleParameter::GetModulation()
{
    return m_modulation.get();
}

void ZeDoubleParameter::SetModulation(std::unique_ptr<ZeParameterModulation> modulation) noexcept
{
    m_modulation = std::move(modulation);
    SetFlag(ZeParameterFlag::Modulated, m_modulation != nullptr);
}

void ZeValueParameter::EnableModulation(ZeModulatorSet* modulatorSet)
{
    SetModulatable(modulatorSet, true);
}

bool ZeValueParameter::SetModulatable(ZeModulatorSet* modulatorSet, bool on)
{
    auto* value = dynamic_cast<ZeDoubleParameter*>(this);
    auto* modulated = value == nullptr ? dynamic_cast<ZeModulatedParameter*>(this) : nullptr;
    if ((value == nullptr && modulated == nullptr) || (GetModulation() != nullptr) == on)
        return false;
    std::unique_ptr<ZeParameterModulation> modulation;
    if (on && modulatorSet != nullptr)
        modulation = std::make_unique<ZeParameterModulation>(modulatorSet, this, GetOwner());
    else if (on)
        modulation = std::make_unique<ZeParameterModulation>();
    if (value != nullptr)
        value->SetModulation(std::move(modulation));
    else
        modulated->SetModulation(std::move(modulation));
    return true;
}
