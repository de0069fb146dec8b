// ZeSampleLevelAnalyzerWindow and the waveform graph it shows.
#include "graphs/envelope/ZeSampleLevelAnalyzerWindow.h"

#include "bindings/ZeValueBindingSpecial.h"
#include "controls/ZeButton.h"
#include "controls/ZeControlBuilder.h"
#include "controls/values/ZeKnob.h"
#include "core/ZeException.h"
#include "core/text/format/ZeValueText.h"
#include "core/threads/ZeLock.h"
#include "dialogs/ZeDialogs_Internal.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "drawing/ZeDrawer.h"
#include "dsp/envelopes/ZeEnvelope.h"
#include "graphs/ZeEnvelopeCurve.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/envelope/ZeEnvelopeGraphMenu.h"
#include "graphs/envelope/ZeEnvelopeWindows_Internal.h"
#include "gui/ZeControlHelp.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
// Milliseconds on a knob that moves by the fourth root of the normalised value.
class DetailBinding final : public ZeValueBindingTime
{
public:
    using ZeValueBindingTime::ZeValueBindingTime;
    // The inverse of NormalizedToValue: the fourth root spreads the short times over much of the
    // knob's travel. With the range 0.0001 to 1, the value 0.01 is about 0.0099 of the span and
    // its fourth root is about 0.315, so the knob stands near a third instead of close to its
    // stop.
    double GetNormalized() override
    {
        // The root needs a value in 0..1; the clamp keeps a value outside the range from giving
        // NaN or a position beyond the ends.
        const double span = GetMaximum() - GetMinimum();
        return std::pow(std::clamp((GetValue() - GetMinimum()) / span, 0.0, 1.0), 0.25);
    }
    double NormalizedToValue(double position) override
    {
        // The clamp comes before the power because an even power would turn a negative position
        // into a positive one. Position 0.5 gives 0.0625 of the span, about 0.0626 with the range
        // 0.0001 to 1.
        return GetMinimum() + std::pow(std::clamp(position, 0.0, 1.0), 4) * (GetMaximum() - GetMinimum());
    }
    // Goes through NormalizedToValue, so that setting and displaying a position use the same
    // curve.
    bool SetNormalized(double position) override { return SetValue(NormalizedToValue(position)); }
};

void FormatMillisecondsAxis(ZeString& text, ZeGraphEditor*, double seconds)
{
    text = FormatMilliseconds(seconds);
}

void RunForMenu(ZeEnvelopeGraphMenu& menu, ZeEnvelopeCurve& curve)
{
    // The window lives on the stack for the length of the modal run, so the menu and the curve
    // need to outlast just this call.
    ZeSampleLevelAnalyzerWindow window(&menu, &curve);
    window.RunModal();
}
} // namespace

// [SECTION] Waveform graph

void ZeWaveformGraph::GetRange(double& minX, double& maxX, double& minY, double& maxY)
{
    // The range is the duration in seconds: 96000 samples at 48000 Hz give 0 to 2. Without a
    // buffer or a sample rate it falls back to 0 to 1, which also keeps the division from a zero
    // rate.
    minX = 0;
    maxX = buffer != nullptr && buffer->GetSampleRate() > 0 ? buffer->GetLength() / buffer->GetSampleRate() : 1;
    // An empty buffer would give a range of zero width, which the mapping could not scale.
    if (maxX <= 0)
        maxX = 1;
    minY = -1;
    maxY = 1;
}

void ZeWaveformGraph::UpdateTransform(ZeGraphEditor& ed)
{
    // The range is read again on each update, because the borrowed buffer can be cleared or loaded
    // without the graph being told.
    GetRange(mapping.minX, mapping.maxX, mapping.minY, mapping.maxY);
    mapping.Update(ed, flags);
}

