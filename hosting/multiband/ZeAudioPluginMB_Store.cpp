// The multiband plug-in's state store, its randomisation and its output-gain services.
#include "hosting/multiband/ZeAudioPluginMB.h"

#include "core/ZeException.h"
#include "core/numeric/ZeNumericHelpers.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "hosting/ZeAudioPluginWithFX.h"
#include "hosting/multiband/ZeAudioPluginMB_Internal.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZeLFO.h"
#include "modulation/ZeModulatorBank.h"
#include "modulation/ZePluginModulation.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

using namespace ze::detail::multiband;

// [SECTION] store -----------------------------------------------------------------------------------------------

void ZeAudioPluginMB::StoreBands(ZeStoreContext& context)
{
    // The same code saves and loads, with the context giving the direction. PasteBandsText and
    // CopyBandsText use it too, so a new per-band setting added here also reaches the clipboard
    // text.
    ZeXMLElement& element = *context.element;
    if (context.IsSaving())
    {
        // A single band leaves the attribute out, and the loading branch takes a missing attribute
        // as 1, so the two must change together.
        if (BandCount != 1)
            element.SetAttribute(ZeString("BandCount"), ZeVariant(BandCount));
    }
    else
    {
        int32_t count = 1;
        if (ZeXMLAttribute* a = element.FindAttribute(ZeString("BandCount")))
            count = a->GetValue().ToInt();
        // The inner max keeps the upper bound from dropping below 1, which std::clamp requires.
        // With MaxBands at 6, a stored 9 becomes 6 and a stored 0 becomes 1.
        BandCount = std::clamp(count, 1, std::max(MaxBands, 1));
    }
    // The count must be settled before this point, because both loops run on the value just read.
    // Three bands have two limits, written with the indices 0 and 1.
    for (int32_t i = 0; i + 1 < BandCount; ++i)
        BandLimits[i]->StoreValue(context, Numbered("Limit", i), BandLimits[i]->GetDefault());
    for (int32_t i = 0; i < BandCount; ++i)
    {
        BandGains[i]->StoreValue(context, Numbered("Gain", i), 0.0);
        BandPanoramas[i]->StoreValue(context, Numbered("Pan", i), 0.0);
        BandMutes[i]->StoreNamed_Bool(context, Numbered("Mute", i));
        BandBypasses[i]->StoreNamed_Bool(context, Numbered("Bypass", i));
    }
}

