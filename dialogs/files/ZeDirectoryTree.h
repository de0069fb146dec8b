// ZeDirectoryTreeDynamic and ZeDirectoryTree: a folder tree read from disk on demand.
#pragma once

#include "controls/lists/ZeTreeControl.h"
#include "core/text/ZeString.h"

#include <cstdint>

class ZeBitmap;
class ZeDirectoryTree;
class ZeMenu;

/// One folder (or, with the list-files option, file) of a directory tree: its path part, the text
/// it shows, its priority among its siblings, its font, its icon (shared, never freed here) and its
/// children, read from disk when first opened. A folder not read yet that may have sub-folders
/// holds one placeholder child so that the tree draws its open marker. Owned by its parent node,
/// the root by the tree. GUI thread.
class ZeDirectoryTreeDynamic : public ZeTreeControlItem
{
public:
    /// Load flag bits.
    static constexpr uint8_t kLoaded = 1;
    static constexpr uint8_t kProbed = 2;
    static constexpr uint8_t kNoSubfolders = 4;
    /// Option bits.
    static constexpr uint8_t kListFiles = 1;
    static constexpr uint8_t kLoadIcons = 2;

    /// A folder with the load-icons option.
    ZeDirectoryTreeDynamic();
    /// A root over the base path (empty: the computer).
    ZeDirectoryTreeDynamic(const ZeString& basePath, bool listFiles, bool loadIcons, int8_t priority);
    /// A child listed in the parent path; fullPath says the name is a full path.
    ZeDirectoryTreeDynamic(const ZeString& parentPath, const ZeString& entryName, bool folder, bool fullPath,
                           int8_t entryPriority, uint8_t inheritedOptions);
    ~ZeDirectoryTreeDynamic() override;

    ZeString GetPath() const;
    ZeString GetRelativePath() const;
    /// Reads the children (once): folders that are not hidden, then files with the list-files
    /// option, sorted by priority, files before folders, and names in natural order. Unreadable
    /// folders give fewer or no children.
    void LoadChildren() override;
    /// Drops the children and the loaded flag (the next opening reads them afresh).
    void UnloadChildren();
    /// True when the node is known to have nothing to open.
    bool HasNoSubfolders();
    void SetOpen(ZeDirectoryTree* tree, bool open);
    ZeContentPtr GetContent(ZeDirectoryTree* tree) const;
    bool IsPlaceholder() const noexcept { return placeholder; }
    ZeDirectoryTreeDynamic* Parent() const noexcept { return static_cast<ZeDirectoryTreeDynamic*>(parent); }
    ZeDirectoryTreeDynamic* Child(int32_t i) const noexcept
    {
        return static_cast<ZeDirectoryTreeDynamic*>(children[i]);
    }

    ZeString name;
    ZeString label;
    bool isFolder = true;
    bool fullPathEntry = false;
    int8_t priority = 0;
    uint8_t loadFlags = 0;
    uint8_t options = kLoadIcons;
    int32_t font = -1;
    ZeString basePath;
    ZeBitmap* icon = nullptr;
    bool placeholder = false;

private:
    void ReadDirectorySettings(const ZeString& path);
    /// Adds the placeholder child to a folder that may have something to open.
    void MarkOpenable();
};

/// The directory tree control: a tree over a base folder (empty: the computer, whose children are
/// "/" and the home folder, then the desktop, documents and downloads folders), with path look-ups,
/// a replaceable root and a stored state ("selected": the names from the root down to the current
/// folder; a missing folder selects its deepest existing ancestor). GUI thread.
class ZeDirectoryTree : public ZeTreeControl
{
public:
    ZeDirectoryTree(ZeControl* parent, const ZeString& id, const ZeString& basePath, bool listFiles, bool loadIcons);
    /// The layout word's form: the whole computer, no files, icons.
    explicit ZeDirectoryTree(ZeControl* parent)
        : ZeDirectoryTree(parent, ZeString(), ZeString(), false, true)
    {
    }
    ~ZeDirectoryTree() override;

    ZeDirectoryTreeDynamic* GetRootNode() const noexcept { return static_cast<ZeDirectoryTreeDynamic*>(root); }
    ZeDirectoryTreeDynamic* GetCurrent() const noexcept { return static_cast<ZeDirectoryTreeDynamic*>(selected); }
    /// The node's full path, or the root's for null.
    ZeString GetPath(const ZeDirectoryTreeDynamic* node) const;
    /// The node's path below the root; empty for null.
    ZeString GetRelativePathOf(const ZeDirectoryTreeDynamic* node) const;
    ZeString GetRootPath() const;
    ZeString GetParentPathOf(const ZeDirectoryTreeDynamic* node) const;
    /// The node of the relative path (names compared in natural order, case and accents ignored);
    /// with partial, the deepest node reached when a part is missing, else null. Empty: the root.
    ZeDirectoryTreeDynamic* FindNode(const ZeString& relativePath, bool partial);
    void SelectRelativePath(const ZeString& relativePath, bool notify);
    void SelectPath(const ZeString& fullPath, bool notify);
    /// Replaces the root; the label shows the path when labelWithPath is set and the path is not empty.
    void SetRootPath(const ZeString& basePath, bool notify, bool labelWithPath);
    void ChangeRoot(const ZeString& basePath) { SetRootPath(basePath, true, true); }
    void SetRootContent(const ZeContentPtr& content);
    /// Re-reads everything below the root, keeping the current folder (or its deepest ancestor).
    void Refresh();
    void ReloadNode(ZeDirectoryTreeDynamic* node);
    /// Opens (reading each folder once) or closes every node below the node (null: the root).
    /// Closing a node drops its children, so closing needs no deeper walk.
    void SetOpenRecursive(ZeDirectoryTreeDynamic* node, bool open);
    /// Opens the node's ancestors, shows it and makes it current.
    void RevealAndSelect(ZeDirectoryTreeDynamic* node, bool notify);

    ZeContentPtr GetNodeContent(ZeTreeControlItem* node) override;
    int32_t OnMessage(ZeControlMessage& message) override;
    bool SaveState(ZeXMLElement& element) override;
    void LoadState(ZeXMLElement& element) override;

    ZeContentPtr rootContent;
    ZeArray<ZeString> quickPlacePaths;
    ZeArray<ZeString> menuPaths;
    /// The drives or favourites menu opened last (owned; replaced by the next one).
    ZeMenu* popupMenu = nullptr;
};
