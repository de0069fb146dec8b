// ZeEqualizer: its stored settings (the "SideChainEq" format of a level detector's graphic
// equalizer: points with their harmonics, frequency areas, auto-listen and the side chain's
// filters) and its place as the level detector's side-chain equalizer.
#include "plugin/parameters/equalizer/ZeEqualizer.h"

#include "bindings/ZeValueBinding.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/parameters/ZeParameterKeywords.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
constexpr double kAnyValue = 1.7e308;
constexpr double kDefaultQ = 0.7071067811865476;

/// A double loaded within [minimum, maximum] (a NaN at the maximum); any value by default.
void StoreDouble(ZeStoreContext& context, const char* key, double& value, double defaultValue,
                 double minimum = -kAnyValue, double maximum = kAnyValue)
{
    ZeValueParameter::StoreAttribute_Double(context, ZeString::FromLatin1(key), value, defaultValue, minimum, maximum);
}

void StoreInt(ZeStoreContext& context, const char* key, int32_t& value, int32_t defaultValue)
{
    ZeValueParameter::StoreAttribute_Int(context, ZeString::FromLatin1(key), value, defaultValue);
}

void StoreBool(ZeStoreContext& context, const char* key, bool& value, bool defaultValue)
{
    ZeValueParameter::StoreAttribute_Bool(context, ZeString::FromLatin1(key), value, defaultValue);
}

// A channel switch kept as a byte, stored as a bool.
void StoreSwitch(ZeStoreContext& context, const char* key, uint8_t& value)
{
    bool on = value != 0;
    StoreBool(context, key, on, true);
    value = on ? 1 : 0;
}

// An attribute written on every save; loading leaves the value when it is missing.
template <class Read> bool ReadAlways(ZeXMLElement& e, const char* key, Read read)
{
    const ZeHashedString name{ZeString::FromLatin1(key)};
    if (!e.HasAttribute(name))
        return false;
    read(e.GetAttribute());
    return true;
}

double QFromBandwidth(double v)
{
    return 20.0 - 19.95 * std::pow(v, 0.25);
}

double BandwidthFromQ(double q)
{
    const double d = q - 20.0;
    return std::clamp(d * d * d * d * 6.3128925867042335e-6, 0.0, 1.0);
}

// A frequency of an area as the stored form of its binding, in its own sub-element.
void StoreFrequencyBinding(ZeStoreContext& context, const char* name, double& value, double defaultValue)
{
    ZeXMLElement* sub = context.element->FindOrAddSubItem(ZeString::FromLatin1(name));
    ZeValueBindingDouble binding(ZeValueRef<double>(&value), ZeEqualizer::kLowestFrequency,
                                 ZeEqualizer::kHighestFrequency, defaultValue);
    binding.SetId(ZeString("value"));
    ZeStoreContext subContext = context.Sub(sub);
    binding.Store(subContext);
}

// The slope keyword of a filter's choice: written on every save; a missing one leaves the choice.
void StoreSlope(ZeStoreContext& context, const char* key, ZeChoiceParameter& slope, int32_t (*parse)(const ZeString&))
{
    ZeXMLElement& e = *context.element;
    if (context.IsSaving())
        e.SetAttribute(ZeHashedString(ZeString::FromLatin1(key)), ZeVariant(slope.GetValueText()));
    else
        ReadAlways(e, key, [&](ZeVariant& v) { slope.SetIndex(parse(v.ToString())); });
}
} // namespace

// ---- points and bands ----

void ZeEqPoint::Store(ZeStoreContext& context)
{
    StoreDouble(context, "X", frequency, 0.0);
    StoreDouble(context, "Y", gain, 0.0);
    StoreBool(context, "Enabled", enabled, true);
}