void ZeAudioPluginMB::Store(ZeStoreContext& context)
{
    ZeXMLElement& element = *context.element;
    const bool saving = context.IsSaving();
    // A notice belongs to the state it came with: a store starts without one, and a load keeps
    // only what the settings loader hands over once the whole tree is in.
    m_noticeText = ZeString();
    m_noticeLink = ZeString();
    // The slope and the type by name (case ignored), with their fallbacks.
    if (saving)
        element.SetAttribute(ZeString("CrossoverMode"),
                             ZeVariant(ZeString::FromUTF8(kCrossoverModeNames[CrossoverModeChoice.GetIndex()])));
    else
        CrossoverModeChoice.SetIndex(
            ParseCrossoverMode(element.GetAttributeString(ZeString("CrossoverMode"), ZeString())));
    // Looked up before the saving branch writes the attribute. On loading, null means that the
    // state has no type by name and the type has to come from the switches below.
    ZeXMLAttribute* type = element.FindAttribute(ZeString("CrossoverType"));
    if (saving)
        element.SetAttribute(ZeString("CrossoverType"),
                             ZeVariant(ZeString::FromUTF8(kCrossoverTypeNames[CrossoverTypeChoice.GetIndex()])));
    else if (type != nullptr)
    {
        // The name "Disabled" is rewritten in the element itself before parsing, so the line below
        // reads "Parallel", and so does anything that reads this element later.
        if (type->GetValue().ToString() == ZeString("Disabled"))
            element.SetAttribute(ZeString("CrossoverType"), ZeVariant(ZeString("Parallel")));
        CrossoverTypeChoice.SetIndex(
            ParseCrossoverType(element.GetAttributeString(ZeString("CrossoverType"), ZeString())));
    }
    else
    {
        // The type is worked out from four switches in a fixed order of priority: disabled wins
        // over level, and level over linear. The fixed Q switch counts only together with linear:
        // both on give Hybrid, while fixed Q alone gives Analog.
        bool disabled = false, level = false, linear = false, fixedQ = false;
        StoreSwitch(context, ZeString("CrossoverDisabled"), disabled, false);
        StoreSwitch(context, ZeString("CrossoverLevel"), level, false);
        StoreSwitch(context, ZeString("LinearPhaseCrossover"), linear, false);
        StoreSwitch(context, ZeString("LinearPhaseCrossoverFixedQ"), fixedQ, false);
        CrossoverTypeChoice.SetIndex(disabled ? Parallel
                                     : level  ? Level
                                     : linear ? (fixedQ ? Hybrid : LinearPhase)
                                              : Analog);
    }
    StoreSwitch(context, ZeString("DryWetAffectsInputGain"), DryWetAffectsInputGain, false);
    StoreSwitch(context, ZeString("DryWetAffectsInputPan"), DryWetAffectsInputPan, true);
    // The fallbacks for these two are members and not constants, so what a state without the
    // attributes loads as depends on this plug-in object.
    StoreSwitch(context, ZeString("MBDryWetAffectsInputGain"), MBDryWetAffectsInputGain, StoreDefaultMBDryWetInputGain);
    StoreSwitch(context, ZeString("MBDryWetAffectsOutputGain"), MBDryWetAffectsOutputGain,
                StoreDefaultMBDryWetOutputGain);
    StoreSwitch(context, ZeString("FilterSideChain"), FilterSideChain, true);
    StoreSwitch(context, ZeString("CollapsedBandEditor"), CollapsedBandEditor, false);
    StoreSwitch(context, ZeString("CollapsedMultiBandMeters"), CollapsedMultiBandMeters, true);
    // The casts give the braced list one element type, without which the loop would not compile.
    // Each parameter is stored under its short name, so changing a short name changes the stored
    // format.
    for (ZeDoubleParameter* p : {&CrossoverLevelSlope, static_cast<ZeDoubleParameter*>(&CrossoverLevelValue),
                                 &CSSpectralResolution, static_cast<ZeDoubleParameter*>(&CSSlope), &CSSmoothing,
                                 &CSTransientResolution, static_cast<ZeDoubleParameter*>(&CSTransientRelease)})
        p->StoreValue(context, p->GetShortName(), p->GetDefault());
    // Saving creates the element when needed, while loading just looks for it. A state without it
    // leaves the analyzer as it is.
    if (ZeXMLElement* analyzer = saving ? element.FindOrAddSubItem(ZeString("CrossoverAnalyzer2"))
                                        : element.FindSubItem(ZeString("CrossoverAnalyzer2")))
    {
        ZeStoreContext sub = context.Sub(analyzer);
        CrossoverAnalyzer.Store(sub);
    }
    // With fixed bands neither the link switch nor the band count, limits, gains and switches are
    // written or read here.
    if (!FixedBands)
    {
        // A missing attribute leaves Link at its present value, unlike the band count, which falls
        // back to 1.
        if (saving)
            element.SetAttribute(ZeString("Link"), ZeVariant(Link));
        else if (ZeXMLAttribute* a = element.FindAttribute(ZeString("Link")))
            Link = a->GetValue().ToBool();
        StoreBands(context);
    }
    if (HasDryWet)
    {
        DryWet.StoreValue(context, ZeString("DryWet"), DryWet.GetDefault());
        StoreSwitch(context, ZeString("DryWet0"), DryWet0, false);
        StoreSwitch(context, ZeString("DryWet100"), DryWet100, false);
    }
    if (HasDryWet2)
    {
        DryWet2.StoreValue(context, ZeString("DryWet2"), DryWet2.GetDefault());
        // The name reads as DryWet2 followed by 0, and the next one as DryWet2 followed by 100:
        // the same pair that DryWet0 and DryWet100 form for the first control.
        StoreSwitch(context, ZeString("DryWet20"), DryWet20, false);
        StoreSwitch(context, ZeString("DryWet2100"), DryWet2100, false);
    }
    if (HasInputGain)
        InputGain.StoreValue(context, ZeString("InputGain"), 0.0);
    if (HasOutputGain)
        OutputGain.StoreValue(context, ZeString("OutputGain"), 0.0);
    if (HasTempGain)
        TempGain.StoreValue(context, ZeString("TempGain"), 0.0);
    if (MasterCanBeDisabled)
        StoreSwitch(context, ZeString("MasterEnabled"), MasterEnabled, true);
    if (Master)
    {
        // The element is added on loading too, so a state without it makes the master load from an
        // empty element.
        ZeStoreContext sub = context.Sub(element.FindOrAddSubItem(ZeString("master")));
        Master->StoreSettingsFull(sub);
    }
    // The first band's element decides for all of them. If it is there but a later one within
    // BandCount is not, that later band loads from a newly added empty element.
    if (saving || element.FindSubItem(ZeString("band0")) != nullptr)
    {
        // Runs on the count that StoreBands has set by now on a load. Band plug-ins past BandCount
        // are neither saved nor loaded.
        for (int32_t i = 0; i < BandCount && i < MaxBands; ++i)
        {
            ZeStoreContext sub = context.Sub(element.FindOrAddSubItem(Numbered("band", i)));
            BandPlugins[i]->StoreSettingsFull(sub);
        }
    }
    else if (!BandPlugins.empty())
    {
        // A state without band elements is the state of a single band.
        BandCount = 1;
        // The context is passed on whole and not as a sub-context, so the first band reads its
        // settings directly from this plug-in's element.
        BandPlugins[0]->StoreSettingsFull(context);
    }
    if (!saving)
    {
        m_noticeText = ZeString();
        m_noticeLink = ZeString();
    }
    ZeAudioPlugin::Store(context);
}

