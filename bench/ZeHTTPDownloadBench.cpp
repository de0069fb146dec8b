// Download throughput from a loopback server: ZeHTTPClient (into memory, and into a file verified
// chunk by chunk) against the curl command-line tool, in the same run and from the same server.
#include "io/ZeHTTPClient.h"
#include "io/ZeHashStream.h"
#include "platform/ZeChildProcess.h"
#include "tests/io/ZeHTTPTestServer.h"

#include <benchmark/benchmark.h>
#include <filesystem>

namespace
{
// 64 MiB, 67,108,864 bytes. The 64-bit type keeps the product with the iteration count in 64 bits.
constexpr int64_t kSize = int64_t(64) << 20;

// The server is made on the first call and then shared by the three benchmarks until the program
// ends, so its start-up is not timed.
ZeHTTPTestServer& Server()
{
    static ZeHTTPTestServer server(ZeHTTPTestServer::Scheme::Plain);
    return server;
}

std::string DataURL()
{
    return Server().URL("/data?size=" + std::to_string(kSize));
}

// Both benchmarks that write a file use this one path, which works because they run one after the
// other.
std::string TargetPath()
{
    return (std::filesystem::temp_directory_path() / "ze-http-bench.bin").string();
}

void BM_Download_ZeHTTPClientMemory(benchmark::State& state)
{
    if (!Server().IsRunning())
        return state.SkipWithError("the loopback server did not start");
    for (auto _ : state)
    {
        ZeHTTPClient client;
        // The limit equals the size of the body asked for, so it must grow with kSize.
        client.SetMaxResponseSize(kSize);
        client.SetRequest(ZeString::FromUTF8(DataURL()));
        benchmark::DoNotOptimize(client.Execute(0));
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_Download_ZeHTTPClientMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Download_ZeHTTPClientVerifiedFile(benchmark::State& state)
{
    if (!Server().IsRunning())
        return state.SkipWithError("the loopback server did not start");
    // The digests of the pattern's chunks, as a checksum file would list them.
    ZeArray<ZeString> digests;
    // The pattern and its digests are made once, before the loop, so only the client's own
    // checking is timed. digests holds one entry per chunk, in file order.
    const std::string bytes = ZeHTTPTestPattern(0, kSize);
    // kSize has to be a whole multiple of kDownloadChunkSize: each Write reads a full chunk, and a
    // shorter last one would run past the end of bytes.
    for (int64_t at = 0; at < kSize; at += ZeHTTPClient::kDownloadChunkSize)
    {
        ZeMD5Stream md5;
        md5.Write(bytes.data() + at, ZeHTTPClient::kDownloadChunkSize);
        md5.Finish();
        digests.Add(GetDigestText(md5));
    }
    for (auto _ : state)
    {
        ZeHTTPClient client;
        client.SetDownload(ZeString::FromUTF8(DataURL()), ZeString::FromUTF8(TargetPath()), 0, digests, nullptr);
        benchmark::DoNotOptimize(client.Execute(0));
    }
    state.SetBytesProcessed(state.iterations() * kSize);
    std::filesystem::remove(TargetPath());
}
BENCHMARK(BM_Download_ZeHTTPClientVerifiedFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Download_CurlTool(benchmark::State& state)
{
    if (!Server().IsRunning())
        return state.SkipWithError("the loopback server did not start");
    for (auto _ : state)
    {
        // A new curl process is started for each download, so its start-up counts in the result.
        // With -f an HTTP error status gives a non-zero exit, which ends the benchmark below
        // instead of timing an error page.
        const ZeChildProcessResult result =
            ZeChildProcess::Run({"/usr/bin/curl", "-s", "-f", "-o", TargetPath(), DataURL()}, {}, "", "");
        if (result.exitStatus != 0)
            return state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(state.iterations() * kSize);
    std::filesystem::remove(TargetPath());
}
// Wall-clock time is needed because the transfer happens in a child process, whose work does not
// show in this process's CPU time.
BENCHMARK(BM_Download_CurlTool)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
