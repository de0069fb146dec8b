// ZeSideChainEqualizerSettings: the "SideChainEq" format of a level detector's graphic equalizer,
// its bridge to the detector's settings element and equalizer sections, and the equalizer that its
// editor edits.
#include "plugin/parameters/ZeSideChainEqualizerSettings.h"

#include "dsp/dynamics/ZeSideChainFilter.h"
#include "graphs/panels/ZeLevelDetectorPanel.h"
#include "gui/ZeValueBinding.h"
#include "io/ZeXMLElement.h"
#include "plugin/parameters/ZeEqualizer.h"
#include "plugin/parameters/ZeEqualizerEditor.h"
#include "plugin/parameters/ZeParameter.h"
#include "plugin/parameters/ZeParameterKeywords.h"

#include <algorithm>
#include <cmath>

/// The equalizer behind the editor of a side chain's equalizer: its bands show those of the content,
/// and every rebuild after an edit writes them back into the content and sets up the filter's
/// sections from it under the lock. Owned by the content, which the filter owns. GUI thread.
class ZeSideChainEditorEqualizer : public ZeEqualizer
{
public:
    ZeSideChainEditorEqualizer(ZeSideChainEqualizerSettings& content, ZeSideChainFilter& filter) noexcept
        : m_content(content)
        , m_filter(filter)
    {
    }

    ZeSideChainFilter& GetFilter() const noexcept { return m_filter; }
    void SetLock(ZeLock* lock) noexcept { m_lock = lock; }
    /// The bands and the sample rate again from the content and the filter, written nowhere.
    void ReadContent();

protected:
    void RebuildFilters() override;

private:
    ZeSideChainEqualizerSettings& m_content;
    ZeSideChainFilter& m_filter;
    // Replaced by each CreateEditor call; RebuildFilters holds it while the sections change.
    ZeLock* m_lock = nullptr;
    // True only while ReadContent updates the filters; RebuildFilters then leaves the content and
    // the sections alone.
    bool m_reading = false;
};