bool ZeAudioPluginMB::LoadPreset(ZeXMLElement& element)
{
    // The comparison switches belong to the user's session, not to a preset.
    const bool keep[4] = {DryWet0, DryWet100, DryWet20, DryWet2100};
    const bool result = ZeAudioPlugin::LoadPreset(element);
    // Store sets these switches from the state, or to false where the state has none. They are put
    // back whether the load reports success or not.
    DryWet0 = keep[0];
    DryWet100 = keep[1];
    DryWet20 = keep[2];
    DryWet2100 = keep[3];
    return result;
}

// [SECTION] randomisation and output gain -----------------------------------------------------------------------

void ZeAudioPluginMB::GenerateRandomSettings(double amount)
{
    // Every randomisable parameter, the band limits and the band plug-ins' own among them (a full
    // random then the modulators too); the limits are then put in ascending order and the bands
    // start neutral, so that the result stays a usable layout.
    ZeAudioPlugin::GenerateRandomSettings(amount);
    // The number of limits in use, one less than the bands and no more than exist. A single band
    // gives 0, and both loops below do nothing.
    const int32_t count = std::clamp(BandCount - 1, 0, static_cast<int32_t>(BandLimits.size()));
    std::vector<double> limits;
    for (int32_t i = 0; i < count; ++i)
        limits.push_back(BandLimits[i]->GetValue());
    std::sort(limits.begin(), limits.end());
    // Clamping after the sort cannot break the ascending order; at most it makes neighbouring
    // limits equal at the edge of the range.
    for (int32_t i = 0; i < count; ++i)
        BandLimits[i]->SetValue(std::clamp(limits[static_cast<size_t>(i)], kLog20, kLog20000));
    for (int32_t i = 0; i < BandCount; ++i)
    {
        BandGains[i]->SetValue(0.0);
        BandPanoramas[i]->SetValue(0.0);
    }
    // Requested once, after the limits have their final values.
    RequestCrossoverRebuild();
}

