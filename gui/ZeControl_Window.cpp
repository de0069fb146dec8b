// ZeControl: top-level windows: showing, activation, modal runs, closing and user moves and resizes.
#include "gui/ZeControl.h"

#include "core/ZeException.h"
#include "core/containers/ZeScopeHolders.h"
#include "core/settings/ZeGlobalSettings.h"
#include "core/threads/ZeThread.h"
#include "gui/ZeControlMessage.h"
#include "gui/ZeControl_Internal.h"
#include "gui/windowing/ZeWindowSizeLimits.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "gui/windowing/ZeWindows.h"
#include "platform/ZeClock.h"

#include <algorithm>
#include <cmath>
#include <vector>

ZeControl* ZeControl::s_inputWindow = nullptr;

namespace
{
ZeWindowSystem* SystemOf(const ZeControl* win) noexcept
{
    return win && win->flags.hasNativeWindow ? ZeWindowSystem::GetCurrent() : nullptr;
}

// Closing a window can change its owner's list; the walk goes over a copy.
std::vector<ZeControl*> CopyOf(const ZeArray<ZeControl*>& list)
{
    return std::vector<ZeControl*>(list.begin(), list.end());
}

int32_t ClampExtent(int32_t value, int32_t minimal, int32_t maximal) noexcept
{
    return std::max(minimal, std::min(value, maximal));
}

struct ResizeSpan
{
    int32_t start;
    int32_t length;
};

// One axis of a resize drag. Dragging the near edge moves the start and keeps the far edge where it
// was (the length never below the minimum); dragging the far edge follows the pointer from the grab
// offset. The length is then held within the limits, or at the minimum when the axis is fixed.
ResizeSpan ResizeAxis(bool nearEdge, bool farEdge, int32_t start, int32_t shown, int32_t pointer, int32_t grabOffset,
                      int32_t minimal, int32_t maximal, bool resizable) noexcept
{
    ResizeSpan span{start, shown};
    if (nearEdge)
    {
        span.start = start + pointer;
        span.length = shown - pointer;
        if (span.length < minimal)
        {
            span.length = minimal;
            span.start = start + shown - minimal;
        }
    }
    else if (farEdge)
        span.length = grabOffset + pointer;
    span.length = resizable ? ClampExtent(span.length, minimal, maximal) : minimal;
    return span;
}
} // namespace

// [SECTION] Show, hide, activate

void ZeControl::InitializeAsWindow(ZeControl* owner, const ZeString& captionText)
{
    ZE_ASSERT(!parent && "only a control without parent becomes a window");
    window = this;
    flags.movableByBackground = true;
    if (flags.resizeFromTree)
        flags.resizableWidth = flags.resizableHeight = true;
    flags.tabStop = false;
    flags.modal = false;
    if (controlType != 23 && controlType != 0 && controlType != 1)
        controlType = 2;
    SetCaption(captionText, captionType == 0 ? 3 : captionType);
    if (ZeWindowSystem* system = ZeWindowSystem::GetCurrent(); system && !flags.hasNativeWindow)
        system->CreateNativeWindow(this);
    SetOwnerWindow(owner);
}

void ZeControl::SetOwnerWindow(ZeControl* owner)
{
    if (!IsWindow() || owner == this)
        return;
    if (owner)
        owner = owner->window;
    if (ownerWindow == owner)
        return;
    if (ownerWindow)
        for (int32_t i = ownerWindow->ownedWindows.Count() - 1; i >= 0; --i)
            if (ownerWindow->ownedWindows[i] == this)
                ownerWindow->ownedWindows.RemoveAt(i, true, false);
    ownerWindow = owner;
    if (owner)
    {
        owner->ownedWindows.Add(this);
        TakeStyleFrom(owner);
    }
    if (flags.hasNativeWindow)
        if (ZeWindowSystem* system = SystemOf(this))
            system->SetNativeOwner(this, owner, flags.ownerOnTop);
}

