// ZeCustomGUIValueItem, ZeCustomGUIKnobItem and ZeCustomGUISliderItem: Store, scaling, colour
// inversion and the knob's frame size.
#include "customgui/model/ZeCustomGUIValueItem.h"

#include "customgui/model/ZeCustomGUIKeys_Internal.h"
#include "io/xml/ZeXMLElement.h"
#include "templates/ZeTemplateCollection.h"

#include <algorithm>

using ze::detail::ScaleRounded;
using ze::detail::ZeCustomGUIKeys;

// Loads and saves the settings of the knob and the slider, scales them, inverts their colours and
// works out the knob's frame height. Each Store runs the base item's part first and then the key
// blocks that the group selects, with the units-inside block shared through one method. The custom
// setting picks between own images and templates, so only the image keys of the current mode are
// handled and the fields of the other mode keep what they hold. Loading own images flags the
// working images, which UpdateImages rebuilds later.
ZeCustomGUIValueItem::ZeCustomGUIValueItem(const char* type, int32_t defaultWidth, int32_t defaultHeight,
                                           ZeCustomGUIEnum positions)
    : ZeCustomGUIItem(type, defaultWidth, defaultHeight)
    , unitsInsidePos(ZeCustomGUIDefaultIndex(positions))
    , m_positions(positions)
{
    shadowSupport = true;
}

ZeCustomGUIValueItem::~ZeCustomGUIValueItem() = default;

// Tests the group itself, so both Stores call it without a condition. The position names come from
// m_positions, given at construction, which is why "UnitsInsidePos" is read against different
// names for a knob than for a slider.
void ZeCustomGUIValueItem::StoreUnitsInside(ZeStoreContext& context, int32_t group)
{
    if (group != ZeCustomGUIGroup::kAll && group != ZeCustomGUIGroup::kUnitsInside)
        return;
    ZeCustomGUIKeys keys(context);
    keys.Preset("PresetUnitsInside", unitsInsidePreset);
    keys.Bool("ShowUnitsInside", showUnitsInside, false);
    keys.Bool("UnitsInsideWhenDragging", unitsInsideWhenDragging, false);
    keys.Real("UnitsInsideDepthWhenNotDragging", unitsInsideDepthWhenNotDragging, 1.0);
    keys.Bool("UnitsInsideCollapsed", unitsInsideCollapsed, true);
    keys.Bool("UnitsInsideSpaceIsNewline", unitsInsideSpaceIsNewline, false);
    keys.Text("UnitsInsideSpaceChars", unitsInsideSpaceChars, ZeString(" "));
    keys.Bool("UnitsInsideUpperCase", unitsInsideUpperCase, false);
    keys.Name("UnitsInsideFont", unitsInsideFont, ZeCustomGUIEnum::TextRole);
    keys.Real("UnitsInsideDepth", unitsInsideDepth, 1.0);
    keys.Real("UnitsInsideBgDepth", unitsInsideBgDepth, 1.0);
    keys.Color("UnitsInsideColor", unitsInsideColor, ZeColor::FromRGBA(255, 255, 255, 255));
    keys.Color("UnitsInsideBgColor", unitsInsideBgColor, ZeColor::FromRGBA(0, 0, 0, 0));
    keys.RealPair("UnitsInsideBorder", unitsInsideBorderX, unitsInsideBorderY, 0.0, 0.0, false, false);
    keys.Pair("UnitsInsideSize", unitsInsideSizeX, unitsInsideSizeY);
    keys.Name("UnitsInsidePos", unitsInsidePos, m_positions);

    static const ZeHashedString kShift("UnitsInsideShift");
    ZeXMLElement& element = keys.GetElement();
    // Only loading has to tell two stored forms apart: a text without a decimal point holds
    // pixels, one with a point holds fractions of the item's size.
    if (!keys.IsSaving() && element.HasAttribute(kShift))
    {
        const ZeString text = element.GetAttribute().ToString();
        if (text.FindChar(u'.') < 0)
        {
            // The older form held whole pixels; an item without a width or height gets no shift.
            const ZePoint pixels = ZeXMLElement::ParsePointText(text);
            // Divides by the item's present size, so width and height must be set before this
            // runs: 16 pixels on a width of 256 give 0.0625. The cast comes before the division,
            // as whole-number division would give 0 here.
            unitsInsideShiftX = width != 0 ? static_cast<double>(pixels.x) / width : 0.0;
            unitsInsideShiftY = height != 0 ? static_cast<double>(pixels.y) / height : 0.0;
            // Leaving here keeps the call below from reading the same text again as fractions,
            // which would turn 16 pixels into 16 times the width.
            return;
        }
    }
    keys.RealPair("UnitsInsideShift", unitsInsideShiftX, unitsInsideShiftY, 0.0, 0.0, false, false);
}

