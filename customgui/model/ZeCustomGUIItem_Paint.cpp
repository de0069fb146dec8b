// The designer canvas paint of the custom GUI kinds drawn from templates or their own images
// (Button, Selector, Units, Menu, Order, Knob, Slider, XY pad, Meter), the value texts they share,
// and the template reading of the Button and Menu render steps.
//
// [SECTION] shared helpers
// [SECTION] targets and geometry
// [SECTION] Button and Selector
// [SECTION] Units and Menu
// [SECTION] Order and Meter
// [SECTION] Knob, Slider and XY pad
#include "customgui/model/ZeCustomGUIItem.h"

#include "core/ZeException.h"
#include "customgui/items/ZeCustomGUI.h"
#include "customgui/model/ZeCustomGUIButtonItem.h"
#include "customgui/model/ZeCustomGUIDisplayItems.h"
#include "customgui/model/ZeCustomGUIFont.h"
#include "customgui/model/ZeCustomGUIItem_Internal.h"
#include "customgui/model/ZeCustomGUIUnitsItem.h"
#include "customgui/model/ZeCustomGUIValueItem.h"
#include "customgui/model/ZeCustomGUIXYPadItem.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "presets/ZeCategoryColor.h"
#include "templates/ZeTemplateCollection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

// ---- [SECTION] shared helpers ----

namespace
{
// Rounded to nearest, ties to even; a value far off the int range is held (see HeldCoordinate).
int32_t Rint(double value) noexcept
{
    // Halves go to the even neighbour in the default rounding mode, so 2.5 gives 2 and 3.5 gives
    // 4. The value is held before the cast because casting a double outside the int range is
    // undefined.
    return static_cast<int32_t>(std::nearbyint(ze::detail::HeldCoordinate(value)));
}

// rint(f x 255) clamped to a byte.
uint8_t DepthByte(double f) noexcept
{
    // Rounds, where TextColorAt below truncates: a depth of 0.5 is 127.5 and becomes 128 here,
    // while TextColorAt turns an alpha of 255 at factor 0.5 into 127. Swapping one helper for the
    // other shifts colours by a step.
    return static_cast<uint8_t>(std::clamp(std::nearbyint(f * 255.0), 0.0, 255.0));
}

// The colour with alpha min(factor x A, 255), single precision, truncated, never below 0.
ZeColor TextColorAt(ZeColor color, double factor) noexcept
{
    const float alpha = static_cast<float>(factor) * static_cast<float>(color.a);
    // The range is tested before the cast, so a factor above 1 ends at 255 instead of wrapping
    // round in the byte.
    color.a = alpha >= 255.0f ? 255 : alpha <= 0.0f ? 0 : static_cast<uint8_t>(alpha);
    return color;
}

// The colour with alpha ((A + 1) x f) >> 8.
ZeColor WithFactor(ZeColor color, int32_t f) noexcept
{
    // The + 1 lets full times full stay full: 256 x 255 >> 8 is 255. Alpha 128 with f 128 gives
    // 129 x 128 >> 8 = 64. f must lie in 0..255, since 256 on a full alpha would wrap to 0.
    color.a = static_cast<uint8_t>(((color.a + 1) * f) >> 8);
    return color;
}

double GlobalTextOf(const ZeCustomGUI* owner) noexcept
{
    // An item without an owner paints its text at full global depth.
    return owner != nullptr ? owner->settings.globalText : 1.0;
}

// The canvas font of a text style made ready for the scale; null for a style the project lacks.
ZeFont* CanvasFont(ZeCustomGUI* owner, int32_t style, double scale)
{
    // Callers take null as "draw no text", so a bad style index costs the item its text but not
    // the rest of its picture.
    if (owner == nullptr || style < 0 || style >= ZeCustomGUI::kFontCount)
        return nullptr;
    ZeCustomGUIFont& font = owner->GetFont(style);
    // The font is prepared for this scale before it is handed out. The pointer refers to a font
    // held by the project, so callers must not delete it.
    font.PrepareCanvasFont(scale);
    return &font.GetCanvasFont();
}

// A layout setting (0 left, 1 centre, 2 right) as vertically centred alignment flags.
uint8_t LayoutFlags(int32_t layout) noexcept
{
    // Gives 8, 9 or 10; a stored layout beyond the range goes to the nearest end, 5 to right. The
    // literal 9 passed to AlignedTextOut elsewhere is the centred case of the same flags.
    return static_cast<uint8_t>(8 + std::clamp(layout, 0, 2));
}

ZeRect Whole(const ZeBitmap& bitmap) noexcept
{
    return ZeRect::FromSize(bitmap.GetWidth(), bitmap.GetHeight());
}

bool HasSize(const ZeBitmap& bitmap) noexcept
{
    // Serves as the test for "an image is there" before drawing, and before image sizes are used
    // as divisors.
    return bitmap.GetWidth() > 0 && bitmap.GetHeight() > 0;
}

ZeRect Shifted(ZeRect r, int32_t dx, int32_t dy, double scale) noexcept
{
    // The offset is rounded once and added to both edges, so a shift never changes the size of the
    // box. A dx of 3 at scale 1.5 is 4.5 and moves it by 4.
    const int32_t x = Rint(dx * scale);
    const int32_t y = Rint(dy * scale);
    return ZeRect{r.x1 + x, r.y1 + y, r.x2 + x, r.y2 + y};
}

bool IsEmptyCollection(ZeTemplateCollection& collection)
{
    // Asked ahead of template lookups by the Button, Selector, Menu, Knob, Slider and XY pad: an
    // empty collection makes them skip template drawing, whereas an index outside a filled one
    // ends in ThrowNoTemplate.
    return collection.Count() == 0;
}

[[noreturn]] void ThrowNoTemplate()
{
    throw ZeException(ZeString(), ZeString("Requested template does not exist."), 0);
}
} // namespace

ZeString ze::detail::AsciiUpper(const ZeString& text)
{
    ZeString upper;
    for (int32_t i = 0; i < text.Length(); ++i)
    {
        const char16_t c = text[i];
        // Works on one UTF-16 unit at a time and keeps the length, so positions found in the
        // original text still hold in the result.
        upper.AppendChar(c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c);
    }
    return upper;
}

// ---- [SECTION] targets and geometry ----

ZeRect ZeCustomGUIItem::MapToCanvas(const ZeRect& rect, const ZeRect& guiRect, double scale) noexcept
{
    const int32_t left = guiRect.x1 + Rint(rect.x1 * scale);
    const int32_t top = guiRect.y1 + Rint(rect.y1 * scale);
    // The size is scaled on its own and not taken from two scaled edges, so items of equal size
    // stay equal wherever they stand. The right and bottom edges are inclusive: left 10, width 5,
    // scale 1.5 and a GUI at 100 give 115 to 115 + 8 - 1 = 122.
    return ZeRect{left, top, left + Rint(rect.GetWidth() * scale) - 1, top + Rint(rect.GetHeight() * scale) - 1};
}