void ZeControl::SetHostWindow(ZeNativeWindowId hostWindow)
{
    ZeWindowSystem* system = SystemOf(this);
    if (!IsWindow() || !system)
        return;
    if (!system->SetNativeParent(this, hostWindow))
        return;
    flags.embedded = hostWindow != 0;
    if (flags.embedded)
    {
        // Inside the host the window neither moves nor is moved: a drag in progress ends, and the
        // window sits at the top-left corner of the host's window.
        CancelWindowDrag();
    }
}

bool ZeControl::HostKeepsInput() const noexcept
{
    const ZeControl* win = window ? window : this;
    return (win->flags.embedded || win->flags.focusOnShow) && !ZeGetGlobalSettings().enablePluginKeyboardInput;
}

void ZeControl::ShowWindow()
{
    ZeWindowSystem* system = SystemOf(this);
    if (!IsWindow() || !system)
        return;
    flags.shown = true;
    flags.visible = true;
    // The layout below applies `position` to the native window, so it starts from where the native
    // window is, not where it was.
    {
        const bool live = flags.layoutLive;
        flags.layoutLive = false;
        TakeNativeGeometry(false);
        flags.layoutLive = live;
    }
    LayoutWindow();
    if (!focusedControl)
    {
        if (flags.focusOnShow)
        {
            flags.tabStop = true;
            SetFocus();
        }
        else
        {
            ZeControl* c = this;
            int32_t steps = 0;
            do
            {
                if (c->CanTakeFocus())
                {
                    c->SetFocus();
                    break;
                }
                c = c->tabNext;
            } while (c && c != this && ++steps < (1 << 20));
        }
    }
    system->ShowNativeWindow(this);
    for (int32_t i = 0; i < ownedWindows.Count(); ++i)
        if (ownedWindows[i]->flags.shown)
            ownedWindows[i]->ShowWindow();
    ActivateWindow();
}

void ZeControl::HideWindow()
{
    ZeWindowSystem* system = SystemOf(this);
    if (!IsWindow() || !system)
        return;
    flags.modal = false;
    if (flags.autoSaveState && (!flags.saveOnlyOnAccept || modalResult == 0 || modalResult == 1))
        SaveStateFile();
    for (int32_t i = 0; i < ownedWindows.Count(); ++i)
        ownedWindows[i]->HideWindow();
    ReleaseCaptureChain();
    system->HideNativeWindow(this);
    if (ZeWindows* windows = ZeWindows::Get())
        windows->SuppressPointerInput(100);
    flags.visible = false;
    SendHideNotification();
}

void ZeControl::ActivateWindow()
{
    ZeControl* const win = window;
    ZeWindowSystem* system = SystemOf(win);
    if (!system)
        return;
    if (ZeControl* owner = win->ownerWindow)
    {
        ZeControlMessage lost;
        lost.code = ZeControlMessage::Activation;
        lost.target = owner;
        lost.param2 = reinterpret_cast<intptr_t>(win);
        owner->RouteMessage(lost);
        owner->OnMouseLeave();
    }
    win->OnMouseLeave();
    if (win->AcceptsInput())
    {
        system->ActivateNativeWindow(win);
        ZeControlMessage command;
        command.code = ZeControlMessage::MenuEnded;
        command.target = win;
        command.param2 = 1;
        win->OnMessage(command);
        win->flags.active = true;
    }
    else if (ZeControl* blocker = win->FindInputWindow(); blocker && blocker != win)
        system->ActivateNativeWindow(blocker);
}

bool ZeControl::AcceptsInput()
{
    return FindInputWindow() == window;
}

bool ZeControl::IsNativeWindowVisible() const
{
    ZeWindowSystem* system = SystemOf(window);
    return system && system->IsNativeWindowVisible(window);
}