namespace
{
// Just below the largest double, so the limits passed with it leave practically every finite value
// as it is.
constexpr double kAnyValue = 1.7e308;
// 1/sqrt(2). A band whose Q is this close to it is saved without a "q" attribute.
constexpr double kDefaultQ = 0.7071067811865476;
// The rate the editor draws its curves at while the filter has none yet.
constexpr double kDisplaySampleRate = 48000.0;

// Which way a band is copied between its stored form and the editor's equalizer.
enum class BandCopy
{
    ToEditor,
    ToStored
};

// One function serves both directions, so that CopyBand needs a single list of fields and the two
// ways cannot drift apart.
template <class Stored, class Shown> void CopyField(Stored& stored, Shown& shown, BandCopy direction) noexcept
{
    if (direction == BandCopy::ToEditor)
        shown = static_cast<Shown>(stored);
    else
        stored = static_cast<Stored>(shown);
}

// A stored band as the equalizer's editor shows it, or back (with its last-shown copies).
void CopyBand(ZeEqBand& stored, ZeEqualizerBand& shown, BandCopy direction) noexcept
{
    // Copied without conversion: both sides hold the base-10 logarithm of the frequency, 3.0 for
    // 1000 Hz, which ApplyTo turns into hertz.
    CopyField(stored.x, shown.frequency, direction);
    CopyField(stored.y, shown.gain, direction);
    CopyField(stored.enabled, shown.enabled, direction);
    // The equalizer's q receives the stored bandwidth as it is, not a Q. The conversion takes
    // place only in ZeEqBand::Store and ApplyTo.
    CopyField(stored.bandwidth, shown.q, direction);
    CopyField(stored.type, shown.type, direction);
    CopyField(stored.order, shown.slope, direction);
    CopyField(stored.left, shown.firstChannel, direction);
    CopyField(stored.right, shown.secondChannel, direction);
    CopyField(stored.mute, shown.muted, direction);
    // Only these four harmonics settings are copied. The band's harmonicItems have no counterpart
    // here, so edits leave them as they are.
    CopyField(stored.harmonicsDepth, shown.harmonics.depth, direction);
    CopyField(stored.harmonicsMaxCount, shown.harmonics.maxCount, direction);
    CopyField(stored.harmonicsSemitones, shown.harmonics.interval, direction);
    CopyField(stored.harmonicsLinear, shown.harmonics.linear, direction);
    if (direction == BandCopy::ToStored)
    {
        // An edit written back also becomes the last-shown state; for a load,
        // ZeSideChainEqualizerSettings::Store does the same at its end.
        stored.lastX = stored.x;
        stored.lastY = stored.y;
        stored.lastBandwidth = stored.bandwidth;
    }
}

void StoreDouble(ZeStoreContext& context, const char* key, double& value, double defaultValue)
{
    ZeValueParameter::StoreAttribute_Double(context, ZeString::FromLatin1(key), value, defaultValue, -kAnyValue, kAnyValue);
}

void StoreInt(ZeStoreContext& context, const char* key, int32_t& value, int32_t defaultValue)
{
    ZeValueParameter::StoreAttribute_Int(context, ZeString::FromLatin1(key), value, defaultValue);
}

void StoreBool(ZeStoreContext& context, const char* key, bool& value, bool defaultValue)
{
    ZeValueParameter::StoreAttribute_Bool(context, ZeString::FromLatin1(key), value, defaultValue);
}

// An attribute written on every save; loading leaves the value when it is missing.
template <class Read> bool ReadAlways(ZeXMLElement& e, const char* key, Read read)
{
    const ZeHashedString name{ZeString::FromLatin1(key)};
    // GetAttribute takes no name and returns the attribute that this check has just found, so
    // nothing may be looked up between the two.
    if (!e.HasAttribute(name))
        return false;
    read(e.GetAttribute());
    return true;
}

double QFromBandwidth(double v)
{
    // Bandwidth runs against Q: 0 gives 20, 0.0625 (fourth root 0.5) gives 10.025 and 1 gives
    // 0.05. A negative bandwidth would give NaN.
    return 20.0 - 19.95 * std::pow(v, 0.25);
}

double BandwidthFromQ(double q)
{
    const double d = q - 20.0;
    // The inverse of QFromBandwidth; the factor is 1/19.95^4. A q of 10.025 gives d = -9.975 and
    // so 0.0625 again, while a q of 0 would give about 1.01 and is clamped to 1. Changing one of
    // the two formulas means changing the other.
    return std::clamp(d * d * d * d * 6.3128925867042335e-6, 0.0, 1.0);
}

// A frequency of an area as the stored form of its binding, in its own sub-element.
void StoreFrequencyBinding(ZeStoreContext& context, const char* name, double& value, double defaultValue)
{
    // Loading adds the sub-element too when it is missing, so the binding has an element to work
    // on in both directions.
    ZeXMLElement* sub = context.element->FindOrAddSubItem(ZeString::FromLatin1(name));
    // The binding lives only for this call and refers to the caller's variable, so a loaded
    // frequency lands directly in the area's field.
    ZeValueBindingDouble binding(ZeValueRef<double>(&value), ZeSideChainEqualizerSettings::kLowestFrequency,
                                 ZeSideChainEqualizerSettings::kHighestFrequency, defaultValue);
    binding.SetId(ZeString("value"));
    ZeStoreContext subContext = context.Sub(sub);
    binding.Store(subContext);
}

// The slope keyword of a filter's choice: written on every save; a missing one leaves the choice.
void StoreSlope(ZeStoreContext& context, const char* key, ZeChoiceParameter& slope,
                int32_t (*parse)(const ZeString&))
{
    ZeXMLElement& e = *context.element;
    // The choice's text is stored, not its index, so parse has to recognise every text that
    // GetValueText can return.
    if (context.IsSaving())
        e.SetAttribute(ZeHashedString(ZeString::FromLatin1(key)), ZeVariant(slope.GetValueText()));
    else
        ReadAlways(e, key, [&](ZeVariant& v) { slope.SetIndex(parse(v.ToString())); });
}
} // namespace

