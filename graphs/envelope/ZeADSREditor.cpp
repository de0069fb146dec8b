// ZeADSREditor and ZeADSRTremoloWindow.
//
// [SECTION] Values
// [SECTION] Building the editor
// [SECTION] Graphs and time grid
// [SECTION] Handlers
// [SECTION] Tremolo window
// [SECTION] Voice markers
#include "graphs/envelope/ZeADSREditor.h"

#include "bindings/ZeValueBindingEnum.h"
#include "bindings/ZeValueBindingSpecial.h"
#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeControlBuilder.h"
#include "controls/ZeStatic.h"
#include "controls/menus/ZeMenu.h"
#include "controls/panels/ZePanel.h"
#include "controls/panels/ZeZoomer.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeValueButton.h"
#include "core/ZeException.h"
#include "core/settings/ZeGlobalSettings.h"
#include "core/text/format/ZeValueText.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/presets/ZePresetBar.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeDrawer.h"
#include "drawing/ZeStandardIconNames.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/ZeGraphText_Internal.h"
#include "graphs/envelope/ZeADSRVoiceMarker.h"
#include "graphs/envelope/ZeSignalGeneratorEditor.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeControlHelp.h"
#include "gui/ZePopupDocumenter.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "gui/windowing/ZeWindows.h"
#include "synthesis/ZeADSR.h"
#include "synthesis/ZeSignalGenerator.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
/// The shown voice of a marker slot: the audio thread or a worker of the pool sets it while the
/// editor paints, so it is read whole, relaxed.
ZeADSRVoice* LoadCurrentVoice(ZeADSRVoice* const* slot) noexcept
{
    // The const_cast only satisfies atomic_ref, which is formed here over a non-const object; the
    // slot is loaded and never written through it.
    return std::atomic_ref<ZeADSRVoice*>(const_cast<ZeADSRVoice*&>(*slot)).load(std::memory_order_relaxed);
}

constexpr int32_t kLockExclusive = 1;

// Selects the binding class in MakeBinding, and with it how a value is shown and how a control's
// travel maps to it.
enum class Display
{
    Time,
    Decibels,
    Percent,
    Shape,
    Frequency,
    SquarePercent,
};

// The 14 values in the ADSR's order (the index of its change events).
struct ValueSpec
{
    const char* key;
    // A pointer to member lets the one constant table serve every ADSR: MakeBinding joins it with
    // the settings object of the editor at hand.
    double ZeADSRSettings::*field;
    double minimum, maximum, defaultValue;
    Display display;
    const char* help;
};

// An entry's position is its identity: it is also the index of the value's event in `changed` and
// the enumerator below. Moving or inserting an entry without changing both would fire the wrong
// event for a control.
constexpr ValueSpec kValues[ZeADSREditor::kValueCount] = {
    {"Delay", &ZeADSRSettings::Delay, 0, 10, 0, Display::Time,
     "<name>Delay</name> lets you shift the entire envelope forwards in time. While this doesn't make much sense for "
     "a global instrument envelope for instance, it may be well useful to control characteristics of evolving "
     "sounds."},
    {"Attack", &ZeADSRSettings::Attack, 0, 10, 0.01, Display::Time,
     "<name>Attack</name> controls the length of the initial stage of the envelope. It is one of the most important "
     "parameters controlling how quick the initial transient is. For most instruments the length is quick short, but "
     "for pads and other slowly evolving sounds it is quite common to set this to several seconds."},
    {"Hold", &ZeADSRSettings::Hold, 0, 10, 0, Display::Time,
     "<name>Hold</name> specifies the time the level stays at maximum after the attack stage."},
    {"Decay", &ZeADSRSettings::Decay, 0, 10, 0.01, Display::Time,
     "<name>Decay</name> controls the time it takes for the level to drop from the maximum to the "
     "<reference>Sustain</reference>. If the sustain is 0dB, then this parameter has no effect, because in a way the "
     "sustain stage starts immediately after the attack."},
    {"Release", &ZeADSRSettings::Release, 0, 10, 0.05, Display::Time,
     "<name>Release</name> controls the length of the release section, which usually starts when a note is "
     "released."},
    {"TremoloFadeIn", &ZeADSRSettings::TremoloFadeIn, 0, 10, 0, Display::Time,
     "<name>Tremolo fade-in</name> defines the time for the tremolo to reach its full level. It is a natural "
     "behaviour of human players (on say a saxophone) that they don't start a full tremolo immediately and rather let "
     "the modulation rise to maximum over a period of time."},
    {"Sustain", &ZeADSRSettings::Sustain, 0, 1, 0.5, Display::Decibels,
     "<name>Sustain</name> controls the sustain level. For most sounds the initial attack transient is the highest "
     "point of the entire sound. Imagine playing a string instrument, such as a guitar, the initial hit to the strings "
     "is represented by the attack+hold+decay sections and is the most prominent. After that the level drops to the "
     "sustain stage, where it holds for most of the time."},
    {"Smoothing", &ZeADSRSettings::Smoothing, 0, 1, 0, Display::Percent,
     "<name>Smoothing</name> lets you smoothen the entire envelope avoiding abrupt jumps. Note that in some cases "
     "involving short jumps the results may be a bit obscure."},
    {"HoldLevel", &ZeADSRSettings::HoldLevel, 0, 1, 1, Display::Decibels,
     "<name>Hold level</name> controls the level of the hold section. By default it equals maximum meaning that the "
     "hold section actually holds the maximum level. However by making it lower you can sort of simulate 2 separate "
     "decay sections, first going from maximum to hold level, second going from hold level to sustain."},
    {"Tremolo", &ZeADSRSettings::Tremolo, 0, 1, 0, Display::SquarePercent,
     "<name>Tremolo</name> defines the amount of the tremolo effect that is engaged in the sustain, or even in the "
     "decay section and continues until the envelope ends. While this is a rather unusual feature for an envelope to "
     "have, it is very handy for simulating various effects human players do when performing on real instruments, "
     "such as the tremolo or vibrato."},
    {"AttackShape", &ZeADSRSettings::AttackShape, -1, 1, 0, Display::Shape,
     "<name>Attack shape</name> controls the shape of the attack section and defines its sound character."},
    {"DecayShape", &ZeADSRSettings::DecayShape, -1, 1, 0, Display::Shape,
     "<name>Decay shape</name> controls the shape of the decay section and defines its sound character."},
    {"ReleaseShape", &ZeADSRSettings::ReleaseShape, -1, 1, 0, Display::Shape,
     "<name>Release shape</name> controls the shape of the release section and defines its sound character."},
    {"TremoloRate", &ZeADSRSettings::TremoloRate, -2, 2, 0.7781512503836436, Display::Frequency,
     "<name>Tremolo rate</name> controls the speed of the tremolo. In the tremolo settings it is possible to control "
     "additional characteristics including tempo sync."},
};

