// ZeItemControl and ZeListControl: selection, layout, geometry, painting, input and state of lists.
//
// [SECTION] Item control
// [SECTION] Model and selection
// [SECTION] Scrolling and layout
// [SECTION] Geometry and painting
// [SECTION] Clicks, moves and messages
// [SECTION] Help and state
#include "controls/lists/ZeListControl.h"

#include "controls/ZeStandardControls_Internal.h"
#include "controls/panels/ZeScrollBar.h"
#include "drawing/ZeDrawer.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeControlMessage.h"
#include "gui/ZeGuiModule.h"
#include "gui/ZePaintDispatch.h"
#include "gui/layouts/ZeLayout.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "style/ZeVellumar.h"

#include <algorithm>
#include <climits>

namespace
{
// Style values of list rows.
constexpr int32_t kMinimalItemHeightValue = 8;
// This is the number of a style value handed to StyleValueOf, not a size; the answer is scaled
// before use.
constexpr int32_t kCheckBoxSizeValue = 9;

// Rectangles here include their right and bottom edges, so x1 equal to x2 is one pixel wide and
// not empty. {0, 0, -1, -1} is the empty rectangle that GetItemRect answers for a missing row.
bool IsEmptyRect(const ZeRect& r) noexcept
{
    return r.x2 < r.x1 || r.y2 < r.y1;
}

// Rectangles that do not touch give an edge pair in reverse order, which IsEmptyRect recognises: 0
// to 9 with 20 to 29 becomes 20 to 9.
ZeRect Intersect(const ZeRect& a, const ZeRect& b) noexcept
{
    return ZeRect{std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}
} // namespace

// [SECTION] Item control

ZeItemControl::ZeItemControl(ZeControl* parent, const ZeString& id)
    : ZeControl(parent, id)
{
    auto* right = new ZeSideLayout(this, 1);
    scrollBar = new ZeScrollBar(this, ZeString("VScrollBar"), 2, 0, 100, 0, 10);
    ZeVellumar* style = ze::detail::StyleOf(this);
    // Without a style the bar is 16 wide.
    scrollBar->minimalClientSize = {style ? style->GetScrollBarSize(true) : 16, 0};
    right->AddControl(scrollBar);
}

void ZeItemControl::LoadProperties(ZeXMLElement& element)
{
    ZeControl::LoadProperties(element);
    const ZeVariant* v = nullptr;
    if ((v = ze::detail::FindAttribute(element, "itemchecks")) != nullptr)
        itemOptions = static_cast<uint8_t>(v->ToBool() ? (itemOptions | kItemChecks) : (itemOptions & ~kItemChecks));
    if ((v = ze::detail::FindAttribute(element, "itemheight")) != nullptr)
        itemHeight = v->ToInt();
    if ((v = ze::detail::FindAttribute(element, "minvisiblerows")) != nullptr)
        minVisibleRows = v->ToInt();
}

int32_t ZeItemControl::GetScrollPosition() const noexcept
{
    return scrollBar ? scrollBar->position : 0;
}

// [SECTION] Model and selection

ZeListControl::ZeListControl(ZeControl* parent, const ZeString& id)
    : ZeItemControl(parent, id)
{
    controlType = 4;
    // A repaint is enough after scrolling, because GetItemRect and GetFirstVisibleIndex read the
    // bar's position each time and nothing else stores it.
    scrollBar->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { Invalidate(); });
}

ZeListControl::~ZeListControl()
{
    if (listFlags & kOwnsModel)
        delete model;
    model = nullptr;
}

// The old model is deleted according to the old ownership flag, so the flag may be changed only
// afterwards. Passing the present model again changes nothing but the ownership. Before
// clipUpdated is set nothing is measured here, and UpdateClipRect runs Actualise later.
void ZeListControl::SetModel(ZeListModel* newModel, bool owned)
{
    if (newModel != model)
    {
        if (listFlags & kOwnsModel)
            delete model;
        model = newModel;
        if (flags.clipUpdated)
            Actualise();
    }
    listFlags = static_cast<uint8_t>(owned ? (listFlags | kOwnsModel) : (listFlags & ~kOwnsModel));
}

// An array model that the list owns is filled again; a model owned by somebody else is left
// untouched and replaced by a new one. The list owns that new model in any case, and owned refers
// to the items.
void ZeListControl::SetItems(ZeArray<ZeListItem*>&& items, bool owned)
{
    auto* arrayModel = (listFlags & kOwnsModel) ? dynamic_cast<ZeListBoxModel*>(model) : nullptr;
    if (!arrayModel)
    {
        arrayModel = new ZeListBoxModel(owned);
        SetModel(arrayModel, true);
    }
    arrayModel->SetItems(std::move(items), owned);
    if (flags.clipUpdated)
        Actualise();
}

// A missing model counts as empty. The loops in this class rely on that: they take the count from
// here and then use the model without a test.
int32_t ZeListControl::GetCount() const
{
    return model ? model->GetCount() : 0;
}

ZeListItem* ZeListControl::GetItem(int32_t index) const
{
    return model && index >= 0 && index < model->GetCount() ? model->GetItem(index) : nullptr;
}

void ZeListControl::PostSelectionChanged()
{
    ZeControlEventArgs args;
    args.control = this;
    args.code = *selection;
    SelectionChangedEvent.Post(args);
}

// A reference can do three things. One to a caller's variable binds the selection to it, and the
// variable must then outlive the binding. A plain value is written into whatever variable is bound
// now. An unassigned one copies the present value back into ownSelection and ends the binding. A
// plain value outside the rows, such as 5 or -1 with five rows, is ignored; a bound variable's
// value is not tested.
void ZeListControl::SetSelection(const ZeValueRef<int32_t>& source, bool notify)
{
    if (!model)
        return;
    const int32_t count = model->GetCount();
    const int32_t wanted = *source.target;
    if (source.IsOwnStorage() && source.assigned && (wanted < 0 || wanted >= count))
        return;
    const int32_t before = *selection;
    const int32_t* storageBefore = selection;
    if (!source.IsOwnStorage())
        selection = source.target;
    else if (source.assigned)
        *selection = source.value;
    else
    {
        ownSelection = *selection;
        selection = &ownSelection;
    }
    selectionSet = true;
    // Nothing more happens when both value and variable are the same. Binding to another variable
    // goes on to the event even if it holds an equal number.
    if (*selection == before && selection == storageBefore)
        return;
    // A later Shift click selects the range that starts at this row.
    anchor = *selection;
    Invalidate();
    EnsureItemVisible(*selection);
    if (notify)
        PostSelectionChanged();
}

// In a multi-select list the current row and the marks are separate, so both are set here.
// SetSelection stays silent so that one event goes out after the marks are right; it is posted
// even if the row was current already.
void ZeListControl::SelectIndex(int32_t index, bool notify)
{
    if (!IsMultiSelect())
    {
        SetSelection(ZeValueRef<int32_t>(index), notify);
        return;
    }
    if (!model || index < 0 || index >= model->GetCount())
        return;
    SetSelection(ZeValueRef<int32_t>(index), false);
    DeselectAll();
    model->GetItem(index)->SetSelected(true);
    Invalidate();
    if (notify)
        PostSelectionChanged();
}

