// The preset manager's windows: the hooks that join the manager to the preset bar and the preset window.
#pragma once

class ZePresetManager;
struct ZeCaptionButtonDocumentArgs;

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
/// The "Presets" caption button's documentation: builds the manager's preset window over the
/// event's control as a click would, hands it to the documentation run as a pop-up and deletes it.
/// Does nothing outside a run, without a preset window factory or with the manager detached.
void ZeDocumentPresetWindow(ZePresetManager& manager, ZeCaptionButtonDocumentArgs& args);