double ZeCustomGUIItem::GetShownValue(bool second) const noexcept
{
    if (owner == nullptr)
        return 0.5;
    // The paint methods pick frames and entries with Rint(v * (n - 1)), so this clamp is what
    // keeps those indices between 0 and n - 1.
    return std::clamp(second ? owner->previewValue2 : owner->previewValue, 0.0, 1.0);
}

ZeMultiParameter* ZeCustomGUIItem::GetClampedTarget()
{
    ZeAudioPlugin* plugin = owner != nullptr ? owner->plugin : nullptr;
    const int32_t count = plugin != nullptr ? plugin->GetMultiParameterCount() : 0;
    // The clamped index is written back, so asking for the target can change the item: a target of
    // 7 with 5 multiparameters becomes 4. Without an owner, a plugin or multiparameters the count
    // is 0, the target becomes -1 and the result is null, which callers must handle.
    target = std::max(-1, std::min(target, count - 1));
    return target >= 0 ? ZePluginModulation(*plugin).GetMultiParameter(target) : nullptr;
}

double ZeCustomGUIItem::GetMultiParameterDefault()
{
    ZeMultiParameter* mp = GetClampedTarget();
    // In the parameter's own range, not 0..1; GetTargetStartValue does the conversion.
    return mp != nullptr ? mp->Value.GetDefault() : 0.0;
}

double ZeCustomGUIItem::GetTargetStartValue()
{
    ZeMultiParameter* mp = GetClampedTarget();
    if (mp == nullptr)
        return 0.0;
    const double low = mp->Value.GetMinimum();
    const double high = mp->Value.GetMaximum();
    // The default as a fraction of the range, where highlights and arcs begin: a default of 0 in
    // -12..36 gives 12 / 48 = 0.25. A range with no extent gives 0 instead of a division by zero.
    return high > low ? std::clamp((GetMultiParameterDefault() - low) / (high - low), 0.0, 1.0) : 0.0;
}

ZeRect ZeCustomGUISliderItem::GetUnitsInsideRect() const
{
    int32_t w = unitsInsideSizeX;
    int32_t h = unitsInsideSizeY;
    // Both sizes at 0 mean automatic: the item's size less the border fraction on either side, so
    // width 200 with a border of 0.1 gives 160. If just one of them is 0, both are taken as they
    // stand.
    if (w == 0 && h == 0)
    {
        w = Rint(width * (1.0 - 2.0 * unitsInsideBorderX));
        h = Rint(height * (1.0 - 2.0 * unitsInsideBorderY));
    }
    ZeRect r;
    // This switch settles the horizontal edges and the next one the vertical edges of the same
    // position. With x 100, width 40 and w 60, Top and Bottom span 90 to 150 around the middle,
    // while the Left positions end at 99, right beside the item.
    switch (unitsInsidePos)
    {
    case 0: // Top
    case 1: // Bottom
        r.x1 = x + width / 2 - w / 2;
        r.x2 = x + width / 2 + w / 2;
        break;
    case 2:
    case 3:
    case 4: // Left-...
        r.x1 = x - w / 2;
        r.x2 = x - 1;
        break;
    default: // Right-...
        r.x1 = x + width;
        r.x2 = x + width + w / 2;
        break;
    }
    // With y 50, height 80 and h 20, Top gives 30..49 and Bottom 130..149, both outside the item.
    // At the sides, 2 and 5 align with the item's top (50..69), 3 and 6 with its middle (80..100),
    // and the rest with its bottom (110..129).
    switch (unitsInsidePos)
    {
    case 0:
        r.y1 = y - h;
        r.y2 = y - 1;
        break;
    case 1:
        r.y1 = y + height;
        r.y2 = y + height + h - 1;
        break;
    case 2:
    case 5:
        r.y1 = y;
        r.y2 = y + h - 1;
        break;
    case 3:
    case 6:
        r.y1 = y + height / 2 - h / 2;
        r.y2 = y + height / 2 + h / 2;
        break;
    default:
        r.y1 = y + height - h;
        r.y2 = y + height - 1;
        break;
    }
    // The shifts are fractions of the item's size and the box is still in GUI pixels, hence the
    // scale of 1.0; MapToCanvas applies the canvas scale later.
    return Shifted(r, Rint(width * unitsInsideShiftX), Rint(height * unitsInsideShiftY), 1.0);
}

ZeRect ZeCustomGUIKnobItem::GetUnitsInsideRect() const
{
    int32_t w = unitsInsideSizeX;
    int32_t h = unitsInsideSizeY;
    if (w == 0 && h == 0)
    {
        w = Rint(width * (1.0 - 2.0 * unitsInsideBorderX));
        h = Rint(height * (1.0 - 2.0 * unitsInsideBorderY));
    }
    // Centre points: the knob's middle, 2 pixels below or above the knob, or against the name's box.
    const int32_t p = unitsInsidePos;
    // These are centres, so half the box height is added to the distance. For y 10, height 40 and
    // h 12 the centre below is 58, the box starts at row 52, and rows 50 and 51 stay free under
    // the knob.
    const int32_t below = y + height + h / 2 + 2;
    const int32_t above = y - h / 2 - 2;
    int32_t cx = x + width / 2;
    // Positions 1 to 7 start out below the knob and any other value in its middle; the code that
    // follows moves cy just where the name or position 6 asks for it.
    int32_t cy = p >= 1 && p <= 7 ? below : y + height / 2;
    // A name that was never laid out has no box to place against.
    const bool named = showName && nameRect.GetWidth() > 0 && nameRect.GetHeight() > 0;
    // The name's box is inclusive: the value's box touches it without covering its last row.
    const int32_t overName = nameRect.y1 - h / 2;
    // For a name on rows 20..30 and h 12 the centre is 37, so the box starts at row 31, the first
    // one under the name. overName gives 14 and rows 8..19, ending right above it.
    const int32_t underName = nameRect.y2 + 1 + h / 2;
    // Without a name to place against, 1 to 5 and 7 all stay below the knob and 6 goes above it.
    if (!named)
    {
        if (p == 6)
            cy = above;
    }
    else
    {
        // nameAbove tells which side of the knob the name is on, so 4 and 5 end on opposite sides:
        // with the name below, 4 goes under the name and 5 above the knob.
        switch (p)
        {
        case 1: // On name
            cx = nameRect.x1 + nameRect.GetWidth() / 2;
            cy = nameRect.y1 + nameRect.GetHeight() / 2;
            break;
        case 2: cy = overName; break;                         // Above name
        case 3: cy = underName; break;                        // Below name
        case 4: cy = nameAbove ? overName : underName; break; // Above/below name: away from the knob
        case 5: cy = nameAbove ? below : above; break;        // Opposite side of the name
        case 6: cy = nameAbove ? overName : above; break;     // Above knob, over the name when it is there
        case 7: cy = nameAbove ? below : underName; break;    // Below knob, under the name when it is there
        default: break;                                       // Center
        }
    }
    // The shift moves the centre before half the size is taken off, and the far edges come from w
    // and h, so rounding can move the box but not resize it.
    const int32_t x1 = Rint(cx + width * unitsInsideShiftX) - w / 2;
    const int32_t y1 = Rint(cy + height * unitsInsideShiftY) - h / 2;
    return ZeRect{x1, y1, x1 + w - 1, y1 + h - 1};
}

