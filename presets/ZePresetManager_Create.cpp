// Creating and replacing presets, and the random two-word preset names.
#include "presets/ZePresetManager.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeModuleRegistry.h"
#include "core/numeric/ZeGlobalRandom.h"
#include "core/text/format/ZeFormatter.h"
#include "io/ZeFileStream.h"
#include "presets/ZePresetManager_Internal.h"
#include "presets/ZePresetObject.h"

namespace
{
// Runs the owner's SavePreset on a new element; the element is removed again unless it was written.
bool WriteNewPreset(ZePresetObject* owner, ZeXMLElement& folder, ZeXMLElement& preset, ZeControl* window,
                    bool alreadyNamed, const ZeString& name)
{
    // Without an owner this stays false, so a missing owner ends like a refused save and the new
    // element is removed.
    bool written = false;
    try
    {
        written = owner && owner->SavePreset(preset, 0, window, alreadyNamed, name);
    }
    catch (...)
    {
        // The element is taken out before the exception travels on, so a failed save leaves no
        // half-written preset in the folder.
        folder.RemoveSubItem(&preset);
        throw;
    }
    if (!written)
        folder.RemoveSubItem(&preset);
    return written;
}

// True when the owner left the cleared preset without content of its own.
bool StoredNothing(const ZeXMLElement& preset, int32_t attributesKept) noexcept
{
    // The attribute limit is the count taken right after clearing. With 1 kept for the name, an
    // owner that adds one attribute makes it 2, and the preset counts as having content.
    return preset.GetSubItemCount() == 0 && preset.GetValue().IsEmpty() && preset.GetAttributeCount() <= attributesKept;
}
} // namespace

// With splitFolders, "Bass/Deep/Sub" finds or adds the folders Bass and Deep and names the preset
// Sub. Without it the slashes stay in the name and the preset goes to the top level.
void ZePresetManager::CreatePreset(ZeControl* window, const ZeString& name, bool splitFolders, bool save)
{
    if (!IsAttached())
        return;
    LoadXML();
    ZeXMLElement* folder = &m_list->tree;
    ZeString presetName = name;
    if (splitFolders)
    {
        ZeArray<ZeString> parts;
        name.Split(u'/', parts, ZeString());
        // Without this check an empty parts array would be read at index -1 below.
        if (parts.Count() == 0)
            throw ZeException("", "Cannot create a preset without any name.");
        for (int32_t i = 0; i + 1 < parts.Count(); ++i)
            folder = folder->FindOrAddSubItemByAttribute(ZeString("Directory"), ZeString("Name"), ZeVariant(parts[i]));
        presetName = parts[parts.Count() - 1];
    }
    ZeXMLElement* preset = folder->AddSubItem(ZeString("preset"));
    // After a false result the element is no longer in the folder, so preset must not be used past
    // this point.
    if (!WriteNewPreset(m_owner, *folder, *preset, window, true, presetName))
        return;
    // Set after the owner has run, so this name replaces one that SavePreset may have stored.
    preset->SetAttribute("name", ZeVariant(presetName));
    if (save)
        Save();
}

// Unlike CreatePreset, this sets no name attribute itself: alreadyNamed is false and the name is
// only handed to the owner. The file is saved only when the owner reports the preset as written.
void ZePresetManager::AddPreset(ZeControl* window, const ZeString& name)
{
    if (!IsAttached())
        return;
    LoadXML();
    ZeXMLElement* preset = m_list->tree.AddSubItem(ZeString("preset"));
    if (WriteNewPreset(m_owner, m_list->tree, *preset, window, false, name))
        Save();
}

bool ZePresetManager::ReplaceCurrentPreset(ZeControl* window, bool normalizeName)
{
    if (!IsAttached())
        return false;
    LoadXML();
    ZeArray<ZeXMLElement*> list;
    CollectPresets(m_list->tree, list, false);
    if (list.Count() == 0)
        return false;
    // An empty list gives a quiet false above, but an id that leads to no preset is an error.
    const int32_t index = FindPresetIndex(m_list->tree, list, m_currentPreset->id);
    if (index < 0)
        throw ZeException("", "No preset is selected.");
    ZeXMLElement& preset = *list[index];

    // The old content is kept until the owner has written the new one: an owner that stores
    // nothing (or fails) must not leave the preset empty on disk.
    ZeXMLElement previous;
    previous.Assign(preset);
    preset.RemoveAllSubItems();
    preset.SetValue(ZeVariant(ZeString()));
    // The value was just emptied, so a leftover "compressed" would mark it as deflated data. It
    // has to go before the attributes are counted, or the count would be one too high.
    preset.RemoveAttribute("compressed");
    const int32_t attributesKept = preset.GetAttributeCount();
    bool written = false;
    try
    {
        written = m_owner && m_owner->SavePreset(preset, list.Count(), window, true, ZeString());
    }
    catch (...)
    {
        preset.Assign(previous);
        throw;
    }
    // A false result alone does not undo the change: if the owner left sub-items, a value or an
    // extra attribute, the new content stays and is saved.
    if (!written && StoredNothing(preset, attributesKept))
    {
        preset.Assign(previous);
        return false;
    }
    if (normalizeName)
        if (const ZeXMLAttribute* name = preset.FindAttribute("name"))
            preset.SetAttribute("name", ZeVariant(NormalizePresetName(name->GetValue().ToString())));
    Save();
    return true;
}

