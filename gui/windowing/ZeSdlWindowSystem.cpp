// ZeSdlWindowSystem: SDL2 windows with a software back buffer shown by dirty rectangle.
#include "gui/windowing/ZeSdlWindowSystem.h"

#include "core/ZeException.h"
#include "core/settings/ZeGlobalSettings.h"
#include "drawing/ZeDrawerToZeBitmap.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControl.h"
#include "gui/windowing/ZeCursor.h"
#include "gui/windowing/ZeSdlGLContext.h"
#include "platform/ZeFileDragSource.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeSdlGL.h"
#include "platform/ZeSdlVideo.h"
#include "platform/ZeWindowMessages.h"

#include <algorithm>

struct ZeSdlWindowSystem::NativeWindow
{
    ZeControl* window = nullptr;
    uint32_t id = 0;
    ZeBitmap backBuffer;
    ZeDrawerToZeBitmap drawer{&backBuffer};
    ZeRect dirty;                      // window coordinates, inclusive; empty when clean
    ZeNativeWindowId nativeParent = 0; // the host's window holding it, 0 for a top-level window
    std::unique_ptr<ZeSdlGLWindow> gl; // the OpenGL side, while the window has a context
};

ZeSdlWindowSystem::ZeSdlWindowSystem()
{
    ZeMessageQueue& queue = GetQueue();
    queue.feeder = [&queue] { ZeSdlVideo::Feed(queue); };
    queue.waiter = [](int32_t timeoutMs) { ZeSdlVideo::Wait(timeoutMs); };
    queue.waker = [] { ZeSdlVideo::Wake(); };
}

ZeSdlWindowSystem::~ZeSdlWindowSystem()
{
    for (auto& record : m_windows)
    {
        record->gl.reset();
        ZeSdlVideo::DestroyWindow(record->id);
        record->window->flags.hasNativeWindow = false;
    }
    m_windows.clear();
    // A window system never started leaves the queue and the video to the one that was.
    if (!m_started)
        return;
    GetQueue().feeder = nullptr;
    GetQueue().waiter = nullptr;
    GetQueue().waker = nullptr;
    // Every window is gone: the textures and the share context follow while SDL still runs.
    if (ZeSdlVideo::IsInitialized())
        ZeDrawerOpenGL::ShutdownGlobal();
    ZeSdlVideo::Shutdown();
}

void ZeSdlWindowSystem::Initialize()
{
    std::string error;
    if (!ZeSdlVideo::Initialize(error))
        throw ZeException(ZeString(), ZeString::FromUTF8("Could not start the window system: " + error));
    GetQueue().SetOwnerThread(std::this_thread::get_id());
    m_started = true;
    // Windows start at the primary display's scale; a window elsewhere takes its display's scale
    // when it is first placed.
    m_systemScale = ZeSdlVideo::GetDisplayScale(0, 0);
}

ZeSdlWindowSystem::NativeWindow* ZeSdlWindowSystem::Find(ZeControl* window) noexcept
{
    for (auto& record : m_windows)
        if (record->window == window)
            return record.get();
    return nullptr;
}

void ZeSdlWindowSystem::CreateNativeWindow(ZeControl* window)
{
    // Each native operation counts in the message-loop guard for as long as it runs, so that the
    // window procedure can tell when another thread is inside the window system.
    const ZeMessageLoopGuard guard(this, ZeMessageLoopGuard::Mode::Counting);
    if (Find(window))
        return;
    PrepareNewWindow(window);
    const ZeSize shown = window->GetShownSize();
    auto record = std::make_unique<NativeWindow>();
    record->window = window;
    ZeSdlGL::SetOpenGLWindows(ZeGetGlobalSettings().GetGpuMode() != 0);
    // A window made for a host's window starts at its top-left corner, where the host places it.
    const ZePoint at = window->flags.focusOnShow ? ZePoint{} : window->position;
    record->id = ZeSdlVideo::CreateWindow(HandleOf(window), window->GetCaption().ToUTF8(), at.x, at.y, shown.width,
                                          shown.height, !window->flags.mainWindow);
    if (record->id == 0)
        throw ZeException(
            ZeString(),
            ZeString::Borrow("Sorry, your system is out of resources.\n\nInformation: Could not create a window."));
    NativeWindow& added = *record;
    m_windows.push_back(std::move(record));
    window->flags.hasNativeWindow = true;
    window->GetPaintDispatch();
    added.gl = ZeSdlGLWindow::Attach(window, added.id);
    ZeSdlVideo::SetDropTarget(added.id, window->flags.acceptsDroppedFiles);
    RegisterWindow(window);
}