void ZeListControl::DeselectAll() noexcept
{
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i)
        model->GetItem(i)->SetSelected(false);
}

// This changes the mark of one item and leaves the current row alone. A list without multi-select,
// a missing row and an unchanged mark end the call without an event.
void ZeListControl::SetItemSelected(int32_t index, bool selected, bool notify)
{
    ZeListItem* item = IsMultiSelect() ? GetItem(index) : nullptr;
    if (!item || item->IsSelected() == selected)
        return;
    item->SetSelected(selected);
    InvalidateItem(index);
    if (notify)
        PostSelectionChanged();
}

void ZeListControl::SelectAll(bool selected, bool notify)
{
    if (!IsMultiSelect())
        return;
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i)
        model->GetItem(i)->SetSelected(selected);
    if (notify)
        PostSelectionChanged();
    Invalidate();
}

int32_t ZeListControl::GetFirstSelected() const
{
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i)
        if (model->GetItem(i)->IsSelected())
            return i;
    return -1;
}

int32_t ZeListControl::GetLastSelected() const
{
    for (int32_t i = GetCount() - 1; i >= 0; --i)
        if (model->GetItem(i)->IsSelected())
            return i;
    return -1;
}

// The second search starts behind the first hit, so it stops at the second marked item and does
// not count the rest.
bool ZeListControl::HasSeveralSelected() const
{
    const int32_t first = GetFirstSelected();
    if (first < 0)
        return false;
    const int32_t count = GetCount();
    for (int32_t i = first + 1; i < count; ++i)
        if (model->GetItem(i)->IsSelected())
            return true;
    return false;
}

// An empty list answers true.
bool ZeListControl::AreAllSelected() const
{
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i)
        if (!model->GetItem(i)->IsSelected())
            return false;
    return true;
}

// Neither the item's check box nor its enabled state is tested here; the callers that act for the
// user do that. The event carries the row index and goes out only for a real change.
void ZeListControl::SetItemCheck(int32_t index, int32_t state, bool notify)
{
    ZeListItem* item = GetItem(index);
    if (!item || item->GetCheck() == state)
        return;
    item->SetCheck(state);
    InvalidateItem(index);
    if (notify)
    {
        ZeControlEventArgs args;
        args.control = this;
        args.code = index;
        CheckChangedEvent.Post(args);
    }
}

void ZeListControl::ToggleItemCheck(int32_t index, bool notify)
{
    ZeListItem* clicked = GetItem(index);
    if (!clicked)
        return;
    // The clicked item sets one new state for the whole group, so a mixed group becomes uniform:
    // with the states 1, 0, 0, a click on the first turns all three to 0. Any state other than 0
    // inverts to 0. Disabled items keep theirs.
    const int32_t inverted = clicked->GetCheck() != 0 ? 0 : 1;
    if (IsMultiSelect() && clicked->IsSelected())
    {
        const int32_t count = GetCount();
        for (int32_t i = 0; i < count; ++i)
        {
            ZeListItem* item = model->GetItem(i);
            if (item->IsSelected() && item->IsEnabled())
                SetItemCheck(i, inverted, notify);
        }
        return;
    }
    if (clicked->IsEnabled())
        SetItemCheck(index, inverted, notify);
}

void ZeListControl::SetCheckOfSelected(int32_t state, bool notify)
{
    if (!IsMultiSelect())
        return;
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i)
    {
        ZeListItem* item = model->GetItem(i);
        if (item->IsSelected() && item->IsEnabled())
            SetItemCheck(i, state, notify);
    }
}

// The items are written directly, without events and without a repaint.
void ZeListControl::ClearChecksAndSelection()
{
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i)
    {
        model->GetItem(i)->SetCheck(0);
        model->GetItem(i)->SetSelected(false);
    }
}

int32_t ZeListControl::FindItemById(const ZeString& text) const
{
    const int32_t count = GetCount();
    // The first item stands for the whole list: if it has no id, no item is searched.
    if (count == 0 || !model->GetItem(0)->HasId())
        return -1;
    for (int32_t i = 0; i < count; ++i)
        if (model->GetItem(i)->GetId().EqualsNoCase(text))
            return i;
    return -1;
}

void ZeListControl::SelectByText(const ZeString& text, bool notify)
{
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i)
        if (model->GetItem(i)->CompareText(text) == 0)
        {
            SelectIndex(i, notify);
            return;
        }
}

// This is a binary search, so the items must be in ascending order of CompareText; in another
// order a present key can be missed. With seven rows it tests row 3 first and then, if that one is
// greater than the key, row 1. Without a match the selection stays. In a multi-select list the
// marks stay as they are.
void ZeListControl::SelectByKey(const ZeString& key, bool notify)
{
    int32_t first = 0;
    int32_t last = GetCount() - 1;
    while (first <= last)
    {
        const int32_t n = last - first + 1;
        const int32_t middle = first + (n - 1) / 2;
        const int32_t c = model->GetItem(middle)->CompareText(key);
        if (c == 0)
        {
            SetSelection(ZeValueRef<int32_t>(middle), notify);
            return;
        }
        if (c > 0)
            last = middle - 1;
        else
            first = middle + 1;
    }
}

// [SECTION] Scrolling and layout

ZeRect ZeListControl::GetClientArea() const noexcept
{
    ZeRect area = clientRect;
    // The scroll bar has a position of its own, the scroll offset, so its place in the list is
    // read through ZeControl::position. With the bar at x 284 the rows end at 283. A hidden bar
    // leaves the full width.
    if (scrollBar && scrollBar->flags.visible && scrollBar->size.width > 0 &&
        scrollBar->ZeControl::position.x > area.x1)
        area.x2 = std::min(area.x2, scrollBar->ZeControl::position.x - 1);
    return area;
}

void ZeListControl::ScrollToItem(int32_t index)
{
    if (GetCount() == 0)
        return;
    // The row height is unknown until Actualise has run, so the wish is stored and Actualise
    // carries it out. EnsureItemVisible does the same with its own field.
    if (rowHeight <= 0)
    {
        pendingScroll = index;
        return;
    }
    // With several columns the index becomes a row first: index 7 in three columns lies in row 2.
    const int32_t row = std::max(0, index) / std::max(1, columnCount);
    if (!scrollBar->SetPosition(rowHeight * row, false))
        return;
    scrollBar->RequestRepaint();
    Invalidate();
    Actualise();
    ZeControlEventArgs args;
    args.control = this;
    args.code = index;
    ScrolledEvent.Post(args);
}

