// The export of custom GUI items into a GUI definition: the shared steps (drop shadow, position and
// help, font attributes, value forms, image files) and the writers of the Analyzer, Image, Meter,
// Needle, Tuner, Order, Units, Text, XY pad and Knob kinds.
#include "customgui/design/ZeCustomGUIItem.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/text/ZeFormatter.h"
#include "customgui/design/ZeCustomGUIDisplayItems.h"
#include "customgui/design/ZeCustomGUIFont.h"
#include "customgui/design/ZeCustomGUINames.h"
#include "customgui/design/ZeCustomGUIPanelItem.h"
#include "customgui/design/ZeCustomGUIUnitsItem.h"
#include "customgui/design/ZeCustomGUIValueItem.h"
#include "customgui/design/ZeCustomGUIXYPadItem.h"
#include "customgui/items/ZeCustomGUI.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>
#include <cmath>

namespace
{
// The tolerance for comparing a setting with its default. Values closer than this count as the
// default and their attribute is left out, which keeps the definition short and ignores rounding
// noise.
constexpr double kEpsilon = 1e-10;

// Ends the export at the first problem. Elements already added to the parent and images already
// saved are not taken back, so the caller has to treat the whole definition as incomplete.
[[noreturn]] void ThrowExport(const ZeString& message)
{
    throw ZeException(ZeString(), message, 0);
}

// Positions and sizes share this one text form, in attributes, in error messages and in the names
// of shadow images, so a change to the pattern also changes file names.
ZeString PairText(int32_t a, int32_t b)
{
    return ZeFormatter(ZeString("{0.6},{1.6}")).AddInteger(a).AddInteger(b).GetText();
}

ZeXMLElement& AddControl(ZeXMLElement& parent)
{
    return *parent.AddSubItem(ZeString("control"));
}

void SetText(ZeXMLElement& control, const ZeHashedString& name, const ZeString& text)
{
    control.SetAttribute(name, ZeVariant(text));
}

void SetInt(ZeXMLElement& control, const ZeHashedString& name, int32_t value)
{
    control.SetAttribute(name, ZeVariant(value));
}

// An 8-bit value; 128 to 255 are written as their signed form.
void SetByte(ZeXMLElement& control, const ZeHashedString& name, int32_t value)
{
    // The value wraps to 8 bits first and is then read as signed: 200 is written as -56 and 255 as
    // -1. A reader has to convert it back to an unsigned byte to get the original.
    control.SetAttribute(name, ZeVariant(static_cast<int8_t>(static_cast<uint8_t>(value))));
}

// Writes nothing when the switch is off, so a missing attribute stands for off. Flags that must be
// stated even when off are written with SetByte instead.
void SetSwitch(ZeXMLElement& control, const ZeHashedString& name, bool on)
{
    if (on)
        SetByte(control, name, 1);
}

void SetColor(ZeXMLElement& control, const ZeHashedString& name, ZeColor color)
{
    SetText(control, name, color.ToHexString());
}

void SetPair(ZeXMLElement& control, const ZeHashedString& name, int32_t a, int32_t b)
{
    SetText(control, name, PairText(a, b));
}

// rint(depth x 255) kept as a byte without clamping (a depth above 1 wraps as the stored byte does).
int32_t DepthByte(double depth) noexcept
{
    // nearbyint rounds halves to the even neighbour in the default rounding mode: 0.6 gives 153,
    // and 0.5 gives 127.5 and thus 128. A depth of 1.2 gives 306, which SetByte then wraps to 50.
    return static_cast<int32_t>(std::nearbyint(depth * 255.0));
}

int32_t ClampedDepthByte(double depth) noexcept
{
    // The variant for depths that must not wrap: 1.2 gives 255 here, and a negative depth gives 0.
    return std::clamp(DepthByte(depth), 0, 255);
}

// The colour with alpha trunc(clamp(float(factor) x alpha, 0, 255)), in single precision.
ZeColor TextColor(ZeColor color, double factor) noexcept
{
    // The alpha is cut off and not rounded, so a factor of 0.5 on alpha 255 gives 127, where
    // DepthByte would give 128. The limits are applied before the cast, since converting a float
    // outside the range of uint8_t is undefined.
    const float alpha = static_cast<float>(factor) * static_cast<float>(color.a);
    color.a = static_cast<uint8_t>(std::min(255.0f, std::max(0.0f, alpha)));
    return color;
}

// The GUI-wide strength of texts, multiplied with an item's own depth. Without an owner the
// neutral factor 1.0 leaves the item's depth as it is.
double GlobalText(const ZeCustomGUI* owner) noexcept
{
    return owner != nullptr ? owner->settings.globalText : 1.0;
}

// A missing owner or a role outside 0 to kFontCount - 1 writes no font attributes at all; the
// control is still exported. The range test protects GetFont from a bad index.
void ExportFont(ZeCustomGUI* owner, int32_t role, ZeXMLElement& control)
{
    if (owner != nullptr && role >= 0 && role < ZeCustomGUI::kFontCount)
        owner->GetFont(role).ExportAttributes(control);
}

// Saves the adjustment into the control's own element through the Store method also used for
// saving, so the exported names are the ones Store uses. Two adjustments on one element would
// therefore overwrite each other.
void StoreOnto(ZeColorAdjustment& adjustment, ZeXMLElement& control)
{
    ZeStoreContext context{ZeStoreContext::kSaving, &control};
    adjustment.Store(context);
}

void StoreOnto(ZeTextTransform& transform, ZeXMLElement& control)
{
    ZeStoreContext context{ZeStoreContext::kSaving, &control};
    transform.Store(context);
}

// "{kind} {name} at pos {pos} doesn't have a target selected." and its relatives.
ZeString ItemMessage(const char* pattern, const ZeCustomGUIItem& item)
{
    return ZeFormatter(ZeString::FromLatin1(pattern)).AddString(item.name).AddString(item.GetPosText()).GetText();
}

ZeString KindMessage(const char* pattern, const ZeCustomGUIItem& item)
{
    return ZeFormatter(ZeString::FromLatin1(pattern))
        .AddString(item.typeName)
        .AddString(item.name)
        .AddString(item.GetPosText())
        .GetText();
}

ZeString LayoutName(int32_t layout)
{
    return ZeCustomGUIIndexToName(ZeCustomGUIEnum::TextLayout, layout);
}

// A control element that starts with "type", "target", "pos", "showhelp" and "size".
ZeXMLElement& AddTargetControl(ZeXMLElement& parent, const ZeCustomGUIItem& item, const char* type)
{
    // Callers check the target before they get here, because this helper adds the element without
    // testing it.
    ZeXMLElement& control = AddControl(parent);
    SetText(control, ZeHashedString("type"), ZeString::FromLatin1(type));
    // Inside the item a target is a zero-based index, with negative values for none. The
    // definition counts from 1, so target 0 is written as 1.
    SetInt(control, ZeHashedString("target"), item.target + 1);
    item.ExportPosAndHelp(control);
    SetPair(control, ZeHashedString("size"), item.width, item.height);
    return control;
}

// "color", "fontshift" and "fontlayout" of a text the run time draws.
void SetTextLook(ZeXMLElement& control, ZeColor color, int32_t shiftX, int32_t shiftY, int32_t layout)
{
    // The colour arrives with its final alpha; callers run it through TextColor first, as no depth
    // is written separately.
    SetColor(control, ZeHashedString("color"), color);
    SetPair(control, ZeHashedString("fontshift"), shiftX, shiftY);
    SetText(control, ZeHashedString("fontlayout"), LayoutName(layout));
}
} // namespace

