// Benchmark of product files: creating a product of 500 presets and 200 MB of samples (contents list,
// compressed package, MD5 side file) and installing it again (MD5 check, extraction), beside tar
// with gzip and md5sum packing, checking and unpacking the same files, in the same run. The sample
// size can be lowered with ZE_PRODUCT_BENCH_MB for quick runs.
#include "core/files/ZeFile_Internal.h"
#include "core/settings/ZeGlobalSettings.h"
#include "io/resources/ZeLargeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeChildProcess.h"
#include "plugin/products/ZeProductFiles.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr int32_t kBenchPresets = 500;
constexpr int64_t kSampleFileBytes = int64_t(2) << 20;

int64_t BenchSampleBytes()
{
    const char* megabytes = std::getenv("ZE_PRODUCT_BENCH_MB");
    const int64_t mb = megabytes ? std::atoll(megabytes) : 200;
    return (mb > 0 ? mb : 200) << 20;
}

/// A temporary world: 16-bit sample files (a decaying tone with a little noise, as recorded
/// instruments compress), a preset tree of 500 presets and a user folder to install into.
struct ProductBenchWorld
{
    fs::path root;
    fs::path samples;
    fs::path presetsFile;
    ZeXMLElement presets{ZeString("ZeBenchpresets")};

    ProductBenchWorld()
    {
        char pattern[] = "/tmp/ze_product_bench_XXXXXX";
        root = mkdtemp(pattern);
        samples = root / "Samples";
        const int64_t total = BenchSampleBytes();
        uint32_t noise = 12345;
        std::vector<int16_t> frames(static_cast<size_t>(kSampleFileBytes / 2));
        for (int64_t file = 0; file * kSampleFileBytes < total; ++file)
        {
            const fs::path folder = samples / ("Bank " + std::to_string(file / 10));
            fs::create_directories(folder);
            for (size_t i = 0; i < frames.size(); ++i)
            {
                noise = noise * 1664525u + 1013904223u;
                const double t = double(i) / 44100.0;
                const double tone = std::sin(t * 2.0 * M_PI * (110.0 + 20.0 * double(file % 12))) * std::exp(-t * 0.7);
                frames[i] = int16_t(tone * 12000.0 + double(int32_t(noise >> 24) - 128) * 4.0);
            }
            std::ofstream(folder / ("Note " + std::to_string(file) + ".wav"), std::ios::binary)
                .write(reinterpret_cast<const char*>(frames.data()), std::streamsize(frames.size() * 2));
        }
        for (int32_t i = 0; i < kBenchPresets; ++i)
        {
            ZeXMLElement* folder = presets.FindOrAddSubItemByAttribute(
                ZeString("Directory"), ZeString("name"), ZeString::FromUTF8("Folder " + std::to_string(i / 50)));
            ZeXMLElement* preset = folder->AddSubItem(ZeString("preset"));
            preset->SetAttribute(ZeHashedString("name"), ZeString::FromUTF8("Preset " + std::to_string(i)));
            for (int32_t p = 0; p < 40; ++p)
                preset->SetAttribute(ZeHashedString(ZeString::FromUTF8("P" + std::to_string(p))),
                                     double((i * 31 + p * 7) % 1000) / 1000.0);
        }
        presetsFile = root / "ZeBenchpresets.xml";
        presets.SaveXMLToFile(ZeString::FromUTF8(presetsFile.string()), false);
    }
    ~ProductBenchWorld() { fs::remove_all(root); }

    /// An empty user folder with the plug-in's presets file, as the plug-in leaves it.
    std::string FreshUserFolder(const char* name) const
    {
        const fs::path home = root / name;
        fs::remove_all(home);
        fs::create_directories(home / "KorvantaProduction");
        std::ofstream(home / "KorvantaProduction" / "ZeBenchpresets") << "<ZeBenchpresets/>";
        return home.string();
    }
};

void ZeProductCreateAndInstall(benchmark::State& state)
{
    ProductBenchWorld world;
    const std::string product = (world.root / "Bench.zeproduct").string();
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::string home = world.FreshUserFolder("User");
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        ze::detail::ResetSpecialPathCache();
        ZeGetGlobalSettings().sampleRoot = ZeString::FromUTF8(home + "/Installed");
        state.ResumeTiming();

        ZeProductChoices choices;
        choices.presets.enabled = true;
        ZeProductContents contents;
        CollectProductContents(ZeString("ZeBench"), &world.presets, ZeString(),
                               ZeString::FromUTF8(world.samples.string()), choices, contents);
        WriteProductFile(ZeString::FromUTF8(product), contents);
        ZeInstallProgress progress;
        InstallProductFile(nullptr, nullptr, ZeString::FromUTF8(product), progress, ZeString());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * BenchSampleBytes());
    unsetenv("XDG_DATA_HOME");
    ze::detail::ResetSpecialPathCache();
}
BENCHMARK(ZeProductCreateAndInstall)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

bool BenchRun(const std::vector<std::string>& arguments, const std::string& output = std::string())
{
    const ZeChildProcessResult result = ZeChildProcess::Run(arguments, {}, output, std::string());
    return result.started && result.exitStatus == 0;
}

// The peer: the same presets (as an XML file) and samples packed by tar with gzip, the archive's
// MD5 written by md5sum, then checked by md5sum -c and unpacked by tar.
void TarGzipMd5sumCreateAndInstall(benchmark::State& state)
{
    ProductBenchWorld world;
    const std::string archive = (world.root / "Bench.tar.gz").string();
    const std::string digest = archive + ".md5";
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::string target = world.FreshUserFolder("TarUser") + "/Installed";
        fs::create_directories(target);
        state.ResumeTiming();
        const bool ok =
            BenchRun({"/usr/bin/tar", "-czf", archive, "-C", world.root.string(), "Samples", "ZeBenchpresets.xml"}) &&
            BenchRun({"/usr/bin/md5sum", archive}, digest) && BenchRun({"/usr/bin/md5sum", "--quiet", "-c", digest}) &&
            BenchRun({"/usr/bin/tar", "-xzf", archive, "-C", target});
        if (!ok)
        {
            state.SkipWithError("tar or md5sum failed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * BenchSampleBytes());
}
BENCHMARK(TarGzipMd5sumCreateAndInstall)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
} // namespace
