// ZeFile: creating, renaming, deleting, copying and moving files and folder trees; temporary names.
#include "core/files/ZeFile.h"

#include "core/ZeException.h"
#include "core/containers/ZeArray.h"
#include "core/files/ZeFileFinder.h"
#include "core/files/ZeFileServices_Internal.h"
#include "core/text/format/ZeFormatter.h"
#include "platform/ZeDirectory.h"
#include "platform/ZeFileHandle.h"
#include "platform/ZeProcess.h"

#include <cerrno>
#include <string>
#include <vector>

namespace
{
using ze::detail::ThrowEmptyPath;
using ze::detail::ThrowFileError;

ZeString Format1(const char* pattern, const ZeString& a)
{
    return ZeFormatter(ZeString::FromUTF8(pattern)).AddString(a).GetText();
}

ZeString Format2(const char* pattern, const ZeString& a, const ZeString& b)
{
    return ZeFormatter(ZeString::FromUTF8(pattern)).AddString(a).AddString(b).GetText();
}

[[noreturn]] void ThrowRefused(const ZeString& message, const char* reason)
{
    ZeString text = message;
    text.AppendChar(u' ');
    text.Append(ZeString::FromUTF8(reason));
    throw ZeException("", text, ZeErrorCode::General);
}

// Tells the registry of package folders that the file services deleted, replaced or renamed the
// entry at path, so that a package it was (a package file) or held (a folder) stops answering from
// its old place and one arriving is seen. Other entries change nothing the registry knows.
void ReportChanged(const ZeString& path, bool isFolder)
{
    const ZeVirtualFileHooks& hooks = ZeFile::GetVirtualFileHooks();
    if (!hooks.forgetFolder || path.IsEmpty())
        return;
    static const ZeString s_packageName(".zefiles.zefs");
    const ZeString full = ZeFile::GetFullPath(path);
    if (isFolder)
        hooks.forgetFolder(full);
    else if (ZeFile::GetFileName(full) == s_packageName)
        hooks.forgetFolder(ZeFile::GetDirectory(full));
}

// A folder that a tree operation may enter: a real folder, not a link to one.
bool IsRealFolder(const ZeString& path)
{
    return ZeFile::DirectoryExists(path, true) && !ze::detail::IsLink(path);
}

// The absolute path with links, "." and ".." resolved as far as it exists; the parts below the
// deepest existing folder are appended as they are.
std::string ResolvedPath(const ZeString& path)
{
    std::string full = ZeFile::GetFullPath(path).ToUTF8();
    std::string rest;
    while (!full.empty())
    {
        const std::string canonical = ZeDirectory::CanonicalPath(full);
        if (!canonical.empty())
            return canonical == "/" ? rest.empty() ? canonical : rest : canonical + rest;
        const size_t slash = full.rfind('/');
        rest = full.substr(slash) + rest;
        full.resize(slash);
    }
    return rest.empty() ? std::string("/") : rest;
}

// The root and the home folder are never deleted or moved away with their contents.
bool IsProtectedFolder(const ZeString& path)
{
    const std::string resolved = ResolvedPath(path);
    if (resolved == "/")
        return true;
    const std::string home = ZeFileSystem::HomeDirectory();
    return !home.empty() && resolved == ResolvedPath(ZeString::FromUTF8(home));
}

// True when path is folder itself or lies below it.
bool IsWithin(const ZeString& path, const ZeString& folder)
{
    const std::string p = ResolvedPath(path);
    const std::string f = ResolvedPath(folder);
    return p == f || f == "/" || (p.size() > f.size() && p.compare(0, f.size(), f) == 0 && p[f.size()] == '/');
}

// A name joined to a folder must name something inside it: not empty, not absolute, no ".." part.
void CheckNameInFolder(const ZeString& name, const ZeString& folder)
{
    bool inside = !name.IsEmpty() && name[0] != u'/' && name[0] != u'\\' && !(name == ".");
    for (int32_t start = 0; inside && start <= name.Length();)
    {
        int32_t end = start;
        while (end < name.Length() && name[end] != u'/' && name[end] != u'\\')
            ++end;
        if (end - start == 2 && name[start] == u'.' && name[start + 1] == u'.')
            inside = false;
        start = end + 1;
    }
    if (!inside)
        throw ZeException("", Format2("The name \"{0}\" does not stay inside the folder \"{1}\".", name, folder),
                          ZeErrorCode::General);
}

// Entries of a folder in the system's order, read completely before the caller changes the folder.
std::vector<ZeFileEntry> ReadEntries(const ZeString& path)
{
    std::vector<ZeFileEntry> entries;
    ZeFileFinder finder(path, true, true, nullptr);
    ZeFileEntry entry;
    while (finder.Next(entry))
        entries.push_back(entry);
    return entries;
}

// The names in a folder, natural order, as the tree copies and moves take them.
ZeArray<ZeString> SortedNames(const ZeString& folder)
{
    ZeArray<ZeString> names;
    ZeFile::GetFileList(true, true, folder, folder, false, names, nullptr, nullptr);
    return names;
}

// The package file that carries the entry at path, when the entry is listed only because a package
// describes its folder (nothing of it is on disk); the empty text for an entry on disk, a link or
// an entry of no package.
ZeString CarryingPackageFile(const ZeString& path, const ZeString& folder)
{
    const ZeVirtualFileHooks& hooks = ZeFile::GetVirtualFileHooks();
    if (!hooks.packageFile || ZeFile::Exists(path, false) || ze::detail::IsLink(path))
        return ZeString();
    return hooks.packageFile(ZeFile::GetFullPath(folder));
}

// Whether a copy or move of the tree at root takes the entry at path along inside a package file
// of the tree: the package is copied or moved as a file, so its items must not also be written out
// beside it as files. The items of a package above root are written out as files (unpacked).
bool TravelsInPackage(const ZeString& path, const ZeString& folder, const ZeString& root)
{
    const ZeString package = CarryingPackageFile(path, folder);
    return !package.IsEmpty() && IsWithin(package, root);
}

// A file present both on disk and in its folder's package is listed twice, the disk's entry first:
// the second listing names the same file again and is left out.
bool RepeatsPrevious(const ZeArray<ZeString>& names, int32_t index)
{
    return index > 0 && names[index] == names[index - 1];
}

// The folder tree copy below the checks of ZeFile::Copy.
void CopyTree(const ZeString& from, const ZeString& to, const ZeString& root)
{
    if (!ZeFile::DirectoryExists(from, true))
    {
        ZeFile::CopyFile(from, to);
        return;
    }
    ZeFile::CreatePath(to);
    const ZeArray<ZeString> names = SortedNames(from);
    for (int32_t i = 0; i < names.Count(); ++i)
    {
        const ZeString source = ZeFile::CombinePath(from, names[i]);
        if (!RepeatsPrevious(names, i) && !TravelsInPackage(source, from, root))
            CopyTree(source, ZeFile::CombinePath(to, names[i]), root);
    }
}

// Moves one file (or link): renamed, or copied and the source deleted when renaming fails.
void MoveOneFile(const ZeString& from, const ZeString& to)
{
    try
    {
        ZeFile::Rename(from, to, true);
        return;
    }
    catch (const ZeException&)
    {
        // Another file system, or an existing target: copy instead.
    }
    ZeFile::CopyFile(from, to);
    // The same file under two names: deleting the "source" would delete the copy.
    if (ZeDirectory::IsSameFile(from.ToUTF8(), to.ToUTF8()))
        return;
    try
    {
        ZeFile::Delete(from);
    }
    catch (const ZeException&)
    {
    }
    catch (...)
    {
        ZeLogSystemException("ZeFile::Move");
    }
}

// The folder tree move below the checks of ZeFile::Move.
void MoveTree(const ZeString& from, const ZeString& to, const ZeString& root)
{
    if (!IsRealFolder(from))
    {
        MoveOneFile(from, to);
        return;
    }
    ZeFile::CreatePath(to);
    const ZeArray<ZeString> names = SortedNames(from);
    // Decided before anything moves: once the package file has moved, its items are no longer
    // listed here, and would be taken for missing files.
    std::vector<bool> moves(static_cast<size_t>(names.Count()));
    for (int32_t i = 0; i < names.Count(); ++i)
        moves[static_cast<size_t>(i)] =
            !RepeatsPrevious(names, i) && !TravelsInPackage(ZeFile::CombinePath(from, names[i]), from, root);
    for (int32_t i = 0; i < names.Count(); ++i)
        if (moves[static_cast<size_t>(i)])
            MoveTree(ZeFile::CombinePath(from, names[i]), ZeFile::CombinePath(to, names[i]), root);
    try
    {
        ZeFile::RemoveDirectory(from);
    }
    catch (const ZeException&)
    {
        // Something could not be moved away; the folder stays with it.
    }
    catch (...)
    {
        ZeLogSystemException("ZeFile::Move");
    }
}

void DeleteEntry(const ZeString& path, void*, bool isFolder)
{
    // The items of a package folder are listed beside the disk's entries but live in the package
    // file: there is nothing of them on disk to delete, and the package file goes as any file.
    if (!ZeFile::Exists(path, false) && !ze::detail::IsLink(path))
        return;
    if (isFolder)
        ZeFile::RemoveDirectory(path);
    else
        ZeFile::Delete(path);
}
} // namespace