// The list scrolls by the least amount that shows the whole row and stays put if the row shows
// already. An index out of range means the nearest end, so -1 stands for the first row.
void ZeListControl::EnsureItemVisible(int32_t index)
{
    const int32_t count = GetCount();
    if (count == 0)
        return;
    index = std::clamp(index, 0, count - 1);
    if (rowHeight <= 0)
    {
        pendingEnsureVisible = index;
        return;
    }
    const int32_t top = rowHeight * (index / std::max(1, columnCount));
    const int32_t position = scrollBar->position;
    const int32_t page = scrollBar->pageSize;
    if (top < position || position + page < top + rowHeight - 1)
    {
        // Take a row height of 20, a page of 100, position 0 and row 6: its top is 120 and its
        // last pixel 139, so the new position is 120 + 20 - 100 - 1 = 39. A row above the view, or
        // one taller than the page, is aligned at its top.
        const int32_t wanted = top < position || page < rowHeight ? top : top + rowHeight - page - 1;
        if (scrollBar->SetPosition(wanted, false))
        {
            scrollBar->RequestRepaint();
            ZeControlEventArgs args;
            args.control = scrollBar;
            scrollBar->ChangeEvent.ExecuteImmediately(args);
        }
    }
    Invalidate();
}

// This is the lower bound from the style and not the height in use, which Actualise keeps in
// rowHeight.
int32_t ZeListControl::GetRowHeight()
{
    return ScaleHeight(ze::detail::StyleValueOf(this, kMinimalItemHeightValue));
}

int32_t ZeListControl::GetFirstVisibleIndex() const
{
    if (rowHeight <= 0)
        return 0;
    // The division has to come first because it drops the hidden part of a row: position 45 with a
    // height of 20 and three columns gives 2 * 3 = 6, the first cell of a row that is partly
    // visible.
    return scrollBar->position / rowHeight * std::max(1, columnCount);
}

// The measuring ends as soon as one item exceeds the limit, so the answer can be larger than the
// limit and is then not the true maximum. Actualise passes INT_MAX to have every item measured.
int32_t ZeListControl::MeasureWidestItem(int32_t limit)
{
    const int32_t count = GetCount();
    if (count == 0)
        return 0;
    ZeScopedControlDrawer measuring(this);
    int32_t widest = 0;
    for (int32_t i = 0; i < count && widest <= limit; ++i)
    {
        ZeContentPtr shown = model->GetItem(i)->GetContent();
        auto* content = const_cast<ZeContent*>(shown.Get());
        if (!content)
            continue;
        int32_t w = 0;
        int32_t h = 0;
        content->ComputeSize(shown, measuring.Get(), w, h);
        widest = std::max(widest, w);
    }
    return widest;
}

void ZeListControl::UpdateClipRect()
{
    ZeControl::UpdateClipRect();
    // A new layout forgets the start of a running move, so FinishMove has nothing to report until
    // MoveItemsTo records a new start.
    moveStart = -1;
    // A layout pass repeats Actualise for every clip-rectangle update; it may keep the last measure.
    struct Mark
    {
        bool& flag;
        ~Mark() { flag = false; }
    } mark{m_inClipUpdate};
    m_inClipUpdate = true;
    Actualise();
}

// The key gathers what the measured sizes depend on, so equal keys let Actualise keep them. The
// current row belongs to it because MeasureHeight is told which item is current. An answer of
// false means that the sizes must not be kept, and the key is then incomplete.
bool ZeListControl::MakeMeasureKey(MeasureKey& key, int32_t count, int32_t width)
{
    key.model = model;
    key.count = count;
    key.width = width;
    key.current = *selection;
    // The added 1 keeps a check box size of 0 apart from a list without check boxes.
    key.checkBoxSize = (itemOptions & kItemChecks) ? checkBoxSize + 1 : 0;
    key.scale = ScaleHeight(1000) ^ (ScaleWidth(1000) << 16);
    key.font = GetFont();
    // FNV-1a over each item, its content block and what the content shows.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) noexcept
    {
        h ^= v;
        h *= 1099511628211ull;
    };
    for (int32_t i = 0; i < count; ++i)
    {
        ZeListItem* item = model->GetItem(i);
        const ZeContentPtr shown = item->GetContent();
        const ZeContent* content = shown.Get();
        mix(reinterpret_cast<uintptr_t>(item));
        mix(reinterpret_cast<uintptr_t>(content));
        mix(item->HasCheckBox() ? 1 : 0);
        if (!content)
            continue;
        // Content that is owner-drawn or comes from a callback can change its size while every
        // field here stays the same, so such a list is measured each time.
        if ((content->flags & ZeContent::kOwnerDrawn) || content->textCallback || content->pictureCallback)
            return false;
        mix(static_cast<uint64_t>(content->flags) | (static_cast<uint64_t>(content->textFlags) << 16) |
            (static_cast<uint64_t>(static_cast<uint32_t>(content->fontIndex)) << 24) |
            (static_cast<uint64_t>(content->borderX) << 40) | (static_cast<uint64_t>(content->borderY) << 52));
        mix(static_cast<uint64_t>(content->arrangement) ^ (static_cast<uint64_t>(content->pictureKind) << 32));
        mix(static_cast<uint64_t>(content->pictureIndex) ^ reinterpret_cast<uintptr_t>(content->picture));
        mix(reinterpret_cast<uintptr_t>(content->GetSTML()));
        const ZeTextRef text = content->text.Ref();
        for (int32_t c = 0; c < text.length; ++c)
            mix(text.At(c));
        // The length marks where a text ends, so that characters moving from one item to its
        // neighbour are noticed.
        mix(static_cast<uint64_t>(text.length));
    }
    key.items = h;
    return true;
}

