// ZeAnalyzerView: the graph editor in which a spectral analyzer shows its spectrum and sonogram.
#pragma once

#include "graphs/ZeGraphEditor.h"

#include <memory>

class Sonogram;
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
    /// slope, raised by their gain (while not normalised) and smoothed by their smoothing widths;
    /// true when there was one, and the view then repaints. The sonogram takes its rows from the engine's frames while
    /// it is shown.
    bool Refresh();
    /// Puts the curves (graph 0 of channel 0 first), the comparison curve and the sonogram into the
    /// graph list after the caller's graphs, as the settings ask.
    void AddAnalyzerGraphs();
    /// Lets the sonogram take the engine's frames (AddAnalyzerGraphs does it while the settings
    /// show the sonogram), or stops it.
    void FollowEngineFrames(bool on);

    static constexpr int32_t kGraphs = 5;
    /// Graph 0 of channel 0.
    ZeSpectrumCurveGraph& GetCurve() noexcept { return *m_curves[0][0]; }
    /// The curve of a graph (0 to kGraphs - 1) of channel 0 or 1, shown or not.
    ZeSpectrumCurveGraph& GetCurve(int32_t channel, int32_t graph) noexcept { return *m_curves[channel][graph]; }
    /// Whether the curve is in the view's graph list.
    bool IsShown(const ZeGraph& graph) const noexcept;
    ZeSpectrumCurveGraph& GetComparison() noexcept { return *m_comparison; }
    Sonogram& GetSonogram() noexcept { return *m_sonogram; }

private:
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
};