ZeControl* ZeControl::FindVisibleModalChild() const
{
    for (ZeControl* owned : ownedWindows)
    {
        const ZeSize s = owned->GetShownSize();
        if (owned->flags.modal && s.width > 0 && s.height > 0 && owned->IsVisibleWithParents(true))
            return owned;
        // Depth first: a modal window owned by a window that is not one itself still counts.
        if (owned != this)
            if (ZeControl* deeper = owned->FindVisibleModalChild())
                return deeper;
    }
    return nullptr;
}

ZeControl* ZeControl::FindInputWindow()
{
    if (s_inputWindow)
        return s_inputWindow;
    ZeControl* top = window;
    for (int32_t steps = 0; top && !top->flags.modal && top->ownerWindow && steps < 1024; ++steps)
        top = top->ownerWindow;
    ZeControl* deepest = top ? top->FindDeepestModalChild() : nullptr;
    return deepest == top ? window : deepest;
}

ZeControl* ZeControl::FindDeepestModalChild()
{
    ZeControl* deepest = window;
    for (int32_t steps = 0; deepest && steps < 1024; ++steps)
    {
        ZeControl* next = deepest->FindVisibleModalChild();
        if (!next || next == deepest)
            break;
        deepest = next;
    }
    return deepest;
}

// [SECTION] Modal runs and closing

// Showing activates the window, and the owner's deactivation on the way must not close it at
// once; the flag comes back however the show ends, an exception included.
void ZeControl::ShowWithoutClosingOnDeactivate()
{
    const bool closeOnDeactivate = flags.closeOnDeactivate;
    flags.closeOnDeactivate = false;
    auto restore = ZeScopeExit([this, closeOnDeactivate]() noexcept { flags.closeOnDeactivate = closeOnDeactivate; });
    ShowWindow();
}

int32_t ZeControl::RunModal()
{
    ZeWindowSystem* system = SystemOf(this);
    if (!IsWindow() || !system)
        return 2;
    ZeControl* const savedInput = s_inputWindow;
    s_inputWindow = nullptr;
    auto restore = ZeScopeExit([savedInput]() noexcept { s_inputWindow = savedInput; });
    flags.modal = true;
    flags.nonBlockingModal = false;
    modalResult = 0;
    ShowWithoutClosingOnDeactivate();
    system->RunModalLoop(this);
    flags.shown = false;
    flags.modal = false;
    HideWindow();
    if (ownerWindow)
    {
        ownerWindow->modalResult = 0;
        ownerWindow->ActivateWindow();
    }
    return modalResult;
}

void ZeControl::ShowModalNonBlocking()
{
    flags.modal = true;
    flags.nonBlockingModal = true;
    modalResult = 0;
    ShowWithoutClosingOnDeactivate();
}

void ZeControl::EndModal(int32_t result)
{
    ZeWindowSystem* system = SystemOf(this);
    if (!system)
        return;
    if (flags.modal && !flags.nonBlockingModal)
        system->EndModalLoop(this, result);
    else
    {
        modalResult = result;
        CloseAndNotify();
    }
}

void ZeControl::CloseWindow()
{
    for (ZeControl* w : CopyOf(ownedWindows))
        w->CloseWindow();
    if (!flags.modal)
        CloseAndNotify();
    else if (ZeWindowSystem* system = SystemOf(this))
    {
        if (flags.nonBlockingModal)
        {
            modalResult = 2;
            CloseAndNotify();
        }
        else
            system->EndModalLoop(this, 2);
    }
}

void ZeControl::CloseAndNotify()
{
    for (ZeControl* w : CopyOf(ownedWindows))
        w->CloseAndNotify();
    if (flags.visible && IsWindow())
    {
        HideWindow();
        flags.shown = false;
        if (ownerWindow)
            ownerWindow->ActivateWindow();
        ZeWindows* windows = ZeWindows::Get();
        if (ZeWindows::s_quitWhenLastWindowCloses && windows && !windows->AnyWindowVisible())
            if (ZeWindowSystem* system = windows->GetWindowSystem())
                system->PostQuit();
    }
    PostNotify();
}

