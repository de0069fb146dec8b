// libFuzzer target: arbitrary bytes as the online preset exchange server's answer, through the
// first-line check and the import into a preset tree that already holds an exchange folder. The
// answer comes from the network: whatever it holds, the import must only add presets (each with a
// time stamp later than the last exchange and without "Favourite"), report bad lines as errors,
// leave the rest of the tree alone, and the tree must still save as a file that loads back equal.
// A second import of the same answer into the reloaded tree sees the same presets.
//
// With ZE_FUZZ_WRITE_SEEDS=folder the target writes its seed inputs there and ends.
#include "core/ZeDateTime.h"
#include "core/ZeException.h"
#include "core/text/ZeString.h"
#include "fuzz/ZeFuzzChecks.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "presets/ZePresetExchange.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
using ze::detail::FuzzCheck;

namespace fs = std::filesystem;

constexpr char kLastExchange[] = "2024-06-01 12:00:00";
constexpr char kNow[] = "2026-03-01 10:00:00";

/// The local preset tree the answer is imported into: a preset of the user's own, a folder, and
/// the exchange folder with one preset downloaded at the last exchange.
void MakeTree(ZeXMLElement& tree)
{
    tree.Clear();
    tree.SetName(ZeString("Presets"));
    ZeXMLElement* own = tree.AddSubItem(ZeString("preset"));
    own->SetAttribute("name", ZeVariant(ZeString("Mine")));
    own->AddSubItem(ZeString("Settings"))->SetAttribute("Value", ZeVariant(int32_t(7)));
    ZeXMLElement* folder = tree.AddSubItem(ZeString("Directory"));
    folder->SetAttribute("Name", ZeVariant(ZeString("Pads")));
    folder->AddSubItem(ZeString("preset"))->SetAttribute("name", ZeVariant(ZeString("Wide")));
    ZeXMLElement* exchange = tree.AddSubItem(ZeString("Directory"));
    exchange->SetAttribute("Name", ZeVariant(ZeString("ONLINE EXCHANGE")));
    exchange->SetAttribute("Timestamp", ZeVariant(ZeString(kLastExchange)));
    ZeXMLElement* old = exchange->AddSubItem(ZeString("preset"));
    old->SetAttribute("name", ZeVariant(ZeString("Earlier")));
    old->SetAttribute("ExchangeIndex", ZeVariant(ZeString("2024-05-01 08:00:00")));
}

ZeXMLElement* ExchangeFolder(ZeXMLElement& tree)
{
    return tree.FindSubItemByAttribute(ZeString("Directory"), ZeString("Name"), ZeVariant(ZeString("ONLINE EXCHANGE")));
}

int32_t CountSubItems(const ZeXMLElement& element)
{
    int32_t count = 0;
    for (const ZeXMLElement* e = element.GetFirstSubItem(); e; e = e->GetNext())
        ++count;
    return count;
}

/// The lines the import reads presets from: trimmed, neither empty nor "OK".
int32_t CountPresetLines(ZeMemoryStream& answer)
{
    answer.Seek(0, ZeSeekOrigin::Begin);
    int32_t count = 0;
    ZeString line;
    while (answer.ReadLine(line, false))
    {
        line.Trim();
        if (!line.IsEmpty() && !line.EqualsNoCase(ZeString("OK")))
            ++count;
    }
    return count;
}

ZePresetExchangeResult Import(ZeXMLElement& tree, ZeMemoryStream& answer, ZeMemoryStream& log)
{
    try
    {
        return ZePresetExchange::Import(tree, answer, ZeString(kNow), &log);
    }
    catch (const ZeException& e)
    {
        // The folder's time stamp is valid: nothing in the answer may make the import fail.
        std::fprintf(stderr, "import failed: %s\n", e.GetMessage().ToUTF8().c_str());
        std::abort();
    }
}

