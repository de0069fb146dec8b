// ZeString editing: cutting, searching, changing in place and export to byte and UTF-16 buffers.
#include "core/ZeAssert.h"
#include "core/containers/ZeArray.h"
#include "core/containers/ZeMemoryBlock.h"
#include "core/text/ZeString.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace
{
// Only A to Z move, by 32, so 'Q' (81) becomes 'q' (113); accented letters and all other units
// come back unchanged.
inline char16_t LowerAscii(char16_t c) noexcept
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c + 32) : c;
}

// Chosen once per search and passed down to MatchesAt, so the exact and the case-ignoring searches
// share the same loops.
enum class CaseRule
{
    Exact,
    IgnoreAscii,
};

// True when needle occurs in text at position p (the caller keeps p + needle length inside text).
bool MatchesAt(ZeTextRef text, int32_t p, ZeTextRef needle, CaseRule rule) noexcept
{
    // An empty needle runs no iteration and counts as a match. FindForward rules that case out
    // beforehand; the reverse searches do not.
    for (int32_t i = 0; i < needle.length; ++i)
    {
        char16_t a = text.At(p + i);
        char16_t b = needle.At(i);
        if (rule == CaseRule::IgnoreAscii)
        {
            a = LowerAscii(a);
            b = LowerAscii(b);
        }
        if (a != b)
            return false;
    }
    return true;
}

// First match from start on; -1 when start is past the end or the needle is empty.
int32_t FindForward(ZeTextRef text, ZeTextRef needle, int32_t start, CaseRule rule) noexcept
{
    if (start < 0)
        start = 0;
    if (start > text.length || needle.length == 0)
        return -1;
    // A needle longer than the text makes last negative, so the loop below does not run and no
    // position is read outside the text. With a text of 5 and a needle of 2, last is 3 and the
    // final test covers units 3 and 4.
    const int32_t last = text.length - needle.length;
    for (int32_t p = start; p <= last; ++p)
        if (MatchesAt(text, p, needle, rule))
            return p;
    return -1;
}

// The escapes of EncodeEntities, in the order the passes run.
struct Entity
{
    char16_t c;
    const char* text;
};
// EntityFor picks at most one entry per character, so a single pass over the source never escapes
// the '&' of an entity it has just written.
constexpr Entity kEntities[] = {
    {u'&', "&amp;"}, {u'<', "&lt;"}, {u'>', "&gt;"}, {u'\'', "&apos;"}, {u'"', "&quot;"}, {u'\n', "&#10;"},
};

// The null result doubles as the test for "needs no escape", which EncodeEntities uses both to
// find its starting point and to pick the branch for each character.
const char* EntityFor(char16_t c) noexcept
{
    for (const Entity& e : kEntities)
        if (e.c == c)
            return e.text;
    return nullptr;
}

// Copies a stretch of either storage form onto the end of a string. The caller keeps start + count
// inside text; a count of zero or less adds nothing, which lets ReplaceAll pass the empty gap
// between two adjacent matches.
template <int N> void AppendRange(ZeStringT<N>& to, ZeTextRef text, int32_t start, int32_t count)
{
    if (count <= 0)
        return;
    if (text.narrow)
        to.AppendAscii(text.narrow + start, count);
    else
        to.AppendWide(text.wide + start, count);
}
} // namespace

// Out-of-range arguments are clamped rather than rejected: from a text of 5, Mid(3, 10) gives the
// last two characters and Mid(-2, 2) the first two, as the count is not shortened by the negative
// start. The result is built in wide units even when the source is narrow, except when the whole
// string is asked for.
template <int N> ZeStringT<N> ZeStringT<N>::Mid(int32_t start, int32_t count) const
{
    if (start < 0)
        start = 0;
    if (start >= m_length)
        return ZeStringT();
    // Comparing with m_length - start avoids the sum start + count, which could overflow for a
    // very large count.
    if (count > m_length - start)
        count = m_length - start;
    if (count <= 0)
        return ZeStringT();
    if (start == 0 && count == m_length)
        return *this;
    ZeStringT result;
    char16_t* room = result.Allocate(count);
    const ZeTextRef r = Ref();
    if (r.narrow)
    {
        // The cast through unsigned char keeps bytes from 128 up positive: 0xE9 becomes 0x00E9,
        // where a signed char would widen to 0xFFE9.
        for (int32_t i = 0; i < count; ++i)
            room[i] = static_cast<unsigned char>(r.narrow[start + i]);
    }
    else
        std::memcpy(room, r.wide + start, static_cast<size_t>(count) * 2);
    room[count] = 0;
    return result;
}

