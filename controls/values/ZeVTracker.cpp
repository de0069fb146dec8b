// ZeVTracker and ZeArrowSlider: construction, the value text area, the arrow, drags and help.
#include "controls/values/ZeVTracker.h"

#include "bindings/ZeValueBinding.h"
#include "controls/ZeStandardControls_Internal.h"
#include "core/threads/ZeLock.h"
#include "drawing/ZeDrawer.h"
#include "gui/ZeControlMessage.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeWindowMessages.h"
#include "style/ZeElementLooks.h"
#include "style/ZeVellumar.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace ze::detail;
} // namespace

// ---- ZeVTracker ------------------------------------------------------------------------------------

ZeVTracker::ZeVTracker(ZeControl* parent, const ZeString& id, ZeValueBinding* valueBinding, bool ownsBinding)
    : ZeDragValueControl(parent, id, valueBinding, ownsBinding)
{
    controlType = 12;
    flags.tabStop = true;
    layoutRatio.x = 0;
    minimalClientSize.height = 80;
}

// IsOnTextArea and PaintContents both take their rectangle from here, so the area that reacts to a
// click and the area where the text is drawn stay the same.
ZeRect ZeVTracker::GetValueTextRect()
{
    return GetTrackerTextRect(true);
}

bool ZeVTracker::IsOnTextArea(ZePoint point)
{
    const ZeRect r = GetValueTextRect();
    return !r.IsEmpty() && r.Contains(point.x, point.y);
}

void ZeVTracker::FillLookRequest(ZeStandardLookRequest& request)
{
    // The binding is read before anything is filled in. Without a binding the method stops after
    // showValueButton, so the position values and the paint callback are left as the caller set
    // them.
    UpdateFromBinding();
    request.showValueButton = valueFlags.styleTemplates;
    if (!binding)
        return;
    // The look has room for two positions. This slider has a single value, so the first is marked
    // as absent and the value goes into the second.
    request.firstValue = ZeTrackerLook::kNoValue;
    request.secondValue = SafePosition(binding->GetNormalized(), 0.0);
    // The lambda captures nothing, so the control travels separately as paintContext and must
    // outlive the request. The qualified call skips virtual dispatch: a subclass that overrides
    // PaintContents is not reached through this callback unless it also overrides FillLookRequest.
    request.paintContents = [](void* context, ZeDrawer& drawer)
    { static_cast<ZeVTracker*>(context)->ZeVTracker::PaintContents(drawer); };
    request.paintContext = this;
}

void ZeVTracker::PaintContents(ZeDrawer& drawer)
{
    UpdateFromBinding();
    PaintValueTextIn(drawer, GetValueTextRect());
}

void ZeVTracker::GetHelp(ZeXMLElement& element) const
{
    ZeDragValueControl::GetHelp(element);
    element.SetAttribute(ZeHashedString(ZeString("control")),
                         ZeVariant(ZeString("Vertical slider is used in special cases, where the value has vertical "
                                            "meaning. It's operated the same way as knobs and value buttons, mainly "
                                            "using vertical dragging.")));
    element.SetAttribute(ZeHashedString(ZeString("controlname")), ZeVariant(ZeString("Value button")));
}

// ---- ZeArrowSlider ---------------------------------------------------------------------------------

ZeArrowSlider::ZeArrowSlider(ZeControl* parent, const ZeString& id, ZeValueBinding* valueBinding, bool ownsBinding)
    : ZeValueControl(parent, id, valueBinding, ownsBinding, nullptr, false)
{
    flags.tabStop = true;
    minimalClientSize = ZeSize{9, 9};
    layoutRatio.y = 0;
    controlType = 1;
}

