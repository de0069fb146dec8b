// Tests of the modulation sources' settings panels: which sources make one, their preset types and
// controls, the modulation editor's settings pop-up that shows them and the per-voice "Map" report.
#include "modulation/editors/ZeModulationSourcePanel.h"

#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/panels/ZePanel.h"
#include "controls/values/ZeValueButton.h"
#include "core/ZeEvent.h"
#include "graphics/ZeBitmap.h"
#include "graphs/ZeGraphAxis.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/envelope/ZeADSREditor.h"
#include "graphs/envelope/ZeEnvelopeGraph.h"
#include "graphs/envelope/ZeSignalGeneratorEditor.h"
#include "gui/ZeCaptionButton.h"
#include "gui/windowing/ZeWindows.h"
#include "modulation/ZeModulationSources.h"
#include "plugin/editors/modulation/ZeModulationEditor.h"
#include "plugin/editors/panel/ZeParameterControls.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/editors/window/ZePluginEditorKit.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/modulation/ZeModulatorSet.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"
#include "synthesis/ZeSignalShapeTables.h"
#include "tests/graphs/ZeGraphsTestSupport.h"
#include "tests/plugin/ZeTestPlugins.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <thread>

TEST(ZeModulationSourcePanelTest, SourcesMakeTheirPanels)
{
    controlstest::StyledScope scope;
    auto window = scope.MakeWindow("Panels");
    ZeEnvelopeSource envelope;
    ZeRandomSource random;
    ZeKeyScaleSource key;
    ZeProcessSource process;
    ZeAttackSource attack;
    ZeOscillatorSource oscillator;
    ZeControllerSource controller;
    struct Case
    {
        const char* name;
        ZeModulationSource* source;
        const char* presetType; // null: no presets
        const char* graph;      // the id of the shape's graph; null: none
    } cases[] = {
        {"envelope", &envelope, "ModADSR", nullptr},    {"random", &random, "ModRandom", "Transformation"},
        {"key scale", &key, nullptr, "Transformation"}, {"process", &process, "ModProcess", "Transform"},
        {"attack", &attack, "ModAttack", "Envelope"},   {"oscillator", &oscillator, "ModLFO", "signaleditor"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.source->Setup(nullptr, ZeString());
        EXPECT_TRUE(c.source->HasEditor());
        auto* panel = dynamic_cast<ZeModulationSourcePanel*>(
            ZePluginEditorKit::Get().CreateSettingsPanel(*c.source, window.get()));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->id, ZeString("SourceSettings"));
        EXPECT_EQ(panel->presets.GetPresetName(),
                  c.presetType != nullptr ? ZeString::FromUTF8(c.presetType) : ZeString());
        // A panel with a caption carries the source's "Enable": off, the source is off and its
        // settings grey out.
        ZeCaptionButton* enable = nullptr;
        for (ZeCaptionButton* button : panel->captionButtons)
            if (button->id == ZeString("Enable"))
                enable = button;
        EXPECT_EQ(enable != nullptr, c.presetType != nullptr);
        if (enable != nullptr)
        {
            EXPECT_TRUE(enable->IsSwitched());
            EXPECT_TRUE(panel->flags.childrenEnabled);
            enable->SetSwitched(false);
            ZeControlEventArgs args;
            enable->ClickEvent.ExecuteImmediately(args);
            ZeGlobalEventQueue().Run();
            EXPECT_FALSE(c.source->IsEnabled());
            EXPECT_FALSE(panel->flags.childrenEnabled) << "the settings grey out";
            EXPECT_TRUE(panel->flags.enabled) << "the caption row stays live";
            enable->SetSwitched(true);
            enable->ClickEvent.ExecuteImmediately(args);
            ZeGlobalEventQueue().Run();
            EXPECT_TRUE(c.source->IsEnabled());
            EXPECT_TRUE(panel->flags.childrenEnabled);
        }
        if (c.graph != nullptr)
            EXPECT_NE(panel->FindControl(ZeString::FromUTF8(c.graph)), nullptr);
        else
            for (const char* id : {"Transformation", "Envelope", "signaleditor"})
                EXPECT_EQ(panel->FindControl(ZeString::FromUTF8(id)), nullptr) << id;
        delete panel;
    }
    // A source without settings makes no panel.
    controller.Setup(nullptr, ZeString());
    EXPECT_FALSE(controller.HasEditor());
    EXPECT_EQ(ZePluginEditorKit::Get().CreateSettingsPanel(controller, window.get()), nullptr);
}

