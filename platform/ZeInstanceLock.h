// ZeInstanceLock: the advisory lock file that marks a single-instance program as running, and the
// detached start of such a program holding it.
#pragma once

#include <string>
#include <vector>

/// An advisory lock (flock) on a file in the user's runtime folder. The lock belongs to the open
/// file, not to the process: it lasts while any holder of that open file (this object, or a
/// program started with StartHolding) keeps it open. The file itself stays; only the lock matters.
/// One thread per object; the static calls from any thread.
class ZeInstanceLock
{
public:
    /// The outcome of StartHolding.
    enum class Start
    {
        Started,
        AlreadyRunning,
        Failed,
    };

    ZeInstanceLock() = default;
    ~ZeInstanceLock();
    ZeInstanceLock(const ZeInstanceLock&) = delete;
    ZeInstanceLock& operator=(const ZeInstanceLock&) = delete;

    /// The user's runtime folder: $XDG_RUNTIME_DIR when it names a folder, else the temporary folder
    /// ($TMPDIR, else "/tmp").
    static std::string RuntimeFolder();
    /// True when some other open file holds the lock on path; a missing file is not held.
    static bool IsHeld(const std::string& path);
    /// Takes the lock (creating the file); false when another holder has it or the file cannot be made.
    bool Acquire(const std::string& path);
    void Release() noexcept;

    /// Takes the lock on lockPath and starts arguments[0] (a path) with its arguments, never through
    /// a shell, detached (its own session; nothing to wait for). The program inherits the locked file,
    /// so the lock is held exactly as long as it runs, whether or not it knows of the lock. Failed when
    /// the program could not be executed (the lock is then released at once).
    static Start StartHolding(const std::string& lockPath, const std::vector<std::string>& arguments);

private:
    int m_descriptor = -1;
};