// These must keep the order of kValues. For example kSustain is 6, so it selects the "Sustain"
// entry and changed[6]. The tremolo window uses 5, 9 and 13 from the same numbering as plain
// numbers.
enum : int32_t
{
    kDelay,
    kAttack,
    kHold,
    kDecay,
    kRelease,
    kFadeIn,
    kSustain,
    kSmoothing,
    kHoldLevel,
    kTremolo,
    kAttackShape,
    kDecayShape,
    kReleaseShape,
    kTremoloRate,
};

// The parameter block lists HoldLevel before Smoothing; every other value has the same place.
int32_t BlockIndex(int32_t index) noexcept
{
    // Swaps 7 and 8 and leaves the rest alone, so applying it twice gives the original index. It
    // is needed just for calls to the stage controls; `changed` and kValues use the unswapped
    // index.
    if (index == kSmoothing)
        return kHoldLevel;
    if (index == kHoldLevel)
        return kSmoothing;
    return index;
}

// Tremolo depth: the control's position is the square root of the value.
class SquarePercentBinding final : public ZeSquareLawBinding<ZeValueBindingPercent>
{
public:
    using ZeSquareLawBinding<ZeValueBindingPercent>::ZeSquareLawBinding;
};

// Makes a new binding for one table entry; the callers hand it straight to the control they
// construct.
ZeValueBinding* MakeBinding(const ValueSpec& spec, ZeADSRSettings& settings)
{
    // The reference points into the settings object itself, so an edit lands there at once, before
    // any change handler runs. The settings must therefore stay at the same address while the
    // control exists.
    const ZeValueRef<double> ref(&(settings.*spec.field));
    switch (spec.display)
    {
    case Display::Time: return new ZeValueBindingTime(ref, spec.minimum, spec.maximum, spec.defaultValue);
    case Display::Decibels: return new ZeValueBindingVolume(ref, spec.minimum, spec.maximum, spec.defaultValue);
    case Display::Percent: return new ZeValueBindingPercent(ref, spec.minimum, spec.maximum, spec.defaultValue);
    case Display::Shape:
    {
        // A shape is neutral (straight) in the middle of its range.
        auto* binding = new ZeValueBindingPercent(ref, spec.minimum, spec.maximum, spec.defaultValue);
        binding->SetCenterPosition(0.5);
        return binding;
    }
    case Display::SquarePercent: return new SquarePercentBinding(ref, spec.minimum, spec.maximum, spec.defaultValue);
    case Display::Frequency:
        return new ZeValueBindingLog10Frequency(ref, spec.minimum, spec.maximum, spec.defaultValue);
    }
    // Reached only by a value outside the enumeration, since each enumerator returns above.
    return nullptr;
}

// The graphs show x in milliseconds of x times the length their editor gave them.
void FormatScaledMilliseconds(ZeString& text, ZeGraphEditor* graph, double x)
{
    // The formatter is a plain function without captured state, so it finds its editor by walking
    // up the parents from the graph, which sits inside one or more panels. With a scale of 0.8
    // seconds, x = 0.5 is shown as 0.4 seconds, in milliseconds. Outside such an editor x is
    // formatted unscaled.
    for (ZeControl* c = graph; c != nullptr; c = c->parent)
        if (auto* editor = dynamic_cast<ZeADSREditor*>(c))
        {
            text = FormatMilliseconds(x * editor->GetTimeScale(graph));
            return;
        }
    text = FormatMilliseconds(x);
}

constexpr const char* kCustomShapeHelp =
    "<name><img icon=graph> Custom shape</name> button enables custom shape mode, which lets you draw your own attack "
    "and release stages using the envelope system. Both stages are then automatically connected to form the resulting "
    "envelope.";
constexpr const char* kPercussiveHelp =
    "<name>Percussive</name> button activates the immediate release mode in which case the note-off causes an "
    "immediate switch to the release stage. If this is disabled, the release stage does not occur until the whole "
    "attack/decay stage finishes.";
constexpr const char* kSyncHelp =
    "<name>Sync</name> button controls the ADSR tempo sync feature. By default this is disabled and means that all "
    "times are followed exactly, meaning that if <reference>Attack</reference> is say 100ms, then it will be 100ms "
    "indeed. Tempo sync lets the plugin adjust the times to ensure it will be always in sync with the host tempo. In "
    "this case 100ms may become say 125ms if the tempo is 120bpm, because 125ms is the length of a 16th note. This "
    "makes it extremely simple to convert any envelope to a tempo-synced one. The plugin always chooses the nearest "
    "longer note, in other words it always round up.<p><value>Straight</value> and <value>Triplets</value> modes "
    "automatically find 'nice' values. <p><example>For example, if a 16th note takes 100ms, the attack time is 550ms, "
    "and the sync mode is straight, then the plugin checks for 100ms, find out that it is too low, so it checks 8th "
    "note, being 200ms, still too low, then continues with quarter note, which takes 400ms, and still not enough, "
    "finally 800ms corresponding to a half note is the one, so the resulting time will be 800ms.</example> Triplet "
    "cases are more complex, but the principle is the same.<p><value>1/16</value>, <value>1/8</value> and "
    "<value>1/4</value> modes choose the nearest higher multiply of the base note length. For example, if a 16th note "
    "takes 100ms, the attack time is 550ms, and the sync mode is 1/16, the resulting time will be 600ms.";
} // namespace

// [SECTION] Values

ZeControl* ZeADSREditor::AddValueButton(ZeControl* panel, int32_t index)
{
    const ValueSpec& spec = kValues[index];
    auto* button = new ZeValueButton(panel, ZeString::FromUTF8(spec.key), MakeBinding(spec, adsr->settings), true);
    button->layoutRatio.y = 100;
    button->SetHelp(ZeString::FromUTF8(spec.help));
    SubscribeValueControl(button, index);
    return button;
}

