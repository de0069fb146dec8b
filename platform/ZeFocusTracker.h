// ZeFocusTracker: focus losses that name the window taking the focus, for a source that does not.
#pragma once

#include <cstdint>

class ZeMessageQueue;

/// SDL reports a focus loss without the window that gains the focus. The tracker holds the loss
/// until the next gain (which names the taker: WM_KILLFOCUS carries its handle in wParam, then
/// WM_SETFOCUS follows) or until the grace time has passed without one (WM_KILLFOCUS with 0: the
/// focus went to another program). One thread (the GUI thread).
class ZeFocusTracker
{
public:
    static constexpr int64_t kGraceMs = 60;

    void Lost(ZeMessageQueue& queue, uintptr_t window, int64_t nowMs);
    void Gained(ZeMessageQueue& queue, uintptr_t window);
    /// Posts a held loss whose grace time has passed.
    void Flush(ZeMessageQueue& queue, int64_t nowMs);
    /// Forgets a held loss of a destroyed window.
    void Forget(uintptr_t window) noexcept;
    /// Milliseconds until a held loss is due, or -1 when none is held.
    int64_t TimeToDue(int64_t nowMs) const noexcept;

private:
    uintptr_t m_pending = 0;
    int64_t m_lostAt = 0;
};
