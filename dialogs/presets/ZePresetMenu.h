// The preset manager's windows: the hooks that join the manager to the preset bar and the preset window.
#pragma once

/// Installs the preset manager's window hooks (the bar's refresh, the preset window's closing and
/// the window's relayout after a preset was loaded), makes the preset browser every manager's
/// preset window and gives the browser its backup, restore and online exchange actions.
/// Idempotent; called by ZeRegisterStandardDialogs.
void ZeRegisterPresetWindows();
/// Gives the windows that build their preset buttons through ZeBaseStyleConfiguration's seam (the
/// colour settings window, the style editor's caption and pages) the preset bar: "Presets" with the
/// current name, "Previous", "Next", "Random" and "Create". The program installs it at start; it is
/// not part of ZeRegisterStandardDialogs, so that tests choose whether their windows show the bar.
void ZeRegisterPresetButtonsFactory();
