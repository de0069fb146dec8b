// ZeVellumar: the parts of controls the style paints on request (scroll-bar metrics, list, tab, menu-bar, tree and
// splitter items, check icons), the caption text of frames and the texts of knobs.
#include "style/ZeVellumar.h"

#include "drawing/ZeContent.h"
#include "drawing/ZeDrawer.h"
#include "graphics/fonts/ZeFont.h"
#include "style/ZeElementLooks.h"

#include <algorithm>

namespace
{
/// The item's paint state, which the control's drawer holds while the item is painted.
uint8_t ItemState(ZeDrawer& drawer) noexcept
{
    return drawer.GetPaintState();
}

// The weights add up to 65535, one short of the divisor, so a grey of value v above zero comes out
// as v - 1: white gives 254, and grey 128 gives 127 and counts as dark in the tests against 128
// below.
int32_t Luminance(ZeColor c) noexcept
{
    return (c.r * 19595 + c.g * 38469 + c.b * 7471) / 65536;
}

// The alpha of c is kept, so a line or contrast colour made from a half transparent colour is
// equally transparent.
ZeColor WithRGB(ZeColor c, uint8_t v) noexcept
{
    return ZeColor::FromRGBA(v, v, v, c.a);
}

/// Narrows rect to width w, centred, when w fits into it.
ZeRect CentreWidth(ZeRect rect, int32_t w) noexcept
{
    const int32_t spare = rect.GetWidth() - w;
    // A text as wide as the area or wider keeps the full rect, so it starts at the left edge and
    // runs out on the right.
    if (spare <= 0)
        return rect;
    // Both edges belong to the rect, hence the - 1 for x2. With 0..99 and w 41 the spare is 59 and
    // the result 29..69, the odd pixel staying on the right.
    rect.x1 += spare / 2;
    rect.x2 = rect.x1 + w - 1;
    return rect;
}

constexpr uint8_t kAlignLeftMiddle = ZeDrawer::kAlignMiddle | ZeDrawer::kAlignOneLine; // 24
constexpr uint8_t kAlignCentreMiddle = kAlignLeftMiddle | ZeDrawer::kAlignCentre;      // 25
} // namespace

// ---- Scroll bars --------------------------------------------------------------------------------------

int32_t ZeVellumar::GetScrollBarArrowLength(bool vertical) noexcept
{
    // The length is taken along the bar, so a vertical bar reads y and a horizontal one x; the
    // locator minimum follows the same rule.
    return vertical ? m_looks->vScrollBar.arrowSize.y : m_looks->hScrollBar.arrowSize.x;
}

int32_t ZeVellumar::GetScrollBarLocatorMinimum(bool vertical) noexcept
{
    return vertical ? m_looks->vScrollBar.locatorMinimum.y : m_looks->hScrollBar.locatorMinimum.x;
}

int32_t ZeVellumar::GetScrollBarSize(bool vertical) noexcept
{
    return (vertical ? m_looks->vScrollBar : m_looks->hScrollBar).scrollBarSize;
}

// ---- Items ---------------------------------------------------------------------------------------------

void ZeVellumar::PaintCheckIcon(const ZeStyleTarget& target, ZeDrawer& drawer, int32_t checkState, ZeRect rect) noexcept
{
    // The remainder of a negative number is negative in C++, so 4 is added before the second
    // remainder: -1 becomes 3 and shows "on", 6 becomes 2 and shows "grayed".
    const int32_t s = ((checkState % 4) + 4) % 4;
    // Icons are kept off, on, grayed; state 3 shows "on".
    ZeAlphaMask& icon = m_looks->checkIcons[s == 0 ? 0 : s == 2 ? 2 : 1];
    // A look without a picture for this state paints nothing; the source rect below would
    // otherwise be empty.
    if (icon.GetWidth() <= 0 || icon.GetHeight() <= 0)
        return;
    const float f = GetStateAlphaFactor(ItemState(drawer));
    // The colour without the state's alpha: the factor above applies it once.
    ZeColor color = GetColor(1, &target, kPaintStateEnabled);
    const float scaled = m_looks->checkIconAlpha * f;
    // The product is cut to 0..255 before it is used as an alpha; a zero or negative one makes the
    // icon invisible.
    const int32_t limited = scaled > 0.0f ? std::min(255, static_cast<int32_t>(scaled)) : 0;
    // The + 1 keeps a full factor lossless: with limited 255 each alpha stays as it was. An alpha
    // of 255 with limited 100 gives 256 * 100 / 256 = 100.
    color.a = static_cast<uint8_t>(((color.a + 1) * limited) / 256);
    drawer.DrawAlphaMaskFitted(rect, icon, ZeRect{0, 0, icon.GetWidth() - 1, icon.GetHeight() - 1}, 0, color,
                               BlendMode::AlphaBlend, -1, -1);
}

