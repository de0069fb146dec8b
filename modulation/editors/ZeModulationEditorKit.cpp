// ZeModulationEditorKit: the editor side of the modulation parts, chosen by the part's kind, and the
// plug-in editor's modulation windows and panels.
//
// [SECTION] the parts' controls and windows
// [SECTION] the plug-in editor's modulation windows and panels
// [SECTION] installation
#include "modulation/editors/ZeModulationEditorKit.h"

#include "controls/ZeButton.h"
#include "core/text/ZeString.h"
#include "gui/layouts/ZeLayout.h"
#include "modulation/ZeModulationPartMaker.h"
#include "modulation/ZeModulatorBank.h"
#include "modulation/editors/ZeArpEditor.h"
#include "modulation/editors/ZeEasyScreen.h"
#include "modulation/editors/ZeLFOEditor.h"
#include "modulation/editors/ZeMIDISettingsWindow.h"
#include "modulation/editors/ZeModulationSourcePanel.h"
#include "modulation/editors/ZeModulatorsPanel.h"
#include "modulation/editors/ZeMultiParameterControls.h"
#include "modulation/editors/ZeMultiParameterEditor.h"
#include "modulation/editors/ZeMultiParameterManager.h"
#include "modulation/editors/ZeMultiParameterMenu.h"
#include "modulation/editors/ZeParamLockEditor.h"
#include "modulation/midi/ZeArp.h"
#include "modulation/midi/ZeMIDIControllerSet.h"
#include "modulation/midi/ZeParamLock.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "plugin/core/ZeAudioPlugin.h"

#include <algorithm>

// [SECTION] the parts' controls and windows ---------------------------------------------------------------

namespace
{
// Works on the first item only and may change the plug-in: an item without links is given a link
// and a new value here, and neither is taken back when the window closes. An item that already has
// links is opened untouched.
ZeControl* OpenDocumentedMultiParameter(ZeMultiParameterList& list)
{
    // Get(0) below needs an item, so an empty list answers null before it is reached.
    if (list.GetCount() == 0)
        return nullptr;
    ZeMultiParameter& first = list.Get(0);
    ZeAudioPlugin* plugin = list.GetPlugin();
    // The window shows the settings of the selected link: a multiparameter without one gets one
    // that leaves its target where it is. The multiparameters' own parameters head the host list;
    // the first target is the first parameter past them (a multiparameter linked to its own value
    // would feed itself).
    if (first.GetLinkCount() == 0)
    {
        // Ownership is decided by address against the three parameters of each item. A record
        // whose parameter is null therefore matches nothing and counts as not owned, which is why
        // the target is tested for null further down.
        const auto ownedByItem = [&list](const ZeParameter* parameter)
        {
            for (int32_t i = 0; i < list.GetCount(); ++i)
            {
                const ZeMultiParameter& multi = list.Get(i);
                if (parameter == &multi.Value || parameter == &multi.Enabled || parameter == &multi.Visible)
                    return true;
            }
            return false;
        };
        // With two multiparameters whose six parameters fill records 0 to 5, the scan stops at
        // index 6. The bound is tested before the record is read, so running off the end leaves
        // index equal to the record count.
        int32_t index = 0;
        while (index < plugin->GetRecordCount() && ownedByItem(plugin->GetRecord(index)->parameter))
            ++index;
        // If every record belongs to a multiparameter, no link is made and the window still opens,
        // on an item without links.
        if (index < plugin->GetRecordCount())
        {
            // The link spans 0 to 1, the scale of the normalised value read from the target below,
            // so that value can serve directly as the multiparameter's own. Another span would
            // need a conversion there.
            first.LinkParameter(index, 0.0, 1.0);
            first.CreateLinkParametersIfNeeded();
            ZeParameter* target = plugin->GetRecord(index)->parameter;
            const double value = target != nullptr ? target->GetNormalisedValue() : 0.0;
            // A target at 0.25 gives a value of 0.25 if the multiparameter's range contains it,
            // otherwise the nearer bound. This comes before UpdateActive so that the list is
            // updated with the matching value already in place.
            first.Value.SetValue(std::clamp(value, first.Value.GetMinimum(), first.Value.GetMaximum()));
            first.ResetTransitionState();
            list.UpdateActive();
        }
    }
    return ZeMultiParameterEditor::Open(first, -1);
}
} // namespace

void ZeModulationEditorKit::CreateEditorControls(ZePluginPart& part, ZeControl* panel, int32_t columns) const
{
    if (auto* bank = dynamic_cast<ZeModulatorBank*>(&part))
    {
        // A bank without modulators leaves the panel as it is, so ActualiseEditorControls must
        // cope with finding no modulators panel.
        if (panel == nullptr || bank->GetCount() == 0)
            return;
        // No pointer is kept here because the kit holds no state; later refreshes find the panel
        // again through ZeModulatorsPanel::GetPanel.
        auto* modulators = new ZeModulatorsPanel(panel, *bank->GetPlugin(), *bank, true, columns);
        ZeSideLayout::ZeSideLayout_Top(panel)->AddControl(modulators);
    }
    else if (auto* list = dynamic_cast<ZeMultiParameterList*>(&part))
    {
        // One row a multiparameter, whatever the panel's columns: a row is as wide as a column.
        ZeCreateMultiParameterButtons(*list->GetPlugin(), panel);
    }
    else
    {
        ZePluginEditorKit::CreateEditorControls(part, panel, columns);
    }
}

