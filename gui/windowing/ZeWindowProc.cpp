// The window procedure: queued native messages turned into control messages and window changes.
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "gui/ZeControl.h"
#include "gui/ZeControlMessage.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "gui/windowing/ZeWindows.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeWindowMessages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <utility>

/// One native mouse message and the control message it becomes.
struct ze::detail::MouseKind
{
    uint32_t message;
    int32_t code;
    bool activating;
};

namespace
{
using ze::detail::MouseKind;

constexpr MouseKind kMouseKinds[] = {
    {WM_MOUSEMOVE, ZeControlMessage::MouseMove, false},
    {WM_LBUTTONDOWN, ZeControlMessage::LeftDown, true},
    {WM_RBUTTONDOWN, ZeControlMessage::RightDown, true},
    {WM_MBUTTONDOWN, ZeControlMessage::MiddleDown, true},
    {WM_LBUTTONUP, ZeControlMessage::LeftUp, false},
    {WM_RBUTTONUP, ZeControlMessage::RightUp, false},
    {WM_MBUTTONUP, ZeControlMessage::MiddleUp, false},
    {WM_LBUTTONDBLCLK, ZeControlMessage::LeftDoubleClick, true},
    {WM_RBUTTONDBLCLK, ZeControlMessage::RightDoubleClick, true},
    {WM_MBUTTONDBLCLK, ZeControlMessage::MiddleDoubleClick, true},
    {WM_MOUSEWHEEL, ZeControlMessage::Wheel, false},
};

const MouseKind* FindMouseKind(uint32_t message) noexcept
{
    for (const MouseKind& k : kMouseKinds)
        if (k.message == message)
            return &k;
    return nullptr;
}

// Runs the handling of one input message: a ZeException is dropped with the message (the result so
// far stands), anything else is logged under the handler's name and dropped the same way, so that
// one failing control does not take the rest of the message's handling down with it.
template <class Handle> int64_t GuardInput(const char* handler, const char* event, Handle&& handle)
{
    try
    {
        return handle();
    }
    catch (const ZeException&)
    {
        return 0;
    }
    catch (...)
    {
        char context[64];
        std::snprintf(context, sizeof context, "%s%s", handler, event);
        ZeLogSystemException(context);
        return 0;
    }
}
// Keeps the controls from moving the mouse pointer while they handle a touch, and gives the switch
// back on every way out.
class PointerMovesOff
{
public:
    explicit PointerMovesOff(bool& allowed) noexcept
        : m_allowed(allowed)
        , m_was(allowed)
    {
        allowed = false;
    }
    ~PointerMovesOff() { m_allowed = m_was; }
    PointerMovesOff(const PointerMovesOff&) = delete;
    PointerMovesOff& operator=(const PointerMovesOff&) = delete;

private:
    bool& m_allowed;
    bool m_was;
};

// Whether the control is still in the window's tree; compares addresses only, so a control that was
// deleted since it was pressed is never touched.
bool IsInTree(const ZeControl* root, const ZeControl* control) noexcept
{
    if (root == control)
        return true;
    for (const ZeControl* child : root->children)
        if (IsInTree(child, control))
            return true;
    return false;
}

// Taps: a second tap within this time and distance (style units) of the first is a double tap; a
// second finger within the shorter time and the larger distance while the first is down is a
// two-finger tap.
constexpr int64_t kDoubleTapMs = 399;
constexpr int64_t kTwoFingerTapMs = 199;
constexpr int32_t kDoubleTapDistance = 16;
constexpr int32_t kTwoFingerTapDistance = 150;

// The window of ours under a pointer position given in a window's coordinates: that window when it
// holds the position, else the last shown one of the native windows whose rectangle does (the
// position then in its coordinates), else that window still.
ZeControl* DragTargetWindow(ZeWindowSystem& system, const ZeArray<ZeControl*>& windows, ZeControl* window,
                            ZeControlMessage& message)
{
    const ZeSize size = window->GetShownSize();
    if (message.x >= 0 && message.y >= 0 && message.x < size.width && message.y < size.height)
        return window;
    ZePoint origin;
    if (!system.GetNativePosition(window, origin))
        return window;
    const ZePoint screen{origin.x + message.x, origin.y + message.y};
    ZeControl* found = window;
    ZePoint foundAt = origin;
    for (ZeControl* other : windows)
    {
        ZePoint at;
        if (other == window || !other->flags.hasNativeWindow || !other->flags.visible ||
            !system.GetNativePosition(other, at))
            continue;
        const ZeSize s = other->GetShownSize();
        if (screen.x >= at.x && screen.y >= at.y && screen.x < at.x + s.width && screen.y < at.y + s.height)
        {
            found = other;
            foundAt = at;
        }
    }
    message.x = screen.x - foundAt.x;
    message.y = screen.y - foundAt.y;
    return found;
}
} // namespace

