// Benchmarks of the device categorizer's rebuild over 5,000 item files: cold (every file
// deciphered, inflated and parsed) and warm (listing and "cache.dat" only), with the deciphering
// and inflating alone for their share. No outside library reads these files, so there is no peer.
#include "core/files/ZeFile.h"
#include "io/ZeCryptoStream.h"
#include "io/ZeFileStream.h"
#include "io/ZeZLIBStream.h"
#include "io/xml/ZeXMLElement.h"
#include "presets/ZeCategorizer.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
// Measures how long a categorizer takes to load a folder of device files, with and without its
// cache file. One temporary folder, built on first use and shared by the benchmarks, holds the
// enciphered files. Writers and readers are set up through the same Configure call or the same
// key, which must agree or the files cannot be read back. The cold and warm runs check the report
// of files read, so a run that took the wrong path ends as an error. Two further runs read the
// files without a categorizer to show the share of deciphering and inflating.
constexpr int32_t kCategorizerItems = 5000;
constexpr char kCategorizerKey[] = "benchmark device key";

/// A folder of kCategorizerItems enciphered device files in 50 sub-folders, made once per process.
class CategorizerDeviceFolder
{
public:
    // Writes the files through the same classes that later read them. The process id in the folder
    // name keeps benchmark processes running at the same time apart.
    CategorizerDeviceFolder()
    {
        m_path = std::filesystem::temp_directory_path() / ("ze_categorizer_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_path);
        ZeCategorizer categorizer;
        Configure(categorizer);
        for (int32_t i = 0; i < kCategorizerItems; ++i)
        {
            // Spreads the items evenly, 100 to a folder: item 123 becomes "Folder 23/Device
            // 123.dev". The running number keeps each name unique.
            const std::string name = "Folder " + std::to_string(i % 50) + "/Device " + std::to_string(i) + ".dev";
            m_names.push_back(name);
            ZeXMLElement content(ZeString("Device"));
            for (int32_t p = 0; p < 24; ++p)
            {
                ZeXMLElement* parameter = content.AddSubItem(ZeString("Parameter"));
                parameter->SetAttribute("Name", ZeVariant(ZeString::FromInteger(p)));
                // The value depends on both the item and the parameter, so the files do not all
                // hold the same content.
                parameter->SetAttribute("Value", ZeVariant(double(i * 0.37 + p)));
            }
            ZeCategoryState state;
            // Sets one of the four lowest bits, in step with the four entries of the "Type"
            // category: item 6 gets 1 << 2 = 4.
            state.include[0] = uint64_t(1) << (i % 4);
            categorizer.SaveCategoryState(state, content);
            ZeDeviceInfo info;
            info.Author = "Benchmark";
            SaveCategoryItemInfo(info, content);
            const std::string path = m_path.string() + "/" + name;
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            ZeFileStream file(ZeString::FromUTF8(path), ZeFileStream::kWrite | ZeFileStream::kCreate);
            ZeBlowfishStream cipher(&file, 1);
            cipher.SetKeyText(ZeString(kCategorizerKey));
            content.SaveToStream(cipher, true);
            // The cipher writes through the file stream, so it has to be finished while the file
            // is still open; what it still holds could not be written after Close.
            cipher.Finish();
            file.Close();
        }
    }
    // Also takes away the "cache.dat" left in the folder by the runs.
    ~CategorizerDeviceFolder() { std::filesystem::remove_all(m_path); }

    void Configure(ZeCategorizer& categorizer) const
    {
        categorizer.SetFolder(ZeString::FromUTF8(m_path.string()));
        categorizer.SetDefaultExtensions("dev");
        categorizer.SetKeyText(ZeString(kCategorizerKey));
        categorizer.SetVersion("1");
        // The null entry marks the end of the list, so new names go before it.
        static const char* const kType[] = {"Bass", "Lead", "Pad", "Keys", nullptr};
        categorizer.AddCategory("Type", kType);
    }
    std::string Path(const std::string& name) const { return m_path.string() + "/" + name; }
    const std::vector<std::string>& Names() const { return m_names; }

private:
    std::filesystem::path m_path;
    std::vector<std::string> m_names;
};

CategorizerDeviceFolder& CategorizerFolder()
{
    // Created by the first benchmark that asks for it, before its timed loop, and destroyed at
    // normal process exit, which deletes the files. Later benchmarks reuse it.
    static CategorizerDeviceFolder folder;
    return folder;
}

void BM_ZeCategorizer_RebuildCold(benchmark::State& state)
{
    CategorizerDeviceFolder& folder = CategorizerFolder();
    for (auto _ : state)
    {
        // Deleting the cache and configuring a new categorizer are kept out of the measured time.
        // Cold refers to "cache.dat" alone: the operating system may still hold the item files in
        // memory.
        state.PauseTiming();
        std::filesystem::remove(folder.Path("cache.dat"));
        ZeCategorizer categorizer;
        folder.Configure(categorizer);
        state.ResumeTiming();
        categorizer.LoadCache();
        // Counting the items is not enough, since a load from the cache gives the same count; the
        // number of files read shows that the slow path ran.
        if (categorizer.GetItemCount() != kCategorizerItems ||
            categorizer.GetRebuildReport().filesRead != kCategorizerItems)
            state.SkipWithError("the cold rebuild did not read every item");
    }
    state.SetItemsProcessed(state.iterations() * kCategorizerItems);
}
BENCHMARK(BM_ZeCategorizer_RebuildCold)->Unit(benchmark::kMillisecond);

void BM_ZeCategorizer_RebuildWarm(benchmark::State& state)
{
    CategorizerDeviceFolder& folder = CategorizerFolder();
    {
        // One untimed load makes sure the cache exists, whichever benchmarks ran earlier. The
        // categorizer is dropped at the end of the block, so the timed ones start from the file
        // and not from its state.
        ZeCategorizer categorizer;
        folder.Configure(categorizer);
        categorizer.LoadCache();
    }
    for (auto _ : state)
    {
        // Construction and configuration are timed here, unlike in the cold run, where they happen
        // while the timer is paused.
        ZeCategorizer categorizer;
        folder.Configure(categorizer);
        categorizer.LoadCache();
        if (categorizer.GetItemCount() != kCategorizerItems || categorizer.GetRebuildReport().filesRead != 0)
            state.SkipWithError("the warm rebuild read item files");
    }
    state.SetItemsProcessed(state.iterations() * kCategorizerItems);
}
BENCHMARK(BM_ZeCategorizer_RebuildWarm)->Unit(benchmark::kMillisecond);

/// Reads every item file through the cipher (and with inflate, through zlib too) into nothing.
void ReadAllItemFiles(benchmark::State& state, bool inflate)
{
    CategorizerDeviceFolder& folder = CategorizerFolder();
    uint8_t buffer[16384];
    for (auto _ : state)
    {
        int64_t total = 0;
        for (const std::string& name : folder.Names())
        {
            ZeFileStream file(ZeString::FromUTF8(folder.Path(name)), ZeFileStream::kRead);
            ZeBlowfishStream cipher(&file, 0);
            cipher.SetKeyText(ZeString(kCategorizerKey));
            // Declared outside the condition because source may point to it until the end of the
            // iteration. It is destroyed before the cipher and the file, so each layer goes before
            // the one it reads from.
            ZeZLIBStream zlib;
            ZeStream* source = &cipher;
            if (inflate)
            {
                zlib.Open(&cipher, false, 100);
                source = &zlib;
            }
            // Reads until a call returns zero or less. Without inflate the total counts deciphered
            // bytes, with it the inflated ones.
            for (int64_t n; (n = source->Read(buffer, sizeof(buffer))) > 0;)
                total += n;
            if (inflate)
                zlib.Close();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kCategorizerItems);
}

void BM_ZeCategorizer_DecipherOnly(benchmark::State& state)
{
    ReadAllItemFiles(state, false);
}
BENCHMARK(BM_ZeCategorizer_DecipherOnly)->Unit(benchmark::kMillisecond);

void BM_ZeCategorizer_DecipherAndInflate(benchmark::State& state)
{
    // The time beyond BM_ZeCategorizer_DecipherOnly is the cost of inflating, as opening, reading
    // and deciphering are the same in both.
    ReadAllItemFiles(state, true);
}
BENCHMARK(BM_ZeCategorizer_DecipherAndInflate)->Unit(benchmark::kMillisecond);
} // namespace
