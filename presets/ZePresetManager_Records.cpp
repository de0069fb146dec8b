// Preset records: the normalisation pass, compression and expansion, exchange tags, names and identities.
#include "presets/ZePresetManager.h"

#include "core/ZeException.h"
#include "io/ZeFileStream.h"
#include "io/ZeMemoryStream.h"
#include "presets/ZePresetManager_Internal.h"

namespace
{
// Converts preset trees between plain and compressed records, in memory or in the preset file, and
// tags, names and identifies presets. The compressing and expanding walks descend through elements
// that are not presets and stop at the presets themselves. Each counts its changes, and a nameless
// preset can end the walk, which the public methods report as 0. The file methods write back only
// when the count is positive, so an aborted pass leaves the file as it was.
const ZeString kPreset("preset");
const ZeString kDirectory("Directory");

// Covers the space and the control characters below it, such as tab and line feed.
bool IsBlank(char16_t c) noexcept
{
    return c <= 32;
}

// Moves the sub-folders' contents of the online exchange folder to its end, round after round,
// until it has no sub-folder left. True when anything was flattened.
bool FlattenOnlineExchange(ZeXMLElement& tree)
{
    ZeXMLElement* exchange = tree.FindSubItemByAttribute(kDirectory, ZeString("Name"),
                                                         ZeVariant(ZeString(ZePresetManager::kOnlineExchangeFolder)));
    if (!exchange)
        return false;
    bool flattened = false;
    // A nested folder is copied up like any other item and handled in a later round. If A holds a
    // preset and folder B, the first round moves both up and drops A, and the second empties B.
    // The copies must be made before the removal, which takes the folder's items with it.
    while (ZeXMLElement* folder = exchange->FindSubItem(kDirectory))
    {
        for (ZeXMLElement* item = folder->GetFirstSubItem(); item; item = item->GetNext())
            exchange->AddSubItem(item->GetName())->Assign(*item);
        exchange->RemoveSubItem(folder);
        flattened = true;
    }
    return flattened;
}

// The plain preset becomes its compressed form: its whole element deflated into its value.
void CompressPreset(ZeXMLElement& preset)
{
    // These four must be read before Clear wipes the attributes. They are put back outside the
    // deflated bytes so that they can be read without expanding the preset.
    const ZeString name = preset.GetAttributeString("name", ZeString());
    const ZeString info = preset.GetAttributeString("info", ZeString());
    const bool favourite = preset.FindAttribute("Favourite") != nullptr;
    const bool exchange = preset.FindAttribute("ExchangeIndex") != nullptr;
    ZeMemoryStream bytes;
    preset.SaveToStream(bytes, false);
    preset.Clear();
    preset.SetAttribute("name", ZeVariant(name));
    if (!info.IsEmpty())
        preset.SetAttribute("info", ZeVariant(info));
    preset.SetAttribute("compressed", ZeVariant(int8_t(1)));
    if (favourite)
        preset.SetAttribute("Favourite", ZeVariant(int8_t(1)));
    // Only the presence of the tag is carried over, with 0 as its value; the earlier value remains
    // inside the deflated bytes.
    if (exchange)
        preset.SetAttribute("ExchangeIndex", ZeVariant(int32_t(0)));
    preset.SetBuffer(bytes.GetData(), bytes.GetSize(), true);
}

// Normalises the presets below element; false when a nameless preset with content stops the pass.
// A preset's own content belongs to its owner and is not walked.
bool NormalizeBelow(ZeXMLElement& element, int32_t& count)
{
    ZeXMLElement* item = element.GetFirstSubItem();
    while (item)
    {
        // Fetched first because the item may be removed below.
        ZeXMLElement* next = item->GetNext();
        if (ze::detail::IsPresetElement(*item))
        {
            if (!item->FindAttribute("name"))
            {
                // A nameless preset without attributes or sub-items is simply dropped, and this
                // does not raise the count.
                if (item->GetAttributeCount() > 0 || item->GetSubItemCount() > 0)
                    return false;
                element.RemoveSubItem(item);
            }
            else if (!ze::detail::IsPresetCompressed(*item))
            {
                CompressPreset(*item);
                ++count;
            }
        }
        else if (!NormalizeBelow(*item, count))
            return false;
        item = next;
    }
    return true;
}

// Stricter than NormalizeBelow: even an empty nameless preset stops this walk. Presets that are
// already plain are passed over and not counted.
bool ExpandBelow(ZeXMLElement& element, int32_t& count)
{
    for (ZeXMLElement* item = element.GetFirstSubItem(); item; item = item->GetNext())
    {
        if (!ze::detail::IsPresetElement(*item))
        {
            if (!ExpandBelow(*item, count))
                return false;
            continue;
        }
        if (!item->FindAttribute("name"))
            return false;
        if (!ze::detail::IsPresetCompressed(*item))
            continue;
        // Saved because the next call loads the expanded content over the same element. The outer
        // name is then set again, so a name changed while the preset was compressed wins over the
        // one inside.
        const ZeString outerName = item->GetAttributeString("name", ZeString());
        ze::detail::LoadPresetBuffer(*item, *item);
        // Otherwise the plain record could still be taken for a compressed one.
        item->RemoveAttribute("compressed");
        item->SetAttribute("name", ZeVariant(outerName));
        ++count;
    }
    return true;
}

// Changes only the name on the element itself; a name inside compressed content stays as it is.
void NormalizeNamesBelow(ZeXMLElement& element)
{
    for (ZeXMLElement* item = element.GetFirstSubItem(); item; item = item->GetNext())
    {
        if (!ze::detail::IsPresetElement(*item))
        {
            NormalizeNamesBelow(*item);
            continue;
        }
        ZeXMLAttribute* name = item->FindAttribute("name");
        if (!name)
            continue;
        ZeString text = name->GetValue().ToString();
        text.Trim();
        // Each inner run of blanks and control characters keeps only its last character.
        std::u16string kept;
        const std::u16string units = text.ToUTF16();
        // A blank is skipped when another blank follows it. A space and a tab between two words
        // therefore leave just the tab.
        for (size_t i = 0; i < units.size(); ++i)
            if (!(IsBlank(units[i]) && i + 1 < units.size() && IsBlank(units[i + 1])))
                kept.push_back(units[i]);
        name->GetValue() = ZeVariant(ZeString::FromUTF16(kept));
    }
}
// The file's tree; false (and nothing said) when it cannot be read.
bool LoadQuietly(ZeXMLElement& tree, const ZeString& path)
{
    try
    {
        tree.LoadFromFile(path);
        return true;
    }
    catch (const ZeException&)
    {
        return false;
    }
}
} // namespace

