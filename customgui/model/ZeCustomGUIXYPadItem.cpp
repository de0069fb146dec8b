// ZeCustomGUIXYPadItem: Store, scaling, colour inversion and the working images.
#include "customgui/model/ZeCustomGUIXYPadItem.h"

#include "core/ZeException.h"
#include "customgui/model/ZeCustomGUIKeys_Internal.h"
#include "templates/ZeTemplateCollection.h"

using ze::detail::ZeCustomGUIKeys;

namespace
{
// A colour key written when any byte is not 0.
void StoreColorOrZero(ZeCustomGUIKeys& keys, const char* key, ZeColor& color)
{
    // A new item's colorBg (255, 0, 0, 0) therefore gets written, while its colorLines (0, 0, 0,
    // 0) does not.
    keys.Color(key, color, ZeColor{});
}
} // namespace

ZeCustomGUIXYPadItem::ZeCustomGUIXYPadItem()
    : ZeCustomGUIItem("XYPad", 256, 256)
{
    shadowSupport = true;
    hasTarget2 = true;
    // The locator and background templates are in place before the first load or paint.
    ZeTemplateCollection::GetXYPads();
    ZeTemplateCollection::GetDisplays();
}

ZeCustomGUIXYPadItem::~ZeCustomGUIXYPadItem() = default;

// The same calls save and load, with the context deciding the direction. kAll covers every block,
// while a single group touches only its own block after the base class has run.
void ZeCustomGUIXYPadItem::Store(ZeStoreContext& context, bool withIdentity, int32_t group)
{
    ZeCustomGUIItem::Store(context, withIdentity, group);
    ZeCustomGUIKeys keys(context);
    using namespace ZeCustomGUIGroup;
    if (group == kAll)
    {
        // Must come before the image block, which tests custom: when everything is loaded, the
        // value just read decides between own images and templates. With kImages alone, the item's
        // current value decides.
        keys.Int("Custom", custom, 0);
        // The 1.0 passed here is not the starting value of a new pad, which the class sets to 0.3.
        keys.Real("Resize", resize, 1.0);
        keys.Real("ResizeBg", resizeBg, 1.0);
        keys.Real("TemplateDepth", templateDepth, 1.0);
        keys.Real("TemplateDepthBg", templateDepthBg, 1.0);
        StoreColorOrZero(keys, "ColorBg", colorBg);
        StoreColorOrZero(keys, "ColorLines", colorLines);
        keys.Pair("Border", borderX, borderY);
        keys.Bool("PaintLines", paintLines, true);
        keys.Bool("ColoredLines", coloredLines, true);
    }
    if (group == kAll || group == kColorize)
    {
        keys.ColorizeGroup(colorizeCollapsed, colorAdjustment);
    }
    if (group == kAll || group == kColorizeBackground)
    {
        keys.Preset("PresetColorizeBg", colorizeBgPreset);
        // The collapsed flag and the adjustment both go through this sub-context, which keeps the
        // background's keys apart from the locator's.
        ZeStoreContext sub = keys.Sub(ZeString("ColorizeBg"));
        ZeCustomGUIKeys subKeys(sub);
        subKeys.Bool("Collapsed", colorizeBgCollapsed, false);
        backgroundColorAdjustment.Store(sub);
    }
    if (group == kAll || group == kImages)
    {
        if (custom != 0)
        {
            keys.Image("Image", image);
            keys.Image("ImageBg", imageBg);
            // UpdateImages compares adjustments, not bitmaps, so without the flag newly loaded
            // images would go unnoticed.
            if (!keys.IsSaving())
                reloadImages = true;
        }
        else
        {
            keys.Template("Template", templateName, templateIndex, ZeTemplateCollection::GetXYPads(), templateList);
            keys.Template("TemplateBg", backgroundTemplateName, backgroundTemplateIndex,
                          ZeTemplateCollection::GetDisplays(), backgroundTemplateList);
        }
    }
}

// Borders are integers and get rounded, so repeated scaling can drift. The resize factors stay
// exact to double precision: 0.3 scaled by 1.5 gives 0.45. The template depths are left alone.
void ZeCustomGUIXYPadItem::Scale(double factor)
{
    ze::detail::ScaleRounded(borderX, factor);
    ze::detail::ScaleRounded(borderY, factor);
    resize *= factor;
    resizeBg *= factor;
    ZeCustomGUIItem::Scale(factor);
}

