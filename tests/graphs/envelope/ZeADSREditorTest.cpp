// Tests of the ADSR editor and its tremolo settings window: values reach the ADSR and come back, the
// pages, the time grid with and without tempo sync, the sync menu and the tremolo window.
#include "graphs/envelope/ZeADSREditor.h"

#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/menus/ZeMenu.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeValueButton.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "graphics/ZeBitmap.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/envelope/ZeSignalGeneratorEditor.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZePopupDocumenter.h"
#include "synthesis/ZeADSR.h"
#include "synthesis/ZeSignalGenerator.h"
#include "synthesis/ZeSignalShapeTables.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/graphs/ZeGraphsTestSupport.h"

#include <cmath>
#include <cstddef>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
using controlstest::StyledScope;

// Runs the ADSR editor without a real screen: a fixture puts one editor over one ADSR in a
// headless window, and a test acts through controls, events or the ADSR's own fields and reads the
// result back. A control is usually driven by setting its binding and then firing its change
// event. The stored values land in adsr.settings, a rebuild carries them into adsr.effective, and
// deferRebuild holds that second step back. The later tests replace the stage controls with a fake
// block and compare window pictures to find the voice markers.
struct AdsrFixture
{
    // Member order matters: the window is made from scope, and the members are destroyed in
    // reverse, so the window goes before the ADSR that its editor works on.
    StyledScope scope;
    ZeADSR adsr;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("Window");
    // Created with the window as its parent and never deleted by the fixture. A test that deletes
    // it early has to null this pointer.
    ZeADSREditor* editor = nullptr;
    // Counts the firings of the editor's ChangeEvent. Tests compare it with a value taken just
    // before an action, so earlier firings do not matter.
    int32_t changes = 0;

    explicit AdsrFixture(std::unique_ptr<ZeADSRStageControls> stages = nullptr)
    {
        ZeSignalShapeTables::Build();
        // The sample rate is set before Update, and both come before the editor is built, so the
        // editor starts on an ADSR that is already worked out.
        adsr.sampleRate = 48000;
        adsr.Update();
        editor = new ZeADSREditor(window.get(), ZeString("ADSR"), &adsr, nullptr, std::move(stages));
        window->SetOverlayControl(editor);
        // The handler captures this, so the fixture has to stay at its address while the editor
        // can fire.
        editor->ChangeEvent.AddHandler(window.get(), [this](ZeControlEventArgs&) { ++changes; });
        graphstest::ShowHeadless(scope, *window);
    }
    // Searches the normal page only and gives null both for an unknown id and for a control of
    // another type. With modulated stage controls an id such as "Delay" names a panel, so this
    // lookup does not serve there.
    ZeValueButton* Value(const char* id)
    {
        return dynamic_cast<ZeValueButton*>(editor->normalPage->FindControl(ZeString::FromUTF8(id)));
    }
};

