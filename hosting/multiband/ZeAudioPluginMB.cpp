// The multiband plug-in: parameters, band operations, crossover builds, latency compensation,
// the store and the small overrides. The block processing is in ZeAudioPluginMB_Process.cpp.
#include "hosting/multiband/ZeAudioPluginMB.h"

#include "core/ZeAssert.h"
#include "core/ZeException.h"
#include "core/ZeGlobalDefaults.h"
#include "core/ZeNumericHelpers.h"
#include "core/text/ZeValueText.h"
#include "hosting/ZeAudioPluginWithFX.h"
#include "hosting/ZeHosting_Internal.h"
#include "plugin/modulation/ZeLFO.h"
#include "plugin/modulation/ZeModulatorBank.h"

#include <algorithm>
#include <cmath>

// [SECTION] names and small helpers
// [SECTION] the band limit parameter
// [SECTION] life cycle and parameters
// [SECTION] band operations
// [SECTION] crossover
// [SECTION] latency
// [SECTION] store
// [SECTION] randomisation and output gain

namespace
{
constexpr double kLog20 = 1.3010299956639813;
constexpr double kLog20000 = 4.301029995663981;
constexpr double kDecibelFactor = 0.11512925464970228;

const char* const kCrossoverTypes[] = {"Analog",   "Analog LP",  "Linear-phase", "Hybrid",    "Level",
                                       "Panorama", "Mid/Side",   "Parallel",     "Spectrum",  "Tonal/Transient",
                                       "Serial",   "Reserved 2", "Reserved 3",   "Reserved 4"};
const char* const kCrossoverModes[] = {"6dB/oct A", "6dB/oct B", "12dB/oct", "24dB/oct",
                                       "48dB/oct",  "72dB/oct",  "96dB/oct", "120dB/oct"};

/// The default limits (Hz) of one to six bands.
const double kDefaultLimits[6][5] = {
    {}, {1000}, {200, 2000}, {200, 1000, 5000}, {100, 500, 2000, 8000}, {100, 300, 1000, 3000, 8000},
};

ZeString Numbered(const char* base, int32_t number)
{
    ZeString text = ZeString::FromUTF8(base);
    text.Append(ZeString::FromInteger(number));
    return text;
}

double PositionOf(double value)
{
    return (value - kLog20) * 0.3333333333333333;
}

double LevelOf(double position)
{
    return 8.685889638065037 * std::log(std::max(position * position, static_cast<double>(0.0001f)));
}

void StoreSwitch(ZeStoreContext& context, const ZeString& key, bool& value, bool absent)
{
    ZeValueParameter::StoreAttribute_Bool(context, key, value, absent);
}

/// The temporary element through which a band plug-in's whole state moves to another.
void MoveState(ZeAudioPlugin& from, ZeAudioPlugin& to)
{
    ZeXMLElement temp(ZeString("temp"));
    ZeStoreContext save{ZeStoreContext::kSaving, &temp};
    from.Store(save);
    ZeStoreContext load{0, &temp};
    to.Store(load);
}

void LoadState(ZeAudioPlugin& plugin, ZeXMLElement& state)
{
    ZeStoreContext load{0, &state};
    plugin.Store(load);
}
} // namespace

// [SECTION] the band limit parameter ----------------------------------------------------------------------------

ZeLogFrequencyParameter::ZeLogFrequencyParameter()
    : ZeDoubleParameter(ZeDoubleLaw::Plain)
{
}

double ZeLogFrequencyParameter::GetPosition() const noexcept
{
    return PositionOf(GetValue());
}

void ZeLogFrequencyParameter::SetDisplay(Display display)
{
    if (!m_lock.Lock(false, 1, false))
        throw ZeException(ZeString("ZeLogFrequencyParameter"), ZeString("Could not acquire lock."));
    m_display = display;
    m_lock.Unlock(1);
}

ZeString ZeLogFrequencyParameter::GetValueText()
{
    const double p = GetPosition();
    switch (m_display)
    {
    case Display::Decibel:
    {
        if (p * p < 1e-10)
            return ZeString("silence");
        ZeString text = ZeString::FromDouble(20.0 * std::log10(p * p), 1);
        text.Append(ZeString(" dB"));
        return text;
    }
    case Display::Percent:
    {
        ZeString text = ZeString::FromInteger(static_cast<int64_t>(std::lround(p * 100.0)));
        text.Append(ZeString("%"));
        return text;
    }
    case Display::Panning:
    {
        const double v = p * 2.0 - 1.0;
        if (std::fabs(v) < 1e-10)
            return ZeString("center");
        ZeString text = ZeString::FromInteger(static_cast<int64_t>(std::lround(std::fabs(v) * 100.0)));
        text.Append(ZeString::FromUTF8(v < 0.0 ? "% left" : "% right"));
        return text;
    }
    case Display::Frequency: break;
    }
    return FormatFrequency(std::clamp(std::exp(2.302585092994046 * GetValue()), 20.0, 20000.0));
}

double ZeLogFrequencyParameter::NormalizedFromText(const ZeString& text)
{
    double f = text.ToDouble();
    if (text.FindNoCase(ZeString("kHz")) >= 0)
        f *= 1000.0;
    if (!(f > 0.0))
        return 0.0;
    const double lo = GetMinimum();
    const double hi = GetMaximum();
    return hi > lo ? std::clamp((std::log10(f) - lo) / (hi - lo), 0.0, 1.0) : 0.0;
}

// [SECTION] life cycle and parameters ---------------------------------------------------------------------------

ZeAudioPluginMB::ZeAudioPluginMB() = default;

ZeAudioPluginMB::~ZeAudioPluginMB()
{
    // The host list points at the sub-plug-ins' parameters: forget it before they go.
    ClearParameters();
    Master.reset();
    BandPlugins.clear();
}

void ZeAudioPluginMB::AddBandPlugin(ZeAudioPlugin* plugin)
{
    ZE_ASSERT(BandPlugins.size() < static_cast<size_t>(kMaxBands) && "at most six bands");
    BandPlugins.emplace_back(plugin);
    MaxBands = static_cast<int32_t>(BandPlugins.size());
}

void ZeAudioPluginMB::SetMaster(ZeAudioPlugin* plugin)
{
    Master.reset(plugin);
}

void ZeAudioPluginMB::InitializePlugin()
{
    SetUpParameters();
    ZeAudioPlugin::InitializePlugin();
}