// Paints up to two layers, the selected item first and the selector over it, and then sets the
// brightness of target for the text that follows. The image of the selected item decides that
// brightness, also when just the selector was painted.
void ZeVellumar::PaintListItem(ZeStyleTarget& target, ZeDrawer& drawer, ZeRect rect, uint32_t itemFlags,
                               bool withSelector, bool defaultBright) noexcept
{
    const bool menu = target.controlType == static_cast<int32_t>(ZeControlType::Menu);
    ZeElementStates& selector = menu ? m_looks->menuSelector : m_looks->listSelector;
    ZeElementStates& selected = menu ? m_looks->menuSelectedItem : m_looks->listSelectedItem;
    uint8_t flags = ItemState(drawer);
    // The drawer's state is that of the whole control; a disabled item in an enabled control loses
    // the enabled bit here, so that the looks choose their disabled picture and alpha.
    if ((itemFlags & kItemEnabled) == 0)
        flags = static_cast<uint8_t>(flags & ~kPaintStateEnabled);
    bool painted = false;
    if ((itemFlags & kItemSelected) != 0)
    {
        selected.Paint(target, drawer, rect, flags, true);
        painted = true;
    }
    if (withSelector)
    {
        selector.Paint(target, drawer, rect, flags, true);
        painted = true;
    }
    // With neither layer the item shows the control's own background, so the text takes the
    // default brightness and no image is asked.
    if (!painted)
    {
        target.bright = defaultBright;
        return;
    }
    // Mode "by the parent" hands the default back, as a control without a painted item has it.
    ZeStateImage::ApplyInversion(selected.SelectImage(target.paintState), target, *this, defaultBright);
}

namespace
{
// Shared by tab and menu-bar items. The image is selected once and serves both the painting and
// the inversion, so the brightness left in target belongs to the picture that is really under the
// text.
void PaintItemStates(ZeVellumar& style, ZeElementStates& states, ZeStyleTarget& target, ZeDrawer& drawer, ZeRect rect,
                     uint8_t flags, bool defaultBright) noexcept
{
    ZeStateImage& image = states.SelectImage(flags);
    ZeStateImage::Paint(image, target, drawer, rect, states.SelectAlpha(flags), true);
    ZeStateImage::ApplyInversion(image, target, style, defaultBright);
}
} // namespace

// Takes the state from the drawer, not from target.paintState, so the caller must set the item's
// state in the drawer before the call.
void ZeVellumar::PaintTabItem(ZeStyleTarget& target, ZeDrawer& drawer, ZeRect rect, bool selected,
                              bool defaultBright) noexcept
{
    ZeItemListLook& look = m_looks->tabSet;
    PaintItemStates(*this, selected ? look.selectedItem : look.item, target, drawer, rect, ItemState(drawer),
                    defaultBright);
}

