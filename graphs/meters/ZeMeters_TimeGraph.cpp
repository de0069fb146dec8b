// ZeMeters: the time graph: its editor, time scale, tempo sync, pitch lock, guides and the static
// mode's position marker.
#include "graphs/meters/ZeMeters.h"

#include "controls/ZeButton.h"
#include "core/numeric/ZeNumericHelpers.h"
#include "drawing/ZeDrawer.h"
#include "dsp/ZePitchDetector.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/ZeGraphStore_Internal.h"
#include "graphs/meters/ZeMeterSettings.h"
#include "graphs/meters/ZeTimeGraphSettings.h"
#include "gui/ZeControlMessage.h"
#include "gui/ZePopupDocumenter.h"
#include "platform/ZeWindowMessages.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// These bounds hold for the buttons and the wheel: on a graph 500 pixels wide, the longest period
// is 500 seconds.
constexpr double kMinimumSecondsPerPixel = 1e-6;
constexpr double kMaximumSecondsPerPixel = 1.0;
// One step up shows three quarters of the previous period; one step down divides by the same
// factor, so the two cancel out unless a limit was reached.
constexpr double kSpeedFactor = 0.75;

// The time graph's editor: a Ctrl+wheel changes the panel's time scale before the editor sees the
// wheel.
class TimeGraphEditor final : public ZeGraphEditor
{
public:
    TimeGraphEditor(ZeControl* parent, ZeMeters& meters)
        : ZeGraphEditor(parent, ZeString("TimeGraphEditor"))
        , m_meters(meters)
    {
    }

    int32_t OnMessage(ZeControlMessage& message) override
    {
        if (m_meters.OnEditorWheel(message))
            return 1;
        return ZeGraphEditor::OnMessage(message);
    }

private:
    // Held by reference, so the ZeMeters object must outlive the editor.
    ZeMeters& m_meters;
};
} // namespace

// [Position marker]

void ZeMeterPositionGraph::Paint(ZeGraphEditor& graphEditor, ZeDrawer& drawer)
{
    const ZeColor c = GetColor(&graphEditor, drawer);
    const ZeRect& plot = graphEditor.plotRect;
    // position is a pixel offset from the left edge of the plot, not a window coordinate.
    const int32_t x = plot.x1 + position;
    const int32_t w = drawer.ScaleX(5);
    ZeColor transparent = c;
    transparent.a = 0;
    ZeColor atPosition = c;
    // Scales the alpha to a little under half: 255 becomes 256 * 120 / 256 = 120, and 0 stays 0.
    // The result cannot exceed 120, so the cast loses nothing.
    atPosition.a = static_cast<uint8_t>(((c.a + 1) * 120) >> 8);
    drawer.FillRectangleGradient(ZeRect{x - w, plot.y1, x, plot.y2}, transparent, atPosition, 1, BlendMode::AlphaBlend);
}

// [Editor]

ZeGraphEditor* ZeMeters::CreateTimeGraphEditor(ZeControl* parent)
{
    auto* editor = new TimeGraphEditor(parent, *this);
    editor->SetHelp(ZeString("<name>Time-graph view</name> shows the measurements over a period of time."));
    editor->flagsA &= static_cast<uint8_t>(~ZeGraphEditor::kA_ZoomX);
    editor->UpdatePlotArea();
    editor->flagsA &= static_cast<uint8_t>(~0x40);
    editor->flagsC |= ZeGraphEditor::kC_HorizontalCursor;
    editor->controlType = 1;
    editor->RightClickEvent.AddHandler(this, [this](ZeControlEventArgs&) { ToggleSettingsWindow(); });
    AttachTimeGraphEditor(editor);
    for (ZeHorizontalMarkerGraph& marker : guideMarkers)
    {
        marker.showHint = false;
        editor->AddGraph(&marker, true);
    }
    return editor;
}

void ZeMeters::AttachTimeGraphEditor(ZeGraphEditor* editor)
{
    timeGraphEditor = editor;
    // Ties the graph preparation to painting, so a resized editor gets its new width before it
    // draws. Plot edges are inclusive: x1 = 10 and x2 = 509 give 500 pixels.
    editor->BeforePaintEvent.AddHandler(this,
                                        [this](ZeGraphEditor*& painted)
                                        {
                                            if (painted)
                                                PrepareTimeGraphs(painted->plotRect.x2 - painted->plotRect.x1 + 1);
                                        });
}

void ZeMeters::UpdateGraphAxes()
{
    if (!timeGraphEditor)
        return;
    firstAxis.ApplyTo(*timeGraphEditor, false);
    secondAxis.ApplyTo(*timeGraphEditor, true);
    timeGraphEditor->RequestRepaint();
}

// [Time scale]

