// The item selector's list: text and image entries of a categorizer's items, and their overlays.
#include "dialogs/presets/ZeCategorizerItemList.h"

#include "core/text/format/ZeFormatter.h"
#include "drawing/ZeDrawer.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "presets/ZeCategorizer.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t kOverlayWidth = 320;
constexpr int32_t kOverlayHeight = 200;
// Fit flag of ZeDrawer::PaintImageFitted: the picture at the top of its cell, centred across.
constexpr uint8_t kFitTop = 0x08;

// The "new" marker: a ribbon across the top-left corner.
std::unique_ptr<ZeBitmap> MakeNewOverlay()
{
    auto bitmap = std::make_unique<ZeBitmap>(kOverlayWidth, kOverlayHeight);
    // Everything outside the marker stays fully transparent, so blending the overlay over a cell
    // leaves the picture visible there.
    bitmap->Fill(ZeColor::FromRGBA(0, 0, 0, 0));
    for (int32_t y = 0; y < kOverlayHeight; ++y)
        for (int32_t x = 0; x < kOverlayWidth; ++x)
        {
            const int32_t d = x + y;
            // x + y is constant along a diagonal, so the range 40 to 69 gives a slanted band: in
            // row 0 it covers x from 40 to 69, and in row 40 it starts at x = 0.
            if (d >= 40 && d < 70)
                bitmap->GetRow(y)[x] = ZeColor::FromRGBA(230, 60, 40, 230).ToUInt32();
        }
    return bitmap;
}

// The favourite marker: a heart in the top-right corner.
std::unique_ptr<ZeBitmap> MakeHeartOverlay()
{
    auto bitmap = std::make_unique<ZeBitmap>(kOverlayWidth, kOverlayHeight);
    bitmap->Fill(ZeColor::FromRGBA(0, 0, 0, 0));
    const double cx = kOverlayWidth - 36.0;
    const double cy = 34.0;
    const double size = 22.0;
    // Only a 72 x 70 box in the corner is scanned. The heart is centred at (284, 34) and reaches
    // about 25 pixels to each side and 27 up, so it fits inside.
    for (int32_t y = 0; y < 70; ++y)
        for (int32_t x = kOverlayWidth - 72; x < kOverlayWidth; ++x)
        {
            const double u = (x + 0.5 - cx) / size;
            // Bitmap rows grow downwards while the curve's v axis points up, hence the minus;
            // without it the heart would stand on its head.
            const double v = -(y + 0.5 - cy) / size;
            const double a = u * u + v * v - 1.0;
            // The implicit heart curve: points where the expression is zero or less lie inside. At
            // the centre u and v are close to 0, which gives about -1, so the pixel is filled.
            if (a * a * a - u * u * v * v * v <= 0.0)
                bitmap->GetRow(y)[x] = ZeColor::FromRGBA(220, 30, 70, 240).ToUInt32();
        }
    return bitmap;
}

// Cuts at the last dot, so "Lead.v2.abc" gives "Lead.v2"; a name without a dot comes back
// unchanged.
ZeString WithoutExtension(const ZeString& name)
{
    const int32_t dot = name.ReverseFindChar(u'.', name.Length());
    return dot < 0 ? name : name.Mid(0, dot);
}
} // namespace

// ---- Entries ------------------------------------------------------------------------------------

ZeString ZeCategorizerListItem::FileTitleOf(const ZeString& name)
{
    // A "/" is looked for only when the name has no "\". The folder is cut off before the
    // extension, so "v1.2\Lead" gives "Lead" and the dot in the folder name is not taken for an
    // extension.
    int32_t slash = name.ReverseFindChar(u'\\', name.Length());
    if (slash < 0)
        slash = name.ReverseFindChar(u'/', name.Length());
    return WithoutExtension(slash < 0 ? name : name.Mid(slash + 1, name.Length()));
}

ZeCategorizerListItem::ZeCategorizerListItem(ZeCategorizer* categorizer, ZeCategorizerItem* item, bool imageMode)
    : m_categorizer(categorizer)
    , m_item(item)
    , m_displayName(FileTitleOf(item->name))
{
    text = item->name;
    // Image cells are painted from the item and the display name, so no markup or content is built
    // for them.
    if (imageMode)
        return;
    m_markup = "<p singleline=1>";
    if (item->favourite)
        m_markup.Append(ZeString("<img icon=heartfull> "));
    if (!item->used)
        m_markup.Append(ZeString("<b>"));
    // The title is encoded in a copy: characters such as "<" must not be read as markup, while
    // m_displayName stays plain for painting and for lookups by title.
    ZeString name = m_displayName;
    name.EncodeEntities();
    m_markup.Append(name);
    if (item->presetCount > 0)
        m_markup.Append(ZeFormatter(" <alpha value=120><i>({0})").AddInteger(item->presetCount).GetText());
    content = ZeContentPtr(ZeString(), 24);
    content.Edit().SetSTMLText(m_markup);
}

// ---- List ---------------------------------------------------------------------------------------

ZeCategorizerItemList::ZeCategorizerItemList(ZeControl* parent, const ZeString& id, ZeCategorizer* categorizer)
    : ZeListControl(parent, id)
    , m_categorizer(categorizer)
    , m_entries(new ZeListBoxModel(true))
    , m_newOverlay(MakeNewOverlay())
    , m_favouriteOverlay(MakeHeartOverlay())
{
    // The list takes over the model here; m_entries remains as a plain pointer for adding and
    // reading entries.
    SetModel(m_entries, true);
}

