// ZeTracker: direct and precise drags, keys, taps and the help of the horizontal slider.
#include "controls/values/ZeTracker.h"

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
// Turns mouse, wheel and key messages into changes of one bound value, or of a lower and an upper
// one when maxBinding is given. OnMessage keeps the kind of drag in dragState: a direct drag sends
// the pointer's place on the track through GetPositionAt and ApplyPosition, and a precise drag
// sends vertical movement through PreciseStep. Presses made for a tap or for text entry only take
// effect on the release. For painting, FillLookRequest hands the style the positions and a
// callback that draws the value text.
constexpr uint8_t kPrecise = 1;
// Both bits can be set at once, and moves then obey kPrecise. A left drag has state 2; pressing
// the middle button makes it 3 and moves become fine steps; releasing that button gives 2 again
// and the direct drag goes on.
constexpr uint8_t kDirect = 2;

// True for Alt by itself and false for Ctrl+Alt or Shift+Alt; modifier bits other than these three
// are ignored.
bool AltAlone(uint8_t modifiers) noexcept
{
    return (modifiers & (kModifierControl | kModifierAlt | kModifierShift)) == kModifierAlt;
}
} // namespace

ZeTracker::ZeTracker(ZeControl* parent, const ZeString& id, ZeValueBinding* valueBinding, bool ownsBinding,
                     ZeValueBinding* maximumBinding, bool ownsMaxBinding)
    : ZeValueControl(parent, id, valueBinding, ownsBinding, maximumBinding, ownsMaxBinding)
{
    controlType = 11;
    layoutRatio.y = 0;
    valueAlphaIndex = 45;
    valueColorIndex = 49;
}

// ---- Geometry --------------------------------------------------------------------------------------

double ZeTracker::GetPositionAt(int32_t x)
{
    const ZeSize s = GetShownSize();
    if (ZeVellumar* style = ze::detail::StyleOf(this))
    {
        ZeStandardLookRequest request;
        request.width = s.width;
        request.height = s.height;
        // FillLookRequest sets the same flag from the same source, so the pointer is measured
        // against the look that is painted.
        request.showValueButton = valueFlags.styleTemplates;
        return style->GetTrackerValueAt(request, x);
    }
    // Dividing by width - 1 lets the last pixel reach 1.0: at width 201, x = 50 gives 0.25 and x =
    // 200 gives 1.0. A width of 1 or less gives 0 instead of a division by zero. A pointer dragged
    // outside the control gives a result below 0 or above 1, which ApplyPosition passes through
    // SafePosition.
    return s.width > 1 ? static_cast<double>(x) / (s.width - 1) : 0.0;
}

// Both the painting and CanEnterText use this rectangle, so the spot that opens the editor is the
// spot where the text is drawn.
ZeRect ZeTracker::GetValueTextRect()
{
    return GetTrackerTextRect(false);
}

// Tells whether a press is meant for the text editor. Shift makes every point count, without Shift
// only the value text does, and with text entry switched off the answer is always false.
bool ZeTracker::CanEnterText(ZePoint point, uint8_t modifiers)
{
    if (!valueFlags.textEntry)
        return false;
    if (modifiers & kModifierShift)
        return true;
    const ZeRect r = GetValueTextRect();
    // The edges at x2 and y2 belong to the rectangle, and an empty one matches no point.
    return !r.IsEmpty() && point.x >= r.x1 && point.x <= r.x2 && point.y >= r.y1 && point.y <= r.y2;
}

// Alt picks the upper value only when there is one; on a tracker with a single binding Alt changes
// nothing. The result can be null when that binding is missing.
ZeValueBinding* ZeTracker::TargetOf(uint8_t modifiers) const noexcept
{
    return maxBinding && (modifiers & kModifierAlt) ? maxBinding : binding;
}

void ZeTracker::ApplyPosition(ZeValueBinding* target, double position)
{
    if (!target)
        return;
    // NaN from a degenerate track never reaches the binding.
    ChangeStep(target->SetNormalized(ze::detail::SafePosition(position, 0.0)));
}