TEST(ZeModulationSourcePanelTest, EditorPopupShowsAndHidesTheSettings)
{
    controlstest::StyledScope scope;
    auto window = scope.MakeWindow("Editor");
    graphstest::ShowHeadless(scope, *window);
    ZeAttackSource attack;
    ZeControllerSource controller;
    ZeModulatorSet set;
    set.Add(&attack, ZeString("Attack"), ZeString());
    set.Add(&controller, ZeString("Controller"), ZeString());
    attack.Setup(nullptr, ZeString());
    controller.Setup(nullptr, ZeString());
    ZeDoubleParameter parameter;
    parameter.SetupRange(nullptr, ZeString("Gain"), ZeString(), ZeString(), 0.0, 1.0, 0.5);
    parameter.SetModulation(std::make_unique<ZeParameterModulation>(&set, &parameter, nullptr));
    ZeParameterModulation& m = *parameter.GetModulation();
    ZeModulationEditor::ApplySourceChoice(m, 0, 0, 0, 2);
    ZeModulationEditor::ApplySourceChoice(m, 1, 0, 1, 2);
    ZeModulationEditor editor(window.get(), &m);
    graphstest::ShowHeadless(scope, editor);
    EXPECT_TRUE(editor.popupButtons[0][0]->flags.enabled);
    EXPECT_FALSE(editor.popupButtons[0][1]->flags.enabled) << "the controller source has no settings";

    editor.ToggleSourceSettings(0, 0);
    ZeControl* shown = editor.GetSourceSettingsWindow();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->id, ZeString("ModulationSource"));
    EXPECT_EQ(shown->GetCaption(), ZeString("Attack"));
    EXPECT_NE(shown->FindControl(ZeString("SourceSettings")), nullptr);
    graphstest::ShowHeadless(scope, *shown);
    // The preset bar shows in the settings panel's own caption row.
    ZeControl* settings = shown->FindControl(ZeString("SourceSettings"));
    ZeCaptionButton* presetsButton = nullptr;
    for (ZeCaptionButton* button : settings->captionButtons)
        presetsButton = button->id == ZeString("Presets") ? button : presetsButton;
    ASSERT_NE(presetsButton, nullptr);
    ASSERT_NE(presetsButton->panelButton, nullptr) << "the bar's buttons are made on the panel";
    EXPECT_TRUE(presetsButton->panelButton->flags.visible);
    EXPECT_GT(presetsButton->panelButton->GetShownSize().width, 0);
    ZeBitmap shot = *scope.system.GetBackBuffer(shown);
    shot.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("ModulationSourceSettingsAttack.png")));
    // A second click hides the window; the next shows the same window again where it was.
    shown->MoveWindowTo(ZePoint{40, 30});
    const ZePoint placed = shown->position;
    editor.ToggleSourceSettings(0, 0);
    EXPECT_EQ(editor.GetSourceSettingsWindow(), shown);
    EXPECT_FALSE(shown->IsVisibleWithParents(true));
    editor.ToggleSourceSettings(0, 0);
    EXPECT_EQ(editor.GetSourceSettingsWindow(), shown);
    EXPECT_TRUE(shown->IsVisibleWithParents(true));
    EXPECT_EQ(shown->position.x, placed.x);
    EXPECT_EQ(shown->position.y, placed.y);
    editor.ToggleSourceSettings(0, 0);
    EXPECT_FALSE(shown->IsVisibleWithParents(true));
    // A slot without settings opens nothing and leaves the hidden window as it is.
    editor.ToggleSourceSettings(1, 0);
    EXPECT_EQ(editor.GetSourceSettingsWindow(), shown);
    EXPECT_FALSE(shown->IsVisibleWithParents(true));
}

// The per-voice mapping report lists each enabled modulation of a parameter, sorted; a source
// panel with presets carries the "Map" caption button that shows it; a plug-in without per-voice
// modulation reports nothing.
TEST(ZeModulationSourcePanelTest, TheMapButtonShowsThePerVoiceMappings)
{
    controlstest::StyledScope scope;
    auto window = scope.MakeWindow("Panels");
    auto* sine = new ZeSineTestPlugin();
    ZeTestHost host(sine);
    sine->SetupGainModulation(1);
    // The host list taken again with the gain registered after it was first made.
    sine->ClearParameters();
    sine->InitializeParameters(false);
    EXPECT_EQ(sine->BuildPerVoiceMappingReport().ToUTF8(), "Env 1   >>>   Gain\nRandom   >>>   Gain");

    std::unique_ptr<ZeControl> panel(ZePluginEditorKit::Get().CreateSettingsPanel(sine->envelope, window.get()));
    ASSERT_NE(panel, nullptr);
    ZeCaptionButton* map = nullptr;
    for (int32_t i = 0; i < panel->captionButtons.Count(); ++i)
        if (panel->captionButtons[i]->id == ZeString("Map"))
            map = panel->captionButtons[i];
    ASSERT_NE(map, nullptr);
    ZeControlEventArgs click{0, panel.get(), {}};
    map->ClickEvent.ExecuteImmediately(click);
    ZeAudioPluginEditor& editor = ZeAudioPluginEditor::Of(*sine);
    ASSERT_NE(editor.m_reportWindow, nullptr);
    EXPECT_EQ(editor.m_reportWindow->caption.ToUTF8(), "All current per-voice mappings");
    EXPECT_EQ(editor.m_reportWindow->minimalClientSize.width, 300);
    editor.m_reportWindow.reset();

    // The settings panel's "Map" shows all mappings over the clicked button's window, 300 wide.
    auto settings = scope.MakeWindow("Settings");
    ZeControl* button = new ZePanel(settings.get(), ZeString("Map"), false);
    editor.ShowAllMappings(button);
    ASSERT_NE(editor.m_reportWindow, nullptr);
    EXPECT_EQ(editor.m_reportWindow->ownerWindow, settings.get());
    EXPECT_EQ(editor.m_reportWindow->caption.ToUTF8(), "All current mappings");
    EXPECT_EQ(editor.m_reportWindow->minimalClientSize.width, 300);
    editor.m_reportWindow.reset();

    auto* plain = new ZeSineTestPlugin();
    ZeTestHost other(plain);
    EXPECT_TRUE(plain->BuildPerVoiceMappingReport().IsEmpty());
}

// The per-voice mapping report is sorted as text lists are, ignoring case: a source whose name
// starts with a small letter is not put after every capital.
TEST(ZeModulationSourcePanelTest, ThePerVoiceMappingsAreSortedIgnoringCase)
{
    auto* sine = new ZeSineTestPlugin();
    ZeTestHost host(sine);
    sine->gain.SetupRange(sine, ZeString("Gain"), ZeString("Gain"), ZeString(), 0.0, 1.0, 1.0);
    sine->envelope.Setup(sine, ZeString());
    sine->random.Setup(sine, ZeString());
    sine->modulators.Add(&sine->envelope, ZeString("env 1"), sine->envelope.GetDescription());
    sine->modulators.Add(&sine->random, ZeString("Random"), sine->random.GetDescription());
    sine->modulators.RebuildNameIndex();
    sine->gain.SetModulatable(&sine->modulators, true);
    ZeParameterModulation& modulation = *sine->gain.GetModulation();
    modulation.AddSlot(1, -0.5, 1.7e308);
    modulation.AddSlot(0, 1.0, 1.0);
    sine->ClearParameters();
    sine->InitializeParameters(false);
    EXPECT_EQ(sine->BuildPerVoiceMappingReport().ToUTF8(), "env 1   >>>   Gain\nRandom   >>>   Gain");
}

