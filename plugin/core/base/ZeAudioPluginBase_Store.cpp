// The whole-list and group stores of ZeAudioPluginBase, the shared state record and the setter
// through which undo and editor actions change a host parameter.
#include "plugin/core/base/ZeAudioPluginBase.h"

#include "io/xml/ZeXMLElement.h"
#include "plugin/core/ZeParameterListReader.h"
#include "plugin/core/ZePluginSharedState.h"
#include "plugin/core/base/ZeUndoHistory.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

void ZeAudioPluginBase::Store(ZeStoreContext& context)
{
    context.StoreNameStyle();
    StoreParameterList(context);
}

namespace
{
/// The attribute names of one element, looked up by their hash: an open-addressed table of nodes
/// that doubles when half full.
class AttributeNameSet
{
public:
    /// Adds the node, or returns the node already there under a matching name (the set unchanged).
    ZeXMLAttribute* Insert(ZeXMLAttribute* node)
    {
        if ((m_count + 1) * 2 > m_slots.size())
            Grow();
        const ZeHashedString& name = node->GetName();
        for (size_t i = Start(name.Hash());; i = (i + 1) & (m_slots.size() - 1))
        {
            ZeXMLAttribute* const slot = m_slots[i];
            if (slot == nullptr)
            {
                m_slots[i] = node;
                ++m_count;
                return nullptr;
            }
            if (name.Matches(slot->GetName().Hash(), slot->GetName().Text()))
                return slot;
        }
    }

private:
    size_t Start(uint32_t hash) const noexcept { return (hash * 0x9E3779B1u) & (m_slots.size() - 1); }

    void Grow()
    {
        std::vector<ZeXMLAttribute*> old(m_slots.empty() ? 64 : m_slots.size() * 2, nullptr);
        old.swap(m_slots);
        for (ZeXMLAttribute* node : old)
            if (node != nullptr)
                for (size_t i = Start(node->GetName().Hash());; i = (i + 1) & (m_slots.size() - 1))
                    if (m_slots[i] == nullptr)
                    {
                        m_slots[i] = node;
                        break;
                    }
    }

    std::vector<ZeXMLAttribute*> m_slots;
    size_t m_count = 0;
};
} // namespace

void ZeAudioPluginBase::StoreParameterList(ZeStoreContext& context)
{
    if (!context.IsSaving())
    {
        // The whole-state store may have opened one for the element already.
        std::optional<ZeParameterListReader> reader;
        if (!ZeParameterListReader::IsOpenFor(*context.element))
            reader.emplace(*context.element);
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
    // Each parameter saves into an empty scratch element whose attributes are then moved to the
    // target: setting hundreds of attributes one by one would search the growing list each time.
    // A name already on the target (names match as the element matches them: by hash, then text
    // without case) is assigned as SetAttribute does, so the result is the same.
    AttributeNameSet names;
    for (ZeXMLAttribute* a = target.GetFirstAttribute(); a != nullptr; a = a->GetNext())
        names.Insert(a);
    ZeXMLElement scratch(target.GetName());
    ZeStoreContext scratchContext{context.flags, &scratch};
    // An undo snapshot keeps the values aside instead (parameters that save more than one plain
    // attribute still write into the scratch element).
    ZeStoredValueCapture* capture = ZeStoredValueCapture::ForList(target);
    if (capture != nullptr)
        capture->Route(&scratch);
    struct EndRoute
    {
        ZeStoredValueCapture* capture;
        ~EndRoute()
        {
            if (capture != nullptr)
                capture->Route(nullptr);
        }
    } endRoute{capture};
    for (ZeParameter* parameter : m_parameters)
    {
        if (!parameter->HasFlag(ZeParameterFlag::Stored))
            continue;
        scratch.SetFlags(rootFlags);
        parameter->Store(scratchContext, false);
        // Most parameters leave nothing behind: an undo capture kept the value, or it was the default.
        if (scratch.GetAttributeCount() == 0 && scratch.GetSubItemCount() == 0)
            continue;
        while (ZeXMLAttribute* a = scratch.TakeFirstAttribute())
        {
            if (ZeXMLAttribute* existing = names.Insert(a))
            {
                existing->GetValue() = std::move(a->GetValue());
                delete a;
            }
            else
            {
                target.AppendAttribute(a);
            }
        }
        for (const ZeXMLElement* sub = scratch.GetFirstSubItem(); sub != nullptr; sub = sub->GetNext())
            target.FindOrAddSubItem(sub->GetName())->Merge(*sub);
        if (scratch.GetSubItemCount() != 0)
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

ZeTaggedSlots<16>& ZeAudioPluginBase::EnsureSharedSlotTable()
{
    std::unique_ptr<ZeTaggedSlots<16>>& table = m_sharedState->slotTable;
    if (table == nullptr)
        table = std::make_unique<ZeTaggedSlots<16>>();
    return *table;
}
