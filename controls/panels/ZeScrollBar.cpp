// ZeScrollBar: range clamping, thumb geometry, the mouse, wheel and keyboard logic and the bar's state.
#include "controls/panels/ZeScrollBar.h"

#include "controls/ZeStandardControls_Internal.h"
#include "core/ZeVariant.h"
#include "gui/ZeControlMessage.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "style/ZeVellumar.h"

#include <algorithm>
#include <cmath>

namespace
{
// The standard cursors the bar shows.
constexpr int32_t kCursorArrow = 0;
constexpr int32_t kCursorLink = 4;
constexpr int32_t kCursorMove = 9;

// The look's defaults, used while the bar has no style.
constexpr int32_t kDefaultArrowLength = 16;

// GetAttribute takes no key: it yields the attribute that the HasAttribute call just found.
// Callers therefore read each value before they look up the next name.
const ZeVariant* Attribute(ZeXMLElement& element, const char* name)
{
    const ZeHashedString key(ZeString::Borrow(name));
    return element.HasAttribute(key) ? &element.GetAttribute() : nullptr;
}

int32_t ArrowLengthOf(const ZeScrollBar& bar)
{
    ZeVellumar* style = ze::detail::StyleOf(&bar);
    return style ? style->GetScrollBarArrowLength(bar.IsVertical()) : kDefaultArrowLength;
}

// Callers add and subtract in 64 bits and come back through here, so a result past the 32-bit
// range stops at its limit instead of wrapping: 2147483640 plus a page of 100 becomes 2147483647.
int32_t Saturate(int64_t value) noexcept
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}
} // namespace

ZeScrollBar::ZeScrollBar(ZeControl* parent, const ZeString& id, int32_t orientation, int32_t minimum_, int32_t maximum_,
                         int32_t position_, int32_t pageSize_)
    : ZeControl(parent, id)
    , pageSize(pageSize_)
    , minimum(minimum_)
    , maximum(maximum_)
{
    SetOrientation(orientation);
    layoutPlacement = 0;
    flags.tabStop = false;
    flags.stateLook = true;
    flags.useParentHelp = true;
    // Clamp reads the limits and the page size, which the initialiser list has already set.
    position = Clamp(position_);
}

// ---- Range and position ------------------------------------------------------------------------

int32_t ZeScrollBar::Clamp(int32_t value) const noexcept
{
    if (value < minimum)
        return minimum;
    // The last unit shown is value + pageSize - 1. With 0..100 and a page of 10, a value of 95
    // would show units up to 104, so it becomes 91.
    if (int64_t(value) + pageSize - 1 > maximum)
        return Saturate(int64_t(maximum) - pageSize + 1);
    return value;
}

int32_t ZeScrollBar::GetStep() const noexcept
{
    // A page of 160 gives steps of 10. A page of 10 divides to 0 and is raised to 1, so arrows and
    // keys still move the bar.
    return std::max(1, pageSize / 16);
}

int32_t ZeScrollBar::GetLength() const noexcept
{
    const ZeSize shown = GetShownSize();
    return IsVertical() ? shown.height : shown.width;
}

void ZeScrollBar::Repaint()
{
    Invalidate();
}

void ZeScrollBar::SetRange(int32_t minimum_, int32_t maximum_, int32_t position_, int32_t pageSize_, bool notify)
{
    minimum = minimum_;
    maximum = maximum_;
    // Here the page is fitted to the range first and the position then kept below the last page.
    int64_t page = std::min<int64_t>(int64_t(maximum) - minimum + 1, pageSize_);
    // Catches a page size of zero or less and also a maximum below the minimum. With 0..100 a
    // requested page of 500 has already been cut to 101, which leaves 0 as the only position.
    if (page <= 0)
        page = 1;
    pageSize = static_cast<int32_t>(page);
    // The upper bound is applied first and the minimum last, so the minimum wins when the two
    // conflict.
    position = Saturate(std::min<int64_t>(position_, int64_t(maximum) - pageSize + 1));
    if (position < minimum)
        position = minimum;
    UpdateAvailability();
    if (notify)
        FireChangeEvent();
}

// The mouse, wheel and key handlers all move the bar through here, which is why they may pass
// targets outside the range. A target that clamps to the current position causes neither a repaint
// nor an event.
bool ZeScrollBar::SetPosition(int32_t position_, bool notify)
{
    const int32_t next = Clamp(position_);
    if (next == position)
        return false;
    // Stored before the event runs, because handlers read the new position from the bar.
    position = next;
    Repaint();
    if (notify)
        FireChangeEvent();
    return true;
}