// Places the tip on the edge chosen by orientation and the base s pixels further in, centred on
// the value's position. With x from 0 to 100, y1 = 0, position 0.25, s = 9 and orientation 1, p is
// 25 and half is 4, giving the corners (25,0), (21,9) and (29,9). The rectangle must not be
// inverted, because std::clamp needs its lower bound first.
void ZeArrowSlider::GetArrow(ZeRect r, double position, int32_t s, ZePoint corners[3]) const noexcept
{
    const double v = SafePosition(position, 0.0);
    const int32_t half = s / 2;
    if (orientation == 1 || orientation == 3)
    {
        const int32_t p = std::clamp(r.x1 + static_cast<int32_t>(std::lround(v * (r.x2 - r.x1))), r.x1, r.x2);
        const int32_t apex = orientation == 1 ? r.y1 : r.y2;
        const int32_t base = orientation == 1 ? r.y1 + s : r.y2 - s;
        corners[0] = ZePoint{p, apex};
        corners[1] = ZePoint{p - half, base};
        corners[2] = ZePoint{p + half, base};
    }
    else
    {
        const int32_t p = std::clamp(r.y1 + static_cast<int32_t>(std::lround(v * (r.y2 - r.y1))), r.y1, r.y2);
        const int32_t apex = orientation == 0 ? r.x1 : r.x2;
        const int32_t base = orientation == 0 ? r.x1 + s : r.x2 - s;
        corners[0] = ZePoint{apex, p};
        corners[1] = ZePoint{base, p - half};
        corners[2] = ZePoint{base, p + half};
    }
}

void ZeArrowSlider::PaintContents(ZeDrawer& drawer)
{
    if (!binding)
        return;
    const bool horizontal = orientation == 1 || orientation == 3;
    // The size is scaled on the axis the arrow points along, which is the one across its travel: y
    // when it moves horizontally, x when it moves vertically.
    const int32_t s = horizontal ? drawer.ScaleY(9) : drawer.ScaleX(9);
    ZePoint corners[3];
    GetArrow(clientRect, binding->GetNormalized(), s, corners);
    drawer.FillTriangle(corners[0], corners[1], corners[2], drawer.GetStyleColor(1), BlendMode::AlphaBlend);
}

// Takes the result of a binding call. The display is refreshed only when the value moved, but the
// change event fires either way, so callers that want no event for an empty step must not call
// this.
void ZeArrowSlider::Changed(bool changed)
{
    if (changed)
        Actualise();
    FireChangeEvent();
}

// Runs the drag as a small state machine: a button press sets dragging and referencePoint, each
// move turns the distance into binding steps, and a release ends the drag. A result of 1 means the
// message was consumed; whatever is not handled here goes to ZeControl.
int32_t ZeArrowSlider::OnMessage(ZeControlMessage& message)
{
    const uint8_t m = message.modifiers;
    const bool shift = (m & kModifierShift) != 0;
    const ZePoint point = ToControl(message);
    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
        dragging = false;
        // Shift with text entry enabled starts no drag. The press is only remembered by dragging
        // staying false, and LeftUp then opens the text entry.
        if (!(valueFlags.textEntry && shift))
        {
            dragging = true;
            // A middle drag leaves this flag set when it ends, so a left drag has to clear it or
            // it would run at the middle button's rate.
            m_middleDrag = false;
            referencePoint = point;
        }
        return 1;
    case ZeControlMessage::MiddleDown:
        dragging = true;
        m_middleDrag = true;
        referencePoint = point;
        return 1;
    case ZeControlMessage::RightDown:
        dragging = false;
        OnRightClick(&message);
        return 1;
    case ZeControlMessage::LeftUp:
        if (!flags.leftPressed)
            return ZeControl::OnMessage(message);
        // Both conditions matter: a drag that began without Shift does not open the text entry
        // when Shift happens to be held at release. This test must come before dragging is cleared
        // below.
        if (!dragging && valueFlags.textEntry && shift)
            EnterValueByText(false);
        dragging = false;
        return 1;
    case ZeControlMessage::MiddleUp: dragging = false; return 1;
    case ZeControlMessage::MouseMove:
    {
        if (!dragging)
            return ZeControl::OnMessage(message);
        const bool horizontal = orientation == 1 || orientation == 3;
        // Screen y grows downwards, so the vertical difference is reversed to make an upward drag
        // positive.
        const int32_t d = horizontal ? point.x - referencePoint.x : referencePoint.y - point.y;
        // Dividing by the window scale keeps the rate tied to unscaled pixels: 10 pixels give 40
        // units at scale 1 and 20 at scale 2. Ctrl or the middle button then turns 40 into 160.
        int32_t n = static_cast<int32_t>(std::nearbyint(4.0 * d / GetWindowScale()));
        if ((m & kModifierControl) || m_middleDrag)
            n *= 4;
        // A zero step is filtered out here because Changed would fire the event even though
        // nothing was asked of the binding.
        if (n != 0 && binding)
            Changed(binding->StepBy(n, 0));
        // The returned point becomes the next reference, so each move adds only the distance since
        // the previous one and not the whole drag again.
        if (point.x != referencePoint.x || point.y != referencePoint.y)
            referencePoint = SetCursorPosition(referencePoint, point, message.pointerId > 0);
        return 1;
    }
    case ZeControlMessage::Wheel:
        if (m & (kModifierControl | kModifierAlt | kModifierShift))
            return ZeControl::OnMessage(message);
        if (!binding)
            return 1;
        {
            // A value already at its limit leaves the wheel to the page around it, which scrolls.
            const bool changed = binding->StepBy(4 * message.GetWheelSteps(), 0);
            // The event fires even when the value was already at its limit; only the return value
            // tells the two cases apart. Three wheel steps ask for 12 units, while an arrow key
            // asks for 1.
            Changed(changed);
            return changed ? 1 : 0;
        }
    case ZeControlMessage::KeyDown:
        switch (message.key)
        {
        case VK_END:
        case VK_HOME:
            if (binding)
                Changed(binding->SetNormalized(message.key == VK_END ? 1.0 : 0.0));
            return 1;
        case VK_UP:
        case VK_RIGHT:
        case VK_LEFT:
        case VK_DOWN:
            if (binding)
                Changed(binding->StepBy(message.key == VK_UP || message.key == VK_RIGHT ? 1 : -1, 0));
            return 1;
        default: return ZeControl::OnMessage(message);
        }
    case ZeControlMessage::KeyUp:
        // The virtual key codes from VK_END to VK_DOWN are consecutive: End, Home, Left, Up,
        // Right, Down. These are exactly the keys handled on KeyDown, so their releases are
        // consumed as well.
        if (message.key >= VK_END && message.key <= VK_DOWN)
            return 1;
        return ZeControl::OnMessage(message);
    default: return ZeControl::OnMessage(message);
    }
}