// ---- shared steps ----

void ZeCustomGUIFont::ExportAttributes(ZeXMLElement& control) const
{
    // The face and the height are always written. The other attributes appear only when they
    // differ from 0 or off, so a reader has to take a missing one as that neutral value.
    SetText(control, ZeHashedString("font"), face);
    SetSwitch(control, ZeHashedString("fontbold"), bold);
    SetSwitch(control, ZeHashedString("fontitalic"), italic);
    control.SetAttribute(ZeHashedString("fontheight"), ZeVariant(height));
    if (std::fabs(width) >= kEpsilon)
        control.SetAttribute(ZeHashedString("fontwidth"), ZeVariant(width));
    if (std::fabs(spaceBetweenChars) >= kEpsilon)
        control.SetAttribute(ZeHashedString("fontspacebetweenchars"), ZeVariant(spaceBetweenChars));
    if (verticalShift != 0)
        SetInt(control, ZeHashedString("fontverticalshift"), verticalShift);
    if (verticalSpace != 0)
        SetInt(control, ZeHashedString("fontverticalspace"), verticalSpace);
}

// Used both for the "pos" attribute and for error messages, so the position named in a message is
// the one the user sees in the definition.
ZeString ZeCustomGUIItem::GetPosText() const
{
    return PairText(x, y);
}

void ZeCustomGUIItem::ExportPosAndHelp(ZeXMLElement& control) const
{
    SetText(control, ZeHashedString("pos"), GetPosText());
    // Showing the help is the default, so only the opposite is written, as an explicit 0.
    // SetSwitch would not do here, since it writes nothing for off.
    if (!showHelp)
        SetByte(control, ZeHashedString("showhelp"), 0);
}

void ZeCustomGUIItem::SaveExportImage(ZeBitmap& image, const ZeString& folder, const ZeString& name, int32_t sizeIndex)
{
    ZeString fileName = name;
    // The first size has no number in its file name: "Logo" gives Logo.zimg for size 1 and
    // Logo2.zimg for size 2. Control elements refer to the plain name, so one element stands for
    // the files of all sizes.
    if (sizeIndex > 1)
        fileName.Append(ZeString::FromInteger(sizeIndex));
    fileName.Append(ZeString(".zimg"));
    image.Save(ZeFile::CombinePath(folder, fileName));
}

