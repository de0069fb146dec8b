// The export of custom GUI items into a GUI definition: the shared steps (drop shadow, position and
// help, font attributes, value forms, image files) and the writers of the Analyzer, Image, Meter,
// Needle, Tuner, Order, Units, Text, XY pad and Knob kinds.
//
// [SECTION] helpers
// [SECTION] shared steps
// [SECTION] Analyzer, Image, Meter, Needle, Tuner, Order
// [SECTION] Units
// [SECTION] Text
// [SECTION] XY pad
// [SECTION] Knob
// [SECTION] Slider
// [SECTION] Button and Selector
// [SECTION] Menu
#include "customgui/model/ZeCustomGUIItem.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/text/format/ZeFormatter.h"
#include "customgui/items/ZeCustomGUI.h"
#include "customgui/model/ZeCustomGUIButtonItem.h"
#include "customgui/model/ZeCustomGUIDisplayItems.h"
#include "customgui/model/ZeCustomGUIFont.h"
#include "customgui/model/ZeCustomGUINames.h"
#include "customgui/model/ZeCustomGUIPanelItem.h"
#include "customgui/model/ZeCustomGUIUnitsItem.h"
#include "customgui/model/ZeCustomGUIValueItem.h"
#include "customgui/model/ZeCustomGUIXYPadItem.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "plugin/core/ZeAudioPlugin.h"

#include <algorithm>
#include <cmath>
#include <string>

// [SECTION] helpers

namespace
{
// Tolerance for telling whether a double still has its default value. The writers leave an
// attribute out when the difference is below it, so the reader's default must equal the value
// tested here.
constexpr double kEpsilon = 1e-10;

// Ends the export with an exception. Elements already added to the parent and image files already
// saved stay as they are, which is why the writers make most of their checks before they add or
// save anything.
[[noreturn]] void ThrowExport(const ZeString& message)
{
    throw ZeException(ZeString(), message, 0);
}

// The comma-separated pair behind positions, sizes, borders and shifts. The same text also goes
// into error messages and the names of shadow images, so a change of format reaches all of these.
ZeString PairText(int32_t a, int32_t b)
{
    return ZeFormatter(ZeString("{0.6},{1.6}")).AddInteger(a).AddInteger(b).GetText();
}

ZeXMLElement& AddControl(ZeXMLElement& parent)
{
    // A control is added to the parent at the moment of the call, so the order of calls decides
    // the order of the elements. The shadow before its item and the value text after its knob rely
    // on that.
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
    // The low eight bits are kept and read as signed: 200 is stored as -56 and 255 as -1, while
    // 256 becomes 0. Callers that can leave the range 0 to 255 clamp first or accept the wrap.
    control.SetAttribute(name, ZeVariant(static_cast<int8_t>(static_cast<uint8_t>(value))));
}

// Off is expressed by leaving the attribute out, so this suits only switches whose absence means
// off. Where a 0 has to be stated, as for the slider's "vertical", the writers call SetByte
// instead.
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
    // In the default rounding mode a tie goes to the even number: 0.5 gives 127.5 and then 128. A
    // depth of 1.2 gives 306, which SetByte would store as 50.
    return static_cast<int32_t>(std::nearbyint(depth * 255.0));
}

// Same scale as DepthByte, but values beyond the range stop at its ends: 1.2 gives 255 instead of
// wrapping, and a negative depth gives 0.
int32_t ClampedDepthByte(double depth) noexcept
{
    return std::clamp(DepthByte(depth), 0, 255);
}

// The colour with alpha trunc(clamp(float(factor) x alpha, 0, 255)), in single precision.
ZeColor TextColor(ZeColor color, double factor) noexcept
{
    // Only alpha changes; red, green and blue pass through. The result is truncated, not rounded:
    // factor 0.5 on alpha 255 is 127.5 and becomes 127, where DepthByte(0.5) gives 128. Replacing
    // one by the other would shift exported colours by one step.
    const float alpha = static_cast<float>(factor) * static_cast<float>(color.a);
    color.a = static_cast<uint8_t>(std::min(255.0f, std::max(0.0f, alpha)));
    return color;
}

// An item without an owner gets the neutral factor 1.0, so its text keeps its own depth.
double GlobalText(const ZeCustomGUI* owner) noexcept
{
    return owner != nullptr ? owner->settings.globalText : 1.0;
}

// A missing owner or a role outside 0 to kFontCount - 1 is not an error: the control then simply
// carries no font attributes.
void ExportFont(ZeCustomGUI* owner, int32_t role, ZeXMLElement& control)
{
    if (owner != nullptr && role >= 0 && role < ZeCustomGUI::kFontCount)
        owner->GetFont(role).ExportAttributes(control);
}

// Reuses the adjustment's own Store in saving mode, with the control as the element to write to,
// so the export uses the same attribute names as any other saving through Store. The attributes
// land directly on the given element, which is why an item with two adjustments has to pass two
// different elements.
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
    // Patterns for this function use {0} for the item's name and {1} for its position. A pattern
    // made for KindMessage puts the kind first and would show the wrong values here.
    return ZeFormatter(ZeString::FromLatin1(pattern)).AddString(item.name).AddString(item.GetPosText()).GetText();
}

ZeString KindMessage(const char* pattern, const ZeCustomGUIItem& item)
{
    // Placeholder order is {0} kind, {1} name, {2} position. It serves writers that several kinds
    // share, where the kind can't be spelled out in the pattern.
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
    // Targets are zero-based in the item, with a negative value for none, and one-based in the
    // definition: target 0 is written as 1, and -1 would come out as 0. The target is not checked
    // here, so callers that require one check it beforehand.
    ZeXMLElement& control = AddControl(parent);
    SetText(control, ZeHashedString("type"), ZeString::FromLatin1(type));
    SetInt(control, ZeHashedString("target"), item.target + 1);
    item.ExportPosAndHelp(control);
    SetPair(control, ZeHashedString("size"), item.width, item.height);
    return control;
}

// "color", "fontshift" and "fontlayout" of a text the run time draws.
void SetTextLook(ZeXMLElement& control, ZeColor color, int32_t shiftX, int32_t shiftY, int32_t layout)
{
    SetColor(control, ZeHashedString("color"), color);
    SetPair(control, ZeHashedString("fontshift"), shiftX, shiftY);
    SetText(control, ZeHashedString("fontlayout"), LayoutName(layout));
}

// "{kind} {name} doesn't have ..." messages of one item.
ZeString NameMessage(const char* pattern, const ZeCustomGUIItem& item)
{
    return ZeFormatter(ZeString::FromLatin1(pattern)).AddString(item.name).GetText();
}

// "{kind} {name} doesn't have ..." for the kinds that share a writer.
ZeString KindNameMessage(const char* pattern, const ZeCustomGUIItem& item)
{
    return ZeFormatter(ZeString::FromLatin1(pattern)).AddString(item.typeName).AddString(item.name).GetText();
}

