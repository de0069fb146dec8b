// libFuzzer target: arbitrary bytes as a preset file's tree, through the operations the preset
// manager runs on every file it loads or merges: normalising, expanding, the flat list with its
// ids, and merging in each mode. A tree that loads must never crash them, and an id that finds a
// preset must find one with that id.
#include "core/ZeException.h"
#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "presets/ZePresetManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool Load(ZeXMLElement& tree, const uint8_t* data, size_t size)
{
    // The stream only reads the borrowed bytes.
    ZeMemoryStream stream;
    stream.AttachBuffer(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
    try
    {
        // A small inflation cap keeps each run short; the cap itself is fuzzed by the tree target.
        tree.LoadFromStream(stream, int64_t{1} << 24);
        return true;
    }
    catch (const ZeException&)
    {
        return false;
    }
}

/// Whether two attributes of the element or of a folder above it share a name: the reader takes
/// such elements as they stand, and which of the two a look-up meets depends on the look-ups
/// before it.
bool HasRepeatedAttribute(const ZeXMLElement& element)
{
    for (const ZeXMLElement* e = &element; e != nullptr; e = e->GetParent())
        for (const ZeXMLAttribute* a = e->GetFirstAttribute(); a != nullptr; a = a->GetNext())
            for (const ZeXMLAttribute* b = a->GetNext(); b != nullptr; b = b->GetNext())
                if (a->GetName().Text().EqualsNoCase(b->GetName().Text()))
                    return true;
    return false;
}

void CheckFlatList(ZeXMLElement& tree)
{
    ZeArray<ZeXMLElement*> list;
    ZePresetManager::CollectPresets(tree, list, false);
    for (int32_t i = 0; i < list.Count() && i < 256; ++i)
    {
        const ZeString id = ZePresetManager::GetPresetID(*list[i], list);
        const int32_t found = ZePresetManager::FindPresetIndex(tree, list, id);
        // Ids are paths of names joined by "~", or "~" and a position for a nameless preset: a name
        // holding "~" or a folder without a name gives an id that finds nothing, and a name that
        // starts with "~" reads as a position. Any other id that finds a preset must lead to one
        // that has that id (two presets may share a path), unless an element on the way repeats an
        // attribute's name.
        Check(found >= -1 && found < list.Count());
        if (found >= 0 && !id.IsEmpty() && id[0] != u'~' && !HasRepeatedAttribute(*list[i]) &&
            !HasRepeatedAttribute(*list[found]))
            Check(ZePresetManager::GetPresetID(*list[found], list) == id);
        try
        {
            ZeXMLElement expanded;
            ZePresetManager::ExpandPreset(*list[i], expanded);
            ZePresetManager::CopySharedAttributes(*list[i], expanded);
            (void)ZePresetManager::GetPresetIdentity(*list[i]);
        }
        catch (const ZeException&)
        {
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZeXMLElement tree;
    if (!Load(tree, data, size))
        return 0;
    CheckFlatList(tree);

    ZeXMLElement plain;
    Check(Load(plain, data, size));
    try
    {
        ZePresetManager::ExpandAllPresets(plain);
    }
    catch (const ZeException&)
    {
    }

    try
    {
        ZePresetManager::NormalizePresetNames(tree);
        ZePresetManager::NormalizePresetTree(tree);
    }
    catch (const ZeException&)
    {
    }
    CheckFlatList(tree);
    ZePresetManager::SetExchangeIndex(tree, false, ZeString("1"));

    // Merging the file into itself and into an empty tree, in each mode.
    for (int32_t mode = 0; mode < 3; ++mode)
    {
        ZeXMLElement target;
        Check(Load(target, data, size));
        try
        {
            ZePresetManager::MergePresets(target, plain, mode, mode, mode == 1, mode == 2);
        }
        catch (const ZeException&)
        {
        }
        ZeXMLElement empty;
        try
        {
            ZePresetManager::MergePresets(empty, tree, -1, mode, false, mode != 0);
        }
        catch (const ZeException&)
        {
        }
        CheckFlatList(empty);
    }

    // Whatever the operations left must still save as a tree that loads back, or be refused with
    // the writer's own error before anything is written (the binary form refuses names with a zero
    // character, which the text reader takes).
    ZeMemoryStream out;
    try
    {
        tree.SaveToStream(out, false);
    }
    catch (const ZeException&)
    {
        if (out.GetSize() != 0)
            std::abort();
        return 0;
    }
    out.Seek(0, ZeSeekOrigin::Begin);
    ZeXMLElement again;
    again.LoadFromStream(out);
    return 0;
}
