// Reading a plug-in's parameter list from a wide element through a table of its attribute names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class ZeHashedString;
class ZeParameter;
class ZeVariant;
class ZeXMLAttribute;
class ZeXMLElement;
struct ZeStoreContext;

/// Finds the attributes that a plug-in's parameters load from their list element, for one load on
/// this thread, each the first attribute of its name (as the element's own search finds it).
/// The first lookup notes the name hashes of the element's attributes in a bit filter. When no two
/// of them share a hash (no name is there twice), lookups in the order the attributes were written
/// are answered by a cursor walking the list, the names the filter does not hold at once, and the
/// others by a walk over the list, a few times per load. After that, or when a name may be there
/// twice, a table of the attributes by the hashes of their names answers, keeping the first of each
/// name: one probe per lookup, also for the names the list does not hold. Loads do not change the
/// list's attributes (the table points at them); should attributes be added or taken out all the
/// same, so that their count differs, the element's own search answers from then on.
/// Parameters load through Find, single values of a load through Read; loads of other elements
/// search as always.
class ZeParameterListReader
{
public:
    explicit ZeParameterListReader(ZeXMLElement& listElement) noexcept;
    ~ZeParameterListReader();
    ZeParameterListReader(const ZeParameterListReader&) = delete;
    ZeParameterListReader& operator=(const ZeParameterListReader&) = delete;

    /// The value of the context element's first attribute of this name, or null. bytes, when not
    /// empty, is the name's text as 8-bit characters (each below U+0100): an attribute name of the
    /// same bytes is then known to match without comparing texts.
    static const ZeVariant* Find(ZeStoreContext& context, const ZeHashedString& name, std::string_view bytes = {});
    /// The same for the parameter's stored name in this form (ZeParameter::GetReferenceKey).
    static const ZeVariant* Find(ZeStoreContext& context, const ZeParameter& parameter, bool longForm);
    /// A single value a load reads: through the table of a reader open on the context's element,
    /// else as the element's own HasAttribute finds it; null when there is none.
    static const ZeVariant* Read(ZeStoreContext& context, const ZeHashedString& name);
    /// True while a reader is open on this thread for the element.
    static bool IsOpenFor(const ZeXMLElement& element) noexcept;

private:
    static const ZeVariant* Answer(ZeStoreContext& context, const ZeHashedString& name, std::string_view bytes);
    ZeXMLAttribute* Lookup(const ZeHashedString& name, std::string_view bytes);
    /// Lookup when the cursor does not answer.
    ZeXMLAttribute* LookupFurther(const ZeHashedString& name, std::string_view bytes);
    /// Notes the attributes' hashes and whether the cursor may answer.
    void Start();
    /// The answer of a lookup the cursor does not match, or false when only the table can give it.
    bool Search(const ZeHashedString& name, std::string_view bytes, ZeXMLAttribute*& found);
    void Build();

    /// Two bits of the filter (2 KB) for each name hash.
    static constexpr int32_t kFilterBits = 14;
    static constexpr int32_t kWalks = 8;

    ZeXMLElement& m_element;
    /// The first attribute of each name at the slot of its hash (open addressing, a power of two
    /// long, at most half full); empty until the first lookup.
    std::vector<ZeXMLAttribute*> m_slots;
    int32_t m_bits = 0;
    /// The element's attribute count at the first lookup.
    int32_t m_count = 0;
    bool m_started = false;
    /// The cursor (the next attribute in written order, null past the last) answers while this is set.
    bool m_following = false;
    ZeXMLAttribute* m_cursor = nullptr;
    /// Walks over the list left to this load; once they run out the table answers.
    int32_t m_walks = 0;
    /// The name hashes of all the element's attributes (filled at the first lookup).
    uint64_t m_filter[(size_t{1} << kFilterBits) / 64];
    ZeParameterListReader* m_outer;
};
