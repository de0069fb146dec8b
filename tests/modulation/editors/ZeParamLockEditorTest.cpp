// Tests of the parameter lock editor and button: toggling, ending learning by the button, inserting
// after the selected row in the order picked, deleting with an empty list, retargeting (also by a
// double click on a row), and an
// unchecked row that stays listed but no longer locks; the button's state, its Enable box, menu button
// and place in the editor's toolbar; the window's icon buttons, learn switch, list caption and help.
#include "modulation/editors/ZeParamLockEditor.h"

#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/lists/ZeListBox.h"
#include "controls/lists/ZeListModel.h"
#include "controls/menus/ZeMenu.h"
#include "core/ZeEvent.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "dialogs/presets/ZePresetMenu.h"
#include "drawing/ZeContent.h"
#include "graphics/ZeBitmap.h"
#include "graphs/panels/ZeParameterSelectorWindow.h"
#include "gui/ZeCaptionButton.h"
#include "gui/windowing/ZeHeadlessWindowSystem.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZeParameterLink.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/editors/ZeLearnMenu.h"
#include "modulation/editors/ZeMultiParameterControls.h"
#include "modulation/midi/ZeParamLock.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "plugin/core/base/ZeUndoHistory.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/editors/window/ZeAudioPluginWindow.h"
#include "presets/ZePresetManager.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/controls/ZeStyleModuleScope.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace lockeditortest
{
struct Rig
{
    Rig()
        : plugin(new ZeGainTestPlugin(3))
    {
        plugin->SetHasParameterLock(true);
        host = std::make_unique<ZeTestHost>(plugin, 48000.0);
        plugin->Setup();
        lock = plugin->GetParamLock();
    }
    int32_t Extra(int32_t i) { return plugin->FindParameterObject(plugin->extras[static_cast<size_t>(i)]); }
    /// Opens the plug-in's editor with its full toolbar and answers the toolbar's lock button (null
    /// when either is missing).
    ZeButton* ShowToolbarLockButton()
    {
        plugin->GetEditorOptions().showToolbar = true;
        plugin->GetEditorRecord().pluginToolbarCollapsed = false;
        plugin->ShowEditor();
        ZeControl* shown = ZeAudioPluginEditor::Of(plugin)->GetPluginWindow();
        return shown != nullptr ? dynamic_cast<ZeButton*>(shown->FindControl(ZeString("ParamLock"))) : nullptr;
    }
    std::string Targets()
    {
        std::string s;
        for (int32_t i = 0; i < lock->GetLinkCount(); ++i)
            s += (i > 0 ? "," : "") + plugin->GetParameterID(lock->GetLink(i)->GetTargetIndex()).ToUTF8();
        return s;
    }
    ZeGainTestPlugin* plugin;
    std::unique_ptr<ZeTestHost> host;
    ZeParamLock* lock = nullptr;
};
} // namespace lockeditortest

using namespace lockeditortest;

TEST(ZeParamLockEditorTest, ButtonTogglesTheEditorAndEndsLearning)
{
    controlstest::StyledScope scope;
    Rig rig;
    auto window = scope.MakeWindow("Editor");
    ZeButton* button = ZeCreateParamLockButton(*rig.plugin, window.get());
    ASSERT_NE(button, nullptr);
    EXPECT_NE(button->FindControl(ZeString("Enable")), nullptr);

    EXPECT_NE(ZeParamLockEditor::OpenEditor(*rig.lock, true), nullptr);
    EXPECT_NE(ZeParamLockEditor::Find(rig.lock), nullptr);
    EXPECT_EQ(ZeParamLockEditor::OpenEditor(*rig.lock, true), nullptr);
    EXPECT_EQ(ZeParamLockEditor::Find(rig.lock), nullptr);

    rig.lock->StartLearn(true);
    ZeActualiseParamLockButton(*rig.plugin, *button);
    EXPECT_EQ(button->GetContentHandle()->GetText().ToUTF8(), "REC");
    EXPECT_EQ(ZeParamLockEditor::OpenEditor(*rig.lock, true), nullptr) << "a click while learning only ends it";
    EXPECT_FALSE(rig.lock->IsLearning());
    ZeActualiseParamLockButton(*rig.plugin, *button);
    EXPECT_EQ(button->GetContentHandle()->GetText().ToUTF8(), "Lock");

    ZeGainTestPlugin plain;
    EXPECT_EQ(ZeCreateParamLockButton(plain, window.get()), nullptr);
}

