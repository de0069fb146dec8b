// The presets of a custom plug-in: each preset ID's folder, its ".preset" files (XML text with one
// attribute per stored multiparameter), saving, loading, stepping and randomising.
#include "customgui/runtime/ZeCustomPlugin.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControlHelp.h"
#include "io/ZeFileStream.h"
#include "io/ZeTextHelpers.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZeAudioPluginInterface.h"

#include <algorithm>
#include <string>

ZeString ZeCustomPlugin::s_partnerCompany;
ZeString ZeCustomPlugin::s_legacyFolderName;

namespace
{
// The text with every character up to code 32 (blanks and control characters) removed.
ZeString WithoutBlanks(const ZeString& text)
{
    ZeString result;
    for (int32_t i = 0; i < text.Length(); ++i)
        if (text[i] > u' ')
            result.Append(text.Mid(i, 1));
    return result;
}

// Only ASCII letters and digits: the element name of a preset ID in the "Presets" table.
ZeString Alphanumeric(const ZeString& text)
{
    ZeString result(text);
    result.KeepAlphanumeric();
    return result;
}

// A relative folder or a file name from a preset file or a definition stays inside the preset
// folder: no absolute path, no ".." part, and a name without separators.
bool StaysInside(const ZeString& path, bool isName)
{
    if (path.IsEmpty())
        return true;
    if (path[0] == u'/' || path[0] == u'\\')
        return false;
    const std::string text = path.ToUTF8();
    if (isName && (text.find('/') != std::string::npos || text.find('\\') != std::string::npos))
        return false;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = text.size();
        if (text.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

// The multiparameters a preset ID stores: its own list, or the first publicCount for the global one.
template <typename Visit>
void ForEachStored(ZeAudioPlugin& plugin, const ZeCustomPluginPresetID& presetID, int32_t publicCount, Visit&& visit)
{
    const int32_t count = plugin.GetMultiParameterCount();
    if (presetID.parameters.IsEmpty())
    {
        for (int32_t i = 0; i < std::min(publicCount, count); ++i)
            if (ZeMultiParameter* mp = ZePluginModulation(plugin).GetMultiParameter(i))
                visit(*mp, i);
        return;
    }
    for (int32_t index : presetID.parameters)
        if (index >= 0 && index < count)
            if (ZeMultiParameter* mp = ZePluginModulation(plugin).GetMultiParameter(index))
                visit(*mp, index);
}
// Every preset ID but the global one with its entry of the global preset's "Presets" table
// (found or added, named by the preset ID's letters and digits).
template <typename Visit>
void ForEachTableEntry(ZeArray<std::unique_ptr<ZeCustomPluginPresetID>>& presetIDs,
                       const ZeCustomPluginPresetID& global, ZeXMLElement& element, Visit&& visit)
{
    ZeXMLElement* table = element.FindOrAddSubItem(ZeString("Presets"));
    for (int32_t i = 0; i < presetIDs.Count(); ++i)
        if (presetIDs[i].get() != &global)
            visit(*presetIDs[i], *table->FindOrAddSubItem(Alphanumeric(presetIDs[i]->name)));
}
} // namespace

void ZeCustomPlugin::StoreModules(ZeCustomPluginPresetID& presetID, bool global, ZeXMLElement& element, uint32_t flags)
{
    const auto store = [&element, flags](const ZeCustomPluginModuleRef& ref)
    {
        if (!ref.stored || !ref.store)
            return;
        ZeStoreContext context{flags, element.FindOrAddSubItem(ref.id)};
        ref.store(context);
    };
    if (global)
        for (const ZeCustomPluginModuleRef& ref : globalModuleRefs)
            store(ref);
    else
        for (const std::unique_ptr<ZeCustomPluginModuleRef>& ref : presetID.modules)
            store(*ref);
}

ZeString ZeCustomPlugin::GetPresetFolder(ZeAudioPlugin& plugin, const ZeCustomPluginPresetID& presetID, bool legacy)
{
    const ZeString company =
        WithoutBlanks(root.GetAttributeString(ZeHashedString("company"), ZeString("KorvantaProduction")));
    const ZeString name = root.GetAttributeString(ZeHashedString("name"), plugin.GetName());
    // A name from the definition is one folder level, never a way out of the presets folder.
    if (!StaysInside(name, true) || !StaysInside(company, true))
        throw ZeException(ZeString(), ZeString("Invalid preset name."), 0);
    const bool partner = !s_partnerCompany.IsEmpty() && company.EqualsNoCase(s_partnerCompany);
    ZeString base;
    if (!partner)
    {
        if (!legacy)
            base = ZeFile::GetSpecialPath(ZeSpecialPath::UserData);
        else
            base = ZeFile::CombinePath(ZeFile::GetSpecialPath(ZeSpecialPath::CommonDocuments), s_legacyFolderName);
        base = ZeFile::CombinePath(ZeFile::CombinePath(base, ZeString("PRESETS")), name);
    }
    else
    {
        base = ZeFile::GetSpecialPath(legacy ? ZeSpecialPath::UserDocuments : ZeSpecialPath::CommonDocuments);
        base = ZeFile::CombinePath(ZeFile::CombinePath(base, company), name);
    }
    if (!legacy && !ZeFile::DirectoryExists(base, false) && (partner || !s_legacyFolderName.IsEmpty()))
    {
        // The presets of an older release move over once, when the new folder is made.
        try
        {
            const ZeString old = GetPresetFolder(plugin, presetID, true);
            ZeFile::CreatePath(base);
            ZeFile::Copy(old, base);
        }
        catch (const ZeException& error)
        {
            ShowErrorBox(nullptr, ZeContentPtr(error.GetMessage(), 24), ZeString());
        }
    }
    if (!legacy && !presetID.id.IsEmpty())
    {
        if (!StaysInside(presetID.id, true))
            throw ZeException(ZeString(), ZeString("Invalid preset name."), 0);
        base = ZeFile::CombinePath(base, ZeString("@").Append(presetID.id));
    }
    ZeFile::CreatePath(base);
    return base;
}

ZeString ZeCustomPlugin::GetPresetPath(ZeAudioPlugin& plugin, const ZeString& folder, const ZeString& name,
                                       const ZeCustomPluginPresetID& presetID)
{
    if (!StaysInside(folder, false) || !StaysInside(name, true))
        throw ZeException(ZeString(), ZeString("Invalid preset name."), 0);
    return ZeFile::CombinePath(ZeFile::CombinePath(GetPresetFolder(plugin, presetID), folder),
                               ZeString(name).Append(ZeString(".preset")));
}

void ZeCustomPlugin::FillPreset(ZeAudioPlugin& plugin, ZeXMLElement& element, ZeCustomPluginPresetID& presetID)
{
    const int32_t slot = currentSlot & 1;
    const int32_t offset = presetID.parameters.IsEmpty() ? 0 : presetID.offset;
    ForEachStored(plugin, presetID, GetPublicMultiParameterCount(),
                  [&](ZeMultiParameter& mp, int32_t) { mp.SaveValueToElement(element, true, offset); });
    const bool global = presetID.parameters.IsEmpty() && presetID.id.IsEmpty();
    StoreModules(presetID, global, element, ZeStoreContext::kSaving);
    if (!global)
        return;
    ForEachTableEntry(presetIDs, presetID, element,
                      [slot](ZeCustomPluginPresetID& other, ZeXMLElement& entry)
                      {
                          entry.SetValue(ZeVariant(other.folders[slot]));
                          entry.SetAttribute(ZeHashedString("name"), ZeVariant(other.presetNames[slot]));
                      });
}

void ZeCustomPlugin::SavePreset(ZeAudioPlugin& plugin, const ZeString& folder, const ZeString& name,
                                ZeCustomPluginPresetID& presetID)
{
    const ZeString path = GetPresetPath(plugin, folder, name, presetID);
    ZeFile::CreatePath(ZeFile::GetDirectory(path));
    ZeXMLElement element(ZeString("preset"));
    FillPreset(plugin, element, presetID);
    // The stream writes a temporary file in the same folder and renames it over the old one.
    ZeFileStream file(path, ZeFileStream::kWrite | ZeFileStream::kCreate);
    element.SaveXML(file, false, false);
    file.Close();
    presetID.folders[currentSlot & 1] = folder;
    presetID.presetNames[currentSlot & 1] = name;
}

void ZeCustomPlugin::ApplyPreset(ZeAudioPlugin& plugin, ZeXMLElement& element, ZeCustomPluginPresetID& presetID)
{
    plugin.UndoStoreSettings(false);
    {
        // A plug-in that loads only under its locks gets them for the whole load and its set-up
        // after it; a lock that cannot be had throws before anything is loaded.
        ZeAudioPlugin& root = plugin.GetRoot();
        ZeLockGuard pluginLock(lockedLoading ? &root.GetPluginLock() : nullptr, true, 1);
        ZeLockGuard processLock(lockedLoading ? &root.GetProcessLock() : nullptr, true, 1);
        // The modules first: a module's state may change what the multiparameters drive.
        StoreModules(presetID, presetID.parameters.IsEmpty() && presetID.id.IsEmpty(), element, 0);
        const int32_t offset = presetID.parameters.IsEmpty() ? 0 : presetID.offset;
        std::vector<double>& snapshot = snapshots[currentSlot & 1];
        ForEachStored(plugin, presetID, GetPublicMultiParameterCount(),
                      [&](ZeMultiParameter& mp, int32_t index)
                      {
                          mp.LoadValueFromElement(element, nullptr, true, offset);
                          if (index < static_cast<int32_t>(snapshot.size()))
                              snapshot[static_cast<size_t>(index)] = mp.GetValue();
                      });
        if (lockedLoading)
            plugin.AfterLoadSetup(false);
    }
    ZeAudioPluginInterface::SendAllAutomation(plugin, true);
    if (plugin.GetParent() == nullptr)
        plugin.RefreshAfterLoad();
}

void ZeCustomPlugin::LoadPreset(ZeAudioPlugin& plugin, ZeCustomPluginPresetID& presetID)
{
    const int32_t slot = currentSlot & 1;
    const ZeString path = GetPresetPath(plugin, presetID.folders[slot], presetID.presetNames[slot], presetID);
    ZeFileStream::CheckUserFile(path, int64_t{64} << 20);
    // The whole file is read before anything is applied: a damaged one changes nothing.
    ZeXMLElement element;
    element.LoadFromFile(path);
    ApplyPreset(plugin, element, presetID);
    if (!presetID.parameters.IsEmpty() || !presetID.id.IsEmpty())
        return;
    ForEachTableEntry(presetIDs, presetID, element,
                      [slot](ZeCustomPluginPresetID& other, ZeXMLElement& entry)
                      {
                          ZeString folder = entry.GetValue().ToString();
                          ZeString name = entry.GetAttributeString(ZeHashedString("name"), ZeString());
                          // What a file names is taken only when it stays inside the preset folder.
                          if (!StaysInside(folder, false))
                              folder = ZeString();
                          if (name.IsEmpty() || !StaysInside(name, true))
                              name = ZeString("INIT");
                          other.folders[slot] = folder;
                          other.presetNames[slot] = name;
                      });
}

ZeArray<ZeString> ZeCustomPlugin::ListPresets(ZeAudioPlugin& plugin, const ZeCustomPluginPresetID& presetID)
{
    const ZeString folder = GetPresetFolder(plugin, presetID);
    ZeArray<ZeString> all;
    ZeFile::GetFileList(false, true, folder, folder, true, all, nullptr, nullptr);
    const bool global = presetID.parameters.IsEmpty() && presetID.id.IsEmpty();
    ZeArray<ZeString> list;
    for (ZeString& path : all)
    {
        path.ReplaceCharacter(u'\\', ZeString("/"));
        const ZeString extension = ZeFile::GetFileExtension(path);
        if (!extension.EqualsNoCase(ZeString("preset")))
            continue;
        if (global && path.FindChar(u'@') >= 0)
            continue;
        list.Add(path);
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const ZeString& a, const ZeString& b) { return ComparePathsFoldersLast(a, b) < 0; });
    return list;
}

void ZeCustomPlugin::StepPreset(ZeAudioPlugin& plugin, int32_t step, ZeCustomPluginPresetID& presetID)
{
    const ZeArray<ZeString> list = ListPresets(plugin, presetID);
    if (list.IsEmpty())
        return;
    const int32_t slot = currentSlot & 1;
    const ZeString current =
        ZeFile::CombinePath(presetID.folders[slot], ZeString(presetID.presetNames[slot]).Append(ZeString(".preset")));
    const int32_t count = list.Count();
    int32_t index = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        if (list[i].EqualsNoCase(current))
        {
            index = ((i + step) % count + count) % count;
            break;
        }
    }
    SelectPreset(plugin, list[index], presetID);
}

