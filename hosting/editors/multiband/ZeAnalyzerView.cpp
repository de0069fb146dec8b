// ZeAnalyzerView: the analyzer's graph editor, its curves, their looks and shared maximum, the sonogram.
#include "hosting/editors/multiband/ZeAnalyzerView.h"

#include "graphs/ZeGraphAxis.h"
#include "gui/ZeControlMessage.h"
#include "hosting/multiband/ZeSpectralAnalyzer.h"
#include "plugin/core/ZeSpectrumSmootherBank.h"
#include "plugin/editors/equalizer/ZeBandEqualizerView.h"
#include "plugin/editors/meters/ZeSpectrumCurveGraph.h"
#include "plugin/meters/ZeSpectrumAnalyzer.h"
#include "plugin/parameters/equalizer/ZeBandEqualizer.h"

#include <algorithm>
#include <cmath>

// Turns an analysis engine's spectra into curves on a graph, beside a comparison curve and a
// sonogram. Refresh is the periodic path: it fetches the spectrum of each shown curve, tilts and
// smooths it, hands it to the curve and then rescales the curves together. AddAnalyzerGraphs
// decides which graphs are in the list and passes on the settings' looks first, so it has to run
// again when an enable switch changes. The sonogram bypasses Refresh and listens to the engine
// directly. Middle-button messages drive the listening filter held by the settings. Settings and
// engine may each be null, and Refresh then does nothing.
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
            if (m_settings != nullptr)
            {
                // The links are addresses inside the settings, so a curve reads a changed slope,
                // gain or decay without another call here. This is why the settings have to
                // outlive the curves.
                curve->links.first = &m_settings->Slope;
                curve->links.second = &m_settings->Gain;
                curve->links.third = &m_settings->Decay;
                // The switch's own byte: a bool may be read through unsigned char.
                curve->links.flag = reinterpret_cast<const uint8_t*>(&m_settings->Normalize);
            }
        }
    m_comparison->flags &= static_cast<uint8_t>(~ZeGraph::kInteractive);
    m_comparison->name = ZeString("Comparison");
    m_comparison->peakLabels = false;
    m_sonogram->flags &= static_cast<uint8_t>(~ZeGraph::kInteractive);
    m_sonogram->name = ZeString("Sonogram");
    if (m_settings != nullptr)
    {
        // The rows are tilted and raised as the curves are.
        m_sonogram->links.first = &m_settings->Slope;
        m_sonogram->links.second = &m_settings->Gain;
        m_sonogram->links.flag = reinterpret_cast<const uint8_t*>(&m_settings->Normalize);
    }
    // This count has to stay paired with the decrement in the destructor; a view that went without
    // it would stay counted as open.
    if (m_engine != nullptr)
        ++m_engine->openViews;
}

ZeAnalyzerView::~ZeAnalyzerView()
{
    // The listening filter is stopped while the settings are still there, and the engine lets go
    // of the sonogram before m_sonogram is destroyed, because it was given a plain pointer to it.
    StopListening();
    FollowEngineFrames(false);
    if (m_engine != nullptr)
        --m_engine->openViews;
    // The graphs go before the editor part of the view does.
    RemoveAllGraphs(true, false);
}

// Compares addresses along the list; a graph that was never added, or was taken out again, gives
// false.
bool ZeAnalyzerView::IsShown(const ZeGraph& graph) const noexcept
{
    for (const ZeGraph* shown : GetGraphs())
        if (shown == &graph)
            return true;
    return false;
}

// Without an engine the answer is false, so the callers count one channel.
bool ZeAnalyzerView::UsesExtraGraphs() const noexcept
{
    return m_engine != nullptr && m_engine->UsesExtraGraphs();
}

