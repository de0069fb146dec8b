// ZeControl: message routing, focus and the tab ring, hover, capture and the cursor choice.
//
// [SECTION] Routing
// [SECTION] Default behaviour
// [SECTION] Child search, enabling and focus
// [SECTION] Hover and capture
// [SECTION] Cursor
#include "gui/ZeControl.h"

#include "core/ZeException.h"
#include "core/settings/ZeGlobalSettings.h"
#include "gui/ZeControlMessage.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "gui/windowing/ZeWindows.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeWindowMessages.h"

#include <algorithm>

namespace
{
// Key handlers get the held modifiers without these bits, so a shortcut still matches while a
// mouse button is down.
constexpr uint8_t kButtonBits = kModifierLeftButton | kModifierMiddleButton | kModifierRightButton;
// A walk along a tab ring that never comes back is cut after this many steps.
constexpr int32_t kMaxRingSteps = 1 << 20;

ZeWindowSystem* NativeSystemOf(const ZeControl* control) noexcept
{
    // A non-null result also proves that control->window is set. Callers such as SetCursorAt and
    // GetCursorPosition rely on this and use window afterwards without a check of their own.
    const ZeControl* win = control->window;
    if (!win || !win->flags.hasNativeWindow)
        return nullptr;
    return ZeWindowSystem::GetCurrent();
}

bool PassesRoutingFilter(const ZeControl* c) noexcept
{
    return c->flags.enabled && c->flags.interactive && c->IsEnabledUpToRoot();
}

bool IsHitCandidate(const ZeControl* c, ZePoint point, bool filter) noexcept
{
    // The point is in window coordinates. With filter set, a disabled or non-interactive control
    // does not count as hit, so the search goes on to the controls after it.
    if (!c->flags.visible || !c->ContainsPoint(point) || (filter && !PassesRoutingFilter(c)))
        return false;
    // A mouse-transparent control (a panel without caption) is passed over unless one of its
    // children holds the point: a click on an empty spot of it reaches the control behind it, a
    // click on a control inside it reaches that control.
    return !c->flags.mouseTransparent || c->FindChildAt(point, filter) != nullptr;
}

ZePoint ToControl(const ZeControl* c, ZePoint windowPoint) noexcept
{
    // A control at windowPosition (30, 20) sees the window point (45, 50) as (15, 30).
    return ZePoint{windowPoint.x - c->windowPosition.x, windowPoint.y - c->windowPosition.y};
}

bool InInnerRect(const ZeControl* c, ZePoint controlPoint) noexcept
{
    return c->innerRect.Contains(controlPoint.x, controlPoint.y);
}

int64_t NowMs() noexcept
{
    if (ZeWindowSystem* system = ZeWindowSystem::GetCurrent())
        return system->GetQueue().Now();
    return ZeMessageQueue::DefaultClock();
}

void RepaintRule(ZeControl* c)
{
    if (c->flags.stateLook && !c->flags.transparent)
        c->Invalidate();
}

// Codes 11 and 12 (and the capture loss) travel to one control only: every control on the way
// gets its own enter or leave from the hover update.
bool IsNotification(int32_t code) noexcept
{
    return code == 11 || code == ZeControlMessage::CaptureLost;
}

// The message filters of the window, then the window itself.
int32_t RunMessageFilters(ZeControl* win, ZeControlMessage& message)
{
    // The first non-zero answer ends the run, so a registered filter can take a press before the
    // window's own FilterWindowMessage turns it into a resize or a move.
    for (int32_t i = 0; i < win->messageFilters.Count(); ++i)
    {
        if (int32_t answer = win->messageFilters[i]->FilterWindowMessage(message))
            return answer;
    }
    return win->FilterWindowMessage(message);
}

int32_t StyleHook(ZeControl* c, ZeControlMessage& message)
{
    // An answer of 0 lets routing go on, and that is also the result without a hook, a window or a
    // style. RouteMessage calls this at each control the message reaches, so a style can take it
    // at any depth.
    if (!ZeWindows::s_styleMessageHook)
        return 0;
    ZeObject* style = c->window ? c->window->GetScaledStyle() : nullptr;
    return style ? ZeWindows::s_styleMessageHook(style, c, message) : 0;
}

// MessageEvent sees a copy; a handler that sets its code to -1 stops the message.
bool MessageEventStops(ZeControl* c, const ZeControlMessage& message)
{
    if (!c->MessageEvent.HasHandlers())
        return false;
    ZeControlEventArgs args;
    args.code = message.code;
    args.control = c;
    args.point = ToControl(c, ZePoint{message.x, message.y});
    // The handlers have to run before the next line, which reads their verdict back from
    // args.code.
    c->MessageEvent.ExecuteImmediately(args);
    return args.code == -1;
}

int32_t CursorIdForEdges(uint8_t edges) noexcept
{
    // Takes the bits built by GetResizeEdges: 1 left, 2 right, 4 top, 8 bottom. The right bottom
    // corner is 2 | 8 = 10, which touches both masks and gives id 10. The bottom alone gives 11,
    // the left alone 12, and no edge gives 0.
    const bool horizontal = (edges & 3) != 0;
    const bool vertical = (edges & 12) != 0;
    if (horizontal && vertical)
        return 10;
    if (vertical)
        return 11;
    return horizontal ? 12 : 0;
}

// The first control along the ring that can take the focus; the start itself when the walk comes
// back to it; null for a broken ring.
ZeControl* WalkTabRing(const ZeControl* start, ZeControl* ZeControl::*link)
{
    // The step limit matters for a ring that loops without passing the start again, since the
    // comparison with start would then not end the walk.
    int32_t steps = 0;
    for (ZeControl* c = start->*link; c && steps < kMaxRingSteps; c = c->*link, ++steps)
    {
        // The start is returned without asking CanTakeFocus, so a caller can get back a control
        // that may not take the focus. SetFocus makes that check itself and then does nothing.
        if (c == start || c->CanTakeFocus())
            return c;
    }
    return nullptr;
}

ZeControlMessage NotificationFor(ZeControl* c, int32_t code)
{
    // Enter and leave have no pointer message of their own to copy from, so position and modifiers
    // are asked for now. Without a native window they come out as (0, 0) and 0.
    ZeControlMessage m;
    m.code = code;
    m.target = c->window;
    const ZePoint p = c->GetCursorPositionInWindow();
    m.x = p.x;
    m.y = p.y;
    m.modifiers = c->GetModifierKeys();
    return m;
}
} // namespace

