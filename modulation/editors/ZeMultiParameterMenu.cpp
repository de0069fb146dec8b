// ZeMultiParameterMenu: a multiparameter's rows of the learn menu and their commands, insert and
// delete from the menu, the quick learn's hand-over to the editor and the parameter menu's
// multiparameter actions.
#include "modulation/editors/ZeMultiParameterMenu.h"

#include "controls/ZeButton.h"
#include "core/ZeColor.h"
#include "core/ZeException.h"
#include "core/settings/ZeGlobalSettings.h"
#include "core/text/format/ZeFormatter.h"
#include "dialogs/ZeMessageDialog.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControl.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/editors/ZeLearnActions.h"
#include "modulation/editors/ZeLearnMenu.h"
#include "modulation/editors/ZeMultiParameterControls.h"
#include "modulation/editors/ZeMultiParameterEditor.h"
#include "modulation/editors/ZeMultiParameterManager.h"
#include "modulation/midi/ZeMIDIControllerSet.h"
#include "modulation/midi/ZeParamLock.h"
#include "modulation/multiparameters/ZeMultiParameterList.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/editors/window/ZePluginEditorKit.h"

#include <algorithm>
#include <vector>

namespace
{
// Builds a multiparameter's rows in the learn menu and runs the command behind each row. The rows
// and the commands are tied together by integer codes alone, so a code given to a button must have
// its case in OnMenuCommand. Insert and delete close the open editors, move a multiparameter in
// the plug-in's list, bring the plug-in up to date and then refresh the views. The plug-in menu's
// actions take a separate entry point but end in the same refresh helper. No state is kept here:
// the plug-in is reached through the multiparameter or passed in.
ZeString Latin(const char* text)
{
    return ZeString::FromLatin1(text);
}

// With a null plug-in the box gets no parent window instead of failing.
void ShowMenuError(ZeAudioPlugin* plugin, const ZeString& message)
{
    ShowErrorBox(plugin != nullptr ? plugin->GetEditorWindow() : nullptr, ZeContentPtr(message, 0), ZeString());
}

// A menu button of the learn popup that ends it with its code.
ZeButton* AddMenuButton(ZeLearnMenu& menu, ZeLayout* row, const char* caption, int32_t code, const char* help)
{
    // The caption serves twice, as the button's first text argument and as its visible content, so
    // changing a caption changes both.
    auto* button = ZeButton::ZeButton_MenuItem(&menu, Latin(caption), ZeContentPtr(Latin(caption), 24), code);
    if (help != nullptr)
        button->SetHelp(Latin(help));
    row->AddControl(button);
    return button;
}

// SetColorizeControls takes an array, so the single button is wrapped in one.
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
    // Find answers null when no manager is open; after an insert or delete the manager has already
    // been closed, so this step then has nothing to do.
    if (ZeMultiParameterManager* manager = ZeMultiParameterManager::Find(plugin))
        manager->Repaint();
}
} // namespace

// [SECTION] the menu -----------------------------------------------------------------------------------

void ZeMultiParameterMenu::OpenMenu(ZeMultiParameter& multi, ZeControl* at, bool full)
{
    ShowLearnMenu(multi, at, full);
}

// Fills the menu row by row. The order of the steps matters for the layouts: the third row is
// repositioned while it is still the last entry, before the final row is created.
void ZeMultiParameterMenu::AddMenuEntries(ZeMultiParameter& multi, ZeLearnMenu& menu, bool full)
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
    // The layout just created is taken to be the last entry. With four layouts, index 3 is removed
    // and put back at index 2, which pushes the former index 2 to 3. With three, the last index is
    // already 2 and nothing has to move.
    if (menu.layouts.Count() > 3)
    {
        menu.layouts.RemoveAt(menu.layouts.Count() - 1, true, false);
        menu.layouts.Insert(2, third);
    }
    // The MIDI row needs a plug-in, a controller set and at least one controller; if one of them
    // is lacking, the row is left out.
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
    // Created only now because the repositioning above removes whatever layout is last; made
    // earlier, this row would have been taken instead of the third.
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