// A start equal to the length is accepted and simply finds nothing. Split relies on the -1 result
// to recognise the last part.
template <int N> int32_t ZeStringT<N>::FindChar(char16_t c, int32_t start) const noexcept
{
    if (start < 0)
        start = 0;
    if (start > m_length)
        return -1;
    const ZeTextRef r = Ref();
    for (int32_t p = start; p < m_length; ++p)
        if (r.At(p) == c)
            return p;
    return -1;
}

// Counts from start to the end; a start at or past the length runs no iteration and gives 0.
template <int N> int32_t ZeStringT<N>::CountChar(char16_t c, int32_t start) const noexcept
{
    if (start < 0)
        start = 0;
    const ZeTextRef r = Ref();
    int32_t count = 0;
    for (int32_t p = start; p < m_length; ++p)
        count += r.At(p) == c ? 1 : 0;
    return count;
}

// Searches from start down to 0, including start itself. A start past the end is pulled back to
// the last character, while a negative one finds nothing.
template <int N> int32_t ZeStringT<N>::ReverseFindChar(char16_t c, int32_t start) const noexcept
{
    if (m_length == 0)
        return -1;
    if (start > m_length - 1)
        start = m_length - 1;
    const ZeTextRef r = Ref();
    for (int32_t p = start; p >= 0; --p)
        if (r.At(p) == c)
            return p;
    return -1;
}

// Compares unit for unit with neither case nor accent folding.
template <int N> int32_t ZeStringT<N>::Find(const ZeStringT& text, int32_t start) const noexcept
{
    return FindForward(Ref(), text.Ref(), start, CaseRule::Exact);
}

template <int N> int32_t ZeStringT<N>::FindNoCase(const ZeStringT& text, int32_t start) const noexcept
{
    // Both sides are lowered per character, which equals lowering a copy of the searched text once
    // and saves that copy.
    return FindForward(Ref(), text.Ref(), start, CaseRule::IgnoreAscii);
}

// The start is the highest position at which a match may begin, not where it may end. In a text of
// 10 with a needle of 3 it is capped at 7, so MatchesAt stays inside the text. A needle longer
// than the text makes the cap negative and the result -1; an empty needle matches at the capped
// start if that is not negative.
template <int N> int32_t ZeStringT<N>::FindReverseNoCase(const ZeStringT& text, int32_t start) const noexcept
{
    const ZeTextRef hay = Ref();
    const ZeTextRef needle = text.Ref();
    if (start > hay.length - needle.length)
        start = hay.length - needle.length;
    for (int32_t p = start; p >= 0; --p)
        if (MatchesAt(hay, p, needle, CaseRule::IgnoreAscii))
            return p;
    return -1;
}

// Same walk and same capping of start as FindReverseNoCase, but letters must agree in case.
template <int N> int32_t ZeStringT<N>::FindReverse(const ZeStringT& text, int32_t start) const noexcept
{
    const ZeTextRef hay = Ref();
    const ZeTextRef needle = text.Ref();
    if (start > hay.length - needle.length)
        start = hay.length - needle.length;
    for (int32_t p = start; p >= 0; --p)
        if (MatchesAt(hay, p, needle, CaseRule::Exact))
            return p;
    return -1;
}

// Parts are added behind whatever the array already holds. With ',' the text "a,,b," gives "a",
// emptyPart and "b"; a leading separator also gives an emptyPart, and an empty text adds nothing.
template <int N>
void ZeStringT<N>::Split(char16_t separator, ZeArray<ZeStringT>& parts, const ZeStringT& emptyPart) const
{
    // A separator at the very end adds no part, so the loop ends when start reaches the length.
    int32_t start = 0;
    while (start < m_length)
    {
        int32_t end = FindChar(separator, start);
        if (end < 0)
            end = m_length;
        if (end == start)
            parts.Add(emptyPart);
        else
            parts.Add(Mid(start, end - start));
        start = end + 1;
    }
}

