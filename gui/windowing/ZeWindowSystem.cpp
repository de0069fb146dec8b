// ZeWindowSystem: the process's current window system and its message loops.
#include "gui/windowing/ZeWindowSystem.h"

#include "core/ZeException.h"
#include "core/containers/ZeScopeHolders.h"
#include "core/settings/ZeGlobalSettings.h"
#include "core/text/ZeString.h"
#include "graphics/ZeBitmap.h"
#include "gui/ZeControl.h"
#include "gui/ZeControlMessage.h"
#include "gui/windowing/ZeWindows.h"
#include "platform/ZeMessageBox.h"
#include "platform/ZeMessageQueue.h"
#include "platform/ZeWindowMessages.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace
{
ZeWindowSystem* g_currentWindowSystem = nullptr;
} // namespace

/// The count of open window-system operations and the thread that last opened one.
struct ZeWindowSystem::LoopCounter
{
    std::mutex lock;
    int32_t count = 0;
    std::thread::id thread;
};

int32_t ZeWindowSystem::s_pumpEnable = 1;
ZeControl* ZeWindowSystem::s_documentedWindow = nullptr;

bool ZeWindowSystem::CaptureWindow(ZeControl* window, ZeBitmap& bitmap)
{
    (void)window;
    bitmap.SetSize(0, 0);
    return false;
}

/// One running modal loop; the loops of nested modal windows form a stack through `outer`.
struct ZeWindowSystem::ModalRun
{
    ZeControl* window;
    bool endRequested;
    ModalRun* outer;
};

ZeWindowSystem::ZeWindowSystem()
    : m_loopCounter(std::make_unique<LoopCounter>())
    , m_clipboard(std::make_unique<ZeString>())
    , m_drops(std::make_unique<Drops>())
    , m_queue(std::make_unique<ZeMessageQueue>())
{
    m_queue->dispatcher = [this](const ZeMessage& m) { return WindowProc(m); };
    routeMessage = [](ZeControl* window, ZeControlMessage& message) { return window->RouteMessage(message); };
    queryClose = [](ZeControl* window) { return window->QueryClose(); };
    closeWindow = [](ZeControl* window) { window->CloseWindow(); };
}

ZeWindowSystem::~ZeWindowSystem()
{
    if (g_currentWindowSystem == this)
        g_currentWindowSystem = nullptr;
}

ZeWindowSystem* ZeWindowSystem::GetCurrent() noexcept
{
    return g_currentWindowSystem;
}

void ZeWindowSystem::SetCurrent(ZeWindowSystem* system) noexcept
{
    g_currentWindowSystem = system;
}

ZeControl* ZeWindowSystem::FindWindow(uintptr_t handle) const noexcept
{
    for (ZeControl* w : m_registered)
        if (HandleOf(w) == handle)
            return w;
    return nullptr;
}

double ZeWindowSystem::GetScale(ZeControl* window)
{
    if (!ZeGetGlobalSettings().hdpi)
        return 1.0;
    if (const double* kept = window ? FindKeptScale(window) : nullptr)
        return *kept;
    return GetSystemScale();
}

double ZeWindowSystem::GetSystemScale()
{
    return ZeGetGlobalSettings().hdpi ? GetPrimaryDisplayScale() : 1.0;
}

double* ZeWindowSystem::FindKeptScale(ZeControl* window) noexcept
{
    for (KeptScale& kept : m_scales)
        if (kept.window == window)
            return &kept.scale;
    return nullptr;
}

void ZeWindowSystem::UpdateWindowScale(ZeControl* window, bool force)
{
    if (!window || !ZeGetGlobalSettings().hdpi ||
        std::find(m_rescaling.begin(), m_rescaling.end(), window) != m_rescaling.end())
        return;
    double* kept = FindKeptScale(window);
    if (!kept)
        return;
    const double next = MeasureScale(window);
    const double old = *kept;
    if (!force && std::fabs(next - old) < 1e-10)
        return;
    // Kept first: the window is laid out again at the scale it now answers.
    *kept = next;
    m_rescaling.push_back(window);
    auto done = ZeScopeExit([this, window]() noexcept { std::erase(m_rescaling, window); });
    window->OnScaleChanged(old, next);
}

