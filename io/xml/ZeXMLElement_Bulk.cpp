// XML tree walkers and bulk operations: iterators, recursive searches and counts, sorting, inheritance,
// name transformations and the random cross-over of two trees.
#include "io/xml/ZeXMLElement.h"

#include "core/numeric/ZeGlobalRandom.h"
#include "core/text/search/ZeSearchPattern.h"

#include <algorithm>
#include <vector>

namespace
{
// Walks and edits ZeXMLElement trees, comparing element names without regard to case. The sub-item
// iterator steps along one element's list, while the tree iterator keeps a stack of frames and so
// goes depth first without recursion. The recursive searches and counts share VisitDescendants and
// differ only in the visitor they pass. The editing methods change the linked lists in place, so
// they fetch a node's successor before the node can be removed. RandomCombine uses up the matching
// parts of its source as it goes.
bool StartsWithNoCase(const ZeString& name, const ZeString& prefix) noexcept
{
    return name.Length() >= prefix.Length() && name.CompareNoCase(0, prefix, 0, prefix.Length()) == 0;
}

// Goes depth first in list order and leaves out the starting element. Matches are descended into
// as well, so a match nested in a match is visited too. The visitor runs before e's sub-items and
// successor are read, so it must not remove e.
template <class Visit> void VisitDescendants(const ZeXMLElement& element, const ZeString& name, Visit&& visit)
{
    for (ZeXMLElement* e = element.GetFirstSubItem(); e != nullptr; e = e->GetNext())
    {
        if (e->GetName().EqualsNoCase(name))
            visit(*e);
        VisitDescendants(*e, name, visit);
    }
}
} // namespace

// ---- ZeXMLSubItemIterator -------------------------------------------------------------------------

void ZeXMLSubItemIterator::Start(ZeXMLElement& element, const ZeString& name)
{
    m_owner = &element;
    m_current = element.GetFirstSubItem();
    m_firstStep = true;
    m_name = name;
}

// With firstStep true the first sub-item is the first candidate; with false the next call steps
// past it before looking at anything. The empty name makes every sub-item match.
void ZeXMLSubItemIterator::Reset(ZeXMLElement& element, bool firstStep) noexcept
{
    m_owner = &element;
    m_current = element.GetFirstSubItem();
    m_firstStep = firstStep;
    m_name = ZeString();
}

// After a (re)start m_current is a candidate not yet looked at, so the first pass tests it without
// moving; later passes move first. At the end m_current stays null and further calls keep
// returning false.
bool ZeXMLSubItemIterator::Advance(bool prefix) noexcept
{
    for (;;)
    {
        if (m_firstStep)
            m_firstStep = false;
        else if (m_current != nullptr)
            m_current = m_current->GetNext();
        if (m_current == nullptr)
            return false;
        const ZeString& name = m_current->GetName();
        if (m_name.IsEmpty() || (prefix ? StartsWithNoCase(name, m_name) : name.EqualsNoCase(m_name)))
            return true;
    }
}

bool ZeXMLSubItemIterator::Next() noexcept
{
    return Advance(false);
}

bool ZeXMLSubItemIterator::NextWithPrefix() noexcept
{
    return Advance(true);
}

void ZeXMLSubItemIterator::RemoveCurrent() noexcept
{
    if (m_current == nullptr || m_owner == nullptr)
        return;
    ZeXMLElement* const next = m_current->GetNext();
    m_owner->RemoveSubItem(m_current);
    m_current = next;
    // The successor has not been returned yet. Marking a first step makes the next Advance test it
    // instead of stepping over it.
    m_firstStep = true;
}

// ---- ZeXMLTreeIterator ----------------------------------------------------------------------------

ZeXMLTreeIterator::ZeXMLTreeIterator(ZeXMLElement& root)
{
    Start(root);
}

void ZeXMLTreeIterator::Push(ZeXMLElement& owner)
{
    m_frames.Add(Frame{&owner, owner.GetFirstSubItem(), true});
}

void ZeXMLTreeIterator::Start(ZeXMLElement& root)
{
    m_frames.ClearItems();
    Push(root);
    // The root's frame is already on the stack, so RestartSubItems called while the root is
    // current replaces that frame instead of adding a second one.
    m_pushedForCurrent = true;
    m_start = true;
    m_current = &root;
}