int32_t ZeTouchPointers::FindPointerSlot(int64_t id, bool allocate) noexcept
{
    for (int32_t i = 0; i < kSlots; ++i)
        if (ids[i] == id)
            return i;
    if (!allocate)
        return -1;
    for (int32_t i = 0; i < kSlots; ++i)
        if (ids[i] == -1)
        {
            ids[i] = id;
            return i;
        }
    std::fill(ids + 1, ids + kSlots, -1);
    ids[0] = id;
    return 0;
}

int32_t ZeTouchPointers::CountInContact() const noexcept
{
    return static_cast<int32_t>(std::count_if(ids, ids + kSlots, [](int64_t id) { return id >= 0; }));
}

int64_t ZeWindowSystem::WindowProc(const ZeMessage& m)
{
    try
    {
        ZeMessageLoopGuard guard(this, ZeMessageLoopGuard::Mode::CheckOnly);
        return HandleMessage(m);
    }
    catch (const ZeException&)
    {
        // Refused or failed: a paint is asked for again later, anything else is dropped.
        if (m.message == WM_PAINT && FindWindow(m.window))
            GetQueue().Invalidate(m.window);
        return 0;
    }
    catch (...)
    {
        ZeLogSystemException("ZeWindowProc (messages)");
        return 0;
    }
}

int64_t ZeWindowSystem::HandleMessage(const ZeMessage& m)
{
    ZeMessageQueue& queue = GetQueue();
    if (m.window == 0)
    {
        // Thread messages: the framework timers (the frame timer among them).
        if (m.message == WM_TIMER && m.wParam == 0)
            ZeTimer::DispatchDue(queue.Now());
        return 0;
    }
    ZeControl* window = FindWindow(m.window);
    if (!window)
        return 0;
    // While a window is captured for the documentation, the others neither paint nor take input.
    if (s_documentedWindow && window != s_documentedWindow->window)
        return 0;

    const WindowRoute route{*this, window};

    if (const MouseKind* kind = FindMouseKind(m.message))
        return OnMouseInput(window, m, kind, route);
    if (m.message >= WM_POINTERUPDATE && m.message <= WM_POINTERUP)
        return GuardInput(m.message == WM_POINTERDOWN ? "Touch down"
                          : m.message == WM_POINTERUP ? "Touch up"
                                                      : "Touch move",
                          "", [&] { return OnTouchInput(window, m); });

    switch (m.message)
    {
    case WM_PAINT:
        queue.Validate(m.window);
        PaintNow(window);
        // Whatever set or cleared the window's flag since, the native window follows it now.
        SetNativeDropTarget(window, window->flags.acceptsDroppedFiles);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR: return OnKeyInput(window, m, route);
    case WM_SETFOCUS: return OnSetFocus(window, route);
    case WM_KILLFOCUS: return OnKillFocus(window, m, queue, route);
    case WM_CAPTURECHANGED: window->OnCaptureLost(); return 0;
    case WM_MOUSELEAVE:
        // A window holding the capture keeps its hover state until the capture ends.
        if (m_mouseInputEnabled && !window->captureChild && !window->flags.dragHeld)
            window->OnMouseLeave();
        return 0;
    case WM_CLOSE: return OnCloseRequest(window);
    case WM_USER:
        // An end request fetched by the loop of another (inner) modal window: the loop of the
        // addressed window ends as soon as control returns to it.
        if (static_cast<uintptr_t>(m.lParam) == m.window)
            MarkModalEnd(window);
        return 0;
    case WM_DROPFILES: return OnDroppedFiles(window, m);
    case WM_MOVE:
        // The system moved the native window (lParam: the signed client position), maybe onto
        // another display.
        window->position = ZePoint{ZePointParamX(m.lParam), ZePointParamY(m.lParam)};
        UpdateWindowScale(window, false);
        return 0;
    case WM_SIZE:
        OnNativeSize(window, m);
        UpdateWindowScale(window, false);
        return 0;
    case WM_DPICHANGED: UpdateWindowScale(window, false); return 0;
    case WM_TIMER: return OnWindowTimer(window, m);
    case WM_DESTROY: return OnNativeDestroyed(window);
    case WM_USER + 2: ShowNativeWindow(window); return 0;
    case WM_USER + 3: HideNativeWindow(window); return 0;
    default: return 0;
    }
}

