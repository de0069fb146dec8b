// ZeMeters: the lists, channels and rate, the gates, the periodic update, resets and the stored
// settings.
#include "graphs/meters/ZeMeters.h"

#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "core/threads/ZeLock.h"
#include "dsp/ZePitchDetector.h"
#include "graphs/ZeGraphEditor.h"
#include "graphs/ZeGraphStore_Internal.h"
#include "graphs/meters/ZeMeterSettings.h"
#include "graphs/meters/ZeMeterSource.h"
#include "gui/ZeControl.h"
#include "io/xml/ZeXMLElement.h"
#include "io/xml/ZeXMLElementPtr.h"
#include "platform/ZeWindowMessages.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// The tolerance that StoreDouble hands to StoreAttribute for the seconds per pixel and the guide
// values.
constexpr double kDoubleTolerance = 1e-10;

using ze::detail::StoreAttribute;
using PanelLock = ze::detail::OptionalLockGuard;

void StoreDouble(ZeXMLElement& e, bool saving, const ZeString& name, double& value, double defaultValue)
{
    StoreAttribute(e, saving, name, value, defaultValue, kDoubleTolerance);
}

// A guide value: its attribute, or the "value" of a sub-element of the same name (which wins).
void StoreGuide(ZeXMLElement& e, bool saving, const ZeString& name, double& value)
{
    StoreDouble(e, saving, name, value, 1.0);
    // Saving ends here: the sub-element form is only ever read, and only a load may replace the
    // value.
    if (saving)
        return;
    if (ZeXMLElement* sub = e.FindSubItem(name))
        if (sub->HasAttribute(ZeHashedString(ZeString("value"))))
            value = sub->GetAttribute().ToDouble();
    // A guide that is no number or infinite has no place on the graph: it goes back to its default.
    if (!std::isfinite(value))
        value = 1.0;
}

// Stores one display or graph meter in its sub-element; a saved sub-element left empty goes again.
void StoreItem(ZeXMLElement& e, const ZeStoreContext& context, ZeMeterSettings& item, char suffix,
               ZeGraphMeterSettings* graphMeter)
{
    // The suffix keeps a display and a graph meter of the same name in separate sub-elements.
    const ZeString key = ZeMeters::GetStoreKey(item.name, suffix);
    if (context.IsSaving())
    {
        ZeXMLElementPtr sub(e.FindOrAddSubItem(key));
        ZeStoreContext subContext = context.Sub(sub.Get());
        item.Store(subContext);
        return;
    }
    // Loading looks the sub-element up without adding it. When it is absent, a graph meter falls
    // back to its defaults, while a display (graphMeter is null) keeps the values it has.
    if (ZeXMLElement* sub = e.FindSubItem(key))
    {
        ZeStoreContext subContext = context.Sub(sub);
        item.Store(subContext);
    }
    else if (graphMeter)
        graphMeter->RestoreDefaults();
}

// The array still holds deleted pointers until Clear runs, so an item's destructor must not walk
// the panel's lists.
template <class T> void DeleteItems(ZeArray<T*>& items) noexcept
{
    for (T* item : items)
        delete item;
    items.Clear();
}
} // namespace

// [Construction and lists]

ZeMeters::ZeMeters()
    : pending(std::make_unique<ZeXMLElement>(ZeString("Meters")))
{
    for (int32_t k = 0; k < 4; ++k)
    {
        guideMarkers[k].colorIndex = 2;
        // The markers point at the panel's own values, so a guide changed by Store needs no
        // copying into its marker. The pointers stay valid because the panel cannot be copied.
        guideMarkers[k].value = &guideValues[k];
    }
}

ZeMeters::~ZeMeters()
{
    // Handlers come off first, so that events raised while the windows are taken down do not reach
    // a panel in destruction.
    UnsubscribeAll();
    DeleteSettingsWindow();
    // An open pop-up holds the panel's controls; it goes with the panel.
    DeletePopupWindow();
    DeleteLists();
}

void ZeMeters::DeleteLists() noexcept
{
    // Displays and graph meters borrow their sources, so they go before the sources they point at.
    DeleteItems(m_meters);
    DeleteItems(m_graphMeters);
    DeleteItems(m_sources);
}

void ZeMeters::AddSource(ZeMeterSource* source)
{
    m_sources.Add(source);
    // TransformLevel takes the level floor from this link; without it a source maps on the fixed
    // -40 dB range.
    source->owner = this;
}

// Only records the meter. It learns channels and rate at the next PushChannelsAndRate and joins
// the editor in FinishBuild.
void ZeMeters::AddGraphMeter(ZeGraphMeterSettings* graphMeter)
{
    m_graphMeters.Add(graphMeter);
    graphMeter->owner = this;
}

// [Channels, rate and buffers]