// Gives a control the full edit path: the value's own event first, then OnValueChanged, which
// brings the ADSR up to date and refreshes the display. It must be called once per control, or
// each edit would run this path twice.
void ZeADSREditor::SubscribeValueControl(ZeControl* control, int32_t index)
{
    control->ChangeEvent.AddHandler(this,
                                    [this, index](ZeControlEventArgs&)
                                    {
                                        // The event hands its handlers a reference to the pointer,
                                        // so a local copy is passed and the `adsr` member cannot
                                        // be reassigned through it.
                                        ZeADSR* a = adsr;
                                        a->changed[index].ExecuteImmediately(a);
                                        OnValueChanged();
                                    });
    // These three values are also shown by knobs in the tremolo window, which edit the same fields
    // and so need a repaint when the value changes here.
    if (index == kTremolo || index == kTremoloRate || index == kFadeIn)
        control->ChangeEvent.AddHandler(this,
                                        [this](ZeControlEventArgs&)
                                        {
                                            if (tremoloWindow)
                                                tremoloWindow->Invalidate();
                                        });
    // Actualise goes through this list to make each control re-read its value, for instance after
    // a preset was loaded.
    valueControls.Add(control);
}

// Builds one grid cell. Without modulation support it is a plain value button; otherwise it is a
// panel with the modulation control at its side and the value control filling the rest.
ZeControl* ZeADSREditor::AddStageControl(ZeControl* page, int32_t index)
{
    if (stageControls == nullptr || !stageControls->HasModulationControls())
        return AddValueButton(page, index);
    const ValueSpec& spec = kValues[index];
    auto* panel = new ZePanel(page, ZeString::FromUTF8(spec.key), false);
    panel->layoutRatio.y = 100;
    const int32_t block = BlockIndex(index);
    // The provider may return no modulation control for a value; the panel then holds only the
    // value control.
    if (ZeControl* modulation = stageControls->CreateModulationControl(block, panel))
        (new ZeSideLayout(panel, 0))->AddControl(modulation);
    ZeControl* control = stageControls->CreateValueControl(block, panel);
    // A provider may also decline to make the value control. AddValueButton subscribes its button
    // itself, so only the provider's own control is subscribed in the other branch.
    if (control == nullptr)
        control = AddValueButton(panel, index);
    else
    {
        control->layoutRatio.y = 100;
        // Help text that came with the provider's control is kept; the table's text only fills a
        // gap.
        if (control->help.IsEmpty())
            control->SetHelp(ZeString::FromUTF8(spec.help));
        SubscribeValueControl(control, index);
    }
    panel->SetOverlayControl(control);
    return panel;
}

// [SECTION] Building the editor

