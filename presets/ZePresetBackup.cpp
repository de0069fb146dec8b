// Backup of all preset files into one large resource library, and the restore that merges them back.
#include "presets/ZePresetBackup.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/text/format/ZeFormatter.h"
#include "io/ZeFileStream.h"
#include "io/ZeMemoryStream.h"
#include "io/resources/ZeLargeResourceLibrary.h"
#include "io/resources/ZeResourceLibrary_Internal.h"
#include "io/xml/ZeXMLElement.h"
#include "presets/ZePresetManager.h"

namespace
{
constexpr uint32_t kBackupFlags = ZeLargeResourceLibrary::kCompressedEntries | ZeLargeResourceLibrary::kCompressedIndex;

// Puts the separator only between items: "a" and "b" give "a, b", one item stands alone, and an
// empty list gives an empty text.
ZeString JoinList(const ZeArray<ZeString>& items)
{
    ZeString joined;
    for (int32_t i = 0; i < items.Count(); ++i)
    {
        if (i > 0)
            joined.Append(ZeString(", "));
        joined.Append(items[i]);
    }
    return joined;
}

// A stored path in the form of this system: '/' only; an older name "...presets.xml" becomes the
// current ".presets" name. Names that would leave the data folder are refused.
ZeString TargetName(ZeString rel, const ZeString& dataFolder)
{
    // Separators are unified before the check, so that it judges the same '/' form that the path
    // is later built from.
    rel.ReplaceChar(u'\\', u'/');
    ze::detail::CheckNameInsideFolder(rel, dataFolder);
    // "Synthpresets.xml" is found at 5, cut to "Synth" and becomes "Synth.presets". A bare
    // "presets.xml" is found at 0 and keeps its name, as nothing would be left in front of the
    // extension.
    const int32_t legacy = rel.FindNoCase(ZeString("presets.xml"));
    if (legacy > 0)
    {
        rel = rel.Mid(0, legacy);
        rel.Append(ZeString(".presets"));
    }
    return rel;
}

void CreateFolderOf(const ZeString& path)
{
    const ZeString folder = ZeFile::GetDirectory(path);
    if (!folder.IsEmpty())
        ZeFile::CreatePath(folder);
}

void WriteBytes(const ZeString& path, ZeMemoryStream& bytes)
{
    ZeFileStream file(path, ZeFileStream::kWrite | ZeFileStream::kCreate);
    if (bytes.GetSize() > 0)
        file.Write(bytes.GetData(), bytes.GetSize());
    file.Close();
}

// Recognizes the error by its message, so this text must stay identical to the one thrown by the
// merge. With any difference Restore would report the error instead of replacing the file.
bool IsMissingNamesError(const ZeException& e)
{
    return e.GetMessage() == ZeString("Cannot merge presets without names.");
}
} // namespace

ZeArray<ZeString> ZePresetBackup::Write(const ZeString& dataFolder, const ZeString& backupPath)
{
    ZeArray<ZeString> files;
    ZeFile::GetFileList(false, true, dataFolder, dataFolder, true, files, nullptr, nullptr);
    ZeFile::FilterByExtensions(files, ZeString("presets"), false);
    ZeXMLElement index(ZeString("PresetBackup"));
    ZeLargeResourceLibrary::AddFiles(files, index);
    ZeFileStream target(backupPath, ZeFileStream::kWrite | ZeFileStream::kCreate);
    ZeLargeResourceLibrary::Write(dataFolder, index, target, kBackupFlags);
    target.Close();
    return files;
}

ZeString ZePresetBackup::FormatBackupReport(const ZeArray<ZeString>& files)
{
    return ZeFormatter("Backup has been successful, processed {0} preset files:\n\n{1}")
        .AddInteger(files.Count())
        .AddString(JoinList(files));
}