void ZeAudioPluginMB::GenerateRandomSettingsSmart()
{
    // The bands in use randomise themselves the smart way; the multiband plug-in's own settings
    // (limits, band gains and panoramas) stay as they are.
    const int32_t bands = std::min(BandCount, static_cast<int32_t>(BandPlugins.size()));
    // Entries may be null, so each is checked. FinishRandomize then runs once for the whole set,
    // even when no band was randomised.
    for (int32_t i = 0; i < bands; ++i)
        if (BandPlugins[static_cast<size_t>(i)] != nullptr)
            BandPlugins[static_cast<size_t>(i)]->GenerateRandomSettingsSmart();
    FinishRandomize();
}

namespace
{
/// A uniform draw from 0 up to (not including) 1.
double Uniform()
{
    // The modulo turns the highest 32-bit draw, 4294967295, into 0. The numerator is therefore at
    // most 4294967294 and the quotient stays below 1.
    return (ZeRandom::Next() % 4294967295u) / 4294967295.0;
}

// The tables here share one index, the variant that GenerateRandomLFOSettingsForBands takes: 0 and
// 1 for limits, 2 for gains, 3 for panoramas. Their order must stay in step with the branches
// there.
const char* const kBandModulationCaptions[4] = {"Randomize band limits", "Randomize band limits (overlapping)",
                                                "Randomize band gains", "Randomize band panorama"};
const char* const kBandModulationDescriptions[4] = {
    "Generates random band limit modulation.",
    "Generates random band limit modulation without constraining their potential overlap.",
    "Generates random band gain modulation.", "Generates random band panorama modulation."};
// These are the start of parameter IDs, to which the 1-based number is appended, as in "Band limit
// 2". The trailing space is part of the ID.
const char* const kBandModulationPrefixes[4] = {"Band limit ", "Band limit ", "Band gain ", "Band panorama "};
} // namespace

const char* ZeAudioPluginMB::GetBandModulationCaption(int32_t variant) noexcept
{
    // An index outside 0 to 3 gives an empty string and not null, so callers can use the result as
    // text directly.
    return variant >= 0 && variant < 4 ? kBandModulationCaptions[variant] : "";
}

const char* ZeAudioPluginMB::GetBandModulationDescription(int32_t variant) noexcept
{
    return variant >= 0 && variant < 4 ? kBandModulationDescriptions[variant] : "";
}

void ZeAudioPluginMB::GenerateRandomLFOSettings()
{
    // One draw in six switches all modulators off, one in six randomises the whole bank, and the
    // other four build a band modulation.
    switch (ZeRandom::Next() % 6)
    {
    case 0:
        if (ZeModulatorBank* bank = GetModulatorBank())
        {
            for (int32_t t = 0; t < bank->GetCount(); ++t)
                ZePluginModulation(*this).GetModulator(t)->Enabled.SetOn(false);
            // Called after the loop, once all switches have their new state.
            bank->UpdateModulatorsActive();
        }
        break;
    case 1:
        if (ZeModulatorBank* bank = GetModulatorBank())
            bank->RandomizeModulators();
        break;
    default: GenerateRandomBandModulation(); break;
    }
}

void ZeAudioPluginMB::GenerateRandomBandModulation()
{
    const uint32_t y = ZeRandom::Next();
    const uint32_t z = ZeRandom::Next();
    // An odd first draw picks among all four variants, an even one between the two limit variants.
    // Each limit variant thus comes up about three times in eight, gains and panoramas about once
    // in eight each.
    GenerateRandomLFOSettingsForBands(static_cast<int32_t>((y & 1u) != 0 ? z % 4 : z % 2));
}

