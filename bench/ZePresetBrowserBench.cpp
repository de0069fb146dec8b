// Benchmark of the preset browser: one keystroke in its search field over 10,000 named presets in 500
// folders, which refills the list with every matching preset of the whole tree, measures the rows
// for the column width and recounts the captions of all folders. The goal is to stay inside one
// 25 ms frame; no library outside the framework offers this, so there is no peer in the run.
#include "bench/ZeStyledBenchSupport.h"
#include "controls/edit/ZeEdit.h"
#include "dialogs/presets/ZePresetBrowser.h"
#include "dialogs/presets/ZePresetListControl.h"
#include "io/xml/ZeXMLElement.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{
constexpr int32_t kFolders = 500;
constexpr int32_t kPresetsPerFolder = 20;
const char* const kWords[] = {"Lead", "Pad", "Bass", "Keys", "Pluck", "Soft", "Bright", "Dark"};

// A preset file of 500 folders of 20 named presets each, written once into a temporary folder.
struct BrowserWorld : zebench::StyledWorld
{
    std::string folder;
    ZePresetObject owner;
    ZePresetManager manager;
    std::unique_ptr<ZePresetBrowser> browser;

    BrowserWorld()
    {
        char pattern[] = "/tmp/ze_preset_bench_XXXXXX";
        folder = mkdtemp(pattern);
        const std::string path = folder + "/bench.presets";
        manager.Setup(&owner, ZeString("Bench"), window.get(), ZeString::FromUTF8(path));
        ZeXMLElement& tree = manager.GetTree();
        int32_t number = 0;
        for (int32_t f = 0; f < kFolders; ++f)
        {
            ZeXMLElement* dir = tree.AddSubItem(ZeString("Directory"));
            dir->SetAttribute("Name", ZeVariant(ZeString::FromUTF8("Folder " + std::to_string(f))));
            for (int32_t p = 0; p < kPresetsPerFolder; ++p, ++number)
            {
                ZeXMLElement* preset = dir->AddSubItem(ZeString("preset"));
                const std::string name =
                    std::string(kWords[number % 8]) + " " + kWords[(number / 8) % 8] + " " + std::to_string(number);
                preset->SetAttribute("name", ZeVariant(ZeString::FromUTF8(name)));
                preset->SetAttribute("info", ZeVariant(ZeString("Author: Bench")));
            }
        }
        manager.Save();
        browser = std::make_unique<ZePresetBrowser>(&manager, window.get());
        browser->GetList()->size = ZeSize{300, 400};
    }
    ~BrowserWorld()
    {
        browser.reset();
        std::filesystem::remove_all(folder);
    }
};

// Typing a word letter by letter ("p", "pl", "plu", "pluc", then again): each keystroke refreshes the
// whole browser, and the folder counts change with it.
void ZePresetBrowserSearchKeystroke(benchmark::State& state)
{
    BrowserWorld world;
    ZeEdit* search = world.browser->GetSearchField();
    const char* const typed[] = {"p", "pl", "plu", "pluc"};
    int32_t step = 0;
    int64_t rows = 0;
    for (auto _ : state)
    {
        search->SetText(ZeString::FromUTF8(typed[step]));
        world.browser->Actualise();
        step = (step + 1) % 4;
        rows += world.browser->GetList()->GetCount();
    }
    state.counters["rows"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
}
BENCHMARK(ZePresetBrowserSearchKeystroke)->Unit(benchmark::kMillisecond);
} // namespace
