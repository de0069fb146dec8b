// ZeMultiParameter's editor side: its rows of the learn menu and their commands, insert and delete
// from the menu, the quick learn's hand-over to the editor, the switch and lock buttons' clicks, the
// settings gesture on its controls, the plug-in menu's multiparameter actions and the plug-in's
// multiparameter selection dialog.
#include "modulation/multiparameters/ZeMultiParameter.h"

#include "controls/ZeButton.h"
#include "core/ZeColor.h"
#include "core/ZeException.h"
#include "core/settings/ZeGlobalSettings.h"
#include "core/text/format/ZeFormatter.h"
#include "dialogs/ZeListSelectDialog.h"
#include "dialogs/ZeMessageDialog.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControl.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZeControlMessage.h"
#include "gui/layouts/ZeLayout.h"
#include "modulation/editors/ZeLearnActions.h"
#include "modulation/editors/ZeLearnMenu.h"
#include "modulation/editors/ZeMultiParameterBarGraph.h"
#include "modulation/editors/ZeMultiParameterControls.h"
#include "modulation/editors/ZeMultiParameterEditor.h"
#include "modulation/editors/ZeMultiParameterManager.h"
#include "modulation/editors/ZeParamLockEditor.h"
#include "modulation/midi/ZeMIDIControllerSet.h"
#include "modulation/midi/ZeParamLock.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"

#include <algorithm>
#include <vector>

namespace
{
ZeString Latin(const char* text)
{
    return ZeString::FromLatin1(text);
}

void ShowMenuError(ZeAudioPlugin* plugin, const ZeString& message)
{
    ShowErrorBox(plugin != nullptr ? plugin->GetEditorWindow() : nullptr, ZeContentPtr(message, 0), ZeString());
}

// A menu button of the learn popup that ends it with its code.
ZeButton* AddMenuButton(ZeLearnMenu& menu, ZeLayout* row, const char* caption, int32_t code, const char* help)
{
    auto* button = ZeButton::ZeButton_MenuItem(&menu, Latin(caption), ZeContentPtr(Latin(caption), 24), code);
    if (help != nullptr)
        button->SetHelp(Latin(help));
    row->AddControl(button);
    return button;
}

void Tint(ZeButton* button, ZeColor color)
{
    ZeArray<ZeControl*> tinted;
    tinted.Add(button);
    ZeControl::SetColorizeControls(tinted, color);
}

// The editor refresh after a command changed what the multiparameters show.
void RefreshEditor(ZeAudioPlugin* plugin)
{
    if (plugin == nullptr)
        return;
    ZeActualiseMultiParameterControls(*plugin, true);
    ZeRepaintLearnEditor(plugin->GetEditorWindow());
    if (ZeMultiParameterManager* manager = ZeMultiParameterManager::Find(plugin))
        manager->Repaint();
}
} // namespace

// [SECTION] the menu -----------------------------------------------------------------------------------

void ZeMultiParameter::OpenMenu(ZeControl* at, bool full)
{
    ShowLearnMenu(*this, at, full);
}

