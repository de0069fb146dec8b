// ZePianoKeyboard: geometry, painting, marking, hover, scrolling, zooming and help.
#include "graphs/tuner/ZePianoKeyboard.h"

#include "controls/ZeButton.h"
#include "controls/ZeRepeaterButton.h"
#include "controls/panels/ZeZoomer.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeDrawer.h"
#include "drawing/ZeStandardIconNames.h"
#include "graphics/fonts/ZeFont.h"
#include "gui/ZeControlMessage.h"
#include "gui/layouts/ZeLayout.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"

#include <algorithm>
#include <cmath>

namespace
{
// Lays out, paints and hit-tests a row of piano keys that can be fitted to the width, or scrolled
// and zoomed. PaintContents stores the rectangles of the keys, and clicks, hover and the key
// position queries read them, so they answer for the last painting. Scroll positions count pixels
// at zoom 1 and are multiplied by the zoom for drawing; with a zoomer present, the zoomer holds
// the position and m_scrollPosition follows it. A click changes the selected key or the marks
// first and posts its events afterwards.
constexpr int32_t kOctave = 112;
constexpr int32_t kBorderStep = 55;
// The scroll step of a border button, in its property slots.
constexpr uint32_t kStepTag = ZeMakeTag("PIBS");

// One octave in units of an octave width of 112: where each key's upper part and lower (white,
// full-width) part end, and which keys are black.
constexpr int32_t kUpperEnd[12] = {9, 19, 27, 37, 46, 55, 65, 73, 83, 91, 101, 110};
// A black key repeats the end of the white key before it, so the running start of the next white
// part in PaintContents does not move while a black key is passed.
constexpr int32_t kLowerEnd[12] = {15, 15, 31, 31, 46, 62, 62, 78, 78, 94, 94, 110};
constexpr bool kBlack[12] = {false, true, false, true, false, false, true, false, true, false, true, false};

// The right edge lies left of the left edge, so Holds is false for every point; black keys keep
// this as their lower part.
const ZeRect kEmptyRect{0, 0, -1, -1};

bool Holds(const ZeRect& r, ZePoint p) noexcept
{
    // All four edges belong to the rectangle, as in the drawing code, where a width is x2 - x1 +
    // 1.
    return p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2;
}

ZeColor Grey(uint8_t level, uint8_t alpha) noexcept
{
    return ZeColor::FromRGBA(level, level, level, alpha);
}

// Scales red, green and blue so that the largest becomes target; all become target when the
// largest is 0.
ZeColor ScaleLargestTo(ZeColor c, int32_t target) noexcept
{
    const int32_t largest = std::max({c.r, c.g, c.b});
    // Black has no proportions to keep and would divide by zero. Otherwise the hue stays: (100,
    // 50, 0) with target 200 becomes (200, 100, 0).
    if (largest == 0)
    {
        c.r = c.g = c.b = static_cast<uint8_t>(target);
        return c;
    }
    c.r = static_cast<uint8_t>(c.r * target / largest);
    c.g = static_cast<uint8_t>(c.g * target / largest);
    c.b = static_cast<uint8_t>(c.b * target / largest);
    return c;
}

int32_t Largest(ZeColor c) noexcept
{
    return std::max({c.r, c.g, c.b});
}

ZeColor Darker(ZeColor c) noexcept
{
    // Alpha is left alone; a component of 200 becomes 120. Black keys use this for their marked
    // and active colours.
    c.r = static_cast<uint8_t>(std::min(255.0, c.r * 0.6));
    c.g = static_cast<uint8_t>(std::min(255.0, c.g * 0.6));
    c.b = static_cast<uint8_t>(std::min(255.0, c.b * 0.6));
    return c;
}

ZeContentPtr IconContent(int32_t icon)
{
    ZeContentPtr content = ZeContentPtr_LiteralIcon("", icon, 1, 24);
    return content;
}
} // namespace

