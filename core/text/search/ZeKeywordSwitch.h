// ZeKeywordSwitch: turns a text into the index of one of N fixed keywords, ignoring case.
#pragma once

#include "core/text/ZeString.h"

#include <atomic>
#include <cstdint>

namespace ze::detail
{
/// The prefix hash of a keyword switch over the first min(prefixLength, length) characters; 1 when
/// that is 0 or less.
int32_t HashKeywordPrefix(ZeTextRef text, int32_t prefixLength) noexcept;

/// Chooses the prefix length for count keywords and fills the slot table key/next (count entries
/// each; next == count ends a chain). Returns the prefix length.
int32_t BuildKeywordTable(const char* const* keywords, int32_t count, int32_t* key, int32_t* next);

/// Builds the table once: the first caller builds under a process-wide lock, later callers and
/// concurrent ones wait for it and then read the finished table.
void BuildKeywordTableOnce(std::atomic<bool>& built, const char* const* keywords, int32_t count, int32_t* key,
                           int32_t* next, int32_t& prefixLength);

/// Index of the keyword equal to text ignoring case and accents, or -1.
int32_t FindKeyword(ZeTextRef text, const char* const* keywords, int32_t count, const int32_t* key, const int32_t* next,
                    int32_t prefixLength) noexcept;
} // namespace ze::detail

/// Maps a text to the index of one of N keywords, case-insensitively; -1 when none matches.
///
/// Meant as a function-local static: constructed on first use with the keyword list (the pointers are
/// copied; the texts are borrowed and must outlive the switch, as program literals do), built on the
/// first Find and never changed afterwards. The table has one slot per keyword; a text hashes only its
/// first PrefixLength() characters, chosen at build so that the keywords spread over the slots, and is
/// then compared with the keywords of its chain.
///
/// Thread: Find may be called from any thread, also for the first time on several at once (the build
/// runs once under a lock). Only the first Find allocates: it may throw std::bad_alloc.
template <int N> class ZeKeywordSwitch
{
    static_assert(N >= 1, "a switch has at least one keyword");

public:
    constexpr explicit ZeKeywordSwitch(const char* const (&keywords)[N]) noexcept
    {
        for (int i = 0; i < N; ++i)
            m_keywords[i] = keywords[i];
    }
    ZeKeywordSwitch(const ZeKeywordSwitch&) = delete;
    ZeKeywordSwitch& operator=(const ZeKeywordSwitch&) = delete;

    /// Index of the keyword equal to the whole text ignoring case, or -1. Builds the table on first use.
    template <int M> int32_t Find(const ZeStringT<M>& text)
    {
        if (!m_built.load(std::memory_order_acquire))
            ze::detail::BuildKeywordTableOnce(m_built, m_keywords, N, m_key, m_next, m_prefixLength);
        return ze::detail::FindKeyword(text.Ref(), m_keywords, N, m_key, m_next, m_prefixLength);
    }

    /// Chooses the prefix length and fills the slot table (Find does this once by itself).
    void Build() { m_prefixLength = ze::detail::BuildKeywordTable(m_keywords, N, m_key, m_next); }

    /// Hash of the first min(PrefixLength(), length) characters of text.
    template <int M> int32_t HashPrefix(const ZeStringT<M>& text) const noexcept
    {
        return ze::detail::HashKeywordPrefix(text.Ref(), m_prefixLength);
    }

    bool IsBuilt() const noexcept { return m_built.load(std::memory_order_acquire); }
    /// Number of leading characters the hash looks at (0 before the build).
    int32_t PrefixLength() const noexcept { return m_prefixLength; }
    /// Index of the keyword stored in slot s (after the build).
    int32_t KeyAt(int32_t slot) const noexcept { return m_key[slot]; }
    /// The next slot of slot s's chain; N ends the chain (after the build).
    int32_t NextAt(int32_t slot) const noexcept { return m_next[slot]; }

private:
    const char* m_keywords[N];
    int32_t m_key[N] = {};
    int32_t m_next[N] = {};
    int32_t m_prefixLength = 0;
    std::atomic<bool> m_built{false};
};
