// The working images of the knob and slider items: made from their templates or their own images,
// cached by what they were made from.
#include "customgui/model/ZeCustomGUIValueItem.h"

#include "core/ZeException.h"
#include "io/xml/ZeXMLElement.h"
#include "templates/ZeTemplateCollection.h"

namespace
{
// Rebuilds the working bitmaps of knob and slider items from the items' settings. A custom item
// starts from its own images. Otherwise the template index selects an XML element whose attributes
// name the image files to load. Colour adjustments are then applied to that fresh start, so they
// do not pile up from one update to the next. The m_loaded and m_applied members remember the
// inputs of an earlier build, and reloadImages forces a rebuild when those inputs look unchanged.
// A template index outside its collection empties the template name and throws.
[[noreturn]] void ThrowMissingTemplate()
{
    throw ZeException(ZeString(), ZeString("Requested template does not exist."), 0);
}

// The image attribute's text followed by the size suffix; empty for a missing or empty attribute.
ZeString ImageName(ZeXMLElement& element, const char* attribute, const ZeString& suffix)
{
    ZeString name = element.GetAttributeString(ZeHashedString(ZeString::FromLatin1(attribute)), ZeString());
    // The suffix goes only onto a real name, so a missing attribute stays empty instead of turning
    // into a file name made of the suffix alone.
    if (!name.IsEmpty())
        name.Append(suffix);
    return name;
}

// The sub-element "V" or "H" of a slider template, added empty when missing.
ZeXMLElement& OrientationElement(ZeXMLElement& templateElement, bool vertical)
{
    // The element belongs to the template collection, so an orientation added here stays in that
    // template for later lookups. Its attributes are then absent and the callers' fallbacks apply.
    return *templateElement.FindOrAddSubItem(ZeString(vertical ? "V" : "H"));
}
} // namespace

void ZeCustomGUIKnobItem::UpdateImages()
{
    if (custom != 0)
    {
        // Own images have no size variants or template, so width, height and the template index
        // play no part in this test. Replaced bitmaps are noticed only through reloadImages.
        if (colorAdjustment.IsEqual(m_appliedAdjustment) && !reloadImages)
            return;
        m_appliedAdjustment = colorAdjustment;
        reloadImages = false;
        workingImage = image;
        workingArc = imageArc;
        workingRotated = imageRotated;
        for (ZeBitmap* b : {&workingImage, &workingArc, &workingRotated})
            b->AdjustColors(colorAdjustment);
        return;
    }
    // Size is part of the key because the width picks the image variant below. A change of height
    // alone also reloads.
    if (templateIndex == m_loadedIndex && width == m_loadedWidth && height == m_loadedHeight &&
        colorAdjustment.IsEqual(m_appliedAdjustment) && !reloadImages)
        return;
    m_loadedIndex = templateIndex;
    m_loadedWidth = width;
    m_loadedHeight = height;
    m_appliedAdjustment = colorAdjustment;
    reloadImages = false;

    const ZeTemplateCollection& knobs = ZeTemplateCollection::GetKnobs();
    // With 12 templates, indices 0 to 11 pass, while -1 and 12 leave the name empty and throw.
    const bool inside = templateIndex >= 0 && templateIndex < knobs.Count();
    templateName = inside ? knobs.GetItem(templateIndex).id : ZeString();
    if (!inside)
        ThrowMissingTemplate();
    ZeXMLElement& element = *knobs.GetItem(templateIndex).element;
    static const ZeHashedString kBaseAngle("baseangle");
    static const ZeHashedString kBlend("blend");
    // GetAttribute() takes no name: it reads the attribute that HasAttribute just found, so no
    // other lookup may come between the two.
    baseAngle = element.HasAttribute(kBaseAngle) ? element.GetAttribute().ToDouble() : 40.0;
    // Only the low byte counts: 1 gives true, 256 gives false.
    blend = element.HasAttribute(kBlend) && (element.GetAttribute().ToInt() & 0xFF) != 0;
    // One suffix serves all three images, which keeps them in the same size variant.
    const ZeString suffix = knobs.GetNearestSizeIndexText(templateIndex, width);
    const ZeString& folder = knobs.GetFolder();
    LoadTemplateImage(workingImage, folder, ImageName(element, "image", suffix));
    LoadTemplateImage(workingArc, folder, ImageName(element, "imagearc", suffix));
    LoadTemplateImage(workingRotated, folder, ImageName(element, "imagerotated", suffix));
    for (ZeBitmap* b : {&workingImage, &workingArc, &workingRotated})
        b->AdjustColors(colorAdjustment);
}

