// Tests of the arpeggiator editor: opening and closing by toggle, the button's absence without an
// arpeggiator, cell editing with and without the one-row rule, the matrix buttons against the
// stored matrices (called and clicked), the shift, inactive columns and the play marker, bank
// switching, the panel button's switched look, and the picture.
#include "modulation/editors/ZeArpEditor.h"

#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "core/ZeEvent.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "gui/ZeCaptionButton.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/midi/ZeArp.h"
#include "modulation/midi/ZeArpMatrixSet.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/parameters/ZeParameter.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"
#include "tests/graphs/ZeGraphsTestSupport.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace arpeditortest
{
struct Rig
{
    explicit Rig(bool withArp = true)
        : plugin(new ZeSineTestPlugin())
    {
        plugin->SetHasArpeggiator(withArp);
        host = std::make_unique<ZeTestHost>(plugin, 48000.0);
        plugin->Setup();
        arp = plugin->GetArp();
    }
    ZeSineTestPlugin* plugin;
    std::unique_ptr<ZeTestHost> host;
    ZeArp* arp = nullptr;
};

uint8_t Note(ZeArpMatrixSet& set, int32_t row, int32_t step)
{
    return set.notes[ZeArpMatrixSet::Cell(row, step)];
}

/// The window's caption "Enable" item, or null.
ZeCaptionButton* CaptionEnable(ZeControl& editor)
{
    for (ZeCaptionButton* item : editor.captionButtons)
        if (item->id == ZeString("Enable"))
            return item;
    return nullptr;
}

/// Clicks the caption's "Enable" button as the window's caption panel runs a click on it: the switch
/// flips, then the item's click event runs.
void ClickCaptionEnable(ZeControl& editor)
{
    ZeCaptionButton* item = CaptionEnable(editor);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->switchable);
    item->SetSwitched(!item->IsSwitched());
    ZeControlEventArgs args;
    args.control = &editor;
    args.code = item->IsSwitched() ? 1 : 0;
    item->ClickEvent.ExecuteImmediately(args);
    ZeGlobalEventQueue().Run();
}
} // namespace arpeditortest

using namespace arpeditortest;

TEST(ZeArpEditorTest, ToggleOpensAndClosesAndTheButtonNeedsAnArp)
{
    controlstest::StyledScope scope;
    Rig rig;
    auto window = scope.MakeWindow("Editor");
    std::unique_ptr<ZeControl> button(ZeAudioPluginEditor::Of(rig.plugin)->CreateArpButton(window.get(), true));
    ASSERT_NE(button, nullptr);
    EXPECT_NE(button->FindControl(ZeString("Randomize")), nullptr);
    EXPECT_NE(button->FindControl(ZeString("Enable")), nullptr);
    EXPECT_EQ(button->colorize, ZeColor::FromRGBA(0, 127, 125, 255)) << "the arpeggiator's tint";
    button.release();
    // The toolbar's form has the Enable box but no Randomize button.
    ZeControl* toolbarForm = ZeAudioPluginEditor::Of(rig.plugin)->CreateArpButton(window.get(), false);
    ASSERT_NE(toolbarForm, nullptr);
    EXPECT_NE(toolbarForm->FindControl(ZeString("Enable")), nullptr);
    EXPECT_EQ(toolbarForm->FindControl(ZeString("Randomize")), nullptr);

    ZeControl* opened = ZeArpEditor::ToggleEditor(*rig.arp, true);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->id, ZeString("Arp_Editor"));
    EXPECT_EQ(ZeArpEditor::Find(rig.arp), opened);
    EXPECT_EQ(ZeArpEditor::ToggleEditor(*rig.arp, true), nullptr);
    EXPECT_EQ(ZeArpEditor::Find(rig.arp), nullptr);
    EXPECT_NE(ZeArpEditor::ToggleEditor(*rig.arp, true), nullptr);
    ZeArpEditor::OnEditorClosed(*rig.arp, true);
    EXPECT_EQ(ZeArpEditor::Find(rig.arp), nullptr);

    Rig none(false);
    EXPECT_EQ(ZeAudioPluginEditor::Of(none.plugin)->CreateArpButton(window.get(), true), nullptr);
}