void ZeVellumar::PaintMenuBarItem(ZeStyleTarget& target, ZeDrawer& drawer, ZeRect rect, bool selected, bool enabled,
                                  bool defaultBright) noexcept
{
    ZeItemListLook& look = m_looks->menuBar;
    uint8_t flags = ItemState(drawer);
    // Clearing the bit in the local copy leaves the drawer's state alone, so the next item starts
    // from the control's state again.
    if (!enabled)
        flags = static_cast<uint8_t>(flags & ~kPaintStateEnabled);
    PaintItemStates(*this, selected ? look.selectedItem : look.item, target, drawer, rect, flags, defaultBright);
}

void ZeVellumar::PaintSplitter(const ZeStyleTarget& target, ZeDrawer& drawer, ZeRect rect, int32_t orientation,
                               bool dragging) noexcept
{
    uint8_t flags = ItemState(drawer);
    // The clicked bit follows the dragging argument alone: a bit already held by the drawer is
    // dropped when no drag runs, and a drag sets it even when the drawer does not hold it.
    flags =
        dragging ? static_cast<uint8_t>(flags | kPaintStateClicked) : static_cast<uint8_t>(flags & ~kPaintStateClicked);
    (orientation == 2 ? m_looks->splitterV : m_looks->splitterH).Paint(target, drawer, rect, flags, true);
}

// ---- Trees ---------------------------------------------------------------------------------------------

ZeColor ZeVellumar::GetTreeLineColor(const ZeStyleTarget& target) noexcept
{
    // Expanders and connecting lines both get their colour here, so they match in each paint state
    // of the control.
    ZeColor line = GetColor(1, &target, target.paintState);
    // The inversion does not mirror the colour but jumps to the far end: a dark line becomes
    // white, a light one black. Grey 200 has luminance 199 and turns black; the alpha stays.
    if (m_looks->treeInvertLineColor)
        line = WithRGB(line, Luminance(line) < 128 ? 255 : 0);
    return line;
}