// Empty parts are kept as empty strings, so the position of a part still tells which field it was.
template <int N> void ZeStringT<N>::SplitByChar(char16_t separator, ZeArray<ZeStringT>& parts) const
{
    Split(separator, parts, ZeStringT());
}

// Parses in place without building substrings. With ',' and a default of 9, "12,,-7x,3" adds 12,
// 9, -7 and 3. The default stands only for an empty part: a part without leading digits, such as
// "x" or "-", adds 0. As in Split, a separator at the very end adds nothing.
template <int N>
void ZeStringT<N>::SplitToIntegers(char16_t separator, ZeArray<int32_t>& values, int32_t defaultValue) const
{
    const ZeTextRef r = Ref();
    int32_t at = 0;
    while (at < m_length)
    {
        // Tested before the sign, so a '-' used as the separator is taken as a separator and not
        // as a minus.
        if (r.At(at) == separator)
        {
            values.Add(defaultValue);
            ++at;
            continue;
        }
        const bool negative = r.At(at) == u'-';
        if (negative)
            ++at;
        // Saturates rather than overflowing: a run of digits past the int range names nothing anyway.
        int64_t value = 0;
        // The value is capped after every digit, so it is at most INT32_MAX before the next
        // multiplication and the product fits in 64 bits. Negation comes afterwards, which makes
        // -2147483647 the lowest result.
        for (; at < m_length && r.At(at) >= u'0' && r.At(at) <= u'9'; ++at)
            value = std::min<int64_t>(value * 10 + (r.At(at) - u'0'), INT32_MAX);
        values.Add(static_cast<int32_t>(negative ? -value : value));
        // Whatever follows the digits is skipped up to the separator, so "7x" counts as 7 and the
        // next part starts in the right place.
        while (at < m_length && r.At(at) != separator)
            ++at;
        ++at; // the separator that ends the part goes with it
    }
}

// The separator matches regardless of ASCII case: "1x2X3" split by "x" gives "1", "2" and "3". Two
// separators in a row give an empty part, one at the very end gives none. An empty separator never
// matches, so a non-empty text is added whole.
template <int N> void ZeStringT<N>::SplitByText(const ZeStringT& separator, ZeArray<ZeStringT>& parts) const
{
    int32_t start = 0;
    const int32_t step = separator.Length();
    // The step is tested first because a separator of length 0 would not move start forward.
    for (int32_t at = step > 0 ? FindNoCase(separator) : -1; at >= 0; at = FindNoCase(separator, start))
    {
        parts.Add(Mid(start, at - start));
        start = at + step;
    }
    if (start < m_length)
        parts.Add(Mid(start, m_length - start));
}

// Cuts before a capital A to Z that follows a blank or control character: "Hello World foo Bar"
// gives "Hello", "World foo" and "Bar", whereas "HelloWorld" stays in one piece. The blank before
// each capital ends up at the tail of the previous piece and is trimmed off there.
template <int N> void ZeStringT<N>::SplitAtCapitals(ZeArray<ZeStringT>& parts) const
{
    int32_t start = 0;
    while (start < m_length && (*this)[start] <= 32)
        ++start;
    // A text that is empty or all blanks adds no piece.
    if (start == m_length)
        return;
    auto addPiece = [&](int32_t end)
    {
        ZeStringT piece = Mid(start, end - start);
        piece.Trim();
        if (!piece.IsEmpty())
            parts.Add(piece);
    };
    // Starts one past the first visible character, so that i - 1 is always a valid index and a
    // capital at the very front does not cut off an empty piece.
    for (int32_t i = start + 1; i < m_length; ++i)
    {
        const char16_t c = (*this)[i];
        if (c >= u'A' && c <= u'Z' && (*this)[i - 1] <= 32)
        {
            addPiece(i);
            start = i;
        }
    }
    addPiece(m_length);
}

// A negative position deletes nothing. A count reaching past the end is cut to the tail, and a
// position at or past the end leaves a count below 1, so the string is not even made writable.
template <int N> void ZeStringT<N>::Delete(int32_t position, int32_t count)
{
    if (position < 0)
        return;
    if (count > m_length - position)
        count = m_length - position;
    if (count < 1)
        return;
    MakeWritable();
    char16_t* chars = WritableData();
    // The terminator moves down with the tail.
    std::memmove(chars + position, chars + position + count, static_cast<size_t>(m_length - position - count + 1) * 2);
    // The length must change after the move, because the size of the move is worked out from the
    // old length. Delete(1, 2) on a text of 5 moves 5 - 1 - 2 + 1 = 3 units: two characters and
    // the terminator.
    m_length -= count;
}

