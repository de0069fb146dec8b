// libFuzzer target: arbitrary bytes as the definition tree of a compiled style, read back into the
// style editor's window by its entries' Load (every section: metrics, colours, fonts, image sets,
// painters and their images), as the editor reads a style it exported. The tree is loaded in any
// form the loader knows and becomes the index of a style library whose data block holds the
// resources of two styles the editor exported on start (its defaults, and an edited one with small
// images, an alpha mask and a system font) and of the style the program ships, so that the
// "resource" items of the tree find their images, fonts and masks, or fail to. A style the editor
// cannot read must end in the framework's own error, with a message; a style it reads must export
// again, and from its second export on, a style read back from its export must export to the same
// definition.
//
// Before each input the editor reads its exported defaults, so that every input starts from the
// same state. HOME points at an empty temporary folder (the imported fonts and the exports go
// there). The program's resource file comes from ZE_FUZZ_RESOURCE_FILE
// (build/app/zevellumareditor.zerf), the shipped style from ZE_FUZZ_STYLE_FILE
// (build/app/ZeVellumars/Charcoal.zestyle) or, without it, from the resource file. The fonts go
// through fontconfig, which keeps its configuration until the process ends (suppressed below).
//
// Input: the tree's bytes, optionally followed by "\n@@image " and a resource id, a line break and
// the bytes of that resource. The resource item of that id (added when the tree has none) is
// pointed at those bytes, stored uncompressed after the data block. Set ZE_STYLE_LOAD_FUZZ_SEEDS to
// a folder to have the three trees written there as XML text on start (the seeds of
// fuzz/corpus/styleload); the seeds name offsets into the data block made on start, so they are
// written again when the editor's exports change.
#include "controls/ZeStandardControls.h"
#include "core/ZeException.h"
#include "core/text/ZeString.h"
#include "dialogs/ZeMessageDialog.h"
#include "editor/ColorSections.h"
#include "editor/EditorFileDialogs.h"
#include "editor/FontSections.h"
#include "editor/StyleEditorWindow.h"
#include "editor/StyleSections.h"
#include "editor/TreeItem.h"
#include "fuzz/ZeFuzzSupport.h"
#include "graphics/fonts/ZeFont.h"
#include "graphs/special/ZeFontSelector.h"
#include "gui/ZeGuiModule.h"
#include "gui/windowing/ZeHeadlessWindowSystem.h"
#include "io/ZeMemoryStream.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeMessageBox.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
void Fail(const char* message)
{
    std::fprintf(stderr, "ze_style_load_fuzz: %s\n", message);
    std::abort();
}

void IgnoreBox(const ZeMessageBoxRequest&)
{
}

int32_t AnswerNone(const ZeMessageBoxRequest&)
{
    return -1;
}

bool NoFile(ZeControl*, const ZeString&, const ZeString&, ZeString&)
{
    return false;
}

struct FuzzModule : ZeWindowsModule
{
    int32_t Main() override { return 0; }
};

struct World
{
    FuzzModule module;
    std::unique_ptr<StyleEditorWindow> editor;
    std::string folder;
    /// The exported defaults, read before each input.
    std::unique_ptr<ZeResourceLibrary> defaults;
    /// The resources of both exported styles, one after the other.
    std::vector<uint8_t> data;
};

World* g_world = nullptr;

/// Exports the editor's style as <folder>/<name>.zerdef and answers its compiled library.
std::unique_ptr<ZeResourceLibrary> Export(const std::string& name)
{
    const std::string folder = g_world->folder + "/" + name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    g_world->editor->WriteStyle(ZeString::FromUTF8(folder + "/style.zerdef"));
    auto library = std::make_unique<ZeResourceLibrary>();
    library->LoadFromFile(ZeString::FromUTF8(folder + "/style.zestyle"));
    return library;
}

// Changes values of several sections, with images small enough to keep the seeds small.
void Edit(StyleEditorWindow& editor)
{
    auto* tree = dynamic_cast<TreeControlItem*>(editor.FindEntry("treecontrol"));
    tree->invertLineColor = 1;
    editor.settings.colors[0] = ZeColor::FromRGBA(0x33, 0x66, 0xCC, 0xFF);
    editor.settings.alphas[0] = 0.5f;
    auto* shadows = dynamic_cast<ContentRenderingSection*>(editor.FindEntry("contentrendering"));
    shadows->shadows[3] = 100;
    auto* bitmaps = dynamic_cast<MessageImagesSection*>(editor.FindEntry("bitmap"));
    bitmaps->invert = 1;
    bitmaps->oversampling = 3;
    bitmaps->images[1]->SetSize(6, 4);
    for (int32_t i = 0; i < 24; ++i)
        bitmaps->images[1]->GetPixels()[i] = 0x80102030u + uint32_t(i);
    auto* marks = dynamic_cast<CheckMarkImagesSection*>(editor.FindEntry("controlcheckbox"));
    marks->oversampling = 2;
    marks->images[2]->SetSize(5, 5);
    for (int32_t i = 0; i < 25; ++i)
        marks->images[2]->GetPixels()[i] = uint32_t(i * 10) << 24 | 0x00FFFFFFu;
    auto* fonts = dynamic_cast<FontsSection*>(editor.FindEntry("fonts"));
    FontSection& bold = *fonts->fonts[1];
    bold.chooser->bold = true;
    bold.chooser->height = 17;
    bold.ApplyChooser();
    fonts->fonts[6]->systemFont = true;
}