void ZeSdlWindowSystem::DestroyNativeWindow(ZeControl* window) noexcept
{
    const ZeMessageLoopGuard guard(this, ZeMessageLoopGuard::Mode::Counting);
    for (size_t i = 0; i < m_windows.size(); ++i)
        if (m_windows[i]->window == window)
        {
            m_windows[i]->gl.reset();
            ZeSdlVideo::DestroyWindow(m_windows[i]->id);
            m_windows.erase(m_windows.begin() + static_cast<std::ptrdiff_t>(i));
            window->flags.hasNativeWindow = false;
            window->flags.embedded = false; // a host's window holds native windows only
            if (m_captureWindow == window)
                m_captureWindow = nullptr;
            UnregisterWindow(window);
            return;
        }
}

ZeRect ZeSdlWindowSystem::GetWorkArea(ZeControl* window)
{
    ZeRect r;
    const ZePoint p = window ? window->position : ZePoint{};
    ZeSdlVideo::GetUsableBounds(p.x, p.y, r.x1, r.y1, r.x2, r.y2);
    return r;
}

ZeRect ZeSdlWindowSystem::GetDefaultWorkArea()
{
    ZeRect r;
    ZeSdlVideo::GetUsableBounds(0, 0, r.x1, r.y1, r.x2, r.y2);
    return r;
}

void ZeSdlWindowSystem::SetCaption(ZeControl* window)
{
    const ZeMessageLoopGuard guard(this, ZeMessageLoopGuard::Mode::Counting);
    if (NativeWindow* record = Find(window))
        ZeSdlVideo::SetCaption(record->id, window->GetCaption().ToUTF8());
}

void ZeSdlWindowSystem::Move(ZeControl* window, ZePoint position)
{
    const ZeMessageLoopGuard guard(this, ZeMessageLoopGuard::Mode::Counting);
    if (NativeWindow* record = Find(window); record && !record->nativeParent)
    {
        ZeSdlVideo::Move(record->id, position.x, position.y);
        UpdateWindowScale(window, false);
    }
}

void ZeSdlWindowSystem::SetRect(ZeControl* window, ZeRect rect)
{
    const ZeMessageLoopGuard guard(this, ZeMessageLoopGuard::Mode::Counting);
    NativeWindow* record = Find(window);
    if (!record)
        return;
    // Inside a host's window the window stays at its top-left corner; only its size changes.
    if (record->nativeParent)
        ZeSdlVideo::Resize(record->id, rect.x2 - rect.x1 + 1, rect.y2 - rect.y1 + 1);
    else
        ZeSdlVideo::SetRect(record->id, rect.x1, rect.y1, rect.x2 - rect.x1 + 1, rect.y2 - rect.y1 + 1);
    UpdateWindowScale(window, false);
}

bool ZeSdlWindowSystem::SetNativeParent(ZeControl* window, ZeNativeWindowId parent)
{
    const ZeMessageLoopGuard guard(this, ZeMessageLoopGuard::Mode::Counting);
    NativeWindow* record = Find(window);
    if (!record || !ZeSdlVideo::SetNativeParent(record->id, parent, window->position.x, window->position.y))
        return false;
    record->nativeParent = parent;
    // Inside the host the window is where the host's window is; pop-ups placed near its controls
    // go there.
    if (parent)
        ZeSdlVideo::GetScreenPosition(record->id, window->position.x, window->position.y);
    FollowHostScale(window, parent != 0);
    UpdateWindowScale(window, false);
    return true;
}