// The shape's "Assignable point parameters" switch in a source's panel builds the running
// plug-in's list again at once: on, the 128 points join it; off, they leave it.
TEST(ZeModulationSourcePanelTest, AssignableSwitchBringsThePointsIntoTheList)
{
    controlstest::StyledScope scope;
    auto window = scope.MakeWindow("Panels");
    auto* sine = new ZeSineTestPlugin();
    ZeTestHost host(sine);
    sine->SetupGainModulation(1);
    sine->RebuildParameterSet();
    const int32_t plain = sine->GetRecordCount();

    std::unique_ptr<ZeControl> panel(ZePluginEditorKit::Get().CreateSettingsPanel(sine->random, window.get()));
    ASSERT_NE(panel, nullptr);
    auto* graph = dynamic_cast<ZeEnvelopeGraph*>(panel->FindControl(ZeString("Transformation")));
    ASSERT_NE(graph, nullptr);
    ASSERT_NE(graph->assignableBox, nullptr);
    EXPECT_FALSE(graph->assignableBox->IsChecked());
    graph->assignableBox->Toggle();
    EXPECT_TRUE(sine->random.transformation.GetEnvelope().assignable);
    EXPECT_EQ(sine->GetRecordCount(), plain + 128);
    ZePointParameter* last = sine->random.transformation.GetPoints().GetParameter(127);
    ASSERT_NE(last, nullptr);
    EXPECT_GE(sine->FindParameterObject(last), 0);
    graph->assignableBox->Toggle();
    EXPECT_EQ(sine->GetRecordCount(), plain);
    EXPECT_EQ(sine->random.transformation.GetPoints().GetParameterCount(), 0);
    panel.reset();
    ZeGlobalEventQueue().Run();
}

// The envelope source's settings window holds an ADSR editor over the source's ADSR, filling what
// the parameter rows leave: its edits reach the ADSR's settings, and its marker stands where the
// source's displayed voice is, moves with it block by block and goes when that voice stops.
TEST(ZeModulationSourcePanelTest, TheEnvelopePanelEditsTheADSRAndMarksTheShownVoice)
{
    controlstest::StyledScope scope;
    ZeSignalShapeTables::Build();
    auto owner = scope.MakeWindow("Owner");
    ZeEnvelopeSource envelope;
    envelope.Setup(nullptr, ZeString());
    ZeModulatorSet set;
    set.Add(&envelope, ZeString("Env"), ZeString());
    set.RebuildNameIndex();
    envelope.SetFlags(static_cast<uint8_t>(envelope.GetFlags() | kModulationSourceAlwaysActive));
    set.BindEngine(nullptr);
    ZeVoiceModulationState voice;
    set.AllocateVoiceState(voice);
    voice.reporting = true;

    std::unique_ptr<ZeControl> window = ZeModulationEditor::CreateSourceSettingsWindow(owner.get(), envelope);
    ASSERT_NE(window, nullptr);
    ZeControl* panel = window->FindControl(ZeString("SourceSettings"));
    ASSERT_NE(panel, nullptr);
    auto* editor = dynamic_cast<ZeADSREditor*>(panel->FindControl(ZeString("ADSR")));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->adsr, &envelope.adsr);
    EXPECT_EQ(editor->GetCaption(), ZeString("ADSR"));
    EXPECT_EQ(panel->overlayControl, editor);
    EXPECT_EQ(editor->voiceMarkers.currentVoice, envelope.GetDisplayStateSlot());
    window->size = {640, 520};
    graphstest::ShowHeadless(scope, *window);
    EXPECT_GT(editor->graphView->GetShownSize().width, 100);
    EXPECT_GT(editor->graphView->GetShownSize().height, 40);

    // An edit in the editor becomes the ADSR's setting, and current.
    auto* attack = dynamic_cast<ZeValueButton*>(editor->normalPage->FindControl(ZeString("Attack")));
    ASSERT_NE(attack, nullptr);
    attack->binding->SetNormalized(0.01);
    attack->FireChangeEvent();
    EXPECT_NEAR(envelope.adsr.settings.Attack, 0.1, 1e-9);
    EXPECT_NEAR(envelope.adsr.effective.Attack, 0.1, 1e-9);

    ZeGraphEditor* view = editor->graphView;
    const auto shot = [&]
    {
        window->Invalidate();
        scope.system.Frame(window.get());
        return *scope.system.GetBackBuffer(window.get());
    };
    // The columns of the window where a picture differs from the one without a voice.
    const ZeBitmap empty = shot();
    const auto changedColumns = [&](const ZeBitmap& picture)
    {
        std::set<int32_t> columns;
        for (int32_t y = 0; y < empty.GetHeight(); ++y)
            for (int32_t x = 0; x < empty.GetWidth(); ++x)
                if (empty.GetPixel(x, y) != picture.GetPixel(x, y))
                    columns.insert(x);
        return columns;
    };
    const auto block = [&]
    {
        set.ProcessGlobal(1024);
        set.ProcessVoice(voice, 1024);
        set.GetBuffer(&voice, nullptr, 0, 1024);
    };
    set.StartVoice(voice);
    EXPECT_TRUE(changedColumns(shot()).empty()) << "no voice shown before a block";

    int32_t previous = -1;
    for (int32_t blocks = 1; blocks <= 3; ++blocks)
    {
        SCOPED_TRACE(blocks);
        block();
        const ZeADSRVoice* shown = envelope.GetDisplayState();
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(ZeADSRVoiceMarkers::IsShown(*shown));
        ZeBitmap marked = shot();
        if (blocks == 1)
            marked.SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("ModulationSourceSettingsEnvelope.png")));
        const int32_t column = view->windowPosition.x + editor->voiceMarkers.ColumnOf(*shown);
        EXPECT_EQ(changedColumns(marked), std::set<int32_t>{column});
        EXPECT_GT(column, previous) << "the marker moves on with the voice";
        previous = column;
        // While a voice is shown the frame tick repaints the editor.
        scope.system.Frame(window.get());
        editor->OnFrameTick();
        EXPECT_TRUE(editor->pendingDirty || window->pendingDirty);
        scope.system.Frame(window.get());
    }

    // The shown voice stops: one more tick paints its marker away, then the ticks stay quiet.
    set.StopVoice(voice);
    EXPECT_EQ(envelope.GetDisplayState(), nullptr);
    editor->OnFrameTick();
    EXPECT_TRUE(editor->pendingDirty || window->pendingDirty);
    scope.system.Frame(window.get());
    EXPECT_TRUE(changedColumns(*scope.system.GetBackBuffer(window.get())).empty());
    editor->OnFrameTick();
    EXPECT_FALSE(editor->pendingDirty || window->pendingDirty);
}

