// End-to-end test on real windows (Xvfb when no display is set, software drawing): a window of our
// own layout with a signal generator editor, an ADSR editor and an equalizer editor; xdotool picks the saw quick
// shape, opens the advanced settings and switches "Invert" on, and opens the harmonics generator on
// a generator whose stored sample file is gone, and the ADSR's tremolo window. Each window as the screen shows it is
// compared with its stored picture.
#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeSwitcher.h"
#include "core/ZeException.h"
#include "graphs/envelope/ZeADSREditor.h"
#include "graphs/envelope/ZeHarmonicsGeneratorWindow.h"
#include "graphs/envelope/ZeSignalGeneratorEditor.h"
#include "graphs/envelope/ZeSignalGeneratorSettingsWindow.h"
#include "gui/layouts/ZeLayout.h"
#include "plugin/core/base/ZeAudioPluginBase.h"
#include "plugin/editors/equalizer/ZeEqBandSettingsWindow.h"
#include "plugin/editors/equalizer/ZeEqualizerEditor.h"
#include "plugin/parameters/equalizer/ZeEqualizer.h"
#include "style/ZeVellumar.h"
#include "synthesis/ZeADSR.h"
#include "synthesis/ZeSignalGenerator.h"
#include "synthesis/ZeSignalShapeTables.h"
#include "tests/support/ZeE2EScreen.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace
{
void ExpectStoredScreen(ZeE2EScreen& screen, ZeControl& window, const std::string& name)
{
    ZeE2EExpectWindowMatchesStored(window, name, std::string(ZE_TEST_DATA_DIR) + "/plugin/" + name, screen.Pumper());
}

// A real click in the middle of a shown control.
bool Click(ZeControl& window, ZeControl& control)
{
    const ZePoint origin = window.GetScreenOrigin();
    const ZeSize size = control.GetShownSize();
    const ZePoint at{origin.x + control.windowPosition.x + size.width / 2,
                     origin.y + control.windowPosition.y + size.height / 2};
    return ZeE2EXdotool("mousemove --sync " + ZeE2EAt(at) + " click 1");
}

TEST(ZeGeneratorEditorsE2E, SignalGeneratorAndEqualizerEditorsAndTheirWindows)
{
    ZE_E2E_DISPLAY(x, "1600x1000x24");
    ZE_E2E_REQUIRE_XDOTOOL();
    try
    {
        ZeE2EScreen screen;
        ZeSignalShapeTables::Build();
        // The models the editors edit outlive the window that owns the editors.
        ZeSignalGenerator generator;
        ZeADSR adsr;
        ZeAudioPluginBase plugin;
        ZeEqualizer eq;
        ZeControl root{ZeControl::RootTag::Root, nullptr};
        ZeControl window(&root, ZeString("GeneratorEditors"));
        screen.SetUpWindow(window, "Generator editors");

        generator.sampleFilePath = ZeString::FromUTF8((screen.home.Path() + "/gone.wav").c_str());
        auto* top = new ZePanel(&window, ZeString("Top"), false);
        (new ZeSideLayout(&window, 2))->AddControl(top);
        auto* row = new ZeLineLayout(top, 0);
        auto* editor = new ZeSignalGeneratorEditor(top, ZeString("Generator"), &generator, false);
        row->AddControl(editor);
        adsr.sampleRate = 48000;
        adsr.settings.Attack = 0.05;
        adsr.settings.Decay = 0.2;
        adsr.settings.Release = 0.3;
        adsr.effective = adsr.settings;
        adsr.Update();
        auto* adsrEditor = new ZeADSREditor(top, ZeString("ADSR"), &adsr, nullptr);
        row->AddControl(adsrEditor);

        eq.SetWantedBandCount(4);
        eq.SetBandCount(true);
        eq.CreateBandParameters(&plugin, ZeString());
        eq.SetSampleRate(48000.0);
        eq.UpdateFilters(false);
        ZeEqualizerEditor* eqEditor = ZeEqualizerEditor::CreateEditor(eq, &window);
        eq.GetBand(1).enabled = true;
        eq.GetBand(1).type = 0;
        eqEditor->MoveBand(1, std::log10(300.0), 6.0);
        eqEditor->BandsEdited(1, true);
        eqEditor->minimalClientSize = ZeSize{480, 160};
        window.SetOverlayControl(eqEditor);

        ASSERT_TRUE(screen.ShowAndFocus(window, "Generator editors"));
        auto* saw = dynamic_cast<ZeButton*>(editor->FindControl(ZeString("saw")));
        ASSERT_NE(saw, nullptr);
        ASSERT_TRUE(Click(window, *saw));
        ASSERT_TRUE(screen.WaitFor([&] { return generator.active.value == 13.0; }, 20000))
            << "the saw button did not reach the generator";
        ZeE2EXdotool("mousemove 1590 990");
        ExpectStoredScreen(screen, window, "generator-editors-window.png");

        // "Advanced" opens the settings window; its "Invert" box inverts the table.
        ZeButton* advanced = editor->advancedButton;
        ASSERT_NE(advanced, nullptr);
        ASSERT_TRUE(Click(window, *advanced));
        ASSERT_TRUE(screen.WaitFor([&] { return editor->settingsWindow != nullptr; }, 20000));
        ZeSignalGeneratorSettingsWindow& settings = *editor->settingsWindow;
        settings.flags.autoSaveState = false;
        settings.flags.moveToScreenCenter = false;
        ASSERT_TRUE(screen.ShowAndFocus(settings, "Advanced settings"));
        const float before = generator.GetTable()[2048];
        auto* invert = dynamic_cast<ZeCheckBox*>(settings.FindControl(ZeString("Invert")));
        ASSERT_NE(invert, nullptr);
        ASSERT_TRUE(Click(settings, *invert));
        ASSERT_TRUE(screen.WaitFor([&] { return generator.Invert; }, 20000)) << "the click did not invert";
        EXPECT_NEAR(generator.GetTable()[2048], -before, 1e-5);
        ZeE2EXdotool("mousemove 1590 990");
        ExpectStoredScreen(screen, settings, "generator-advanced-settings.png");
        settings.HideWindow();

        // The harmonics page and its generator window, whose sample file is gone: no error, no analysis.
        editor->OnModeButton(1);
        editor->ToggleHarmonicsWindow();
        ASSERT_NE(editor->harmonicsWindow, nullptr);
        ZeHarmonicsGeneratorWindow& harmonics = *editor->harmonicsWindow;
        harmonics.flags.autoSaveState = false;
        harmonics.flags.moveToScreenCenter = false;
        ASSERT_TRUE(screen.ShowAndFocus(harmonics, "Harmonics generator"));
        EXPECT_FALSE(harmonics.sampleEditor->flags.visible);
        ZeE2EXdotool("mousemove 1590 990");
        ExpectStoredScreen(screen, harmonics, "generator-harmonics-window.png");
        harmonics.HideWindow();
        ExpectStoredScreen(screen, window, "generator-editors-harmonics-page.png");

        // The ADSR's "Tremolo" button opens the tremolo window; its tempo sync reaches the ADSR.
        auto* tremoloButton = dynamic_cast<ZeButton*>(adsrEditor->FindControl(ZeString("TremoloButton")));
        ASSERT_NE(tremoloButton, nullptr);
        ASSERT_TRUE(screen.ShowAndFocus(window, "Generator editors"));
        ASSERT_TRUE(Click(window, *tremoloButton));
        ASSERT_TRUE(screen.WaitFor([&] { return adsrEditor->tremoloWindow != nullptr; }, 20000));
        ZeADSRTremoloWindow& tremolo = *adsrEditor->tremoloWindow;
        tremolo.flags.autoSaveState = false;
        tremolo.flags.moveToScreenCenter = false;
        ASSERT_TRUE(screen.ShowAndFocus(tremolo, "Tremolo settings"));
        auto* sync = dynamic_cast<ZeSwitcher*>(tremolo.FindControl(ZeString("TempoSync")));
        ASSERT_NE(sync, nullptr);
        sync->binding->SetText(ZeString("1/4 T"));
        sync->FireChangeEvent();
        EXPECT_EQ(adsr.tremoloSync, 16);
        ZeE2EXdotool("mousemove 1590 990");
        ExpectStoredScreen(screen, tremolo, "adsr-tremolo-window.png");
        tremolo.HideWindow();

        // The band menu's "Band settings" opens the band window; its type list changes the band.
        eqEditor->RunBandCommand(1, ZeEqualizerEditor::kBandSettings);
        ASSERT_NE(eqEditor->GetBandSettingsWindow(), nullptr);
        ZeEqBandSettingsWindow& bandWindow = *eqEditor->GetBandSettingsWindow();
        bandWindow.flags.autoSaveState = false;
        bandWindow.flags.moveToScreenCenter = false;
        ASSERT_TRUE(screen.ShowAndFocus(bandWindow, "Band 2 settings"));
        ASSERT_TRUE(Click(bandWindow, *bandWindow.typeButtons[2]));
        ASSERT_TRUE(screen.WaitFor([&] { return eq.GetBand(1).type == 2; }, 20000))
            << "the type click did not reach the band";
        ZeE2EXdotool("mousemove 1590 990");
        ExpectStoredScreen(screen, bandWindow, "eq-band-settings-window.png");
        eqEditor->CloseBandSettings();
        window.CloseWindow();
    }
    catch (const ZeException& e)
    {
        ADD_FAILURE() << "exception: " << e.GetMessage().ToUTF8();
    }
}
} // namespace
