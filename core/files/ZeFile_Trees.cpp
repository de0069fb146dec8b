// ZeFile: in-memory folder trees and stepping to the previous or next folder of a folder tree.
#include "core/files/ZeFile.h"

#include "core/files/ZeFileFinder.h"
#include "core/files/ZeFileTreeNode.h"
#include "platform/ZeDirectory.h"

#include <memory>
#include <string>
#include <vector>

// ---- ZeFileTreeNode ----------------------------------------------------------------------------

ZeFileTreeNode::~ZeFileTreeNode()
{
    for (int32_t i = 0; i < m_children.Count(); ++i)
        delete m_children[i];
}

void ZeFileTreeNode::InitFromEntry(const ZeFileEntry& entry)
{
    m_name = entry.GetName();
    m_displayName = entry.IsExtra() ? ZeFile::GetFileName(entry.GetName()) : entry.GetName();
    m_isFolder = entry.IsFolder();
    m_isExtra = entry.IsExtra();
    m_isSpecialFolder = entry.IsSpecialFolder();
}

void ZeFileTreeNode::AppendChild(ZeFileTreeNode* child)
{
    std::unique_ptr<ZeFileTreeNode> owned(child);
    ZeFileTreeNode* last = m_children.IsEmpty() ? nullptr : m_children[m_children.Count() - 1];
    m_children.Add(child);
    owned.release();
    child->m_parent = this;
    child->m_depth = m_depth + 1;
    child->m_previousSibling = last;
    child->m_nextSibling = nullptr;
    if (last)
        last->m_nextSibling = child;
}

// ---- Building ----------------------------------------------------------------------------------

namespace
{
/// Builds below parent; ancestors holds the resolved paths of the folders above, so that a link
/// back up the tree is listed but not entered again (the walk would never end).
void BuildTree(bool includeFiles, const ZeString& folder, ZeFileTreeNode* parent, std::vector<std::string>& ancestors)
{
    ZeFileEntry entry;
    if (includeFiles)
    {
        ZeFileFinder files(folder, false, true, nullptr);
        while (files.Next(entry))
        {
            auto node = std::make_unique<ZeFileTreeNode>();
            node->InitFromEntry(entry);
            parent->AppendChild(node.release());
        }
    }
    ZeFileFinder folders(folder, true, false, nullptr);
    while (folders.Next(entry))
    {
        auto node = std::make_unique<ZeFileTreeNode>();
        node->InitFromEntry(entry);
        ZeFileTreeNode* added = node.get();
        parent->AppendChild(node.release());
        const ZeString path = ZeFile::CombinePath(folder, entry.GetName());
        const std::string resolved = ZeDirectory::CanonicalPath(path.ToUTF8());
        bool loop = false;
        for (const std::string& above : ancestors)
            loop = loop || above == resolved;
        if (loop)
            continue;
        ancestors.push_back(resolved);
        BuildTree(includeFiles, path, added, ancestors);
        ancestors.pop_back();
    }
}

/// The drive listing: the roots and the special folders, by full path, in natural order.
void GetTopLevel(ZeArray<ZeString>& list)
{
    ZeFileFinder finder(ZeString(), true, false, nullptr);
    ZeFileEntry entry;
    while (finder.Next(entry))
    {
        // The profile folder is also a root here (the home folder): list each folder once, or
        // the walk would step from it to itself.
        bool listed = false;
        for (int32_t i = 0; i < list.Count() && !listed; ++i)
            listed = list[i].EqualsNoCase(entry.GetName());
        if (!listed)
            list.Add(entry.GetName());
    }
    list.Sort(ZeCompareNatural());
}

int32_t IndexOf(const ZeArray<ZeString>& list, const ZeString& path)
{
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list[i].EqualsNoCase(path))
            return i;
    return -1;
}

void GetSubfolders(const ZeString& path, ZeArray<ZeString>& list)
{
    ZeFile::GetFileList(true, false, ZeString(), path.IsEmpty() ? ZeString("/") : path, false, list, nullptr, nullptr);
}

/// The folders beside path, by full path in natural order: the drive listing for a top-level item.
void GetSiblings(const ZeString& path, ZeArray<ZeString>& list)
{
    GetTopLevel(list);
    if (path.IsEmpty() || IndexOf(list, path) >= 0)
        return;
    list.Clear();
    GetSubfolders(ZeFile::GetDirectory(path), list);
}
} // namespace

void ZeFile::BuildFileTree(bool includeFiles, const ZeString& folder, ZeFileTreeNode* parent)
{
    std::vector<std::string> ancestors = {ZeDirectory::CanonicalPath(folder.ToUTF8())};
    BuildTree(includeFiles, folder, parent, ancestors);
}

// ---- Navigation --------------------------------------------------------------------------------

ZeString ZeFile::GetPreviousFolder(const ZeString& path, bool deep)
{
    if (path.IsEmpty())
        return path;
    ZeArray<ZeString> siblings;
    GetSiblings(path, siblings);
    const int32_t index = IndexOf(siblings, path);
    if (index == 0)
        return deep ? GetDirectory(path) : path;
    if (siblings.IsEmpty())
        return path;
    ZeString candidate = index > 0 ? siblings[index - 1] : siblings[0];
    // Bounded, so that a link that leads back up cannot keep the walk going for ever.
    for (int32_t level = 0; deep && level < 4096; ++level)
    {
        ZeArray<ZeString> below;
        GetSubfolders(candidate, below);
        if (below.IsEmpty())
            break;
        candidate = below[below.Count() - 1];
    }
    return candidate;
}

ZeString ZeFile::GetNextFolder(const ZeString& path, bool deep, bool descend)
{
    if (deep && descend && !path.IsEmpty())
    {
        ZeArray<ZeString> below;
        GetSubfolders(path, below);
        if (!below.IsEmpty())
            return below[0];
    }
    ZeArray<ZeString> siblings;
    GetSiblings(path, siblings);
    const int32_t index = IndexOf(siblings, path);
    if (index >= 0 && index + 1 < siblings.Count())
        return siblings[index + 1];
    if (index >= 0)
    {
        if (!deep)
            return path;
        // Past the last top-level item the walk starts again at the first.
        ZeArray<ZeString> top;
        GetTopLevel(top);
        if (IndexOf(top, path) >= 0)
            return top.IsEmpty() ? path : top[0];
        return GetNextFolder(GetDirectory(path), deep, false);
    }
    return siblings.IsEmpty() ? path : siblings[0];
}