// The answer is the same over the whole control, since neither the point nor the cursor is used.
// Text entry with Shift takes precedence over a running drag, and the drag over the code for the
// orientation.
int32_t ZeArrowSlider::GetHitTestCode(ZePoint point, ZeObject** cursor)
{
    (void)point;
    (void)cursor;
    if (valueFlags.textEntry && window && window->flags.hasNativeWindow && (GetModifierKeys() & kModifierShift))
        return 4;
    if (dragging)
        return 13;
    return orientation == 1 || orientation == 3 ? 12 : 11;
}

void ZeArrowSlider::GetHelp(ZeXMLElement& element) const
{
    // Calls ZeControl directly and so passes over the help of ZeValueControl; the items for this
    // slider's own gestures are added below.
    ZeControl::GetHelp(element);
    element.SetAttribute(ZeHashedString(ZeString("control")),
                         ZeVariant(ZeString("Arrow slider is an alternative to the tracker and its main advantage is "
                                            "that it is very small. Therefore it is used in some graphs next to an "
                                            "unit axis for example.")));
    element.SetAttribute(ZeHashedString(ZeString("controlname")), ZeVariant(ZeString("Arrow slider")));
    AddHelpItem(element, "<control>Click and drag using the left mouse button</control> to change the value.");
    AddHelpItem(element, "<control>Right mouse button</control> shows a menu with additional options. Hold "
                         "<control>ctrl/cmd</control> to select the default value.");
    AddHelpItem(element, "<control>Mouse wheel</control>, <control>arrow keys</control> and drag using <control>middle "
                         "mouse button</control> or using <control>left mouse button while holding Ctrl</control> "
                         "modifies the value more precisely.");
    AddHelpItem(element, "<control>Home key</control> configures the minimal possible value, conversely <control>end "
                         "key</control> setups the maximal one.");
    // Depends on the same flag that OnMessage tests, so the gesture is described only when it
    // works.
    if (valueFlags.textEntry)
        AddHelpItem(element, "<control>Shift + left mouse button</control> lets you edit the value as text. You can "
                             "use the virtual keyboard or type on your computer keyboard (if the host program passes "
                             "the characters to the plugin).");
}
