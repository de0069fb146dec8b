// Merging preset trees and files, and the installer's merge of an incoming preset file.
#include "presets/ZePresetManager.h"

#include "core/ZeException.h"
#include "core/containers/ZeHashMap.h"
#include "core/files/ZeFile.h"
#include "core/text/format/ZeFormatter.h"
#include "io/ZeFileStream.h"
#include "io/resources/ZeLargeResourceLibrary.h"
#include "platform/ZeDirectory.h"
#include "presets/ZePresetManager_Internal.h"

#include <utility>

namespace
{
struct Category
{
    const char* word;
    const char* name;
};

// Tested in this order against a folder's name; the first word found anywhere in it wins.
constexpr Category kCategories[] = {
    {"drum", "Drums"},      {"arp", "Arp"},     {"bass", "Bass"},      {"fx", "FX"},       {"effect", "FX"},
    {"pad", "Pad"},         {"lead", "Lead"},   {"key", "Keyboards"},  {"organ", "Organ"}, {"bell", "Bells"},
    {"perc", "Percussive"}, {"pluck", "Pluck"}, {"syn", "Synth"},      {"brass", "Brass"}, {"gato", "Gator"},
    {"seq", "Sequences"},   {"dron", "Drones"}, {"string", "Strings"},
};

// True when the file carries the stamp as its last-write time. ZeFile::GetFileTimes reads whole
// seconds, so a stamp that falls on a whole second also equals the time of a file the user saved
// later in that second, and that file's new presets would be left out. A stamp that
// ZeFile::SetFileTimes gave the file has no part of a second (file times are whole seconds here),
// while a file saved at some moment has one as the file system records it: that part must be 0.
bool CarriesTimeStamp(const ZeString& path, const ZeDateTime& stamp)
{
    ZeDateTime modified;
    ZeFile::GetFileTimes(path, nullptr, &modified, nullptr);
    if (!(modified == stamp))
        return false;
    ZeFileStatus status;
    return ZeDirectory::GetStatus(path.ToUTF8(), status, true) == 0 && status.modified.nanoseconds == 0;
}

ZeString KeyOf(ZeXMLElement& preset, bool identity)
{
    if (!identity)
        if (const ZeXMLAttribute* name = preset.FindAttribute("name"))
            return name->GetValue().ToString();
    return ZePresetManager::GetPresetIdentity(preset);
}

void TagPreset(ZeXMLElement& preset, int32_t exchangeIndex)
{
    if (exchangeIndex >= 0)
        preset.SetAttribute("ExchangeIndex", ZeVariant(exchangeIndex));
}

// The stored name of a folder whose name the category table knows is replaced by the category.
ZeString CategoriseFolder(ZeXMLElement& folder, const ZeString& name)
{
    for (const Category& category : kCategories)
    {
        if (name.FindNoCase(ZeString::Borrow(category.word)) >= 0)
        {
            const ZeString categoryName = ZeString::Borrow(category.name);
            folder.SetAttribute("Name", ZeVariant(categoryName));
            return categoryName;
        }
    }
    return name;
}

// The legacy file beside a preset file: the path without its extension, then "presets.xml".
ZeString LegacyPathOf(const ZeString& path)
{
    const ZeString fileName = ZeFile::GetFileName(path);
    ZeString legacy = path.Mid(0, path.Length() - fileName.Length());
    legacy.Append(ZeFile::GetFileNameWithoutExtension(path));
    legacy.Append(ZeString("presets.xml"));
    return legacy;
}

ZeString BackupPathOf(const ZeString& path)
{
    ZeString backup = path;
    backup.Append(ZeString("backup"));
    return backup;
}

// The path followed by the first number from 1 that names nothing yet.
ZeString FreeNumberedPath(const ZeString& path)
{
    for (int64_t number = 1;; ++number)
    {
        ZeString numbered = path;
        numbered.Append(ZeString::FromInteger(number));
        if (!ZeFile::Exists(numbered, false))
            return numbered;
    }
}

ZeString WithNumber(const char* text, int64_t number)
{
    ZeString line = ZeString::Borrow(text);
    line.Append(ZeString::FromInteger(number));
    return line;
}
} // namespace

void ZePresetManager::AppendLogLine(ZeString& log, const ZeString& line)
{
    if (!log.IsEmpty())
        log.AppendChar(u'\n');
    log.Append(line);
}

