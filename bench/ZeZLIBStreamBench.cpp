// Benchmarks of ZeZLIBStream compressing and decompressing 4 MB of mixed data beside zlib's compress2/uncompress.
#include "io/ZeZLIBStream.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>

namespace
{
/// A vector-backed stream: writes append, reads consume from the start. Capacity is reserved up
/// front so that growth does not weigh on the timings.
class VectorStream final : public ZeStream
{
public:
    // Appends count bytes at the end and leaves position alone, so a read offset set earlier still
    // holds after a write.
    void Write(const void* data, int64_t count) override
    {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + count);
    }
    int64_t Read(void* buffer, int64_t count) override
    {
        // The request is cut to what is left after position. At the end of the bytes n is 0, and
        // past the end it is negative, so the test below must come before the cast to size_t in
        // the copy.
        const int64_t n = std::min(count, static_cast<int64_t>(bytes.size()) - position);
        if (n <= 0)
            return 0;
        std::memcpy(buffer, bytes.data() + position, static_cast<size_t>(n));
        position += n;
        return n;
    }
    void Seek(int64_t offset, ZeSeekOrigin) override { position = offset; }
    void Flush() override {}

    std::vector<uint8_t> bytes;
    int64_t position = 0;
};

// About 4 MB mixing markup text, pseudo-random bytes (incompressible) and runs, in blocks.
const std::vector<uint8_t>& Input()
{
    // Built on the first call and shared afterwards. The benchmarks call Input() before their
    // timing loops, so generating the data is never measured.
    static const std::vector<uint8_t> data = []
    {
        std::vector<uint8_t> d;
        const size_t size = 4u << 20;
        d.reserve(size);
        uint32_t x = 12345;
        // A linear congruential generator with a fixed seed, so successive runs compress the same
        // sort of data. The multiplication wraps modulo 2^32 by design. The low bits of such a
        // generator repeat with short periods, hence the shift that drops eight of them.
        auto next = [&x]
        {
            x = x * 1664525u + 1013904223u;
            return x >> 8;
        };
        static const char* const kWords[] = {"<element name=\"", "knob",   "\" value=\"", "0.75",
                                             "\"/>\n",           "style ", "preset ",     "meter "};
        while (d.size() < size)
        {
            // Two of the four cases write text, so about half of the blocks are markup, a quarter
            // random bytes and a quarter runs of one byte.
            switch (next() % 4)
            {
            case 0:
            case 1:
                for (int i = 0; i < 300; ++i)
                {
                    const char* w = kWords[next() % 8];
                    d.insert(d.end(), w, w + std::strlen(w));
                }
                break;
            case 2:
                for (int i = 0; i < 1024; ++i)
                    d.push_back(static_cast<uint8_t>(next()));
                break;
            default: d.insert(d.end(), 200 + next() % 2000, static_cast<uint8_t>(next())); break;
            }
        }
        // The last block normally overshoots, since blocks are appended whole. Cutting back gives
        // exactly 4194304 bytes, the figure the throughput and ratio counters divide by.
        d.resize(size);
        return d;
    }();
    return data;
}

// Maps a quality to a zlib level by integer division: 11 gives 1, 61 gives 6 and 100 gives 9,
// which are the three arguments the benchmarks run with. The clamp keeps other qualities within 0
// to 9.
int LevelOf(int quality)
{
    return std::clamp((quality - 1) / 10, 0, 9);
}

