// Buffered file handles and file-system calls over the C library and POSIX.
#include "platform/ZeFileHandle.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// File names of the temporary files: a dot (hidden), a fixed stem and 16 random letters.
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int kRandomLetters = 16;
constexpr int kTemporaryAttempts = 100;

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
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
    const char* modeText = mode == ZeFileOpenMode::Read ? "rb" : (mode == ZeFileOpenMode::ReadWrite ? "r+b" : "w+b");
    // "e": the descriptor is not inherited by programs this process starts.
    std::string withCloseOnExec = std::string(modeText) + "e";
    std::FILE* file = std::fopen(path.c_str(), withCloseOnExec.c_str());
    if (file && mode != ZeFileOpenMode::Create)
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
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt)
    {
        char letters[kRandomLetters];
        if (!RandomLetters(letters, kRandomLetters))
            return {};
        std::string candidate = folder;
        if (candidate.back() != '/')
            candidate += '/';
        candidate += ".zetemp-";
        candidate.append(letters, kRandomLetters);
        // O_EXCL: the name is ours alone; an existing file (or link) of that name is never touched.
        const int fd = open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            return {};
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
    case 0:
        whence = SEEK_SET;
        break;
    case 1:
        whence = SEEK_CUR;
        break;
    case 2:
        whence = SEEK_END;
        break;
    default:
        errno = EINVAL;
        return false;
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