ZePianoKeyboard::ZePianoKeyboard(ZeControl* parent, const ZeString& id, int32_t mode)
    : ZeControl(parent, id)
{
    controlType = 1;
    pianoFlags = kLabels;
    // Mode 0 fits the keys to the width, mode 1 adds border buttons, and modes 2 and 3 add a
    // zoomer at the bottom.
    if (mode == 0)
        pianoFlags |= kFit;
    if (mode == 2 || mode == 3)
        pianoFlags |= kScrollable;
    if (mode == 1)
    {
        leftButton = new ZeRepeaterButton(this, ZeString(), IconContent(kZeIconLeftTriangle));
        rightButton = new ZeRepeaterButton(this, ZeString(), IconContent(kZeIconRightTriangle));
        // The signed step travels with the button, so one handler serves both directions. It is
        // scaled once, here.
        leftButton->propertySlots.Insert(kStepTag, ZeSlotValue::Plain(-ScaleWidth(kBorderStep)));
        rightButton->propertySlots.Insert(kStepTag, ZeSlotValue::Plain(ScaleWidth(kBorderStep)));
        for (ZeRepeaterButton* b : {leftButton, rightButton})
        {
            b->flags.tabStop = false;
            b->clickEvent.AddHandler(this,
                                     [this](ZeControlEventArgs& args)
                                     {
                                         if (!args.control)
                                             return;
                                         const int slot = args.control->propertySlots.Find(kStepTag);
                                         if (slot < 0)
                                             return;
                                         // The step is added to the current position, and ScrollTo
                                         // limits the result.
                                         const intptr_t step = args.control->propertySlots.GetValue(slot).GetPlain();
                                         ScrollTo(GetScrollPosition() + static_cast<int32_t>(step));
                                     });
        }
        ZeSideLayout::ZeSideLayout_Left(this)->AddControl(leftButton);
        ZeSideLayout::ZeSideLayout_Right(this)->AddControl(rightButton);
    }
    else if (mode == 2 || mode == 3)
    {
        // The range 0 to 1 only stands in until UpdateZoomer or ScrollTo passes the real width.
        zoomer = ZeZoomer::ZeZoomer_Range(this, ZeString("Zoomer"), 1, 0, 1, mode == 3 ? 3 : 0, 1e-8);
        zoomer->options |= 1;
        // A repaint is enough, because PaintContents asks GetScrollPosition, which reads the
        // zoomer.
        zoomer->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { Invalidate(); });
        zoomer->ZoomInRequestEvent.AddHandler(this,
                                              [this](ZeControlEventArgs&)
                                              {
                                                  // The zoom stays between 1 and 16; UpdateZoomer then
                                                  // shrinks or widens the visible part of the range to
                                                  // match.
                                                  m_zoom.Set(std::min(m_zoom.Get() + 1, 16));
                                                  UpdateZoomer();
                                              });
        zoomer->ZoomOutRequestEvent.AddHandler(this,
                                               [this](ZeControlEventArgs&)
                                               {
                                                   m_zoom.Set(std::max(m_zoom.Get() - 1, 1));
                                                   UpdateZoomer();
                                               });
        ZeSideLayout::ZeSideLayout_Bottom(this)->AddControl(zoomer);
    }
}

ZePianoKeyboard::~ZePianoKeyboard()
{
    // The arrays may belong to the owner of the control. Whoever sets an ownership flag must have
    // allocated the array with new[].
    if (pianoFlags & kOwnsMarks)
        delete[] marks;
    if (pianoFlags & kOwnsActive)
        delete[] active;
}

void ZePianoKeyboard::Rebind(ZeValueRef<int32_t>& reference, const ZeValueRef<int32_t>& binding) noexcept
{
    if (!binding.IsOwnStorage())
    {
        // From here on the reference reads and writes the outside variable, which has to live as
        // long as the binding.
        reference.target = binding.target;
        return;
    }
    // The target is the reference's own storage, not the binding's, because callers pass
    // temporaries. A binding without an assigned value keeps the number stored here before.
    reference.target = &reference.value;
    if (binding.assigned)
        reference.Set(binding.value);
}

void ZePianoKeyboard::BindSelectedKey(const ZeValueRef<int32_t>& binding, bool ensureVisible)
{
    Rebind(m_selectedKey, binding);
    Invalidate();
    // Runs after the rebinding so that it tests the new key. No ChangeEvent is posted for a key
    // set this way.
    if (ensureVisible)
        EnsureKeyVisible(m_selectedKey.Get());
}

void ZePianoKeyboard::BindScrollPosition(const ZeValueRef<int32_t>& binding)
{
    Rebind(m_scrollPosition, binding);
    // Sending the bound value through ScrollTo brings it into range at once.
    ScrollTo(m_scrollPosition.Get());
}

