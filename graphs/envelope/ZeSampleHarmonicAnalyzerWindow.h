// ZeSampleHarmonicAnalyzerWindow: extracts the partials of a sound from an audio file, and the
// partials graph that shows them.
#pragma once

#include "audio/buffer/ZeSampleBuffer.h"
#include "graphs/ZeGraph.h"
#include "graphs/ZeGraphAxis.h"
#include "graphs/ZeValueGraph.h"
#include "graphs/envelope/ZeSampleLevelAnalyzerWindow.h"
#include "gui/ZeControl.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeGraphEditor;

/// One analysed partial.
struct ZePartial
{
    double frequency = 0; ///< Hz, the centre frequency of its bin as the pitch detector reports it
    double ratio = 0;     ///< frequency / fundamental, normalised so that the lowest is 1 when all lie above
    double level = 0;     ///< 0..1 relative to the strongest bin of the averaged spectrum
    bool fundamental = false;
};

/// The settings of one harmonic analysis.
struct ZeHarmonicAnalysisSettings
{
    double threshold = -80; ///< dB, -120..0
    int32_t iterations = 8; ///< 1..32 successive blocks averaged
    int32_t fftOrder = 12;  ///< 8..14: N = 2^order
    bool sortByFrequency = false;
    bool expectInharmonic = true;
};

/// Draws a partials list as vertical lines over log10(20)..log10(20000) horizontally and -80..0 dB
/// vertically, the fundamental thicker. The list is borrowed. GUI thread.
class ZePartialsGraph : public ZeGraph
{
public:
    void GetRange(double& minX, double& maxX, double& minY, double& maxY) override;
    void UpdateTransform(ZeGraphEditor& editor) override;
    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override;

    const std::vector<ZePartial>* partials = nullptr;
    ZeGraphMapping mapping;
};

/// The window "SampleHarmonicAnalyzer" ("Analyse harmonics from a sample"): averages the magnitude
/// spectra of successive FFT blocks from a marked position, finds the fundamental and lists every
/// partial above the threshold. The list is the window's result for the code that opens it.
/// GUI thread.
class ZeSampleHarmonicAnalyzerWindow : public ZeControl
{
public:
    ZeSampleHarmonicAnalyzerWindow(ZeControl* window, ZeControl* owner);
    ~ZeSampleHarmonicAnalyzerWindow() override;

    /// Runs the analysis on the loaded sample (nothing without one), repaints, posts the change.
    void Analyse();
    void OnLoadFile();
    void UpdateGraphs();

    /// The analysis: partials of the sample from the position (0..1 of its length); fundamental is
    /// kept when the inharmonic search finds no peak above 1 % of the strongest bin.
    static void AnalysePartials(const ZeSampleBuffer& sample, double position, const ZeHarmonicAnalysisSettings& s,
                                double& fundamental, std::vector<ZePartial>& partials);

    ZeGraphEditor* spectrumEditor = nullptr;
    ZeGraphEditor* sampleEditor = nullptr;
    ZeSampleBuffer sample;
    ZeVerticalMarkerGraph marker;
    ZeWaveformGraph waveform;
    ZeGraphAxis percentAxis;
    std::unique_ptr<ZeGraphAxis> frequencyAxis;
    ZeGraphAxis levelAxis;
    ZeString fileName;
    double position = 0;
    ZeHarmonicAnalysisSettings settings;
    uint8_t sortByFrequencyState = 0;
    uint8_t expectInharmonicState = 1;
    ZePartialsGraph partialsGraph;
    double fundamental = 0;
    std::vector<ZePartial> partials;
};