void ZeAudioPluginMB::SetUpParameters()
{
    const ZeString none;
    if (HasDryWet)
        DryWet.SetupRange(this, ZeString::FromUTF8(HasDryWet2 ? "Wet" : "Dry/Wet"), ZeString("DryWet"), none, 0.0, 1.0,
                          1.0);
    if (HasDryWet2)
        DryWet2.SetupRange(this, ZeString("Dry"), ZeString("DryWet2"), none, 0.0, 1.0, 1.0);
    if (HasInputGain)
        InputGain.SetupRange(this, ZeString("Input gain"), ZeString("InputGain"),
                             ZeString("<name>Input gain</name> defines the power modification applied to the "
                                      "incoming signal, before it is split into bands."),
                             -24.0, 24.0, 0.0);
    if (HasOutputGain)
    {
        OutputGain.SetupRange(this, ZeString("Output gain"), ZeString("OutputGain"),
                              ZeString("<name>Output gain</name> defines the power modification applied to the "
                                       "output signal, right after it is summed from the bands."),
                              -24.0, 24.0, 0.0);
        if (OutputGainOrder != 0)
            OutputGain.SetOrderValue(OutputGainOrder);
    }
    if (HasTempGain)
        TempGain.SetupRange(
            this, ZeString("Temporary gain"), ZeString("TempGain"),
            ZeString("<name>Temp gain</name> defines a temporary power modification applied to the input signal and "
                     "then reversed on the output. You can achieve the same effect by setting <reference>Input "
                     "gain</reference> to a value <value>G</value> and <reference>Output gain</reference> to value "
                     "<value>-G</value>."),
            -24.0, 24.0, 0.0);
    CrossoverTypeChoice.SetupChoice(this, ZeString("Crossover type"), ZeString("CrossoverType"), none, kCrossoverTypes,
                                    14, 0);
    CrossoverModeChoice.SetupChoice(this, ZeString("Crossover analog mode"), ZeString("CrossoverMode"), none,
                                    kCrossoverModes, 8, 3);
    for (ZeChoiceParameter* choice : {&CrossoverTypeChoice, &CrossoverModeChoice})
    {
        choice->SetOrderValue(110000);
        // The design changes at once on the thread of the change, then the latency follows.
        choice->OnChange.AddHandler(this,
                                    [this](ZeParameterEventArgs&)
                                    {
                                        ReInitializeCrossover(false, false);
                                        UpdateLatency();
                                    });
    }
    CrossoverLevelSlope.SetupRange(this, ZeString("Level crossover slope"), ZeString("CrossoverLevelSlope"), none, 0.0,
                                   1.0, 0.5);
    CrossoverLevelValue.SetupRange(this, ZeString("Level crossover value"), ZeString("CrossoverLevelValue"), none, 0.0,
                                   1.0, 0.0);
    CSSlope.SetupRange(this, ZeString("Crossover tone"), ZeString("CSSlope"), none, -12.0, 12.0, 0.0);
    CSSmoothing.SetupRange(this, ZeString("Crossover smoothing"), ZeString("CSSmoothing"), none, 0.0, 1.0, 0.0);
    CSTransientRelease.SetupRange(this, ZeString("Crossover transient release"), ZeString("CSTransientRelease"), none,
                                  0.0, 1.0, 0.05);
    CSTransientResolution.SetupRange(this, ZeString("Crossover transient resolution"),
                                     ZeString("CSTransientResolution"), none, 0.0, 0.2, 0.05);
    CSSpectralResolution.SetupRange(this, ZeString("Crossover spectral resolution"), ZeString("CSSpectralResolution"),
                                    none, 0.0, 1.0, 0.5);
    CrossoverLevelSlope.SetOrderValue(92000);
    CrossoverLevelValue.SetOrderValue(92000);
    for (ZeDoubleParameter* p : {static_cast<ZeDoubleParameter*>(&CSSlope), &CSSmoothing, &CSTransientRelease,
                                 &CSTransientResolution, &CSSpectralResolution})
    {
        p->SetOrderValue(110000);
        p->OnChange.AddHandler(this, [this](ZeParameterEventArgs&) { OnLimitOrToneChanged(); });
    }
    CSSpectralResolution.OnChange.AddHandler(
        this, [this](ZeParameterEventArgs&)
        { SpectralResolutionSteps = static_cast<int32_t>(std::nearbyint(CSSpectralResolution.GetValue() * 0.25)); });
    // The level split follows its slope at every block already.
    CrossoverLevelSlope.OnChange.AddHandler(this,
                                            [this](ZeParameterEventArgs&)
                                            {
                                                if (BuiltCrossoverType != Level)
                                                    CrossoverRebuildPending.store(true);
                                            });

    BandLimits.resize(static_cast<size_t>(std::max(MaxBands - 1, 0)));
    BandGains.resize(static_cast<size_t>(MaxBands));
    BandPanoramas.resize(static_cast<size_t>(MaxBands));
    BandMutes.resize(static_cast<size_t>(MaxBands));
    BandBypasses.resize(static_cast<size_t>(MaxBands));
    for (int32_t i = 0; i < MaxBands; ++i)
    {
        BandGains[i] = std::make_unique<ZeDecibelParameter>();
        BandPanoramas[i] = std::make_unique<ZeDoubleParameter>(ZeDoubleLaw::Plain);
        BandMutes[i] = std::make_unique<ZeSwitchParameter>();
        BandBypasses[i] = std::make_unique<ZeSwitchParameter>();
        BandGains[i]->SetupRange(this, Numbered("Band gain ", i + 1), Numbered("Gain", i), none, -24.0, 24.0, 0.0);
        BandPanoramas[i]->SetupRange(this, Numbered("Band panorama ", i + 1), Numbered("Pan", i), none, -1.0, 1.0, 0.0);
        BandMutes[i]->SetupSwitch(this, Numbered("Band mute ", i + 1), Numbered("Mute", i), none, false);
        BandBypasses[i]->SetupSwitch(this, Numbered("Band bypass ", i + 1), Numbered("Bypass", i), none, false);
        BandMutes[i]->OnChange.AddHandler(this, [this](ZeParameterEventArgs&) { UpdateSolos(); });
    }
    for (int32_t i = 0; i < MaxBands - 1; ++i)
    {
        BandLimits[i] = std::make_unique<ZeLogFrequencyParameter>();
        BandLimits[i]->SetupRange(this, Numbered("Band limit ", i + 1), Numbered("Limit", i), none, kLog20, kLog20000,
                                  2.6434526764861874);
        BandLimits[i]->OnChange.AddHandler(this, [this](ZeParameterEventArgs&) { OnLimitOrToneChanged(); });
    }
    if (FixedBands)
    {
        BandCount = MaxBands;
        for (int32_t k = 1; k < MaxBands; ++k)
            BandLimits[k - 1]->SetValue(kLog20 + 3.0 * k / MaxBands);
    }
    else
    {
        BandCount = std::clamp(DefaultBandCount, 1, std::max(MaxBands, 1));
        SetBandCount(BandCount, false);
    }
    // This plug-in writes and reads every one of its values itself (its keys and absent-key rules).
    for (ZeValueParameter* p :
         {static_cast<ZeValueParameter*>(&DryWet), static_cast<ZeValueParameter*>(&DryWet2),
          static_cast<ZeValueParameter*>(&InputGain), static_cast<ZeValueParameter*>(&OutputGain),
          static_cast<ZeValueParameter*>(&TempGain), static_cast<ZeValueParameter*>(&CrossoverTypeChoice),
          static_cast<ZeValueParameter*>(&CrossoverModeChoice), static_cast<ZeValueParameter*>(&CrossoverLevelSlope),
          static_cast<ZeValueParameter*>(&CrossoverLevelValue), static_cast<ZeValueParameter*>(&CSSlope),
          static_cast<ZeValueParameter*>(&CSSmoothing), static_cast<ZeValueParameter*>(&CSTransientRelease),
          static_cast<ZeValueParameter*>(&CSTransientResolution),
          static_cast<ZeValueParameter*>(&CSSpectralResolution)})
        p->SetFlag(ZeParameterFlag::Stored, false);
    for (int32_t i = 0; i < MaxBands; ++i)
    {
        BandGains[i]->SetFlag(ZeParameterFlag::Stored, false);
        BandPanoramas[i]->SetFlag(ZeParameterFlag::Stored, false);
        BandMutes[i]->SetFlag(ZeParameterFlag::Stored, false);
        BandBypasses[i]->SetFlag(ZeParameterFlag::Stored, false);
        if (i < MaxBands - 1)
            BandLimits[i]->SetFlag(ZeParameterFlag::Stored, false);
        m_lastBandGains[i] = 1.0;
        m_lastBandPans[i] = 0.0;
    }
    for (auto& band : BandPlugins)
        ZeAudioPlugin::InitializeSubPlugin(*this, *band, true);
    if (Master)
        ZeAudioPlugin::InitializeSubPlugin(*this, *Master, true);
    if (!BandPlugins.empty())
    {
        SetBusCounts(std::max(GetInputBusCount(), BandPlugins[0]->GetInputBusCount()), GetOutputBusCount());
        ZeStoreContext save{ZeStoreContext::kSaving, &DefaultBandState};
        BandPlugins[0]->Store(save);
    }
    CrossoverAnalyzer.Source = GetInputBusCount() == 2 ? 3 : 2;
    uint8_t flags = CrossoverAnalyzer.CapabilityFlags;
    flags = static_cast<uint8_t>((flags & ~0x02) | (GetInputBusCount() == 2 ? 0x02 : 0));
    flags = static_cast<uint8_t>((flags | 0x04 | 0x20) & ~0x10);
    CrossoverAnalyzer.CapabilityFlags = flags;
    CrossoverAnalyzer.Alpha = CrossoverAnalyzer.DefaultAlpha = 0.3f;
    CrossoverAnalyzer.Lock = &GetProcessLock();
}

