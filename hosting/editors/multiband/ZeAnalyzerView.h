// ZeAnalyzerView: the graph editor in which a spectral analyzer shows its graphs, comparison and sonogram.
#pragma once

#include "graphs/ZeGraphEditor.h"

#include <memory>

class Sonogram;
class ZeEqualizerCursorGraph;
class ZeGraphAxis;
class ZeSpectralAnalyzer;
class ZeSpectrumAnalyzer;
class ZeSpectrumCurveGraph;
class ZeSpectrumSmootherBank;

/// A graph editor named "Graph" that shows the display spectra of an analysis engine as curves, one
/// for each graph (averaging kind) the settings enable, and a second one of each from channel 1
/// while the engine analyses two (`ZeSpectrumAnalyzer::UsesExtraGraphs`); while the settings ask
/// for it, its sonogram lies behind. The settings and the engine are
/// borrowed from the owner (a plug-in) and must outlive the view; the curve and the sonogram are
/// the view's own. Refresh pulls the newest spectrum (GUI thread, from the periodic update); while
/// the view exists the engine counts it as an open view, so that it analyses.
class ZeAnalyzerView : public ZeGraphEditor
{
public:
    ZeAnalyzerView(ZeControl* parent, ZeSpectralAnalyzer* settings, ZeSpectrumAnalyzer* engine);
    ~ZeAnalyzerView() override;

    /// Copies the engine's newest display spectra into the shown curves, tilted by the settings'
    /// slope, raised by their gain (while not normalised), smoothed by their smoothing widths (the
    /// weighted maximum filter with MaximizedSmoothing) and falling by their Decay (each curve
    /// reads slope, gain, decay and the normalisation through its links); true when there was
    /// one, and the view then repaints. The engine takes the live settings (peak detection,
    /// Deharmonize) first. The sonogram takes its rows from the engine's frames while it is shown.
    bool Refresh();
    /// Puts the curves (graph 0 of channel 0 first), the comparison curve and the sonogram into the
    /// graph list after the caller's graphs, as the settings ask; takes the looks first
    /// (ActualiseGraphs) and normalises the shown curves (UpdateSharedMaximum).
    void AddAnalyzerGraphs();
    /// Hands the settings' looks to every curve, shown or not: opacity (Alpha), fill, line and its
    /// width, peaks (channel 0 only), the micro-sonogram with its row number, the rainbow graph
    /// (RainbowEnabled, RainbowAlpha), the colour (Color0 on
    /// channel 0, Color1 on channel 1; a colour without alpha gives the light automatic tone); the
    /// comparison style to the comparison curve; SonogramAlpha x Alpha and the palette to the
    /// sonogram; the axis and grid colours to the view.
    void ActualiseGraphs();
    /// The largest point of the curves normalised together: channel 0 of every enabled graph, and
    /// channel 1 while the engine analyses two (UsesExtraGraphs). With "Normalize" every curve is
    /// then scaled so that this maximum (each curve's own without "Global normalization") reaches
    /// 0 dB; a maximum above 0 dB only with "Normalize above 0dB". Returns the shared maximum.
    float UpdateSharedMaximum();
    float GetSharedMaximum() const noexcept { return m_sharedMaximum; }
    /// Lets the sonogram take the engine's frames (AddAnalyzerGraphs does it while the settings
    /// show the sonogram), or stops it.
    void FollowEngineFrames(bool on);

    /// While the settings offer listening (ListeningOffered): the middle button held on the plot
    /// plays only the band under the pointer (the settings' listening filter, made on the first
    /// press), a translucent band marks it, and the release plays everything again.
    int32_t OnMessage(ZeControlMessage& message) override;
    /// The mark of the band listened to; null before the first listening press.
    ZeEqualizerCursorGraph* GetListeningCursor() const noexcept { return m_listeningCursor.get(); }

    static constexpr int32_t kGraphs = 5;
    /// The tones of curves whose colour setting has no alpha: light, so that they show over the
    /// dark band colours (the spectrum curves, the comparison curve).
    static constexpr uint32_t kAutomaticCurveColor = 0xFFE8F0FFu;
    static constexpr uint32_t kAutomaticComparisonColor = 0xFFFFC040u;
    /// Graph 0 of channel 0.
    ZeSpectrumCurveGraph& GetCurve() noexcept { return *m_curves[0][0]; }
    /// The curve of a graph (0 to kGraphs - 1) of channel 0 or 1, shown or not.
    ZeSpectrumCurveGraph& GetCurve(int32_t channel, int32_t graph) noexcept { return *m_curves[channel][graph]; }
    /// Whether the curve is in the view's graph list.
    bool IsShown(const ZeGraph& graph) const noexcept;
    ZeSpectrumCurveGraph& GetComparison() noexcept { return *m_comparison; }
    Sonogram& GetSonogram() noexcept { return *m_sonogram; }
    /// The analyzer's level scale, from ResolutiondB to 0 dB in 10-dB steps, once ActualiseGraphs
    /// made it for a view that shows it; null before.
    const ZeGraphAxis* GetLevelAxis() const noexcept { return m_levelAxis.get(); }
    /// How often ActualiseGraphs built the level scale: only when ResolutiondB changed.
    int32_t GetLevelAxisBuilds() const noexcept { return m_levelAxisBuilds; }

    /// Which of the view's axes show the analyzer's level scale: the first (left, which then takes
    /// ResolutiondB to 0 dB as its value range) and the second (right). Both off by default: a
    /// view whose levels another graph owns keeps its own axes.
    bool levelOnFirstAxis = false;
    bool levelOnSecondAxis = false;

private:
    /// Puts the listening filter under the point (editor coordinates, within the plot).
    void ListenAt(ZePoint point);
    void StopListening();

    /// 1 / maximum while the settings normalise it (above 0 dB only with NormalizeAbove0), else 1.
    float NormalizationFor(float maximum) const noexcept;
    bool UsesExtraGraphs() const noexcept;

    ZeSpectralAnalyzer* m_settings;
    ZeSpectrumAnalyzer* m_engine;
    std::unique_ptr<ZeSpectrumCurveGraph> m_curves[2][kGraphs];
    /// The pasted comparison curve, shown while the settings switch it on.
    std::unique_ptr<ZeSpectrumCurveGraph> m_comparison;
    std::unique_ptr<Sonogram> m_sonogram;
    /// The curves' smoothing: the settings' widths, its strength across the spectrum following
    /// their smoothness envelope (copied again when that changes).
    std::unique_ptr<ZeSpectrumSmootherBank> m_smoothing;
    int32_t m_smoothingShape = -1;
    /// The widths the bank was given last (minimum, maximum).
    double m_smoothingWidths[2] = {-1.0, -1.0};
    float m_sharedMaximum = 0.0f;
    /// The engine's frame count of each channel at the last refresh (-1: start the decay again).
    int64_t m_lastFrames[2] = {-1, -1};
    std::unique_ptr<ZeEqualizerCursorGraph> m_listeningCursor;
    bool m_listening = false;
    std::unique_ptr<ZeGraphAxis> m_levelAxis;
    /// The ResolutiondB the level scale was built for (1: none yet, no resolution is above -30).
    int32_t m_levelAxisResolution = 1;
    int32_t m_levelAxisBuilds = 0;
};
