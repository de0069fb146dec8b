// ZeTemplateSlider: loading from items and templates, and the thumb rectangle.
#include "templates/ZeTemplateSlider.h"

#include "bindings/ZeValueBinding.h"
#include "core/ZeException.h"
#include "core/text/format/ZeFormatter.h"
#include "io/xml/ZeXMLElement.h"
#include "style/ZeTemplatePainting.h"
#include "templates/ZeTemplateCollection.h"
#include "templates/ZeTemplateImages.h"

namespace
{

// A point of a text, "x,y" else "x;y"; missing numbers are 0.

// The "V" or "H" part of a template (an empty element when the template has none).
void CopyOrientation(ZeXMLElement& target, const ZeXMLElement& templateElement, bool vertical)
{
    // A template without the wanted part leaves the target as it was, which is empty for both
    // callers.
    if (const ZeXMLElement* part = templateElement.FindSubItem(ZeString(vertical ? "V" : "H")))
        target.Assign(*part);
}
} // namespace

// The binding and its ownership flag go on to the base; the images, size and track geometry come
// later from LoadTemplate, and GetThumbRect works from them.
ZeTemplateSlider::ZeTemplateSlider(ZeControl* parent, ZeValueBinding* valueBinding, const ZeString& id,
                                   bool ownsBinding)
    : ZeDragValueControl(parent, id, valueBinding, ownsBinding)
{
    controlType = 1;
}

void ZeTemplateSlider::Invalidate()
{
    ZeDragValueControl::Invalidate();
    // A knob following the slider shows its drag: it repaints with it.
    if (follower != nullptr && follower != this)
        follower->Invalidate();
}

