// TreeItem, KeyedTreeItem, TreeItemEditor and ElementKindTree: entries, pages and the tree's state.
#include "editor/TreeItem.h"

#include "controls/ZeStyleConfiguration.h"
#include "controls/panels/ZeScrollBar.h"
#include "controls/panels/ZeScroller.h"
#include "core/ZeVariant.h"
#include "core/containers/ZeScopeHolders.h"
#include "dialogs/presets/ZePresetBar.h"
#include "drawing/ZeDrawer.h"
#include "editor/EditorStrings.h"
#include "editor/SectionPreviews.h"
#include "editor/StyleEditorWindow.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZePaintDispatch.h"
#include "gui/layouts/ZeLayout.h"
#include "io/xml/ZeXMLElement.h"
#include "io/xml/ZeXMLElementPtr.h"
#include "presets/ZePresetManager.h"

#include <algorithm>
#include <vector>

namespace
{
const ZeHashedString& SelectedKey()
{
    static const ZeHashedString s_key("selected");
    return s_key;
}

const ZeHashedString& CheckedKey()
{
    static const ZeHashedString s_key("checked");
    return s_key;
}
} // namespace

// [SECTION] Entries

TreeItem::TreeItem(const ZeString& entryKey, const ZeContentPtr& label, bool checkable)
    : key(entryKey)
{
    flags = static_cast<uint8_t>(kInitialFlags | (checkable ? kCheckBox : 0));
    content = label;
}

TreeItem::~TreeItem() = default;

TreeItem* TreeItem::Add(TreeItem* child)
{
    AddChild(child);
    return child;
}

void TreeItem::Relink()
{
    for (int32_t i = 0; i < children.Count(); ++i)
    {
        TreeItem* child = GetChild(i);
        child->parent = this;
        child->depth = depth + 1;
        child->previousSibling = i > 0 ? children[i - 1] : nullptr;
        child->nextSibling = i + 1 < children.Count() ? children[i + 1] : nullptr;
        child->Relink();
    }
}

ZeString TreeItem::GetFullName() const
{
    ZeString full = key;
    for (const TreeItem* p = GetParentItem(); p; p = p->GetParentItem())
        full = Concat(p->key, full);
    return full;
}

void TreeItem::Save(const ZeString& outputFolder, ZeXMLElement& element)
{
    for (int32_t i = 0; i < children.Count(); ++i)
        GetChild(i)->Save(outputFolder, element);
}

ZeRect TreeItem::PaintPreview(TreeItemEditor& editorPage, ZeDrawer& drawer, ZeRect rect)
{
    (void)editorPage;
    (void)drawer;
    return rect;
}

TreeItemEditor* TreeItem::CreateEditor(ZeControl* editorWindow)
{
    page = new TreeItemEditor(editorWindow, this);
    ZeLayout::GetLastLayout(editorWindow)->AddControl(page);
    return page;
}

void TreeItem::DeferPage(ZeControl* editorWindow) noexcept
{
    m_deferredPage = editorWindow;
}

TreeItemEditor* TreeItem::EnsurePage()
{
    if (!page && m_deferredPage)
    {
        // The new page's controls ask the open window for a layout from its minimal size: the
        // window is laid out once the page is whole, and keeps the size the user left it at.
        ChangeWithOneLayout(m_deferredPage, [this] { BuildPage(m_deferredPage); });
        // A layout while the page was half made (a window whose layout was not held) found its
        // captioned panels without the controls whose help they show and took their Help buttons
        // away; the whole page has them again.
        if (page)
            RestoreHelpButtons(*page);
    }
    return page;
}

void TreeItem::ChangeWithOneLayout(ZeControl* control, const std::function<void()>& change)
{
    ZeControl* const win = control ? control->window : nullptr;
    if (!win || !win->flags.layoutLive)
    {
        change();
        return;
    }
    const ZeSize kept = win->size;
    win->flags.layoutLive = false;
    {
        // A change that fails part-way leaves the window live, to be laid out at its next change.
        auto relive = ZeScopeExit([win]() noexcept { win->flags.layoutLive = true; });
        change();
    }
    win->flags.minimalSizeValid = false;
    win->LayoutWindow();
    const ZeSize now = win->size;
    if (now.width < kept.width || now.height < kept.height)
        win->SetSize(ZeSize{std::max(kept.width, now.width), std::max(kept.height, now.height)});
}