void ZeWindowSystem::FollowHostScale(ZeControl* window, bool embedded)
{
    if (embedded && ZeGetGlobalSettings().hdpi)
        m_queue->SetTimer(HandleOf(window), kScaleTimerId, kScaleTimerPeriodMs);
    else
        m_queue->KillTimer(HandleOf(window), kScaleTimerId);
}

void ZeWindowSystem::PrepareNewWindow(ZeControl* window) const noexcept
{
    const int32_t step = sizeGridStep;
    const auto fit = [step](int32_t v)
    {
        v = std::max(v, 16);
        return step <= 1 ? v : static_cast<int32_t>((int64_t(v) + step - 1) / step * step);
    };
    window->size = ZeSize{fit(window->size.width), fit(window->size.height)};
    // A new native window is off screen: only ShowWindow puts it there, so nothing is laid out,
    // painted or clicked in it before then.
    window->flags.visible = false;
}

void ZeWindowSystem::NotifyCaptureLost(ZeControl* holder)
{
    if (FindWindow(HandleOf(holder)))
        GetQueue().Send(HandleOf(holder), WM_CAPTURECHANGED);
}

void ZeWindowSystem::RegisterWindow(ZeControl* window)
{
    // A window given its owner before its native window tells the desktop now.
    if (window->ownerWindow)
        SetNativeOwner(window, window->ownerWindow, window->flags.ownerOnTop);
    if (!FindWindow(HandleOf(window)))
    {
        m_registered.Add(window);
        m_scales.push_back({window, GetSystemScale()});
    }
    if (ZeWindows* windows = ZeWindows::Get())
        windows->AddWindow(window);
}

void ZeWindowSystem::UnregisterWindow(ZeControl* window) noexcept
{
    for (int32_t i = 0; i < m_registered.Count(); ++i)
        if (m_registered[i] == window)
        {
            m_registered.RemoveAt(i, true, false);
            break;
        }
    std::erase_if(m_scales, [window](const KeptScale& kept) { return kept.window == window; });
    m_queue->ForgetWindow(HandleOf(window));
    std::erase_if(m_touch, [window](const std::unique_ptr<TouchWindow>& t) { return t->window == window; });
    for (int32_t i = 0; i < m_maximized.Count(); ++i)
        if (m_maximized[i].window == window)
        {
            m_maximized.RemoveAt(i, true, false);
            break;
        }
    MarkModalEnd(window);
    if (m_tallestWindow == window)
        m_tallestWindow = nullptr;
    // Without its native window the window is no longer one of its owner's: the owner neither
    // shows, hides nor closes it, and the owner, which forgets only the windows it lists when it
    // goes, cannot leave it pointing at a deleted control.
    if (ZeControl* owner = window->ownerWindow)
    {
        for (int32_t i = owner->ownedWindows.Count() - 1; i >= 0; --i)
            if (owner->ownedWindows[i] == window)
                owner->ownedWindows.RemoveAt(i, true, false);
        window->ownerWindow = nullptr;
    }
    if (ZeWindows* windows = ZeWindows::Get())
        windows->RemoveWindow(window);
}

bool ZeWindowSystem::GetNativePosition(ZeControl* window, ZePoint& position)
{
    ZeRect rect;
    if (!GetNativeScreenRect(window, rect))
        return false;
    position = ZePoint{rect.x1, rect.y1};
    return true;
}