int64_t ZeWindowSystem::WindowRoute::operator()(ZeControlMessage& message) const
{
    message.target = window;
    return system.routeMessage ? system.routeMessage(window, message) : 0;
}

int64_t ZeWindowSystem::OnMouseInput(ZeControl* window, const ZeMessage& m, const MouseKind* kind,
                                     const WindowRoute& route)
{
    if (!m_mouseInputEnabled)
    {
        window->UpdateCursor();
        return 0;
    }
    ZeControlMessage message;
    message.code = kind->code;
    // Mouse messages carry the position in lParam and the modifier byte in the low byte of
    // wParam; the wheel delta rides in its high 16 bits.
    message.x = ZePointParamX(m.lParam);
    message.y = ZePointParamY(m.lParam);
    message.modifiers = static_cast<uint8_t>(m.wParam & 0xFF);
    if (kind->code == ZeControlMessage::Wheel)
        message.wheelDelta = static_cast<int16_t>((m.wParam >> 16) & 0xFFFF);
    if (kind->code != ZeControlMessage::MouseMove)
        if (ZeWindows* windows = ZeWindows::Get(); windows && !windows->IsPointerInputAllowed())
            return 1;
    // A drag started in another window moves over and drops on this one without activating it,
    // as drops from other programs do. The native system keeps sending the pointer of a held button
    // to the window the press began in, so the drag's moves and release go to the window of ours
    // under the pointer.
    const bool dragging = ZeWindows::s_dragSource != nullptr &&
                          (kind->code == ZeControlMessage::MouseMove || kind->code == ZeControlMessage::LeftUp);
    if (dragging)
        window = DragTargetWindow(*this, m_registered, window, message);
    const WindowRoute target = window == route.window ? route : WindowRoute{*this, window};
    const bool blocked = !window->AcceptsInput();
    // A window in a host's window that leaves the activation to the host takes pointer input
    // while inactive, without activating itself.
    if (blocked || (!window->flags.active && !window->HostKeepsInput() && !dragging))
    {
        // A window that is not active (or that a modal window blocks) takes a press as its
        // activation; other pointer input only updates the cursor. Controls that work in
        // inactive windows get their input directly.
        const ZePoint at{message.x, message.y};
        if (blocked || !window->FindDeepestChildAt(at, true)->flags.worksInactive)
        {
            // A window that any pointer message activates (a pop-up) goes on to handle that
            // message as well, a move included.
            const bool activating = kind->activating || window->flags.activateOnAnyClick;
            if (activating)
                window->ActivateWindow();
            if (blocked || !activating)
            {
                window->UpdateCursor();
                return 1;
            }
        }
    }
    return GuardInput("WndProcMouse", "",
                      [&]
                      {
                          int64_t result = target(message);
                          if (result == 0 && kind->code >= ZeControlMessage::LeftDoubleClick &&
                              kind->code <= ZeControlMessage::MiddleDoubleClick)
                          {
                              // A double click nobody takes arrives as a plain press.
                              message.code = kind->code - ZeControlMessage::LeftDoubleClick;
                              result = target(message);
                          }
                          return result;
                      });
}

