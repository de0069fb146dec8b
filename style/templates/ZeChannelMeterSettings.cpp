// ZeChannelMeterSettings: refreshing bars and labels from the source, and the channel markers.
#include "style/templates/ZeChannelMeterSettings.h"

#include "controls/ZeStatic.h"
#include "drawing/ZeContent.h"

namespace
{
// Writes the value when it differs; the changed flag is set in any case.
void SetBound(double& target, bool& changed, double value) noexcept
{
    if (target != value)
        target = value;
    changed = true;
}

void SetLabel(ZeStatic* label, const ZeString& text)
{
    if (label != nullptr)
        label->SetContentNoRepaint(ZeContentPtr(text, 24));
}
} // namespace

ZeChannelMeterSettings::ZeChannelMeterSettings(ZeMeterSource* meterSource) : source(meterSource) {}

ZeChannelMeterSettings::~ZeChannelMeterSettings() = default;

void ZeChannelMeterSettings::SetBarCount(int32_t count)
{
    // A negative count is taken as 0, which keeps the conversion to size_t from giving a huge
    // size.
    m_barCount = count < 0 ? 0 : count;
    const auto n = static_cast<size_t>(m_barCount);
    levelMarkers.resize(n);
    peakMarkers.resize(n);
    levelMarkers3.resize(n);
    peakMarkers3.resize(n);
    // New slots start as null and are skipped by Refresh. Shrinking drops only the pointers, as
    // the labels belong to someone else.
    channelLabels.resize(n, nullptr);
}

void ZeChannelMeterSettings::Refresh()
{
    if (source == nullptr)
        return;
    // With no channels, the bars and labels keep what they last showed.
    const int32_t n = source->GetChannelCount();
    if (n <= 0)
        return;
    const bool format = (displayFlags & kTextFormat) != 0;
    // A one-channel source answers -1 to the per-channel calls, so the whole-meter calls are used.
    // Only bar 0 moves, even if more bars exist.
    if (n == 1)
    {
        if (m_barCount > 0)
            SetBar(0, GetBarPosition(source->ToDisplayValue(source->GetLevel())),
                   GetBarPosition(source->ToDisplayValue(source->GetPeak())));
        if ((displayFlags & kShowValueLabel) && valueLabel != nullptr)
            SetLabel(valueLabel,
                     GetValueText(showMaximum ? source->GetHeldMaximum() : source->GetCurrentValue(), format));
        return;
    }
    // The loop is bounded by m_barCount, not by the source's channel count, so SetBarCount has to
    // be kept in step with the source.
    for (int32_t i = 0; i < m_barCount; ++i)
        SetBar(i, GetBarPosition(source->ToDisplayValue(source->GetChannelLevel(i))),
               GetBarPosition(source->ToDisplayValue(source->GetChannelPeak(i))));
    if ((displayFlags & kShowChannelLabels) == 0)
        return;
    // channelLabels is public and can be resized from outside, so its own size is checked as well.
    for (int32_t i = 0; i < m_barCount && i < static_cast<int32_t>(channelLabels.size()); ++i)
    {
        ZeStatic* label = channelLabels[static_cast<size_t>(i)];
        if (label == nullptr)
            continue;
        const double value = showMaximum ? source->GetChannelHeldMaximum(i) : source->GetChannelCurrentValue(i);
        // Asks the source directly, so an override of this class's GetValueText affects the
        // whole-meter label but not these.
        SetLabel(label, source->GetValueText(value, format));
    }
}

ZeString ZeChannelMeterSettings::GetValueText(double value, bool format)
{
    return source != nullptr ? source->GetValueText(value, format) : ZeString();
}

double ZeChannelMeterSettings::GetBarPosition(double displayValue)
{
    return displayValue;
}

void ZeChannelMeterSettings::SetBar(int32_t index, double level, double peak)
{
    // Refresh moves bars only through this call, so a derived class can override it to show them
    // in another way.
    SetChannelValues(index, level, peak);
}

void ZeChannelMeterSettings::ResetChannelMarkers(int32_t channel)
{
    // Valid channels run from 0 to m_barCount - 1; others are ignored.
    if (channel < 0 || channel >= m_barCount)
        return;
    const auto c = static_cast<size_t>(channel);
    if (twoZoneMarkers)
    {
        levelMarkers[c].threshold = kHighThreshold;
        peakMarkers[c].threshold = kHighThreshold;
    }
    if (threeZoneMarkers)
    {
        for (ZeRangeMarkerThreeZones* m : {&levelMarkers3[c], &peakMarkers3[c]})
        {
            m->threshold1 = kLowThreshold;
            m->threshold2 = kHighThreshold;
        }
    }
}

void ZeChannelMeterSettings::SetChannelValues(int32_t channel, double level, double peak)
{
    if (channel < 0 || channel >= m_barCount)
        return;
    // Markers added by SetBarCount start with thresholds of 0, so they are set here before the
    // values are shown.
    ResetChannelMarkers(channel);
    const auto c = static_cast<size_t>(channel);
    // The peak shows as a thin band.
    const double peakEnd = peak + 0.00001;
    // The two marker sets are independent: with both switched on, both get the same values.
    if (twoZoneMarkers)
    {
        // Only the end of the level marker moves; its start keeps its value, 0 by default. A level
        // of 0.6 and a peak of 0.8 give a bar from 0 to 0.6 and a band from 0.8 to 0.80001.
        SetBound(levelMarkers[c].end, levelMarkers[c].endChanged, level);
        SetBound(peakMarkers[c].start, peakMarkers[c].startChanged, peak);
        SetBound(peakMarkers[c].end, peakMarkers[c].endChanged, peakEnd);
    }
    if (threeZoneMarkers)
    {
        SetBound(levelMarkers3[c].end, levelMarkers3[c].endChanged, level);
        SetBound(peakMarkers3[c].start, peakMarkers3[c].startChanged, peak);
        SetBound(peakMarkers3[c].end, peakMarkers3[c].endChanged, peakEnd);
    }
}
