// ZeDetachedControlGuard: shows a child control in a window of its own for a while.
#pragma once

#include "core/ZeRect.h"
#include "core/text/ZeString.h"

#include <cstdint>

class ZeControl;
class ZeLayout;

/// Takes a child control out of its parent and shows it as a window of its own (a panel torn off
/// to float), and puts it back where it was: same parent, same place in its layout (or as the
/// overlay control again), same kind, caption kind and visibility. The window's last rectangle is
/// kept for the next detach with the same guard.
///
/// Ownership: owns nothing; the control stays owned by whoever owned it before (its window while
/// detached is the control itself). The guard must not outlive the control or its parent. GUI
/// thread. Construction lets a ZeException of the window system through, leaving the control as
/// far as it got; Restore and the destructor never throw.
class ZeDetachedControlGuard
{
public:
    ZeDetachedControlGuard() noexcept = default;
    /// Detaches the control into a window owned by newOwner's window (none for null), captioned
    /// caption or, when that is empty, the control's own caption.
    ZeDetachedControlGuard(ZeControl* control, ZeControl* newOwner, const ZeString& caption);
    ~ZeDetachedControlGuard();
    ZeDetachedControlGuard(const ZeDetachedControlGuard&) = delete;
    ZeDetachedControlGuard& operator=(const ZeDetachedControlGuard&) = delete;

    /// As the constructor, on an empty guard (one that detaches something restores it first).
    void Detach(ZeControl* control, ZeControl* newOwner, const ZeString& caption);
    /// Puts the control back; the guard is empty afterwards. Nothing when empty.
    void Restore() noexcept;
    /// The detached control is being destroyed: its window closes and the guard lets go of it
    /// without putting it back. Nothing when empty.
    void Abandon() noexcept;
    /// Lays the detached control out again and shows it.
    void ShowDetached();

    /// The detached control, or null.
    ZeControl* GetControl() const noexcept { return m_control; }
    /// The parent the control goes back to, or null when nothing is detached.
    ZeControl* GetHomeParent() const noexcept { return m_control ? m_parent : nullptr; }

private:
    ZeControl* m_control = nullptr;
    ZeControl* m_parent = nullptr;
    ZeLayout* m_layout = nullptr;
    int32_t m_index = -1;
    bool m_wasOverlay = false;
    bool m_wasVisible = false;
    int32_t m_controlType = 0;
    int32_t m_captionType = 0;
    ZeRect m_rect;
    bool m_rectKnown = false;
};