void ZeCustomGUIValueItem::PaintUnitsInside(ZeDrawer& drawer, const ZeRect& guiRect, double scale)
{
    const double v = GetShownValue();
    // The preview value doubles as the drag state here: from 0.5 up the item counts as being
    // dragged. Text meant for dragging is left out below that, and other text is drawn at its
    // not-dragging depth.
    if (!showUnitsInside || (unitsInsideWhenDragging && v < 0.5))
        return;
    ZeMultiParameter* mp = GetClampedTarget();
    ZeString text = mp != nullptr ? mp->GetValueText(v) : ZeString("Select target");
    const double f = v >= 0.5 ? 1.0 : unitsInsideDepthWhenNotDragging;
    const ZeRect r = MapToCanvas(GetUnitsInsideRect(), guiRect, scale);
    const ZeDrawerStateGuard clip(drawer, r);
    if (clip.IsEmpty())
        return;
    // A background alpha of 0 means no background. Its depth is multiplied by the same f as the
    // text, so both fade together.
    if (unitsInsideBgColor.a != 0)
        drawer.FillRectangle(r, TextColorAt(unitsInsideBgColor, f * unitsInsideBgDepth), BlendMode::AlphaBlend);
    if (unitsInsideUpperCase)
        text = ze::detail::AsciiUpper(text);
    if (unitsInsideSpaceIsNewline)
        text.ReplaceCharsNoCase(unitsInsideSpaceChars, ZeString("\n")); // a configured letter matches either case
    // The caret breaks the line whatever the setting above says.
    text.ReplaceChar(u'^', u'\n');
    if (ZeFont* font = CanvasFont(owner, unitsInsideFont, scale))
        drawer.AlignedTextOut(*font, r, text, 9, TextColorAt(unitsInsideColor, f * unitsInsideDepth),
                              BlendMode::AlphaBlend);
}

// ---- [SECTION] Button and Selector ----

const ZeBitmap& ZeCustomGUIButtonItem::GetStateImage(int32_t state) const noexcept
{
    // Own images when custom is set, template images otherwise. A state without a picture borrows
    // the picture of state 0, which can be empty as well, so callers still test HasSize before
    // drawing.
    const ZeBitmap* set = custom == 0 ? templateImages : images;
    return HasSize(set[state]) ? set[state] : set[0];
}

void ZeCustomGUIButtonItem::RenderToBackground(ZeBitmap& target, int32_t sizeIndex)
{
    ZeCustomGUIItem::RenderToBackground(target, sizeIndex);
    // The template's keepratio attribute has no say over own images.
    if (custom != 0)
        keepRatio = false;
    else if (IsEmptyCollection(ZeTemplateCollection::GetButtons()))
    {
        // No button templates installed: there is nothing to read, and the canvas shows only the
        // shadow of such a button; the export reports the missing template.
        templateImages[0].Clear();
        templateImages[1].Clear();
        // Forgetting the loaded index makes the next call read the template again once the
        // collection has entries, even if templateIndex never changed.
        m_loadedIndex = -1;
    }
    else if (templateIndex != m_loadedIndex || !colorAdjustment.IsEqual(m_appliedAdjustment))
    {
        // A change of colours alone also reloads the images: AdjustColors works on the bitmap in
        // place, so adjusting the bitmap already adjusted would add one change on top of another.
        m_loadedIndex = templateIndex;
        m_appliedAdjustment = colorAdjustment;
        ZeTemplateCollection& buttons = ZeTemplateCollection::GetButtons();
        const bool inside = templateIndex >= 0 && templateIndex < buttons.Count();
        templateName = inside ? buttons.GetItem(templateIndex).id : ZeString();
        if (!inside)
            ThrowNoTemplate();
        ZeXMLElement& element = *buttons.GetItem(templateIndex).element;
        static const ZeHashedString kCorner("corner");
        static const ZeHashedString kKeepRatio("keepratio");
        // GetAttribute takes no key and reads the attribute that the HasAttribute call before it
        // found, so the two must stay together in this order.
        corner = element.HasAttribute(kCorner) ? element.GetAttribute().ToInt() : 0;
        keepRatio = element.HasAttribute(kKeepRatio) && element.GetAttribute().ToInt() != 0;
        for (int32_t state = 0; state < 2; ++state)
        {
            const ZeHashedString key(ZeString::FromLatin1(state == 0 ? "image0" : "image1"));
            LoadTemplateImage(templateImages[state], buttons.GetFolder(), element.GetAttributeString(key, ZeString()));
            templateImages[state].AdjustColors(colorAdjustment);
        }
        ApplyImageAspect();
    }
    // A one-time request: the flag is cleared even when there is no picture to measure, so later
    // renders leave the width and height alone. It is handled before RenderImages so that the
    // strip is made with the new size.
    if (sizeFromImage)
    {
        const ZeBitmap& face = GetStateImage(0);
        if (HasSize(face))
        {
            width = face.GetWidth();
            height = face.GetHeight();
        }
        sizeFromImage = false;
    }
    RenderImages(sizeIndex);
}

void ZeCustomGUIButtonItem::PaintFace(ZeDrawer& drawer, const ZeRect& r, double scale, int32_t k)
{
    // State 0 uses the first set of settings and every other state the second.
    const uint8_t stateAlpha = DepthByte(k == 0 ? alpha0 : alpha1);
    if (templateEnable)
    {
        const ZeBitmap& face = GetStateImage(k);
        // Template depth and state alpha are merged into one byte: depth 128 with state alpha 127
        // gives 128 x 128 >> 8 = 64. An alpha of 255 leaves the depth unchanged.
        if (HasSize(face))
            drawer.PaintImageWithCorners(r, face, Whole(face), ZePoint{corner, corner}, 0, 0, 0,
                                         static_cast<uint8_t>((DepthByte(templateDepth) * (stateAlpha + 1)) >> 8),
                                         BlendMode::AlphaBlend, scale * resize);
    }
    if (rectEnable)
    {
        const ZeColor c = k == 0 ? rectColor0 : rectColor1;
        const int32_t fill = DepthByte(k == 0 ? rectFilled0 : rectFilled1);
        const int32_t radius = Rint(rectRound * scale);
        // A partly filled rectangle takes both draws, a fainter fill and an outline at the state's
        // alpha. At 0 just the outline is left, and at 255 the fill already covers it.
        if (fill > 0)
            drawer.FillRoundRectangle(r, radius, WithFactor(c, ((stateAlpha + 1) * fill) >> 8), BlendMode::AlphaBlend);
        if (fill < 255)
            drawer.RoundRectangle(r, radius, WithFactor(c, stateAlpha), BlendMode::AlphaBlend);
    }
    if (showText)
    {
        // Text follows the value while the face follows k: with a single frame k stays 0, yet the
        // text still changes to its pressed form from 0.5 up.
        const bool pressed = GetShownValue() >= 0.5;
        ZeColor color = pressed && enableTextColorPressed ? textColorPressed : textColor;
        const ZeString text = pressed && enableTextPressed ? textPressed : name;
        const int32_t textAlpha = DepthByte(GlobalTextOf(owner) * textDepth);
        // State alpha and text depth become one factor in 0..255, as WithFactor requires.
        color = WithFactor(color, ((stateAlpha + 1) * textAlpha) >> 8);
        if (ZeFont* font = CanvasFont(owner, textFont, scale))
            drawer.AlignedTextOut(*font, Shifted(r, textShiftX, textShiftY, scale), textTransform.TransformText(text),
                                  9, color, BlendMode::AlphaBlend);
    }
}

