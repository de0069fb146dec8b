// ZeCustomGUIPanelItem and ZeCustomGUITextItem: Store, scaling and colour inversion.
#include "customgui/model/ZeCustomGUIPanelItem.h"

#include "customgui/model/ZeCustomGUIKeys_Internal.h"
#include "templates/ZeTemplateCollection.h"

using ze::detail::ScaleRounded;
using ze::detail::ZeCustomGUIKeys;

// Stores, scales and inverts the settings of the panel and text items. Each Store runs the base
// class first, then lays a key helper over the same context and handles the sections that the
// group argument selects; kAll takes them all, while a single group leaves the other sections'
// fields alone. The same calls load and save, so a new setting needs one line in the right
// section. The defaults given there are what a file without the key loads as, and they can differ
// from the initial values in the header.
ZeCustomGUIPanelItem::ZeCustomGUIPanelItem()
    : ZeCustomGUIItem("Panel", 256, 256)
{
    shadowSupport = true;
    selectableOption = true;
    // The display templates are in place before the item's first load or paint asks for one.
    ZeTemplateCollection::GetDisplays();
}

ZeCustomGUIPanelItem::~ZeCustomGUIPanelItem() = default;

void ZeCustomGUIPanelItem::Store(ZeStoreContext& context, bool withIdentity, int32_t group)
{
    ZeCustomGUIItem::Store(context, withIdentity, group);
    ZeCustomGUIKeys keys(context);
    using namespace ZeCustomGUIGroup;
    // Corner rounding, compression and shift belong to no group of their own, so storing a single
    // group never touches them.
    if (group == kAll)
    {
        keys.Length("Round", round, 0);
        keys.Pair("Compress", compressX, compressY);
        keys.Pair("Shift", shiftX, shiftY);
    }
    if (group == kAll || group == kPanelBlur)
    {
        keys.Preset("PresetBlur", blurPreset);
        keys.Bool("EnableBlur", enableBlur, true);
        keys.Bool("BlurCollapsed", blurCollapsed, false);
        keys.Real("BlurAmount", blurAmount, 1.0);
        // No default is passed for a named setting: it comes from the name table, here 1,
        // "AlphaBlend", which must stay equal to the field's initial value if a new panel is to
        // write no key.
        keys.Name("BlurOp", blurOp, ZeCustomGUIEnum::PixelOperation);
    }
    if (group == kAll || group == kPanelAdjustment)
    {
        keys.Preset("PresetAdjustment", adjustmentPreset);
        keys.Bool("EnableAdjustment", enableAdjustment, true);
        keys.Bool("BrightnessContrastCollapsed", adjustmentCollapsed, false);
        // A new panel starts with brightness -0.1 and contrast 0.9, not with the defaults here.
        // Both are therefore written when it is saved, while a file without the keys loads as 0.0
        // and 1.0.
        keys.Real("Brightness", brightness, 0.0);
        keys.Real("Contrast", contrast, 1.0);
        keys.Real("Hue", hue, 0.0);
        keys.Real("Saturation", saturation, 0.0);
    }
    if (group == kAll || group == kPanelFill)
    {
        keys.Preset("PresetFill", fillPreset);
        keys.Bool("EnableFill", enableFill, false);
        keys.Bool("EnableGradient", enableGradient, false);
        // The field starts as true in a new panel, but a missing key loads as false, so the
        // collapsed state of a new panel is written out.
        keys.Bool("FillCollapsed", fillCollapsed, false);
        keys.Real("FillDepth", fillDepth, 0.2);
        keys.Color("FillColor1", fillColor1, ZeColor::FromRGBA(255, 255, 255, 255));
        keys.Color("FillColor2", fillColor2, ZeColor::FromRGBA(0, 0, 0, 255));
        keys.Name("FillOp", fillOp, ZeCustomGUIEnum::PixelOperation);
        keys.Name("GradientType", gradientType, ZeCustomGUIEnum::GradientType);
    }
    if (group == kAll || group == kPanelBorder)
    {
        keys.Preset("PresetBorder", borderPreset);
        keys.Bool("EnableBorder", enableBorder, true);
        keys.Bool("BorderCollapsed", borderCollapsed, false);
        keys.Real("BorderDepth", borderDepth, 0.5);
        keys.Color("BorderColor", borderColor, ZeColor::FromRGBA(0, 0, 0, 255));
        keys.Name("BorderOp", borderOp, ZeCustomGUIEnum::PixelOperation);
        keys.Length("BorderWidth", borderWidth, 4);
    }
    if (group == kAll || group == kImages)
    {
        keys.Bool("EnableTemplate", enableTemplate, false);
        keys.Bool("TemplateCollapsed", templateCollapsed, false);
        keys.Real("Resize", resize, 1.0);
        keys.Real("TemplateDepth", templateDepth, 1.0);
        // The collection must be the one GetTemplateSlot hands out, since templateIndex is a
        // position in it. The list pointer lets a load update an open editor.
        keys.Template("Template", templateName, templateIndex, ZeTemplateCollection::GetDisplays(), templateList);
    }
    // The template's colour adjustment is a group apart, so storing only the image group leaves it
    // as it is.
    if (group == kAll || group == kColorize)
    {
        keys.ColorizeGroup(colorizeCollapsed, colorAdjustment);
    }
}

void ZeCustomGUIPanelItem::Scale(double factor)
{
    // Ties go to the even number, so scaling is not reversible: a round of 5 at factor 0.5 becomes
    // 2, and doubling that gives 4.
    for (int32_t* value : {&round, &shiftX, &shiftY, &compressX, &compressY, &borderWidth})
        ScaleRounded(*value, factor);
    // Resize is a real factor and keeps its fraction; rounding it like the pixel values would lose
    // settings such as 0.5.
    resize *= factor;
    ZeCustomGUIItem::Scale(factor);
}