void ZeAudioPluginMB::OnModulatorMenuItem(int32_t value)
{
    // Menu value 10 stands for variant 0 and 12 for variant 2. Values outside 10 to 19 do nothing.
    if (value >= 10 && value <= 19)
        GenerateRandomLFOSettingsForBands(value - 10);
}

namespace
{
/// Keeps the locked parameters' values over a band modulation: saved for the plug-in and (for a
/// sub-plug-in) its outermost plug-in, restored in the reverse order however the run ends.
class LockedValuesKept
{
public:
    explicit LockedValuesKept(ZeAudioPlugin& plugin)
        : m_plugin(plugin)
        , m_root(plugin.GetRoot())
    {
        m_plugin.ParamLockSaveValues();
        // A plug-in that is its own root is saved once; the destructor makes the same test, so
        // saves and restores stay paired.
        if (&m_root != &m_plugin)
            m_root.ParamLockSaveValues();
    }
    ~LockedValuesKept()
    {
        if (&m_root != &m_plugin)
            m_root.ParamLockRestoreValues();
        m_plugin.ParamLockRestoreValues();
    }
    // A copy would restore the same values a second time when it is destroyed.
    LockedValuesKept(const LockedValuesKept&) = delete;
    LockedValuesKept& operator=(const LockedValuesKept&) = delete;

private:
    // Held by reference, so both plug-ins must outlive the object.
    ZeAudioPlugin& m_plugin;
    ZeAudioPlugin& m_root;
};
} // namespace

