/*
 * Gives two parameters value bindings that can take their texts from another binding. The link
 * parameter looks its target up again at each request, through the borrowed plug-in and index, so
 * a changed index needs no notice. The log-frequency parameter is told its target and passes it on
 * to its binding.
 */
#include "plugin/parameters/kinds/ZeTargetParameters.h"

#include "plugin/core/base/ZeAudioPluginBase.h"
#include "plugin/parameters/bindings/ZeTargetBindings.h"

#include <memory>

namespace
{
/// The link target binding whose target is the binding of the parameter the link points at.
class LinkTargetBinding final : public ZeValueBinding_LinkTarget
{
public:
    LinkTargetBinding(const ZeValueRef<double>& ref, const ZeLinkTargetParameter& owner)
        : ZeValueBinding_LinkTarget(ref)
        , m_owner(owner)
    {
    }

    ZeValueBinding* GetTarget() override
    {
        ZeParameter* target = m_owner.GetTargetParameter();
        return target != nullptr ? target->GetBinding() : nullptr;
    }

private:
    const ZeLinkTargetParameter& m_owner;
};
} // namespace

ZeLinkTargetParameter::ZeLinkTargetParameter()
    : ZeDoubleParameter(ZeDoubleLaw::Plain)
{
    SetBinding(std::make_unique<LinkTargetBinding>(ZeValueRef<double>(&m_value), *this));
}

ZeParameter* ZeLinkTargetParameter::GetTargetParameter() const noexcept
{
    if (m_plugin == nullptr || m_index == nullptr)
        return nullptr;
    const int32_t index = *m_index;
    // The index may be out of date or negative, so it is checked against the present record count
    // at each call.
    if (index < 0 || index >= m_plugin->GetRecordCount())
        return nullptr;
    ZeAudioPluginBase::Parameter* record = m_plugin->GetRecord(index);
    return record != nullptr ? record->parameter : nullptr;
}

ZeLockedLogFrequencyParameter::ZeLockedLogFrequencyParameter()
    : ZeDoubleParameter(ZeDoubleLaw::Plain)
{
    auto binding = std::make_unique<ZeValueBinding_LockedLogFrequency>(ZeValueRef<double>(&m_value));
    binding->SetLock(&m_lock);
    // The base class takes ownership of the binding below; this typed pointer stays usable only
    // while that binding is not replaced.
    m_logBinding = binding.get();
    m_value = binding->GetMinimum();
    binding->SetDefault(m_value);
    SetBinding(std::move(binding));
    // Processing value and ramp start begin at the minimum too, so the first block has no jump to
    // smooth.
    m_processingValue = m_value;
    m_rampStart = m_value;
}

void ZeLockedLogFrequencyParameter::SetTarget(ZeValueBinding* target) noexcept
{
    m_logBinding->SetTarget(target);
}

ZeValueBinding* ZeLockedLogFrequencyParameter::GetTarget() const noexcept
{
    return m_logBinding->GetTarget();
}
