// The synthesizer's editor hook and its panels: what the parameter panels cannot show.
#include "hosting/editors/ZeSynthesizerPanels.h"

#include "audio/midi/ZeMicroTuning.h"
#include "controls/ZeButton.h"
#include "controls/ZeCheckBox.h"
#include "controls/panels/ZePanel.h"
#include "controls/panels/ZeTabSet.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/text/format/ZeValueText.h"
#include "drawing/ZeContent.h"
#include "graphs/ZeGraphAxis.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/envelope/ZeADSREditor.h"
#include "graphs/envelope/ZeEnvelopeGraph.h"
#include "gui/layouts/ZeLayout.h"
#include "hosting/editors/ZeHostedPluginEditors.h"
#include "hosting/instruments/ZeSynthesizer.h"

namespace
{
ZeString SynthLatin(const char* text)
{
    return ZeString::FromLatin1(text);
}

// One tab of the Transformations panel. The id serves both as the graph's control id and as its
// preset type, so changing it also changes which kind of presets the graph uses.
struct TransformTab
{
    const char* caption;
    const char* id;
    int32_t transform;
};
// The rows set the tab order, while the transform is taken from the row's own field and not from
// its position. The array size follows kTransformCount: if the count grows without a new row here,
// the added row is zero-filled and its null caption and id reach the string conversion.
const TransformTab kTransformTabs[ZeSynthesizer::kTransformCount] = {
    {"Pressure", "ZQNTransformPressure", ZeSynthesizer::kTransformPressure},
    {"Timbre CC#74", "ZQNTransformTimbre", ZeSynthesizer::kTransformTimbre},
    {"Pitch-bend", "ZQNTransformPitchBend", ZeSynthesizer::kTransformPitchBend},
    {"Modulation wheel", "ZQNTransformModWheel", ZeSynthesizer::kTransformModWheel},
    {"Breath CC#02", "ZQNTransformBreath", ZeSynthesizer::kTransformBreath},
    {"Expression CC#11", "ZQNTransformExpression", ZeSynthesizer::kTransformExpression},
    {"Sustain", "ZQNTransformSustain", ZeSynthesizer::kTransformSustain},
    {"Note-off", "ZQNTransformNoteOff", ZeSynthesizer::kTransformNoteOff}};

/// A value 0..1 of the pitch-bend transform's axes as the bend it stands for: -100 % to +100 %.
void FormatBipolarPercent(ZeString& text, ZeGraphEditor*, double value)
{
    // Maps 0 to -100 %, 0.5 to 0 % and 0.75 to +50 %.
    text = FormatRatioAsPercent(value * 2.0 - 1.0);
}

// The curve's point label through ZeTransformGraph_PointText, the point taken on the envelope's ranges.
void BipolarPointText(ZeString& text, ZeEnvelopeCurve* curve, const ZeEnvelopePoint& point)
{
    // The text function expects values from 0 to 1, so the point is first scaled by the envelope's
    // limits: on an axis from 0 to 2, x = 1.5 becomes 0.75 and reads as +50 %. Without a curve or
    // an envelope there are no limits, and the point is used as it is.
    const ZeEnvelope* envelope = curve != nullptr ? curve->envelope : nullptr;
    // An axis whose limits coincide would divide by zero, so its value is passed through unscaled.
    const auto normalized = [](double v, double low, double high)
    { return high != low ? (v - low) / (high - low) : v; };
    text = envelope == nullptr ? ZeTransformGraph_PointText(point.x, point.y)
                               : ZeTransformGraph_PointText(normalized(point.x, envelope->minX, envelope->maxX),
                                                            normalized(point.y, envelope->minY, envelope->maxY));
}

// The ids are tried in the order given and the first control found wins, so the preferred id has
// to come first. Null means none is present, and CreateEditorHook then skips that panel.
ZeControl* FindFirst(ZeControl* root, std::initializer_list<const char*> ids)
{
    for (const char* id : ids)
        if (ZeControl* found = root->FindControl(SynthLatin(id)))
            return found;
    return nullptr;
}
} // namespace

// Both values are expected in the range 0 to 1 and are written one above the other: x = 0.5 and y
// = 1 give 0 % on the first line and 100 % on the second.
ZeString ZeTransformGraph_PointText(double x, double y)
{
    return FormatRatioAsPercent(x * 2.0 - 1.0).Append(ZeString("\n")).Append(FormatRatioAsPercent(y * 2.0 - 1.0));
}