void BM_ZLIBCompress_ZeStream(benchmark::State& state)
{
    const std::vector<uint8_t>& input = Input();
    const int quality = static_cast<int>(state.range(0));
    VectorStream sink;
    sink.bytes.reserve(input.size() + input.size() / 100 + 64);
    for (auto _ : state)
    {
        // Clearing keeps the capacity reserved above, so later iterations write into the same
        // memory. The stream object is made anew each time, which puts its setup and teardown
        // inside the measured time.
        sink.bytes.clear();
        ZeZLIBStream z;
        z.Open(&sink, true, quality);
        // Written in 64 KB pieces, as the stream copy helpers do.
        for (size_t at = 0; at < input.size(); at += 65536)
            z.Write(input.data() + at, static_cast<int64_t>(std::min<size_t>(65536, input.size() - at)));
        // The size of the output counts only after this call. The ratio below is read from the
        // sink as the last iteration left it.
        z.Finish();
        benchmark::DoNotOptimize(sink.bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
    state.counters["ratio"] = static_cast<double>(sink.bytes.size()) / static_cast<double>(input.size());
}
BENCHMARK(BM_ZLIBCompress_ZeStream)->Arg(11)->Arg(61)->Arg(100)->Unit(benchmark::kMillisecond);

// What a user without the framework would write: one compress2 call at the same level.
void BM_ZLIBCompress_Compress2(benchmark::State& state)
{
    const std::vector<uint8_t>& input = Input();
    const int level = LevelOf(static_cast<int>(state.range(0)));
    std::vector<uint8_t> out(compressBound(static_cast<uLong>(input.size())));
    uLongf size = 0;
    for (auto _ : state)
    {
        // The size is both input and output for compress2: the room available going in, the packed
        // length coming out. Without this reset the second iteration would offer only the first
        // one's packed length as room.
        size = static_cast<uLongf>(out.size());
        compress2(out.data(), &size, input.data(), static_cast<uLong>(input.size()), level);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
    state.counters["ratio"] = static_cast<double>(size) / static_cast<double>(input.size());
}
BENCHMARK(BM_ZLIBCompress_Compress2)->Arg(11)->Arg(61)->Arg(100)->Unit(benchmark::kMillisecond);

// Packs the input with zlib itself, outside the timed loops, so that both decompression benchmarks
// read the same kind of zlib data at the same level.
std::vector<uint8_t> Packed(int quality)
{
    const std::vector<uint8_t>& input = Input();
    std::vector<uint8_t> out(compressBound(static_cast<uLong>(input.size())));
    uLongf size = static_cast<uLongf>(out.size());
    compress2(out.data(), &size, input.data(), static_cast<uLong>(input.size()), LevelOf(quality));
    out.resize(size);
    return out;
}

void BM_ZLIBDecompress_ZeStream(benchmark::State& state)
{
    const std::vector<uint8_t>& input = Input();
    VectorStream source;
    source.bytes = Packed(static_cast<int>(state.range(0)));
    std::vector<uint8_t> out(input.size());
    for (auto _ : state)
    {
        // Rewinding the source is enough to read it again; the packed bytes are not copied per
        // iteration.
        source.position = 0;
        ZeZLIBStream z;
        z.Open(&source, false, 100);
        // Read in 64 KB pieces, as the stream copy helpers do.
        int64_t total = 0;
        // Each request is limited to the room left in out, so a read cannot run past the buffer.
        // Once 4 MB have arrived the request is for 0 bytes.
        for (int64_t n;
             (n = z.Read(out.data() + total, std::min<int64_t>(65536, static_cast<int64_t>(out.size()) - total))) > 0;)
            total += n;
        benchmark::DoNotOptimize(out.data());
        if (total != static_cast<int64_t>(input.size()))
            state.SkipWithError("short read");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
}
BENCHMARK(BM_ZLIBDecompress_ZeStream)->Arg(11)->Arg(61)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_ZLIBDecompress_Uncompress(benchmark::State& state)
{
    const std::vector<uint8_t>& input = Input();
    const std::vector<uint8_t> packed = Packed(static_cast<int>(state.range(0)));
    std::vector<uint8_t> out(input.size());
    for (auto _ : state)
    {
        uLongf size = static_cast<uLongf>(out.size());
        uncompress(out.data(), &size, packed.data(), static_cast<uLong>(packed.size()));
        benchmark::DoNotOptimize(out.data());
    }
    // Counts unpacked bytes, as the other three benchmarks do, so the throughput figures can be
    // compared directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
}
BENCHMARK(BM_ZLIBDecompress_Uncompress)->Arg(11)->Arg(61)->Arg(100)->Unit(benchmark::kMillisecond);
} // namespace