int32_t ZePresetManager::MergePresets(ZeXMLElement& target, ZeXMLElement& source, int32_t exchangeIndex, int32_t mode,
                                      bool categorise, bool identity)
{
    // Every key is computed before anything changes, so that a preset that cannot be keyed
    // leaves this level of the target as it was.
    ZeHashMap<ZeString, ZeXMLElement*> targetPresets;
    for (ZeXMLElement* item = target.GetFirstSubItem(); item; item = item->GetNext())
        if (ze::detail::IsPresetElement(*item))
            targetPresets.Insert(KeyOf(*item, identity), item);
    ZeArray<std::pair<ZeXMLElement*, ZeString>> incoming;
    for (ZeXMLElement* item = source.GetFirstSubItem(); item; item = item->GetNext())
        if (ze::detail::IsPresetElement(*item))
            incoming.Add({item, KeyOf(*item, identity)});

    int32_t count = 0;
    for (const auto& [preset, key] : incoming)
    {
        ZeXMLElement** found = targetPresets.Find(key);
        if (!found || mode == 2)
        {
            ZeXMLElement* added = target.AddSubItem(preset->GetName());
            added->Assign(*preset);
            TagPreset(*added, exchangeIndex);
            ++count;
        }
        else if (mode == 1)
        {
            ZeXMLElement& replaced = **found;
            if (!ze::detail::IsPresetCompressed(*preset))
                replaced.Assign(*preset);
            else
            {
                replaced.RemoveAllSubItems();
                replaced.SetAttribute("compressed", ZeVariant(int8_t(1)));
                replaced.SetValue(preset->GetValue());
            }
            TagPreset(replaced, exchangeIndex);
            ++count;
        }
    }

    ZeHashMap<ZeString, ZeXMLElement*> targetFolders;
    for (ZeXMLElement* item = target.GetFirstSubItem(); item; item = item->GetNext())
        if (ze::detail::IsFolderElement(*item))
            targetFolders.Insert(item->GetRequiredAttribute("Name").ToString(), item);
    ZeArray<ZeXMLElement*> folders;
    for (ZeXMLElement* item = source.GetFirstSubItem(); item; item = item->GetNext())
        if (ze::detail::IsFolderElement(*item))
            folders.Add(item);
    for (ZeXMLElement* folder : folders)
    {
        ZeString name = folder->GetRequiredAttribute("Name").ToString();
        if (categorise)
            name = CategoriseFolder(*folder, name);
        if (ZeXMLElement** found = targetFolders.Find(name))
        {
            count += MergePresets(**found, *folder, exchangeIndex, mode, categorise, false);
            continue;
        }
        ZeXMLElement* copy = target.AddSubItem(folder->GetName());
        copy->Assign(*folder);
        if (exchangeIndex < 0)
            count += copy->CountSubItemsRecursive(ZeString("preset"));
        else
            count += SetExchangeIndex(*copy, true, ZeString::FromInteger(exchangeIndex));
    }
    return count;
}

int32_t ZePresetManager::MergePresetFiles(const ZeString& targetPath, const ZeString& sourcePath, int32_t exchangeIndex)
{
    ZeXMLElement target;
    ZeXMLElement source;
    target.LoadFromFile(targetPath);
    source.LoadFromFile(sourcePath);
    const int32_t result = MergePresets(target, source, exchangeIndex, 0, false, false);
    if (result > 0)
        target.SaveToFile(targetPath, false);
    return result;
}

