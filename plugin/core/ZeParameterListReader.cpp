// Reading a parameter list through a table of its attribute names, the same answers as the element's own search.
#include "plugin/core/ZeParameterListReader.h"

#include "io/xml/ZeXMLElement.h"
#include "plugin/core/base/ZeAudioPluginBase_Internal.h"
#include "plugin/parameters/ZeParameter.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace
{
thread_local ZeParameterListReader* t_reader = nullptr;

/// n bytes (at least 1) alike; short names, the common case, in two overlapping loads each.
[[gnu::always_inline]] inline bool SameBytes(const char* a, const char* b, size_t n) noexcept
{
    auto load4 = [](const char* p)
    {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    };
    auto load8 = [](const char* p)
    {
        uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    };
    if (n >= 8)
    {
        for (size_t i = 0; i + 8 < n; i += 8)
            if (load8(a + i) != load8(b + i))
                return false;
        return load8(a + n - 8) == load8(b + n - 8);
    }
    if (n >= 4)
        return load4(a) == load4(b) && load4(a + n - 4) == load4(b + n - 4);
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

/// Names match as an element matches them. The same 8-bit characters, what a parsed list holds
/// for its parameters' names, match without a text comparison.
[[gnu::always_inline]] inline bool Names(const ZeHashedString& name, std::string_view bytes,
                                         const ZeHashedString& other) noexcept
{
    if (other.Hash() != name.Hash())
        return false;
    if (!bytes.empty() && other.Text().Length() == static_cast<int32_t>(bytes.size()))
    {
        const char* text = other.Text().LiteralData();
        if (text != nullptr && SameBytes(text, bytes.data(), bytes.size()))
            return true;
    }
    return ze::detail::SameNames(name, other);
}

/// The two filter bits of a name hash.
struct FilterBits
{
    [[gnu::always_inline]] explicit FilterBits(uint32_t hash, int32_t bits) noexcept
        : first(static_cast<uint32_t>(hash * 0x9E3779B9u) >> (32 - bits))
        , second(static_cast<uint32_t>(hash * 0x85EBCA6Bu) >> (32 - bits))
    {
    }
    [[gnu::always_inline]] bool In(const uint64_t* words) const noexcept
    {
        return (words[first >> 6] >> (first & 63) & 1) != 0 && (words[second >> 6] >> (second & 63) & 1) != 0;
    }
    [[gnu::always_inline]] void Add(uint64_t* words) const noexcept
    {
        words[first >> 6] |= uint64_t{1} << (first & 63);
        words[second >> 6] |= uint64_t{1} << (second & 63);
    }
    uint32_t first;
    uint32_t second;
};

/// How far past the cursor an answer may lie for the cursor to go on from there (attributes
/// written but not read, like the list's name mark, are passed over).
constexpr int32_t kNearby = 4;

} // namespace

ZeParameterListReader::ZeParameterListReader(ZeXMLElement& listElement) noexcept
    : m_element(listElement)
    , m_outer(t_reader)
{
    t_reader = this;
}

ZeParameterListReader::~ZeParameterListReader()
{
    t_reader = m_outer;
}

void ZeParameterListReader::Start()
{
    m_started = true;
    m_count = m_element.GetAttributeCount();
    m_cursor = m_element.GetFirstAttribute();
    m_walks = kWalks;
    std::memset(m_filter, 0, sizeof(m_filter));
    // Each hash is checked against the ones before it: where the filter cannot tell, a walk can.
    for (const ZeXMLAttribute* a = m_cursor; a != nullptr; a = a->GetNext())
    {
        const uint32_t hash = a->GetName().Hash();
        const FilterBits bits(hash, kFilterBits);
        if (bits.In(m_filter)) [[unlikely]]
        {
            if (m_walks == 0)
                return;
            --m_walks;
            for (const ZeXMLAttribute* b = m_cursor; b != a; b = b->GetNext())
                if (b->GetName().Hash() == hash)
                    return; // a name may be there twice: the table answers
        }
        bits.Add(m_filter);
    }
    m_following = true;
}

bool ZeParameterListReader::Search(const ZeHashedString& name, std::string_view bytes, ZeXMLAttribute*& found)
{
    found = nullptr;
    if (!FilterBits(name.Hash(), kFilterBits).In(m_filter))
        return true;
    if (m_walks == 0)
        return false;
    --m_walks;
    // No name is there twice: the one match anywhere is the answer.
    int32_t distance = 0;
    for (ZeXMLAttribute* a = m_cursor; a != nullptr; a = a->GetNext(), ++distance)
    {
        if (!Names(name, bytes, a->GetName()))
            continue;
        if (distance <= kNearby)
        {
            // The cursor goes on from there, and the walk is given back.
            m_cursor = a->GetNext();
            ++m_walks;
        }
        found = a;
        return true;
    }
    for (ZeXMLAttribute* a = m_element.GetFirstAttribute(); a != m_cursor; a = a->GetNext())
    {
        if (Names(name, bytes, a->GetName()))
        {
            found = a;
            return true;
        }
    }
    return true;
}

void ZeParameterListReader::Build()
{
    const size_t count = static_cast<size_t>(m_element.GetAttributeCount());
    const size_t size = std::bit_ceil(std::max<size_t>(count * 2, 16));
    m_slots.assign(size, nullptr);
    const int32_t bits = std::countr_zero(size);
    m_bits = bits;
    const size_t mask = size - 1;
    ZeXMLAttribute** slots = m_slots.data();
    for (ZeXMLAttribute* a = m_element.GetFirstAttribute(); a != nullptr; a = a->GetNext())
    {
        const ZeHashedString& name = a->GetName();
        size_t i = ze::detail::NameSlot(name.Hash(), bits);
        // A later attribute of a name already there is never the answer.
        while (slots[i] != nullptr && !Names(name, {}, slots[i]->GetName()))
            i = (i + 1) & mask;
        if (slots[i] == nullptr)
            slots[i] = a;
    }
}

inline ZeXMLAttribute* ZeParameterListReader::Lookup(const ZeHashedString& name, std::string_view bytes)
{
    // Most lookups: the attribute under the cursor.
    ZeXMLAttribute* a = m_cursor;
    if (m_following && a != nullptr && m_element.GetAttributeCount() == m_count && Names(name, bytes, a->GetName()))
        [[likely]]
    {
        m_cursor = a->GetNext();
        return a;
    }
    return LookupFurther(name, bytes);
}

ZeXMLAttribute* ZeParameterListReader::LookupFurther(const ZeHashedString& name, std::string_view bytes)
{
    if (!m_started)
    {
        Start();
        ZeXMLAttribute* a = m_cursor;
        if (m_following && a != nullptr && Names(name, bytes, a->GetName()))
        {
            m_cursor = a->GetNext();
            return a;
        }
    }
    else if (m_element.GetAttributeCount() != m_count) [[unlikely]]
    {
        return m_element.FindAttribute(name); // attributes came or went since: the element answers
    }
    if (m_following)
    {
        ZeXMLAttribute* found;
        if (Search(name, bytes, found))
            return found;
        m_following = false;
    }
    if (m_bits == 0)
        Build();
    ZeXMLAttribute* const* slots = m_slots.data();
    const size_t mask = (size_t{1} << m_bits) - 1;
    for (size_t i = ze::detail::NameSlot(name.Hash(), m_bits); slots[i] != nullptr; i = (i + 1) & mask)
        if (Names(name, bytes, slots[i]->GetName()))
            return slots[i];
    return nullptr;
}

inline const ZeVariant* ZeParameterListReader::Answer(ZeStoreContext& context, const ZeHashedString& name,
                                                      std::string_view bytes)
{
    ZeParameterListReader* reader = t_reader;
    ZeXMLAttribute* found = nullptr;
    if (reader != nullptr && &reader->m_element == context.element)
        found = reader->Lookup(name, bytes);
    else
        found = context.element->FindAttribute(name);
    return found != nullptr ? &found->GetValue() : nullptr;
}

const ZeVariant* ZeParameterListReader::Find(ZeStoreContext& context, const ZeHashedString& name,
                                             std::string_view bytes)
{
    return Answer(context, name, bytes);
}

const ZeVariant* ZeParameterListReader::Find(ZeStoreContext& context, const ZeParameter& parameter, bool longForm)
{
    const ZeHashedString& name = parameter.GetReferenceKey(longForm);
    return Answer(context, name, parameter.GetReferenceKeyBytes());
}

const ZeVariant* ZeParameterListReader::Read(ZeStoreContext& context, const ZeHashedString& name)
{
    ZeParameterListReader* reader = t_reader;
    if (reader != nullptr && &reader->m_element == context.element)
    {
        ZeXMLAttribute* found = reader->Lookup(name, {});
        return found != nullptr ? &found->GetValue() : nullptr;
    }
    return context.element->HasAttribute(name) ? &context.element->GetAttribute() : nullptr;
}

bool ZeParameterListReader::IsOpenFor(const ZeXMLElement& element) noexcept
{
    return t_reader != nullptr && &t_reader->m_element == &element;
}
