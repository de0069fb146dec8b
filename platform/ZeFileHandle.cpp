// Buffered file handles and file-system calls over the C library and POSIX.
#include "platform/ZeFileHandle.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// File names of the temporary files: ".<target's name>.zetemp-<process id>-<16 random letters>",
// hidden, recognisably the target's, and telling which process wrote them.
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int kRandomLetters = 16;
constexpr int kTemporaryAttempts = 100;
constexpr char kTemporaryStem[] = ".zetemp-";
// The target's name is cut to this many bytes so that the whole name stays within 255 bytes.
constexpr size_t kNameInTemporary = 200;
// Symbolic links followed at most when looking for the file a save replaces, as the system does.
constexpr int kMaxLinks = 40;

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".<name>.zetemp-": the start of the temporaries of a target of that name.
std::string TemporaryPrefix(const std::string& targetPath)
{
    return "." + NameOf(targetPath).substr(0, kNameInTemporary) + kTemporaryStem;
}

// Removes the temporaries of earlier saves of this target that were cut off (the process that
// wrote them no longer runs): files of ours, named as CreateTemporaryBeside names them. Best effort.
void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir))
    {
        const char* name = entry->d_name;
        if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0)
            continue;
        // "<process id>-<16 letters>" must follow, and nothing else.
        const char* p = name + prefix.size();
        char* afterId = nullptr;
        errno = 0;
        const long id = std::strtol(p, &afterId, 10);
        if (afterId == p || *p < '1' || *p > '9' || errno != 0 || id <= 0 || id > INT32_MAX || *afterId != '-')
            continue;
        const char* letters = afterId + 1;
        if (std::strlen(letters) != kRandomLetters || std::strspn(letters, kLetters) != kRandomLetters)
            continue;
        // A process of that id still running may be writing it now.
        if (kill(static_cast<pid_t>(id), 0) == 0 || errno != ESRCH)
            continue;
        struct stat info;
        if (fstatat(dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != geteuid())
            continue;
        unlinkat(dirfd(dir), name, 0);
    }
    closedir(dir);
}

bool RandomLetters(char* out, int count)
{
    unsigned char bytes[kRandomLetters];
    ssize_t got = 0;
    while (got < count)
    {
        const ssize_t n = getrandom(bytes + got, static_cast<size_t>(count - got), 0);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        got += n;
    }
    for (int i = 0; i < count; ++i)
        out[i] = kLetters[bytes[i] % (sizeof kLetters - 1)];
    return true;
}
} // namespace

ZeFileHandle ZeFileHandle::Open(const std::string& path, ZeFileOpenMode mode)
{
    // "x" is O_EXCL: the name must be new, and a link of that name is not followed.
    const char* modeText = mode == ZeFileOpenMode::Read        ? "rb"
                           : mode == ZeFileOpenMode::ReadWrite ? "r+b"
                           : mode == ZeFileOpenMode::Create    ? "w+b"
                                                               : "w+bx";
    // "e": the descriptor is not inherited by programs this process starts.
    std::string withCloseOnExec = std::string(modeText) + "e";
    std::FILE* file = std::fopen(path.c_str(), withCloseOnExec.c_str());
    if (file && (mode == ZeFileOpenMode::Read || mode == ZeFileOpenMode::ReadWrite))
    {
        // fopen opens folders for reading; a folder is no file to read.
        struct stat info;
        if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode))
        {
            std::fclose(file);
            errno = EISDIR;
            return {};
        }
    }
    return ZeFileHandle(file);
}

ZeFileHandle ZeFileHandle::CreateTemporaryBeside(const std::string& targetPath, std::string& tempPath)
{
    const std::string folder = FolderOf(targetPath);
    const std::string prefix = TemporaryPrefix(targetPath);
    RemoveStaleTemporaries(folder, prefix);
    // The replacement gets the permissions and, where the process may set it, the group of the
    // file it replaces.
    struct stat target;
    const bool replacing = stat(targetPath.c_str(), &target) == 0 && S_ISREG(target.st_mode);
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt)
    {
        char letters[kRandomLetters];
        if (!RandomLetters(letters, kRandomLetters))
            return {};
        std::string candidate = folder;
        if (candidate.back() != '/')
            candidate += '/';
        candidate += prefix;
        candidate += std::to_string(getpid());
        candidate += '-';
        candidate.append(letters, kRandomLetters);
        // O_EXCL: the name is ours alone; an existing file (or link) of that name is never touched.
        const int fd = open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            return {};
        }
        if (replacing)
        {
            // The group first: changing it may clear the set-id bits that the mode then restores.
            if (fchown(fd, static_cast<uid_t>(-1), target.st_gid) != 0)
                errno = 0;
            if (fchmod(fd, target.st_mode & 07777) != 0)
                errno = 0;
        }
        std::FILE* file = fdopen(fd, "w+b");
        if (!file)
        {
            const int error = errno;
            close(fd);
            unlink(candidate.c_str());
            errno = error;
            return {};
        }
        tempPath = std::move(candidate);
        return ZeFileHandle(file);
    }
    errno = EEXIST;
    return {};
}

