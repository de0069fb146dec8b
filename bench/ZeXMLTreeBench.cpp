// Benchmarks of loading and saving a ~10 MB element tree in each stored form, beside pugixml on the same XML text.
#include "io/ZeMemoryStream.h"
#include "io/ZeXMLElement.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <pugixml.hpp>
#include <string>

namespace
{
/// A preset library of about 10 MB as XML text: 24000 presets with texts, integers and doubles
/// in attributes and four parameters each.
const ZeXMLElement& Tree()
{
    static ZeXMLElement* const tree = []
    {
        auto* root = new ZeXMLElement(ZeString("library"));
        root->SetAttribute("version", ZeVariant(int32_t(3)));
        char text[96];
        for (int i = 0; i < 24000; ++i)
        {
            ZeXMLElement* preset = root->AddSubItem(ZeString("preset"));
            std::snprintf(text, sizeof text, "Preset number %d", i);
            preset->SetAttribute("name", ZeVariant(ZeString::FromLatin1(text)));
            preset->SetAttribute("index", ZeVariant(int32_t(i)));
            preset->SetAttribute("gain", ZeVariant(i * 0.001 - 3.5));
            preset->SetAttribute("flags", ZeVariant(int32_t(i * 7919 % 100000)));
            std::snprintf(text, sizeof text, "Bright lead with a slow filter sweep, variant %d", i % 97);
            preset->SetAttribute("info", ZeVariant(ZeString::FromLatin1(text)));
            for (int p = 0; p < 4; ++p)
            {
                ZeXMLElement* param = preset->AddSubItem(ZeString("param"));
                param->SetAttribute("id", ZeVariant(int32_t(p * 1000 + i % 1000)));
                param->SetAttribute("value", ZeVariant(float(i % 128) / 127.0f));
                std::snprintf(text, sizeof text, "curve %d", (i + p) % 13);
                param->SetValue(ZeString::FromLatin1(text));
            }
        }
        return root;
    }();
    return *tree;
}

struct Form
{
    bool disableZBL;
    bool compress;
};

std::string Stored(Form form)
{
    ZeXMLElement::SetDisableZBL(form.disableZBL);
    ZeMemoryStream memory;
    Tree().SaveToStream(memory, form.compress);
    ZeXMLElement::SetDisableZBL(false);
    return std::string(reinterpret_cast<const char*>(memory.GetData()), static_cast<size_t>(memory.GetSize()));
}

void SetCounters(benchmark::State& state, const std::string& bytes)
{
    state.counters["stored_MB"] = double(bytes.size()) / 1e6;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void Load(benchmark::State& state, Form form)
{
    std::string bytes = Stored(form);
    for (auto _ : state)
    {
        ZeMemoryStream stream;
        stream.AttachBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        ZeXMLElement root;
        root.LoadFromStream(stream);
        benchmark::DoNotOptimize(root.GetSubItemCount());
    }
    SetCounters(state, bytes);
}

void Save(benchmark::State& state, Form form)
{
    const std::string bytes = Stored(form);
    ZeXMLElement::SetDisableZBL(form.disableZBL);
    for (auto _ : state)
    {
        ZeMemoryStream stream;
        stream.SetCapacity(static_cast<int64_t>(bytes.size()) + 1024);
        Tree().SaveToStream(stream, form.compress);
        benchmark::DoNotOptimize(stream.GetSize());
    }
    ZeXMLElement::SetDisableZBL(false);
    SetCounters(state, bytes);
}

void BM_LoadXMLText(benchmark::State& state)
{
    Load(state, {true, false});
}
void BM_LoadXMLCompressed(benchmark::State& state)
{
    Load(state, {true, true});
}
void BM_LoadZBL(benchmark::State& state)
{
    Load(state, {false, false});
}
void BM_LoadZBLCompressed(benchmark::State& state)
{
    Load(state, {false, true});
}
void BM_SaveXMLText(benchmark::State& state)
{
    Save(state, {true, false});
}
void BM_SaveXMLCompressed(benchmark::State& state)
{
    Save(state, {true, true});
}
void BM_SaveZBL(benchmark::State& state)
{
    Save(state, {false, false});
}
void BM_SaveZBLCompressed(benchmark::State& state)
{
    Save(state, {false, true});
}

/// pugixml parsing the same XML text that BM_LoadXMLText loads (default flags: entities decoded,
/// whitespace-only character data dropped), into a fresh document each time.
void BM_PugixmlParse(benchmark::State& state)
{
    const std::string bytes = Stored({true, false});
    for (auto _ : state)
    {
        pugi::xml_document document;
        const pugi::xml_parse_result result = document.load_buffer(bytes.data(), bytes.size());
        if (!result)
            state.SkipWithError("pugixml refused the text");
        benchmark::DoNotOptimize(document.first_child());
    }
    SetCounters(state, bytes);
}

/// pugixml writing that document back as indented text into memory.
void BM_PugixmlSave(benchmark::State& state)
{
    const std::string bytes = Stored({true, false});
    pugi::xml_document document;
    document.load_buffer(bytes.data(), bytes.size());
    struct Writer final : pugi::xml_writer
    {
        std::string out;
        void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
    };
    for (auto _ : state)
    {
        Writer writer;
        writer.out.reserve(bytes.size() + 1024);
        document.save(writer, "\t");
        benchmark::DoNotOptimize(writer.out.size());
    }
    SetCounters(state, bytes);
}
} // namespace

BENCHMARK(BM_LoadXMLText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadXMLCompressed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadZBL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadZBLCompressed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveXMLText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveXMLCompressed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveZBL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveZBLCompressed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlSave)->Unit(benchmark::kMillisecond);
