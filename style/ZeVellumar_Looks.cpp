// ZeVellumar: the standard look of every control type and the per-kind queries (borders, captions, client
// rectangles, minimal sizes, brightness).
#include "style/ZeVellumar.h"

#include "drawing/ZeDrawer.h"
#include "style/ZeElementLooks.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
/// The states that paint a kind plainly over its rectangle, or null for frames, check boxes and kinds without
/// a look.
ZeElementStates* PlainStates(ZeStyleLooks& looks, int32_t type) noexcept
{
    // The result points into looks and is not owned by the caller. Switchers have no look of their
    // own here and share the one for values.
    switch (static_cast<ZeControlType>(type))
    {
    case ZeControlType::Button: return &looks.button.image;
    case ZeControlType::CaptionButton: return &looks.captionButton.image;
    case ZeControlType::Switcher:
    case ZeControlType::Value: return looks.effectiveValue;
    case ZeControlType::Selector: return looks.effectiveSelector;
    case ZeControlType::TabSet: return &looks.tabSet.image;
    case ZeControlType::MenuBar: return &looks.menuBar.image;
    default: return nullptr;
    }
}

// The numbers must agree with the frame cases of PaintStandardLook. GetCaptionLook uses this test
// before it follows the pointer from GetFrameLook, and a frame type left out here gets no caption
// height and no caption text.
bool IsFrameType(int32_t type) noexcept
{
    return (type >= 2 && type <= 6) || type == 17 || type == 23;
}
} // namespace

// Picks the look by control type and paints it over the whole size of the request, with texts last
// so that they lie on top. Trackers and the progress bar hand back the result of their own
// painter; the other kinds return true, even one without a look, for which nothing is painted.
bool ZeVellumar::PaintStandardLook(const ZeStandardLookRequest& request, ZeDrawer& drawer) noexcept
{
    ZeStyleTarget fallback;
    // The fallback has to live as long as the reference, hence a local of the whole method; it
    // supplies default type and state when the request has no target.
    const ZeStyleTarget& target = request.target != nullptr ? *request.target : fallback;
    const uint8_t flags = target.paintState;
    const ZeRect r{0, 0, request.width - 1, request.height - 1};
    ZeStyleLooks& looks = *m_looks;
    const int32_t type = target.controlType;
    switch (static_cast<ZeControlType>(type))
    {
    case ZeControlType::Window:
    {
        looks.window.Paint(target, drawer, r, flags, request.captionType, request.collapsed);
        if (request.sizeGrip)
        {
            // The grip triangle scales with the window border and the outline width.
            const ZeKindMetrics& m = looks.metrics[2];
            const int32_t t = std::max(2, looks.window.image.GetImage(ZeElementStates::Normal).shape.lineWidth + 1);
            // The inner distance is one and a half times the smaller border, but at least t + 4,
            // so the legs are never shorter than 4 pixels. Line width 2 and border 6 x 8 give t 3
            // and v 9; with x2 and y2 at 99 the corners are (90,96), (96,96) and (96,90).
            const int32_t v = std::max(std::min(m.border.x, m.border.y) * 15 / 10, t + 4);
            drawer.FillTriangle(ZePoint{r.x2 - v, r.y2 - t}, ZePoint{r.x2 - t, r.y2 - t}, ZePoint{r.x2 - t, r.y2 - v},
                                ZeColor::FromRGBA(0, 0, 0, 255), BlendMode::AlphaBlend);
        }
        PaintCaptionText(request, drawer);
        return true;
    }
    case ZeControlType::Panel:
    case ZeControlType::Control:
    case ZeControlType::Display:
    case ZeControlType::Editor:
    case ZeControlType::Edit:
    case ZeControlType::Menu:
        looks.GetFrameLook(type)->Paint(target, drawer, r, flags, request.captionType, request.collapsed);
        PaintCaptionText(request, drawer);
        return true;
    case ZeControlType::CheckBox:
    {
        ZeCheckLook& look = request.radio ? looks.radioButton : looks.checkBox;
        // The background covers the full control, caption included; the box or the control's own
        // picture is painted over it.
        look.image.Paint(target, drawer, r, flags, true);
        const int32_t x1 = r.x1 + look.image.border.x;
        // The box column has the width of the check box's "on" picture, for radio buttons too.
        const int32_t m = looks.checkBox.on.GetImage(ZeElementStates::Normal).shape.width;
        if (request.paintCheckContent != nullptr)
        {
            // The control's own picture of its check state stands in for the box, at full alpha.
            request.paintCheckContent(request.paintContext, drawer,
                                      ZeRect{x1, r.y1, x1 + std::max(m, request.checkContentWidth), r.y2});
            return true;
        }
        ZeElementStates& states = look.ForCheckState(request.checkState);
        // The size comes from the normal picture in each paint state, so the box does not move
        // when the control is hovered, pressed or disabled.
        const ZePoint size = states.GetImage(ZeElementStates::Normal).GetShapeSize();
        // Centres the box in its column. With x1 4, column 16 and box 13 the left edge is (8 + 16
        // - 13 + 1) / 2 = 6, so two pixels are free on the left and one on the right.
        const int32_t left = (2 * x1 + m - size.x + 1) / 2;
        // The same rounding for the height: 20 rows and a box of 13 give (0 + 19 - 13 + 1) / 2 =
        // 3, the box covering rows 3..15.
        const int32_t top = (r.y1 + r.y2 - size.y + 1) / 2;
        states.Paint(target, drawer, ZeRect{left, top, left + size.x - 1, top + size.y - 1}, flags, false);
        return true;
    }
    case ZeControlType::Tracker:
    case ZeControlType::VTracker:
    {
        ZeTrackerLook& look = type == static_cast<int32_t>(ZeControlType::Tracker) ? looks.tracker : looks.vtracker;
        return look.Paint(request, drawer, request.firstValue, request.secondValue, r, flags, request.showValueButton,
                          false, *this);
    }
    case ZeControlType::Rotator:
    case ZeControlType::Knob:
    {
        ZeKnobLook& look = looks.GetKnobLook(type == static_cast<int32_t>(ZeControlType::Rotator), request.placement);
        look.Paint(*this, drawer, request, flags);
        // The picture comes first; PaintKnobTexts then keeps its areas to the right of it, using
        // the same look.
        PaintKnobTexts(look, request, drawer);
        return true;
    }
    case ZeControlType::HScrollBar:
    case ZeControlType::VScrollBar: PaintScrollBar(request, drawer); return true;
    case ZeControlType::ProgressBar:
        // A progress bar has one value, so the first is fixed at 0 and the bar is described by
        // secondValue alone.
        return looks.progressBar.Paint(request, drawer, 0.0, request.secondValue, r, flags, false, true, *this);
    default:
        if (ZeElementStates* states = PlainStates(looks, type))
            states->Paint(target, drawer, r, flags, true);
        return true;
    }
}