ZeControl* TreeItem::FindEditorWindow() const noexcept
{
    if (m_deferredPage)
        return m_deferredPage->window;
    if (page)
        return page->window;
    for (int32_t i = 0; i < children.Count(); ++i)
        if (ZeControl* found = GetChild(i)->FindEditorWindow())
            return found;
    return nullptr;
}

void TreeItem::RestoreHelpButtons(ZeControl& control)
{
    if (control.captionType != 0 && !control.flags.useParentHelp)
        control.UpdateHelpButton();
    for (int32_t i = 0; i < control.children.Count(); ++i)
        RestoreHelpButtons(*control.children[i]);
}

bool TreeItem::HasPageState(ZeXMLElement& element) const
{
    for (ZeXMLAttribute* attribute = element.GetFirstAttribute(); attribute; attribute = attribute->GetNext())
        if (attribute->GetName() != SelectedKey() && attribute->GetName() != CheckedKey())
            return true;
    ZeXMLSubItemIterator walk;
    walk.Start(element, ZeString());
    while (walk.Next())
    {
        bool childs = false;
        for (int32_t i = 0; i < children.Count() && !childs; ++i)
            childs = GetChild(i)->key == walk.GetCurrent()->GetName();
        if (!childs)
            return true;
    }
    return false;
}

void KeyedTreeItem::Save(const ZeString& outputFolder, ZeXMLElement& element)
{
    ZeXMLElementPtr own(element.AddSubItem(key));
    TreeItem::Save(outputFolder, *own);
}

// [SECTION] Tree state

void TreeItem::SaveTreeState(ZeXMLElement& element, const TreeItem* selectedEntry)
{
    if (this == selectedEntry)
        element.SetAttribute(SelectedKey(), ZeVariant(int32_t{1}));
    if (HasCheckBox())
    {
        element.SetAttribute(CheckedKey(), ZeVariant(static_cast<int8_t>(GetCheckState())));
        // An unticked entry keeps nothing else: its page and children start from their defaults
        // when the state is read back.
        if (GetCheckState() == 0 && parent)
            return;
    }
    if (page)
        page->SaveState(element);
    for (int32_t i = 0; i < children.Count(); ++i)
    {
        TreeItem* child = GetChild(i);
        if (child->key.IsEmpty())
            child->SaveTreeState(element, selectedEntry);
        else
            child->SaveTreeState(*element.AddSubItem(child->key), selectedEntry);
    }
}

void TreeItem::LoadTreeState(ZeXMLElement& element, TreeItem*& found)
{
    if (m_deferredPage)
    {
        // A page made on first use is made now when the state holds values of it; a state without
        // them means the defaults, which an unmade page has already.
        if (HasPageState(element))
            EnsurePage()->LoadState(element);
        else if (page)
            page->LoadDefaultState();
    }
    else if (page)
    {
        page->LoadState(element);
    }
    if (const ZeXMLAttribute* selectedMark = element.FindAttribute(SelectedKey()))
        if (selectedMark->GetValue().ToInt() != 0)
            found = this;
    if (HasCheckBox())
    {
        const ZeXMLAttribute* checked = element.FindAttribute(CheckedKey());
        SetCheckState(checked ? checked->GetValue().ToInt() : 1);
    }
    for (int32_t i = 0; i < children.Count(); ++i)
    {
        TreeItem* child = GetChild(i);
        if (child->key.IsEmpty())
            child->LoadTreeState(element, found);
        else if (ZeXMLElement* sub = element.FindSubItem(child->key))
            child->LoadTreeState(*sub, found);
        else
            child->ResetState();
    }
    OnValuesChanged();
}

