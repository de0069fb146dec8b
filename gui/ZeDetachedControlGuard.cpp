// ZeDetachedControlGuard: detaching a child control into a window and putting it back.
#include "gui/ZeDetachedControlGuard.h"

#include "core/ZeException.h"
#include "gui/ZeControl.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeWindowSystem.h"

namespace
{
template <class T> int32_t IndexIn(const ZeArray<T*>& list, const T* item) noexcept
{
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list[i] == item)
            return i;
    return -1;
}

/// The detached control's own window: hidden, free of its owner and without a native window.
void CloseDetachedWindow(ZeControl& control)
{
    control.HideWindow();
    control.SetOwnerWindow(nullptr);
    if (control.flags.hasNativeWindow)
        if (ZeWindowSystem* system = ZeWindowSystem::GetCurrent())
            system->DestroyNativeWindow(&control);
}
} // namespace

ZeDetachedControlGuard::ZeDetachedControlGuard(ZeControl* control, ZeControl* newOwner, const ZeString& caption)
{
    Detach(control, newOwner, caption);
}

ZeDetachedControlGuard::~ZeDetachedControlGuard()
{
    Restore();
}

void ZeDetachedControlGuard::Detach(ZeControl* control, ZeControl* newOwner, const ZeString& caption)
{
    Restore();
    if (!control || !control->parent || control->IsWindow())
        return;
    m_parent = control->parent;
    m_controlType = control->controlType;
    m_captionType = control->captionType;
    m_wasVisible = control->flags.visible;
    m_layout = control->ownerLayout;
    m_index = m_layout ? IndexIn(m_layout->controls, control) : -1;
    m_wasOverlay = !m_layout && m_parent->overlayControl == control;
    // From here on the guard owns the way back: whatever fails later, Restore returns the control.
    m_control = control;
    if (m_wasOverlay)
        m_parent->SetOverlayControl(nullptr);

    // The old window lets go of everything that leads into the control.
    ZeControl* const oldWindow = m_parent->window;
    oldWindow->ReleaseCaptureChain();
    oldWindow->ClearFocusAndHover();

    control->SetParent(nullptr);
    control->flags.visible = true;
    ZeControl* const owner = newOwner && !newOwner->flags.isRoot ? newOwner->window : nullptr;
    control->InitializeAsWindow(owner, caption.IsEmpty() ? ZeString(control->caption) : caption);
    control->ClearFocusAndHover();
    if (m_rectKnown)
        control->SetWindowRect(m_rect);
    control->flags.helpFromChildren = true;
    control->flags.saveSubControlState = false;
    control->LayoutWindow();
    control->ShowWindow();
    m_parent->RequestLayout();
}

void ZeDetachedControlGuard::Restore() noexcept
{
    ZeControl* const control = m_control;
    if (!control)
        return;
    m_control = nullptr;
    try
    {
        if (control->flags.hasNativeWindow)
        {
            m_rect = control->GetWindowRect();
            m_rectKnown = true;
        }
        CloseDetachedWindow(*control);
        control->ClearFocusAndHover();
        if (m_parent->window)
            m_parent->window->OnMouseLeave();
        control->SetParent(m_parent);
        control->controlType = m_controlType;
        control->captionType = m_captionType;
        if (m_wasOverlay)
            m_parent->SetOverlayControl(control);
        else if (m_layout && IndexIn(m_parent->layouts, m_layout) >= 0)
            m_layout->InsertControl(m_index >= 0 ? m_index : m_layout->controls.Count(), control);
        control->flags.visible = m_wasVisible;
        m_parent->RequestLayout();
        if (m_parent->window)
            m_parent->window->RequestLayout();
    }
    catch (...)
    {
        // Putting the control back runs from destructors: what could not be done stays undone.
    }
}

void ZeDetachedControlGuard::Abandon() noexcept
{
    ZeControl* const control = m_control;
    if (!control)
        return;
    m_control = nullptr;
    try
    {
        CloseDetachedWindow(*control);
    }
    catch (...)
    {
        // Runs while the control goes: a window that cannot be closed goes with it.
    }
}

void ZeDetachedControlGuard::ShowDetached()
{
    if (!m_control)
        return;
    m_control->LayoutWindow();
    m_control->ShowWindow();
}