void ReadInto(ZeResourceLibrary& library)
{
    g_world->editor->GetRootItem()->Load(library, library.GetIndex());
}

// Shifts the offsets of the tree's resource items by base bytes.
void ShiftResources(ZeXMLElement& tree, int64_t base)
{
    ZeXMLElement* resources = tree.FindSubItem(ZeString("resources"));
    if (!resources)
        return;
    ZeXMLSubItemIterator iterator;
    iterator.Start(*resources, ZeString("resource"));
    while (iterator.NextWithPrefix())
    {
        ZeXMLElement* item = iterator.GetCurrent();
        if (item->HasAttribute(ZeHashedString("offset")))
            item->SetAttribute(ZeHashedString("offset"),
                               ZeVariant(static_cast<int32_t>(item->GetAttribute().ToInt() + base)));
    }
}

// The style the program ships: from ZE_FUZZ_STYLE_FILE, else the "zestyle" resource of the
// program's resource file.
void LoadShippedStyle(ZeResourceLibrary& style)
{
    if (const char* path = std::getenv("ZE_FUZZ_STYLE_FILE"))
        style.LoadFromFile(ZeString::FromUTF8(path));
    else if (ZeResourceLibrary::BuiltIn().HasResource(ZeString("zestyle")))
        style.LoadFromStream(ZeResourceLibrary::BuiltIn().GetResource(ZeString("zestyle")).GetStream());
    else
        Fail("set ZE_FUZZ_STYLE_FILE to a style file (build/app/ZeVellumars/Charcoal.zestyle)");
}

// The library's tree as XML text, its resources found at base in the data block; with fill, the
// resources of the fill tree (at the start of the data block) that the library lacks are added (the
// shipped style has no check mark images, which the editor always writes and reads).
void WriteSeed(const ZeResourceLibrary& library, int64_t base, const char* folder, const char* name,
               const ZeXMLElement* fill = nullptr)
{
    ZeXMLElement shifted;
    shifted.Assign(library.GetIndex());
    ShiftResources(shifted, base);
    if (fill != nullptr)
    {
        ZeXMLElement* resources = shifted.FindOrAddSubItem(ZeString("resources"));
        for (ZeXMLElement* item = fill->FindSubItem(ZeString("resources"))->GetFirstSubItem(); item != nullptr;
             item = item->GetNext())
        {
            const ZeString id = item->GetAttributeString(ZeHashedString("id"), ZeString());
            if (!library.HasResource(id))
                resources->AddSubItem(ZeString())->Assign(*item);
        }
    }
    shifted.SaveXMLToFile(ZeString::FromUTF8(std::string(folder) + "/" + name), false);
}

void AppendDataBlock(const ZeResourceLibrary& library)
{
    const ZeMemoryBlock& block = library.GetDataBlock();
    g_world->data.insert(g_world->data.end(), block.GetData(), block.GetData() + block.GetSize());
}

// A TGA or mask header asks for up to 65535 x 65535 (16384 x 16384) pixels, which the decoders size
// before they read them: within the caps by design, but such a picture only tests the allocator
// and the fuzzer's memory limit.
bool IsHugeImage(const ze::detail::StyleFuzzInput& input)
{
    if (!input.hasImage || input.imageSize < 18)
        return false;
    const uint8_t* b = input.image;
    if (b[0] == 'M' && b[1] == 'A' && b[2] == 'S' && b[3] == 'K')
    {
        const int64_t width = b[4] | (b[5] << 8) | (int64_t{b[6]} << 16);
        const int64_t height = b[8] | (b[9] << 8) | (int64_t{b[10]} << 16);
        return width * height > (int64_t{1} << 22);
    }
    const int64_t width = b[12] | (b[13] << 8);
    const int64_t height = b[14] | (b[15] << 8);
    return width * height > (int64_t{1} << 22);
}

/// The definition a style exports as, as bytes to compare.
std::string DefinitionBytes(const std::string& name)
{
    ZeXMLElement definition;
    definition.LoadFromFile(ZeString::FromUTF8(g_world->folder + "/" + name + "/style.zerdef"));
    ZeMemoryStream stream;
    definition.SaveToStream(stream, false);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
}

