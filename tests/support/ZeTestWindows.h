// A window of a test put where a user would find it: given its native window, laid out and shown.
#pragma once

#include "gui/ZeControl.h"
#include "gui/windowing/ZeWindowSystem.h"

/// Gives window a native window from system when it has none, then shows it: shown and visible
/// set, laid out, the initial focus given and the window activated. Only a shown window is painted
/// and takes input, so a test that paints or clicks a window calls this first. The caller keeps
/// ownership of both.
inline void ZeTestShowWindow(ZeWindowSystem& system, ZeControl& window)
{
    if (!window.flags.hasNativeWindow)
        system.CreateNativeWindow(&window);
    window.ShowWindow();
}
