// Package folders: finding a path's package, registering its folders, and answering for its files.
#include "io/resources/ZePackageFolders.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "io/resources/ZeResourceLibrary_Internal.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
const ZeString& DirKind()
{
    static const ZeString s_kind("dir");
    return s_kind;
}

const ZeString& FileKind()
{
    static const ZeString s_kind("file");
    return s_kind;
}

// The text before the last '\', or failing that the last '/'; empty when there is neither.
ZeString ParentOf(const ZeString& path)
{
    const int32_t last = path.Length() - 1;
    int32_t cut = path.ReverseFindChar(u'\\', last);
    if (cut < 0)
        cut = path.ReverseFindChar(u'/', last);
    return cut < 0 ? ZeString() : path.Mid(0, cut);
}

// Whether path is folder or lies below it (ignoring case, as the registry's keys compare); every
// path lies below the root, whose uniform form is the empty text.
bool IsAtOrBelow(const ZeString& path, const ZeString& folder)
{
    const int32_t length = folder.Length();
    if (length == 0)
        return true;
    if (path.Length() < length || folder.CompareNoCase(0, path, 0, length) != 0)
        return false;
    return path.Length() == length || path[length] == u'/' || path[length] == u'\\';
}
} // namespace

// The registry seen through the file streams' eyes.
class ZePackageFolders::Provider final : public ZeVirtualFileProvider
{
public:
    explicit Provider(ZePackageFolders& owner) noexcept
        : m_owner(owner)
    {
    }

    std::unique_ptr<ZeStream> OpenFile(const ZeString& fullPath, int64_t& size) override
    {
        std::unique_ptr<ZeStream> stream = m_owner.OpenFile(fullPath);
        if (stream)
            size = stream->GetSize();
        return stream;
    }

    bool DirectoryExists(const ZeString& fullPath) override { return m_owner.FindFolder(fullPath) != nullptr; }

private:
    ZePackageFolders& m_owner;
};

// ---------------------------------------------------------------------------------------------
// Item iterator

ZePackageFolders::ItemIterator::ItemIterator(const FolderNode& node, const ZeString& kind)
{
    m_items.Start(*node.element, kind);
}

ZeString ZePackageFolders::ItemIterator::GetName() const
{
    return ZeFile::GetFileName(GetCurrent()->GetRequiredAttribute("path").ToString());
}

// ---------------------------------------------------------------------------------------------
// Registry

const ZeString& ZePackageFolders::PackageFileName()
{
    static const ZeString s_name(".zefiles.zefs");
    return s_name;
}

ZePackageFolders::ZePackageFolders()
    : m_provider(std::make_unique<Provider>(*this))
{
}

ZePackageFolders::~ZePackageFolders()
{
    if (ZeVirtualFileStream::GetProvider() == m_provider.get())
    {
        // Registered: the file services' look-ups end with this registry.
        ZeVirtualFileStream::SetProvider(nullptr);
        ZeFile::SetVirtualFileHooks(ZeVirtualFileHooks());
    }
    Clear();
}

ZePackageFolders& ZePackageFolders::Get()
{
    // Made on first use, after the framework globals whose element pool the indexes draw from,
    // and so destroyed before them.
    static ZePackageFolders s_registry;
    return s_registry;
}

void ZePackageFolders::RegisterVirtualFiles() noexcept
{
    ZeVirtualFileStream::SetProvider(Get().m_provider.get());
    ZeVirtualFileHooks hooks;
    hooks.isFolder = [](const ZeString& path) { return Get().FindFolder(path) != nullptr; };
    hooks.isFile = [](const ZeString& path) { return Get().IsFile(path); };
    hooks.listItems = [](const ZeString& path, ZeArray<ZeString>* folders, ZeArray<ZeString>* files)
    {
        const FolderNode* node = Get().FindFolder(path);
        if (node == nullptr)
            return;
        if (folders != nullptr)
            for (ItemIterator items(*node, ZeString("dir")); items.Next();)
                folders->Add(items.GetName());
        if (files != nullptr)
            for (ItemIterator items(*node, ZeString("file")); items.Next();)
                files->Add(items.GetName());
    };
    hooks.packageFile = [](const ZeString& path) { return Get().FindPackageFile(path); };
    hooks.forgetFolder = [](const ZeString& path) { Get().ForgetFolder(path); };
    hooks.fileSize = [](const ZeString& path) -> int64_t
    {
        try
        {
            ZeFileStream file(path, ZeFileStream::kRead);
            return file.GetSize();
        }
        catch (const ZeException&)
        {
            return -1;
        }
    };
    hooks.copyFile = [](const ZeString& path, const ZeString& target)
    {
        // The target is written as every replacing file stream writes: complete, then renamed over.
        ZeFileStream source(path, ZeFileStream::kRead);
        ZeFileStream copy(target, ZeFileStream::kWrite | ZeFileStream::kCreate);
        ZeStream::CopyData(source, copy, INT64_MAX);
        copy.Close();
    };
    ZeFile::SetVirtualFileHooks(hooks);
}

void ZePackageFolders::Clear() noexcept
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_folders.Clear();
    m_nonPackage.Clear();
    m_nonPackageCount = 0;
    m_libraries.Clear();
    m_libraryFolders.Clear();
    m_retiredNodes.Clear();
    m_retired.Clear();
}