ZeControl* ZeAddSynthesizerEnvelopePanel(ZeSynthesizer& synth, ZeControl* area)
{
    ZeEnvelopeSource& envelope = synth.GetGlobalEnvelope();
    // The editor receives the address of the synthesizer's own ADSR, so it has to be gone before
    // the synthesizer is.
    auto* editor = new ZeADSREditor(area, SynthLatin("Envelope"), &envelope.adsr, nullptr);
    editor->SetCaption(SynthLatin("Global envelope"), 2);
    ZeString help = SynthLatin("<name>Global envelope graph</name> controls the global envelope of the generated "
                               "voices. Please note that additional oscillators, noise generators and filters can "
                               "have their own ADSRs too.");
    help.Append(ZeFrameworkGlobals::Get().GetText(ZeString("F_ADSR")));
    editor->SetHelp(help);
    // The voice whose values the envelope shows is marked as it plays (read at each paint).
    editor->voiceMarkers.currentVoice = envelope.GetDisplayStateSlot();
    area->SetOverlayControl(editor);
    return editor;
}

void ZeAddSynthesizerTuningButtons(ZeSynthesizer& synth, ZeControl* panel)
{
    auto* reset = new ZeButton(panel, SynthLatin("DefaultTuning"), ZeContentPtr(SynthLatin("Default tuning"), 24));
    reset->SetHelp(SynthLatin("<name>Default tuning</name> button restores the default equal temperament tuning."));
    // The click handlers capture the synthesizer by reference, so it must outlive these buttons.
    reset->clickEvent.AddHandler(reset, [&synth](ZeControlEventArgs&) { synth.ResetTuning(); });
    (new ZeSideLayout(panel, 3))->AddControl(reset);
    auto* load = new ZeButton(panel, SynthLatin("LoadTuning"), ZeContentPtr(SynthLatin("Load tuning"), 24));
    load->SetHelp(SynthLatin("<name>Load tuning</name> button lets you load TUN files containing custom "
                             "micro-tuning, which will replace the default equal temperament tuning (in which the "
                             "logarithmic distance between every 2 semitones is exactly the same)."));
    // The synthesizer's editor object is looked up at the click, not when the button is built.
    load->clickEvent.AddHandler(load, [&synth](ZeControlEventArgs&) { ZeSynthesizerEditor::Of(synth).LoadTuning(); });
    (new ZeSideLayout(panel, 3))->AddControl(load);
    // The box shows and writes the switch's own byte, so a preset, an undo or automation that
    // switches the lock shows at once.
    ZeSwitchParameter& lockSwitch = synth.lockMicrotuning;
    // The check box is a child of the Load button, not of the panel, and the side layout made for
    // it below belongs to that button too.
    auto* lock = new ZeCheckBox(load, SynthLatin("Lock"), ZeContentPtr(SynthLatin("Lock"), 0),
                                ZeCheckStateReference::Outside(lockSwitch.GetValueByte()));
    lock->SetHelp(SynthLatin("<name>Lock tuning</name> switch makes the engine keep the microtuning when browsing "
                             "presets."));
    // Carries the user's click to the parameter; the OnChange handler that follows covers the
    // opposite direction and refreshes the box when the parameter changes elsewhere.
    lock->ChangeEvent.AddHandler(lock,
                                 [&lockSwitch, lock](ZeControlEventArgs&) { lockSwitch.SetOn(lock->IsChecked()); });
    lockSwitch.OnChange.AddHandlerUnique(lock, [lock](ZeParameterEventArgs&) { lock->Actualise(); });
    (new ZeSideLayout(load, 1))->AddControl(lock);
}

ZeEnvelopeGraph* ZeAddSynthesizerShape(ZeSynthesizer& synth, ZeControl* parent, ZeModulationShape& shape,
                                       const char* id, const char* caption, const char* presetType)
{
    // Shared by the velocity, glide and transformation graphs. The graph works on the shape's own
    // envelope, and it is returned without being placed: the caller has to add it to a layout or
    // set it as the overlay.
    auto* graph = new ZeEnvelopeGraph(parent, SynthLatin(id), &shape.GetEnvelope(), SynthLatin(caption), 300, 0);
    graph->minimalClientSize = ZeSize{300, 300};
    // Without a preset type the graph's presets are not set up; the glide shape is built this way.
    if (presetType != nullptr)
        graph->presets.Setup(&graph->curve, SynthLatin(presetType), graph, ZeString());
    // The switch offers the shape's points to the host, multiparameters and modulators: the list is
    // built again at once so that they come or go (the graph's own handler has set the flag).
    ZeCheckBox* assignable = graph->AddAssignableSwitch();
    assignable->ChangeEvent.AddHandler(assignable, [&synth](ZeControlEventArgs&) { synth.RebuildParameterSet(); });
    return graph;
}

ZeControl* ZeAddSynthesizerShapeGraph(ZeSynthesizer& synth, ZeControl* panel, const char* id, const char* caption,
                                      bool velocity)
{
    // The flag picks the shape and the presets together: true gives the velocity shape with its
    // preset type, false the glide shape without presets. The id and caption come from the caller
    // and have to fit that choice.
    ZeEnvelopeGraph* graph =
        velocity
            ? ZeAddSynthesizerShape(synth, panel, synth.GetVelocityShape(), id, caption, "ZeSynthesizerVelocityShape")
            : ZeAddSynthesizerShape(synth, panel, synth.GetGlideShape(), id, caption, nullptr);
    panel->SetOverlayControl(graph);
    return graph;
}

