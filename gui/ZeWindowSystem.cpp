// ZeWindowSystem: the process's current window system.
#include "gui/ZeWindowSystem.h"

namespace
{
ZeWindowSystem* g_currentWindowSystem = nullptr;
} // namespace

ZeWindowSystem::~ZeWindowSystem()
{
    // Cleared only when the pointer is this object, so destroying a system that SetCurrent has
    // already replaced leaves its successor installed.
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
