// ZeKeywordSwitch: the prefix hash, the choice of the prefix length, chain linking and the lookup.
#include "core/text/search/ZeKeywordSwitch.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace
{
int32_t SlotOf(int32_t hash, int32_t count) noexcept
{
    return static_cast<int32_t>(static_cast<uint32_t>(hash) % static_cast<uint32_t>(count));
}

ZeTextRef LiteralRef(const char* text) noexcept
{
    ZeTextRef r;
    r.narrow = text;
    r.length = static_cast<int32_t>(std::strlen(text));
    return r;
}

// Serialises the first builds of all switches; a build is short and happens once per switch.
std::mutex& BuildMutex()
{
    static std::mutex s_mutex;
    return s_mutex;
}
} // namespace

int32_t ze::detail::HashKeywordPrefix(ZeTextRef text, int32_t prefixLength) noexcept
{
    const int32_t len = prefixLength < text.length ? prefixLength : text.length;
    if (len <= 0)
        return 1;
    uint32_t h = 1;
    for (int32_t k = 0; k < len; ++k)
    {
        // Only the low byte of a character counts (read as a signed byte); an ASCII capital, tested on
        // the whole unit, counts as its small letter.
        const char16_t c = text.At(k);
        uint32_t b = c & 0xFFu;
        if (c >= 0x41 && c <= 0x5A)
            b += 32;
        const int32_t signedByte = static_cast<int8_t>(static_cast<uint8_t>(b));
        h ^= static_cast<uint32_t>(k + 5) * static_cast<uint32_t>(signedByte);
    }
    return static_cast<int32_t>(h);
}

int32_t ze::detail::BuildKeywordTable(const char* const* keywords, int32_t count, int32_t* key, int32_t* next)
{
    std::vector<ZeTextRef> words(static_cast<size_t>(count));
    int32_t maxLength = 0;
    for (int32_t j = 0; j < count; ++j)
    {
        words[j] = LiteralRef(keywords[j]);
        if (words[j].length > maxLength)
            maxLength = words[j].length;
    }

    std::vector<int32_t> slots(static_cast<size_t>(count));
    std::vector<int32_t> counts(static_cast<size_t>(count));
    auto computeSlots = [&](int32_t prefix)
    {
        for (int32_t j = 0; j < count; ++j)
            slots[j] = SlotOf(HashKeywordPrefix(words[j], prefix), count);
    };

    // The shortest prefix that spreads the keywords well: a longer prefix must beat the best score so
    // far, in which the prefix length counts only a quarter. At most two keywords per slot is enough.
    int32_t best = 1;
    int32_t bestScore = 2147483647;
    int32_t prefixLength = 0;
    for (int32_t p = 1; p <= maxLength && prefixLength == 0; ++p)
    {
        computeSlots(p);
        std::fill(counts.begin(), counts.end(), 0);
        for (int32_t j = 0; j < count; ++j)
            ++counts[slots[j]];
        int32_t maxCount = 0;
        int32_t collisions = 0;
        for (int32_t s = 0; s < count; ++s)
        {
            if (counts[s] > maxCount)
                maxCount = counts[s];
            if (counts[s] > 1)
                collisions += counts[s] - 1;
        }
        const int32_t cost = collisions * maxCount;
        if (p + cost < bestScore)
        {
            best = p;
            bestScore = p / 4 + cost;
            if (maxCount <= 2)
                prefixLength = p;
        }
    }
    if (prefixLength == 0)
    {
        prefixLength = best;
        computeSlots(prefixLength);
    }

    // Each keyword takes its own slot when it is free; the others fill the free slots in order and
    // are linked right behind the head of their chain.
    std::vector<bool> used(static_cast<size_t>(count), false);
    std::vector<bool> placed(static_cast<size_t>(count), false);
    for (int32_t s = 0; s < count; ++s)
        next[s] = count;
    for (int32_t j = 0; j < count; ++j)
    {
        if (!used[slots[j]])
        {
            used[slots[j]] = true;
            key[slots[j]] = j;
            placed[j] = true;
        }
    }
    int32_t cursor = 0;
    for (int32_t j = 0; j < count; ++j)
    {
        if (placed[j])
            continue;
        while (used[cursor])
            ++cursor;
        const int32_t s = cursor;
        key[s] = j;
        next[s] = next[slots[j]];
        next[slots[j]] = s;
        cursor = s + 1;
    }
    return prefixLength;
}

void ze::detail::BuildKeywordTableOnce(std::atomic<bool>& built, const char* const* keywords, int32_t count,
                                       int32_t* key, int32_t* next, int32_t& prefixLength)
{
    // Switches are read by loaders on worker threads too: a second first caller must not see a half
    // linked table, so the build runs under a lock and is published by the release store.
    std::lock_guard<std::mutex> guard(BuildMutex());
    if (built.load(std::memory_order_relaxed))
        return;
    prefixLength = BuildKeywordTable(keywords, count, key, next);
    built.store(true, std::memory_order_release);
}

int32_t ze::detail::FindKeyword(ZeTextRef text, const char* const* keywords, int32_t count, const int32_t* key,
                                const int32_t* next, int32_t prefixLength) noexcept
{
    int32_t s = SlotOf(HashKeywordPrefix(text, prefixLength), count);
    for (;;)
    {
        const int32_t j = key[s];
        if (ze::detail::CompareNoCase(text, 0, LiteralRef(keywords[j]), 0, 2147483647) == 0)
            return j;
        s = next[s];
        if (s == count)
            return -1;
    }
}
