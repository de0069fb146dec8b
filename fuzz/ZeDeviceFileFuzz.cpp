// libFuzzer target: a categorizer folder made of arbitrary files, the way users pass device folders
// around: one device (item) file, its ".presets" file, "cache.dat" and "Favourites.xml". The folder
// is rebuilt (LoadCache) and the device file read on its own; a device that loads is stored again
// and must read back with the same flags, information and content, and a store that fails must
// leave the file as it was. A rebuild of the rebuilt folder lists the same items with the same
// flags, counts and marks.
//
// An input is one byte of options, then the device part, optionally followed by "\n@@presets\n"
// and the ".presets" file, "\n@@cache\n" and "cache.dat", "\n@@favourites\n" and "Favourites.xml".
// Option bit 0 set: the device part is the device file's bytes as they are (damaged cipher and
// compression); clear: the device part is the tree in any form the tree loader reads, which the
// target compresses and enciphers as a device file is (so that the fuzzer spends its time past the
// cipher). In the cache part, "@@time" stands for the device file's creation time text.
//
// With ZE_FUZZ_WRITE_SEEDS=folder the target writes its seed inputs there and ends.
#include "core/ZeDateTime.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/text/ZeString.h"
#include "fuzz/ZeFuzzChecks.h"
#include "io/ZeCryptoStream.h"
#include "io/ZeMemoryStream.h"
#include "io/ZeZLIBStream.h"
#include "io/xml/ZeXMLElement.h"
#include "presets/ZeCategorizer.h"
#include "presets/ZeDeviceInfo.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace
{
using ze::detail::FuzzCheck;

namespace fs = std::filesystem;

constexpr char kKeyText[] = "Device file fuzz key";
constexpr char kDevice[] = "Sub/Pad.dev";

fs::path Scratch()
{
    static const fs::path folder = fs::temp_directory_path() / ("zefuzz-devices-" + std::to_string(getpid()));
    return folder;
}

void Configure(ZeCategorizer& categorizer)
{
    categorizer.SetFolder(ZeString::FromUTF8(Scratch().string()));
    categorizer.SetDefaultExtensions("dev");
    categorizer.SetKeyText(ZeString(kKeyText));
    categorizer.SetVersion("1");
    static const char* const kType[] = {"Bass", "Lead", "Pad", nullptr};
    static const char* const kMood[] = {"Dark", "Bright", "Warm Soft", "Cold", "Wide", nullptr};
    static const char* const kUse[] = {"Live", "Studio", nullptr};
    categorizer.AddCategory("Type", kType);
    categorizer.AddCategory("Mood / Tone 2", kMood);
    categorizer.AddCategory("Use", kUse);
}

std::vector<uint8_t> FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const uint8_t* data, size_t size)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

/// The device file of a tree's stored bytes: compressed, then enciphered with the key.
std::vector<uint8_t> Encipher(const uint8_t* tree, size_t size)
{
    ZeMemoryStream compressed;
    {
        ZeZLIBStream zlib;
        zlib.Open(&compressed, true, 100);
        zlib.Write(tree, static_cast<int64_t>(size));
        zlib.Finish();
        zlib.Close();
    }
    ZeMemoryStream file;
    {
        ZeBlowfishStream cipher(&file, 1);
        cipher.SetKeyText(ZeString(kKeyText));
        cipher.Write(compressed.GetData(), compressed.GetSize());
        cipher.Finish();
    }
    const uint8_t* bytes = file.GetData();
    return std::vector<uint8_t>(bytes, bytes + file.GetSize());
}

struct Parts
{
    std::string device;
    std::string presets;
    std::string cache;
    std::string favourites;
    bool hasPresets = false;
    bool hasCache = false;
    bool hasFavourites = false;
};

/// Cuts the input at its markers, each taken once and in this order; a marker out of order stays
/// in the part before it.
Parts Split(const std::string& input)
{
    Parts parts;
    const struct
    {
        const char* marker;
        std::string* part;
        bool* found;
    } markers[] = {
        {"\n@@presets\n", &parts.presets, &parts.hasPresets},
        {"\n@@cache\n", &parts.cache, &parts.hasCache},
        {"\n@@favourites\n", &parts.favourites, &parts.hasFavourites},
    };
    std::string rest = input;
    std::string* current = &parts.device;
    for (const auto& m : markers)
    {
        const size_t at = rest.find(m.marker);
        if (at == std::string::npos)
            continue;
        *current = rest.substr(0, at);
        rest = rest.substr(at + std::char_traits<char>::length(m.marker));
        current = m.part;
        *m.found = true;
    }
    *current = rest;
    return parts;
}

