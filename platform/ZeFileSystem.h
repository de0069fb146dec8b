// The few file-system and account facts the framework core asks of the system: folders, existence, copies.
#pragma once

#include <string>

/// Thin UTF-8 wrappers over the system's file and account calls, for the core's path services and
/// the module's data folders. Errors come back as errno values (0 = success) so that the caller
/// words the failure. Any thread.
class ZeFileSystem
{
public:
    /// The process's current directory; empty when the system cannot tell.
    static std::string CurrentDirectory();

    /// True when a file, folder or other entry of that name exists (symbolic links followed).
    static bool Exists(const std::string& path) noexcept;

    /// True when the path names an existing folder.
    static bool IsDirectory(const std::string& path) noexcept;

    /// Creates one folder (mode 0777 before the umask). Returns 0 or the errno value.
    static int CreateDirectory(const std::string& path) noexcept;

    /// The step of CopyFile that failed.
    enum class CopyStep
    {
        OpenSource,
        CreateTarget,
        Read,
        Write,
    };

    /// Copies one file's bytes, replacing the target. Returns 0, or the errno value with the
    /// failing step in failedStep.
    static int CopyFile(const std::string& from, const std::string& to, CopyStep& failedStep) noexcept;

    /// The user's data home of the XDG base-directory rules: $XDG_DATA_HOME when it is an absolute
    /// path, else $HOME/.local/share (the account's home folder when HOME is unset).
    static std::string UserDataHome();

    /// The user's home folder: $HOME, else the account's home folder; empty when neither is known.
    static std::string HomeDirectory();

    /// The name of the account running the process; empty when the system cannot tell.
    static std::string UserName();

    /// The machine's host name; empty when the system cannot tell.
    static std::string HostName();
};