void ZeCustomGUIButtonItem::Paint(ZeDrawer& drawer, const ZeRect& guiRect, double scale)
{
    ZeCustomGUIItem::Paint(drawer, guiRect, scale);
    // The shared paint above has already run, so the button keeps what that draws when there are
    // no templates.
    if (custom == 0 && IsEmptyCollection(ZeTemplateCollection::GetButtons()))
        return;
    const double v = GetShownValue();
    const ZeRect r = GetCanvasRect(guiRect, scale);
    // A frame count of 0 or less is taken as 1, because n divides the strip height below.
    const int32_t n = std::max(1, frameCount);
    if (!live)
    {
        if (!HasSize(strip))
            return;
        // The strip holds its frames one below the other. With a height of 300, 3 frames and v
        // 0.6, k is Rint(1.2) = 1 and the source rows are 100..199.
        const int32_t fh = strip.GetHeight() / n;
        const int32_t k = Rint(v * (n - 1));
        drawer.StretchBlt(r, strip, ZeRect{0, k * fh, strip.GetWidth() - 1, k * fh + fh - 1}, 255,
                          BlendMode::AlphaBlend);
        return;
    }
    // A live item has no use for the strip and draws its current state directly. PaintFace is also
    // defined by the Selector, which reads the last argument as the chosen entry.
    PaintFace(drawer, r, scale, Rint(v * (n - 1)));
}

ZeArray<ZeString> ZeCustomGUISelectorItem::GetEntries()
{
    ZeArray<ZeString> entries;
    // Typed items win over the target. Without them a target in bank mode supplies the numbers 1
    // to BankCount, and any other target gives an empty list, on which the paint methods draw no
    // entries.
    if (!itemsText.IsEmpty())
    {
        itemsText.SplitByChar(u';', entries);
        return entries;
    }
    const ZeMultiParameter* mp = GetClampedTarget();
    if (mp != nullptr && mp->Mode == ZeMultiParameter::kBanks)
        for (int32_t i = 1; i <= mp->BankCount; ++i)
            entries.Add(ZeString::FromInteger(i));
    return entries;
}

void ZeCustomGUISelectorItem::PaintFace(ZeDrawer& drawer, const ZeRect& r, double scale, int32_t m)
{
    const ZeArray<ZeString> entries = GetEntries();
    const int32_t n = entries.Count();
    if (n <= 0)
        return;
    const int32_t along = vertical ? r.GetHeight() : r.GetWidth();
    // One spacing is added so that n equal slots, each an entry plus its gap, fill the length and
    // the last gap falls outside. For 100 pixels, spacing 4 and 4 entries the slots are 26 long:
    // 0..21, 26..47, 52..73, 78..99.
    const int32_t length = spacing + along;
    // Looked up once for all entries; null means no text, either by setting or for lack of the
    // style.
    ZeFont* font = showText ? CanvasFont(owner, textFont, scale) : nullptr;
    for (int32_t i = 0; i < n; ++i)
    {
        // In 64 bits: an entry's index times a length of a million pixels passes 32 bits.
        const auto from = static_cast<int32_t>(int64_t{i} * length / n);
        const auto to = static_cast<int32_t>(int64_t{i + 1} * length / n) - spacing - 1;
        const ZeRect entry =
            vertical ? ZeRect{r.x1, r.y1 + from, r.x2, r.y1 + to} : ZeRect{r.x1 + from, r.y1, r.x1 + to, r.y2};
        const bool chosen = i == m;
        if (templateEnable)
        {
            const ZeBitmap& face = GetStateImage(chosen ? 1 : 0);
            if (HasSize(face))
                drawer.PaintImageWithCorners(entry, face, Whole(face), ZePoint{corner, corner}, 0, 0, 0,
                                             DepthByte(templateDepth), BlendMode::AlphaBlend, scale * resize);
        }
        if (rectEnable)
        {
            const ZeColor c = chosen ? rectColor1 : rectColor0;
            const int32_t fill = DepthByte(chosen ? rectFilled1 : rectFilled0);
            if (fill > 0)
                drawer.FillRoundRectangle(entry, rectRound, WithFactor(c, fill), BlendMode::AlphaBlend);
            if (fill < 255)
                drawer.RoundRectangle(entry, rectRound, c, BlendMode::AlphaBlend);
        }
        if (font != nullptr)
        {
            const ZeRect shifted = Shifted(entry, textShiftX, textShiftY, scale);
            // The clip lasts for this entry alone, so long text cannot run into its neighbours.
            // Text is the entry's last step, which is why the continue skips nothing else.
            const ZeDrawerStateGuard clip(drawer, shifted);
            if (clip.IsEmpty())
                continue;
            const ZeColor color = chosen && enableTextColorPressed ? textColorPressed : textColor;
            drawer.AlignedTextOut(*font, shifted, entries[i], 9, TextColorAt(color, GlobalTextOf(owner) * textDepth),
                                  BlendMode::AlphaBlend);
        }
    }
}

void ZeCustomGUISelectorItem::Paint(ZeDrawer& drawer, const ZeRect& guiRect, double scale)
{
    // Without live drawing the Button's paint shows one frame of the prepared strip. A live
    // selector instead draws its whole row or column in a single PaintFace call, with the chosen
    // entry as its argument.
    if (!live)
    {
        ZeCustomGUIButtonItem::Paint(drawer, guiRect, scale);
        return;
    }
    ZeCustomGUIItem::Paint(drawer, guiRect, scale);
    if (custom == 0 && IsEmptyCollection(ZeTemplateCollection::GetButtons()))
        return;
    const int32_t n = GetEntries().Count();
    if (n <= 0)
        return;
    // The value picks an entry, not a frame: 4 entries at 0.5 give Rint(1.5) = 2, the third one.
    PaintFace(drawer, GetCanvasRect(guiRect, scale), scale, Rint((n - 1) * GetShownValue()));
}

