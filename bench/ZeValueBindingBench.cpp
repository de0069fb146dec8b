// Name-table lookups of the named-item bindings against a standard hash map of folded names, and the
// position-to-value conversion of a block of positions.
#include "bindings/ZeValueBinding.h"
#include "bindings/ZeValueBindingEnum.h"
#include "bindings/ZeValueBindingSpecial.h"

#include <benchmark/benchmark.h>
#include <cctype>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
std::string Fold(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Upper-cases each name of the table, in table order, so that a lookup has to bridge the
// difference in case instead of matching the stored spelling.
std::vector<ZeString> QueryTexts(const ZeNameTable& table)
{
    std::vector<ZeString> texts;
    for (int32_t i = 0; i < table.count; ++i)
    {
        std::string upper = table.names[i];
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        texts.push_back(ZeString::FromLatin1(upper.c_str()));
    }
    return texts;
}

void BM_NameLookup_Ours(benchmark::State& state)
{
    const ZeNameTable& table = GetNameTable(ZeNameTableId::Country);
    const std::vector<ZeString> texts = QueryTexts(table);
    for (auto _ : state)
        for (const ZeString& t : texts)
            benchmark::DoNotOptimize(table.Lookup(t));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_NameLookup_Ours);

// What a user would write instead: fold the text and look it up in an unordered_map.
void BM_NameLookup_StdUnorderedMap(benchmark::State& state)
{
    const ZeNameTable& table = GetNameTable(ZeNameTableId::Country);
    std::unordered_map<std::string, int32_t> map;
    // emplace keeps the first entry, so of names that fold alike the lowest index stays.
    for (int32_t i = 0; i < table.count; ++i)
        map.emplace(Fold(table.names[i]), i);
    std::vector<std::string> texts;
    for (const ZeString& t : QueryTexts(table))
    {
        std::string s;
        // Narrowing loses nothing here: the texts were made from Latin-1, one byte per character.
        for (int32_t i = 0; i < t.Length(); ++i)
            s += static_cast<char>(t[i]);
        texts.push_back(s);
    }
    for (auto _ : state)
        for (const std::string& t : texts)
        {
            // The keys are folded and the queries upper case, so the fold has to happen per
            // lookup, and its string copy counts in the measured time.
            auto it = map.find(Fold(t));
            benchmark::DoNotOptimize(it == map.end() ? 0 : it->second);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_NameLookup_StdUnorderedMap);

void BM_FrequencyPositionsToValues(benchmark::State& state)
{
    ZeValueBindingFrequencyLog binding(ZeValueRef<double>(440.0), 20.0, 20000.0);
    std::vector<double> positions(1024);
    for (auto _ : state)
    {
        // The conversion overwrites the positions in place, so they are refilled before each pass,
        // inside the measured time. They run evenly from 0/1023 = 0 to 1023/1023 = 1, both ends
        // included.
        for (size_t i = 0; i < positions.size(); ++i)
            positions[i] = static_cast<double>(i) / 1023.0;
        binding.NormalizedToValues(positions.data(), static_cast<int32_t>(positions.size()));
        benchmark::DoNotOptimize(positions.data());
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_FrequencyPositionsToValues);
} // namespace
