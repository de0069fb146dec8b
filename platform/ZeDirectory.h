// ZeDirectoryReader and ZeDirectory: folder listings, file status and times, and the file-system
// changes of the file services, on UTF-8 paths.
#pragma once

#include <cstdint>
#include <string>

/// A point in time as the file system stores it: seconds since 1970-01-01 00:00:00 UTC and the
/// nanoseconds within that second.
struct ZeFileStamp
{
    int64_t seconds = 0;
    int32_t nanoseconds = 0;
};

/// What the file system tells about one entry.
struct ZeFileStatus
{
    bool isFolder = false; ///< a folder (a link to a folder counts when links are followed)
    bool isLink = false;   ///< the entry itself is a symbolic link
    int64_t size = 0;      ///< bytes of a file; 0 for a folder
    /// Birth time where the file system records one, else the modification time.
    ZeFileStamp created;
    ZeFileStamp modified;
    ZeFileStamp accessed;
};

/// What the system tells about the file system that holds a path.
struct ZeVolumeInfo
{
    std::string mountPoint; ///< the folder the file system is mounted on
    std::string source;     ///< what is mounted there (a device path, a server share, a name)
    std::string type;       ///< the file system's type name ("ext4", "tmpfs", "nfs4", ...)
    std::string label;      ///< the volume's label where the system lists one, else empty
    int64_t totalBytes = 0;
    int64_t freeBytes = 0; ///< available to the calling user
};

/// Lists the entries of one folder in the system's order. Owns its open folder handle (closed by
/// Close or the destructor). One thread.
class ZeDirectoryReader
{
public:
    ZeDirectoryReader() noexcept = default;
    ~ZeDirectoryReader();
    ZeDirectoryReader(const ZeDirectoryReader&) = delete;
    ZeDirectoryReader& operator=(const ZeDirectoryReader&) = delete;

    /// Opens the folder for listing; 0 or the errno value.
    int Open(const std::string& path) noexcept;
    /// The next entry's name (every name, "." and ".." included) and status, links followed; a
    /// link whose target is missing reports itself. Entries that vanish before they can be asked
    /// about are passed over. False at the end, or when the folder cannot be read any further.
    bool Next(std::string& name, ZeFileStatus& status);
    /// As Next, but tells only the name and whether the entry is a folder (a link to a folder is
    /// one, a broken link is not). The kind comes from the listing itself where the file system
    /// reports it; only links and entries of unreported kind are asked about, so a large folder
    /// lists without one status call per entry.
    bool NextKind(std::string& name, bool& isFolder);
    /// With ignore, NextKind asks about every entry as on a file system that reports no kinds.
    void IgnoreListedKinds(bool ignore) noexcept { m_ignoreKinds = ignore; }
    void Close() noexcept;

private:
    void* m_handle = nullptr;
    bool m_ignoreKinds = false;
};

/// File-system questions and changes of the file services. Calls return 0 or the errno value, so
/// that the caller words the failure. Any thread.
class ZeDirectory
{
public:
    /// Status of path; with followLinks a link reports its target (a broken link itself).
    static int GetStatus(const std::string& path, ZeFileStatus& status, bool followLinks) noexcept;
    /// Sets the modification and access times; a null stamp leaves that time as it is. The birth
    /// time cannot be set on this system.
    static int SetTimes(const std::string& path, const ZeFileStamp* modified, const ZeFileStamp* accessed) noexcept;
    /// Renames from to to; EEXIST when to exists already (never replaces it).
    static int RenameNoReplace(const std::string& from, const std::string& to) noexcept;
    /// Removes a file or a link (never a folder).
    static int RemoveFile(const std::string& path) noexcept;
    /// Removes an empty folder.
    static int RemoveDirectory(const std::string& path) noexcept;
    /// Makes path the process's working folder.
    static int SetCurrentDirectory(const std::string& path) noexcept;
    /// The absolute path with every link, "." and ".." resolved; empty when path does not exist.
    static std::string CanonicalPath(const std::string& path);
    /// True when both paths name the same existing file or folder (links followed).
    static bool IsSameFile(const std::string& a, const std::string& b) noexcept;
    /// The folder the user's XDG user-dirs file names for key ("DOCUMENTS", "DESKTOP", "MUSIC",
    /// "VIDEOS", "PICTURES", "DOWNLOAD"), "$HOME" expanded; empty when the file names none.
    static std::string UserFolder(const std::string& key);
    /// Describes the file system holding path (ZeVolume.cpp); 0 or the errno value.
    static int GetVolumeInfo(const std::string& path, ZeVolumeInfo& info);
    /// Makes path a symbolic link to target; 0 or the errno value.
    static int CreateSymbolicLink(const std::string& target, const std::string& path) noexcept;
    /// 64 bits from the system's unpredictable random source.
    static uint64_t RandomValue() noexcept;
};