// [SECTION] Routing

int32_t ZeControl::RouteMessage(ZeControlMessage& message)
{
    // The code picks one of three ways: KeyDown to Character follow the focus links, higher codes
    // are handled by the receiving control, and lower ones follow the capture or the pointer. A
    // non-zero answer means the message is taken, and the callers up the tree then skip their own
    // handling.
    const int32_t code = message.code;
    if (code >= ZeControlMessage::KeyDown && code <= ZeControlMessage::Character)
    {
        if (int32_t answer = StyleHook(this, message))
            return answer;
        // Preview runs on the way down, normal handling on the way back. With window, panel and
        // edit field, PreviewMessage runs in that order, then the field's OnMessage, then KeyEvent
        // of field, panel and window for as long as the answer stays 0.
        if (int32_t answer = PreviewMessage(focusedChild, message))
            return answer;
        int32_t answer = 0;
        // SetFocus clears focusedChild on the control that takes the focus, so the descent ends
        // there and the other branch handles the key.
        if (window && window->focusedControl && focusedChild)
            answer = focusedChild->RouteMessage(message);
        else
        {
            UpdateMouseState(message);
            answer = FireMouseEvents(message, OnMessage(message));
        }
        if (answer)
            return answer;
        const ZePoint at{message.x, message.y};
        if (code == ZeControlMessage::KeyDown)
        {
            const uint8_t held = static_cast<uint8_t>(message.modifiers & ~kButtonBits);
            if (KeyEvent.PostKey(this, message.key, held, at, false))
                answer = 1;
        }
        else if (code == ZeControlMessage::KeyUp && KeyEvent.AnyFilterMatches(message.key, message.modifiers, false))
            answer = 1;
        if (answer == 0 && IsWindow())
            answer = RunMessageFilters(this, message);
        const bool helpKey =
            message.key == VK_F1 || (message.key == 'H' && (message.modifiers & kModifierControl) != 0);
        // The search passes false as filter, so a disabled control under the pointer can be the
        // help target too. The key counts as taken even when no help function is installed.
        if (IsWindow() && flags.helpKeys && code == ZeControlMessage::KeyDown && helpKey)
        {
            // Help wins over shortcuts and filters that also took the key.
            ZeControl* target = FindDeepestChildAt(at, false);
            if (ZeWindows::s_showControlHelp)
                ZeWindows::s_showControlHelp(false, target);
            return 1;
        }
        return answer;
    }
    if (code > ZeControlMessage::KeyDown)
    {
        // Codes above Character are not handed on to a child here; a control that wants its
        // children to know passes them on itself, as OnMessage does with Activation.
        if (int32_t answer = StyleHook(this, message))
            return answer;
        UpdateMouseState(message);
        int32_t answer = FireMouseEvents(message, OnMessage(message));
        if (answer == 0 && IsWindow())
            answer = RunMessageFilters(this, message);
        return answer;
    }

    // Pointer messages.
    const ZePoint at{message.x, message.y};
    ZeControl* hit = FindChildAt(at, true);
    // Hover is updated before the style hook and the event handlers can stop the message, so enter
    // and leave do not depend on them. Other pointers than 0 leave the hover alone.
    if (code <= ZeControlMessage::Wheel && message.pointerId == 0)
        UpdateHover(at, hit);
    if (int32_t answer = StyleHook(this, message))
        return answer;
    // LeftUp is held back from MessageEvent until it has been handled, further down. Stopped here,
    // it would leave the pressed flag, the capture and a running drag in place.
    if (code != ZeControlMessage::LeftUp && MessageEventStops(this, message))
        return 1;
    int32_t answer = PreviewMessage(hit, message);
    if (answer == 0)
    {
        // While a capture is held, the message follows the captureChild links wherever the pointer
        // is, so a button pressed and then left still gets its release.
        if (captureChild && !IsNotification(code))
            answer = captureChild->RouteMessage(message);
        else
        {
            bool routedDown = false;
            // A control at the end of the capture chain keeps the message for itself, even when
            // one of its own children lies under the pointer.
            const bool holdsOwnCapture = parent && parent->captureChild == this;
            if (hit && !IsNotification(code) && hit->IsShown() && hit->flags.interactive && !holdsOwnCapture)
            {
                routedDown = true;
                answer = hit->RouteMessage(message);
            }
            if (answer == 0)
            {
                const ZePoint local = ToControl(this, at);
                bool handle = true;
                // A release counts only where the press was seen. If the button went down
                // elsewhere, the pressed flag is not set and no click follows. A release that ends
                // a drag goes to FinishDragDrop instead, which clears the flag and the capture
                // itself.
                if (code == ZeControlMessage::LeftUp)
                {
                    if (ZeWindows::s_dragSource)
                    {
                        FinishDragDrop(local);
                        handle = false;
                    }
                    else if (!flags.leftPressed)
                        handle = false;
                }
                else if ((code == ZeControlMessage::RightUp && !flags.rightPressed) ||
                         (code == ZeControlMessage::MiddleUp && !flags.middlePressed))
                    handle = false;
                if (handle && code == ZeControlMessage::MouseMove && ZeWindows::s_dragSource)
                    DragOver(ZeWindows::s_dragSource, ZeWindows::s_dragText, local);
                if (handle && !flags.mouseTransparent)
                {
                    UpdateMouseState(message);
                    answer = FireMouseEvents(message, OnMessage(message));
                }
                // When the message went down to a child, that child has already chosen the cursor,
                // and choosing again here would replace it.
                if (!routedDown && !flags.mouseTransparent)
                    SetCursorAt(local);
            }
        }
    }
    if (code == ZeControlMessage::LeftUp && MessageEventStops(this, message))
        answer = 1;
    if (answer)
        return answer;
    if (IsWindow())
        answer = RunMessageFilters(this, message);
    if (answer == 0 && !flags.decoration)
    {
        // In a window with styleCaption, an untaken left press on a child ends at that child, so
        // it does not climb to the window and start a move. Children with the decoration flag let
        // it through.
        if (code == ZeControlMessage::LeftDown && window && window->flags.styleCaption)
            return 1;
        // Answering 1 keeps the parent from handling the same press. Its UpdateMouseState would
        // call SetCapture, which clears the parent's captureChild and so cuts this control off
        // from the release.
        if (code == ZeControlMessage::RightDown || code == ZeControlMessage::MiddleDown)
            return 1;
    }
    return answer;
}