bool ZeControl::QueryClose()
{
    if (!flags.confirmClose)
        return true;
    ZeArray<ZeString> buttons;
    buttons.Add(ZeString::Borrow("Yes"));
    buttons.Add(ZeString::Borrow("No"));
    return ZeWindowSystem::AskQuestionWithButtons(window,
                                                  ZeString::Borrow("Are you sure you want to close the application?"),
                                                  buttons, 0, ZeString::Borrow("Question")) == 0;
}

bool ZeControl::CloseIfAllowed()
{
    if (!QueryClose())
        return false;
    CloseWindow();
    return true;
}

// [SECTION] Geometry

ZeRect ZeControl::GetWindowRect() const noexcept
{
    const ZeSize s = GetShownSize();
    return ZeRect{position.x, position.y, position.x + s.width - 1, position.y + s.height - 1};
}

ZeSize ZeClampToLayoutSize(const ZeControl& window, ZeSize wanted) noexcept
{
    const ZeSize minimal = window.minimalSize;
    ZeSize s{std::max(wanted.width, minimal.width), std::max(wanted.height, minimal.height)};
    if (!window.flags.resizableWidth && minimal.width > 0)
        s.width = minimal.width;
    if (!window.flags.resizableHeight && minimal.height > 0)
        s.height = minimal.height;
    return s;
}

void ZeGetNativeSizeLimits(const ZeControl& window, ZeSize& minSize, ZeSize& maxSize)
{
    const ZeSize shown = window.GetShownSize();
    const bool maximized = window.IsMaximized();
    minSize = ZeSize{std::max(1, std::min(window.minimalSize.width, shown.width)),
                     std::max(1, std::min(window.minimalSize.height, shown.height))};
    const auto limit = [](int32_t maximal) { return maximal > 0 && maximal < 2147483647 ? maximal : 0; };
    maxSize = ZeSize{limit(window.maximalSize.width), limit(window.maximalSize.height)};
    if (!window.flags.resizableWidth || maximized)
        minSize.width = maxSize.width = shown.width;
    if (!window.flags.resizableHeight || window.IsCollapsed() || maximized)
        minSize.height = maxSize.height = shown.height;
    if (maxSize.width > 0)
        maxSize.width = std::max(maxSize.width, minSize.width);
    if (maxSize.height > 0)
        maxSize.height = std::max(maxSize.height, minSize.height);
}

void ZeControl::SetWindowRect(ZeRect rect)
{
    // A window inside a host's window keeps its place there; only its size changes.
    if (!flags.embedded)
        position = {rect.x1, rect.y1};
    const ZeSize wanted{rect.x2 - rect.x1 + 1, rect.y2 - rect.y1 + 1};
    if (wanted.width < 1 || wanted.height < 1)
        size = minimalSize;
    else if (wanted != size && !IsCollapsed())
    {
        const bool live = flags.layoutLive;
        flags.layoutLive = false;
        size = ZeSize{std::max(wanted.width, minimalSize.width), std::max(wanted.height, minimalSize.height)};
        flags.layoutLive = live;
    }
    RequestRepaint();
    if (ZeWindowSystem* system = SystemOf(this))
        system->SetRect(this, GetWindowRect());
}

void ZeControl::TakeNativeGeometry(bool alsoSize)
{
    // The desktop may have placed, moved or sized the native window since the window last heard of
    // it (a window manager's notice still on its way).
    ZeWindowSystem* system = SystemOf(this);
    ZeRect native;
    if (!system || !IsWindow() || !system->GetNativeScreenRect(this, native))
        return;
    position = ZePoint{native.x1, native.y1};
    if (!alsoSize)
        return;
    const ZeSize taken{native.GetWidth(), native.GetHeight()};
    if (IsCollapsed())
        collapsedSize = taken;
    else
        size = ZeSize{std::max(taken.width, minimalSize.width), std::max(taken.height, minimalSize.height)};
    RequestRepaint();
}