// A window the user closed (its own close button) is no longer open: the next click on the lock
// button opens a new one instead of only clearing the closed one away. A deleted window leaves no
// link in the lock's preset manager.
TEST(ZeParamLockEditorTest, AWindowClosedByTheUserOpensAgainAtTheNextClick)
{
    controlstest::StyledScope scope;
    Rig rig;
    ZeParamLockEditor* first = ZeParamLockEditor::OpenEditor(*rig.lock, true);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->flags.shown);
    first->CloseWindow();
    ZeParamLockEditor* second = ZeParamLockEditor::OpenEditor(*rig.lock, true);
    ASSERT_NE(second, nullptr) << "the click after closing opened nothing";
    EXPECT_TRUE(second->flags.shown);
    EXPECT_EQ(ZeParamLockEditor::Find(rig.lock), second);
    // The lock's preset menu opened at the window acts there; the window's end drops that link.
    ZePresetMenu::ShowPresetMenu(rig.lock->GetPresets(), second, false);
    ASSERT_EQ(rig.lock->GetPresets().GetMenuWindow(), second);
    EXPECT_EQ(ZeParamLockEditor::OpenEditor(*rig.lock, true), nullptr) << "a click on an open window closes it";
    EXPECT_EQ(ZeParamLockEditor::Find(rig.lock), nullptr);
    EXPECT_EQ(rig.lock->GetPresets().GetMenuWindow(), nullptr) << "the preset manager keeps the deleted window";
}

// The button is pressed while the lock is on and shows its own state while learning; its menu
// button (and a right click) opens the learn menu or, while learning, ends learning; the plug-in
// editor's toolbar carries it.
TEST(ZeParamLockEditorTest, TheButtonFollowsTheLockAndSitsInTheToolbar)
{
    stylescopetest::ModuleScope scope;
    ZeAudioPluginEditor::s_editorModule = &scope.module;
    {
        Rig rig;
        auto window = scope.MakeWindow("Editor");
        ZeButton* button = ZeCreateParamLockButton(*rig.plugin, window.get());
        ASSERT_NE(button, nullptr);
        auto* menu = dynamic_cast<ZeButton*>(button->FindControl(ZeString("Menu")));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(button->colorize, ZeColor::FromRGBA(127, 0, 0, 255));
        rig.lock->Enabled = true;
        EXPECT_TRUE(*button->switched.flag) << "pressed while the lock is on";
        rig.lock->Enabled = false;
        EXPECT_FALSE(*button->switched.flag);

        rig.lock->StartLearn(false);
        ZeActualiseParamLockButton(*rig.plugin, *button);
        EXPECT_EQ(button->fontIndex, 1);
        rig.lock->Enabled = true;
        EXPECT_FALSE(*button->switched.flag) << "its own state while learning";
        ZeControlEventArgs click{0, menu, {}};
        menu->clickEvent.ExecuteImmediately(click);
        EXPECT_FALSE(rig.lock->IsLearning()) << "the menu button ends learning";
        EXPECT_EQ(button->GetContentHandle()->GetText().ToUTF8(), "Lock");
        EXPECT_TRUE(*button->switched.flag);

        auto* toolbarButton = rig.ShowToolbarLockButton();
        ASSERT_NE(toolbarButton, nullptr);
        ZeControl* shown = ZeAudioPluginEditor::Of(rig.plugin)->GetPluginWindow();
        // The lock window's "Learn" switch starts and ends learning, and the toolbar button shows it;
        // the switch shows learning that starts or ends elsewhere (the learn menu, the lock button).
        {
            ZeParamLockEditor editor(rig.plugin, rig.lock);
            auto* learn = dynamic_cast<ZeButton*>(editor.FindControl(ZeString("Learn")));
            ASSERT_NE(learn, nullptr);
            EXPECT_TRUE(learn->switchable);
            for (const char* expected : {"REC", "Lock"})
            {
                learn->Click();
                ZeGlobalEventQueue().Run();
                EXPECT_EQ(rig.lock->IsLearning(), learn->IsSwitched());
                EXPECT_EQ(toolbarButton->GetContentHandle()->GetText().ToUTF8(), expected);
            }
            rig.lock->StartLearn(false); // the learn menu's "Learn"
            ZeActualiseParamLockButton(*rig.plugin, *toolbarButton);
            EXPECT_TRUE(learn->IsSwitched()) << "learning started from the menu";
            EXPECT_EQ(ZeParamLockEditor::OpenEditor(*rig.lock, true), nullptr); // the lock button's click
            ZeActualiseParamLockButton(*rig.plugin, *toolbarButton);
            EXPECT_FALSE(rig.lock->IsLearning());
            EXPECT_FALSE(learn->IsSwitched()) << "learning ended by the lock button";
            EXPECT_EQ(editor.GetList()->GetCaption(), ZeString("Parameters"));
            EXPECT_FALSE(editor.help.IsEmpty());
            EXPECT_EQ(editor.help, ZeFrameworkGlobals::Get().GetText(ZeString("F_ParamLock")));
            // Add and Delete show the standard add and delete icons.
            for (const auto& [id, icon] : {std::pair{"add", 12}, std::pair{"delete", 13}})
            {
                auto* button = dynamic_cast<ZeButton*>(editor.FindControl(ZeString::FromLatin1(id)));
                ASSERT_NE(button, nullptr) << id;
                const ZeContent* content = button->GetContentHandle()->Get();
                ASSERT_NE(content, nullptr) << id;
                EXPECT_EQ(content->pictureKind, 2) << id;
                EXPECT_EQ(content->pictureIndex, icon) << id;
                EXPECT_TRUE(button->GetContentHandle()->GetText().IsEmpty()) << id;
            }
            editor.ShowWindow();
            editor.LayoutWindow();
            scope.system->Frame(&editor);
            if (ZeBitmap* painted = scope.system->GetBackBuffer(&editor))
                painted->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("param-lock-window.png")));
        }
        shown->LayoutWindow();
        shown->Invalidate();
        scope.system->Frame(shown);
        if (ZeBitmap* painted = scope.system->GetBackBuffer(shown))
            painted->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("param-lock-toolbar.png")));
        rig.plugin->DestroyPluginWindow();
    }
    ZeAudioPluginEditor::s_editorModule = nullptr;
}