void ZeTracker::PreciseStep(const ZeControlMessage& message)
{
    const ZePoint point = ToControl(message);
    // Four steps for each unscaled pixel, positive upwards because y grows downwards. From a
    // reference y of 100 to a pointer y of 97 this gives 12 steps at scale 1 and 6 at scale 2.
    const int32_t n = static_cast<int32_t>(std::nearbyint(4.0 * (referencePoint.y - point.y) / GetWindowScale()));
    // Alt is read anew on each move, so pressing or releasing it during the drag switches between
    // the upper and the lower value.
    StepValue(n, maxBinding != nullptr && (message.modifiers & kModifierAlt) != 0);
    // The cursor is sent back towards the reference point and the point returned becomes the next
    // reference, so each move is measured from there and the drag is not stopped by the screen
    // edge. Sideways movement changes no value but is taken back as well.
    if (point.x != referencePoint.x || point.y != referencePoint.y)
        referencePoint = SetCursorPosition(referencePoint, point, message.pointerId > 0);
}

// ---- Messages --------------------------------------------------------------------------------------

int32_t ZeTracker::OnMessage(ZeControlMessage& message)
{
    const uint8_t m = message.modifiers;
    const ZePoint point = ToControl(message);
    const bool toMaximum = maxBinding && (m & kModifierAlt);
    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
        // A new press drops a precise drag that is still marked, so the branches below start from
        // a known mode.
        dragState &= static_cast<uint8_t>(~kPrecise);
        // Alt is tested before Ctrl, so Ctrl+Alt starts a tap and not a precise drag. The press
        // only starts the measurement; the release applies it.
        if (m & kModifierAlt)
        {
            if (binding)
                Tap(true, false);
            return 1;
        }
        // This has to come before ApplyPosition below, which moves the value to the pointer at
        // once; saved later, the position to restore would already be the changed one.
        if (binding)
            savedPosition = binding->GetNormalized();
        if (m & kModifierControl)
        {
            // No position is applied here, so a precise drag starts from the current value and
            // does not jump to the pointer.
            dragState |= kPrecise;
            referencePoint = point;
            return 1;
        }
        // Consumed without touching the value; the editor opens on the release.
        if (CanEnterText(point, m))
            return 1;
        dragState |= kDirect;
        ApplyPosition(binding, GetPositionAt(point.x));
        return 1;
    case ZeControlMessage::LeftDoubleClick:
        dragState &= static_cast<uint8_t>(~kPrecise);
        if (m & kModifierAlt)
        {
            if (binding)
                Tap(true, false);
            return 1;
        }
        if (valueFlags.textEntry)
        {
            EnterValueByText(false);
            return 1;
        }
        // Without text entry the second press of a double-click acts as an ordinary press. The
        // call nests only once, as LeftDown does not call back, but the caller's message keeps the
        // changed code.
        message.code = ZeControlMessage::LeftDown;
        return OnMessage(message);
    case ZeControlMessage::MiddleDown:
        dragState |= kPrecise;
        referencePoint = point;
        return 1;
    case ZeControlMessage::MiddleUp: dragState &= static_cast<uint8_t>(~kPrecise); return 1;
    case ZeControlMessage::LeftUp:
        if (!flags.leftPressed)
            return ZeControl::OnMessage(message);
        // A direct drag that ends over the value text stops here, so it does not open the editor.
        if (dragState & kDirect)
            dragState = 0;
        else if (!(dragState & kPrecise) && CanEnterText(point, m))
            EnterValueByText(false);
        else if ((m & kModifierAlt) && binding && s_tapStart != 0)
            ApplyTap(binding);
        // A Ctrl drag ends here, since the branches above leave its bit set.
        dragState &= static_cast<uint8_t>(~kPrecise);
        return 1;
    case ZeControlMessage::RightDown:
        dragState &= static_cast<uint8_t>(~kPrecise);
        // Unlike the left button, which taps with Alt in any combination, the right one needs Alt
        // alone.
        if (AltAlone(m))
        {
            if (maxBinding)
                Tap(true, true);
            return 1;
        }
        if (CanEnterText(point, m))
            return 1;
        // With one binding the right button has no value to drag, so the press goes to the usual
        // right-click handling.
        if (!maxBinding)
        {
            OnRightClick(&message);
            return 1;
        }
        dragState |= kDirect;
        ApplyPosition(maxBinding, GetPositionAt(point.x));
        return 1;
    case ZeControlMessage::RightDoubleClick:
        dragState &= static_cast<uint8_t>(~kPrecise);
        if (AltAlone(m))
        {
            if (maxBinding)
                Tap(true, true);
            return 1;
        }
        if (valueFlags.textEntry)
        {
            EnterValueByText(true);
            return 1;
        }
        message.code = ZeControlMessage::RightDown;
        return OnMessage(message);
    case ZeControlMessage::RightUp:
        // Without an upper binding the press started neither a drag nor a tap, so the release
        // belongs to the base class.
        if (!flags.rightPressed || !maxBinding)
            return ZeControl::OnMessage(message);
        dragState &= static_cast<uint8_t>(~kPrecise);
        // The precise bit was cleared just above, so dropping kDirect leaves the state at 0.
        if (dragState & kDirect)
            dragState &= static_cast<uint8_t>(~kDirect);
        else if (AltAlone(m) && s_tapStart != 0)
            ApplyTap(maxBinding);
        else if (CanEnterText(point, m))
            EnterValueByText(true);
        return 1;
    case ZeControlMessage::MouseMove:
        if (dragState & kPrecise)
        {
            PreciseStep(message);
            return 1;
        }
        if (dragState & kDirect)
        {
            // The state does not say which button began the drag, so the pressed flags choose the
            // binding; with both buttons down the lower value follows the pointer. With neither
            // down nothing is changed.
            if (flags.leftPressed)
                ApplyPosition(binding, GetPositionAt(point.x));
            else if (flags.rightPressed && maxBinding)
                ApplyPosition(maxBinding, GetPositionAt(point.x));
            else
                return ZeControl::OnMessage(message);
            return 1;
        }
        return ZeControl::OnMessage(message);
    case ZeControlMessage::Wheel:
        if (m & (kModifierControl | kModifierAlt | kModifierShift))
            return ZeControl::OnMessage(message);
        // A value already at its limit leaves the wheel to the page around it, which scrolls.
        return StepValue(4 * message.GetWheelSteps(), false) ? 1 : 0;
    case ZeControlMessage::KeyDown:
        // Escape and Backspace write the saved position back into the target binding, unclamped.
        if (OnValueKey(message, toMaximum, (dragState & (kPrecise | kDirect)) != 0, TargetOf(m), savedPosition))
            return 1;
        return ZeControl::OnMessage(message);
    case ZeControlMessage::KeyUp:
        if ((message.key == VK_BACK || message.key == VK_ESCAPE) && (dragState & kPrecise))
            return 1;
        // The key codes from VK_END to VK_DOWN run End, Home, Left, Up, Right, Down without a gap.
        // Page Up and Page Down lie just below and go to the base class.
        if (message.key >= VK_END && message.key <= VK_DOWN)
            return 1;
        return ZeControl::OnMessage(message);
    default: return ZeControl::OnMessage(message);
    }
}

