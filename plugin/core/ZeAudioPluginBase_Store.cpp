// The whole-list and group stores of ZeAudioPluginBase, the shared state record and the setter
// through which undo and editor actions change a host parameter.
#include "io/ZeXMLElement.h"
#include "plugin/core/ZeAudioPluginBase.h"
#include "plugin/core/ZePluginSharedState.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

void ZeAudioPluginBase::Store(ZeStoreContext& context)
{
    context.StoreNameStyle();
    StoreParameterList(context);
}

void ZeAudioPluginBase::StoreParameterList(ZeStoreContext& context)
{
    if (!context.IsSaving())
    {
        for (ZeParameter* parameter : m_parameters)
            if (parameter->HasFlag(ZeParameterFlag::Stored))
                parameter->Store(context, false);
        return;
    }
    ZeXMLElement& target = *context.element;
    const ZeXMLElement* root = &target;
    while (root->GetParent() != nullptr)
        root = root->GetParent();
    // The scratch element stands for the target's tree: partial trees stay partial.
    const uint8_t rootFlags = static_cast<uint8_t>(root->GetFlags() & ZeXMLElement::kTreeFlagMask);
    // Each parameter saves into an empty scratch element whose attributes are then appended to the
    // target: setting hundreds of attributes one by one would search the growing list each time.
    // A name already on the target is assigned as SetAttribute does, so the result is the same.
    std::unordered_set<std::string> names;
    for (const ZeXMLAttribute* a = target.GetFirstAttribute(); a != nullptr; a = a->GetNext())
        names.insert(a->GetName().Text().ToUTF8());
    ZeXMLElement scratch(target.GetName());
    ZeStoreContext scratchContext{context.flags, &scratch};
    for (ZeParameter* parameter : m_parameters)
    {
        if (!parameter->HasFlag(ZeParameterFlag::Stored))
            continue;
        scratch.SetFlags(rootFlags);
        parameter->Store(scratchContext, false);
        for (const ZeXMLAttribute* a = scratch.GetFirstAttribute(); a != nullptr; a = a->GetNext())
        {
            if (names.insert(a->GetName().Text().ToUTF8()).second)
                target.AppendAttribute(ZeXMLAttribute::CloneNode(*a));
            else
                target.SetAttribute(a->GetName(), a->GetValue());
        }
        for (const ZeXMLElement* sub = scratch.GetFirstSubItem(); sub != nullptr; sub = sub->GetNext())
            target.FindOrAddSubItem(sub->GetName())->Merge(*sub);
        scratch.Clear();
    }
}

bool ZeAudioPluginBase::StoreGroup(ZeParameter* group, ZeStoreContext& context)
{
    context.StoreNameStyle();
    const auto at = std::find(m_parameters.begin(), m_parameters.end(), group);
    if (at == m_parameters.end())
        return false;
    const bool groupForced = group->HasFlag(ZeParameterFlag::StoreForced);
    const size_t first = static_cast<size_t>(at - m_parameters.begin());
    const size_t end = GetGroupEnd(first);
    for (size_t i = first; i < end; ++i)
        m_parameters[i]->Store(context, groupForced && m_parameters[i]->HasFlag(ZeParameterFlag::StoreForced));
    return true;
}

bool ZeAudioPluginBase::ResetGroup(ZeParameter* group)
{
    const auto at = std::find(m_parameters.begin(), m_parameters.end(), group);
    if (at == m_parameters.end())
        return false;
    const size_t first = static_cast<size_t>(at - m_parameters.begin());
    const size_t end = GetGroupEnd(first);
    for (size_t i = first; i < end; ++i)
        m_parameters[i]->ResetToDefault();
    return true;
}

size_t ZeAudioPluginBase::GetGroupEnd(size_t index) const noexcept
{
    for (size_t i = index + 1; i < m_parameters.size(); ++i)
    {
        ZeParameter* parameter = m_parameters[i];
        if (!parameter->HasFlag(ZeParameterFlag::EndsGroup))
            continue;
        // A tab ends the group; so does a group parameter that is not nested in this one.
        if (parameter->GetKind() == 8)
            return i;
        if (auto* next = dynamic_cast<ZeGroupParameter*>(parameter))
            if ((next->GetLayoutFlags() & ZeGroupParameter::kNested) == 0)
                return i;
    }
    return m_parameters.size();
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