void ZeCustomPlugin::SelectPreset(ZeAudioPlugin& plugin, const ZeString& relativePath, ZeCustomPluginPresetID& presetID)
{
    const int32_t slot = currentSlot & 1;
    const int32_t cut = relativePath.ReverseFindChar(u'/', relativePath.Length());
    ZeString name = cut >= 0 ? relativePath.Mid(cut + 1, relativePath.Length()) : relativePath;
    const int32_t dot = name.ReverseFindChar(u'.', name.Length());
    if (dot >= 0)
        name = name.Mid(0, dot);
    const ZeString oldFolder = presetID.folders[slot];
    const ZeString oldName = presetID.presetNames[slot];
    presetID.folders[slot] = cut >= 0 ? relativePath.Mid(0, cut) : ZeString();
    presetID.presetNames[slot] = name;
    try
    {
        LoadPreset(plugin, presetID);
    }
    catch (...)
    {
        // A preset that fails to load is not made current.
        presetID.folders[slot] = oldFolder;
        presetID.presetNames[slot] = oldName;
        throw;
    }
}

void ZeCustomPlugin::RandomizePresetID(ZeAudioPlugin& plugin, ZeCustomPluginPresetID& presetID, bool smart)
{
    plugin.UndoStoreSettings(false);
    ForEachStored(plugin, presetID, GetPublicMultiParameterCount(),
                  [&](ZeMultiParameter& mp, int32_t) { mp.Randomize(smart); });
}

ZeString ZeCustomPlugin::GetPresetText(const ZeCustomPluginPresetID& presetID)
{
    const int32_t slot = currentSlot & 1;
    ZeString text;
    const ZeHashedString show("presetfoldersshow");
    if (root.HasAttribute(show) && root.GetAttribute().ToInt() != 0 && presetID.parameters.IsEmpty() &&
        !presetID.folders[slot].IsEmpty())
        text = ZeString(presetID.folders[slot]).Append(ZeString(" / "));
    return text.Append(presetID.presetNames[slot]);
}