// Changes only the settings. The working images follow at the next UpdateImages, which sees that
// the adjustments differ from the applied ones.
void ZeCustomGUIXYPadItem::InvertColors()
{
    colorAdjustment.Invert();
    backgroundColorAdjustment.Invert();
    colorBg.InvertBrightness();
    colorLines.InvertBrightness();
}

// The locator and the background are checked separately, so changing one does not rebuild the
// other. The keys are stored at the very end: if either template is missing, the next call starts
// from the old keys and throws again until the index is valid.
void ZeCustomGUIXYPadItem::UpdateImages()
{
    const auto missing = [] { throw ZeException(ZeString(), ZeString("Requested template does not exist."), 0); };
    if (custom != 0)
    {
        // Both parts read reloadImages, so it may be cleared only after the second one.
        if (!colorAdjustment.IsEqual(m_appliedAdjustment) || reloadImages)
        {
            workingImage = image;
            workingImage.AdjustColors(colorAdjustment);
        }
        if (!backgroundColorAdjustment.IsEqual(m_appliedBackgroundAdjustment) || reloadImages)
        {
            workingBackground = imageBg;
            workingBackground.AdjustColors(backgroundColorAdjustment);
        }
    }
    else
    {
        if (templateIndex != m_loadedIndex || !colorAdjustment.IsEqual(m_appliedAdjustment) || reloadImages)
        {
            const ZeTemplateCollection& pads = ZeTemplateCollection::GetXYPads();
            const bool inside = templateIndex >= 0 && templateIndex < pads.Count();
            // The name follows the index, and is emptied before the throw when the index is out of
            // range.
            templateName = inside ? pads.GetItem(templateIndex).id : ZeString();
            if (!inside)
                missing();
            ZeXMLElement& element = *pads.GetItem(templateIndex).element;
            LoadTemplateImage(workingImage, pads.GetFolder(), element.GetAttributeString("image", ZeString()));
            if (colorAdjustment.IsActive())
                workingImage.AdjustColors(colorAdjustment);
        }
        if (backgroundTemplateIndex != m_loadedBackgroundIndex ||
            !backgroundColorAdjustment.IsEqual(m_appliedBackgroundAdjustment) || reloadImages)
        {
            const ZeTemplateCollection& displays = ZeTemplateCollection::GetDisplays();
            const bool inside = backgroundTemplateIndex >= 0 && backgroundTemplateIndex < displays.Count();
            backgroundTemplateName = inside ? displays.GetItem(backgroundTemplateIndex).id : ZeString();
            if (!inside)
                missing();
            ZeXMLElement& element = *displays.GetItem(backgroundTemplateIndex).element;
            LoadTemplateImage(workingBackground, displays.GetFolder(), element.GetAttributeString("image", ZeString()));
            if (backgroundColorAdjustment.IsActive())
                workingBackground.AdjustColors(backgroundColorAdjustment);
            const ZePoint corner = element.GetAttributePoint("corner", ZePoint{});
            backgroundCornerX = corner.x;
            backgroundCornerY = corner.y;
            // A negative borderX asks for the template's own border, as after a new background is
            // picked. Only X is tested, but both values are replaced. A border of 0 or more is
            // kept when the background reloads, for example after a colour change.
            if (borderX < 0)
            {
                // Falls back to "corner": a template with corner 12, 8 and no "contentcorner"
                // gives a border of 12, 8.
                const ZePoint content = element.GetAttributePoint("contentcorner", corner);
                borderX = content.x;
                borderY = content.y;
            }
        }
    }
    m_loadedIndex = templateIndex;
    m_loadedBackgroundIndex = backgroundTemplateIndex;
    m_appliedAdjustment = colorAdjustment;
    m_appliedBackgroundAdjustment = backgroundColorAdjustment;
    reloadImages = false;
}

// Hands out a pointer into this item, so it is valid only while the item lives. An index written
// through it takes effect at the next UpdateImages, which also refreshes the name. The background
// template is not offered here.
bool ZeCustomGUIXYPadItem::GetTemplateSlot(ZeTemplateCollection*& collection, int32_t*& index)
{
    collection = &ZeTemplateCollection::GetXYPads();
    index = &templateIndex;
    return true;
}
