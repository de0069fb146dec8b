// Tests of the ADSR editor and its tremolo settings window: values reach the ADSR and come back, the
// pages, the time grid with and without tempo sync, the sync menu and the tremolo window.
#include "graphs/envelope/ZeADSREditor.h"

#include "controls/ZeCheckBox.h"
#include "controls/menus/ZeMenu.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeValueButton.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/envelope/ZeSignalGeneratorEditor.h"
#include "synthesis/ZeADSR.h"
#include "synthesis/ZeSignalGenerator.h"
#include "synthesis/ZeSignalShapeTables.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/graphs/ZeGraphsTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace
{
using controlstest::StyledScope;

struct AdsrFixture
{
    StyledScope scope;
    ZeADSR adsr;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("Window");
    ZeADSREditor* editor = nullptr;
    int32_t changes = 0;

    AdsrFixture()
    {
        ZeSignalShapeTables::Build();
        adsr.sampleRate = 48000;
        adsr.Update();
        editor = new ZeADSREditor(window.get(), ZeString("ADSR"), &adsr, nullptr);
        window->SetOverlayControl(editor);
        editor->ChangeEvent.AddHandler(window.get(), [this](ZeControlEventArgs&) { ++changes; });
        graphstest::ShowHeadless(scope, *window);
    }
    ZeValueButton* Value(const char* id)
    {
        return dynamic_cast<ZeValueButton*>(editor->normalPage->FindControl(ZeString::FromUTF8(id)));
    }
};

TEST(ZeADSREditorTest, StandardPageValuesReachTheADSR)
{
    AdsrFixture f;
    EXPECT_EQ(f.editor->controlType, 6);
    for (const char* id : {"Delay", "Attack", "Hold", "Decay", "Sustain", "Tremolo", "Release", "AttackShape",
                           "HoldLevel", "DecayShape", "TremoloRate", "ReleaseShape", "Smoothing", "TremoloFadeIn"})
        EXPECT_NE(f.Value(id), nullptr) << id;
    EXPECT_TRUE(f.editor->normalPage->flags.visible);
    EXPECT_FALSE(f.editor->customPage->flags.visible);

    struct Case
    {
        const char* id;
        double normalized;
        double ZeADSRSettings::*field;
        double expected;
    } cases[] = {
        {"Attack", 0.05, &ZeADSRSettings::Attack, 0.5},
        {"Sustain", 0.25, &ZeADSRSettings::Sustain, 0.25},
        {"DecayShape", 0.75, &ZeADSRSettings::DecayShape, 0.5},
        {"Tremolo", 0.5, &ZeADSRSettings::Tremolo, 0.25},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        ZeValueButton* button = f.Value(c.id);
        ASSERT_NE(button, nullptr);
        const int32_t before = f.changes;
        button->binding->SetNormalized(c.normalized);
        button->FireChangeEvent();
        EXPECT_NEAR(f.adsr.settings.*c.field, c.expected, 1e-9);
        EXPECT_NEAR(f.adsr.effective.*c.field, c.expected, 1e-9);
        EXPECT_EQ(f.changes, before + 1);
    }
    // The graph shows the new envelope: its length follows the attack.
    EXPECT_GT(f.editor->GetTimeScale(f.editor->graphView), 0.5);

    // A deferred rebuild still fires the change event but leaves the effective values.
    f.adsr.deferRebuild = true;
    ZeValueButton* release = f.Value("Release");
    release->binding->SetNormalized(0.2);
    const int32_t before = f.changes;
    release->FireChangeEvent();
    EXPECT_NEAR(f.adsr.settings.Release, 2.0, 1e-9);
    EXPECT_NEAR(f.adsr.effective.Release, 0.05, 1e-9);
    EXPECT_EQ(f.changes, before + 1);
    f.adsr.deferRebuild = false;

    // A value set elsewhere comes back into its button.
    f.adsr.settings.Hold = 1.0;
    f.editor->Actualise();
    EXPECT_NEAR(f.Value("Hold")->binding->GetNormalized(), 0.1, 1e-9);
}

TEST(ZeADSREditorTest, TimeGridWithAndWithoutTempoSync)
{
    struct Case
    {
        double seconds;
        double step;
    } cases[] = {{0.3, 0.02}, {0.01, 0.001}, {1.0, 0.1}, {2000.0, 100}};
    for (const Case& c : cases)
        EXPECT_EQ(ZeADSREditor::GridStep(c.seconds), c.step) << c.seconds;

    AdsrFixture f;
    ZeEnvelope envelope;
    f.adsr.adsrTempoSync = 1;
    f.adsr.tempo = 120;
    f.editor->SetUpTimeAxis(envelope, *f.editor->attackGraph, f.editor->timeAxes[1], false, 0.5);
    ZeGraphAxis& axis = f.editor->timeAxes[1];
    ASSERT_EQ(axis.GetLineCount(), 5);
    for (int32_t i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(axis.GetLine(i).position, i * 0.25, 1e-12);
        EXPECT_EQ(axis.GetLine(i).label.GetText().ToUTF8(), std::to_string(i) + "/16");
    }
    EXPECT_EQ(f.editor->GetTimeScale(f.editor->attackGraph), 0.5);
}

TEST(ZeADSREditorTest, CustomShapeSyncMenuAndTremoloWindow)
{
    AdsrFixture f;
    f.editor->OnCustomShape(true);
    EXPECT_TRUE(f.adsr.customShape);
    EXPECT_TRUE(f.editor->customPage->flags.visible);
    EXPECT_FALSE(f.editor->normalPage->flags.visible);
    EXPECT_EQ(f.editor->attackCurve.GetEnvelope(), &f.adsr.customAttack);
    EXPECT_NEAR(f.editor->GetTimeScale(f.editor->attackGraph), f.adsr.settings.Attack, 1e-12);
    f.editor->OnCustomShape(false);
    EXPECT_TRUE(f.editor->normalPage->flags.visible);

    // The sync menu lists the eight modes; a choice stores it.
    f.editor->ShowSyncMenu();
    auto* menu = dynamic_cast<ZeMenu*>(f.editor->syncMenu);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetCount(), ZeADSR::kAdsrSyncCount);
    ZeControlEventArgs choice;
    choice.code = 3;
    menu->ChosenEvent.ExecuteImmediately(choice);
    EXPECT_EQ(f.adsr.adsrTempoSync, 3);
    EXPECT_TRUE(f.editor->syncState);

    // "Tremolo" opens the window and closes it again.
    f.editor->ToggleTremoloWindow();
    ASSERT_NE(f.editor->tremoloWindow, nullptr);
    ZeADSRTremoloWindow& tremolo = *f.editor->tremoloWindow;
    graphstest::ShowHeadless(f.scope, tremolo);
    EXPECT_TRUE(tremolo.IsVisibleWithParents(true));
    EXPECT_EQ(tremolo.id, ZeString("TremoloSettings"));
    ASSERT_NE(tremolo.shapeEditor, nullptr);
    EXPECT_EQ(tremolo.shapeEditor->generator, f.adsr.tremoloShape.get());
    f.editor->ToggleTremoloWindow();
    EXPECT_FALSE(tremolo.IsVisibleWithParents(true));
}