// Returns the root first, then its descendants, parents before their sub-items. For a root with
// sub-items A and B, where A holds C, the order is root, A, C, B.
bool ZeXMLTreeIterator::Next()
{
    if (m_start)
    {
        m_start = false;
        return m_current != nullptr;
    }
    while (m_frames.Count() > 0)
    {
        Frame& top = m_frames[m_frames.Count() - 1];
        if (top.firstStep)
            top.firstStep = false;
        else if (top.current != nullptr)
            top.current = top.current->GetNext();
        if (top.current == nullptr)
        {
            // This level is used up. The frame below still points at the element whose sub-items
            // these were, so the next turn moves on to that element's sibling.
            m_frames.RemoveAt(m_frames.Count() - 1, false, false);
            continue;
        }
        // Taken out of the frame before Push, because adding to m_frames may move the frames and
        // leave the reference top dangling.
        m_current = top.current;
        m_pushedForCurrent = false;
        // An element with neither attributes nor sub-items gets no frame. One with attributes
        // alone gets a frame without a current item, which the next call drops.
        if (m_current->GetAttributeCount() > 0 || m_current->GetSubItemCount() > 0)
        {
            Push(*m_current);
            m_pushedForCurrent = true;
        }
        return true;
    }
    m_current = nullptr;
    m_pushedForCurrent = false;
    return false;
}

// To be called after the current element's sub-items were changed, as the include expansion does.
// The old frame may hold a pointer to a sub-item that is gone, so it is replaced by one starting
// at the new first sub-item; an element that had no frame gets one.
void ZeXMLTreeIterator::RestartSubItems()
{
    if (m_current == nullptr)
        return;
    if (m_pushedForCurrent && m_frames.Count() > 0)
        m_frames.RemoveAt(m_frames.Count() - 1, false, false);
    Push(*m_current);
    m_pushedForCurrent = true;
}

// ---- Searches, counts, collections ----------------------------------------------------------------

int32_t ZeXMLElement::CountSubItemsRecursive(const ZeString& name) const noexcept
{
    int32_t count = 0;
    VisitDescendants(*this, name, [&](ZeXMLElement&) { ++count; });
    return count;
}

void ZeXMLElement::GetSubItemsRecursive(const ZeString& name, ZeArray<ZeXMLElement*>& items) const
{
    VisitDescendants(*this, name, [&](ZeXMLElement& e) { items.Add(&e); });
}

int32_t ZeXMLElement::CountMatchingRecursive(const ZeString& name, const ZeString& attribute,
                                             const ZeSearchFilter& filter) const
{
    const ZeHashedString key(attribute);
    int32_t count = 0;
    VisitDescendants(*this, name,
                     [&](ZeXMLElement& e) { count += filter.Match(e.GetAttributeString(key, ZeString())) ? 1 : 0; });
    return count;
}

int32_t ZeXMLElement::CountMatchingPairRecursive(const ZeString& name, const ZeString& first, const ZeString& second,
                                                 const ZeSearchFilter& filter) const
{
    const ZeHashedString firstKey(first);
    const ZeHashedString secondKey(second);
    int32_t count = 0;
    VisitDescendants(*this, name,
                     [&](ZeXMLElement& e)
                     {
                         ZeString text = e.GetAttributeString(firstKey, ZeString());
                         // Both values are tested as one text: "red" and "bass" give "red bass".
                         // The space is added even when a value is empty.
                         text.AppendChar(u' ');
                         text.Append(e.GetAttributeString(secondKey, ZeString()));
                         count += filter.Match(text) ? 1 : 0;
                     });
    return count;
}

int32_t ZeXMLElement::CountMatchingEitherRecursive(const ZeString& name, const ZeString& first,
                                                   const ZeSearchFilter& firstFilter, const ZeString& second,
                                                   const ZeSearchFilter& secondFilter) const
{
    const ZeHashedString firstKey(first);
    const ZeHashedString secondKey(second);
    int32_t count = 0;
    VisitDescendants(*this, name,
                     [&](ZeXMLElement& e)
                     {
                         // An element counts once even when both filters match; the second is
                         // asked only if the first fails.
                         if (firstFilter.Match(e.GetAttributeString(firstKey, ZeString())) ||
                             secondFilter.Match(e.GetAttributeString(secondKey, ZeString())))
                             ++count;
                     });
    return count;
}

// Keeps the first sub-item of each name: A, b, a becomes A, b. Only items after e are removed, so
// e stays valid for the outer loop. Each item is compared with all later ones, so the time grows
// with the square of the count.
void ZeXMLElement::RemoveDuplicateSubItems() noexcept
{
    for (ZeXMLElement* e = m_subItems.GetHead(); e != nullptr; e = e->GetNext())
    {
        for (ZeXMLElement* later = e->GetNext(); later != nullptr;)
        {
            ZeXMLElement* const next = later->GetNext();
            if (later->GetName().EqualsNoCase(e->GetName()))
                RemoveSubItem(later);
            later = next;
        }
    }
}