// The button's inner "Enable" box and the button itself show the lock's one switch, whichever of
// them or the lock itself changes it: a click on the button switches the lock (as a switchable
// button does), the box switches it too, and a reset of the lock switches it off; a window's
// state does not switch it.
TEST(ZeParamLockEditorTest, TheEnableBoxAndTheButtonShowTheSameSwitch)
{
    controlstest::StyledScope scope;
    Rig rig;
    auto window = scope.MakeWindow("Editor");
    ZeButton* button = ZeCreateParamLockButton(*rig.plugin, window.get());
    ASSERT_NE(button, nullptr);
    auto* enable = dynamic_cast<ZeCheckBox*>(button->FindControl(ZeString("Enable")));
    ASSERT_NE(enable, nullptr);
    ASSERT_FALSE(rig.lock->Enabled);

    // A click on the button opens the lock's window; it does not switch the lock.
    button->Click();
    EXPECT_FALSE(rig.lock->Enabled) << "a click to look at the list switched the lock on";
    rig.lock->Enabled = true;
    button->Click();
    EXPECT_TRUE(rig.lock->Enabled) << "a click to look at the list switched the lock off";
    rig.lock->Enabled = false;

    button->SetSwitched(true); // the pressed look is the lock's own flag
    EXPECT_TRUE(rig.lock->Enabled);
    EXPECT_TRUE(enable->IsChecked()) << "the box shows the lock switched on by the button";
    enable->Toggle();
    EXPECT_FALSE(rig.lock->Enabled);
    EXPECT_FALSE(button->IsSwitched());
    enable->Toggle();
    EXPECT_TRUE(rig.lock->Enabled);
    EXPECT_TRUE(button->IsSwitched());
    // The window's state leaves the switch to the plug-in's settings: a window without a saved
    // state gives the box no default to write into the lock.
    button->LoadDefaultState();
    EXPECT_TRUE(rig.lock->Enabled);
    rig.lock->Reset();
    EXPECT_FALSE(rig.lock->Enabled);
    EXPECT_FALSE(enable->IsChecked()) << "the box shows the reset lock switched off";
}