// The order of the steps matters: the model is refreshed before its count is read, the selection
// is brought into range before rows are measured, and the row height and column count are known
// before the scroll range is set. Other code changes items first and then calls this.
void ZeListControl::Actualise()
{
    const ZeRect area = GetClientArea();
    const int32_t clientWidth = area.x2 - area.x1 + 1;
    const int32_t clientHeight = area.y2 - area.y1 + 1;
    if (!model)
    {
        scrollBar->SetRange(0, 1, 0, 1, false);
        scrollBar->UpdateAvailability();
        scrollBar->SetEnabled(false);
    }
    else
    {
        model->Refresh();
        const int32_t count = model->GetCount();
        // A selection on a disabled item moves forward to the next enabled one; running off the
        // end stops at the count, which the next test corrects. Both steps write into the bound
        // variable and post no event. -1 is left alone.
        if (listFlags & kSkipDisabled)
            while (*selection >= 0 && *selection < count && !model->GetItem(*selection)->IsEnabled())
                ++*selection;
        // For an empty list this gives -1, meaning no row.
        if (*selection >= count)
        {
            *selection = count - 1;
            selectionSet = true;
        }
        // Row height.
        const int32_t width = clientWidth <= 1 ? INT_MAX : clientWidth;
        MeasureKey key;
        // The key is built only when measured sizes are in use. A fixed item height without
        // computed columns needs none and saves the walk over all items.
        const bool keepable =
            (itemHeight < 1 || (listFlags & kComputeColumnCount)) && MakeMeasureKey(key, count, width);
        // Sizes are kept only during a clip update. A direct call of Actualise always measures
        // again, so it is the way to announce a change that the key cannot see.
        const bool keep = keepable && m_inClipUpdate && m_measureKept && key == m_measured;
        if (!keep)
        {
            m_measureKept = keepable;
            m_measured = key;
            // -1 marks a size as not measured yet; each is then worked out below only if it is
            // needed.
            m_measuredTallest = -1;
            m_measuredWidest = -1;
        }
        if (itemHeight < 1)
        {
            if (m_measuredTallest < 0)
            {
                int32_t tallest = 0;
                for (int32_t i = 0; i < count; ++i)
                {
                    ZeListItem* item = model->GetItem(i);
                    // An item with a check box has less room for its content: a width of 300 with
                    // a margin of 2 and a box of 16 leaves 280.
                    const int32_t available = ShowsCheckBoxes() && item->HasCheckBox() && width != INT_MAX
                                                  ? width - (2 * itemMargin + checkBoxSize)
                                                  : width;
                    tallest = std::max(tallest, item->MeasureHeight(this, available, i == *selection));
                }
                m_measuredTallest = tallest;
            }
            rowHeight = m_measuredTallest;
        }
        else
        {
            ZeFont* font = GetFont();
            const int32_t fontHeight = font && font->GetFace() ? font->GetFace()->GetLineHeight() : 0;
            const int32_t wanted = (itemOptions & kItemHeightInPixels) ? itemHeight : ScaleHeight(itemHeight);
            // A fixed height that is too small for the font is raised to the font's line height.
            rowHeight = std::max(fontHeight, wanted);
        }
        rowHeight = std::max(rowHeight, GetRowHeight());
        checkBoxSize = ScaleWidth(ze::detail::StyleValueOf(this, kCheckBoxSizeValue));
        // Columns.
        if (listFlags & kComputeColumnCount)
        {
            // The clamp needs an upper bound of at least 1, so short lists go to the other branch.
            // Each column gets the widest item plus 20 pixels: a width of 400 with a widest item
            // of 80 gives four columns, or fewer if there are fewer items.
            if (count > 1)
            {
                if (m_measuredWidest < 0)
                    m_measuredWidest = MeasureWidestItem(INT_MAX);
                const int32_t widest = m_measuredWidest;
                columnCount = std::clamp(clientWidth / (widest + 20), 1, count);
            }
            else
                columnCount = 1;
        }
        columnCount = std::max(1, columnCount);
        columnWidth = clientWidth / columnCount;
        // Scroll bar, in pixels.
        const int32_t rows = (count + columnCount - 1) / columnCount;
        const int32_t total = rowHeight * rows;
        const int32_t page = std::max(1, std::min(total, clientHeight));
        // The old position is kept as far as the new content allows: a total of 200 and a page of
        // 90 permit at most 110. An empty list gets position 0 and a page of 1.
        const int32_t position = std::max(0, std::min(scrollBar->position, total - page));
        scrollBar->SetRange(0, total - 1, position, page, false);
        scrollBar->UpdateAvailability();
        // This marks the current item when nothing is marked, and posts no event for it.
        if ((listFlags & kMultiSelect) && (listFlags & kSelectCurrentWhenNone) && GetFirstSelected() < 0)
            if (ZeListItem* current = GetItem(*selection))
                current->SetSelected(true);
    }
    // Both wishes are taken out of the fields before they are carried out, because ScrollToItem
    // calls Actualise again and would otherwise find the same wish there once more.
    const int32_t scrollTo = pendingScroll;
    const int32_t ensure = pendingEnsureVisible;
    pendingScroll = -1;
    pendingEnsureVisible = -1;
    if (scrollTo >= 0)
        ScrollToItem(scrollTo);
    if (ensure >= 0)
        EnsureItemVisible(ensure);
    Invalidate();
}

ZeSize ZeListControl::GetContentMinimalSize(ZeSize size)
{
    (void)size;
    int32_t w = 0;
    int32_t h = 0;
    GetContentSize(w, h);
    return ZeSize{w, h};
}

// The width covers the check boxes and margins and leaves the texts out, so long items do not
// widen the list. Before the first Actualise the row height is estimated from the item height and
// the style's minimum.
int32_t ZeListControl::GetContentSize(int32_t& width, int32_t& height)
{
    const int32_t box = ScaleWidth(ze::detail::StyleValueOf(this, kCheckBoxSizeValue));
    width = (box + 2 * itemMargin) * std::max(1, columnCount);
    int32_t row = rowHeight;
    if (row <= 0)
        row = std::max(itemHeight > 0 ? ScaleHeight(itemHeight) : 0, GetRowHeight());
    height = minVisibleRows * row;
    return width;
}

// [SECTION] Geometry and painting

ZeRect ZeListControl::GetItemRect(int32_t index) const
{
    if (index < 0 || index >= GetCount() || rowHeight <= 0)
        return ZeRect{0, 0, -1, -1};
    // The rectangle may lie outside the visible area. With three columns, a row height of 20 and a
    // scroll position of 15, index 7 is in row 2 and column 1, and its top lies 25 below the top
    // of the area.
    const ZeRect area = GetClientArea();
    const int32_t columns = std::max(1, columnCount);
    const int32_t row = index / columns;
    const int32_t column = columns > 1 ? index % columns : 0;
    int32_t top = area.y1 + rowHeight * row - GetScrollPosition();
    int32_t left = area.x1 + column * columnWidth;
    // While the user moves the current row, its rectangle follows the pointer and the grabbed spot
    // stays under it. It moves sideways only when there are several columns. The check box and
    // repaint rectangles follow, since they are derived from this one.
    if (index == *selection && (listFlags & kItemMovable) && pressed && grabOffset.x != -1)
    {
        const ZePoint pointer = GetCursorPositionInWindow();
        top = pointer.y - windowPosition.y - grabOffset.y;
        if (columns > 1)
            left = pointer.x - windowPosition.x - grabOffset.x;
    }
    return ZeRect{left, top, left + columnWidth - 1, top + rowHeight - 1};
}

ZeRect ZeListControl::GetCheckBoxRect(int32_t index) const
{
    const ZeRect r = GetItemRect(index);
    if (IsEmptyRect(r))
        return r;
    const int32_t x1 = r.x1 + itemMargin;
    // The box is centred in the row: a height of 21 and a box of 9 put its top at 10 - 4 = 6.
    const int32_t y1 = r.y1 + rowHeight / 2 - checkBoxSize / 2;
    return ZeRect{x1, y1, x1 + checkBoxSize - 1, y1 + checkBoxSize - 1};
}

// The answer comes from the grid and not from GetItemRect, so during a move it names the slot
// under the pointer and not the floating row. A point beside the columns counts as the nearest
// column; a free cell in the last row answers -1.
int32_t ZeListControl::GetItemAtPoint(ZePoint point) const
{
    const int32_t count = GetCount();
    if (count == 0 || columnWidth <= 0 || rowHeight <= 0)
        return -1;
    const ZeRect area = GetClientArea();
    const int32_t columns = std::max(1, columnCount);
    const int32_t column = std::clamp((point.x - area.x1) / columnWidth, 0, columns - 1);
    const int32_t offset = GetScrollPosition() + point.y - area.y1;
    // This must be tested before the division, which rounds towards zero and would turn a point
    // just above the first row into row 0.
    if (offset < 0)
        return -1;
    const int32_t index = column + columns * (offset / rowHeight);
    return index >= 0 && index < count ? index : -1;
}

