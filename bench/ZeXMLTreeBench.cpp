// Benchmarks of loading and saving element trees in each stored form, beside pugixml on the same XML text, for
// four documents: a ~9 MB style-like library, a ~200 KB layout, a settings file of 100 entries and ~5 MB
// of long texts (help pages), which the indented layout writes as many short lines.
#include "core/containers/ZeNodePool.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <malloc.h>
#include <pugixml.hpp>
#include <string>

namespace
{
/// A preset library of about 9 MB as XML text: 24000 presets with texts, integers and doubles in
/// attributes and four parameters each.
ZeXMLElement* BuildLibrary()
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
}

/// A window layout of about 200 KB: nested panels down to six levels holding controls with
/// positions, styles and captions.
void AddPanel(ZeXMLElement& parent, int depth, int& serial)
{
    char text[64];
    for (int i = 0; i < (depth == 0 ? 6 : 4); ++i)
    {
        ZeXMLElement* control = parent.AddSubItem(depth < 3 ? ZeString("panel") : ZeString("control"));
        std::snprintf(text, sizeof text, "ctl%d", serial++);
        control->SetAttribute("id", ZeVariant(ZeString::FromLatin1(text)));
        control->SetAttribute("x", ZeVariant(int32_t(i * 40)));
        control->SetAttribute("y", ZeVariant(int32_t(depth * 24)));
        control->SetAttribute("w", ZeVariant(int32_t(120)));
        control->SetAttribute("h", ZeVariant(int32_t(22)));
        control->SetAttribute("style", ZeVariant(i % 2 ? ZeString("knob") : ZeString("button")));
        if (depth < 3)
            AddPanel(*control, depth + 1, serial);
        else
        {
            std::snprintf(text, sizeof text, "Caption of control %d", serial);
            control->AddSubItem(ZeString("caption"))->SetValue(ZeString::FromLatin1(text));
        }
    }
}

ZeXMLElement* BuildLayout()
{
    auto* root = new ZeXMLElement(ZeString("layout"));
    root->SetAttribute("width", ZeVariant(int32_t(800)));
    root->SetAttribute("height", ZeVariant(int32_t(600)));
    int serial = 0;
    for (int page = 0; page < 3; ++page)
        AddPanel(*root->AddSubItem(ZeString("page")), 0, serial);
    return root;
}

/// A settings file of 100 entries, each a name and a value.
ZeXMLElement* BuildSettings()
{
    auto* root = new ZeXMLElement(ZeString("settings"));
    char text[64];
    for (int i = 0; i < 100; ++i)
    {
        ZeXMLElement* entry = root->AddSubItem(ZeString("entry"));
        std::snprintf(text, sizeof text, "Setting%d", i);
        entry->SetAttribute("name", ZeVariant(ZeString::FromLatin1(text)));
        if (i % 3 == 0)
            entry->SetAttribute("value", ZeVariant(int32_t(i * 13)));
        else
        {
            std::snprintf(text, sizeof text, "/home/user/folder%d/file.txt", i);
            entry->SetAttribute("value", ZeVariant(ZeString::FromLatin1(text)));
        }
    }
    return root;
}

/// About 5 MB of long texts: 2500 topics, each a title and a text of about 2000 characters of
/// words parted by single spaces, which the indented layout cuts into lines of about 60.
ZeXMLElement* BuildLongTexts()
{
    static const char* const words[] = {"the",    "sound", "of",     "a",       "filter", "sweep", "turns",
                                        "slowly", "while", "every",  "voice",   "keeps",  "its",   "own",
                                        "level",  "and",   "phase",  "through", "long",   "notes", "where",
                                        "bright", "edges", "soften", "into",    "warm",   "tails"};
    constexpr int kWords = sizeof words / sizeof words[0];
    auto* root = new ZeXMLElement(ZeString("help"));
    uint32_t state = 12345;
    std::string text;
    char title[64];
    for (int i = 0; i < 2500; ++i)
    {
        ZeXMLElement* topic = root->AddSubItem(ZeString("topic"));
        std::snprintf(title, sizeof title, "Topic %d", i);
        topic->SetAttribute("title", ZeVariant(ZeString::FromLatin1(title)));
        text.clear();
        while (text.size() < 2000)
        {
            state = state * 1103515245u + 12345u;
            if (!text.empty())
                text += ' ';
            text += words[(state >> 16) % kWords];
        }
        topic->SetValue(ZeString::FromLatin1(text.data(), static_cast<int32_t>(text.size())));
    }
    return root;
}

const ZeXMLElement& Document(int index)
{
    static ZeXMLElement* const documents[4] = {BuildLibrary(), BuildLayout(), BuildSettings(), BuildLongTexts()};
    return *documents[index];
}

struct Form
{
    bool disableZBL;
    bool compress;
};

std::string Stored(int document, Form form)
{
    ZeXMLElement::SetDisableZBL(form.disableZBL);
    ZeMemoryStream memory;
    Document(document).SaveToStream(memory, form.compress);
    ZeXMLElement::SetDisableZBL(false);
    return std::string(reinterpret_cast<const char*>(memory.GetData()), static_cast<size_t>(memory.GetSize()));
}

void SetCounters(benchmark::State& state, const std::string& bytes)
{
    state.counters["stored_MB"] = double(bytes.size()) / 1e6;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

int64_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd);
}

