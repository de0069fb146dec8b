// Tests of the synthesizer's editor panels: the tuning buttons ("Default tuning" after "Load
// tuning" gives 440 Hz equal temperament back), the editor hook's panels only where their host
// panels are, the transformations' tabs, and the global envelope panel's picture.
#include "hosting/editors/ZeSynthesizerPanels.h"

#include "audio/midi/ZeMicroTuning.h"
#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/panels/ZeCaptionPanel.h"
#include "controls/panels/ZePanel.h"
#include "controls/panels/ZeTabSet.h"
#include "drawing/ZeContent.h"
#include "graphs/ZeGraphAxis.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/envelope/ZeEnvelopeGraph.h"
#include "gui/ZeCaptionButton.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/windowing/ZePopupWindow.h"
#include "hosting/editors/ZeHostedPluginEditors.h"
#include "hosting/instruments/ZeSynthesizer.h"
#include "plugin/editors/modulation/ZeModulationEditor.h"
#include "plugin/editors/panel/ZeParameterControls.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"
#include "tests/controls/ZeControlsTestSupport.h"
#include "tests/graphs/ZeGraphsTestSupport.h"
#include "tests/hosting/ZeHostingTestPlugins.h"
#include "tests/hosting/editors/ZeHostEditorScope.h"

#include <gtest/gtest.h>
#include <memory>

namespace synthpanelstest
{
// Holds the sine test instrument inside a test host at 48 kHz. The order of the two fields
// matters: members are initialised in the order they are declared, and the host's initialiser
// reads the plug-in pointer, so the pointer has to come first.
struct Rig
{
    Rig()
        : plugin(new ZeSineSynthTestPlugin())
        , host(plugin, 48000.0, 2)
    {
    }
    ZeSineSynthTestPlugin* plugin;
    ZeTestHost host;
};

// Stands in for the file dialog and reports a successful choice. The text moves note 69 from 6900
// to 6950 cents, half a semitone up, so it sounds at 440 * 2^(50/1200), about 452.9 Hz.
bool LoadQuarterToneTuning(ZeMicroTuning& tuning, ZeControl*)
{
    tuning.LoadFromText(ZeString("[Tuning]\nnote 69=6950\n"));
    return true;
}

bool CancelTuning(ZeMicroTuning&, ZeControl*)
{
    return false;
}

/// A window holding the tuning buttons of a set-up instrument.
struct TuningRig
{
    // The body runs after every member is initialised, so the window and the instrument both exist
    // when the buttons are added. The scope is declared first because the window's initialiser
    // calls it. Destruction goes the other way: window, instrument, scope.
    TuningRig() { ZeAddSynthesizerTuningButtons(*rig.plugin, window.get()); }
    // Looks a control up by its id. The cast is not checked at run time: a missing control comes
    // back as null for the caller to test, but T must be the control's real type.
    template <class T> T* Find(const char* id) { return static_cast<T*>(window->FindControl(ZeString::FromUTF8(id))); }
    controlstest::StyledScope scope;
    Rig rig;
    std::unique_ptr<ZeControl> window = scope.MakeWindow("Editor");
};

// Adds an empty panel in a layout of its own, to play the part of a host panel that the editor
// hook looks for by id. The callers choose which ids exist and then see what the hook filled.
ZePanel* HostPanel(ZeControl* parent, const char* id)
{
    auto* panel = new ZePanel(parent, ZeString::FromLatin1(id), false);
    (new ZeSideLayout(parent, 2))->AddControl(panel);
    return panel;
}
} // namespace synthpanelstest

using namespace synthpanelstest;