void ZeAnalyzerView::ActualiseGraphs()
{
    if (m_settings == nullptr)
        return;
    const ZeSpectralAnalyzer& s = *m_settings;
    // The minimum level never lies above -30 dB: a resolution of -96 stays -96, while -20 is taken
    // down to -30.
    const int32_t minimumLevel = std::min(-30, s.ResolutiondB);
    // A zero top byte means that no colour was chosen: 0x00FF0000 gives the automatic tone,
    // 0x80FF0000 is used as it stands.
    auto color = [](uint32_t setting, uint32_t automatic) noexcept
    { return ZeColor::FromUInt32((setting >> 24) != 0 ? setting : automatic); };
    // The micro-sonogram rows are numbered in graph order over the curves that draw one as a row.
    int32_t row = 0;
    // A curve that fills with its colour values, or does not offer them, gets -1 and takes no row.
    // If graphs 0 and 2 want rows, they get 0 and 1, and the comparison gets 2. The lambda reads
    // fields set by look and by the channel loop, so it has to be called after them.
    auto number = [&row](ZeSpectrumCurveGraph& curve, bool advance) noexcept
    {
        curve.labelNumber = -1;
        if (curve.showColorValues && !curve.showColorValuesFill && curve.colorValuesOffered)
        {
            curve.labelNumber = row;
            if (advance)
                ++row;
        }
    };
    auto look = [&](ZeSpectrumCurveGraph& curve, const ZeAnalyzerGraphStyle& style) noexcept
    {
        curve.minimumLevel = minimumLevel;
        curve.opacity = s.Alpha;
        curve.fillOpacity = style.Fill;
        curve.lineOpacity = style.Line;
        // A width of 0 or less in the settings is raised to 1.
        curve.lineWidth = std::max(1, style.LineWidth);
        curve.showColorValues = style.ShowColorValues;
        curve.showColorValuesFill = style.ShowColorValuesFill;
        curve.colorValuePalette = s.SonogramPalette;
        curve.rainbow = s.RainbowEnabled;
        curve.rainbowOpacity = s.RainbowAlpha;
    };
    for (int32_t k = 0; k < kGraphs; ++k)
    {
        const ZeAnalyzerGraphStyle& style = s.GraphStyles[k];
        for (int32_t c = 0; c < 2; ++c)
        {
            ZeSpectrumCurveGraph& curve = *m_curves[c][k];
            look(curve, style);
            curve.viewTypeSetting = &s.ViewType;
            // Channel 1 draws neither peaks nor a micro-sonogram of its own.
            curve.peakLabels = c == 0 && style.Peaks;
            curve.colorValuesOffered = c == 0;
            curve.customColor = color(c == 0 ? style.Color0 : style.Color1, kAutomaticCurveColor);
            number(curve, true);
        }
    }
    // Styles 0 to 4 belong to the kGraphs spectrum curves, and the one after them to the
    // comparison.
    const ZeAnalyzerGraphStyle& compared = s.GraphStyles[5];
    look(*m_comparison, compared);
    m_comparison->peakLabels = false;
    m_comparison->customColor = color(compared.Color0, kAutomaticComparisonColor);
    // The comparison shares the row that would come next.
    number(*m_comparison, false);
    // The whole source array is copied at each call, so the curve's own array has to be at least
    // as long.
    std::copy(std::begin(s.ComparisonCurve), std::end(s.ComparisonCurve), std::begin(m_comparison->curve));

    m_sonogram->minimumLevel = minimumLevel;
    std::copy(std::begin(s.SonogramPalette), std::end(s.SonogramPalette), std::begin(m_sonogram->levelColors));
    m_sonogram->opacity = s.SonogramAlpha * s.Alpha;
    // Smoothed as the curves are: the maximised smoothing's half width, else the variable bank.
    m_sonogram->smoothingHalfWidth =
        s.MaximizedSmoothing ? static_cast<int32_t>(std::lround(s.SmoothingWidth / 2.0)) : 0;
    // The bank is borrowed, not copied: Refresh keeps its widths and shape current and raises
    // smoothingStamp when they change. With MaximizedSmoothing the sonogram gets a half width
    // instead; a SmoothingWidth of 5 gives 2.5, which lround takes to 3.
    m_sonogram->smoother = s.MaximizedSmoothing ? nullptr : m_smoothing.get();
    if (levelOnFirstAxis || levelOnSecondAxis)
    {
        // The scale is made again only when the resolution moved, so that a settings change
        // elsewhere does not rebuild it.
        if (!m_levelAxis || m_levelAxisResolution != s.ResolutiondB)
        {
            // Replacing the scale frees the old one, so the axis pointers below are set again on
            // each call and not only after a rebuild.
            m_levelAxis = std::make_unique<ZeGraphAxis>(s.ResolutiondB, 0.0, 10, ZeString("dB"));
            m_levelAxisResolution = s.ResolutiondB;
            ++m_levelAxisBuilds;
        }
        if (levelOnFirstAxis)
        {
            firstAxis = m_levelAxis.get();
            SetValueRanges(xMinimum, xMaximum, s.ResolutiondB, 0.0);
        }
        if (levelOnSecondAxis)
        {
            secondAxis = m_levelAxis.get();
            flagsB |= kB_SecondAxisShown;
        }
    }
    axisColor = ZeColor::FromUInt32(s.AxisColor);
    gridColor = ZeColor::FromUInt32(s.GridColor);
    Invalidate();
}

