// ZePresetListItem and ZePresetListControl: rows bound to preset elements, and the end of their drags.
#include "dialogs/presets/ZePresetListControl.h"

#include "dialogs/presets/ZePresetBrowser.h"
#include "drawing/ZeDrawer.h"
#include "graphics/ZeImage.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZePaintDispatch.h"

#include <algorithm>
#include <array>
#include <climits>
#include <iterator>
#include <unordered_map>

namespace
{
/// What a plain row's measured width depends on besides its text: its own fields, the font and the
/// picture the drawer gives it.
using RowShape = std::array<intptr_t, 16>;

// Identifies a measured width. Rows with equal keys share one measurement, so whatever can change
// a plain row's width must be part of the shape or of the drawer's stamp.
struct RowKey
{
    ZeString text;
    RowShape shape;
    bool operator==(const RowKey& other) const noexcept { return shape == other.shape && text == other.text; }
};

struct RowKeyHash
{
    size_t operator()(const RowKey& key) const noexcept
    {
        // The hash ignores case, so names differing only in case collide. That is harmless, since
        // operator== decides whether a stored width belongs to the row.
        size_t h = key.text.HashNoCase();
        for (intptr_t v : key.shape)
            h = h * 1000003u ^ static_cast<size_t>(v);
        return h;
    }
};

/// The row's key when its width follows from the key alone: text and picture set by value, no
/// callbacks, no markup, not drawn by its owner.
bool MakeRowKey(const ZeContentPtr& shown, const ZeContent& c, ZeDrawer& drawer, RowKey& key)
{
    // On false the key is not written and may still hold the previous row's values. The caller
    // then measures the row afresh and stores nothing.
    if (c.textCallback || c.pictureCallback || c.picture != nullptr || c.GetOwnedPicture() != nullptr ||
        (c.flags & (ZeContent::kOwnerDrawn | ZeContent::kSTML)) != 0)
        return false;
    ZeFont* font = drawer.GetStyleFont(c.fontIndex);
    const ZeImage* picture = (c.flags & ZeContent::kHasPicture) != 0 ? shown.GetPicture(drawer) : nullptr;
    key.text = c.text;
    const ZeFontFace* face = font ? font->GetFace() : nullptr;
    // There are sixteen values, exactly as many as RowShape has places; a further one needs a
    // larger array, or the copy below writes past its end. Font sizes are multiplied by 4096 to
    // keep fractions, so 12.5 becomes 51200. A picture's width sits above the low 32 bits and its
    // height in them. Sizes stand beside the pointers so that a change of size behind the same
    // pointer gives another key.
    const intptr_t values[] = {c.flags,
                               c.textFlags,
                               c.fontIndex,
                               c.pictureKind,
                               c.pictureIndex,
                               c.tintIndex,
                               c.arrangement,
                               c.minimumSpacing,
                               c.borderX,
                               c.borderY,
                               reinterpret_cast<intptr_t>(font),
                               reinterpret_cast<intptr_t>(face),
                               face ? static_cast<intptr_t>(face->GetHeight() * 4096.0) : 0,
                               face ? static_cast<intptr_t>(face->GetWidth() * 4096.0) : 0,
                               reinterpret_cast<intptr_t>(picture),
                               picture ? static_cast<intptr_t>(picture->GetWidth()) << 32 | picture->GetHeight() : 0};
    std::copy(std::begin(values), std::end(values), key.shape.begin());
    return true;
}

/// The drawer's measures every row's width depends on; the cache is emptied when one changes.
RowShape DrawerStamp(ZeDrawer& drawer)
{
    // Only the first six places are used. The rest stay zero, so whole stamps can be compared.
    RowShape stamp{};
    for (int32_t i = 0; i < 4; ++i)
        stamp[static_cast<size_t>(i)] = drawer.GetStyleMetric(i);
    stamp[4] = drawer.ScaleX(1000);
    stamp[5] = drawer.ScaleY(1000);
    return stamp;
}
} // namespace

struct ZePresetListControl::WidthCache
{
    // Entries are not dropped singly: once the count is above this limit, the next measuring pass
    // starts by emptying the cache. One pass may therefore exceed it.
    static constexpr size_t kLimit = 200000;
    RowShape stamp{};
    std::unordered_map<RowKey, int32_t, RowKeyHash> widths;
};

ZePresetListItem::ZePresetListItem(const ZeContentPtr& shown, ZeXMLElement* preset)
    : element(preset)
{
    content = shown;
}

ZePresetListItem::~ZePresetListItem() = default;

