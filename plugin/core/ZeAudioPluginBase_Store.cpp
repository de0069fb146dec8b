// The whole-list and group stores of ZeAudioPluginBase, the shared state record and the setter
// through which undo and editor actions change a host parameter.
#include "plugin/core/ZeAudioPluginBase.h"

#include "io/ZeXMLElement.h"
#include "plugin/core/ZePluginSharedState.h"

#include <algorithm>

void ZeAudioPluginBase::Store(ZeStoreContext& context)
{
    context.StoreNameStyle();
    for (ZeParameter* parameter : m_parameters)
        if (parameter->HasFlag(ZeParameterFlag::Stored))
            parameter->Store(context, false);
}

bool ZeAudioPluginBase::StoreGroup(ZeParameter* group, ZeStoreContext& context)
{
    context.StoreNameStyle();
    const auto at = std::find(m_parameters.begin(), m_parameters.end(), group);
    if (at == m_parameters.end())
        return false;
    const bool groupForced = group->HasFlag(ZeParameterFlag::StoreForced);
    for (auto it = at; it != m_parameters.end(); ++it)
    {
        ZeParameter* parameter = *it;
        if (it != at && parameter->HasFlag(ZeParameterFlag::EndsGroup))
        {
            // A tab ends the group; so does a group parameter that is not nested in this one.
            if (parameter->GetKind() == 8)
                break;
            if (auto* next = dynamic_cast<ZeGroupParameter*>(parameter))
                if ((next->GetLayoutFlags() & ZeGroupParameter::kNested) == 0)
                    break;
        }
        parameter->Store(context, groupForced && parameter->HasFlag(ZeParameterFlag::StoreForced));
    }
    return true;
}

void ZeAudioPluginBase::SetMarksOwnerOnAll(bool on)
{
    for (ZeParameter* parameter : m_parameters)
        parameter->SetFlag(ZeParameterFlag::MarksOwner, on);
}

void ZeAudioPluginBase::ShareStateOf(ZeAudioPluginBase& parent) noexcept
{
    m_sharedState = parent.m_sharedState;
}

void ZeAudioPluginBase::SetParameterValue(int32_t index, double value)
{
    Parameter* record = GetRecord(index);
    if (record == nullptr)
        return;
    ZeParameter* parameter = record->parameter;
    if (parameter->SetNormalizedValue(value))
        parameter->ApplyNormalizedValue(parameter->GetNormalisedValue());
}