TEST(ZeADSREditorTest, AnOpenTremoloWindowSavesItsStateWhenTheEditorGoes)
{
    AdsrFixture f;
    f.editor->ToggleTremoloWindow();
    ASSERT_NE(f.editor->tremoloWindow, nullptr);
    graphstest::ExpectStateSavedWhenOwnerGoes(f.scope, *f.editor->tremoloWindow,
                                              [&f]()
                                              {
                                                  // The editor goes while the window, the ADSR and the
                                                  // scope are still alive. Nulling the pointer keeps
                                                  // the fixture from holding a dead address.
                                                  delete f.editor;
                                                  f.editor = nullptr;
                                              });
}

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
        // A pointer to member lets one row check the same field twice, in the stored settings and
        // in the effective values.
        double ZeADSRSettings::*field;
        double expected;
    } cases[] = {
        {"Attack", 0.05, &ZeADSRSettings::Attack, 0.5},
        {"Sustain", 0.25, &ZeADSRSettings::Sustain, 0.25},
        {"DecayShape", 0.75, &ZeADSRSettings::DecayShape, 0.5},
        {"Tremolo", 0.5, &ZeADSRSettings::Tremolo, 0.25},
    };
    // The normalized position is mapped to each value's own range: Attack 0.05 becomes 0.5,
    // DecayShape 0.75 becomes 0.5, Sustain stays at 0.25, and Tremolo's 0.5 lands on 0.25.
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
        // Exactly one more: a value that reported its change twice would fail here as well as one
        // that stayed silent.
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
    // 0.05 is the release from before this step, as the loop above set only Attack, Sustain,
    // DecayShape and Tremolo. A rebuild would have put 2.0 here.
    EXPECT_NEAR(f.adsr.effective.Release, 0.05, 1e-9);
    EXPECT_EQ(f.changes, before + 1);
    f.adsr.deferRebuild = false;

    // A value set elsewhere comes back into its button.
    f.adsr.settings.Hold = 1.0;
    // Hold was written straight into the settings with no event, so Actualise has to carry it to
    // the button. 1.0 reads back as 0.1, the same factor of ten as Attack and Release above.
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
    // The comparison is exact, so GridStep has to return the very same doubles as the literals. In
    // these rows the length holds 10 to 20 steps: 0.3 / 0.02 is 15, 2000 / 100 is 20.
    for (const Case& c : cases)
        EXPECT_EQ(ZeADSREditor::GridStep(c.seconds), c.step) << c.seconds;

    AdsrFixture f;
    ZeEnvelope envelope;
    f.adsr.adsrTempoSync = 1;
    f.adsr.tempo = 120;
    // At tempo 120 a quarter note lasts 0.5 s and a sixteenth 0.125 s. Over a length of 0.5 s that
    // gives four sixteenths, so five lines at 0, 0.25, 0.5, 0.75 and 1, labelled 0/16 to 4/16.
    f.editor->SetUpTimeAxis(envelope, *f.editor->attackGraph, f.editor->timeAxes[1], false, 0.5);
    ZeGraphAxis& axis = f.editor->timeAxes[1];
    ASSERT_EQ(axis.GetLineCount(), 5);
    for (int32_t i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(axis.GetLine(i).position, i * 0.25, 1e-12);
        EXPECT_EQ(axis.GetLine(i).label.GetText().ToUTF8(), std::to_string(i) + "/16");
    }
    // The graph's time scale is the length handed to SetUpTimeAxis.
    EXPECT_EQ(f.editor->GetTimeScale(f.editor->attackGraph), 0.5);
}

TEST(ZeADSREditorTest, CustomShapeSyncMenuAndTremoloWindow)
{
    AdsrFixture f;
    f.editor->OnCustomShape(true);
    EXPECT_TRUE(f.adsr.customShape);
    EXPECT_TRUE(f.editor->customPage->flags.visible);
    EXPECT_FALSE(f.editor->normalPage->flags.visible);
    // Compares addresses: the curve has to edit the ADSR's own envelope, since drawing on a copy
    // would never reach the sound.
    EXPECT_EQ(f.editor->attackCurve.GetEnvelope(), &f.adsr.customAttack);
    EXPECT_NEAR(f.editor->GetTimeScale(f.editor->attackGraph), f.adsr.settings.Attack, 1e-12);
    f.editor->OnCustomShape(false);
    EXPECT_TRUE(f.editor->normalPage->flags.visible);

    // The sync menu lists the eight modes; a choice stores it.
    f.editor->ShowSyncMenu();
    auto* menu = dynamic_cast<ZeMenu*>(f.editor->syncMenu);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetCount(), ZeADSR::kAdsrSyncCount);
    // Stands in for a click on an entry: the event's code carries the chosen mode. It is executed
    // immediately, so the ADSR can be checked on the next line.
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
    // The second toggle hides the window but has to leave the object alive, as the reference taken
    // above is still read afterwards.
    f.editor->ToggleTremoloWindow();
    EXPECT_FALSE(tremolo.IsVisibleWithParents(true));
}

// A sync menu still open when the editor goes is deleted while the editor is whole: the menu's
// destruction handler clears the editor's slot, which must not be written once the editor's own
// part is gone (the owner slot alone would delete the menu only from the base control).
TEST(ZeADSREditorTest, AnOpenSyncMenuGoesWhileTheEditorIsWhole)
{
    AdsrFixture f;
    f.editor->ShowSyncMenu();
    graphstest::ExpectMenuGoesWhileOwnerIsWhole(f.window, f.editor, f.editor->syncMenu);
}

