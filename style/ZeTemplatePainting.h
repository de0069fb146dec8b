// ZeTemplatePainting: small helpers shared by the template painters (disabled alpha, scaled nine-part
// images, triangle outlines).
#pragma once

#include "core/ZeRect.h"
#include "drawing/kernels/ZeBlendModes.h"

#include <cstdint>

class ZeBitmap;
class ZeDrawer;
class ZeXMLElement;
struct ZeColor;

/// The alpha of a disabled template drawing: 30, else the parent element's "disabledalpha", else
/// the element's own (each taken as its low byte).
uint8_t GetTemplateDisabledAlpha(ZeXMLElement& element);

/// Paints a nine-part bitmap drawn for a reference size (its corner sizes given for that size) into
/// the target at the scale; the bitmap may be a larger or smaller rendering of the reference. An
/// empty bitmap paints nothing. Answers the corner scale in reference units (0 when nothing was
/// painted). Never throws.
double PaintTemplateImageScaled(ZeDrawer& drawer, ZeRect target, const ZeBitmap& bitmap, ZePoint referenceSize,
                                ZePoint cornerSize, uint8_t alpha, BlendMode blend, double scale) noexcept;

/// The outline of the triangle p0, p1, p2 in lines of the width, alpha blended.
void PaintTriangleOutline(ZeDrawer& drawer, ZePoint p0, ZePoint p1, ZePoint p2, ZeColor color, int32_t width);
