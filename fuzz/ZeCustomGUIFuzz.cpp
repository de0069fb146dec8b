// libFuzzer target: arbitrary bytes as a custom GUI project file, loaded by ZeCustomGUI::LoadFromFile
// (the settings, the eleven text styles with their faces, the TGA background and the items, then
// the background rendered with every item). A file that does not load must fail with the
// framework's own error and leave the project as it was; a project that loads must save through
// SaveToFile, and the saved file must load and save to the same tree. (A text that UTF-8 cannot
// carry, an unpaired surrogate that malformed UTF-8 of the input decodes to, is dropped by the save:
// then the saved file must load and save to the same tree as it.)
//
// The bytes go to one temporary file of the process, rewritten for each input. HOME points at an
// empty temporary folder, so that no template or font setting of the user's is read. A project with
// an item whose rendered frames would be huge is skipped (see HasHugeItem).
//
// Set ZE_CUSTOM_GUI_FUZZ_SEEDS to a folder to have the project saver write the seed files of
// fuzz/corpus/customgui there on start.
#include "core/ZeColor.h"
#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "core/text/ZeString.h"
#include "customgui/items/ZeCustomGUI.h"
#include "customgui/model/ZeCustomGUIFont.h"
#include "customgui/model/ZeCustomGUIItem.h"
#include "customgui/model/ZeCustomGUIKeys_Internal.h"
#include "graphics/fonts/ZeFont.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeMessageBox.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <unistd.h>

