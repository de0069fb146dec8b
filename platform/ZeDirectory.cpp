// Folder listings, file status and the file-system changes of the file services over POSIX calls.
#include "platform/ZeDirectory.h"

#include "platform/ZeFileHandle.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
ZeFileStamp StampOf(const statx_timestamp& t) noexcept
{
    return ZeFileStamp{t.tv_sec, static_cast<int32_t>(t.tv_nsec)};
}

void FillStatus(const struct statx& info, ZeFileStatus& status) noexcept
{
    status.isFolder = S_ISDIR(info.stx_mode);
    status.size = status.isFolder ? 0 : static_cast<int64_t>(info.stx_size);
    status.modified = StampOf(info.stx_mtime);
    status.accessed = StampOf(info.stx_atime);
    status.created = (info.stx_mask & STATX_BTIME) ? StampOf(info.stx_btime) : status.modified;
}

constexpr unsigned kStatusMask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_ATIME | STATX_BTIME;

// Status of name inside the folder dirFd (AT_FDCWD: a path); links followed unless told not to.
int StatusAt(int dirFd, const char* name, ZeFileStatus& status, bool followLinks) noexcept
{
    struct statx info;
    if (statx(dirFd, name, AT_SYMLINK_NOFOLLOW, kStatusMask, &info) != 0)
        return errno;
    status = ZeFileStatus();
    status.isLink = S_ISLNK(info.stx_mode);
    if (status.isLink && followLinks)
    {
        struct statx target;
        // A broken link keeps its own status.
        if (statx(dirFd, name, 0, kStatusMask, &target) == 0)
            info = target;
    }
    FillStatus(info, status);
    return 0;
}

// Whether name inside dirFd is a folder, links followed (a broken link is not); 0 or the errno
// value when the entry itself is gone.
int FolderKindAt(int dirFd, const char* name, bool& isFolder) noexcept
{
    struct statx info;
    if (statx(dirFd, name, 0, STATX_TYPE, &info) == 0)
    {
        isFolder = S_ISDIR(info.stx_mode);
        return 0;
    }
    // A broken link (or a loop of links) still lists, as itself.
    if (statx(dirFd, name, AT_SYMLINK_NOFOLLOW, STATX_TYPE, &info) != 0)
        return errno;
    isFolder = S_ISDIR(info.stx_mode);
    return 0;
}

// The next entry of an open folder handle; null at the end, on a read error or without a handle.
const dirent* ReadEntry(void* handle) noexcept
{
    if (!handle)
        return nullptr;
    errno = 0;
    return readdir(static_cast<DIR*>(handle));
}

// "$HOME/Music" -> home + "/Music"; absolute paths stay; anything else is not a folder.
std::string ExpandUserFolder(const std::string& value)
{
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/'))
    {
        const std::string home = ZeFileSystem::HomeDirectory();
        return home.empty() ? std::string() : home + value.substr(5);
    }
    return !value.empty() && value[0] == '/' ? value : std::string();
}
} // namespace

// ---------------------------------------------------------------------------------------------
// ZeDirectoryReader

ZeDirectoryReader::~ZeDirectoryReader()
{
    Close();
}

int ZeDirectoryReader::Open(const std::string& path) noexcept
{
    Close();
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return errno;
    m_handle = dir;
    return 0;
}

bool ZeDirectoryReader::Next(std::string& name, ZeFileStatus& status)
{
    while (const dirent* entry = ReadEntry(m_handle))
    {
        if (StatusAt(dirfd(static_cast<DIR*>(m_handle)), entry->d_name, status, true) != 0)
            continue;
        name = entry->d_name;
        return true;
    }
    return false;
}

bool ZeDirectoryReader::NextKind(std::string& name, bool& isFolder)
{
    while (const dirent* entry = ReadEntry(m_handle))
    {
        const int type = m_ignoreKinds ? static_cast<int>(DT_UNKNOWN) : entry->d_type;
        if (type == DT_LNK || type == DT_UNKNOWN)
        {
            if (FolderKindAt(dirfd(static_cast<DIR*>(m_handle)), entry->d_name, isFolder) != 0)
                continue;
        }
        else
            isFolder = type == DT_DIR;
        name = entry->d_name;
        return true;
    }
    return false;
}

void ZeDirectoryReader::Close() noexcept
{
    if (m_handle)
        closedir(static_cast<DIR*>(m_handle));
    m_handle = nullptr;
}

// ---------------------------------------------------------------------------------------------
// ZeDirectory

int ZeDirectory::GetStatus(const std::string& path, ZeFileStatus& status, bool followLinks) noexcept
{
    if (path.empty())
        return ENOENT;
    return StatusAt(AT_FDCWD, path.c_str(), status, followLinks);
}

int ZeDirectory::SetTimes(const std::string& path, const ZeFileStamp* modified, const ZeFileStamp* accessed) noexcept
{
    const auto toSpec = [](const ZeFileStamp* stamp)
    {
        timespec spec{};
        if (stamp)
        {
            spec.tv_sec = static_cast<time_t>(stamp->seconds);
            spec.tv_nsec = stamp->nanoseconds;
        }
        else
            spec.tv_nsec = UTIME_OMIT;
        return spec;
    };
    const timespec times[2] = {toSpec(accessed), toSpec(modified)};
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0 ? 0 : errno;
}

int ZeDirectory::RenameNoReplace(const std::string& from, const std::string& to) noexcept
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the no-replace flag: look first. Another process could still create
    // the target in between; no better is possible there.
    struct stat info;
    if (lstat(to.c_str(), &info) == 0)
        return EEXIST;
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int ZeDirectory::RemoveFile(const std::string& path) noexcept
{
    return unlink(path.c_str()) == 0 ? 0 : errno;
}

int ZeDirectory::RemoveDirectory(const std::string& path) noexcept
{
    return rmdir(path.c_str()) == 0 ? 0 : errno;
}

int ZeDirectory::SetCurrentDirectory(const std::string& path) noexcept
{
    return chdir(path.c_str()) == 0 ? 0 : errno;
}

std::string ZeDirectory::CanonicalPath(const std::string& path)
{
    if (path.empty())
        return {};
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return {};
    std::string result = resolved;
    std::free(resolved);
    return result;
}

bool ZeDirectory::IsSameFile(const std::string& a, const std::string& b) noexcept
{
    struct stat first;
    struct stat second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

std::string ZeDirectory::UserFolder(const std::string& key)
{
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        config = xdg;
    else
    {
        const std::string home = ZeFileSystem::HomeDirectory();
        if (home.empty())
            return {};
        config = home + "/.config";
    }
    std::ifstream in(config + "/user-dirs.dirs");
    const std::string wanted = "XDG_" + key + "_DIR=";
    std::string line;
    std::string result;
    // Lines read XDG_MUSIC_DIR="$HOME/Music"; the last line of a key counts, as in a shell.
    while (std::getline(in, line))
    {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, wanted.size(), wanted) != 0)
            continue;
        std::string value = line.substr(start + wanted.size());
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t'))
            value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        result = ExpandUserFolder(value);
    }
    return result;
}

uint64_t ZeDirectory::RandomValue() noexcept
{
    uint64_t value = 0;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&value);
    size_t got = 0;
    while (got < sizeof value)
    {
        const ssize_t n = getrandom(bytes + got, sizeof value - got, 0);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }
        got += static_cast<size_t>(n);
    }
    return value;
}
