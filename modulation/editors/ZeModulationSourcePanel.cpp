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
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/parameters/ZeParameter.h"

#include <iterator>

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
            ZeAudioPluginEditor::Of(*plugin).CreatePerVoiceMapButton(this);
    }
    if (parameters.size() != 0)
    {
        auto* grid = new ZeLayoutGrid(this, 4);
        for (ZeValueParameter* parameter : parameters)
            parameter->CreateLabel(this, grid, true, false);
    }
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
} // namespace

ZeControl* ZeEnvelopeSource::CreateSettingsPanel(ZeControl* parent)
{
    auto* panel = new ZeModulationSourcePanel(parent, *this, "ModADSR", {});
    // One row of groups along the top: the output parameters, two to a row, then the options.
    auto* row = new ZePanel(panel, ZeString("Groups"), false);
    (new ZeSideLayout(panel, 2))->AddControl(row);
    auto* groups = new ZeLineLayout(row, 0);
    ZePanel* settings = AddGroup(row, groups, "Settings", "Settings");
    auto* grid = new ZeLayoutGrid(settings, 4);
    for (ZeValueParameter* parameter : {&level, &levelOnTrigger, &time, &retrigger})
        parameter->CreateLabel(settings, grid, true, false);
    AddOptionGroup(*this, row, groups, "Options", "Options", kEnvelopeOptions, std::size(kEnvelopeOptions));
    AddOptionGroup(*this, row, groups, "ReleaseIf", "Release if", kEnvelopeReleaseOptions,
                   std::size(kEnvelopeReleaseOptions));
    // The envelope editor fills what the groups leave of the panel. It edits the ADSR under the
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