TEST(ZeSynthesizerPanelsTest, DefaultTuningAfterLoadTuningRestores440)
{
    TuningRig t;
    Rig& rig = t.rig;
    auto* load = t.Find<ZeButton>("LoadTuning");
    auto* reset = t.Find<ZeButton>("DefaultTuning");
    ASSERT_NE(load, nullptr);
    ASSERT_NE(reset, nullptr);
    EXPECT_NE(load->FindControl(ZeString("Lock")), nullptr);
    ZeControlEventArgs args{};

    // The dialog function is a static shared by the whole test program, so the old one is kept and
    // put back on the last line. The checks in between are EXPECTs, which carry on after a
    // failure, so the restoring line is still reached.
    auto* const previous = ZeMicroTuning::s_loadFromDialog;
    ZeMicroTuning::s_loadFromDialog = &CancelTuning;
    load->clickEvent.ExecuteImmediately(args);
    EXPECT_FALSE(rig.plugin->IsTuningCustom()) << "a cancelled choice changes nothing";

    ZeMicroTuning::s_loadFromDialog = &LoadQuarterToneTuning;
    load->clickEvent.ExecuteImmediately(args);
    EXPECT_TRUE(rig.plugin->IsTuningCustom());
    // The loaded note lies near 452.9 Hz and the default at 440, so a bound of 445 tells the two
    // apart without depending on rounding.
    EXPECT_GT(rig.plugin->GetTuning()[69], 445.0);
    reset->clickEvent.ExecuteImmediately(args);
    EXPECT_FALSE(rig.plugin->IsTuningCustom());
    EXPECT_NEAR(rig.plugin->GetTuning()[69], 440.0, 1e-9);
    // Note 57 is an octave below note 69, hence half of 440. Checking a second note shows that the
    // reset gives a table in proportion, not just one corrected entry.
    EXPECT_NEAR(rig.plugin->GetTuning()[57], 220.0, 1e-9);
    ZeMicroTuning::s_loadFromDialog = previous;
}

// Checks the link between box and parameter in both directions: first the parameter changes and
// the box must follow, then the box is toggled and the parameter must follow.
TEST(ZeSynthesizerPanelsTest, TheLockBoxFollowsTheLockSwitch)
{
    TuningRig t;
    auto* lock = t.Find<ZeCheckBox>("Lock");
    ASSERT_NE(lock, nullptr);
    ZeSwitchParameter& lockSwitch = t.rig.plugin->lockMicrotuning;
    ASSERT_FALSE(lock->IsChecked());
    // Switched elsewhere (a preset, an undo), the box shows it.
    lockSwitch.SetOn(true);
    ZeParameterEventArgs changed{&lockSwitch};
    // The test raises the change event itself, with the switch as its argument, so the box is told
    // of the new value before the next line reads it.
    lockSwitch.OnChange.ExecuteImmediately(changed);
    EXPECT_TRUE(lock->IsChecked());
    // A click on the box switches the lock off again.
    lock->Toggle();
    EXPECT_FALSE(lockSwitch.IsOn());
    EXPECT_FALSE(lock->IsChecked());
}

// Runs the hook on two windows with complementary sets of host panels. Each window is checked both
// for the controls its panels should receive and for the absence of a control belonging to the
// other set, so a hook that filled everything or nothing would fail.
TEST(ZeSynthesizerPanelsTest, TheHookFillsOnlyTheHostPanelsThatExist)
{
    controlstest::StyledScope scope;
    Rig rig;
    auto without = scope.MakeWindow("Editor");
    HostPanel(without.get(), "GroupGlide");
    HostPanel(without.get(), "GroupGlobalpitch");
    ZeSynthesizerEditor::Of(*rig.plugin).CreateEditorHook(without.get());
    // There is no "GroupControllers" panel in this window, so the transformations have nowhere to
    // go and must not be created elsewhere.
    EXPECT_EQ(without->FindControl(ZeString("Transformations")), nullptr);
    EXPECT_NE(without->FindControl(ZeString("GlideShape")), nullptr);
    EXPECT_NE(without->FindControl(ZeString("DefaultTuning")), nullptr);
    EXPECT_EQ(without->FindControl(ZeString("VelocityShape")), nullptr);

    auto with = scope.MakeWindow("Editor");
    HostPanel(with.get(), "GroupControllers");
    HostPanel(with.get(), "GroupVelocityshape");
    ZeSynthesizerEditor::Of(*rig.plugin).CreateEditorHook(with.get());
    ZeControl* transformations = with->FindControl(ZeString("Transformations"));
    ASSERT_NE(transformations, nullptr);
    auto* tabs = static_cast<ZeTabSet*>(transformations->FindControl(ZeString("TabSet")));
    ASSERT_NE(tabs, nullptr);
    // An ASSERT, because the tabs are then fetched by fixed index: with a different count, tab 7
    // might not exist.
    ASSERT_EQ(tabs->GetTabCount(), ZeSynthesizer::kTransformCount);
    EXPECT_EQ(tabs->GetTab(1)->content.GetText().ToUTF8(), "Timbre CC#74");
    EXPECT_EQ(tabs->GetTab(7)->page->id, ZeString("ZQNTransformNoteOff"));
    EXPECT_NE(with->FindControl(ZeString("VelocityShape")), nullptr);
    EXPECT_EQ(with->FindControl(ZeString("GlideShape")), nullptr);
}

