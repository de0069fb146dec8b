// ZeTreeControlItem and ZeTreeControlT: trees of nodes shown as indented rows with lines, open boxes
// and check boxes.
#pragma once

#include "controls/lists/ZeListControl.h"
#include "core/containers/ZeArray.h"
#include "drawing/ZeContent.h"

#include <atomic>
#include <cstdint>

/// The generic tree node: links to its parent and siblings, its depth, its children (owned) and a
/// flag byte (bits 0-1 check state, 2 enabled, 4 open, 5 has a check box), and the content its row
/// shows. A new node has flags 52: enabled, open, with a check box. Node types of other trees carry
/// the same members. GUI thread.
class ZeTreeControlItem
{
public:
    static constexpr uint8_t kEnabled = 4;
    static constexpr uint8_t kOpen = 16;
    static constexpr uint8_t kCheckBox = 32;

    ZeTreeControlItem() = default;
    explicit ZeTreeControlItem(const ZeString& text)
        : content(text, 24)
    {
    }
    virtual ~ZeTreeControlItem();
    ZeTreeControlItem(const ZeTreeControlItem&) = delete;
    ZeTreeControlItem& operator=(const ZeTreeControlItem&) = delete;

    /// Appends a child (owned from now on), linked as the last sibling one level deeper; answers it.
    ZeTreeControlItem* AddChild(ZeTreeControlItem* child);
    /// Loads the content, "check", "hascheckbox", "enabled", "open" and the "item" children; answers
    /// the last node marked "selected" in the subtree, or null.
    ZeTreeControlItem* Load(ZeXMLElement& element);
    /// Reads the children of a node whose children are read on demand, once; a node that holds all
    /// of its children already does nothing.
    virtual void LoadChildren() {}
    /// The text the row shows (the node's id in window states).
    ZeString GetText() const { return content.GetText(); }
    bool IsOpen() const noexcept { return (flags & kOpen) != 0; }
    bool HasChildren() const noexcept { return !children.IsEmpty(); }
    int32_t GetCheck() const noexcept { return flags & 3; }

    ZeTreeControlItem* parent = nullptr;
    ZeTreeControlItem* nextSibling = nullptr;
    ZeTreeControlItem* previousSibling = nullptr;
    int32_t depth = 0;
    ZeArray<ZeTreeControlItem*> children;
    uint8_t flags = 52;
    ZeContentPtr content;
};