// Adds the shadow as an image control of its own. The result is null even when an element was
// added, so callers cannot tell from it whether a shadow was written; the item writers here ignore
// it.
ZeXMLElement* ZeCustomGUIItem::ExportShadow(int32_t sizeIndex, ZeXMLElement& parent, const ZeString& imageFolder)
{
    // Shadows that are drawn into the background need no control. The others are exported for the
    // first size only, so repeated calls for further sizes do not add a second element.
    if (!shadowSupport || !showShadow || ShadowInBackground() || sizeIndex != 1)
        return nullptr;
    if (target < 0)
        ThrowExport(ItemMessage("Shadow {0} at pos {1} doesn't have a target selected.", *this));
    // The shadow's size here serves the image name alone: an item 100 wide with a shadow size of
    // 1.1 gives 110.
    const int32_t w = static_cast<int32_t>(std::nearbyint(width * shadowSize));
    const int32_t h = static_cast<int32_t>(std::nearbyint(height * shadowSize));
    // The name is made of type, size and diffusion in thousandths, so a diffusion of 0.25 appears
    // as 250. The item's name and position are not part of it: items that agree in these three
    // values refer to the same file.
    const ZeString imageName = ZeFormatter(ZeString("SH_{0}_sz{1}_dif{2}"))
                                   .AddString(typeName)
                                   .AddString(PairText(w, h))
                                   .AddInteger(static_cast<int32_t>(std::nearbyint(shadowDiffusion * 1000.0)))
                                   .GetText();
    // Has to run before the size test, so that the test and the position below see the shadow of
    // the current settings and not an older one.
    UpdateShadow(1);
    if (shadowImage.GetWidth() == 0 || shadowImage.GetHeight() == 0)
        ThrowExport(ItemMessage("Shadow {0} at pos {1} hasn't been rendered yet.", *this));
    ZeXMLElement& control = AddControl(parent);
    SetInt(control, ZeHashedString("target"), target + 1);
    // The position comes from the shadow's own rectangle and not from the item's x and y, because
    // the shadow may be larger than the item or shifted against it.
    SetPair(control, ZeHashedString("pos"), shadowRect.x1, shadowRect.y1);
    SetText(control, ZeHashedString("type"), ZeString("image"));
    SetText(control, ZeHashedString("image"), imageName);
    const double global = owner != nullptr ? owner->settings.globalShadows : 1.0;
    // The global and the item's own strength are multiplied, then limited: 0.5 and 0.8 give 0.4,
    // which is written as 102. The image itself is saved without this factor.
    SetByte(control, ZeHashedString("alpha"), ClampedDepthByte(global * shadowDepth));
    SaveExportImage(shadowImage, imageFolder, imageName, 1);
    return nullptr;
}

ZeXMLElement* ZeCustomGUIItem::Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                                      const ZeString& imageFolder)
{
    (void)background;
    // The basic export for kinds without a writer of their own: such an item contributes at most
    // its shadow. The writers below call ExportShadow themselves and do not go through this
    // method.
    return ExportShadow(sizeIndex, parent, imageFolder);
}

// ---- Analyzer, Image, Meter, Needle, Tuner, Order ----

ZeXMLElement* ZeCustomGUIAnalyzerItem::Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                                              const ZeString& imageFolder)
{
    (void)background;
    // The shadow goes first so that its element stands before the item's own in the parent. The
    // following writers keep this order too.
    ExportShadow(sizeIndex, parent, imageFolder);
    if (sizeIndex != 1)
        return nullptr;
    ZeXMLElement& control = AddControl(parent);
    SetText(control, ZeHashedString("type"), ZeString("analyzer"));
    ExportPosAndHelp(control);
    SetPair(control, ZeHashedString("size"), width, height);
    // The source is written as stored, without the shift by 1 that targets get.
    SetInt(control, ZeHashedString("source"), source);
    // The settings text becomes the value of the element and not an attribute, unlike everything
    // else written here.
    control.SetValue(ZeVariant(analyzerSettings));
    return &control;
}

// Called once per size. The first size adds the control element and applies the strict checks;
// every size, the first included, renders the picture and saves it under its own file name.
ZeXMLElement* ZeCustomGUIImageItem::Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                                           const ZeString& imageFolder)
{
    ExportShadow(sizeIndex, parent, imageFolder);
    // A picture that belongs to the GUI's background is already part of that image, so neither a
    // control nor a file is needed. Its shadow, exported above, is decided independently.
    if (renderToBackground)
        return nullptr;
    ZeString imageName = imageId;
    imageName.Append(ZeString("_bg"));
    ZeXMLElement* control = nullptr;
    if (sizeIndex == 1)
    {
        if (target < 0)
            ThrowExport(ItemMessage("Image {0} at pos {1} doesn't have a target selected.", *this));
        // This looks at the picture left by an earlier rendering, as the rendering for the export
        // follows further down. An item that was never drawn is therefore reported here, before
        // anything is added to the parent.
        if (rendered.GetWidth() == 0 || rendered.GetHeight() == 0)
            ThrowExport(ItemMessage("Image {0} at pos {1} hasn't been rendered yet.", *this));
        if (imageId.IsEmpty())
            ThrowExport(ZeFormatter(ZeString("Image {0} doesn't have Image ID specified.")).AddString(name).GetText());
        control = &AddControl(parent);
        SetInt(*control, ZeHashedString("target"), target + 1);
        // The rectangle for size 1 is used, since positions in the definition refer to the first
        // size.
        const ZeRect r = GetRect(1);
        SetPair(*control, ZeHashedString("pos"), r.x1, r.y1);
        SetText(*control, ZeHashedString("type"), ZeString("image"));
        SetText(*control, ZeHashedString("image"), imageName);
    }
    RenderToBackground(background, sizeIndex);
    // For the larger sizes an empty picture is skipped without an error, so the file for that size
    // is missing in that case.
    if (rendered.GetWidth() > 0)
        SaveExportImage(rendered, imageFolder, imageName, sizeIndex);
    return control;
}