void ZeListControl::InvalidateItem(int32_t index)
{
    if (!model)
        return;
    const ZeRect r = GetItemRect(index);
    if (!IsEmptyRect(r))
        InvalidateRect(r);
}

void ZeListControl::PaintContents(ZeDrawer& drawer)
{
    const int32_t count = GetCount();
    if (count == 0 || rowHeight <= 0)
        return;
    const ZeRect clip = drawer.GetClipRect();
    const ZeRect area = Intersect(clip, GetClientArea());
    if (IsEmptyRect(area))
        return;
    for (int32_t i = GetFirstVisibleIndex(); i < count; ++i)
    {
        const ZeRect r = GetItemRect(i);
        if (r.y1 > area.y2)
            break;
        const ZeRect visible = Intersect(r, area);
        if (IsEmptyRect(visible))
            continue;
        // Each item is painted within its own cell, so wide content does not run into its
        // neighbour. The caller's clip rectangle is put back after the loop.
        drawer.SetClipRect(visible);
        PaintItem(drawer, r, i);
    }
    // The item being moved follows the pointer: it is painted last, over the others.
    drawer.SetClipRect(clip);
}

void ZeListControl::PaintItem(ZeDrawer& drawer, ZeRect rect, int32_t index)
{
    ZeListItem* item = GetItem(index);
    uint8_t state = item ? item->GetState() : ZeListItem::kStateEnabled;
    const bool current = index == *selection;
    // A list without multi-select does not keep marks in its items, so the current row gets the
    // selected state here.
    if (current && !IsMultiSelect())
        state = static_cast<uint8_t>(state | ZeListItem::kStateSelected);
    const uint8_t paintState = drawer.GetPaintState();
    const bool enabledItem = (state & ZeListItem::kStateEnabled) != 0;
    // Both ways out of this method restore the paint state, so a disabled item does not affect the
    // next one.
    if (!enabledItem)
        drawer.SetPaintState(static_cast<uint8_t>(paintState & ~1));
    if (item && item->PaintCustom(this, drawer, rect, state, index))
    {
        drawer.SetPaintState(paintState);
        return;
    }
    // The flag is changed for this one item and put back at the end. The early return for custom
    // painting lies before this point, so it has nothing to restore.
    const bool fillWas = flags.fillBackground;
    if (paintFlags & 1)
        flags.fillBackground = current;
    ZeColor first;
    ZeColor second;
    const bool ownBackground = item && item->GetTextColors(this, state, rect, first, second);
    ZeVellumar* style = ze::detail::StyleOf(this);
    if (!ownBackground && style)
    {
        ZeStyleTarget target = ze::detail::StyleTargetOf(*style, *this, drawer.GetPaintState());
        // The first of the two flags is true just for the current row of a multi-select list,
        // where the row may be current without being selected. Elsewhere the selected state
        // already shows it.
        style->PaintListItem(target, drawer, rect, state, current && !IsMultiSelect() ? false : current, false);
    }
    ZeRect contentRect = rect;
    if (ShowsCheckBoxes() && item && item->HasCheckBox())
    {
        const ZeRect box = GetCheckBoxRect(index);
        if (style)
        {
            ZeStyleTarget target = ze::detail::StyleTargetOf(*style, *this, drawer.GetPaintState());
            style->PaintCheckIcon(target, drawer, item->GetCheck(), box);
        }
        // The content starts one margin behind the check box, so the two do not overlap.
        contentRect.x1 = box.x2 + 1 + itemMargin;
    }
    if (ownBackground && item)
    {
        // The item's colours replace the content's text colour while it paints.
        ZeContentPtr shown = item->GetContent();
        if (shown.Get() && first.a != 0)
        {
            shown.Edit().textColor = first;
            shown.Edit().textColorIndex = -1;
        }
        ZeRect r = contentRect;
        r.x1 += 2;
        r.x2 -= 2;
        if (shown.Get())
            shown.Edit().Paint(shown, drawer, r, -1, 255);
    }
    else
        PaintItemContent(drawer, contentRect, index);
    flags.fillBackground = fillWas;
    drawer.SetPaintState(paintState);
}

void ZeListControl::PaintItemContent(ZeDrawer& drawer, ZeRect rect, int32_t index)
{
    ZeListItem* item = GetItem(index);
    if (!item)
        return;
    ZeContentPtr shown = item->GetContent();
    auto* content = const_cast<ZeContent*>(shown.Get());
    if (!content)
        return;
    rect.x1 += 2;
    rect.x2 -= 2;
    content->Paint(shown, drawer, rect, -1, 255);
}

// [SECTION] Clicks, moves and messages

bool ZeListControl::OnItemClicked(int32_t)
{
    // False means not handled and lets ClickItem go on to select the row; true ends the click
    // there and leaves the selection alone.
    return false;
}

bool ZeListControl::OnItemDoubleClicked(int32_t)
{
    return false;
}

bool ZeListControl::OnItemRightClicked(int32_t)
{
    return false;
}

// False passes the Delete key on to ZeControl::OnMessage.
bool ZeListControl::OnDeleteKey()
{
    return false;
}

// Mouse presses and key presses both end here. A key press carries the code KeyDown, so it runs
// none of the item's click handlers, but its modifiers count: Shift with an arrow key extends the
// range just as a Shift click does.
void ZeListControl::ClickItem(const ZeControlMessage& message, int32_t index)
{
    if (message.code == ZeControlMessage::LeftUp)
        return;
    ZeListItem* item = GetItem(index);
    if (!item)
        return;
    bool handled = false;
    if (message.code == ZeControlMessage::LeftDown)
        handled = item->OnClick(this) || OnItemClicked(index);
    else if (message.code == ZeControlMessage::RightDown)
        handled = item->OnRightClick(this) || OnItemRightClicked(index);
    else if (message.code == ZeControlMessage::LeftDoubleClick)
        handled = item->OnDoubleClick(this) || OnItemDoubleClicked(index);
    if (handled)
    {
        // A handled click also drops the grab, so that moving the mouse afterwards does not move
        // the row.
        grabOffset = ZePoint{-1, -1};
        pressed = false;
        Invalidate();
        return;
    }
    if (!IsMultiSelect())
    {
        SetSelection(ZeValueRef<int32_t>(index), true);
        return;
    }
    const int32_t count = GetCount();
    if (message.modifiers & kModifierShift)
    {
        // The range replaces all earlier marks. The anchor stays where it is, so the range can be
        // drawn again from the same end: with the anchor at 3, a click on 6 marks 3 to 6 and a
        // further one on 1 marks 1 to 3. The clamps cover an anchor of -1 or one left behind by
        // removed items.
        DeselectAll();
        const int32_t from = std::clamp(std::min(index, anchor), 0, count - 1);
        const int32_t to = std::clamp(std::max(index, anchor), 0, count - 1);
        for (int32_t i = from; i <= to; ++i)
            model->GetItem(i)->SetSelected(true);
        InvalidateItem(*selection);
        *selection = index;
        selectionSet = true;
        Invalidate();
        PostSelectionChanged();
        return;
    }
    if (message.modifiers & kModifierControl)
        item->SetSelected(!item->IsSelected());
    else if (index != *selection)
    {
        // In a window of its own, a click on an item that is already marked keeps the other marks;
        // elsewhere it clears them.
        const bool popup = IsWindow() && !flags.embedded;
        if (!(popup && item->IsSelected()))
            DeselectAll();
        item->SetSelected(true);
    }
    else if (item->IsSelected())
    {
        // A click on the marked current row keeps the group, so the group can be moved from there.
        // Only when every item is marked does it clear all marks.
        if (AreAllSelected())
            DeselectAll();
    }
    else
    {
        DeselectAll();
        item->SetSelected(true);
    }
    Invalidate();
    *selection = index;
    selectionSet = true;
    anchor = index;
    PostSelectionChanged();
}

