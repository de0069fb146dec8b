// ZeTemplateXYPad: loading from items and templates, and painting.
#include "templates/ZeTemplateXYPad.h"

#include "core/ZeException.h"
#include "drawing/ZeDrawer.h"
#include "graphics/ZeColorAdjustment.h"
#include "io/xml/ZeXMLElement.h"
#include "style/ZeTemplatePainting.h"
#include "templates/ZeTemplateCollection.h"
#include "templates/ZeTemplateFrames.h"
#include "templates/ZeTemplateImages.h"

// Loads an image-based pad from an item and its optional templates, then paints it with the handle
// at the bound position. Painting also measures the handle inset, which the base class gets back
// through GetPadRect when it places the handle, so the inset must be stored before the handle
// position is asked for. Sizes are kept in template units and scaled at each paint, so a new scale
// factor needs no reload.
ZeTemplateXYPad::ZeTemplateXYPad(ZeControl* parent, const ZeString& id, ZeValueBinding* xBinding,
                                 ZeValueBinding* yBinding)
    : ZeXYPad(parent, id, ZeString(), xBinding, ZeString(), yBinding, false, false, 4)
{
}

void ZeTemplateXYPad::LoadTemplate(ZeXMLElement& element, ZeDeferredImageMap* imageMap)
{
    const ZeColorAdjustment handleAdjustment = ReadTemplateColorAdjustment(element);
    // The lookup adds an empty "colorizebg" child when the item has none, so loading can change
    // the element tree.
    const ZeColorAdjustment backgroundAdjustment =
        ReadTemplateColorAdjustment(*element.FindOrAddSubItem(ZeString("colorizebg")));

    // Points at the element that supplies the images. Each template lookup below redirects it, and
    // the corner is read from wherever it points last.
    ZeXMLElement* source = &element;
    ZeString folder;
    static const ZeHashedString kTemplate("template");
    if (imageMap != nullptr && element.HasAttribute(kTemplate))
    {
        // GetAttribute returns the attribute that the preceding HasAttribute call found, so no
        // other lookup on this element may come between the two.
        const ZeString id = element.GetAttribute().ToString();
        ZeTemplateCollection& pads = ZeTemplateCollection::GetXYPads();
        source = &pads.FindTemplate(
            id, "XYPad template ({0}) is not available. Please install the newest version of the software.");
        folder = pads.GetFolder();
    }
    LoadTemplateImageKey(handleImages, *source, "image", imageMap, handleAdjustment, folder);
    LoadTemplateImageKey(disabledHandleImages, *source, "imagedisabled", imageMap, handleAdjustment, folder);
    // A pad needs a normal handle image; the disabled set and the background may stay empty.
    if (handleImages.IsEmpty())
        throw ZeException("ZeTemplateXYPad::LoadTemplate", "No images are available for an XY pad.");

    static const ZeHashedString kTemplateBackground("templatebg");
    if (imageMap != nullptr && element.HasAttribute(kTemplateBackground))
    {
        const ZeString id = element.GetAttribute().ToString();
        ZeTemplateCollection& displays = ZeTemplateCollection::GetDisplays();
        source = &displays.FindTemplate(
            id, "XYPad background template ({0}) is not available. Please install the newest version of the software.");
        folder = displays.GetFolder();
        LoadTemplateImageKey(backgroundImages, *source, "image", imageMap, backgroundAdjustment, folder);
        LoadTemplateImageKey(disabledBackgroundImages, *source, "imagedisabled", imageMap, backgroundAdjustment,
                             folder);
    }
    else
    {
        LoadTemplateImageKey(backgroundImages, element, "imagebg", imageMap, backgroundAdjustment, ZeString());
        LoadTemplateImageKey(disabledBackgroundImages, element, "imagebgdisabled", imageMap, backgroundAdjustment,
                             ZeString());
    }
    // This reads the background template if one was used, otherwise the pad template, otherwise
    // the item itself.
    corner = ReadTemplatePoint(*source, "corner", ZePoint{});

    disabledAlpha = GetTemplateDisabledAlpha(element);
    border = ReadTemplatePoint(element, "border", ZePoint{});
    backgroundColor = ReadTemplateColor(element, "colorbg", backgroundColor);
    lineColor = ReadTemplateColor(element, "colorlines", lineColor);
    static const ZeHashedString kHandleSize("handlesize");
    if (element.HasAttribute(kHandleSize))
        handleWidth = handleHeight = element.GetAttribute().ToInt();
    else
    {
        const ZePoint nominal = GetNominalSize(handleImages);
        handleWidth = nominal.x;
        handleHeight = nominal.y;
    }
    resize = ReadTemplateDouble(element, "resize", 1.0);
    resizeBackground = ReadTemplateDouble(element, "resizebg", 1.0);
    // The current shape bit is the default, so an item without "circle" keeps the shape it had.
    if (ReadTemplateFlag(element, "circle", (shape & kCircular) != 0))
        shape |= kCircular;
    else
        shape &= static_cast<uint8_t>(~kCircular);
    coloredLines = ReadTemplateFlag(element, "coloredlines", true);
    paintLines = ReadTemplateFlag(element, "paintlines", false);
    bitmapAlpha = static_cast<uint8_t>(ReadTemplateInt(element, "bitmapalpha", 255));
    backgroundBitmapAlpha = static_cast<uint8_t>(ReadTemplateInt(element, "bitmapalphabg", 255));
    ReadTemplateSize(element, *this);
}