ZeControl* ZeWindowSystem::FindTallestProcessWindow()
{
    if (m_tallestWindow)
        return m_tallestWindow;
    int32_t tallest = 0;
    for (ZeControl* window : m_registered)
    {
        // Windows inside a host's window are not the program's own top-level windows.
        if (!IsNativeWindowVisible(window) || GetNativeParent(window) != 0)
            continue;
        const int32_t height = window->GetShownSize().height;
        if (!m_tallestWindow || height > tallest)
        {
            m_tallestWindow = window;
            tallest = height;
        }
    }
    return m_tallestWindow;
}

void ZeWindowSystem::MarkModalEnd(ZeControl* window) noexcept
{
    for (ModalRun* run = m_modalRuns; run; run = run->outer)
        if (run->window == window)
            run->endRequested = true;
}

/// Drops posted through PostDroppedFiles, waiting for their WM_DROPFILES.
struct ZeWindowSystem::Drops
{
    std::mutex lock;
    std::unordered_map<uint64_t, ZeArray<ZeString>> lists;
    uint64_t next = uint64_t(1) << 63; // apart from the ids of native drops
};

void ZeWindowSystem::PostDroppedFiles(ZeControl* window, const ZeArray<ZeString>& paths)
{
    uint64_t id = 0;
    {
        std::lock_guard lock(m_drops->lock);
        id = m_drops->next++;
        ZeArray<ZeString>& list = m_drops->lists[id];
        for (const ZeString& p : paths)
            list.Add(p);
    }
    m_queue->Post(HandleOf(window), WM_DROPFILES, id);
}

ZeArray<ZeString> ZeWindowSystem::TakeDroppedFiles(uint64_t dropId)
{
    std::lock_guard lock(m_drops->lock);
    ZeArray<ZeString> list;
    const auto it = m_drops->lists.find(dropId);
    if (it != m_drops->lists.end())
    {
        std::swap(list, it->second);
        m_drops->lists.erase(it);
    }
    return list;
}

ZeMessageLoopGuard::ZeMessageLoopGuard(ZeWindowSystem* system, Mode mode)
    : m_system(system)
    , m_mode(mode)
{
    ZeWindowSystem::LoopCounter& c = *system->m_loopCounter;
    std::lock_guard lock(c.lock);
    if (mode == Mode::Counting)
    {
        ++c.count;
        c.thread = std::this_thread::get_id();
    }
    else if (c.count > 0 && c.thread != std::this_thread::get_id())
        throw ZeException(ZeString(), ZeString::Borrow("MessageLoopCounter not available."));
}

ZeMessageLoopGuard::~ZeMessageLoopGuard()
{
    if (m_mode != Mode::Counting)
        return;
    ZeWindowSystem::LoopCounter& c = *m_system->m_loopCounter;
    std::lock_guard lock(c.lock);
    --c.count;
}

void ZeWindowSystem::SetClipboardText(const ZeString& text)
{
    *m_clipboard = text;
}

ZeString ZeWindowSystem::GetClipboardText()
{
    return *m_clipboard;
}

int32_t ZeWindowSystem::ProcessMessages()
{
    if (s_pumpEnable <= 0 || !m_queue->IsOwnerThread())
        return 0;
    ZeMessageLoopGuard guard(this, ZeMessageLoopGuard::Mode::Counting);
    int32_t dispatched = 0;
    int32_t paintOrTimerRun = 0;
    ZeMessage m;
    while (dispatched < 1024 && m_queue->Peek(m))
    {
        if (m.message == WM_QUIT)
        {
            // The pump cannot end the loop that asked to quit; keep the request for it.
            m_queue->PostQuit();
            break;
        }
        m_queue->Dispatch(m);
        ++dispatched;
        if (m.message == WM_PAINT || m.message == WM_TIMER)
        {
            if (++paintOrTimerRun > 10)
                break;
        }
        else
            paintOrTimerRun = 0;
    }
    return dispatched;
}

