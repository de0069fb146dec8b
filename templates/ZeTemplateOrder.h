// ZeTemplateOrder: the order control of the custom GUIs, its items painted as coloured boxes with
// text or as frames of an image strip.
#pragma once

#include "controls/values/ZeOrderControl.h"
#include "graphics/ZeDeferredImage.h"
#include "templates/ZeTextTemplate.h"

#include <cstdint>

/// An order control bound to a value (the permutation's rank over 12! - 1) whose 2 to 12 items are
/// rounded boxes in their colours with a text template's text, or the frames of one vertical image
/// strip (frame i for item i). An item that is off paints at about 31 % of its alpha (text mode) or
/// like a disabled control (image mode).
///
/// The run-time creates it with the item's binding (not owned), calls LoadItems and writes the
/// scale factors. GUI thread. LoadItems throws ZeException; painting never throws.
class ZeTemplateOrder : public ZeOrderControl
{
public:
    ZeTemplateOrder(ZeControl* parent, const ZeString& id, ZeValueBinding* orderBinding);

    /// Reads the keys and creates the items (only when there are none yet). Throws "Unusable
    /// number of items for order control." (fewer than 2 or more than 12 items, also for an image
    /// strip's "count"), "Incorrect number of item colors for order control.", the required-
    /// attribute error for "size" (and "count" with images) and the image errors.
    virtual void LoadItems(ZeXMLElement& element, ZeDeferredImageMap* imageMap);
    bool PaintStandardLook(ZeDrawer& drawer) override;
    void PaintItem(ZeDrawer& drawer, int32_t position, int32_t element, ZeRect rect, bool selected) override;

    ZeTextTemplate textTemplate;
    ZeImageVariants images;
    ZeImageVariants disabledImages;
    double scaleX = 1.0;
    double scaleY = 1.0;
    uint8_t disabledAlpha = 30;
    int32_t round = 0;
};
