// ZePackageFolders: the registry of package folders, whose files live packed in one ".zefiles.zefs" file.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/containers/ZeHashMap.h"
#include "core/text/ZeString.h"
#include "io/ZeFileStream.h"
#include "io/resources/ZeLargeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"

#include <cstdint>
#include <memory>
#include <mutex>

/// Finds the package a path belongs to and answers for the folders and files listed in it as if
/// they were on disk (virtual folders and files). A folder F with the file F/.zefiles.zefs (a
/// large resource library) holds "dir" and "file" items whose "path" attribute is relative to F.
///
/// Packages open lazily, on the first look-up at or below their folder, and stay open and held in
/// memory until Clear or the end of the process; paths found to be ordinary are remembered, so a
/// second look-up touches no file. What the file services change (a package file deleted,
/// replaced or renamed, a folder renamed) they report through ForgetFolder, so that a moved or
/// deleted package stops answering and a new one is seen; changes made by others are not seen.
/// A package file that cannot be read, or whose index names a path that leaves its folder, is
/// dropped: its folder stays an ordinary folder.
///
/// One process-wide registry (Get); RegisterVirtualFiles makes file streams open its files.
/// Tests may make their own. Owns its libraries and folder nodes; the nodes, items and libraries
/// it hands out stay valid until Clear. Thread: any; the registry locks itself. Look-ups of paths
/// that are not virtual never throw; a "file" item without "path" raises the tree's
/// "Could not find required attribute ({0}).".
class ZePackageFolders
{
public:
    /// A folder of a package: the library that holds it and the element that lists its items
    /// (the index root for the package's own folder, else a "dir" item).
    struct FolderNode
    {
        ZeLargeResourceLibrary* library;
        ZeXMLElement* element;
    };

    /// Walks the items of one kind ("dir" or "file") of a folder node, in index order.
    class ItemIterator
    {
    public:
        ItemIterator(const FolderNode& node, const ZeString& kind);
        /// Moves to the next item of the kind; false at the end.
        bool Next() noexcept { return m_items.Next(); }
        ZeXMLElement* GetCurrent() const noexcept { return m_items.GetCurrent(); }
        /// The file name of the item's "path" (required).
        ZeString GetName() const;

    private:
        ZeXMLSubItemIterator m_items;
    };

    /// The name of a folder's package file.
    static const ZeString& PackageFileName();

    ZePackageFolders();
    ~ZePackageFolders();
    ZePackageFolders(const ZePackageFolders&) = delete;
    ZePackageFolders& operator=(const ZePackageFolders&) = delete;

    /// The process-wide registry.
    static ZePackageFolders& Get();
    /// Makes file streams and the virtual-file look-ups of the file services (ZeFile::Exists and
    /// its relatives with includeVirtual) ask the process-wide registry. Once, at start-up.
    static void RegisterVirtualFiles() noexcept;

    /// The folder node of a path (uniform form), or null when it is neither a package's folder
    /// nor one of its "dir" items.
    const FolderNode* FindFolder(const ZeString& path);
    /// Whether the path names a "file" item of a package folder (names compare ignoring case).
    bool IsFile(const ZeString& path);
    /// A new reader of that file item's bytes (the caller owns it), or null when there is none.
    std::unique_ptr<ZeStream> OpenFile(const ZeString& path);
    /// The path of the package file that describes the folder at path (uniform form), or the empty
    /// text when no package describes it.
    ZeString FindPackageFile(const ZeString& path);
    /// Forgets the packages whose folder is at or below the folder at path (uniform form; the empty
    /// text is the root) and the ordinary paths there; the next look-up asks the disk again. The
    /// forgotten packages stay open, so that nodes and streams handed out stay valid, until Clear.
    void ForgetFolder(const ZeString& path);
    /// Forgets every folder and ordinary path and closes every package.
    void Clear() noexcept;

    /// The number of paths remembered as ordinary.
    int32_t GetNonPackageCount() const noexcept { return m_nonPackageCount; }

private:
    class Provider;

    const FolderNode* FindFolderLocked(const ZeString& path);
    ZeXMLElement* FindFileItem(const ZeString& path, const FolderNode*& node);
    /// Opens the package of folder and registers its folders; throws when it cannot.
    void OpenPackage(const ZeString& folder);
    bool IsNonPackage(const ZeString& path) const noexcept;
    void AddNonPackage(const ZeString& path);

    std::mutex m_lock;
    ZeArray<std::unique_ptr<ZeLargeResourceLibrary>> m_libraries;
    /// The folder of each library's package file, in the order of m_libraries.
    ZeArray<ZeString> m_libraryFolders;
    /// Libraries of forgotten packages: no longer asked, kept for what was handed out of them.
    ZeArray<std::unique_ptr<ZeLargeResourceLibrary>> m_retired;
    ZeArray<std::unique_ptr<FolderNode>> m_retiredNodes;
    ZeHashMap<ZeString, std::unique_ptr<FolderNode>> m_folders;
    ZeHashMap<ZeString, uint8_t> m_nonPackage;
    int32_t m_nonPackageCount = 0;
    std::unique_ptr<Provider> m_provider;
};
