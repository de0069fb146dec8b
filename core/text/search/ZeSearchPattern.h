// ZeSearchPattern and ZeSearchFilter: search terms found in texts ignoring accents and case, queries of terms, list
// filters.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"

#include <cstdint>
#include <memory>

/// One search term compiled for the quick-search (Sunday) algorithm: the term's characters folded
/// to their base letters (and, unless case-sensitive, ASCII-lowered) once, and a shift table that
/// lets a search skip up to length + 1 characters at a time. Texts are folded the same way, one
/// character at a time, as the search looks at them.
/// A value without shared state; not synchronised. Nothing throws except heap exhaustion.
class ZeSearchPattern
{
public:
    /// The empty term, case-insensitive: found at every start position.
    ZeSearchPattern() noexcept;

    /// Compiles term.
    void SetPattern(const ZeString& term, bool caseSensitive = false);

    /// The first position at or after start (a negative start counts as 0) where the term occurs
    /// in text, or -1; an empty term is found at start while start <= the text's length.
    int32_t Find(const ZeString& text, int32_t start = 0) const noexcept;

    bool IsCaseSensitive() const noexcept { return m_caseSensitive; }
    /// The number of characters of the compiled term.
    int32_t GetLength() const noexcept { return m_term.Length(); }

private:
    bool m_caseSensitive = false;
    /// The folded (and lowered) term; compared with the text's characters folded the same way.
    ZeString m_term;
    /// Indexed by the low 8 bits of the character after the search window: how far to move on.
    int32_t m_shift[256];
};

/// A search query: alternatives separated by '|', each a list of terms separated by '&'. A text
/// matches when it contains every term of at least one alternative (case-insensitive, accents
/// ignored); a filter without alternatives matches every text. Terms are taken as typed: blanks
/// around '&' and '|' belong to the terms, and an empty term (two '&' in a row) is in every text.
/// Owns its patterns. Not synchronised. Nothing throws except heap exhaustion.
class ZeSearchFilter
{
public:
    ZeSearchFilter() noexcept = default;
    ZeSearchFilter(ZeSearchFilter&&) noexcept = default;
    ZeSearchFilter& operator=(ZeSearchFilter&&) noexcept = default;

    /// Replaces the alternatives with those of query.
    void Parse(const ZeString& query);
    bool Match(const ZeString& text) const noexcept;

    /// The number of alternatives (0 for an empty query).
    int32_t GetAlternativeCount() const noexcept { return m_alternatives.Count(); }

private:
    using Alternative = ZeArray<std::unique_ptr<ZeSearchPattern>>;
    ZeArray<Alternative> m_alternatives;
};

// String-list filters; each compiles its terms case-insensitively.

/// Keeps the items that contain text. Nothing happens for an empty text; when no item contains it,
/// the list is emptied if emptyWhenNone is set and left as it was otherwise.
void ZeKeepMatchingStrings(ZeArray<ZeString>& list, const ZeString& text, bool emptyWhenNone);
/// Keeps the items that do not contain text; the same rules as ZeKeepMatchingStrings otherwise.
void ZeKeepNonMatchingStrings(ZeArray<ZeString>& list, const ZeString& text, bool emptyWhenNone);
/// Appends to matches a copy of every item of list that contains text (an empty text is in every item).
void ZeCollectMatchingStrings(const ZeArray<ZeString>& list, const ZeString& text, ZeArray<ZeString>& matches);
/// Removes, in place and keeping the order, every item that no alternative of query accepts. The
/// query's alternatives are separated by ';' and their terms by "&&"; blanks and control characters
/// around a term are dropped. An alternative accepts an item that contains all its terms (one
/// without terms accepts every item). Nothing happens for an empty query.
void ZeFilterStringsByQuery(ZeArray<ZeString>& list, const ZeString& query);