void ZeScrollBar::SetMinMax(int32_t minimum_, int32_t maximum_, bool notify)
{
    // Must be compared before the new limits overwrite the old ones.
    const bool changed = minimum_ != minimum || maximum_ != maximum;
    minimum = minimum_;
    maximum = maximum_;
    UpdateAvailability();
    position = Clamp(position);
    if (notify && changed)
        FireChangeEvent();
}

void ZeScrollBar::SetPageSize(int32_t pageSize_, bool notify)
{
    if (pageSize_ == pageSize)
        return;
    pageSize = pageSize_;
    UpdateAvailability();
    // A larger page can push the current position past the last page, so it is clamped again
    // before the handlers run.
    position = Clamp(position);
    if (notify)
        FireChangeEvent();
}

// The control type doubles as the orientation: IsVertical reads it, so changing the type also
// changes the axis used for length, mouse and wheel.
void ZeScrollBar::SetOrientation(int32_t orientation) noexcept
{
    if (orientation == 1)
    {
        controlType = kHorizontalType;
        layoutRatio = {100, 0};
    }
    else
    {
        controlType = kVerticalType;
        layoutRatio = {0, 100};
    }
}

void ZeScrollBar::UpdateAvailability()
{
    const bool needed = IsNeeded();
    // Only one flag is managed, visible or enabled, depending on the mode. The comparisons avoid
    // calling the setters when nothing changes. Changing hideWhenUnneeded later does not restore
    // the flag managed before.
    if (hideWhenUnneeded)
    {
        if (flags.visible != needed)
            SetVisible(needed);
    }
    else if (flags.enabled != needed)
    {
        SetEnabled(needed);
    }
    Repaint();
}

void ZeScrollBar::EnsureVisible(int32_t first, int32_t last, bool notify)
{
    if (first >= position && int64_t(last) <= int64_t(position) + pageSize)
        return;
    // Content longer than the page is aligned to its start. With position 0 and page 10, first 12
    // and last 15 scroll to 15 - 10 = 5, while first 30 and last 50 scroll to 30.
    const bool startAtFirst = first < position || int64_t(last) - first + 1 > pageSize;
    SetPosition(startAtFirst ? first : Saturate(int64_t(last) - pageSize), notify);
}

void ZeScrollBar::Reset(bool notify)
{
    SetRange(0, 100, 0, 100, notify);
    // Forced here because IsNeeded still holds for these values: the range 0..100 has 101 units,
    // one more than the page of 100, so SetRange alone would leave the bar shown or enabled.
    if (hideWhenUnneeded)
        SetVisible(false);
    else
        SetEnabled(false);
}

// ---- Thumb, mouse and cursor -----------------------------------------------------------------------

void ZeScrollBar::ComputeThumb(int32_t arrowLength, int32_t minimumThumbLength) noexcept
{
    // Computed in double so that a range spanning the whole 32-bit domain cannot overflow. The
    // page's start and end become fractions of the range and are then scaled to the track between
    // the arrows. With 0..99, position 50, page 25, length 133 and arrows of 16, the track is 100
    // and the thumb runs from 66 to 91.
    const double range = double(maximum) - double(minimum) + 1.0;
    double s = 0.0;
    double e = 1.0;
    if (range > 0.0)
    {
        s = std::clamp((double(position) - minimum) / range, 0.0, 1.0);
        e = std::clamp((double(position) - minimum + pageSize) / range, 0.0, 1.0);
    }
    const double track = double(GetLength()) - 2.0 * arrowLength - 1.0;
    s *= track;
    e *= track;
    // A short thumb grows equally on both sides and is then shifted back inside the track. For a
    // minimum of 20, a thumb from 0 to 5 has length 6 and grows by 7 each way to -7..12, and the
    // shift makes it 0..19.
    if (e - s + 1.0 < minimumThumbLength)
    {
        const double grow = (minimumThumbLength - (e - s + 1.0)) / 2.0;
        s -= grow;
        e += grow;
        if (s < 0.0)
        {
            e -= s;
            s = 0.0;
        }
        if (e > track)
        {
            s -= e - track;
            e = track;
        }
        // When the track is shorter than the minimal thumb, the shifts above cannot fit it, so the
        // thumb is cut to the track.
        s = std::max(s, 0.0);
        e = std::min(e, track);
    }
    // Ties round to even, as the default rounding mode does.
    thumbStart = Saturate(std::llrint(arrowLength + s));
    thumbEnd = Saturate(std::llrint(arrowLength + e));
}

