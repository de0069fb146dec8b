// Tests of the modulators panel: its buttons, enable boxes and bank menu button, the button states,
// smart learn, the master switch of the bank menu with the targets' restore, and the editor's
// "LFOs" panel filled through the bank.
#include "modulation/editors/ZeModulatorsPanel.h"

#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/menus/ZeMenu.h"
#include "core/ZeEvent.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "core/threads/ZeLock.h"
#include "gui/ZeCaptionButton.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZeWindows.h"
#include "modulation/ZeLFO.h"
#include "modulation/ZeModulatorBank.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/editors/ZeLFOEditor.h"
#include "modulation/editors/ZeLearnMenu.h"
#include "plugin/core/base/ZeUndoHistory.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "tests/graphs/ZeGraphsTestSupport.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeTestSupport.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace
{
/// A gain plug-in with three modulators; the first targets the gain.
struct ModulatorsPanelFixture
{
    // Declared before the window because the window's initialiser calls MakeWindow on it. Members
    // are destroyed in reverse order, so the window and the host go before the scope does.
    controlstest::StyledScope scope;
    ZeGainTestPlugin* plugin = new ZeGainTestPlugin();
    ZeTestHost host{plugin, 48000.0};
    std::unique_ptr<ZeControl> window = scope.MakeWindow("Editor");
    int32_t gainIndex = -1;

    ModulatorsPanelFixture()
    {
        // The modulators are created before Setup and the gain's index is looked up after it,
        // because AddLink below needs that index. Only modulator 0 gets a link, and later tests
        // count on this when they expect one link on it.
        plugin->CreateModulators(3);
        plugin->Setup();
        gainIndex = plugin->FindParameterObject(&plugin->gain);
        ZePluginModulation(*plugin).GetModulator(0)->AddLink(gainIndex);
        graphstest::ShowHeadless(scope, *window);
    }
    ZeModulatorBank& Bank() { return *plugin->GetModulatorBank(); }
    /// The learn menu open over the editor window (null when none).
    ZeLearnMenu* LearnMenu() { return dynamic_cast<ZeLearnMenu*>(ZeMenuOwnerSlot::Find(window.get())); }
    /// Smart learn on the modulator, then the code chosen in the learn menu it opened.
    void LearnThroughMenu(ZeModulatorsPanel& panel, int32_t index, int32_t code)
    {
        // SmartLearn goes through the panel's RunAction rather than being called bare. It only
        // opens the menu; the learn or reset itself follows from the code passed to OnItemChosen.
        panel.RunAction([&] { panel.SmartLearn(index); });
        ZeLearnMenu* menu = LearnMenu();
        // A failed ASSERT returns from this helper only, not from the calling test, so callers
        // still have to check the state they expect.
        ASSERT_NE(menu, nullptr) << "smart learn opens the learn menu";
        menu->OnItemChosen(code);
        // Drains the global event queue so that whatever the choice posted has run before the
        // caller looks at the modulator or the buttons.
        ZeGlobalEventQueue().Run();
    }
    // Joins each button's text and text colour index as "text/colour ". The tests expect colour 0
    // for off, 3 for on and 2 while learning. One entry such as "Mod 1/0 " is 8 characters long,
    // so substr(0, 8) elsewhere picks out the first button.
    std::string Captions(ZeModulatorsPanel& panel)
    {
        std::string s;
        for (ZeButton* b : panel.buttons)
            s += b->GetContentHandle()->GetText().ToUTF8() + "/" +
                 std::to_string(b->GetContentHandle()->Get()->textColorIndex) + " ";
        return s;
    }
};
} // namespace

