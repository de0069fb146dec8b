// ZeMeterSettings, ZeChannelMeterSettings and ZeGraphMeterSettings: stored settings, the menu item,
// the bar display's content and its update.
#include "graphs/meters/ZeMeterSettings.h"

#include "controls/ZeButton.h"
#include "controls/ZeStatic.h"
#include "controls/menus/ZeMenu.h"
#include "controls/panels/ZePanel.h"
#include "drawing/ZeContent.h"
#include "drawing/ZeStandardIconNames.h"
#include "graphs/ZeGraphStore_Internal.h"
#include "graphs/meters/ZeMeterSource.h"
#include "graphs/meters/ZeMeters.h"
#include "gui/layouts/ZeLayout.h"
#include "io/xml/ZeXMLElement.h"

#include <algorithm>
#include <string>

namespace
{
// Holds a meter's display choices and, for channel meters, builds a panel of level bars and feeds
// it from a measuring source. CreateControl makes the panel and BuildContent fills it with a
// caption, a value box or texts on the bars, and one bar per channel with its zones. At each
// Update, Refresh reads the source, writes the levels and peaks into the values the zones are
// bound to and renews the texts, and then each bar repaints only if its look changed. Bars, zones
// and kept texts are matched by channel index. Source and owner may both be null, in which case
// defaults apply.
constexpr uint8_t kButtonTextFlags = 24;
// A peak is drawn as a band this thin. It must stay above the 1e-6 below which PaintBand drops a
// band as empty.
constexpr double kPeakLineWidth = 1e-5;

// Get gives access to the bound value itself, so the write lands wherever the reference points.
// The assigned mark is set even when the value already matched.
void WriteIfDifferent(ZeValueRef<double>& ref, double value) noexcept
{
    if (ref.Get() != value)
        ref.Get() = value;
    ref.assigned = true;
}
} // namespace

// [ZeMeterSettings]

ZeMeterSettings::ZeMeterSettings(const ZeString& meterName)
    : name(meterName)
{
}

ZeMeterSettings::~ZeMeterSettings() = default;

void ZeMeterSettings::SetChannelCount(int32_t channels, double sampleRate)
{
    (void)sampleRate;
    channelCount = channels;
}

void ZeMeterSettings::Reset()
{
    if (source)
        source->Reset();
}

void ZeMeterSettings::ClearHistory() noexcept
{
    if (source)
        source->ClearHistory();
}

double ZeMeterSettings::ReadSourceLevel(int32_t channel, int32_t mode, int32_t flags)
{
    return source ? source->ReadAndReset(channel, mode, flags) : 0.0;
}

// Without a source the text stays as the caller passed it in. The same string is returned, so the
// call can be used inside an expression.
ZeString& ZeMeterSettings::GetValueText(ZeString& out, double value, bool compact)
{
    if (source)
        source->FormatValue(out, value, compact);
    return out;
}

// One routine serves both saving and loading, as the context decides the direction.
void ZeMeterSettings::Store(ZeStoreContext& context)
{
    ZeXMLElement& e = *context.element;
    // Asked first because FindOrAddSubItem creates the element when it is absent; a source without
    // settings must not leave an empty "Source" behind.
    if (source && source->HasSettings(context))
    {
        ZeStoreContext sub = context.Sub(e.FindOrAddSubItem(ZeString("Source")));
        source->Store(sub);
    }
    ze::detail::StoreAttribute(e, context.IsSaving(), ZeString("DisplayMaximum"), displayMaximum,
                               displayMaximumDefault);
}

void ZeMeterSettings::AddMenuItems(ZeMenu& menu, int32_t request)
{
    // This also withholds the secondary row, which is offered only together with the maximum row.
    if (!source || !source->OffersMaximumItem(request))
        return;
    // Each row shows its hint under the caption, as the meters' own option rows do.
    menu.AddItem(new ZeMenuItem(ZeString("Maximum value"), ZeString::FromUTF8(kMaximumValueHint),
                                displayMaximum ? kZeIconCheckBoxOn : kZeIconCheckBoxOff, kMaximumValueCommand));
    if (hasSecondaryValue)
        menu.AddItem(new ZeMenuItem(secondaryCaption.IsEmpty() ? ZeString("Secondary value") : secondaryCaption,
                                    ZeString::FromUTF8(kSecondaryValueHint),
                                    displaySecondary ? kZeIconCheckBoxOn : kZeIconCheckBoxOff, kSecondaryValueCommand));
}

