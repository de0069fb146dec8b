// End-to-end test on a real window (Xvfb when no display is set, software drawing): the modulator
// editor of a plug-in with an audio input; xdotool clicks the "Envelope" tab, which makes the
// modulator's kind the triggered envelope and shows its page, then the "Trigger" button, and back
// on the Normal page the MIDI reset panel's Enable, off and on again. The window as the screen
// shows it goes to the test output.
#include "controls/ZeButton.h"
#include "controls/ZeRepeaterButton.h"
#include "controls/panels/ZePanel.h"
#include "controls/panels/ZeTabSet.h"
#include "core/ZeException.h"
#include "graphs/panels/ZeMIDIResetEditor.h"
#include "gui/ZeCaptionButton.h"
#include "gui/windowing/ZeWindows.h"
#include "modulation/ZeLFO.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/editors/ZeLFOEditor.h"
#include "plugin/editors/modulation/ZeModulationEditor.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"
#include "synthesis/ZeSignalShapeTables.h"
#include "tests/plugin/ZeTestPlugins.h"
#include "tests/support/ZeE2EScreen.h"
#include "tests/support/ZeTestInput.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
bool ClickAt(ZeControl& window, ZePoint inWindow)
{
    // Away first: a synchronous move to where the pointer already is would wait for nothing.
    ZeE2EXdotool("mousemove 1590 990");
    const ZePoint origin = window.GetScreenOrigin();
    return ZeE2EXdotool("mousemove --sync " + ZeE2EAt(ZePoint{origin.x + inWindow.x, origin.y + inWindow.y}) +
                        " click 1");
}

// A real click in the middle of a shown control.
bool Click(ZeControl& window, ZeControl& control)
{
    const ZeSize size = control.GetShownSize();
    return ClickAt(window,
                   ZePoint{control.windowPosition.x + size.width / 2, control.windowPosition.y + size.height / 2});
}

// A real click on a tab of the editor's mode tab set.
bool ClickTab(ZeLFOEditor& editor, int32_t index)
{
    const ZeRect tab = editor.modeTabs->GetTabRect(index);
    return ClickAt(editor, ZePoint{editor.modeTabs->windowPosition.x + (tab.x1 + tab.x2) / 2,
                                   editor.modeTabs->windowPosition.y + (tab.y1 + tab.y2) / 2});
}

// What the frame tick does with the window's dirty area (this screen has no frame timer): it goes
// to the window system, which paints it. A part that asked for no repaint stays as it was.
void ShowDirt(ZeE2EScreen& screen, ZeControl& window)
{
    window.FlushNativeDirtyRect();
    screen.Pump(300);
}

// The button that shows a caption button of the panel, or null.
ZeControl* CaptionButtonOf(ZeControl& panel, const char* id)
{
    for (ZeCaptionButton* item : panel.captionButtons)
        if (item->id == ZeString::FromUTF8(id))
            return item->panelButton;
    return nullptr;
}

TEST(ZeModulatorEditorE2E, TheTabsTheTriggerAndTheMIDIResetTakeRealClicks)
{
    ZE_E2E_DISPLAY(x, "1600x1000x24");
    ZE_E2E_REQUIRE_XDOTOOL();
    try
    {
        ZeE2EScreen screen;
        ZeSignalShapeTables::Build();
        auto* plugin = new ZeGainTestPlugin(2);
        ZeTestHost host(plugin, 48000.0);
        plugin->CreateModulators(1);
        plugin->Setup();
        ZeLFO& lfo = *ZePluginModulation(*plugin).GetModulator(0);
        auto* editor = new ZeLFOEditor(0, lfo, -1);
        screen.SetUpWindow(*editor, "Modulator 1");
        editor->size = ZeSize{1340, 820};
        ASSERT_TRUE(screen.ShowAndFocus(*editor, "Modulator 1"));

        // The Envelope tab: the kind follows the click, its page shows.
        ASSERT_TRUE(ClickTab(*editor, 2));
        ASSERT_TRUE(screen.WaitFor([&] { return lfo.Mode == 2 && editor->pages[2]->flags.visible; }, 20000))
            << "the tab click did not reach the modulator";

        // The Trigger button switches the parameter.
        auto* trigger = dynamic_cast<ZeButton*>(editor->pages[2]->FindControl(ZeString("Trigger")));
        ASSERT_NE(trigger, nullptr);
        screen.Pump(100);
        ASSERT_TRUE(Click(*editor, *trigger));
        ASSERT_TRUE(screen.WaitFor([&] { return lfo.m_envelope.Trigger.IsOn(); }, 20000))
            << "the trigger click did not reach the parameter";
        ZeE2EXdotool("mousemove 1590 990");
        ShowDirt(screen, *editor);
        ZeBitmap envelopeShot;
        EXPECT_TRUE(ZeE2EReadWindow(*editor, envelopeShot));
        envelopeShot.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("modulator-editor-envelope.png").c_str()));

        // Back on the Normal page, the MIDI reset's Enable goes on, off and on again.
        ASSERT_TRUE(ClickTab(*editor, 0));
        ASSERT_TRUE(screen.WaitFor([&] { return lfo.Mode == 0 && editor->pages[0]->flags.visible; }, 20000));
        for (const bool on : {true, false, true})
        {
            SCOPED_TRACE(on);
            screen.Pump(100);
            ZeControl* enable = CaptionButtonOf(*editor->midiResetPanel, "Enable");
            ASSERT_NE(enable, nullptr);
            ASSERT_TRUE(Click(*editor, *enable));
            ASSERT_TRUE(screen.WaitFor([&] { return lfo.MIDIReset.enabled == on; }, 20000))
                << "the Enable click did not reach the reset";
        }
        ZeE2EXdotool("mousemove 1590 990");
        ShowDirt(screen, *editor);
        ZeBitmap shot;
        EXPECT_TRUE(ZeE2EReadWindow(*editor, shot));
        shot.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("modulator-editor-normal.png").c_str()));
        // The screen shows the Normal page now, not the envelope's any more.
        EXPECT_GT(ZeE2ECountDifferences(shot, envelopeShot, 8), 20000);
        ZeLFOEditor::CloseAll(plugin);
    }
    catch (const ZeException& e)
    {
        ADD_FAILURE() << "exception: " << e.GetMessage().ToUTF8();
    }
}