/// A tree of nodes shown as rows in a scroll area: the open part of the tree in display order,
/// indented by depth, with connection lines, open/close boxes, optional check boxes and one
/// selected node; keyboard and mouse navigation. Node is `ZeTreeControlItem` or a type with the same
/// members.
///
/// Ownership: the tree owns its root when tree flag 0 is set; every node owns its children. GUI thread.
template <class Node> class ZeTreeControlT : public ZeItemControl
{
public:
    /// Tree flag bits.
    static constexpr uint8_t kOwnsRoot = 1;
    static constexpr uint8_t kShowRoot = 2;
    static constexpr uint8_t kAutoOpen = 4;
    static constexpr uint8_t kCloseOtherBranches = 8;

    ZeTreeControlT(ZeControl* parent, const ZeString& id);
    ~ZeTreeControlT() override;

    /// Replaces the root (the old one deleted when owned); owned says whether the tree owns the new one.
    void SetRoot(Node* newRoot, bool owned);
    Node* GetRoot() const noexcept { return root; }
    /// Deletes an owned root; no root, selection or rows afterwards.
    void Clear();
    /// Rebuilds the rows and the scroll range and brings pending or selected nodes into view.
    void ActualiseState();
    /// Makes the node current and opens the way to it; with notify the selection changed event is posted.
    void SetCurrent(Node* node, bool notify);
    /// Makes the node current and scrolls its row into view; a node inside a closed branch stays
    /// hidden (its branch is opened only with auto-open). With notify the selection changed event is posted.
    void SelectNode(Node* node, bool notify);
    Node* GetSelected() const noexcept { return selected; }
    /// Opens the closed ancestors of the node and scrolls its row into view.
    void ShowNode(Node* node);
    void ScrollRowIntoView(int32_t row);
    void ToggleOpen(Node* node);
    /// Closes every child of the node (null: the root), or opens them with their descendants; then
    /// every ancestor takes the same state.
    void SetOpen(Node* node, bool open, bool actualise);
    void ToggleCheck(Node* node);
    /// Removes the node with its subtree (deleted). When the selection lies in it, the previous
    /// sibling is selected (its last descendant when the node had children, children read on demand
    /// read first), else the parent. Throws
    /// ZeException "Index out of range." for a node its parent does not hold, changing nothing.
    void RemoveNode(Node* node, bool notify);
    /// Clears the check state and the open flag of the node and of every descendant.
    void ResetSubtree(Node* node);
    /// Sets the node's parent and depth and, through the subtree, the children's parents, depths and
    /// sibling links (for nodes whose children were filled in directly).
    void LinkSubtree(Node* node, Node* parentNode, int32_t depth);
    /// Repaints the node's row over the control's width; nothing for a node that is not a row.
    void InvalidateRow(const Node* node);
    int32_t GetRowIndex(const Node* node) const noexcept;
    /// The row under a y in control coordinates, or -1.
    int32_t GetRowAt(int32_t y) const noexcept;
    int32_t GetVisibleCount() const noexcept { return visible.Count(); }
    Node* GetVisibleNode(int32_t row) const noexcept { return visible[row]; }
    /// The row whose check box or open box contains the point (control coordinates), or -1.
    int32_t GetCheckBoxAt(ZePoint point) const;
    int32_t GetOpenBoxAt(ZePoint point) const;
    /// Level of a node's row: its depth, one more when the root is shown.
    int32_t GetLevel(const Node* node) const noexcept { return node->depth + ((treeFlags & kShowRoot) ? 1 : 0); }
    bool ShowsRoot() const noexcept { return (treeFlags & kShowRoot) != 0; }

    virtual void PaintNode(ZeDrawer& drawer, ZeRect rowRect, int32_t row);
    virtual ZeContentPtr GetNodeContent(Node* node) { return node->content; }
    virtual bool SaveNodeStates(Node* node, ZeXMLElement& element);
    virtual void LoadNodeStates(Node* node, ZeXMLElement& element);

    void LoadProperties(ZeXMLElement& element) override;
    ZeSize GetContentMinimalSize(ZeSize size) override;
    int32_t GetContentSize(int32_t& width, int32_t& height) override;
    uint8_t GetResizeFlags() override { return 3; }
    void UpdateClipRect() override;
    void PaintContents(ZeDrawer& drawer) override;
    void Actualise() override;
    void GetHelp(ZeXMLElement& element) const override;
    bool HasBuiltInHelp() const override { return true; }
    int32_t OnMessage(ZeControlMessage& message) override;
    int32_t GetHitTestCode(ZePoint point, ZeObject** cursor) override;
    bool SaveState(ZeXMLElement& element) override;
    void LoadState(ZeXMLElement& element) override;

    Node* root = nullptr;
    Node* selected = nullptr;
    ZeArray<Node*> visible;
    int32_t lines = 1;
    int32_t leftMargin = 2;
    int32_t indent = 14;
    int32_t lineOffset = 5;
    int32_t lineGap = 2;
    int32_t boxSize = 9;
    Node* nodeToReveal = nullptr;
    /// Posted with the node whose check state changed (code: its row).
    ZeControlEvent CheckChangedEvent;
    /// Posted with the node that was opened or closed (code: its row).
    ZeControlEvent OpenedOrClosedEvent;
    uint8_t treeFlags = kOwnsRoot | kShowRoot | kCloseOtherBranches;
    std::atomic<int32_t> busy{0};

protected:
    ZeRect GetClientArea() const noexcept;
    /// Opens the closed ancestors; true when any changed.
    bool OpenAncestors(Node* node) noexcept;
    /// Brings a listed node's row into view, or opens its ancestors.
    void Reveal(Node* node);
    void UpdateMetrics();
    void PostNodeEvent(ZeControlEvent& event, Node* node);
    void CollectVisible(Node* node, bool& foundSelected);
    /// True when the node is in the subtree of top (compared by address only).
    static bool Holds(const Node* top, const Node* node) noexcept;
    Node* FindByPath(ZeXMLElement* path) const;
};

/// The general tree of the layout word "treecontrol".
using ZeTreeControl = ZeTreeControlT<ZeTreeControlItem>;

extern template class ZeTreeControlT<ZeTreeControlItem>;
