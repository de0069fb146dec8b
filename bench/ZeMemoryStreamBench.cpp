// The memory stream's write path against std::vector<uint8_t> insert and std::ostringstream write.
#include "io/ZeMemoryStream.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <sstream>
#include <vector>

namespace
{
// 4 MB per iteration: many small writes (a byte to a few words, as tree and image writers do) or
// a few large ones (copies in 64 KB pieces).
constexpr int64_t kTotal = 4 << 20;

const std::vector<uint8_t>& Source()
{
    static const std::vector<uint8_t> bytes = []
    {
        std::vector<uint8_t> b(kTotal);
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<uint8_t>(i * 131 + 7);
        return b;
    }();
    return bytes;
}

template <class Sink> void RunWrites(benchmark::State& state, Sink&& write)
{
    const auto& source = Source();
    const int64_t piece = state.range(0);
    for (auto _ : state)
    {
        write(source.data(), piece);
    }
    state.SetBytesProcessed(state.iterations() * kTotal);
}

void BM_MemoryStreamWrite(benchmark::State& state)
{
    RunWrites(state,
              [](const uint8_t* data, int64_t piece)
              {
                  ZeMemoryStream stream;
                  // A ZeStream& as the writers hold it: the call goes through the virtual table.
                  ZeStream& out = stream;
                  for (int64_t at = 0; at < kTotal; at += piece)
                      out.Write(data + at, piece);
                  benchmark::DoNotOptimize(stream.GetData());
              });
}

void BM_VectorInsert(benchmark::State& state)
{
    RunWrites(state,
              [](const uint8_t* data, int64_t piece)
              {
                  std::vector<uint8_t> bytes;
                  for (int64_t at = 0; at < kTotal; at += piece)
                      bytes.insert(bytes.end(), data + at, data + at + piece);
                  benchmark::DoNotOptimize(bytes.data());
              });
}

void BM_OstringstreamWrite(benchmark::State& state)
{
    RunWrites(state,
              [](const uint8_t* data, int64_t piece)
              {
                  std::ostringstream out;
                  for (int64_t at = 0; at < kTotal; at += piece)
                      out.write(reinterpret_cast<const char*>(data + at), static_cast<std::streamsize>(piece));
                  benchmark::DoNotOptimize(out.tellp());
              });
}
} // namespace

BENCHMARK(BM_MemoryStreamWrite)->Name("MemoryStream/ZeMemoryStream")->Arg(4)->Arg(16)->Arg(65536);
BENCHMARK(BM_VectorInsert)->Name("MemoryStream/vector_insert")->Arg(4)->Arg(16)->Arg(65536);
BENCHMARK(BM_OstringstreamWrite)->Name("MemoryStream/ostringstream")->Arg(4)->Arg(16)->Arg(65536);
