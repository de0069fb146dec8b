// Benchmarks of the help text to HTML conversion over a 10 KB help text: ours (the conversion alone,
// and escaped first as the help page does it) and, in the same run, the same help tags replaced with
// std::regex_replace, what a user of the standard library would write instead.
#include "drawing/ZeHelpTextToHTML.h"

#include <benchmark/benchmark.h>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Tags that become a span whose class is the tag's own name. Each one gives two regex passes, one
// for the opening and one for the closing form.
const char* const kTags[] = {"name",   "shortcut", "shortcutnop", "control", "value",  "range", "reference",
                             "symbol", "example",  "cred",        "cblue",   "cgreen", "module"};

std::string HelpText()
{
    // The upper-case CONTROL pair makes case-insensitive matching necessary, and the bare & gives
    // the escaping something to do besides the tags.
    const std::string sentence =
        "<p>The <name>Gain</name> knob sets the level in <range>-24 dB to +24 dB</range>; press <shortcut>Ctrl+R"
        "</shortcut> or <CONTROL>double-click</CONTROL> to reset it to <value>0 dB</value>. See <reference>Levels"
        "</reference> & the <module>Mixer</module>, e.g. <example>-6 dB</example>.</p>\n<l1>Section</l1>\n";
    std::string text;
    // Whole sentences are added until the text reaches 10,240 bytes, so it may run over by less
    // than one sentence and never ends inside a tag.
    while (text.size() < 10 * 1024)
        text += sentence;
    return text;
}

// Builds 38 passes: 13 tags in two forms, and 12 fixed pairs. Their order does not matter, since
// no replacement contains a tag that another pass looks for, and the closing '>' in each pattern
// keeps <shortcut> from matching <shortcutnop>.
std::vector<std::pair<std::regex, std::string>> RegexPasses()
{
    std::vector<std::pair<std::regex, std::string>> passes;
    for (const char* tag : kTags)
    {
        passes.emplace_back(std::regex(std::string("<") + tag + ">", std::regex::icase),
                            std::string("<span class=\"") + tag + "\">");
        passes.emplace_back(std::regex(std::string("</") + tag + ">", std::regex::icase), "</span>");
    }
    // Here opening and closing tags need their own replacements: <p> becomes a line break and </p>
    // disappears, while both <l2> and <l3> become h2.
    const std::pair<const char*, const char*> others[] = {
        {"<p>", "<br />"},       {"</p>", ""},          {"<l1>", "<h3>"},
        {"</l1>", "</h3>"},      {"<l2>", "<h2>"},      {"</l2>", "</h2>"},
        {"<l3>", "<h2>"},        {"</l3>", "</h2>"},    {"<header1>", "<h3>"},
        {"</header1>", "</h3>"}, {"<header2>", "<h2>"}, {"</header2>", "</h2>"}};
    for (const auto& [search, replacement] : others)
        passes.emplace_back(std::regex(search, std::regex::icase), replacement);
    return passes;
}

void BM_HelpTextToHTML(benchmark::State& state)
{
    const ZeString text = ZeString::FromUTF8(HelpText());
    for (auto _ : state)
        benchmark::DoNotOptimize(HelpTextToHTML(text));
    // The sample text is plain ASCII, so its length in characters is also its size in bytes and
    // the rate compares with the std::regex one.
    state.SetBytesProcessed(int64_t(state.iterations()) * text.Length());
}
BENCHMARK(BM_HelpTextToHTML);

void BM_HelpTextToHTML_Escaped(benchmark::State& state)
{
    const ZeString text = ZeString::FromUTF8(HelpText());
    for (auto _ : state)
        benchmark::DoNotOptimize(HelpTextToHTML(EscapeHelpTextForHTML(text)));
    // Counts the text before escaping, so the rate is per byte of help text, as in the unescaped
    // run.
    state.SetBytesProcessed(int64_t(state.iterations()) * text.Length());
}
BENCHMARK(BM_HelpTextToHTML_Escaped);

void BM_StdRegex_HelpTags(benchmark::State& state)
{
    const std::string text = HelpText();
    // The patterns are compiled once, outside the loop, so only the matching and replacing is
    // timed.
    const auto passes = RegexPasses();
    for (auto _ : state)
    {
        std::string out = text;
        // Each pass scans the whole result of the one before and builds a new string, so the text
        // is gone through 38 times per iteration.
        for (const auto& [pattern, replacement] : passes)
            out = std::regex_replace(out, pattern, replacement);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_StdRegex_HelpTags);
} // namespace