// Settles the orientation first, since that selects the template part, then the source of the
// image keys, then the images, and last the size when none was given, because it is derived from
// the loaded images.
void ZeTemplateSlider::LoadTemplate(ZeXMLElement& element, ZeDeferredImageMap* imageMap)
{
    // Colour adjustments of the thumb (A) and of the background (B).
    ZeColorAdjustment thumbAdjustment;
    ZeColorAdjustment backgroundAdjustment;
    ZeStoreContext context;
    // Either sub item is enough to give thumb and background separate adjustments; the one that is
    // missing is added to the element. With neither, both share the adjustment taken from the
    // element itself.
    if (element.HasSubItem(ZeString("colorize")) || element.HasSubItem(ZeString("colorizebg")))
    {
        context.element = element.FindOrAddSubItem(ZeString("colorize"));
        thumbAdjustment.Store(context);
        context.element = element.FindOrAddSubItem(ZeString("colorizebg"));
        backgroundAdjustment.Store(context);
    }
    else
    {
        context.element = &element;
        thumbAdjustment.Store(context);
        backgroundAdjustment = thumbAdjustment;
    }
    // Alpha 0 leaves both colours transparent unless "color" or "colorbg" replaces them below.
    color.a = 0;
    backgroundColor.a = 0;

    static const ZeHashedString kSize("size");
    const bool hasSize = element.HasAttribute(kSize);
    if (hasSize)
    {
        const ZePoint given = element.GetAttributePoint(kSize, ZePoint{});
        size = ZeSize{given.x, given.y};
    }
    // An explicit key wins. Otherwise the given size decides, with a square counting as vertical,
    // and without a size the slider is vertical.
    vertical = ReadTemplateFlag(element, "vertical", hasSize ? size.height >= size.width : true);

    ZeXMLElement templateCopy;
    ZeXMLElement* keys = &element;
    ZeString folder;
    ZeString backgroundFolder;
    static const ZeHashedString kTemplate("template");
    // Without an image map the template key is ignored and the element's own image keys are used.
    if (imageMap != nullptr && element.HasAttribute(kTemplate))
    {
        // GetAttribute takes no name: it gives the attribute that HasAttribute has just found, so
        // no other lookup on this element may come between the two.
        const ZeString id = element.GetAttribute().ToString();
        ZeTemplateCollection& sliders = ZeTemplateCollection::GetSliders();
        const int32_t index = sliders.FindByName(id);
        if (index < 0)
            throw ZeException("ZeTemplateSlider::LoadTemplate",
                              ZeFormatter("Slider template ({0}) is not available. Please install the newest version "
                                          "of the software.")
                                  .AddString(id));
        folder = sliders.GetFolder();
        // Works on a copy, so that merging the background part below does not change the
        // collection's shared template.
        CopyOrientation(templateCopy, *sliders.GetItem(index).element, vertical);
        static const ZeHashedString kTemplateBackground("templatebg");
        if (element.HasAttribute(kTemplateBackground))
        {
            const ZeString backgroundId = element.GetAttribute().ToString();
            ZeTemplateCollection& backgrounds = ZeTemplateCollection::GetSliderBackgrounds();
            const int32_t backgroundIndex = backgrounds.FindByName(backgroundId);
            if (backgroundIndex < 0)
                throw ZeException("ZeTemplateSlider::LoadTemplate",
                                  ZeFormatter("Slider background template ({0}) is not available. Please install the "
                                              "newest version of the software.")
                                      .AddString(backgroundId));
            backgroundFolder = backgrounds.GetFolder();
            ZeXMLElement backgroundPart;
            CopyOrientation(backgroundPart, *backgrounds.GetItem(backgroundIndex).element, vertical);
            templateCopy.Merge(backgroundPart);
        }
        // From here on the image keys, "start" and "subpixel" come from the template; image keys
        // on the element itself are no longer read. The other settings still come from the
        // element.
        keys = &templateCopy;
    }
    ZeXMLElement& v = *keys;

    LoadTemplateImageKey(thumbImages, v, "image", imageMap, thumbAdjustment, folder);
    LoadTemplateImageKey(disabledThumbImages, v, "imagedisabled", imageMap, thumbAdjustment, folder);
    LoadTemplateImageKey(shadowImages, v, "imageshadow", imageMap, thumbAdjustment, folder);
    LoadTemplateImageKey(disabledShadowImages, v, "imageshadowdisabled", imageMap, thumbAdjustment, folder);
    LoadTemplateImageKey(backgroundImages, v, "imagebg", imageMap, backgroundAdjustment, backgroundFolder);
    LoadTemplateImageKey(disabledBackgroundImages, v, "imagebgdisabled", imageMap, backgroundAdjustment,
                         backgroundFolder);
    // The highlight takes the background's colour adjustment, not the thumb's.
    LoadTemplateImageKey(highlightImages, v, "imagehighlight", imageMap, backgroundAdjustment, folder);
    LoadTemplateImageKey(disabledHighlightImages, v, "imagehighlightdisabled", imageMap, backgroundAdjustment, folder);

    // The track geometry is read only when there is a background or highlight image; otherwise
    // these fields keep their earlier values.
    if (!backgroundImages.IsEmpty() || !highlightImages.IsEmpty())
    {
        bgSmaller = element.GetAttributePoint(ZeHashedString("bgsmaller"), ZePoint{});
        bgShift = element.GetAttributePoint(ZeHashedString("bgshift"), ZePoint{});
        border = ReadTemplateInt(element, "border", 0);
        bgCorner = element.GetAttributePoint(ZeHashedString("bgcorner"), ZePoint{});
        start = ReadTemplateInt(v, "start", 0);
    }
    if (!highlightImages.IsEmpty())
        highlightAlpha = static_cast<uint8_t>(ReadTemplateInt(element, "highlightalpha", 255));

    subpixel = ReadTemplateFlag(v, "subpixel", true);
    shadowAlpha = static_cast<uint8_t>(ReadTemplateInt(element, "shadowalpha", 128));
    disabledAlpha = GetTemplateDisabledAlpha(element);
    bitmapAlpha = static_cast<uint8_t>(ReadTemplateInt(element, "bitmapalpha", 255));
    backgroundBitmapAlpha = static_cast<uint8_t>(ReadTemplateInt(element, "bitmapalphabg", 255));
    static const ZeHashedString kColor("color");
    if (element.HasAttribute(kColor))
        color = ZeColor::FromHexString(element.GetAttribute().ToString());
    static const ZeHashedString kBackgroundColor("colorbg");
    if (element.HasAttribute(kBackgroundColor))
        backgroundColor = ZeColor::FromHexString(element.GetAttribute().ToString());

    const ZePoint thumb = GetNominalSize(thumbImages);
    if (hasSize)
    {
        static const ZeHashedString kPos0("pos0");
        // The path is available only to a slider with an explicit size, since the other branch
        // derives the size from a straight track or a background.
        if (element.HasAttribute(kPos0))
        {
            pathMode = true;
            auto read = [&](const char* key)
            {
                const ZePoint p = ZeXMLElement::ParsePointText(
                    element.GetAttributeString(ZeHashedString(ZeString::FromLatin1(key)), ZeString()));
                return ZePointD{static_cast<double>(p.x), static_cast<double>(p.y)};
            };
            pos0 = read("pos0");
            pos1 = read("pos1");
            pos2 = read("pos2");
            // Integer halves in unscaled units: a thumb 25 wide gives 12. GetThumbRect subtracts
            // them to centre the thumb on the path.
            thumbHalfSize = ZePointD{static_cast<double>(thumb.x / 2), static_cast<double>(thumb.y / 2)};
        }
    }
    else
    {
        vertical = ReadTemplateFlag(element, "vertical", true);
        // Without a size key the thumb image gives at least the thickness of the slider, so
        // loading cannot go on without it.
        if (thumbImages.IsEmpty())
            throw ZeException("ZeTemplateSlider::LoadTemplate", "Slider requires size if there are no images.");
        // With no background, the thumb sets the size across the track and a key sets the length;
        // a background image sets both.
        if (backgroundImages.IsEmpty())
        {
            if (vertical)
                size = ZeSize{thumb.x, element.GetRequiredAttribute(ZeHashedString("height")).ToInt()};
            else
                size = ZeSize{element.GetAttributeString(ZeHashedString("width"), ZeString()).ToInt(), thumb.y};
        }
        else
        {
            const ZePoint background = GetNominalSize(backgroundImages);
            size = ZeSize{background.x, background.y};
        }
    }
    // The drag direction has its own key and does not follow the orientation: unless
    // "verticaldragging" is off, a horizontal slider is dragged vertically too.
    horizontalDrag = !ReadTemplateFlag(element, "verticaldragging", true);
}

