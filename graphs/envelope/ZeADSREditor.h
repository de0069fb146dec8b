// ZeADSREditor: the control that edits an ADSR envelope generator, and its tremolo settings window.
#pragma once

#include "core/containers/ZeArray.h"
#include "graphs/ZeEnvelopeCurve.h"
#include "graphs/ZeGraph.h"
#include "graphs/ZeGraphAxis.h"
#include "graphs/ZeTransformGraph.h"
#include "graphs/ZeValueGraph.h"
#include "gui/ZeControl.h"

#include <cstdint>
#include <memory>

class ZeADSR;
class ZeADSREditor;
struct ZeADSRVoice;
class ZeButton;
class ZeCaptionButton;
struct ZeDocumentationContext;
class ZeGraphEditor;
class ZeLayout;
class ZePanel;
class ZeSignalGeneratorEditor;

/// What makes an ADSR editor's stage controls out of the parameters of the ADSR's owner, in the
/// order of the owner's parameter block (ZeADSRParameterBlock): the plug-in editor makes one over a
/// plug-in's modulated ADSR parameters. Owned by the editor it is given to. GUI thread.
class ZeADSRStageControls
{
public:
    virtual ~ZeADSRStageControls() = default;
    /// True when the editor shows the parameters' own controls with their modulation buttons.
    virtual bool HasModulationControls() = 0;
    /// The modulation button of the parameter of the block index on the parent (owned by the
    /// parent), or null.
    virtual ZeControl* CreateModulationControl(int32_t index, ZeControl* parent) = 0;
    /// The parameter's own value control on the parent (owned by the parent), or null.
    virtual ZeControl* CreateValueControl(int32_t index, ZeControl* parent) = 0;
};

/// The window "TremoloSettings" ("Tremolo settings") of an ADSR: depth, rate and fade-in knobs, the
/// tremolo tempo sync, the four tremolo behaviour switches and a signal generator editor on the
/// ADSR's tremolo shape. Every control writes the ADSR's settings and makes the editor rebuild. The
/// editor and the ADSR must outlive the window (the editor owns it). GUI thread.
class ZeADSRTremoloWindow : public ZeControl
{
public:
    ZeADSRTremoloWindow(ZeADSREditor* editor, ZeADSR* adsr);
    ~ZeADSRTremoloWindow() override;

    /// The switcher and the check boxes: the settings become effective (unless the ADSR defers its
    /// rebuild), then the editor fires its change event and is actualised.
    void OnSettingChanged();

    ZeADSREditor* editor = nullptr;
    ZeADSR* adsr = nullptr;
    ZeSignalGeneratorEditor* shapeEditor = nullptr;
};

/// The layer of an ADSR editor's envelope view that marks where the playing voices are: a vertical
/// line for the current voice and for every voice of the list that has not finished, at its
/// position over its length. The owner fills the list and may point currentVoice at its own
/// current-voice variable; the voices and that variable are the owner's and are read without a lock
/// (display only, never written). GUI thread.
class ZeADSRVoiceMarkers : public ZeTransformGraph
{
public:
    ZeADSRVoiceMarkers();

    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override;
    /// Whether a voice stands at the position (not at or past its end, not parked far below 0).
    static bool IsShown(const ZeADSRVoice& voice) noexcept;
    /// The pixel column of a shown voice in the current mapping.
    int32_t ColumnOf(const ZeADSRVoice& voice) const noexcept;

    ZeADSREditor* owner = nullptr;
    /// Where the current voice is read (by default the layer's own null slot).
    ZeADSRVoice* const* currentVoice = &m_noVoice;
    ZeADSRVoice* const* voices = nullptr;
    int32_t voiceCount = 0;
    /// Whether the last paint drew the current voice's line (the next tick then paints it away).
    bool paintedCurrent = false;

private:
    ZeADSRVoice* m_noVoice = nullptr;
};