ZeADSREditor::ZeADSREditor(ZeControl* parent, const ZeString& id, ZeADSR* adsrObject, ZeControl* host,
                           std::unique_ptr<ZeADSRStageControls> stages)
    : ZeControl(parent, id)
    , adsr(adsrObject)
    , stageControls(std::move(stages))
{
    ZE_ASSERT(adsrObject != nullptr && "an ADSR editor needs an ADSR");
    controlType = 6;
    // Runs ahead of the controls because the tremolo window later passes the ADSR's tremolo shape
    // straight to its editor.
    adsr->EnsureSignalGenerator();
    SetCaption(ZeString("ADSR"), 1);
    ZePresetBar::CreateControls(adsr->presets, this, 1, false);
    adsr->presets.OnPresetLoaded.AddHandler(this, [this](ZePresetEventArgs&) { OnPresetLoaded(); });

    // The three buttons may sit in the caption of another control, but their handlers are
    // registered for this editor and act on its ADSR.
    ZeControl* buttonHost = host != nullptr ? host : this;
    ZeContentPtr customContent = ZeContentPtr_LiteralIcon("Custom shape", kZeIconGraph, 1, 0);
    // Bound to the editor's own copy and not to the ADSR's flag: the click changes only
    // customShapeState, and OnCustomShape then writes the real flag while holding the ADSR's lock.
    // Actualise copies the flag back.
    customShapeButton =
        new ZeCaptionButton(ZeString("CustomShape"), customContent, false, ZeBoolBinding::Outside(&customShapeState));
    customShapeButton->SetHelp(ZeString::FromUTF8(kCustomShapeHelp));
    buttonHost->AddCaptionButton(customShapeButton);
    customShapeButton->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnCustomShape(customShapeState); });
    // Unlike its neighbours, this button writes the ADSR's flag directly, so its handler only has
    // to run the usual update.
    percussiveButton = new ZeCaptionButton(ZeString("Percussive"), ZeContentPtr(ZeString("Percussive"), 0), false,
                                           ZeBoolBinding::Outside(&adsr->immediateRelease));
    percussiveButton->SetHelp(ZeString::FromUTF8(kPercussiveHelp));
    buttonHost->AddCaptionButton(percussiveButton);
    percussiveButton->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnValueChanged(); });
    // The button's state is only an indicator that some sync mode is on. The click opens a menu,
    // and ShowSyncMenu resets the state that the click has toggled.
    syncButton = new ZeCaptionButton(ZeString("Sync"), ZeContentPtr(ZeString("Sync"), 0), false,
                                     ZeBoolBinding::Outside(&syncState));
    syncButton->SetHelp(ZeString::FromUTF8(kSyncHelp));
    buttonHost->AddCaptionButton(syncButton);
    syncButton->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { ShowSyncMenu(); });

    normalPage = new ZePanel(this, ZeString("EditorNormal"), false);
    customPage = new ZePanel(this, ZeString("EditorCustom"), false);
    pages = new ZeOverlayLayout(this);
    pages->AddControl(normalPage);
    pages->AddControl(customPage);

    // Shared setup for the four graphs. The index picks both the time axis and the value axis; the
    // normal graph and the preview both use 0, which works because their pages are never shown
    // together and RebuildGraphs refills that axis for the current page.
    const auto setUpGraph = [this](ZeGraphEditor* graph, ZeEnvelopeCurve& curve, int32_t axis)
    {
        graph->controlType = 1;
        for (ZeControl* zoomer : {static_cast<ZeControl*>(graph->zoomerX), static_cast<ZeControl*>(graph->zoomerY)})
            if (zoomer != nullptr)
                zoomer->SetVisible(false);
        // The plot area is worked out again after the zoomers were hidden, so that it can use
        // their room.
        graph->UpdatePlotArea();
        graph->AddGraph(&curve, true);
        // The graph keeps addresses of this editor's members, one reason why the destructor
        // releases the graphs before the members go.
        graph->xAxis = &timeAxes[axis];
        graph->firstAxis = &valueAxes[axis];
        graph->SetXValueFormatter(&FormatScaledMilliseconds);
    };
    (new ZeGraphEditor(normalPage, ZeString("ADSRGraphView")))->KeepSlot(this, graphView);
    graphView->minimalClientSize = ZeSize{250, 200};
    graphView->layoutRatio.y = 100;
    setUpGraph(graphView, normalCurve, 0);
    voiceMarkers.owner = this;
    graphView->AddGraph(&voiceMarkers, false);
    normalPage->SetOverlayControl(graphView);

    auto* grid = new ZeLayoutGrid(normalPage, 7);
    // The null entry marks the tremolo column, whose heading is a button that opens the tremolo
    // window instead of a caption.
    const char* captions[7] = {"Delay", "Attack", "Hold", "Decay", "Sustain", nullptr, "Release"};
    for (int32_t c = 0; c < 7; ++c)
    {
        if (captions[c] == nullptr)
        {
            // Its id differs from the value button "Tremolo" below it, so that both can be found.
            auto* tremolo = new ZeButton(normalPage, ZeString("TremoloButton"), ZeContentPtr(ZeString("Tremolo"), 0));
            tremolo->SetHelp(ZeString("<name>Tremolo</name> button displays additional tremolo settings, containing "
                                      "tremolo behaviour and shape."));
            tremolo->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { ToggleTremoloWindow(); });
            AddTremoloDocumentation(tremolo);
            grid->AddControl(tremolo);
            continue;
        }
        ZeStatic* caption =
            ZeStatic::ZeStatic_Caption(normalPage, ZeString(), ZeContentPtr(ZeString::FromUTF8(captions[c]), 0), false);
        // Columns 1, 3, 4 and 6 are Attack, Decay, Sustain and Release, which get font 0; Delay
        // and Hold keep the caption's default.
        if (c == 1 || c == 3 || c == 4 || c == 6)
            caption->SetFont(0);
        grid->AddControl(caption);
    }
    // Each row lists seven cells under the seven headings: an index of zero or more is a value, -1
    // an empty cell, and -2 the "Smoothness" caption that stands right above the smoothing value
    // in the first column.
    const int32_t rows[3][7] = {
        {kDelay, kAttack, kHold, kDecay, kSustain, kTremolo, kRelease},
        {-2, kAttackShape, kHoldLevel, kDecayShape, -1, kTremoloRate, kReleaseShape},
        {kSmoothing, -1, -1, -1, -1, kFadeIn, -1},
    };
    for (const auto& row : rows)
        for (int32_t index : row)
        {
            if (index == -2)
                grid->AddControl(
                    ZeStatic::ZeStatic_Caption(normalPage, ZeString(), ZeContentPtr(ZeString("Smoothness"), 0), false));
            else if (index < 0)
            {
                // Empty cells still add a control. Every row must add seven, or the cells after a
                // gap would move into the wrong column.
                auto* empty = new ZeControl(normalPage, ZeString());
                empty->controlType = 0;
                grid->AddControl(empty);
            }
            else
                grid->AddControl(AddStageControl(normalPage, index));
        }

    // The custom page: knobs for the two times and the tremolo button above the graphs.
    auto* top = new ZeSideLayout(customPage, 2);
    // Second controls for two fields that the normal page edits as well. Both sets are in
    // valueControls, so an edit on one page shows on the other after Actualise.
    for (int32_t index : {kAttack, kRelease})
    {
        auto* knob = new ZeKnob(customPage, ZeString::FromUTF8(kValues[index].key),
                                MakeBinding(kValues[index], adsr->settings), true);
        knob->SetCaptionContent(ZeContentPtr(ZeString::FromUTF8(kValues[index].key), 0));
        knob->layoutRatio.y = 100;
        knob->SetHelp(ZeString::FromUTF8(kValues[index].help));
        knob->ChangeEvent.AddHandler(this,
                                     [this, index](ZeControlEventArgs&)
                                     {
                                         ZeADSR* a = adsr;
                                         a->changed[index].ExecuteImmediately(a);
                                         OnValueChanged();
                                     });
        valueControls.Add(knob);
        // The modulation control is added to the layout before its knob, so each pair stays
        // together in the row.
        if (stageControls != nullptr && stageControls->HasModulationControls())
            if (ZeControl* modulation = stageControls->CreateModulationControl(BlockIndex(index), customPage))
                top->AddControl(modulation);
        top->AddControl(knob);
    }
    ZeContentPtr tremoloContent = ZeContentPtr_LiteralIcon("Tremolo", kZeIconSettings, 1, 0);
    auto* customTremolo = new ZeButton(customPage, ZeString("Tremolo"), tremoloContent);
    customTremolo->SetHelp(ZeString("<name><img icon=settings> Tremolo</name> button displays additional tremolo "
                                    "settings, containing tremolo behaviour and shape."));
    customTremolo->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { ToggleTremoloWindow(); });
    AddTremoloDocumentation(customTremolo);
    top->AddControl(customTremolo);

    (new ZeGraphEditor(customPage, ZeString("CustomPreview")))->KeepSlot(this, previewGraph);
    previewGraph->SetCaption(ZeString("Preview"), 1);
    previewGraph->SetHelp(ZeString("<name>Preview graph</name> displays the resulting envelope formed by combining the "
                                   "attack and release stages."));
    // The preview takes slot 0 like the normal graph, because its envelope is also the whole ADSR,
    // while the attack and release graphs below have slots 1 and 2 with lengths of their own.
    setUpGraph(previewGraph, previewCurve, 0);
    previewGraph->SetCollapsed(ZeBoolBinding::Value(true));
    (new ZeSideLayout(customPage, 2))->AddControl(previewGraph);
    auto* parts = new ZePanel(customPage, ZeString(), false);
    customPage->SetOverlayControl(parts);
    auto* line = new ZeLineLayout(parts, 0);
    (new ZeGraphEditor(parts, ZeString("CustomAttack")))->KeepSlot(this, attackGraph);
    attackGraph->SetCaption(ZeString("Attack"), 1);
    attackGraph->SetHelp(ZeString("<name>Attack graph</name> contains the attack part of the custom envelope shape."));
    setUpGraph(attackGraph, attackCurve, 1);
    line->AddControl(attackGraph);
    (new ZeGraphEditor(parts, ZeString("CustomRelease")))->KeepSlot(this, releaseGraph);
    releaseGraph->SetCaption(ZeString("Release"), 1);
    releaseGraph->SetHelp(
        ZeString("<name>Release graph</name> contains the release part of the custom envelope shape."));
    setUpGraph(releaseGraph, releaseCurve, 2);
    line->AddControl(releaseGraph);

    // Drawing in either part changes an envelope owned by the ADSR, so the editor hears of it
    // through the envelope's event and not through a control.
    for (ZeEnvelope* part : {&adsr->customAttack, &adsr->customRelease})
        part->events[0].AddHandler(this, [this](ZeEnvelope*&) { OnCustomEnvelopeChanged(); });
    // Events 0 to 13 belong to the values in kValues; 14 and 15 lie beyond them. Both only rebuild
    // the graphs here, without calling OnValueChanged, so no further change event is fired from
    // these handlers.
    adsr->changed[14].AddHandler(this,
                                 [this](ZeADSR*&)
                                 {
                                     RebuildGraphs();
                                     if (tremoloWindow)
                                         tremoloWindow->Invalidate();
                                 });
    adsr->changed[15].AddHandler(this, [this](ZeADSR*&) { RebuildGraphs(); });
    // The tick drives the voice markers' movement, see OnFrameTick.
    if (ZeWindows* windows = ZeWindows::Get())
        windows->TickEvent.AddHandler(this, [this](ZeTimerEventArgs&) { OnFrameTick(); });
    // Comes last because Actualise does little more than invalidate until releaseGraph is set, so
    // earlier calls during construction have not filled the graphs.
    Actualise();
}

