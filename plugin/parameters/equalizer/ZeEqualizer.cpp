// ZeEqualizer: band defaults, band parameters, the filter rebuild and the update that tells the
// band parameters' listeners.
#include "plugin/parameters/equalizer/ZeEqualizer.h"

#include "bindings/ZeValueBindingSpecial.h"
#include "core/ZeException.h"
#include "core/text/format/ZeFormatter.h"
#include "core/text/format/ZeValueText.h"
#include "io/xml/ZeXMLElement.h"
#include "plugin/core/ZePluginSharedState.h"
#include "plugin/core/base/ZeAudioPluginBase.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// The named members come first in a band's set: Enable, Frequency, Gain, Q, Type, Harmonics and
// Harmonics semitones.
constexpr int32_t kNamedBandParameters = 7;
const char* const kHarmonicsHelp = "The depth of the band's harmonics (negative values cut).";
} // namespace

// The position of a name is the type number: the choice parameter's index goes straight into the
// band's type, so reordering the names changes what a stored number means. The array has one
// element more than the count handed to the choice in CreateBandParameters.
const char* const ZeEqualizer::kBandTypeNames[kBandTypeCount + 1] = {"Peak",     "PeakAnalog", "LowShelf", "HighShelf",
                                                                     "LowPass",  "HighPass",   "LowPass6", "HighPass6",
                                                                     "BandPass", "Notch",      "AllPass"};

bool ZeEqualizer::TypeHasGain(int32_t type) noexcept
{
    // By the name table, 0 to 3 are the two peaks and the two shelves. The numbers from 20 on lie
    // past that table, so the choice parameter doesn't offer them.
    return (type >= 0 && type <= 3) || (type >= 20 && type <= 23) || type == 26 || type == 27;
}

bool ZeEqualizer::TypeUsesWidth(int32_t type) noexcept
{
    // Leaves out 6 and 7, LowPass6 and HighPass6, while the other filters of the name table count
    // as using the width.
    return (type >= 0 && type <= 5) || (type >= 8 && type <= 10);
}

// ---- bands ----

void ZeEqHarmonics::Reset() noexcept
{
    depth = 0.0;
    maxCount = 16;
    // In semitones, so the default spacing is one octave, the same default that
    // CreateBandParameters gives the parameter.
    interval = 12.0;
    for (uint8_t& on : enabled)
        on = 1;
    linear = 0;
}

ZeEqualizerBand::ZeEqualizerBand()
{
    Reset();
}

ZeEqualizerBand::ZeEqualizerBand(const ZeEqualizerBand& other)
    : ZeEqPoint(other)
{
    *this = other;
}

// Written out because harmonicItems owns its elements through unique_ptr, which can't be copied;
// the copy constructor comes here too. A new field must be added to this list, or copied bands
// silently lose it.
ZeEqualizerBand& ZeEqualizerBand::operator=(const ZeEqualizerBand& other)
{
    if (this == &other)
        return *this;
    ZeEqPoint::operator=(other);
    q = other.q;
    type = other.type;
    slope = other.slope;
    firstChannel = other.firstChannel;
    secondChannel = other.secondChannel;
    muted = other.muted;
    dynamicGainEnabled = other.dynamicGainEnabled;
    dynamicGain = other.dynamicGain;
    previousFrequency = other.previousFrequency;
    previousGain = other.previousGain;
    previousQ = other.previousQ;
    previousFourth = other.previousFourth;
    harmonics = other.harmonics;
    // The deep copies are collected in a local list and moved in at the end, so if a copy throws,
    // this band still has its old items.
    std::vector<std::unique_ptr<ZeXMLElement>> items;
    for (const auto& item : other.harmonicItems)
    {
        auto copy = std::make_unique<ZeXMLElement>(ZeString("Item"));
        copy->Assign(*item);
        items.push_back(std::move(copy));
    }
    harmonicItems = std::move(items);
    return *this;
}

