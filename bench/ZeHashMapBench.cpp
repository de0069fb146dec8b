// Case-insensitive text look-ups: ZeHashMap against std::unordered_map with a hand-written case-folding hash.
#include "core/containers/ZeHashMap.h"
#include "core/text/ZeString.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
// Folds ASCII letters only: 'A' (65) becomes 'a' (97), while digits, '_' and units outside ASCII
// come back unchanged.
char16_t Lower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

// What a user would write for std::unordered_map: FNV-1a over lowered units, and a lowered compare.
struct NoCaseHash
{
    // Each unit is lowered before it is mixed in, so "Knob" and "KNOB" get the same hash. The map
    // relies on this: keys that NoCaseEqual calls equal must hash alike, or a look-up would search
    // the wrong bucket.
    size_t operator()(const std::u16string& s) const noexcept
    {
        uint64_t h = 1469598103934665603ull;
        for (char16_t c : s)
        {
            h ^= Lower(c);
            h *= 1099511628211ull;
        }
        return static_cast<size_t>(h);
    }
};
struct NoCaseEqual
{
    bool operator()(const std::u16string& a, const std::u16string& b) const noexcept
    {
        // Lower maps one unit to one unit, so texts of different length can't be equal and the
        // loop may index both by i.
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (Lower(a[i]) != Lower(b[i]))
                return false;
        return true;
    }
};

// Resource-like names; the queries are the same names in another case, in random order.
struct Keys
{
    std::vector<std::u16string> stored;
    // Shuffled apart from stored, so queries[i] is in general not the partner of stored[i].
    std::vector<std::u16string> queries;
};

Keys MakeKeys(int count)
{
    static const char* const kWords[] = {"Knob", "Slider", "Background", "Button", "Meter", "Label", "Panel", "Icon"};
    // The fixed seed gives both maps the same keys and the same query order for a given count.
    std::mt19937 rng(12345u);
    Keys keys;
    for (int i = 0; i < count; ++i)
    {
        // The running number makes each name unique, as in "Knob_7_Meter", so no insert meets a
        // duplicate.
        const std::string name = std::string(kWords[rng() % 8]) + "_" + std::to_string(i) + "_" + kWords[rng() % 8];
        std::u16string stored(name.begin(), name.end());
        std::u16string query = stored;
        // Swaps the case of about half the letters: 'n' may become 'N' and 'K' may become 'k'.
        // Digits and '_' stay as they are, so each query still matches its stored name when case
        // is ignored.
        for (char16_t& c : query)
            if (rng() % 2)
                c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : Lower(c);
        keys.stored.push_back(stored);
        keys.queries.push_back(query);
    }
    // Without the shuffle the look-ups would follow insertion order, which could favour a map that
    // stores its entries in that order.
    std::shuffle(keys.queries.begin(), keys.queries.end(), rng);
    return keys;
}

void BM_HashMapFind_ZeHashMap(benchmark::State& state)
{
    const Keys keys = MakeKeys(static_cast<int>(state.range(0)));
    ZeHashMap<ZeString, int32_t> map;
    map.SetBucketCount(static_cast<int32_t>(keys.stored.size())); // as owners size a map they fill
    for (size_t i = 0; i < keys.stored.size(); ++i)
        map.Insert(ZeString::FromUTF16(keys.stored[i]), static_cast<int32_t>(i));
    // The queries are converted before the loop, so the timing covers Find and not the making of
    // texts.
    std::vector<ZeString> queries;
    for (const auto& q : keys.queries)
        queries.push_back(ZeString::FromUTF16(q));

    size_t next = 0;
    for (auto _ : state)
    {
        const int32_t* value = map.Find(queries[next]);
        benchmark::DoNotOptimize(value);
        // Starts again from the first query after the last one, without a division in the timed
        // loop.
        if (++next == queries.size())
            next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_HashMapFind_StdUnorderedMap(benchmark::State& state)
{
    const Keys keys = MakeKeys(static_cast<int>(state.range(0)));
    std::unordered_map<std::u16string, int32_t, NoCaseHash, NoCaseEqual> map;
    // Room for the keys is made up front here too, to match the bucket count set for ZeHashMap.
    map.reserve(keys.stored.size());
    for (size_t i = 0; i < keys.stored.size(); ++i)
        map.emplace(keys.stored[i], static_cast<int32_t>(i));

    size_t next = 0;
    for (auto _ : state)
    {
        auto it = map.find(keys.queries[next]);
        benchmark::DoNotOptimize(it);
        if (++next == keys.queries.size())
            next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
} // namespace

// Run with a small and a large map, as the cost of a look-up also depends on how much of the map
// fits in the processor's caches.
BENCHMARK(BM_HashMapFind_ZeHashMap)->Arg(1000)->Arg(100000);
BENCHMARK(BM_HashMapFind_StdUnorderedMap)->Arg(1000)->Arg(100000);