ZeADSREditor::~ZeADSREditor()
{
    // The open sync menu goes while the editor is whole: its destruction handler writes syncMenu.
    ZeMenuOwnerSlot::Close(this);
    // The tick source, the ADSR, its envelopes and its presets are not owned by the editor. Each
    // handler registered on them captured `this`, so all have to be removed here, or a later event
    // would call into a destroyed editor.
    if (ZeWindows* windows = ZeWindows::Get())
        windows->TickEvent.RemoveHandlersOf(this);
    if (tremoloWindow)
        tremoloWindow->HideShownWindow();
    // The window keeps a plain pointer to this editor and is not among its children, so it is
    // destroyed here, while the editor is still whole.
    tremoloWindow.reset();
    for (ZeEnvelope* part : {&adsr->customAttack, &adsr->customRelease})
        part->events[0].RemoveHandlersOf(this);
    for (auto& event : adsr->changed)
        event.RemoveHandlersOf(this);
    adsr->presets.OnPresetLoaded.RemoveHandlersOf(this);
    // The graph editors are gone already when a parent's DeleteChildren deleted this subtree.
    for (ZeGraphEditor** graph : {&graphView, &attackGraph, &releaseGraph, &previewGraph})
        ZeGraphEditor::ReleaseSlot(this, *graph);
    // The children go now and not in the base destructor, which runs after this class's members
    // are destroyed: buttons and graphs still point at customShapeState, syncState, the curves and
    // the axes.
    DeleteChildren(0);
}

void ZeADSREditor::UpdateClipRect()
{
    adsr->presets.UpdatePresetBar();
    ZeControl::UpdateClipRect();
    Actualise();
}

// Brings the whole display in line with the ADSR: button states, visible page, value controls and
// graphs. It changes nothing in the ADSR's settings, so it can follow any change, whatever its
// source.
void ZeADSREditor::Actualise()
{
    // A live window may lay the editor out while it is still being built (its preset controls
    // arrive first); the rest waits for the end of the construction.
    if (pages == nullptr || releaseGraph == nullptr)
    {
        ZeControl::Invalidate();
        return;
    }
    ZeControl::Invalidate();
    // The buttons are bound to these copies, so a change that did not come from a click, such as a
    // loaded preset, shows only after they are refreshed.
    customShapeState = adsr->customShape;
    syncState = adsr->adsrTempoSync != 0;
    for (ZeCaptionButton* button : {customShapeButton, percussiveButton, syncButton})
        if (button != nullptr)
            button->InvalidateOwner();
    pages->ShowOnly(adsr->customShape ? customPage : normalPage, false);
    for (int32_t i = 0; i < valueControls.Count(); ++i)
        valueControls[i]->Actualise();
    RebuildGraphs();
}

// [SECTION] Graphs and time grid

double ZeADSREditor::GetTimeScale(const ZeGraphEditor* graph) const noexcept
{
    if (graph == attackGraph)
        return m_timeScale[1];
    if (graph == releaseGraph)
        return m_timeScale[2];
    // The normal graph and the preview share this slot, as they share a time axis.
    return m_timeScale[0];
}

// Picks the smallest listed step of at least a sixteenth of the length, so there are at most about
// 16 intervals. For 1 second the limit is 0.0625 and the step 0.1, giving 10 intervals; for 3
// seconds it is 0.1875 and 0.2, giving 15. Lengths above 800 seconds get 100.
double ZeADSREditor::GridStep(double seconds) noexcept
{
    static constexpr double kSteps[] = {0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50};
    for (double e : kSteps)
        if (e >= seconds * 0.0625)
            return e;
    return 100;
}

// Sets a graph's time scale and grid lines. With `normalise` the envelope is rescaled to end at 1
// and its length is measured, so `length` is ignored; without it the envelope is left untouched
// and `length` gives the seconds that x = 1 stands for.
void ZeADSREditor::SetUpTimeAxis(ZeEnvelope& envelope, ZeGraphEditor& graph, ZeGraphAxis& axis, bool normalise,
                                 double length)
{
    double d = length;
    if (normalise)
    {
        // The length is read before scaling and is in samples. An end at 96000 is scaled to 1 and,
        // at 48000 Hz, gives d = 2 seconds. An empty envelope is not scaled, which avoids dividing
        // by zero.
        const double l = envelope.maxX;
        if (l > 0)
            envelope.ScaleX(1.0 / l, true);
        envelope.maxX = std::max(1.0, envelope.maxX);
        // The lower bound of 1 keeps the division valid before a sample rate is known.
        d = l / std::max(1.0, adsr->sampleRate);
    }
    // The slot is derived from the axis's address and has to agree with GetTimeScale, which picks
    // the slot from the graph; otherwise the position texts would use another graph's length.
    const int32_t slot = &axis == &timeAxes[1] ? 1 : &axis == &timeAxes[2] ? 2 : 0;
    m_timeScale[slot] = d;
    graph.Invalidate();
    if (adsr->adsrTempoSync == 0)
    {
        axis.SetTimeLines(0, d, GridStep(d), d);
    }
    else
    {
        // The grid follows the beat. At 120 bpm a beat is 0.5 seconds, so a length of 2 seconds
        // spans h = 4 beats, m = 8 / 4 = 2 and each beat is split in c = 2: lines stand 0.25
        // seconds apart and are labelled 0/8, 1/8, 2/8 and so on.
        const double beat = 60.0 / std::max(1e-10, adsr->tempo);
        const double h = std::max(1e-10, d / beat);
        const int32_t m = static_cast<int32_t>(std::lround(8.0 / h));
        // Each beat gets 1, 2 or 4 parts, so the label's denominator is 4, 8 or 16. Long envelopes
        // fall to one line per beat, and short ones stop at sixteenths.
        const int32_t c = m < 3 ? std::max(1, m) : 4;
        axis.Clear();
        // The lock is held while lines are added, so that another user of the axis's lock does not
        // meet a half-filled grid.
        ZeLockGuard guard(axis.lock, true, kLockExclusive);
        // Each time is computed anew from this counter rather than summed, so rounding errors do
        // not build up; the small tolerance in the loop's condition keeps a line that falls
        // exactly on the end.
        int32_t i = 0;
        // At most the lines an axis holds: the tempo and the length come from outside (a host's tempo
        // of 1e300 gave a beat of 6e-299 seconds).
        for (double time = 0; time <= d + 1e-10 && i < ZeGraphAxis::kMaxLines; time = ++i * beat / c)
            axis.AddLine(ze::detail::Concat({ZeString::FromInteger(i), ZeString("/"), ZeString::FromInteger(4 * c)}),
                         time / std::max(1e-10, d), 0);
    }
    graph.xAxis = &axis;
}

