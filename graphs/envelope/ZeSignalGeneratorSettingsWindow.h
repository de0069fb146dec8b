// ZeSignalGeneratorSettingsWindow: the "Advanced settings" window of a signal generator.
#pragma once

#include "core/containers/ZeArray.h"
#include "gui/ZeControl.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"

#include <cstdint>

class ZeCheckBox;
class ZeEnvelopeGraph;
class ZeSignalGenerator;

/// The window "SignalGenerator_AdvancedSettings" ("Advanced settings"): normalisation, inversion,
/// crossfading, the 1-to-0 smoothing, the custom sample ("Depth", "Load", "Clear"), the shape
/// transforms, seven added harmonics, post-processing and the two transformation envelopes, all
/// bound to the generator's edited settings. Every edit re-renders the generator and fires the
/// window's change event. The generator belongs to the caller and must outlive the window.
/// GUI thread.
class ZeSignalGeneratorSettingsWindow : public ZeControl
{
public:
    ZeSignalGeneratorSettingsWindow(ZeControl* editor, ZeSignalGenerator* generator);
    ~ZeSignalGeneratorSettingsWindow() override;

    /// Commits the edited settings and re-renders the table.
    void OnSettingChanged();
    /// Asks for an audio file and makes it the custom sample; errors go to the error box.
    void OnLoadSample();
    void OnClearSample();
    /// The harmonic (tag 2 (n - 1)) or harmonic phase (2 (n - 1) + 1) of the value button changed:
    /// fires the generator's harmonic-level or harmonic-phase notification of harmonic tag / 2.
    void OnHarmonicChanged(int32_t tag);
    /// "Depth" and "Clear" are enabled only while the generator holds a custom sample.
    void UpdateSampleControls();
    /// A check box of the "Settings" panel changed: its flag follows ("Show position" is global).
    void OnCheckChanged(int32_t index);
    /// The generator's settings moved: "Show position" reads the framework-wide flag again and the
    /// window repaints (the other boxes read their flags as they paint).
    void RefreshChecks();

    ZeSignalGenerator* generator = nullptr;
    ZeEnvelopeGraph* transformGraph = nullptr;
    ZeEnvelopeGraph* amplitudeGraph = nullptr;
    ZeArray<ZeControl*> sampleControls;
    ZeCheckBox* checkBoxes[5] = {};
    bool* checkTargets[5] = {};
    /// The window's presets ("ZeOscillator_AdvancedSettings") hold the generator's waveform
    /// transforms only; loading one commits and re-renders the generator.
    struct TransformPresets final : ZeStoredPresetObject
    {
        explicit TransformPresets(ZeSignalGeneratorSettingsWindow* window)
            : owner(window)
        {
        }
        void Store(ZeStoreContext& context) override;
        bool LoadPreset(ZeXMLElement& preset, ZeControl* window) override;
        ZeSignalGeneratorSettingsWindow* owner;
    };
    TransformPresets transformPresets{this};
    ZePresetManager presets;
    /// The last harmonic index reported by OnHarmonicChanged (level: even tags, phase: odd).
    int32_t lastHarmonicTag = -1;
};