// The items move in the model while the mouse is still down, one call for each new row under the
// pointer. moveStart keeps the row where the move began, for the events.
void ZeListControl::MoveItemsTo(int32_t hovered)
{
    const int32_t current = *selection;
    if (moveStart < 0)
        moveStart = current;
    if (!IsMultiSelect())
    {
        // A grab offset of -1 means that the pressed row was not movable. If the model refuses the
        // move, the selection stays as well.
        if (grabOffset.x == -1 || !model->CanMoveItem(current))
            return;
        if (model->MoveItem(current, hovered) < 0)
            return;
    }
    else
    {
        const int32_t d = hovered - current;
        const int32_t n = GetCount() - 1;
        if (d < 0)
        {
            // Going up, the marked items are taken from the top and j is the first place still
            // free, so the group keeps its order when it meets the edge: rows 1 and 2 moved by -2
            // land on 0 and 1.
            int32_t j = 0;
            for (int32_t k = 0; k <= n; ++k)
            {
                if (!model->GetItem(k)->IsSelected())
                    continue;
                const int32_t to = std::max(0, std::min(n, std::max(j, k + d)));
                model->MoveItem(k, to);
                j = to + 1;
            }
        }
        else
        {
            // Going down, the walk starts at the bottom, so a moved item does not shift the marked
            // ones still to come. With five rows, rows 2 and 3 moved by 2 land on 3 and 4.
            int32_t j = n;
            for (int32_t k = n; k >= 0; --k)
            {
                if (!model->GetItem(k)->IsSelected())
                    continue;
                const int32_t to = std::clamp(std::min(j, k + d), 0, n);
                model->MoveItem(k, to);
                j = to - 1;
            }
        }
    }
    *selection = hovered;
    // The selection follows without its own event; FinishMove posts that one when the move is
    // over. The event below runs at once and carries the first row in code and the present one in
    // point.x.
    anchor = hovered;
    moveCurrent = hovered;
    EnsureItemVisible(hovered);
    Invalidate();
    ZeControlEventArgs args;
    args.control = this;
    args.code = moveStart;
    args.point = ZePoint{moveCurrent, 0};
    ItemMovingEvent.ExecuteImmediately(args);
}

// Without a move this does nothing, and it resets moveStart itself, so the button release, the
// loss of activation and the end of a drag may all call it and the move is reported once.
void ZeListControl::FinishMove()
{
    if (moveStart < 0)
        return;
    ZeControlEventArgs args;
    args.control = this;
    args.code = moveStart;
    args.point = ZePoint{moveCurrent, 0};
    ItemMovedEvent.Post(args);
    moveStart = -1;
    PostSelectionChanged();
    Invalidate();
}

void ZeListControl::DragFinished(ZeControl* target, const ZeString& text, ZePoint point, bool accepted)
{
    ZeControl::DragFinished(target, text, point, accepted);
    if (accepted)
        FinishMove();
    else
        moveStart = -1;
    pressed = false;
}

int32_t ZeListControl::OnMessage(ZeControlMessage& message)
{
    const int32_t count = GetCount();
    // An empty list passes everything to the base class. The handlers below depend on it: they use
    // the model without a test and may assume at least one row.
    if (count == 0)
        return ZeControl::OnMessage(message);
    // Message positions refer to the window; the rectangles of this class are relative to the
    // control.
    const ZePoint point{message.x - windowPosition.x, message.y - windowPosition.y};
    const ZeRect area = GetClientArea();
    const bool inside = area.Contains(point.x, point.y);
    const int32_t columns = std::max(1, columnCount);
    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
    case ZeControlMessage::LeftDoubleClick: return OnLeftDown(message, point, inside);
    case ZeControlMessage::MouseMove: return OnMouseMove(message, point, inside);
    case ZeControlMessage::LeftUp: return OnLeftUp(message, point, inside);
    case ZeControlMessage::RightDown:
    case ZeControlMessage::RightUp: return OnRightButton(message, point, inside);
    case ZeControlMessage::Wheel: return OnWheel(message);
    case ZeControlMessage::Activation: return OnActivation(message);
    case ZeControlMessage::KeyDown: return OnKeyDown(message, count, columns);
    case ZeControlMessage::KeyUp: return OnKeyUp(message);
    default: return ZeControl::OnMessage(message);
    }
}

int32_t ZeListControl::OnLeftDown(ZeControlMessage& message, ZePoint point, bool inside)
{
    doubleClicked = message.code == ZeControlMessage::LeftDoubleClick;
    moveStart = -1;
    grabOffset = ZePoint{-1, -1};
    if (!inside)
        return 1;
    pressed = true;
    const int32_t index = GetItemAtPoint(point);
    if (index >= 0)
    {
        ZeListItem* item = model->GetItem(index);
        // A press on the check box changes the check and returns before ClickItem, so the
        // selection stays. A double click there is treated as a double click on the row.
        if (!doubleClicked && ShowsCheckBoxes() && item->HasCheckBox() &&
            GetCheckBoxRect(index).Contains(point.x, point.y))
        {
            ToggleItemCheck(index, true);
            return 1;
        }
        // The offset is taken before ClickItem because a handled click has to be able to clear it.
        // It was set to -1 above, so GetItemRect still answers the row's normal place.
        if (model->CanMoveItem(index))
        {
            const ZeRect r = GetItemRect(index);
            grabOffset = ZePoint{point.x - r.x1, point.y - r.y1};
        }
        if (!((listFlags & kSkipDisabled) && !item->IsEnabled()))
            ClickItem(message, index);
    }
    return 1;
}