int32_t ZeWindowSystem::RunModalLoop(ZeControl* window)
{
    if (!m_queue->IsOwnerThread())
        return 0;
    lastShowTime = m_queue->Now();
    ModalRun run{window, false, m_modalRuns};
    m_modalRuns = &run;
    // The queue may throw (a headless run that nothing can end); the run list stays right.
    struct RunGuard
    {
        ModalRun*& runs;
        ModalRun* outer;
        ~RunGuard() { runs = outer; }
    } guard{m_modalRuns, run.outer};
    const uintptr_t handle = HandleOf(window);
    ZeMessage m;
    int32_t count = 0;
    while (m_queue->Get(m))
    {
        if (window->modalResult != 0 || run.endRequested)
            break;
        if (m.message == WM_USER && static_cast<uintptr_t>(m.lParam) == handle)
            break;
        m_queue->Dispatch(m);
        ++count;
        if (window->modalResult != 0 || run.endRequested)
            break;
    }
    return count;
}

void ZeWindowSystem::EndModalLoop(ZeControl* window, int32_t result)
{
    if (window->modalResult != 0)
        return;
    if (result != 0)
        window->modalResult = result;
    m_queue->Post(HandleOf(window), WM_USER, 0, static_cast<int64_t>(HandleOf(window)));
}

void ZeWindowSystem::RunUntilQuit()
{
    if (!m_queue->IsOwnerThread())
        return;
    ZeMessageLoopGuard guard(this, ZeMessageLoopGuard::Mode::Counting);
    ZeMessage m;
    while (m_queue->Get(m))
        m_queue->Dispatch(m);
}

void ZeWindowSystem::PostQuit()
{
    m_queue->PostQuit(0);
}

bool ZeWindowSystem::IsMaximized(ZeControl* window)
{
    for (const MaximizedWindow& m : m_maximized)
        if (m.window == window)
            return true;
    return false;
}

void ZeWindowSystem::MaximizeNativeWindow(ZeControl* window)
{
    // Borderless windows are sized by the framework: maximising fills the work area.
    if (!window || IsMaximized(window))
        return;
    m_maximized.Add(MaximizedWindow{window, window->GetWindowRect()});
    window->SetWindowRect(GetWorkArea(window));
}

void ZeWindowSystem::RestoreNativeWindow(ZeControl* window)
{
    for (int32_t i = 0; i < m_maximized.Count(); ++i)
        if (m_maximized[i].window == window)
        {
            const ZeRect rect = m_maximized[i].restoreRect;
            m_maximized.RemoveAt(i, true, false);
            window->SetWindowRect(rect);
            return;
        }
}

int32_t (*ZeWindowSystem::s_questionWindow)(ZeControl* owner, const ZeString& message, const ZeArray<ZeString>& buttons,
                                            int32_t defaultButton, const ZeString& title) = nullptr;

int32_t ZeWindowSystem::AskQuestionWithButtons(ZeControl* owner, const ZeString& message,
                                               const ZeArray<ZeString>& buttons, int32_t defaultButton,
                                               const ZeString& title)
{
    // The platform's box stays for questions asked before the GUI exists, and for the hooks.
    if (s_questionWindow && GetCurrent() && !ZeMessageBox::HasHooks())
        return s_questionWindow(owner, message, buttons, defaultButton, title);
    ZeMessageBoxRequest request;
    request.text = message.ToUTF8();
    request.caption = title.IsEmpty() ? std::string("Question") : title.ToUTF8();
    request.icon = ZeMessageBoxIcon::Question;
    const int32_t count = std::min<int32_t>(buttons.Count(), 8);
    for (int32_t i = 0; i < count; ++i)
        request.buttons.push_back(buttons[i].ToUTF8());
    request.defaultButton = defaultButton >= 0 && defaultButton < count ? defaultButton : -1;
    // A question asked during a wait shows the normal cursor until it is answered.
    ZeNormalCursorGuard normalCursor;
    const int32_t answer = ZeMessageBox::Ask(request);
    return answer >= 0 && answer < count ? answer : -1;
}
