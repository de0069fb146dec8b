// ZeHeadlessWindowSystem: native windows as memory records with a back buffer.
#include "gui/windowing/ZeHeadlessWindowSystem.h"

#include "core/ZeException.h"
#include "core/settings/ZeGlobalSettings.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControl.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeWindowMessages.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

// Keeps each native window as a record in memory, found by its control, and answers window-system
// calls from those records and from plain members such as clockMs, workArea and cursorScreen.
// Input is simulated by the Post methods, which put messages into the queue for later handling.
// Painting goes from InvalidateRect, which stores a rectangle and marks the window in the queue,
// to PaintNow, which draws into the record's back buffer. CreateNativeWindow has to come first,
// because setters that find no record change nothing.
struct ZeHeadlessWindowSystem::NativeWindow
{
    ZeControl* window = nullptr;
    ZeBitmap backBuffer;
    // Points at the back buffer of the same record, so it is declared after it and the record must
    // not move in memory. The window list holds records by unique_ptr, which keeps their addresses
    // when the list grows.
    ZeDrawerToZeBitmap drawer{&backBuffer};
    // Rectangles reported since the last paint. An empty list makes PaintNow return without
    // painting.
    ZeArray<ZeRect> invalidations;
    ZeRect nativeRect;
    int32_t paintCount = 0;
    ZeSize minSize;
    ZeSize maxSize;
    // Nonzero while the window sits inside a foreign window. The native rectangle is then relative
    // to that window, and Move ignores the window.
    ZeNativeWindowId nativeParent = 0;
    ZeControl* nativeOwner = nullptr;
    bool ownerOnTop = false;
    bool dropTarget = false;
    bool visible = false;
    bool minimized = false;
};

ZeHeadlessWindowSystem::ZeHeadlessWindowSystem()
{
    // The queue reads simulated time, which stands still until clockMs is changed.
    GetQueue().clock = [this] { return clockMs; };
    GetQueue().waiter = [this](int32_t timeoutMs) { WaitForPost(timeoutMs); };
    GetQueue().waker = [this]
    {
        {
            // The flag is set under the mutex that the waiter holds while testing it, so a wake-up
            // cannot slip in between the waiter's test and its sleep.
            std::lock_guard lock(m_waitMutex);
            m_woken = true;
        }
        m_waitSignal.notify_all();
    };
}

// Sleeps for the queue until a post or the timeout, and ends a modal run that has seen no wake-up
// for too long. Without this limit a modal loop with nothing left to wake it would hang the
// process.
void ZeHeadlessWindowSystem::WaitForPost(int32_t timeoutMs)
{
    const auto realNow = []
    {
        // Idle time is measured on the real steady clock, because the simulated clock may not move
        // at all while the thread waits.
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    std::unique_lock lock(m_waitMutex);
    if (m_woken)
    {
        m_woken = false;
        // A wake-up since the last wait counts as activity, so the idle period starts again from
        // now. With a limit of 2000, the exception needs 2000 ms of real time without one; a
        // negative limit switches it off.
        m_idleSinceMs = realNow();
    }
    else if (IsInModalRun() && modalIdleLimitMs >= 0 && realNow() - m_idleSinceMs >= modalIdleLimitMs)
    {
        // Makes the next wait start a new idle period. Otherwise a later modal run would find the
        // old start time and throw at once.
        m_woken = true;
        lock.unlock();
        // Said on stderr too: a test framework that does not know ZeException shows no text of it.
        static constexpr const char* kMessage = "A modal run waits on an empty message queue that nothing can end.";
        std::fprintf(stderr, "%s\n", kMessage);
        throw ZeException(ZeString(), ZeString::FromUTF8(kMessage));
    }
    // A timeout of zero or less still waits 1 ms. The predicate sends a thread that wakes for no
    // reason back to sleep.
    m_waitSignal.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 1)), [this] { return m_woken; });
}

ZeHeadlessWindowSystem::~ZeHeadlessWindowSystem()
{
    // The queue outlives this object's members: it must not call into them any more.
    GetQueue().waiter = nullptr;
    GetQueue().waker = nullptr;
    // The controls can live on after this object, so they must not go on claiming a native window.
    for (auto& record : m_windows)
        record->window->flags.hasNativeWindow = false;
}

// Searches the list from the start and returns null for a control without a record. The pointer is
// good until DestroyNativeWindow removes the record, so the methods look it up anew and do not
// store it.
ZeHeadlessWindowSystem::NativeWindow* ZeHeadlessWindowSystem::Find(ZeControl* window) noexcept
{
    for (auto& record : m_windows)
    {
        if (record->window == window)
            return record.get();
    }
    return nullptr;
}