// The target and template checks of the pads and sliders: the kind's name starts each message.
void CheckTargetAndTemplates(const ZeCustomGUIItem& item, const char* kind, bool custom, const ZeString& front,
                             const ZeString& back)
{
    // The first problem found is the one reported: target, then template, then background
    // template. Custom items bring their own pictures and skip both template checks. The joined
    // pattern is a temporary string that lives until the message has been built, so passing its
    // c_str() on is valid.
    const std::string k(kind);
    if (item.target < 0)
        ThrowExport(ItemMessage((k + " {0} at pos {1} doesn't have a target selected.").c_str(), item));
    if (!custom && front.IsEmpty())
        ThrowExport(NameMessage((k + " {0} doesn't have a template selected.").c_str(), item));
    if (!custom && back.IsEmpty())
        ThrowExport(NameMessage((k + " {0} doesn't have a background template selected.").c_str(), item));
}

// Saves a picture of the item (when it has one) as its image ID + suffix for size index 1 and
// names it in the control's attribute.
void SaveNamedPicture(ZeBitmap& picture, const ZeString& folder, const ZeString& imageId, const char* suffix,
                      ZeXMLElement& control, const char* key)
{
    // An empty picture leaves neither a file nor an attribute, so optional pictures can be passed
    // without a test. Image ID "vol" with suffix "_arc" gives the attribute value "vol_arc" and
    // the file "vol_arc.zimg"; size index 1 adds no number to the file name.
    if (picture.GetWidth() == 0 || picture.GetHeight() == 0)
        return;
    ZeString pictureName = imageId;
    pictureName.Append(ZeString::FromLatin1(suffix));
    ZeCustomGUIItem::SaveExportImage(picture, folder, pictureName, 1);
    SetText(control, ZeHashedString(ZeString::FromLatin1(key)), pictureName);
}

// The attributes of a value text shown inside a knob or slider ("unitsinside" ... and its font). On
// the knob's own element (onKnob: the units-inside rectangle) they also say where the text lies in
// the knob's box.
void WriteUnitsInside(ZeXMLElement& control, ZeCustomGUIValueItem& item, bool withSpaceChars,
                      const ZeRect* onKnob = nullptr)
{
    // Clamped before the comparison, so a depth of 1 or more counts as fully visible (255) and the
    // attribute is left out.
    const int32_t depthByte = ClampedDepthByte(item.unitsInsideDepthWhenNotDragging);
    SetByte(control, ZeHashedString("unitsinside"), 1);
    SetSwitch(control, ZeHashedString("unitsinsidewhendragging"), item.unitsInsideWhenDragging);
    if (depthByte != 255)
        SetByte(control, ZeHashedString("unitsinsidedepthwhennotdragging"), depthByte);
    // The comparison covers all four channels, so only fully opaque white is left out as the
    // default. White at half depth has alpha 127 and is written.
    const ZeColor text = TextColor(item.unitsInsideColor, item.unitsInsideDepth);
    if (text.ToUInt32() != 0xFFFFFFFFu)
        SetColor(control, ZeHashedString("unitsinsidecolor"), text);
    // The default is the value with all channels 0. A background of depth 0 that still has a
    // colour in its other channels is therefore written, although its alpha is 0.
    const ZeColor back = TextColor(item.unitsInsideBgColor, item.unitsInsideBgDepth);
    if (back.ToUInt32() != 0)
        SetColor(control, ZeHashedString("unitsinsidebgcolor"), back);
    if (onKnob != nullptr)
    {
        // The border is half the difference between the item's box and the rectangle, in whole
        // pixels: a box 60 wide with a rectangle 40 wide gives 10, and a difference of 21 also
        // gives 10. Equal sizes need no border and write none.
        const ZeRect& r = *onKnob;
        if (r.GetWidth() != item.width || r.GetHeight() != item.height)
            SetPair(control, ZeHashedString("unitsinsideborder"), (item.width - r.GetWidth()) / 2,
                    (item.height - r.GetHeight()) / 2);
        // The stored shifts only decide whether the attribute is written. Its numbers come from
        // the centres of the item's box and of the rectangle, in whole pixels.
        if (std::fabs(item.unitsInsideShiftX) >= kEpsilon || std::fabs(item.unitsInsideShiftY) >= kEpsilon)
            SetPair(control, ZeHashedString("fontshift"), item.x + item.width / 2 - (r.x1 + r.x2) / 2,
                    (r.y1 + r.y2) / 2 - item.y - item.height / 2);
    }
    SetSwitch(control, ZeHashedString("spaceisnewline"), item.unitsInsideSpaceIsNewline);
    // A single space is the default separator and is left out. The knob asks for this attribute in
    // every case, the slider only when spaces start new lines.
    if (withSpaceChars && !item.unitsInsideSpaceChars.EqualsNoCase(ZeString(" ")))
        SetText(control, ZeHashedString("spacechars"), item.unitsInsideSpaceChars);
    SetSwitch(control, ZeHashedString("uppercase"), item.unitsInsideUpperCase);
    ExportFont(item.owner, item.unitsInsideFont, control);
}

// The value text as a control of its own over the units-inside rectangle r, after the knob's or
// slider's element.
void WriteUnitsInsideControl(ZeXMLElement& parent, ZeCustomGUIValueItem& item, const ZeRect& r, bool withSpaceChars)
{
    // Has to run after the knob's or slider's own element has been added, because "followprevctrl"
    // ties this control to the one before it. It passes no rectangle to WriteUnitsInside, since
    // its own "pos" and "size" already place the text.
    ZeXMLElement& inside = AddControl(parent);
    SetInt(inside, ZeHashedString("target"), item.target + 1);
    SetPair(inside, ZeHashedString("pos"), r.x1, r.y1);
    SetPair(inside, ZeHashedString("size"), r.GetWidth(), r.GetHeight());
    SetText(inside, ZeHashedString("sortindex"), ZeString("5"));
    // The text has to follow the previous control when its look depends on dragging: it either
    // shows while dragging, or has a reduced depth the rest of the time. A text at full depth with
    // no dragging rule is independent and gets no such attribute.
    const bool follow = item.unitsInsideWhenDragging || ClampedDepthByte(item.unitsInsideDepthWhenNotDragging) != 255;
    SetSwitch(inside, ZeHashedString("followprevctrl"), follow);
    SetSwitch(inside, ZeHashedString("static"), item.unitsInsideWhenDragging);
    WriteUnitsInside(inside, item, withSpaceChars);
}
} // namespace

// ---- [SECTION] shared steps ----

