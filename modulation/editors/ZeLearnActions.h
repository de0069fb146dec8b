// The learn actions the link owners share: the learn menu of an owner's menu button and its editor's
// "Learn" toggle.
#pragma once

#include "modulation/ZeParameterLinkOwner.h"

#include <cstdint>
#include <functional>
#include <vector>

class ZeAudioPlugin;
class ZeControl;
class ZeEventReceiver;
class ZeLearnMenu;
class ZeMultiParameter;

/// The learn menu's "Reset" code (ZeLearnMenu::kReset).
inline constexpr int32_t kLearnMenuReset = 20;

/// Opens the learn popup at the pointer for the control (replacing the popup its window had open),
/// captioned "Menu": addItems may add the owner's buttons, chosen receives every code (a ZeException
/// it raises goes to the error box). Answers the popup (owned by the control's menu slot). GUI thread.
ZeLearnMenu* ZeOpenLearnMenu(ZeControl* at, ZeEventReceiver* receiver,
                             const std::function<void(ZeLearnMenu&)>& addItems,
                             const std::function<void(int32_t code)>& chosen);

/// Repaints the editor whose learn toggle changed (nothing for null).
void ZeRepaintLearnEditor(ZeControl* editor);

/// After a learn menu command changed an owner's links or learning: the plug-in's editor shows it
/// again (multiparameter controls, modulator buttons, the parameter lock button and, after a reset,
/// the device panel). Nothing for null or without an editor.
void ZeRefreshLinkOwnerViews(ZeAudioPlugin* plugin, bool reset);

/// The parameters that an editor's "Add" links to an owner holding linkCount links: all of them,
/// or the first ones up to ZeAudioPlugin::kMaxParameterLinks after an error box saying so.
std::vector<int32_t> ZeLinksThatFit(const std::vector<int32_t>& parameters, int32_t linkCount);

/// The owner's own rows of the learn menu and the commands of their buttons: a multiparameter's
/// (ZeMultiParameterMenu::AddMenuEntries and OnMenuCommand); the other owners have none.
void ZeAddLearnMenuEntries(ZeMultiParameter& owner, ZeLearnMenu& menu, bool flag);
void ZeRunLearnMenuCommand(ZeMultiParameter& owner, int32_t code, bool flag);
template <class Owner> void ZeAddLearnMenuEntries(Owner& /*owner*/, ZeLearnMenu& /*menu*/, bool /*flag*/)
{
}
template <class Owner> void ZeRunLearnMenuCommand(Owner& /*owner*/, int32_t /*code*/, bool /*flag*/)
{
}

/// The owner's menu button (GUI thread): while learning it ends learning and opens nothing;
/// otherwise it opens the learn menu at the control, with the owner's own rows
/// (ZeAddLearnMenuEntries); the menu's own codes go to the owner's OnLearnMenuCommand, the rows'
/// to ZeRunLearnMenuCommand.
template <class Owner> void ShowLearnMenu(ZeParameterLinkOwner<Owner>& owner, ZeControl* at, bool flag)
{
    if (owner.IsLearning())
    {
        owner.StopLearn();
        return;
    }
    Owner& self = static_cast<Owner&>(owner);
    ZeOpenLearnMenu(
        at, &owner, [&self, flag](ZeLearnMenu& menu) { ZeAddLearnMenuEntries(self, menu, flag); },
        [&self, flag](int32_t code)
        {
            if (!self.OnLearnMenuCommand(code))
                ZeRunLearnMenuCommand(self, code, flag);
            ZeRefreshLinkOwnerViews(self.GetOwnerPlugin(), code == kLearnMenuReset);
        });
}

/// The owner editor's "Learn" toggle, whose click has set its state already: on starts learning
/// (keeping the links), off stops it; the plug-in editor's owner views (multiparameter controls,
/// modulator buttons, the lock button) show the learning state, and the editor repaints.
template <class Owner> void OnLearnButton(ZeParameterLinkOwner<Owner>& owner, ZeControl* editor, bool on)
{
    if (on)
        owner.StartLearn(false);
    else
        owner.StopLearn();
    ZeRefreshLinkOwnerViews(owner.GetOwnerPlugin(), false);
    ZeRepaintLearnEditor(editor);
}