ZeXMLElement* ZeCustomGUIMeterItem::Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                                           const ZeString& imageFolder)
{
    (void)background;
    // The target is tested before the size, so a meter without a target stops the export at any
    // size and before its shadow is written. The needle does the same.
    if (target < 0)
        ThrowExport(KindMessage("{0} {1} at pos {2} doesn't have a target selected.", *this));
    ExportShadow(sizeIndex, parent, imageFolder);
    if (sizeIndex != 1)
        return nullptr;
    ZeXMLElement& control = AddTargetControl(parent, *this, "meter");
    SetColor(control, ZeHashedString("color1"), color1);
    SetColor(control, ZeHashedString("color2"), color2);
    SetInt(control, ZeHashedString("linesize"), lineSize);
    return &control;
}

ZeXMLElement* ZeCustomGUINeedleItem::Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                                            const ZeString& imageFolder)
{
    (void)background;
    if (target < 0)
        ThrowExport(KindMessage("{0} {1} at pos {2} doesn't have a target selected.", *this));
    ExportShadow(sizeIndex, parent, imageFolder);
    if (sizeIndex != 1)
        return nullptr;
    ZeXMLElement& control = AddTargetControl(parent, *this, "needle");
    SetColor(control, ZeHashedString("color"), color);
    SetInt(control, ZeHashedString("linewidth"), lineSize);
    // Turns a point given as fractions of the item's box into GUI coordinates. With x at 50 and a
    // width of 200, a fraction of 0.25 gives 100. The points are thus absolute and must be
    // exported again when the item moves.
    const auto point = [&](const char* key, double fx, double fy)
    {
        SetPair(control, ZeHashedString(ZeString::FromLatin1(key)),
                static_cast<int32_t>(std::nearbyint(x + width * fx)),
                static_cast<int32_t>(std::nearbyint(y + height * fy)));
    };
    point("center", centerX, centerY);
    point("min", minX, minY);
    point("max", maxX, maxY);
    return &control;
}

// A tuner has no target of its own, so nothing is checked and the element is put together by hand,
// without AddTargetControl.
ZeXMLElement* ZeCustomGUITunerItem::Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                                           const ZeString& imageFolder)
{
    (void)background;
    ExportShadow(sizeIndex, parent, imageFolder);
    if (sizeIndex != 1)
        return nullptr;
    ZeXMLElement& control = AddControl(parent);
    SetText(control, ZeHashedString("type"), ZeString("tuner"));
    ExportPosAndHelp(control);
    SetPair(control, ZeHashedString("size"), width, height);
    SetInt(control, ZeHashedString("source"), source);
    // Written for both states, as 1 or 0, so the reader never has to rely on a default; the note
    // list, in contrast, is left out when empty.
    SetByte(control, ZeHashedString("polytuner"), polytuner ? 1 : 0);
    if (!notes.IsEmpty())
        SetText(control, ZeHashedString("notes"), notes);
    return &control;
}

ZeXMLElement* ZeCustomGUIOrderItem::Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                                           const ZeString& imageFolder)
{
    (void)background;
    ExportShadow(sizeIndex, parent, imageFolder);
    if (sizeIndex != 1)
        return nullptr;
    // The check comes after the size test, so a missing target is reported for size 1 alone. If
    // the item also has a shadow to export, the shadow's own message appears first.
    if (target < 0)
        ThrowExport(KindMessage("{0} {1} at pos {2} doesn't have a target selected.", *this));
    ZeXMLElement& control = AddTargetControl(parent, *this, "order");
    if (round > 0)
        SetInt(control, ZeHashedString("round"), round);
    SetSwitch(control, ZeHashedString("vertical"), vertical);
    // The default strength is 0.6 and is left out. Other values go through DepthByte without a
    // limit: 0.8 gives 204, which SetByte writes as -52.
    if (std::fabs(bgAlpha - 0.6) >= kEpsilon)
        SetByte(control, ZeHashedString("bgalpha"), DepthByte(bgAlpha));
    if (std::fabs(bgAlphaSelected - 0.6) >= kEpsilon)
        SetByte(control, ZeHashedString("bgalphaselected"), DepthByte(bgAlphaSelected));
    // The GUI-wide text strength and the item's depth are merged into the colour's alpha, so a
    // later change of the global setting needs a new export to show.
    SetTextLook(control, TextColor(textColor, GlobalText(owner) * textDepth), textShiftX, textShiftY, textLayout);
    SetSwitch(control, ZeHashedString("spaceisnewline"), spaceIsNewline);
    SetSwitch(control, ZeHashedString("uppercase"), upperCase);
    ExportFont(owner, textFont, control);
    return &control;
}