// ---- [SECTION] Units and Menu ----

void ZeCustomGUIUnitsItem::PaintValueText(ZeDrawer& drawer, const ZeRect& guiRect, double scale)
{
    // Stays as the text when there is no target; the text transform below applies to real values
    // alone.
    ZeString text("Select target");
    if (ZeMultiParameter* mp = GetClampedTarget())
    {
        text = mp->GetValueText(GetShownValue());
        // This method serves the Units and the Menu alike, and the setting that hides the category
        // belongs to the Menu, so the item's type is asked at run time.
        const auto* menu = dynamic_cast<const ZeCustomGUIMenuItem*>(this);
        const int32_t cut = menu != nullptr && menu->hideCategory ? text.Find(ZeString(" # ")) : -1;
        // Drops the category together with the three characters of the separator: "Bass # Deep"
        // becomes "Deep". Text without the separator is shown whole.
        if (cut >= 0)
            text = text.Mid(cut + 3, text.Length() - cut - 3);
        text = textTransform.TransformText(text);
    }
    if (ZeFont* font = CanvasFont(owner, textFont, scale))
        drawer.AlignedTextOut(*font, Shifted(GetCanvasRect(guiRect, scale), textShiftX, textShiftY, scale), text,
                              LayoutFlags(textLayout), TextColorAt(textColor, GlobalTextOf(owner) * textDepth),
                              BlendMode::AlphaBlend);
}

void ZeCustomGUIUnitsItem::Paint(ZeDrawer& drawer, const ZeRect& guiRect, double scale)
{
    ZeCustomGUIItem::Paint(drawer, guiRect, scale);
    const ZeRect r = GetCanvasRect(guiRect, scale);
    // The scale for the template's corners. Drawing the image replaces it with the scale the
    // corners really got, so that the highlight further down lines up with them.
    double f = scale * resize;
    if (enableTemplate)
    {
        if (templateIndex != displayLoadedIndex)
        {
            // Noted before the index is checked, so an index outside the collection throws at the
            // first paint and not again until the index changes.
            displayLoadedIndex = templateIndex;
            ZeTemplateCollection& displays = ZeTemplateCollection::GetDisplays();
            const bool inside = templateIndex >= 0 && templateIndex < displays.Count();
            templateName = inside ? displays.GetItem(templateIndex).id : ZeString();
            if (!inside)
                ThrowNoTemplate();
            ZeXMLElement& element = *displays.GetItem(templateIndex).element;
            displayCorner = element.GetAttributePoint(ZeHashedString("corner"), ZePoint{});
            // Falls back to the corner read just before, so these two reads must keep their order.
            highlightCorner = element.GetAttributePoint(ZeHashedString("hlcorner"), displayCorner);
            highlightOffset = element.GetAttributePoint(ZeHashedString("hloffset"), ZePoint{});
            static const ZeHashedString kRound("hlround");
            highlightRound = element.HasAttribute(kRound) ? element.GetAttribute().ToInt() : 0;
            LoadTemplateImage(displayImage, displays.GetFolder(),
                              element.GetAttributeString(ZeHashedString("image"), ZeString()));
        }
        // The reload test above looks at the index alone, so the colour adjustment is applied at
        // every paint and not when the image is loaded, as the Button does it.
        ZeBitmap adjusted = displayImage;
        adjusted.AdjustColors(colorAdjustment);
        if (HasSize(adjusted))
            f = drawer.PaintImageWithCorners(r, adjusted, Whole(adjusted), displayCorner, 0, 0, 0,
                                             DepthByte(templateDepth), BlendMode::AlphaBlend, f);
    }
    if (enableHighlight)
    {
        // A highlight colour with alpha 0 stands for "use the text colour".
        ZeColor h = highlightColor.a > 0 ? highlightColor : textColor;
        h.a = static_cast<uint8_t>(std::clamp(h.a * highlightDepth, 0.0, 255.0));
        // Corners use the image's scale f, borders and offset the canvas scale. Corner and border
        // pull the two ends inwards, while the offset has the same sign at both and so moves the
        // bar without resizing it.
        const int32_t left =
            r.x1 + Rint(highlightCorner.x * f) + Rint(highlightBorderX * scale) + Rint(highlightOffset.x * scale);
        const int32_t right =
            r.x2 - Rint(highlightCorner.x * f) - Rint(highlightBorderX * scale) + Rint(highlightOffset.x * scale);
        const int32_t top =
            r.y1 + Rint(highlightBorderY * scale) + Rint(highlightCorner.y * f) + Rint(highlightOffset.y * scale);
        const int32_t bottom =
            r.y2 - Rint(highlightBorderY * scale) - Rint(highlightCorner.y * f) + Rint(highlightOffset.y * scale);
        const double s0 = GetTargetStartValue();
        const double v = GetShownValue();
        const int32_t w = right - left + 1;
        // Runs from the start value to the shown value, whichever is lower first. With left 10, w
        // 100, start 0.25 and value 0.75 it covers 35 to 85.
        const ZeRect bar{Rint(std::min(s0, v) * w + left), top, Rint(std::max(s0, v) * w + left), bottom};
        if (highlightRound == 0)
            drawer.FillRectangle(bar, h, BlendMode::AlphaBlend);
        else
        {
            // The rounded shape is drawn over the full range and clipped to the bar, so the round
            // ends show just at the ends of the range and do not travel with the value.
            const ZeDrawerStateGuard clip(drawer, bar);
            if (!clip.IsEmpty())
                drawer.FillRoundRectangle(ZeRect{left, top, right, bottom}, Rint(highlightRound * scale * resize), h,
                                          BlendMode::AlphaBlend);
        }
    }
    PaintValueText(drawer, guiRect, scale);
}

void ZeCustomGUIMenuItem::RenderToBackground(ZeBitmap& target, int32_t sizeIndex)
{
    ZeCustomGUIItem::RenderToBackground(target, sizeIndex);
    ZeTemplateCollection& displays = ZeTemplateCollection::GetDisplays();
    // With no display templates installed there is nothing to read; the canvas then shows only
    // the value text and the export reports the missing template.
    if (custom == 0 && templateIndex != m_loadedIndex && !IsEmptyCollection(displays))
    {
        m_loadedIndex = templateIndex;
        const bool inside = templateIndex >= 0 && templateIndex < displays.Count();
        templateName = inside ? displays.GetItem(templateIndex).id : ZeString();
        if (!inside)
            ThrowNoTemplate();
        ZeXMLElement& element = *displays.GetItem(templateIndex).element;
        const ZePoint read = element.GetAttributePoint(ZeHashedString("corner"), ZePoint{});
        cornerX = read.x;
        cornerY = read.y;
        // A template without its own content corner uses the plain corner for the content too.
        contentCorner = element.GetAttributePoint(ZeHashedString("contentcorner"), read);
        LoadTemplateImage(templateImage, displays.GetFolder(),
                          element.GetAttributeString(ZeHashedString("image"), ZeString()));
    }
    RenderImages(sizeIndex);
}

