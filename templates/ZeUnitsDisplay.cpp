// ZeUnitsDisplay: loading from items and display templates, and painting.
#include "templates/ZeUnitsDisplay.h"

#include "bindings/ZeValueBinding.h"
#include "core/ZeException.h"
#include "drawing/ZeDrawer.h"
#include "graphics/ZeColorAdjustment.h"
#include "io/xml/ZeXMLElement.h"
#include "templates/ZeTemplateCollection.h"
#include "templates/ZeTemplateFrames.h"
#include "templates/ZeTemplateImages.h"

#include <algorithm>

ZeUnitsDisplay::ZeUnitsDisplay(ZeControl* parent, ZeValueBinding* valueBinding, const ZeString& id, bool ownsBinding)
    : ZeDragValueControl(parent, id, valueBinding, ownsBinding)
{
    controlType = 1;
}

// Keys come from two places: images, corners, offset and rounding from the chosen source, which
// may be a display template, but border, resize, alphas, colours and size from the item's own
// element. The text template loads first because its colour serves as the highlight's fallback.
void ZeUnitsDisplay::LoadTemplate(ZeXMLElement& element, ZeDeferredImageMap* imageMap)
{
    textTemplate.Load(element);
    ZeString folder;
    ZeXMLElement* source = &ChooseDisplaySource(element, imageMap, folder);
    const ZeColorAdjustment adjustment = ReadTemplateColorAdjustment(element);
    LoadTemplateImageKey(images, *source, "image", imageMap, adjustment, folder);
    LoadTemplateImageKey(disabledImages, *source, "imagedisabled", imageMap, adjustment, folder);

    corner = ReadTemplatePoint(*source, "corner", ZePoint{});
    // Falls back to the corner just read, so "corner" must be read before it.
    highlightCorner = ReadTemplatePoint(*source, "hlcorner", corner);
    highlightOffset = ReadTemplatePoint(*source, "hloffset", ZePoint{});
    highlightBorder = ReadTemplatePoint(element, "hlborder", ZePoint{});
    resize = ReadTemplateDouble(element, "resize", 1.0);
    bitmapAlpha = static_cast<uint8_t>(ReadTemplateInt(element, "bitmapalpha", 255));
    // Switching the highlight off sets its alpha to 0, which PaintStandardLook takes as "no bar".
    if (ReadTemplateInt(element, "hl", 1) != 0)
    {
        ZeColor fallback = textTemplate.color;
        // "hlalpha" only thins the fallback made from the text colour; a colour given by "hlcolor"
        // does not use it.
        fallback.a = MultiplyAlpha(fallback.a, static_cast<uint8_t>(ReadTemplateInt(element, "hlalpha", 52)));
        highlightColor = ReadTemplateColor(element, "hlcolor", fallback);
        highlightRound = ReadTemplateInt(*source, "hlround", 0);
    }
    else
        highlightColor.a = 0;
    static const ZeHashedString kSize("size");
    if (element.HasAttribute(kSize))
        ReadTemplateSize(element, *this);
    else
    {
        // Needs the images loaded above, whose nominal size becomes the control's size.
        const ZePoint nominal = GetNominalSize(images);
        size = ZeSize{nominal.x, nominal.y};
    }
}

ZeString ZeUnitsDisplay::GetDisplayText()
{
    // A provider wins even when its text is empty; the binding is not asked then.
    if (textProvider != nullptr)
        return textProvider->GetText();
    return binding != nullptr ? binding->GetText() : ZeString();
}

// Paints from back to front: image, bar, text. An empty text leaves before anything is drawn,
// image included. If the font cannot be made, the image already drawn stays, without bar or text.
bool ZeUnitsDisplay::PaintStandardLook(ZeDrawer& drawer)
{
    try
    {
        const ZeString text = GetDisplayText();
        if (text.IsEmpty())
            return false;
        const int32_t w = size.width;
        const int32_t h = size.height;
        const bool enabled = IsEnabledUpToRoot();
        const double c = resize * scaleX;
        // The corner insets of the bar follow the factor the frame painting returns, so that they
        // match the image; without an image the plain resize factor serves.
        double k = c;
        if (!images.IsEmpty())
            k = PaintTemplateFrame(drawer, ZeRect{0, 0, w - 1, h - 1}, images, disabledImages, enabled,
                                   textTemplate.disabledAlpha, corner, bitmapAlpha, c);

        textTemplate.PrepareFont(scaleX, scaleY);
        ZeColor textColor = textTemplate.color;
        if (!enabled)
            textColor.a = MultiplyAlpha(textColor.a, textTemplate.disabledAlpha);

        if (binding != nullptr && highlightColor.a != 0)
        {
            // The offset moves both ends the same way, while border and corner pull them inwards.
            // With width 111, corner 5 and the rest 0 at factor 1, the bar's range is 5 to 105.
            const int32_t x1 = RoundTemplate(highlightOffset.x * scaleX) + RoundTemplate(highlightBorder.x * scaleX) +
                               RoundTemplate(highlightCorner.x * k);
            const int32_t x2 = w - 1 + RoundTemplate(highlightOffset.x * scaleX) -
                               RoundTemplate(highlightBorder.x * scaleX) - RoundTemplate(highlightCorner.x * k);
            const int32_t y1 = RoundTemplate(highlightOffset.y * scaleY) + RoundTemplate(highlightBorder.y * scaleY) +
                               RoundTemplate(highlightCorner.y * k);
            const int32_t y2 = h - 1 + RoundTemplate(highlightOffset.y * scaleY) -
                               RoundTemplate(highlightBorder.y * scaleY) - RoundTemplate(highlightCorner.y * k);
            // Insets wider than the control put x1 right of x2, and std::clamp needs its lower
            // bound first.
            const int32_t lo = std::min(x1, x2);
            const int32_t hi = std::max(x1, x2);
            const int32_t p0 = std::clamp(x1 + RoundTemplate(GetTemplateDefaultPosition(binding) * (x2 - x1)), lo, hi);
            const int32_t p1 = std::clamp(x1 + RoundTemplate(binding->GetNormalizedQuantized() * (x2 - x1)), lo, hi);
            // The value may lie on either side of the default. In a range of 5 to 105 with the
            // default at 0.5, a value of 0.8 gives 55 to 85 and one of 0.2 gives 25 to 55.
            const ZeRect span{std::min(p0, p1), y1, std::max(p0, p1), y2};
            ZeColor bar = highlightColor;
            if (!enabled)
                bar.a = MultiplyAlpha(bar.a, textTemplate.disabledAlpha);
            if (highlightRound != 0)
            {
                // The whole range is drawn rounded but limited to the span, so the curves show
                // only at the ends of the range and the bar's edges within it stay straight.
                ZeDrawerStateGuard guard(drawer, span);
                if (!guard.IsEmpty())
                    drawer.FillRoundRectangle(ZeRect{x1, y1, x2, y2}, RoundTemplate(highlightRound * k), bar,
                                              BlendMode::AlphaBlend);
            }
            else
                drawer.FillRectangle(span, bar, BlendMode::AlphaBlend);
        }

        // The shift moves the whole text rectangle without resizing it, so the alignment still
        // refers to the control's full width and height.
        const ZePoint f = textTemplate.GetScaledShift(scaleX, scaleY);
        drawer.AlignedTextOut(textTemplate.font, ZeRect{f.x, f.y, w - 1 + f.x, h - 1 + f.y},
                              textTemplate.TransformText(text), textTemplate.layout, textColor, BlendMode::AlphaBlend);
    }
    catch (const ZeException&)
    {
        // An image or font that cannot be made paints nothing more.
    }
    return false;
}
