// ZeKeptElement: a stored sub-element kept as read and written back unchanged.
#include "plugin/state/ZeKeptElement.h"

#include "core/text/ZeString.h"
#include "io/xml/ZeXMLElement.h"

ZeKeptElement::ZeKeptElement(const char* name) noexcept
    : m_name(name)
{
}

ZeKeptElement::~ZeKeptElement() = default;

ZeXMLElement* ZeKeptElement::Store(ZeStoreContext& context)
{
    const ZeString name = ZeString::FromLatin1(m_name);
    ZeXMLElement* sub = context.element->FindOrAddSubItem(name);
    if (context.IsSaving())
    {
        if (m_kept)
            sub->Assign(*m_kept);
        return sub;
    }
    // The copy is made whole before it replaces the one kept, so a failing copy keeps the old part.
    auto copy = std::make_unique<ZeXMLElement>(name);
    copy->Assign(*sub);
    m_kept = std::move(copy);
    return sub;
}

void ZeKeptElement::Reset() noexcept
{
    m_kept.reset();
}