// Works at two levels of failure. An error while merging or saving one file is noted and the loop
// goes on; an error anywhere else in an item, such as a missing attribute or a refused path, ends
// the loop. Files restored before that stay as they are, since nothing is rolled back.
ZePresetBackup::RestoreResult ZePresetBackup::Restore(const ZeString& dataFolder, const ZeString& backupPath)
{
    RestoreResult result;
    const ZeString copyName("PRESETBACKUP");
    const ZeString copyFolder = ZeFile::CombinePath(dataFolder, copyName);
    ZeLargeResourceLibrary library;
    library.OpenFile(backupPath);
    // Targets are confined by the paths they resolve to, not only by their names: a link inside
    // the data folder must not carry a restored file out of it.
    const ze::detail::ConfinedFolder confined(dataFolder);
    auto checkResolved = [&](const ZeString& rel)
    {
        if (!confined.Contains(rel))
            ze::detail::ThrowInvalidContent(ZeFormatter("The name \"{0}\" does not stay inside the folder \"{1}\".")
                                                .AddString(rel)
                                                .AddString(dataFolder)
                                                .GetText());
    };
    ZeArray<ZeXMLElement*> items;
    library.GetIndex().GetSubItems(ZeString("file"), items);
    for (ZeXMLElement* item : items)
    {
        try
        {
            const ZeString rel = TargetName(item->GetRequiredAttribute("path").ToString(), dataFolder);
            // The size the index declares is tested before the entry is opened, so an oversized
            // file is refused without being unpacked into memory.
            if (item->GetRequiredAttribute("filesize").ToInt64() > ZeXMLElement::kMaxInflatedSize)
                ze::detail::ThrowInvalidContent("A file of the backup is too large.");
            ZeMemoryStream stored;
            {
                std::unique_ptr<ZeLargeResourceStream> entry = library.OpenEntry(*item);
                ZeStream::CopyAll(*entry, stored);
            }
            // Copying leaves the position at the end, and LoadFromStream below needs it at the
            // start. WriteBytes takes the whole buffer and does not depend on the position.
            stored.Seek(0, ZeSeekOrigin::Begin);
            // Must come before CreateFolderOf, which already changes the disk.
            checkResolved(rel);
            const ZeString target = ZeFile::CombinePath(dataFolder, rel);
            CreateFolderOf(target);
            if (ZeFile::Exists(target, false))
            {
                ZeXMLElement incoming;
                incoming.LoadFromStream(stored);
                ZeXMLElement existing;
                existing.LoadFromFile(target);
                const ZeString copyRel = ZeFile::CombinePath(copyName, rel);
                // The copy's path is tested separately, because "PRESETBACKUP" or a folder below
                // it may itself be a link that leads elsewhere.
                checkResolved(copyRel);
                const ZeString copy = ZeFile::CombinePath(copyFolder, rel);
                CreateFolderOf(copy);
                // The old file is copied before the merge, so the previous version exists whether
                // the target is then merged, replaced or fails halfway through saving.
                ZeFile::Copy(target, copy);
                try
                {
                    // A result of 0 leaves the target untouched and uncounted, yet its path is
                    // still added to the processed list. With three files of which one merges
                    // nothing, count is 2 and processed holds 3 paths.
                    if (ZePresetManager::MergePresets(existing, incoming, 0, 1, false, false) > 0)
                    {
                        ZeFileStream file(target, ZeFileStream::kWrite | ZeFileStream::kCreate);
                        existing.SaveXML(file, false, false);
                        file.Close();
                        ++result.count;
                    }
                }
                catch (const ZeException& e)
                {
                    // Presets without names cannot be matched one by one, so the file from the
                    // backup replaces the whole target. An exception from that write leaves this
                    // handler, reaches the outer catch and ends the restore.
                    if (!IsMissingNamesError(e))
                    {
                        result.errors.Append(e.GetMessage());
                        result.errors.AppendChar(u'\n');
                    }
                    else
                    {
                        WriteBytes(target, stored);
                        ++result.count;
                    }
                }
            }
            else
            {
                WriteBytes(target, stored);
                ++result.count;
            }
            result.processed.Add(rel);
        }
        catch (const ZeException& e)
        {
            result.errors.Append(e.GetMessage());
            result.fatalError = e.GetMessage();
            break;
        }
    }
    return result;
}

// The collected errors alone choose the wording, so a restore that ended early also gets the error
// form. The values must be added in the order of the placeholders {0}, {1}, {2}.
ZeString ZePresetBackup::FormatRestoreReport(const RestoreResult& result)
{
    if (result.errors.IsEmpty())
        return ZeFormatter("Restore has been successful, processed {0} preset files:\n\n{1}")
            .AddInteger(result.count)
            .AddString(JoinList(result.processed));
    return ZeFormatter("There have been errors:\n\n{0}\nProcessed {1} preset files:\n\n{2}")
        .AddString(result.errors)
        .AddInteger(result.count)
        .AddString(JoinList(result.processed));
}