void ZeMeters::OnSpeedStep(int32_t step)
{
    // A step of 1 turns 0.004 seconds per pixel into 0.003, a step of -1 into about 0.00533.
    // samplesPerPixel must be updated afterwards to match.
    secondsPerPixel = LimitSecondsPerPixel(secondsPerPixel * std::pow(kSpeedFactor, step));
    UpdateSamplesPerPixel();
}

// Takes the wheel only with Ctrl and without Alt or Shift; false leaves the message to the
// editor's normal handling.
bool ZeMeters::OnEditorWheel(const ZeControlMessage& message)
{
    if (message.code != ZeControlMessage::Wheel || (message.modifiers & kModifierControl) == 0 ||
        (message.modifiers & (kModifierAlt | kModifierShift)) != 0)
        return false;
    const int32_t delta = message.wheelDelta;
    // Large deltas scale by 120, so 240 is two steps and 180 is one and a half. Smaller ones count
    // as a whole step in their direction. Zero leaves the scale unchanged but is still consumed.
    const double steps = std::abs(delta) >= 120 ? delta / 120.0 : (delta > 0 ? 1.0 : (delta < 0 ? -1.0 : 0.0));
    secondsPerPixel = LimitSecondsPerPixel(secondsPerPixel * std::pow(kSpeedFactor, steps));
    UpdateSamplesPerPixel();
    return true;
}

void ZeMeters::OnStaticModeChanged()
{
    ResetHistory();
}

double ZeMeters::LimitSecondsPerPixel(double value) noexcept
{
    // std::clamp would pass a NaN through, as its comparisons are all false, so it is caught
    // first. Infinities are simply clamped.
    if (std::isnan(value))
        return kDefaultSecondsPerPixel;
    return std::clamp(value, kMinimumSecondsPerPixel, kMaximumSecondsPerPixel);
}

double ZeMeters::GetTempoSyncRate(int32_t value) noexcept
{
    static constexpr double kRates[12] = {1.0 / 32, 1.0 / 16, 1.0 / 8, 1.0 / 4, 1.0 / 2, 1.0,
                                          2.0,      4.0,      8.0,     16.0,    32.0,    64.0};
    // A stored value outside the table is taken as no sync.
    if (value < 1 || value > 24)
        return 0.0;
    // Values come in pairs sharing a table entry; the even one is 1.5 times the odd one. So 11
    // gives 1.0, 12 gives 1.5 and 24 gives 96.
    const double rate = kRates[(value - 1) / 2];
    return value % 2 == 0 ? rate * 1.5 : rate;
}

void ZeMeters::FitCycleToLength(double samplesPerCycle)
{
    // Before a rate is known the fit has no time scale to give.
    if (sampleRate < 1.0 || graphWidth < 1)
        return;
    // Tries up to 32 lengths from the full width downwards, looking for a nearly whole number of
    // samples per pixel. For 96000 samples and a width of 1001, k = 0 gives 95.904 and k = 1 gives
    // exactly 96, so the cycle becomes 1000 pixels.
    int32_t best = -1;
    double bestDistance = 0.0;
    for (int32_t k = 0; k < 32 && graphWidth - k >= 1; ++k)
    {
        const double q = samplesPerCycle / (graphWidth - k);
        // Measures the distance to the whole number below, not the nearest: 95.9 scores 0.9.
        // Ratios under 1 are measured from 1.
        const double d = std::fabs(q - std::max(1.0, std::trunc(q)));
        // The first candidate is taken unconditionally, so best is valid after the loop. The
        // strict comparison keeps the wider length on a tie.
        if (best < 0 || d < bestDistance)
        {
            best = k;
            bestDistance = d;
        }
    }
    const int32_t length = graphWidth - best;
    cycleLength = length;
    secondsPerPixel = samplesPerCycle / length / sampleRate;
    // Limited before the cast, because converting a double outside the int32_t range is undefined.
    samplesPerPixel = std::max(1, static_cast<int32_t>(std::min(std::trunc(samplesPerCycle / length), 2147483647.0)));
}