// Answers true only for a command it carried out; the secondary command on a meter without a
// secondary value falls through to false. Only the flag flips here, and a channel meter shows the
// other value at its next Refresh.
bool ZeMeterSettings::OnMenuCommand(int64_t command)
{
    if (command == kSecondaryValueCommand && hasSecondaryValue)
    {
        displaySecondary = !displaySecondary;
        return true;
    }
    if (command != kMaximumValueCommand)
        return false;
    displayMaximum = !displayMaximum;
    return true;
}

// The base has no display of its own, so callers must be ready for null from kinds that do not
// override this.
ZeControl* ZeMeterSettings::CreateControl(ZeControl* parent)
{
    (void)parent;
    return nullptr;
}

// [ZeChannelMeterSettings]

ZeChannelMeterSettings::ZeChannelMeterSettings(const ZeString& meterName)
    : ZeMeterSettings(meterName)
{
}

ZeChannelMeterSettings::~ZeChannelMeterSettings() = default;

void ZeChannelMeterSettings::SetChannelCount(int32_t channels, double sampleRate)
{
    // Must come first, since the loop below reads the channelCount it stores. Bars are only shown
    // or hidden, never added: with 8 bars built, a count of 2 leaves bars 0 and 1 visible, and a
    // count of 10 still shows 8.
    ZeMeterSettings::SetChannelCount(channels, sampleRate);
    // The bars were made for the channel count of the build; a later count shows its own bars.
    for (int32_t i = 0; i < bars.Count(); ++i)
        bars[i]->SetVisible(i < channelCount);
}

void ZeChannelMeterSettings::UpdateLayout()
{
    if (!panel)
        return;
    panel->SetVisible(available);
    const int32_t sourceChannels = source ? source->GetChannelCount() : channelCount;
    // The panel's share of the space grows by 50 per channel, with a floor of 100: one or two
    // channels get 100, six get 300. The smaller of the two counts decides, so channels the source
    // lacks claim no room.
    const int32_t share = std::max(100, 50 * std::min(sourceChannels, channelCount));
    // Meters laid out as rows are stacked, so their share applies to the height; otherwise they
    // stand side by side and it applies to the width.
    const bool rows = owner && (owner->displayFlags & ZeMeters::kRows) != 0;
    if (rows)
        panel->layoutRatio.y = share;
    else
        panel->layoutRatio.x = share;
}

ZeControl* ZeChannelMeterSettings::CreateControl(ZeControl* parent)
{
    auto* p = new ZePanel(parent, name, false);
    p->controlType = 0;
    // Set before BuildContent, which uses it as the parent of each control it makes.
    panel = p;
    BuildContent();
    return panel;
}

void ZeChannelMeterSettings::OnClicked(ZeControlEventArgs& args)
{
    (void)args;
    uint8_t modifiers = 0;
    if (panel)
        modifiers = panel->GetModifierKeys();
    // The owner decides what a click with these modifier keys means, possibly beyond this one
    // meter; a meter standing alone just resets itself.
    if (owner)
        owner->OnMeterClicked(*this, modifiers);
    else
        Reset();
}

void ZeChannelMeterSettings::OnRightClicked(ZeControlEventArgs& args)
{
    rightClickEvent.ExecuteImmediately(args);
}