// The Enable box of the button switches the arpeggiator as a host change would (the parameter
// announces it) and sets the plug-in up again, which restarts the sequencer.
TEST(ZeArpEditorTest, TheEnableSwitchAnnouncesItAndSetsThePluginUpAgain)
{
    controlstest::StyledScope scope;
    Rig rig;
    auto window = scope.MakeWindow("Editor");
    ZeControl* button = ZeAudioPluginEditor::Of(rig.plugin)->CreateArpButton(window.get(), true);
    ASSERT_NE(button, nullptr);
    auto* enable = dynamic_cast<ZeCheckBox*>(button->FindControl(ZeString("Enable")));
    ASSERT_NE(enable, nullptr);
    int32_t announced = 0;
    rig.arp->Enabled.OnChange.AddHandler(window.get(), [&announced](ZeParameterEventArgs&) { ++announced; });

    enable->Toggle();
    ASSERT_TRUE(rig.arp->Enabled.IsOn());
    const uint8_t key[4] = {0x90, 60, 100, 0};
    rig.plugin->ScheduleMIDIEvent(0, key);
    for (int32_t b = 0; b < 200; ++b) // a few sixteenths at 120 bpm
        rig.host->Process(64);
    ASSERT_GT(rig.arp->GetStepIndex(), 1);
    enable->Toggle();
    EXPECT_FALSE(rig.arp->Enabled.IsOn());
    EXPECT_EQ(rig.arp->GetStepIndex(), 0) << "set up again: the sequencer starts over";
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(announced, 2);
    rig.arp->Enabled.OnChange.RemoveHandlersOf(window.get());
}

// The Enable boxes of the button and of the window show every change of Enabled: one made with the
// other box, by the host or by a loaded state.
TEST(ZeArpEditorTest, BothEnableBoxesFollowEveryChangeOfEnabled)
{
    controlstest::StyledScope scope;
    Rig rig;
    auto window = scope.MakeWindow("Editor");
    ZeControl* button = ZeAudioPluginEditor::Of(rig.plugin)->CreateArpButton(window.get(), true);
    ASSERT_NE(button, nullptr);
    ZeArpEditor::ToggleEditor(*rig.arp, false);
    ZeArpEditor* editor = ZeArpEditor::Find(rig.arp);
    ASSERT_NE(editor, nullptr);
    auto* inButton = dynamic_cast<ZeCheckBox*>(button->FindControl(ZeString("Enable")));
    ZeCaptionButton* inWindow = CaptionEnable(*editor);
    ASSERT_NE(inButton, nullptr);
    ASSERT_NE(inWindow, nullptr);
    EXPECT_EQ(editor->FindControl(ZeString("Enable")), nullptr) << "the window's Enable is in its caption";
    inButton->Toggle();
    ZeGlobalEventQueue().Run();
    EXPECT_TRUE(rig.arp->Enabled.IsOn());
    EXPECT_TRUE(inWindow->IsSwitched()) << "the window's button follows the box";
    rig.arp->Enabled.SetOn(false);
    rig.arp->Enabled.NotifyChange(false, false, true);
    ZeGlobalEventQueue().Run();
    EXPECT_FALSE(inButton->IsChecked()) << "a change from outside shows in both";
    EXPECT_FALSE(inWindow->IsSwitched());
    // A click on the window's button switches the arpeggiator, and the box follows.
    ClickCaptionEnable(*editor);
    EXPECT_TRUE(rig.arp->Enabled.IsOn());
    EXPECT_TRUE(inButton->IsChecked());
    EXPECT_EQ(ZeArpEditor::ToggleEditor(*rig.arp, true), nullptr);
}