void ZeCustomGUIMenuItem::Paint(ZeDrawer& drawer, const ZeRect& guiRect, double scale)
{
    // Unlike the Button, an empty collection also skips the shared item paint here.
    if (custom == 0 && IsEmptyCollection(ZeTemplateCollection::GetDisplays()))
    {
        if (!enableValueImages)
            PaintValueText(drawer, guiRect, scale);
        return;
    }
    ZeCustomGUIItem::Paint(drawer, guiRect, scale);
    if (HasSize(valueStrip))
    {
        const int32_t n = valueImages.Count();
        // Value images are stacked in the strip at the item's unscaled size: with 5 of them, 0.5
        // picks image 2, rows 2 x height to 3 x height - 1. With no images counted, the first
        // frame is used.
        const int32_t k = n < 1 ? 0 : Rint(GetShownValue() * (n - 1));
        drawer.StretchBlt(GetCanvasRect(guiRect, scale), valueStrip,
                          ZeRect{0, height * k, width - 1, height * (k + 1) - 1}, 255, BlendMode::AlphaBlend);
    }
    if (!enableValueImages)
        PaintValueText(drawer, guiRect, scale);
}

// ---- [SECTION] Order and Meter ----

void ZeCustomGUIOrderItem::Paint(ZeDrawer& drawer, const ZeRect& guiRect, double scale)
{
    ZeCustomGUIItem::Paint(drawer, guiRect, scale);
    ZeString all = upperCase ? ze::detail::AsciiUpper(itemsText) : itemsText;
    if (spaceIsNewline)
        all.ReplaceChar(u' ', u'\n');
    // Line breaks are put in before the split at semicolons, so they work inside each item's text.
    all.ReplaceChar(u'^', u'\n');
    ZeArray<ZeString> texts;
    all.SplitByChar(u';', texts);
    const int32_t n = texts.Count();
    // Outside 2 to 12 items just the shared item paint above is visible.
    if (n < 2 || n > 12)
        return;
    ZeArray<ZeString> colorTexts;
    itemsColors.SplitByChar(u';', colorTexts);
    // The colour list counts only with exactly one colour per item; otherwise colours are made
    // from the item's position.
    const bool ownColors = colorTexts.Count() == n;
    const ZeRect r = GetCanvasRect(guiRect, scale);
    // The gap is 2 pixels of the GUI style; a plain bitmap drawer (no style behind it) is unscaled.
    int32_t gap = 2;
    if (ZeDrawer* styled = drawer.GetTargetDrawer())
        gap = vertical ? styled->ScaleY(2) : styled->ScaleX(2);
    int32_t available = (vertical ? r.y2 - r.y1 : r.x2 - r.x1) - gap * (n - 1) + 1;
    int32_t u = vertical ? r.y1 : r.x1;
    const int32_t m = Rint((n - 1) * GetShownValue());
    ZeFont* font = CanvasFont(owner, textFont, scale);
    for (int32_t j = 0; j < n; ++j)
    {
        // Each item takes an equal share of what is left, so the rounding rest is spread and the
        // last one ends on the edge. With 0..100, 3 items and a gap of 2, 97 pixels are available
        // and split into 32, 32 and 33, the last covering 68..100.
        const int32_t e = available / (n - j);
        const ZeRect entry = vertical ? ZeRect{r.x1, u, r.x2, u + e - 1} : ZeRect{u, r.y1, u + e - 1, r.y2};
        u += e + gap;
        available -= e;
        ZeString text = texts[j];
        ZeColor color = ownColors ? ZeColor::FromHexString(colorTexts[j]) : ZeColor::FromIndex(j, 128, 128);
        const int32_t hash = text.FindChar(u'#');
        // An item may carry its own colour after a hash sign, which overrides the one chosen
        // above. The part before the hash is shown, the part up to an optional asterisk is looked
        // up as a category, and if that gives the default colour it is read as hex.
        if (hash >= 0)
        {
            ZeString colorName = text.Mid(hash + 1, text.Length() - hash - 1);
            text = text.Mid(0, hash);
            const int32_t star = colorName.FindChar(u'*');
            if (star >= 0)
                colorName = colorName.Mid(0, star);
            const uint32_t category = GetCategoryColor(colorName);
            color =
                category != kDefaultCategoryColor ? ZeColor::FromUInt32(category) : ZeColor::FromHexString(colorName);
        }
        drawer.FillRoundRectangle(entry, round, WithFactor(color, DepthByte(j == m ? bgAlphaSelected : bgAlpha)),
                                  BlendMode::AlphaBlend);
        if (font != nullptr)
            drawer.AlignedTextOut(*font, Shifted(entry, textShiftX, textShiftY, scale), text, LayoutFlags(textLayout),
                                  TextColorAt(textColor, GlobalTextOf(owner) * textDepth), BlendMode::AlphaBlend);
    }
}

void ZeCustomGUIMeterItem::Paint(ZeDrawer& drawer, const ZeRect& guiRect, double scale)
{
    ZeCustomGUIItem::Paint(drawer, guiRect, scale);
    ZeMultiParameter* mp = GetClampedTarget();
    // The colours and the direction depend on the target, so without one no bar is drawn.
    if (mp == nullptr)
        return;
    // Editor modes 3 and 4 are "Meter down" and "Meter down horizontal".
    const bool down = mp->GUIEditorMode == 3 || mp->GUIEditorMode == 4;
    const double v = GetShownValue();
    // A downward meter fills from the value to the far end, an upward one from zero to the value.
    const double from = down ? v : 0.0;
    const double to = down ? 1.0 : v;
    // The fraction of the length at which color1 gives way to color2.
    const double change = down ? 0.5 : 0.8888888888888888;
    const ZeRect r = GetCanvasRect(guiRect, scale);
    // The direction comes from the drawn shape, not from the editor mode; a square counts as
    // upright.
    const bool upright = r.GetHeight() >= r.GetWidth();
    const int32_t length = upright ? r.GetHeight() : r.GetWidth();
    // The bar's part from a to b (fractions of the length), from the bottom or the left.
    const auto part = [&](double a, double b, ZeColor color)
    {
        const int32_t p = Rint(a * length);
        const int32_t q = Rint(b * length);
        // Drops a part with nothing to show. An upward meter at 0.5 asks for color2 from 0.888 to
        // 0.5, which ends here.
        if (q <= p)
            return;
        const ZeRect bar =
            upright ? ZeRect{r.x1, r.y2 - q + 1, r.x2, r.y2 - p} : ZeRect{r.x1 + p, r.y1, r.x1 + q - 1, r.y2};
        drawer.FillRectangle(bar, color, BlendMode::AlphaBlend);
    };
    // Both parts round the same change point, so they meet without a gap and without overlapping,
    // which would show with transparent colours. A downward meter of length 100 at 0.25 gets
    // color1 from 25 to 50 and color2 from 50 to 100.
    part(from, std::min(to, change), color1);
    part(std::max(from, change), to, color2);
}