void ZeControl::OnNativeResize(ZeSize clientSize)
{
    // The system reports sizes the framework gave the window itself as well; only a real change
    // lays the window out again (which would also place the native window once more).
    const ZeSize before = GetShownSize();
    if (clientSize.width < 1 || clientSize.height < 1)
        size = minimalSize;
    else if (IsCollapsed())
        collapsedSize = clientSize;
    else if (clientSize != size)
    {
        const bool live = flags.layoutLive;
        flags.layoutLive = false;
        size = ZeSize{std::max(clientSize.width, minimalSize.width), std::max(clientSize.height, minimalSize.height)};
        flags.layoutLive = live;
    }
    if (flags.layoutLive && GetShownSize() != before)
        LayoutWindow();
}

void ZeControl::OnScaleChanged(double oldScale, double newScale)
{
    if (IsWindow())
        RescaleWindow(oldScale, newScale);
}

namespace
{
// A length times the factor, truncated, kept inside the range of a size.
int32_t ScaleTruncated(int32_t length, double factor) noexcept
{
    const double scaled = static_cast<double>(length) * factor;
    if (!(scaled > 0.0))
        return 0;
    return scaled >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(scaled);
}
} // namespace

void ZeControl::RescaleWindow(double oldScale, double newScale)
{
    ClearFocusAndHover();
    ReleaseStyleResources();
    const ZeSize before = GetShownSize();
    const double factor =
        oldScale > 0.0 && std::isfinite(oldScale) && std::isfinite(newScale) ? newScale / oldScale : 1.0;
    size = ZeSize{ScaleTruncated(before.width, factor), ScaleTruncated(before.height, factor)};
    TakeNativeGeometry(false);
    flags.minimalSizeValid = false;
    RequestRepaint();
    OnSizeChanged(GetShownSize(), before);
}

void ZeControl::MoveWindowTo(ZePoint point)
{
    ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
    if (system)
    {
        // The monitor at the new place keeps the window in, not the one it leaves: the window
        // system finds a window's monitor from its position, so it is asked with that place.
        ZeRect area;
        {
            auto restore = ZeScopeExit([this, was = position]() noexcept { position = was; });
            position = point;
            area = system->GetWorkArea(this);
        }
        const ZeSize s = GetShownSize();
        if (point.x + s.width - 1 > area.x2)
            point.x = area.x2 - s.width + 1;
        if (point.y + s.height - 1 > area.y2)
            point.y = area.y2 - s.height + 1;
        point.x = std::max(point.x, area.x1);
        point.y = std::max(point.y, area.y1);
    }
    MoveNativeWindow(point);
}

void ZeControl::MoveNativeWindow(ZePoint point)
{
    if (flags.embedded)
        return; // the host's window decides where the window is
    position = point;
    if (ZeWindowSystem* system = SystemOf(this))
        system->Move(this, point);
}

void ZeControl::CenterOnScreen()
{
    ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
    if (!system)
        return;
    const ZeRect area = ownerWindow ? system->GetWorkArea(ownerWindow) : system->GetDefaultWorkArea();
    const ZeSize s = GetShownSize();
    const int32_t cx = (area.x1 + area.x2) / 2;
    const int32_t cy = (area.y1 + area.y2) / 2;
    const int32_t x = s.width / 2 < cx ? cx - s.width / 2 : 0;
    const int32_t y = s.height / 2 < cy ? cy - s.height / 2 : 0;
    MoveNativeWindow(ZePoint{x, y});
}

bool ZeControl::IsResizable(bool both) const noexcept
{
    if (IsCollapsed())
        return false;
    return both ? flags.resizableWidth && flags.resizableHeight : flags.resizableWidth || flags.resizableHeight;
}

bool ze::detail::MayMaximize(const ZeControl& window) noexcept
{
    constexpr uint8_t kMaximizeButton = 2;
    return (window.captionButtonSet & kMaximizeButton) != 0 && window.IsResizable(true);
}

