// ZeSearchPattern and ZeSearchFilter: search terms found in texts ignoring accents and case, queries of terms, list
// filters.
#include "core/text/search/ZeSearchPattern.h"

#include <utility>

namespace
{
// Searches texts for terms with a skip table and builds the queries and list filters on that
// search. Prepare normalises both sides: SetPattern runs the term through it once, Find runs the
// text through it unit by unit, so the two must keep using the same case flag. Queries are cut by
// ForEachPart, first into alternatives and then into terms, and each term becomes a pattern of its
// own. An alternative accepts a text when all its terms are found, and one accepting alternative
// is enough.
char16_t Prepare(char16_t c, bool caseSensitive) noexcept
{
    c = FoldDiacritic(c);
    // Lowering comes after folding, so that an accented capital already reduced to its base letter
    // is lowered too.
    if (!caseSensitive && c >= u'A' && c <= u'Z')
        c = static_cast<char16_t>(c + 32);
    return c;
}

// The parts of text between separators (a separator of one or more characters): an empty text
// gives no part, empty parts stay, a separator at the very end adds no part.
template <class Visit>
void ForEachPart(const ZeString& text, const char16_t* separator, int32_t separatorLength, Visit&& visit)
{
    const ZeTextRef ref = text.Ref();
    auto separatorAt = [&](int32_t i)
    {
        if (i + separatorLength > ref.length)
            return false;
        for (int32_t k = 0; k < separatorLength; ++k)
        {
            if (ref.At(i + k) != separator[k])
                return false;
        }
        return true;
    };
    int32_t start = 0;
    int32_t i = 0;
    while (i < ref.length)
    {
        // With "&&" as separator, "a&&&b" gives "a" and "&b": the scan goes left to right and
        // resumes behind each separator.
        if (separatorAt(i))
        {
            visit(text.Mid(start, i - start));
            i += separatorLength;
            start = i;
        }
        else
            ++i;
    }
    if (start < ref.length)
        visit(text.Mid(start, ref.length - start));
}

std::unique_ptr<ZeSearchPattern> Compile(const ZeString& term)
{
    auto pattern = std::make_unique<ZeSearchPattern>();
    pattern->SetPattern(term, false);
    return pattern;
}

// Keeps the items whose containing text is (or is not) wanted; see ZeKeepMatchingStrings.
void KeepWhere(ZeArray<ZeString>& list, const ZeString& text, bool emptyWhenNone, bool wantMatch)
{
    // An empty term is found in every item, so without this return the non-matching variant would
    // drop the whole list.
    if (text.IsEmpty())
        return;
    ZeSearchPattern pattern;
    pattern.SetPattern(text, false);
    ZeArray<ZeString> kept;
    for (const ZeString& item : list)
    {
        if ((pattern.Find(item, 0) >= 0) == wantMatch)
            kept.Add(item);
    }
    // The list is replaced only here, after the full pass, so it is still intact when nothing was
    // kept and emptyWhenNone is false.
    if (emptyWhenNone || kept.Count() > 0)
        list = std::move(kept);
}
} // namespace

ZeSearchPattern::ZeSearchPattern() noexcept
{
    // Equals length + 1 for the empty term, the same value SetPattern would store.
    for (int32_t& s : m_shift)
        s = 1;
}

void ZeSearchPattern::SetPattern(const ZeString& term, bool caseSensitive)
{
    m_caseSensitive = caseSensitive;
    const ZeTextRef ref = term.Ref();
    const int32_t m = ref.length;
    ZeString prepared;
    char16_t* units = prepared.Allocate(m);
    for (int32_t j = 0; j < m; ++j)
        units[j] = Prepare(ref.At(j), caseSensitive);
    units[m] = 0;

    // A character absent from the term lets the window jump past it entirely. For "abcab" (m = 5)
    // the entries become a = 2, b = 1, c = 3 and all others 6.
    for (int32_t& s : m_shift)
        s = m + 1;
    // A character that occurs more than once keeps the distance of its last occurrence; characters
    // that share their low 8 bits share an entry, which then holds the smallest of their distances.
    for (int32_t j = 0; j < m; ++j)
        m_shift[units[j] & 0xFF] = m - j;
    m_term = std::move(prepared);
}

