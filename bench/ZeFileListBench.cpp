// Benchmark of the file list: SetDirectory over a folder of 10,000 files (listing, the one-extension
// filter, natural sorting and the list's layout pass) beside GLib listing the same folder and
// sorting its names by g_utf8_collate_key_for_filename, what a GTK file chooser sorts with, in the
// same run.
#include "bench/ZeStyledBenchSupport.h"
#include "controls/ZeStandardControls.h"
#include "core/files/ZeFileTypeFilterList.h"
#include "dialogs/files/ZeFileListBox.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/windowing/ZeHeadlessWindowSystem.h"
#include "io/resources/ZeResourceLibrary.h"
#include "style/ZeVellumar.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <glib.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr int32_t kFiles = 10000;

// A folder of 10,000 sample names with numbers of every length, made once per benchmark.
struct SampleFolder
{
    std::filesystem::path path;

    SampleFolder()
    {
        char pattern[] = "/tmp/ze_filelist_bench_XXXXXX";
        path = mkdtemp(pattern);
        const char* kinds[] = {"Kick", "Snare", "Hat", "Tom", "Clap"};
        for (int32_t i = 0; i < kFiles; ++i)
            std::ofstream(path / (std::string(kinds[i % 5]) + " " + std::to_string((i * 7919) % kFiles) + ".wav"));
    }
    ~SampleFolder() { std::filesystem::remove_all(path); }
};

using ListWorld = zebench::StyledWorld;

// The file selector's list over a one-extension filter (no icons, extensions hidden).
void ZeFileListSetDirectory10000(benchmark::State& state)
{
    SampleFolder folder;
    ListWorld world;
    ZeFileTypeFilterList wav;
    wav.Add(ZeString("Wave files"), ZeString("wav"));
    auto* list = new ZeFileListBox(world.window.get(), ZeString("FileList"), false, false);
    list->size = ZeSize{300, 400};
    list->clientRect = ZeRect{0, 0, 299, 399};
    list->clipRect = list->clientRect;
    const ZeString path = ZeString::FromUTF8(folder.path.c_str());
    for (auto _ : state)
    {
        list->SetDirectory(path, &wav);
        benchmark::DoNotOptimize(list->GetCount());
    }
}
BENCHMARK(ZeFileListSetDirectory10000)->Unit(benchmark::kMillisecond);

// GLib: the folder listed, the ".wav" names kept, a collate key made for each, sorted by key.
void GlibCollateKeySort10000(benchmark::State& state)
{
    SampleFolder folder;
    for (auto _ : state)
    {
        std::vector<std::pair<std::string, std::string>> entries;
        GDir* dir = g_dir_open(folder.path.c_str(), 0, nullptr);
        while (const gchar* name = g_dir_read_name(dir))
        {
            if (!g_str_has_suffix(name, ".wav"))
                continue;
            gchar* key = g_utf8_collate_key_for_filename(name, -1);
            entries.emplace_back(key, name);
            g_free(key);
        }
        g_dir_close(dir);
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        benchmark::DoNotOptimize(entries.data());
    }
}
BENCHMARK(GlibCollateKeySort10000)->Unit(benchmark::kMillisecond);
} // namespace