TEST(ZeModulatorsPanelTest, ButtonsBoxesAndMenu)
{
    ModulatorsPanelFixture f;
    ZeModulatorsPanel panel(f.window.get(), *f.plugin, f.Bank(), false, 2);
    EXPECT_EQ(ZeModulatorsPanel::GetPanel(f.Bank()), &panel);
    ASSERT_EQ(panel.buttons.size(), 3u);
    for (const char* id : {"lfo0", "lfo1", "lfo2", "enable0", "enable2", "Menu", "LFOMenu"})
        EXPECT_NE(panel.FindControl(ZeString::FromUTF8(id)), nullptr) << id;
    EXPECT_EQ(panel.presets.GetPresetName(), ZeString("ZeModulators"));
    // Modulator 0 already has a link to the gain, yet it shows colour 0 like the others: the
    // colour follows the enable switch, not the links.
    EXPECT_EQ(f.Captions(panel), "Mod 1/0 Mod 2/0 Mod 3/0 ");

    // The enable box switches the modulator; the button takes the active colour.
    panel.enableBoxes[1]->SetState(ZeCheckStateReference::Value(1));
    // SetState comes first and the event is then raised by hand, so the handler reads the new
    // state of the box.
    panel.enableBoxes[1]->ChangeEvent.ExecuteImmediately(ZeControlEventArgs{});
    EXPECT_TRUE(ZePluginModulation(*f.plugin).GetModulator(1)->Enabled.IsOn());
    EXPECT_EQ(f.Captions(panel), "Mod 1/0 Mod 2/3 Mod 3/0 ");
    // Smart learn: "REC" while learning; a click on the button ends the learn and opens nothing.
    int32_t opened = -1;
    panel.OpenEditorEvent.AddHandler(&panel,
                                     [&](ZeControlEventArgs& args) { opened = static_cast<int32_t>(args.code); });
    // Modulator 2 is still switched off here, so its colour changes from 0 to 2 because of the
    // learn alone, while modulator 1 keeps the 3 it got from its box.
    f.LearnThroughMenu(panel, 2, ZeLearnMenu::kLearn);
    EXPECT_TRUE(ZePluginModulation(*f.plugin).GetModulator(2)->IsLearning());
    EXPECT_EQ(f.Captions(panel), "Mod 1/0 Mod 2/3 REC/2 ") << "the buttons show the learn the menu started";
    panel.buttons[2]->clickEvent.ExecuteImmediately(ZeControlEventArgs{});
    EXPECT_FALSE(ZePluginModulation(*f.plugin).GetModulator(2)->IsLearning());
    // The queue is run before the check so that an open request posted by the click would have
    // arrived. With opened still at -1, which is no valid index, the click did nothing but end the
    // learn.
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(opened, -1);
    panel.buttons[0]->clickEvent.ExecuteImmediately(ZeControlEventArgs{});
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(opened, 0) << "a plain click asks for the modulator's editor";
    // The middle button does the same.
    panel.buttons[1]->MiddleClickEvent.ExecuteImmediately(ZeControlEventArgs{});
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(opened, 1) << "a middle click asks for the modulator's editor too";

    // The bank menu's four items in order, with their codes.
    panel.ShowBankMenu();
    // An ASSERT, because the next line dereferences the menu.
    ASSERT_NE(panel.bankMenu, nullptr);
    EXPECT_EQ(panel.bankMenu->GetCount(), 4);
}

