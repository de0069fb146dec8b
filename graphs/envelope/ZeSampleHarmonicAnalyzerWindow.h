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
    bool selected = false; ///< chosen in the partials graph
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
/// vertically, the fundamental thicker; a click or Shift-click selects partials, a rubber band
/// selects those inside it, and events tell the window about presses, changes and clicks (code: the
/// partial's index). The list is borrowed. GUI thread.
class ZePartialsGraph : public ZeGraph
{
public:
    static constexpr uint32_t kReportAtOnce = 0x01;
    static constexpr uint32_t kRubberBand = 0x40;
    static constexpr int32_t kPointers = 16;
    static constexpr int32_t kPendingBits = 256;

    void GetRange(double& minX, double& maxX, double& minY, double& maxY) override;
    void UpdateTransform(ZeGraphEditor& editor) override;
    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override;
    int32_t OnMessage(ZeGraphEditor& editor, ZeControlMessage& message) override;

    /// The first partial (in list order) within 1.5 radii of the point in both axes, or -1; x and y
    /// relative to the editor.
    int32_t HitTestPoint(ZeGraphEditor& editor, int32_t x, int32_t y);

    std::vector<ZePartial>* partials = nullptr;
    ZeGraphMapping mapping;
    uint32_t pointerOptions = kRubberBand;
    int32_t pointRadius = 4;
    /// Set to the pressed partial, -1 after the release (null: none).
    int32_t* currentPoint = nullptr;
    /// Cleared by drags and releases (null: none).
    bool* changedFlag = nullptr;
    ZeEvent<ZeControlEventArgs> PressEvent;
    ZeEvent<ZeControlEventArgs> ChangeEvent;
    ZeEvent<ZeControlEventArgs> MouseEvent;
    ZeEvent<ZeControlEventArgs> SelectionEvent;
    ZeEvent<ZeControlEventArgs> RightClickEvent;
    ZeEvent<ZeControlEventArgs> DoubleClickEvent;

private:
    struct PointerState
    {
        int32_t pressed = -1;
        int32_t rightPressed = -1;
        ZePoint last;
        bool band = false;
        double bandX1 = 0, bandY1 = 0, bandX2 = 0, bandY2 = 0;
        uint64_t pending[kPendingBits / 64] = {};
        bool severalSelected = false;
    };
    void ResetPointer(PointerState& state) noexcept;
    void Raise(ZeEvent<ZeControlEventArgs>& event, int32_t index, bool post);
    void ReportMoved(PointerState& state, int32_t index);
    PointerState m_pointers[kPointers];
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