void ZeAudioPluginMB::OnLimitOrToneChanged()
{
    CrossoverRebuildPending.store(true);
}

void ZeAudioPluginMB::CreateParameters()
{
    ZeAudioPlugin::CreateParameters();
    if (Master)
        RegisterSubPluginParameters(*this, *Master, MasterPrefix, false);
    if (!FixedBands)
        for (int32_t i = 0; i < MaxBands; ++i)
            RegisterSubPluginParameters(*this, *BandPlugins[i], Numbered("Band ", i + 1), false);
}

void ZeAudioPluginMB::CollectProcessors(std::vector<ZeAudioPlugin*>& processors)
{
    processors.push_back(this);
    if (Master)
        Master->CollectProcessors(processors);
    for (auto& band : BandPlugins)
        band->CollectProcessors(processors);
}

void ZeAudioPluginMB::Setup_Locked()
{
    ZeAudioPlugin::Setup_Locked();
    SideChainUsed = false;
    for (auto& band : BandPlugins)
        CopyProcessingConfiguration(*band, true);
    if (Master)
        CopyProcessingConfiguration(*Master, true);
    ReserveScratch();
    ReInitializeCrossover(false, true);
    ClearDelayLines();
    CrossoverAnalyzer.Lock = &GetProcessLock();
    ClearCrossoverState();
    // A side-chain is split with the bands when a band plug-in or the master takes one.
    if (GetInputBusCount() > 1)
    {
        if (Master && (MasterEnabled || !MasterCanBeDisabled) && Master->GetInputBusCount() > 1)
            SideChainUsed = true;
        for (int32_t i = 0; i < BandCount; ++i)
            if (BandPlugins[i]->GetInputBusCount() > 1)
                SideChainUsed = true;
    }
}

void ZeAudioPluginMB::ReserveScratch()
{
    const int32_t s = std::max(GetStride(), 1);
    const int32_t in = std::max(GetInputBusCount(), 1);
    const int32_t out = std::max(GetOutputBusCount(), 1);
    m_scratchLength = std::clamp(GetMaximumBlockSize(), 64, 4096);
    ze::detail::EnsureScratch(m_scratch, (s * (in + 2 * out) + 1) * m_scratchLength);
    if (static_cast<int32_t>(m_levels.size()) < m_scratchLength)
        m_levels.assign(static_cast<size_t>(m_scratchLength), 0.0f);
    // The bypassed blocks run a state per channel through the analog cascade.
    m_bypassStates.resize(static_cast<size_t>(s * in));
    for (auto& state : m_bypassStates)
        state.ReserveBlock(m_scratchLength);
}

int32_t ZeAudioPluginMB::GetProcessingLatency()
{
    const bool serial = BuiltCrossoverType == Serial;
    int32_t bands = 0;
    for (int32_t i = 0; i < BandCount && i < MaxBands; ++i)
    {
        const int32_t l = BandPlugins[i]->GetLatency();
        bands = serial ? bands + l : std::max(bands, l);
    }
    if (Master && MasterEnabled)
        bands += Master->GetLatency();
    return bands + CrossoverLatency;
}

