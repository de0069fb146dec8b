// ZeXMLElementPtr: a scoped handle on an XML element that drops the element again when nothing
// was put into it.
#pragma once

#include "io/xml/ZeXMLElement.h"

/// Holds an element while a store routine may or may not fill it (typically one just made by
/// AddSubItem or FindOrAddSubItem). When the handle ends and the element has neither attributes
/// nor sub-items, the element is removed: unlinked from its parent and destroyed, or, without a
/// parent, destroyed (it must then come from the element pool, that is from new). An element
/// with content stays where it is. Not copyable; one thread, like the tree.
class ZeXMLElementPtr
{
public:
    explicit ZeXMLElementPtr(ZeXMLElement* element) noexcept
        : m_element(element)
    {
    }
    ZeXMLElementPtr(const ZeXMLElementPtr&) = delete;
    ZeXMLElementPtr& operator=(const ZeXMLElementPtr&) = delete;
    ~ZeXMLElementPtr() { Reset(); }

    ZeXMLElement* Get() const noexcept { return m_element; }
    ZeXMLElement* operator->() const noexcept { return m_element; }
    ZeXMLElement& operator*() const noexcept { return *m_element; }

    /// Ends the hold now (as the destructor does); the handle is empty afterwards.
    void Reset() noexcept
    {
        ZeXMLElement* element = m_element;
        m_element = nullptr;
        if (element == nullptr || element->GetAttributeCount() != 0 || element->GetSubItemCount() != 0)
            return;
        if (ZeXMLElement* parent = element->GetParent())
            parent->RemoveSubItem(element);
        else
            delete element;
    }

private:
    ZeXMLElement* m_element;
};
