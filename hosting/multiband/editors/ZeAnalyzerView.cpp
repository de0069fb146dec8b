// ZeAnalyzerView: the analyzer's graph editor, its curve and its sonogram.
#include "hosting/multiband/editors/ZeAnalyzerView.h"

#include "hosting/multiband/ZeSpectralAnalyzer.h"
#include "plugin/core/ZeSpectrumSmootherBank.h"
#include "plugin/editors/meters/ZeSpectrumCurveGraph.h"
#include "plugin/meters/ZeSpectrumAnalyzer.h"

#include <algorithm>

// Settings and engine may each be null; the methods check for that. All curves are made here,
// shown or not, so the getters can dereference them at any time, but none enters the graph list
// before AddAnalyzerGraphs.
ZeAnalyzerView::ZeAnalyzerView(ZeControl* parent, ZeSpectralAnalyzer* settings, ZeSpectrumAnalyzer* engine)
    : ZeGraphEditor(parent, ZeString("Graph"))
    , m_settings(settings)
    , m_engine(engine)
    , m_comparison(std::make_unique<ZeSpectrumCurveGraph>())
    , m_sonogram(std::make_unique<Sonogram>())
    , m_smoothing(std::make_unique<ZeSpectrumSmootherBank>())
{
    minimalClientSize.height = 200;
    SetHelp(ZeString("<name>Analyzer view</name> contains the different forms of analysis that you can display at "
                     "once. This mainly consists of a powerful spectrum analyzer and sonogram."));
    for (auto& channel : m_curves)
        for (std::unique_ptr<ZeSpectrumCurveGraph>& curve : channel)
        {
            curve = std::make_unique<ZeSpectrumCurveGraph>();
            curve->flags &= static_cast<uint8_t>(~ZeGraph::kInteractive);
            curve->name = ZeString("Spectrum");
        }
    m_comparison->flags &= static_cast<uint8_t>(~ZeGraph::kInteractive);
    m_comparison->name = ZeString("Comparison");
    m_comparison->peakLabels = false;
    m_sonogram->flags &= static_cast<uint8_t>(~ZeGraph::kInteractive);
    m_sonogram->name = ZeString("Sonogram");
    // Paired with the decrement in the destructor, so the engine's count stays balanced over the
    // view's life.
    if (m_engine != nullptr)
        ++m_engine->openViews;
}

ZeAnalyzerView::~ZeAnalyzerView()
{
    // The engine holds a plain pointer to the sonogram as its listener, so it must be taken off
    // before the member is destroyed.
    FollowEngineFrames(false);
    if (m_engine != nullptr)
        --m_engine->openViews;
    // The graphs go before the editor part of the view does.
    RemoveAllGraphs(true, false);
}

// Compares addresses, so it tells whether this very object is listed, not one with the same name.
bool ZeAnalyzerView::IsShown(const ZeGraph& graph) const noexcept
{
    for (const ZeGraph* shown : GetGraphs())
        if (shown == &graph)
            return true;
    return false;
}