// ---- [SECTION] Knob, Slider and XY pad ----

void ZeCustomGUIKnobItem::Paint(ZeDrawer& drawer, const ZeRect& guiRect, double scale)
{
    if (custom == 0 && IsEmptyCollection(ZeTemplateCollection::GetKnobs()))
        return;
    // Runs before any of the working images is tested or measured below.
    UpdateImages();
    // A live name does not count, since it is drawn as text further down and not taken from the
    // text layer.
    const bool decorated = (showName && !nameLive) || showUnits || borders[0].show || borders[1].show;
    // The layer is painted here just when the item is not rendered into the background, and before
    // the knob so that the knob lies on top.
    if (!renderToBackground && decorated && HasSize(textLayer))
        drawer.StretchBlt(MapToCanvas(textLayerRect, guiRect, scale), textLayer, Whole(textLayer), 255,
                          BlendMode::AlphaBlend);
    ZeCustomGUIItem::Paint(drawer, guiRect, scale);
    if (nameLive && showName)
        if (ZeFont* font = CanvasFont(owner, nameFont, scale))
            drawer.AlignedTextOut(*font, MapToCanvas(nameRect, guiRect, scale),
                                  nameUpperCase ? ze::detail::AsciiUpper(name) : name, 9,
                                  TextColorAt(nameColor, GlobalTextOf(owner) * nameDepth), BlendMode::AlphaBlend);

    const ZeRect r = GetCanvasRect(guiRect, scale);
    const double v = GetShownValue();
    const uint8_t a = DepthByte(templateDepth);
    if (HasSize(workingImage))
    {
        const int32_t W = workingImage.GetWidth();
        const int32_t H = workingImage.GetHeight();
        int32_t n = 1;
        // An image no higher than the item is a single picture. A higher one is a strip, by
        // default of square frames: 64 x 6400 holds 100. For own images a given frame height comes
        // before a given count.
        if (H > height)
        {
            n = H / W;
            if (custom != 0 && overrideHeight != 0)
                n = H / overrideHeight;
            else if (custom != 0 && overrideCount != 0)
                n = overrideCount;
            // A picture wider than high gives H / W = 0, and n divides the height next.
            n = std::max(1, n);
        }
        const int32_t fh = H / n;
        const double p = (n - 1) * v;
        int32_t k = Rint(p);
        const bool blended = blend && n >= 2;
        if (blended)
            k = std::min(k, n - 2);
        // Frames are square: the source is as wide as a frame is high, never wider than the strip.
        const int32_t fw = n > 1 ? std::min(fh, W) : W;
        drawer.StretchBlt(r, workingImage, ZeRect{0, fh * k, fw - 1, fh * k + fh - 1}, a, BlendMode::AlphaBlend);
        if (blended)
        {
            const float next = static_cast<float>(p - std::floor(p)) * static_cast<float>(a);
            const uint8_t nextAlpha = next >= 255.0f ? 255 : static_cast<uint8_t>(next);
            drawer.StretchBlt(r, workingImage, ZeRect{0, fh * (k + 1), fw - 1, fh * (k + 1) + fh - 1}, nextAlpha,
                              BlendMode::AlphaBlend);
        }
    }
    const double b = baseAngle * std::numbers::pi / 180.0;
    if (HasSize(workingArc))
    {
        // baseAngle is left out at both ends of the turn: 30 degrees leaves 300 of travel. The arc
        // joins the start value to the shown value, so a start of 0.5 and a value of 0.75 run from
        // 180 to 255 degrees.
        const double range = 2.0 * std::numbers::pi - 2.0 * b;
        drawer.StretchBltArc(r, workingArc, Whole(workingArc), b + range * GetTargetStartValue(), b + range * v, a,
                             BlendMode::AlphaBlend);
    }
    // The angle is the same travel with its sign reversed and without the base: at baseAngle 30
    // and v 0.5 it is -150 degrees. At v 0 the image is drawn unturned.
    if (HasSize(workingRotated))
        drawer.RotatedBlt(r, workingRotated, Whole(workingRotated),
                          static_cast<float>((2.0 * b - 2.0 * std::numbers::pi) * v), a, BlendMode::AlphaBlend);
    // Comes last so that the value text lies over the knob's images.
    PaintUnitsInside(drawer, guiRect, scale);
}