ZeEqualizerBand::~ZeEqualizerBand() = default;

// Leaves frequency, gain, the enabled switch and harmonicItems alone; ResetStored is the one that
// clears these as well.
void ZeEqualizerBand::Reset() noexcept
{
    q = kDefaultBandwidth;
    type = 0;
    slope = 0;
    harmonics.Reset();
    firstChannel = 1;
    secondChannel = 1;
    // Has to follow the assignments to q and slope, since it copies them; the previous values then
    // equal the reset ones.
    TakePreviousValues();
    muted = false;
}

void ZeEqualizerBand::ResetStored() noexcept
{
    // Set before Reset, which takes the previous values from frequency and gain. The other way
    // round, the previous values would still hold the old point.
    frequency = 0.0;
    gain = 0.0;
    enabled = true;
    Reset();
    harmonicItems.clear();
}

void ZeEqualizerBand::TakePreviousValues() noexcept
{
    previousFrequency = frequency;
    previousGain = gain;
    previousQ = q;
    // The slope is a whole number but is kept as a double, like the other three previous values.
    previousFourth = static_cast<double>(slope);
}

// ---- band parameters ----

#define ZE_BAND_PARAMETER_DEFINITIONS(Class, Base)                                                                     \
    void Class::ApplyNormalizedValue(double position)                                                                  \
    {                                                                                                                  \
        Base::ApplyNormalizedValue(position);                                                                          \
        if (equalizer != nullptr)                                                                                      \
            equalizer->BandParameterChanged();                                                                         \
    }                                                                                                                  \
    bool Class::SetNormalizedValue(double position)                                                                    \
    {                                                                                                                  \
        const bool changed = Base::SetNormalizedValue(position);                                                       \
        if (equalizer != nullptr)                                                                                      \
            equalizer->BandParameterChanged();                                                                         \
        return changed;                                                                                                \
    }                                                                                                                  \
    void Class::ApplyTakenNormalizedValue(double position)                                                             \
    {                                                                                                                  \
        Class::ApplyNormalizedValue(position);                                                                         \
    }                                                                                                                  \
    void Class::Snapshot()                                                                                             \
    {                                                                                                                  \
        Base::Snapshot();                                                                                              \
        if (equalizer != nullptr)                                                                                      \
            equalizer->SnapshotBands();                                                                                \
    }

// The base class stores the value first, then the equalizer is told, so whoever reacts reads the
// new value. SetNormalizedValue tells it even when the base answers that nothing changed.
// ApplyTakenNormalizedValue names its own class's method, so it notifies once, and Snapshot
// refreshes the previous values of all bands, not just this one. Without an equalizer attached,
// the parameter behaves like its base.
ZE_BAND_PARAMETER_DEFINITIONS(ZeBandSwitchParameter, ZeSwitchParameter)
ZE_BAND_PARAMETER_DEFINITIONS(ZeBandDoubleParameter, ZeDoubleParameter)
ZE_BAND_PARAMETER_DEFINITIONS(ZeBandDecibelParameter, ZeDecibelParameter)
ZE_BAND_PARAMETER_DEFINITIONS(ZeBandVolumeParameter, ZeVolumeParameter)
ZE_BAND_PARAMETER_DEFINITIONS(ZeBandWidthParameter, ZeExtendedDoubleParameter)
ZE_BAND_PARAMETER_DEFINITIONS(ZeBandChoiceParameter, ZeChoiceParameter)
ZE_BAND_PARAMETER_DEFINITIONS(ZeBandOffDoubleParameter, ZeOffDoubleParameter)

#undef ZE_BAND_PARAMETER_DEFINITIONS

ZeBandWidthParameter::ZeBandWidthParameter()
{
    SetExtendedBinding(std::make_unique<ZeValueBinding_BandWidth>(ZeValueRef<double>(&m_value)));
    SetRange(0.0, 1.0);
    SetDefault(ZeEqualizerBand::kDefaultBandwidth);
    SetValue(ZeEqualizerBand::kDefaultBandwidth);
}