// The envelope source's settings window groups its output parameters under "Settings" and its
// options under "Options" and "Release if": each check box shows its option byte as it stands (a
// preset load writes the bytes directly) and a click writes it back.
TEST(ZeModulationSourcePanelTest, TheEnvelopePanelGroupsItsParametersAndOptions)
{
    controlstest::StyledScope scope;
    ZeSignalShapeTables::Build();
    auto owner = scope.MakeWindow("Owner");
    ZeEnvelopeSource envelope;
    envelope.Setup(nullptr, ZeString());
    std::unique_ptr<ZeControl> window = ZeModulationEditor::CreateSourceSettingsWindow(owner.get(), envelope);
    ASSERT_NE(window, nullptr);
    ZeControl* panel = window->FindControl(ZeString("SourceSettings"));
    ASSERT_NE(panel, nullptr);

    const auto group = [&](const char* id, const char* caption) -> ZeControl*
    {
        ZeControl* found = panel->FindControl(ZeString::FromUTF8(id));
        EXPECT_NE(found, nullptr) << id;
        if (found != nullptr)
        {
            EXPECT_EQ(found->GetCaption(), ZeString::FromUTF8(caption)) << id;
        }
        return found;
    };
    ZeControl* settings = group("Settings", "Settings");
    ASSERT_NE(settings, nullptr);
    for (ZeDoubleParameter* parameter : std::initializer_list<ZeDoubleParameter*>{
             &envelope.level, &envelope.levelOnTrigger, &envelope.time, &envelope.retrigger})
    {
        SCOPED_TRACE(parameter->GetName(false).ToUTF8());
        ASSERT_FALSE(parameter->GetId().IsEmpty());
        EXPECT_NE(settings->FindControl(parameter->GetId()), nullptr) << "the parameter's control is in the group";
    }
    EXPECT_EQ(panel->FindControl(ZeString("ADSR"))->parent, panel) << "the editor stays outside the groups";

    struct Case
    {
        const char* groupId;
        const char* id;
        const char* caption;
        uint8_t ZeEnvelopeSource::*option;
        uint8_t byDefault;
        const char* helpStart;
    } cases[] = {
        {"Options", "Trigger", "Trigger mode", &ZeEnvelopeSource::trigger, 0, "<name>Trigger mode</name> switch"},
        {"Options", "Brutal", "Brutal", &ZeEnvelopeSource::brutal, 0, "<name>Brutal</name> switch"},
        {"Options", "CustomRun", "Custom run", &ZeEnvelopeSource::customRun, 0, "<name>Custom run</name> switch"},
        {"Options", "ReleaseOnNoteOff", "Release while sustain", &ZeEnvelopeSource::releaseOnNoteOff, 0,
         "<name>Release while sustain</name> switch"},
        {"ReleaseIf", "RIS0", "Sustain OFF", &ZeEnvelopeSource::releaseIfSustainOff, 1,
         "<name>Sustain OFF</name> allows"},
        {"ReleaseIf", "RISX", "Sustain partial", &ZeEnvelopeSource::releaseIfSustainPartial, 1,
         "<name>Sustain partial</name> allows"},
        {"ReleaseIf", "RIS1", "Sustain ON", &ZeEnvelopeSource::releaseIfSustainOn, 1, "<name>Sustain ON</name> allows"},
    };
    ZeControl* options = group("Options", "Options");
    ZeControl* releaseIf = group("ReleaseIf", "Release if");
    ASSERT_NE(options, nullptr);
    ASSERT_NE(releaseIf, nullptr);
    window->size = {640, 520};
    graphstest::ShowHeadless(scope, *window);
    scope.system.Frame(window.get());
    scope.system.GetBackBuffer(window.get())
        ->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("ModulationSourceSettingsEnvelopeGroups.png")));

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        ZeControl* holder = ZeString::FromUTF8(c.groupId) == options->id ? options : releaseIf;
        auto* box = dynamic_cast<ZeOptionCheckBox*>(holder->FindControl(ZeString::FromUTF8(c.id)));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetContentHandle()->GetText(), ZeString::FromUTF8(c.caption));
        EXPECT_EQ(box->help.Find(ZeString::FromUTF8(c.helpStart)), 0) << box->help.ToUTF8();
        uint8_t& option = envelope.*c.option;
        EXPECT_EQ(option, c.byDefault);
        EXPECT_EQ(box->GetState(), c.byDefault);
        EXPECT_EQ(box->defaultState, c.byDefault);
        EXPECT_GT(box->size.width, 0) << "laid out";
        box->Toggle();
        EXPECT_EQ(option, 1 - c.byDefault) << "a click writes the option";
        box->Toggle();
        EXPECT_EQ(option, c.byDefault);
        option = static_cast<uint8_t>(1 - c.byDefault);
        EXPECT_EQ(box->GetState(), 1 - c.byDefault) << "the box shows the option as it stands";
        option = c.byDefault;
    }
}