// ---- points and bands ----

void ZeEqPoint::Store(ZeStoreContext& context)
{
    // No useful limits apply here; ZeSideChainEqualizerSettings::Store clamps both coordinates to
    // its ranges after loading.
    StoreDouble(context, "X", x, 0.0);
    StoreDouble(context, "Y", y, 0.0);
    StoreBool(context, "Enabled", enabled, true);
}

ZeEqBand::ZeEqBand() = default;

ZeEqBand::~ZeEqBand() = default;

// The harmonics, channel and mute values repeat the defaults that Store passes, so the two lists
// must be changed together. The last-shown copies are not touched: the callers in this file set
// them afterwards.
void ZeEqBand::Reset()
{
    x = 0.0;
    y = 0.0;
    enabled = true;
    bandwidth = kDefaultBandwidth;
    type = 0;
    order = 0;
    left = true;
    right = true;
    mute = false;
    harmonicsDepth = 0.0;
    harmonicsMaxCount = 16;
    harmonicsSemitones = 12.0;
    harmonicsLinear = false;
    harmonicItems.clear();
}

void ZeEqBand::Store(ZeStoreContext& context)
{
    ZeEqPoint::Store(context);
    ZeXMLElement& e = *context.element;
    const ZeHashedString qKey{ZeString("q")};
    if (context.IsSaving())
    {
        const double q = QFromBandwidth(bandwidth);
        // The tolerance absorbs the rounding of the fourth root. Since an omitted q loads as
        // kDefaultBandwidth, that constant must stay the bandwidth that belongs to kDefaultQ, or
        // default bands would change with each save and load.
        if (std::fabs(q - kDefaultQ) > 1e-5)
            e.SetAttribute(qKey, ZeVariant(q));
        // Type 0 is left out of the element. The clamp keeps the index within 0 to 10, so a type
        // of 12 would be saved under the name of type 10.
        if (type != 0)
            e.SetAttribute(ZeHashedString(ZeString("type")),
                           ZeVariant(ZeString::FromLatin1(ZeEqualizer::kBandTypeNames[std::clamp(type, 0, 10)])));
    }
    else
    {
        bandwidth = e.HasAttribute(qKey) ? BandwidthFromQ(e.GetAttribute().ToDouble()) : kDefaultBandwidth;
        type = ParseEqBandType(e.GetAttributeString(ZeHashedString(ZeString("type")), ZeString()));
    }
    StoreInt(context, "Order", order, 0);
    StoreDouble(context, "Harmonics.Depth", harmonicsDepth, 0.0);
    StoreInt(context, "Harmonics.MaxCount", harmonicsMaxCount, 16);
    StoreDouble(context, "Harmonics.Semitones", harmonicsSemitones, 12.0);
    StoreBool(context, "Harmonics.Linear", harmonicsLinear, false);
    StoreBool(context, "L", left, true);
    StoreBool(context, "R", right, true);
    StoreBool(context, "Mute", mute, false);

    // The items are carried as whole XML elements and written back without being interpreted. A
    // loaded band without this sub-element keeps the items it has; when the whole content loads,
    // Reset has already emptied them.
    const ZeString harmonicsName("Harmonics");
    if (context.IsSaving())
    {
        ZeXMLElement* list = e.FindOrAddSubItem(harmonicsName);
        // The element may hold the items of an earlier save, which would otherwise pile up.
        list->RemoveSubItems(ZeString("Item"));
        for (const auto& item : harmonicItems)
            list->AddSubItem(ZeString("Item"))->Assign(*item);
    }
    else if (ZeXMLElement* list = e.FindSubItem(harmonicsName))
    {
        // Read whole before the old items go, so that a failure keeps them.
        std::vector<std::unique_ptr<ZeXMLElement>> read;
        ZeArray<ZeXMLElement*> found;
        list->GetSubItems(ZeString("Item"), found);
        for (int32_t i = 0; i < found.Count(); ++i)
        {
            auto copy = std::make_unique<ZeXMLElement>(ZeString("Item"));
            copy->Assign(*found[i]);
            read.push_back(std::move(copy));
        }
        harmonicItems = std::move(read);
    }
}