bool ZeFile::CreateDirectory(const ZeString& path)
{
    if (DirectoryExists(path, false))
        return false;
    if (const int error = ZeFileSystem::CreateDirectory(path.ToUTF8()); error != 0)
    {
        // Another thread or program made the folder since the check: it is there as asked.
        if (error == EEXIST && DirectoryExists(path, false))
            return false;
        ThrowFileError(Format1("Could not create path \"{0}\".", path), error);
    }
    return true;
}

bool ZeFile::CreatePath(const ZeString& path)
{
    if (DirectoryExists(path, false))
        return false;
    bool created = false;
    for (int32_t slash = path.FindChar(u'/'); slash >= 0; slash = path.FindChar(u'/', slash + 1))
        if (slash > 0)
            created |= CreateDirectory(path.Mid(0, slash));
    created |= CreateDirectory(path);
    if (!DirectoryExists(path, false))
        ThrowFileError(Format1("Could not create path \"{0}\".", path), 0);
    return created;
}

void ZeFile::Rename(const ZeString& from, const ZeString& to, bool skipWhenSame)
{
    if (skipWhenSame && from.CompareRange(0, to, 0, 2147483647) == 0)
        return;
    const ZeString message = Format2("Could not rename file \"{0}\" to \"{1}\".", from, to);
    if (from.IsEmpty() || to.IsEmpty())
        ThrowEmptyPath(message);
    const bool isFolder = GetVirtualFileHooks().forgetFolder && DirectoryExists(from, false);
    if (const int error = ZeDirectory::RenameNoReplace(from.ToUTF8(), to.ToUTF8()); error != 0)
        ThrowFileError(message, error);
    ReportChanged(from, isFolder);
    ReportChanged(to, isFolder);
}

