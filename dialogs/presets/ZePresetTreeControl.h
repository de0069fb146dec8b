// ZePresetTree and ZePresetTreeControl: the folder nodes of a preset tree and the tree control that shows
// them in the preset browser.
#pragma once

#include "controls/lists/ZeTreeControl.h"
#include "core/text/ZeString.h"
#include "presets/ZePresetManager.h"

#include <cstdint>

class ZePresetBrowser;
class ZeXMLElement;

/// One folder of a preset tree: a "Directory" element (the root node stands for the whole tree) with
/// its name and the caption the tree shows for it. The node does not own its element. Children are
/// owned by their parent node, the root by the tree control. GUI thread.
class ZePresetTree : public ZeTreeControlItem
{
public:
    /// Flags 52 (open), no links, depth 0, empty name, no element, an empty content of its own.
    ZePresetTree();
    ~ZePresetTree() override;

    ZePresetTree* Parent() const noexcept { return static_cast<ZePresetTree*>(parent); }
    ZePresetTree* Child(int32_t i) const noexcept { return static_cast<ZePresetTree*>(children[i]); }
    /// Appends a child (owned from now on) one level deeper, linked after the last child.
    ZePresetTree* AddFolder(ZePresetTree* child);
    /// Relinks the sibling pointers in the order of the children array.
    void RelinkChildren() noexcept;
    /// Depth first, the node before its children: the node whose element is the given one, or null.
    static ZePresetTree* FindNodeOfRecord(ZePresetTree* node, const ZeXMLElement* element) noexcept;

    ZeString name;
    ZeXMLElement* element = nullptr;
    /// The markup the caption was last made from; an unchanged caption is not parsed again.
    ZeString captionSource;
};

/// The folder tree of the preset browser: a tree over `ZePresetTree` nodes whose rows show the
/// nodes' captions and whose saved state names nodes by their folder names (the captions carry
/// preset counts that change). Presets dragged out of the browser's list ("preset")
/// can be dropped on a folder row. The browser pointer is not owned. GUI thread.
class ZePresetTreeControl : public ZeTreeControl
{
public:
    ZePresetTreeControl(ZeControl* parent, const ZeString& id, ZePresetBrowser* browser);
    ~ZePresetTreeControl() override;

    using Node = ZePresetTree;
    Node* GetRootNode() const noexcept { return static_cast<Node*>(root); }
    Node* GetCurrent() const noexcept { return static_cast<Node*>(selected); }
    /// Every child of the node (null: the root) takes the open state; opening also opens every node
    /// below them. Answers whether any node's state changed.
    bool SetOpenRecursive(Node* node, bool open) noexcept;
    /// Closes every first-level folder and keeps the root open.
    void CloseFirstLevel() noexcept;
    /// "Open all": the root and every folder of the tree open. Answers whether anything changed.
    bool OpenAllFolders() noexcept;
    /// Makes the node current without the selection event: its ancestors are opened, its row
    /// scrolled into view and the tree repainted.
    void MakeCurrent(Node* node);
    /// The row under a y in control coordinates: its node, or null.
    Node* GetNodeAtY(int32_t y) const noexcept;
    bool GetAutoOpen() const noexcept { return (treeFlags & kAutoOpen) != 0; }
    void SetAutoOpen(bool on) noexcept;

    bool DragOver(ZeControl* source, const ZeString& text, ZePoint point) override;
    bool Drop(ZeControl* source, const ZeString& text, ZePoint point) override;
    bool SaveNodeStates(ZeTreeControlItem* node, ZeXMLElement& element) override;
    void LoadNodeStates(ZeTreeControlItem* node, ZeXMLElement& element) override;
    bool SaveState(ZeXMLElement& element) override;
    void LoadState(ZeXMLElement& element) override;

    ZePresetBrowser* browser = nullptr;

private:
    /// The node that the "item" path below the element names (the deepest one that matches).
    Node* FindNodeByPath(ZeXMLElement* path) const;
};