void ZeScrollBar::Page(int32_t coordinate, int32_t code)
{
    dragOffset = -1;
    if (code != ZeControlMessage::LeftDown)
        return;
    // A press before the thumb goes one page back, any other one page forward. SetPosition clamps
    // the target at the ends.
    const int64_t target = coordinate < thumbStart ? int64_t(position) - pageSize : int64_t(position) + pageSize;
    SetPosition(Saturate(target), true);
}

void ZeScrollBar::HandleMouse(int32_t arrowLength, const ZeControlMessage& message)
{
    const int32_t length = GetLength();
    // Mouse messages carry window coordinates, so the bar's own position is subtracted.
    // GetPartCursor gets its point relative to the control already.
    int32_t c = IsVertical() ? message.y - windowPosition.y : message.x - windowPosition.x;
    // A pointer dragged beyond the bar counts as being at its nearest end. The inner max keeps the
    // bounds valid for a bar of length 0.
    c = std::clamp(c, 0, std::max(0, length - 1));
    const int32_t code = message.code;
    // The zones are tested only when no drag is running. During a drag the pointer may cross the
    // arrows or leave the thumb, and the move must still reach the drag code below.
    if (!dragging)
    {
        if (c < arrowLength)
        {
            if (code == ZeControlMessage::LeftDown)
                SetPosition(Saturate(int64_t(position) - GetStep()), true);
            return;
        }
        if (c > length - arrowLength)
        {
            if (code == ZeControlMessage::LeftDown)
                SetPosition(Saturate(int64_t(position) + GetStep()), true);
            return;
        }
        if (c < thumbStart || c > thumbEnd)
        {
            Page(c, code);
            return;
        }
    }
    if (code == ZeControlMessage::LeftDown)
    {
        // Remembers where on the thumb it was grabbed, so the thumb does not jump to put its start
        // under the pointer on the first move.
        dragOffset = c - thumbStart;
        dragging = true;
    }
    else if (code == ZeControlMessage::LeftUp)
    {
        dragOffset = -1;
        dragging = false;
    }
    else if (code == ZeControlMessage::MouseMove)
    {
        // A move over the thumb without a grab ends up here. Page then only clears the offset,
        // since it scrolls on a left press alone.
        if (dragOffset < 0)
        {
            Page(c, code);
            return;
        }
        // A bar too short for its arrows has no track to drag along.
        const int64_t track = int64_t(length) - 2 * int64_t(arrowLength);
        if (track <= 0)
            return;
        // Each move is worked out from the pointer's place on the track, not added to the previous
        // position, so rounding errors do not build up. With 0..999, length 232 and arrows of 16,
        // the track is 200. A thumb grabbed at offset 4 and dragged to 70 gives 1000 * 50 / 200 =
        // 250.
        const int64_t units = int64_t(maximum) - minimum + 1;
        const int64_t offset = int64_t(c) - dragOffset - arrowLength;
        const double moved = std::trunc(double(units) * double(offset) / double(track));
        SetPosition(Saturate(int64_t(minimum) + static_cast<int64_t>(moved)), true);
    }
}

int32_t ZeScrollBar::GetPartCursor(int32_t arrowLength, ZePoint point) const noexcept
{
    if (dragging)
        return kCursorMove;
    const int32_t c = IsVertical() ? point.y : point.x;
    const int32_t length = GetLength();
    // These zones must match those in HandleMouse, or the cursor would promise a different action
    // from the one a press performs.
    if (c < arrowLength || c > length - arrowLength)
        return kCursorLink;
    if (c >= thumbStart && c <= thumbEnd)
        return kCursorMove;
    return kCursorArrow;
}

int32_t ZeScrollBar::GetHitTestCode(ZePoint point, ZeObject** cursor)
{
    (void)cursor;
    if (ZeVellumar* style = ze::detail::StyleOf(this))
        return style->GetScrollBarHitCode(*this, point);
    return GetPartCursor(kDefaultArrowLength, point);
}

// ---- Messages ------------------------------------------------------------------------------------

