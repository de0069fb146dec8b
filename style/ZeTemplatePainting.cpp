// ZeTemplatePainting: the disabled alpha of template elements, scaled nine-part images and triangle outlines.
#include "style/ZeTemplatePainting.h"

#include "core/ZeColor.h"
#include "core/ZeException.h"
#include "drawing/ZeDrawer.h"
#include "graphics/ZeBitmap.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>

// Gives template painters a disabled alpha looked up in the XML, a nine-part image painter that
// copes with bitmaps rendered at another size than their reference, and a triangle outline. The
// functions keep no state of their own beyond a constant attribute key, and the painting goes
// through the caller's drawer.
uint8_t GetTemplateDisabledAlpha(ZeXMLElement& element)
{
    static const ZeHashedString key("disabledalpha");
    uint8_t alpha = 30;
    if (ZeXMLElement* parent = element.GetParent(); parent && parent->HasAttribute(key))
        alpha = static_cast<uint8_t>(parent->GetAttribute().ToInt());
    // Read after the parent so that the element's own value wins. The cast keeps the low byte, so
    // 300 becomes 44.
    if (element.HasAttribute(key))
        alpha = static_cast<uint8_t>(element.GetAttribute().ToInt());
    return alpha;
}

double PaintTemplateImageScaled(ZeDrawer& drawer, ZeRect target, const ZeBitmap& bitmap, ZePoint referenceSize,
                                ZePoint cornerSize, uint8_t alpha, BlendMode blend, double scale) noexcept
{
    const int32_t w = bitmap.GetWidth();
    const int32_t h = bitmap.GetHeight();
    // An empty bitmap or reference has nothing to scale by; it paints nothing rather than divide
    // by zero.
    if (w <= 0 || h <= 0 || referenceSize.x <= 0 || referenceSize.y <= 0)
        return 0.0;
    // Corner sizes go from reference units to bitmap pixels: a 200 pixel bitmap for reference 100
    // turns corner 10 into 20. The 64-bit product keeps large sizes from overflowing.
    const ZePoint corners{static_cast<int32_t>(static_cast<int64_t>(w) * cornerSize.x / referenceSize.x),
                          static_cast<int32_t>(static_cast<int64_t>(h) * cornerSize.y / referenceSize.y)};
    // Only the width sets the ratio. In the same example it is 0.5, which undoes the doubled
    // corners when painting, and dividing the result by it returns to reference units.
    const double ratio = static_cast<double>(std::max(referenceSize.x, 1)) / std::max(w, 1);
    try
    {
        return drawer.PaintImageWithCorners(target, bitmap, ZeRect{0, 0, w - 1, h - 1}, corners, 0, 0, 0, alpha, blend,
                                            scale * ratio) /
               ratio;
    }
    catch (const ZeException&)
    {
        return 0.0;
    }
}

void PaintTriangleOutline(ZeDrawer& drawer, ZePoint p0, ZePoint p1, ZePoint p2, ZeColor color, int32_t width)
{
    const ZePen pen{color, width, BlendMode::AlphaBlend};
    drawer.Line(p0, p1, pen);
    drawer.Line(p1, p2, pen);
    drawer.Line(p2, p0, pen);
}