void ZeChannelMeterSettings::BuildContent()
{
    // New controls show their own first texts: the next refresh writes every text again.
    m_valueBoxTextSet = false;
    // SetBarText takes an empty kept text as not yet written, so clearing the list forces the
    // first write to each new bar.
    m_barTexts.clear();
    const uint8_t displayFlags = owner ? owner->displayFlags : ZeMeters::kValueBox;
    const bool rows = (displayFlags & ZeMeters::kRows) != 0;
    const int32_t maximumChannels = owner ? owner->maximumChannels : 8;
    const int32_t nameFont = owner ? owner->nameFont : 1;
    const int32_t valueFont = owner ? owner->valueFont : 0;
    const int32_t valueBoxSize = owner ? owner->valueBoxSize : 40;
    const int32_t nameWidth = owner ? owner->nameWidth : 80;
    // A single-channel source gets one bar. Otherwise bars are made up to the maximum, and those
    // past channelCount start hidden, so that SetChannelCount can show them later without a
    // rebuild.
    const int32_t n = source && source->GetChannelCount() == 1 ? 1 : maximumChannels;

    if (!name.IsEmpty())
    {
        ZeStatic* caption = ZeStatic::ZeStatic_Caption(panel, ZeString("name"), ZeContentPtr(name, 24), false);
        caption->SetFont(nameFont);
        if (rows)
        {
            caption->minimalClientSize.width = nameWidth;
            caption->maximalSize = {nameWidth, nameWidth};
            (new ZeSideLayout(panel, 0))->AddControl(caption);
        }
        else
            (new ZeSideLayout(panel, 2))->AddControl(caption);
    }
    // Texts on the bars replace the common value box. With a single bar they would add nothing, so
    // the box is used there instead.
    const bool channelTexts = (displayFlags & ZeMeters::kChannelTexts) != 0 && n > 1;
    if ((displayFlags & ZeMeters::kValueBox) && !channelTexts)
    {
        valueBox = new ZeButton(panel, ZeString("Content"), ZeContentPtr(ZeString(" "), kButtonTextFlags));
        valueBox->SetFont(valueFont);
        valueBox->minimalClientSize = {valueBoxSize, 16};
        if (!rows)
            valueBox->layoutRatio.x = 100;
        valueBox->clickEvent.AddHandler(this, &ZeChannelMeterSettings::OnClicked);
        valueBox->RightClickEvent.AddHandler(this, &ZeChannelMeterSettings::OnRightClicked);
        (new ZeSideLayout(panel, rows ? 1 : 3))->AddControl(valueBox);
    }
    ZeLayout* line = new ZeLineLayout(panel, rows ? 1 : 0);

    const auto count = static_cast<size_t>(n);
    // The bars hold plain pointers to these zones, which this object owns. Clearing frees the
    // zones of an earlier build, so bars from that build must not paint again.
    levelZones.clear();
    peakZones.clear();
    levelZones3.clear();
    peakZones3.clear();
    // Both kinds of zone are made for each bar whatever the colour flags say, because
    // ResetChannelMarkers writes to all four lists and checks the index against levelZones only.
    for (size_t i = 0; i < count; ++i)
    {
        levelZones.push_back(std::make_unique<ZeLevelBar::TwoColourZone>());
        peakZones.push_back(std::make_unique<ZeLevelBar::TwoColourZone>());
        levelZones3.push_back(std::make_unique<ZeLevelBar::ThreeColourZone>());
        peakZones3.push_back(std::make_unique<ZeLevelBar::ThreeColourZone>());
    }
    bars.Clear();
    for (int32_t i = 0; i < n; ++i)
    {
        const auto at = static_cast<size_t>(i);
        auto* bar = new ZeLevelBar(panel, ZeString::FromUTF8("Channel" + std::to_string(i)), channelTexts, rows,
                                   valueFont, valueBoxSize, 16);
        // Fixed to horizontal (1) or vertical (2), so a bar never turns when its size changes, as
        // the automatic setting would let it.
        bar->orientation = rows ? 1 : 2;
        // A bar's clickEvent is fired by its text button, so the handlers are attached only when
        // there is one.
        if (channelTexts)
        {
            bar->clickEvent.AddHandler(this, &ZeChannelMeterSettings::OnClicked);
            bar->RightClickEvent.AddHandler(this, &ZeChannelMeterSettings::OnRightClicked);
        }
        line->AddControl(bar);
        bar->SetVisible(i < channelCount);
        if (twoColourZones)
        {
            // The level goes in before the peak, so that the peak line is painted over it.
            bar->zones.Add(levelZones[at].get());
            bar->zones.Add(peakZones[at].get());
        }
        if (threeColourZones)
        {
            // By default colours A and B of this zone type share index 1, so the middle part needs
            // its own index to stand out.
            levelZones3[at]->colorB = {3, {}};
            levelZones3[at]->colorC = {2, {}};
            peakZones3[at]->colorB = {3, {}};
            peakZones3[at]->colorC = {2, {}};
            bar->zones.Add(levelZones3[at].get());
            bar->zones.Add(peakZones3[at].get());
        }
        bars.Add(bar);
    }
}

// The source's own conversion runs first and the meter's works on its result. The outcome must be
// in the bar's units, the same as the splits.
double ZeChannelMeterSettings::BarValue(double measured)
{
    return TransformValue(source ? source->TransformValue(measured) : measured);
}

void ZeChannelMeterSettings::Update()
{
    // Must precede the loop: the bars compare the bound values with their last paint, so checking
    // first would show each change one update late.
    Refresh();
    for (int32_t i = 0; i < bars.Count(); ++i)
        if (bars[i])
            bars[i]->InvalidateIfChanged();
}

void ZeChannelMeterSettings::SetValueBoxText(const ZeString& text)
{
    // The flag is needed besides the comparison: after a rebuild the new box shows a blank, and a
    // text equal to the one kept from the old box must still be written. The caller makes sure
    // that valueBox exists.
    if (m_valueBoxTextSet && text == m_valueBoxText)
        return;
    m_valueBoxText = text;
    m_valueBoxTextSet = true;
    valueBox->SetContent(ZeContentPtr(text, kButtonTextFlags));
}