void ZeAudioPluginMB::GenerateRandomLFOSettingsForBands(int32_t variant)
{
    ZeStructuralEdit edit(*this, true);
    // Declared after the edit and so destroyed before it: the locked values are back in place
    // while the edit is still open, on the early returns below as well.
    LockedValuesKept locked(*this);
    ZeModulatorBank* bank = GetModulatorBank();
    const int32_t modulators = bank != nullptr ? bank->GetCount() : 0;
    // All modulators go off first, also when the function then returns early. Those that receive a
    // target below are switched on again.
    for (int32_t t = 0; t < modulators; ++t)
        ZePluginModulation(*this).GetModulator(t)->Enabled.SetOn(false);
    if (variant < 0 || variant > 3)
        return;
    // Limits number one less than the bands, gains and panoramas as many as the bands. With a
    // single band the limit variants find nothing to modulate and stop here.
    const int32_t e = variant <= 1 ? BandCount - 1 : BandCount;
    if (e < 1)
        return;
    // The 1-based numbers of the parameters still without a modulator. Each is erased when picked,
    // so no parameter is linked twice in one run.
    std::vector<int32_t> free;
    for (int32_t h = 1; h <= e; ++h)
        free.push_back(h);
    // The positions the limits swing around: sorted, from 0 to 1.
    const int32_t n = BandCount;
    std::vector<double> positions;
    if (n == 2)
    {
        // Two positions mirrored around 0.5. The square is at most 0.25, so the lower one lies
        // between 0.25 and 0.375: with m at 0.2 it is (0.04 + 0.5) * 0.5 = 0.27, and the other is
        // 0.73.
        const double m = Uniform() - 0.5;
        const double o = (m * m + 0.5) * 0.5;
        positions = {o, 1.0 - o};
    }
    else
    {
        for (int32_t i = 1; i <= n; ++i)
        {
            // Each position is an even step pushed up by at most a quarter of the spacing. With
            // three bands, i at 1 and u at 0.4, the result is (0.16 + 1) / 4 = 0.29.
            const double u = Uniform() - 0.5;
            positions.push_back((u * u + i) / (n + 1));
        }
        std::sort(positions.begin(), positions.end());
    }
    // From 0.3 to 1.0 in steps of 0.1, halved for gains to 0.15 to 0.5. The limit variants set an
    // interval instead and do not use it.
    double depth = 0.3 + 0.1 * (ZeRandom::Next() % 8);
    if (variant == 2)
        depth *= 0.5;
    auto position = [&positions](int32_t index)
    { return positions[static_cast<size_t>(std::clamp(index, 0, static_cast<int32_t>(positions.size()) - 1))]; };
    // Ends when either the modulators or the free parameters run out; modulators not reached stay
    // off.
    for (int32_t t = 0; t < modulators && !free.empty(); ++t)
    {
        ZeLFO& lfo = *ZePluginModulation(*this).GetModulator(t);
        // The modulator's own settings at random first; of its links only the first stays.
        lfo.Randomize();
        {
            ZeLockGuard guard(lfo.GetLock(), true, 1);
            if (lfo.GetLinks().size() > 1)
                lfo.GetLinks().resize(1);
        }
        // A modulator takes between one and all of the free parameters, and the last one takes
        // whatever is left, so no parameter goes without a link when there is at least one
        // modulator.
        const int32_t r = static_cast<int32_t>(free.size());
        const int32_t w =
            t == modulators - 1 ? r : static_cast<int32_t>(ZeRandom::Next() % static_cast<uint32_t>(r)) + 1;
        for (int32_t c = 0; c < w; ++c)
        {
            const uint32_t pick = ZeRandom::Next() % static_cast<uint32_t>(free.size());
            const int32_t h = free[pick];
            free.erase(free.begin() + pick);
            ZeString name = ZeString::FromUTF8(kBandModulationPrefixes[variant]);
            name.Append(ZeString::FromInteger(h));
            const int32_t target = FindParameterByID(name);
            // The link kept above is reused for the first target and further ones are added. Both
            // kinds then take the target, inversion and range below, so nothing of the reused
            // link's random target remains.
            ZeParameterLink* link = c < lfo.GetLinkCount() ? lfo.GetLink(c) : lfo.AddLink(target);
            link->SetTarget(target);
            // The first link keeps its direction; each further one is inverted on a coin flip, so
            // parameters on one modulator can move against each other.
            link->m_invert = c == 0 ? false : (ZeRandom::Next() & 1) != 0;
            if (variant == 0)
            {
                link->m_rangeMode = static_cast<int32_t>(ZeRangeMode::Interval);
                // Neighbouring limits share just an end point. With three bands, limit 1 swings
                // between positions 0 and 1 and limit 2 between 1 and 2, so their intervals do not
                // overlap.
                link->m_value.SetValue(position(h - 1));
                link->m_maxValue.SetValue(position(h));
            }
            else if (variant == 1)
            {
                link->m_rangeMode = static_cast<int32_t>(ZeRangeMode::Interval);
                // The lower end is any position below h, the upper end one from h up to e - 1, or
                // h itself for the last limit. With four bands, limit 1 runs from position 0 to 1
                // or 2, and limit 2 from 0 or 1 to 2, so the two can overlap. Testing h against e
                // also keeps the modulo from dividing by zero.
                link->m_value.SetValue(position(static_cast<int32_t>(ZeRandom::Next() % static_cast<uint32_t>(h))));
                link->m_maxValue.SetValue(
                    h < e ? position(h + static_cast<int32_t>(ZeRandom::Next() % static_cast<uint32_t>(e - h)))
                          : position(h));
            }
            else
            {
                link->m_rangeMode = static_cast<int32_t>(ZeRangeMode::FullRange);
                // Gains and panoramas get the value 0.5 with the drawn depth as range, in place of
                // two end points.
                link->m_value.SetValue(0.5);
                link->m_range.SetValue(depth);
            }
        }
        lfo.Enabled.SetOn(true);
        // The bank cannot be null here, since without one the modulator count is 0 and the loop
        // does not run.
        bank->UpdateModulatorsActive();
        {
            ZeLockGuard guard(lfo.GetLock(), false, 1);
            lfo.RememberOriginalValues();
        }
        AfterRandomize();
    }
    NotifyValuesChanged();
}