bool TreeItem::SaveState(ZeXMLElement& element)
{
    SaveTreeState(element, nullptr);
    return true;
}

void TreeItem::LoadState(ZeXMLElement& element)
{
    TreeItem* found = nullptr;
    LoadTreeState(element, found);
}

void TreeItem::ResetState()
{
    if (page)
        page->LoadDefaultState();
    if (HasCheckBox())
        SetCheckState(0);
    for (int32_t i = 0; i < children.Count(); ++i)
        GetChild(i)->ResetState();
}

bool TreeItem::SavePreset(ZeXMLElement& preset, int32_t presetIndex, ZeControl* parentWindow, bool alreadyNamed,
                          const ZeString& proposedName)
{
    if (!ZePresetObject::SavePreset(preset, presetIndex, parentWindow, alreadyNamed, proposedName))
        return false;
    SaveState(preset);
    return true;
}

bool TreeItem::LoadPreset(ZeXMLElement& preset, ZeControl* window)
{
    (void)window;
    LoadState(preset);
    return true;
}

// [SECTION] Pages

TreeItemEditor::TreeItemEditor(ZeControl* editorWindow, TreeItem* entry)
    : ZeControl(editorWindow, entry->key)
    , item(entry)
{
    controlType = 3;
    SetCaption(ZeString("Editor"), 1);
    flags.tabStop = false;
    SetVisible(false);
    flags.autoSaveState = false;
}

int32_t TreeItemEditor::GetContentSize(int32_t& width, int32_t& height)
{
    item->GetPreviewSize(width, height);
    return width;
}

bool TreeItemEditor::SaveState(ZeXMLElement& element)
{
    const bool wrote = ZeControl::SaveState(element);
    return rows ? rows->SaveState(element) || wrote : wrote;
}

void TreeItemEditor::LoadState(ZeXMLElement& element)
{
    ZeControl::LoadState(element);
    if (rows)
        rows->LoadState(element);
}

void TreeItemEditor::LoadDefaultState()
{
    ZeControl::LoadDefaultState();
    if (rows)
        rows->LoadDefaultState();
}

void TreeItemEditor::AdjustRects(ZeRect&, ZeRect& client)
{
    if (!rowsBand || !rows || !rowsBand->flags.visible)
        return;
    // The band's least height shows part of the rows; the rest of its least height is its frame.
    // Its horizontal bar takes room inside it as well, with the spacing of the bar's layout. It
    // grows toward the rows' whole height into the room the preview leaves.
    const int32_t least = rowsBand->minimalSize.height;
    int32_t around = std::max(0, least - rowsBand->ScaleHeight(rowsBand->minimalClientSize.height));
    if (ZeScrollBar* bar = rowsBand->horizontalBar; bar && bar->flags.visible)
        around += bar->minimalSize.height + (bar->ownerLayout ? bar->ownerLayout->GetSpacing(true) : 0);
    const int32_t whole = rows->minimalSize.height + around;
    const int32_t room = client.GetHeight() - item->GetPreviewBandHeight();
    rowsBand->size.height = std::max(least, std::min(whole, room));
}

void TreeItemEditor::PaintContents(ZeDrawer& drawer)
{
    ZeRect rect{0, 0, size.width - 1, size.height - 1};
    if (rect.x2 < rect.x1 || rect.y2 < rect.y1)
        return;
    // Pages of framed entries lie inside a simulated window drawn by the "Window" image painter.
    bool framedPage = true;
    for (const TreeItem* entry = item; entry; entry = entry->GetParentItem())
        framedPage = framedPage && entry->framed != 0;
    if (framedPage)
        if (auto* editor = dynamic_cast<StyleEditorWindow*>(parent))
            rect = PaintPreviewWindow(editor->windowBackground, drawer, rect);
    // The preview takes what the page's controls leave free, so that none of them hides it; an
    // empty rest paints nothing.
    rect = ZeRect{std::max(rect.x1, clientRect.x1), std::max(rect.y1, clientRect.y1), std::min(rect.x2, clientRect.x2),
                  std::min(rect.y2, clientRect.y2)};
    if (rect.x2 < rect.x1 || rect.y2 < rect.y1)
        return;
    const ZeRect saved = drawer.GetClipRect();
    drawer.SetClipRect(ZeRect{std::max(saved.x1, rect.x1), std::max(saved.y1, rect.y1), std::min(saved.x2, rect.x2),
                              std::min(saved.y2, rect.y2)});
    item->PaintPreview(*this, drawer, rect);
    drawer.SetClipRect(saved);
}