// [SECTION] User moves and resizes

void ZeControl::BeginWindowMove(ZePoint point)
{
    ReleaseCaptureChain();
    if (IsMaximized() || !IsWindow())
        return;
    TakeNativeGeometry(false);
    flags.moving = true;
    flags.dragHeld = true;
    dragAnchor = point;
    if (ZeWindowSystem* system = SystemOf(this))
        system->SetMouseCapture(this, true);
}

void ZeControl::BeginWindowDrag(ZePoint point, uint8_t edges)
{
    ReleaseCaptureChain();
    if (hoverChild)
        hoverChild->OnMouseLeave();
    const ZeSize s = GetShownSize();
    ZeWindows::s_resizeOffset = ZePoint{(edges & 3) ? s.width - point.x : 0, (edges & 12) ? s.height - point.y : 0};
    if (IsMaximized() || !IsWindow())
        return;
    // A resize from the left or top edge moves the window: it starts from where the window is.
    TakeNativeGeometry(false);
    resizeEdges = edges;
    ComputeResizeRect(point);
    flags.dragHeld = true;
    if (ZeWindowSystem* system = SystemOf(this))
        system->SetMouseCapture(this, true);
}

void ZeControl::BeginResizeFromCorner()
{
    const uint8_t edges = static_cast<uint8_t>((flags.resizableWidth ? 2 : 0) | (flags.resizableHeight ? 8 : 0));
    const ZeSize s = GetShownSize();
    BeginWindowDrag(ZePoint{s.width - 1, s.height - 1}, edges);
}

ZeRect ZeControl::ComputeResizeRect(ZePoint point)
{
    const ZeSize s = GetShownSize();
    const ResizeSpan across =
        ResizeAxis(resizeEdges & 1, resizeEdges & 2, position.x, s.width, point.x, ZeWindows::s_resizeOffset.x,
                   minimalSize.width, maximalSize.width, flags.resizableWidth);
    const ResizeSpan down =
        ResizeAxis(resizeEdges & 4, resizeEdges & 8, position.y, s.height, point.y, ZeWindows::s_resizeOffset.y,
                   minimalSize.height, maximalSize.height, flags.resizableHeight);
    const int32_t x = across.start;
    const int32_t y = down.start;
    const int32_t w = across.length;
    const int32_t h = down.length;
    dragAnchor = ZePoint{x, y};
    dragSize = ZeSize{w, h};
    return ZeRect{x, y, x + w - 1, y + h - 1};
}

bool ZeControl::TrackWindowDrag(ZePoint point)
{
    if (flags.moving)
    {
        // The pointer's place on the screen, not the message's: a move that was queued before the
        // window's last move took effect is relative to where the window was then, and would make
        // it overshoot and jump back.
        const ZePoint screen =
            SystemOf(this) ? GetCursorPosition() : ZePoint{position.x + point.x, position.y + point.y};
        MoveNativeWindow(ZePoint{screen.x - dragAnchor.x, screen.y - dragAnchor.y});
        return true;
    }
    if (!resizeEdges)
        return false;
    // Where the pointer is now, relative to where the window is now: a resize from the left or top
    // edge moves the window too, so queued messages are relative to an older place.
    ComputeResizeRect(SystemOf(this) ? GetCursorPositionInWindow() : point);
    const ZeSize constrained = ConstrainSize(dragSize);
    if (flags.embedded)
    {
        SetSize(constrained);
        return true;
    }
    // A size the control changed keeps the edges opposite the dragged ones where they are, so that
    // a left or top drag resizes the window instead of sliding it.
    const int32_t x = (resizeEdges & 1) ? dragAnchor.x + dragSize.width - constrained.width : dragAnchor.x;
    const int32_t y = (resizeEdges & 4) ? dragAnchor.y + dragSize.height - constrained.height : dragAnchor.y;
    SetWindowRect(ZeRect{x, y, x + constrained.width - 1, y + constrained.height - 1});
    return true;
}