// A right click on the toolbar's lock button opens the learn menu; "Clear & Learn" empties the list
// and the button shows "REC" until learning ends, which a click on the button does.
TEST(ZeParamLockEditorTest, ClearAndLearnFromTheButtonsMenuShowsRecUntilTheButtonEndsIt)
{
    stylescopetest::ModuleScope scope;
    ZeAudioPluginEditor::s_editorModule = &scope.module;
    {
        Rig rig;
        rig.lock->Lock(rig.Extra(0));
        ZeButton* button = rig.ShowToolbarLockButton();
        ASSERT_NE(button, nullptr);

        ZeControlEventArgs rightClick{0, button, {}};
        button->RightClickEvent.ExecuteImmediately(rightClick);
        auto* menu = dynamic_cast<ZeLearnMenu*>(ZeMenuOwnerSlot::Find(button->window));
        ASSERT_NE(menu, nullptr) << "the learn menu is open";
        menu->OnItemChosen(ZeLearnMenu::kClearAndLearn);
        ZeGlobalEventQueue().Run();
        EXPECT_TRUE(rig.lock->IsLearning());
        EXPECT_EQ(rig.lock->GetLinkCount(), 0) << "the list is emptied";
        EXPECT_EQ(button->GetContentHandle()->GetText().ToUTF8(), "REC");

        ZeControlEventArgs click{0, button, {}};
        button->clickEvent.ExecuteImmediately(click);
        EXPECT_FALSE(rig.lock->IsLearning()) << "the click ends learning";
        EXPECT_EQ(ZeParamLockEditor::Find(rig.lock), nullptr) << "and opens nothing";
        EXPECT_EQ(button->GetContentHandle()->GetText().ToUTF8(), "Lock");
        rig.plugin->DestroyPluginWindow();
    }
    ZeAudioPluginEditor::s_editorModule = nullptr;
}

TEST(ZeParamLockEditorTest, AddDeleteRetargetAndSwitchRows)
{
    controlstest::StyledScope scope;
    Rig rig;
    ZeParamLockEditor editor(rig.plugin, rig.lock);
    ZeControlEventArgs args{};
    editor.DeleteSelected();
    EXPECT_EQ(rig.lock->GetLinkCount(), 0) << "deleting with an empty list does nothing";

    editor.AddParameters({rig.Extra(0)});
    editor.AddParameters({rig.Extra(1)});
    EXPECT_EQ(rig.Targets(), "1,2");
    // With the first row selected, two picks go after it in the order picked.
    editor.GetList()->SelectIndex(0, false);
    editor.GetList()->SelectionChangedEvent.ExecuteImmediately(args);
    editor.AddParameters({rig.Extra(2), rig.Extra(1)});
    EXPECT_EQ(rig.Targets(), "1,3,2,2");
    EXPECT_EQ(editor.GetSelected(), 2);
    EXPECT_EQ(editor.GetList()->GetItems().GetCount(), 4);

    editor.DeleteSelected();
    EXPECT_EQ(rig.Targets(), "1,3,2");
    editor.RetargetSelected(-1);
    EXPECT_EQ(rig.Targets(), "1,3,2");
    editor.RetargetSelected(rig.Extra(0));
    EXPECT_EQ(rig.Targets(), "1,3,1");

    // An unchecked row stays but locks nothing.
    rig.lock->Enabled = true;
    EXPECT_TRUE(rig.lock->IsLocked(ZeString("3")));
    editor.GetList()->SetItemCheck(1, 0, false);
    editor.GetList()->CheckChangedEvent.ExecuteImmediately(args);
    EXPECT_EQ(rig.lock->GetLinkCount(), 3);
    EXPECT_FALSE(rig.lock->IsLocked(ZeString("3")));
}