namespace
{
void AddMultiParameterMenuEntries(ZeMultiParameter& multi, ZeLearnMenu& menu, bool full)
{
    menu.SetCaption(Latin("MultiParameter menu"), 2);
    ZeButton* quick = AddMenuButton(
        menu, menu.firstRow, "Quick learn", 12,
        "<name>Quick learn</name> button lets you attach a single parameter (full range) and copy the parameter name "
        "as well. This is handy, when you need the multiparameter to act just a simple proxy to a parameter.");
    quick->SetButtonLook(true);
    quick->SetFont(4);
    quick->minimalClientSize.height = 80;
    Tint(quick, ZeColor::FromRGBA(0, 73, 127, 255));
    if (full)
    {
        ZeButton* resetAll =
            AddMenuButton(menu, menu.secondRow, "Reset all", 21,
                          "<name>Reset all</name> button clears and resets settings of all multiparameters.");
        Tint(resetAll, ZeColor::FromRGBA(127, 0, 0, 255));
    }
    // A new row placed third among the popup's layouts.
    auto* third = new ZeSideLayout(&menu, 2);
    if (menu.layouts.Count() > 3)
    {
        menu.layouts.RemoveAt(menu.layouts.Count() - 1, true, false);
        menu.layouts.Insert(2, third);
    }
    const ZeAudioPlugin* owner = multi.GetPlugin();
    const ZeMIDIControllerSet* controllers = owner != nullptr ? owner->GetMIDIControllerSet() : nullptr;
    if (controllers != nullptr && controllers->GetControllerCount() > 0)
        AddMenuButton(menu, third, "MIDI learn", 30,
                      "<name>MIDI learn</name> button opens MIDI settings, selects a free controller and starts MIDI "
                      "learn. Click the button, then move any MIDI controller.")
            ->SetButtonLook(true);
    AddMenuButton(menu, third, "Manager", 31,
                  "<name>Manager</name> button opens a multiparameter manager which lets you perform various tasks on "
                  "multiparameters, such as reordering or changing groups on several multiparameters at once.")
        ->SetButtonLook(true);
    AddMenuButton(menu, menu.secondRow, "Insert", 32,
                  "<name>Insert</name> button finds the last empty multiparameter and moves it here.");
    AddMenuButton(menu, menu.secondRow, "Delete", 33,
                  "<name>Delete</name> button clears this multiparameter moves it to the end of the list.");
    auto* last = new ZeSideLayout(&menu, 2);
    AddMenuButton(
        menu, last, "Detect assignable", 34,
        "<name>Detect assignable</name> button analyzes the entire settings of the plugin and optimizes them. First it "
        "sets up 'Assignable parameter ranges' to all multiparameters/modulators depending how these are actually used "
        "at the moment. This serves as an optimization limiting the number of available parameters. It also fixes "
        "common problems, such as multiple multiparameters assigned to the same parameter (causing a collision), "
        "incorrect defaults etc. If there are/were any problems, it will display a log of what has been fixed and what "
        "should be fixed manually.");
    if (ZeGetGlobalSettings().testFeatures)
        AddMenuButton(menu, last, "Log MPs with switch time >0ms", 900, nullptr);
}

void RunMultiParameterMenuCommand(ZeMultiParameter& multi, int32_t code, bool /*full*/)
{
    ZeAudioPlugin* plugin = multi.GetPlugin();
    if (plugin == nullptr)
        return;
    switch (code)
    {
    case 12:
        multi.StartQuickLearn();
        multi.PostChange();
        RefreshEditor(plugin);
        break;
    case 21:
        if (AskQuestion(plugin->GetEditorWindow(),
                        ZeContentPtr(Latin("Are you sure you want to reset all multiparameters?"), 0), false,
                        ZeString()))
        {
            ZeUndoStoreGuard undo(plugin);
            for (int32_t i = 0; i < plugin->GetMultiParameterCount(); ++i)
                plugin->GetMultiParameter(i)->Reset();
            plugin->GetMultiParameters()->UpdateActive();
            RefreshEditor(plugin);
            // The Easy screen's controls of the cleared multiparameters go as well (the menu's
            // common refresh after the command brings the modulator and lock buttons up to date).
            ZeAudioPluginEditor::Of(*plugin).ActualiseDevicePanel(false);
        }
        break;
    case 30:
        try
        {
            if (ZeMIDIControllerSet* controllers = plugin->GetMIDIControllerSet())
                controllers->AssignParameterToController(
                    ZeFormatter(Latin("Multiparameter {0}")).AddInteger(multi.GetIndex() + 1).GetText());
        }
        catch (const ZeException& e)
        {
            ShowMenuError(plugin, e.GetMessage());
        }
        break;
    case 31: ZeMultiParameterManager::Open(plugin->GetEditorWindow(), plugin, multi.GetIndex()); break;
    case 32: multi.InsertEmptyHere(); break;
    case 33: multi.DeleteAndMoveToEnd(); break;
    case 34:
        // The plug-in's detect-assignable analysis, which the developer tools provide.
        if (ZeAudioPlugin::s_developerTool)
            ZeAudioPlugin::s_developerTool(*plugin, ZeString("Fix assignables"));
        break;
    case 900:
    {
        ZeString report;
        try
        {
            report = ZeMultiParameter::BuildSwitchTimeReport(*plugin);
        }
        catch (const ZeException& e)
        {
            ShowMenuError(plugin, e.GetMessage());
            break;
        }
        if (!report.IsEmpty())
            ShowInformationViewer(plugin->GetEditorWindow(), ZeContentPtr(report, 0), ZeString(), false, ZeContentPtr(),
                                  ZeContentPtr());
        else
            ShowInformationBox(plugin->GetEditorWindow(),
                               ZeContentPtr(Latin("There are no multiparameters with nonzero switch time."), 0),
                               ZeString());
        break;
    }
    default: break;
    }
}

void RefreshEditorOf(ZeMultiParameter& multi)
{
    RefreshEditor(multi.GetPlugin());
}
} // namespace

bool ZeMultiParameter::InsertEmptyHere()
{
    ZeAudioPlugin* plugin = m_owner;
    const int32_t count = plugin->GetMultiParameterCount();
    for (int32_t i = count - 1; i > m_index; --i)
    {
        if (plugin->GetMultiParameter(i)->IsInUse())
            continue;
        ZeCloseMultiParameterEditors(plugin, true);
        plugin->GetMultiParameters()->MoveTo(i, m_index);
        plugin->ActualiseAfterChange();
        RefreshEditor(plugin);
        return true;
    }
    ShowMenuError(plugin, Latin("Sorry, there are no more empty multiparameters left."));
    return false;
}

