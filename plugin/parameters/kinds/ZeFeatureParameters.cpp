#include "plugin/parameters/kinds/ZeFeatureParameters.h"

#include "core/ZeException.h"
#include "core/threads/ZeLock.h"
#include "gui/bindings/ZeValueBindingSpecial.h"
#include "plugin/core/ZeAudioPluginBase.h"
#include "plugin/parameters/bindings/ZeIntegerBindings.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

ZeValueBinding_Quartic::ZeValueBinding_Quartic(const ZeValueRef<double>& ref, double minimum, double maximum)
    : ZeValueBindingDouble(ref, minimum, maximum)
{
    m_format = "{0.4}";
}

double ZeValueBinding_Quartic::WarpPosition(double position)
{
    return std::sqrt(std::sqrt(position > 0.0 ? position : 0.0));
}

double ZeValueBinding_Quartic::UnwarpPosition(double position)
{
    return Fourth(position);
}

void ZeValueBinding_Quartic::UnwarpPositions(double* positions, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        positions[i] = Fourth(positions[i]);
}

void ZeValueBinding_Quartic::UnwarpPositions(float* positions, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        positions[i] = static_cast<float>(Fourth(positions[i]));
}

/// The link value's binding: its texts and typed values go through the parameter (and so through
/// the linked parameter). The flag stops a text request that comes back into the same binding.
class ZeValueBinding_LinkValue final : public ZeValueBindingPercent
{
public:
    ZeValueBinding_LinkValue(const ZeValueRef<double>& ref, ZeValueParameter_LinkValue& owner)
        : ZeValueBindingPercent(ref, 0.0, 1.0)
        , m_owner(owner)
    {
    }
    ZeString GetValueText() override { return NormalizedToText(GetNormalized()); }
    ZeString NormalizedToText(double position) override { return m_owner.TextAt(position); }
    double TextToNormalized(const ZeString& text) override
    {
        const ZeReentryGuard guard(m_busy);
        if (!guard.IsHeld())
            return GetNormalized();
        ZeParameter* linked = m_owner.GetLinkedParameter();
        if (linked != nullptr && linked != &m_owner)
            return linked->NormalizedFromText(text);
        return ZeValueBindingPercent::TextToNormalized(text);
    }
    bool SetText(const ZeString& text) override
    {
        ZeParameter* linked = m_owner.GetLinkedParameter();
        if (linked == nullptr || linked == &m_owner)
            return ZeValueBindingPercent::SetText(text);
        return SetNormalized(TextToNormalized(text));
    }
    /// The own percent text of a position, without the link.
    ZeString OwnText(double position) { return ZeValueBindingPercent::NormalizedToText(position); }

    std::atomic<int32_t> m_busy{0};

private:
    ZeValueParameter_LinkValue& m_owner;
};

ZeValueParameter_Quartic::ZeValueParameter_Quartic()
{
    SetBinding(std::make_unique<ZeValueBinding_Quartic>(ZeValueRef<double>(&m_value), 0.0, 1.0));
}

ZeValueParameter_SquareTime::ZeValueParameter_SquareTime()
{
    SetBinding(std::make_unique<ZeValueBinding_MillisecondsSqrt>(ZeValueRef<double>(&m_value), 0.0, 1.0));
}

ZeValueParameter_Panning::ZeValueParameter_Panning()
{
    SetBinding(std::make_unique<ZeValueBindingPanorama>(ZeValueRef<double>(&m_value), -1.0, 1.0));
}

ZeValueParameter_PlusMinus12::ZeValueParameter_PlusMinus12()
{
    SetBinding(std::make_unique<ZeValueBindingPitch>(ZeValueRef<double>(&m_value), -12.0, 12.0));
}

ZeValueParameter_LinkValue::ZeValueParameter_LinkValue()
{
    SetBinding(std::make_unique<ZeValueBinding_LinkValue>(ZeValueRef<double>(&m_value), *this));
}

ZeValueParameter_LinkValue::~ZeValueParameter_LinkValue() = default;

ZeParameter* ZeValueParameter_LinkValue::GetLinkedParameter() const noexcept
{
    if (m_plugin == nullptr || m_linkIndex == nullptr)
        return nullptr;
    const ZeAudioPluginBase::Parameter* record = m_plugin->GetRecord(*m_linkIndex);
    return record != nullptr ? record->parameter : nullptr;
}

ZeString ZeValueParameter_LinkValue::TextAt(double position)
{
    auto& binding = static_cast<ZeValueBinding_LinkValue&>(GetDoubleBinding());
    const ZeReentryGuard guard(binding.m_busy);
    if (!guard.IsHeld())
        return ZeString();
    if (m_lock != nullptr && !m_lock->Lock(true, 1, false))
        throw ZeException("", "Could not acquire lock.", ZeErrorCode::General);
    struct Unlock
    {
        ZeLock* lock;
        ~Unlock()
        {
            if (lock != nullptr)
                lock->Unlock(1);
        }
    } unlock{m_lock};
    ZeParameter* linked = GetLinkedParameter();
    if (linked != nullptr && linked != this)
        return linked->GetValueTextAt(position);
    return binding.OwnText(position);
}

ZeString ZeValueParameter_LinkValue::GetValueText()
{
    return TextAt(GetNormalisedValue());
}

ZeString ZeValueParameter_LinkValue::GetValueTextAt(double position)
{
    return TextAt(position);
}

ZeValueParameter_Decibel2::ZeValueParameter_Decibel2()
{
    SetReferencePosition(0.0);
}

ZeValueParameter_IntOff::ZeValueParameter_IntOff()
{
    SetIntBinding(
        std::make_unique<ZeValueBinding_IntMinimumText>(ZeValueRef<int32_t>(nullptr), 0, 1, ZeString("Off"), false),
        true);
}

const char* const ZeValueBinding_MIDIChannel::kChannelNames[17] = {"All", "1",  "2",  "3",  "4",  "5",  "6",  "7", "8",
                                                                   "9",   "10", "11", "12", "13", "14", "15", "16"};

ZeValueBinding_MIDIChannel::ZeValueBinding_MIDIChannel(const ZeValueRef<int32_t>& ref)
    : ZeValueBinding_NameList(ref, kChannelNames, 17)
{
}
