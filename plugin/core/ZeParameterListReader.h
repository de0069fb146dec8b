// Reading a plug-in's parameter list from a wide element in the order the list was written.
#pragma once

#include <cstdint>

class ZeHashedString;
class ZeVariant;
class ZeXMLAttribute;
class ZeXMLElement;
struct ZeStoreContext;

/// Finds the attributes that a plug-in's parameters load from their list element, for one load on
/// this thread. A list is read in the order it was written, so each name is first tried on the
/// attribute after the last one found; the element's own search answers whenever that one does not
/// match or could differ from it (the first attribute of a name counts, as for HasAttribute).
/// Parameters load through Find; loads of other elements search as always.
class ZeParameterListReader
{
public:
    explicit ZeParameterListReader(ZeXMLElement& listElement) noexcept;
    ~ZeParameterListReader();
    ZeParameterListReader(const ZeParameterListReader&) = delete;
    ZeParameterListReader& operator=(const ZeParameterListReader&) = delete;

    /// The value of the context element's first attribute of this name, or null.
    static const ZeVariant* Find(ZeStoreContext& context, const ZeHashedString& name);

private:
    ZeXMLAttribute* Next(const ZeHashedString& name) noexcept;
    bool MayMatchBefore(const ZeHashedString& name) const noexcept;
    void Claim(const ZeHashedString& name) noexcept;

    static constexpr int32_t kSkipped = 8;

    ZeXMLElement& m_element;
    /// The first attribute not passed yet; every one before it is claimed or skipped.
    ZeXMLAttribute* m_cursor;
    /// Hashes of the names that claimed attributes (one bit each, 4096 bits).
    uint64_t m_claimed[64] = {};
    /// Attributes passed without a claim.
    ZeXMLAttribute* m_skipped[kSkipped] = {};
    int32_t m_skippedCount = 0;
    /// Off once the order is lost: every name is then searched.
    bool m_ordered = true;
    ZeParameterListReader* m_outer;
};