int32_t ZeControl::ForwardMessage(ZeControl* sender, ZeControl* receiver, ZeControlMessage& message)
{
    if (!receiver)
        return 0;
    // Pointer positions are relative to a window, so they are moved over when the windows differ.
    // With the sender's window at x 100 and the receiver's at x 300, x 250 becomes 250 + 100 - 300
    // = 50. The caller's message is changed and stays so after the call.
    if (message.code < ZeControlMessage::KeyDown && sender && sender->window && receiver->window)
    {
        // Through the screen: sender's window, screen, receiver's window.
        message.x += sender->window->position.x - receiver->window->position.x;
        message.y += sender->window->position.y - receiver->window->position.y;
    }
    message.target = receiver->window;
    return receiver->RouteMessage(message);
}

int32_t ZeControl::DeliverPointerMessage(ZeControlMessage& message, bool singlePointer)
{
    // Handles the message here first, without hit test, hover or drag checks. If it is not taken
    // and singlePointer is set, it starts again from the window with full routing, which may lead
    // back to this control.
    UpdateMouseState(message);
    int32_t answer = FireMouseEvents(message, OnMessage(message));
    if (answer == 0 && singlePointer && window)
        answer = window->RouteMessage(message);
    return answer;
}

void ZeControl::AddMessageFilter()
{
    // Without a window nothing is remembered, so the call has to come after the control has joined
    // one. Adding twice has no effect, which keeps a filter from seeing the same message two
    // times.
    if (!window)
        return;
    for (ZeControl* f : window->messageFilters)
        if (f == this)
            return;
    window->messageFilters.Add(this);
}

// [SECTION] Default behaviour

