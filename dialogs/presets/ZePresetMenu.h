// The preset manager's windows: the hooks that join the manager to the preset bar and the preset window.
#pragma once

/// Installs the preset manager's window hooks: the bar's refresh, the preset window's closing and
/// the window's relayout after a preset was loaded. Idempotent; called by ZeRegisterStandardDialogs.
void ZeRegisterPresetWindows();