/// What a rebuild lists, item by item.
struct Listed
{
    std::string name;
    uint64_t include[ZeCategoryState::kMaxCategories];
    int32_t presets;
    uint8_t favourite;
    uint8_t used;

    bool operator==(const Listed& other) const
    {
        return name == other.name && std::equal(std::begin(include), std::end(include), std::begin(other.include)) &&
               presets == other.presets && favourite == other.favourite && used == other.used;
    }
};

std::vector<Listed> Rebuild(ZeCategorizer& categorizer)
{
    categorizer.LoadCache();
    std::vector<Listed> listed;
    for (int32_t i = 0; i < categorizer.GetItemCount(); ++i)
    {
        const ZeCategorizerItem& item = *categorizer.GetItem(i);
        Listed entry{item.name.ToUTF8(), {}, item.presetCount, item.favourite, item.used};
        std::copy(std::begin(item.state.include), std::end(item.state.include), std::begin(entry.include));
        listed.push_back(entry);
        FuzzCheck(item.favourite <= 1 && item.used <= 1, "marks are 0 or 1");
        if (i > 0)
            FuzzCheck(categorizer.GetItem(i - 1)->name.CompareNatural(0, item.name, 0, 2147483647) <= 0,
                      "items are sorted");
    }
    return listed;
}

bool SameInfo(const ZeDeviceInfo& a, const ZeDeviceInfo& b)
{
    return a.Author == b.Author && a.WWW == b.WWW && a.EMail == b.EMail && a.Info == b.Info &&
           a.Requirements == b.Requirements;
}

std::string Stored(const ZeXMLElement& tree, bool text)
{
    ZeMemoryStream out;
    if (text)
        tree.SaveXML(out, false, false);
    else
        tree.SaveToStream(out, false);
    return std::string(reinterpret_cast<const char*>(out.GetData()), static_cast<size_t>(out.GetSize()));
}

/// The units of the first element value that differs between the trees (for ZE_FUZZ_VERBOSE).
void PrintFirstValueDifference(const ZeXMLElement& a, const ZeXMLElement& b)
{
    const ZeString va = a.GetValue().ToString();
    const ZeString vb = b.GetValue().ToString();
    if (!(va == vb))
    {
        for (const ZeString* v : {&va, &vb})
        {
            std::fprintf(stderr, "value of %s:", a.GetName().ToUTF8().c_str());
            for (int32_t i = 0; i < v->Length(); ++i)
                std::fprintf(stderr, " %04x", unsigned((*v)[i]));
            std::fprintf(stderr, "\n");
        }
        return;
    }
    for (const ZeXMLElement *x = a.GetFirstSubItem(), *y = b.GetFirstSubItem(); x && y;
         x = x->GetNext(), y = y->GetNext())
        PrintFirstValueDifference(*x, *y);
}