void ZeControl::UpdateMouseState(ZeControlMessage& message)
{
    // Runs before OnMessage, while FireMouseEvents runs after it. OnMessage therefore sees a
    // pressed flag already set on a press and still set on a release.
    const bool mouse = message.pointerId == 0;
    switch (message.code)
    {
    case ZeControlMessage::LeftDown:
    {
        // Other pointers than the mouse mark the control as pressed but take neither focus nor
        // capture.
        if (mouse)
            SetFocus();
        const ZePoint local = ToControl(this, ZePoint{message.x, message.y});
        if (flags.captionArea && InInnerRect(this, local))
            PressEvent.Post(ZeControlEventArgs{0, this, local});
        if (mouse && !flags.noCaptureOnClick)
            SetCapture();
        flags.leftPressed = true;
        RepaintRule(this);
        break;
    }
    case ZeControlMessage::RightDown:
    case ZeControlMessage::MiddleDown:
        // These two buttons capture whatever noCaptureOnClick says; that flag concerns the left
        // button.
        SetFocus();
        SetCapture();
        // Not a conditional choosing the bit-field to assign: clang cannot compile that.
        if (message.code == ZeControlMessage::RightDown)
            flags.rightPressed = true;
        else
            flags.middlePressed = true;
        RepaintRule(this);
        break;
    case ZeControlMessage::LeftDoubleClick:
        // A double click arrives in place of the second press. Without setting the flag again,
        // RouteMessage would drop the release that follows as one without a press.
        if (mouse && !flags.noCaptureOnClick)
            SetCapture();
        flags.leftPressed = true;
        RepaintRule(this);
        break;
    case ZeControlMessage::RightDoubleClick:
    case ZeControlMessage::MiddleDoubleClick:
        SetCapture();
        // Not a conditional choosing the bit-field to assign: clang cannot compile that.
        if (message.code == ZeControlMessage::RightDoubleClick)
            flags.rightPressed = true;
        else
            flags.middlePressed = true;
        RepaintRule(this);
        break;
    case 11: RepaintRule(this); break;
    case ZeControlMessage::FocusGained:
    case ZeControlMessage::FocusLost:
        if (!flags.transparent)
            Invalidate();
        break;
    case ZeControlMessage::Activation:
        if (message.param1 != 0)
        {
            // The flag has to be set before UpdateCursor, because SetCursorAt falls back to cursor
            // 0 for a window that is not active and does not keep its input.
            flags.active = true;
            UpdateCursor();
            activationTime = NowMs();
        }
        else
        {
            // The focused control is told, but window->focusedControl stays as it is, so the
            // window still knows its focus when it becomes active again.
            if (window && window->focusedControl)
            {
                ZeControlMessage lost;
                lost.code = ZeControlMessage::FocusLost;
                lost.target = window;
                window->focusedControl->OnMessage(lost);
            }
            flags.active = false;
            activationTime = 0;
        }
        Invalidate();
        break;
    default: break;
    }
}

int32_t ZeControl::FireMouseEvents(const ZeControlMessage& message, int32_t answer)
{
    // The answer of OnMessage is handed back unchanged: the events report what happened and do not
    // decide whether the message is taken.
    const ZePoint local = ToControl(this, ZePoint{message.x, message.y});
    const bool inside = InInnerRect(this, local);
    const ZeControlEventArgs args{0, this, local};
    switch (message.code)
    {
    case ZeControlMessage::LeftUp:
    case ZeControlMessage::RightUp:
    case ZeControlMessage::MiddleUp:
    {
        const int32_t code = message.code;
        if (code == ZeControlMessage::LeftUp)
            flags.leftPressed = false;
        else if (code == ZeControlMessage::RightUp)
            flags.rightPressed = false;
        else
            flags.middlePressed = false;
        // The pressed flag and the capture are gone before the event is posted, so a click handler
        // finds the control at rest. Releasing outside innerRect still ends the press but posts
        // nothing, which lets the user cancel a click by moving away.
        ReleaseCapture();
        RepaintRule(this);
        if (inside)
            (code == ZeControlMessage::LeftUp    ? ClickEvent
             : code == ZeControlMessage::RightUp ? RightClickEvent
                                                 : MiddleClickEvent)
                .Post(args);
        break;
    }
    case ZeControlMessage::LeftDoubleClick:
    case ZeControlMessage::RightDoubleClick:
    case ZeControlMessage::MiddleDoubleClick:
        if (inside)
            (message.code == ZeControlMessage::LeftDoubleClick    ? DoubleClickEvent
             : message.code == ZeControlMessage::RightDoubleClick ? RightDoubleClickEvent
                                                                  : MiddleDoubleClickEvent)
                .Post(args);
        break;
    case ZeControlMessage::CaptureLost:
        // After losing the capture the control may not see the releases, so all three presses end
        // here without a click.
        flags.leftPressed = false;
        flags.middlePressed = false;
        flags.rightPressed = false;
        RepaintRule(this);
        break;
    default: break;
    }
    return answer;
}

int32_t ZeControl::PreviewMessage(ZeControl* hitChild, ZeControlMessage& message)
{
    (void)hitChild;
    const ZePoint at{message.x, message.y};
    switch (message.code)
    {
    // A new press means an earlier drag is over, even if its release was not seen; it is forgotten
    // here without a call to DragFinished.
    case ZeControlMessage::LeftDown:
    case ZeControlMessage::RightDown:
    case ZeControlMessage::MiddleDown: ZeWindows::s_dragSource = nullptr; return 0;
    case ZeControlMessage::LeftUp:
        // A window being moved or resized takes the release before any child does, so ending the
        // drag does not also click the control under the pointer.
        if (IsWindow() && IsWindowDragging())
        {
            EndWindowDrag(at);
            return 1;
        }
        return 0;
    case ZeControlMessage::MouseMove:
        if (IsWindow() && IsWindowDragging())
        {
            TrackWindowDrag(at);
            return 1;
        }
        return 0;
    case ZeControlMessage::KeyDown:
        UpdateCursor();
        // The last argument marks the preview pass, in which a parent gets the key ahead of the
        // focused control. RouteMessage makes the same call with false once the focused branch has
        // declined.
        return KeyEvent.PostKey(this, message.key, static_cast<uint8_t>(message.modifiers & ~kButtonBits), at, true)
                   ? 1
                   : 0;
    case ZeControlMessage::KeyUp:
        UpdateCursor();
        return KeyEvent.AnyFilterMatches(message.key, message.modifiers, true) ? 1 : 0;
    default: return 0;
    }
}