int32_t ZeAudioPluginMB::GetProcessingTail()
{
    const bool serial = BuiltCrossoverType == Serial;
    int32_t tail = 0;
    for (int32_t i = 0; i < BandCount && i < MaxBands; ++i)
    {
        const int32_t t = BandPlugins[i]->GetProcessingTail();
        if (t < 0)
            return -1;
        tail = serial ? tail + t : std::max(tail, t);
    }
    if (Master)
    {
        const int32_t t = Master->GetProcessingTail();
        if (t < 0)
            return -1;
        tail += t;
    }
    if (BandCount > 1)
    {
        switch (BuiltCrossoverType)
        {
        case Analog: tail += 4096; break;
        case AnalogLP:
        case LinearPhase:
        case Hybrid:
        case Spectrum:
        case TonalTransient: tail += 2 * CrossoverLatency; break;
        default: break;
        }
    }
    return tail;
}

int32_t ZeAudioPluginMB::GetTailLengthMB()
{
    const bool serial = BuiltCrossoverType == Serial;
    int32_t tail = 0;
    for (int32_t i = 0; i < BandCount && i < MaxBands; ++i)
    {
        const int32_t t = BandPlugins[i]->GetTailLength();
        tail = serial ? tail + t : std::max(tail, t);
    }
    if (Master && MasterEnabled)
        tail += Master->GetTailLength();
    return tail + CrossoverLatency;
}

double ZeAudioPluginMB::GetInputGainFactor() const
{
    return HasInputGain ? std::exp(InputGain.GetValue() * kDecibelFactor) : 1.0;
}

double ZeAudioPluginMB::GetOutputGainFactor() const
{
    return HasOutputGain ? std::exp(OutputGain.GetValue() * kDecibelFactor) * OutputScale : OutputScale;
}

void ZeAudioPluginMB::ProcessUpdate()
{
    ZeAudioPlugin::ProcessUpdate();
    if (FixedBands || BandCount < 1)
        return;
    if (UpdateAllBandPlugins)
    {
        for (int32_t i = 0; i < BandCount; ++i)
            BandPlugins[i]->ProcessUpdate();
    }
    else
        BandPlugins[std::clamp(SelectedBand, 0, BandCount - 1)]->ProcessUpdate();
}

void ZeAudioPluginMB::AfterLoadSetup(bool lock)
{
    ZeAudioPlugin::AfterLoadSetup(lock);
    for (int32_t i = 0; i < BandCount && i < MaxBands; ++i)
        BandPlugins[i]->AfterLoadSetup(lock);
    if (Master)
        Master->AfterLoadSetup(lock);
}

void ZeAudioPluginMB::RefreshAfterLoad()
{
    ZeAudioPlugin::RefreshAfterLoad();
    for (int32_t i = 0; i < BandCount && i < MaxBands; ++i)
        BandPlugins[i]->RefreshAfterLoad();
    if (Master)
        Master->RefreshAfterLoad();
}

bool ZeAudioPluginMB::IsHostParameterActive(int32_t index) const
{
    const ZeString id = GetParameterID(index);
    if (id.Length() < 5 || id.CompareNoCase(0, ZeString("Band "), 0, 5) != 0)
        return true;
    int32_t k = 5;
    const bool negative = k < id.Length() && id[k] == u'-';
    if (negative)
        ++k;
    int64_t number = 0;
    for (; k < id.Length() && id[k] >= u'0' && id[k] <= u'9' && number < 1000000; ++k)
        number = number * 10 + (id[k] - u'0');
    return (negative ? -number : number) <= BandCount;
}

void ZeAudioPluginMB::LinkBandParameter(int32_t index, double value, bool force)
{
    int32_t expected = 0;
    if (!m_linkGuard.compare_exchange_strong(expected, 1))
        return;
    const ZeString id = GetParameterID(index);
    if ((Link || force) && id.Length() > 5 && id.CompareNoCase(0, ZeString("Band "), 0, 5) == 0 && id[5] > u'0')
    {
        const int32_t band = id[5] - u'1';
        if (band < BandCount)
            for (int32_t i = 0; i < BandCount && i < 9; ++i)
            {
                if (i == band)
                    continue;
                ZeString other = id.Mid(0, 5);
                other.Append(ZeString::FromInteger(i + 1));
                other.Append(id.Mid(6, id.Length() - 6));
                const int32_t found = FindParameterByID(other);
                if (found < 0)
                    continue;
                ZeParameter* parameter = GetRecord(found)->parameter;
                parameter->SetNormalizedValue(value);
                parameter->NotifyChange(true, false, true);
            }
    }
    m_linkGuard.store(0);
}

// [SECTION] band operations -------------------------------------------------------------------------------------

void ZeAudioPluginMB::SetBandCount(int32_t count, bool resetPlugins)
{
    count = std::clamp(count, 1, std::min(std::max(MaxBands, 1), 6));
    for (int32_t i = 0; i + 1 < count && i < MaxBands - 1; ++i)
        BandLimits[i]->SetValue(std::clamp(std::log10(kDefaultLimits[count - 1][i]), kLog20, kLog20000));
    for (int32_t i = 0; i < count && i < MaxBands; ++i)
    {
        BandGains[i]->SetValue(0.0);
        BandPanoramas[i]->SetValue(0.0);
        BandMutes[i]->SetOn(false);
        BandBypasses[i]->SetOn(false);
        if (resetPlugins)
            LoadState(*BandPlugins[i], DefaultBandState);
    }
    SelectedBand = count / 2;
    BandCount = count;
}

void ZeAudioPluginMB::UpdateSolos()
{
    for (int32_t i = 0; i < BandCount && i < MaxBands; ++i)
    {
        bool solo = BandCount != 1;
        for (int32_t j = 0; j < BandCount && solo; ++j)
            solo = BandMutes[j]->IsOn() == (j != i);
        BandSolos[i] = solo;
    }
}

void ZeAudioPluginMB::SetSolo(int32_t band, bool on)
{
    for (int32_t i = 0; i < BandCount; ++i)
        BandMutes[i]->SetOn(on && i != band);
    UpdateSolos();
}

void ZeAudioPluginMB::SelectBand(int32_t band)
{
    if (!HasEditorWindow())
        return;
    SelectedBand = band;
    RepaintEditor();
}

void ZeAudioPluginMB::LockBoth()
{
    if (!GetPluginLock().Lock(true, 1, false))
        throw ZeException(ZeString("ZeAudioPluginMB"), ZeString("Could not acquire lock."));
    if (!GetProcessLock().Lock(true, 1, false))
    {
        GetPluginLock().Unlock(1);
        throw ZeException(ZeString("ZeAudioPluginMB"), ZeString("Could not acquire lock."));
    }
}