void ZePianoKeyboard::BindZoom(const ZeValueRef<int32_t>& binding)
{
    Rebind(m_zoom, binding);
    Invalidate();
}

int32_t ZePianoKeyboard::TotalWidth() const noexcept
{
    // Width at zoom 1, the unit of scroll positions. Multiplying first keeps part octaves: 112 x
    // 128 / 12 = 1194, while 128 / 12 first would count 10 octaves and give 1120.
    return ScaleWidth(kOctave) * keyCount / 12;
}

int32_t ZePianoKeyboard::ViewWidth() const noexcept
{
    return clientRect.x2 - clientRect.x1 + 1;
}

void ZePianoKeyboard::ScrollTo(int32_t p)
{
    if (!(pianoFlags & kFit))
    {
        const int32_t total = TotalWidth();
        const int32_t width = ViewWidth();
        // The visible part shrinks with the zoom: a 400 pixel view at zoom 2 shows 200 units.
        if (zoomer)
            zoomer->SetAll(0, total, p, width / std::max(1, m_zoom.Get()), true);
        else
        {
            // The right limit comes before the left one. Total 1194, width 400 and p = 1000 give
            // 794; a total of 300 gives -100, which the next step raises to 0.
            if (total - p < width)
                p = total - width;
            p = std::max(p, 0);
            m_scrollPosition.Set(p);
        }
    }
    Invalidate();
}

int32_t ZePianoKeyboard::GetScrollPosition()
{
    if (pianoFlags & kFit)
        return 0;
    if (zoomer)
    {
        const int32_t p = static_cast<int32_t>(std::lround(zoomer->GetPosition()));
        // Copies the zoomer's position back, so a variable bound through BindScrollPosition
        // follows the user's scrolling.
        m_scrollPosition.Set(p);
        return p;
    }
    return m_scrollPosition.Get();
}

void ZePianoKeyboard::EnsureKeyVisible(int32_t key)
{
    const int32_t width = ViewWidth();
    // Without a width, such as before the first layout, there is no view to test against.
    if ((pianoFlags & kFit) || width <= 0)
        return;
    const int32_t zoom = std::max(1, m_zoom.Get());
    // Comparisons here use zoomed pixels, so the unzoomed scroll position is multiplied first and
    // the new one divided again below.
    const int32_t left = GetScrollPosition() * zoom;
    // Treats the 12 keys as equally wide, which is close enough for scrolling. Key 60 at zoom 1
    // and an unscaled octave of 112 lies at 560.
    const int32_t x = static_cast<int32_t>(std::trunc(ScaleWidth(zoom * kOctave) * (key / 12.0)));
    // Only the key's left edge is tested, and a visible key causes no scrolling. Otherwise the key
    // moves to the middle: x = 560 in a 400 pixel view gives position 360.
    if (x < left || x >= left + width)
        ScrollTo((x - width / 2) / zoom);
}

void ZePianoKeyboard::UpdateZoomer()
{
    if (!zoomer || (pianoFlags & kFit))
        return;
    // Keeps the position and renews the range and the visible part, which go stale when the
    // control's size or the zoom changes.
    zoomer->SetAll(0, TotalWidth(), zoomer->GetPosition(), ViewWidth() / std::max(1, m_zoom.Get()), true);
}

void ZePianoKeyboard::SetScrollControlsVisible(bool visible)
{
    // The flag also matters to GetContentMinimalSize: with it a width of 1 is enough, without it
    // the whole keyboard is asked for.
    if (visible)
        pianoFlags |= kScrollable;
    else
        pianoFlags &= static_cast<uint8_t>(~kScrollable);
    for (ZeControl* c :
         {static_cast<ZeControl*>(zoomer), static_cast<ZeControl*>(leftButton), static_cast<ZeControl*>(rightButton)})
        if (c)
            c->SetVisible(visible);
}

int32_t ZePianoKeyboard::KeyFromPoint(ZePoint point) const noexcept
{
    // Either part of a key counts. Before the first painting the lists are empty and the answer is
    // -1.
    for (size_t k = 0; k < m_keyRects.size(); ++k)
        if (Holds(m_keyRects[k], point) || Holds(m_lowerRects[k], point))
            return static_cast<int32_t>(k);
    return -1;
}