int32_t ZeControl::FilterWindowMessage(ZeControlMessage& message)
{
    // Called last for a message, so a press arrives here after the controls and the registered
    // filters have declined it.
    if (!IsWindow() || message.code != ZeControlMessage::LeftDown)
        return 0;
    const ZePoint at{message.x, message.y};
    // The resize border is tried before moving, so a press on the window's edge resizes even where
    // a caption reaches that far.
    if (const uint8_t edges = GetResizeEdges(at))
    {
        BeginWindowDrag(at, edges);
        return 1;
    }
    if (!IsMovable())
        return 0;
    // With styleCaption the style decides which points belong to the caption. Without it, or
    // without a style, any press that nobody took moves the window.
    if (flags.styleCaption && ZeWindows::s_styleCaptionHit)
    {
        ZeObject* style = GetScaledStyle();
        if (style && !ZeWindows::s_styleCaptionHit(style, this, at))
            return 0;
    }
    BeginWindowMove(at);
    return 1;
}

int32_t ZeControl::OnMessage(ZeControlMessage& message)
{
    switch (message.code)
    {
    case ZeControlMessage::RightUp:
        // The help menu gives way to RightClickEvent handlers, so a control with its own
        // right-click action does not show both.
        if (!IsWindow() && help.Length() > 0 && !RightClickEvent.HasHandlers())
        {
            ShowHelpMenu();
            return 1;
        }
        return 0;
    case ZeControlMessage::KeyDown:
        switch (message.key)
        {
        case VK_TAB:
            // Shift+Tab goes backwards; plain Tab falls through to the same step as Right and
            // Down. The key is answered with 1 even if the walk finds no control to focus.
            if (message.modifiers & kModifierShift)
            {
                FocusPreviousTabStop();
                return 1;
            }
            [[fallthrough]];
        case VK_RIGHT:
        case VK_DOWN:
            if (ZeControl* next = GetNextTabStop())
                next->SetFocus();
            return 1;
        case VK_LEFT:
        case VK_UP: FocusPreviousTabStop(); return 1;
        case VK_ESCAPE:
            // A running drag uses up Escape, so a window with closeOnEscape stays open until the
            // key is pressed again. The drag is reported as not accepted.
            if (ZeControl* source = ZeWindows::s_dragSource)
            {
                (void)source;
                ZeWindows::s_dragSource = nullptr;
                DragFinished(this, ZeWindows::s_dragText, ZePoint{}, false);
                return 1;
            }
            if (window && window->flags.closeOnEscape)
            {
                ZeControl* win = window;
                // QueryClose can refuse, and the key still counts as taken.
                if (win->QueryClose())
                    win->CloseWindow();
                return 1;
            }
            return 0;
        default: return 0;
        }
    case ZeControlMessage::KeyUp:
        switch (message.key)
        {
        // The same keys that KeyDown takes are taken on release too, so filters and parents do not
        // see half of a key stroke.
        case VK_TAB:
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: return 1;
        case VK_ESCAPE: return window && window->flags.closeOnEscape ? 1 : 0;
        default: return 0;
        }
    case ZeControlMessage::Activation:
        // A visible modal child keeps this window open, since showing such a child can itself be
        // what took the activation away.
        if (IsWindow() && message.param1 == 0 && flags.closeOnDeactivate && flags.modal && !FindVisibleModalChild())
            EndModal(2);
        // The children get OnMessage directly, without UpdateMouseState, so their active flag and
        // activationTime are not touched.
        for (int32_t i = 0; i < children.Count(); ++i)
            children[i]->OnMessage(message);
        return 0;
    default: return 0;
    }
}

// [SECTION] Child search, enabling and focus

ZeControl* ZeControl::FindChildAt(ZePoint point, bool filter) const noexcept
{
    // The first match in list order wins, so where children overlap, the one earlier in the list
    // gets the pointer.
    for (ZeControl* child : children)
        if (IsHitCandidate(child, point, filter))
            return child;
    return nullptr;
}

ZeControl* ZeControl::FindDeepestChildAt(ZePoint point, bool filter) noexcept
{
    // The control itself is not tested against the point. With no child hit it is returned, so the
    // result is not null.
    ZeControl* current = this;
    while (ZeControl* next = current->FindChildAt(point, filter))
        current = next;
    return current;
}

ZeControl* ZeControl::FindNextSiblingAt(ZePoint point, bool filter) const noexcept
{
    if (!parent)
        return nullptr;
    // Searches the siblings that come after this one in the list, that is, those FindChildAt would
    // have found later. SetCursorAt uses this to look behind a control.
    bool after = false;
    for (ZeControl* sibling : parent->children)
    {
        if (after && IsHitCandidate(sibling, point, filter))
            return sibling;
        after = after || sibling == this;
    }
    return nullptr;
}