/// What an import must have done to the tree it started from (a fresh MakeTree).
void CheckImported(ZeXMLElement& tree, const ZePresetExchangeResult& result, int32_t presetLines)
{
    FuzzCheck(result.added >= 0 && result.already >= 0, "counts are not negative");
    FuzzCheck(result.added + result.already <= presetLines, "no more presets than preset lines");
    int32_t errorLines = 0;
    for (int32_t i = 0; i < result.errors.Length(); ++i)
        errorLines += result.errors[i] == u'\n' ? 1 : 0;
    FuzzCheck(errorLines >= presetLines - result.added - result.already, "every failed line is reported");

    ZeXMLElement untouched;
    MakeTree(untouched);
    ZeXMLElement* folder = ExchangeFolder(tree);
    FuzzCheck(folder != nullptr, "the exchange folder stays");
    FuzzCheck(folder->GetAttributeString("Timestamp", ZeString()) == ZeString(kNow),
              "the time stamp is this exchange's");
    FuzzCheck(CountSubItems(*folder) == 1 + result.added, "every new preset is in the folder");
    // Everything outside the exchange folder is as it was.
    FuzzCheck(CountSubItems(tree) == CountSubItems(untouched), "no other sub-item of the root is added");
    for (const ZeXMLElement *a = tree.GetFirstSubItem(), *b = untouched.GetFirstSubItem(); a && b;
         a = a->GetNext(), b = b->GetNext())
        if (a != folder)
            FuzzCheck(a->Compare(*b) == 0, "the rest of the tree is untouched");

    const int64_t last = ZeDateTime::Parse(ZeString(kLastExchange)).ToMicroseconds();
    int32_t index = 0;
    for (ZeXMLElement* preset = folder->GetFirstSubItem(); preset; preset = preset->GetNext(), ++index)
    {
        if (index == 0)
            continue; // the preset of the last exchange
        FuzzCheck(preset->GetName().EqualsNoCase(ZeString("preset")), "a downloaded preset is named preset");
        FuzzCheck(!preset->HasAttribute("Favourite"), "a downloaded preset is no favourite");
        int64_t time = 0;
        try
        {
            time = ZeDateTime::Parse(preset->GetAttributeString("ExchangeIndex", ZeString())).ToMicroseconds();
        }
        catch (const ZeException&)
        {
            FuzzCheck(false, "a downloaded preset's time stamp reads back");
        }
        FuzzCheck(time > last, "a downloaded preset is newer than the last exchange");
    }
}

/// The tree saved in its stored form and loaded again; false when the writer refused it before
/// writing anything (names with a zero character).
bool SaveAndLoad(const ZeXMLElement& tree, ZeXMLElement& again)
{
    ZeMemoryStream out;
    try
    {
        tree.SaveToStream(out, true);
    }
    catch (const ZeException&)
    {
        FuzzCheck(out.GetSize() == 0, "a refused save writes nothing");
        return false;
    }
    out.Seek(0, ZeSeekOrigin::Begin);
    try
    {
        again.LoadFromStream(out);
    }
    catch (const ZeException& e)
    {
        std::fprintf(stderr, "saved tree does not load: %s\n", e.GetMessage().ToUTF8().c_str());
        std::abort();
    }
    return true;
}

// ---- Seeds ----------------------------------------------------------------------------------------

std::string HexOfStored(const ZeXMLElement& preset, bool compress)
{
    ZeMemoryStream bytes;
    preset.SaveToStream(bytes, compress);
    bytes.Seek(0, ZeSeekOrigin::Begin);
    return ZeStream::ReadAllAsHexText(bytes, true).ToUTF8();
}