ZeRectD ZeTemplateSlider::GetThumbRect()
{
    // Without a binding the thumb rests at the start of its track.
    const double v = binding != nullptr ? binding->GetNormalizedQuantized() : 0.0;
    const ZePoint thumb = GetNominalSize(thumbImages);
    const int32_t w = size.width;
    const int32_t h = size.height;
    if (pathMode)
    {
        // The path is two straight legs that meet at pos1 when v is 0.5. With pos0 (10, 50), pos1
        // (50, 10) and pos2 (90, 50), v 0.75 gives t 1.5, halfway along the second leg, at (70,
        // 30).
        const double t = 2.0 * v;
        ZePointD p;
        if (t <= 1.0)
            p = ZePointD{(1.0 - t) * pos0.x + t * pos1.x, (1.0 - t) * pos0.y + t * pos1.y};
        else
            p = ZePointD{(2.0 - t) * pos1.x + (t - 1.0) * pos2.x, (2.0 - t) * pos1.y + (t - 1.0) * pos2.y};
        // The path points mark the thumb's centre in unscaled units, so the half size is taken off
        // before scaling.
        const double x1 = (p.x - thumbHalfSize.x) * scaleX;
        const double y1 = (p.y - thumbHalfSize.y) * scaleY;
        return ZeRectD{x1, y1, x1 + RoundTemplate(thumb.x * scaleX), y1 + RoundTemplate(thumb.y * scaleY)};
    }
    // A thumb image without pixels has no proportions to scale by: its extent along the track is 0.
    if (vertical)
    {
        const int32_t b = RoundTemplate(border * scaleY);
        // The thumb fills the width and keeps its proportions: a 20 by 10 image in a slider 40
        // wide is 20 high. The 64-bit product keeps large sizes from overflowing before the
        // division.
        const int32_t th = thumb.x > 0 ? static_cast<int32_t>(static_cast<int64_t>(thumb.y) * w / thumb.x) : 0;
        const int32_t travel = h - 2 * b - th;
        // The value grows upwards, so it is subtracted from the bottom row. With h 200, b 5 and th
        // 20 the travel is 170: v 0 covers rows 175 to 194 and v 1 rows 5 to 24, which leaves the
        // border free at both ends.
        const double y2 = h - 1 - (b + v * travel);
        return ZeRectD{0.0, y2 - th + 1, static_cast<double>(w - 1), y2};
    }
    const int32_t b = RoundTemplate(border * scaleX);
    const int32_t tw = thumb.y > 0 ? static_cast<int32_t>(static_cast<int64_t>(thumb.x) * h / thumb.y) : 0;
    const int32_t travel = w - 2 * b - tw;
    // Here the value grows to the right. With w 200, b 5 and tw 20, v 0.5 gives 90 to 109. The
    // position is not rounded, so the thumb can stand between pixels.
    const double x1 = b + v * travel;
    return ZeRectD{x1, 0.0, x1 + tw - 1, static_cast<double>(h - 1)};
}