void ZeControl::SetEnabled(bool enable)
{
    if (flags.enabled == enable)
        return;
    // The flag changes before the twin is called. Two controls that are each other's twin
    // therefore stop at the check above instead of calling back and forth.
    flags.enabled = enable;
    Invalidate();
    if (twin && twin != this)
        twin->SetEnabled(enable);
    if (!enable && HasFocus())
    {
        // HasFocus is also true when a descendant has the focus. The descendants are now disabled
        // through this control, so the walk passes them over. If it comes back here, SetFocus
        // refuses and the focus stays.
        if (ZeControl* next = GetNextTabStop())
            next->SetFocus();
    }
}

bool ZeControl::CanTakeFocus() const
{
    if (!flags.tabStop || !flags.interactive || !IsEnabledUpToRoot())
        return false;
    // While the native window is not visible, IsShown is not required, so a focus can be chosen
    // before the window appears.
    return IsShown() || (window && !window->IsNativeWindowVisible());
}

void ZeControl::SetFocus()
{
    if (IsWindow())
        ActivateWindow();
    if (!window || window->focusedControl == this || !CanTakeFocus())
        return;
    ZeControl* const previous = window->focusedControl;
    // The links are complete before any message goes out, so a FocusLost handler already sees the
    // new focused control. For a field in a panel, panel->focusedChild becomes the field and
    // window->focusedChild the panel, the path that key messages follow.
    window->focusedControl = this;
    focusedChild = nullptr;
    for (ZeControl* c = this; c != window && c->parent; c = c->parent)
        c->parent->focusedChild = c;
    if (previous)
    {
        ZeControlMessage lost;
        lost.code = ZeControlMessage::FocusLost;
        lost.target = previous;
        previous->RouteMessage(lost);
    }
    ZeControlMessage gained;
    gained.code = ZeControlMessage::FocusGained;
    gained.target = this;
    RouteMessage(gained);
}

void ZeControl::ForgetHiddenInputLinks()
{
    if (!parent || IsWindow() || !window)
        return;
    // A hidden control must not keep the pointer or the keys: routing would go on delivering
    // them into a branch nobody can see, and a button held there would never see its release.
    if (parent->captureChild == this)
    {
        // Clears the whole chain below this control, with its pressed flags. The comparison with c
        // ends the walk at a control that links to itself. ReleaseCapture then clears the links
        // above.
        for (ZeControl* c = this; c;)
        {
            ZeControl* next = c->captureChild;
            c->captureChild = nullptr;
            c->flags.leftPressed = c->flags.middlePressed = c->flags.rightPressed = false;
            c = next == c ? nullptr : next;
        }
        ReleaseCapture();
    }
    if (parent->hoverChild == this)
    {
        if (flags.hovered)
            OnMouseLeave();
        parent->hoverChild = nullptr;
    }
    if (HasFocus())
    {
        ZeControl* const lost = window->focusedControl;
        // Clears the focus path from the focused control up to the window. FocusLost is sent last,
        // when the window has no focused control any more, and the focus is not passed to another
        // control.
        for (ZeControl* c = lost; c && c != window; c = c->parent)
        {
            c->focusedChild = nullptr;
            if (c->parent)
                c->parent->focusedChild = nullptr;
        }
        window->focusedChild = nullptr;
        window->focusedControl = nullptr;
        ZeControlMessage m;
        m.code = ZeControlMessage::FocusLost;
        m.target = lost;
        lost->RouteMessage(m);
    }
}

bool ZeControl::HasFocus() const noexcept
{
    // True for the focused control and for its ancestors, which lets SetEnabled and
    // ForgetHiddenInputLinks notice a focus deeper inside.
    for (const ZeControl* c = window ? window->focusedControl : nullptr; c; c = c->parent)
        if (c == this)
            return true;
    return false;
}

ZeControl* ZeControl::GetNextTabStop() const
{
    return WalkTabRing(this, &ZeControl::tabNext);
}

ZeControl* ZeControl::GetPreviousTabStop() const
{
    return WalkTabRing(this, &ZeControl::tabPrevious);
}

void ZeControl::FocusNextTabStop()
{
    if (ZeControl* next = GetNextTabStop())
        next->SetFocus();
}

void ZeControl::FocusPreviousTabStop()
{
    if (ZeControl* previous = GetPreviousTabStop())
        previous->SetFocus();
}

void ZeControl::FocusSelfOrNext()
{
    if (CanTakeFocus())
        SetFocus();
    else
        FocusNextTabStop();
}

void ZeControl::ClearFocusAndHover()
{
    OnMouseLeave();
    if (hoverChild)
        hoverChild->OnMouseLeave();
    hoverChild = nullptr;
    focusedChild = nullptr;
    focusedControl = nullptr;
}

// [SECTION] Hover and capture