namespace
{
/// An envelope source whose set is known at its set-up, as an instrument's is, with a window to
/// open its settings over.
struct EnvelopeInSet
{
    EnvelopeInSet()
    {
        ZeSignalShapeTables::Build();
        set.Add(&envelope, ZeString("Env"), ZeString());
        envelope.Setup(nullptr, ZeString());
    }
    controlstest::StyledScope scope;
    std::unique_ptr<ZeControl> owner = scope.MakeWindow("Owner");
    ZeModulatorSet set;
    ZeEnvelopeSource envelope;
};

TEST(ZeModulationSourcePanelTest, TheEnvelopesEditorModulatesItsShapeAndCustomRunDecidesWhenTheShapeIsRead)
{
    EnvelopeInSet f;
    ZeEnvelopeSource& envelope = f.envelope;
    controlstest::StyledScope& scope = f.scope;
    ZeEnvelopeSource unmodulated;
    unmodulated.Setup(nullptr, ZeString());
    for (ZeEnvelopeSource* source : {&envelope, &unmodulated})
    {
        const bool modulated = source == &envelope;
        SCOPED_TRACE(modulated ? "modulated" : "without a set");
        std::unique_ptr<ZeControl> window = ZeModulationEditor::CreateSourceSettingsWindow(f.owner.get(), *source);
        ASSERT_NE(window, nullptr);
        window->size = {640, 520};
        graphstest::ShowHeadless(scope, *window);
        // The stage values are the shape parameters' own controls, each with its modulation button.
        for (const int32_t index : {ZeADSRParameters::Attack, ZeADSRParameters::Sustain, ZeADSRParameters::Release})
        {
            ZeDoubleParameter* member = source->shapeParameters.GetMember(index);
            ASSERT_NE(member, nullptr);
            EXPECT_EQ(ZeParameterControls::GetModulationControl(*member) != nullptr, modulated) << index;
        }
        if (!modulated)
            continue;
        auto* customRun = dynamic_cast<ZeOptionCheckBox*>(window->FindControl(ZeString("CustomRun")));
        ASSERT_NE(customRun, nullptr);
        ZeParameterModulation* attack = envelope.shapeParameters.GetMember(ZeADSRParameters::Attack)->GetModulation();
        EXPECT_TRUE(attack->readAtNoteStart);
        customRun->Toggle();
        EXPECT_EQ(envelope.customRun, 1);
        EXPECT_FALSE(attack->readAtNoteStart) << "the gate may start the envelope at any time";
        customRun->Toggle();
        EXPECT_EQ(envelope.customRun, 0);
        EXPECT_TRUE(attack->readAtNoteStart);
    }
}

TEST(ZeModulationSourcePanelTest, TheOptionBoxesWriteWhileAnotherThreadPlaysTheEnvelope)
{
    EnvelopeInSet f;
    ZeEnvelopeSource& envelope = f.envelope;
    ZeModulatorSet& set = f.set;
    envelope.SetFlags(static_cast<uint8_t>(envelope.GetFlags() | kModulationSourceAlwaysActive));
    set.BindEngine(nullptr);
    ZeVoiceModulationState voice;
    set.AllocateVoiceState(voice);
    std::unique_ptr<ZeControl> window = ZeModulationEditor::CreateSourceSettingsWindow(f.owner.get(), envelope);
    ASSERT_NE(window, nullptr);
    std::vector<ZeOptionCheckBox*> boxes;
    for (const char* id : {"Trigger", "Brutal", "CustomRun", "ReleaseOnNoteOff", "RIS0", "RISX", "RIS1"})
    {
        auto* box = dynamic_cast<ZeOptionCheckBox*>(window->FindControl(ZeString::FromUTF8(id)));
        ASSERT_NE(box, nullptr) << id;
        boxes.push_back(box);
    }

    // The audio thread plays notes through every option the boxes change (starts, note-offs,
    // releases, restarts and blocks), and writes the trigger option itself as an instrument does.
    std::atomic<bool> stop{false};
    std::atomic<int32_t> blocks{0};
    std::thread audio(
        [&]
        {
            while (!stop.load())
            {
                set.StartVoice(voice);
                for (int32_t b = 0; b < 4; ++b)
                {
                    set.ProcessGlobal(64);
                    set.ProcessVoice(voice, 64);
                    (void)set.GetBuffer(&voice, nullptr, 0, 64);
                }
                set.NoteOffVoice(voice);
                set.RetriggerVoice(voice);
                set.ReleaseVoice(voice);
                ZeEnvelopeSource::SetOption(envelope.trigger, (blocks.load() & 1) != 0);
                blocks.fetch_add(1);
            }
        });
    for (int32_t round = 0; round < 200; ++round)
        for (size_t i = 1; i < boxes.size(); ++i)
        {
            boxes[i]->Toggle();
            (void)boxes[0]->GetState(); // the trigger box shows the option the audio thread writes
        }
    while (blocks.load() < 4)
        std::this_thread::yield();
    stop.store(true);
    audio.join();
    // 200 clicks on each box leave every option as it started.
    EXPECT_EQ(envelope.brutal, 0);
    EXPECT_EQ(envelope.customRun, 0);
    EXPECT_EQ(envelope.releaseOnNoteOff, 0);
    EXPECT_EQ(envelope.releaseIfSustainOff, 1);
    EXPECT_EQ(envelope.releaseIfSustainPartial, 1);
    EXPECT_EQ(envelope.releaseIfSustainOn, 1);
    EXPECT_TRUE(envelope.shapeParameters.GetMember(ZeADSRParameters::Attack)->GetModulation()->readAtNoteStart);
}
} // namespace