ZePresetListControl::ZePresetListControl(ZeControl* parent, const ZeString& id, ZePresetBrowser* owner)
    : ZeListControl(parent, id)
    , browser(owner)
{
    // GetPresetModel casts the model to ZeListBoxModel without a check, so a replacement must be
    // of that type too.
    SetModel(new ZeListBoxModel(true), true);
    dragType = ZeString("preset");
    listFlags = static_cast<uint8_t>(listFlags | kItemDraggable);
    // The rows hold the names the user gave the presets: shown as written, never in the style's
    // capitals.
    flags.captionTextOption = false;
}

// Defined here because the unique_ptr needs the complete WidthCache to delete it.
ZePresetListControl::~ZePresetListControl() = default;

void ZePresetListControl::Actualise()
{
    const int32_t count = model ? model->GetCount() : 0;
    // The list's own way serves a fixed column count and lists of at most one row. Below this
    // point count is at least 2, which also keeps the clamp's bounds in order.
    if (!(listFlags & kComputeColumnCount) || count <= 1)
    {
        ZeListControl::Actualise();
        return;
    }
    // The columns as the list computes them, from the widest row measured here; the list then
    // skips its own measuring.
    const ZeRect area = GetClientArea();
    // The right edge belongs to the area, hence the 1: edges 0 and 399 make 400 pixels.
    const int32_t clientWidth = area.x2 - area.x1 + 1;
    // With 400 pixels and a widest row of 110, 400 / 130 gives 3 columns. A row wider than the
    // area still gets one column.
    columnCount = std::clamp(clientWidth / (MeasureWidestRow() + 20), 1, count);
    // Sets the flag again when the method is left, even by an exception. Otherwise later calls
    // would take the column count as fixed and no longer adapt it to the width.
    struct Restore
    {
        uint8_t& flags;
        ~Restore() { flags = static_cast<uint8_t>(flags | kComputeColumnCount); }
    } restore{listFlags};
    listFlags = static_cast<uint8_t>(listFlags & ~kComputeColumnCount);
    ZeListControl::Actualise();
}

int32_t ZePresetListControl::MeasureWidestRow()
{
    if (!m_widths)
        m_widths = std::make_unique<WidthCache>();
    // The drawer reference is obtained from this object, which therefore stays in scope for the
    // whole loop.
    ZeScopedControlDrawer measuring(this);
    ZeDrawer& drawer = measuring.Get();
    const RowShape stamp = DrawerStamp(drawer);
    // Stored widths hold only for the drawer measures they were taken with, so a changed stamp
    // discards them all.
    if (stamp != m_widths->stamp || m_widths->widths.size() > WidthCache::kLimit)
    {
        m_widths->widths.clear();
        m_widths->stamp = stamp;
    }
    const int32_t count = GetCount();
    int32_t widest = 0;
    RowKey key;
    for (int32_t i = 0; i < count; ++i)
    {
        ZeContentPtr shown = model->GetItem(i)->GetContent();
        auto* content = const_cast<ZeContent*>(shown.Get());
        if (!content)
            continue;
        int32_t w = 0;
        int32_t h = 0;
        if (!MakeRowKey(shown, *content, drawer, key))
            content->ComputeSize(shown, drawer, w, h);
        else if (const auto found = m_widths->widths.find(key); found != m_widths->widths.end())
            w = found->second;
        else
        {
            content->ComputeSize(shown, drawer, w, h);
            m_widths->widths.emplace(key, w);
        }
        widest = std::max(widest, w);
    }
    return widest;
}

ZePresetListItem* ZePresetListControl::GetPresetItem(int32_t index) const
{
    // The cast is unchecked: rows put into this list must be ZePresetListItem objects.
    return static_cast<ZePresetListItem*>(GetItem(index));
}

ZeXMLElement* ZePresetListControl::GetPresetElement(int32_t index) const
{
    const ZePresetListItem* item = GetPresetItem(index);
    return item ? item->element : nullptr;
}

// Compares addresses, not contents, and returns the first match. An equal copy of a preset is not
// found.
int32_t ZePresetListControl::FindRowOfElement(const ZeXMLElement* element) const
{
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i)
        if (GetPresetElement(i) == element)
            return i;
    return -1;
}

bool ZePresetListControl::OnItemDoubleClicked(int32_t index)
{
    ZeListControl::OnItemDoubleClicked(index);
    if (browser)
        browser->LoadSelectedPreset();
    return true;
}

// The folder is selected again whether or not the drop was accepted.
void ZePresetListControl::DragFinished(ZeControl* target, const ZeString& text, ZePoint point, bool accepted)
{
    ZeListControl::DragFinished(target, text, point, accepted);
    if (browser)
        browser->ReselectFolder();
}