void ZeTemplateXYPad::SetPointCount(int32_t n)
{
    if (n != 4)
        ZeXYPad::SetPointCount(n);
}

ZeRect ZeTemplateXYPad::GetMoveArea()
{
    // The base version must be named here: this class's GetPadRect calls GetMoveArea, and an
    // unqualified call would recurse without end.
    ZeRect r = ZeXYPad::GetPadRect();
    r.x1 += handleInset.x;
    r.y1 += handleInset.y;
    r.x2 -= handleInset.x;
    r.y2 -= handleInset.y;
    return r;
}

int32_t ZeTemplateXYPad::ScaleLength(int32_t value) const noexcept
{
    return RoundTemplate(value * scaleX);
}

bool ZeTemplateXYPad::PaintStandardLook(ZeDrawer&)
{
    // Answering true lets PaintContents follow, which does all the drawing.
    return true;
}

void ZeTemplateXYPad::PaintContents(ZeDrawer& drawer)
{
    const int32_t w = size.width;
    const int32_t h = size.height;
    const bool enabled = IsEnabledUpToRoot();
    const uint8_t a = enabled ? 255 : disabledAlpha;
    try
    {
        const ZePoint nominal = GetNominalSize(handleImages);
        // Rounding happens after the scale and again after the resize, so the order shows in the
        // result: nominal 21, scale 1.3 and resize 2 give 27 and then 54, where a single rounding
        // would give 55.
        const int32_t hw = RoundTemplate(RoundTemplate(nominal.x * scaleX) * resize);
        const int32_t hh = RoundTemplate(RoundTemplate(nominal.y * scaleY) * resize);
        // These sizes come from "handlesize" when it is set and feed only the inset; the image is
        // drawn with hw and hh.
        const int32_t hsw = RoundTemplate(RoundTemplate(handleWidth * scaleX) * resize);
        const int32_t hsh = RoundTemplate(RoundTemplate(handleHeight * scaleY) * resize);

        if (backgroundColor.a != 0)
        {
            ZeColor c = backgroundColor;
            c.a = MultiplyAlpha(c.a, a);
            drawer.FillRectangle(ZeRect{0, 0, w - 1, h - 1}, c, BlendMode::AlphaBlend);
        }
        PaintTemplateFrame(drawer, ZeRect{0, 0, w - 1, h - 1}, backgroundImages, disabledBackgroundImages, enabled,
                           disabledAlpha, corner, backgroundBitmapAlpha, resizeBackground * scaleX);

        // Must precede PaintPad and GetHandlePixel, or the handle would be placed with the inset
        // of the previous paint. Half sizes round up: hsw 21 with border 2 at scale 1.5 gives 11 +
        // 3 = 14.
        handleInset =
            ZePoint{(hsw + 1) / 2 + RoundTemplate(border.x * scaleX), (hsh + 1) / 2 + RoundTemplate(border.y * scaleY)};

        ZePoint centre;
        // PaintPad draws the lines and also returns the handle's place, so the handle lands on top
        // of them. Other pads only ask for the place.
        if ((shape & kCircular) && paintLines)
            centre = PaintPad(drawer, lineColor, coloredLines, false);
        else
            centre = GetHandlePixel();

        uint8_t state = 255;
        ZeImageVariants& set = ChooseTemplateSet(handleImages, disabledHandleImages, enabled, disabledAlpha, state);
        const ZeBitmap& variant = set.GetForSize(hw, true);
        // Leaving here drops the handle alone; the background is painted and the inset is already
        // stored.
        if (variant.GetWidth() <= 0 || variant.GetHeight() <= 0 || hw <= 0 || hh <= 0)
            return;
        // Edges are inclusive, hence the -1 below: centre 50 with hw 21 covers 40 to 60, and hw 20
        // covers 40 to 59.
        const int32_t x1 = centre.x - hw / 2;
        const int32_t y1 = centre.y - hh / 2;
        drawer.StretchBlt(ZeRect{x1, y1, x1 + hw - 1, y1 + hh - 1}, variant,
                          ZeRect{0, 0, variant.GetWidth() - 1, variant.GetHeight() - 1},
                          MultiplyAlpha(bitmapAlpha, state), BlendMode::AlphaBlend);
    }
    catch (const ZeException&)
    {
        // An image that cannot be read paints nothing.
    }
}
