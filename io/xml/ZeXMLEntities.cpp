// The XML character entities and the escaped form of XML names.
#include "io/xml/ZeXMLEntities.h"

#include <cstring>
#include <string>
#include <type_traits>

namespace
{
constexpr ZeXMLEntities::Entity kEntities[] = {
    {u'&', "amp"}, {u'<', "lt"}, {u'>', "gt"}, {u'\'', "apos"}, {u'"', "quot"}, {u'\n', "#10"},
};
constexpr int32_t kEntityCount = static_cast<int32_t>(sizeof kEntities / sizeof kEntities[0]);

char16_t LowerAscii(char16_t c) noexcept
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

// True when the count characters of name stand at position in text, ignoring ASCII case.
bool MatchesAt(ZeTextRef text, int32_t position, const char* name, int32_t count) noexcept
{
    if (position + count > text.length)
        return false;
    for (int32_t k = 0; k < count; ++k)
        if (LowerAscii(text.At(position + k)) != LowerAscii(static_cast<char16_t>(name[k])))
            return false;
    return true;
}

bool IsNameStartChar(char16_t c) noexcept
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD && c != 0xFEFF);
}

bool IsNameChar(char16_t c) noexcept
{
    return IsNameStartChar(c) || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

bool IsHighSurrogate(char16_t c) noexcept
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c) noexcept
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

bool IsHexDigit(char16_t c) noexcept
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

int32_t HexValue(char16_t c) noexcept
{
    return c <= u'9' ? c - u'0' : (LowerAscii(c) - u'a' + 10);
}

/// True when an escape "_xHHHH_" starts at position of the units (8-bit or 16-bit).
template <class Unit> bool IsEscapeIn(const Unit* units, int32_t length, int32_t position) noexcept
{
    if (position + 7 > length || units[position] != '_' || units[position + 1] != 'x' || units[position + 6] != '_')
        return false;
    for (int32_t k = 2; k < 6; ++k)
        if (!IsHexDigit(static_cast<char16_t>(units[position + k])))
            return false;
    return true;
}

// True when an escape "_xHHHH_" starts at position.
bool IsEscapeAt(ZeTextRef text, int32_t position) noexcept
{
    return text.narrow != nullptr ? IsEscapeIn(text.narrow, text.length, position)
                                  : IsEscapeIn(text.wide, text.length, position);
}

