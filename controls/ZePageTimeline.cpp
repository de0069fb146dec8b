// ZePageTimeline: the captions' size and the line, dots and captions of the pages.
#include "controls/ZePageTimeline.h"

#include "drawing/ZeContent.h"
#include "drawing/ZeDrawer.h"
#include "gui/ZePaintDispatch.h"

#include <algorithm>

// Keeps a bare pointer to the wizard's caption array; measuring and painting read it anew at each
// call, so a null or empty array leaves the proposed size as it is and paints nothing. With type 1
// the style services draw no standard look and add no frame, which leaves the strip to
// PaintContents.
ZePageTimeline::ZePageTimeline(ZeControl* parent, const ZeString& id, std::vector<ZeContentPtr>* pageCaptions)
    : ZeControl(parent, id)
    , pages(pageCaptions)
{
    flags.tabStop = false;
    controlType = 1;
    layoutRatio.y = 0;
    layoutBorder.y = 10;
}

ZeSize ZePageTimeline::GetContentMinimalSize(ZeSize size)
{
    if (!pages || pages->empty())
        return size;
    ZeScopedControlDrawer measuring(this);
    const int32_t ownFont = fontIndex;
    int32_t widest = 0;
    int32_t highest = 0;
    for (size_t i = 0; i < pages->size(); ++i)
    {
        // The control's own fontIndex is swapped while the current page's caption is measured, so
        // that a larger font counts in the size; it is put back before the next page.
        if (static_cast<int32_t>(i) == currentPage && currentPageFont != -1)
            fontIndex = currentPageFont;
        ZeContentPtr& caption = (*pages)[i];
        int32_t w = 0;
        int32_t h = 0;
        if (caption.Get())
            caption.Edit().ComputeSize(caption, measuring.Get(), w, h);
        fontIndex = ownFont;
        widest = std::max(widest, w);
        highest = std::max(highest, h);
    }
    const int32_t n = static_cast<int32_t>(pages->size());
    // Pages share the width equally, so the widest caption sets every column: 3 pages, widest 80
    // and highest 14, ask for at least 240 by 30. The 16 pixels under the captions hold the line
    // and the dots.
    return ZeSize{std::max(size.width, n * widest), std::max(size.height, highest + 16)};
}

ZePoint ZePageTimeline::GetDotCentre(ZeRect r, int32_t page) const noexcept
{
    const int32_t n = pages ? std::max(static_cast<int32_t>(pages->size()), 1) : 1;
    const int32_t w = r.x2 - r.x1;
    const int32_t half = (w + 1) / n / 2;
    return ZePoint{r.x1 + page * w / n + half, r.y2 - 8};
}

void ZePageTimeline::PaintContents(ZeDrawer& drawer)
{
    if (!pages || pages->empty())
        return;
    const ZeRect r = clientRect;
    const int32_t n = static_cast<int32_t>(pages->size());
    const int32_t w = r.x2 - r.x1;
    const int32_t part = (w + 1) / n;
    const int32_t half = part / 2;
    const ZeColor c = drawer.GetStyleColor(1);
    // Joins the last dot to the first. For x from 0 to 299 and 3 pages, part is 100 and half 50:
    // the line runs from 249 to 50, the dots sit at 50, 149 and 249.
    drawer.Line(ZePoint{r.x2 - half, r.y2 - 8}, ZePoint{r.x1 + half, r.y2 - 8}, ZePen{c, 1, BlendMode::AlphaBlend});
    const int32_t ownFont = fontIndex;
    for (int32_t i = 0; i < n; ++i)
    {
        const bool current = i == currentPage;
        const int32_t left = r.x1 + i * w / n;
        drawer.FillCircle(ZePoint{left + half, r.y2 - 8}, current ? 4 : 2, c, BlendMode::AlphaBlend);
        ZeContentPtr& caption = (*pages)[static_cast<size_t>(i)];
        if (!caption.Get())
            continue;
        ZeContent& content = caption.Edit();
        // Set again at each paint, so after a change of currentPage a repaint is enough to swap
        // strong and faded captions.
        content.textAlpha = current ? 255 : 150;
        content.pictureAlpha = current ? 255 : 150;
        if (current && currentPageFont != -1)
            fontIndex = currentPageFont;
        content.Paint(caption, drawer, ZeRect{left, r.y1, left + part, r.y2 - 16}, -1, 255);
        fontIndex = ownFont;
    }
}
