// Reading a parameter list in the order it was written, the element's own search answering the rest.
#include "plugin/core/ZeParameterListReader.h"

#include "io/ZeXMLElement.h"
#include "plugin/core/ZeAudioPluginBase_Internal.h"

namespace
{
thread_local ZeParameterListReader* t_reader = nullptr;

/// Names match as an element matches them.
bool Names(const ZeHashedString& name, const ZeXMLAttribute& attribute) noexcept
{
    return ze::detail::SameNames(name, attribute.GetName());
}
} // namespace

ZeParameterListReader::ZeParameterListReader(ZeXMLElement& listElement) noexcept
    : m_element(listElement)
    , m_cursor(listElement.GetFirstAttribute())
    , m_outer(t_reader)
{
    t_reader = this;
}

ZeParameterListReader::~ZeParameterListReader()
{
    t_reader = m_outer;
}

const ZeVariant* ZeParameterListReader::Find(ZeStoreContext& context, const ZeHashedString& name)
{
    ZeParameterListReader* reader = t_reader;
    ZeXMLAttribute* found = nullptr;
    if (reader != nullptr && &reader->m_element == context.element)
        found = reader->Next(name);
    else
        found = context.element->FindAttribute(name);
    return found != nullptr ? &found->GetValue() : nullptr;
}

void ZeParameterListReader::Claim(const ZeHashedString& name) noexcept
{
    m_claimed[(name.Hash() >> 6) & 63] |= 1ull << (name.Hash() & 63);
}

bool ZeParameterListReader::MayMatchBefore(const ZeHashedString& name) const noexcept
{
    // A name that matches an attribute has its hash, so a claim under another hash never matches.
    if ((m_claimed[(name.Hash() >> 6) & 63] & (1ull << (name.Hash() & 63))) != 0)
        return true;
    for (int32_t i = 0; i < m_skippedCount; ++i)
        if (m_skipped[i]->GetName().Hash() == name.Hash() && Names(name, *m_skipped[i]))
            return true;
    return false;
}

ZeXMLAttribute* ZeParameterListReader::Next(const ZeHashedString& name) noexcept
{
    if (m_ordered && m_cursor != nullptr && Names(name, *m_cursor) && !MayMatchBefore(name))
    {
        ZeXMLAttribute* found = m_cursor;
        m_cursor = m_cursor->GetNext();
        Claim(name);
        return found;
    }
    ZeXMLAttribute* found = m_element.FindAttribute(name);
    if (found == nullptr || !m_ordered)
        return found;
    // Found further on: the few attributes passed on the way are skipped. Found before the cursor,
    // or far away, the order is lost.
    ZeXMLAttribute* a = m_cursor;
    int32_t passed = 0;
    while (a != nullptr && a != found && m_skippedCount + passed < kSkipped)
    {
        a = a->GetNext();
        ++passed;
    }
    if (a != found)
    {
        m_ordered = false;
        return found;
    }
    for (a = m_cursor; a != found; a = a->GetNext())
        m_skipped[m_skippedCount++] = a;
    m_cursor = found->GetNext();
    Claim(name);
    return found;
}