void ZeAudioPluginMB::UnlockBoth() noexcept
{
    GetProcessLock().Unlock(1);
    GetPluginLock().Unlock(1);
}

void ZeAudioPluginMB::MoveBand(int32_t from, int32_t to)
{
    BandGains[to]->SetValue(BandGains[from]->GetValue());
    BandPanoramas[to]->SetValue(BandPanoramas[from]->GetValue());
    BandMutes[to]->SetOn(BandMutes[from]->IsOn());
    BandBypasses[to]->SetOn(BandBypasses[from]->IsOn());
    MoveState(*BandPlugins[from], *BandPlugins[to]);
}

void ZeAudioPluginMB::InsertBand(int32_t g, double limit, bool newBandFirst)
{
    if (BandCount >= MaxBands || g < 0 || g >= BandCount)
        return;
    // One undo step for the whole edit, before the plug-in's locks.
    ZeStructuralEdit edit(*this, true);
    LockBoth();
    try
    {
        for (int32_t i = BandCount - 2; i >= g; --i)
            BandLimits[i + 1]->SetValue(BandLimits[i]->GetValue());
        BandLimits[g]->SetValue(limit);
        for (int32_t i = BandCount - 1; i >= g; --i)
            MoveBand(i, i + 1);
        BandGains[g + 1]->SetValue(BandGains[g]->GetValue());
        BandPanoramas[g + 1]->SetValue(BandPanoramas[g]->GetValue());
        const int32_t n = newBandFirst ? g : g + 1;
        BandMutes[n]->SetOn(false);
        BandBypasses[n]->SetOn(false);
        LoadState(*BandPlugins[n], DefaultBandState);
        SelectedBand = n;
        ++BandCount;
        ReInitializeCrossover(true, true);
        CopyProcessingConfiguration(*BandPlugins[n], true);
    }
    catch (...)
    {
        UnlockBoth();
        throw;
    }
    UnlockBoth();
    UpdateLatency();
}

void ZeAudioPluginMB::DeleteBand(int32_t g)
{
    if (BandCount < 2 || g < 0 || g >= BandCount)
        return;
    ZeStructuralEdit edit(*this, true);
    LockBoth();
    try
    {
        for (int32_t j = g; j <= BandCount - 3; ++j)
            BandLimits[j]->SetValue(BandLimits[j + 1]->GetValue());
        for (int32_t i = g; i <= BandCount - 2; ++i)
            MoveBand(i + 1, i);
        --BandCount;
        ReInitializeCrossover(true, true);
    }
    catch (...)
    {
        UnlockBoth();
        throw;
    }
    UnlockBoth();
    UpdateLatency();
}

// [SECTION] crossover -------------------------------------------------------------------------------------------

void ZeAudioPluginMB::ReInitializeCrossover(bool rebuildGraph, bool reset)
{
    (void)rebuildGraph;
    ZeLockGuard guard(GetProcessLock(), true, 1);
    CrossoverRebuildPending.store(false);
    if (!FixedBands)
        UpdateSolos();
    BuildCrossover(std::min(CrossoverTypeChoice.GetIndex(), 10), reset);
}

void ZeAudioPluginMB::BuildCrossover(int32_t type, bool reset)
{
    const int32_t bands = std::min(BandCount, MaxBands);
    const double rate = GetProcessingSampleRate() > 0.0 ? GetProcessingSampleRate() : 48000.0;
    const int32_t states = std::max(GetStride(), 1) * std::max(GetInputBusCount(), 1);
    double limits[kMaxBands] = {};
    for (int32_t i = 0; i + 1 < bands; ++i)
        limits[i] = BandLimits[i]->GetValue();
    if (bands > 1)
    {
        if (type <= Hybrid)
        {
            SpectralSplitters.clear();
            double frequencies[kMaxBands] = {};
            for (int32_t i = 0; i + 1 < bands; ++i)
                frequencies[i] = std::clamp(std::exp(2.302585092994046 * limits[i]), 20.0, 20000.0);
            const int32_t s = CrossoverModeChoice.GetIndex();
            if (type == AnalogLP && s <= 1)
                type = Analog;
            if (type == Analog)
            {
                CrossoverLatency = 0;
                AnalogCrossover.Setup(bands, frequencies, rate, s);
                AnalogStates.resize(static_cast<size_t>(states));
                for (auto& state : AnalogStates)
                {
                    if (reset || state.bandCount != bands)
                    {
                        state.SetBandCount(bands);
                        state.Clear();
                    }
                    state.ReserveBlock(m_scratchLength);
                }
                FIRStates.clear();
            }
            else
            {
                if (type == AnalogLP)
                {
                    AnalogCrossover.Setup(bands, frequencies, rate, s);
                    BuildLinearPhaseBands(FIRCrossover, bands, AnalogCrossover,
                                          ScaleBlockSizeToSampleRate(std::max(s - 3, 1) * 2048, rate));
                }
                else
                    DesignLinearPhase(FIRCrossover, bands, frequencies, rate, ScaleBlockSizeToSampleRate(2048, rate),
                                      type == Hybrid);
                const ZeFFTFilter& first = FIRCrossover[0];
                CrossoverLatency = (static_cast<int32_t>(first.Kernel().size()) + first.GetFFTLength()) / 2;
                m_firFFT.SetSize(first.GetFFTLength());
                FIRStates.resize(static_cast<size_t>(states));
                for (auto& channel : FIRStates)
                    PrepareFIRChannel(channel, reset);
                AnalogStates.clear();
            }
        }
        else
        {
            AnalogStates.clear();
            FIRStates.clear();
            CrossoverLatency = 0;
            double positions[kMaxBands] = {};
            for (int32_t i = 0; i + 1 < bands; ++i)
                positions[i] = PositionOf(limits[i]);
            if (type <= Parallel)
                SpectralSplitters.clear();
            if (type == Spectrum || type == TonalTransient)
            {
                const double spectral = CSSpectralResolution.GetValue();
                ZeSpectralBandSplitterSettings settings;
                settings.mode = type - Spectrum;
                settings.channels = GetActiveChannelCount();
                settings.channelStride = std::max(GetStride(), 1);
                settings.fftSize =
                    ScaleBlockSizeToSampleRate(1 << (static_cast<int32_t>(std::nearbyint(4.0 * spectral)) + 9), rate);
                settings.bands = bands;
                settings.sampleRate = rate;
                settings.overlap = 0.6 + 0.3 * spectral;
                for (int32_t i = 0; i + 1 < bands; ++i)
                    settings.crossoverLevels.push_back(LevelOf(positions[i]));
                const double c = CrossoverLevelSlope.GetValue();
                settings.steepness = 10.0 * c * c * c + 0.1;
                settings.tilt = CSSlope.GetValue();
                const double m = CSSmoothing.GetValue();
                settings.smoothingBins = static_cast<int32_t>(std::nearbyint(m * m * settings.fftSize * 0.25));
                settings.transientTime = CSTransientResolution.GetValue();
                settings.releaseTime = CSTransientRelease.GetValue();
                settings.maximumBlock = std::max(m_scratchLength, 1);
                const size_t count = static_cast<size_t>(std::max(GetInputBusCount(), 1));
                SpectralSplitters.resize(count);
                for (auto& splitter : SpectralSplitters)
                {
                    if (!splitter)
                        splitter = std::make_unique<ZeSpectralBandSplitter>();
                    ZeSpectralBandSplitterSettings own = settings;
                    splitter->Setup(own);
                }
                CrossoverLatency = SpectralSplitters[0]->GetSettings().fftSize;
            }
            if (type == Level)
            {
                double levels[kMaxBands] = {};
                for (int32_t i = 0; i + 1 < bands; ++i)
                    levels[i] = LevelOf(positions[i]);
                const double c = CrossoverLevelSlope.GetValue();
                LevelSplitter.Setup(bands, levels, 10.0 * c * c * c + 0.1);
            }
            else if (type == Panorama || type == MidSide)
            {
                if (reset)
                    StereoSplit.Forget();
                StereoSplit.SetPositions(bands, positions, type == MidSide);
            }
        }
    }
    else
    {
        AnalogStates.clear();
        FIRStates.clear();
        SpectralSplitters.clear();
        CrossoverLatency = 0;
    }
    BuiltCrossoverType = type;
    if (type == Analog)
        for (auto& state : m_bypassStates)
            if (state.bandCount != bands)
            {
                state.SetBandCount(bands);
                state.Clear();
            }
    if (type != Level)
    {
        const size_t lines = static_cast<size_t>(std::max(GetStride(), 1) * std::max(GetOutputBusCount(), 1));
        m_failLines.resize(std::min(m_failLines.size(), lines));
        while (m_failLines.size() < lines)
            m_failLines.push_back(std::make_unique<ZeSampleDelay>());
        const int32_t latency = GetProcessingLatency();
        for (auto& line : m_failLines)
            if (line->GetRequestedDelay() != latency)
                line->SetDelay(latency);
    }
    UpdateLimitDisplay();
}

