// ZeModulationSourcePanel: the settings panel of a modulation source, shown from the modulation
// editor's settings pop-up, with the source's presets.
#pragma once

#include "controls/panels/ZePanel.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"

#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>

class ZeCaptionButton;
class ZeCheckBox;
class ZeLayout;
class ZeSwitchParameter;
class ZeEnvelopeGraph;
class ZeGraphAxis;
class ZeHostSync;
class ZeModulationShape;
class ZePositionMarkerGraph;
class ZeModulationSource;
class ZeValueParameter;

/// A panel "SourceSettings" with the labelled controls of a source's parameters, an optional shape
/// editor (each edit rebuilds the shape for the voices) and, with a preset type ("ModADSR",
/// "ModLFO" ...), the preset bar whose presets store the whole source. The source, its parameters
/// and its shape must outlive the panel; the panel is owned by its parent. GUI thread.
class ZeModulationSourcePanel : public ZePanel
{
public:
    ZeModulationSourcePanel(ZeControl* parent, ZeModulationSource& source, const char* presetType,
                            std::initializer_list<ZeValueParameter*> parameters, ZeModulationShape* shape = nullptr);
    ~ZeModulationSourcePanel() override;

    /// The settings panel of a source with settings (the envelope, random, note, process, attack
    /// and oscillator sources) under parent, which owns it; null for any other source.
    static ZeControl* CreateSettingsPanel(ZeModulationSource& source, ZeControl* parent);

    /// A check box of a switch parameter in the layout (its name, its help): a click sets the
    /// switch and announces it, a change elsewhere shows on the box.
    ZeCheckBox* AddSwitchBox(ZeControl* parent, ZeLayout* layout, ZeSwitchParameter& parameter);
    /// What the window shows of the running voices, brought up to date at every frame (the shown
    /// voice's place on the shape, the transformation the voices render); set once by the source.
    void SetViewUpdate(const std::function<void()>& update);
    /// Runs the view update (the frame tick calls it).
    void UpdateSettingsView();
    /// The captioned "Sync" panel of the tempo sync's controls in a new top side layout, with the
    /// switch ("Enable") on its caption; changed runs after every change of the switch (by a click or
    /// elsewhere). Answers the switch.
    ZeCaptionButton* AddSyncPanel(ZeHostSync& sync, const std::function<void()>& changed);
    /// The shape's graph in a line layout of the panel (fill: as the panel's overlay control, taking
    /// what the rows leave): each edit rebuilds the shape for the voices,
    /// and its "Assignable point parameters" switch makes the owner's host list again.
    ZeEnvelopeGraph* AddShapeGraph(ZeModulationShape& shape, const char* id, const char* caption, bool fill = false);
    /// A vertical line in the graph at the position the audio thread publishes (the displayed
    /// voice's place on the curve, hidden while negative), repainted at every frame.
    void AddInputMarker(ZeEnvelopeGraph& graph, const std::atomic<double>& position);

    /// The presets of the source: saving and loading store the source's settings.
    struct SourcePresets final : ZeStoredPresetObject
    {
        explicit SourcePresets(ZeModulationSource* s)
            : source(s)
        {
        }
        void Store(ZeStoreContext& context) override;
        ZeModulationSource* source;
    };

    ZePresetManager presets;

    /// The control of the value that the tempo sync (and an oscillator's note following) replaces:
    /// enabled only while they are off. Null when the source has none.
    ZeControl* speedControl = nullptr;
    /// The "Sync" panel's switch (AddSyncPanel), or null.
    ZeCaptionButton* syncButton = nullptr;
    /// The source's "Enable" caption button (the enable switch's CreateEnableButton), or null.
    ZeCaptionButton* enableButton = nullptr;
    /// The key scale's note axis of its graph, or null.
    std::unique_ptr<ZeGraphAxis> noteAxis;
    /// The input marker's graph (AddInputMarker), or null.
    std::unique_ptr<ZePositionMarkerGraph> inputMarker;

private:
    ZeModulationSource& m_source;
    ZeHostSync* m_sync = nullptr;
    std::function<void()> m_syncChanged;
    std::function<void()> m_viewUpdate;
    SourcePresets m_presetObject;
};
