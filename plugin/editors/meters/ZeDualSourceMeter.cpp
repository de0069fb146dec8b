// ZeDualSourceMeter and ZeBandMeterGroup: two-source bars and the band meter group.
#include "plugin/editors/meters/ZeDualSourceMeter.h"

#include "controls/ZeButton.h"
#include "drawing/ZeContent.h"
#include "graphs/ZeGraphStore_Internal.h"
#include "graphs/meters/ZeLevelBar.h"
#include "graphs/meters/ZeMeterSource.h"
#include "graphs/meters/ZeMeters.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/editors/meters/ZePluginMeterSource.h"

#include <algorithm>

namespace
{
/// The content flags of a meter's value text (centred, no repaint of its own).
constexpr uint8_t kDualValueTextFlags = 24;
/// Keeps a visible bar when both ends are equal.
constexpr double kDualBarMinimum = 0.01;
} // namespace

// [ZeDualSourceMeter]

ZeDualSourceMeter::ZeDualSourceMeter(const ZeString& meterName, ZeMeterSource* primary, ZeMeterSource* secondary,
                                     const ZeString& caption, bool showSecondaryDefault, uint32_t optionBits)
    : ZeChannelMeterSettings(meterName)
    , secondarySource(secondary)
    , displaySecondaryDefault(showSecondaryDefault)
    , options(optionBits)
{
    source = primary;
    hasSecondaryValue = secondary != nullptr;
    secondaryCaption = caption;
    displaySecondary = showSecondaryDefault;
    // One record is kept even when channelCount is zero or negative; a negative count cast
    // straight to size_t would ask for a huge vector.
    m_bars.resize(static_cast<size_t>(std::max(channelCount, 1)));
}

ZeDualSourceMeter::~ZeDualSourceMeter() = default;

void ZeDualSourceMeter::Store(ZeStoreContext& context)
{
    ZeChannelMeterSettings::Store(context);
    ze::detail::StoreAttribute(*context.element, context.IsSaving(), ZeString("DisplaySource2"), displaySecondary,
                               displaySecondaryDefault);
}

// Only the flags flip here; bars and texts are not touched, so the new choice shows at the next
// Update. Any other command is answered with false and is not passed to the base class.
bool ZeDualSourceMeter::OnMenuCommand(int64_t command)
{
    if (command == kSecondaryValueCommand)
    {
        displaySecondary = !displaySecondary;
        return true;
    }
    if (command == kMaximumValueCommand)
    {
        displayMaximum = !displayMaximum;
        return true;
    }
    return false;
}

void ZeDualSourceMeter::SetChannelCount(int32_t channels, double sampleRate)
{
    // The base call comes first because the resize below reads the channelCount member. Records of
    // channels that remain keep their values, and added ones start with both ends at 0.
    ZeChannelMeterSettings::SetChannelCount(channels, sampleRate);
    m_bars.resize(static_cast<size_t>(std::max(channelCount, 1)));
}

ZeControl* ZeDualSourceMeter::CreateControl(ZeControl* parent)
{
    ZeControl* made = ZeChannelMeterSettings::CreateControl(parent);
    // The level zone paints the range; the peak line of the single-source bar has no meaning here.
    for (auto& zone : peakZones)
        zone->enabled = false;
    for (auto& zone : peakZones3)
        zone->enabled = false;
    // Records written while there were no level zones never reached one, because SyncZone returns
    // early then. Copying them all here lets the fresh zones start from the current ranges.
    for (size_t i = 0; i < m_bars.size(); ++i)
        SyncZone(i);
    return made;
}

// Applies the source's own transform first and this meter's second. Both ends of a bar pass
// through the same second step, so WriteBar compares them on one scale.
double ZeDualSourceMeter::Mapped(const ZeMeterSource& from, double value)
{
    return TransformValue(from.TransformValue(value));
}

// Falls back to the primary source when the switch is off or there is no secondary. It
// dereferences source, so callers must have checked that pointer, as Update does.
ZeMeterSource& ZeDualSourceMeter::TextSource()
{
    return displaySecondary && secondarySource ? *secondarySource : *source;
}