void ZeHeadlessWindowSystem::CreateNativeWindow(ZeControl* window)
{
    // A second call for the same control changes nothing, so there is never more than one record
    // per control.
    if (Find(window))
        return;
    PrepareNewWindow(window);
    auto record = std::make_unique<NativeWindow>();
    record->window = window;
    // Copies the flag as it is at creation; later changes come through SetNativeDropTarget.
    record->dropTarget = window->flags.acceptsDroppedFiles;
    m_windows.push_back(std::move(record));
    window->flags.hasNativeWindow = true;
    window->GetPaintDispatch();
    RegisterWindow(window);
}

void ZeHeadlessWindowSystem::DestroyNativeWindow(ZeControl* window) noexcept
{
    for (size_t i = 0; i < m_windows.size(); ++i)
    {
        if (m_windows[i]->window == window)
        {
            // The back buffer and the drawer go with the record, so pointers from GetBackBuffer,
            // GetWindowDrawer and GetInvalidations are dead from here on.
            m_windows.erase(m_windows.begin() + static_cast<std::ptrdiff_t>(i));
            window->flags.hasNativeWindow = false;
            window->flags.embedded = false; // a host's window holds native windows only
            // Capture and activation are dropped without a notification or a focus message;
            // keeping them would leave pointers to a control that no longer has a window.
            if (captureWindow == window)
                captureWindow = nullptr;
            if (activeWindow == window)
                activeWindow = nullptr;
            UnregisterWindow(window);
            return;
        }
    }
}

ZeRect ZeHeadlessWindowSystem::GetWorkArea(ZeControl* window)
{
    // The window's top-left corner decides, and the first area that contains it wins. A null
    // window, or a corner outside the other areas, gets the main work area.
    if (window)
        for (const ZeRect& area : otherWorkAreas)
            if (area.Contains(window->position.x, window->position.y))
                return area;
    return workArea;
}

void ZeHeadlessWindowSystem::Move(ZeControl* window, ZePoint position)
{
    if (NativeWindow* record = Find(window); record && !record->nativeParent)
    {
        const ZeRect r = record->nativeRect;
        // Moves both corners by the same distance, so the size stays: x from 10 to 109 moved to 50
        // becomes 50 to 149.
        record->nativeRect = ZeRect{position.x, position.y, position.x + r.x2 - r.x1, position.y + r.y2 - r.y1};
        UpdateWindowScale(window, false);
    }
}

void ZeHeadlessWindowSystem::SetRect(ZeControl* window, ZeRect rect)
{
    NativeWindow* record = Find(window);
    if (!record)
        return;
    // A window inside a foreign window stays at its top-left corner; only its size changes.
    if (record->nativeParent)
        rect = ZeRect{0, 0, rect.x2 - rect.x1, rect.y2 - rect.y1};
    record->nativeRect = rect;
    UpdateWindowScale(window, false);
}

void ZeHeadlessWindowSystem::SetNativeOwner(ZeControl* window, ZeControl* owner, bool onTop)
{
    if (NativeWindow* record = Find(window))
    {
        record->nativeOwner = owner;
        record->ownerOnTop = onTop;
    }
}

ZeControl* ZeHeadlessWindowSystem::GetNativeOwner(ZeControl* window, bool* onTop) noexcept
{
    NativeWindow* record = Find(window);
    // The flag is optional, and it is written even without a record, as false.
    if (onTop)
        *onTop = record && record->ownerOnTop;
    return record ? record->nativeOwner : nullptr;
}

bool ZeHeadlessWindowSystem::SetNativeParent(ZeControl* window, ZeNativeWindowId parent)
{
    NativeWindow* record = Find(window);
    // A parent listed in missingWindows acts as a window that does not exist: the call fails
    // before anything has changed.
    if (!record || std::find(missingWindows.begin(), missingWindows.end(), parent) != missingWindows.end())
        return false;
    record->nativeParent = parent;
    // Logs each accepted parent in order, including the 0 that releases a window from its host.
    parentsGiven.push_back(parent);
    const ZeRect r = record->nativeRect;
    // Inside a host the window starts at the host's origin; once released it returns to the
    // position that the control holds.
    const ZePoint at = parent ? ZePoint{} : window->position;
    record->nativeRect = ZeRect{at.x, at.y, at.x + r.x2 - r.x1, at.y + r.y2 - r.y1};
    FollowHostScale(window, parent != 0);
    UpdateWindowScale(window, false);
    return true;
}

double ZeHeadlessWindowSystem::GetPrimaryDisplayScale()
{
    return displayScale;
}