// The view's own graphs are taken out before they are added again, so repeated calls make no
// duplicates, and graphs that the caller added stay in the list.
void ZeAnalyzerView::AddAnalyzerGraphs()
{
    for (auto& channel : m_curves)
        for (std::unique_ptr<ZeSpectrumCurveGraph>& curve : channel)
            RemoveGraph(curve.get(), false);
    RemoveGraph(m_comparison.get(), false);
    RemoveGraph(m_sonogram.get(), false);
    if (m_settings == nullptr)
        return;
    ActualiseGraphs();
    const int32_t channels = UsesExtraGraphs() ? 2 : 1;
    for (int32_t k = 0; k < kGraphs; ++k)
    {
        // Enabled governs the spectrum curves alone; the comparison and the sonogram have switches
        // of their own and can be shown without them.
        if (!m_settings->Enabled || !m_settings->GraphEnabled[k])
            continue;
        for (int32_t c = 0; c < channels; ++c)
            AddGraph(m_curves[c][k].get(), false);
    }
    if (m_settings->ComparisonEnable)
        AddGraph(m_comparison.get(), false);
    if (m_settings->SonogramEnabled)
        AddGraph(m_sonogram.get(), false);
    // The listener is taken off before the rows are cleared below, so that new frames do not fill
    // the sonogram again after it was emptied.
    FollowEngineFrames(m_settings->SonogramEnabled);
    // A sonogram switched off forgets its rows: switched on again it starts from the newest frame.
    if (!m_settings->SonogramEnabled)
        m_sonogram->Clear();
    UpdateSharedMaximum();
}

// The result is a linear factor. A maximum of 0.25 gives 4; a maximum of 2 gives 0.5 with
// NormalizeAbove0 and 1 without it.
float ZeAnalyzerView::NormalizationFor(float maximum) const noexcept
{
    // The negated comparison catches silence, which would divide by nearly zero, and also a NaN
    // maximum, for which a plain "less than" test would be false.
    if (m_settings == nullptr || !m_settings->Normalize || !(maximum > 1e-10f))
        return 1.0f;
    if (maximum > 1.0f && !m_settings->NormalizeAbove0)
        return 1.0f;
    return 1.0f / maximum;
}

