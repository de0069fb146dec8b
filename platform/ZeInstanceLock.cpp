// ZeInstanceLock: flock on a file of the runtime folder, and the detached start that hands it on.
#include "platform/ZeInstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
int OpenLockFile(const std::string& path)
{
    return open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

/// Locks the descriptor without waiting; false when another open file holds it.
bool TryLock(int descriptor)
{
    while (flock(descriptor, LOCK_EX | LOCK_NB) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

void WriteAll(int descriptor, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t n = write(descriptor, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        bytes += n;
        size -= size_t(n);
    }
}
} // namespace

ZeInstanceLock::~ZeInstanceLock()
{
    Release();
}

std::string ZeInstanceLock::RuntimeFolder()
{
    struct stat info;
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"})
        if (const char* value = std::getenv(name);
            value && value[0] == '/' && stat(value, &info) == 0 && S_ISDIR(info.st_mode))
            return value;
    return "/tmp";
}

bool ZeInstanceLock::IsHeld(const std::string& path)
{
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool held = !TryLock(descriptor);
    close(descriptor); // closing drops the probe's own lock at once
    return held;
}

bool ZeInstanceLock::Acquire(const std::string& path)
{
    Release();
    const int descriptor = OpenLockFile(path);
    if (descriptor < 0)
        return false;
    if (!TryLock(descriptor))
    {
        close(descriptor);
        return false;
    }
    m_descriptor = descriptor;
    return true;
}

void ZeInstanceLock::Release() noexcept
{
    if (m_descriptor >= 0)
        close(m_descriptor);
    m_descriptor = -1;
}

ZeInstanceLock::Start ZeInstanceLock::StartHolding(const std::string& lockPath,
                                                   const std::vector<std::string>& arguments)
{
    if (arguments.empty() || arguments[0].empty())
        return Start::Failed;
    const int descriptor = OpenLockFile(lockPath);
    if (descriptor < 0)
        return Start::Failed;
    if (!TryLock(descriptor))
    {
        close(descriptor);
        return Start::AlreadyRunning;
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // The grandchild reports a failed exec through this pipe; a successful exec closes it unread.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
    {
        close(descriptor);
        return Start::Failed;
    }
    const pid_t child = fork();
    if (child == 0)
    {
        // The middle process only detaches: the program becomes a child of init, so nobody here has
        // to wait for it.
        setsid();
        const pid_t program = fork();
        if (program == 0)
        {
            // The locked file is the one descriptor the program inherits on purpose.
            const int flags = fcntl(descriptor, F_GETFD);
            if (flags >= 0)
                fcntl(descriptor, F_SETFD, flags & ~FD_CLOEXEC);
            execv(argv[0], argv.data());
            const int error = errno;
            WriteAll(report[1], &error, sizeof error);
            _exit(127);
        }
        _exit(program < 0 ? 1 : 0);
    }
    close(report[1]);
    bool started = child > 0;
    if (child > 0)
    {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR)
        {
        }
        started = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        int error = 0;
        ssize_t n;
        while ((n = read(report[0], &error, sizeof error)) < 0 && errno == EINTR)
        {
        }
        if (n > 0)
            started = false;
    }
    close(report[0]);
    close(descriptor); // the program's copy keeps the lock
    return started ? Start::Started : Start::Failed;
}