ZeCategorizerItemList::~ZeCategorizerItemList() = default;

void ZeCategorizerItemList::ClearEntries()
{
    m_entries->Clear();
    // An old index would point at a deleted entry or, after a refill, at a different one. The
    // index may also live outside the list, in which case both copies are reset.
    ownSelection = -1;
    if (selection != &ownSelection)
        *selection = -1;
}

void ZeCategorizerItemList::AddEntry(ZeCategorizerListItem* entry)
{
    m_entries->Add(entry);
}

ZeCategorizerListItem* ZeCategorizerItemList::GetEntry(int32_t index) const
{
    // Minus one, the index of an empty selection, ends up here as well, so callers can pass
    // GetSelection directly and test for null.
    if (index < 0 || index >= m_entries->GetCount())
        return nullptr;
    // The cast relies on the model holding nothing but ZeCategorizerListItem objects, which the
    // parameter type of AddEntry ensures.
    return static_cast<ZeCategorizerListItem*>(m_entries->GetItem(index));
}

int32_t ZeCategorizerItemList::GetEntryCount() const
{
    return m_entries->GetCount();
}

bool ZeCategorizerItemList::OnItemClicked(int32_t index)
{
    // The selection is set before the event, so handlers that ask for the selected entry already
    // get the pressed one.
    SelectIndex(index, false);
    ZeControlEventArgs args;
    args.code = index;
    args.control = this;
    EntryClickedEvent.ExecuteImmediately(args);
    return true;
}

void ZeCategorizerItemList::PaintItem(ZeDrawer& drawer, ZeRect rect, int32_t index)
{
    if (!imageMode)
    {
        ZeListControl::PaintItem(drawer, rect, index);
        return;
    }
    ZeCategorizerListItem* entry = GetEntry(index);
    if (!entry)
        return;
    ZeCategorizerItem* item = entry->GetItem();
    const int32_t m = drawer.ScaleX(2);
    // The full cell is kept for the selection frame; picture, title and overlays use the rectangle
    // inset by the frame's thickness.
    const ZeRect cell = rect;
    rect = ZeRect{rect.x1 + m, rect.y1 + m, rect.x2 - m, rect.y2 - m};
    if (rect.IsEmpty())
        return;
    // The image is requested at paint time, so an item that is never painted in image mode does
    // not get one loaded from here.
    m_categorizer->LoadItemImage(*item);
    const ZeColor color = GetColor(1);
    ZeFont* font = GetFont();
    if (item->imageLoaded && item->thumbnail)
    {
        // Fitted with its aspect kept, centred across and at the top, never enlarged; the title right
        // below the picture.
        const ZeBitmap& picture = *item->thumbnail;
        const ZeRect drawn =
            drawer.PaintImageFitted(rect, picture, ZeRect::FromSize(picture.GetWidth(), picture.GetHeight()), kFitTop,
                                    255, BlendMode::AlphaBlend, -1, -1);
        // Rectangles include their last row, so the title starts at y2 + 1. If nothing was drawn,
        // it gets the whole cell; if the picture fills the height, the title is left out.
        const int32_t titleTop = drawn.IsEmpty() ? rect.y1 : drawn.y2 + 1;
        if (font && titleTop <= rect.y2)
            drawer.AlignedTextOut(*font, ZeRect{rect.x1, titleTop, rect.x2, rect.y2}, entry->GetDisplayName(),
                                  ZeDrawer::kAlignCentre | ZeDrawer::kAlignMiddle, color, BlendMode::AlphaBlend);
    }
    else if (font)
    {
        ZeFont* large = drawer.GetStyleFont(4);
        drawer.AlignedTextOut(large ? *large : *font, rect, WithoutExtension(entry->GetDisplayName()),
                              ZeDrawer::kAlignCentre | ZeDrawer::kAlignMiddle, color, BlendMode::AlphaBlend);
    }
    const ZeRect overlaySource = ZeRect::FromSize(kOverlayWidth, kOverlayHeight);
    // The overlays go on after the picture and the title, so they stay on top. They are stretched
    // to the inset cell, whatever its proportions.
    if (!item->used)
        drawer.StretchBlt(rect, *m_newOverlay, overlaySource, 255, BlendMode::AlphaBlend);
    if (item->favourite)
        drawer.StretchBlt(rect, *m_favouriteOverlay, overlaySource, 255, BlendMode::AlphaBlend);
    if (index == GetSelection())
    {
        // Four strips of m pixels form the frame. The side strips leave out the rows of the top
        // and bottom ones, so the corners are not blended twice. With m = 2 and y1 = 0 the top
        // covers rows 0 and 1, and the sides start at row 2.
        drawer.FillRectangle(ZeRect{cell.x1, cell.y1, cell.x2, cell.y1 + m - 1}, color, BlendMode::AlphaBlend);
        drawer.FillRectangle(ZeRect{cell.x1, cell.y2 - m + 1, cell.x2, cell.y2}, color, BlendMode::AlphaBlend);
        drawer.FillRectangle(ZeRect{cell.x1, cell.y1 + m, cell.x1 + m - 1, cell.y2 - m}, color, BlendMode::AlphaBlend);
        drawer.FillRectangle(ZeRect{cell.x2 - m + 1, cell.y1 + m, cell.x2, cell.y2 - m}, color, BlendMode::AlphaBlend);
    }
}