// ---- areas ----

void ZeEqArea::Store(ZeStoreContext& context)
{
    StoreFrequencyBinding(context, "Min", minimum, ZeSideChainEqualizerSettings::kLowestFrequency);
    StoreFrequencyBinding(context, "Max", maximum, ZeSideChainEqualizerSettings::kHighestFrequency);
    ZeXMLElement& e = *context.element;
    if (context.IsSaving())
    {
        e.SetAttribute(ZeHashedString(ZeString("Color")), ZeVariant(color.ToHexString()));
        // The check state is stored as a number under "Enabled", not as a yes or no, so that
        // values other than 0 and 1 survive.
        e.SetAttribute(ZeHashedString(ZeString("Enabled")), ZeVariant(static_cast<int32_t>(checkState)));
        e.SetAttribute(ZeHashedString(ZeString("Row")), ZeVariant(row));
        e.SetAttribute(ZeHashedString(ZeString("Height")), ZeVariant(height));
        e.SetAttribute(ZeHashedString(ZeString("Name")), ZeVariant(name));
        return;
    }
    color = ZeColor::FromHexString(e.GetAttributeString(ZeHashedString(ZeString("Color")), ZeString()));
    // Set before the read, so that an area without the attribute gets 1. Row, height and name
    // instead keep their present values, which for the areas made by ZeEqAreaList::Store are those
    // of a new area.
    checkState = 1;
    ReadAlways(e, "Enabled", [&](ZeVariant& v) { checkState = static_cast<uint8_t>(v.ToInt()); });
    ReadAlways(e, "Row", [&](ZeVariant& v) { row = v.ToInt(); });
    ReadAlways(e, "Height", [&](ZeVariant& v) { height = v.ToInt(); });
    ReadAlways(e, "Name", [&](ZeVariant& v) { name = v.ToString(); });
}

void ZeEqAreaList::Store(ZeStoreContext& context)
{
    // Held for the whole exchange, saving included, so that another holder of the lock never meets
    // a list that is half written or being replaced.
    ZeLockGuard guard(lock, true, 1);
    ZeXMLElement& e = *context.element;
    const ZeString itemName("Item");
    if (context.IsSaving())
    {
        e.RemoveSubItems(itemName);
        for (const auto& item : items)
        {
            ZeStoreContext sub = context.Sub(e.AddSubItem(itemName));
            item->Store(sub);
        }
    }
    else
    {
        // The new areas are collected aside and moved in at the end, so an exception while one is
        // read leaves the old list in place.
        std::vector<std::unique_ptr<ZeEqArea>> read;
        ZeArray<ZeXMLElement*> found;
        e.GetSubItems(itemName, found);
        for (int32_t i = 0; i < found.Count(); ++i)
        {
            auto area = std::make_unique<ZeEqArea>();
            ZeStoreContext sub = context.Sub(found[i]);
            area->Store(sub);
            read.push_back(std::move(area));
        }
        items = std::move(read);
    }
    StoreInt(context, "RowHeight", rowHeight, 20);
    StoreBool(context, "FromTop", fromTop, false);
    StoreBool(context, "InvertRows", invertRows, false);
    StoreBool(context, "MaximizeRows", maximizeRows, false);
    StoreDouble(context, "Alpha", alpha, 0.5);
    StoreDouble(context, "BorderAlpha", borderAlpha, 1.0);
}

// ---- the whole content ----

ZeSideChainEqualizerSettings::ZeSideChainEqualizerSettings()
{
    // One stored band for each band of the filter's equalizer. Store keeps this count whatever
    // number of points it reads.
    SetBandCount(ZeSideChainFilter::kEqualizerBands);
}