// The position is clamped to the text, so a negative one prepends and one past the end appends.
template <int N> void ZeStringT<N>::Insert(int32_t position, const ZeStringT& text)
{
    if (&text == this)
    {
        // Growing may move this string's storage; insert from a copy of the old text.
        const ZeStringT old(text);
        // This call recurses only once, since old is a different object from this string.
        Insert(position, old);
        return;
    }
    if (position < 0)
        position = 0;
    if (position > m_length)
        position = m_length;
    const ZeTextRef add = text.Ref();
    const int32_t oldLength = m_length;
    // The sum is taken in 64 bits so that the check itself cannot overflow; the string is still
    // unchanged when it throws.
    if (static_cast<int64_t>(oldLength) + add.length > 2147483647)
        throw std::bad_alloc();
    // Reserve must come before WritableData, as a pointer taken earlier could refer to storage
    // that has been left behind. There is no MakeWritable call here, so the writes below count on
    // Reserve to provide writable wide storage.
    Reserve(oldLength + add.length);
    char16_t* chars = WritableData();
    // The tail goes first, terminator included, to open the gap; filling the gap beforehand would
    // overwrite it. The ranges can overlap, hence memmove.
    std::memmove(chars + position + add.length, chars + position, static_cast<size_t>(oldLength - position + 1) * 2);
    if (add.narrow)
    {
        for (int32_t i = 0; i < add.length; ++i)
            chars[position + i] = static_cast<unsigned char>(add.narrow[i]);
    }
    else if (add.length > 0)
        std::memcpy(chars + position, add.wide, static_cast<size_t>(add.length) * 2);
    m_length = oldLength + add.length;
}

// Exact match only, with the length unchanged. When a equals b the text stays the same, but the
// occurrences are still counted.
template <int N> int32_t ZeStringT<N>::ReplaceChar(char16_t a, char16_t b)
{
    if (m_length == 0)
        return 0;
    MakeWritable();
    char16_t* chars = WritableData();
    int32_t replaced = 0;
    for (int32_t i = 0; i < m_length; ++i)
    {
        if (chars[i] == a)
        {
            chars[i] = b;
            ++replaced;
        }
    }
    return replaced;
}

// Returns the number of matches replaced. Replacing "x" by "--" in "aXbX" without case sensitivity
// appends "a", "--", "b", "--" and returns 2. The inserted text is not searched again, so a
// replacement that contains the search text does not loop. An empty search text matches nothing.
template <int N>
int32_t ZeStringT<N>::ReplaceAll(const ZeStringT& search, const ZeStringT& replacement, bool caseSensitive)
{
    // Searching on after each inserted replacement in the changed text is the same as searching the
    // original text after each match, so the result is gathered in one pass; the string is left as
    // it was when nothing matches.
    const ZeTextRef text = Ref();
    const ZeTextRef needle = search.Ref();
    const CaseRule rule = caseSensitive ? CaseRule::Exact : CaseRule::IgnoreAscii;
    int32_t match = FindForward(text, needle, 0, rule);
    // Leaves before anything is built, which also covers the empty search text.
    if (match < 0)
        return 0;
    ZeStringT result;
    int32_t replaced = 0;
    int32_t copied = 0;
    while (match >= 0)
    {
        // text still points into this string's own storage, so the output has to go to a separate
        // string; this string is replaced only after the last read.
        AppendRange(result, text, copied, match - copied);
        AppendRange(result, replacement.Ref(), 0, replacement.m_length);
        // copied marks the end of the source already dealt with. Searching on from there keeps
        // matches from overlapping: "aaa" searched for "aa" has one match, and the last "a" is
        // copied by the append after the loop.
        copied = match + needle.length;
        ++replaced;
        match = FindForward(text, needle, copied, rule);
    }
    AppendRange(result, text, copied, text.length - copied);
    *this = static_cast<ZeStringT&&>(result);
    if (m_mode == 0)
        MakeWritable();
    return replaced;
}

