// ZeTemplateMenu: the choice selector of the custom GUIs, the current choice's text over a display
// template's image with optional arrows.
#pragma once

#include "controls/values/ZeValueControl.h"
#include "graphics/ZeDeferredImage.h"
#include "templates/ZeTextTemplate.h"

#include <cstdint>

/// Shows the text of the current choice of its binding over a background (colour, the item's image
/// or a display template's), optionally with a left and a right arrow. A click between the arrow
/// zones opens the binding's menu of choices (ZeValueControl::ShowMenu); a click in a zone steps
/// by one. With "clickswitch" a left click selects the next choice and a right click the previous,
/// wrapping around. The wheel and Up/Down step; Enter opens the menu.
///
/// The run-time creates it with the item's binding, calls LoadTemplate and writes the scale
/// factors. GUI thread. LoadTemplate throws ZeException; painting never throws.
class ZeTemplateMenu : public ZeValueControl
{
public:
    ZeTemplateMenu(ZeControl* parent, ZeValueBinding* binding, const ZeString& id, bool ownsBinding = false);

    /// Loads from the item element and the custom GUI's image map (null: "template" is ignored).
    /// Throws "Display template ({0}) is not available. Please install the newest version of the
    /// software.", "Requested template does not exist.", the required-attribute error for a
    /// missing "size" without images, and the image errors.
    virtual void LoadTemplate(ZeXMLElement& element, ZeDeferredImageMap* imageMap);
    bool PaintStandardLook(ZeDrawer& drawer) override;
    int32_t OnMessage(ZeControlMessage& message) override;
    /// 4 inside an arrow zone, 0 elsewhere and without zones.
    int32_t GetHitTestCode(ZePoint point, ZeObject** cursor) override;
    /// Selects the choice steps away, wrapping around; fires the change event.
    void StepChoiceWrapped(int32_t steps);

    ZeTextTemplate textTemplate;
    int32_t arrowZoneWidth = 0;
    int32_t arrowZoneHeight = 0;
    ZeImageVariants images;
    ZeImageVariants disabledImages;
    double scaleX = 1.0;
    double scaleY = 1.0;
    ZeColor backgroundColor = ZeColor::FromRGBA(0, 0, 0, 0);
    ZePoint corner;
    ZePoint contentCorner;
    double resize = 1.0;
    uint8_t disabledAlpha = 30;
    uint8_t bitmapAlpha = 255;
    bool showArrows = false;
    bool clickSwitch = false;
    bool hideCategory = false;
    ZeColor arrowColor = ZeColor::FromRGBA(0, 0, 0, 0);
    ZeColor arrowFillColor = ZeColor::FromRGBA(0, 0, 0, 0);
    int32_t arrowX = 0;
    int32_t arrowWidth = 0;
    int32_t arrowHalfHeight = 0;

private:
    /// -1 in the left (or bottom) zone, +1 in the right (or top) zone, 0 elsewhere.
    int32_t ZoneAt(ZePoint point);
    void StepBinding(int32_t steps);
};