int32_t ZePresetManager::MergeIntoPresetFile(ZeControl* window, const ZeString& path, ZeStream& incoming,
                                             const ZeDateTime& timeStamp, ZeString& log)
{
    // 1. The file as the installer left it last time is not merged again.
    bool unchanged = false;
    try
    {
        if (CarriesTimeStamp(path, timeStamp))
            unchanged = true;
        else
        {
            ZeFileStream::CheckUserFile(path, ZeXMLElement::kMaxInflatedSize);
            ZeFileStream file(path, ZeFileStream::kRead);
            if (file.GetSize() == incoming.GetSize())
            {
                incoming.Seek(0, ZeSeekOrigin::Begin);
                unchanged = ZeStream::Compare(file, incoming) == 0;
            }
        }
    }
    catch (const ZeException& e)
    {
        ZeString line("COMPARISON ERROR: ");
        line.Append(e.GetMessage());
        AppendLogLine(log, line);
    }
    if (unchanged)
    {
        log = ZeString("Omitting because unchanged.");
        return 0;
    }

    // 2. and 3. The user's file, or the question what to do with a damaged one.
    ZeXMLElement existing;
    bool haveExisting = false;
    try
    {
        if (ZeFile::Exists(path, false))
        {
            existing.LoadFromFile(path);
            haveExisting = true;
        }
        else if (const ZeString legacy = LegacyPathOf(path); ZeFile::Exists(legacy, false))
        {
            existing.LoadFromFile(legacy);
            haveExisting = true;
        }
    }
    catch (const ZeException& e)
    {
        const ZeString question =
            ZeFormatter(
                "<b>Preset file seems to be corrupt<b><p><p>{0}<p><p>Do you want to rewrite it? That will destroy "
                "any presets that you have created. <p>If you select <cred>No</cred>, the installation will "
                "abort. <p>If you select <cred>Ignore</cred>, the installation will continue without creating "
                "the file.</b><p><p>Error: {1}")
                .AddString(path)
                .AddString(e.GetMessage());
        const ZePresetAnswer answer = GetDialogHooks().askYesNoIgnore
                                          ? GetDialogHooks().askYesNoIgnore(window, question)
                                          : ZePresetAnswer::Ignore;
        if (answer == ZePresetAnswer::Ignore)
        {
            AppendLogLine(log, ZeString("Couldn't load existing presets. Ignoring."));
            return 0;
        }
        if (answer == ZePresetAnswer::No)
        {
            ZeString message("Couldn't load existing presets. Terminating. ");
            message.Append(e.GetMessage());
            throw ZeException("", message);
        }
        AppendLogLine(log, ZeString("Couldn't load existing presets. Rewriting."));
        // The damaged file is kept beside the new one: it may still hold the user's presets. A
        // backup an earlier install left there is a good copy of them, so it moves to the first
        // free numbered name instead of being overwritten.
        try
        {
            if (ZeFile::FileExists(path, false))
            {
                const ZeString backup = BackupPathOf(path);
                if (ZeFile::Exists(backup, false))
                    ZeFile::Rename(backup, FreeNumberedPath(backup), false);
                ZeFile::CopyFile(path, backup);
            }
        }
        catch (const ZeException&)
        {
            ZeLogSystemException("Rename current preset as backup");
        }
    }

    if (haveExisting)
    {
        // 4. Merge.
        ZeXMLElement received;
        incoming.Seek(0, ZeSeekOrigin::Begin);
        received.LoadFromStream(incoming);
        AppendLogLine(log, ZeString("Merging."));
        ZeXMLElement* target = &existing;
        ZeXMLElement* source = &received;
        int32_t mode = 1;
        bool identity = false;
        int32_t result = 0;
        try
        {
            if (ZeFile::GetFileName(path).FindNoCase(ZeString("StyleSettings_")) >= 0)
            {
                AppendLogLine(log, ZeString("Style settings -> inverted merging"));
                std::swap(target, source);
                // The user's presets are added unless the incoming file has them already (same
                // content): installing the same file again must not double them. Both sides are
                // compressed first, so that a preset compares equal in its plain and stored forms.
                mode = 0;
                identity = true;
                NormalizePresetTree(*target);
                NormalizePresetTree(*source);
            }
            NormalizePresetNames(*target);
            NormalizePresetNames(*source);
            result = MergePresets(*target, *source, 0, mode, false, identity);
            AppendLogLine(log, WithNumber("Returned count: ", result));
        }
        catch (const ZeException& e)
        {
            ZeString line("Cannot merge: ");
            line.Append(e.GetMessage());
            AppendLogLine(log, line);
            return -1;
        }
        if (result > 0)
        {
            // 5. The previous file stays as the path followed by "backup". It is copied, not
            // renamed, so that the path never lacks a complete file.
            AppendLogLine(log, ZeString("Saving backup"));
            try
            {
                ZeFile::CopyFile(path, BackupPathOf(path));
            }
            catch (const ZeException&)
            {
            }
            ZeString line("Saving new file ");
            line.Append(path);
            AppendLogLine(log, line);
            if (target->GetName().IsEmpty())
                target->SetName(ZeString("XML"));
            target->SaveToFile(path, false);
            ZeFile::SetFileTimes(path, nullptr, &timeStamp, nullptr);
            AppendLogLine(log, WithNumber("Added presets : ", result));
        }
        return result;
    }

    // 6. A new file: the incoming bytes as they are.
    ZeFileStream file(path, ZeFileStream::kWrite | ZeFileStream::kCreate);
    incoming.Seek(0, ZeSeekOrigin::Begin);
    ZeStream::CopyAll(incoming, file);
    file.Close();
    return kWrittenAsNewFile;
}

void ZePresetManager::InstallPackageMergeHook() noexcept
{
    ZeLargeResourceLibrary::SetPresetMergeHook(
        [](ZeInstallDisplay* owner, const ZeString& path, ZeStream& incoming, const ZeDateTime& timeStamp)
        {
            // The merge's questions belong to the installer's window (its processing dialog).
            ZeString log;
            MergeIntoPresetFile(owner != nullptr ? owner->GetQuestionOwner() : nullptr, path, incoming, timeStamp, log);
        });
}