void ZeCustomGUIPanelItem::InvertColors()
{
    // Layers that are switched off are inverted too, so their colours match when they are enabled
    // later.
    colorAdjustment.Invert();
    fillColor1.InvertBrightness();
    fillColor2.InvertBrightness();
    borderColor.InvertBrightness();
}

ZeCustomGUITextItem::ZeCustomGUITextItem()
    : ZeCustomGUIItem("Text", 256, 64)
{
    // Whatever shadow a text has goes into the background exactly when its text does.
    shadowFollowsKind = true;
}

ZeCustomGUITextItem::~ZeCustomGUITextItem() = default;

void ZeCustomGUITextItem::Store(ZeStoreContext& context, bool withIdentity, int32_t group)
{
    ZeCustomGUIItem::Store(context, withIdentity, group);
    ZeCustomGUIKeys keys(context);
    using namespace ZeCustomGUIGroup;
    if (group == kAll)
    {
        // The wording counts as part of the item's identity: a store without identity carries the
        // style over and leaves the text alone. An empty text is still written.
        if (withIdentity)
            keys.TextAlways("Text", text);
        keys.Bool("TextCollapsed", textCollapsed, true);
        keys.Bool("RenderTextToBackground", renderToBackground, true);
        keys.Bool("ControlIfPossible", controlIfPossible, true);
        keys.Name("Layout", layout, ZeCustomGUIEnum::TextLayout);
        keys.Name("Font", font, ZeCustomGUIEnum::TextRole);
        // These two flags are stored one by one because the rest of the transform is not saved.
        keys.Bool("SpaceIsNewline", textTransform.spaceIsNewLine, false);
        keys.Bool("UpperCase", textTransform.upperCase, false);
    }
    if (group == kAll || group == kText)
    {
        keys.Preset("PresetMain", mainPreset);
        keys.Real("Depth", depth, 1.0);
        keys.Color("Color", color, ZeColor::FromRGBA(255, 255, 255, 255));
        keys.Name("Op", op, ZeCustomGUIEnum::PixelOperation);
    }
    if (group == kAll || group == kBackground)
    {
        keys.Preset("PresetBackground", backgroundPreset);
        keys.Bool("BackgroundEnabled", backgroundEnabled, false);
        keys.Bool("BackgroundCollapsed", backgroundCollapsed, true);
        keys.Real("BackgroundDepth", backgroundDepth, 0.2);
        keys.Color("BackgroundColor", backgroundColor, ZeColor::FromRGBA(0, 0, 0, 255));
        keys.Name("BackgroundOp", backgroundOp, ZeCustomGUIEnum::PixelOperation);
    }
    if (group == kAll || group == kOuterGlow)
    {
        keys.Preset("PresetOuterGlow", outerGlowPreset);
        keys.Bool("GlowEnabled", glowEnabled, false);
        keys.Bool("GlowCollapsed", glowCollapsed, true);
        keys.Real("GlowDepth", glowDepth, 0.5);
        // As a pixel length it is limited on load, and Scale has to include it; the same goes for
        // OutlineSize.
        keys.Length("GlowSize", glowSize, 16);
        keys.Color("GlowColor", glowColor, ZeColor::FromRGBA(255, 255, 255, 255));
        keys.Name("GlowOp", glowOp, ZeCustomGUIEnum::PixelOperation);
    }
    if (group == kAll || group == kOutline)
    {
        keys.Preset("PresetOutline", outlinePreset);
        keys.Bool("OutlineEnabled", outlineEnabled, false);
        keys.Bool("OutlineCollapsed", outlineCollapsed, true);
        keys.Real("OutlineDepth", outlineDepth, 1.0);
        keys.Length("OutlineSize", outlineSize, 3);
        keys.Color("OutlineColor", outlineColor, ZeColor::FromRGBA(0, 0, 0, 255));
        keys.Name("OutlineOp", outlineOp, ZeCustomGUIEnum::PixelOperation);
    }
}

void ZeCustomGUITextItem::Scale(double factor)
{
    // At factor 1.5 the default glow of 16 becomes 24, and the default outline of 3 gives 4.5,
    // which rounds to 4. Depths are not lengths and stay unchanged.
    ScaleRounded(glowSize, factor);
    ScaleRounded(outlineSize, factor);
    ZeCustomGUIItem::Scale(factor);
}

void ZeCustomGUITextItem::InvertColors()
{
    backgroundColor.InvertBrightness();
    color.InvertBrightness();
    glowColor.InvertBrightness();
    outlineColor.InvertBrightness();
}

bool ZeCustomGUITextItem::MatchesStyleItem(ZeXMLElement& element)
{
    static const ZeHashedString kFont("Font");
    // Reads the role straight from the stored element without loading an item. Store leaves out a
    // font equal to the default, so a missing key has to count as role 2; this constant must agree
    // with the default of the TextRole table, or items with the default font would stop matching.
    const int32_t role = element.HasAttribute(kFont)
                             ? ZeCustomGUINameToIndex(ZeCustomGUIEnum::TextRole, element.GetAttribute().ToString())
                             : kZeCustomGUIDefaultFontRole;
    return role == font;
}

bool ZeCustomGUIPanelItem::GetTemplateSlot(ZeTemplateCollection*& collection, int32_t*& index)
{
    collection = &ZeTemplateCollection::GetDisplays();
    // The caller gets the address of the item's own field, so writing through it changes the item
    // at once, and the pointer is valid only while the item exists. The template name does not
    // change with it.
    index = &templateIndex;
    return true;
}