// Without the full toolbar the lock button sits in the utilities' "LFOs" panel; with it, only the
// toolbar has one.
TEST(ZeParamLockEditorTest, TheButtonSitsInTheUtilitiesWithoutTheToolbar)
{
    stylescopetest::ModuleScope scope;
    ZeAudioPluginEditor::s_editorModule = &scope.module;
    for (const bool toolbar : {false, true})
    {
        SCOPED_TRACE(toolbar ? "toolbar" : "compact");
        Rig rig;
        rig.plugin->GetEditorOptions().hasRightPanel = true;
        rig.plugin->GetEditorOptions().showToolbar = toolbar;
        rig.plugin->GetEditorRecord().pluginToolbarCollapsed = false;
        rig.plugin->ShowEditor();
        ZeControl* window = ZeAudioPluginEditor::Of(rig.plugin)->GetPluginWindow();
        ASSERT_NE(window, nullptr);
        ZeControl* lfos = window->FindControl(ZeString("LFOs"));
        ASSERT_NE(lfos, nullptr);
        EXPECT_EQ(lfos->FindControl(ZeString("ParamLock")) != nullptr, !toolbar);
        EXPECT_NE(window->FindControl(ZeString("ParamLock")), nullptr);
        rig.plugin->DestroyPluginWindow();
    }
    ZeAudioPluginEditor::s_editorModule = nullptr;
}

// The parameter menu's "Lock" locks the parameter (switching the lock on) and unlocks it again, and
// "Parameter lock settings" opens the lock's window.
TEST(ZeParamLockEditorTest, TheParameterMenuLocksUnlocksAndOpensTheSettings)
{
    controlstest::StyledScope scope;
    Rig rig;
    const int32_t index = rig.Extra(1);
    const ZeString id = rig.plugin->GetParameterID(index);
    ASSERT_FALSE(rig.lock->Enabled);
    ZeAudioPluginEditor::Of(rig.plugin)->OnParameterMenu(index, 5);
    EXPECT_TRUE(rig.lock->Enabled);
    EXPECT_TRUE(rig.plugin->IsParameterLocked(id));
    EXPECT_EQ(rig.Targets(), id.ToUTF8());
    ZeAudioPluginEditor::Of(rig.plugin)->OnParameterMenu(index, 5);
    EXPECT_FALSE(rig.plugin->IsParameterLocked(id));
    EXPECT_EQ(rig.lock->GetLinkCount(), 1) << "the link stays, no longer locking";
    ZeAudioPluginEditor::Of(rig.plugin)->OnParameterMenu(index, 5);
    EXPECT_TRUE(rig.plugin->IsParameterLocked(id)) << "the same link locks again";
    EXPECT_EQ(rig.lock->GetLinkCount(), 1);
    ASSERT_EQ(ZeParamLockEditor::Find(rig.lock), nullptr);
    ZeAudioPluginEditor::Of(rig.plugin)->OnParameterMenu(index, 6);
    EXPECT_NE(ZeParamLockEditor::Find(rig.lock), nullptr);
    ZeParamLockEditor::CloseEditor(*rig.lock, true);
}

// A multiparameter locked or unlocked on its own control (the Easy screen, a custom GUI) shows at once
// in the lock's open window.
TEST(ZeParamLockEditorTest, TheOpenWindowFollowsAMultiparameterLockedOnItsControl)
{
    controlstest::StyledScope scope;
    auto* plugin = new ZeGainTestPlugin(3, 2);
    plugin->SetHasParameterLock(true);
    ZeTestHost host(plugin, 48000.0);
    plugin->Setup();
    ZeParamLockEditor editor(plugin, plugin->GetParamLock());
    ASSERT_EQ(editor.GetList()->GetItems().GetCount(), 0);
    ZeMultiParameter& m = *ZePluginModulation(*plugin).GetMultiParameter(0);
    ZeMultiParameterControls::ToggleLock(m);
    EXPECT_EQ(editor.GetList()->GetItems().GetCount(), 1);
    ZeMultiParameterControls::ToggleLock(m);
    EXPECT_EQ(editor.GetList()->GetItems().GetCount(), 0);
}

