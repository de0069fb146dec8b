// ZeFile: sorted file lists, searches below a folder and filters of file lists.
#include "core/files/ZeFile.h"

#include "core/ZeException.h"
#include "core/containers/ZeArray.h"
#include "core/files/ZeFileFinder.h"
#include "core/files/ZeFileServices_Internal.h"

namespace
{
// Order of the info lists. The count is the largest int32_t, so names are compared to their ends.
struct CompareInfoNames
{
    int32_t operator()(const ZeFileInfo& a, const ZeFileInfo& b) const noexcept
    {
        return a.GetName().CompareNatural(0, b.GetName(), 0, 2147483647);
    }
};

// Plain substring search ignoring case, without wildcards: "back" matches "Old/Backup.txt". With
// no parts the result is false, which is why SearchFiles tests for an empty include list itself.
bool ContainsAny(const ZeString& text, const ZeArray<ZeString>& parts) noexcept
{
    for (const ZeString& part : parts)
        if (text.FindNoCase(part) >= 0)
            return true;
    return false;
}

// The walk behind both list forms: Add(list, item, entry) appends one item.
template <class Entry, class Item, class Add>
void WalkFolder(bool includeFolders, bool includeFiles, const ZeString& folder, const ZeString& prefix, bool recurse,
                ZeArray<Item>& list, ZeFileFilter* filter, ZeFolderVisitor* visitor, Add add)
{
    try
    {
        // The visitor is asked before the folder is opened. A refusal drops this folder's contents
        // and everything below, while the caller's walk goes on with the next entry.
        if (visitor && !visitor->Visit(folder))
            return;
        // A recursive walk needs the folders even when they are not to be listed, so the finder is
        // asked for them and includeFolders is tested again below.
        ZeFileFinder finder(folder, includeFolders || recurse, includeFiles, filter);
        Entry entry;
        while (finder.Next(entry))
        {
            // Two paths are carried down side by side: item is what the list receives, path is
            // what the system opens. With folder "/a", prefix "x" and entry "b", they are "x/b"
            // and "/a/b".
            const ZeString item = ZeFile::CombinePath(prefix, entry.GetName());
            if (entry.IsFolder())
            {
                // A folder is added before its contents, so in the unsorted result parents precede
                // what lies in them.
                if (includeFolders)
                    add(list, item, entry);
                // A link to a folder is listed but not entered: it may lead back up the tree (the
                // walk would never end) or to a folder the walk lists anyway.
                const ZeString path = ZeFile::CombinePath(folder, entry.GetName());
                if (recurse && !ze::detail::IsLink(path))
                    WalkFolder<Entry>(includeFolders, includeFiles, path, item, recurse, list, filter, visitor, add);
            }
            else
                add(list, item, entry);
        }
    }
    catch (const ZeException&)
    {
        // A folder that cannot be listed ends its own part of the walk; what it gave stays.
    }
    catch (...)
    {
        // Exceptions of other types are logged and swallowed at this level too, so a failure deep
        // in the tree does not stop the walk of the folders above.
        ZeLogSystemException("ZeFile::GetFileListRecursed");
    }
}

void AddText(ZeArray<ZeString>& list, const ZeString& item, const ZeFileEntry&)
{
    list.Add(item);
}

void AddInfo(ZeArray<ZeFileInfo>& list, const ZeString& item, const ZeFileInfo& entry)
{
    // The rename is made on the list's copy. The entry has to keep its bare name, because
    // WalkFolder builds the path for the descent from it after this call.
    ZeFileInfo& added = list.Add(entry);
    added.SetName(item);
}

// Path, prefix and whether path is a folder, as both list forms start.
struct ListStart
{
    ZeString path;
    ZeString prefix;
};

// Works out where a listing starts and what its items begin with. An empty base gives full paths.
// With base "/data" and given "/data/a" the prefix is "a", and a file x.txt is listed as
// "a/x.txt".
ListStart StartList(const ZeString& base, const ZeString& given)
{
    ListStart start;
    start.path = ze::detail::ListingFolder(given, ZeFile::GetFullPath(given));
    // The root's uniform form is empty, yet as a base it is "/": the entries of "/" relative to it
    // are "bin", "usr" ..., never full paths.
    start.prefix =
        base.IsEmpty()
            ? start.path
            : ZeFile::MakeRelativePath(start.path, ze::detail::ListingFolder(base, ZeFile::GetFullPath(base)));
    return start;
}
} // namespace

