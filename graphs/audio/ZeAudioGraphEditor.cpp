// ZeAudioGraphEditor and ZeAudioGraphSettings: layers, axes, the settings panel and the ring.
#include "graphs/audio/ZeAudioGraphEditor.h"

#include "audio/buffer/ZeSampleBuffer.h"
#include "bindings/ZeValueBinding.h"
#include "controls/ZeCheckBox.h"
#include "controls/ZeStatic.h"
#include "controls/panels/ZeCollapsiblePanel.h"
#include "controls/values/ZeValueButton.h"
#include "core/ZeVariant.h"
#include "core/text/format/ZeFormatter.h"
#include "core/text/format/ZeValueText.h"
#include "graphs/ZeGraphStore_Internal.h"
#include "gui/layouts/ZeLayout.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeCrashGuard.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <system_error>
#include <thread>

namespace
{
// Natural logarithms of 20 and 20000, the limits frequencyAxis is built with, since the second
// axis counts in log frequency.
constexpr double kLowestFrequencyLog = 2.995732273553991;
constexpr double kHighestFrequencyLog = 9.903487552536127;

void FormatLevel80(ZeString& text, ZeGraphEditor*, double value)
{
    FormatLevel80dB(text, value);
}

void FormatLevel120(ZeString& text, ZeGraphEditor*, double value)
{
    FormatLevel120dB(text, value);
}

void FormatSeconds(ZeString& text, ZeGraphEditor*, double value)
{
    text = FormatMilliseconds(value);
}

void FormatSonogramFrequency(ZeString& text, ZeGraphEditor*, double value)
{
    FormatLogFrequency(text, value);
}

ZeSideLayout* Row(ZeControl* parent)
{
    return new ZeSideLayout(parent, 2);
}
} // namespace

// [Settings]

void ZeAudioGraphSettings::Store(ZeStoreContext& context)
{
    ZeXMLElement& e = *context.element;
    const bool saving = context.IsSaving();
    using ze::detail::StoreAttribute;
    StoreAttribute(e, saving, ZeString("ShowWave"), showWaveform, true);
    StoreAttribute(e, saving, ZeString("ShowdB"), showLevel, false);
    StoreAttribute(e, saving, ZeString("ShowSonogram"), showSonogram, true);
    // Doubles are written when they differ by more than 1e-10.
    StoreAttribute(e, saving, ZeString("AlphaWave"), waveformOpacity, 0.5, 1.0000001e-10);
    StoreAttribute(e, saving, ZeString("AlphadB"), levelOpacity, 0.5, 1.0000001e-10);
    StoreAttribute(e, saving, ZeString("AlphaSonogram"), sonogramOpacity, 1.0, 1.0000001e-10);
    StoreAttribute(e, saving, ZeString("ResolutionSonogramMin"), sonogramMinimum, -140);
    StoreAttribute(e, saving, ZeString("ResolutionSonogramMax"), sonogramMaximum, 0);
    if (saving)
        return;
    // A damaged file may hold anything: opacities stay in 0..1 (the default for what is no number), the
    // sonogram levels in the ranges their buttons offer.
    const auto opacity = [](double& value, double fallback)
    { value = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : fallback; };
    // std::clamp alone would pass NaN on, because comparisons with it are false. The finite test
    // therefore comes first, and infinity gets the default too instead of a limit.
    opacity(waveformOpacity, 0.5);
    opacity(levelOpacity, 0.5);
    opacity(sonogramOpacity, 1.0);
    sonogramMinimum = std::clamp(sonogramMinimum, -200, -1);
    sonogramMaximum = std::clamp(sonogramMaximum, -200, 0);
}

// [Editor]