// Rebuilds only what the current page shows. On the normal page that is one envelope made from the
// ADSR; on the custom page it is the preview and the two editable parts.
void ZeADSREditor::RebuildGraphs()
{
    Invalidate();
    if (!adsr->customShape)
    {
        auto* envelope = new ZeEnvelope;
        adsr->FillEnvelope(*envelope);
        // Passing true goes with an envelope made here for the curve, false further down with the
        // ADSR's own envelopes, which the curve must not delete. The new envelope is still used on
        // the next line, after the curve has received it.
        normalCurve.SetEnvelope(envelope, true);
        SetUpTimeAxis(*envelope, *graphView, timeAxes[0], true, -1);
        return;
    }
    RebuildPreview();
    attackCurve.SetEnvelope(&adsr->customAttack, false);
    // The custom parts are not normalised, as that would rescale the shape the user is drawing.
    // Their length is the attack or release time after QuantizeTime, so the grid follows the
    // tempo-synced time and not the bare setting.
    SetUpTimeAxis(adsr->customAttack, *attackGraph, timeAxes[1], false, adsr->QuantizeTime(adsr->settings.Attack));
    releaseCurve.SetEnvelope(&adsr->customRelease, false);
    SetUpTimeAxis(adsr->customRelease, *releaseGraph, timeAxes[2], false, adsr->QuantizeTime(adsr->settings.Release));
}

// Kept apart from RebuildGraphs so that an edit of a custom part can refresh the result without
// setting up the curve being edited again.
void ZeADSREditor::RebuildPreview()
{
    auto* envelope = new ZeEnvelope;
    adsr->FillEnvelope(*envelope);
    previewCurve.SetEnvelope(envelope, true);
    SetUpTimeAxis(*envelope, *previewGraph, timeAxes[0], true, -1);
}

// [SECTION] Handlers

void ZeADSREditor::OnValueChanged()
{
    // With deferRebuild set, the ADSR's effective values and derived state are left alone here;
    // the change event and the display refresh still happen, so the controls and listeners follow
    // the new settings.
    if (!adsr->deferRebuild)
    {
        // The effective values are overwritten with the edited settings before Update, so an edit
        // replaces whatever they held.
        adsr->effective = adsr->settings;
        adsr->Update();
    }
    FireChangeEvent();
    Actualise();
}

void ZeADSREditor::OnCustomShape(bool on)
{
    {
        // The flag and the state derived from it change under one lock, so a thread that takes the
        // same lock does not see one without the other. The scope ends before the change event,
        // whose handlers therefore run without this lock held here.
        ZeLockGuard guard(adsr->lock, true, kLockExclusive);
        adsr->customShape = on;
        adsr->Update();
    }
    adsr->effective = adsr->settings;
    adsr->Update();
    FireChangeEvent();
    Actualise();
    RequestRepaint();
}

// Runs when a custom part was edited. The settings are unchanged, so `effective` is not copied,
// and the part's own graph already shows the edit; just the combined preview has to be rebuilt.
void ZeADSREditor::OnCustomEnvelopeChanged()
{
    adsr->Update();
    FireChangeEvent();
    RebuildPreview();
    Invalidate();
}

void ZeADSREditor::OnPresetLoaded()
{
    // The preset has replaced the settings without going through any control, so the effective
    // values are copied here, and Actualise makes the controls, the mirrored button states and the
    // page follow.
    adsr->effective = adsr->settings;
    adsr->Update();
    FireChangeEvent();
    Actualise();
    RequestRepaint();
}

void ZeADSREditor::ToggleTremoloWindow()
{
    // The window is created on first use and only hidden afterwards, so later openings show the
    // same window again. One that exists but is hidden, or has a hidden parent, is shown rather
    // than closed.
    if (tremoloWindow && tremoloWindow->IsVisibleWithParents(true))
    {
        tremoloWindow->HideWindow();
        return;
    }
    if (!tremoloWindow)
        tremoloWindow = std::make_unique<ZeADSRTremoloWindow>(this, adsr);
    tremoloWindow->ShowWindow();
}

void ZeADSREditor::ShowSyncMenu()
{
    auto* menu = new ZeMenu(this, ZeString("Menu"));
    ZeMenuOwnerSlot::Hold(this, menu);
    syncMenu = menu;
    menu->DestroyEvent.AddHandler(this,
                                  [this, menu](ZeControlEventArgs&)
                                  {
                                      // Only the menu that is still the current one clears the
                                      // pointer. If a newer menu has been stored since, the older
                                      // one's late destruction must not erase it.
                                      if (syncMenu == menu)
                                          syncMenu = nullptr;
                                  });
    // The item's code is the sync mode's index, which comes back as args.code in the handler
    // below. The current mode gets 93 and the others 92.
    for (int32_t i = 0; i < ZeADSR::kAdsrSyncCount; ++i)
        menu->AddMenuItem(ZeString::FromUTF8(ZeADSR::kAdsrSyncNames[i]), i == adsr->adsrTempoSync ? 93 : 92, i);
    menu->ChosenEvent.AddHandler(this,
                                 [this](ZeControlEventArgs& args) { OnSyncChosen(static_cast<int32_t>(args.code)); });
    if (menu->flags.hasNativeWindow)
        menu->ShowAtCursor();
    // The button shows the mode, not the click.
    syncState = adsr->adsrTempoSync != 0;
}