namespace
{
/// Aborts with the line of the check that failed.
void Check(bool condition, int line = __builtin_LINE())
{
    if (condition)
        return;
    std::fprintf(stderr, "ZeCustomGUIFuzz.cpp:%d: check failed\n", line);
    std::abort();
}

void IgnoreBox(const ZeMessageBoxRequest&)
{
}

int32_t AnswerNone(const ZeMessageBoxRequest&)
{
    return -1;
}

std::string* g_folder = nullptr;
ZeString* g_inputPath = nullptr;
ZeString* g_savedPath = nullptr;
/// The stored tree of a fresh project: what a failed load must leave.
std::string* g_fresh = nullptr;

/// The project's tree in the uncompressed binary form, as bytes to compare.
std::string TreeBytes(ZeCustomGUI& project)
{
    ZeXMLElement root;
    root.SetName(ZeString("CustomGUI"));
    ZeStoreContext context{ZeStoreContext::kSaving, &root};
    project.Store(context);
    ZeMemoryStream stream;
    root.SaveToStream(stream, false);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
}

/// The seeds: an empty project, and one with an item of every kind, settings and a text style off
/// their defaults and a small background, in the compressed binary form and as XML text.
void WriteSeeds(const std::string& folder)
{
    ZeCustomGUI empty;
    empty.SaveToFile(ZeString::FromUTF8(folder + "/empty.gui"));
    ZeCustomGUI project;
    project.settings.snap = 5;
    project.settings.globalText = 0.75;
    project.GetFont(7).face = ZeString("DejaVu Sans");
    project.GetFont(7).height = 14.5;
    project.background = ZeBitmap(4, 3);
    project.background.GetPixels()[5] = ZeColor::FromRGBA(1, 2, 3, 4).ToUInt32();
    const char* const kinds[] = {"Analyzer", "Button",   "Image",  "Knob", "Menu",  "Meter", "Needle", "Order",
                                 "Panel",    "Selector", "Slider", "Text", "Tuner", "Units", "XYPad"};
    int32_t n = 0;
    for (const char* kind : kinds)
    {
        ZeCustomGUIItem* item = project.AddItem(ZeCustomGUIItem::Create(ZeString::FromLatin1(kind)));
        item->name = ZeString::FromLatin1(kind);
        item->x = 10 * n;
        item->y = 5 * n++;
    }
    project.SaveToFile(ZeString::FromUTF8(folder + "/kinds.gui"));
    ZeXMLElement::SetDisableZBL(true);
    project.SaveToFile(ZeString::FromUTF8(folder + "/kinds_xml.gui"));
    ZeXMLElement::SetDisableZBL(false);
}

// The items render at load into images of their size: a button strip holds two frames, a
// selector's one per entry, a menu's one per value image. An item whose frames take more than
// 1 << 22 pixels is within the caps by design (a million pixels a side), but such a project only
// tests the allocator and the fuzzer's memory limit; it is skipped. The size is read as the loader
// reads it.
bool HasHugeItem(const ZeString& path)
{
    ZeXMLElement root;
    try
    {
        root.LoadFromFile(path);
    }
    catch (const ZeException&)
    {
        return false;
    }
    static const ZeHashedString kSize("Size");
    static const ZeHashedString kItemsText("ItemsText");
    for (ZeXMLElement* item = root.GetFirstSubItem(); item != nullptr; item = item->GetNext())
    {
        if (!item->GetName().EqualsNoCase(ZeString("Item")) || !item->HasAttribute(kSize))
            continue;
        const ZePoint size = ZeXMLElement::ParsePointText(item->GetAttribute().ToString());
        const int64_t width = ze::detail::ClampDesignLength(size.x);
        const int64_t height = ze::detail::ClampDesignLength(size.y);
        if (width <= 0 || height <= 0)
            continue;
        int64_t frames = 2;
        for (ZeXMLElement* sub = item->GetFirstSubItem(); sub != nullptr; sub = sub->GetNext())
            ++frames;
        if (item->HasAttribute(kItemsText))
        {
            const ZeString entries = item->GetAttribute().ToString();
            for (int32_t i = 0; i < entries.Length(); ++i)
                frames += entries[i] == u';' ? 1 : 0;
        }
        if (width * height > (int64_t{1} << 22) / frames)
            return true;
    }
    return false;
}

template <class Text> bool HasUnpairedSurrogate(const Text& text)
{
    for (int32_t i = 0; i < text.Length(); ++i)
    {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.Length() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            ++i;
        else if (c >= 0xD800 && c <= 0xDFFF)
            return true;
    }
    return false;
}

/// Whether a name or a text of the tree holds a unit that its UTF-8 form drops.
bool HoldsUnpairedSurrogate(const ZeXMLElement& element, int32_t depth = 0)
{
    if (depth > 256 || HasUnpairedSurrogate(element.GetName()) ||
        (element.GetValue().GetType() == ZeVariantType::Text && HasUnpairedSurrogate(element.GetValue().ToString())))
        return true;
    for (ZeXMLAttribute* a = element.GetFirstAttribute(); a != nullptr; a = a->GetNext())
        if (HasUnpairedSurrogate(a->GetName().Text()) ||
            (a->GetValue().GetType() == ZeVariantType::Text && HasUnpairedSurrogate(a->GetValue().ToString())))
            return true;
    for (ZeXMLElement* sub = element.GetFirstSubItem(); sub != nullptr; sub = sub->GetNext())
        if (HoldsUnpairedSurrogate(*sub, depth + 1))
            return true;
    return false;
}

bool WriteInput(const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen((*g_folder + "/input.gui").c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}
} // namespace

// Fontconfig keeps its configuration for the life of the process (the faces are looked up through
// it): not a leak of a run.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZeMessageBox::SetHook(&IgnoreBox);
    ZeMessageBox::SetQuestionHook(&AnswerNone);
    char pattern[] = "/tmp/ze_custom_gui_fuzz_XXXXXX";
    Check(mkdtemp(pattern) != nullptr);
    g_folder = new std::string(pattern);
    setenv("HOME", pattern, 1);
    unsetenv("XDG_DATA_HOME");
    g_inputPath = new ZeString(ZeString::FromUTF8(*g_folder + "/input.gui"));
    g_savedPath = new ZeString(ZeString::FromUTF8(*g_folder + "/saved.gui"));
    ZeFont::InitializeLibrary();
    if (const char* seeds = std::getenv("ZE_CUSTOM_GUI_FUZZ_SEEDS"))
        WriteSeeds(seeds);
    ZeCustomGUI fresh;
    g_fresh = new std::string(TreeBytes(fresh));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Check(WriteInput(data, size));
    if (HasHugeItem(*g_inputPath))
        return 0;
    ZeCustomGUI project;
    try
    {
        project.LoadFromFile(*g_inputPath);
    }
    catch (const ZeException&)
    {
        // The framework's own error: the project keeps what it had.
        Check(TreeBytes(project) == *g_fresh);
        Check(project.filePath.IsEmpty());
        return 0;
    }
    catch (const std::bad_alloc&)
    {
        // A project file must not be able to exhaust memory: the readers cap sizes and counts.
        std::abort();
    }

    // What loaded saves, and the saved file loads back to the same project. A project with units
    // that UTF-8 cannot carry loses them in the save: then the reloaded project must save and load
    // back to itself.
    const std::string loaded = TreeBytes(project);
    project.SaveToFile(*g_savedPath);
    ZeCustomGUI again;
    again.LoadFromFile(*g_savedPath);
    const std::string reloaded = TreeBytes(again);
    if (reloaded == loaded)
        return 0;
    ZeXMLElement root;
    root.SetName(ZeString("CustomGUI"));
    ZeStoreContext context{ZeStoreContext::kSaving, &root};
    project.Store(context);
    Check(HoldsUnpairedSurrogate(root));
    again.SaveToFile(*g_savedPath);
    ZeCustomGUI third;
    third.LoadFromFile(*g_savedPath);
    Check(TreeBytes(third) == reloaded);
    return 0;
}