ZeAudioGraphEditor::ZeAudioGraphEditor(ZeControl* parent, const ZeString& id, ZeAudioGraphSettings* externalSettings,
                                       bool withSettingsPanel)
    : ZeGraphEditor(parent, id)
    , frequencyAxis(ZeGraphAxis::ZeGraphAxis_Frequency(20, 20000))
    , settings(externalSettings ? externalSettings : &ownSettings)
{
    // No buffer is set yet, so SetupAxes leaves the time axis alone and these lines from 0 to 1
    // stay until data arrives. The last argument is the place where SetupAxes passes the duration.
    timeAxis.SetTimeLines(0.0, 1.0, 0.1, 1.7e308);
    waveformLayer.customColor = ZeColor::FromRGBA(127, 0, 0, 255);
    waveformLayer.valueScale = 0;
    sonogramLayer.layerFlags |= ZeAudioLayerGraph::kSonogram;
    levelLayer.customColor = ZeColor::FromRGBA(0, 127, 27, 255);
    levelLayer.valueScale = 3;
    AddGraph(&waveformLayer, true);
    AddGraph(&levelLayer, true);
    AddGraph(&sonogramLayer, true);
    SetupAxes();
    if (withSettingsPanel)
        CreateSettingsPanel(this);
}

// The layers are members and are destroyed before the base class destructor runs, so the base has
// to let go of their pointers here.
ZeAudioGraphEditor::~ZeAudioGraphEditor()
{
    for (ZeAudioLayerGraph* layer : {&waveformLayer, &levelLayer, &sonogramLayer})
        ForgetGraph(layer);
}

// Picks the smallest step that divides the axis into at most 16 parts. 3.2 seconds round up to 4,
// 4 / 16 is 0.25, and the first step not below that is 0.5. Above 800 seconds the table is
// exhausted and the step is 100.
double ZeAudioGraphEditor::GetTimeStep(double seconds) noexcept
{
    static constexpr double kSteps[] = {0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2,
                                        0.5,   1.0,   2.0,   5.0,  10.0, 20.0, 50.0};
    const double top = seconds > 1.0 ? std::ceil(seconds) : seconds;
    for (double step : kSteps)
        if (step >= top / 16.0)
            return step;
    return 100.0;
}

// Assigns time and level to the axes by orientation: normally time runs along x and the level
// along y, with kVerticalFlag the other way round. Each of the two is skipped when the keep flag
// of the axis it would use is set, so a range set elsewhere survives. The result depends on the
// waveform layer's buffer, the settings and editorFlags, so it has to run again after one of them
// changes.
void ZeAudioGraphEditor::SetupAxes()
{
    const bool vertical = (editorFlags & kVerticalFlag) != 0;
    const bool keepTime = vertical ? (editorFlags & kKeepVerticalAxis) != 0 : (editorFlags & kKeepHorizontalAxis) != 0;
    ZeSampleBuffer* buffer = waveformLayer.buffer;
    if (!keepTime && buffer && buffer->GetSampleRate() > 0.0)
    {
        // 120000 samples at a rate of 48000 give d = 2.5: the lines go up to 3 in steps of 0.2,
        // while the visible range ends at 2.5.
        const double d = buffer->GetLength() / buffer->GetSampleRate();
        const double top = d > 1.0 ? std::ceil(d) : d;
        const double step = GetTimeStep(d);
        // The lines are rebuilt only when duration or step changed or none exist yet. Range, axis
        // and formatter below are set each time, as the orientation may have changed.
        if (d != timeAxisDuration || step != timeAxisStep || timeAxis.GetLineCount() == 0)
        {
            timeAxis.SetTimeLines(0.0, top, step, d);
            timeAxisDuration = d;
            timeAxisStep = step;
        }
        timeAxisVertical = vertical;
        if (vertical)
        {
            yMinimum = 0.0;
            yMaximum = d;
            firstAxis = &timeAxis;
            SetYValueFormatter(&FormatSeconds);
        }
        else
        {
            xMinimum = 0.0;
            xMaximum = d;
            xAxis = &timeAxis;
            SetXValueFormatter(&FormatSeconds);
        }
    }
    const bool keepValue = vertical ? (editorFlags & kKeepHorizontalAxis) != 0 : (editorFlags & kKeepVerticalAxis) != 0;
    if (keepValue)
        return;
    ZeGraphAxis* levelAxis = settings->highResolution ? &dbAxis120 : &dbAxis80;
    const ZeGraphValueFormatter levelText = settings->highResolution ? &FormatLevel120 : &FormatLevel80;
    if (vertical)
    {
        xMinimum = 0.0;
        xMaximum = 1.0;
        xAxis = levelAxis;
        SetXValueFormatter(levelText);
        // The frequency axis belongs to the horizontal form only, so one that was shown before is
        // switched off.
        flagsB &= static_cast<uint8_t>(~kB_SecondAxisShown);
        return;
    }
    yMinimum = 0.0;
    yMaximum = 1.0;
    firstAxis = levelAxis;
    SetYValueFormatter(levelText);
    if (editorFlags & kFrequencyAxisFlag)
    {
        flagsB |= kB_SecondAxisShown;
        y2Minimum = kLowestFrequencyLog;
        y2Maximum = kHighestFrequencyLog;
        secondAxis = frequencyAxis.get();
        SetY2ValueFormatter(&FormatSonogramFrequency);
    }
}