void ZeMultiParameter::DeleteAndMoveToEnd()
{
    ZeAudioPlugin* plugin = m_owner;
    ZeUndoStoreGuard undo(plugin);
    Reset();
    ZeCloseMultiParameterEditors(plugin, true);
    plugin->GetMultiParameters()->MoveTo(m_index, plugin->GetMultiParameterCount() - 1);
    plugin->ActualiseAfterChange();
    RefreshEditor(plugin);
}

// [SECTION] the switch button ------------------------------------------------------------------------------

void ZeMultiParameter::OnSwitchClicked()
{
    const auto clamped = [this](double v) { return std::clamp(v, Value.GetMinimum(), Value.GetMaximum()); };
    Value.SetValue(clamped(Mode == kTrigger ? 1.0 : (GetValue() < 0.5 ? 1.0 : 0.0)));
    ZeAudioPlugin* plugin = m_owner;
    if (plugin != nullptr && ((Mode == kTrigger && Randomizer) || ActLikeRandomizer) && SwitchTime.GetValue() < 1e-10)
    {
        {
            ZeLockGuard processing(plugin->GetProcessLock(), true, 1);
            ZeLockGuard locked(plugin->GetPluginLock(), true, 1);
            Value.SetValue(clamped(0.0));
            ZeUndoStoreGuard undo(plugin);
            // The press: the trigger rises from 0 to 1 (a randomizer draws its targets' values once).
            m_previousTrigger = 0.0;
            Value.SetValue(clamped(1.0));
            ApplyValue(true, true);
            if (ActLikeRandomizer)
            {
                // The release follows at once: the targets see the whole pulse inside the one step.
                m_previousTrigger = 1.0;
                Value.SetValue(clamped(0.0));
                ApplyValue(true, true);
            }
            m_previousTrigger = 0.0;
            m_switchPosition = 0.0;
            m_transition = false;
            Value.SetValue(clamped(0.0));
            // What the values posted runs while the undo step is still open.
            ZeGlobalEventQueue().Run();
        }
        ZeActualiseMultiParameterControls(*plugin, false);
        return;
    }
    if (Mode == kSwitch || Mode == kTrigger)
        StartTransition(false);
    ApplyValue(true, false);
    if (plugin != nullptr)
        ZeActualiseMultiParameterControls(*plugin, false);
    Value.NotifyChange(false, false, true);
}

// [SECTION] the lock button -------------------------------------------------------------------------------

void ZeMultiParameter::ToggleLock()
{
    ZeParamLock* lock = m_owner != nullptr ? m_owner->GetParamLock() : nullptr;
    const int32_t index = lock != nullptr ? m_owner->FindParameterObject(&Value) : -1;
    if (index < 0)
        return;
    // This one and the multiparameters that share its indicator (one lock button for several).
    std::vector<int32_t> group{index};
    if (m_lockIndicator != nullptr)
        for (int32_t i = 0; i < m_owner->GetMultiParameterCount(); ++i)
            if (ZeMultiParameter* other = m_owner->GetMultiParameter(i);
                other != nullptr && other != this && other->m_lockIndicator == m_lockIndicator)
                if (const int32_t otherIndex = m_owner->FindParameterObject(&other->Value); otherIndex >= 0)
                    group.push_back(otherIndex);
    // A link switched off in the lock window keeps nothing: the click locks the value again.
    const bool locking = !lock->KeepsIndex(index);
    if (locking)
    {
        for (const int32_t target : group)
            if (!lock->KeepsIndex(target))
                lock->LockIndex(target);
        // A value locked here is meant to stay through the next load: the lock goes on, and the
        // editor's lock button, bound to it, shows that.
        lock->Enabled = true;
        if (ZeControl* editor = m_owner->GetEditorWindow())
            if (ZeControl* button = editor->FindControl(ZeString("ParamLock")))
                button->Invalidate();
    }
    else
    {
        ZeLockGuard guard(lock->GetLock(), true, 1);
        std::erase_if(lock->GetLinks(), [&group](const auto& link)
                      { return std::find(group.begin(), group.end(), link->GetTargetIndex()) != group.end(); });
    }
    if (m_lockIndicator != nullptr)
        *m_lockIndicator = locking;
    // The lock's open window lists its links anew, and every control that shows a lock state (the
    // lock buttons of the group's other multiparameters among them) follows.
    if (ZeParamLockEditor* editor = ZeParamLockEditor::Find(lock))
        editor->UpdateLinkControls();
    ZeActualiseMultiParameterControls(*m_owner, false);
}

// [SECTION] the settings gesture on the controls ---------------------------------------------------------