ZeWindowSystem::TouchWindow& ZeWindowSystem::TouchOf(ZeControl* window)
{
    for (const std::unique_ptr<TouchWindow>& t : m_touch)
        if (t->window == window)
            return *t;
    TouchWindow& t = *m_touch.emplace_back(std::make_unique<TouchWindow>());
    t.window = window;
    return t;
}

int64_t ZeWindowSystem::OnTouchInput(ZeControl* window, const ZeMessage& m)
{
    if (ZeWindows* windows = ZeWindows::Get(); windows && !windows->IsPointerInputAllowed())
        return 0;
    const uint32_t flags = static_cast<uint32_t>((m.wParam >> 16) & 0xFFFF);
    if (m.message != WM_POINTERUP && (flags & kPointerFlagInContact) == 0)
        return 0;
    // A window that a modal window blocks takes no new contact, as it takes no press; contacts that
    // began before still end where they began.
    if (m.message == WM_POINTERDOWN && !window->AcceptsInput())
        return 0;
    // A touch that begins on an inactive window activates it, as a press does (the desktop leaves
    // touches to the program), and goes on to the control it touched; a control that works in
    // inactive windows takes it without the activation, and so does a window whose host activates it.
    if (m.message == WM_POINTERDOWN && !window->flags.active && !window->HostKeepsInput() &&
        !window->FindDeepestChildAt(ZePoint{ZePointParamX(m.lParam), ZePointParamY(m.lParam)}, true)
             ->flags.worksInactive)
        window->ActivateWindow();
    TouchWindow& touch = TouchOf(window);
    const int64_t id = static_cast<int64_t>(m.wParam & 0xFFFF);
    const int32_t slot = touch.pointers.FindPointerSlot(id, m.message == WM_POINTERDOWN);
    if (slot < 0)
        return 0;
    const int32_t button = (flags & kPointerFlagFirstButton)    ? 0
                           : (flags & kPointerFlagSecondButton) ? 1
                           : (flags & kPointerFlagThirdButton)  ? 2
                                                                : 0;
    const bool single = touch.pointers.CountInContact() <= 1;
    ZeControlMessage message;
    message.x = ZePointParamX(m.lParam);
    message.y = ZePointParamY(m.lParam);
    message.modifiers = window->GetModifierKeys();
    message.pointerId = slot + 1;
    ZeControl*& pressed = touch.pressed[slot];
    if (pressed && !IsInTree(window, pressed))
        pressed = nullptr;
    // A single touch takes the mouse pointer along, so that what opens at the pointer (a context
    // menu after a two-finger tap) opens at the finger. Then, while the controls have the touch,
    // none of them may move the pointer.
    if (m.message == WM_POINTERDOWN && single)
        window->SetCursorPosition(ZePoint{message.x, message.y}, ZePoint{message.x, message.y}, false);
    const PointerMovesOff movesOff(pointerMovesAllowed);
    const auto deliver = [&](ZeControl* control, int32_t code, ZePoint at, int32_t contact = -1)
    {
        ZeControlMessage sent = message;
        sent.code = code;
        sent.x = at.x;
        sent.y = at.y;
        sent.target = window;
        if (contact >= 0)
            sent.pointerId = contact + 1;
        return control->DeliverPointerMessage(sent, single);
    };
    const ZePoint point{message.x, message.y};

    if (m.message == WM_POINTERUPDATE)
        return pressed ? deliver(pressed, ZeControlMessage::MouseMove, point) : 0;
    if (m.message == WM_POINTERUP)
    {
        touch.pointers.ids[slot] = -1;
        ZeControl* control = std::exchange(pressed, nullptr);
        if (!control)
            return 0;
        return deliver(control, touch.twoFingers ? ZeControlMessage::RightUp : ZeControlMessage::LeftUp + button,
                       point);
    }

    // A contact begins: the control under it takes the contact's later messages.
    pressed = window->FindDeepestChildAt(point, true);
    touch.twoFingers = false;
    if (!pressed)
        return 0;
    const int64_t now = GetQueue().Now();
    const double distance = std::hypot(point.x - touch.lastTapPoint.x, point.y - touch.lastTapPoint.y);
    const int32_t lastSlot = touch.hasLastTap ? touch.pointers.FindPointerSlot(touch.lastTapId, false) : -1;
    const bool lastStillDown = lastSlot >= 0;
    // The control the first finger of a two-finger tap holds (null when it went meanwhile).
    ZeControl* const firstPressed =
        lastStillDown && touch.pressed[lastSlot] && IsInTree(window, touch.pressed[lastSlot]) ? touch.pressed[lastSlot]
                                                                                              : nullptr;
    const int64_t sinceLast = touch.hasLastTap ? now - touch.lastTapTime : std::numeric_limits<int64_t>::max();
    if (std::abs(sinceLast) <= kDoubleTapMs && distance < window->ScaleWidth(kDoubleTapDistance) && !lastStillDown)
    {
        touch.hasLastTap = false;
        if (const int64_t answer = deliver(pressed, ZeControlMessage::LeftDoubleClick + button, point))
            return answer;
    }
    else if (sinceLast > kTwoFingerTapMs || distance >= window->ScaleWidth(kTwoFingerTapDistance) || !firstPressed)
    {
        touch.lastTapId = id;
        touch.lastTapPoint = point;
        touch.lastTapTime = now;
        touch.hasLastTap = true;
    }
    else
    {
        // A second finger beside the first: the first finger's press turns into a right press of
        // the control that finger holds, at its point, which the first finger's release then ends.
        // The second finger delivers nothing, wherever it landed: a control under it that saw no
        // press must get neither a release (a click) nor a right press it would never see end.
        pressed = nullptr;
        touch.twoFingers = true;
        touch.hasLastTap = false;
        deliver(firstPressed, ZeControlMessage::LeftUp, touch.lastTapPoint, lastSlot);
        // The left release may have removed the control.
        if (IsInTree(window, firstPressed))
            deliver(firstPressed, ZeControlMessage::RightDown, touch.lastTapPoint, lastSlot);
        return 1;
    }
    return deliver(pressed, ZeControlMessage::LeftDown + button, point);
}

