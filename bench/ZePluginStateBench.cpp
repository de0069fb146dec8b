// Benchmarks of saving and loading a plug-in's whole state with 500 parameters (snapshot tree,
// settings file text, host chunk), beside pugixml writing and parsing the same attributes.
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int kParameters = 500;

/// A plug-in with 500 percent parameters, every one away from its default.
class ZeStateBenchPlugin : public ZeAudioPlugin
{
public:
    ZeStateBenchPlugin()
    {
        ZeStartWithoutStandardParts(*this);
        SetName(ZeString("State Bench"));
        for (int i = 0; i < kParameters; ++i)
        {
            auto p = std::make_unique<ZeDoubleParameter>(ZeDoubleLaw::Percent);
            p->SetupRange(this, ZeString::FromInteger(i), ZeString::FromUTF8("P" + std::to_string(i)), ZeString(), 0.0,
                          1.0, 0.0);
            p->SetValue((i * 37 % 1000) / 999.0 + 1e-3);
            m_owned.push_back(std::move(p));
        }
        InitializePlugin();
    }
    ~ZeStateBenchPlugin() override { ClearParameters(); }

private:
    std::vector<std::unique_ptr<ZeDoubleParameter>> m_owned;
};

ZeStateBenchPlugin& Plugin()
{
    static ZeStateBenchPlugin plugin;
    return plugin;
}

void BM_StateSnapshotSave(benchmark::State& state)
{
    for (auto _ : state)
    {
        ZeXMLElement tree(Plugin().GetSettingsRootName());
        ZeStoreContext context{ZeStoreContext::kSaving, &tree};
        Plugin().StoreSettingsSnapshot(context);
        benchmark::DoNotOptimize(tree.GetAttributeCount());
    }
}
BENCHMARK(BM_StateSnapshotSave);

void BM_StateSettingsTextSave(benchmark::State& state)
{
    for (auto _ : state)
    {
        ZeXMLElement tree(Plugin().GetSettingsRootName());
        ZeStoreContext context{ZeStoreContext::kSaving, &tree};
        Plugin().StoreSettingsSnapshot(context);
        ZeMemoryStream memory;
        tree.SaveXML(memory, false, false);
        benchmark::DoNotOptimize(memory.GetSize());
    }
}
BENCHMARK(BM_StateSettingsTextSave);

/// The plug-in's settings snapshot as XML text.
ZeMemoryStream SnapshotText()
{
    ZeXMLElement tree(Plugin().GetSettingsRootName());
    ZeStoreContext save{ZeStoreContext::kSaving, &tree};
    Plugin().StoreSettingsSnapshot(save);
    ZeMemoryStream text;
    tree.SaveXML(text, false, false);
    return text;
}

/// The whole load of a settings file's text: parse, store sequence, undo step, rebuild, set-up.
void BM_StateSettingsTextLoad(benchmark::State& state)
{
    ZeMemoryStream text = SnapshotText();
    for (auto _ : state)
    {
        text.Seek(0, ZeSeekOrigin::Begin);
        ZeXMLElement loaded;
        loaded.LoadFromStream(text);
        ZeStoreContext load{0, &loaded};
        Plugin().StoreSettingsSnapshot(load);
    }
}
BENCHMARK(BM_StateSettingsTextLoad);

/// The undo step of a load on its own: the state before it, compared with the last snapshot.
void BM_StateUndoSnapshot(benchmark::State& state)
{
    for (auto _ : state)
        Plugin().UndoStoreSettings(false);
}
BENCHMARK(BM_StateUndoSnapshot);

/// What pugixml's load does: the text parsed and every parameter read from it.
void BM_StateSettingsTextParse(benchmark::State& state)
{
    ZeMemoryStream text = SnapshotText();
    for (auto _ : state)
    {
        text.Seek(0, ZeSeekOrigin::Begin);
        ZeXMLElement loaded;
        loaded.LoadFromStream(text);
        ZeStoreContext load{0, &loaded};
        load.StoreNameStyle();
        Plugin().StoreParameterList(load);
    }
}
BENCHMARK(BM_StateSettingsTextParse);

/// The XML reader's share of the above.
void BM_StateSettingsTextReadOnly(benchmark::State& state)
{
    ZeMemoryStream text = SnapshotText();
    for (auto _ : state)
    {
        text.Seek(0, ZeSeekOrigin::Begin);
        ZeXMLElement loaded;
        loaded.LoadFromStream(text);
        benchmark::DoNotOptimize(loaded.GetAttributeCount());
    }
}
BENCHMARK(BM_StateSettingsTextReadOnly);

void BM_StateChunkSaveAndLoad(benchmark::State& state)
{
    for (auto _ : state)
    {
        ZeXMLElement tree(Plugin().GetSettingsRootName());
        ZeStoreContext save{ZeStoreContext::kSaving, &tree};
        Plugin().StoreSettings(save, true, true);
        ZeMemoryStream chunk;
        tree.SaveToStream(chunk, true);
        chunk.Seek(0, ZeSeekOrigin::Begin);
        ZeXMLElement loaded;
        loaded.LoadFromStream(chunk);
        ZeStoreContext load{0, &loaded};
        Plugin().StoreSettings(load, true, true);
    }
}
BENCHMARK(BM_StateChunkSaveAndLoad);

/// The same 500 attributes as a pugixml document, saved as XML text (the names as our writer
/// escapes "#" for XML).
std::string PugixmlText()
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("StateBenchsettings");
    for (int i = 0; i < kParameters; ++i)
        root.append_attribute(("_x0023_P" + std::to_string(i)).c_str()) = (i * 37 % 1000) / 999.0 + 1e-3;
    std::ostringstream out;
    document.save(out);
    return out.str();
}

/// pugixml writing the same 500 attributes as XML text.
void BM_PugixmlStateTextSave(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(PugixmlText().size());
}
BENCHMARK(BM_PugixmlStateTextSave);

/// pugixml parsing the same attributes and reading each as a number.
void BM_PugixmlStateTextLoad(benchmark::State& state)
{
    const std::string text = PugixmlText();
    for (auto _ : state)
    {
        pugi::xml_document document;
        document.load_buffer(text.data(), text.size());
        double sum = 0.0;
        for (pugi::xml_attribute a : document.first_child().attributes())
            sum += a.as_double();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PugixmlStateTextLoad);
} // namespace