ZeNativeWindowId ZeSdlWindowSystem::GetNativeParent(ZeControl* window)
{
    const ZeMessageLoopGuard guard(this, ZeMessageLoopGuard::Mode::Counting);
    NativeWindow* record = Find(window);
    return record ? record->nativeParent : 0;
}

ZeNativeWindowId ZeSdlWindowSystem::GetNativeHandle(ZeControl* window)
{
    NativeWindow* record = Find(window);
    return record ? ZeSdlVideo::GetNativeId(record->id) : 0;
}

void ZeSdlWindowSystem::SetNativeDropTarget(ZeControl* window, bool accept)
{
    if (NativeWindow* record = Find(window))
        ZeSdlVideo::SetDropTarget(record->id, accept);
}

void ZeSdlWindowSystem::SetNativeOwner(ZeControl* window, ZeControl* owner, bool onTop)
{
    (void)onTop;
    const ZeMessageLoopGuard guard(this, ZeMessageLoopGuard::Mode::Counting);
    NativeWindow* record = Find(window);
    if (!record)
        return;
    NativeWindow* ownerRecord = owner ? Find(owner) : nullptr;
    ZeSdlVideo::SetTransientFor(record->id, ownerRecord ? ownerRecord->id : 0);
}

uint32_t ZeSdlWindowSystem::GetNativeWindowId(ZeControl* window) noexcept
{
    NativeWindow* record = Find(window);
    return record ? record->id : 0;
}

void ZeSdlWindowSystem::SetSizeLimits(ZeControl* window, const ZeSize& minSize, const ZeSize& maxSize)
{
    if (NativeWindow* record = Find(window))
        ZeSdlVideo::SetSizeLimits(record->id, minSize.width, minSize.height, maxSize.width, maxSize.height);
}

void ZeSdlWindowSystem::InvalidateRect(ZeControl* window, ZeRect rect)
{
    const ZeMessageLoopGuard guard(this, ZeMessageLoopGuard::Mode::Counting);
    NativeWindow* record = Find(window);
    if (!record || rect.x2 <= rect.x1 || rect.y2 <= rect.y1)
        return;
    // The rectangle comes right and bottom exclusive; the record keeps it inclusive.
    const ZeRect r{rect.x1, rect.y1, rect.x2 - 1, rect.y2 - 1};
    if (record->dirty.x2 < record->dirty.x1)
        record->dirty = r;
    else
        record->dirty = {std::min(record->dirty.x1, r.x1), std::min(record->dirty.y1, r.y1),
                         std::max(record->dirty.x2, r.x2), std::max(record->dirty.y2, r.y2)};
    GetQueue().Invalidate(HandleOf(window));
}