int32_t ZePianoKeyboard::KeyFromX(int32_t x) const noexcept
{
    if (m_keyRects.empty())
        return -1;
    const int32_t last = static_cast<int32_t>(m_keyRects.size()) - 1;
    // Ignores the height and looks at the upper parts alone. Positions left of the keyboard give
    // key 0, and those right of it give the last key.
    for (int32_t k = 0; k < last; ++k)
        if (m_keyRects[k].x2 > x)
            return k;
    return last;
}

int32_t ZePianoKeyboard::GetKeyLeft(int32_t key) const noexcept
{
    // A key outside the painted range, or a query before the first painting, answers with the
    // right edge of the client area.
    if (key < 0 || key >= static_cast<int32_t>(m_keyRects.size()))
        return clientRect.x2;
    return m_keyRects[key].x1;
}

int32_t ZePianoKeyboard::GetKeyRight(int32_t key) const noexcept
{
    if (key < 0 || key >= static_cast<int32_t>(m_keyRects.size()))
        return clientRect.x2;
    return m_keyRects[key].x2;
}

ZeRect ZePianoKeyboard::GetKeyRect(int32_t key) const noexcept
{
    return key >= 0 && key < static_cast<int32_t>(m_keyRects.size()) ? m_keyRects[key] : kEmptyRect;
}

ZeRect ZePianoKeyboard::GetLowerRect(int32_t key) const noexcept
{
    return key >= 0 && key < static_cast<int32_t>(m_lowerRects.size()) ? m_lowerRects[key] : kEmptyRect;
}

ZeRect ZePianoKeyboard::GetAreaAboveKeys() const noexcept
{
    ZeRect r = clientRect;
    // Ends one pixel above the key tops that PaintContents computes from the same key height.
    r.y2 = r.y2 - ScaleHeight(keyHeight) - 1;
    return r;
}

ZeSize ZePianoKeyboard::GetContentMinimalSize(ZeSize size)
{
    (void)size;
    const int32_t width = (pianoFlags & kScrollable) ? 1 : ScaleWidth(m_zoom.Get() * kOctave) * keyCount / 12;
    return ZeSize{width, ScaleHeight(keyHeight + 56)};
}

void ZePianoKeyboard::UpdateClipRect()
{
    // The base class goes first, since the steps below work from the client rectangle's width.
    ZeControl::UpdateClipRect();
    UpdateZoomer();
    // With a marks array there is no single selected key to follow.
    if ((pianoFlags & kKeepSelectedVisible) && !marks)
        EnsureKeyVisible(m_selectedKey.Get());
}

