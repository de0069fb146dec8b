// ZeUnitsDisplay: the value readout of the custom GUIs, its text over a display template's image
// with a bar from the default to the value.
#pragma once

#include "controls/values/ZeValueControl.h"
#include "graphics/ZeDeferredImage.h"
#include "templates/ZeTemplateRuntime.h"
#include "templates/ZeTextTemplate.h"

#include <cstdint>

/// A drag value control that shows the text of its value (with units) in a text template, over an
/// optional background image (the item's or a display template's from "DISPLAYS.xml"), with an
/// optional highlight bar spanning from the default position to the value.
///
/// The run-time creates it with the item's binding, sets the text provider (not owned; without one
/// the binding's text shows), calls LoadTemplate and writes the scale factors. GUI thread.
/// LoadTemplate throws ZeException; painting never throws.
class ZeUnitsDisplay : public ZeDragValueControl
{
public:
    ZeUnitsDisplay(ZeControl* parent, ZeValueBinding* binding, const ZeString& id, bool ownsBinding = false);

    /// Loads from the item element and the custom GUI's image map (null: "template" is ignored).
    /// Throws "Display template ({0}) is not available. Please install the newest version of the
    /// software.", "Requested template does not exist." and the image errors.
    virtual void LoadTemplate(ZeXMLElement& element, ZeDeferredImageMap* imageMap);
    bool PaintStandardLook(ZeDrawer& drawer) override;
    /// The text shown: the provider's, else the binding's, else empty.
    ZeString GetDisplayText();

    ZeTextTemplate textTemplate;
    ZeTemplateTextProvider* textProvider = nullptr;
    double scaleX = 1.0;
    double scaleY = 1.0;
    ZeImageVariants images;
    ZeImageVariants disabledImages;
    ZePoint corner;
    ZePoint highlightCorner;
    ZePoint highlightBorder;
    ZePoint highlightOffset;
    double resize = 1.0;
    uint8_t bitmapAlpha = 255;
    ZeColor highlightColor = ZeColor::FromRGBA(0, 0, 0, 0);
    int32_t highlightRound = 0;
};