double ZeHeadlessWindowSystem::MeasureScale(ZeControl* window)
{
    // The window's place as the framework and the desktop's move messages left it.
    const ZeSize shown = window->GetShownSize();
    // The centre of the window picks the display. At position 100 with a width of 50 that is 100 +
    // 49 / 2 = 124.
    const ZePoint at{window->position.x + (shown.width - 1) / 2, window->position.y + (shown.height - 1) / 2};
    // The two lists are matched by index. An area without an entry in otherDisplayScales counts as
    // scale 1.0, and a centre outside these areas gets the primary scale.
    for (size_t i = 0; i < otherWorkAreas.size(); ++i)
        if (otherWorkAreas[i].Contains(at.x, at.y))
            return i < otherDisplayScales.size() ? otherDisplayScales[i] : 1.0;
    return displayScale;
}

bool ZeHeadlessWindowSystem::GetNativeScreenRect(ZeControl* window, ZeRect& rect)
{
    NativeWindow* record = Find(window);
    // Fails for a window inside a host, whose rectangle is not in screen coordinates, and for an
    // empty one. The output is left as it was.
    if (!record || record->nativeParent || record->nativeRect.x2 < record->nativeRect.x1)
        return false;
    rect = record->nativeRect;
    return true;
}

void ZeHeadlessWindowSystem::SetNativeDropTarget(ZeControl* window, bool accept)
{
    if (NativeWindow* record = Find(window))
        record->dropTarget = accept;
}

bool ZeHeadlessWindowSystem::IsDropTarget(ZeControl* window) noexcept
{
    NativeWindow* record = Find(window);
    return record && record->dropTarget;
}

ZeNativeWindowId ZeHeadlessWindowSystem::GetNativeParent(ZeControl* window)
{
    NativeWindow* record = Find(window);
    return record ? record->nativeParent : 0;
}

void ZeHeadlessWindowSystem::InvalidateRect(ZeControl* window, ZeRect rect)
{
    if (NativeWindow* record = Find(window))
    {
        record->invalidations.Add(rect);
        // Storing the rectangle paints nothing; the mark in the queue is what lets a paint follow.
        GetQueue().Invalidate(HandleOf(window));
    }
}

void ZeHeadlessWindowSystem::ShowNativeWindow(ZeControl* window)
{
    if (NativeWindow* record = Find(window))
    {
        record->visible = true;
        // Taken from the simulated clock, so it can be compared with the times the queue sees.
        lastShowTime = clockMs;
    }
}

void ZeHeadlessWindowSystem::HideNativeWindow(ZeControl* window)
{
    if (NativeWindow* record = Find(window))
        record->visible = false;
}

bool ZeHeadlessWindowSystem::IsNativeWindowVisible(ZeControl* window)
{
    NativeWindow* record = Find(window);
    return record && record->visible;
}

void ZeHeadlessWindowSystem::PaintNow(ZeControl* window)
{
    NativeWindow* record = Find(window);
    if (!record || record->invalidations.IsEmpty())
        return;
    const ZeSize shown = window->GetShownSize();
    // The buffer follows the shown size before each paint, so the control never draws into a
    // buffer of a former size. The clip is reset as well, because one left behind would cut off
    // the new picture.
    record->backBuffer.SetSizeWithDirectAccess(shown.width, shown.height);
    record->backBuffer.ResetClipRect();
    window->PerformPaintDispatch();
    record->invalidations.Clear();
    ++record->paintCount;
}

ZeDrawer* ZeHeadlessWindowSystem::GetWindowDrawer(ZeControl* window)
{
    NativeWindow* record = Find(window);
    if (!record)
        return nullptr;
    record->backBuffer.ResetClipRect();
    // The record keeps ownership of the drawer. It draws into the same buffer that PaintNow and
    // CaptureWindow use.
    return &record->drawer;
}

bool ZeHeadlessWindowSystem::CaptureWindow(ZeControl* window, ZeBitmap& bitmap)
{
    NativeWindow* record = Find(window);
    if (!record)
    {
        // A caller that ignores the result still gets an empty bitmap and not its former contents.
        bitmap.SetSize(0, 0);
        return false;
    }
    // Twice: the first paint may change sizes or contents that the second then shows settled.
    for (int pass = 0; pass < 2; ++pass)
    {
        window->MarkWholeDirty();
        Frame(window);
    }
    bitmap = record->backBuffer;
    bitmap.SetAlpha(255);
    return true;
}

void ZeHeadlessWindowSystem::Frame(ZeControl* window)
{
    // Has to come before PaintNow, which returns at once when no rectangle has been stored.
    window->FlushNativeDirtyRect();
    PaintNow(window);
}

