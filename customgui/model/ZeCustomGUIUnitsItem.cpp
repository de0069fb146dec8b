// ZeCustomGUIUnitsItem and ZeCustomGUIMenuItem: Store, scaling and colour inversion.
#include "customgui/model/ZeCustomGUIUnitsItem.h"

#include "core/ZeException.h"
#include "customgui/model/ZeCustomGUIButtonItem.h"
#include "customgui/model/ZeCustomGUIKeys_Internal.h"
#include "templates/ZeTemplateCollection.h"

using ze::detail::ZeCustomGUIKeys;

// Moves the settings of the Units and Menu items between memory and a project element, and changes
// them in place for scaling and colour inversion. One Store serves both loading and saving: the
// key helper takes the direction from the context, and the group picks the blocks of keys that
// take part. The Menu's Store runs the Units' Store first and then adds its own keys.
ZeCustomGUIUnitsItem::ZeCustomGUIUnitsItem()
    : ZeCustomGUIUnitsItem("Units", true)
{
    // The display templates are in place before the item's first load or paint asks for one.
    ZeTemplateCollection::GetDisplays();
}

// The flag sets three members that belong together: with a template the resize starts at 1.0,
// without one at 0.5. Store uses the same two numbers as defaults of "Resize", so change both
// places together.
ZeCustomGUIUnitsItem::ZeCustomGUIUnitsItem(const char* type, bool withTemplate)
    : ZeCustomGUIItem(type, 256, 64)
    , templateSupport(withTemplate)
    , enableTemplate(withTemplate)
    , resize(withTemplate ? 1.0 : 0.5)
{
    shadowSupport = true;
}

ZeCustomGUIUnitsItem::~ZeCustomGUIUnitsItem() = default;

void ZeCustomGUIUnitsItem::Store(ZeStoreContext& context, bool withIdentity, int32_t group)
{
    ZeCustomGUIItem::Store(context, withIdentity, group);
    ZeCustomGUIKeys keys(context);
    using namespace ZeCustomGUIGroup;
    keys.Preset("PresetFont", fontPreset);
    if (group == kAll)
        keys.Bool("Static", isStatic, false);
    if (group == kAll || group == kText)
    {
        keys.Real("TextDepth", textDepth, 1.0);
        keys.Name("TextFont", textFont, ZeCustomGUIEnum::TextRole);
        keys.Pair("TextShift", textShiftX, textShiftY);
        keys.Color("TextColor", textColor, ZeColor::FromRGBA(255, 255, 255, 255));
        keys.Name("TextLayout", textLayout, ZeCustomGUIEnum::TextLayout);
        textTransform.Store(context);
    }
    if (group == kAll || group == kHighlight)
    {
        keys.Bool("EnableHL", enableHighlight, true);
        keys.Bool("HLCollapsed", highlightCollapsed, false);
        keys.Real("HLDepth", highlightDepth, 0.2);
        keys.Color("HLColor", highlightColor, ZeColor::FromRGBA(255, 255, 255, 0));
        keys.Pair("HLBorder", highlightBorderX, highlightBorderY);
    }
    if (group == kAll || group == kImages)
    {
        if (templateSupport)
        {
            keys.Bool("EnableTemplate", enableTemplate, false);
            // Unlike its neighbours, this key is written on each save, and a missing attribute
            // leaves the member as it is. GetAttribute takes no name: it reads what the
            // HasAttribute call just before it found, so nothing may come between the two.
            if (keys.IsSaving())
                keys.GetElement().SetAttribute(ZeHashedString("TemplateCollapsed"), ZeVariant(templateCollapsed));
            else if (keys.GetElement().HasAttribute(ZeHashedString("TemplateCollapsed")))
                templateCollapsed = keys.GetElement().GetAttribute().ToBool();
        }
        keys.Real("Resize", resize, templateSupport ? 1.0 : 0.5);
        keys.Real("TemplateDepth", templateDepth, 1.0);
        keys.Template("Template", templateName, templateIndex, ZeTemplateCollection::GetDisplays(), templateList);
    }
    if (group == kAll || group == kColorize)
    {
        keys.ColorizeGroup(colorizeCollapsed, colorAdjustment);
    }
}

