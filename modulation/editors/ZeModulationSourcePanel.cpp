// ZeModulationSourcePanel: building a source's settings panel, and each source's choice of
// parameters, shape and preset type.
#include "modulation/editors/ZeModulationSourcePanel.h"

#include "controls/ZeCheckBox.h"
#include "graphs/envelope/ZeADSREditor.h"
#include "graphs/envelope/ZeEnvelopeGraph.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "modulation/ZeModulationSources.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/parameters/ZeParameter.h"

ZeModulationSourcePanel::ZeModulationSourcePanel(ZeControl* parent, ZeModulationSource& source, const char* presetType,
                                                 std::initializer_list<ZeValueParameter*> parameters,
                                                 ZeModulationShape* shape)
    // The preset bar is made of caption buttons, which only a control with a caption row shows:
    // with presets the panel is a framed one of its own, so the bar lives and dies with it.
    : ZePanel(parent, ZeString("SourceSettings"), presetType != nullptr)
    , m_presetObject(&source)
{
    if (presetType != nullptr)
    {
        SetCaption(ZeString(), 1);
        presets.Setup(&m_presetObject, ZeString::FromUTF8(presetType), this, ZeString());
        presets.CreateControls(this, 1, false);
        if (auto* plugin = dynamic_cast<ZeAudioPlugin*>(source.GetOwner()))
            plugin->CreatePerVoiceMapButton(this);
    }
    auto* grid = new ZeLayoutGrid(this, 4);
    for (ZeValueParameter* parameter : parameters)
        parameter->CreateLabel(this, grid, true, false);
    if (shape != nullptr)
    {
        auto* graph = new ZeEnvelopeGraph(this, ZeString("Shape"), &shape->GetEnvelope(), ZeString("Shape"), 160, 0);
        graph->ChangeEvent.AddHandler(this, [shape](ZeControlEventArgs&) { shape->Rebuild(); });
        // The switch offers the shape's points as host parameters: the owner's list is built again
        // so that they come (or go) at once. The graph's own handler has set the flag by then.
        ZeCheckBox* assignable = graph->AddAssignableSwitch();
        ZeModulationSource* owned = &source;
        assignable->ChangeEvent.AddHandler(this,
                                           [owned](ZeControlEventArgs&)
                                           {
                                               if (auto* plugin = dynamic_cast<ZeAudioPlugin*>(owned->GetOwner()))
                                                   plugin->RebuildParameterSet();
                                           });
        (new ZeLineLayout(this, 1))->AddControl(graph);
    }
}

ZeModulationSourcePanel::~ZeModulationSourcePanel() = default;

void ZeModulationSourcePanel::SourcePresets::Store(ZeStoreContext& context)
{
    source->Store(context);
}

// ---- the sources' panels --------------------------------------------------------------------------------

ZeControl* ZeEnvelopeSource::CreateSettingsPanel(ZeControl* parent)
{
    auto* panel = new ZeModulationSourcePanel(parent, *this, "ModADSR", {&level, &levelOnTrigger, &time, &retrigger});
    // The envelope editor fills what the rows leave of the panel. It edits the ADSR under the
    // source's lock (the ADSR borrows it) with the shape parameters installed in the ADSR, and marks
    // the voice whose values are shown, read through the source's display slot at each paint.
    auto* editor = new ZeADSREditor(panel, ZeString("ADSR"), &adsr, nullptr, adsr.parameters);
    editor->voiceMarkers.currentVoice = GetDisplayStateSlot();
    panel->SetOverlayControl(editor);
    return panel;
}

ZeControl* ZeRandomSource::CreateSettingsPanel(ZeControl* parent)
{
    return new ZeModulationSourcePanel(parent, *this, "ModRandom",
                                       {&level, &speed, &speedMultiply, &smoothness, &randomTarget}, &transformation);
}

ZeControl* ZeNoteSource::CreateSettingsPanel(ZeControl* parent)
{
    return new ZeModulationSourcePanel(parent, *this, nullptr, {}, &transformation);
}

ZeControl* ZeProcessSource::CreateSettingsPanel(ZeControl* parent)
{
    return new ZeModulationSourcePanel(parent, *this, "ModProcess", {&input, &level, &offset, &attack, &release, &rms});
}

ZeControl* ZeAttackSource::CreateSettingsPanel(ZeControl* parent)
{
    return new ZeModulationSourcePanel(parent, *this, "ModAttack", {&level, &time}, &curve);
}

ZeControl* ZeOscillatorSource::CreateSettingsPanel(ZeControl* parent)
{
    return new ZeModulationSourcePanel(parent, *this, "ModLFO",
                                       {&level, &rate, &initialPhase, &delay, &fadeIn, &cycles, &stopAtNoteOff,
                                        &freeRunning, &followNote, &octaves, &semitones, &cents, &mode, &depth});
}