TEST(ZeParamLockEditorTest, RowsShowNameOrDescriptionAndTheSelectionFollowsTheCount)
{
    controlstest::StyledScope scope;
    Rig rig;
    ZeParamLockEditor editor(rig.plugin, rig.lock);
    EXPECT_EQ(editor.GetSelected(), -1) << "a lock without links selects nothing";
    EXPECT_EQ(editor.GetList()->GetItems().GetCount(), 0);

    editor.AddParameters({rig.Extra(0), rig.Extra(1)});
    ZeParameterLink& first = *rig.lock->GetLink(0);
    auto rowText = [&](int32_t row) { return editor.GetList()->GetItem(row)->GetContent().GetText().ToUTF8(); };
    const std::string description = first.GetTargetDisplayName().ToUTF8();
    EXPECT_EQ(rowText(0), description);
    first.SetName(ZeString("Locked cutoff"));
    first.SetTargetName(ZeString());
    editor.UpdateLinkControls();
    EXPECT_EQ(rowText(0), "Locked cutoff") << "a link's own name wins";
    EXPECT_EQ(first.GetTargetName(), rig.plugin->GetParameterID(first.GetTargetIndex()))
        << "a missing target name is filled from the target's id";
    first.SetName(ZeString());
    editor.UpdateLinkControls();
    EXPECT_EQ(rowText(0), description);

    // Deleting the selected last row selects the new last; deleting the only one selects nothing.
    editor.GetList()->SelectIndex(1, false);
    ZeControlEventArgs args{};
    editor.GetList()->SelectionChangedEvent.ExecuteImmediately(args);
    ASSERT_EQ(editor.GetSelected(), 1);
    editor.DeleteSelected();
    EXPECT_EQ(editor.GetSelected(), 0);
    editor.DeleteSelected();
    EXPECT_EQ(editor.GetSelected(), -1);
    EXPECT_EQ(editor.GetList()->ownSelection, -1);
}

namespace lockeditortest
{
int32_t g_chooserRuns = 0;
int64_t g_pick = -1;
int32_t AnswerChooser(ZeControl& control)
{
    ++g_chooserRuns;
    if (g_pick < 0)
        return 2;
    static_cast<ZeParameterSelectorWindow&>(control).SetSelectedValue(static_cast<uint64_t>(g_pick));
    return 1;
}
} // namespace lockeditortest

// A double click on a row lets the parameter chooser pick the row's new target: nothing with an
// empty list, nothing when cancelled, and a pick keeps the row's place, its check and the lock's
// state.
TEST(ZeParamLockEditorTest, ADoubleClickOnARowChoosesItsTarget)
{
    controlstest::StyledScope scope;
    Rig rig;
    ZeParamLockEditor editor(rig.plugin, rig.lock);
    ZeAudioPluginEditor::s_selectorShown = &AnswerChooser;
    g_chooserRuns = 0;
    ZeControlEventArgs args{};
    editor.GetList()->ItemActivatedEvent.ExecuteImmediately(args);
    EXPECT_EQ(g_chooserRuns, 0) << "an empty list opens no chooser";

    editor.AddParameters({rig.Extra(0), rig.Extra(1)});
    rig.lock->GetLink(1)->m_enabled = false;
    editor.UpdateLinkControls();
    rig.lock->Enabled = true;
    ASSERT_EQ(editor.GetSelected(), 1);
    struct Case
    {
        int64_t pick;
        const char* targets;
    } cases[] = {{-1, "1,2"}, {rig.Extra(2), "1,3"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pick);
        g_pick = c.pick;
        // The list's double-click event, which a double click on the row raises (Return raises the
        // activation event, above).
        editor.GetList()->DoubleClickEvent.ExecuteImmediately(args);
        EXPECT_EQ(rig.Targets(), c.targets);
        EXPECT_EQ(editor.GetSelected(), 1);
        EXPECT_FALSE(rig.lock->GetLink(1)->m_enabled) << "the row keeps its check";
        EXPECT_EQ(editor.GetList()->GetItems().GetItem(1)->GetCheck(), 0);
        EXPECT_TRUE(rig.lock->Enabled) << "the lock's state comes back";
    }
    EXPECT_EQ(g_chooserRuns, 2);
    EXPECT_NE(editor.GetList()->GetItems().GetItem(1)->GetContent().GetText().Find(ZeString("3")), -1)
        << "the row shows its new target";
    ZeAudioPluginEditor::s_selectorShown = nullptr;
}

// Links learned while the window shows reach its list through the lock's changed event, and a
// window laid out again lists the links as they are.
TEST(ZeParamLockEditorTest, TheListFollowsLearnedLinksAndANewLayout)
{
    controlstest::StyledScope scope;
    Rig rig;
    ZeParamLockEditor editor(rig.plugin, rig.lock);
    ZeGlobalEventQueue().Run();
    rig.lock->StartLearn(false);
    rig.lock->LearnValue(rig.Extra(1), 0.25);
    EXPECT_EQ(editor.GetList()->GetItems().GetCount(), 0) << "the change is posted";
    ZeGlobalEventQueue().Run();
    ASSERT_EQ(editor.GetList()->GetItems().GetCount(), 1);

    // A link added without an announcement shows at the next layout.
    rig.lock->Lock(rig.Extra(2));
    ASSERT_EQ(editor.GetList()->GetItems().GetCount(), 1);
    editor.UpdateClipRect();
    EXPECT_EQ(editor.GetList()->GetItems().GetCount(), 2);
    EXPECT_EQ(editor.GetSelected(), 0);
    rig.lock->StopLearn();
    ZeGlobalEventQueue().Run();
}