void ZeAudioPluginMB::UpdateLimitDisplay()
{
    using Display = ZeLogFrequencyParameter::Display;
    Display display = Display::Frequency;
    switch (BuiltCrossoverType)
    {
    case Level:
    case Spectrum: display = Display::Decibel; break;
    case Panorama: display = Display::Panning; break;
    case MidSide:
    case Parallel:
    case TonalTransient:
    case Serial: display = Display::Percent; break;
    default: break;
    }
    for (int32_t i = 0; i + 1 < BandCount && i < MaxBands - 1; ++i)
        if (BandLimits[i]->GetDisplay() != display)
            BandLimits[i]->SetDisplay(display);
}

void ZeAudioPluginMB::FIRChannel::Reset() noexcept
{
    for (auto* v : {&pending, &overlap, &ready, &block})
        std::fill(v->begin(), v->end(), 0.0f);
    filled = 0;
}

void ZeAudioPluginMB::PrepareFIRChannel(FIRChannel& channel, bool reset)
{
    // A rebuild without reset keeps what the channel holds when its shape stays, so that a moved
    // limit does not click.
    const int32_t n = FIRCrossover[0].GetFFTLength();
    const int32_t hop = n / 2;
    const int32_t bands = FIRCrossover.bandCount;
    const bool same = static_cast<int32_t>(channel.spectrum.size()) == n &&
                      static_cast<int32_t>(channel.overlap.size()) == bands * hop &&
                      static_cast<int32_t>(channel.block.size()) == bands * m_scratchLength;
    channel.pending.resize(static_cast<size_t>(hop));
    channel.spectrum.resize(static_cast<size_t>(n));
    channel.product.resize(static_cast<size_t>(n));
    channel.overlap.resize(static_cast<size_t>(bands * hop));
    channel.ready.resize(static_cast<size_t>(bands * hop));
    channel.block.resize(static_cast<size_t>(bands * m_scratchLength));
    if (reset || !same)
        channel.Reset();
}

void ZeAudioPluginMB::ClearCrossoverState()
{
    switch (BuiltCrossoverType)
    {
    case Analog:
        for (auto& state : AnalogStates)
            state.Clear();
        break;
    case AnalogLP:
    case LinearPhase:
    case Hybrid:
        for (auto& channel : FIRStates)
            channel.Reset();
        break;
    case Spectrum:
    case TonalTransient:
        for (auto& splitter : SpectralSplitters)
            splitter->Reset();
        break;
    case Panorama: StereoSplit.Forget(); break;
    default: break;
    }
}

void ZeAudioPluginMB::BuildLinearPhaseBands(ZeFFTFilterList& filters, int32_t n, ZeCrossoverFilter& design,
                                            int32_t length)
{
    filters.bandCount = n;
    if (n < 2)
        return;
    if (length >= 3)
    {
        int32_t rounded = 1;
        while (rounded < length)
            rounded *= 2;
        length = rounded;
    }
    filters.Resize(n, true);
    ZeCrossoverState state;
    state.SetBandCount(n);
    ZeFFT fft;
    for (int32_t i = 0; i < n; ++i)
    {
        ZeFFTFilter& filter = filters[i];
        filter.SetLength(length);
        // The band's impulse response through the analog design, made linear-phase in place.
        std::vector<float>& kernel = filter.Kernel();
        std::fill(kernel.begin(), kernel.end(), 0.0f);
        kernel[0] = 1.0f;
        state.Clear();
        design.ProcessBandFromInput(state, i, kernel.data(), kernel.data(), length);
        fft.MakeLinearPhaseKernel(kernel.data(), length, kernel.data(), length);
        filter.Prepare();
    }
}