TEST(ZeADSRTremoloWindowTest, SyncRateAndSwitches)
{
    AdsrFixture f;
    f.editor->ToggleTremoloWindow();
    ZeADSRTremoloWindow& w = *f.editor->tremoloWindow;
    auto* sync = dynamic_cast<ZeSwitcher*>(w.FindControl(ZeString("TempoSync")));
    ASSERT_NE(sync, nullptr);
    const double rate = f.adsr.settings.TremoloRate;
    sync->binding->SetText(ZeString("1/4 T"));
    sync->FireChangeEvent();
    EXPECT_EQ(f.adsr.tremoloSync, 16);
    EXPECT_EQ(f.adsr.settings.TremoloRate, rate);

    auto* rateKnob = dynamic_cast<ZeKnob*>(w.FindControl(ZeString("TremoloRate")));
    ASSERT_NE(rateKnob, nullptr);
    rateKnob->binding->SetNormalized(0.75);
    rateKnob->FireChangeEvent();
    EXPECT_NEAR(f.adsr.settings.TremoloRate, 1.0, 1e-9);
    EXPECT_EQ(f.adsr.effective.TremoloRate, f.adsr.settings.TremoloRate);

    // Deferred: the flag changes, nothing is rebuilt, the editor still tells its owners.
    f.adsr.deferRebuild = true;
    f.adsr.settings.Sustain = 0.125;
    auto* random = dynamic_cast<ZeCheckBox*>(w.FindControl(ZeString("TremoloRandomPhase")));
    ASSERT_NE(random, nullptr);
    const int32_t before = f.changes;
    random->Toggle();
    EXPECT_TRUE(f.adsr.tremoloRandomPhase);
    EXPECT_NE(f.adsr.effective.Sustain, 0.125);
    EXPECT_EQ(f.changes, before + 1);
    f.adsr.deferRebuild = false;
    random->Toggle();
    EXPECT_FALSE(f.adsr.tremoloRandomPhase);
    EXPECT_EQ(f.adsr.effective.Sustain, 0.125);
}
} // namespace