void ZeSdlWindowSystem::PaintNow(ZeControl* window)
{
    const ZeMessageLoopGuard guard(this, ZeMessageLoopGuard::Mode::Counting);
    NativeWindow* record = Find(window);
    if (record && record->gl)
    {
        // An OpenGL frame is shown whole, so every paint request (an exposure too) runs one: the
        // kept frame with its dirty areas painted again, or everything when nothing is kept.
        record->dirty = ZeRect{};
        // A new window's first frame, or the first after a resize, may have gone out at the size
        // the OpenGL driver knew before (Mesa's software GLX learns sizes from swaps only): one
        // more frame shows it at the right size, even when nothing else asks for a paint.
        if (record->gl->Paint())
            GetQueue().Invalidate(HandleOf(window));
        return;
    }
    if (!record)
        return;
    const ZeSize shown = window->GetShownSize();
    if (record->dirty.x2 < record->dirty.x1)
    {
        // Nothing changed, yet the system asks for a paint (the window was exposed, and the
        // screen may have lost what it showed): the back buffer still holds the picture.
        const ZeBitmap& b = record->backBuffer;
        if (b.GetWidth() == shown.width && b.GetHeight() == shown.height && b.GetWidth() > 0 && b.GetHeight() > 0)
            ZeSdlVideo::Present(record->id, b.GetPixels(), b.GetWidth(), b.GetHeight(), b.GetWidth() * 4, 0, 0,
                                b.GetWidth() - 1, b.GetHeight() - 1);
        return;
    }
    ZeRect paint = record->dirty;
    if (record->backBuffer.GetWidth() != shown.width || record->backBuffer.GetHeight() != shown.height)
    {
        // A new back buffer holds nothing yet: the whole window is painted and shown.
        record->backBuffer.SetSizeWithDirectAccess(shown.width, shown.height);
        window->MarkWholeDirty();
        paint = ZeRect::FromSize(shown.width, shown.height);
    }
    record->dirty = ZeRect{};
    record->backBuffer.ResetClipRect();
    window->PerformPaintDispatch();
    ZeSdlVideo::Present(record->id, record->backBuffer.GetPixels(), record->backBuffer.GetWidth(),
                        record->backBuffer.GetHeight(), record->backBuffer.GetWidth() * 4, paint.x1, paint.y1, paint.x2,
                        paint.y2);
}

ZeDrawer* ZeSdlWindowSystem::GetWindowDrawer(ZeControl* window)
{
    NativeWindow* record = Find(window);
    if (!record)
        return nullptr;
    if (record->gl)
    {
        ZeDrawerOpenGL& gl = record->gl->GetDrawer();
        gl.SetClipRect(ZeRect{0, 0, gl.GetWidth() - 1, gl.GetHeight() - 1});
        return &gl;
    }
    record->backBuffer.ResetClipRect();
    return &record->drawer;
}

bool ZeSdlWindowSystem::CaptureWindow(ZeControl* window, ZeBitmap& bitmap)
{
    NativeWindow* record = Find(window);
    if (!record)
    {
        bitmap.SetSize(0, 0);
        return false;
    }
    if (record->gl)
    {
        window->MarkWholeDirty();
        window->FlushNativeDirtyRect();
        PaintNow(window);
        record->gl->GetScreenShot(bitmap);
        return true;
    }
    // Twice: the first paint may change sizes or contents that the second then shows settled.
    for (int pass = 0; pass < 2; ++pass)
    {
        window->MarkWholeDirty();
        window->FlushNativeDirtyRect();
        PaintNow(window);
    }
    bitmap = record->backBuffer;
    bitmap.SetAlpha(255);
    return true;
}

void ZeSdlWindowSystem::ShowNativeWindow(ZeControl* window)
{
    const ZeMessageLoopGuard guard(this, ZeMessageLoopGuard::Mode::Counting);
    NativeWindow* record = Find(window);
    if (!record)
        return;
    lastShowTime = GetQueue().Now();
    if (!GetQueue().IsOwnerThread())
    {
        // Windows are shown on the GUI thread; another thread asks it to.
        GetQueue().Post(HandleOf(window), WM_USER + 2);
        return;
    }
    ZeSdlVideo::Show(record->id);
    const ZeSize shown = window->GetShownSize();
    InvalidateRect(window, ZeRect{0, 0, shown.width, shown.height});
}

void ZeSdlWindowSystem::HideNativeWindow(ZeControl* window)
{
    const ZeMessageLoopGuard guard(this, ZeMessageLoopGuard::Mode::Counting);
    if (NativeWindow* record = Find(window))
        ZeSdlVideo::Hide(record->id);
}

bool ZeSdlWindowSystem::IsNativeWindowVisible(ZeControl* window)
{
    const ZeMessageLoopGuard guard(this, ZeMessageLoopGuard::Mode::Counting);
    NativeWindow* record = Find(window);
    return record && ZeSdlVideo::IsVisible(record->id);
}