void ZeFile::Delete(const ZeString& path)
{
    const ZeString message = Format1("Could not delete file \"{0}\".", path);
    if (path.IsEmpty())
        ThrowEmptyPath(message);
    // A read-only file goes as any other: deleting needs only the right to change its folder.
    if (const int error = ZeDirectory::RemoveFile(path.ToUTF8()); error != 0)
        ThrowFileError(message, error);
    ReportChanged(path, false);
}

void ZeFile::RemoveDirectory(const ZeString& path)
{
    const ZeString message = Format1("Could not remove directory \"{0}\".", path);
    if (path.IsEmpty())
        ThrowEmptyPath(message);
    if (const int error = ZeDirectory::RemoveDirectory(path.ToUTF8()); error != 0)
        ThrowFileError(message, error);
}

void ZeFile::WalkTree(const ZeString& path, ZeFileTreeVisitor visitor, void* context, bool skipRoot)
{
    // The empty path would list the machine's roots and walk every file system.
    if (path.IsEmpty())
        ThrowEmptyPath(Format1("Could not access path \"{0}\" to get file list.", path));
    if (!IsRealFolder(path))
    {
        visitor(path, context, false);
        return;
    }
    for (const ZeFileEntry& entry : ReadEntries(path))
    {
        const ZeString child = CombinePath(path, entry.GetName());
        // A link is an entry of its own: what it points to lies outside the tree.
        if (entry.IsFolder() && !ze::detail::IsLink(child))
            WalkTree(child, visitor, context, false);
        else
            visitor(child, context, false);
    }
    if (!skipRoot)
        visitor(path, context, true);
}