// [SECTION] Preset buttons

void AddSectionPresetButtons(ZePresetManager& presets, ZeControl* page, SectionPresetButtons which)
{
    ZeBaseStyleConfiguration::PresetButtonsFactory factory = ZeBaseStyleConfiguration::GetPresetButtonsFactory();
    if (!factory)
        return;
    factory(presets, page);
    if (which == SectionPresetButtons::All)
    {
        // A section's settings travel between pages and editors through the clipboard and files.
        ZePresetBar::AddClipboardButtons(presets, page);
        ZePresetBar::AddFileButtons(presets, page);
    }
    // The name shows at its own width and the title takes the rest of the row.
    for (ZeCaptionButton* button : page->captionButtons)
        if (button->id == ZeString("Presets"))
            button->layoutRatioX = 0;
}

// [SECTION] The tree control

ElementKindTree::ElementKindTree(ZeControl* parent, const ZeString& controlId)
    : ZeTreeControl(parent, controlId)
{
    treeFlags = static_cast<uint8_t>(treeFlags & ~kShowRoot);
    itemOptions = static_cast<uint8_t>(itemOptions | kItemChecks);
    minimalClientSize.width = 200;
}

int32_t ElementKindTree::GetContentSize(int32_t& width, int32_t& height)
{
    ZeTreeControl::GetContentSize(width, height);
    TreeItem* rootItem = GetRootItem();
    if (!rootItem)
        return width;
    ZeScopedControlDrawer measuring(this);
    std::vector<TreeItem*> entries{rootItem};
    for (size_t i = 0; i < entries.size(); ++i)
    {
        TreeItem* entry = entries[i];
        for (int32_t c = 0; c < entry->children.Count(); ++c)
            entries.push_back(entry->GetChild(c));
        if (entry == rootItem && !ShowsRoot())
            continue;
        // The row as PaintNode lays it out: margin, indentation, check box, label, margin.
        int32_t left = leftMargin + indent * GetLevel(entry);
        if (ShowsCheckBoxes() && (entry->flags & TreeItem::kCheckBox))
            left += checkBoxSize + itemMargin;
        const ZeContentPtr label = GetNodeContent(entry);
        int32_t labelWidth = 0;
        int32_t labelHeight = 0;
        if (auto* content = const_cast<ZeContent*>(label.Get()))
            content->ComputeSize(label, measuring.Get(), labelWidth, labelHeight);
        // The label ends a margin's width before the client area's edge, as it starts after one.
        width = std::max(width, left + labelWidth + 2 * leftMargin);
    }
    return width;
}

bool ElementKindTree::SaveState(ZeXMLElement& element)
{
    ZeControl::SaveState(element);
    if (TreeItem* rootItem = GetRootItem())
        rootItem->SaveTreeState(element, GetSelectedItem());
    return true;
}

void ElementKindTree::LoadState(ZeXMLElement& element)
{
    ZeControl::LoadState(element);
    TreeItem* rootItem = GetRootItem();
    if (!rootItem)
        return;
    TreeItem* found = nullptr;
    rootItem->LoadTreeState(element, found);
    if (found && found != GetSelectedItem())
    {
        OpenAncestors(found);
        ActualiseState();
        SetCurrent(found, true);
        ShowNode(found);
        Invalidate();
    }
    SetOpen(found ? found : nullptr, true, false);
    OpenAncestors(found ? found : rootItem);
    ActualiseState();
    if (found)
        ShowNode(found);
}