int32_t ZeListControl::OnMouseMove(ZeControlMessage& message, ZePoint point, bool inside)
{
    if (listFlags & kSelectOnMove)
    {
        const int32_t index = inside ? GetItemAtPoint(point) : -1;
        // The test against the current row keeps every small mouse move from counting as a new
        // click. The copied message becomes a left press, so the item's click handlers run as they
        // do for a real one.
        if (index >= 0 && index != *selection && !((listFlags & kSkipDisabled) && !model->GetItem(index)->IsEnabled()))
        {
            ZeControlMessage press = message;
            press.code = ZeControlMessage::LeftDown;
            ClickItem(press, index);
        }
        return 1;
    }
    if (!pressed)
        return 1;
    const int32_t hovered = GetItemAtPoint(point);
    if ((listFlags & kItemDraggable) && hovered >= 0 && model->CanDragItem(hovered))
        ZeControl::StartDragDrop(this, dragType);
    if (!doubleClicked && (listFlags & kItemMovable))
    {
        // Only a change to another, enabled row moves anything. The repaint below is needed even
        // without one, as the floating row follows the pointer.
        if (hovered >= 0 && hovered != *selection && model->GetItem(hovered)->IsEnabled())
            MoveItemsTo(hovered);
        if (grabOffset.x != -1)
            Invalidate();
    }
    return 1;
}

int32_t ZeListControl::OnLeftUp(ZeControlMessage& message, ZePoint point, bool inside)
{
    // The press ends before FinishMove posts its events, and GetItemRect answers the normal places
    // again.
    pressed = false;
    doubleClicked = false;
    grabOffset = ZePoint{-1, -1};
    FinishMove();
    if (inside && GetItemAtPoint(point) == *selection)
        ClickItem(message, *selection);
    return 1;
}

int32_t ZeListControl::OnRightButton(ZeControlMessage& message, ZePoint point, bool inside)
{
    grabOffset = ZePoint{-1, -1};
    const int32_t index = inside ? GetItemAtPoint(point) : -1;
    if (index >= 0)
        ClickItem(message, index);
    return 1;
}

int32_t ZeListControl::OnWheel(ZeControlMessage& message)
{
    if (message.modifiers & (kModifierShift | kModifierControl | kModifierAlt))
        return ZeControl::OnMessage(message);
    if (listFlags & kSelectOnMove)
        return 1;
    // A list whose rows all show (its bar reset, so disabled or hidden) leaves the wheel to the page
    // around it, which may scroll.
    if (!scrollBar->flags.enabled || !scrollBar->flags.visible)
        return ZeControl::OnMessage(message);
    return scrollBar->OnMessage(message);
}

int32_t ZeListControl::OnActivation(ZeControlMessage& message)
{
    // A press or move in progress ends here with the same events as a release of the button.
    if (message.param1 == 0)
    {
        pressed = false;
        FinishMove();
    }
    return ZeControl::OnMessage(message);
}

int32_t ZeListControl::OnKeyDown(ZeControlMessage& message, int32_t count, int32_t columns)
{
    // A list whose disabled items cannot be selected (a menu's separators and headings) passes over
    // them in the direction of travel; past the end it takes the nearest enabled item back towards
    // the current one, so that the current item stays when nothing else can be reached.
    auto clickAt = [&](int32_t index, int32_t direction)
    {
        const auto disabled = [&](int32_t i) { return !model->GetItem(i)->IsEnabled(); };
        const int32_t wanted = std::clamp(index, 0, count - 1);
        int32_t target = wanted;
        if (listFlags & kSkipDisabled)
        {
            while (target >= 0 && target < count && disabled(target))
                target += direction;
            // Take rows 3 and 4 of five as disabled and row 2 as current. Down wants 3, runs past
            // the end, then walks back from 3 and stops at 2, so the selection stays.
            if (target < 0 || target >= count)
                for (target = wanted; target >= 0 && target < count && target != *selection && disabled(target);)
                    target -= direction;
            if (target < 0 || target >= count || disabled(target))
                return;
        }
        ClickItem(message, target);
    };
    switch (message.key)
    {
    case VK_RETURN:
        if (IsMultiSelect())
        {
            if (ZeListItem* item = GetItem(*selection))
            {
                item->SetSelected(!item->IsSelected());
                InvalidateItem(*selection);
                PostSelectionChanged();
            }
            return 1;
        }
        if (ShowsCheckBoxes() && GetItem(*selection) && GetItem(*selection)->HasCheckBox())
        {
            ToggleItemCheck(*selection, true);
            return 1;
        }
        {
            ZeControlEventArgs args;
            args.control = this;
            args.code = *selection;
            ItemActivatedEvent.Post(args);
        }
        // Enter counts as used only if somebody listens; otherwise the base class gets it. OnKeyUp
        // tests the same conditions for the release, so the two must be changed together.
        if (ItemActivatedEvent.GetHandlerCount() == 0)
            return ZeControl::OnMessage(message);
        return 1;
    case VK_ESCAPE:
        if (IsMultiSelect())
        {
            DeselectAll();
            Invalidate();
            return 1;
        }
        return ZeControl::OnMessage(message);
    case VK_PRIOR:
    case VK_NEXT:
    {
        // A page of 100 pixels with rows of 20 is five rows; with three columns that makes a step
        // of 15 items.
        const int32_t pageRows = rowHeight > 0 ? scrollBar->pageSize / rowHeight : 1;
        const int32_t step = pageRows * columns;
        clickAt(*selection + (message.key == VK_PRIOR ? -step : step), message.key == VK_PRIOR ? -1 : 1);
        return 1;
    }
    // The direction is the way to search for an enabled row: down from the first, up from the
    // last.
    case VK_HOME: clickAt(0, 1); return 1;
    case VK_END: clickAt(count - 1, -1); return 1;
    case VK_LEFT:
    case VK_RIGHT:
        if (columns < 2)
            return ZeControl::OnMessage(message);
        clickAt(*selection + (message.key == VK_LEFT ? -1 : 1), message.key == VK_LEFT ? -1 : 1);
        return 1;
    case VK_UP:
    case VK_DOWN:
        // The step is one whole row. Past the end the index is clamped, which can change the
        // column: with eight items in three columns, Down from 6 wants 9 and gets 7.
        clickAt(*selection + (message.key == VK_UP ? -columns : columns), message.key == VK_UP ? -1 : 1);
        return 1;
    case VK_DELETE: return OnDeleteKey() ? 1 : ZeControl::OnMessage(message);
    case 'A':
        if ((message.modifiers & kModifierControl) && IsMultiSelect())
        {
            SelectAll(true, true);
            return 1;
        }
        return ZeControl::OnMessage(message);
    default: return ZeControl::OnMessage(message);
    }
}

int32_t ZeListControl::OnKeyUp(ZeControlMessage& message)
{
    if (message.key == VK_RETURN)
    {
        if (IsMultiSelect())
            return 1;
        ZeListItem* item = GetItem(*selection);
        if ((item && ShowsCheckBoxes() && item->HasCheckBox()) || ItemActivatedEvent.GetHandlerCount() > 0)
            return 1;
        return ZeControl::OnMessage(message);
    }
    if (message.key == VK_ESCAPE)
        return IsMultiSelect() ? 1 : ZeControl::OnMessage(message);
    // The virtual key codes from VK_PRIOR to VK_DOWN are consecutive and cover the paging keys,
    // End, Home and the four arrows. Their release is consumed here and does not reach the base
    // class.
    if ((message.key >= VK_PRIOR && message.key <= VK_DOWN) || message.key == VK_DELETE)
        return 1;
    return ZeControl::OnMessage(message);
}