// The label holds x on its first line and y on its second, each mapped from 0..1 to -100..100 % by
// (2v - 1) * 100. For 0.75 that gives 50.0%, and for 0.502 it gives 0.4, which is below 1 and so
// prints as 0.40%.
TEST(ZeSynthesizerPanelsTest, TransformPointLabelsReadAsBipolarPercents)
{
    struct Case
    {
        double x, y;
        const char* label;
    };
    // Magnitudes below 1 % get two decimals, the others one.
    const Case cases[] = {{0.5, 0.5, "0.00%\n0.00%"}, {1.0, 0.0, "100.0%\n-100.0%"}, {0.75, 0.502, "50.0%\n0.40%"}};
    for (const Case& c : cases)
        EXPECT_EQ(ZeTransformGraph_PointText(c.x, c.y).ToUTF8(), c.label) << c.x << "," << c.y;
}

TEST(ZeSynthesizerPanelsTest, ThePitchBendGraphLabelsItsPointsBothWays)
{
    controlstest::StyledScope scope;
    Rig rig;
    auto window = scope.MakeWindow("Editor");
    HostPanel(window.get(), "GroupControllers");
    ZeSynthesizerEditor::Of(*rig.plugin).CreateEditorHook(window.get());
    auto* bend = static_cast<ZeEnvelopeGraph*>(window->FindControl(ZeString("ZQNTransformPitchBend")));
    auto* pressure = static_cast<ZeEnvelopeGraph*>(window->FindControl(ZeString("ZQNTransformPressure")));
    ASSERT_NE(bend, nullptr);
    ASSERT_NE(pressure, nullptr);
    // The dragged point's label: the graph's corner (1, 0) reads 100 % over -100 %.
    ASSERT_NE(bend->curve.pointTextFunction, nullptr);
    // The pressure graph has no label function of its own, so the two-way percentages belong to
    // pitch bend and are not applied to all the transforms.
    EXPECT_EQ(pressure->curve.pointTextFunction, nullptr);
    ZeEnvelopePoint corner;
    // The corner is taken from the envelope's own limits, the largest x with the smallest y.
    // Mixing the two ends shows that the axes are not swapped in the text: the upper line must be
    // positive and the lower one negative.
    corner.x = bend->curve.envelope->maxX;
    corner.y = bend->curve.envelope->minY;
    ZeString text;
    bend->curve.pointTextFunction(text, &bend->curve, corner);
    EXPECT_EQ(text.ToUTF8(), "100.0%\n-100.0%");
}

TEST(ZeSynthesizerPanelsTest, EnvelopePanelPicture)
{
    controlstest::StyledScope scope;
    Rig rig;
    auto window = scope.MakeWindow("Editor");
    // Set before the window is shown, because the size affects the layout and so the pixels that
    // are compared with the stored picture.
    window->minimalClientSize = ZeSize{520, 300};
    ZeAddSynthesizerEnvelopePanel(*rig.plugin, window.get());
    graphstest::ShowHeadless(scope, *window);
    // Asks for a repaint and then runs one frame, so the back buffer holds the drawn panel by the
    // time it is compared.
    window->Invalidate();
    scope.system.Frame(window.get());
    graphstest::ExpectStoredPicture(*scope.system.GetBackBuffer(window.get()), "synth-envelope-panel.png");
}

