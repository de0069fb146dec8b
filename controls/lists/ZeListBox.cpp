// ZeListBox and ZeSearchListWindow: items of the list box, its layout properties, and the filtering
// of the searchable list window.
#include "controls/lists/ZeListBox.h"

#include "controls/ZeControlBuilder.h"
#include "controls/ZeStandardControls_Internal.h"
#include "controls/ZeStatic.h"
#include "controls/edit/ZeEdit.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeControlMessage.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>

// ---- ZeListBox ---------------------------------------------------------------------------------------

ZeListBox::ZeListBox(ZeControl* parent, const ZeString& id)
    : ZeListControl(parent, id)
{
    // The model is set directly and not through SetModel, as there is no earlier model to delete
    // and nothing to measure yet. The flag makes the destructor of ZeListControl delete it, and
    // the argument true makes the model own its items.
    model = new ZeListBoxModel(true);
    listFlags |= kOwnsModel;
}

ZeListBox::ZeListBox(ZeControl* parent, const ZeString& id, ExtraItemTag)
    : ZeListControl(parent, id)
{
    model = new ZeExtraItemListModel();
    listFlags |= kOwnsModel;
}

ZeListBox* ZeListBox::ZeListBox_WithExtraItem(ZeControl* parent, const ZeString& id)
{
    return new ZeListBox(parent, id, kWithExtraItem);
}

// The row heights and the scroll range are not worked out here. Call Actualise on the list after a
// batch of changes, as ZeSearchListWindow does.
ZeListItem* ZeListBox::AddItem(ZeListItem* item)
{
    return GetItems().Add(item);
}

ZeListBoxItem* ZeListBox::AddText(const ZeString& text)
{
    auto* item = new ZeListBoxItem(text);
    AddItem(item);
    return item;
}

void ZeListBox::ClearItems()
{
    GetItems().Clear();
}

// The base class reads "selected" while the items of this element do not exist yet and ignores an
// index beyond the count, so the attribute is read again below once the items have been added.
void ZeListBox::LoadProperties(ZeXMLElement& element)
{
    ZeListControl::LoadProperties(element);
    listFlags |= kOwnsModel;
    ZeXMLSubItemIterator items;
    items.Start(element, ZeString("item"));
    while (items.Next())
    {
        ZeXMLElement& sub = *items.GetCurrent();
        // The model takes the item before its properties are read, so the item has an owner from
        // the start. An attribute that is absent leaves the item's default.
        auto* item = new ZeListBoxItem();
        AddItem(item);
        item->content.Load(sub);
        const ZeVariant* v = nullptr;
        if ((v = ze::detail::FindAttribute(sub, "check")) != nullptr)
            item->SetCheck(v->ToInt());
        if ((v = ze::detail::FindAttribute(sub, "hascheckbox")) != nullptr)
            item->SetHasCheckBox(v->ToBool() ? 1 : 0);
        if ((v = ze::detail::FindAttribute(sub, "enabled")) != nullptr)
            item->SetEnabled(v->ToBool() ? 1 : 0);
        if ((v = ze::detail::FindAttribute(sub, "selected")) != nullptr)
            item->SetSelected(v->ToBool());
    }
    const ZeVariant* v = nullptr;
    // This sets the current row, while "selected" on an item sets that item's own mark. An index
    // out of range is ignored, and no event is posted.
    if ((v = ze::detail::FindAttribute(element, "selected")) != nullptr)
        SetSelection(ZeValueRef<int32_t>(v->ToInt()), false);
    // Bit 0 of the number decides, so 1 turns the check boxes on and 2 turns them off. The base
    // class sets the same option from "itemchecks"; when both are given, this one wins because it
    // comes later.
    if ((v = ze::detail::FindAttribute(element, "checkboxes")) != nullptr)
        itemOptions =
            static_cast<uint8_t>((v->ToInt() & 1) ? (itemOptions | kItemChecks) : (itemOptions & ~kItemChecks));
}

// ---- ZeExtraItemListModel ---------------------------------------------------------------------------

ZeExtraItemListModel::ZeExtraItemListModel()
    : ZeListBoxModel(true)
    , m_extra(new ZeContentItem())
{
    m_extra->content.Edit().SetIcon(kZeIconAdd);
}

ZeExtraItemListModel::~ZeExtraItemListModel()
{
    delete m_extra;
}

// With three items the indices 0 to 2 answer the array and 3 answers the extra item. The index
// must not be negative; ZeListControl::GetItem tests that before it asks the model.
ZeListItem* ZeExtraItemListModel::GetItem(int32_t index) const
{
    return index < items.Count() ? items[index] : m_extra;
}

int32_t ZeExtraItemListModel::IndexOf(const ZeListItem* item) const
{
    return item != nullptr && item == m_extra ? items.Count() : ZeListBoxModel::IndexOf(item);
}

// The count is tested first because the extra row has no entry in the array.
bool ZeExtraItemListModel::CanMoveItem(int32_t index) const
{
    return index < items.Count() && items[index]->CanMove();
}

bool ZeExtraItemListModel::CanDragItem(int32_t index) const
{
    return index < items.Count() && items[index]->CanDrag();
}

