// TreeItem, KeyedTreeItem, TreeItemEditor and ElementKindTree: the entries of the style editor's
// element-kind tree, their pages and the tree's stored state.
#pragma once

#include "controls/lists/ZeTreeControl.h"
#include "core/containers/ZeArray.h"
#include "gui/ZeControl.h"
#include "presets/ZePresetObject.h"

#include <cstdint>
#include <functional>

class TreeItemEditor;
class ZePresetManager;
class ZeResourceLibrary;
class ZeScroller;
class ZeValueBinding;
class ZeXMLElement;

/// One entry of the element-kind tree and the base of every style section: its key (the element
/// kind or section word; empty for grouping entries), its label, its check state, its page and the
/// value bindings of that page. The flag byte is that of the tree's nodes: bits 0-1 check state,
/// bit 2 the check may be toggled, bit 4 open, bit 5 has a check box.
///
/// Ownership: an entry owns its children (the tree owns the root); the page is a child control of
/// the editor window; the bindings belong to the section that made them. GUI thread. Save passes the
/// image export's and the file services' ZeExceptions on.
class TreeItem : public ZeTreeControlItem, public ZePresetObject
{
public:
    static constexpr uint8_t kInitialFlags = 0x14;

    TreeItem(const ZeString& key, const ZeContentPtr& label, bool checkable);
    ~TreeItem() override;

    /// Writes the entry's section into the style definition: every child into the same element.
    virtual void Save(const ZeString& outputFolder, ZeXMLElement& element);
    /// Reads the entry's section back from a compiled style, Save's inverse: every child from the
    /// same element. A missing key means its default. Passes the library's ZeExceptions on.
    virtual void Load(ZeResourceLibrary& library, ZeXMLElement& element);
    /// Called at the end of every state load; nothing here.
    virtual void OnValuesChanged() {}
    /// The size of the page's preview; none here.
    virtual void GetPreviewSize(int32_t& width, int32_t& height)
    {
        width = 0;
        height = 0;
    }
    /// The height the preview needs below the page's rows, which take the rest of a tall page;
    /// the preview size's height here.
    virtual int32_t GetPreviewBandHeight()
    {
        int32_t width = 0;
        int32_t height = 0;
        GetPreviewSize(width, height);
        return height;
    }
    /// Paints the preview into the rectangle and answers what is left of it; nothing here.
    virtual ZeRect PaintPreview(TreeItemEditor& page, ZeDrawer& drawer, ZeRect rect);

    /// The tree state of the entry and its subtree; "selected" goes on the selected entry's element.
    void SaveTreeState(ZeXMLElement& element, const TreeItem* selectedEntry);
    /// Reads the tree state back; found becomes the last entry whose element is marked "selected".
    void LoadTreeState(ZeXMLElement& element, TreeItem*& found);
    /// SaveTreeState with no selected entry; true.
    virtual bool SaveState(ZeXMLElement& element);
    virtual void LoadState(ZeXMLElement& element);
    /// Returns the subtree to its defaults: pages' state controls, check states (unchecked).
    virtual void ResetState();

    bool SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parent, bool alreadyNamed,
                    const ZeString& proposedName) override;
    bool LoadPreset(ZeXMLElement& preset, ZeControl* window) override;

    /// Creates the entry's page: a hidden panel with the entry's key as id, added to the editor
    /// window's last layout (the page area).
    TreeItemEditor* CreateEditor(ZeControl* editorWindow);
    /// The entry's page, built first when the entry makes it on first use; null for entries
    /// without a page. A page built late shows the entry's current values.
    TreeItemEditor* EnsurePage();
    /// Runs change with the live layout of the control's window held, then, when it was live, lays
    /// the window out once, keeping at least the size it had before. Building a page adds its
    /// controls one by one and loading a style folds panels: each laid the whole window out again,
    /// so that loading a style that turns many pages on took time quadratic in them. Without a
    /// window, or with its layout held already, change just runs.
    static void ChangeWithOneLayout(ZeControl* control, const std::function<void()>& change);
    /// True for an entry that makes its page on first use and has not made it yet: its values are
    /// then its defaults, and its tree state carries no page state. Whatever changes such an
    /// entry's values (its page, a state or style load) makes the page first.
    bool IsPageDeferred() const noexcept { return m_deferredPage && !page; }
    /// Appends the child (owned from now on) as the last one.
    TreeItem* Add(TreeItem* child);
    /// Recomputes parents, depths and sibling links of the subtree.
    void Relink();
    /// The keys from the top of the tree down to this entry, joined without separator.
    ZeString GetFullName() const;

    bool HasCheckBox() const noexcept { return (flags & kCheckBox) != 0; }
    int32_t GetCheckState() const noexcept { return flags & 3; }
    void SetCheckState(int32_t state) noexcept { flags = static_cast<uint8_t>((flags & ~3) | (state & 3)); }
    TreeItem* GetParentItem() const noexcept { return static_cast<TreeItem*>(parent); }
    TreeItem* GetChild(int32_t index) const noexcept { return static_cast<TreeItem*>(children[index]); }

    ZeArray<ZeValueBinding*> bindings;
    ZeString key;
    TreeItemEditor* page = nullptr;
    /// 1: the page is drawn inside a simulated window; 0: on the bare page area.
    uint8_t framed = 1;

