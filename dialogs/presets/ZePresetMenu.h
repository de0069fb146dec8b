// ZePresetMenu: a preset manager's menu of presets, its preset window, and the transfer of one preset
// through the clipboard or a file; the hooks that join the manager to the preset bar and the preset window.
#pragma once

#include <cstdint>

class ZeControl;
class ZePresetManager;
struct ZeCaptionButtonDocumentArgs;
struct ZeControlEventArgs;

/// What the preset bar's buttons and the editors open for a preset manager: the menu of its
/// top-level presets, its preset window (made by the manager's window factory and owned by the
/// manager), and one preset's way to and from the clipboard and a file the user picks. The
/// manager keeps the menu's window and the preset window. A transfer answers false for a manager
/// that is not attached or has no owner, and for any failure: a ZeException quietly, others after
/// "SYSTEM EXCEPTION!" to the debug log; the file transfer shows its file errors in the error box.
/// GUI thread.
class ZePresetMenu
{
public:
    ZePresetMenu() = delete;

    /// The menu of the first 100 top-level presets with "Add", "Presets" (and "Edit") at the pointer.
    /// False when the manager is not attached.
    static bool ShowPresetMenu(ZePresetManager& manager, ZeControl* window, bool withEdit);
    /// The menu's choice: a preset position, or 100000 "Add", 100001 "Presets", 100002 "Edit". A
    /// failure is shown in the error box at the menu's window.
    static void OnPresetMenuSelect(ZePresetManager& manager, ZeControlEventArgs& args);
    /// The "Presets" button in menu mode: the preset menu at the button, without "Edit".
    static void OnPresetsMenuClick(ZePresetManager& manager, ZeControlEventArgs& args);
    /// The "Presets" button: with Ctrl a random preset, else the preset window opens or closes.
    static void OnPresetsClick(ZePresetManager& manager, ZeControlEventArgs& args);
    /// Opens the preset window at window; a second call while it is shown closes it.
    static void ShowPresetWindow(ZePresetManager& manager, ZeControl* window, bool modal);
    /// The owner's settings onto the clipboard ("$" text, plain XML with Alt held); false on failure.
    static bool ClipboardCopy(ZePresetManager& manager, ZeControl* window);
    /// The clipboard's preset to the owner; the owner's answer, false on failure.
    static bool ClipboardPaste(ZePresetManager& manager, ZeControl* window);
    /// The owner's settings into a file the user picks; errors in the error box.
    static bool FileSave(ZePresetManager& manager, ZeControl* window);
    /// A file the user picks to the owner; errors in the error box.
    static bool FileLoad(ZePresetManager& manager, ZeControl* window);
};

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
