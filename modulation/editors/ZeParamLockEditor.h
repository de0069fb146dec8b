// ZeParamLockEditor: the parameter lock's window, which lists the locked parameters and adds,
// deletes, retargets, switches and learns them; and the plug-in editor's "Lock" button.
#pragma once

#include "gui/ZeControl.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"

#include <atomic>
#include <cstdint>
#include <vector>

class ZeAudioPlugin;
class ZeButton;
class ZeListBox;
class ZeParamLock;

/// The "ParamLock_Settings" window ("Parameter lock") of a plug-in's lock: the check list
/// "ParameterList" (one row per link, its check box the link's on/off state) with "add", "delete"
/// (icon buttons) and the "Learn" switch above it, and the lock's presets in the caption. At most one per lock
/// (OpenEditor). The lock and the plug-in must outlive it. GUI thread.
class ZeParamLockEditor final : public ZeControl
{
public:
    ZeParamLockEditor(ZeAudioPlugin* plugin, ZeParamLock* lock);
    ~ZeParamLockEditor() override;

    static ZeParamLockEditor* Find(const ZeParamLock* lock) noexcept;
    /// Opens the lock's window in place of an open one, or with toggle closes the open one (then
    /// null; a window the user closed counts as not open); while the lock learns it only ends
    /// learning (null). CloseEditor with destroy deletes
    /// the window.
    static ZeParamLockEditor* OpenEditor(ZeParamLock& lock, bool toggle);
    static void CloseEditor(ZeParamLock& lock, bool destroy);
    /// The window for the lock's section of the manual (OpenEditor), owned by the caller; a lock
    /// without links first locks the first host parameter. Null while learning, which ends instead.
    static ZeParamLockEditor* OpenDocumentedEditor(ZeParamLock& lock);
    /// The parameter menu's "Lock": the link that names the parameter (ignoring case; made when
    /// there is none) locks it when it is not locked, else stops locking it; locking switches the
    /// lock on. The open window, the multiparameter controls and the lock button follow.
    static void ToggleParameterLock(ZeParamLock& lock, const ZeString& id);

    /// One row per link, its text the target's id and its check the link's state.
    void UpdateLinkControls();
    /// Inserts links to the host parameters after the selected row, in the order given; the
    /// selection follows the last one. Throws "Could not acquire lock." when the list is busy.
    void AddParameters(const std::vector<int32_t>& indexes);
    /// Add through the plug-in's parameter chooser.
    void Add();
    /// Deletes the selected link (nothing with an empty list).
    void DeleteSelected();
    /// Retargets the selected link (nothing for index < 0).
    void RetargetSelected(int32_t index);
    /// A double click on a row: the plug-in's parameter chooser, starting at the selected link's
    /// target, picks its new target (nothing without a selected link or when cancelled).
    void OnRowActivated();
    /// A row's check box: the rows' checks become their links' on/off states, and the
    /// multiparameter controls show what is locked now.
    void OnRowCheck();
    /// The learn switch: starts learning (without clearing) or stops it.
    void SetLearning(bool on);
    /// The "Learn" switch shows whether the lock learns (after learning started or ended elsewhere).
    void ShowLearning();
    /// The lock's links were added or changed (its changed event): the list shows them.
    void OnLinksChanged();
    /// The base update, then the list shows the links as they are (a refresh that only tries the
    /// lock's lock, see GuardedRefresh).
    void UpdateClipRect() override;
    /// Why the list is refreshed: the lock announced a change, or the window is laid out again.
    enum class RefreshCause
    {
        Announced,
        Layout,
    };
    /// Refreshes the list (the refresh target; none: nothing to refresh) from the lock's links under
    /// the lock's lock, taken exclusively. At most one refresh runs at a time: a call while one runs
    /// (re-entered or on another thread) returns at once. The lock is waited for unless
    /// RefreshMustNotWait answers true; a lock that is then busy skips the refresh. selection is the
    /// row the list selects afterwards (-1 keeps the selected row); source is the announcing lock.
    void GuardedRefresh(const ZeParamLock* source, RefreshCause cause, int32_t selection);
    /// The no-wait query of GuardedRefresh: a layout pass must not stall the window on a lock that a
    /// learning thread holds, so it only tries the lock; an announcement waits for it.
    bool RefreshMustNotWait(const ZeParamLock* source, RefreshCause cause, int32_t selection) const noexcept;
    /// A preset of the lock was loaded: the list, the window, the lock button and the
    /// multiparameter controls show it.
    void OnPresetLoaded();
    ZeListBox* GetList() const noexcept { return m_list; }
    int32_t GetSelected() const noexcept { return m_selected; }

private:
    /// Fills the list from the links; the caller holds the lock's lock.
    void FillListLocked();

    ZeAudioPlugin* m_plugin;
    ZeParamLock* m_lock;
    ZeListBox* m_list = nullptr;
    ZeButton* m_learnButton = nullptr;
    int32_t m_selected = -1;
    /// Set while GuardedRefresh runs.
    std::atomic<int32_t> m_refreshBusy{0};
};

/// The "ParamLock" button ("Lock", or "REC" while learning; dark red, pressed while the lock is on)
/// with the "Menu" button at its right and the "Enable" box at its left; null when the plug-in has
/// no lock. A click opens or closes the editor (or ends learning); a right click and the menu
/// button open the learn menu.
ZeButton* ZeCreateParamLockButton(ZeAudioPlugin& plugin, ZeControl* parent);
/// The button's caption and switched state for the lock's state: "REC" (font 1) and the button's
/// own state while learning, else "Lock" and the lock's Enabled; an open window's "Learn" switch
/// follows.
void ZeActualiseParamLockButton(ZeAudioPlugin& plugin, ZeButton& button);
/// The same for the "ParamLock" button of the plug-in's editor window, when it shows one.
void ZeActualiseEditorParamLockButton(ZeAudioPlugin& plugin);