// Dispatches on the codes given in AddMenuEntries. The unnamed flag has no influence, so a command
// runs the same way whether or not the menu was opened in full.
void ZeMultiParameterMenu::OnMenuCommand(ZeMultiParameter& multi, int32_t code, bool /*full*/)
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
        // The question comes before the undo guard, so declining leaves without opening an undo
        // step.
        if (AskQuestion(plugin->GetEditorWindow(),
                        ZeContentPtr(Latin("Are you sure you want to reset all multiparameters?"), 0), false,
                        ZeString()))
        {
            // One guard spans the whole loop, so the resets share an undo step instead of each
            // having its own.
            ZeUndoStoreGuard undo(plugin);
            for (int32_t i = 0; i < plugin->GetMultiParameterCount(); ++i)
                ZePluginModulation(*plugin).GetMultiParameter(i)->Reset();
            // Runs once after the loop, when the last multiparameter has been reset, and before
            // the views are refreshed.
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
            // The index counts from 0 and the text from 1: index 0 gives "Multiparameter 1".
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
    case 32: InsertEmptyHere(multi); break;
    case 33: DeleteAndMoveToEnd(multi); break;
    case 34:
        // The plug-in's detect-assignable analysis, which the developer tools provide.
        ZePluginEditorKit::Get().RunDeveloperTool(*plugin, ZeString("Fix assignables"));
        break;
    case 900:
    {
        ZeString report;
        try
        {
            // A ZeException leaves the case after its error box; otherwise the empty report would
            // also bring up the box saying that there are none.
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

// Searches from the last position down to the one after this multiparameter and takes the first
// that is not in use. With 8 positions, this one at index 2, 7 in use and 6 free, it calls
// MoveTo(6, 2). Positions before this one are not considered, and for the last multiparameter the
// loop does not run at all, so the message appears.
bool ZeMultiParameterMenu::InsertEmptyHere(ZeMultiParameter& multi)
{
    ZeAudioPlugin* plugin = multi.GetPlugin();
    const int32_t count = plugin->GetMultiParameterCount();
    for (int32_t i = count - 1; i > multi.GetIndex(); --i)
    {
        if (ZePluginModulation(*plugin).GetMultiParameter(i)->IsInUse())
            continue;
        // The editors and the manager are closed only once a free position is found, and before
        // the move changes which multiparameter stands where. A failed search leaves them open.
        ZeCloseMultiParameterEditors(plugin, true);
        plugin->GetMultiParameters()->MoveTo(i, multi.GetIndex());
        plugin->ActualiseAfterChange();
        RefreshEditor(plugin);
        return true;
    }
    ShowMenuError(plugin, Latin("Sorry, there are no more empty multiparameters left."));
    return false;
}

// The undo guard is opened before the reset, so clearing and moving belong to one step. The index
// is read when MoveTo is called, and the target is the count less one: with 8 positions, index 7.
void ZeMultiParameterMenu::DeleteAndMoveToEnd(ZeMultiParameter& multi)
{
    ZeAudioPlugin* plugin = multi.GetPlugin();
    ZeUndoStoreGuard undo(plugin);
    multi.Reset();
    ZeCloseMultiParameterEditors(plugin, true);
    plugin->GetMultiParameters()->MoveTo(multi.GetIndex(), plugin->GetMultiParameterCount() - 1);
    plugin->ActualiseAfterChange();
    RefreshEditor(plugin);
}

// [SECTION] the plug-in menu's multiparameter actions --------------------------------------------------

bool ZeMultiParameterMenu::OnModulationMenuAction(ZeAudioPlugin& plugin, ZePluginEditorKit::ModulationAction action,
                                                  int32_t index, int32_t item, int32_t link)
{
    using Action = ZePluginEditorKit::ModulationAction;
    // May be null, which the manager action does not mind since it passes only the number. The two
    // other actions check it and still answer true, because true means the action was recognised,
    // not that something was done.
    ZeMultiParameter* multi = ZePluginModulation(plugin).GetMultiParameter(item);
    switch (action)
    {
    case Action::MultiParameterManager:
        ZeMultiParameterManager::Open(plugin.GetEditorWindow(), &plugin, item);
        return true;
    case Action::MultiParameterSettings:
        if (multi != nullptr)
            ZeMultiParameterEditor::Open(*multi, link);
        return true;
    case Action::AssignMultiParameter:
        if (multi == nullptr)
            return true;
        // A multiparameter that already has links keeps them and gains one more, over the full
        // range 0 to 1. One without links goes through the quick learn instead, which is given the
        // value's default.
        if (multi->GetLinkCount() > 0)
        {
            // The guard's scope ends with this branch, so the undo step is closed before the
            // refresh and before the settings window opens.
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
        // Passes -1 where the settings action passes its link argument, so no particular link is
        // named here.
        ZeMultiParameterEditor::Open(*multi, -1);
        return true;
    default: return false;
    }
}

// Makes the refresh helper, which is private to this source file, reachable for callers elsewhere.
void ZeMultiParameterMenu::RefreshViews(ZeAudioPlugin& plugin)
{
    RefreshEditor(&plugin);
}

// [SECTION] the learn menu's rows of a multiparameter ---------------------------------------------------

void ZeAddLearnMenuEntries(ZeMultiParameter& owner, ZeLearnMenu& menu, bool flag)
{
    // Free function that hands a multiparameter's menu to the class, so rows and codes are defined
    // in one place.
    ZeMultiParameterMenu::AddMenuEntries(owner, menu, flag);
}

// The counterpart for commands: code must be one that AddMenuEntries gave out, and others fall
// through to the default case without effect.
void ZeRunLearnMenuCommand(ZeMultiParameter& owner, int32_t code, bool flag)
{
    ZeMultiParameterMenu::OnMenuCommand(owner, code, flag);
}