void ZeControl::UpdateHover(ZePoint point, ZeControl* hitChild)
{
    // Hover stands still while a capture or a held drag is on, so a pressed control does not lose
    // its hover to whatever the pointer crosses.
    if (captureChild || flags.dragHeld || (parent && parent->captureChild == this))
        return;
    SetHoverChild(hitChild ? hitChild : FindChildAt(point, true));
    if (!flags.hovered)
        OnMouseEnter();
    ZeWindowSystem* system = NativeSystemOf(this);
    if (system && (system->GetCapabilities() & 1) == 0 && !ContainsPoint(point))
        OnMouseLeave();
}

void ZeControl::SetHoverChild(ZeControl* child)
{
    // The old child leaves here. The new one enters when the message reaches it and it runs its
    // own UpdateHover, so hover moves down the tree along with the message.
    if (hoverChild && hoverChild != child)
        hoverChild->OnMouseLeave();
    hoverChild = child;
}

void ZeControl::OnMouseEnter()
{
    // Set before the message is routed, so a hover update during that routing does not enter a
    // second time.
    flags.hovered = true;
    if (parent)
        parent->hoverChild = this;
    ZeControlMessage m = NotificationFor(this, 11);
    RouteMessage(m);
}

void ZeControl::OnMouseLeave()
{
    // The deepest hovered control leaves first. The comparison with this prevents endless
    // recursion for a self-link.
    if (hoverChild && hoverChild != this)
        hoverChild->OnMouseLeave();
    hoverChild = nullptr;
    flags.hovered = false;
    captureChild = nullptr;
    if (parent && parent->hoverChild == this)
        parent->hoverChild = nullptr;
    // Leaving sends CaptureLost, so FireMouseEvents clears the pressed flags as well.
    ZeControlMessage m = NotificationFor(this, ZeControlMessage::CaptureLost);
    RouteMessage(m);
}

void ZeControl::SetCapture()
{
    // The chain ends here, so messages stop at this control. The loop links each ancestor to the
    // next control down, and sets hoverChild alike because UpdateHover does nothing during a
    // capture.
    captureChild = nullptr;
    for (ZeControl* c = this; c->parent && c != window; c = c->parent)
    {
        c->parent->captureChild = c;
        c->parent->hoverChild = c;
    }
    if (ZeWindowSystem* system = NativeSystemOf(this))
        system->SetMouseCapture(window, true);
}

void ZeControl::ReleaseCapture()
{
    // Clears the links above this control but not its own captureChild; ReleaseCaptureChain clears
    // that one first.
    for (ZeControl* c = this; c->parent && c != window; c = c->parent)
        c->parent->captureChild = nullptr;
    if (ZeWindowSystem* system = NativeSystemOf(this))
        system->SetMouseCapture(window, false);
}

void ZeControl::ReleaseCaptureChain()
{
    captureChild = nullptr;
    ReleaseCapture();
}

bool ZeControl::HoldsCapture() const noexcept
{
    // True for the last control of the chain and not for the ancestors the capture passes through.
    return parent && parent->captureChild == this && !captureChild;
}

void ZeControl::OnCaptureLost()
{
    if (captureChild && captureChild != this)
        captureChild->OnCaptureLost();
    flags.hovered = false;
    captureChild = nullptr;
    for (ZeControl* c = hoverChild; c;)
    {
        ZeControl* next = c->hoverChild;
        c->flags.hovered = false;
        c->hoverChild = nullptr;
        c = next == c ? nullptr : next;
    }
    hoverChild = nullptr;
    ZeControlMessage m = NotificationFor(this, ZeControlMessage::CaptureLost);
    RouteMessage(m);
    // A handler may have taken the capture again during the message. Hover is worked out from the
    // present pointer position only when nobody has.
    if (captureChild || (parent && parent->captureChild == this))
        return;
    hoverChild = FindChildAt(GetCursorPositionInWindow(), true);
    if (!flags.hovered)
        OnMouseEnter();
}

// [SECTION] Cursor

int32_t ZeControl::GetHitTestCode(ZePoint point, ZeObject** cursor)
{
    (void)cursor;
    if (IsWindow())
        return CursorIdForEdges(GetResizeEdges(point));
    if (flags.captionArea)
        return 4;
    if (!flags.transparent)
        return 0;
    if (!parent)
        return 0;
    // A transparent control lets its parent choose, with the point moved into the parent's
    // coordinates: at (10, 5) in the parent, (3, 4) becomes (13, 9).
    const ZePoint offset = GetPositionInParent();
    return parent->GetHitTestCode(ZePoint{point.x + offset.x, point.y + offset.y}, cursor);
}