void ZeCustomGUISliderItem::Paint(ZeDrawer& drawer, const ZeRect& guiRect, double scale)
{
    ZeCustomGUIItem::Paint(drawer, guiRect, scale);
    if (custom == 0 && IsEmptyCollection(ZeTemplateCollection::GetSliders()))
        return;
    UpdateImages(true);
    const ZeRect r = GetCanvasRect(guiRect, scale);
    {
        // The clip belongs to this inner block and ends with it: the value text after the block
        // may lie outside the slider, above or beside it, and would be cut off otherwise.
        const ZeDrawerStateGuard clip(drawer, r);
        if (clip.IsEmpty())
            return;
        const double v = GetShownValue();
        const double s0 = GetTargetStartValue();
        const double lo = std::min(s0, v);
        const double hi = std::max(s0, v);
        const int32_t thumbW = workingThumb.GetWidth();
        const int32_t thumbH = workingThumb.GetHeight();
        // Works out how far to shorten the track, or to hold the thumb back, so that the thumb's
        // middle at either end lies over the point where the track's range begins. The results go
        // into the item's fields and replace the values held there.
        if (custom == 0 && autoBgSmaller && trackStart >= 0 && thumbW > 0 && thumbH > 0)
        {
            // The corner scale a track drawing of the item's own size would use.
            double c = 1.0;
            if (HasSize(workingTrack))
            {
                // A scratch drawing at alpha 0, made for its return value alone. The sizes are
                // kept at 1 or more so that the bitmap is never empty.
                ZeBitmap probe(std::max(1, width), std::max(1, height));
                ZeDrawerToZeBitmap probeDrawer(&probe);
                c = probeDrawer.PaintImageWithCorners(ZeRect::FromSize(width, height), workingTrack,
                                                      Whole(workingTrack), ZePoint{cornerBgSizeX, cornerBgSizeY}, 0, 0,
                                                      0, 0, BlendMode::AlphaBlend, 1.0);
            }
            int32_t u = Rint(trackStart * c);
            if (vertical)
            {
                // Half the thumb's drawn length less the track's start. A 20 x 40 thumb on a
                // slider 30 wide is 60 long, so a start of 10 leaves 20 and the track is shortened
                // by that at each end. A start of 45 leaves -15 and the thumb keeps 15 pixels from
                // the ends instead. The product is taken in 64 bits against overflow.
                u = static_cast<int32_t>(int64_t{thumbH} * width / thumbW / 2) - u;
                bgSmallerY = std::max(u, 0);
                border = std::max(-u, 0);
            }
            else
            {
                u = static_cast<int32_t>(int64_t{thumbW} * height / thumbH / 2) - u;
                border = std::max(-u, 0);
                bgSmallerX = u >= 1 ? u : 0;
            }
        }
        if (showColors && colorBg.a != 0)
            drawer.FillRectangle(r, colorBg, BlendMode::AlphaBlend);
        // The smaller amounts pull opposite edges together, while the shifts move them the same
        // way.
        const ZeRect track{r.x1 + Rint(bgSmallerX * scale) + Rint(bgShiftX * scale),
                           r.y1 + Rint(bgSmallerY * scale) + Rint(bgShiftY * scale),
                           r.x2 - Rint(bgSmallerX * scale) + Rint(bgShiftX * scale),
                           r.y2 - Rint(bgSmallerY * scale) + Rint(bgShiftY * scale)};
        double d = 1.0;
        const ZePoint cornerBg{cornerBgSizeX, cornerBgSizeY};
        if (HasSize(workingTrack))
            d = drawer.PaintImageWithCorners(track, workingTrack, Whole(workingTrack), cornerBg, 0, 0, 0,
                                             DepthByte(trackTemplateDepth), BlendMode::AlphaBlend, scale);
        // The part at each end of the track that lies outside the value's range, at the corner
        // scale of the draw above; without a track image that scale is 1.
        const int32_t e = Rint(trackStart * d);
        ZeRect highlight;
        if (vertical)
        {
            // Vertical values grow upwards from the bottom edge, so the higher value gives the top
            // of the highlight.
            const int32_t length = track.y2 - track.y1 - 2 * e;
            highlight = ZeRect{track.x1, track.y2 - e - Rint(length * hi), track.x2, track.y2 - e - Rint(length * lo)};
        }
        else
        {
            const int32_t length = track.x2 - 2 * e - track.x1;
            // With the track at 10..210 and e 10 the length is 180, so the values 0.25 and 0.75
            // give 65 to 155.
            highlight = ZeRect{track.x1 + Rint(length * lo) + e, track.y1, track.x1 + Rint(length * hi) + e, track.y2};
        }
        if (showColors && color.a != 0)
            drawer.FillRectangle(highlight, color, BlendMode::AlphaBlend);
        // Within 0.001 of the start value there is no highlight image, although the rectangle may
        // still cover a pixel.
        if (HasSize(workingHighlight) && std::fabs(s0 - v) >= 0.001)
        {
            // The highlight image is laid over the full track and clipped to the active part, so
            // its corners and pattern stay in place while the value moves.
            const ZeDrawerStateGuard inner(drawer, highlight);
            if (!inner.IsEmpty())
                drawer.PaintImageWithCorners(track, workingHighlight, Whole(workingHighlight), cornerBg, 0, 0, 0,
                                             DepthByte(trackTemplateDepth * highlightAlpha), BlendMode::AlphaBlend,
                                             scale);
        }
        if (thumbW > 0 && thumbH > 0)
        {
            const int32_t j = Rint(border * scale);
            ZeRect thumb;
            if (vertical)
            {
                // The thumb fills the slider crosswise and keeps its picture's proportions
                // lengthwise.
                const auto t = static_cast<int32_t>(int64_t{thumbH} * (r.x2 - r.x1 + 1) / thumbW);
                // The travel is the length less the thumb and both borders. For rows 0..199, a
                // thumb of 40 and no border it is 160: the bottom edge is 199 at value 0 and 39 at
                // value 1, where the thumb covers 0..39.
                const int32_t bottom = r.y2 - j - Rint((r.y2 - t - 2 * j - r.y1 + 1) * v);
                thumb = ZeRect{r.x1, bottom - t + 1, r.x2, bottom};
            }
            else
            {
                const auto t = static_cast<int32_t>(int64_t{thumbW} * (r.y2 - r.y1 + 1) / thumbH);
                const int32_t left = r.x1 + j + Rint((r.x2 - t - 2 * j - r.x1 + 1) * v);
                thumb = ZeRect{left, r.y1, left + t - 1, r.y2};
            }
            // Drawn in the thumb's own rectangle and before it, so that it shows just where the
            // thumb's picture lets it through.
            if (HasSize(workingThumbShadow))
                drawer.StretchBlt(thumb, workingThumbShadow, Whole(workingThumbShadow), DepthByte(shadowAlpha),
                                  BlendMode::AlphaBlend);
            drawer.StretchBlt(thumb, workingThumb, Whole(workingThumb), DepthByte(templateDepth),
                              BlendMode::AlphaBlend);
        }
    }
    PaintUnitsInside(drawer, guiRect, scale);
}

void ZeCustomGUIXYPadItem::Paint(ZeDrawer& drawer, const ZeRect& guiRect, double scale)
{
    ZeCustomGUIItem::Paint(drawer, guiRect, scale);
    if (custom == 0 && IsEmptyCollection(ZeTemplateCollection::GetXYPads()))
        return;
    UpdateImages();
    const ZeRect r = GetCanvasRect(guiRect, scale);
    if (colorBg.a != 0)
        drawer.FillRectangle(r, colorBg, BlendMode::AlphaBlend);
    if (HasSize(workingBackground))
        drawer.PaintImageWithCorners(r, workingBackground, Whole(workingBackground),
                                     ZePoint{backgroundCornerX, backgroundCornerY}, 0, 0, 0, DepthByte(templateDepthBg),
                                     BlendMode::AlphaBlend, resizeBg);
    // Without a handle picture the pad is just its background.
    if (!HasSize(workingImage))
        return;
    // Rounded first to whole GUI pixels and then to the canvas: 25 at resize 0.5 is 12, and at
    // scale 1.5 that is 18, where a single rounding of 18.75 would give 19.
    const int32_t w = Rint(Rint(workingImage.GetWidth() * resize) * scale);
    const int32_t h = Rint(Rint(workingImage.GetHeight() * resize) * scale);
    const int32_t bx = Rint(borderX * scale);
    const int32_t by = Rint(borderY * scale);
    const double vx = GetShownValue();
    const double vy = GetShownValue(true);
    // The travel leaves out both borders and the handle, so the handle stays inside them. For
    // width 200, scale 1, a border of 10 and a handle of 20 it is 160, and 0.5 puts the left edge
    // 90 pixels in, with the handle in the middle.
    const int32_t left = r.x1 + bx + Rint((scale * width - 2 * bx - w) * vx);
    const double dy = scale * height - 2 * by - h;
    // Canvas rows grow downwards while the value grows upwards: a vy of 1 puts the handle at the
    // top border and 0 at the bottom one.
    const int32_t top = r.y1 + by + Rint(dy - dy * vy);
    drawer.StretchBlt(ZeRect{left, top, left + w - 1, top + h - 1}, workingImage, Whole(workingImage),
                      DepthByte(templateDepth), BlendMode::AlphaBlend);
}