// A letter is replaced in both cases: passing 'a' also replaces 'A'.
template <int N> int32_t ZeStringT<N>::ReplaceCharacter(char16_t c, const ZeStringT& text)
{
    // The one-character search of ReplaceAll ignoring ASCII case matches exactly what FindNoCase
    // finds, and it too goes on behind each replacement.
    ZeStringT search;
    search.AppendChar(c);
    return ReplaceAll(search, text, false);
}

// Runs one full pass per character of the set, each over the result of the one before. Inserted
// text can therefore be replaced again by a later character: on "a", the set "ab" with the text
// "b" replaces twice and returns 2. The order of the set matters, and so do duplicates in it.
template <int N> int32_t ZeStringT<N>::ReplaceCharsNoCase(const ZeStringT& set, const ZeStringT& text)
{
    // The set is copied first: it may be this string itself.
    const ZeStringT characters(set);
    int32_t count = 0;
    for (int32_t i = 0; i < characters.Length(); ++i)
        count += ReplaceCharacter(characters[i], text);
    return count;
}

// Each unit maps to exactly one unit, so the length stays the same and the text can be changed in
// place.
template <int N> void ZeStringT<N>::FoldDiacritics()
{
    MakeWritable();
    char16_t* chars = WritableData();
    for (int32_t i = 0; i < m_length; ++i)
        chars[i] = FoldDiacritic(chars[i]);
}

// Only ever shortens. A length at or beyond the current one returns before the string is made
// writable.
template <int N> void ZeStringT<N>::Truncate(int32_t length)
{
    ZE_ASSERT(length >= 0 && "a length is never negative");
    if (length < 0)
        length = 0;
    if (length >= m_length)
        return;
    MakeWritable();
    SetLength(length);
}

// Changes A to Z only; accented capitals keep their case.
template <int N> void ZeStringT<N>::MakeLower()
{
    MakeWritable();
    char16_t* chars = WritableData();
    for (int32_t i = 0; i < m_length; ++i)
        chars[i] = LowerAscii(chars[i]);
}

// Trims a copy, raises its first letter, then lets the next ASCII letter or digit decide about the
// rest. In "hELLO wORLD" that is 'E', so the rest is lowered to "Hello world"; in "mcDonald" it is
// a lowercase 'c', so the result is "McDonald".
template <int N> ZeStringT<N> ZeStringT<N>::Capitalized() const
{
    ZeStringT<N> text = *this;
    text.Trim();
    if (text.m_length == 0)
        return text;
    text.MakeWritable();
    char16_t* chars = text.WritableData();
    if (chars[0] >= u'a' && chars[0] <= u'z')
        chars[0] = static_cast<char16_t>(chars[0] - u'a' + u'A');
    // Other characters, such as hyphens, blanks and accented letters, do not decide and are passed
    // over: "x-ray" goes on to 'r' and becomes "X-ray".
    for (int32_t i = 1; i < text.m_length; ++i)
    {
        const char16_t c = chars[i];
        if (c >= u'a' && c <= u'z')
            return text; // mixed case keeps its case
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            break;
    }
    for (int32_t i = 1; i < text.m_length; ++i)
        if (chars[i] >= u'A' && chars[i] <= u'Z')
            chars[i] = static_cast<char16_t>(chars[i] - u'A' + u'a');
    return text;
}

// Everything up to code 32 counts as blank here, control characters included. The front is cut
// before the end is measured, so an all-blank text is already empty when the second loop begins.
template <int N> void ZeStringT<N>::Trim()
{
    MakeWritable();
    char16_t* chars = WritableData();
    int32_t lead = 0;
    while (lead < m_length && chars[lead] <= 32)
        ++lead;
    if (lead > 0)
        Delete(0, lead);
    // Fetched again because Delete has gone through MakeWritable and changed the text since the
    // first pointer was taken.
    chars = WritableData();
    int32_t end = m_length;
    while (end > 0 && chars[end - 1] <= 32)
        --end;
    SetLength(end);
}

template <int N> void ZeStringT<N>::TrimLeft()
{
    MakeWritable();
    const char16_t* chars = WritableData();
    int32_t lead = 0;
    while (lead < m_length && chars[lead] <= 32)
        ++lead;
    if (lead > 0)
        Delete(0, lead);
}