void ZeSdlWindowSystem::SetMouseCapture(ZeControl* window, bool capture)
{
    const ZeMessageLoopGuard guard(this, ZeMessageLoopGuard::Mode::Counting);
    m_captureWindow = capture ? window : nullptr;
    ZeSdlVideo::SetCapture(capture);
}

void ZeSdlWindowSystem::ActivateNativeWindow(ZeControl* window)
{
    const ZeMessageLoopGuard guard(this, ZeMessageLoopGuard::Mode::Counting);
    // An activation ends any capture, the activated window's own included.
    if (ZeControl* holder = m_captureWindow)
    {
        m_captureWindow = nullptr;
        ZeSdlVideo::SetCapture(false);
        NotifyCaptureLost(holder);
    }
    NativeWindow* record = Find(window);
    if (!record)
        return;
    // Inside a host's window the host's top-level window comes forward; ours takes the keyboard
    // unless the host keeps it.
    if (record->nativeParent)
    {
        ZeSdlVideo::RaiseTopLevelOf(record->nativeParent);
        if (!window->HostKeepsInput())
            ZeSdlVideo::TakeInputFocus(record->id);
        return;
    }
    ZeSdlVideo::Raise(record->id);
}

void ZeSdlWindowSystem::MinimizeNativeWindow(ZeControl* window)
{
    if (NativeWindow* record = Find(window))
        ZeSdlVideo::Minimize(record->id);
}

bool ZeSdlWindowSystem::IsMinimized(ZeControl* window)
{
    NativeWindow* record = Find(window);
    return record && ZeSdlVideo::IsMinimized(record->id);
}

void ZeSdlWindowSystem::RestoreNativeWindow(ZeControl* window)
{
    const ZeMessageLoopGuard guard(this, ZeMessageLoopGuard::Mode::Counting);
    NativeWindow* record = Find(window);
    if (record && ZeSdlVideo::IsMinimized(record->id))
        ZeSdlVideo::Restore(record->id);
    ZeWindowSystem::RestoreNativeWindow(window);
}

uint8_t ZeSdlWindowSystem::GetModifierKeys()
{
    return ZeSdlVideo::GetModifierByte();
}

ZePoint ZeSdlWindowSystem::GetCursorPositionInWindow(ZeControl* window)
{
    const ZeMessageLoopGuard guard(this, ZeMessageLoopGuard::Mode::Counting);
    ZePoint p;
    if (NativeWindow* record = Find(window))
        ZeSdlVideo::GetPointerInWindow(record->id, p.x, p.y);
    return p;
}

void ZeSdlWindowSystem::SetClipboardText(const ZeString& text)
{
    std::string reason;
    if (!ZeSdlVideo::IsClipboardReachable(reason))
        throw ZeException(ZeString(), ZeString::FromUTF8("Error opening system clipboard. " + reason));
    if (!ZeSdlVideo::SetClipboardText(text.ToUTF8(), reason))
        throw ZeException(ZeString(), ZeString::FromUTF8("Error accessing system clipboard. " + reason));
}

ZeString ZeSdlWindowSystem::GetClipboardText()
{
    std::string reason;
    if (!ZeSdlVideo::IsClipboardReachable(reason))
        throw ZeException(ZeString(), ZeString::FromUTF8("Error accessing system clipboard. " + reason));
    return ZeString::FromUTF8(ZeSdlVideo::GetClipboardText(kMaxClipboardBytes));
}

void ZeSdlWindowSystem::SetWindowCursor(ZeControl* window, int32_t kind)
{
    const ZeMessageLoopGuard guard(this, ZeMessageLoopGuard::Mode::Counting);
    (void)window;
    m_shownCursor = nullptr;
    ZeSdlVideo::SetSystemCursor(kind);
}