ZeBandOffDoubleParameter::ZeBandOffDoubleParameter()
{
    SetMinimumText(ZeString("Auto"));
}

ZeEqualizerBandParameters::ZeEqualizerBandParameters()
{
    // The middle of the control is the reference: with the range -1 to 1 set in
    // CreateBandParameters, that is a depth of 0, from which the harmonics go up or down.
    harmonics.SetReferencePosition(0.5);
    harmonicsSemitones.SetFormat(ZeString("{0.2}"));
}

ZeParameter* ZeEqualizerBandParameters::Get(int32_t index) noexcept
{
    // The order is a contract. RegisterBandParameters and FindNamedBandParameterOwner take the
    // first kNamedBandParameters entries as the named ones, and UpdateFilters stops at the first
    // entry without a name. A new named parameter must go into that leading group, with the
    // constant raised to match.
    ZeParameter* const all[kCount] = {
        &enable,  &frequency, &gain,     &q,         &type,  &harmonics,    &harmonicsSemitones, &threshold, &attack,
        &release, &rmsLength, &peakHold, &levelGain, &range, &linkChannels, &detectorDelay,      &transient};
    return index >= 0 && index < kCount ? all[index] : nullptr;
}

// ---- the equalizer ----

ZeEqualizer::ZeEqualizer() = default;

ZeEqualizer::~ZeEqualizer()
{
    // Tells the view to detach while the equalizer's members still exist.
    ReleaseEditor();
}

// Without force, an unchanged count keeps the bands' settings and only refreshes their previous
// values. With force or a new count, all bands go back to defaults, including those that were
// already there.
void ZeEqualizer::SetBandCount(bool force)
{
    const int32_t wanted = std::max(m_wantedBandCount, 0);
    if (force || GetBandCount() != wanted)
    {
        // Growing is done one by one because resize would add null pointers, and the bands are
        // dereferenced without a check. The resize below therefore only ever shortens the list.
        while (GetBandCount() < wanted)
            m_bands.push_back(std::make_unique<ZeEqualizerBand>());
        m_bands.resize(static_cast<size_t>(wanted));
        SetDefaultBands(m_bands);
        // The width parameters were given pointers to the type fields of the bands. Bands dropped
        // above would leave those pointers dangling, so they are handed out anew.
        BindBandTypes();
    }
    // Also needed after new defaults: SetDefaultBands changes frequency and gain after the last
    // point where a band took its previous values.
    SnapshotBands();
}

void ZeEqualizer::SetDefaultBands(std::vector<std::unique_ptr<ZeEqualizerBand>>& bands)
{
    const int32_t count = static_cast<int32_t>(bands.size());
    if (count == 3)
    {
        // Low shelf at 200 Hz, high shelf at 10 kHz, a peak halfway between, all switched off.
        const double low = std::log10(200.0);
        const double high = 4.0;
        // Frequencies are log10 Hz, so halfway is the geometric mean: (2.301 + 4) / 2 is about
        // 3.151, or roughly 1414 Hz.
        const double frequencies[3] = {low, 0.5 * (low + high), high};
        const double gains[3] = {-3.0, 3.0, -3.0};
        const int32_t types[3] = {2, 0, 3};
        for (int32_t j = 0; j < 3; ++j)
        {
            ZeEqualizerBand& band = *bands[static_cast<size_t>(j)];
            // Just these five fields are set here; unlike the branch below, there is no Reset, so
            // slope, harmonics, channels and muting stay as they were.
            band.frequency = frequencies[j];
            band.gain = gains[j];
            band.type = types[j];
            band.q = 0.9;
            band.enabled = false;
        }
    }
    else
    {
        const int32_t n = count;
        // Spread evenly between 20 Hz and 20 kHz, only the middle band on.
        for (int32_t j = 0; j < n; ++j)
        {
            ZeEqualizerBand& band = *bands[static_cast<size_t>(j)];
            band.Reset();
            // With an even count, the upper of the two middle bands is on: index 2 of 4.
            band.enabled = j == n / 2;
            band.gain = 0.0;
            // Dividing by n + 1 leaves a gap at both ends, so no band sits on the edge of the
            // range. With 5 bands, the middle one (j = 2) lies at 1.301 + 3 x 3 / 6 = 2.801, about
            // 632 Hz.
            band.frequency = kLowestFrequency + (kHighestFrequency - kLowestFrequency) * (j + 1) / (n + 1);
        }
        // Guards front and back, which are undefined on an empty list. With a single band both are
        // the same one, and it ends up as the high shelf, type 3.
        if (n > 0)
        {
            bands.front()->type = 2;
            bands.back()->type = 3;
        }
    }
}