// The shape graphs keep presets of their own kinds and offer the shape's points through their
// "Assignable point parameters" box, which builds the instrument's list again at once; the
// pitch-bend transform reads from -100 % to +100 %.
TEST(ZeSynthesizerPanelsTest, ShapeGraphsOfferTheirPointsAndKeepPresetsOfTheirOwn)
{
    controlstest::StyledScope scope;
    Rig rig;
    auto window = scope.MakeWindow("Editor");
    HostPanel(window.get(), "GroupVelocityshape");
    HostPanel(window.get(), "GroupGlide");
    HostPanel(window.get(), "GroupControllers");
    ZeSynthesizerEditor::Of(*rig.plugin).CreateEditorHook(window.get());
    // Pairs each graph's id with the preset kind it must report. The two transforms use their id
    // as the kind, while the glide shape reports "zeenvelope", so the kind can't be derived from
    // the id in general.
    const struct
    {
        const char* id;
        const char* presetType;
    } graphs[] = {{"VelocityShape", "ZeSynthesizerVelocityShape"},
                  {"GlideShape", "zeenvelope"},
                  {"ZQNTransformPressure", "ZQNTransformPressure"},
                  {"ZQNTransformNoteOff", "ZQNTransformNoteOff"}};
    for (const auto& g : graphs)
    {
        SCOPED_TRACE(g.id);
        // A checked cast, unlike the plain lookups elsewhere: a control of another type gives null
        // and fails at the next line instead of being read as a graph.
        auto* graph = dynamic_cast<ZeEnvelopeGraph*>(window->FindControl(ZeString::FromLatin1(g.id)));
        ASSERT_NE(graph, nullptr);
        EXPECT_EQ(graph->presets.GetPresetName().ToUTF8(), g.presetType);
        EXPECT_NE(graph->assignableBox, nullptr);
    }

    auto* velocity = static_cast<ZeEnvelopeGraph*>(window->FindControl(ZeString("VelocityShape")));
    // The count is taken before the box is toggled, so the later check measures only what the
    // shape's points add: 128 records. No event queue runs in between, so the list must already be
    // rebuilt when Toggle returns.
    const int32_t plain = rig.plugin->GetRecordCount();
    velocity->assignableBox->Toggle();
    EXPECT_TRUE(rig.plugin->GetVelocityShape().GetEnvelope().assignable);
    EXPECT_EQ(rig.plugin->GetRecordCount(), plain + 128);
    EXPECT_GE(rig.plugin->FindParameterIndex(ZeString("Velocity shape - Point 1 Y")), 0);

    auto* bend = static_cast<ZeEnvelopeGraph*>(window->FindControl(ZeString("ZQNTransformPitchBend")));
    ASSERT_NE(bend, nullptr);
    EXPECT_EQ(bend->editor->GetXValueText(0.0).ToUTF8(), "-100.0%");
    // The same input tells the two scales apart: 0.75 reads as 2 * 0.75 - 1 = 50 % on the bend
    // graph and as a plain 75 % on the pressure graph below.
    EXPECT_EQ(bend->editor->GetYValueText(0.75).ToUTF8(), "50.0%");
    ASSERT_GT(bend->axisY.GetLineCount(), 0);
    EXPECT_EQ(bend->axisY.GetLine(0).label.GetText().ToUTF8(), "-100%");
    auto* pressure = static_cast<ZeEnvelopeGraph*>(window->FindControl(ZeString("ZQNTransformPressure")));
    EXPECT_EQ(pressure->editor->GetYValueText(0.75).ToUTF8(), "75.0%") << "the other transforms stay unipolar";
}

