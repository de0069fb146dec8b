// ZeFile: existence tests, hidden entries, file sizes and file times.
#include "core/files/ZeFile.h"

#include "core/ZeDateTime.h"
#include "core/files/ZeFileServices_Internal.h"
#include "core/text/format/ZeFormatter.h"
#include "platform/ZeDirectory.h"
#include "platform/ZeFileHandle.h"

#include <cerrno>

namespace
{
// Status of the entry at path, links followed; false when there is none.
bool StatusOf(const ZeString& path, ZeFileStatus& status)
{
    // The third argument makes the query follow links, so a link whose target is gone counts as no
    // entry.
    return !path.IsEmpty() && ZeDirectory::GetStatus(path.ToUTF8(), status, true) == 0;
}

// Shared by all the functions below and not guarded by a lock, so the hooks have to be set while
// no other thread is using these functions.
ZeVirtualFileHooks s_virtualFileHooks;

bool IsVirtualFolder(const ZeString& path)
{
    // A hook that is not set answers false. One that is set receives the full path, so relative
    // and absolute spellings of an item reach it in the same form.
    return s_virtualFileHooks.isFolder && s_virtualFileHooks.isFolder(ZeFile::GetFullPath(path));
}

bool IsVirtualFile(const ZeString& path)
{
    return s_virtualFileHooks.isFile && s_virtualFileHooks.isFile(ZeFile::GetFullPath(path));
}
} // namespace

void ZeFile::SetVirtualFileHooks(const ZeVirtualFileHooks& hooks) noexcept
{
    // Replaces the whole set: a hook left empty in the argument is switched off, even if it was
    // set before.
    s_virtualFileHooks = hooks;
}

const ZeVirtualFileHooks& ZeFile::GetVirtualFileHooks() noexcept
{
    return s_virtualFileHooks;
}

bool ZeFile::Exists(const ZeString& path, bool includeVirtual)
{
    ZeFileStatus status;
    // An empty path counts as existing, here and in DirectoryExists, but not in FileExists. The
    // hooks are asked only when the file system has no entry.
    if (path.IsEmpty() || StatusOf(path, status))
        return true;
    return includeVirtual && (IsVirtualFolder(path) || IsVirtualFile(path));
}

bool ZeFile::FileExists(const ZeString& path, bool includeVirtual)
{
    ZeFileStatus status;
    // A real folder at the path does not end the test: the virtual file hook may still claim the
    // same path as a file.
    if (StatusOf(path, status) && !status.isFolder)
        return true;
    return includeVirtual && !path.IsEmpty() && IsVirtualFile(path);
}

bool ZeFile::DirectoryExists(const ZeString& path, bool includeVirtual)
{
    ZeFileStatus status;
    if (path.IsEmpty() || (StatusOf(path, status) && status.isFolder))
        return true;
    return includeVirtual && IsVirtualFolder(path);
}

bool ZeFile::DirectoryExistsOnReadyDrive(const ZeString& path, bool includeVirtual)
{
    if (path.IsEmpty())
        return true;
    // Only a path that starts at a root names a place on a mounted file system.
    if (path[0] != u'/')
        return false;
    return DirectoryExists(path, includeVirtual);
}

bool ZeFile::IsHiddenSystemEntry(const ZeString& folder, const ZeString& name)
{
    // Entries directly below "/" are never reported as hidden, nor are those of an empty folder
    // text: "/" with ".cache" gives false, "/home" with ".cache" gives true.
    if (folder.Length() <= 1)
        return false;
    // No entry carries a hidden-and-system mark here; a leading '.' is what hides one.
    return name.IsEmpty() || name[0] == u'.';
}