ZeBitmap* ZeHeadlessWindowSystem::GetBackBuffer(ZeControl* window) noexcept
{
    NativeWindow* record = Find(window);
    return record ? &record->backBuffer : nullptr;
}

const ZeArray<ZeRect>* ZeHeadlessWindowSystem::GetInvalidations(ZeControl* window) noexcept
{
    NativeWindow* record = Find(window);
    // This is the live list, not a snapshot: the next paint empties it.
    return record ? &record->invalidations : nullptr;
}

ZeRect ZeHeadlessWindowSystem::GetNativeRect(ZeControl* window) noexcept
{
    NativeWindow* record = Find(window);
    return record ? record->nativeRect : ZeRect{};
}

int32_t ZeHeadlessWindowSystem::GetPaintCount(ZeControl* window) noexcept
{
    NativeWindow* record = Find(window);
    return record ? record->paintCount : 0;
}

void ZeHeadlessWindowSystem::GetSizeLimits(ZeControl* window, ZeSize& minSize, ZeSize& maxSize) noexcept
{
    NativeWindow* record = Find(window);
    minSize = record ? record->minSize : ZeSize{};
    maxSize = record ? record->maxSize : ZeSize{};
}

void ZeHeadlessWindowSystem::SetSizeLimits(ZeControl* window, const ZeSize& minSize, const ZeSize& maxSize)
{
    if (NativeWindow* record = Find(window))
    {
        record->minSize = minSize;
        record->maxSize = maxSize;
    }
}

void ZeHeadlessWindowSystem::SetClipboardText(const ZeString& text)
{
    // A non-empty clipboardFailure makes the call fail on purpose. ZeClipboard::SetText has
    // already emptied its private formats by then, so they are gone although the text was not
    // stored.
    if (!clipboardFailure.IsEmpty())
        throw ZeException(ZeString(), clipboardFailure);
    ZeWindowSystem::SetClipboardText(text);
}

void ZeHeadlessWindowSystem::SetMouseCapture(ZeControl* window, bool capture)
{
    if (capture)
        captureWindow = window;
    else if (captureWindow == window)
        captureWindow = nullptr;
}

ZePoint ZeHeadlessWindowSystem::GetCursorPositionInWindow(ZeControl* window)
{
    const ZeRect r = GetNativeRect(window);
    return ZePoint{cursorScreen.x - r.x1, cursorScreen.y - r.y1};
}

void ZeHeadlessWindowSystem::SetWindowCursor(ZeControl* window, int32_t kind)
{
    (void)window;
    cursorKind = kind;
    // A plain cursor kind replaces a cursor object set earlier.
    cursorObject = nullptr;
}

void ZeHeadlessWindowSystem::SetWindowCursorObject(ZeControl* window, int32_t kind, ZeObject* cursor)
{
    // Must come first, because it clears the object that the next line sets. Just the pointer is
    // kept; the control still owns the cursor.
    SetWindowCursor(window, kind);
    cursorObject = cursor;
}

bool ZeHeadlessWindowSystem::SetNativeCursorPosition(ZeControl* window, ZePoint point)
{
    if (!Find(window))
        return false;
    const ZeRect r = GetNativeRect(window);
    // Turns window coordinates into screen coordinates, the reverse of GetCursorPositionInWindow:
    // corner 100 and point 30 give 130.
    cursorScreen = ZePoint{r.x1 + point.x, r.y1 + point.y};
    return true;
}

void ZeHeadlessWindowSystem::ActivateNativeWindow(ZeControl* window)
{
    // An activation ends any capture, the activated window's own included.
    if (ZeControl* holder = captureWindow)
    {
        // Cleared before the notification, so code that runs in response already sees the capture
        // as free.
        captureWindow = nullptr;
        NotifyCaptureLost(holder);
    }
    NativeWindow* record = Find(window);
    if (!record)
        return;
    if (record->nativeParent)
    {
        foregroundForeignWindow = record->nativeParent;
        // A host that keeps the input still becomes the foreground window, but the active window
        // stays and no focus message is posted.
        if (window->HostKeepsInput())
            return;
    }
    // Activating the active window again posts no second pair of focus messages.
    if (activeWindow == window)
        return;
    // The loss is queued before the gain, and it carries the handle of the window that takes over.
    if (activeWindow)
        GetQueue().Post(HandleOf(activeWindow), WM_KILLFOCUS, HandleOf(window));
    activeWindow = window;
    GetQueue().Post(HandleOf(window), WM_SETFOCUS);
}