// Rebuilds the view's part of the graph list and can be called again after a settings change: its
// own graphs are taken out first, so none is listed twice and they again follow the caller's.
// Styles and levels are copied at this call, while the view type is handed over as a pointer into
// the settings.
void ZeAnalyzerView::AddAnalyzerGraphs()
{
    for (auto& channel : m_curves)
        for (std::unique_ptr<ZeSpectrumCurveGraph>& curve : channel)
            RemoveGraph(curve.get(), false);
    RemoveGraph(m_comparison.get(), false);
    RemoveGraph(m_sonogram.get(), false);
    if (m_settings == nullptr)
        return;
    // The displayed range reaches down to at least -30 dB: a setting of -60 stays -60, while -12
    // becomes -30.
    const int32_t minimumLevel = std::min(-30, m_settings->ResolutiondB);
    const int32_t channels = m_engine != nullptr && m_engine->UsesExtraGraphs() ? 2 : 1;
    for (int32_t k = 0; k < kGraphs; ++k)
    {
        // Graph 0 is the analyzer's own curve: it shows whenever the analyzer does.
        if (!m_settings->Enabled || (k > 0 && !m_settings->GraphEnabled[k]))
            continue;
        const ZeAnalyzerGraphStyle& style = m_settings->GraphStyles[k];
        for (int32_t c = 0; c < channels; ++c)
        {
            ZeSpectrumCurveGraph& curve = *m_curves[c][k];
            curve.minimumLevel = minimumLevel;
            curve.opacity = m_settings->Alpha;
            curve.lineWidth = std::max(1, style.LineWidth);
            curve.lineOpacity = style.Line;
            // Only the first curve of the first channel carries peak labels, so several curves do
            // not label the same peaks over each other.
            curve.peakLabels = k == 0 && c == 0;
            curve.viewTypeSetting = &m_settings->ViewType;
            // The second curve takes the graph's second colour. Without a colour of the settings'
            // own a curve is drawn light, so that it shows over the dark band colours.
            const uint32_t own = c == 0 ? style.Color0 : style.Color1;
            // The top byte is alpha, so a colour with alpha 0 counts as not set: 0x80FF0000 is
            // used, 0x00FF0000 gives way to the light default.
            curve.customColor = ZeColor::FromUInt32((own >> 24) != 0 ? own : 0xFFE8F0FFu);
            AddGraph(&curve, false);
        }
    }
    // Neither the comparison curve nor the sonogram depends on Enabled; each has a switch of its
    // own.
    if (m_settings->ComparisonEnable)
    {
        // Styles 0 to 4 belong to the analysis graphs, and the sixth is the comparison curve's.
        const ZeAnalyzerGraphStyle& look = m_settings->GraphStyles[5];
        std::copy(std::begin(m_settings->ComparisonCurve), std::end(m_settings->ComparisonCurve),
                  std::begin(m_comparison->curve));
        m_comparison->minimumLevel = minimumLevel;
        m_comparison->opacity = m_settings->Alpha;
        m_comparison->fillOpacity = 0.0f;
        m_comparison->customColor = ZeColor::FromUInt32((look.Color0 >> 24) != 0 ? look.Color0 : 0xFFFFC040u);
        AddGraph(m_comparison.get(), false);
    }
    m_sonogram->minimumLevel = minimumLevel;
    std::copy(std::begin(m_settings->SonogramPalette), std::end(m_settings->SonogramPalette),
              std::begin(m_sonogram->levelColors));
    m_sonogram->opacity = m_settings->SonogramAlpha;
    if (m_settings->SonogramEnabled)
        AddGraph(m_sonogram.get(), false);
    // Runs in both cases, so that switching the sonogram off also ends its frames.
    FollowEngineFrames(m_settings->SonogramEnabled);
}

void ZeAnalyzerView::FollowEngineFrames(bool on)
{
    // The sonogram takes a row from every frame the engine analyses, not from the view's refresh.
    if (m_engine == nullptr)
        return;
    if (on)
        m_engine->AddFrameListener(m_sonogram.get());
    else
        m_engine->RemoveFrameListener(m_sonogram.get());
}

// Each shown curve is fetched into a scratch buffer, tilted, smoothed and only then copied into
// its graph. While frozen or disabled nothing is touched, so the curves keep their last contents.
bool ZeAnalyzerView::Refresh()
{
    if (m_engine == nullptr || m_settings == nullptr || !m_settings->Enabled || m_settings->Freeze)
        return false;
    bool any = false;
    float spectrum[ZeSpectrumAnalyzer::kPoints];
    // The tilt and, while the curves are not normalised, the gain of the settings.
    ZeDisplayShaping shaping;
    // The shaping takes pointers to the settings' values; the gain pointer is set only without
    // normalising.
    shaping.slope = &m_settings->Slope;
    if (!m_settings->Normalize)
        shaping.gain = &m_settings->Gain;
    m_smoothing->SetWidths(m_settings->SmoothingMinWidth, m_settings->SmoothingWidth);
    // The envelope is copied only when its change counter differs from the one last seen, which
    // starts at -1. A counter of 0 is never taken as up to date, so the envelope is then copied at
    // each refresh.
    if (m_smoothingShape != m_settings->SmoothnessEnvelope.changeCounter || m_smoothingShape == 0)
    {
        m_smoothing->shape = m_settings->SmoothnessEnvelope;
        m_smoothingShape = m_settings->SmoothnessEnvelope.changeCounter;
    }
    ZeSpectrumSmootherBank::Arguments smoothing;
    smoothing.smoothers = &m_smoothing->GetSmoothers();
    // Both channels are always walked; the second one's curves drop out through IsShown when
    // AddAnalyzerGraphs listed only one channel.
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t k = 0; k < kGraphs; ++k)
        {
            ZeSpectrumCurveGraph& curve = *m_curves[c][k];
            // The list is checked first, so the engine is not asked for hidden graphs. A graph
            // without a spectrum keeps its previous curve and does not stop the others.
            if (!IsShown(curve) || !m_engine->GetDisplaySpectrum(c, spectrum, k))
                continue;
            // Shaping comes before smoothing, so the smoother works on the levels as tilted and
            // raised for display.
            ZeSpectrumAnalyzer::ShapeDisplayCurve(spectrum, shaping);
            m_smoothing->ProcessGaussian(spectrum, spectrum, ZeSpectrumAnalyzer::kPoints, smoothing);
            std::copy(std::begin(spectrum), std::end(spectrum), std::begin(curve.curve));
            any = true;
        }
    // One repaint covers all curves, and none is requested when no spectrum arrived.
    if (any)
        Invalidate();
    return any;
}