// Two forms share one circle: the plain one is filled with the contrast colour and outlined with
// the line colour, the other is filled with the line colour and carries a cross in the contrast
// colour. The cross runs through cx and cy of the caller, which need not equal the circle's own
// centre.
void ZeVellumar::PaintTreeExpander(const ZeStyleTarget& target, ZeDrawer& drawer, ZeRect r, int32_t cx, int32_t cy,
                                   bool plain) noexcept
{
    const ZeColor line = GetTreeLineColor(target);
    // The contrast is black on a light line and white on a dark one, so the cross stays readable
    // for any line colour.
    const ZeColor contrast = WithRGB(line, Luminance(line) >= 128 ? 0 : 255);
    const ZePoint centre{(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2};
    // Two pixels are left free around the circle. For a rect of 0..15 the centre is 7 and the
    // radius 16 / 2 - 2 = 6, so it spans 1..13.
    const int32_t radius = (r.x2 - r.x1 + 1) / 2 - 2;
    if (plain)
    {
        drawer.FillCircle(centre, radius, contrast, BlendMode::AlphaBlend);
        drawer.Circle(centre, radius, line, BlendMode::AlphaBlend);
        return;
    }
    drawer.FillCircle(centre, radius, line, BlendMode::AlphaBlend);
    drawer.Circle(centre, radius, line, BlendMode::AlphaBlend);
    // The offset shortens each arm at both ends: 4 in a rect of 0..15 gives a stroke from 4 to 11.
    // A larger offset makes a smaller cross.
    const int32_t o = m_looks->treeParentCrossOffset;
    const ZePen pen{contrast, 1, BlendMode::AlphaBlend};
    drawer.Line(ZePoint{r.x1 + o, cy}, ZePoint{r.x2 - o, cy}, pen);
    drawer.Line(ZePoint{cx, r.y1 + o}, ZePoint{cx, r.y2 - o}, pen);
}

void ZeVellumar::PaintTreeLine(const ZeStyleTarget& target, ZeDrawer& drawer, ZePoint from, ZePoint to) noexcept
{
    drawer.Line(from, to, ZePen{GetTreeLineColor(target), 1, BlendMode::AlphaBlend});
}

// ---- Caption text --------------------------------------------------------------------------------------

ZeRect ZeVellumar::GetCaptionPanelRect(const ZeStandardLookRequest& request) noexcept
{
    // Without a target the type is 0, which is no frame type, so GetCaptionLook returns null and
    // the rect is empty.
    const int32_t type = request.target != nullptr ? request.target->controlType : 0;
    const ZeCaptionLook* c = GetCaptionLook(type, request.captionType);
    if (c == nullptr)
        return ZeRect{0, 0, -1, -1};
    // The width follows the request, the height the caption image of the look. With width 200,
    // left border 6 and right border 4 the panel is 190 wide and covers x 6..195; borders wider
    // than the request make it empty.
    const int32_t w = request.width - c->contentRightBorder - c->contentLeftBorder;
    const int32_t h = c->captionImageHeight - c->contentBottomBorder - c->contentTopBorder;
    return ZeRect{c->contentLeftBorder, c->contentTopBorder, c->contentLeftBorder + w - 1, c->contentTopBorder + h - 1};
}

// Without a caption the height is just the two borders and the width 0. With one, the caller's
// panel width is handed back unchanged, and the border is added to the height unless the
// background already runs under the caption.
ZePoint ZeVellumar::GetCaptionSize(const ZeStandardLookRequest& request, int32_t panelMinimalWidth) noexcept
{
    const int32_t type = request.target != nullptr ? request.target->controlType : 0;
    const ZePoint border = GetKindBorder(type);
    const ZeCaptionLook* c = GetCaptionLook(type, request.captionType);
    if (c == nullptr)
        return {0, 2 * border.y};
    return {panelMinimalWidth, c->captionHeight + (c->backgroundUnderCaption ? 0 : border.y)};
}

// Returns 0 on each path, so the result does not tell whether something was painted. Rich content
// wins over the plain text, which may then be null.
int32_t ZeVellumar::PaintCaptionText(const ZeStandardLookRequest& request, ZeDrawer& drawer) noexcept
{
    const bool rich = request.captionContent != nullptr && request.captionContent->Get() != nullptr;
    if (request.target == nullptr || (!rich && (request.captionText == nullptr || request.captionText->IsEmpty())))
        return 0;
    const ZeStyleTarget& target = *request.target;
    ZeCaptionLook* c = GetCaptionLook(target.controlType, request.captionType);
    if (c == nullptr)
        return 0;
    // A rectangle given by the caller replaces the computed one; the look's offset then moves
    // either of them vertically without changing its height.
    ZeRect rect = request.captionTextRect.IsEmpty() ? GetCaptionPanelRect(request) : request.captionTextRect;
    rect.y1 += c->captionTextOffset;
    rect.y2 += c->captionTextOffset;
    if (rect.IsEmpty())
        return 0;
    // The guard lives to the end of the method and keeps both the rich and the plain caption
    // inside the strip, so it must be made before rect is enlarged or narrowed below.
    ZeDrawerStateGuard clip(drawer, rect);
    if (clip.IsEmpty())
        return 0;
    const uint8_t flags = target.paintState;
    // The caption panel takes its state and, by the caption states' inversion, its brightness from the control.
    ZeStyleTarget panel;
    // A captionTarget in the request is written to, so its owner sees the new brightness;
    // otherwise a local panel with the control's state, tint and capitals takes its place.
    ZeStyleTarget& captionTarget = request.captionTarget != nullptr ? *request.captionTarget : panel;
    if (request.captionTarget == nullptr)
    {
        panel.controlType = static_cast<int32_t>(ZeControlType::Panel);
        panel.paintState = flags;
        panel.colorize = target.colorize;
        panel.capitals = target.capitals;
    }
    // This has to come before the colour is chosen, because IsBackgroundBright and GetColor read
    // captionTarget.
    ZeStateImage::ApplyInversion(c->states.SelectImage(flags), captionTarget, *this, target.bright);
    ZeColor color;
    if (c->textColorBW)
    {
        // Black text on a bright caption, white on a dark one.
        const uint8_t v = IsBackgroundBright(&captionTarget, flags) ? 0 : 255;
        color = ZeColor::FromRGBA(v, v, v, 255);
    }
    else
        color = GetColor(0, &captionTarget, kPaintStateEnabled);
    // Both branches give a colour without the alpha of the state, so it is applied here once for
    // rich and plain captions alike.
    color.a = ApplyStateAlpha(color.a, flags);
    if (rich)
    {
        // A copy of the rich caption takes the caption font and colour; taller than the strip it is
        // placed around the same centre (and clipped to the strip), and centred when the look asks.
        ZeContentPtr copy = *request.captionContent;
        ZeContent& content = copy.Edit();
        content.fontIndex = std::clamp(c->captionFont, 0, 7);
        content.textColorIndex = -1;
        content.textColor = color;
        int32_t w = 0;
        int32_t h = 0;
        content.ComputeSize(copy, drawer, w, h);
        // For a strip of 0..19 and a content height of 30 the centre is 9, and the rect becomes
        // -6..23; the overhang is cut by the clip set earlier.
        if (h > rect.GetHeight())
        {
            const int32_t centre = (rect.y1 + rect.y2) / 2;
            rect.y1 = centre - h / 2;
            rect.y2 = rect.y1 + h - 1;
        }
        if (c->centerText)
            rect = CentreWidth(rect, w);
        content.Paint(copy, drawer, rect, -1, 255);
        return 0;
    }
    ZeFont* font = GetFont(std::clamp(c->captionFont, 0, 7), &target);
    if (font == nullptr)
        return 0;
    // Centring is done by narrowing the rect, so the text is drawn left aligned in it. A caption
    // too wide for the strip thus shows its beginning and loses its end.
    if (c->centerText)
        rect = CentreWidth(rect, font->GetTextWidth(*request.captionText));
    drawer.AlignedTextOut(*font, rect, *request.captionText, kAlignLeftMiddle, color, BlendMode::AlphaBlend);
    return 0;
}

// ---- Knob texts ----------------------------------------------------------------------------------------

namespace
{
/// The text colour recoloured by the look's settings: towards the control's colorize colour when they
/// ask for it and the control has one, else towards the main colours.
ZeColor Recolor(ZeColor base, const ZeImageRecolor& recolor, const ZeStyleTarget& target, ZeXMLStyle& style) noexcept
{
    if (recolor.colorizeAmount > 0 && target.colorize.a != 0)
    {
        ZeColor tint = target.colorize;
        // The look's amount scales the tint's alpha: 128 on an opaque tint gives 256 * 128 / 256 =
        // 128. Amounts above 255 count as 255.
        tint.a = static_cast<uint8_t>(((tint.a + 1) * std::min(recolor.colorizeAmount, 255)) / 256);
        base.Colorize(tint, recolor.colorizeWithSaturation2, recolor.colorizeWithBrightness, recolor.algorithm);
        return base;
    }
    return recolor.ApplyToColor(base, false, style);
}
} // namespace

// The order matters: alpha and lightness of the look work on the plain text colour, and the
// recolouring comes last, so it acts on the already lightened colour.
ZeColor ZeVellumar::GetKnobValueColor(const ZeKnobLook& look, const ZeStyleTarget& target) noexcept
{
    ZeColor color = GetColor(0, &target, target.paintState);
    color.a = static_cast<uint8_t>(((color.a + 1) * look.valueAlpha) / 256);
    if (look.valueLightness != 0)
    {
        // Each channel is moved by the same amount and stops at the ends of the range: 240 with
        // lightness 40 gives 255, 10 with -40 gives 0.
        auto lift = [&](uint8_t v) { return static_cast<uint8_t>(std::clamp(v + look.valueLightness, 0, 255)); };
        color = ZeColor::FromRGBA(lift(color.r), lift(color.g), lift(color.b), color.a);
    }
    // The value text is held to about 70 percent of its alpha. An opaque colour with valueAlpha
    // 200 has 200 here and ends at 201 * 180 / 256 = 141.
    color.a = static_cast<uint8_t>((color.a * 180 + 180) / 256);
    return Recolor(color, look.unitsRecolor, target, *this);
}

void ZeVellumar::PaintKnobTexts(ZeKnobLook& look, const ZeStandardLookRequest& request, ZeDrawer& drawer) noexcept
{
    if (request.target == nullptr)
        return;
    const ZeStyleTarget& target = *request.target;
    // The texts never cover the knob picture: they stand right of the knob's square at the left
    // edge, the caption in the upper half and the value text in the lower half.
    const int32_t left = std::min(look.GetKnobSize(*this), request.width);
    // With an odd height the extra row goes to the caption: 41 rows split into 0..20 and 21..40.
    // In a control no wider than the knob, left equals the width and both areas are empty.
    const int32_t middle = (request.height - 1) / 2;
    const ZeRect upper{std::max(left, request.knobLabelInset), 0, request.width - 1 - request.knobLabelInset, middle};
    const ZeRect lower{left, middle + 1, request.width - 1, request.height - 1};
    const uint8_t align = look.centerText ? kAlignCentreMiddle : kAlignLeftMiddle;
    ZeStyleTarget labelTarget = target;
    // Capitals need the consent of both control and look. The copy leaves the value text, which
    // uses target itself, unaffected.
    labelTarget.capitals = target.capitals && look.upperCaseName;
    if (request.knobLabel != nullptr && !request.knobLabel->IsEmpty())
        if (ZeFont* font = GetFont(std::clamp(look.labelFont, 0, 7), &labelTarget))
        {
            const ZeColor color = Recolor(GetColor(0, &target, target.paintState), look.labelRecolor, target, *this);
            // A caption wider than its area is cut, not spread over the picture.
            ZeDrawerStateGuard clip(drawer, upper);
            if (!clip.IsEmpty())
                drawer.AlignedTextOut(*font, upper, *request.knobLabel, align, color, BlendMode::AlphaBlend);
        }
    if (request.knobValueText == nullptr || request.knobValueText->IsEmpty())
        return;
    ZeFont* font = GetFont(std::clamp(look.unitsFont, 0, 7), &target);
    if (font == nullptr)
        return;
    const ZeColor color = GetKnobValueColor(look, target);
    ZeDrawerStateGuard clip(drawer, lower);
    if (!clip.IsEmpty())
        drawer.AlignedTextOut(*font, lower, *request.knobValueText, align, color, BlendMode::AlphaBlend);
}

// Width and height are only raised, so the caller must set them beforehand; without a target or
// texts they keep their values. The result is the larger text in each direction, not the sum: 60 x
// 12 and 80 x 14 give 80 x 14.
void ZeVellumar::MeasureKnobText(const ZeStandardLookRequest& request, int32_t& width, int32_t& height)
{
    if (request.target == nullptr)
        return;
    const ZeStyleTarget& target = *request.target;
    ZeKnobLook& look = m_looks->GetKnobLook(target.controlType == static_cast<int32_t>(ZeControlType::Rotator), 2);
    auto measure = [&](int32_t fontIndex, const ZeStyleTarget& fontTarget, const ZeString* text)
    {
        if (text == nullptr || text->IsEmpty())
            return;
        ZeFont* font = GetFont(std::clamp(fontIndex, 0, 7), &fontTarget);
        if (font == nullptr)
            return;
        int32_t w = 0;
        int32_t h = 0;
        font->GetTextExtent(*text, w, h);
        width = std::max(width, w);
        height = std::max(height, h);
    };
    if (request.knobShowsUnits)
        measure(look.unitsFont, target, request.knobValueText);
    ZeStyleTarget labelTarget = target;
    // The same capitals rule as in PaintKnobTexts; if the two differed, the label would be
    // measured in another form than it is painted.
    labelTarget.capitals = target.capitals && look.upperCaseName;
    measure(look.labelFont, labelTarget, request.knobLabel);
}