ZeControl* ZeAddSynthesizerTransformations(ZeSynthesizer& synth, ZeControl* panel)
{
    // The holder frames two parts: the tab selector in a side layout, and a page panel filling the
    // rest, in which the graphs share one overlay layout.
    auto* holder = new ZePanel(panel, SynthLatin("Transformations"), true);
    holder->SetCaption(SynthLatin("Transformations"), 2);
    panel->SetOverlayControl(holder);
    auto* tabs = new ZeTabSet(holder, SynthLatin("TabSet"), true);
    tabs->SetHelp(SynthLatin("<name>Tab selector</name> switches between subsections."));
    tabs->layoutRatio = ZePoint{100, 0};
    (new ZeSideLayout(holder, 2))->AddControl(tabs);
    auto* pages = new ZePanel(holder, SynthLatin("TransformationsPanel"), false);
    holder->SetOverlayControl(pages);
    auto* layout = new ZeOverlayLayout(pages);
    for (const TransformTab& tab : kTransformTabs)
    {
        // Each graph keeps presets of its own kind, named as the graph.
        ZeEnvelopeGraph* graph =
            ZeAddSynthesizerShape(synth, pages, synth.GetTransform(tab.transform), tab.id, tab.caption, tab.id);
        // Only the pitch-bend curve is read as bipolar. Its points are still stored on the
        // envelope's own ranges; the changes below affect the grid and the texts, not the values.
        if (tab.transform == ZeSynthesizer::kTransformPitchBend)
        {
            // The bend reaches from -100 % to +100 %: its grid and readout say so.
            for (ZeGraphAxis* axis : {&graph->axisX, &graph->axisY})
            {
                // Clearing first keeps the axis's earlier lines from staying beside the signed
                // ones.
                axis->Clear();
                axis->AddPercentLines(-100, 100, 20);
            }
            graph->editor->xFormatter = &FormatBipolarPercent;
            graph->editor->yFormatter = &FormatBipolarPercent;
            // The two formatters above serve the editor's axes, while the labels of the curve's
            // points come from this separate function. Both use the same mapping, so they have to
            // be changed together.
            graph->curve.pointTextFunction = &BipolarPointText;
        }
        layout->AddControl(graph);
        tabs->AddTab(ZeContentPtr(SynthLatin(tab.caption), 24), graph, 0);
        // Has to come after AddTab: the first graph then sees a count of 1 and is shown, the later
        // ones see 2 and more and are hidden. Before AddTab the first would see 0 and the second
        // would be the visible one.
        graph->SetVisible(tabs->GetTabCount() == 1);
    }
    return holder;
}

// [SECTION] the instrument editor's members ------------------------------------------------------------------

void ZeSynthesizerEditor::LoadTuning()
{
    ZeMicroTuning tuning;
    // The synthesizer is touched only when the dialog reports success and the loaded tuning is a
    // custom one; otherwise the present tuning stays. The order matters, because IsCustom is
    // meaningful only after loading.
    if (tuning.LoadFromDialog(GetEditorWindow()) && tuning.IsCustom())
        m_plugin.SetCustomTuning(tuning.GetFrequencies());
}

// Adds the special panels to an editor whose groups already exist, so it has to run after those
// are built. The groups are looked up independently: a missing one just leaves its panel out, and
// the others are still added.
void ZeSynthesizerEditor::CreateEditorHook(ZeControl* editor)
{
    if (editor == nullptr)
        return;
    // A dedicated envelope area is preferred; the group is used only when the editor has no such
    // area.
    if (ZeControl* area = FindFirst(editor, {"EnvelopeArea", "GroupGlobalenvelope"}))
        ZeAddSynthesizerEnvelopePanel(m_plugin, area);
    if (ZeControl* glide = FindFirst(editor, {"GroupGlide"}))
        ZeAddSynthesizerShapeGraph(m_plugin, glide, "GlideShape", "Glide shape", false);
    // Both spellings of the id are tried, since they differ in the case of one letter; the
    // velocity group below is handled the same way.
    if (ZeControl* pitch = FindFirst(editor, {"GroupGlobalpitch", "GroupGlobalPitch"}))
        ZeAddSynthesizerTuningButtons(m_plugin, pitch);
    if (ZeControl* velocity = FindFirst(editor, {"GroupVelocityshape", "GroupVelocityShape"}))
        ZeAddSynthesizerShapeGraph(m_plugin, velocity, "VelocityShape", "Velocity shape", true);
    // All eight transformation graphs go into this one group, behind their own tab selector.
    if (ZeControl* controllers = FindFirst(editor, {"GroupControllers"}))
        ZeAddSynthesizerTransformations(m_plugin, controllers);
}