int64_t ZeWindowSystem::OnKeyInput(ZeControl* window, const ZeMessage& m, const WindowRoute& route)
{
    if (!m_keyboardInputEnabled)
        return 0;
    ZeControlMessage message;
    message.code = m.message == WM_CHAR                                      ? ZeControlMessage::Character
                   : (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) ? ZeControlMessage::KeyDown
                                                                             : ZeControlMessage::KeyUp;
    if (m.message == WM_CHAR)
        message.character = static_cast<char16_t>(m.wParam & 0xFFFF);
    else
        message.key = static_cast<int32_t>(m.wParam);
    const ZePoint cursor = GetCursorPositionInWindow(window);
    message.x = cursor.x;
    message.y = cursor.y;
    message.modifiers = static_cast<uint8_t>(m.lParam & 0xFF);
    const char* event = message.code == ZeControlMessage::Character ? "Char"
                        : message.code == ZeControlMessage::KeyDown ? "KeyDown"
                                                                    : "KeyUp";
    return GuardInput("Processing keyboard event ", event, [&] { return route(message); });
}

int64_t ZeWindowSystem::OnSetFocus(ZeControl* window, const WindowRoute& route)
{
    // The desktop may hand the focus to a window that a modal window blocks (a click on it, a
    // window switch): the activation passes it on to the blocking window, and the blocked one
    // neither becomes active nor takes the keys meanwhile. A window that takes input is not
    // activated again here: the focus arrives through the queue, after a press that activated it
    // may already hold the capture.
    if (!window->AcceptsInput())
    {
        window->ActivateWindow();
        return 0;
    }
    window->flags.active = true;
    ZeControlMessage message;
    message.code = ZeControlMessage::Activation;
    message.param1 = 1;
    return route(message), 0;
}

