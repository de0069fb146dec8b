// ZeModulationSourcePanel: building a source's settings panel, and each source's choice of
// parameters, shape and preset type.
#include "modulation/editors/ZeModulationSourcePanel.h"

#include "controls/ZeCheckBox.h"
#include "dialogs/presets/ZePresetBar.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "graphs/ZeGraphAxis.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/envelope/ZeADSREditor.h"
#include "graphs/envelope/ZeEnvelopeGraph.h"
#include "graphs/envelope/ZeSignalGeneratorEditor.h"
#include "gui/ZeCaptionButton.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "gui/windowing/ZeWindows.h"
#include "modulation/ZeModulationSources.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/editors/panel/ZeADSRParameterControls.h"
#include "plugin/editors/panel/ZeParameterControls.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/parameters/ZeParameter.h"

#include <algorithm>
#include <cmath>
#include <iterator>

ZeModulationSourcePanel::ZeModulationSourcePanel(ZeControl* parent, ZeModulationSource& source, const char* presetType,
                                                 std::initializer_list<ZeValueParameter*> parameters,
                                                 ZeModulationShape* shape)
    // The preset bar is made of caption buttons, which only a control with a caption row shows:
    // with presets the panel is a framed one of its own, so the bar lives and dies with it.
    : ZePanel(parent, ZeString("SourceSettings"), presetType != nullptr)
    , m_source(source)
    , m_presetObject(&source)
{
    if (presetType != nullptr)
    {
        SetCaption(ZeString(), 1);
        presets.Setup(&m_presetObject, ZeString::FromUTF8(presetType), this, ZeString());
        ZePresetBar::CreateControls(presets, this, 1, false);
        if (auto* plugin = dynamic_cast<ZeAudioPlugin*>(source.GetOwner()))
            ZeAudioPluginEditor::Of(*plugin).CreatePerVoiceMapButton(this);
    }
    // The source's own switch, on the panel's caption row (on the window's when the panel has none):
    // off, the source stops moving its targets and its settings grey out. Only the contents grey out:
    // a disabled panel would refuse the click on its own caption row that switches it on again.
    if (ZeSwitchParameter* enable = source.GetEnableSwitch())
    {
        if (ZeControl* row = presetType != nullptr ? this : parent)
            enableButton = ZeParameterControls::CreateEnableButton(*enable, row, nullptr);
        flags.childrenEnabled = enable->IsOn();
        enable->OnChange.AddHandler(this,
                                    [this, enable](ZeParameterEventArgs&)
                                    {
                                        flags.childrenEnabled = enable->IsOn();
                                        Invalidate();
                                    });
    }
    if (parameters.size() != 0)
    {
        auto* grid = new ZeLayoutGrid(this, 4);
        for (ZeValueParameter* parameter : parameters)
            ZeParameterControls::CreateLabel(*parameter, this, grid, true, false);
    }
    if (shape != nullptr)
        AddShapeGraph(*shape, "Shape", "Shape");
}

ZeModulationSourcePanel::~ZeModulationSourcePanel() = default;

ZeCheckBox* ZeModulationSourcePanel::AddSwitchBox(ZeControl* parent, ZeLayout* layout, ZeSwitchParameter& parameter)
{
    auto* box = new ZeCheckBox(parent, parameter.GetShortName(), ZeContentPtr(parameter.GetNameText(), 0),
                               ZeCheckStateReference::Value(parameter.IsOn() ? 1 : 0));
    box->SetHelp(parameter.GetHelpText());
    ZeSwitchParameter* edited = &parameter;
    box->ChangeEvent.AddHandler(box,
                                [box, edited](ZeControlEventArgs&)
                                {
                                    if (edited->SetOn(box->IsChecked()))
                                        edited->NotifyChange(true, false, true);
                                });
    // A change made elsewhere (a preset, the host) shows on the box.
    parameter.OnChange.AddHandlerUnique(box,
                                        [box, edited](ZeParameterEventArgs&)
                                        {
                                            if (box->IsChecked() != edited->IsOn())
                                                box->SetState(ZeCheckStateReference::Value(edited->IsOn() ? 1 : 0));
                                        });
    layout->AddControl(box);
    return box;
}