void ZeCustomGUIFont::ExportAttributes(ZeXMLElement& control) const
{
    // Face and height are written in every case. The remaining attributes appear only when they
    // differ from off or zero, so their absence means the plain style.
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

ZeString ZeCustomGUIItem::GetPosText() const
{
    // Also used as the exported "pos" value, not just in messages.
    return PairText(x, y);
}

void ZeCustomGUIItem::ExportPosAndHelp(ZeXMLElement& control) const
{
    SetText(control, ZeHashedString("pos"), GetPosText());
    // Help is on by default, so here it is the off state that is written, as an explicit 0.
    // SetSwitch would do the opposite and drop it.
    if (!showHelp)
        SetByte(control, ZeHashedString("showhelp"), 0);
}

// Builds the file path of one picture at one size. Number 1 is the base size and adds no digits;
// other numbers follow the name directly: "vol" gives "vol.zimg" for 1 and "vol3.zimg" for 3. The
// definition names the picture without number and extension, so one attribute covers all sizes.
ZeString MakeExportImagePath(const ZeString& folder, const ZeString& name, int32_t number)
{
    // Image names come from the project file (image ids, the prefix, the tab name): one that holds a
    // folder separator would write outside the image folder, where a failed export leaves it.
    if (name.FindChar(u'/') >= 0)
        throw ZeException(ZeString(),
                          ZeFormatter(ZeString("The name \"{0}\" does not stay inside the folder \"{1}\"."))
                              .AddString(name)
                              .AddString(folder)
                              .GetText(),
                          ZeErrorCode::InvalidContent);
    ZeString fileName = name;
    if (number != 1)
        fileName.Append(ZeString::FromInteger(number));
    fileName.Append(ZeString(".zimg"));
    return ZeFile::CombinePath(folder, fileName);
}

void ZeCustomGUIItem::SaveExportImage(ZeBitmap& image, const ZeString& folder, const ZeString& name, int32_t sizeIndex)
{
    // Every image of the export goes through this call, so the folder check in MakeExportImagePath
    // applies to all of them.
    image.Save(MakeExportImagePath(folder, name, sizeIndex));
}

// Writes the drop shadow as an image control of its own, for size index 1. The result is null even
// when a shadow was written, so callers can't use it to find the shadow's element. A shadow that
// belongs to the background is left out here.
ZeXMLElement* ZeCustomGUIItem::ExportShadow(int32_t sizeIndex, ZeXMLElement& parent, const ZeString& imageFolder)
{
    if (!shadowSupport || !showShadow || ShadowInBackground() || sizeIndex != 1)
        return nullptr;
    if (target < 0)
        ThrowExport(ItemMessage("Shadow {0} at pos {1} doesn't have a target selected.", *this));
    // The name is built from the kind, the scaled size and the diffusion in thousandths: width 100
    // at shadow size 1.5 counts as 150, and a diffusion of 0.25 as 250. Shadows that agree in all
    // of these share one image name. Anything else that should make two images differ would have
    // to enter the name.
    const int32_t w = static_cast<int32_t>(std::nearbyint(width * shadowSize));
    const int32_t h = static_cast<int32_t>(std::nearbyint(height * shadowSize));
    const ZeString imageName = ZeFormatter(ZeString("SH_{0}_sz{1}_dif{2}"))
                                   .AddString(typeName)
                                   .AddString(PairText(w, h))
                                   .AddInteger(static_cast<int32_t>(std::nearbyint(shadowDiffusion * 1000.0)))
                                   .GetText();
    // The shadow is brought up to date before its picture is tested and its rectangle is read, so
    // that the exported position belongs to the saved picture.
    UpdateShadow(1);
    if (shadowImage.GetWidth() == 0 || shadowImage.GetHeight() == 0)
        ThrowExport(ItemMessage("Shadow {0} at pos {1} hasn't been rendered yet.", *this));
    ZeXMLElement& control = AddControl(parent);
    SetInt(control, ZeHashedString("target"), target + 1);
    SetPair(control, ZeHashedString("pos"), shadowRect.x1, shadowRect.y1);
    SetText(control, ZeHashedString("type"), ZeString("image"));
    SetText(control, ZeHashedString("image"), imageName);
    // The strength of the shadow is not part of the image name; it goes into the control's alpha.
    // A global factor of 1.0 and a depth of 0.5 give 128, stored as -128 by SetByte.
    const double global = owner != nullptr ? owner->settings.globalShadows : 1.0;
    SetByte(control, ZeHashedString("alpha"), ClampedDepthByte(global * shadowDepth));
    SaveExportImage(shadowImage, imageFolder, imageName, 1);
    return nullptr;
}

namespace
{
// Where a writer checks that its item has a target: not at all, before anything is written (at every
// size index), or only for the control of size index 1.
enum class TargetCheck
{
    None,
    First,
    AtSizeOne
};

// The opening the writers share: the target check where the kind makes it (message from pattern by
// format), the drop shadow, and whether this size index writes the control (index 1 only).
bool BeginWriter(ZeCustomGUIItem& item, int32_t sizeIndex, ZeXMLElement& parent, const ZeString& imageFolder,
                 TargetCheck check = TargetCheck::None, const char* pattern = nullptr,
                 ZeString (*format)(const char*, const ZeCustomGUIItem&) = nullptr)
{
    // A caller that passes a check other than None must pass pattern and format too, since format
    // is called without a null test. It must also suit the pattern: KindMessage for three
    // placeholders, ItemMessage for two.
    if (check == TargetCheck::First && item.target < 0)
        ThrowExport(format(pattern, item));
    // Runs before the caller adds its control, so the shadow's element comes first. With AtSizeOne
    // it also runs before the target check: an item with a shadow and no target is then reported
    // through the shadow's message.
    item.ExportShadow(sizeIndex, parent, imageFolder);
    if (sizeIndex != 1)
        return false;
    if (check == TargetCheck::AtSizeOne && item.target < 0)
        ThrowExport(format(pattern, item));
    return true;
}

// Goes with KindMessage, which fills kind, name and position in this order.
constexpr const char* kKindTarget = "{0} {1} at pos {2} doesn't have a target selected.";
} // namespace

ZeXMLElement* ZeCustomGUIItem::Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                                      const ZeString& imageFolder)
{
    (void)background;
    // Items that don't override this contribute nothing but their shadow, and the result is null.
    return ExportShadow(sizeIndex, parent, imageFolder);
}

// ---- [SECTION] Analyzer, Image, Meter, Needle, Tuner, Order ----

ZeXMLElement* ZeCustomGUIAnalyzerItem::Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                                              const ZeString& imageFolder)
{
    (void)background;
    // An analyzer needs no target: it is tied to what it shows by "source", and no "target"
    // attribute is written.
    if (!BeginWriter(*this, sizeIndex, parent, imageFolder))
        return nullptr;
    ZeXMLElement& control = AddControl(parent);
    SetText(control, ZeHashedString("type"), ZeString("analyzer"));
    ExportPosAndHelp(control);
    SetPair(control, ZeHashedString("size"), width, height);
    SetInt(control, ZeHashedString("source"), source);
    // The settings are the value of the element itself, not an attribute.
    control.SetValue(ZeVariant(analyzerSettings));
    return &control;
}

