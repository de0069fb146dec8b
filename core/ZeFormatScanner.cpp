// ZeFormatScanner: the scan of an input text by a pattern and the readers of the cut-out arguments.
#include "core/ZeFormatScanner.h"

#include "core/ZeFormatter_Internal.h"

#include <charconv>
#include <limits>
#include <string>
#include <type_traits>

namespace
{
constexpr uint8_t kFlagHex = 1;
constexpr uint8_t kFlagSign = 2;

// Characters up to the space count as white space and end an argument that white space delimits.
constexpr char16_t kSpace = u' ';

ZeString Cut(ZeTextRef text, int32_t start, int32_t end)
{
    if (end <= start)
        return ZeString();
    if (text.narrow)
        return ZeString::FromLatin1(text.narrow + start, end - start);
    return ZeString::FromUTF16(text.wide + start, end - start);
}

uint32_t DigitValue(char16_t c) noexcept
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return 99;
}

bool IsCSpace(char c) noexcept
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The value of a number that std::from_chars found out of range: infinity when its decimal (or
// binary, for hexadecimal text) magnitude is positive, else zero, as the C library gives.
double OutOfRange(const char* first, const char* last, char exponentMark, bool negative) noexcept
{
    int64_t magnitude = 0;
    const char* p = first;
    while (p < last && *p == '0')
        ++p;
    int64_t integerDigits = 0;
    while (p < last && *p != '.' && (*p | 0x20) != exponentMark)
    {
        ++integerDigits;
        ++p;
    }
    if (integerDigits > 0)
        magnitude = integerDigits - 1;
    else if (p < last && *p == '.')
    {
        ++p;
        while (p < last && *p == '0')
        {
            --magnitude;
            ++p;
        }
        --magnitude;
    }
    while (p < last && (*p | 0x20) != exponentMark)
        ++p;
    if (p < last)
    {
        int64_t exponent = 0;
        std::from_chars(p + 1 + (p + 1 < last && p[1] == '+'), last, exponent);
        magnitude += exponent;
    }
    const double value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -value : value;
}

// The C library's string-to-double conversion in the classic locale, with every ',' read as '.':
// leading white space, an optional sign, a decimal or "0x" hexadecimal number with an optional
// exponent, "inf", "infinity" or "nan"; it stops at the first character that does not fit and gives
// 0 when there is no number.
double ParseDouble(ZeTextRef text)
{
    std::string ascii;
    ascii.reserve(static_cast<size_t>(text.length));
    for (int32_t i = 0; i < text.length; ++i)
    {
        const char16_t c = text.At(i);
        if (c == 0 || c > 0x7F)
            break;
        ascii.push_back(c == u',' ? '.' : static_cast<char>(c));
    }
    const char* p = ascii.data();
    const char* const end = p + ascii.size();
    while (p < end && IsCSpace(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
    {
        negative = *p == '-';
        ++p;
    }
    // std::from_chars would take a second sign that the C conversion refuses.
    if (p == end || *p == '+' || *p == '-')
        return 0.0;
    double value = 0.0;
    std::chars_format format = std::chars_format::general;
    char exponentMark = 'e';
    // "0x" starts a hexadecimal number only when a hexadecimal digit follows, maybe after the point.
    if (end - p >= 3 && p[0] == '0' && (p[1] | 0x20) == 'x' &&
        (DigitValue(p[2]) < 16 || (p[2] == '.' && end - p >= 4 && DigitValue(p[3]) < 16)))
    {
        p += 2;
        format = std::chars_format::hex;
        exponentMark = 'p';
    }
    const std::from_chars_result result = std::from_chars(p, end, value, format);
    if (result.ec == std::errc::invalid_argument)
        return 0.0;
    if (result.ec == std::errc::result_out_of_range)
        return OutOfRange(p, result.ptr, exponentMark, negative);
    return negative ? -value : value;
}
} // namespace

ZeFormatScanner::ZeFormatScanner(const ZeString& pattern, const ZeString& input)
    : m_text(input)
{
    Scan(pattern.Ref());
}

ZeFormatScanner::~ZeFormatScanner() = default;

void ZeFormatScanner::Scan(ZeTextRef pattern)
{
    const ZeTextRef input = m_text.Ref();
    int32_t p = 0;
    int32_t q = 0;
    while (p < pattern.length && q < input.length)
    {
        const char16_t c = pattern.At(p);
        if (c == u'{' && p + 1 < pattern.length && pattern.At(p + 1) == u'{')
        {
            if (input.At(q) != u'{')
                return;
            p += 2;
            ++q;
        }
        else if (c == u'{')
        {
            ++p;
            const int32_t index = ze::detail::ReadPlaceholderIndex(pattern, p);
            if (index >= m_slotCount)
                m_slotCount = index + 1;
            ++m_matchCount;
            Slot& slot = m_slots[index];
            for (;;)
            {
                if (p >= pattern.length)
                    ze::detail::ThrowUnterminatedPlaceholder();
                const char16_t m = pattern.At(p++);
                if (m == u'}')
                    break;
                if (m == u'x')
                    slot.flags |= kFlagHex;
                else if (m == u'+')
                    slot.flags |= kFlagSign;
                else if (m == u'0' || m == u' ' || m == u'.')
                    p += ze::detail::ReadPatternNumber(pattern, p, 2).used;
            }
            // The argument runs up to the pattern character after the placeholder; white space
            // and the pattern's end stand for any white space.
            const char16_t delimiter = p < pattern.length ? pattern.At(p) : 0;
            int32_t end = q;
            if (delimiter > kSpace)
            {
                while (end < input.length && input.At(end) != delimiter)
                    ++end;
            }
            else
            {
                while (end < input.length && input.At(end) > kSpace)
                    ++end;
            }
            slot.text = Cut(input, q, end);
            q = end;
        }
        else if (c == u'}')
        {
            // "}}" matches one '}'; a lone '}' makes the next pattern character a literal.
            if (p + 1 >= pattern.length || input.At(q) != pattern.At(p + 1))
                return;
            p += 2;
            ++q;
        }
        else if (c > kSpace)
        {
            if (input.At(q) != c)
                return;
            ++p;
            ++q;
        }
        else
        {
            // One white-space character in the pattern matches a run of them in the input.
            if (input.At(q) > kSpace)
                return;
            while (p < pattern.length && pattern.At(p) <= kSpace)
                ++p;
            while (q < input.length && input.At(q) <= kSpace)
                ++q;
            if (q >= input.length)
                return;
        }
    }
}

const ZeString* ZeFormatScanner::NextText() const noexcept
{
    // More placeholders than slots can make the match count pass the slot count.
    if (m_cursor >= m_matchCount || m_cursor >= kSlotCount)
        return nullptr;
    return &m_slots[m_cursor].text;
}

template <typename T> ZeFormatScanner& ZeFormatScanner::ReadNumber(T& out, Sign sign, Failure failure)
{
    const ZeString* text = NextText();
    if (!text)
        return *this;
    using U = std::make_unsigned_t<T>;
    const ZeTextRef ref = text->Ref();
    const uint32_t base = (m_slots[m_cursor].flags & kFlagHex) ? 16 : 10;
    int32_t used = 0;
    bool negative = false;
    if (sign == Sign::Optional && ref.length > 0 && ref.At(0) == u'-')
    {
        negative = true;
        used = 1;
    }
    // Accumulated in the reader's own width: a value too large wraps (a byte read of 300 gives 44).
    U value = 0;
    for (; used < ref.length; ++used)
    {
        const uint32_t digit = DigitValue(ref.At(used));
        if (digit >= base)
            break;
        value = static_cast<U>(value * base + digit);
    }
    if (negative)
        value = static_cast<U>(U(0) - value);
    out = static_cast<T>(value);
    if (used == 0 && failure == Failure::Possible)
        m_matchCount = m_cursor;
    else
        ++m_cursor;
    return *this;
}

ZeFormatScanner& ZeFormatScanner::ReadChar(char16_t& out)
{
    if (const ZeString* text = NextText())
    {
        out = text->IsEmpty() ? u'\0' : (*text)[0];
        ++m_cursor;
    }
    return *this;
}

ZeFormatScanner& ZeFormatScanner::ReadInt64(int64_t& out)
{
    return ReadNumber(out, Sign::Optional, Failure::Never);
}

ZeFormatScanner& ZeFormatScanner::ReadUInt64(uint64_t& out)
{
    return ReadNumber(out, Sign::None, Failure::Possible);
}

ZeFormatScanner& ZeFormatScanner::ReadInteger(int32_t& out)
{
    return ReadNumber(out, Sign::Optional, Failure::Possible);
}

ZeFormatScanner& ZeFormatScanner::ReadUnsigned(uint32_t& out)
{
    return ReadNumber(out, Sign::None, Failure::Possible);
}

ZeFormatScanner& ZeFormatScanner::ReadShort(int16_t& out)
{
    return ReadNumber(out, Sign::Optional, Failure::Possible);
}

ZeFormatScanner& ZeFormatScanner::ReadUShort(uint16_t& out)
{
    return ReadNumber(out, Sign::None, Failure::Possible);
}

ZeFormatScanner& ZeFormatScanner::ReadSByte(int8_t& out)
{
    return ReadNumber(out, Sign::Optional, Failure::Possible);
}

ZeFormatScanner& ZeFormatScanner::ReadByte(uint8_t& out)
{
    return ReadNumber(out, Sign::None, Failure::Possible);
}

ZeFormatScanner& ZeFormatScanner::ReadDouble(double& out)
{
    if (const ZeString* text = NextText())
    {
        out = ParseDouble(text->Ref());
        ++m_cursor;
    }
    return *this;
}

ZeFormatScanner& ZeFormatScanner::ReadFloat(float& out)
{
    double value = 0.0;
    const int32_t cursor = m_cursor;
    ReadDouble(value);
    if (m_cursor != cursor)
        out = static_cast<float>(value);
    return *this;
}