TEST(ZeArpEditorTest, CellsFollowTheOneRowRuleOfTheirMatrix)
{
    controlstest::StyledScope scope;
    Rig rig;
    ZeArpEditor editor(rig.plugin, rig.arp);
    ZeArpMatrixSet& set = rig.arp->GetMatrixSet();
    // Step 3 holds "Up" (the default) and "All".
    set.notes[ZeArpMatrixSet::Cell(ZeArpMatrixSet::kRowAll, 3)] = 1;

    struct Case
    {
        bool monophonic;
        uint8_t up, all, random;
    } cases[] = {{true, 0, 0, 1}, {false, 1, 1, 1}};
    for (const Case& c : cases)
    {
        set.ResetNotes();
        set.notes[ZeArpMatrixSet::Cell(ZeArpMatrixSet::kRowAll, 3)] = 1;
        rig.arp->Monophonic = c.monophonic;
        editor.Refresh();
        ASSERT_TRUE(editor.grids[ZeArpEditor::kNotes]->ToggleCell(ZeArpMatrixSet::kRowRandom, 3));
        EXPECT_EQ(Note(set, ZeArpMatrixSet::kRowUp, 3), c.up) << c.monophonic;
        EXPECT_EQ(Note(set, ZeArpMatrixSet::kRowAll, 3), c.all) << c.monophonic;
        EXPECT_EQ(Note(set, ZeArpMatrixSet::kRowRandom, 3), c.random) << c.monophonic;
    }

    // A velocity cell takes its column alone; octave cells add up.
    editor.grids[ZeArpEditor::kVelocity]->ToggleCell(2, 5);
    for (int32_t r = 0; r < 4; ++r)
        EXPECT_EQ(set.velocity[ZeArpMatrixSet::Cell(r, 5)], r == 2 ? 1 : 0) << r;
    editor.grids[ZeArpEditor::kOctaves]->ToggleCell(0, 5);
    EXPECT_EQ(set.octaves[ZeArpMatrixSet::Cell(0, 5)], 1);
    EXPECT_EQ(set.octaves[ZeArpMatrixSet::Cell(2, 5)], 1);
    EXPECT_FALSE(editor.grids[ZeArpEditor::kOctaves]->ToggleCell(5, 0)) << "outside the grid";
}

TEST(ZeArpEditorTest, MatrixButtonsWorkOnTheCurrentBanksSet)
{
    controlstest::StyledScope scope;
    Rig rig;
    ZeArpEditor editor(rig.plugin, rig.arp);
    ZeArpMatrixSet& set = rig.arp->GetMatrixSet();
    const ZeArpMatrixSet defaults;

    editor.OnRandomizeSequence();
    editor.OnRandomizeOctaves();
    for (const int32_t m : {ZeArpEditor::kVelocity, ZeArpEditor::kLength, ZeArpEditor::kProbability})
        editor.OnRandomizeValues(m);
    EXPECT_FALSE(set.IsDefaultNotes());
    EXPECT_FALSE(set.IsDefaultOctaves());
    editor.OnClearSequence();
    editor.OnClearOctaves();
    for (const int32_t m : {ZeArpEditor::kVelocity, ZeArpEditor::kLength, ZeArpEditor::kProbability})
        editor.OnClearValues(m);
    EXPECT_EQ(std::memcmp(&set, &defaults, sizeof(ZeArpMatrixSet)), 0);

    // ShiftRight moves every matrix one step later, the last column to the first.
    set.notes[ZeArpMatrixSet::Cell(0, 31)] = 1;
    set.velocity[ZeArpMatrixSet::Cell(3, 0)] = 1;
    editor.OnShift(1);
    EXPECT_EQ(Note(set, 0, 0), 1);
    EXPECT_EQ(Note(set, 0, 31), 0);
    EXPECT_EQ(set.velocity[ZeArpMatrixSet::Cell(3, 1)], 1);
    editor.OnShift(-1);
    EXPECT_EQ(Note(set, 0, 31), 1);

    // Bank 2 shows its own (default) set; bank 1 comes back unchanged.
    rig.arp->Bank.SetValue(2);
    editor.Refresh();
    EXPECT_EQ(editor.grids[ZeArpEditor::kNotes]->cells, rig.arp->GetMatrixSet().notes);
    EXPECT_TRUE(rig.arp->GetMatrixSet().IsDefaultNotes());
    rig.arp->Bank.SetValue(1);
    editor.Refresh();
    EXPECT_EQ(editor.grids[ZeArpEditor::kNotes]->cells, set.notes);
    EXPECT_EQ(Note(set, 0, 31), 1);
}