ZeXMLElement* ZeCustomGUIImageItem::Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                                           const ZeString& imageFolder)
{
    // The shadow comes before the test below, so an image that is part of the background can still
    // export a separate shadow.
    ExportShadow(sizeIndex, parent, imageFolder);
    if (renderToBackground)
        return nullptr;
    // One name serves the control and the files of all sizes; SaveExportImage adds the number for
    // sizes other than 1.
    ZeString imageName = imageId;
    imageName.Append(ZeString("_bg"));
    ZeXMLElement* control = nullptr;
    if (sizeIndex == 1)
    {
        if (target < 0)
            ThrowExport(ItemMessage("Image {0} at pos {1} doesn't have a target selected.", *this));
        // Tests the picture left by an earlier rendering, because the rendering for this size
        // follows further down. The checks stand before the element and the image's file, so a
        // failure here leaves neither.
        if (rendered.GetWidth() == 0 || rendered.GetHeight() == 0)
            ThrowExport(ItemMessage("Image {0} at pos {1} hasn't been rendered yet.", *this));
        if (imageId.IsEmpty())
            ThrowExport(NameMessage("Image {0} doesn't have Image ID specified.", *this));
        control = &AddControl(parent);
        SetInt(*control, ZeHashedString("target"), target + 1);
        // The position comes from the item's rectangle at size index 1 and not from x and y
        // directly.
        const ZeRect r = GetRect(1);
        SetPair(*control, ZeHashedString("pos"), r.x1, r.y1);
        SetText(*control, ZeHashedString("type"), ZeString("image"));
        SetText(*control, ZeHashedString("image"), imageName);
    }
    // Runs for every size index, while the control is written for index 1 only. It has to come
    // before the save, so that the picture saved under this index is the one rendered for it.
    RenderToBackground(background, sizeIndex);
    if (rendered.GetWidth() > 0)
        SaveExportImage(rendered, imageFolder, imageName, sizeIndex);
    return control;
}

ZeXMLElement* ZeCustomGUIMeterItem::Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                                           const ZeString& imageFolder)
{
    (void)background;
    // The target is tested at every size index and before the shadow, so a meter without one fails
    // whichever size is exported first.
    if (!BeginWriter(*this, sizeIndex, parent, imageFolder, TargetCheck::First, kKindTarget, KindMessage))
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
    if (!BeginWriter(*this, sizeIndex, parent, imageFolder, TargetCheck::First, kKindTarget, KindMessage))
        return nullptr;
    ZeXMLElement& control = AddTargetControl(parent, *this, "needle");
    SetColor(control, ZeHashedString("color"), color);
    SetInt(control, ZeHashedString("linewidth"), lineSize);
    // Turns fractions of the item's box into pixel positions in the coordinates of "pos": x 100,
    // width 80 and a fraction of 0.25 give 120. Fractions are not limited, so a point may lie
    // outside the box.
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

ZeXMLElement* ZeCustomGUITunerItem::Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                                           const ZeString& imageFolder)
{
    (void)background;
    if (!BeginWriter(*this, sizeIndex, parent, imageFolder))
        return nullptr;
    ZeXMLElement& control = AddControl(parent);
    SetText(control, ZeHashedString("type"), ZeString("tuner"));
    ExportPosAndHelp(control);
    SetPair(control, ZeHashedString("size"), width, height);
    SetInt(control, ZeHashedString("source"), source);
    // Written as 0 or 1 in both states, unlike the switches that are left out when off.
    SetByte(control, ZeHashedString("polytuner"), polytuner ? 1 : 0);
    if (!notes.IsEmpty())
        SetText(control, ZeHashedString("notes"), notes);
    return &control;
}

ZeXMLElement* ZeCustomGUIOrderItem::Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                                           const ZeString& imageFolder)
{
    (void)background;
    if (!BeginWriter(*this, sizeIndex, parent, imageFolder, TargetCheck::AtSizeOne, kKindTarget, KindMessage))
        return nullptr;
    ZeXMLElement& control = AddTargetControl(parent, *this, "order");
    // Zero and negative values mean no rounding attribute at all.
    if (round > 0)
        SetInt(control, ZeHashedString("round"), round);
    SetSwitch(control, ZeHashedString("vertical"), vertical);
    // 0.6 is the default and is left out; as a byte it would be 153. The value isn't clamped, so a
    // number outside 0 to 1 wraps when stored.
    if (std::fabs(bgAlpha - 0.6) >= kEpsilon)
        SetByte(control, ZeHashedString("bgalpha"), DepthByte(bgAlpha));
    if (std::fabs(bgAlphaSelected - 0.6) >= kEpsilon)
        SetByte(control, ZeHashedString("bgalphaselected"), DepthByte(bgAlphaSelected));
    // The item's own text depth is multiplied by the GUI-wide text factor before it reaches alpha:
    // 0.8 and 0.5 give a factor of 0.4, which turns alpha 255 into 102.
    SetTextLook(control, TextColor(textColor, GlobalText(owner) * textDepth), textShiftX, textShiftY, textLayout);
    SetSwitch(control, ZeHashedString("spaceisnewline"), spaceIsNewline);
    SetSwitch(control, ZeHashedString("uppercase"), upperCase);
    ExportFont(owner, textFont, control);
    return &control;
}

// ---- [SECTION] Units ----

ZeXMLElement* ZeCustomGUIUnitsItem::Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                                           const ZeString& imageFolder)
{
    (void)background;
    // The menu calls this writer for its own export, so the shadow, the target check and its
    // "Units" message apply to menus too.
    if (!BeginWriter(*this, sizeIndex, parent, imageFolder, TargetCheck::AtSizeOne,
                     "Units {0} at pos {1} doesn't have a target selected.", ItemMessage))
        return nullptr;
    ZeXMLElement& control = AddTargetControl(parent, *this, "units");
    SetTextLook(control, TextColor(textColor, GlobalText(owner) * textDepth), textShiftX, textShiftY, textLayout);
    StoreOnto(textTransform, control);
    SetSwitch(control, ZeHashedString("static"), isStatic);
    // Highlighting is the default at run time, so switching it off has to be written as "hl" 0.
    // When it is on, the colour attribute is written in its place.
    if (enableHighlight)
    {
        // A highlight colour with alpha 0 stands for no choice, and the text colour takes its
        // place. The depth is applied afterwards, so it affects both cases: alpha 255 with depth
        // 0.5 becomes 127.
        ZeColor highlight = highlightColor.a != 0 ? highlightColor : textColor;
        highlight.a = static_cast<uint8_t>(std::min(255.0, std::max(0.0, highlight.a * highlightDepth)));
        SetColor(control, ZeHashedString("hlcolor"), highlight);
        if (highlightBorderX != 0 || highlightBorderY != 0)
            SetPair(control, ZeHashedString("hlborder"), highlightBorderX, highlightBorderY);
    }
    else
        SetInt(control, ZeHashedString("hl"), 0);
    ExportFont(owner, textFont, control);
    // Both flags are needed: the kind must support a template and the item must have it enabled.
    // Otherwise none of the picture attributes below are written.
    if (templateSupport && enableTemplate)
    {
        SetText(control, ZeHashedString("template"), templateName);
        if (std::fabs(resize - 1.0) >= kEpsilon)
            control.SetAttribute(ZeHashedString("resize"), ZeVariant(resize));
        if (std::fabs(templateDepth - 1.0) >= kEpsilon)
            SetByte(control, ZeHashedString("bitmapalpha"), DepthByte(templateDepth));
        // Left out when it has no effect; the knob and the XY pad store theirs without this test.
        if (colorAdjustment.IsActive())
            StoreOnto(colorAdjustment, control);
    }
    return &control;
}

// ---- [SECTION] Text ----