float ZeAnalyzerView::UpdateSharedMaximum()
{
    // The curves are the view's own copies, filled on the GUI thread: nothing read here is
    // shared with the analysis, so no lock is taken.
    m_sharedMaximum = 0.0f;
    if (m_settings == nullptr)
        return 0.0f;
    const int32_t channels = UsesExtraGraphs() ? 2 : 1;
    for (int32_t k = 0; k < kGraphs; ++k)
        if (m_settings->GraphEnabled[k])
            for (int32_t c = 0; c < channels; ++c)
                m_sharedMaximum = std::max(m_sharedMaximum, m_curves[c][k]->GetMaximum());
    // With UsePeakMax the curves share one factor and keep their relative heights: at a shared
    // maximum of 0.5, a curve peaking at 0.25 is scaled by 2 and reaches 0.5. Without it that
    // curve is scaled by 4 and reaches 1.
    const bool global = m_settings->UsePeakMax;
    auto normalize = [&](ZeSpectrumCurveGraph& curve) noexcept
    { curve.levelScale = NormalizationFor(global ? m_sharedMaximum : curve.GetMaximum()); };
    for (auto& channel : m_curves)
        for (std::unique_ptr<ZeSpectrumCurveGraph>& curve : channel)
            normalize(*curve);
    // The comparison is scaled like the others, but its own points did not count towards the
    // shared maximum above.
    normalize(*m_comparison);
    return m_sharedMaximum;
}

// Calls need not come in pairs: the destructor, for example, switches the frames off whether or
// not they were on.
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
    // A frozen view also leaves m_lastFrames alone, so the first refresh after the pause counts
    // all frames analysed since as decay time, unless the engine's count started again.
    if (m_engine == nullptr || m_settings == nullptr || !m_settings->Enabled || m_settings->Freeze)
        return false;
    // The settings window changes these without a set-up: the engine reads them from here on.
    m_settings->ApplyLiveSettings(*m_engine);
    bool any = false;
    float spectrum[ZeSpectrumAnalyzer::kPoints];
    // The bank is set up again only for changed widths; the starting values of -1 make the first
    // refresh do it. The stamp tells the sonogram that its rows need smoothing again.
    if (m_smoothingWidths[0] != m_settings->SmoothingMinWidth || m_smoothingWidths[1] != m_settings->SmoothingWidth)
    {
        m_smoothing->SetWidths(m_settings->SmoothingMinWidth, m_settings->SmoothingWidth);
        m_smoothingWidths[0] = m_settings->SmoothingMinWidth;
        m_smoothingWidths[1] = m_settings->SmoothingWidth;
        ++m_sonogram->smoothingStamp;
    }
    // The envelope is copied when its counter moved, and at each refresh while the counter is 0.
    // The stamp rises only in the first case, so a counter resting at 0 does not make the sonogram
    // redraw each time.
    if (m_smoothingShape != m_settings->SmoothnessEnvelope.changeCounter || m_smoothingShape == 0)
    {
        // The sonogram draws its rows again for a shape that moved.
        if (m_smoothingShape != m_settings->SmoothnessEnvelope.changeCounter)
            ++m_sonogram->smoothingStamp;
        m_smoothing->shape = m_settings->SmoothnessEnvelope;
        m_smoothingShape = m_settings->SmoothnessEnvelope.changeCounter;
    }
    ZeSpectrumSmootherBank::Arguments smoothing;
    smoothing.smoothers = &m_smoothing->GetSmoothers();
    const bool maximized = m_settings->MaximizedSmoothing;
    for (int32_t c = 0; c < 2; ++c)
    {
        // The analysed time since the last refresh lets the curves fall by their decay; a set-up
        // (the count starts again) or a first refresh takes the spectra as they are.
        const int64_t frames = m_engine->GetFrameCount(c);
        // With 110 frames now, 100 at the last refresh and 0.01 s a frame, the curves fall by 0.1
        // s of decay. The value -1 marks a start without any history.
        const double seconds = m_lastFrames[c] < 0 || frames < m_lastFrames[c]
                                   ? -1.0
                                   : double(frames - m_lastFrames[c]) * m_engine->GetFrameSeconds();
        m_lastFrames[c] = frames;
        for (int32_t k = 0; k < kGraphs; ++k)
        {
            ZeSpectrumCurveGraph& curve = *m_curves[c][k];
            if (!IsShown(curve) || !m_engine->GetDisplaySpectrum(c, spectrum, k))
                continue;
            // The tilt and, while the curves are not normalised, the gain the curve is linked to.
            ZeDisplayShaping shaping;
            shaping.slope = curve.links.first;
            if (curve.links.GetFlag() == 0)
                shaping.gain = curve.links.second;
            if (maximized)
                shaping.smoothingHalfWidth = static_cast<int32_t>(std::lround(m_settings->SmoothingWidth / 2.0));
            ZeSpectrumAnalyzer::ShapeDisplayCurve(spectrum, shaping);
            // The two kinds of smoothing exclude each other: the maximum filter already ran inside
            // ShapeDisplayCurve through its half width, otherwise the bank smooths the shaped
            // points here, in place.
            if (!maximized)
                m_smoothing->ProcessGaussian(spectrum, spectrum, ZeSpectrumAnalyzer::kPoints, smoothing);
            curve.TakeSpectrum(spectrum, seconds);
            any = true;
        }
    }
    if (!any)
        return false;
    // The new spectra moved the maxima, so the scales are worked out before the repaint is
    // requested.
    UpdateSharedMaximum();
    Invalidate();
    return true;
}