/// True for the code points XML text may carry: tab, line feed, carriage return, U+0020 to U+D7FF,
/// U+E000 to U+FFFD and U+10000 to U+10FFFF.
bool IsXMLCharacter(uint32_t code) noexcept
{
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

/// At the ampersand at position: a complete "&#" decimal ";" or "&#x" hexadecimal ";" reference
/// to an XML character is appended as that character (a surrogate pair above U+FFFF); returns the
/// units it took, or 0 (nothing appended) for anything else.
int32_t AppendNumericReference(ZeString& to, ZeTextRef text, int32_t position)
{
    int32_t i = position + 1;
    if (i >= text.length || text.At(i) != u'#')
        return 0;
    ++i;
    const bool hex = i < text.length && (text.At(i) == u'x' || text.At(i) == u'X');
    if (hex)
        ++i;
    const int32_t digitsStart = i;
    uint32_t code = 0;
    for (; i < text.length; ++i)
    {
        const char16_t c = text.At(i);
        uint32_t digit = 0;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && IsHexDigit(c))
            digit = static_cast<uint32_t>(HexValue(c));
        else
            break;
        code = code * (hex ? 16 : 10) + digit;
        if (code > 0x10FFFF)
            return 0;
    }
    if (i == digitsStart || i >= text.length || text.At(i) != u';' || !IsXMLCharacter(code))
        return 0;
    if (code >= 0x10000)
    {
        to.AppendChar(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
        to.AppendChar(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    }
    else
        to.AppendChar(static_cast<char16_t>(code));
    return i + 1 - position;
}

void AppendEscape(ZeString& to, char16_t c)
{
    static const char kHex[] = "0123456789ABCDEF";
    const char escape[7] = {'_',          'x', kHex[(c >> 12) & 15], kHex[(c >> 8) & 15], kHex[(c >> 4) & 15],
                            kHex[c & 15], '_'};
    to.AppendAscii(escape, 7);
}
} // namespace

struct ZeXMLEntities::Cache
{
    ZeString texts[256];
    ZeCharacterMap map;
};

ZeXMLEntities::ZeXMLEntities() noexcept
    : m_count(kEntityCount)
    , m_entities(kEntities)
{
}

ZeXMLEntities::~ZeXMLEntities() = default;

void ZeXMLEntities::BuildCache()
{
    auto cache = std::make_unique<Cache>();
    for (int32_t i = 0; i < m_count; ++i)
    {
        const Entity& e = m_entities[i];
        if (e.character >= 256)
            continue;
        ZeString text("&");
        text.AppendAscii(e.name, static_cast<int32_t>(std::strlen(e.name)));
        text.AppendChar(u';');
        cache->texts[e.character] = text;
        cache->map.flags[e.character] = 1;
    }
    cache->map.replacements = cache->texts;
    m_cache = std::move(cache);
}

ZeString ZeXMLEntities::Escape(const ZeString& text) const
{
    if (m_cache)
        return m_cache->map.Apply(text);
    // Without a cache: one pass per entity in table order. The ampersand pass runs first and the
    // other replacements hold no entity character but their ampersand, so nothing is escaped twice.
    ZeString result = text;
    for (int32_t i = 0; i < m_count; ++i)
    {
        const Entity& e = m_entities[i];
        ZeString replacement("&");
        replacement.AppendAscii(e.name, static_cast<int32_t>(std::strlen(e.name)));
        replacement.AppendChar(u';');
        int32_t position = result.FindChar(e.character, 0);
        while (position >= 0)
        {
            result.Delete(position, 1);
            result.Insert(position, replacement);
            position = result.FindChar(e.character, position + replacement.Length());
        }
    }
    return result;
}

ZeString ZeXMLEntities::Unescape(const ZeString& text) const
{
    const ZeTextRef ref = text.Ref();
    int32_t first = 0;
    while (first < ref.length && ref.At(first) != u'&')
        ++first;
    if (first == ref.length)
        return text;
    ZeString result = text.Mid(0, first);
    int32_t i = first;
    while (i < ref.length)
    {
        const char16_t c = ref.At(i);
        if (c != u'&')
        {
            result.AppendChar(c);
            ++i;
            continue;
        }
        // A complete numeric reference to a character is one character, "&#10;" included.
        if (const int32_t used = AppendNumericReference(result, ref, i))
        {
            i += used;
            continue;
        }
        bool matched = false;
        for (int32_t k = 0; k < m_count && !matched; ++k)
        {
            const Entity& e = m_entities[k];
            const int32_t length = static_cast<int32_t>(std::strlen(e.name));
            // "#10" followed by a further digit is the start of another number, not a line feed.
            const bool longerNumber = e.name[0] == '#' && i + 1 + length < ref.length &&
                                      ref.At(i + 1 + length) >= u'0' && ref.At(i + 1 + length) <= u'9';
            if (!longerNumber && MatchesAt(ref, i + 1, e.name, length))
            {
                result.AppendChar(e.character);
                // The ampersand, the name and the place of the semicolon, whatever stands there.
                i += length + 2;
                matched = true;
            }
        }
        if (!matched)
        {
            result.AppendChar(u'&');
            ++i;
        }
    }
    return result;
}

const ZeXMLEntities& ZeXMLEntities::GetShared()
{
    static const ZeXMLEntities shared;
    return shared;
}

ZeString EscapeXMLText(const ZeString& text)
{
    return ZeXMLEntities::GetShared().Escape(text);
}

ZeString ZeXMLEscapeName(const ZeString& name)
{
    const ZeTextRef ref = name.Ref();
    // The common case: a plain name is written as it is, without a copy of its characters.
    bool plain = true;
    for (int32_t i = 0; i < ref.length && plain; ++i)
    {
        const char16_t c = ref.At(i);
        plain = (i == 0 ? IsNameStartChar(c) : IsNameChar(c)) && !(c == u'_' && IsEscapeAt(ref, i));
    }
    if (plain)
        return name;

    ZeString result;
    for (int32_t i = 0; i < ref.length; ++i)
    {
        const char16_t c = ref.At(i);
        if (IsHighSurrogate(c) && i + 1 < ref.length && IsLowSurrogate(ref.At(i + 1)))
        {
            // U+10000 to U+EFFFF are name characters anywhere; the planes above are escaped unit by unit.
            const uint32_t code = 0x10000u + ((static_cast<uint32_t>(c) - 0xD800u) << 10) + (ref.At(i + 1) - 0xDC00u);
            if (code <= 0xEFFFF)
            {
                result.AppendChar(c);
                result.AppendChar(ref.At(i + 1));
            }
            else
            {
                AppendEscape(result, c);
                AppendEscape(result, ref.At(i + 1));
            }
            ++i;
            continue;
        }
        const bool valid = i == 0 ? IsNameStartChar(c) : IsNameChar(c);
        if (!valid || (c == u'_' && IsEscapeAt(ref, i)))
            AppendEscape(result, c);
        else
            result.AppendChar(c);
    }
    return result;
}

namespace
{
/// Writes the unescaped units into out (room for length units) from the first escape on; answers
/// the count, or -1 when there is no escape.
template <class Unit> int32_t UnescapeUnits(const Unit* units, int32_t length, char16_t* out) noexcept
{
    int32_t first = 0;
    // Only an underscore can start an escape: names without one (most) end here.
    while (first < length && !(units[first] == '_' && IsEscapeIn(units, length, first)))
        ++first;
    if (first == length)
        return -1;
    int32_t count = 0;
    for (int32_t i = 0; i < first; ++i)
        out[count++] = static_cast<char16_t>(static_cast<std::make_unsigned_t<Unit>>(units[i]));
    for (int32_t i = first; i < length;)
    {
        if (units[i] == '_' && IsEscapeIn(units, length, i))
        {
            const auto at = [&](int32_t k) { return static_cast<char16_t>(units[i + k]); };
            out[count++] = static_cast<char16_t>((HexValue(at(2)) << 12) | (HexValue(at(3)) << 8) |
                                                 (HexValue(at(4)) << 4) | HexValue(at(5)));
            i += 7;
        }
        else
            out[count++] = static_cast<char16_t>(static_cast<std::make_unsigned_t<Unit>>(units[i++]));
    }
    return count;
}
} // namespace

ZeString ZeXMLUnescapeName(const ZeString& name)
{
    const ZeTextRef ref = name.Ref();
    // The units are collected in one buffer (on the stack for the usual short names) and the
    // string is made once: names are read for every attribute of a file.
    char16_t local[64];
    std::u16string heap;
    char16_t* units = local;
    if (ref.length > 64)
    {
        heap.resize(static_cast<size_t>(ref.length));
        units = heap.data();
    }
    const int32_t count = ref.narrow != nullptr ? UnescapeUnits(ref.narrow, ref.length, units)
                                                : UnescapeUnits(ref.wide, ref.length, units);
    if (count < 0)
        return name;
    return ZeString::FromUTF16(units, count);
}