void ZeModulationSourcePanel::SetViewUpdate(const std::function<void()>& update)
{
    m_viewUpdate = update;
    UpdateSettingsView();
    if (ZeWindows* windows = ZeWindows::Get())
        windows->TickEvent.AddHandler(this, [this](ZeTimerEventArgs&) { UpdateSettingsView(); });
}

void ZeModulationSourcePanel::UpdateSettingsView()
{
    if (m_viewUpdate)
        m_viewUpdate();
}

ZeCaptionButton* ZeModulationSourcePanel::AddSyncPanel(ZeHostSync& sync, const std::function<void()>& changed)
{
    auto* syncPanel = ZePanel::ZePanel_Caption(this, ZeString("Sync"), ZeString("Sync"), 2);
    syncPanel->layoutRatio.y = 0;
    (new ZeSideLayout(this, 2))->AddControl(syncPanel);
    ZeParameterControls::CreatePanel(sync, syncPanel, false);
    // The switch on the panel's caption: the panel and its row stay live whatever it shows, so that
    // it can always be clicked back.
    ZeContentPtr content = ZeContentPtr_LiteralIcon("Enable", kZeIconEnable, 1, 24);
    auto* button =
        new ZeCaptionButton(ZeString("Enable"), content, false, ZeBoolBinding::Outside(sync.Header.GetSwitchFlag()));
    button->switchable = true;
    button->SetHelp(sync.Header.GetHelpText());
    m_sync = &sync;
    m_syncChanged = changed;
    button->ChangeEvent.AddHandler(syncPanel,
                                   [this](ZeControlEventArgs&)
                                   {
                                       m_sync->Header.OnSwitchEdited();
                                       m_syncChanged();
                                   });
    syncPanel->AddCaptionButton(button);
    sync.Header.OnChange.AddHandler(syncPanel, [this](ZeParameterEventArgs&) { m_syncChanged(); });
    return button;
}

ZeEnvelopeGraph* ZeModulationSourcePanel::AddShapeGraph(ZeModulationShape& shape, const char* id, const char* caption,
                                                        bool fill)
{
    auto* graph =
        new ZeEnvelopeGraph(this, ZeString::FromUTF8(id), &shape.GetEnvelope(), ZeString::FromUTF8(caption), 160, 0);
    ZeModulationShape* edited = &shape;
    graph->ChangeEvent.AddHandler(this, [edited](ZeControlEventArgs&) { edited->Rebuild(); });
    // The switch offers the shape's points as host parameters: the owner's list is built again so
    // that they come (or go) at once. The graph's own handler has set the flag by then.
    ZeCheckBox* assignable = graph->AddAssignableSwitch();
    ZeModulationSource* owned = &m_source;
    assignable->ChangeEvent.AddHandler(this,
                                       [owned](ZeControlEventArgs&)
                                       {
                                           if (auto* plugin = dynamic_cast<ZeAudioPlugin*>(owned->GetOwner()))
                                               plugin->RebuildParameterSet();
                                       });
    if (fill)
        SetOverlayControl(graph);
    else
        (new ZeLineLayout(this, 1))->AddControl(graph);
    return graph;
}

void ZeModulationSourcePanel::AddInputMarker(ZeEnvelopeGraph& graph, const std::atomic<double>& position)
{
    inputMarker = std::make_unique<ZePositionMarkerGraph>();
    inputMarker->flags = static_cast<uint8_t>(inputMarker->flags | ZeGraph::kOwnPaintControl);
    inputMarker->valueCount = 1;
    const std::atomic<double>* read = &position;
    inputMarker->ValueRequestEvent.AddHandler(this,
                                              [read](ZePositionMarkerGraph*& marker)
                                              {
                                                  const double x = read->load(std::memory_order_relaxed);
                                                  marker->valueCount = x >= 0.0 ? 1 : 0;
                                                  marker->SetPosition(std::max(x, 0.0));
                                              });
    graph.editor->AddGraph(inputMarker.get(), false);
    if (ZeWindows* windows = ZeWindows::Get())
    {
        ZeGraphEditor* shown = graph.editor;
        shown->InvalidateOnEvent(windows->TickEvent);
    }
}

void ZeModulationSourcePanel::SourcePresets::Store(ZeStoreContext& context)
{
    source->Store(context);
}

// ---- the sources' panels --------------------------------------------------------------------------------

