// ZeFileFinder: lists one folder entry by entry into ZeFileEntry or ZeFileInfo records; ZeFileFilter
// and ZeFolderVisitor, the callbacks of listings and file lists.
#pragma once

#include "core/ZeDateTime.h"
#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"

#include <cstdint>
#include <memory>

struct ZeFileStatus;
class ZeDirectoryReader;

/// One entry of a folder listing: its name, whether it is a folder, whether the finder added it
/// beside the folder's own entries (the special folders of the drive listing; consumers show
/// ZeFile::GetFileName of such a name), and whether it is one of those special folders. A value.
class ZeFileEntry
{
public:
    ZeFileEntry() = default;
    ZeFileEntry(const ZeFileEntry&) = default;
    ZeFileEntry& operator=(const ZeFileEntry&) = default;
    ZeFileEntry(ZeFileEntry&&) noexcept = default;
    ZeFileEntry& operator=(ZeFileEntry&&) noexcept = default;
    virtual ~ZeFileEntry() = default;

    const ZeString& GetName() const noexcept { return m_name; }
    void SetName(const ZeString& name) { m_name = name; }
    bool IsFolder() const noexcept { return m_isFolder; }
    void SetFolder(bool folder) noexcept { m_isFolder = folder; }
    bool IsExtra() const noexcept { return m_isExtra; }
    void SetExtra(bool extra) noexcept { m_isExtra = extra; }
    bool IsSpecialFolder() const noexcept { return m_isSpecialFolder; }

    /// Takes what a listing found out about the entry: here whether it is a folder.
    virtual void FillFromFindData(const ZeFileStatus& data) noexcept;
    /// Name := path, is-special-folder := special, is-folder := folder, is-extra := true.
    void SetSpecialFolder(const ZeString& path, bool special, bool folder);
    /// Special folders after the others (this flag minus the other's); then the whole names compared
    /// ignoring case with accents folded. For sorting file lists.
    int32_t CompareNames(const ZeFileEntry& other) const noexcept;

private:
    friend class ZeFileFinder;

    ZeString m_name;
    bool m_isFolder = false;
    bool m_isExtra = false;
    bool m_isSpecialFolder = false;
};

/// A listing entry with the size and the three times of the file (UTC, microseconds 0). A new entry
/// has size 0 and 1980-01-01 00:00:00 in each time; entries the finder adds beside the disk's own
/// (special folders) keep those. A value.
class ZeFileInfo : public ZeFileEntry
{
public:
    int64_t GetSize() const noexcept { return m_size; }
    void SetSize(int64_t size) noexcept { m_size = size; }
    const ZeDateTime& GetCreated() const noexcept { return m_created; }
    const ZeDateTime& GetModified() const noexcept { return m_modified; }
    const ZeDateTime& GetAccessed() const noexcept { return m_accessed; }
    void SetTimes(const ZeDateTime& created, const ZeDateTime& modified, const ZeDateTime& accessed) noexcept;

    /// Is-folder, size and the three times.
    void FillFromFindData(const ZeFileStatus& data) noexcept override;
    /// -1, 0 or 1: the special-folder flags, then the folder flags (this minus other); two folders
    /// are equal; then size, creation and modification time as numbers. The access time does not
    /// count. Tells whether a file changed.
    int32_t CompareContents(const ZeFileInfo& other) const noexcept;

private:
    int64_t m_size = 0;
    ZeDateTime m_created;
    ZeDateTime m_modified;
    ZeDateTime m_accessed;
};

/// Decides which files a listing takes (never asked about folders). Owned by the caller.
class ZeFileFilter
{
public:
    virtual ~ZeFileFilter() = default;
    virtual bool Accept(const ZeString& name) = 0;
};

/// Asked about each folder a file list walks; false leaves the folder and everything below it out.
/// Owned by the caller.
class ZeFolderVisitor
{
public:
    virtual ~ZeFolderVisitor() = default;
    virtual bool Visit(const ZeString& folderPath) = 0;
};

/// Lists the entries of one folder, one per Next, in the system's order; ".", "..", every
/// two-character name beginning with '.' and every name beginning with ".." are left out, longer
/// names beginning with one '.' (hidden entries) are listed. The empty path lists the machine's
/// roots instead ("/" and the user's home folder), then the profile, desktop, documents and
/// downloads folders by full path as special folders; without include-folders it lists nothing.
/// A package folder's items follow its entries on disk (marked extra, by name, without size and
/// times): its folders that the disk does not hold, then its files, which are not compared with
/// the disk (a file in both places is listed twice).
///
/// Holds the filter without owning it. One thread. The constructor throws ZeException "Could not
/// access path \"{0}\" to get file list." (code 0, followed by the system's error text) for a path
/// that is not an accessible folder; a folder that vanishes while listed just ends early.
class ZeFileFinder
{
public:
    ZeFileFinder(const ZeString& path, bool includeFolders, bool includeFiles, ZeFileFilter* filter);
    ~ZeFileFinder();
    ZeFileFinder(const ZeFileFinder&) = delete;
    ZeFileFinder& operator=(const ZeFileFinder&) = delete;

    /// Fills the entry with the next accepted entry; false at the end (and on every later call).
    bool Next(ZeFileEntry& entry);
    /// With namesOnly, Next fills only the name and the folder flag (links to folders are folders,
    /// broken links are files, as always) and leaves a ZeFileInfo's size and times as they were;
    /// this spares a status call per entry where the folder reports its entries' kinds. For
    /// listings that show names only; set before the first Next.
    void SetNamesAndKindsOnly(bool namesOnly) noexcept { m_namesOnly = namesOnly; }
    /// A folder when folders are listed; a file when files are, and the filter (if any) accepts
    /// its name.
    bool Accepts(const ZeFileEntry& entry);

private:
    // After the disk's entries: the package's folders, then its files.
    bool NextPackageItem(ZeFileEntry& entry);

    ZeString m_path;
    bool m_includeFolders;
    bool m_includeFiles;
    ZeFileFilter* m_filter;
    int32_t m_specialIndex = -1;
    std::unique_ptr<ZeDirectoryReader> m_reader;
    int32_t m_rootIndex = -1;
    bool m_namesOnly = false;
    // The package's items of this folder, taken when the finder is made, and the next to list.
    ZeArray<ZeString> m_packageFolders;
    ZeArray<ZeString> m_packageFiles;
    int32_t m_packageIndex = 0;
};