void ZeAudioPluginMB::DesignLinearPhase(ZeFFTFilterList& filters, int32_t n, const double* frequencies, double rate,
                                        int32_t length, bool hybrid)
{
    filters.bandCount = n;
    if (n < 2)
        return;
    filters.Resize(n, true);
    for (int32_t i = 0; i + 1 < n; ++i)
        filters[i].DesignLowpass(frequencies[i], rate, length, hybrid ? frequencies[i] : -1.0, true);
    // The top band is the complement of the highest low-pass; a middle band is the difference of
    // its low-pass and the one below, so that the bands telescope to a delayed unit impulse.
    filters[n - 1].Kernel() = filters[n - 2].Kernel();
    filters[n - 1].Complement();
    for (int32_t i = n - 2; i >= 1; --i)
    {
        std::vector<float>& kernel = filters[i].Kernel();
        const std::vector<float>& lower = filters[i - 1].Kernel();
        for (size_t k = 0; k < kernel.size(); ++k)
            kernel[k] -= lower[k];
    }
    for (int32_t i = 0; i < n; ++i)
        filters[i].Prepare();
}

// [SECTION] latency ---------------------------------------------------------------------------------------------

void ZeAudioPluginMB::InitMultiBandLatencyCompensation()
{
    if (!LatencyCompensation)
        return;
    const int32_t bands = std::min(BandCount, MaxBands);
    int32_t latency[kMaxBands] = {};
    for (int32_t i = 0; i < bands; ++i)
        latency[i] = BandBypasses[i]->IsOn() ? 0 : BandPlugins[i]->GetLatency();
    const size_t lines = static_cast<size_t>(GetActiveChannelCount() * std::max(GetInputBusCount(), 1));
    auto shape = [lines](std::vector<DelayLines>& list, int32_t count)
    {
        if (list.size() != static_cast<size_t>(count))
            list.resize(static_cast<size_t>(count));
        for (auto& band : list)
        {
            // Existing lines keep their content; missing ones start empty.
            if (band.size() > lines)
                band.resize(lines);
            while (band.size() < lines)
                band.push_back(std::make_unique<ZeSampleDelay>());
        }
    };
    if (bands <= 1)
    {
        BandDelayLines.clear();
        if (HasDryWet && latency[0] != 0)
        {
            shape(DryDelayLines, 1);
            for (auto& line : DryDelayLines[0])
                if (line->GetRequestedDelay() != latency[0])
                    line->SetDelay(latency[0]);
        }
        else
            DryDelayLines.clear();
        return;
    }
    const int32_t most = *std::max_element(latency, latency + bands);
    const int32_t least = *std::min_element(latency, latency + bands);
    if (most == least)
        BandDelayLines.clear();
    else
        shape(BandDelayLines, bands);
    if (HasDryWet && (most != 0 || least != 0))
        shape(DryDelayLines, bands);
    else
        DryDelayLines.clear();
    if (most == least && DryDelayLines.empty())
        return;
    for (int32_t i = 0; i < bands; ++i)
        for (size_t k = 0; k < lines; ++k)
        {
            if (most != least)
            {
                ZeSampleDelay& line = *BandDelayLines[i][k];
                if (line.GetRequestedDelay() != most - latency[i])
                    line.SetDelay(most - latency[i]);
            }
            if (!DryDelayLines.empty())
            {
                ZeSampleDelay& line = *DryDelayLines[i][k];
                if (line.GetRequestedDelay() != latency[i])
                    line.SetDelay(latency[i]);
            }
        }
}

void ZeAudioPluginMB::ClearDelayLines()
{
    for (auto* list : {&BandDelayLines, &DryDelayLines})
        for (auto& band : *list)
            for (auto& line : band)
                line->Clear();
}

// [SECTION] store -----------------------------------------------------------------------------------------------