namespace
{
struct EnvelopeOption
{
    const char* id;
    const char* caption;
    uint8_t ZeEnvelopeSource::*option;
    uint8_t defaultValue;
    const char* help;
};

constexpr EnvelopeOption kEnvelopeOptions[] = {
    {"Trigger", "Trigger mode", &ZeEnvelopeSource::trigger, 0,
     "<name>Trigger mode</name> switch makes the engine not wait for note-off events even if the global instrument "
     "is not in trigger mode. This is handy to create modulations of the beginning of each voice, for initial "
     "percussive parts for example."},
    {"Brutal", "Brutal", &ZeEnvelopeSource::brutal, 0,
     "<name>Brutal</name> switch makes the engine restart the ADSR from beginning of each voice restart in "
     "monophonic voicing mode. This creates discontinuity, which is normally not welcome, but may be used to "
     "highlight the voice restart."},
    {"CustomRun", "Custom run", &ZeEnvelopeSource::customRun, 0,
     "<name>Custom run</name> switch makes the ADSR run manually using the <reference>Retrigger</reference> "
     "parameter. Normally the envelopes are started when the voice is started and stopped when the voice is "
     "stopped. But sometimes you may want to trigger the envelope at some arbitrary points, which is the purpose "
     "of this feature."},
    {"ReleaseOnNoteOff", "Release while sustain", &ZeEnvelopeSource::releaseOnNoteOff, 0,
     "<name>Release while sustain</name> switch makes the envelope switch to release part when the note-off is "
     "received even if the sustain is still pressed."},
};

constexpr EnvelopeOption kEnvelopeReleaseOptions[] = {
    {"RIS0", "Sustain OFF", &ZeEnvelopeSource::releaseIfSustainOff, 1,
     "<name>Sustain OFF</name> allows the envelope to switch to release part if sustain pedal is NOT pressed."},
    {"RISX", "Sustain partial", &ZeEnvelopeSource::releaseIfSustainPartial, 1,
     "<name>Sustain partial</name> allows the envelope to switch to release part if sustain pedal is partially "
     "pressed."},
    {"RIS1", "Sustain ON", &ZeEnvelopeSource::releaseIfSustainOn, 1,
     "<name>Sustain ON</name> allows the envelope to switch to release part if sustain pedal is pressed."},
};

/// A framed group with its caption, placed in the row of groups.
ZePanel* AddGroup(ZeControl* row, ZeLayout* layout, const char* id, const char* caption)
{
    auto* group = ZePanel::ZePanel_Caption(row, ZeString::FromUTF8(id), ZeString::FromUTF8(caption), 2);
    layout->AddControl(group);
    return group;
}

/// A group of check boxes, one per option byte of the source, stacked.
void AddOptionGroup(ZeEnvelopeSource& source, ZeControl* row, ZeLayout* layout, const char* id, const char* caption,
                    const EnvelopeOption* options, size_t count)
{
    ZePanel* group = AddGroup(row, layout, id, caption);
    auto* column = new ZeLineLayout(group, 1);
    for (size_t i = 0; i < count; ++i)
    {
        const EnvelopeOption& spec = options[i];
        auto* box = new ZeOptionCheckBox(group, ZeString::FromUTF8(spec.id),
                                         ZeContentPtr(ZeString::FromUTF8(spec.caption), 24), &(source.*spec.option));
        box->defaultState = spec.defaultValue;
        box->SetHelp(ZeString::FromUTF8(spec.help));
        // The box has written the byte; custom run also decides when the shape parameters are read.
        if (spec.option == &ZeEnvelopeSource::customRun)
        {
            ZeEnvelopeSource* owner = &source;
            box->ChangeEvent.AddHandler(box, [owner](ZeControlEventArgs&)
                                        { owner->SetCustomRun(ZeEnvelopeSource::Option(owner->customRun)); });
        }
        column->AddControl(box);
    }
}

ZeControl* MakeEnvelopePanel(ZeEnvelopeSource& source, ZeControl* parent)
{
    auto* panel = new ZeModulationSourcePanel(parent, source, "ModADSR", {});
    // One row of groups along the top: the output parameters, two to a row, then the options.
    auto* row = new ZePanel(panel, ZeString("Groups"), false);
    (new ZeSideLayout(panel, 2))->AddControl(row);
    auto* groups = new ZeLineLayout(row, 0);
    ZePanel* settings = AddGroup(row, groups, "Settings", "Settings");
    auto* grid = new ZeLayoutGrid(settings, 4);
    for (ZeValueParameter* parameter : std::initializer_list<ZeValueParameter*>{&source.level, &source.levelOnTrigger,
                                                                                &source.time, &source.retrigger})
        ZeParameterControls::CreateLabel(*parameter, settings, grid, true, false);
    AddOptionGroup(source, row, groups, "Options", "Options", kEnvelopeOptions, std::size(kEnvelopeOptions));
    AddOptionGroup(source, row, groups, "ReleaseIf", "Release if", kEnvelopeReleaseOptions,
                   std::size(kEnvelopeReleaseOptions));
    // The envelope editor fills what the groups leave of the panel. It edits the ADSR under the
    // source's lock (the ADSR borrows it) with the shape parameters installed in the ADSR, and marks
    // the voice whose values are shown, read through the source's display slot at each paint.
    auto* editor = new ZeADSREditor(panel, ZeString("ADSR"), &source.adsr, nullptr,
                                    ZeADSRParameterControls::For(source.adsr.parameters));
    editor->voiceMarkers.currentVoice = source.GetDisplayStateSlot();
    panel->SetOverlayControl(editor);
    return panel;
}

/// The Bipolar box of a source's flag, in the layout.
ZeCheckBox* AddBipolarBox(ZeControl* parent, ZeLayout* layout, bool& bipolar)
{
    auto* box = new ZeCheckBox(parent, ZeString("Bipolar"), ZeContentPtr(ZeString("Bipolar"), 0),
                               ZeCheckStateReference::Value(bipolar ? 1 : 0));
    box->SetHelp(ZeString(
        "<name>Bipolar</name> switch makes the output go from -100% to +100%. By default the modulator produces values "
        "from 0% to 100% and the modulation direction is controlled in each parameter. There you can use the 'Up & "
        "Down' option to make the modulation cycle around the current value, but sometimes it is more handy to enable "
        "this for all parameters controlled by the modulator, which is what this switch does."));
    bool* flag = &bipolar;
    box->ChangeEvent.AddHandler(box, [box, flag](ZeControlEventArgs&) { *flag = box->IsChecked(); });
    layout->AddControl(box);
    return box;
}

/// An "Enable" switch of flag on the caption of the panel: it turns the contents of target on and
/// off, leaving the caption row live so that it can be clicked on again.
void AddContentsSwitch(ZeControl& panel, ZeControl& target, bool& flag)
{
    target.flags.childrenEnabled = flag;
    ZeContentPtr enable = ZeContentPtr_LiteralIcon("Enable", kZeIconEnable, 1, 24);
    auto* button = new ZeCaptionButton(ZeString("Enable"), enable, false, ZeBoolBinding::Outside(&flag));
    button->switchable = true;
    ZeControl* switched = &target;
    button->ChangeEvent.AddHandler(switched,
                                   [switched, button](ZeControlEventArgs&)
                                   {
                                       switched->flags.childrenEnabled = button->IsSwitched();
                                       switched->Invalidate();
                                   });
    panel.AddCaptionButton(button);
}

/// The shape's graph "id" (its caption too) with its help, filling what the rows leave of the panel.
ZeEnvelopeGraph* AddTransformGraph(ZeModulationSourcePanel& panel, ZeModulationShape& shape, const char* id,
                                   const char* help)
{
    ZeEnvelopeGraph* graph = panel.AddShapeGraph(shape, id, id, true);
    graph->SetHelp(ZeString::FromUTF8(help));
    graph->minimalClientSize.height = 200;
    return graph;
}

ZeControl* MakeRandomPanel(ZeRandomSource& source, ZeControl* parent)
{
    auto* panel = new ZeModulationSourcePanel(parent, source, "ModRandom", {});
    // One row along the top: Level's modulation button, then the four values with their labels.
    auto* values = new ZePanel(panel, ZeString("Parameters"), false);
    values->layoutRatio.y = 0;
    (new ZeSideLayout(panel, 2))->AddControl(values);
    if (ZeControl* modulation = ZeParameterControls::CreateModulationButton(source.level, values))
        (new ZeSideLayout(values, 0))->AddControl(modulation);
    auto* grid = new ZeLayoutGrid(values, 8);
    for (ZeValueParameter* parameter : std::initializer_list<ZeValueParameter*>{
             &source.level, &source.speed, &source.speedMultiply, &source.smoothness})
        ZeParameterControls::CreateLabel(*parameter, values, grid, true, false);
    // The per-target switch and the bipolar box in a caption-less panel.
    auto* options = new ZePanel(panel, ZeString("Options"), false);
    options->layoutRatio.y = 0;
    (new ZeSideLayout(panel, 2))->AddControl(options);
    auto* row = new ZeSideLayout(options, 0);
    panel->AddSwitchBox(options, row, source.randomTarget);
    AddBipolarBox(options, row, source.bipolar);
    AddTransformGraph(*panel, source.transformation, "Transformation",
                      "<name>Transformation</name> lets you process the random values somehow. By default the random "
                      "generator produces so-called uniform distribution, which means that every value has the same "
                      "chance of being generated. But sometimes you may for example want low values most of the time "
                      "and just a little spike from time to time. That's where the transformation comes handy.");
    return panel;
}

ZeControl* MakeNotePanel(ZeNoteSource& source, ZeControl* parent)
{
    auto* panel = new ZeModulationSourcePanel(parent, source, nullptr, {});
    ZeEnvelopeGraph* graph =
        AddTransformGraph(*panel, source.transformation, "Transformation",
                          "<name>Transformation</name> lets you scale the note information anyhow you'd like. For "
                          "example when scaling note values, you can react differently to low and high notes.");
    panel->AddInputMarker(*graph, source.inputMarker);
    if (auto* key = dynamic_cast<ZeKeyScaleSource*>(&source))
    {
        // The input is the key: the horizontal axis names the 128 notes.
        panel->noteAxis = ZeGraphAxis::ZeGraphAxis_Notes();
        graph->editor->xAxis = panel->noteAxis.get();
        auto* follow = new ZeCaptionButton(ZeString("FollowPitchBend"), ZeContentPtr(ZeString("Follow pitch bend"), 24),
                                           false, ZeBoolBinding::Outside(&key->followPitchBend));
        follow->switchable = true;
        follow->SetHelp(ZeString("<name>Follow pitch bend</name> enables using for input not only the MIDI note "
                                 "played, but the note produced byapplying the current channel pitch bend to it."));
        // On the window's caption: the note sources' panel has no caption row of its own.
        (parent != nullptr ? parent : panel)->AddCaptionButton(follow);
    }
    return panel;
}

ZeControl* MakeProcessPanel(ZeProcessSource& source, ZeControl* parent)
{
    auto* panel =
        new ZeModulationSourcePanel(parent, source, "ModProcess", {&source.input, &source.level, &source.offset});
    // The smoothing in a panel of its own, its switch on the caption (the contents follow it).
    auto* smoothing = ZePanel::ZePanel_Caption(panel, ZeString("Smoothing"), ZeString("Smoothing"), 2);
    smoothing->layoutRatio.y = 0;
    (new ZeSideLayout(panel, 2))->AddControl(smoothing);
    auto* times = new ZeLayoutGrid(smoothing, 6);
    for (ZeValueParameter* parameter : {&source.attack, &source.release, &source.rms})
        ZeParameterControls::CreateLabel(*parameter, smoothing, times, true, false);
    AddContentsSwitch(*smoothing, *smoothing, source.smoothingEnabled);
    // The transfer shape, with the shown voice's input on it, in a captioned frame whose switch
    // turns the shape on and off.
    ZeEnvelopeGraph* graph = AddTransformGraph(*panel, source.transformation, "Transform",
                                               "<name>Transform</name> controls the transformation shape. Horizontal "
                                               "axis is input, vertical is the output value.");
    panel->AddInputMarker(*graph, source.inputMarker);
    auto* frame = ZePanel::ZePanel_Caption(panel, ZeString("TransformPanel"), ZeString("Transform"), 2);
    frame->SetHelp(graph->help);
    panel->SetOverlayControl(frame);
    graph->SetParent(frame);
    frame->SetOverlayControl(graph);
    AddContentsSwitch(*frame, *graph, source.transformEnabled);
    return panel;
}

ZeControl* MakeAttackPanel(ZeAttackSource& source, ZeControl* parent)
{
    auto* panel = new ZeModulationSourcePanel(parent, source, "ModAttack", {});
    // Level and Time on two rows.
    auto* values = new ZePanel(panel, ZeString("Parameters"), false);
    values->layoutRatio.y = 0;
    (new ZeSideLayout(panel, 2))->AddControl(values);
    auto* rows = new ZeLayoutGrid(values, 2);
    ZeParameterControls::CreateLabel(source.level, values, rows, true, false);
    panel->speedControl = ZeParameterControls::CreateLabel(source.time, values, rows, true, false);
    // The tempo sync: while it is on the curve's length comes from the host's tempo, not from Time.
    ZeHostSync* synced = &source.sync;
    const auto follow = [synced, panel]
    {
        if (panel->speedControl != nullptr)
            panel->speedControl->SetEnabled(!synced->IsOn());
        panel->Invalidate();
    };
    panel->syncButton = panel->AddSyncPanel(source.sync, follow);
    follow();
    auto* restart = new ZeCaptionButton(ZeString("MonoRestart"), ZeContentPtr(ZeString("Mono restart"), 24), false,
                                        ZeBoolBinding::Outside(&source.monoRestart));
    restart->switchable = true;
    restart->SetHelp(ZeString(
        "<name>Mono restart</name> switch makes the engine restart the attack from the beginning whenever a new note "
        "comes in a monophonic sequence. This is disabled by default, which means that the attack is started only "
        "once even if you start pressing additional notes in monophonic mode."));
    panel->AddCaptionButton(restart);
    // The curve fills the rest, with the shown voice's position on it.
    ZeEnvelopeGraph* graph = panel->AddShapeGraph(source.curve, "Envelope", "Envelope", true);
    graph->SetHelp(ZeString("<name>Envelope</name> controls the attack envelope shape. Horizontal axis is time, "
                            "vertical is the output value."));
    panel->AddInputMarker(*graph, source.inputMarker);
    return panel;
}

ZeControl* MakeOscillatorPanel(ZeOscillatorSource& oscillator, ZeControl* parent)
{
    auto* panel = new ZeModulationSourcePanel(parent, oscillator, "ModLFO", {});
    // Two rows of the oscillator's values, then the bipolar switch.
    auto* values = new ZePanel(panel, ZeString("Parameters"), false);
    values->layoutRatio.y = 0;
    (new ZeSideLayout(panel, 2))->AddControl(values);
    auto* first = new ZeLayoutGrid(values, 10);
    ZeParameterControls::CreateLabel(oscillator.level, values, first, true, false);
    panel->speedControl = ZeParameterControls::CreateLabel(oscillator.rate, values, first, true, false);
    for (ZeValueParameter* parameter :
         std::initializer_list<ZeValueParameter*>{&oscillator.initialPhase, &oscillator.delay, &oscillator.fadeIn})
        ZeParameterControls::CreateLabel(*parameter, values, first, true, false);
    auto* second = new ZeLayoutGrid(values, 6);
    ZeParameterControls::CreateLabel(oscillator.cycles, values, second, true, false);
    for (ZeSwitchParameter* parameter : {&oscillator.stopAtNoteOff, &oscillator.freeRunning})
        panel->AddSwitchBox(values, second, *parameter);
    AddBipolarBox(values, new ZeSideLayout(values, 2), oscillator.bipolar);

    // The rate's alternatives: the host's tempo, or the note's pitch.
    ZeOscillatorSource* source = &oscillator;
    const auto rateState = [source, panel]
    {
        if (panel->speedControl != nullptr)
            panel->speedControl->SetEnabled(!source->sync.IsOn() && !source->followNote.IsOn());
        panel->Invalidate();
    };
    panel->syncButton = panel->AddSyncPanel(oscillator.sync, rateState);
    auto* follow =
        ZePanel::ZePanel_Caption(panel, ZeString("Follow note frequency"), ZeString("Follow note frequency"), 2);
    follow->layoutRatio.y = 0;
    follow->SetHelp(ZeString(
        "<name>Follow note frequency</name> turns the LFO into a high-frequency oscillator, which follows the note "
        "pitch. You can do the same thing by modulating the <reference>Rate</reference> parameter (check its help for "
        "more information), but this is definitely much more convenient. Enabling this panel overrides both rate and "
        "sync."));
    (new ZeSideLayout(panel, 2))->AddControl(follow);
    auto* pitch = new ZeLayoutGrid(follow, 10);
    ZeControl* followSwitch = panel->AddSwitchBox(follow, pitch, oscillator.followNote);
    for (ZeValueParameter* parameter : std::initializer_list<ZeValueParameter*>{
             &oscillator.pitchMode, &oscillator.octaves, &oscillator.semitones, &oscillator.cents})
        ZeParameterControls::CreateLabel(*parameter, follow, pitch, true, false);
    auto* transform = ZePanel::ZePanel_Caption(panel, ZeString("Transform"), ZeString("Transform"), 2);
    transform->layoutRatio.y = 0;
    transform->SetHelp(oscillator.transform.GetHelpText());
    (new ZeSideLayout(panel, 2))->AddControl(transform);
    auto* transformGrid = new ZeLayoutGrid(transform, 4);
    ZeParameterControls::CreateLabel(oscillator.mode, transform, transformGrid, true, false);
    ZeParameterControls::CreateLabel(oscillator.depth, transform, transformGrid, true, false);
    // Rate counts only while neither the sync nor the note's pitch sets the speed.
    rateState();
    oscillator.followNote.OnChange.AddHandler(follow, [rateState](ZeParameterEventArgs&) { rateState(); });
    if (followSwitch != nullptr)
        followSwitch->ChangeEvent.AddHandler(follow, [rateState](ZeControlEventArgs&) { rateState(); });

    // The oscillator's shape fills the rest; every edit reaches the voices.
    auto* editor = new ZeSignalGeneratorEditor(panel, ZeString("signaleditor"), &oscillator.GetGenerator(), false,
                                               &ZeParameterControls::ConnectEditorControl);
    editor->SetCaption(ZeString("Oscillator"), 2);
    editor->SetHelp(ZeString("<name>Signal graph</name> defines the low frequency oscillator shape."));
    editor->ChangeEvent.AddHandler(panel, [source](ZeControlEventArgs&) { source->UpdateShape(); });
    // The shape's advanced settings as host parameters of the owner, made or dropped at once (the
    // box is bound to the generator's flag, so the flag is set by then).
    if (ZeCheckBox* assignable = editor->AddAssignableCheckBox())
        assignable->ChangeEvent.AddHandler(panel,
                                           [source](ZeControlEventArgs&)
                                           {
                                               if (auto* plugin = dynamic_cast<ZeAudioPlugin*>(source->GetOwner()))
                                                   plugin->RebuildParameterSet();
                                           });
    panel->SetOverlayControl(editor);
    // Each frame the shape shows the transformation as the voices render it and the marker of the
    // shown voice's phase.
    const auto view = [source, editor]
    {
        const double phase = source->displayPhase.load(std::memory_order_relaxed);
        ZeSignalGenerator& generator = source->GetGenerator();
        editor->SetViewerRenderOptions(source->mode.GetIndex(), source->depth.GetValue());
        if (std::fabs(generator.highlightPosition - phase) >= 1e-10 && editor->viewer != nullptr)
        {
            generator.highlightPosition = phase;
            editor->viewer->Invalidate();
        }
    };
    panel->SetViewUpdate(view);
    return panel;
}
} // namespace

ZeControl* ZeModulationSourcePanel::CreateSettingsPanel(ZeModulationSource& source, ZeControl* parent)
{
    if (auto* envelope = dynamic_cast<ZeEnvelopeSource*>(&source))
        return MakeEnvelopePanel(*envelope, parent);
    if (auto* random = dynamic_cast<ZeRandomSource*>(&source))
        return MakeRandomPanel(*random, parent);
    if (auto* note = dynamic_cast<ZeNoteSource*>(&source))
        return MakeNotePanel(*note, parent);
    if (auto* process = dynamic_cast<ZeProcessSource*>(&source))
        return MakeProcessPanel(*process, parent);
    if (auto* attack = dynamic_cast<ZeAttackSource*>(&source))
        return MakeAttackPanel(*attack, parent);
    if (auto* oscillator = dynamic_cast<ZeOscillatorSource*>(&source))
        return MakeOscillatorPanel(*oscillator, parent);
    return nullptr;
}