// Every view of a modulator's switch follows it at the next frame: switched in its own window (the
// "Enable" caption button), in the panel (its box) or in code (an undo, a preset), the panel's box,
// the caption's colour and the window's switch all show the state.
TEST(ZeModulatorsPanelTest, EveryViewOfAModulatorsSwitchFollowsIt)
{
    ModulatorsPanelFixture f;
    ZeTestTempFolder settings;
    // Declared after the temporary folder and so destroyed before it. Its TickEvent stands for the
    // frame that the loop below raises by hand.
    ZeWindows windows(ZeString::FromUTF8(settings.Path() + "/GPU.xml"));
    ZeModulatorsPanel panel(f.window.get(), *f.plugin, f.Bank(), false, 3);
    ZeLFOEditor* editor = ZeLFOEditor::Open(*ZePluginModulation(*f.plugin).GetModulator(0), -1);
    ASSERT_NE(editor, nullptr);
    graphstest::ShowHeadless(f.scope, *editor);
    ZeCaptionButton* enable = nullptr;
    for (ZeCaptionButton* button : editor->captionButtons)
        if (button->id == ZeString("Enable"))
            enable = button;
    ASSERT_NE(enable, nullptr);
    // The switch is clicked as a user would click it, then the queue is run so that posted work is
    // done before the state is read. The ASSERT inside leaves only the lambda, which is why the
    // loop checks the modulator again.
    const auto clickWindowSwitch = [&]
    {
        auto* shown = dynamic_cast<ZeButton*>(enable->panelButton);
        ASSERT_NE(shown, nullptr);
        shown->Click();
        ZeGlobalEventQueue().Run();
    };
    // The box is toggled from its own state, not the modulator's. This works only if the previous
    // case's tick brought the box up to date: after code switches the modulator on, the box must
    // show 1 for this to give 0.
    const auto clickBox = [&]
    {
        ZeCheckBox& box = *panel.enableBoxes[0];
        box.SetState(ZeCheckStateReference::Value(box.IsChecked() ? 0 : 1));
        box.ChangeEvent.ExecuteImmediately(ZeControlEventArgs{});
    };
    // The cases run in order on the same modulator and each starts from the state the one before
    // left: off, on, off, on, off. Reordering them breaks the expected values.
    struct Case
    {
        const char* name;
        std::function<void()> change;
        bool on;
        const char* captions;
    } cases[] = {
        {"its window switches it on", clickWindowSwitch, true, "Mod 1/3 Mod 2/0 Mod 3/0 "},
        {"its window switches it off", clickWindowSwitch, false, "Mod 1/0 Mod 2/0 Mod 3/0 "},
        {"code switches it on", [&] { ZePluginModulation(*f.plugin).GetModulator(0)->Enabled.SetOn(true); }, true,
         "Mod 1/3 Mod 2/0 Mod 3/0 "},
        {"the panel's box switches it off", clickBox, false, "Mod 1/0 Mod 2/0 Mod 3/0 "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.change();
        // Checked before the tick: the modulator's own switch changes at once, and only the views
        // may wait for the next frame.
        ASSERT_EQ(ZePluginModulation(*f.plugin).GetModulator(0)->Enabled.IsOn(), c.on);
        ZeTimerEventArgs tick;
        windows.TickEvent.ExecuteImmediately(tick);
        EXPECT_EQ(panel.enableBoxes[0]->IsChecked(), c.on);
        EXPECT_EQ(f.Captions(panel), c.captions);
        EXPECT_EQ(enable->IsSwitched(), c.on);
    }
    // Closes the editor while the plug-in, the panel and the windows object are still alive; they
    // are destroyed only when the test returns.
    ZeLFOEditor::CloseAll(f.plugin);
}

TEST(ZeModulatorsPanelTest, MasterSwitchRestoresTheTargets)
{
    ModulatorsPanelFixture f;
    ZeModulatorsPanel panel(f.window.get(), *f.plugin, f.Bank(), true, 4);
    ZeLFO& lfo = *ZePluginModulation(*f.plugin).GetModulator(0);
    lfo.Enabled.SetOn(true);
    f.plugin->SetParameterValue(f.gainIndex, 0.25);
    // Stores 0.25 as the value to go back to. The gain is then moved to 0.9, as a modulator would
    // move it, so a restore can be told apart from doing nothing.
    lfo.RememberOriginalValues();
    f.plugin->SetParameterValue(f.gainIndex, 0.9);
    ASSERT_TRUE(f.plugin->AreModulatorsEnabled());
    panel.OnBankMenu(5);
    EXPECT_FALSE(f.plugin->AreModulatorsEnabled());
    EXPECT_NEAR(f.plugin->gain.GetNormalisedValue(), 0.25, 1e-9) << "switching off restores the targets";
    f.plugin->SetParameterValue(f.gainIndex, 0.9);
    // The same code 5 toggles the master switch back. The gain was set to 0.9 again beforehand, so
    // a restore running in this direction too would show up as 0.25.
    panel.OnBankMenu(5);
    EXPECT_TRUE(f.plugin->AreModulatorsEnabled());
    EXPECT_NEAR(f.plugin->gain.GetNormalisedValue(), 0.9, 1e-9) << "switching on leaves them";
}

TEST(ZeModulatorsPanelTest, TheBankFillsTheEditorPanel)
{
    ModulatorsPanelFixture f;
    std::unique_ptr<ZeControl> strip = f.scope.MakeWindow("Strip");
    auto* lfos = new ZePanel(strip.get(), ZeString("LFOs"), false);
    (new ZeLineLayout(strip.get(), 1))->AddControl(lfos);
    lfos->minimalSize = {220, 60};
    ZeAudioPluginEditor::Of(f.plugin)->CreateModulatorControls(lfos, 2);
    // The cast gives null both when no control has this id and when the control found is of
    // another type.
    auto* panel = dynamic_cast<ZeModulatorsPanel*>(lfos->FindControl(ZeString("Modulators")));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(ZeModulatorsPanel::GetPanel(f.Bank()), panel);
    graphstest::ShowHeadless(f.scope, *strip);
    ZeBitmap shot = *f.scope.system.GetBackBuffer(strip.get());
    shot.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("ModulatorsPanel.png")));
    // Deleted by hand while its parent strip still exists. The modulators panel inside goes with
    // it, so the panel pointer must not be used after this line; only the bank is asked.
    delete lfos;
    EXPECT_EQ(ZeModulatorsPanel::GetPanel(f.Bank()), nullptr) << "the panel's end clears the bank's pointer";
}