// ---- Reordering and names -------------------------------------------------------------------------

void ZeXMLElement::SortSubItems(const ZeString& attribute)
{
    if (m_subItems.GetCount() < 2)
        return;
    const ZeHashedString key(attribute);
    struct Entry
    {
        ZeString text;
        ZeXMLElement* element;
    };
    // The sort keys are read once per element here, not again at every comparison.
    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(m_subItems.GetCount()));
    for (ZeXMLElement* e = m_subItems.GetHead(); e != nullptr; e = e->GetNext())
        entries.push_back(Entry{e->GetAttributeString(key, ZeString()), e});
    // A stable sort gives the order of neighbour swaps made only when the first compares greater.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.text.CompareNoCase(0, b.text, 0, 2147483647) < 0; });
    // The entries hold bare pointers to these same elements, so the list must let go of them
    // without destroying them before they are linked again in sorted order.
    m_subItems.Clear(true);
    for (const Entry& entry : entries)
        m_subItems.PushBack(entry.element);
}

void ZeXMLElement::InheritAttribute(const ZeString& name, const ZeString& text)
{
    const ZeHashedString key(name);
    // An element with its own value stops the descent: nothing below it is touched by this call.
    if (FindAttribute(key) != nullptr)
        return;
    m_attributes.PushBack(new ZeXMLAttribute(key, ZeVariant(text)));
    MarkEdited();
    for (ZeXMLElement& e : m_subItems)
        e.InheritAttribute(name, text);
}

void ZeXMLElement::InheritAttributes(bool includeOwnLevel)
{
    // The deeper levels go first so that the nearest ancestor wins. If this element has a=1, a
    // sub-item a=2 and its sub-item no a, the lowest one gets 2 before the 1 is handed down, and
    // the 1 then stops at the middle element.
    for (ZeXMLElement& e : m_subItems)
        e.InheritAttributes(true);
    if (!includeOwnLevel)
        return;
    for (const ZeXMLAttribute& a : m_attributes)
    {
        const ZeString name(a.GetName().Text());
        const ZeString text = a.GetValue().ToString();
        for (ZeXMLElement& e : m_subItems)
            e.InheritAttribute(name, text);
    }
}

void ZeXMLElement::MakeNamesLower()
{
    ZeString lower = GetName();
    lower.MakeLower();
    SetName(lower);
    for (ZeXMLAttribute& a : m_attributes)
    {
        ZeString name(a.GetName().Text());
        name.MakeLower();
        a.SetName(name);
    }
    for (ZeXMLElement& e : m_subItems)
        e.MakeNamesLower();
}

// Cuts the prefix once per name, first in the attributes, then in the direct sub-items. A renamed
// node displaces others that already bear the short name: with prefix "x_", "x_gain" becomes
// "gain" and an existing "gain" is removed.
void ZeXMLElement::StripNamePrefix(const ZeString& prefix)
{
    const int32_t length = prefix.Length();
    for (ZeXMLAttribute* a = m_attributes.GetHead(); a != nullptr;)
    {
        if (!StartsWithNoCase(ZeString(a->GetName().Text()), prefix))
        {
            a = a->GetNext();
            continue;
        }
        const ZeString shorter = ZeString(a->GetName().Text()).Mid(length, 2147483647);
        const ZeHashedString key(shorter);
        for (ZeXMLAttribute* other = m_attributes.GetHead(); other != nullptr;)
        {
            ZeXMLAttribute* const next = other->GetNext();
            if (other != a && key.Matches(other->GetName().Hash(), other->GetName().Text()))
            {
                ResetCachesFor(other);
                m_attributes.Remove(other, false);
            }
            other = next;
        }
        // Read only after the inner loop, which may have removed the node that followed a.
        ZeXMLAttribute* const next = a->GetNext();
        // The name was the prefix alone, and nothing is left to call the node by, so it is
        // removed.
        if (shorter.IsEmpty())
        {
            ResetCachesFor(a);
            m_attributes.Remove(a, false);
        }
        else
            a->SetName(shorter);
        a = next;
    }
    for (ZeXMLElement* e = m_subItems.GetHead(); e != nullptr;)
    {
        if (!StartsWithNoCase(e->GetName(), prefix))
        {
            e = e->GetNext();
            continue;
        }
        const ZeString shorter = e->GetName().Mid(length, 2147483647);
        for (ZeXMLElement* other = m_subItems.GetHead(); other != nullptr;)
        {
            ZeXMLElement* const next = other->GetNext();
            if (other != e && other->GetName().EqualsNoCase(shorter))
                RemoveSubItem(other);
            other = next;
        }
        ZeXMLElement* const next = e->GetNext();
        if (shorter.IsEmpty())
            RemoveSubItem(e);
        else
            e->SetName(shorter);
        e = next;
    }
}

