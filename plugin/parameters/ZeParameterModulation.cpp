// ZeParameterModulation: the block forms of a parameter's modulation, and the modulated value
// buffer of a floating parameter.
#include "plugin/parameters/ZeParameterModulation.h"

#include "plugin/parameters/ZeModulatedParameter.h"
#include "plugin/parameters/ZeParameter.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace
{
// The modulation sum is made in pieces of this length so that it lives on the stack.
constexpr int32_t kModulationChunk = 1024;

// The axis spans 20000 / 20 = 1000, so position v stands for 20 x 1000^v Hz, and 0.5 is about 632
// Hz.
constexpr double kLn1000 = 6.907755278982137;
constexpr double kLn20 = 2.995732273553991;
constexpr double kInverseLn1000 = 0.14476482730108395;

// A normalised position on the logarithmic 20 Hz .. 20 kHz axis, moved by m x 10 kHz.
inline double ShiftFrequencyPosition(double v, float m) noexcept
{
    // With v = 0.5 and m = 0.1, 632.5 Hz becomes 1632.5 Hz, which is position 0.637. The lower
    // limit of 20 is applied before the logarithm, because a strong negative m can push f to zero
    // or below.
    double f = std::exp(v * kLn1000 + kLn20);
    f = std::min(f + static_cast<double>(m) * 10000.0, 20000.0);
    return (std::log(std::max(f, 20.0)) - kLn20) * kInverseLn1000;
}

// Works in two stages: the modulation is added in its domain, then the result is wrapped or
// clamped. The linear clamped case does both in its own loop and returns early.
template <typename T> void ApplyChunk(const ZeParameterModulation& modulation, T* values, const float* m, int32_t n)
{
    if (modulation.domain == ZeParameterModulation::kFrequencyDomain)
    {
        for (int32_t i = 0; i < n; ++i)
            values[i] = static_cast<T>(ShiftFrequencyPosition(static_cast<double>(values[i]), m[i]));
    }
    else if (!modulation.circular)
    {
        // The common case in one pass: add, then clamp into 0..1.
        for (int32_t i = 0; i < n; ++i)
            values[i] = std::clamp(values[i] + static_cast<T>(m[i]), static_cast<T>(0), static_cast<T>(1));
        return;
    }
    else
    {
        // The sum stays unclamped here, since the wrap below needs the overshoot.
        for (int32_t i = 0; i < n; ++i)
            values[i] += static_cast<T>(m[i]);
    }
    if (modulation.circular)
    {
        // 10 lifts every value a modulation can reach above 0 before the fractional part is taken.
        for (int32_t i = 0; i < n; ++i)
        {
            // 0.9 moved by 0.3 gives 11.2 and wraps to 0.2; -0.3 gives 9.7 and wraps to 0.7. A sum
            // of exactly 1 becomes 0.
            const T v = values[i] + static_cast<T>(10);
            values[i] = v - std::floor(v);
        }
    }
    else
    {
        // Only the frequency domain gets here; the clamp catches rounding in the logarithm.
        for (int32_t i = 0; i < n; ++i)
            values[i] = std::clamp(values[i], static_cast<T>(0), static_cast<T>(1));
    }
}

// Shared body of the float and double forms. The modulation itself is float in both; only the
// values differ in precision. A block of 2500 is handled as 1024, 1024 and 452.
template <typename T>
void ProcessValues(const ZeParameterModulation& modulation, const ZeVoiceContext* context, T* values, int32_t n)
{
    if (!modulation.IsActive())
        return;
    alignas(16) float m[kModulationChunk];
    for (int32_t offset = 0; offset < n; offset += kModulationChunk)
    {
        const int32_t length = std::min(kModulationChunk, n - offset);
        // The context is passed on without an offset, so a source sees a long block as several
        // consecutive Render calls.
        modulation.ComputeModulationBuffer(context, m, length);
        ApplyChunk(modulation, values + offset, m, length);
    }
}
} // namespace

void ZeParameterModulation::ComputeModulationBuffer(const ZeVoiceContext* context, float* out, int32_t n) const noexcept
{
    alignas(16) float source[kModulationChunk];
    // Taking the smaller of the two keeps the loop inside the vector when count is larger than the
    // number of slots.
    const int32_t used = std::min(count, static_cast<int32_t>(slots.size()));
    bool written = false;
    for (int32_t s = 0; s < used; ++s)
    {
        // A slot without a source does not set written, so the next slot that has one still
        // initialises the output.
        const Slot& slot = slots[static_cast<size_t>(s)];
        if (slot.source == nullptr)
            continue;
        const float amount = slot.amount;
        for (int32_t offset = 0; offset < n; offset += kModulationChunk)
        {
            const int32_t length = std::min(kModulationChunk, n - offset);
            float* target = out + offset;
            // The flag changes only after the slot has covered all its chunks. Set inside the
            // chunk loop, it would make the second chunk add to memory that was never written.
            if (!written)
            {
                // The first slot writes the sum directly.
                slot.source->Render(context, target, length);
                for (int32_t i = 0; i < length; ++i)
                    target[i] *= amount;
                continue;
            }
            slot.source->Render(context, source, length);
            for (int32_t i = 0; i < length; ++i)
                target[i] += amount * source[i];
        }
        written = true;
    }
    // Without a single rendered source the output is still uninitialised, and callers add it to
    // their values.
    if (!written)
        std::fill(out, out + n, 0.0f);
}