int32_t ZeListControl::GetHitTestCode(ZePoint point, ZeObject** cursor)
{
    // moveStart is set by the first real step of a move, so a simple press on a row still gets the
    // usual code.
    if (pressed && grabOffset.x != -1 && moveStart >= 0)
        return 9;
    if (ShowsCheckBoxes())
    {
        const int32_t index = GetItemAtPoint(point);
        ZeListItem* item = GetItem(index);
        if (item && item->HasCheckBox() && GetCheckBoxRect(index).Contains(point.x, point.y))
            return item->IsEnabled() ? 4 : 5;
    }
    return ZeControl::GetHitTestCode(point, cursor);
}

// [SECTION] Help and state

void ZeListControl::GetHelp(ZeXMLElement& element) const
{
    ZeControl::GetHelp(element);
    const bool multi = IsMultiSelect();
    element.SetAttribute(ZeHashedString(ZeString("controlname")),
                         ZeVariant(multi ? ZeString("Multi-selection listbox") : ZeString("Listbox")));
    ze::detail::AddHelpItem(element, "<control>Left mouse button</control> selects an item. If you click on a "
                                     "check-box, the item will be checked/unchecked.");
    if (listFlags & kItemMovable)
        ze::detail::AddHelpItem(element, "<control>Left mouse button drag</control> changes the order of items by "
                                         "moving the selected item(s).");
    ze::detail::AddHelpItem(element, "<control>Mouse-wheel</control> scrolls the view.");
    ze::detail::AddHelpItem(element, "<control>Arrow keys</control>, <control>Page Up</control> and <control> Page "
                                     "Down</control> move the selection.");
    ze::detail::AddHelpItem(element, "<control>Space</control> checks or unchecks the selected item(s).");
    ze::detail::AddHelpItem(element, "<control>Home</control> key selects the first item, <control>End</control> "
                                     "selects the last one.");
    if (multi)
    {
        ze::detail::AddHelpItem(element, "<control>Click with Ctrl</control> inverts the items selection state.");
        ze::detail::AddHelpItem(element, "<control>Click with Shift</control> selects all items from the clicked one "
                                         "to the selected one.");
    }
}

void ZeListControl::LoadProperties(ZeXMLElement& element)
{
    ZeItemControl::LoadProperties(element);
    const ZeVariant* v = nullptr;
    auto flag = [&](const char* name, uint8_t bit)
    {
        // An absent attribute leaves the bit as it was, so defaults set in a constructor survive.
        if ((v = ze::detail::FindAttribute(element, name)) != nullptr)
            listFlags = static_cast<uint8_t>(v->ToBool() ? (listFlags | bit) : (listFlags & ~bit));
    };
    flag("multiselect", kMultiSelect);
    flag("selectonmove", kSelectOnMove);
    flag("itemmovable", kItemMovable);
    if ((v = ze::detail::FindAttribute(element, "columncount")) != nullptr)
        columnCount = std::max(1, v->ToInt());
    if ((v = ze::detail::FindAttribute(element, "columnwidth")) != nullptr)
        columnWidth = v->ToInt();
    flag("computecolumncount", kComputeColumnCount);
    if ((v = ze::detail::FindAttribute(element, "selected")) != nullptr)
    {
        const int32_t index = v->ToInt();
        if (model && index >= 0 && index < model->GetCount())
        {
            SetSelection(ZeValueRef<int32_t>(index), false);
            Invalidate();
            // Before the first layout this call and the one inside SetSelection both just store
            // their wish. Actualise then scrolls the row to the top first and finds it visible
            // afterwards.
            ScrollToItem(index);
        }
    }
}

bool ZeListControl::SaveState(ZeXMLElement& element)
{
    bool wrote = ZeControl::SaveState(element);
    const int32_t count = GetCount();
    // The state refers to items by id, so it still fits after the order has changed. A list whose
    // first item has no id saves nothing of its own.
    if (count == 0 || !model->GetItem(0)->HasId())
        return wrote;
    if (ZeListItem* current = GetItem(*selection))
    {
        const ZeString id = current->GetId();
        if (!id.IsEmpty())
        {
            element.SetAttribute("selected", ZeVariant(id));
            wrote = true;
        }
    }
    if (!ShowsCheckBoxes() && !IsMultiSelect())
        return wrote;
    for (int32_t i = 0; i < count; ++i)
    {
        ZeListItem* item = model->GetItem(i);
        const ZeString id = item->GetId();
        const bool selected = IsMultiSelect() && item->IsSelected();
        // Only items that differ from the cleared state are written; LoadState clears everything
        // first, so an item that is missing there is unchecked and unmarked.
        if (id.IsEmpty() || (item->GetCheck() == 0 && !selected))
            continue;
        ZeXMLElement* sub = element.AddSubItem(ZeString("item"));
        sub->SetAttribute("id", ZeVariant(id));
        if (item->GetCheck() != 0)
            sub->SetAttribute("check", ZeVariant(item->GetCheck()));
        if (selected)
            sub->SetAttribute("selected", ZeVariant(1));
        wrote = true;
    }
    return wrote;
}

void ZeListControl::LoadState(ZeXMLElement& element)
{
    ZeControl::LoadState(element);
    ClearChecksAndSelection();
    const int32_t count = GetCount();
    if (count == 0 || !model->GetItem(0)->HasId())
        return;
    if (const ZeVariant* v = ze::detail::FindAttribute(element, "selected"))
    {
        const int32_t index = FindItemById(v->ToString());
        // An id that no longer exists leaves the current row as it is.
        if (index >= 0)
            SelectIndex(index, true);
    }
    if (ShowsCheckBoxes())
        for (int32_t i = 0; i < count; ++i)
            SetItemCheck(i, 0, true);
    // SelectIndex has just marked the current item of a multi-select list. The mark is removed
    // again so that the saved items alone decide which ones are marked.
    if (IsMultiSelect())
        for (int32_t i = 0; i < count; ++i)
            SetItemSelected(i, false, true);
    ZeXMLSubItemIterator items;
    items.Start(element, ZeString("item"));
    while (items.Next())
    {
        ZeXMLElement& sub = *items.GetCurrent();
        const int32_t index = FindItemById(sub.GetAttributeString(ZeHashedString(ZeString("id")), ZeString()));
        if (index < 0)
            continue;
        ZeListItem* item = model->GetItem(index);
        // The check state is restored only if the item has a check box now; a missing "check"
        // attribute means 0.
        if (ShowsCheckBoxes() && item->HasCheckBox())
        {
            const ZeVariant* check = ze::detail::FindAttribute(sub, "check");
            SetItemCheck(index, check ? check->ToInt() : 0, true);
        }
        if (IsMultiSelect())
        {
            const ZeVariant* selected = ze::detail::FindAttribute(sub, "selected");
            SetItemSelected(index, selected && selected->ToInt() != 0, true);
        }
    }
}