void ZeHeadlessWindowSystem::PostMouse(ZeControl* window, uint32_t message, ZePoint point, uint8_t held,
                                       int32_t wheelDelta)
{
    const ZeRect r = GetNativeRect(window);
    // The cursor moves at the time of posting, before the message is handled.
    cursorScreen = ZePoint{r.x1 + point.x, r.y1 + point.y};
    // The wheel distance goes into bits 16 to 31 and the held keys and buttons into the low ones:
    // 120 with held 1 gives 120 x 65536 + 1 = 7864321. The cast to 16 bits keeps a negative
    // distance from spilling into the upper half.
    const uint64_t wParam = (static_cast<uint64_t>(static_cast<uint16_t>(wheelDelta)) << 16) | held;
    GetQueue().Post(HandleOf(window), message, wParam, ZeMakePointParam(point.x, point.y));
}

void ZeHeadlessWindowSystem::PostTouch(ZeControl* window, uint32_t message, uint16_t pointerId, ZePoint point)
{
    // The contact flag is left out when the finger lifts, which is how the receiver tells the end
    // of a touch. Unlike PostMouse, this does not move the cursor.
    const uint32_t flags = kPointerFlagFirstButton | (message != WM_POINTERUP ? kPointerFlagInContact : 0);
    GetQueue().Post(HandleOf(window), message, ZeMakePointerWParam(pointerId, flags),
                    ZeMakePointParam(point.x, point.y));
}

void ZeHeadlessWindowSystem::PostClick(ZeControl* window, ZePoint point, uint32_t downMessage)
{
    // Messages other than the right and middle press count as a left click.
    const uint8_t button = downMessage == WM_RBUTTONDOWN   ? kModifierRightButton
                           : downMessage == WM_MBUTTONDOWN ? kModifierMiddleButton
                                                           : kModifierLeftButton;
    // The release of each button follows its press in the message numbering.
    const uint32_t upMessage = downMessage + 1;
    // The button is reported as held during the press but no longer at the release, while the
    // modifiers apply to both.
    PostMouse(window, downMessage, point, static_cast<uint8_t>(modifiers | button));
    PostMouse(window, upMessage, point, modifiers);
}

void ZeHeadlessWindowSystem::PostKey(ZeControl* window, int32_t key, uint8_t held)
{
    // Posts press and release without a character; text input needs PostCharacter as well.
    GetQueue().Post(HandleOf(window), WM_KEYDOWN, static_cast<uint64_t>(key), held);
    GetQueue().Post(HandleOf(window), WM_KEYUP, static_cast<uint64_t>(key), held);
}

void ZeHeadlessWindowSystem::PostCharacter(ZeControl* window, char16_t character)
{
    GetQueue().Post(HandleOf(window), WM_CHAR, character, modifiers);
}

void ZeHeadlessWindowSystem::PostDesktopMove(ZeControl* window, ZePoint point)
{
    NativeWindow* record = Find(window);
    if (!record)
        return;
    const ZeRect r = record->nativeRect;
    // Plays the desktop moving the window: the native rectangle changes at once, while the
    // framework learns of it when it handles the posted message.
    record->nativeRect = ZeRect{point.x, point.y, point.x + r.x2 - r.x1, point.y + r.y2 - r.y1};
    GetQueue().Post(HandleOf(window), WM_MOVE, 0, ZeMakePointParam(point.x, point.y));
}

void ZeHeadlessWindowSystem::PostDesktopRect(ZeControl* window, ZeRect rect)
{
    NativeWindow* record = Find(window);
    if (!record)
        return;
    record->nativeRect = rect;
    GetQueue().Post(HandleOf(window), WM_MOVE, 0, ZeMakePointParam(rect.x1, rect.y1));
    // Height goes into the upper 16 bits and width into the lower. The ends are inclusive, so a
    // rectangle from 0,0 to 199,99 is 200 x 100 and packs to 100 x 65536 + 200 = 6553800.
    const int64_t clientSize = (int64_t(rect.y2 - rect.y1 + 1) << 16) | (rect.x2 - rect.x1 + 1);
    GetQueue().Post(HandleOf(window), WM_SIZE, kSizeRestored, clientSize);
}

void ZeHeadlessWindowSystem::MinimizeNativeWindow(ZeControl* window)
{
    if (NativeWindow* record = Find(window))
        record->minimized = true;
}

bool ZeHeadlessWindowSystem::IsMinimized(ZeControl* window)
{
    NativeWindow* record = Find(window);
    return record && record->minimized;
}

void ZeHeadlessWindowSystem::RestoreNativeWindow(ZeControl* window)
{
    if (NativeWindow* record = Find(window))
        record->minimized = false;
    // The base class is called even when there is no record.
    ZeWindowSystem::RestoreNativeWindow(window);
}
