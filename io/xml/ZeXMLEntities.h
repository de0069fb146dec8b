// ZeXMLEntities: the character entities of XML text, and the escaped form of XML names.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>
#include <memory>

/// The table of the six character entities that XML text uses in place of special characters:
/// "amp", "lt", "gt", "apos", "quot" and "#10" (line feed), in this order. Escaping replaces each
/// of the six characters by an ampersand, its name and a semicolon; unescaping turns references
/// back into characters, one level only. The order matters: the ampersand comes first, so the
/// ampersands of later replacements are never escaped again.
///
/// Owns its escape cache (built by BuildCache, a single-pass path for escaping many texts).
/// Thread: an instance without a cache is read-only and may be shared (see GetShared); an instance
/// with a cache belongs to the one writer that built it. Nothing throws but heap exhaustion.
class ZeXMLEntities
{
public:
    struct Entity
    {
        char16_t character;
        const char* name; ///< without the ampersand and the semicolon
    };

    /// A table over the six entities, without an escape cache.
    ZeXMLEntities() noexcept;
    ~ZeXMLEntities();
    ZeXMLEntities(const ZeXMLEntities&) = delete;
    ZeXMLEntities& operator=(const ZeXMLEntities&) = delete;

    /// Builds (or rebuilds) the 256-entry escape cache.
    void BuildCache();
    bool HasCache() const noexcept { return m_cache != nullptr; }

    /// The text with every entity character replaced by its reference; characters from 256 up
    /// are never escaped.
    ZeString Escape(const ZeString& text) const;
    /// The text with every known reference (names ignoring ASCII case) replaced by its character.
    /// A complete decimal or hexadecimal numeric reference ("&#101;", "&#x65;") to a character XML
    /// allows becomes that character. After any other known name the next character is dropped
    /// whatever it is (the place of the semicolon), except that "#10" followed by a further digit
    /// is not taken for the line feed; unknown names stay as written.
    ZeString Unescape(const ZeString& text) const;

    int32_t GetCount() const noexcept { return m_count; }
    const Entity& GetEntity(int32_t index) const noexcept { return m_entities[index]; }

    /// The process-wide instance (created on first use, thread-safe; never has a cache).
    static const ZeXMLEntities& GetShared();

private:
    struct Cache;

    int32_t m_count;
    const Entity* m_entities;
    std::unique_ptr<Cache> m_cache;
};

/// ZeXMLEntities::Escape on the shared table.
ZeString EscapeXMLText(const ZeString& text);

/// The name as the XML writer writes it, so that every name reads back unchanged. A name that is
/// a valid XML name (XML 1.0: a letter, '_' or ':' first, then letters, digits, '-', '.', '_',
/// ':' and the other name characters) is written as it is. Every other character, and a first
/// character that may not start a name, is written as "_x" + four upper-case hex digits of its
/// UTF-16 unit + "_" (the convention of XmlConvert.EncodeName); so is a '_' that would otherwise
/// start such a sequence. U+FEFF, which the text reader drops, is always escaped. An empty name
/// stays empty (writers refuse it).
ZeString ZeXMLEscapeName(const ZeString& name);
/// Reverses ZeXMLEscapeName: every "_x" + four hex digits (either case) + "_" becomes that unit.
ZeString ZeXMLUnescapeName(const ZeString& name);
