// The previews of the control painter pages and of the sections built on them (selectors, knobs),
// and the simulated window behind framed pages.
#include "editor/SectionPreviews.h"

#include "drawing/ZeDrawer.h"
#include "editor/ControlPainterSection.h"
#include "editor/PainterSection.h"
#include "editor/SelectorPainterItem.h"
#include "editor/StyleEditorWindow.h"

#include <algorithm>

namespace
{
ZeRect Intersection(const ZeRect& a, const ZeRect& b) noexcept
{
    return ZeRect{std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

void StatesOf(const ControlPainterSection& painter, const TreeItem* states[kPreviewStateCount]) noexcept
{
    for (int32_t i = 0; i < kPreviewStateCount; ++i)
        states[i] = painter.statePages[i];
}
} // namespace

// [SECTION] Control painter rows

int32_t PaintControlPainterStates(ControlPainterSection& painter, ZeControl& page, ZeDrawer& drawer,
                                  const ZeRect& rect, int32_t cellWidth, int32_t cellHeight, PreviewParts parts,
                                  const ZeRect& margins, ZeRect* contentRects, ZeRect* cellRects)
{
    const TreeItem* states[kPreviewStateCount];
    StatesOf(painter, states);
    const bool labels = (static_cast<uint8_t>(parts) & static_cast<uint8_t>(PreviewParts::Labels)) != 0;
    const bool marks = (static_cast<uint8_t>(parts) & static_cast<uint8_t>(PreviewParts::Marks)) != 0 &&
                       StyleEditorWindow::s_showDetails;
    int32_t x = rect.x1;
    for (int32_t i = 0; i < kPreviewStateCount; ++i, x += cellWidth + kPreviewCellGap)
    {
        const ZeRect cell{x, rect.y1, x + cellWidth - 1, rect.y1 + cellHeight - 1};
        if (cellRects)
            cellRects[i] = cell;
        painter.GetStatePainter(StateImageFallback(states, i)).Paint(drawer, cell, 0, painter.GetPaintAlpha(i));
        if (painter.showGeometry)
        {
            const int32_t offsetX = painter.GetGeometry(ControlPainterSection::ContentOffsetX);
            const int32_t offsetY = painter.GetGeometry(ControlPainterSection::ContentOffsetY);
            const int32_t borderX = painter.GetGeometry(ControlPainterSection::BorderX);
            const int32_t borderY = painter.GetGeometry(ControlPainterSection::BorderY);
            const ZeRect content{cell.x1 + margins.x1 + offsetX + borderX, cell.y1 + margins.y1 + offsetY + borderY,
                                 cell.x2 + offsetX - margins.x2 - borderX, cell.y2 + offsetY - borderY - margins.y2};
            if (contentRects)
                contentRects[i] = content;
            if (marks)
                PaintPreviewMark(drawer, content);
        }
        if (labels)
            PaintStateLabel(drawer, page, ZeRect{cell.x1, cell.y2 + 4, cell.x2, rect.y2}, i,
                            ZeDrawer::kAlignCentre | ZeDrawer::kAlignOneLine);
    }
    return x;
}

ZeRect PaintControlPainterPreview(ControlPainterSection& painter, TreeItemEditor& page, ZeDrawer& drawer, ZeRect rect)
{
    int32_t naturalWidth = 0;
    int32_t naturalHeight = 0;
    painter.GetStatePainter(0).GetNaturalSize(naturalWidth, naturalHeight);
    const int32_t cellWidth = PreviewCellWidth(rect, kPreviewStateCount, naturalWidth);
    const int32_t cellHeight = std::max(naturalHeight, std::min(cellWidth, rect.y2 - rect.y1 - 31));
    // The margins reach the marked content one pixel further right and down than the borders say.
    PaintControlPainterStates(painter, page, drawer, rect, cellWidth, cellHeight, PreviewParts::All,
                              ZeRect{0, 0, -1, -1}, nullptr, nullptr);
    rect.y1 += cellHeight + PreviewFontHeight(PreviewLabelFont(drawer)) + 8;
    return rect;
}

ZeRect PaintSelectorPreview(SelectorPainterItem& section, TreeItemEditor& page, ZeDrawer& drawer, ZeRect rect)
{
    ControlPainterSection& image = *section.image;
    ControlPainterSection& selector = *section.selector;
    const TreeItem* imageStates[kPreviewStateCount];
    const TreeItem* selectorStates[kPreviewStateCount];
    StatesOf(image, imageStates);
    StatesOf(selector, selectorStates);
    int32_t naturalWidth = 0;
    int32_t naturalHeight = 0;
    image.GetStatePainter(0).GetNaturalSize(naturalWidth, naturalHeight);
    const int32_t cellWidth = PreviewCellWidth(rect, kPreviewStateCount, naturalWidth);
    const int32_t fontHeight = PreviewFontHeight(PreviewLabelFont(drawer));
    const ZeRect saved = drawer.GetClipRect();
    int32_t lowest = rect.y1 + naturalHeight;
    int32_t x = rect.x1;
    for (int32_t i = 0; i < kPreviewStateCount; ++i, x += cellWidth + kPreviewCellGap)
    {
        const ZeRect cell{x, rect.y1, x + cellWidth - 1, rect.y1 + naturalHeight - 1};
        const int32_t middle = (cell.x1 + cell.x2) / 2;
        // Without the overlay the image takes the right half and the selector the left.
        ZeRect imageArea = cell;
        if (!section.selectorOverlay)
            imageArea.x1 = middle + 1;
        drawer.SetClipRect(Intersection(saved, imageArea));
        image.GetStatePainter(StateImageFallback(imageStates, i)).Paint(drawer, cell, 0, image.GetPaintAlpha(i));
        drawer.SetClipRect(Intersection(saved, ZeRect{cell.x1, cell.y1, middle, cell.y2}));
        selector.GetStatePainter(StateImageFallback(selectorStates, i))
            .Paint(drawer, cell, 0, selector.GetPaintAlpha(i));
        drawer.SetClipRect(saved);
        if (!StyleEditorWindow::s_showDetails)
            continue;
        drawer.SetClipRect(Intersection(saved, rect));
        const int32_t offsetX = image.GetGeometry(ControlPainterSection::ContentOffsetX);
        const int32_t offsetY = image.GetGeometry(ControlPainterSection::ContentOffsetY);
        const int32_t borderX = image.GetGeometry(ControlPainterSection::BorderX);
        const int32_t borderY = image.GetGeometry(ControlPainterSection::BorderY);
        PaintPreviewMark(drawer, ZeRect{cell.x1 + offsetX + borderX, cell.y1 + offsetY + borderY,
                                        cell.x2 + offsetX - borderX, cell.y2 + offsetY - borderY});
        PaintPreviewMark(drawer,
                         ZeRect{cell.x1 + section.borderSize, cell.y1, cell.x2 - section.borderSize, cell.y2});
        const ZeRect label{cell.x1, cell.y2 + 4, cell.x2, cell.y2 + 4 + fontHeight};
        PaintStateLabel(drawer, page, label, i, ZeDrawer::kAlignCentre | ZeDrawer::kAlignMiddle | ZeDrawer::kAlignOneLine);
        lowest = std::max(lowest, label.y2);
        drawer.SetClipRect(saved);
    }
    rect.y1 = lowest + 8;
    return rect;
}

void InstallSectionPreviews() noexcept
{
    ControlPainterSection::SetPreviewPainter(&PaintControlPainterPreview);
    SelectorPainterItem::SetPreviewPainter(&PaintSelectorPreview);
}

// [SECTION] The simulated window

ZeRect PaintPreviewWindow(ControlPainterSection* window, ZeDrawer& drawer, const ZeRect& rect)
{
    if (!window)
        return rect;
    window->GetStatePainter(0).Paint(drawer, rect, static_cast<int32_t>(BlendMode::Copy), 255);
    const int32_t borderX = window->GetGeometry(ControlPainterSection::BorderX);
    const int32_t borderY = window->GetGeometry(ControlPainterSection::BorderY);
    const int32_t offsetX = window->GetGeometry(ControlPainterSection::ContentOffsetX);
    const int32_t offsetY = window->GetGeometry(ControlPainterSection::ContentOffsetY);
    return ZeRect{rect.x1 + borderX + offsetX, rect.y1 + borderY + offsetY, rect.x2 - borderX + offsetX,
                  rect.y2 - borderY + offsetY};
}