int64_t ZeFile::GetFileSize(const ZeString& path)
{
    if (path.IsEmpty())
        return -1;
    // The size comes from an opened file, not from its status, so a file that exists but cannot be
    // opened for reading also gives -1 unless a hook knows it.
    ZeFileHandle file = ZeFileHandle::Open(path.ToUTF8(), ZeFileOpenMode::Read);
    if (!file.IsValid())
    {
        // A file item of a package opens as a file stream too; its size is the one the package records.
        if (s_virtualFileHooks.fileSize && IsVirtualFile(path))
            return s_virtualFileHooks.fileSize(ZeFile::GetFullPath(path));
        return -1;
    }
    int64_t size = -1;
    // The size is the position reached by the seek. If the seek fails, the -1 set above is
    // returned.
    if (file.Seek(0, 2))
        size = file.Tell();
    file.Close();
    return size;
}

void ZeFile::GetFileTimes(const ZeString& path, ZeDateTime* created, ZeDateTime* modified, ZeDateTime* accessed)
{
    ZeFileStatus status;
    // An empty path is turned into ENOENT without asking the system, so it takes the same failure
    // path as a missing file.
    const int error = path.IsEmpty() ? ENOENT : ZeDirectory::GetStatus(path.ToUTF8(), status, true);
    if (error != 0)
    {
        if (IsVirtualFolder(path) || IsVirtualFile(path))
        {
            // Package items carry no times: every field reads 0, not the default date.
            ZeDateTime zero;
            zero.date = ZeDate{0, 0, 0};
            for (ZeDateTime* time : {created, modified, accessed})
                if (time)
                    *time = zero;
            return;
        }
        // This call must not return: the lines below read status, which is filled only when
        // GetStatus succeeds.
        ze::detail::ThrowFileError(ZeFormatter("Cannot retrieve file time of  \"{0}\".").AddString(path).GetText(),
                                   error);
    }
    // Each output is optional, and a null pointer skips that time.
    if (created)
        *created = ze::detail::DateTimeFromStamp(status.created);
    if (modified)
        *modified = ze::detail::DateTimeFromStamp(status.modified);
    if (accessed)
        *accessed = ze::detail::DateTimeFromStamp(status.accessed);
}

void ZeFile::SetFileTimes(const ZeString& path, const ZeDateTime* created, const ZeDateTime* modified,
                          const ZeDateTime* accessed)
{
    // Two messages for two causes: cannotChange reports trouble with the file itself, cannotSet
    // reports a time value that cannot be stored. Both have to throw, since the code after each
    // call relies on the check having passed.
    const auto cannotChange = [&path](int error) {
        ze::detail::ThrowFileError(ZeFormatter("Cannot change file time for \"{0}\".").AddString(path).GetText(),
                                   error);
    };
    const auto cannotSet = [&path](int error)
    { ze::detail::ThrowFileError(ZeFormatter("Could not set system times to {0}.").AddString(path).GetText(), error); };

    ZeFileStatus status;
    if (path.IsEmpty())
        cannotChange(ENOENT);
    // The status is not used afterwards. The query makes a missing file fail before any time is
    // converted.
    if (const int error = ZeDirectory::GetStatus(path.ToUTF8(), status, true); error != 0)
        cannotChange(error);

    ZeFileStamp stamps[3];
    const ZeDateTime* given[3] = {created, modified, accessed};
    // All given times are converted before the file is touched, so one bad value throws and
    // changes nothing. The creation time is checked here too, although SetTimes below takes only
    // the other two.
    for (int i = 0; i < 3; ++i)
        if (given[i] && !ze::detail::StampFromDateTime(*given[i], stamps[i]))
            cannotSet(EINVAL);

    // The indexes follow the order of given: 1 is modified, 2 is accessed. A time the caller left
    // out is passed as null.
    const int error =
        ZeDirectory::SetTimes(path.ToUTF8(), modified ? &stamps[1] : nullptr, accessed ? &stamps[2] : nullptr);
    // These two codes concern the time values, so they get the same message as a failed
    // conversion.
    if (error == EINVAL || error == EOVERFLOW)
        cannotSet(error);
    if (error != 0)
        cannotChange(error);
}

void ZeFile::SetHidden(const ZeString&, bool)
{
}