TEST(ZeModulatorsPanelTest, ABusyModulatorGoesToTheErrorBox)
{
    ZeTestMessageBoxes::Install();
    // The recorded boxes are shared between tests, so they are emptied first; otherwise the count
    // of one below could include an earlier test's box.
    ZeTestMessageBoxes::Clear();
    ModulatorsPanelFixture f;
    ZeModulatorsPanel panel(f.window.get(), *f.plugin, f.Bank(), true, 4);
    ZeLFO& lfo = *ZePluginModulation(*f.plugin).GetModulator(1);
    // Another thread holds the modulator's lock: the learn cannot start and nothing changes.
    std::atomic<bool> held{false}, release{false};
    // The holder spins until release is set, so the lock stays taken for the whole learn attempt.
    // Both flags are declared before the thread and captured by reference.
    std::thread holder(
        [&]
        {
            ZeLockGuard guard(lfo.GetLock(), true, 1);
            held = true;
            while (!release)
                std::this_thread::yield();
        });
    // Waits until the lock is really held. Without this the learn could get there first and start
    // normally.
    while (!held)
        std::this_thread::yield();
    f.LearnThroughMenu(panel, 1, ZeLearnMenu::kLearn);
    // Has to be set before the join, or the holder would spin for ever. The test's own ASSERTs
    // come after the join, since returning with a joinable thread would terminate the program.
    release = true;
    holder.join();
    EXPECT_FALSE(lfo.IsLearning());
    const std::vector<ZeMessageBoxRequest> boxes = ZeTestMessageBoxes::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Could not acquire lock.");
    EXPECT_EQ(panel.buttons[1]->GetContentHandle()->GetText(), ZeString("Mod 2"));
    // Free again, the learn starts; smart learn while learning ends it and opens no menu.
    f.LearnThroughMenu(panel, 1, ZeLearnMenu::kLearn);
    EXPECT_TRUE(lfo.IsLearning());
    // The earlier Take also emptied the record, so this covers the second attempt only.
    EXPECT_TRUE(ZeTestMessageBoxes::Take().empty());
    // The menu pointer is compared before and after, so the check holds whether the earlier menu
    // is still found or there is none.
    ZeControl* before = f.LearnMenu();
    panel.RunAction([&] { panel.SmartLearn(1); });
    EXPECT_FALSE(lfo.IsLearning());
    EXPECT_EQ(f.LearnMenu(), before);
}