void ZeMultiParameter::OnControlMouse(ZeControlEventArgs& args)
{
    // The event's record carries no modifier byte: the keys are read while the release is handled,
    // as the event runs at once on the GUI thread.
    constexpr uint8_t kGesture = kModifierControl | kModifierAlt;
    if (args.code != ZeControlMessage::LeftUp || args.control == nullptr || m_owner == nullptr ||
        ZeAudioPluginEditor::Of(*m_owner).IsEditingBlocked() ||
        (args.control->GetModifierKeys() & kGesture) != kGesture)
        return;
    ZeMultiParameter* target = this;
    if (auto* bars = dynamic_cast<ZeMultiParameterBarEditor*>(args.control))
    {
        // The bar under the pointer names the multiparameter; its graph's transform may be older
        // than the last layout.
        ZeMultiParameterBarGraph& graph = bars->graph;
        graph.UpdateTransform(*bars);
        const int32_t bar = graph.BarAt(args.point);
        if (bar < 0 || bar >= static_cast<int32_t>(graph.items.size()))
            return;
        target = graph.items[static_cast<size_t>(bar)];
        bool listed = false;
        for (int32_t i = 0; i < m_owner->GetMultiParameterCount() && !listed; ++i)
            listed = m_owner->GetMultiParameter(i) == target;
        if (!listed)
            return;
    }
    ZeMultiParameterEditor::Open(*target, -1);
    args.code = -1;
}

void ZeMultiParameter::SubscribeControlMouse(ZeControl& control)
{
    control.MessageEvent.AddHandlerUnique(&control, [this](ZeControlEventArgs& args) { OnControlMouse(args); });
}

// [SECTION] the plug-in menu's multiparameter actions --------------------------------------------------

namespace
{
using MenuAction = std::function<void(ZeAudioPlugin&, ZeAudioPlugin::ModulationAction, int32_t, int32_t, int32_t)>;

MenuAction& PreviousMenuAction()
{
    static MenuAction previous;
    return previous;
}

void RunMultiParameterMenuAction(ZeAudioPlugin& plugin, ZeAudioPlugin::ModulationAction action, int32_t index,
                                 int32_t item, int32_t link)
{
    ZeMultiParameter* multi = plugin.GetMultiParameter(item);
    switch (action)
    {
    case ZeAudioPlugin::ModulationAction::MultiParameterManager:
        ZeMultiParameterManager::Open(plugin.GetEditorWindow(), &plugin, item);
        return;
    case ZeAudioPlugin::ModulationAction::MultiParameterSettings:
        if (multi != nullptr)
            ZeMultiParameterEditor::Open(*multi, link);
        return;
    case ZeAudioPlugin::ModulationAction::AssignMultiParameter:
        if (multi == nullptr)
            return;
        if (multi->GetLinkCount() > 0)
        {
            ZeUndoStoreGuard undo(&plugin);
            multi->LinkParameter(index, 0.0, 1.0);
            multi->CreateLinkParametersIfNeeded();
            plugin.GetMultiParameters()->UpdateActive();
        }
        else
        {
            multi->QuickLearnAttach(index, multi->Value.GetDefault());
        }
        RefreshEditor(&plugin);
        ZeMultiParameterEditor::Open(*multi, -1);
        return;
    default: break;
    }
    // The modulators' actions are the modulator editors'.
    if (PreviousMenuAction())
        PreviousMenuAction()(plugin, action, index, item, link);
}
} // namespace

void ZeInstallMultiParameterMenuActions()
{
    ZeMultiParameter::s_editorHooks = {&AddMultiParameterMenuEntries, &RunMultiParameterMenuCommand, &RefreshEditorOf};
    // Installed once over whatever handler is there (which keeps the actions this one leaves).
    using Handler = void (*)(ZeAudioPlugin&, ZeAudioPlugin::ModulationAction, int32_t, int32_t, int32_t);
    const Handler* current = ZeAudioPlugin::s_modulationMenuAction.target<Handler>();
    if (current != nullptr && *current == &RunMultiParameterMenuAction)
        return;
    PreviousMenuAction() = ZeAudioPlugin::s_modulationMenuAction;
    ZeAudioPlugin::s_modulationMenuAction = &RunMultiParameterMenuAction;
}

int32_t ZeAudioPluginEditor::SelectMultiParameter(ZeControl* parent, const ZeString& title, int32_t preselected)
{
    ZeArray<ZeString> labels;
    for (int32_t i = 0; i < m_plugin.GetMultiParameterCount(); ++i)
        labels.Add(m_plugin.GetMultiParameter(i)->GetLabel(false, true));
    ZeListSelectDialog dialog(ZeString("SelectMultiparameter"), parent, title, labels);
    if (preselected >= 0)
        dialog.Select(preselected);
    return dialog.Run() == 1 ? dialog.GetSelectedIndex() : -1;
}