bool ZeAudioPluginMB::HasOutputGainControl()
{
    return HasOutputGain || ZeAudioPlugin::HasOutputGainControl();
}

bool ZeAudioPluginMB::ApplyOutputGainFactor(double factor)
{
    // Written as a negated comparison so that NaN is refused along with zero, negative and tiny
    // factors.
    if (!(factor >= 1e-10))
        return false;
    if (!HasOutputGain)
        return ZeAudioPlugin::ApplyOutputGainFactor(factor);
    // A refused change returns before any notification goes out.
    if (!OutputGain.ScaleGain(factor))
        return false;
    OutputGain.NotifyChange(true, false, true);
    // The controls showing the output gain (a multiparameter driving it among them) follow.
    ZePluginModulation(*this).SyncMultiParameterToParameter(OutputGain.GetId());
    NotifyValuesChanged();
    return true;
}

namespace
{
ZeException InvalidBands(const char* why)
{
    return ZeException(ZeString("ZeAudioPluginMB"), ZeString("Invalid file contents. ").Append(ZeString::FromUTF8(why)),
                       ZeErrorCode::InvalidContent);
}

bool IsBandsElement(const ZeString& name)
{
    std::string n = name.ToUTF8();
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which the bytes of non-ASCII text would be where char is signed.
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return n == "bands";
}
} // namespace

// [SECTION] band settings as text ----------------------------------------------------------------------------

ZeString ZeAudioPluginMB::CopyBandsText(bool compact)
{
    ZeXMLElement bands(ZeString("Bands"));
    ZeStoreContext save{ZeStoreContext::kSaving, &bands};
    // The text holds what StoreBands writes: count, limits, gains, panoramas, mutes and bypasses.
    // The settings of the band plug-ins themselves are not in it.
    StoreBands(save);
    if (compact)
        return bands.SaveToString();
    ZeMemoryStream stream;
    bands.SaveXML(stream, false, false);
    // The length is passed explicitly, so the stream's data needs no terminating zero.
    return ZeString::FromUTF8(
        std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize())));
}

void ZeAudioPluginMB::PasteBandsText(const ZeString& text)
{
    // Everything is checked before anything changes, so that a bad text leaves the bands alone.
    ZeXMLElement bands;
    const std::string utf8 = text.ToUTF8();
    ZeMemoryStream stream;
    stream.Write(utf8.data(), static_cast<int64_t>(utf8.size()));
    // Writing leaves the position at the end, so the stream is rewound before it is read.
    stream.Seek(0, ZeSeekOrigin::Begin);
    bands.LoadFromStream(stream);
    if (!IsBandsElement(bands.GetName()))
        throw InvalidBands("The clipboard holds no band settings.");
    // A missing count means one band, matching what StoreBands leaves out. A count out of range is
    // refused here, whereas StoreBands would clamp it and load part of the text.
    int32_t count = 1;
    if (ZeXMLAttribute* a = bands.FindAttribute(ZeString("BandCount")))
        count = a->GetValue().ToInt();
    if (count < 1 || count > MaxBands)
        throw InvalidBands("The band settings hold more bands than the plug-in has.");

    ZeXMLElement before(ZeString("Bands"));
    ZeStoreContext save{ZeStoreContext::kSaving, &before};
    // A snapshot of the present bands in the same form as the pasted ones, so that the handler
    // below can load it back.
    StoreBands(save);
    {
        // Held over the load and the crossover's new setup, and also over the restore, since the
        // handler sits inside the same scope.
        BothLocks locks(*this);
        try
        {
            ZeStoreContext load{0, &bands};
            StoreBands(load);
            ReInitializeCrossover(true, true);
        }
        catch (...)
        {
            ZeStoreContext restore{0, &before};
            StoreBands(restore);
            throw;
        }
    }
    // Runs after the locks are released, and not at all when the paste failed, because the handler
    // rethrows.
    NotifyStructureChanged();
    UpdateLatency();
    AnnounceActiveBands();
}