void ZeWaveformGraph::Paint(ZeGraphEditor& ed, ZeDrawer& drawer)
{
    // The loop below reads data[first] before anything else, so there must be at least one
    // channel, one sample and a usable rate.
    if (buffer == nullptr || buffer->GetChannelCount() < 1 || buffer->GetLength() < 1 || buffer->GetSampleRate() <= 0)
        return;
    UpdateTransform(ed);
    const float* data = buffer->GetChannel(0);
    // A 16-bit buffer keeps int16_t values behind the same float pointer, so reading it here would
    // draw nonsense. LoadAnalysedSample converts to float before the graph gets to show the
    // sample.
    if (data == nullptr || buffer->Is16Bit())
        return;
    const ZeColor color = GetColor(&ed, drawer);
    const int32_t n = buffer->GetLength();
    const double rate = buffer->GetSampleRate();
    for (int32_t px = ed.plotRect.x1; px <= ed.plotRect.x2; ++px)
    {
        // A pixel column covers the samples from first up to, but not including, last. With one
        // second at 48000 Hz over 480 columns, each column takes 100 samples and the eleventh
        // covers 1000 to 1099.
        const int64_t first = std::clamp<int64_t>(static_cast<int64_t>(mapping.DataX(px) * rate), 0, n);
        const int64_t last = std::clamp<int64_t>(static_cast<int64_t>(mapping.DataX(px + 1) * rate), 0, n);
        // Time grows with the column, so once one column starts past the last sample the rest do
        // too.
        if (first >= n)
            break;
        float low = data[first];
        float high = data[first];
        // When zoomed in so far that a column spans less than one sample, last equals first; the
        // max still reads that one sample, and first < n keeps it inside the buffer.
        for (int64_t i = first; i < std::max(last, first + 1); ++i)
        {
            low = std::min(low, data[i]);
            high = std::max(high, data[i]);
        }
        // The highest sample gives the upper end of the stroke, as pixel rows grow downwards.
        // Clipping keeps samples beyond -1..1 from drawing outside the plot.
        const int32_t y1 = static_cast<int32_t>(std::lround(mapping.PixelY(high)));
        const int32_t y2 = static_cast<int32_t>(std::lround(mapping.PixelY(low)));
        drawer.FillRectangle(ze::detail::ClipRect(ZeRect{px, y1, px, y2}, ed.plotRect), color, BlendMode::AlphaBlend);
    }
}

// [SECTION] Conversion

void ZeSampleLevelAnalyzerWindow::ConvertLevels(ZeEnvelope& envelope, const ZeSampleBuffer& source, double from,
                                                double to, double detailSeconds)
{
    // Optional because an envelope may have no lock. Once taken, the guard lasts until the method
    // returns, so the notifications at the end run under it as well.
    std::optional<ZeLockGuard> guard;
    if (envelope.lock != nullptr)
        guard.emplace(*envelope.lock, true, 1);
    // The old points go before the source is looked at, so a source without samples leaves the
    // envelope empty. Analyse returns earlier in that case and so keeps the target's points.
    envelope.DeleteAllPoints();
    const int32_t n = source.GetLength();
    const double r = source.GetSampleRate();
    const float* data = source.GetChannelCount() > 0 ? source.GetChannel(0) : nullptr;
    // A second view of the same memory, read through only when the buffer says that it is 16-bit.
    const auto* data16 = reinterpret_cast<const int16_t*>(data);
    const auto magnitude = [&](int64_t i)
    { return source.Is16Bit() ? std::fabs(data16[i] / 32767.0) : std::fabs(static_cast<double>(data[i])); };
    if (n > 0 && data != nullptr)
    {
        // A window below one sample would never advance; one sample is the finest detail.
        const int64_t w = std::max<int64_t>(1, static_cast<int64_t>(std::nearbyint(detailSeconds * r)));
        // Both ends are clamped to valid sample indexes. With the default end of 1 second, a file
        // of 24000 samples at 48000 Hz ends at 23999. If the start does not lie before the end,
        // the loop does not run and no points are made.
        const int64_t s = std::clamp<int64_t>(static_cast<int64_t>(std::nearbyint(r * from)), 0, n - 1);
        const int64_t e = std::clamp<int64_t>(static_cast<int64_t>(std::nearbyint(r * to)), 0, n - 1);
        double loudest = 0;
        for (int64_t t = s; t < e; t += w)
        {
            // Cuts the window at the buffer's end, so that no sample beyond it is read.
            const int64_t count = std::min<int64_t>(n - t, w);
            double level = 0;
            for (int64_t i = 0; i < count; ++i)
                level = std::max(level, magnitude(t + i));
            // The division is sound because t < e implies e > s. With s = 0, e = 23999 and windows
            // of 480 samples there are 50 points, from minX to about 98 % of the range.
            const double x = envelope.minX +
                             (envelope.maxX - envelope.minX) * static_cast<double>(t - s) / static_cast<double>(e - s);
            // The y value is the raw level for now; it can be scaled only after the loudest window
            // is known.
            envelope.AddPoint(ZeEnvelopePoint(x, level, 0));
            loudest = std::max(loudest, level);
        }
        // The lower limit avoids a division by zero for silence, whose points then all land on
        // minY.
        const double divisor = std::max(1e-10, loudest);
        for (int32_t i = 0; i < envelope.GetPointCount(); ++i)
        {
            // Changes the point in place. Raw levels of 0.2 and 0.5 in a range of 0 to 1 become
            // 0.4 and 1.
            ZeEnvelopePoint& p = envelope.GetPoint(i);
            p.y = envelope.minY + (envelope.maxY - envelope.minY) * p.y / divisor;
        }
    }
    // The points are sorted and final before the change is announced and counted.
    envelope.SortPoints();
    envelope.Changed();
    envelope.AdvanceChangeCounter();
}

