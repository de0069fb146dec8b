// Volumes: the mounted file system that holds a path, its size, free room and label; symbolic links.
#include "platform/ZeDirectory.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/statvfs.h>
#include <unistd.h>

namespace
{
/// Undoes the octal escapes (\040 for a blank) of the mount table's fields.
std::string Unescape(const std::string& field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i)
    {
        if (field[i] == '\\' && i + 3 < field.size())
        {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string::npos)
            {
                out.push_back(char(std::strtol(digits.c_str(), nullptr, 8)));
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

bool IsBelow(const std::string& path, const std::string& mountPoint)
{
    if (mountPoint == "/")
        return true;
    return path.compare(0, mountPoint.size(), mountPoint) == 0 &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

std::string Resolved(const std::string& path)
{
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

std::string LabelOf(const std::string& source)
{
    if (source.compare(0, 5, "/dev/") != 0)
        return {};
    const std::string device = Resolved(source);
    const char* folder = "/dev/disk/by-label";
    DIR* dir = opendir(folder);
    if (!dir)
        return {};
    std::string label;
    while (dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        std::string path = folder;
        path += '/';
        path += name;
        if (Resolved(path) == device)
        {
            label = Unescape(name);
            break;
        }
    }
    closedir(dir);
    return label;
}
} // namespace

int ZeDirectory::GetVolumeInfo(const std::string& path, ZeVolumeInfo& info)
{
    info = ZeVolumeInfo{};
    const std::string resolved = Resolved(path);
    if (resolved.empty())
        return errno;
    struct statvfs room;
    if (statvfs(resolved.c_str(), &room) != 0)
        return errno;
    info.totalBytes = int64_t(room.f_blocks) * int64_t(room.f_frsize);
    info.freeBytes = int64_t(room.f_bavail) * int64_t(room.f_frsize);

    // The longest mount point above the path is the file system that holds it; the last of equal
    // ones is the one on top.
    std::ifstream mounts("/proc/self/mounts");
    std::string line;
    while (std::getline(mounts, line))
    {
        std::istringstream fields(line);
        std::string source, mountPoint, type;
        if (!(fields >> source >> mountPoint >> type))
            continue;
        mountPoint = Unescape(mountPoint);
        if (IsBelow(resolved, mountPoint) && mountPoint.size() >= info.mountPoint.size())
        {
            info.mountPoint = mountPoint;
            info.source = Unescape(source);
            info.type = type;
        }
    }
    info.label = LabelOf(info.source);
    return 0;
}

int ZeDirectory::CreateSymbolicLink(const std::string& target, const std::string& path) noexcept
{
    return symlink(target.c_str(), path.c_str()) == 0 ? 0 : errno;
}
