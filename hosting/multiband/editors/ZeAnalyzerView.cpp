// ZeAnalyzerView: the analyzer's graph editor, its curve and its sonogram.
#include "hosting/multiband/editors/ZeAnalyzerView.h"

#include "hosting/multiband/ZeSpectralAnalyzer.h"
#include "plugin/editors/meters/ZeSpectrumCurveGraph.h"
#include "plugin/meters/ZeSpectrumAnalyzer.h"

#include <algorithm>

ZeAnalyzerView::ZeAnalyzerView(ZeControl* parent, ZeSpectralAnalyzer* settings, ZeSpectrumAnalyzer* engine)
    : ZeGraphEditor(parent, ZeString("Graph"))
    , m_settings(settings)
    , m_engine(engine)
    , m_curve(std::make_unique<ZeSpectrumCurveGraph>())
    , m_comparison(std::make_unique<ZeSpectrumCurveGraph>())
    , m_sonogram(std::make_unique<Sonogram>())
{
    minimalClientSize.height = 200;
    SetHelp(ZeString("<name>Analyzer view</name> contains the different forms of analysis that you can display at "
                     "once. This mainly consists of a powerful spectrum analyzer and sonogram."));
    m_curve->flags &= static_cast<uint8_t>(~ZeGraph::kInteractive);
    m_comparison->flags &= static_cast<uint8_t>(~ZeGraph::kInteractive);
    m_comparison->name = ZeString("Comparison");
    m_comparison->peakLabels = false;
    m_sonogram->flags &= static_cast<uint8_t>(~ZeGraph::kInteractive);
    m_curve->name = ZeString("Spectrum");
    m_sonogram->name = ZeString("Sonogram");
    if (m_engine != nullptr)
        ++m_engine->openViews;
}

ZeAnalyzerView::~ZeAnalyzerView()
{
    FollowEngineFrames(false);
    if (m_engine != nullptr)
        --m_engine->openViews;
    // The graphs go before the editor part of the view does.
    RemoveAllGraphs(true, false);
}

void ZeAnalyzerView::AddAnalyzerGraphs()
{
    RemoveGraph(m_curve.get(), false);
    RemoveGraph(m_comparison.get(), false);
    RemoveGraph(m_sonogram.get(), false);
    if (m_settings == nullptr)
        return;
    const ZeAnalyzerGraphStyle& style = m_settings->GraphStyles[0];
    m_curve->minimumLevel = std::min(-30, m_settings->ResolutiondB);
    m_curve->opacity = m_settings->Alpha;
    m_curve->lineWidth = std::max(1, style.LineWidth);
    m_curve->lineOpacity = style.Line;
    // Without a colour of the settings' own the curve is drawn light, so that it shows over the
    // dark band colours.
    m_curve->customColor = ZeColor::FromUInt32((style.Color0 >> 24) != 0 ? style.Color0 : 0xFFE8F0FFu);
    if (m_settings->Enabled)
        AddGraph(m_curve.get(), false);
    if (m_settings->ComparisonEnable)
    {
        const ZeAnalyzerGraphStyle& look = m_settings->GraphStyles[5];
        std::copy(std::begin(m_settings->ComparisonCurve), std::end(m_settings->ComparisonCurve),
                  std::begin(m_comparison->curve));
        m_comparison->minimumLevel = m_curve->minimumLevel;
        m_comparison->opacity = m_settings->Alpha;
        m_comparison->fillOpacity = 0.0f;
        m_comparison->customColor = ZeColor::FromUInt32((look.Color0 >> 24) != 0 ? look.Color0 : 0xFFFFC040u);
        AddGraph(m_comparison.get(), false);
    }
    m_sonogram->minimumLevel = m_curve->minimumLevel;
    std::copy(std::begin(m_settings->SonogramPalette), std::end(m_settings->SonogramPalette),
              std::begin(m_sonogram->levelColors));
    m_sonogram->opacity = m_settings->SonogramAlpha;
    if (m_settings->SonogramEnabled)
        AddGraph(m_sonogram.get(), false);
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

bool ZeAnalyzerView::Refresh()
{
    if (m_engine == nullptr || m_settings == nullptr || !m_settings->Enabled || m_settings->Freeze)
        return false;
    float spectrum[ZeSpectrumAnalyzer::kPoints];
    if (!m_engine->GetDisplaySpectrum(0, spectrum, 0))
        return false;
    std::copy(std::begin(spectrum), std::end(spectrum), std::begin(m_curve->curve));
    Invalidate();
    return true;
}
