// ZeFileTreeNode: one file or folder of an in-memory folder tree, the base of directory tree nodes.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"

#include <cstdint>

class ZeFileEntry;

/// A node of a folder tree built by ZeFile::BuildFileTree: the entry's name and flags, links to
/// its parent and siblings, its depth, and its children in insertion order. Owns its children
/// (deleted with it); the parent and sibling links do not own. One thread.
class ZeFileTreeNode
{
public:
    ZeFileTreeNode() = default;
    virtual ~ZeFileTreeNode();
    ZeFileTreeNode(const ZeFileTreeNode&) = delete;
    ZeFileTreeNode& operator=(const ZeFileTreeNode&) = delete;

    /// Name and flags from a listing entry; the display name is the last part of an extra entry's
    /// full path, else the name. Links, depth and children are left as they are.
    void InitFromEntry(const ZeFileEntry& entry);
    /// Appends the node (owned from now on) as the last child: parent, depth and sibling links set.
    void AppendChild(ZeFileTreeNode* child);

    const ZeString& GetName() const noexcept { return m_name; }
    const ZeString& GetDisplayName() const noexcept { return m_displayName; }
    bool IsFolder() const noexcept { return m_isFolder; }
    bool IsExtra() const noexcept { return m_isExtra; }
    bool IsSpecialFolder() const noexcept { return m_isSpecialFolder; }
    ZeFileTreeNode* GetParent() const noexcept { return m_parent; }
    ZeFileTreeNode* GetNextSibling() const noexcept { return m_nextSibling; }
    ZeFileTreeNode* GetPreviousSibling() const noexcept { return m_previousSibling; }
    /// The parent's depth + 1; 0 for a root.
    int32_t GetDepth() const noexcept { return m_depth; }
    const ZeArray<ZeFileTreeNode*>& GetChildren() const noexcept { return m_children; }

private:
    ZeString m_name;
    ZeString m_displayName;
    bool m_isFolder = false;
    bool m_isExtra = false;
    bool m_isSpecialFolder = false;
    ZeFileTreeNode* m_parent = nullptr;
    ZeFileTreeNode* m_nextSibling = nullptr;
    ZeFileTreeNode* m_previousSibling = nullptr;
    int32_t m_depth = 0;
    ZeArray<ZeFileTreeNode*> m_children;
};