void ZeAudioGraphEditor::SetData(ZeSampleBuffer* buffer, const ZeBitmapHolder& waveformHolder, bool clear)
{
    SetLayerData(buffer, waveformHolder, clear, false);
}

void ZeAudioGraphEditor::SetLayerData(ZeSampleBuffer* buffer, const ZeBitmapHolder& waveformHolder, bool clear,
                                      bool keepSummaries)
{
    // Orientation, level scale and sonogram limits are put into a layer ahead of its SetData call.
    // SetupAxes comes last because it takes the duration from the buffer in the waveform layer.
    const uint8_t orientation = (editorFlags & kVerticalFlag) ? ZeAudioLayerGraph::kVertical : 0;
    for (ZeAudioLayerGraph* layer : {&waveformLayer, &levelLayer, &sonogramLayer})
        layer->layerFlags = static_cast<uint8_t>((layer->layerFlags & ~ZeAudioLayerGraph::kVertical) | orientation);
    waveformLayer.SetData(this, buffer, waveformHolder, clear, keepSummaries);
    levelLayer.valueScale = settings->highResolution ? 4 : 3;
    const ZeBitmapHolder own;
    levelLayer.SetData(this, buffer, own, clear, keepSummaries);
    sonogramLayer.sonogramFloor = settings->sonogramMinimum;
    sonogramLayer.sonogramCeiling = settings->sonogramMaximum;
    sonogramLayer.SetData(this, buffer, own, clear, keepSummaries);
    SetupAxes();
}

// Marks the layers dirty but asks for no repaint, so the new channel shows when the editor is
// painted next.
void ZeAudioGraphEditor::SetChannel(int32_t channel)
{
    for (ZeAudioLayerGraph* layer : {&waveformLayer, &levelLayer, &sonogramLayer})
    {
        layer->channel = channel;
        layer->layerFlags |= ZeAudioLayerGraph::kDirty;
    }
}

// Visibility and opacity are copied from the settings at each paint, ahead of RenderLayers, which
// leaves out hidden layers. A change of these values therefore needs just Invalidate, while the
// level limits and the resolution go through Actualise.
void ZeAudioGraphEditor::PaintContents(ZeDrawer& drawer)
{
    const auto apply = [](ZeAudioLayerGraph& layer, bool shown, double opacity)
    {
        if (shown)
            layer.flags |= ZeGraph::kVisible;
        else
            layer.flags &= static_cast<uint8_t>(~ZeGraph::kVisible);
        layer.opacity = static_cast<float>(opacity);
    };
    apply(waveformLayer, settings->showWaveform, settings->waveformOpacity);
    apply(levelLayer, settings->showLevel, settings->levelOpacity);
    apply(sonogramLayer, settings->showSonogram, settings->sonogramOpacity);
    RenderLayers(drawer);
    ZeGraphEditor::PaintContents(drawer);
}