// Needs a request with a target. The bar's background is painted first and the locator over it,
// both chosen by the brightness of the parent and painted in the control's state.
void ZeVellumar::PaintScrollBar(const ZeStandardLookRequest& request, ZeDrawer& drawer) noexcept
{
    const ZeStyleTarget& target = *request.target;
    const bool vertical = target.controlType == static_cast<int32_t>(ZeControlType::VScrollBar);
    ZeScrollBarLook& look = vertical ? m_looks->vScrollBar : m_looks->hScrollBar;
    const ZeRect r{0, 0, request.width - 1, request.height - 1};
    look.ImageFor(request.darkParent).Paint(target, drawer, r, target.paintState, true);
    // An end before the start means that there is no locator. Both ends belong to it, so equal
    // values still paint one pixel.
    if (request.locatorEnd < request.locatorStart)
        return;
    // The locator fills the full thickness of the bar; start and end count along its length from
    // the control's own edge.
    const ZeRect locator = vertical ? ZeRect{0, request.locatorStart, r.x2, request.locatorEnd}
                                    : ZeRect{request.locatorStart, 0, request.locatorEnd, r.y2};
    look.LocatorFor(request.darkParent).Paint(target, drawer, locator, target.paintState, true);
}

// Sets target.bright, which IsBackgroundBright reads later. The parent's brightness must be
// settled before the call, since it is passed on when the kind has no look and is the default for
// the inversion.
void ZeVellumar::UpdateControlOpacity(ZeStyleTarget& target, bool parentBright) noexcept
{
    const int32_t type = target.controlType;
    // The range test guards the metrics table; a type outside it is treated like a kind without
    // states.
    ZeElementStates* states = type >= 0 && type < kControlTypeCount ? m_looks->metrics[type].states : nullptr;
    // For knobs the states depend on the placement, which the table by type cannot express, so the
    // value button of the matching look replaces its entry.
    if (type == static_cast<int32_t>(ZeControlType::Rotator) || type == static_cast<int32_t>(ZeControlType::Knob))
        states =
            &m_looks->GetKnobLook(type == static_cast<int32_t>(ZeControlType::Rotator), target.placement).valueButton;
    if (states == nullptr)
    {
        target.bright = parentBright;
        return;
    }
    ZeStateImage::ApplyInversion(states->SelectImage(target.paintState), target, *this, parentBright);
}