uint8_t ZeControl::GetResizeEdges(ZePoint point)
{
    if (IsCollapsed() || (!flags.resizableWidth && !flags.resizableHeight) || IsMaximized())
        return 0;
    const int32_t w = size.width;
    const int32_t h = size.height;
    // dx and dy are the distances to the nearer side. The full border width g applies when both
    // are within it; along a plain side a quarter is left. For a 400 by 300 window with g = 8,
    // (396, 295) gives 2 | 8 = 10, while at (396, 150) g shrinks to 2 and the result is 0. At
    // (399, 150) it is 2.
    const int32_t dx = std::min(point.x, w - point.x);
    const int32_t dy = std::min(point.y, h - point.y);
    int32_t g = ScaleWidth(GetResizingBorderSize());
    if (!(dx <= g && dy <= g))
        g /= 4;
    uint8_t edges = 0;
    if (flags.resizableWidth)
    {
        // An embedded window can be resized at its right and bottom sides but not at the left or
        // top.
        if (point.x > w - g)
            edges |= 2;
        else if (point.x < g && !flags.embedded)
            edges |= 1;
    }
    if (flags.resizableHeight)
    {
        if (point.y > h - g)
            edges |= 8;
        else if (point.y < g && !flags.embedded)
            edges |= 4;
    }
    // An enabled child that reaches into the border keeps its clicks and its cursor.
    if (edges && FindChildAt(point, true))
        return 0;
    return edges;
}

void ZeControl::SetCursorAt(ZePoint point)
{
    ZeWindowSystem* system = NativeSystemOf(this);
    if (!system)
        return;
    int32_t id = 0;
    ZeObject* cursor = nullptr;
    ZeWindows* windows = ZeWindows::Get();
    // The first case that fits decides: a running drag, then a forced cursor, then the plain
    // cursor for an inactive window, and last the hit test.
    if (ZeWindows::s_dragSource)
        id = DragOver(ZeWindows::s_dragSource, ZeWindows::s_dragText, point) ? 14 : 15;
    else if (windows && windows->GetForcedCursor() != -1)
        id = windows->GetForcedCursor();
    else if (!window->flags.active && !window->HostKeepsInput())
        id = 0;
    else
    {
        ZeControl* c = this;
        ZePoint local = point;
        id = c->GetHitTestCode(local, &cursor);
        // An id of -1 without a cursor object means the control has no say, so the next sibling
        // under the same point is asked in its own coordinates. If none is left, the id becomes 0.
        while (id == -1 && !cursor)
        {
            const ZePoint inWindow{local.x + c->windowPosition.x, local.y + c->windowPosition.y};
            c = c->FindNextSiblingAt(inWindow, true);
            if (!c)
                break;
            local = ToControl(c, inWindow);
            id = c->GetHitTestCode(local, &cursor);
        }
        if (id == -1)
            id = 0;
    }
    if (!cursor)
    {
        system->SetWindowCursor(window, id);
        return;
    }
    try
    {
        system->SetWindowCursorObject(window, id, cursor);
    }
    catch (const ZeException& e)
    {
        // The window system showed the kind's cursor instead; the input goes on.
        ZeLogException(e.GetMessage());
    }
}

void ZeControl::UpdateCursor()
{
    ZeWindowSystem* system = NativeSystemOf(this);
    if (!system)
        return;
    const ZePoint at = GetCursorPositionInWindow();
    // Used when no pointer message is at hand, for example after a key or an activation. With the
    // pointer outside, a window that has resizeEdges set goes on showing the matching resize
    // cursor.
    if (ContainsPoint(at))
    {
        ZeControl* deepest = FindDeepestChildAt(at, true);
        deepest->SetCursorAt(ToControl(deepest, at));
    }
    else if (window->resizeEdges)
        system->SetWindowCursor(window, CursorIdForEdges(window->resizeEdges));
}

ZePoint ZeControl::GetCursorPosition() const
{
    // Without a native window the result is (0, 0), which a caller cannot tell from a real
    // position.
    if (!NativeSystemOf(this))
        return {};
    const ZePoint in = GetCursorPositionInWindow();
    return ZePoint{in.x + window->position.x, in.y + window->position.y};
}

ZePoint ZeControl::GetCursorPositionInWindow() const
{
    ZeWindowSystem* system = NativeSystemOf(this);
    return system ? system->GetCursorPositionInWindow(window) : ZePoint{};
}

ZePoint ZeControl::GetCursorPositionInControl() const
{
    if (!NativeSystemOf(this))
        return {};
    return ToControl(this, GetCursorPositionInWindow());
}

ZePoint ZeControl::GetScreenOrigin() const
{
    if (!NativeSystemOf(this))
        return {};
    const ZePoint screen = GetCursorPosition();
    const ZePoint in = GetCursorPositionInWindow();
    // Screen minus window position of the pointer leaves the window's own origin. For a window at
    // (100, 50) and a control at (30, 20) in it, the result is (130, 70).
    return ZePoint{screen.x - in.x + windowPosition.x, screen.y - in.y + windowPosition.y};
}

ZePoint ZeControl::SetCursorPosition(ZePoint point, ZePoint fallback, bool suppress)
{
    ZeWindowSystem* system = NativeSystemOf(this);
    // The return value is where the caller should take the pointer to be: point, relative to this
    // control, if the pointer was moved, and fallback if moving was not allowed or failed.
    if (!system || suppress || !system->pointerMovesAllowed || ZeGetGlobalSettings().tabletMode)
        return fallback;
    const ZePoint inWindow{point.x + windowPosition.x, point.y + windowPosition.y};
    return system->SetNativeCursorPosition(window, inWindow) ? point : fallback;
}

uint8_t ZeControl::GetModifierKeys() const
{
    ZeWindowSystem* system = NativeSystemOf(this);
    return system ? system->GetModifierKeys() : 0;
}