void ZePianoKeyboard::PaintContents(ZeDrawer& drawer)
{
    const ZeRect r = clientRect;
    ZeDrawerStateGuard guard(drawer, r);
    // Leaves before the lists are reset, so hit tests keep the geometry of the last real painting.
    if (guard.IsEmpty() || keyCount <= 0)
        return;
    m_keyRects.assign(static_cast<size_t>(keyCount), kEmptyRect);
    m_lowerRects.assign(static_cast<size_t>(keyCount), kEmptyRect);

    const bool labels = (pianoFlags & kLabels) != 0;
    const int32_t labelHeight = ScaleHeight(14);
    // A key height below 1 means the keys fill the whole client height.
    const int32_t keyTop = keyHeight < 1 ? r.y1 : r.y2 - ScaleHeight(keyHeight);
    const int32_t keyBottom = labels ? r.y2 - labelHeight : r.y2;
    // Black keys take the upper two thirds: a top at 0 and a bottom at 90 give 60. White keys
    // continue below as a second rectangle.
    const int32_t blackBottom = keyTop + ((keyBottom - keyTop) * 2) / 3;

    const bool fit = (pianoFlags & kFit) != 0;
    const int32_t zoom = std::max(1, m_zoom.Get());
    double scale = 1.0;
    int32_t origin = r.x1;
    int32_t octaveWidth = kOctave;
    // Pixels per table unit: 128 keys span 1194 units, so a width of 597 gives 0.5.
    if (fit)
        scale = static_cast<double>(r.x2 - r.x1 + 1) / static_cast<double>((kOctave * keyCount) / 12);
    else
    {
        // The origin moves left of the client area by the scrolled distance.
        origin = r.x1 - GetScrollPosition() * zoom;
        octaveWidth = ScaleWidth(zoom * kOctave);
    }

    const uint8_t a1 = GetColor(1).a;
    const ZeColor marked = markedColor.Resolve(*this);
    const ZeColor activeC = activeColor.Resolve(*this);
    const ZeColor both = markedActiveColor.Resolve(*this);
    ZeFont* font = GetFont();

    int32_t octaveStart = origin;
    int32_t upperStart = origin;
    int32_t lowerStart = origin;
    for (int32_t k = 0; k < keyCount; ++k)
    {
        const int32_t n = k % 12;
        const int32_t o = k / 12;
        if (n == 0)
        {
            // Starting each octave from its own number keeps rounding errors from adding up along
            // the keyboard.
            octaveStart =
                fit ? origin + static_cast<int32_t>(std::lround(o * kOctave * scale)) : origin + o * octaveWidth;
            upperStart = octaveStart;
            lowerStart = octaveStart;
        }
        int32_t upperEnd, lowerEnd;
        if (fit)
        {
            // Rounds the absolute position instead of adding up rounded widths, so neighbouring
            // keys share their borders at any scale.
            upperEnd = static_cast<int32_t>(std::lround((kUpperEnd[n] + o * kOctave) * scale)) + r.x1;
            lowerEnd = static_cast<int32_t>(std::lround((kLowerEnd[n] + o * kOctave) * scale)) + r.x1 - 1;
        }
        else
        {
            upperEnd = octaveStart + ScaleWidth(kUpperEnd[n]) * zoom;
            lowerEnd = octaveStart + ScaleWidth(kLowerEnd[n]) * zoom - 1;
        }
        const bool black = kBlack[n];
        // E and B have a white key to their right and end one pixel early, which leaves a dividing
        // line between the two.
        m_keyRects[k] = ZeRect{upperStart, keyTop, (n == 4 || n == 11) ? upperEnd - 1 : upperEnd, blackBottom};
        if (!black)
            m_lowerRects[k] = ZeRect{lowerStart, blackBottom + 1, lowerEnd, keyBottom};
        upperStart = upperEnd + 1;
        // lowerEnd is the last pixel of the key, so adding 2 leaves one free pixel: unscaled at
        // zoom 1, C covers 0 to 14 and D starts at 16.
        lowerStart = lowerEnd + 2;

        // A marks array replaces the selected key entirely. Both arrays are indexed by key and
        // need keyCount entries.
        const bool isMarked = marks ? marks[k] != 0 : k == m_selectedKey.Get();
        const bool isActive = active ? active[k] != 0 : false;
        // Marked and active together take precedence over marked, and marked over active. An
        // untouched C is greyer, 180 instead of 240, once there is more than one octave.
        ZeColor base;
        if (isMarked && isActive)
            base = black ? Darker(both) : both;
        else if (isMarked)
            base = black ? Darker(marked) : marked;
        else if (isActive)
            base = black ? Darker(activeC) : activeC;
        else
            base = black ? Grey(20, a1) : Grey((n == 0 && keyCount > 12) ? 180 : 240, a1);
        if (k == m_hoverKey)
        {
            // Limited to 255 because the sum would otherwise wrap in the 8-bit alpha and make a
            // bright key almost transparent.
            base.a = static_cast<uint8_t>(std::min(255, base.a + 20));
            base = ScaleLargestTo(base, std::min(255, Largest(base) + 20));
        }
        // Fades the key with the control's own colour alpha: a key alpha of 255 and a1 = 128 give
        // 256 x 128 / 256 = 128.
        base.a = static_cast<uint8_t>(((base.a + 1) * a1) / 256);
        const ZeColor light = ScaleLargestTo(base, std::min(255, Largest(base) + 20));
        // The limits at both ends matter for the greys: 240 gives light 255 and dark 200, while 20
        // gives light 40 and dark 0.
        const ZeColor dark = ScaleLargestTo(base, std::max(0, Largest(base) - 40));
        drawer.FillRectangleGradient(m_keyRects[k], light, base, 2, BlendMode::AlphaBlend);
        if (!black)
            drawer.FillRectangleGradient(m_lowerRects[k], base, dark, 2, BlendMode::AlphaBlend);

        // One strip per octave, drawn after its last key, when the right end is known; the last
        // key also closes an octave that is cut short.
        if (labels && (n == 11 || k == keyCount - 1))
        {
            const ZeRect strip{octaveStart, r.y2 - labelHeight + 1, lowerEnd, r.y2};
            drawer.FillRectangle(strip, Grey(20, a1), BlendMode::AlphaBlend);
            if (font)
            {
                // Needs one name for each octave begun: 128 keys reach o = 10, so 11 names.
                // Without names the label is "C" and octaveOffset + o, for example C4 for o = 5
                // with an offset of -1.
                if (octaveNames)
                    drawer.AlignedTextOut(*font, strip, ZeString::FromUTF8(octaveNames[o]), 9, Grey(240, a1),
                                          BlendMode::AlphaBlend);
                else
                    drawer.AlignedTextOut(*font, strip, ZeString("C").Append(ZeString::FromInteger(octaveOffset + o)),
                                          8, Grey(240, a1), BlendMode::AlphaBlend);
            }
        }
    }
    // A visible piano repaints at every frame tick, so active keys set by the owner show at once.
    RequestDeferredUpdate();
}