// ---- Units ----

ZeXMLElement* ZeCustomGUIUnitsItem::Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                                           const ZeString& imageFolder)
{
    (void)background;
    ExportShadow(sizeIndex, parent, imageFolder);
    if (sizeIndex != 1)
        return nullptr;
    if (target < 0)
        ThrowExport(ItemMessage("Units {0} at pos {1} doesn't have a target selected.", *this));
    ZeXMLElement& control = AddTargetControl(parent, *this, "units");
    SetTextLook(control, TextColor(textColor, GlobalText(owner) * textDepth), textShiftX, textShiftY, textLayout);
    // The text transformation is saved onto the control itself, next to the colour and layout
    // attributes.
    StoreOnto(textTransform, control);
    SetSwitch(control, ZeHashedString("static"), isStatic);
    // Highlighting is on by default for the reader: with it the colour is written and the border
    // only if it is not zero, while a disabled highlight needs an explicit "hl" of 0.
    if (enableHighlight)
    {
        // A highlight colour with alpha 0 means that none was chosen, and the text colour takes
        // its place. The text colour is used here without its depth.
        ZeColor highlight = highlightColor.a != 0 ? highlightColor : textColor;
        // The highlight has its own depth, and the global text strength is not applied. The result
        // is limited and then cut off, so alpha 255 at depth 0.5 gives 127.
        highlight.a = static_cast<uint8_t>(std::min(255.0, std::max(0.0, highlight.a * highlightDepth)));
        SetColor(control, ZeHashedString("hlcolor"), highlight);
        if (highlightBorderX != 0 || highlightBorderY != 0)
            SetPair(control, ZeHashedString("hlborder"), highlightBorderX, highlightBorderY);
    }
    else
        SetInt(control, ZeHashedString("hl"), 0);
    ExportFont(owner, textFont, control);
    // Template attributes are written only if this kind of item supports templates and the user
    // has turned them on. Resize and depth are left out at their default of 1, and the colour
    // adjustment when it is not active.
    if (templateSupport && enableTemplate)
    {
        SetText(control, ZeHashedString("template"), templateName);
        if (std::fabs(resize - 1.0) >= kEpsilon)
            control.SetAttribute(ZeHashedString("resize"), ZeVariant(resize));
        if (std::fabs(templateDepth - 1.0) >= kEpsilon)
            SetByte(control, ZeHashedString("bitmapalpha"), DepthByte(templateDepth));
        if (colorAdjustment.IsActive())
            StoreOnto(colorAdjustment, control);
    }
    return &control;
}

// ---- Text ----

ZeXMLElement* ZeCustomGUITextItem::Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                                          const ZeString& imageFolder)
{
    ExportShadow(sizeIndex, parent, imageFolder);
    ZeXMLElement* last = nullptr;
    // A text takes one of three ways: live text becomes a text control, other text becomes an
    // image control with a picture for each size, and text that belongs to the background adds
    // neither. The value setter at the end is independent of this choice.
    if (live)
    {
        if (sizeIndex == 1)
        {
            ZeXMLElement& control = AddControl(parent);
            // No target is required for live text: an item without one has -1 and is written as 0.
            SetInt(control, ZeHashedString("target"), target + 1);
            SetText(control, ZeHashedString("type"), ZeString("text"));
            ExportPosAndHelp(control);
            SetPair(control, ZeHashedString("size"), width, height);
            SetColor(control, ZeHashedString("color"), TextColor(color, GlobalText(owner) * depth));
            ExportFont(owner, font, control);
            SetText(control, ZeHashedString("fontlayout"), LayoutName(layout));
            ZeString shown = GetShownText();
            // A line break is written as "^", which keeps the text on one line in the attribute.
            shown.ReplaceCharacter(u'\n', ZeString("^"));
            SetText(control, ZeHashedString("text"), shown);
            last = &control;
        }
    }
    else if (!renderToBackground)
    {
        // The suffix keeps this rendered picture apart from files that use the plain image id. The
        // knob and the image item build their names in the same way.
        ZeString imageName = imageId;
        imageName.Append(ZeString("_bg"));
        if (sizeIndex == 1)
        {
            if (target < 0)
                ThrowExport(ItemMessage("Text {0} at pos {1} doesn't have a target selected.", *this));
            // As with the image item, the layer tested here stems from an earlier rendering; the
            // one for this size is made after the element has been written.
            if (textLayer.GetWidth() == 0 || textLayer.GetHeight() == 0)
                ThrowExport(ItemMessage("Text {0} at pos {1} hasn't been rendered yet.", *this));
            if (imageId.IsEmpty())
                ThrowExport(
                    ZeFormatter(ZeString("Text {0} doesn't have Image ID specified.")).AddString(name).GetText());
            ZeXMLElement& control = AddControl(parent);
            SetInt(control, ZeHashedString("target"), target + 1);
            // The image is placed by the rectangle of the rendered layer, which need not match the
            // item's own box.
            SetPair(control, ZeHashedString("pos"), textLayerRect.x1, textLayerRect.y1);
            SetText(control, ZeHashedString("type"), ZeString("image"));
            SetText(control, ZeHashedString("image"), imageName);
            last = &control;
        }
        RenderToBackground(background, sizeIndex);
        // An empty layer at a further size is passed over without a message, so no file is written
        // for it.
        if (textLayer.GetWidth() > 0)
            SaveExportImage(textLayer, imageFolder, imageName, sizeIndex);
    }
    // Adds a further control that sets a value on the target, on top of whatever the text itself
    // exported. It needs a target even when the text is live and could do without one.
    if (sizeIndex == 1 && !valueToSet.IsEmpty())
    {
        if (target < 0)
            ThrowExport(ItemMessage("Text with set capability {0} at pos {1} doesn't have a target selected.", *this));
        ZeXMLElement& control = AddControl(parent);
        SetInt(control, ZeHashedString("target"), target + 1);
        SetPair(control, ZeHashedString("pos"), textLayerRect.x1, textLayerRect.y1);
        SetPair(control, ZeHashedString("size"), width, height);
        SetText(control, ZeHashedString("type"), ZeString("set"));
        SetText(control, ZeHashedString("value"), valueToSet);
        last = &control;
    }
    // If several elements were added, the last one is returned, so with a value to set the caller
    // gets the "set" element and not the text. For sizes above 1 the result is null.
    return last;
}