void ZeFile::DeleteDirectory(const ZeString& path)
{
    const ZeString message = Format1("Could not remove directory \"{0}\".", path);
    if (path.IsEmpty())
        ThrowEmptyPath(message);
    if (IsRealFolder(path) && IsProtectedFolder(path))
        ThrowRefused(message, "The root folder and the home folder are never deleted with their contents.");
    WalkTree(path, &DeleteEntry, nullptr, false);
}

void ZeFile::CopyFile(const ZeString& from, const ZeString& to)
{
    // A file packed into a package folder has no bytes of its own on disk: its package gives them.
    const ZeVirtualFileHooks& hooks = GetVirtualFileHooks();
    if (hooks.copyFile && !from.IsEmpty() && !FileExists(from, false) && FileExists(from, true))
    {
        hooks.copyFile(GetFullPath(from), to);
        ReportChanged(to, false);
        return;
    }
    ZeFileSystem::CopyStep step{};
    const int error = ZeFileSystem::CopyFile(from.ToUTF8(), to.ToUTF8(), step);
    if (error == 0)
    {
        ReportChanged(to, false);
        return;
    }
    const ZeString errorText = ZeString::FromUTF8(ZeProcess::ErrorText(error));
    switch (step)
    {
    case ZeFileSystem::CopyStep::OpenSource:
        throw ZeException("",
                          ZeFormatter("File \"{0}\" could not be opened. Make sure that it exists.\nError: \"{1}\".")
                              .AddString(from)
                              .AddString(errorText),
                          ZeErrorCode::SetupFailed);
    case ZeFileSystem::CopyStep::CreateTarget:
        throw ZeException("",
                          ZeFormatter("File \"{0}\" could not be created. Make sure there is no write-protected file "
                                      "already existing.\nError: \"{1}\".")
                              .AddString(to)
                              .AddString(errorText),
                          ZeErrorCode::SetupFailed);
    case ZeFileSystem::CopyStep::Read:
        throw ZeException(
            "", ZeFormatter("Error reading from file \"{0}\", error \"{1}\".").AddString(from).AddString(errorText),
            ZeErrorCode::InvalidContent);
    case ZeFileSystem::CopyStep::Write: break;
    }
    throw ZeException("",
                      ZeFormatter("Error writing to file \"{0}\", error \"{1}\".").AddString(to).AddString(errorText),
                      ZeErrorCode::InvalidContent);
}

void ZeFile::CopyToFolder(const ZeString& file, const ZeString& folder)
{
    const ZeString name = GetFileName(file);
    CheckNameInFolder(name, folder);
    CopyFile(file, CombinePath(folder, name));
}

void ZeFile::Copy(const ZeString& from, const ZeString& to)
{
    if (from.IsEmpty() || to.IsEmpty())
        ThrowEmptyPath(Format2("Could not copy file \"{0}\" to \"{1}\".", from, to));
    if (!DirectoryExists(from, true))
    {
        CopyFile(from, to);
        return;
    }
    // A copy inside its own source would find itself again at every level.
    if (IsWithin(to, from) && ResolvedPath(to) != ResolvedPath(from))
        ThrowRefused(Format2("Could not copy file \"{0}\" to \"{1}\".", from, to),
                     "The target lies inside the source folder.");
    CopyTree(from, to, from);
}