/// The device read, stored again and read back.
void CheckDevice(ZeCategorizer& categorizer)
{
    const ZeString name(kDevice);
    ZeXMLElement content;
    try
    {
        categorizer.LoadItemFile(name, content);
    }
    catch (const ZeException& e)
    {
        if (std::getenv("ZE_FUZZ_VERBOSE"))
            std::fprintf(stderr, "device not read: %s\n", e.GetMessage().ToUTF8().c_str());
        return;
    }
    ZeCategoryState state;
    categorizer.LoadCategoryState(state, content);
    ZeDeviceInfo info;
    LoadCategoryItemInfo(info, content);

    const fs::path path = Scratch() / kDevice;
    const std::vector<uint8_t> before = FileBytes(path);
    ZeXMLElement stored;
    stored.Assign(content);
    try
    {
        categorizer.StoreItem(name, state, info, stored);
    }
    catch (const ZeException& e)
    {
        if (std::getenv("ZE_FUZZ_VERBOSE"))
            std::fprintf(stderr, "device not stored: %s\n", e.GetMessage().ToUTF8().c_str());
        // The stored form refuses some names the text form takes: nothing saved may be lost.
        FuzzCheck(FileBytes(path) == before, "a failed store leaves the device file as it was");
        return;
    }
    ZeXMLElement back;
    try
    {
        categorizer.LoadItemFile(name, back);
    }
    catch (const ZeException& e)
    {
        std::fprintf(stderr, "stored device does not load: %s\n", e.GetMessage().ToUTF8().c_str());
        std::abort();
    }
    const bool whole = ze::detail::TreeFitsStoredForm(stored);
    if (whole && back.Compare(stored) != 0 && std::getenv("ZE_FUZZ_VERBOSE"))
    {
        std::fprintf(stderr, "stored:\n%s\nread back:\n%s\n", Stored(stored, true).c_str(), Stored(back, true).c_str());
        PrintFirstValueDifference(stored, back);
    }
    FuzzCheck(!whole || back.Compare(stored) == 0, "the stored device reads back");
    ZeCategoryState stateBack;
    categorizer.LoadCategoryState(stateBack, back);
    ZeDeviceInfo infoBack;
    LoadCategoryItemInfo(infoBack, back);
    if (std::getenv("ZE_FUZZ_VERBOSE"))
        std::fprintf(stderr, "loaded:\n%s\nstored:\n%s\nread back:\n%s\n", Stored(content, true).c_str(),
                     Stored(stored, true).c_str(), Stored(back, true).c_str());
    if (std::getenv("ZE_FUZZ_VERBOSE"))
        for (int32_t c = 0; c < categorizer.GetCategoryCount(); ++c)
            std::fprintf(stderr, "category %d: include %llx/%llx, exclude %llx/%llx\n", c,
                         static_cast<unsigned long long>(state.include[c]),
                         static_cast<unsigned long long>(stateBack.include[c]),
                         static_cast<unsigned long long>(state.exclude[c]),
                         static_cast<unsigned long long>(stateBack.exclude[c]));
    for (int32_t c = 0; c < ZeCategoryState::kMaxCategories; ++c)
        FuzzCheck(stateBack.include[c] == state.include[c] && stateBack.exclude[c] == state.exclude[c],
                  "the stored flags read back");
    FuzzCheck(SameInfo(infoBack, info), "the stored information reads back");
    const ZeCategorizerItem* item = categorizer.FindItem(name);
    FuzzCheck(item != nullptr && item->infoLoaded && SameInfo(item->info, info), "the stored item is listed");
}

