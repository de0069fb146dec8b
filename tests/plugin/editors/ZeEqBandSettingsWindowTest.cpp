// Tests of the equalizer's band settings window: its controls write the band, Solo and Mute, the
// type list, and opening and closing it from the equalizer's editor.
#include "plugin/editors/ZeEqBandSettingsWindow.h"

#include "controls/ZeButton.h"
#include "controls/values/ZeValueButton.h"
#include "gui/ZeCaptionButton.h"
#include "plugin/core/ZeAudioPluginBase.h"
#include "plugin/editors/ZeEqualizerEditor.h"
#include "plugin/parameters/ZeEqualizer.h"
#include "tests/graphs/ZeGraphsTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace
{
using controlstest::StyledScope;

struct BandWindowFixture
{
    StyledScope scope;
    ZeAudioPluginBase plugin;
    ZeEqualizer eq;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("Eq");
    ZeEqualizerEditor* editor = nullptr;

    explicit BandWindowFixture(int32_t bands)
    {
        eq.SetWantedBandCount(bands);
        eq.SetBandCount(true);
        eq.CreateBandParameters(&plugin, ZeString());
        eq.SetSampleRate(48000.0);
        for (int32_t i = 0; i < bands; ++i)
            eq.GetBand(i).enabled = true;
        eq.UpdateFilters(false);
        editor = eq.CreateEditor(window.get());
        window->SetOverlayControl(editor);
        graphstest::ShowHeadless(scope, *window);
    }
};

TEST(ZeEqBandSettingsWindowTest, ControlsWriteTheBand)
{
    BandWindowFixture f(3);
    ZeEqBandSettingsWindow w(f.window.get(), &f.eq.GetBand(1), &f.eq, 1);
    EXPECT_EQ(w.id, ZeString("EqBandSettings"));
    for (const char* id : {"bandtype", "settings", "Harmonics", "Frequency", "Q", "Gain", "Slope", "maxcount"})
        EXPECT_NE(w.FindControl(ZeString::FromUTF8(id)), nullptr) << id;
    for (ZeCaptionButton* button : {w.soloButton, w.muteButton, w.enableButton})
        EXPECT_NE(button, nullptr);
    for (ZeButton* type : w.typeButtons)
        EXPECT_NE(type, nullptr);

    // Inverting: +6 dB gives -6 dB, 0 stays exactly 0.
    struct Case
    {
        double gain;
        double expected;
    } cases[] = {{6.0, -6.0}, {0.0, 0.0}, {-1e-12, 0.0}};
    for (const Case& c : cases)
    {
        f.eq.GetBand(1).gain = c.gain;
        w.OnInvertGain();
        EXPECT_EQ(f.eq.GetBand(1).gain, c.expected) << c.gain;
        EXPECT_FALSE(std::signbit(f.eq.GetBand(1).gain) && c.expected == 0.0);
    }

    // A type button sets the type and marks itself.
    w.OnType(3);
    EXPECT_EQ(f.eq.GetBand(1).type, 3);
    EXPECT_TRUE(w.typeButtons[3]->IsSwitched());
    EXPECT_FALSE(w.typeButtons[0]->IsSwitched());

    // The gain button writes the band and the editor's curve follows.
    f.eq.GetBand(1).type = 0;
    auto* gain = dynamic_cast<ZeValueButton*>(w.FindControl(ZeString("Gain")));
    ASSERT_NE(gain, nullptr);
    gain->binding->SetNormalized(0.75);
    gain->FireChangeEvent();
    EXPECT_NEAR(f.eq.GetBand(1).gain, 12.0, 1e-9);
    ASSERT_TRUE(f.editor->curve.CollectSections());
    // (The neighbouring 0 dB bands leave the peak's own gain within a tenth of a decibel.)
    EXPECT_NEAR(f.editor->curve.GetResponse(f.eq.GetBand(1).frequency), 12.0, 0.1);

    // Solo mutes the other enabled bands; a second Solo unmutes all.
    EXPECT_FALSE(w.IsSoloed());
    w.OnSolo();
    EXPECT_TRUE(f.eq.GetBand(0).muted);
    EXPECT_FALSE(f.eq.GetBand(1).muted);
    EXPECT_TRUE(f.eq.GetBand(2).muted);
    EXPECT_TRUE(w.soloState);
    w.OnSolo();
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(f.eq.GetBand(i).muted);
    EXPECT_FALSE(w.soloState);
}

TEST(ZeEqBandSettingsWindowTest, OneBandIsNeverSoloed)
{
    BandWindowFixture f(1);
    ZeEqBandSettingsWindow w(f.window.get(), &f.eq.GetBand(0), &f.eq, 0);
    EXPECT_FALSE(w.IsSoloed());
    w.OnSolo();
    EXPECT_FALSE(w.soloState);
    EXPECT_FALSE(f.eq.GetBand(0).muted);
}

TEST(ZeEqBandSettingsWindowTest, OpenedFromTheBandMenuAndClosedBySelectingItsBand)
{
    BandWindowFixture f(4);
    f.editor->RunBandCommand(2, ZeEqualizerEditor::kBandSettings);
    ZeEqBandSettingsWindow* w = f.editor->GetBandSettingsWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->bandIndex, 2);
    EXPECT_TRUE(f.eq.bandPanelOpen);
    // The number row re-opens the window on another band.
    ZeControlEventArgs args;
    args.code = 3;
    w->SwitchBandEvent.ExecuteImmediately(args);
    ASSERT_NE(f.editor->GetBandSettingsWindow(), nullptr);
    EXPECT_EQ(f.editor->GetBandSettingsWindow()->bandIndex, 3);
    // Selecting another band keeps it; selecting its band closes it.
    f.editor->SelectBand(1);
    EXPECT_NE(f.editor->GetBandSettingsWindow(), nullptr);
    f.editor->SelectBand(3);
    EXPECT_EQ(f.editor->GetBandSettingsWindow(), nullptr);
    EXPECT_FALSE(f.eq.bandPanelOpen);
}
} // namespace
