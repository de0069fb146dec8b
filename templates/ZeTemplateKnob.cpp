// ZeTemplateKnob: construction, template loading and positions.
#include "templates/ZeTemplateKnob.h"

#include "bindings/ZeValueBinding.h"
#include "core/ZeException.h"
#include "core/text/format/ZeFormatter.h"
#include "io/xml/ZeXMLElement.h"
#include "style/ZeTemplatePainting.h"
#include "templates/ZeTemplateCollection.h"
#include "templates/ZeTemplateFrames.h"
#include "templates/ZeTemplateImages.h"
#include "templates/ZeTemplateSlider.h"

#include <algorithm>

namespace
{

// The integers of a "," list, each read as ZeString::ToInt reads it.
void AppendIntegers(const ZeString& text, ZeArray<int32_t>& values)
{
    ZeArray<ZeString> parts;
    text.SplitByChar(u',', parts);
    for (int32_t i = 0; i < parts.Count(); ++i)
        values.Add(parts[i].ToInt());
}

// Where a knob or slider keeps the knob that follows it; null for other controls.
ZeControl** FollowerSlot(ZeDragValueControl* control)
{
    // A null control falls through to nullptr, since dynamic_cast of a null pointer gives null;
    // the destructor relies on this when nothing is followed.
    if (auto* knob = dynamic_cast<ZeTemplateKnob*>(control))
        return &knob->follower;
    if (auto* slider = dynamic_cast<ZeTemplateSlider*>(control))
        return &slider->follower;
    return nullptr;
}

} // namespace

ZeTemplateKnob::ZeTemplateKnob(ZeControl* parent, ZeValueBinding* valueBinding, const ZeString& id, bool ownsBinding)
    : ZeDragValueControl(parent, id, valueBinding, ownsBinding)
{
    controlType = 1;
}

// The slot is cleared only while it still names this knob: a later knob that follows the same
// control has overwritten it and must stay linked.
ZeTemplateKnob::~ZeTemplateKnob()
{
    // The control followed keeps no pointer to a knob that is gone (one that went first has
    // cleared partner on its way).
    if (ZeControl** slot = FollowerSlot(partner); slot != nullptr && *slot == this)
        *slot = nullptr;
}

void ZeTemplateKnob::Follow(ZeDragValueControl* previous)
{
    partner = previous;
    if (previous == nullptr)
        return;
    if (ZeControl** slot = FollowerSlot(previous))
        *slot = this;
    // The followed control may go first. Without this handler partner would dangle, and the
    // destructor and PaintValueText would read through it.
    previous->DestroyEvent.AddHandler(this, [this](ZeControlEventArgs&) { partner = nullptr; });
}

void ZeTemplateKnob::Invalidate()
{
    // The test against this below keeps a knob linked to itself from calling Invalidate without
    // end.
    ZeDragValueControl::Invalidate();
    // The follower shows this knob's drag: it repaints with it, also where it lies outside it.
    if (follower != nullptr && follower != this)
        follower->Invalidate();
}

ZeImageVariants* ZeTemplateKnob::GetMainImages() noexcept
{
    // The order matters: LoadTemplate takes the width, the frame height and the frame count from
    // the first set that has images.
    for (ZeImageVariants* set : {&images, &rotatedImages, &arcImages, &highlightImages})
        if (!set->IsEmpty())
            return set;
    return nullptr;
}

double ZeTemplateKnob::GetPosition()
{
    // Only the two ends are possible here, so a strip of two frames shows its first or its second
    // frame and nothing between.
    if (binding == nullptr || stateDisplay)
        return (GetPaintState() & 8) != 0 ? 1.0 : 0.0;
    return binding->GetNormalizedQuantized();
}

double ZeTemplateKnob::GetDefaultPosition()
{
    return GetTemplateDefaultPosition(binding);
}

void ZeTemplateKnob::EndDragging()
{
    if (dragging && window != nullptr)
        window->Invalidate();
    dragging = false;
}

void ZeTemplateKnob::EndDrag() noexcept
{
    try
    {
        EndDragging();
    }
    catch (...)
    {
        // EndDragging is virtual and may throw, which must not leave a noexcept method; the flag
        // is cleared here so that the drag ends either way.
        dragging = false;
    }
}