std::string HexOfText(const std::string& text, bool upper)
{
    static const char kUpper[] = "0123456789ABCDEF";
    static const char kLower[] = "0123456789abcdef";
    const char* digits = upper ? kUpper : kLower;
    std::string hex;
    for (const unsigned char c : text)
    {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

void MakePreset(ZeXMLElement& preset, const char* name, const char* time, bool favourite)
{
    preset.Clear();
    preset.SetName(ZeString("preset"));
    preset.SetAttribute("name", ZeVariant(ZeString::FromUTF8(name)));
    preset.SetAttribute("ExchangeIndex", ZeVariant(ZeString::FromUTF8(time)));
    preset.SetAttribute("EMail", ZeVariant(ZeString("someone@example.org")));
    preset.SetAttribute("PresetID", ZeVariant(ZeString("ZeFuzzSynth")));
    if (favourite)
        preset.SetAttribute("Favourite", ZeVariant(int32_t(1)));
    ZeXMLElement* settings = preset.AddSubItem(ZeString("Settings"));
    settings->SetAttribute("Cutoff", ZeVariant(0.25));
    settings->SetAttribute("Mode", ZeVariant(int32_t(3)));
    settings->GetValue() = ZeVariant(ZeString("text value"));
}

void WriteSeed(const fs::path& folder, const char* name, const std::string& body)
{
    std::ofstream(folder / name, std::ios::binary).write(body.data(), static_cast<std::streamsize>(body.size()));
}

void WriteSeeds(const fs::path& folder)
{
    fs::create_directories(folder);
    ZeXMLElement fresh;
    MakePreset(fresh, "Fresh Pad", "2026-02-01 09:30:00", true);
    ZeXMLElement older;
    MakePreset(older, "Older Bass", "2023-01-01 00:00:00", false);
    ZeXMLElement stamped;
    MakePreset(stamped, "Späť", "2025-12-24 18:00:00", false);
    const std::string freshHex = ZePresetExchange::EncodePreset(fresh).ToUTF8();
    WriteSeed(folder, "ok-empty", "OK\n");
    WriteSeed(folder, "not-ok", "ERROR: database unavailable\nsomething else\n");
    WriteSeed(folder, "one", "OK\n" + freshHex + "\n");
    WriteSeed(folder, "mixed",
              "OK\r\n" + freshHex + "\r\n\r\n" + ZePresetExchange::EncodePreset(older).ToUTF8() + "\r\nZZ12\r\n  " +
                  ZePresetExchange::EncodePreset(stamped).ToUTF8() + "  \r\nok\r\n");
    WriteSeed(folder, "forms",
              "ok\n" + HexOfStored(fresh, false) + "\n" + HexOfStored(stamped, true) + "\n" +
                  HexOfText("<preset name=\"Text\" ExchangeIndex=\"2026-01-05 01:02:03\"/>", false) + "\n" +
                  HexOfText("<preset name=\"NoTime\"/>", true) + "\n");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ze::detail::WriteFuzzSeedsWhenAsked([](const char* folder) { WriteSeeds(folder); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The stream only reads the borrowed bytes.
    ZeMemoryStream answer;
    answer.AttachBuffer(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
    bool ok = false;
    const ZeString first = ZePresetExchange::ReadFirstLine(answer, ok);
    FuzzCheck(ok == first.EqualsNoCase(ZeString("OK")), "the first line decides");
    const int32_t presetLines = CountPresetLines(answer);

    ZeXMLElement tree;
    MakeTree(tree);
    ZeMemoryStream log;
    const ZePresetExchangeResult result = Import(tree, answer, log);
    CheckImported(tree, result, presetLines);

    ZeXMLElement again;
    if (!SaveAndLoad(tree, again))
        return 0;
    FuzzCheck(!ze::detail::TreeFitsStoredForm(tree) || again.Compare(tree) == 0, "the saved tree loads back equal");

    // The reloaded tree's exchange folder carries this exchange's time stamp: an import of the
    // same answer at the same time sees the same presets, and adds again only those newer than it.
    ZeXMLElement* folder = ExchangeFolder(again);
    FuzzCheck(folder != nullptr, "the exchange folder is saved");
    const int32_t before = CountSubItems(*folder);
    ZeMemoryStream secondLog;
    const ZePresetExchangeResult second = Import(again, answer, secondLog);
    FuzzCheck(second.added + second.already == result.added + result.already, "the same presets are read again");
    FuzzCheck(second.added <= result.added, "a preset seen at the last exchange is not added again");
    FuzzCheck(CountSubItems(*ExchangeFolder(again)) == before + second.added, "the second import's presets are added");
    return 0;
}