ZeSideChainEqualizerSettings::~ZeSideChainEqualizerSettings() = default;

void ZeSideChainEqualizerSettings::SetBandCount(int32_t count)
{
    count = std::max(count, 0);
    // Growing has to happen in this loop, because resize alone would append null pointers. From 3
    // to 5 bands the loop adds two and resize does nothing; from 5 to 3 the loop is idle and
    // resize destroys the last two.
    while (GetBandCount() < count)
        bands.push_back(std::make_unique<ZeEqBand>());
    bands.resize(static_cast<size_t>(count));
}

void ZeSideChainEqualizerSettings::Store(ZeStoreContext& context)
{
    ZeXMLElement& e = *context.element;
    const bool saving = context.IsSaving();
    const int32_t count = GetBandCount();
    // Loading begins from disabled, reset bands, so that bands without a stored point do not keep
    // their former settings. With 8 bands and 3 points, the last 5 stay disabled.
    if (!saving)
        for (auto& band : bands)
        {
            band->Reset();
            band->enabled = false;
        }

    ZeXMLElement* graph = e.FindOrAddSubItem(ZeString("Graph"));
    const ZeString pointName("point");
    if (saving)
    {
        graph->RemoveSubItems(pointName);
        for (auto& band : bands)
        {
            ZeStoreContext sub = context.Sub(graph->AddSubItem(pointName));
            band->Store(sub);
        }
    }
    else
    {
        ZeArray<ZeXMLElement*> points;
        graph->GetSubItems(pointName, points);
        // Points beyond the number of bands are ignored.
        const int32_t read = std::min(points.Count(), count);
        for (int32_t i = 0; i < read; ++i)
        {
            ZeStoreContext sub = context.Sub(points[i]);
            bands[static_cast<size_t>(i)]->Store(sub);
        }
        // Runs over all bands, not just those read: a reset band has x = 0, which stands for 1 Hz
        // and may lie outside the range.
        for (auto& band : bands)
        {
            band->x = std::clamp(band->x, xRange[0], xRange[1]);
            band->y = std::clamp(band->y, yRange[0], yRange[1]);
        }
    }

    ZeStoreContext areaContext = context.Sub(e.FindOrAddSubItem(ZeString("Areas")));
    areas.Store(areaContext);

    SetBandCount(count);
    StoreBool(context, "AutoListenEnabled", autoListenEnabled, false);
    // The filter's frequency and slope are outside variables that may be absent. Without a
    // frequency nothing is stored, not even a slope that is there.
    if (highPassFrequency != nullptr)
    {
        StoreDouble(context, "HighPassF", *highPassFrequency, kLowestFrequency);
        if (highPassSlope != nullptr)
            StoreSlope(context, "HighPassType", *highPassSlope, &ParseHighPassSlope);
    }
    if (lowPassFrequency != nullptr)
    {
        StoreDouble(context, "LowPassF", *lowPassFrequency, kHighestFrequency);
        if (lowPassSlope != nullptr)
            StoreSlope(context, "LowPassType", *lowPassSlope, &ParseLowPassSlope);
    }
    if (!saving)
    {
        // Has to follow the clamping, so that the last-shown copies equal the values the bands
        // really ended up with.
        for (auto& band : bands)
        {
            band->lastX = band->x;
            band->lastY = band->y;
            band->lastBandwidth = band->bandwidth;
        }
        bandPanelOpen = false;
        // An open editor takes over the loaded bands; ReadContent does not write them back.
        if (m_editing)
            m_editing->ReadContent();
    }
}

