// ZeImageHistogramView and ZeHistogramPanel: a picture with the histograms of its value and colour
// channels.
#pragma once

#include "graphics/ZeHistogram.h"
#include "gui/ZeControl.h"

#include <cstdint>

class ZeBitmap;

/// One histogram drawn in the style colour of its index; shows nothing without a histogram. The
/// histogram belongs to the view that points the panel at it. GUI thread.
class ZeHistogramPanel : public ZeControl
{
public:
    ZeHistogramPanel(ZeControl* parent, const ZeString& id, const ZeString& captionText, int32_t colorIndex);
    ~ZeHistogramPanel() override;

    /// 64 by 64 pixels.
    ZeSize GetContentMinimalSize(ZeSize size) override;
    void PaintContents(ZeDrawer& drawer) override;

    int32_t colorIndex = 1;
    const ZeHistogramChannel* histogram = nullptr;
};

/// Shows a bitmap fitted into the control (copied 1:1 and centred when it fits, else scaled down
/// keeping its aspect) or stretched over it, and optionally, in a row below, the histograms of its
/// value (the largest of red, green and blue), red, green and blue bytes. The bitmap is borrowed
/// and must outlive its use. GUI thread.
class ZeImageHistogramView : public ZeControl
{
public:
    ZeImageHistogramView(ZeControl* parent, const ZeString& id, bool withHistograms);
    ~ZeImageHistogramView() override;

    /// A new picture (null for none); the histograms follow when their panels are shown.
    void SetImage(ZeBitmap* bitmap);
    /// Shows or hides the four panels (only a view made with histograms has them).
    void SetShowHistograms(bool show);
    /// Where the picture is drawn inside r (control coordinates).
    ZeRect GetImageRect(ZeRect r) const noexcept;

    /// The image size with the size-to-image flag, else 300 by 300 pixels.
    ZeSize GetContentMinimalSize(ZeSize size) override;
    uint8_t GetResizeFlags() override { return 3; }
    void PaintContents(ZeDrawer& drawer) override;

    ZeBitmap* image = nullptr;
    ZeHistogram histograms{};
    ZeHistogramPanel* valuePanel = nullptr;
    ZeHistogramPanel* redPanel = nullptr;
    ZeHistogramPanel* greenPanel = nullptr;
    ZeHistogramPanel* bluePanel = nullptr;
    bool showHistograms = false;
    bool stretch = false;
    bool sizeToImage = false;

private:
    void PointPanels(bool compute);
};
