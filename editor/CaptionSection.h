// CaptionSection: a window-type element's caption bar ("Small caption", "Normal caption", "Large
// caption"): a control painter with the caption's metrics and switches, and its preview.
#pragma once

#include "editor/ControlPainterSection.h"

#include <cstdint>
#include <memory>

class ZeValueBinding_Bool;
class ZeValueBinding_StdFont;
class ZeValueBindingInt;

/// A caption page: the control painter page without geometry, extended by "Text color black or
/// white", the caption font, eight size knobs, the four resize switches and three drawing switches.
/// Its values are bound values of the control painter, so they are written with it, each only when
/// it differs from its default. Its preview shows the window's "Image" states with the caption bar
/// and "Caption..." on top.
///
/// The window's image control painter belongs to the window-type section and must outlive this
/// one. GUI thread; Save passes the image export's ZeExceptions on.
class CaptionSection : public ControlPainterSection
{
public:
    struct IntRow
    {
        const char* key;
        const char* label;
        int32_t minimum;
        int32_t maximum;
        int32_t defaultValue;
    };
    /// The size values in the order they are written.
    enum Size : int32_t
    {
        CaptionHeight,
        TopBorder,
        CaptionImageHeight,
        ContentTopBorder,
        ContentBottomBorder,
        ContentLeftBorder,
        ContentRightBorder,
        CaptionTextOffset,
        SizeCount
    };
    static const IntRow kSizes[SizeCount];
    /// The resize switches: "resizetopborder", "resizebottomborder", "resizeleftborder", "resizerightborder".
    static constexpr int32_t kResizeCount = 4;

    CaptionSection(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow,
                   ControlPainterSection* windowImage);
    ~CaptionSection() override;
    /// The builder the window-type sections call for their three captions.
    static TreeItem* Build(const ZeString& entryKey, const ZeContentPtr& label, ZeControl* editorWindow,
                           ControlPainterSection& windowImage);

    ZeRect PaintPreview(TreeItemEditor& page, ZeDrawer& drawer, ZeRect rect) override;

    int32_t GetSize(Size which) const noexcept { return sizes[which]; }

    uint8_t textColorBlackOrWhite = 1;
    int32_t captionFont = 0;
    int32_t sizes[SizeCount] = {18, 0, 16, 0, 0, 0, 0, 0};
    /// Top, bottom, left, right.
    uint8_t resizeBorders[kResizeCount] = {0, 0, 1, 1};
    uint8_t backgroundUnderCaption = 0;
    uint8_t paintHighCaption = 1;
    uint8_t centerText = 1;
    /// The window's "Image" control painter, painted below the caption in the preview.
    ControlPainterSection* windowImage;

protected:
    /// The control painter's page with the caption's rows below it.
    void BuildPage(ZeControl* editorWindow) override;

private:
    std::unique_ptr<ZeValueBinding_Bool> m_textColorBinding;
    std::unique_ptr<ZeValueBinding_StdFont> m_fontBinding;
    std::unique_ptr<ZeValueBindingInt> m_sizeBindings[SizeCount];
    std::unique_ptr<ZeValueBinding_Bool> m_resizeBindings[kResizeCount];
    std::unique_ptr<ZeValueBinding_Bool> m_backgroundUnderCaptionBinding;
    std::unique_ptr<ZeValueBinding_Bool> m_paintHighCaptionBinding;
    std::unique_ptr<ZeValueBinding_Bool> m_centerTextBinding;
};
