// ZeHeadlessWindowSystem: native windows as memory records with a back buffer.
#include "gui/ZeHeadlessWindowSystem.h"

#include "drawing/ZeDrawerToZeBitmap.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControl.h"
#include "platform/ZeMessageQueue.h"

struct ZeHeadlessWindowSystem::NativeWindow
{
    ZeControl* window = nullptr;
    ZeBitmap backBuffer;
    ZeDrawerToZeBitmap drawer{&backBuffer};
    ZeArray<ZeRect> invalidations;
    ZeRect nativeRect;
    int32_t paintCount = 0;
    bool visible = false;
};

ZeHeadlessWindowSystem::ZeHeadlessWindowSystem()
{
    GetQueue().clock = [this] { return clockMs; };
}

ZeHeadlessWindowSystem::~ZeHeadlessWindowSystem()
{
    for (auto& record : m_windows)
        record->window->flags.hasNativeWindow = false;
}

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
    if (Find(window))
        return;
    auto record = std::make_unique<NativeWindow>();
    record->window = window;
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
            m_windows.erase(m_windows.begin() + static_cast<std::ptrdiff_t>(i));
            window->flags.hasNativeWindow = false;
            UnregisterWindow(window);
            return;
        }
    }
}

ZeRect ZeHeadlessWindowSystem::GetWorkArea(ZeControl* window)
{
    (void)window;
    return workArea;
}

void ZeHeadlessWindowSystem::Move(ZeControl* window, ZePoint position)
{
    if (NativeWindow* record = Find(window))
    {
        const ZeRect r = record->nativeRect;
        record->nativeRect = ZeRect{position.x, position.y, position.x + r.x2 - r.x1, position.y + r.y2 - r.y1};
    }
}

void ZeHeadlessWindowSystem::SetRect(ZeControl* window, ZeRect rect)
{
    if (NativeWindow* record = Find(window))
        record->nativeRect = rect;
}

void ZeHeadlessWindowSystem::InvalidateRect(ZeControl* window, ZeRect rect)
{
    if (NativeWindow* record = Find(window))
    {
        record->invalidations.Add(rect);
        GetQueue().Invalidate(HandleOf(window));
    }
}

void ZeHeadlessWindowSystem::ShowNativeWindow(ZeControl* window)
{
    if (NativeWindow* record = Find(window))
    {
        record->visible = true;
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
    return &record->drawer;
}

void ZeHeadlessWindowSystem::Frame(ZeControl* window)
{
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