// The learn menu's "Reset" of a modulator clears its links and settings in one undo step, and the
// panel's button shows the modulator's new state at once.
TEST(ZeModulatorsPanelTest, TheLearnMenusResetRefreshesTheButtons)
{
    ModulatorsPanelFixture f;
    ZeModulatorsPanel panel(f.window.get(), *f.plugin, f.Bank(), false, 4);
    ZeLFO& lfo = *ZePluginModulation(*f.plugin).GetModulator(0);
    lfo.Enabled.SetOn(true);
    lfo.Frequency.SetValue(9.0);
    // No frame is raised in this test, so the buttons are refreshed by hand after the switch was
    // set in code.
    panel.ActualiseButtons();
    ASSERT_EQ(f.Captions(panel).substr(0, 8), "Mod 1/3 ");
    // Read after the set-up changes, so that only the reset counts. Links, frequency and switch
    // together must add exactly one step.
    const int32_t steps = f.plugin->GetUndoHistory().GetCount();
    f.LearnThroughMenu(panel, 0, ZeLearnMenu::kReset);
    EXPECT_EQ(lfo.GetLinkCount(), 0);
    EXPECT_DOUBLE_EQ(lfo.Frequency.GetValue(), lfo.Frequency.GetDefault());
    EXPECT_EQ(f.plugin->GetUndoHistory().GetCount(), steps + 1);
    EXPECT_FALSE(lfo.Enabled.IsOn());
    EXPECT_EQ(f.Captions(panel).substr(0, 8), "Mod 1/0 ") << "the button follows the reset without a frame";
}

namespace
{
// Compares each link with those before it. Three links give the pairs (1,0), (2,0) and (2,1); with
// no link or a single one there is no pair and the result is true.
bool DistinctTargets(ZeLFO& lfo)
{
    for (int32_t i = 0; i < lfo.GetLinkCount(); ++i)
        for (int32_t j = 0; j < i; ++j)
            if (lfo.GetLink(i)->GetTargetIndex() == lfo.GetLink(j)->GetTargetIndex())
                return false;
    return true;
}
} // namespace

TEST(ZeModulatorsPanelTest, RandomizeSwitchesSomeModulatorsOnWithRandomTargets)
{
    ModulatorsPanelFixture f;
    ZeModulatorsPanel panel(f.window.get(), *f.plugin, f.Bank(), true, 4);
    ZeLFO& first = *ZePluginModulation(*f.plugin).GetModulator(0);
    first.Enabled.SetOn(true);
    f.plugin->SetParameterValue(f.gainIndex, 0.25);
    first.RememberOriginalValues();
    // Each round starts from the modulators the previous seed left behind, so later seeds also
    // cover randomising an already randomised bank.
    for (uint64_t seed : {1u, 7u, 12345u, 999999u, 424242u})
    {
        ZeRandom::SetState(seed);
        // Set anew each round as a marker: if modulator 2 ends up switched off, its frequency must
        // still be 3.0. It is set before the undo count is read, so it cannot count as a step of
        // the randomise.
        ZePluginModulation(*f.plugin).GetModulator(2)->Frequency.SetValue(3.0);
        const int32_t undo = f.plugin->GetUndoHistory().GetCount();
        panel.OnBankMenu(2);
        EXPECT_LE(f.plugin->GetUndoHistory().GetCount(), undo + 1) << "one undo step at most";
        int32_t on = 0;
        for (int32_t i = 0; i < 3; ++i)
        {
            ZeLFO& lfo = *ZePluginModulation(*f.plugin).GetModulator(i);
            on += lfo.Enabled.IsOn() ? 1 : 0;
            EXPECT_EQ(panel.enableBoxes[static_cast<size_t>(i)]->GetState(), lfo.Enabled.IsOn() ? 1 : 0);
            if (lfo.Enabled.IsOn())
            {
                EXPECT_LE(lfo.GetLinkCount(), 3);
                EXPECT_TRUE(DistinctTargets(lfo)) << seed;
            }
        }
        // With three modulators min(3, 4) is 3, so at most two may be on.
        EXPECT_LT(on, 3) << "k is below min(count, 4)";
        // The modulators switched on come first.
        if (!ZePluginModulation(*f.plugin).GetModulator(0)->Enabled.IsOn())
        {
            // Modulators are switched on from the front, so when the first is off the second must
            // be off as well.
            EXPECT_FALSE(ZePluginModulation(*f.plugin).GetModulator(1)->Enabled.IsOn());
        }
        if (!ZePluginModulation(*f.plugin).GetModulator(2)->Enabled.IsOn())
        {
            EXPECT_DOUBLE_EQ(ZePluginModulation(*f.plugin).GetModulator(2)->Frequency.GetValue(), 3.0)
                << "left alone when switched off";
        }
    }
}