void ZeADSREditor::OnSyncChosen(int32_t index)
{
    // Codes that do not name a sync mode change nothing, so no update or change event follows.
    if (index < 0 || index >= ZeADSR::kAdsrSyncCount)
        return;
    // A ZeException from the update or from a change handler ends here as a message box instead of
    // leaving the menu's event.
    try
    {
        adsr->adsrTempoSync = index;
        adsr->effective = adsr->settings;
        adsr->Update();
        FireChangeEvent();
        Actualise();
    }
    catch (const ZeException& e)
    {
        ShowErrorBox(this, ZeContentPtr(e.GetMessage(), 0), ZeString());
    }
}

// [SECTION] Tremolo window

namespace
{
// One tremolo option: the flag is a pointer to member, so the table is constant and the window
// joins it with its own ADSR when it builds the boxes.
struct SwitchSpec
{
    const char* id;
    const char* caption;
    bool ZeADSR::*flag;
    const char* help;
};

constexpr SwitchSpec kSwitches[] = {
    {"TremoloInDecayStage", "Tremolo starts in decay stage", &ZeADSR::tremoloInDecayStage,
     "<name>Tremolo starts in decay stage</name> makes the tremolo start during the decay stage. By default this is "
     "disabled and the tremolo starts in the sustain stage. When it is enabled you will most likely have a longer "
     "decay "
     "and also a longer tremolo fade-in, so that the tremolo slowly comes in as the envelope is decaying."},
    {"TremoloInReleaseStage", "Tremolo continues in release stage", &ZeADSR::tremoloInReleaseStage,
     "<name>Tremolo continues in release stage</name> makes the tremolo continue with the tremolo during the release "
     "stage. By default this is disabled and the tremolo stops as soon as the release stage starts."},
    {"TremoloRandomPhase", "Random initial phase", &ZeADSR::tremoloRandomPhase,
     "<name>Random initial phase</name> makes the tremolo start with a random phase. By default this is disabled and "
     "the tremolo starts always starts in the 0 phase, which ensures the tremolo always starts in the same way. "
     "However if you play multiple notes at once, the tremolo will be exactly the same, while you may want it to be "
     "different for each note and make it sound more 'human'. Enabling this option also activates a short "
     "<reference>tremolo fade-in</reference> to avoid initial discontinuity."},
    {"TremoloBySustain", "Follow sustain level", &ZeADSR::tremoloBySustain,
     "<name>Follow sustain level</name> makes the tremolo level based on sustain level. When this is disabled, the "
     "tremolo rarely reaches up to 100% level. However if the sustain level is say -20dB, then the tremolo actually "
     "cannot exceed 1% (which is -20dB), so it is clipped. It can however go upwards to 100%. This naturally changes "
     "the actual tremolo shape. If you want to avoid that and make sine really be a sine for example, enable this "
     "option, and in the case above the tremolo will really go up/down -20dB if set to 100%."},
};
} // namespace

// The window's parent is the dialog root, not the editor, so deleting the editor's children does
// not remove it; the editor holds it in tremoloWindow and destroys it itself. For documentation a
// temporary one is built on the stack in the same way.
ZeADSRTremoloWindow::ZeADSRTremoloWindow(ZeADSREditor* editorControl, ZeADSR* adsrObject)
    : ZeControl(ze::detail::DialogRootFor(editorControl), ZeString("TremoloSettings"))
    , editor(editorControl)
    , adsr(adsrObject)
{
    module = editor->module;
    controlType = 2;
    InitializeAsWindow(editor, ZeString("Tremolo settings"));
    SetCaptionType(1);

    auto* panel = new ZePanel(this, ZeString("Settings"), true);
    panel->SetCaption(ZeString("Tremolo behaviour"), 2);
    (new ZeSideLayout(this, 2))->AddControl(panel);
    new ZeLayoutGrid(panel, 6);
    struct KnobSpec
    {
        const char* caption;
        const char* id;
        // The index of the value's event in `changed`, the same numbering as kValues: 9 is the
        // tremolo depth, 13 its rate and 5 its fade-in. It also selects the binding below.
        int32_t event;
        const char* help;
    };
    static constexpr KnobSpec kKnobs[] = {
        {"Depth", "Depth", 9,
         "<name>Depth</name> controls the amount of tremolo mixed in the sustain stage (or potentially before)."},
        {"Rate", "TremoloRate", 13,
         "<name>Rate</name> controls the tremolo rate and is relevant only if tempo sync is not used."},
        {"Fade-in", "TremoloFadeIn", 5,
         "<name>Fade-in</name> controls the length of the tremolo fade-in. It is especially useful when you want to "
         "use "
         "the random initial phase feature to avoid the initial discontinuity when the tremolo kicks in."},
    };
    for (const KnobSpec& spec : kKnobs)
    {
        ZeValueBinding* binding = nullptr;
        // The knob edits the same field as the main page's "Tremolo" button but with a linear
        // scale: a depth of 0.25 sits at a quarter of the knob's range and at half of the
        // button's, which follows the square root.
        if (spec.event == 9)
            binding = new ZeValueBindingPercent(ZeValueRef<double>(&adsr->settings.Tremolo), 0, 1, 0);
        else if (spec.event == 13)
            binding = new ZeValueBindingLog10Frequency(ZeValueRef<double>(&adsr->settings.TremoloRate), -2, 2,
                                                       0.7781512503836436);
        else
            binding = new ZeValueBindingTime(ZeValueRef<double>(&adsr->settings.TremoloFadeIn), 0, 10, 0);
        ZeKnob* knob = ZeControlBuilder::AddKnobToGrid(panel, ZeContentPtr(ZeString::FromUTF8(spec.caption), 0),
                                                       ZeString::FromUTF8(spec.id), binding, true);
        knob->SetHelp(ZeString::FromUTF8(spec.help));
        const int32_t event = spec.event;
        knob->ChangeEvent.AddHandler(this,
                                     [this, event](ZeControlEventArgs&)
                                     {
                                         ZeADSR* a = adsr;
                                         a->changed[event].ExecuteImmediately(a);
                                         // The edit goes through the editor, so the ADSR update,
                                         // the change event and the graphs are handled in one
                                         // place for both windows.
                                         editor->OnValueChanged();
                                     });
    }
    auto* syncGrid = new ZeLayoutGrid(panel, 2);
    auto* sync = new ZeSwitcher(panel, ZeString("TempoSync"),
                                new ZeValueBinding_TempoSync(ZeValueRef<int32_t>(&adsr->tremoloSync)), true, true);
    sync->SetHelp(ZeString("<name>Tempo sync</name> lets you synchronize the tremolo to the host's tempo."));
    sync->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnSettingChanged(); });
    // The label is added first so that it takes the left one of the two columns, and only if one
    // was made.
    if (ZeLabel* label = ZeControlBuilder::AddWithLabel(panel, ZeContentPtr(ZeString("Tempo sync"), 0), sync))
        syncGrid->AddControl(label);
    syncGrid->AddControl(sync);
    for (const SwitchSpec& spec : kSwitches)
    {
        // The box shares the flag's byte: a flag set elsewhere (a preset, the ADSR editor) shows at
        // the next repaint, and a click writes it before the change handler runs.
        static_assert(sizeof(bool) == 1);
        auto* box =
            new ZeCheckBox(panel, ZeString::FromUTF8(spec.id), ZeContentPtr(ZeString::FromUTF8(spec.caption), 0),
                           ZeCheckStateReference::Outside(reinterpret_cast<uint8_t*>(&(adsr->*spec.flag))));
        box->SetHelp(ZeString::FromUTF8(spec.help));
        box->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnSettingChanged(); });
        (new ZeSideLayout(panel, 2))->AddControl(box);
    }
    // The shape editor works on the ADSR's own generator through a plain pointer, so that object
    // has to stay in place for as long as this window exists.
    shapeEditor = new ZeSignalGeneratorEditor(this, ZeString("TremoloShape"), adsr->tremoloShape.get(), false);
    shapeEditor->SetCaption(ZeString("Tremolo shape"), 2);
    SetOverlayControl(shapeEditor);
}