void ZeEqualizer::SnapshotBands() noexcept
{
    for (auto& band : m_bands)
        band->TakePreviousValues();
}

bool ZeEqualizer::NamesChannelsMidSide() const noexcept
{
    // Either the equalizer's own flag or the plugin's shared state is enough. The owner is null
    // until CreateBandParameters has run, and then the flag alone decides.
    return midSideChannels || (m_owner != nullptr && m_owner->GetSharedState().midSide);
}

// Makes one parameter set for each band that exists now, so SetBandCount has to come first. The
// sets are added behind those already present, and the bands' numbers in the names start at 1, as
// in "Gain 1".
void ZeEqualizer::CreateBandParameters(ZeAudioPluginBase* owner, const ZeString& namePrefix)
{
    m_owner = owner;
    const int32_t n = GetBandCount();
    m_parameterSets.reserve(m_parameterSets.size() + static_cast<size_t>(n));
    for (int32_t k = 1; k <= n; ++k)
    {
        auto set = std::make_unique<ZeEqualizerBandParameters>();
        auto name = [&](const char* base)
        {
            ZeString text = namePrefix;
            text.Append(ZeString::FromLatin1(base));
            text.Append(ZeString(" "));
            text.Append(ZeString::FromInteger(k));
            return text;
        };
        const ZeString noHelp;

        set->enable.SetupSwitch(owner, name("Enable"), ZeString("~"), noHelp, true);
        set->enable.SetNames(set->enable.GetNameText(), ZeString("Enable"));
        // The switch and the type report through OnChange as well, which makes
        // OnBandParametersChanged read the bands back and redraw the rows.
        set->enable.OnChange.AddHandler(this, &ZeEqualizer::OnBandParametersChanged);

        // The same even spread as in SetDefaultBands, with k already counted from 1 and 3.0 as the
        // width of the range in decades.
        const double frequency = kLowestFrequency + 3.0 * k / (n + 1);
        set->frequency.SetupRange(owner, name("Frequency"), ZeString("Frequency"), noHelp, kLowestFrequency,
                                  kHighestFrequency, frequency);
        set->gain.SetupRange(owner, name("Gain"), ZeString("Gain"), noHelp, -24.0, 24.0, 0.0);
        set->q.SetupNames(owner, name("Q"), ZeString("Q"));
        set->type.SetupChoice(owner, name("Type"), ZeString("Type"), noHelp, kBandTypeNames, kBandTypeCount, 0);
        set->type.OnChange.AddHandler(this, &ZeEqualizer::OnBandParametersChanged);
        set->harmonics.SetupRange(owner, name("Harmonics"), ZeString("Harmonics"), ZeString::FromLatin1(kHarmonicsHelp),
                                  -1.0, 1.0, 0.0);
        set->harmonicsSemitones.SetupRange(owner, name("Harmonics semitones"), ZeString("Semitones"), noHelp, 1.0, 48.0,
                                           12.0);
        // Picks out the switches and choices of the whole set, named or not; the remaining named
        // parameters are attached one by one below. Attaching comes after the setup calls, so
        // initial values don't reach BandParameterChanged. A parameter whose equalizer stays null
        // changes without telling the equalizer.
        for (int32_t i = 0; i < ZeEqualizerBandParameters::kCount; ++i)
        {
            ZeParameter* parameter = set->Get(i);
            if (auto* enable = dynamic_cast<ZeBandSwitchParameter*>(parameter))
                enable->equalizer = this;
            else if (auto* choice = dynamic_cast<ZeBandChoiceParameter*>(parameter))
                choice->equalizer = this;
        }
        set->frequency.equalizer = set->gain.equalizer = set->harmonics.equalizer = set->harmonicsSemitones.equalizer =
            this;
        set->q.equalizer = this;
        // The vector holds pointers, so its growth moves no parameter; the addresses given to the
        // plugin in RegisterBandParameters stay good as long as the set lives.
        m_parameterSets.push_back(std::move(set));
    }
    // SetBandCount may have run before there were any sets, when its own call had nothing to bind.
    BindBandTypes();
}