namespace
{
/// The caption button of the id anywhere under the control, or null.
ZeCaptionButton* FindCaptionButton(ZeControl* control, const ZeString& id)
{
    // Lets a caller pass an editor window that may be null: the search then finds nothing, and the
    // caller's ASSERT on the button reports it.
    if (control == nullptr)
        return nullptr;
    // Caption buttons are kept in a list apart from the child controls, so each control's own list
    // is searched before its children are entered. The first match in depth-first order wins.
    for (ZeCaptionButton* button : control->captionButtons)
        if (button->id == id)
            return button;
    for (ZeControl* child : control->children)
        if (ZeCaptionButton* found = FindCaptionButton(child, id))
            return found;
    return nullptr;
}

/// The caption panel's button that shows the item, anywhere under the control, or null.
ZeCaptionPanelButton* FindShownButton(ZeControl* control, const ZeCaptionButton* item)
{
    if (control == nullptr)
        return nullptr;
    // The match is by pointer, not by id: the caption button describes the switch, and a separate
    // panel button draws it and takes the clicks. The item found by FindCaptionButton therefore
    // leads to the control to click.
    if (auto* shown = dynamic_cast<ZeCaptionPanelButton*>(control); shown != nullptr && shown->item == item)
        return shown;
    for (ZeControl* child : control->children)
        if (ZeCaptionPanelButton* found = FindShownButton(child, item))
            return found;
    return nullptr;
}

/// A left click in the middle of the control (window coordinates), then the frame tick that runs
/// the button's posted click.
void ClickCentre(ZeControl& control)
{
    // Needs a control that has been laid out, as the point comes from its window position and
    // size. A control at x = 100 and 40 wide is clicked at x = 120.
    const int32_t x = control.windowPosition.x + control.size.width / 2;
    const int32_t y = control.windowPosition.y + control.size.height / 2;
    controlstest::Send(control, controlstest::Message(ZeControlMessage::LeftDown, x, y));
    controlstest::Send(control, controlstest::Message(ZeControlMessage::LeftUp, x, y));
    ZeGlobalEventQueue().Run();
}
} // namespace

// The note and mono switches are caption buttons of their panels; a click on one on the open
// Globals tab switches the setting.
TEST(ZeSynthesizerPanelsTest, TheNoteAndMonoSwitchesSitOnTheirPanelCaptions)
{
    ZeHostEditorScope scope;
    Rig rig;
    rig.plugin->ShowEditor();
    struct Case
    {
        ZeSwitchParameter* parameter;
        bool onTheOpenTab;
    };
    // All four switches must appear on a caption, but only those marked true are clicked, since
    // the other two are on tabs that are not open.
    const Case cases[] = {{&rig.plugin->processNotes, true},
                          {&rig.plugin->randomNotePanorama, true},
                          {&rig.plugin->monoToggle, false},
                          {&rig.plugin->allowMultiMono, false}};
    for (const Case& c : cases)
    {
        ZeSwitchParameter* p = c.parameter;
        SCOPED_TRACE(p->GetId().ToUTF8());
        ZeCaptionButton* button = FindCaptionButton(ZeAudioPluginEditor::Of(*rig.plugin).GetEditorWindow(), p->GetId());
        ASSERT_NE(button, nullptr) << "a caption button, not a check box";
        // The parameter has no main control, so the switch isn't offered a second time as an
        // ordinary box.
        EXPECT_EQ(ZeParameterControls::GetMainControl(*p), nullptr);
        ZeCaptionPanelButton* shown = FindShownButton(ZeAudioPluginEditor::Of(*rig.plugin).GetEditorWindow(), button);
        ASSERT_NE(shown, nullptr) << "shown on its panel's caption";
        if (!c.onTheOpenTab)
            continue;
        // Comparing with the state read here keeps the test independent of the switch's default.
        // The second click covers the way back and leaves the setting as it was found.
        const bool was = p->IsOn();
        ClickCentre(*shown);
        EXPECT_EQ(p->IsOn(), !was);
        ClickCentre(*shown);
        EXPECT_EQ(p->IsOn(), was);
    }
    EXPECT_NE(dynamic_cast<ZeCheckBox*>(ZeParameterControls::GetMainControl(rig.plugin->enableSustain)), nullptr)
        << "the others stay boxes";
}