namespace
{
/// A left click on a control of a shown window, with the events it posts run.
void ClickOn(controlstest::StyledScope& scope, ZeControl& window, ZeControl& control)
{
    scope.system.PostClick(&window, graphstest::Centre(control));
    scope.system.ProcessMessages();
    ZeGlobalEventQueue().Run();
    window.LayoutWindow();
    scope.system.Frame(&window);
}

/// The control that shows a caption button of the panel, or null.
ZeControl* CaptionButtonControl(ZeControl& panel, const char* id)
{
    for (ZeCaptionButton* button : panel.captionButtons)
        if (button->id == ZeString::FromUTF8(id))
            return button->panelButton;
    return nullptr;
}
/// A source's settings window under a window of its own, shown at a size: the window and its panel.
struct SourceWindow
{
    SourceWindow(controlstest::StyledScope& scope, ZeModulationSource& source, ZeSize size)
        : owner(scope.MakeWindow("Owner"))
    {
        source.Setup(nullptr, ZeString());
        window = ZeModulationEditor::CreateSourceSettingsWindow(owner.get(), source);
        if (window == nullptr)
            return;
        panel = dynamic_cast<ZeModulationSourcePanel*>(window->FindControl(ZeString("SourceSettings")));
        window->size = size;
        graphstest::ShowHeadless(scope, *window);
    }
    std::unique_ptr<ZeControl> owner;
    std::unique_ptr<ZeControl> window;
    ZeModulationSourcePanel* panel = nullptr;
};
} // namespace

// Every source window carries its source's "Enable" switch as a caption button (on the window's
// caption for the note sources, whose panel has no caption row): a click switches the source off
// and on, and a change made elsewhere shows on the button.
TEST(ZeModulationSourcePanelTest, EverySourceWindowSwitchesItsSourceByItsEnableButton)
{
    controlstest::StyledScope scope;
    ZeEnvelopeSource envelope;
    ZeRandomSource random;
    ZeKeyScaleSource key;
    ZeProcessSource process;
    ZeAttackSource attack;
    ZeOscillatorSource oscillator;
    const struct Case
    {
        const char* name;
        ZeModulationSource* source;
        bool onWindow;
    } cases[] = {{"envelope", &envelope, false}, {"random", &random, false}, {"key scale", &key, true},
                 {"process", &process, false},   {"attack", &attack, false}, {"oscillator", &oscillator, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SourceWindow shown(scope, *c.source, {640, 520});
        ASSERT_NE(shown.panel, nullptr);
        ZeControl* button = CaptionButtonControl(c.onWindow ? *shown.window : *shown.panel, "Enable");
        ASSERT_NE(button, nullptr);
        ASSERT_NE(shown.panel->enableButton, nullptr);
        EXPECT_TRUE(shown.panel->enableButton->IsSwitched());
        ClickOn(scope, *shown.window, *button);
        EXPECT_FALSE(c.source->IsEnabled());
        ClickOn(scope, *shown.window, *button);
        EXPECT_TRUE(c.source->IsEnabled());
        ZeSwitchParameter* enable = c.source->GetEnableSwitch();
        enable->SetOn(false);
        enable->NotifyChange(false, false, true);
        ZeGlobalEventQueue().Run();
        EXPECT_FALSE(shown.panel->enableButton->IsSwitched()) << "a change elsewhere shows";
    }
}

// The random source's window leads its row of values with the modulation button of Level, which
// its own modulation makes modulatable per voice.
TEST(ZeModulationSourcePanelTest, TheRandomWindowLeadsItsValuesWithLevelsModulationButton)
{
    controlstest::StyledScope scope;
    ZeModulatorSet set;
    ZeRandomSource random;
    set.Add(&random, ZeString("Random"), ZeString());
    SourceWindow shown(scope, random, {640, 520});
    ASSERT_NE(shown.panel, nullptr);
    ZeControl* row = shown.panel->FindControl(ZeString("Parameters"));
    ASSERT_NE(row, nullptr);
    ZeControl* modulation = ZeParameterControls::GetModulationControl(random.level);
    ASSERT_NE(modulation, nullptr);
    EXPECT_EQ(modulation->parent, row);
    for (ZeValueParameter* parameter : std::initializer_list<ZeValueParameter*>{
             &random.level, &random.speed, &random.speedMultiply, &random.smoothness})
        EXPECT_NE(row->FindControl(parameter->GetId()), nullptr) << parameter->GetId().ToUTF8();
    EXPECT_LT(modulation->position.x, row->FindControl(random.level.GetId())->position.x) << "the button comes first";
}

// The attack source's window: Level and Time, the "Sync" panel whose switch takes Time out of use,
// the "Mono restart" caption button, and the curve "Envelope" with the shown voice's position.
TEST(ZeModulationSourcePanelTest, TheAttackWindowSyncsMonoRestartsAndMarksTheVoice)
{
    controlstest::StyledScope scope;
    ZeAttackSource attack;
    SourceWindow shown(scope, attack, {640, 520});
    ASSERT_NE(shown.panel, nullptr);
    ZeModulationSourcePanel* panel = shown.panel;
    std::unique_ptr<ZeControl>& window = shown.window;
    ASSERT_NE(panel->FindControl(ZeString("Sync")), nullptr);
    auto* graph = dynamic_cast<ZeEnvelopeGraph*>(panel->FindControl(ZeString("Envelope")));
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->help.ToUTF8().rfind("<name>Envelope</name> controls the attack envelope shape.", 0), 0u);
    ASSERT_NE(panel->speedControl, nullptr);
    EXPECT_TRUE(panel->speedControl->flags.enabled);

    // Mono restart, by its caption button.
    ZeControl* restart = CaptionButtonControl(*panel, "MonoRestart");
    ASSERT_NE(restart, nullptr);
    ClickOn(scope, *window, *restart);
    EXPECT_TRUE(attack.monoRestart);
    ClickOn(scope, *window, *restart);
    EXPECT_FALSE(attack.monoRestart);

    // The sync switch: Time out of use while it is on.
    ZeCaptionButton* sync = panel->syncButton;
    ASSERT_NE(sync, nullptr);
    ASSERT_NE(sync->panelButton, nullptr);
    ClickOn(scope, *window, *sync->panelButton);
    EXPECT_TRUE(attack.sync.IsOn());
    EXPECT_FALSE(panel->speedControl->flags.enabled);
    ClickOn(scope, *window, *sync->panelButton);
    EXPECT_FALSE(attack.sync.IsOn());
    EXPECT_TRUE(panel->speedControl->flags.enabled);

    // The input marker follows the position the audio thread publishes; hidden before any voice.
    ASSERT_NE(panel->inputMarker, nullptr);
    window->Invalidate();
    scope.system.Frame(window.get());
    EXPECT_EQ(panel->inputMarker->valueCount, 0);
    attack.inputMarker.store(0.4);
    window->Invalidate();
    scope.system.Frame(window.get());
    EXPECT_EQ(panel->inputMarker->valueCount, 1);
    EXPECT_DOUBLE_EQ(panel->inputMarker->GetPosition(), 0.4);
    scope.system.GetBackBuffer(window.get())
        ->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("AttackSourceWindow.png")));
}