TEST(ZeArpEditorTest, StepsAndThePlayMarker)
{
    controlstest::StyledScope scope;
    Rig rig;
    rig.arp->Steps.SetValue(16);
    ZeArpEditor editor(rig.plugin, rig.arp);
    for (ZeArpMatrixGrid* grid : editor.grids)
        EXPECT_EQ(grid->activeColumns, 16);
    // Step index 0: step 15 was played last.
    EXPECT_EQ(editor.GetMarkedColumn(), 15);
    EXPECT_EQ(editor.grids[ZeArpEditor::kProbability]->markedColumn, 15);
}

// The window edits the sequencer's settings as well as its matrices: a control for each of them,
// the switches with their help, and a change of Steps or Bank refreshes the matrices.
TEST(ZeArpEditorTest, TheWindowEditsTheSequencerSettings)
{
    controlstest::StyledScope scope;
    Rig rig;
    ZeArpEditor editor(rig.plugin, rig.arp);
    for (const char* id :
         {"Steps", "Rate", "Octaves", "SequenceLength", "Channel", "Bank", "NoteLength", "Shuffle", "Tempo", "Hold"})
    {
        SCOPED_TRACE(id);
        EXPECT_NE(editor.FindControl(ZeString::FromLatin1(id)), nullptr);
    }
    struct Case
    {
        const char* id;
        const char* helpStart;
    };
    const Case helps[] = {{"NoteLength8", "<name>8x</name> button increases the note length"},
                          {"Monophonic", "<name>Monophonic</name> switch enables or disables"},
                          {"IgnoreVelocity", "<name>Ignore velocity</name> switch lets the arpeggiator"},
                          {"AutoReset", "<name>Auto-reset</name> switch makes the arpeggiator reset"},
                          {"Hold", "<name>Hold</name> switch makes the arp listen"}};
    for (const Case& c : helps)
    {
        SCOPED_TRACE(c.id);
        ZeControl* control = editor.FindControl(ZeString::FromLatin1(c.id));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->help.ToUTF8().rfind(c.helpStart, 0), 0u) << control->help.ToUTF8();
    }

    auto* hold = dynamic_cast<ZeCheckBox*>(editor.FindControl(ZeString("Hold")));
    ASSERT_NE(hold, nullptr);
    hold->Toggle();
    EXPECT_TRUE(rig.arp->Hold.IsOn());

    rig.arp->Steps.SetValue(12);
    rig.arp->Steps.NotifyChange(true, false, true);
    rig.arp->Bank.SetValue(3);
    rig.arp->Bank.NotifyChange(true, false, true);
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(editor.grids[ZeArpEditor::kNotes]->activeColumns, 12);
    EXPECT_EQ(editor.grids[ZeArpEditor::kNotes]->cells, rig.arp->GetMatrixSet().notes);
    EXPECT_EQ(rig.arp->GetBank(3), &rig.arp->GetMatrixSet());
}

// The window carries the arpeggiator's presets and, on the note matrix, the matrix presets: a matrix
// preset holds the current bank's matrices, and its name is the arpeggiator's matrix-preset record.
TEST(ZeArpEditorTest, MatrixPresetsHoldTheCurrentBanksMatrices)
{
    controlstest::StyledScope scope;
    Rig rig;
    ZeArpEditor editor(rig.plugin, rig.arp);
    EXPECT_FALSE(rig.arp->GetPresets().GetBarButtons().IsEmpty());
    ZePresetManager& matrices = editor.GetMatrixPresets();
    EXPECT_EQ(matrices.GetPresetName().ToUTF8(), "ZeArpMatrix");
    EXPECT_EQ(&matrices.GetCurrentPreset(), &rig.arp->m_matrixPreset);
    ZeControl* notes = editor.FindControl(ZeString("Matrix"));
    ASSERT_NE(notes, nullptr);
    bool captionHasPresets = false;
    for (ZeCaptionButton* button : notes->captionButtons)
        captionHasPresets = captionHasPresets || button->id == ZeString("Presets");
    EXPECT_TRUE(captionHasPresets);

    ZeArpMatrixSet& set = rig.arp->GetMatrixSet();
    set.notes[ZeArpMatrixSet::Cell(ZeArpMatrixSet::kRowAll, 5)] = 1;
    ZeXMLElement preset(ZeString("Preset"));
    ASSERT_TRUE(matrices.GetOwner()->SavePreset(preset, 0, &editor, true, ZeString()));
    set.ResetNotes();
    ASSERT_EQ(Note(set, ZeArpMatrixSet::kRowAll, 5), 0);
    EXPECT_TRUE(matrices.GetOwner()->LoadPreset(preset, &editor));
    EXPECT_EQ(Note(set, ZeArpMatrixSet::kRowAll, 5), 1);
}