TEST(ZeSynthesizerPanelsTest, VolumeByVelocityEnablesTheRampSettingsItDrives)
{
    ZeHostEditorScope scope;
    Rig rig;
    rig.plugin->ShowEditor();
    auto* master = dynamic_cast<ZeCheckBox*>(ZeParameterControls::GetMainControl(rig.plugin->volumeByVelocityMaster));
    ZeControl* fade = ZeParameterControls::GetMainControl(rig.plugin->volumeFadeTime);
    ZeControl* interpolation = ZeParameterControls::GetMainControl(rig.plugin->velocityInterpolation);
    ASSERT_NE(master, nullptr);
    ASSERT_NE(fade, nullptr);
    ASSERT_NE(interpolation, nullptr);
    // The starting state matters: both settings must be enabled before the first toggle, or
    // finding them disabled afterwards would prove nothing about the switch.
    EXPECT_TRUE(fade->flags.enabled);
    EXPECT_TRUE(interpolation->flags.enabled);

    // The switch's change, then the editor's refresh that it asks for.
    master->Toggle();
    ZeGlobalEventQueue().Run();
    ZeGlobalEventQueue().Run();
    EXPECT_FALSE(rig.plugin->volumeByVelocityMaster.IsOn());
    EXPECT_FALSE(fade->flags.enabled) << "no volume follows the velocity: nothing to ramp";
    EXPECT_FALSE(interpolation->flags.enabled);
    EXPECT_TRUE(ZeParameterControls::GetMainControl(rig.plugin->volumeByVelocity)->flags.enabled)
        << "only the two ramp settings";

    master->Toggle();
    ZeGlobalEventQueue().Run();
    ZeGlobalEventQueue().Run();
    EXPECT_TRUE(fade->flags.enabled);
    EXPECT_TRUE(interpolation->flags.enabled);
    rig.plugin->DestroyPluginWindow();
}

// Opens the source selector for the glide time's modulation and looks for sources inside the panel
// of their group. For each group only two names are tried, its first and last, which are the same
// for the envelope group.
TEST(ZeSynthesizerPanelsTest, TheSourceSelectorFilesTheInstrumentsSourcesUnderTheirGroups)
{
    controlstest::StyledScope scope;
    Rig rig;
    ZeParameterModulation* modulation = rig.plugin->glideTime.GetModulation();
    ASSERT_NE(modulation, nullptr);
    auto window = scope.MakeWindow("Editor");
    graphstest::ShowHeadless(scope, *window);
    auto editor = std::make_unique<ZeModulationEditor>(window.get(), modulation);
    graphstest::ShowHeadless(scope, *editor);
    editor->OpenSourceSelector(0, 0);
    ZePopupWindow* popup = editor->GetSourceSelector();
    ASSERT_NE(popup, nullptr);
    const ZeModulatorSet& set = rig.plugin->GetModulators();
    struct Case
    {
        const char* group;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {"Envelope", "Global Env", "Global Env"},
        {"Controllers", "Aftertouch & Pressure", "Sustain"},
        {"Main controllers", "Main 1", "Main 16"},
        {"Note", "Key", "Sequence 2"},
        {"Special", "Constant", "Time from previous release"},
        {"Custom", "Custom 1", "Custom 8"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.group);
        ZeControl* group = popup->FindControl(ZeString::FromLatin1(c.group));
        ASSERT_NE(group, nullptr) << "a panel of its own";
        for (const char* name : {c.first, c.last})
        {
            const int32_t index = set.FindByName(ZeString::FromLatin1(name));
            ASSERT_GE(index, 0) << name;
            // Inside the popup a source is identified by its index in the modulator set, written
            // as a decimal number, so a source at index 5 has the id "5". That is why the name is
            // first turned into an index.
            EXPECT_NE(group->FindControl(ZeString::FromInteger(index)), nullptr) << name;
        }
    }
    const int32_t key = set.FindByName(ZeString("Key"));
    // The counter-check: the key source belongs to "Note" and must be missing here, which would
    // fail if all sources were put in every panel. The panel can be used without a null test
    // because the loop has already asserted that it exists.
    EXPECT_EQ(popup->FindControl(ZeString("Controllers"))->FindControl(ZeString::FromInteger(key)), nullptr);
}