// A source dragged by the real pointer from its settings window onto another window, a parameter's
// modulation editor, gives that modulation a slot of the source: the X server keeps the held
// button's moves and release on the window the press began in, and the drag still ends on the
// window under the pointer.
TEST(ZeModulatorEditorE2E, ASourceDraggedOntoAModulationEditorGetsASlot)
{
    ZE_E2E_DISPLAY(x, "1600x1000x24");
    ZE_E2E_REQUIRE_XDOTOOL();
    try
    {
        ZeE2EScreen screen;
        auto* sine = new ZeSineTestPlugin();
        ZeTestHost host(sine);
        sine->SetupGainModulation(1);
        ZeParameterModulation& m = *sine->gain.GetModulation();
        const int32_t before = m.count;
        auto* editor = new ZeModulationEditor(nullptr, &m);
        screen.SetUpWindow(*editor, "Mod: Gain");
        ASSERT_TRUE(screen.ShowAndFocus(*editor, "Mod: Gain"));
        std::unique_ptr<ZeControl> settings = ZeModulationEditor::CreateSourceSettingsWindow(editor, sine->random);
        ASSERT_NE(settings, nullptr);
        screen.SetUpWindow(*settings, "Random");
        ASSERT_TRUE(screen.ShowAndFocus(*settings, "Random"));
        settings->MoveWindowTo(ZePoint{980, 20});
        screen.Pump(300);
        auto* handle = dynamic_cast<ZeDragSourceButton*>(settings->FindControl(ZeString("DragSource")));
        ASSERT_NE(handle, nullptr);

        const ZePoint from = settings->GetScreenOrigin();
        const ZeSize handleSize = handle->GetShownSize();
        const ZePoint grab{from.x + handle->windowPosition.x + handleSize.width / 2,
                           from.y + handle->windowPosition.y + handleSize.height / 2};
        const ZePoint to = editor->GetScreenOrigin();
        const ZeSize editorSize = editor->GetShownSize();
        const ZePoint drop{to.x + editorSize.width / 2, to.y + editorSize.height / 2};
        ZeE2EXdotool("mousemove 1590 990");
        ZeTestInputLater("mousemove --sync " + ZeE2EAt(grab) + " mousedown 1 sleep 0.3 mousemove --sync " +
                         ZeE2EAt(drop) + " sleep 0.3 mousemove_relative 1 1 sleep 0.3 mouseup 1");
        ASSERT_TRUE(screen.WaitFor([&] { return m.count == before + 1; }, 20000))
            << "the drop did not reach the modulation editor";
        EXPECT_EQ(m.GetSource(before, 0).index, 1) << "the random source is the set's second";
        EXPECT_NEAR(m.GetSource(before, 0).amount->GetValue(), 0.2, 1e-12);
        screen.Pump(300);
        EXPECT_EQ(ZeWindows::s_dragSource, nullptr);
        EXPECT_EQ(editor->sourceButtons[before][0]->GetContentHandle()->GetText(), ZeString("Random"))
            << "the editor shows the new slot";
        // The settings window goes first so that the picture of the screen shows the editor alone.
        settings->HideWindow();
        ZeE2EXdotool("mousemove 1590 990");
        editor->Invalidate();
        ShowDirt(screen, *editor);
        ZeBitmap shot;
        EXPECT_TRUE(ZeE2EReadWindow(*editor, shot));
        shot.SavePNGFile(ZeString::FromUTF8(ZeE2EOutputPath("modulation-editor-dropped-source.png").c_str()));
        settings.reset();
        delete editor;
    }
    catch (const ZeException& e)
    {
        ADD_FAILURE() << "exception: " << e.GetMessage().ToUTF8();
    }
}
} // namespace
