// ZeFormatter against std::snprintf and std::ostringstream on one message with a text, an integer and a double.
#include "core/text/format/ZeFormatter.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <iomanip>
#include <sstream>

namespace
{
// The same message in each form: "Loaded preset.xml: 1234 items in 0.57 s".
constexpr double kSeconds[4] = {0.5678, 12.25, 3.14159, 100.0};

// The index count & 3 walks through the four values of kSeconds as count rises, so the number text
// changes from pass to pass. 1234 & 3 is 2, so the first message ends in 3.14 s, the next (1235)
// in 100.00 s, then 0.57 s.
void Formatter_ZeFormatter(benchmark::State& state)
{
    const ZeString name = ZeString::FromLatin1("preset.xml");
    int64_t count = 1234;
    for (auto _ : state)
    {
        // The format text is built anew in each pass and so is timed, while name is made once
        // before the loop.
        ZeString text = ZeFormatter(ZeString("Loaded {0}: {1} items in {2.2} s"))
                            .AddString(name)
                            .AddInteger(count)
                            .AddDouble(kSeconds[count & 3]);
        benchmark::DoNotOptimize(text);
        ++count;
    }
}
BENCHMARK(Formatter_ZeFormatter);

void Formatter_Snprintf(benchmark::State& state)
{
    const char* name = "preset.xml";
    // Hides the pointer's value from the compiler, which could otherwise fold the known text into
    // the call.
    benchmark::DoNotOptimize(name);
    long long count = 1234;
    char buffer[128];
    for (auto _ : state)
    {
        const int length =
            std::snprintf(buffer, sizeof buffer, "Loaded %s: %lld items in %.2f s", name, count, kSeconds[count & 3]);
        benchmark::DoNotOptimize(length);
        benchmark::DoNotOptimize(buffer);
        ++count;
    }
}
BENCHMARK(Formatter_Snprintf);

void Formatter_Ostringstream(benchmark::State& state)
{
    const std::string name = "preset.xml";
    long long count = 1234;
    for (auto _ : state)
    {
        // A new stream for each message, so its construction is part of the measured cost.
        std::ostringstream out;
        out << "Loaded " << name << ": " << count << " items in " << std::fixed << std::setprecision(2)
            << kSeconds[count & 3] << " s";
        std::string text = out.str();
        benchmark::DoNotOptimize(text);
        ++count;
    }
}
BENCHMARK(Formatter_Ostringstream);
} // namespace
