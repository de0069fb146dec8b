// ZeTextTemplate: how a template control shows a text (font, colour, layout, shift, disabled alpha)
// and the transformations applied to the text first.
#pragma once

#include "core/ZeColor.h"
#include "core/ZeRect.h"
#include "core/text/ZeString.h"
#include "graphics/fonts/ZeFont.h"
#include "templates/ZeTextTransform.h"

#include <cstdint>

class ZeXMLElement;

/// The text settings of a template control, read from the control's element or from a shared
/// "font" element named by "fonttemplate" (the control element's own keys win). Sizes, spacing and
/// shifts are unscaled; PrepareFont applies the control's scale and recreates the font only when
/// the scale changed. A value member of its control; GUI thread. Load throws only what the variant
/// conversions throw; PrepareFont throws when neither the named font nor "Roboto" can be created.
class ZeTextTemplate : public ZeTextTransform
{
public:
    /// Alignment codes of "fontlayout": "Left" 8, "Center" 9, "Right" 10 (vertically centred).
    static constexpr uint8_t kLayoutLeft = 8;
    static constexpr uint8_t kLayoutCenter = 9;
    static constexpr uint8_t kLayoutRight = 10;

    ZeTextTemplate();
    ~ZeTextTemplate() = default;
    ZeTextTemplate(const ZeTextTemplate&) = delete;
    ZeTextTemplate& operator=(const ZeTextTemplate&) = delete;

    /// Reads every key from the element, else from its font template, else the default. Sizes,
    /// spacing and vertical shift and space are read within ZeFont::kMaxSize pixels (a NaN size
    /// gives the default).
    void Load(ZeXMLElement& element);
    /// Makes the font match the scale (recreated only when the scale changed, with "Roboto" as the
    /// fallback face); spacing and shifts are applied every time.
    void PrepareFont(double scaleX, double scaleY);
    /// The shift scaled and rounded (halves to even).
    ZePoint GetScaledShift(double scaleX, double scaleY) const noexcept;

    ZeString fontName;
    double fontHeight = 20.0;
    double fontWidth = 0.0;
    bool bold = false;
    bool italic = false;
    double spaceBetweenChars = 0.0;
    int32_t verticalShift = 0;
    int32_t verticalSpace = 0;
    ZeColor color = ZeColor::FromRGBA(0, 0, 0, 255);
    uint8_t layout = kLayoutCenter;
    ZePoint shift;
    uint8_t disabledAlpha = 30;
    double lastScaleX = 0.0;
    double lastScaleY = 0.0;
    ZeFont font;

private:
    bool m_fontCreated = false;
};
