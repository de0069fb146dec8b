// ZeFileHandle: buffered file handles, and ZeFileSystem: the few file-system calls the file streams need.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

/// How ZeFileHandle::Open opens a file.
enum class ZeFileOpenMode
{
    Read,      ///< an existing file, reading only
    ReadWrite, ///< an existing file, reading and writing in place
    Create,    ///< created or emptied, reading and writing
    CreateNew, ///< created, reading and writing; fails (EEXIST) when any entry of that name exists,
               ///< a link included, which is never followed
};

/// A buffered handle of an open file (the C library's stream). A plain value: copies name the same
/// file, and nothing closes it but Close, so a caller can hand a handle on or forget it (the
/// standard streams are never closed). Paths are UTF-8. Calls that fail answer false (or -1) and
/// leave the reason in errno for the caller's error text. One thread at a time per file.
class ZeFileHandle
{
public:
    ZeFileHandle() noexcept = default;

    /// Opens the file; an invalid handle on failure.
    static ZeFileHandle Open(const std::string& path, ZeFileOpenMode mode);
    /// Creates a new, empty file in the folder of targetPath under an unpredictable name that no
    /// existing file has (never replacing one), open for reading and writing; its path goes to
    /// tempPath. It gets the permissions (and, where allowed, the group) of the file at targetPath,
    /// or those of a newly created file when there is none. The name tells the target and the
    /// process, and the temporaries that earlier, cut-off saves of the same target left behind
    /// (their process no longer runs) are removed first. Invalid on failure.
    static ZeFileHandle CreateTemporaryBeside(const std::string& targetPath, std::string& tempPath);
    static ZeFileHandle StandardInput() noexcept;
    static ZeFileHandle StandardOutput() noexcept;

    bool IsValid() const noexcept { return m_file != nullptr; }
    bool operator==(const ZeFileHandle& other) const noexcept = default;

    /// One buffered read of up to count bytes; the count read.
    int64_t Read(void* buffer, int64_t count) noexcept;
    /// One buffered write; the count written.
    int64_t Write(const void* data, int64_t count) noexcept;
    /// The end-of-file and error indicators of the last reads.
    bool IsAtEnd() const noexcept;
    bool HasError() const noexcept;
    /// Moves by offset from origin 0 (start), 1 (position) or 2 (end); any other origin fails
    /// with EINVAL. Also ends a run of reads or writes, so the other direction may follow.
    bool Seek(int64_t offset, int origin) noexcept;
    /// The position, -1 on failure.
    int64_t Tell() noexcept;
    /// Hands buffered bytes to the system.
    bool Flush() noexcept;
    /// Flush, then waits until the system has stored the file's bytes on the disk.
    bool Sync() noexcept;
    /// Flush, then sets the file's length.
    bool Resize(int64_t length) noexcept;
    /// One character, EOF at the end of input.
    int GetChar() noexcept;
    bool PutChar(int c) noexcept;
    /// One line of at most capacity - 1 bytes, the line feed kept; false at the end of input.
    bool GetLine(char* buffer, int capacity) noexcept;
    /// Closes the file; false when the last buffered bytes could not be written. The handle is
    /// invalid afterwards either way.
    bool Close() noexcept;

private:
    explicit ZeFileHandle(std::FILE* file) noexcept
        : m_file(file)
    {
    }

    std::FILE* m_file = nullptr;
};

/// File-system questions and changes on UTF-8 paths. Calls that fail answer false and leave the
/// reason in errno. Any thread.
class ZeFileSystem
{
public:
    /// The file that a save to path replaces: path itself, or for a symbolic link the file that
    /// the link (and any links it leads to) finally names, which may not exist yet.
    static std::string SaveTarget(const std::string& path);
    /// Renames from over to, replacing to in one step when it exists.
    static bool Rename(const std::string& from, const std::string& to) noexcept;
    static bool RemoveFile(const std::string& path) noexcept;
    /// True for an existing folder (links followed).
    static bool IsDirectory(const std::string& path) noexcept;
    /// True for an existing file that is not a folder (links followed).
    static bool IsFile(const std::string& path) noexcept;
    /// True for an existing regular file (links followed): no folder, device, pipe or socket.
    static bool IsRegularFile(const std::string& path) noexcept;
    /// The absolute path of an existing entry with every link, "." and ".." resolved; empty when
    /// it does not exist or cannot be resolved.
    static std::string ResolvedPath(const std::string& path);
    /// Creates the folder and any missing parents; created tells whether any was made.
    static bool CreateDirectories(const std::string& path, bool& created);
    /// The process's working folder, empty if unknown.
    static std::string CurrentDirectory();

    // Folders, copies and accounts for the core's path services and the module's data folders
    // (ZeFileSystem.cpp). These return 0 or the errno value so that the caller words the failure.

    /// True when a file, folder or other entry of that name exists (links followed).
    static bool Exists(const std::string& path) noexcept;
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
    /// Copies one file's bytes, replacing the target: they go to a new file beside it that is
    /// renamed over it, so a failure leaves an existing target as it was. Returns 0, or the errno
    /// value with the failing step in failedStep.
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