void ZeMeters::SetChannelCount(int32_t count)
{
    // Keeps the window of shown channels inside the count. With 12 channels, a maximum of 8 and
    // firstChannel 6, it becomes 4 and channelCount 8; with 2 channels the difference is negative
    // and firstChannel becomes 0. Nothing is pushed to sources or displays here.
    firstChannel = std::max(0, std::min(firstChannel, count - maximumChannels));
    channelCount = std::min(count, maximumChannels);
}

void ZeMeters::UpdateSamplesPerPixel() noexcept
{
    const double n = std::round(secondsPerPixel * sampleRate);
    // At 0.005 s and 48000 Hz this gives 240. A rate not yet set gives 0, and a value that is no
    // number fails both comparisons; these, like values too large for int32_t, end as 1, so the
    // result is never below 1.
    samplesPerPixel = n >= 1.0 && n < 2147483647.0 ? static_cast<int32_t>(n) : 1;
}

void ZeMeters::SetTimeResolution(int32_t channels, double rate)
{
    // The count comes first because SetSampleRate pushes channelCount on to the sources and
    // displays; the other way round they would get the old one.
    SetChannelCount(channels);
    SetSampleRate(rate);
}

void ZeMeters::SetSampleRate(double rate)
{
    sampleRate = rate;
    UpdateSamplesPerPixel();
    PushChannelsAndRate();
    SetupPitchDetector();
    Repaint();
}

void ZeMeters::PushChannelsAndRate()
{
    // Below 1 the rate counts as not known yet, and nobody is told anything; a later SetSampleRate
    // pushes count and rate together.
    if (sampleRate < 1.0)
        return;
    for (ZeMeterSource* s : m_sources)
        s->SetChannels(channelCount, sampleRate);
    for (ZeMeterSettings* m : m_meters)
        m->SetChannelCount(channelCount, sampleRate);
    for (ZeGraphMeterSettings* g : m_graphMeters)
        g->SetChannelCount(channelCount, sampleRate);
}

float* ZeMeters::GetSilentBuffer(int32_t n)
{
    // The buffer only grows. Growing may move it, so a pointer from an earlier call must not be
    // kept across a larger request.
    if (n > 0 && static_cast<size_t>(n) > m_silentBuffer.size())
        m_silentBuffer.resize(static_cast<size_t>(n), 0.0f);
    return m_silentBuffer.data();
}

const float* const* ZeMeters::GetSilentInputs(int32_t n, int32_t channels)
{
    // Asks for at least one float, so the pointers are not null even for n = 0. All channels share
    // the one buffer, and the returned array holds until the next call.
    const float* buffer = GetSilentBuffer(std::max(n, 1));
    m_silentInputs.assign(static_cast<size_t>(std::max(channels, 0)), buffer);
    return m_silentInputs.data();
}

// [Gates and the periodic update]

bool ZeMeters::IsActive() const noexcept
{
    // An open pop-up counts as visible, since the panel's own place may be off screen while its
    // controls are in the pop-up.
    return built && !freeze && enabled && (onScreen || popupWindow != nullptr);
}

bool ZeMeters::IsMeterFed(const ZeMeterSettings& meter) const noexcept
{
    // With a parent, the mode flag selects the time graph and the bars go unfed. Without one, both
    // kinds of display are fed whatever the mode.
    return IsActive() && !(*mode && parentControl) && meter.available;
}

bool ZeMeters::IsGraphFed(const ZeMeterSettings& graphMeter) const noexcept
{
    // processHiddenGraphs overrides the mode, shown and available tests, but not IsActive: a
    // frozen or disabled panel feeds nothing.
    return IsActive() &&
           (processHiddenGraphs || ((*mode || !parentControl) && graphMeter.shown && graphMeter.available));
}

void ZeMeters::UpdateDisplay()
{
    if (sampleRate < 1.0)
        return;
    if (parentControl)
    {
        ZeSize s = parentControl->GetShownSize();
        // Must be renewed before the IsActive test, which reads it; otherwise a panel once hidden
        // would never become active again. Without a parent the flag keeps its value.
        onScreen = s.width > 0 && s.height > 0 && parentControl->IsVisibleWithParents(true);
    }
    if (!IsActive())
        return;
    if (!parentControl || *mode)
        for (ZeGraphMeterSettings* g : m_graphMeters)
            g->Update();
    // Starts true only for the bar view in a parent; a single display that answers false makes the
    // whole panel repaint.
    bool selfInvalidating = parentControl && !*mode;
    if (!parentControl || !*mode)
        for (ZeMeterSettings* m : m_meters)
        {
            m->Update();
            selfInvalidating = selfInvalidating && m->InvalidatesChanges();
        }
    // The bar panel's displays invalidate what they changed, so a still panel costs no paint; the
    // time graph scrolls, and other displays may not say what they changed: they repaint it all.
    if (!selfInvalidating)
        Repaint();
}

