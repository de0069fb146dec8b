// ZeNeedle: the meter needle of the custom GUIs, a line from a centre turned with a value.
#pragma once

#include "core/ZeColor.h"
#include "core/ZeRect.h"
#include "gui/ZeControl.h"

#include <cstdint>

class ZeValueBinding;

/// A straight line from "center" towards a direction that moves with the bound value from the
/// direction of "min" to that of "max" (the vectors are interpolated, not the angle); the line
/// keeps the length of the centre-to-min vector. No images, no input.
///
/// The run-time creates it with the item's binding (not owned, may be null), sets its position,
/// calls LoadProperties and writes the scale factors. GUI thread. LoadProperties throws the
/// required-attribute error; painting never throws.
class ZeNeedle : public ZeControl
{
public:
    ZeNeedle(ZeControl* parent, const ZeString& id, ZeValueBinding* binding);

    /// Reads "size", "center", "min", "max" (each required; the points in the custom GUI's
    /// coordinates, made the control's own), "color" (default opaque black), "linewidth" (default
    /// 4) and the disabled alpha.
    virtual void LoadProperties(ZeXMLElement& element);
    bool PaintStandardLook(ZeDrawer& drawer) override;

    /// Draws the needle for the value (0..1) from centre towards the interpolated direction of min
    /// and max, in lines of max(1, width), alpha blended.
    static void PaintNeedle(ZeDrawer& drawer, double value, ZePointD center, ZePointD min, ZePointD max, ZeColor color,
                            int32_t width);

    ZeValueBinding* valueBinding = nullptr;
    ZePoint center;
    ZePoint minimum;
    ZePoint maximum;
    ZeColor color = ZeColor::FromRGBA(0, 0, 0, 255);
    int32_t lineWidth = 1;
    double scaleX = 1.0;
    double scaleY = 1.0;
    uint8_t disabledAlpha = 30;
};