namespace ze::detail
{
bool IsPresetElement(const ZeXMLElement& element) noexcept
{
    return element.GetName().EqualsNoCase(kPreset);
}

bool IsFolderElement(const ZeXMLElement& element) noexcept
{
    return element.GetName().EqualsNoCase(kDirectory);
}
} // namespace ze::detail

int32_t ZePresetManager::NormalizePresetTree(ZeXMLElement& tree)
{
    // Flattening counts as one change, so that a file is saved even if no preset needed
    // compressing.
    int32_t count = FlattenOnlineExchange(tree) ? 1 : 0;
    if (ze::detail::IsPresetElement(tree))
        return count;
    // Presets compressed before the stop stay compressed in the tree, although the result is 0. A
    // caller that gets 0 can't assume an unchanged tree.
    if (!NormalizeBelow(tree, count))
        return 0;
    return count;
}

int32_t ZePresetManager::ExpandAllPresets(ZeXMLElement& tree)
{
    int32_t count = 0;
    if (!ExpandBelow(tree, count))
        return 0;
    return count;
}

void ZePresetManager::CompressPresetFile()
{
    const ZeString path = GetPresetFilePath(false);
    ZeXMLElement tree;
    if (!LoadQuietly(tree, path))
        return;
    if (NormalizePresetTree(tree) > 0)
        tree.SaveToFile(path, false);
}

void ZePresetManager::ExpandPresetFile()
{
    const ZeString path = GetPresetFilePath(false);
    ZeXMLElement tree;
    if (!LoadQuietly(tree, path) || ExpandAllPresets(tree) <= 0)
        return;
    // Plain XML text whatever the ZBL switch says; the file stream replaces the old file only
    // once the new one is complete.
    ZeFileStream file(path, ZeFileStream::kWrite | ZeFileStream::kCreate);
    tree.SaveXML(file, false, false);
    file.Close();
}

// Without all, presets that already carry a tag keep it and are not counted. The result includes
// the sub-folders at any depth.
int32_t ZePresetManager::SetExchangeIndex(ZeXMLElement& folder, bool all, const ZeString& text)
{
    int32_t count = 0;
    for (ZeXMLElement* item = folder.GetFirstSubItem(); item; item = item->GetNext())
    {
        if (ze::detail::IsPresetElement(*item) && (all || !item->FindAttribute("ExchangeIndex")))
        {
            item->SetAttribute("ExchangeIndex", ZeVariant(text));
            ++count;
        }
    }
    for (ZeXMLElement* item = folder.GetFirstSubItem(); item; item = item->GetNext())
        if (ze::detail::IsFolderElement(*item))
            count += SetExchangeIndex(*item, all, text);
    return count;
}

void ZePresetManager::NormalizePresetNames(ZeXMLElement& tree)
{
    NormalizeNamesBelow(tree);
}

// A compressed preset is identified by its stored value, another by its attributes in their order,
// for example "name=Bass;info=Warm;". Presets with sub-items are refused by exception, as their
// content would not show in that text.
ZeString ZePresetManager::GetPresetIdentity(ZeXMLElement& preset)
{
    if (preset.GetSubItemCount() > 0)
        throw ZeException("", "Cannot merge presets without names.");
    const ZeXMLAttribute* compressed = preset.FindAttribute("compressed");
    if (!preset.GetValue().IsEmpty() && compressed && compressed->GetValue().ToInt() != 0)
        return preset.GetValue().ToString();
    ZeString identity;
    for (const ZeXMLAttribute& attribute : preset.GetAttributeList())
    {
        // Left out so that tagging a preset does not change its identity.
        if (attribute.GetName().Text().EqualsNoCase(ZeString("ExchangeIndex")))
            continue;
        identity.Append(attribute.GetName().Text());
        identity.AppendChar(u'=');
        identity.Append(attribute.GetValue().ToString());
        identity.AppendChar(u';');
    }
    return identity;
}

ZeString ZePresetManager::NormalizePresetName(const ZeString& name)
{
    return name.Capitalized();
}