// The oscillator source's window: the shape "signaleditor" fills it, the rows of values, the
// "Bipolar" box writing the flag, the "Sync", "Follow note frequency" and "Transform" panels, and
// Rate in use only while neither the sync nor the note's pitch sets the speed.
TEST(ZeModulationSourcePanelTest, TheOscillatorWindowBipolarSyncFollowAndTransform)
{
    controlstest::StyledScope scope;
    ZeOscillatorSource oscillator;
    SourceWindow shown(scope, oscillator, {760, 620});
    ASSERT_NE(shown.panel, nullptr);
    ZeModulationSourcePanel* panel = shown.panel;
    std::unique_ptr<ZeControl>& window = shown.window;
    auto* editor = dynamic_cast<ZeSignalGeneratorEditor*>(panel->FindControl(ZeString("signaleditor")));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(panel->overlayControl, static_cast<ZeControl*>(editor));
    EXPECT_EQ(editor->GetCaption(), ZeString("Oscillator"));
    for (const char* id : {"Sync", "Follow note frequency", "Transform"})
        EXPECT_NE(panel->FindControl(ZeString::FromUTF8(id)), nullptr) << id;
    EXPECT_EQ(panel->FindControl(ZeString("Transform"))->help, oscillator.transform.GetHelpText());
    EXPECT_EQ(oscillator.transform.GetHelpText().ToUTF8(),
              "<name>Transform panel</name> contains some additional oscillator transformation features.");

    // The shape offers its advanced settings as host parameters (on by default).
    auto* assignable = graphstest::FindByHelp<ZeCheckBox>(*editor, "<name>Assignable advanced shape parameters</name>");
    ASSERT_NE(assignable, nullptr);
    EXPECT_TRUE(assignable->IsChecked());
    assignable->Toggle();
    EXPECT_FALSE(oscillator.GetGenerator().Assignable);
    assignable->Toggle();
    EXPECT_TRUE(oscillator.GetGenerator().Assignable);

    auto* bipolar = dynamic_cast<ZeCheckBox*>(panel->FindControl(ZeString("Bipolar")));
    ASSERT_NE(bipolar, nullptr);
    EXPECT_EQ(bipolar->help.ToUTF8().rfind("<name>Bipolar</name> switch makes the output go from -100% to +100%.", 0),
              0u);
    ClickOn(scope, *window, *bipolar);
    EXPECT_TRUE(oscillator.bipolar);
    ClickOn(scope, *window, *bipolar);
    EXPECT_FALSE(oscillator.bipolar);

    // The switches of the rows and of "Follow note frequency" as check boxes, clicked on.
    for (ZeSwitchParameter* parameter : {&oscillator.stopAtNoteOff, &oscillator.freeRunning})
    {
        auto* box = dynamic_cast<ZeCheckBox*>(panel->FindControl(parameter->GetShortName()));
        ASSERT_NE(box, nullptr) << parameter->GetShortName().ToUTF8();
        ClickOn(scope, *window, *box);
        EXPECT_TRUE(parameter->IsOn());
    }
    ASSERT_NE(panel->speedControl, nullptr);
    EXPECT_TRUE(panel->speedControl->flags.enabled);
    auto* follow = dynamic_cast<ZeCheckBox*>(panel->FindControl(ZeString("FollowNote")));
    ASSERT_NE(follow, nullptr);
    ClickOn(scope, *window, *follow);
    EXPECT_TRUE(oscillator.followNote.IsOn());
    EXPECT_FALSE(panel->speedControl->flags.enabled) << "the note's pitch sets the speed";
    ClickOn(scope, *window, *follow);
    EXPECT_TRUE(panel->speedControl->flags.enabled);
    ZeCaptionButton* sync = panel->syncButton;
    ASSERT_NE(sync, nullptr);
    ClickOn(scope, *window, *sync->panelButton);
    EXPECT_TRUE(oscillator.sync.IsOn());
    EXPECT_FALSE(panel->speedControl->flags.enabled);
    ClickOn(scope, *window, *sync->panelButton);
    EXPECT_TRUE(panel->speedControl->flags.enabled);
    // The pitch-follow group in the "Follow note frequency" panel, its "Pitch mode" first.
    ZeControl* followPanel = panel->FindControl(ZeString("Follow note frequency"));
    for (ZeValueParameter* parameter : std::initializer_list<ZeValueParameter*>{
             &oscillator.pitchMode, &oscillator.octaves, &oscillator.semitones, &oscillator.cents})
        EXPECT_NE(followPanel->FindControl(parameter->GetId()), nullptr) << parameter->GetId().ToUTF8();

    // Each frame the shape shows the shown voice's phase and the transformation.
    oscillator.displayPhase.store(0.3);
    oscillator.mode.SetIndex(1);
    oscillator.depth.SetValue(0.7);
    panel->UpdateSettingsView(); // as each frame does
    EXPECT_DOUBLE_EQ(oscillator.GetGenerator().highlightPosition, 0.3);
    ASSERT_NE(editor->viewer, nullptr);
    EXPECT_EQ(editor->viewer->renderMode, 1);
    EXPECT_DOUBLE_EQ(editor->viewer->renderParameter, 0.7);
    window->Invalidate();
    scope.system.Frame(window.get());
    scope.system.GetBackBuffer(window.get())
        ->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("OscillatorSourceWindow.png")));
}