void ZePianoKeyboard::PostChange()
{
    ZeControlEventArgs args;
    args.control = this;
    ChangeEvent.Post(args);
}

void ZePianoKeyboard::ClickAt(ZePoint point)
{
    const int32_t key = KeyFromPoint(point);
    if (key >= 0)
    {
        if (marks)
        {
            // The new mark is stored before PostChange, so handlers already read the changed
            // state.
            marks[key] = marks[key] ? 0 : 1;
            PostChange();
            Invalidate();
        }
        else if (key != m_selectedKey.Get())
        {
            // A click on the key already selected skips this branch and posts no ChangeEvent, but
            // the PianoKeyEvent below still follows.
            m_selectedKey.Set(key);
            PostChange();
            Invalidate();
        }
    }
    ZeControlEventArgs args;
    args.control = this;
    // The code is -1 for a click beside the keys, so handlers have to check it before using it as
    // a key.
    args.code = key;
    args.point = point;
    PianoKeyEvent.Post(args);
}

int32_t ZePianoKeyboard::OnMessage(ZeControlMessage& message)
{
    const ZePoint p{message.x - windowPosition.x, message.y - windowPosition.y};
    switch (message.code)
    {
    case ZeControlMessage::LeftDown: ClickAt(p); return 1;
    case ZeControlMessage::MouseMove:
    {
        const int32_t key = KeyFromPoint(p);
        // Repaints only when the pointer enters another key, not at every move.
        if (key != m_hoverKey)
        {
            m_hoverKey = key;
            Invalidate();
        }
        return ZeControl::OnMessage(message);
    }
    case ZeControlMessage::Wheel:
    {
        // With Alt held the wheel is left to the base class.
        if (message.modifiers & kModifierAlt)
            return ZeControl::OnMessage(message);
        const int32_t notches = message.GetWheelSteps();
        // Without a zoomer, Control and the wheel scroll like the wheel alone.
        if ((message.modifiers & kModifierControl) && zoomer)
        {
            // m_zoom is not changed here; the handlers for the zoomer's request events, set up in
            // the constructor, keep it within 1 to 16.
            if (notches > 0)
                zoomer->ZoomIn(true, true);
            else
                zoomer->ZoomOut(true, true);
            Invalidate();
        }
        else
            ScrollTo(GetScrollPosition() + notches * 20);
        return 1;
    }
    case ZeControlMessage::CaptureLost:
        // Removes the highlight, which would otherwise stay on the last key under the pointer.
        if (m_hoverKey != -1)
        {
            m_hoverKey = -1;
            Invalidate();
        }
        return ZeControl::OnMessage(message);
    default: return ZeControl::OnMessage(message);
    }
}

void ZePianoKeyboard::GetHelp(ZeXMLElement& element) const
{
    ZeControl::GetHelp(element);
    element.SetAttribute(ZeHashedString(ZeString("controlname")), ZeVariant(ZeString("Piano")));
    element.SetAttribute(ZeHashedString(ZeString("control")),
                         ZeVariant(ZeString("Piano provides an easy way to mark a set of keys for some purpose.")));
    element.AddSubItem(ZeString("controlitem"))
        ->SetValue(ZeVariant(ZeString("<control>Left mouse button</control> marks or unmarks a particular key.")));
    element.AddSubItem(ZeString("controlitem"))
        ->SetValue(ZeVariant(ZeString("<control>Mouse-wheel</control> or <control>border buttons</control> scroll the "
                                      "piano if the display does not fit in the available space.")));
}
