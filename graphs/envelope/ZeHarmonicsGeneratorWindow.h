// ZeHarmonicsGeneratorWindow: the "Harmonics generator" window of a signal generator.
#pragma once

#include "graphs/ZeGraphAxis.h"
#include "graphs/ZeValueGraph.h"
#include "graphs/envelope/ZeSampleLevelAnalyzerWindow.h"
#include "gui/ZeControl.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"

#include <cstdint>

class ZeEdit;
class ZeGraphEditor;
class ZeKnob;
class ZeSignalGenerator;
class ZeSwitcher;

/// The window "SignalGenerator_Harmonics_Generator" ("Harmonics generator"): the generator's
/// harmonics generator (harmonicity, slope, fullness, minimum fundamental, seed), its post-processor
/// and the sample analyser with the sample and one analysed period. A stored sample file that is
/// missing shows no error: the analysis controls stay hidden and the stored harmonics are used. The
/// generator and the editor belong to the caller and must outlive the window. GUI thread.
class ZeHarmonicsGeneratorWindow : public ZeControl
{
public:
    ZeHarmonicsGeneratorWindow(ZeControl* editor, ZeSignalGenerator* generator);
    ~ZeHarmonicsGeneratorWindow() override;

    /// Generates the harmonics into the edited spectrum; with commit also applies the settings.
    void Regenerate(bool commit);
    /// Shows the analysis controls only with a loaded sample ("Sample ratio" also while analysed
    /// harmonics are stored).
    void UpdateControls();
    /// Loads the stored sample file again; a missing or unreadable file leaves the sample empty.
    void ReloadSample();
    void OnGeneratorChanged();
    void OnAnalysisChanged();
    void OnNewSeed();
    void OnLoadFile();

    ZeSignalGenerator* generator = nullptr;
    ZeControl* editor = nullptr;
    ZeWaveformGraph sampleGraph;
    ZeWaveformGraph periodGraph;
    ZeVerticalMarkerGraph positionMarker;
    ZeGraphAxis valueAxis;
    ZeKnob* sampleRatioKnob = nullptr;
    ZeKnob* averagingKnob = nullptr;
    ZeSwitcher* detectionSwitcher = nullptr;
    ZeEdit* logEdit = nullptr;
    ZeGraphEditor* sampleEditor = nullptr;
    ZeGraphEditor* periodEditor = nullptr;
    /// The window's presets ("ZeOscillator_HarmonicGenerator") hold the harmonics generator's
    /// settings; loading one reloads the sample and regenerates the harmonics, and a random preset
    /// gets a fully random generator without a sample.
    struct HarmonicPresets final : ZeStoredPresetObject
    {
        explicit HarmonicPresets(ZeHarmonicsGeneratorWindow* window)
            : owner(window)
        {
        }
        void Store(ZeStoreContext& context) override;
        bool LoadPreset(ZeXMLElement& preset, ZeControl* window) override;
        void PostProcess() override;
        ZeHarmonicsGeneratorWindow* owner;
    };
    HarmonicPresets harmonicPresets{this};
    ZePresetManager presets;
};