// [SECTION] Window

ZeSampleLevelAnalyzerWindow::ZeSampleLevelAnalyzerWindow(ZeControl* menu, ZeEnvelopeCurve* targetCurve)
    : ZeControl(ze::detail::DialogRootFor(menu), ZeString("SampleLevelAnalyzer"))
    , target(targetCurve)
{
    if (menu)
        module = menu->module;
    controlType = 2;
    InitializeAsWindow(menu, ZeString("Convert audio level into graph"));
    ZeControlBuilder::AddCloseButton(this, ZeContentPtr());

    auto* load = new ZeButton(this, ZeString("File"), ZeContentPtr(ZeString("Load file"), 0));
    load->SetHelp(ZeString("<name>Load file</name> button lets you select an audio file to analyse."));
    load->clickEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnLoadFile(); });
    (new ZeSideLayout(this, 2))->AddControl(load);

    new ZeLayoutGrid(this, 2);
    // The knob's binding refers to the detail member itself, so Analyse finds the new value there
    // when the change event runs.
    ZeKnob* knob =
        ZeControlBuilder::AddKnobToGrid(this, ZeContentPtr(ZeString("Detail"), 0), ZeString(),
                                        new DetailBinding(ZeValueRef<double>(&detail), 0.0001, 1, 0.01), true);
    knob->SetHelp(ZeString("<name>Detail</name> controls how the time interval represented by one point. Lower this "
                           "value to create more points hence more accurate curve at the expense of higher CPU "
                           "requirements when using the graph. Too many points may also produce too erratic results. "
                           "Increase this value to get a smoother graph."));
    knob->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { Analyse(); });

    graphEditor = new ZeGraphEditor(this, ZeString("Sample"));
    graphEditor->SetCaption(ZeString("Sample"), 1);
    graphEditor->minimalClientSize = ZeSize{250, 150};
    graphEditor->SetHelp(ZeString("<name>Sample graph</name> shows the analyzed sample and contains a position marks "
                                  "which control the portion of the audio to be analyzed."));
    percentAxis.AddPercentLines(0, 100, 20);
    graphEditor->firstAxis = &percentAxis;
    graphEditor->xAxis = &timeAxis;
    graphEditor->SetXValueFormatter(&FormatMillisecondsAxis);
    startMarker.name = ZeString("Start");
    // The markers point at the start and end members. Moving one writes the member, and its
    // changed event then converts again with both current values.
    startMarker.value = &start;
    // The labels stand inside the marked part, so that neither is cut at the graph's edges.
    startMarker.labelAlignment = 1;
    endMarker.name = ZeString("End");
    endMarker.labelAlignment = 255;
    endMarker.value = &end;
    waveform.buffer = &sample;
    for (ZeGraph* g :
         {static_cast<ZeGraph*>(&startMarker), static_cast<ZeGraph*>(&endMarker), static_cast<ZeGraph*>(&waveform)})
        graphEditor->AddGraph(g, g == &waveform);
    startMarker.ChangedEvent.AddHandler(this, [this](ZeValueGraph*&) { Analyse(); });
    endMarker.ChangedEvent.AddHandler(this, [this](ZeValueGraph*&) { Analyse(); });
    SetOverlayControl(graphEditor);
    // Stays hidden until UpdateGraph finds a loaded sample.
    graphEditor->SetVisible(false);
}

