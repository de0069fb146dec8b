// Benchmarks of loading and saving a preset file of 10,000 presets through the preset manager, beside pugixml.
#include "io/xml/ZeXMLElement.h"
#include "presets/ZePresetManager.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <pugixml.hpp>
#include <string>

namespace
{
constexpr int kPresets = 10000;

/// The folder the benchmark files live in (removed by nobody: it is under the temporary folder).
const std::string& Folder()
{
    static const std::string folder = []
    {
        char pattern[] = "/tmp/ze_preset_bench_XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

/// 10,000 plain presets as an owner writes them: name, note and a few parameters each, spread
/// over 20 folders; this is also the XML text that pugixml reads.
void BuildPlain(ZeXMLElement& root)
{
    root.Clear();
    root.SetName(ZeString("benchpresets"));
    char text[96];
    for (int i = 0; i < kPresets; ++i)
    {
        ZeXMLElement* folder = root.FindOrAddSubItemByAttribute(ZeString("Directory"), ZeString("Name"),
                                                                ZeVariant(ZeString::FromInteger(i % 20)));
        ZeXMLElement* preset = folder->AddSubItem(ZeString("preset"));
        std::snprintf(text, sizeof text, "Preset number %d", i);
        preset->SetAttribute("name", ZeVariant(ZeString::FromLatin1(text)));
        std::snprintf(text, sizeof text, "Warm pad with a slow sweep, variant %d", i % 97);
        preset->SetAttribute("info", ZeVariant(ZeString::FromLatin1(text)));
        for (int p = 0; p < 6; ++p)
        {
            ZeXMLElement* param = preset->AddSubItem(ZeString("Parameter"));
            param->SetAttribute("Id", ZeVariant(int32_t(p)));
            param->SetAttribute("Value", ZeVariant(double((i * 31 + p) % 1000) / 999.0));
        }
    }
}

/// The path of the benchmark's preset file in one writer form, written once (presets compressed,
/// as the manager stores them).
std::string PresetFile(bool xmlText)
{
    const std::string path = Folder() + (xmlText ? "/xml.presets" : "/zbl.presets");
    static bool written[2] = {false, false};
    if (!written[xmlText])
    {
        ZeXMLElement tree;
        BuildPlain(tree);
        ZePresetManager::NormalizePresetTree(tree);
        ZeXMLElement::SetDisableZBL(xmlText);
        tree.SaveToFile(ZeString::FromUTF8(path), false);
        ZeXMLElement::SetDisableZBL(false);
        written[xmlText] = true;
    }
    return path;
}

std::string PlainXMLFile()
{
    const std::string path = Folder() + "/plain.xml";
    static bool written = false;
    if (!written)
    {
        ZeXMLElement tree;
        BuildPlain(tree);
        ZeXMLElement::SetDisableZBL(true);
        tree.SaveToFile(ZeString::FromUTF8(path), false);
        ZeXMLElement::SetDisableZBL(false);
        written = true;
    }
    return path;
}

void ManagerLoad(benchmark::State& state, bool xmlText)
{
    ZePresetManager manager;
    manager.Setup(nullptr, ZeString(), nullptr, ZeString::FromUTF8(PresetFile(xmlText)));
    for (auto _ : state)
    {
        manager.ReloadXML();
        benchmark::DoNotOptimize(manager.GetTree().GetSubItemCount());
    }
    if (manager.GetPresetCount() != kPresets)
        state.SkipWithError("wrong preset count");
}

void ManagerSave(benchmark::State& state, bool xmlText)
{
    const std::string path = Folder() + (xmlText ? "/save-xml.presets" : "/save-zbl.presets");
    std::remove(path.c_str());
    ZePresetManager manager;
    manager.Setup(nullptr, ZeString(), nullptr, ZeString::FromUTF8(path));
    manager.LoadXML();
    manager.GetTree().LoadFromFile(ZeString::FromUTF8(PresetFile(false)));
    ZeXMLElement::SetDisableZBL(xmlText);
    for (auto _ : state)
        manager.Save();
    ZeXMLElement::SetDisableZBL(false);
}

void BM_PresetFile_Load_ZBL(benchmark::State& state)
{
    ManagerLoad(state, false);
}
void BM_PresetFile_Load_XMLText(benchmark::State& state)
{
    ManagerLoad(state, true);
}
void BM_PresetFile_Save_ZBL(benchmark::State& state)
{
    ManagerSave(state, false);
}
void BM_PresetFile_Save_XMLText(benchmark::State& state)
{
    ManagerSave(state, true);
}

// The peer: pugixml reading and writing the same presets as plain XML text (it has no notion of
// compressed presets, so it handles the larger plain file).
void BM_PresetFile_Load_Pugixml(benchmark::State& state)
{
    const std::string path = PlainXMLFile();
    for (auto _ : state)
    {
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_file(path.c_str()));
    }
}

void BM_PresetFile_Save_Pugixml(benchmark::State& state)
{
    pugi::xml_document document;
    document.load_file(PlainXMLFile().c_str());
    const std::string path = Folder() + "/save-pugi.xml";
    for (auto _ : state)
        benchmark::DoNotOptimize(document.save_file(path.c_str()));
}
} // namespace

BENCHMARK(BM_PresetFile_Load_ZBL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresetFile_Load_XMLText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresetFile_Load_Pugixml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresetFile_Save_ZBL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresetFile_Save_XMLText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresetFile_Save_Pugixml)->Unit(benchmark::kMillisecond);
