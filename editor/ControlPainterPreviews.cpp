// The previews of the control painter pages and of the sections built on them (selectors, knobs),
// and the simulated window behind framed pages.
#include "drawing/ZeDrawer.h"
#include "editor/ControlPainterGroups.h"
#include "editor/ControlPainterSection.h"
#include "editor/PainterSection.h"
#include "editor/SectionPreviews.h"
#include "editor/SelectorPainterItem.h"
#include "editor/StyleEditorWindow.h"
#include "graphics/fonts/ZeFont.h"

#include <algorithm>

namespace
{
// Draws the previews from the painters' current values: rows of state cells, selectors, a sample
// control with items, and a window behind other pages. Most functions take the free rectangle and
// return what is left below their drawing, so that previews can be stacked; PaintPreviewWindow
// returns the window's content area instead. InstallSectionPreviews hooks two of them into their
// section classes, while the items preview is called directly by its section. Rectangles include
// their right and bottom edges, hence the many "- 1" terms. Code that narrows the drawer's clip
// rectangle saves it first and restores it before returning.
ZeRect Intersection(const ZeRect& a, const ZeRect& b) noexcept
{
    return ZeRect{std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

// Collects the state pages in the form StateImageFallback is given them. The pointers are borrowed
// from the painter, which must have a page for each of the kPreviewStateCount states.
void StatesOf(const ControlPainterSection& painter, const TreeItem* states[kPreviewStateCount]) noexcept
{
    for (int32_t i = 0; i < kPreviewStateCount; ++i)
        states[i] = painter.statePages[i];
}
} // namespace

// [SECTION] Control painter rows

int32_t PaintControlPainterStates(ControlPainterSection& painter, ZeControl& page, ZeDrawer& drawer, const ZeRect& rect,
                                  int32_t cellWidth, int32_t cellHeight, PreviewParts parts, const ZeRect& margins,
                                  ZeRect* contentRects, ZeRect* cellRects)
{
    // The caller sizes the cells. contentRects and cellRects may be null; otherwise each needs
    // room for kPreviewStateCount entries.
    const TreeItem* states[kPreviewStateCount];
    StatesOf(painter, states);
    const bool labels = (static_cast<uint8_t>(parts) & static_cast<uint8_t>(PreviewParts::Labels)) != 0;
    // Marks need both the caller's flag and the editor's details switch, whereas labels here
    // depend on the flag alone.
    const bool marks = (static_cast<uint8_t>(parts) & static_cast<uint8_t>(PreviewParts::Marks)) != 0 &&
                       StyleEditorWindow::s_showDetails;
    int32_t x = rect.x1;
    for (int32_t i = 0; i < kPreviewStateCount; ++i, x += cellWidth + kPreviewCellGap)
    {
        // With x = 10 and a cell width of 40 the cell covers 10 to 49, and the next one starts at
        // 50 plus the gap.
        const ZeRect cell{x, rect.y1, x + cellWidth - 1, rect.y1 + cellHeight - 1};
        if (cellRects)
            cellRects[i] = cell;
        // The fallback may choose another state's painter, but the alpha is still that of state i.
        painter.GetStatePainter(StateImageFallback(states, i)).Paint(drawer, cell, 0, painter.GetPaintAlpha(i));
        if (painter.showGeometry)
        {
            // The offset shifts the content as a whole, while the border shrinks it from both
            // sides. For a cell from 0 to 39 with border 3, offset 2 and no margins, the content
            // runs from 5 to 38.
            const int32_t offsetX = painter.GetGeometry(ControlPainterSection::ContentOffsetX);
            const int32_t offsetY = painter.GetGeometry(ControlPainterSection::ContentOffsetY);
            const int32_t borderX = painter.GetGeometry(ControlPainterSection::BorderX);
            const int32_t borderY = painter.GetGeometry(ControlPainterSection::BorderY);
            const ZeRect content{cell.x1 + margins.x1 + offsetX + borderX, cell.y1 + margins.y1 + offsetY + borderY,
                                 cell.x2 + offsetX - margins.x2 - borderX, cell.y2 + offsetY - borderY - margins.y2};
            // Filled only for painters with geometry; for others the caller's array keeps its old
            // contents, so it must not be read without checking showGeometry.
            if (contentRects)
                contentRects[i] = content;
            if (marks)
                PaintPreviewMark(drawer, content);
        }
        if (labels)
            PaintStateLabel(drawer, page, ZeRect{cell.x1, cell.y2 + 4, cell.x2, rect.y2}, i,
                            ZeDrawer::kAlignCentre | ZeDrawer::kAlignOneLine);
    }
    // The left edge a further cell would have, one gap past the last cell.
    return x;
}

ZeRect PaintControlPainterPreview(ControlPainterSection& painter, TreeItemEditor& page, ZeDrawer& drawer, ZeRect rect)
{
    // State 0 alone decides the natural size, so all cells of the row are equally large.
    int32_t naturalWidth = 0;
    int32_t naturalHeight = 0;
    painter.GetStatePainter(0).GetPainterMinimalSize(naturalWidth, naturalHeight);
    const int32_t cellWidth = PreviewCellWidth(rect, kPreviewStateCount, naturalWidth);
    // Cells are square where the height allows, but never lower than the natural height. With a
    // cell width of 60, a natural height of 24 and y2 - y1 = 199, the height is min(60, 168) = 60;
    // with y2 - y1 = 71 it is 40.
    const int32_t cellHeight = std::max(naturalHeight, std::min(cellWidth, rect.y2 - rect.y1 - 31));
    // The margins reach the marked content one pixel further right and down than the borders say.
    PaintControlPainterStates(painter, page, drawer, rect, cellWidth, cellHeight, PreviewParts::All,
                              ZeRect{0, 0, -1, -1}, nullptr, nullptr);
    rect.y1 += cellHeight + PreviewLabelHeight(drawer) + 8;
    return rect;
}

ZeRect PaintSelectorPreview(SelectorPainterItem& section, TreeItemEditor& page, ZeDrawer& drawer, ZeRect rect)
{
    // Both painters are dereferenced at once, so the section must have its image and selector by
    // the time it is previewed.
    ControlPainterSection& image = *section.image;
    ControlPainterSection& selector = *section.selector;
    const TreeItem* imageStates[kPreviewStateCount];
    const TreeItem* selectorStates[kPreviewStateCount];
    StatesOf(image, imageStates);
    StatesOf(selector, selectorStates);
    int32_t naturalWidth = 0;
    int32_t naturalHeight = 0;
    image.GetStatePainter(0).GetPainterMinimalSize(naturalWidth, naturalHeight);
    const int32_t cellWidth = PreviewCellWidth(rect, kPreviewStateCount, naturalWidth);
    const int32_t labelHeight = PreviewLabelHeight(drawer);
    const ZeRect saved = drawer.GetClipRect();
    // The bottom without labels; the loop lowers it only when details are shown, so hiding them
    // also moves up whatever follows.
    int32_t lowest = rect.y1 + naturalHeight;
    int32_t x = rect.x1;
    for (int32_t i = 0; i < kPreviewStateCount; ++i, x += cellWidth + kPreviewCellGap)
    {
        const ZeRect cell{x, rect.y1, x + cellWidth - 1, rect.y1 + naturalHeight - 1};
        // For a cell from 0 to 39 the middle is 19: the selector gets 0 to 19 and, without the
        // overlay, the image gets 20 to 39, so the halves neither overlap nor leave a gap.
        const int32_t middle = (cell.x1 + cell.x2) / 2;
        // Without the overlay the image takes the right half and the selector the left.
        ZeRect imageArea = cell;
        if (!section.selectorOverlay)
            imageArea.x1 = middle + 1;
        // Both painters are given the full cell and the clip rectangle cuts out their part, so
        // each half shows a piece of the full-size drawing instead of a squeezed one.
        drawer.SetClipRect(Intersection(saved, imageArea));
        image.GetStatePainter(StateImageFallback(imageStates, i)).Paint(drawer, cell, 0, image.GetPaintAlpha(i));
        // The selector is confined to the left half in both modes and painted second, so with the
        // overlay it lies on top of the image.
        drawer.SetClipRect(Intersection(saved, ZeRect{cell.x1, cell.y1, middle, cell.y2}));
        selector.GetStatePainter(StateImageFallback(selectorStates, i))
            .Paint(drawer, cell, 0, selector.GetPaintAlpha(i));
        // Restored before the details test, so that the early continue also leaves the caller's
        // clip rectangle in place.
        drawer.SetClipRect(saved);
        if (!StyleEditorWindow::s_showDetails)
            continue;
        // Marks and labels may leave the cell but not the preview's rectangle.
        drawer.SetClipRect(Intersection(saved, rect));
        const int32_t offsetX = image.GetGeometry(ControlPainterSection::ContentOffsetX);
        const int32_t offsetY = image.GetGeometry(ControlPainterSection::ContentOffsetY);
        const int32_t borderX = image.GetGeometry(ControlPainterSection::BorderX);
        const int32_t borderY = image.GetGeometry(ControlPainterSection::BorderY);
        PaintPreviewMark(drawer, ZeRect{cell.x1 + offsetX + borderX, cell.y1 + offsetY + borderY,
                                        cell.x2 + offsetX - borderX, cell.y2 + offsetY - borderY});
        // A second mark for the section's own border size, which is taken off left and right only.
        PaintPreviewMark(drawer, ZeRect{cell.x1 + section.borderSize, cell.y1, cell.x2 - section.borderSize, cell.y2});
        const ZeRect label{cell.x1, cell.y2 + 4, cell.x2, cell.y2 + 4 + labelHeight};
        PaintStateLabel(drawer, page, label, i,
                        ZeDrawer::kAlignCentre | ZeDrawer::kAlignMiddle | ZeDrawer::kAlignOneLine);
        lowest = std::max(lowest, label.y2);
        drawer.SetClipRect(saved);
    }
    // With y1 = 10, a natural height of 24 and a label height of 14, the label ends at 33 + 4 + 14
    // = 51 and the rest starts at 59; without details it starts at 34 + 8 = 42.
    rect.y1 = lowest + 8;
    return rect;
}

// [SECTION] Controls made of items

namespace
{
// The items of the sample control: how many, which is selected and which is under the pointer.
constexpr int32_t kSampleItems = 4;
// This item is painted by "Selected item" in its state 0 and not by "Item".
constexpr int32_t kSelectedSample = 0;
// Must differ from kSelectedSample: the selection is tested first when the painter is chosen, so
// the highlight would otherwise not appear.
constexpr int32_t kHighlightedSample = 2;
// An index into the painter's states, not into the sample items, though both happen to be 2.
constexpr int32_t kHighlightedState = 2;
// The least size of a sample item, for painters that have no natural size.
constexpr int32_t kSampleItemWidth = 72;
// Also the least height of the state rows below the sample, by way of StateRowHeight.
constexpr int32_t kSampleItemHeight = 20;

// The height of a row of the painter's states: its natural height, at least a sample item's.
int32_t StateRowHeight(ControlPainterSection& painter)
{
    int32_t naturalWidth = 0;
    int32_t naturalHeight = 0;
    painter.GetStatePainter(0).GetPainterMinimalSize(naturalWidth, naturalHeight);
    return std::max(naturalHeight, kSampleItemHeight);
}

// The painter's states in a row at the rectangle's top with their labels; answers the rest below.
ZeRect PaintStateRow(ControlPainterSection& painter, ZeControl& page, ZeDrawer& drawer, ZeRect rect)
{
    int32_t naturalWidth = 0;
    int32_t naturalHeight = 0;
    painter.GetStatePainter(0).GetPainterMinimalSize(naturalWidth, naturalHeight);
    const int32_t cellWidth = PreviewCellWidth(rect, kPreviewStateCount, naturalWidth);
    const int32_t cellHeight = StateRowHeight(painter);
    const int32_t labelHeight = PreviewLabelHeight(drawer);
    // The row's bottom edge limits the labels. With y1 = 100, a cell height of 20 and a label
    // height of 14, the cells cover 100 to 119 and the labels 123 to 138.
    const ZeRect row{rect.x1, rect.y1, rect.x2, rect.y1 + cellHeight + 4 + labelHeight};
    PaintControlPainterStates(painter, page, drawer, row, cellWidth, cellHeight, PreviewParts::All, ZeRect{0, 0, 0, 0},
                              nullptr, nullptr);
    // As under a control painter's own row: the labels' height and one gap.
    rect.y1 += cellHeight + labelHeight + kPreviewCellGap;
    return rect;
}
} // namespace

ZeRect PaintItemsPreview(ItemsPainterSection& section, TreeItemEditor& page, ZeDrawer& drawer, ZeRect rect)
{
    // Without all three painters nothing is drawn and the rectangle comes back unused.
    if (!section.image || !section.item || !section.selectedItem)
        return rect;
    ControlPainterSection& image = *section.image;
    ControlPainterSection& item = *section.item;
    ControlPainterSection& selected = *section.selectedItem;

    // The control: its image across the rectangle, as tall as its items need inside its borders.
    const int32_t borderX = image.GetGeometry(ControlPainterSection::BorderX);
    const int32_t borderY = image.GetGeometry(ControlPainterSection::BorderY);
    const int32_t offsetX = image.GetGeometry(ControlPainterSection::ContentOffsetX);
    const int32_t offsetY = image.GetGeometry(ControlPainterSection::ContentOffsetY);
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    image.GetStatePainter(0).GetPainterMinimalSize(imageWidth, imageHeight);
    int32_t itemWidth = 0;
    int32_t itemHeight = 0;
    item.GetStatePainter(0).GetPainterMinimalSize(itemWidth, itemHeight);
    int32_t selectedWidth = 0;
    int32_t selectedHeight = 0;
    selected.GetStatePainter(0).GetPainterMinimalSize(selectedWidth, selectedHeight);
    // All sample items share one size, the larger of both painters' and the minimum, so the
    // selected item lines up with its neighbours.
    itemWidth = std::max({itemWidth, selectedWidth, kSampleItemWidth});
    itemHeight = std::max({itemHeight, selectedHeight, kSampleItemHeight});
    // With items 20 high, a vertical border of 3 and an image 24 high, the bar is max(24, 26) = 26
    // high. Its content then covers rows 3 to 22, exactly the 20 the items need.
    const int32_t barHeight = std::max(imageHeight, itemHeight + 2 * borderY);
    const ZeRect bar{rect.x1, rect.y1, rect.x2, rect.y1 + barHeight - 1};
    image.GetStatePainter(0).Paint(drawer, bar, 0, image.GetPaintAlpha(0));
    const ZeRect content{bar.x1 + borderX + offsetX, bar.y1 + borderY + offsetY, bar.x2 - borderX + offsetX,
                         bar.y2 - borderY + offsetY};
    if (StyleEditorWindow::s_showDetails)
        PaintPreviewMark(drawer, content);

    const TreeItem* itemStates[kPreviewStateCount];
    StatesOf(item, itemStates);
    ZeFont* font = drawer.GetStyleFont(0);
    const ZeRect saved = drawer.GetClipRect();
    // The items keep their full width, at least 4 * 72 = 288 in total, so in a narrow preview the
    // last ones are cut off at the content's edge.
    drawer.SetClipRect(Intersection(saved, content));
    for (int32_t i = 0; i < kSampleItems; ++i)
    {
        const int32_t x = content.x1 + i * itemWidth;
        const ZeRect cell{x, content.y1, x + itemWidth - 1, content.y1 + itemHeight - 1};
        const int32_t state = i == kHighlightedSample ? kHighlightedState : 0;
        // A reference to the painter really used, because the text colour below is derived from
        // its fill colour.
        PainterSection& painter = i == kSelectedSample ? selected.GetStatePainter(0)
                                                       : item.GetStatePainter(StateImageFallback(itemStates, state));
        painter.Paint(drawer, cell, 0, i == kSelectedSample ? selected.GetPaintAlpha(0) : item.GetPaintAlpha(state));
        ZeString name = ZeString::FromUTF8("Item ");
        name.Append(ZeString::FromInteger(i + 1));
        // Black or white, whichever reads on the item's colour.
        if (font && font->HasFace())
            drawer.AlignedTextOut(*font, cell, name,
                                  ZeDrawer::kAlignCentre | ZeDrawer::kAlignMiddle | ZeDrawer::kAlignOneLine,
                                  PreviewTextColor(painter.shape.fillColor, true, 255), BlendMode::AlphaBlend);
    }
    drawer.SetClipRect(saved);
    // bar.y2 is the last row of the bar, so the 1 leads to the first free row before the gap is
    // added.
    rect.y1 = bar.y2 + 1 + kPreviewCellGap;

    // The states of an item and of the selected item.
    rect = PaintStateRow(item, page, drawer, rect);
    return PaintStateRow(selected, page, drawer, rect);
}

// Must run before pages are to show these two previews. Items sections need no hook, since their
// PaintPreview override calls PaintItemsPreview itself.
void InstallSectionPreviews() noexcept
{
    ControlPainterSection::SetPreviewPainter(&PaintControlPainterPreview);
    SelectorPainterItem::SetPreviewPainter(&PaintSelectorPreview);
}

// [SECTION] The simulated window

ZeRect PaintPreviewWindow(ControlPainterSection* window, ZeDrawer& drawer, const ZeRect& rect)
{
    // Without a window the framed page may use the whole rectangle.
    if (!window)
        return rect;
    // Copy at full alpha replaces what was drawn there before instead of blending with it, and
    // state 0's own paint alpha is not applied.
    window->GetStatePainter(0).Paint(drawer, rect, static_cast<int32_t>(BlendMode::Copy), 255);
    const int32_t borderX = window->GetGeometry(ControlPainterSection::BorderX);
    const int32_t borderY = window->GetGeometry(ControlPainterSection::BorderY);
    const int32_t offsetX = window->GetGeometry(ControlPainterSection::ContentOffsetX);
    const int32_t offsetY = window->GetGeometry(ControlPainterSection::ContentOffsetY);
    // For a window from 0 to 199 across with border 4 and offset 2, the content runs from 6 to
    // 197: the offset moves it without changing its width.
    return ZeRect{rect.x1 + borderX + offsetX, rect.y1 + borderY + offsetY, rect.x2 - borderX + offsetX,
                  rect.y2 - borderY + offsetY};
}