protected:
    /// Entries that make their page on first use call this in their constructor and override
    /// BuildPage, which EnsurePage calls once with the editor window.
    void DeferPage(ZeControl* editorWindow) noexcept;
    virtual void BuildPage(ZeControl* editorWindow) { (void)editorWindow; }

private:
    /// True when the element carries state of the entry's own page: an attribute other than the
    /// tree's own ("selected", "checked"), or a sub-element that is not a child entry's.
    bool HasPageState(ZeXMLElement& element) const;
    /// Gives the control and its captioned descendants the Help button when they have help.
    static void RestoreHelpButtons(ZeControl& control);
    /// The editor window of the first entry of the subtree that has or defers a page; null when none does.
    ZeControl* FindEditorWindow() const noexcept;

    ZeControl* m_deferredPage = nullptr;
};

/// A grouping entry whose children save into a sub-element named by its key, dropped again when
/// it stays empty.
class KeyedTreeItem : public TreeItem
{
public:
    using TreeItem::TreeItem;
    void Save(const ZeString& outputFolder, ZeXMLElement& element) override;
    /// The children from the sub-element named by the key; without one they return to their defaults.
    void Load(ZeResourceLibrary& library, ZeXMLElement& element) override;
};

/// Which preset caption buttons a page or panel gets: the preset bar alone (name, Previous, Next,
/// Random, Create), or with Copy and Paste and Load and Save as well. The randomizer's text button
/// is left out: beside the full bar it would widen the editor past its first size.
enum class SectionPresetButtons
{
    BarOnly,
    All
};

/// The preset caption buttons of a section's page or panel, when the preset bar has installed their
/// maker. The preset name keeps its own width instead of stretching beside the page's title: the
/// two would share the row's rest equally, each as wide as the wider of them, and a long title
/// would then double the bar's least width and widen the editor.
void AddSectionPresetButtons(ZePresetManager& presets, ZeControl* page,
                             SectionPresetButtons which = SectionPresetButtons::All);

/// An entry's page: a panel that knows its entry; its content size is the entry's preview size and
/// its paint draws the entry's preview. GUI thread.
class TreeItemEditor : public ZeControl
{
public:
    TreeItemEditor(ZeControl* editorWindow, TreeItem* entry);

    int32_t GetContentSize(int32_t& width, int32_t& height) override;
    void PaintContents(ZeDrawer& drawer) override;

    /// The page's own state, then the states of the rows' controls into the same element.
    bool SaveState(ZeXMLElement& element) override;
    void LoadState(ZeXMLElement& element) override;
    void LoadDefaultState() override;

    TreeItem* item;
    /// A control (the inner panel of a scroller that does not save its own state) whose controls
    /// store their states as the page's own, so that the page's stored form does not depend on
    /// the scroller; null for none.
    ZeControl* rows = nullptr;
    /// The scroller in a top side layout that holds `rows`: on a page taller than its least height
    /// it grows to show the rows whole, as far as the preview's band (TreeItem::GetPreviewBandHeight)
    /// leaves room; null for none.
    ZeScroller* rowsBand = nullptr;

protected:
    void AdjustRects(ZeRect& inner, ZeRect& client) override;
};

/// The editor's element-kind tree: a tree control over `TreeItem` entries whose state carries the
/// selection, the check states and every page's state (see TreeItem::SaveTreeState). GUI thread.
class ElementKindTree : public ZeTreeControl
{
public:
    ElementKindTree(ZeControl* parent, const ZeString& id);

    TreeItem* GetRootItem() const noexcept { return static_cast<TreeItem*>(root); }
    TreeItem* GetSelectedItem() const noexcept { return static_cast<TreeItem*>(selected); }

    /// Wide enough for the widest row of the whole tree, opened or not, so that no label is cut
    /// and opening a branch never widens the window.
    int32_t GetContentSize(int32_t& width, int32_t& height) override;
    /// The control's own state, then the entries' state into the same element.
    bool SaveState(ZeXMLElement& element) override;
    /// Reads the entries' state, selects the entry marked "selected" (posting the selection
    /// event) and opens the branches around it.
    void LoadState(ZeXMLElement& element) override;
};
