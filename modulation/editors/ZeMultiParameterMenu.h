// ZeMultiParameterMenu: a multiparameter's menu (the learn menu with the multiparameter's own rows)
// and its commands, and the parameter menu's multiparameter actions.
#pragma once

#include "plugin/editors/window/ZePluginEditorKit.h"

#include <cstdint>

class ZeAudioPlugin;
class ZeControl;
class ZeLearnMenu;
class ZeMultiParameter;

/// The editor side of a multiparameter's menu. Every member works on the multiparameter (or the
/// plug-in) it is given, which must belong to a plug-in; the windows they open are the editor's.
/// GUI thread.
class ZeMultiParameterMenu
{
public:
    /// The learn menu at the control with the multiparameter's own rows (AddMenuEntries), whose
    /// codes go to OnMenuCommand; full adds "Reset all". While learning it ends learning instead.
    static void OpenMenu(ZeMultiParameter& multi, ZeControl* at, bool full);
    /// The multiparameter's rows of the learn menu: "Quick learn" (12); with full "Reset all" (21);
    /// "MIDI learn" (30, with MIDI controllers), "Manager" (31), "Insert" (32), "Delete" (33),
    /// "Detect assignable" (34) and, with test features on, the switch-time report (900).
    static void AddMenuEntries(ZeMultiParameter& multi, ZeLearnMenu& menu, bool full);
    /// Runs one of those commands (other codes do nothing).
    static void OnMenuCommand(ZeMultiParameter& multi, int32_t code, bool full);
    /// Moves the last unused multiparameter after this one to this position (the rest move down);
    /// false, showing "Sorry, there are no more empty multiparameters left.", when there is none.
    static bool InsertEmptyHere(ZeMultiParameter& multi);
    /// Reset and moved to the last position, one undo step.
    static void DeleteAndMoveToEnd(ZeMultiParameter& multi);
    /// The parameter menu's multiparameter actions on the plug-in (the manager, a settings window,
    /// the assignment of host parameter #index); true when the action was one of them.
    static bool OnModulationMenuAction(ZeAudioPlugin& plugin, ZePluginEditorKit::ModulationAction action, int32_t index,
                                       int32_t item, int32_t link);
    /// After a command or a quick learn changed what the multiparameters show: their controls, the
    /// editor window and an open manager show it again.
    static void RefreshViews(ZeAudioPlugin& plugin);
};
