// ZeTemplateXYPad: the XY pad of the custom GUIs, drawn from a background and a handle image.
#pragma once

#include "controls/values/ZeXYPad.h"
#include "graphics/ZeDeferredImage.h"

#include <cstdint>

/// An XY pad whose look comes from images: a background (a colour, an image with corners, or a
/// display template's image), a handle image and, on circular pads, optional lines. Images and
/// geometry come from the item's element or from an XY pad template ("XYPADS.xml") and a display
/// template ("DISPLAYS.xml") for the background. The handle centre moves in the pad inset by half
/// the handle and the border, as measured at the last paint.
///
/// The run-time creates it with the X and Y bindings (not owned), calls LoadTemplate, may call
/// SetPointCount, and writes the scale factors. GUI thread. LoadTemplate throws ZeException;
/// painting never throws.
class ZeTemplateXYPad : public ZeXYPad
{
public:
    ZeTemplateXYPad(ZeControl* parent, const ZeString& id, ZeValueBinding* xBinding, ZeValueBinding* yBinding);

    /// Loads from the item element and the custom GUI's image map (null: "template" and
    /// "templatebg" are ignored). Throws "XYPad template ({0}) is not available. Please install the
    /// newest version of the software.", "XYPad background template ({0}) is not available. Please
    /// install the newest version of the software.", "Requested template does not exist.", "No
    /// images are available for an XY pad.", the required-attribute error for "size" and the image
    /// errors.
    virtual void LoadTemplate(ZeXMLElement& element, ZeDeferredImageMap* imageMap);
    /// 4 points change nothing; any other count makes a circular morph pad of n points.
    void SetPointCount(int32_t n);
    /// The area the handle centre moves in: the standard pad inset by the handle inset of the last
    /// paint.
    ZeRect GetMoveArea();
    /// The move area (mouse input and painting place the handle in it).
    ZeRect GetPadRect() override { return GetMoveArea(); }
    bool PaintStandardLook(ZeDrawer& drawer) override;
    void PaintContents(ZeDrawer& drawer) override;
    /// A length of the template in pixels: rounded value x the template scale (the horizontal
    /// scale factor).
    int32_t ScaleLength(int32_t value) const noexcept;
    /// The pad's own sizes follow the template scale, not the style's.
    int32_t ScaleSize(int32_t size) override { return ScaleLength(size); }

    ZeImageVariants handleImages;
    ZeImageVariants disabledHandleImages;
    ZeImageVariants backgroundImages;
    ZeImageVariants disabledBackgroundImages;
    uint8_t disabledAlpha = 30;
    double scaleX = 1.0;
    double scaleY = 1.0;
    ZeColor backgroundColor = ZeColor::FromRGBA(0, 0, 0, 0);
    ZeColor lineColor = ZeColor::FromRGBA(0, 0, 0, 255);
    ZePoint corner;
    ZePoint border;
    int32_t handleWidth = 1;
    int32_t handleHeight = 1;
    double resize = 1.0;
    double resizeBackground = 1.0;
    bool coloredLines = true;
    bool paintLines = false;
    uint8_t bitmapAlpha = 255;
    uint8_t backgroundBitmapAlpha = 255;
    ZePoint handleInset;
};