int32_t ZeSearchPattern::Find(const ZeString& text, int32_t start) const noexcept
{
    const ZeTextRef ref = text.Ref();
    const char16_t* term = m_term.WideData();
    const int32_t m = m_term.Length();
    int32_t p = start < 0 ? 0 : start;
    // The window must fit in the text; a start beyond the last possible position gives -1 without
    // reading anything.
    while (p <= ref.length - m)
    {
        int32_t j = 0;
        while (j < m && Prepare(ref.At(p + j), m_caseSensitive) == term[j])
            ++j;
        if (j == m)
            return p;
        // The character just after the window (the terminator at the very end) decides the skip.
        const char16_t next = Prepare(ref.At(p + m), m_caseSensitive);
        // Each entry is at least 1, so the loop always advances. Searching "abc" in "xxabc": the
        // window at 0 fails, the next character "b" has shift 2, and the window at 2 matches.
        p += m_shift[next & 0xFF];
    }
    return -1;
}

void ZeSearchFilter::Parse(const ZeString& query)
{
    m_alternatives.Clear();
    ForEachPart(query, u"|", 1,
                [&](const ZeString& part)
                {
                    Alternative terms;
                    ForEachPart(part, u"&", 1, [&](const ZeString& term) { terms.Add(Compile(term)); });
                    // An alternative without terms would accept every text, so "a||b" yields just
                    // two alternatives.
                    if (terms.Count() > 0)
                        m_alternatives.Add(std::move(terms));
                });
}

bool ZeSearchFilter::Match(const ZeString& text) const noexcept
{
    if (m_alternatives.IsEmpty())
        return true;
    for (const Alternative& terms : m_alternatives)
    {
        bool all = true;
        for (const std::unique_ptr<ZeSearchPattern>& term : terms)
        {
            if (term->Find(text, 0) < 0)
            {
                all = false;
                break;
            }
        }
        if (all)
            return true;
    }
    return false;
}

void ZeKeepMatchingStrings(ZeArray<ZeString>& list, const ZeString& text, bool emptyWhenNone)
{
    KeepWhere(list, text, emptyWhenNone, true);
}

void ZeKeepNonMatchingStrings(ZeArray<ZeString>& list, const ZeString& text, bool emptyWhenNone)
{
    KeepWhere(list, text, emptyWhenNone, false);
}

void ZeCollectMatchingStrings(const ZeArray<ZeString>& list, const ZeString& text, ZeArray<ZeString>& matches)
{
    ZeSearchPattern pattern;
    pattern.SetPattern(text, false);
    for (const ZeString& item : list)
    {
        if (pattern.Find(item, 0) >= 0)
            matches.Add(item);
    }
}

void ZeFilterStringsByQuery(ZeArray<ZeString>& list, const ZeString& query)
{
    // Without alternatives the test below accepts nothing, so an empty query would clear the list;
    // ZeSearchFilter::Match treats that case the opposite way.
    if (query.IsEmpty())
        return;
    ZeArray<ZeArray<std::unique_ptr<ZeSearchPattern>>> alternatives;
    ForEachPart(query, u";", 1,
                [&](const ZeString& part)
                {
                    ZeArray<std::unique_ptr<ZeSearchPattern>> terms;
                    ForEachPart(part, u"&&", 2,
                                [&](const ZeString& term)
                                {
                                    ZeString trimmed(term);
                                    trimmed.Trim();
                                    terms.Add(Compile(trimmed));
                                });
                    // Unlike ZeSearchFilter::Parse, an alternative without terms is kept, so
                    // "a;;b" accepts every item, while "a;" has only the alternative "a".
                    alternatives.Add(std::move(terms));
                });

    auto accepted = [&](const ZeString& item)
    {
        for (const auto& terms : alternatives)
        {
            bool all = true;
            for (const auto& term : terms)
            {
                if (term->Find(item, 0) < 0)
                {
                    all = false;
                    break;
                }
            }
            if (all)
                return true;
        }
        return false;
    };
    int32_t kept = 0;
    for (int32_t i = 0; i < list.Count(); ++i)
    {
        if (accepted(list[i]))
        {
            // Accepted items move down over rejected ones, and kept never exceeds i, so no unread
            // item is overwritten. If only items 1 and 3 of four pass, they land in 0 and 1 and
            // the list is cut to 2. The check avoids moving a string onto itself.
            if (kept != i)
                list[kept] = std::move(list[i]);
            ++kept;
        }
    }
    list.Truncate(kept, false);
}
