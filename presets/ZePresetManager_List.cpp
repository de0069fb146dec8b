// The flat preset list, preset ids, the names of the top-level presets and the selection operations.
#include "presets/ZePresetManager.h"

#include "core/ZeException.h"
#include "core/numeric/ZeGlobalRandom.h"
#include "io/ZeTextHelpers.h"
#include "presets/ZePresetManager_Internal.h"
#include "presets/ZePresetObject.h"

#include <algorithm>
#include <vector>

namespace
{
const ZeString kDirectory("Directory");
const ZeString kName("Name");

ZeString FolderName(const ZeXMLElement& folder)
{
    return folder.GetAttributeString(kName, ZeString());
}

// Compares addresses, not content, so the preset must be the very element held in the list. Gives
// -1 when it is not there.
int32_t PositionIn(const ZeArray<ZeXMLElement*>& list, const ZeXMLElement* preset) noexcept
{
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list[i] == preset)
            return i;
    return -1;
}

// Presets without a name are identified by position: position 3 gives "~3", which FindPresetIndex
// reads back.
ZeString IndexId(int32_t position)
{
    ZeString id("~");
    id.Append(ZeString::FromInteger(position));
    return id;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// List and ids

int32_t ZePresetManager::CompareFolderNames(const ZeXMLElement* a, const ZeXMLElement* b) noexcept
{
    return ZeCompareElementsByName(*a, *b);
}

void ZePresetManager::SortFolders(ZeArray<ZeXMLElement*>& folders)
{
    folders.Sort(&CompareFolderNames);
}

// Appends the folder's own presets in stored order, then those of its subfolders sorted by name,
// depth first. The list is not cleared, which the recursion relies on. Positions in the result are
// what indexes and "~n" ids refer to, so a change of order changes their meaning.
void ZePresetManager::CollectPresets(ZeXMLElement& folder, ZeArray<ZeXMLElement*>& list, bool skipRandomizer)
{
    const ZeXMLElement* skipped[2] = {nullptr, nullptr};
    if (skipRandomizer && !GetSecretFeatures())
    {
        // Looked up only in the folder passed in. The recursive calls pass false, so folders of
        // the same names deeper down are still collected.
        skipped[0] = folder.FindSubItemByAttribute(kDirectory, kName, ZeVariant(ZeString(kRandomizerFolder)));
        skipped[1] = folder.FindSubItemByAttribute(kDirectory, kName, ZeVariant(ZeString(kRandomizerMultiFolder)));
    }
    ZeArray<ZeXMLElement*> folders;
    for (ZeXMLElement* item = folder.GetFirstSubItem(); item; item = item->GetNext())
    {
        if (ze::detail::IsPresetElement(*item))
            list.Add(item);
        else if (ze::detail::IsFolderElement(*item) && item != skipped[0] && item != skipped[1])
            folders.Add(item);
    }
    SortFolders(folders);
    for (ZeXMLElement* sub : folders)
        CollectPresets(*sub, list, false);
}

// Joins the folder names and the preset name with "~": a preset Sub in Deep inside Bass gives
// "Bass~Deep~Sub". The walk stops at the root, the element without a parent, whose name is not
// part of the path.
ZeString ZePresetManager::GetPresetPath(const ZeXMLElement& preset)
{
    ZeString path = preset.GetAttributeString(kName, ZeString());
    for (const ZeXMLElement* folder = preset.GetParent(); folder && folder->GetParent(); folder = folder->GetParent())
    {
        ZeString front = FolderName(*folder);
        front.AppendChar(u'~');
        front.Append(path);
        path = front;
    }
    return path;
}

// A name attribute, even an empty one, leads to the path form; only a preset without the attribute
// gets an id that depends on the list.
ZeString ZePresetManager::GetPresetID(const ZeXMLElement& preset, const ZeArray<ZeXMLElement*>& list)
{
    if (preset.FindAttribute("name"))
        return GetPresetPath(preset);
    return IndexId(PositionIn(list, &preset));
}

ZeString ZePresetManager::GetPresetDisplayName(const ZeXMLElement& preset, const ZeArray<ZeXMLElement*>& list)
{
    if (const ZeXMLAttribute* name = preset.FindAttribute("name"))
        return name->GetValue().ToString();
    return IndexId(PositionIn(list, &preset));
}

// Reverses GetPresetID: "~3" is a position checked against the list, other text is a path walked
// folder by folder from the tree. Gives -1 for an empty id, a position out of range or a path that
// leads nowhere.
int32_t ZePresetManager::FindPresetIndex(ZeXMLElement& tree, const ZeArray<ZeXMLElement*>& list, const ZeString& id)
{
    if (id.IsEmpty())
        return -1;
    if (id[0] == u'~')
    {
        const int32_t position = id.Mid(1, id.Length() - 1).ToInt(10);
        return position >= 0 && position < list.Count() ? position : -1;
    }
    ZeArray<ZeString> parts;
    id.Split(u'~', parts, ZeString());
    // A "~" at the end is the path of a preset with an empty name in that folder: without its empty
    // part the folder's name would be taken for the name of a preset beside the folder.
    if (id[id.Length() - 1] == u'~')
        parts.Add(ZeString());
    ZeXMLElement* folder = &tree;
    for (int32_t i = 0; i + 1 < parts.Count(); ++i)
    {
        folder = folder->FindSubItemByAttribute(kDirectory, kName, ZeVariant(parts[i]));
        if (!folder)
            return -1;
    }
    const ZeXMLElement* preset =
        folder->FindSubItemByAttribute(ZeString("preset"), kName, ZeVariant(parts[parts.Count() - 1]));
    // A preset can exist in the tree yet be absent from the list, for instance in a folder
    // CollectPresets skipped; that also gives -1.
    return preset ? PositionIn(list, preset) : -1;
}

int32_t ZePresetManager::GetPresetCount()
{
    if (!IsAttached())
        return 0;
    LoadXML();
    ZeArray<ZeXMLElement*> list;
    CollectPresets(m_list->tree, list, true);
    return list.Count();
}

// ---------------------------------------------------------------------------------------------
// Selection

void ZePresetManager::SelectFromList(ZeControl* window, const ZeArray<ZeXMLElement*>& list, int32_t index)
{
    // The index is not checked here, so callers must bring it into the range of the list first.
    ZeXMLElement* preset = list[index];
    // Id and name are taken first: the owner's handlers may reload the tree under the list.
    const ZeString id = GetPresetID(*preset, list);
    const ZeString name = preset->GetAttributeString("name", ZeString());
    // The stored id and name change only after this returns; if it throws, the previous selection
    // stays recorded.
    ApplyPreset(*preset, window);
    m_currentPreset->id = id;
    m_currentPreset->name = name;
    UpdatePresetBar();
}

bool ZePresetManager::SelectRelativePreset(ZeControl* window, int32_t delta)
{
    if (!IsAttached())
        return false;
    LoadXML();
    ZeArray<ZeXMLElement*> list;
    CollectPresets(m_list->tree, list, true);
    const int64_t count = list.Count();
    if (count == 0)
        return false;
    // The sum is made in 64 bits so that a large delta cannot overflow. With no current preset the
    // index is -1, and a delta of 1 selects the first preset.
    int64_t i = int64_t(FindPresetIndex(m_list->tree, list, m_currentPreset->id)) + delta;
    // Makes a negative position wrap backwards, since % would keep the sign. With 5 presets, index
    // 0 and delta -1, -1 becomes 499 and 499 % 5 is 4, the last one. A step too large for the 100
    // rounds ends at 0.
    if (i < 0)
        i += 100 * count;
    if (i < 0)
        i = 0;
    SelectFromList(window, list, static_cast<int32_t>(i % count));
    DropPresetWindow();
    return true;
}

bool ZePresetManager::SelectRandomPreset(ZeControl* window)
{
    if (!IsAttached())
        return false;
    LoadXML();
    ZeArray<ZeXMLElement*> list;
    CollectPresets(m_list->tree, list, true);
    const uint64_t count = static_cast<uint64_t>(list.Count());
    if (count == 0)
        return false;
    int32_t candidate = 0;
    // Up to ten draws look for a preset other than the current one. The limit ends the loop when
    // there is only one preset, and then the last draw is selected even if it is the current one.
    for (int32_t draw = 0; draw < 10; ++draw)
    {
        candidate = static_cast<int32_t>((ZeGlobalRandom::Step() >> 16) % count);
        const ZeXMLElement& preset = *list[candidate];
        const ZeString id = preset.FindAttribute("name") ? GetPresetPath(preset) : IndexId(candidate);
        if (!id.EqualsNoCase(m_currentPreset->id))
            break;
    }
    SelectFromList(window, list, candidate);
    ZePresetEventArgs args;
    args.sender = this;
    args.object = this;
    // Raised after the selection is complete, so handlers see the new id and name.
    OnRandomPresetLoaded.ExecuteImmediately(args);
    DropPresetWindow();
    return true;
}

bool ZePresetManager::SelectPresetByIndex(ZeControl* window, int32_t index)
{
    if (!IsAttached())
        return false;
    LoadXML();
    ZeArray<ZeXMLElement*> list;
    CollectPresets(m_list->tree, list, true);
    if (list.Count() == 0)
        return false;
    // An index past the end selects the last preset. A negative one selects nothing but still
    // gives true, while SelectPresetInDirectory gives false for it.
    index = std::min(index, list.Count() - 1);
    if (index >= 0)
        SelectFromList(window, list, index);
    return true;
}

bool ZePresetManager::SelectPresetInDirectory(ZeControl* window, const ZeString& folderName, int32_t index)
{
    if (!IsAttached())
        return false;
    LoadXML();
    ZeXMLElement* folder = nullptr;
    try
    {
        folder = m_list->tree.FindOrAddSubItemByAttribute(kDirectory, kName, ZeVariant(folderName));
    }
    catch (const ZeException&)
    {
        return false;
    }
    ZeArray<ZeXMLElement*> list;
    // Takes in the presets of nested folders as well, so the index counts through the whole
    // branch, not just the folder's direct presets.
    CollectPresets(*folder, list, true);
    if (list.Count() == 0)
        return false;
    index = std::min(index, list.Count() - 1);
    if (index < 0)
        return false;
    SelectFromList(window, list, index);
    return true;
}

ZeXMLElement* ZePresetManager::GetTopLevelPreset(int32_t n)
{
    int32_t position = 0;
    // The type test comes first, so position advances only on presets and folders in between do
    // not count. The tree is used as it stands: m_list must already be set and loaded.
    for (ZeXMLElement* item = m_list->tree.GetFirstSubItem(); item; item = item->GetNext())
        if (ze::detail::IsPresetElement(*item) && position++ == n)
            return item;
    throw ZeException("", "Preset hasn't been found.");
}

void ZePresetManager::GetTopLevelPresetExpanded(int32_t n, ZeXMLElement& out)
{
    const ZeXMLElement* preset = GetTopLevelPreset(n);
    if (ze::detail::IsPresetCompressed(*preset))
    {
        ze::detail::LoadPresetBuffer(*preset, out);
        // The buffer holds only the stored tree, so attributes kept on the outer element are
        // brought over after out has been filled.
        CopySharedAttributes(*preset, out);
    }
    else
        out.Assign(*preset);
}

void ZePresetManager::CollectPresetNames(ZeControl* window, ZeArray<ZeString>& names, int32_t limit)
{
    // The limit applies to the whole array, including names that were in it before the call.
    for (ZeXMLElement* item = m_list->tree.GetFirstSubItem(); item && names.Count() < limit; item = item->GetNext())
    {
        if (!ze::detail::IsPresetElement(*item))
            continue;
        ZeString text;
        if (m_owner)
        {
            // Expanding is done only when the owner needs the content for its names; otherwise the
            // stored element is passed as it is. The expanded copy is local, so the tree stays
            // compressed.
            if (m_owner->NamesNeedContent() && item->FindAttribute("compressed"))
            {
                ZeXMLElement expanded;
                ExpandPreset(*item, expanded);
                m_owner->GetPresetName(expanded, text, window);
            }
            else
                m_owner->GetPresetName(*item, text, window);
        }
        // Added even when empty, as without an owner, so entries stay in step with the order of
        // the top-level presets.
        names.Add(text);
    }
}