void ZeSideChainEqualizerSettings::InstallDetectorContent() noexcept
{
    // A content made here starts with the equalizer's default bands. The factory and the hooks
    // capture nothing and find their settings through the filter they are given.
    ZeSideChainFilter::SetContentFactory(
        []() -> std::unique_ptr<ZeSideChainEqualizerContent>
        {
            auto content = std::make_unique<ZeSideChainEqualizerSettings>();
            content->SetStartingBands();
            return content;
        });
    ZeSideChainEqualizerEditorHooks hooks;
    hooks.create = [](ZeControl* parent, ZeSideChainFilter& filter, ZeLock* lock) -> ZeControl*
    {
        ZeSideChainEqualizerSettings* content = Of(filter);
        // No editor is made when the filter has no content or one of another class.
        return content != nullptr ? content->CreateEditor(parent, filter, lock) : nullptr;
    };
    hooks.release = [](ZeSideChainFilter& filter, ZeControl* editor) noexcept
    {
        // A later panel on the same detector may have taken the equalizer's editor over meanwhile.
        ZeSideChainEqualizerSettings* content = Of(filter);
        if (content != nullptr && content->GetEditor() == editor)
            content->ReleaseEditor();
    };
    ZeLevelDetectorPanel::SetEqualizerEditorHooks(hooks);
}

void ZeSideChainEqualizerSettings::SetStartingBands()
{
    std::vector<std::unique_ptr<ZeEqualizerBand>> start;
    for (int32_t i = 0; i < GetBandCount(); ++i)
        start.push_back(std::make_unique<ZeEqualizerBand>());
    // The defaults come in the equalizer's own band form, so they are put into temporary bands and
    // copied over from there.
    ZeEqualizer::SetDefaultBands(start);
    for (int32_t i = 0; i < GetBandCount(); ++i)
    {
        ZeEqBand& band = *bands[static_cast<size_t>(i)];
        // Clears what CopyBand does not cover, namely the harmonic items.
        band.Reset();
        CopyBand(band, *start[static_cast<size_t>(i)], BandCopy::ToStored);
    }
}

void ZeSideChainEqualizerSettings::RemoveDetectorContent() noexcept
{
    // Contents that filters already hold stay with them; only the making of new ones and the
    // editor hooks end here.
    ZeSideChainFilter::SetContentFactory(nullptr);
    ZeLevelDetectorPanel::SetEqualizerEditorHooks(ZeSideChainEqualizerEditorHooks{});
}

ZeSideChainEqualizerSettings* ZeSideChainEqualizerSettings::Of(ZeSideChainFilter& filter) noexcept
{
    // Null both for a filter without content and for a content of another class, so callers need a
    // single check.
    return dynamic_cast<ZeSideChainEqualizerSettings*>(filter.content.get());
}

// A live content comes first, since storedEqualizer is only consulted when there is none. With
// neither, these settings stay unchanged.
void ZeSideChainEqualizerSettings::ReadFrom(const ZeSideChainFilter& filter)
{
    if (filter.content)
    {
        // Through the stored form, so that a content of another kind is copied as well as it can be.
        ZeXMLElement element(ZeString("SideChainEq"));
        ZeStoreContext save{ZeStoreContext::kSaving, &element};
        filter.content->Store(save);
        ZeStoreContext load{0, &element};
        Store(load);
        return;
    }
    if (!filter.storedEqualizer)
        return;
    ZeStoreContext context{0, filter.storedEqualizer.get()};
    Store(context);
}

void ZeSideChainEqualizerSettings::WriteTo(ZeSideChainFilter& filter)
{
    auto element = std::make_unique<ZeXMLElement>(ZeString("SideChainEq"));
    ZeStoreContext context{ZeStoreContext::kSaving, element.get()};
    Store(context);
    if (filter.content)
    {
        // The filter's content is loaded from the element rather than replaced, so it keeps its
        // identity and an editor open on it; ApplyContent then brings the sections in line.
        ZeStoreContext load{0, element.get()};
        filter.content->Store(load);
        filter.ApplyContent();
        return;
    }
    // Without a content the filter keeps the element itself, from which ReadFrom can load later.
    filter.storedEqualizer = std::move(element);
    filter.EqualizerChanged();
}