TEST(ZeModulatorsPanelTest, RandomizeOnlyEnabledKeepsTheOthersAndTheSettings)
{
    ModulatorsPanelFixture f;
    ZeModulatorsPanel panel(f.window.get(), *f.plugin, f.Bank(), true, 4);
    // The switched-off modulator is the one with the fixture's link to the gain, so any redraw of
    // its targets would show. The switched-on one starts without links.
    ZeLFO& off = *ZePluginModulation(*f.plugin).GetModulator(0);
    ZeLFO& on = *ZePluginModulation(*f.plugin).GetModulator(1);
    on.Enabled.SetOn(true);
    on.Frequency.SetValue(2.5);
    ZeRandom::SetState(77);
    panel.OnBankMenu(3);
    // An ASSERT, because GetLink(0) on the next line needs the link to exist.
    ASSERT_EQ(off.GetLinkCount(), 1) << "a switched-off modulator keeps its link";
    EXPECT_EQ(off.GetLink(0)->GetTargetIndex(), f.gainIndex);
    EXPECT_FALSE(off.Enabled.IsOn());
    EXPECT_TRUE(on.Enabled.IsOn());
    EXPECT_TRUE(DistinctTargets(on));
    EXPECT_DOUBLE_EQ(on.Frequency.GetValue(), 2.5) << "new targets keep the modulator's settings";
    EXPECT_EQ(on.GetPresets().GetPresetName(), ZeString("ZeModulator"));
}

TEST(ZeModulatorsPanelTest, RandomizeWithABusyPluginLockChangesNothing)
{
    ZeTestMessageBoxes::Install();
    ZeTestMessageBoxes::Clear();
    ModulatorsPanelFixture f;
    ZeModulatorsPanel panel(f.window.get(), *f.plugin, f.Bank(), true, 4);
    std::atomic<bool> held{false}, release{false};
    std::thread holder(
        [&]
        {
            // Here the plug-in's lock is held, not a modulator's as in the busy learn test, since
            // the randomise works across the whole bank.
            ZeLockGuard guard(f.plugin->GetPluginLock(), true, 1);
            held = true;
            while (!release)
                std::this_thread::yield();
        });
    while (!held)
        std::this_thread::yield();
    // Called directly, without RunAction around it, so the bank menu handler itself has to turn
    // the failed lock into a message box.
    panel.OnBankMenu(2);
    release = true;
    holder.join();
    const std::vector<ZeMessageBoxRequest> boxes = ZeTestMessageBoxes::Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Could not acquire lock.");
    // Modulator 0 must still have just its one link to the gain, which shows that the randomise
    // gave up before touching the targets.
    ASSERT_EQ(ZePluginModulation(*f.plugin).GetModulator(0)->GetLinkCount(), 1);
    EXPECT_EQ(ZePluginModulation(*f.plugin).GetModulator(0)->GetLink(0)->GetTargetIndex(), f.gainIndex);
}