// The note matrix's rows are labelled as the sequencer reads them: the held notes A to E after the
// transposed rows, then the generators (the row a user switches on is the one that plays).
TEST(ZeArpEditorTest, NoteRowsAreLabelledAsTheSequencerReadsThem)
{
    controlstest::StyledScope scope;
    Rig rig;
    ZeArpEditor editor(rig.plugin, rig.arp);
    const std::vector<ZeString>& labels = editor.grids[ZeArpEditor::kNotes]->rowLabels;
    ASSERT_EQ(labels.size(), 25u);
    struct Case
    {
        int32_t row;
        const char* label;
    };
    const Case cases[] = {{0, "+12 semitones"},
                          {11, "+1 semitone"},
                          {12, "A"},
                          {16, "E"},
                          {ZeArpMatrixSet::kRowRandom, "Random"},
                          {ZeArpMatrixSet::kRowUp, "Up"},
                          {19, "Up by 2"},
                          {20, "Down"},
                          {21, "Down by 2"},
                          {22, "Up/down"},
                          {23, "Up/down 2"},
                          {ZeArpMatrixSet::kRowAll, "All"}};
    for (const Case& c : cases)
        EXPECT_EQ(labels[static_cast<size_t>(c.row)].ToUTF8(), c.label) << c.row;
}

TEST(ZeArpEditorTest, WindowPicture)
{
    controlstest::StyledScope scope;
    Rig rig;
    rig.arp->Steps.SetValue(16);
    ZeArpMatrixSet& set = rig.arp->GetMatrixSet();
    set.notes[ZeArpMatrixSet::Cell(ZeArpMatrixSet::kRowAll, 4)] = 1;
    set.octaves[ZeArpMatrixSet::Cell(0, 2)] = 1;
    auto* editor = new ZeArpEditor(rig.plugin, rig.arp);
    graphstest::ShowHeadless(scope, *editor);
    editor->Invalidate();
    scope.system.Frame(editor);
    graphstest::ExpectStoredPicture(*scope.system.GetBackBuffer(editor), "arp-editor.png");
    delete editor;
}

namespace arpeditortest
{
/// Clicks a button inside holder as a release on it does, and runs the posted click.
void ClickIn(ZeControl& holder, const char* button)
{
    auto* found = dynamic_cast<ZeButton*>(holder.FindControl(ZeString::FromLatin1(button)));
    ASSERT_NE(found, nullptr) << button;
    found->Click();
    ZeGlobalEventQueue().Run();
}
} // namespace arpeditortest

// The panel button opens the editor and closes it again; it shows the arpeggiator switched on
// whichever Enable box switched it, and its own click leaves Enable alone.
TEST(ZeArpEditorTest, ThePanelButtonTogglesTheEditorAndShowsEnable)
{
    controlstest::StyledScope scope;
    Rig rig;
    auto window = scope.MakeWindow("Editor");
    auto* button = dynamic_cast<ZeButton*>(ZeAudioPluginEditor::Of(rig.plugin)->CreateArpButton(window.get(), true));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->IsSwitched());

    button->Click();
    ZeGlobalEventQueue().Run();
    ZeArpEditor* editor = ZeArpEditor::Find(rig.arp);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(rig.arp->Enabled.IsOn()) << "the click opens the editor only";
    EXPECT_FALSE(button->IsSwitched());

    ClickCaptionEnable(*editor);
    EXPECT_TRUE(button->IsSwitched()) << "switched on in the editor";
    ZeXMLElement state(ZeString("State"));
    window->SaveState(state);
    EXPECT_EQ(state.FindSubItem(ZeString("Arp")), nullptr) << "the look is no window state";
    rig.arp->Enabled.SetOn(false);
    rig.arp->Enabled.NotifyChange(false, false, true);
    ZeGlobalEventQueue().Run();
    EXPECT_FALSE(button->IsSwitched()) << "switched off by the host";

    button->Click();
    ZeGlobalEventQueue().Run();
    EXPECT_EQ(ZeArpEditor::Find(rig.arp), nullptr) << "a second click closes the editor";
    button->Click();
    ZeGlobalEventQueue().Run();
    EXPECT_NE(ZeArpEditor::Find(rig.arp), nullptr) << "and the next one builds a new one";
    ZeArpEditor::OnEditorClosed(*rig.arp, true);
}

