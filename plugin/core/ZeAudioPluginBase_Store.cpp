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
    ZeXMLElement& target = *context.element;
    const ZeXMLElement* root = &target;
    while (root->GetParent() != nullptr)
        root = root->GetParent();
    const uint8_t rootFlags = static_cast<uint8_t>(root->GetFlags() & ZeXMLElement::kTreeFlagMask);
    if (!context.IsSaving())
    {
        LoadParameterList(context, rootFlags);
        return;
    }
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

void ZeAudioPluginBase::LoadParameterList(ZeStoreContext& context, uint8_t rootFlags)
{
    // A parameter reads the attributes and sub-items named by its reference text (the value, and
    // the group's "Collapsed" and "PresetManager" or the modulation's "MOD" forms). Looking each up
    // in a long attribute list would walk the list once per parameter; instead the items are
    // sorted by name once, and each parameter loads from a scratch element holding only the items
    // whose names begin with its reference text (first ones first, so duplicates resolve alike).
    ZeXMLElement& target = *context.element;
    struct Named
    {
        std::string name;
        int32_t order;
        const ZeXMLAttribute* attribute;
        const ZeXMLElement* element;
    };
    std::vector<Named> items;
    items.reserve(static_cast<size_t>(target.GetAttributeCount() + target.GetSubItemCount()));
    int32_t order = 0;
    for (const ZeXMLAttribute* a = target.GetFirstAttribute(); a != nullptr; a = a->GetNext())
        items.push_back({a->GetName().Text().ToUTF8(), order++, a, nullptr});
    for (const ZeXMLElement* sub = target.GetFirstSubItem(); sub != nullptr; sub = sub->GetNext())
        items.push_back({sub->GetName().ToUTF8(), order++, nullptr, sub});
    std::sort(items.begin(), items.end(),
              [](const Named& a, const Named& b) { return a.name != b.name ? a.name < b.name : a.order < b.order; });

    ZeXMLElement scratch(target.GetName());
    ZeStoreContext scratchContext{context.flags, &scratch};
    std::vector<const Named*> found;
    for (ZeParameter* parameter : m_parameters)
    {
        if (!parameter->HasFlag(ZeParameterFlag::Stored))
            continue;
        found.clear();
        std::string prefix = parameter->GetReferenceText(context.HasCompactNames()).ToUTF8();
        for (int pass = 0; pass < 2; ++pass)
        {
            auto at = std::lower_bound(items.begin(), items.end(), prefix,
                                       [](const Named& item, const std::string& key) { return item.name < key; });
            for (; at != items.end() && at->name.compare(0, prefix.size(), prefix) == 0; ++at)
                found.push_back(&*at);
            prefix.insert(0, "MOD");
        }
        std::sort(found.begin(), found.end(), [](const Named* a, const Named* b) { return a->order < b->order; });
        scratch.Clear();
        scratch.SetFlags(rootFlags);
        for (const Named* item : found)
        {
            if (item->attribute != nullptr)
                scratch.AppendAttribute(ZeXMLAttribute::CloneNode(*item->attribute));
            else
                scratch.AddSubItem(item->element->GetName())->Assign(*item->element);
        }
        parameter->Store(scratchContext, false);
    }
}