// ---- XY pad ----

ZeXMLElement* ZeCustomGUIXYPadItem::Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                                           const ZeString& imageFolder)
{
    (void)background;
    ExportShadow(sizeIndex, parent, imageFolder);
    if (sizeIndex != 1)
        return nullptr;
    // The targets and templates are checked before the element is created, so these errors add no
    // control for the pad. A shadow may already have been written by then.
    if (target < 0)
        ThrowExport(ItemMessage("XYPad {0} at pos {1} doesn't have a target selected.", *this));
    if (target2 < 0)
        ThrowExport(ItemMessage("XYPad {0} at pos {1} doesn't have a target 2 selected.", *this));
    // Without own pictures both templates are needed, one for the pad and one for its background.
    // With own pictures the template names are not looked at.
    if (custom == 0 && templateName.IsEmpty())
        ThrowExport(ZeFormatter(ZeString("XYPad {0} doesn't have a template selected.")).AddString(name).GetText());
    if (custom == 0 && backgroundTemplateName.IsEmpty())
        ThrowExport(
            ZeFormatter(ZeString("XYPad {0} doesn't have a background template selected.")).AddString(name).GetText());
    ZeXMLElement& control = AddControl(parent);
    SetText(control, ZeHashedString("type"), ZeString("xypad"));
    SetInt(control, ZeHashedString("target"), target + 1);
    SetInt(control, ZeHashedString("target2"), target2 + 1);
    ExportPosAndHelp(control);
    SetPair(control, ZeHashedString("size"), width, height);
    // A fully transparent colour counts as not set and is left out, here and for the lines.
    if (colorBg.a != 0)
        SetColor(control, ZeHashedString("colorbg"), colorBg);
    if (colorLines.a != 0)
        SetColor(control, ZeHashedString("colorlines"), colorLines);
    SetByte(control, ZeHashedString("coloredlines"), coloredLines ? 1 : 0);
    SetByte(control, ZeHashedString("paintlines"), paintLines ? 1 : 0);
    if (borderX != 0 || borderY != 0)
        SetPair(control, ZeHashedString("border"), borderX, borderY);
    if (std::fabs(resize - 1.0) >= kEpsilon)
        control.SetAttribute(ZeHashedString("resize"), ZeVariant(resize));
    if (std::fabs(resizeBg - 1.0) >= kEpsilon)
        control.SetAttribute(ZeHashedString("resizebg"), ZeVariant(resizeBg));
    if (std::fabs(templateDepth - 1.0) >= kEpsilon)
        SetByte(control, ZeHashedString("bitmapalpha"), DepthByte(templateDepth));
    if (std::fabs(templateDepthBg - 1.0) >= kEpsilon)
        SetByte(control, ZeHashedString("bitmapalphabg"), DepthByte(templateDepthBg));
    StoreOnto(colorAdjustment, control);
    // Both adjustments use the same Store method and thus the same names, so the background's goes
    // into a "colorizebg" sub-element of its own. Stored on the control, it would replace the
    // pad's adjustment.
    StoreOnto(backgroundColorAdjustment, *control.FindOrAddSubItem(ZeString("colorizebg")));
    // The own images are saved under the image id, so an id is required here and is not asked for
    // with templates.
    if (custom != 0)
    {
        if (image.GetWidth() == 0 || image.GetHeight() == 0)
            ThrowExport(ZeFormatter(ZeString("XYPad {0} doesn't have image.")).AddString(name).GetText());
        if (imageId.IsEmpty())
            ThrowExport(ZeFormatter(ZeString("XYPad {0} doesn't have Image ID specified.")).AddString(name).GetText());
        SaveExportImage(image, imageFolder, imageId, 1);
        SetText(control, ZeHashedString("image"), imageId);
        // The background picture is optional: without it the attribute is missing and no file is
        // written. The picture for the pad itself is required.
        if (imageBg.GetWidth() > 0 && imageBg.GetHeight() > 0)
        {
            ZeString backgroundName = imageId;
            backgroundName.Append(ZeString("_bg"));
            SaveExportImage(imageBg, imageFolder, backgroundName, 1);
            SetText(control, ZeHashedString("imagebg"), backgroundName);
        }
    }
    else
    {
        SetText(control, ZeHashedString("template"), templateName);
        SetText(control, ZeHashedString("templatebg"), backgroundTemplateName);
    }
    return &control;
}