// A type outside the table has a default border instead of an access past the array, so callers
// may pass a type unchecked.
ZePoint ZeVellumar::GetKindBorder(int32_t controlType) const noexcept
{
    if (controlType < 0 || controlType >= kControlTypeCount)
        return {};
    return m_looks->metrics[controlType].border;
}

// Null for kinds that are not frames; callers must test the result. GetCaptionHeight turns the
// null into height 0.
ZeCaptionLook* ZeVellumar::GetCaptionLook(int32_t controlType, int32_t captionType) noexcept
{
    if (!IsFrameType(controlType))
        return nullptr;
    return m_looks->GetFrameLook(controlType)->GetCaption(captionType);
}

// The client and minimal size queries leave out the top border for windows, while IsInCaption and
// GetTopInset include it. Height 24 with top border 4 gives 24 or 28.
int32_t ZeVellumar::GetCaptionHeight(int32_t controlType, int32_t captionType, bool noTopBorder) noexcept
{
    const ZeCaptionLook* caption = GetCaptionLook(controlType, captionType);
    if (caption == nullptr)
        return 0;
    return caption->captionHeight + (noTopBorder ? 0 : caption->topBorder);
}

double ZeVellumar::GetTrackerValueAt(const ZeStandardLookRequest& request, int32_t position) noexcept
{
    const ZeTrackerLook::Geometry g = m_looks->tracker.ComputeGeometry(
        ZeRect{0, 0, request.width - 1, request.height - 1}, request.showValueButton, *this);
    // The inverse of the painter's mapping (a value v is painted at start + trunc((end - start - 1) v)),
    // so that a click lands the pointer on the pixel clicked and the last pixel is the value 1.
    const int32_t span = g.end - g.start - 1;
    // With end one past start there is a single pixel and the span is 0, which must not become a
    // divisor; equal ends give a span of -1 and are caught by the first test.
    if (g.end == g.start || span == 0)
        return 0.0;
    // With start 10 and end 111 the span is 100: position 60 gives 0.5 and the last pixel 110
    // gives 1. Positions outside the track are not limited here and give values below 0 or above
    // 1.
    double value = static_cast<double>(position - g.start) / span;
    // The quotient may fall a hair short of the pixel that the painter's truncation needs.
    for (int32_t i = 0; i < 4 && g.PositionOf(value) != position; ++i)
        value = std::nextafter(value, (position - g.PositionOf(value)) * span > 0 ? 2.0 : -2.0);
    return value;
}

ZeRect ZeVellumar::GetTrackerValueButtonRect(const ZeStandardLookRequest& request, bool vertical) noexcept
{
    ZeTrackerLook& look = vertical ? m_looks->vtracker : m_looks->tracker;
    return look.ComputeGeometry(ZeRect{0, 0, request.width - 1, request.height - 1}, request.showValueButton, *this)
        .valueButton;
}

ZePoint ZeVellumar::GetWindowBorder() noexcept
{
    // The names are looked up on the first call and the indices kept for the life of the program,
    // shared by all instances of the class. The values themselves are read on each call, so a
    // changed border size takes effect at once.
    static const int32_t xIndex = FindStyleValue("WindowBorderSizeX");
    static const int32_t yIndex = FindStyleValue("WindowBorderSizeY");
    return {GetStyleValue(xIndex), GetStyleValue(yIndex)};
}