TEST(ZeSynthesizerPanelsTest, TheEditorLaysThePedalSwitchesOutThreeToARow)
{
    ZeHostEditorScope scope;
    Rig rig;
    rig.plugin->ShowEditor();
    ZeControl* window = ZeAudioPluginEditor::Of(*rig.plugin).GetEditorWindow();
    ASSERT_NE(window, nullptr);
    window->LayoutWindow();
    // Gives the control's vertical position, or -1 if the parameter has no control. The later
    // ASSERT that the sustain switch is at 0 or more keeps two missing controls from passing as a
    // row by both giving -1.
    auto top = [](ZeValueParameter& p)
    {
        ZeControl* control = ZeParameterControls::GetMainControl(p);
        return control != nullptr ? control->windowPosition.y : -1;
    };
    ZeSynthesizer& s = *rig.plugin;
    // The pedal switches are on the "Voicing" tab: chosen, its page is laid out.
    ZeControl* page = ZeParameterControls::GetMainControl(s.tabVoicing);
    ASSERT_NE(page, nullptr);
    ZeTabSet* tabs = nullptr;
    // Climbs from the page through its parents and searches each one's direct children for a tab
    // set. The search stops at the first one found, the nearest to the page, so an outer tab set
    // further up is not taken by mistake.
    for (ZeControl* holder = page; holder != nullptr && tabs == nullptr; holder = holder->parent)
        for (ZeControl* child : holder->children)
            if (auto* set = dynamic_cast<ZeTabSet*>(child); set != nullptr && tabs == nullptr)
                tabs = set;
    ASSERT_NE(tabs, nullptr);
    int32_t chosen = -1;
    for (int32_t i = 0; i < tabs->GetTabCount(); ++i)
        if (tabs->GetTab(i)->page == page)
            chosen = i;
    // Confirms that the tab set found really holds the page. If none of its tabs does, the index
    // stays -1 and must not reach SetSelection.
    ASSERT_GE(chosen, 0);
    tabs->SetSelection(chosen, true);
    // A second layout, because the first ran before this tab was selected and the positions read
    // below must be those of the chosen page.
    window->LayoutWindow();
    ASSERT_GE(top(s.enableSustain), 0);
    EXPECT_EQ(top(s.enableSostenuto), top(s.enableSustain));
    EXPECT_EQ(top(s.volumeMIDI), top(s.enableSustain)) << "the third of the row";
    EXPECT_GT(top(s.panoramaMIDI), top(s.enableSustain)) << "the fourth starts the next row";
    EXPECT_NE(s.editorOptions & ZeAudioPluginBase::kEditorFill, 0) << "the editor fills its area";
    rig.plugin->DestroyPluginWindow();
}

// Reads the rows from the controls' positions after a layout: the output gain on top, the two
// quality selectors side by side below it, and the voicing mode lower still.
TEST(ZeSynthesizerPanelsTest, TheVoicingModeFollowsTheQualitySelectorsInARowOfItsOwn)
{
    ZeHostEditorScope scope;
    Rig rig;
    rig.plugin->ShowEditor();
    ZeControl* window = ZeAudioPluginEditor::Of(*rig.plugin).GetEditorWindow();
    ASSERT_NE(window, nullptr);
    window->LayoutWindow();
    ZeSynthesizer& s = *rig.plugin;
    ZeControl* voicing = ZeParameterControls::GetMainControl(s.voicingMode);
    ZeControl* quality = ZeParameterControls::GetMainControl(s.quality);
    ZeControl* rendering = ZeParameterControls::GetMainControl(s.qualityRendering);
    ZeControl* gain = ZeParameterControls::GetMainControl(s.gainOut);
    ASSERT_NE(voicing, nullptr);
    ASSERT_NE(quality, nullptr);
    ASSERT_NE(rendering, nullptr);
    ASSERT_NE(gain, nullptr);
    EXPECT_GT(quality->windowPosition.y, gain->windowPosition.y) << "the four output values fill the first row";
    EXPECT_EQ(rendering->windowPosition.y, quality->windowPosition.y);
    // Equal heights alone would also hold for controls on top of each other; the larger x shows
    // that the rendering quality stands to the right.
    EXPECT_GT(rendering->windowPosition.x, quality->windowPosition.x);
    EXPECT_GT(voicing->windowPosition.y, quality->windowPosition.y) << "the voicing mode comes after both";
    // Closes the editor while the instrument and the scope are still alive; both are destroyed
    // only when the test body ends.
    rig.plugin->DestroyPluginWindow();
}