ZeString ZeEqualizer::BandGroupText(const ZeString& prefix, int32_t band)
{
    ZeString group("EQ ");
    group.Append(ZeString::FromInteger(band));
    return ZeAudioPluginBase::JoinGroupText(prefix, group);
}

void ZeEqualizer::RegisterBandParameters(ZeAudioPluginBase* plugin)
{
    // Set even when there is no plugin to add the parameters to.
    m_registered = true;
    if (plugin == nullptr)
        return;
    for (int32_t i = 0; i < GetParameterSetCount(); ++i)
    {
        // Groups count from 1, like the parameter names, so set 0 becomes "EQ 1" behind the
        // prefix.
        const ZeString group = BandGroupText(m_namePrefix, i + 1);
        for (int32_t k = 0; k < kNamedBandParameters; ++k)
            plugin->AddParameter(GetParameterSet(i).Get(k), group);
    }
}

ZeEqualizer* ZeEqualizer::FindNamedBandParameterOwner(ZeParameter* parameter) noexcept
{
    // Each of these classes carries its own equalizer pointer, hence one cast per class. A null
    // parameter fails all the casts and ends in the null return.
    ZeEqualizer* equalizer = nullptr;
    if (auto* p = dynamic_cast<ZeBandSwitchParameter*>(parameter))
        equalizer = p->equalizer;
    else if (auto* d = dynamic_cast<ZeBandDoubleParameter*>(parameter))
        equalizer = d->equalizer;
    else if (auto* g = dynamic_cast<ZeBandDecibelParameter*>(parameter))
        equalizer = g->equalizer;
    else if (auto* q = dynamic_cast<ZeBandWidthParameter*>(parameter))
        equalizer = q->equalizer;
    else if (auto* c = dynamic_cast<ZeBandChoiceParameter*>(parameter))
        equalizer = c->equalizer;
    if (equalizer == nullptr)
        return nullptr;
    // The pointer alone doesn't prove a named parameter, since CreateBandParameters also attaches
    // switches and choices beyond the first seven. Only an address found among the named ones of a
    // set counts.
    for (int32_t i = 0; i < equalizer->GetParameterSetCount(); ++i)
        for (int32_t k = 0; k < kNamedBandParameters; ++k)
            if (equalizer->GetParameterSet(i).Get(k) == parameter)
                return equalizer;
    return nullptr;
}

void ZeEqualizer::BindBandTypes() noexcept
{
    // Passes the address of the band's type, not its value, so this must run again whenever bands
    // are created or removed. Sets without a band get null.
    for (int32_t i = 0; i < GetParameterSetCount(); ++i)
        GetParameterSet(i).q.SetDescriptor(i < GetBandCount() ? &GetBand(i).type : nullptr);
}