void ZeSideChainEqualizerSettings::ApplyTo(ZeSideChainEqualizer& equalizer, double sampleRate) const
{
    // Counted first, because the target gets exactly as many bands as are heard. The second pass
    // packs them without gaps: if only bands 0, 2 and 5 are enabled and not muted, they go to
    // targets 0, 1 and 2.
    int32_t active = 0;
    for (const auto& band : bands)
        if (band->enabled && !band->mute)
            ++active;
    equalizer.SetBandCount(active);
    int32_t i = 0;
    for (const auto& band : bands)
    {
        if (!band->enabled || band->mute)
            continue;
        ZeSideChainEqualizerBand& target = *equalizer.bands[static_cast<size_t>(i++)];
        // Without a usable sample rate the section is not set up, but the channel choice below is
        // still written. With one, an x of 3 becomes 1000 Hz.
        if (sampleRate >= 1.0)
            target.section.Setup(band->type, band->y, std::pow(10.0, band->x), sampleRate,
                                 QFromBandwidth(band->bandwidth));
        // Channels count from 0, so left stands for the even ones and right for the odd ones.
        target.evenChannels = band->left;
        target.oddChannels = band->right;
    }
}

// ---- the editor ----

ZeEqualizerEditor* ZeSideChainEqualizerSettings::CreateEditor(ZeControl* parent, ZeSideChainFilter& filter,
                                                              ZeLock* lock)
{
    // The equalizer holds its filter by reference and cannot be pointed at another one, so a
    // different filter needs a new equalizer. For the same filter it is reused.
    if (!m_editing || &m_editing->GetFilter() != &filter)
        m_editing = std::make_unique<ZeSideChainEditorEqualizer>(*this, filter);
    // The lock and the bands are in place before the editor exists, so that its first edit already
    // finds both.
    m_editing->SetLock(lock);
    m_editing->ReadContent();
    return m_editing->CreateEditor(parent);
}

void ZeSideChainEqualizerSettings::ReleaseEditor() noexcept
{
    // Only the editor is released; the equalizer stays for the next CreateEditor.
    if (m_editing)
        m_editing->ReleaseEditor();
}

ZeEqualizerEditor* ZeSideChainEqualizerSettings::GetEditor() const noexcept
{
    return m_editing ? m_editing->GetEditor() : nullptr;
}

void ZeSideChainEditorEqualizer::ReadContent()
{
    // The band count must match the content's before the loop, which uses the same index on both
    // sides.
    SetWantedBandCount(m_content.GetBandCount());
    SetBandCount(false);
    for (int32_t i = 0; i < GetBandCount(); ++i)
        CopyBand(*m_content.bands[static_cast<size_t>(i)], GetBand(i), BandCopy::ToEditor);
    // A filter rate of 0 gives 48000 here, for the display alone; the filter's own rate is not
    // changed.
    SetSampleRate(m_filter.sampleRate >= 1.0 ? m_filter.sampleRate : kDisplaySampleRate);
    // The flag must surround the update, which ends in RebuildFilters: without it, merely reading
    // the content would write it back and set up the filter's sections again.
    m_reading = true;
    UpdateFilters(false);
    m_reading = false;
    RepaintEditor();
}

void ZeSideChainEditorEqualizer::RebuildFilters()
{
    ZeEqualizer::RebuildFilters();
    if (m_reading)
        return;
    // The smaller count keeps the index valid on both sides if an edit has changed the number of
    // bands.
    const int32_t n = std::min(GetBandCount(), m_content.GetBandCount());
    for (int32_t i = 0; i < n; ++i)
        CopyBand(*m_content.bands[static_cast<size_t>(i)], GetBand(i), BandCopy::ToStored);
    // Under the owner's lock, which keeps its processing off the sections while they change.
    ZeLockGuard guard(m_lock, true, 1);
    // The sections are set up only while the filter still holds this very content; otherwise the
    // edit stays in the settings alone.
    if (m_filter.content.get() == &m_content)
        m_filter.ApplyContent();
}