void ZePresetManager::OnCreateClick(ZeControl* clicked)
{
    if (!IsAttached())
        return;
    try
    {
        // The name is not split, so the new preset lands at the top level, and it is saved at
        // once. Exceptions other than ZeException pass through this handler.
        CreatePreset(clicked, GenerateRandomName(), false, true);
    }
    catch (const ZeException& e)
    {
        if (GetDialogHooks().showError)
            GetDialogHooks().showError(clicked, e.GetMessage());
        else
            DebugLog(e.GetMessage());
    }
}

// ---------------------------------------------------------------------------------------------
// Random names

ZeString ZePresetManager::GetRandomWord(int32_t listNumber)
{
    const ZeString fileName = ZeFormatter("WORDLIST{0}.txt").AddInteger(listNumber);
    const ZeString path = ZeModuleUserDataFile(fileName);
    // The word is found by seeking: a pipe or a device has nowhere to seek to.
    ZeFileStream::CheckUserFile(path, ZeXMLElement::kMaxInflatedSize);
    ZeFileStream file(path, ZeFileStream::kRead);
    const int64_t size = file.GetSize();
    // Besides reporting the problem, this keeps the modulo below from dividing by zero.
    if (size <= 0)
        throw ZeException("", ZeFormatter("The word list \"{0}\" is empty.").AddString(path));
    const uint64_t draw = ZeGlobalRandom::Step() >> 16;
    // The remainder keeps the position inside the file: with a size of 1000, a draw of 2500 seeks
    // to byte 500.
    file.Seek(static_cast<int64_t>(draw % static_cast<uint64_t>(size)), ZeSeekOrigin::Begin);
    // The position lands inside a line: its rest is dropped and the next line is the word.
    ZeString word;
    file.ReadLine(word, false);
    word = ZeString();
    // When the position falls in the last line there is no next line, and the result is an empty
    // word.
    if (!file.ReadLine(word, false))
        word = ZeString();
    word.Trim();
    file.Close();
    return word;
}

// Each list has its own try block, so a failure with list 1 is logged and list 2 is still
// attempted. The result is the number of files copied, from 0 to 2.
int32_t ZePresetManager::InstallWordLists(const ZeString& folder) noexcept
{
    int32_t copied = 0;
    for (int32_t listNumber : {1, 2})
    {
        try
        {
            const ZeString fileName = ZeFormatter("WORDLIST{0}.txt").AddInteger(listNumber);
            const ZeString source = ZeFile::CombinePath(folder, fileName);
            const ZeString target = ZeModuleUserDataFile(fileName);
            // A list already present at the target is kept, so repeated calls do not overwrite it.
            if (folder.IsEmpty() || ZeFile::Exists(target, false) || !ZeFile::FileExists(source, false))
                continue;
            ZeFile::CreatePath(ZeFile::GetDirectory(target));
            ZeFile::CopyFile(source, target);
            ++copied;
        }
        catch (...)
        {
            ZeLogSystemException("ZePresetManager::InstallWordLists");
        }
    }
    return copied;
}

// The words "WARM" and "Pad" become "Warm pad": all is lowered first, then a leading a to z is
// raised. Another first character stays as it is.
ZeString ZePresetManager::GenerateRandomName()
{
    try
    {
        const ZeString second = GetRandomWord(2);
        const ZeString first = GetRandomWord(1);
        ZeString name = first;
        name.AppendChar(u' ');
        name.Append(second);
        name.MakeLower();
        if (!name.IsEmpty() && name[0] >= u'a' && name[0] <= u'z')
        {
            std::u16string units = name.ToUTF16();
            units[0] = static_cast<char16_t>(units[0] - u'a' + u'A');
            name = ZeString::FromUTF16(units);
        }
        return name;
    }
    catch (const ZeException&)
    {
        // When a word list cannot supply a word because of a ZeException, such as for an empty
        // file, the local time as text serves as the name.
        return ZeDateTime::GetLocalTime().time.ToText(false);
    }
}