// The extra row cannot be moved and answers -1. A target at or past it is drawn back to the last
// array position: with three items, a move from 0 to 3 ends at 2.
int32_t ZeExtraItemListModel::MoveItem(int32_t from, int32_t to)
{
    if (from < 0 || from >= items.Count())
        return -1;
    return ZeListBoxModel::MoveItem(from, std::min(to, items.Count() - 1));
}

// ---- ZeSearchListWindow ------------------------------------------------------------------------------

namespace
{
// A window is made under a root pseudo-control: the module's when there is one.
ZeControl& RootFor(ZeControl* parent)
{
    static ZeControl s_root(ZeControl::RootTag::Root, nullptr);
    (void)parent;
    return s_root;
}
} // namespace

ZeSearchListWindow::ZeSearchListWindow(ZeControl* parent, const ZeString& id, const ZeString& title,
                                       const ZeArray<ZeString>& sources, bool matchBeginning_, bool filterNow)
    : ZeControl(&RootFor(parent), id)
    , matchBeginning(matchBeginning_)
    , m_sources(sources)
{
    // The parent in the control tree is the shared root, so the module is taken from the calling
    // control; it stays null without one.
    module = parent ? parent->module : nullptr;
    InitializeAsWindow(parent, title);

    new ZeSideLayout(this, 2);
    search = new ZeEdit(this, ZeString("search"), ZeString(), false);
    search->minimalClientSize = {150, 0};
    ZeControlBuilder::AddWithLabel(this, ZeContentPtr(ZeString("Search"), 24), search);
    search->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { Actualise(); });

    list = new ZeListBox(this, ZeString("list"));
    list->minVisibleRows = 12;
    list->minimalClientSize = {300, 0};
    // Passing over the rows with the mouse must not change the choice here, so the row changes by
    // a click or a key.
    list->listFlags = static_cast<uint8_t>(list->listFlags & ~ZeListControl::kSelectOnMove);
    list->DoubleClickEvent.AddHandler(this,
                                      [this](ZeControlEventArgs&)
                                      {
                                          // With no row selected GetItem answers null, so a double
                                          // click in an empty list does not close the window.
                                          if (list->GetItem(list->GetSelection()) != nullptr)
                                              EndModal(1);
                                      });
    SetOverlayControl(list);
    focusedControl = list;
    ZeControlBuilder::AddOkCancelButtons(this, 0, nullptr, ZeContentPtr(), ZeContentPtr());
    // Without filterNow the list starts empty, and it stays so until Actualise runs, for instance
    // through SetSearchText.
    if (filterNow)
        Actualise();
}

void ZeSearchListWindow::SetSearchText(const ZeString& text)
{
    search->SetText(text);
    // The list is filled at once so that the rows match the text on return and a SelectText right
    // after it finds them.
    Actualise();
}

ZeString ZeSearchListWindow::GetSearchText() const
{
    return search->GetText();
}

// The rows and m_rows are emptied and filled together, so row r always shows source m_rows[r].
// With the sources "Apple", "Banana" and "Apricot" and the search "ap" at the beginning, m_rows
// becomes 0 and 2. The selection is kept as a row number; the list's Actualise draws it back to
// the last row if the list became shorter.
void ZeSearchListWindow::Actualise()
{
    list->ClearItems();
    m_rows.Free();
    const ZeString searchText = search->GetText();
    const int32_t n = searchText.Length();
    for (int32_t i = 0; i < m_sources.Count(); ++i)
    {
        const ZeString& source = m_sources[i];
        bool take = n == 0;
        if (!take && matchBeginning)
            take = source.Length() >= n && source.CompareNoCase(0, searchText, 0, n) == 0;
        else if (!take)
            take = source.FindNoCase(searchText) >= 0;
        if (!take)
            continue;
        list->AddItem(new ZeSearchListItem(source));
        m_rows.Add(i);
    }
    list->Actualise();
    Invalidate();
}

void ZeSearchListWindow::SelectIndex(int32_t index)
{
    list->SetSelection(ZeValueRef<int32_t>(index), false);
}

// The search ends at the first equal source even when that one is filtered out. A later duplicate
// differs at most in case, and as both filters ignore case it would be missing too.
void ZeSearchListWindow::SelectText(const ZeString& text)
{
    for (int32_t i = 0; i < m_sources.Count(); ++i)
        if (m_sources[i].EqualsNoCase(text))
        {
            for (int32_t row = 0; row < m_rows.Count(); ++row)
                if (m_rows[row] == i)
                {
                    SelectIndex(row);
                    return;
                }
            return;
        }
}

// This translates the row into an index of the caller's array; in the example of m_rows holding 0
// and 2, row 1 answers 2. After a change of that array Actualise has to run first, or the stored
// indices no longer fit.
int32_t ZeSearchListWindow::GetSelectedSourceIndex() const
{
    const int32_t row = list->GetSelection();
    return row >= 0 && row < m_rows.Count() ? m_rows[row] : -1;
}

ZeString ZeSearchListWindow::GetSelectedText() const
{
    const int32_t index = GetSelectedSourceIndex();
    return index >= 0 ? m_sources[index] : ZeString();
}