void ZePackageFolders::ForgetFolder(const ZeString& path)
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<ZeLargeResourceLibrary*> forgotten;
    for (int32_t i = m_libraries.Count() - 1; i >= 0; --i)
    {
        if (!IsAtOrBelow(m_libraryFolders[i], path))
            continue;
        forgotten.push_back(m_libraries[i].get());
        m_retired.Add(std::move(m_libraries[i]));
        m_libraries.RemoveAt(i, false, false);
        m_libraryFolders.RemoveAt(i, false, false);
    }

    // The maps may hold one key twice (nested packages), so they are rebuilt from what stays
    // rather than thinned out key by key.
    ZeHashMap<ZeString, std::unique_ptr<FolderNode>> folders;
    m_folders.ForEach(
        [&](const ZeString& key, std::unique_ptr<FolderNode>& node)
        {
            if (std::find(forgotten.begin(), forgotten.end(), node->library) == forgotten.end())
                folders.Insert(key, std::move(node));
            else
                m_retiredNodes.Add(std::move(node));
        });
    m_folders = std::move(folders);

    ZeHashMap<ZeString, uint8_t> nonPackage;
    int32_t nonPackageCount = 0;
    m_nonPackage.ForEach(
        [&](const ZeString& key, uint8_t value)
        {
            if (IsAtOrBelow(key, path))
                return;
            nonPackage.Insert(key, value);
            ++nonPackageCount;
        });
    m_nonPackage = std::move(nonPackage);
    m_nonPackageCount = nonPackageCount;
}

bool ZePackageFolders::IsNonPackage(const ZeString& path) const noexcept
{
    return m_nonPackage.Contains(path);
}

void ZePackageFolders::AddNonPackage(const ZeString& path)
{
    m_nonPackage.Insert(path, 1);
    ++m_nonPackageCount;
}

const ZePackageFolders::FolderNode* ZePackageFolders::FindFolder(const ZeString& path)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return FindFolderLocked(path);
}

const ZePackageFolders::FolderNode* ZePackageFolders::FindFolderLocked(const ZeString& path)
{
    if (const std::unique_ptr<FolderNode>* node = m_folders.Find(path))
        return node->get();
    ZeString folder = path;
    for (;;)
    {
        if (IsNonPackage(folder))
            return nullptr;
        // The walk ends at the root: only absolute folders below it are asked for a package.
        if (folder.IsEmpty() || folder[0] != u'/')
        {
            if (path.Length() > 1)
                AddNonPackage(path);
            return nullptr;
        }
        if (m_folders.Contains(folder))
        {
            // A package folder above whose index does not list the path.
            AddNonPackage(path);
            return nullptr;
        }
        if (ZeFile::FileExists(ZeFile::CombinePath(folder, PackageFileName()), false))
        {
            bool opened = false;
            try
            {
                OpenPackage(folder);
                opened = true;
            }
            catch (const ZeException&)
            {
                // A package that cannot be read is no package: its folder is an ordinary one.
            }
            if (opened)
            {
                if (const std::unique_ptr<FolderNode>* node = m_folders.Find(path))
                    return node->get();
                AddNonPackage(path);
                return nullptr;
            }
        }
        folder = ParentOf(folder);
    }
}

void ZePackageFolders::OpenPackage(const ZeString& folder)
{
    auto library = std::make_unique<ZeLargeResourceLibrary>();
    library->OpenFile(ZeFile::CombinePath(folder, PackageFileName()));

    // Every folder of the package is found and checked before the registry changes, so that a
    // damaged index leaves no trace. Paths come from the file: none may leave the package folder.
    std::vector<std::pair<ZeString, ZeXMLElement*>> folders;
    folders.emplace_back(folder, &library->GetIndex());
    for (size_t i = 0; i < folders.size(); ++i)
    {
        for (ZeXMLElement* item = folders[i].second->GetFirstSubItem(); item; item = item->GetNext())
        {
            const bool isDir = item->GetName().EqualsNoCase(DirKind());
            if (!isDir && !item->GetName().EqualsNoCase(FileKind()))
                continue;
            if (!isDir && !item->FindAttribute("path"))
                continue; // reported when the item is reached by a look-up
            ZeString relative = item->GetRequiredAttribute("path").ToString();
            ze::detail::CheckNameInsideFolder(relative, folder);
            if (!isDir)
                continue;
            relative.ReplaceChar(u'\\', u'/');
            folders.emplace_back(ZeFile::CombinePath(folder, relative), item);
        }
    }

    ZeLargeResourceLibrary* owned = library.get();
    m_libraries.Add(std::move(library));
    m_libraryFolders.Add(folder);
    for (auto& [key, element] : folders)
        m_folders.Insert(key, std::make_unique<FolderNode>(FolderNode{owned, element}));
}

ZeString ZePackageFolders::FindPackageFile(const ZeString& path)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const FolderNode* node = FindFolderLocked(path);
    if (!node)
        return ZeString();
    for (int32_t i = 0; i < m_libraries.Count(); ++i)
        if (m_libraries[i].get() == node->library)
            return ZeFile::CombinePath(m_libraryFolders[i], PackageFileName());
    return ZeString();
}

ZeXMLElement* ZePackageFolders::FindFileItem(const ZeString& path, const FolderNode*& node)
{
    node = FindFolderLocked(ZeFile::GetDirectory(path));
    if (!node)
        return nullptr;
    const ZeString name = ZeFile::GetFileName(path);
    ItemIterator items(*node, FileKind());
    while (items.Next())
        if (items.GetName().EqualsNoCase(name))
            return items.GetCurrent();
    return nullptr;
}

bool ZePackageFolders::IsFile(const ZeString& path)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const FolderNode* node = nullptr;
    return FindFileItem(path, node) != nullptr;
}

std::unique_ptr<ZeStream> ZePackageFolders::OpenFile(const ZeString& path)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const FolderNode* node = nullptr;
    ZeXMLElement* item = FindFileItem(path, node);
    if (!item)
        return nullptr;
    return node->library->OpenEntry(*item);
}
