// ZeTemplateSlider: the slider of the custom GUIs: data, loading and the thumb's geometry.
#pragma once

#include "controls/values/ZeValueControl.h"
#include "graphics/ZeDeferredImage.h"

#include <cstdint>

/// A drag value control drawn from a background image, a highlight revealed over the value range, a
/// thumb with its shadow and two fill colours. Its images and geometry come from the item's element
/// or from a slider template ("SLIDERS.xml") merged with a slider background template
/// ("SlidersBg.xml"), each split into a vertical "V" and a horizontal "H" part. The thumb moves along
/// a straight track or, with "pos0", along a path through three points.
///
/// Created by the custom GUI run-time with its parent, the item's binding and id; the run-time sets
/// the scale. GUI thread. LoadTemplate throws ZeException (its comment lists the messages).
class ZeTemplateSlider : public ZeDragValueControl
{
public:
    ZeTemplateSlider(ZeControl* parent, ZeValueBinding* binding, const ZeString& id, bool ownsBinding = false);

    /// Loads the slider from the item element and the custom GUI's image map (may be null: then no
    /// template is looked up). Throws "Slider template ({0}) is not available. Please install the
    /// newest version of the software.", "Slider background template ({0}) is not available. Please
    /// install the newest version of the software.", "Slider requires size if there are no
    /// images.", "Could not find required attribute ({0})." and the image errors.
    virtual void LoadTemplate(ZeXMLElement& element, ZeDeferredImageMap* imageMap);
    /// The thumb rectangle (x1, y1, x2, y2) for the current value; meaningful when the thumb set is
    /// not empty. A thumb image without pixels gives an empty rectangle at the value's place.
    ZeRectD GetThumbRect();
    /// Paints the whole slider: background colour and image, the value range's fill and highlight,
    /// the thumb's shadow and the thumb; answers false (no contents follow). Never throws.
    bool PaintStandardLook(ZeDrawer& drawer) override;
    /// Repaints the slider and the knob that follows it.
    void Invalidate() override;

    ZeImageVariants thumbImages;
    ZeImageVariants disabledThumbImages;
    ZeImageVariants shadowImages;
    ZeImageVariants disabledShadowImages;
    ZeImageVariants backgroundImages;
    ZeImageVariants disabledBackgroundImages;
    ZeImageVariants highlightImages;
    ZeImageVariants disabledHighlightImages;
    uint8_t disabledAlpha = 30;
    bool pathMode = false;
    bool vertical = true;
    bool subpixel = true;
    ZePointD pos0;
    ZePointD pos1;
    ZePointD pos2;
    ZePointD thumbHalfSize;
    ZeColor color;
    ZeColor backgroundColor;
    ZePoint bgSmaller;
    ZePoint bgShift;
    int32_t border = 0;
    ZePoint bgCorner;
    int32_t start = 0;
    uint8_t shadowAlpha = 128;
    uint8_t highlightAlpha = 255;
    uint8_t bitmapAlpha = 255;
    uint8_t backgroundBitmapAlpha = 255;
    double scaleX = 1.0;
    double scaleY = 1.0;
    /// The knob that follows this slider (ZeTemplateKnob::Follow), or null; not owned.
    ZeControl* follower = nullptr;
};