void ZeEqualizer::ReadBandParameters()
{
    // The two lists can differ in length, for example after SetBandCount with parameters already
    // created, so only the pairs present in both are read.
    const int32_t n = std::min(GetBandCount(), GetParameterSetCount());
    for (int32_t i = 0; i < n; ++i)
    {
        ZeEqualizerBand& band = GetBand(i);
        ZeEqualizerBandParameters& set = GetParameterSet(i);
        band.enabled = set.enable.IsOn();
        band.frequency = set.frequency.GetValue();
        band.gain = set.gain.GetValue();
        band.q = set.q.GetValue();
        band.type = set.type.GetIndex();
        // Depth and interval are the harmonics' fields with a parameter. Their count, switches and
        // series, like the band's slope, channels and muting, are left as they are.
        band.harmonics.depth = set.harmonics.GetValue();
        band.harmonics.interval = set.harmonicsSemitones.GetValue();
    }
}

void ZeEqualizer::WriteBandParameters(int32_t index)
{
    // An index without both a band and a parameter set is ignored.
    if (index < 0 || index >= std::min(GetBandCount(), GetParameterSetCount()))
        return;
    // The parameters' change handlers would read every band back from its parameters meanwhile.
    const bool writing = m_writingParameters;
    m_writingParameters = true;
    const ZeEqualizerBand& band = GetBand(index);
    ZeEqualizerBandParameters& set = GetParameterSet(index);
    // The band is a reference, not a copy. If the handler of this first setter read the parameters
    // back, the band's new frequency, gain and the rest would be overwritten by the old parameter
    // values before they were written below.
    set.enable.SetOn(band.enabled);
    set.frequency.SetValue(band.frequency);
    set.gain.SetValue(band.gain);
    set.q.SetValue(band.q);
    set.type.SetIndex(band.type);
    set.harmonics.SetValue(band.harmonics.depth);
    set.harmonicsSemitones.SetValue(band.harmonics.interval);
    // Puts back the earlier state instead of false, so a call made while parameters are already
    // being written doesn't end the protection for the outer one.
    m_writingParameters = writing;
}

void ZeEqualizer::OnBandParametersChanged(ZeParameterEventArgs&)
{
    // Reads all bands, not just the one whose parameter changed. While WriteBandParameters is at
    // work only this reading is skipped; the rows and the view are still refreshed.
    if (!m_writingParameters)
        ReadBandParameters();
    RefreshBandRows();
    RepaintEditor();
}

void ZeEqualizer::OnEditorChanged(ZeParameterEventArgs&)
{
    // Unlike OnBandParametersChanged, this doesn't read the parameters back into the bands.
    m_changed = true;
    RefreshBandRows();
    RepaintEditor();
}

void ZeEqualizer::BandParameterChanged()
{
    m_changed = true;
    // A host automating a band reaches here inside the block, which must not wait for the global
    // event lock nor allocate the pending record.
    if (!ZeAudioThreadScope::IsActive())
        PostChange();
    else if (OnChanged.HasHandlers())
        m_deferredChange.Defer();
}

void ZeEqualizer::PostChange()
{
    ZeGlobalEventLock lock;
    // While suspended, an event is dropped rather than kept for later, so whoever ends the
    // suspension must not count on a waiting record.
    if (OnChanged.HasHandlers() && m_suspendCount <= 0)
        OnChanged.Post(ZeParameterEventArgs{});
}

void ZeEqualizer::PostDeferredChange(void* equalizer) noexcept
{
    // An exception leaving a noexcept function would end the process, so a failed post is logged
    // and goes no further.
    try
    {
        static_cast<ZeEqualizer*>(equalizer)->PostChange();
    }
    catch (...)
    {
        ZeLogSystemException("ZeEqualizer::PostDeferredChange");
    }
}