int32_t ZeTracker::GetHitTestCode(ZePoint point, ZeObject** cursor)
{
    if (valueFlags.textEntry)
    {
        // The keyboard is asked only when a native window exists. Shift makes the whole control a
        // text target, as in CanEnterText.
        if (window && window->flags.hasNativeWindow && (GetModifierKeys() & kModifierShift))
            return 4;
        // Passing 0 leaves out the Shift rule dealt with above, so only the text rectangle is
        // tested.
        if (CanEnterText(point, 0))
            return 4;
    }
    if (dragState & kPrecise)
        return 13;
    if (dragState & kDirect)
        return 0;
    return ZeControl::GetHitTestCode(point, cursor);
}

// ---- Looks -----------------------------------------------------------------------------------------

void ZeTracker::FillLookRequest(ZeStandardLookRequest& request)
{
    UpdateFromBinding();
    request.showValueButton = valueFlags.styleTemplates;
    // An unbound tracker leaves the positions and the text callback as the caller set them.
    if (!binding)
        return;
    // Positions are clamped and NaN-free before they reach the painter.
    if (maxBinding)
    {
        // The fallbacks 0.0 and 1.0 differ on purpose: if neither position is usable, the pair
        // spans the whole track.
        request.firstValue = ze::detail::SafePosition(binding->GetNormalized(), 0.0);
        request.secondValue = ze::detail::SafePosition(maxBinding->GetNormalized(), 1.0);
    }
    else
    {
        // A single value travels in secondValue, with firstValue marked as absent; swapping them
        // would present it as the lower end of an interval.
        request.firstValue = ZeTrackerLook::kNoValue;
        request.secondValue = ze::detail::SafePosition(binding->GetNormalized(), 0.0);
    }
    // The lambda captures nothing and gets the tracker through paintContext, so both fields must
    // be set together and the tracker must outlive the request's use.
    request.paintContents = [](void* context, ZeDrawer& drawer)
    { static_cast<ZeTracker*>(context)->PaintValueText(drawer); };
    request.paintContext = this;
}