ZeXMLElement* ZeCustomGUITextItem::Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                                          const ZeString& imageFolder)
{
    ExportShadow(sizeIndex, parent, imageFolder);
    // The result is the last element added. A text can produce two, its own and the "set" control,
    // and then the caller receives the second.
    ZeXMLElement* last = nullptr;
    // Three ways to export: a live text is drawn at run time and needs no image, a text kept out
    // of the background becomes a picture, and one that is part of the background writes nothing
    // in this step. The "set" control further down is independent of that choice.
    if (live)
    {
        if (sizeIndex == 1)
        {
            ZeXMLElement& control = AddControl(parent);
            // The target is optional for a live text: without one the attribute is 0.
            SetInt(control, ZeHashedString("target"), target + 1);
            SetText(control, ZeHashedString("type"), ZeString("text"));
            ExportPosAndHelp(control);
            SetPair(control, ZeHashedString("size"), width, height);
            SetColor(control, ZeHashedString("color"), TextColor(color, GlobalText(owner) * depth));
            ExportFont(owner, font, control);
            SetText(control, ZeHashedString("fontlayout"), LayoutName(layout));
            ZeString shown = GetShownText();
            // Line breaks travel as "^" in the attribute, which keeps the text on one line.
            shown.ReplaceCharacter(u'\n', ZeString("^"));
            SetText(control, ZeHashedString("text"), shown);
            last = &control;
        }
    }
    else if (!renderToBackground)
    {
        ZeString imageName = imageId;
        imageName.Append(ZeString("_bg"));
        if (sizeIndex == 1)
        {
            if (target < 0)
                ThrowExport(ItemMessage("Text {0} at pos {1} doesn't have a target selected.", *this));
            // Depends on an earlier rendering, as does the rectangle used for "pos" below; the
            // rendering for this size happens after these checks.
            if (textLayer.GetWidth() == 0 || textLayer.GetHeight() == 0)
                ThrowExport(ItemMessage("Text {0} at pos {1} hasn't been rendered yet.", *this));
            if (imageId.IsEmpty())
                ThrowExport(NameMessage("Text {0} doesn't have Image ID specified.", *this));
            ZeXMLElement& control = AddControl(parent);
            SetInt(control, ZeHashedString("target"), target + 1);
            SetPair(control, ZeHashedString("pos"), textLayerRect.x1, textLayerRect.y1);
            SetText(control, ZeHashedString("type"), ZeString("image"));
            SetText(control, ZeHashedString("image"), imageName);
            last = &control;
        }
        // Called for every size index so that textLayer belongs to the size whose file is saved
        // next. The element itself is written for index 1 only.
        RenderToBackground(background, sizeIndex);
        if (textLayer.GetWidth() > 0)
            SaveExportImage(textLayer, imageFolder, imageName, sizeIndex);
    }
    // A text that sets a value gets an additional control of type "set" over its area. It needs a
    // target even where the text alone does not, and an empty valueToSet means that there is no
    // such control.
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
    return last;
}

// ---- [SECTION] XY pad ----

ZeXMLElement* ZeCustomGUIXYPadItem::Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                                           const ZeString& imageFolder)
{
    (void)background;
    if (!BeginWriter(*this, sizeIndex, parent, imageFolder))
        return nullptr;
    // Reported here only when the first target is present. If both are missing, the check that
    // follows reports the first target, so the message names the first thing to be set.
    if (target >= 0 && target2 < 0)
        ThrowExport(ItemMessage("XYPad {0} at pos {1} doesn't have a target 2 selected.", *this));
    CheckTargetAndTemplates(*this, "XYPad", custom != 0, templateName, backgroundTemplateName);
    ZeXMLElement& control = AddControl(parent);
    SetText(control, ZeHashedString("type"), ZeString("xypad"));
    SetInt(control, ZeHashedString("target"), target + 1);
    SetInt(control, ZeHashedString("target2"), target2 + 1);
    ExportPosAndHelp(control);
    SetPair(control, ZeHashedString("size"), width, height);
    // Alpha 0 means that no colour was chosen, and the attribute is left out. The same goes for
    // the lines' colour.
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
    // Both adjustments are written by the same Store. The background's goes into a sub-element,
    // since on the same element the two would use the same attribute names.
    StoreOnto(colorAdjustment, control);
    StoreOnto(backgroundColorAdjustment, *control.FindOrAddSubItem(ZeString("colorizebg")));
    if (custom != 0)
    {
        if (image.GetWidth() == 0 || image.GetHeight() == 0)
            ThrowExport(NameMessage("XYPad {0} doesn't have image.", *this));
        if (imageId.IsEmpty())
            ThrowExport(NameMessage("XYPad {0} doesn't have Image ID specified.", *this));
        // The main picture has been proved present above, so its attribute is sure to be written.
        // The background picture is optional, and SaveNamedPicture skips it when it is empty.
        SaveNamedPicture(image, imageFolder, imageId, "", control, "image");
        SaveNamedPicture(imageBg, imageFolder, imageId, "_bg", control, "imagebg");
    }
    else
    {
        SetText(control, ZeHashedString("template"), templateName);
        SetText(control, ZeHashedString("templatebg"), backgroundTemplateName);
    }
    return &control;
}

// ---- [SECTION] Knob ----