int64_t CountNodes(const ZeXMLElement& e, int64_t& attributes)
{
    int64_t elements = 1;
    attributes += e.GetAttributeCount();
    for (const ZeXMLElement& s : e.GetSubItemList())
        elements += CountNodes(s, attributes);
    return elements;
}

void Load(benchmark::State& state, Form form)
{
    const int document = static_cast<int>(state.range(0));
    std::string bytes = Stored(document, form);
    for (auto _ : state)
    {
        ZeMemoryStream stream;
        stream.AttachBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        ZeXMLElement root;
        root.LoadFromStream(stream);
        benchmark::DoNotOptimize(root.GetSubItemCount());
    }
    SetCounters(state, bytes);
    // Memory per element of the loaded tree: its pooled nodes (element and attribute nodes) and
    // what it holds on the heap beyond them, measured on a load after one that warmed the pools.
    ZeMemoryStream stream;
    stream.AttachBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    const int64_t before = HeapInUse();
    ZeXMLElement root;
    root.LoadFromStream(stream);
    const int64_t heap = HeapInUse() - before;
    int64_t attributes = 0;
    const int64_t elements = CountNodes(root, attributes);
    state.counters["bytes_per_element"] =
        double(heap + elements * ZeXMLElementPool::kNodeSize + attributes * ZeXMLAttributePool::kNodeSize) /
        double(elements);
}

void Save(benchmark::State& state, Form form)
{
    const int document = static_cast<int>(state.range(0));
    const std::string bytes = Stored(document, form);
    ZeXMLElement::SetDisableZBL(form.disableZBL);
    for (auto _ : state)
    {
        ZeMemoryStream stream;
        stream.SetCapacity(static_cast<int64_t>(bytes.size()) + 1024);
        Document(document).SaveToStream(stream, form.compress);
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

/// Every attribute of a tree read as a store routine reads it, through HasAttribute and the
/// writable GetAttribute.
int64_t ReadAttributes(ZeXMLElement& e)
{
    int64_t sum = 0;
    for (const ZeXMLAttribute* a = e.GetFirstAttribute(); a != nullptr; a = a->GetNext())
        if (e.HasAttribute(a->GetName()))
            sum += e.GetAttribute().ToInt();
    for (ZeXMLElement* s = e.GetFirstSubItem(); s != nullptr; s = s->GetNext())
        sum += ReadAttributes(*s);
    return sum;
}

/// BM_LoadXMLText, then every attribute read before the tree goes.
void BM_LoadXMLTextAndRead(benchmark::State& state)
{
    const int document = static_cast<int>(state.range(0));
    std::string bytes = Stored(document, {true, false});
    for (auto _ : state)
    {
        ZeMemoryStream stream;
        stream.AttachBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        ZeXMLElement root;
        root.LoadFromStream(stream);
        benchmark::DoNotOptimize(ReadAttributes(root));
    }
    SetCounters(state, bytes);
}

/// pugixml parsing the same XML text that BM_LoadXMLText loads (default flags: entities decoded,
/// whitespace-only character data dropped), into a fresh document each time.
void BM_PugixmlParse(benchmark::State& state)
{
    const std::string bytes = Stored(static_cast<int>(state.range(0)), {true, false});
    for (auto _ : state)
    {
        pugi::xml_document document;
        const pugi::xml_parse_result result = document.load_buffer(bytes.data(), bytes.size());
        if (!result)
            state.SkipWithError("pugixml refused the text");
        benchmark::DoNotOptimize(document.first_child());
    }
    SetCounters(state, bytes);
    const int64_t before = HeapInUse();
    pugi::xml_document document;
    document.load_buffer(bytes.data(), bytes.size());
    const int64_t heap = HeapInUse() - before;
    int64_t elements = 0;
    elements = static_cast<int64_t>(document.select_nodes("//*").size());
    state.counters["bytes_per_element"] = double(heap) / double(elements);
}

/// pugixml writing that document back as indented text into memory.
void BM_PugixmlSave(benchmark::State& state)
{
    const std::string bytes = Stored(static_cast<int>(state.range(0)), {true, false});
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

// Argument: 0 the library, 1 the layout, 2 the settings, 3 the long texts.
#define ZE_XML_DOCUMENTS ->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_LoadXMLText) ZE_XML_DOCUMENTS;
BENCHMARK(BM_LoadXMLTextAndRead) ZE_XML_DOCUMENTS;
BENCHMARK(BM_LoadXMLCompressed) ZE_XML_DOCUMENTS;
BENCHMARK(BM_LoadZBL) ZE_XML_DOCUMENTS;
BENCHMARK(BM_LoadZBLCompressed) ZE_XML_DOCUMENTS;
BENCHMARK(BM_PugixmlParse) ZE_XML_DOCUMENTS;
BENCHMARK(BM_SaveXMLText) ZE_XML_DOCUMENTS;
BENCHMARK(BM_SaveXMLCompressed) ZE_XML_DOCUMENTS;
BENCHMARK(BM_SaveZBL) ZE_XML_DOCUMENTS;
BENCHMARK(BM_SaveZBLCompressed) ZE_XML_DOCUMENTS;
BENCHMARK(BM_PugixmlSave) ZE_XML_DOCUMENTS;