ZeFileHandle ZeFileHandle::StandardInput() noexcept
{
    return ZeFileHandle(stdin);
}

ZeFileHandle ZeFileHandle::StandardOutput() noexcept
{
    return ZeFileHandle(stdout);
}

int64_t ZeFileHandle::Read(void* buffer, int64_t count) noexcept
{
    if (count <= 0)
        return 0;
    return static_cast<int64_t>(std::fread(buffer, 1, static_cast<size_t>(count), m_file));
}

int64_t ZeFileHandle::Write(const void* data, int64_t count) noexcept
{
    if (count <= 0)
        return 0;
    return static_cast<int64_t>(std::fwrite(data, 1, static_cast<size_t>(count), m_file));
}

bool ZeFileHandle::IsAtEnd() const noexcept
{
    return std::feof(m_file) != 0;
}

bool ZeFileHandle::HasError() const noexcept
{
    return std::ferror(m_file) != 0;
}

bool ZeFileHandle::Seek(int64_t offset, int origin) noexcept
{
    int whence;
    switch (origin)
    {
    case 0: whence = SEEK_SET; break;
    case 1: whence = SEEK_CUR; break;
    case 2: whence = SEEK_END; break;
    default: errno = EINVAL; return false;
    }
    return fseeko(m_file, static_cast<off_t>(offset), whence) == 0;
}

int64_t ZeFileHandle::Tell() noexcept
{
    return static_cast<int64_t>(ftello(m_file));
}

bool ZeFileHandle::Flush() noexcept
{
    return std::fflush(m_file) == 0;
}

bool ZeFileHandle::Sync() noexcept
{
    return std::fflush(m_file) == 0 && fsync(fileno(m_file)) == 0;
}

bool ZeFileHandle::Resize(int64_t length) noexcept
{
    return std::fflush(m_file) == 0 && ftruncate(fileno(m_file), static_cast<off_t>(length)) == 0;
}

int ZeFileHandle::GetChar() noexcept
{
    return std::fgetc(m_file);
}

bool ZeFileHandle::PutChar(int c) noexcept
{
    return std::fputc(c, m_file) != EOF;
}

bool ZeFileHandle::GetLine(char* buffer, int capacity) noexcept
{
    return std::fgets(buffer, capacity, m_file) != nullptr;
}

bool ZeFileHandle::Close() noexcept
{
    std::FILE* file = m_file;
    m_file = nullptr;
    return file == nullptr || std::fclose(file) == 0;
}

std::string ZeFileSystem::SaveTarget(const std::string& path)
{
    std::string current = path;
    for (int level = 0; level < kMaxLinks; ++level)
    {
        struct stat info;
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::string text(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        const ssize_t n = readlink(current.c_str(), text.data(), text.size());
        if (n <= 0 || static_cast<size_t>(n) >= text.size())
            return current;
        text.resize(static_cast<size_t>(n));
        if (text.front() != '/')
        {
            const std::string folder = FolderOf(current);
            text = (folder == "/" ? std::string("/") : folder + "/") + text;
        }
        current = std::move(text);
    }
    return current;
}

bool ZeFileSystem::Rename(const std::string& from, const std::string& to) noexcept
{
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool ZeFileSystem::RemoveFile(const std::string& path) noexcept
{
    return unlink(path.c_str()) == 0;
}

bool ZeFileSystem::IsDirectory(const std::string& path) noexcept
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ZeFileSystem::IsFile(const std::string& path) noexcept
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool ZeFileSystem::IsRegularFile(const std::string& path) noexcept
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string ZeFileSystem::ResolvedPath(const std::string& path)
{
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return {};
    std::string result(resolved);
    std::free(resolved);
    return result;
}

bool ZeFileSystem::CreateDirectories(const std::string& path, bool& created)
{
    created = false;
    if (path.empty())
    {
        errno = ENOENT;
        return false;
    }
    if (IsDirectory(path))
        return true;
    const std::string parent = FolderOf(path);
    if (parent != path && parent != "." && !IsDirectory(parent))
    {
        bool parentCreated = false;
        if (!CreateDirectories(parent, parentCreated))
            return false;
        created = parentCreated;
    }
    if (mkdir(path.c_str(), 0777) != 0)
        return errno == EEXIST && IsDirectory(path);
    created = true;
    return true;
}

std::string ZeFileSystem::CurrentDirectory()
{
    std::string path(4096, '\0');
    for (;;)
    {
        if (getcwd(path.data(), path.size()))
        {
            path.resize(std::char_traits<char>::length(path.c_str()));
            return path;
        }
        if (errno != ERANGE)
            return {};
        path.resize(path.size() * 2);
    }
}