TEST(ZeADSRTremoloWindowTest, SyncRateAndSwitches)
{
    AdsrFixture f;
    f.editor->ToggleTremoloWindow();
    ZeADSRTremoloWindow& w = *f.editor->tremoloWindow;
    auto* sync = dynamic_cast<ZeSwitcher*>(w.FindControl(ZeString("TempoSync")));
    ASSERT_NE(sync, nullptr);
    // Remembered to show that choosing a note length stores only the sync mode and leaves the free
    // rate as it was.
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
    // Compared exactly, because with no deferral the rebuild hands the rate on unchanged.
    EXPECT_EQ(f.adsr.effective.TremoloRate, f.adsr.settings.TremoloRate);

    // Deferred: the flag changes, nothing is rebuilt, the editor still tells its owners.
    f.adsr.deferRebuild = true;
    // Sustain is a probe: no control used here touches it, so its effective value tells whether a
    // rebuild took place.
    f.adsr.settings.Sustain = 0.125;
    auto* random = dynamic_cast<ZeCheckBox*>(w.FindControl(ZeString("TremoloRandomPhase")));
    ASSERT_NE(random, nullptr);
    const int32_t before = f.changes;
    random->Toggle();
    EXPECT_TRUE(f.adsr.tremoloRandomPhase);
    EXPECT_NE(f.adsr.effective.Sustain, 0.125);
    EXPECT_EQ(f.changes, before + 1);
    // With the deferral lifted, the next toggle rebuilds from all settings, so the Sustain written
    // earlier arrives too.
    f.adsr.deferRebuild = false;
    random->Toggle();
    EXPECT_FALSE(f.adsr.tremoloRandomPhase);
    EXPECT_EQ(f.adsr.effective.Sustain, 0.125);
}

// The four boxes show the ADSR's own flags: a flag set elsewhere while the window is open (a preset,
// the ADSR editor) is what the box shows next.
TEST(ZeADSRTremoloWindowTest, SwitchesShowFlagsChangedElsewhere)
{
    AdsrFixture f;
    f.editor->ToggleTremoloWindow();
    ZeADSRTremoloWindow& w = *f.editor->tremoloWindow;
    struct Case
    {
        const char* id;
        bool ZeADSR::*flag;
    } cases[] = {{"TremoloInDecayStage", &ZeADSR::tremoloInDecayStage},
                 {"TremoloInReleaseStage", &ZeADSR::tremoloInReleaseStage},
                 {"TremoloRandomPhase", &ZeADSR::tremoloRandomPhase},
                 {"TremoloBySustain", &ZeADSR::tremoloBySustain}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        auto* box = dynamic_cast<ZeCheckBox*>(w.FindControl(ZeString::FromUTF8(c.id)));
        ASSERT_NE(box, nullptr);
        const bool start = f.adsr.*c.flag;
        EXPECT_EQ(box->IsChecked(), start);
        // The flag is flipped with no event and no Actualise, so the box passes only if it reads
        // the flag itself.
        f.adsr.*c.flag = !start;
        EXPECT_EQ(box->IsChecked(), !start);
        // Toggling has to start from the flag as it is now. A box with its own old copy would
        // write !start again instead of returning to start.
        box->Toggle();
        EXPECT_EQ(f.adsr.*c.flag, start);
    }
}
} // namespace

namespace
{
/// Stage controls whose parameters "are modulated": each block index gets a modulation button and a
/// value button over its own value.
struct FakeBlock final : ZeADSRStageControls
{
    // Has to be set before the block is handed to an editor, which builds its controls in its
    // constructor.
    bool modulated = true;
    // The value buttons refer to these elements by address, so the block has to live as long as
    // they are used.
    double values[ZeADSRParameterBlock::kCount] = {};
    // The index of each CreateValueControl call, in call order.
    std::vector<int32_t> asked;

