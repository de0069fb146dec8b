// ZeControl: drag and drop between controls, files dropped on a window and a file dragged out.
#include "gui/ZeControl.h"

#include "gui/ZeOleFileDrag.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "gui/windowing/ZeWindows.h"

namespace
{
bool TakesDroppedFiles(const ZeControl* c) noexcept
{
    return c->flags.visible && c->flags.interactive && c->IsEnabledUpToRoot();
}

// Sets or clears the window's flag; its native window takes drops from other programs, or none,
// from now on rather than from its next paint.
void SetWindowAccepts(ZeControl* window, bool accept)
{
    if (window->flags.acceptsDroppedFiles == accept)
        return;
    window->flags.acceptsDroppedFiles = accept;
    if (ZeWindowSystem* system = ZeWindowSystem::GetCurrent(); system && window->flags.hasNativeWindow)
        system->SetNativeDropTarget(window, accept);
}
} // namespace

void ZeControl::StartDragDrop(ZeControl* source, const ZeString& text)
{
    ZeWindows::s_dragText = text;
    ZeWindows::s_dragSource = source;
    // The pointer messages that follow go to whatever lies under the pointer.
    if (source)
        source->ReleaseCaptureChain();
}

void ZeControl::FinishDragDrop(ZePoint point)
{
    ZeControl* const source = ZeWindows::s_dragSource;
    ZeWindows::s_dragSource = nullptr;
    if (source)
    {
        const ZeString text = ZeWindows::s_dragText;
        const bool accepted = Drop(source, text, point);
        source->DragFinished(this, text, point, accepted);
        source->flags.leftPressed = false;
        source->ReleaseCapture();
        source->Invalidate();
    }
    flags.leftPressed = false;
    ReleaseCapture();
}

bool ZeControl::OnDropFiles(const ZeArray<ZeString>& paths)
{
    if (!AcceptsInput())
        return false;
    const ZePoint at = GetCursorPositionInWindow();
    ZeControl* deepest = this;
    for (bool descended = true; descended;)
    {
        descended = false;
        for (ZeControl* child : deepest->children)
            if (TakesDroppedFiles(child) && child->ContainsPoint(at) &&
                (!child->flags.mouseTransparent || child->FindChildAt(at, false) != nullptr))
            {
                deepest = child;
                descended = true;
                break;
            }
    }
    ZeControl* taker = deepest;
    while (taker && !taker->flags.acceptsDroppedFiles)
        taker = taker->parent;
    return taker ? taker->AcceptFiles(paths) : false;
}

void ZeControl::SetAcceptsDroppedFiles(bool accept)
{
    if (window == this)
        SetWindowAccepts(this, accept);
    else
        flags.acceptsDroppedFiles = accept;
    if (accept && window)
        SetWindowAccepts(window, true);
}

bool ZeControl::PropagateAcceptFiles()
{
    for (ZeControl* child : children)
    {
        if (child->flags.acceptsDroppedFiles || child->PropagateAcceptFiles())
        {
            if (window)
                SetWindowAccepts(window, true);
            return true;
        }
    }
    return false;
}

void ZeControl::StartFileDragDrop(const ZeString& path)
{
    // The drag took the button's release, so the press ends here, whatever became of the file.
    try
    {
        ZeOleFileDrag::Run(path);
    }
    catch (...)
    {
        EndPress();
        throw;
    }
    EndPress();
}

void ZeControl::EndPress()
{
    flags.leftPressed = false;
    ReleaseCapture();
    RequestRepaint();
}
