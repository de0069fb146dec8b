// ZeHashedString: a name carried with its case-insensitive hash, the key of attributes, settings and resources.
#pragma once

#include "core/text/ZeString.h"

#include <cstddef>
#include <cstdint>

/// A name and its 32-bit case-insensitive hash, computed once when the name is built.
///
/// Lookups compare the hashes first and the texts only when they agree. The hash folds ASCII case
/// only (ZeString::HashNoCase), so names that differ in the case of an accented letter hash apart.
/// The text is a ZeStringT<24>: names below 24 characters are held inline, a literal stays borrowed,
/// a long name shares the block of the string it came from. A name is built whole and never edited.
///
/// Thread: a value; distinct objects may be used on different threads. Heap exhaustion throws
/// std::bad_alloc.
class ZeHashedString
{
public:
    /// The empty name; its hash is 0.
    ZeHashedString() noexcept = default;

    /// Borrows a program literal without copying it.
    template <size_t L>
    ZeHashedString(const char (&literal)[L]) noexcept
        : m_text(literal)
    {
        m_hash = m_text.HashNoCase();
    }
    /// A writable buffer may change or die before the name: build a string from it first.
    template <size_t L> ZeHashedString(char (&buffer)[L]) = delete;

    /// Copies text by the copy rule of ZeStringT<24> and hashes it.
    template <int M>
    ZeHashedString(const ZeStringT<M>& text)
        : m_text(text)
    {
        m_hash = m_text.HashNoCase();
    }

    uint32_t Hash() const noexcept { return m_hash; }
    const ZeStringT<24>& Text() const noexcept { return m_text; }

    /// Same hash and the same text ignoring ASCII case and accents.
    bool operator==(const ZeHashedString& other) const noexcept { return Matches(other.m_hash, other.m_text); }

    /// True when hash and text name this key; the text is compared only when the hashes agree.
    template <int M> bool Matches(uint32_t hash, const ZeStringT<M>& text) const noexcept
    {
        return hash == m_hash && MatchesText(text.Ref());
    }

private:
    bool MatchesText(ZeTextRef text) const noexcept;

    uint32_t m_hash = 0;
    ZeStringT<24> m_text;
};

/// A name holds no pointer into itself, so arrays move it as bytes.
template <> struct ZeIsTriviallyRelocatable<ZeHashedString> : std::true_type
{
};