void ZeFile::GetFileListRecursed(bool includeFolders, bool includeFiles, const ZeString& folder, const ZeString& prefix,
                                 bool recurse, ZeArray<ZeString>& list, ZeFileFilter* filter, ZeFolderVisitor* visitor)
{
    // Appends in the order of the walk, without sorting or checking that the folder exists.
    // GetFileList does both around this call.
    WalkFolder<ZeFileEntry>(includeFolders, includeFiles, folder, prefix, recurse, list, filter, visitor, AddText);
}

void ZeFile::GetFileListRecursed(bool includeFolders, bool includeFiles, const ZeString& folder, const ZeString& prefix,
                                 bool recurse, ZeArray<ZeFileInfo>& list, ZeFileFilter* filter,
                                 ZeFolderVisitor* visitor)
{
    // The entry type is ZeFileInfo here, so the finder fills in the details of each entry along
    // with its name.
    WalkFolder<ZeFileInfo>(includeFolders, includeFiles, folder, prefix, recurse, list, filter, visitor, AddInfo);
}

void ZeFile::GetFileList(bool includeFolders, bool includeFiles, const ZeString& base, const ZeString& path,
                         bool recurse, ZeArray<ZeString>& list, ZeFileFilter* filter, ZeFolderVisitor* visitor)
{
    const ListStart start = StartList(base, path);
    // A folder is walked, while a single file is listed by itself under its prefix if files are
    // wanted and the filter takes its full path. A path that does not exist adds nothing and
    // raises no error.
    if (DirectoryExists(start.path, true))
    {
        GetFileListRecursed(includeFolders, includeFiles, start.path, start.prefix, recurse, list, filter, visitor);
        // Sorts the whole list, including items the caller had put in before the call.
        list.Sort(ZeCompareNatural());
    }
    else if (Exists(start.path, true) && includeFiles && (!filter || filter->Accept(start.path)))
        list.Add(start.prefix);
}

void ZeFile::GetFileInfoList(bool includeFolders, bool includeFiles, const ZeString& base, const ZeString& path,
                             bool recurse, ZeArray<ZeFileInfo>& list, ZeFileFilter* filter, ZeFolderVisitor* visitor)
{
    const ListStart start = StartList(base, path);
    if (DirectoryExists(start.path, true))
    {
        GetFileListRecursed(includeFolders, includeFiles, start.path, start.prefix, recurse, list, filter, visitor);
        list.Sort(CompareInfoNames());
    }
    else if (Exists(start.path, true) && includeFiles && (!filter || filter->Accept(start.path)))
    {
        ZeFileInfo info;
        ZeDateTime created;
        ZeDateTime modified;
        ZeDateTime accessed;
        try
        {
            // GetFileTimes throws before it writes any output, so after a failure all three times
            // still have their initial values.
            GetFileTimes(start.path, &created, &modified, &accessed);
        }
        catch (const ZeException&)
        {
            // A file that vanished meanwhile is listed without its times.
        }
        info.SetName(start.prefix);
        // The size is -1 when the file cannot be opened, and the item is listed all the same.
        info.SetSize(GetFileSize(start.path));
        info.SetTimes(created, modified, accessed);
        list.Add(info);
    }
}

// Looks at the files of a folder before any sub-folder, then goes depth first, in the order the
// finder gives. Nothing is caught here, so a folder that cannot be listed ends the whole search
// with an exception, unlike in SearchForFile.
ZeString ZeFile::FindFirstFile(const ZeString& folderPath, ZeFileFilter* filter)
{
    const ZeString folder = ze::detail::ListingFolder(folderPath, GetFullPath(folderPath));
    ZeFileEntry entry;
    {
        // The block ends this finder before the descent, so only the folder finders stay alive
        // through the recursion.
        ZeFileFinder files(folder, false, true, filter);
        if (files.Next(entry))
            return CombinePath(folder, entry.GetName());
    }
    // The filter is meant for files and is left out here: a filter that accepts only "wav" could
    // otherwise keep the search out of the sub-folders.
    ZeFileFinder folders(folder, true, false, nullptr);
    while (folders.Next(entry))
    {
        // Links to folders are not entered, as in every walk below a folder.
        if (ze::detail::IsLink(CombinePath(folder, entry.GetName())))
            continue;
        ZeString found = FindFirstFile(CombinePath(folder, entry.GetName()), filter);
        if (!found.IsEmpty())
            return found;
    }
    return ZeString();
}