ZeADSRTremoloWindow::~ZeADSRTremoloWindow() = default;

// The counterpart of OnValueChanged for the flags and the sync mode, which have no entry in
// kValues, so no single value's event is fired first. The change event comes from the editor, so
// listeners need to know only that one control.
void ZeADSRTremoloWindow::OnSettingChanged()
{
    if (!adsr->deferRebuild)
    {
        adsr->effective = adsr->settings;
        adsr->Update();
    }
    editor->FireChangeEvent();
    editor->Actualise();
}

// [SECTION] Voice markers

ZeADSRVoiceMarkers::ZeADSRVoiceMarkers()
{
    // A display layer: the style's third graph colour, and no mouse handling.
    colorIndex = 3;
    flags = static_cast<uint8_t>(flags & ~kInteractive);
}

bool ZeADSRVoiceMarkers::IsShown(const ZeADSRVoice& voice) noexcept
{
    // A voice exactly at its end is already hidden, so for a positive end the relative position
    // used in ColumnOf stays below 1. A position that is NaN fails the comparisons and is hidden
    // too.
    return !voice.finished && voice.position < voice.end && voice.position > -1e10;
}

int32_t ZeADSRVoiceMarkers::ColumnOf(const ZeADSRVoice& voice) const noexcept
{
    // Position over end is on the same 0 to 1 scale as the normalised envelope, which places the
    // marker on the curve: a position of 24000 with an end of 96000 stands at x = 0.25.
    return static_cast<int32_t>(std::nearbyint(mapping.PixelX(voice.position / voice.end)));
}

void ZeADSRVoiceMarkers::Paint(ZeGraphEditor& ed, ZeDrawer& drawer)
{
    // The slot is read once and the result kept, since it can change during the paint; the test
    // below and the drawing then refer to the same voice.
    ZeADSRVoice* const current = currentVoice != nullptr ? LoadCurrentVoice(currentVoice) : nullptr;
    // Reset before the early returns, because OnFrameTick reads it to learn whether the last paint
    // left a current-voice marker on screen.
    paintedCurrent = false;
    if (current == nullptr && voiceCount <= 0)
        return;
    ZeDrawerStateGuard clip(drawer, ed.plotRect);
    if (clip.IsEmpty())
        return;
    ZeColor color = GetColor(&ed, drawer);
    // Reduces the alpha to about 39 percent: 255 becomes (25500 + 100) / 256 = 100, and 128
    // becomes 50.
    color.a = static_cast<uint8_t>((color.a * 100 + 100) / 256);
    // The voices belong to the audio thread, which alone writes them: they are only read here.
    const auto mark = [&](const ZeADSRVoice* voice)
    { return voice != nullptr && ZeDrawADSRVoiceMarker(*voice, mapping, drawer, ed.plotRect, color); };
    // Only the current voice's marker is remembered. The listed voices need no such flag, as
    // voiceCount alone keeps the ticks repainting.
    paintedCurrent = mark(current);
    for (int32_t i = 0; i < voiceCount && voices != nullptr; ++i)
        mark(voices[i]);
}

void ZeADSREditor::AddTremoloDocumentation(ZeButton* button)
{
    // With this setting at 2 no handler is attached, so the button does not add the tremolo window
    // to the documentation.
    if (ZeGetGlobalSettings().doc == 2)
        return;
    button->DocumentationEvent.AddHandler(this,
                                          [this](ZeButtonDocumentArgs& args) { DocumentTremoloWindow(args.context); });
}

void ZeADSREditor::DocumentTremoloWindow(ZeDocumentationContext* context)
{
    if (!ZeCanDocumentPopup(context))
        return;
    // A temporary window: the editor's own stays as the user left it.
    ZeADSRTremoloWindow popup(this, adsr);
    ZeDocumentPopupWindow(popup, context);
}

void ZeADSREditor::OnFrameTick()
{
    // Repaints while there is a voice to follow, and once more after the current voice has gone:
    // paintedCurrent is then still true, the repaint removes the marker and clears the flag, and
    // the following ticks return here.
    const bool current = voiceMarkers.currentVoice != nullptr && LoadCurrentVoice(voiceMarkers.currentVoice) != nullptr;
    if (voiceMarkers.voiceCount < 1 && !current && !voiceMarkers.paintedCurrent)
        return;
    const ZeSize size = GetShownSize();
    // An editor without size or hidden by a parent is not invalidated, which spares repaints
    // nobody would see.
    if (size.width > 0 && size.height > 0 && IsVisibleWithParents(true))
        Invalidate();
}