// Each matrix's Randomize and Clear buttons and the shift buttons, clicked, work on the current
// bank's matrices; Clear gives the matrix's defaults whatever was there.
TEST(ZeArpEditorTest, ClickedMatrixButtonsChangeTheCurrentBanksMatrices)
{
    controlstest::StyledScope scope;
    Rig rig;
    ZeArpEditor editor(rig.plugin, rig.arp);
    ZeArpMatrixSet& set = rig.arp->GetMatrixSet();
    const ZeArpMatrixSet defaults;
    struct Case
    {
        int32_t matrix;
        uint8_t* cells;
        const uint8_t* cleared;
        size_t bytes;
    };
    const Case cases[] = {{ZeArpEditor::kNotes, set.notes, defaults.notes, sizeof(set.notes)},
                          {ZeArpEditor::kOctaves, set.octaves, defaults.octaves, sizeof(set.octaves)},
                          {ZeArpEditor::kVelocity, set.velocity, defaults.velocity, sizeof(set.velocity)},
                          {ZeArpEditor::kLength, set.length, defaults.length, sizeof(set.length)},
                          {ZeArpEditor::kProbability, set.probability, defaults.probability, sizeof(set.probability)}};
    // Each matrix's buttons sit on the panel that holds its grid.
    const auto panel = [&editor](int32_t m) -> ZeControl& { return *editor.grids[m]->parent; };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.matrix);
        // Randomize until the matrix leaves its defaults (a draw may repeat them by chance).
        for (int32_t tries = 0; tries < 8 && std::memcmp(c.cells, c.cleared, c.bytes) == 0; ++tries)
            ClickIn(panel(c.matrix), "Randomize");
        EXPECT_NE(std::memcmp(c.cells, c.cleared, c.bytes), 0);
        ClickIn(panel(c.matrix), "Clear");
        EXPECT_EQ(std::memcmp(c.cells, c.cleared, c.bytes), 0);
    }
    // The sequence's buttons carry their help texts word for word.
    ZeControl& notes = panel(ZeArpEditor::kNotes);
    EXPECT_EQ(notes.FindControl(ZeString("Randomize"))->help.ToUTF8(),
              "<name><img icon=randomize> Randomize</name> button generates a random sequencer matrix.");
    EXPECT_EQ(notes.FindControl(ZeString("Clear"))->help.ToUTF8(),
              "<name><img icon=delete> Clear</name> button sets the sequencer matrix to its defaults.");
    // Clear on the sequence leaves exactly row 18 on for all 32 steps.
    set.notes[ZeArpMatrixSet::Cell(3, 7)] = 1;
    ClickIn(panel(ZeArpEditor::kNotes), "Clear");
    for (int32_t step = 0; step < 32; ++step)
        for (int32_t row = 0; row < 25; ++row)
            EXPECT_EQ(Note(set, row, step), row == 18 ? 1 : 0) << row << ' ' << step;

    set.notes[ZeArpMatrixSet::Cell(0, 31)] = 1;
    ClickIn(editor, "ShiftRight");
    EXPECT_EQ(Note(set, 0, 0), 1) << "the last step wraps to the first";
    EXPECT_EQ(Note(set, 0, 31), 0);
    ClickIn(editor, "ShiftLeft");
    EXPECT_EQ(Note(set, 0, 31), 1);

    // The buttons work on the bank that is current when they are clicked.
    rig.arp->Bank.SetValue(2);
    rig.arp->Bank.NotifyChange(true, false, true);
    ZeGlobalEventQueue().Run();
    ZeArpMatrixSet& second = rig.arp->GetMatrixSet();
    ASSERT_NE(&second, &set);
    for (int32_t tries = 0; tries < 8 && second.IsDefaultOctaves(); ++tries)
        ClickIn(panel(ZeArpEditor::kOctaves), "Randomize");
    EXPECT_FALSE(second.IsDefaultOctaves());
    EXPECT_TRUE(set.IsDefaultOctaves()) << "bank 1 untouched";
}