// Renders the layers that need it in parallel and returns when all are done. The preparation runs
// on the calling thread; then the first due layer is kept for this thread and each further one
// gets a helper. With all three due, the waveform renders here and level and sonogram on helpers.
void ZeAudioGraphEditor::RenderLayers(ZeDrawer& drawer)
{
    ZeAudioLayerGraph* const layers[] = {&waveformLayer, &levelLayer, &sonogramLayer};
    constexpr int32_t kLayers = 3;
    ZeAudioLayerGraph::RenderJob jobs[kLayers];
    bool due[kLayers] = {};
    for (int32_t i = 0; i < kLayers; ++i)
    {
        ZeAudioLayerGraph& layer = *layers[i];
        due[i] = layer.IsVisible() && layer.paintControl == nullptr && layer.PrepareRender(*this, drawer, jobs[i]);
    }
    std::thread helpers[kLayers];
    std::exception_ptr failures[kLayers];
    int32_t here = -1;
    for (int32_t i = 0; i < kLayers; ++i)
    {
        if (!due[i])
            continue;
        if (here < 0)
        {
            here = i;
            continue;
        }
        // The closure copies these pointers because the loop's variables may be gone when the
        // helper runs; the arrays they point into live until after the joins.
        ZeAudioLayerGraph* layer = layers[i];
        const ZeAudioLayerGraph::RenderJob* job = &jobs[i];
        std::exception_ptr* failure = &failures[i];
        const auto run = [layer, job, failure]
        {
            // On a helper thread its own stack for the crash report (here, the thread has one).
            ZeCrashGuard::PrepareThread();
            // An exception leaving a thread's function would end the program through
            // std::terminate, so it is kept in the layer's own slot, which no other thread writes.
            try
            {
                layer->RunRender(*job);
            }
            catch (...)
            {
                *failure = std::current_exception();
            }
        };
        // Without a thread to be had the layer renders here, after the others were started.
        try
        {
            helpers[i] = std::thread(run);
        }
        catch (const std::system_error&)
        {
            run();
        }
    }
    if (here >= 0)
    {
        // Caught here as well, since leaving before the joins would destroy joinable std::thread
        // objects, which also terminates the program, while the helpers still use the jobs.
        try
        {
            layers[here]->RunRender(jobs[here]);
        }
        catch (...)
        {
            failures[here] = std::current_exception();
        }
    }
    for (std::thread& helper : helpers)
        if (helper.joinable())
            helper.join();
    // Rethrown only once the helpers have ended. If several layers failed, the first in layer
    // order is reported and the others are dropped.
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

// Repaints this editor and those linked through ringNext. The others are called in the base class
// version so that they do not walk the ring themselves, and m_invalidating stops a nested call on
// this editor from starting a second walk. The walk ends at a null link or back at this editor.
void ZeAudioGraphEditor::Invalidate()
{
    ZeGraphEditor::Invalidate();
    if (m_invalidating)
        return;
    m_invalidating = true;
    for (ZeAudioGraphEditor* e = ringNext; e && e != this; e = e->ringNext)
        e->ZeGraphEditor::Invalidate();
    m_invalidating = false;
}

// Hands each editor of the ring its own buffer again, which makes its layers and axes take over
// the current settings. keepSummaries is true because the buffer stays the same one. An editor
// without a ring gets exactly one pass.
void ZeAudioGraphEditor::RefreshRing()
{
    ZeAudioGraphEditor* e = this;
    do
    {
        e->ZeGraphEditor::Invalidate();
        e->UpdatePlotArea();
        e->SetLayerData(e->waveformLayer.buffer, ZeBitmapHolder(), true, true);
        e = e->ringNext;
    } while (e && e != this);
}

void ZeAudioGraphEditor::Actualise()
{
    RefreshRing();
}

void ZeAudioGraphEditor::LoadState(ZeXMLElement& element)
{
    ZeGraphEditor::LoadState(element);
    Actualise();
}

// [Settings panel]

ZeCollapsiblePanel* ZeAudioGraphEditor::CreateSettingsPanel(ZeControl* parent)
{
    auto* panel = new ZeCollapsiblePanel(parent, ZeString("Settings"), ZeString("Settings"), 1, 0, nullptr, nullptr,
                                         false, false);
    // The binding points into the settings, as do those of the panel's content, so an external
    // settings object must outlive the panel.
    panel->BindCollapsed(ZeBoolBinding::Outside(&settings->settingsCollapsed));
    (new ZeSideLayout(parent, 1))->AddControl(panel);
    BuildSettingsContent(panel->container);
    return panel;
}

void ZeAudioGraphEditor::BuildSettingsContent(ZeControl* content)
{
    const auto check = [this, content](const char* caption, const char* id, bool* flag, bool refresh)
    {
        // The box edits a byte of its own and the handler copies it to the bool. Each CheckBinding
        // is allocated singly, because box and handler keep its address while m_checks may move
        // its elements when it grows.
        m_checks.push_back(
            std::make_unique<CheckBinding>(CheckBinding{flag, static_cast<uint8_t>(*flag ? 1 : 0), refresh}));
        CheckBinding* binding = m_checks.back().get();
        auto* box = new ZeCheckBox(content, ZeString::FromUTF8(id), ZeContentPtr(ZeString::FromUTF8(caption), 24),
                                   ZeCheckStateReference::Outside(&binding->state));
        Row(content)->AddControl(box);
        box->ChangeEvent.AddHandler(this,
                                    [this, binding](ZeControlEventArgs&)
                                    {
                                        *binding->flag = binding->state != 0;
                                        if (binding->refresh)
                                            Actualise();
                                        else
                                            Invalidate();
                                    });
    };
    const auto opacity = [this, content](double* value)
    {
        auto* binding = new ZeValueBindingDouble(ZeValueRef<double>(value), 0.0, 1.0, 0.5);
        auto* button = new ZeValueButton(content, ZeString("Opacity"), binding, true);
        Row(content)->AddControl(button);
        button->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { Invalidate(); });
    };
    const auto level =
        [this, content](const char* caption, const char* id, int32_t* value, int32_t maximum, int32_t defaultValue)
    {
        Row(content)->AddControl(
            ZeStatic::ZeStatic_Caption(content, ZeString(), ZeContentPtr(ZeString::FromUTF8(caption), 24), false));
        auto* binding = new ZeValueBindingInt(ZeValueRef<int32_t>(value), -200, maximum, defaultValue);
        binding->SetFormat(ZeString("{+0.2} dB"));
        auto* button = new ZeValueButton(content, ZeString::FromUTF8(id), binding, true);
        Row(content)->AddControl(button);
        // The sonogram layer receives its limits in SetLayerData, so a repaint alone would not
        // show the change.
        button->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { Actualise(); });
    };
    // A separator: an empty row of 8 by 8 between the groups of the panel.
    const auto separator = [content]
    {
        ZeControl* gap = ZeControl::ZeControl_Spacer(content, ZeString(), ZeSize{8, 8});
        gap->layoutRatio = {0, 0};
        Row(content)->AddControl(gap);
    };
    check("Waveform", "ShowWave", &settings->showWaveform, false);
    opacity(&settings->waveformOpacity);
    separator();
    check("dB", "ShowdB", &settings->showLevel, false);
    opacity(&settings->levelOpacity);
    // Tested while the panel is built; a later change of offerHighResolution neither adds nor
    // removes the box. The switch asks for a refresh since it selects both the level layer's
    // valueScale and the level axis.
    if (settings->offerHighResolution)
        check("High resolution", "dBHighResolution", &settings->highResolution, true);
    separator();
    check("Sonogram", "ShowSonogram", &settings->showSonogram, false);
    opacity(&settings->sonogramOpacity);
    // The level range's own defaults, whatever the settings hold when the panel is built.
    level("Min", "SonogramMin", &settings->sonogramMinimum, -1, -140);
    level("Max", "SonogramMax", &settings->sonogramMaximum, 0, 0);
}