int32_t ZeScrollBar::OnMessage(ZeControlMessage& message)
{
    switch (message.code)
    {
    case ZeControlMessage::MouseMove:
        // Plain hovering goes to the base class. Moves with the button held or during a drag share
        // the handling of presses and releases.
        if (!flags.leftPressed && !dragging)
            return ZeControl::OnMessage(message);
        [[fallthrough]];
    case ZeControlMessage::LeftDown:
    case ZeControlMessage::LeftUp:
        // The style passes the message back to HandleMouse with the arrow length of its look, so
        // hit zones and painted arrows agree.
        if (ZeVellumar* style = ze::detail::StyleOf(this))
            style->HandleScrollBarMouse(*this, message);
        else
            HandleMouse(ArrowLengthOf(*this), message);
        return 1;
    case ZeControlMessage::Wheel:
    {
        const int32_t delta = message.wheelDelta;
        // A delta below 120 counts as one whole notch, keeping its sign, and larger ones scale: 30
        // gives 1 and 240 gives 2. With a step of 10 that scrolls 10 and 20 units.
        const double f = std::abs(delta) < 120 ? double((delta > 0) - (delta < 0)) : delta / 120.0;
        const int64_t amount = std::llrint(GetStep() * f);
        // A positive delta moves a vertical bar towards its minimum but a horizontal one towards
        // its maximum. The message counts as handled even when the bar is already at its end.
        SetPosition(Saturate(IsVertical() ? int64_t(position) - amount : int64_t(position) + amount), true);
        return 1;
    }
    case ZeControlMessage::KeyDown:
    {
        int64_t next = position;
        switch (message.key)
        {
        case VK_PRIOR: next = int64_t(position) - pageSize; break;
        case VK_NEXT: next = int64_t(position) + pageSize; break;
        // The clamp in SetPosition turns this into the start of the last page: 91 for 0..100 with
        // a page of 10.
        case VK_END: next = maximum; break;
        case VK_HOME: next = minimum; break;
        case VK_UP:
        case VK_RIGHT: next = int64_t(position) - GetStep(); break;
        case VK_DOWN:
        case VK_LEFT: next = int64_t(position) + GetStep(); break;
        default: return ZeControl::OnMessage(message);
        }
        SetPosition(Saturate(next), true);
        return 1;
    }
    case ZeControlMessage::KeyUp:
        // The codes from VK_PRIOR to VK_DOWN are contiguous and cover just the eight keys handled
        // on key down, so their releases are consumed as well.
        if (message.key >= VK_PRIOR && message.key <= VK_DOWN)
            return 1;
        return ZeControl::OnMessage(message);
    default: return ZeControl::OnMessage(message);
    }
}

// ---- Layout files and state ------------------------------------------------------------------------

void ZeScrollBar::LoadProperties(ZeXMLElement& element)
{
    ZeControl::LoadProperties(element);
    const ZeVariant* v = Attribute(element, "vertical");
    // A bar without the attribute is vertical.
    SetOrientation(v == nullptr || v->ToBool() ? 2 : 1);
    if ((v = Attribute(element, "mmin")) != nullptr)
        minimum = v->ToInt();
    if ((v = Attribute(element, "mmax")) != nullptr)
        maximum = v->ToInt();
    if ((v = Attribute(element, "pagesize")) != nullptr)
        pageSize = v->ToInt();
    if ((v = Attribute(element, "position")) != nullptr)
        position = v->ToInt();
}

bool ZeScrollBar::SaveState(ZeXMLElement& element)
{
    ZeControl::SaveState(element);
    element.SetAttribute(ZeHashedString(ZeString::Borrow("mmin")), ZeVariant(minimum));
    element.SetAttribute(ZeHashedString(ZeString::Borrow("mmax")), ZeVariant(maximum));
    // LoadState looks for "pos", whereas LoadProperties reads "position", so the two names are not
    // interchangeable.
    element.SetAttribute(ZeHashedString(ZeString::Borrow("pos")), ZeVariant(position));
    element.SetAttribute(ZeHashedString(ZeString::Borrow("pagesize")), ZeVariant(pageSize));
    return true;
}

void ZeScrollBar::LoadState(ZeXMLElement& element)
{
    ZeControl::LoadState(element);
    // The values are gathered first and applied together, since a saved position of 800 would be
    // cut if it were set while the old limits of 0..100 still held. Missing attributes keep their
    // current value.
    int32_t page = pageSize;
    int32_t pos = position;
    int32_t high = maximum;
    int32_t low = minimum;
    const ZeVariant* v = nullptr;
    if ((v = Attribute(element, "pagesize")) != nullptr)
        page = v->ToInt();
    if ((v = Attribute(element, "pos")) != nullptr)
        pos = v->ToInt();
    if ((v = Attribute(element, "mmax")) != nullptr)
        high = v->ToInt();
    if ((v = Attribute(element, "mmin")) != nullptr)
        low = v->ToInt();
    // Restoring raises no change event, so owners read the position back themselves.
    SetRange(low, high, pos, page, false);
}
