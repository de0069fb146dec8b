// The learn actions the link owners share, light enough for the link-owner base's header.
#pragma once

#include <cstdint>
#include <functional>

class ZeAudioPlugin;
class ZeControl;
class ZeEventReceiver;
class ZeLearnMenu;

/// Opens the learn popup at the pointer for the control (replacing the popup its window had open),
/// captioned "Menu": addItems may add the owner's buttons, chosen receives every code. Answers the
/// popup (owned by the control's menu slot). GUI thread.
ZeLearnMenu* ZeOpenLearnMenu(ZeControl* at, ZeEventReceiver* receiver,
                             const std::function<void(ZeLearnMenu&)>& addItems,
                             const std::function<void(int32_t code)>& chosen);

/// Runs the action as one undo step of the plug-in's root (none when one is open already or undo
/// storing is suspended).
void ZeRunAsUndoStep(ZeAudioPlugin* plugin, const std::function<void()>& action);

/// Repaints the editor whose learn toggle changed (nothing for null).
void ZeRepaintLearnEditor(ZeControl* editor);
