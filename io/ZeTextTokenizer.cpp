// ZeTextTokenizer: the character classes, token and delimiter reading over the lines of a text stream.
#include "io/ZeTextTokenizer.h"

#include "core/ZeException.h"
#include "io/ZeTextStream.h"

namespace
{
/// Appends count characters of source from start.
void AppendRange(ZeString& out, const ZeString& source, int32_t start, int32_t count)
{
    if (count <= 0)
        return;
    if (const char16_t* wide = source.WideData())
        out.AppendWide(wide + start, count);
    else
        out.AppendAscii(source.LiteralData() + start, count);
}
} // namespace

ZeTextTokenizer::ZeTextTokenizer(ZeTextStream& stream)
    : m_stream(&stream)
{
    SetClasses(ZeString(), ZeString());
}

void ZeTextTokenizer::SetClasses(const ZeString& blanks, const ZeString& specials)
{
    for (int c = 0; c < 256; ++c)
        m_classes[c] = c <= 32 ? CharClass::Blank : CharClass::Word;
    for (int32_t i = 0; i < blanks.Length(); ++i)
        if (blanks[i] < 256)
            m_classes[blanks[i]] = CharClass::Blank;
    for (int32_t i = 0; i < specials.Length(); ++i)
        if (specials[i] < 256)
            m_classes[specials[i]] = CharClass::Special;
}

bool ZeTextTokenizer::NextLine()
{
    m_position = 0;
    if (!m_stream->ReadLine(m_line))
    {
        m_line.Clear();
        m_endReached = true;
        return false;
    }
    m_hasLine = true;
    return true;
}

bool ZeTextTokenizer::EnsureData()
{
    return HasCharacters() || NextLine();
}

bool ZeTextTokenizer::SkipBlanks()
{
    for (;;)
    {
        if (!HasCharacters())
        {
            if (!NextLine())
                return false;
            continue;
        }
        if (ClassOf(m_line[m_position]) != CharClass::Blank)
            return true;
        ++m_position;
    }
}

ZeString ZeTextTokenizer::NextToken()
{
    if (!SkipBlanks())
        return ZeString();
    const char16_t first = m_line[m_position];
    if (ClassOf(first) == CharClass::Special)
    {
        ZeString special;
        special.AppendChar(first);
        return special;
    }
    const int32_t start = m_position;
    while (HasCharacters() && ClassOf(m_line[m_position]) == CharClass::Word)
        ++m_position;
    ZeString word;
    AppendRange(word, m_line, start, m_position - start);
    if (HasCharacters() && ClassOf(m_line[m_position]) == CharClass::Blank)
        ++m_position;
    return word;
}

char16_t ZeTextTokenizer::PeekChar()
{
    while (!HasCharacters())
        if (!NextLine())
            return 0;
    return m_line[m_position];
}

char16_t ZeTextTokenizer::GetChar()
{
    const char16_t c = PeekChar();
    if (c != 0)
        ++m_position;
    return c;
}

char16_t ZeTextTokenizer::NextSpecial()
{
    if (!SkipBlanks())
        return 0;
    const char16_t c = m_line[m_position];
    if (ClassOf(c) != CharClass::Special)
        return 0;
    ++m_position;
    return c;
}

char16_t ZeTextTokenizer::NextNonBlank()
{
    for (;;)
    {
        if (!HasCharacters())
        {
            if (!NextLine())
                return 0;
            continue;
        }
        const char16_t c = m_line[m_position++];
        if (c > 32)
            return c;
    }
}

char16_t ZeTextTokenizer::PeekNonBlank()
{
    return SkipBlanks() ? m_line[m_position] : 0;
}

bool ZeTextTokenizer::ReadNormalised(char16_t delimiter, ZeString& text)
{
    for (;;)
    {
        // Whitespace here is codes up to 32 and line ends, whatever the class table says; the
        // first line's loading is no line end.
        bool passed = false;
        for (;;)
        {
            if (!HasCharacters())
            {
                if (m_hasLine)
                    passed = true;
                if (!NextLine())
                    return false;
                continue;
            }
            if (m_line[m_position] > 32)
                break;
            passed = true;
            ++m_position;
        }
        if (passed)
            text.AppendChar(u' ');
        if (m_line[m_position] == delimiter)
        {
            ++m_position;
            return true;
        }
        const int32_t start = m_position;
        while (HasCharacters() && m_line[m_position] > 32 && m_line[m_position] != delimiter)
            ++m_position;
        AppendRange(text, m_line, start, m_position - start);
        if (HasCharacters() && m_line[m_position] == delimiter)
        {
            ++m_position;
            return true;
        }
    }
}

ZeString ZeTextTokenizer::ReadTextUntilChar(char16_t delimiter)
{
    ZeString text;
    ReadNormalised(delimiter, text);
    return text;
}

ZeString ZeTextTokenizer::ReadDelimited(char16_t delimiter, bool normalise)
{
    ZeString text;
    if (normalise)
    {
        if (!ReadNormalised(delimiter, text))
            ThrowNoDelimiter();
        return text;
    }
    for (;;)
    {
        if (!HasCharacters())
        {
            if (!NextLine())
                ThrowNoDelimiter();
            continue;
        }
        const int32_t start = m_position;
        while (HasCharacters() && m_line[m_position] != delimiter)
            ++m_position;
        AppendRange(text, m_line, start, m_position - start);
        if (HasCharacters())
        {
            ++m_position;
            return text;
        }
    }
}

ZeString ZeTextTokenizer::ReadUntilText(const ZeString& delimiter)
{
    ZeString text;
    for (;;)
    {
        if (!HasCharacters())
        {
            if (!NextLine())
                ThrowNoDelimiter();
            continue;
        }
        if (m_line[m_position] <= 32)
        {
            ++m_position;
            continue;
        }
        // The delimiter must lie inside this run of non-blank characters. The run is walked only up
        // to the first match: measuring the whole run first (or searching the rest of the line)
        // made every call cost the rest of a line without blanks, and a text of many short
        // sections (CDATA, comments) on one line took time quadratic in its length.
        const int32_t start = m_position;
        int32_t end = start;
        int32_t found = -1;
        while (found < 0 && end < m_line.Length() && m_line[end] > 32)
        {
            if (DelimiterAt(end, delimiter))
                found = end - start;
            else
                ++end;
        }
        const int32_t keep = found < 0 ? end - start : found;
        if (keep > 0)
        {
            if (!text.IsEmpty())
                text.AppendChar(u' ');
            AppendRange(text, m_line, start, keep);
        }
        if (found >= 0)
        {
            m_position = start + found + delimiter.Length();
            return text;
        }
        m_position = end;
    }
}

bool ZeTextTokenizer::DelimiterAt(int32_t position, const ZeString& delimiter) const noexcept
{
    // ASCII letters match either case, as FindNoCase compares; every character must be part of the
    // run (no blank), as a delimiter that spans a blank does not end the text.
    if (position + delimiter.Length() > m_line.Length())
        return false;
    for (int32_t i = 0; i < delimiter.Length(); ++i)
    {
        char16_t a = m_line[position + i];
        char16_t b = delimiter[i];
        if (a <= 32)
            return false;
        if (a >= u'A' && a <= u'Z')
            a = char16_t(a + 32);
        if (b >= u'A' && b <= u'Z')
            b = char16_t(b + 32);
        if (a != b)
            return false;
    }
    return true;
}

void ZeTextTokenizer::ThrowNoDelimiter()
{
    m_endReached = true;
    throw ZeException("", "Invalid file contents. No ending delimiter found.", ZeErrorCode::InvalidContent);
}
