// ZeListModel and ZeListItem: the item interface's defaults, the array model, the standard item and
// the content item.
#include "controls/lists/ZeListModel.h"

#include "gui/ZeControl.h"
#include "gui/ZePaintDispatch.h"

#include <climits>

// ---- ZeListItem ------------------------------------------------------------------------------------

uint8_t ZeListItem::GetState() const
{
    // The byte is put together from the virtual getters, so a subclass that overrides one getter
    // gets a matching state without overriding this method. An enabled, selected item with check
    // state 1 and a check box gives 1 + 4 + 8 + 32 = 45. The spare bit has no getter and stays 0
    // here.
    return static_cast<uint8_t>((GetCheck() & 3) | (IsEnabled() ? kStateEnabled : 0) |
                                (IsSelected() ? kStateSelected : 0) | (HasCheckBox() ? kStateCheckBox : 0));
}

int32_t ZeListItem::MeasureHeight(ZeControl* list, int32_t availableWidth, bool isCurrent)
{
    (void)isCurrent;
    // This reference is held until the method returns, because the raw pointer taken from it below
    // does not keep the content alive.
    ZeContentPtr shown = GetContent();
    // Measuring only fills the content's layout caches, so a shared content is measured in place.
    auto* content = const_cast<ZeContent*>(shown.Get());
    if (content == nullptr || list == nullptr)
        return 0;
    ZeScopedControlDrawer drawer(list);
    // Only a positive, bounded width is worth wrapping for. A width of 0 or less, or INT_MAX as
    // "no limit", takes the plain height, as does a content that does not depend on width.
    if (availableWidth > 0 && availableWidth < INT_MAX && content->DependsOnWidth(shown))
    {
        int32_t widest = 0;
        return content->GetHeightForWidth(shown, drawer.Get(), availableWidth, widest);
    }
    return content->GetHeight(shown, drawer.Get());
}

bool ZeListItem::GetTextColors(ZeControl*, uint8_t, const ZeRect&, ZeColor&, ZeColor&)
{
    return false;
}

bool ZeListItem::PaintCustom(ZeControl*, ZeDrawer&, const ZeRect&, uint8_t, int32_t)
{
    return false;
}

ZeString ZeListItem::GetId() const
{
    return GetContent().GetText();
}

bool ZeListItem::OnClick(ZeControl*)
{
    return false;
}

bool ZeListItem::OnDoubleClick(ZeControl*)
{
    return false;
}

bool ZeListItem::OnRightClick(ZeControl*)
{
    return false;
}

int32_t ZeListItem::CompareItem(const ZeListItem& other) const
{
    return GetId().CompareNoCase(0, other.GetId(), 0, INT32_MAX);
}

int32_t ZeListItem::CompareText(const ZeString& text) const
{
    return GetId().CompareNoCase(0, text, 0, INT32_MAX);
}

// ---- ZeListBoxModel ----------------------------------------------------------------------------------

ZeListBoxModel::~ZeListBoxModel()
{
    Clear();
}

int32_t ZeListBoxModel::IndexOf(const ZeListItem* item) const
{
    if (item == nullptr)
        return -1;
    // Compares pointers, not ids, so two items with the same text are told apart.
    for (int32_t i = 0; i < items.Count(); ++i)
        if (items[i] == item)
            return i;
    return -1;
}

int32_t ZeListBoxModel::MoveItem(int32_t from, int32_t to)
{
    if (from != to)
        items.Move(from, to);
    return to;
}

ZeListItem* ZeListBoxModel::Add(ZeListItem* item)
{
    items.Add(item);
    return item;
}

void ZeListBoxModel::Clear() noexcept
{
    if (ownsItems)
        items.DeleteAll();
    else
        items.Free();
}

void ZeListBoxModel::SetItems(ZeArray<ZeListItem*>&& newItems, bool owned) noexcept
{
    // Clear has to run while ownsItems still describes the old items. Setting the new flag first
    // would delete items the model does not own, or leak those it does.
    Clear();
    items = std::move(newItems);
    ownsItems = owned;
}

// ---- ZeListBoxItem -----------------------------------------------------------------------------------

ZeListBoxItem::ZeListBoxItem(const ZeString& text)
    : content(text, 24)
{
}

uint8_t ZeListBoxItem::GetState() const
{
    // Reads the fields directly, not the getters, so a subclass that overrides IsEnabled or
    // GetCheck must override this method too or the two will disagree.
    return static_cast<uint8_t>((check & 3) | (enabled ? kStateEnabled : 0) | (selected ? kStateSelected : 0) |
                                (spare ? kStateSpare : 0) | (hasCheckBox ? kStateCheckBox : 0));
}

void ZeListBoxItem::SetCheck(int32_t value)
{
    // Only the low two bits are kept: 5 is stored as 1 and 4 as 0. The mirrored bool follows the
    // stored value, so states 1, 2 and 3 all give true.
    check = static_cast<uint8_t>(value & 3);
    if (m_checkFlag)
        *m_checkFlag = check != 0;
}

void ZeListBoxItem::SetSelected(bool value)
{
    selected = value ? 1 : 0;
    if (m_selectedFlag)
        *m_selectedFlag = value;
}

// ---- ZeContentItem -----------------------------------------------------------------------------------

ZeContentItem::ZeContentItem()
{
    ZeContent& shown = content.Edit();
    shown.textFlags = static_cast<uint8_t>(shown.textFlags | 16);
    shown.alignment = 1;
}

ZeContentItem::~ZeContentItem()
{
    // Attaching null to a slot deletes the object it owned and leaves one it did not own alone.
    for (int32_t slot = 0; slot < 2; ++slot)
        Attach(slot, 0, nullptr, false);
}

ZeString ZeContentItem::GetId() const
{
    return text.IsEmpty() ? content.GetText() : text;
}

void ZeContentItem::Attach(int32_t slot, int32_t kind, ZeObject* object, bool owned) noexcept
{
    Attached& a = m_attached[slot & 1];
    // The old object is remembered only when owned, and deleted after the slot holds its new
    // values, so its destructor never finds itself still attached. Attaching the same object again
    // deletes nothing and just updates its kind and ownership.
    ZeObject* const old = a.owned ? a.object : nullptr;
    a.kind = kind;
    a.object = object;
    a.owned = object != nullptr && owned;
    if (old != object)
        delete old;
}