void ZeEqualizerBand::Store(ZeStoreContext& context)
{
    ZeEqPoint::Store(context);
    ZeXMLElement& e = *context.element;
    const ZeHashedString qKey{ZeString("q")};
    if (context.IsSaving())
    {
        const double storedQ = QFromBandwidth(q);
        if (std::fabs(storedQ - kDefaultQ) > 1e-5)
            e.SetAttribute(qKey, ZeVariant(storedQ));
        if (type != 0)
            e.SetAttribute(ZeHashedString(ZeString("type")),
                           ZeVariant(ZeString::FromLatin1(ZeEqualizer::kBandTypeNames[std::clamp(type, 0, 10)])));
    }
    else
    {
        q = e.HasAttribute(qKey) ? BandwidthFromQ(e.GetAttribute().ToDouble()) : kDefaultBandwidth;
        if (std::isnan(q))
            q = kDefaultBandwidth;
        type = ParseEqBandType(e.GetAttributeString(ZeHashedString(ZeString("type")), ZeString()));
    }
    StoreInt(context, "Order", slope, 0);
    // The harmonics load within the ranges of the band's Harmonics and Harmonics semitones
    // parameters: the side chain's sections are designed from them.
    StoreDouble(context, "Harmonics.Depth", harmonics.depth, 0.0, -1.0, 1.0);
    StoreInt(context, "Harmonics.MaxCount", harmonics.maxCount, 16);
    if (!context.IsSaving())
    {
        // The slope ("1" to "10") and the maximal count (1 to 16) set how many sections the band
        // designs: a damaged file must not ask for thousands of them, or for none.
        slope = std::clamp(slope, 0, 9);
        harmonics.maxCount = std::clamp(harmonics.maxCount, 1, 16);
    }
    StoreDouble(context, "Harmonics.Semitones", harmonics.interval, 12.0, 1.0, 48.0);
    bool linear = harmonics.linear != 0;
    StoreBool(context, "Harmonics.Linear", linear, false);
    harmonics.linear = linear ? 1 : 0;
    StoreSwitch(context, "L", firstChannel);
    StoreSwitch(context, "R", secondChannel);
    StoreBool(context, "Mute", muted, false);

    const ZeString harmonicsName("Harmonics");
    if (context.IsSaving())
    {
        ZeXMLElement* list = e.FindOrAddSubItem(harmonicsName);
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
    StoreFrequencyBinding(context, "Min", minimum, ZeEqualizer::kLowestFrequency);
    StoreFrequencyBinding(context, "Max", maximum, ZeEqualizer::kHighestFrequency);
    ZeXMLElement& e = *context.element;
    if (context.IsSaving())
    {
        e.SetAttribute(ZeHashedString(ZeString("Color")), ZeVariant(color));
        e.SetAttribute(ZeHashedString(ZeString("Enabled")), ZeVariant(static_cast<int32_t>(checkState)));
        e.SetAttribute(ZeHashedString(ZeString("Row")), ZeVariant(row));
        e.SetAttribute(ZeHashedString(ZeString("Height")), ZeVariant(height));
        e.SetAttribute(ZeHashedString(ZeString("Name")), ZeVariant(name));
        return;
    }
    color = ZeColor::FromHexString(e.GetAttributeString(ZeHashedString(ZeString("Color")), ZeString()));
    checkState = 1;
    ReadAlways(e, "Enabled", [&](ZeVariant& v) { checkState = static_cast<uint8_t>(v.ToInt()); });
    ReadAlways(e, "Row", [&](ZeVariant& v) { row = v.ToInt(); });
    ReadAlways(e, "Height", [&](ZeVariant& v) { height = v.ToInt(); });
    ReadAlways(e, "Name", [&](ZeVariant& v) { name = v.ToString(); });
}

void ZeEqAreaList::Store(ZeStoreContext& context)
{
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

// ---- the whole settings ----

void ZeEqualizer::Store(ZeStoreContext& context)
{
    ZeXMLElement& e = *context.element;
    const bool saving = context.IsSaving();
    if (!saving)
        for (auto& band : m_bands)
        {
            band->ResetStored();
            band->enabled = false;
        }

    ZeXMLElement* graph = e.FindOrAddSubItem(ZeString("Graph"));
    const ZeString pointName("point");
    if (saving)
    {
        graph->RemoveSubItems(pointName);
        for (auto& band : m_bands)
        {
            ZeStoreContext sub = context.Sub(graph->AddSubItem(pointName));
            band->Store(sub);
        }
    }
    else
    {
        ZeArray<ZeXMLElement*> points;
        graph->GetSubItems(pointName, points);
        const int32_t read = std::min(points.Count(), GetBandCount());
        for (int32_t i = 0; i < read; ++i)
        {
            ZeStoreContext sub = context.Sub(points[i]);
            GetBand(i).Store(sub);
        }
        ClampPoints();
    }

    ZeStoreContext areaContext = context.Sub(e.FindOrAddSubItem(ZeString("Areas")));
    areas.Store(areaContext);

    SetBandCount(false);
    StoreBool(context, "AutoListenEnabled", autoListenEnabled, false);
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
    if (saving)
        return;
    SnapshotBands();
    bandPanelOpen = false;
    // The editor shows the loaded bands; the side chain takes its sections from its own load.
    if (m_sideChain != nullptr && m_sideChain->sampleRate >= 1.0)
        SetSampleRate(m_sideChain->sampleRate);
    m_loading = true;
    UpdateFilters(false);
    m_loading = false;
    RepaintEditor();
}

void ZeEqualizer::ClampPoints() noexcept
{
    // Down to the maximum first, then up to the minimum: limits a file gives in the wrong order
    // still put every band somewhere on the graph.
    for (auto& band : m_bands)
    {
        band->frequency = std::max(std::min(band->frequency, xRange[1]), xRange[0]);
        band->gain = std::max(std::min(band->gain, yRange[1]), yRange[0]);
    }
}

void ZeEqualizer::ApplyTo(ZeSideChainSections& sections, double sampleRate) const
{
    if (sampleRate < 1.0)
    {
        // No coefficients yet: one pass-through section per band that will filter, on its channels.
        int32_t active = 0;
        for (const auto& band : m_bands)
            if (band->enabled && !band->muted)
                ++active;
        sections.SetBandCount(active);
        int32_t i = 0;
        for (const auto& band : m_bands)
        {
            if (!band->enabled || band->muted)
                continue;
            ZeSideChainSection& target = *sections.bands[static_cast<size_t>(i++)];
            target.evenChannels = band->firstChannel != 0;
            target.oddChannels = band->secondChannel != 0;
        }
        return;
    }
    // The side chain hears what the editor shows: every band's sections with its cascade and harmonics.
    int32_t count = 0;
    for (int32_t i = 0; i < GetBandCount(); ++i)
        if (GetBand(i).enabled && !GetBand(i).muted)
            AddBandSections(i, sampleRate, sections.bands, count);
    sections.SetBandCount(count);
}

// ---- the level detector's side-chain equalizer ----

namespace
{
// Whether the plug-in editor's level detector panels show the side-chain equalizer's editor.
std::atomic<bool> g_detectorContentInstalled{false};
// The rate the editor draws its curves at while the side chain has none yet.
constexpr double kDisplaySampleRate = 48000.0;
} // namespace

void ZeEqualizer::InstallDetectorContent() noexcept
{
    ZeSideChainFilter::SetContentFactory(
        []() -> std::unique_ptr<ZeSideChainEqualizerContent>
        {
            auto equalizer = std::make_unique<ZeEqualizer>();
            equalizer->SetWantedBandCount(ZeSideChainFilter::kEqualizerBands);
            equalizer->SetBandCount(true);
            return equalizer;
        });
    // The detector panels of a program with the plug-in editor edit it from now on.
    g_detectorContentInstalled.store(true, std::memory_order_release);
}

void ZeEqualizer::RemoveDetectorContent() noexcept
{
    ZeSideChainFilter::SetContentFactory(nullptr);
    g_detectorContentInstalled.store(false, std::memory_order_release);
}

bool ZeEqualizer::IsDetectorContentInstalled() noexcept
{
    return g_detectorContentInstalled.load(std::memory_order_acquire);
}

void ZeEqualizer::AttachSideChain(ZeSideChainFilter& filter, ZeLock* lock)
{
    m_sideChain = &filter;
    m_sideChainLock = lock;
    SetSampleRate(filter.sampleRate >= 1.0 ? filter.sampleRate : kDisplaySampleRate);
    m_loading = true;
    UpdateFilters(false);
    m_loading = false;
}

ZeEqualizer* ZeEqualizer::Of(ZeSideChainFilter& filter) noexcept
{
    return dynamic_cast<ZeEqualizer*>(filter.content.get());
}

void ZeEqualizer::ReadFrom(const ZeSideChainFilter& filter)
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

void ZeEqualizer::WriteTo(ZeSideChainFilter& filter)
{
    auto element = std::make_unique<ZeXMLElement>(ZeString("SideChainEq"));
    ZeStoreContext context{ZeStoreContext::kSaving, element.get()};
    Store(context);
    if (filter.content)
    {
        ZeStoreContext load{0, element.get()};
        filter.content->Store(load);
        filter.ApplyContent();
        return;
    }
    filter.storedEqualizer = std::move(element);
    filter.EqualizerChanged();
}