void ZeEqualizer::UpdateFilters(bool notify)
{
    // Before a sample rate is known there is nothing to design for. This return also skips the
    // listeners, whatever notify says.
    if (m_sampleRate < 1.0)
        return;
    RefreshBandRows();
    SnapshotBands();
    RebuildFilters();
    if (!notify)
        return;
    for (auto& set : m_parameterSets)
    {
        for (int32_t i = 0; i < ZeEqualizerBandParameters::kCount; ++i)
        {
            ZeParameter* parameter = set->Get(i);
            // CreateBandParameters names just the leading parameters of a set, so the first empty
            // name marks the end of the ones in use and the rest needn't be looked at.
            if (parameter->GetName(false).IsEmpty())
                break;
            parameter->OnAutomate.ExecuteImmediately(ZeParameterEventArgs{parameter});
        }
    }
}

ZeSideChainEqualizerBand ZeEqualizer::BandDesign(const ZeEqualizerBand& band) noexcept
{
    ZeSideChainEqualizerBand design;
    design.type = band.type;
    design.frequency = band.frequency;
    design.gain = band.gain;
    // The width is a position from 0 to 1 here; a stored value outside that is held at the nearer
    // end.
    design.width = std::clamp(band.q, 0.0, 1.0);
    design.order = band.slope;
    design.harmonics = band.harmonics.maxCount;
    design.harmonicGain = band.harmonics.depth;
    design.harmonicSpacing = band.harmonics.interval;
    design.harmonicSeries = band.harmonics.linear != 0;
    // The design counts harmonics from 1 and the band's switches from 0, so switch 0 goes to
    // harmonic 1. The band's array must hold at least kMaxHarmonics entries.
    for (int32_t j = 1; j <= ZeSideChainEqualizerBand::kMaxHarmonics; ++j)
        design.harmonicEnabled[j] = band.harmonics.enabled[j - 1] != 0;
    // Channels count from 0, so the first of a pair is the even one and the second the odd one.
    design.evenChannels = band.firstChannel != 0;
    design.oddChannels = band.secondChannel != 0;
    return design;
}

void ZeEqualizer::AddBandSections(int32_t index, double rate,
                                  std::vector<std::unique_ptr<ZeSideChainSection>>& sections, int32_t& counter) const
{
    // A wrong index adds no section and leaves the counter alone.
    if (index < 0 || index >= GetBandCount())
        return;
    sideChainEqualizer.AddBandSections(BandDesign(GetBand(index)), index, rate, sections, counter, 1.0);
}

void ZeEqualizer::RebuildFilters()
{
    // Designed outside the lock: the harmonics and cascades may add records.
    std::vector<std::unique_ptr<ZeSideChainSection>> sections;
    int32_t count = 0;
    for (int32_t i = 0; i < GetBandCount(); ++i)
        if (GetBand(i).enabled && !GetBand(i).muted)
            AddBandSections(i, m_sampleRate, sections, count);
    // The counter, not the vector's length, says how many sections are in use; surplus records are
    // cut off so that readers can walk the whole list.
    sections.resize(static_cast<size_t>(count));
    ZeLockGuard guard(m_lock, true, 1);
    // The swap keeps the time under the lock short. The old sections are now in the local vector
    // and are freed when the function ends, after the lock is released.
    m_sections.swap(sections);
    // Released before the side chain's lock is taken, so this function doesn't hold both at once
    // and adds no lock order for others to respect.
    guard.Release();
    // The side chain is updated only when this equalizer is its current content, and not while
    // loading.
    if (m_sideChain == nullptr || m_loading || m_sideChain->content.get() != this)
        return;
    // Under the side chain owner's lock, which keeps its processing off the sections while they change.
    ZeLockGuard sideChainGuard(m_sideChainLock, true, 1);
    m_sideChain->ApplyContent();
}