void ZeMeters::Repaint()
{
    if (hostControl)
        hostControl->Invalidate();
    if (externalEditor)
        externalEditor->Invalidate();
}

// [Resets and layout]

void ZeMeters::ResetMeters()
{
    {
        // Taken before the first reset, so a failed lock leaves every meter as it was; the inner
        // scope releases it before the repaint.
        PanelLock guard(lock);
        for (ZeMeterSource* s : m_sources)
            s->Reset();
        for (ZeMeterSettings* m : m_meters)
            m->Reset();
    }
    Repaint();
}

void ZeMeters::ResetHistory()
{
    {
        PanelLock guard(lock);
        // Starts the histories at pixel 0, unlike RestartHistoryAtPosition, which uses the current
        // position.
        for (ZeMeterSource* s : m_sources)
            s->RestartHistory(0);
        for (ZeGraphMeterSettings* g : m_graphMeters)
            g->Reset();
    }
    Repaint();
}

void ZeMeters::RestartHistoryAtPosition()
{
    // Meets SetHistoryPosition's demand that the caller holds the lock.
    PanelLock guard(lock);
    SetHistoryPosition(position);
}

void ZeMeters::SetHistoryPosition(int32_t historyPosition)
{
    for (ZeMeterSource* s : m_sources)
        s->RestartHistory(historyPosition);
}

void ZeMeters::RepaintWindowOf(ZeControl* control)
{
    if (control && control->window)
        control->window->RequestRepaint();
}

void ZeMeters::Relayout()
{
    // Displays are laid out only once the panel is built, which is why FinishBuild sets the flag
    // before it calls this.
    if (built)
    {
        for (ZeMeterSettings* m : m_meters)
            m->UpdateLayout();
        for (ZeGraphMeterSettings* g : m_graphMeters)
            g->UpdateLayout();
    }
    if (metersPanel && metersPanel->window)
    {
        metersPanel->window->RequestLayout();
        RepaintWindowOf(metersPanel);
    }
}

// Brings views, axes and samples per pixel in line with values that Store wrote directly. Store
// does not call it on a built panel, so whoever loads has to.
void ZeMeters::RefreshAfterLoad()
{
    UpdateViews();
    UpdateGraphAxes();
    UpdateSamplesPerPixel();
    Relayout();
}

void ZeMeters::OnMeterClicked(ZeMeterSettings& meter, uint8_t modifiers)
{
    // A display that belongs to another panel, or to none, is reset alone even without Ctrl.
    if ((modifiers & kModifierControl) == 0 && meter.owner == this)
    {
        ResetMeters();
        return;
    }
    meter.Reset();
}

// [Settings]

ZeString ZeMeters::GetStoreKey(const ZeString& name, char suffix)
{
    // "Peak L/R 2" with 'M' becomes "PeakLR2M". Case is kept, but "A-B" and "A B" both give "ABM",
    // so names in one list must differ in their letters or digits.
    std::string kept;
    for (int32_t i = 0; i < name.Length(); ++i)
    {
        const char16_t c = name[i];
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            kept.push_back(static_cast<char>(c));
    }
    kept.push_back(suffix);
    return ZeString::FromUTF8(kept);
}

void ZeMeters::Store(ZeStoreContext& context)
{
    ZeXMLElement& e = *context.element;
    const bool saving = context.IsSaving();
    // Before the build there are no displays to load into, so the settings are kept whole: a load
    // waits in pending for FinishBuild, and a save hands the kept element back.
    if (!built)
    {
        if (saving)
            e.Assign(*pending);
        else
        {
            // Assign takes over the content of whatever element was given; the name is put back so
            // that pending keeps its own.
            const ZeString name = pending->GetName();
            pending->Assign(e);
            pending->SetName(name);
            pendingSet = true;
        }
        return;
    }
    StoreDouble(e, saving, ZeString("SecondsPerPixel"), secondsPerPixel, kDefaultSecondsPerPixel);
    if (!saving)
    {
        // A damaged value would stay: the speed steps only scale what is there.
        secondsPerPixel = LimitSecondsPerPixel(secondsPerPixel);
        UpdateSamplesPerPixel();
    }
    // Optional settings are read and written only where the panel offers them; elsewhere the
    // member keeps its value.
    if (features & kDetectFeature)
        StoreAttribute(e, saving, ZeString("DetectSecondsPerPixel"), detect, false);
    if (features & kTempoSyncFeature)
        StoreAttribute(e, saving, ZeString("TempoSyncValue"), tempoSyncValue, 0);
    if (parentControl && (buttons & kTimeGraphButtons))
        StoreAttribute(e, saving, ZeString("Mode"), *mode, false);
    StoreAttribute(e, saving, ZeString("Enabled"), enabled, true);
    if (staticModeButtonOffered)
        StoreAttribute(e, saving, ZeString("TimeGraphStatic"), staticMode, true);
    StoreAttribute(e, saving, ZeString("ProcessHiddenGraphs"), processHiddenGraphs, false);
    for (int32_t k = 0; k < 4; ++k)
        StoreGuide(e, saving, ZeString::FromUTF8("Guide" + std::to_string(k)), guideValues[k]);
    for (ZeMeterSettings* m : m_meters)
        StoreItem(e, context, *m, 'M', nullptr);
    for (ZeGraphMeterSettings* g : m_graphMeters)
        StoreItem(e, context, *g, 'T', g);
}

