// ZeFileSystem: folders, file copies and account facts over POSIX calls.
#include "platform/ZeFileHandle.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// The passwd entry of the process's real user; null when the system has none.
const passwd* AccountEntry(passwd& entry, std::vector<char>& buffer)
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    buffer.resize(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd* result = nullptr;
    for (;;)
    {
        const int error = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result);
        if (error == ERANGE && buffer.size() < (1u << 20))
        {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        return error == 0 ? result : nullptr;
    }
}
} // namespace

bool ZeFileSystem::Exists(const std::string& path) noexcept
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

int ZeFileSystem::CreateDirectory(const std::string& path) noexcept
{
    return mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
}

int ZeFileSystem::CopyFile(const std::string& from, const std::string& toPath, CopyStep& failedStep) noexcept
{
    // A copy onto a symbolic link replaces the file it names, as a save does.
    std::string to;
    try
    {
        to = SaveTarget(toPath);
    }
    catch (...)
    {
        return ENOMEM;
    }
    failedStep = CopyStep::OpenSource;
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    // The bytes go to a new file beside the target, which then replaces it in one step: a failed
    // copy never harms an existing target, and a file copied onto itself stays whole.
    failedStep = CopyStep::CreateTarget;
    std::string tempPath;
    ZeFileHandle out = ZeFileHandle::CreateTemporaryBeside(to, tempPath);
    if (!out.IsValid())
    {
        const int error = errno;
        close(in);
        return error;
    }
    int error = 0;
    char buffer[65536];
    for (;;)
    {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            failedStep = CopyStep::Read;
            error = errno;
            break;
        }
        if (out.Write(buffer, n) != n)
        {
            failedStep = CopyStep::Write;
            error = errno != 0 ? errno : EIO;
            break;
        }
    }
    close(in);
    // An existing target is replaced only by bytes that are on the disk.
    if (error == 0 && Exists(to) && !out.Sync())
    {
        failedStep = CopyStep::Write;
        error = errno;
    }
    if (!out.Close() && error == 0)
    {
        failedStep = CopyStep::Write;
        error = errno;
    }
    if (error == 0 && std::rename(tempPath.c_str(), to.c_str()) != 0)
    {
        failedStep = CopyStep::CreateTarget;
        error = errno;
    }
    if (error != 0)
        unlink(tempPath.c_str());
    return error;
}

std::string ZeFileSystem::HomeDirectory()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    passwd entry;
    std::vector<char> buffer;
    const passwd* account = AccountEntry(entry, buffer);
    return account && account->pw_dir ? std::string(account->pw_dir) : std::string();
}

std::string ZeFileSystem::UserDataHome()
{
    // The base-directory rules ignore a relative XDG_DATA_HOME.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        return data;
    const std::string home = HomeDirectory();
    return home.empty() ? std::string() : home + "/.local/share";
}

std::string ZeFileSystem::UserName()
{
    passwd entry;
    std::vector<char> buffer;
    const passwd* account = AccountEntry(entry, buffer);
    if (account && account->pw_name && *account->pw_name)
        return account->pw_name;
    return {};
}

std::string ZeFileSystem::HostName()
{
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}