void ZeCustomGUIUnitsItem::Scale(double factor)
{
    ze::detail::ScaleRounded(textShiftX, factor);
    ze::detail::ScaleRounded(textShiftY, factor);
    // The resize is a real and is multiplied without rounding, unlike the whole-number shifts
    // above: 0.5 scaled by 1.5 gives 0.75.
    resize *= factor;
    ZeCustomGUIItem::Scale(factor);
}

// The Menu's override repeats these two calls instead of calling this method, so a colour added
// here has to be added there as well.
void ZeCustomGUIUnitsItem::InvertColors()
{
    colorAdjustment.Invert();
    textColor.InvertBrightness();
}

ZeCustomGUIMenuItem::ZeCustomGUIMenuItem()
    : ZeCustomGUIUnitsItem("Menu", false)
{
}

ZeCustomGUIMenuItem::~ZeCustomGUIMenuItem()
{
    // The arrays hold raw pointers to images and names that the menu owns. They are released here
    // while both arrays still exist, since members are destroyed after this body.
    ze::detail::ClearValueImages(valueImages, valueImageNames);
}

void ZeCustomGUIMenuItem::Store(ZeStoreContext& context, bool withIdentity, int32_t group)
{
    ZeCustomGUIUnitsItem::Store(context, withIdentity, group);
    ZeCustomGUIKeys keys(context);
    using namespace ZeCustomGUIGroup;
    if (group == kAll)
    {
        keys.Bool("ClickSwitch", clickSwitch, false);
        keys.Int("Custom", custom, 0);
        keys.Bool("HideCategory", hideCategory, false);
        // "Custom" has to be read before this test, because on load the value just read decides
        // whether the image key is looked at. With 0 the image in memory is neither saved nor
        // replaced.
        if (custom != 0)
            keys.Image("Image", image);
    }
    if (group == kAll || group == kImages)
        keys.Pair("Corner", cornerX, cornerY);
    if (group == kAll || group == kMenuArrows)
    {
        keys.Preset("PresetMenuArrows", arrowsPreset);
        keys.Bool("ShowArrows", showArrows, false);
        keys.Bool("ArrowsCollapsed", arrowsCollapsed, true);
        keys.Bool("InvertArrowColors", invertArrowColors, false);
        keys.Real("ArrowSize", arrowSize, 0.3);
        keys.Real("ArrowWidening", arrowWidening, 1.0);
        keys.Real("ArrowDistance", arrowDistance, 0.0);
        keys.Length("ArrowWidth", arrowWidth, 0);
        keys.Color("ArrowColor", arrowColor, ZeColor::FromRGBA(0, 0, 0, 255));
        keys.Color("ArrowFillColor", arrowFillColor, ZeColor::FromRGBA(0, 0, 0, 255));
    }
    // Value images take part only in a full store with identity. Loading a single group, or
    // everything without identity, leaves the menu's present value images and their flags alone.
    if (group != kAll || !withIdentity)
        return;
    keys.Bool("EnableValueImages", enableValueImages, false);
    keys.Bool("ValueImagesIncludeText", valueImagesIncludeText, false);
    keys.Bool("ValueImagesCollapsed", valueImagesCollapsed, true);
    // A damaged value image list does not end the item's load: the failure is logged and the
    // images read before it stay.
    try
    {
        ze::detail::StoreValueImages(context, enableValueImages, valueImages, valueImageNames);
    }
    catch (const ZeException&)
    {
        ZeLogSystemException("Store value image");
    }
}

void ZeCustomGUIMenuItem::InvertColors()
{
    colorAdjustment.Invert();
    textColor.InvertBrightness();
    arrowColor.InvertBrightness();
    arrowFillColor.InvertBrightness();
}

// Hands out the address of the member itself, so writing through index changes this item's
// template. The Menu inherits this and answers true as well, although its templateSupport is
// false.
bool ZeCustomGUIUnitsItem::GetTemplateSlot(ZeTemplateCollection*& collection, int32_t*& index)
{
    collection = &ZeTemplateCollection::GetDisplays();
    index = &templateIndex;
    return true;
}