void ZeParameterModulation::ProcessBuffer(const ZeVoiceContext* context, float* values, int32_t n) const noexcept
{
    ProcessValues(*this, context, values, n);
}

void ZeParameterModulation::ProcessBufferDouble(const ZeVoiceContext* context, double* values, int32_t n) const noexcept
{
    ProcessValues(*this, context, values, n);
}

// Runs the block code with a length of 1, so a single value follows the same domain, wrap and
// clamp rules as a buffer.
double ZeParameterModulation::ApplyToValue(double x, const ZeVoiceContext* context) const noexcept
{
    if (!IsActive())
        return x;
    float m = 0.0f;
    ComputeModulationBuffer(context, &m, 1);
    ApplyChunk(*this, &x, &m, 1);
    return x;
}

void ZeParameter::RenderModulatedBuffer(const ZeVoiceContext* context, int32_t n, float* buffer)
{
    // A parameter without a floating value gives its processing position, modulated.
    const float position = static_cast<float>(GetNormalisedProcessingValue());
    // The limit at 0 keeps a negative n from giving std::fill an end before its start.
    std::fill(buffer, buffer + std::max(n, 0), position);
    if (ZeParameterModulation* modulation = GetModulation())
        modulation->ProcessBuffer(context, buffer, n);
}

// Ramps in normalised positions, adds the modulation there and converts to values last, because
// the modulation works on 0..1 and not on the parameter's own range.
void ZeDoubleParameter::RenderModulatedBuffer(const ZeVoiceContext* context, int32_t n, float* buffer)
{
    // Returning before the ramp start is updated keeps a pending change for the next block that
    // has samples.
    if (n <= 0)
        return;
    const double start = m_binding->ValueToNormalized(m_rampStart);
    const double end = m_binding->ValueToNormalized(GetProcessingValue());
    // Dividing by n leaves the last sample one step short of the end, which the next block starts
    // on: 0.2 to 0.6 over 4 samples gives 0.2, 0.3, 0.4, 0.5.
    const double slope = (end - start) / n;
    const bool modulated = m_modulation != nullptr && m_modulation->IsActive();
    // Otherwise the block holds the start position, and a changed value takes effect from the next
    // block.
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
    // The exact type is compared, so a class derived from the plain binding keeps its own
    // conversion through the virtual call.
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
    m_rampStart = GetProcessingValue();
}

// m_modulation must not be null; both callers check it first.
double ZeDoubleParameter::ModulatedValueFrom(double value, const ZeVoiceContext* context)
{
    const double position = m_binding->ValueToNormalized(value);
    return m_binding->NormalizedToValue(m_modulation->ApplyToValue(position, context));
}

double ZeDoubleParameter::GetVoiceValue(const ZeVoiceContext* context)
{
    // Starts from the current processing value, whereas GetModulatedValue starts from the ramp
    // start.
    if (m_modulation == nullptr || !m_modulation->IsActive())
        return GetProcessingValue();
    return ModulatedValueFrom(GetProcessingValue(), context);
}

double ZeDoubleParameter::GetModulatedValue(const ZeVoiceContext* context, int32_t /*count*/)
{
    if (m_modulation == nullptr || !m_modulation->enabled)
        return GetProcessingValue();
    // The block starts from the previous value: the ramp start.
    return ModulatedValueFrom(m_rampStart, context);
}

ZeParameterModulation* ZeDoubleParameter::GetModulation()
{
    return m_modulation.get();
}

// Takes ownership and destroys the previous modulation with its slots. The remembered control
// belonged to that one, so it is dropped, and the flag is kept in step with the pointer.
void ZeDoubleParameter::SetModulation(std::unique_ptr<ZeParameterModulation> modulation) noexcept
{
    m_modulation = std::move(modulation);
    m_modulationControl = nullptr;
    SetFlag(ZeParameterFlag::Modulated, m_modulation != nullptr);
}

void ZeValueParameter::EnableModulation(const void* modulatorSet)
{
    SetModulatable(modulatorSet, true);
}

// Returns true only when something changed. Asking for a modulation that exists leaves it and its
// slots untouched; switching off destroys them. A new modulation starts with enabled false and no
// slots, so it changes no sound yet.
bool ZeValueParameter::SetModulatable(const void* /*modulatorSet*/, bool on)
{
    auto* value = dynamic_cast<ZeDoubleParameter*>(this);
    auto* modulated = value == nullptr ? dynamic_cast<ZeModulatedParameter*>(this) : nullptr;
    if ((value == nullptr && modulated == nullptr) || (GetModulation() != nullptr) == on)
        return false;
    std::unique_ptr<ZeParameterModulation> modulation(on ? new ZeParameterModulation() : nullptr);
    if (value != nullptr)
        value->SetModulation(std::move(modulation));
    else
        modulated->SetModulation(std::move(modulation));
    return true;
}