// Strips digits and blanks in any mixture from the end and returns the new length: "Track 01 2"
// becomes "Track" and gives 5, while a text of digits alone gives 0.
template <int N> int32_t ZeStringT<N>::TrimTrailingDigits()
{
    MakeWritable();
    const char16_t* chars = WritableData();
    int32_t end = m_length;
    while (end > 0 && (chars[end - 1] <= 32 || (chars[end - 1] >= u'0' && chars[end - 1] <= u'9')))
        --end;
    SetLength(end);
    return end;
}

// Strips digits and blanks from both ends, so "01 Song 2" becomes "Song"; digits between other
// characters stay.
template <int N> void ZeStringT<N>::TrimDigits()
{
    MakeWritable();
    const char16_t* chars = WritableData();
    int32_t lead = 0;
    while (lead < m_length && (chars[lead] <= 32 || (chars[lead] >= u'0' && chars[lead] <= u'9')))
        ++lead;
    if (lead > 0)
        Delete(0, lead);
    TrimTrailingDigits();
}

// Turns "\r\n" and a lone '\r' into a single '\n': "a\r\n\rb" becomes "a\n\nb". A '\n' followed by
// '\r' counts as two breaks.
template <int N> void ZeStringT<N>::NormalizeLineBreaks()
{
    MakeWritable();
    char16_t* chars = WritableData();
    int32_t kept = 0;
    for (int32_t i = 0; i < m_length; ++i)
    {
        if (chars[i] == u'\r')
        {
            // Each step writes one unit and reads at least one, so kept never passes i and no
            // unread character is overwritten.
            chars[kept++] = u'\n';
            if (i + 1 < m_length && chars[i + 1] == u'\n')
                ++i;
        }
        else
        {
            chars[kept++] = chars[i];
        }
    }
    SetLength(kept);
}

// A count of zero or less changes nothing. The first new unit lands on the old terminator, and
// ending the text again is left to SetLength.
template <int N> ZeStringT<N>& ZeStringT<N>::AppendRepeated(char16_t c, int32_t count)
{
    if (count <= 0)
        return *this;
    const int32_t start = m_length;
    Reserve(start + count);
    char16_t* chars = WritableData();
    for (int32_t i = 0; i < count; ++i)
        chars[start + i] = c;
    SetLength(start + count);
    return *this;
}

