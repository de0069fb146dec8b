// ZePaintHold: holds a window's painting and layout for a scope while an editor builds its controls.
#pragma once

#include "gui/ZeControl.h"

namespace ze::detail
{
/// Clears the window's layout-live flag (while it is clear, RequestRepaint does nothing for the
/// window and its controls) and restores the old value when the scope ends, also when an exception
/// passes. A null window holds nothing. GUI thread.
class ZePaintHold
{
public:
    explicit ZePaintHold(ZeControl* window) noexcept
        : m_window(window)
        , m_saved(window != nullptr && window->flags.layoutLive)
    {
        if (m_window != nullptr)
            m_window->flags.layoutLive = false;
    }
    ~ZePaintHold()
    {
        if (m_window != nullptr)
            m_window->flags.layoutLive = m_saved;
    }
    ZePaintHold(const ZePaintHold&) = delete;
    ZePaintHold& operator=(const ZePaintHold&) = delete;

private:
    ZeControl* m_window;
    bool m_saved;
};
} // namespace ze::detail