std::string TimeText(const fs::path& path)
{
    ZeDateTime created;
    try
    {
        ZeFile::GetFileTimes(ZeString::FromUTF8(path.string()), &created, nullptr, nullptr);
    }
    catch (const ZeException&)
    {
    }
    return created.ToText().ToUTF8();
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// ---- Seeds ----------------------------------------------------------------------------------------

void WriteSeeds(const fs::path& folder)
{
    fs::create_directories(folder);
    ZeCategorizer categorizer;
    Configure(categorizer);
    ZeXMLElement device(ZeString("Device"));
    device.SetAttribute("Gain", ZeVariant(int32_t(3)));
    device.AddSubItem(ZeString("Oscillator"))->SetAttribute("Wave", ZeVariant(ZeString("Saw")));
    ZeCategoryState state;
    state.include[0] = 0b101;
    state.exclude[1] = 0b10;
    state.include[2] = 0b1;
    categorizer.SaveCategoryState(state, device);
    ZeDeviceInfo info;
    info.Author = ZeString("Some Author");
    info.WWW = ZeString("https://example.org");
    info.Info = ZeString::FromUTF8("A warm pad — with a long tail");
    SaveCategoryItemInfo(info, device);

    ZeXMLElement presets(ZeString("Presets"));
    presets.AddSubItem(ZeString("preset"))->SetAttribute("name", ZeVariant(ZeString("One")));
    ZeXMLElement* directory = presets.AddSubItem(ZeString("Directory"));
    directory->AddSubItem(ZeString("Preset"))->SetAttribute("name", ZeVariant(ZeString("Two")));

    ZeXMLElement cache(ZeString("Cache"));
    cache.SetAttribute("Version", ZeVariant(ZeString("1")));
    ZeXMLElement* entry = cache.AddSubItem(ZeString("Item"));
    entry->SetAttribute("Name", ZeVariant(ZeString(kDevice)));
    entry->SetAttribute("Time", ZeVariant(ZeString("@@time")));
    entry->SetAttribute("Presets", ZeVariant(int32_t(-1)));
    entry->SetAttribute("C0", ZeVariant(int64_t(6)));
    entry->SetAttribute("C1", ZeVariant(int64_t(-1)));
    entry->SetAttribute("C2", ZeVariant(int64_t(0)));

    ZeXMLElement favourites(ZeString("Favourites"));
    favourites.AddSubItem(ZeString("item"))->GetValue() = ZeVariant(ZeString(kDevice));
    favourites.AddSubItem(ZeString("used"))->GetValue() = ZeVariant(ZeString("sub/pad.dev"));

    auto write = [&folder](const char* name, const std::string& body)
    { std::ofstream(folder / name, std::ios::binary).write(body.data(), static_cast<std::streamsize>(body.size())); };
    write("device-stored", std::string(1, '\0') + Stored(device, false));
    write("device-text", std::string(1, '\0') + Stored(device, true));
    const std::vector<uint8_t> file =
        Encipher(reinterpret_cast<const uint8_t*>(Stored(device, false).data()), Stored(device, false).size());
    write("device-raw", std::string(1, '\1') + std::string(file.begin(), file.end()));
    write("folder", std::string(1, '\0') + Stored(device, false) + "\n@@presets\n" + Stored(presets, false) +
                        "\n@@cache\n" + Stored(cache, true) + "\n@@favourites\n" + Stored(favourites, false));
    write("folder-stale-cache", std::string(1, '\0') + Stored(device, true) + "\n@@cache\n" + Stored(cache, false));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ze::detail::WriteFuzzSeedsWhenAsked([](const char* folder) { WriteSeeds(folder); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool raw = (data[0] & 1) != 0;
    Parts parts = Split(std::string(reinterpret_cast<const char*>(data + 1), size - 1));

    const fs::path scratch = Scratch();
    std::error_code error;
    fs::remove_all(scratch, error);
    fs::create_directories(scratch);
    const fs::path device = scratch / kDevice;
    if (raw)
        WriteFile(device, reinterpret_cast<const uint8_t*>(parts.device.data()), parts.device.size());
    else
    {
        const std::vector<uint8_t> file =
            Encipher(reinterpret_cast<const uint8_t*>(parts.device.data()), parts.device.size());
        WriteFile(device, file.data(), file.size());
    }
    if (parts.hasPresets)
        WriteFile(scratch / "Sub/Pad.presets", reinterpret_cast<const uint8_t*>(parts.presets.data()),
                  parts.presets.size());
    if (parts.hasCache)
    {
        ReplaceAll(parts.cache, "@@time", TimeText(device));
        WriteFile(scratch / "cache.dat", reinterpret_cast<const uint8_t*>(parts.cache.data()), parts.cache.size());
    }
    if (parts.hasFavourites)
        WriteFile(scratch / "Favourites.xml", reinterpret_cast<const uint8_t*>(parts.favourites.data()),
                  parts.favourites.size());

    // The rebuild lists the device at most once, read from the cache or from its file.
    ZeCategorizer categorizer;
    Configure(categorizer);
    const std::vector<Listed> first = Rebuild(categorizer);
    FuzzCheck(first.size() <= 1, "one device file lists one item at the most");
    const ZeCategorizerRebuildReport report = categorizer.GetRebuildReport();
    FuzzCheck(report.filesRead + report.filesSkipped <= 1, "one device file is read once at the most");
    FuzzCheck(first.size() == 1 || report.filesSkipped == 1, "a device that is not listed was skipped");
    if (std::getenv("ZE_FUZZ_VERBOSE"))
        for (const Listed& item : first)
            std::fprintf(stderr, "listed %s: %s, presets %d, favourite %d, used %d, include %llx %llx %llx\n",
                         item.name.c_str(), report.cacheUsed ? "from the cache" : "read", item.presets, item.favourite,
                         item.used, static_cast<unsigned long long>(item.include[0]),
                         static_cast<unsigned long long>(item.include[1]),
                         static_cast<unsigned long long>(item.include[2]));

    // The favourites and the cache as the rebuild left them, read by another categorizer.
    categorizer.SaveFavourites();
    {
        ZeCategorizer again;
        Configure(again);
        FuzzCheck(Rebuild(again) == first, "a rebuilt folder rebuilds the same");
    }

    CheckDevice(categorizer);
    fs::remove_all(scratch, error);
    return 0;
}