namespace
{
// Accented letters are not included, so the filters built on this drop them; folding the text
// first keeps their base letters.
bool IsAsciiAlphanumeric(char16_t c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Compacts chars[0, length) in place to the characters keep accepts; returns the count kept.
template <typename Predicate> int32_t KeepCharacters(char16_t* chars, int32_t length, Predicate keep)
{
    // The order of the kept characters is preserved. The units behind the returned count are
    // leftovers, so callers must pass that count on to SetLength.
    int32_t kept = 0;
    for (int32_t i = 0; i < length; ++i)
        if (keep(chars[i]))
            chars[kept++] = chars[i];
    return kept;
}
} // namespace

template <int N> void ZeStringT<N>::KeepAlphanumeric()
{
    MakeWritable();
    SetLength(KeepCharacters(WritableData(), m_length, IsAsciiAlphanumeric));
}

// Removes control characters as well as spaces, anywhere in the text.
template <int N> void ZeStringT<N>::RemoveWhiteSpace()
{
    // A text without blanks stays as it is, shared or borrowed.
    const ZeTextRef text = Ref();
    int32_t first = 0;
    while (first < text.length && text.At(first) > 32)
        ++first;
    if (first == text.length)
        return;
    MakeWritable();
    SetLength(KeepCharacters(WritableData(), m_length, [](char16_t c) { return c > 32; }));
}

// Only the space itself is kept as a blank: tabs and line breaks go, which can join the words on
// either side of them.
template <int N> void ZeStringT<N>::KeepAlphanumericAndSpace()
{
    MakeWritable();
    SetLength(KeepCharacters(WritableData(), m_length, [](char16_t c) { return c == u' ' || IsAsciiAlphanumeric(c); }));
}

// "a<b&c" becomes "a&lt;b&amp;c". Text that is already escaped is escaped again: "&lt;" becomes
// "&amp;lt;".
template <int N> void ZeStringT<N>::EncodeEntities()
{
    // The entity texts hold none of the six characters except '&', and the '&' pass runs first, so
    // the six passes give the same text as one pass that escapes each character where it stands.
    const ZeTextRef text = Ref();
    int32_t first = 0;
    while (first < text.length && !EntityFor(text.At(first)))
        ++first;
    if (first == text.length)
        return;
    ZeStringT result;
    // The part before the first special character is appended in one go; only the rest is looked
    // at character by character.
    AppendRange(result, text, 0, first);
    for (int32_t i = first; i < text.length; ++i)
    {
        const char16_t c = text.At(i);
        if (const char* entity = EntityFor(c))
            result.AppendAscii(entity, static_cast<int32_t>(std::strlen(entity)));
        else
            result.AppendChar(c);
    }
    *this = static_cast<ZeStringT&&>(result);
}

// Keeps tab, line feed and the zero unit among the codes below 32. A carriage return is dropped,
// so "A\r\nB" becomes "A\nB", but a lone '\r' vanishes without leaving a break;
// NormalizeLineBreaks has to run first where such breaks matter.
template <int N> void ZeStringT<N>::RemoveControlCharacters()
{
    MakeWritable();
    char16_t* chars = WritableData();
    int32_t kept = 0;
    for (int32_t i = 0; i < m_length; ++i)
    {
        const char16_t c = chars[i];
        if (c >= 32 || c == 9 || c == 10 || c == 0)
            chars[kept++] = c;
    }
    SetLength(kept);
}

// The caller's buffer must hold the length of the text, plus one byte when terminate is set. The
// result is the number of bytes written, terminator included.
template <int N> int32_t ZeStringT<N>::ToLatin1(char* buffer, bool terminate) const noexcept
{
    const ZeTextRef r = Ref();
    if (r.narrow)
        std::memcpy(buffer, r.narrow, static_cast<size_t>(r.length));
    else
    {
        for (int32_t i = 0; i < r.length; ++i)
        {
            const char16_t c = r.wide[i];
            // Units below 256 go out as they are, accents included. Higher ones are folded to a
            // base letter where the table has one; otherwise just the low byte remains, so an
            // unfolded 0x0416 would be written as 0x16.
            buffer[i] = static_cast<char>(c < 256 ? c : (FoldDiacritic(c) & 0xFF));
        }
    }
    if (!terminate)
        return r.length;
    buffer[r.length] = 0;
    return r.length + 1;
}

// Sizes the block in bytes at two per unit: a text of 3 with its terminator takes 8. Units are
// written in the byte order of the machine, with no byte order mark.
template <int N> void ZeStringT<N>::ToUTF16Block(ZeMemoryBlock& block, bool terminate) const
{
    // The block's old data is released first; the new bytes are its own.
    const ZeTextRef r = Ref();
    const int64_t units = static_cast<int64_t>(r.length) + (terminate ? 1 : 0);
    block.Clear();
    block.Resize(units * 2);
    // An empty text without a terminator stops here and leaves the block at size zero; with a
    // terminator the block holds one zero unit.
    if (units == 0)
        return;
    char16_t* out = reinterpret_cast<char16_t*>(block.GetData());
    if (r.narrow)
    {
        for (int32_t i = 0; i < r.length; ++i)
            out[i] = static_cast<unsigned char>(r.narrow[i]);
    }
    else
        std::memcpy(out, r.wide, static_cast<size_t>(r.length) * 2);
    if (terminate)
        out[r.length] = 0;
}

// Replacement texts are not mapped again, and an empty one removes its character. Characters from
// 256 up are copied unchanged, as is everything when no replacements are set.
ZeString ZeCharacterMap::Apply(const ZeString& source) const
{
    // Output is staged in runs so that the result grows a block at a time, not a character at a time.
    constexpr int32_t kStage = 1024;
    char16_t stage[kStage];
    int32_t staged = 0;
    ZeString result;
    const auto put = [&](char16_t c)
    {
        // The full stage is flushed before the next write, so the index stays below kStage even
        // when a single replacement text is longer than the stage.
        if (staged == kStage)
        {
            result.AppendWide(stage, staged);
            staged = 0;
        }
        stage[staged++] = c;
    };
    const ZeTextRef text = source.Ref();
    for (int32_t i = 0; i < text.length; ++i)
    {
        const char16_t c = text.At(i);
        // The range test must come first, since c is used as the index into both flags and
        // replacements.
        if (c < 256 && flags[c] && replacements)
        {
            const ZeTextRef with = replacements[c].Ref();
            for (int32_t k = 0; k < with.length; ++k)
                put(with.At(k));
        }
        else
            put(c);
    }
    // Delivers the last, partly filled run; without it up to 1024 characters at the end would be
    // lost.
    result.AppendWide(stage, staged);
    return result;
}

// Members are instantiated one by one: the class itself is instantiated by the storage file.
#define ZE_INSTANTIATE_STRING_EDIT(N)                                                                                  \
    template ZeStringT<N> ZeStringT<N>::Mid(int32_t, int32_t) const;                                                   \
    template int32_t ZeStringT<N>::FindChar(char16_t, int32_t) const noexcept;                                         \
    template int32_t ZeStringT<N>::ReverseFindChar(char16_t, int32_t) const noexcept;                                  \
    template int32_t ZeStringT<N>::CountChar(char16_t, int32_t) const noexcept;                                        \
    template int32_t ZeStringT<N>::Find(const ZeStringT<N>&, int32_t) const noexcept;                                  \
    template int32_t ZeStringT<N>::FindNoCase(const ZeStringT<N>&, int32_t) const noexcept;                            \
    template int32_t ZeStringT<N>::FindReverseNoCase(const ZeStringT<N>&, int32_t) const noexcept;                     \
    template int32_t ZeStringT<N>::FindReverse(const ZeStringT<N>&, int32_t) const noexcept;                           \
    template int32_t ZeStringT<N>::ReplaceCharsNoCase(const ZeStringT<N>&, const ZeStringT<N>&);                       \
    template void ZeStringT<N>::Split(char16_t, ZeArray<ZeStringT<N>>&, const ZeStringT<N>&) const;                    \
    template void ZeStringT<N>::SplitByChar(char16_t, ZeArray<ZeStringT<N>>&) const;                                   \
    template void ZeStringT<N>::SplitToIntegers(char16_t, ZeArray<int32_t>&, int32_t) const;                           \
    template void ZeStringT<N>::SplitByText(const ZeStringT<N>&, ZeArray<ZeStringT<N>>&) const;                        \
    template void ZeStringT<N>::SplitAtCapitals(ZeArray<ZeStringT<N>>&) const;                                         \
    template void ZeStringT<N>::Delete(int32_t, int32_t);                                                              \
    template void ZeStringT<N>::Insert(int32_t, const ZeStringT<N>&);                                                  \
    template int32_t ZeStringT<N>::ReplaceChar(char16_t, char16_t);                                                    \
    template int32_t ZeStringT<N>::ReplaceAll(const ZeStringT<N>&, const ZeStringT<N>&, bool);                         \
    template int32_t ZeStringT<N>::ReplaceCharacter(char16_t, const ZeStringT<N>&);                                    \
    template void ZeStringT<N>::FoldDiacritics();                                                                      \
    template void ZeStringT<N>::Truncate(int32_t);                                                                     \
    template void ZeStringT<N>::MakeLower();                                                                           \
    template void ZeStringT<N>::Trim();                                                                                \
    template ZeStringT<N> ZeStringT<N>::Capitalized() const;                                                           \
    template void ZeStringT<N>::TrimLeft();                                                                            \
    template int32_t ZeStringT<N>::TrimTrailingDigits();                                                               \
    template void ZeStringT<N>::TrimDigits();                                                                          \
    template void ZeStringT<N>::NormalizeLineBreaks();                                                                 \
    template ZeStringT<N>& ZeStringT<N>::AppendRepeated(char16_t, int32_t);                                            \
    template void ZeStringT<N>::KeepAlphanumeric();                                                                    \
    template void ZeStringT<N>::KeepAlphanumericAndSpace();                                                            \
    template void ZeStringT<N>::RemoveWhiteSpace();                                                                    \
    template void ZeStringT<N>::EncodeEntities();                                                                      \
    template void ZeStringT<N>::RemoveControlCharacters();                                                             \
    template int32_t ZeStringT<N>::ToLatin1(char*, bool) const noexcept;                                               \
    template void ZeStringT<N>::ToUTF16Block(ZeMemoryBlock&, bool) const;

// The bodies are defined in this source file, so other sources can link to these members only for
// the sizes listed here. A new size needs a line below, and a new member needs an entry in the
// macro.
ZE_INSTANTIATE_STRING_EDIT(60)
ZE_INSTANTIATE_STRING_EDIT(24)
ZE_INSTANTIATE_STRING_EDIT(4)