ZeSampleLevelAnalyzerWindow::~ZeSampleLevelAnalyzerWindow()
{
    // The graphs and axes are members of this window and are destroyed before its ZeControl base,
    // while the graph editor is a child control. It has to let go of them here, or it would keep
    // pointers to destroyed objects.
    graphEditor->RemoveAllGraphs(true, false);
    graphEditor->xAxis = nullptr;
    graphEditor->firstAxis = nullptr;
}

void ZeSampleLevelAnalyzerWindow::Analyse()
{
    // Returning here leaves the target's envelope as it was; calling ConvertLevels without a
    // sample would empty it.
    if (sample.GetChannelCount() < 1 || sample.GetLength() < 1 || target == nullptr || target->envelope == nullptr)
        return;
    ConvertLevels(*target->envelope, sample, start, end, detail);
    // ConvertLevels has released the envelope's lock by now, so the curve's listeners run without
    // it.
    target->NotifyChanged();
}

// Returns false both when the user cancels and when loading or converting fails; a failure has
// then already been reported in a box. Callers need no error handling of their own for
// ZeException.
bool ze::detail::LoadAnalysedSample(ZeControl* owner, ZeSampleBuffer& sample, const ZeString& title,
                                    const ZeString& dialogId, ZeString& fileName)
{
    try
    {
        ZeString path;
        if (!SelectAndLoadAudio(owner, sample, title, dialogId, &path, ZeString()))
            return false;
        fileName = path;
        // Both the waveform graph and the analysis can then read floats; the graph draws nothing
        // for 16-bit data.
        sample.ConvertToFloat(nullptr, 1.0f);
        return true;
    }
    catch (const ZeException& e)
    {
        ShowErrorBox(owner, ZeContentPtr(e.GetMessage(), 0), ZeString());
    }
    return false;
}

void ZeSampleLevelAnalyzerWindow::OnLoadFile()
{
    // The old sample goes before the question, also when it is cancelled.
    sample.Clear();
    if (ze::detail::LoadAnalysedSample(this, sample, ZeString("Convert audio level into graph"),
                                       ZeString("SampleLevelAnalyzerLoad"), fileName))
    {
        graphEditor->Invalidate();
        // A conversion that fails is shown; the loaded sample is shown all the same.
        try
        {
            Analyse();
        }
        catch (const ZeException& e)
        {
            ShowErrorBox(this, ZeContentPtr(e.GetMessage(), 0), ZeString());
        }
    }
    // Runs on every outcome: after a cancelled choice the sample is empty and the graph editor is
    // hidden.
    UpdateGraph();
}

void ZeSampleLevelAnalyzerWindow::UpdateGraph()
{
    const bool shown = sample.GetChannelCount() > 0 && sample.GetLength() > 0;
    graphEditor->SetVisible(shown);
    if (shown)
    {
        // The markers get the same range of 0 to duration as the waveform, so that a time in
        // seconds falls on the same column in all three graphs. The start and end values
        // themselves are not changed here; ConvertLevels clamps them to the sample.
        const double duration = sample.GetSampleRate() > 0 ? sample.GetLength() / sample.GetSampleRate() : 0;
        startMarker.mapping.minX = endMarker.mapping.minX = 0;
        startMarker.mapping.maxX = endMarker.mapping.maxX = duration;
        timeAxis.SetTimeLines(0, duration, 0.1, 1.7e308);
        // Resets the horizontal view, so that a zoom made for the previous file does not carry
        // over.
        graphEditor->SetViewX(0, 1);
    }
    ComputeMinimalSize();
    Invalidate();
}

void ZeSampleLevelAnalyzerWindow::Register()
{
    // The function pointer lets the menu open this window without knowing its class.
    ZeEnvelopeGraphMenu::s_analyserRunner = &RunForMenu;
}