// Three cases: knobs ask their look, trackers with a value button use the button's rectangle, and
// everything else is the control less its borders and caption. In each case client and content
// come out equal and are shifted by the content offset of the kind.
void ZeVellumar::GetClientRects(const ZeStandardLookRequest& request, ZeRect& client, ZeRect& content)
{
    ZeStyleTarget fallback;
    const ZeStyleTarget& target = request.target != nullptr ? *request.target : fallback;
    const int32_t type = target.controlType;
    ZePoint border = GetKindBorder(type);
    if (request.window)
        border = GetWindowBorder();
    const int32_t w = request.width;
    const int32_t h = request.height;
    if (type == static_cast<int32_t>(ZeControlType::Rotator) || type == static_cast<int32_t>(ZeControlType::Knob))
    {
        ZeKnobLook& look = type == static_cast<int32_t>(ZeControlType::Rotator) ? m_looks->rotator : m_looks->knob;
        const ZePoint offset = m_looks->metrics[type].contentOffset;
        const ZeRect r = look.GetClientRect(*this, request, GetKindBorder(type));
        client = ZeRect{r.x1 + offset.x, r.y1 + offset.y, r.x2 + offset.x, r.y2 + offset.y};
        content = client;
        return;
    }
    if ((type == static_cast<int32_t>(ZeControlType::Tracker) ||
         type == static_cast<int32_t>(ZeControlType::VTracker)) &&
        request.showValueButton)
    {
        const bool vertical = type == static_cast<int32_t>(ZeControlType::VTracker);
        // A disabled or empty value button does not end the method; the tracker then gets the
        // common rectangle further down.
        if ((vertical ? m_looks->vtracker : m_looks->tracker).valueButtonEnabled)
        {
            const ZeRect button = GetTrackerValueButtonRect(request, vertical);
            if (!button.IsEmpty())
            {
                const ZePoint offset = m_looks->metrics[type].contentOffset;
                client = ZeRect{button.x1 + offset.x, button.y1 + offset.y, button.x2 + offset.x, button.y2 + offset.y};
                content = client;
                return;
            }
        }
    }
    // Width 100 with border 4 leaves x 4..95, both ends included. A control smaller than its
    // borders gets an empty rect.
    client = ZeRect{border.x, border.y, w - border.x - 1, h - border.y - 1};
    // The caption height replaces the top border and is not added to it. GetMinimalSize must count
    // in the same way, or a control of minimal size would not hold its client area.
    if (request.captionType != 0)
        client.y1 = GetCaptionHeight(type, request.captionType, request.window);
    content = client;
    ZePoint offset = type >= 0 && type < kControlTypeCount ? m_looks->metrics[type].contentOffset : ZePoint{};
    // A pressed button moves its content by the look's own distance on top of the general offset;
    // the rects keep their size and are only shifted.
    if ((target.paintState & kPaintStateClicked) != 0)
    {
        if (type == static_cast<int32_t>(ZeControlType::Button))
            offset = {offset.x + m_looks->button.contentMoveX, offset.y + m_looks->button.contentMoveY};
        else if (type == static_cast<int32_t>(ZeControlType::CaptionButton))
            offset = {offset.x + m_looks->captionButton.contentMoveX, offset.y + m_looks->captionButton.contentMoveY};
    }
    for (ZeRect* rect : {&client, &content})
        *rect = ZeRect{rect->x1 + offset.x, rect->y1 + offset.y, rect->x2 + offset.x, rect->y2 + offset.y};
}

// The reverse of the common case in GetClientRects: a client width of 92 with border 4 gives 100.
// Afterwards some kinds raise or replace the result so that their own pictures fit.
ZePoint ZeVellumar::GetMinimalSize(const ZeStandardLookRequest& request, ZePoint clientSize)
{
    ZeStyleTarget fallback;
    const ZeStyleTarget& target = request.target != nullptr ? *request.target : fallback;
    const int32_t type = target.controlType;
    ZePoint border = GetKindBorder(type);
    if (request.window)
        border = GetWindowBorder();
    ZePoint out{clientSize.x + 2 * border.x,
                request.captionType != 0
                    ? clientSize.y + border.y + GetCaptionHeight(type, request.captionType, request.window)
                    : clientSize.y + 2 * border.y};
    // The knob look works out the whole size itself, so the common result in out is dropped.
    if (type == static_cast<int32_t>(ZeControlType::Rotator) || type == static_cast<int32_t>(ZeControlType::Knob))
    {
        ZeKnobLook& look = type == static_cast<int32_t>(ZeControlType::Rotator) ? m_looks->rotator : m_looks->knob;
        return look.GetMinimalSize(*this, GetKindBorder(type), clientSize);
    }
    auto shapeOf = [](ZeElementStates& states) { return states.GetImage(ZeElementStates::Normal).shape; };
    if (type == static_cast<int32_t>(ZeControlType::HScrollBar) ||
        type == static_cast<int32_t>(ZeControlType::VScrollBar))
    {
        const ZeScrollBarLook& look = type == 15 ? m_looks->hScrollBar : m_looks->vScrollBar;
        const ZeShapeSettings shape = shapeOf(const_cast<ZeElementStates&>(look.image));
        // A scroll bar replaces the common size, so no borders are counted. Bar size 16, shape 12
        // x 12 and client 100 x 10 give 100 x 16.
        const int32_t s = look.scrollBarSize;
        out = {std::max({s, shape.width, clientSize.x}), std::max({s, shape.height, clientSize.y})};
    }
    else if (type == static_cast<int32_t>(ZeControlType::ProgressBar))
    {
        const ZeShapeSettings shape = shapeOf(m_looks->progressBar.image);
        // The borders stay in the sum here; the shape of the picture is just a lower limit in each
        // direction.
        out = {std::max(shape.width, out.x), std::max(shape.height, out.y)};
    }
    else if (type == static_cast<int32_t>(ZeControlType::CheckBox))
    {
        // The width is the common rule's: the kind border already holds half the box column on each side.
        // The height is never less than the box and its vertical borders, so that a caption font smaller
        // than the box does not cut the box.
        const ZeShapeSettings box = shapeOf(m_looks->checkBox.on);
        // A text height of 10 with border 2 gives 14, while a box of 13 needs 17, so the result is
        // 17.
        out.y = std::max(out.y, box.height + 2 * border.y);
    }
    return out;
}