void ZeChannelMeterSettings::SetBarText(int32_t i, const ZeString& text)
{
    // The list grows as channels are first written, and the strings added by resizing are empty,
    // which counts as not yet written.
    if (static_cast<size_t>(i) >= m_barTexts.size())
        m_barTexts.resize(static_cast<size_t>(i) + 1);
    ZeString& kept = m_barTexts[static_cast<size_t>(i)];
    if (!kept.IsEmpty() && text == kept)
        return;
    kept = text;
    bars[i]->SetText(text);
}

void ZeChannelMeterSettings::Refresh()
{
    // With nothing to read, the bars and texts keep what they last showed.
    if (!source || source->GetChannelCount() <= 0)
        return;
    const uint8_t displayFlags = owner ? owner->displayFlags : ZeMeters::kValueBox;
    const bool compact = (displayFlags & ZeMeters::kCompactText) != 0;
    // A single-channel source is read through the calls without a channel and drives bar 0 only;
    // the return further down then skips the per-channel part.
    if (source->GetChannelCount() == 1)
        SetChannelValues(0, BarValue(source->GetValue()), BarValue(source->GetPeak()));
    if ((displayFlags & ZeMeters::kValueBox) && valueBox)
    {
        const double value = displayMaximum ? source->GetMaximum() : source->GetDisplayValue();
        ZeString text;
        GetValueText(text, value, compact);
        SetValueBoxText(text);
    }
    if (source->GetChannelCount() <= 1)
        return;
    // Limited by both counts: with 8 bars and a channelCount of 2, only channels 0 and 1 are read
    // for the bars.
    const int32_t shown = std::min(channelCount, bars.Count());
    for (int32_t i = 0; i < shown; ++i)
        SetChannelValues(i, BarValue(source->GetValue(i)), BarValue(source->GetPeak(i)));
    if (displayFlags & ZeMeters::kChannelTexts)
        for (int32_t i = 0; i < bars.Count(); ++i)
        {
            ZeString text;
            source->FormatValue(text, displayMaximum ? source->GetMaximum(i) : source->GetDisplayValue(i), compact);
            SetBarText(i, text);
        }
}

void ZeChannelMeterSettings::SetChannelValues(int32_t channel, double level, double peak)
{
    if (channel < 0 || static_cast<size_t>(channel) >= levelZones.size())
        return;
    const auto at = static_cast<size_t>(channel);
    // The splits are copied again at each refresh, so a change of lowerSplit or upperSplit reaches
    // the bars without a rebuild.
    ResetChannelMarkers(channel);
    if (twoColourZones)
    {
        // Only the end of the level band follows the measurement; its start keeps what it is bound
        // to. A peak of 0.9 becomes the band from 0.9 to 0.90001.
        WriteIfDifferent(levelZones[at]->boundEnd, level);
        WriteIfDifferent(peakZones[at]->boundStart, peak);
        WriteIfDifferent(peakZones[at]->boundEnd, peak + kPeakLineWidth);
    }
    if (threeColourZones)
    {
        WriteIfDifferent(levelZones3[at]->boundEnd, level);
        WriteIfDifferent(peakZones3[at]->boundStart, peak);
        WriteIfDifferent(peakZones3[at]->boundEnd, peak + kPeakLineWidth);
    }
}

void ZeChannelMeterSettings::ResetChannelMarkers(int32_t channel) noexcept
{
    if (channel < 0 || static_cast<size_t>(channel) >= levelZones.size())
        return;
    const auto at = static_cast<size_t>(channel);
    levelZones[at]->split = upperSplit;
    peakZones[at]->split = upperSplit;
    // The upper split is the one split of the two-colour zones and the second split here, so both
    // kinds change to their last colour at the same value. Level and peak share the splits, which
    // gives the peak line the colour of the part it stands in.
    levelZones3[at]->split1 = peakZones3[at]->split1 = lowerSplit;
    levelZones3[at]->split2 = peakZones3[at]->split2 = upperSplit;
}

// [ZeGraphMeterSettings]

ZeGraphMeterSettings::ZeGraphMeterSettings(const ZeString& meterName)
    : ZeMeterSettings(meterName)
{
}

ZeGraphMeterSettings::~ZeGraphMeterSettings() = default;

// Restores only the graph's visibility, colour and opacity; the choices kept in the base, such as
// displayMaximum, stay as they are.
void ZeGraphMeterSettings::RestoreDefaults() noexcept
{
    shown = shownDefault;
    color = colorDefault;
    opacity = opacityDefault;
}