ZeXMLElement* ZeCustomGUIKnobItem::Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                                          const ZeString& imageFolder)
{
    // The knob has a background picture of its own when its name, scale or border images stay
    // out of the GUI's background (decided before this size is rendered again).
    const bool nameAsText = nameLive && showName;
    // An empty textLayer counts as having no background, so the knob is then exported without that
    // control rather than with an error. A live name doesn't count, because it becomes a text
    // control of its own.
    const bool hasBackground = !renderToBackground &&
                               ((showName && !nameLive) || showUnits || borders[0].show || borders[1].show) &&
                               textLayer.GetWidth() > 0 && textLayer.GetHeight() > 0;
    ZeString backgroundName = imageId;
    backgroundName.Append(ZeString("_bg"));
    ZeXMLElement* knob = nullptr;
    // The controls are added in the order background picture, live name, shadow, knob, and last a
    // value text that reaches out of the knob. The run-time text of the name and the value are
    // separate controls, but the returned element is the knob's.
    if (sizeIndex == 1)
    {
        if (target < 0)
            ThrowExport(ItemMessage("Knob {0} at pos {1} doesn't have a target selected.", *this));
        if (custom == 0 && templateName.IsEmpty())
            ThrowExport(NameMessage("Knob {0} doesn't have a template selected.", *this));
        if (hasBackground)
        {
            if (imageId.IsEmpty())
                ThrowExport(NameMessage("Knob {0} doesn't have Image ID specified.", *this));
            // Placed by the rectangle of the rendered layer, which may differ from the knob's own
            // position.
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
            SetPair(control, ZeHashedString("pos"), nameRect.x1, nameRect.y1);
            SetPair(control, ZeHashedString("size"), nameRect.GetWidth(), nameRect.GetHeight());
            SetColor(control, ZeHashedString("color"), TextColor(nameColor, GlobalText(owner) * nameDepth));
            ExportFont(owner, nameFont, control);
            SetText(control, ZeHashedString("fontlayout"), ZeString("Center"));
            ZeString shown;
            for (int32_t i = 0; i < name.Length(); ++i)
            {
                const char16_t c = name[i];
                // Only the letters a to z are raised, by their fixed distance of 32: "b" (98)
                // becomes "B" (66). Other characters, accented letters included, stay as they are.
                shown.AppendChar(nameUpperCase && c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c);
            }
            SetText(control, ZeHashedString("text"), shown);
        }
        // Called here and not at the start, so that the shadow follows the background picture and
        // the name and directly precedes the knob.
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
            // A value text inside the knob's box is the knob's own; one reaching out of it is a
            // control of its own.
            const ZeRect r = GetUnitsInsideRect();
            // The right and bottom edges of the rectangle are inclusive. With x 100 and width 60
            // the last column inside is 159, so x2 = 159 still belongs to the knob and x2 = 160
            // makes the text a control of its own.
            if (r.x1 < x || r.y1 < y || r.x2 >= x + width || r.y2 >= y + height)
                WriteUnitsInsideControl(parent, *this, r, true);
            else
                WriteUnitsInside(control, *this, true, &r);
        }
        if (custom != 0)
        {
            const auto empty = [](const ZeBitmap& b) { return b.GetWidth() == 0 || b.GetHeight() == 0; };
            // Any one of the three pictures is enough; those that are empty are skipped when the
            // pictures are saved below.
            if (empty(image) && empty(imageArc) && empty(imageRotated))
                ThrowExport(NameMessage("Knob {0} doesn't have any image.", *this));
            if (imageId.IsEmpty())
                ThrowExport(NameMessage("Knob {0} doesn't have Image ID specified.", *this));
            // The height of a frame takes precedence, and the count is written only when no height
            // is set. With both at zero neither attribute appears.
            if (overrideHeight != 0)
                SetInt(control, ZeHashedString("height"), overrideHeight);
            else if (overrideCount != 0)
                SetInt(control, ZeHashedString("count"), overrideCount);
            SetSwitch(control, ZeHashedString("blend"), blend);
            // 40 degrees is the default and is left out.
            if (std::fabs(baseAngle - 40.0) >= kEpsilon)
                control.SetAttribute(ZeHashedString("baseangle"), ZeVariant(baseAngle));
            SetPair(control, ZeHashedString("size"), width, height);
            SaveNamedPicture(image, imageFolder, imageId, "", control, "image");
            SaveNamedPicture(imageArc, imageFolder, imageId, "_arc", control, "imagearc");
            SaveNamedPicture(imageRotated, imageFolder, imageId, "_rot", control, "imagerotated");
        }
        else
        {
            SetText(control, ZeHashedString("template"), templateName);
            SetPair(control, ZeHashedString("size"), width, height);
        }
    }
    if (hasBackground)
    {
        // hasBackground was fixed at the top, so this rendering can't change whether the files are
        // written. It applies to every size index, while the control that names the picture exists
        // once.
        RenderToBackground(background, sizeIndex);
        if (sizeIndex == 1)
            SaveExportImage(textLayer, imageFolder, backgroundName, 1);
        else if (textLayer.GetWidth() > 0)
        {
            // Other sizes are scaled from the layer instead of being saved as rendered. A layer
            // 200 wide at a size factor of 1.5 gives a picture 300 wide; each side is rounded
            // separately.
            const double factor = GetSizeFactor(sizeIndex);
            ZeBitmap resized;
            ZeBitmap::ResampleSmooth(
                resized, textLayer, static_cast<int32_t>(std::nearbyint(textLayer.GetWidth() * factor)),
                static_cast<int32_t>(std::nearbyint(textLayer.GetHeight() * factor)), ZeBitmap::kQualityBicubic);
            SaveExportImage(resized, imageFolder, backgroundName, sizeIndex);
        }
    }
    return knob;
}

// ---- [SECTION] Slider ----

ZeXMLElement* ZeCustomGUISliderItem::Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                                            const ZeString& imageFolder)
{
    (void)background;
    if (!BeginWriter(*this, sizeIndex, parent, imageFolder))
        return nullptr;
    // Runs after the shadow and before the slider's element, so a slider that fails here may
    // already have its shadow in the parent.
    CheckTargetAndTemplates(*this, "Slider", custom != 0, templateName, trackTemplateName);
    ZeXMLElement& control = AddTargetControl(parent, *this, "slider");
    if (bgSmallerX != 0 || bgSmallerY != 0)
        SetPair(control, ZeHashedString("bgsmaller"), bgSmallerX, bgSmallerY);
    if (border != 0)
        SetInt(control, ZeHashedString("border"), border);
    if (bgShiftX != 0 || bgShiftY != 0)
        SetPair(control, ZeHashedString("bgshift"), bgShiftX, bgShiftY);
    if (cornerBgSizeX != 0 || cornerBgSizeY != 0)
        SetPair(control, ZeHashedString("bgcorner"), cornerBgSizeX, cornerBgSizeY);
    if (std::fabs(templateDepth - 1.0) >= kEpsilon)
        SetByte(control, ZeHashedString("bitmapalpha"), DepthByte(templateDepth));
    if (std::fabs(trackTemplateDepth - 1.0) >= kEpsilon)
        SetByte(control, ZeHashedString("bitmapalphabg"), DepthByte(trackTemplateDepth));
    // Both adjustments live in sub-elements here, whereas the XY pad and the knob put the main one
    // on the control itself. FindOrAddSubItem keeps a single sub-element per name.
    StoreOnto(colorAdjustment, *control.FindOrAddSubItem(ZeString("colorize")));
    StoreOnto(trackColorAdjustment, *control.FindOrAddSubItem(ZeString("colorizebg")));
    SetSwitch(control, ZeHashedString("static"), isStatic);
    SetByte(control, ZeHashedString("vertical"), vertical ? 1 : 0);
    // Dragging is vertical unless stated, so only the horizontal case is written. Direction 1
    // forces it, and direction 0 follows the slider's orientation: a horizontal slider writes the
    // 0, a vertical one leaves the attribute out.
    if (draggingDirection == 1 || (draggingDirection == 0 && !vertical))
        SetByte(control, ZeHashedString("verticaldragging"), 0);
    // The comparison is made on the rounded byte: the default 0.5 gives 127.5, which rounds to 128
    // and is left out. SetInt keeps the number as it is, without the signed form that SetByte
    // would store.
    if (const int32_t shadow = DepthByte(shadowAlpha); shadow != 128)
        SetInt(control, ZeHashedString("shadowalpha"), shadow);
    if (const int32_t highlight = DepthByte(highlightAlpha); highlight != 255)
        SetInt(control, ZeHashedString("highlightalpha"), highlight);
    // Needs both the general switch and a visible colour: alpha 0 means not set, even with
    // showColors on.
    if (showColors && color.a != 0)
        SetColor(control, ZeHashedString("color"), color);
    if (showColors && colorBg.a != 0)
        SetColor(control, ZeHashedString("colorbg"), colorBg);
    if (custom != 0)
    {
        // Only the main picture is required. Shadow, background and highlight are optional and are
        // passed over when empty.
        if (image.GetWidth() == 0 || image.GetHeight() == 0)
            ThrowExport(NameMessage("Slider {0} doesn't have image.", *this));
        if (imageId.IsEmpty())
            ThrowExport(NameMessage("Slider {0} doesn't have Image ID specified.", *this));
        SaveNamedPicture(image, imageFolder, imageId, "", control, "image");
        SaveNamedPicture(imageShadow, imageFolder, imageId, "_sh", control, "imageshadow");
        SaveNamedPicture(imageBg, imageFolder, imageId, "_bg", control, "imagebg");
        SaveNamedPicture(imageHighlight, imageFolder, imageId, "_hl", control, "imagehighlight");
    }
    else
    {
        SetText(control, ZeHashedString("template"), templateName);
        SetText(control, ZeHashedString("templatebg"), trackTemplateName);
    }
    // The slider's value text is a control of its own in every case, without the knob's test for a
    // text inside the box. It follows the slider's element, as "followprevctrl" requires.
    if (showUnitsInside)
        WriteUnitsInsideControl(parent, *this, GetUnitsInsideRect(), unitsInsideSpaceIsNewline);
    return &control;
}