// While the arpeggiator plays, every matrix marks the step one behind the play position.
TEST(ZeArpEditorTest, ThePlayedStepShowsInEveryMatrix)
{
    controlstest::StyledScope scope;
    Rig rig;
    rig.arp->Steps.SetValue(16);
    ZeArpEditor::ApplyEnableSwitch(*rig.arp, true);
    ZeArpEditor editor(rig.plugin, rig.arp);
    const uint8_t key[4] = {0x90, 60, 100, 0};
    rig.plugin->ScheduleMIDIEvent(0, key);
    for (int32_t b = 0; b < 200; ++b)
        rig.host->Process(64);
    rig.plugin->ProcessUpdate(); // the editor tick posts the played step
    ZeGlobalEventQueue().Run();
    const int32_t p = rig.arp->GetStepIndex();
    ASSERT_GT(p, 1);
    for (ZeArpMatrixGrid* grid : editor.grids)
        EXPECT_EQ(grid->markedColumn, (p + 15) % 16);
}

// A change of Enabled from outside the window (the host, a loaded state) repaints the open editor
// and asks the host to show the plug-in's parameters again.
TEST(ZeArpEditorTest, EnabledChangedElsewhereRepaintsTheWindowAndTellsTheHost)
{
    controlstest::StyledScope scope;
    Rig rig;
    auto* editor = new ZeArpEditor(rig.plugin, rig.arp);
    graphstest::ShowHeadless(scope, *editor);
    scope.system.Frame(editor);
    scope.system.Frame(editor);
    const int32_t painted = scope.system.GetPaintCount(editor);
    scope.system.Frame(editor);
    ASSERT_EQ(scope.system.GetPaintCount(editor), painted) << "nothing to paint while nothing changes";
    const int32_t told = rig.host->adapter.namesChanged;
    rig.arp->Enabled.SetOn(true);
    rig.arp->Enabled.NotifyChange(false, false, true);
    ZeGlobalEventQueue().Run();
    EXPECT_GT(rig.host->adapter.namesChanged, told);
    scope.system.Frame(editor);
    EXPECT_GT(scope.system.GetPaintCount(editor), painted);
    delete editor;
    // Without a window the host still hears of it.
    rig.arp->Enabled.SetOn(false);
    rig.arp->Enabled.NotifyChange(false, false, true);
    ZeGlobalEventQueue().Run();
    EXPECT_GT(rig.host->adapter.namesChanged, told + 1);
}

// Each matrix carries its built-in help text.
TEST(ZeArpEditorTest, EveryMatrixHasItsHelpText)
{
    // The framework live with its built-in texts, so that the help keys resolve.
    struct Live
    {
        Live() { ZeFrameworkGlobals::Get().SetUp(); }
        ~Live() { ZeFrameworkGlobals::Get().TearDown(); }
    } live;
    controlstest::StyledScope scope;
    Rig rig;
    ZeArpEditor editor(rig.plugin, rig.arp);
    const struct
    {
        const char* id;
        const char* key;
    } matrices[] = {{"Matrix", "F_ArpMatrix"},
                    {"OctaveMatrix", "F_ArpOctaveMatrix"},
                    {"VelocityMatrix", "F_ArpVelocityMatrix"},
                    {"LengthMatrix", "F_ArpLengthMatrix"},
                    {"ProbabilityMatrix", "F_ArpProbabilityMatrix"}};
    for (int32_t i = 0; i < ZeArpEditor::kMatrixCount; ++i)
    {
        const auto& m = matrices[i];
        SCOPED_TRACE(m.id);
        ZeControl* grid = editor.grids[i];
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->id, ZeString::FromLatin1(m.id));
        const ZeString text = ZeFrameworkGlobals::Get().GetText(ZeString::FromLatin1(m.key));
        EXPECT_FALSE(text.IsEmpty());
        EXPECT_TRUE(grid->help == text);
    }
}