// ---- Knob ----

ZeCustomGUIKnobItem::ZeCustomGUIKnobItem()
    : ZeCustomGUIValueItem("Knob", 256, 256, ZeCustomGUIEnum::KnobUnitsInsidePosition)
{
    square = true;
    shadowFollowsKind = true;
    // The knob templates are in place before the item's first load or paint asks for one.
    ZeTemplateCollection::GetKnobs();
}

ZeCustomGUIKnobItem::~ZeCustomGUIKnobItem() = default;

void ZeCustomGUIKnobItem::Store(ZeStoreContext& context, bool withIdentity, int32_t group)
{
    ZeCustomGUIItem::Store(context, withIdentity, group);
    ZeCustomGUIKeys keys(context);
    using namespace ZeCustomGUIGroup;
    if (group == kAll)
    {
        // Read before the image block below, which branches on it. When only the image group is
        // stored, this key is not touched and the mode the item already has decides which image
        // keys are used.
        keys.Int("Custom", custom, 0);
        keys.Bool("Static", isStatic, false);
        keys.Bool("RenderTextToBackground", renderToBackground, true);
        keys.Bool("ControlIfPossible", controlIfPossible, true);
        keys.Real("TemplateDepth", templateDepth, 1.0);
        keys.Bool("Circular", circular, false);
    }
    if (group == kAll || group == kColorize)
    {
        keys.ColorizeGroup(colorizeCollapsed, colorAdjustment);
    }
    if (group == kAll || group == kText)
    {
        keys.Preset("PresetName", namePreset);
        // A new knob starts with its name shown, while a missing key reads as hidden. The two
        // values are separate: changing the default here changes how stored knobs without the key
        // load.
        keys.Bool("ShowName", showName, false);
        keys.Bool("NameCollapsed", nameCollapsed, true);
        keys.Bool("NameAbove", nameAbove, true);
        keys.Bool("NameUpperCase", nameUpperCase, false);
        keys.Real("NameDepth", nameDepth, 1.0);
        keys.Name("NameFont", nameFont, ZeCustomGUIEnum::TextRole);
        keys.Length("NameShiftX", nameShiftX, 0);
        keys.Length("NameShiftY", nameShiftY, 0);
        keys.Color("NameColor", nameColor, ZeColor::FromRGBA(255, 255, 255, 255));
        keys.Name("NameOp", nameOp, ZeCustomGUIEnum::PixelOperation);
    }
    if (group == kAll || group == kUnits)
    {
        keys.Preset("PresetUnits", unitsPreset);
        keys.Bool("ShowUnits", showUnits, false);
        keys.Bool("UnitsCollapsed", unitsCollapsed, true);
        keys.Bool("ShowUnitDots", showUnitDots, true);
        keys.Bool("ShowUnitText", showUnitText, true);
        // The unit texts go only with identity. Loading the units group without it keeps the
        // knob's own texts while their font, distances and colours change.
        if (withIdentity)
            keys.Text("Units", units, ZeString("Min;Max"));
        keys.Real("UnitDepth", unitDepth, 0.8);
        keys.Name("UnitsFont", unitsFont, ZeCustomGUIEnum::TextRole);
        keys.Length("UnitDotSize", unitDotSize, 5);
        keys.Length("UnitDotLength", unitDotLength, 0);
        keys.Length("UnitDistance", unitDistance, 0);
        keys.Length("UnitCenterShift", unitCenterShift, 0);
        keys.Length("UnitDotDistance", unitDotDistance, 0);
        keys.Real("UnitXStretch", unitXStretch, 1.0);
        keys.Color("UnitColor", unitColor, ZeColor::FromRGBA(255, 255, 255, 255));
        keys.Color("UnitDotColor", unitDotColor, ZeColor::FromRGBA(255, 255, 255, 255));
    }
    StoreUnitsInside(context, group);
    for (int32_t n = 0; n < 2; ++n)
        if (group == kAll || group == kKnobBorder0 + n)
        {
            // Each border gets a sub-context of its own, named "Border0" or "Border1", so the two
            // can use the same key names. Group kKnobBorder0 handles the first one alone, the next
            // group number the second.
            ZeString subName("Border");
            subName.Append(ZeString::FromInteger(n));
            ZeStoreContext sub = keys.Sub(subName);
            borders[n].Store(sub);
        }
    if (group == kAll || group == kImages)
    {
        if (custom != 0)
        {
            keys.Int("OverrideCount", overrideCount, 0);
            keys.Length("OverrideHeight", overrideHeight, 0);
            keys.Bool("Blend", blend, false);
            keys.Real("BaseAngle", baseAngle, 40.0);
            keys.Image("Image", image);
            keys.Image("ImageArc", imageArc);
            keys.Image("ImageRotated", imageRotated);
            if (!keys.IsSaving())
            {
                // The pictures have just changed, so the working images made from them are out of
                // date. The frame size depends on both override keys and the three images, so it
                // is worked out after all of them are read.
                reloadImages = true;
                UpdateFrameSize();
            }
        }
        else
        {
            keys.Template("Template", templateName, templateIndex, ZeTemplateCollection::GetKnobs(), templateList);
        }
    }
}

