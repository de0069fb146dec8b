// ZeSampleHarmonicAnalyzerWindow: extracts the partials of a sound from an audio file, and the
// partials graph that shows them.
#pragma once

#include "audio/buffer/ZeSampleBuffer.h"
#include "graphics/ZeAlphaMask.h"
#include "graphs/ZeGraph.h"
#include "graphs/ZeGraphAxis.h"
#include "graphs/ZeValueGraph.h"
#include "graphs/envelope/ZeSampleLevelAnalyzerWindow.h"
#include "gui/ZeControl.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ZeGraphEditor;
class ZeLock;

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

/// Draws a partials list over log10(20)..log10(20000) horizontally and -80..0 dB vertically as
/// round numbered handles (the first partial on top; the fundamental red, a partial whose ratio is a
/// power of two green, a selected one with a glow), optional guide lines, the rubber band and a hint
/// for the partial under the mouse; a click or Shift-click selects partials, a rubber band selects
/// those inside it, and events tell the window about presses, changes and clicks (code: the
/// partial's index). The list and the lock are borrowed. GUI thread; painting takes the lock
/// ("Could not acquire lock." when it cannot).
class ZePartialsGraph : public ZeGraph
{
public:
    static constexpr uint32_t kReportAtOnce = 0x01;
    static constexpr uint32_t kRubberBand = 0x40;
    static constexpr int32_t kPointers = 16;
    static constexpr int32_t kPendingBits = 256;
    // Guide bits: 1-pixel lines through each partial to the plot's edges; both bits of a direction
    // draw one line across the whole plot.
    static constexpr uint32_t kGuideLeft = 0x02;
    static constexpr uint32_t kGuideRight = 0x04;
    static constexpr uint32_t kGuideTop = 0x08;
    static constexpr uint32_t kGuideBottom = 0x10;
    /// The fundamental's colour and that of a partial at a power-of-two ratio.
    static constexpr uint32_t kMarkedColor = 0xFFFF0000;
    static constexpr uint32_t kOctaveColor = 0xFF00FF00;

    void GetRange(double& minX, double& maxX, double& minY, double& maxY) override;
    void UpdateTransform(ZeGraphEditor& editor) override;
    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override;
    int32_t OnMessage(ZeGraphEditor& editor, ZeControlMessage& message) override;

    /// The first partial (in list order) within 1.5 radii of the point in both axes, or -1; x and y
    /// relative to the editor.
    int32_t HitTestPoint(ZeGraphEditor& editor, int32_t x, int32_t y);
    /// Draws the guide lines that guideFlags select through the pixel at (editor coordinates)
    /// inside plot, as 1-pixel filled rectangles in color.
    virtual void PaintGuides(ZeDrawer& drawer, const ZeRect& plot, ZePoint at, ZeColor color);
    /// The colour of a partial before the point alpha applies: red for the fundamental, green for a
    /// ratio within 0.01 octave of a power of two, else the graph colour.
    static ZeColor PartialColor(const ZePartial& partial, ZeColor graphColor) noexcept;

    std::vector<ZePartial>* partials = nullptr;
    ZeGraphMapping mapping;
    uint32_t pointerOptions = kRubberBand;
    /// The handle radius in pixels (hit test and painting).
    int32_t pointRadius = 4;
    /// Draws the handles and their numbers.
    bool handles = true;
    /// kGuide... bits; none by default.
    uint32_t guideFlags = 0;
    /// The partial under the mouse (kept by the mouse moves) and two further highlighted ones, -1
    /// for none; each gets the hint.
    int32_t mousePoint = -1;
    int32_t highlighted[2] = {-1, -1};
    /// The hint of a partial; empty: the editor's frequency and level texts.
    std::function<ZeString(const ZePartial&)> hintSource;
    /// Guards the list against the code that fills it (borrowed, may be null).
    ZeLock* lock = nullptr;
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
    /// Takes and releases the lock (when there is one); "Could not acquire lock." when it fails, so
    /// that the message is not handled.
    void SynchroniseWithLock();
    PointerState m_pointers[kPointers];
    /// The selection glow's ring, rebuilt only when its radius changes.
    ZeAlphaMask m_glow;
    int32_t m_glowRadius = -1;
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