// Finds a file by its whole name, ignoring case. Files and folders come in one listing, so a
// sub-folder met first is searched to its end, and a match inside it wins over one lying beside
// it.
ZeString ZeFile::SearchForFile(const ZeString& folder, const ZeString& name)
{
    try
    {
        ZeFileFinder finder(folder, true, true, nullptr);
        ZeFileEntry entry;
        while (finder.Next(entry))
        {
            if (entry.IsFolder())
            {
                if (ze::detail::IsLink(CombinePath(folder, entry.GetName())))
                    continue;
                // The call catches its own exceptions and returns an empty text, so a sub-folder
                // that cannot be listed is passed over and the search goes on with the next entry.
                ZeString found = SearchForFile(CombinePath(folder, entry.GetName()), name);
                if (!found.IsEmpty())
                    return found;
            }
            else if (entry.GetName().EqualsNoCase(name))
                return CombinePath(folder, entry.GetName());
        }
    }
    catch (const ZeException&)
    {
    }
    catch (...)
    {
        ZeLogSystemException("ZeFile::SearchForFile");
    }
    return ZeString();
}

void ZeFile::SearchFiles(const ZeArray<ZeString>& include, const ZeArray<ZeString>& exclude, const ZeString& base,
                         const ZeString& relativeFolder, ZeArray<ZeString>& results, bool recurse, ZeFileFilter* filter)
{
    // Only the folder to open contains the base. Tests and results use paths relative to it, such
    // as "sub/a.txt".
    const ZeString folder = CombinePath(base, relativeFolder);
    ZeFileEntry entry;
    {
        ZeFileFinder files(folder, false, true, nullptr);
        while (files.Next(entry))
        {
            const ZeString relative = CombinePath(relativeFolder, entry.GetName());
            // The filter sees the relative path, not the bare name.
            if (filter && !filter->Accept(relative))
                continue;
            // An empty include list takes every file. The texts are looked for in the whole
            // relative path, so a folder name can match as well: "mix" takes "Mixes/a.wav".
            if (!include.IsEmpty() && !ContainsAny(relative, include))
                continue;
            // Tested after include, so exclusion wins when both match. It applies to files only: a
            // folder whose name matches is still walked, and its files are then dropped one by
            // one.
            if (ContainsAny(relative, exclude))
                continue;
            results.Add(relative);
        }
    }
    if (!recurse)
        return;
    // Neither the filter nor the include and exclude lists are applied to folders, so a file that
    // fits is found below a folder that does not.
    ZeFileFinder folders(folder, true, false, nullptr);
    while (folders.Next(entry))
        if (!ze::detail::IsLink(CombinePath(folder, entry.GetName())))
            SearchFiles(include, exclude, base, CombinePath(relativeFolder, entry.GetName()), results, recurse, filter);
}

void ZeFile::FilterByExtensions(ZeArray<ZeString>& list, const ZeString& extensions, bool stripExtension)
{
    // Without extensions the list stays as it is, and stripExtension has no effect either.
    if (extensions.IsEmpty())
        return;
    ZeArray<ZeString> wanted;
    extensions.SplitByChar(u';', wanted);
    // The index advances only for kept items: a removal moves the next item into position i, and
    // stepping on would skip it.
    for (int32_t i = 0; i < list.Count();)
    {
        ZeString& item = list[i];
        const ZeString extension = GetFileExtension(item);
        bool match = false;
        for (const ZeString& candidate : wanted)
            if (extension.EqualsNoCase(candidate))
            {
                match = true;
                break;
            }
        if (!match)
        {
            // The reference item must not be used after the removal, so the loop starts again and
            // takes a fresh one.
            list.RemoveAt(i, false, false);
            continue;
        }
        // Only a real extension is cut: "name" (no dot) matched by an empty extension stays whole.
        const int32_t dot = item.Length() - extension.Length() - 1;
        // For "a/take.wav" the length 10 less 3 less 1 gives dot 6, and deleting 4 characters
        // leaves "a/take".
        if (stripExtension && dot >= 0 && item[dot] == u'.')
            item.Delete(dot, extension.Length() + 1);
        ++i;
    }
}

ZeString ZeFile::FindInFolders(const ZeString& name, const ZeArray<ZeString>& folders)
{
    // The order of the folders sets the priority: the first one that has the name wins. Folders
    // and virtual items count as hits too.
    for (const ZeString& folder : folders)
    {
        ZeString candidate = CombinePath(folder, name);
        if (Exists(candidate, true))
            return candidate;
    }
    // When nothing is found the name comes back unchanged, not empty, so the result alone does not
    // prove that the file exists.
    return name;
}