// The state is an argument of its own, so a caller can ask for another one than the target holds.
// No target counts as dark.
bool ZeVellumar::IsBackgroundBright(const ZeStyleTarget* target, uint8_t paintState)
{
    if (target == nullptr)
        return false;
    // The inequality acts as an exclusive or: inverted colours turn the stored brightness round. A
    // clicked state turns it once more for kinds whose metrics ask for it, so both together cancel
    // out.
    bool bright = target->bright != target->invertedColors;
    const int32_t type = target->controlType;
    if ((paintState & kPaintStateClicked) != 0 && type >= 0 && type < kControlTypeCount &&
        m_looks->metrics[type].invertClicked)
        bright = !bright;
    return bright;
}

namespace
{
int32_t TypeOf(const ZeStandardLookRequest& request) noexcept
{
    return request.target != nullptr ? request.target->controlType : static_cast<int32_t>(ZeControlType::Control);
}
} // namespace

// Adds the border on both sides of one direction; the caption is not counted. Length 50 with
// border 4 gives 58, and SubtractBorders leads back to 50.
int32_t ZeVellumar::AddBorders(const ZeStandardLookRequest& request, bool vertical, int32_t length) noexcept
{
    const ZePoint border = request.window ? GetWindowBorder() : GetKindBorder(TypeOf(request));
    return length + 2 * (vertical ? border.y : border.x);
}

int32_t ZeVellumar::SubtractBorders(const ZeStandardLookRequest& request, bool vertical, int32_t length) noexcept
{
    const ZePoint border = request.window ? GetWindowBorder() : GetKindBorder(TypeOf(request));
    // A length shorter than the two borders gives a negative result, which the caller has to
    // expect.
    return length - 2 * (vertical ? border.y : border.x);
}

// Looks at the y coordinate alone, so points beside or above the control also pass when y is small
// enough. A height of 28 covers rows 0..27; without a caption the top border takes its place.
bool ZeVellumar::IsInCaption(const ZeStandardLookRequest& request, ZePoint point) noexcept
{
    const int32_t type = TypeOf(request);
    if (request.captionType != 0)
        return point.y < GetCaptionHeight(type, request.captionType, false);
    return point.y < GetKindBorder(type).y;
}

ZePoint ZeVellumar::GetBorderOverflow(const ZeStandardLookRequest& request) noexcept
{
    const int32_t type = TypeOf(request);
    if (type < 0 || type >= kControlTypeCount)
        return {};
    const ZePoint border = request.window ? GetWindowBorder() : GetKindBorder(type);
    // A negative border lets the content reach beyond the control; the result is that excess of
    // both sides together. Border -3 gives 6, zero or a positive border gives 0.
    return {std::max(0, -2 * border.x), std::max(0, -2 * border.y)};
}

ZePoint ZeVellumar::GetDefaultLayoutBorder(int32_t controlType) const noexcept
{
    if (controlType < 0 || controlType >= kControlTypeCount)
        return {};
    return {m_defaultLayoutBorders[controlType][0], m_defaultLayoutBorders[controlType][1]};
}

// The first row below the caption or top border, by the same rule with which IsInCaption ends its
// area; a change to one has to be made in the other.
int32_t ZeVellumar::GetTopInset(int32_t controlType, int32_t captionType) noexcept
{
    return captionType != 0 ? GetCaptionHeight(controlType, captionType, false) : GetKindBorder(controlType).y;
}