void ZeAudioPluginMB::StoreBands(ZeStoreContext& context)
{
    ZeXMLElement& element = *context.element;
    if (context.IsSaving())
    {
        if (BandCount != 1)
            element.SetAttribute(ZeString("BandCount"), ZeVariant(BandCount));
    }
    else
    {
        int32_t count = 1;
        if (ZeXMLAttribute* a = element.FindAttribute(ZeString("BandCount")))
            count = a->GetValue().ToInt();
        BandCount = std::clamp(count, 1, std::max(MaxBands, 1));
    }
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
    // The slope and the type by name (case ignored), with their fallbacks.
    if (saving)
        element.SetAttribute(ZeString("CrossoverMode"),
                             ZeVariant(ZeString::FromUTF8(kCrossoverModes[CrossoverModeChoice.GetIndex()])));
    else
    {
        const int32_t mode = CrossoverModeChoice.IndexOfItem(
            element.GetAttributeString(ZeString("CrossoverMode"), ZeString("24dB/oct")));
        CrossoverModeChoice.SetIndex(mode < 0 ? 3 : mode);
    }
    ZeXMLAttribute* type = element.FindAttribute(ZeString("CrossoverType"));
    if (saving)
        element.SetAttribute(ZeString("CrossoverType"),
                             ZeVariant(ZeString::FromUTF8(kCrossoverTypes[CrossoverTypeChoice.GetIndex()])));
    else if (type != nullptr)
    {
        if (type->GetValue().ToString() == ZeString("Disabled"))
            element.SetAttribute(ZeString("CrossoverType"), ZeVariant(ZeString("Parallel")));
        const int32_t index =
            CrossoverTypeChoice.IndexOfItem(element.GetAttributeString(ZeString("CrossoverType"), ZeString()));
        CrossoverTypeChoice.SetIndex(index < 0 ? 0 : index);
    }
    else
    {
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
    StoreSwitch(context, ZeString("MBDryWetAffectsInputGain"), MBDryWetAffectsInputGain, StoreDefaultMBDryWetInputGain);
    StoreSwitch(context, ZeString("MBDryWetAffectsOutputGain"), MBDryWetAffectsOutputGain,
                StoreDefaultMBDryWetOutputGain);
    StoreSwitch(context, ZeString("FilterSideChain"), FilterSideChain, true);
    StoreSwitch(context, ZeString("CollapsedBandEditor"), CollapsedBandEditor, false);
    StoreSwitch(context, ZeString("CollapsedMultiBandMeters"), CollapsedMultiBandMeters, true);
    for (ZeDoubleParameter* p :
         {&CrossoverLevelSlope, &CrossoverLevelValue, &CSSpectralResolution, static_cast<ZeDoubleParameter*>(&CSSlope),
          &CSSmoothing, &CSTransientResolution, &CSTransientRelease})
        p->StoreValue(context, p->GetShortName(), p->GetDefault());
    if (ZeXMLElement* analyzer = saving ? element.FindOrAddSubItem(ZeString("CrossoverAnalyzer2"))
                                        : element.FindSubItem(ZeString("CrossoverAnalyzer2")))
    {
        ZeStoreContext sub = context.Sub(analyzer);
        CrossoverAnalyzer.Store(sub);
    }
    if (!FixedBands)
    {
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
        ZeStoreContext sub = context.Sub(element.FindOrAddSubItem(ZeString("master")));
        Master->StoreSettingsFull(sub);
    }
    if (saving || element.FindSubItem(ZeString("band0")) != nullptr)
    {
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
        BandPlugins[0]->StoreSettingsFull(context);
    }
    ZeAudioPlugin::Store(context);
}

bool ZeAudioPluginMB::LoadPreset(ZeXMLElement& element)
{
    // The comparison switches belong to the user's session, not to a preset.
    const bool keep[4] = {DryWet0, DryWet100, DryWet20, DryWet2100};
    const bool result = ZeAudioPlugin::LoadPreset(element);
    DryWet0 = keep[0];
    DryWet100 = keep[1];
    DryWet20 = keep[2];
    DryWet2100 = keep[3];
    return result;
}

// [SECTION] randomisation and output gain -----------------------------------------------------------------------

void ZeAudioPluginMB::GenerateRandomSettings(double amount)
{
    amount = std::clamp(amount, 0.0, 1.0);
    double limits[kMaxBands] = {};
    const int32_t count = std::max(BandCount - 1, 0);
    for (int32_t i = 0; i < count; ++i)
    {
        const double u = (ZeRandom::Next() % 4294967295u) / 4294967295.0;
        const double v = BandLimits[i]->GetValue();
        limits[i] = v + amount * (kLog20 + u * (kLog20000 - kLog20) - v);
    }
    // The limits stay in ascending order and the bands start neutral.
    std::sort(limits, limits + count);
    for (int32_t i = 0; i < count; ++i)
        BandLimits[i]->SetValue(std::clamp(limits[i], kLog20, kLog20000));
    for (int32_t i = 0; i < BandCount; ++i)
    {
        BandGains[i]->SetValue(0.0);
        BandPanoramas[i]->SetValue(0.0);
    }
    CrossoverRebuildPending.store(true);
}

namespace
{
/// A uniform draw from 0 up to (not including) 1.
double Uniform()
{
    return (ZeRandom::Next() % 4294967295u) / 4294967295.0;
}

const char* const kBandModulationCaptions[4] = {"Randomize band limits", "Randomize band limits (overlapping)",
                                                "Randomize band gains", "Randomize band panorama"};
const char* const kBandModulationDescriptions[4] = {
    "Generates random band limit modulation.",
    "Generates random band limit modulation without constraining their potential overlap.",
    "Generates random band gain modulation.", "Generates random band panorama modulation."};
const char* const kBandModulationPrefixes[4] = {"Band limit ", "Band limit ", "Band gain ", "Band panorama "};
} // namespace

const char* ZeAudioPluginMB::GetBandModulationCaption(int32_t variant) noexcept
{
    return variant >= 0 && variant < 4 ? kBandModulationCaptions[variant] : "";
}

const char* ZeAudioPluginMB::GetBandModulationDescription(int32_t variant) noexcept
{
    return variant >= 0 && variant < 4 ? kBandModulationDescriptions[variant] : "";
}

void ZeAudioPluginMB::GenerateRandomLFOSettingsForBands(int32_t variant)
{
    ZeStructuralEdit edit(*this, true);
    ZeModulatorBank* bank = GetModulatorBank();
    const int32_t modulators = bank != nullptr ? bank->GetCount() : 0;
    for (int32_t t = 0; t < modulators; ++t)
        GetModulator(t)->Enabled.SetOn(false);
    if (variant < 0 || variant > 3)
        return;
    const int32_t e = variant <= 1 ? BandCount - 1 : BandCount;
    if (e < 1)
        return;
    std::vector<int32_t> free;
    for (int32_t h = 1; h <= e; ++h)
        free.push_back(h);
    // The positions the limits swing around: sorted, from 0 to 1.
    const int32_t n = BandCount;
    std::vector<double> positions;
    if (n == 2)
    {
        const double m = Uniform() - 0.5;
        const double o = (m * m + 0.5) * 0.5;
        positions = {o, 1.0 - o};
    }
    else
    {
        for (int32_t i = 1; i <= n; ++i)
        {
            const double u = Uniform() - 0.5;
            positions.push_back((u * u + i) / (n + 1));
        }
        std::sort(positions.begin(), positions.end());
    }
    double depth = 0.3 + 0.1 * (ZeRandom::Next() % 8);
    if (variant == 2)
        depth *= 0.5;
    auto position = [&positions](int32_t index)
    { return positions[static_cast<size_t>(std::clamp(index, 0, static_cast<int32_t>(positions.size()) - 1))]; };
    for (int32_t t = 0; t < modulators && !free.empty(); ++t)
    {
        ZeAudioPlugin::ZeLFO& lfo = *GetModulator(t);
        {
            ZeLockGuard guard(lfo.GetLock(), true, 1);
            if (lfo.GetLinks().size() > 1)
                lfo.GetLinks().resize(1);
        }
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
            ZeParameterLink* link = c < lfo.GetLinkCount() ? lfo.GetLink(c) : lfo.AddLink(target);
            link->SetTarget(target);
            link->m_invert = c == 0 ? false : (ZeRandom::Next() & 1) != 0;
            if (variant == 0)
            {
                link->m_rangeMode = static_cast<int32_t>(ZeRangeMode::Interval);
                link->m_value.SetValue(position(h - 1));
                link->m_maxValue.SetValue(position(h));
            }
            else if (variant == 1)
            {
                link->m_rangeMode = static_cast<int32_t>(ZeRangeMode::Interval);
                link->m_value.SetValue(position(static_cast<int32_t>(ZeRandom::Next() % static_cast<uint32_t>(h))));
                link->m_maxValue.SetValue(
                    h < e ? position(h + static_cast<int32_t>(ZeRandom::Next() % static_cast<uint32_t>(e - h)))
                          : position(h));
            }
            else
            {
                link->m_rangeMode = static_cast<int32_t>(ZeRangeMode::FullRange);
                link->m_value.SetValue(0.5);
                link->m_range.SetValue(depth);
            }
        }
        lfo.Enabled.SetOn(true);
    }
    RepaintEditor();
}

bool ZeAudioPluginMB::ApplyOutputGainFactor(double factor)
{
    if (!(factor >= 1e-10) || !HasOutputGain)
        return false;
    OutputGain.SetValue(OutputGain.GetValue() + 20.0 * std::log10(factor));
    OutputGain.NotifyChange(true, false, true);
    RepaintEditor();
    return true;
}