void ZeEqualizer::CopySections(std::vector<ZeEqSectionCoefficients>& sections,
                               std::vector<ZeEqSectionCoefficients>* chains)
{
    // Coefficients are copied by value under the lock, so the caller can compute curves from them
    // afterwards while RebuildFilters replaces the sections.
    ZeLockGuard guard(m_lock, true, 1);
    sections.clear();
    for (const auto& section : m_sections)
    {
        ZeEqSectionCoefficients copy = ZeEqSectionCoefficients::Of(section->section);
        copy.firstChannel = section->evenChannels ? 1 : 0;
        copy.secondChannel = section->oddChannels ? 1 : 0;
        sections.push_back(copy);
    }
    if (chains == nullptr)
        return;
    chains->clear();
    // High-pass first, then low-pass; a switched-off cascade adds nothing, and the chains don't
    // say where one ends and the other begins.
    for (const auto& [cascade, enabled] : {std::pair<const ZeBiquadCascade*, bool>{&highPass, highPassEnabled},
                                           std::pair<const ZeBiquadCascade*, bool>{&lowPass, lowPassEnabled}})
    {
        if (!enabled)
            continue;
        // Keeps the loop inside the cascade's fixed array whatever its count holds.
        const int32_t count = std::clamp(cascade->count, 0, ZeBiquadCascade::kMaxSections);
        for (int32_t k = 0; k < count; ++k)
            chains->push_back(ZeEqSectionCoefficients::Of(cascade->sections[k]));
    }
}

ZeColor ZeEqualizer::GetBandColor(int32_t index) noexcept
{
    // Entries 8 and 9 repeat 0 and 1, so there are eight different colours, and bands 0 and 8 look
    // alike.
    static const uint8_t kHueValue[10][2] = {{192, 120}, {160, 60},  {128, 120}, {96, 60},   {64, 120},
                                             {32, 60},   {255, 120}, {224, 60},  {192, 120}, {160, 60}};
    // In C++ the remainder of a negative number is negative, so 10 is added before the second
    // remainder: -1 becomes 9, and 12 becomes 2.
    const auto& hv = kHueValue[static_cast<size_t>(((index % 10) + 10) % 10)];
    ZeColor color;
    color.SetHSV(hv[0], 255, hv[1]);
    color.a = 255;
    return color;
}

double ZeEqualizer::GetMagnitude(double frequencyHz)
{
    ZeLockGuard guard(m_lock, true, 1);
    // Sections in series multiply, so this is a linear factor that stays 1.0 without sections. The
    // high-pass and low-pass cascades aren't part of it, and a section counts whichever channels
    // it acts on.
    double magnitude = 1.0;
    for (auto& section : m_sections)
        magnitude *= section->section.GetMagnitude(frequencyHz);
    return magnitude;
}

ZeString FormatDecibelValue(double value)
{
    return ZeFormatter(ZeString("{+0.2} dB")).AddDouble(value).GetText();
}

ZeString ZeEqualizer::FrequencyText(double x)
{
    return FormatFrequency(std::pow(10.0, x));
}

// Takes graph coordinates, x as log10 Hz and y in dB, and gives three lines: frequency, nearest
// note text and level. An x of 3.0 stands for 1000 Hz.
ZeString ZeEqualizer::PointHint(double x, double y)
{
    const double hz = std::pow(10.0, x);
    ZeString text = FormatFrequency(hz);
    text.Append(ZeString("\n"));
    text.Append(FormatFrequencyAsNote(hz));
    text.Append(ZeString("\n"));
    text.Append(FormatDecibelValue(y));
    return text;
}

void ZeEqualizer::RefreshBandRows()
{
    if (m_view != nullptr)
        m_view->ShowBandRows();
}

void ZeEqualizer::SetView(ZeEqualizerView* view) noexcept
{
    // The old view is detached before the new one is stored, so at most one view is attached;
    // passing null just releases the old one.
    ReleaseEditor();
    m_view = view;
}

void ZeEqualizer::ReleaseEditor() noexcept
{
    ZeEqualizerView* view = m_view;
    // Cleared before DetachView is called: if the view calls back meanwhile, the equalizer already
    // has no view, so nothing is drawn on it or detached twice.
    m_view = nullptr;
    if (view != nullptr)
        view->DetachView();
}

void ZeEqualizer::RepaintEditor()
{
    if (m_view != nullptr)
        m_view->RepaintView();
}
