// ZeImageHistogramView and ZeHistogramPanel: histograms, fitting and painting.
#include "graphs/special/ZeImageHistogramView.h"

#include "drawing/ZeDrawer.h"
#include "graphics/ZeBitmap.h"
#include "gui/layouts/ZeLayout.h"

#include <algorithm>

// [Panel]

ZeHistogramPanel::ZeHistogramPanel(ZeControl* parent, const ZeString& id, const ZeString& captionText, int32_t index)
    : ZeControl(parent, id)
    , colorIndex(index)
{
    SetCaption(captionText, 1);
}

ZeHistogramPanel::~ZeHistogramPanel() = default;

ZeSize ZeHistogramPanel::GetContentMinimalSize(ZeSize size)
{
    (void)size;
    return ZeSize{64, 64};
}

// Draws into a temporary bitmap the size of the client area and blends it onto the drawer. The
// channel is only read here, so its owner must have filled it before the repaint.
void ZeHistogramPanel::PaintContents(ZeDrawer& drawer)
{
    if (!histogram)
        return;
    // The histogram fills the client area, below the caption strip.
    const ZeRect area = clientRect;
    const int32_t width = area.GetWidth();
    const int32_t height = area.GetHeight();
    if (width <= 0 || height <= 0)
        return;
    ZeBitmap picture(width, height);
    // Starting fully transparent lets the blend below keep what is already drawn wherever the
    // histogram sets no pixel.
    picture.Fill(ZeColor::FromRGBA(0, 0, 0, 0));
    ZeBitmap::PaintHistogram(*histogram, picture, ZeRect::FromSize(width, height), drawer.GetStyleColor(colorIndex));
    drawer.BitBlt(area, picture, ZePoint{0, 0}, 255, BlendMode::AlphaBlend);
}

// [View]

ZeImageHistogramView::ZeImageHistogramView(ZeControl* parent, const ZeString& id, bool withHistograms)
    : ZeControl(parent, id)
    , showHistograms(withHistograms)
{
    // Without histograms the four panel pointers stay null. The other methods test valuePanel
    // alone on behalf of all four, which works because they are created together here.
    if (!withHistograms)
        return;
    auto* row = new ZeSideLayout(this, 3);
    valuePanel = new ZeHistogramPanel(this, ZeString("v"), ZeString("Value"), 1);
    redPanel = new ZeHistogramPanel(this, ZeString("r"), ZeString("Red"), 2);
    greenPanel = new ZeHistogramPanel(this, ZeString("g"), ZeString("Green"), 3);
    bluePanel = new ZeHistogramPanel(this, ZeString("b"), ZeString("Blue"), 4);
    for (ZeControl* panel : {valuePanel, redPanel, greenPanel, bluePanel})
        row->AddControl(panel);
}

ZeImageHistogramView::~ZeImageHistogramView() = default;

// Recomputes the histograms and points the panels at them, or sets all four pointers to null so
// that the panels paint nothing. The pointers lead into this view's own histograms member, so they
// stay valid while the view lives.
void ZeImageHistogramView::PointPanels(bool compute)
{
    if (!valuePanel)
        return;
    if (compute && image)
    {
        image->ComputeHistogram(histograms);
        valuePanel->histogram = &histograms.value;
        redPanel->histogram = &histograms.red;
        greenPanel->histogram = &histograms.green;
        bluePanel->histogram = &histograms.blue;
    }
    else
        for (ZeHistogramPanel* p : {valuePanel, redPanel, greenPanel, bluePanel})
            p->histogram = nullptr;
    for (ZeHistogramPanel* p : {valuePanel, redPanel, greenPanel, bluePanel})
        p->Invalidate();
}

void ZeImageHistogramView::SetImage(ZeBitmap* bitmap)
{
    image = bitmap;
    if (showHistograms && valuePanel)
    {
        // The computation is skipped when the value panel has no area or is not visible with its
        // parents. The pointers are then cleared, so no panel goes on showing the previous
        // picture's data.
        const ZeSize s = valuePanel->GetShownSize();
        PointPanels(image && s.width > 0 && s.height > 0 && valuePanel->IsVisibleWithParents(true));
    }
    Invalidate();
}

void ZeImageHistogramView::SetShowHistograms(bool show)
{
    if (!valuePanel)
        return;
    showHistograms = show;
    for (ZeHistogramPanel* p : {valuePanel, redPanel, greenPanel, bluePanel})
        p->SetVisible(show);
    PointPanels(image != nullptr);
    if (window)
        window->RequestLayout();
    RequestRepaint();
}

ZeSize ZeImageHistogramView::GetContentMinimalSize(ZeSize size)
{
    if (!sizeToImage)
        return ZeSize{300, 300};
    if (!image)
        return size;
    return ZeSize{image->GetWidth(), image->GetHeight()};
}

// Limits the width first, then the height on the already reduced values, so the aspect is kept up
// to integer truncation. Rectangles include their last pixel, hence the -1 terms. Example: a 400 x
// 200 image in {0, 0, 199, 199} becomes 200 x 100 and lands at {0, 50, 199, 149}.
ZeRect ZeImageHistogramView::GetImageRect(ZeRect r) const noexcept
{
    if (!image)
        return ZeRect{};
    if (stretch)
        return r;
    int32_t w = image->GetWidth();
    int32_t h = image->GetHeight();
    const int32_t rw = r.GetWidth();
    const int32_t rh = r.GetHeight();
    if (w > rw && w > 0)
    {
        // The product is formed in 64 bits, since height times width of a large picture can exceed
        // int32_t.
        h = static_cast<int32_t>(static_cast<int64_t>(h) * rw / w);
        w = rw;
    }
    if (h > rh && h > 0)
    {
        w = static_cast<int32_t>(static_cast<int64_t>(w) * rh / h);
        h = rh;
    }
    const int32_t left = (r.x1 + r.x2 - w + 1) / 2;
    const int32_t top = (r.y1 + r.y2 + 1 - h) / 2;
    return ZeRect{left, top, left + w - 1, top + h - 1};
}

void ZeImageHistogramView::PaintContents(ZeDrawer& drawer)
{
    if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0)
        return;
    // The picture takes what the row of histograms leaves.
    const ZeSize s = GetShownSize();
    ZeRect r = ZeRect::FromSize(s.width, s.height);
    if (valuePanel && valuePanel->flags.visible && valuePanel->size.height > 0)
        r.y2 = std::min(r.y2, valuePanel->GetPositionInParent().y - 1);
    const ZeRect at = GetImageRect(r);
    const ZeRect whole = ZeRect::FromSize(image->GetWidth(), image->GetHeight());
    // At equal size the pixels are copied unscaled; a rectangle from the stretch flag or from
    // downscaling takes the other branch.
    if (at.GetWidth() == image->GetWidth() && at.GetHeight() == image->GetHeight())
        drawer.BitBlt(at, *image, ZePoint{0, 0}, 255, BlendMode::AlphaBlend);
    else
        drawer.StretchBlt(at, *image, whole, 255, BlendMode::AlphaBlend);
}