void ZeSdlWindowSystem::SetWindowCursorObject(ZeControl* window, int32_t kind, ZeObject* object)
{
    const ZeMessageLoopGuard guard(this, ZeMessageLoopGuard::Mode::Counting);
    const auto* cursor = dynamic_cast<const ZeCursor*>(object);
    const ZeBitmap* image = cursor ? cursor->image.get() : nullptr;
    if (!image || !image->GetPixels() || image->GetWidth() <= 0 || image->GetHeight() <= 0)
    {
        SetWindowCursor(window, kind);
        return;
    }
    if (m_shownCursor == cursor)
        return;
    if (ZeSdlVideo::SetColorCursor(image->GetPixels(), image->GetWidth(), image->GetHeight(), cursor->hotspot.x,
                                   cursor->hotspot.y, cursor->alphaThreshold))
    {
        m_shownCursor = cursor;
        return;
    }
    // The pointer keeps a cursor of its kind; the caller learns that the style's could not be made.
    SetWindowCursor(window, kind);
    throw ZeException(ZeString(), ZeString::Borrow("Could not create system cursor."));
}

bool ZeSdlWindowSystem::SetNativeCursorPosition(ZeControl* window, ZePoint point)
{
    const ZeMessageLoopGuard guard(this, ZeMessageLoopGuard::Mode::Counting);
    NativeWindow* record = Find(window);
    if (!record)
        return false;
    ZePoint now;
    ZeSdlVideo::GetPointerInWindow(record->id, now.x, now.y);
    if (now.x != point.x || now.y != point.y)
    {
        ZeSdlVideo::WarpPointer(record->id, point.x, point.y);
        // The moves that led here are stale once the pointer jumped.
        GetQueue().RemovePosted(WM_MOUSEMOVE);
    }
    return true;
}

double ZeSdlWindowSystem::GetPrimaryDisplayScale()
{
    return m_systemScale;
}

double ZeSdlWindowSystem::MeasureScale(ZeControl* window)
{
    NativeWindow* record = Find(window);
    // A top-level window is where the framework put it or the desktop reported it; inside a host's
    // window only the server knows where it is on the screen.
    ZePoint at = window->position;
    if (record && record->nativeParent)
        ZeSdlVideo::GetScreenPosition(record->id, at.x, at.y);
    const ZeSize shown = window->GetShownSize();
    return ZeSdlVideo::GetDisplayScale(at.x + (shown.width - 1) / 2, at.y + (shown.height - 1) / 2);
}

bool ZeSdlWindowSystem::GetNativeScreenRect(ZeControl* window, ZeRect& rect)
{
    const ZeMessageLoopGuard guard(this, ZeMessageLoopGuard::Mode::Counting);
    NativeWindow* record = Find(window);
    int32_t x = 0, y = 0, width = 0, height = 0;
    if (!record || !ZeSdlVideo::GetScreenRect(record->id, x, y, width, height))
        return false;
    rect = ZeRect{x, y, x + width - 1, y + height - 1};
    return true;
}

ZeArray<ZeString> ZeSdlWindowSystem::TakeDroppedFiles(uint64_t dropId)
{
    ZeArray<ZeString> list = ZeWindowSystem::TakeDroppedFiles(dropId); // drops posted in-process
    for (const std::string& path : ZeSdlVideo::TakeDroppedFiles(dropId))
        list.Add(ZeString::FromUTF8(path));
    return list;
}

bool ZeSdlWindowSystem::DragFileOut(const ZeString& path)
{
    if (!m_started || ZeSdlVideo::IsDisplayLost())
        return false;
    ZeSdlVideo::ReleasePointerForDrag();
    ZeFileDragSource::Options options;
    options.pump = [this] { ProcessMessages(); };
    ZeFileDragOutcome outcome = ZeFileDragOutcome::Cancelled;
    try
    {
        outcome = ZeFileDragSource::Run(path.ToUTF8(), options);
    }
    catch (...)
    {
        ZeSdlVideo::ForgetButtonsAfterDrag();
        throw;
    }
    ZeSdlVideo::ForgetButtonsAfterDrag();
    return outcome == ZeFileDragOutcome::Dropped;
}