// The loop goes over pointers so that one statement changes the members themselves: with a factor
// of 2 a dot size of 5 becomes 10. The units-inside shift is not in the list because it is held as
// a fraction of the item's size.
void ZeCustomGUIKnobItem::Scale(double factor)
{
    for (int32_t* value :
         {&nameShiftX, &nameShiftY, &unitDotSize, &unitDotLength, &unitDistance, &unitDotDistance, &unitCenterShift})
        ScaleRounded(*value, factor);
    unitXStretch *= factor;
    for (ZeCustomGUIBorderImage& b : borders)
    {
        ScaleRounded(b.shiftX, factor);
        ScaleRounded(b.shiftY, factor);
    }
    ZeCustomGUIItem::Scale(factor);
}

void ZeCustomGUIKnobItem::InvertColors()
{
    colorAdjustment.Invert();
    borders[0].colorAdjustment.Invert();
    borders[1].colorAdjustment.Invert();
    nameColor.InvertBrightness();
    unitColor.InvertBrightness();
    unitDotColor.InvertBrightness();
}

// Template mode returns at once and leaves frameSize as it was. For own images the height override
// beats the count, and the count beats the image width. With a strip 64 wide and 4096 high, a
// count of 32 gives 128, no override gives 64, and an override height of 100 gives 100 whatever
// the count.
void ZeCustomGUIKnobItem::UpdateFrameSize()
{
    if (custom == 0)
        return;
    // An image is taken only when both of its sides are non-zero, in the order main, arc, rotated.
    // The rotated image is the last resort and is not tested, so with all three empty and no
    // height override the result is 0.
    const ZeBitmap* picked = image.GetWidth() != 0 && image.GetHeight() != 0 ? &image : &imageArc;
    if (picked->GetWidth() == 0 || picked->GetHeight() == 0)
        picked = &imageRotated;
    // Zero or less means not set for both overrides, which also keeps a count of zero out of the
    // division. The division drops the remainder: 1000 pixels by 3 frames give 333.
    if (overrideHeight > 0)
        frameSize = overrideHeight;
    else if (overrideCount > 0)
        frameSize = picked->GetHeight() / overrideCount;
    else
        frameSize = picked->GetWidth();
}

