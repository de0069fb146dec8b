// Benchmarks of ZeString copies, case-insensitive comparison and number reading beside std::u16string,
// std::from_chars and strtod doing the same work.
#include "core/text/ZeString.h"

#include <benchmark/benchmark.h>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Pairs of benchmarks run the same job through ZeString and through the standard library on
// identical input, made before the timed loop. Copies and comparisons use the repeating alphabet
// built here, with the benchmark argument as its length; the comparisons set it against its
// upper-case form. Number reading goes through one shared loop that takes the reader as a
// callable, and there the argument picks the form of the texts.
std::u16string MakeText(int length)
{
    std::u16string text;
    for (int i = 0; i < length; ++i)
        text.push_back(static_cast<char16_t>(u'a' + i % 26));
    return text;
}

std::u16string Upper(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - 32);
    return text;
}

// What a user of std::u16string would write: an ASCII lower-casing loop.
int CompareNoCaseU16(const std::u16string& a, const std::u16string& b) noexcept
{
    // Only the common length is compared unit by unit; if that part is equal, the shorter text
    // sorts first, so "ab" against "ABC" gives -1.
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i)
    {
        char16_t x = a[i];
        char16_t y = b[i];
        if (x >= u'A' && x <= u'Z')
            x = static_cast<char16_t>(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = static_cast<char16_t>(y + 32);
        if (x != y)
            return static_cast<int>(x) - static_cast<int>(y);
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

void BM_StringCopy_ZeString(benchmark::State& state)
{
    const ZeString source = ZeString::FromUTF16(MakeText(static_cast<int>(state.range(0))));
    for (auto _ : state)
    {
        ZeString copy = source;
        benchmark::DoNotOptimize(copy);
    }
}

void BM_StringCopy_U16String(benchmark::State& state)
{
    const std::u16string source = MakeText(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        std::u16string copy = source;
        benchmark::DoNotOptimize(copy);
    }
}

void BM_StringCompareNoCase_ZeString(benchmark::State& state)
{
    // The two texts differ in case alone, so no early mismatch ends the comparison and its cost
    // grows with the length.
    const std::u16string text = MakeText(static_cast<int>(state.range(0)));
    const ZeString a = ZeString::FromUTF16(text);
    const ZeString b = ZeString::FromUTF16(Upper(text));
    for (auto _ : state)
        benchmark::DoNotOptimize(a.CompareNoCase(0, b, 0, 2147483647));
}

void BM_StringCompareNoCase_U16String(benchmark::State& state)
{
    const std::u16string a = MakeText(static_cast<int>(state.range(0)));
    const std::u16string b = Upper(a);
    for (auto _ : state)
        benchmark::DoNotOptimize(CompareNoCaseU16(a, b));
}
/// 500 number texts as a settings file holds them: 12 significant digits (range 0) or 17 digits
/// (range 1) between 0.001 and 1; or 17 digits at powers of ten from 10^-150 to 10^150 (range 2).
std::vector<std::string> NumberTexts(int64_t form)
{
    std::vector<std::string> texts;
    for (int i = 0; i < 500; ++i)
    {
        // 37 and 1000 share no factor, so the 500 values all differ: i = 0 gives 0.001, i = 1
        // about 0.038.
        double value = (i * 37 % 1000) / 999.0 + 1e-3;
        // The exponent moves by 7 a text: -150 for i = 0, -143 for i = 1, and back to -150 at i =
        // 43.
        if (form == 2)
            value *= std::pow(10.0, i * 7 % 301 - 150);
        texts.push_back(ZeString::FromDouble(value, form == 0 ? 12 : 17).ToUTF8());
    }
    return texts;
}

/// Reads every number text with read(text) and sums the values.
template <class Read> void ReadNumberTexts(benchmark::State& state, Read read)
{
    // The texts are made before the timing starts, and the sum uses each result, so no read can be
    // dropped as dead code.
    const std::vector<std::string> texts = NumberTexts(state.range(0));
    for (auto _ : state)
    {
        double sum = 0.0;
        for (const std::string& text : texts)
            sum += read(text);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_StringToDouble_ZeString(benchmark::State& state)
{
    ReadNumberTexts(state, [](const std::string& text) { return ZeString::Borrow(text.c_str()).ToDouble(); });
}

void BM_StringToDouble_FromChars(benchmark::State& state)
{
    ReadNumberTexts(state,
                    [](const std::string& text)
                    {
                        // std::from_chars leaves the value untouched when it fails, so such a text
                        // would add 0 to the sum.
                        double value = 0.0;
                        std::from_chars(text.data(), text.data() + text.size(), value);
                        return value;
                    });
}

void BM_StringToDouble_Strtod(benchmark::State& state)
{
    ReadNumberTexts(state, [](const std::string& text) { return std::strtod(text.c_str(), nullptr); });
}
} // namespace

// The argument is the form handed to NumberTexts, not a size.
BENCHMARK(BM_StringToDouble_ZeString)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_StringToDouble_FromChars)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_StringToDouble_Strtod)->Arg(0)->Arg(1)->Arg(2);
// Here the argument is a length in UTF-16 units. Even 20 units exceed the inline buffer of the
// common std::u16string implementations, so that copy allocates at both lengths.
BENCHMARK(BM_StringCopy_ZeString)->Arg(20)->Arg(200);
BENCHMARK(BM_StringCopy_U16String)->Arg(20)->Arg(200);
BENCHMARK(BM_StringCompareNoCase_ZeString)->Arg(20)->Arg(200);
BENCHMARK(BM_StringCompareNoCase_U16String)->Arg(20)->Arg(200);