bool ZeControl::EndWindowDrag(ZePoint point)
{
    ZeWindowSystem* system = SystemOf(this);
    if (flags.moving)
    {
        flags.moving = false;
        flags.dragHeld = false;
        if (system)
            system->SetMouseCapture(this, false);
        return true;
    }
    if (!resizeEdges)
        return false;
    TrackWindowDrag(point);
    Invalidate();
    if (flags.layoutLive && system)
    {
        FlushNativeDirtyRect();
        system->PaintNow(this);
    }
    flags.dragHeld = false;
    resizeEdges = 0;
    if (system)
        system->SetMouseCapture(this, false);
    return true;
}

void ZeControl::CancelWindowDrag() noexcept
{
    flags.moving = false;
    resizeEdges = 0;
}

// [SECTION] Maximize and minimize

void ZeControl::MaximizeWindow()
{
    ZeWindowSystem* system = SystemOf(this);
    if (!system || !IsResizable(false))
        return;
    ReleaseCaptureChain();
    system->MaximizeNativeWindow(this);
    CancelWindowDrag();
}

void ZeControl::RestoreWindow()
{
    ZeWindowSystem* system = SystemOf(this);
    if (!system)
        return;
    ReleaseCaptureChain();
    system->RestoreNativeWindow(this);
    CancelWindowDrag();
}

void ZeControl::MinimizeWindow()
{
    ZeWindowSystem* system = SystemOf(this);
    if (!system || !CanMinimize())
        return;
    // A modal window goes down together with its owner, and so on up the chain of modal windows,
    // so that no owner is left on the screen under a dialog that went away with the caption button.
    int32_t steps = 0;
    for (ZeControl* w = this; w && steps < 1024; w = w->flags.modal ? w->ownerWindow : nullptr, ++steps)
        system->MinimizeNativeWindow(w);
    CancelWindowDrag();
}

bool ZeControl::CanMinimize() const noexcept
{
    // A window in a host, or one that a modal window in a host keeps waiting, stays.
    int32_t steps = 0;
    for (const ZeControl* w = this; w && steps < 1024; w = w->ownerWindow, ++steps)
        if ((w == this || w->flags.modal) && w->flags.embedded)
            return false;
    return true;
}

void ZeControl::ToggleMaximized()
{
    if (IsMaximized() && IsResizable(false))
        RestoreWindow();
    else
        MaximizeWindow();
}

bool ZeControl::IsMaximized() const
{
    ZeWindowSystem* system = SystemOf(window);
    return system && system->IsMaximized(window);
}

bool ZeControl::IsMinimized() const
{
    ZeWindowSystem* system = SystemOf(window);
    return system && system->IsMinimized(window);
}

// [SECTION] Help menu and messages

void ZeControl::ShowHelpMenu()
{
    if (ZeWindows::s_showHelpMenu)
        ZeWindows::s_showHelpMenu(this);
}

void ZeControl::ProcessMessages()
{
    if (ZeWindowSystem* system = ZeWindowSystem::GetCurrent())
        system->ProcessMessages();
}

void ZeControl::FlushMessagesOfThisWindow()
{
    ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
    if (!system)
        return;
    ZeControl* const saved = s_inputWindow;
    s_inputWindow = window;
    auto restore = ZeScopeExit([saved]() noexcept { s_inputWindow = saved; });
    system->ProcessMessages();
}

void ZeControl::WaitWithMessages(int32_t milliseconds)
{
    const uint64_t start = ZeClock::MonotonicMilliseconds();
    do
    {
        ProcessMessages();
        ZeGlobalEventQueue().Run();
        ZeThread::Sleep(10);
    } while (ZeClock::MonotonicMilliseconds() - start < static_cast<uint64_t>(std::max(milliseconds, 0)));
}
