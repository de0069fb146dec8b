// ZeNeedle: loading and painting the needle.
#include "templates/ZeNeedle.h"

#include "bindings/ZeValueBinding.h"
#include "drawing/ZeDrawer.h"
#include "io/xml/ZeXMLElement.h"
#include "style/ZeTemplatePainting.h"
#include "templates/ZeTemplateFrames.h"
#include "templates/ZeTemplateImages.h"

#include <algorithm>
#include <cmath>

namespace
{
// The direction of the value and the end point keeping the centre-to-min length; a direction that
// vanishes (min and max opposite) is guarded so the line collapses onto the centre.
void DrawNeedle(ZeDrawer& drawer, double t, ZePointD start, ZePointD a, ZePointD b, ZeColor color, int32_t width)
{
    // Interpolating the vectors shortens the result between the ends, so it gives only the
    // direction. With a = (-30, -40), b = (30, -40) and t = 0.5, d is (0, -40) with n = 40;
    // scaling by length / n = 50 / 40 puts the end 50 above the start.
    const ZePointD d{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
    // The floor keeps the division below defined when d is zero.
    const double n = std::max(1e-10, std::hypot(d.x, d.y));
    const double length = std::hypot(a.x, a.y);
    const ZePointD end{start.x + d.x * (length / n), start.y + d.y * (length / n)};
    drawer.Line(start, end, ZePen{color, std::max(1, width), BlendMode::AlphaBlend});
}
} // namespace

ZeNeedle::ZeNeedle(ZeControl* parent, const ZeString& id, ZeValueBinding* binding)
    : ZeControl(parent, id)
    , valueBinding(binding)
{
    // The needle only shows a value, so it takes neither the keyboard focus nor the mouse.
    flags.tabStop = false;
    flags.interactive = false;
}

void ZeNeedle::LoadProperties(ZeXMLElement& element)
{
    ReadTemplateSize(element, *this);
    auto point = [&](const char* key)
    {
        const ZePoint p = ZeXMLElement::ParsePointText(
            element.GetRequiredAttribute(ZeHashedString(ZeString::FromLatin1(key))).ToString());
        // The position must be set before loading, because it is subtracted here: at position
        // (100, 50) a point "130,90" becomes (30, 40).
        return ZePoint{p.x - position.x, p.y - position.y};
    };
    center = point("center");
    minimum = point("min");
    maximum = point("max");
    color = ReadTemplateColor(element, "color", ZeColor::FromRGBA(0, 0, 0, 255));
    lineWidth = ReadTemplateInt(element, "linewidth", 4);
    disabledAlpha = GetTemplateDisabledAlpha(element);
}

bool ZeNeedle::PaintStandardLook(ZeDrawer& drawer)
{
    // Without a binding the needle rests at the minimum.
    const double t = valueBinding != nullptr ? valueBinding->GetNormalized() : 0.0;
    ZeColor c = color;
    // Only the local copy is dimmed, so repeated paints while disabled do not fade the stored
    // colour further.
    if (!IsEnabledUpToRoot())
        c.a = MultiplyAlpha(c.a, disabledAlpha);
    const ZePointD start{center.x * scaleX, center.y * scaleY};
    const ZePointD a{(minimum.x - center.x) * scaleX, (minimum.y - center.y) * scaleY};
    const ZePointD b{(maximum.x - center.x) * scaleX, (maximum.y - center.y) * scaleY};
    // The points scale on both axes, but the thickness follows the horizontal factor alone.
    DrawNeedle(drawer, t, start, a, b, c, RoundTemplate(lineWidth * scaleX));
    return false;
}

void ZeNeedle::PaintNeedle(ZeDrawer& drawer, double value, ZePointD center, ZePointD min, ZePointD max, ZeColor color,
                           int32_t width)
{
    // The points come in absolute and already scaled; DrawNeedle wants min and max as vectors from
    // the centre.
    DrawNeedle(drawer, value, center, ZePointD{min.x - center.x, min.y - center.y},
               ZePointD{max.x - center.x, max.y - center.y}, color, width);
}
