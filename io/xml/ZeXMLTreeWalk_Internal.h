// Steps of the element walks that follow the sibling and parent links instead of recursing.
#pragma once

#include "io/xml/ZeXMLElement.h"

namespace ze::detail
{
/// The element after all of e's sub-items in a document-order walk of root's descendants (e's next
/// sibling, or the next sibling of its nearest ancestor below root that has one), or null after the
/// last; null for root itself, so a walk that starts at root stays inside it. A tree built in code
/// may be deeper than the stack allows, so walks never recurse.
inline ZeXMLElement* NextAfterSubItems(const ZeXMLElement& e, const ZeXMLElement& root) noexcept
{
    for (const ZeXMLElement* at = &e; at != &root && at != nullptr; at = at->GetParent())
        if (at->GetNext() != nullptr)
            return at->GetNext();
    return nullptr;
}

/// The element after e in a document-order walk of root's descendants (each element before its
/// sub-items, those before its next sibling), or null after the last.
inline ZeXMLElement* NextDescendant(const ZeXMLElement& e, const ZeXMLElement& root) noexcept
{
    if (ZeXMLElement* const first = e.GetFirstSubItem())
        return first;
    return NextAfterSubItems(e, root);
}
} // namespace ze::detail