    bool HasModulationControls() override { return modulated; }
    // The index becomes part of the id, so a test can tell which block entry a panel asked for.
    ZeControl* CreateModulationControl(int32_t index, ZeControl* parent) override
    {
        return new ZeButton(parent, ZeString::FromUTF8(("Modulation" + std::to_string(index)).c_str()),
                            ZeContentPtr(ZeString("M"), 0));
    }
    // Each value control has the same id, "Parameter", and can only be told apart by searching
    // inside its own panel.
    ZeControl* CreateValueControl(int32_t index, ZeControl* parent) override
    {
        asked.push_back(index);
        return new ZeValueButton(parent, ZeString("Parameter"),
                                 new ZeValueBindingDouble(ZeValueRef<double>(&values[index]), 0, 1, 0), true);
    }
};

TEST(ZeADSREditorTest, ModulatedParametersBringTheirOwnControls)
{
    auto owned = std::make_unique<FakeBlock>();
    // Taken before the move. Moving the unique_ptr leaves the object where it is, so the reference
    // stays good while the new owner keeps the block.
    FakeBlock& block = *owned;
    AdsrFixture f(std::move(owned));
    ZeADSR& adsr = f.adsr;
    ZeADSREditor* editor = f.editor;
    StyledScope& scope = f.scope;

    // Each stage panel is named by its key and holds the modulation button of the block's index and
    // the parameter's own control; HoldLevel and Smoothing trade places in the block.
    struct Case
    {
        const char* key;
        int32_t blockIndex;
        int32_t adsrEvent;
    };
    // Smoothing shows the swap: its panel holds "Modulation8", yet firing its control has to raise
    // changed[7]. HoldLevel is the reverse, 7 and 8.
    const Case cases[] = {{"Delay", 0, 0},     {"Sustain", 6, 6}, {"Smoothing", 8, 7},
                          {"HoldLevel", 7, 8}, {"Tremolo", 9, 9}, {"TremoloRate", 13, 13}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        auto* panel = dynamic_cast<ZePanel*>(editor->normalPage->FindControl(ZeString::FromUTF8(c.key)));
        ASSERT_NE(panel, nullptr);
        EXPECT_NE(panel->FindControl(ZeString::FromUTF8(("Modulation" + std::to_string(c.blockIndex)).c_str())),
                  nullptr);
        auto* control = dynamic_cast<ZeValueButton*>(panel->FindControl(ZeString("Parameter")));
        ASSERT_NE(control, nullptr);
        int32_t fired = 0;
        adsr.changed[c.adsrEvent].AddHandler(&scope.root, [&fired](ZeADSR*&) { ++fired; });
        control->FireChangeEvent();
        EXPECT_EQ(fired, 1) << "the ADSR's event of the value";
        // The handler refers to the local variable fired, so it has to be removed before this pass
        // of the loop ends.
        adsr.changed[c.adsrEvent].RemoveHandlersOf(&scope.root);
    }
    // Fourteen matches the number of values on the standard page. The count would be higher if the
    // custom page asked for value controls as well.
    EXPECT_EQ(block.asked.size(), 14u);
    // The custom page puts the modulation buttons of Attack and Release before their knobs.
    EXPECT_NE(editor->customPage->FindControl(ZeString("Modulation1")), nullptr);
    EXPECT_NE(editor->customPage->FindControl(ZeString("Modulation4")), nullptr);

    // Without modulation the editor's own value buttons stand in the grid.
    auto unmodulated = std::make_unique<FakeBlock>();
    unmodulated->modulated = false;
    auto* plain = new ZeADSREditor(f.window.get(), ZeString("Plain"), &adsr, nullptr, std::move(unmodulated));
    // "Delay" now names a value button directly, where the modulated editor had a panel of that
    // name.
    EXPECT_NE(dynamic_cast<ZeValueButton*>(plain->normalPage->FindControl(ZeString("Delay"))), nullptr);
    EXPECT_EQ(plain->normalPage->FindControl(ZeString("Modulation0")), nullptr);
}

TEST(ZeADSREditorTest, VoiceMarkersShowWhereTheVoicesAre)
{
    struct Case
    {
        const char* name;
        double position, end;
        bool finished;
        bool shown;
    };
    // A position equal to the end is already out, as the second row shows, and the finished flag
    // hides a voice even when its position lies before the end.
    const Case cases[] = {{"playing", 100, 200, false, true},
                          {"at its end", 200, 200, false, false},
                          {"parked", -1e50, 200, false, false},
                          {"finished", 100, 200, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeADSRVoice voice;
        voice.position = c.position;
        voice.end = c.end;
        voice.finished = c.finished;
        EXPECT_EQ(ZeADSRVoiceMarkers::IsShown(voice), c.shown);
    }

    AdsrFixture f;
    ZeGraphEditor* view = f.editor->graphView;
    // Redraws the whole window and returns the picture by value, so that pictures from different
    // moments can be compared.
    const auto shot = [&]
    {
        f.window->Invalidate();
        f.scope.system.Frame(f.window.get());
        return *f.scope.system.GetBackBuffer(f.window.get());
    };
    const ZeBitmap before = shot();
    ZeADSRVoice voice;
    voice.position = 4800;
    voice.end = 9600;
    // The editor gets only a pointer to this local array and a count, so both have to be reset
    // before the array goes.
    ZeADSRVoice* list[1] = {&voice};
    f.editor->voiceMarkers.voices = list;
    f.editor->voiceMarkers.voiceCount = 1;
    const ZeBitmap marked = shot();
    // Every changed pixel is in one column, the voice's, over the plot's height.
    const int32_t column = view->windowPosition.x + f.editor->voiceMarkers.ColumnOf(voice);
    int32_t changed = 0;
    for (int32_t y = 0; y < before.GetHeight(); ++y)
        for (int32_t x = 0; x < before.GetWidth(); ++x)
            if (before.GetPixel(x, y) != marked.GetPixel(x, y))
            {
                ++changed;
                EXPECT_EQ(x, column) << "y " << y;
            }
    // Half the height is enough, because a marker pixel that equals the one beneath it does not
    // count as changed.
    EXPECT_GE(changed, (view->plotRect.y2 - view->plotRect.y1) / 2);

    // A finished voice is not drawn, and the frame tick repaints only while voices are listed.
    voice.finished = true;
    const ZeBitmap finished = shot();
    int32_t left = 0;
    for (int32_t y = 0; y < before.GetHeight(); ++y)
        for (int32_t x = 0; x < before.GetWidth(); ++x)
            left += before.GetPixel(x, y) != finished.GetPixel(x, y) ? 1 : 0;
    EXPECT_EQ(left, 0);
    f.scope.system.Frame(f.window.get());
    // The finished voice is still in the list, and being listed is enough for the tick to ask for
    // a repaint.
    f.editor->OnFrameTick();
    EXPECT_TRUE(f.editor->pendingDirty || f.window->pendingDirty);
    // The list and the voice are declared after the fixture and so die before it. Without this
    // reset the editor would keep pointers to them during its own teardown.
    f.editor->voiceMarkers.voiceCount = 0;
    f.editor->voiceMarkers.voices = nullptr;
}
} // namespace

namespace
{
TEST(ZeADSREditorTest, TheDocumentationDocumentsTheTremoloWindowFromBothButtons)
{
    AdsrFixture f;
    graphstest::PopupRecorder recorder;
    // The ids differ by page: on the normal page "Tremolo" is the value button, so the button for
    // the window is called "TremoloButton" there.
    f.editor->normalPage->FindControl(ZeString("TremoloButton"))->DocumentationHook(recorder.Context());
    f.editor->customPage->FindControl(ZeString("Tremolo"))->DocumentationHook(recorder.Context());
    EXPECT_EQ(recorder.Ids(), (std::vector<std::string>{"TremoloSettings", "TremoloSettings"}));
    // Documenting the window must not leave one behind in the editor's slot.
    EXPECT_EQ(f.editor->tremoloWindow, nullptr);
}

TEST(ZeADSREditorTest, ShapesAreNeutralInTheMiddle)
{
    AdsrFixture f;
    struct Case
    {
        const char* id;
        double center;
    };
    // Smoothing is the exception: its neutral point is the lower end of the range, not the middle.
    const Case cases[] = {{"AttackShape", 0.5}, {"DecayShape", 0.5}, {"ReleaseShape", 0.5}, {"Smoothing", 0.0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(f.Value(c.id)->binding->GetCenterNormalized(), c.center) << c.id;
}
} // namespace

TEST(ZeADSREditorTest, TheCaptionButtonsCarryTheirHelpTextsWordForWord)
{
    AdsrFixture f;
    struct Case
    {
        const char* name;
        ZeCaptionButton* button;
        const char* help;
    };
    // Neighbouring literals are joined with nothing between them, so the blank at the end of each
    // piece belongs to the text and the exact comparison depends on it.
    const Case cases[] = {
        {"CustomShape", f.editor->customShapeButton,
         "<name><img icon=graph> Custom shape</name> button enables custom shape mode, which lets you draw your own "
         "attack and release stages using the envelope system. Both stages are then automatically connected to form "
         "the resulting envelope."},
        {"Percussive", f.editor->percussiveButton,
         "<name>Percussive</name> button activates the immediate release mode in which case the note-off causes an "
         "immediate switch to the release stage. If this is disabled, the release stage does not occur until the "
         "whole attack/decay stage finishes."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.button, nullptr);
        EXPECT_EQ(c.button->id, ZeString::FromUTF8(c.name));
        EXPECT_EQ(c.button->help, ZeString::FromUTF8(c.help));
    }
}