void ZeModulationEditorKit::ActualiseEditorControls(ZePluginPart& part) const
{
    if (auto* bank = dynamic_cast<ZeModulatorBank*>(&part))
    {
        // A bank without a panel is simply skipped; the base kit is not asked, since the part's
        // kind has already been recognised.
        if (ZeModulatorsPanel* panel = ZeModulatorsPanel::GetPanel(*bank))
            panel->ActualiseButtons();
    }
    else if (auto* list = dynamic_cast<ZeMultiParameterList*>(&part))
    {
        ZeActualiseMultiParameterControls(*list->GetPlugin(), false);
    }
    else
    {
        ZePluginEditorKit::ActualiseEditorControls(part);
    }
}

// Refreshes windows that are already open and opens none: both lookups may answer null, and then
// nothing happens. The modulator bank and the parameter lock have no branch here and go to the
// base kit.
void ZeModulationEditorKit::ActualisePartWindows(ZePluginPart& part) const
{
    if (auto* list = dynamic_cast<ZeMultiParameterList*>(&part))
    {
        if (ZeMultiParameterManager* manager = ZeMultiParameterManager::Find(list->GetPlugin()))
            manager->Repaint();
    }
    else if (auto* arp = dynamic_cast<ZeArp*>(&part))
    {
        if (ZeArpEditor* open = ZeArpEditor::Find(arp))
            open->Invalidate();
    }
    else
    {
        ZePluginEditorKit::ActualisePartWindows(part);
    }
}

void ZeModulationEditorKit::CloseItemEditors(ZePluginPart& part) const
{
    // The settings editors show one multiparameter each; the manager shows the list and stays.
    if (auto* list = dynamic_cast<ZeMultiParameterList*>(&part))
        ZeCloseMultiParameterEditors(list->GetPlugin(), false);
    else
        ZePluginEditorKit::CloseItemEditors(part);
}

void ZeModulationEditorKit::ResetItemEditors(ZePluginPart& part) const
{
    if (auto* list = dynamic_cast<ZeMultiParameterList*>(&part))
        ZeMultiParameterEditor::ResetAll(list->GetPlugin());
    else
        ZePluginEditorKit::ResetItemEditors(part);
}

// The MIDI controllers have no branch here and fall through to the base kit; their window is
// closed by CloseMIDISettings instead. For the multiparameters the flag is true, where
// CloseItemEditors passes false to spare the manager.
void ZeModulationEditorKit::CloseEditorWindows(ZePluginPart& part) const
{
    if (auto* bank = dynamic_cast<ZeModulatorBank*>(&part))
        // The panel goes with the editor's controls and clears its own pointer; the modulators'
        // windows sit outside the editor and are closed here.
        ZeLFOEditor::CloseAll(bank->GetPlugin());
    else if (auto* list = dynamic_cast<ZeMultiParameterList*>(&part))
        ZeCloseMultiParameterEditors(list->GetPlugin(), true);
    else if (auto* arp = dynamic_cast<ZeArp*>(&part))
        ZeArpEditor::OnEditorClosed(*arp, true);
    else if (auto* lock = dynamic_cast<ZeParamLock*>(&part))
        ZeParamLockEditor::CloseEditor(*lock, true);
    else
        ZePluginEditorKit::CloseEditorWindows(part);
}

void ZeModulationEditorKit::DestroyEditorControls(ZePluginPart& part) const
{
    // The multiparameter rows are the plug-in's until the editor forgets them.
    if (auto* list = dynamic_cast<ZeMultiParameterList*>(&part))
        ZeClearMultiParameterButtons(*list->GetPlugin());
    // Runs for every kind of part, the multiparameter list included, so the step above adds to the
    // closing and does not replace it. The call is virtual: a derived kit's own CloseEditorWindows
    // is used.
    CloseEditorWindows(part);
}

// Recognises the arpeggiator only, as ReopenEditorWindow does. A kind added to one of the two
// needs its branch in the other as well.
bool ZeModulationEditorKit::IsEditorWindowOpen(const ZePluginPart& part) const
{
    if (const auto* arp = dynamic_cast<const ZeArp*>(&part))
        return ZeArpEditor::Find(arp) != nullptr;
    return ZePluginEditorKit::IsEditorWindowOpen(part);
}

void ZeModulationEditorKit::ReopenEditorWindow(ZePluginPart& part) const
{
    if (auto* arp = dynamic_cast<ZeArp*>(&part))
        ZeArpEditor::ToggleEditor(*arp, false);
    else
        ZePluginEditorKit::ReopenEditorWindow(part);
}

void ZeModulationEditorKit::OpenSettingsWindow(ZePluginPart& part) const
{
    if (auto* lock = dynamic_cast<ZeParamLock*>(&part))
        ZeParamLockEditor::OpenEditor(*lock, false);
    else
        ZePluginEditorKit::OpenSettingsWindow(part);
}