// ---- [SECTION] Button and Selector ----

bool ZeCustomGUIButtonItem::IsDrawn() const
{
    // Decides whether the button goes out as attributes that the run time draws from, or as a
    // rendered strip of images. Own pictures, a font with includeGlobalFonts, or an enabled
    // template without a name force the strip. The button and selector writers both ask this, so a
    // new condition here changes the attributes and the files together.
    const bool globalFonts = owner != nullptr && textFont >= 0 && textFont < ZeCustomGUI::kFontCount &&
                             owner->GetFont(textFont).includeGlobalFonts;
    return controlIfPossible && custom == 0 && !globalFonts && !(templateEnable && templateName.IsEmpty()) &&
           textOp == 1;
}

ZeXMLElement* ZeCustomGUIButtonItem::Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                                            const ZeString& imageFolder)
{
    (void)background;
    ExportShadow(sizeIndex, parent, imageFolder);
    const bool drawn = IsDrawn();
    ZeXMLElement* result = nullptr;
    if (sizeIndex == 1)
    {
        // A button that generates a note needs no target; a negative generateNote means that it
        // doesn't generate one.
        if (target < 0 && generateNote < 0)
            ThrowExport(KindMessage("{0} {1} at pos {2} doesn't have a target selected.", *this));
        if (custom == 0 && templateName.IsEmpty())
            ThrowExport(KindNameMessage("{0} {1} doesn't have a template selected.", *this));
        ZeXMLElement& control = AddControl(parent);
        result = &control;
        if (target >= 0)
            SetInt(control, ZeHashedString("target"), target + 1);
        ExportPosAndHelp(control);
        if (buttonOnly)
        {
            // The two state alphas concern drawn buttons only, whereas the smallest alpha that
            // accepts a click is written for strips too.
            if (drawn && std::fabs(alpha0 - 1.0) >= kEpsilon)
                SetByte(control, ZeHashedString("alpha0"), ClampedDepthByte(alpha0));
            if (drawn && std::fabs(alpha1 - 1.0) >= kEpsilon)
                SetByte(control, ZeHashedString("alpha1"), ClampedDepthByte(alpha1));
            if (minClickAlpha > kEpsilon)
                SetByte(control, ZeHashedString("minclickalpha"), ClampedDepthByte(minClickAlpha));
        }
        // The three types exclude each other, with lock first: a lock that also has a note number
        // is written as a lock. A non-empty lock set is written under the same "target" name as
        // the number above, so it has to come after it.
        if (lock)
        {
            SetText(control, ZeHashedString("type"), ZeString("lock"));
            if (!lockSet.IsEmpty())
                SetText(control, ZeHashedString("target"), lockSet);
        }
        else if (generateNote < 0)
        {
            SetText(control, ZeHashedString("type"),
                    ZeString::FromLatin1(modulationButton ? "modulationbutton" : "switch"));
            // The values of a plain two-state button. The selector's writer runs this one first
            // and then puts its own count and click mode in their place.
            SetByte(control, ZeHashedString("clickswitch"), 1);
            SetText(control, ZeHashedString("count"), ZeString("2"));
        }
        else
        {
            SetText(control, ZeHashedString("type"), ZeString("generatenote"));
            SetByte(control, ZeHashedString("note"), generateNote);
        }
        SetSwitch(control, ZeHashedString("static"), isStatic);
        // A drawn button is complete without pictures, so this branch returns before the strip and
        // Image ID checks; an empty Image ID is no error for it.
        if (drawn)
        {
            SetPair(control, ZeHashedString("size"), width, height);
            if (templateEnable)
            {
                SetText(control, ZeHashedString("template"), templateName);
                control.SetAttribute(ZeHashedString("resize"), ZeVariant(resize));
                if (std::fabs(templateDepth - 1.0) >= kEpsilon)
                    SetByte(control, ZeHashedString("bitmapalpha"), DepthByte(templateDepth));
            }
            if (showText)
            {
                SetPair(control, ZeHashedString("fontshift"), textShiftX, textShiftY);
                // One factor serves the normal and the pressed colour, so both fade together with
                // the text depth and the GUI-wide setting.
                const double factor = GlobalText(owner) * textDepth;
                SetColor(control, ZeHashedString("color"), TextColor(textColor, factor));
                if (enableTextColorPressed)
                    SetColor(control, ZeHashedString("colorpressed"), TextColor(textColorPressed, factor));
                StoreOnto(textTransform, control);
                SetText(control, ZeHashedString("text"), name);
                if (enableTextPressed)
                    SetText(control, ZeHashedString("textpressed"), textPressed);
                ExportFont(owner, textFont, control);
            }
            if (rectEnable)
            {
                SetByte(control, ZeHashedString("rectenable"), 1);
                SetColor(control, ZeHashedString("rectcolor0"), rectColor0);
                SetColor(control, ZeHashedString("rectcolor1"), rectColor1);
                // A filling of 1.0 is the default and is left out. Other values go through SetInt,
                // so 0.8 is stored as 204 and not in the signed form.
                if (std::fabs(rectFilled0 - 1.0) >= kEpsilon)
                    SetInt(control, ZeHashedString("rectfilled0"), DepthByte(rectFilled0));
                if (std::fabs(rectFilled1 - 1.0) >= kEpsilon)
                    SetInt(control, ZeHashedString("rectfilled1"), DepthByte(rectFilled1));
                if (rectRound != 0)
                    SetInt(control, ZeHashedString("rectround"), rectRound);
            }
            StoreOnto(colorAdjustment, control);
            return result;
        }
        // The rendered strip of this size variant (the export renders each variant first).
        if (strip.GetWidth() == 0)
            ThrowExport(KindNameMessage("{0} {1} doesn't have any image.", *this));
        if (imageId.IsEmpty())
            ThrowExport(KindNameMessage("{0} {1} doesn't have Image ID specified.", *this));
        SetText(control, ZeHashedString("image"), imageId);
    }
    // Reached at every size index, which gives each size its own file, while the control that
    // names the image exists once. A drawn button writes no file.
    if (!drawn && strip.GetWidth() > 0)
        SaveExportImage(strip, imageFolder, imageId, sizeIndex);
    return result;
}

