// ZeTemplateImage: the passive image control of the custom GUIs.
#pragma once

#include "graphics/ZeDeferredImage.h"
#include "gui/ZeControl.h"

#include <cstdint>

/// Shows one image of the custom GUI, stretched over the control, with an overall alpha and an
/// optional disabled image; no value, no input. The run-time creates it per image item and calls
/// LoadTemplate right after construction. GUI thread; LoadTemplate throws the image errors
/// (ZeException), Paint never throws.
class ZeTemplateImage : public ZeControl
{
public:
    ZeTemplateImage(ZeControl* parent, const ZeString& id);

    /// Reads "image", "imagedisabled", "alpha" and the disabled alpha; the control takes the image's
    /// nominal size. imageMap (may be null) is the custom GUI's image map.
    virtual void LoadTemplate(ZeXMLElement& element, ZeDeferredImageMap* imageMap);
    bool PaintStandardLook(ZeDrawer& drawer) override;

    ZeImageVariants images;
    ZeImageVariants disabledImages;
    uint8_t alpha = 255;
    uint8_t disabledAlpha = 30;
};