int64_t ZeWindowSystem::OnKillFocus(ZeControl* window, const ZeMessage& m, ZeMessageQueue& queue,
                                    const WindowRoute& route)
{
    // wParam names the window that takes the focus; only a registered window counts.
    ZeControl* gaining = FindWindow(static_cast<uintptr_t>(m.wParam));
    if (window->flags.modal && window->flags.closeOnDeactivate && queue.Now() - lastShowTime < 100)
        return 0;
    window->flags.active = false;
    ZeControlMessage message;
    message.code = ZeControlMessage::Activation;
    message.param2 = reinterpret_cast<intptr_t>(gaining);
    return route(message), 0;
}

int64_t ZeWindowSystem::OnCloseRequest(ZeControl* window)
{
    // Every close asks the window first, the native one included.
    if (queryClose && !queryClose(window))
        return 0;
    // A dialog closed by its close box gets only the end request: its blocking loop ends with
    // no result (0) unless one was set already, which callers tell apart from "Cancel" (2). A
    // window without a loop of its own (plain or non-blocking modal) is closed the framework's
    // way.
    if (window->flags.modal && !window->flags.nonBlockingModal)
        EndModalLoop(window, 0);
    else if (closeWindow)
        closeWindow(window);
    return 0;
}

int64_t ZeWindowSystem::OnDroppedFiles(ZeControl* window, const ZeMessage& m)
{
    ZeArray<ZeString> paths = TakeDroppedFiles(m.wParam);
    if (!window->flags.acceptsDroppedFiles || paths.IsEmpty())
        return 0;
    for (ZeString& path : paths)
        path = ZeFile::GetFullPath(path);
    return window->OnDropFiles(paths) ? 1 : 0;
}

// The native window went without the framework asking: a host destroyed the window it was embedded
// in, taking its children along. The control tree stays; the window is left as one without a native
// window, so that nothing is drawn to or asked of a window that no longer exists, and a later
// request creates a new one.
int64_t ZeWindowSystem::OnNativeDestroyed(ZeControl* window)
{
    window->CancelWindowDrag();
    window->ReleaseCaptureChain();
    DestroyNativeWindow(window);
    window->flags.visible = false;
    window->flags.shown = false;
    window->flags.active = false;
    return 0;
}

// The re-check timer of a window inside a host's window. While a window is being moved or resized
// by the user, its scale is left alone until the drag ends.
int64_t ZeWindowSystem::OnWindowTimer(ZeControl* window, const ZeMessage& m)
{
    if (m.wParam != kScaleTimerId)
        return 0;
    for (ZeControl* w : m_registered)
        if (w->IsWindowDragging())
            return 0;
    UpdateWindowScale(window, false);
    return 0;
}

int64_t ZeWindowSystem::OnNativeSize(ZeControl* window, const ZeMessage& m)
{
    if (m.wParam == kSizeRestored)
        window->OnNativeResize(
            ZeSize{static_cast<int32_t>(m.lParam & 0xFFFF), static_cast<int32_t>((m.lParam >> 16) & 0xFFFF)});
    else if (m.wParam == kSizeMaximized)
    {
        // Maximised by the desktop: the framework's own maximise covers the work area.
        MaximizeNativeWindow(window);
    }
    return 0;
}