void ZeXMLElement::GroupPrefixed(const ZeString& prefix, const ZeString& groupName, bool copyAll)
{
    if (FindSubItem(groupName) != nullptr)
        return;
    auto* group = new ZeXMLElement();
    // Until AppendSubItem the group belongs to nobody, so a failing Assign has to delete it here.
    // Assign also runs before the group is linked in, or the group would be copying a tree that
    // contains itself.
    try
    {
        if (copyAll)
            group->Assign(*this);
    }
    catch (...)
    {
        delete group;
        throw;
    }
    AppendSubItem(group);
    const int32_t length = prefix.Length();
    for (const ZeXMLAttribute& a : m_attributes)
    {
        const ZeString name(a.GetName().Text());
        // The originals stay where they are; the group receives copies under the short names,
        // "osc_gain" as "gain" for the prefix "osc_".
        if (StartsWithNoCase(name, prefix))
            group->SetAttribute(ZeHashedString(name.Mid(length, 2147483647)), a.GetValue());
    }
    // The group itself is the last sub-item now and is never gathered into itself.
    for (ZeXMLElement* e = m_subItems.GetHead(); e != nullptr && e != group; e = e->GetNext())
    {
        if (!StartsWithNoCase(e->GetName(), prefix))
            continue;
        ZeXMLElement* copy = e->CopyShallow();
        copy->SetName(e->GetName().Mid(length, 2147483647));
        group->AppendSubItem(copy);
        CopySubItems(*copy, *e);
    }
    group->SetName(groupName);
}

// ---- Random cross-over ----------------------------------------------------------------------------

void ZeXMLElement::RandomCombine(ZeXMLElement& source, bool recurse)
{
    ZE_ASSERT(&source != this && "ZeXMLElement::RandomCombine: the source is this element");
    if ((ZeGlobalRandom::Next() & 1) != 0)
    {
        // m_value is written directly, so the change is noted by hand.
        NoteChange();
        m_value = source.m_value;
    }

    for (ZeXMLElement* s = m_subItems.GetHead(); s != nullptr;)
    {
        ZeXMLElement* next = s->GetNext();
        // Looks at the direct neighbour only; same-named items further along do not count.
        const bool duplicate = next != nullptr && next->GetName().EqualsNoCase(s->GetName());
        ZeXMLElement* found = source.FindSubItem(s->GetName());
        if (found == nullptr)
        {
            s = next;
            continue;
        }
        // Of eight draws, 0 keeps s and 1 overwrites it with its counterpart. 2 removes s or
        // appends a copy of the counterpart, but only if s has a same-named neighbour; otherwise 2
        // joins 3 to 7, which mix the pair deeper when recurse is set.
        const uint32_t k = ZeGlobalRandom::Next() % 8;
        bool destroyed = false;
        if (k == 0)
        {
        }
        else if (k == 1)
            s->Assign(*found);
        else if (k == 2 && duplicate)
        {
            if ((ZeGlobalRandom::Next() & 1) != 0)
            {
                RemoveSubItem(s);
                destroyed = true;
            }
            else
            {
                ZeXMLElement* copy = found->CopyShallow();
                AppendSubItem(copy);
                CopySubItems(*copy, *found);
            }
        }
        else if (recurse)
            s->RandomCombine(*found, recurse);
        // Each source item is paired once: the next sub-item of this name meets the next source
        // item of it, and the loop below sees only items that found no partner.
        source.RemoveSubItem(found);
        s = destroyed ? next : s->GetNext();
    }

    for (const ZeXMLElement* f = source.m_subItems.GetHead(); f != nullptr; f = f->GetNext())
        if ((ZeGlobalRandom::Next() & 1) != 0)
            AppendSubItem(f->CopyShallow());

    for (const ZeXMLAttribute& a : source.m_attributes)
        if (ZeGlobalRandom::Next() % 3 == 0)
            SetAttribute(a.GetName(), a.GetValue());
}