/// The definition a style exports as, as XML text beside the export folder, for the one who looks
/// into a failure.
void WriteDefinitionText(const std::string& name)
{
    ZeXMLElement definition;
    definition.LoadFromFile(ZeString::FromUTF8(g_world->folder + "/" + name + "/style.zerdef"));
    definition.SaveXMLToFile(ZeString::FromUTF8(g_world->folder + "/" + name + ".xml"), false);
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
    SetFileQuestion(&NoFile);
    char pattern[] = "/tmp/ze_style_load_fuzz_XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        Fail("no temporary folder");
    setenv("HOME", pattern, 1);
    unsetenv("XDG_DATA_HOME");
    const char* resources = std::getenv("ZE_FUZZ_RESOURCE_FILE");
    if (resources == nullptr)
        Fail("set ZE_FUZZ_RESOURCE_FILE to the program's resource file");
    ZeFont::InitializeLibrary();
    ZeResourceLibrary::BuiltIn().LoadFromFile(ZeString::FromUTF8(resources));
    ZeRegisterStandardControls();
    ZeRegisterStandardDialogs();
    g_world = new World;
    g_world->folder = pattern;
    // A run that ends normally takes its folder with it; one that fails leaves it to be looked into.
    std::atexit(
        []
        {
            std::error_code error;
            std::filesystem::remove_all(g_world->folder, error);
        });
    g_world->module.SetApplicationName(ZeString("ZeVellumarEditor"));
    g_world->module.InitializeGUI(nullptr, nullptr, std::make_unique<ZeHeadlessWindowSystem>());
    g_world->editor = std::make_unique<StyleEditorWindow>(g_world->module.GetRootWindow());
    g_world->editor->LayoutWindow();

    g_world->defaults = Export("defaults");
    Edit(*g_world->editor);
    std::unique_ptr<ZeResourceLibrary> edited = Export("edited");
    ZeResourceLibrary shipped;
    LoadShippedStyle(shipped);
    AppendDataBlock(*g_world->defaults);
    const auto editedBase = static_cast<int64_t>(g_world->data.size());
    AppendDataBlock(*edited);
    const auto shippedBase = static_cast<int64_t>(g_world->data.size());
    AppendDataBlock(shipped);
    if (const char* seeds = std::getenv("ZE_STYLE_LOAD_FUZZ_SEEDS"))
    {
        WriteSeed(*g_world->defaults, 0, seeds, "defaults.xml");
        WriteSeed(*edited, editedBase, seeds, "edited.xml");
        WriteSeed(shipped, shippedBase, seeds, "charcoal.xml", &g_world->defaults->GetIndex());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ze::detail::StyleFuzzInput input = ze::detail::SplitStyleFuzzInput(data, size);
    if (IsHugeImage(input))
        return 0;
    ZeXMLElement tree;
    if (!ze::detail::LoadStyleFuzzTree(input, tree))
        return 0;
    try
    {
        ReadInto(*g_world->defaults);
        if (input.hasImage)
            ze::detail::ReplaceStyleFuzzImage(tree, input, static_cast<int64_t>(g_world->data.size()));
        ZeMemoryStream file;
        ze::detail::WriteStyleFuzzFile(tree, g_world->data, input, file);
        ZeResourceLibrary library;
        try
        {
            library.LoadFromStream(file);
        }
        catch (const ZeException&)
        {
            // The library reader's refusal: fuzzed by the style definition target.
            return 0;
        }
        try
        {
            ReadInto(library);
        }
        catch (const ZeException& failure)
        {
            // The framework's own error for a style the editor cannot read says what is wrong.
            if (failure.GetMessage().IsEmpty())
                Fail("a refusal without a message");
            return 0;
        }
        // What was read exports, and from the second export on a style read back from its own export
        // exports to the same definition. (The first export may still differ: a state turned on with
        // nothing to paint leaves its upright element out and keeps only the turned one, which sets
        // the blend mode, so it reads back turned off.)
        std::unique_ptr<ZeResourceLibrary> first = Export("first");
        ReadInto(*first);
        std::unique_ptr<ZeResourceLibrary> second = Export("second");
        ReadInto(*second);
        Export("third");
        if (DefinitionBytes("second") != DefinitionBytes("third"))
        {
            WriteDefinitionText("second");
            WriteDefinitionText("third");
            Fail("a style read back from its export exports to another definition (second.xml and third.xml in "
                 "the temporary folder show both)");
        }
    }
    catch (const std::bad_alloc&)
    {
        // A style must not be able to exhaust memory: sizes and counts are capped by the readers.
        std::abort();
    }
    return 0;
}
