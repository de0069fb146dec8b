// ZeTemplateFrames: the choices every template painter makes the same way (which image set a
// layer paints from, which variant a nine-part frame uses) and the small item readers of the
// controls that came after the knobs.
#pragma once

#include "core/ZeColor.h"
#include "core/ZeRect.h"
#include "graphics/ZeDeferredImage.h"

#include <cstdint>

class ZeControl;
class ZeDrawer;
class ZeValueBinding;
class ZeXMLElement;

/// The set a layer paints from and its state alpha: the normal set at 255 when enabled, the
/// disabled set at 255 when disabled and it has images, else the normal set at the disabled alpha.
ZeImageVariants& ChooseTemplateSet(ZeImageVariants& normal, ZeImageVariants& disabled, bool enabled,
                                   uint8_t disabledAlpha, uint8_t& stateAlpha) noexcept;

/// The variant of a nine-part frame: for the nominal width times the scale (rounded) without
/// half-size copies when the frame has a horizontal corner, else for the width with them.
const ZeBitmap& ChooseFrameVariant(ZeImageVariants& set, int32_t cornerX, double scale, int32_t width);

/// Paints the frame of an image set pair into the target (the variant chosen as above, the alpha
/// the product of the bitmap alpha and the state alpha) and answers the corner scale, 0 when
/// nothing was painted. Images that cannot be read paint nothing. Never throws. The variant is
/// chosen for variantWidth, or for the target's width when it is negative: a frame drawn into a
/// part of its control (a slider's shrunk background) still takes the variant of the control's
/// width, the one its highlight takes.
double PaintTemplateFrame(ZeDrawer& drawer, ZeRect target, ZeImageVariants& normal, ZeImageVariants& disabled,
                          bool enabled, uint8_t disabledAlpha, ZePoint corner, uint8_t bitmapAlpha, double scale,
                          int32_t variantWidth = -1) noexcept;

/// The element a display's images and keys come from: with an image map and "template", the
/// display template of that name ("DISPLAYS.xml", its folder written to folder), else the item
/// element. Throws "Display template ({0}) is not available. Please install the newest version of
/// the software." and "Requested template does not exist.".
ZeXMLElement& ChooseDisplaySource(ZeXMLElement& element, ZeDeferredImageMap* imageMap, ZeString& folder);

/// The colour adjustment stored in the element's keys.
ZeColorAdjustment ReadTemplateColorAdjustment(ZeXMLElement& element);

/// The binding's default value as a position in 0..1 (0 without a binding or without a numeric
/// default).
double GetTemplateDefaultPosition(ZeValueBinding* binding);

/// The required "size" attribute as width and height ("x,y", else "x;y"); throws "Could not find
/// required attribute (size)." when missing.
void ReadTemplateSize(ZeXMLElement& element, ZeControl& control);
/// A point attribute ("x,y", else "x;y"), the default when missing.
ZePoint ReadTemplatePoint(ZeXMLElement& element, const char* key, ZePoint defaultPoint);
/// A colour attribute of six or eight hex digits, the default when missing.
ZeColor ReadTemplateColor(ZeXMLElement& element, const char* key, ZeColor defaultColor);
