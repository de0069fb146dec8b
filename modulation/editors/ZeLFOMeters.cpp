// ZeLFOMeters: building, feeding and taking down a modulator page's meters.
#include "modulation/editors/ZeLFOMeters.h"

#include "core/ZeColor.h"
#include "core/threads/ZeLock.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/meters/ZeMeters.h"
#include "gui/ZeControl.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/editors/meters/ZePluginMeterSource.h"
#include "plugin/parameters/ZeParameter.h"

#include <algorithm>

namespace
{
ZeMeterSlotSettings Trace(bool coloured, float first, float second, int32_t style)
{
    ZeMeterSlotSettings s;
    // The detector level and the input waveform in opaque orange; the value keeps the default grey.
    s.hasColor = coloured;
    s.color = ZeColor::FromRGBA(255, 100, 0, 255);
    s.trace[0] = first;
    s.trace[1] = second;
    s.traceMode = style;
    return s;
}
} // namespace

ZeLFOMeters::ZeLFOMeters()
{
    // The first line draws its label after the line, the second before it.
    markers[0].labelAlignment = 1;
    markers[1].labelAlignment = 255;
    for (ZeHorizontalMarkerGraph& marker : markers)
        marker.colorIndex = 2;
}

ZeLFOMeters::~ZeLFOMeters()
{
    Destroy();
}

void ZeLFOMeters::Build(ZeLFOMeterFeed& feed, ZeControl* parent, ZeLock& lock, double sampleRate, int32_t minimumHeight,
                        ZeDoubleParameter& first, ZeDoubleParameter& second, const char* firstName,
                        const char* secondName)
{
    Destroy();
    ZeLockGuard guard(lock, true, 1);
    m_lock = &lock;
    m_feed = &feed;
    m_meters = std::make_unique<ZeMeters>();
    ZeMeters& meters = *m_meters;
    meters.lock = &lock;
    meters.maximumChannels = 2;
    meters.levelFloor = -80;
    meters.SetTimeResolution(1, sampleRate);
    meters.enabled = true;
    meters.BuildTimeGraphOnly(parent, 2);
    if (meters.timeGraphEditor != nullptr && minimumHeight > 0)
        meters.timeGraphEditor->minimalClientSize.height = minimumHeight;
    meters.firstAxis.kind = 5;
    meters.UpdateGraphAxes();
    meters.secondAxis.kind = 1;
    meters.UpdateGraphAxes();
    level.Create(meters, Trace(true, 0.2f, 1.0f, 2));
    value.Create(meters, Trace(false, 0.0f, 1.0f, 2));
    if (value.graphView != nullptr)
        value.graphView->alpha = value.graphView->alphaDefault = 0.5f;
    waveform.Create(meters, Trace(true, 0.5f, 0.5f, 1));
    if (waveform.graphView != nullptr)
        waveform.graphView->alpha = waveform.graphView->alphaDefault = 0.2f;
    // The settings the last panel left or a load brought: the panel takes them as it is finished.
    if (ZeXMLElement* kept = feed.GetKeptSettings())
    {
        ZeStoreContext load{0, kept};
        meters.Store(load);
    }
    meters.FinishBuild();

    // The lines edit the parameters' values in place; a drag is announced as the parameter's change.
    ZeDoubleParameter* parameters[2] = {&first, &second};
    const char* names[2] = {firstName, secondName};
    for (int32_t i = 0; i < 2; ++i)
    {
        ZeLevelMarkerGraph& marker = markers[i];
        marker.name = ZeString::FromLatin1(names[i]);
        // Positions 0..1 over the level axis (the first one: -80 to 0 dB).
        marker.mapping.minY = 0.0;
        marker.mapping.maxY = 1.0;
        marker.value = static_cast<ZeValueBindingDouble*>(parameters[i]->GetBinding())->GetTarget();
        marker.ChangedEvent.RemoveHandlersOf(this);
        ZeDoubleParameter* parameter = parameters[i];
        marker.ChangedEvent.AddHandler(this,
                                       [parameter](ZeValueGraph*&) { parameter->NotifyChange(true, false, true); });
        if (meters.timeGraphEditor != nullptr)
            meters.timeGraphEditor->AddGraph(&marker, false);
    }
    // Under the lock: from the next block on the audio thread feeds this panel.
    feed.Attach(this);
}

void ZeLFOMeters::Destroy() noexcept
{
    if (!m_meters)
        return;
    try
    {
        ZeLockGuard guard(*m_lock, true, 1);
        // No block feeds the panel from here on.
        if (m_feed != nullptr)
            m_feed->Attach(nullptr);
        if (m_meters->timeGraphEditor != nullptr)
            for (ZeHorizontalMarkerGraph& marker : markers)
                m_meters->timeGraphEditor->ForgetGraph(&marker);
        m_meters->DestroyGUI();
        // The panel's settings outlive it, with the modulator, for the next panel and the stored
        // state.
        auto kept = std::make_unique<ZeXMLElement>(ZeString("Meters"));
        ZeStoreContext save{ZeStoreContext::kSaving, kept.get()};
        m_meters->Store(save);
        if (m_feed != nullptr)
            m_feed->KeepSettings(std::move(kept));
        m_feed = nullptr;
        level.Forget();
        value.Forget();
        waveform.Forget();
        m_meters.reset();
    }
    catch (...)
    {
        // A lock that cannot be taken leaves the panel to the plug-in's teardown; the feed must not
        // keep a panel that goes with its window all the same.
        if (m_feed != nullptr)
            m_feed->Attach(nullptr);
        m_feed = nullptr;
    }
}

void ZeLFOMeters::Store(ZeStoreContext& context)
{
    if (!m_meters)
        return;
    ZeLockGuard guard(*m_lock, true, 1);
    m_meters->Store(context);
}

void ZeLFOMeters::Prepare(double sampleRate)
{
    if (!m_meters || sampleRate < 1.0)
        return;
    // Under the lock that Build and Destroy hold, as the panel can go meanwhile.
    ZeLockGuard guard(*m_lock, true, 1);
    if (!m_meters)
        return;
    m_meters->SetTimeResolution(1, sampleRate);
    m_meters->ResetMeters();
    m_meters->ResetHistory();
}

void ZeLFOMeters::ResetDisplay()
{
    if (!m_meters)
        return;
    m_meters->ResetMeters();
    m_meters->ResetHistory();
}

void ZeLFOMeters::UpdateDisplay()
{
    if (m_meters)
        m_meters->UpdateDisplay();
}

void ZeLFOMeters::Feed(double detected, double out, float* const* inputs, int32_t n, int32_t channels) noexcept
{
    if (!m_meters)
        return;
    level.FeedConstant(0, static_cast<float>(detected), n);
    value.FeedConstant(0, static_cast<float>(0.5 * out + 0.5), n);
    if (inputs != nullptr)
        waveform.FeedBlock(inputs, n, std::min(channels, 2));
}