void ZeTemplateKnob::LoadTemplate(ZeXMLElement& element, ZeDeferredImageMap* imageMap)
{
    ZeColorAdjustment adjustment;
    ZeStoreContext context;
    context.element = &element;
    // The adjustment is read from the item itself, so it also applies to images that a template
    // names.
    adjustment.Store(context);

    // With a template, the image, frame, filler and angle keys come from a copy of the template's
    // element, the image names carrying the suffix of the wanted size.
    ZeXMLElement templateCopy;
    ZeXMLElement* keys = &element;
    ZeString folder;
    static const ZeHashedString kTemplate("template");
    if (imageMap != nullptr && element.HasAttribute(kTemplate))
    {
        // GetAttribute takes no key and reads the attribute the last HasAttribute found, so no
        // other lookup on this element may come between the two.
        const ZeString id = element.GetAttribute().ToString();
        ZeTemplateCollection& knobs = ZeTemplateCollection::GetKnobs();
        const int32_t index = knobs.FindByName(id);
        if (index < 0)
            throw ZeException("ZeTemplateKnob::LoadTemplate",
                              ZeFormatter("Knob template ({0}) is not available. Please install the newest version "
                                          "of the software.")
                                  .AddString(id));
        // Without "templatesize" the first size is used: a template image named "dial" is looked
        // up as "dial1".
        ZeString suffix("1");
        static const ZeHashedString kTemplateSize("templatesize");
        if (element.HasAttribute(kTemplateSize))
            suffix = knobs.GetSizeIndexText(index, element.GetAttribute().ToInt());
        folder = knobs.GetFolder();
        // The suffixes are written into the attributes. Done on the collection's own element, a
        // second load would turn "dial1" into "dial11".
        templateCopy.Assign(*knobs.GetItem(index).element);
        // Only these three names get the suffix; the disabled and highlight names are used as the
        // template stores them.
        for (const char* key : {"image", "imagearc", "imagerotated"})
        {
            const ZeHashedString name(ZeString::FromLatin1(key));
            if (templateCopy.HasAttribute(name))
            {
                ZeString text = templateCopy.GetAttribute().ToString();
                text.Append(suffix);
                templateCopy.SetAttribute(name, ZeVariant(text));
            }
        }
        keys = &templateCopy;
    }
    ZeXMLElement& v = *keys;

    LoadTemplateImageKey(images, v, "image", imageMap, adjustment, folder);
    LoadTemplateImageKey(disabledImages, v, "imagedisabled", imageMap, adjustment, folder);
    static const ZeHashedString kArc("imagearc");
    static const ZeHashedString kRotated("imagerotated");
    static const ZeHashedString kHighlight("imagehighlight");
    // For arc, rotated and highlight images the disabled set is read only along with its normal
    // key, because PaintLayers skips a layer whose normal set is empty.
    if (v.HasAttribute(kArc))
    {
        LoadTemplateImageKey(arcImages, v, "imagearc", imageMap, adjustment, folder);
        LoadTemplateImageKey(disabledArcImages, v, "imagearcdisabled", imageMap, adjustment, folder);
    }
    if (v.HasAttribute(kRotated))
    {
        LoadTemplateImageKey(rotatedImages, v, "imagerotated", imageMap, adjustment, folder);
        LoadTemplateImageKey(disabledRotatedImages, v, "imagerotateddisabled", imageMap, adjustment, folder);
    }
    if (v.HasAttribute(kHighlight))
    {
        LoadTemplateImageKey(highlightImages, v, "imagehighlight", imageMap, adjustment, folder);
        LoadTemplateImageKey(disabledHighlightImages, v, "imagehighlightdisabled", imageMap, adjustment, folder);
    }

    static const ZeHashedString kBaseAngle("baseangle");
    // Degrees become radians here. The default of 40 leaves 40 degrees free on each side of the
    // turn, so the arc and the rotated image sweep 360 - 80 = 280 degrees.
    baseAngle = (v.HasAttribute(kBaseAngle) ? v.GetAttribute().ToDouble() : 40.0) * 0.017453292519943295;
    fillerInverted = ReadTemplateFlag(v, "fillerinverted", false);
    alwaysShowArc = ReadTemplateFlag(v, "alwaysshowarc", false);
    blend = ReadTemplateFlag(v, "blend", false);

    // Keys read from element rather than v belong to the item even when a template supplies the
    // images. The disabled alpha is set here, outside the text block below, because ChooseLayer
    // needs it for knobs without a value text too.
    textTemplate.disabledAlpha = GetTemplateDisabledAlpha(element);
    bitmapAlpha = static_cast<uint8_t>(ReadTemplateInt(element, "bitmapalpha", 255));
    flags.roundHitArea = ReadTemplateFlag(element, "circular", false);

    // Frames: by "count", else by "height", else square frames of the strip's width.
    bool countByKey = false;
    static const ZeHashedString kCount("count");
    if (v.HasAttribute(kCount))
    {
        // At least 1, since the nominal height is divided by this count below.
        frameCount = std::max(1, v.GetAttribute().ToInt());
        countByKey = true;
    }
    else
        frameCount = !arcImages.IsEmpty() || !rotatedImages.IsEmpty() || !highlightImages.IsEmpty() ? 1 : 2;

    ZeImageVariants* main = GetMainImages();
    const ZePoint nominal = main != nullptr ? GetNominalSize(*main) : ZePoint{};
    // An image without pixels gives no frames (and nothing to divide by); "size" may still give the
    // height, else the load fails below.
    if (main != nullptr && nominal.x > 0 && nominal.y > 0)
    {
        size.width = nominal.x;
        static const ZeHashedString kHeight("height");
        if (countByKey)
            frameHeight = nominal.y / frameCount;
        else if (v.HasAttribute(kHeight))
        {
            frameHeight = v.GetAttribute().ToInt();
            // The test for zero or less comes first, so the remainder is never taken by zero. A
            // strip 640 high with "height" 64 passes and gives 10 frames; 650 is refused.
            if (frameHeight <= 0 || nominal.y % frameHeight != 0)
                throw ZeException(
                    "ZeTemplateKnob::LoadTemplate",
                    ZeFormatter("Incorrect image size {1} not vertically divisible by ImageHeight {0}.")
                        .AddInteger(frameHeight)
                        .AddString(ZeFormatter("{0},{1}").AddInteger(nominal.x).AddInteger(nominal.y).GetText()));
            frameCount = std::max(1, nominal.y / frameHeight);
        }
        else if (autoFrames)
        {
            // A strip of 64 by 640 gives 10 frames of 64, and one of 64 by 700 gives 10 frames of
            // 70. An image wider than high gives one frame of its full height. squareFrames makes
            // PaintLayers count again for each variant it paints.
            frameCount = std::max(1, nominal.y / nominal.x);
            squareFrames = true;
            frameHeight = std::max(1, nominal.y / frameCount);
        }
    }

    static const ZeHashedString kSize("size");
    if (v.HasAttribute(kSize))
    {
        // The given width replaces the image's, but the given height counts only when no frame
        // height came from the images.
        const ZePoint given = v.GetAttributePoint(kSize, ZePoint{});
        size.width = given.x;
        if (frameHeight <= 0)
            frameHeight = given.y;
    }
    if (frameHeight < 1)
        throw ZeException("ZeTemplateKnob::LoadTemplate", "Height not available.");

    // Fillers reveal the images in steps (or continuously with a single entry 0).
    static const ZeHashedString kFillerX("fillerx");
    static const ZeHashedString kFillerY("fillery");
    if (v.HasAttribute(kFillerX))
    {
        // A filler uncovers one whole picture instead of choosing a frame, so the strip becomes a
        // single frame of full height.
        AppendIntegers(v.GetAttribute().ToString(), fillerX);
        frameHeight = nominal.y;
        frameCount = 1;
    }
    if (v.HasAttribute(kFillerY))
    {
        AppendIntegers(v.GetAttribute().ToString(), fillerY);
        frameHeight = nominal.y;
        frameCount = 1;
    }
    else
    {
        const int32_t autoFillerY = ReadTemplateInt(v, "autofillery", 0);
        if (autoFillerY != 0)
        {
            // The entries are top edges for the clip in PaintStandardLook, falling as the value
            // rises. With 4 frames and a height of 100 they are 100, 75, 50, 25, 0: at position 0
            // the clip starts below the last row and nothing shows, at 1 the whole picture does.
            // The product is taken in 64 bits so that it cannot overflow.
            frameHeight = nominal.y;
            if (autoFillerY == 2)
                fillerY.Add(0);
            else
                for (int32_t n = frameCount; n >= 0; --n)
                    fillerY.Add(static_cast<int32_t>(static_cast<int64_t>(n) * frameHeight / frameCount));
            // Reset only after the loop, which takes its number of steps from the old count.
            frameCount = 1;
        }
        else
        {
            // Asked only when neither "fillery" nor "autofillery" is in force, so the vertical
            // filler wins when an item has both automatic keys.
            const int32_t autoFillerX = ReadTemplateInt(v, "autofillerx", 0);
            if (autoFillerX != 0)
            {
                // The entries are right edges, rising with the value: 4 frames and a width of 200
                // give 0, 50, 100, 150, 200.
                const int32_t width = GetNominalSize(images).x;
                frameHeight = nominal.y;
                if (autoFillerX == 2)
                    fillerX.Add(0);
                else
                    for (int32_t i = 0; i <= frameCount; ++i)
                        fillerX.Add(static_cast<int32_t>(static_cast<int64_t>(i) * width / frameCount));
                frameCount = 1;
            }
        }
    }

    static const ZeHashedString kCorner("corner");
    corner = element.GetAttributePoint(kCorner, ZePoint{});

    unitsInside = ReadTemplateFlag(element, "unitsinside", false);
    if (unitsInside)
    {
        unitsInsideWhenDragging = ReadTemplateFlag(element, "unitsinsidewhendragging", false);
        unitsDepthWhenNotDragging =
            static_cast<uint8_t>(ReadTemplateInt(element, "unitsinsidedepthwhennotdragging", 255));
        unitsColor = ZeColor::FromHexString(element.GetAttributeString(ZeHashedString("unitsinsidecolor"), "FFFFFFFF"));
        static const ZeHashedString kBackground("unitsinsidebgcolor");
        // Without the key the background is fully transparent, and PaintValueText then skips the
        // fill.
        unitsBackgroundColor = element.HasAttribute(kBackground)
                                   ? ZeColor::FromHexString(element.GetAttribute().ToString())
                                   : ZeColor::FromRGBA(0, 0, 0, 0);
        unitsBorder = element.GetAttributePoint(ZeHashedString("unitsinsideborder"), ZePoint{});
        textTemplate.Load(element);
    }
    horizontalDrag = !ReadTemplateFlag(element, "verticaldragging", true);
    // Set last, because the fillers above may have replaced the frame height. The control is as
    // high as one frame, not as the strip.
    size.height = frameHeight;
}