void ZeModulationEditorKit::ToggleParameterLock(ZePluginPart& part, const ZeString& id) const
{
    if (auto* lock = dynamic_cast<ZeParamLock*>(&part))
        ZeParamLockEditor::ToggleParameterLock(*lock, id);
    else
        ZePluginEditorKit::ToggleParameterLock(part, id);
}

// Each recognised kind returns at once, so a null for an empty bank or list is the final answer
// and the base kit is not tried.
ZeControl* ZeModulationEditorKit::CreateDocumentedEditor(ZePluginPart& part) const
{
    if (auto* bank = dynamic_cast<ZeModulatorBank*>(&part))
        return bank->GetCount() > 0 ? ZeLFOEditor::Open(bank->Get(0), -1) : nullptr;
    if (auto* list = dynamic_cast<ZeMultiParameterList*>(&part))
        return OpenDocumentedMultiParameter(*list);
    if (auto* arp = dynamic_cast<ZeArp*>(&part))
        return ZeArpEditor::ToggleEditor(*arp, false);
    if (auto* lock = dynamic_cast<ZeParamLock*>(&part))
        return ZeParamLockEditor::OpenDocumentedEditor(*lock);
    // The toggle argument is left at false, so an open window is replaced; with true, it would be
    // closed and null returned.
    if (auto* controllers = dynamic_cast<ZeMIDIControllerSet*>(&part))
        return ZeMIDISettingsWindow::Open(controllers->GetPlugin(), 0, false);
    return ZePluginEditorKit::CreateDocumentedEditor(part);
}

void ZeModulationEditorKit::OnItemLearned(ZePluginPart& part, int32_t item) const
{
    // The item is not used for a multiparameter list: its views are refreshed for the whole
    // plug-in.
    if (auto* list = dynamic_cast<ZeMultiParameterList*>(&part))
        ZeMultiParameterMenu::RefreshViews(*list->GetPlugin());
    else
        ZePluginEditorKit::OnItemLearned(part, item);
}

// [SECTION] the plug-in editor's modulation windows and panels -------------------------------------------

bool ZeModulationEditorKit::BuildEasyScreen(ZeAudioPlugin& plugin, ZeControl& panel) const
{
    return ZeBuildEasyScreenControls(plugin, panel);
}

ZeControl* ZeModulationEditorKit::CreateSettingsPanel(ZeModulationSource& source, ZeControl* parent) const
{
    return ZeModulationSourcePanel::CreateSettingsPanel(source, parent);
}

void ZeModulationEditorKit::OnModulationMenuAction(ZeAudioPlugin& plugin, ModulationAction action, int32_t index,
                                                   int32_t item, int32_t link) const
{
    // The handlers are tried in order and the first to return true ends the search. If the
    // multiparameters return false and the modulators true, the base kit is not called; it gets
    // the action only after two refusals.
    if (!ZeMultiParameterMenu::OnModulationMenuAction(plugin, action, index, item, link) &&
        !ZeLFOEditor::OnModulationMenuAction(plugin, action, index, item, link))
        ZePluginEditorKit::OnModulationMenuAction(plugin, action, index, item, link);
}

void ZeModulationEditorKit::ShowMIDISettings(ZeAudioPlugin& plugin, int32_t controller, bool learn, bool toggle) const
{
    // The index runs on from the controllers into the note controllers: with 8 controllers, 10
    // selects the note controller at index 2. The result is dropped, as it is null when toggle
    // closes an open window.
    ZeMIDISettingsWindow::Open(&plugin, controller, learn, toggle);
}

void ZeModulationEditorKit::CloseMIDISettings(ZeAudioPlugin& plugin) const
{
    // Close is used rather than a lookup through Find, which no longer answers a window the user
    // has closed although it still has to be deleted.
    ZeMIDISettingsWindow::Close(&plugin);
}

ZeControl* ZeModulationEditorKit::CreateArpButton(ZeAudioPlugin& plugin, ZeControl* parent, bool withRandomize) const
{
    return ZeArpEditor::CreateArpButton(plugin, parent, withRandomize);
}

ZeControl* ZeModulationEditorKit::CreateParamLockButton(ZeAudioPlugin& plugin, ZeControl* parent) const
{
    return ZeCreateParamLockButton(plugin, parent);
}

void ZeModulationEditorKit::ActualiseParamLockButton(ZeAudioPlugin& plugin) const
{
    // Only the plug-in is passed, since CreateParamLockButton hands its button to the caller and
    // the kit remembers none.
    ZeActualiseEditorParamLockButton(plugin);
}

// [SECTION] installation -------------------------------------------------------------------------------------

void ZeModulationEditorKit::OnInstall() const noexcept
{
    // A derived kit that overrides OnInstall has to call this version, or the part maker below is
    // not set.
    ZePluginEditorKit::OnInstall();
    // Set on the class rather than on one plug-in, so it has to be in place before a plug-in makes
    // its parts.
    ZeAudioPlugin::SetPartMaker(&ZeModulationPartMaker::Get());
}
