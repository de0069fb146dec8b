// ZeFormatScanner: the scan of an input text by a pattern and the readers of the cut-out arguments.
#include "core/text/format/ZeFormatScanner.h"

#include "core/text/ZeStringNumber_Internal.h"
#include "core/text/format/ZeFormatter_Internal.h"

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
    const int32_t base = (m_slots[m_cursor].flags & kFlagHex) ? 16 : 10;
    const ze::detail::IntegerSign accepted =
        sign == Sign::Optional ? ze::detail::IntegerSign::Optional : ze::detail::IntegerSign::None;
    // The text is read as ZeString::ToInt64 reads it; the wrapped 64-bit value truncated to the
    // reader's width is the value accumulated in that width (a byte read of 300 gives 44).
    int32_t used = 0;
    const uint64_t value = ze::detail::ParseInteger(text->Ref(), base, accepted, &used);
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
        out = text->ToDouble();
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