// ---- Slider ----

ZeCustomGUISliderItem::ZeCustomGUISliderItem()
    : ZeCustomGUIValueItem("Slider", 48, 256, ZeCustomGUIEnum::SliderUnitsInsidePosition)
{
    // The slider and track templates are in place before the item's first load or paint.
    ZeTemplateCollection::GetSliders();
    ZeTemplateCollection::GetSliderBackgrounds();
}

ZeCustomGUISliderItem::~ZeCustomGUISliderItem() = default;

void ZeCustomGUISliderItem::Store(ZeStoreContext& context, bool withIdentity, int32_t group)
{
    ZeCustomGUIItem::Store(context, withIdentity, group);
    ZeCustomGUIKeys keys(context);
    using namespace ZeCustomGUIGroup;
    if (group == kAll)
    {
        keys.Int("Custom", custom, 0);
        keys.Bool("Static", isStatic, false);
        // The orientation goes only with identity, so loading the other settings without it does
        // not turn the slider.
        if (withIdentity)
            keys.Bool("Vertical", vertical, true);
        keys.Name("DraggingDirection", draggingDirection, ZeCustomGUIEnum::Direction);
        keys.Name("Direction", direction, ZeCustomGUIEnum::Direction);
        keys.Bool("AutoBgSmaller", autoBgSmaller, true);
        keys.Real("ShadowAlpha", shadowAlpha, 0.5);
        keys.Real("HighlightAlpha", highlightAlpha, 1.0);
        keys.Real("TemplateDepth", templateDepth, 1.0);
        keys.Real("TemplateDepthBg", trackTemplateDepth, 1.0);
        keys.Pair("BgSmaller", bgSmallerX, bgSmallerY);
        keys.Pair("BgShift", bgShiftX, bgShiftY);
        keys.Pair("CornerBgSize", cornerBgSizeX, cornerBgSizeY);
        keys.Length("Border", border, 0);
    }
    if (group == kAll || group == kBackground)
    {
        keys.Preset("PresetColorizeFill", colorizeFillPreset);
        keys.Bool("ShowColors", showColors, false);
        keys.Color("Color", color, ZeColor::FromRGBA(255, 0, 0, 255));
        keys.Color("ColorBg", colorBg, ZeColor::FromRGBA(0, 0, 0, 255));
    }
    if (group == kAll || group == kColorize)
    {
        keys.ColorizeGroup(colorizeCollapsed, colorAdjustment);
    }
    if (group == kAll || group == kColorizeBackground)
    {
        keys.Preset("PresetColorizeBg", colorizeBgPreset);
        static const ZeString kColorizeBg("ColorizeBg");
        // The fallback copies the thumb's adjustment, so the thumb block has to run before this
        // one in a full load. When the track group is loaded alone, the copy takes what the thumb
        // holds at that moment. Saving takes the other branch and writes the track's own values.
        if (!keys.IsSaving() && keys.GetElement().FindSubItem(kColorizeBg) == nullptr)
            trackColorAdjustment = colorAdjustment; // files from before the track had its own
        else
        {
            ZeStoreContext sub = keys.Sub(kColorizeBg);
            trackColorAdjustment.Store(sub);
        }
    }
    if (group == kAll || group == kUnits)
    {
        keys.Preset("PresetUnits", unitsPreset);
        keys.Bool("ShowUnits", showUnits, false);
        keys.Bool("UnitsCollapsed", unitsCollapsed, true);
        keys.Bool("ShowUnitText", showUnitText, true);
        keys.Bool("ShowUnitLines", showUnitLines, true);
        // The side of the marks goes only with a full store. Loading the units group alone leaves
        // them on the side where they are.
        if (group == kAll)
            keys.Bool("UnitRightBottom", unitRightBottom, false);
        keys.Bool("UnitBothSides", unitBothSides, false);
        if (withIdentity)
            keys.Text("Units", units, ZeString("Silence;;;0dBFS"));
        keys.Name("UnitsFont", unitsFont, ZeCustomGUIEnum::TextRole);
        keys.Length("UnitDistance", unitDistance, 0);
        keys.Length("UnitTextDistance", unitTextDistance, 8);
        keys.Length("UnitBorder", unitBorder, 0);
        keys.Length("UnitWidth", unitWidth, 3);
        keys.Length("UnitLength", unitLength, 20);
        keys.Length("UnitSmallWidth", unitSmallWidth, 3);
        keys.Length("UnitSmallLength", unitSmallLength, 10);
        // The stored number is taken first and limited afterwards, on load only: 500 becomes 64
        // and -2 becomes 0. Saving writes the value as held.
        keys.Int("UnitSmallCount", unitSmallCount, 3);
        // The small lines between two marks are drawn one by one: the count is read within its range.
        if (!keys.IsSaving())
            unitSmallCount = std::clamp(unitSmallCount, 0, kMaxUnitSmallCount);
        keys.Real("UnitTextDepth", unitTextDepth, 0.5);
        keys.Real("UnitLineDepth", unitLineDepth, 0.5);
        keys.Real("UnitSmallDepth", unitSmallDepth, 0.3);
        keys.Color("UnitTextColor", unitTextColor, ZeColor::FromRGBA(255, 255, 255, 255));
        keys.Color("UnitLineColor", unitLineColor, ZeColor::FromRGBA(255, 255, 255, 255));
        keys.Name("UnitOp", unitOp, ZeCustomGUIEnum::PixelOperation);
    }
    StoreUnitsInside(context, group);
    if (group == kAll || group == kImages)
    {
        if (custom != 0)
        {
            keys.Image("Image", image);
            keys.Image("ImageShadow", imageShadow);
            keys.Image("ImageBg", imageBg);
            keys.Image("ImageHighlight", imageHighlight);
            if (!keys.IsSaving())
                reloadImages = true;
        }
        else
        {
            // Thumb and track each pass a matching set of name, index, collection and list. An
            // index counts within its own collection, so mixing the sets would pick the wrong
            // template.
            keys.Template("Template", templateName, templateIndex, ZeTemplateCollection::GetSliders(), templateList);
            keys.Template("TemplateBg", trackTemplateName, trackTemplateIndex,
                          ZeTemplateCollection::GetSliderBackgrounds(), trackTemplateList);
        }
    }
}