// [Life of the controls]

void ZeMeters::FinishBuild()
{
    EndGroup();
    // Comes before built is set, because built opens the gates: sources must know channels and
    // rate before the first block reaches them.
    PushChannelsAndRate();
    built = true;
    if (timeGraphEditor)
    {
        positionMarker.flags &= static_cast<uint8_t>(~ZeGraph::kInteractive);
        timeGraphEditor->AddGraph(&positionMarker, true);
        // The comparison answers 1 only when a has the larger orderValue, as 3 against 1, and 0
        // for equal ones. The meters join the editor in the sorted order.
        m_graphMeters.Sort([](const ZeGraphMeterSettings* a, const ZeGraphMeterSettings* b)
                           { return a->orderValue > b->orderValue ? 1 : 0; });
        for (ZeGraphMeterSettings* g : m_graphMeters)
            g->AttachToEditor(timeGraphEditor);
    }
    // Has to follow built = true, or Store would copy pending into itself instead of applying it.
    // The graph meters are already attached when their settings arrive.
    if (pendingSet)
    {
        ZeStoreContext load{0, pending.get()};
        Store(load);
        pendingSet = false;
        RefreshAfterLoad();
    }
    Relayout();
}

void ZeMeters::DeletePopupWindow() noexcept
{
    ZeControl* w = popupWindow;
    if (!w)
        return;
    // Cleared before the window is taken down, so code that runs meanwhile finds no pop-up and a
    // repeated call does nothing.
    popupWindow = nullptr;
    // Hiding a pop-up would close it into the panel; taken down, it only saves its state file.
    w->NotifyEvent.RemoveHandlersOf(this);
    w->HideShownWindow();
    delete w;
}

void ZeMeters::DeleteSettingsWindow() noexcept
{
    ZeControl* const w = settingsWindow;
    if (!w)
        return;
    // As with the pop-up, the member is cleared before hiding, so a nested call returns at once.
    settingsWindow = nullptr;
    w->HideShownWindow();
    delete w;
}

void ZeMeters::DestroyGUI()
{
    DeleteSettingsWindow();
    hostControl = nullptr;
    externalEditor = nullptr;
    if (built)
    {
        // Saved while built is still true and the displays still exist; afterwards Store would
        // only return the old pending content. The next FinishBuild loads these settings into the
        // new displays.
        ZeXMLElement saved(ZeString("Meters"));
        ZeStoreContext save{ZeStoreContext::kSaving, &saved};
        Store(save);
        pending->Assign(saved);
        pendingSet = true;
    }
    PanelLock guard(lock);
    // Closes the gates for the audio thread; the lock is held until the lists are deleted at the
    // end.
    built = false;
    if (popupWindow)
    {
        DeletePopupWindow();
        popupView = nullptr;
    }
    m_closedPopup.reset();
    if (timeGraphEditor)
    {
        // The editor dies with the owner's window; the embedded graphs leave it now.
        timeGraphEditor->ForgetGraph(&positionMarker);
        for (ZeHorizontalMarkerGraph& marker : guideMarkers)
            timeGraphEditor->ForgetGraph(&marker);
    }
    // The controls belong to the owner's window, so the pointers are only cleared, not deleted.
    parentControl = nullptr;
    controlsPanel = timeGraphControlsPanel = disabledPanel = metersPanel = nullptr;
    controlsLayout = timeGraphControlsLayout = rowsLayout = viewsLayout = nullptr;
    openGroup = nullptr;
    timeGraphEditor = nullptr;
    freezeButton = switchButton = popupButton = nullptr;
    timeGraphButtons.Clear();
    groupContainer = nullptr;
    groupSideLayout = nullptr;
    DeleteLists();
}

void ZeMeters::MoveTo(ZeControl* control)
{
    if (!built || !parentControl || !control || parentControl == control)
        return;
    // While the pop-up is open the controls live there, so only the new parent is recorded;
    // otherwise they move along and the host changes with them.
    if (!popupWindow)
    {
        parentControl->MoveChildrenTo(control, true);
        hostControl = control;
    }
    parentControl = control;
}