// ---- listening ----

int32_t ZeAnalyzerView::OnMessage(ZeControlMessage& message)
{
    if (m_settings == nullptr || !m_settings->ListeningOffered)
        return ZeGraphEditor::OnMessage(message);
    // The message's position is made relative to the view, the coordinates in which plotRect is
    // kept.
    const ZePoint point{message.x - windowPosition.x, message.y - windowPosition.y};
    switch (message.code)
    {
    case ZeControlMessage::MiddleDown:
        // Only the press has to lie within the plot. Once listening runs, the moves are followed
        // wherever the captured pointer goes.
        if (plotRect.IsEmpty() || !plotRect.Contains(point.x, point.y))
            break;
        SetCapture();
        ListenAt(point);
        return 1;
    case ZeControlMessage::MouseMove:
        if (!m_listening)
            break;
        ListenAt(point);
        return 1;
    case ZeControlMessage::MiddleUp:
    case ZeControlMessage::CaptureLost:
        if (!m_listening)
            break;
        // Listening ends before the capture is released, so that a CaptureLost caused by the
        // release finds m_listening false and goes to the base class.
        StopListening();
        if (message.code == ZeControlMessage::MiddleUp)
            ReleaseCapture();
        return 1;
    default: break;
    }
    return ZeGraphEditor::OnMessage(message);
}

// Turns the point into fractions of the plot, with y counted upwards. In a plot from (100, 50) to
// (500, 250) the point (300, 100) gives x = 0.5 and y = 0.75. The caller has checked that the
// settings exist. The max with 1 keeps an empty plot from dividing by zero.
void ZeAnalyzerView::ListenAt(ZePoint point)
{
    const double width = std::max(1, plotRect.x2 - plotRect.x1);
    const double height = std::max(1, plotRect.y2 - plotRect.y1);
    const double x = (point.x - plotRect.x1) / width;
    const double y = (plotRect.y2 - point.y) / height;
    const double rate = m_engine != nullptr ? m_engine->sampleRate : 0.0;
    m_settings->Listening.Listen(x, y, rate, ZeBandEqualizer::kMaxChannels);
    ZeFilterBandAnalyzer* equalizer = m_settings->Listening.GetEqualizer();
    if (equalizer == nullptr)
        return;
    if (m_listeningCursor == nullptr)
    {
        m_listeningCursor = std::make_unique<ZeEqualizerCursorGraph>(equalizer);
        m_listeningCursor->name = ZeString("Listening");
        m_listeningCursor->view = this;
    }
    // The mark is made once and kept between presses; it is added again here if the graph list was
    // cleared meanwhile.
    if (!IsShown(*m_listeningCursor))
        AddGraph(m_listeningCursor.get(), false);
    m_listening = true;
    Invalidate();
}

void ZeAnalyzerView::StopListening()
{
    // This guard lets the destructor call the method at any time: when nothing is being listened
    // to, the settings' filter is left alone.
    if (!m_listening)
        return;
    m_listening = false;
    if (m_settings != nullptr)
        m_settings->Listening.Stop();
    Invalidate();
}