/// Edits one ZeADSR: the standard page (the resulting envelope over a time grid and a grid of value
/// buttons for the 14 stage values) and the custom page (a preview and the drawn attack and release
/// parts) replace each other by the "Custom shape" caption button; "Percussive" and "Sync" are the
/// other caption buttons, "Tremolo" opens the tremolo settings window. Every edit writes the ADSR's
/// settings, makes them effective, rebuilds (unless the ADSR defers it) and fires the change event.
/// With stage controls whose parameters are modulated, each stage control is the parameter's own
/// control beside its modulation button. A layer marks the playing voices; the editor repaints at the
/// frame tick while the owner lists voices.
/// The ADSR belongs to the caller and must outlive the editor; the editor owns the stage controls.
/// GUI thread.
class ZeADSREditor : public ZeControl
{
public:
    /// Caption buttons go to host (the editor itself when null); stageControls may be null (the
    /// editor's own value buttons).
    ZeADSREditor(ZeControl* parent, const ZeString& id, ZeADSR* adsr, ZeControl* host,
                 std::unique_ptr<ZeADSRStageControls> stageControls = nullptr);
    ~ZeADSREditor() override;

    void UpdateClipRect() override;
    void Actualise() override;

    void RebuildGraphs();
    void RebuildPreview();
    /// Fits the envelope's x to 0..1 when normalise is set (its length then in seconds from the
    /// sample rate, else length) and builds the time grid: a step of at least a sixteenth of the
    /// length without tempo sync, beats split into 1, 2 or 4 with it.
    void SetUpTimeAxis(ZeEnvelope& envelope, ZeGraphEditor& graph, ZeGraphAxis& axis, bool normalise, double length);
    /// The seconds one unit of x stands for in a graph of this editor (for its value texts).
    double GetTimeScale(const ZeGraphEditor* graph) const noexcept;

    // Handlers.
    void OnValueChanged();
    void OnCustomShape(bool on);
    void OnCustomEnvelopeChanged();
    void OnPresetLoaded();
    void ToggleTremoloWindow();
    /// The ADSR sync menu at the pointer; OnSyncChosen takes the chosen index.
    void ShowSyncMenu();
    void OnSyncChosen(int32_t index);
    /// The window system's frame tick: repaints while voices are listed or a current voice is shown
    /// (and once more after it went), and the editor is on screen.
    void OnFrameTick();
    /// Unless "Doc" is 2, the documentation run documents the tremolo window from the button.
    void AddTremoloDocumentation(ZeButton* button);
    void DocumentTremoloWindow(ZeDocumentationContext* context);

    /// The grid step of a length in seconds without tempo sync.
    static double GridStep(double seconds) noexcept;

    static constexpr int32_t kValueCount = 14;

    ZeADSR* adsr = nullptr;
    ZeLayout* pages = nullptr;
    ZePanel* normalPage = nullptr;
    ZePanel* customPage = nullptr;
    ZeEnvelopeCurve normalCurve, attackCurve, releaseCurve, previewCurve;
    ZeGraphEditor* graphView = nullptr;
    ZeGraphEditor* attackGraph = nullptr;
    ZeGraphEditor* releaseGraph = nullptr;
    ZeGraphEditor* previewGraph = nullptr;
    ZeCaptionButton* customShapeButton = nullptr;
    ZeCaptionButton* percussiveButton = nullptr;
    ZeCaptionButton* syncButton = nullptr;
    bool customShapeState = false;
    bool syncState = false;
    ZeArray<ZeControl*> valueControls;
    ZeGraphAxis timeAxes[3];
    ZeGraphAxis valueAxes[3];
    std::unique_ptr<ZeADSRTremoloWindow> tremoloWindow;
    ZeControl* syncMenu = nullptr;
    std::unique_ptr<ZeADSRStageControls> stageControls;
    ZeADSRVoiceMarkers voiceMarkers;

private:
    ZeControl* AddValueButton(ZeControl* panel, int32_t index);
    /// The stage control of the index: the value button, or with modulated parameters a panel named
    /// by the key holding the parameter's modulation button and its own control.
    ZeControl* AddStageControl(ZeControl* page, int32_t index);
    void SubscribeValueControl(ZeControl* control, int32_t index);
    double m_timeScale[3] = {0, 0, 0};
};