void ZeFile::Move(const ZeString& from, const ZeString& to)
{
    const ZeString message = Format2("Could not rename file \"{0}\" to \"{1}\".", from, to);
    if (from.IsEmpty() || to.IsEmpty())
        ThrowEmptyPath(message);
    if (!IsRealFolder(from))
    {
        MoveOneFile(from, to);
        return;
    }
    if (IsProtectedFolder(from))
        ThrowRefused(message, "The root folder and the home folder are never moved with their contents.");
    if (IsWithin(to, from) && ResolvedPath(to) != ResolvedPath(from))
        ThrowRefused(message, "The target lies inside the source folder.");
    MoveTree(from, to, from);
}

void ZeFile::MoveToFolder(const ZeString& file, const ZeString& folder)
{
    const ZeString name = GetFileName(file);
    CheckNameInFolder(name, folder);
    Move(file, CombinePath(folder, name));
}

void ZeFile::CopySelected(const ZeString& from, const ZeString& to, const ZeArray<ZeString>& names)
{
    if (!DirectoryExists(from, true))
    {
        CopyFile(from, to);
        return;
    }
    for (const ZeString& name : names)
        CheckNameInFolder(name, from);
    CreatePath(to);
    for (const ZeString& name : names)
    {
        const ZeString source = CombinePath(from, name);
        if (DirectoryExists(source, true))
            CreatePath(CombinePath(to, name));
        else
            CopyFile(source, CombinePath(to, name));
    }
}

void ZeFile::CopyExcept(const ZeString& from, const ZeString& to, const ZeArray<ZeString>& excluded)
{
    if (!DirectoryExists(from, true))
    {
        CopyFile(from, to);
        return;
    }
    ZeArray<ZeString> items;
    GetFileList(true, true, from, from, true, items, nullptr, nullptr);
    const auto isExcluded = [&excluded](const ZeString& item)
    {
        for (const ZeString& name : excluded)
            if (item.EqualsNoCase(name))
                return true;
        return false;
    };
    for (int32_t i = items.Count() - 1; i >= 0; --i)
        if (isExcluded(items[i]) || RepeatsPrevious(items, i))
            items.RemoveAt(i, false, false);
    // Items of a package inside the tree travel in its package file, unless that file is left out:
    // then they are written out as files, so that nothing of the package is lost.
    const auto travelsInPackage = [&](const ZeString& source)
    {
        const ZeString package = CarryingPackageFile(source, GetDirectory(source));
        return !package.IsEmpty() && IsWithin(package, from) &&
               !isExcluded(MakeRelativePath(GetFullPath(package), GetFullPath(from)));
    };
    CreatePath(to);
    for (const ZeString& item : items)
    {
        const ZeString source = CombinePath(from, item);
        if (travelsInPackage(source))
            continue;
        if (DirectoryExists(source, true))
            CreateDirectory(CombinePath(to, item));
        else
            CopyFile(source, CombinePath(to, item));
    }
}

ZeString ZeFile::GetTemporaryFileName(bool sequential, const ZeString& suffix)
{
    // The names lie inside the temporary folder; an existing file is never reused or removed.
    const ZeString folder = GetSpecialPath(ZeSpecialPath::Temp);
    for (uint64_t i = 0;; ++i)
    {
        ZeString name;
        if (sequential)
        {
            if (i > 0)
                name = ZeString::FromUnsigned(i);
        }
        else
            name = ZeString::FromUnsigned(ZeDirectory::RandomValue());
        name.Append(suffix);
        ZeString path = CombinePath(folder, name);
        if (!name.IsEmpty() && !Exists(path, true))
            return path;
    }
}
