// ZeFile: the drives of the machine, drive descriptions, and the executable search path.
#include "core/files/ZeFile.h"

#include "core/containers/ZeArray.h"
#include "core/files/ZeDriveInfo.h"
#include "platform/ZeDirectory.h"
#include "platform/ZeProcess.h"

#include <cstdlib>
#include <string>

namespace
{
/// The path separator of "PATH" on this system.
constexpr char16_t kPathListSeparator = u':';

// Maps a file system type to a drive kind by exact, case-sensitive comparison. Types that match no
// test count as Fixed, so "ext4" is Fixed while "nfs4" is Remote.
ZeDriveKind KindOf(const std::string& type, const std::string& source)
{
    for (const char* remote : {"nfs", "nfs4", "cifs", "smb3", "smbfs", "9p", "afs", "ceph", "fuse.sshfs", "sshfs"})
        if (type == remote)
            return ZeDriveKind::Remote;
    if (type == "tmpfs" || type == "ramfs")
        return ZeDriveKind::RAMDisk;
    if (type == "iso9660" || type == "udf")
        return ZeDriveKind::CDROM;
    // An empty type has to be caught before the fallback, or a volume of unknown type would be
    // reported as Fixed.
    if (type.empty())
        return ZeDriveKind::Unknown;
    (void)source;
    return ZeDriveKind::Fixed;
}
} // namespace

ZeDriveInfo::ZeDriveInfo(const ZeString& drivePath)
    : path(drivePath)
{
    if (drivePath.IsEmpty())
        return;
    ZeVolumeInfo volume;
    // On failure only path is set and the other members keep their initial values, so the
    // constructor reports no error itself.
    if (ZeDirectory::GetVolumeInfo(drivePath.ToUTF8(), volume) != 0)
        return;
    kind = KindOf(volume.type, volume.source);
    volumeName = ZeString::FromUTF8(volume.label);
    fileSystemName = ZeString::FromUTF8(volume.type);
    totalBytes = volume.totalBytes;
    freeBytes = volume.freeBytes;
}

void ZeFile::GetDrives(ZeArray<ZeString>& list)
{
    // Entries are appended to whatever the list already holds. The root comes first, and the home
    // folder follows only when it is known.
    list.Add(ZeString("/"));
    const ZeString home = GetSpecialPath(ZeSpecialPath::UserProfile);
    if (!home.IsEmpty())
        list.Add(home);
}

void ZeFile::SetVolumeLabel(const ZeString&, const ZeString&)
{
}

void ZeFile::GetSystemPathList(ZeArray<ZeString>& list)
{
    const char* value = std::getenv("PATH");
    if (!value || !*value)
        return;
    // Empty entries are kept: "/usr/bin::/bin" is cut at 8 and 9 and gives "/usr/bin", an empty
    // text and "/bin".
    const ZeString text = ZeString::FromUTF8(value);
    int32_t start = 0;
    for (;;)
    {
        const int32_t end = text.FindChar(kPathListSeparator, start);
        if (end < 0)
        {
            // The last entry has no separator behind it. After a trailing ':' start equals the
            // length, and an empty entry is added.
            list.Add(text.Mid(start, text.Length() - start));
            return;
        }
        list.Add(text.Mid(start, end - start));
        start = end + 1;
    }
}

void ZeFile::SetSystemPathList(const ZeArray<ZeString>& list)
{
    ZeString joined;
    for (int32_t i = 0; i < list.Count(); ++i)
    {
        // Separators go only between entries, so a list read by GetSystemPathList joins back to
        // the same text. An entry that itself contains ':' would be read back as two.
        if (i > 0)
            joined.AppendChar(kPathListSeparator);
        joined.Append(list[i]);
    }
    ZeProcess::SetEnvironment("PATH", joined.ToUTF8());
}