// ---- Knob ----

ZeXMLElement* ZeCustomGUIKnobItem::Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                                          const ZeString& imageFolder)
{
    // The knob has a background picture of its own when its name, scale or border images stay
    // out of the GUI's background (decided before this size is rendered again).
    const bool nameAsText = nameLive && showName;
    // All conditions must hold: the name as picture, units or one of the two borders is shown, and
    // the layer has content. A name drawn live does not count, since it becomes a text control.
    // The result is kept because the later rendering may change the layer.
    const bool hasBackground = !renderToBackground &&
                               ((showName && !nameLive) || showUnits || borders[0].show || borders[1].show) &&
                               textLayer.GetWidth() > 0 && textLayer.GetHeight() > 0;
    ZeString backgroundName = imageId;
    backgroundName.Append(ZeString("_bg"));
    ZeXMLElement* knob = nullptr;
    // All elements are written for the first size, in the order background picture, name, shadow,
    // knob. Further sizes skip this block and contribute just another background picture.
    if (sizeIndex == 1)
    {
        if (target < 0)
            ThrowExport(ItemMessage("Knob {0} at pos {1} doesn't have a target selected.", *this));
        if (custom == 0 && templateName.IsEmpty())
            ThrowExport(ZeFormatter(ZeString("Knob {0} doesn't have a template selected.")).AddString(name).GetText());
        if (hasBackground)
        {
            // The id is asked for here only because the background picture needs a file name. A
            // template knob without such a picture can be exported without one.
            if (imageId.IsEmpty())
                ThrowExport(
                    ZeFormatter(ZeString("Knob {0} doesn't have Image ID specified.")).AddString(name).GetText());
            ZeXMLElement& control = AddControl(parent);
            SetInt(control, ZeHashedString("target"), target + 1);
            SetPair(control, ZeHashedString("pos"), textLayerRect.x1, textLayerRect.y1);
            SetText(control, ZeHashedString("type"), ZeString("image"));
            SetText(control, ZeHashedString("image"), backgroundName);
        }
        if (nameAsText)
        {
            ZeXMLElement& control = AddControl(parent);
            SetInt(control, ZeHashedString("target"), target + 1);
            SetText(control, ZeHashedString("type"), ZeString("text"));
            // The name has a rectangle of its own, so the text control takes its position and size
            // from there and not from the knob's box.
            SetPair(control, ZeHashedString("pos"), nameRect.x1, nameRect.y1);
            SetPair(control, ZeHashedString("size"), nameRect.GetWidth(), nameRect.GetHeight());
            SetColor(control, ZeHashedString("color"), TextColor(nameColor, GlobalText(owner) * nameDepth));
            ExportFont(owner, nameFont, control);
            SetText(control, ZeHashedString("fontlayout"), ZeString("Center"));
            ZeString shown;
            for (int32_t i = 0; i < name.Length(); ++i)
            {
                const char16_t c = name[i];
                // Only the letters a to z are raised, by subtracting 32: 'a' is 97 and becomes 65,
                // 'A'. Accented and other letters stay as they are.
                shown.AppendChar(nameUpperCase && c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c);
            }
            SetText(control, ZeHashedString("text"), shown);
        }
        // Placed between the background picture and the knob so that the shadow's element follows
        // the first and precedes the second.
        ExportShadow(1, parent, imageFolder);

        ZeXMLElement& control = AddControl(parent);
        knob = &control;
        SetInt(control, ZeHashedString("target"), target + 1);
        ExportPosAndHelp(control);
        StoreOnto(colorAdjustment, control);
        SetSwitch(control, ZeHashedString("static"), isStatic);
        SetSwitch(control, ZeHashedString("circular"), circular);
        if (std::fabs(templateDepth - 1.0) >= kEpsilon)
            SetByte(control, ZeHashedString("bitmapalpha"), DepthByte(templateDepth));
        if (showUnitsInside)
        {
            // The value text lies inside the knob's box: its attributes go to the knob element.
            const int32_t depthByte = ClampedDepthByte(unitsInsideDepthWhenNotDragging);
            SetByte(control, ZeHashedString("unitsinside"), 1);
            SetSwitch(control, ZeHashedString("unitsinsidewhendragging"), unitsInsideWhenDragging);
            // Full strength is the default and is left out; a depth of 0.5 is written as 128. The
            // value was limited before, so a depth above 1 also counts as full.
            if (depthByte != 255)
                SetByte(control, ZeHashedString("unitsinsidedepthwhennotdragging"), depthByte);
            // Opaque white is the default text colour, so it is left out. The global text strength
            // is not applied to the units inside, unlike the knob's name.
            const ZeColor text = TextColor(unitsInsideColor, unitsInsideDepth);
            if (text.ToUInt32() != 0xFFFFFFFFu)
                SetColor(control, ZeHashedString("unitsinsidecolor"), text);
            const ZeColor back = TextColor(unitsInsideBgColor, unitsInsideBgDepth);
            // Only a colour with all four channels at 0 is left out. A transparent colour with
            // another red, green or blue part is still written.
            if (back.ToUInt32() != 0)
                SetColor(control, ZeHashedString("unitsinsidebgcolor"), back);
            SetSwitch(control, ZeHashedString("spaceisnewline"), unitsInsideSpaceIsNewline);
            // A single blank is the default separator; any other text, an empty one included, is
            // written.
            if (!unitsInsideSpaceChars.EqualsNoCase(ZeString(" ")))
                SetText(control, ZeHashedString("spacechars"), unitsInsideSpaceChars);
            SetSwitch(control, ZeHashedString("uppercase"), unitsInsideUpperCase);
            ExportFont(owner, unitsInsideFont, control);
        }
        if (custom != 0)
        {
            const auto empty = [](const ZeBitmap& b) { return b.GetWidth() == 0 || b.GetHeight() == 0; };
            // Any one of the three pictures is enough. The others may be missing, and save() below
            // then writes neither a file nor an attribute for them.
            if (empty(image) && empty(imageArc) && empty(imageRotated))
                ThrowExport(ZeFormatter(ZeString("Knob {0} doesn't have any image.")).AddString(name).GetText());
            if (imageId.IsEmpty())
                ThrowExport(
                    ZeFormatter(ZeString("Knob {0} doesn't have Image ID specified.")).AddString(name).GetText());
            // The two overrides exclude each other, and the height wins: with both set, the count
            // is not written. Zero stands for no override.
            if (overrideHeight != 0)
                SetInt(control, ZeHashedString("height"), overrideHeight);
            else if (overrideCount != 0)
                SetInt(control, ZeHashedString("count"), overrideCount);
            SetSwitch(control, ZeHashedString("blend"), blend);
            // 40 is the angle a reader assumes when the attribute is missing, so it is written
            // only for a different value.
            if (std::fabs(baseAngle - 40.0) >= kEpsilon)
                control.SetAttribute(ZeHashedString("baseangle"), ZeVariant(baseAngle));
            SetPair(control, ZeHashedString("size"), width, height);
            // Saves one picture and links it to the control. With the id "Vol" the files are named
            // Vol, Vol_arc and Vol_rot, so the suffixes keep them apart from each other and from
            // the "_bg" picture.
            const auto save = [&](ZeBitmap& picture, const char* suffix, const char* key)
            {
                if (empty(picture))
                    return;
                ZeString pictureName = imageId;
                pictureName.Append(ZeString::FromLatin1(suffix));
                SaveExportImage(picture, imageFolder, pictureName, 1);
                SetText(control, ZeHashedString(ZeString::FromLatin1(key)), pictureName);
            };
            save(image, "", "image");
            save(imageArc, "_arc", "imagearc");
            save(imageRotated, "_rot", "imagerotated");
        }
        else
        {
            SetText(control, ZeHashedString("template"), templateName);
            SetPair(control, ZeHashedString("size"), width, height);
        }
    }
    if (hasBackground)
    {
        // Runs for each size, as the first argument is the GUI background of that size. It comes
        // after the block above, which reads textLayerRect and nameRect before this call can
        // change them.
        RenderToBackground(background, sizeIndex);
        if (sizeIndex == 1)
            SaveExportImage(textLayer, imageFolder, backgroundName, 1);
        else if (textLayer.GetWidth() > 0)
        {
            // Further sizes get a scaled copy of the layer: 200 pixels wide at a factor of 1.5
            // gives 300. The copy goes into a separate bitmap, so the layer itself keeps its size.
            const double factor = GetSizeFactor(sizeIndex);
            ZeBitmap resized;
            ZeBitmap::ResampleSmooth(
                resized, textLayer, static_cast<int32_t>(std::nearbyint(textLayer.GetWidth() * factor)),
                static_cast<int32_t>(std::nearbyint(textLayer.GetHeight() * factor)), ZeBitmap::kQualityBicubic);
            SaveExportImage(resized, imageFolder, backgroundName, sizeIndex);
        }
    }
    // The knob's own element, not that of the background picture, name or shadow. For sizes other
    // than the first it is null, even if a picture was saved.
    return knob;
}