// A layout pass only tries the lock's lock: while another thread holds it (a learn from the MIDI
// side) the list is left as it is and the window does not stall; the next pass shows the links.
// An announced change waits for the lock.
TEST(ZeParamLockEditorTest, ALayoutPassSkipsTheListWhileTheLinksAreHeld)
{
    controlstest::StyledScope scope;
    Rig rig;
    ZeParamLockEditor editor(rig.plugin, rig.lock);
    ZeGlobalEventQueue().Run();
    ASSERT_EQ(editor.GetList()->GetItems().GetCount(), 0);
    rig.lock->Lock(rig.Extra(1));

    std::promise<void> held, release;
    std::thread holder(
        [&]
        {
            rig.lock->GetLock().Lock(true, 1, false);
            held.set_value();
            release.get_future().wait();
            rig.lock->GetLock().Unlock(1);
        });
    held.get_future().wait();
    editor.UpdateClipRect();
    EXPECT_EQ(editor.GetList()->GetItems().GetCount(), 0) << "the busy lock skips the refresh";
    release.set_value();
    holder.join();

    editor.UpdateClipRect();
    EXPECT_EQ(editor.GetList()->GetItems().GetCount(), 1);
    rig.lock->Lock(rig.Extra(2));
    editor.GuardedRefresh(rig.lock, ZeParamLockEditor::RefreshCause::Announced, 1);
    EXPECT_EQ(editor.GetList()->GetItems().GetCount(), 2);
    EXPECT_EQ(editor.GetSelected(), 1) << "the refresh selects the row it is given";
    ZeGlobalEventQueue().Run();
}

// The lock's own presets: the window offers them; a preset holds "Enabled" and the links in its
// "Data" and, applied through the lock's preset manager, replaces them in one undo step and shows
// in the list; a preset without its data loads as an empty lock.
TEST(ZeParamLockEditorTest, TheLocksOwnPresetsKeepItsLinksAndShowWhenLoaded)
{
    controlstest::StyledScope scope;
    Rig rig;
    ZeParamLockEditor editor(rig.plugin, rig.lock);
    bool offered = false;
    for (const ZeCaptionButton* button : editor.captionButtons)
        offered = offered || button->id == ZeString("Presets");
    EXPECT_TRUE(offered);
    editor.AddParameters({rig.Extra(0), rig.Extra(1)});
    rig.lock->Enabled = true;
    ZeXMLElement preset(ZeString("preset"));
    ASSERT_TRUE(rig.lock->SavePreset(preset, 0, nullptr, true, ZeString()));
    ASSERT_NE(preset.FindSubItem(ZeString("Data")), nullptr);

    editor.DeleteSelected();
    rig.lock->Enabled = false;
    ASSERT_EQ(rig.Targets(), "1");
    const int32_t undo = rig.plugin->GetUndoHistory().GetCount();
    ASSERT_TRUE(rig.lock->GetPresets().ApplyPreset(preset, &editor));
    EXPECT_EQ(rig.Targets(), "1,2");
    EXPECT_TRUE(rig.lock->Enabled);
    EXPECT_EQ(editor.GetList()->GetItems().GetCount(), 2) << "the list shows the loaded links";
    EXPECT_EQ(rig.plugin->GetUndoHistory().GetCount(), undo + 1);

    ZeXMLElement bare(ZeString("preset"));
    EXPECT_TRUE(rig.lock->GetPresets().ApplyPreset(bare, &editor));
    EXPECT_EQ(rig.Targets(), "");
    EXPECT_FALSE(rig.lock->Enabled);
    EXPECT_EQ(editor.GetList()->GetItems().GetCount(), 0) << "the list shows the emptied lock";
    EXPECT_EQ(rig.plugin->GetUndoHistory().GetCount(), undo + 2);
}