void ZeCustomGUISliderItem::Scale(double factor)
{
    // A field is scaled here only if its address is in this list. With a factor of 2, a unit
    // length of 20 becomes 40.
    for (int32_t* value :
         {&cornerBgSizeX, &cornerBgSizeY, &bgSmallerX, &bgSmallerY, &bgShiftX, &bgShiftY, &border, &unitDistance,
          &unitTextDistance, &unitBorder, &unitWidth, &unitLength, &unitSmallWidth, &unitSmallLength, &unitSmallCount})
        ScaleRounded(*value, factor);
    ZeCustomGUIItem::Scale(factor);
}

// Thumb and track hold separate adjustments, so both are inverted. A track that took over the
// thumb's values on load stays equal to it.
void ZeCustomGUISliderItem::InvertColors()
{
    colorAdjustment.Invert();
    trackColorAdjustment.Invert();
    color.InvertBrightness();
    colorBg.InvertBrightness();
    unitTextColor.InvertBrightness();
    unitLineColor.InvertBrightness();
}

// Writing through index changes this knob's template, as it points to the member itself. The
// pointer is valid only as long as the knob lives.
bool ZeCustomGUIKnobItem::GetTemplateSlot(ZeTemplateCollection*& collection, int32_t*& index)
{
    collection = &ZeTemplateCollection::GetKnobs();
    index = &templateIndex;
    return true;
}

// Offers the thumb's template only: the track's index and collection are not reachable through
// this call.
bool ZeCustomGUISliderItem::GetTemplateSlot(ZeTemplateCollection*& collection, int32_t*& index)
{
    collection = &ZeTemplateCollection::GetSliders();
    index = &templateIndex;
    return true;
}
