// ZeADSREditor: the control that edits an ADSR envelope generator, and its tremolo settings window.
#pragma once

#include "core/containers/ZeArray.h"
#include "graphs/ZeEnvelopeCurve.h"
#include "graphs/ZeGraphAxis.h"
#include "gui/ZeControl.h"

#include <cstdint>
#include <memory>

class ZeADSR;
class ZeADSREditor;
class ZeCaptionButton;
class ZeGraphEditor;
class ZeLayout;
class ZePanel;
class ZeSignalGeneratorEditor;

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

/// Edits one ZeADSR: the standard page (the resulting envelope over a time grid and a grid of value
/// buttons for the 14 stage values) and the custom page (a preview and the drawn attack and release
/// parts) replace each other by the "Custom shape" caption button; "Percussive" and "Sync" are the
/// other caption buttons, "Tremolo" opens the tremolo settings window. Every edit writes the ADSR's
/// settings, makes them effective, rebuilds (unless the ADSR defers it) and fires the change event.
/// The ADSR belongs to the caller and must outlive the editor. GUI thread.
class ZeADSREditor : public ZeControl
{
public:
    /// Caption buttons go to host (the editor itself when null).
    ZeADSREditor(ZeControl* parent, const ZeString& id, ZeADSR* adsr, ZeControl* host);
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

private:
    ZeControl* AddValueButton(ZeControl* panel, int32_t index);
    double m_timeScale[3] = {0, 0, 0};
};