// The random, key scale and process windows: the Transformation (Transform) graph fills what the
// rows leave, the random source's per-target and Bipolar boxes, the key scale's "Follow pitch
// bend" caption button, the process source's Smoothing and Transform switches (clicked, they turn
// only the contents off) and the input markers of the note and process sources.
TEST(ZeModulationSourcePanelTest, TheRandomNoteAndProcessWindowsTransformTheirValues)
{
    controlstest::StyledScope scope;
    {
        ZeRandomSource random;
        SourceWindow shown(scope, random, {640, 520});
        ASSERT_NE(shown.panel, nullptr);
        auto* graph = dynamic_cast<ZeEnvelopeGraph*>(shown.panel->FindControl(ZeString("Transformation")));
        ASSERT_NE(graph, nullptr);
        EXPECT_EQ(shown.panel->overlayControl, static_cast<ZeControl*>(graph));
        EXPECT_EQ(graph->help.ToUTF8().rfind("<name>Transformation</name> lets you process the random values", 0), 0u);
        auto* bipolar = dynamic_cast<ZeCheckBox*>(shown.panel->FindControl(ZeString("Bipolar")));
        ASSERT_NE(bipolar, nullptr);
        ClickOn(scope, *shown.window, *bipolar);
        EXPECT_TRUE(random.bipolar);
        auto* perTarget = dynamic_cast<ZeCheckBox*>(shown.panel->FindControl(random.randomTarget.GetShortName()));
        ASSERT_NE(perTarget, nullptr);
        EXPECT_TRUE(perTarget->IsChecked()) << "on by default";
        ClickOn(scope, *shown.window, *perTarget);
        EXPECT_FALSE(random.randomTarget.IsOn());
        shown.window->Invalidate();
        scope.system.Frame(shown.window.get());
        scope.system.GetBackBuffer(shown.window.get())
            ->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("RandomSourceWindow.png")));
    }
    {
        ZeKeyScaleSource key;
        SourceWindow shown(scope, key, {640, 420});
        ASSERT_NE(shown.panel, nullptr);
        // The horizontal axis names the notes.
        auto* graph = dynamic_cast<ZeEnvelopeGraph*>(shown.panel->FindControl(ZeString("Transformation")));
        ASSERT_NE(graph, nullptr);
        ASSERT_NE(shown.panel->noteAxis, nullptr);
        EXPECT_EQ(graph->editor->xAxis, static_cast<ZeGraphAxisSource*>(shown.panel->noteAxis.get()));
        EXPECT_EQ(shown.panel->noteAxis->GetLineCount(), 128);
        ZeControl* follow = CaptionButtonControl(*shown.window, "FollowPitchBend");
        ASSERT_NE(follow, nullptr);
        ClickOn(scope, *shown.window, *follow);
        EXPECT_TRUE(key.followPitchBend);
        ASSERT_NE(shown.panel->inputMarker, nullptr);
        // Before any note the marker stands at the start of the curve.
        shown.window->Invalidate();
        scope.system.Frame(shown.window.get());
        EXPECT_EQ(shown.panel->inputMarker->valueCount, 1);
        EXPECT_DOUBLE_EQ(shown.panel->inputMarker->GetPosition(), 0.0);
        key.inputMarker.store(0.6);
        shown.window->Invalidate();
        scope.system.Frame(shown.window.get());
        EXPECT_DOUBLE_EQ(shown.panel->inputMarker->GetPosition(), 0.6);
    }
    {
        ZeProcessSource process;
        SourceWindow shown(scope, process, {640, 560});
        ASSERT_NE(shown.panel, nullptr);
        auto* graph = dynamic_cast<ZeEnvelopeGraph*>(shown.panel->FindControl(ZeString("Transform")));
        ASSERT_NE(graph, nullptr);
        EXPECT_EQ(graph->help.ToUTF8(), "<name>Transform</name> controls the transformation shape. Horizontal axis is "
                                        "input, vertical is the output value.");
        ZeControl* smoothing = shown.panel->FindControl(ZeString("Smoothing"));
        ASSERT_NE(smoothing, nullptr);
        for (const bool on : {false, true})
        {
            SCOPED_TRACE(on);
            ZeControl* enable = CaptionButtonControl(*smoothing, "Enable");
            ASSERT_NE(enable, nullptr);
            ClickOn(scope, *shown.window, *enable);
            EXPECT_EQ(process.smoothingEnabled, on);
            EXPECT_EQ(smoothing->flags.childrenEnabled, on);
            ZeControl* frame = shown.panel->FindControl(ZeString("TransformPanel"));
            ASSERT_NE(frame, nullptr);
            ZeControl* transform = CaptionButtonControl(*frame, "Enable");
            ASSERT_NE(transform, nullptr);
            ClickOn(scope, *shown.window, *transform);
            EXPECT_EQ(process.transformEnabled, on);
            EXPECT_EQ(graph->flags.childrenEnabled, on);
        }
        ASSERT_NE(shown.panel->inputMarker, nullptr);
        process.inputMarker.store(0.25);
        shown.window->Invalidate();
        scope.system.Frame(shown.window.get());
        EXPECT_DOUBLE_EQ(shown.panel->inputMarker->GetPosition(), 0.25);
        scope.system.GetBackBuffer(shown.window.get())
            ->SavePNGFile(ZeString::FromUTF8(controlstest::OutputPath("ProcessSourceWindow.png")));
    }
}