// Settles the orientation first, since it selects the "V" or "H" element. The thumb and the track
// are then checked and loaded separately, so a new track colour does not reload the thumb.
void ZeCustomGUISliderItem::UpdateImages(bool fromDesigner)
{
    (void)fromDesigner;
    // Direction 1 forces horizontal and 2 forces vertical. Any other value follows the shape: 200
    // x 40 is horizontal, 40 x 200 vertical, and a square counts as vertical.
    if (direction == 1)
        vertical = false;
    else if (direction == 2)
        vertical = true;
    else
        vertical = height >= width;

    if (custom != 0)
    {
        // Own images are taken and adjusted again on every call, without a cache test. The thumb
        // and its shadow use one adjustment, the track and its highlight the other.
        workingThumb = image;
        workingThumbShadow = imageShadow;
        workingTrack = imageBg;
        workingHighlight = imageHighlight;
        workingThumb.AdjustColors(colorAdjustment);
        workingThumbShadow.AdjustColors(colorAdjustment);
        workingTrack.AdjustColors(trackColorAdjustment);
        workingHighlight.AdjustColors(trackColorAdjustment);
    }
    else
    {
        const int orientation = vertical ? 1 : 0;
        // Width and height are not compared here. They matter only through the orientation.
        if (templateIndex != m_loadedIndex || orientation != m_loadedVertical ||
            !colorAdjustment.IsEqual(m_appliedAdjustment) || reloadImages)
        {
            const ZeTemplateCollection& sliders = ZeTemplateCollection::GetSliders();
            const bool inside = templateIndex >= 0 && templateIndex < sliders.Count();
            templateName = inside ? sliders.GetItem(templateIndex).id : ZeString();
            if (!inside)
                ThrowMissingTemplate();
            ZeXMLElement& element = OrientationElement(*sliders.GetItem(templateIndex).element, vertical);
            LoadTemplateImage(workingThumb, sliders.GetFolder(), ImageName(element, "image", ZeString()));
            LoadTemplateImage(workingThumbShadow, sliders.GetFolder(), ImageName(element, "imageshadow", ZeString()));
            workingThumb.AdjustColors(colorAdjustment);
            workingThumbShadow.AdjustColors(colorAdjustment);
        }
        if (trackTemplateIndex != m_loadedTrackIndex || orientation != m_loadedVertical ||
            !trackColorAdjustment.IsEqual(m_appliedTrackAdjustment) || reloadImages)
        {
            // Cleared only after both tests have read it. Clearing it in the thumb part would hide
            // a requested reload from the track.
            reloadImages = false;
            const ZeTemplateCollection& tracks = ZeTemplateCollection::GetSliderBackgrounds();
            const bool inside = trackTemplateIndex >= 0 && trackTemplateIndex < tracks.Count();
            trackTemplateName = inside ? tracks.GetItem(trackTemplateIndex).id : ZeString();
            if (!inside)
                ThrowMissingTemplate();
            ZeXMLElement& element = OrientationElement(*tracks.GetItem(trackTemplateIndex).element, vertical);
            static const ZeHashedString kStart("start");
            static const ZeHashedString kCorner("bgcorner");
            // -1 marks a track template without a "start" value, which keeps it distinct from a
            // real 0.
            trackStart = element.HasAttribute(kStart) ? element.GetAttribute().ToInt() : -1;
            LoadTemplateImage(workingTrack, tracks.GetFolder(), ImageName(element, "imagebg", ZeString()));
            LoadTemplateImage(workingHighlight, tracks.GetFolder(), ImageName(element, "imagehighlight", ZeString()));
            const ZePoint corner = element.GetAttributePoint(kCorner, ZePoint{});
            cornerBgSizeX = corner.x;
            cornerBgSizeY = corner.y;
            if (trackColorAdjustment.IsActive())
            {
                workingTrack.AdjustColors(trackColorAdjustment);
                workingHighlight.AdjustColors(trackColorAdjustment);
            }
        }
    }
    // The keys are stored after the loading, so an exception above leaves the old ones in place
    // and the next call tries again.
    reloadImages = false;
    m_loadedIndex = templateIndex;
    m_loadedTrackIndex = trackTemplateIndex;
    m_loadedVertical = vertical ? 1 : 0;
    m_appliedAdjustment = colorAdjustment;
    m_appliedTrackAdjustment = trackColorAdjustment;
}