void ZeMeters::PrepareTimeGraphs(int32_t width)
{
    ze::detail::OptionalLockGuard guard(lock);
    onScreen = true;
    graphWidth = width;
    const int32_t historyLength = cycleLength > 0 ? cycleLength : width;
    if ((features & kTempoSyncFeature) && tempoSyncValue != 0)
    {
        const double rate = GetTempoSyncRate(tempoSyncValue);
        // At tempo 120 and rate 1 the cycle lasts 240 / 120 = 2 seconds, which is 96000 samples at
        // 48000 Hz.
        if (tempo > 0.0 && rate > 0.0)
            FitCycleToLength(sampleRate * 240.0 / (rate * tempo));
    }
    else if (!detect)
        cycleLength = 0;
    // -1 means no position; if it is still negative after the loop, the marker is hidden.
    position = -1;
    for (ZeGraphMeterSettings* g : GetGraphMeters())
    {
        g->UpdateLayout();
        if (enabled && (processHiddenGraphs || g->shown) && g->available)
            g->SetHistoryLength(historyLength);
    }
    const bool show = enabled && staticMode && position >= 0 && secondsPerPixel >= 0.001;
    // Kept at 0 or above so that Paint does not get the -1.
    positionMarker.position = std::max(position, 0);
    if (show)
        positionMarker.flags |= ZeGraph::kVisible;
    else
        positionMarker.flags &= static_cast<uint8_t>(~ZeGraph::kVisible);
}

// [Pitch lock]

void ZeMeters::CreatePitchDetector()
{
    if (pitchDetector)
        return;
    // Held across creation and setup, so SetupPitchDetector takes no lock itself.
    ze::detail::OptionalLockGuard guard(lock);
    pitchDetector = std::make_unique<ZePitchDetectorProcessor>();
    SetupPitchDetector();
}

void ZeMeters::SetupPitchDetector()
{
    if (!(features & kDetectFeature) || !pitchDetector)
        return;
    ZePitchDetector& d = pitchDetector->m_detector;
    d.m_minimumLevel = 0.001;
    d.m_stabilisationTime = 0.001;
    d.UpdateStabilisation();
    pitchDetector->m_overlap.m_overlapRatio = 0.8;
    d.m_smoothing = 0.75;
    d.UpdateSmoothing();
    d.m_minimumFrequency = 20.0;
    // Without a valid rate only the fixed parameters are set, so setup has to be repeated once the
    // rate is known. SetSampleRate comes before GetBlockSize, whose result Setup needs.
    if (sampleRate >= 1.0)
    {
        pitchDetector->SetSampleRate(sampleRate, 4096);
        d.Setup(0.8, sampleRate, pitchDetector->GetBlockSize());
        pitchDetector->Reset();
    }
}

void ZeMeters::FeedPitchDetector(const float* samples, int32_t count)
{
    if (!detect || !onScreen || graphWidth <= 0 || !pitchDetector)
        return;
    pitchDetector->Process(samples, count);
    detectorSampleCount += count;
    // Uses an estimate about five times a second: at 48000 Hz, once more than 9600 samples have
    // been counted.
    if (5.0 * detectorSampleCount <= sampleRate)
        return;
    detectorSampleCount = 0;
    const double f = pitchDetector->m_detector.m_detectedFrequency;
    // Written as a negation so that NaN is rejected along with zero and negative values; the
    // previous time scale then stays.
    if (!(f > 0.0))
        return;
    // e is the samples per pixel at which one period fills the graph. If it is below 1, m periods
    // are shown instead: at 48000 Hz, 100 Hz and 1000 pixels, e = 0.48, m = 3 and e becomes 1.44,
    // which gives a cycle of 1000 pixels.
    double e = sampleRate / (graphWidth * f);
    int32_t m = 1;
    if (e < 1.0)
    {
        m = static_cast<int32_t>(std::ceil(1.0 / e));
        e *= m;
    }
    samplesPerPixel = std::max(1, static_cast<int32_t>(std::trunc(e)));
    secondsPerPixel = e / sampleRate;
    // The history length of the graph meters is in pixels: m periods of f at this time scale.
    cycleLength = std::max(1, static_cast<int32_t>(std::lround(m * sampleRate / f / e)));
}

// [Settings window]

void ZeMeters::DocumentSettingsWindow(ZeButtonDocumentArgs& request)
{
    if (!controlsPanel || !ZeCanDocumentPopup(request.context))
        return;
    // A temporary window, separate from settingsWindow and freed on return, so one the user has
    // open is not disturbed.
    const std::unique_ptr<ZeTimeGraphSettings> window(new ZeTimeGraphSettings(controlsPanel, this));
    ZeDocumentPopupWindow(*window, request.context);
}

void ZeMeters::ToggleSettingsWindow()
{
    if (settingsWindow)
    {
        // Must be read before the window is closed. A window that still exists but is hidden or
        // has no size is replaced by a new one below, so one click is enough to bring the settings
        // back.
        const bool wasShown = settingsWindow->IsVisibleWithParents(true) && settingsWindow->size.width > 0 &&
                              settingsWindow->size.height > 0;
        ZeControl* w = settingsWindow;
        settingsWindow = nullptr;
        w->CloseWindow();
        delete w;
        if (wasShown)
            return;
    }
    if (!controlsPanel)
        return;
    settingsWindow = new ZeTimeGraphSettings(controlsPanel, this);
    settingsWindow->ShowWindow();
}