void ZeTracker::PaintValueText(ZeDrawer& drawer)
{
    PaintValueTextIn(drawer, GetValueTextRect());
}

void ZeTracker::PaintContents(ZeDrawer& drawer)
{
    // This path does not go through FillLookRequest, so it refreshes from the binding itself
    // before drawing the text.
    UpdateFromBinding();
    PaintValueText(drawer);
}

// ---- Help ------------------------------------------------------------------------------------------

void ZeTracker::GetHelp(ZeXMLElement& element) const
{
    ZeControl::GetHelp(element);
    element.SetAttribute(ZeHashedString(ZeString("control")),
                         ZeVariant(ZeString("Slider is an alternative to knob control, which is used by dragging the "
                                            "handle horizontally. This way it is quicker to set the value roughly, "
                                            "but fine tuning is needed to get higher accuracy.")));
    const bool text = valueFlags.textEntry;
    // The help splits as the mouse handling does: with one binding the right button is not
    // described as a drag, with two each button has its own limit.
    if (!maxBinding)
    {
        element.SetAttribute(ZeHashedString(ZeString("controlname")), ZeVariant(ZeString("Tracker")));
        ze::detail::AddValueHelpItems(element);
        if (text)
            ze::detail::AddHelpItem(
                element, "<control>Shift + left mouse button or double-click</control> lets you edit the value "
                         "as text. You can use the virtual keyboard or type on your computer keyboard.");
        ze::detail::AddHelpItem(
            element, "<control>Alt + press then release</control> measures the time between the press and the "
                     "release and applies it as a time/frequency tap. Usable only for certain values of course.");
        return;
    }
    element.SetAttribute(ZeHashedString(ZeString("controlname")), ZeVariant(ZeString("Interval tracker")));
    ze::detail::AddHelpItem(
        element, "<control>Click and drag using the left mouse button</control> to change the bottom limit.");
    // Text entry items appear only while valueFlags.textEntry is set, the same flag that
    // CanEnterText obeys.
    if (text)
        ze::detail::AddHelpItem(element,
                                "<control>Shift + left mouse button or double-click</control> lets you edit the bottom "
                                "value as text. You can use the virtual keyboard or type on your computer keyboard.");
    ze::detail::AddHelpItem(element,
                            "<control>Click and drag using the right mouse button</control> to change the top limit.");
    if (text)
        ze::detail::AddHelpItem(
            element, "<control>Shift + right mouse button or double-click</control> lets you edit the top value "
                     "as text. You can use the virtual keyboard or type on your computer keyboard.");
    ze::detail::AddHelpItem(element,
                            "<control>Mouse wheel</control>, <control>arrow keys</control> and vertical drag using "
                            "<control>middle mouse button</control> or using <control>left mouse button while holding "
                            "Ctrl</control> modifies the bottom limit more precisely.");
    ze::detail::AddHelpItem(element,
                            "<control>Esc or Backspace keys</control> restore the original value when either one is "
                            "pressed during dragging.");
    ze::detail::AddHelpItem(
        element, "<control>Home key</control> configures the minimal possible value, conversely <control>End "
                 "key</control> sets the maximal one to the bottom limit. Hold <control>Alt key</control> to "
                 "apply remarked tasks to the top limit.");
    ze::detail::AddHelpItem(element,
                            "<control>Alt + press then release</control> measures the time between the press and the "
                            "release and applies it as time/frequency tap. Usable only for certain values of course.");
}