ZeXMLElement* ZeCustomGUISelectorItem::Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                                              const ZeString& imageFolder)
{
    // Without an owner or a plugin the count is 0, which keeps the lookup below from reaching
    // through a null pointer.
    const int32_t count = owner != nullptr && owner->plugin != nullptr ? owner->plugin->GetMultiParameterCount() : 0;
    // The clamp changes the item itself, not a copy, so the base writer called below sees the
    // corrected target. With 4 multiparameters a target of 9 becomes 3; with none it becomes -1.
    if (owner != nullptr && owner->plugin != nullptr)
        target = std::max(-1, std::min(target, count - 1));
    // A selector without texts of its own takes its options from the banks of its target.
    const ZeMultiParameter* targetParameter =
        target >= 0 && target < count ? ZePluginModulation(*owner->plugin).GetMultiParameter(target) : nullptr;
    const bool banksTarget = targetParameter != nullptr && targetParameter->Mode == ZeMultiParameter::kBanks;
    // A selector needs at least one source of options: texts, value images or a target in banks
    // mode. This is tested at every size index, before the base writer adds anything.
    if (itemsText.IsEmpty() && !enableValueImages && !banksTarget)
        ThrowExport(NameMessage("Selector {0} target doesn't have a multiparameter in banks mode as target.", *this));
    // The button's writer supplies the shadow, the control and the strip file. The attributes
    // below must follow it, because they replace the two-state values that it wrote.
    ZeXMLElement* control = ZeCustomGUIButtonItem::Export(sizeIndex, background, parent, imageFolder);
    if (sizeIndex == 1 && control != nullptr)
    {
        // Own texts come first, then the banks of the target, then the value images: "A;B;C" gives
        // 3 even if the target has 8 banks.
        ZeArray<ZeString> options;
        itemsText.SplitByChar(u';', options);
        const int32_t optionCount = !itemsText.IsEmpty() ? options.Count()
                                    : banksTarget        ? targetParameter->BankCount
                                                         : valueImages.Count();
        SetInt(*control, ZeHashedString("count"), optionCount);
        // An explicit 0 is needed here, since the button's writer has already set this attribute
        // to 1. SetSwitch would leave that 1 in place.
        SetByte(*control, ZeHashedString("clickswitch"), clickSwitch ? 1 : 0);
        if (IsDrawn() && spacing != 0)
            SetInt(*control, ZeHashedString("spacing"), spacing);
        SetSwitch(*control, ZeHashedString("vertical"), vertical);
    }
    return control;
}

// ---- [SECTION] Menu ----

ZeXMLElement* ZeCustomGUIMenuItem::Export(int32_t sizeIndex, ZeBitmap& background, ZeXMLElement& parent,
                                          const ZeString& imageFolder)
{
    // Such a menu is exported as a rendered strip. The others name a template and describe their
    // arrows, and save no picture of their own.
    const bool pictureMenu = enableValueImages || custom != 0;
    ZeXMLElement* control = nullptr;
    if (sizeIndex == 1)
    {
        if (custom == 0 && templateName.IsEmpty())
            ThrowExport(NameMessage("Menu {0} doesn't have a template selected.", *this));
        // The units writer adds the control with its text, font and shadow. For size index 1 it
        // either throws or returns an element, so the result is used without a null test.
        control = ZeCustomGUIUnitsItem::Export(1, background, parent, imageFolder);
        // Replaces the type "units" that the inherited writer has just set, so it can't be moved
        // before that call.
        SetText(*control, ZeHashedString("type"), ZeString("menu"));
        SetSwitch(*control, ZeHashedString("clickswitch"), clickSwitch);
        SetSwitch(*control, ZeHashedString("hidecategory"), hideCategory);
        // With value images the menu is written as a switch with one position per image, and
        // "arrows" is set as well. This replaces the type a second time.
        if (enableValueImages)
        {
            SetText(*control, ZeHashedString("type"), ZeString("switch"));
            SetInt(*control, ZeHashedString("count"), valueImages.Count());
            SetByte(*control, ZeHashedString("arrows"), 1);
        }
        if (pictureMenu)
        {
            // The strip is needed in both cases, the item's own picture only for a custom menu.
            // Both come from earlier steps; this writer doesn't render.
            if (valueStrip.GetWidth() == 0 || (custom != 0 && (image.GetWidth() == 0 || image.GetHeight() == 0)))
                ThrowExport(NameMessage("Menu {0} doesn't have any image.", *this));
            if (imageId.IsEmpty())
                ThrowExport(NameMessage("Menu {0} doesn't have Image ID specified.", *this));
            // The arrows' zone as the last render measured it stands for the stored setting.
            const int32_t zone = showArrows && arrowsWidth > 0 ? arrowsWidth : arrowWidth;
            // A width of 0 or less, from either source, leaves the attribute out.
            if (zone > 0)
                SetInt(*control, ZeHashedString("arrowwidth"), zone);
            SetText(*control, ZeHashedString("image"), imageId);
        }
        else
        {
            // A units item with an enabled template may already have written these names. The menu
            // writes its own template under the same ones, since here it is required.
            SetText(*control, ZeHashedString("template"), templateName);
            if (std::fabs(resize - 1.0) >= kEpsilon)
                control->SetAttribute(ZeHashedString("resize"), ZeVariant(resize));
            if (std::fabs(templateDepth - 1.0) >= kEpsilon)
                SetByte(*control, ZeHashedString("bitmapalpha"), DepthByte(templateDepth));
            if (colorAdjustment.IsActive())
                StoreOnto(colorAdjustment, *control);
            if (showArrows)
            {
                SetByte(*control, ZeHashedString("showarrows"), 1);
                // Working copies: the inversion below must not change the colours stored in the
                // item, or a second export would turn them back.
                ZeColor line = arrowColor;
                ZeColor fill = arrowFillColor;
                if (invertArrowColors)
                {
                    line.InvertBrightness();
                    fill.InvertBrightness();
                }
                // Tested after the inversion; a colour with alpha 0 counts as not set and is left
                // out.
                if (line.a != 0)
                    SetColor(*control, ZeHashedString("arrowcolor"), line);
                if (fill.a != 0)
                    SetColor(*control, ZeHashedString("arrowfillcolor"), fill);
                // The run time draws the arrows from this geometry: without it they have no size.
                SetInt(*control, ZeHashedString("arrowx"), arrowX);
                SetInt(*control, ZeHashedString("arroww"), arrowPixelWidth);
                SetInt(*control, ZeHashedString("arrowh"), arrowPixelHeight);
                SetInt(*control, ZeHashedString("arrowwidth"), arrowsWidth);
            }
        }
    }
    // The rendered strip of this size variant: one frame per value image, or the face alone.
    if (pictureMenu && valueStrip.GetWidth() > 0 && !imageId.IsEmpty())
        SaveExportImage(valueStrip, imageFolder, imageId, sizeIndex);
    // Null for sizes other than 1, where the strip file is the only thing that this writer may
    // add.
    return control;
}