void ZeDualSourceMeter::Update()
{
    const int32_t n = channelCount;
    if (n <= 0 || !source)
        return;
    // Without a secondary source both ends read the same value, so in the absolute variant the bar
    // shrinks to the minimum length instead of vanishing.
    ZeMeterSource& second = secondarySource ? *secondarySource : *source;
    const bool compact = (options & kCompactText) != 0;
    if (n == 1)
    {
        // A single channel uses the source's overall readings, without an index, and the one
        // valueBox; several channels use the indexed readings and the text buttons of their bars.
        SetBarRange(0, Mapped(*source, source->GetValue()), Mapped(second, second.GetValue()));
        if ((options & kSingleValueText) && valueBox)
        {
            ZeMeterSource& from = TextSource();
            ZeString text;
            from.FormatValue(text, displayMaximum ? from.GetMaximum() : from.GetDisplayValue(), compact);
            valueBox->SetContentNoRepaint(ZeContentPtr(text, kDualValueTextFlags));
        }
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        SetBarRange(i, Mapped(*source, source->GetValue(i)), Mapped(second, second.GetValue(i)));
    // The bars have already been moved at this point, so the option switches off the channel texts
    // alone.
    if (!(options & kChannelValueTexts))
        return;
    ZeMeterSource& from = TextSource();
    // The number of bar controls can differ from the channel count, so the smaller of the two
    // bounds the access to bars.
    const int32_t shown = std::min(n, bars.Count());
    for (int32_t i = 0; i < shown; ++i)
        if (bars[i]->textButton)
        {
            ZeString text;
            from.FormatValue(text, displayMaximum ? from.GetMaximum(i) : from.GetDisplayValue(i), compact);
            bars[i]->textButton->SetContentNoRepaint(ZeContentPtr(text, kDualValueTextFlags));
        }
}

void ZeDualSourceMeter::SetBarRange(int32_t channel, double a, double b)
{
    WriteBar(channel, a, b);
}

// Orders the two ends and keeps them apart. With a = 0.8 and b = 0.5 the record gets mode 2 and
// runs from 0.51 to 0.8; with a = 0.3 and b = 0.6 it gets mode 3 and runs from 0.29 to 0.6. Equal
// ends of 0.5 give lower 0.51 and upper 0.5, so lower can exceed upper. A channel without a record
// is ignored.
void ZeDualSourceMeter::WriteBar(int32_t channel, double a, double b)
{
    if (channel < 0 || static_cast<size_t>(channel) >= m_bars.size())
        return;
    BarRecord& bar = m_bars[static_cast<size_t>(channel)];
    bar.first = false;
    double lower = 0.0;
    double upper = 0.0;
    if (a >= b)
    {
        bar.mode = 2;
        lower = b + kDualBarMinimum;
        upper = a;
    }
    else
    {
        bar.mode = 3;
        lower = a - kDualBarMinimum;
        upper = b;
    }
    bar.lower = lower;
    bar.changed = true;
    if (bar.upper != upper)
        bar.upper = upper;
    SyncZone(static_cast<size_t>(channel));
}

// Does nothing while the channel has no level zone, so records can be written before the control
// is created; CreateControl catches up afterwards.
void ZeDualSourceMeter::SyncZone(size_t channel)
{
    if (channel >= levelZones.size() || channel >= m_bars.size())
        return;
    const BarRecord& bar = m_bars[channel];
    ZeLevelBar::TwoColourZone& zone = *levelZones[channel];
    zone.boundStart.Get() = bar.lower;
    zone.boundStart.assigned = true;
    zone.boundEnd.Get() = bar.upper;
    zone.boundEnd.assigned = true;
    // A band reaching down from the primary value is painted in the zone's upper colour, one
    // reaching up in its lower colour.
    zone.split = bar.mode == 2 ? std::min(bar.lower, bar.upper) : std::max(bar.lower, bar.upper);
}

// The pointer refers into m_bars, so it must not be kept across SetChannelCount, which may
// reallocate the records.
const ZeDualSourceMeter::BarRecord* ZeDualSourceMeter::GetBar(int32_t channel) const noexcept
{
    if (channel < 0 || static_cast<size_t>(channel) >= m_bars.size())
        return nullptr;
    return &m_bars[static_cast<size_t>(channel)];
}

void ZeRelativeDualSourceMeter::SetBarRange(int32_t channel, double a, double b)
{
    // A second value of 1 means no change, and anything less moves the end down by the difference:
    // a = 0.8 and b = 0.7 give 0.5, which WriteBar stores as a mode 2 band from 0.51 to 0.8.
    WriteBar(channel, a, a + b - 1.0);
}

// [ZeBandMeterGroup]

ZeBandMeterGroup::ZeBandMeterGroup(ZeMeterSettings* first, ZeMeterSettings* second, ZeMeterSettings* third,
                                   ZePluginMeterSource* sourceA, ZePluginMeterSource* sourceB)
    : active(true)
    , meters{first, second, third}
    , sources{sourceA, sourceB}
{
}

// Sets both flags together, whereas SetEnabled changes available and leaves shown as it was.
void ZeBandMeterGroup::SetVisible(bool visible)
{
    if (!active)
        return;
    for (ZeMeterSettings* meter : meters)
        if (meter)
            meter->available = meter->shown = visible;
}

// Reads one colour word through the pointer, not an array. The loop starts at 1 to leave the first
// meter alone, and the cast skips null entries and meters that are not graph views.
void ZeBandMeterGroup::SetSizes(const int32_t* size)
{
    if (!active || !size)
        return;
    for (size_t i = 1; i < meters.size(); ++i)
        if (auto* view = dynamic_cast<ZeGraphMeterSettings*>(meters[i]))
            view->color = view->colorDefault = ZeColor::FromUInt32(static_cast<uint32_t>(*size));
}

void ZeBandMeterGroup::SetSize(int32_t size)
{
    if (!active)
        return;
    for (size_t i = 1; i < meters.size(); ++i)
        if (auto* view = dynamic_cast<ZeGraphMeterSettings*>(meters[i]))
            view->hasColor = size != 0;
}

// The names cross over: this setter writes textB, while SetTextB writes category.
void ZeBandMeterGroup::SetTextA(const ZeString& text)
{
    if (!active)
        return;
    for (ZeMeterSettings* meter : meters)
        if (meter)
            meter->textB = text;
}

void ZeBandMeterGroup::SetTextB(const ZeString& text)
{
    if (!active)
        return;
    for (ZeMeterSettings* meter : meters)
        if (meter)
            meter->category = text;
}

void ZeBandMeterGroup::SetEnabled(int32_t enabled)
{
    if (!active)
        return;
    for (ZeMeterSettings* meter : meters)
        if (meter)
            meter->available = enabled != 0;
}

// The first meter alone receives the command, and its answer becomes the group's answer.
bool ZeBandMeterGroup::OnMenuCommand(int64_t command)
{
    if (!active || !meters[0])
        return false;
    return meters[0]->OnMenuCommand(command);
}

// Decides whether a push goes through; null makes the callers drop the data. The index must be 0
// or 1, as the array access comes before any test. For 1 the partner is meters[2], and the source
// is fed if the panel feeds either the first meter or that graph.
ZePluginMeterSource* ZeBandMeterGroup::FedSource(int32_t which) const noexcept
{
    ZePluginMeterSource* fed = sources[static_cast<size_t>(which)];
    if (!active || !fed || !meters[0])
        return nullptr;
    const ZeMeters* panel = meters[0]->owner;
    if (!panel)
        return nullptr;
    const ZeMeterSettings* other = meters[static_cast<size_t>(which) + 1];
    if (panel->IsMeterFed(*meters[0]) || (other && panel->IsGraphFed(*other)))
        return fed;
    return nullptr;
}

void ZeBandMeterGroup::PushValuesTo(int32_t which, int32_t index, const float* samples, int32_t count) noexcept
{
    if (ZePluginMeterSource* fed = FedSource(which))
        fed->PushChannel(index, samples, count);
}

void ZeBandMeterGroup::PushValueTo(int32_t which, int32_t channel, double level, int32_t count) noexcept
{
    if (ZePluginMeterSource* fed = FedSource(which))
        fed->PushValue(channel, level, count);
}

void ZeBandMeterGroup::PushChannelsTo(int32_t which, const float* const* channels, int32_t count,
                                      int32_t channelCount) noexcept
{
    // The block is cut to the first meter's channel count, so 6 incoming channels on a stereo
    // meter push 2. FedSource returns non-null only when meters[0] is set, which this dereference
    // relies on.
    if (ZePluginMeterSource* fed = FedSource(which))
        fed->PushBlock(channels, count, std::min(channelCount, meters[0]->channelCount));
}

void ZeBandMeterGroup::PushValues(int32_t index, const float* samples, int32_t count) noexcept
{
    PushValuesTo(0, index, samples, count);
}

void ZeBandMeterGroup::PushValue(int32_t channel, double level, int32_t count) noexcept
{
    PushValueTo(0, channel, level, count);
}

void ZeBandMeterGroup::PushChannels(const float* const* channels, int32_t count, int32_t channelCount) noexcept
{
    PushChannelsTo(0, channels, count, channelCount);
}

void ZeBandMeterGroup::PushValues2(int32_t index, const float* samples, int32_t count) noexcept
{
    PushValuesTo(1, index, samples, count);
}

void ZeBandMeterGroup::PushValue2(int32_t channel, double level, int32_t count) noexcept
{
    PushValueTo(1, channel, level, count);
}

void ZeBandMeterGroup::PushChannels2(const float* const* channels, int32_t count, int32_t channelCount) noexcept
{
    PushChannelsTo(1, channels, count, channelCount);
}
